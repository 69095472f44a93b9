// Benchmark of the structure comparison: two structures of N tables x 20 columns, 10% of the
// tables differing, for N = 500, 2000 and 5000. Prints time and memory so the growth is visible.
// A plain program (not a test): build the target sync_engine_benchmark and run it.
#include "EngineTestSupport.h"
#include <QElapsedTimer>
#include <QFile>
#include <cstdio>
#include <memory>

using namespace enginetest;

namespace {

long rssKiB()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return -1;
}

void fill(Side& s, int tables, bool master)
{
    for (int i = 0; i < tables; ++i) {
        const QString name = QStringLiteral("table_%1").arg(i, 5, 10, QLatin1Char('0'));
        TTblData* t = s.table(name);
        const bool differs = master && i % 10 == 0;
        for (int c = 0; c < 20; ++c) {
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

} // namespace

int main()
{
    std::printf("%8s %12s %12s %12s %10s\n", "tables", "build ms", "compare ms", "script ms", "RSS MiB");
    for (int n : {500, 2000, 5000}) {
        const long before = rssKiB();
        QElapsedTimer timer;
        timer.start();
        auto master = std::make_unique<Side>();
        auto target = std::make_unique<Side>();
        fill(*master, n, true);
        fill(*target, n, false);
        const qint64 built = timer.restart();
        CompareRun run;
        run.comparer.SetDBStructureMaster(&master->structure);
        run.comparer.SetDBStructureTarget(&target->structure);
        run.comparer.CompareDatabases();
        const qint64 compared = timer.restart();
        QStringList lines;
        run.exec.GetScript(lines, true);
        const qint64 scripted = timer.elapsed();
        const long after = rssKiB();
        std::printf("%8d %12lld %12lld %12lld %10.1f   (%lld statements, %lld lines)\n", n, (long long)built,
            (long long)compared, (long long)scripted, (after - before) / 1024.0,
            (long long)run.exec.StatementsCount(), (long long)lines.size());
    }
    return 0;
}
