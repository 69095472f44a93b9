/*
 * Converts names between the plain form, the quoted form and the text of a name list. SplitList()
 * cuts a list into entries with their quotes kept, SplitQualified() takes an entry apart into
 * unquoted database and object, and JoinList() builds the text again through QuoteName(). The
 * functions keep no state, and the quote scanning in both splitters follows the same rule.
 */
#include "backup/MyDumpNames.h"

#include "driver/MySQLText.h"

namespace {

bool isAsciiLetter(QChar c)
{
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'));
}

bool isQuoteChar(QChar c)
{
    return c == QLatin1Char('`') || c == QLatin1Char('"') || c == QLatin1Char('\'');
}

} // namespace

QString TMyDumpNames::QuoteIdent(const QString& name)
{
    QString out;
    out.reserve(name.size() + 2);
    out += QLatin1Char('`');
    for (QChar c : name) {
        // A back quote inside is doubled, so a`b becomes `a``b`.
        if (c == QLatin1Char('`'))
            out += QLatin1Char('`');
        out += c;
    }
    out += QLatin1Char('`');
    return out;
}

bool TMyDumpNames::NeedsQuoting(const QString& name)
{
    // The first character has the stricter rule: t1 passes, 1t needs quotes.
    if (name.isEmpty() || !isAsciiLetter(name.front()))
        return true;
    for (QChar c : name) {
        if (!(isAsciiLetter(c) || (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('_')
              || c == QLatin1Char('$')))
            return true;
    }
    return false;
}

bool TMyDumpNames::IsQuoted(const QString& name)
{
    // Only the two end characters are compared, so a name of two quoted parts must go through
    // SplitQualified() first. The length check keeps a lone quote character from matching itself.
    return name.size() >= 2 && isQuoteChar(name.front()) && name.back() == name.front();
}

QString TMyDumpNames::QuoteName(const QString& name, bool force)
{
    if (IsQuoted(name))
        return name;
    if (force || NeedsQuoting(name))
        return QuoteIdent(name);
    return name;
}

QString TMyDumpNames::Unquote(const QString& name)
{
    if (!IsQuoted(name))
        return name;
    const QChar q = name.front();
    QString inner = name.mid(1, name.size() - 2);
    inner.replace(QString(2, q), QString(q));
    return inner;
}

QPair<QString, QString> TMyDumpNames::SplitQualified(const QString& name)
{
    QChar quote;
    for (qsizetype i = 0; i < name.size(); ++i) {
        const QChar c = name.at(i);
        if (!quote.isNull()) {
            // A doubled quote closes and at once reopens the quoted part, so `a``.b`.t splits at
            // the second dot, into a`.b and t.
            if (c == quote)
                quote = QChar();
        } else if (isQuoteChar(c)) {
            quote = c;
        } else if (c == QLatin1Char('.')) {
            // Spaces are trimmed before unquoting, since IsQuoted() looks at the end characters.
            // Later dots stay in the second part: a.b.c gives a and b.c.
            return {Unquote(name.left(i).trimmed()), Unquote(name.mid(i + 1).trimmed())};
        }
    }
    return {QString(), Unquote(name.trimmed())};
}

QStringList TMyDumpNames::SplitList(const QString& text)
{
    QStringList out;
    QString piece;
    QChar quote;
    auto flush = [&] {
        const QString t = piece.trimmed();
        if (!t.isEmpty())
            out << t;
        piece.clear();
    };
    for (QChar c : text) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            piece += c;
        } else if (isQuoteChar(c)) {
            quote = c;
            piece += c;
        } else if (c == QLatin1Char(',') || c == QLatin1Char(';')) {
            flush();
        } else {
            piece += c;
        }
    }
    // The last entry has no separator after it. The text a, `b,c`;;d gives a, `b,c` and d.
    flush();
    return out;
}

QString TMyDumpNames::JoinList(const QStringList& names)
{
    QStringList shown;
    shown.reserve(names.size());
    for (const QString& n : names) {
        // Splitting first lets each part be quoted by itself: db.my table is shown as db.`my
        // table`, and `a.b` stays one quoted name.
        const auto parts = SplitQualified(n);
        if (parts.first.isEmpty())
            shown << QuoteName(parts.second, false);
        else
            shown << QuoteName(parts.first, false) + QLatin1Char('.') + QuoteName(parts.second, false);
    }
    return shown.join(QStringLiteral(", "));
}

QString TMyDumpNames::StringLiteral(const QString& value)
{
    return MySQLText::Literal(value);
}
