// Fetching 1,000,000 rows of a mixed-type table through TMyQuery, side by side with the
// command-line client (mariadb --batch --quick -e) on the same query. Both sides are whole
// processes (the driver's side is this program started again with --fetch), taken in turns;
// prints the median time ratio with its spread, both peak memories, and the memory held per
// row against the raw data size. Server settings come from the TESSALY_TEST_MYSQL_* variables.
// Arguments: [rows, default 1000000] [rounds, default 3, at least 3]. Not run by ctest.
#include "driver/MyConnection.h"
#include "driver/MyQuery.h"
#include "driver/MySQLText.h"
#include "BenchSupport.h"

#include <QCoreApplication>
#include <QStandardPaths>

#include <cstdio>

namespace {

const QString kQuery = QStringLiteral("SELECT * FROM mixed");

/// Child mode: every row of the table read into memory and every value touched.
int fetchChild(const QString& database)
{
    try {
        TMyConnection conn;
        bench::openConnection(conn, bench::Server());
        conn.SetDatabase(database);
        int rows = 0;
        bench::fetchAll(conn, kQuery, &rows);
        return rows > 0 ? 0 : 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "fetch failed: %s\n", e.what());
        return 1;
    }
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc == 3 && QByteArray(argv[1]) == "--fetch")
        return fetchChild(QString::fromLocal8Bit(argv[2]));
    const int rows = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 1000000;
    const int rounds = argc > 2 ? qMax(3, QString::fromLocal8Bit(argv[2]).toInt()) : 3;
    const bench::Server server;
    const QString database =
        QStringLiteral("tessaly_bench_fetch_%1").arg(QCoreApplication::applicationPid());
    TMyConnection conn;
    if (!bench::createMixedTable(conn, server, database, rows))
        return 1;

    const QString client = QStandardPaths::findExecutable(QStringLiteral("mariadb"));
    if (client.isEmpty()) {
        std::printf("mariadb client not found: no comparison\n");
    } else {
        std::printf("%d rows, %d rounds\n", rows, rounds);
        std::fflush(stdout);
        const QStringList clientArgs = bench::clientServerArgs() +
                                       QStringList{QStringLiteral("--batch"), QStringLiteral("--quick"),
                                                   QStringLiteral("-D"), database, QStringLiteral("-e"), kQuery};
        const auto runs = bench::alternate(
            rounds, {[&] { return bench::runSelf({QStringLiteral("--fetch"), database}); },
                     [&] { return bench::runMeasured(client, clientArgs); }});
        if (!runs.empty())
            bench::printRatio("TMyQuery", runs[0], "mariadb --batch --quick", runs[1], 1.0);
    }

    // The memory the driver holds per row, from one more (untimed) read in this process.
    int fetched = 0;
    qint64 rawBytes = 0, memory = 0;
    try {
        bench::fetchAll(conn, kQuery, &fetched, &rawBytes, &memory);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "fetch failed: %s\n", e.what());
    }
    std::printf("rows fetched:            %d\n", fetched);
    bench::printMemory("memory held per row:", fetched ? double(memory) / fetched : 0,
                       fetched ? double(rawBytes) / fetched : 0);

    bench::dropDatabase(conn, database);
    return 0;
}
