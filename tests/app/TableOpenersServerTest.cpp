// The navigator's table and view openers in the main window: one window per object, brought
// to the front when opened again.
#include "app/Formppal.h"
#include "app/Navigator.h"
#include "data/FrameData.h"
#include "data/GridModel.h"
#include "designers/FormData.h"
#include "designers/FormTrgMgr.h"
#include "driver/MyConnection.h"
#include "editor/FrameecSQL.h"
#include "session/ErrorReport.h"
#include "ServerTestSupport.h"

#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

// Opens a table, a view and the trigger editor in a real main window on a scratch database. Each
// test creates its database through `admin` and drops it at the end, after the inner block has
// destroyed the window. ErrorReportCapture is created before the window and outlives it, so it
// also collects what is reported while the window closes. The first test follows a table window
// from opening to closing; the second counts the reports around a failed trigger save.
TEST(TableOpeners, OneWindowPerObjectBroughtToTheFront)
{
    TESSALY_REQUIRE_MARIADB();
    const testenv::MariaDb m = testenv::mariaDb();
    const QString db = testenv::uniqueDatabaseName("open");
    TMyConnection admin;
    testsupport::openAs(admin, m);
    admin.ExecSQL("CREATE DATABASE `" + db + "`");
    // A reserved word as table name and a blank in a column name: both work only where names are
    // quoted.
    admin.ExecSQL("CREATE TABLE `" + db + "`.`select` (id INT PRIMARY KEY, `na me` VARCHAR(20))");
    admin.ExecSQL("INSERT INTO `" + db + "`.`select` VALUES (1, 'Ana'), (2, 'O''Brien')");
    admin.ExecSQL("CREATE VIEW `" + db + "`.`v` AS SELECT `na me` FROM `" + db + "`.`select`");
    ErrorReportCapture errors;
    {
        Tformppal w;
        w.resize(1280, 800);
        w.show();
        ASSERT_TRUE(w.ConnectSession(m.host, m.port, m.user, m.password, db));
        auto* area = w.findChild<QMdiArea*>(QStringLiteral("mdiArea"));
        ASSERT_TRUE(area);
        w.Navigator->Openers.OpenTable(db, QStringLiteral("select"));
        w.Navigator->Openers.OpenView(db, QStringLiteral("v"));
        ASSERT_EQ(area->subWindowList().size(), 2);
        // The view was opened last and is in front. Opening the table again must leave the count
        // at 2 and make the table's window the active one, which the lines below read.
        w.Navigator->Openers.OpenTable(db, QStringLiteral("select"));
        ASSERT_EQ(area->subWindowList().size(), 2);
        auto* doc = qobject_cast<TformData*>(area->activeSubWindow()->widget());
        ASSERT_TRUE(doc);
        EXPECT_EQ(doc->DTable(), QStringLiteral("select"));
        EXPECT_EQ(area->activeSubWindow()->windowTitle(), "TABLE [ `" + db + "`.`select` ]");
        // The rows may arrive after the window has opened. This waits at most 100 times 50 ms,
        // about five seconds, and leaves the verdict to the check after it.
        for (int i = 0; i < 100 && doc->FraData->model()->rowCount() < 2; ++i)
            QTest::qWait(50);
        EXPECT_EQ(doc->FraData->model()->rowCount(), 2);
        // Row 1 counted from 0 is the second of two rows, hence "Record 2 / 2" in the label.
        doc->FraData->tableView()->setCurrentIndex(doc->FraData->model()->index(1, 1));
        QTest::qWait(50);
        EXPECT_EQ(doc->lblrecord->text(), QStringLiteral("Record 2 / 2"));
        // Takes pictures only when the variable holds a file path; the further pictures add a
        // suffix to that path. Nothing in this block is checked, so the test's result does not
        // depend on it.
        if (const QByteArray shot = qgetenv("TESSALY_TABLE_SHOT"); !shot.isEmpty())
        {
            const QString path = QString::fromLocal8Bit(shot);
            w.grab().save(path);
            doc->pacoTabs->setCurrentWidget(doc->tabColumns);
            w.grab().save(path + QStringLiteral("-columns.png"));
            doc->pacoTabs->setCurrentWidget(doc->tabScript);
            w.grab().save(path + QStringLiteral("-script.png"));
            TformTrgMgr trg(w.MydacSession, &w);
            trg.setDdb(db);
            trg.setDTable(QStringLiteral("select"));
            trg.show();
            QTest::qWait(50);
            trg.grab().save(path + QStringLiteral("-trg.png"));
        }
        EXPECT_TRUE(w.Action("EditPaste")->isEnabled());  // the edit menu follows the table window
        area->closeAllSubWindows();
        EXPECT_TRUE(area->subWindowList().isEmpty());
        // Lets the event loop run before the action's state is read again.
        QTest::qWait(50);
        EXPECT_FALSE(w.Action("EditPaste")->isEnabled());
    }
    admin.ExecSQL("DROP DATABASE `" + db + "`");
}

TEST(TableOpeners, AFailedTriggerSaveIsReportedOnce)
{
    TESSALY_REQUIRE_MARIADB();
    const testenv::MariaDb m = testenv::mariaDb();
    const QString db = testenv::uniqueDatabaseName("trg");
    TMyConnection admin;
    testsupport::openAs(admin, m);
    admin.ExecSQL("CREATE DATABASE `" + db + "`");
    admin.ExecSQL("CREATE TABLE `" + db + "`.`t` (a INT)");
    ErrorReportCapture errors;
    {
        Tformppal w;
        ASSERT_TRUE(w.ConnectSession(m.host, m.port, m.user, m.password, db));
        TformTrgMgr trg(w.MydacSession, &w);
        trg.setDdb(db);
        trg.setDTable(QStringLiteral("t"));
        trg.edName->setText(QStringLiteral("bad"));
        // Table t has the single column a, so the server refuses this trigger body.
        trg.fraWhere->SynecSQL->SetText(QStringLiteral("SET NEW.no_such_column = 1"));
        // The failure comes back as false and not as an exception.
        EXPECT_FALSE(trg.Apply());
        // One box for one error: the main window's handler is not shown it as well.
        ASSERT_EQ(errors.texts().size(), 1) << errors.texts().join("\n").toStdString();
        EXPECT_TRUE(errors.texts().first().contains("no_such_column")) << errors.texts().first().toStdString();
        // The main window's handler is back for the next statement.
        try {
            // Another failing statement, run straight on the window's session. Whether it throws
            // does not matter here; what counts is that the handler adds a second report to the
            // one from Apply.
            w.MydacSession->ExecSQL(QStringLiteral("SELECT no_such_column FROM t"));
        } catch (const std::exception&) {
        }
        EXPECT_EQ(errors.texts().size(), 2);
    }
    admin.ExecSQL("DROP DATABASE `" + db + "`");
}
