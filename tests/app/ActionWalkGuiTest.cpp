// Every command a user can see in the main window does something: the window is connected to
// the test server with a table selected in the navigator and an SQL document open, and each
// visible, enabled action of the menus, the toolbars and the navigator's menu is triggered.
// A modal dialog it opens is closed at once. The walk fails on an action that opens nothing,
// changes nothing and says nothing, unless it is listed below with its reason.
#include "app/Formppal.h"
#include "app/Navigator.h"
#include "app/NavigatorModel.h"
#include "data/FramecxList.h"
#include "designers/FormConstraintManager.h"
#include "designers/FormIndexManager.h"
#include "designers/FormTrgMgr.h"
#include "driver/MyConnection.h"
#include "driver/MySQLMonitor.h"
#include "editor/FormSQLEditor.h"
#include "editor/FrameecSQL.h"
#include "session/ErrorReport.h"
#include "ServerWindowTest.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QSet>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolBar>
#include <QTreeView>
#include <QTreeWidget>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using testsupport::child;
using testsupport::waitUntil;

// Gives each test a database of its own with a small table t1, and a connected main window whose
// questions and dialogs are replaced by hooks. The hooks note what they were asked in `told` and
// `opened` and return at once, so a test can run commands without a person answering.
class ActionWalk : public ServerWindowTest {
protected:
    void SetUp() override
    {
        TESSALY_REQUIRE_MARIADB();
        openAdmin();
        db = testenv::uniqueDatabaseName("walk");
        for (const QString& sql : {"CREATE DATABASE `" + db + "`",
                                   "CREATE TABLE `" + db + "`.t1 (id INT PRIMARY KEY, c INT, d VARCHAR(20)) ENGINE=InnoDB",
                                   "INSERT INTO `" + db + "`.t1 VALUES (1, 10, 'a'), (2, 20, 'b')"})
            admin.ExecSQL(sql);
        showWindow();
        const auto said = [this](const QString& text) { told << text; };
        // The answer is no, so a command that asks before it destroys something is noted as having
        // spoken while the table the tests rely on stays.
        w.AskConfirmation = [this](const QString& q) {
            told << q;
            return false;
        };
        w.ShowInformation = said;
        w.AskYesNoCancel = [this](const QString& q) {
            told << q;
            return 0;
        };
        // Only the filter is noted and no name is given back, so no real file dialog opens and no
        // file is chosen.
        w.AskFileName = [this](const QString& filter, const QString&, const QString&, bool) {
            told << "file dialog " + filter;
            return QString();
        };
        // The dialog is noted by title and class but not run. Tests that want to work in a dialog
        // put their own function here.
        w.RunObjectDialog = [this](QDialog& d) { opened << d.windowTitle() + " (" + d.metaObject()->className() + ")"; };
        // This is a copy: replacing RunObjectDialog later leaves the tool dialogs with the noting
        // hook.
        w.RunToolDialog = w.RunObjectDialog;
        w.ConnectDialog = [this] { opened << "Connection Manager"; };
        w.SelectDatabase = [this] { return db; };
        // Connecting comes last, when the hooks are in place, so whatever it asks reaches them. A
        // failure here keeps the test body from running.
        ASSERT_TRUE(connectWindow(db));
    }
    void TearDown() override
    {
        // TearDown also runs when SetUp stopped early, possibly before the admin connection was
        // open.
        if (admin.Connected())
            admin.ExecSQL("DROP DATABASE IF EXISTS `" + db + "`");
    }

    QString db;
    // `told` holds questions and messages, `opened` the dialogs that were asked for; both grow
    // until a test clears them.
    QStringList told, opened;
};

/// What a user could see change.
struct Snapshot {
    // The observed state as texts in a fixed order. Two snapshots are equal when the lists are, so
    // one more window or a single changed value is enough to tell them apart.
    QStringList items;
    bool operator==(const Snapshot&) const = default;
};

} // namespace

// Collects the reachable actions once, then for each one rebuilds the same scene, takes a
// snapshot, triggers it and looks for any effect: a noted message or dialog, an error, a statement
// sent, a navigator signal or a changed snapshot. Actions without effect are gathered and reported
// together at the end, so one failure does not hide the others.
TEST_F(ActionWalk, EveryVisibleCommandOpensChangesOrSaysSomething)
{
    // Left inert on purpose, each for its reason.
    const QHash<QString, QString> inert{
        {"actMessage", "\"Database group message\": the workgroup commands have no command of their own"},
        {"actUserMessage", "\"User message\": the workgroup commands have no command of their own"},
        {"Workgroup Enable", "the workgroup switch has no command of its own"},
    };
    // Not triggered here: they end what the walk needs; checked after it.
    const QSet<QString> last{"actExit", "actConect", "actDisconect"};

    // The SQL document the editing commands work on, and the table selected in the navigator.
    TformSQLEditor* doc = w.NewSQLEditor();
    ASSERT_TRUE(doc);
    // The pointer turns null if an action gets the window deleted, which the loop checks before it
    // uses the document again.
    QPointer<QMdiSubWindow> docWindow = w.mdiArea->activeSubWindow();
    TSynMemo* memo = doc->fraecSQL->SynecSQL;
    const QString text = "/* the rows\n   of t1 */\nselect c, id\n  from t1\n where id = 1;\n/* second\n   one */\n";
    const QModelIndex table = node({db, "Tables", "t1"});
    ASSERT_TRUE(table.isValid());

    // Pages handed to the desktop's browser count as opened: a stand-in for xdg-open notes them.
    QTemporaryDir bin;
    ASSERT_TRUE(bin.isValid());
    // The script appends one line to this file per call, so the number of line ends is the number
    // of pages handed over.
    const QString handed = bin.filePath("handed");
    {
        QFile script(bin.filePath("xdg-open"));
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write(("#!/bin/sh\necho \"$@\" >> '" + handed + "'\n").toUtf8());
        // Closing writes the buffered text out before anything can run the script; the execute
        // permission set next is what lets it be started.
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    const QByteArray path = qgetenv("PATH");
    // Placed in front of the old PATH, the script is found before an installed xdg-open. The old
    // value is kept to be put back at the end.
    qputenv("PATH", QFile::encodeName(bin.path()) + ":" + path);
    // Until the first page is handed over there is no file to open, and the count is 0.
    const auto handedCount = [&handed] {
        QFile f(handed);
        return f.open(QIODevice::ReadOnly) ? f.readAll().count('\n') : 0;
    };

    // Statements sent count as a change.
    int statements = 0;
    w.MydacMonitor->OnSQL = [&statements](const TMyConnection*, const QString&, TMonitorFlag) { ++statements; };
    w.MydacMonitor->SetActive(true);
    // Rows added or removed and data changed in the navigator's model all count. The dataChanged
    // signal has other parameters than the two row signals, so it cannot share their loop.
    int modelSignals = 0;
    for (auto sig : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
        QObject::connect(model(), sig, &w, [&modelSignals] { ++modelSignals; });
    QObject::connect(model(), &QAbstractItemModel::dataChanged, &w, [&modelSignals] { ++modelSignals; });

    // A modal dialog is noted and closed.
    QTimer closer;
    // A modal dialog runs its own event loop inside trigger(), which does not return until the
    // dialog ends. The timer keeps firing in that loop and closes the dialog from there, about 20
    // ms after it appears.
    closer.setInterval(20);
    QObject::connect(&closer, &QTimer::timeout, [this] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            opened << modal->windowTitle() + " (" + modal->metaObject()->className() + ")";
            // Ending a dialog as rejected takes its cancel path, so it does not carry out its
            // work; a modal window of another kind is just closed.
            if (auto* d = qobject_cast<QDialog*>(modal))
                d->done(QDialog::Rejected);
            else
                modal->close();
        }
    });
    closer.start();

    // Taken with the document already open: top-level windows that become visible later and are
    // not in this list are closed before the next action.
    const QList<QWidget*> baseTopLevels = QApplication::topLevelWidgets();
    const auto snapshot = [&]() {
        QStringList s;
        s << w.windowTitle() << QApplication::clipboard()->text();
        for (QMdiSubWindow* sub : w.mdiArea->subWindowList())
            s << sub->windowTitle() + QString(" %1 %2 %3 %4")
                                          .arg(sub->geometry().x())
                                          .arg(sub->geometry().y())
                                          .arg(sub->geometry().width())
                                          .arg(sub->isMinimized());
        // The address tells windows apart that share a title, so a mere switch between them shows
        // as a change.
        s << QString::number(quintptr(w.mdiArea->activeSubWindow()));
        // Hidden top-level widgets are left out, since a user could not see them.
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->isVisible())
                s << "top " + QString::number(quintptr(top));
        for (QToolBar* bar : w.findChildren<QToolBar*>(Qt::FindDirectChildrenOnly))
            s << bar->objectName() + (bar->isVisible() ? " shown" : " hidden");
        s << QString::number(w.paneOut->isVisible()) << QString::number(w.paneSideBar->isVisible());
        s << QString::number(w.intmsBar->currentIndex());
        s << memo->Text();
        int l1, i1, l2, i2;
        memo->getSelection(&l1, &i1, &l2, &i2);
        int line, index;
        memo->getCursorPosition(&line, &index);
        s << QString("sel %1 %2 %3 %4 at %5 %6").arg(l1).arg(i1).arg(l2).arg(i2).arg(line).arg(index);
        s << QString("wrap %1 ws %2 eol %3 fold %4 numbers %5 zoom %6")
                 .arg(memo->wrapMode())
                 .arg(memo->whitespaceVisibility())
                 .arg(memo->eolVisibility())
                 .arg(memo->folding())
                 .arg(memo->marginWidth(0))
                 .arg(memo->SendScintilla(QsciScintillaBase::SCI_GETZOOM));
        QString lines;
        for (int l = 0; l < memo->lines(); ++l)
            lines += memo->SendScintilla(QsciScintillaBase::SCI_GETLINEVISIBLE, l) ? 'v' : 'h';
        s << lines;
        s << w.trvObjects->currentIndex().data().toString();
        // Names put on the list of objects and pages handed to the browser leave no trace in the
        // widgets above, so they are added here.
        s << w.ObjectNames.join(',') << QString::number(handedCount());
        return Snapshot{s};
    };

    // Every action a user can reach: menus (their submenus too), toolbars, the navigator's menu.
    QList<QAction*> reachable;
    // Takes an action into the list unless it is a separator or merely opens a submenu; the
    // submenu's own entries come in through the loop over all menus.
    const auto add = [&](QAction* a) {
        if (!a || a->isSeparator() || a->menu())
            return;
        // A menu's own caption of an action stands for the action.
        const QString n = a->objectName();
        // The last part of the name is cut off, so a name such as actX_menu leads to the action
        // actX. Earlier underscores stay in the name.
        if (n.endsWith("_menu") || n.endsWith("_nav"))
            a = w.Action(n.section('_', 0, -2));
        // An action found in both a menu and a toolbar is walked once; a lookup that gave nothing
        // is dropped.
        if (a && !reachable.contains(a))
            reachable << a;
    };
    for (QMenu* menu : w.menuBar()->findChildren<QMenu*>())
        for (QAction* a : menu->actions())
            add(a);
    for (QToolBar* bar : w.findChildren<QToolBar*>(Qt::FindDirectChildrenOnly))
        if (bar->objectName() != "tbtMdi")
            for (QAction* a : bar->actions())
                add(a);
    // Which entries the navigator's menu shows can depend on the selected node, so the table is
    // selected and the menu updated before its visible entries are read.
    w.trvObjects->setCurrentIndex(table);
    w.Navigator->UpdatePopup();
    if (auto* popup = w.Navigator->findChild<QMenu*>("tbppMenuNav"))
        for (QAction* a : popup->actions())
            if (a->isVisible())
                add(a);
    // Without a lower bound, a mistake in the collecting above would leave little or nothing to
    // walk and the test would still pass.
    ASSERT_GT(reachable.size(), 100);

    QStringList walked, failures, skipped;
    for (QAction* a : std::as_const(reachable)) {
        // An action without an object name goes by its caption, so the lists above may hold
        // either.
        const QString name = a->objectName().isEmpty() ? a->text() : a->objectName();
        if (last.contains(name))
            continue;
        // The scene: the document in front with its text, a selection, one step to undo and
        // one to redo; the table selected; the clipboard holding a marker.
        for (QMdiSubWindow* sub : w.mdiArea->subWindowList())
            if (sub != docWindow)
                sub->close();
        // Windows that the previous action left open would otherwise be part of the next scene.
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->isVisible() && !baseTopLevels.contains(top))
                top->close();
        // An earlier action may have hidden a toolbar or the side bar; both are brought back so
        // that each action starts from the same view.
        for (QToolBar* bar : w.findChildren<QToolBar*>(Qt::FindDirectChildrenOnly))
            if (bar->objectName() != "tbtMdi")
                bar->show();
        if (!w.paneSideBar->isVisible())
            w.ToggleSideBar();
        w.intmsBar->setCurrentIndex(0);
        ASSERT_TRUE(docWindow) << "the SQL document was closed before " << name.toStdString();
        docWindow->showMaximized();
        w.mdiArea->setActiveSubWindow(docWindow);
        memo->SetText(text, true);
        memo->insertAt("x", 4, 0);
        memo->undo();
        // The second comment folded, the first one open, a word of it selected.
        memo->SendScintilla(QsciScintillaBase::SCI_COLOURISE, 0UL, -1L);
        // foldLine toggles, so a comment still folded from the round before would be opened by it;
        // expanding everything first makes the result the same each time.
        memo->SendScintilla(QsciScintillaBase::SCI_FOLDALL, 1UL); // SC_FOLDACTION_EXPAND
        memo->foldLine(5);
        memo->setSelection(0, 3, 0, 6);
        // Commands may have filled these lists, and the snapshot includes the names.
        w.ObjectNames.clear();
        w.ObjectKinds.clear();
        memo->setFocus();
        // With a known text that is not the selection, a copy changes the clipboard and so the
        // snapshot.
        QApplication::clipboard()->setText("walk marker");
        // Looked up afresh in each round, because a plain model index does not survive a reload of
        // the navigator. It also shows that the last action left the table in place.
        const QModelIndex t1 = node({db, "Tables", "t1"});
        ASSERT_TRUE(t1.isValid()) << "the table is gone after " << name.toStdString();
        w.trvObjects->setCurrentIndex(t1);
        w.Navigator->UpdatePopup();
        QTest::qWait(10);

        // Checked only now, since the scene decides what is enabled. An action passed over here is
        // no failure by itself; the named list after the loop guards the important ones.
        if (!a->isVisible() || !a->isEnabled()) {
            skipped << name;
            continue;
        }
        walked << name;
        // The snapshot and the resets come right before the trigger, so statements and signals
        // caused by building the scene are not credited to the action.
        const Snapshot before = snapshot();
        told.clear();
        opened.clear();
        errors.clear();
        statements = 0;
        modelSignals = 0;
        a->trigger();
        QTest::qWait(60);
        // What answers late (a page handed over, names read in the background) has a moment more.
        const auto didSomething = [&] {
            // The snapshot stands last because it is the costly test and is skipped once a cheaper
            // one has answered.
            return !told.isEmpty() || !opened.isEmpty() || !errors.texts().isEmpty() || statements > 0
                   || modelSignals > 0 || snapshot() != before;
        };
        // An immediate effect passes at once; otherwise the test is repeated for up to 1500 ms
        // before the action counts as doing nothing.
        const bool did = didSomething() || waitUntil(didSomething, 1500);
        // Keeps the list of exceptions honest: an entry that has gained an effect fails until it
        // is removed.
        if (did && inert.contains(name))
            ADD_FAILURE() << name.toStdString() << " does something now: take it off the inert list";
        if (!did && !inert.contains(name))
            failures << name + " (" + a->text() + ")";
    }
    EXPECT_TRUE(failures.isEmpty()) << "opened nothing, changed nothing, said nothing:\n"
                                    << failures.join('\n').toStdString();
    // These must have been visible and enabled in the scene and really triggered; otherwise they
    // could be skipped without notice.
    for (const char* named : {"actIndex", "actConstraint", "actNewTrigger", "ecCustomizeEditorOptionsAction1",
                              "ecCustomizeKeyMappingAction1", "ecCustomizeSyntaxHighlightingAction1",
                              "ecCustomizeAutoReplace1", "tbiSubHelp", "WindowTileVertical1", "actQueryBuilder",
                              "actExportData", "actImportData"})
        EXPECT_TRUE(walked.contains(named)) << named;

    // The commands that end the session and the window.
    w.Action("actDisconect")->trigger();
    EXPECT_FALSE(w.MydacSession->Connected());
    // Cleared so that the comparison below sees just what the connect command opened; its hook
    // notes the request without connecting.
    opened.clear();
    w.Action("actConect")->trigger();
    EXPECT_EQ(opened, QStringList{"Connection Manager"});
    doc->AskSave = [](const QString&) { return 0; }; // leave the changed text unsaved
    w.Action("actExit")->trigger();
    // The window may close only after the event loop has run, so this waits up to 3 seconds.
    EXPECT_TRUE(waitUntil([&] { return !w.isVisible(); }, 3000));
    closer.stop();
    // The environment belongs to the whole process, so later tests need the old PATH back.
    qputenv("PATH", path);
}

// Drives three managers through the main window's commands: an index, a trigger and a unique key
// on t1. In each case the replaced RunObjectDialog fills in the dialog and applies it in place of
// a user, and the test then waits for the navigator to list the new object.
TEST_F(ActionWalk, CreateMenuOpensTheKeyAndTriggerManagersAndTheNavigatorShowsTheirWork)
{
    // New index from the table's Index folder: the manager starts on that table.
    const QModelIndex indexFolder = node({db, "Tables", "t1", "Index"});
    ASSERT_TRUE(indexFolder.isValid());
    w.trvObjects->setCurrentIndex(indexFolder);
    w.RunObjectDialog = [this](QDialog& d) {
        // The cast to a reference throws if the command opened another kind of dialog, which fails
        // the test.
        auto& mgr = dynamic_cast<TformIndexManager&>(d);
        EXPECT_EQ(mgr.cobodb->currentText(), db);
        EXPECT_EQ(mgr.coboTable->currentText(), "t1");
        mgr.edIndexName->setText("ix_c");
        mgr.coboType->setCurrentIndex(1);
        // Columns are found by the name in column 1 of the list, and column 0 carries the check
        // box.
        for (int i = 0; i < mgr.fraFields->Count(); ++i)
            if (QTreeWidgetItem* row = mgr.fraFields->cxtrData->topLevelItem(i); row->text(1) == "c")
                row->setCheckState(0, Qt::Checked);
        mgr.ShowInfo = [this](const QString& text) { told << text; };
        EXPECT_TRUE(mgr.Apply()) << errors.texts().join('\n').toStdString();
    };
    w.Action("actNewObj")->trigger();
    // An exact match, trailing space included: one further message would fail it too.
    EXPECT_EQ(told, QStringList{"Index ix_c created "});
    EXPECT_TRUE(waitUntil([&] { return child(node({db, "Tables", "t1", "Index"}), "ix_c").isValid(); }));

    // New trigger: the starter body; once made, the Triggers folder lists it.
    w.RunObjectDialog = [this](QDialog& d) {
        auto& mgr = dynamic_cast<TformTrgMgr&>(d);
        // The expected starter text has the line feed before the carriage return, in just this
        // order.
        EXPECT_EQ(mgr.fraWhere->SynecSQL->Text(), "begin \n\rend");
        mgr.edName->setText("t1_bi");
        mgr.cobotrgtime->setCurrentText("BEFORE");
        mgr.cobotrgEvent->setCurrentText("INSERT");
        mgr.fraWhere->SynecSQL->SetText("begin\nset new.c = new.c + 1;\nend");
        EXPECT_TRUE(mgr.Apply()) << errors.texts().join('\n').toStdString();
    };
    // The same command is used as for the index; the selected folder decides which manager it
    // opens.
    w.trvObjects->setCurrentIndex(node({db, "Triggers"}));
    w.Action("actNewObj")->trigger();
    EXPECT_TRUE(waitUntil([&] { return child(node({db, "Triggers"}), "t1_bi").isValid(); }));

    // New constraint: a unique key over d; the table's Index folder shows it.
    w.RunObjectDialog = [this](QDialog& d) {
        auto& mgr = dynamic_cast<TformConstraintManager&>(d);
        EXPECT_EQ(mgr.cobodb->currentText(), db);
        mgr.coboTable->setCurrentText("t1");
        mgr.coboConstraintType->setCurrentIndex(2);
        // Called after the table is chosen, so that the list holds the columns of t1 when the loop
        // looks for d.
        mgr.LoadColumns();
        // Without this flag a list that lacks d would go unnoticed until the key fails to appear.
        bool checked = false;
        for (int i = 0; i < mgr.fraConstraint->Count(); ++i)
            if (QTreeWidgetItem* row = mgr.fraConstraint->cxtrData->topLevelItem(i); row->text(1) == "d") {
                row->setCheckState(0, Qt::Checked);
                checked = true;
            }
        EXPECT_TRUE(checked);
        mgr.ShowInfo = [this](const QString& text) { told << text; };
        EXPECT_TRUE(mgr.Apply()) << errors.texts().join('\n').toStdString();
    };
    w.Action("actConstraint")->trigger();
    // The test types no name for the key and expects it under d: MySQL names an unnamed unique key
    // after its first column.
    EXPECT_TRUE(waitUntil([&] { return child(node({db, "Tables", "t1", "Index"}), "d").isValid(); }));
}

// Runs a USE statement from an SQL document and checks that the window's caption and the navigator
// follow it to the other database.
TEST_F(ActionWalk, UseInAnEditorMovesTheCaptionAndTheNavigatorsCurrentDatabase)
{
    const QString other = db + "_b";
    admin.ExecSQL("CREATE DATABASE `" + other + "`");
    // The database was made on the admin connection, so the navigator has to reload before it can
    // list it.
    model()->Reload(model()->RootIndex());
    ASSERT_TRUE(waitUntil([&] { return model()->DatabaseIndex(other).isValid(); }));
    TformSQLEditor* doc = w.NewSQLEditor("USE `" + other + "`");
    ASSERT_TRUE(doc);
    doc->actRunExecute();
    EXPECT_TRUE(waitUntil([&] { return w.windowTitle().contains(other); })) << w.windowTitle().toStdString();
    EXPECT_EQ(model()->CurrentDatabase(), other);
    // Both sides are checked: the new database takes the mark of the current one and the old
    // database gives it up.
    EXPECT_EQ(model()->DatabaseIndex(other).data(NavRole::Image).toInt(), NavImage::CurrentDatabase);
    EXPECT_EQ(model()->DatabaseIndex(db).data(NavRole::Image).toInt(), NavImage::Database);
    // TearDown drops just `db`, so the second database is removed here.
    admin.ExecSQL("DROP DATABASE `" + other + "`");
}
