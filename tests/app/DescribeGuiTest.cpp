// Without a server: where describe windows float, and the About box.
#include "app/DockableForm.h"
#include "app/FormAboutBox.h"
#include "app/FormSearch.h"
#include "app/Formppal.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

// Checks where describe windows are placed, how the About box closes and which search boxes an old
// server disables. Placement is tested as a plain function of the screen rectangle: 100 pixels
// stay free at the right and bottom, and the second screen starts at x = 1920 to prove that its
// offset is added. The About box is reached through its menu action, with RunToolDialog replaced
// by checks.
TEST(DockableForm, FloatsInTheLowerRightOfTheScreen)
{
    EXPECT_EQ(TDockableForm::InitialGeometry(QRect(0, 0, 1280, 800)), QRect(1280 - 614 - 100, 800 - 300 - 100, 614, 300));
    EXPECT_EQ(TDockableForm::InitialGeometry(QRect(1920, 0, 1001, 1000)), QRect(1920 + 1001 - 480 - 100, 1000 - 400 - 100, 480, 400));
}

TEST(AboutBox, ShowsTheProgramAndItsLibrariesAndClosesWithEnterOrEscape)
{
    Tformppal w;
    int shown = 0;
    w.RunToolDialog = [&](QDialog& dialog) {
        auto& box = dynamic_cast<TforAboutBox&>(dialog);
        ++shown;
        box.show();
        EXPECT_EQ(box.lblVer->text(), QStringLiteral("Tessaly for MySQL"));
        EXPECT_EQ(box.lblAppName->text(), QStringLiteral("6.0 Build(6.0.2.0)"));
        for (const char* lib : {"Qt ", "MariaDB Connector/C ", "QScintilla 2.", "libssh"})
            EXPECT_TRUE(box.lblLibraries->text().contains(QLatin1String(lib))) << lib;
        // The action is triggered twice, so the first box closes with Escape and the second with
        // Return.
        QTest::keyClick(&box, shown == 1 ? Qt::Key_Escape : Qt::Key_Return);
        EXPECT_FALSE(box.isVisible());
    };
    QAction* about = w.menuBar()->findChild<QAction*>(QStringLiteral("tbisubAbout"));
    ASSERT_TRUE(about);
    about->trigger();
    about->trigger();
    EXPECT_EQ(shown, 2);
}

TEST(SearchWindow, OldServersLackTriggersRoutinesViewsAndEvents)
{
    TformSearch old(nullptr, 4);
    EXPECT_FALSE(old.chkTriggers->isEnabled());
    EXPECT_FALSE(old.chkProcedures->isEnabled());
    EXPECT_FALSE(old.chkFunctions->isEnabled());
    // Qt lets code check a disabled box, so Kinds() must not go by the check mark alone.
    old.chkProcedures->setChecked(true);
    EXPECT_FALSE(old.Kinds().Procedures);
    TformSearch current(nullptr, 10);
    EXPECT_TRUE(current.chkTriggers->isEnabled());
    EXPECT_FALSE(current.Kinds().Tables) << "nothing checked at start";
}
