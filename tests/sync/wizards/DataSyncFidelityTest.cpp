// Hostile table pairs through every way a data synchronization reaches the target: the wizard's
// apply, the wizard's script run by the mariadb client (with and without NO_BACKSLASH_ESCAPES)
// and the comparer's immediate apply. Each must leave every stored byte of the target equal to
// the master's, with nothing left to do on a second comparison and nothing else run.
#include "TestEnv.h"
#include "../../driver/DriverTestSupport.h"
#include "driver/MyConnection.h"
#include "driver/MyQuery.h"
#include "sync/data/TableDataComparer.h"
#include "sync/wizards/DataSyncRun.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <array>

namespace {

struct PairCase {
    const char* name;
    const char* create;  ///< %1: the table
    const char* master;  ///< rows of the master, "(..), (..)"
    const char* target;
};

/// The smallest cases of each fault: bytes of other character sets, a leading byte-order mark,
/// a BIT key, hostile strings, unique values swapped between rows, long values without a key
/// that share their first 64 KB.
const PairCase kCases[] = {
    {"charsets",
     "CREATE TABLE %1 (id INT PRIMARY KEY, w VARCHAR(10) CHARACTER SET cp1251, s VARCHAR(10) CHARACTER SET sjis, "
     "a VARCHAR(10) CHARACTER SET ascii, l VARCHAR(10) CHARACTER SET latin1, x VARCHAR(10) CHARACTER SET utf16, "
     "g VARCHAR(10) CHARACTER SET gbk, e ENUM('a','b') CHARACTER SET cp1251)",
     "(1, _cp1251 X'98', _sjis X'5C', _ascii X'C3A9', _latin1 X'819D', _utf16 X'FEFF0041', _gbk X'8140', 'b'), "
     "(2, _cp1251 X'E0', _sjis X'7F1A', 'plain', _latin1 X'E9', _utf16 X'D83DDE00', 'x', 'a')",
     "(1, '?', X'815F', '?\x3F', '', '', '?', 'a'), (3, 'gone', 'gone', 'gone', 'gone', 'gone', 'gone', 'a')"},
    {"bom", "CREATE TABLE %1 (id INT PRIMARY KEY, t TEXT)",
     "(1, _utf8mb4 X'EFBBBF616263'), (2, _utf8mb4 X'EFBBBF')", "(1, 'abc'), (2, '')"},
    {"bitkey", "CREATE TABLE %1 (k BIT(10) PRIMARY KEY, v INT)",
     "(b'101', 1), (b'1100000000', 2)", "(b'101', 9), (b'1100000000', 2), (b'11', 7)"},
    {"hostile",
     "CREATE TABLE %1 (id INT PRIMARY KEY, t VARCHAR(100))",
     "(1, 'x\\\\\\');  DROP TABLE victim; -- '), (2, 'back\\\\slash'), (3, 'it''s \\\\'' \"q\" \\n\\r\\t\\0 end')",
     "(1, 'a'), (2, 'b'), (3, 'c')"},
    {"swapped",
     "CREATE TABLE %1 (id INT PRIMARY KEY, u CHAR(1) NOT NULL, n INT NULL, UNIQUE KEY (u), UNIQUE KEY (n))",
     "(1, 'a', 1), (2, 'b', 2), (3, 'c', NULL), (4, 'd', 3)", "(1, 'b', 2), (2, 'a', 1), (3, 'd', 3), (4, 'c', NULL)"},
    {"collated_key", "CREATE TABLE %1 (a VARCHAR(10), b VARCHAR(10), v INT, PRIMARY KEY (a, b))",
     "('a', 'x', 1), ('B', 'y', 2), ('\xC3\xA9', 'z', 3), ('b', 'a', 4), ('a\\t', 'q', 6), ('a ', 'r', 7)",
     "('A', 'x', 1), ('b', 'y', 2), ('e', 'z', 3), ('c', 'c', 5), ('a', 'q', 6), ('a', 'r', 7)"},
    {"keyless_long", "CREATE TABLE %1 (v LONGTEXT, b LONGBLOB)",
     "(CONCAT(REPEAT('x', 70000), 'b'), X'01'), (CONCAT(REPEAT('x', 70000), 'a'), X'02'), (REPEAT('x', 70001), X'02')",
     "(CONCAT(REPEAT('x', 70000), 'c'), X'01'), (CONCAT(REPEAT('x', 70000), 'a'), X'02'), (REPEAT('x', 70001), X'03')"},
};

/// Every stored byte of a table, one line per row, rows sorted.
QString storedBytes(const QString& db, const QString& table)
{
    const QString columns = drivertest::scalar(db, QStringLiteral(
        "SELECT GROUP_CONCAT(CONCAT('IFNULL(HEX(`', REPLACE(COLUMN_NAME, '`', '``'), '`), ''<null>'')') ORDER BY ORDINAL_POSITION) "
        "FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = '%1'").arg(table));
    auto c = drivertest::newConnection(db);
    c->Open();
    TMyQuery q(c.get());
    q.SetParamCheck(false);
    q.SetSQL(QStringLiteral("SELECT CONCAT_WS('|', %1) FROM `%2`").arg(columns, table));
    q.Open();
    QStringList rows;
    for (; !q.Eof(); q.Next())
        rows << q.StringValue(q.RecNo() - 1, 0);
    rows.sort();
    return rows.join(QLatin1Char('\n'));
}

enum class Path { WizardApply, WizardScriptByClient, WizardScriptByClientNoBackslash, ImmediateApply };

const char* pathName(Path p)
{
    switch (p) {
    case Path::WizardApply: return "wizard apply";
    case Path::WizardScriptByClient: return "wizard script by the client";
    case Path::WizardScriptByClientNoBackslash: return "wizard script by the client under NO_BACKSLASH_ESCAPES";
    case Path::ImmediateApply: return "immediate apply";
    }
    return "";
}

/// Runs the mariadb client on a script file; false with its message when it fails.
bool runClient(const QString& db, const QString& file, const QString& sqlMode, QString* error)
{
    const testenv::MariaDb env = testenv::mariaDb();
    QProcess client;
    QProcessEnvironment pe = QProcessEnvironment::systemEnvironment();
    pe.insert(QStringLiteral("MYSQL_PWD"), env.password);
    client.setProcessEnvironment(pe);
    client.setStandardInputFile(file);
    client.start(QStringLiteral("mariadb"), {QStringLiteral("-h") + env.host, QStringLiteral("-P%1").arg(env.port),
        QStringLiteral("-u") + env.user, QStringLiteral("--init-command=SET SESSION sql_mode='%1'").arg(sqlMode), db});
    client.waitForFinished(60000);
    *error = QString::fromUtf8(client.readAllStandardError());
    return client.exitStatus() == QProcess::NormalExit && client.exitCode() == 0;
}

class DataSyncFidelity : public ::testing::Test {
protected:
    void SetUp() override { TESSALY_REQUIRE_MARIADB(); }

    /// Creates and fills the pair, with a table "victim" beside it on the target.
    void fill(const PairCase& c)
    {
        conn = drivertest::newConnection();
        conn->Open();
        conn->ExecSQL(QStringLiteral("SET SESSION sql_mode = ''"));
        for (const QString& db : {src->name(), dst->name()})
            conn->ExecSQL(QString::fromUtf8(c.create).arg(QStringLiteral("`%1`.`%2`").arg(db, QString::fromUtf8(c.name))));
        conn->ExecSQL(QStringLiteral("INSERT INTO `%1`.`%2` VALUES %3").arg(src->name(), QString::fromUtf8(c.name), QString::fromUtf8(c.master)));
        conn->ExecSQL(QStringLiteral("INSERT INTO `%1`.`%2` VALUES %3").arg(dst->name(), QString::fromUtf8(c.name), QString::fromUtf8(c.target)));
        conn->ExecSQL(QStringLiteral("CREATE TABLE `%1`.victim (id INT)").arg(dst->name()));
    }

    /// Brings the target to the master by one path; false with the reason when it fails.
    bool synchronize(const QString& table, Path path, QString* error)
    {
        if (path == Path::ImmediateApply) {
            auto m = drivertest::newConnection(src->name());
            auto t = drivertest::newConnection(dst->name());
            TTableDataComparer cmp;
            cmp.DBCConnectionMaster = m.get();
            cmp.DBCConnectionTarget = t.get();
            cmp.TableNameMaster = cmp.TableNameTarget = table;
            cmp.UpdateImmediately = true;
            const bool ok = cmp.CompareData();
            *error = cmp.Messages().ErrSummary();
            changes = {cmp.RecInserted, cmp.RecUpdated, cmp.RecDeleted};
            return ok;
        }
        TDataSyncRun run(*conn, src->name(), *conn, dst->name());
        std::atomic<bool> cancel{false};
        if (!run.Compare({{table, table}}, cancel, error) || run.HasErrors()) {
            *error += run.SummaryText();
            return false;
        }
        if (path == Path::WizardApply) {
            const TDataSyncApplyResult r = run.Apply(cancel);
            *error = r.Report();
            return r.Ok;
        }
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("script.sql"));
        if (!TDataSyncRun::WriteTextFile(file, run.Script(), error))
            return false;
        return runClient(dst->name(), file,
                         path == Path::WizardScriptByClient ? QStringLiteral("STRICT_ALL_TABLES")
                                                            : QStringLiteral("NO_BACKSLASH_ESCAPES"),
                         error);
    }

    /// Changes left after a synchronization: a second comparison's count.
    int changesLeft(const QString& table)
    {
        TDataSyncRun again(*conn, src->name(), *conn, dst->name());
        std::atomic<bool> cancel{false};
        QString error;
        EXPECT_TRUE(again.Compare({{table, table}}, cancel, &error)) << qPrintable(error);
        EXPECT_FALSE(again.HasErrors()) << qPrintable(again.SummaryText());
        return again.TotalInserted() + again.TotalDeleted() + again.TotalUpdated();
    }

    std::unique_ptr<drivertest::ScratchDatabase> src, dst;
    std::array<int, 3> changes{};  ///< inserted, updated, deleted by the last immediate apply
    std::unique_ptr<TMyConnection> conn;
};

TEST_F(DataSyncFidelity, EveryCaseConvergesByteForByteOnEveryPath)
{
    for (const PairCase& c : kCases) {
        for (Path path : {Path::WizardApply, Path::WizardScriptByClient, Path::WizardScriptByClientNoBackslash,
                          Path::ImmediateApply}) {
            SCOPED_TRACE(std::string(c.name) + " through the " + pathName(path));
            src = std::make_unique<drivertest::ScratchDatabase>(QStringLiteral("dsfid_m"));
            dst = std::make_unique<drivertest::ScratchDatabase>(QStringLiteral("dsfid_t"));
            fill(c);
            const QString table = QString::fromUtf8(c.name);
            const QString wanted = storedBytes(src->name(), table);
            ASSERT_NE(wanted, storedBytes(dst->name(), table));
            QString error;
            EXPECT_TRUE(synchronize(table, path, &error)) << qPrintable(error);
            EXPECT_EQ(storedBytes(dst->name(), table).toStdString(), wanted.toStdString());
            EXPECT_EQ(changesLeft(table), 0);
            // Keys equal under their collation are the same row: updated in place, bytes and all
            // ('a\t' differs from 'a' even where blanks pad; 'a ' does not).
            if (path == Path::ImmediateApply && table == QLatin1String("collated_key")) {
                EXPECT_EQ(changes, (std::array<int, 3>{2, 4, 2}));
            }
            EXPECT_EQ(drivertest::scalar(dst->name(), QStringLiteral("SELECT COUNT(*) FROM information_schema.TABLES "
                                                                     "WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = 'victim'")),
                      QStringLiteral("1"));
        }
    }
}

// A target row that another client deletes after the comparison, before its UPDATE or DELETE
// runs: the pair fails with a message naming the row, and nothing of the table is applied.
TEST_F(DataSyncFidelity, ARowDeletedMeanwhileFailsThePairAndNamesIt)
{
    const PairCase c = {"gone", "CREATE TABLE %1 (id INT PRIMARY KEY, v INT)", "(1, 10), (2, 20), (5, 50)",
                        "(1, 11), (2, 21), (3, 30)"};
    for (Path path : {Path::WizardApply, Path::WizardScriptByClient, Path::ImmediateApply}) {
        for (const char* removed : {"2", "3"}) {  // the row of an UPDATE, the row of a DELETE
            SCOPED_TRACE(std::string(pathName(path)) + ", row " + removed);
            src = std::make_unique<drivertest::ScratchDatabase>(QStringLiteral("dsfid_m"));
            dst = std::make_unique<drivertest::ScratchDatabase>(QStringLiteral("dsfid_t"));
            fill(c);
            const QString before = storedBytes(dst->name(), QStringLiteral("gone"));
            const QString remove = QStringLiteral("DELETE FROM `%1`.gone WHERE id = %2").arg(dst->name(), QLatin1String(removed));
            QString error;
            bool ok = true;
            if (path == Path::ImmediateApply) {
                auto m = drivertest::newConnection(src->name());
                auto t = drivertest::newConnection(dst->name());
                TTableDataComparer cmp;
                cmp.DBCConnectionMaster = m.get();
                cmp.DBCConnectionTarget = t.get();
                cmp.TableNameMaster = cmp.TableNameTarget = QStringLiteral("gone");
                cmp.UpdateImmediately = true;
                bool done = false;
                cmp.OnAddResultSQL = [&](bool&, const QString&, TStatType type) {
                    // The apply runs after the comparison has read every row.
                    if ((type == stUpdate || type == stDelete) && !std::exchange(done, true))
                        conn->ExecSQL(remove);
                };
                ok = cmp.CompareData();
                error = cmp.Messages().ErrSummary();
            } else {
                TDataSyncRun run(*conn, src->name(), *conn, dst->name());
                std::atomic<bool> cancel{false};
                ASSERT_TRUE(run.Compare({{QStringLiteral("gone"), QStringLiteral("gone")}}, cancel, &error));
                conn->ExecSQL(remove);
                if (path == Path::WizardApply) {
                    const TDataSyncApplyResult r = run.Apply(cancel);
                    ok = r.Ok;
                    error = r.Report();
                } else {
                    QTemporaryDir dir;
                    const QString file = dir.filePath(QStringLiteral("script.sql"));
                    ASSERT_TRUE(TDataSyncRun::WriteTextFile(file, run.Script(), &error));
                    ok = runClient(dst->name(), file, QStringLiteral("STRICT_ALL_TABLES"), &error);
                }
            }
            EXPECT_FALSE(ok);
            EXPECT_TRUE(error.contains(QStringLiteral("`id` = %1").arg(QLatin1String(removed)))) << qPrintable(error);
            // Only the other client's delete happened.
            QStringList rows = before.split(QLatin1Char('\n'));
            rows.removeIf([&](const QString& r) { return r.startsWith(QLatin1String(removed) + QLatin1Char('|')); });
            EXPECT_EQ(storedBytes(dst->name(), QStringLiteral("gone")), rows.join(QLatin1Char('\n')));
        }
    }
}

} // namespace
