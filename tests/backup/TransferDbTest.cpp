// Transfer between two databases of the test server: tables, a view over a later-named table
// and routines, with one object failing in the middle and the rest still copied.
#include "DumpTestSupport.h"
#include "TestEnv.h"

#include "backup/TransferDb.h"
#include "driver/MyConnection.h"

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
