// The statements, questions and lists of the main window's object actions, with no server:
// every name quoted as an identifier, the database each action works in, and the texts.
#include "app/ObjectActionSql.h"
#include "driver/MySQLText.h"

#include <gtest/gtest.h>

namespace {

using S = TObjectActionSql;

// Passed to S::Drop as its quoting function, so account names can be turned into string literals
// without a connection.
QString literal(const QString& v)
{
    return MySQLText::QuoteString(v);
}

// Text and name start out equal, so the question shows the bare name. A node displayed
// differently, such as an account with its host, has to overwrite text afterwards.
TObjectNode node(TNavKind kind, int image, const QString& db, const QString& name, const QString& table = {})
{
    TObjectNode n;
    n.kind = kind;
    n.image = image;
    n.text = name;
    n.database = db;
    n.name = name;
    n.table = table;
    return n;
}

} // namespace

// Questions show the node's text unquoted, while the SQL is built from the quoted database, table
// and name. A mix-up of the two shows up in the names that hold back quotes.
TEST(ObjectActionSql, DropStatementPerNodeKind)
{
    struct Case {
        TObjectNode node;
        const char* question;
        const char* sql;
    };
    // Text, name and host differ on purpose: the question must use o'neil@%, while the SQL quotes
    // name and host as two separate literals.
    TObjectNode account = node(TNavKind::User, NavImage::User, {}, "o'neil");
    account.text = "o'neil@%";
    account.host = "%";
    // Index PRIMARY and column id share image 41 but need different statements, so the image alone
    // cannot choose between them. The index becomes DROP PRIMARY KEY, the column a plain DROP of
    // its name.
    const Case cases[] = {
        {node(TNavKind::Table, 24, "cur", "t1"), "DROP TABLE t1 ?", "DROP TABLE `cur`.`t1`"},
        // Names with back quotes, blanks and quotes stay one identifier.
        {node(TNavKind::Table, 24, "cur", "a`b c'"), "DROP TABLE a`b c' ?", "DROP TABLE `cur`.`a``b c'`"},
        // Another database's object is dropped there.
        {node(TNavKind::Procedure, 113, "other db", "p`1"), "DROP PROCEDURE p`1 ?",
         "DROP PROCEDURE `other db`.`p``1`"},
        {node(TNavKind::Function, 114, "x", "f"), "DROP FUNCTION f ?", "DROP FUNCTION `x`.`f`"},
        {node(TNavKind::Trigger, 171, "x", "tr"), "DROP TRIGGER tr ?", "DROP TRIGGER `x`.`tr`"},
        {node(TNavKind::Event, 292, "x", "ev"), "DROP EVENT ev ?", "DROP EVENT `x`.`ev`"},
        {node(TNavKind::View, 151, "x", "v"), "DROP VIEW v ?", "DROP VIEW `x`.`v`"},
        {node(TNavKind::Sequence, NavImage::Sequence, "x", "s"), "DROP SEQUENCE s ?", "DROP SEQUENCE `x`.`s`"},
        {node(TNavKind::Udf, 115, {}, "my`udf"), "DROP FUNCTION my`udf ?", "DROP FUNCTION `my``udf`"},
        {node(TNavKind::Database, 1, "we`ird db", "we`ird db"), "DROP DATABASE we`ird db ?",
         "DROP DATABASE `we``ird db`"},
        {node(TNavKind::Index, 130, "x", "idx c", "t`1"), "DROP INDEX idx c ?", "DROP INDEX `idx c` ON `x`.`t``1`"},
        {node(TNavKind::Index, 41, "x", "PRIMARY", "t"), "DROP INDEX PRIMARY ?",
         "ALTER TABLE `x`.`t` DROP PRIMARY KEY "},
        {node(TNavKind::Column, 41, "x", "id", "t"), "DROP COLUMN id ?", "ALTER TABLE `x`.`t` DROP `id`"},
        {node(TNavKind::Column, 39, "x", "na`me", "t"), "DROP COLUMN na`me ?", "ALTER TABLE `x`.`t` DROP `na``me`"},
        // One account: that account only, as string literals.
        {account, "DROP USER o'neil@% ?", "DROP USER 'o''neil'@'%'"},
    };
    for (const Case& c : cases) {
        const TObjectStatement s = S::Drop(c.node, "cur", literal);
        // The expected SQL is printed on a mismatch, which identifies the failing row of the
        // table.
        EXPECT_EQ(s.question, QString::fromUtf8(c.question)) << c.sql;
        EXPECT_EQ(s.sql, QString::fromUtf8(c.sql));
    }
}

TEST(ObjectActionSql, DropDisablesOnServerCurrentDatabaseAndFolders)
{
    // DropDisables gets the node alone, with no current database name. Apart from their names, the
    // database nodes cur and b differ just in the image, 138 against 1.
    const TObjectNode disabling[] = {node(TNavKind::Server, 0, {}, "MySQL Server[h]"),
                                     node(TNavKind::Database, 138, "cur", "cur"),
                                     node(TNavKind::UsersFolder, 36, {}, "Users"),
                                     node(TNavKind::UdfsFolder, 8, "cur", "UDFs")};
    for (const TObjectNode& n : disabling) {
        EXPECT_TRUE(S::DropDisables(n)) << n.text.toStdString();
        // Drop also gives an empty statement for these nodes, so there is nothing to run even if
        // the action were reached some other way.
        EXPECT_TRUE(S::Drop(n, "cur", literal).IsEmpty());
    }
    const TObjectNode other = node(TNavKind::Database, 1, "b", "b");
    EXPECT_FALSE(S::DropDisables(other));
    // A category folder is no object: nothing to drop, and the action stays.
    const TObjectNode tables = node(TNavKind::TablesFolder, 8, "cur", "Tables");
    // Disabling and having nothing to drop are separate answers: the Users and UDFs folders
    // disable the action, the Tables folder leaves it enabled with an empty statement.
    EXPECT_FALSE(S::DropDisables(tables));
    EXPECT_TRUE(S::Drop(tables, "cur", literal).IsEmpty());
}

TEST(ObjectActionSql, CheckListsOfTablesDatabasesAndUsers)
{
    // The Tables folder of another database lists that database's tables, qualified.
    const TObjectNode folder = node(TNavKind::TablesFolder, 8, "other", "Tables");
    const QString db = S::CheckListDatabase(&folder, "cur");
    EXPECT_EQ(db, "other");
    // The last argument says that nothing is selected; when true, as further down, the caption
    // stays empty.
    TCheckListSetup drop = S::CheckList(TCheckListAction::DropTables, db, "cur", false);
    EXPECT_TRUE(drop.needsCurrentDb);
    EXPECT_EQ(drop.caption, "Drop tables from other");
    // The comparison is exact, so the double blank before "from" is part of the expected text.
    EXPECT_EQ(drop.listSql, "show table status  from `other`");
    EXPECT_EQ(drop.columnCaption, "Table Name");
    // The caption is qualified because the list's database differs from the current one. With both
    // equal to "cur", the statements below carry the bare table name.
    EXPECT_EQ(S::ItemCaption(TCheckListAction::DropTables, db, "cur", "a`b"), "`other`.`a``b`");
    // The statement is the setup's template with the quoted name put in place of its placeholder,
    // so CheckList has to be called first.
    EXPECT_EQ(S::ItemStatement(TCheckListAction::DropTables, drop.statementTemplate, db, "cur", "a`b"),
              "DROP TABLE `other`.`a``b` CASCADE ");
    // A name holding the placeholder text is inserted once, as a name.
    EXPECT_EQ(S::ItemStatement(TCheckListAction::DropTables, drop.statementTemplate, "cur", "cur", "&object"),
              "DROP TABLE `&object` CASCADE ");

    // A table node is not a folder: the current database, unqualified.
    const TObjectNode table = node(TNavKind::Table, 24, "other", "t");
    // The table node's own database, "other", is ignored here; just the folder above switches the
    // list away from the current database.
    EXPECT_EQ(S::CheckListDatabase(&table, "cur"), "cur");
    // A null node is allowed and means the current database.
    EXPECT_EQ(S::CheckListDatabase(nullptr, "cur"), "cur");
    const TCheckListSetup del = S::CheckList(TCheckListAction::DeleteData, "cur", "cur", false);
    EXPECT_EQ(del.caption, "Delete tables data from cur");
    EXPECT_EQ(del.listSql, "show table status ");
    EXPECT_EQ(S::ItemStatement(TCheckListAction::DeleteData, del.statementTemplate, "cur", "cur", "x y"),
              "DELETE FROM `x y`");
    // Nothing selected: no caption.
    EXPECT_EQ(S::CheckList(TCheckListAction::DropTables, "cur", "cur", true).caption, QString());

    // Databases show plain names and are dropped as identifiers.
    const TCheckListSetup dbs = S::CheckList(TCheckListAction::DropDatabases, "cur", "cur", false);
    EXPECT_EQ(dbs.caption, "Delete Databases ");
    EXPECT_EQ(dbs.columnCaption, "Database Name");
    EXPECT_EQ(S::ItemCaption(TCheckListAction::DropDatabases, "cur", "cur", "my-db"), "my-db");
    EXPECT_EQ(S::ItemStatement(TCheckListAction::DropDatabases, dbs.statementTemplate, "cur", "cur", "my`-db"),
              "drop database `my``-db`");

    // Users: plain names, no statement (the dialog drops the accounts).
    const TCheckListSetup users = S::CheckList(TCheckListAction::DropUsers, "cur", "cur", false);
    EXPECT_EQ(users.caption, "Delete Database Users ");
    EXPECT_EQ(users.columnCaption, "Database Users");
    // The empty template leads to an empty item statement below, which is why the dialog needs the
    // user name itself for its DropUser hook.
    EXPECT_TRUE(users.statementTemplate.isEmpty());
    EXPECT_EQ(S::ItemCaption(TCheckListAction::DropUsers, "cur", "cur", "o'neil"), "o'neil");
    EXPECT_TRUE(S::ItemStatement(TCheckListAction::DropUsers, users.statementTemplate, "cur", "cur", "o'neil").isEmpty());
}

TEST(ObjectActionSql, DeleteTruncateCountRenameAndExportTexts)
{
    // The node says Shop and the session shop. Against "shop" the two count as one database and
    // the session's spelling is written; against "other" the node's own Shop is kept.
    const TObjectNode t1 = node(TNavKind::Table, 24, "Shop", "t1");
    const TObjectStatement del = S::DeleteData(t1, "shop");
    EXPECT_EQ(del.question, "DELETE DATA FROM TABLE t1 ?");
    // The session's spelling of the same database.
    EXPECT_EQ(del.sql, "DELETE FROM `shop`.`t1`");
    const TObjectNode view = node(TNavKind::View, 151, "x", "Big`V");
    EXPECT_EQ(S::DeleteData(view, "cur").question, "DELETE DATA FROM VIEW Big`V ?");
    EXPECT_EQ(S::Truncate(t1, "other").question, "TRUNCATE TABLE t1 ?");
    EXPECT_EQ(S::Truncate(t1, "other").sql, "TRUNCATE `Shop`.`t1`");
    // MySQL truncates tables, not views, so a view yields no statement here although DeleteData
    // accepts one.
    EXPECT_TRUE(S::Truncate(view, "cur").IsEmpty());
    EXPECT_EQ(S::CountSql(view, "cur"), "Select count(*)  From `x`.`Big``V`");
    // The count text lowercases the name, so Big`V reads big`v, whereas the SQL above keeps its
    // case.
    EXPECT_EQ(S::CountText(view, "3"), "Records for view big`v : 3");
    EXPECT_EQ(S::CountText(t1, "0"), "Records for table t1 : 0");
    const TObjectNode column = node(TNavKind::Column, 39, "x", "c", "t");
    // A column has no rows of its own, so both emptying and counting return nothing to run.
    EXPECT_TRUE(S::DeleteData(column, "cur").IsEmpty());
    EXPECT_TRUE(S::CountSql(column, "cur").isEmpty());
    // Names are case-sensitive here: the current database keeps its own spelling.
    EXPECT_EQ(S::ExportDb(node(TNavKind::Table, 24, "MyDb", "t"), "MyDb"), "MyDb");
    EXPECT_EQ(S::ExportDb(node(TNavKind::Table, 24, "Other", "t"), "MyDb"), "Other");
}

TEST(ObjectActionSql, FlushStatementsAndTheReadLockQuestion)
{
    // The list follows the order of FlushActions, since the loop pairs both by position. Adding an
    // action means adding its statement at the same place.
    const QStringList expected = {"FLUSH HOSTS ",  "FLUSH LOGS ",  "FLUSH PRIVILEGES ",
                                  "FLUSH TABLES ", "FLUSH TABLES WITH READ LOCK ", "FLUSH STATUS "};
    const QStringList actions = S::FlushActions();
    // This has to be an ASSERT: with differing sizes the loop would index past the end of the
    // shorter list.
    ASSERT_EQ(actions.size(), expected.size());
    for (qsizetype i = 0; i < actions.size(); ++i) {
        EXPECT_EQ(S::FlushSql(actions.at(i)), expected.at(i));
        // Both sides are booleans: the question must be empty for each action except
        // actFlushTablesRedo, the one that takes the read lock.
        EXPECT_EQ(S::FlushQuestion(actions.at(i)).isEmpty(), actions.at(i) != "actFlushTablesRedo");
    }
    // An action that is no FLUSH gives an empty statement instead of some default.
    EXPECT_TRUE(S::FlushSql("actCommit").isEmpty());
}
