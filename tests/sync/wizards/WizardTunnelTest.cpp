// "Copy existing connection" on a main session that reaches the server through the SSH or the
// HTTP tunnel: the copy, and the structure and data runs over it (each opens connections of its
// own through the copy's tunnel), compare, apply and leave nothing to do.
#include "../../driver/DriverTestSupport.h"
#include "../../session/SessionTestSupport.h"
#include "driver/MyConnection.h"
#include "session/ErrorReport.h"
#include "session/SessionConnector.h"
#include "sync/wizards/DataSyncRun.h"
#include "sync/wizards/SchemaCompareRun.h"
#include "sync/wizards/SyncConnection.h"

#include <gtest/gtest.h>

// Seeds two scratch databases that differ in structure and rows, then brings the second in line
// with the first, once per tunnel type. The main connection reads the master, and its copy reads
// and writes the target. The structure run has to be applied before the data run, because the
// target's table lacks column w until then. A last data run is made to fail, to check what stays
// in the target.
TEST(WizardTunnel, CopiedTunnelConnectionsCompareAndApply)
{
    TESSALY_REQUIRE_MARIADB();
    TESSALY_REQUIRE_SSHD();
    const QString url = qEnvironmentVariable("TESSALY_TEST_HTTP_URL");
    if (url.isEmpty()) {
        // On CI a missing server counts as a failure, so the test cannot drop out unnoticed there;
        // elsewhere it is skipped.
        if (testenv::underCi())
            FAIL() << "PHP test server not configured";
        GTEST_SKIP() << "PHP test server not configured";
    }
    const sessiontest::SshServer ssh = sessiontest::sshServer();
    for (const char* route : {"ssh", "http"}) {
        // A failed ASSERT leaves the whole test, not just this pass, so after a failing ssh pass
        // http is not tried. The trace tells which route a message belongs to.
        SCOPED_TRACE(route);
        sessiontest::TempSettings settings;
        ErrorReportCapture errors;
        drivertest::ScratchDatabase master(QStringLiteral("wqx_m")), target(QStringLiteral("wqx_t"));
        {
            auto c = drivertest::newConnection();
            c->Open();
            c->ExecSQL(QStringLiteral("CREATE TABLE `%1`.t (id int PRIMARY KEY, v varchar(20), w int)").arg(master.name()));
            c->ExecSQL(QStringLiteral("INSERT INTO `%1`.t VALUES (1, 'a', 1), (2, 'b', 2)").arg(master.name()));
            // Enough tables for the side-by-side read of the CREATE statements (in batches).
            for (int i = 0; i < 9; ++i)
                c->ExecSQL(QStringLiteral("CREATE TABLE `%1`.x%2 (id int PRIMARY KEY, n varchar(%3) COMMENT 'a;b')")
                               .arg(master.name()).arg(i).arg(i + 1));
            c->ExecSQL(QStringLiteral("CREATE TABLE `%1`.t (id int PRIMARY KEY, v varchar(10))").arg(target.name()));
            // The rows call for all three kinds of change: id 1 is only in the master (insert), id
            // 2 differs (update), id 3 is only in the target (delete).
            c->ExecSQL(QStringLiteral("INSERT INTO `%1`.t VALUES (2, 'old'), (3, 'gone')").arg(target.name()));
        }
        TConnectionProfile p = sessiontest::mariaDbProfile();
        // Wrapped in QByteArray because == on two char pointers would compare addresses, not text.
        if (QByteArray(route) == "ssh") {
            p.UseSSH = true;
            p.SSHServer = ssh.host;
            p.SSHPort = QString::number(ssh.port);
            p.SSHLogin = ssh.user;
            p.SSHPassword = ssh.password;
        } else {
            p.UsePHP = true;
            p.PHPUrl = url;
            p.PHPSecret = qEnvironmentVariable("TESSALY_TEST_HTTP_SECRET");
        }
        TMyConnection main;
        TSessionConnector connector(&main);
        connector.KeyFolder = [&settings] { return settings.dir.filePath(QStringLiteral("keys")); };
        // Nobody is there to answer during a test, so the host key question is accepted here.
        connector.AskHostKey = [](const TSshHostKey&) { return true; };
        ASSERT_TRUE(connector.Connect(p)) << errors.texts().join('\n').toStdString();

        TSyncConnection copy;
        QString why;
        ASSERT_TRUE(copy.CopyExisting(main, &connector, &why)) << why.toStdString() << errors.texts().join('\n').toStdString();
        EXPECT_TRUE(copy.Databases().contains(target.name()));

        TSchemaSide source, dest;
        // The sides hold plain pointers to main and to the copy's connection, so both must stay
        // open until the second structure run is through.
        source.Online = dest.Online = true;
        source.Connection = &main;
        source.Database = master.name();
        dest.Connection = copy.Connection();
        dest.Database = target.name();
        TSchemaCompareRun structure;
        ASSERT_TRUE(structure.Run(source, dest)) << structure.Error().toStdString();
        // The last loop table, x8, has varchar(8 + 1). The semicolon inside its comment must not
        // be taken for the end of a statement.
        EXPECT_TRUE(structure.Script().join('\n').contains(QStringLiteral("`n` VARCHAR(9) COMMENT 'a;b'")))
            << structure.Script().join('\n').toStdString();
        const TSchemaApplyResult applied = structure.Apply(*copy.Connection(), target.name());
        ASSERT_TRUE(applied.Ok) << applied.Message().toStdString();
        // A new run compares the databases afresh, so it sees what the applied script really left
        // behind.
        TSchemaCompareRun again;
        ASSERT_TRUE(again.Run(source, dest)) << again.Error().toStdString();
        EXPECT_FALSE(again.HasChanges()) << again.Script().join('\n').toStdString();

        std::atomic<bool> cancel{false};
        TDataSyncRun data(main, master.name(), *copy.Connection(), target.name());
        ASSERT_TRUE(data.Compare({{"t", "t"}}, cancel, &why)) << why.toStdString();
        // Checked apart from Compare's return value, before anything is written to the target.
        ASSERT_FALSE(data.HasErrors()) << data.SummaryText().toStdString();
        const TDataSyncApplyResult done = data.Apply(cancel);
        ASSERT_TRUE(done.Ok) << done.Report().toStdString();
        // Both sides should give "1|a|1,2|b|2". ORDER BY makes the text independent of read order.
        // CONCAT_WS skips NULLs, so an unfilled w would show as "1|a".
        const QString rows = QStringLiteral("SELECT GROUP_CONCAT(CONCAT_WS('|', id, v, w) ORDER BY id) FROM t");
        EXPECT_EQ(drivertest::scalar(target.name(), rows), drivertest::scalar(master.name(), rows));

        // A pair the target refuses half-way is rolled back whole: the delete before the
        // refused insert leaves nothing behind either.
        {
            auto c = drivertest::newConnection();
            c->Open();
            c->ExecSQL(QStringLiteral("INSERT INTO `%1`.t VALUES (7, 'new', 7)").arg(master.name()));
            c->ExecSQL(QStringLiteral("INSERT INTO `%1`.t VALUES (8, 'extra', 8)").arg(target.name()));
            // Created after row 8 is inserted, which it would otherwise refuse. It fires on
            // inserts only, so deleting row 8 can succeed before inserting row 7 fails.
            c->ExecSQL(QStringLiteral("CREATE TRIGGER `%1`.refuse BEFORE INSERT ON `%1`.t FOR EACH ROW "
                                      "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'refused by trigger'").arg(target.name()));
        }
        TDataSyncRun refused(main, master.name(), *copy.Connection(), target.name());
        ASSERT_TRUE(refused.Compare({{"t", "t"}}, cancel, &why)) << why.toStdString();
        const TDataSyncApplyResult stopped = refused.Apply(cancel);
        EXPECT_FALSE(stopped.Ok);
        EXPECT_TRUE(stopped.Error.contains(QStringLiteral("refused by trigger"))) << stopped.Report().toStdString();
        EXPECT_TRUE(stopped.Error.contains(QStringLiteral("INSERT INTO"))) << stopped.Report().toStdString();
        // A delete that had been kept would give 0 here.
        EXPECT_EQ(drivertest::scalar(target.name(), "SELECT COUNT(*) FROM t WHERE id = 8"), QStringLiteral("1"));
        // Both connections are closed before the tunnels that carry them.
        copy.Close();
        main.Close();
        connector.CloseTunnels();
    }
}
