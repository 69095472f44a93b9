// The data synchronization run on the MariaDB test server: table pairs of two scratch databases
// compared, applied on the target, compared again with nothing left; a pair that fails keeps no
// statements and blocks the apply; an apply that fails stops there and rolls its pair back.
#include "TestEnv.h"
#include "../../driver/DriverTestSupport.h"
#include "driver/MyConnection.h"
#include "driver/MyQuery.h"
#include "sync/wizards/DataSyncRun.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <thread>

namespace {

// Runs the statements one by one in list order on the same connection, so a later one can rely on
// an earlier one, such as an UPDATE on a column the ALTER before it has just changed.
void execAll(TMyConnection& c, const QStringList& statements)
{
    for (const QString& s : statements)
        c.ExecSQL(s);
}

// Folds a table into one string, so two tables can be compared with a single EXPECT_EQ. `order`
// names both the columns shown and the sort, which makes the result independent of storage order.
// HEX keeps a comma or '|' inside a value apart from the separators: pk row (1,'one') becomes
// 317C6F6E65. CONCAT_WS skips NULL, so nokey row (2,NULL) reads "2" while (2,'') would read "2|".
// IFNULL turns the NULL that GROUP_CONCAT gives for an empty table into ''.
QString rows(const QString& db, const QString& table, const QString& order)
{
    return drivertest::scalar(db, QStringLiteral("SELECT IFNULL(GROUP_CONCAT(HEX(CONCAT_WS('|', %1)) ORDER BY %1 SEPARATOR ','), '') FROM `%2`")
                                      .arg(order, table));
}

// A fresh pair of databases for one test, with the same four tables on both sides and rows that
// differ in known ways. The counts the tests expect follow from the rows inserted here, so a
// changed row means changed expectations.
struct Sides {
    drivertest::ScratchDatabase src{QStringLiteral("dsyn_src")}, dst{QStringLiteral("dsyn_dst")};
    // Declared after the databases, so it is destroyed before them. It belongs to neither side,
    // which is why the setup statements qualify each table with its database.
    std::unique_ptr<TMyConnection> conn = drivertest::newConnection();

    Sides()
    {
        conn->Open();
        // %1 is the database, filled in once for each side. The tables cover a primary key, a
        // unique key on a NOT NULL column, no key at all, and long text and binary values.
        const QStringList tables = {
            QStringLiteral("CREATE TABLE `%1`.pk (id INT PRIMARY KEY, name VARCHAR(20))"),
            QStringLiteral("CREATE TABLE `%1`.uk (code VARCHAR(10) NOT NULL, qty INT, UNIQUE KEY (code))"),
            QStringLiteral("CREATE TABLE `%1`.nokey (a INT, b VARCHAR(10))"),
            QStringLiteral("CREATE TABLE `%1`.lobs (id INT PRIMARY KEY, body TEXT, data LONGBLOB)"),
        };
        for (const QString& t : tables)
            execAll(*conn, {t.arg(src.name()), t.arg(dst.name())});
        // For the keyed tables, a key only in the source leads to an insert, one only in the
        // target to a delete, and one on both sides with other values to an update. lobs row 2 is
        // equal on both sides with a NULL in data, so NULL against NULL must not count as a
        // change. nokey repeats whole rows, so the number of copies matters and not just their
        // presence. only_src exists in the source alone.
        execAll(*conn, {
            QStringLiteral("CREATE TABLE `%1`.only_src (id INT PRIMARY KEY)").arg(src.name()),
            QStringLiteral("INSERT INTO `%1`.pk VALUES (1,'one'),(2,'two'),(3,'three')").arg(src.name()),
            QStringLiteral("INSERT INTO `%1`.pk VALUES (1,'uno'),(4,'four')").arg(dst.name()),
            QStringLiteral("INSERT INTO `%1`.uk VALUES ('a',1),('b',2)").arg(src.name()),
            QStringLiteral("INSERT INTO `%1`.uk VALUES ('b',3),('c',4)").arg(dst.name()),
            QStringLiteral("INSERT INTO `%1`.nokey VALUES (1,'x'),(1,'x'),(2,NULL)").arg(src.name()),
            QStringLiteral("INSERT INTO `%1`.nokey VALUES (1,'x'),(3,'y'),(3,'y')").arg(dst.name()),
            QStringLiteral("INSERT INTO `%1`.lobs VALUES (1, REPEAT('t', 5000), UNHEX('00FF10')), (2, 'same', NULL)").arg(src.name()),
            QStringLiteral("INSERT INTO `%1`.lobs VALUES (1, 'old text', UNHEX('00')), (2, 'same', NULL), (3, 'gone', 'x')").arg(dst.name()),
        });
    }

    // Source and target share one connection and differ only by database name. Each call gives a
    // new run with no results from an earlier one, which is what a second comparison needs.
    std::unique_ptr<TDataSyncRun> run() const
    {
        return std::make_unique<TDataSyncRun>(*conn, src.name(), *conn, dst.name());
    }
};

// The tables present on both sides. Pairing this list with itself gives each table its namesake,
// in this order.
const QStringList kTables = {QStringLiteral("pk"), QStringLiteral("uk"), QStringLiteral("nokey"), QStringLiteral("lobs")};

} // namespace

// The target list is full of near misses: "users" and "logs" only extend a source name, "items"
// and "ORDERS" differ only in case. "log" must stay unpaired in both modes, and "orders" must find
// its exact match although "ORDERS" comes first. The pairs follow the order of the source list.
TEST(DataSyncRun, PairsTablesByExactNameOnly)
{
    const QStringList source = {"user", "log", "Items", "orders"};
    const QStringList target = {"users", "user", "logs", "items", "ORDERS", "orders"};
    using P = QList<QPair<QString, QString>>;
    EXPECT_EQ(TDataSyncRun::PairTables(source, target, false), (P{{"user", "user"}, {"orders", "orders"}}));
    // Letter case ignored only on request; an exact match still wins.
    EXPECT_EQ(TDataSyncRun::PairTables(source, target, true),
              (P{{"user", "user"}, {"Items", "items"}, {"orders", "orders"}}));
}

TEST(DataSyncRun, FileNamesFromDatabaseNamesStayInTheWizardFolder)
{
    // Each dot, slash and space becomes one underscore: "../" gives three, the next slash and the
    // space one each. An empty name still yields a usable file name.
    EXPECT_EQ(TDataSyncRun::SanitizedFileName(QStringLiteral("../etc/pass wd")), QStringLiteral("___etc_pass_wd"));
    EXPECT_EQ(TDataSyncRun::SanitizedFileName(QString()), QStringLiteral("_"));
    // The four characters "/../" become four underscores, so the database name can add no folder
    // level to the path.
    const QString file = TDataSyncRun::DefaultResultFile(QStringLiteral("a/../b"));
    EXPECT_TRUE(file.endsWith(QStringLiteral("/sync/data/SynSQLa____b.sql"))) << file.toStdString();
}

TEST(DataSyncRun, ComparesAppliesAndLeavesNothingToDo)
{
    Sides s;
    auto run = s.run();
    QStringList log;
    run->OnLog = [&](const QString& l) { log << l; };
    std::atomic<bool> cancel{false};
    QString error;
    // only_src is offered on the source side but is absent from kTables, so five names give four
    // pairs.
    const auto pairs = TDataSyncRun::PairTables({"pk", "uk", "nokey", "lobs", "only_src"}, kTables, false);
    ASSERT_EQ(pairs.size(), 4) << "only_src has no counterpart";
    ASSERT_TRUE(run->Compare(pairs, cancel, &error)) << error.toStdString();
    ASSERT_FALSE(run->HasErrors()) << log.join('\n').toStdString();
    EXPECT_TRUE(run->CanApply());
    EXPECT_TRUE(log.contains(QStringLiteral("Compare tables pk and pk finalized without errors")));
    // pk: insert 2, 3, update 1, delete 4; uk: insert a, update b, delete c; nokey: two rows in, three out.
    const QString summary = run->SummaryText();
    EXPECT_TRUE(summary.startsWith(QStringLiteral("Table name\tInsert\tDelete\tUpdate\tStatus\n")));
    EXPECT_TRUE(summary.contains(QStringLiteral("pk : pk\t2\t1\t1\tOK\n"))) << summary.toStdString();
    EXPECT_TRUE(summary.contains(QStringLiteral("uk : uk\t1\t1\t1\tOK\n"))) << summary.toStdString();
    EXPECT_TRUE(summary.contains(QStringLiteral("lobs : lobs\t0\t1\t1\tOK\n"))) << summary.toStdString();
    // pk, uk and lobs delete one row each, so a total of at least 4 shows that the keyless table
    // contributed deletes too.
    EXPECT_GE(run->TotalDeleted(), 4);
    const QString script = run->Script();
    // The script keeps the order in which the pairs were given to Compare.
    EXPECT_LT(script.indexOf(QStringLiteral("`pk`")), script.indexOf(QStringLiteral("`uk`")));

    const TDataSyncApplyResult applied = run->Apply(cancel);
    ASSERT_TRUE(applied.Ok) << applied.Report().toStdString();
    EXPECT_EQ(applied.AppliedPairs.size(), 4);
    EXPECT_EQ(rows(s.src.name(), "pk", "id, name"), rows(s.dst.name(), "pk", "id, name"));
    EXPECT_EQ(rows(s.src.name(), "nokey", "a, b"), rows(s.dst.name(), "nokey", "a, b"));
    EXPECT_EQ(rows(s.src.name(), "lobs", "id, body, HEX(data)"), rows(s.dst.name(), "lobs", "id, body, HEX(data)"));
    EXPECT_FALSE(run->CanApply()) << "an applied run offers nothing more";

    // A new run compares the databases as they now stand. Its empty script also covers uk, whose
    // rows are not compared directly above.
    auto again = s.run();
    ASSERT_TRUE(again->Compare(pairs, cancel, &error));
    EXPECT_FALSE(again->HasErrors());
    EXPECT_TRUE(again->Script().isEmpty()) << again->Script().toStdString();
    EXPECT_FALSE(again->CanApply());
}

TEST(DataSyncRun, TheSavedScriptRunsInTheMariadbClient)
{
    Sides s;
    auto run = s.run();
    std::atomic<bool> cancel{false};
    QString error;
    const auto pairs = TDataSyncRun::PairTables(kTables, kTables, false);
    ASSERT_TRUE(run->Compare(pairs, cancel, &error)) << error.toStdString();
    QTemporaryDir dir;
    // The script goes through a real file, as a user would save it, so writing and encoding are
    // tested along with the SQL.
    const QString file = dir.filePath(QStringLiteral("SynSQL.sql"));
    ASSERT_TRUE(TDataSyncRun::WriteTextFile(file, run->Script(), &error));
    const testenv::MariaDb env = testenv::mariaDb();
    QProcess client;
    // Must be set before start() for the client to read the script as its input.
    client.setStandardInputFile(file);
    // No database is named on the command line, so the script itself has to direct its statements
    // to the target. The password is joined to -p because the client would take a separate
    // argument for a database name.
    client.start(QStringLiteral("mariadb"), {QStringLiteral("-h") + env.host, QStringLiteral("-P%1").arg(env.port),
                                             QStringLiteral("-u") + env.user, QStringLiteral("-p") + env.password});
    // False after 60 seconds or when the client could not be started. The test then ends here,
    // before an exit code that would mean nothing is read.
    ASSERT_TRUE(client.waitForFinished(60000));
    ASSERT_EQ(client.exitCode(), 0) << client.readAllStandardError().constData();
    auto again = s.run();
    ASSERT_TRUE(again->Compare(pairs, cancel, &error));
    EXPECT_TRUE(again->Script().isEmpty()) << again->Script().toStdString();
}

TEST(DataSyncRun, AFailedPairContributesNothingAndBlocksTheApply)
{
    Sides s;
    auto run = s.run();
    std::atomic<bool> cancel{false};
    QString error;
    // The middle pair has no target table. Compare still returns true: a pair's failure is
    // recorded in the pair and in HasErrors(), and the pairs around it are kept in their places.
    ASSERT_TRUE(run->Compare({{"pk", "pk"}, {"only_src", ""}, {"uk", "uk"}}, cancel, &error));
    ASSERT_EQ(run->Pairs().size(), 3);
    const TDataSyncPair& failed = run->Pairs()[1];
    EXPECT_FALSE(failed.Ok);
    EXPECT_TRUE(failed.Error.contains(QStringLiteral("No table is given."))) << failed.Error.toStdString();
    EXPECT_FALSE(failed.Statements);
    EXPECT_TRUE(run->HasErrors());
    EXPECT_FALSE(run->CanApply());
    EXPECT_TRUE(run->SummaryText().contains(QStringLiteral("only_src : \t0\t0\t0\tError: "))) << run->SummaryText().toStdString();
    // Apply has to refuse by itself, even when the caller ignores CanApply(). Row 4 of pk is the
    // one the intact first pair would have deleted, so its survival shows that the good pairs were
    // held back too.
    const TDataSyncApplyResult r = run->Apply(cancel);
    EXPECT_FALSE(r.Ok);
    EXPECT_EQ(drivertest::scalar(s.dst.name(), "SELECT COUNT(*) FROM pk WHERE id = 4"), QStringLiteral("1")) << "nothing applied";
}

TEST(DataSyncRun, AnApplyStopsAtTheFirstFailureAndSaysWhatWasDone)
{
    Sides s;
    auto run = s.run();
    std::atomic<bool> cancel{false};
    QString error;
    ASSERT_TRUE(run->Compare({{"pk", "pk"}, {"uk", "uk"}, {"lobs", "lobs"}}, cancel, &error));
    ASSERT_TRUE(run->CanApply());
    // The target changes between compare and apply: a trigger now refuses rows of uk.
    s.conn->ExecSQL(QStringLiteral("CREATE TRIGGER `%1`.uk_refuse BEFORE INSERT ON `%1`.uk FOR EACH ROW "
                                   "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'refused by trigger'").arg(s.dst.name()));
    const TDataSyncApplyResult r = run->Apply(cancel);
    EXPECT_FALSE(r.Ok);
    // Each pair is committed on its own, so pk stays applied although the pair after it fails.
    EXPECT_EQ(r.AppliedPairs, QStringList{QStringLiteral("pk : pk")});
    EXPECT_EQ(r.FailedPair, QStringLiteral("uk : uk"));
    EXPECT_TRUE(r.Error.contains(QStringLiteral("refused by trigger"))) << r.Error.toStdString();
    EXPECT_TRUE(r.Error.contains(QStringLiteral("INSERT INTO `uk`"))) << r.Error.toStdString();
    const QString report = r.Report();
    EXPECT_TRUE(report.contains(QStringLiteral("Applied and committed: pk : pk."))) << report.toStdString();
    // uk rolled back whole (its delete of c and update of b too); lobs never reached.
    EXPECT_EQ(drivertest::scalar(s.dst.name(), "SELECT GROUP_CONCAT(code, qty ORDER BY code) FROM uk"), QStringLiteral("b3,c4"));
    // Row 3 of lobs exists only in the target and would have been deleted had the apply gone on
    // past uk.
    EXPECT_EQ(drivertest::scalar(s.dst.name(), "SELECT COUNT(*) FROM lobs WHERE id = 3"), QStringLiteral("1"));
    EXPECT_EQ(rows(s.src.name(), "pk", "id, name"), rows(s.dst.name(), "pk", "id, name"));
}

TEST(DataSyncRun, AValueTheTargetCannotHoldStopsTheApplyNamingItsRow)
{
    // The target's column is narrower: the value is refused, never stored cut to fit.
    Sides s;
    // Every name already in the target's pk fits four characters, 'four' exactly, so the ALTER
    // loses nothing. Of the incoming names only 'three' is too long.
    execAll(*s.conn, {QStringLiteral("ALTER TABLE `%1`.pk MODIFY name VARCHAR(4)").arg(s.dst.name()),
                      QStringLiteral("UPDATE `%1`.pk SET name = 'uno' WHERE id = 1").arg(s.dst.name())});
    auto run = s.run();
    QStringList log;
    run->OnLog = [&](const QString& line) { log << line; };
    std::atomic<bool> cancel{false};
    QString error;
    // Differing column types give a logged warning and not a failed comparison, so the refusal
    // comes only when the value is written.
    ASSERT_TRUE(run->Compare({{"pk", "pk"}}, cancel, &error));
    EXPECT_TRUE(log.join(u'|').contains(QStringLiteral("Warning: Column name has type varchar(20) in the master table "
                                                       "and varchar(4) in the target table")))
        << log.join(u'|').toStdString();
    const QString before = rows(s.dst.name(), "pk", "id, name");
    const TDataSyncApplyResult r = run->Apply(cancel);
    EXPECT_FALSE(r.Ok);
    EXPECT_EQ(r.FailedPair, QStringLiteral("pk : pk"));
    EXPECT_TRUE(r.Error.contains(QStringLiteral("Data too long for column 'name'"))) << r.Error.toStdString();
    EXPECT_TRUE(r.Error.contains(QStringLiteral("VALUES(3, 'three')"))) << r.Error.toStdString();
    // The changes to the other rows belong to the same pair and must be undone with the refused
    // insert.
    EXPECT_EQ(rows(s.dst.name(), "pk", "id, name"), before);
}

TEST(DataSyncRun, ACancelledApplyCommitsNothingFurther)
{
    Sides s;
    auto run = s.run();
    std::atomic<bool> cancel{false};
    QString error;
    ASSERT_TRUE(run->Compare({{"pk", "pk"}, {"uk", "uk"}}, cancel, &error));
    // Set only after Compare, which watches the same flag and would otherwise end early itself.
    cancel = true;
    const TDataSyncApplyResult r = run->Apply(cancel);
    EXPECT_TRUE(r.Cancelled);
    EXPECT_TRUE(r.AppliedPairs.isEmpty());
    EXPECT_TRUE(r.Report().contains(QStringLiteral("No table pair was applied."))) << r.Report().toStdString();
    EXPECT_EQ(drivertest::scalar(s.dst.name(), "SELECT COUNT(*) FROM pk WHERE id = 4"), QStringLiteral("1"));
}

TEST(DataSyncRun, ACancelInsideAPairRollsItBackAndKeepsWhatWasCommitted)
{
    Sides s;
    auto run = s.run();
    std::atomic<bool> cancel{false};
    QString error;
    ASSERT_TRUE(run->Compare({{"pk", "pk"}, {"uk", "uk"}, {"lobs", "lobs"}}, cancel, &error));
    // uk's insert now takes long: the cancel comes while it runs.
    s.conn->ExecSQL(QStringLiteral("CREATE TRIGGER `%1`.uk_slow BEFORE INSERT ON `%1`.uk FOR EACH ROW "
                                   "SET @slept = SLEEP(20)").arg(s.dst.name()));
    // Atomic because the callback sets it while Apply runs on the worker thread and this thread
    // polls it.
    std::atomic<bool> inUk{false};
    // Installed after Compare, so only the pairs of the apply are seen.
    run->OnPair = [&](int, int, const QString& caption) { inUk = caption == QLatin1String("uk : uk"); };
    run->PrepareCancel();
    TDataSyncApplyResult r;
    // Apply blocks until it ends, so it needs its own thread for this one to cancel it. `r`
    // belongs to the worker until join() and is read only after that.
    std::thread worker([&] { r = run->Apply(cancel); });
    while (!inUk)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // The callback announces the pair, not the running INSERT. Half a second lets the statement
    // reach the trigger, whose 20 second sleep leaves ample time for the cancel to find it there.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    // The flag is raised before the running statement is interrupted, so Apply already finds it
    // set when that statement breaks off and can report a cancel instead of an ordinary failure.
    cancel = true;
    EXPECT_TRUE(run->CancelApply());
    worker.join();
    EXPECT_TRUE(r.Cancelled);
    EXPECT_EQ(r.AppliedPairs, QStringList{QStringLiteral("pk : pk")});
    // The interrupted pair is named as the failed one even though the cause was a cancel.
    EXPECT_EQ(r.FailedPair, QStringLiteral("uk : uk"));
    EXPECT_TRUE(r.Report().contains(QStringLiteral("The apply was cancelled."))) << r.Report().toStdString();
    EXPECT_EQ(drivertest::scalar(s.dst.name(), "SELECT GROUP_CONCAT(code, qty ORDER BY code) FROM uk"), QStringLiteral("b3,c4"));
    EXPECT_EQ(rows(s.src.name(), "pk", "id, name"), rows(s.dst.name(), "pk", "id, name"));
}

TEST(DataSyncRun, ACancelledComparisonEndsInsideAPair)
{
    Sides s;
    auto run = s.run();
    std::atomic<bool> cancel{false};
    QStringList log;
    run->OnLog = [&](const QString& l) { log << l; };
    // The first progress report raises the flag, so the cancel arrives while a pair is being read
    // and not between two pairs.
    run->OnSourceProgress = [&](qint64, qint64) { cancel = true; };  // the user presses Cancel
    QString error;
    EXPECT_FALSE(run->Compare({{"pk", "pk"}, {"uk", "uk"}}, cancel, &error));
    EXPECT_TRUE(run->Pairs().isEmpty()) << "nothing half-compared is kept";
    // A cancel is the user's choice and must not show up in the log as an error.
    EXPECT_TRUE(log.filter(QStringLiteral("Error")).isEmpty()) << log.join('\n').toStdString();
}

TEST(DataSyncRun, SummaryAndScriptFilesAreWrittenWhole)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Summary.txt"));
    QString error;
    ASSERT_TRUE(TDataSyncRun::WriteTextFile(path, QStringLiteral("a\tb\n"), &error));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The file is opened without text translation, so this compares the exact bytes: tab and
    // newline unchanged, nothing added before or after.
    EXPECT_EQ(f.readAll(), QByteArray("a\tb\n"));
    // Missing folders are not created. The write returns false and leaves a message for the caller
    // to show.
    EXPECT_FALSE(TDataSyncRun::WriteTextFile(dir.filePath(QStringLiteral("no/such/dir/x.txt")), QStringLiteral("x"), &error));
    EXPECT_FALSE(error.isEmpty());
}
