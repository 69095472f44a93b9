// The main window starts disconnected; Connect opens the Connection Manager with the stored
// profile selected, and one more Enter connects the session.
#include "SessionTestSupport.h"
#include "app/Formppal.h"
#include "session/ErrorReport.h"
#include "session/FormConnect.h"

#include <QAction>
#include <QApplication>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <gtest/gtest.h>

using namespace sessiontest;

TEST(MainWindowConnect, ConnectOpensTheManagerWithTheProfileSelected)
{
    TESSALY_REQUIRE_MARIADB();
    TempSettings settings;
    ErrorReportCapture errors;
    TConnectionProfile demo = mariaDbProfile();
    demo.Database = "mysql";
    ASSERT_TRUE(SaveProfile("Demo server", demo));

    Tformppal w;
    w.show();
    EXPECT_FALSE(w.MydacSession->Connected());
    EXPECT_TRUE(w.Action("actConect")->isEnabled());

    QString selected;
    QTimer::singleShot(200, [&] {
        auto* dialog = qobject_cast<TformConnect*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        selected = dialog->CurrentProfileName();
        QTest::keyClick(dialog->dxtrAccounts, Qt::Key_Return);
    });
    w.Action("actConect")->trigger();
    EXPECT_EQ(selected, "Demo server");
    EXPECT_TRUE(w.MydacSession->Connected()) << errors.texts().join("\n").toStdString();
    EXPECT_FALSE(w.DSSH());
    EXPECT_FALSE(w.Action("actConect")->isEnabled());
    EXPECT_TRUE(w.windowTitle().contains("@127.0.0.1]"));
    w.DisconnectSession();
    EXPECT_FALSE(w.MydacSession->Connected());
}
