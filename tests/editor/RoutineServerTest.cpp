// Compiling and running routines on the MariaDB test server: the routine's own database, the
// line of a syntax error, a failing compile that keeps the old routine (in one statement and by
// restoring it), a lost connection, triggers and events, and parameter values in and out.
#include "../driver/DriverTestSupport.h"
#include "TestEnv.h"
#include "driver/MyConnection.h"
#include "driver/MyQuery.h"
#include "driver/MyStoredProc.h"
#include "editor/RoutineCompiler.h"
#include "editor/RoutineRunner.h"

#include <gtest/gtest.h>
#include <memory>

using RoutineSql::Kind;

namespace {

// Each test gets two new databases and two connections. admin creates, inspects and drops, while
// session compiles and runs. session stays in dbA but compile() targets dbB, so a routine landing
// in the current database instead of its own is noticed. compile() sets up a new TRoutineCompiler
// for each call and hands back its outcome, and routines() and value() then read the server's
// state through admin, which keeps working after a test has killed session.
class RoutineServer : public ::testing::Test {
protected:
    void SetUp() override
    {
        TESSALY_REQUIRE_MARIADB();
        dbA = testenv::uniqueDatabaseName(QStringLiteral("rta"));
        dbB = testenv::uniqueDatabaseName(QStringLiteral("rtb"));
        admin = connect();
        admin->ExecSQL(QStringLiteral("CREATE DATABASE `%1`").arg(dbA));
        admin->ExecSQL(QStringLiteral("CREATE DATABASE `%1`").arg(dbB));
        session = connect();
        // The current database is deliberately not the one compile() uses.
        session->SetDatabase(dbA);
    }
    void TearDown() override
    {
        // admin is still null when SetUp stopped before connecting. The drops go through admin
        // because session may be dead by now, and IF EXISTS covers a SetUp that failed between the
        // two CREATE statements. Dropping a database also removes its routines, tables, triggers
        // and events.
        if (admin) {
            admin->ExecSQL(QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(dbA));
            admin->ExecSQL(QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(dbB));
        }
    }
    static std::unique_ptr<TMyConnection> connect()
    {
        auto c = drivertest::newConnection();
        c->Open();
        return c;
    }
    // The routines of a database, "NAME TYPE".
    QStringList routines(const QString& db)
    {
        TMyQuery q(admin.get());
        q.SetSQL(QStringLiteral("SELECT CONCAT(ROUTINE_NAME, ' ', ROUTINE_TYPE) FROM information_schema.ROUTINES "
                                "WHERE ROUTINE_SCHEMA = :db ORDER BY 1"));
        q.ParamByName(QStringLiteral("db")).SetAsString(db);
        q.Open();
        QStringList out;
        for (q.First(); !q.Eof(); q.Next())
            out << q.Fields()[0].AsString();
        return out;
    }
    // Returns the first field of the first row, so the query has to give at least one row.
    QString value(const QString& sql)
    {
        TMyQuery q(admin.get());
        // The text is sent as it stands, without looking for :name parameters in it.
        q.SetParamCheck(false);
        q.SetSQL(sql);
        q.Open();
        return q.Fields()[0].AsString();
    }
    // An empty orReplace leaves the way of replacing to the compiler; true asks for CREATE OR
    // REPLACE, false for a drop with the old routine restored on failure.
    TCompileOutcome compile(const QString& text, const QString& name = QString(), Kind kind = Kind::Procedure,
                            std::optional<bool> orReplace = {})
    {
        TRoutineCompiler c(session.get());
        c.Schema = dbB;
        c.ObjectName = name;
        c.ObjectKind = kind;
        c.OrReplace = orReplace;
        return c.Compile(text);
    }

    QString dbA, dbB;
    std::unique_ptr<TMyConnection> admin, session;
};

TEST_F(RoutineServer, CompilesInTheRoutinesOwnDatabaseAndKeepsTheCurrentOne)
{
    const TCompileOutcome done = compile(QStringLiteral("CREATE PROCEDURE `p`()\nBEGIN\n  SELECT 42 AS answer;\nEND;\n"));
    EXPECT_TRUE(done.Clean) << done.Message.toStdString();
    EXPECT_EQ(routines(dbB), QStringList{"p PROCEDURE"});
    EXPECT_TRUE(routines(dbA).isEmpty());
    // The compile worked in dbB, but the session must come back to the database it was in.
    EXPECT_EQ(session->Database(), dbA);
    // Compiled again unchanged: replaced, not refused as existing.
    EXPECT_TRUE(compile(QStringLiteral("CREATE PROCEDURE `p`()\nBEGIN\n  SELECT 42 AS answer;\nEND;\n"), "p").Clean);
}

TEST_F(RoutineServer, AFailingCompileKeepsTheOldRoutineAndNamesTheEditorLine)
{
    // The word 'old' in the body marks this version, so later checks can tell it from a
    // replacement.
    ASSERT_TRUE(compile(QStringLiteral("CREATE PROCEDURE p() SELECT 'old' AS v")).Clean);
    // Two lines of comment before the text: the error on its third line is line 5 of the editor.
    const QString broken = QStringLiteral("-- p\n-- returns v\nCREATE PROCEDURE p()\nBEGIN\n  SELEC 'new';\nEND;\n");
    // Both ways run against the same routine, so the first failure must leave it whole for the
    // second round.
    for (const bool oneStatement : {true, false}) {
        SCOPED_TRACE(oneStatement ? "CREATE OR REPLACE" : "drop, then restore");
        const TCompileOutcome failed = compile(broken, "p", Kind::Procedure, oneStatement);
        EXPECT_FALSE(failed.Clean);
        // The server counts the comments too: its line 5 is the fifth line of the editor.
        EXPECT_TRUE(failed.Message.contains(QLatin1String("at line 5"))) << failed.Message.toStdString();
        EXPECT_EQ(failed.StatementLine, 1);
        EXPECT_EQ(failed.Line, 5);
        // With one statement the old routine never goes away, so there is nothing to restore.
        EXPECT_EQ(failed.Restored, !oneStatement);
        EXPECT_EQ(routines(dbB), QStringList{"p PROCEDURE"});
        // The name alone would also match a half-made replacement; the stored body proves that the
        // old version is back.
        EXPECT_TRUE(value(QStringLiteral("SELECT ROUTINE_DEFINITION FROM information_schema.ROUTINES "
                                         "WHERE ROUTINE_SCHEMA = '%1' AND ROUTINE_NAME = 'p'")
                              .arg(dbB))
                        .contains(QLatin1String("'old'")));
    }
    // Two routines failing: the last failure is the one reported.
    const TCompileOutcome two = compile(
        QStringLiteral("CREATE PROCEDURE q1() SELEC 1;\nCREATE PROCEDURE q2() BEGIN SELECT * FROM no_such_table; END;\n"
                       "CREATE FUNCTION q3() RETURNS INT RETURNS 1;\n"));
    EXPECT_FALSE(two.Clean);
    EXPECT_EQ(two.StatementLine, 3);
    EXPECT_EQ(two.Line, 3);
    EXPECT_TRUE(two.Message.contains(QLatin1String("near '1' at line 1"))) << two.Message.toStdString();
    // q2 is created although its table does not exist, since the server looks tables up only when
    // the routine runs. It also shows that the failure of q1 does not stop the statements after
    // it.
    EXPECT_EQ(routines(dbB), (QStringList{"p PROCEDURE", "q2 PROCEDURE"}));
}

TEST_F(RoutineServer, ALostConnectionIsAFailedCompile)
{
    ASSERT_TRUE(compile(QStringLiteral("CREATE PROCEDURE p() SELECT 1")).Clean);
    // The server ends the connection while the session object stays in use, so the next compile is
    // the first to notice. It must report that in its outcome and not throw.
    drivertest::killConnection(session->ThreadId());
    const TCompileOutcome lost = compile(QStringLiteral("CREATE PROCEDURE p() SELECT 2"), "p");
    EXPECT_FALSE(lost.Clean);
    EXPECT_FALSE(lost.Message.isEmpty());
    EXPECT_EQ(routines(dbB), QStringList{"p PROCEDURE"});
}

TEST_F(RoutineServer, RecompilesTheTextOfTriggersAndEvents)
{
    // The trigger text names t without a database, so it compiles only when the compiler works in
    // dbB.
    admin->ExecSQL(QStringLiteral("CREATE TABLE `%1`.t (a INT)").arg(dbB));
    ASSERT_TRUE(compile(QStringLiteral("CREATE TRIGGER trg BEFORE INSERT ON t FOR EACH ROW SET NEW.a = 1")).Clean);
    // DISABLE keeps the event from firing during the test.
    ASSERT_TRUE(compile(QStringLiteral("CREATE EVENT ev ON SCHEDULE EVERY 1 DAY DISABLE DO SELECT 1")).Clean);

    // The text as SHOW CREATE gives it (with its DEFINER), changed and compiled over the old one.
    QString trigger = TRoutineCompiler::LoadObjectSource(session.get(), Kind::Trigger, dbB, QStringLiteral("trg"));
    // The DEFINER clause stands between CREATE and the kind word, so recompiling this text also
    // checks that such a clause is coped with.
    ASSERT_TRUE(trigger.contains(QLatin1String("DEFINER"))) << trigger.toStdString();
    trigger.replace(QLatin1String("NEW.a = 1"), QLatin1String("NEW.a = 2"));
    EXPECT_TRUE(compile(trigger, "trg", Kind::Trigger).Clean);
    // The stored value tells the cases apart: 0 means no trigger, 1 the old one and 2 the new one.
    admin->ExecSQL(QStringLiteral("INSERT INTO `%1`.t VALUES (0)").arg(dbB));
    EXPECT_EQ(value(QStringLiteral("SELECT a FROM `%1`.t").arg(dbB)), "2");

    QString event = TRoutineCompiler::LoadObjectSource(session.get(), Kind::Event, dbB, QStringLiteral("ev"));
    event.replace(QLatin1String("SELECT 1"), QLatin1String("SELECT 7"));
    EXPECT_TRUE(compile(event, "ev", Kind::Event).Clean);
    EXPECT_TRUE(TRoutineCompiler::LoadObjectSource(session.get(), Kind::Event, dbB, QStringLiteral("ev"))
                    .contains(QLatin1String("SELECT 7")));
    // An object that does not exist raises an exception instead of giving an empty text.
    EXPECT_THROW(TRoutineCompiler::LoadObjectSource(session.get(), Kind::Procedure, dbB, QStringLiteral("none")),
                 std::exception);
}

TEST_F(RoutineServer, RunsAProcedureAndAFunctionWithParameterValues)
{
    ASSERT_TRUE(compile(QStringLiteral("CREATE PROCEDURE io(IN a INT, IN b VARCHAR(10), OUT c DECIMAL(8,2), "
                                       "INOUT d VARCHAR(20), IN e DATE)\n"
                                       "BEGIN SET c = a / 4; SET d = CONCAT(d, b, IFNULL(e, 'none')); END"))
                    .Clean);
    ASSERT_TRUE(compile(QStringLiteral("CREATE FUNCTION f(x BIGINT) RETURNS BIGINT RETURN x + 1")).Clean);

    TMyStoredProc proc(session.get());
    // The name carries its database because the session's current one is dbA.
    proc.SetStoredProcName(QStringLiteral("`%1`.`io`").arg(dbB));
    // Must come before ParameterRows, which takes the parameters from proc.
    proc.PrepareSQL();
    QList<TRoutineParamRow> rows = RoutineRunner::ParameterRows(proc);
    QStringList shown;
    for (const TRoutineParamRow& r : rows)
        shown << QStringList{r.Name, r.DataType, r.Type, r.Size}.join(u' ');
    // For VARCHAR the size is the declared length, and for DECIMAL(8,2) it is the precision 8.
    EXPECT_EQ(shown, (QStringList{"a Integer IN 10", "b String IN 10", "c Unknown OUT 8", "d String IN/OUT 20",
                                  "e Date IN 0"}));

    // A value that cannot be applied stops the run and names the parameter.
    const auto run = [&](QList<TRoutineParamRow>& in, const QStringList& values) {
        // Fills the rows in parameter order, so values may not be longer than the rows. "<null>"
        // stands for NULL, which keeps it apart from an empty string. The rows are changed in
        // place, and each run overwrites what the last one read back.
        for (int i = 0; i < values.size(); ++i) {
            in[i].Null = values[i] == QLatin1String("<null>");
            in[i].Value = in[i].Null ? QString() : values[i];
        }
        // A problem returns before the call is built, so nothing is executed with only some of the
        // values applied.
        const QString problem = RoutineRunner::ApplyParameterValues(proc, in);
        if (!problem.isEmpty())
            return problem;
        TMyQuery call(session.get());
        call.SetParamCheck(false);
        call.SetSQL(proc.PrepareCall());
        call.Execute();
        // The outputs exist only after Execute. They go into proc first, and ReadBackParameters
        // then copies them to the rows.
        proc.ReadOutputs();
        RoutineRunner::ReadBackParameters(proc, in);
        return QString();
    };
    EXPECT_TRUE(run(rows, {"ten", "x", "", "d:", ""}).contains(QLatin1String("parameter a")));
    EXPECT_TRUE(run(rows, {"1", "x", "", "d:", "2024-13-01"}).contains(QLatin1String("parameter e")));
    EXPECT_EQ(run(rows, {"10", "it's", "", "d:", "2024-02-29"}), QString());
    // 10 / 4 is 2.5, shown with the two decimals of DECIMAL(8,2).
    EXPECT_EQ(rows[2].Value, "2.50");
    EXPECT_EQ(rows[3].Value, "d:it's2024-02-29");
    // CONCAT gives NULL as soon as one argument is NULL. e is covered by IFNULL and b is an empty
    // string, so only the NULL in d can make the result NULL.
    EXPECT_EQ(run(rows, {"10", "", "", "<null>", "<null>"}), QString());
    EXPECT_TRUE(rows[3].Null);

    TMyStoredProc func(session.get());
    func.SetStoredProcName(QStringLiteral("`%1`.`f`").arg(dbB));
    func.PrepareSQL();
    QList<TRoutineParamRow> frows = RoutineRunner::ParameterRows(func);
    // f declares one parameter; the other row is its result, which comes first.
    ASSERT_EQ(frows.size(), 2);
    EXPECT_EQ(frows[0].Name, "Result");
    EXPECT_EQ(frows[0].Type, "OUT");
    frows[0].Value = QStringLiteral("not a number");  // the result is never applied
    // This is 2^53 + 1, which a double cannot hold. A detour through floating point would round it
    // to ...992 and give ...993 instead of ...994.
    frows[1].Value = QStringLiteral("9007199254740993");
    ASSERT_EQ(RoutineRunner::ApplyParameterValues(func, frows), QString());
    TMyQuery call(session.get());
    call.SetParamCheck(false);
    call.SetSQL(func.PrepareCall());
    // A function call returns its result as a row, so it is opened like a query and the field is
    // handed to func before the rows are read back.
    call.Open();
    func.SetResultValue(call.Fields()[0].Value());
    RoutineRunner::ReadBackParameters(func, frows);
    EXPECT_EQ(frows[0].Value, "9007199254740994");
}

} // namespace
