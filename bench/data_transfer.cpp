// Data export and import side by side with the mariadb client, on one server, each side a
// whole process measured by bench_rusage, alternated --rounds times (at least three pairs):
//   CSV export of a mixed table     vs  mariadb --batch --quick -e "SELECT ..." into a file
//   CSV import of that file         vs  LOAD DATA LOCAL INFILE of the same file through the client
// printing every pair, the median ratio with its spread, and the wall and CPU time of each side.
//   XLSX export: peak memory at two row counts (it must not grow with the rows)
//
// Usage: bench_data_transfer [--rows N] [--rounds R]   (defaults 1000000 and 3)
// Server settings come from TESSALY_TEST_MYSQL_HOST/PORT/USER/PASSWORD.
#include "BenchSupport.h"
#include "data/DataExport.h"
#include "data/DataImport.h"
#include "driver/MyQuery.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <vector>

namespace {

// Child modes: one export or import as the program runs it, in a process of its own.
int child(const QString& mode, const QString& database, const QString& file)
{
    TMyConnection conn;
    try {
        bench::openConnection(conn, bench::Server());
        conn.SetDatabase(database);
        if (mode == QLatin1String("--export-child")) {
            const TExportResult r = TDataExport::Run(conn, QStringLiteral("SELECT * FROM mixed"), file, TExportOptions{});
            if (!r.Ok()) {
                std::fprintf(stderr, "export failed: %s\n", qPrintable(r.Error));
                return 1;
            }
            return 0;
        }
        const TImportResult r = TDataImport::RunFile(conn, database, QStringLiteral("mixed_ours"), file, TImportOptions{});
        if (!r.Error.isEmpty() || r.Refused) {
            std::fprintf(stderr, "import failed: %s %s\n", qPrintable(r.Error), qPrintable(r.FirstRefusal));
            return 1;
        }
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc == 4 && (QByteArray(argv[1]) == "--export-child" || QByteArray(argv[1]) == "--import-child"))
        return child(QString::fromLocal8Bit(argv[1]), QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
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
    rounds = std::max(rounds, 3);
    std::printf("rows: %d, alternated pairs: %d\n", rows, rounds);

    const QStringList client = bench::clientServerArgs() + QStringList{QStringLiteral("-D"), database};
    std::printf("CSV export into a file:\n");
    const auto exports = bench::alternate(
        rounds, {[&] { return bench::runSelf({QStringLiteral("--export-child"), database, ours}); },
                 [&] {
                     return bench::runMeasured(QStringLiteral("mariadb"),
                                               client + QStringList{QStringLiteral("--batch"), QStringLiteral("--quick"),
                                                                    QStringLiteral("-e"), sql},
                                               QString(), theirs);
                 }});
    if (exports.empty()) {
        ++failures;
    } else {
        std::printf("  files: ours %lld bytes, client %lld bytes\n", QFileInfo(ours).size(), QFileInfo(theirs).size());
        bench::printRatio("ours", exports[0], "mariadb --batch --quick", exports[1], 0.9);
        std::vector<double> cpu;
        for (size_t i = 0; i < exports[0].size(); ++i)
            cpu.push_back(exports[0][i].cpuSeconds / exports[1][i].cpuSeconds);
        std::printf("  CPU time ours / client: median ratio %.2f (spread %.2f-%.2f; aim <= 0.90)\n", bench::median(cpu),
                    *std::min_element(cpu.begin(), cpu.end()), *std::max_element(cpu.begin(), cpu.end()));
    }

    conn.ExecSQL(QStringLiteral("CREATE TABLE mixed_ours LIKE mixed"));
    conn.ExecSQL(QStringLiteral("CREATE TABLE mixed_load LIKE mixed"));
    const QString load = QStringLiteral(
        "LOAD DATA LOCAL INFILE '%1' INTO TABLE mixed_load FIELDS TERMINATED BY ',' OPTIONALLY ENCLOSED BY '\"' "
        "LINES TERMINATED BY '\\r\\n' IGNORE 1 LINES").arg(ours);
    std::printf("CSV import of that file:\n");
    const auto imports = bench::alternate(
        rounds, {[&] {
                     conn.ExecSQL(QStringLiteral("TRUNCATE TABLE mixed_ours"));
                     return bench::runSelf({QStringLiteral("--import-child"), database, ours});
                 },
                 [&] {
                     conn.ExecSQL(QStringLiteral("TRUNCATE TABLE mixed_load"));
                     return bench::runMeasured(QStringLiteral("mariadb"),
                                               client + QStringList{QStringLiteral("--local-infile=1"),
                                                                    QStringLiteral("-e"), load});
                 }});
    if (imports.empty()) {
        ++failures;
    } else {
        bench::printRatio("ours", imports[0], "LOAD DATA LOCAL", imports[1], 1.0);
        TMyQuery count(&conn);
        count.SetSQL(QStringLiteral("SELECT COUNT(*) FROM mixed_ours"));
        count.Open();
        if (count.Fields()[0].AsString() != QString::number(rows)) {
            std::fprintf(stderr, "import did not read every row\n");
            ++failures;
        }
    }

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
