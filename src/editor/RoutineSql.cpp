/*
 * Builds and inspects the SQL text around stored objects, using strings alone and no session.
 * KindOf maps the various spellings of an object type to a Kind, which then selects the keyword
 * for the SHOW CREATE and DROP statements; Kind::Other has no keyword and yields empty SQL.
 * WithOrReplace and LeadingLines share one pattern for the blanks and comments before a statement,
 * so both agree on where it really begins. The message functions take line numbers out of server
 * errors and convert them to editor lines.
 */
#include "editor/RoutineSql.h"

#include "driver/MySQLText.h"

#include <QRegularExpression>

namespace RoutineSql {

// Takes the folder name or the single word, in any letter case and with blanks around it; anything
// else is Kind::Other.
Kind KindOf(const QString& objectType)
{
    const QString t = objectType.trimmed();
    const auto is = [&t](const char* a, const char* b) {
        return t.compare(QLatin1String(a), Qt::CaseInsensitive) == 0 || t.compare(QLatin1String(b), Qt::CaseInsensitive) == 0;
    };
    if (is("Procedures", "PROCEDURE"))
        return Kind::Procedure;
    if (is("Functions", "FUNCTION"))
        return Kind::Function;
    if (is("Triggers", "trigger"))
        return Kind::Trigger;
    if (is("Events", "event"))
        return Kind::Event;
    return Kind::Other;
}

namespace {

// The text is taken by value, so the caller's copy keeps its back quotes. Turning them into blanks
// also supplies the white space the patterns want after a name: "`p1`(" becomes " p1 (".
QString secondGroup(const QRegularExpression& pattern, QString text)
{
    text.replace(QLatin1Char('`'), QLatin1Char(' '));
    const QRegularExpressionMatch m = pattern.match(text);
    return m.hasMatch() ? m.captured(2) : QString();
}

} // namespace

QString ExtractRoutineName(const QString& text)
{
    static const QRegularExpression pattern(
        QStringLiteral("(CREATE PROCEDURE|CREATE FUNCTION )\\s*([_a-zA-Z0-9]+)\\s+"),
        QRegularExpression::CaseInsensitiveOption);
    return secondGroup(pattern, text);
}

QString ExtractObjectKind(const QString& text)
{
    // The word comes back in the letter case of the text, which suits KindOf since it ignores
    // case.
    static const QRegularExpression pattern(QStringLiteral("(CREATE )\\s*([_a-zA-Z0-9]+)\\s+"),
                                            QRegularExpression::CaseInsensitiveOption);
    return secondGroup(pattern, text);
}

namespace {

// A null result tells the callers that no statement exists for the kind.
const char* keyword(Kind kind)
{
    switch (kind) {
    case Kind::Procedure:
        return "PROCEDURE";
    case Kind::Function:
        return "FUNCTION";
    case Kind::Trigger:
        return "TRIGGER";
    case Kind::Event:
        return "EVENT";
    case Kind::Other:
        break;
    }
    return nullptr;
}

// Schema and name are quoted separately, giving `db`.`p1`. Without a schema the name stands alone
// and the server looks in the current database.
QString qualified(const QString& schema, const QString& name)
{
    return (schema.isEmpty() ? QString() : MySQLText::QuoteIdentifier(schema) + QLatin1Char('.')) +
           MySQLText::QuoteIdentifier(name);
}

} // namespace

QString ShowCreateSql(Kind kind, const QString& schema, const QString& name)
{
    const char* word = keyword(kind);
    if (!word || name.isEmpty())
        return QString();
    // Both values go in with one arg call, so a name that contains "%1" is not expanded again.
    return QStringLiteral("SHOW CREATE %1 %2").arg(QLatin1String(word), qualified(schema, name));
}

// Zero-based: name, sql_mode, text. An event has its time zone before the text, which moves it to
// column 3.
int ShowCreateColumn(Kind kind) { return kind == Kind::Event ? 3 : 2; }

QString DropSql(Kind kind, const QString& schema, const QString& name)
{
    const char* word = keyword(kind);
    if (!word || name.isEmpty())
        return QString();
    return QStringLiteral("DROP %1 IF EXISTS %2").arg(QLatin1String(word), qualified(schema, name));
}

namespace {
// Blanks and comments.
const char* const LeadingPattern = "^((?:\\s+|--[^\\n]*(?:\\n|$)|#[^\\n]*(?:\\n|$)|/\\*.*?\\*/)*)";
} // namespace

int LeadingLines(const QString& statement)
{
    // The dot must match line breaks too, or a block comment over several lines would end the
    // match early. "-- note", an empty line and then CREATE gives 2; a statement without a lead
    // gives 0.
    static const QRegularExpression lead(QLatin1String(LeadingPattern), QRegularExpression::DotMatchesEverythingOption);
    return int(lead.match(statement).captured(1).count(QLatin1Char('\n')));
}

QString WithOrReplace(const QString& statement)
{
    // Leading blanks and comments, CREATE, then an optional DEFINER and AGGREGATE before the kind.
    static const QRegularExpression head(
        QLatin1String(LeadingPattern) + QStringLiteral(
                       "(CREATE)(\\s+)"
                       "((?:DEFINER\\s*=\\s*(?:`(?:[^`]|``)*`|'(?:[^'\\\\]|\\\\.|'')*'|[^\\s@]+)"
                       "(?:\\s*@\\s*(?:`(?:[^`]|``)*`|'(?:[^'\\\\]|\\\\.|'')*'|[^\\s(]+))?\\s+)?"
                       "(?:AGGREGATE\\s+)?(PROCEDURE|FUNCTION|TRIGGER|EVENT)\\b(\\s+IF\\s+NOT\\s+EXISTS\\b)?)"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch m = head.match(statement);
    // Group 6 is IF NOT EXISTS, which MariaDB does not allow together with OR REPLACE. A text that
    // already says OR REPLACE fails the match, as OR is not one of the kinds. New groups in the
    // pattern would shift these numbers.
    if (!m.hasMatch() || !m.captured(6).isEmpty())
        return statement;
    // Inserted right after CREATE on the same line, so the line numbers in server messages still
    // fit the editor text.
    return statement.left(m.capturedEnd(2)) + QStringLiteral(" OR REPLACE") + statement.mid(m.capturedEnd(2));
}

QString MessageLineText(const QString& message)
{
    const qsizetype at = message.indexOf(QLatin1String("line"));
    if (at < 0)
        return QString();
    return message.mid(at + 5);
}

int MessageEditorLine(const QString& message, int statementLine)
{
    static const QRegularExpression at(QStringLiteral("\\bat line (\\d+)\\s*$"));
    const QRegularExpressionMatch m = at.match(message);
    if (!m.hasMatch())
        return 0;
    bool ok = false;
    const int line = m.captured(1).toInt(&ok);
    if (!ok || line <= 0)
        return 0;
    return line + qMax(statementLine, 1) - 1;
}

// Puts a CREATE TRIGGER text together on the server from the catalogue columns, with char(10)
// between most parts. Both names are compared in lower case, so the caller must bind lower-case
// values.
QString TriggerSourceQuery()
{
    return QStringLiteral("select concat('create trigger',char(10)\r\n"
                          ",event_object_schema,'.',trigger_name,char(10)\r\n"
                          ",action_timing,char(10)\r\n"
                          ",event_manipulation,char(10)\r\n"
                          ",'on',char(10)\r\n"
                          ",event_object_schema,'.',event_object_table,char(10)\r\n"
                          ",'for each row '\r\n"
                          ",action_statement\r\n"
                          ")\r\n"
                          "from information_schema.triggers\r\n"
                          "WHERE lower(trigger_schema) =:schema AND\r\n"
                          "      lower(trigger_name) =:trigger");
}

} // namespace RoutineSql
