// Opening a 1,000,000-row result in the results grid: time to the first screen painted (from
// sending the query, and from the result's first packet) and to the last row, and the memory
// the grid's model holds, side by side with the command-line client (mariadb --batch --quick
// -e) reading the same rows; then the same for wide rows (20 columns of mixed types with long
// VARCHAR and TEXT values, about 1 kB a row). Server settings come from the TESSALY_TEST_MYSQL_*
// variables. Arguments: [rows, default 1000000] [rounds, default 3] [wide rows, default 100000;
// 0 leaves them out]. Not run by ctest.
#include "data/FrameData.h"
#include "data/GridModel.h"
#include "driver/MyConnection.h"
#include "driver/MySQLText.h"
#include "BenchSupport.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QFile>
#include <QStandardPaths>
#include <QTableView>

#include <chrono>
#include <functional>
#include <cstdio>


namespace {

/// Calls `seen` on every paint event of a widget.
class TPaintWatch : public QObject {
public:
    TPaintWatch(QWidget* widget, std::function<void()> seen) : m_seen(std::move(seen)) { widget->installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            m_seen();
        return false;
    }

private:
    std::function<void()> m_seen;
};

qint64 steadyNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

/// Child mode: the grid shown, the query run, the first screen waited for and painted, and
/// then every row read; writes "first-after-sending-ms first-after-first-packet-ms last-row-ms"
/// to `reportFile`. Waits on the grid's own signals (no polling), so the times are those the
/// user sees. The first packet's time is when the grid's worker had read the result's header
/// and its first rows (the grid's clock, taken as the statement returns).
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
    // The window is on screen before the query is sent, as it is when a user runs one.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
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
    // Set by the first paint of the cells once rows are there (the event loop returns from
    // that paint before the time is taken).
    bool painted = false;
    TPaintWatch watch(frame.tableView()->viewport(), [&] {
        if (frame.RecordCount() > 0)
            painted = true;
    });
    const qint64 sent = steadyNs();
    frame.runStatement(sql);
    first.exec();
    if (failed)
        return 1;
    // The first screen counts once the rows are painted: the paint that follows their arrival.
    while (!painted)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    const qint64 shown = steadyNs();
    const qint64 arrived = frame.model()->columns() ? frame.model()->columns()->arrivedNs : sent;
    frame.fetchAll();
    if (frame.canFetchMore())
        last.exec();
    const double lastMs = double(steadyNs() - sent) / 1e6;
    if (failed)
        return 1;
    QFile report(reportFile);
    if (report.open(QIODevice::WriteOnly))
        report.write(QByteArray::number(double(shown - sent) / 1e6, 'f', 3) + ' '
                     + QByteArray::number(double(shown - arrived) / 1e6, 'f', 3) + ' '
                     + QByteArray::number(lastMs, 'f', 3) + '\n');
    return 0;
}

/// The table `wide` of `rows` rows: 20 columns of mixed types, two long VARCHARs and a TEXT
/// whose lengths vary from row to row, some NULLs.
bool createWideTable(TMyConnection& conn, int rows)
{
    try {
        conn.ExecSQL(QStringLiteral(
            "CREATE TABLE wide (id INT PRIMARY KEY, i INT, big BIGINT, amount DECIMAL(14,4), ratio DOUBLE, "
            "f FLOAT, day DATE, created DATETIME, changed TIMESTAMP NULL, t TIME, tiny TINYINT, small SMALLINT, "
            "code CHAR(10), kind ENUM('alpha','beta','gamma'), title VARCHAR(255), summary VARCHAR(1000), "
            "body TEXT, note VARCHAR(50) NULL, flag BIT(1), ustamp BIGINT UNSIGNED)"));
        conn.ExecSQL(QStringLiteral(
            "INSERT INTO wide SELECT seq, CAST(seq AS SIGNED) * 7 - 500000, seq * 1000003, seq / 3, seq / 7, seq / 11, "
            "'2020-01-01' + INTERVAL seq % 3000 DAY, '2024-01-01 00:00:00' + INTERVAL seq SECOND, "
            "IF(seq % 5 = 0, NULL, '2023-06-01 12:00:00' + INTERVAL seq MINUTE), SEC_TO_TIME(seq % 86400), "
            "seq % 100, seq % 30000, LPAD(seq, 10, '0'), ELT(1 + seq % 3, 'alpha', 'beta', 'gamma'), "
            "CONCAT('Title of row ', seq, ' ', REPEAT('words and more ', 4 + seq % 8)), "
            "CONCAT(REPEAT('A summary with \\t tabs, quotes '' and numbers 0123456789. ', 4 + seq % 6), seq), "
            "CONCAT(REPEAT('The body text of a long document, with several clauses; ', 8 + seq % 12), seq), "
            "IF(seq % 3 = 0, NULL, CONCAT('note ', seq)), seq % 2, seq * 4294967311 "
            "FROM seq_1_to_%1").arg(rows));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "setup failed: %s\n", e.what());
        return false;
    }
    return true;
}

/// The grid and the client, as whole processes in turns, reading `sql` to its last row;
/// prints both sides with the first-screen times.
void compareWithClient(const QString& client, const QString& database, const QString& sql, int rounds)
{
    const QString report = QStringLiteral("%1/grid_times_%2.txt").arg(QDir::tempPath()).arg(QCoreApplication::applicationPid());
    std::vector<double> firstTimes, fromPacketTimes;
    const QStringList clientArgs = bench::clientServerArgs() +
                                   QStringList{QStringLiteral("--batch"), QStringLiteral("--quick"),
                                               QStringLiteral("-D"), database, QStringLiteral("-e"), sql};
    const auto runs = bench::alternate(rounds, {[&] {
                                                    const bench::ChildRun run = bench::runSelf(
                                                        {QStringLiteral("--grid"), database, sql, report});
                                                    QFile f(report);
                                                    if (f.open(QIODevice::ReadOnly)) {
                                                        const QList<QByteArray> times = f.readAll().split(' ');
                                                        firstTimes.push_back(times.value(0).toDouble());
                                                        fromPacketTimes.push_back(times.value(1).toDouble());
                                                    }
                                                    return run;
                                                },
                                                [&] { return bench::runMeasured(client, clientArgs); }});
    QFile::remove(report);
    if (!runs.empty())
        bench::printRatio("grid, last row", runs[0], "mariadb --batch --quick", runs[1], 0.9);
    if (!firstTimes.empty()) {
        std::printf("  grid, first screen painted, after the query is sent: median %.1f ms (spread %.1f-%.1f)\n",
                    bench::median(firstTimes), *std::min_element(firstTimes.begin(), firstTimes.end()),
                    *std::max_element(firstTimes.begin(), firstTimes.end()));
        std::printf("  grid, first screen painted, after the first packet (result header and first rows read): "
                    "median %.1f ms (spread %.1f-%.1f; aim < 20 ms)\n",
                    bench::median(fromPacketTimes), *std::min_element(fromPacketTimes.begin(), fromPacketTimes.end()),
                    *std::max_element(fromPacketTimes.begin(), fromPacketTimes.end()));
    }
    std::fflush(stdout);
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
    const int wideRows = argc > 3 ? QString::fromLocal8Bit(argv[3]).toInt() : 100000;
    const bench::Server server;
    const QString database = QStringLiteral("tessaly_bench_grid_%1").arg(QCoreApplication::applicationPid());
    TMyConnection conn;
    if (!bench::createMixedTable(conn, server, database, rows))
        return 1;
    const QString sql = QStringLiteral("SELECT * FROM mixed");
    const QString client = QStandardPaths::findExecutable(QStringLiteral("mariadb"));

    // The grid and the client as whole processes in turns; the grid's child writes its
    // first-screen and last-row times to a report file.
    if (!client.isEmpty()) {
        std::printf("%d rows, %d rounds\n", rows, rounds);
        std::fflush(stdout);
        compareWithClient(client, database, sql, rounds);
        if (wideRows > 0) {
            if (!createWideTable(conn, wideRows))
                return 1;
            std::printf("wide rows (20 columns, long VARCHAR and TEXT): %d rows, %d rounds\n", wideRows, rounds);
            std::fflush(stdout);
            compareWithClient(client, database, QStringLiteral("SELECT * FROM wide"), rounds);
        }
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
