/*
 * Answers completion's look-ups by querying the server's catalogue over a connection that running
 * statements may also need. Each look-up first asks usable(), then builds one statement and hands
 * it to rows(), which copies the result into plain text lists, so a failed query looks like an
 * empty one. TSessionUse raises and lowers the per-connection counts that usable() reads, and
 * g_useLock guards them because uses begin and end on different threads.
 */
#include "editor/ObjectNameSource.h"

#include "driver/MyConnection.h"
#include "driver/MyQuery.h"
#include "driver/MySQLText.h"

#include <QMutex>
#include <QHash>

namespace {
QMutex g_useLock;
QHash<const TMyConnection*, int> g_inUse;  // uses under way per connection
std::shared_ptr<TObjectNameSource> g_default;

/// Runs a catalogue query (silently unless errorEvent: then the session's handler reports it); its rows as lists of texts (empty on failure).
QList<QStringList> rows(TMyConnection* connection, const QString& sql, int columns, bool errorEvent = false)
{
    QList<QStringList> out;
    try {
        TMyQuery q(connection);
        q.SetErrorEvent(errorEvent);
        q.SetParamCheck(false);
        q.SetSQL(sql);
        q.Open();
        if (!q.Active())
            return out;
        for (q.First(); !q.Eof(); q.Next()) {
            QStringList row;
            // A row may hold fewer than `columns` texts; the callers read it with value(), which
            // gives an empty text for a missing index.
            for (int c = 0; c < columns && c < q.FieldCount(); ++c)
                row << q.Fields()[c].AsString();
            out << row;
        }
    } catch (const std::exception&) {
        // Drops the rows read before the failure, so a caller gets the whole result or nothing.
        out.clear();
    }
    return out;
}
} // namespace

TSessionUse::TSessionUse(TMyConnection* connection)
    : m_connection(connection)
{
    QMutexLocker lock(&g_useLock);
    ++g_inUse[connection];
}

TSessionUse::~TSessionUse()
{
    QMutexLocker lock(&g_useLock);
    // The key goes with the last use, because InUse() tests only that a key exists: two
    // overlapping uses count 2, then 1, then the entry is removed.
    if (--g_inUse[m_connection] <= 0)
        g_inUse.remove(m_connection);
}

bool TSessionUse::InUse(const TMyConnection* connection)
{
    QMutexLocker lock(&g_useLock);
    return g_inUse.contains(connection);
}

std::shared_ptr<TObjectNameSource> DefaultObjectNameSource()
{
    return g_default;
}

void SetDefaultObjectNameSource(std::shared_ptr<TObjectNameSource> source)
{
    g_default = std::move(source);
}

bool TCatalogueNameSource::usable() const
{
    return m_connection && m_connection->Connected() && !TSessionUse::InUse(m_connection);
}

void TCatalogueNameSource::ObjectNames(QStringList& names, QStringList& kinds)
{
    if (!usable() || m_connection->Database().isEmpty())
        return;
    // Views keep a kind of their own, while any other table type becomes "Table"; ROUTINE_TYPE
    // itself supplies "FUNCTION" or "PROCEDURE".
    const QString sql = QStringLiteral(
        "SELECT TABLE_NAME, IF(TABLE_TYPE = 'VIEW', 'VIEW', 'Table') FROM information_schema.TABLES"
        " WHERE TABLE_SCHEMA = DATABASE()"
        " UNION ALL SELECT ROUTINE_NAME, ROUTINE_TYPE FROM information_schema.ROUTINES"
        " WHERE ROUTINE_SCHEMA = DATABASE()"
        " UNION ALL SELECT TRIGGER_NAME, 'TRIGGER' FROM information_schema.TRIGGERS"
        " WHERE TRIGGER_SCHEMA = DATABASE()");
    for (const QStringList& row : rows(m_connection, sql, 2)) {
        names << row.value(0);
        kinds << row.value(1);
    }
}

QList<QPair<QString, QString>> TCatalogueNameSource::Columns(const QString& database, const QString& table)
{
    QList<QPair<QString, QString>> out;
    if (!usable() || table.isEmpty())
        return out;
    // Database and table are quoted separately so that only the dot between them separates: shop
    // and a.b give `shop`.`a.b`.
    QString name = MySQLText::QuoteIdentifier(table);
    if (!database.isEmpty())
        name = MySQLText::QuoteIdentifier(database) + QLatin1Char('.') + name;
    // A table that is not there (a typo, or not made yet) gives no columns and no message: an
    // error box here would come up in the middle of typing and take the keys that follow.
    for (const QStringList& row : rows(m_connection, QStringLiteral("DESC ") + name, 2))
        out << qMakePair(row.value(0), row.value(1));
    return out;
}

QStringList TCatalogueNameSource::RoutineParams(const QString& routine)
{
    QStringList out;
    if (!usable() || routine.isEmpty())
        return out;
    // Position 0 is a function's return value, hence the lower bound.
    const QString sql = QStringLiteral(
        "SELECT PARAMETER_NAME, DTD_IDENTIFIER, PARAMETER_MODE FROM information_schema.PARAMETERS"
        " WHERE SPECIFIC_SCHEMA = DATABASE() AND SPECIFIC_NAME = %1 AND ORDINAL_POSITION > 0"
        " ORDER BY ORDINAL_POSITION").arg(m_connection->QuoteString(routine));
    for (const QStringList& row : rows(m_connection, sql, 3)) {
        QString line = row.value(0) + QLatin1Char(' ') + row.value(1);
        // IN is the usual mode and is left out: id, int, IN gives "id int", but total, int, OUT
        // gives "OUT total int".
        if (!row.value(2).isEmpty() && row.value(2) != QLatin1String("IN"))
            line = row.value(2) + QLatin1Char(' ') + line;
        out << line;
    }
    return out;
}
