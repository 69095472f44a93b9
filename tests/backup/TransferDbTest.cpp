// Transfer between two databases of the test server: tables, a view over a later-named table
// and routines, with one object failing in the middle and the rest still copied.
#include "DumpTestSupport.h"
#include "TestEnv.h"

#include "backup/TransferDb.h"
#include "driver/MyConnection.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

using namespace dumptest;

TEST(TransferDbServer, TablesViewsRoutinesWithOneFailure)
{
    TESSALY_REQUIRE_MARIADB();
    const QString src = testenv::uniqueDatabaseName(QStringLiteral("xfer_src"));
    const QString dst = testenv::uniqueDatabaseName(QStringLiteral("xfer_dst"));
    clientOk(QString(), QStringLiteral("CREATE DATABASE `%1`; CREATE DATABASE `%2`").arg(src, dst));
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
    TTransferChoice choice;
    choice.Routines = true;
    const QStringList failures = transfer.Run(
        src, {QStringLiteral("a_first"), QStringLiteral("b_view"), QStringLiteral("m_bad"), QStringLiteral("z_last")},
        {QStringLiteral("p")}, choice);
    ASSERT_EQ(failures.size(), 1) << failures.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(failures.at(0).startsWith(QStringLiteral("m_bad: "))) << failures.at(0).toStdString();
    EXPECT_EQ(memo.last(), QStringLiteral("process finished with errors"));
    for (const char* table : {"a_first", "z_last"})
        EXPECT_EQ(clientOk(dst, QStringLiteral("CHECKSUM TABLE %1").arg(QLatin1String(table))).section(QLatin1Char('\t'), 1),
                  clientOk(src, QStringLiteral("CHECKSUM TABLE %1").arg(QLatin1String(table))).section(QLatin1Char('\t'), 1));
    EXPECT_EQ(clientOk(dst, QStringLiteral("SELECT v FROM b_view")), QStringLiteral("x\ty\n"));
    EXPECT_EQ(clientOk(dst, QStringLiteral("CALL p()")), QStringLiteral("1\n"));
    // The target is usable afterwards: no table lock left behind.
    EXPECT_NO_THROW(target->ExecSQL(QStringLiteral("DROP TABLE IF EXISTS other")));
    source.reset();
    target.reset();
    clientOk(QString(), QStringLiteral("DROP DATABASE `%1`; DROP DATABASE `%2`").arg(src, dst));
}

TEST(TransferDbServer, TriggersAndEventsLeftBehindAreNamed)
{
    TESSALY_REQUIRE_MARIADB();
    const QString src = testenv::uniqueDatabaseName(QStringLiteral("xfer_tes"));
    const QString dst = testenv::uniqueDatabaseName(QStringLiteral("xfer_ted"));
    clientOk(QString(), QStringLiteral("CREATE DATABASE `%1`; CREATE DATABASE `%2`").arg(src, dst));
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
    EXPECT_EQ(transfer.NotTransferred, (QStringList{QStringLiteral("TRIGGER `t_stamp`"), QStringLiteral("EVENT `nightly`")}));
    EXPECT_TRUE(memo.join(QLatin1Char('\n')).contains(QStringLiteral("Not transferred"))) << memo.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(clientOk(dst, QStringLiteral("CHECKSUM TABLE t")).section(QLatin1Char('\t'), 1),
              clientOk(src, QStringLiteral("CHECKSUM TABLE t")).section(QLatin1Char('\t'), 1));
    source.reset();
    target.reset();
    clientOk(QString(), QStringLiteral("DROP DATABASE `%1`; DROP DATABASE `%2`").arg(src, dst));
}

TEST(TransferDbServer, TransfersUnderEveryModeOfTheSessions)
{
    TESSALY_REQUIRE_MARIADB();
    // A source database whose name ends a backslash-escaped literal early: read as SQL, the rest
    // of it would drop the database named after it.
    const QString victim = QStringLiteral("xv%1").arg(QCoreApplication::applicationPid());
    const QString src = QStringLiteral("h7x'src\\'; DROP DATABASE `%1`; #").arg(victim);
    const QString srcId = QString(src).replace(QLatin1Char('`'), QStringLiteral("``"));
    clientOk(QString(), QStringLiteral("CREATE DATABASE `%1`; CREATE DATABASE `%2`").arg(srcId, victim));
    clientOk(src, QStringLiteral(
                        "CREATE TABLE `q'uote` (id INT PRIMARY KEY, v VARCHAR(20) DEFAULT 'a\\\\b''c' COMMENT 'x\\\\y',"
                        " b VARBINARY(4));"
                        "INSERT INTO `q'uote` VALUES (1, 'two\\nlines \\\\ \\'', 0x005C0A27), (2, NULL, NULL);"
                        "CREATE VIEW `bs\\v` AS SELECT id, 'p\\\\q' AS l FROM `q'uote`;"
                        "CREATE PROCEDURE `p'r`() SELECT 'r\\\\s' AS v;"));
    const QStringList modes = {QString(), QStringLiteral("NO_BACKSLASH_ESCAPES"), QStringLiteral("ANSI_QUOTES"),
                               QStringLiteral("ANSI")};
    const QString checks = QStringLiteral(
        "SELECT id, HEX(v), HEX(b) FROM `q'uote` ORDER BY id; SELECT id, HEX(l) FROM `bs\\v`; CALL `p'r`();"
        "SELECT COLUMN_DEFAULT, COLUMN_COMMENT FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = DATABASE() "
        "AND COLUMN_NAME = 'v' AND TABLE_NAME = 'q''uote'");
    const QString expected = clientOk(src, checks);
    for (const QString& mode : modes) {
        SCOPED_TRACE(mode.toStdString());
        const QString dst = testenv::uniqueDatabaseName(QStringLiteral("xfer_mode"));
        clientOk(QString(), QStringLiteral("CREATE DATABASE `%1`").arg(dst));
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
        source.reset();
        target.reset();
        clientOk(QString(), QStringLiteral("DROP DATABASE `%1`").arg(dst));
    }
    EXPECT_EQ(clientOk(QString(), QStringLiteral("SHOW DATABASES LIKE '%1'").arg(victim)), victim + QLatin1Char('\n'));
    clientOk(QString(), QStringLiteral("DROP DATABASE `%1`; DROP DATABASE `%2`").arg(srcId, victim));
}
