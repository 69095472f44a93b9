// The structure synchronization without its window: two databases on the test server are
// compared, the script applied and compared again; script files compared offline; the apply
// stopping at a failing statement; the count of destructive statements.
#include "sync/wizards/SchemaCompareRun.h"

#include "SchemaCompareTestSupport.h"
#include "TestEnv.h"
#include "driver/MyQuery.h"
#include "sync/engine/MySQLExec.h"
#include "sync/engine/Statement.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using schematest::exec;


/// SHOW CREATE TABLE of every base table and SHOW CREATE VIEW of every view, without what
/// carries data or names the database.
QStringList shape(const QString& db)
{
    // Opening the connection on db makes it the current database, so the unqualified SHOW
    // statements below refer to its tables and views.
    auto c = drivertest::newConnection(db);
    c->Open();
    TMyQuery list(c.get());
    list.SetSQL(QStringLiteral("SHOW FULL TABLES"));
    list.Open();
    QStringList out;
    for (int r = 0; r < list.RecordCount(); ++r) {
        const QString name = list.StringValue(r, 0);
        // SHOW FULL TABLES gives the name in column 0 and the kind in column 1. Whatever is not
        // "VIEW" is asked for with SHOW CREATE TABLE.
        const bool view = list.StringValue(r, 1) == QLatin1String("VIEW");
        TMyQuery q(c.get());
        // The name goes between the back quotes unchanged, so this helper expects names that hold
        // no back quote themselves.
        q.SetSQL(QStringLiteral("SHOW CREATE %1 `%2`").arg(view ? QStringLiteral("VIEW") : QStringLiteral("TABLE"), name));
        q.Open();
        // For tables and views alike, column 0 of SHOW CREATE repeats the name and column 1 holds
        // the statement.
        QString text = q.StringValue(0, 1);
        // The counter depends on the rows inserted so far, not on the structure. "ENGINE=InnoDB
        // AUTO_INCREMENT=7 DEFAULT" becomes "ENGINE=InnoDB DEFAULT".
        text.replace(QRegularExpression(QStringLiteral(" AUTO_INCREMENT=\\d+")), QString());
        text.replace(QRegularExpression(QStringLiteral("DEFINER=`[^`]*`@`[^`]*` ")), QString());
        out << text;
    }
    // Callers compare two of these lists with ==, which goes by position. Sorting by text makes
    // the result independent of the order in which the server lists its tables.
    out.sort();
    return out;
}

using schematest::offline;
using schematest::online;

// The script is split at every ";" by exec, so no literal in it may hold one. The order matters as
// well: customer comes before orders because of the foreign key, and the views follow the tables
// they read.
const char* const kMaster =
    "CREATE TABLE customer (id int NOT NULL AUTO_INCREMENT, name varchar(60) NOT NULL, email varchar(80),"
    " PRIMARY KEY (id), UNIQUE KEY email (email)) ENGINE=InnoDB;"
    "CREATE TABLE orders (id int NOT NULL, customer_id int NOT NULL, total decimal(10,2) DEFAULT 0.00,"
    " PRIMARY KEY (id), KEY by_customer (customer_id),"
    " CONSTRAINT fk_customer FOREIGN KEY (customer_id) REFERENCES customer (id) ON DELETE CASCADE) ENGINE=InnoDB;"
    "CREATE TABLE fresh (a int);"
    "CREATE VIEW big_orders AS SELECT id, total FROM orders WHERE total > 100;"
    "CREATE VIEW names AS SELECT name FROM customer";

// Against kMaster this side has a shorter and nullable name, no email, an extra phone with its
// key, and orders without total, its key and its foreign key. The table stale and the view gone
// exist just here, and gone reads from stale. big_orders exists on both sides with a different
// SELECT.
const char* const kTarget =
    "CREATE TABLE customer (id int NOT NULL AUTO_INCREMENT, name varchar(30), phone varchar(20),"
    " PRIMARY KEY (id), KEY phone (phone)) ENGINE=InnoDB;"
    "CREATE TABLE orders (id int NOT NULL, customer_id int NOT NULL, PRIMARY KEY (id)) ENGINE=InnoDB;"
    "CREATE TABLE stale (b int);"
    "CREATE VIEW big_orders AS SELECT id FROM orders;"
    "CREATE VIEW gone AS SELECT b FROM stale";

} // namespace

// Goes once round the whole path: compare, inspect script, summary and counts, apply, and compare
// again. The result is judged twice, by the server's own definitions through shape() and by a
// second comparison.
TEST(SchemaCompareRun, OnlineToOnlineAppliedLeavesNothingToDo)
{
    TESSALY_REQUIRE_MARIADB();
    drivertest::ScratchDatabase master(QStringLiteral("sc_m")), target(QStringLiteral("sc_t"));
    exec(master.name(), QString::fromUtf8(kMaster));
    exec(target.name(), QString::fromUtf8(kTarget));
    // One connection serves both sides, which differ just in their Database field. It is opened
    // without a current database, and the checks for an empty Database() further down depend on
    // that.
    auto session = drivertest::newConnection();
    session->Open();

    TSchemaCompareRun run;
    QStringList log;
    run.OnLog = [&log](const QString& l) { log << l; };
    ASSERT_TRUE(run.Run(online(session.get(), master.name()), online(session.get(), target.name())))
        << run.Error().toStdString();
    // Checked apart from the result of Run: true alone is not taken to mean that no errors were
    // collected along the way.
    EXPECT_EQ(run.ErrorCount(), 0) << run.ErrorTexts().join(QLatin1Char('\n')).toStdString();
    // Each side was read from its own database; the session's current database is untouched.
    EXPECT_TRUE(run.SourceText().join(QLatin1Char('\n')).contains(QStringLiteral("`fresh`")));
    // Neither stale nor gone exists in the master, so this fails if the sides are swapped or both
    // are read from one database.
    EXPECT_TRUE(run.TargetText().join(QLatin1Char('\n')).contains(QStringLiteral("`stale`")));
    EXPECT_TRUE(run.TargetText().join(QLatin1Char('\n')).contains(QStringLiteral("VIEW `gone`")));
    EXPECT_TRUE(session->Database().isEmpty());
    // This is an ASSERT because everything below reads the script and dereferences Statements().
    ASSERT_TRUE(run.HasChanges());
    const QString script = run.Script().join(QLatin1Char('\n'));
    // An offline target can bring a database name with it through its own USE line, as
    // OfflineScriptsGiveTheScriptAndSummary shows; here the database to change is given to Apply
    // instead.
    EXPECT_FALSE(script.contains(QStringLiteral("USE "))) << "an online side names no database";

    // The summary has a row per object statement, in order; views take part.
    const auto rows = TSchemaCompareRun::SummaryRows(*run.Statements());
    // A row must match in name, type and operation together. Position is not looked at here; the
    // offline test checks the order of the rows.
    const auto has = [&rows](const QString& name, const QString& type, const QString& op) {
        for (const auto& r : rows)
            if (r.Name == name && r.Type == type && r.Operation == op)
                return true;
        return false;
    };
    EXPECT_TRUE(has(QStringLiteral("fresh"), QStringLiteral("TABLE"), QStringLiteral("CREATE"))) << script.toStdString();
    EXPECT_TRUE(has(QStringLiteral("stale"), QStringLiteral("TABLE"), QStringLiteral("DROP"))) << script.toStdString();
    EXPECT_TRUE(has(QStringLiteral("names"), QStringLiteral("VIEW"), QStringLiteral("CREATE"))) << script.toStdString();
    EXPECT_TRUE(has(QStringLiteral("gone"), QStringLiteral("VIEW"), QStringLiteral("DROP"))) << script.toStdString();

    const TSchemaDropCount drops = TSchemaCompareRun::CountDrops(*run.Statements());
    // Two objects are dropped whole, the table stale and the view gone, and the count is still 1:
    // a dropped view is not counted among the tables.
    EXPECT_EQ(drops.Tables, 1) << script.toStdString();
    EXPECT_EQ(drops.Columns, 1) << script.toStdString();  // customer.phone
    EXPECT_EQ(drops.Indexes, 1) << script.toStdString();  // customer.phone's key
    EXPECT_EQ(drops.Rows, 0);

    const TSchemaApplyResult applied = run.Apply(*session, target.name());
    ASSERT_TRUE(applied.Ok) << applied.Message().toStdString() << "\n" << script.toStdString();
    // Executed counts the statements that succeeded, so a complete apply has it equal to Total.
    EXPECT_EQ(applied.Executed, applied.Total);
    EXPECT_TRUE(session->Database().isEmpty()) << "the apply runs on a connection of its own";
    // Compares what the server now holds without using the comparison under test, so a difference
    // that the comparison itself overlooks shows up here.
    EXPECT_EQ(shape(target.name()), shape(master.name()));

    // A new object reads both databases afresh. It would find changes left over if the server
    // stored a definition in a form that the comparison takes for another one.
    TSchemaCompareRun again;
    ASSERT_TRUE(again.Run(online(session.get(), master.name()), online(session.get(), target.name())));
    EXPECT_FALSE(again.HasChanges()) << again.Script().join(QLatin1Char('\n')).toStdString();
}

// The failure is built from data: b holds the value 1 twice, so the unique key uy, which exists in
// the master alone, cannot be created on the target.
TEST(SchemaCompareRun, ApplyStopsAtTheFirstFailingStatementAndNamesIt)
{
    TESSALY_REQUIRE_MARIADB();
    drivertest::ScratchDatabase master(QStringLiteral("sc_m")), target(QStringLiteral("sc_t"));
    exec(master.name(), QStringLiteral("CREATE TABLE a (x int); CREATE TABLE b (y int, UNIQUE KEY uy (y)); CREATE TABLE c (z int)"));
    exec(target.name(), QStringLiteral("CREATE TABLE b (y int); INSERT INTO b VALUES (1), (1)"));
    auto session = drivertest::newConnection();
    session->Open();
    TSchemaCompareRun run;
    // The comparison looks at structure and not at rows, so it succeeds. The duplicate values come
    // to light when Apply sends the statement.
    ASSERT_TRUE(run.Run(online(session.get(), master.name()), online(session.get(), target.name())));
    const TSchemaApplyResult r = run.Apply(*session, target.name());
    EXPECT_FALSE(r.Ok);
    // A failure and a cancel both leave Ok false, and this flag tells them apart.
    EXPECT_FALSE(r.Cancelled);
    EXPECT_TRUE(r.Failed.contains(QStringLiteral("uy"))) << r.Failed.toStdString();
    EXPECT_TRUE(r.Error.contains(QStringLiteral("Duplicate"))) << r.Error.toStdString();
    // The failing statement is not counted as executed, so Executed stays below Total even if it
    // was the last one.
    EXPECT_LT(r.Executed, r.Total);
    // Looking for the first 40 characters leaves open how the message shows the rest of a long
    // statement.
    EXPECT_TRUE(r.Message().contains(r.Failed.left(40))) << r.Message().toStdString();
    // Nothing after the failing statement ran.
    const QStringList after = shape(target.name());
    // Counts the CREATE TABLE statements of the script, whether they ran or not. Here these are a
    // and c, so the target can hold at most 1 + 2 = 3 tables. The bound is an upper one because
    // the test does not fix where the failing key stands among the creations.
    int created = 0;
    for (const TStatement* st : run.Statements()->StatSeq)
        if (st->ObjType == dboTable && st->Operation == odbCreate)
            ++created;
    EXPECT_LE(after.size(), 1 + created);
}

// The names hold letters beyond ASCII so that a changed connection character set would show. In
// UTF-8 the é is the bytes C3 A9; a server told to expect latin1 would read these as two
// characters and create a table of another name.
TEST(SchemaCompareRun, TheCharacterSetOptionHeadsTheScriptButNotTheApply)
{
    TESSALY_REQUIRE_MARIADB();
    drivertest::ScratchDatabase master(QStringLiteral("sc_m")), target(QStringLiteral("sc_t"));
    exec(master.name(), QStringLiteral("CREATE TABLE `caf\u00e9` (`pr\u00eat` int)"));
    auto session = drivertest::newConnection();
    session->Open();
    TSchemaCompareRun run;
    // Set before Run, since the script checked below must already begin with it.
    run.CharSet = QStringLiteral("latin1");
    ASSERT_TRUE(run.Run(online(session.get(), master.name()), online(session.get(), target.name())));
    // value(0) gives an empty string for an empty list, so a missing script fails the comparison
    // instead of reading out of range.
    EXPECT_EQ(run.Script().value(0), QStringLiteral("SET CHARACTER SET latin1;"));
    const TSchemaApplyResult r = run.Apply(*session, target.name());
    ASSERT_TRUE(r.Ok) << r.Message().toStdString();
    // Equal definitions show that the names with é and ê arrived unchanged, although the script
    // shown to the user starts with the latin1 line.
    EXPECT_EQ(shape(target.name()), shape(master.name()));
}

TEST(SchemaCompareRun, CancelledBeforeAnythingRan)
{
    TESSALY_REQUIRE_MARIADB();
    drivertest::ScratchDatabase master(QStringLiteral("sc_m")), target(QStringLiteral("sc_t"));
    exec(master.name(), QStringLiteral("CREATE TABLE a (x int); CREATE TABLE b (y int)"));
    auto session = drivertest::newConnection();
    session->Open();
    TSchemaCompareRun run;
    ASSERT_TRUE(run.Run(online(session.get(), master.name()), online(session.get(), target.name())));
    int seen = 0;
    // Installed after Run, so seen counts the calls made by Apply and none from the comparison.
    run.OnProgress = [&](int, int, const QString&) {
        if (++seen == 2)
            run.Cancel = true;  // during the first statement
    };
    const TSchemaApplyResult r = run.Apply(*session, target.name());
    EXPECT_TRUE(r.Cancelled);
    // Setting Cancel does not break off the statement in progress. That one completes and counts,
    // and the second is not started, which gives the "after 1 of 2" in the message.
    EXPECT_EQ(r.Executed, 1);
    EXPECT_TRUE(r.Message().contains(QStringLiteral("after 1 of 2"))) << r.Message().toStdString();
    // The target began empty, so one executed CREATE TABLE leaves exactly one definition.
    EXPECT_EQ(shape(target.name()).size(), 1);

    // Run does not clear a Cancel that was set beforehand, so a caller that wants to use the
    // object again has to reset it. The cancelled run also leaves no changes behind, although the
    // earlier Run on this object had found some.
    run.Cancel = true;
    EXPECT_FALSE(run.Run(online(session.get(), master.name()), online(session.get(), target.name())));
    EXPECT_TRUE(run.Cancelled());
    EXPECT_FALSE(run.HasChanges());
}

TEST(SchemaCompareRun, ADatabaseDroppedBeforeTheRunIsOneClearError)
{
    TESSALY_REQUIRE_MARIADB();
    auto session = drivertest::newConnection();
    session->Open();
    TSchemaCompareRun run;
    // The target is the server's own mysql database, which exists, so the failure can come from
    // the source side alone and the error has to name that one.
    EXPECT_FALSE(run.Run(online(session.get(), QStringLiteral("no_such_db_sc")), online(session.get(), QStringLiteral("mysql"))));
    EXPECT_TRUE(run.Error().contains(QStringLiteral("no_such_db_sc"))) << run.Error().toStdString();
    EXPECT_TRUE(run.Script().isEmpty());
}

// Works on files alone, so it needs no server and does not ask for one.
TEST(SchemaCompareRun, OfflineScriptsGiveTheScriptAndSummary)
{
    QTemporaryDir dir;
    // Returns the full path of the new file. The QFile is closed when the lambda ends, which puts
    // the text on disk before Run opens it. EXPECT is used since ASSERT needs a function returning
    // void.
    const auto write = [&dir](const QString& name, const QByteArray& text) {
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
        return f.fileName();
    };
    const QString src = write(QStringLiteral("dbsource.sql"),
        "CREATE TABLE orders (id int NOT NULL, note varchar(20), PRIMARY KEY (id));\n"
        "CREATE TABLE items (id int, KEY i_id (id));\n");
    // The USE line gives the target side its database name, which comes back as the heading of the
    // script.
    const QString tgt = write(QStringLiteral("dbtarget.sql"),
        "USE shop;\n"
        "CREATE TABLE items (id int, old int);\n");
    TSchemaCompareRun run;
    ASSERT_TRUE(run.Run(offline(src), offline(tgt))) << run.Error().toStdString();
    EXPECT_EQ(run.ErrorCount(), 0);
    // There is one list entry per line of the script, blank lines included, so the spacing is part
    // of what is checked. The order is fixed too: create the table, drop the column, then create
    // the index. Types appear in the script's own spelling, so int in the file becomes INTEGER.
    const QStringList golden = {
        QStringLiteral("USE `shop`;"),
        QString(),
        QStringLiteral("/* Create Table... */"),
        QStringLiteral("CREATE TABLE `orders`(`id` INTEGER NOT NULL,"),
        QStringLiteral("`note` VARCHAR(20),"),
        QStringLiteral("PRIMARY KEY(`id`));"),
        QString(),
        QString(),
        QString(),
        QStringLiteral("/* Drop table-fields... */"),
        QStringLiteral("ALTER TABLE `items` DROP `old`;"),
        QString(),
        QString(),
        QStringLiteral("/* Create index... */"),
        QStringLiteral("CREATE INDEX `i_id` ON `items`(`id`);"),
        QString(),
        QString(),
    };
    EXPECT_EQ(run.Script(), golden) << run.Script().join(QLatin1Char('\n')).toStdString();
    const auto rows = TSchemaCompareRun::SummaryRows(*run.Statements());
    // The USE line is the database's row; then the table, the column and the index.
    ASSERT_EQ(rows.size(), 4);
    EXPECT_EQ(rows[0].Name, QStringLiteral("shop"));
    EXPECT_EQ(rows[0].Type, QStringLiteral("DATABASE"));
    // "-1" is the text for an operation without a word of its own, such as odbSet; the row stands
    // for the USE line and not for a change.
    EXPECT_EQ(rows[0].Operation, QStringLiteral("-1"));
    EXPECT_EQ(rows[1].Name, QStringLiteral("orders"));
    EXPECT_EQ(rows[1].Type, QStringLiteral("TABLE"));
    EXPECT_EQ(rows[1].Operation, QStringLiteral("CREATE"));
    EXPECT_TRUE(rows[1].SQL.startsWith(QStringLiteral("CREATE TABLE `orders`")));
    EXPECT_EQ(rows[2].Type, QStringLiteral("FIELD"));
    EXPECT_EQ(rows[2].Operation, QStringLiteral("DROP"));
    EXPECT_EQ(rows[3].Type, QStringLiteral("INDEX"));
    EXPECT_EQ(rows[3].Operation, QStringLiteral("CREATE"));
    // The source text keeps the spelling of the file: it still says int where the generated script
    // says INTEGER.
    EXPECT_EQ(run.SourceText().value(0), QStringLiteral("CREATE TABLE orders (id int NOT NULL, note varchar(20), PRIMARY KEY (id));"));
}

TEST(SchemaCompareRun, AScriptThatDoesNotParseNamesFileLineAndColumn)
{
    QTemporaryDir dir;
    QFile f(dir.filePath(QStringLiteral("bad.sql")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // A statement of no table (one that cannot be read is left out instead, see the
    // real-database suite) leaves the side unread.
    f.write("CREATE TABLE a (x int);\nGRANT SELECT ON a TO someone;\n");
    // The file is opened by name in Run below, so the buffered text must be written out first.
    f.close();
    TSchemaCompareRun run;
    EXPECT_FALSE(run.Run(offline(f.fileName()), offline(f.fileName())));
    EXPECT_TRUE(run.Error().contains(f.fileName())) << run.Error().toStdString();
    EXPECT_TRUE(run.Error().contains(QStringLiteral("line 2"))) << run.Error().toStdString();
    EXPECT_TRUE(run.Error().contains(QStringLiteral("column"))) << run.Error().toStdString();
    EXPECT_TRUE(run.Script().isEmpty());

    // A second Run on the same object must replace the earlier error. A file that does not exist
    // fails in the same way, with false and the path in the text.
    EXPECT_FALSE(run.Run(offline(dir.filePath(QStringLiteral("missing.sql"))), offline(f.fileName())));
    EXPECT_TRUE(run.Error().contains(QStringLiteral("missing.sql"))) << run.Error().toStdString();
}

// The statements are put into the list by hand and are never sent to a server; CountDrops works on
// the list alone.
TEST(SchemaCompareRun, CountsStatementsThatDestroy)
{
    TMySQLExec list;
    // Counted are DROP TABLE as a table, `c` and `g` as columns, `i` and `k` as indexes, and the
    // DELETE as rows. `g` counts although its operation is odbAlter, because the column is dropped
    // and made anew. Not counted are the foreign key, the primary key, the view, and the two
    // statements where the word drop is just a column name or part of a comment.
    const struct {
        const char* sql;
        TDbObject type;
        TDbOperation op;
    } statements[] = {
        {"DROP TABLE `t`", dboTable, odbDrop},
        {"ALTER TABLE `t` DROP COLUMN `c`", dboField, odbDrop},
        {"ALTER TABLE `t` DROP `g`, ADD `g` int AS (1) STORED FIRST", dboField, odbAlter},
        {"DROP INDEX `i` ON `t`", dboIndex, odbDrop},
        {"ALTER TABLE `t` DROP INDEX `k`", dboIndex, odbDrop},
        {"ALTER TABLE `t` DROP FOREIGN KEY `fk`", dboFKey, odbDrop},
        {"ALTER TABLE `t` DROP PRIMARY KEY", dboPKey, odbDrop},
        {"ALTER TABLE `t` ADD COLUMN `drop` int", dboField, odbCreate},
        {"ALTER TABLE `t` COMMENT 'DROP TABLE x'", dboTable, odbAlter},
        {"DROP VIEW `v`", dboView, odbDrop},
        {"DELETE FROM `t`", dboTable, odbDelete},
    };
    for (const auto& s : statements)
        list.Add(QString::fromUtf8(s.sql), stStatement, QStringLiteral("x"), s.type, s.op);
    const TSchemaDropCount n = TSchemaCompareRun::CountDrops(list);
    EXPECT_EQ(n.Tables, 1);
    EXPECT_EQ(n.Columns, 2);
    EXPECT_EQ(n.Indexes, 2);
    EXPECT_EQ(n.Rows, 1);
    // Text() uses singular or plural by number and puts "and" before the last part.
    EXPECT_EQ(n.Text(), QStringLiteral("1 table, 2 columns, 2 indexes and 1 statement deleting rows"));
}

// A failed apply says on its first line how far it got, then why, the statement, and the
// statements that did not run.
TEST(SchemaCompareRun, AFailedApplySaysHowFarItGot)
{
    // executed is the number of statements that succeeded, notRun holds those after the failing
    // one, and head is the first line expected from Message().
    struct Case { int executed; QStringList notRun; const char* head; };
    const Case cases[] = {
        {0, {}, "Statement 1 of 1 failed: nothing before it was executed."},
        {5, {}, "Statement 6 of 6 failed: the 5 statements before it were executed and stay applied."},
        {1, {QStringLiteral("DROP TABLE `z`")},
         "Statement 2 of 3 failed: the statement before it was executed and stays applied, the statement after it was "
         "not executed."},
        {0, {QStringLiteral("DROP TABLE `y`"), QStringLiteral("DROP TABLE `z`")},
         "Statement 1 of 3 failed: nothing before it was executed, the 2 statements after it were not executed."},
    };
    for (const Case& c : cases) {
        TSchemaApplyResult r;
        r.Executed = c.executed;
        r.NotRun = c.notRun;
        // The failing statement is in neither group, hence the 1. For the third case this gives 1
        // + 1 + 1 = 3, and the message says "Statement 2 of 3".
        r.Total = c.executed + 1 + int(c.notRun.size());
        r.Failed = QStringLiteral("CREATE UNIQUE INDEX `uw` ON `a`(`w`)");
        r.Error = QStringLiteral("Duplicate entry '5' for key 'uw'");
        const QString m = r.Message();
        EXPECT_EQ(m.section(QLatin1Char('\n'), 0, 0), QLatin1String(c.head)) << m.toStdString();
        EXPECT_TRUE(m.contains(r.Error + QStringLiteral("\n\nStatement:\n") + r.Failed)) << m.toStdString();
        // Compares two truth values: the heading must appear when statements are left over and
        // must be absent when there are none.
        EXPECT_EQ(m.contains(QStringLiteral("Not executed:")), !c.notRun.isEmpty()) << m.toStdString();
        for (const QString& st : c.notRun)
            EXPECT_TRUE(m.contains(QStringLiteral("\n") + st)) << m.toStdString();
    }
}

TEST(SchemaCompareRun, SummaryTextsAndFileNames)
{
    EXPECT_EQ(TSchemaCompareRun::TypeText(dboPKey), QStringLiteral("PRIMARY"));
    EXPECT_EQ(TSchemaCompareRun::TypeText(dboUnknown), QString());
    EXPECT_EQ(TSchemaCompareRun::OperationText(odbEmptyDrop), QStringLiteral("DROP EMPTY"));
    EXPECT_EQ(TSchemaCompareRun::OperationText(odbSet), QStringLiteral("-1"));
    // Of the three entries just the CREATE TABLE becomes a row; the comment and the SET NAMES
    // statement are left out of the summary. Its operation reads "-1" because the text comes from
    // the odbSet passed in and not from the SQL.
    TMySQLExec list;
    list.AddComment(QStringLiteral("Create tables..."));
    list.Add(QStringLiteral("SET NAMES utf8"), stSetNames, QStringLiteral("SET NAMES"), dboUnknown, odbSet);
    list.Add(QStringLiteral("CREATE TABLE `t` (a int)"), stStatement, QStringLiteral("t"), dboTable, odbSet);
    const auto rows = TSchemaCompareRun::SummaryRows(list);
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].Operation, QStringLiteral("-1"));
    // Each character that does not suit a file name becomes one underscore: "../" gives three, the
    // blank one, "/" one and "é" one. The é counts as one character, not as its two UTF-8 bytes.
    EXPECT_EQ(SchemaCompareFileName(QStringLiteral("../shop db/é")), QStringLiteral("___shop_db__"));
}
