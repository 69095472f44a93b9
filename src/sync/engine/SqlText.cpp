#include "sync/engine/SqlText.h"

namespace sqltext {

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
            if (--depth < 0)
                return false;
            break;
        case ';':
        case '#':
            return false;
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

namespace {

/// The end of the quoted text or string opening at i (its closing quote included; doubled
/// quotes and backslash escapes inside it are passed over).
qsizetype AfterQuoted(const QString& text, qsizetype i)
{
    const qsizetype n = text.size();
    const QChar q = text.at(i++);
    while (i < n) {
        if (text.at(i) == QLatin1Char('\\') && q != QLatin1Char('`')) {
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

/// The name a back-quoted identifier opening at i holds (doubled back quotes made single), and
/// *end just after its closing quote.
QString BackQuotedName(const QString& text, qsizetype i, qsizetype* end)
{
    const qsizetype n = text.size();
    QString name;
    qsizetype k = i + 1;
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

} // namespace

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
        } else if (c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$')) {
            const qsizetype b = i;
            while (i < n && (text.at(i).isLetterOrNumber() || text.at(i) == QLatin1Char('_') || text.at(i) == QLatin1Char('$')))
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
    if (database.isEmpty() || (!text.contains(database) && !text.contains(QString(database).replace(QLatin1Char('`'), QLatin1String("``")))))
        return text;
    const auto isWordChar = [](QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$'); };
    QString out;
    out.reserve(text.size());
    const qsizetype n = text.size();
    qsizetype i = 0;
    // The last character written that is not a blank: a name after "." or "@" is no database.
    const auto qualifiable = [&out]() {
        for (qsizetype k = out.size() - 1; k >= 0; --k) {
            const QChar p = out.at(k);
            if (p.isSpace())
                continue;
            return p != QLatin1Char('.') && p != QLatin1Char('@');
        }
        return true;
    };
    while (i < n) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            const qsizetype b = i;
            i = AfterQuoted(text, i);
            out += QStringView(text).mid(b, i - b);
            continue;
        }
        qsizetype end = -1;
        QString name;
        if (c == QLatin1Char('`')) {
            name = BackQuotedName(text, i, &end);
        } else if (isWordChar(c) && (i == 0 || !isWordChar(text.at(i - 1)))) {
            qsizetype k = i;
            while (k < n && isWordChar(text.at(k)))
                ++k;
            name = text.mid(i, k - i);
            end = k;
        }
        if (end < 0) {
            out += c;
            ++i;
            continue;
        }
        const bool qualifier = end < n && text.at(end) == QLatin1Char('.') && end + 1 < n
            && (text.at(end + 1) == QLatin1Char('`') || isWordChar(text.at(end + 1)));
        if (qualifier && name == database && qualifiable()) {
            i = end + 1; // the name and its dot
            continue;
        }
        out += QStringView(text).mid(i, end - i);
        i = end;
    }
    return out;
}

} // namespace sqltext
