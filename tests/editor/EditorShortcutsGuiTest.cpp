// Keys shown in the menus work wherever their menu items work: in the SQL text (the editor
// component takes keys of its own) and in the results grid (which has keys of its own too).
#include "app/Formppal.h"
#include "data/FrameData.h"
#include "editor/FormSQLEditor.h"
#include "editor/FrameecSQL.h"

#include <QAction>
#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Every test starts with a shown main window and one SQL editor opened through its own action, as
// a user would open it.
class ShortcutTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        w.resize(1000, 700);
        w.show();
        // Any question is answered with No, so a document that closes with changed text cannot
        // stop the test at a dialog.
        w.AskYesNoCancel = [](const QString&) { return 7; /* No */ };
        // Shortcuts fire only in the active window, so the window must be activated before any key
        // is sent.
        QApplication::setActiveWindow(&w);
        w.Action(QStringLiteral("actSqlEditor"))->trigger();
        doc = qobject_cast<TformSQLEditor*>(w.mdiArea->subWindowList().last()->widget());
        ASSERT_TRUE(doc);
        QApplication::processEvents();
    }
    // An ASSERT here ends this helper only, not the test that called it. The failure is still
    // recorded.
    void focus(QWidget* widget)
    {
        widget->setFocus();
        QApplication::processEvents();
        ASSERT_EQ(QApplication::focusWidget(), widget);
    }
    int documents() const { return int(w.mdiArea->subWindowList().size()); }

    Tformppal w;
    // Belongs to its subwindow, not to the fixture, so it must not be used after the document has
    // been closed.
    TformSQLEditor* doc = nullptr;
};

} // namespace

TEST_F(ShortcutTest, FormatCodeKeyInTheSqlText)
{
    TSynMemo* memo = doc->fraecSQL->SynecSQL;
    memo->SetText(QStringLiteral("select a,b from t where a=1"));
    focus(memo);
    auto* format = doc->findChild<QAction*>(QStringLiteral("actFormat"));
    ASSERT_TRUE(format);
    // Exactly one trigger is expected: 0 would mean that the editor component consumed the key,
    // and 2 that it was handled twice.
    QSignalSpy fired(format, &QAction::triggered);
    QTest::keyClick(memo, Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(fired.count(), 1);
}

TEST_F(ShortcutTest, NewDocumentKeyFromTheTextAndFromTheGrid)
{
    QAction* newEditor = w.Action(QStringLiteral("actSqlEditor"));
    ASSERT_FALSE(newEditor->shortcut().isEmpty());
    // The key is read from the action, so the test follows a changed shortcut. An empty one is
    // ruled out above, as it would send nothing.
    const QKeySequence key = newEditor->shortcut();
    const int before = documents();
    focus(doc->fraecSQL->SynecSQL);
    QTest::keySequence(QApplication::focusWidget(), key);
    EXPECT_EQ(documents(), before + 1);

    // The first key press opened another editor, which is now last in the list; its grid is used
    // because the new document is the one in front.
    auto* second = qobject_cast<TformSQLEditor*>(w.mdiArea->subWindowList().last()->widget());
    ASSERT_TRUE(second);
    QTableView* grid = second->fraData->tableView();
    focus(grid);
    QTest::keySequence(grid, key);
    EXPECT_EQ(documents(), before + 2);
}

TEST_F(ShortcutTest, QuitKeyFromTheTextAndFromTheGrid)
{
    QAction* quit = w.Action(QStringLiteral("actExit"));
    ASSERT_FALSE(quit->shortcut().isEmpty());
    QSignalSpy fired(quit, &QAction::triggered);
    focus(doc->fraecSQL->SynecSQL);
    QTest::keySequence(QApplication::focusWidget(), quit->shortcut());
    EXPECT_EQ(fired.count(), 1);
    // Quitting may have closed the window and its documents, so the window is shown and activated
    // again and an editor is opened if none is left. The document is then looked up anew, since
    // doc may no longer exist.
    w.show();
    QApplication::setActiveWindow(&w);
    if (w.mdiArea->subWindowList().isEmpty())
        w.Action(QStringLiteral("actSqlEditor"))->trigger();
    auto* again = qobject_cast<TformSQLEditor*>(w.mdiArea->subWindowList().last()->widget());
    ASSERT_TRUE(again);
    focus(again->fraData->tableView());
    QTest::keySequence(again->fraData->tableView(), quit->shortcut());
    // The spy keeps counting across both parts, so the second press brings the total to 2.
    EXPECT_EQ(fired.count(), 2);
}
