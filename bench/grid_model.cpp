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
#include <QEventLoop>
#include <QFile>
#include <QStandardPaths>
#include <QTableView>

#include <cstdio>


namespace {

/// Child mode: the grid shown, the query run, the first screen waited for and then every row
/// read; writes "first-rows-ms last-row-ms" to `reportFile`. Waits on the grid's own signals
/// (no polling), so the times are those the user sees.
int gridChild(const QString& database, const QString& sql, const QString& reportFile)
{
    TMyConnection conn;
    try {
        bench::openConnection(conn, bench::Server());
        conn.SetDatabase(database);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "connect failed: %s\n", e.what());
        return 1;
    }
    TframeData frame;
    frame.setConnection(&conn);
    frame.resize(1000, 700);
    frame.show();
    bool failed = false;
    QEventLoop first, last;
    QObject::connect(&frame, &TframeData::finished, &first, [&](qint64) { first.quit(); });
    QObject::connect(&frame, &TframeData::failed, &frame, [&](int, const QString& m, qint64) {
        failed = true;
        std::fprintf(stderr, "%s\n", qPrintable(m));
        first.quit();
        last.quit();
    });
    QObject::connect(&frame, &TframeData::rowCountChanged, &last, [&](int) {
        if (!frame.canFetchMore())
            last.quit();
    });
    QElapsedTimer t;
    t.start();
    frame.runStatement(sql);
    first.exec();
    const double firstMs = double(t.nsecsElapsed()) / 1e6;
    if (failed)
        return 1;
    frame.fetchAll();
    if (frame.canFetchMore())
        last.exec();
    const double lastMs = double(t.nsecsElapsed()) / 1e6;
    if (failed)
        return 1;
    QFile report(reportFile);
    if (report.open(QIODevice::WriteOnly))
        report.write(QByteArray::number(firstMs, 'f', 3) + ' ' + QByteArray::number(lastMs, 'f', 3) + '\n');
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QStandardPaths::setTestModeEnabled(true);
    QApplication app(argc, argv);
    if (argc == 5 && QByteArray(argv[1]) == "--grid")
        return gridChild(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]),
                         QString::fromLocal8Bit(argv[4]));
    const int rows = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 1000000;
    const int rounds = argc > 2 ? qMax(3, QString::fromLocal8Bit(argv[2]).toInt()) : 3;
    const bench::Server server;
    const QString database = QStringLiteral("tessaly_bench_grid_%1").arg(QCoreApplication::applicationPid());
    TMyConnection conn;
    if (!bench::createMixedTable(conn, server, database, rows))
        return 1;
    const QString sql = QStringLiteral("SELECT * FROM mixed");
    const QString client = QStandardPaths::findExecutable(QStringLiteral("mariadb"));

    // The grid and the client as whole processes in turns; the grid's child writes its
    // first-screen and last-row times to a report file.
    const QString report = QStringLiteral("%1/grid_times_%2.txt").arg(QDir::tempPath()).arg(QCoreApplication::applicationPid());
    std::vector<double> firstTimes;
    if (!client.isEmpty()) {
        std::printf("%d rows, %d rounds\n", rows, rounds);
        std::fflush(stdout);
        const QStringList clientArgs = bench::clientServerArgs() +
                                       QStringList{QStringLiteral("--batch"), QStringLiteral("--quick"),
                                                   QStringLiteral("-D"), database, QStringLiteral("-e"), sql};
        const auto runs = bench::alternate(rounds, {[&] {
                                                        const bench::ChildRun run = bench::runSelf(
                                                            {QStringLiteral("--grid"), database, sql, report});
                                                        QFile f(report);
                                                        if (f.open(QIODevice::ReadOnly))
                                                            firstTimes.push_back(f.readAll().split(' ').value(0).toDouble());
                                                        return run;
                                                    },
                                                    [&] { return bench::runMeasured(client, clientArgs); }});
        QFile::remove(report);
        if (!runs.empty())
            bench::printRatio("grid, last row", runs[0], "mariadb --batch --quick", runs[1], 0.9);
        if (!firstTimes.empty())
            std::printf("  grid, first screen after the query is sent: median %.1f ms (spread %.1f-%.1f; aim < 20 ms)\n",
                        bench::median(firstTimes), *std::min_element(firstTimes.begin(), firstTimes.end()),
                        *std::max_element(firstTimes.begin(), firstTimes.end()));
    } else {
        std::printf("mariadb client not found: no comparison\n");
    }

    // Memory the model holds per row, and the scroll to the end, from one more (untimed) run here.
    int loaded = 0;
    double perRow = 0, rawPerRow = 0;
    {
        TframeData frame;
        frame.setConnection(&conn);
        frame.resize(1000, 700);
        frame.show();
        bool done = false, failed = false;
        QEventLoop loop;
        QObject::connect(&frame, &TframeData::finished, &loop, [&](qint64) { done = true; loop.quit(); });
        QObject::connect(&frame, &TframeData::failed, &loop, [&](int, const QString& m, qint64) {
            failed = true;
            std::fprintf(stderr, "%s\n", qPrintable(m));
            loop.quit();
        });
        QObject::connect(&frame, &TframeData::rowCountChanged, &loop, [&](int) {
            if (!frame.canFetchMore())
                loop.quit();
        });
        frame.runStatement(sql);
        if (!done && !failed)
            loop.exec();
        if (failed)
            return 1;
        frame.fetchAll();
        if (frame.canFetchMore())
            loop.exec();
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
        std::printf("scroll to the last row:   %.1f ms\n", double(s.nsecsElapsed()) / 1e6);
    }

    std::printf("rows:                     %d\n", loaded);
    bench::printMemory("model memory per row:", perRow, rawPerRow);

    bench::dropDatabase(conn, database);
    return 0;
}
