#pragma once
// The constraint manager's statements: keys added and dropped by name, every name quoted.
#include <QString>
#include <QStringList>

class TConstraintSql {
public:
    enum Kind { PrimaryKey = 0, ForeignKey = 1, UniqueKey = 2 };
    static QStringList Kinds();  ///< "Primary Key", "Foreign Key", "Unique Key"
    static QStringList Rules();  ///< "", "cascade", "set null", "restrict", "no action", "set default"
    /// ALTER TABLE `db`.`table` ADD PRIMARY KEY (`a`,`b`) / ADD UNIQUE (`a`).
    static QString AddKey(Kind kind, const QString& database, const QString& table, const QStringList& columns);
    /// One ALTER TABLE that adds the foreign key (and the index it needs) to `child`, or nothing:
    /// ALTER TABLE `db`.`child` ADD FOREIGN KEY (`c`) REFERENCES `db`.`parent` (`p`) [ON DELETE r] [ON UPDATE r].
    static QString AddForeignKey(const QString& database, const QString& child, const QStringList& childColumns,
                                 const QString& parent, const QStringList& parentColumns, const QString& onDelete,
                                 const QString& onUpdate);
    /// Drops a listed key: type "PRIMARY KEY", "UNIQUE" or "FOREIGN KEY" with its name.
    static QString Drop(const QString& database, const QString& table, const QString& type, const QString& name);
    /// Keys of a table from the catalogue: name, type, the columns (literals given).
    static QString Keys(const QString& dbLiteral, const QString& tableLiteral);
    /// The engine of a table.
    static QString Engine(const QString& dbLiteral, const QString& tableLiteral);
    /// True for engines that keep foreign keys.
    static bool EngineKeepsForeignKeys(const QString& engine);

    /// The question put before a table with foreign keys is made on an engine that reads the
    /// clauses and keeps none of them.
    struct TEngineQuestion {
        bool Ask = false;     ///< false: the engine keeps the keys (or there are none)
        QString Message;
        QString Suggested;    ///< the engine offered instead; empty when the server has none
    };
    /// `engines`: the engines the server offers.
    static TEngineQuestion ForeignKeyEngineQuestion(const QString& engine, int foreignKeys, const QStringList& engines);
};
