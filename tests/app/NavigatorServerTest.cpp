// The navigator against the test server: every node kind on a fixture database, lazy folders
// that load again, the filter, the popup per node kind, the object-name cache, and a folder of
// 20,000 tables filled by one statement.
#include "app/CatalogueLoader.h"
#include "app/Formppal.h"
#include "app/Navigator.h"
#include "app/NavigatorModel.h"
#include "app/NavigatorPopup.h"
#include "app/ObjectNameCache.h"
#include "driver/MyConnection.h"
#include "driver/MyQuery.h"
#include "platform/RegistryFile.h"
#include "platform/RegistryHelpers.h"
#include "platform/SettingsKeys.h"
#include "session/ErrorReport.h"
#include "QtTestSupport.h"
#include "ServerTestSupport.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMenu>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTreeView>
#include <QTest>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

using testsupport::child;
using testsupport::waitUntil;

using Kind = TNavKind;

bool loaded(const QModelIndex& at)
{
    return at.data(NavRole::Loaded).toInt() == TNavigatorModel::Loaded;
}

QStringList texts(const QModelIndex& parent)
{
    QStringList list;
    for (int i = 0; i < parent.model()->rowCount(parent); ++i)
        list << parent.model()->index(i, 0, parent).data().toString();
    return list;
}

int roleOf(const QModelIndex& at, int role)
{
    return at.data(role).toInt();
}

/// A fixture database with every kind of object, odd names included, and two accounts.
class NavigatorServer : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!testenv::mariaDb().available)
            return;
        m = testenv::mariaDb();
        db = testenv::uniqueDatabaseName("nav");
        other = db.toUpper(); // differs only in letter case
        user = "navu_" + db.section('_', 1, 1);
        testsupport::openAs(admin, m);
        const QString q = "`" + db + "`.";
        for (const QString& sql : {
                 "CREATE DATABASE `" + db + "`",
                 "CREATE DATABASE `" + other + "`",
                 "CREATE TABLE " + q + "t1 (id INT PRIMARY KEY, c INT, d VARCHAR(10), KEY idx_c (c))",
                 "CREATE TABLE " + q + "`a b` (x INT)",
                 "CREATE TABLE " + q + "`back``quote` (y INT PRIMARY KEY)",
                 "CREATE TABLE " + q + "`it's` (z INT)",
                 "CREATE TABLE " + q + "`naïve_ü` (w INT)",
                 "CREATE VIEW " + q + "v1 AS SELECT id, c FROM " + q + "t1",
                 "CREATE SEQUENCE " + q + "s1",
                 "CREATE PROCEDURE " + q + "p1() SELECT 1",
                 "CREATE PROCEDURE `" + other + "`.p_other() SELECT 1",
                 "CREATE FUNCTION " + q + "f1() RETURNS INT RETURN 1",
                 "CREATE TRIGGER " + q + "trg BEFORE INSERT ON " + q + "t1 FOR EACH ROW SET NEW.c = NEW.c",
                 "CREATE EVENT " + q + "ev ON SCHEDULE EVERY 1 DAY DISABLE DO SELECT 1",
                 "CREATE USER '" + user + "'@'h1'",
                 "CREATE USER '" + user + "'@'h2'",
             })
            admin.ExecSQL(sql);
    }
    void TearDown() override
    {
        if (!admin.Connected())
            return;
        admin.ExecSQL("DROP DATABASE IF EXISTS `" + db + "`");
        admin.ExecSQL("DROP DATABASE IF EXISTS `" + other + "`");
        admin.ExecSQL("DROP USER IF EXISTS '" + user + "'@'h1', '" + user + "'@'h2'");
        admin.Close();
    }
    bool connect(Tformppal& w)
    {
        return w.ConnectSession(m.host, m.port, m.user, m.password, db);
    }
    /// Expands a node and waits for its children.
    QModelIndex open(TNavigator& nav, const QModelIndex& at)
    {
        nav.trvObjects->expand(at);
        EXPECT_TRUE(waitUntil([&] { return !nav.Model()->IsLazy(at) || loaded(at); }))
            << at.data().toString().toStdString();
        return at;
    }
    QModelIndex databaseNode(TNavigator& nav)
    {
        const QModelIndex root = nav.Model()->RootIndex();
        EXPECT_TRUE(waitUntil([&] { return loaded(root); }));
        return child(root, db);
    }

    testenv::MariaDb m;
    QString db, other, user;
    TMyConnection admin;
    ErrorReportCapture errors;
};

} // namespace

TEST_F(NavigatorServer, EveryNodeKindWithItsLevelStateAndImage)
{
    TESSALY_REQUIRE_MARIADB();
    Tformppal w;
    ASSERT_TRUE(connect(w));
    TNavigator& nav = *w.Navigator;
    const QModelIndex root = nav.Model()->RootIndex();
    EXPECT_EQ(root.data().toString(), "MySQL Server[" + m.host + "]");
    EXPECT_EQ(roleOf(root, NavRole::Level), 0);
    EXPECT_EQ(roleOf(root, NavRole::Image), 0);

    const QModelIndex dbNode = databaseNode(nav);
    ASSERT_TRUE(dbNode.isValid()) << texts(root).join('|').toStdString();
    // The current database carries image and state 138, the others 1.
    EXPECT_EQ(roleOf(dbNode, NavRole::Image), 138);
    EXPECT_EQ(roleOf(dbNode, NavRole::State), 138);
    const QModelIndex otherNode = child(root, other);
    ASSERT_TRUE(otherNode.isValid());
    EXPECT_EQ(roleOf(otherNode, NavRole::Image), 1);
    // The Users folder comes last.
    EXPECT_EQ(texts(root).last(), "Users");
    EXPECT_EQ(roleOf(child(root, "Users"), NavRole::Image), 36);
    EXPECT_EQ(roleOf(child(root, "Users"), NavRole::State), -500);

    // MariaDB 10.11 is newer than 5.1: every folder, in order.
    EXPECT_EQ(texts(dbNode), QStringList({"Tables", "Views", "Procedures", "Functions", "Triggers", "Events", "UDFs"}));
    for (const QString& f : texts(dbNode)) {
        EXPECT_EQ(roleOf(child(dbNode, f), NavRole::Level), 2);
        EXPECT_EQ(roleOf(child(dbNode, f), NavRole::Image), 8);
        EXPECT_EQ(roleOf(child(dbNode, f), NavRole::State), -500);
        EXPECT_FALSE(loaded(child(dbNode, f))); // nothing read before it is expanded
    }

    struct Expect {
        QString folder;
        QStringList names;
        Kind kind;
        int image;
    };
    const QList<Expect> folders{
        {"Tables", {"a b", "back`quote", "it's", "naïve_ü", "s1", "t1"}, Kind::Table, 24},
        {"Views", {"v1"}, Kind::View, 151},
        {"Procedures", {"p1"}, Kind::Procedure, 113},
        {"Functions", {"f1"}, Kind::Function, 114},
        {"Triggers", {"trg"}, Kind::Trigger, 171},
        {"Events", {"ev"}, Kind::Event, 292},
        {"UDFs", {}, Kind::Udf, 115},
    };
    for (const Expect& e : folders) {
        const QModelIndex folder = open(nav, child(dbNode, e.folder));
        QStringList names = texts(folder);
        names.sort();
        EXPECT_EQ(names, e.names) << e.folder.toStdString();
        for (const QString& n : names) {
            const QModelIndex node = child(folder, n);
            EXPECT_EQ(roleOf(node, NavRole::Level), 3);
            EXPECT_EQ(roleOf(node, NavRole::State), -600);
            EXPECT_EQ(node.data(NavRole::Database).toString(), db);
            EXPECT_EQ(node.data(NavRole::Name).toString(), n);
            if (n == "s1") { // a sequence is listed with the tables but is no table
                EXPECT_EQ(roleOf(node, NavRole::Kind), int(Kind::Sequence));
                EXPECT_FALSE(nav.Model()->hasChildren(node));
                continue;
            }
            EXPECT_EQ(roleOf(node, NavRole::Kind), int(e.kind)) << n.toStdString();
            EXPECT_EQ(roleOf(node, NavRole::Image), e.image) << n.toStdString();
        }
    }

    // A table's columns and indexes, with their key images.
    const QModelIndex t1 = open(nav, child(child(dbNode, "Tables"), "t1"));
    EXPECT_EQ(texts(t1), QStringList({"Columns", "Index"}));
    const QModelIndex columns = open(nav, child(t1, "Columns"));
    EXPECT_EQ(roleOf(columns, NavRole::Level), 4);
    EXPECT_EQ(texts(columns), QStringList({"id", "c", "d"}));
    EXPECT_EQ(roleOf(child(columns, "id"), NavRole::Image), 41);
    EXPECT_EQ(roleOf(child(columns, "c"), NavRole::Image), 130);
    EXPECT_EQ(roleOf(child(columns, "d"), NavRole::Image), 39);
    EXPECT_EQ(roleOf(child(columns, "d"), NavRole::Level), 5);
    EXPECT_EQ(child(columns, "d").data(NavRole::Table).toString(), "t1");
    const QModelIndex indexes = open(nav, child(t1, "Index"));
    EXPECT_EQ(texts(indexes), QStringList({"PRIMARY", "idx_c"}));
    EXPECT_EQ(roleOf(child(indexes, "PRIMARY"), NavRole::Image), 41);
    EXPECT_EQ(roleOf(child(indexes, "idx_c"), NavRole::Image), 130);
    // Odd names reach the server quoted.
    const QModelIndex odd = open(nav, child(open(nav, child(child(dbNode, "Tables"), "back`quote")), "Columns"));
    EXPECT_EQ(texts(odd), QStringList({"y"}));
    EXPECT_EQ(texts(open(nav, child(open(nav, child(child(dbNode, "Tables"), "naïve_ü")), "Columns"))),
              QStringList({"w"}));

    // Accounts as user@host, each carrying its own host.
    const QModelIndex users = open(nav, child(root, "Users"));
    const QModelIndex h1 = child(users, user + "@h1");
    const QModelIndex h2 = child(users, user + "@h2");
    ASSERT_TRUE(h1.isValid() && h2.isValid()) << texts(users).join('|').toStdString();
    EXPECT_EQ(roleOf(h2, NavRole::Kind), int(Kind::User));
    EXPECT_EQ(roleOf(h2, NavRole::Image), 37);
    EXPECT_EQ(roleOf(h2, NavRole::Level), 2);
    EXPECT_EQ(h2.data(NavRole::Name).toString(), user);
    EXPECT_EQ(h2.data(NavRole::Host).toString(), "h2");

    // The database whose name differs only in letter case keeps its own routine.
    EXPECT_EQ(texts(open(nav, child(otherNode, "Procedures"))), QStringList({"p_other"}));
    EXPECT_TRUE(errors.texts().isEmpty()) << errors.texts().join('|').toStdString();
}

TEST_F(NavigatorServer, FoldersLoadAgainAndFollowTheSession)
{
    TESSALY_REQUIRE_MARIADB();
    Tformppal w;
    ASSERT_TRUE(connect(w));
    TNavigator& nav = *w.Navigator;
    const QModelIndex tables = open(nav, child(databaseNode(nav), "Tables"));
    EXPECT_FALSE(texts(tables).contains("t_new"));

    // Collapsed and expanded again, the folder reads the server again.
    admin.ExecSQL("CREATE TABLE `" + db + "`.t_new (a INT)");
    nav.trvObjects->collapse(tables);
    EXPECT_FALSE(loaded(tables));
    open(nav, tables);
    EXPECT_TRUE(texts(tables).contains("t_new"));

    // Refresh on the folder reloads it too.
    admin.ExecSQL("DROP TABLE `" + db + "`.t_new");
    nav.trvObjects->setCurrentIndex(tables);
    w.Action("actRefresh")->trigger();
    EXPECT_TRUE(waitUntil([&] { return loaded(tables) && !texts(tables).contains("t_new"); }));

    // Refresh on a database loads each of its folders; on the root it builds the tree again.
    const QModelIndex dbNode = child(nav.Model()->RootIndex(), db);
    nav.trvObjects->setCurrentIndex(dbNode);
    w.Action("actRefresh")->trigger();
    EXPECT_TRUE(waitUntil([&] {
        for (int i = 0; i < nav.Model()->rowCount(dbNode); ++i)
            if (!loaded(nav.Model()->index(i, 0, dbNode)))
                return false;
        return true;
    }));
    EXPECT_EQ(texts(child(dbNode, "Events")), QStringList({"ev"}));
    admin.ExecSQL("CREATE DATABASE `" + db + "_late`");
    nav.trvObjects->setCurrentIndex(nav.Model()->RootIndex());
    w.Action("actRefresh")->trigger();
    EXPECT_TRUE(waitUntil([&] { return child(nav.Model()->RootIndex(), db + "_late").isValid(); }));
    admin.ExecSQL("DROP DATABASE `" + db + "_late`");

    // Another database made current through the navigator: images swap, the session follows.
    const QModelIndex otherNode = child(nav.Model()->RootIndex(), other);
    nav.trvObjects->setCurrentIndex(otherNode);
    EXPECT_TRUE(w.Action("actchangedatabase")->isEnabled());
    w.Action("actchangedatabase")->trigger();
    EXPECT_EQ(w.MydacSession->Database(), other);
    EXPECT_EQ(roleOf(otherNode, NavRole::Image), 138);
    EXPECT_EQ(roleOf(child(nav.Model()->RootIndex(), db), NavRole::Image), 1);

    // Disconnecting empties the tree; connecting again fills it.
    w.DisconnectSession();
    EXPECT_EQ(nav.Model()->rowCount(), 0);
    EXPECT_FALSE(nav.Loader()->Active());
    ASSERT_TRUE(connect(w));
    EXPECT_TRUE(databaseNode(nav).isValid());
    EXPECT_TRUE(errors.texts().isEmpty()) << errors.texts().join('|').toStdString();
}

TEST_F(NavigatorServer, DatabaseFilterShowsOnlyThatDatabase)
{
    TESSALY_REQUIRE_MARIADB();
    Tformppal w;
    // "Show all databases" off: the Connection Manager gives the database as a literal. A name
    // holding "_" is no pattern: the database whose "_" is another letter stays out.
    admin.ExecSQL("CREATE DATABASE IF NOT EXISTS `" + QString(db).replace('_', 'x') + "`");
    w.DatabaseFilter = w.MydacSession->QuoteString(db);
    ASSERT_TRUE(connect(w));
    const QModelIndex root = w.Navigator->Model()->RootIndex();
    ASSERT_TRUE(waitUntil([&] { return loaded(root); }));
    admin.ExecSQL("DROP DATABASE `" + QString(db).replace('_', 'x') + "`");
    EXPECT_EQ(texts(root), QStringList({db, "Users"}));
}

TEST_F(NavigatorServer, FilterNarrowsTablesAndViews)
{
    TESSALY_REQUIRE_MARIADB();
    Tformppal w;
    ASSERT_TRUE(connect(w));
    TNavigator& nav = *w.Navigator;
    const QModelIndex dbNode = databaseNode(nav);
    const QModelIndex tables = open(nav, child(dbNode, "Tables"));
    const QModelIndex views = open(nav, child(dbNode, "Views"));

    struct Case {
        QString pattern;
        QStringList tables;
        QStringList views;
    };
    const QList<Case> cases{
        {"t%", {"t1"}, {}},
        {"%b%", {"a b", "back`quote"}, {}},
        {"it's", {"it's"}, {}},        // a quote is part of the pattern, not of the SQL
        {"na%ü", {"naïve_ü"}, {}},     // letters beyond ASCII
        {"v%", {}, {"v1"}},
        {"x' OR '1'='1", {}, {}},
    };
    nav.ToggleFilter();
    for (const Case& c : cases) {
        nav.ediFilter->setCurrentText(c.pattern);
        nav.trvObjects->setCurrentIndex(QModelIndex());
        nav.ApplyFilter(); // nothing selected: every loaded Tables and Views folder
        ASSERT_TRUE(waitUntil([&] { return loaded(tables) && loaded(views); }));
        QStringList names = texts(tables);
        names.sort();
        EXPECT_EQ(names, c.tables) << c.pattern.toStdString();
        EXPECT_EQ(texts(views), c.views) << c.pattern.toStdString();
    }
    // A filtered list is no list of every table: the name cache keeps the whole one.
    EXPECT_EQ(nav.Cache()->Tables(db).size(), 5);
    EXPECT_TRUE(errors.texts().isEmpty()) << errors.texts().join('|').toStdString();
}

TEST_F(NavigatorServer, PopupShowsTheEntriesOfTheSelectedKind)
{
    TESSALY_REQUIRE_MARIADB();
    Tformppal w;
    ASSERT_TRUE(connect(w));
    TNavigator& nav = *w.Navigator;
    const QModelIndex root = nav.Model()->RootIndex();
    const QModelIndex dbNode = databaseNode(nav);
    const QModelIndex tables = open(nav, child(dbNode, "Tables"));
    const QModelIndex t1 = open(nav, child(tables, "t1"));

    const auto visible = [&] {
        QStringList names;
        for (QAction* a : nav.tbppMenuNav->actions())
            if (a->isVisible())
                names << a->objectName().remove("_nav");
        return names;
    };
    const QList<QModelIndex> nodes{root, dbNode, child(root, other), child(root, "Users"), tables,
                                   child(dbNode, "Views"), t1, child(tables, "s1"),
                                   open(nav, child(t1, "Columns"))};
    for (const QModelIndex& node : nodes) {
        nav.trvObjects->setCurrentIndex(node);
        EXPECT_EQ(visible(), NavigatorPopup::VisibleEntries(TNavKind(roleOf(node, NavRole::Kind)),
                                                          roleOf(node, NavRole::Image)))
            << node.data().toString().toStdString();
    }
    // A table: exactly its eleven entries and "Copy tree value".
    nav.trvObjects->setCurrentIndex(t1);
    EXPECT_EQ(visible().size(), 12);
    // "Drop tables" leaves the popup only: the Database menu keeps it.
    EXPECT_FALSE(nav.PopupItem("actDropTable")->isVisible());
    EXPECT_TRUE(w.Action("actDropTable")->isVisible());
    // A sequence takes none of the table entries.
    nav.trvObjects->setCurrentIndex(child(tables, "s1"));
    EXPECT_FALSE(visible().contains("actTruncateTable"));
    EXPECT_FALSE(visible().contains("actCountRecords"));
    // "Change current database" only on a database that is not current.
    nav.trvObjects->setCurrentIndex(child(root, other));
    EXPECT_TRUE(nav.PopupItem("actchangedatabase")->isEnabled());
    nav.trvObjects->setCurrentIndex(dbNode);
    EXPECT_FALSE(nav.PopupItem("actchangedatabase")->isEnabled());
}

TEST_F(NavigatorServer, OpenersGetTheNodesObject)
{
    TESSALY_REQUIRE_MARIADB();
    Tformppal w;
    ASSERT_TRUE(connect(w));
    TNavigator& nav = *w.Navigator;
    QStringList opened;
    nav.Openers.OpenTable = [&](const QString& d, const QString& t) { opened << "table " + d + "." + t; };
    nav.Openers.OpenView = [&](const QString& d, const QString& t) { opened << "view " + d + "." + t; };
    nav.Openers.OpenRoutine = [&](const QString& d, const QString& f, const QString& n) {
        opened << "routine " + d + " " + f + " " + n;
    };
    nav.Openers.OpenUser = [&](const QString& u, const QString& h) { opened << "user " + u + "@" + h; };
    const QModelIndex dbNode = databaseNode(nav);
    const auto openNode = [&](const QModelIndex& at) {
        nav.trvObjects->setCurrentIndex(at);
        nav.OpenSelected();
    };
    openNode(child(open(nav, child(dbNode, "Tables")), "it's"));
    openNode(child(open(nav, child(dbNode, "Tables")), "s1")); // a sequence opens no table window
    openNode(child(open(nav, child(dbNode, "Views")), "v1"));
    openNode(child(open(nav, child(dbNode, "Functions")), "f1"));
    openNode(child(open(nav, child(nav.Model()->RootIndex(), "Users")), user + "@h2"));
    EXPECT_EQ(opened, QStringList({"table " + db + ".it's", "view " + db + ".v1", "routine " + db + " Functions f1",
                                   "user " + user + "@h2"}));
}

// A double click (or Enter) on a table opens its window and leaves its node as it was; on a
// folder it opens or closes the folder.
TEST_F(NavigatorServer, DoubleClickOpensATableAndLeavesItsNodeAsItWas)
{
    TESSALY_REQUIRE_MARIADB();
    Tformppal w;
    ASSERT_TRUE(connect(w));
    w.show();
    TNavigator& nav = *w.Navigator;
    QStringList opened;
    nav.Openers.OpenTable = [&](const QString& d, const QString& t) { opened << d + "." + t; };
    QTreeView* tree = nav.trvObjects;
    const QModelIndex tables = open(nav, child(databaseNode(nav), "Tables"));
    const QModelIndex t1 = open(nav, child(tables, "t1"));
    ASSERT_TRUE(tree->isExpanded(t1));
    // The view itself never toggles a node on a double click; the navigator decides.
    EXPECT_FALSE(tree->expandsOnDoubleClick());
    const auto doubleClick = [&](const QModelIndex& at) {
        tree->setCurrentIndex(at);
        emit tree->doubleClicked(at);
    };
    doubleClick(t1);
    EXPECT_TRUE(tree->isExpanded(t1));
    tree->setFocus();
    QTest::keyClick(tree, Qt::Key_Return);
    EXPECT_TRUE(tree->isExpanded(t1));
    EXPECT_EQ(opened, QStringList({db + ".t1", db + ".t1"}));
    doubleClick(tables);
    EXPECT_FALSE(tree->isExpanded(tables));
    EXPECT_EQ(opened.size(), 2);
}

TEST_F(NavigatorServer, ObjectNameCacheFromTheTreeAndOnRefresh)
{
    TESSALY_REQUIRE_MARIADB();
    QTemporaryDir dir;
    RegistryFile::setInstanceFile(dir.filePath("registry.reg"));
    WriteUserBool(startopt::Procedures, true, StartingUserKey);
    Tformppal w;
    ASSERT_TRUE(connect(w));
    TNavigator& nav = *w.Navigator;
    TObjectNameCache& cache = *nav.Cache();
    const QModelIndex dbNode = databaseNode(nav);

    // What the tree loaded is in the cache.
    open(nav, child(dbNode, "Tables"));
    QStringList tables = cache.Tables(db);
    tables.sort();
    EXPECT_EQ(tables, QStringList({"a b", "back`quote", "it's", "naïve_ü", "t1"}));
    EXPECT_EQ(cache.Views(db), QStringList({"v1"}));
    EXPECT_EQ(cache.Names(db, TObjectNameCache::Sequence), QStringList({"s1"}));
    open(nav, child(open(nav, child(child(dbNode, "Tables"), "t1")), "Columns"));
    EXPECT_EQ(cache.Columns(db, "t1"), QStringList({"id", "c", "d"}));

    // A refresh reads every kind of the database in one statement.
    admin.ExecSQL("CREATE TABLE `" + db + "`.t_late (a INT)");
    QSignalSpy changed(&cache, &TObjectNameCache::Changed);
    w.LoadObjectNameCache();
    ASSERT_TRUE(waitUntil([&] { return !cache.Refreshing(); }));
    EXPECT_TRUE(cache.Tables(db).contains("t_late"));
    EXPECT_EQ(cache.Routines(db), QStringList({"p1", "f1"}));
    EXPECT_EQ(cache.Names(db, TObjectNameCache::Trigger), QStringList({"trg"}));
    EXPECT_EQ(cache.Names(db, TObjectNameCache::Event), QStringList({"ev"}));
    EXPECT_GE(changed.count(), 1);
    cache.RefreshColumns(db, "back`quote");
    ASSERT_TRUE(waitUntil([&] { return !cache.Refreshing(); }));
    EXPECT_EQ(cache.Columns(db, "back`quote"), QStringList({"y"}));

    // The main window's lists: tables and views as "Table", procedures as the option asks.
    QString kind;
    EXPECT_TRUE(w.IsDBObject("T1", kind));
    EXPECT_EQ(kind, "Table");
    EXPECT_TRUE(w.IsDBObject("P1", kind));
    EXPECT_EQ(kind, "PROCEDURE");
    EXPECT_FALSE(w.IsDBObject("f1", kind)); // "Functions " is off
    EXPECT_FALSE(w.IsDBObject("p_other", kind));
    RegistryFile::setInstanceFile(QString());
}

TEST_F(NavigatorServer, TwentyThousandTablesInOneStatementAndOnePass)
{
    TESSALY_REQUIRE_MARIADB();
    // 20,000 MEMORY tables: the server lists a database's tables from its table files, so links
    // to one definition file make real tables without 20,000 CREATE statements.
    const QString big = db + "_big";
    admin.ExecSQL("CREATE DATABASE `" + big + "`");
    admin.ExecSQL("CREATE TABLE `" + big + "`.t00000 (a INT) ENGINE=MEMORY");
    TMyQuery dirQuery(&admin);
    dirQuery.SetSQL("SELECT @@datadir");
    dirQuery.Open();
    const QDir folder(dirQuery.StringValue(0, 0) + "/" + big);
    const QString frm = folder.filePath("t00000.frm");
    ASSERT_TRUE(QFile::exists(frm)) << "the test needs the server's data folder: " << frm.toStdString();
    const QByteArray source = QFile::encodeName(frm);
    for (int i = 1; i < 20000; ++i) {
        const QByteArray target = QFile::encodeName(folder.filePath(QStringLiteral("t%1.frm").arg(i, 5, 10, QLatin1Char('0'))));
        ASSERT_EQ(::link(source.constData(), target.constData()), 0) << target.constData(); // a hard link: no data copied
    }

    Tformppal w;
    const bool connected = connect(w);
    const auto cleanup = qScopeGuard([&] {
        // Dropping 20,000 tables one by one takes minutes: the links go as they came.
        for (int i = 1; i < 20000; ++i)
            QFile::remove(folder.filePath(QStringLiteral("t%1.frm").arg(i, 5, 10, QLatin1Char('0'))));
        admin.ExecSQL("DROP DATABASE IF EXISTS `" + big + "`");
    });
    ASSERT_TRUE(connected);
    TNavigator& nav = *w.Navigator;
    const QModelIndex root = nav.Model()->RootIndex();
    ASSERT_TRUE(waitUntil([&] { return loaded(root); }));
    const QModelIndex tables = child(child(root, big), "Tables");
    ASSERT_TRUE(tables.isValid());

    QSignalSpy inserted(nav.Model(), &QAbstractItemModel::rowsInserted);
    QSignalSpy finished(nav.Loader(), &TCatalogueLoader::Finished);
    nav.trvObjects->expand(tables);
    // The statement runs off the GUI thread: expanding returns before the rows are there.
    EXPECT_EQ(nav.Loader()->Pending(), 1);
    EXPECT_FALSE(loaded(tables));
    ASSERT_TRUE(waitUntil([&] { return loaded(tables); }, 60000));
    EXPECT_EQ(finished.count(), 1); // one statement for the folder, none per node
    ASSERT_EQ(inserted.count(), 1); // one insertion for the whole list
    EXPECT_EQ(inserted.first().at(1).toInt(), 0);
    EXPECT_EQ(inserted.first().at(2).toInt(), 19999);
    EXPECT_EQ(nav.Model()->rowCount(tables), 20000);
    EXPECT_EQ(nav.Model()->index(19999, 0, tables).data().toString(), "t19999");
}

TEST_F(NavigatorServer, ObjectFromDbFindsTablesByExactName)
{
    TESSALY_REQUIRE_MARIADB();
    Tformppal w;
    ASSERT_TRUE(connect(w));
    QStringList offered;
    w.ChooseObjectDatabase = [&](const QStringList& dbs) {
        offered = dbs;
        return dbs.last();
    };
    // Names of this test's own: the look-up searches every database of the server.
    const QString suffix = db.section('_', 1);
    const QString quoted = "it's_" + suffix;
    admin.ExecSQL("CREATE TABLE `" + db + "`.`" + quoted + "` (a INT)");
    admin.ExecSQL("CREATE TABLE `" + other + "`.`lx" + suffix + "` (a INT)");
    EXPECT_EQ(w.ObjectFromDb(quoted), db);
    EXPECT_EQ(w.ObjectFromDb("l_" + suffix), QString()); // "_" is no wildcard: lx... is another table
    EXPECT_EQ(w.ObjectFromDb(quoted.toUpper()), QString()); // nor is letter case ignored
    EXPECT_TRUE(offered.isEmpty());
    // In two databases: the user chooses.
    admin.ExecSQL("CREATE TABLE `" + other + "`.`" + quoted + "` (a INT)");
    const QString chosen = w.ObjectFromDb(quoted);
    ASSERT_EQ(offered.size(), 2);
    EXPECT_EQ(chosen, offered.last());
    EXPECT_TRUE(offered.contains(db) && offered.contains(other));
}

TEST_F(NavigatorServer, OneConnectionPerUserReadsOnTheSession)
{
    TESSALY_REQUIRE_MARIADB();
    // An account allowed one connection: the navigator's own reading connection is refused,
    // so the folders are read on the session itself.
    const QString one = user + "_one";
    admin.ExecSQL("CREATE USER '" + one + "'@'%' IDENTIFIED BY 'pw-One1' WITH MAX_USER_CONNECTIONS 1");
    const auto dropUser = qScopeGuard([&] { admin.ExecSQL("DROP USER IF EXISTS '" + one + "'@'%'"); });
    admin.ExecSQL("GRANT SELECT, SHOW VIEW ON `" + db + "`.* TO '" + one + "'@'%'");
    Tformppal w;
    ASSERT_TRUE(w.ConnectSession(m.host, m.port, one, "pw-One1", db));
    TNavigator& nav = *w.Navigator;
    const QModelIndex root = nav.Model()->RootIndex();
    ASSERT_TRUE(waitUntil([&] { return loaded(root); }));
    EXPECT_EQ(texts(root), QStringList({"information_schema", db, "Users"}));
    const QModelIndex tables = open(nav, child(child(root, db), "Tables"));
    EXPECT_TRUE(texts(tables).contains("t1"));
    EXPECT_TRUE(errors.texts().isEmpty()) << errors.texts().join('|').toStdString();
}
