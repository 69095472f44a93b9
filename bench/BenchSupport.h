#pragma once
// Shared parts of the benchmarks that read a large mixed-type table: the test server's
// settings, the table, and the command-line client run on the same query.
#include "driver/MyConnection.h"
#include "driver/MyQuery.h"
#include "driver/MySQLText.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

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

/// This process's CPU time so far (user + system, every thread), in seconds.
inline double processCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec) + double(usage.ru_utime.tv_usec) / 1e6 + double(usage.ru_stime.tv_sec)
           + double(usage.ru_stime.tv_usec) / 1e6;
}

/// The median of `v` (0 when empty).
inline double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

/// Reads `sql` on the direct connection and through the tunnel's connection in turns, `rounds`
/// pairs (at least three), both in this process, and prints every pair, the median ratio
/// tunnel/direct with its spread against the aim. True when both read the same, non-zero number
/// of rows.
inline bool compareTunnelFetch(TMyConnection& direct, TMyConnection& viaTunnel, const QString& sql, int rounds,
                               const char* tunnelName, double aim)
{
    rounds = std::max(rounds, 3);
    std::vector<double> ratios, directTimes, tunnelTimes, directCpu, tunnelCpu;
    int directRows = 0, tunnelRows = 0;
    try {
        viaTunnel.Open();
        for (int round = 0; round < rounds; ++round) {
            // Both sides run in this process (the tunnel's threads too): its CPU time around each.
            double cpu = processCpuSeconds();
            const double d = fetchAll(direct, sql, &directRows);
            directCpu.push_back(processCpuSeconds() - cpu);
            cpu = processCpuSeconds();
            const double t = fetchAll(viaTunnel, sql, &tunnelRows);
            tunnelCpu.push_back(processCpuSeconds() - cpu);
            directTimes.push_back(d);
            tunnelTimes.push_back(t);
            ratios.push_back(d > 0 ? t / d : 0);
            std::printf("pair %d: direct %.0f ms (CPU %.0f ms), %s %.0f ms (CPU %.0f ms), ratio %.3f\n", round + 1, d,
                        directCpu.back() * 1000, tunnelName, t, tunnelCpu.back() * 1000, ratios.back());
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "fetch failed: %s\n", e.what());
    }
    std::printf("rows fetched (direct / tunnel): %d / %d\n", directRows, tunnelRows);
    if (!ratios.empty()) {
        std::printf("median times (direct / tunnel): %.0f ms / %.0f ms, median CPU of this process %.0f ms / %.0f ms\n",
                    median(directTimes), median(tunnelTimes), median(directCpu) * 1000, median(tunnelCpu) * 1000);
        std::printf("time ratio tunnel/direct:       median %.2f (spread %.2f-%.2f over %zu alternated pairs; aim: <= %.2f)\n",
                    median(ratios), *std::min_element(ratios.begin(), ratios.end()),
                    *std::max_element(ratios.begin(), ratios.end()), ratios.size(), aim);
    }
    viaTunnel.Close();
    return directRows == tunnelRows && directRows > 0;
}

/// One whole-process run of a measured program: wall time, peak resident memory and CPU time,
/// all from the program's own resource usage (read by bench_rusage), and its exit code.
struct ChildRun {
    double seconds = -1;
    long peakKb = 0;
    double cpuSeconds = 0;
    int exitCode = -1;
    bool ok() const { return exitCode == 0 && seconds >= 0; }
};

/// The environment measured programs run in: this one, with the test server's password for
/// the client (never on the command line).
inline QProcessEnvironment childEnvironment()
{
    QProcessEnvironment pe = QProcessEnvironment::systemEnvironment();
    const QString password = qEnvironmentVariable("TESSALY_TEST_MYSQL_PASSWORD");
    if (!password.isEmpty())
        pe.insert(QStringLiteral("MYSQL_PWD"), password);
    return pe;
}

/// Runs `program args` as a whole process through the bench_rusage launcher (next to this
/// benchmark), stdin and stdout bound to files when given (stdout to the null device when not).
/// Exit codes in `okCodes` count as success (and are reported as 0).
inline ChildRun runMeasured(const QString& program, const QStringList& args, const QString& in = QString(),
                            const QString& out = QString(), const QList<int>& okCodes = {0})
{
    ChildRun run;
    const QString launcher = QCoreApplication::applicationDirPath() + QStringLiteral("/bench_rusage");
    const QString report = QStringLiteral("%1/bench_rusage_%2.txt")
                               .arg(QDir::tempPath())
                               .arg(QCoreApplication::applicationPid());
    QFile::remove(report);
    QProcess p;
    p.setProcessEnvironment(childEnvironment());
    if (!in.isEmpty())
        p.setStandardInputFile(in);
    p.setStandardOutputFile(out.isEmpty() ? QProcess::nullDevice() : out);
    p.start(launcher, QStringList{report, program} + args);
    if (!p.waitForStarted(-1)) {
        std::fprintf(stderr, "cannot start %s\n", qPrintable(launcher));
        return run;
    }
    p.waitForFinished(-1);
    run.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    if (okCodes.contains(run.exitCode))
        run.exitCode = 0;
    QFile r(report);
    if (r.open(QIODevice::ReadOnly)) {
        const QList<QByteArray> f = r.readAll().simplified().split(' ');
        if (f.size() == 4) {
            run.seconds = f[0].toDouble();
            run.peakKb = f[1].toLong();
            run.cpuSeconds = f[2].toDouble() + f[3].toDouble();
        }
        r.close();
        r.remove();
    }
    if (run.exitCode != 0)
        std::fprintf(stderr, "%s exited with %d: %s\n", qPrintable(program), run.exitCode,
                     p.readAllStandardError().left(2000).constData());
    return run;
}

/// This benchmark run again as a whole process with `args` (its child mode), measured.
inline ChildRun runSelf(const QStringList& args, const QString& in = QString())
{
    return runMeasured(QCoreApplication::applicationFilePath(), args, in);
}

/// The client's arguments for the test server (user, host, port; the password goes through
/// the environment).
inline QStringList clientServerArgs()
{
    const Server s;
    return {QStringLiteral("--no-defaults"), QStringLiteral("-h"), s.host, QStringLiteral("-P"),
            QString::number(s.port), QStringLiteral("-u"), s.user};
}


/// Runs every side in turns (A B A B..., or A B C A B C... for more sides), `rounds` times, each
/// side one whole-process run per round. Returns the runs of each side in order; empty when a
/// run failed.
inline std::vector<std::vector<ChildRun>> alternate(int rounds, const std::vector<std::function<ChildRun()>>& sides)
{
    std::vector<std::vector<ChildRun>> runs(sides.size());
    for (int i = 0; i < rounds; ++i)
        for (size_t s = 0; s < sides.size(); ++s) {
            runs[s].push_back(sides[s]());
            if (!runs[s].back().ok()) {
                std::printf("  round %d failed: no ratio\n", i + 1);
                return {};
            }
        }
    return runs;
}

/// Prints each alternated pair of `a` against `b`, the median ratio a/b with its spread (lowest
/// to highest pair), the median times and CPU, and both peak memories. Returns the median ratio.
inline double printRatio(const char* aName, const std::vector<ChildRun>& as, const char* bName,
                         const std::vector<ChildRun>& bs, double aim)
{
    if (as.empty() || as.size() != bs.size())
        return 0;
    std::vector<double> ratios, aTimes, bTimes, aCpu, bCpu;
    long aPeak = 0, bPeak = 0;
    for (size_t i = 0; i < as.size(); ++i) {
        ratios.push_back(as[i].seconds / bs[i].seconds);
        aTimes.push_back(as[i].seconds);
        bTimes.push_back(bs[i].seconds);
        aCpu.push_back(as[i].cpuSeconds);
        bCpu.push_back(bs[i].cpuSeconds);
        aPeak = std::max(aPeak, as[i].peakKb);
        bPeak = std::max(bPeak, bs[i].peakKb);
        std::printf("  pair %zu: %s %.3f s (CPU %.3f s), %s %.3f s (CPU %.3f s), ratio %.3f\n", i + 1, aName,
                    as[i].seconds, as[i].cpuSeconds, bName, bs[i].seconds, bs[i].cpuSeconds, ratios.back());
    }
    const double r = median(ratios);
    std::printf("  %s / %s: median ratio %.2f (spread %.2f-%.2f over %zu alternated pairs; aim <= %.2f)\n", aName,
                bName, r, *std::min_element(ratios.begin(), ratios.end()),
                *std::max_element(ratios.begin(), ratios.end()), as.size(), aim);
    std::vector<double> cpuRatios;
    for (size_t i = 0; i < as.size(); ++i)
        cpuRatios.push_back(bs[i].cpuSeconds > 0 ? as[i].cpuSeconds / bs[i].cpuSeconds : 0);
    std::printf("    median time %.3f s / %.3f s, median CPU %.3f s / %.3f s (CPU ratio %.2f, spread %.2f-%.2f), "
                "peak memory %.1f MB / %.1f MB\n",
                median(aTimes), median(bTimes), median(aCpu), median(bCpu), median(cpuRatios),
                *std::min_element(cpuRatios.begin(), cpuRatios.end()), *std::max_element(cpuRatios.begin(), cpuRatios.end()),
                aPeak / 1024.0, bPeak / 1024.0);
    return r;
}

} // namespace bench
