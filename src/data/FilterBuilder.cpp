/*
 * Turns a grid's clause text into editable pieces and user choices back into SQL text. SplitClause
 * relies on a small scanner that steps over quoted text and comments, so that it cuts at real
 * keywords only. Compose builds one condition, with typed deciding how a value is written. Append
 * adds that condition to the criteria, and FilterText gives the result its final line ends. No
 * state is kept between calls.
 */
#include "data/FilterBuilder.h"

#include "driver/MySQLText.h"

#include <QRegularExpression>
#include <QStringList>

namespace {

bool isWordChar(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$'); }

/// Position of the keyword (compared ignoring case, whole word) outside quotes, back quotes and
/// comments; -1 when absent. `next` (optional) must follow it after blanks.
qsizetype findKeyword(const QString& text, const QString& word, const QString& next = QString())
{
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        // A quoted run is skipped up to its closing mark, so a keyword inside a value or a name is
        // not seen. An unclosed quote runs to the end of the text and the search then fails.
        if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('`')) {
            for (++i; i < n; ++i) {
                // A backslash hides the next character in '...' and "...", but is an ordinary
                // character between back quotes.
                if (c != QLatin1Char('`') && text[i] == QLatin1Char('\\')) {
                    ++i;
                    continue;
                }
                if (text[i] == c) {
                    // A doubled mark stands for the mark itself: in 'it''s' the scan goes on after
                    // the second one instead of ending the text there.
                    if (i + 1 < n && text[i + 1] == c) {
                        ++i;
                        continue;
                    }
                    break;
                }
            }
            continue;
        }
        // "--" opens a comment only before a blank or at the end of the text, as in MySQL; "5--3"
        // stays an expression.
        if (c == QLatin1Char('#') || (c == QLatin1Char('-') && text.mid(i, 3).startsWith(QLatin1String("--"))
                                      && (i + 2 >= n || text[i + 2].isSpace()))) {
            while (i < n && text[i] != QLatin1Char('\n'))
                ++i;
            continue;
        }
        if (c == QLatin1Char('/') && i + 1 < n && text[i + 1] == QLatin1Char('*')) {
            const qsizetype end = text.indexOf(QLatin1String("*/"), i + 2);
            // Stops on the closing slash, which the loop's own step then passes. An unclosed
            // comment ends the search.
            i = end < 0 ? n : end + 1;
            continue;
        }
        if (!isWordChar(c) || (i > 0 && isWordChar(text[i - 1])))
            continue;
        qsizetype end = i;
        while (end < n && isWordChar(text[end]))
            ++end;
        // The whole word is compared, and since the underscore is a word character, "order_id" is
        // one word that differs from "order".
        if (QStringView(text).mid(i, end - i).compare(word, Qt::CaseInsensitive) != 0) {
            i = end - 1;
            continue;
        }
        if (next.isEmpty())
            return i;
        qsizetype j = end;
        while (j < n && text[j].isSpace())
            ++j;
        qsizetype k = j;
        while (k < n && isWordChar(text[k]))
            ++k;
        // At least one blank must separate the two words. For "order by id", end is 5, j is 6 and
        // k is 8, so "by" is compared and 0 is returned.
        if (j > end && QStringView(text).mid(j, k - j).compare(next, Qt::CaseInsensitive) == 0)
            return i;
        // Resumes after this word only, so the word that failed as `next` is still tried as the
        // keyword itself.
        i = end - 1;
    }
    return -1;
}

// Writes one value as SQL. An Integer that reads as a number, such as " 12 ", goes in bare and
// trimmed; "12x" becomes a string literal. A Float "1,5" becomes the literal '1.5'.
QString typed(const QString& field, const QString& type, const QString& value, bool nbe)
{
    static const QRegularExpression number(QStringLiteral("^\\s*[+-]?(\\d+(\\.\\d*)?|\\.\\d+)([eE][+-]?\\d+)?\\s*$"));
    Q_UNUSED(field);
    if (type == QLatin1String("Integer"))
        return number.match(value).hasMatch() ? value.trimmed() : MySQLText::QuoteString(value, nbe);
    if (type == QLatin1String("Float")) {
        QString v = value;
        v.replace(QLatin1Char(','), QLatin1Char('.'));
        return MySQLText::QuoteString(v, nbe);
    }
    return MySQLText::QuoteString(value, nbe);
}

} // namespace

void TFilterBuilder::SplitClause(const QString& clause, QString* condition, QString* order)
{
    const qsizetype orderAt = findKeyword(clause, QStringLiteral("order"), QStringLiteral("by"));
    const QString head = orderAt < 0 ? clause : clause.left(orderAt);
    if (order)
        *order = orderAt < 0 ? QString() : clause.mid(orderAt);
    // Looks for "where" only in the part before the order, then skips its five letters. The blanks
    // after it stay in the condition.
    const qsizetype whereAt = findKeyword(head, QStringLiteral("where"));
    if (condition)
        *condition = whereAt < 0 ? QString() : head.mid(whereAt + 5);
}

QString TFilterBuilder::Compose(const QString& field, const QString& condition, const QString& type,
                                const QString& value, const QString& dateFormat, bool formatTypes,
                                bool noBackslashEscapes)
{
    if (!formatTypes || type.isEmpty())
        return value;
    const QString f = MySQLText::QuoteIdentifier(field);
    const QString op = condition.trimmed().toUpper();
    // These two take no value, so they return before the Date case and test the bare field, not
    // its formatted text.
    if (op == QLatin1String("IS NULL") || op == QLatin1String("IS NOT NULL"))
        return f + QLatin1Char(' ') + op;
    QString left = f;
    QString glue = QStringLiteral(" ");
    // A date is compared as text in the chosen format: with "%Y" and the value 2024 the result is
    // DATE_FORMAT(`d`,'%Y')='2024'.
    if (type == QLatin1String("Date")) {
        left = QStringLiteral("DATE_FORMAT(") + f + QLatin1Char(',') + MySQLText::QuoteString(dateFormat, noBackslashEscapes)
               + QLatin1Char(')');
        glue.clear();
    }
    QString right;
    if (op == QLatin1String("BETWEEN")) {
        static const QRegularExpression andWord(QStringLiteral("\\s+and\\s+"), QRegularExpression::CaseInsensitiveOption);
        const QStringList bounds = value.split(andWord);
        // "1 and 5" gives two bounds, each written by type: BETWEEN 1 AND 5 for an Integer.
        if (bounds.size() == 2)
            right = typed(field, type, bounds[0], noBackslashEscapes) + QStringLiteral(" AND ")
                    + typed(field, type, bounds[1], noBackslashEscapes);
        else
            right = typed(field, type, value, noBackslashEscapes);
        // Puts back the blanks that the Date case removed, since BETWEEN is a word and must stand
        // apart from its neighbours.
        glue = QStringLiteral(" ");
    } else {
        right = type == QLatin1String("Date") ? MySQLText::QuoteString(value, noBackslashEscapes)
                                              : typed(field, type, value, noBackslashEscapes);
    }
    return left + glue + condition + glue + right;
}

QString TFilterBuilder::Append(const QString& criteria, const QString& condition, Join how)
{
    switch (how) {
    case Join::Add:
        // Only a line break goes between the two; no operator is put in.
        return criteria.isEmpty() ? condition : criteria + QLatin1Char('\n') + condition;
    case Join::And:
        return criteria + QStringLiteral(" and ") + condition;
    case Join::Or:
        return criteria + QStringLiteral(" or ") + condition;
    }
    return criteria;
}

QString TFilterBuilder::FilterText(const QString& criteria)
{
    if (criteria.trimmed().isEmpty())
        return QString();
    QStringList lines = criteria.split(QLatin1Char('\n'));
    // Drops a CR left by text that already had CR LF ends; otherwise the join below would double
    // it. "a\r\nb" comes out as "a\r\nb\r\n".
    for (QString& line : lines)
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    return lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
}
