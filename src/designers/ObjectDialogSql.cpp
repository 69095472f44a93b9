/*
 * Turns the object dialogs' values into statement text and runs nothing. The most involved path is
 * EventSql, which sends its times through TimeSql and its amounts through IntervalSql; the first
 * refusal leaves a message in the error text and ends in an empty statement. Those two checks
 * quote with DefaultQuote rather than the caller's function, which makes no difference because the
 * text they accept for quoting holds neither quotes nor backslashes. Names are back-quoted
 * throughout.
 */
#include "designers/ObjectDialogSql.h"

#include "driver/MySQLText.h"
#include "session/TextHelpers.h"

#include <QDateTime>
#include <QRegularExpression>

namespace {

QString ident(const QString& name)
{
    return MySQLText::QuoteIdentifier(name);
}

// Units whose value is one whole number, written bare. IntervalSql refuses a unit found in neither
// list, so a new one belongs here or in compoundUnits depending on whether its value has one part
// or several.
const QStringList& singleUnits()
{
    static const QStringList units = {QStringLiteral("YEAR"),   QStringLiteral("QUARTER"), QStringLiteral("MONTH"),
                                      QStringLiteral("DAY"),    QStringLiteral("HOUR"),    QStringLiteral("MINUTE"),
                                      QStringLiteral("WEEK"),   QStringLiteral("SECOND")};
    return units;
}

const QStringList& compoundUnits()
{
    static const QStringList units = {QStringLiteral("YEAR_MONTH"),  QStringLiteral("DAY_HOUR"),
                                      QStringLiteral("DAY_MINUTE"),  QStringLiteral("DAY_SECOND"),
                                      QStringLiteral("HOUR_MINUTE"), QStringLiteral("HOUR_SECOND")};
    return units;
}

/// A date and time typed as digits, dashes, blanks and colons that names a real moment.
bool parsesAsDateTime(const QString& text)
{
    // Runs of blanks are collapsed for the test alone; TimeSql still quotes the text as typed,
    // merely trimmed. The calendar counts too: "2024-02-30 10:00" fits the pattern but is refused.
    const QString t = text.simplified();
    for (const char* format : {"yyyy-MM-dd HH:mm:ss", "yyyy-MM-dd HH:mm", "yyyy-MM-dd H:mm:ss", "yyyy-MM-dd H:mm"})
        if (QDateTime::fromString(t, QString::fromLatin1(format)).isValid())
            return true;
    return QDate::fromString(t, QStringLiteral("yyyy-MM-dd")).isValid();
}

} // namespace

QString TObjectDialogSql::DefaultQuote(const QString& value)
{
    return MySQLText::QuoteString(value);
}

// --- views ---------------------------------------------------------------------------------------

QString TObjectDialogSql::ViewSql(const QString& name, const QString& select)
{
    return QStringLiteral("CREATE VIEW ") + ident(name) + QStringLiteral(" AS ") + QLatin1Char('\n') + select;
}

// --- UDFs ----------------------------------------------------------------------------------------

QStringList TObjectDialogSql::UdfReturnItems()
{
    return {QStringLiteral("String"), QStringLiteral("Real"), QStringLiteral("Integer"), QStringLiteral("Decimal")};
}

int TObjectDialogSql::UdfReturnIndex(int ret)
{
    // The server's result types: 0 string, 1 real, 2 integer, (3 row,) 4 decimal.
    if (ret >= 0 && ret <= 2)
        return ret;
    // Decimal is the fourth item though its code is 4, hence index 3. The row code 3 and unknown
    // codes fall back to String.
    return ret == 4 ? 3 : 0;
}

QString TObjectDialogSql::LibraryFileName(const QString& path)
{
    // Either separator counts, whichever comes last: in "C:\lib\a.dll" the last backslash is at 6,
    // giving "a.dll". With none, both searches return -1 and mid(0) keeps the whole text. The
    // server accepts no folder in SONAME.
    const qsizetype slash = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    return path.mid(slash + 1);
}

QString TObjectDialogSql::UdfSql(const QString& name, const QString& returns, const QString& library, bool aggregate,
                                 const Quote& quote)
{
    // An empty result means there is nothing to run. The return type goes in unquoted, so it must
    // come from UdfReturnItems.
    if (name.isEmpty())
        return QString();
    return (aggregate ? QStringLiteral("CREATE AGGREGATE FUNCTION ") : QStringLiteral("CREATE FUNCTION "))
           + ident(name) + QStringLiteral(" RETURNS ") + returns.toUpper() + QStringLiteral(" SONAME ")
           + quote(LibraryFileName(library));
}

QString TObjectDialogSql::DropUdfSql(const QString& name)
{
    // No database prefix: the server keeps loadable functions outside any database.
    return QStringLiteral("DROP FUNCTION ") + ident(name);
}

QString TObjectDialogSql::UdfLoadSql(const QString& name, const Quote& quote)
{
    return QStringLiteral("SELECT * FROM mysql.func WHERE name = ") + quote(name);
}

// --- databases -----------------------------------------------------------------------------------

QString TObjectDialogSql::CreateDatabaseSql(const QString& name, const QString& charset, const QString& collation)
{
    QString sql = QStringLiteral("create database ") + ident(name);
    if (!charset.isEmpty())
        sql += QStringLiteral(" CHARACTER SET ") + ident(charset);
    if (!collation.isEmpty())
        sql += QStringLiteral(" COLLATE ") + ident(collation);
    return sql;
}

QString TObjectDialogSql::DropDatabaseSql(const QString& name)
{
    return QStringLiteral("drop database ") + ident(name);
}

QString TObjectDialogSql::RenameSql(const QString& db, const QString& old, const QString& newName)
{
    // Both sides carry the same database, so the table stays where it is and the session's current
    // database plays no part.
    const QString qualifiedOld = ident(db) + QLatin1Char('.') + ident(old);
    const QString qualifiedNew = ident(db) + QLatin1Char('.') + ident(newName);
    return QStringLiteral("RENAME TABLE ") + qualifiedOld + QStringLiteral(" TO ") + qualifiedNew + QLatin1Char(' ');
}

QStringList TObjectDialogSql::DropCandidates(const QStringList& databases, const QString& current)
{
    QStringList out;
    for (const QString& db : databases)
        if (db != current)
            out << db;
    return out;
}

// --- events --------------------------------------------------------------------------------------

QStringList TObjectDialogSql::IntervalUnits()
{
    return singleUnits() + compoundUnits();
}

QString TObjectDialogSql::EventLoadSql()
{
    // The two names are bound as parameters and therefore need no quoting here.
    return QStringLiteral("select event_schema, event_name, event_definition, event_type, execute_at,\r\n"
                          "       interval_value,interval_field, starts, ends, status,\r\n"
                          "       on_completion, created, last_altered, last_executed, event_comment\r\n"
                          "from information_schema.events\r\n"
                          "where event_schema=:db and\r\n"
                          "      event_name=:event");
}

QString TObjectDialogSql::EventTimeText(const QDateTime& time)
{
    // A NULL time from the catalogue arrives invalid and becomes empty text, which EventSql treats
    // as no "At" time.
    return time.isValid() ? time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) : QString();
}

// The result text is written on success alone and the message on refusal alone, so an older
// message survives a successful call. Blank text is refused.
bool TObjectDialogSql::TimeSql(const QString& text, QString* sql, QString* error)
{
    const QString t = text.trimmed();
    // Text that looks like a date is settled here and is not tried as a function name afterwards.
    if (IsDateTimeText(t)) {
        if (!parsesAsDateTime(t)) {
            *error = QStringLiteral("Invalid date and time: ") + text;
            return false;
        }
        *sql = DefaultQuote(t);
        return true;
    }
    // The moments the server names itself, optionally moved by a number or an interval.
    static const QRegularExpression expression(
        QStringLiteral("^(CURRENT_TIMESTAMP(\\s*\\(\\s*\\))?|NOW\\s*\\(\\s*\\)|LOCALTIMESTAMP(\\s*\\(\\s*\\))?"
                       "|LOCALTIME(\\s*\\(\\s*\\))?|UTC_TIMESTAMP(\\s*\\(\\s*\\))?)"
                       "(\\s*[-+]\\s*(\\d+|INTERVAL\\s+\\d+\\s+(YEAR|QUARTER|MONTH|DAY|HOUR|MINUTE|WEEK|SECOND)))?$"),
        QRegularExpression::CaseInsensitiveOption);
    // The expression is anchored at both ends, so nothing may follow the one optional offset.
    // "now()-60" and "NOW() + INTERVAL 2 DAY" pass; "NOW" without parentheses, a second offset and
    // a compound unit such as DAY_HOUR do not.
    if (!expression.match(t).hasMatch()) {
        *error = QStringLiteral("Invalid time: ") + text;
        return false;
    }
    *sql = t;
    return true;
}

bool TObjectDialogSql::IntervalSql(const QString& value, const QString& unit, QString* sql, QString* error)
{
    const QString v = value.trimmed();
    const QString u = unit.toUpper();
    // A value that fails its unit's pattern falls through to the common message at the end. For a
    // single unit "-5" passes and "1.5" does not.
    if (singleUnits().contains(u)) {
        static const QRegularExpression number(QStringLiteral("^[+-]?\\d+$"));
        if (number.match(v).hasMatch()) {
            *sql = v;
            return true;
        }
    } else if (compoundUnits().contains(u)) {
        // '1 2' DAY_HOUR, '1:30' HOUR_MINUTE: the server reads the parts from a string.
        static const QRegularExpression parts(QStringLiteral("^-?\\d+([ :.\\-]+\\d+)*$"));
        // Separators must stand between digits, so "1:30" passes and "1:" fails. The number of
        // parts is not compared with the unit: "1 2 3" for HOUR_MINUTE passes here and is left to
        // the server.
        if (parts.match(v).hasMatch()) {
            *sql = DefaultQuote(v);
            return true;
        }
    } else {
        *error = QStringLiteral("Invalid interval unit: ") + unit;
        return false;
    }
    *error = QStringLiteral("Invalid interval value: ") + value;
    return false;
}

QString TObjectDialogSql::EventSql(const TEventDef& def, bool alter, QString* error, const Quote& quote)
{
    QStringList lines;
    // Without a name the opening line is left out, so the caller has to check for one beforehand.
    if (!def.name.isEmpty())
        lines << (alter ? QStringLiteral("ALTER EVENT ") : QStringLiteral("CREATE EVENT "))
                     + (def.db.isEmpty() ? ident(def.name) : ident(def.db) + QLatin1Char('.') + ident(def.name));
    // "At" wins over "Every" when both are set. A blank time counts as not given, so "Every" is
    // tried next; with neither, no schedule clause is written, which ALTER EVENT permits.
    if (def.at && !def.atTime.trimmed().isEmpty()) {
        QString time;
        if (!TimeSql(def.atTime, &time, error))
            return QString();
        QString interval;
        // A value without a unit adds nothing to the time.
        if (!def.intervalUnit.isEmpty() && !def.intervalValue.trimmed().isEmpty()) {
            QString value;
            if (!IntervalSql(def.intervalValue, def.intervalUnit, &value, error))
                return QString();
            // Time "NOW()", value "2" and unit "day" end up as ON SCHEDULE AT NOW() + INTERVAL 2
            // DAY.
            interval = value + QLatin1Char(' ') + def.intervalUnit.toUpper();
        } else if (!def.intervalUnit.isEmpty()) {
            if (!IntervalUnits().contains(def.intervalUnit.toUpper())) {
                *error = QStringLiteral("Invalid interval unit: ") + def.intervalUnit;
                return QString();
            }
            interval = def.intervalUnit.toUpper();
        }
        QString line = QStringLiteral("ON SCHEDULE AT ") + time;
        if (!interval.isEmpty())
            line += QStringLiteral(" + INTERVAL ") + interval;
        lines << line;
    } else if (def.every) {
        QString value;
        // The amount is mandatory here, since both patterns in IntervalSql need at least one
        // digit.
        if (!IntervalSql(def.everyValue, def.everyUnit, &value, error))
            return QString();
        // A compound unit keeps its quoted value: "1:30" with hour_minute gives EVERY '1:30'
        // HOUR_MINUTE.
        QString line = QStringLiteral("ON SCHEDULE EVERY ") + value + QLatin1Char(' ') + def.everyUnit.toUpper();
        // Once the flag is set, a blank start or end is refused by TimeSql, not skipped as a blank
        // "At" time is.
        if (def.hasStart) {
            QString time;
            if (!TimeSql(def.start, &time, error))
                return QString();
            line += QStringLiteral(" STARTS ") + time;
        }
        if (def.hasEnd) {
            QString time;
            if (!TimeSql(def.end, &time, error))
                return QString();
            line += QStringLiteral(" ENDS ") + time;
        }
        lines << line;
    }
    // Completion, state and comment are written for ALTER as well, so the definition must hold the
    // event's present values or they are overwritten. The server's grammar fixes the order of
    // these clauses.
    lines << (def.notPreserve ? QStringLiteral("ON COMPLETION NOT PRESERVE") : QStringLiteral("ON COMPLETION PRESERVE"));
    lines << (def.enabled ? QStringLiteral("ENABLE") : QStringLiteral("DISABLE"));
    lines << QStringLiteral("COMMENT ") + quote(def.comment) + QStringLiteral(" DO");
    // The statement is sent whole, so a closing semicolon of the body is left out.
    QString body = def.body;
    // Strips blanks and semicolons from the end only: "DELETE FROM t; " becomes "DELETE FROM t",
    // while those inside a BEGIN ... END block stay.
    while (!body.isEmpty() && (body.back().isSpace() || body.back() == QLatin1Char(';')))
        body.chop(1);
    lines << body;
    return lines.join(QLatin1Char('\n'));
}
