// Data export and import side by side with the mariadb client, on one server in one run,
// alternating, with the median ratio of each pair:
//   CSV export of a mixed table     vs  mariadb --batch --quick -e "SELECT ..." into a file
//   CSV import of that file         vs  LOAD DATA LOCAL INFILE of the same file through the client
//   XLSX export: peak memory at two row counts (it must not grow with the rows)
//
// Usage: bench_data_transfer [--rows N] [--rounds R]   (defaults 1000000 and 3)
// Server settings come from TESSALY_TEST_MYSQL_HOST/PORT/USER/PASSWORD.
#include "BenchSupport.h"
#include "data/DataExport.h"
#include "data/DataImport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <algorithm>
#include <vector>

namespace {

double cpuSeconds()
{
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    return ru.ru_utime.tv_sec + ru.ru_stime.tv_sec + (ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1e6;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// Runs the client with `args`, its output into `outFile` (or the null device); milliseconds or -1.
double runClient(const bench::Server& s, const QString& database, const QStringList& args, const QString& outFile)
{
    QProcess p;
    QProcessEnvironment pe = QProcessEnvironment::systemEnvironment();
    pe.insert(QStringLiteral("MYSQL_PWD"), s.password);
    p.setProcessEnvironment(pe);
    p.setStandardOutputFile(outFile.isEmpty() ? QProcess::nullDevice() : outFile);
    QElapsedTimer t;
    t.start();
    p.start(QStringLiteral("mariadb"), QStringList{QStringLiteral("--no-defaults"), QStringLiteral("-h"), s.host,
                                                   QStringLiteral("-P"), QString::number(s.port), QStringLiteral("-u"),
                                                   s.user, QStringLiteral("-D"), database} + args);
    p.waitForFinished(-1);
    const double ms = double(t.nsecsElapsed()) / 1e6;
    if (p.exitCode() != 0) {
        std::fprintf(stderr, "client failed: %s\n", p.readAllStandardError().constData());
        return -1;
    }
    return ms;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    int rows = 1000000, rounds = 3;
    const QStringList a = app.arguments();
    for (int i = 1; i + 1 < a.size(); ++i) {
        if (a[i] == QLatin1String("--rows"))
            rows = a[i + 1].toInt();
        if (a[i] == QLatin1String("--rounds"))
            rounds = a[i + 1].toInt();
    }
    const bench::Server server;
    const QString database = QStringLiteral("bench_xport_%1").arg(QCoreApplication::applicationPid());
    TMyConnection conn;
    if (!bench::createMixedTable(conn, server, database, rows))
        return 1;
    QTemporaryDir dir;
    const QString ours = dir.filePath(QStringLiteral("ours.csv"));
    const QString theirs = dir.filePath(QStringLiteral("client.tsv"));
    const QString sql = QStringLiteral("SELECT * FROM mixed");
    int failures = 0;

    std::printf("rows: %d, rounds: %d\n", rows, rounds);
    std::vector<double> exportRatios, importRatios;
    for (int round = 0; round < rounds; ++round) {
        QElapsedTimer t;
        t.start();
        const TExportResult r = TDataExport::Run(conn, sql, ours, TExportOptions{});
        const double oursMs = double(t.nsecsElapsed()) / 1e6;
        const double clientMs = runClient(server, database,
                                          {QStringLiteral("--batch"), QStringLiteral("--quick"), QStringLiteral("-e"), sql},
                                          theirs);
        if (!r.Ok() || r.Rows != rows || clientMs < 0) {
            std::fprintf(stderr, "export failed: %s\n", qPrintable(r.Error));
            ++failures;
            break;
        }
        exportRatios.push_back(oursMs / clientMs);
        std::printf("export round %d: ours %.0f ms (%lld bytes), client %.0f ms (%lld bytes), ratio %.2f\n", round,
                    oursMs, QFileInfo(ours).size(), clientMs, QFileInfo(theirs).size(), oursMs / clientMs);
    }
    std::printf("CSV export median ratio: %.2f (aim: <= 1.20)\n", median(exportRatios));

    conn.ExecSQL(QStringLiteral("CREATE TABLE mixed_ours LIKE mixed"));
    conn.ExecSQL(QStringLiteral("CREATE TABLE mixed_load LIKE mixed"));
    for (int round = 0; round < rounds; ++round) {
        conn.ExecSQL(QStringLiteral("TRUNCATE TABLE mixed_ours"));
        conn.ExecSQL(QStringLiteral("TRUNCATE TABLE mixed_load"));
        QElapsedTimer t;
        t.start();
        const double cpu0 = cpuSeconds();
        const TImportResult r = TDataImport::RunFile(conn, database, QStringLiteral("mixed_ours"), ours, TImportOptions{});
        const double oursMs = double(t.nsecsElapsed()) / 1e6;
        const QString load = QStringLiteral(
            "LOAD DATA LOCAL INFILE '%1' INTO TABLE mixed_load FIELDS TERMINATED BY ',' OPTIONALLY ENCLOSED BY '\"' "
            "LINES TERMINATED BY '\\r\\n' IGNORE 1 LINES").arg(ours);
        const double clientMs =
            runClient(server, database, {QStringLiteral("--local-infile=1"), QStringLiteral("-e"), load}, QString());
        if (!r.Error.isEmpty() || r.Rows != rows || r.Refused || clientMs < 0) {
            std::fprintf(stderr, "import failed: %s %s\n", qPrintable(r.Error), qPrintable(r.FirstRefusal));
            ++failures;
            break;
        }
        importRatios.push_back(oursMs / clientMs);
        std::printf("import round %d: ours %.0f ms (%.0f ms of it our own processor time), LOAD DATA LOCAL %.0f ms, "
                    "ratio %.2f\n", round, oursMs, (cpuSeconds() - cpu0) * 1000, clientMs, oursMs / clientMs);
    }
    std::printf("CSV import median ratio: %.2f (aim: <= 2.00)\n", median(importRatios));

    // XLSX: the peak memory of a tenth of the rows and of all of them.
    TExportOptions xlsx;
    xlsx.Format = TDataFormat::Xlsx;
    long peaks[2] = {0, 0};
    const int counts[2] = {std::max(1, rows / 10), rows};
    for (int k = 0; k < 2; ++k) {
        const long before = bench::currentKb();
        bench::resetPeak();
        const TExportResult r = TDataExport::Run(conn, QStringLiteral("SELECT * FROM mixed LIMIT %1").arg(counts[k]),
                                                 dir.filePath(QStringLiteral("out.xlsx")), xlsx);
        peaks[k] = bench::peakKb() - before;
        if (!r.Ok()) {
            std::fprintf(stderr, "xlsx export failed: %s\n", qPrintable(r.Error));
            ++failures;
        }
        std::printf("XLSX export of %d rows: peak memory growth %ld kB\n", counts[k], peaks[k]);
    }
    std::printf("XLSX memory ratio (all rows / a tenth): %.2f (aim: about 1)\n",
                peaks[0] > 0 ? double(peaks[1]) / double(peaks[0]) : 0.0);
    bench::dropDatabase(conn, database);
    return failures ? 1 : 0;
}
