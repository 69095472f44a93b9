/*
 * Builds the text of key statements and catalogue queries; nothing is run here. Table, column and
 * key names are quoted as identifiers on the way in, while the catalogue queries expect literals
 * that the caller has already quoted. A separate check decides whether a storage engine keeps
 * foreign keys and words the question to ask when it does not.
 */
#include "designers/ConstraintSql.h"

#include "designers/TableWindowSql.h"
#include "driver/MySQLText.h"

namespace {
// Columns a and b give (`a`,`b`), in the order passed. The caller must pass at least one, since an
// empty list gives ().
QString columnList(const QStringList& columns)
{
    QStringList quoted;
    for (const QString& c : columns)
        quoted << MySQLText::QuoteIdentifier(c);
    return QLatin1Char('(') + quoted.join(QLatin1Char(',')) + QLatin1Char(')');
}

// The choice goes into the statement unquoted, so only an exact, lower-case entry of Rules() is
// accepted: "set null" gives " ON DELETE SET NULL". Empty or unknown text adds no clause, which
// leaves the server's default.
QString rule(const QString& clause, const QString& choice)
{
    return TConstraintSql::Rules().contains(choice) && !choice.isEmpty()
        ? QLatin1Char(' ') + clause + QLatin1Char(' ') + choice.toUpper()
        : QString();
}
}

// The order follows the values of Kind, so a position in this list is also a Kind; change both
// together.
QStringList TConstraintSql::Kinds()
{
    return {QStringLiteral("Primary Key"), QStringLiteral("Foreign Key"), QStringLiteral("Unique Key")};
}

QStringList TConstraintSql::Rules()
{
    return {QString(), QStringLiteral("cascade"), QStringLiteral("set null"), QStringLiteral("restrict"),
            QStringLiteral("no action"), QStringLiteral("set default")};
}

// Anything but PrimaryKey becomes ADD UNIQUE, so foreign keys have to go through AddForeignKey.
QString TConstraintSql::AddKey(Kind kind, const QString& database, const QString& table, const QStringList& columns)
{
    return QStringLiteral("ALTER TABLE ") + TTableWindowSql::QualifiedName(database, table)
        + (kind == PrimaryKey ? QStringLiteral(" ADD PRIMARY KEY ") : QStringLiteral(" ADD UNIQUE "))
        + columnList(columns);
}

// Columns pair up by position: (a,b) with parent (x,y) ties a to x and b to y. Both tables are
// taken from the same database, and the server picks the constraint's name.
QString TConstraintSql::AddForeignKey(const QString& database, const QString& child, const QStringList& childColumns,
                                      const QString& parent, const QStringList& parentColumns, const QString& onDelete,
                                      const QString& onUpdate)
{
    return QStringLiteral("ALTER TABLE ") + TTableWindowSql::QualifiedName(database, child)
        + QStringLiteral(" ADD FOREIGN KEY ") + columnList(childColumns) + QStringLiteral(" REFERENCES ")
        + TTableWindowSql::QualifiedName(database, parent) + QLatin1Char(' ') + columnList(parentColumns)
        + rule(QStringLiteral("ON DELETE"), onDelete) + rule(QStringLiteral("ON UPDATE"), onUpdate);
}

// The type is compared exactly as Keys lists it, in upper case.
QString TConstraintSql::Drop(const QString& database, const QString& table, const QString& type, const QString& name)
{
    const QString head = QStringLiteral("ALTER TABLE ") + TTableWindowSql::QualifiedName(database, table);
    // A table has one primary key at most, so the name is not used.
    if (type == QLatin1String("PRIMARY KEY"))
        return head + QStringLiteral(" DROP PRIMARY KEY");
    if (type == QLatin1String("FOREIGN KEY"))
        return head + QStringLiteral(" DROP FOREIGN KEY ") + MySQLText::QuoteIdentifier(name);
    // A unique key is dropped through the index that carries its name.
    return head + QStringLiteral(" DROP INDEX ") + MySQLText::QuoteIdentifier(name);
}

QString TConstraintSql::Keys(const QString& dbLiteral, const QString& tableLiteral)
{
    // The join includes the table name because a constraint name such as PRIMARY recurs in many
    // tables of a schema. Grouping folds a key over several columns into one row, with the columns
    // in key order.
    return QStringLiteral("SELECT tc.CONSTRAINT_NAME, tc.CONSTRAINT_TYPE, GROUP_CONCAT(k.COLUMN_NAME ORDER BY "
                          "k.ORDINAL_POSITION SEPARATOR ', ') FROM information_schema.TABLE_CONSTRAINTS tc JOIN "
                          "information_schema.KEY_COLUMN_USAGE k ON k.CONSTRAINT_SCHEMA = tc.CONSTRAINT_SCHEMA AND "
                          "k.TABLE_NAME = tc.TABLE_NAME AND k.CONSTRAINT_NAME = tc.CONSTRAINT_NAME WHERE "
                          "tc.TABLE_SCHEMA = %1 AND tc.TABLE_NAME = %2 AND tc.CONSTRAINT_TYPE IN ('PRIMARY KEY', "
                          "'UNIQUE', 'FOREIGN KEY') GROUP BY tc.CONSTRAINT_NAME, tc.CONSTRAINT_TYPE ORDER BY "
                          "tc.CONSTRAINT_TYPE DESC, tc.CONSTRAINT_NAME")
        .arg(dbLiteral, tableLiteral);
}

QString TConstraintSql::Engine(const QString& dbLiteral, const QString& tableLiteral)
{
    // Both literals go in with a single arg call, so a %2 inside the first is not taken for a
    // placeholder.
    return QStringLiteral("SELECT ENGINE FROM information_schema.TABLES WHERE TABLE_SCHEMA = %1 AND TABLE_NAME = %2")
        .arg(dbLiteral, tableLiteral);
}

bool TConstraintSql::EngineKeepsForeignKeys(const QString& engine)
{
    return engine.compare(QLatin1String("InnoDB"), Qt::CaseInsensitive) == 0;
}

TConstraintSql::TEngineQuestion TConstraintSql::ForeignKeyEngineQuestion(const QString& engine, int foreignKeys,
                                                                         const QStringList& engines)
{
    TEngineQuestion q;
    // An empty engine name, meaning the server default, does not count as keeping keys, so it
    // leads to the question.
    if (foreignKeys <= 0 || EngineKeepsForeignKeys(engine))
        return q;
    q.Ask = true;
    for (const QString& e : engines)
        if (EngineKeepsForeignKeys(e)) {
            // The suggestion keeps the server's own spelling of the engine.
            q.Suggested = e;
            break;
        }
    const QString keys = foreignKeys == 1 ? QStringLiteral("its foreign key") : QStringLiteral("its %1 foreign keys").arg(foreignKeys);
    // For MyISAM with 2 keys this ends in "without its 2 foreign keys."; the next line then offers
    // InnoDB if the server lists it.
    q.Message = QStringLiteral("The engine %1 ignores foreign keys: the table would be created without %2.")
                    .arg(engine.isEmpty() ? QStringLiteral("(server default)") : engine, keys);
    q.Message += q.Suggested.isEmpty() ? QStringLiteral("\nThis server offers no engine that keeps them.")
                                       : QStringLiteral("\nUse %1, which keeps them?").arg(q.Suggested);
    return q;
}
