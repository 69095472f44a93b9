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

    const bool same = bench::compareTunnelFetch(direct, *viaTunnel, QStringLiteral("SELECT * FROM mixed"), rounds,
                                                "HTTP tunnel", 4.0);
    tunnel.Close();
    bench::dropDatabase(direct, database);
    return same ? 0 : 1;
}
