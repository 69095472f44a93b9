// The main window's object actions on the test server, run from the navigator's nodes: drops,
// the check lists, emptying, counting, rename, clone, the clipboard export, FLUSH, commit and
// rollback, on names holding blanks, back quotes and quotes. Afterwards the navigator and the
// open table windows follow.
#include "app/Formppal.h"
#include "app/Navigator.h"
#include "app/NavigatorModel.h"
#include "backup/FormCloneObject.h"
#include "data/FrameData.h"
#include "data/GridModel.h"
#include "designers/FormData.h"
#include "designers/FormRenameTable.h"
#include "designers/FormSelected.h"
#include "driver/MyConnection.h"
#include "driver/MyQuery.h"
#include "session/ErrorReport.h"
#include "ServerWindowTest.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTreeView>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

using testsupport::child;
using testsupport::waitUntil;

// Collects the first column of the top-level items in display order, so a comparison with the
// result checks the order too.
QStringList itemTexts(const QTreeWidget* list)
{
    QStringList out;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        out << list->topLevelItem(i)->text(0);
    return out;
}

/// A main window connected to a fixture database `db` (current) beside `other`, whose questions,
/// information boxes and dialogs the test answers.
class ObjectActions : public ServerWindowTest {
protected:
    // Creates both databases and the two accounts through the admin connection before the window
    // connects. The names are built to break careless quoting: `other` holds a blank, a back quote
    // and a single quote.
    void SetUp() override
    {
        TESSALY_REQUIRE_MARIADB();
        openAdmin();
        db = testenv::uniqueDatabaseName("oba");
        other = db + " o`t'her";
        // Takes the part of the database name between its first and second underscore, which ties
        // the accounts to this run's database.
        user = "obau_" + db.section('_', 1, 1);
        const QString q = "`" + db + "`.";
        // The prefix ends with a dot so that table names can be appended; CREATE DATABASE below
        // removes it again with chopped(1).
        const QString o = "`" + QString(other).replace("`", "``") + "`.";
        // The order matters: tables come before their rows, and before the view and trigger that
        // refer to them.
        for (const QString& sql : {
                 "CREATE DATABASE `" + db + "`",
                 "CREATE DATABASE " + o.chopped(1),
                 "CREATE TABLE " + q + "t1 (id INT PRIMARY KEY, c INT, KEY idx_c (c)) ENGINE=InnoDB",
                 "INSERT INTO " + q + "t1 VALUES (1, 10), (2, 20)",
                 "CREATE TABLE " + q + "`a b` (x INT)",
                 "CREATE TABLE " + q + "`back``quote` (y INT)",
                 "CREATE TABLE " + q + "`it's` (z INT)",
                 "INSERT INTO " + q + "`it's` VALUES (1), (2), (3)",
                 "CREATE VIEW " + q + "V1 AS SELECT z FROM " + q + "`it's`",
                 "CREATE TRIGGER " + q + "`tr g` BEFORE INSERT ON " + q + "t1 FOR EACH ROW SET NEW.c = NEW.c",
                 "CREATE EVENT " + q + "`ev``1` ON SCHEDULE EVERY 1 DAY DISABLE DO SELECT 1",
                 "CREATE TABLE " + o + "`o 1` (a INT)",
                 "CREATE TABLE " + o + "`o``2` (a INT)",
                 "CREATE TABLE " + o + "o3 (a INT)",
                 "INSERT INTO " + o + "`o``2` VALUES (7), (8)",
                 "CREATE VIEW " + o + "ov AS SELECT 1 AS one",
                 "CREATE PROCEDURE " + o + "`p'1`() SELECT 1",
                 "CREATE USER '" + user + "'@'h1'",
                 "CREATE USER '" + user + "'@'h2'",
             })
            admin.ExecSQL(sql);
        showWindow();
        // The answer is read from `yes` at the moment of the question, so a test can switch
        // between No and Yes without setting the hook again.
        w.AskConfirmation = [this](const QString& question) {
            questions << question;
            return yes;
        };
        w.ShowInformation = [this](const QString& text) { infos << text; };
        // A failed ASSERT here makes gtest skip the test body, so no test works on a window
        // without a connection.
        ASSERT_TRUE(connectWindow(db));
    }
    void TearDown() override
    {
        // TearDown also runs after a SetUp that ended early. Without a connection there is nothing
        // that could be dropped.
        if (!admin.Connected())
            return;
        // IF EXISTS is needed because several tests drop the second database or the accounts
        // themselves.
        admin.ExecSQL("DROP DATABASE IF EXISTS `" + db + "`");
        admin.ExecSQL("DROP DATABASE IF EXISTS `" + QString(other).replace("`", "``") + "`");
        admin.ExecSQL("DROP USER IF EXISTS '" + user + "'@'h1', '" + user + "'@'h2'");
    }

    // Reads the first column of the first row, so the statement has to return one. It runs on the
    // admin connection and therefore checks what the server holds, not what the window believes.
    int count(const QString& sql)
    {
        TMyQuery q(&admin);
        q.SetSQL(sql);
        q.Open();
        return q.Fields()[0].AsInteger();
    }
    // The names are compared as string literals because information_schema stores them plain. The
    // result is 1 for an existing table or view and 0 otherwise.
    int tableCount(const QString& schema, const QString& table)
    {
        return count("SELECT COUNT(*) FROM information_schema.TABLES WHERE TABLE_SCHEMA = "
                     + admin.QuoteString(schema) + " AND TABLE_NAME = " + admin.QuoteString(table));
    }
    int tableWindows()
    {
        // Each cast that finds a TformData adds 1, a subwindow of another kind adds 0.
        int n = 0;
        for (QMdiSubWindow* sub : w.mdiArea->subWindowList())
            n += qobject_cast<TformData*>(sub->widget()) != nullptr;
        return n;
    }

    QString db, other, user;
    QStringList questions, infos;
    bool yes = true;
};

// The steps build on each other: the questions pile up over the whole test, and the recorded
// errors must stay empty until one drop is made to fail.
TEST_F(ObjectActions, DropSingleObjectsAsksDropsAndUpdatesTreeAndWindows)
{
    // A table with a back quote in its name, its window open: No keeps both, Yes drops it,
    // closes the window and takes the node away.
    w.OpenTableWindow(db, "back`quote", false);
    ASSERT_EQ(tableWindows(), 1);
    const QStringList tables = {db, "Tables"};
    yes = false;
    run(child(node(tables), "back`quote"), "actDropProc");
    EXPECT_EQ(questions, QStringList{"DROP TABLE back`quote ?"});
    EXPECT_EQ(tableCount(db, "back`quote"), 1);
    EXPECT_EQ(tableWindows(), 1);
    yes = true;
    // The node is looked up again instead of being kept, since a QModelIndex is not valid for long
    // once the model changes.
    run(child(node(tables), "back`quote"), "actDropProc");
    EXPECT_EQ(tableCount(db, "back`quote"), 0);
    EXPECT_EQ(tableWindows(), 0);
    EXPECT_TRUE(listed(tables, "back`quote", false));

    // View, trigger and event of the current database; a procedure of another one.
    run(child(node({db, "Views"}), "V1"), "actDropProc");
    EXPECT_EQ(tableCount(db, "V1"), 0);
    run(child(node({db, "Triggers"}), "tr g"), "actDropProc");
    EXPECT_EQ(count("SELECT COUNT(*) FROM information_schema.TRIGGERS WHERE TRIGGER_SCHEMA = '" + db + "'"), 0);
    run(child(node({db, "Events"}), "ev`1"), "actDropProc");
    EXPECT_EQ(count("SELECT COUNT(*) FROM information_schema.EVENTS WHERE EVENT_SCHEMA = '" + db + "'"), 0);
    run(child(node({other, "Procedures"}), "p'1"), "actDropProc");
    EXPECT_EQ(count("SELECT COUNT(*) FROM information_schema.ROUTINES WHERE ROUTINE_SCHEMA = "
                    + admin.QuoteString(other)),
              0);
    EXPECT_TRUE(listed({other, "Procedures"}, "p'1", false));
    // The first two entries are the No and the Yes for the table, so the comparison starts at the
    // third.
    EXPECT_EQ(questions.mid(2), (QStringList{"DROP VIEW V1 ?", "DROP TRIGGER tr g ?", "DROP EVENT ev`1 ?",
                                             "DROP PROCEDURE p'1 ?"}));

    // An index and a column of t1: the table's folders load again.
    run(child(node({db, "Tables", "t1", "Index"}), "idx_c"), "actDropProc");
    EXPECT_TRUE(listed({db, "Tables", "t1", "Index"}, "idx_c", false));
    run(child(node({db, "Tables", "t1", "Columns"}), "c"), "actDropProc");
    EXPECT_TRUE(listed({db, "Tables", "t1", "Columns"}, "c", false));
    // One column, id, is left after c is dropped.
    EXPECT_EQ(count("SELECT COUNT(*) FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = '" + db
                    + "' AND TABLE_NAME = 't1'"),
              1);
    EXPECT_TRUE(errors.texts().isEmpty()) << errors.texts().join('\n').toStdString();

    // A drop that fails is no success: the node stays (the table went behind the tree's back).
    admin.ExecSQL("DROP TABLE `" + db + "`.`a b`");
    run(child(node(tables), "a b"), "actDropProc");
    EXPECT_FALSE(errors.texts().isEmpty());
    EXPECT_TRUE(child(node(tables), "a b").isValid());

    // The database itself (another one, named with blanks and quotes) goes with its node.
    errors.clear();
    run(child(node({}), other), "actDropProc");
    // The question shows the name as it is, with its single back quote, although the statement has
    // to quote it.
    EXPECT_EQ(questions.last(), "DROP DATABASE " + other + " ?");
    EXPECT_EQ(count("SELECT COUNT(*) FROM information_schema.SCHEMATA WHERE SCHEMA_NAME = "
                    + admin.QuoteString(other)),
              0);
    EXPECT_TRUE(listed({}, other, false));
    EXPECT_TRUE(errors.texts().isEmpty());
}

TEST_F(ObjectActions, DropIsNotOfferedOnTheCurrentDatabaseAndTheRoot)
{
    // Other suites create and drop databases meanwhile: only this suite's database is counted.
    const QString ours = "SELECT COUNT(*) FROM information_schema.SCHEMATA WHERE SCHEMA_NAME = '" + db + "'";
    // The two nodes are the root and the current database. For both, the action must be off and
    // become available again when a table is selected.
    for (const QModelIndex& at : {node({}), node({db})}) {
        w.trvObjects->setCurrentIndex(at);
        QAction* drop = w.Action("actDropProc");
        EXPECT_FALSE(drop->isEnabled());
        // Triggering a disabled QAction does nothing, so no question may appear. If the action
        // were wrongly enabled, `yes` would confirm the drop.
        drop->trigger();
        EXPECT_TRUE(questions.isEmpty());
        // The next object offers it again.
        w.trvObjects->setCurrentIndex(child(node({db, "Tables"}), "t1"));
        EXPECT_TRUE(drop->isEnabled());
    }
    EXPECT_EQ(count(ours), 1);
}

TEST_F(ObjectActions, DropUserNodeDropsThatAccountOnly)
{
    const QModelIndex users = child(node({}), "Users");
    open(users);
    run(child(users, user + "@h1"), "actDropProc");
    EXPECT_EQ(questions, QStringList{"DROP USER " + user + "@h1 ?"});
    // The fixture has this user at h1 and h2; one remaining row shows that the drop was limited to
    // a single host.
    EXPECT_EQ(count("SELECT COUNT(*) FROM mysql.user WHERE User = '" + user + "'"), 1);
    // The tree may catch up after the action has returned, so the check waits for the node to go.
    EXPECT_TRUE(waitUntil([&] { return !child(users, user + "@h1").isValid(); }));
    EXPECT_TRUE(child(users, user + "@h2").isValid());
}

// Each dialog is answered by onDialog, which has to be set before the action runs because the
// dialog opens during it. The parts share one fixture: the tables of `other` are used first, then
// the whole database is dropped.
TEST_F(ObjectActions, CheckListsDropAndEmptyWhatIsChecked)
{
    // "Drop tables" on the Tables folder of another database: its tables qualified, no view.
    QStringList seen;
    QString caption;
    onDialog = [&](QDialog& d) {
        // The cast to a reference throws if another kind of dialog opens, so the wrong dialog
        // cannot pass unnoticed.
        auto& dialog = dynamic_cast<TforSelected&>(d);
        caption = dialog.DCaption();
        seen = itemTexts(dialog.liviData);
        // Checks each table except o3, whose quoted caption ends in o3`. It must survive, which
        // shows that unchecked items are left alone.
        for (int i = 0; i < dialog.liviData->topLevelItemCount(); ++i)
            if (!dialog.liviData->topLevelItem(i)->text(0).endsWith("o3`"))
                dialog.liviData->topLevelItem(i)->setCheckState(0, Qt::Checked);
        dialog.btnOkClick();
        EXPECT_TRUE(dialog.Dactstate());
    };
    const QString qo = "`" + QString(other).replace("`", "``") + "`.";
    run(node({other, "Tables"}), "actDropTable");
    EXPECT_EQ(caption, "Drop tables from " + other);
    // The view ov is missing from the list. Blank, digit and back quote follow their character
    // codes, which puts o3 before o`2.
    EXPECT_EQ(seen, (QStringList{qo + "`o 1`", qo + "`o3`", qo + "`o``2`"}));
    // Both counts are 0 or 1, so a sum of 0 means that both tables are gone.
    EXPECT_EQ(tableCount(other, "o 1") + tableCount(other, "o`2"), 0);
    EXPECT_EQ(tableCount(other, "o3"), 1);
    EXPECT_TRUE(listed({other, "Tables"}, "o 1", false));

    // "Delete tables data" on the current database: the checked table is emptied, its open
    // window shows it.
    TformData* doc = w.OpenTableWindow(db, "it's", false);
    ASSERT_TRUE(doc);
    onDialog = [&](QDialog& d) {
        auto& dialog = dynamic_cast<TforSelected&>(d);
        caption = dialog.DCaption();
        // The caption has no database prefix, as the list belongs to the current database, and it
        // is found despite the different case.
        EXPECT_TRUE(dialog.CheckItem("`IT'S`"));
        dialog.btnOkClick();
    };
    run(node({db, "Tables"}), "actDeleteData");
    EXPECT_EQ(caption, "Delete tables data from " + db);
    EXPECT_EQ(count("SELECT COUNT(*) FROM `" + db + "`.`it's`"), 0);
    // The unchecked t1 keeps its two rows.
    EXPECT_EQ(count("SELECT COUNT(*) FROM `" + db + "`.t1"), 2);

    // "Drop database": plain names, dropped as identifiers.
    onDialog = [&](QDialog& d) {
        auto& dialog = dynamic_cast<TforSelected&>(d);
        seen = itemTexts(dialog.liviData);
        EXPECT_EQ(dialog.liviData->headerItem()->text(0), "Database Name");
        // The list covers databases of the whole server, not just the fixture's. Exactly one is
        // checked; checking more would really drop them.
        EXPECT_TRUE(dialog.CheckItem(other));
        dialog.btnOkClick();
    };
    run(node({}), "actDropDatabase");
    EXPECT_TRUE(seen.contains(other));
    EXPECT_TRUE(listed({}, other, false));
    EXPECT_EQ(count("SELECT COUNT(*) FROM information_schema.SCHEMATA WHERE SCHEMA_NAME = "
                    + admin.QuoteString(other)),
              0);

    // "Drop user" with a user node selected: preselected, every account of it dropped.
    const QModelIndex users = child(node({}), "Users");
    open(users);
    bool preselected = false;
    // This handler checks nothing itself. It presses OK on what the dialog preselected, so the
    // accounts disappear only if the selected node's user was already checked.
    onDialog = [&](QDialog& d) {
        auto& dialog = dynamic_cast<TforSelected&>(d);
        for (int i = 0; i < dialog.liviData->topLevelItemCount(); ++i)
            if (dialog.liviData->topLevelItem(i)->text(0) == user)
                preselected = dialog.liviData->topLevelItem(i)->checkState(0) == Qt::Checked;
        dialog.btnOkClick();
        EXPECT_TRUE(dialog.Dactstate());
    };
    run(child(users, user + "@h2"), "actDeleteUser");
    EXPECT_TRUE(preselected);
    // The h2 node was selected, yet h1 is dropped as well: this list works by user name, unlike
    // actDropProc, which takes one account.
    EXPECT_EQ(count("SELECT COUNT(*) FROM mysql.user WHERE User = '" + user + "'"), 0);
    EXPECT_TRUE(errors.texts().isEmpty()) << errors.texts().join('\n').toStdString();
}

TEST_F(ObjectActions, DeleteTruncateAndCountOnTablesAndViews)
{
    TformData* doc = w.OpenTableWindow(db, "t1", false);
    ASSERT_TRUE(doc);
    const QStringList tables = {db, "Tables"};
    yes = false;
    run(child(node(tables), "t1"), "actDeleteTableData");
    EXPECT_EQ(questions.last(), "DELETE DATA FROM TABLE t1 ?");
    // After No, both rows are still there.
    EXPECT_EQ(count("SELECT COUNT(*) FROM `" + db + "`.t1"), 2);
    yes = true;
    // Waits until the window has loaded its two rows. Otherwise the later wait for 0 rows could
    // succeed on a model that had not been filled yet.
    ASSERT_TRUE(waitUntil([&] { return doc->FraData->model()->rowCount() == 2; }));
    run(child(node(tables), "t1"), "actDeleteTableData");
    EXPECT_EQ(count("SELECT COUNT(*) FROM `" + db + "`.t1"), 0);
    // Its open window shows the empty table.
    EXPECT_TRUE(waitUntil([&] { return doc->FraData->model()->rowCount() == 0; }));
    run(child(node(tables), "t1"), "actCountRecords");
    EXPECT_EQ(infos.last(), "Records for table t1 : 0");

    run(child(node({db, "Views"}), "V1"), "actCountRecords");
    // V1 reads from it's, so its 3 rows must be counted before the truncate below empties that
    // table. The message shows the name in lower case.
    EXPECT_EQ(infos.last(), "Records for view v1 : 3");
    run(child(node(tables), "it's"), "actTruncateTable");
    EXPECT_EQ(questions.last(), "TRUNCATE TABLE it's ?");
    EXPECT_EQ(count("SELECT COUNT(*) FROM `" + db + "`.`it's`"), 0);

    // A count that fails is reported, never shown as a count.
    admin.ExecSQL("DROP TABLE `" + db + "`.`a b`");
    // Remembers how many messages were shown so far; the failing count must not add one.
    const qsizetype shown = infos.size();
    run(child(node(tables), "a b"), "actCountRecords");
    EXPECT_EQ(infos.size(), shown);
    EXPECT_FALSE(errors.texts().isEmpty());
}

// The renamed and the copied table must both appear in the tree without a manual refresh, and the
// rename must close the window that was open on the old name.
TEST_F(ObjectActions, RenameAndCloneShowInTheNavigator)
{
    w.OpenTableWindow(db, "it's", false);
    ASSERT_EQ(tableWindows(), 1);
    const QStringList tables = {db, "Tables"};
    QString proposed, caption;
    onDialog = [&](QDialog& d) {
        auto& dialog = dynamic_cast<TfrmRenameTable&>(d);
        proposed = dialog.edNewName->text();
        caption = dialog.windowTitle();
        // The new name holds a single quote, a blank and back quotes, so it survives only if it is
        // quoted as an identifier.
        dialog.edNewName->setText("it's `new`");
        dialog.btnOkClick();
    };
    run(child(node(tables), "it's"), "actRename");
    EXPECT_EQ(proposed, "it's_new");
    EXPECT_EQ(caption, "Rename object[ it's ]");
    EXPECT_EQ(tableCount(db, "it's `new`"), 1);
    EXPECT_TRUE(listed(tables, "it's `new`"));
    // With false as last argument, listed expects the node to be absent.
    EXPECT_TRUE(listed(tables, "it's", false));
    EXPECT_EQ(tableWindows(), 0);

    onDialog = [&](QDialog& d) {
        auto& dialog = dynamic_cast<TfrmCloneObject&>(d);
        dialog.show();
        // The database list has to be filled before OK is pressed. A failing ASSERT leaves just
        // this lambda, not the test.
        ASSERT_TRUE(waitUntil([&] { return dialog.cobodb->count() > 0; }));
        dialog.ednewname->setText("t1 copy");
        dialog.chkdata->setChecked(true);
        // An empty return value means that the clone reported no error.
        EXPECT_EQ(dialog.btnOkClick(), QString());
        dialog.hide();
    };
    run(child(node(tables), "t1"), "actCloneObj");
    // The data box was checked, so the copy holds the two rows of t1 and not just its structure.
    EXPECT_EQ(count("SELECT COUNT(*) FROM `" + db + "`.`t1 copy`"), 2);
    EXPECT_TRUE(listed(tables, "t1 copy"));
    EXPECT_TRUE(errors.texts().isEmpty()) << errors.texts().join('\n').toStdString();
}

TEST_F(ObjectActions, ExportDataToClipboardAsInserts)
{
    // Cleared first, so that text left from earlier cannot satisfy the checks.
    QApplication::clipboard()->clear();
    run(child(node({db, "Tables"}), "t1"), "actExpToClip");
    QString text = QApplication::clipboard()->text();
    // The export writes one INSERT per row, and t1 has two.
    EXPECT_EQ(text.count("INSERT INTO"), 2) << text.toStdString();
    // A table of another database with a back quote in its name.
    run(child(node({other, "Tables"}), "o`2"), "actExpToClip");
    text = QApplication::clipboard()->text();
    EXPECT_EQ(text.count("INSERT INTO"), 2) << text.toStdString();
    // Both exported tables have two rows, so the count alone would also fit a clipboard still
    // holding t1. The quoted name tells them apart.
    EXPECT_TRUE(text.contains("`o``2`")) << text.toStdString();
    EXPECT_TRUE(errors.texts().isEmpty()) << errors.texts().join('\n').toStdString();
}

TEST_F(ObjectActions, FlushCommitAndRollback)
{
    // These five run without asking; the list leaves out actFlushTablesRedo, which takes a lock.
    for (const char* action : {"actFlushHost", "actFlushLogs", "actFlushPrivs", "actFlushTables", "actFlushStatus"})
        w.Action(action)->trigger();
    EXPECT_TRUE(questions.isEmpty());
    EXPECT_TRUE(errors.texts().isEmpty()) << errors.texts().join('\n').toStdString();

    // The read lock is asked for first: No takes none, Yes blocks other sessions' writes.
    admin.ExecSQL("SET SESSION lock_wait_timeout = 1");
    const QString insert = "INSERT INTO `" + db + "`.t1 VALUES (5, 50)";
    yes = false;
    w.Action("actFlushTablesRedo")->trigger();
    EXPECT_EQ(questions.size(), 1);
    // No lock was taken, so another session can still write.
    EXPECT_NO_THROW(admin.ExecSQL(insert));
    yes = true;
    w.Action("actFlushTablesRedo")->trigger();
    // The row has a new key, 6, so the exception cannot come from a duplicate. The admin session
    // waits at most the one second set above before its write fails.
    EXPECT_ANY_THROW(admin.ExecSQL("INSERT INTO `" + db + "`.t1 VALUES (6, 60)"));
    // Releases the lock on the window's own session. While it is held, the inserts below would be
    // refused too, even in that session.
    w.MydacSession->ExecSQL("UNLOCK TABLES");

    // Rollback and commit of the session's transaction.
    w.MydacSession->StartTransaction();
    w.MydacSession->ExecSQL("INSERT INTO `" + db + "`.t1 VALUES (7, 70)");
    w.Action("actRollback")->trigger();
    EXPECT_EQ(count("SELECT COUNT(*) FROM `" + db + "`.t1 WHERE id = 7"), 0);
    // The rollback ended the first transaction, so the commit needs one of its own.
    w.MydacSession->StartTransaction();
    w.MydacSession->ExecSQL("INSERT INTO `" + db + "`.t1 VALUES (8, 80)");
    w.Action("actCommit")->trigger();
    // The count runs on the admin connection, which can see row 8 only once the window's session
    // has committed it.
    EXPECT_EQ(count("SELECT COUNT(*) FROM `" + db + "`.t1 WHERE id = 8"), 1);
}

} // namespace
