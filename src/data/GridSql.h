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

    /// A filter condition already in SQL form (e.g. from the filter builder), or empty.
    QString filter() const { return m_filter; }
    void setFilter(const QString& condition) { m_filter = condition; }
    void clearFilter() { m_filter.clear(); }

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

private:
    QString m_base, m_filter;
    QList<SortKey> m_order;
    bool m_limitActive = false;
    qint64 m_offset = 0, m_count = 100;
};
