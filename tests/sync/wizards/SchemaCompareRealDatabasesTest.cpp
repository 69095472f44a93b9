// The structure synchronization on databases as real servers and their dumps have them: a view
// broken by a change to its table, sequences, triggers and routines beside the tables, a dump
// file with DELIMITER blocks, a table the reader cannot read, and the DDL the server needs to
// keep rows through a change.
#include "sync/wizards/SchemaCompareRun.h"

#include "SchemaCompareTestSupport.h"
#include "TestEnv.h"
#include "driver/MyQuery.h"
#include "sync/engine/MySQLExec.h"
#include "sync/engine/Statement.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using schematest::offline;
using schematest::online;

/// Runs each statement as it is (bodies with ";" inside stay whole).
void run(const QString& db, const QStringList& statements)
{
    // One connection serves the whole list, so a SET SESSION in it holds for the statements after
    // it. Several cases below need that to switch off the foreign key checks before they change an
    // index.
    auto c = drivertest::newConnection(db);
    c->Open();
    for (const QString& st : statements)
        c->ExecSQL(st);
}

QString joined(const QStringList& l)
{
    return l.join(QLatin1Char('\n'));
}

/// SHOW CREATE of a table or view, without what names the definer or counts rows.
QString showCreate(const QString& db, const QString& kind, const QString& name)
{
    QString text = drivertest::scalar(db, QStringLiteral("SELECT 1"));
    auto c = drivertest::newConnection(db);
    c->Open();
    TMyQuery q(c.get());
    // kind is TABLE or VIEW and goes into the statement unquoted. For both, column 1 of the answer
    // is the CREATE statement.
    q.SetSQL(QStringLiteral("SHOW CREATE %1 `%2`").arg(kind, name));
    q.Open();
    text = q.StringValue(0, 1);
    text.replace(QRegularExpression(QStringLiteral(" AUTO_INCREMENT=\\d+")), QString());
    // The blank after the definer is cut as well, so the words around it stay separated by a
    // single blank.
    text.replace(QRegularExpression(QStringLiteral("DEFINER=`[^`]*`@`[^`]*` ")), QString());
    return text;
}

/// Compares master and target online, applies the script and checks that nothing is left to do.
struct Synced {
    // True when the steps asked for went through: the comparison and, with an apply, also no
    // object errors, a successful apply and a second comparison without changes.
    bool ok = false;
    // error is filled from the first run whatever its outcome, so without an apply it can hold
    // texts of single objects while ok is true.
    QString script, log, error;
    int drops = 0; ///< the statements the apply confirmation counts as losing something
};

// Works through compare, apply and compare again on one session, and stops at the first step that
// fails with ok false and the reason in error. Script and log are filled before the apply, so a
// failing test can print them. With apply false it returns after the comparison and does not call
// Apply.
Synced compareAndApply(const QString& master, const QString& target, bool apply = true)
{
    Synced out;
    auto session = drivertest::newConnection();
    session->Open();
    TSchemaCompareRun run;
    QStringList log;
    // Set before Run, since the lines are reported while the comparison is running.
    run.OnLog = [&log](const QString& l) { log << l; };
    out.ok = run.Run(online(session.get(), master), online(session.get(), target));
    out.error = run.Error() + joined(run.ErrorTexts());
    out.script = joined(run.Script());
    out.log = joined(log);
    if (out.ok)
        out.drops = run.CountLosses().Total();
    if (!out.ok || !apply)
        return out;
    // Run can succeed and still have counted errors for single objects. Such a script is not
    // applied, and the test sees a failure with the texts already in error.
    if (run.ErrorCount() > 0) {
        out.ok = false;
        return out;
    }
    const TSchemaApplyResult r = run.Apply(*session, target);
    if (!r.Ok) {
        out.ok = false;
        out.error = r.Message();
        return out;
    }
    // A new object reads both databases again, so nothing of the first comparison can hide a
    // difference that is left.
    TSchemaCompareRun again;
    // A script that runs without an error but leaves a difference is a failure too: the user would
    // be offered changes again after a successful apply.
    if (!again.Run(online(session.get(), master), online(session.get(), target)) || again.HasChanges()) {
        out.ok = false;
        out.error = QStringLiteral("left to do after the apply:\n") + joined(again.Script());
    }
    return out;
}

/// Runs a script through the mariadb client with a session mode; false with its error output.
bool runClient(const QString& db, const QByteArray& script, const QString& sqlMode, QString* err)
{
    const auto env = testenv::mariaDb();
    QProcess p;
    QProcessEnvironment pe = QProcessEnvironment::systemEnvironment();
    // The password goes through the environment, because a command line can be seen in the process
    // list.
    pe.insert(QStringLiteral("MYSQL_PWD"), env.password);
    p.setProcessEnvironment(pe);
    // --no-defaults has to be the first option, as the client accepts it in that place alone. It
    // keeps settings files of the machine from changing the outcome. The init command sets the
    // mode right after connecting, before a statement of the script is read.
    p.start(QStringLiteral("mariadb"),
            {QStringLiteral("--no-defaults"), QStringLiteral("-h") + env.host, QStringLiteral("-P") + QString::number(env.port),
             QStringLiteral("-u") + env.user, QStringLiteral("--default-character-set=utf8mb4"),
             QStringLiteral("--init-command=SET SESSION sql_mode = '%1'").arg(sqlMode), db});
    // When the client does not start, err is left as the caller passed it.
    if (!p.waitForStarted(10000))
        return false;
    p.write(script);
    // Closing the channel marks the end of the input. Without it the client would wait for more
    // statements until the time runs out.
    p.closeWriteChannel();
    p.waitForFinished(60000);
    *err = QString::fromUtf8(p.readAllStandardError());
    // The exit code means something after a normal exit alone, so a crash is checked for first.
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

} // namespace

TEST(SchemaCompareRealDatabases, ABrokenViewIsReadFromItsDefinitionAndReplaced)
{
    TESSALY_REQUIRE_MARIADB();
    drivertest::ScratchDatabase master(QStringLiteral("scr_bv_m")), target(QStringLiteral("scr_bv_t"));
    run(master.name(), {QStringLiteral("CREATE TABLE t(a int)"), QStringLiteral("CREATE VIEW v AS SELECT a FROM t"),
                        QStringLiteral("CREATE VIEW w AS SELECT a AS x FROM t")});
    // Dropping b after v was created leaves v naming a column that no longer exists, so the server
    // still lists the view but cannot resolve it. The view w uses a alone and stays intact, which
    // puts a broken and a working view side by side.
    run(target.name(), {QStringLiteral("CREATE TABLE t(a int, b int)"), QStringLiteral("CREATE VIEW v AS SELECT a, b FROM t"),
                        QStringLiteral("CREATE VIEW w AS SELECT a AS x FROM t"), QStringLiteral("ALTER TABLE t DROP b")});
    const Synced s = compareAndApply(master.name(), target.name());
    ASSERT_TRUE(s.ok) << s.error.toStdString() << "\n" << s.script.toStdString() << "\n" << s.log.toStdString();
    EXPECT_TRUE(s.log.contains(QStringLiteral("VIEW `v`"))) << s.log.toStdString();
    EXPECT_EQ(showCreate(target.name(), QStringLiteral("VIEW"), QStringLiteral("v")),
              showCreate(master.name(), QStringLiteral("VIEW"), QStringLiteral("v")));
}

TEST(SchemaCompareRealDatabases, SequencesAreNamedAndLeftOutWhileTheRestIsCompared)
{
    TESSALY_REQUIRE_MARIADB();
    drivertest::ScratchDatabase master(QStringLiteral("scr_sq_m")), target(QStringLiteral("scr_sq_t"));
    run(master.name(), {QStringLiteral("CREATE SEQUENCE s START WITH 10 INCREMENT BY 5"),
                        QStringLiteral("CREATE TABLE t (a int, b int)")});
    // Each side has a sequence the other lacks. Treated like tables, s would be created and z
    // dropped; instead the column b must be the change that is carried out.
    run(target.name(), {QStringLiteral("CREATE SEQUENCE z START WITH 1"), QStringLiteral("CREATE TABLE t (a int)")});
    const Synced s = compareAndApply(master.name(), target.name());
    ASSERT_TRUE(s.ok) << s.error.toStdString() << "\n" << s.script.toStdString();
    EXPECT_TRUE(s.log.contains(QStringLiteral("SEQUENCE `s` left out"))) << s.log.toStdString();
    EXPECT_TRUE(s.log.contains(QStringLiteral("SEQUENCE `z` left out"))) << s.log.toStdString();
    EXPECT_FALSE(s.script.contains(QStringLiteral("SEQUENCE"), Qt::CaseInsensitive)) << s.script.toStdString();
    // The target's own sequence stays; its table took the column.
    EXPECT_EQ(drivertest::scalar(target.name(), QStringLiteral("SELECT NEXTVAL(z)")), QStringLiteral("1"));
    EXPECT_TRUE(showCreate(target.name(), QStringLiteral("TABLE"), QStringLiteral("t")).contains(QStringLiteral("`b`")));
}

TEST(SchemaCompareRealDatabases, AMariadbDumpFileWithRoutinesTriggersAndCheckedViewsIsRead)
{
    TESSALY_REQUIRE_MARIADB();
    // The same objects as the file (written by mariadb-dump --no-data --routines --events --triggers).
    drivertest::ScratchDatabase target(QStringLiteral("scr_md_t"));
    // The default 'x;y' has a semicolon inside a string. A reader that cut the dump at every
    // semicolon would split this table, and the comparison would then find a difference.
    run(target.name(),
        {QStringLiteral("CREATE TABLE t (a int NOT NULL, b varchar(20) DEFAULT 'x;y', PRIMARY KEY (a))"),
         QStringLiteral("CREATE SEQUENCE s START WITH 10 INCREMENT BY 5"),
         QStringLiteral("CREATE TABLE u (i int DEFAULT 0, note text)"),
         QStringLiteral("CREATE VIEW v AS SELECT a FROM t WHERE a > 0 WITH CHECK OPTION"),
         QStringLiteral("CREATE VIEW v2 AS SELECT a, b FROM t")});
    auto session = drivertest::newConnection();
    session->Open();
    TSchemaCompareRun cmp;
    QStringList log;
    cmp.OnLog = [&log](const QString& l) { log << l; };
    // TESSALY_FIXTURES is a macro that expands to a string literal, so the path is joined when the
    // test is compiled.
    const QString file = QStringLiteral(TESSALY_FIXTURES "/sync/mariadb-dump-no-data.sql");
    ASSERT_TRUE(cmp.Run(offline(file), online(session.get(), target.name()))) << cmp.Error().toStdString();
    // Objects that are left out are named in the log and are not counted as errors.
    EXPECT_EQ(cmp.ErrorCount(), 0) << joined(cmp.ErrorTexts()).toStdString();
    const QString l = joined(log);
    for (const char* what : {"TRIGGER `tr`", "PROCEDURE `p`", "FUNCTION `f`", "EVENT `e`", "SEQUENCE `s`"})
        EXPECT_TRUE(l.contains(QLatin1String(what) + QStringLiteral(" left out"))) << what << "\n" << l.toStdString();
    // The checked view is read whole: same as the server's, nothing to do.
    EXPECT_FALSE(cmp.HasChanges()) << joined(cmp.Script()).toStdString();
}

TEST(SchemaCompareRealDatabases, ATableTheReaderCannotReadIsLeftOutOfBothSides)
{
    TESSALY_REQUIRE_MARIADB();
    drivertest::ScratchDatabase target(QStringLiteral("scr_ur_t"));
    // The row in kept is the thing to protect: it must still be there after the apply.
    run(target.name(), {QStringLiteral("CREATE TABLE kept (id int PRIMARY KEY, v int)"),
                        QStringLiteral("INSERT INTO kept VALUES (1, 10)"), QStringLiteral("CREATE TABLE other (a int)")});
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("master.sql"));
    {
        // The block closes the file before Run opens it by name, so the buffered text is on disk
        // by then.
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The first table has a clause the reader does not know. The second has an unusual default
        // that it must carry into the script as written, and the third is simply new, to show that
        // the rest of the file is still used.
        f.write("CREATE TABLE `kept` (`id` int NOT NULL, `v` int FANCY_NEW_CLAUSE 7, PRIMARY KEY (`id`));\n"
                "CREATE TABLE `other` (`a` int, `b` int DEFAULT @v:=1);\n"
                "CREATE TABLE `fresh` (`x` int);\n");
    }
    auto session = drivertest::newConnection();
    session->Open();
    TSchemaCompareRun cmp;
    QStringList log;
    cmp.OnLog = [&log](const QString& l) { log << l; };
    ASSERT_TRUE(cmp.Run(offline(file), online(session.get(), target.name()))) << cmp.Error().toStdString();
    EXPECT_EQ(cmp.ErrorCount(), 0) << joined(cmp.ErrorTexts()).toStdString();
    // A table unread in the source has to leave the target's side as well. Missing from the source
    // alone, kept would look like a table the master does not have, and the script would drop it
    // with its row.
    EXPECT_EQ(cmp.LeftOut(), QStringList{QStringLiteral("kept")});
    EXPECT_TRUE(joined(log).contains(QStringLiteral("`kept` of the source could not be read"))) << joined(log).toStdString();
    const QString script = joined(cmp.Script());
    EXPECT_FALSE(script.contains(QStringLiteral("`kept`"))) << script.toStdString();
    EXPECT_TRUE(script.contains(QStringLiteral("`fresh`"))) << script.toStdString();
    EXPECT_TRUE(script.contains(QStringLiteral("@v:=1"))) << script.toStdString();
    const TSchemaApplyResult r = cmp.Apply(*session, target.name());
    ASSERT_TRUE(r.Ok) << r.Message().toStdString();
    EXPECT_EQ(drivertest::scalar(target.name(), QStringLiteral("SELECT v FROM kept WHERE id = 1")), QStringLiteral("10"));
}

TEST(SchemaCompareRealDatabases, ChangesKeepTheRowsTheServerCanKeep)
{
    TESSALY_REQUIRE_MARIADB();
    struct Case {
        const char* name;
        // The statements that build each side. The master has the structure wanted, the target has
        // the old structure and the rows that must survive.
        QStringList master, target;
        QString check, expected; ///< a query on the target after the apply and its answer
        int droppedColumns;      ///< what the apply confirmation counts as lost
    };
    // The answers follow from the inserted rows. After the engine changes 1 + 2 gives 3. The rows
    // 5 and 6 are numbered 1 and 2 by the new auto-increment column. The stored column keeps 21 *
    // 2 = 42. A virtual column has no stored values to keep, so its case checks the row count and
    // expects one lost column.
    const QList<Case> cases{
        {"engine and row format in one statement",
         {QStringLiteral("CREATE TABLE e1 (a int) ENGINE=InnoDB"), QStringLiteral("CREATE TABLE e2 (a int) ENGINE=InnoDB")},
         {QStringLiteral("CREATE TABLE e1 (a int) ENGINE=Aria ROW_FORMAT=PAGE"),
          QStringLiteral("CREATE TABLE e2 (a int) ENGINE=MyISAM ROW_FORMAT=FIXED"), QStringLiteral("INSERT INTO e1 VALUES (1)"),
          QStringLiteral("INSERT INTO e2 VALUES (2)")},
         QStringLiteral("SELECT (SELECT a FROM e1) + (SELECT a FROM e2)"), QStringLiteral("3"), 0},
        {"an auto-increment column with a key named like a target index",
         {QStringLiteral("CREATE TABLE ai (i int NOT NULL AUTO_INCREMENT, c int, KEY i (i), KEY c (c, i))")},
         {QStringLiteral("CREATE TABLE ai (c int, KEY c (c))"), QStringLiteral("INSERT INTO ai VALUES (5), (6)")},
         QStringLiteral("SELECT GROUP_CONCAT(c, ':', i ORDER BY c) FROM ai"), QStringLiteral("5:1,6:2"), 0},
        {"a stored generated column becoming a plain one",
         {QStringLiteral("CREATE TABLE g (a int, s int)")},
         {QStringLiteral("CREATE TABLE g (a int, s int AS (a * 2) STORED)"), QStringLiteral("INSERT INTO g (a) VALUES (21)")},
         QStringLiteral("SELECT s FROM g"), QStringLiteral("42"), 0},
        {"a virtual generated column becoming a plain one is counted as lost",
         {QStringLiteral("CREATE TABLE gv (a int, v int)")},
         {QStringLiteral("CREATE TABLE gv (a int, v int AS (a * 3) VIRTUAL)"), QStringLiteral("INSERT INTO gv (a) VALUES (1)")},
         QStringLiteral("SELECT COUNT(*) FROM gv"), QStringLiteral("1"), 1},
        {"a table named in other letter case is renamed",
         {QStringLiteral("CREATE TABLE T1 (a int, b int)")},
         {QStringLiteral("CREATE TABLE t1 (a int)"), QStringLiteral("INSERT INTO t1 VALUES (7)")},
         QStringLiteral("SELECT a FROM T1"), QStringLiteral("7"), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        drivertest::ScratchDatabase master(QStringLiteral("scr_kr_m")), target(QStringLiteral("scr_kr_t"));
        run(master.name(), c.master);
        run(target.name(), c.target);
        auto session = drivertest::newConnection();
        session->Open();
        // This run serves the count of dropped columns on the untouched target; compareAndApply
        // then makes a comparison of its own.
        TSchemaCompareRun cmp;
        ASSERT_TRUE(cmp.Run(online(session.get(), master.name()), online(session.get(), target.name()))) << cmp.Error().toStdString();
        EXPECT_EQ(TSchemaCompareRun::CountDrops(*cmp.Statements()).Columns, c.droppedColumns) << joined(cmp.Script()).toStdString();
        const Synced s = compareAndApply(master.name(), target.name());
        ASSERT_TRUE(s.ok) << s.error.toStdString() << "\n" << s.script.toStdString();
        EXPECT_EQ(drivertest::scalar(target.name(), c.check), c.expected) << s.script.toStdString();
    }
}

TEST(SchemaCompareRealDatabases, CommentsWithQuotesAndBackslashesMeanTheSameUnderEitherMode)
{
    TESSALY_REQUIRE_MARIADB();
    // The text is x, a backslash, a quote and then a whole DROP statement. Suppose the quote were
    // doubled and the backslash left single: where backslashes escape, the first quote would count
    // as text and the second would end the string, and the DROP would run. The table victim shows
    // whether that happened.
    const QString hostile = QStringLiteral("x\\');  DROP TABLE victim; -- ");
    // Here a doubled backslash stands for one and a doubled quote for one, so the server stores
    // the text above unchanged. The table comment arrives as back\slash.
    const QString master = QStringLiteral("CREATE TABLE c (a int COMMENT '%1', b int) COMMENT 'back\\\\slash'")
                               .arg(QString(hostile).replace(QStringLiteral("\\"), QStringLiteral("\\\\")).replace(QStringLiteral("'"), QStringLiteral("''")));
    drivertest::ScratchDatabase m(QStringLiteral("scr_nb_m"));
    run(m.name(), {master, QStringLiteral("CREATE TABLE victim (v int)")});
    // Checks the preparation itself: if the server had stored another text, the comparisons below
    // would prove nothing about the escaping.
    ASSERT_EQ(drivertest::scalar(m.name(), QStringLiteral("SELECT COLUMN_COMMENT FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = DATABASE() AND COLUMN_NAME = 'a'")),
              hostile);
    // Joins the column comment and the table comment with a bar, so that one comparison covers
    // both. The query relies on DATABASE(), hence the connection on db.
    const auto comments = [](const QString& db) {
        return drivertest::scalar(db, QStringLiteral("SELECT CONCAT(COLUMN_COMMENT, '|', (SELECT TABLE_COMMENT FROM information_schema.TABLES "
                                                     "WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = 'c')) FROM information_schema.COLUMNS "
                                                     "WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = 'c' AND COLUMN_NAME = 'a'"));
    };
    const QString expected = comments(m.name());
    const QStringList target{QStringLiteral("CREATE TABLE c (a int, b int)"), QStringLiteral("CREATE TABLE victim (v int)"),
                             QStringLiteral("INSERT INTO victim VALUES (1)")};
    auto session = drivertest::newConnection();
    session->Open();
    // In one mode a backslash escapes the next character, under NO_BACKSLASH_ESCAPES it is a
    // character like others. The script has to give the same comments in both.
    for (const QString& mode : {QString(), QStringLiteral("NO_BACKSLASH_ESCAPES")}) {
        SCOPED_TRACE(mode.toStdString());
        // The saved script run by the client.
        {
            drivertest::ScratchDatabase t(QStringLiteral("scr_nb_t"));
            run(t.name(), target);
            TSchemaCompareRun cmp;
            ASSERT_TRUE(cmp.Run(online(session.get(), m.name()), online(session.get(), t.name()))) << cmp.Error().toStdString();
            // The comparison is not told the mode in which its script will run, so the text itself
            // must be valid for either.
            const QByteArray script = joined(cmp.Script()).toUtf8();
            QString err;
            EXPECT_TRUE(runClient(t.name(), script, mode, &err)) << err.toStdString() << "\n" << script.toStdString();
            EXPECT_EQ(comments(t.name()), expected) << script.toStdString();
            // A count of 1 means that both the table and its row are still there.
            EXPECT_EQ(drivertest::scalar(t.name(), QStringLiteral("SELECT COUNT(*) FROM victim")), QStringLiteral("1"));
        }
        // The immediate apply on a session with that mode.
        {
            drivertest::ScratchDatabase t(QStringLiteral("scr_nb_a"));
            run(t.name(), target);
            TSchemaCompareRun cmp;
            ASSERT_TRUE(cmp.Run(online(session.get(), m.name()), online(session.get(), t.name()))) << cmp.Error().toStdString();
            // ApplyOn works on the connection it is given, so the mode set here is in force while
            // the statements run.
            auto c = drivertest::newConnection();
            c->Open();
            c->ExecSQL(QStringLiteral("SET SESSION sql_mode = '%1'").arg(mode));
            const TSchemaApplyResult r = cmp.ApplyOn(*c, t.name());
            ASSERT_TRUE(r.Ok) << r.Message().toStdString();
            EXPECT_EQ(comments(t.name()), expected);
            EXPECT_EQ(drivertest::scalar(t.name(), QStringLiteral("SELECT COUNT(*) FROM victim")), QStringLiteral("1"));
        }
    }
}

TEST(SchemaCompareRealDatabases, TheTargetEndsWithTheMastersShowCreate)
{
    TESSALY_REQUIRE_MARIADB();
    struct Case {
        const char* name;
        QStringList master, target;
        QStringList tables, views; ///< compared by SHOW CREATE after the apply
        int drops = -1;            ///< what the apply confirmation counts as lost (-1: not checked)
    };
    // A sequence and a parent table that several cases create on both sides, so they cause no
    // difference themselves.
    const QString seq = QStringLiteral("CREATE SEQUENCE s");
    const QString parent = QStringLiteral("CREATE TABLE p (id int PRIMARY KEY)");
    // In each case the first list builds the master and the second the target. Targets that set
    // foreign_key_checks to 0 do so because the server refuses to drop an index that a foreign key
    // needs; this leaves the key without its index or with one over other columns. The case that
    // drops versioning expects one loss, because the history goes with it.
    const QList<Case> cases{
        {"a default taking the next value of the database's own sequence",
         {seq, QStringLiteral("CREATE TABLE t (id int PRIMARY KEY DEFAULT NEXTVAL(s), v int)")},
         {seq, QStringLiteral("CREATE TABLE t (id int PRIMARY KEY, v int)")},
         {QStringLiteral("t")}, {}},
        {"a view taking the next value of the database's own sequence",
         {seq, QStringLiteral("CREATE TABLE t (a int)"), QStringLiteral("CREATE VIEW v AS SELECT NEXTVAL(s) AS n, a FROM t")},
         {seq, QStringLiteral("CREATE TABLE t (a int)")},
         {}, {QStringLiteral("v")}},
        {"a column left out of versioning",
         {QStringLiteral("CREATE TABLE h (a int, b int WITHOUT SYSTEM VERSIONING) WITH SYSTEM VERSIONING")},
         {QStringLiteral("CREATE TABLE h (a int, b int) WITH SYSTEM VERSIONING")},
         {QStringLiteral("h")}, {}},
        {"versioning added to a table with a column left out of it",
         {QStringLiteral("CREATE TABLE h (a int, b int WITHOUT SYSTEM VERSIONING, c int WITHOUT SYSTEM VERSIONING) WITH SYSTEM VERSIONING")},
         {QStringLiteral("CREATE TABLE h (a int, b int)")},
         {QStringLiteral("h")}, {}},
        {"versioning dropped from a table with a column left out of it",
         {QStringLiteral("CREATE TABLE h (a int, b int)")},
         {QStringLiteral("CREATE TABLE h (a int, b int WITHOUT SYSTEM VERSIONING) WITH SYSTEM VERSIONING")},
         {QStringLiteral("h")}, {}, 1},
        {"a column change on a table whose foreign key lost its index",
         {parent, QStringLiteral("CREATE TABLE c (id int PRIMARY KEY, m_id int, f char(200), KEY m_id (m_id), "
                                 "CONSTRAINT fk FOREIGN KEY (m_id) REFERENCES p (id))")},
         {parent, QStringLiteral("CREATE TABLE c (id int PRIMARY KEY, m_id int, f char(10), KEY m_id (m_id), "
                                 "CONSTRAINT fk FOREIGN KEY (m_id) REFERENCES p (id))"),
          QStringLiteral("SET SESSION foreign_key_checks = 0"), QStringLiteral("ALTER TABLE c DROP INDEX m_id")},
         {QStringLiteral("c")}, {}},
        {"a column change on a table whose foreign key's index now has other columns",
         {parent, QStringLiteral("CREATE TABLE c (id int PRIMARY KEY, m_id int, f char(200), KEY m_id (m_id), "
                                 "CONSTRAINT fk FOREIGN KEY (m_id) REFERENCES p (id))")},
         {parent, QStringLiteral("CREATE TABLE c (id int PRIMARY KEY, m_id int, f char(10), KEY m_id (m_id), "
                                 "CONSTRAINT fk FOREIGN KEY (m_id) REFERENCES p (id))"),
          QStringLiteral("SET SESSION foreign_key_checks = 0"), QStringLiteral("ALTER TABLE c DROP INDEX m_id, ADD KEY m_id (f, m_id)")},
         {QStringLiteral("c")}, {}},
        {"a column change on a table whose foreign key's index is over other, kept columns",
         {parent, QStringLiteral("CREATE TABLE c (id int PRIMARY KEY, m_id int, g int, f char(200), KEY m_id (m_id), "
                                 "CONSTRAINT fk FOREIGN KEY (m_id) REFERENCES p (id))")},
         {parent, QStringLiteral("CREATE TABLE c (id int PRIMARY KEY, m_id int, g int, f char(10), KEY m_id (m_id), "
                                 "CONSTRAINT fk FOREIGN KEY (m_id) REFERENCES p (id))"),
          QStringLiteral("SET SESSION foreign_key_checks = 0"), QStringLiteral("ALTER TABLE c DROP INDEX m_id, ADD KEY m_id (g, m_id)")},
         {QStringLiteral("c")}, {}},
        {"a column change on a table whose foreign key's index is changed",
         {parent, QStringLiteral("CREATE TABLE c (id int PRIMARY KEY, m_id int, f char(200), KEY m_id (m_id, id), "
                                 "CONSTRAINT fk FOREIGN KEY (m_id) REFERENCES p (id))")},
         {parent, QStringLiteral("CREATE TABLE c (id int PRIMARY KEY, m_id int, f char(10), KEY m_id (m_id), "
                                 "CONSTRAINT fk FOREIGN KEY (m_id) REFERENCES p (id))")},
         {QStringLiteral("c")}, {}},
        {"foreign key rules stated as NO ACTION",
         {parent, QStringLiteral("CREATE TABLE c (m_id int, KEY fk (m_id), CONSTRAINT fk FOREIGN KEY (m_id) REFERENCES p (id) "
                                 "ON DELETE NO ACTION ON UPDATE NO ACTION)"),
          QStringLiteral("CREATE TABLE d (m_id int, KEY fd (m_id), CONSTRAINT fd FOREIGN KEY (m_id) REFERENCES p (id) ON UPDATE NO ACTION)")},
         {parent, QStringLiteral("CREATE TABLE c (m_id int, KEY fk (m_id), CONSTRAINT fk FOREIGN KEY (m_id) REFERENCES p (id))"),
          QStringLiteral("CREATE TABLE d (m_id int, KEY fd (m_id), CONSTRAINT fd FOREIGN KEY (m_id) REFERENCES p (id) ON DELETE NO ACTION)")},
         {QStringLiteral("c"), QStringLiteral("d")}, {}},
        {"a hash key kept across an engine change",
         {QStringLiteral("CREATE TABLE x (a int, b int, KEY ka (a) USING HASH, KEY kb (b) USING BTREE) ENGINE=MEMORY")},
         {QStringLiteral("CREATE TABLE x (a int, b int, KEY ka (a), KEY kb (b)) ENGINE=InnoDB")},
         {QStringLiteral("x")}, {}},
        {"integer display widths",
         {QStringLiteral("CREATE TABLE w (a int(1), b int, c tinyint(2) unsigned, d bigint(5), e smallint)")},
         {QStringLiteral("CREATE TABLE w (a int, b int(5), c tinyint unsigned, d bigint, e smallint(3))")},
         {QStringLiteral("w")}, {}},
        {"hash keys of a memory table on a table of another engine",
         {QStringLiteral("CREATE TABLE x (a int NOT NULL, b int, PRIMARY KEY (a) USING HASH, UNIQUE KEY u (b) USING HASH, KEY kb (b) USING BTREE) ENGINE=MEMORY")},
         {QStringLiteral("CREATE TABLE x (a int NOT NULL, b int, PRIMARY KEY (a), UNIQUE KEY u (b), KEY kb (b)) ENGINE=InnoDB")},
         {QStringLiteral("x")}, {}},
        {"hash keys stated on a table of another engine than the target's",
         {QStringLiteral("CREATE TABLE x (a int NOT NULL, b int, PRIMARY KEY (a) USING HASH, UNIQUE KEY u (b) USING HASH, KEY kb (b) USING HASH) ENGINE=InnoDB")},
         {QStringLiteral("CREATE TABLE x (a int NOT NULL, b int, PRIMARY KEY (a), UNIQUE KEY u (b), KEY kb (b)) ENGINE=MEMORY")},
         {QStringLiteral("x")}, {}},
        {"a kept foreign key's key between other keys",
         {parent, QStringLiteral("CREATE TABLE c (m_id int, a int, b int, KEY ka (a), CONSTRAINT fk FOREIGN KEY (m_id) REFERENCES p (id), KEY kb (b))")},
         {parent, QStringLiteral("CREATE TABLE c (m_id int, a int, b int, KEY kb (b), CONSTRAINT fk FOREIGN KEY (m_id) REFERENCES p (id))")},
         {QStringLiteral("c")}, {}},
        {"keys in the reverse order",
         {QStringLiteral("CREATE TABLE k (a int, b int, c int, KEY ka (a), KEY kb (b), KEY kc (c))")},
         {QStringLiteral("CREATE TABLE k (a int, b int, c int, KEY kc (c), KEY kb (b), KEY ka (a))")},
         {QStringLiteral("k")}, {}},
        {"a new key over a new column before kept keys",
         {QStringLiteral("CREATE TABLE k (a int, b int, d int, KEY kd (d), KEY ka (a), KEY kb (b))")},
         {QStringLiteral("CREATE TABLE k (a int, b int, KEY kb (b), KEY ka (a))")},
         {QStringLiteral("k")}, {}},
        {"the order of secondary keys",
         {QStringLiteral("CREATE TABLE k (a int, b int, c int, UNIQUE KEY uc (c), KEY kb (b), KEY ka (a), KEY kab (a, b))")},
         {QStringLiteral("CREATE TABLE k (a int, b int, c int, KEY ka (a), KEY kab (a, b), UNIQUE KEY uc (c))")},
         {QStringLiteral("k")}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // New databases for each case, since the cases reuse names such as t, c, x and k, and a
        // table left over would enter the next comparison.
        drivertest::ScratchDatabase master(QStringLiteral("scr_sc_m")), target(QStringLiteral("scr_sc_t"));
        run(master.name(), c.master);
        run(target.name(), c.target);
        const Synced s = compareAndApply(master.name(), target.name());
        // The failure is recorded and the loop goes on, so one broken case does not hide the
        // results of those after it.
        if (!s.ok) {
            ADD_FAILURE() << s.error.toStdString() << "\n" << s.script.toStdString();
            continue;
        }
        // The master's own database appears as the target's in what the server prints.
        const auto asTarget = [&](QString text) {
            // The backticks and the dot belong to the search text, so a database qualifier is
            // replaced and nothing else: a default that names the master's `s` becomes one that
            // names the target's `s`.
            return text.replace(QLatin1Char('`') + master.name() + QStringLiteral("`."), QLatin1Char('`') + target.name() + QStringLiteral("`."));
        };
        if (c.drops >= 0) {
            EXPECT_EQ(s.drops, c.drops) << s.script.toStdString();
        }
        for (const QString& t : c.tables)
            EXPECT_EQ(showCreate(target.name(), QStringLiteral("TABLE"), t), asTarget(showCreate(master.name(), QStringLiteral("TABLE"), t)))
                << s.script.toStdString();
        for (const QString& v : c.views)
            EXPECT_EQ(showCreate(target.name(), QStringLiteral("VIEW"), v), asTarget(showCreate(master.name(), QStringLiteral("VIEW"), v)))
                << s.script.toStdString();
        // A qualifier with the master's name would tie the target to the other database, for
        // example by a default that draws from the master's sequence.
        EXPECT_FALSE(s.script.contains(master.name())) << s.script.toStdString();
    }
}

TEST(SchemaCompareRealDatabases, DroppedVersioningIsCountedAsLost)
{
    TESSALY_REQUIRE_MARIADB();
    drivertest::ScratchDatabase master(QStringLiteral("scr_dv_m")), target(QStringLiteral("scr_dv_t"));
    run(master.name(), {QStringLiteral("CREATE TABLE h (a int)")});
    // The UPDATE on a versioned table keeps the old row as history, so the target holds a current
    // row with 2 and a history row with 1. The second is what dropping the versioning loses.
    run(target.name(), {QStringLiteral("CREATE TABLE h (a int) WITH SYSTEM VERSIONING"), QStringLiteral("INSERT INTO h VALUES (1)"),
                        QStringLiteral("UPDATE h SET a = 2")});
    auto session = drivertest::newConnection();
    session->Open();
    TSchemaCompareRun cmp;
    ASSERT_TRUE(cmp.Run(online(session.get(), master.name()), online(session.get(), target.name()))) << cmp.Error().toStdString();
    const TSchemaDropCount drops = TSchemaCompareRun::CountDrops(*cmp.Statements());
    EXPECT_EQ(drops.Versioning, 1) << joined(cmp.Script()).toStdString();
    // The versioning is the whole loss: no table, column or index is counted beside it.
    EXPECT_EQ(drops.Total(), 1);
    EXPECT_EQ(drops.Text(), QStringLiteral("1 system versioning with its history rows"));
    ASSERT_EQ(drops.Statements.size(), 1);
    EXPECT_TRUE(drops.Statements.first().contains(QStringLiteral("DROP SYSTEM VERSIONING"))) << drops.Statements.first().toStdString();
}

TEST(SchemaCompareRealDatabases, AFailedApplySaysHowFarItGot)
{
    TESSALY_REQUIRE_MARIADB();
    drivertest::ScratchDatabase master(QStringLiteral("scr_fa_m")), target(QStringLiteral("scr_fa_t"));
    run(master.name(), {QStringLiteral("CREATE TABLE a (x int, y int, UNIQUE KEY ux (x))"), QStringLiteral("CREATE TABLE b (z int)"),
                        QStringLiteral("CREATE TABLE c (z int)")});
    // Two equal values in x make the server refuse the unique key ux, so the failure comes from
    // the rows and not from the script. The missing tables b and c give the script further
    // statements around it.
    run(target.name(), {QStringLiteral("CREATE TABLE a (x int)"), QStringLiteral("INSERT INTO a VALUES (1), (1)")});
    auto session = drivertest::newConnection();
    session->Open();
    TSchemaCompareRun cmp;
    ASSERT_TRUE(cmp.Run(online(session.get(), master.name()), online(session.get(), target.name()))) << cmp.Error().toStdString();
    const TSchemaApplyResult r = cmp.Apply(*session, target.name());
    // The script also decides the last check. Table a starts with the column x alone; it has two
    // columns afterwards if something ran and `y` comes before `ux` in the script, otherwise still
    // one. The test thus holds for either order of the two changes.
    const QString script = joined(cmp.Script());
    ASSERT_FALSE(r.Ok) << script.toStdString();
    EXPECT_TRUE(r.Failed.contains(QStringLiteral("`ux`"))) << r.Failed.toStdString();
    // Each statement is in one of three groups: run, failed, or not run. With five statements and
    // a failure at the second this is 1 + 1 + 3 = 5.
    EXPECT_EQ(r.Executed + 1 + r.NotRun.size(), r.Total);
    const QString m = r.Message();
    // Statements are numbered from 1 in the message, so the failed one is the number of those
    // executed plus one.
    EXPECT_TRUE(m.contains(QStringLiteral("Statement %1 of %2 failed").arg(r.Executed + 1).arg(r.Total))) << m.toStdString();
    // Each statement that did not run has to be listed, with its blanks collapsed and with at
    // least its first 200 characters.
    for (const QString& st : r.NotRun)
        EXPECT_TRUE(m.contains(st.simplified().left(200))) << st.toStdString();
    // What ran before the failure stayed; nothing after it ran.
    EXPECT_EQ(drivertest::scalar(target.name(), QStringLiteral("SELECT COUNT(*) FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = "
                                                               "DATABASE() AND TABLE_NAME = 'a'")),
              r.Executed > 0 && script.indexOf(QStringLiteral("`y`")) < script.indexOf(QStringLiteral("`ux`")) ? QStringLiteral("2")
                                                                                                           : QStringLiteral("1"));
}

TEST(SchemaCompareRealDatabases, WhatIsNotComparedIsSaidAndNotCalledTheSame)
{
    TESSALY_REQUIRE_MARIADB();
    drivertest::ScratchDatabase master(QStringLiteral("scr_nc_m")), target(QStringLiteral("scr_nc_t"));
    run(master.name(), {QStringLiteral("CREATE TABLE t (a int)"), QStringLiteral("CREATE TRIGGER tr BEFORE INSERT ON t FOR EACH ROW SET NEW.a = 1"),
                        QStringLiteral("CREATE PROCEDURE pr() SELECT 1")});
    run(target.name(), {QStringLiteral("CREATE TABLE t (a int)")});
    // The last argument stops after the comparison, as nothing is to be applied here.
    const Synced s = compareAndApply(master.name(), target.name(), false);
    ASSERT_TRUE(s.ok) << s.error.toStdString();
    // The trigger and the procedure exist in the master alone, and still no CREATE may appear for
    // them.
    EXPECT_TRUE(s.script.trimmed().isEmpty() || !s.script.contains(QStringLiteral("CREATE"))) << s.script.toStdString();
    EXPECT_TRUE(s.log.contains(SchemaNotCompared())) << s.log.toStdString();
    // The wording is fixed here once; the other checks compare with whatever the function returns.
    EXPECT_EQ(SchemaNotCompared(), QStringLiteral("Triggers, routines and events are not compared."));
}

namespace {

/// `mariadb-dump --no-data <db>` written to a file of `dir`: no USE line, and defaults name the
/// database, as in nextval(`db`.`s`).
QString dumpNoData(const QString& db, const QTemporaryDir& dir)
{
    const auto env = testenv::mariaDb();
    QProcess p;
    QProcessEnvironment pe = QProcessEnvironment::systemEnvironment();
    pe.insert(QStringLiteral("MYSQL_PWD"), env.password);
    p.setProcessEnvironment(pe);
    const QString file = dir.filePath(db + QStringLiteral(".sql"));
    // The output goes straight to the file. The redirection has to be set before the process
    // starts.
    p.setStandardOutputFile(file);
    p.start(QStringLiteral("mariadb-dump"), {QStringLiteral("--no-defaults"), QStringLiteral("-h") + env.host,
                                             QStringLiteral("-P") + QString::number(env.port), QStringLiteral("-u") + env.user,
                                             QStringLiteral("--no-data"), db});
    // An empty path stands for a dump that did not start, did not end within a minute or returned
    // an error.
    if (!p.waitForStarted(10000) || !p.waitForFinished(60000) || p.exitCode() != 0)
        return {};
    return file;
}

int occurrences(const QString& text, const QString& what)
{
    return int(text.count(what));
}

} // namespace

TEST(SchemaCompareRealDatabases, ADumpFileSideNamesItsOwnSequenceAsTheTargetsOwn)
{
    TESSALY_REQUIRE_MARIADB();
    drivertest::ScratchDatabase master(QStringLiteral("scr_ds_m")), target(QStringLiteral("scr_ds_t"));
    run(master.name(), {QStringLiteral("CREATE SEQUENCE s"),
                        QStringLiteral("CREATE TABLE t (id int PRIMARY KEY DEFAULT NEXTVAL(s), v int)")});
    // The two sequences start at different values, so the first id drawn tells which one a default
    // uses: 500 comes from the target's, 1 would come from the master's.
    run(target.name(), {QStringLiteral("CREATE SEQUENCE s START WITH 500"), QStringLiteral("CREATE TABLE t (id int PRIMARY KEY, v int)")});
    QTemporaryDir dir;
    const QString masterFile = dumpNoData(master.name(), dir);
    const QString targetFile = dumpNoData(target.name(), dir);
    ASSERT_FALSE(masterFile.isEmpty());
    ASSERT_FALSE(targetFile.isEmpty());
    {
        // Confirms what the test depends on: the dump names the master's database inside the
        // default but has no USE line, so the reader must work out by itself which database is the
        // dump's own.
        QFile f(masterFile);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(f.readAll());
        ASSERT_FALSE(text.contains(QStringLiteral("USE ")));
        ASSERT_TRUE(text.contains(QStringLiteral("nextval(`%1`.`s`)").arg(master.name()))) << text.toStdString();
    }
    auto session = drivertest::newConnection();
    session->Open();
    // The name without a database resolves to the sequence of whichever database the statement
    // runs in.
    const QString own = QStringLiteral("DEFAULT nextval(`s`)");

    // The master from its dump, the target both live and from its own dump.
    for (const bool targetFromFile : {false, true}) {
        SCOPED_TRACE(targetFromFile ? "both from files" : "master from a file");
        TSchemaCompareRun cmp;
        QStringList log;
        cmp.OnLog = [&log](const QString& l) { log << l; };
        ASSERT_TRUE(cmp.Run(offline(masterFile), targetFromFile ? offline(targetFile) : online(session.get(), target.name())))
            << cmp.Error().toStdString();
        const QString script = joined(cmp.Script());
        EXPECT_TRUE(script.contains(own)) << script.toStdString();
        EXPECT_FALSE(script.contains(master.name())) << script.toStdString();
        // The database that was worked out for the file is named in the log, so the user can see
        // which qualifier was taken off.
        EXPECT_TRUE(joined(log).contains(QStringLiteral("own database is `%1`").arg(master.name()))) << joined(log).toStdString();
    }

    // Applied, the target draws from its own sequence, and nothing is left to do, whichever side
    // is read from a file.
    TSchemaCompareRun cmp;
    ASSERT_TRUE(cmp.Run(offline(masterFile), online(session.get(), target.name()))) << cmp.Error().toStdString();
    const TSchemaApplyResult r = cmp.Apply(*session, target.name());
    ASSERT_TRUE(r.Ok) << r.Message().toStdString();
    // No id is given, so it comes from the default that the apply has just added.
    run(target.name(), {QStringLiteral("INSERT INTO t (v) VALUES (1)")});
    EXPECT_EQ(drivertest::scalar(target.name(), QStringLiteral("SELECT id FROM t")), QStringLiteral("500"));
    // The server prints the database with the sequence, so the master's name has to be exchanged
    // before the texts can be equal.
    EXPECT_EQ(showCreate(target.name(), QStringLiteral("TABLE"), QStringLiteral("t")),
              showCreate(master.name(), QStringLiteral("TABLE"), QStringLiteral("t")).replace(master.name(), target.name()));
    // Dumped again, because the first dump of the target still has the structure from before the
    // apply.
    const QString targetAfter = dumpNoData(target.name(), dir);
    // The four ways to read the two sides: both live, one of them from a dump, and both from
    // dumps. A qualifier removed on one side and kept on the other would show up as a change in
    // the mixed pairs.
    const std::pair<TSchemaSide, TSchemaSide> sides[] = {
        {online(session.get(), master.name()), online(session.get(), target.name())},
        {offline(masterFile), online(session.get(), target.name())},
        {online(session.get(), master.name()), offline(targetAfter)},
        {offline(masterFile), offline(targetAfter)}};
    for (const auto& [m, t] : sides) {
        TSchemaCompareRun again;
        ASSERT_TRUE(again.Run(m, t)) << again.Error().toStdString();
        EXPECT_FALSE(again.HasChanges()) << joined(again.Script()).toStdString();
    }
}

TEST(SchemaCompareRealDatabases, NarrowingChangesAreCountedAndNamedAsLosses)
{
    TESSALY_REQUIRE_MARIADB();
    struct Case {
        // from is the target's type before the change and to is the master's, which the target
        // would get.
        const char* from;
        const char* to;
        const char* why; ///< part of the reason named; nullptr: no loss
    };
    // A reason names what gets smaller. DECIMAL(8,2) to DECIMAL(5,2) leaves 3 digits before the
    // point instead of 6, and TEXT has room for 65535 against the 100 of the new type. Among the
    // harmless ones, DECIMAL(8,1) to DECIMAL(9,2) keeps 7 digits before the point and gains one
    // after it, and the largest INT, 2147483647, has ten digits and fits DECIMAL(12,0).
    const Case cases[] = {
        {"decimal(8,2)", "decimal(8,1)", "scale 2 to 1"},
        {"decimal(8,2)", "decimal(5,2)", "precision 8 to 5"},
        {"datetime(6)", "datetime", "fraction of a second 6 to 0"},
        {"double", "float", "FLOAT from DOUBLE"},
        {"varchar(30)", "varchar(10)", "length 30 to 10"},
        {"text", "varchar(100)", "length 65535 to 100"},
        {"int", "smallint", "a smaller integer type"},
        {"int", "int unsigned", "negative values"},
        {"varchar(10) CHARACTER SET utf8mb4", "varchar(10) CHARACTER SET latin1", "character set utf8mb4 to latin1"},
        {"enum('a','b')", "enum('a')", "value 'b'"},
        {"datetime", "date", "time of day"},
        // Widening and equal-width changes lose nothing.
        {"decimal(8,1)", "decimal(9,2)", nullptr},
        {"float", "double", nullptr},
        {"smallint", "int", nullptr},
        {"varchar(10)", "text", nullptr},
        {"datetime", "datetime(3)", nullptr},
        {"varchar(10) CHARACTER SET latin1", "varchar(10) CHARACTER SET utf8mb4", nullptr},
        {"int", "decimal(12,0)", nullptr},
    };
    drivertest::ScratchDatabase master(QStringLiteral("scr_nw_m")), target(QStringLiteral("scr_nw_t"));
    QStringList mcols, tcols;
    // Each case becomes one column, so a single comparison of one table covers the list. For the
    // first case the target has c0 as decimal(8,2) and the master has it as decimal(8,1).
    for (size_t i = 0; i < std::size(cases); ++i) {
        mcols << QStringLiteral("c%1 %2").arg(i).arg(QLatin1String(cases[i].to));
        tcols << QStringLiteral("c%1 %2").arg(i).arg(QLatin1String(cases[i].from));
    }
    // Both tables state the same character set, so columns without one of their own do not differ
    // in it.
    run(master.name(), {QStringLiteral("CREATE TABLE t (%1) DEFAULT CHARSET=utf8mb4").arg(mcols.join(QStringLiteral(", ")))});
    run(target.name(), {QStringLiteral("CREATE TABLE t (%1) DEFAULT CHARSET=utf8mb4").arg(tcols.join(QStringLiteral(", ")))});
    auto session = drivertest::newConnection();
    session->Open();
    TSchemaCompareRun cmp;
    QStringList log;
    cmp.OnLog = [&log](const QString& l) { log << l; };
    ASSERT_TRUE(cmp.Run(online(session.get(), master.name()), online(session.get(), target.name()))) << cmp.Error().toStdString();
    const TSchemaDropCount losses = cmp.CountLosses();
    const QString all = losses.Narrowings.join(QLatin1Char('\n'));
    int expected = 0;
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(std::string(cases[i].from) + " to " + cases[i].to);
        // The closing backtick belongs to the prefix, so c1 does not also match c10 to c17.
        const QString column = QStringLiteral("`t`.`c%1` ").arg(i);
        QString line;
        for (const QString& n : losses.Narrowings)
            if (n.startsWith(column))
                line = n;
        // No reason means that the change must not be reported at all.
        if (!cases[i].why) {
            EXPECT_TRUE(line.isEmpty()) << line.toStdString();
            continue;
        }
        ++expected;
        EXPECT_TRUE(line.contains(QLatin1String(cases[i].why))) << all.toStdString();
        // The confirmation and the log must agree: the same line has to appear in both.
        EXPECT_TRUE(joined(log).contains(line)) << "each one is named in the log";
    }
    // Catches what the loop cannot see, such as two lines for one column, of which it would keep
    // the last. Eleven of the eighteen cases have a reason, so eleven lines are expected.
    EXPECT_EQ(losses.Narrowings.size(), expected) << all.toStdString();
    // Narrowed columns are kept apart from dropped objects but belong to the total: 0 dropped and
    // 11 narrowed make 11.
    EXPECT_EQ(losses.Dropped(), 0);
    EXPECT_EQ(losses.Total(), expected);
    const QString question = TSchemaCompareRun::ApplyQuestion(losses, target.name(), QStringLiteral("u"), QStringLiteral("h"));
    EXPECT_TRUE(question.contains(QStringLiteral("narrows %1 columns").arg(expected))) << question.toStdString();
    EXPECT_TRUE(question.contains(QStringLiteral("`t`.`c0` DECIMAL(8,2) to DECIMAL(8,1): scale 2 to 1"))) << question.toStdString();
    // Nothing is dropped here, so the question must leave that part out and not speak of zero
    // drops.
    EXPECT_FALSE(question.contains(QStringLiteral("drops"))) << question.toStdString();

    // What the confirmation warns of is what the server does.
    drivertest::ScratchDatabase small(QStringLiteral("scr_nw_s"));
    // The values make the loss visible: 1.25 comes back as 1.3 with one digit after the point, and
    // the double 1.2345678901234 as 1.23457 once it is a FLOAT. The SET holds for the ALTER
    // because run keeps to one connection.
    run(small.name(), {QStringLiteral("CREATE TABLE n (d decimal(8,2), f double)"), QStringLiteral("INSERT INTO n VALUES (1.25, 1.2345678901234)"),
                       QStringLiteral("SET SESSION sql_mode = ''"), QStringLiteral("ALTER TABLE n MODIFY d decimal(8,1), MODIFY f float")});
    EXPECT_EQ(drivertest::scalar(small.name(), QStringLiteral("SELECT CONCAT(d, ' ', f) FROM n")), QStringLiteral("1.3 1.23457"));
}

TEST(SchemaCompareRealDatabases, AMovedAndRetypedColumnIsModifiedOnce)
{
    TESSALY_REQUIRE_MARIADB();
    drivertest::ScratchDatabase master(QStringLiteral("scr_mv_m")), target(QStringLiteral("scr_mv_t"));
    // In each table a column changes its place and its definition at once. In t the column b moves
    // from the end to the front and grows from 20 to 40 characters, in u the column y goes ahead
    // of x and becomes text, and in w the column q moves and gets another comment. The column c of
    // t changes its type alone.
    run(master.name(), {QStringLiteral("CREATE TABLE t (b varchar(40) NOT NULL, a int, c bigint)"),
                        QStringLiteral("CREATE TABLE u (y text, x int) DEFAULT CHARSET=utf8mb4"),
                        QStringLiteral("CREATE TABLE w (q int COMMENT 'new', p int)")});
    run(target.name(), {QStringLiteral("CREATE TABLE t (a int, c int, b varchar(20))"),
                        QStringLiteral("CREATE TABLE u (x int, y varchar(5) CHARACTER SET latin1) DEFAULT CHARSET=latin1"),
                        QStringLiteral("CREATE TABLE w (p int, q int COMMENT 'old')")});
    const Synced s = compareAndApply(master.name(), target.name());
    ASSERT_TRUE(s.ok) << s.error.toStdString() << "\n" << s.script.toStdString();
    // One statement for the place and another for the type would name the column twice, and the
    // server might have to rebuild the table for each.
    for (const char* column : {"`t` MODIFY COLUMN `b`", "`t` MODIFY COLUMN `c`", "`u` MODIFY COLUMN `y`", "`w` MODIFY COLUMN `q`"})
        EXPECT_EQ(occurrences(s.script, QLatin1String(column)), 1) << column << "\n" << s.script.toStdString();
    // The single clause must carry the new type, NOT NULL and the new place together.
    EXPECT_TRUE(s.script.contains(QStringLiteral("MODIFY COLUMN `b` VARCHAR(40) NOT NULL FIRST"))) << s.script.toStdString();
    for (const char* table : {"t", "u", "w"})
        EXPECT_EQ(showCreate(target.name(), QStringLiteral("TABLE"), QLatin1String(table)),
                  showCreate(master.name(), QStringLiteral("TABLE"), QLatin1String(table)));
}
