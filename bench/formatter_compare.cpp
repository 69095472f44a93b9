// Formatting speed and peak memory of the SQL formatter component on a script of about 5 MB
// of MySQL statements (queries with joins, LIMIT and CASE, inserts of several rows, updates,
// deletes, SET and CALL), as the editors' Format command runs it: `Source`, then `Formatted`
// under the shipped configuration. formatter_compare.sh runs the same statements through
// another formatter and prints the ratios.
//
//   formatter_compare --write FILE [MB]   writes the script (default 5 MB) and ends
//   formatter_compare [--each] [FILE [OUT]]
//                                         formats FILE (or a script made in memory) as one text,
//                                         or with --each one call per statement, and prints
//                                         "tessaly_ms <milliseconds>" and "peak_kb <resident
//                                         peak>"; OUT receives the formatted text; exit code 1
//                                         when it did not format
//
// The environment variable RUNS (default 1) repeats the formatting and keeps the best time.
#include "formatter/PLSQLFormatter.h"
#include "formatter/scanner/WordList.h"
#include "platform/AppPaths.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QString>
#include <QStringList>
#include <cstdio>
#include <sys/resource.h>

namespace {

/// Statements the formatter's grammar accepts, each ending with ";" and a line break; %1 makes
/// every copy a little different.
const char* const Shapes[] = {
    "select o.id, o.customer_id, c.name, sum(l.amount) as total\n"
    "  from orders o, customers c, order_lines l\n"
    " where o.customer_id = c.id and l.order_id = o.id and o.status in ('open', 'paid')\n"
    "   and o.id > %1\n"
    " group by o.id, o.customer_id, c.name\n"
    "having sum(l.amount) > 100\n"
    " order by total desc;\n",
    "insert into audit_log (id, table_name, action, created_by) values (%1, 'orders', 'update', 'batch');\n",
    "update orders set status = 'closed', amount = amount * 1.05 where id = %1 and status <> 'void';\n",
    "delete from order_lines where order_id = %1 and amount = 0;\n",
    "select name, city from customers where id in (select customer_id from orders where amount between 10 and %1)"
    " and name like 'A%' order by name;\n",
    "select count(*), max(amount), min(created_at) from orders where customer_id = %1 and (status = 'open' or amount > 500);\n",
    "select o.id, c.name, case when o.amount > 100 then 'big' else 'small' end as size\n"
    "  from orders o join customers c on c.id = o.customer_id\n"
    "  left join order_lines l on l.order_id = o.id and l.amount > 0\n"
    " where o.id > %1 order by o.id desc limit 20 offset 40;\n",
    "insert into audit_log (id, table_name, action) values (%1, 'orders', 'insert'), (%1 + 1, 'lines', 'delete')"
    " on duplicate key update action = 'merge';\n",
    "set @last = %1, @@session.sql_mode = 'STRICT_ALL_TABLES';\n",
    "call refresh_totals(%1, @out);\n",
    "select now(), @last, 0x41, x'42' | 1, amount div 2 from orders where name regexp '^A' and id <=> %1;\n",
};

/// The statements of a script made of the shapes above (each ends with ";" and a line break).
QStringList statementsOf(const QString& script)
{
    QStringList out = script.split(QStringLiteral(";\n"), Qt::SkipEmptyParts);
    for (QString& s : out)
        s += QLatin1Char(';');
    return out;
}

long peakKb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

QString makeScript(qint64 targetBytes)
{
    QString text;
    text.reserve(targetBytes + 1024);
    for (int i = 0; text.size() < targetBytes; ++i)
        text += QString::fromLatin1(Shapes[i % std::size(Shapes)]).arg(i);
    return text;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    const bool each = !args.isEmpty() && args.first() == QLatin1String("--each");
    if (each)
        args.removeFirst();

    if (!args.isEmpty() && args.first() == QLatin1String("--write")) {
        if (args.size() < 2) {
            std::fprintf(stderr, "usage: formatter_compare --write FILE [MB]\n");
            return 2;
        }
        const double mb = args.size() > 2 ? args.at(2).toDouble() : 5.0;
        QFile out(args.at(1));
        if (!out.open(QIODevice::WriteOnly) || out.write(makeScript(qint64(mb * 1024 * 1024)).toUtf8()) < 0) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(args.at(1)));
            return 2;
        }
        return 0;
    }

    QString script;
    if (!args.isEmpty()) {
        QFile in(args.first());
        if (!in.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "cannot read %s\n", qPrintable(args.first()));
            return 2;
        }
        script = QString::fromUtf8(in.readAll());
    } else {
        script = makeScript(5 * 1024 * 1024);
    }

    LoadFormatterWordLists();
    TPLSQLFormatter formatter;
    const QString config = TPLSQLFormatter::configurationFile(QString(), AppPaths::shareDir());
    if (!config.isEmpty())
        formatter.setAttributes(config);

    const QStringList statements = each ? statementsOf(script) : QStringList{script};
    const int runs = qMax(1, qEnvironmentVariableIntValue("RUNS"));
    qint64 best = -1;
    QString formatted;
    for (int r = 0; r < runs; ++r) {
        QElapsedTimer timer;
        timer.start();
        formatted.clear();
        for (const QString& statement : statements) {
            formatter.setSource(statement); // drops what was parsed for the last call
            formatted += formatter.Formatted();
            if (formatter.ErrorLine() != -1) {
                std::fprintf(stderr, "not formatted: line %d: %s\n%s\n", formatter.ErrorLine(),
                             qPrintable(formatter.ErrorMessage()), qPrintable(statement.left(200)));
                return 1;
            }
        }
        const qint64 ms = timer.elapsed();
        if (best < 0 || ms < best)
            best = ms;
    }
    if (args.size() > 1) {
        QFile out(args.at(1));
        if (!out.open(QIODevice::WriteOnly) || out.write(formatted.toUtf8()) < 0)
            std::fprintf(stderr, "cannot write %s\n", qPrintable(args.at(1)));
    }
    std::printf("input_bytes %lld\noutput_chars %lld\ncalls %lld\ntessaly_ms %lld\npeak_kb %ld\n",
                static_cast<long long>(script.toUtf8().size()), static_cast<long long>(formatted.size()),
                static_cast<long long>(statements.size()), static_cast<long long>(best), peakKb());
    return 0;
}
