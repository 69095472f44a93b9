// The dump writer against the MariaDB test server: dumps restored by the mariadb client come
// back identical, the exact text of the sections, the users section, failures.
#include "DumpTestSupport.h"
#include "TestEnv.h"

#include "backup/MyDump.h"
#include "driver/DriverErrors.h"
#include "driver/MyConnection.h"
#include "driver/MySQLMonitor.h"
#include "editor/MyScript.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace dumptest;

// gtest finds PrintTo by argument-dependent lookup, so the overload has to sit in the namespace
// QString lives in. The two macros supply that namespace when Qt is built with one and expand to
// nothing otherwise. With it a failed EXPECT_EQ on strings prints quoted readable text.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
QT_END_NAMESPACE

namespace {

// Fixture shared by the tests below. It owns what outlives a single statement of a test: the
// temporary folder for dump files, the server accounts to drop, and the connection handed to the
// dump. TMyDump receives that connection as a raw pointer, so a dump should be a local of the test
// body, which is gone before TearDown releases the connection.
class DumpServer : public ServerTest {
protected:
    // Cleans up in a fixed order: the connection, then the base class, then the accounts. The
    // early return skips the DROP USER statements when `ready` is not set.
    void TearDown() override
    {
        // Released before the base teardown, so the test's own session no longer holds locks or an
        // open transaction while the base cleans up.
        conn.reset();
        ServerTest::TearDown();
        if (!ready)
            return;
        // Accounts belong to the server and not to a database, so dropping a database leaves them
        // behind. IF EXISTS covers a test that already dropped its account, or one that stopped
        // between registering the name and creating the user.
        for (const QString& account : accounts)
            clientOk(QString(), QStringLiteral("DROP USER IF EXISTS %1").arg(account));
    }
    /// A database loaded with the round-trip fixture, and a connection on it.
    QString fixtureDatabase()
    {
        // Replaces `conn`, so a pointer taken from an earlier connection is invalid after this
        // call.
        const QString db = newDatabase(QStringLiteral("dump_src"));
        QString errors;
        // EXPECT and not ASSERT, because gtest's ASSERT macros return without a value and cannot
        // be used in a function that returns a QString. After a failed load the test goes on and
        // its comparisons fail as well.
        EXPECT_TRUE(loadFixture(db, QStringLiteral("roundtrip.sql"), &errors)) << errors.toStdString();
        conn = connect(db);
        return db;
    }
    /// Dumps into a file, restores it with the client into a new database, returns that database.
    QString dumpAndRestore(TMyDump& dump, const QString& prefix)
    {
        // The prefix names both the file and the new database. A second call with the same prefix
        // in one test writes to the same path.
        const QString file = tmp.filePath(prefix + QStringLiteral(".sql"));
        dump.BackupToFile(file);
        const QString target = newDatabase(prefix);
        bool ok = false;
        QString errors;
        // The target is passed to the client as its database, so a dump without a database section
        // lands there and not in the source. A failed restore is recorded with the client's
        // messages, and the name is still returned so that the caller's comparisons run.
        client(target, readFile(file), &ok, &errors);
        EXPECT_TRUE(ok) << errors.toStdString();
        return target;
    }

    /// Restores the dump's text (taken with Backup()) with our script runner into a new
    /// database, every failure ending the run; returns that database.
    QString runnerRestore(const TMyDump& dump, const QString& prefix)
    {
        const QString target = newDatabase(prefix);
        auto c = connect(target);
        TMyScript script;
        script.SetConnection(c.get());
        // Uses the text the last Backup() left in the dump, so call that first. join() adds no
        // newline after the last line, which means the runner must accept a script whose last line
        // is not ended by one.
        script.SetSQL(dump.SQL().join('\n'));
        script.OnError = [](TMyScript&, const std::exception&, const QString&, TErrorAction& action) { action = eaFail; };
        script.Execute();
        EXPECT_TRUE(script.Errors().isEmpty()) << script.ErrorsText().toStdString();
        return target;
    }

    // Removed with its contents when the fixture object dies. gtest builds a new fixture for each
    // test, so plain file names such as "same.sql" cannot collide between tests.
    QTemporaryDir tmp;
    // Accounts in the quoted 'user'@'host' form, ready to be pasted into DROP USER. Add a name
    // before creating the user, so that a test failing in between still gets cleaned up.
    QStringList accounts;
    std::unique_ptr<TMyConnection> conn;
};

/// Runs a script through the mariadb client as another account; false with its errors.
bool clientAs(const QString& user, const QString& password, const QByteArray& input, QString* errors)
{
    const auto m = testenv::mariaDb();
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The client takes the password from this variable, so it neither prompts nor shows the
    // password in its argument list.
    env.insert(QStringLiteral("MYSQL_PWD"), password);
    p.setProcessEnvironment(env);
    // The client honours --no-defaults only as its first argument; it keeps option files on the
    // machine from changing the result. No database is named, so the script has to select its own
    // with USE.
    p.start(QStringLiteral("mariadb"), {QStringLiteral("--no-defaults"), QStringLiteral("-h"), m.host, QStringLiteral("-P"),
                                        QString::number(m.port), QStringLiteral("-u"), user});
    // On this path `*errors` is left as the caller had it, so a client that could not be started
    // shows up as false without a message.
    if (!p.waitForStarted(10000))
        return false;
    p.write(input);
    // The client reads its input until end of file. Without closing the channel it would wait for
    // more statements, and the wait below would run to its full 60 seconds.
    p.closeWriteChannel();
    p.waitForFinished(60000);
    *errors = QString::fromUtf8(p.readAllStandardError());
    // An exit code has a meaning only after a normal exit, so a crashed client is ruled out first.
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

TMyDumpObjects everything()
{
    // The first flag is converted to TMyDumpObjects so that the following | operators work on the
    // flag set. doDatabase and doUsers are absent: a database section would carry the source's
    // name and its USE line, and a restore into another database would go back to the source.
    return TMyDumpObjects(doStoredProcs) | doTables | doData | doViews | doTriggers;
}

} // namespace

TEST_F(DumpServer, RoundTripThroughTheClientKeepsEverything)
{
    const QString src = fixtureDatabase();
    const QStringList expected = fingerprint(src);
    // Two empty fingerprints would compare equal, so the test first makes sure that the source
    // really has content to lose.
    ASSERT_GT(expected.size(), 10);

    // The two variants are opposites in each option: plain strings in multi-row inserts without
    // column lists, against hex literals, one row per INSERT, full column lists and a commit batch
    // of 2. A new option belongs here with a different value in each row.
    struct Variant {
        const char* name;
        bool hexBlob, ext, complete;
        int batch;
    } variants[] = {
        {"dump_rt_a", false, true, false, 0},
        {"dump_rt_b", true, false, true, 2},
    };
    // Both passes use the same source connection, so the second one also shows that the first dump
    // left it usable.
    for (const Variant& v : variants) {
        SCOPED_TRACE(v.name);
        TMyDump dump;
        dump.SetConnection(conn.get());
        dump.SetObjects(everything());
        dump.Options().HexBlob = v.hexBlob;
        dump.Options().UseExtSyntax = v.ext;
        dump.Options().CompleteInsert = v.complete;
        dump.Options().CommitBatchSize = v.batch;
        const QString dst = dumpAndRestore(dump, QString::fromLatin1(v.name));
        EXPECT_EQ(fingerprint(dst), expected);
        // Data the checksum does not see: invisible columns and the zero id.
        EXPECT_EQ(clientOk(dst, "SELECT id, hidden FROM `all types` ORDER BY id"),
                  clientOk(src, "SELECT id, hidden FROM `all types` ORDER BY id"));
        // Binary columns are compared as HEX, since raw bytes would not survive being read as text
        // from the client's output.
        EXPECT_EQ(clientOk(dst, "SELECT HEX(bl), HEX(lb), HEX(g), HEX(vb), lt FROM `all types` ORDER BY id"),
                  clientOk(src, "SELECT HEX(bl), HEX(lb), HEX(g), HEX(vb), lt FROM `all types` ORDER BY id"));
        // Selecting from a sequence as if it were a table reads its state without drawing a
        // number, so the check itself does not move the sequence on either side.
        EXPECT_EQ(clientOk(dst, "SELECT next_not_cached_value FROM `seq one`"),
                  clientOk(src, "SELECT next_not_cached_value FROM `seq one`"));
    }
    // The connection is left on its database.
    EXPECT_EQ(conn->Database(), src);
}

TEST_F(DumpServer, RoundTripThroughOurScriptRunner)
{
    const QString src = fixtureDatabase();
    const QStringList expected = fingerprint(src);
    TMyDump dump;
    dump.SetConnection(conn.get());
    dump.SetObjects(everything());
    const QString file = tmp.filePath(QStringLiteral("runner.sql"));
    dump.BackupToFile(file);

    const QString dst = newDatabase(QStringLiteral("dump_rt_s"));
    auto target = connect(dst);
    QFile in(file);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    TMyScript script;
    script.SetConnection(target.get());
    // The script is read from the device while it executes, so `in` has to stay open and alive
    // until Execute() returns. It is opened without the Text flag, which leaves line endings as
    // the dump wrote them.
    script.SetDevice(&in);
    script.OnError = [](TMyScript&, const std::exception&, const QString&, TErrorAction& action) { action = eaFail; };
    script.Execute();
    EXPECT_TRUE(script.Errors().isEmpty()) << script.ErrorsText().toStdString();
    // Ending the restoring session first drops its locks and rolls back what it did not commit, so
    // the fingerprint counts what the script really left in the database.
    target.reset();
    EXPECT_EQ(fingerprint(dst), expected);
}

TEST_F(DumpServer, FileAndListHoldTheSameText)
{
    fixtureDatabase();
    TMyDump dump;
    dump.SetConnection(conn.get());
    dump.SetObjects(everything());
    // The header contains a "Script date" line, which could differ between the two runs compared
    // here.
    dump.Options().GenerateHeader = false;
    dump.Backup();
    const QString file = tmp.filePath(QStringLiteral("same.sql"));
    dump.BackupToFile(file);
    // The file ends its last line with a newline, while join() puts newlines only between lines,
    // hence the one added here.
    EXPECT_EQ(QString::fromUtf8(readFile(file)), dump.SQL().join(QLatin1Char('\n')) + QLatin1Char('\n'));
    // Extended statements stay near 16 KB: the 2700 rows of `pairs` need several.
    EXPECT_GT(dump.SQL().count(QStringLiteral("INSERT INTO `pairs` VALUES")), 3);
    // This INSERT names its columns although CompleteInsert is not set. The server leaves
    // invisible columns out of an INSERT without a list, so `hidden` would be lost. count()
    // matches whole lines, and 1 means that the rows of this table fit in a single extended
    // statement.
    EXPECT_EQ(dump.SQL().count(QStringLiteral("INSERT INTO `all types`(`id`, `ti`, `tb`, `si`, `mi`, `bi`, `bu`, `de`, "
                                              "`dbig`, `fl`, `fl2`, `do`, `dt`, `dtt`, `ts`, `tm`, `tm3`, `yr`, `b1`, "
                                              "`b5`, `b64`, `e`, `st`, `c`, `vc`, `tx`, `lt`, `js`, `l1`, `bn`, `vb`, "
                                              "`bl`, `lb`, `g`, `hidden`) VALUES")),
              1);
}

TEST_F(DumpServer, UsersSectionBringsBackEveryGrant)
{
    const QString src = fixtureDatabase();
    // Takes the part of the database name from its third underscore-separated field on, which ties
    // the account to this run: for a database called dump_src_17 the account would be
    // 'dump_u_17'@'%'.
    const QString account = QStringLiteral("'dump_u_%1'@'%'").arg(src.section(QLatin1Char('_'), 2));
    accounts << account;
    clientOk(QString(), QStringLiteral("CREATE USER %1 IDENTIFIED BY 'Secret-pw9'").arg(account));
    clientOk(QString(), QStringLiteral("GRANT SELECT, INSERT ON `%1`.* TO %2").arg(src, account));
    clientOk(QString(), QStringLiteral("GRANT UPDATE (`desc`) ON `%1`.`order` TO %2").arg(src, account));
    clientOk(QString(), QStringLiteral("GRANT EXECUTE ON PROCEDURE `%1`.`proc one` TO %2").arg(src, account));
    const QString grants = clientOk(QString(), QStringLiteral("SHOW GRANTS FOR %1").arg(account));
    // One line each for the account itself, the database grant, the column grant and the procedure
    // grant. Without this check a grant missing from the start would be missing from both sides of
    // the final comparison.
    EXPECT_EQ(grants.count(QLatin1Char('\n')), 4);

    TMyDump dump;
    dump.SetConnection(conn.get());
    dump.SetObjects(doUsers);
    dump.SetUserNames({account});
    const QString file = tmp.filePath(QStringLiteral("users.sql"));
    dump.BackupToFile(file);
    // The section has to carry the password hash for the account to come back the same, so the
    // file must not be readable by the group or by others. The mask keeps those two bits, and the
    // comparison expects neither to be set.
    EXPECT_EQ(QFile(file).permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup), QFileDevice::Permissions());

    // With the account gone, the grants read at the end can come only from the restored file.
    clientOk(QString(), QStringLiteral("DROP USER %1").arg(account));
    bool ok = false;
    QString errors;
    // No database is selected here, so the statements of the users section must name theirs in
    // full.
    client(QString(), readFile(file), &ok, &errors);
    ASSERT_TRUE(ok) << errors.toStdString();
    EXPECT_EQ(clientOk(QString(), QStringLiteral("SHOW GRANTS FOR %1").arg(account)), grants);
}

TEST_F(DumpServer, ExactTextOfTheSections)
{
    const QString db = newDatabase(QStringLiteral("dump_txt"));
    clientOk(db, "CREATE TABLE t1 (id INT PRIMARY KEY, name VARCHAR(20)); INSERT INTO t1 VALUES (1, 'a'), (2, 'b');"
                 "CREATE VIEW v1 AS SELECT id FROM t1;");
    conn = connect(db);
    // The client prints the row as the table name, a tab, the CREATE text and a newline. section()
    // drops the name, chopped(1) the final newline, and the split gives the lines as the dump
    // should hold them.
    const QStringList createT1 =
        clientOk(db, "SHOW CREATE TABLE t1").section(QLatin1Char('\t'), 1).chopped(1).split(QLatin1Char('\n'));
    // The row of a view has further columns after its text, so just field 1 is taken. That also
    // leaves the row's final newline behind, and nothing has to be chopped.
    const QStringList createV1 =
        clientOk(db, "SHOW CREATE VIEW v1").section(QLatin1Char('\t'), 1, 1).split(QLatin1Char('\n'));
    const QStringList charsetOn = {"/*!40101 SET @OLD_CHARACTER_SET_CLIENT=@@CHARACTER_SET_CLIENT */;",
                                   "/*!40101 SET @OLD_CHARACTER_SET_RESULTS=@@CHARACTER_SET_RESULTS */;",
                                   "/*!40101 SET @OLD_COLLATION_CONNECTION=@@COLLATION_CONNECTION */;",
                                   "/*!40101 SET NAMES utf8mb4 */;"};
    const QStringList charsetOff = {"/*!40101 SET CHARACTER_SET_CLIENT=@OLD_CHARACTER_SET_CLIENT */;",
                                    "/*!40101 SET CHARACTER_SET_RESULTS=@OLD_CHARACTER_SET_RESULTS */;",
                                    "/*!40101 SET COLLATION_CONNECTION=@OLD_COLLATION_CONNECTION */;"};
    // With the checks off, a restore can create and fill tables in an order that does not follow
    // their foreign keys.
    const QString fkOn = "/*!40014 SET @OLD_FOREIGN_KEY_CHECKS=@@FOREIGN_KEY_CHECKS, FOREIGN_KEY_CHECKS=0 */;";
    const QString fkOff = "/*!40014 SET FOREIGN_KEY_CHECKS=@OLD_FOREIGN_KEY_CHECKS */;";
    // Opened in this order and closed in reverse by dataOff, which puts the SQL mode at index 1 in
    // both lists. The structure-only case below relies on that index. NO_AUTO_VALUE_ON_ZERO makes
    // the server store a zero id as zero instead of generating the next number.
    const QStringList dataOn = {"/*!40014 SET @OLD_UNIQUE_CHECKS=@@UNIQUE_CHECKS, UNIQUE_CHECKS=0 */;",
                                "/*!40101 SET @OLD_SQL_MODE=@@SQL_MODE, SQL_MODE='NO_AUTO_VALUE_ON_ZERO' */;",
                                "/*!40103 SET @OLD_TIME_ZONE=@@TIME_ZONE, TIME_ZONE='+00:00' */;"};
    const QStringList dataOff = {"/*!40103 SET TIME_ZONE=@OLD_TIME_ZONE */;", "/*!40101 SET SQL_MODE=@OLD_SQL_MODE */;",
                                 "/*!40014 SET UNIQUE_CHECKS=@OLD_UNIQUE_CHECKS */;"};

    // Defaults: header, prologue, the table with its data, the view, epilogue.
    {
        TMyDump dump;
        dump.SetConnection(conn.get());
        QStringList events;
        // Turns each progress call into "name index/total percent". The index counts from 0: with
        // one table and one view, `t1` is 0/2 from 0 to 100 percent, and the last event is `v1` at
        // 1/2.
        dump.OnBackupProgress = [&](TMyDump&, const QString& name, int num, int count, int percent) {
            events << QStringLiteral("%1 %2/%3 %4").arg(name).arg(num).arg(count).arg(percent);
        };
        dump.Backup();
        EXPECT_TRUE(events.contains("`t1` 0/2 0"));
        EXPECT_TRUE(events.contains("`t1` 0/2 100"));
        EXPECT_EQ(events.last(), "`v1` 1/2 0");
        const QStringList& sql = dump.SQL();
        ASSERT_GT(sql.size(), 8);
        EXPECT_EQ(sql[0], "-- MyDAC version: 5.90.0.60");
        EXPECT_EQ(sql[1], "-- MySQL server version: " + conn->ServerVersion());
        EXPECT_EQ(sql[2], "-- MySQL client version: " + conn->ClientVersion());
        // Only the start is compared, as the rest of the line changes from run to run.
        EXPECT_TRUE(sql[3].startsWith("-- Script date "));
        EXPECT_EQ(sql[4], "-- " + QString(70, '-') + " ");
        EXPECT_EQ(sql[5], "-- Server: " + testenv::mariaDb().host);
        EXPECT_EQ(sql[6], "-- Database: " + db);
        EXPECT_EQ(sql[7], "");
        QStringList expected = charsetOn;
        expected << fkOn << dataOn;
        expected << "-- " << "-- Table structure for table  `t1`" << "-- " << "" << "DROP TABLE IF EXISTS `t1`;";
        // SHOW CREATE gives the statement without a terminator, so the semicolon is added to its
        // last line. The view below is treated the same way.
        expected << createT1;
        expected.last() += ";";
        expected << "" << "-- " << "-- Dumping data for table `t1`" << "-- " << "" << "LOCK TABLES `t1` WRITE;"
                 << "INSERT INTO `t1` VALUES" << "  (1, 'a')," << "  (2, 'b');" << "UNLOCK TABLES;" << "";
        // A view is announced by the same "Table structure" heading as a table; the DROP VIEW line
        // is what tells them apart. The double space and the trailing space after the dashes are
        // part of the expected text.
        expected << "-- " << "-- Table structure for table  `v1`" << "-- " << "" << "DROP VIEW IF EXISTS `v1`;";
        expected << createV1;
        expected.last() += ";";
        expected << "" << "" << dataOff << fkOff << charsetOff;
        EXPECT_EQ(sql.mid(8), expected);
    }
    // What the structure comparison reads: tables only, no header, DROP, LOCK or data.
    {
        TMyDump dump;
        dump.SetConnection(conn.get());
        dump.SetObjects(doTables);
        dump.Options().GenerateHeader = false;
        dump.Options().AddDrop = false;
        dump.Options().AddLock = false;
        dump.Options().UseExtSyntax = false;
        dump.Backup();
        QStringList expected = charsetOn;
        // A dump without data saves just the SQL mode out of the three data settings, and restores
        // just that one at the end. Turning the header off also removes the "--" headings of the
        // sections.
        expected << fkOn << dataOn[1] << createT1;
        expected.last() += ";";
        expected << "" << "" << dataOff[1] << fkOff << charsetOff;
        EXPECT_EQ(dump.SQL(), expected);
    }
    // Rows as the clipboard copy asks for them: one INSERT per row, nothing around.
    {
        TMyDump dump;
        dump.SetConnection(conn.get());
        dump.SetObjects(doData);
        dump.SetTableNames("t1");
        dump.Options().GenerateHeader = false;
        dump.Options().AddDrop = false;
        dump.Options().AddLock = false;
        dump.Options().UseExtSyntax = false;
        dump.Backup();
        QStringList expected = charsetOn;
        // Without extended syntax each row is a complete statement on one line. The data settings
        // still surround the rows, all three of them, because values are being written.
        expected << fkOn << dataOn << "INSERT INTO `t1` VALUES (1, 'a');" << "INSERT INTO `t1` VALUES (2, 'b');" << ""
                 << dataOff << fkOff << charsetOff;
        EXPECT_EQ(dump.SQL(), expected);
    }
}

TEST_F(DumpServer, RoutinesTriggersAndDatabaseBlocks)
{
    const QString db = newDatabase(QStringLiteral("dump_blk"));
    const QString other = newDatabase(QStringLiteral("dump_oth"));
    // The DELIMITER lines are commands of the client and not of the server, so they have to start
    // on a line of their own. That is why newlines are embedded here.
    clientOk(db, "CREATE TABLE t_1 (a INT); CREATE TABLE tx1 (a INT);"
                 "CREATE TRIGGER trg_a BEFORE INSERT ON t_1 FOR EACH ROW SET NEW.a = 1;"
                 "CREATE TRIGGER trg_b BEFORE INSERT ON tx1 FOR EACH ROW SET NEW.a = 2;\n"
                 "DELIMITER $$\nCREATE PROCEDURE p()\nBEGIN\n  SELECT 1;\nEND $$\nDELIMITER ;\n");
    conn = connect(other); // another database is current: the dump must name its own
    // The row holds the name, the SQL mode, the text and then character set columns, so the text
    // is field 2. The body has newlines but no tabs, so splitting on tabs does not cut it.
    const QString procText = clientOk(db, "SHOW CREATE PROCEDURE p").section(QLatin1Char('\t'), 2, 2);

    TMyDump dump;
    dump.SetConnection(conn.get());
    dump.SetDatabase(db);
    dump.SetObjects(TMyDumpObjects(doDatabase) | doStoredProcs | doTriggers);
    dump.Options().GenerateHeader = false;
    // The table list narrows the triggers but not the routines: `p` is still expected below.
    dump.SetTableNames("t_1");
    dump.Backup();
    // Only the character set is saved in this prologue. With neither tables nor rows in the dump,
    // the foreign key, unique, SQL mode and time zone lines do not appear.
    QStringList expected = {"/*!40101 SET @OLD_CHARACTER_SET_CLIENT=@@CHARACTER_SET_CLIENT */;",
                            "/*!40101 SET @OLD_CHARACTER_SET_RESULTS=@@CHARACTER_SET_RESULTS */;",
                            "/*!40101 SET @OLD_COLLATION_CONNECTION=@@COLLATION_CONNECTION */;",
                            "/*!40101 SET NAMES utf8mb4 */;",
                            "DROP DATABASE IF EXISTS `" + db + "`;",
                            "CREATE DATABASE `" + db
                                + "` /*!40100 DEFAULT CHARACTER SET utf8mb4 COLLATE utf8mb4_general_ci */;",
                            "USE `" + db + "`;",
                            "",
                            "DELIMITER $$",
                            "DROP PROCEDURE IF EXISTS `p` $$"};
    // The body contains semicolons, so the statement ends with $$ on its last line, "END $$", and
    // the block is wrapped in DELIMITER lines that set the terminator and put it back.
    QStringList proc = procText.split('\n');
    proc.last() += " $$";
    expected << proc << "DELIMITER ;" << "" << "";
    // Only the listed table's trigger, although "t_1" as a pattern would match "tx1" too.
    expected << "DELIMITER $$" << "DROP TRIGGER IF EXISTS `trg_a` $$"
             << "CREATE DEFINER=`tessaly_test`@`%` TRIGGER trg_a BEFORE INSERT ON t_1 FOR EACH ROW SET NEW.a = 1 $$" << "" << "DELIMITER ;" << "";
    expected << "/*!40101 SET CHARACTER_SET_CLIENT=@OLD_CHARACTER_SET_CLIENT */;"
             << "/*!40101 SET CHARACTER_SET_RESULTS=@OLD_CHARACTER_SET_RESULTS */;"
             << "/*!40101 SET COLLATION_CONNECTION=@OLD_COLLATION_CONNECTION */;";
    EXPECT_EQ(dump.SQL(), expected);
    // The dump worked on `db` while the session stood on `other`, and it must leave the session
    // where it found it.
    EXPECT_EQ(conn->Database(), other);
    // Text for the account to edit and compile again leaves its own definer out.
    dump.Options().KeepDefiners = false;
    dump.Backup();
    EXPECT_TRUE(dump.SQL().contains("CREATE TRIGGER trg_a BEFORE INSERT ON t_1 FOR EACH ROW SET NEW.a = 1 $$"));
    dump.Options().KeepDefiners = true;

    // A trigger asked for twice is written once.
    dump.SetObjects(doTriggers);
    dump.SetTableNames(QString());
    // The same trigger once bare and once in backquotes: the names must be compared after the
    // quotes are removed. filter() matches parts of lines, so each count covers every line that
    // mentions the statement.
    dump.SetTriggerNames("trg_b, `trg_b`");
    dump.Backup();
    EXPECT_EQ(dump.SQL().filter("TRIGGER trg_b BEFORE INSERT").size(), 1);
    EXPECT_EQ(dump.SQL().filter("DROP TRIGGER IF EXISTS `trg_b` $$").size(), 1);
}

TEST_F(DumpServer, QueryDumpWritesTheQueryRows)
{
    const QString db = newDatabase(QStringLiteral("dump_qry"));
    clientOk(db, "CREATE TABLE t (id INT PRIMARY KEY, s VARCHAR(10), b BIT(4)); INSERT INTO t VALUES (1,'a',b'101'),(2,'b',b'0'),(3,'c',NULL)");
    conn = connect(db);
    TMyDump dump;
    dump.SetConnection(conn.get());
    dump.SetObjects(doData);
    dump.Options().GenerateHeader = false;
    // Neither table exists. The query dump must not use this list, and it must leave it as it was,
    // which the check after the call confirms.
    dump.SetTableNames("x, y");
    // UPPER(s) has no column in `t` to go back to, so the INSERT lists just `id` and `b`. Row 3 is
    // excluded by the WHERE, which makes row 2 the last one, ending in a semicolon.
    dump.BackupQuery("SELECT id, b, UPPER(s) AS u FROM t WHERE id < 3");
    EXPECT_EQ(dump.TableNames(), "x, y");
    EXPECT_TRUE(dump.SQL().contains("INSERT INTO `t`(`id`, `b`) VALUES")) << dump.SQL().join('\n').toStdString();
    EXPECT_TRUE(dump.SQL().contains("  (1, b'101'),"));
    EXPECT_TRUE(dump.SQL().contains("  (2, b'0');"));

    // FLOAT columns of a query keep every digit (the server's text has only six).
    clientOk(db, "CREATE TABLE fl (id INT PRIMARY KEY, f FLOAT, g FLOAT); "
                 "INSERT INTO fl VALUES (1, 1.2345678, 16777217), (2, -3.4028234e38, NULL)");
    dump.SetTableNames(QString());
    // A final semicolon in the query is accepted, and the values follow the query's column order:
    // f, id, g.
    dump.BackupQuery("SELECT f, id, g FROM fl WHERE id > 0;");
    const QString text = dump.SQL().join('\n');
    // These are the stored FLOAT values written out as doubles. 1.2345678 is held as
    // 1.2345677614212036, and 16777217, one above 2 to the power 24, has no FLOAT of its own and
    // is held as 16777216.
    EXPECT_TRUE(text.contains("  (1.2345677614212036, 1, 16777216),")) << text.toStdString();
    EXPECT_TRUE(text.contains("  (-3.4028234663852886e38, 2, NULL);")) << text.toStdString();
}

TEST_F(DumpServer, FailuresAreReportedAndLeaveNoFile)
{
    TMyDump none;
    try {
        none.Backup();
        // Reached only if nothing was thrown; without it a call that succeeds would pass the test
        // unnoticed. The try block is used instead of EXPECT_THROW because the message is checked
        // too.
        FAIL() << "no error";
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.Message(), "Connection is not defined");
    }
    const QString db = newDatabase(QStringLiteral("dump_err"));
    clientOk(db, "CREATE TABLE t (a INT)");
    conn = connect(db);
    TMyDump dump;
    dump.SetConnection(conn.get());
    try {
        dump.BackupQuery("   ");
        FAIL() << "no error";
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.Message(), "No SQL statement provided");
    }
    // A table that cannot be read is left out: said in the messages and in the file, the rest is
    // written, and the run fails.
    dump.SetTableNames("t, missing");
    const QString file = tmp.filePath(QStringLiteral("broken.sql"));
    {
        // A file from an earlier backup stands in the way, so the run also covers writing over an
        // existing one. The inner scope closes it before the dump opens the same path.
        QFile old(file);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("previous\n");
    }
    try {
        dump.BackupToFile(file);
        FAIL() << "no error";
    } catch (const EMyDumpIncomplete& e) {
        EXPECT_TRUE(e.Message().contains("`missing`")) << e.Message().toStdString();
    }
    ASSERT_EQ(dump.Messages().size(), 1);
    EXPECT_TRUE(dump.Messages()[0].startsWith("TABLE `missing` left out: ")) << dump.Messages()[0].toStdString();
    const QString written = QString::fromUtf8(readFile(file));
    // The same text goes into Messages() and into the file as a comment line of its own, so the
    // dump itself tells a reader what it lacks.
    EXPECT_TRUE(written.contains("\n-- " + dump.Messages()[0] + "\n")) << written.toStdString();
    EXPECT_TRUE(written.contains("CREATE TABLE `t`"));
    // The target must be the sole file in the folder, so a helper file left there by the backup
    // would fail the test.
    EXPECT_EQ(QDir(tmp.path()).entryList(QDir::Files), QStringList({"broken.sql"}));
    // A folder that cannot be written is reported too, and so is a full disk.
    EXPECT_THROW(dump.BackupToFile("/proc/no-such-dir/x.sql"), std::runtime_error);
    // Back to a table that exists, so that an exception below comes from the write and not from
    // the missing table.
    dump.SetTableNames("t");
    // A Linux device that refuses each write with "no space left". Where it cannot be opened, this
    // part is skipped.
    QFile full("/dev/full");
    if (full.open(QIODevice::WriteOnly)) {
        EXPECT_THROW(dump.BackupToStream(&full), std::runtime_error);
    }
}

TEST_F(DumpServer, DelayedInsertsOnlyWhereTheEngineTakesThem)
{
    const QString db = newDatabase(QStringLiteral("dump_dly"));
    clientOk(db, "CREATE TABLE i (a INT) ENGINE=InnoDB; CREATE TABLE m (a INT) ENGINE=MyISAM;"
                 "INSERT INTO i VALUES (1), (2); INSERT INTO m VALUES (3)");
    conn = connect(db);
    TMyDump dump;
    dump.SetConnection(conn.get());
    // The option is one switch for the whole dump, yet its effect depends on the engine of each
    // table, which the two checks after Backup() show side by side.
    dump.Options().UseDelayedIns = true;
    dump.Options().GenerateHeader = false;
    dump.Backup();
    EXPECT_TRUE(dump.SQL().contains("INSERT INTO `i` VALUES")) << dump.SQL().join('\n').toStdString();
    EXPECT_TRUE(dump.SQL().contains("INSERT DELAYED INTO `m` VALUES"));
    // The server refuses DELAYED on InnoDB: the dump restores only without it.
    const QString dst = dumpAndRestore(dump, QStringLiteral("dump_dly_r"));
    EXPECT_EQ(clientOk(dst, "SELECT a FROM i ORDER BY a"), "1\n2\n");
}

TEST_F(DumpServer, UsersSectionBringsBackTheRolesTheyHold)
{
    const QString src = newDatabase(QStringLiteral("dump_rol"));
    const QString tag = src.section(QLatin1Char('_'), 2);
    const QString account = QStringLiteral("'dump_ru_%1'@'%'").arg(tag);
    const QString outer = QStringLiteral("dump_r1_%1").arg(tag), inner = QStringLiteral("dump_r2_%1").arg(tag);
    accounts << account;
    // TearDown drops users but not roles, so the test removes these itself: once before the
    // restore, so that the roles must come from the dump, and once at the end.
    auto dropRoles = [&] {
        clientOk(QString(), QStringLiteral("DROP ROLE IF EXISTS `%1`; DROP ROLE IF EXISTS `%2`").arg(outer, inner));
    };
    // Builds a chain: the account holds the outer role as its default, the outer role holds the
    // inner one, and the inner one holds the right on the database. The dump is given just the
    // account's name, so it has to follow the chain to both roles.
    clientOk(QString(), QStringLiteral("CREATE ROLE `%1`; CREATE ROLE `%2`; GRANT SELECT ON `%3`.* TO `%2`;"
                                       "GRANT `%2` TO `%1`; CREATE USER %4; GRANT `%1` TO %4;"
                                       "SET DEFAULT ROLE `%1` FOR %4")
                            .arg(outer, inner, src, account));
    const QString grants = clientOk(QString(), QStringLiteral("SHOW GRANTS FOR %1").arg(account))
                           + clientOk(QString(), QStringLiteral("SHOW GRANTS FOR `%1`").arg(outer));
    conn = connect(src);
    TMyDump dump;
    dump.SetConnection(conn.get());
    dump.SetObjects(doUsers);
    dump.SetUserNames({account});
    dump.Options().GenerateHeader = false;
    dump.Backup();
    clientOk(QString(), QStringLiteral("DROP USER %1").arg(account));
    dropRoles();
    bool ok = false;
    QString errors;
    client(QString(), dump.SQL().join('\n').toUtf8(), &ok, &errors);
    // EXPECT and not ASSERT, so that a failed restore does not return early and leave the roles on
    // the server.
    EXPECT_TRUE(ok) << errors.toStdString() << dump.SQL().join('\n').toStdString();
    EXPECT_EQ(clientOk(QString(), QStringLiteral("SHOW GRANTS FOR %1").arg(account))
                  + clientOk(QString(), QStringLiteral("SHOW GRANTS FOR `%1`").arg(outer)),
              grants);
    dropRoles();
}

TEST_F(DumpServer, SessionInASingleByteCharsetStillDumpsEveryCharacter)
{
    const QString src = newDatabase(QStringLiteral("dump_cs"));
    // Cyrillic, Chinese and emoji characters have no place in latin1, so a single conversion to
    // the session's character set would lose them. They appear in a table comment as well as in
    // rows, and one table has a key while the other has none, which are read in different ways.
    clientOk(src, "CREATE TABLE k (id INT PRIMARY KEY, s VARCHAR(20)) COMMENT 'ключ 😀';"
                  "CREATE TABLE n (s VARCHAR(20));"
                  "INSERT INTO k VALUES (1, 'emoji 😀 ж'); INSERT INTO n VALUES ('表 😀')");
    const QStringList expected = fingerprint(src);
    // Set up by hand, because the character set options must be in place before Open().
    conn = std::make_unique<TMyConnection>();
    const testenv::MariaDb m = testenv::mariaDb();
    conn->SetServer(m.host);
    conn->SetPort(m.port);
    conn->SetUsername(m.user);
    conn->SetPassword(m.password);
    conn->SetDatabase(src);
    conn->Options().UseUnicode = false;
    conn->Options().Charset = QStringLiteral("latin1");
    conn->Open();
    TMyDump dump;
    dump.SetConnection(conn.get());
    const QString dst = dumpAndRestore(dump, QStringLiteral("dump_cs_r"));
    EXPECT_EQ(fingerprint(dst), expected);
    EXPECT_EQ(clientOk(dst, "SELECT s FROM n"), "表 😀\n");
}

TEST_F(DumpServer, ARoutineEndingInACommentRestores)
{
    const QString src = newDatabase(QStringLiteral("dump_cmt"));
    conn = connect(src);
    // Sent by our own driver, the comment stays in the routine's text.
    conn->ExecSQL(QStringLiteral("CREATE FUNCTION f2() RETURNS INT RETURN 1 -- one"));
    conn->ExecSQL(QStringLiteral("CREATE PROCEDURE p2() SELECT 2 # two"));
    TMyDump dump;
    dump.SetConnection(conn.get());
    dump.SetObjects(doStoredProcs);
    const QString dst = dumpAndRestore(dump, QStringLiteral("dump_cmt_r"));
    // Calling the function shows that its body came through whole; the list of names then covers
    // the procedure as well.
    EXPECT_EQ(clientOk(dst, "SELECT f2()"), "1\n");
    EXPECT_EQ(clientOk(dst, "SELECT ROUTINE_NAME FROM information_schema.ROUTINES WHERE ROUTINE_SCHEMA = DATABASE() "
                            "ORDER BY 1"),
              "f2\np2\n");

    dump.Backup();
    // contains() compares whole lines, so this also proves that no terminator follows the comment.
    EXPECT_TRUE(dump.SQL().contains("RETURN 1 -- one")) << dump.SQL().join('\n').toStdString();
    const QString dst2 = runnerRestore(dump, QStringLiteral("dump_cmt_s"));
    EXPECT_EQ(clientOk(dst2, "SHOW CREATE FUNCTION f2").section('\t', 2, 2),
              clientOk(src, "SHOW CREATE FUNCTION f2").section('\t', 2, 2));
}

// A table without a usable key (none, or an ENUM key the chunks cannot follow) is read in one
// forward-only pass on the dump's own reading session: its text is what the same rows give in
// a keyed table, and it restores. An InnoDB table comes in one pass in its primary key's order,
// a table keyed otherwise in chunks along its key: the same text either way.
TEST_F(DumpServer, KeylessTablesAreWrittenAsKeyedOnesAndRestore)
{
    const QString db = newDatabase(QStringLiteral("dump_nk"));
    // The values exercise quotes, newlines, NULLs, binary bytes and milliseconds. `uniqk` and
    // `myisk` are filled from the highest number down, so their rows come out in the order of `n`
    // only if the dump reads them by key.
    clientOk(db, "CREATE TABLE keyed (n INT NOT NULL PRIMARY KEY, s VARCHAR(40), b VARBINARY(8), d DATETIME(3)) "
                 "ENGINE=InnoDB;"
                 "CREATE TABLE nokey (n INT, s VARCHAR(40), b VARBINARY(8), d DATETIME(3)) ENGINE=InnoDB;"
                 "INSERT INTO keyed SELECT seq, IF(seq % 11 = 0, NULL, CONCAT('row ''', seq, '\\n')), "
                 "IF(seq % 13 = 0, NULL, UNHEX(LPAD(HEX(seq), 8, '0'))), "
                 "TIMESTAMP'2020-01-01 00:00:00' + INTERVAL seq SECOND + INTERVAL (seq % 1000) * 1000 MICROSECOND "
                 "FROM seq_1_to_30000;"
                 "INSERT INTO nokey SELECT * FROM keyed ORDER BY n;"
                 "CREATE TABLE uniqk (n INT NOT NULL, s VARCHAR(40), b VARBINARY(8), d DATETIME(3), UNIQUE KEY (n)) "
                 "ENGINE=InnoDB;"
                 "INSERT INTO uniqk SELECT * FROM keyed ORDER BY n DESC;"
                 "CREATE TABLE myisk (n INT NOT NULL PRIMARY KEY, s VARCHAR(40), b VARBINARY(8), d DATETIME(3)) "
                 "ENGINE=MyISAM;"
                 "INSERT INTO myisk SELECT * FROM keyed ORDER BY n DESC;"
                 "CREATE TABLE ekey (k ENUM('z','a','m') NOT NULL PRIMARY KEY, v INT) ENGINE=InnoDB;"
                 "INSERT INTO ekey VALUES ('m', 3), ('a', NULL), ('z', 1);");
    conn = connect(db);
    // The lines of one table's data, from its LOCK TABLES to its UNLOCK TABLES.
    const auto dataOf = [](const QStringList& sql, const QString& table) {
        // A missing mark gives an empty list, which the size check further down catches. When
        // `from` is -1 the second search is meaningless, but the return line discards its result.
        const qsizetype from = sql.indexOf(QStringLiteral("LOCK TABLES `%1` WRITE;").arg(table));
        const qsizetype to = sql.indexOf(QStringLiteral("UNLOCK TABLES;"), from);
        return from < 0 || to < 0 ? QStringList() : sql.mid(from, to - from + 1);
    };
    for (const bool extended : {true, false}) {
        SCOPED_TRACE(extended ? "extended" : "one row per INSERT");
        TMyDump dump;
        dump.SetConnection(conn.get());
        dump.SetObjects(doData);
        dump.Options().GenerateHeader = false;
        dump.Options().UseExtSyntax = extended;
        dump.SetTableNames(QStringLiteral("keyed, nokey, ekey, uniqk, myisk"));
        TMySQLMonitor monitor;
        QList<const TMyConnection*> readers;
        QHash<QString, QStringList> reads;  // table -> the SELECTs that read its rows
        // Watches the statements while the dump runs and keeps the SELECTs that start with column
        // `n`. `ekey` has no such column and stays out. For `nokey` the sender matters, for the
        // keyed tables the text of the query.
        monitor.OnSQL = [&](const TMyConnection* sender, const QString& text, TMonitorFlag flag) {
            if (flag != mfExecute || !text.startsWith(QLatin1String("SELECT `n`")))
                return;
            if (text.contains(QLatin1String("`nokey`")))
                readers << sender;
            for (const char* t : {"keyed", "uniqk", "myisk"})
                if (text.contains(QStringLiteral("`%1`").arg(QLatin1String(t))))
                    reads[QLatin1String(t)] << text;
        };
        // Active just around Backup(), so that statements of the test itself are not recorded.
        monitor.SetActive(true);
        dump.Backup();
        monitor.SetActive(false);
        // Not const, because the comparison with `nokey` below renames the table inside this list.
        // The comparisons before it work on copies, so they must stay ahead of that one.
        QStringList keyed = dataOf(dump.SQL(), QStringLiteral("keyed"));
        const QStringList nokey = dataOf(dump.SQL(), QStringLiteral("nokey"));
        ASSERT_GT(keyed.size(), 3);
        EXPECT_EQ(dataOf(dump.SQL(), QStringLiteral("uniqk")),
                  QStringList(keyed).replaceInStrings(QStringLiteral("`keyed`"), QStringLiteral("`uniqk`")));
        EXPECT_EQ(dataOf(dump.SQL(), QStringLiteral("myisk")),
                  QStringList(keyed).replaceInStrings(QStringLiteral("`keyed`"), QStringLiteral("`myisk`")));
        // A single SELECT without LIMIT: the whole InnoDB table in one pass, in the order of its
        // primary key.
        ASSERT_EQ(reads.value(QStringLiteral("keyed")).size(), 1);
        EXPECT_TRUE(reads.value(QStringLiteral("keyed"))[0].endsWith(QLatin1String(" ORDER BY `n`")));
        // Here the first recorded read fetches a single row in key order, which marks these tables
        // as read in chunks instead of one pass.
        for (const QString& chunked : {QStringLiteral("uniqk"), QStringLiteral("myisk")}) {
            ASSERT_FALSE(reads.value(chunked).isEmpty()) << chunked.toStdString();
            EXPECT_TRUE(reads.value(chunked)[0].endsWith(QLatin1String(" ORDER BY `n` LIMIT 1"))) << chunked.toStdString();
        }
        EXPECT_EQ(nokey, keyed.replaceInStrings(QStringLiteral("`keyed`"), QStringLiteral("`nokey`")));
        // Extended statements are split by size, so the rows need several of them. Otherwise there
        // is one line per row plus the LOCK and UNLOCK lines, 30002 in all.
        if (extended)
            EXPECT_GT(nokey.count(QStringLiteral("INSERT INTO `nokey` VALUES")), 3);
        else
            EXPECT_EQ(nokey.size(), 30000 + 2);
        // Row 22 traced: 22 is divisible by 11, so `s` is NULL; it is not divisible by 13, so `b`
        // is 00000016 in hex, three zero bytes written as \0 and the byte 0x16 as it is; 22
        // seconds and 22000 microseconds give 00:00:22.022.
        EXPECT_TRUE(nokey.contains(extended ? QStringLiteral("  (22, NULL, '\\0\\0\\0\x16', '2020-01-01 00:00:22.022'),")
                                            : QStringLiteral("INSERT INTO `nokey` VALUES (22, NULL, '\\0\\0\\0\x16', "
                                                             "'2020-01-01 00:00:22.022');")))
            << nokey.mid(20, 4).join('\n').toStdString();
        // An ENUM key sorts by the position of its values in the definition and not by the
        // alphabet: z, a, m. The rows were inserted as m, a, z, so this order cannot come from the
        // inserts.
        EXPECT_EQ(dataOf(dump.SQL(), QStringLiteral("ekey")),
                  extended ? QStringList({"LOCK TABLES `ekey` WRITE;", "INSERT INTO `ekey` VALUES", "  ('z', 1),",
                                          "  ('a', NULL),", "  ('m', 3);", "UNLOCK TABLES;"})
                           : QStringList({"LOCK TABLES `ekey` WRITE;", "INSERT INTO `ekey` VALUES ('z', 1);",
                                          "INSERT INTO `ekey` VALUES ('a', NULL);",
                                          "INSERT INTO `ekey` VALUES ('m', 3);", "UNLOCK TABLES;"}));
        // The rows came from a session of the dump's own, not from the connection it was given.
        ASSERT_EQ(readers.size(), 1);
        EXPECT_NE(readers[0], conn.get());
    }
    // The connection given to the dump must still take statements afterwards.
    EXPECT_EQ(conn->ExecSQL(QStringLiteral("SELECT 1")), 1u);

    const QStringList expected = fingerprint(db);
    TMyDump dump;
    dump.SetConnection(conn.get());
    dump.SetObjects(TMyDumpObjects(doTables) | doData);
    const QString dst = dumpAndRestore(dump, QStringLiteral("dump_nk_r"));
    EXPECT_EQ(fingerprint(dst), expected);
    // Totals read straight from the keyless table: lost or repeated rows change the count or the
    // sum, and misplaced NULLs change the counts of `s` and `b`.
    EXPECT_EQ(clientOk(dst, "SELECT COUNT(*), SUM(n), COUNT(s), COUNT(b) FROM nokey"),
              clientOk(db, "SELECT COUNT(*), SUM(n), COUNT(s), COUNT(b) FROM nokey"));

    // A write failing part-way through the pass stops the dump; the connection stays usable.
    QFile full("/dev/full");
    if (full.open(QIODevice::WriteOnly)) {
        TMyDump failing;
        failing.SetConnection(conn.get());
        failing.SetObjects(doData);
        failing.SetTableNames(QStringLiteral("nokey"));
        EXPECT_THROW(failing.BackupToStream(&full), std::runtime_error);
        EXPECT_EQ(conn->ExecSQL(QStringLiteral("SELECT 1")), 1u);
    }
}

TEST_F(DumpServer, AnOwnerWithoutAdminRightsBacksUpAndRestoresTheirDatabase)
{
    const QString db = newDatabase(QStringLiteral("dump_own"));
    const QString tag = db.section(QLatin1Char('_'), 2);
    const QString user = QStringLiteral("dump_ow_%1").arg(tag), password = QStringLiteral("Owner-pw7");
    const QString account = QStringLiteral("'%1'@'%'").arg(user);
    accounts << account;
    // The rights cover this one database. The account cannot read the server's account tables,
    // which is what the second half of the test depends on.
    clientOk(QString(), QStringLiteral("CREATE USER %1 IDENTIFIED BY '%2'; GRANT ALL ON `%3`.* TO %1").arg(account, password, db));
    clientOk(db, QStringLiteral("CREATE TABLE t (id INT PRIMARY KEY, v VARCHAR(10)); INSERT INTO t VALUES (1, 'one'), (2, 'two')"));
    const QString rows = clientOk(db, QStringLiteral("SELECT * FROM t ORDER BY id"));

    // An administrator's full backup names the accounts of this database only.
    conn = connect(db);
    TMyDump admin;
    admin.SetConnection(conn.get());
    admin.SetObjects(TMyDumpObjects(doDatabase) | doUsers | doTables | doData);
    admin.Backup();
    const QString adminText = admin.SQL().join(QLatin1Char('\n'));
    EXPECT_TRUE(adminText.contains(QStringLiteral("`%1`@`%`").arg(user))) << adminText.toStdString();
    // Accounts with rights on the whole server must stay out: neither root nor the account the
    // tests run under belongs to this database.
    EXPECT_FALSE(adminText.contains(QStringLiteral("`root`@"))) << adminText.toStdString();
    EXPECT_FALSE(adminText.contains(QStringLiteral("`%1`@").arg(testenv::mariaDb().user))) << adminText.toStdString();

    // The owner's own backup: no account list to read, the accounts are left out with a note.
    TMyConnection owner;
    {
        const auto m = testenv::mariaDb();
        owner.SetServer(m.host);
        owner.SetPort(m.port);
        owner.SetUsername(user);
        owner.SetPassword(password);
        owner.SetDatabase(db);
        owner.Open();
    }
    // With DROP the owner's script removes and creates the database again. Without it the database
    // still exists when the script runs, so its CREATE must accept that, and only the table is
    // missing.
    for (bool drop : {true, false}) {
        SCOPED_TRACE(drop ? "with DROP" : "without DROP");
        TMyDump dump;
        dump.SetConnection(&owner);
        dump.SetObjects(TMyDumpObjects(doDatabase) | doUsers | doTables | doData);
        dump.Options().AddDrop = drop;
        const QString file = tmp.filePath(QStringLiteral("own.sql"));
        dump.BackupToFile(file);
        EXPECT_TRUE(dump.Messages().join(QLatin1Char(' ')).contains(QStringLiteral("accounts are left out"))) << dump.Messages().join(QLatin1Char(' ')).toStdString();
        QString errors;
        if (!drop)
            clientOk(db, QStringLiteral("DROP TABLE t")); // the database itself stays
        // Restored as the owner and not as the administrator: a statement that needs wider rights
        // would fail here.
        EXPECT_TRUE(clientAs(user, password, readFile(file), &errors)) << errors.toStdString() << readFile(file).toStdString();
        EXPECT_EQ(clientOk(db, QStringLiteral("SELECT * FROM t ORDER BY id")), rows);
    }
    owner.Close();
}

TEST_F(DumpServer, SequencesComeBeforeTheirTablesAndEventsAfterTheRows)
{
    const QString db = newDatabase(QStringLiteral("dump_seq"));
    // The names are chosen against the alphabet: `a_t` sorts before `z_seq` but needs it for its
    // default, and `a_ev` sorts before both. The event is disabled and dated far ahead, so it
    // cannot add its row 99 during the test.
    clientOk(db, QStringLiteral("CREATE SEQUENCE z_seq START WITH 100;"
                                "CREATE TABLE a_t (id INT DEFAULT NEXTVAL(z_seq), v INT);"
                                "INSERT INTO a_t (v) VALUES (1), (2);"
                                "CREATE EVENT a_ev ON SCHEDULE AT '2037-01-01 00:00:00' ON COMPLETION PRESERVE DISABLE"
                                " DO INSERT INTO a_t (v) VALUES (99);"));
    conn = connect(db);
    TMyDump dump;
    dump.SetConnection(conn.get());
    dump.SetObjects(everything());
    dump.Backup();
    const QStringList& sql = dump.SQL();
    // Gives the index of the first line that starts with the text, or -1.
    const auto at = [&sql](const QString& start) {
        for (int i = 0; i < sql.size(); ++i)
            if (sql.at(i).startsWith(start))
                return i;
        return -1;
    };
    const int sequence = at(QStringLiteral("CREATE SEQUENCE `z_seq`")), table = at(QStringLiteral("CREATE TABLE `a_t`"));
    const int rows = at(QStringLiteral("INSERT INTO `a_t`")), event = at(QStringLiteral("DROP EVENT IF EXISTS `a_ev`"));
    // A sequence that was not found would be -1 and pass the "comes before the table" check, so
    // its presence is settled first.
    ASSERT_GE(sequence, 0);
    EXPECT_LT(sequence, table);
    EXPECT_GT(event, rows);
    const QString target = dumpAndRestore(dump, QStringLiteral("dump_seq_r"));
    EXPECT_EQ(clientOk(target, QStringLiteral("SELECT id, v FROM a_t ORDER BY v")), clientOk(db, QStringLiteral("SELECT id, v FROM a_t ORDER BY v")));
}

// Text of every character set the server has, with bytes that are invalid or unmappable in it
// (or that map one way only), comes back byte for byte through the client and our runner.
TEST_F(DumpServer, EveryStoredByteOfEveryCharacterSetComesBack)
{
    const QString src = newDatabase(QStringLiteral("dump_allcs"));
    conn = connect(src);
    // Outside strict mode the server stores what it can of a doubtful value with a warning, where
    // strict mode would refuse the row.
    conn->ExecSQL(QStringLiteral("SET SESSION sql_mode = ''"));
    // `binary` is left out because a VARCHAR in it becomes a VARBINARY, which holds no text.
    const QStringList charsets = clientOk(QString(), QStringLiteral(
        "SELECT CHARACTER_SET_NAME FROM information_schema.CHARACTER_SETS WHERE CHARACTER_SET_NAME <> 'binary' ORDER BY 1"))
                                     .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_GT(charsets.size(), 30);
    const char* values[] = {"C3A9", "7F1A", "5C", "7E", "98", "FF", "EFBBBF61", "81", "8140", "A1A1", "00", "0D0A27",
                            "D800", "FEFF0041", "0000D800", "0000FEFF", "D83DDE00", "E282AC", "F09F9880", "405B5D5E607B7C7D"};
    for (const QString& cs : charsets) {
        conn->ExecSQL(QStringLiteral("CREATE TABLE `t_%1` (id INT PRIMARY KEY, v VARCHAR(40) CHARACTER SET %1)").arg(cs));
        int id = 0;
        // The bytes as they are where the server takes them, else as it stores them from binary.
        for (const char* hex : values) {
            // Counted before the try, so the second attempt uses the same id as the one that
            // failed and each value keeps its place in every table.
            ++id;
            try {
                conn->ExecSQL(QStringLiteral("INSERT INTO `t_%1` VALUES (%2, _%1 X'%3')").arg(cs).arg(id).arg(QLatin1String(hex)));
            } catch (const std::exception&) {
                conn->ExecSQL(QStringLiteral("INSERT INTO `t_%1` VALUES (%2, X'%3')").arg(cs).arg(id).arg(QLatin1String(hex)));
            }
        }
    }
    // Collects each table as hex, so that the stored bytes are compared and not a converted text
    // in which two different values could look alike. NULL is written as 'null' to keep it apart
    // from an empty string.
    auto stored = [&](const QString& db) {
        QString all;
        for (const QString& cs : charsets)
            all += cs + QLatin1Char(':') + clientOk(db, QStringLiteral("SELECT id, IFNULL(HEX(v), 'null') FROM `t_%1` ORDER BY id").arg(cs));
        return all;
    };
    const QString expected = stored(src);
    TMyDump dump;
    dump.SetConnection(conn.get());
    dump.SetObjects(TMyDumpObjects(doTables) | doData);
    const QString dst = dumpAndRestore(dump, QStringLiteral("dump_allcs_r"));
    EXPECT_EQ(stored(dst).toStdString(), expected.toStdString());

    // Fills the dump's line list for runnerRestore, which reads SQL() and not the file.
    dump.Backup();
    const QString dst2 = runnerRestore(dump, QStringLiteral("dump_allcs_s"));
    EXPECT_EQ(stored(dst2).toStdString(), expected.toStdString());
}

TEST_F(DumpServer, AStructureOnlyDumpReadsBackTheSameUnderAnyMode)
{
    // SHOW CREATE writes backslashes escaped: a script replayed where the session has
    // NO_BACKSLASH_ESCAPES reads them back only if the script sets its mode itself.
    const QString src = newDatabase(QStringLiteral("dump_mode"));
    clientOk(src, "CREATE TABLE t (v VARCHAR(10) DEFAULT 'a\\\\b' COMMENT 'c:\\\\', w VARCHAR(10) DEFAULT 'it''s')");
    conn = connect(src);
    for (const QString& mode : {QStringLiteral("NO_BACKSLASH_ESCAPES"), QStringLiteral("ANSI"),
                                QStringLiteral("NO_BACKSLASH_ESCAPES,ANSI_QUOTES")}) {
        SCOPED_TRACE(mode.toStdString());
        TMyDump dump;
        dump.SetConnection(conn.get());
        dump.SetObjects(doTables);
        const QString file = tmp.filePath(QStringLiteral("mode.sql"));
        dump.BackupToFile(file);
        const QString target = newDatabase(QStringLiteral("dump_mode_t"));
        bool ok = false;
        QString errors;
        // The mode is set in the same client session, ahead of the dump, so the script starts
        // under it just as it would on a server configured that way.
        client(target, "SET SESSION sql_mode='" + mode.toUtf8() + "';\n" + readFile(file), &ok, &errors);
        ASSERT_TRUE(ok) << errors.toStdString();
        EXPECT_EQ(clientOk(target, "SHOW CREATE TABLE t"), clientOk(src, "SHOW CREATE TABLE t"));
    }
}

TEST_F(DumpServer, StructuresReadSideBySideMatchOneSession)
{
    // Several sessions read the CREATE statements in batches: the text is the one a single
    // session writes, for odd names and sequences too, and a table that cannot be read is left
    // out alike (the batch goes on after it).
    const QString db = newDatabase(QStringLiteral("dump_par"));
    // Semicolons inside a name and a comment, a backquote in a name and letters outside ASCII: a
    // batch of statements split or quoted carelessly would break on these.
    QString sql = QStringLiteral("CREATE SEQUENCE s0 START WITH 5; CREATE TABLE `we;ird``n` (a INT COMMENT 'x;y');"
                                 "CREATE TABLE `ünï` (b VARCHAR(5) DEFAULT 'é');");
    // Names run from t00 to t19 and the column widths from 1 to 20, so each table has its own text
    // and results assigned to the wrong table would show.
    for (int i = 0; i < 20; ++i)
        sql += QStringLiteral("CREATE TABLE t%1 (id INT PRIMARY KEY, v VARCHAR(%2));").arg(i, 2, 10, QLatin1Char('0')).arg(i + 1);
    clientOk(db, sql);
    conn = connect(db);
    // Runs one dump with the given number of reading sessions. An incomplete run is expected for
    // the list with a missing table, so that exception is swallowed and its messages are handed
    // back for comparison. The lambda returns a copy of the lines, which outlives the local dump.
    const auto dumpWith = [&](int sessions, const QString& names, QStringList* messages) {
        TMyDump dump;
        dump.SetConnection(conn.get());
        dump.SetDatabase(db);
        dump.SetObjects(TMyDumpObjects(doTables) | doViews);
        dump.Options().ReadConnections = sessions;
        if (!names.isEmpty())
            dump.SetTableNames(names);
        try {
            dump.Backup();
        } catch (const EMyDumpIncomplete&) {
        }
        *messages = dump.Messages();
        return dump.SQL();
    };
    QStringList oneMessages, fourMessages;
    const QStringList one = dumpWith(1, QString(), &oneMessages);
    EXPECT_TRUE(one.join(QLatin1Char('\n')).contains(QStringLiteral("CREATE TABLE `we;ird``n`")));
    EXPECT_TRUE(one.join(QLatin1Char('\n')).contains(QStringLiteral("CREATE SEQUENCE `s0`")));
    EXPECT_EQ(dumpWith(4, QString(), &fourMessages), one);
    EXPECT_EQ(fourMessages, oneMessages);

    // Puts `missing` after t09, so that tables follow it and the reading has to carry on past the
    // failure. The final comma and space are chopped off when the list is used.
    QString names;
    for (int i = 0; i < 20; ++i)
        names += QStringLiteral("t%1, ").arg(i, 2, 10, QLatin1Char('0')) + (i == 9 ? QStringLiteral("missing, ") : QString());
    const QStringList listedOne = dumpWith(1, names.chopped(2), &oneMessages);
    ASSERT_EQ(oneMessages.size(), 1);
    EXPECT_TRUE(oneMessages[0].startsWith(QStringLiteral("TABLE `missing` left out: ")));
    // The last table of the list, well after the missing one, must still be there.
    EXPECT_TRUE(listedOne.join(QLatin1Char('\n')).contains(QStringLiteral("CREATE TABLE `t19`")));
    EXPECT_EQ(dumpWith(4, names.chopped(2), &fourMessages), listedOne);
    EXPECT_EQ(fourMessages, oneMessages);
}
