#pragma once
// The table designer's statements, built from structured values: CREATE TABLE with its keys,
// options and partitions, ALTER TABLE ADD / CHANGE / MODIFY of one column, the foreign-key
// clause, ENUM/SET value lists and the type list with its enabling rules. Names are quoted as
// identifiers, defaults and comments as literals (or kept as expressions), nothing else is
// substituted into the texts.
#include <QString>
#include <QStringList>

/// A default value as the dialogs hold it.
struct TColumnDefault {
    enum Kind { None, Literal, Expression, Null };
    Kind kind = None;
    QString text; ///< the value (Literal) or the SQL expression (Expression)

    /// What a user typed: empty is no default, "NULL" is NULL, a current-time function (with
    /// or without its parentheses and precision) is an expression, anything else a literal.
    static TColumnDefault FromTyped(const QString& typed);
    /// What information_schema.COLUMNS.COLUMN_DEFAULT reports (MariaDB 10.2.7 and later): a
    /// quoted literal, NULL, or an expression such as current_timestamp() or b'1'. A null
    /// field is no default.
    static TColumnDefault FromCatalogue(const QString& reported, bool isNullField);
    /// The text shown in the "Default Value" box.
    QString Shown() const;
};

/// One column of the designer.
struct TDesignColumn {
    QString name;
    QString type;        ///< a name of the type list, empty when none was picked
    QString length;      ///< "10", "10,2" or empty
    QString extraValues; ///< the "Extra Value" text of the new-table dialog, inserted as typed
    QStringList values;  ///< ENUM/SET values of the column dialog (quoted by the builder)
    TColumnDefault defaultValue;
    bool primaryKey = false, notNull = false, index = false, autoIncrement = false;
    bool isUnsigned = false, zerofill = false;
    QString foreignKey; ///< the clause made by TTableDesignSql::ForeignKeyClause, or empty
    // Kept from the server when a column is changed; the dialog does not show them.
    QString charset, collation, comment, onUpdate;
    QString check; ///< the column's own CHECK clause (a JSON column's json_valid too), unparenthesised
    bool invisible = false;
    bool compressed = false; ///< stored compressed (COMPRESSED after the type)
};

/// The new table of "Table Properties".
struct TDesignTable {
    QString database, name;
    QString engine;    ///< empty: the server's default engine
    QString rowFormat; ///< empty: none written
    QString comment;
    QList<TDesignColumn> columns;
    QString partitionType; ///< "none", "range", "list", "hash" or "key"
    QString partitionExpression, partitionValues;
    int partitionCount = 0;
};

class TTableDesignSql {
public:
    /// The 30 type names of both column editors, in list order.
    static const QStringList& Types();
    /// Enabling of the editors by type position (-1 none picked).
    enum Field { Length, Default, AutoIncrement, Values, UnsignedZerofill };
    /// True when `field` is enabled for type position `type`; `alterDialog` selects the
    /// "Alter Table" rules (defaults also for enum and set).
    static bool Enabled(Field field, int type, bool alterDialog);
    /// True for the types that take a character set and collation.
    static bool IsCharacterType(const QString& type);

    /// " FOREIGN KEY (`column`) REFERENCES `db`.`table` (`refColumn`)" and, when both an event
    /// ("DELETE"/"UPDATE") and a rule are given, " ON DELETE CASCADE"; unknown events or rules
    /// add nothing.
    static QString ForeignKeyClause(const QString& column, const QString& database, const QString& table,
                                    const QString& refColumn, const QString& event, const QString& rule);
    /// The rule list of the picker, as shown ("CASCADE", "SET NULL ", ...).
    static QStringList Rules();

    /// The whole CREATE TABLE statement of the designer (also the text of its Source page).
    /// `partitions` false leaves the partition clause out.
    static QString CreateTable(const TDesignTable& table, bool partitions, bool noBackslashEscapes);
    /// The column's definition after its name: type, value list or length, attributes,
    /// character set and collation, default, auto increment, ON UPDATE, comment.
    static QString ColumnDefinition(const TDesignColumn& column, bool noBackslashEscapes);
    /// ALTER TABLE `db`.`t` ADD `name` <definition> AFTER `after` (no AFTER when empty).
    static QString AddColumn(const QString& database, const QString& table, const TDesignColumn& column,
                             const QString& after, bool noBackslashEscapes);
    /// ALTER TABLE `db`.`t` CHANGE `old` `new` <definition>, or for an enum or set column
    /// MODIFY COLUMN `old` <definition> (the column keeps its name).
    static QString ChangeColumn(const QString& database, const QString& table, const QString& oldName,
                                const TDesignColumn& column, bool noBackslashEscapes);

    /// The values of an "enum('a','b')" or "set(...)" type, unquoted.
    static QStringList ParseValueList(const QString& columnType);
    /// The "Values" box text of a list: values joined by ","; a value holding a comma, a quote
    /// or leading/trailing blanks is written as a quoted literal ('it''s').
    static QString ValuesText(const QStringList& values);
    /// The values of a "Values" box text: pieces between commas, empty pieces skipped, a piece
    /// starting with a quote read as a quoted literal.
    static QStringList ParseValuesText(const QString& text);
    /// The "Length" box text of a column type: "10" of int(10), "10,2" of decimal(10,2),
    /// empty when the type carries no length or is an enum or set.
    static QString LengthOf(const QString& columnType);
    /// The type name of a column type ("int" of "int(10) unsigned").
    static QString TypeNameOf(const QString& columnType);

    /// The column of a table by exact name: COLUMN_NAME, COLUMN_TYPE, IS_NULLABLE,
    /// COLUMN_DEFAULT, EXTRA, COLUMN_KEY, CHARACTER_SET_NAME, COLLATION_NAME, COLUMN_COMMENT.
    /// Literals given. With an empty column literal: every column, in table order.
    static QString Columns(const QString& dbLiteral, const QString& tableLiteral,
                           const QString& columnLiteral = QString());
    /// The CHECK clause the server holds for one column (its column-level constraint, named
    /// after it). Literals given.
    static QString ColumnCheck(const QString& dbLiteral, const QString& tableLiteral, const QString& columnLiteral);
    /// The column's EXTRA attributes ("on update current_timestamp(), INVISIBLE"): the ON UPDATE
    /// expression and the INVISIBLE flag written into `column`.
    static void ReadExtra(const QString& extra, TDesignColumn& column);
    /// True when EXTRA marks a generated column (its expression is no part of the dialogs).
    static bool IsGeneratedExtra(const QString& extra);
    /// The default of one column as a value: DEFAULT(col) of a row, or over an empty outer join
    /// when the table has none (NULL there for a NOT NULL column).
    static QString DefaultValue(const QString& database, const QString& table, const QString& column);
    /// The engines the server offers: SHOW ENGINES rows whose Support is YES or DEFAULT.
    static QString Engines();
};
