/*
 * Finds the matches of a search text in a string and builds the text that replaces them. The scan
 * in candidates is the single place where matches are made: Find picks one from its list, FindAll
 * returns the list, and ReplaceAll rebuilds the text around it. An object holds just the pattern
 * and options, so the offsets in a match are valid only for the text that was passed in.
 */
#include "editor/FindReplace.h"

#include <QRegularExpression>

namespace {

bool isWordChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}

QRegularExpression makeRegex(const QString& pattern, const TSearchOptions& o)
{
    // Multiline lets ^ and $ match at each line and not only at the ends of the text.
    QRegularExpression::PatternOptions flags = QRegularExpression::MultilineOption;
    if (!o.CaseSensitive)
        flags |= QRegularExpression::CaseInsensitiveOption;
    return QRegularExpression(pattern, flags);
}

} // namespace

TFindReplace::TFindReplace(QString pattern, TSearchOptions options)
    : m_pattern(std::move(pattern))
    , m_options(options)
{
}

QString TFindReplace::Problem() const
{
    if (m_pattern.isEmpty())
        return QStringLiteral("The search text is empty.");
    if (m_options.RegularExpression) {
        const QRegularExpression re = makeRegex(m_pattern, m_options);
        if (!re.isValid())
            return QStringLiteral("Invalid regular expression: ") + re.errorString();
    }
    return QString();
}

// Looks at the characters on both sides in the full text, not in the scope: "cat" is refused in
// "cat_1", and also when only the "cat" of "cats" is selected. The ends of the text count as word
// borders.
bool TFindReplace::isWordAt(const QString& text, qsizetype start, qsizetype length) const
{
    if (!m_options.WholeWords)
        return true;
    const bool before = start > 0 && isWordChar(text[start - 1]);
    const bool after = start + length < text.size() && isWordChar(text[start + length]);
    return !before && !after;
}

QList<TSearchMatch> TFindReplace::candidates(const QString& text, qsizetype scopeStart, qsizetype scopeEnd) const
{
    QList<TSearchMatch> out;
    // An unusable pattern gives no matches, so a caller that must tell this from "not found" asks
    // Problem first.
    if (!Problem().isEmpty())
        return out;
    const qsizetype end = scopeEnd < 0 || scopeEnd > text.size() ? text.size() : scopeEnd;
    qsizetype pos = qBound<qsizetype>(0, scopeStart, end);
    if (m_options.RegularExpression) {
        const QRegularExpression re = makeRegex(m_pattern, m_options);
        while (pos <= end) {
            const QRegularExpressionMatch m = re.match(text, pos);
            // The expression runs on the whole text, so lookbehind and ^ see what really surrounds
            // the scope. A match reaching past the scope's end stops the scan.
            if (!m.hasMatch() || m.capturedEnd() > end)
                break;
            if (m.capturedLength() == 0 || !isWordAt(text, m.capturedStart(), m.capturedLength())) {
                // Going one past the start guarantees progress after an empty match, such as "x*"
                // gives at 0 in "abc".
                pos = m.capturedStart() + 1;
                continue;
            }
            out << TSearchMatch{m.capturedStart(), m.capturedLength()};
            pos = m.capturedEnd();
        }
        return out;
    }
    const Qt::CaseSensitivity cs = m_options.CaseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
    while (pos <= end) {
        const qsizetype at = text.indexOf(m_pattern, pos, cs);
        if (at < 0 || at + m_pattern.size() > end)
            break;
        if (!isWordAt(text, at, m_pattern.size())) {
            pos = at + 1;
            continue;
        }
        out << TSearchMatch{at, m_pattern.size()};
        // Continuing behind the match keeps matches apart: "aa" in "aaaa" is found at 0 and 2, not
        // at 1.
        pos = at + m_pattern.size();
    }
    return out;
}

TSearchMatch TFindReplace::Find(const QString& text, qsizetype from, qsizetype scopeStart, qsizetype scopeEnd) const
{
    const QList<TSearchMatch> all = candidates(text, scopeStart, scopeEnd);
    // With matches of length 3 at 0, 10 and 20 and `from` 13, backward gives the one at 10, which
    // ends at 13, and forward gives the one at 20.
    if (m_options.Backward) {
        for (auto it = all.crbegin(); it != all.crend(); ++it)
            if (it->End() <= from)
                return *it;
        return {};
    }
    for (const TSearchMatch& m : all)
        if (m.Start >= from)
            return m;
    return {};
}

QList<TSearchMatch> TFindReplace::FindAll(const QString& text, qsizetype scopeStart, qsizetype scopeEnd) const
{
    return candidates(text, scopeStart, scopeEnd);
}

QString TFindReplace::Replacement(const QString& text, const TSearchMatch& match, const QString& with) const
{
    if (!m_options.RegularExpression || !match.Found())
        return with;
    // A TSearchMatch has no groups, so the expression is matched again, anchored at the match's
    // start. `text` must therefore be the one the match was found in.
    const QRegularExpression re = makeRegex(m_pattern, m_options);
    const QRegularExpressionMatch m = re.match(text, match.Start, QRegularExpression::NormalMatch,
                                               QRegularExpression::AnchorAtOffsetMatchOption);
    QString out;
    for (qsizetype i = 0; i < with.size(); ++i) {
        const QChar c = with[i];
        if ((c == QLatin1Char('\\') || c == QLatin1Char('$')) && i + 1 < with.size() && with[i + 1].isDigit()) {
            // A reference is one digit long, so "$12" is group 1 followed by "2". A group the
            // pattern does not have adds nothing.
            const int group = with[i + 1].digitValue();
            if (m.hasMatch() && group <= re.captureCount())
                out += m.captured(group);
            ++i;
        } else if (c == QLatin1Char('\\') && i + 1 < with.size() && with[i + 1] == QLatin1Char('\\')) {
            out += QLatin1Char('\\');
            ++i;
        } else {
            out += c;
        }
    }
    return out;
}

QString TFindReplace::ReplaceAll(const QString& text, const QString& with, int* count, qsizetype scopeStart,
                                 qsizetype scopeEnd) const
{
    const QList<TSearchMatch> all = candidates(text, scopeStart, scopeEnd);
    QString out;
    qsizetype copied = 0;
    for (const TSearchMatch& m : all) {
        out += QStringView(text).mid(copied, m.Start - copied);
        out += Replacement(text, m, with);
        copied = m.End();
    }
    // Adds the rest after the last match, including what lies behind the scope.
    out += QStringView(text).mid(copied);
    if (count)
        *count = int(all.size());
    return out;
}

QList<qint64> TFindReplace::Utf8Offsets(const QString& text, const QList<qsizetype>& charOffsets)
{
    QList<qint64> out;
    out.reserve(charOffsets.size());
    qint64 bytes = 0;
    qsizetype i = 0;
    for (const qsizetype target : charOffsets) {
        // `i` and `bytes` carry over from one target to the next, which makes this a single pass
        // and is why the offsets must ascend. For "é€" the offsets 1 and 2 give 2 and 5.
        for (; i < target && i < text.size(); ++i) {
            const char16_t c = text[i].unicode();
            if (c < 0x80)
                bytes += 1;
            else if (c < 0x800)
                bytes += 2;
            else if (QChar::isHighSurrogate(c) && i + 1 < text.size() && QChar::isLowSurrogate(text[i + 1].unicode())) {
                bytes += 4;
                ++i;
            } else
                bytes += 3;
        }
        out << bytes;
    }
    return out;
}
