// Transfer between two databases of the test server: tables, a view over a later-named table
// and routines, with one object failing in the middle and the rest still copied.
#include "DumpTestSupport.h"
#include "TestEnv.h"

#include "backup/TransferDb.h"
#include "driver/MyConnection.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

using namespace dumptest;

// Runs TTransferDb against a live server, with source and target databases made afresh for the
// tests. Run takes the source database, its tables and views, its routines and a choice. It
// returns one text per failure, while callbacks report log lines and progress. The source session
// usually opens without a default database, since Run is given its name, and the target session's
// default database decides where the copies go. The tests then query both databases and compare
// contents, definitions and messages, covering object order, SQL modes, concurrent writes and a
// connection lost halfway.
class TransferDbServer : public ServerTest {};

// The list passed to Run puts b_view ahead of the z_last it reads and m_bad in the middle, so one
// run shows both that order is worked out and that a failure does not end the run.
TEST_F(TransferDbServer, TablesViewsRoutinesWithOneFailure)
{
    const QString src = newDatabase(QStringLiteral("xfer_src"), QString());
    const QString dst = newDatabase(QStringLiteral("xfer_dst"), QString());
    // The doubled backslash reaches the server as a tab escape, so z_last holds x, a tab and y.
    // The bytes 0x00FF are not valid UTF-8 and start with a zero, so a copy that handled them as
    // text would change them.
    clientOk(src, QStringLiteral(
                      "CREATE TABLE a_first (id INT PRIMARY KEY, b VARBINARY(4));"
                      "INSERT INTO a_first VALUES (1, 0x00FF), (2, NULL);"
                      "CREATE TABLE m_bad (id INT PRIMARY KEY); INSERT INTO m_bad VALUES (1), (2);"
                      "CREATE TABLE z_last (v VARCHAR(5)); INSERT INTO z_last VALUES ('x\\ty');"
                      "CREATE VIEW b_view AS SELECT v FROM z_last;"
                      "CREATE PROCEDURE p() SELECT COUNT(*) FROM z_last;"));
    // On the target, m_bad exists as a view, so dropping and creating the table fails there.
    clientOk(dst, QStringLiteral("CREATE TABLE other (id INT); CREATE VIEW m_bad AS SELECT 1 AS id;"));
    auto source = connect(QString());
    auto target = connect(dst);
    TTransferDb transfer(source.get(), target.get());
    QStringList memo;
    transfer.OnLog = [&](const QString& line) { memo << line; };
    // The progress a window shows: what is being read, then how much of it has been sent.
    QStringList read;
    QList<int> sent;
    // Reading is reported repeatedly for the same object, so a name is noted only the first time;
    // the percentage must stay in range on each call.
    transfer.OnReading = [&](const QString& object, int percent) {
        if (!read.contains(object))
            read << object;
        EXPECT_TRUE(percent >= 0 && percent <= 100) << percent;
    };
    transfer.OnStatement = [&](int percent) { sent << percent; };
    TTransferChoice choice;
    choice.Routines = true;
    const QStringList failures = transfer.Run(
        src, {QStringLiteral("a_first"), QStringLiteral("b_view"), QStringLiteral("m_bad"), QStringLiteral("z_last")},
        {QStringLiteral("p")}, choice);
    // This must be an ASSERT: failures.at(0) further down is out of range on an empty list.
    ASSERT_EQ(failures.size(), 1) << failures.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(read.contains(QStringLiteral("a_first")) && read.contains(QStringLiteral("z_last")))
        << read.join(QLatin1Char(',')).toStdString();
    ASSERT_FALSE(sent.isEmpty());
    // Progress covers the whole run and may not fall back when the next object starts. Once the
    // list is known to be sorted, its first and last values bound the rest.
    EXPECT_TRUE(std::is_sorted(sent.begin(), sent.end()));
    EXPECT_TRUE(sent.first() >= 0 && sent.last() <= 100) << sent.first() << " " << sent.last();
    EXPECT_TRUE(failures.at(0).startsWith(QStringLiteral("m_bad: "))) << failures.at(0).toStdString();
    EXPECT_EQ(memo.last(), QStringLiteral("process finished with errors"));
    // CHECKSUM TABLE prints the qualified table name, a tab and the checksum. The name differs
    // between the databases, so section drops it and only the checksum is compared.
    for (const char* table : {"a_first", "z_last"})
        EXPECT_EQ(clientOk(dst, QStringLiteral("CHECKSUM TABLE %1").arg(QLatin1String(table))).section(QLatin1Char('\t'), 1),
                  clientOk(src, QStringLiteral("CHECKSUM TABLE %1").arg(QLatin1String(table))).section(QLatin1Char('\t'), 1));
    EXPECT_EQ(clientOk(dst, QStringLiteral("SELECT v FROM b_view")), QStringLiteral("x\ty\n"));
    EXPECT_EQ(clientOk(dst, QStringLiteral("CALL p()")), QStringLiteral("1\n"));
    // The target is usable afterwards: no table lock left behind.
    EXPECT_NO_THROW(target->ExecSQL(QStringLiteral("DROP TABLE IF EXISTS other")));
}

// Triggers and events are not copied, and that is no failure: the failure list stays empty while
// NotTransferred and the log name what was left out.
TEST_F(TransferDbServer, TriggersAndEventsLeftBehindAreNamed)
{
    const QString src = newDatabase(QStringLiteral("xfer_tes"), QString());
    const QString dst = newDatabase(QStringLiteral("xfer_ted"), QString());
    // The rows go in before the trigger exists, so the source keeps 'one' in lower case. The event
    // is created disabled, so it cannot empty the table before the checksums are compared.
    clientOk(src, QStringLiteral("CREATE TABLE t (id INT PRIMARY KEY, v VARCHAR(20));"
                                 "INSERT INTO t VALUES (1, 'one'), (2, 'two\\'s');"
                                 "CREATE TRIGGER t_stamp BEFORE INSERT ON t FOR EACH ROW SET NEW.v = UPPER(NEW.v);"
                                 "CREATE EVENT nightly ON SCHEDULE EVERY 1 DAY DISABLE DO DELETE FROM t;"));
    auto source = connect(QString());
    auto target = connect(dst);
    TTransferDb transfer(source.get(), target.get());
    QStringList memo;
    transfer.OnLog = [&](const QString& line) { memo << line; };
    const QStringList failures = transfer.Run(src, {QStringLiteral("t")}, {}, TTransferChoice());
    EXPECT_TRUE(failures.isEmpty()) << failures.join(QLatin1Char('\n')).toStdString();
    // The comparison fixes the order as well as the wording: triggers come before events.
    EXPECT_EQ(transfer.NotTransferred, (QStringList{QStringLiteral("TRIGGER `t_stamp`"), QStringLiteral("EVENT `nightly`")}));
    EXPECT_TRUE(memo.join(QLatin1Char('\n')).contains(QStringLiteral("Not transferred"))) << memo.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(clientOk(dst, QStringLiteral("CHECKSUM TABLE t")).section(QLatin1Char('\t'), 1),
              clientOk(src, QStringLiteral("CHECKSUM TABLE t")).section(QLatin1Char('\t'), 1));
}

// The same awkward objects are copied once per SQL mode, each time into a new database, and must
// answer the same queries with the same output as the source.
TEST_F(TransferDbServer, TransfersUnderEveryModeOfTheSessions)
{
    // A source database whose name ends a backslash-escaped literal early: read as SQL, the rest
    // of it would drop the database named after it.
    const QString victim = QStringLiteral("xv%1").arg(QCoreApplication::applicationPid());
    // If only the quotes were doubled, the name would read src\'' inside a literal. With backslash
    // escapes on, \' is a quote character and the next quote closes the literal, so DROP DATABASE
    // would run and # would hide the rest.
    const QString src = QStringLiteral("h7x'src\\'; DROP DATABASE `%1`; #").arg(victim);
    createDatabase(src, QString());
    createDatabase(victim, QString());
    // After C++ unescaping the server sees 'a\\b''c', which is the default a\b'c. The binary value
    // 0x005C0A27 is a zero byte, a backslash, a line feed and a single quote, the bytes an
    // escaping mistake would damage. The second row checks that NULL stays NULL.
    clientOk(src, QStringLiteral(
                        "CREATE TABLE `q'uote` (id INT PRIMARY KEY, v VARCHAR(20) DEFAULT 'a\\\\b''c' COMMENT 'x\\\\y',"
                        " b VARBINARY(4));"
                        "INSERT INTO `q'uote` VALUES (1, 'two\\nlines \\\\ \\'', 0x005C0A27), (2, NULL, NULL);"
                        "CREATE VIEW `bs\\v` AS SELECT id, 'p\\\\q' AS l FROM `q'uote`;"
                        "CREATE PROCEDURE `p'r`() SELECT 'r\\\\s' AS v;"));
    // The empty string clears sql_mode. NO_BACKSLASH_ESCAPES makes a backslash an ordinary
    // character, and ANSI_QUOTES turns double quotes into identifier quotes; ANSI includes the
    // latter along with other flags.
    const QStringList modes = {QString(), QStringLiteral("NO_BACKSLASH_ESCAPES"), QStringLiteral("ANSI_QUOTES"),
                               QStringLiteral("ANSI")};
    // HEX keeps line feeds and zero bytes from blurring the output, and DATABASE() lets the same
    // text run on source and target. The literal 'q''uote' doubles its quote instead of using a
    // backslash, so it reads alike in every mode.
    const QString checks = QStringLiteral(
        "SELECT id, HEX(v), HEX(b) FROM `q'uote` ORDER BY id; SELECT id, HEX(l) FROM `bs\\v`; CALL `p'r`();"
        "SELECT COLUMN_DEFAULT, COLUMN_COMMENT FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = DATABASE() "
        "AND COLUMN_NAME = 'v' AND TABLE_NAME = 'q''uote'");
    const QString expected = clientOk(src, checks);
    for (const QString& mode : modes) {
        SCOPED_TRACE(mode.toStdString());
        const QString dst = newDatabase(QStringLiteral("xfer_mode"), QString());
        auto source = connect(QString());
        auto target = connect(dst);
        for (TMyConnection* c : {source.get(), target.get()})
            c->ExecSQL(QStringLiteral("SET SESSION sql_mode = '%1'").arg(mode));
        TTransferDb transfer(source.get(), target.get());
        TTransferChoice choice;
        choice.Routines = true;
        const QStringList failures =
            transfer.Run(src, {QStringLiteral("q'uote"), QStringLiteral("bs\\v")}, {QStringLiteral("p'r")}, choice);
        EXPECT_TRUE(failures.isEmpty()) << failures.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(clientOk(dst, checks), expected);
        // The sessions keep their own mode.
        for (TMyConnection* c : {source.get(), target.get()})
            EXPECT_EQ(c->NoBackslashEscapes(), mode == QLatin1String("NO_BACKSLASH_ESCAPES"));
        // Both sessions close before the drop, so neither can still hold a lock on a table of dst.
        source.reset();
        target.reset();
        clientOk(QString(), QStringLiteral("DROP DATABASE `%1`").arg(dst));
    }
    // The victim's name is xv and digits, without LIKE wildcards, so it can match only itself. Its
    // presence shows that no statement ran the tail of the source's name.
    EXPECT_EQ(clientOk(QString(), QStringLiteral("SHOW DATABASES LIKE '%1'").arg(victim)), victim + QLatin1Char('\n'));
}

// A sequence-default table that sorts before its sequence, views over views and a routine naming
// its own database: the copy in another database of the same server uses only its own objects.
TEST_F(TransferDbServer, DefinitionsNameTheTargetDatabaseInDependencyOrder)
{
    const QString src = newDatabase(QStringLiteral("xfer_seq"), QString());
    const QString dst = newDatabase(QStringLiteral("xfer_sqd"), QString());
    // Creating in list order would fail twice: a_tbl needs z_seq and a_v2 needs v1, both named
    // later. The two inserts take ids 1 and 2, and the procedure names its database outright so
    // that the qualifier has to be rewritten.
    clientOk(src, QStringLiteral("CREATE SEQUENCE z_seq;"
                                 "CREATE TABLE a_tbl (id INT PRIMARY KEY DEFAULT NEXTVAL(z_seq), v INT);"
                                 "INSERT INTO a_tbl (v) VALUES (10), (20);"
                                 "CREATE VIEW v1 AS SELECT id, v FROM a_tbl;"
                                 "CREATE VIEW a_v2 AS SELECT SUM(v) AS s FROM v1;"
                                 "CREATE PROCEDURE p() SELECT COUNT(*) FROM %1.a_tbl;").arg(src));
    auto source = connect(QString());
    auto target = connect(dst);
    TTransferDb transfer(source.get(), target.get());
    QStringList memo;
    transfer.OnLog = [&](const QString& line) { memo << line; };
    TTransferChoice choice;
    choice.Routines = true;
    const QStringList failures = transfer.Run(
        src, {QStringLiteral("a_tbl"), QStringLiteral("a_v2"), QStringLiteral("v1"), QStringLiteral("z_seq")},
        {QStringLiteral("p")}, choice);
    EXPECT_TRUE(failures.isEmpty()) << failures.join(QLatin1Char('\n')).toStdString() << "\n"
                                    << memo.join(QLatin1Char('\n')).toStdString();
    const QString create = clientOk(dst, QStringLiteral("SHOW CREATE TABLE a_tbl"));
    EXPECT_TRUE(create.contains(QStringLiteral("nextval(`%1`.`z_seq`)").arg(dst))) << create.toStdString();
    EXPECT_FALSE(create.contains(src)) << create.toStdString();
    // New rows on the target take the target's sequence (copied at the source's first value not
    // cached, 1001), never the source's (whose cache would give 3); the source's is left alone.
    const QString before = clientOk(src, QStringLiteral("SELECT next_not_cached_value FROM z_seq"));
    // Pins the premise of the next checks: MariaDB caches 1000 sequence values by default, so
    // after ids 1 and 2 the values 3 to 1000 are still cached and 1001 is the first one not
    // cached.
    ASSERT_EQ(before, QStringLiteral("1001\n"));
    clientOk(dst, QStringLiteral("INSERT INTO a_tbl (v) VALUES (30)"));
    EXPECT_EQ(clientOk(dst, QStringLiteral("SELECT id FROM a_tbl WHERE v = 30")), before);
    EXPECT_EQ(clientOk(src, QStringLiteral("SELECT next_not_cached_value FROM z_seq")), before);
    // 10 + 20 + 30 = 60 includes the row just added on the target. Views still reading the source
    // would give 30.
    EXPECT_EQ(clientOk(dst, QStringLiteral("SELECT s FROM a_v2")), QStringLiteral("60\n"));
    const QString proc = clientOk(dst, QStringLiteral("SHOW CREATE PROCEDURE p"));
    // Only the qualifier changes: the unquoted source name becomes the quoted target name, and
    // a_tbl stays as it was written.
    EXPECT_TRUE(proc.contains(QStringLiteral("`%1`.a_tbl").arg(dst))) << proc.toStdString();
    // Two copied rows and the new one make 3, where the source's table would count 2.
    EXPECT_EQ(clientOk(dst, QStringLiteral("CALL p()")), QStringLiteral("3\n"));
}

// Money moves between two tables while they are copied: the copy shows one moment of the
// source, so the total on the target is the total the writer keeps.
TEST_F(TransferDbServer, TablesComeFromOneSnapshotUnderConcurrentWrites)
{
    const QString src = newDatabase(QStringLiteral("xfer_snp"), QString());
    const QString dst = newDatabase(QStringLiteral("xfer_snd"), QString());
    // The seq_1_to_40000 tables come from MariaDB's sequence engine. Two tables of 40000 rows at
    // 1000 each hold 80000000 in total, and pad makes the rows longer so that copying takes time.
    // InnoDB supplies the transactions and consistent reads this test rests on.
    clientOk(src, QStringLiteral("CREATE TABLE acct_a (id INT PRIMARY KEY, bal BIGINT, pad CHAR(200)) ENGINE=InnoDB;"
                                 "CREATE TABLE acct_b (id INT PRIMARY KEY, bal BIGINT, pad CHAR(200)) ENGINE=InnoDB;"
                                 "INSERT INTO acct_a SELECT seq, 1000, 'x' FROM seq_1_to_40000;"
                                 "INSERT INTO acct_b SELECT seq, 1000, 'y' FROM seq_1_to_40000;"));
    std::atomic<bool> stop{false};
    std::atomic<int> moves{0};
    std::thread writer([&] {
        // The writer opens its own connection inside the thread, so it shares none with the
        // transfer.
        auto w = connect(src);
        for (int k = 0; !stop.load(); ++k) {
            const int id = 1 + (k * 7919) % 40000;
            // Both updates commit together, so each committed state sums to 80000000. Reading
            // acct_a at one moment and acct_b some moves later would add 7 to the total for every
            // move in between that touched both.
            w->ExecSQL(QStringLiteral("START TRANSACTION"));
            w->ExecSQL(QStringLiteral("UPDATE acct_a SET bal = bal - 7 WHERE id = %1").arg(id));
            // Pairs opposite ends of the tables: for k = 1, id is 7920 in acct_a and 40001 - 7920
            // = 32081 in acct_b.
            w->ExecSQL(QStringLiteral("UPDATE acct_b SET bal = bal + 7 WHERE id = %1").arg(40001 - id));
            w->ExecSQL(QStringLiteral("COMMIT"));
            ++moves;
        }
    });
    // Waits until the writer is known to be committing; otherwise the copy could finish before the
    // first move.
    while (moves.load() < 20)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    auto source = connect(QString());
    auto target = connect(dst);
    TTransferDb transfer(source.get(), target.get());
    const int atStart = moves.load();
    const QStringList failures =
        transfer.Run(src, {QStringLiteral("acct_a"), QStringLiteral("acct_b")}, {}, TTransferChoice());
    const int atEnd = moves.load();
    // The writer is stopped and joined before the checks, because destroying a std::thread that is
    // still joinable ends the process.
    stop = true;
    writer.join();
    EXPECT_TRUE(failures.isEmpty()) << failures.join(QLatin1Char('\n')).toStdString();
    EXPECT_GT(atEnd, atStart); // money moved while the tables were copied
    EXPECT_EQ(clientOk(dst, QStringLiteral("SELECT (SELECT SUM(bal) FROM acct_a) + (SELECT SUM(bal) FROM acct_b)")),
              QStringLiteral("80000000\n"));
}

// An empty or missing target database is refused once, before anything is copied.
TEST_F(TransferDbServer, MissingOrEmptyTargetDatabaseIsRefusedBeforeTheRun)
{
    const QString src = newDatabase(QStringLiteral("xfer_nod"), QString());
    // This is only a name; no database is created under it.
    const QString missing = testenv::uniqueDatabaseName(QStringLiteral("xfer_mis"));
    clientOk(src, QStringLiteral("CREATE TABLE t (id INT); INSERT INTO t VALUES (1);"));
    auto source = connect(QString());
    auto target = connect(QString());
    TTransferDb transfer(source.get(), target.get());
    // TargetProblem judges the name it is given, not the session's default database, which is
    // unset here. The answer is a message, or an empty string when the database can be used, as
    // with src below.
    EXPECT_TRUE(transfer.TargetProblem(missing).contains(QStringLiteral("`%1` does not exist").arg(missing)))
        << transfer.TargetProblem(missing).toStdString();
    EXPECT_TRUE(transfer.TargetProblem(src).isEmpty());
    QStringList memo;
    transfer.OnLog = [&](const QString& line) { memo << line; };
    // Run makes the check itself as well, so a caller that skips TargetProblem still gets a single
    // failure for the whole run instead of one per object.
    const QStringList failures = transfer.Run(src, {QStringLiteral("t")}, {}, TTransferChoice());
    ASSERT_EQ(failures.size(), 1);
    EXPECT_TRUE(failures.at(0).startsWith(QStringLiteral("No target database"))) << failures.at(0).toStdString();
    EXPECT_FALSE(memo.join(QLatin1Char('\n')).contains(QStringLiteral("Transfer .......")));
}

// A database d holding a table d: d.id in a routine or a view is the table's column, which the
// copy in d2 keeps; only the qualifiers naming the database become d2.
TEST_F(TransferDbServer, ATableNamedLikeItsDatabaseKeepsItsColumnReferences)
{
    const QString src = newDatabase(QStringLiteral("xfer_same"), QString());
    const QString dst = newDatabase(QStringLiteral("xfer_same2"), QString());
    // The same word stands for different things here. In f, src.id is a column of table src; in g,
    // src.src.id is database, table and column, and src.f() is a function of the database. A plain
    // text replacement would break the first kind.
    clientOk(src, QStringLiteral("CREATE TABLE %1 (id INT PRIMARY KEY);"
                                 "INSERT INTO %1 VALUES (3), (7);"
                                 "CREATE FUNCTION f() RETURNS INT RETURN (SELECT MAX(%1.id) FROM %1);"
                                 "CREATE FUNCTION g() RETURNS INT RETURN (SELECT MIN(`%1`.`%1`.id) + %1.f() FROM `%1`.%1);"
                                 "CREATE VIEW v AS SELECT %1.id FROM %1 WHERE %1.id > 5;")
                      .arg(src));
    auto source = connect(QString());
    auto target = connect(dst);
    TTransferDb transfer(source.get(), target.get());
    QStringList memo;
    transfer.OnLog = [&](const QString& line) { memo << line; };
    TTransferChoice choice;
    choice.Routines = true;
    const QStringList failures = transfer.Run(src, {src, QStringLiteral("v")}, {QStringLiteral("f"), QStringLiteral("g")}, choice);
    EXPECT_TRUE(failures.isEmpty()) << failures.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(memo.last(), QStringLiteral("process finished without errors"));
    // The copies read the target's table: emptied on the source, they still give its rows.
    clientOk(src, QStringLiteral("DELETE FROM %1").arg(src));
    // f gives the maximum, 7. g adds the minimum to it, 3 + 7 = 10, and the view keeps only the id
    // above 5, which is 7.
    EXPECT_EQ(clientOk(dst, QStringLiteral("SELECT f(), g(); SELECT id FROM v")), QStringLiteral("7\t10\n7\n"));
    const QString body = clientOk(dst, QStringLiteral("SELECT ROUTINE_DEFINITION FROM information_schema.ROUTINES "
                                                      "WHERE ROUTINE_SCHEMA = '%1' AND ROUTINE_NAME = 'g'").arg(dst));
    // In the three-part name the first src becomes dst and the second stays, since the table keeps
    // its name. The function call's qualifier changes too.
    EXPECT_TRUE(body.contains(QStringLiteral("`%1`.`%2`.id").arg(dst, src)) && body.contains(QStringLiteral("`%1`.f()").arg(dst)))
        << body.toStdString();
}

// The target's connection is killed in the middle of a table: the run stops there, naming the
// table and the rows that arrived, and nothing more is sent on a session of its own.
TEST_F(TransferDbServer, ALostTargetConnectionStopsTheRunNamingThePartialTable)
{
    const QString src = newDatabase(QStringLiteral("xfer_kill"), QString());
    const QString dst = newDatabase(QStringLiteral("xfer_kild"), QString());
    clientOk(src, QStringLiteral("CREATE TABLE a_big (id INT AUTO_INCREMENT PRIMARY KEY, pad CHAR(100)) ENGINE=InnoDB;"
                                 "INSERT INTO a_big SELECT seq, REPEAT('p', 100) FROM seq_1_to_3000;"
                                 "CREATE TABLE b_after (e ENUM('x','y')) CHARACTER SET latin1;"
                                 "INSERT INTO b_after VALUES ('y');"));
    auto source = connect(QString());
    auto target = connect(dst);
    // The KILL needs a third session, because it is sent while the other two are in the middle of
    // the transfer.
    auto killer = connect(QString());
    TTransferDb transfer(source.get(), target.get());
    QStringList memo;
    transfer.OnLog = [&](const QString& line) { memo << line; };
    bool inBig = false;
    int statements = 0;
    transfer.OnProgress = [&](const QString& object, int, int) {
        inBig = object == QLatin1String("a_big");
        return true;
    };
    // The counter moves only while a_big is the current object, and the equality test makes the
    // KILL go out once, at the twelfth statement. By then some rows have arrived and others are
    // still to come, which the row counts below confirm.
    transfer.OnStatement = [&](int) {
        if (inBig && ++statements == 12)
            killer->ExecSQL(QStringLiteral("KILL CONNECTION %1").arg(target->ThreadId()));
    };
    const QStringList failures =
        transfer.Run(src, {QStringLiteral("a_big"), QStringLiteral("b_after")}, {}, TTransferChoice());
    // Two tables were asked for but only one failure is expected: b_after was not tried, so it
    // gets no entry.
    ASSERT_EQ(failures.size(), 1) << failures.join(QLatin1Char('\n')).toStdString();
    // The real count is read back from the target and must appear in the message, so the message
    // cannot report rows that were sent but never stored. The trim removes the line end, which
    // would spoil the text comparison.
    const QString arrived = clientOk(dst, QStringLiteral("SELECT COUNT(*) FROM a_big")).trimmed();
    EXPECT_GT(arrived.toInt(), 0);
    EXPECT_LT(arrived.toInt(), 3000);
    EXPECT_TRUE(failures.at(0).startsWith(QStringLiteral("a_big: "))) << failures.at(0).toStdString();
    EXPECT_TRUE(failures.at(0).contains(QStringLiteral("%1 of its 3000 rows arrived").arg(arrived)))
        << failures.at(0).toStdString();
    // Empty output means that b_after was not even created.
    EXPECT_EQ(clientOk(dst, QStringLiteral("SHOW TABLES LIKE 'b_after'")), QString());
    // The session must still be down: a silent reconnect would have let the run carry on in a new
    // session without the settings of the old one.
    EXPECT_FALSE(target->Connected());
    EXPECT_EQ(memo.last(), QStringLiteral("process finished with errors"));
}
