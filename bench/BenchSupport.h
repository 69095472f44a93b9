#pragma once
// Shared parts of the benchmarks that read a large mixed-type table: the test server's
// settings, the table, and the command-line client run on the same query.
#include "driver/MyConnection.h"
#include "driver/MyQuery.h"
#include "driver/MySQLText.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>

namespace bench {

/// A line "<field> <n> kB" of a /proc/<pid>/status file, in kB (0 when the process is gone).
inline long procStatusKb(const std::string& statusFile, const char* field)
{
    std::ifstream status(statusFile);
    const std::string prefix = std::string(field) + ':';
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(prefix, 0) == 0)
            return std::stol(line.substr(prefix.size()));
    return 0;
}

/// This process's peak resident memory in kB (since it started or since resetPeak()).
inline long peakKb()
{
    return procStatusKb("/proc/self/status", "VmHWM");
}

/// This process's resident memory now, in kB.
inline long currentKb()
{
    return procStatusKb("/proc/self/status", "VmRSS");
}

/// Starts the peak resident memory afresh from the current size.
inline void resetPeak()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

/// The peak resident memory of another process in kB (0 once it is gone).
inline long processPeakKb(qint64 pid)
{
    return procStatusKb("/proc/" + std::to_string(pid) + "/status", "VmHWM");
}

/// Waits for a started process, reading its peak memory from /proc while it runs (the
/// resource usage of children would count this process's memory too: a forked child starts as
/// a copy of it). Returns the peak in kB.
inline long waitWatchingPeak(QProcess& p)
{
    const qint64 pid = p.processId();
    long peak = 0;
    while (!p.waitForFinished(5))
        peak = std::max(peak, processPeakKb(pid));
    return peak;
}

inline QString env(const char* name, const QString& fallback = QString())
{
    const QString v = qEnvironmentVariable(name);
    return v.isEmpty() ? fallback : v;
}

/// The test server named by the TESSALY_TEST_MYSQL_* variables.
struct Server {
    QString host = env("TESSALY_TEST_MYSQL_HOST", QStringLiteral("127.0.0.1"));
    int port = env("TESSALY_TEST_MYSQL_PORT", QStringLiteral("13306")).toInt();
    QString user = env("TESSALY_TEST_MYSQL_USER", QStringLiteral("tessaly_test"));
    QString password = env("TESSALY_TEST_MYSQL_PASSWORD");
};

/// Connects and creates `database` with the table `mixed` of `rows` rows; false (and a message
/// on stderr) on failure.
/// Opens `conn` on the server (no database current).
inline void openConnection(TMyConnection& conn, const Server& server)
{
    conn.SetServer(server.host);
    conn.SetPort(server.port);
    conn.SetUsername(server.user);
    conn.SetPassword(server.password);
    conn.Open();
}

inline bool createMixedTable(TMyConnection& conn, const Server& server, const QString& database, int rows)
{
    try {
        openConnection(conn, server);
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
        return false;
    }
    return true;
}

/// Runs `mariadb --batch --quick -e sql`, every row written to the null device; the time in
/// milliseconds, or -1 when it failed.
inline double runClientQuick(const QString& client, const Server& server, const QString& database,
                             const QString& sql)
{
    QProcess p;
    QProcessEnvironment pe = QProcessEnvironment::systemEnvironment();
    pe.insert(QStringLiteral("MYSQL_PWD"), server.password);  // never on the command line
    p.setProcessEnvironment(pe);
    p.setStandardOutputFile(QProcess::nullDevice());
    QElapsedTimer t;
    t.start();
    p.start(client, {QStringLiteral("--no-defaults"), QStringLiteral("--batch"), QStringLiteral("--quick"),
                     QStringLiteral("-h"), server.host, QStringLiteral("-P"), QString::number(server.port),
                     QStringLiteral("-u"), server.user, QStringLiteral("-D"), database, QStringLiteral("-e"), sql});
    p.waitForFinished(-1);
    const double ms = double(t.nsecsElapsed()) / 1e6;
    if (p.exitCode() != 0) {
        std::fprintf(stderr, "client failed: %s\n", p.readAllStandardError().constData());
        return -1;
    }
    return ms;
}

/// Prints the memory held per row against the raw data size, with their ratio.
inline void printMemory(const char* what, double perRow, double rawPerRow)
{
    std::printf("%-25s %.1f bytes\n", what, perRow);
    std::printf("raw data per row:         %.1f bytes\n", rawPerRow);
    std::printf("memory ratio:             %.2f (aim: < 2.00)\n", rawPerRow > 0 ? perRow / rawPerRow : 0);
}

/// Drops the benchmark's database.
inline void dropDatabase(TMyConnection& conn, const QString& database)
{
    try {
        conn.ExecSQL(QStringLiteral("DROP DATABASE %1").arg(MySQLText::QuoteIdentifier(database)));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "cleanup failed: %s\n", e.what());
    }
}

/// Reads every row of the query into memory and touches every value; returns milliseconds
/// and the number of rows (and, when asked, the bytes of the values and the memory the query
/// held).
inline double fetchAll(TMyConnection& conn, const QString& sql, int* rows, qint64* rawBytes = nullptr,
                       qint64* memoryUsed = nullptr)
{
    QElapsedTimer t;
    t.start();
    TMyQuery q(&conn);
    q.SetSQL(sql);
    q.Open();
    qint64 bytes = 0;
    const int columns = q.FieldCount();
    for (int r = 0; r < q.RecordCount(); ++r)
        for (int c = 0; c < columns; ++c) {
            const char* data;
            qsizetype length;
            if (q.RawData(r, c, &data, &length))
                bytes += length;
        }
    const double ms = double(t.nsecsElapsed()) / 1e6;
    *rows = q.RecordCount();
    if (rawBytes)
        *rawBytes = bytes;
    if (memoryUsed)
        *memoryUsed = q.MemoryUsed();
    if (bytes < 0)
        std::fprintf(stderr, "impossible size\n");  // keeps the reads from being optimised away
    return ms;
}

/// Reads `sql` on the direct connection and through the tunnel's connection `rounds` times and
/// prints the best time of each and their ratio against the aim. True when both read the same,
/// non-zero number of rows.
inline bool compareTunnelFetch(TMyConnection& direct, TMyConnection& viaTunnel, const QString& sql, int rounds,
                               const char* tunnelName, double aim)
{
    double directMs = -1, tunnelMs = -1;
    int directRows = 0, tunnelRows = 0;
    try {
        viaTunnel.Open();
        for (int round = 0; round < rounds; ++round) {
            const double d = fetchAll(direct, sql, &directRows);
            const double t = fetchAll(viaTunnel, sql, &tunnelRows);
            directMs = directMs < 0 ? d : std::min(directMs, d);
            tunnelMs = tunnelMs < 0 ? t : std::min(tunnelMs, t);
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "fetch failed: %s\n", e.what());
    }
    std::printf("rows fetched (direct / tunnel): %d / %d\n", directRows, tunnelRows);
    std::printf("rounds (best time kept):        %d\n", rounds);
    std::printf("direct connection:              %.0f ms\n", directMs);
    std::printf("%-32s%.0f ms\n", (std::string(tunnelName) + ":").c_str(), tunnelMs);
    std::printf("time ratio tunnel/direct:       %.2f (aim: <= %.2f)\n", directMs > 0 ? tunnelMs / directMs : 0, aim);
    viaTunnel.Close();
    return directRows == tunnelRows && directRows > 0;
}

} // namespace bench
