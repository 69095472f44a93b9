// Fetching 100,000 rows of a mixed-type table through the SSH tunnel (the sshd of
// scripts/test-server.sh) side by side with a direct connection, in turns; prints both times and
// the ratio (aim: within 1.5x). Settings come from the TESSALY_TEST_MYSQL_* and
// TESSALY_TEST_SSH_* variables. Arguments: [rows, default 100000] [rounds, default 3].
// Not run by ctest.
#include "driver/MyConnection.h"
#include "driver/MyQuery.h"
#include "driver/MySQLText.h"
#include "driver/SshTunnel.h"
#include "BenchSupport.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <cstdio>


int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int rows = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 100000;
    const int rounds = argc > 2 ? qMax(1, QString::fromLocal8Bit(argv[2]).toInt()) : 3;
    if (bench::env("TESSALY_TEST_SSH_PORT").isEmpty()) {
        std::fprintf(stderr, "TESSALY_TEST_SSH_* are not set (eval \"$(scripts/test-server.sh start)\")\n");
        return 1;
    }
    const QString database = QStringLiteral("tessaly_bench_ssh_%1").arg(QCoreApplication::applicationPid());
    TMyConnection direct;
    if (!bench::createMixedTable(direct, bench::Server(), database, rows))
        return 1;

    // The test server's host key is trusted into a throwaway known-hosts file.
    QTemporaryDir keys;
    TSshTunnelOptions options;
    options.Host = bench::env("TESSALY_TEST_SSH_HOST", QStringLiteral("127.0.0.1"));
    options.Port = bench::env("TESSALY_TEST_SSH_PORT").toInt();
    options.User = bench::env("TESSALY_TEST_SSH_USER");
    options.Password = bench::env("TESSALY_TEST_SSH_PASSWORD");
    options.KnownHostsFile = keys.filePath(QStringLiteral("known_hosts"));
    options.TargetHost = direct.Server();
    options.TargetPort = direct.Port();
    TSshTunnel tunnel;
    QString error;
    if (!tunnel.Open(options, [](const TSshHostKey&) { return true; }, &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    std::unique_ptr<TMyConnection> viaTunnel = direct.CreateCopy();
    viaTunnel->SetLocalEndpoint(tunnel.LocalHost(), tunnel.LocalPort());

    const bool same = bench::compareTunnelFetch(direct, *viaTunnel, QStringLiteral("SELECT * FROM mixed"), rounds,
                                                "SSH tunnel", 1.5);
    tunnel.Close();
    bench::dropDatabase(direct, database);
    return same ? 0 : 1;
}
