// The main window's Edit menu acts on the control that has the focus: with a results grid
// focused its commands reach the grid, never the SQL text above it.
#include "app/Formppal.h"
#include "data/FrameData.h"
#include "data/GridModel.h"
#include "editor/FormSQLEditor.h"
#include "editor/FrameecSQL.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

TEST(GridEditMenu, CopyAndCutWithTheGridFocusedReachTheCellNotTheEditor)
{
    Tformppal w;
    w.resize(1000, 700);
    w.show();
    QApplication::setActiveWindow(&w);
    w.Action(QStringLiteral("actSqlEditor"))->trigger();
    auto* doc = qobject_cast<TformSQLEditor*>(w.mdiArea->subWindowList().last()->widget());
    ASSERT_TRUE(doc);
    doc->fraecSQL->SynecSQL->SetText(QStringLiteral("select 'cell' as a"));
    // A statement's result offers no table-wide commands.
    for (const char* hidden : {"actDeleteRecords", "actadvFilter", "actLoadAllRecords", "actrecordcounts", "actImpCSV"}) {
        ASSERT_TRUE(doc->fraData->action(QLatin1String(hidden))) << hidden;
        EXPECT_FALSE(doc->fraData->action(QLatin1String(hidden))->isVisible()) << hidden;
    }
    EXPECT_TRUE(doc->fraData->action(QStringLiteral("actcopycell"))->isVisible());

    // A result of one expression column: the grid shows it but cannot change it.
    TGridModel* model = doc->fraData->model();
    auto cols = QSharedPointer<TGridColumns>::create();
    TFieldDesc desc;
    desc.Name = QStringLiteral("a");
    desc.DataType = ftString;
    desc.MySQLType = TMySQLType::VarString;
    desc.CharsetNr = 45;
    cols->descs.push_back(desc);
    cols->charsets.emplace_back();
    model->setColumns(model->generation(), cols);
    auto block = QSharedPointer<TRowBlock>::create();
    block->columns = 1;
    block->rows = 1;
    block->data = "cell";
    block->ends.push_back(4);
    model->appendRows(model->generation(), block, true);

    QTableView* view = doc->fraData->tableView();
    view->setCurrentIndex(model->index(0, 0));
    view->setFocus();
    QApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), view);

    // Ctrl+C in the grid: the grid's key wins over the main window's.
    QApplication::clipboard()->setText(QStringLiteral("before"));
    QTest::keyClick(view, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("cell"));

    // The Edit menu's Copy and Cut with the grid focused.
    QApplication::clipboard()->setText(QStringLiteral("before"));
    w.Action(QStringLiteral("EditCopy"))->trigger();
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("cell"));
    doc->fraecSQL->SynecSQL->selectAll();
    w.Action(QStringLiteral("EditCut"))->trigger();
    EXPECT_EQ(doc->fraecSQL->SynecSQL->Text(), QStringLiteral("select 'cell' as a"));
    EXPECT_EQ(model->index(0, 0).data().toString(), QStringLiteral("cell"));  // read-only: kept
    QApplication::clipboard()->setText(QStringLiteral("pasted"));
    w.Action(QStringLiteral("EditPaste"))->trigger();
    EXPECT_EQ(doc->fraecSQL->SynecSQL->Text(), QStringLiteral("select 'cell' as a"));

    // Undo, Select all and Clear with the grid focused leave the SQL text alone; Select all
    // selects the grid's rows.
    doc->fraecSQL->SynecSQL->SetText(QStringLiteral("select 'cell' as a"));
    doc->fraecSQL->SynecSQL->insertAt(QStringLiteral("-- "), 0, 0);
    doc->fraecSQL->SynecSQL->setSelection(0, 0, 0, 3);
    view->setFocus();
    QApplication::processEvents();
    w.Action(QStringLiteral("EditUndo"))->trigger();
    w.Action(QStringLiteral("actClear"))->trigger();
    EXPECT_EQ(doc->fraecSQL->SynecSQL->Text(), QStringLiteral("-- select 'cell' as a"));
    view->clearSelection();
    w.Action(QStringLiteral("EditSelectAll"))->trigger();
    EXPECT_TRUE(view->selectionModel()->isSelected(model->index(0, 0)));
    EXPECT_TRUE(doc->fraecSQL->SynecSQL->hasSelectedText());  // the memo's selection is untouched
    EXPECT_EQ(doc->fraecSQL->SynecSQL->selectedText(), QStringLiteral("-- "));

    // With the memo focused they act on its text again.
    doc->fraecSQL->SynecSQL->setFocus();
    QApplication::processEvents();
    w.Action(QStringLiteral("actClear"))->trigger();
    EXPECT_EQ(doc->fraecSQL->SynecSQL->Text(), QStringLiteral("select 'cell' as a"));
    w.Action(QStringLiteral("EditUndo"))->trigger();
    EXPECT_EQ(doc->fraecSQL->SynecSQL->Text(), QStringLiteral("-- select 'cell' as a"));
    w.Action(QStringLiteral("EditSelectAll"))->trigger();
    EXPECT_EQ(doc->fraecSQL->SynecSQL->selectedText(), QStringLiteral("-- select 'cell' as a"));
    doc->fraecSQL->SynecSQL->SetText(QStringLiteral("select 'cell' as a"));

    // With the editor focused, Copy takes the editor's selection again.
    doc->fraecSQL->SynecSQL->setFocus();
    QApplication::processEvents();
    doc->fraecSQL->SynecSQL->setSelection(0, 0, 0, 6);
    w.Action(QStringLiteral("EditCopy"))->trigger();
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("select"));
}
