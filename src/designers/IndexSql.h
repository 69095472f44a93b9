#pragma once
// The index manager's statements and the regular-expression helpers of the key dialogs.
#include <QString>
#include <QStringList>

/// Every whole match of `expression` in `text`, left to right (empty when none or invalid).
QStringList RegexMatchAll(const QString& text, const QString& expression);
/// The first whole match, or an empty text.
QString RegexFirstMatch(const QString& text, const QString& expression);

class TIndexSql {
public:
    /// The kinds in list order: "Normal Index", "Unique Index", "FullText Index", "Spatial".
    static QStringList Kinds();
    /// CREATE [UNIQUE|FULLTEXT|SPATIAL] INDEX `name` ON `db`.`table` (`a`,`b`).
    static QString Create(int kind, const QString& name, const QString& database, const QString& table,
                          const QStringList& columns);
    /// DROP INDEX `name` ON `db`.`table`.
    static QString Drop(const QString& name, const QString& database, const QString& table);
    /// The first refusal ("Missing index name." ...), empty when it may run.
    static QString Check(const QString& name, const QStringList& columns);
    /// Secondary index names of a table, once each (exact-name catalogue read; literals given).
    static QString SecondaryIndexes(const QString& dbLiteral, const QString& tableLiteral);
    /// Columns of a table: name, type, nullable.
    static QString Columns(const QString& dbLiteral, const QString& tableLiteral);
};
