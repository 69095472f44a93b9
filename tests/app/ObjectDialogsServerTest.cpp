// The object dialogs on the test server, opened through the main window's commands: a new view,
// new and dropped databases with character set and collation, events in every schedule form
// read back from the catalogue and altered afterwards, the event manager on an existing event of
// another database, the UDF manager's refused CREATE, and the database choice of ObjectFromDb.
#include "designers/FormDropDatabase.h"
#include "designers/FormEventManager.h"
#include "designers/FormExecScript.h"
#include "designers/FormNewDataBase.h"
#include "designers/FormNewView.h"
#include "designers/FormObjFromDb.h"
#include "designers/FormUDF.h"
#include "app/Formppal.h"
#include "app/Navigator.h"
#include "app/NavigatorModel.h"
#include "driver/MyConnection.h"
#include "driver/MyQuery.h"
#include "editor/QueryHelpers.h"
#include "editor/FrameecSQL.h"
#include "session/ErrorReport.h"
#include "QtTestSupport.h"
#include "ServerTestSupport.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTreeView>
#include <gtest/gtest.h>

namespace {

using testsupport::child;
using testsupport::waitUntil;

/// A main window connected to a fixture database `db` (current) beside `other`; modal dialogs
/// go to `onDialog` instead of running.
class ObjectDialogs : public ::testing::Test {
protected:
    // The databases are made over the admin connection before the window connects, and the dialog
    // hook is in place before any command can open a dialog.
    void SetUp() override
    {
        TESSALY_REQUIRE_MARIADB();
        m = testenv::mariaDb();
        db = testenv::uniqueDatabaseName("odl");
        // The blank, backtick and apostrophe make every statement that names this database depend
        // on correct quoting, both as an identifier and as a string literal.
        other = db + " o`t'her";
        created = db + " n`ew";
        testsupport::openAs(admin, m);
        admin.ExecSQL("CREATE DATABASE " + ident(db));
        admin.ExecSQL("CREATE DATABASE " + ident(other));
        w.resize(1280, 800);
        w.show();
        // The lambda looks at onDialog when a dialog comes up, so a test can replace its handler
        // between commands. With no handler set, the dialog is simply passed over.
        w.RunObjectDialog = [this](QDialog& dialog) {
            if (onDialog)
                onDialog(dialog);
        };
        ASSERT_TRUE(w.ConnectSession(m.host, m.port, m.user, m.password, db));
    }
    void TearDown() override
    {
        // GoogleTest calls TearDown even when SetUp ended early, so there may be no connection to
        // clean up with.
        if (!admin.Connected())
            return;
        // IF EXISTS is needed because `created` is made by one test only, which also drops it
        // again.
        for (const QString& name : {db, other, created})
            admin.ExecSQL("DROP DATABASE IF EXISTS " + ident(name));
    }
    static QString ident(const QString& name) { return MySQLText::QuoteIdentifier(name); }
    QString value(const QString& sql)
    {
        TMyQuery q(&admin);
        q.SetSQL(sql);
        q.Open();
        return q.Eof() ? QStringLiteral("<none>") : q.Fields()[0].AsString();
    }
    /// The catalogue's view of an event: type, at, interval value and field, starts, ends,
    /// status, completion and comment, joined by "|".
    QString event(const QString& schema, const QString& name)
    {
        // CONCAT_WS leaves out NULL arguments, which would move the later parts forward. IFNULL
        // keeps an empty part instead, so there are nine parts for every event: a one-time event
        // reads "ONE TIME|2030-01-02 03:04:05|||||ENABLED|PRESERVE|later".
        return value("SELECT CONCAT_WS('|', EVENT_TYPE, IFNULL(EXECUTE_AT, ''), IFNULL(INTERVAL_VALUE, ''), "
                     "IFNULL(INTERVAL_FIELD, ''), IFNULL(STARTS, ''), IFNULL(ENDS, ''), STATUS, ON_COMPLETION, "
                     "EVENT_COMMENT) FROM information_schema.EVENTS WHERE EVENT_SCHEMA = "
                     + admin.QuoteString(schema) + " AND EVENT_NAME = " + admin.QuoteString(name));
    }
    TNavigatorModel* model() { return w.Navigator->Model(); }
    // Expands a tree node and waits until its children are loaded. A node that is not lazy passes
    // at once. A timeout is recorded as a failure, but the index is still returned.
    QModelIndex open(const QModelIndex& at)
    {
        w.trvObjects->expand(at);
        EXPECT_TRUE(waitUntil([&] {
            return !model()->IsLazy(at) || at.data(NavRole::Loaded).toInt() == TNavigatorModel::Loaded;
        }));
        return at;
    }
    // Walks down from the root by node text. Each level is opened before the next text is
    // searched, since a lazy node has no children to find until then. The first text not found
    // gives an invalid index, and an empty path gives the root.
    QModelIndex node(const QStringList& path)
    {
        QModelIndex at = open(model()->RootIndex());
        for (const QString& text : path) {
            at = child(at, text);
            if (!at.isValid())
                return at;
            open(at);
        }
        return at;
    }
    // Walks the path anew on every try instead of keeping an index, because a refresh of the tree
    // can make old indexes invalid.
    bool listed(const QStringList& path, const QString& name)
    {
        return waitUntil([&] { return child(node(path), name).isValid(); });
    }
    // A failed assertion leaves only this helper, not the calling test. That is why the tests keep
    // a `ran` flag to prove that their dialog handler was reached.
    void run(const char* action)
    {
        QAction* a = w.Action(QString::fromLatin1(action));
        ASSERT_TRUE(a && a->isEnabled()) << action;
        a->trigger();
    }

    testenv::MariaDb m;
    QString db, other, created;
    TMyConnection admin;
    // Declared before the window, so it is destroyed after it and still exists while the window
    // shuts down.
    ErrorReportCapture errors;
    Tformppal w;
    // The handlers capture locals of the test body by reference, so they are valid only while that
    // body, or the loop pass that set them, is running.
    std::function<void(QDialog&)> onDialog;
};

// Follows a view from the dialog's input through the shown statement to the server's catalogue and
// the navigator tree.
TEST_F(ObjectDialogs, NewViewShowsItsStatementAndCreatesTheView)
{
    bool ran = false;
    onDialog = [&](QDialog& dialog) {
        // A cast to a reference throws when the command opened some other dialog, so a wrong
        // dialog cannot go unnoticed.
        auto& d = dynamic_cast<TformNewView&>(dialog);
        ran = true;
        EXPECT_EQ(d.windowTitle(), "New View");
        d.edName->setText("sales v`1");
        d.fraWhere->SynecSQL->SetText("select 1 AS one");
        // The statement is read only after the change to the second page, where it has to match
        // the name and query typed before.
        d.pacoView->setCurrentIndex(1);
        EXPECT_EQ(d.fraSQL->SynecSQL->Text(), "CREATE VIEW `sales v``1` AS \nselect 1 AS one");
        d.btnOkClick();
    };
    run("actNewView");
    ASSERT_TRUE(ran);
    // The catalogue returns the server's own spelling of the query, hence the backticks around the
    // alias that the typed text lacks.
    EXPECT_EQ(value("SELECT VIEW_DEFINITION FROM information_schema.VIEWS WHERE TABLE_SCHEMA = '" + db
                    + "' AND TABLE_NAME = 'sales v`1'"),
              "select 1 AS `one`");
    // The test does not reload the tree itself, so the new view has to appear there as a result of
    // the command.
    EXPECT_TRUE(listed({db, "Views"}, "sales v`1"));
}

// One database goes through both dialogs: created with a character set and collation, then
// offered, confirmed and dropped. Its name has a blank and a backtick, so both statements need the
// quoting.
TEST_F(ObjectDialogs, NewDatabaseWithCharsetThenDropDatabaseAfterConfirmation)
{
    bool ran = false;
    onDialog = [&](QDialog& dialog) {
        auto& d = dynamic_cast<TformNewDataBase&>(dialog);
        ran = true;
        // The first click comes with no name: it has to report this and leave the dialog
        // unaccepted, and the same dialog then goes on with valid input.
        d.btnOkClick();
        EXPECT_EQ(errors.texts().value(0), "Please write a DataBase Name !!! ");
        EXPECT_NE(d.result(), QDialog::Accepted);
        d.edDatabaseName->setText(created);
        d.coboCharset->setCurrentText("latin1");
        d.coboCollation->setCurrentText("latin1_german1_ci");
        d.btnOkClick();
        EXPECT_EQ(d.result(), QDialog::Accepted);
    };
    run("actAddDatabase");
    ASSERT_TRUE(ran);
    EXPECT_EQ(value("SELECT CONCAT(DEFAULT_CHARACTER_SET_NAME, ' ', DEFAULT_COLLATION_NAME) FROM "
                    "information_schema.SCHEMATA WHERE SCHEMA_NAME = " + admin.QuoteString(created)),
              "latin1 latin1_german1_ci");
    EXPECT_TRUE(listed({}, created));

    // The drop dialog: never the current database, the preselection ignores letter case, a
    // cancelled confirmation keeps the database, Execute drops it.
    TformDropDatabase drop(&w);
    // The wanted name is set before the list is filled, in upper case. The selection checked below
    // has to be the database's real spelling, not the text given here.
    drop.setDDb(created.toUpper());
    drop.FillDatabases();
    QStringList offered;
    for (int i = 0; i < drop.coboDataBase->count(); ++i)
        offered << drop.coboDataBase->itemText(i);
    EXPECT_FALSE(offered.contains(db));
    EXPECT_TRUE(offered.contains(other));
    EXPECT_EQ(drop.coboDataBase->currentText(), created);
    QString shown;
    // Takes the place of running the confirmation dialog. Its return value counts as the user's
    // answer, and the statement is read from the dialog while it exists.
    drop.RunConfirmation = [&](TformExecScript& confirm) {
        shown = confirm.frameSQL->SynecSQL->Text();
        return int(QDialog::Rejected);
    };
    drop.btnOkClick();
    // The expected name is quoted by hand here, so the check does not lean on the quoting function
    // the program uses.
    EXPECT_EQ(shown, "drop database `" + QString(created).replace("`", "``") + "`");
    EXPECT_NE(drop.result(), QDialog::Accepted);
    EXPECT_EQ(value("SELECT COUNT(*) FROM information_schema.SCHEMATA WHERE SCHEMA_NAME = " + admin.QuoteString(created)), "1");
    // Executes the script as its button would and passes on the dialog's own result, so acceptance
    // depends on how the execution went.
    drop.RunConfirmation = [](TformExecScript& confirm) {
        confirm.btnExecuteClick();
        return confirm.result();
    };
    drop.btnOkClick();
    EXPECT_EQ(drop.result(), QDialog::Accepted);
    EXPECT_EQ(value("SELECT COUNT(*) FROM information_schema.SCHEMATA WHERE SCHEMA_NAME = " + admin.QuoteString(created)), "0");

    // The message about the missing name from the first dialog is still in the list; without
    // clearing it the exact comparison below would fail.
    errors.clear();
    // Index -1 means that nothing is selected, which must end in a message.
    drop.coboDataBase->setCurrentIndex(-1);
    drop.btnOkClick();
    EXPECT_EQ(errors.texts(), QStringList{"Please select a DataBase !!! "});
}

// Each case creates an event, compares the catalogue's row part by part, then alters the same
// event in the same dialog. The last part checks that bad input is refused before it reaches the
// server.
TEST_F(ObjectDialogs, EventsInEveryScheduleFormAreCreatedThenAltered)
{
    struct Case {
        const char* name;
        std::function<void(TfrmEventManager&)> fill;
        const char* catalogue; ///< "*" parts: any non-empty value
    };
    // The expected texts have the nine parts that event() returns. A star stands where the value
    // depends on the moment the test runs.
    const Case cases[] = {
        {"at plus interval", [](TfrmEventManager& d) { d.cxcoboInterval->setCurrentText("DAY"); },
         "ONE TIME|*|||||ENABLED|NOT PRESERVE|"},
        {"at a date, preserved, disabled",
         [](TfrmEventManager& d) {
             d.cxedCurrent->setText("2030-01-02 03:04:05");
             d.cxchkEnabled->setChecked(false);
             d.cxchkCompletion->setChecked(false);
             d.cxmemoComment->setPlainText("it's");
         },
         "ONE TIME|2030-01-02 03:04:05|||||DISABLED|PRESERVE|it's"},
        {"every with start and end",
         [](TfrmEventManager& d) {
             d.cxradiEvery->setChecked(true);
             d.cxeditEvery->setText("2");
             d.cxcoboEvery->setCurrentText("HOUR");
             d.cxchkstart->setChecked(true);
             d.cxedStart->setText("2030-01-01 00:00:00");
             d.cxchkEnd->setChecked(true);
             // A date without a time is accepted and means midnight, as the catalogue's 2031-01-01
             // 00:00:00 shows.
             d.cxedEnd->setText("2031-01-01");
         },
         "RECURRING||2|HOUR|2030-01-01 00:00:00|2031-01-01 00:00:00|ENABLED|NOT PRESERVE|"},
        {"every compound unit, compound body",
         [](TfrmEventManager& d) {
             d.cxradiEvery->setChecked(true);
             d.cxeditEvery->setText("1 2");
             d.cxcoboEvery->setCurrentText("DAY_HOUR");
             // Only the box is ticked, so the start is whatever the dialog already has in its
             // field, and the case can ask for no more than a non-empty value.
             d.cxchkstart->setChecked(true);
             d.fraDefinition->SynecSQL->SetText("BEGIN\n  DO 1;\n  DO 2;\nEND;");
         },
         // The server keeps a compound value with its quotes.
         "RECURRING||'1 2'|DAY_HOUR|*||ENABLED|NOT PRESERVE|"},
    };
    for (const Case& c : cases) {
        bool ran = false;
        onDialog = [&](QDialog& dialog) {
            auto& d = dynamic_cast<TfrmEventManager&>(dialog);
            ran = true;
            d.cxEventName->setText(c.name);
            // Set before fill, so that a case can put its own body in place of this one.
            d.fraDefinition->SynecSQL->SetText("DO 1");
            c.fill(d);
            // A failed assertion in here leaves only the handler, and the loop goes on with the
            // next case.
            ASSERT_TRUE(d.btnOkClick()) << c.name << errors.texts().join("; ").toStdString();
            // split keeps empty parts, so "ONE TIME|*|||||ENABLED|NOT PRESERVE|" gives nine, the
            // last being the empty comment.
            const QStringList got = event(db, c.name).split('|');
            const QStringList want = QString::fromUtf8(c.catalogue).split('|');
            // The equal size is required before the loop below uses one index for both lists.
            ASSERT_EQ(got.size(), want.size()) << c.name << " " << got.join('|').toStdString();
            for (int i = 0; i < want.size(); ++i)
                EXPECT_TRUE(want[i] == "*" ? !got[i].isEmpty() : got[i] == want[i])
                    << c.name << " part " << i << ": " << got[i].toStdString();
            // Now in alter mode on the same event: a new comment alters it.
            EXPECT_EQ(d.windowTitle(), "EVENT [" + db + "." + c.name + "]");
            // After a successful save there is nothing left to send, so OK stays off until a field
            // changes.
            EXPECT_FALSE(d.btnOk->isEnabled());
            d.cxmemoComment->setPlainText("changed");
            EXPECT_TRUE(d.btnOk->isEnabled());
            QString error;
            EXPECT_TRUE(d.Statement(&error).startsWith("ALTER EVENT `" + db + "`.`" + c.name + "`"));
            ASSERT_TRUE(d.btnOkClick()) << c.name;
            EXPECT_TRUE(event(db, c.name).endsWith("|changed")) << c.name;
        };
        run("actNewEvent");
        EXPECT_TRUE(ran) << c.name;
    }
    // Four cases with four names: a higher count would mean that the second OK created another
    // event instead of altering the first.
    EXPECT_EQ(value("SELECT COUNT(*) FROM information_schema.EVENTS WHERE EVENT_SCHEMA = '" + db + "'"), "4");
    EXPECT_TRUE(errors.texts().isEmpty()) << errors.texts().join("; ").toStdString();

    // Refusals: the dialog says why and nothing runs.
    onDialog = [&](QDialog& dialog) {
        auto& d = dynamic_cast<TfrmEventManager&>(dialog);
        // Each click stops at the first problem it finds. Name, body and time are put right or
        // spoiled one after another, so the three clicks give three different messages in this
        // order.
        EXPECT_FALSE(d.btnOkClick());
        d.cxEventName->setText("refused");
        EXPECT_FALSE(d.btnOkClick());
        d.fraDefinition->SynecSQL->SetText("DO 1");
        d.cxedCurrent->setText("CURRENT_TIMESTAMP DO DROP DATABASE x; --");
        EXPECT_FALSE(d.btnOkClick());
    };
    errors.clear();
    run("actNewEvent");
    // The first two messages are fixed texts; the third goes on after its prefix, so only its
    // start is compared.
    EXPECT_EQ(errors.texts().mid(0, 2), (QStringList{"Missing name.", "Missing event source."}));
    EXPECT_TRUE(errors.texts().value(2).startsWith("Invalid time: "));
    EXPECT_EQ(event(db, "refused"), "<none>");
}

// Both databases hold an event of the same name, so an editor that fell back to the current
// database would load equal values but change the wrong event. Comparing both rows after saving
// tells the two apart.
TEST_F(ObjectDialogs, EditOnAnEventOfAnotherDatabaseLoadsAndAltersThatEvent)
{
    const QString definition = "ON SCHEDULE EVERY '1 2' DAY_HOUR STARTS '2030-01-01 00:00:00' ON COMPLETION PRESERVE "
                               "DISABLE COMMENT 'c' DO SELECT 1";
    admin.ExecSQL("CREATE EVENT " + ident(other) + ".`ev 1` " + definition);
    admin.ExecSQL("CREATE EVENT " + ident(db) + ".`ev 1` " + definition); // the same name, current database
    const QModelIndex at = child(node({other, "Events"}), "ev 1");
    ASSERT_TRUE(at.isValid());
    // The edit command works on the tree's current node, so that has to be set first.
    w.trvObjects->setCurrentIndex(at);
    run("actEditSource");
    TfrmEventManager* d = nullptr;
    // This editor does not come through the onDialog hook. It is looked for among the window's
    // children until it is visible.
    ASSERT_TRUE(waitUntil([&] {
        d = w.findChild<TfrmEventManager*>();
        return d && d->isVisible();
    }));
    EXPECT_EQ(d->windowTitle(), "EVENT [" + other + ".ev 1]");
    EXPECT_EQ(d->cxEventName->text(), "ev 1");
    // The name is locked while an existing event is edited.
    EXPECT_FALSE(d->cxEventName->isEnabled());
    EXPECT_TRUE(d->cxradiEvery->isChecked());
    // The catalogue keeps this value with its quotes, '1 2'. The field shows it without them, and
    // saving has to put them back.
    EXPECT_EQ(d->cxeditEvery->text(), "1 2");
    EXPECT_EQ(d->cxcoboEvery->currentText(), "DAY_HOUR");
    EXPECT_TRUE(d->cxchkstart->isChecked());
    EXPECT_EQ(d->cxedStart->text(), "2030-01-01 00:00:00");
    EXPECT_FALSE(d->cxchkEnd->isChecked());
    EXPECT_FALSE(d->cxchkEnabled->isChecked());
    EXPECT_FALSE(d->cxchkCompletion->isChecked());
    EXPECT_EQ(d->cxmemoComment->toPlainText(), "c");
    EXPECT_EQ(d->fraDefinition->SynecSQL->Text(), "SELECT 1");

    d->cxeditEvery->setText("1 5");
    ASSERT_TRUE(d->btnOkClick());
    // Parts 2 and 3, counted from zero, are the interval value and its unit.
    EXPECT_EQ(event(other, "ev 1").section('|', 2, 3), "'1 5'|DAY_HOUR");
    EXPECT_EQ(event(db, "ev 1").section('|', 2, 3), "'1 2'|DAY_HOUR");
    d->close();

    // A one-time event loads as "At" with its time and no interval, and keeps that time.
    admin.ExecSQL("CREATE EVENT " + ident(other) + ".`once` ON SCHEDULE AT '2030-01-02 03:04:05' "
                  "ON COMPLETION PRESERVE DO SELECT 2");
    const QModelIndex events = node({other, "Events"});
    // The Events node was loaded before this event existed, and the admin connection does not tell
    // the window about it, so only a reload brings it into the tree.
    w.Navigator->Model()->Reload(events);
    // Searches anew from the root on each try, since the reload replaces the nodes. If the wait
    // runs out, the index stays invalid and the assertion below stops the test.
    const QModelIndex once = [&] {
        QModelIndex found;
        waitUntil([&] { return (found = child(node({other, "Events"}), "once")).isValid(); });
        return found;
    }();
    ASSERT_TRUE(once.isValid());
    w.trvObjects->setCurrentIndex(once);
    run("actEditSource");
    TfrmEventManager* e = nullptr;
    // The first editor was closed but may still be a child of the window, so the search goes by
    // event name instead of taking the first one found.
    ASSERT_TRUE(waitUntil([&] {
        for (auto* candidate : w.findChildren<TfrmEventManager*>())
            if (candidate->DEvent() == "once" && candidate->isVisible())
                e = candidate;
        return e != nullptr;
    }));
    EXPECT_TRUE(e->cxrdiAt->isChecked());
    EXPECT_EQ(e->cxedCurrent->text(), "2030-01-02 03:04:05");
    // The catalogue stores only the resulting moment of a one-time event. An interval filled in
    // here would be added to that moment on saving and move the event.
    EXPECT_EQ(e->cxedinterval->text(), "");
    EXPECT_EQ(e->cxcoboInterval->currentIndex(), -1);
    EXPECT_FALSE(e->cxeditEvery->isEnabled());
    e->cxmemoComment->setPlainText("later");
    ASSERT_TRUE(e->btnOkClick());
    // Only the comment differs from what was created: the time is unchanged, and the status is
    // ENABLED because the CREATE named none.
    EXPECT_EQ(event(other, "once"), "ONE TIME|2030-01-02 03:04:05|||||ENABLED|PRESERVE|later");
    e->close();
}

// No such library exists, so the server has to refuse the CREATE. The test checks the dialog's own
// messages first, then that the server's message is shown and no function is left behind.
TEST_F(ObjectDialogs, UdfManagerShowsTheServersRefusalAndKeepsTheDialogOpen)
{
    bool ran = false;
    onDialog = [&](QDialog& dialog) {
        auto& d = dynamic_cast<TformUDF&>(dialog);
        ran = true;
        EXPECT_FALSE(d.btnOk->isEnabled());
        // Called directly although the button is off, to show that the handler checks the name
        // itself.
        d.btnOkClick();
        d.edName->setText("odl_udf");
        EXPECT_TRUE(d.btnOk->isEnabled());
        d.btnOkClick();
        EXPECT_EQ(errors.texts(), (QStringList{"Missing name.", "Missing library."}));
        // Drops the two input messages, so the single entry expected after the dialog can only be
        // the server's.
        errors.clear();
        d.rxFilename->setText("/x/y/libodl_none.so");
        d.coboretuns->setCurrentText("Real");
        d.pacoUDF->setCurrentIndex(1);
        EXPECT_EQ(d.fraSQL->SynecSQL->Text(), "CREATE FUNCTION `odl_udf` RETURNS REAL SONAME 'libodl_none.so'");
        d.btnOkClick();
        EXPECT_FALSE(d.DUDFState());
        EXPECT_NE(d.result(), QDialog::Accepted);
    };
    run("actNewUdf");
    ASSERT_TRUE(ran);
    ASSERT_EQ(errors.texts().size(), 1);
    EXPECT_TRUE(errors.texts()[0].contains("libodl_none.so")) << errors.texts()[0].toStdString();
    EXPECT_EQ(value("SELECT COUNT(*) FROM mysql.func WHERE name = 'odl_udf'"), "0");
}

// Changing a function takes a DROP followed by a CREATE, so a failure between the two could lose
// it. The test records the statements sent for both kinds of failure.
TEST_F(ObjectDialogs, UdfEditLoadsTheCatalogueRowAndNeverLosesTheOldFunction)
{
    // A catalogue row; no library exists here, so the DROP's outcome is chosen by the test (the
    // server would drop the row) and each CREATE is refused by the server.
    const QString name = "odl_f_" + db.section('_', 1, 1);
    // Return code 4 has to show up as Decimal in the dialog, and 'aggregate' as the ticked box.
    admin.ExecSQL("INSERT INTO mysql.func VALUES (" + admin.QuoteString(name) + ", 4, 'libodl.so', 'aggregate')");
    // Removes the row even when an assertion ends the test early. It is a local of the test body,
    // so it runs before TearDown, while the admin connection is still there.
    struct Cleanup {
        TMyConnection& c;
        QString name;
        ~Cleanup() { c.ExecSQL("DELETE FROM mysql.func WHERE name = " + c.QuoteString(name)); }
    } cleanup{admin, name};

    QStringList sent;
    const auto edit = [&](bool dropSucceeds) {
        sent.clear();
        onDialog = [&](QDialog& dialog) {
            auto& d = dynamic_cast<TformUDF&>(dialog);
            d.LoadFunction();
            EXPECT_EQ(d.edName->text(), name);
            EXPECT_EQ(d.rxFilename->text(), "libodl.so");
            EXPECT_EQ(d.coboretuns->currentText(), "Decimal");
            EXPECT_TRUE(d.chkAggrgate->isChecked());
            EXPECT_FALSE(d.btnOk->isEnabled());
            // Records every statement in order. The DROP is answered with the chosen outcome
            // without reaching the server, while everything else really runs.
            d.RunSql = [&](const QString& sql) {
                sent << sql;
                return sql.startsWith("DROP") ? dropSucceeds : RunStatement(sql);
            };
            d.rxFilename->setText("libodl2.so");
            d.btnOkClick();
            EXPECT_FALSE(d.DUDFState());
            EXPECT_NE(d.result(), QDialog::Accepted);
        };
        w.Navigator->Openers.OpenUdf(name);
    };
    // A failed DROP stops there.
    edit(false);
    EXPECT_EQ(sent.join(" | "), "DROP FUNCTION `" + name + "`");
    // A refused CREATE after the DROP puts the old definition back.
    edit(true);
    EXPECT_EQ(sent.join(" | "), "DROP FUNCTION `" + name + "` | CREATE AGGREGATE FUNCTION `" + name
                                    + "` RETURNS DECIMAL SONAME 'libodl2.so' | CREATE AGGREGATE FUNCTION `" + name
                                    + "` RETURNS DECIMAL SONAME 'libodl.so'");
    // Putting the old definition back must not hide why the new one was refused.
    EXPECT_TRUE(errors.texts().join("\n").contains("libodl2.so"));
}

// A table name alone can fit several databases. With two holders the choice is left to a dialog,
// whose answer becomes the return value.
TEST_F(ObjectDialogs, ObjectFromDbAsksWhenSeveralDatabasesHoldTheTable)
{
    // Named after this test's database: the other tests of the suite run meanwhile with
    // databases of their own.
    const QString both = "tb_" + db;
    admin.ExecSQL("CREATE TABLE " + ident(db) + "." + ident(both) + " (a INT)");
    admin.ExecSQL("CREATE TABLE " + ident(other) + "." + ident(both) + " (a INT)");
    QStringList offered;
    bool accept = true;
    onDialog = [&](QDialog& dialog) {
        auto& d = dynamic_cast<TformObjFromDb&>(dialog);
        EXPECT_EQ(d.windowTitle(), "Objects from MySQL Server");
        offered.clear();
        for (int i = 0; i < d.cobodb->count(); ++i)
            offered << d.cobodb->itemText(i);
        // The first entry is preselected. The next line picks `other` by name, so the result does
        // not depend on which database happens to come first.
        EXPECT_EQ(d.cobodb->currentIndex(), 0);
        d.cobodb->setCurrentText(other);
        accept ? d.accept() : d.reject();
    };
    EXPECT_EQ(w.ObjectFromDb(both), other);
    // Both lists are sorted because the order in which the databases are offered is not part of
    // the check.
    offered.sort();
    QStringList holders{db, other};
    holders.sort();
    EXPECT_EQ(offered, holders);
    accept = false;
    // Cancelling the dialog gives an empty name, which a caller can tell from any real database.
    EXPECT_EQ(w.ObjectFromDb(both), "");
}

} // namespace
