// The table designer's statements as exact texts: CREATE TABLE shapes, ADD and CHANGE/MODIFY,
// value lists, lengths, defaults and the enabling rules of the type list.
#include "designers/TableDesignSql.h"

#include <gtest/gtest.h>

namespace {
// Turns column and table descriptions into SQL text and compares it with expected strings, with no
// server involved. The two helpers build the descriptions, the tests set the remaining fields, and
// the static functions of TTableDesignSql do the work. Expected statements are compared whole, so
// a changed space or line break in the generator fails a case. The later tests go the other way,
// reading defaults, value lists, lengths and EXTRA text as the catalogue or the user writes them,
// and check which editors each type enables.
TDesignColumn col(const QString& name, const QString& type, const QString& length = QString())
{
    TDesignColumn c;
    c.name = name;
    c.type = type;
    c.length = length;
    return c;
}

// The space in the database name and the backquote in the table name make each CREATE TABLE case
// exercise identifier quoting: t`1 has to come out as `t``1`. Partitioning starts as "none", so a
// test that wants a partition clause sets the type and its expression itself.
TDesignTable table(QList<TDesignColumn> columns)
{
    TDesignTable t;
    t.database = QStringLiteral("d b");
    t.name = QStringLiteral("t`1");
    t.engine = QStringLiteral("MyISAM");
    t.rowFormat = QStringLiteral("DEFAULT");
    t.partitionType = QStringLiteral("none");
    t.columns = std::move(columns);
    return t;
}
}

TEST(TableDesignSql, CreateTableShapes)
{
    TDesignColumn id = col(QStringLiteral("id"), QStringLiteral("int"));
    id.primaryKey = id.notNull = true;
    TDesignColumn text = col(QStringLiteral("a"), QStringLiteral("varchar"), QStringLiteral("10"));
    // The apostrophe has to be doubled inside the literal, giving 'R&D''s', while the ampersand
    // passes through unchanged.
    text.defaultValue = TColumnDefault::FromTyped(QStringLiteral("R&D's"));
    TDesignColumn ref = col(QStringLiteral("p`id"), QStringLiteral("int"));
    ref.index = true;
    // The finished clause is stored as text on the column. The rule is passed with a trailing
    // space, yet the expected statement closes directly after SET NULL.
    ref.foreignKey = TTableDesignSql::ForeignKeyClause(ref.name, QStringLiteral("d b"), QStringLiteral("par"),
                                                       QStringLiteral("id"), QStringLiteral("DELETE"),
                                                       QStringLiteral("SET NULL "));
    TDesignColumn both = id;
    both.index = true;  // a key column also marked Index is in the key, never in an empty INDEX()
    TDesignColumn money = col(QStringLiteral("m"), QStringLiteral("decimal"), QStringLiteral("10,2"));
    // Zerofill is set without isUnsigned, and the expected type is still decimal(10,2) UNSIGNED
    // ZEROFILL, because a zero-filled column is unsigned in MySQL.
    money.zerofill = true;
    TDesignColumn serial = col(QStringLiteral("n"), QStringLiteral("bigint"));
    serial.isUnsigned = serial.notNull = serial.autoIncrement = serial.primaryKey = true;
    TDesignColumn e = col(QStringLiteral("e"), QStringLiteral("enum"));
    // This is already quoted text that goes between the parentheses as it stands, unlike the
    // values list used in the ALTER test, whose entries are quoted on output.
    e.extraValues = QStringLiteral("'x','y'");

    TDesignTable hashed = table({serial});
    hashed.partitionType = QStringLiteral("hash");
    hashed.partitionExpression = QStringLiteral("n");
    hashed.partitionCount = 4;
    hashed.comment = QStringLiteral("it's");
    TDesignTable ranged = table({money});
    ranged.partitionType = QStringLiteral("range");
    ranged.partitionExpression = QStringLiteral("m");
    // The range definitions are copied unchanged into the parentheses after RANGE  (m), whereas
    // hash partitioning writes a count instead.
    ranged.partitionValues = QStringLiteral("PARTITION p0 VALUES LESS THAN (10), PARTITION p1 VALUES LESS THAN MAXVALUE");

    struct Case {
        TDesignTable t;
        // False leaves out the PARTITION BY clause even though the description asks for one. The
        // two hashed cases differ in nothing else.
        bool partitions;
        const char* want;
    };
    // The order is columns, PRIMARY KEY, INDEX, FOREIGN KEY, then table options and partitions.
    // The spacing depends on what follows the columns: with a key or index the list closes as "))
    // ENGINE" or "NULL) ENGINE", and without one it closes on its own as ")" and a new line before
    // ENGINE.
    const Case cases[] = {
        {table({id}), true, " CREATE TABLE `d b`.`t``1`( \n`id` int NOT NULL  ,  PRIMARY KEY (`id`)) ENGINE = MyISAM ROW_FORMAT =DEFAULT"},
        {table({text}), true, " CREATE TABLE `d b`.`t``1`( \n`a` varchar(10) DEFAULT 'R&D''s'    )\n ENGINE = MyISAM ROW_FORMAT =DEFAULT"},
        {table({both, ref}), true,
         " CREATE TABLE `d b`.`t``1`( \n`id` int NOT NULL  , \n`p``id` int  ,  PRIMARY KEY (`id`),\nINDEX(`p``id`),\n"
         " FOREIGN KEY (`p``id`) REFERENCES `d b`.`par` (`id`) ON DELETE SET NULL) ENGINE = MyISAM ROW_FORMAT =DEFAULT"},
        {table({ref, text}), true,
         " CREATE TABLE `d b`.`t``1`( \n`p``id` int  , \n`a` varchar(10) DEFAULT 'R&D''s'  , INDEX(`p``id`),\n"
         " FOREIGN KEY (`p``id`) REFERENCES `d b`.`par` (`id`) ON DELETE SET NULL) ENGINE = MyISAM ROW_FORMAT =DEFAULT"},
        {hashed, true,
         " CREATE TABLE `d b`.`t``1`( \n`n` bigint UNSIGNED NOT NULL  AUTO_INCREMENT ,  PRIMARY KEY (`n`)) ENGINE = MyISAM "
         "ROW_FORMAT =DEFAULT COMMENT = 'it''s'\nPARTITION BY  HASH  (n)\n PARTITIONS 4"},
        {hashed, false,
         " CREATE TABLE `d b`.`t``1`( \n`n` bigint UNSIGNED NOT NULL  AUTO_INCREMENT ,  PRIMARY KEY (`n`)) ENGINE = MyISAM "
         "ROW_FORMAT =DEFAULT COMMENT = 'it''s'"},
        {ranged, true,
         " CREATE TABLE `d b`.`t``1`( \n`m` decimal(10,2) UNSIGNED ZEROFILL    )\n ENGINE = MyISAM ROW_FORMAT =DEFAULT\n"
         "PARTITION BY  RANGE  (m) (  \nPARTITION p0 VALUES LESS THAN (10), PARTITION p1 VALUES LESS THAN MAXVALUE)"},
        {table({e}), true, " CREATE TABLE `d b`.`t``1`( \n`e` enum('x','y')    )\n ENGINE = MyISAM ROW_FORMAT =DEFAULT"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TTableDesignSql::CreateTable(c.t, c.partitions, false).toStdString(), c.want);
    // A backslash is doubled unless the session reads literals under NO_BACKSLASH_ESCAPES.
    TDesignColumn path = text;
    path.defaultValue = TColumnDefault::FromTyped(QStringLiteral("C:\\"));
    // The closing quote is part of the searched text, so one backslash cannot be mistaken for two
    // in either check.
    EXPECT_NE(TTableDesignSql::CreateTable(table({path}), true, false).indexOf(QStringLiteral("DEFAULT 'C:\\\\'")), -1);
    EXPECT_NE(TTableDesignSql::CreateTable(table({path}), true, true).indexOf(QStringLiteral("DEFAULT 'C:\\'")), -1);
}

TEST(TableDesignSql, AddAndChangeColumn)
{
    TDesignColumn added = col(QStringLiteral("new col"), QStringLiteral("int"), QStringLiteral("5"));
    added.isUnsigned = added.notNull = true;
    // A typed number is still written as a quoted literal, DEFAULT '7', and the server converts it
    // to the column type.
    added.defaultValue = TColumnDefault::FromTyped(QStringLiteral("7"));

    TDesignColumn stamp = col(QStringLiteral("ts"), QStringLiteral("datetime"));
    // A default reported as a function call stays an expression and is written bare. Quoted, it
    // would become the string 'current_timestamp()', which is no valid datetime.
    stamp.defaultValue = TColumnDefault::FromCatalogue(QStringLiteral("current_timestamp()"), false);
    stamp.onUpdate = QStringLiteral("current_timestamp()");
    stamp.comment = QStringLiteral("when");

    // The new name must not appear in the statement: a value-list column is altered with MODIFY
    // COLUMN under its old name `e`, while the other types use CHANGE with the old and the new
    // name.
    TDesignColumn list = col(QStringLiteral("renamed"), QStringLiteral("enum"));
    // The entries are held unquoted. The comma in b,c must stay inside one value and the
    // apostrophe must be doubled, giving enum('a','b,c','it''s').
    list.values = {QStringLiteral("a"), QStringLiteral("b,c"), QStringLiteral("it's")};
    list.isUnsigned = list.autoIncrement = true;  // never written for a value list
    list.defaultValue = TColumnDefault::FromCatalogue(QStringLiteral("'a'"), false);
    list.charset = QStringLiteral("latin1");
    list.collation = QStringLiteral("latin1_bin");
    list.comment = QStringLiteral("R&D");

    TDesignColumn nulled = col(QStringLiteral("b"), QStringLiteral("bit"), QStringLiteral("1"));
    // The bit literal b'1' contains quotes but is not a quoted string, so it has to come back out
    // unchanged, not as text with its quotes doubled.
    nulled.defaultValue = TColumnDefault::FromCatalogue(QStringLiteral("b'1'"), false);
    TDesignColumn explicitNull = col(QStringLiteral("v"), QStringLiteral("varchar"), QStringLiteral("3"));
    // The word is recognised in lower case too and gives DEFAULT NULL, not the string 'null'.
    explicitNull.defaultValue = TColumnDefault::FromTyped(QStringLiteral("null"));
    explicitNull.charset = QStringLiteral("utf8mb4");

    struct Case {
        QString got;
        const char* want;
    };
    const Case cases[] = {
        {TTableDesignSql::AddColumn("d", "t", added, "a`b", false),
         "ALTER TABLE `d`.`t` ADD `new col` int(5) UNSIGNED NOT NULL DEFAULT '7' AFTER `a``b`"},
        {TTableDesignSql::ChangeColumn("d", "t", "ts", stamp, false),
         "ALTER TABLE `d`.`t` CHANGE `ts` `ts` datetime DEFAULT current_timestamp() ON UPDATE current_timestamp() "
         "COMMENT 'when'"},
        {TTableDesignSql::ChangeColumn("d", "t", "e", list, false),
         "ALTER TABLE `d`.`t` MODIFY COLUMN `e` enum('a','b,c','it''s') CHARACTER SET latin1 COLLATE latin1_bin "
         "DEFAULT 'a' COMMENT 'R&D'"},
        {TTableDesignSql::ChangeColumn("d", "t", "b", nulled, false), "ALTER TABLE `d`.`t` CHANGE `b` `b` bit(1) DEFAULT b'1'"},
        {TTableDesignSql::ChangeColumn("d", "t", "v", explicitNull, false),
         "ALTER TABLE `d`.`t` CHANGE `v` `v` varchar(3) CHARACTER SET utf8mb4 DEFAULT NULL"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.got.toStdString(), c.want);
}

// A default is a kind plus a text, and the same characters can mean different things depending on
// whether the user typed them or the catalogue reported them.
TEST(TableDesignSql, DefaultsAsTypedAndAsReported)
{
    struct Case {
        TColumnDefault got;
        TColumnDefault::Kind kind;
        const char* text;
    };
    // Typed NULL is an explicit null default, but an unquoted NULL from the catalogue means no
    // default, and 'NULL' in quotes is the four-letter string. A time function has to match as a
    // whole: now(3) is an expression, nowhere a literal. Catalogue literals lose their quotes and
    // escapes, so 'it''s a\\b' becomes it's a\b, while an unquoted 5 is kept as an expression.
    const Case cases[] = {
        {TColumnDefault::FromTyped(""), TColumnDefault::None, ""},
        {TColumnDefault::FromTyped("NULL"), TColumnDefault::Null, ""},
        {TColumnDefault::FromTyped("CURRENT_TIMESTAMP"), TColumnDefault::Expression, "CURRENT_TIMESTAMP"},
        {TColumnDefault::FromTyped("now(3)"), TColumnDefault::Expression, "now(3)"},
        {TColumnDefault::FromTyped("nowhere"), TColumnDefault::Literal, "nowhere"},
        {TColumnDefault::FromTyped(" 5"), TColumnDefault::Literal, " 5"},
        {TColumnDefault::FromCatalogue("'it''s a\\\\b'", false), TColumnDefault::Literal, "it's a\\b"},
        {TColumnDefault::FromCatalogue("'NULL'", false), TColumnDefault::Literal, "NULL"},
        {TColumnDefault::FromCatalogue("NULL", false), TColumnDefault::None, ""},
        {TColumnDefault::FromCatalogue("", true), TColumnDefault::None, ""},
        {TColumnDefault::FromCatalogue("5", false), TColumnDefault::Expression, "5"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.got.kind, c.kind) << c.text;
        EXPECT_EQ(c.got.text.toStdString(), c.text);
    }
}

TEST(TableDesignSql, ValueListsLengthsAndTypeNames)
{
    EXPECT_EQ(TTableDesignSql::ParseValueList("enum('a','b')"), (QStringList{"a", "b"}));
    // After C++ unescaping the last entry reads 's\\t', which is an escaped backslash followed by
    // the letter t. It must not turn into a tab.
    EXPECT_EQ(TTableDesignSql::ParseValueList("set('x,y','q''r','s\\\\t')"), (QStringList{"x,y", "q'r", "s\\t"}));
    EXPECT_TRUE(TTableDesignSql::ParseValueList("int(11)").isEmpty());
    EXPECT_EQ(TTableDesignSql::ValuesText({"a", "b"}), QStringLiteral("a,b"));
    // Each of these entries needs quotes: one holds a comma, one an apostrophe, and one starts
    // with a space.
    EXPECT_EQ(TTableDesignSql::ValuesText({"x,y", "q'r", " s"}), QStringLiteral("'x,y','q''r',' s'"));
    // Leading, doubled and trailing commas produce no empty values, so ",a,,b," still reads as a
    // and b.
    const QStringList texts[] = {{"a,b"}, {",a,,b,"}, {"a,b,"}};
    for (const QStringList& t : texts)
        EXPECT_EQ(TTableDesignSql::ParseValuesText(t.first()), (QStringList{"a", "b"})) << t.first().toStdString();
    // Spaces belong to the value, both inside it and after the separating comma.
    EXPECT_EQ(TTableDesignSql::ParseValuesText("a b, c"), (QStringList{"a b", " c"}));
    // What ValuesText writes reads back as the same list.
    const QStringList odd = {"x,y", "q'r", " s", "plain"};
    EXPECT_EQ(TTableDesignSql::ParseValuesText(TTableDesignSql::ValuesText(odd)), odd);

    EXPECT_EQ(TTableDesignSql::LengthOf("decimal(10,2) unsigned zerofill"), QStringLiteral("10,2"));
    EXPECT_EQ(TTableDesignSql::LengthOf("int(11)"), QStringLiteral("11"));
    // The parentheses of an enum hold values, not a length, so the result is empty. Qt treats a
    // null and an empty QString as equal, so this does not tell them apart.
    EXPECT_EQ(TTableDesignSql::LengthOf("enum('a','b')"), QString());
    EXPECT_EQ(TTableDesignSql::LengthOf("datetime"), QString());
    // The name is lower-cased and cut before the parenthesis, which drops the length and the
    // attributes behind it.
    EXPECT_EQ(TTableDesignSql::TypeNameOf("INT(10) unsigned"), QStringLiteral("int"));
    EXPECT_EQ(TTableDesignSql::TypeNameOf("datetime"), QStringLiteral("datetime"));
}

TEST(TableDesignSql, EnablingRulesByTypePosition)
{
    using T = TTableDesignSql;
    // The cases below address types by their position in this list. Inserting or moving a type
    // shifts those numbers, so the size and two known positions are checked first, and a wrong
    // size stops the test.
    ASSERT_EQ(T::Types().size(), 30);
    EXPECT_EQ(T::Types().indexOf("varchar"), 14);
    EXPECT_EQ(T::Types().indexOf("enum"), 28);
    struct Case {
        T::Field field;
        int type;
        bool alter, want;
    };
    // Type -1 means that nothing is chosen. The pairs sit on both sides of a rule's edge, such as
    // AutoIncrement on at 12 and off at 13. Default on an enum (28) depends on the alter flag: off
    // when false, on when true; for type 20 it stays off even with the flag set.
    const Case cases[] = {
        {T::Length, -1, false, false}, {T::Length, 14, false, true},   {T::Length, 15, false, false},
        {T::Default, 17, false, true}, {T::Default, 18, false, false}, {T::Default, 19, false, true},
        {T::Default, 28, false, false}, {T::Default, 28, true, true},  {T::Default, 20, true, false},
        {T::AutoIncrement, 12, false, true}, {T::AutoIncrement, 13, false, false},
        {T::Values, 29, false, true},  {T::Values, 27, true, false},
        {T::UnsignedZerofill, 0, false, true}, {T::UnsignedZerofill, 1, false, false},
        {T::UnsignedZerofill, 2, false, false}, {T::UnsignedZerofill, 12, true, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(T::Enabled(c.field, c.type, c.alter), c.want) << int(c.field) << " " << c.type;
}

// The EXTRA attributes as MariaDB and MySQL 8 write them: ON UPDATE beside INVISIBLE or behind
// DEFAULT_GENERATED, and generated columns told from expression defaults.
TEST(TableDesignSql, ExtraAttributes)
{
    struct Case {
        const char* extra;
        const char* onUpdate;
        bool invisible, generated;
    };
    // The ON UPDATE text must stop at the comma before INVISIBLE yet keep a precision such as (6).
    // DEFAULT_GENERATED marks an expression default, so a plain search for GENERATED would wrongly
    // report a generated column.
    for (const Case& c : {Case{"on update current_timestamp(), INVISIBLE", "current_timestamp()", true, false},
                          Case{"on update current_timestamp(6)", "current_timestamp(6)", false, false},
                          Case{"DEFAULT_GENERATED on update CURRENT_TIMESTAMP", "CURRENT_TIMESTAMP", false, false},
                          Case{"DEFAULT_GENERATED", "", false, false},
                          Case{"auto_increment, INVISIBLE", "", true, false},
                          Case{"VIRTUAL GENERATED", "", false, true},
                          Case{"STORED GENERATED, INVISIBLE", "", true, true}}) {
        // A fresh column for each case keeps an attribute read from one text from showing up in
        // the next.
        TDesignColumn col;
        TTableDesignSql::ReadExtra(QString::fromLatin1(c.extra), col);
        EXPECT_EQ(col.onUpdate, QString::fromLatin1(c.onUpdate)) << c.extra;
        EXPECT_EQ(col.invisible, c.invisible) << c.extra;
        EXPECT_EQ(TTableDesignSql::IsGeneratedExtra(QString::fromLatin1(c.extra)), c.generated) << c.extra;
    }
}
