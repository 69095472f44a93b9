/*
 * Builds, as plain text, the captions, drop statements and catalogue queries of a table or view
 * window; nothing here runs a statement. Two kinds of name come in: bare ones, which pass through
 * q and come out as quoted identifiers, and literals the caller has already quoted, which go into
 * the information_schema queries unchanged. Rows read with the foreign key query can be handed to
 * GroupForeignKeys, which relies on that query's sort order.
 */
#include "designers/TableWindowSql.h"

#include "driver/MySQLText.h"

namespace {
// Expects the bare name: back quotes in it are taken as part of the name, so quoting twice would
// name something else.
QString q(const QString& name)
{
    return MySQLText::QuoteIdentifier(name);
}
}

QString TTableWindowSql::QualifiedName(const QString& database, const QString& name)
{
    return q(database) + QLatin1Char('.') + q(name);
}

QString TTableWindowSql::Caption(bool view, const QString& database, const QString& name)
{
    // The names as the server has them: on a case-sensitive server an upper-cased title would
    // name another table.
    return (view ? QStringLiteral("VIEW [ ") : QStringLiteral("TABLE [ ")) + QualifiedName(database, name)
        + QStringLiteral(" ]");
}

QString TTableWindowSql::RecordText(int recNo, int recordCount)
{
    // Records count from 1, so 3 of 12 gives "Record 3 / 12", while 0 or -1 means there is no
    // current one.
    if (recNo <= 0)
        return QStringLiteral("Record ???");
    return QStringLiteral("Record %1 / %2").arg(recNo).arg(recordCount);
}

QString TTableWindowSql::DropColumn(const QString& database, const QString& table, const QString& column)
{
    return QStringLiteral("Alter table ") + QualifiedName(database, table) + QStringLiteral(" drop ") + q(column);
}

QString TTableWindowSql::DropForeignKey(const QString& database, const QString& table, const QString& constraint)
{
    return QStringLiteral("ALTER TABLE ") + QualifiedName(database, table) + QStringLiteral(" DROP FOREIGN KEY ")
        + q(constraint);
}

QString TTableWindowSql::DropTrigger(const QString& database, const QString& trigger)
{
    // A trigger belongs to a schema, so the database and its own name identify it without the
    // table.
    return QStringLiteral("DROP TRIGGER ") + QualifiedName(database, trigger);
}

QString TTableWindowSql::TriggerList(const QString& dbLiteral, const QString& tableLiteral)
{
    // The two-argument arg() fills both markers in one pass, so a "%2" inside the first literal is
    // left alone; chained calls would substitute into it.
    return QStringLiteral("SELECT TRIGGER_NAME AS `Trigger`, EVENT_MANIPULATION AS `Event`, ACTION_TIMING AS `Timing`, "
                          "CREATED AS `Created` FROM information_schema.TRIGGERS WHERE EVENT_OBJECT_SCHEMA = %1 AND "
                          "EVENT_OBJECT_TABLE = %2 ORDER BY ACTION_TIMING, EVENT_MANIPULATION, ACTION_ORDER")
        .arg(dbLiteral, tableLiteral);
}

QString TTableWindowSql::PartitionList(const QString& dbLiteral, const QString& tableLiteral)
{
    // An unpartitioned table still has one row here, with a NULL partition name, which the filter
    // drops. A subpartitioned table has a row for each subpartition, so a partition name can
    // repeat.
    return QStringLiteral("SELECT PARTITION_NAME, PARTITION_METHOD, TABLE_ROWS, PARTITION_COMMENT FROM "
                          "information_schema.PARTITIONS WHERE TABLE_SCHEMA = %1 AND TABLE_NAME = %2 AND "
                          "PARTITION_NAME IS NOT NULL ORDER BY PARTITION_ORDINAL_POSITION, SUBPARTITION_ORDINAL_POSITION")
        .arg(dbLiteral, tableLiteral);
}

QString TTableWindowSql::ForeignKeyColumns(const QString& dbLiteral, const QString& tableLiteral)
{
    // KEY_COLUMN_USAGE also lists primary and unique key columns; those have no referenced table
    // and are filtered out. Sorting by constraint first keeps the columns of one key adjacent, as
    // GroupForeignKeys needs.
    return QStringLiteral("SELECT CONSTRAINT_NAME, COLUMN_NAME, REFERENCED_TABLE_SCHEMA, REFERENCED_TABLE_NAME, "
                          "REFERENCED_COLUMN_NAME FROM information_schema.KEY_COLUMN_USAGE WHERE TABLE_SCHEMA = %1 AND "
                          "TABLE_NAME = %2 AND REFERENCED_TABLE_NAME IS NOT NULL ORDER BY CONSTRAINT_NAME, "
                          "ORDINAL_POSITION")
        .arg(dbLiteral, tableLiteral);
}

QString TTableWindowSql::PrimaryKeyColumns(const QString& dbLiteral, const QString& tableLiteral)
{
    // SEQ_IN_INDEX gives the order within the key, which can differ from the order of the columns
    // in the table.
    return QStringLiteral("SELECT COLUMN_NAME FROM information_schema.STATISTICS WHERE TABLE_SCHEMA = %1 AND "
                          "TABLE_NAME = %2 AND INDEX_NAME = 'PRIMARY' ORDER BY SEQ_IN_INDEX")
        .arg(dbLiteral, tableLiteral);
}

QString TTableWindowSql::TableExists(const QString& dbLiteral, const QString& tableLiteral)
{
    return QStringLiteral("SELECT 1 FROM information_schema.TABLES WHERE TABLE_SCHEMA = %1 AND TABLE_NAME = %2")
        .arg(dbLiteral, tableLiteral);
}

QString TTableWindowSql::DatabaseExists(const QString& dbLiteral)
{
    return QStringLiteral("SELECT 1 FROM information_schema.SCHEMATA WHERE SCHEMA_NAME = %1").arg(dbLiteral);
}

QList<TTableWindowSql::ForeignKey> TTableWindowSql::GroupForeignKeys(const QList<FkColumn>& rows)
{
    // Rows fk1(a, x), fk1(b, y), fk2(c, z) give two keys: the first pass takes rows 0 and 1, the
    // second starts at row 2. No rows give an empty list.
    QList<ForeignKey> keys;
    int i = 0;
    while (i < rows.size()) {
        const FkColumn& first = rows[i];
        QStringList cols, refCols;
        // Starting at i takes at least one row in each pass, so the outer loop always advances.
        int j = i;
        for (; j < rows.size() && rows[j].constraint == first.constraint; ++j) {
            cols << q(rows[j].column);
            refCols << q(rows[j].refColumn);
        }
        keys.append({first.constraint, QStringLiteral("CONSTRAINT %1 FOREIGN KEY (%2) REFERENCES %3 (%4)")
                                           .arg(q(first.constraint), cols.join(QStringLiteral(", ")),
                                                QualifiedName(first.refSchema, first.refTable),
                                                refCols.join(QStringLiteral(", ")))});
        i = j;
    }
    return keys;
}
