#pragma once
// The statements of the table and view window, built from names: every name quoted as an
// identifier, every value a literal, catalogue look-ups by exact name.
#include <QString>
#include <QStringList>

class TTableWindowSql {
public:
    /// "`db`.`name`" (back quotes inside doubled): the window's identity and the text written
    /// into its statements.
    static QString QualifiedName(const QString& database, const QString& name);
    /// Caption of the window: "TABLE [ " or "VIEW [ " + the upper-cased qualified name + " ]".
    static QString Caption(bool view, const QString& database, const QString& name);
    /// "Record ???" for no current record, else "Record n / count".
    static QString RecordText(int recNo, int recordCount);

    /// Drops one column of the table.
    static QString DropColumn(const QString& database, const QString& table, const QString& column);
    /// Drops a foreign key by its bare name.
    static QString DropForeignKey(const QString& database, const QString& table, const QString& constraint);
    /// Drops a trigger by its bare name.
    static QString DropTrigger(const QString& database, const QString& trigger);

    // Catalogue reads; the arguments are string literals made by the session's QuoteString.
    /// Triggers of exactly this table: Trigger, Event, Timing, Created.
    static QString TriggerList(const QString& dbLiteral, const QString& tableLiteral);
    /// Partitions of this table (none for an unpartitioned one): name, method, rows, comment.
    static QString PartitionList(const QString& dbLiteral, const QString& tableLiteral);
    /// Foreign keys of this table, one row per column: constraint, column, referenced schema,
    /// table and column, in key order.
    static QString ForeignKeyColumns(const QString& dbLiteral, const QString& tableLiteral);
    /// The columns of the primary key in order.
    static QString PrimaryKeyColumns(const QString& dbLiteral, const QString& tableLiteral);
    /// One row when the table or view exists.
    static QString TableExists(const QString& dbLiteral, const QString& tableLiteral);
    /// One row when the database exists.
    static QString DatabaseExists(const QString& dbLiteral);

    /// One row of ForeignKeyColumns.
    struct FkColumn {
        QString constraint, column, refSchema, refTable, refColumn;
    };
    /// A listed foreign key: its name and its definition
    /// "CONSTRAINT `n` FOREIGN KEY (`a`, `b`) REFERENCES `db`.`p` (`x`, `y`)".
    struct ForeignKey {
        QString name;
        QString definition;
    };
    /// Groups the rows of ForeignKeyColumns (in their order) into keys.
    static QList<ForeignKey> GroupForeignKeys(const QList<FkColumn>& rows);
};
