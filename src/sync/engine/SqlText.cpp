/*
 * Scans SQL text character by character, without parsing it, for code that writes definitions back
 * into scripts. The functions keep no state and don't call one another. What they share is care
 * for quoting: a character inside quotes must not be taken for syntax. Name lookup and removal of
 * database qualifiers rest on the sqlqualifier helpers.
 */
#include "sync/engine/SqlText.h"

#include "platform/SqlQualifier.h"

namespace sqltext {

// Tests ASCII ranges by hand because Unicode letter tests would also accept a letter such as é.
bool IsPlainWord(const QString& text)
{
    if (text.isEmpty())
        return false;
    for (QChar c : text) {
        const ushort u = c.unicode();
        if (!((u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '_'))
            return false;
    }
    return true;
}

// For 'it''s' NULL the result is it's and rest receives " NULL". Text that does not start with a
// quote comes back unchanged, also in rest; if the closing quote is absent, everything is value
// and rest is empty.
QString UnquoteLiteral(const QString& text, QString* rest)
{
    QString out;
    if (text.isEmpty() || text.at(0) != QLatin1Char('\'')) {
        if (rest)
            *rest = text;
        return text;
    }
    qsizetype i = 1;
    const qsizetype n = text.size();
    while (i < n) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\\') && i + 1 < n) {
            const QChar e = text.at(i + 1);
            switch (e.unicode()) {
            case '0': out += QChar(0); break;
            case 'b': out += QChar(8); break;
            case 'n': out += QChar(10); break;
            case 'r': out += QChar(13); break;
            case 't': out += QChar(9); break;
            case 'Z': out += QChar(26); break;
            // MySQL keeps the backslash before % and _, since the pair matters to LIKE patterns.
            case '%': out += QLatin1String("\\%"); break;
            case '_': out += QLatin1String("\\_"); break;
            default: out += e;
            }
            i += 2;
            continue;
        }
        if (c == QLatin1Char('\'')) {
            if (i + 1 < n && text.at(i + 1) == QLatin1Char('\'')) {
                out += c;
                i += 2;
                continue;
            }
            ++i;
            break;
        }
        out += c;
        ++i;
    }
    if (rest)
        *rest = text.mid(i);
    return out;
}

bool IsSafeExpression(const QString& text)
{
    int depth = 0;
    QChar quote;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (!quote.isNull()) {
            // Within back-quotes a backslash is an ordinary character, so it must not hide the
            // closing quote.
            if (c == QLatin1Char('\\') && quote != QLatin1Char('`')) {
                ++i;
                continue;
            }
            if (c == quote) {
                if (i + 1 < n && text.at(i + 1) == quote)
                    ++i;
                else
                    quote = QChar();
            }
            continue;
        }
        switch (c.unicode()) {
        case '\'':
        case '"':
        case '`':
            quote = c;
            break;
        case '(':
            ++depth;
            break;
        case ')':
            // Checked at once, since ")(" would otherwise end with a depth of zero.
            if (--depth < 0)
                return false;
            break;
        case ';':
        case '#':
            return false;
        // Two dashes are refused even without a blank after them, so 1--1 fails although it could
        // be arithmetic.
        case '-':
            if (i + 1 < n && text.at(i + 1) == QLatin1Char('-'))
                return false;
            break;
        case '/':
            if (i + 1 < n && text.at(i + 1) == QLatin1Char('*'))
                return false;
            break;
        default:
            break;
        }
    }
    return quote.isNull() && depth == 0;
}

using sqlqualifier::AfterQuoted;
using sqlqualifier::BackQuotedName;
using sqlqualifier::IsNameChar;

QStringList Identifiers(const QString& text)
{
    QStringList out;
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            i = AfterQuoted(text, i);
        } else if (c == QLatin1Char('`')) {
            out << BackQuotedName(text, i, &i);
        } else if (IsNameChar(c)) {
            const qsizetype b = i;
            while (i < n && IsNameChar(text.at(i)))
                ++i;
            out << text.mid(b, i - b);
        } else {
            ++i;
        }
    }
    return out;
}

QString WithoutDatabase(const QString& text, const QString& database)
{
    // The name is looked for both plain and with back-quotes doubled, as a quoted name spells it;
    // without either there is nothing to replace.
    if (database.isEmpty() || (!text.contains(database) && !text.contains(QString(database).replace(QLatin1Char('`'), QLatin1String("``")))))
        return text;
    return sqlqualifier::ReplaceDatabase(text, database, QString());
}

} // namespace sqltext
