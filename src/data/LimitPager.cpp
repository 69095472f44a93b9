#include "data/LimitPager.h"

#include <algorithm>

int TLimitPager::PageSizeFromText(const QString& text)
{
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    return ok && n > 0 ? n : 100;
}

void TLimitPager::start(qint64 rowCount, int n)
{
    m_n = n > 0 ? n : 100;
    m_rowCount = std::max<qint64>(0, rowCount);
    // The last page is the one holding the last row, so a count that is a multiple of N does
    // not leave an empty page at the end.
    m_top = m_rowCount > 0 ? ((m_rowCount - 1) / m_n) * m_n : 0;
    m_max = m_n;
    m_min = 0;
}

void TLimitPager::first()
{
    m_max = m_n;
    m_min = 0;
}

void TLimitPager::prior()
{
    if (!canGoBack())
        return;
    m_max -= m_n;
    m_min = m_min - m_n <= 0 ? 0 : m_min - m_n;
}

void TLimitPager::next()
{
    if (!canGoForward())
        return;
    m_min = m_max - m_n;
    m_max += m_n;
}

void TLimitPager::last()
{
    m_max = m_top + m_n;
    m_min = std::max<qint64>(0, m_top - m_n);
}

QString TLimitPager::clause(qint64 offset, int n)
{
    return QStringLiteral("LIMIT %1,%2").arg(offset).arg(n);
}

QString TLimitPager::firstHint() const { return clause(0, m_n); }
QString TLimitPager::priorHint() const { return clause(m_min, m_n); }
QString TLimitPager::nextHint() const { return clause(m_max, m_n); }
QString TLimitPager::lastHint() const { return clause(m_top, m_n); }
QString TLimitPager::limitText() const { return clause(offset(), m_n); }
