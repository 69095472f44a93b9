/*
 * Builds a grid's SQL from stored parts each time it is asked for. filter turns the column filters
 * and the free condition into one expression, which countSql and clauseLine both use, so the count
 * and the rows shown follow the same restriction. text then puts the base, the clause line and the
 * paging clause together in the order MySQL requires.
 */
#include "data/GridSql.h"

#include "driver/MySQLText.h"

#include <QStringList>

void TGridSql::setColumnFilter(const ColumnFilter& filter)
{
    // Replacing in place keeps one filter per column and leaves its term at the same position in
    // the WHERE text.
    for (ColumnFilter& existing : m_columnFilters) {
        if (existing.column == filter.column) {
            existing = filter;
            return;
        }
    }
    m_columnFilters << filter;
}

void TGridSql::removeColumnFilter(const QString& column)
{
    m_columnFilters.removeIf([&](const ColumnFilter& f) { return f.column == column; });
}

void TGridSql::clearFilter()
{
    m_condition.clear();
    m_columnFilters.clear();
}

QString TGridSql::filter() const
{
    QStringList terms;
    for (const ColumnFilter& f : m_columnFilters) {
        const QString name = MySQLText::QuoteIdentifier(f.column);
        terms << (f.isNull ? name + QStringLiteral(" IS NULL")
                           : name + QStringLiteral(" = ")
                                 + MySQLText::QuoteString(f.value, m_noBackslashEscapes));
    }
    // The parentheses keep an OR inside the condition from escaping the column filters: `a` = '1'
    // AND (b = 2 OR c = 3). A condition standing alone needs none, and a blank one is dropped.
    if (!m_condition.trimmed().isEmpty())
        terms << (terms.isEmpty() ? m_condition : QStringLiteral("(") + m_condition + QStringLiteral(")"));
    return terms.join(QStringLiteral(" AND "));
}

QString TGridSql::countSql(const QString& quotedTable) const
{
    QString sql = QStringLiteral("Select count(*)  From ") + quotedTable;
    const QString where = filter();
    if (!where.isEmpty())
        sql += QStringLiteral(" where  ") + where;
    return sql;
}

QString TGridSql::valueListSql(const QString& column, const QString& quotedTable, int cap)
{
    // With a cap of 100 the limit is 101; a 101st row shows that more values exist.
    return QStringLiteral("Select DISTINCT ") + MySQLText::QuoteIdentifier(column)
           + QStringLiteral(" From ") + quotedTable + QStringLiteral(" LIMIT %1").arg(cap + 1);
}

QString TGridSql::clauseLine() const
{
    QStringList parts;
    const QString where = filter();
    if (!where.isEmpty())
        parts << QStringLiteral(" where  ") + where;
    if (!m_order.isEmpty()) {
        QStringList keys;
        // List order is sort priority: the first key decides, later ones break ties.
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
