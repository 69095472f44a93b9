#pragma once
// What the server monitors, the status windows and the table maintenance dialog decide without
// a display: the statements they send, the counters each chart plots, the colour of a process
// row, kilobyte sums and the maintenance statement of a table.
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

/// How a chart turns a counter into a point.
enum class TCounterKind {
    KBytesRate, ///< bytes per second since the last sample, in kilobytes
    Gauge,      ///< the value as it is (a count of the moment, e.g. Threads_connected)
    Rate        ///< change per second since the last sample
};

/// One chart of the session monitor: its title, the status query it reads, its series titles
/// and the counter feeding each series.
struct TMonitorChart {
    QString name;       ///< the chart's object name ("ValuesNetwork")
    QString page;       ///< the caption of its page ("&Network")
    QString title;      ///< "Network(KBytes/Secs)"
    QString query;      ///< the status query feeding it
    QStringList series; ///< series titles in order
    QStringList counters; ///< the counter of each series
    TCounterKind kind = TCounterKind::Rate;
};

/// The colour rule of a process row, by its Command.
enum class TProcessColour { Default, Query, Sleep, Killed };

/// The maintenance statements.
enum class TMaintenanceOp { Analyze, Check, Optimize, Repair };

/// A table of SHOW TABLE STATUS as the status windows use it. Views and tables whose engine
/// gives no sizes read as 0.
struct TTableStatusRow {
    QString name, engine, created, updated, comment;
    qint64 rows = 0;
    qint64 dataKB = 0;  ///< Data_length div 1024
    qint64 indexKB = 0; ///< Index_length div 1024
};

/// The sums over the tables of one database.
struct TStatusTotals {
    qint64 tables = 0, rows = 0, dataKB = 0, indexKB = 0;
    void add(const TTableStatusRow& row);
    qint64 sizeKB() const { return dataKB + indexKB; }
};

/// One row of a maintenance statement's result.
struct TMaintenanceResult {
    QString table;   ///< the table as the list shows it
    QString msgType; ///< Msg_type ("status", "note", "error", ...)
    QString msgText; ///< Msg_text
};

namespace MonitorSql {
/// The five charts of the session monitor, in page order.
const QList<TMonitorChart>& Charts();
/// The status queries, each once, in the order the charts first use them.
QStringList StatusQueries();

/// The background rule of a process row ("Query", "Sleep", "Killed"; anything else keeps
/// the default).
TProcessColour ProcessColour(const QString& command);
/// The auto-refresh interval in milliseconds for an up-down value; 0 switches it off.
int AutoRefreshInterval(int seconds);
/// The process id of a grid cell; empty when the text is no process number.
std::optional<quint64> ProcessId(const QString& cell);
/// "kill " + the id.
QString KillStatement(quint64 id);

/// "SHOW LOGS" before major version 5, else "SHOW MASTER LOGS" (the whole version is read:
/// "10.11.6-MariaDB" is version 10).
QString LogsStatement(const QString& serverVersion);
/// True when the server lists its plugins (5.1 and later).
bool ShowsPlugins(const QString& serverVersion);

/// "show table status from `db`"; without a database, of the current one.
QString TableStatusStatement(const QString& database);
/// kilobytes + " KB".
QString KBText(qint64 kb);

/// The statement head of an operation: "analyze table ", "check table ", ...
QString OperationHead(TMaintenanceOp op);
/// True for the operations that take "Quick" or "Extended".
bool TakesOption(TMaintenanceOp op);
/// The maintenance statement of one table: head + `db`. (when the database is not the
/// session's current one, compared exactly) + `table` + " " + option. The option is "Quick"
/// when quick is set, else "Extended", for Check and Repair; empty for the others.
QString MaintenanceStatement(TMaintenanceOp op, bool quick, const QString& database,
                             const QString& currentDatabase, const QString& table);
/// The text of a result row: "Msg_type : Msg_text".
QString ResultText(const TMaintenanceResult& r);
} // namespace MonitorSql

/// Turns the cumulative counters of SHOW STATUS into the points the charts plot: per second
/// since the previous sample, or as they are for gauges. The first sample gives 0 for rates.
class TCounterRates {
public:
    /// Records the counters asked from a sample read at `nowMs` (a monotonic clock) and returns
    /// the point of each, by kind; a counter missing from the sample gives 0.
    QList<double> Sample(const QHash<QString, double>& values, const QStringList& counters, TCounterKind kind,
                         qint64 nowMs);

private:
    struct Last {
        double value = 0;
        qint64 at = 0;
    };
    QHash<QString, Last> m_last;
};
