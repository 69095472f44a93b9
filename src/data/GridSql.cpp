#include "data/GridSql.h"

#include "driver/MySQLText.h"

#include <QStringList>

QString TGridSql::clauseLine() const
{
    QStringList parts;
    if (!m_filter.isEmpty())
        parts << QStringLiteral(" where  ") + m_filter;
    if (!m_order.isEmpty()) {
        QStringList keys;
        for (const SortKey& key : m_order)
            keys << MySQLText::QuoteIdentifier(key.column)
                        + (key.descending ? QStringLiteral(" DESC") : QStringLiteral(" ASC"));
        parts << QStringLiteral("order by ") + keys.join(QStringLiteral(", "));
    }
    return parts.join(QLatin1Char(' '));
}

QString TGridSql::limitClause() const
{
    if (!m_limitActive)
        return QString();
    return QStringLiteral("LIMIT %1,%2").arg(m_offset).arg(m_count);
}

QString TGridSql::text() const
{
    QString sql = m_base;
    const QString clause = clauseLine();
    if (!clause.isEmpty())
        sql += QLatin1Char('\n') + clause;
    const QString limit = limitClause();
    if (!limit.isEmpty())
        sql += QLatin1Char('\n') + limit;
    return sql;
}
