/*
 * Turns names, statement bodies and SHOW GRANTS lines into text the dump script can hold, and
 * reads from a grant what it applies to. The functions keep no state, so they can be called in any
 * order. Both grant readers find the ON clause with the same quote-aware scan. The name that
 * GrantDatabase returns keeps its LIKE escapes, the form MatchesGrantPattern takes as its pattern.
 * The last two functions leave finding the qualifiers to sqlqualifier::ReplaceDatabase and only
 * prepare the names and encoding it works with.
 */
#include "backup/MyDumpText.h"

#include "platform/SqlQualifier.h"

#include <QStringList>

#include <cstring>

QString TMyDumpText::CommentText(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u >= 0x20 && u != 0x7F && u != 0x85 && u != 0x2028 && u != 0x2029) {
            out += c;
            continue;
        }
        switch (u) {
        case '\n': out += QLatin1String("\\n"); break;
        case '\r': out += QLatin1String("\\r"); break;
        case '\t': out += QLatin1String("\\t"); break;
        default:
            out += (u > 0xFF ? QLatin1String("\\u") : QLatin1String("\\x"))
                   + QString::number(uint(u), 16).toUpper().rightJustified(u > 0xFF ? 4 : 2, QLatin1Char('0'));
        }
    }
    return out;
}

QByteArray TMyDumpText::ChooseDelimiter(const QList<QByteArray>& texts)
{
    auto absent = [&](const QByteArray& d) {
        for (const QByteArray& t : texts)
            if (t.contains(d))
                return false;
        return true;
    };
    for (const char* d : {"$$", ";;", "//", "$$$", "@@", "~~"})
        if (absent(QByteArray(d)))
            return QByteArray(d);
    // With every fixed candidate taken, "$$1$$", "$$2$$" and so on are tried. The loop ends
    // because finite texts can hold only finitely many of them.
    for (int n = 1;; ++n) {
        const QByteArray d = "$$" + QByteArray::number(n) + "$$";
        if (absent(d))
            return d;
    }
}

QByteArray TMyDumpText::WithDelimiter(const QByteArray& text, const QByteArray& delimiter)
{
    // Without a line feed lastIndexOf gives -1, so the slice starts at 0 and the whole text counts
    // as the last line.
    const QByteArray last = text.mid(text.lastIndexOf('\n') + 1);
    // A "#" or "--" inside a string literal also matches, which costs no more than an extra line
    // break.
    if (last.contains('#') || last.contains("--"))
        return text + '\n' + delimiter;
    return text + ' ' + delimiter;
}

namespace {

/// The first index from `from` on, outside quotes and parentheses, where `stop` holds; -1 when
/// there is none.
template <typename Stop>
qsizetype findOutsideQuotes(const QString& text, qsizetype from, Stop stop)
{
    int depth = 0;
    QChar quote;
    for (qsizetype i = from; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (!quote.isNull()) {
            // A doubled quote closes here and reopens on the next character, so a quoted name such
            // as `a``b` is passed over whole.
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == QLatin1Char('`') || c == QLatin1Char('\'') || c == QLatin1Char('"'))
            quote = c;
        else if (c == QLatin1Char('('))
            ++depth;
        else if (c == QLatin1Char(')'))
            --depth;
        else if (depth == 0 && stop(i, c))
            return i;
    }
    return -1;
}

} // namespace

bool TMyDumpText::IsObjectGrant(const QString& grant)
{
    if (!grant.startsWith(QLatin1String("GRANT "), Qt::CaseInsensitive))
        return false;
    // Find the keyword ON outside quotes and parentheses (column lists hold quoted names).
    const qsizetype blank = findOutsideQuotes(grant, 6, [&](qsizetype i, QChar c) {
        return c == QLatin1Char(' ') && grant.mid(i, 4).compare(QLatin1String(" ON "), Qt::CaseInsensitive) == 0;
    });
    // The scan skips quoted text, so an " ON " inside a quoted name is not taken for the keyword.
    if (blank < 0)
        return false; // a role grant
    const qsizetype on = blank + 4;
    // The text between "GRANT " and the blank before ON has on - 10 characters. For "GRANT PROXY
    // ON" the blank is at 11 and `on` is 15, so five characters from 6 give "PROXY".
    if (grant.mid(6, on - 10).trimmed().compare(QLatin1String("PROXY"), Qt::CaseInsensitive) == 0)
        return false; // names an account
    const QString target = grant.mid(on).trimmed();
    for (const char* kind : {"PROCEDURE ", "FUNCTION ", "PACKAGE BODY ", "PACKAGE "})
        if (target.startsWith(QLatin1String(kind), Qt::CaseInsensitive))
            return true;
    // name.name: the second part decides; "*" is a database or global grant.
    const qsizetype end = findOutsideQuotes(target, 0, [](qsizetype, QChar c) {
        // Stopping at a blank too keeps the search within the name, so a point in the account
        // after TO is not mistaken for the separator.
        return c == QLatin1Char('.') || c == QLatin1Char(' ');
    });
    if (end >= 0 && target.at(end) == QLatin1Char('.'))
        return !target.mid(end + 1).startsWith(QLatin1Char('*'));
    // One name alone is a table of the current database; "*" alone the current database.
    return !target.startsWith(QLatin1Char('*'));
}

QString TMyDumpText::GrantDatabase(const QString& grant)
{
    if (!grant.startsWith(QLatin1String("GRANT "), Qt::CaseInsensitive))
        return QString();
    const qsizetype blank = findOutsideQuotes(grant, 6, [&](qsizetype i, QChar c) {
        return c == QLatin1Char(' ') && grant.mid(i, 4).compare(QLatin1String(" ON "), Qt::CaseInsensitive) == 0;
    });
    if (blank < 0)
        return QString(); // a role grant
    const qsizetype on = blank + 4;
    if (grant.mid(6, on - 10).trimmed().compare(QLatin1String("PROXY"), Qt::CaseInsensitive) == 0)
        return QString();
    QString target = grant.mid(on).trimmed();
    // "PACKAGE BODY " must come before "PACKAGE ", otherwise BODY would be left in front and read
    // as the name.
    for (const char* kind : {"PROCEDURE ", "FUNCTION ", "PACKAGE BODY ", "PACKAGE ", "TABLE "})
        if (target.startsWith(QLatin1String(kind), Qt::CaseInsensitive)) {
            target = target.mid(qsizetype(std::strlen(kind))).trimmed();
            break;
        }
    // The first name, back-quoted (quotes doubled inside) or bare up to the point.
    QString first;
    qsizetype i = 0;
    if (target.startsWith(QLatin1Char('`'))) {
        for (i = 1; i < target.size(); ++i) {
            if (target.at(i) == QLatin1Char('`')) {
                // A doubled back-quote stands for one in the name: `a``b` is read as a`b. A single
                // one ends the name and leaves `i` just after it, where the point is expected.
                if (i + 1 < target.size() && target.at(i + 1) == QLatin1Char('`')) {
                    first += QLatin1Char('`');
                    ++i;
                    continue;
                }
                ++i;
                break;
            }
            first += target.at(i);
        }
    } else {
        while (i < target.size() && target.at(i) != QLatin1Char('.') && target.at(i) != QLatin1Char(' '))
            first += target.at(i++);
        if (first == QLatin1String("*"))
            return QString(); // *.*: global; * alone: the current database
    }
    if (i >= target.size() || target.at(i) != QLatin1Char('.'))
        return QString(); // one name alone: an object of the current database
    return first;
}

bool TMyDumpText::MatchesGrantPattern(const QString& pattern, const QString& database)
{
    // Backtracking over the last "%" seen: linear enough for names of 64 characters.
    qsizetype p = 0, d = 0, starP = -1, starD = 0;
    while (d < database.size()) {
        if (p < pattern.size() && pattern.at(p) == QLatin1Char('%')) {
            // Lets "%" match nothing at first and remembers where to resume if that fails.
            starP = ++p;
            starD = d;
            continue;
        }
        if (p < pattern.size()) {
            QChar want = pattern.at(p);
            qsizetype step = 1;
            bool any = want == QLatin1Char('_');
            // A backslash at the very end of the pattern has nothing to escape and is compared as
            // itself.
            if (want == QLatin1Char('\\') && p + 1 < pattern.size()) {
                want = pattern.at(p + 1);
                step = 2;
                any = false;
            }
            if (any || want == database.at(d)) {
                p += step;
                ++d;
                continue;
            }
        }
        if (starP < 0)
            return false;
        // Gives the last "%" one more character and retries. With "a%bc" against "abbc", the first
        // "b" matches but "c" meets the second "b"; the retry from there matches "bc".
        p = starP;
        d = ++starD;
    }
    // The name is used up, so what remains of the pattern may only be "%": "db%" matches "db",
    // "db_" does not.
    while (p < pattern.size() && pattern.at(p) == QLatin1Char('%'))
        ++p;
    return p == pattern.size();
}

QByteArray TMyDumpText::WithoutDatabase(const QByteArray& text, const QByteArray& quotedDatabase)
{
    // Read as Latin-1, one character a byte, so that no byte of the text (which need not be
    // UTF-8) changes on the way; the name is compared byte for byte the same way.
    QString name = QString::fromLatin1(quotedDatabase);
    // Takes off the outer back-quotes and undoes the doubling, since the name is passed on
    // unquoted, as in WithDatabase.
    if (name.size() >= 2 && name.startsWith(QLatin1Char('`')) && name.endsWith(QLatin1Char('`')))
        name = name.mid(1, name.size() - 2).replace(QLatin1String("``"), QLatin1String("`"));
    return sqlqualifier::ReplaceDatabase(QString::fromLatin1(text), name, QString()).toLatin1();
}

QString TMyDumpText::WithDatabase(const QString& text, const QString& from, const QString& to)
{
    if (from.isEmpty() || from == to)
        return text;
    // The replacement carries its own point, and back-quotes in the name are doubled: a`b becomes
    // `a``b`. with the point included. The copy is needed because replace() changes the string it
    // is called on.
    const QString quotedTo = QLatin1Char('`') + QString(to).replace(QLatin1Char('`'), QLatin1String("``")) + QLatin1String("`.");
    return sqlqualifier::ReplaceDatabase(text, from, quotedTo);
}
