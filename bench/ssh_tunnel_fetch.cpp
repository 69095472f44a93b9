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

    const QString sql = QStringLiteral("SELECT * FROM mixed");
    double directMs = -1, tunnelMs = -1;
    int directRows = 0, tunnelRows = 0;
    try {
        viaTunnel->Open();
        for (int round = 0; round < rounds; ++round) {
            const double d = bench::fetchAll(direct, sql, &directRows);
            const double s = bench::fetchAll(*viaTunnel, sql, &tunnelRows);
            directMs = directMs < 0 ? d : qMin(directMs, d);
            tunnelMs = tunnelMs < 0 ? s : qMin(tunnelMs, s);
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "fetch failed: %s\n", e.what());
    }
    std::printf("rows fetched (direct / tunnel): %d / %d\n", directRows, tunnelRows);
    std::printf("rounds (best time kept):        %d\n", rounds);
    std::printf("direct connection:              %.0f ms\n", directMs);
    std::printf("SSH tunnel:                     %.0f ms\n", tunnelMs);
    std::printf("time ratio tunnel/direct:       %.2f (aim: <= 1.50)\n", directMs > 0 ? tunnelMs / directMs : 0);

    viaTunnel->Close();
    tunnel.Close();
    try {
        direct.ExecSQL(QStringLiteral("DROP DATABASE %1").arg(MySQLText::QuoteIdentifier(database)));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "cleanup failed: %s\n", e.what());
    }
    return directRows == tunnelRows && directRows > 0 ? 0 : 1;
}
