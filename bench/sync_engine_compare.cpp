// Benchmark of the structure comparison: two structures of N tables x 20 columns, 10% of the
// tables differing, for N = 500, 2,000, 5,000 and 20,000. Each size runs as a whole process (the
// benchmark started again in a child mode, through bench_rusage) at least three times; printed:
// the median time with its spread, the median build, compare and script phases, the peak memory
// and the memory per column above an empty run. There is no peer: the figures are the project's
// own (aim: 20,000 tables under 400 MB).
// Usage: bench_sync_engine_compare [rounds, default 3] [table counts, default 500,2000,5000,20000]
//        bench_sync_engine_compare --run <tables> <report file> [script file]  (one run, writing its script)
// A plain program (not a test).
#include "EngineTestSupport.h"
#include "BenchSupport.h"
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <cstdio>
#include <memory>

using namespace enginetest;

namespace {

constexpr int kColumns = 20;

void fill(Side& s, int tables, bool master)
{
    for (int i = 0; i < tables; ++i) {
        const QString name = QStringLiteral("table_%1").arg(i, 5, 10, QLatin1Char('0'));
        TTblData* t = s.table(name);
        const bool differs = master && i % 10 == 0;
        for (int c = 0; c < kColumns; ++c) {
            const QString col = QStringLiteral("col_%1").arg(c);
            TFldData* f = s.col(t, col, c == 0 ? iftInteger : iftVarChar, c == 0 ? 0 : 40 + (differs && c == 5 ? 10 : 0),
                c == 0, c == 3 ? QStringLiteral("'x'") : QString());
            f->AutoInc = c == 0;
        }
        if (differs)
            s.col(t, QStringLiteral("extra"), iftInteger);
        s.pk(name, {QStringLiteral("col_0")});
        s.index(name, QStringLiteral("ix_name"), {differs ? QStringLiteral("col_2") : QStringLiteral("col_1")});
        if (i > 0 && i % 50 == 0)
            s.fk(name, name + QStringLiteral("_fk"), {QStringLiteral("col_0")},
                QStringLiteral("table_%1").arg(i - 1, 5, 10, QLatin1Char('0')), {QStringLiteral("col_0")});
    }
}

/// Child mode: builds both sides of `tables` tables, compares them and writes the script;
/// writes "build-ms compare-ms script-ms statements lines" to `reportFile`, and the script itself
/// to `scriptFile` when one is given (to check that a change to the model leaves it as it was).
int compareChild(int tables, const QString& reportFile, const QString& scriptFile = QString())
{
    QElapsedTimer timer;
    timer.start();
    auto master = std::make_unique<Side>();
    auto target = std::make_unique<Side>();
    fill(*master, tables, true);
    fill(*target, tables, false);
    const double built = double(timer.nsecsElapsed()) / 1e6;
    timer.restart();
    CompareRun run;
    run.comparer.SetDBStructureMaster(&master->structure);
    run.comparer.SetDBStructureTarget(&target->structure);
    run.comparer.CompareDatabases();
    const double compared = double(timer.nsecsElapsed()) / 1e6;
    timer.restart();
    QStringList lines;
    run.exec.GetScript(lines, true);
    const double scripted = double(timer.nsecsElapsed()) / 1e6;
    if (!scriptFile.isEmpty()) {
        QFile script(scriptFile);
        if (!script.open(QIODevice::WriteOnly))
            return 1;
        script.write(lines.join(QLatin1Char('\n')).toUtf8());
    }
    QFile report(reportFile);
    if (!report.open(QIODevice::WriteOnly))
        return 1;
    report.write(QStringLiteral("%1 %2 %3 %4 %5\n")
                     .arg(built, 0, 'f', 3)
                     .arg(compared, 0, 'f', 3)
                     .arg(scripted, 0, 'f', 3)
                     .arg(run.exec.StatementsCount())
                     .arg(lines.size())
                     .toUtf8());
    return 0;
}

double spreadLow(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }
double spreadHigh(const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); }

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if ((args.size() == 4 || args.size() == 5) && args.at(1) == QLatin1String("--run"))
        return compareChild(args.at(2).toInt(), args.at(3), args.value(4));

    const int rounds = std::max(3, args.size() > 1 ? args.at(1).toInt() : 3);
    QList<int> counts{500, 2000, 5000, 20000};
    if (args.size() > 2) {
        counts.clear();
        for (const QString& n : args.at(2).split(QLatin1Char(',')))
            counts << n.toInt();
    }
    const QString report =
        QStringLiteral("%1/sync_engine_compare_%2.txt").arg(QDir::tempPath()).arg(QCoreApplication::applicationPid());

    // An empty run first: the memory of the program itself, taken off the per-column figure.
    long basePeak = 0;
    for (int i = 0; i < rounds; ++i) {
        const bench::ChildRun r = bench::runSelf({QStringLiteral("--run"), QStringLiteral("0"), report});
        if (!r.ok())
            return 1;
        basePeak = basePeak ? std::min(basePeak, r.peakKb) : r.peakKb;
    }
    std::printf("%d runs of each size as whole processes; program alone: %.1f MB\n", rounds, basePeak / 1024.0);
    std::printf("%7s %22s %9s %11s %10s %16s %11s\n", "tables", "time s (spread)", "build ms", "compare ms",
                "script ms", "peak MB (spread)", "B/column");
    for (const int n : counts) {
        std::vector<double> times, builds, compares, scripts, peaks;
        QByteArray counted;
        for (int i = 0; i < rounds; ++i) {
            const bench::ChildRun r = bench::runSelf({QStringLiteral("--run"), QString::number(n), report});
            QFile f(report);
            if (!r.ok() || !f.open(QIODevice::ReadOnly)) {
                std::printf("%7d run %d failed\n", n, i + 1);
                return 1;
            }
            const QList<QByteArray> v = f.readAll().simplified().split(' ');
            times.push_back(r.seconds);
            peaks.push_back(r.peakKb / 1024.0);
            builds.push_back(v.value(0).toDouble());
            compares.push_back(v.value(1).toDouble());
            scripts.push_back(v.value(2).toDouble());
            counted = v.value(3) + " statements, " + v.value(4) + " lines";
        }
        QFile::remove(report);
        // Both sides hold n tables of 20 columns (the master's differing tables one more).
        const double columns = 2.0 * n * kColumns + n / 10;
        const double perColumn = (bench::median(peaks) * 1024.0 - basePeak) * 1024.0 / columns;
        std::printf("%7d %7.3f (%5.3f-%5.3f) %9.0f %11.0f %10.0f %6.1f (%.0f-%.0f) %11.0f   %s\n", n, bench::median(times),
                    spreadLow(times), spreadHigh(times), bench::median(builds), bench::median(compares),
                    bench::median(scripts), bench::median(peaks), spreadLow(peaks), spreadHigh(peaks), perColumn,
                    counted.constData());
        std::fflush(stdout);
    }
    std::printf("aim: 20,000 tables under 400 MB\n");
    return 0;
}
