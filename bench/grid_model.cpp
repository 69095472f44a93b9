// Opening a 1,000,000-row result in the results grid: time to the first 100 rows and to the
// last row, and the memory the grid's model holds, side by side with the command-line client
// (mariadb --batch --quick -e) reading the same rows. Server settings come from the
// TESSALY_TEST_MYSQL_* variables. Arguments: [rows, default 1000000] [rounds, default 3].
// Not run by ctest.
#include "data/FrameData.h"
#include "data/GridModel.h"
#include "driver/MyConnection.h"
#include "driver/MySQLText.h"
#include "BenchSupport.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QStandardPaths>
#include <QTableView>

#include <cstdio>


int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QStandardPaths::setTestModeEnabled(true);
    QApplication app(argc, argv);
    const int rows = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 1000000;
    const int rounds = argc > 2 ? qMax(1, QString::fromLocal8Bit(argv[2]).toInt()) : 3;
    const bench::Server server;
    const QString database = QStringLiteral("tessaly_bench_grid_%1").arg(QCoreApplication::applicationPid());
    TMyConnection conn;
    if (!bench::createMixedTable(conn, server, database, rows))
        return 1;
    const QString sql = QStringLiteral("SELECT * FROM mixed");
    const QString client = QStandardPaths::findExecutable(QStringLiteral("mariadb"));

    double clientMs = -1, firstMs = -1, lastMs = -1;
    int loaded = 0;
    double perRow = 0, rawPerRow = 0;
    for (int round = 0; round < rounds; ++round) {
        if (!client.isEmpty()) {
            const double ms = bench::runClientQuick(client, server, database, sql);
            if (ms >= 0 && (clientMs < 0 || ms < clientMs))
                clientMs = ms;
        }

        // The grid, shown: the first screen arrives, then the rest is read in the background.
        TframeData frame;
        frame.setConnection(&conn);
        frame.resize(1000, 700);
        frame.show();
        bool first = false, failed = false;
        QObject::connect(&frame, &TframeData::finished, &frame, [&](qint64) { first = true; });
        QObject::connect(&frame, &TframeData::failed, &frame,
                         [&](int, const QString& m, qint64) { failed = true; std::fprintf(stderr, "%s\n", qPrintable(m)); });
        QElapsedTimer t;
        t.start();
        frame.runStatement(sql);
        while (!first && !failed)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
        const double f = double(t.nsecsElapsed()) / 1e6;
        if (failed)
            return 1;
        frame.fetchAll();
        while (frame.canFetchMore())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
        const double l = double(t.nsecsElapsed()) / 1e6;
        if (firstMs < 0 || f < firstMs)
            firstMs = f;
        if (lastMs < 0 || l < lastMs)
            lastMs = l;
        const TGridModel* model = frame.model();
        loaded = model->loadedRows();
        qint64 raw = 0;
        for (int r = 0; r < loaded; ++r)
            for (int c = 0; c < model->columnCount(); ++c) {
                const char* data;
                qsizetype length;
                if (model->raw(r, c, &data, &length))
                    raw += length;
            }
        perRow = loaded ? double(model->memoryUsed()) / loaded : 0;
        rawPerRow = loaded ? double(raw) / loaded : 0;
        // The view scrolled to the end paints without waiting.
        QElapsedTimer s;
        s.start();
        frame.tableView()->scrollToBottom();
        QCoreApplication::processEvents();
        if (round == rounds - 1)
            std::printf("scroll to the last row:   %.1f ms\n", double(s.nsecsElapsed()) / 1e6);
    }

    std::printf("rows:                     %d (rounds, best kept: %d)\n", loaded, rounds);
    std::printf("grid, first 100 rows:     %.1f ms (aim: < 200 ms)\n", firstMs);
    std::printf("grid, last row:           %.0f ms\n", lastMs);
    if (clientMs >= 0) {
        std::printf("mariadb --batch --quick:  %.0f ms\n", clientMs);
        std::printf("first rows / client:      %.3f\n", firstMs / clientMs);
        std::printf("last row / client:        %.2f (aim: <= 1.00)\n", lastMs / clientMs);
    } else {
        std::printf("mariadb client not found: no comparison\n");
    }
    bench::printMemory("model memory per row:", perRow, rawPerRow);

    bench::dropDatabase(conn, database);
    return 0;
}
