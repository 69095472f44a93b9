// The export manager against the test server: a database other than the connection's current
// one is exported as itself and restores equal; per-object files of awkward names stay in
// their folder; failures and cancelling leave no file under the final name.
#include "DumpTestSupport.h"
#include "TestEnv.h"

#include "backup/ExportDb.h"
#include "driver/MyConnection.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace dumptest;

// Exports server databases through TExportDb and judges the result by replaying the dump with the
// mariadb client and comparing fingerprints, or by listing what is left on disk. A test makes its
// databases first, then opens the fixture's connection and builds the exporter on that raw
// pointer, so an exporter must not be used once the connection is replaced. PrintTo stands in
// QString's own namespace because gtest finds it by argument-dependent lookup when it prints a
// failed comparison.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
QT_END_NAMESPACE

namespace {

class ExportDbServer : public ServerTest {
protected:
    // The connection closes before the base class drops the databases: a transaction still open on
    // it could hold metadata locks and keep DROP DATABASE waiting.
    void TearDown() override
    {
        conn.reset();
        ServerTest::TearDown();
    }
    QTemporaryDir tmp;
    std::unique_ptr<TMyConnection> conn;
};

// Splits the list by kind and keeps its order, as ExportOneFile takes triggers apart from the
// rest. For a procedure p, an event e and a trigger g, false gives p and e, true gives g.
QStringList routineNames(const QList<TExportRoutineItem>& items, bool triggers)
{
    QStringList out;
    for (const TExportRoutineItem& i : items)
        if ((i.ItemKind == TExportRoutineItem::Trigger) == triggers)
            out << i.Name;
    return out;
}

} // namespace

TEST_F(ExportDbServer, ANonCurrentDatabaseIsExportedAsItselfAndRestoresEqual)
{
    const QString src = newDatabase(QStringLiteral("exp_src"));
    QString errors;
    ASSERT_TRUE(loadFixture(src, QStringLiteral("roundtrip.sql"), &errors)) << errors.toStdString();
    // The decoy objects live in the connection's current database, so their names turn up in the
    // dump if a query falls back to that database instead of src.
    const QString current = newDatabase(QStringLiteral("exp_cur"));
    clientOk(current, QStringLiteral("CREATE TABLE decoy (id INT); CREATE PROCEDURE decoy_p() SELECT 1;"));
    conn = connect(current);
    TExportDb exporter(conn.get());
    exporter.Options.GenerateHeader = false;

    const QList<TExportRoutineItem> routines = exporter.RoutineItems(src);
    ASSERT_FALSE(routineNames(routines, false).isEmpty());
    const QString file = tmp.filePath(QStringLiteral("one.sql"));
    // The fingerprints below match only if the empty table list stands for the whole database and
    // the statements land in dst; a USE of the source in the file would leave dst empty.
    exporter.ExportOneFile(src, TExportDb::OneFileObjects({true, true, false, false, true, true, true}), {},
                           routineNames(routines, false), routineNames(routines, true), file);
    const QString dst = newDatabase(QStringLiteral("exp_dst"));
    bool ok = false;
    client(dst, readFile(file), &ok, &errors);
    ASSERT_TRUE(ok) << errors.toStdString();
    EXPECT_EQ(fingerprint(dst), fingerprint(src));
    EXPECT_EQ(conn->Database(), current);

    // The full export names the chosen database in its USE, DROP and CREATE lines, never the
    // current one; a second export rebuilds its lists (the whole database again).
    const QString full = exporter.ExportFull(src, {}, QString());
    EXPECT_TRUE(full.contains(QStringLiteral("USE `%1`").arg(src))) << full.left(2000).toStdString();
    EXPECT_FALSE(full.contains(current));
    EXPECT_FALSE(full.contains(QStringLiteral("decoy")));
    EXPECT_FALSE(full.contains(QStringLiteral("IDENTIFIED BY"))); // no password hash for the clipboard
    const QString again = exporter.ExportFull(src, {}, QString());
    // A list that kept its entries between runs would double this count, and one used up by the
    // first run would bring it to zero.
    EXPECT_EQ(again.count(QStringLiteral("CREATE TABLE")), full.count(QStringLiteral("CREATE TABLE")));
}

// The session's sql_mode changes how a literal reads: NO_BACKSLASH_ESCAPES makes a backslash an
// ordinary character, and ANSI_QUOTES turns double quotes into identifier quotes. The client that
// restores the file does not get the mode set here, so the dump has to read correctly outside the
// session that wrote it.
TEST_F(ExportDbServer, ListsAndExportsUnderEveryModeOfTheSession)
{
    // A database name that ends a backslash-escaped literal early.
    const QString src = newDatabase(QStringLiteral("exp_q'b\\"));
    QString errors;
    ASSERT_TRUE(loadFixture(src, QStringLiteral("roundtrip.sql"), &errors)) << errors.toStdString();
    // After C++ and SQL unescaping, the table name holds a backslash and a t, not a tab. The
    // default is a\b'c, the first value is x\y, a line break and z, and the second is nul, a zero
    // byte, q and a quote.
    clientOk(src, QStringLiteral("CREATE TABLE `bs\\t` (v VARCHAR(20) DEFAULT 'a\\\\b''c', d TEXT);"
                                 "INSERT INTO `bs\\t` VALUES ('x\\\\y\\nz', 'nul\\0q\\'');"
                                 "CREATE VIEW `v'w` AS SELECT v, 'p\\\\q' AS l FROM `bs\\t`;"));
    const QString expected = clientOk(src, QStringLiteral("SELECT ROUTINE_NAME FROM information_schema.ROUTINES "
                                                          "WHERE ROUTINE_SCHEMA = DATABASE() UNION ALL SELECT EVENT_NAME "
                                                          "FROM information_schema.EVENTS WHERE EVENT_SCHEMA = DATABASE() "
                                                          "ORDER BY 1"));
    ASSERT_FALSE(expected.isEmpty());
    for (const QString& mode : {QString(), QStringLiteral("NO_BACKSLASH_ESCAPES"), QStringLiteral("ANSI_QUOTES"),
                                QStringLiteral("ANSI")}) {
        SCOPED_TRACE(mode.toStdString());
        // A new connection for each mode keeps settings of the previous round out. The mode is set
        // before the exporter is built, so both the listing and the export run under it.
        conn = connect(QString());
        conn->ExecSQL(QStringLiteral("SET SESSION sql_mode = '%1'").arg(mode));
        TExportDb exporter(conn.get());
        exporter.Options.GenerateHeader = false;
        const QList<TExportRoutineItem> routines = exporter.RoutineItems(src);
        QStringList names = routineNames(routines, false);
        names.sort();
        // The client ends each row with a line break, hence the one added after the join. QString
        // sorts by code unit and ORDER BY by the server's collation, so the fixture's names must
        // come out in the same order under both.
        EXPECT_EQ(names.join(QLatin1Char('\n')) + QLatin1Char('\n'), expected);
        const QString file = tmp.filePath(QStringLiteral("modes.sql"));
        exporter.ExportOneFile(src, TExportDb::OneFileObjects({true, true, false, false, true, true, true}), {},
                               routineNames(routines, false), routineNames(routines, true), file);
        EXPECT_EQ(conn->NoBackslashEscapes(), mode == QLatin1String("NO_BACKSLASH_ESCAPES")); // mode given back
        const QString dst = newDatabase(QStringLiteral("exp_mode"));
        bool ok = false;
        client(dst, readFile(file), &ok, &errors);
        ASSERT_TRUE(ok) << errors.toStdString();
        EXPECT_EQ(fingerprint(dst), fingerprint(src));
    }
}

TEST_F(ExportDbServer, PerObjectFilesOfAwkwardNamesStayInTheFolder)
{
    const QString db = newDatabase(QStringLiteral("exp_names"));
    clientOk(db, QStringLiteral("CREATE TABLE `a/b` (id INT PRIMARY KEY); INSERT INTO `a/b` VALUES (1);"
                                "CREATE TABLE `..` (id INT); CREATE TABLE `Übersicht` (t TEXT);"
                                "INSERT INTO `Übersicht` VALUES ('ä\\\\t');"
                                "CREATE PROCEDURE `../p`() SELECT 1;"
                                "CREATE TRIGGER `t/g` BEFORE INSERT ON `..` FOR EACH ROW SET NEW.id = NEW.id;"));
    conn = connect(QString());
    TExportDb exporter(conn.get());
    // The target is one level below the temporary folder, so a name such as `../p` used unescaped
    // would put its file in tmp, where the last listing looks for strays.
    const QString folder = tmp.filePath(QStringLiteral("out"));
    QDir().mkpath(folder);
    QStringList unchecked;
    const TExportFilesResult r = exporter.ExportPerObject(
        db, TExportDb::PerTableObjects({true, true, false, false, false, true, false}), exporter.TableNames(db),
        exporter.RoutineItems(db), folder, [&](const QString& name) { unchecked << name; });
    EXPECT_TRUE(r.Failures.isEmpty()) << r.Failures.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(r.Written.size(), 5);
    EXPECT_EQ(unchecked.size(), 5);
    // On Unix a file name that begins with a dot is hidden, and without QDir::Hidden such a file
    // would be missing from the count.
    const QStringList files = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
    EXPECT_EQ(files.size(), 5) << files.join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(files.contains(QStringLiteral("Übersicht.sql")));
    EXPECT_TRUE(files.contains(QStringLiteral("a%2Fb.sql")));
    EXPECT_EQ(QDir(tmp.path()).entryList(QDir::Files).size(), 0); // nothing beside the folder

    // A table file restores by itself into an empty database.
    const QString dst = newDatabase(QStringLiteral("exp_names_dst"));
    bool ok = false;
    QString errors;
    client(dst, readFile(QDir(folder).filePath(QStringLiteral("Übersicht.sql"))), &ok, &errors);
    ASSERT_TRUE(ok) << errors.toStdString();
    // HEX compares the stored bytes, so neither the client's output nor its character set can hide
    // a changed backslash or umlaut.
    EXPECT_EQ(clientOk(dst, QStringLiteral("SELECT HEX(t) FROM `Übersicht`")),
              clientOk(db, QStringLiteral("SELECT HEX(t) FROM `Übersicht`")));
}

TEST_F(ExportDbServer, FailuresAndCancelLeaveNoFileUnderTheFinalName)
{
    const QString db = newDatabase(QStringLiteral("exp_fail"));
    clientOk(db, QStringLiteral("CREATE TABLE t1 (id INT); INSERT INTO t1 VALUES (1),(2);"
                                "CREATE TABLE t2 (id INT);"));
    conn = connect(QString());
    TExportDb exporter(conn.get());

    // A folder nobody can write into (below a plain file, since tests may run as root): each
    // object fails with its name, nothing is written.
    QFile plain(tmp.filePath(QStringLiteral("plain")));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    const QString locked = plain.fileName() + QStringLiteral("/out");
    const TExportFilesResult r =
        exporter.ExportPerObject(db, doTables, {QStringLiteral("t1"), QStringLiteral("t2")}, {}, locked);
    ASSERT_EQ(r.Failures.size(), 2);
    EXPECT_TRUE(r.Failures.at(0).startsWith(QStringLiteral("t1: "))) << r.Failures.at(0).toStdString();
    EXPECT_EQ(QDir(tmp.path()).entryList(QDir::Files), QStringList{QStringLiteral("plain")});

    // A table dropped before its turn: named in the failure, the others are written.
    const TExportFilesResult dropped = exporter.ExportPerObject(
        db, TMyDumpObjects(doTables) | doData, {QStringLiteral("gone"), QStringLiteral("t1")}, {}, tmp.path());
    // `gone` was never created, which stands in for a table that vanished after the list was read.
    // It comes first so that t1 being written shows that the run goes on after a failure.
    EXPECT_EQ(dropped.Written.size(), 1);
    ASSERT_EQ(dropped.Failures.size(), 1);
    EXPECT_TRUE(dropped.Failures.at(0).contains(QStringLiteral("gone")));

    // Cancelled from the progress: the exception comes through and no file has the final name.
    exporter.OnProgress = [](const QString&, int) { return false; };
    const QString file = tmp.filePath(QStringLiteral("cancelled.sql"));
    EXPECT_THROW(exporter.ExportFull(db, {}, file), EExportCancelled);
    EXPECT_FALSE(QFileInfo::exists(file));
    // The handler set above still returns false, so this run is cancelled too. ExportFull lets the
    // exception out, while ExportPerObject returns normally and reports the cancel in its result.
    const TExportFilesResult cancelled = exporter.ExportPerObject(db, doTables, {QStringLiteral("t2")}, {}, tmp.path());
    EXPECT_TRUE(cancelled.Cancelled);
    EXPECT_TRUE(cancelled.Written.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(tmp.filePath(QStringLiteral("t2.sql"))));
}
