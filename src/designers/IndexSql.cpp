/*
 * Composes the index manager's SQL as text and runs none of it. Create and Drop back-quote the
 * names they get, while the two catalogue queries insert literals that the caller has already
 * quoted. Create validates nothing, so Check has to be asked first.
 */
#include "designers/IndexSql.h"

#include "designers/TableWindowSql.h"
#include "driver/MySQLText.h"

#include <QRegularExpression>

// Capture groups are dropped, since only capture 0 is kept: "`[^`]+`" on "(`a`,`b`)" gives "`a`"
// and "`b`", quotes included.
QStringList RegexMatchAll(const QString& text, const QString& expression)
{
    QStringList out;
    const QRegularExpression re(expression);
    if (!re.isValid())
        return out;
    for (auto it = re.globalMatch(text); it.hasNext();)
        out << it.next().captured(0);
    return out;
}

QString RegexFirstMatch(const QString& text, const QString& expression)
{
    const QRegularExpression re(expression);
    // With no match captured(0) is a null string, so a caller cannot tell that from an invalid
    // expression.
    return re.isValid() ? re.match(text).captured(0) : QString();
}

QStringList TIndexSql::Kinds()
{
    return {QStringLiteral("Normal Index"), QStringLiteral("Unique Index"), QStringLiteral("FullText Index"),
            QStringLiteral("Spatial")};
}

QString TIndexSql::Create(int kind, const QString& name, const QString& database, const QString& table,
                          const QStringList& columns)
{
    // Same order as Kinds(), whose list position is the kind passed in.
    static const char* const prefixes[] = {"CREATE INDEX ", "CREATE UNIQUE INDEX ", "CREATE FULLTEXT INDEX ",
                                           "CREATE SPATIAL INDEX "};
    QStringList cols;
    // Each entry must be a bare column name: "name(10)" would be quoted whole and not read as a
    // prefix length.
    for (const QString& c : columns)
        cols << MySQLText::QuoteIdentifier(c);
    // Out-of-range kinds are clamped: -1, a list without selection, gives a plain index, and 7
    // gives SPATIAL.
    return QString::fromLatin1(prefixes[qBound(0, kind, 3)]) + MySQLText::QuoteIdentifier(name) + QStringLiteral(" ON ")
        + TTableWindowSql::QualifiedName(database, table) + QStringLiteral(" (") + cols.join(QLatin1Char(','))
        + QLatin1Char(')');
}

QString TIndexSql::Drop(const QString& name, const QString& database, const QString& table)
{
    return QStringLiteral("DROP INDEX ") + MySQLText::QuoteIdentifier(name) + QStringLiteral(" ON ")
        + TTableWindowSql::QualifiedName(database, table);
}

QString TIndexSql::Check(const QString& name, const QStringList& columns)
{
    if (name.isEmpty())
        return QStringLiteral("Missing index name.");
    if (columns.isEmpty())
        return QStringLiteral("There is not an select column.");
    return QString();
}

QString TIndexSql::SecondaryIndexes(const QString& dbLiteral, const QString& tableLiteral)
{
    // STATISTICS has one row per indexed column; SEQ_IN_INDEX = 1 keeps the first, so an index on
    // (a,b) is listed once. Passing both literals to one arg() call keeps a "%2" inside the first
    // from being replaced.
    return QStringLiteral("SELECT INDEX_NAME FROM information_schema.STATISTICS WHERE TABLE_SCHEMA = %1 AND "
                          "TABLE_NAME = %2 AND INDEX_NAME <> 'PRIMARY' AND SEQ_IN_INDEX = 1 ORDER BY INDEX_NAME")
        .arg(dbLiteral, tableLiteral);
}

QString TIndexSql::Columns(const QString& dbLiteral, const QString& tableLiteral)
{
    return QStringLiteral("SELECT COLUMN_NAME, COLUMN_TYPE, IS_NULLABLE FROM information_schema.COLUMNS WHERE "
                          "TABLE_SCHEMA = %1 AND TABLE_NAME = %2 ORDER BY ORDINAL_POSITION")
        .arg(dbLiteral, tableLiteral);
}
