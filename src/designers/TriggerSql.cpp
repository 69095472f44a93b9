/*
 * Turns a trigger definition into its CREATE statement and builds the catalogue queries that read
 * a trigger and its neighbours in firing order. Create validates nothing, so Check has to pass
 * first, and it writes the definer as given, so a raw catalogue value must go through QuoteDefiner
 * beforehand. The ACTION_ORDER read by ReadTrigger is the position Neighbours expects.
 */
#include "designers/TriggerSql.h"

#include "designers/TableWindowSql.h"
#include "driver/MySQLText.h"

QString TTriggerSql::Create(const TTriggerDef& def, bool orReplace, bool withDefiner)
{
    QString sql = orReplace ? QStringLiteral("CREATE OR REPLACE ") : QStringLiteral("CREATE ");
    // An empty definer leaves the clause out even when it is asked for; the server then makes the
    // current user the definer.
    if (withDefiner && !def.definer.isEmpty())
        sql += QStringLiteral("DEFINER=") + def.definer + QLatin1Char(' ');
    // Joined with + instead of arg(), so a "%1" in the body stays as written. FOLLOWS wins when
    // both neighbours are set, since the grammar takes only one of them.
    return sql + QStringLiteral("TRIGGER ") + TTableWindowSql::QualifiedName(def.database, def.name) + QLatin1Char(' ')
        + def.timing + QLatin1Char(' ') + def.event + QStringLiteral("\n ON ")
        + TTableWindowSql::QualifiedName(def.database, def.table) + QStringLiteral("\n FOR EACH ROW \n")
        + (!def.follows.isEmpty()    ? QStringLiteral("FOLLOWS ") + MySQLText::QuoteIdentifier(def.follows) + QLatin1Char('\n')
           : !def.precedes.isEmpty() ? QStringLiteral("PRECEDES ") + MySQLText::QuoteIdentifier(def.precedes) + QLatin1Char('\n')
                                     : QString())
        + def.body;
}

QString TTriggerSql::Check(const TTriggerDef& def)
{
    if (def.name.isEmpty())
        return QStringLiteral("Missing name.");
    // The comparison is case-sensitive: "before" is refused just like an empty value.
    if (def.timing != QLatin1String("BEFORE") && def.timing != QLatin1String("AFTER"))
        return QStringLiteral("Missing trigger time.");
    if (def.event != QLatin1String("INSERT") && def.event != QLatin1String("UPDATE")
        && def.event != QLatin1String("DELETE"))
        return QStringLiteral("Missing trigger event.");
    if (def.body.trimmed().isEmpty())
        return QStringLiteral("Missing trigger source.");
    if (def.database.isEmpty() || def.table.isEmpty())
        return QStringLiteral("Missing table.");
    return QString();
}

QString TTriggerSql::QuoteDefiner(const QString& catalogueDefiner)
{
    // A user name may itself contain @, so the last one marks the host: a@b@localhost becomes
    // `a@b`@`localhost`.
    const int at = catalogueDefiner.lastIndexOf(QLatin1Char('@'));
    if (catalogueDefiner.isEmpty())
        return QString();
    // Reached only for a non-empty name without a host part; the empty test has to come first, or
    // an empty definer would become a pair of back quotes.
    if (at < 0)
        return MySQLText::QuoteIdentifier(catalogueDefiner);
    return MySQLText::QuoteIdentifier(catalogueDefiner.left(at)) + QLatin1Char('@')
        + MySQLText::QuoteIdentifier(catalogueDefiner.mid(at + 1));
}

QString TTriggerSql::ReadTrigger(const QString& dbLiteral, const QString& nameLiteral)
{
    return QStringLiteral("SELECT TRIGGER_SCHEMA, TRIGGER_NAME, EVENT_MANIPULATION, EVENT_OBJECT_TABLE, "
                          "ACTION_STATEMENT, ACTION_TIMING, DEFINER, ACTION_ORDER, SQL_MODE FROM information_schema.TRIGGERS WHERE "
                          "TRIGGER_SCHEMA = %1 AND TRIGGER_NAME = %2")
        .arg(dbLiteral, nameLiteral);
}

QString TTriggerSql::Neighbours(const QString& dbLiteral, const QString& tableLiteral, const QString& timingLiteral,
                                const QString& eventLiteral, int order)
{
    // Positions count from 1, so order 1 asks for 0 and 2, and only 2 can exist. The rows come
    // unsorted; ACTION_ORDER tells which side each one is on.
    return QStringLiteral("SELECT TRIGGER_NAME, ACTION_ORDER FROM information_schema.TRIGGERS WHERE "
                          "EVENT_OBJECT_SCHEMA = %1 AND EVENT_OBJECT_TABLE = %2 AND ACTION_TIMING = %3 AND "
                          "EVENT_MANIPULATION = %4 AND ACTION_ORDER IN (%5, %6)")
        .arg(dbLiteral, tableLiteral, timingLiteral, eventLiteral)
        .arg(order - 1)
        .arg(order + 1);
}
