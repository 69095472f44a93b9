#pragma once
// The walk over SQL text that finds where a database name qualifies another name, shared by the
// dump's transfer (which renames the database) and the structure comparison (which drops it).
// Header-only and QtCore-only, so that the engines may use it without linking anything more.
#include <QString>
#include <QStringView>

namespace sqlqualifier {

/// True for a character of a bare (unquoted) name.
inline bool IsNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$');
}

/// The end of the quoted text or string opening at `at` (just after its closing quote; doubled
/// quotes inside are passed over, and backslash escapes in string literals); the end of the text
/// when it is not closed.
inline qsizetype AfterQuoted(const QString& text, qsizetype at)
{
    const qsizetype n = text.size();
    const QChar q = text.at(at);
    qsizetype i = at + 1;
    while (i < n) {
        if (q != QLatin1Char('`') && text.at(i) == QLatin1Char('\\')) {
            i += 2;
            continue;
        }
        if (text.at(i) == q) {
            if (i + 1 < n && text.at(i + 1) == q) {
                i += 2;
                continue;
            }
            break;
        }
        ++i;
    }
    return qMin(n, i + 1);
}

/// The name a back-quoted identifier opening at `at` holds (doubled back quotes made single), and
/// *end just after its closing quote.
inline QString BackQuotedName(const QString& text, qsizetype at, qsizetype* end)
{
    const qsizetype n = text.size();
    QString name;
    qsizetype k = at + 1;
    while (k < n) {
        if (text.at(k) == QLatin1Char('`')) {
            if (k + 1 < n && text.at(k + 1) == QLatin1Char('`')) {
                name += QLatin1Char('`');
                k += 2;
                continue;
            }
            break;
        }
        name += text.at(k++);
    }
    *end = qMin(n, k + 1);
    return name;
}

/// The text with every qualifier naming the database `database` ("`db`." or "db.") put as
/// `replacement` (empty to drop the qualifier, or another quoted name with its point). Strings
/// and names qualified further to the left (after "." or "@") are left alone; the bare form is
/// found only when the name can stand bare (name characters, not a digit first), so numbers
/// such as 1.5 never match.
inline QString ReplaceDatabase(const QString& text, const QString& database, const QString& replacement)
{
    if (database.isEmpty())
        return text;
    bool bare = !database.at(0).isDigit();
    for (const QChar c : database)
        bare = bare && IsNameChar(c);
    QString out;
    out.reserve(text.size());
    const qsizetype n = text.size();
    // The last character written that is not a blank: a name after "." or "@" is no database.
    const auto qualifiable = [&out]() {
        for (qsizetype k = out.size() - 1; k >= 0; --k) {
            const QChar p = out.at(k);
            if (!p.isSpace())
                return p != QLatin1Char('.') && p != QLatin1Char('@');
        }
        return true;
    };
    qsizetype i = 0;
    while (i < n) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            const qsizetype b = i;
            i = AfterQuoted(text, i);
            out += QStringView(text).mid(b, i - b);
            continue;
        }
        qsizetype end = -1;
        bool match = false;
        if (c == QLatin1Char('`')) {
            match = BackQuotedName(text, i, &end) == database;
        } else if (IsNameChar(c) && (i == 0 || !IsNameChar(text.at(i - 1)))) {
            end = i;
            while (end < n && IsNameChar(text.at(end)))
                ++end;
            match = bare && QStringView(text).mid(i, end - i) == database;
        }
        if (end < 0) {
            out += c;
            ++i;
            continue;
        }
        if (match && end < n && text.at(end) == QLatin1Char('.') && qualifiable()) {
            out += replacement;
            i = end + 1; // the name and its point
            continue;
        }
        out += QStringView(text).mid(i, end - i);
        i = end;
    }
    return out;
}

} // namespace sqlqualifier
