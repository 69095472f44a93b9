// Formatting speed of the formatter core: a MySQL script of about 5 MB (tables, queries, changes
// and stored routines between DELIMITER lines) goes through scanner, parser, printer and the
// safety check, through the component the SQL editor calls. Prints the rate in KB/s (aim: > 1 MB/s).

#include "formatter/PLSQLFormatter.h"

#include <benchmark/benchmark.h>

#include <QString>

#include <cstdio>

namespace {

// Builds the script from whole numbered blocks until it holds at least targetBytes UTF-16 units,
// so it can run over by up to one block and never ends inside a statement. The text is plain
// ASCII, so units equal UTF-8 bytes; zero or less gives an empty string.
QString script(qsizetype targetBytes)
{
    QString text;
    for (int i = 0; text.size() < targetBytes; ++i) {
        const QString n = QString::number(i);
        // arg() replaces every %1 with the block number, keeping table and procedure names
        // distinct; the % in 'A%' survives because no digit follows it.
        text += QStringLiteral(
                    "CREATE TABLE IF NOT EXISTS items_%1 (id INT NOT NULL AUTO_INCREMENT, name VARCHAR(40) "
                    "DEFAULT NULL, price DECIMAL(10,2) NOT NULL DEFAULT 0.00, owner_id INT, PRIMARY KEY (id), "
                    "KEY ix_owner (owner_id)) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;\n"
                    "INSERT INTO items_%1 (name, price, owner_id) VALUES ('a', 1.5, 1), ('b''c', 2, NULL);\n"
                    "/* the rows */ SELECT i.id, o.name, COUNT(*) AS n FROM items_%1 i LEFT JOIN owners o ON "
                    "o.id = i.owner_id WHERE i.price BETWEEN 1 AND 9 AND o.name LIKE 'A%' OR i.id IN (1, 2, 3) "
                    "GROUP BY i.id, o.name HAVING COUNT(*) > 1 ORDER BY n DESC LIMIT 10; -- counter\n"
                    "UPDATE items_%1 SET price = price * 1.1 WHERE id = 7;\n"
                    "DELIMITER $$\n"
                    "CREATE PROCEDURE p_%1(IN a INT, OUT b VARCHAR(200))\n"
                    "BEGIN\n"
                    "  DECLARE x INT DEFAULT 1;\n"
                    "  IF a > 1 AND a < 100 THEN SET x = a * 2 + 1; ELSE SET x = 0; END IF;\n"
                    "  SELECT COUNT(*) INTO x FROM items_%1 WHERE owner_id = a;\n"
                    "  SET b = CONCAT('n', x);\n"
                    "END$$\n"
                    "DELIMITER ;\n")
                    .arg(n);
    }
    return text;
}

void BM_FormatScript(benchmark::State& state)
{
    // Built before the timed loop, so generating the text does not count; the argument is in MiB,
    // so 5 asks for 5,242,880 units.
    const QString text = script(qsizetype(state.range(0)) * 1024 * 1024);
    bool ok = true;
    for (auto _ : state) {
        // A fresh formatter per pass carries no state over from the last one; its construction is
        // timed too.
        TPLSQLFormatter formatter;
        formatter.setSource(text);
        const QString out = formatter.Formatted();
        // One failing pass keeps ok false for the rest of the run.
        ok = ok && formatter.ErrorLine() == -1 && formatter.UnformattedLines().isEmpty();
        benchmark::DoNotOptimize(out.size());
    }
    if (!ok) {
        // The loop's formatters are gone by now, so the script is formatted once more, untimed, to
        // get the error details.
        TPLSQLFormatter formatter;
        formatter.setSource(text);
        formatter.Formatted();
        fprintf(stderr, "line %d: %s; %lld statements left as written\n", formatter.ErrorLine(),
                qPrintable(formatter.ErrorMessage()), (long long)formatter.UnformattedLines().size());
        state.SkipWithError("the script did not format");
    }
    const double bytes = double(text.size()) * double(state.iterations());
    state.SetBytesProcessed(int64_t(bytes));
    // kIsRate divides the total by the measured time: three passes of 5 MiB give about 15,360 KB,
    // so 3 s would show about 5,120 KB/s.
    state.counters["KB/s"] = benchmark::Counter(bytes / 1024.0, benchmark::Counter::kIsRate);
}

} // namespace

BENCHMARK(BM_FormatScript)->Arg(5)->Unit(benchmark::kMillisecond)->Iterations(3);

BENCHMARK_MAIN();
