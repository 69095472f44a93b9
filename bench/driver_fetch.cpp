// Fetching 1,000,000 rows of a mixed-type table through TMyQuery, side by side with the
// command-line client (mariadb --batch --quick -e) on the same query. Prints the time ratio and
// the memory held per row against the raw data size. Server settings come from the
// TESSALY_TEST_MYSQL_* variables. Arguments: [rows, default 1000000] [rounds, default 3].
// Not run by ctest.
#include "driver/MyConnection.h"
#include "driver/MyQuery.h"
#include "driver/MySQLText.h"
#include "BenchSupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStandardPaths>

#include <cstdio>


int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int rows = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 1000000;
    const bench::Server server;
    const QString database =
        QStringLiteral("tessaly_bench_fetch_%1").arg(QCoreApplication::applicationPid());
    TMyConnection conn;
    if (!bench::createMixedTable(conn, server, database, rows))
        return 1;
    const QString sql = QStringLiteral("SELECT * FROM mixed");

    // Both sides run in turns, several rounds; the best time of each counts (the machine and
    // the server are shared, so single runs are noisy).
    const int rounds = argc > 2 ? qMax(1, QString::fromLocal8Bit(argv[2]).toInt()) : 3;
    const QString client = QStandardPaths::findExecutable(QStringLiteral("mariadb"));
    double clientMs = -1;
    double driverMs = -1;
    int fetched = 0;
    double perRow = 0;
    double rawPerRow = 0;
    for (int round = 0; round < rounds; ++round) {
        // The client: every row written as text to the null device.
        if (!client.isEmpty()) {
            const double ms = bench::runClientQuick(client, server, database, sql);
            if (ms >= 0 && (clientMs < 0 || ms < clientMs))
                clientMs = ms;
        }

        // The driver: every row read into memory and every value touched.
        qint64 rawBytes = 0;
        qint64 memory = 0;
        const double ms = bench::fetchAll(conn, sql, &fetched, &rawBytes, &memory);
        if (driverMs < 0 || ms < driverMs)
            driverMs = ms;
        perRow = fetched ? double(memory) / fetched : 0;
        rawPerRow = fetched ? double(rawBytes) / fetched : 0;
    }

    std::printf("rows fetched:            %d\n", fetched);
    std::printf("rounds (best time kept): %d\n", rounds);
    std::printf("TMyQuery:                %.0f ms\n", driverMs);
    if (clientMs >= 0) {
        std::printf("mariadb --batch --quick: %.0f ms\n", clientMs);
        std::printf("time ratio driver/client: %.2f (aim: <= 1.00)\n", driverMs / clientMs);
    } else {
        std::printf("mariadb client not found: no comparison\n");
    }
    bench::printMemory("memory held per row:", perRow, rawPerRow);

    bench::dropDatabase(conn, database);
    return 0;
}
