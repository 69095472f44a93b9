// Opening a 1,000,000-row result in the results grid: time to the first 100 rows and to the
// last row, and the memory the grid's model holds, side by side with the command-line client
// (mariadb --batch --quick -e) reading the same rows. Server settings come from the
// TESSALY_TEST_MYSQL_* variables. Arguments: [rows, default 1000000] [rounds, default 3].
// Not run by ctest.
#include "data/FrameData.h"
#include "data/GridModel.h"
#include "driver/MyConnection.h"
#include "driver/MySQLText.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTableView>

#include <cstdio>

namespace {

QString env(const char* name, const QString& fallback = QString())
{
    const QString v = qEnvironmentVariable(name);
    return v.isEmpty() ? fallback : v;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QStandardPaths::setTestModeEnabled(true);
    QApplication app(argc, argv);
    const int rows = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 1000000;
    const int rounds = argc > 2 ? qMax(1, QString::fromLocal8Bit(argv[2]).toInt()) : 3;
    const QString host = env("TESSALY_TEST_MYSQL_HOST", QStringLiteral("127.0.0.1"));
    const int port = env("TESSALY_TEST_MYSQL_PORT", QStringLiteral("13306")).toInt();
    const QString user = env("TESSALY_TEST_MYSQL_USER", QStringLiteral("tessaly_test"));
    const QString password = env("TESSALY_TEST_MYSQL_PASSWORD");
    const QString database = QStringLiteral("tessaly_bench_grid_%1").arg(QCoreApplication::applicationPid());

    TMyConnection conn;
    conn.SetServer(host);
    conn.SetPort(port);
    conn.SetUsername(user);
    conn.SetPassword(password);
    try {
        conn.Open();
        conn.ExecSQL(QStringLiteral("CREATE DATABASE %1").arg(MySQLText::QuoteIdentifier(database)));
        conn.SetDatabase(database);
        conn.ExecSQL(QStringLiteral(
            "CREATE TABLE mixed (id INT PRIMARY KEY, name VARCHAR(40), amount DECIMAL(12,2), "
            "created DATETIME, flag TINYINT, ratio DOUBLE, note VARCHAR(20) NULL)"));
        conn.ExecSQL(QStringLiteral(
            "INSERT INTO mixed SELECT seq, CONCAT('customer name ', seq), seq * 1.25, "
            "'2024-01-01 00:00:00' + INTERVAL seq SECOND, seq % 2, seq / 7, "
            "IF(seq % 3 = 0, NULL, 'note') FROM seq_1_to_%1").arg(rows));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "setup failed: %s\n", e.what());
        return 1;
    }
    const QString sql = QStringLiteral("SELECT * FROM mixed");
    const QString client = QStandardPaths::findExecutable(QStringLiteral("mariadb"));

    double clientMs = -1, firstMs = -1, lastMs = -1;
    int loaded = 0;
    double perRow = 0, rawPerRow = 0;
    for (int round = 0; round < rounds; ++round) {
        if (!client.isEmpty()) {
            QProcess p;
            QProcessEnvironment pe = QProcessEnvironment::systemEnvironment();
            pe.insert(QStringLiteral("MYSQL_PWD"), password);  // never on the command line
            p.setProcessEnvironment(pe);
            p.setStandardOutputFile(QProcess::nullDevice());
            QElapsedTimer t;
            t.start();
            p.start(client, {QStringLiteral("--no-defaults"), QStringLiteral("--batch"), QStringLiteral("--quick"),
                             QStringLiteral("-h"), host, QStringLiteral("-P"), QString::number(port),
                             QStringLiteral("-u"), user, QStringLiteral("-D"), database, QStringLiteral("-e"), sql});
            p.waitForFinished(-1);
            const double ms = double(t.nsecsElapsed()) / 1e6;
            if (p.exitCode() != 0)
                std::fprintf(stderr, "client failed: %s\n", p.readAllStandardError().constData());
            else if (clientMs < 0 || ms < clientMs)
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
    std::printf("model memory per row:     %.1f bytes\n", perRow);
    std::printf("raw data per row:         %.1f bytes\n", rawPerRow);
    std::printf("memory ratio:             %.2f (aim: < 2.00)\n", rawPerRow > 0 ? perRow / rawPerRow : 0);

    try {
        conn.ExecSQL(QStringLiteral("DROP DATABASE %1").arg(MySQLText::QuoteIdentifier(database)));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "cleanup failed: %s\n", e.what());
    }
    return 0;
}
