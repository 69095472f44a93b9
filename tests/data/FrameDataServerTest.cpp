// The results grid against the test server: statements sent, paging, sorting and filtering,
// stale results, stop, editing by key and its refusals.
#include "QtTestSupport.h"
#include "ServerTestSupport.h"
#include "data/FormLimitSetings.h"
#include "data/FrameData.h"
#include "data/GridModel.h"
#include "driver/MySQLMonitor.h"
#include "platform/RegistryHelpers.h"
#include "platform/SettingsKeys.h"

#include <QAction>
#include <QApplication>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QTimer>
#include <QCheckBox>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QTableView>
#include <QToolButton>
#include <gtest/gtest.h>

using drivertest::newConnection;
using drivertest::scalar;

namespace {

// Fixture for the grid tests: one frame works on the suite's session, and the helpers turn its
// signals into calls that wait. A run ends with either finished or failed, so tests start it
// through waitRun, and they call waitAll when they need the rows beyond the first ones.
class GridServer : public testsupport::ScratchSuite<GridServer> {
public:
    static constexpr const char* Prefix = "grid";
    // The data is chosen for the numbers the tests check. 350 rows make three pages of 100 and one
    // of 50, and seq % 7 gives seven distinct limits. Row 5 holds both kinds of quote and one
    // backslash, and row 6 a NULL. The table nokey has two rows with the same a and no key, and
    // pair has two rows that differ only in the second key column. The seq_1_to_N tables come from
    // MariaDB's sequence engine.
    static constexpr const char* Statements[] = {
        "CREATE TABLE `CREDIT_LIMITS` (id INT PRIMARY KEY, `CREDIT_LIMIT` INT, name VARCHAR(40))",
        "INSERT INTO `CREDIT_LIMITS` SELECT seq, seq % 7, CONCAT('n', seq) FROM seq_1_to_350",
        "UPDATE `CREDIT_LIMITS` SET name = 'O''Brien \\\\ \"x\"' WHERE id = 5",
        "UPDATE `CREDIT_LIMITS` SET name = NULL WHERE id = 6",
        "CREATE TABLE nokey (a INT, b VARCHAR(10))",
        "INSERT INTO nokey VALUES (1, 'x'), (1, 'y')",
        "CREATE TABLE pair (a INT, b INT, v VARCHAR(10), PRIMARY KEY (a, b))",
        "INSERT INTO pair VALUES (1, 1, 'p'), (1, 2, 'q')",
        "CREATE TABLE bin (id INT PRIMARY KEY, b VARBINARY(10), t VARCHAR(10) CHARACTER SET latin1)",
        "INSERT INTO bin VALUES (1, 0x00FF41, 'caf\u00e9')",
    };

protected:
    void SetUpSession() override
    {
        frame = std::make_unique<TframeData>();
        frame->setConnection(session.get());
        frame->resize(800, 600);
    }
    void TearDown() override
    {
        // The frame was given a plain pointer to the session, so it has to go first.
        frame.reset();
        session.reset();
    }
    /// Waits for the run to end; false when it failed (message in lastError).
    bool waitRun(const std::function<void()>& start)
    {
        // Both spies are attached before the start, so a run that ends inside start() is seen too.
        QSignalSpy done(frame.get(), &TframeData::finished);
        QSignalSpy failed(frame.get(), &TframeData::failed);
        start();
        // The wait is at most 200 times 50 ms, about ten seconds. Running out of time also gives
        // false, and lastError then keeps its earlier text.
        for (int i = 0; i < 200 && done.isEmpty() && failed.isEmpty(); ++i)
            done.wait(50);
        if (!failed.isEmpty())
            lastError = failed.first().at(1).toString();
        return !done.isEmpty();
    }
    void waitAll()
    {
        // The rows arrive through the event loop, which qWait keeps running. After about four
        // seconds the loop gives up without a report, so callers check the row count or
        // canFetchMore themselves.
        frame->fetchAll();
        for (int i = 0; i < 200 && frame->canFetchMore(); ++i)
            QTest::qWait(20);
    }
    QString cell(int row, int col) const { return frame->model()->index(row, col).data().toString(); }
    QString table(const QString& name) const
    {
        return QStringLiteral("`%1`.`%2`").arg(db->name(), name);
    }
    // Follows the order for a table view: the text, table name and limit are set before the run so
    // that the first statement already carries its LIMIT line, and sorting, filter and count come
    // after it. An ASSERT in here leaves only this helper, not the test that called it.
    void openTable(const QString& name)
    {
        frame->setDSQL(QStringLiteral("select * from ") + table(name));
        frame->setDTABLENAME(table(name));
        frame->EnableLimit();
        ASSERT_TRUE(waitRun([&] { frame->ExecSQL(); })) << lastError.toStdString();
        frame->setDIsTableView(true);
        frame->GetDefaultColumns();
        frame->EnableCxGridSort();
        frame->EnableFilter();
        // The spy must exist before InitLimit, which sets off the count. Without an active limit
        // no count is waited for.
        QSignalSpy counted(frame.get(), &TframeData::recordCounted);
        frame->InitLimit();
        if (frame->gridSql().limitActive()) {
            ASSERT_TRUE(counted.wait(5000));
        }
    }
    // The names are Qt object names set in the frame. A name that matches nothing gives null.
    QToolButton* button(const char* name) const { return frame->findChild<QToolButton*>(QLatin1String(name)); }

    std::unique_ptr<TframeData> frame;
    QString lastError;
};

TEST_F(GridServer, PagingSendsExactLimitLines)
{
    // The frame already exists at this point, so this also shows that the limit options are taken
    // up when the table is opened, not only when the frame is built.
    WriteUserBool(opt::UseLimit, true, OptionsKey);
    WriteUserString(opt::LimitSize, QStringLiteral("100"), OptionsKey);
    QStringList sent;
    TMySQLMonitor monitor;
    // Only executed statements are collected. The list is declared before the monitor and so
    // outlives the callback that writes to it.
    monitor.OnSQL = [&](const TMyConnection*, const QString& text, TMonitorFlag flag) {
        if (flag == mfExecute)
            sent << text;
    };
    monitor.SetActive(true);
    openTable(QStringLiteral("CREDIT_LIMITS"));
    QTest::qWait(50);
    const QString base = QStringLiteral("select * from ") + table(QStringLiteral("CREDIT_LIMITS"));
    // The check is for presence, not position, because other statements may be sent around these
    // two.
    EXPECT_TRUE(sent.contains(base + QStringLiteral("\nLIMIT 0,100"))) << sent.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(sent.contains(QStringLiteral("Select count(*)  From ") + table(QStringLiteral("CREDIT_LIMITS"))));
    EXPECT_EQ(frame->RecordCount(), 100);
    // With 350 rows and a page of 100 the pages start at 0, 100, 200 and 300. The first page has
    // nothing to its left, and each tooltip shows the clause its button would send.
    EXPECT_FALSE(button("spleft")->isEnabled());
    EXPECT_EQ(button("spright")->toolTip(), QStringLiteral("LIMIT 100,100"));
    EXPECT_EQ(button("sprightall")->toolTip(), QStringLiteral("LIMIT 300,100"));

    ASSERT_TRUE(waitRun([&] { button("spright")->click(); }));
    EXPECT_EQ(frame->lastSQL(), base + QStringLiteral("\nLIMIT 100,100"));
    EXPECT_EQ(cell(0, 0), QStringLiteral("101"));
    ASSERT_TRUE(waitRun([&] { button("sprightall")->click(); }));
    EXPECT_EQ(frame->lastSQL(), base + QStringLiteral("\nLIMIT 300,100"));
    // The last page starts at 300 and holds the remaining 50 rows, so there is no next page and
    // the previous one starts at 200.
    EXPECT_EQ(frame->RecordCount(), 50);
    EXPECT_FALSE(button("spright")->isEnabled());
    EXPECT_EQ(button("spleft")->toolTip(), QStringLiteral("LIMIT 200,100"));

    // Sorting keeps the page clause; a filter keeps the sort and restarts paging.
    ASSERT_TRUE(waitRun([&] { frame->tableView()->sortByColumn(0, Qt::DescendingOrder); }));
    EXPECT_EQ(frame->lastSQL(), base + QStringLiteral("\norder by `id` DESC\nLIMIT 300,100"));
    // In descending order the ids run from 350 down, and skipping 300 of them leaves 50 on top.
    EXPECT_EQ(cell(0, 0), QStringLiteral("50"));

    // "Active" off reads every row without a LIMIT line; on again restarts at the first page.
    ASSERT_TRUE(waitRun([&] { frame->findChild<QCheckBox*>(QStringLiteral("cxchkActive"))->click(); }));
    EXPECT_EQ(frame->lastSQL(), base + QStringLiteral("\norder by `id` DESC"));
    // A run reports finished before all its rows are read, so the rest is fetched before counting.
    waitAll();
    EXPECT_EQ(frame->RecordCount(), 350);
    ASSERT_TRUE(waitRun([&] { frame->findChild<QCheckBox*>(QStringLiteral("cxchkActive"))->click(); }));
    EXPECT_EQ(frame->lastSQL(), base + QStringLiteral("\norder by `id` DESC\nLIMIT 0,100"));

    // "Limit settings": a new page size is stored and paging restarts with it.
    QTimer::singleShot(100, frame.get(), [] {
        // The dialog is modal and holds up the click below until it closes, so the timer is set
        // first and fires inside the dialog's own event loop.
        auto* dialog = qobject_cast<TformLimitSetings*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        dialog->cxspnLimit->setValue(50);
        dialog->btnOk->click();
    });
    ASSERT_TRUE(waitRun([&] { button("spLimitSettings")->click(); }));
    // The offset goes back to 0 while the sort stays. With 50 rows to a page the last page starts
    // at 300 again, now as LIMIT 300,50.
    EXPECT_EQ(frame->lastSQL(), base + QStringLiteral("\norder by `id` DESC\nLIMIT 0,50"));
    EXPECT_EQ(ReadUserString(opt::LimitSize, QString(), OptionsKey), QStringLiteral("50"));
    // The new count may come before or after the page (an earlier count may come between).
    EXPECT_TRUE(testsupport::waitUntil([&] { return button("sprightall")->toolTip() == QLatin1String("LIMIT 300,50"); }, 5000))
        << button("sprightall")->toolTip().toStdString();
    // The options outlive the test, so they are set back for the tests that open tables after it.
    WriteUserString(opt::LimitSize, QStringLiteral("100"), OptionsKey);
    WriteUserBool(opt::UseLimit, false, OptionsKey);
}

TEST_F(GridServer, FilterWithQuotesAndBackslashesFindsItsRow)
{
    openTable(QStringLiteral("CREDIT_LIMITS"));
    // The sort is set before any filter so that the check further down can tell whether filtering
    // keeps it.
    ASSERT_TRUE(waitRun([&] { frame->tableView()->sortByColumn(1, Qt::AscendingOrder); }));
    // The value exactly as stored: O'Brien \ "x"
    EXPECT_EQ(scalar(db->name(), QStringLiteral("SELECT name FROM CREDIT_LIMITS WHERE id = 5")),
              QStringLiteral("O'Brien \\ \"x\""));
    // The value list offers NULL like any value, goes on past it, and is capped.
    bool more = false;
    // The 350 entries are 349 different names and one NULL, below the cap of 1000, so nothing is
    // reported as left out. The limit column has seven different values, so a cap of 5 cuts the
    // list and sets the flag.
    const QList<TframeData::FilterValue> values = frame->filterValueList(QStringLiteral("name"), 1000, &more);
    EXPECT_FALSE(more);
    EXPECT_EQ(values.size(), 350);
    const auto nullEntry = std::find_if(values.begin(), values.end(), [](const auto& v) { return v.filter.isNull; });
    ASSERT_NE(nullEntry, values.end());
    EXPECT_EQ(nullEntry->text, QStringLiteral("(NULL)"));
    EXPECT_EQ(frame->filterValueList(QStringLiteral("CREDIT_LIMIT"), 5, &more).size(), 5);
    EXPECT_TRUE(more);
    {
        // The header menu reads the same list in the worker, on a connection of its own.
        TGridLoader worker;
        QSignalSpy ready(&worker, &TGridLoader::valuesReady);
        auto own = session->CreateCopy();
        // The worker is called directly in this thread, so its signal has arrived by the time the
        // call returns and no waiting is needed. The first argument comes back with the answer,
        // which lets a receiver match it to its request.
        worker.valueList(7, own.get(), QStringLiteral("name"), table(QStringLiteral("CREDIT_LIMITS")), 1000,
                         QStringLiteral("(NULL)"));
        ASSERT_EQ(ready.size(), 1);
        const auto list = ready.first().at(1).value<TFilterValuesPtr>();
        EXPECT_EQ(ready.first().at(0).toULongLong(), 7u);
        EXPECT_TRUE(list->error.isEmpty());
        EXPECT_EQ(list->values.size(), 350);
        // A request that fails is still answered, with the error text inside the list, so whoever
        // asked is not left waiting.
        worker.valueList(8, own.get(), QStringLiteral("no such"), table(QStringLiteral("CREDIT_LIMITS")), 10, {});
        ASSERT_EQ(ready.size(), 2);
        EXPECT_FALSE(ready.at(1).at(1).value<TFilterValuesPtr>()->error.isEmpty());
    }
    const auto quoted = std::find_if(values.begin(), values.end(),
                                     [](const auto& v) { return v.text == QStringLiteral("O'Brien \\ \"x\""); });
    ASSERT_NE(quoted, values.end());
    // The entry's filter is passed on, not its shown text, so a NULL stays apart from a name that
    // happens to read "(NULL)".
    ASSERT_TRUE(waitRun([&] { frame->setColumnFilter(quoted->filter); })) << lastError.toStdString();
    EXPECT_EQ(frame->RecordCount(), 1);
    EXPECT_EQ(cell(0, 0), QStringLiteral("5"));
    EXPECT_TRUE(frame->lastSQL().contains(QStringLiteral("order by `CREDIT_LIMIT` ASC"))) << frame->lastSQL().toStdString();
    // A new filter on the same column replaces the old one. Both together could match no row, yet
    // row 6 is found.
    ASSERT_TRUE(waitRun([&] { frame->setColumnFilter(nullEntry->filter); }));
    EXPECT_EQ(frame->RecordCount(), 1);
    EXPECT_EQ(cell(0, 0), QStringLiteral("6"));
    QSignalSpy counted(frame.get(), &TframeData::recordCounted);
    frame->countRecords();
    ASSERT_TRUE(counted.wait(5000));
    EXPECT_EQ(counted.first().at(0).toLongLong(), 1);  // the count follows the filter
    // The table name is shown in lower case here, whatever its case in the statement.
    EXPECT_EQ(frame->recordCountText(1),
              QStringLiteral("Records for table ") + table(QStringLiteral("CREDIT_LIMITS")).toLower() + QStringLiteral(" : 1"));
}

TEST_F(GridServer, StaleResultsAreDroppedAndStopEndsTheStatement)
{
    QSignalSpy failed(frame.get(), &TframeData::failed);
    frame->runStatement(QStringLiteral("SELECT SLEEP(20) AS s"));
    // The pause lets the statement get going, so that stop has something running to end.
    QTest::qWait(300);
    QElapsedTimer clock;
    clock.start();
    frame->stop();
    // No wait stands between stop and this check: the failure is reported before stop returns. Its
    // empty message tells a stop from an error.
    ASSERT_EQ(failed.size(), 1);
    EXPECT_TRUE(failed.first().at(1).toString().isEmpty());
    // The next run shows its own rows, never the stopped one's.
    ASSERT_TRUE(waitRun([&] { frame->runStatement(QStringLiteral("SELECT 42 AS answer")); })) << lastError.toStdString();
    // The clock started before the stop, so a time below five seconds shows that the next run did
    // not wait out the 20 seconds of SLEEP.
    EXPECT_LT(clock.elapsed(), 5000);
    EXPECT_EQ(frame->model()->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("answer"));
    EXPECT_EQ(cell(0, 0), QStringLiteral("42"));
    // Two runs in a row: only the second one's rows arrive.
    QSignalSpy done(frame.get(), &TframeData::finished);
    frame->runStatement(QStringLiteral("SELECT 'first' AS x FROM seq_1_to_5000"));
    frame->runStatement(QStringLiteral("SELECT 'second' AS y"));
    for (int i = 0; i < 100 && done.isEmpty(); ++i)
        done.wait(50);
    // The replaced run must not report finished, so exactly one signal is expected for two starts.
    ASSERT_EQ(done.size(), 1);
    // The extra wait gives late rows of the first run time to arrive and fail the checks below.
    QTest::qWait(200);
    EXPECT_EQ(frame->RecordCount(), 1);
    EXPECT_EQ(cell(0, 0), QStringLiteral("second"));
}

TEST_F(GridServer, StatementsOnTheSessionAndErrors)
{
    // A user variable lives only on its own connection, so reading it back in the next run shows
    // that both used the same session.
    ASSERT_TRUE(waitRun([&] { frame->runStatement(QStringLiteral("SET @grid_x = 'kept'")); }));
    // The & and : forms could be taken for a macro and a parameter. As plain SQL, 6&name with name
    // = 3 is 110 and 011 in bits, which gives 2.
    ASSERT_TRUE(waitRun([&] { frame->runStatement(QStringLiteral("SELECT @grid_x AS v, 6&name AS a, ':p' AS b FROM (SELECT 3 AS name) t")); }));
    EXPECT_EQ(cell(0, 0), QStringLiteral("kept"));
    EXPECT_EQ(cell(0, 1), QStringLiteral("2"));  // the text is sent as written
    EXPECT_EQ(cell(0, 2), QStringLiteral(":p"));
    // A statement with several result sets shows the first and says how many more there were.
    session->SetMultiStatements(true);
    QSignalSpy more(frame.get(), &TframeData::moreResults);
    ASSERT_TRUE(waitRun([&] { frame->runStatement(QStringLiteral("SELECT 1 AS one; SELECT 2; SELECT 3")); }));
    EXPECT_EQ(cell(0, 0), QStringLiteral("1"));
    ASSERT_EQ(more.size(), 1);
    // Three result sets less the one shown leave 2.
    EXPECT_EQ(more.first().at(0).toInt(), 2);
    // A connection lost during a run gives one failure; the session comes back for the next run.
    const quint64 thread = session->ThreadId();
    QSignalSpy lostFailed(frame.get(), &TframeData::failed);
    frame->runStatement(QStringLiteral("SELECT SLEEP(3), @grid_x"));
    QTest::qWait(300);
    drivertest::killConnection(thread);
    for (int i = 0; i < 100 && lostFailed.isEmpty(); ++i)
        lostFailed.wait(50);
    EXPECT_EQ(lostFailed.size(), 1);
    EXPECT_FALSE(frame->busy());
    ASSERT_TRUE(waitRun([&] { frame->runStatement(QStringLiteral("SELECT 7")); })) << lastError.toStdString();
    EXPECT_EQ(cell(0, 0), QStringLiteral("7"));
    // Checked again after a good run, so a second, late report of the same loss would be noticed.
    EXPECT_EQ(lostFailed.size(), 1);
    ASSERT_TRUE(waitRun([&] { frame->runStatement(QStringLiteral("SET @grid_x = 'kept'")); }));
    QSignalSpy affected(frame.get(), &TframeData::rowsAffected);
    // The update sets b to itself. The signal must come once all the same, and its number is not
    // checked here.
    ASSERT_TRUE(waitRun([&] { frame->runStatement(QStringLiteral("UPDATE nokey SET b = b WHERE a = 1")); }));
    ASSERT_EQ(affected.size(), 1);
    QSignalSpy failed(frame.get(), &TframeData::failed);
    EXPECT_FALSE(waitRun([&] { frame->runStatement(QStringLiteral("SELECT * FROM no_such_table")); }));
    ASSERT_EQ(failed.size(), 1);
    // The first argument is the server's own error number, and 1146 is MySQL's for a table that
    // does not exist.
    EXPECT_EQ(failed.first().at(0).toInt(), 1146);
    EXPECT_FALSE(frame->busy());
    // Binary and text that is not valid in its character set stay readable.
    ASSERT_TRUE(waitRun([&] { frame->runStatement(QStringLiteral("SELECT b, t, CAST(0xC328 AS CHAR) AS bad FROM bin")); }));
    // Binary bytes are shown as hex text, which keeps the leading zero byte visible, while the
    // latin1 column arrives as proper text.
    EXPECT_EQ(cell(0, 0), QStringLiteral("0x00FF41"));
    EXPECT_EQ(cell(0, 1), QStringLiteral("caf\u00e9"));
}

TEST_F(GridServer, EditsOneRowByKeyAndRefusesOtherwise)
{
    // With the confirmation on, the delete at the end would stop at a question. The frame is built
    // again after the write, so the setting holds even if it is read only at construction.
    WriteUserBool(opt::DeletingConfirmation, false, OptionsKey);
    frame = std::make_unique<TframeData>();
    frame->setConnection(session.get());
    ASSERT_TRUE(waitRun([&] { frame->runStatement(QStringLiteral("SELECT id, name FROM CREDIT_LIMITS WHERE id <= 3")); }));
    EXPECT_TRUE(frame->readOnlyReason().isEmpty()) << frame->readOnlyReason().toStdString();
    TGridModel* model = frame->model();
    // The call returns only once the server has the new value, so the query below can read it
    // straight away. The quote and the backslash must reach the table unchanged.
    EXPECT_TRUE(model->setData(model->index(1, 1), QStringLiteral("it's \\ new")));
    EXPECT_EQ(scalar(db->name(), QStringLiteral("SELECT name FROM CREDIT_LIMITS WHERE id = 2")), QStringLiteral("it's \\ new"));
    EXPECT_EQ(cell(1, 1), QStringLiteral("it's \\ new"));

    // An empty reason means the result can be edited. Each statement here breaks one condition,
    // and the reason has to name it.
    struct Refusal {
        const char* sql;
        const char* reasonPart;
    };
    for (const Refusal& r : {Refusal{"SELECT a, b FROM nokey", "no primary or unique key"},
                             Refusal{"SELECT id, 1 + 1 AS two FROM CREDIT_LIMITS LIMIT 1", "not a table column"},
                             Refusal{"SELECT c.id, n.a FROM CREDIT_LIMITS c JOIN nokey n ON n.a = c.id", "more than one table"}}) {
        ASSERT_TRUE(waitRun([&] { frame->runStatement(QString::fromLatin1(r.sql)); })) << r.sql;
        EXPECT_TRUE(frame->readOnlyReason().contains(QLatin1String(r.reasonPart))) << r.sql << " " << frame->readOnlyReason().toStdString();
        // Without the editable flag the view opens no editor, so the refusal comes before the user
        // types anything.
        EXPECT_FALSE(model->flags(model->index(0, 0)) & Qt::ItemIsEditable) << r.sql;
    }

    // Only part of a composite key: the update would touch two rows and is rolled back.
    ASSERT_TRUE(waitRun([&] { frame->runStatement(QStringLiteral("SELECT a, v FROM pair WHERE b = 1")); }));
    // The result holds only column a of the key (a, b), and the statement's own "b = 1" is not
    // part of the update. So a = 1 matches both (1, 1) and (1, 2).
    EXPECT_FALSE(model->setData(model->index(0, 1), QStringLiteral("changed")));
    EXPECT_TRUE(frame->findChild<QLabel*>(QStringLiteral("lblMessage"))->text().contains(QLatin1String("rolled back")));
    EXPECT_EQ(scalar(db->name(), QStringLiteral("SELECT GROUP_CONCAT(v ORDER BY b) FROM pair")), QStringLiteral("p,q"));
    // A refused edit must not leave its transaction open, or later statements on the session would
    // run inside it.
    EXPECT_FALSE(session->InTransaction());

    // A row another session holds locked is refused at once, and nothing changes.
    ASSERT_TRUE(waitRun([&] { frame->runStatement(QStringLiteral("SELECT id, name FROM CREDIT_LIMITS WHERE id = 3")); }));
    {
        auto other = newConnection(db->name());
        other->Open();
        other->ExecSQL(QStringLiteral("START TRANSACTION"));
        // FOR UPDATE holds the row lock until the ROLLBACK below, so the edit in between is
        // certain to meet it.
        other->ExecSQL(QStringLiteral("SELECT * FROM CREDIT_LIMITS WHERE id = 3 FOR UPDATE"));
        QElapsedTimer clock;
        clock.start();
        EXPECT_FALSE(model->setData(model->index(0, 1), QStringLiteral("locked")));
        // InnoDB by default waits 50 seconds for a row lock, so a result within five shows that
        // the edit does not sit out that wait.
        EXPECT_LT(clock.elapsed(), 5000);
        EXPECT_FALSE(session->InTransaction());
        other->ExecSQL(QStringLiteral("ROLLBACK"));
    }
    EXPECT_EQ(scalar(db->name(), QStringLiteral("SELECT name FROM CREDIT_LIMITS WHERE id = 3")), QStringLiteral("n3"));

    // Delete by key removes exactly the row.
    ASSERT_TRUE(waitRun([&] { frame->runStatement(QStringLiteral("SELECT a, b, v FROM pair ORDER BY b")); }));
    // The action works on the current row. ORDER BY b makes row 1 the one with b = 2, so 'q' goes
    // and 'p' stays.
    frame->tableView()->setCurrentIndex(model->index(1, 0));
    frame->action(QStringLiteral("actDelete"))->trigger();
    EXPECT_EQ(scalar(db->name(), QStringLiteral("SELECT GROUP_CONCAT(v ORDER BY b) FROM pair")), QStringLiteral("p"));
    // The deleted row is marked in the model, where its index can still be asked about.
    EXPECT_TRUE(model->isDeleted(1));
    WriteUserBool(opt::DeletingConfirmation, true, OptionsKey);
}

} // namespace

namespace {
/// Counts the paint events of a widget.
class PaintCounter : public QObject {
public:
    explicit PaintCounter(QWidget* w) { w->installEventFilter(this); }
    int paints = 0;
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        // Returning false passes the event on, so the widget still paints and is only watched.
        return false;
    }
};
} // namespace

// Reading the rest of a large result in the background: every row arrives in order (NULLs and
// empty texts kept), the scroll bar grows while the cells on screen are not painted again, and
// the rows shown after a scroll to the end are the last ones.
TEST_F(GridServer, BackgroundRowsKeepTheScreenAndArriveWhole)
{
    // A hidden window gets no paint events, so the frame has to be on screen before paints can be
    // counted.
    frame->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
    const QString sql = QStringLiteral(
        "SELECT seq, IF(seq % 5 = 0, NULL, IF(seq % 7 = 0, '', CONCAT('v', seq))) AS v FROM seq_1_to_60000");
    ASSERT_TRUE(waitRun([&] { frame->runStatement(sql); })) << lastError.toStdString();
    QTableView* view = frame->tableView();
    QTest::qWait(100);  // the first screen is painted
    const int firstMaximum = view->verticalScrollBar()->maximum();
    // Counting starts only after the first screen is drawn, otherwise that paint would be counted
    // too.
    PaintCounter counter(view->viewport());
    waitAll();
    QTest::qWait(100);
    ASSERT_FALSE(frame->canFetchMore());
    EXPECT_EQ(frame->RecordCount(), 60000);
    // Rows added below the visible part must not cause a repaint.
    EXPECT_EQ(counter.paints, 0);
    EXPECT_GT(view->verticalScrollBar()->maximum(), firstMaximum);
    // The rows cover each kind of value at both ends and far into the result: row 4 is seq 5, a
    // NULL; row 6 is seq 7, an empty text; row 10000 is "v10001"; and row 34999 is seq 35000,
    // divisible by both and so NULL.
    for (int row : {0, 4, 6, 9999, 10000, 34999, 59999}) {
        const int seq = row + 1;
        EXPECT_EQ(cell(row, 0), QString::number(seq)) << row;
        const QModelIndex v = frame->model()->index(row, 1);
        // The role tells a NULL from an empty text, so the shown text is compared only for values
        // that are not NULL.
        EXPECT_EQ(v.data(TGridModel::IsNullRole).toBool(), seq % 5 == 0) << row;
        if (seq % 5 != 0) {
            EXPECT_EQ(v.data().toString(), seq % 7 == 0 ? QString() : QStringLiteral("v%1").arg(seq)) << row;
        }
    }
    view->scrollToBottom();
    QTest::qWait(100);
    // This also shows that the counter works, so the zero above was not the result of a filter
    // that never saw an event.
    EXPECT_GT(counter.paints, 0);
    // rowAt gives -1 where there is no row, so the last row must really reach the bottom edge of
    // the view.
    EXPECT_EQ(view->rowAt(view->viewport()->height() - 1), 59999);
}
