// Adding, posting, cancelling and deleting rows of a table in the grid, on the test server.
#include "QtTestSupport.h"
#include "ServerTestSupport.h"
#include "data/FrameData.h"
#include "data/GridClipbrdcx.h"
#include "data/GridModel.h"
#include "platform/RegistryHelpers.h"
#include "platform/SettingsKeys.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

using drivertest::scalar;

namespace {

#define ITEMS(t)                                                                                             \
    "CREATE TABLE " t " (id INT AUTO_INCREMENT PRIMARY KEY, name VARCHAR(20) NOT NULL DEFAULT 'unnamed', "  \
    "qty INT NOT NULL DEFAULT 5, made DATE DEFAULT '2020-01-02', CONSTRAINT qty_positive CHECK (qty >= 0))", \
        "INSERT INTO " t " (name, qty) VALUES ('first', 1), ('second', 2), ('third', 3)"

class GridRows : public testsupport::ScratchSuite<GridRows> {
public:
    static constexpr const char* Prefix = "gridrows";
    static constexpr const char* Statements[] = {ITEMS("posted"), ITEMS("refused"), ITEMS("cancelled"),
                                                 ITEMS("deleted"),
                                                 // each test a table of its own: they run in any order
                                                 ITEMS("typed"), ITEMS("formview"), ITEMS("optioned"),
                                                 "CREATE TABLE many (id INT PRIMARY KEY)",
                                                 "INSERT INTO many SELECT seq FROM seq_1_to_350"};

protected:
    void SetUpSession() override
    {
        WriteUserBool(opt::UseLimit, false, OptionsKey);
        frame = std::make_unique<TframeData>();
        frame->setConnection(session.get());
        frame->resize(800, 600);
        frame->show();
    }
    void TearDown() override
    {
        frame.reset();
        session.reset();
    }
    void open(const char* name)
    {
        const QString table = QStringLiteral("`%1`.`%2`").arg(db->name(), QLatin1String(name));
        frame->setDSQL(QStringLiteral("select * from ") + table);
        frame->setDTABLENAME(table);
        frame->setDIsTableView(true);
        QSignalSpy done(frame.get(), &TframeData::finished);
        frame->ExecSQL();
        ASSERT_TRUE(done.wait(5000));
        frame->GetDefaultColumns();
        ASSERT_EQ(frame->readOnlyReason(), QString());
    }
    QString cell(int row, int col) const { return frame->model()->index(row, col).data().toString(); }
    void type(int row, int col, const QString& text)
    {
        ASSERT_TRUE(frame->model()->setData(frame->model()->index(row, col), text, Qt::EditRole));
    }
    QString server(const QString& sql) const { return scalar(db->name(), sql); }

    std::unique_ptr<TframeData> frame;
};

TEST_F(GridRows, PostedRowShowsItsDefaultsAndAutoIncrementValue)
{
    open("posted");
    EXPECT_FALSE(frame->action(QStringLiteral("actPost"))->isEnabled());
    QSignalSpy counter(frame.get(), &TframeData::currentRecordChanged);
    const auto shown = [&] {
        return counter.isEmpty() ? QString()
                                 : QStringLiteral("%1/%2").arg(counter.last().at(0).toInt()).arg(counter.last().at(1).toInt());
    };
    frame->action(QStringLiteral("actInsert"))->trigger();
    EXPECT_EQ(shown(), QStringLiteral("0/3"));  // a new row has no number yet
    ASSERT_TRUE(frame->model()->hasNewRow());
    EXPECT_EQ(frame->model()->newRowIndex(), 3);
    EXPECT_EQ(frame->tableView()->currentIndex().row(), 3);
    EXPECT_FALSE(frame->action(QStringLiteral("actInsert"))->isEnabled());
    type(3, 1, QStringLiteral("O'Neil \\ x"));
    EXPECT_EQ(server("SELECT COUNT(*) FROM posted"), QStringLiteral("3"));  // nothing written before the post

    frame->action(QStringLiteral("actPost"))->trigger();
    EXPECT_FALSE(frame->model()->hasNewRow());
    EXPECT_EQ(frame->message(), QString());
    EXPECT_EQ(shown(), QStringLiteral("4/4"));  // posted: counted
    EXPECT_EQ(frame->model()->rowCount(), 4);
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
    type(3, 2, QStringLiteral("-1"));
    EXPECT_FALSE(frame->postRow());
    EXPECT_TRUE(frame->message().contains(QStringLiteral("qty_positive"))) << frame->message().toStdString();
    EXPECT_TRUE(frame->model()->hasNewRow());
    EXPECT_EQ(cell(3, 1), QStringLiteral("bad"));
    EXPECT_EQ(cell(3, 2), QStringLiteral("-1"));
    EXPECT_EQ(server("SELECT COUNT(*) FROM refused"), QStringLiteral("3"));

    type(3, 2, QStringLiteral("7"));
    EXPECT_TRUE(frame->postRow());
    EXPECT_EQ(frame->message(), QString());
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
    EXPECT_EQ(server("SELECT AUTO_INCREMENT FROM information_schema.TABLES WHERE TABLE_SCHEMA = DATABASE() "
                     "AND TABLE_NAME = 'cancelled'"),
              QStringLiteral("4"));
}

TEST_F(GridRows, DeleteRecordsAsksAndPasteCellWritesTheCell)
{
    open("deleted");
    QStringList questions;
    frame->gridClipboard()->ConfirmDelete = [&](const QString& q) {
        questions << q;
        return true;
    };
    QTableView* view = frame->tableView();
    view->setFocus();
    view->setCurrentIndex(frame->model()->index(0, 1));
    view->selectionModel()->select(frame->model()->index(2, 1), QItemSelectionModel::Select);
    frame->action(QStringLiteral("actDeleteRecords"))->trigger();
    EXPECT_EQ(questions, QStringList{QStringLiteral("2 record(s) will be deleted. Continue?")});
    EXPECT_EQ(server("SELECT GROUP_CONCAT(name ORDER BY id) FROM deleted"), QStringLiteral("second"));
    EXPECT_TRUE(frame->model()->isDeleted(0));
    EXPECT_TRUE(frame->model()->isDeleted(2));
    // The rows went to the clipboard first.
    EXPECT_EQ(QApplication::clipboard()->text(),
              QStringLiteral("id\tname\tqty\tmade\r\n1\tfirst\t1\t2020-01-02\r\n3\tthird\t3\t2020-01-02"));

    QApplication::clipboard()->setText(QStringLiteral("pasted"));
    view->setCurrentIndex(frame->model()->index(1, 1));
    QTest::keyClick(view, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(server("SELECT name FROM deleted WHERE id = 2"), QStringLiteral("pasted"));
    EXPECT_EQ(cell(1, 1), QStringLiteral("pasted"));

    // Clear cell on a NOT NULL column with no text: the server takes '' for a string.
    frame->action(QStringLiteral("actClearCell"))->trigger();
    EXPECT_EQ(server("SELECT CONCAT('[', name, ']') FROM deleted WHERE id = 2"), QStringLiteral("[]"));
}

TEST_F(GridRows, SelectAllAndLastReadTheRestOfTheRowsFirst)
{
    open("many");
    ASSERT_TRUE(frame->canFetchMore());
    frame->action(QStringLiteral("actSelectAllRecords"))->trigger();
    for (int i = 0; i < 200 && frame->gridClipboard()->selectedRows().size() < 350; ++i)
        QTest::qWait(20);
    EXPECT_EQ(frame->gridClipboard()->selectedRows().size(), 350);

    QSignalSpy done(frame.get(), &TframeData::finished);
    frame->action(QStringLiteral("actRefresh"))->trigger();
    ASSERT_TRUE(done.wait(5000));
    ASSERT_TRUE(frame->canFetchMore());
    frame->action(QStringLiteral("actLast"))->trigger();
    for (int i = 0; i < 200 && frame->tableView()->currentIndex().row() != 349; ++i)
        QTest::qWait(20);
    EXPECT_EQ(frame->tableView()->currentIndex().row(), 349);
    EXPECT_EQ(cell(349, 0), QStringLiteral("350"));
}

TEST_F(GridRows, TypingIntoACellEditsItAndAnEditorLeftUnchangedWritesNothing)
{
    QApplication::setActiveWindow(frame.get());
    drivertest::newConnection(db->name())->ExecSQL(QStringLiteral("UPDATE typed SET made = NULL WHERE id = 2"));
    open("typed");
    QTableView* view = frame->tableView();
    view->setFocus();
    view->setCurrentIndex(frame->model()->index(0, 1));
    QTest::keyClick(view, 'Z');  // the first key opens the editor
    auto* editor = view->viewport()->findChild<QLineEdit*>();
    ASSERT_TRUE(editor);
    QTest::keyClicks(editor, QStringLiteral("ed"));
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
    openAndLeave(1, 3);
    EXPECT_EQ(server("SELECT made IS NULL FROM typed WHERE id = 2"), QStringLiteral("1"));
    ASSERT_TRUE(frame->insertRow());
    type(3, 1, QStringLiteral("new"));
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
    auto* name = frame->formTab()->findChild<QLineEdit*>(QStringLiteral("card_1"));
    auto* made = frame->formTab()->findChild<QLineEdit*>(QStringLiteral("card_3"));
    ASSERT_TRUE(name && made);
    EXPECT_EQ(name->text(), QStringLiteral("first"));
    EXPECT_FALSE(name->isReadOnly());
    EXPECT_EQ(made->text(), QString());  // NULL: empty, and the field says so
    EXPECT_EQ(made->placeholderText(), cell(0, 3));

    made->setFocus();
    QTest::keyClick(made, Qt::Key_Return);  // left unchanged: stays NULL
    EXPECT_EQ(server("SELECT made IS NULL FROM formview WHERE id = 1"), QStringLiteral("1"));
    name->setFocus();
    name->selectAll();
    QTest::keyClicks(name, QStringLiteral("renamed"));
    QTest::keyClick(name, Qt::Key_Return);
    EXPECT_EQ(server("SELECT name FROM formview WHERE id = 1"), QStringLiteral("renamed"));
    EXPECT_EQ(cell(0, 1), QStringLiteral("renamed"));
}

TEST_F(GridRows, GridOptionsTakeEffect)
{
    const struct {
        const QString& name;
        bool on;
    } options[] = {{opt::AutoSearch, true},     {opt::NextCellOnEnter, true},           {opt::NextCellOnTab, false},
                   {opt::WantsReturns, true},   {opt::FocusFirstCellOnNewRecord, true}};
    for (const auto& o : options)
        WriteUserBool(o.name, o.on, OptionsKey);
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

    QTest::keyClicks(view, QStringLiteral("th"));  // AutoSearch
    EXPECT_EQ(view->currentIndex(), model->index(2, 1));
    QTest::keyClick(view, Qt::Key_Return);         // Enter: the next cell
    EXPECT_EQ(view->currentIndex(), model->index(2, 2));
    EXPECT_FALSE(view->tabKeyNavigation());        // Tab leaves the grid

    ASSERT_TRUE(frame->insertRow());               // the new row's first cell
    EXPECT_EQ(view->currentIndex(), model->index(3, 0));
    view->setCurrentIndex(model->index(3, 1));
    view->edit(model->index(3, 1));                // returns go into the text
    auto* editor = view->viewport()->findChild<QPlainTextEdit*>();
    ASSERT_TRUE(editor);
    QTest::keyClicks(editor, QStringLiteral("a"));
    QTest::keyClick(editor, Qt::Key_Return);
    QTest::keyClicks(editor, QStringLiteral("b"));
    EXPECT_TRUE(frame->postRow()) << frame->message().toStdString();
    EXPECT_EQ(server("SELECT HEX(name) FROM optioned WHERE id = 4"), QStringLiteral("610A62"));

    for (const auto& o : options)
        WriteUserBool(o.name, false, OptionsKey);  // the defaults
}

} // namespace
