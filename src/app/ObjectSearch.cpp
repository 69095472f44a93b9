/*
 * Searches the server's catalogue for a keyword by building SQL text and running it. Run passes
 * the keyword to the second Queries overload, which makes two quoted patterns, one for names and
 * one for bodies, and hands them to the first overload for one statement per checked group of
 * kinds. Run then executes the statements in turn and gathers their rows. Each statement must
 * select name, schema and type in that order, since Run reads fields by position. Patterns and
 * columns are both lower-cased, so matching ignores letter case.
 */
#include "app/ObjectSearch.h"

#include "driver/Field.h"
#include "driver/MyConnection.h"
#include "driver/MyQuery.h"

namespace {

const QString CRLF = QStringLiteral("\r\n");

// "LOWER(column) LIKE pattern ESCAPE '!'"
QString like(const QString& column, const QString& literal)
{
    // The character after ESCAPE must equal EscapeChar. The two-argument arg() substitutes in one
    // pass, so a "%1" or "%2" inside the keyword is left alone; chained calls would replace it.
    return QStringLiteral("LOWER(%1) LIKE %2 ESCAPE '!'").arg(column, literal);
}

// A condition on a type column when only one of two kinds is checked; empty for both.
QString typeFilter(bool first, bool second, const QString& column, const QString& firstTypes)
{
    // Equal flags need no filter, since the callers skip the query when neither kind is checked.
    // Views alone gives IN ('VIEW', 'SYSTEM VIEW'); tables alone gives NOT IN, which lets through
    // every other table type.
    if (first == second)
        return QString();
    return QStringLiteral(" AND %1 %2 (%3)").arg(column, first ? QStringLiteral("IN") : QStringLiteral("NOT IN"),
                                                   firstTypes);
}

} // namespace

QString TObjectSearch::EscapeLike(const QString& keyword)
{
    QString out;
    out.reserve(keyword.size() + 4);
    for (const QChar c : keyword) {
        // The escape character is escaped as well, or it would swallow the character after it:
        // "a_b!" becomes "a!_b!!".
        if (c == EscapeChar || c == u'%' || c == u'_')
            out += QChar(EscapeChar);
        out += c;
    }
    return out;
}

QString TObjectSearch::SearchPattern(const QString& keyword, TSearchCondition condition)
{
    // Lower-cased to match the LOWER() in like(). "My_T" gives "my!_t%" for StartsWith and
    // "%my!_t%" for Contains; the outer wildcards are added after escaping so they keep their
    // meaning.
    const QString k = EscapeLike(keyword.toLower());
    switch (condition) {
    case TSearchCondition::StartsWith:
        return k + u'%';
    case TSearchCondition::Contains:
        return u'%' + k + u'%';
    // Still compared with LIKE, so the escaped keyword is right here too.
    case TSearchCondition::ExactMatch:
        break;
    }
    return k;
}

QStringList TObjectSearch::Queries(const TObjectSearchKinds& kinds, const QString& nameLiteral,
                                   const QString& bodyLiteral)
{
    QStringList out;
    // The name matches, or (when bodies count) the text holds the keyword.
    const auto nameOrBody = [&](const char* nameColumn, const char* bodyColumn) {
        QString where = like(QString::fromLatin1(nameColumn), nameLiteral);
        if (kinds.InBodies)
            where += QStringLiteral(" OR ") + like(QString::fromLatin1(bodyColumn), bodyLiteral);
        return where;
    };
    if (kinds.Tables || kinds.Views) {
        QString where = like(QStringLiteral(" table_name"), nameLiteral);
        // The view text is in information_schema.views, hence the subquery. It compares schema and
        // name as a pair, so a view of the same name in another schema is not listed by mistake.
        if (kinds.InBodies && kinds.Views)
            where = QStringLiteral("(%1) OR ((table_schema, table_name) IN (SELECT table_schema, table_name "
                                   "FROM information_schema.views WHERE %2))")
                        .arg(where, like(QStringLiteral("view_definition"), bodyLiteral));
        out << QStringLiteral("SELECT  table_name , table_schema , table_type") + CRLF
                   + QStringLiteral("FROM information_schema.tables") + CRLF + QStringLiteral("WHERE  (") + where
                   + u')'
                   + typeFilter(kinds.Views, kinds.Tables, QStringLiteral("table_type"),
                                QStringLiteral("'VIEW', 'SYSTEM VIEW'"))
                   + QStringLiteral("  ORDER BY table_name");
    }
    // Only the column name is tested, but the row shows "table.column", for example "orders.id".
    // InBodies has no effect here.
    if (kinds.Columns)
        out << QStringLiteral("SELECT CONCAT_WS('.', table_name, column_name), table_schema, 'column'") + CRLF
                   + QStringLiteral("FROM information_schema.columns") + CRLF + QStringLiteral("WHERE (")
                   + like(QStringLiteral("column_name"), nameLiteral)
                   + QStringLiteral(") ORDER BY table_name, ordinal_position");
    if (kinds.Procedures || kinds.Functions)
        out << QStringLiteral("select routine_name, routine_schema,routine_type") + CRLF
                   + QStringLiteral("from information_schema.routines") + CRLF + QStringLiteral("WHERE (")
                   + nameOrBody("routine_name", "routine_definition") + u')'
                   + typeFilter(kinds.Procedures, kinds.Functions, QStringLiteral("routine_type"),
                                QStringLiteral("'PROCEDURE'"))
                   + QStringLiteral(" ORDER BY routine_name");
    if (kinds.Triggers)
        out << QStringLiteral("select trigger_name, trigger_schema, 'trigger'") + CRLF
                   + QStringLiteral("from information_schema.triggers") + CRLF + QStringLiteral("WHERE (")
                   + nameOrBody("trigger_name", "action_statement") + QStringLiteral(") ORDER BY trigger_name");
    // The statistics table has one row per indexed column, so DISTINCT lists a two-column index
    // once. A matching table name brings in all indexes of that table.
    if (kinds.Indexes)
        out << QStringLiteral("SELECT DISTINCT CONCAT_WS('.',table_name , index_name), table_schema , 'index'") + CRLF
                   + QStringLiteral("FROM information_schema.statistics") + CRLF + QStringLiteral("WHERE (")
                   + like(QStringLiteral("table_name"), nameLiteral) + QStringLiteral(" OR ")
                   + like(QStringLiteral("index_name"), nameLiteral) + QStringLiteral(") ORDER BY 1");
    if (kinds.Events)
        out << QStringLiteral("select event_name, event_schema, 'event'") + CRLF
                   + QStringLiteral("from information_schema.events") + CRLF + QStringLiteral("where (")
                   + nameOrBody("event_name", "event_definition") + QStringLiteral(") ORDER BY event_name");
    // With no kind checked the list is empty and Run returns no rows.
    return out;
}

QStringList TObjectSearch::Queries(const TObjectSearchKinds& kinds, const QString& keyword, TSearchCondition condition,
                                   const std::function<QString(const QString&)>& quote)
{
    // LIKE escaping comes first and literal quoting second. Bodies use Contains whatever the
    // condition, since a whole body would hardly equal a keyword.
    return Queries(kinds, quote(SearchPattern(keyword, condition)),
                   quote(SearchPattern(keyword, TSearchCondition::Contains)));
}

QList<TObjectSearchRow> TObjectSearch::Run(TMyConnection& session, const QString& keyword, TSearchCondition condition,
                                           const TObjectSearchKinds& kinds, QStringList* errors)
{
    QList<TObjectSearchRow> rows;
    // A NULL field becomes an empty string.
    const auto text = [](TMyQuery& q, int i) { return q.Fields()[i].IsNull() ? QString() : q.Fields()[i].AsString(); };
    // Quoting comes from the session that runs the statements, so the literals suit that
    // connection.
    const auto quote = [&session](const QString& v) { return session.QuoteString(v); };
    for (const QString& sql : Queries(kinds, keyword, condition, quote)) {
        try {
            TMyQuery q(&session);
            // Without this, a colon in the keyword could be taken for the start of a query
            // parameter.
            q.SetParamCheck(false);
            q.SetSQL(sql);
            q.Open();
            for (q.First(); !q.Eof(); q.Next())
                rows.append({text(q, 0), text(q, 1), text(q, 2)});
        } catch (const std::exception& e) {
            // Rows read before the failure stay in the result, and the loop goes on with the next
            // statement. With a null errors the message is dropped.
            if (errors)
                errors->append(QString::fromUtf8(e.what()));
        }
    }
    return rows;
}
