// Multi replace and the syntax tree in the routine, code and SQL editors, and the view's place
// after Format code, offscreen.
#include "data/FrameData.h"
#include "editor/FormEditorEX.h"
#include "editor/FormMultiReplace.h"
#include "editor/FormProcedureBuilder.h"
#include "editor/FormSQLEditor.h"
#include "editor/FrameecSQL.h"
#include "editor/MemoPopup.h"
#include "editor/SQLEditorHost.h"
#include "editor/SyntaxTreeView.h"
#include "formatter/PLSQLFormatter.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QLabel>
#include <QMainWindow>
#include <QMdiArea>
#include <QSignalSpy>
#include <QTableView>
#include <QMenu>
#include <QSplitter>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Follows a path of action texts parted by ">", one menu level a part, and compares the texts
// exactly. "Toggle>Synchronize Tree" finds Toggle in the menu, steps into its submenu and returns
// the action there. A missing part gives null.
QAction* menuAction(QMenu* menu, const QString& path)
{
    QMenu* in = menu;
    const QStringList parts = path.split(QLatin1Char('>'));
    for (int i = 0; i < parts.size(); ++i) {
        QAction* found = nullptr;
        for (QAction* a : in->actions())
            if (a->text() == parts[i])
                found = a;
        // The last part returns whatever was found, so only the parts before it need a submenu.
        if (!found || i + 1 == parts.size())
            return found;
        in = found->menu();
        if (!in)
            return nullptr;
    }
    // Splitting gives at least one part and the last part returns inside the loop, so this only
    // closes the function for the compiler.
    return nullptr;
}

/// The caption of the tree's current node once the memo's caret notice went round.
QString currentCaption(const QTreeWidget* tree)
{
    QApplication::processEvents();
    // An empty string stands for no current node, which lets the tests compare that state like any
    // caption.
    return tree->currentItem() ? tree->currentItem()->text(0) : QString();
}

// Lists the top level only, so nested nodes do not disturb a comparison.
QStringList topCaptions(const QTreeWidget* tree)
{
    QStringList out;
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        out << tree->topLevelItem(i)->text(0);
    return out;
}

} // namespace

TEST(MultiReplaceMemo, OneUndoStepOnTheTextOrTheSelection)
{
    TSynMemo memo;
    memo.SetText(QStringLiteral("select a from t\nwhere a = 1\n"));
    memo.setCursorPosition(1, 3);
    TMultiReplace r;
    r.Pairs = {{"a", "col"}, {"t", "tab"}};
    // Without whole words the pair for "t" would also change the t inside "select".
    r.Options.WholeWords = true;
    const TMultiReplaceResult result = r.ApplyToMemo(&memo, false);
    // Two single words "a" and one single word "t" make three.
    EXPECT_EQ(result.Count, 3);
    EXPECT_EQ(memo.Text(), QStringLiteral("select col from tab\nwhere col = 1\n"));
    int line = -1, index = -1;
    memo.getCursorPosition(&line, &index);
    EXPECT_EQ(line, 1);
    // A single undo must take back both pairs together, not just the last one.
    memo.undo();
    EXPECT_EQ(memo.Text(), QStringLiteral("select a from t\nwhere a = 1\n"));

    // Only the selected second line.
    memo.setSelection(1, 0, 1, 11);
    // The selection covers the 11 characters of "where a = 1". It holds one "a" and no single "t",
    // and the "a" on the line above lies outside it.
    EXPECT_EQ(r.ApplyToMemo(&memo, true).Count, 1);
    EXPECT_EQ(memo.Text(), QStringLiteral("select a from t\nwhere col = 1\n"));
    memo.undo();
    EXPECT_EQ(memo.Text(), QStringLiteral("select a from t\nwhere a = 1\n"));
}

TEST(MultiReplaceMemo, TheDialogStaysOpenOnAFaultAndRemembersItsPairs)
{
    TSynMemo memo;
    memo.SetText(QStringLiteral("x = 1"));
    {
        TformMultiReplace dialog(&memo);
        // The group is never closed, so as a regular expression this pair is invalid and Run has
        // to refuse it.
        dialog.SetPairs({{"(x", "y"}});
        dialog.chkRegularExpression->setChecked(true);
        EXPECT_FALSE(dialog.Run());
        EXPECT_TRUE(dialog.lblResult->text().startsWith(QStringLiteral("Pair 1"))) << dialog.lblResult->text().toStdString();
        EXPECT_EQ(memo.Text(), QStringLiteral("x = 1"));
        // The first pair puts the captured x back and adds a y. The second is switched off, so the
        // 1 stays and the result is "xy = 1", not "xy = 2".
        dialog.SetPairs({{"(x)", "\\1y"}, {"1", "2", false}});
        EXPECT_TRUE(dialog.Run());
        EXPECT_EQ(memo.Text(), QStringLiteral("xy = 1"));
    }
    // The first dialog is destroyed by now, so the pairs seen here must have been kept outside it,
    // the switched-off one included.
    TformMultiReplace again(&memo);
    const TMultiReplace kept = again.Replacer();
    ASSERT_EQ(kept.Pairs.size(), 2);
    EXPECT_EQ(kept.Pairs[0].Find, QStringLiteral("(x)"));
    EXPECT_FALSE(kept.Pairs[1].Enabled);
    EXPECT_TRUE(kept.Options.RegularExpression);
    // Nothing in this test selects text, so there is no selection to limit the work to.
    EXPECT_FALSE(again.chkSelectionOnly->isEnabled());
}

TEST(EditorTree, TheRoutineEditorShowsItsTreeAndAClickGoesToTheLine)
{
    // Declared before the form, which is given its address, so the buffer is destroyed after the
    // form.
    QBuffer source;
    source.setData("CREATE PROCEDURE p()\nBEGIN\n  SELECT 1;\n  DELETE FROM t;\nEND");
    source.open(QIODevice::ReadOnly);
    TformProcedureBuilder form(nullptr, QString(), QStringLiteral("Procedures"), QString(), true, &source);
    form.resize(1000, 700);
    form.show();
    form.Start();
    // Builds the tree at once instead of waiting for the pause that follows an edit.
    form.SyntaxTreeView->Refresh();
    ASSERT_EQ(form.SyntaxTreeView->topLevelItemCount(), 1);
    EXPECT_TRUE(form.SyntaxTreeView->topLevelItem(0)->text(0).contains(QStringLiteral("CREATE PROCEDURE p")));
    // The second pane of the splitter must have some width. A missing pane would read as 0 here
    // and fail the check instead of reading past the list.
    EXPECT_GT(form.splTree->sizes().value(1), 0);

    // Lines count from 0, so 3 is the DELETE line: CREATE is 0, BEGIN 1 and SELECT 2.
    form.SyntaxTreeView->SelectLine(3);
    QTreeWidgetItem* item = form.SyntaxTreeView->currentItem();
    ASSERT_TRUE(item);
    EXPECT_TRUE(item->text(0).contains(QStringLiteral("DELETE"))) << item->text(0).toStdString();
    TSynMemo* memo = form.frameecSQL->SynecSQL;
    memo->setCursorPosition(0, 0);
    // Item rectangles are in viewport coordinates, which is why the click goes to the viewport and
    // not to the tree itself.
    const QRect rect = form.SyntaxTreeView->visualItemRect(item);
    QTest::mouseClick(form.SyntaxTreeView->viewport(), Qt::LeftButton, {}, rect.center());
    int line = -1, index = -1;
    memo->getCursorPosition(&line, &index);
    EXPECT_EQ(line, 3);

    // Edits reach the tree after a pause.
    memo->SetText(QStringLiteral("SELECT 1;\nSELECT 2;\n"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return form.SyntaxTreeView->topLevelItemCount() == 2; }));

    // Declared after the form, so the menu is deleted first and the form cannot delete it a second
    // time.
    std::unique_ptr<QMenu> menu(form.PopupEditor->Create(&form));
    EXPECT_TRUE(menuAction(menu.get(), QStringLiteral("Multi replace")));
}

TEST(EditorTree, TheCodeEditorTreeFollowsTheCaretWhenSynchronized)
{
    TformEditorEX editor;
    editor.resize(1000, 700);
    editor.show();
    editor.SetDFileType(QStringLiteral(".java"));
    editor.SyntaxMemo->SetText(QStringLiteral("class A {\n  void f() {\n    g();\n  }\n  int h() {\n    return 1;\n  }\n}\n"));
    editor.SyntaxTreeView->Refresh();
    EXPECT_EQ(topCaptions(editor.SyntaxTreeView), QStringList{QStringLiteral("class A")});

    std::unique_ptr<QMenu> menu(editor.CreatePopupMenu());
    QAction* sync = menuAction(menu.get(), QStringLiteral("Toggle>Synchronize Tree"));
    ASSERT_TRUE(sync);
    EXPECT_TRUE(menuAction(menu.get(), QStringLiteral("Multi replace")));
    // Off: the caret goes alone.
    editor.SyntaxMemo->setCursorPosition(5, 2);
    EXPECT_EQ(currentCaption(editor.SyntaxTreeView), QString());
    sync->trigger();
    EXPECT_EQ(currentCaption(editor.SyntaxTreeView), QStringLiteral("int h()"));
    editor.SyntaxMemo->setCursorPosition(2, 0);
    EXPECT_EQ(currentCaption(editor.SyntaxTreeView), QStringLiteral("void f()"));
    editor.SyntaxMemo->setCursorPosition(8, 0);
    EXPECT_EQ(currentCaption(editor.SyntaxTreeView), QString());

    // A PHP page has no tree and no switch; an XML file shows its elements.
    editor.SetDFileType(QStringLiteral(".php"));
    EXPECT_TRUE(editor.SyntaxTreeView->isHidden());
    EXPECT_FALSE(editor.actSyncTree->isVisible());
    editor.SetDFileType(QStringLiteral(".xml"));
    editor.SyntaxMemo->SetText(QStringLiteral("<a>\n  <b/>\n</a>\n"));
    EXPECT_FALSE(editor.SyntaxTreeView->isHidden());
    // The text was set without a Refresh, so the tree catches up only after its pause.
    EXPECT_TRUE(QTest::qWaitFor([&] { return topCaptions(editor.SyntaxTreeView) == QStringList{QStringLiteral("<a>")}; }));
}

TEST(EditorTree, FormatCodeBringsTheViewBackToTheFirstColumn)
{
    TPLSQLFormatter formatter;
    TSQLEditorHost& host = SQLEditorHost();
    host = TSQLEditorHost();
    host.Formatter = &formatter;
    {
        TformSQLEditor doc;
        // The window lives on the stack, so closing it must not delete it.
        doc.setAttribute(Qt::WA_DeleteOnClose, false);
        doc.resize(600, 400);
        doc.show();
        TSynMemo* memo = doc.fraecSQL->SynecSQL;
        QString columns;
        // Sixty names make a line of 1085 characters, far wider than the 600-pixel window.
        for (int i = 0; i < 60; ++i)
            columns += QStringLiteral("column_number_%1, ").arg(i);
        memo->SetText(QStringLiteral("select ") + columns + QStringLiteral("x from t"));
        // The caret at the end of the long line has scrolled the view far right.
        memo->setCursorPosition(0, int(memo->text(0).size()));
        memo->ensureCursorVisible();
        QApplication::processEvents();
        // Guards the test itself: with the view already at 0, the check after formatting would
        // pass without proving anything.
        ASSERT_GT(memo->SendScintilla(QsciScintillaBase::SCI_GETXOFFSET), 0);
        doc.findChild<QAction*>(QStringLiteral("actFormat"))->trigger();
        QApplication::processEvents();
        EXPECT_GT(memo->lines(), 5);
        EXPECT_EQ(memo->SendScintilla(QsciScintillaBase::SCI_GETXOFFSET), 0);

        // Formatting has left the view at 0, so the check of actUnformat needs a scrolled view of
        // its own, here 500 pixels.
        memo->SendScintilla(QsciScintillaBase::SCI_SETXOFFSET, 500UL);
        doc.findChild<QAction*>(QStringLiteral("actUnformat"))->trigger();
        QApplication::processEvents();
        EXPECT_EQ(memo->SendScintilla(QsciScintillaBase::SCI_GETXOFFSET), 0);
    }
    // The host is shared and points at the local formatter, so the pointer is dropped before the
    // formatter goes out of scope.
    host = TSQLEditorHost();
}

// The editor component and the results grid take keys of their own; the window's keys must
// still reach the window's actions from both (the grid keeps only its own keys, F5 among them).
TEST(EditorKeys, WindowKeysReachTheirActionsFromTheTextAndTheGrid)
{
    QMainWindow window;
    auto* area = new QMdiArea(&window);
    window.setCentralWidget(area);
    QList<QAction*> actions;
    QList<int> fired;
    for (const char* key : {"Ctrl+N", "Ctrl+Q", "Ctrl+O", "Ctrl+Shift+O", "Ctrl+S", "Ctrl+P", "Ctrl+R", "Ctrl+Shift+T"}) {
        auto* a = new QAction(QLatin1String(key), &window);
        a->setShortcut(QKeySequence(QLatin1String(key)));
        window.addAction(a);
        const int i = int(actions.size());
        fired << 0;
        // The lambda keeps the index by value and looks the counter up when it runs. A reference
        // to the element itself could dangle, since the list still grows.
        QObject::connect(a, &QAction::triggered, &window, [&fired, i] { ++fired[i]; });
        actions << a;
    }
    auto* doc = new TformSQLEditor;
    // The subwindow takes the document over, so it is made with new and not deleted here.
    area->addSubWindow(doc);
    window.resize(1000, 700);
    window.show();
    QApplication::setActiveWindow(&window);
    doc->show();
    QApplication::processEvents();
    auto* format = doc->findChild<QAction*>(QStringLiteral("actFormat"));
    // Started before the loop, so the final count of 1 also shows that none of the window's keys
    // set off formatting.
    QSignalSpy formatted(format, &QAction::triggered);
    for (QWidget* target : {static_cast<QWidget*>(doc->fraecSQL->SynecSQL), static_cast<QWidget*>(doc->fraData->tableView())}) {
        target->setFocus();
        QApplication::processEvents();
        // Without the focus on the target the keys would not be tested from that widget.
        ASSERT_EQ(QApplication::focusWidget(), target);
        for (int i = 0; i < actions.size(); ++i) {
            // The counters run on over both targets, from 0 to 1 in the text and from 1 to 2 in
            // the grid, so each press is compared with the count just before it.
            const int before = fired[i];
            QTest::keySequence(target, actions[i]->shortcut());
            EXPECT_EQ(fired[i], before + 1) << actions[i]->text().toStdString() << " in " << target->metaObject()->className();
        }
    }
    doc->fraecSQL->SynecSQL->setFocus();
    QTest::keyClick(doc->fraecSQL->SynecSQL, Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(formatted.count(), 1);
}

