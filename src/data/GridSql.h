#pragma once
// The SQL a results grid sends, kept as structured state and built from it.
#include <QList>
#include <QString>

/// The statement of a results grid: the base SELECT, the server-side filter, the sort order and
/// the paging window. The text is always built from these parts; nothing is found or replaced
/// in it. Column names are back-quoted and values escaped here, in one place.
class TGridSql {
public:
    struct SortKey {
        QString column;       ///< column name as the result names it (unquoted)
        bool descending = false;
    };

    QString base() const { return m_base; }
    void setBase(const QString& sql) { m_base = sql; }

    /// One column filter: the column equals the value, or is NULL.
    struct ColumnFilter {
        QString column;
        bool isNull = false;
        QString value;
    };

    /// A condition already in SQL form (e.g. from the filter builder), or empty; it is ANDed
    /// with the column filters.
    QString condition() const { return m_condition; }
    void setCondition(const QString& condition) { m_condition = condition; }
    QList<ColumnFilter> columnFilters() const { return m_columnFilters; }
    /// Sets (or replaces) the filter of one column.
    void setColumnFilter(const ColumnFilter& filter);
    void removeColumnFilter(const QString& column);
    /// Clears every filter; the order stays.
    void clearFilter();
    /// Values are written for a server in NO_BACKSLASH_ESCAPES mode.
    void setNoBackslashEscapes(bool on) { m_noBackslashEscapes = on; }
    /// The filter text after " where  " (empty when there is no filter).
    QString filter() const;

    QList<SortKey> order() const { return m_order; }
    void setOrder(const QList<SortKey>& keys) { m_order = keys; }

    bool limitActive() const { return m_limitActive; }
    void setLimitActive(bool on) { m_limitActive = on; }
    qint64 limitOffset() const { return m_offset; }
    qint64 limitCount() const { return m_count; }
    void setLimit(qint64 offset, qint64 count) { m_offset = offset; m_count = count; }

    /// The clause line: " where  " + filter and/or "order by ..." (empty when neither).
    QString clauseLine() const;
    /// "LIMIT offset,N" when paging is active, else empty.
    QString limitClause() const;
    /// The full text: base, then the clause line and the paging clause, each on its own line.
    QString text() const;

    /// "Select count(*)  From " + table, with the filter when there is one.
    QString countSql(const QString& quotedTable) const;
    /// The distinct values of a column (at most cap + 1 rows are asked for, so the caller
    /// can tell the list was cut).
    static QString valueListSql(const QString& column, const QString& quotedTable, int cap);

private:
    QString m_base, m_condition;
    QList<ColumnFilter> m_columnFilters;
    bool m_noBackslashEscapes = false;
    QList<SortKey> m_order;
    bool m_limitActive = false;
    qint64 m_offset = 0, m_count = 100;
};
