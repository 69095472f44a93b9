// Fetching 100,000 rows of a mixed-type table through the HTTP tunnel (the PHP script served by
// scripts/test-server.sh) side by side with a direct connection, in turns; prints both times and
// the ratio (aim: within 4x). Settings come from the TESSALY_TEST_MYSQL_* and TESSALY_TEST_HTTP_*
// variables. Arguments: [rows, default 100000] [rounds, default 3]. Not run by ctest.
#include "driver/HttpTunnel.h"
#include "driver/MyConnection.h"
#include "driver/MyQuery.h"
#include "driver/MySQLText.h"
#include "BenchSupport.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int rows = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 100000;
    const int rounds = argc > 2 ? qMax(1, QString::fromLocal8Bit(argv[2]).toInt()) : 3;
    const QString url = bench::env("TESSALY_TEST_HTTP_URL");
    const QString secret = bench::env("TESSALY_TEST_HTTP_SECRET");
    if (url.isEmpty() || secret.isEmpty()) {
        std::fprintf(stderr, "TESSALY_TEST_HTTP_URL and TESSALY_TEST_HTTP_SECRET are not set "
                             "(eval \"$(scripts/test-server.sh start)\")\n");
        return 1;
    }
    const QString database =
        QStringLiteral("tessaly_bench_http_%1").arg(QCoreApplication::applicationPid());

    TMyConnection direct;
    if (!bench::createMixedTable(direct, bench::Server(), database, rows))
        return 1;

    THttpTunnelOptions options;
    options.Url = url;
    options.Secret = secret;
    options.TargetHost = direct.Server();
    options.TargetPort = direct.Port();
    options.User = direct.Username();
    options.Password = direct.Password();
    THttpTunnel tunnel;
    QString error;
    if (!tunnel.Open(options, &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    std::unique_ptr<TMyConnection> viaTunnel = direct.CreateCopy();
    viaTunnel->Options().Protocol = mpHttp;
    viaTunnel->SetLocalEndpoint(tunnel.LocalHost(), tunnel.LocalPort());

    const QString sql = QStringLiteral("SELECT * FROM mixed");
    double directMs = -1, tunnelMs = -1;
    int directRows = 0, tunnelRows = 0;
    try {
        viaTunnel->Open();
        for (int round = 0; round < rounds; ++round) {
            const double d = bench::fetchAll(direct, sql, &directRows);
            const double h = bench::fetchAll(*viaTunnel, sql, &tunnelRows);
            if (directMs < 0 || d < directMs)
                directMs = d;
            if (tunnelMs < 0 || h < tunnelMs)
                tunnelMs = h;
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "fetch failed: %s\n", e.what());
    }

    std::printf("rows fetched (direct / tunnel): %d / %d\n", directRows, tunnelRows);
    std::printf("rounds (best time kept):        %d\n", rounds);
    std::printf("direct connection:              %.0f ms\n", directMs);
    std::printf("HTTP tunnel:                    %.0f ms\n", tunnelMs);
    std::printf("time ratio tunnel/direct:       %.2f (aim: <= 4.00)\n",
                directMs > 0 ? tunnelMs / directMs : 0);

    viaTunnel->Close();
    tunnel.Close();
    try {
        direct.ExecSQL(QStringLiteral("DROP DATABASE %1").arg(MySQLText::QuoteIdentifier(database)));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "cleanup failed: %s\n", e.what());
    }
    return directRows == tunnelRows && directRows > 0 ? 0 : 1;
}
