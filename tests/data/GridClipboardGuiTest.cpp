// The grid clipboard component and the grid's own keys, offscreen, over rows held in the model.
#include "data/FrameData.h"
#include "data/GridClipbrdcx.h"
#include "data/GridModel.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QTableView>
#include <QTest>
#include <QTreeView>
#include <gtest/gtest.h>

namespace {

// Checks the grid clipboard component, the grid's own copy and paste keys and the grouping of
// rows, over rows built in memory, so no server is needed. fill() packs literal cells into the
// column list and row block that the model takes. The tests then drive a bare table view with the
// clipboard component, a whole frame, or GroupRows() on its own. The system clipboard is shared
// state, so a test overwrites it before its first copy; a copy that did nothing then shows as a
// mismatch.
struct Column {
    const char* name;
    TFieldType type;
};

/// Columns and rows as the loader would hand them to the model (nullptr for NULL).
void fill(TGridModel* model, const QList<Column>& columns, const QList<QList<const char*>>& rows)
{
    auto cols = QSharedPointer<TGridColumns>::create();
    for (const Column& c : columns) {
        TFieldDesc desc;
        desc.Name = desc.OrgName = QString::fromUtf8(c.name);
        desc.DataType = c.type;
        // Types other than ftMemo and ftInteger fall through to VarString; a test that needs a
        // further type needs a branch here.
        desc.MySQLType = c.type == ftMemo ? TMySQLType::Blob : c.type == ftInteger ? TMySQLType::Long : TMySQLType::VarString;
        desc.Flags = c.type == ftMemo ? 16u : 0u;
        desc.CharsetNr = 45;
        cols->descs.push_back(desc);
        // One charset entry for each descriptor keeps the two lists in step.
        cols->charsets.emplace_back();
    }
    // Passing the model's current generation lets the same helper work after a reset() to a new
    // number.
    model->setColumns(model->generation(), cols);
    auto block = QSharedPointer<TRowBlock>::create();
    block->columns = int(columns.size());
    for (const QList<const char*>& row : rows) {
        for (const char* value : row) {
            if (value)
                block->data.append(value);
            // A cell is stored as its end offset in the shared data, so it starts where the one
            // before it ended. PeopleRows gives 1, 2, 8 for its first row. In the third row "3"
            // ends at 19 and both NULLs repeat 19 with NullBit set; an empty text repeats the
            // offset without the bit, which is all that tells the two apart.
            block->ends.push_back(quint32(block->data.size()) | (value ? 0u : TRowBlock::NullBit));
        }
        ++block->rows;
    }
    // The last argument is the at-end flag: the whole result is in this one block.
    model->appendRows(model->generation(), block, true);
}

const QList<Column> People = {{"id", ftInteger}, {"name", ftString}, {"notes", ftMemo}};
// Picked for the copy format: a tab, a NULL, a line break with quotes, and memo texts that must
// not turn up in a copy.
const QList<QList<const char*>> PeopleRows = {
    {"1", "a", "memo 1"}, {"2", "b\tc", "memo 2"}, {"3", nullptr, nullptr}, {"4", "line\nbreak \"q\"", ""}};

class GridClipboard : public ::testing::Test {
protected:
    void SetUp() override
    {
        view.setModel(&model);
        view.setSelectionMode(QAbstractItemView::ExtendedSelection);
        clip.setDBGrid(&view);
    }
    // Adds one cell of each row to the selection and leaves the current cell alone. One cell is
    // enough for the component to take the whole row.
    void selectRows(const QList<int>& rows)
    {
        for (int row : rows)
            view.selectionModel()->select(model.index(row, 1), QItemSelectionModel::Select);
    }
    // Members are destroyed in reverse order, so the component goes before its view and the view
    // before its model.
    TGridModel model;
    QTableView view;
    TGridClipbrdcx clip;
};

TEST_F(GridClipboard, CopyPutsSelectedRowsAsText)
{
    struct Case {
        const char* what;
        QList<QList<const char*>> rows;
        QList<int> selected;
        int current;      // -1: none
        int hiddenColumn; // -1: none
        QString expected;
    };
    const QList<Case> cases = {
        {"three selected rows, memo left out", PeopleRows, {0, 1, 2}, -1, -1,
         QStringLiteral("id\tname\r\n1\ta\r\n2\t\"b\tc\"\r\n3\tNull")},  // NULL: the NULL text unquoted
        {"the current row alone", PeopleRows, {}, 3, -1, QStringLiteral("id\tname\r\n4\t\"line\nbreak \"\"q\"\"\"")},
        {"current row joins the selection, rows in grid order", PeopleRows, {2}, 0, -1,
         QStringLiteral("id\tname\r\n1\ta\r\n3\tNull")},
        {"a hidden column is left out", PeopleRows, {0}, -1, 0, QStringLiteral("name\r\na")},
        {"an empty result gives the header only", {}, {}, -1, -1, QStringLiteral("id\tname")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts on a new generation, which fill() then reads back from the model.
        model.reset(model.generation() + 1);
        fill(&model, People, c.rows);
        // Sets the state of every column, not just the hidden one, so the id column hidden by the
        // fourth case is back for the fifth.
        for (int col = 0; col < model.columnCount(); ++col)
            view.setColumnHidden(col, col == c.hiddenColumn);
        // clear() drops the current cell too, which clearSelection() would not. A leftover current
        // row would join the copied rows.
        view.selectionModel()->clear();
        if (c.current >= 0)
            view.selectionModel()->setCurrentIndex(model.index(c.current, 0), QItemSelectionModel::NoUpdate);
        selectRows(c.selected);
        QApplication::clipboard()->setText(QStringLiteral("before"));
        // The result is 0 even when three rows were copied: unlike that of Delete() and
        // SelectAll(), it is no row count.
        EXPECT_EQ(clip.Copy(), 0);
        EXPECT_EQ(QApplication::clipboard()->text(), c.expected);
        EXPECT_EQ(clip.Status(), gcsInactive);
    }
}

// The model has no columns yet for the first call. The second has rows but a view limited to one
// selected row. Both refusals come as exceptions, and the component must be inactive again after
// them.
TEST_F(GridClipboard, RefusesAGridItCannotWorkOn)
{
    try {
        clip.Copy();
        FAIL() << "no result";
    } catch (const EGridClipbrd& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Grid not ready"));
    }
    fill(&model, People, PeopleRows);
    view.setSelectionMode(QAbstractItemView::SingleSelection);
    try {
        clip.SelectAll();
        FAIL() << "single selection";
    } catch (const EGridClipbrd& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Grid must support multiline selection"));
    }
    EXPECT_EQ(clip.Status(), gcsInactive);
}

TEST_F(GridClipboard, DeleteAsksThenDeletesUntilTheFirstError)
{
    fill(&model, People, PeopleRows);
    QStringList questions, errors;
    QList<int> deleted;
    bool answer = false;
    clip.ConfirmDelete = [&](const QString& q) {
        questions << q;
        return answer;
    };
    // An empty string reports success and any text is an error. Row 0 returns before it is
    // recorded, so the list holds just the rows that really went.
    clip.DeleteRow = [&](int row) {
        if (row == 0)
            return QStringLiteral("row 0 is locked");
        deleted << row;
        return QString();
    };
    clip.ShowError = [&](const QString& m) { errors << m; };

    EXPECT_EQ(clip.Delete(), 0);  // nothing selected: not even asked
    EXPECT_TRUE(questions.isEmpty());

    selectRows({0, 2});
    EXPECT_EQ(clip.Delete(), 0);  // No
    EXPECT_EQ(questions, QStringList{QStringLiteral("2 record(s) will be deleted. Continue?")});
    EXPECT_TRUE(deleted.isEmpty());

    answer = true;
    EXPECT_EQ(clip.Delete(), 1);  // the last row first; row 0 fails and stops
    EXPECT_EQ(deleted, QList<int>{2});
    EXPECT_EQ(errors, QStringList{QStringLiteral("row 0 is locked")});
    // The selection is dropped even though the run ended in an error, so the next step starts from
    // no selected rows.
    EXPECT_FALSE(view.selectionModel()->hasSelection());

    // Cut copies before it deletes.
    selectRows({1});
    // The current row joins the selection in a copy; placing it on the selected row keeps the
    // expected text to one row.
    view.selectionModel()->setCurrentIndex(model.index(1, 1), QItemSelectionModel::NoUpdate);
    QApplication::clipboard()->clear();
    EXPECT_EQ(clip.Cut(), 1);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("id\tname\r\n2\t\"b\tc\""));
    // DeleteRow here only records numbers and takes nothing out of the model, so all four rows are
    // still there to select.
    EXPECT_EQ(clip.SelectAll(), 4);
}

TEST(GridKeys, CtrlCInTheFocusedGridCopiesTheCellAndCtrlVIsRefusedReadOnly)
{
    TframeData frame;
    frame.resize(600, 400);
    frame.show();
    fill(frame.model(), People, PeopleRows);
    QTableView* view = frame.tableView();
    view->setFocus();
    // A widget has the keyboard focus only while its window is active.
    QApplication::setActiveWindow(&frame);
    view->setCurrentIndex(frame.model()->index(1, 1));
    QApplication::clipboard()->setText(QStringLiteral("before"));
    QTest::keyClick(view, Qt::Key_C, Qt::ControlModifier);
    // A single cell is copied raw, whereas the component's Copy() puts quotes around the same text
    // because of its tab.
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("b\tc"));

    // A NULL cell copies as empty text.
    view->setCurrentIndex(frame.model()->index(2, 1));
    QTest::keyClick(view, Qt::Key_C, Qt::ControlModifier);
    // The clipboard still held the cell copied before, so empty text shows that the key did
    // replace it.
    EXPECT_EQ(QApplication::clipboard()->text(), QString());

    // These rows come from no table: pasting changes nothing and says why.
    QApplication::clipboard()->setText(QStringLiteral("pasted"));
    QTest::keyClick(view, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(frame.model()->index(2, 1).data(TGridModel::IsNullRole).toBool(), true);
    EXPECT_TRUE(frame.message().startsWith(QStringLiteral("Read-only: "))) << frame.message().toStdString();
    EXPECT_FALSE(frame.insertRow());
}

} // namespace

// Expected groups are written as value:rows with the source row numbers, so "b:0,2" is the text b
// in rows 0 and 2. "A" and "a" sort side by side yet stay separate groups. By value -1, 9, 10 is
// the order, where text order would put 10 before 9.
TEST(GridGroups, RowsGatherByValueNullFirstNumbersByValue)
{
    struct Case {
        const char* what;
        QList<const char*> values;  // nullptr for NULL
        bool numeric;
        QStringList expected;       // value:rows
        QList<int> deleted = {};
    };
    const QList<Case> cases = {
        {"text, case-insensitive order, first appearance keeps row order", {"b", "A", "b", nullptr, "a"}, false,
         {"(null):3", "A:1", "a:4", "b:0,2"}},
        {"numbers by value, not by text", {"10", "9", "10", "-1"}, true, {"-1:3", "9:1", "10:0,2"}},
        {"no rows, no groups", {}, false, {}},
        {"deleted rows leave their group; an emptied group goes", {"b", "a", "b", nullptr}, false,
         {"a:1", "b:2"}, {0, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QList<TGridGroup> groups = GroupRows(
            int(c.values.size()), [&](int row) { return QString::fromUtf8(c.values[row]); },
            [&](int row) { return c.values[row] == nullptr; }, c.numeric,
            [&](int row) { return c.deleted.contains(row); });
        QStringList got;
        for (const TGridGroup& g : groups) {
            QStringList rows;
            for (int r : g.rows)
                rows << QString::number(r);
            // NULL is told by the flag, since its value alone could pass for empty text.
            got << (g.isNull ? QStringLiteral("(null)") : g.value) + QLatin1Char(':') + rows.join(QLatin1Char(','));
        }
        EXPECT_EQ(got, c.expected);
    }
}

TEST(GridGroups, TheFrameShowsGroupsWithCountsAndHidesTheGroupedColumn)
{
    TframeData frame;
    frame.resize(600, 400);
    frame.show();
    fill(frame.model(), People, {{"1", "x", ""}, {"2", "y", ""}, {"3", "x", ""}});
    frame.groupBy(1);
    ASSERT_EQ(frame.groupedColumn(), 1);
    QTreeView* tree = frame.groupedView();
    EXPECT_TRUE(tree->isVisible());
    EXPECT_FALSE(frame.tableView()->isVisible());
    QAbstractItemModel* m = tree->model();
    EXPECT_EQ(m->columnCount(), 2);  // id and notes; the grouped name column is hidden
    ASSERT_EQ(m->rowCount(), 2);
    EXPECT_EQ(m->index(0, 0).data().toString(), QStringLiteral("name : x (2)"));
    EXPECT_EQ(m->rowCount(m->index(0, 0)), 3);  // two rows and the footer
    // Group x holds source rows 0 and 2, so its second child is the row with id 3.
    EXPECT_EQ(m->index(1, 0, m->index(0, 0)).data().toString(), QStringLiteral("3"));
    frame.action(QStringLiteral("actFullCollapse"))->trigger();
    EXPECT_FALSE(tree->isExpanded(m->index(0, 0)));
    frame.groupBy(-1);
    EXPECT_TRUE(frame.tableView()->isVisible());

    // Row numbers count each group's rows from 0.
    frame.model()->setRowNumbers(true);
    frame.groupBy(1);
    m = tree->model();
    ASSERT_EQ(m->columnCount(), 3);
    EXPECT_EQ(m->index(0, 0, m->index(1, 0)).data().toString(), QStringLiteral("0"));  // y: row 2
    EXPECT_EQ(m->index(1, 0, m->index(0, 0)).data().toString(), QStringLiteral("1"));  // x: row 3
    EXPECT_EQ(m->index(1, 1, m->index(0, 0)).data().toString(), QStringLiteral("3"));
}
