// Formatting speed of the formatter core: a PL/SQL-style script of about 5 MB goes through
// scanner, parser, printer and the safety check. Prints the rate in KB/s (aim: > 1 MB/s).

#include "formatter/parser/FormatRun.h"

#include <benchmark/benchmark.h>

#include <QString>

namespace {

QString script(qsizetype targetBytes)
{
    QString text;
    for (int i = 0; text.size() < targetBytes; ++i) {
        const QString n = QString::number(i);
        text += QStringLiteral(
                    "PROCEDURE p_%1 (a IN NUMBER, b OUT VARCHAR2) IS\r\n"
                    "  x NUMBER := 1; -- counter\r\n"
                    "  CURSOR c IS SELECT id, name FROM items WHERE id > a ORDER BY name;\r\n"
                    "BEGIN\r\n"
                    "  IF a > 1 AND a < 100 THEN x := a * 2 + 1; ELSE x := 0; END IF;\r\n"
                    "  /* the row */ SELECT COUNT(*) INTO x FROM items i, owners o\r\n"
                    "   WHERE i.owner_id = o.id AND o.name LIKE 'A%%' OR i.price BETWEEN 1 AND 9;\r\n"
                    "  FOR r IN c LOOP b := b || r.name; END LOOP;\r\n"
                    "  UPDATE items SET price = price * 1.1 WHERE id = a;\r\n"
                    "END p_%1;\r\n")
                    .arg(n);
    }
    text += QStringLiteral("BEGIN NULL; END;\r\n");
    return text;
}

void BM_FormatScript(benchmark::State& state)
{
    const QString text = script(qsizetype(state.range(0)) * 1024 * 1024);
    bool ok = true;
    for (auto _ : state) {
        const YFormatResult r = YFormatRun::format(text);
        ok = ok && r.ok();
        benchmark::DoNotOptimize(r.text.size());
    }
    if (!ok)
        state.SkipWithError("the script did not format");
    const double bytes = double(text.size()) * double(state.iterations());
    state.SetBytesProcessed(int64_t(bytes));
    state.counters["KB/s"] = benchmark::Counter(bytes / 1024.0, benchmark::Counter::kIsRate);
}

} // namespace

BENCHMARK(BM_FormatScript)->Arg(5)->Unit(benchmark::kMillisecond)->Iterations(3);

BENCHMARK_MAIN();
