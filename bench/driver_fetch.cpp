// Fetching 1,000,000 rows of a mixed-type table through TMyQuery, side by side with the
// command-line client (mariadb --batch --quick -e) on the same query. Prints the time ratio and
// the memory held per row against the raw data size. Server settings come from the
// TESSALY_TEST_MYSQL_* variables. Arguments: [rows, default 1000000] [rounds, default 3].
// Not run by ctest.
#include "driver/MyConnection.h"
#include "driver/MyQuery.h"
#include "driver/MySQLText.h"
#include "MixedTable.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int rows = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 1000000;
    const QString host = bench::Env("TESSALY_TEST_MYSQL_HOST", QStringLiteral("127.0.0.1"));
    const int port = bench::Env("TESSALY_TEST_MYSQL_PORT", QStringLiteral("13306")).toInt();
    const QString user = bench::Env("TESSALY_TEST_MYSQL_USER", QStringLiteral("tessaly_test"));
    const QString password = bench::Env("TESSALY_TEST_MYSQL_PASSWORD");
    const QString database =
        QStringLiteral("tessaly_bench_fetch_%1").arg(QCoreApplication::applicationPid());

    TMyConnection conn;
    conn.SetServer(host);
    conn.SetPort(port);
    conn.SetUsername(user);
    conn.SetPassword(password);
    try {
        bench::CreateMixedTable(conn, database, rows);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "setup failed: %s\n", e.what());
        return 1;
    }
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
            QProcess p;
            QProcessEnvironment pe = QProcessEnvironment::systemEnvironment();
            pe.insert(QStringLiteral("MYSQL_PWD"), password);  // never on the command line
            p.setProcessEnvironment(pe);
            p.setStandardOutputFile(QProcess::nullDevice());
            QElapsedTimer t;
            t.start();
            p.start(client, {QStringLiteral("--no-defaults"), QStringLiteral("--batch"),
                             QStringLiteral("--quick"), QStringLiteral("-h"), host,
                             QStringLiteral("-P"), QString::number(port), QStringLiteral("-u"), user,
                             QStringLiteral("-D"), database, QStringLiteral("-e"), sql});
            p.waitForFinished(-1);
            const double ms = double(t.nsecsElapsed()) / 1e6;
            if (p.exitCode() != 0)
                std::fprintf(stderr, "client failed: %s\n", p.readAllStandardError().constData());
            else if (clientMs < 0 || ms < clientMs)
                clientMs = ms;
        }

        // The driver: every row read into memory and every value touched.
        QElapsedTimer t;
        t.start();
        TMyQuery q(&conn);
        q.SetSQL(sql);
        q.Open();
        qint64 rawBytes = 0;
        const int columns = q.FieldCount();
        for (int r = 0; r < q.RecordCount(); ++r)
            for (int c = 0; c < columns; ++c) {
                const char* data;
                qsizetype length;
                if (q.RawData(r, c, &data, &length))
                    rawBytes += length;
            }
        const double ms = double(t.nsecsElapsed()) / 1e6;
        if (driverMs < 0 || ms < driverMs)
            driverMs = ms;
        fetched = q.RecordCount();
        perRow = fetched ? double(q.MemoryUsed()) / fetched : 0;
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
    std::printf("memory held per row:     %.1f bytes\n", perRow);
    std::printf("raw data per row:        %.1f bytes\n", rawPerRow);
    std::printf("memory ratio:            %.2f (aim: < 2.00)\n", rawPerRow > 0 ? perRow / rawPerRow : 0);

    try {
        conn.ExecSQL(QStringLiteral("DROP DATABASE %1").arg(MySQLText::QuoteIdentifier(database)));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "cleanup failed: %s\n", e.what());
    }
    return 0;
}
