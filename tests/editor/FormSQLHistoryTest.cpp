// The "SQL history" browser offscreen: the saved rows are shown (also with recording off),
// newest selected, and OK hands the statement to the editor or the clipboard.
#include "driver/VirtualTable.h"
#include "editor/FormSQLHistory.h"
#include "editor/FrameecSQL.h"
#include "editor/SQLHistory.h"

#include <QApplication>
#include <QClipboard>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

// Saves two statements, opens the history dialog on them and follows a chosen statement to where
// it ends up. The dialog's result code, passed to ApplyResult with the selected text, decides
// between the clipboard, the editor callback and doing nothing.
TEST(FormSQLHistory, ShowsSavedRowsNewestFirstAndHandsTheStatementOn)
{
    QTemporaryDir dir;
    TVirtualTable table;
    THsitory::SetupTable(table);
    THsitory store;
    store.SetPatht(dir.path());
    store.SetTableSQL(&table);
    store.Status = true;
    store.addRecToHistory(QStringLiteral("SELECT 1"), QStringLiteral("u"));
    store.addRecToHistory(QStringLiteral("SELECT\n  2"), QStringLiteral("u"));
    store.Status = false;   // recording off: the saved rows are still shown
    // With the table in memory emptied, the rows in the grid can only come from the saved file.
    table.Clear();

    TformSQLHistory form(&store, &table);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("SQL history"));
    EXPECT_TRUE(form.LoadError().isEmpty());
    ASSERT_EQ(form.cxGrid->rowCount(), 2);
    // Rows keep the order in which they were saved, so the newest is the last one, row 1.
    EXPECT_EQ(form.cxGrid->currentRow(), 1);
    EXPECT_EQ(form.SelectedSQL(), QStringLiteral("SELECT\n  2"));
    EXPECT_TRUE(form.fraSQL->SynecSQL->isReadOnly());
    EXPECT_EQ(form.cxGrid->editTriggers(), QAbstractItemView::NoEditTriggers);
    form.cxGrid->setCurrentCell(0, 0);
    EXPECT_EQ(form.SelectedSQL(), QStringLiteral("SELECT 1"));

    form.rdiClipboard->setChecked(true);
    // exec() blocks, so the click is queued first and delivered by the dialog's own event loop.
    QTimer::singleShot(0, form.btncopy, &QPushButton::click);
    const int result = form.exec();
    EXPECT_EQ(result, TformSQLHistory::ResultClipboard);
    QString toEditor;
    TformSQLHistory::ApplyResult(result, form.SelectedSQL(), [&](const QString& s) { toEditor = s; });
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("SELECT 1"));
    EXPECT_TRUE(toEditor.isEmpty());
    TformSQLHistory::ApplyResult(QDialog::Accepted, QStringLiteral("SELECT 3"), [&](const QString& s) { toEditor = s; });
    EXPECT_EQ(toEditor, QStringLiteral("SELECT 3"));
    TformSQLHistory::ApplyResult(QDialog::Rejected, QStringLiteral("SELECT 4"), [&](const QString& s) { toEditor = s; });
    // The earlier value is still there, so a rejected dialog did not call back.
    EXPECT_EQ(toEditor, QStringLiteral("SELECT 3"));
}
