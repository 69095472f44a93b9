/*
 * Builds statement texts and chart points without touching a widget or the server. Charts() is the
 * one table the monitor follows: StatusQueries() derives the queries from it, and
 * TCounterRates::Sample() turns their results into points using the entry's counters and kind. The
 * other functions keep no state and depend only on their arguments; Sample() remembers the last
 * value of each counter between calls.
 */
#include "monitors/MonitorSql.h"

#include "driver/MySQLText.h"
#include "session/TextHelpers.h"

// Adds kilobytes that are already whole numbers, so the sum can lie below the real size: two
// tables of 1536 bytes count as 1 KB each and give 2, not 3.
void TStatusTotals::add(const TTableStatusRow& row)
{
    ++tables;
    rows += row.rows;
    dataKB += row.dataKB;
    indexKB += row.indexKB;
}

namespace MonitorSql {

// Built at the first call and kept until the program ends, so the reference stays valid. The order
// of the entries is the order of the pages and of the series lists in the session monitor.
const QList<TMonitorChart>& Charts()
{
    static const QList<TMonitorChart> charts = [] {
        const QString network = QStringLiteral("show status like 'Bytes_%'");
        const QString threads = QStringLiteral("show status like 'Threads_%'");
        const QString operations = QStringLiteral("show status like 'com_%'");
        const QString disk = QStringLiteral("show status like 'Handler_%'");
        QList<TMonitorChart> list;
        // In each entry, series and counters run in parallel: the first counter feeds the first
        // line. Counter names are looked up exactly, case included, so they must be spelled as
        // they come in the sample.
        list.append({QStringLiteral("ValuesNetwork"), QStringLiteral("&Network"),
                     QStringLiteral("Network(KBytes/Secs)"), network,
                     {QStringLiteral("KBytes_received"), QStringLiteral("KBytes_sent")},
                     {QStringLiteral("Bytes_received"), QStringLiteral("Bytes_sent")}, TCounterKind::KBytesRate});
        list.append({QStringLiteral("ValuesThreads"), QStringLiteral("T&hreads"),
                     QStringLiteral("Threads(Threads/Secs)"), threads,
                     {QStringLiteral("Threads_connected"), QStringLiteral("Threads_running")},
                     {QStringLiteral("Threads_connected"), QStringLiteral("Threads_running")}, TCounterKind::Gauge});
        list.append({QStringLiteral("ValuesDML"), QStringLiteral("D&ML "),
                     QStringLiteral("DML Operations(Operations/Secs)"), operations,
                     {QStringLiteral("Delete"), QStringLiteral("Insert"), QStringLiteral("Select"),
                      QStringLiteral("Update")},
                     {QStringLiteral("Com_delete"), QStringLiteral("Com_insert"), QStringLiteral("Com_select"),
                      QStringLiteral("Com_update")},
                     TCounterKind::Rate});
        TMonitorChart ddl{QStringLiteral("ValuesDDL"), QStringLiteral("DD&L"),
                          QStringLiteral("DDL Operations(Operations/Secs)"), operations,
                          {QStringLiteral("Alter_table"), QStringLiteral("Create_db"), QStringLiteral("Create_index"),
                           QStringLiteral("create_table"), QStringLiteral("Drop_db"), QStringLiteral("Drop_index"),
                           QStringLiteral("Drop_table")},
                          {}, TCounterKind::Rate};
        // The counters are derived from the titles, which keeps the two lists in step:
        // "Alter_table" becomes "Com_alter_table". Lower case evens out the titles' mixed
        // capitals, so renaming a title also changes the counter that is read.
        for (const QString& title : ddl.series)
            ddl.counters.append(QStringLiteral("Com_") + title.toLower());
        list.append(ddl);
        list.append({QStringLiteral("ValuesDisk"), QStringLiteral("D&isk"), QStringLiteral("DISK I/O(I/O/Secs)"), disk,
                     {QStringLiteral("Handler_delete"), QStringLiteral("Handler_read_first"),
                      QStringLiteral("Handler_read_key"), QStringLiteral("Handler_update"),
                      QStringLiteral("Handler_write")},
                     {QStringLiteral("Handler_delete"), QStringLiteral("Handler_read_first"),
                      QStringLiteral("Handler_read_key"), QStringLiteral("Handler_update"),
                      QStringLiteral("Handler_write")},
                     TCounterKind::Rate});
        return list;
    }();
    return charts;
}

// Five charts give four queries, because the DML and DDL charts use the same one.
QStringList StatusQueries()
{
    QStringList queries;
    for (const TMonitorChart& c : Charts())
        if (!queries.contains(c.query))
            queries.append(c.query);
    return queries;
}

// The comparison is exact, so "query" in lower case would fall to Default.
TProcessColour ProcessColour(const QString& command)
{
    if (command == QLatin1String("Query"))
        return TProcessColour::Query;
    if (command == QLatin1String("Sleep"))
        return TProcessColour::Sleep;
    if (command == QLatin1String("Killed"))
        return TProcessColour::Killed;
    return TProcessColour::Default;
}

// Zero and negative values give 0. The product fits an int up to 2147483 seconds.
int AutoRefreshInterval(int seconds)
{
    return seconds > 0 ? seconds * 1000 : 0;
}

// Spaces around the number are ignored, so " 42 " gives 42. Empty text, "-1", "abc" and 0 give no
// id.
std::optional<quint64> ProcessId(const QString& cell)
{
    bool ok = false;
    const quint64 id = cell.trimmed().toULongLong(&ok);
    if (!ok || id == 0)
        return std::nullopt;
    return id;
}

// Takes a number, not text, so the statement needs no quoting.
QString KillStatement(quint64 id)
{
    return QStringLiteral("kill ") + QString::number(id);
}

QString LogsStatement(const QString& serverVersion)
{
    int major = 0, minor = 0, patch = 0;
    // Only the major number decides. A version that cannot be read falls through to the newer
    // statement.
    if (MySQLText::VersionNumbers(serverVersion, &major, &minor, &patch) && major < 5)
        return QStringLiteral("SHOW LOGS");
    return QStringLiteral("SHOW MASTER LOGS");
}

bool ShowsPlugins(const QString& serverVersion)
{
    return VersionToNumber(DigitsAndDots(serverVersion)) > 50;
}

QString TableStatusStatement(const QString& database)
{
    if (database.isEmpty())
        return QStringLiteral("show table status ");
    // Quoting lets names with spaces, dashes or reserved words through.
    return QStringLiteral("show table status from ") + MySQLText::QuoteIdentifier(database);
}

QString KBText(qint64 kb)
{
    return QString::number(kb) + QStringLiteral(" KB");
}

QString OperationHead(TMaintenanceOp op)
{
    // There is no default case, so the compiler can warn when a new operation is added but not
    // handled. Each head ends in a space because the table name follows directly.
    switch (op) {
    case TMaintenanceOp::Analyze:
        return QStringLiteral("analyze table ");
    case TMaintenanceOp::Check:
        return QStringLiteral("check table ");
    case TMaintenanceOp::Repair:
        return QStringLiteral("repair table ");
    case TMaintenanceOp::Optimize:
        return QStringLiteral("optimize table ");
    }
    return QString();
}

bool TakesOption(TMaintenanceOp op)
{
    return op == TMaintenanceOp::Check || op == TMaintenanceOp::Repair;
}

// Check with quick on table orders of shop, while test is current, gives "check table
// `shop`.`orders` Quick". If shop is current, the prefix is left out. Analyze and Optimize ignore
// quick, and their statement ends in the space before the empty option.
QString MaintenanceStatement(TMaintenanceOp op, bool quick, const QString& database, const QString& currentDatabase,
                             const QString& table)
{
    const QString prefix =
        database != currentDatabase ? MySQLText::QuoteIdentifier(database) + QLatin1Char('.') : QString();
    const QString option =
        TakesOption(op) ? (quick ? QStringLiteral("Quick") : QStringLiteral("Extended")) : QString();
    return OperationHead(op) + prefix + MySQLText::QuoteIdentifier(table) + QLatin1Char(' ') + option;
}

QString ResultText(const TMaintenanceResult& r)
{
    return r.msgType + QStringLiteral(" : ") + r.msgText;
}

} // namespace MonitorSql

QList<double> TCounterRates::Sample(const QHash<QString, double>& values, const QStringList& counters,
                                    TCounterKind kind, qint64 nowMs)
{
    QList<double> points;
    for (const QString& counter : counters) {
        // A missing counter is also stored as 0 below, so its next rate is measured from 0.
        const double value = values.value(counter, 0.0);
        double point = value;
        if (kind != TCounterKind::Gauge) {
            const auto last = m_last.constFind(counter);
            // A counter not seen before has no interval, so elapsed is 0 and so is the rate. The
            // same test avoids a division by zero when two samples fall in the same millisecond.
            const qint64 elapsed = last == m_last.constEnd() ? 0 : nowMs - last->at;
            // From 1024 to 6144 bytes in 2000 ms is 5120 * 1000 / 2000 = 2560 per second, which
            // KBytesRate turns into 2.5.
            point = elapsed > 0 ? (value - last->value) * 1000.0 / double(elapsed) : 0.0;
            if (point < 0) // the server's counters were reset (FLUSH STATUS)
                point = 0;
            if (kind == TCounterKind::KBytesRate)
                point /= 1024.0;
        }
        // Stored only after the rate is worked out, as it replaces the previous value and may
        // invalidate the iterator. The key is the counter's name alone: if two charts rated the
        // same counter at the same time, the second would find an interval of 0 and plot 0.
        m_last.insert(counter, {value, nowMs});
        points.append(point);
    }
    return points;
}
