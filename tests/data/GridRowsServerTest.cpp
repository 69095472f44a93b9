// Adding, posting, cancelling and deleting rows of a table in the grid, on the test server.
#include "QtTestSupport.h"
#include "ServerTestSupport.h"
#include "data/DataImport.h"
#include "data/FrameData.h"
#include "data/GridClipbrdcx.h"
#include "data/GridModel.h"
#include "driver/MyConnection.h"
#include "driver/MyQuery.h"
#include "platform/RegistryHelpers.h"
#include "platform/SettingsKeys.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QTreeView>
#include <gtest/gtest.h>
#include <thread>

using drivertest::scalar;

namespace {

// Drives a frame showing tables of a scratch database through adding, changing, deleting,
// grouping, copying and importing rows, and compares what the grid shows with what the server
// holds. A test calls open(), enters values through type(), actions or key events, and reads the
// tables back with server(), which does not go through the frame's session. New rows and pasted or
// cleared cells wait for a post, while a value typed into an existing row is written at once. User
// options are stored outside the frame, so tests that change them build a new frame and put the
// options back.
#define ITEMS(t)                                                                                             \
    "CREATE TABLE " t " (id INT AUTO_INCREMENT PRIMARY KEY, name VARCHAR(20) NOT NULL DEFAULT 'unnamed', "  \
    "qty INT NOT NULL DEFAULT 5, made DATE DEFAULT '2020-01-02', CONSTRAINT qty_positive CHECK (qty >= 0))", \
        "INSERT INTO " t " (name, qty) VALUES ('first', 1), ('second', 2), ('third', 3)"

// Gives each test a visible frame on the fixture's session, with the record limit off. The helpers
// use ASSERT macros, which leave only the helper itself, so a test goes on after one has failed.
class GridRows : public testsupport::ScratchSuite<GridRows> {
public:
    static constexpr const char* Prefix = "gridrows";
    // The order counts: a table is created before it is filled, and teams has its rows before
    // regrouped copies them. ITEMS expands to two statements, a CREATE and an INSERT of three
    // rows, so the next automatic id is 4. The 350 rows of many come from MariaDB's sequence
    // tables and are more than the grid reads at first.
    static constexpr const char* Statements[] = {ITEMS("posted"), ITEMS("refused"), ITEMS("cancelled"),
                                                 ITEMS("deleted"),
                                                 // each test a table of its own: they run in any order
                                                 ITEMS("typed"), ITEMS("formview"), ITEMS("optioned"),
                                                 "CREATE TABLE many (id INT PRIMARY KEY)",
                                                 "INSERT INTO many SELECT seq FROM seq_1_to_350",
                                                 "CREATE TABLE teams (id INT PRIMARY KEY, name VARCHAR(20), team CHAR(1))",
                                                 "INSERT INTO teams VALUES (1, 'Zed', 'b'), (2, 'Dee', 'a'), (3, 'Amy', 'a'), "
                                                 "(4, 'Bob', 'b'), (5, 'Cy', 'c')",
                                                 "CREATE TABLE regrouped LIKE teams",
                                                 "INSERT INTO regrouped SELECT * FROM teams",
                                                 "CREATE TABLE copied (id INT PRIMARY KEY, v VARCHAR(100) CHARACTER SET utf8mb4 NULL, n INT NULL)",
                                                 "CREATE TABLE pasted LIKE copied",
                                                 // MyISAM keeps a row written before its statement failed; the
                                                 // trigger holds the statement open after the write.
                                                 "CREATE TABLE slow (id INT PRIMARY KEY, name VARCHAR(20)) ENGINE=MyISAM",
                                                 "CREATE TRIGGER slow_after AFTER INSERT ON slow FOR EACH ROW "
                                                 "SET @slept = SLEEP(3)"};

protected:
    void SetUpSession() override
    {
        // Written before the frame exists, so a limit left in the user's settings cannot cut short
        // the tables read here.
        WriteUserBool(opt::UseLimit, false, OptionsKey);
        frame = std::make_unique<TframeData>();
        frame->setConnection(session.get());
        frame->resize(800, 600);
        // Qt reports a child widget as visible only if its window is shown, and the grouping test
        // relies on isVisible().
        frame->show();
    }
    void TearDown() override
    {
        // The frame was given a plain pointer to the session, so it has to go first.
        frame.reset();
        session.reset();
    }
    // Shows a table the way a table window does. The columns are set up after the run has
    // finished, and an empty read-only reason confirms that the rows can be edited before a test
    // starts changing them.
    void open(const char* name)
    {
        const QString table = QStringLiteral("`%1`.`%2`").arg(db->name(), QLatin1String(name));
        frame->setDSQL(QStringLiteral("select * from ") + table);
        frame->setDTABLENAME(table);
        frame->setDIsTableView(true);
        // Attached before the run starts, so its end cannot be missed.
        QSignalSpy done(frame.get(), &TframeData::finished);
        frame->ExecSQL();
        ASSERT_TRUE(done.wait(5000));
        frame->GetDefaultColumns();
        ASSERT_EQ(frame->readOnlyReason(), QString());
    }
    QString cell(int row, int col) const { return frame->model()->index(row, col).data().toString(); }
    // Sets a value through the model without opening an editor. In an existing row the change
    // reaches the server straight away; in the new row it is held until the row is posted.
    void type(int row, int col, const QString& text)
    {
        ASSERT_TRUE(frame->model()->setData(frame->model()->index(row, col), text, Qt::EditRole));
    }
    // Takes the database by name, not the fixture's session, so it still answers while that
    // session is busy or has been killed.
    QString server(const QString& sql) const { return scalar(db->name(), sql); }

    std::unique_ptr<TframeData> frame;
};

TEST_F(GridRows, PostedRowShowsItsDefaultsAndAutoIncrementValue)
{
    open("posted");
    EXPECT_FALSE(frame->action(QStringLiteral("actPost"))->isEnabled());
    QSignalSpy counter(frame.get(), &TframeData::currentRecordChanged);
    // Gives the last reported record as place/count, or empty text if nothing was reported yet.
    const auto shown = [&] {
        return counter.isEmpty() ? QString()
                                 : QStringLiteral("%1/%2").arg(counter.last().at(0).toInt()).arg(counter.last().at(1).toInt());
    };
    frame->action(QStringLiteral("actInsert"))->trigger();
    EXPECT_EQ(shown(), QStringLiteral("0/3"));  // a new row has no number yet
    ASSERT_TRUE(frame->model()->hasNewRow());
    // The three rows of the table have indexes 0 to 2, so the new one is appended at 3.
    EXPECT_EQ(frame->model()->newRowIndex(), 3);
    EXPECT_EQ(frame->tableView()->currentIndex().row(), 3);
    // Insert is disabled while a new row is open, so there is one unposted row at a time.
    EXPECT_FALSE(frame->action(QStringLiteral("actInsert"))->isEnabled());
    // The quote and the backslash must reach the server as text; the check after the post reads
    // the same characters back.
    type(3, 1, QStringLiteral("O'Neil \\ x"));
    EXPECT_EQ(server("SELECT COUNT(*) FROM posted"), QStringLiteral("3"));  // nothing written before the post

    frame->action(QStringLiteral("actPost"))->trigger();
    EXPECT_FALSE(frame->model()->hasNewRow());
    EXPECT_EQ(frame->message(), QString());
    EXPECT_EQ(shown(), QStringLiteral("4/4"));  // posted: counted
    EXPECT_EQ(frame->model()->rowCount(), 4);
    // Only the name was typed. The id 4, the quantity 5 and the date were filled in by the server,
    // so the post has to read the row back for the grid to show them.
    EXPECT_EQ(cell(3, 0), QStringLiteral("4"));
    EXPECT_EQ(cell(3, 1), QStringLiteral("O'Neil \\ x"));
    EXPECT_EQ(cell(3, 2), QStringLiteral("5"));
    EXPECT_EQ(cell(3, 3), QStringLiteral("2020-01-02"));
    EXPECT_EQ(server("SELECT name FROM posted WHERE id = 4"), QStringLiteral("O'Neil \\ x"));

    // The posted row is an ordinary row: it can be changed by its key.
    type(3, 2, QStringLiteral("8"));
    EXPECT_EQ(server("SELECT qty FROM posted WHERE id = 4"), QStringLiteral("8"));
}

TEST_F(GridRows, RefusedRowStaysWithTheServersMessageUntilCorrected)
{
    open("refused");
    ASSERT_TRUE(frame->insertRow());
    type(3, 1, QStringLiteral("bad"));
    // Breaks the table's check qty >= 0. The server names the constraint in its error, which is
    // how the test knows that its message came through.
    type(3, 2, QStringLiteral("-1"));
    EXPECT_FALSE(frame->postRow());
    EXPECT_TRUE(frame->message().contains(QStringLiteral("qty_positive"))) << frame->message().toStdString();
    EXPECT_TRUE(frame->model()->hasNewRow());
    EXPECT_EQ(cell(3, 1), QStringLiteral("bad"));
    EXPECT_EQ(cell(3, 2), QStringLiteral("-1"));
    EXPECT_EQ(server("SELECT COUNT(*) FROM refused"), QStringLiteral("3"));

    // Only the quantity is corrected; the name typed before the refusal must still be in the row
    // for the next post.
    type(3, 2, QStringLiteral("7"));
    EXPECT_TRUE(frame->postRow());
    EXPECT_EQ(frame->message(), QString());
    // Compared with the server's id and not with a fixed 4, because a refused INSERT can still use
    // up an automatic value.
    EXPECT_EQ(cell(3, 0), server("SELECT id FROM refused WHERE name = 'bad'"));
    EXPECT_EQ(cell(3, 2), QStringLiteral("7"));
}

TEST_F(GridRows, CancelDropsTheNewRowAndWritesNothing)
{
    open("cancelled");
    ASSERT_TRUE(frame->insertRow());
    type(3, 1, QStringLiteral("never"));
    EXPECT_TRUE(frame->action(QStringLiteral("actCancel"))->isEnabled());
    frame->action(QStringLiteral("actCancel"))->trigger();
    EXPECT_FALSE(frame->model()->hasNewRow());
    EXPECT_EQ(frame->model()->rowCount(), 3);
    EXPECT_FALSE(frame->action(QStringLiteral("actCancel"))->isEnabled());
    EXPECT_TRUE(frame->action(QStringLiteral("actInsert"))->isEnabled());
    EXPECT_EQ(server("SELECT COUNT(*) FROM cancelled"), QStringLiteral("3"));
    // The row count alone would not show an INSERT that was tried and undone, as that could have
    // moved the counter. A value still at 4 means none was sent.
    EXPECT_EQ(server("SELECT AUTO_INCREMENT FROM information_schema.TABLES WHERE TABLE_SCHEMA = DATABASE() "
                     "AND TABLE_NAME = 'cancelled'"),
              QStringLiteral("4"));
}

TEST_F(GridRows, DeleteRecordsAsksAndPastedOrClearedCellsWaitForPost)
{
    open("deleted");
    QStringList questions;
    // Answers yes at once and keeps the question so that its text and count can be checked.
    frame->gridClipboard()->ConfirmDelete = [&](const QString& q) {
        questions << q;
        return true;
    };
    QTableView* view = frame->tableView();
    view->setFocus();
    view->setCurrentIndex(frame->model()->index(0, 1));
    // Making a cell current selected row 0; Select adds row 2 without dropping it, which gives the
    // two records in the question.
    view->selectionModel()->select(frame->model()->index(2, 1), QItemSelectionModel::Select);
    frame->action(QStringLiteral("actDeleteRecords"))->trigger();
    EXPECT_EQ(questions, QStringList{QStringLiteral("2 record(s) will be deleted. Continue?")});
    EXPECT_EQ(server("SELECT GROUP_CONCAT(name ORDER BY id) FROM deleted"), QStringLiteral("second"));
    // Deleted rows are marked and keep their index, so the remaining row is still row 1 in the
    // steps below.
    EXPECT_TRUE(frame->model()->isDeleted(0));
    EXPECT_TRUE(frame->model()->isDeleted(2));
    // The rows went to the clipboard first.
    EXPECT_EQ(QApplication::clipboard()->text(),
              QStringLiteral("id\tname\tqty\tmade\r\n1\tfirst\t1\t2020-01-02\r\n3\tthird\t3\t2020-01-02"));

    QApplication::clipboard()->setText(QStringLiteral("pasted"));
    view->setCurrentIndex(frame->model()->index(1, 1));
    QTest::keyClick(view, Qt::Key_V, Qt::ControlModifier);
    // The row is being changed: shown, not written, until Post.
    EXPECT_EQ(cell(1, 1), QStringLiteral("pasted"));
    EXPECT_EQ(server("SELECT name FROM deleted WHERE id = 2"), QStringLiteral("second"));
    ASSERT_TRUE(frame->action(QStringLiteral("actPost"))->isEnabled());
    ASSERT_TRUE(frame->action(QStringLiteral("actCancel"))->isEnabled());
    frame->action(QStringLiteral("actPost"))->trigger();
    EXPECT_EQ(server("SELECT name FROM deleted WHERE id = 2"), QStringLiteral("pasted"));
    EXPECT_FALSE(frame->action(QStringLiteral("actPost"))->isEnabled());

    // Clear cell, then Cancel: the server row and the grid as they were.
    frame->action(QStringLiteral("actClearCell"))->trigger();
    EXPECT_EQ(cell(1, 1), QString());
    frame->action(QStringLiteral("actCancel"))->trigger();
    // Cancel goes back to the value last posted, not to "second", which the row held when the
    // table was opened.
    EXPECT_EQ(cell(1, 1), QStringLiteral("pasted"));
    EXPECT_EQ(server("SELECT name FROM deleted WHERE id = 2"), QStringLiteral("pasted"));
    // Edit > Undo takes a clear back as well.
    frame->action(QStringLiteral("actClearCell"))->trigger();
    frame->undoEdit();
    EXPECT_EQ(cell(1, 1), QStringLiteral("pasted"));

    // Clear cell on a NOT NULL column with no text, posted: the server takes '' for a string.
    frame->action(QStringLiteral("actClearCell"))->trigger();
    frame->action(QStringLiteral("actPost"))->trigger();
    // The brackets make an empty name visible and tell it from NULL, for which CONCAT would give
    // NULL.
    EXPECT_EQ(server("SELECT CONCAT('[', name, ']') FROM deleted WHERE id = 2"), QStringLiteral("[]"));
}

// Both commands need rows that are not loaded yet, so they work across turns of the event loop and
// the test has to poll for their result.
TEST_F(GridRows, SelectAllAndLastReadTheRestOfTheRowsFirst)
{
    open("many");
    ASSERT_TRUE(frame->canFetchMore());
    frame->action(QStringLiteral("actSelectAllRecords"))->trigger();
    // Polls for up to about four seconds (200 times 20 ms) and stops as soon as all 350 rows are
    // selected.
    for (int i = 0; i < 200 && frame->gridClipboard()->selectedRows().size() < 350; ++i)
        QTest::qWait(20);
    EXPECT_EQ(frame->gridClipboard()->selectedRows().size(), 350);

    // The select-all fetch may still report its end after the refresh has begun: wait for the
    // refreshed result's first block rather than for the next "finished".
    frame->action(QStringLiteral("actRefresh"))->trigger();
    testsupport::waitUntil([&] { return frame->canFetchMore(); }, 5000);
    ASSERT_TRUE(frame->canFetchMore());
    frame->action(QStringLiteral("actLast"))->trigger();
    for (int i = 0; i < 200 && frame->tableView()->currentIndex().row() != 349; ++i)
        QTest::qWait(20);
    // Rows count from 0, so the last of 350 is row 349.
    EXPECT_EQ(frame->tableView()->currentIndex().row(), 349);
    EXPECT_EQ(cell(349, 0), QStringLiteral("350"));
}

TEST_F(GridRows, TypingIntoACellEditsItAndAnEditorLeftUnchangedWritesNothing)
{
    QApplication::setActiveWindow(frame.get());
    // Done on a connection of its own before the table is opened, so the grid reads the NULL with
    // its first load.
    drivertest::newConnection(db->name())->ExecSQL(QStringLiteral("UPDATE typed SET made = NULL WHERE id = 2"));
    open("typed");
    QTableView* view = frame->tableView();
    view->setFocus();
    view->setCurrentIndex(frame->model()->index(0, 1));
    QTest::keyClick(view, 'Z');  // the first key opens the editor
    // An item view's editors are children of its viewport, so the one just opened is found there.
    auto* editor = view->viewport()->findChild<QLineEdit*>();
    ASSERT_TRUE(editor);
    QTest::keyClicks(editor, QStringLiteral("ed"));
    // The first key replaces the old text and is not lost: the editor holds "Zed", neither
    // "firstZed" nor "ed".
    EXPECT_EQ(editor->text(), QStringLiteral("Zed"));
    QTest::keyClick(editor, Qt::Key_Return);
    testsupport::waitUntil([&] { return cell(0, 1) == QStringLiteral("Zed"); }, 5000);  // committed queued
    EXPECT_EQ(cell(0, 1), QStringLiteral("Zed"));
    EXPECT_EQ(server("SELECT name FROM typed WHERE id = 1"), QStringLiteral("Zed"));

    // Opened and left without a change: a NULL stays NULL, a new row's column keeps its default.
    const auto openAndLeave = [&](int row, int col) {
        view->setCurrentIndex(frame->model()->index(row, col));
        view->edit(frame->model()->index(row, col));
        auto* unchanged = view->viewport()->findChild<QLineEdit*>();
        ASSERT_TRUE(unchanged);
        QTest::keyClick(unchanged, Qt::Key_Return);
        testsupport::waitUntil([&] { return !view->viewport()->findChild<QLineEdit*>(); }, 5000);
    };
    // Column 3 of row 1 is the date set to NULL above. The editor shows it as empty, and
    // committing that empty text would be a change.
    openAndLeave(1, 3);
    EXPECT_EQ(server("SELECT made IS NULL FROM typed WHERE id = 2"), QStringLiteral("1"));
    ASSERT_TRUE(frame->insertRow());
    type(3, 1, QStringLiteral("new"));
    // The same for a column of the new row: a date that was opened but not changed has to stay out
    // of what is posted, or the server would not apply its default.
    openAndLeave(3, 3);
    EXPECT_TRUE(frame->postRow()) << frame->message().toStdString();
    EXPECT_EQ(server("SELECT made FROM typed WHERE name = 'new'"), QStringLiteral("2020-01-02"));
}

TEST_F(GridRows, FormViewEditsTheCurrentRow)
{
    QApplication::setActiveWindow(frame.get());
    drivertest::newConnection(db->name())->ExecSQL(QStringLiteral("UPDATE formview SET made = NULL WHERE id = 1"));
    open("formview");
    frame->tableView()->setCurrentIndex(frame->model()->index(0, 1));
    frame->pages()->setCurrentWidget(frame->formTab());
    // The form's fields are named after the column index: card_1 is the name, card_3 the date.
    auto* name = frame->formTab()->findChild<QLineEdit*>(QStringLiteral("card_1"));
    auto* made = frame->formTab()->findChild<QLineEdit*>(QStringLiteral("card_3"));
    ASSERT_TRUE(name && made);
    EXPECT_EQ(name->text(), QStringLiteral("first"));
    EXPECT_FALSE(name->isReadOnly());
    EXPECT_EQ(made->text(), QString());  // NULL: empty, and the field says so
    // The hint in the empty field is the text the grid shows for NULL, so NULL and empty text look
    // different in the form too.
    EXPECT_EQ(made->placeholderText(), cell(0, 3));

    made->setFocus();
    QTest::keyClick(made, Qt::Key_Return);  // left unchanged: stays NULL
    EXPECT_EQ(server("SELECT made IS NULL FROM formview WHERE id = 1"), QStringLiteral("1"));
    name->setFocus();
    // Selects "first" so that the typed text replaces it and is not added to it.
    name->selectAll();
    QTest::keyClicks(name, QStringLiteral("renamed"));
    QTest::keyClick(name, Qt::Key_Return);
    // Return in a changed field writes the existing row at once, with no Post in between.
    EXPECT_EQ(server("SELECT name FROM formview WHERE id = 1"), QStringLiteral("renamed"));
    EXPECT_EQ(cell(0, 1), QStringLiteral("renamed"));
}

TEST_F(GridRows, GridOptionsTakeEffect)
{
    // NextCellOnTab is the one option written as off; the check on tab navigation below depends on
    // it.
    const struct {
        const QString& name;
        bool on;
    } options[] = {{opt::AutoSearch, true},     {opt::NextCellOnEnter, true},           {opt::NextCellOnTab, false},
                   {opt::WantsReturns, true},   {opt::FocusFirstCellOnNewRecord, true}};
    for (const auto& o : options)
        WriteUserBool(o.name, o.on, OptionsKey);
    // The fixture's frame was built under the old settings, so a new one is made now that the
    // options are written.
    frame = std::make_unique<TframeData>();
    frame->setConnection(session.get());
    frame->resize(800, 600);
    frame->show();
    QApplication::setActiveWindow(frame.get());
    open("optioned");
    QTableView* view = frame->tableView();
    TGridModel* model = frame->model();
    view->setFocus();
    view->setCurrentIndex(model->index(0, 1));

    // Of first, second and third only the last begins with "th", so the current cell moves from
    // row 0 to row 2. With this option the keys search and do not open an editor.
    QTest::keyClicks(view, QStringLiteral("th"));  // AutoSearch
    EXPECT_EQ(view->currentIndex(), model->index(2, 1));
    QTest::keyClick(view, Qt::Key_Return);         // Enter: the next cell
    EXPECT_EQ(view->currentIndex(), model->index(2, 2));
    EXPECT_FALSE(view->tabKeyNavigation());        // Tab leaves the grid

    ASSERT_TRUE(frame->insertRow());               // the new row's first cell
    EXPECT_EQ(view->currentIndex(), model->index(3, 0));
    view->setCurrentIndex(model->index(3, 1));
    view->edit(model->index(3, 1));                // returns go into the text
    // With WantsReturns the text cell gets a multi-line editor, where the test above found a
    // QLineEdit.
    auto* editor = view->viewport()->findChild<QPlainTextEdit*>();
    ASSERT_TRUE(editor);
    QTest::keyClicks(editor, QStringLiteral("a"));
    QTest::keyClick(editor, Qt::Key_Return);
    QTest::keyClicks(editor, QStringLiteral("b"));
    // The editor is still open at this point, so posting has to take over its text first.
    EXPECT_TRUE(frame->postRow()) << frame->message().toStdString();
    // 61 0A 62 are the bytes of a, a line feed and b: Return went into the text and did not close
    // the editor.
    EXPECT_EQ(server("SELECT HEX(name) FROM optioned WHERE id = 4"), QStringLiteral("610A62"));

    // The options outlive this frame, so they are reset for the tests that run later.
    for (const auto& o : options)
        WriteUserBool(o.name, false, OptionsKey);  // the defaults
}

// Grouped rows: every row action reaches the row selected in the groups, never the row that was
// current in the table before grouping.
TEST_F(GridRows, GroupedViewActionsReachTheRowSelectedInTheGroups)
{
    // Confirmation is off only while this frame is being set up, and the option is restored just
    // below. The frame keeps what it read, so Ctrl+Del further down deletes without a question.
    WriteUserBool(opt::DeletingConfirmation, false, OptionsKey);
    frame = std::make_unique<TframeData>();
    frame->setConnection(session.get());
    frame->resize(800, 600);
    frame->show();
    QApplication::setActiveWindow(frame.get());
    WriteUserBool(opt::DeletingConfirmation, true, OptionsKey);
    open("teams");
    // Leaves the hidden table on Zed, so an action that wrongly used the table's current row would
    // change record 1 and show in names().
    frame->tableView()->setCurrentIndex(frame->model()->index(0, 1));  // Zed, before grouping
    frame->groupBy(2);
    ASSERT_EQ(frame->groupedColumn(), 2);
    QTreeView* tree = frame->groupedView();
    QAbstractItemModel* groups = tree->model();
    // Lets the event loop run for 20 ms. Editor commits and the update of the groups after a write
    // are queued, so checks on the tree come after it.
    const auto settle = [] { QTest::qWait(20); };
    // The cell showing `name` in the groups (column 1: id, name; team is the grouped column).
    const auto cellOf = [&](const QString& name) {
        for (int g = 0; g < groups->rowCount(); ++g) {
            const QModelIndex head = groups->index(g, 0);
            for (int r = 0; r < groups->rowCount(head); ++r)
                if (groups->index(r, 1, head).data().toString() == name)
                    return groups->index(r, 1, head);
        }
        return QModelIndex();
    };
    const auto heads = [&] {
        QStringList texts;
        for (int g = 0; g < groups->rowCount(); ++g)
            texts << groups->index(g, 0).data().toString();
        return texts;
    };
    // Puts the focus and the selection on the named row, dropping what was selected before, so the
    // next key or action has just this row to work on.
    const auto select = [&](const QString& name) {
        const QModelIndex cell = cellOf(name);
        ASSERT_TRUE(cell.isValid()) << name.toStdString();
        tree->setFocus();
        tree->selectionModel()->setCurrentIndex(cell, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    };
    // Reads the whole table in id order, so a write to the wrong row is noticed as well as a
    // missing one.
    const auto names = [&] { return server("SELECT GROUP_CONCAT(id, ':', name ORDER BY id) FROM teams"); };
    EXPECT_EQ(heads(), (QStringList{"team : a (2)", "team : b (2)", "team : c (1)"}));

    select(QStringLiteral("Dee"));
    QTest::keyClick(tree, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("Dee"));
    frame->action(QStringLiteral("actCopyRows"))->trigger();
    // Copying whole rows includes the team column, though the groups do not show it as a column.
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("id\tname\tteam\r\n2\tDee\ta"));

    QApplication::clipboard()->setText(QStringLiteral("Dora"));
    QTest::keyClick(tree, Qt::Key_V, Qt::ControlModifier);
    // The paste is only pending: the table still says Dee until Post.
    EXPECT_EQ(names(), QStringLiteral("1:Zed,2:Dee,3:Amy,4:Bob,5:Cy"));
    frame->action(QStringLiteral("actPost"))->trigger();
    EXPECT_EQ(names(), QStringLiteral("1:Zed,2:Dora,3:Amy,4:Bob,5:Cy"));
    settle();
    EXPECT_TRUE(cellOf(QStringLiteral("Dora")).isValid());
    EXPECT_EQ(tree->currentIndex(), cellOf(QStringLiteral("Dora")));  // the selection stays on the row

    // Typed into the groups: written to that row.
    select(QStringLiteral("Zed"));
    frame->action(QStringLiteral("actEdit"))->trigger();
    auto* editor = tree->viewport()->findChild<QLineEdit*>();
    ASSERT_TRUE(editor);
    editor->setText(QStringLiteral("Zoe"));
    QTest::keyClick(editor, Qt::Key_Return);
    settle();  // the view commits an editor's value once control returns to the event loop
    // No Post here: a value typed in an editor is written when the editor commits, unlike the
    // paste before it and the cut after it.
    EXPECT_EQ(names(), QStringLiteral("1:Zoe,2:Dora,3:Amy,4:Bob,5:Cy")) << frame->message().toStdString();
    settle();

    select(QStringLiteral("Amy"));
    frame->cutCell();
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("Amy"));
    frame->action(QStringLiteral("actPost"))->trigger();
    // Cut leaves empty text, not NULL. GROUP_CONCAT would skip a NULL and "3:" would be missing
    // altogether.
    EXPECT_EQ(names(), QStringLiteral("1:Zoe,2:Dora,3:,4:Bob,5:Cy"));

    // The toolbar's Delete (Ctrl+Del): the row leaves its group and the group's count.
    settle();
    select(QStringLiteral("Bob"));
    QTest::keyClick(tree, Qt::Key_Delete, Qt::ControlModifier);
    // This deletion is written at once, with nothing to post. Group b drops from two rows to one,
    // and its count has to follow.
    EXPECT_EQ(names(), QStringLiteral("1:Zoe,2:Dora,3:,5:Cy"));
    settle();
    EXPECT_EQ(heads(), (QStringList{"team : a (2)", "team : b (1)", "team : c (1)"}));
    EXPECT_FALSE(cellOf(QStringLiteral("Bob")).isValid());

    // Delete records on the last row of a group: the group goes.
    QStringList questions;
    frame->gridClipboard()->ConfirmDelete = [&](const QString& q) {
        questions << q;
        return true;
    };
    // Cy is the only row of team c, so the group has to vanish along with it.
    select(QStringLiteral("Cy"));
    frame->action(QStringLiteral("actDeleteRecords"))->trigger();
    EXPECT_EQ(questions, QStringList{QStringLiteral("1 record(s) will be deleted. Continue?")});
    EXPECT_EQ(names(), QStringLiteral("1:Zoe,2:Dora,3:"));
    settle();
    EXPECT_EQ(heads(), (QStringList{"team : a (2)", "team : b (1)"}));

    // A group's own row is no row: Delete there deletes nothing.
    tree->selectionModel()->setCurrentIndex(groups->index(0, 0), QItemSelectionModel::ClearAndSelect);
    QTest::keyClick(tree, Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(names(), QStringLiteral("1:Zoe,2:Dora,3:"));
}

// The record counter of grouped rows shows the place of the row selected in the groups (a
// group's own row and its footer stand for its first row); a refresh, as after an import, keeps
// the grouping.
TEST_F(GridRows, TheCounterFollowsTheGroupsAndARefreshKeepsThem)
{
    open("regrouped");
    QSignalSpy moved(frame.get(), &TframeData::currentRecordChanged);
    frame->groupBy(2);
    ASSERT_EQ(frame->groupedColumn(), 2);
    QTreeView* tree = frame->groupedView();
    QAbstractItemModel* groups = tree->model();
    // Makes an index current and gives the place and total last reported, or empty text if nothing
    // was reported.
    const auto placeOf = [&](const QModelIndex& at) {
        tree->selectionModel()->setCurrentIndex(at, QItemSelectionModel::ClearAndSelect);
        return moved.isEmpty() ? QString()
                               : QStringLiteral("%1 / %2").arg(moved.last().at(0).toInt()).arg(moved.last().at(1).toInt());
    };
    // Groups a (Dee, Amy), b (Zed, Bob), c (Cy); each with its footer row last.
    const QModelIndex a = groups->index(0, 0), b = groups->index(1, 0), c = groups->index(2, 0);
    // Places run through the groups from top to bottom and not by id: Dee 1, Amy 2, Zed 3, Bob 4,
    // Cy 5. Group b's title therefore gives 3, the place of Zed, whose id is 1. Group c has one
    // row, so its child 1 is the footer and stands for Cy.
    const struct {
        const char* what;
        QModelIndex at;
        const char* place;
    } cases[] = {
        {"group a's own row", a, "1 / 5"},
        {"Amy", groups->index(1, 1, a), "2 / 5"},
        {"group b's own row", b, "3 / 5"},
        {"Bob", groups->index(1, 0, b), "4 / 5"},
        {"group c's footer", groups->index(1, 0, c), "5 / 5"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        ASSERT_TRUE(k.at.isValid());
        EXPECT_EQ(placeOf(k.at), QLatin1String(k.place));
    }

    // The refresh after an import reads the rows again and groups them as before.
    QSignalSpy done(frame.get(), &TframeData::finished);
    frame->ExecSQL();
    ASSERT_TRUE(done.wait(5000));
    // The rows are grouped again some time after the end of the run is reported, so this waits up
    // to about two seconds for it.
    for (int i = 0; i < 100 && frame->groupedColumn() != 2; ++i)
        QTest::qWait(20);
    EXPECT_EQ(frame->groupedColumn(), 2);
    EXPECT_TRUE(frame->groupedView()->isVisible());
    // The model is asked for again and not taken from the pointer above, as the refresh may have
    // replaced it.
    EXPECT_EQ(frame->groupedView()->model()->rowCount(), 3);
    EXPECT_FALSE(frame->tableView()->isVisible());
}

// What "Copy rows" puts on the clipboard, the paste's reader takes back value for value.
TEST_F(GridRows, CopiedRowsPasteBackValueForValue)
{
    // The position in this list becomes the row's id, which later pairs the copied row with the
    // pasted one. The texts "NULL" and "Null" are here because a real NULL is copied as a bare
    // word, and these two must come back as text.
    const struct {
        const char* what;
        const char* v;  // nullptr: NULL
        const char* n;
    } cases[] = {
        {"plain", "plain", "1"},
        {"quotes", "q\"q", "2"},
        {"only a quote", "\"", nullptr},
        {"quoted look", "\"x\"", "0"},
        {"tab", "a\tb", "-3"},
        {"line break", "line1\nline2", "4"},
        {"CR LF", "cr\r\nlf", "5"},
        {"NULL", nullptr, nullptr},
        {"empty text", "", "6"},
        {"the text NULL", "NULL", "7"},
        {"the text Null", "Null", "8"},
        {"blanks kept", "  both  ", "9"},
        {"backslash", "back\\slash\\n", "10"},
        {"non-ASCII", "\xc3\xbc\xe2\x82\xac\xf0\x9f\x98\x80", "11"},
    };
    auto writer = drivertest::newConnection(db->name());
    writer->Open();
    for (size_t i = 0; i < std::size(cases); ++i) {
        TMyQuery q(writer.get());
        q.SetParamCheck(false);
        // Sends the value in Base64, so quotes, backslashes and line breaks need no escaping and
        // the server's SQL mode cannot alter them. The test data is thus exact whatever the grid
        // does with it.
        const auto literal = [&](const char* value) {
            return value ? QStringLiteral("FROM_BASE64('%1')").arg(QString::fromLatin1(QByteArray(value).toBase64()))
                         : QStringLiteral("NULL");
        };
        q.SetSQL(QStringLiteral("INSERT INTO copied VALUES (%1, %2, %3)")
                     .arg(i)
                     .arg(literal(cases[i].v), cases[i].n ? QString::fromLatin1(cases[i].n) : QStringLiteral("NULL")));
        q.Execute();
    }
    open("copied");
    frame->action(QStringLiteral("actSelectAllRecords"))->trigger();
    frame->action(QStringLiteral("actCopyRows"))->trigger();
    const QString text = QApplication::clipboard()->text();

    QByteArray bytes = text.toUtf8();
    // The buffer reads straight from this array and makes no copy, so the array has to stay alive
    // and unchanged during the import.
    QBuffer buffer(&bytes);
    ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
    // Uses the clipboard component's own paste options, so the text is read by the same rules as a
    // paste in the grid.
    const TImportResult result = TDataImport::Run(*writer, db->name(), QStringLiteral("pasted"), &buffer,
                                                  TGridClipbrdcx::PasteOptions());
    EXPECT_EQ(result.Error, QString());
    EXPECT_EQ(result.Rows, qint64(std::size(cases))) << result.FirstRefusal.toStdString();
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].what);
        // Counts 1 only if both values match. BINARY compares bytes, so letter case and trailing
        // blanks matter, and <=> treats two NULLs as equal, where = would give NULL and a count of
        // 0.
        const QString same = server(QStringLiteral("SELECT COUNT(*) FROM copied c JOIN pasted p ON p.id = c.id "
                                                   "AND BINARY p.v <=> BINARY c.v AND p.n <=> c.n WHERE c.id = %1")
                                        .arg(i));
        // On a mismatch the pasted row is shown with its text in hex, which makes blanks and
        // control characters visible.
        EXPECT_EQ(same, QStringLiteral("1")) << server(QStringLiteral("SELECT CONCAT_WS('|', IFNULL(HEX(v), 'NULL'), "
                                                                      "IFNULL(n, 'NULL')) FROM pasted WHERE id = %1")
                                                           .arg(i))
                                                    .toStdString();
    }
}

// A write that may have reached the server before the connection went is looked up by its key
// before it is written again: found, the row shows as posted and is never written twice.
TEST_F(GridRows, RowWrittenBeforeTheConnectionWasLostIsFoundNotWrittenAgain)
{
    open("slow");
    // Asked again before each kill, since a session that reconnects gets a new id.
    const auto connectionId = [&] {
        TMyQuery q(session.get());
        q.SetSQL(QStringLiteral("SELECT CONNECTION_ID()"));
        q.Open();
        return q.Fields()[0].AsLargeInt();
    };
    // KILL from a second connection once the row's INSERT sleeps in its trigger.
    const auto postKilled = [&] {
        const qint64 id = connectionId();
        std::thread killer([id, name = db->name()] {
            auto admin = drivertest::newConnection(name);
            admin->Open();
            // Looks every 10 ms, about five seconds at most, for the trigger's three-second sleep.
            // Killing earlier could hit the statement before it has written its row.
            for (int i = 0; i < 500; ++i) {
                TMyQuery q(admin.get());
                // The trigger's sleep: the row is written by then.
                q.SetSQL(QStringLiteral("SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE ID = %1 "
                                        "AND STATE = 'User sleep'").arg(id));
                q.Open();
                if (q.Fields()[0].AsLargeInt() > 0)
                    break;
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            // A plain KILL ends the whole connection, not just the running statement, which is the
            // loss this test needs.
            admin->ExecSQL(QStringLiteral("KILL %1").arg(id));
            // A killed session may still be finishing its statement: its row is seen once it ended.
            for (int i = 0; i < 500; ++i) {
                TMyQuery q(admin.get());
                q.SetSQL(QStringLiteral("SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE ID = %1").arg(id));
                q.Open();
                if (q.Fields()[0].AsLargeInt() == 0)
                    break;
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        });
        const bool posted = frame->postRow();
        // The thread ends after the killed session has left the process list, so the counts that
        // follow see a settled table. A thread must also be joined before its object is destroyed.
        killer.join();
        return posted;
    };

    // The connection is not re-established at once: the row stays not posted, with the warning.
    ASSERT_TRUE(frame->insertRow());
    // The table has no automatic id, so the key is typed; it is also what the row is looked up by
    // after the loss.
    type(0, 0, QStringLiteral("10"));
    type(0, 1, QStringLiteral("ten"));
    EXPECT_FALSE(postKilled());
    EXPECT_TRUE(frame->message().contains(QStringLiteral("may have been made"))) << frame->message().toStdString();
    EXPECT_TRUE(frame->model()->hasNewRow());
    // MyISAM has no rollback, so the row is on the server although the post reported failure and
    // the grid still holds it as new.
    EXPECT_EQ(server("SELECT COUNT(*) FROM slow WHERE id = 10"), QStringLiteral("1"));
    // Post again once connected: the row is found by its key and not written a second time.
    if (!session->Connected())
        session->Open();
    EXPECT_TRUE(frame->postRow()) << frame->message().toStdString();
    EXPECT_FALSE(frame->model()->hasNewRow());
    // Success comes with a message this time, so the user learns that the row was found on the
    // server.
    EXPECT_TRUE(frame->message().contains(QStringLiteral("not written again"))) << frame->message().toStdString();
    EXPECT_EQ(cell(0, 1), QStringLiteral("ten"));
    EXPECT_EQ(server("SELECT COUNT(*) FROM slow"), QStringLiteral("1"));

    // Re-established at once (as the program's session does): found at once.
    session->OnConnectionLost = [](TMyConnection&, TConnLostCause, TRetryMode& mode) { mode = rmReconnect; };
    ASSERT_TRUE(frame->insertRow());
    type(1, 0, QStringLiteral("11"));
    type(1, 1, QStringLiteral("eleven"));
    EXPECT_TRUE(postKilled()) << frame->message().toStdString();
    EXPECT_EQ(cell(1, 1), QStringLiteral("eleven"));
    // A repeated INSERT of key 11 would have been refused as a duplicate, so the successful post
    // and the count of 2 together show a single write.
    EXPECT_EQ(server("SELECT COUNT(*) FROM slow"), QStringLiteral("2"));

    // A row posted normally after that is written as ever.
    ASSERT_TRUE(frame->insertRow());
    type(2, 0, QStringLiteral("12"));
    EXPECT_TRUE(frame->postRow()) << frame->message().toStdString();
    // An empty message shows that the note about the row found earlier does not stick to a normal
    // post.
    EXPECT_EQ(frame->message(), QString());
    EXPECT_EQ(server("SELECT COUNT(*) FROM slow"), QStringLiteral("3"));
}

} // namespace
