// The script runner on the MariaDB test server: what the server received (its general log),
// routines created through DELIMITER, the error actions, batching with a failing statement,
// macros, unterminated text and stopping a running script.
#include "TestEnv.h"
#include "driver/DriverErrors.h"
#include "driver/MyConnection.h"
#include "editor/MyScript.h"
#include "editor/ParamsManagerLogic.h"
#include "session/ErrorReport.h"

#include <QElapsedTimer>
#include <QThread>
#include <gtest/gtest.h>
#include <memory>
#include <thread>

namespace {

// Two connections split the work. conn runs the scripts, while admin creates and drops the
// database, reads the log and checks the results. Because they have different server threads,
// filtering the log by conn's thread id keeps the fixture's own queries out of what a test counts.
class ScriptServer : public ::testing::Test {
protected:
    void SetUp() override
    {
        TESSALY_REQUIRE_MARIADB();
        const testenv::MariaDb env = testenv::mariaDb();
        db = testenv::uniqueDatabaseName(QStringLiteral("tsc"));
        admin = connect(env);
        admin->ExecSQL(QStringLiteral("CREATE DATABASE `%1`").arg(db));
        // The general log shows exactly what the server received; it is switched on (never off,
        // other suites may be reading it too).
        admin->ExecSQL(QStringLiteral("SET GLOBAL log_output = 'TABLE'"));
        // Needs an account that may set global variables. Logging is on before conn opens, so
        // whatever conn sends can be found through received().
        admin->ExecSQL(QStringLiteral("SET GLOBAL general_log = 1"));
        conn = connect(env);
        conn->SetDatabase(db);
        script.SetConnection(conn.get());
    }

    void TearDown() override
    {
        // TearDown also runs when SetUp ended early, and then admin may still be null and db
        // empty. The drop goes through admin because a test may have killed conn's session.
        if (admin && !db.isEmpty())
            admin->ExecSQL(QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(db));
    }

    static std::unique_ptr<TMyConnection> connect(const testenv::MariaDb& env)
    {
        auto c = std::make_unique<TMyConnection>();
        c->SetServer(env.host);
        c->SetPort(env.port);
        c->SetUsername(env.user);
        c->SetPassword(env.password);
        c->Open();
        return c;
    }

    // The statements the server received from the runner's connection, in order.
    QStringList received()
    {
        // The id is read at the time of the call. The result also holds statements a test sent
        // directly with conn->ExecSQL, not just those of the script. The query has no ORDER BY,
        // and the tests only count or filter the entries.
        const QString sql = QStringLiteral(
                                "SELECT CONVERT(argument USING utf8mb4) FROM mysql.general_log "
                                "WHERE thread_id = %1 AND command_type = 'Query'")
                                .arg(conn->ThreadId());
        return column(sql);
    }

    QStringList column(const QString& sql);
    QString scalar(const QString& sql);

    QString db;
    std::unique_ptr<TMyConnection> admin;
    std::unique_ptr<TMyConnection> conn;
    // Declared after conn so that it is destroyed first: it was given conn's raw pointer in SetUp
    // and must not outlive the connection.
    TMyScript script;
};

} // namespace

#include "driver/MyQuery.h"

QStringList ScriptServer::column(const QString& sql)
{
    // Runs on admin, so these reads never appear in received(), and they still work while conn is
    // busy or killed. Only the first column of each row is kept.
    TMyQuery q(admin.get());
    q.SetParamCheck(false);
    q.SetSQL(sql);
    q.Open();
    QStringList out;
    for (; !q.Eof(); q.Next())
        out << q.Fields()[0].AsString();
    q.Close();
    return out;
}

QString ScriptServer::scalar(const QString& sql)
{
    // No rows gives a null string, which compares equal to an empty one, so a caller can't tell
    // these two results apart.
    const QStringList rows = column(sql);
    return rows.isEmpty() ? QString() : rows.first();
}

// The text is full of traps for a splitter: a semicolon and a doubled quote inside strings, & as
// an operator, and "delimiter" as a plain column name. A comment before a statement is sent with
// it, while a comment with no statement after it is not sent.
TEST_F(ScriptServer, SendsEachStatementUnchangedAndOnlyThose)
{
    std::vector<QString> seen;
    script.BeforeExecute = [&](TMyScript&, QString& sql, bool& omit) { seen.push_back((omit ? "!" : "") + sql); };
    script.SetSQL(QStringLiteral(
        "CREATE TABLE t (id INT PRIMARY KEY, flags INT, mask INT, note VARCHAR(20));\n"
        "INSERT INTO t VALUES (1, 6, 2, 'a;b'), (2, 1, 2, 'it''s');\n"
        "-- remove rows without the bit\n"
        "DELETE FROM t WHERE flags&mask = 0;\n"
        "SELECT delimiter FROM (SELECT 1 AS delimiter) d;\n"
        "/*!40101 SET @x = 1 */;\n"
        "-- done\n"));
    script.Execute();
    EXPECT_TRUE(script.Errors().isEmpty()) << script.ErrorsText().toStdString();
    // Row 1 stays because 6 & 2 = 2, and row 2 goes because 1 & 2 = 0. Had &mask been replaced as
    // a macro, the condition would not give this result.
    EXPECT_EQ(scalar(QStringLiteral("SELECT GROUP_CONCAT(id) FROM `%1`.t").arg(db)), QStringLiteral("1"));
    const QStringList got = received();
    const QStringList expected = {
        QStringLiteral("CREATE TABLE t (id INT PRIMARY KEY, flags INT, mask INT, note VARCHAR(20))"),
        QStringLiteral("INSERT INTO t VALUES (1, 6, 2, 'a;b'), (2, 1, 2, 'it''s')"),
        QStringLiteral("-- remove rows without the bit\nDELETE FROM t WHERE flags&mask = 0"),
        QStringLiteral("SELECT delimiter FROM (SELECT 1 AS delimiter) d"),
        QStringLiteral("/*!40101 SET @x = 1 */"),
    };
    // count() compares whole entries, so a statement that was trimmed, reformatted or sent twice
    // fails here.
    for (const QString& s : expected)
        EXPECT_EQ(got.count(s), 1) << s.toStdString();
    EXPECT_EQ(got.filter(QStringLiteral("done")).size(), 0);
    // The event must fire once for each of the five statements and not for the closing comment.
    EXPECT_EQ(seen.size(), expected.size());
}

// Covers three ways to end a body that contains semicolons: a changed delimiter, a second change
// to another delimiter, and a line holding just a slash after a function written under the normal
// delimiter.
TEST_F(ScriptServer, RoutinesThroughDelimiterAndBlocks)
{
    // CALL p returns two result sets before its final status. They must all be read off the
    // connection, or the INSERT after it could not be sent. The INSERT then needs @x from the same
    // session.
    script.SetSQL(QStringLiteral(
        "CREATE TABLE t (a INT);\n"
        "DELIMITER $$\n"
        "CREATE DEFINER=CURRENT_USER PROCEDURE p(OUT x INT)\n"
        "BEGIN\n"
        "  SET x = 41;\n"
        "  SELECT 'first result';\n"
        "  SELECT x + 1 AS second;\n"
        "END$$\n"
        "DELIMITER ;;\n"
        "CREATE TRIGGER tr BEFORE INSERT ON t FOR EACH ROW BEGIN SET NEW.a = NEW.a * 10; END;;\n"
        "DELIMITER ;\n"
        "CALL p(@x);\n"
        "INSERT INTO t VALUES (@x);\n"
        "CREATE FUNCTION f() RETURNS INT\n"
        "BEGIN\n"
        "  RETURN 7;\n"
        "END;\n"
        "/\n"
        "INSERT INTO t VALUES (f());\n"));
    TErrorAction answer = eaContinue;
    script.OnError = [&](TMyScript&, const std::exception&, const QString&, TErrorAction& a) { a = answer; };
    script.Execute();
    EXPECT_TRUE(script.Errors().isEmpty()) << script.ErrorsText().toStdString();
    // The trigger multiplies by ten on insert: @x = 41 is stored as 410 and f() = 7 as 70.
    EXPECT_EQ(scalar(QStringLiteral("SELECT GROUP_CONCAT(a ORDER BY a) FROM `%1`.t").arg(db)), QStringLiteral("70,410"));
    // The two are p and f. Triggers are not listed in ROUTINES.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM information_schema.ROUTINES WHERE ROUTINE_SCHEMA = '%1'").arg(db)),
              QStringLiteral("2"));
    EXPECT_EQ(received().filter(QStringLiteral("DELIMITER")).size(), 0);
}

// The third of four statements fails, so the rows left show whether the run went on: "1,3" if it
// did, "1" if it stopped. eaException goes on like eaContinue but also calls ExceptionHandler, and
// eaFail stops like eaAbort but lets the exception out of Execute.
TEST_F(ScriptServer, ErrorActions)
{
    const QString text = QStringLiteral("CREATE TABLE t (a INT); INSERT INTO t VALUES (1); SELEC 2; INSERT INTO t VALUES (3)");
    struct Case {
        TErrorAction action;
        const char* rows;
    };
    for (const Case& c : {Case{eaContinue, "1,3"}, Case{eaException, "1,3"}, Case{eaAbort, "1"}, Case{eaFail, "1"}}) {
        // The script creates t itself, so the table left by the previous round has to go first.
        conn->ExecSQL(QStringLiteral("DROP TABLE IF EXISTS t"));
        int fired = 0;
        int handled = 0;
        QString failedSql;
        script.SetSQL(text);
        script.OnError = [&](TMyScript&, const std::exception& e, const QString& sql, TErrorAction& a) {
            ++fired;
            failedSql = sql;
            // The handler must get the driver's own exception type, not a copy cut down to the
            // base class, or the server's error code would be lost.
            const auto* my = dynamic_cast<const EMyError*>(&e);
            EXPECT_TRUE(my && my->ErrorCode() == 1064);
            a = c.action;
        };
        script.ExceptionHandler = [&](const std::exception&, const QString&) { ++handled; };
        if (c.action == eaFail)
            EXPECT_THROW(script.Execute(), EMyError);
        else
            EXPECT_NO_THROW(script.Execute());
        EXPECT_EQ(fired, 1);
        EXPECT_EQ(failedSql, QStringLiteral("SELEC 2"));
        EXPECT_EQ(handled, c.action == eaException ? 1 : 0);
        EXPECT_EQ(scalar(QStringLiteral("SELECT GROUP_CONCAT(a ORDER BY a) FROM `%1`.t").arg(db)), QString::fromLatin1(c.rows))
            << int(c.action);
        // One error in each round also shows that the list does not grow from one run to the next.
        ASSERT_EQ(script.Errors().size(), 1);
        EXPECT_EQ(script.Errors().first().ErrorCode, 1064);
    }
    TMyScript none;
    none.SetSQL(QStringLiteral("SELECT 1"));
    try {
        none.Execute();
        // FAIL() returns from the test instead of throwing, so the catch below can't swallow it.
        FAIL();
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Connection is not defined"));
    }
}

// With no OnError handler the action keeps its default: the error is reported once and Execute
// does not throw.
TEST_F(ScriptServer, ErrorsAnsweredWithTheDefaultActionReachTheErrorManager)
{
    ErrorReportCapture errors;
    script.SetSQL(QStringLiteral("SELEC 1; SELECT 2"));
    EXPECT_NO_THROW(script.Execute());
    ASSERT_EQ(errors.texts().size(), 1);
    EXPECT_TRUE(errors.texts().first().contains(QLatin1String("SQL syntax"))) << errors.texts().first().toStdString();
}

TEST_F(ScriptServer, TheErrorListShowsNoPassword)
{
    // The trailing word makes this a syntax error, so no account is created on the server. The
    // password is part of the failed text, which is why both the stored SQL and the message are
    // checked.
    script.SetSQL(QStringLiteral("CREATE USER tsly_x@localhost IDENTIFIED BY 'Secret-pw9' junk"));
    script.OnError = [](TMyScript&, const std::exception&, const QString&, TErrorAction& a) { a = eaContinue; };
    EXPECT_NO_THROW(script.Execute());
    ASSERT_EQ(script.Errors().size(), 1);
    EXPECT_FALSE(script.Errors().first().SQL.contains(QLatin1String("Secret-pw9")));
    EXPECT_FALSE(script.Errors().first().Message.contains(QLatin1String("Secret-pw9")));
}

TEST_F(ScriptServer, ALostTransactionStopsTheRunWhateverTheAnswer)
{
    // START TRANSACTION; INSERT 1; INSERT 2 (the connection is killed); INSERT 3; COMMIT: the
    // server rolls back 1, and 3 must not run and commit alone on a new connection.
    conn->ExecSQL(QStringLiteral("CREATE TABLE tx (n INT) ENGINE=InnoDB"));
    // Asking for a reconnect is what makes the case dangerous: the later statements would have a
    // working session again, but without the transaction.
    conn->OnConnectionLost = [](TMyConnection&, TConnLostCause, TRetryMode& mode) { mode = rmReconnect; };
    script.SetSQL(QStringLiteral("START TRANSACTION; INSERT INTO tx VALUES (1); INSERT INTO tx VALUES (2); "
                                 "INSERT INTO tx VALUES (3); COMMIT;"));
    // The kill comes from admin just before the second INSERT is sent, so the loss is noticed
    // while that statement runs, with the first INSERT still uncommitted.
    script.BeforeExecute = [&](TMyScript&, QString& sql, bool&) {
        if (sql.contains(QLatin1String("VALUES (2)")))
            admin->ExecSQL(QStringLiteral("KILL %1").arg(conn->ThreadId()));
    };
    QStringList messages;
    script.OnError = [&](TMyScript&, const std::exception& e, const QString&, TErrorAction& a) {
        messages << QString::fromUtf8(e.what());
        a = eaContinue;
    };
    EXPECT_NO_THROW(script.Execute());
    // Exactly one message although the handler answered eaContinue: the run ended there instead of
    // going on to the third INSERT and COMMIT.
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages.first().contains(QLatin1String("rolled the transaction back"))) << messages.first().toStdString();
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM `%1`.tx").arg(db)), QStringLiteral("0"));
}

TEST_F(ScriptServer, BatchWithAFailingStatementInTheMiddle)
{
    conn->ExecSQL(QStringLiteral("CREATE TABLE t (a INT PRIMARY KEY)"));
    const QString text = QStringLiteral(
        "INSERT INTO t VALUES (1);\nINSERT INTO t VALUES (2) -- two\n;\nINSERT INTO t VALUES (1) /* dup */;\n"
        "INSERT INTO t VALUES (3);\nCALL no_such_proc();\nINSERT INTO t VALUES (4);\nSELECT 5");
    for (TErrorAction action : {eaContinue, eaAbort}) {
        conn->ExecSQL(QStringLiteral("TRUNCATE TABLE t"));
        QStringList failed;
        script.SetUseOptimization(true);
        script.SetSQL(text + (action == eaAbort ? QStringLiteral(" ") : QString()));
        script.OnError = [&](TMyScript&, const std::exception&, const QString& sql, TErrorAction& a) {
            failed << sql;
            a = action;
        };
        script.Execute();
        if (action == eaContinue) {
            EXPECT_EQ(failed, (QStringList{QStringLiteral("INSERT INTO t VALUES (1) /* dup */"), QStringLiteral("CALL no_such_proc()")}));
            EXPECT_EQ(scalar(QStringLiteral("SELECT GROUP_CONCAT(a ORDER BY a) FROM `%1`.t").arg(db)), QStringLiteral("1,2,3,4"));
            ASSERT_EQ(script.Errors().size(), 2);
            EXPECT_EQ(script.Errors().at(0).ErrorCode, 1062);
            EXPECT_EQ(script.Errors().at(0).StartLine, 4);
        } else {
            EXPECT_EQ(failed, QStringList{QStringLiteral("INSERT INTO t VALUES (1) /* dup */")});
            EXPECT_EQ(scalar(QStringLiteral("SELECT GROUP_CONCAT(a ORDER BY a) FROM `%1`.t").arg(db)), QStringLiteral("1,2"));
        }
    }
    const QStringList got = received();
    // The same first batch is sent once in each of the two rounds. It ends before CALL, which is
    // not joined with its neighbours.
    EXPECT_EQ(got.count(QStringLiteral("INSERT INTO t VALUES (1);\r\nINSERT INTO t VALUES (2) -- two\n;\r\n"
                                       "INSERT INTO t VALUES (1) /* dup */;\r\nINSERT INTO t VALUES (3)")),
              2);
    EXPECT_EQ(got.count(QStringLiteral("INSERT INTO t VALUES (3)")), 1);   // resumed after the failure
    EXPECT_EQ(got.count(QStringLiteral("INSERT INTO t VALUES (4);\r\nSELECT 5")), 1);
    // multi-statements are off again after the run
    EXPECT_FALSE(conn->MultiStatements());
    // With multi-statements off, the server takes the second SELECT as a syntax error.
    EXPECT_THROW(conn->ExecSQL(QStringLiteral("SELECT 1; SELECT 2")), EMyError);
}

// The failing statement may be the first of a batch: it alone is reported and the statements
// after it still run.
TEST_F(ScriptServer, BatchWhoseFirstStatementFails)
{
    conn->ExecSQL(QStringLiteral("CREATE TABLE t (a INT PRIMARY KEY)"));
    QStringList failed;
    script.SetUseOptimization(true);
    script.OnError = [&](TMyScript&, const std::exception&, const QString& sql, TErrorAction& a) {
        failed << sql;
        a = eaContinue;
    };
    script.SetSQL(QStringLiteral("INSERT INTO nowhere VALUES (1);\nINSERT INTO t VALUES (1);\nINSERT INTO t VALUES (2);"));
    script.Execute();
    EXPECT_EQ(failed, QStringList{QStringLiteral("INSERT INTO nowhere VALUES (1)")});
    // Error 1146 is a missing table. Only the first statement may be blamed, and the two after it
    // have to be sent again because the server drops the rest of a batch after an error.
    ASSERT_EQ(script.Errors().size(), 1);
    EXPECT_EQ(script.Errors().at(0).ErrorCode, 1146);
    EXPECT_EQ(script.Errors().at(0).StartLine, 1);
    EXPECT_EQ(scalar(QStringLiteral("SELECT GROUP_CONCAT(a ORDER BY a) FROM `%1`.t").arg(db)), QStringLiteral("1,2"));
}

TEST_F(ScriptServer, MacrosAndUnterminatedText)
{
    conn->ExecSQL(QStringLiteral("CREATE TABLE t (a INT)"));
    // Set as "V" but used as "&v": macro names match whatever their case.
    script.SetMacro(QStringLiteral("V"), QStringLiteral("5"));
    // a macro without a value fails its statement only; "&" after an operand is the operator
    script.SetSQL(QStringLiteral("INSERT INTO t VALUES (&v);\nINSERT INTO t VALUES (&missing);\n"
                                 "INSERT INTO t SELECT 6 FROM DUAL WHERE 7 &missing;\nINSERT INTO t VALUES (6)"));
    script.Execute();
    ASSERT_EQ(script.Errors().size(), 2);
    EXPECT_TRUE(script.Errors().at(0).Message.contains(QLatin1String("&missing"))) << script.Errors().at(0).Message.toStdString();
    EXPECT_EQ(script.Errors().at(1).ErrorCode, 1054);   // the server's unknown column "missing"
    EXPECT_EQ(scalar(QStringLiteral("SELECT GROUP_CONCAT(a) FROM `%1`.t").arg(db)), QStringLiteral("5,6"));
    // Leaves just 5 in the table, which the expected rows below build on.
    conn->ExecSQL(QStringLiteral("DELETE FROM t WHERE a = 6"));

    QStringList messages;
    script.OnError = [&](TMyScript&, const std::exception& e, const QString&, TErrorAction& a) {
        messages << QString::fromUtf8(e.what());
        a = eaContinue;
    };
    script.SetSQL(QStringLiteral("INSERT INTO t VALUES (7);\nSELECT 'abc;\nINSERT INTO t VALUES (8);"));
    script.Execute();
    EXPECT_EQ(messages, QStringList{QStringLiteral("Unterminated string starting at line 2, column 8")});
    EXPECT_EQ(scalar(QStringLiteral("SELECT GROUP_CONCAT(a ORDER BY a) FROM `%1`.t").arg(db)), QStringLiteral("5,7"));
    EXPECT_EQ(received().filter(QStringLiteral("abc")).size(), 0);

    // a control character never stops the run: the server decides, batched or not
    script.SetUseOptimization(true);
    script.SetSQL(QStringLiteral("INSERT INTO t VALUES (9);\nINSERT INTO t VALUES (10);\nSELECT \x01;\nINSERT INTO t VALUES (11)"));
    messages.clear();
    script.Execute();
    ASSERT_EQ(script.Errors().size(), 1);
    EXPECT_EQ(script.Errors().at(0).ErrorCode, 1064);
    EXPECT_EQ(script.Errors().at(0).StartLine, 3);
    EXPECT_EQ(scalar(QStringLiteral("SELECT GROUP_CONCAT(a ORDER BY a) FROM `%1`.t").arg(db)), QStringLiteral("5,7,9,10,11"));
}

TEST_F(ScriptServer, BreakEndsTheStatementInFlight)
{
    script.SetSQL(QStringLiteral("SELECT SLEEP(30);\nCREATE TABLE after_break (a INT)"));
    std::exception_ptr failure;
    QElapsedTimer timer;
    timer.start();
    // Execute blocks in its own thread so that this one can watch and break it. An exception
    // leaving the thread function would end the process, so it is kept in failure, which is read
    // only after join().
    std::thread worker([&] {
        try {
            script.Execute();
        } catch (...) {
            failure = std::current_exception();
        }
    });
    // wait until the sleep is running on the server
    bool running = false;
    // Polls for at least five seconds (100 times 50 ms) before giving up. Breaking before the
    // statement has reached the server would test something else.
    for (int i = 0; i < 100 && !running; ++i) {
        QThread::msleep(50);
        running = scalar(QStringLiteral("SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE ID = %1 AND INFO LIKE 'SELECT SLEEP%'")
                             .arg(conn->ThreadId()))
            == QLatin1String("1");
    }
    // Must stay an EXPECT: an ASSERT would return with the worker still joinable, and destroying
    // such a std::thread terminates the process.
    EXPECT_TRUE(running);
    script.BreakExec();
    worker.join();
    // Well under the 30 seconds of the sleep, so the statement was cut short and did not simply
    // finish.
    EXPECT_LT(timer.elapsed(), 20000);
    EXPECT_FALSE(failure);
    EXPECT_TRUE(script.Broken());
    // A break is neither thrown nor listed as an error; Broken() is the only sign of it.
    EXPECT_TRUE(script.Errors().isEmpty());
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM information_schema.TABLES WHERE TABLE_SCHEMA = '%1' AND TABLE_NAME = 'after_break'").arg(db)),
              QStringLiteral("0"));
}

TEST_F(ScriptServer, MacroValuesFollowTheSessionEscaping)
{
    conn->ExecSQL(QStringLiteral("CREATE TABLE t (v VARCHAR(100))"));
    // The value has a backslash before a quote, a lone quote and a backslash at the end, each of
    // which could close or extend the string literal if escaped for the wrong mode.
    const QString typed = QStringLiteral("x\\' OR 1=1 -- O'Brien \\");
    for (const char* mode : {"", "NO_BACKSLASH_ESCAPES"}) {
        conn->ExecSQL(QStringLiteral("SET SESSION sql_mode = '%1'").arg(QLatin1String(mode)));
        conn->ExecSQL(QStringLiteral("DELETE FROM t"));
        // Has to follow the mode change, since the right escaping depends on the session's current
        // mode.
        const auto f = TParamsManagerLogic::FormatMacroValue(typed, QStringLiteral("String"),
                                                             [&](const QString& v) { return conn->EscapeString(v); });
        ASSERT_TRUE(f.Ok);
        script.SetMacro(QStringLiteral("v"), f.Value);
        // the splitter reads backslashes in strings as the session does
        script.SetSQL(mode[0] ? QStringLiteral("INSERT INTO t VALUES (&v);\nINSERT INTO t VALUES ('c\\');\nINSERT INTO t VALUES ('d')")
                              : QStringLiteral("INSERT INTO t VALUES (&v);\nINSERT INTO t VALUES ('a\\';b')"));
        script.Execute();
        EXPECT_TRUE(script.Errors().isEmpty()) << mode << ": " << script.ErrorsText().toStdString();
        // Descending order puts the typed value first, as x sorts after a, c and d. It must come
        // back exactly as typed in both modes.
        EXPECT_EQ(column(QStringLiteral("SELECT v FROM `%1`.t ORDER BY v DESC").arg(db)),
                  (mode[0] ? QStringList{typed, QStringLiteral("d"), QStringLiteral("c\\")} : QStringList{typed, QStringLiteral("a';b")}))
            << mode;
    }
}
