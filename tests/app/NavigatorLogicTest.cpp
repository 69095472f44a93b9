// The navigator's statements, the nodes a result gives, the popup table and the icon table,
// without a server.
#include "app/Formppal.h"
#include "platform/IconTable.h"
#include "app/NavigatorPopup.h"
#include "app/NavigatorQueries.h"
#include "driver/MySQLText.h"

#include <QIcon>
#include <gtest/gtest.h>

namespace {

// The statement builders take the quoting as a function, so their literals can be checked without
// a connection.
const NavigatorQueries::Quote quote = [](const QString& v) { return MySQLText::QuoteString(v); };

TNavServer mariaDb()
{
    // The first two values give the same version, major 10 and 101106 for 10.11.6; the last is
    // true for MariaDB and false for the other servers in these tests.
    return TNavServer{10, 101106, true};
}

} // namespace

// Names stand in backticks with an inner backtick doubled, values in single quotes with an inner
// quote doubled. After the kind, FolderSql takes the database, the table, the filter pattern, the
// server and the quoting function.
TEST(NavigatorQueries, NamesAreQuotedAndLookUpsExact)
{
    using namespace NavigatorQueries;
    const TNavServer s = mariaDb();
    EXPECT_EQ(FolderSql(TNavKind::TablesFolder, "a`b", {}, {}, s, quote), "SHOW FULL TABLES FROM `a``b`");
    EXPECT_EQ(FolderSql(TNavKind::TablesFolder, "d", {}, "it's%", s, quote), "SHOW FULL TABLES FROM `d` LIKE 'it''s%'");
    // The statement names the table before the database, the reverse of the argument order.
    EXPECT_EQ(FolderSql(TNavKind::ColumnsFolder, "d b", "t`1", {}, s, quote), "SHOW COLUMNS FROM `t``1` FROM `d b`");
    EXPECT_EQ(FolderSql(TNavKind::IndexFolder, "d", "t", {}, s, quote), "SHOW INDEX FROM `t` FROM `d`");
    // Of the three closing backticks, two are the name's own one doubled and the last ends the
    // identifier.
    EXPECT_EQ(FolderSql(TNavKind::TriggersFolder, "d`", {}, {}, s, quote), "SHOW TRIGGERS FROM `d```");
    // Routines by exact schema, never a pattern.
    const QString procs = FolderSql(TNavKind::ProceduresFolder, "a_b'c", {}, {}, s, quote);
    EXPECT_TRUE(procs.contains("ROUTINE_SCHEMA = 'a_b''c'")) << procs.toStdString();
    // In a LIKE pattern "_" matches any character, so "a_b'c" would also find the routines of a
    // schema named "axb'c".
    EXPECT_FALSE(procs.contains("LIKE"));
    EXPECT_TRUE(FolderSql(TNavKind::UsersFolder, {}, {}, {}, s, quote).contains("is_role"));
    // Only MariaDB's user table has the `is_role` column; asking MySQL 8 for it would make the
    // statement fail.
    EXPECT_FALSE(FolderSql(TNavKind::UsersFolder, {}, {}, {}, TNavServer{8, 80036, false}, quote).contains("is_role"));
    EXPECT_EQ(Databases({}), "SHOW DATABASES");
    // The argument is a literal that is already quoted and goes into the statement unchanged.
    // BINARY compares it byte for byte, so a name in other letter case does not match.
    EXPECT_EQ(Databases("'x_y'"), "SHOW DATABASES WHERE BINARY `Database` = 'x_y'");
    // A server before 5 lists tables without their kind.
    EXPECT_EQ(FolderSql(TNavKind::TablesFolder, "d", {}, {}, TNavServer{4, 40122, false}, quote), "SHOW TABLES FROM `d`");
}

TEST(NavigatorQueries, FoldersFollowTheServerVersion)
{
    using NavigatorQueries::DatabaseFolders;
    // Views, routines and triggers came with MySQL 5.0, so a version 4 server is offered just the
    // two folders it can answer for.
    EXPECT_EQ(DatabaseFolders(TNavServer{4, 40122, false}), QList<TNavKind>({TNavKind::TablesFolder, TNavKind::UdfsFolder}));
    // Events came with 5.1, one step after 5.0.95.
    EXPECT_FALSE(DatabaseFolders(TNavServer{5, 50095, false}).contains(TNavKind::EventsFolder));
    // The full set: tables, views, procedures, functions, triggers, events and UDFs.
    EXPECT_EQ(DatabaseFolders(mariaDb()).size(), 7);
}

TEST(NavigatorQueries, ResultRowsBecomeNodes)
{
    using namespace NavigatorQueries;
    const TNavServer s = mariaDb();
    // The same rows feed both folders below: "VIEW" goes to Views and the other three to Tables,
    // where a sequence keeps its own kind and a system-versioned table counts as an ordinary one.
    const QList<TCatalogueRow> tables{{"t", "BASE TABLE"}, {"v", "VIEW"}, {"s", "SEQUENCE"}, {"h", "SYSTEM VERSIONED"}};
    // Reducing the nodes to their kinds lets one comparison check which rows were taken and in
    // what order.
    const auto kinds = [](const QList<TNavChild>& c) {
        QList<TNavKind> k;
        for (const TNavChild& x : c)
            k << x.kind;
        return k;
    };
    EXPECT_EQ(kinds(FolderChildren(TNavKind::TablesFolder, "d", {"Tables_in_d", "Table_type"}, tables, s)),
              QList<TNavKind>({TNavKind::Table, TNavKind::Sequence, TNavKind::Table}));
    EXPECT_EQ(kinds(FolderChildren(TNavKind::ViewsFolder, "d", {"Tables_in_d", "Table_type"}, tables, s)),
              QList<TNavKind>({TNavKind::View}));

    // Columns: the key decides the image.
    const QList<TNavChild> cols = FolderChildren(TNavKind::ColumnsFolder, "d", {"Field", "Type", "Null", "Key"},
                                                 {{"a", "int", "NO", "PRI"}, {"b", "int", "YES", "MUL"},
                                                  {"c", "int", "YES", "UNI"}}, s);
    // The size is asserted first because the lines after it index into the list.
    ASSERT_EQ(cols.size(), 3);
    EXPECT_EQ(cols[0].image, 41);
    EXPECT_EQ(cols[1].image, 130);
    // A unique key gets no picture of its own: 39 is also what a column without a key shows.
    EXPECT_EQ(cols[2].image, 39);
    // Indexes: one node per index, from its first column.
    const QList<TNavChild> idx = FolderChildren(TNavKind::IndexFolder, "d",
                                                {"Table", "Non_unique", "Key_name", "Seq_in_index"},
                                                {{"t", "0", "PRIMARY", "1"}, {"t", "1", "k", "1"}, {"t", "1", "k", "2"}}, s);
    // Three rows make two nodes, because the row for the second column of "k" adds none.
    ASSERT_EQ(idx.size(), 2);
    EXPECT_EQ(idx[0].image, 41);
    EXPECT_EQ(idx[1].text, "k");
    // Routines of a database whose name differs only in letter case are left out.
    EXPECT_EQ(FolderChildren(TNavKind::ProceduresFolder, "db", {"ROUTINE_SCHEMA", "ROUTINE_NAME"},
                             {{"db", "p"}, {"DB", "q"}}, s).size(), 1);
    // Accounts as user@host.
    const QList<TNavChild> users = FolderChildren(TNavKind::UsersFolder, {}, {"User", "Host"}, {{"u", "%"}, {"u", "h"}}, s);
    ASSERT_EQ(users.size(), 2);
    // The shown text joins user and host, but the node also keeps them apart: both accounts here
    // have the name "u", and only the host tells them apart.
    EXPECT_EQ(users[1].text, "u@h");
    EXPECT_EQ(users[1].name, "u");
    EXPECT_EQ(users[1].host, "h");
}

// Whole lists are compared, so the order of the entries counts as well as their presence.
TEST(NavigatorPopup, EntriesPerNodeKind)
{
    using NavigatorPopup::VisibleEntries;
    struct Case {
        TNavKind kind;
        int image;
        QStringList entries;
    };
    // The image matters as well as the kind: 138 marks the current database, which offers
    // "actTransfer" but neither dropping nor changing to it, unlike a database with image 1.
    const QList<Case> cases{
        {TNavKind::Server, 0, {"actNewObj", "actDropDatabase", "actDbStataus", "actCopyTree", "actRefresh"}},
        {TNavKind::Database, 1, {"actDropProc", "actchangedatabase", "actExportDB", "actCopyTree", "actRefresh"}},
        {TNavKind::Database, 138, {"actExportDB", "actTransfer", "actCopyTree", "actRefresh"}},
        {TNavKind::UsersFolder, 36, {"actNewObj", "actCopyTree", "actRefresh"}},
        {TNavKind::TablesFolder, 8,
         {"actNewObj", "actDeleteData", "actDropTable", "actOptimizingTable", "actTableStatus", "actCopyTree", "actRefresh"}},
        {TNavKind::IndexFolder, 8, {"actNewObj", "actCopyTree", "actRefresh"}},
        {TNavKind::View, 151, {"actRename", "actDeleteTableData", "actDropProc", "actCountRecords", "actCloneObj", "actCopyTree"}},
        {TNavKind::Procedure, 113, {"actEditSource", "actTest", "actDropProc", "actCopyTree"}},
        {TNavKind::Event, 292, {"actEditSource", "actDropProc", "actCopyTree"}},
        {TNavKind::Udf, 115, {"actDropProc", "actCopyTree", "actRefresh"}},
        {TNavKind::Column, 39, {"actDropProc", "actCopyTree"}},
        {TNavKind::User, 37, {"actEditSource", "actDropProc", "actSetPasswd", "actCopyTree"}},
        {TNavKind::Sequence, 1000, {"actDropProc", "actCopyTree"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(VisibleEntries(c.kind, c.image), c.entries) << int(c.kind);
    // For a table only the number is checked: its eleven own entries and the one that copies the
    // tree value.
    EXPECT_EQ(VisibleEntries(TNavKind::Table, 24).size(), 12);
}

TEST(IconTable, ImageIndexesNameThemeIcons)
{
    // The look-ups below depend on this load, so a failure ends the test here. The folder macro
    // must expand to a string literal, because the path is joined to it at compile time.
    ASSERT_TRUE(TIconTable::Load(QStringLiteral(TESSALY_SOURCE_RESOURCES "/icons/image-index.txt")));
    // Every node picture of the navigator is in the table and the theme has it.
    for (int image : {0, 1, 8, 24, 36, 37, 39, 41, 113, 114, 115, 130, 138, 151, 171, 292, 1000}) {
        // Checking the name apart from the icon shows whether the table lacks the index or the
        // theme lacks the picture.
        EXPECT_FALSE(TIconTable::IconName(image).isEmpty()) << image;
        EXPECT_FALSE(TIconTable::Icon(image).isNull()) << image << " " << TIconTable::IconName(image).toStdString();
    }
    // An index without an entry gives a null icon, not a substitute picture.
    EXPECT_TRUE(TIconTable::Icon(-1).isNull());
}

// The first argument is the present width and wins when it is not 0. Otherwise the second,
// remembered width is used if it is wide enough, and 300 if not: 80 is refused and 200 accepted,
// so the limit lies between them.
TEST(NavigatorPanel, SideBarOpenWidth)
{
    EXPECT_EQ(Tformppal::SideBarOpenWidth(250, 0), 250);   // its current width
    EXPECT_EQ(Tformppal::SideBarOpenWidth(0, 0), 300);     // never dragged
    EXPECT_EQ(Tformppal::SideBarOpenWidth(0, 80), 300);    // too narrow to use
    EXPECT_EQ(Tformppal::SideBarOpenWidth(0, 200), 200);   // not 0: the width the user chose
    EXPECT_EQ(Tformppal::SideBarOpenWidth(0, 420), 420);
}
