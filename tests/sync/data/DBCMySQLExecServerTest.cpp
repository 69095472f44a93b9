// The statement list's loader and executor on the MariaDB test server: break on error,
// rollback of a failed table, disabled statements, BLOB references, USE, and the messages.
#include "TestEnv.h"
#include "../../driver/DriverTestSupport.h"
#include "driver/MyConnection.h"
#include "sync/data/DBCConnection.h"
#include "sync/data/DBCMySQLExec.h"
#include "sync/engine/Statement.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Runs a TDBCMySQLExec against a table t in a scratch database and checks the rows, the error
// texts and the log that result. SetUp opens session, wraps it in engine and hands engine to exec,
// so a statement travels from exec through engine to that one session. load() writes a script into
// dir and has exec parse it; a test then calls ExecuteScript and compares rows(), errors and log.
// The callbacks only append to the two lists, so a test has to clear them before it checks a
// further run.
class DBCMySQLExecServer : public ::testing::Test {
protected:
    void SetUp() override
    {
        TESSALY_REQUIRE_MARIADB();
        db = std::make_unique<drivertest::ScratchDatabase>(QStringLiteral("dbx"));
        session = drivertest::newConnection(db->name());
        session->Open();
        // The rollback checks need a transactional engine: with a table that ignores transactions,
        // rows 1 and 2 would outlive the failed run.
        session->ExecSQL(QStringLiteral("CREATE TABLE t (id INT PRIMARY KEY, b BLOB) ENGINE=InnoDB"));
        engine.SetDatabase(session.get());
        exec.SetDBCConnection(&engine);
        exec.OnErrorMessage = [this](QObject*, const QString& text) { errors << text; };
        exec.OnLogNextLine = [this](QObject*, const QString& text) { log << text; };
    }

    // Gives "id:HEX" per row, joined by commas in id order, such as "1:00FF2700,2:". A NULL and an
    // empty BLOB both leave nothing after the colon. GROUP_CONCAT over no rows is NULL, which the
    // outer IFNULL turns into '', so an empty table equals QString().
    QString rows() { return drivertest::scalar(db->name(), QStringLiteral("SELECT IFNULL(GROUP_CONCAT(id, ':', IFNULL(HEX(b), '') ORDER BY id), '') FROM t")); }

    /// Writes the script (and its BLOB file) into dir and loads it.
    bool load(const QByteArray& script, const QByteArray& blob = {})
    {
        QFile s(dir.filePath(QStringLiteral("s.sql")));
        s.open(QIODevice::WriteOnly);
        s.write(script);
        s.close();
        // The default argument is a null array and writes no s.lob. An s.lob from an earlier load
        // in the same test then stays in dir.
        if (!blob.isNull()) {
            QFile b(dir.filePath(QStringLiteral("s.lob")));
            b.open(QIODevice::WriteOnly);
            b.write(blob);
        }
        return exec.LoadFromFile(s.fileName());
    }

    // Destruction runs upwards from the last member: exec goes before the engine it points to,
    // engine before session, and session before db.
    std::unique_ptr<drivertest::ScratchDatabase> db;
    std::unique_ptr<TMyConnection> session;
    TDBCConnectionMyDAC engine;
    TDBCMySQLExec exec;
    QTemporaryDir dir;
    QStringList errors, log;
};

TEST_F(DBCMySQLExecServer, BreakOnErrorAndTheRollbackOfAFailedRun)
{
    struct Case {
        bool breakOnError;
        bool result;
        QString rows;
        QString lastLog;
    };
    // The script has no START TRANSACTION, so taking back rows 1 and 2 is the executor's own work.
    // Going on after an error still makes the run return false. With the break, the insert of 4 is
    // never reached and the table ends up empty.
    const QList<Case> cases = {
        // The failing insert takes back the two before it; the one after it runs and is kept.
        {false, false, QStringLiteral("4:"), QStringLiteral("< Script executed: 1 errors... >")},
        {true, false, QString(), QStringLiteral("< Script executed: 1 errors... >")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.breakOnError);
        // Row 4 of the first case was kept; left in place, it would show up in the second case,
        // which expects no rows.
        session->ExecSQL(QStringLiteral("DELETE FROM t"));
        errors.clear();
        log.clear();
        ASSERT_TRUE(load("INSERT INTO t VALUES (1, NULL);\nINSERT INTO t VALUES (2, NULL);\n"
                         "INSERT INTO t VALUES (1, NULL);\nINSERT INTO t VALUES (4, NULL);\n"));
        ASSERT_EQ(exec.StatementsCount(), 4);
        exec.SetBreakOnError(c.breakOnError);
        EXPECT_EQ(exec.ExecuteScript(), c.result);
        EXPECT_EQ(exec.Errors(), 1);
        ASSERT_EQ(errors.size(), 1);
        EXPECT_TRUE(errors[0].startsWith(QStringLiteral("Duplicate entry '1'"))) << qPrintable(errors[0]);
        // Statements count from 0, so 2 is the second insert of id 1. The statement keeps the same
        // text that the callback received.
        EXPECT_EQ(exec.GetStatement(2)->ErrMsg, errors[0]);
        EXPECT_EQ(log.contains(QStringLiteral("< Break on Error! >")), c.breakOnError);
        EXPECT_EQ(log.last(), c.lastLog);
        EXPECT_EQ(rows(), c.rows) << qPrintable(log.join(u'\n'));
    }
}

TEST_F(DBCMySQLExecServer, BlobReferencesDisabledStatementsAndSessionSettings)
{
    // The 26 filler bytes put the interesting part at offset 0x1A. The reference
    // :h0000001A_00000004 gives offset and length in hex and so takes the four bytes 00 FF 27 00,
    // while "tail" must stay out.
    QByteArray blob(26, 'x');
    blob += QByteArray::fromHex("00FF2700") + "tail";
    ASSERT_TRUE(load("SET BLOBFILE 's.lob';\nSET @OLD_FOREIGN_KEY_CHECKS=@@FOREIGN_KEY_CHECKS, FOREIGN_KEY_CHECKS=0;\n"
                     "START TRANSACTION;\nINSERT INTO t VALUES (1, :h0000001A_00000004);\n"
                     "INSERT INTO t VALUES (2, :H00000000_00000000);\nINSERT INTO t VALUES (3, ':h00000000_00000001');\n"
                     "INSERT INTO t VALUES (9, NULL);\nCOMMIT;\n", blob));
    // Index 6 is the insert of id 9: SET BLOBFILE is 0, the other SET 1, START TRANSACTION 2 and
    // the inserts 3 to 6.
    exec.GetStatement(6)->Disabled = true;
    EXPECT_TRUE(exec.ExecuteScript()) << qPrintable(errors.join(u'\n'));
    // Row 2 used a reference of length 0 and is empty. Row 3 had the reference inside quotes, so
    // it holds those 19 characters as text, shown here as their hex codes.
    EXPECT_EQ(rows(), QStringLiteral("1:00FF2700,2:,3:3A6830303030303030305F3030303030303031"));
    EXPECT_TRUE(log.contains(QStringLiteral("< Skipping statement >: ") + exec.GetStatement(6)->Caption()));
    EXPECT_EQ(log.last(), QStringLiteral("< Script executed succesfully! >"));
    // The SET reached the session, which the run leaves connected as it found it.
    EXPECT_EQ(session->Connected(), true);
    EXPECT_EQ(drivertest::scalar(QString(), QStringLiteral("SELECT 1")), QStringLiteral("1"));
}

TEST_F(DBCMySQLExecServer, FailuresAndTheirMessages)
{
    struct Case {
        const char* name;
        QByteArray script;
        QByteArray blob;
        QString error;
    };
    // In the second case the file holds two bytes, and offset 1 plus length 2 would need three.
    const QList<Case> cases = {
        {"missing BLOB file", "SET BLOBFILE 'none.lob';\n", {}, QStringLiteral("BlobFile not found: ")},
        {"reference past the end", "SET BLOBFILE 's.lob';\nINSERT INTO t VALUES (1, :h00000001_00000002);\n", "ab",
         QStringLiteral("The reference :h00000001_00000002 lies outside the BLOB file")},
        {"server error", "INSERT INTO nope VALUES (1);\n", {}, QStringLiteral("Table '%1.nope' doesn't exist").arg(db->name())},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        errors.clear();
        // Loading has to succeed in each case: a missing BLOB file or a reference beyond its end
        // only comes up when the script is executed.
        ASSERT_TRUE(load(c.script, c.blob));
        EXPECT_FALSE(exec.ExecuteScript());
        ASSERT_FALSE(errors.isEmpty());
        EXPECT_TRUE(errors[0].contains(c.error)) << qPrintable(errors[0]);
        EXPECT_EQ(rows(), QString());
    }

    // A BLOB file with a path is refused by the parser already; one without a script file too.
    errors.clear();
    EXPECT_FALSE(load("SET BLOBFILE '../s.lob';\n"));
    exec.Clear();
    exec.SetScriptFileName(QString());
    // Added directly and not through the parser, so it is the executor's own check that has to
    // answer.
    exec.Add(QStringLiteral("SET BLOBFILE 's.lob'"), stSetBlobFile, QStringLiteral("s.lob"), dboUnknown, odbUnknown);
    errors.clear();
    EXPECT_FALSE(exec.ExecuteScript());
    EXPECT_EQ(errors, QStringList{QStringLiteral("ScriptFileName not specified (for BlobFile).")});

    errors.clear();
    EXPECT_FALSE(exec.LoadFromFile(dir.filePath(QStringLiteral("gone.sql"))));
    EXPECT_EQ(errors, QStringList{QStringLiteral("File not found: ") + dir.filePath(QStringLiteral("gone.sql"))});

    // An empty list succeeds; a list without a connection does not.
    exec.Clear();
    log.clear();
    EXPECT_TRUE(exec.ExecuteScript());
    EXPECT_EQ(log, QStringList{QStringLiteral("Update script is empty.")});
    exec.Add(QStringLiteral("INSERT INTO t VALUES (1, NULL)"), stInsert, QStringLiteral("t"), dboTable, odbInsert);
    exec.SetDBCConnection(nullptr);
    exec.setObjectName(QStringLiteral("mysqlExTarget"));
    errors.clear();
    EXPECT_FALSE(exec.ExecuteScript());
    EXPECT_EQ(errors, QStringList{QStringLiteral("TMySQLExec(mysqlExTarget): Connection property not assigned.")});

    // A database that cannot be created fails its step.
    exec.SetDBCConnection(&engine);
    engine.OnErrorMessage = [this](QObject*, const QString& text) { errors << text; };
    exec.Clear();
    exec.Add(QStringLiteral("CREATE DATABASE x"), stCreateDb, QStringLiteral("x"), dboDatabase, odbCreate);
    errors.clear();
    EXPECT_FALSE(exec.ExecuteScript());
    // Both callbacks write into errors, so the order shows too: the engine gives its reason first,
    // then the executor reports the failed step. The parentheses are empty because engine has no
    // object name.
    EXPECT_EQ(errors, (QStringList{QStringLiteral("TDBCConnectionMyDAC (): CreateDatabase not supported."),
                                   QStringLiteral("Cann't create database.")}));
}

TEST_F(DBCMySQLExecServer, UseSwitchesTheDatabaseTheScriptRunsIn)
{
    drivertest::ScratchDatabase other(QStringLiteral("dbx2"));
    session->ExecSQL(QStringLiteral("CREATE TABLE `%1`.t (id INT PRIMARY KEY, b BLOB)").arg(other.name()));
    ASSERT_TRUE(load(QStringLiteral("USE `%1`;\r\nINSERT INTO t VALUES (7, X'01');\r\n").arg(other.name()).toUtf8()));
    EXPECT_EQ(exec.GetStatement(0)->Typ, stConnect);
    // The database name is known from loading alone, before anything has run.
    EXPECT_EQ(exec.ConnectionOptions().DatabaseName, other.name());
    EXPECT_TRUE(exec.ExecuteScript()) << qPrintable(errors.join(u'\n'));
    EXPECT_TRUE(log.contains(QStringLiteral("Connect: \"%1\"").arg(other.name())));
    EXPECT_EQ(drivertest::scalar(other.name(), QStringLiteral("SELECT GROUP_CONCAT(id) FROM t")), QStringLiteral("7"));
    // The fixture's own t stays empty, which proves that the insert went to the other database.
    EXPECT_EQ(rows(), QString());

    // One statement on request, on a connection that was closed: opened for it and closed after.
    session->Close();
    TStatement st(&exec);
    st.Typ = stInsert;
    st.Text << QStringLiteral("INSERT INTO t VALUES (8, NULL)");
    EXPECT_TRUE(exec.ExecuteStatement(&st)) << qPrintable(errors.join(u'\n'));
    EXPECT_FALSE(session->Connected());
    EXPECT_EQ(drivertest::scalar(other.name(), QStringLiteral("SELECT GROUP_CONCAT(id ORDER BY id) FROM t")),
              QStringLiteral("7,8"));  // the session stays in the database the script chose
}

} // namespace
