// The data comparer on the test server: two copies of a table of N rows (default 100,000) of
// which 1% are changed, 1% only in the master and 1% only in the target. Prints, for N/10 and
// then N rows, the time and rows per second of a comparison that writes the script, of one
// that applies the statements to the target, and the process's peak memory after each, which
// must not grow with the table (both sides are streamed). Run by hand:
//   bench_data_compare [rows]   (TESSALY_TEST_MYSQL_* name the server)
#include "BenchSupport.h"
#include "sync/data/TableDataComparer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>
#include <fstream>
#include <string>

namespace {

long peakKb()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stol(line.substr(6));
    return 0;
}

void exec(TMyConnection& c, const QString& sql)
{
    c.ExecSQL(sql);
}

/// Fills `database`.t with `rows` rows; the target copy differs in 3% of them.
void fill(TMyConnection& c, const QString& database, int rows, bool target)
{
    exec(c, QStringLiteral("USE `%1`").arg(database));
    exec(c, QStringLiteral("DROP TABLE IF EXISTS t"));
    exec(c, QStringLiteral("CREATE TABLE t (id INT PRIMARY KEY, name VARCHAR(40), amount DECIMAL(12,2), "
                           "created DATETIME(6), ratio DOUBLE, note TEXT NULL, data VARBINARY(32)) ENGINE=InnoDB"));
    // master: every id except those = 1 (mod 100); target: every id except those = 2 (mod 100),
    // and the rows = 3 (mod 100) changed.
    exec(c, QStringLiteral("INSERT INTO t SELECT seq, CONCAT('customer name ', seq), seq * 1.25, "
                           "'2024-01-01 00:00:00.123456' + INTERVAL seq SECOND, seq / 7, "
                           "IF(seq % 5 = 0, NULL, REPEAT('note ', seq % 20)), UNHEX(MD5(seq)) "
                           "FROM seq_1_to_%1 WHERE seq % 100 <> %2").arg(rows).arg(target ? 2 : 1));
    if (target)
        exec(c, QStringLiteral("UPDATE t SET name = CONCAT(name, ' changed'), ratio = ratio + 1 WHERE id % 100 = 3"));
}

struct Run {
    double seconds = 0;
    int changes = 0;
    bool ok = false;
};

Run compare(TMyConnection& master, TMyConnection& target, const QString& script, bool apply)
{
    TTableDataComparer cmp;
    cmp.DBCConnectionMaster = &master;
    cmp.DBCConnectionTarget = &target;
    cmp.TableNameMaster = cmp.TableNameTarget = QStringLiteral("t");
    cmp.ScriptFileName = script;
    cmp.UpdateImmediately = apply;
    QElapsedTimer timer;
    timer.start();
    Run r;
    r.ok = cmp.CompareData();
    r.seconds = double(timer.nsecsElapsed()) / 1e9;
    r.changes = cmp.RecInserted + cmp.RecUpdated + cmp.RecDeleted;
    if (!r.ok)
        std::fprintf(stderr, "compare failed: %s\n", qPrintable(cmp.Messages().ErrSummary()));
    return r;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int rows = argc > 1 ? std::atoi(argv[1]) : 100000;
    const bench::Server server;
    TMyConnection admin;
    const QString masterDb = QStringLiteral("bench_dcmp_m"), targetDb = QStringLiteral("bench_dcmp_t");
    if (!bench::createMixedTable(admin, server, QStringLiteral("bench_dcmp_setup"), 1))
        return 1;
    QTemporaryDir dir;
    int status = 0;
    try {
        for (const QString& db : {masterDb, targetDb})
            exec(admin, QStringLiteral("CREATE DATABASE IF NOT EXISTS `%1`").arg(db));
        auto connect = [&](const QString& db) {
            std::unique_ptr<TMyConnection> c = admin.CreateCopy();
            c->SetDatabase(db);
            c->Open();
            return c;
        };
        std::printf("%10s %12s %10s %12s %12s %10s\n", "rows", "mode", "seconds", "rows/s", "changes", "peak MB");
        for (const int n : {rows / 10, rows}) {
            fill(admin, masterDb, n, false);
            fill(admin, targetDb, n, true);
            auto master = connect(masterDb), target = connect(targetDb);
            const qint64 both = 2 * qint64(n) * 99 / 100;
            for (const bool apply : {false, true}) {
                const Run r = compare(*master, *target, dir.filePath(QStringLiteral("Result.SQL")), apply);
                if (!r.ok)
                    return 2;
                std::printf("%10d %12s %10.2f %12.0f %12d %10.1f\n", n, apply ? "apply" : "script", r.seconds,
                            double(both) / r.seconds, r.changes, double(peakKb()) / 1024.0);
                std::fflush(stdout);
            }
            const Run again = compare(*master, *target, QString(), false);
            if (!again.ok || again.changes != 0) {
                std::fprintf(stderr, "after the apply %d changes remain\n", again.changes);
                status = 3;
            }
            std::printf("%10s script size %lld bytes\n", "", qlonglong(QFileInfo(dir.filePath(QStringLiteral("Result.SQL"))).size()));
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "failed: %s\n", e.what());
        status = 1;
    }
    for (const QString& db : {masterDb, targetDb, QStringLiteral("bench_dcmp_setup")})
        admin.ExecSQL(QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(db));
    return status;
}
