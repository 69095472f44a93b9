/*
 * Turns the designer's column and table structs into SQL text, and takes apart what the catalogue
 * reports or a user typed to fill such structs. Nothing here runs a statement; callers get strings
 * and values back. ColumnDefinition is the shared core of CreateTable, AddColumn and ChangeColumn,
 * so a change there reaches all three. FromCatalogue, ReadExtra, ParseValueList, LengthOf and
 * TypeNameOf work on the server's notation, while FromTyped and ParseValuesText work on text from
 * the dialogs. A foreign-key clause has to be built with ForeignKeyClause and stored in its column
 * first, because CreateTable copies it in as it stands.
 */
#include "designers/TableDesignSql.h"

#include "designers/TableWindowSql.h"
#include "driver/MySQLText.h"

#include <QRegularExpression>

namespace {
QString id(const QString& name)
{
    return MySQLText::QuoteIdentifier(name);
}

// Compared without case because ParseValueList and LengthOf pass the start of a column type as
// they got it, not lowered by TypeNameOf.
bool isList(const QString& type)
{
    return type.compare(QLatin1String("enum"), Qt::CaseInsensitive) == 0
        || type.compare(QLatin1String("set"), Qt::CaseInsensitive) == 0;
}

// Reads a quoted literal starting at `pos` (on its opening quote) as the server writes it in
// the catalogue: quotes doubled, backslash escapes; `pos` ends past the closing quote.
QString readQuoted(const QString& text, int& pos)
{
    QString out;
    // Skips the opening quote without checking it, so the caller must have seen it at `pos`. Text
    // that ends before a closing quote yields what was read so far, with `pos` at the end of the
    // text.
    ++pos;
    while (pos < text.size()) {
        const QChar c = text.at(pos);
        if (c == QLatin1Char('\'')) {
            // The doubled quote is tested before the closing one, otherwise 'it''s' would end
            // after "it". Here the pair adds one quote, `pos` steps over both, and the result is
            // it's.
            if (pos + 1 < text.size() && text.at(pos + 1) == QLatin1Char('\'')) {
                out += c;
                pos += 2;
                continue;
            }
            ++pos;
            break;
        }
        // A backslash that is the very last character fails this test and is copied like any
        // other, which keeps at(pos + 1) in range.
        if (c == QLatin1Char('\\') && pos + 1 < text.size()) {
            const QChar n = text.at(pos + 1);
            switch (n.unicode()) {
            case 'n': out += QLatin1Char('\n'); break;
            case 'r': out += QLatin1Char('\r'); break;
            case 't': out += QLatin1Char('\t'); break;
            case '0': out += QChar(0); break;
            case 'Z': out += QChar(26); break;
            // Handles an escaped backslash or quote among others: the backslash is dropped and the
            // character behind it kept.
            default: out += n; break;
            }
            pos += 2;
            continue;
        }
        out += c;
        ++pos;
    }
    return out;
}
} // namespace

// --- defaults -----------------------------------------------------------------------------------

TColumnDefault TColumnDefault::FromTyped(const QString& typed)
{
    // Only truly empty text means no default. A box holding just blanks passes all the tests below
    // and becomes a literal of those blanks.
    if (typed.isEmpty())
        return {};
    if (typed.trimmed().compare(QLatin1String("NULL"), Qt::CaseInsensitive) == 0)
        return {Null, QString()};
    // The pattern is anchored at both ends, so the whole text has to be the function: now(),
    // CURRENT_TIMESTAMP(6) and a bare curdate are expressions, while "now or later" stays a
    // literal.
    static const QRegularExpression now(
        QStringLiteral("^\\s*(current_timestamp|now|localtime|localtimestamp|current_date|curdate|"
                       "current_time|curtime|utc_timestamp|sysdate)\\s*(\\(\\s*\\d*\\s*\\))?\\s*$"),
        QRegularExpression::CaseInsensitiveOption);
    if (now.match(typed).hasMatch())
        return {Expression, typed.trimmed()};
    return {Literal, typed};
}

TColumnDefault TColumnDefault::FromCatalogue(const QString& reported, bool isNullField)
{
    // NULL (the word) is the default of a nullable column without one: nothing to write back.
    if (isNullField || reported.isEmpty() || reported == QLatin1String("NULL"))
        return {};
    // A quoted 'NULL' gets past the bare-word test above and is read as a four-letter literal. A
    // reported '' also comes here and gives a Literal with empty text, which is not the same as
    // kind None.
    if (reported.startsWith(QLatin1Char('\''))) {
        int pos = 0;
        return {Literal, readQuoted(reported, pos)};
    }
    return {Expression, reported};
}

QString TColumnDefault::Shown() const
{
    // The Null kind carries no text, so the word is supplied here, and FromTyped turns it back
    // into Null. None shows as an empty box, which FromTyped reads as None again.
    return kind == Null ? QStringLiteral("NULL") : text;
}

// --- the type list --------------------------------------------------------------------------------

const QStringList& TTableDesignSql::Types()
{
    // The positions are a contract with Enabled, which tests bare numbers: adding, removing or
    // moving a name means adjusting the ranges there. For orientation, tinyint is 0, numeric 12,
    // varchar 14, datetime 19, enum 28 and set 29.
    static const QStringList types = {
        "tinyint", "bit",      "bool",     "smallint", "mediumint",  "int",      "integer", "bigint",
        "real",    "double",   "float",    "decimal",  "numeric",    "char",     "varchar", "date",
        "time",    "year",     "timestamp", "datetime", "tinyblob",  "blob",     "mediumblob", "longblob",
        "tinytext", "text",    "mediumtext", "longtext", "enum",     "set"};
    return types;
}

bool TTableDesignSql::Enabled(Field field, int type, bool alterDialog)
{
    // Position -1 falls outside each range, so no editor is enabled until a type is picked.
    switch (field) {
    case Length:
        return type >= 0 && type <= 14;
    case Default:
        // 0 to 17 runs from tinyint to year, and 19 is datetime. Timestamp (18) and the blob and
        // text types (20 to 27) stay disabled in both dialogs.
        return (type >= 0 && type <= 17) || type == 19 || (alterDialog && (type == 28 || type == 29));
    case AutoIncrement:
        return type >= 0 && type <= 12;
    case Values:
        return type == 28 || type == 29;
    case UnsignedZerofill:
        // The numeric types without bit (1) and bool (2), which take neither attribute.
        return type == 0 || (type >= 3 && type <= 12);
    }
    return false;
}

bool TTableDesignSql::IsCharacterType(const QString& type)
{
    static const QStringList character = {"char", "varchar", "tinytext", "text", "mediumtext", "longtext",
                                          "enum", "set"};
    return character.contains(type.toLower());
}

// --- foreign keys ---------------------------------------------------------------------------------

QStringList TTableDesignSql::Rules()
{
    // The blanks at the end of two entries are part of the values. ForeignKeyClause looks a rule
    // up by exact text, so it has to be passed just as listed here.
    return {QStringLiteral("CASCADE"), QStringLiteral("SET NULL "), QStringLiteral("RESTRICT"),
            QStringLiteral("NO ACTION "), QStringLiteral("SET DEFAULT")};
}

QString TTableDesignSql::ForeignKeyClause(const QString& column, const QString& database, const QString& table,
                                          const QString& refColumn, const QString& event, const QString& rule)
{
    QString clause = QStringLiteral(" FOREIGN KEY (") + id(column) + QStringLiteral(") REFERENCES ")
        + TTableWindowSql::QualifiedName(database, table) + QStringLiteral(" (") + id(refColumn) + QLatin1Char(')');
    const bool knownEvent = event == QLatin1String("DELETE") || event == QLatin1String("UPDATE");
    // Event and rule go into the statement unquoted, so only texts from the fixed lists are let
    // through. Trimming comes after the lookup: "SET NULL " with DELETE gives " ON DELETE SET
    // NULL".
    if (knownEvent && Rules().contains(rule))
        clause += QStringLiteral(" ON ") + event + QLatin1Char(' ') + rule.trimmed();
    return clause;
}

// --- column definitions ---------------------------------------------------------------------------

QString TTableDesignSql::ColumnDefinition(const TDesignColumn& c, bool nbe)
{
    // The order of the parts matters to the server's grammar: length, UNSIGNED and character set
    // belong to the type and have to follow it before NOT NULL, DEFAULT and the other attributes.
    QString sql = c.type;
    // Values from the list are quoted one by one. An enum or set with an empty list takes the
    // other branch, where extraValues is inserted as typed and so must already hold its own
    // quotes, such as 'a','b'.
    if (isList(c.type) && !c.values.isEmpty()) {
        QStringList literals;
        for (const QString& v : c.values)
            literals << MySQLText::QuoteString(v, nbe);
        sql += QLatin1Char('(') + literals.join(QLatin1Char(',')) + QLatin1Char(')');
    } else {
        if (!c.extraValues.isEmpty())
            sql += QLatin1Char('(') + c.extraValues + QLatin1Char(')');
        if (!c.length.isEmpty())
            sql += QLatin1Char('(') + c.length + QLatin1Char(')');
    }
    if (c.compressed)
        sql += QStringLiteral(" COMPRESSED");
    // ZEROFILL implies UNSIGNED in MySQL, so both are written whatever isUnsigned says, and the
    // else keeps UNSIGNED from appearing twice.
    if (c.zerofill)
        sql += QStringLiteral(" UNSIGNED ZEROFILL");
    else if (c.isUnsigned)
        sql += QStringLiteral(" UNSIGNED");
    // A charset or collation still held in the struct is skipped for other types, since an int
    // column with CHARACTER SET would be a syntax error.
    if (IsCharacterType(c.type)) {
        if (!c.charset.isEmpty())
            sql += QStringLiteral(" CHARACTER SET ") + c.charset;
        if (!c.collation.isEmpty())
            sql += QStringLiteral(" COLLATE ") + c.collation;
    }
    if (c.notNull)
        sql += QStringLiteral(" NOT NULL");
    switch (c.defaultValue.kind) {
    case TColumnDefault::None:
        break;
    case TColumnDefault::Literal: {
        // A BIT default is a number: '1' as a string would be the bits of the character 1.
        static const QRegularExpression bitValue(QStringLiteral("^\\s*(\\d+|[bB]'[01]*'|0x[0-9a-fA-F]+|[xX]'[0-9a-fA-F]*')\\s*$"));
        // For a bit column, 5 or b'101' goes in bare; for an int column, 5 is written as '5' and
        // the server converts it. Text that fits none of the number forms is quoted for bit as
        // well.
        const bool bit = c.type.compare(QLatin1String("bit"), Qt::CaseInsensitive) == 0;
        sql += QStringLiteral(" DEFAULT ")
            + (bit && bitValue.match(c.defaultValue.text).hasMatch() ? c.defaultValue.text.trimmed()
                                                                     : MySQLText::QuoteString(c.defaultValue.text, nbe));
        break;
    }
    case TColumnDefault::Expression:
        // Left unquoted, since quotes would turn current_timestamp() into a plain string.
        sql += QStringLiteral(" DEFAULT ") + c.defaultValue.text;
        break;
    case TColumnDefault::Null:
        sql += QStringLiteral(" DEFAULT NULL");
        break;
    }
    if (c.autoIncrement)
        sql += QStringLiteral(" AUTO_INCREMENT");
    if (!c.onUpdate.isEmpty())
        sql += QStringLiteral(" ON UPDATE ") + c.onUpdate;
    if (c.invisible)
        sql += QStringLiteral(" INVISIBLE");
    if (!c.check.isEmpty())
        sql += QStringLiteral(" CHECK (") + c.check + QLatin1Char(')');
    if (!c.comment.isEmpty())
        sql += QStringLiteral(" COMMENT ") + MySQLText::QuoteString(c.comment, nbe);
    return sql;
}

QString TTableDesignSql::CreateTable(const TDesignTable& t, bool partitions, bool nbe)
{
    QString sql = QStringLiteral(" CREATE TABLE ") + TTableWindowSql::QualifiedName(t.database, t.name)
        + QStringLiteral("( ");
    QStringList keys, indexes, foreign;
    for (const TDesignColumn& c : t.columns) {
        // The copy has autoIncrement off because the keyword is appended separately below; with
        // the flag on, ColumnDefinition would write AUTO_INCREMENT a second time.
        TDesignColumn plain = c;
        plain.autoIncrement = false;
        sql += QLatin1Char('\n') + id(c.name) + QLatin1Char(' ') + ColumnDefinition(plain, nbe) + QLatin1Char(' ');
        sql += c.autoIncrement ? QStringLiteral(" AUTO_INCREMENT , ") : QStringLiteral(" , ");
        // A column marked both as primary key and as index goes into the primary key only. All key
        // columns share one key: a and b give PRIMARY KEY (`a`,`b`).
        if (c.primaryKey)
            keys << id(c.name);
        else if (c.index)
            indexes << id(c.name);
        if (!c.foreignKey.isEmpty())
            foreign << c.foreignKey;
    }
    // Every column marked "Index" gets an index of its own.
    QStringList clauses;
    if (!keys.isEmpty())
        clauses << QStringLiteral(" PRIMARY KEY (") + keys.join(QLatin1Char(',')) + QLatin1Char(')');
    for (const QString& name : indexes)
        clauses << QStringLiteral("INDEX(") + name + QLatin1Char(')');
    clauses << foreign;
    // Each column was written with a comma behind it. With clauses to follow, the last one
    // separates them from the columns; without any it has to go. Searching from the end finds that
    // comma and not the one inside decimal(10,2).
    if (clauses.isEmpty()) {
        const int comma = sql.lastIndexOf(QLatin1Char(','));
        if (comma >= 0)
            sql[comma] = QLatin1Char(' ');
        sql += QStringLiteral(")\n");
    } else {
        sql += clauses.join(QStringLiteral(",\n")) + QLatin1Char(')');
    }
    if (!t.engine.isEmpty())
        sql += QStringLiteral(" ENGINE = ") + t.engine;
    if (!t.rowFormat.isEmpty())
        sql += QStringLiteral(" ROW_FORMAT =") + t.rowFormat;
    if (!t.comment.isEmpty())
        sql += QStringLiteral(" COMMENT = ") + MySQLText::QuoteString(t.comment, nbe);
    static const QStringList kinds = {QStringLiteral("range"), QStringLiteral("list"), QStringLiteral("hash"),
                                      QStringLiteral("key")};
    // The match is exact and in lower case. "none" or an empty type gives -1, and no partition
    // clause is written.
    const int kind = kinds.indexOf(t.partitionType);
    if (partitions && kind >= 0) {
        sql += QStringLiteral("\nPARTITION BY ") + QLatin1Char(' ') + kinds.at(kind).toUpper() + QLatin1Char(' ')
            + QStringLiteral(" (") + t.partitionExpression + QLatin1Char(')');
        // Range (0) and list (1) spell out their partitions in partitionValues, for example
        // PARTITION p0 VALUES LESS THAN (10), while hash (2) and key (3) need only a count.
        if (kind <= 1)
            sql += QStringLiteral(" (  \n") + t.partitionValues + QLatin1Char(')');
        else
            sql += QStringLiteral("\n PARTITIONS ") + QString::number(t.partitionCount);
    }
    return sql;
}

QString TTableDesignSql::AddColumn(const QString& database, const QString& table, const TDesignColumn& column,
                                   const QString& after, bool nbe)
{
    QString sql = QStringLiteral("ALTER TABLE ") + TTableWindowSql::QualifiedName(database, table)
        + QStringLiteral(" ADD ") + id(column.name) + QLatin1Char(' ') + ColumnDefinition(column, nbe);
    // Without AFTER the server puts the new column last.
    if (!after.isEmpty())
        sql += QStringLiteral(" AFTER ") + id(after);
    return sql;
}

QString TTableDesignSql::ChangeColumn(const QString& database, const QString& table, const QString& oldName,
                                      const TDesignColumn& column, bool nbe)
{
    // CHANGE and MODIFY replace the whole definition, so an attribute missing from `column`, such
    // as its comment or ON UPDATE, is lost on the server. Callers have to fill in what should
    // survive.
    const QString head = QStringLiteral("ALTER TABLE ") + TTableWindowSql::QualifiedName(database, table);
    // For these types column.name is ignored. The three flags are cleared in a copy because
    // ColumnDefinition would write them and the server rejects them on enum and set.
    if (isList(column.type)) {
        TDesignColumn list = column;
        list.isUnsigned = list.zerofill = list.autoIncrement = false;
        return head + QStringLiteral(" MODIFY COLUMN ") + id(oldName) + QLatin1Char(' ') + ColumnDefinition(list, nbe);
    }
    return head + QStringLiteral(" CHANGE ") + id(oldName) + QLatin1Char(' ') + id(column.name) + QLatin1Char(' ')
        + ColumnDefinition(column, nbe);
}

// --- value lists and types ------------------------------------------------------------------------

QStringList TTableDesignSql::ParseValueList(const QString& columnType)
{
    QStringList values;
    const int open = columnType.indexOf(QLatin1Char('('));
    if (open < 0 || !isList(columnType.left(open).trimmed()))
        return values;
    int pos = open + 1;
    while (pos < columnType.size()) {
        const QChar c = columnType.at(pos);
        // readQuoted moves `pos` past the whole literal, so commas and brackets inside a value
        // never reach this loop: enum('a)','b,c') gives a) and b,c.
        if (c == QLatin1Char('\''))
            values << readQuoted(columnType, pos);
        else if (c == QLatin1Char(')'))
            break;
        else
            ++pos;
    }
    return values;
}

QString TTableDesignSql::ValuesText(const QStringList& values)
{
    QStringList shown;
    for (const QString& v : values) {
        // Quoting lets ParseValuesText return the same list: bare, a value b,c would split in two
        // and an empty one would be skipped. The values a, then b,c, then an empty one are shown
        // as a,'b,c',''.
        const bool quote = v.contains(QLatin1Char(',')) || v.contains(QLatin1Char('\'')) || v != v.trimmed()
            || v.isEmpty();
        shown << (quote ? QLatin1Char('\'') + QString(v).replace(QLatin1Char('\''), QStringLiteral("''"))
                              + QLatin1Char('\'')
                        : v);
    }
    return shown.join(QLatin1Char(','));
}

QStringList TTableDesignSql::ParseValuesText(const QString& text)
{
    QStringList values;
    int pos = 0;
    while (pos < text.size()) {
        // Commas only separate, so a,,b gives two values, and an empty value has to be typed as
        // ''.
        if (text.at(pos) == QLatin1Char(',')) {
            ++pos;
            continue;
        }
        // A quote counts only as the first character of a piece; later in a piece it is ordinary
        // text. readQuoted is not used here because it would resolve backslash escapes, which
        // ValuesText does not write.
        if (text.at(pos) == QLatin1Char('\'')) {
            // A quoted value: quotes doubled inside, backslashes taken as they stand.
            QString v;
            ++pos;
            while (pos < text.size()) {
                if (text.at(pos) == QLatin1Char('\'')) {
                    if (pos + 1 < text.size() && text.at(pos + 1) == QLatin1Char('\'')) {
                        v += QLatin1Char('\'');
                        pos += 2;
                        continue;
                    }
                    ++pos;
                    break;
                }
                v += text.at(pos++);
            }
            values << v;
            // Anything between the closing quote and the next comma is dropped: 'a'x,b gives a and
            // b.
            while (pos < text.size() && text.at(pos) != QLatin1Char(','))
                ++pos;
            continue;
        }
        // The piece is kept untrimmed. It holds at least one character, as a comma at `pos` was
        // handled above, so the loop moves on with each pass.
        const int comma = text.indexOf(QLatin1Char(','), pos);
        const int end = comma < 0 ? text.size() : comma;
        values << text.mid(pos, end - pos);
        pos = end;
    }
    return values;
}

QString TTableDesignSql::LengthOf(const QString& columnType)
{
    const int open = columnType.indexOf(QLatin1Char('('));
    if (open < 0 || isList(columnType.left(open).trimmed()))
        return QString();
    // Stops at the first closing bracket, so attributes behind it play no part: decimal(10,2)
    // unsigned gives 10,2.
    const int close = columnType.indexOf(QLatin1Char(')'), open);
    return close < 0 ? QString() : columnType.mid(open + 1, close - open - 1).trimmed();
}

QString TTableDesignSql::TypeNameOf(const QString& columnType)
{
    QString name = columnType;
    const int open = name.indexOf(QLatin1Char('('));
    if (open >= 0)
        name.truncate(open);
    // Cutting at the bracket is not enough for a type without one: "INT UNSIGNED" is reduced to
    // its first word and gives int.
    return name.section(QLatin1Char(' '), 0, 0).trimmed().toLower();
}

// --- catalogue reads ------------------------------------------------------------------------------

QString TTableDesignSql::Columns(const QString& dbLiteral, const QString& tableLiteral, const QString& columnLiteral)
{
    // The literals are joined in unchanged, so they must arrive quoted and escaped. Code that
    // reads the result by position depends on the order of this select list.
    QString sql = QStringLiteral("SELECT COLUMN_NAME, COLUMN_TYPE, IS_NULLABLE, COLUMN_DEFAULT, EXTRA, COLUMN_KEY, "
                                 "CHARACTER_SET_NAME, COLLATION_NAME, COLUMN_COMMENT FROM information_schema.COLUMNS "
                                 "WHERE TABLE_SCHEMA = ")
        + dbLiteral + QStringLiteral(" AND TABLE_NAME = ") + tableLiteral;
    if (!columnLiteral.isEmpty())
        sql += QStringLiteral(" AND COLUMN_NAME = ") + columnLiteral;
    return sql + QStringLiteral(" ORDER BY ORDINAL_POSITION");
}

QString TTableDesignSql::ColumnCheck(const QString& dbLiteral, const QString& tableLiteral,
                                     const QString& columnLiteral)
{
    // The three-argument arg() fills all markers in one pass, so a %2 inside a name is left alone;
    // chained single calls would replace it.
    return QStringLiteral("SELECT CHECK_CLAUSE FROM information_schema.CHECK_CONSTRAINTS WHERE CONSTRAINT_SCHEMA = %1 "
                          "AND TABLE_NAME = %2 AND CONSTRAINT_NAME = %3 AND LEVEL = 'Column'")
        .arg(dbLiteral, tableLiteral, columnLiteral);
}

void TTableDesignSql::ReadExtra(const QString& extra, TDesignColumn& column)
{
    // The attributes are listed with ", " between them; none of their texts holds a comma.
    for (const QString& part : extra.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        // Only attributes that are found get written, and nothing is cleared, so `column` should
        // arrive with its initial values. The 10 below is the length of "on update ": from
        // "DEFAULT_GENERATED on update CURRENT_TIMESTAMP" it leaves CURRENT_TIMESTAMP.
        const QString a = part.trimmed();
        if (a.compare(QLatin1String("INVISIBLE"), Qt::CaseInsensitive) == 0)
            column.invisible = true;
        else if (const int at = a.indexOf(QLatin1String("on update "), 0, Qt::CaseInsensitive); at >= 0)
            column.onUpdate = a.mid(at + 10).trimmed(); // also behind MySQL 8's DEFAULT_GENERATED
    }
}

bool TTableDesignSql::IsGeneratedExtra(const QString& extra)
{
    // "VIRTUAL GENERATED", "STORED GENERATED" (MySQL 8 and MariaDB); "DEFAULT_GENERATED" is
    // MySQL 8's mark of an expression default, not a generated column.
    static const QRegularExpression generated(QStringLiteral("\\b(VIRTUAL|STORED|PERSISTENT) GENERATED\\b"),
                                              QRegularExpression::CaseInsensitiveOption);
    return generated.match(extra).hasMatch();
}

QString TTableDesignSql::DefaultValue(const QString& database, const QString& table, const QString& column)
{
    // A row of the table if there is one (a NOT NULL column's default is NULL on the missing row).
    const QString qualified = TTableWindowSql::QualifiedName(database, table), col = id(column);
    // On an empty table the first subquery gives NULL and COALESCE moves to the second. ON 0
    // matches nothing, so the left join yields exactly one row with all of t's columns NULL, which
    // gives DEFAULT a row to work on.
    return QStringLiteral("SELECT COALESCE((SELECT DEFAULT(%2) FROM %1 LIMIT 1), (SELECT DEFAULT(t.%2) FROM (SELECT 1) "
                          "AS one LEFT JOIN %1 AS t ON 0))")
        .arg(qualified, col);
}

QString TTableDesignSql::Engines()
{
    // The statement lists every engine the server knows, so filtering on Support is left to the
    // caller.
    return QStringLiteral("SHOW ENGINES");
}
