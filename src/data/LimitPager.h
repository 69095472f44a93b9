#pragma once
// Paging arithmetic of the record-limit bar.
#include <QString>

/// The state of the record-limit bar: page size N, the row count taken when paging (re)starts,
/// and the page shown. Each page button applies "LIMIT offset,N"; the buttons' hints are the
/// clauses they would apply.
class TLimitPager {
public:
    /// Page size from its text; a text that is not a positive integer gives 100.
    static int PageSizeFromText(const QString& text);

    /// Starts at the first page for a result of rowCount rows with pages of n rows.
    void start(qint64 rowCount, int n);

    int n() const { return m_n; }
    qint64 rowCount() const { return m_rowCount; }
    /// End offset of the page shown: its offset + N.
    qint64 LimitMaxValue() const { return m_max; }
    /// Offset of the page before the one shown (0 on the first two pages).
    qint64 LimitMinValue() const { return m_min; }
    /// Offset of the last page holding rows (0 for an empty result).
    qint64 LimitTop() const { return m_top; }
    /// Offset of the page shown.
    qint64 offset() const { return m_max - m_n; }

    void first();
    void prior();
    void next();
    void last();

    bool canGoBack() const { return m_max != m_n; }
    bool canGoForward() const { return m_max <= m_top; }

    QString firstHint() const;
    QString priorHint() const;
    QString nextHint() const;
    QString lastHint() const;
    /// The clause of the page shown.
    QString limitText() const;

private:
    static QString clause(qint64 offset, int n);
    int m_n = 100;
    qint64 m_rowCount = 0, m_max = 100, m_min = 0, m_top = 0;
};
