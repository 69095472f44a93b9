// The query and catalogue helpers on the test server, with their three failure styles.
#include "ServerTestSupport.h"

#include "backup/DumpHelpers.h"
#include "editor/QueryHelpers.h"
#include "driver/DriverErrors.h"
#include "driver/Macros.h"
#include "driver/MyConnection.h"
#include "driver/MyQuery.h"
#include "session/ErrorReport.h"

#include <functional>
#include <gtest/gtest.h>

// Runs the query, script, dump and catalogue helpers against a new database for each test. The
// helpers take no connection: SetUp registers `session` for them, and TearDown clears that
// registration and the other hooks before it closes the session. `admin` is a second connection
// that creates and drops databases and accounts. ErrorReportCapture collects the error reports, so
// the tests count its texts to tell silent helpers, reporting helpers and throwing helpers apart.
// PrintTo has to be in the namespace of QString, where gtest finds it by argument-dependent lookup
// and prints readable text for a failed comparison.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
QT_END_NAMESPACE

namespace {

class QueryHelpers : public ::testing::Test {
protected:
    void SetUp() override
    {
        TESSALY_REQUIRE_MARIADB();
        const testenv::MariaDb m = testenv::mariaDb();
        testsupport::openAs(admin, m);
        // UsersAreDroppedAccountByAccount takes the part at index 2 of this name split at '_', so
        // another number of underscores in the prefix can change which part it gets.
        db = testenv::uniqueDatabaseName(QStringLiteral("Helpers_Db"));
        admin.ExecSQL(QStringLiteral("CREATE DATABASE `%1`").arg(db));
        session.SetServer(m.host);
        session.SetPort(m.port);
        session.SetUsername(m.user);
        session.SetPassword(m.password);
        session.SetDatabase(db);
        session.Open();
        SetQueryHelperSession(&session);
        // RunStatement asks this hook whether to report a failure;
        // StatementsAndScriptsReturnTheirOutcome turns it off for one call.
        SetStatementErrorsShown([] { return true; });
        // Set last, so it is true only when each step above went through; TearDown then knows that
        // there is a session to close and a database to drop.
        ready = true;
    }
    void TearDown() override
    {
        // The hooks are reset before the `ready` check, so that they go even after a SetUp that
        // ended early. A prompter may also hold references to a finished test's locals.
        SetQueryHelperSession(nullptr);
        SetStatementErrorsShown({});
        SetMacroPrompter({});
        if (!ready)
            return;
        session.Close();
        // Accounts belong to the server, not to the test database, so dropping the database would
        // leave them behind. IF EXISTS covers those that the test has dropped itself.
        for (const QString& account : accounts)
            admin.ExecSQL(QStringLiteral("DROP USER IF EXISTS %1").arg(account));
        admin.ExecSQL(QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(db));
    }
    void exec(const QString& sql) { session.ExecSQL(sql); }

    bool ready = false;
    TMyConnection admin;
    TMyConnection session;
    QString db;
    // Accounts in the form 'user'@'host', quotes included, for TearDown to drop.
    QStringList accounts;
};

} // namespace

// A failed open gives a query object that is not null but inactive, with no exception and no
// report, so a caller has to look at Active().
TEST_F(QueryHelpers, OpenQueryFamilyFailsSilently)
{
    exec("CREATE TABLE t (id INT PRIMARY KEY, flag TINYINT(1), s TEXT)");
    exec("INSERT INTO t VALUES (1, 1, 'a'), (2, 0, 'b')");
    ErrorReportCapture capture;
    auto bad = OpenQuery("SELEC nonsense");
    ASSERT_TRUE(bad);
    EXPECT_FALSE(bad->Active());
    auto good = OpenQuery("SELECT * FROM t ORDER BY id");
    EXPECT_TRUE(good->Active());
    EXPECT_EQ(good->RecordCount(), 2);
    auto concat = OpenQueryConcat("SELECT * FROM t", " WHERE id = 2");
    EXPECT_EQ(concat->RecordCount(), 1);
    // The second argument alone decides whether the same TINYINT(1) column is typed as a boolean.
    EXPECT_EQ(OpenQueryEnableBoolean("SELECT flag FROM t", true)->Fields()[0].DataType(), ftBoolean);
    EXPECT_NE(OpenQueryEnableBoolean("SELECT flag FROM t", false)->Fields()[0].DataType(), ftBoolean);
    EXPECT_EQ(OpenQueryNoLongStrings("SELECT s FROM t")->Fields()[0].DataType(), ftMemo);
    EXPECT_TRUE(capture.texts().isEmpty());
}

// These helpers do not throw either, but each failure leaves one report besides the inactive query
// or the empty string.
TEST_F(QueryHelpers, ParameterQueriesReportFailures)
{
    exec("CREATE TABLE t (id INT, s VARCHAR(10))");
    exec("INSERT INTO t VALUES (1, 'a'), (2, 'b')");
    ErrorReportCapture capture;
    auto one = OpenQueryWithParam("SELECT id FROM t WHERE s = :s", "s", "b");
    ASSERT_TRUE(one->Active());
    EXPECT_EQ(one->StringValue(0, 0), "2");
    auto two = OpenQueryWithParams("SELECT id FROM t WHERE s = :a OR s = :b ORDER BY id", "a", "b", "a", "b");
    EXPECT_EQ(two->RecordCount(), 2);
    // The parameter names come first, then their values: :x is 2 and :y is 9, so only the row (2,
    // 'b') matches, and index 0 picks its column s.
    EXPECT_EQ(QueryFieldValue("SELECT s, id FROM t WHERE id = :x OR id = :y", "x", "y", "2", "9", 0), "b");
    // No row gives an empty string just as a failure does further down; only the report tells the
    // two apart.
    EXPECT_EQ(QueryFieldValue("SELECT s FROM t WHERE id > 5", "", "", "", "", 0), "");
    EXPECT_TRUE(capture.texts().isEmpty());

    auto bad = OpenQueryWithParam("SELECT * FROM no_such_table WHERE a = :a", "a", "1");
    EXPECT_FALSE(bad->Active());
    EXPECT_EQ(QueryFieldValue("SELECT nothing FROM nowhere", "", "", "", "", 0), "");
    ASSERT_EQ(capture.texts().size(), 2);
    EXPECT_TRUE(capture.texts()[0].contains("no_such_table"));
}

TEST_F(QueryHelpers, StatementsAndScriptsReturnTheirOutcome)
{
    ErrorReportCapture capture;
    EXPECT_TRUE(RunStatement("CREATE TABLE t (id INT PRIMARY KEY)"));
    EXPECT_FALSE(RunStatement("INSERT INTO nowhere VALUES (1)"));
    ASSERT_EQ(capture.texts().size(), 1);
    EXPECT_TRUE(capture.texts()[0].contains("nowhere"));

    SetStatementErrorsShown([] { return false; }); // output pane closed: no dialog
    // The hook silences the report, not the outcome: the call still returns false and the count
    // stays at 1.
    EXPECT_FALSE(RunStatement("INSERT INTO nowhere VALUES (1)"));
    EXPECT_EQ(capture.texts().size(), 1);
    SetStatementErrorsShown([] { return true; });

    EXPECT_TRUE(ExecScript("INSERT INTO t VALUES (1);\nINSERT INTO t VALUES (2);"));
    // Keys 1 and 2 are there from the script before. This one adds 3, fails on the second 3 and
    // does not get to 4; what ran before the failure stays, so three rows are counted below.
    EXPECT_FALSE(ExecScript("INSERT INTO t VALUES (3);\nINSERT INTO t VALUES (3);\nINSERT INTO t VALUES (4);"));
    EXPECT_EQ(capture.texts().size(), 2);
    auto q = OpenQuery("SELECT COUNT(*) FROM t");
    EXPECT_EQ(q->StringValue(0, 0), "3"); // the run stopped at the duplicate
}

// With the main window's error handlers on the session, the handler shows the failure; the
// helper that ran the statement must not show it again.
TEST_F(QueryHelpers, AFailureTheSessionsHandlerShowedGetsNoSecondDialog)
{
    exec("CREATE TABLE t (id INT PRIMARY KEY)");
    ErrorReportCapture capture;
    for (const bool failFlag : {false, true}) { // silent abort, then the error passed on
        // Plays the part of the main window's handler. It puts the error number on a line of its
        // own at the start of the report, the form that the check on "1146\n" looks for.
        session.OnError = [failFlag](TMyConnection&, const EMyError& e, bool& fail) {
            ShowErrorReport(QString::number(e.ErrorCode()) + QLatin1Char('\n') + e.Message());
            fail = failFlag;
        };
        // Each case is phrased to give false on failure, so one loop can check all four;
        // QueryFieldValue gives an empty string then, hence the negation.
        const struct {
            const char* what;
            std::function<bool()> run;
        } cases[] = {
            {"RunStatement", [] { return RunStatement("INSERT INTO nowhere VALUES (1)"); }},
            {"ExecScript", [] { return ExecScript("INSERT INTO t VALUES (1);\nINSERT INTO nowhere VALUES (1);"); }},
            {"OpenQueryWithParam", [] { return OpenQueryWithParam("SELECT * FROM nowhere WHERE a = :a", "a", "1")->Active(); }},
            {"QueryFieldValue", [] { return !QueryFieldValue("SELECT x FROM nowhere", "", "", "", "", 0).isEmpty(); }},
        };
        for (const auto& c : cases) {
            capture.clear();
            EXPECT_FALSE(c.run()) << c.what;
            // The handler's own report is the one expected; a helper that reported the failure
            // again would make it two.
            ASSERT_EQ(capture.texts().size(), 1) << c.what << " fail=" << failFlag;
            // Each case fails on the missing table `nowhere`, for which the server's error number
            // is 1146.
            EXPECT_TRUE(capture.texts().first().startsWith("1146\n")) << capture.texts().first().toStdString();
        }
        // The first statement of the ExecScript case succeeds and leaves key 1 in t. Without this
        // the second round would stop there at a duplicate key and not at the missing table.
        exec("DELETE FROM t");
    }
    session.OnError = nullptr;
}

TEST_F(QueryHelpers, PromptMacrosStopsAtCancel)
{
    TMacros none;
    // Starts as true to show that PromptMacros sets it to false itself, even with no macro to ask
    // about.
    bool abort = true;
    PromptMacros(none, abort);
    EXPECT_FALSE(abort);

    TMacros macros;
    macros.Scan("SELECT &a, &b, &c");
    QStringList asked;
    SetMacroPrompter([&](const QString& name, bool& cancel) {
        asked << name;
        cancel = name == "b";
        return name.toUpper();
    });
    // The cancel at b ends the run with EAbort, so c is not asked for and stays empty. Both a and
    // b keep what the prompter returned, b even though its prompt was the cancelled one.
    EXPECT_THROW(PromptMacros(macros, abort), EAbort);
    EXPECT_TRUE(abort);
    EXPECT_EQ(asked, QStringList({"a", "b"}));
    EXPECT_EQ(macros.MacroByName("a").Value(), "A");
    EXPECT_EQ(macros.MacroByName("b").Value(), "B");
    EXPECT_EQ(macros.MacroByName("c").Value(), "");
}

TEST_F(QueryHelpers, DumpHelpersGiveTriggerAndRowText)
{
    exec("CREATE TABLE t (id INT, s VARCHAR(10))");
    exec("INSERT INTO t VALUES (1, 'it''s'), (2, NULL)");
    exec("CREATE TRIGGER trg BEFORE INSERT ON t FOR EACH ROW SET NEW.s = UPPER(NEW.s)");
    const QString rows = DumpTableDataSQL({"t"});
    // One INSERT for each row: the number is bare, the quote inside the text gets a backslash, and
    // NULL is the keyword and not a quoted string.
    EXPECT_TRUE(rows.contains("\nINSERT INTO `t` VALUES (1, 'it\\'s');\nINSERT INTO `t` VALUES (2, NULL);\n"))
        << rows.toStdString();
    EXPECT_FALSE(rows.contains("LOCK TABLES"));
    const QString trigger = DumpTriggersSQL({"trg"});
    // The DELIMITER lines keep a client from ending the statement at a ';' inside a trigger body.
    EXPECT_TRUE(trigger.contains("DELIMITER $$\nCREATE TRIGGER trg BEFORE INSERT ON t FOR EACH ROW SET NEW.s = "
                                 "UPPER(NEW.s) $$\n\nDELIMITER ;\n"))
        << trigger.toStdString();
    EXPECT_FALSE(trigger.contains("DROP TRIGGER"));
    // Unlike OpenQuery, this helper throws on a missing table.
    EXPECT_THROW(DumpTableDataSQL({"missing"}), EDatabaseError);

    // A name holding ',' or ';' is one name, never several.
    exec("CREATE TABLE `a,t;b` (id INT)");
    exec("INSERT INTO `a,t;b` VALUES (7)");
    const QString odd = DumpTableDataSQL({"a,t;b"});
    EXPECT_TRUE(odd.contains("INSERT INTO `a,t;b` VALUES (7);")) << odd.toStdString();
    // Split at ',' and ';' the name would give a, t and b. Table t exists from above, so its rows
    // would turn up here.
    EXPECT_FALSE(odd.contains("INSERT INTO `t`")) << odd.toStdString();
}

TEST_F(QueryHelpers, CatalogueLookUps)
{
    exec("CREATE TABLE users_x (id INT PRIMARY KEY, name VARCHAR(10))");
    exec("CREATE TABLE `User` (k INT, UNIQUE KEY (k))");
    exec("CREATE PROCEDURE p(IN p_id INT, OUT p_name VARCHAR(10)) SELECT 1");
    exec("CREATE FUNCTION f(x DOUBLE) RETURNS INT RETURN 1");

    // Exact names only: a part of a name or a pattern is no match.
    EXPECT_TRUE(TableExists("", "users_x"));
    EXPECT_TRUE(TableExists(db, "User"));
    // Case counts: the table is `User`, so `user` is not found.
    EXPECT_FALSE(TableExists("", "user"));
    EXPECT_FALSE(TableExists("", "users"));
    EXPECT_FALSE(TableExists("", "users%"));
    EXPECT_FALSE(TableExists("", "users_"));

    // The name is passed in back quotes, with or without its database. `User` has no primary key,
    // so the column of its unique key is the answer.
    EXPECT_EQ(GetKeyColumn("`users_x`"), "id");
    EXPECT_EQ(GetKeyColumn(QStringLiteral("`%1`.`User`").arg(db)), "k");
    EXPECT_EQ(GetKeyColumn(""), "");
    // The case of a variable's name does not matter, but a % in it is no wildcard, as the third
    // call shows.
    EXPECT_FALSE(GetServerVariable("MAX_allowed_packet").isEmpty());
    EXPECT_EQ(GetServerVariable("no_such_variable"), "");
    EXPECT_EQ(GetServerVariable("max_allowed_%"), "");
    // Each entry is the parameter's name and a type word: INT gives Integer, VARCHAR gives String,
    // DOUBLE gives Float. OUT parameters are listed like IN ones, and a function's return type is
    // left out.
    EXPECT_EQ(GetStoredProcParams("p"), QStringList({"p_id Integer", "p_name String"}));
    EXPECT_EQ(GetStoredProcParams("f"), QStringList({"x Float"}));
    EXPECT_TRUE(GetStoredProcParams("none").isEmpty());

    QStringList names, kinds;
    // The loaders append to two parallel lists without clearing them, so kinds[i] belongs to
    // names[i] and the order of the calls is the order of the groups.
    LoadTableNamesToCache(names, kinds);
    LoadProcedureNamesToCache(names, kinds); // the database name has capital letters
    LoadFunctionNamesToCache(names, kinds);
    EXPECT_EQ(names, QStringList({"User", "users_x", "p", "f"}));
    EXPECT_EQ(kinds, QStringList({"Table", "Table", "PROCEDURE", "FUNCTION"}));

    EXPECT_EQ(QueryFieldToList("SELECT name FROM users_x", "name"), QStringList());
    exec("INSERT INTO users_x VALUES (1, 'a'), (2, 'b')");
    EXPECT_EQ(QueryFieldToList("SELECT name FROM users_x ORDER BY id", "name"), QStringList({"a", "b"}));
    QStringList a, b;
    // Both lists are filled in row order, so equal indexes belong to the same row.
    QueryFieldsToLists("SELECT id, name FROM users_x ORDER BY id", "id", "name", a, b);
    EXPECT_EQ(a, QStringList({"1", "2"}));
    EXPECT_EQ(b, QStringList({"a", "b"}));
    // The list helpers pass a failure on with the server's message, never an empty list.
    try {
        QueryFieldToList("SELECT name FROM no_such_table", "name");
        // Reached only when nothing was thrown; without it the try block would pass unnoticed.
        ADD_FAILURE() << "no exception";
    } catch (const EDatabaseError& e) {
        EXPECT_TRUE(e.Message().contains("no_such_table")) << e.Message().toStdString();
    }
    QStringList c, d;
    EXPECT_THROW(QueryFieldsToLists("SELECT id, name FROM no_such_table", "id", "name", c, d), EDatabaseError);
    exec("CREATE TRIGGER tg BEFORE INSERT ON users_x FOR EACH ROW SET NEW.name = 'x'");
    LoadTriggerNamesToCache(names, kinds);
    EXPECT_EQ(names.last(), "tg");
    EXPECT_EQ(kinds.last(), "TRIGGER");
}

TEST_F(QueryHelpers, UsersAreDroppedAccountByAccount)
{
    // Accounts are shared by the whole server, so the user name borrows a part of the unique
    // database name.
    const QString user = QStringLiteral("hlp_%1").arg(db.section('_', 2, 2));
    // One user name with two hosts makes two accounts, and both have to go before GetUserHost
    // comes back empty. They are noted before they are created, so TearDown also cleans up after a
    // failure halfway.
    accounts << QStringLiteral("'%1'@'%'").arg(user) << QStringLiteral("'%1'@'10.0.0.1'").arg(user);
    for (const QString& a : accounts)
        admin.ExecSQL(QStringLiteral("CREATE USER %1").arg(a));
    admin.ExecSQL(QStringLiteral("GRANT SELECT ON `%1`.* TO '%2'@'%'").arg(db, user));
    EXPECT_FALSE(GetUserHost(user).isEmpty());

    ErrorReportCapture capture;
    // DeleteUserRows takes the name as a quoted SQL string, while GetUserHost takes it plain.
    EXPECT_TRUE(DeleteUserRows(session.QuoteString(user)));
    EXPECT_EQ(GetUserHost(user), "");
    EXPECT_TRUE(capture.texts().isEmpty());
    // Nothing left to drop is no success.
    EXPECT_FALSE(DeleteUserRows(session.QuoteString(user)));
}
