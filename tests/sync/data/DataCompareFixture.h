#pragma once
// The data comparer's server tests' fixture: two databases on the MariaDB test server, a
// comparer aimed at them, and the ways of applying its statements (the immediate apply, the
// script through the mariadb client, a statement list) with the checks that follow.
#include "TestEnv.h"
#include "../../driver/DriverTestSupport.h"
#include "driver/MyConnection.h"
#include "driver/MyQuery.h"
#include "sync/data/DBCConnection.h"
#include "sync/data/DBCMySQLExec.h"
#include "sync/data/DataScript.h"
#include "sync/data/TableDataComparer.h"
#include "sync/engine/MySQLExec.h"
#include "sync/engine/SQLExec.h"
#include "sync/engine/Statement.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <functional>
#include <memory>

inline std::unique_ptr<TMyConnection> connectTo(const QString& database)
{
    auto c = drivertest::newConnection(database);
    c->Open();
    return c;
}

inline void execAll(TMyConnection& c, const QString& script)
{
    for (const QString& s : script.split(QStringLiteral(";\n"), Qt::SkipEmptyParts))
        if (!s.trimmed().isEmpty())
            c.ExecSQL(s);
}

/// Every row of a table as hex text (NULL marked), in one order for both sides.
inline std::string orderedRows(TMyConnection& c, const QString& table, const QStringList& columns,
                        const QList<TDataColumn>& kinds = {})
{
    QStringList exprs;
    for (const QString& col : columns) {
        QString read = QStringLiteral("`%1`").arg(col);
        for (const TDataColumn& k : kinds)
            if (k.Name == col)
                read = SelectExpression(k.Kind, col);  // FLOAT in full, not in 6 digits
        exprs << QStringLiteral("IFNULL(HEX(CAST(CONVERT(%1 USING utf8mb4) AS BINARY)), '<null>')").arg(read);
    }
    TMyQuery q(&c);
    q.SetParamCheck(false);
    q.SetSQL(QStringLiteral("SELECT CONCAT_WS('|', %1) FROM `%2`").arg(exprs.join(QStringLiteral(", ")), table));
    q.Open();
    QStringList rows;
    for (; !q.Eof(); q.Next())
        rows << q.StringValue(q.RecNo() - 1, 0);
    rows.sort();
    return rows.join(QLatin1Char('\n')).toStdString();
}

/// How a case applies its changes, for the trace of a failure.
inline std::string applyMode(bool throughClient)
{
    return throughClient ? ", script through the client" : ", immediate apply";
}

inline QString checksum(TMyConnection& c, const QString& table)
{
    TMyQuery q(&c);
    q.SetSQL(QStringLiteral("CHECKSUM TABLE `%1`").arg(table));
    q.Open();
    return q.StringValue(0, 1);
}

class DataCompareServer : public ::testing::Test {
protected:
    void SetUp() override
    {
        TESSALY_REQUIRE_MARIADB();
        m_masterDb = testenv::uniqueDatabaseName(QStringLiteral("dcm"));
        m_targetDb = m_masterDb + QStringLiteral("_t");
        auto admin = connectTo(QString());
        for (const QString& db : {m_masterDb, m_targetDb})
            admin->ExecSQL(QStringLiteral("CREATE DATABASE `%1` CHARACTER SET utf8mb4").arg(db));
        master = connectTo(m_masterDb);
        target = connectTo(m_targetDb);
    }
    void TearDown() override
    {
        master.reset();
        target.reset();
        if (m_masterDb.isEmpty())
            return;
        try {
            auto admin = connectTo(QString());
            for (const QString& db : {m_masterDb, m_targetDb})
                admin->ExecSQL(QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(db));
        } catch (...) {
        }
    }

    /// Compares, applies (immediately, or the script through the mariadb client), compares
    /// again, and checks that both tables now read the same.
    void roundTrip(const QString& table, bool throughClient, const QString& context = QString())
    {
        SCOPED_TRACE(qPrintable(table + QLatin1Char(' ') + context));
        QTemporaryDir dir;
        TTableDataComparer cmp;
        aim(cmp, table);
        cmp.ScriptFileName = dir.filePath(QStringLiteral("Result.SQL"));
        cmp.UpdateImmediately = !throughClient && !applyWithBlobFile && !applyWithList;
        TDBCMySQLExec list;  // a TSQLExec as the comparer fills it, and an executor
        if (applyWithList)
            cmp.SQLExec = &list;
        if (applyWithBlobFile)
            cmp.BlobFileName = QStringLiteral("Result.LOB");
        ASSERT_TRUE(cmp.CompareData()) << qPrintable(cmp.Messages().ErrSummary());
        firstChanges = cmp.RecInserted + cmp.RecUpdated + cmp.RecDeleted;
        if (throughClient) {
            QString error;
            ASSERT_TRUE(runClient(cmp.ScriptFileName, &error)) << qPrintable(error);
        }
        if (applyWithBlobFile) {
            QFile sql(cmp.ScriptFileName);
            ASSERT_TRUE(sql.open(QIODevice::ReadOnly));
            const QByteArray text = sql.readAll();
            EXPECT_TRUE(text.contains("SET BLOBFILE 'Result.LOB';")) << text.constData();
            EXPECT_TRUE(text.contains(":h00000000_")) << text.constData();
            EXPECT_FALSE(text.contains("X'")) << text.constData();
            EXPECT_GT(QFileInfo(dir.filePath(QStringLiteral("Result.LOB"))).size(), 0);
            if (runWithExecutor) {  // loaded by the MySQL parser, run over an engine connection
                TDBCMySQLExec exec;
                TDBCConnectionMyDAC engine;
                engine.SetDatabase(target.get());
                exec.SetDBCConnection(&engine);
                QStringList errors;
                exec.OnErrorMessage = [&](QObject*, const QString& text) { errors << text; };
                ASSERT_TRUE(exec.LoadFromFile(cmp.ScriptFileName)) << qPrintable(errors.join(u'\n'));
                EXPECT_EQ(exec.ConnectionOptions().DatabaseName, m_targetDb);
                EXPECT_TRUE(exec.ExecuteScript()) << qPrintable(errors.join(u'\n'));
                EXPECT_EQ(exec.Errors(), 0);
            } else if (loadIntoList) {  // the same script, loaded by the MySQL parser into a list
                TMySQLExec loaded;
                QString error;
                ASSERT_TRUE(LoadDataScript(loaded, cmp.ScriptFileName, &error)) << qPrintable(error);
                const TDataScriptResult run = ExecuteStatementList(loaded, target.get());
                ASSERT_TRUE(run.Ok) << qPrintable(run.Error);
            } else {
                const TDataScriptResult run = ExecuteDataScript(target.get(), cmp.ScriptFileName);
                ASSERT_TRUE(run.Ok) << qPrintable(run.Error);
            }
        }
        if (applyWithList && runWithExecutor) {
            TDBCConnectionMyDAC engine;
            engine.SetDatabase(target.get());
            list.SetDBCConnection(&engine);
            QStringList errors;
            list.OnErrorMessage = [&](QObject*, const QString& text) { errors << text; };
            EXPECT_TRUE(list.ExecuteScript()) << qPrintable(errors.join(u'\n'));
        } else if (applyWithList) {
            const TDataScriptResult run = ExecuteStatementList(list, target.get());
            ASSERT_TRUE(run.Ok) << qPrintable(run.Error);
        }
        TTableDataComparer again;
        aim(again, table);
        ASSERT_TRUE(again.CompareData()) << qPrintable(again.Messages().ErrSummary());
        EXPECT_EQ(again.RecInserted + again.RecUpdated + again.RecDeleted, 0);
        for (TMyConnection* c : {master.get(), target.get()})
            c->ExecSQL(QStringLiteral("SET time_zone = '+00:00'"));  // one zone for the reads below
        QStringList columns;
        for (const TDataColumn& c : again.Columns())
            columns << c.Name;
        EXPECT_EQ(orderedRows(*master, table, columns, again.Columns()),
                  orderedRows(*target, table, columns, again.Columns()));
    }

    /// What one comparison and its apply did.
    struct Applied {
        bool ok = false;
        int changes = 0;  ///< statements of the comparison (before the apply)
        QString error;    ///< the comparer's or the mariadb client's message
    };

    /// Compares `table` and applies the statements: the script through the mariadb client, or
    /// the comparer's immediate apply.
    Applied compareAndApply(const QString& table, bool throughClient)
    {
        Applied r;
        QTemporaryDir dir;
        TTableDataComparer cmp;
        aim(cmp, table);
        cmp.ScriptFileName = throughClient ? dir.filePath(QStringLiteral("Result.SQL")) : QString();
        cmp.UpdateImmediately = !throughClient;
        r.ok = cmp.CompareData();
        r.changes = cmp.RecInserted + cmp.RecUpdated + cmp.RecDeleted;
        r.error = cmp.Messages().ErrSummary();
        if (r.ok && throughClient)
            r.ok = runClient(cmp.ScriptFileName, &r.error);
        return r;
    }

    /// Runs a script file through the mariadb client on the target database; *error receives
    /// what the client wrote to its error output.
    bool runClient(const QString& scriptFile, QString* error)
    {
        const testenv::MariaDb env = testenv::mariaDb();
        QProcess client;
        client.setStandardInputFile(scriptFile);
        client.start(QStringLiteral("mariadb"), {QStringLiteral("-h") + env.host, QStringLiteral("-P%1").arg(env.port),
            QStringLiteral("-u") + env.user, QStringLiteral("-p") + env.password, m_targetDb});
        const bool ok = client.waitForFinished(60000) && client.exitCode() == 0;
        *error = QString::fromUtf8(client.readAllStandardError());
        return ok;
    }

    /// Sets the comparer on this test's two connections and one table of the same name.
    void aim(TTableDataComparer& cmp, const QString& table)
    {
        cmp.DBCConnectionMaster = master.get();
        cmp.DBCConnectionTarget = target.get();
        cmp.TableNameMaster = cmp.TableNameTarget = table;
    }

    /// Runs the same statements on both sides.
    void onBoth(const QString& script)
    {
        for (TMyConnection* c : {master.get(), target.get()})
            execAll(*c, script);
    }

    /// The table t_all of every column type on both sides, with the hard-case rows of each.
    void loadAllTypes();

    /// The changes a second comparison finds (-1 when it fails).
    int changesLeft(const QString& table)
    {
        TTableDataComparer again;
        aim(again, table);
        if (!again.CompareData())
            return -1;
        return again.RecInserted + again.RecUpdated + again.RecDeleted;
    }

    /// The target's rows of a table (id, v) as "id=v" texts in id order.
    QStringList targetRows(const QString& table)
    {
        TMyQuery q(target.get());
        q.SetSQL(QStringLiteral("SELECT CONCAT(id, '=', IFNULL(v, 'NULL')) FROM `%1` ORDER BY id").arg(table));
        q.Open();
        QStringList rows;
        for (; !q.Eof(); q.Next())
            rows << q.StringValue(q.RecNo() - 1, 0);
        return rows;
    }

    /// Creates the pair (id INT PRIMARY KEY, v <type>) afresh with the given rows.
    void makePair(const QString& table, const char* masterType, const char* targetType, const char* masterRows,
                  const char* targetRows)
    {
        for (auto [side, type, rows] : {std::tuple{master.get(), masterType, masterRows}, std::tuple{target.get(), targetType, targetRows}}) {
            side->ExecSQL(QStringLiteral("DROP TABLE IF EXISTS `%1`").arg(table));
            side->ExecSQL(QStringLiteral("CREATE TABLE `%1` (id INT PRIMARY KEY, v %2)").arg(table, QLatin1String(type)));
            if (*rows)
                side->ExecSQL(QStringLiteral("INSERT INTO `%1` VALUES %2").arg(table, QString::fromUtf8(rows)));
        }
    }

    /// A pair of one-column tables (see makePair) and what comparing and applying it gives.
    struct PairCase {
        const char* name;
        const char* masterType;
        const char* targetType;
        const char* masterRows;
        const char* targetRows;
        int changes;       ///< statements of the comparison
        QStringList rows;  ///< the target's rows afterwards
        int left = 0;      ///< changes a second comparison still finds
    };

    /// Creates each pair as `table`, compares and applies it both ways (the script through the
    /// client, the immediate apply) and checks the outcome.
    void applyPairs(const QString& table, const QList<PairCase>& cases)
    {
        for (const PairCase& c : cases) {
            for (const bool throughClient : {true, false}) {
                SCOPED_TRACE(std::string(c.name) + applyMode(throughClient));
                makePair(table, c.masterType, c.targetType, c.masterRows, c.targetRows);
                const Applied done = compareAndApply(table, throughClient);
                ASSERT_TRUE(done.ok) << qPrintable(done.error);
                EXPECT_EQ(done.changes, c.changes);
                EXPECT_EQ(targetRows(table), c.rows);
                EXPECT_EQ(changesLeft(table), c.left);
            }
        }
    }

    QString m_masterDb, m_targetDb;
    std::unique_ptr<TMyConnection> master, target;
    int firstChanges = 0;
    bool applyWithBlobFile = false;  ///< script with its BLOB file, run by ExecuteDataScript
    bool applyWithList = false;
    bool runWithExecutor = false;    ///< with applyWithBlobFile: TDBCMySQLExec LoadFromFile, ExecuteScript
    bool loadIntoList = false;       ///< with applyWithBlobFile: LoadDataScript, then ExecuteStatementList      ///< the statement list, run by ExecuteStatementList
};
