// The status windows against the test server: each window's rows against what the server
// itself reports (SHOW FULL PROCESSLIST, SHOW VARIABLES, information_schema.TABLES), kill from
// the session monitor, and maintenance over tables with awkward names, in the session's
// database and in another one.
#include "QtTestSupport.h"
#include "ServerTestSupport.h"
#include "data/FramecxList.h"
#include "driver/MySQLMonitor.h"
#include "editor/FrameecSQL.h"
#include "monitors/BackgroundRun.h"
#include "monitors/FormDataBaseSizes.h"
#include "monitors/FormOptimizingTables.h"
#include "monitors/FormParametersMonitor.h"
#include "monitors/FormSessions.h"
#include "monitors/FormTableStatus.h"
#include "monitors/MonitorWidgets.h"
#include "session/ErrorReport.h"

#include <QCheckBox>
#include <QElapsedTimer>
#include <QComboBox>
#include <QLabel>
#include <QLineSeries>
#include <QProgressBar>
#include <QRadioButton>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QTreeWidget>
#include <atomic>
#include <gtest/gtest.h>
#include <ostream>
#include <thread>

// GoogleTest finds PrintTo by the namespace of the argument's type, so both overloads stand in the
// global namespace, next to QString, and not in the unnamed one below.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QStringList& l, std::ostream* os) { *os << '[' << l.join(QStringLiteral(" | ")).toStdString() << ']'; }

namespace {

using testsupport::waitUntil;

// Gives the tests a connection (session) and a scratch database (db), both inherited from the
// suite base. Several tests compare the complete list of tables, so a test that adds one must drop
// it again, and a new entry in Statements also needs a place in the names that the maintenance
// test expects.
class Monitors : public testsupport::ScratchSuite<Monitors> {
public:
    static constexpr const char* Prefix = "mon";
    // The names try out quoting: a doubled backtick stands for one in the name, and the others
    // hold a blank with a semicolon, a percent sign and letters outside ASCII. The view is there
    // because it has no data of its own. seq_1_to_15 comes from MariaDB's Sequence engine and
    // needs no table to be created.
    static constexpr const char* Statements[] = {
        "CREATE TABLE `odd``name` (id INT PRIMARY KEY, v VARCHAR(20)) ENGINE=InnoDB",
        "INSERT INTO `odd``name` VALUES (1, 'a'), (2, 'b')",
        "CREATE TABLE `with space; drop` (c CHAR(10)) ENGINE=MyISAM",
        // 15 rows of 101 bytes: 1,515 bytes of data, shown as 1 KB.
        "CREATE TABLE `per%cent` (c CHAR(100) CHARACTER SET latin1) ENGINE=MyISAM",
        "INSERT INTO `per%cent` SELECT 'x' FROM seq_1_to_15",
        "CREATE TABLE `ünï` (i INT) ENGINE=InnoDB",
        "CREATE VIEW `v``iew` AS SELECT 1 AS one",
    };

protected:
    /// information_schema.TABLES of the scratch database: name -> {rows, data KB, index KB}.
    QHash<QString, QList<qint64>> catalogue()
    {
        TMyQuery q(session.get());
        // The database name is a value in this condition, so it is quoted as a string and not as
        // an identifier.
        q.SetSQL(QStringLiteral("SELECT TABLE_NAME, TABLE_ROWS, DATA_LENGTH, INDEX_LENGTH FROM information_schema.TABLES "
                                "WHERE TABLE_SCHEMA = ") +
                 session->QuoteString(db->name()));
        q.Open();
        QHash<QString, QList<qint64>> out;
        // Bytes are cut down to whole KB for each table, before anything is added up. Three tables
        // of 1,515 bytes would count as 3 KB, although their 4,545 bytes together hold 4 full KB.
        // The windows' totals are compared with sums made this way.
        for (q.First(); !q.Eof(); q.Next())
            out.insert(q.Fields()[0].AsString(), {q.Fields()[1].AsLargeInt(), q.Fields()[2].AsLargeInt() / 1024,
                                                  q.Fields()[3].AsLargeInt() / 1024});
        return out;
    }
    // Keeps empty columns too, so a position in the list is the column number in the tree.
    static QStringList rowTexts(const QTreeWidgetItem* item)
    {
        QStringList texts;
        for (int i = 0; i < item->columnCount(); ++i)
            texts.append(item->text(i));
        return texts;
    }
    // Returns the first row whose displayed text in that column equals the text exactly, or -1.
    // Callers check for -1 before they use the row.
    static int findRow(const QStandardItemModel* model, int column, const QString& text)
    {
        for (int row = 0; row < model->rowCount(); ++row)
            if (model->index(row, column).data().toString() == text)
                return row;
        return -1;
    }
};

TEST_F(Monitors, TableStatusShowsWhatTheCatalogueHoldsAndViewsLeaveTheTotalsAlone)
{
    TformTableStatus window(session.get());
    bool loaded = false;
    // Connected before setDDbname() asks for the data, so the signal cannot be missed.
    QObject::connect(&window, &TformTableStatus::Loaded, &window, [&] { loaded = true; });
    window.setDDbname(db->name());
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Table status from ") + db->name());
    ASSERT_TRUE(waitUntil([&] { return loaded; }));

    // The expected numbers are read from the server rather than written down, because TABLE_ROWS
    // is an estimate for InnoDB tables.
    const auto expected = catalogue();
    QTreeWidget* tree = window.fracxList->cxtrData;
    ASSERT_EQ(tree->topLevelItemCount(), expected.size());
    qint64 rows = 0, dataKB = 0, indexKB = 0;
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        const QStringList row = rowTexts(tree->topLevelItem(i));
        // Must be fatal: for an unknown name the constant hash would return an empty list, and
        // e[0] below would read past its end.
        ASSERT_TRUE(expected.contains(row[0])) << row[0].toStdString();
        const QList<qint64>& e = expected[row[0]];
        EXPECT_EQ(row[2], QString::number(e[0])) << row[0].toStdString();
        EXPECT_EQ(row[3], QString::number(e[1]) + QStringLiteral(" KB")) << row[0].toStdString();
        EXPECT_EQ(row[4], QString::number(e[2]) + QStringLiteral(" KB")) << row[0].toStdString();
        rows += e[0];
        dataKB += e[1];
        indexKB += e[2];
        if (row[0] == QStringLiteral("per%cent")) {
            EXPECT_EQ(row[3], QStringLiteral("1 KB"));
        }
        if (row[0] == QStringLiteral("v`iew")) {
            EXPECT_EQ(row[7], QStringLiteral("VIEW"));
        }
    }
    // The view gets a bar as well, so the chart has as many bars as the tree has rows.
    EXPECT_EQ(window.chTableStatus->Bars().size(), expected.size());
    const QStringList panels{QStringLiteral("Database : ") + db->name(),
                             QStringLiteral("Tables : ") + QString::number(expected.size()),
                             QStringLiteral("Records : ") + QString::number(rows),
                             QStringLiteral("Table size : ") + QString::number(dataKB) + QStringLiteral(" KB"),
                             QStringLiteral("Index size : ") + QString::number(indexKB) + QStringLiteral(" KB")};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(window.Panels[i]->text(), panels[i]);
}

TEST_F(Monitors, DatabaseSizesSumEachDatabaseAsTheCatalogueDoes)
{
    TformDataBaseSizes window(session.get());
    bool loaded = false;
    QObject::connect(&window, &TformDataBaseSizes::Loaded, &window, [&] { loaded = true; });
    // No database is set here: constructing the window is enough to start the load. The longer
    // limit of 60 seconds leaves room for a server with many databases.
    ASSERT_TRUE(waitUntil([&] { return loaded; }, 60000));
    const auto expected = catalogue();
    qint64 rows = 0, kb = 0;
    // Data and index were each cut to whole KB per table in catalogue(), so the window has to
    // round in the same order to reach the same sum.
    for (const QList<qint64>& e : expected) {
        rows += e[0];
        kb += e[1] + e[2];
    }
    // The server may hold other databases, so the test looks for its own row and does not check
    // how many there are. With no such row, ours stays empty and the comparison below fails.
    QTreeWidget* tree = window.fraSizes->cxtrData;
    QStringList ours;
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        if (tree->topLevelItem(i)->text(0) == db->name())
            ours = rowTexts(tree->topLevelItem(i));
    EXPECT_EQ(ours, (QStringList{db->name(), QString::number(expected.size()), QString::number(rows),
                                 QString::number(kb) + QStringLiteral(" KB")}));
    bool charted = false;
    for (const auto& bar : window.chSizes->Bars())
        charted = charted || (bar.first == db->name() && bar.second == kb);
    EXPECT_TRUE(charted);
    // The window is never shown in this test, so isVisible() would be false whatever the state of
    // the bar; isHidden() asks about the bar itself.
    EXPECT_TRUE(window.prgrbar->isHidden());
}

TEST_F(Monitors, MaintenanceChecksEveryCheckedTableAndShowsEveryResultRow)
{
    ErrorReportCapture errors;
    TfrmOptimizingTables dialog(session.get());
    dialog.setDdb(db->name().toUpper()); // picked whatever its letter case
    dialog.show();
    ASSERT_EQ(dialog.cobodb->currentText(), db->name());
    // Already in the order that sort() gives, by character code, so the name starting with ü comes
    // after all the ASCII ones. The listed names are sorted before the comparison, which leaves
    // the dialog free to choose its own order.
    const QStringList names{QStringLiteral("odd`name"), QStringLiteral("per%cent"), QStringLiteral("v`iew"),
                            QStringLiteral("with space; drop"), QStringLiteral("ünï")};
    QStringList listed;
    for (int i = 0; i < dialog.liviData->topLevelItemCount(); ++i) {
        listed.append(dialog.liviData->topLevelItem(i)->text(0));
        EXPECT_EQ(dialog.liviData->topLevelItem(i)->checkState(0), Qt::Checked);
    }
    listed.sort();
    EXPECT_EQ(listed, names);

    // Check: "Quick" and "Extended" open up; neither chosen sends "Extended".
    dialog.radiCheck->click();
    EXPECT_TRUE(dialog.radiQuick->isEnabled());
    // Nine characters are the blank and the eight letters of "Extended".
    EXPECT_EQ(dialog.Statements().first().right(9), QStringLiteral(" Extended"));
    dialog.radiQuick->setChecked(true);
    // The selected database is also the session's, so the table name follows directly, without a
    // database in front.
    for (const QString& s : dialog.Statements())
        EXPECT_TRUE(s.startsWith(QStringLiteral("check table `")) && s.endsWith(QStringLiteral("` Quick"))) << s.toStdString();

    bool done = false;
    QObject::connect(&dialog, &TfrmOptimizingTables::RunFinished, &dialog, [&] { done = true; });
    dialog.Run();
    ASSERT_TRUE(waitUntil([&] { return done; }, 60000));
    EXPECT_TRUE(errors.texts().isEmpty()) << errors.texts().join(QLatin1Char('\n')).toStdString();
    QStringList results;
    for (int i = 0; i < dialog.fradxList->cxtrData->topLevelItemCount(); ++i)
        results.append(rowTexts(dialog.fradxList->cxtrData->topLevelItem(i)).join(QStringLiteral(" = ")));
    // Looks for the status row of each name instead of comparing the whole list, since a table may
    // answer with further rows. The view must answer OK to CHECK TABLE as well.
    for (const QString& n : names)
        EXPECT_TRUE(results.contains(n + QStringLiteral(" = status : OK"))) << results.join(QLatin1Char('\n')).toStdString();
    // The bar counts finished tables, so it ends at 5 here.
    EXPECT_EQ(dialog.prgrbar->value(), names.size());

    // OPTIMIZE on InnoDB answers a note and then the status: both are shown.
    dialog.radiOptimize->click();
    EXPECT_FALSE(dialog.radiQuick->isEnabled());
    // All tables were checked, so this click clears them all, and with nothing checked there is no
    // statement to run.
    dialog.chkAll->click();
    EXPECT_TRUE(dialog.Statements().isEmpty());
    dialog.liviData->findItems(QStringLiteral("odd`name"), Qt::MatchExactly)[0]->setCheckState(0, Qt::Checked);
    // OPTIMIZE has no option here, but the blank that would precede one stays in the text.
    EXPECT_EQ(dialog.Statements(), QStringList{QStringLiteral("optimize table `odd``name` ")});
    // Reset before the second run; otherwise the wait below would end at once on the value left by
    // the first.
    done = false;
    dialog.Run();
    ASSERT_TRUE(waitUntil([&] { return done; }, 60000));
    QStringList optimized;
    for (int i = 0; i < dialog.fradxList->cxtrData->topLevelItemCount(); ++i)
        optimized.append(dialog.fradxList->cxtrData->topLevelItem(i)->text(1));
    // Exactly two rows also shows that the results of the check run were cleared. It is fatal
    // because both rows are read by index next.
    ASSERT_EQ(optimized.size(), 2);
    EXPECT_TRUE(optimized[0].startsWith(QStringLiteral("note : ")));
    EXPECT_EQ(optimized[1], QStringLiteral("status : OK"));
}

TEST_F(Monitors, MaintenanceOfAnotherDatabaseQualifiesTheTables)
{
    ErrorReportCapture errors;
    // Moves the session away from the scratch database, so the dialog works on a database that is
    // not the current one and has to name it in each statement.
    session->SetDatabase(QStringLiteral("mysql"));
    TfrmOptimizingTables dialog(session.get());
    dialog.setDdb(db->name());
    dialog.show();
    const QStringList statements = dialog.Statements();
    ASSERT_FALSE(statements.isEmpty());
    // Nothing was clicked, so this also fixes ANALYZE as the operation the dialog starts with.
    for (const QString& s : statements)
        EXPECT_TRUE(s.startsWith(QStringLiteral("analyze table ") + MySQLText::QuoteIdentifier(db->name()) +
                                 QStringLiteral(".`")))
            << s.toStdString();
    bool done = false;
    QObject::connect(&dialog, &TfrmOptimizingTables::RunFinished, &dialog, [&] { done = true; });
    dialog.Run();
    ASSERT_TRUE(waitUntil([&] { return done; }, 60000));
    EXPECT_TRUE(errors.texts().isEmpty());
    // Every table was found in its own database (none looked for in the session's); the view
    // answers the server's error and then its status.
    QStringList results;
    for (int i = 0; i < dialog.fradxList->cxtrData->topLevelItemCount(); ++i)
        results.append(rowTexts(dialog.fradxList->cxtrData->topLevelItem(i)).join(QStringLiteral(" = ")));
    for (const char* table : {"odd`name", "per%cent", "with space; drop", "ünï"}) {
        const QString prefix = QString::fromUtf8(table) + QStringLiteral(" = status : ");
        const QStringList status = results.filter(prefix);
        // One status row per table; fatal because status[0] is read next.
        ASSERT_EQ(status.size(), 1) << table;
        // "OK", or "Table is already up to date" for a MyISAM table analysed before.
        EXPECT_NE(status[0], prefix + QStringLiteral("Operation failed"));
    }
    EXPECT_TRUE(results.contains(QStringLiteral("v`iew = status : Operation failed"))) << results.join(QLatin1Char('\n')).toStdString();
    for (const QString& r : results)
        EXPECT_FALSE(r.contains(QStringLiteral("doesn't exist"))) << r.toStdString();
}

TEST_F(Monitors, SessionMonitorListsProcessesAsTheServerDoesAndKillsTheChosenOne)
{
    ErrorReportCapture errors;
    TfrmSessions monitor(session.get());
    {
        auto other = drivertest::newConnection();
        other->Open();
        TMyQuery q(other.get());
        q.SetSQL(QStringLiteral("SHOW FULL PROCESSLIST"));
        q.Open();
        // The columns are compared with a live answer instead of a fixed list, because they differ
        // between servers.
        EXPECT_EQ(monitor.ProcessModel()->columnCount(), q.FieldCount());
        for (int c = 0; c < q.FieldCount(); ++c)
            EXPECT_EQ(monitor.ProcessModel()->headerData(c, Qt::Horizontal).toString(), q.FieldNames()[c]);
    }
    // A second client sleeps in a query.
    auto sleeper = drivertest::newConnection();
    sleeper->Open();
    // Read before the thread starts, since from then on the connection is busy with the client
    // thread's statement.
    const quint64 sleeperId = sleeper->ThreadId();
    std::atomic<bool> ended{false};
    QString failure;
    // The statement blocks until it is killed, so it needs a thread of its own. The exception has
    // to be caught inside it, as one that leaves a std::thread ends the whole program.
    std::thread client([&] {
        try {
            sleeper->ExecSQL(QStringLiteral("SELECT SLEEP(60)"));
        } catch (const std::exception& e) {
            failure = QString::fromUtf8(e.what());
        }
        // Set last, after failure has its text. The flag is atomic because the test polls it;
        // failure is a plain string and is read only after join().
        ended = true;
    });
    QStandardItemModel* model = monitor.ProcessModel();
    const QString id = QString::number(sleeperId);
    int row = -1;
    // Each poll refreshes the list and looks the row up again, because the process may not be
    // listed yet or may still be idle. Column 4 must read "Query" before the highlight and the
    // statement text can be checked.
    ASSERT_TRUE(waitUntil([&] {
        monitor.Refresh();
        row = findRow(model, 0, id);
        return row >= 0 && model->index(row, 4).data().toString() == QStringLiteral("Query");
    }));
    EXPECT_EQ(model->item(row, 0)->background().color(), QColor(Qt::cyan));
    // Making a row current is what brings its statement into the SQL view.
    monitor.cxdbgrData->setCurrentIndex(model->index(row, 1));
    EXPECT_EQ(monitor.fraSQL->SynecSQL->text(), QStringLiteral("SELECT SLEEP(60)"));
    // Refreshing keeps the focused process.
    monitor.Refresh();
    // Compares the id and not the row number, since a refresh may put the process on another row.
    EXPECT_EQ(model->index(monitor.cxdbgrData->currentIndex().row(), 0).data().toString(), id);

    monitor.Kill();
    ASSERT_TRUE(waitUntil([&] { return ended.load(); }));
    client.join();
    // The client must see an error: an empty text would mean the sleep ran to its end.
    EXPECT_FALSE(failure.isEmpty());
    EXPECT_TRUE(errors.texts().isEmpty());
    // The whole connection has to go, not just its statement. The server may take a moment to drop
    // it from the list, hence the polling.
    ASSERT_TRUE(waitUntil([&] {
        monitor.Refresh();
        return findRow(model, 0, id) < 0;
    }));

    // The program's own session is never killed.
    const int own = findRow(model, 0, QString::number(session->ThreadId()));
    ASSERT_GE(own, 0);
    EXPECT_EQ(model->item(own, 0)->background().color(), QColor(Qt::cyan)); // it was running the list
    monitor.cxdbgrData->setCurrentIndex(model->index(own, 0));
    monitor.Kill();
    // The refusal is reported exactly once, and the ping then shows the session still works.
    EXPECT_EQ(errors.texts().size(), 1);
    EXPECT_TRUE(session->Ping());
}

TEST_F(Monitors, SessionMonitorChartsListsAndAutoRefresh)
{
    TfrmSessions monitor(session.get());
    const QString version = drivertest::scalar(QString(), QStringLiteral("SELECT @@version"));
    bool found = false;
    QTreeWidget* vars = monitor.fraVars->cxtrData;
    for (int i = 0; i < vars->topLevelItemCount(); ++i)
        found = found || (vars->topLevelItem(i)->text(0) == QStringLiteral("version") &&
                          vars->topLevelItem(i)->text(1) == version);
    EXPECT_TRUE(found);
    // A loose lower bound, because the number of status values depends on the server's version and
    // plugins.
    EXPECT_GT(monitor.fraServer->Count(), 100);
    EXPECT_TRUE(monitor.pacoStatistic->isTabVisible(monitor.pacoStatistic->indexOf(monitor.fraPlugins)));
    EXPECT_FALSE(monitor.fraPlugins->cxtrData->findItems(QStringLiteral("InnoDB"), Qt::MatchExactly).isEmpty());

    // Unchecked "Refresh graphic" adds nothing; checked, one point to each series.
    monitor.Refresh();
    for (QLineSeries* s : monitor.Series(QStringLiteral("ValuesDDL")))
        EXPECT_EQ(s->count(), 0);
    monitor.chkResfreshGraphic->setChecked(true);
    // Made between opening the monitor and the next refresh, so that the first charted point has
    // something to count.
    session->ExecSQL(QStringLiteral("CREATE TABLE chart_probe (i INT)"));
    monitor.Refresh();
    const QList<QLineSeries*> ddl = monitor.Series(QStringLiteral("ValuesDDL"));
    // Fatal because the fourth series, create_table, is read by index below.
    ASSERT_EQ(ddl.size(), 7);
    for (QLineSeries* s : ddl)
        EXPECT_EQ(s->count(), 1) << s->name().toStdString();
    EXPECT_EQ(ddl[3]->name(), QStringLiteral("create_table"));
    EXPECT_GT(ddl[3]->at(0).y(), 0.0); // the table made since the monitor opened
    const QList<QLineSeries*> threads = monitor.Series(QStringLiteral("ValuesThreads"));
    EXPECT_GE(threads[0]->at(0).y(), 1.0); // connected threads, this session at least
    // The other tests count the tables of this database, so the extra one must not stay.
    session->ExecSQL(QStringLiteral("DROP TABLE chart_probe"));

    monitor.updoInterval->setValue(1);
    EXPECT_TRUE(monitor.tmrRefresh->isActive());
    // The box holds seconds and the timer milliseconds: 1 becomes 1000.
    EXPECT_EQ(monitor.tmrRefresh->interval(), 1000);
    const int before = monitor.Series(QStringLiteral("ValuesDDL"))[0]->count();
    // Nothing calls Refresh() here, so a new point can only come from the timer. Five seconds
    // leave room for several ticks.
    EXPECT_TRUE(waitUntil([&] { return monitor.Series(QStringLiteral("ValuesDDL"))[0]->count() > before; }, 5000));
    // Zero is the "off" value: it stops the timer instead of giving it an interval of 0.
    monitor.updoInterval->setValue(0);
    EXPECT_FALSE(monitor.tmrRefresh->isActive());
}

TEST_F(Monitors, ParameterMonitorShowsTheServerAndRefreshesOnlyTheActivePage)
{
    ErrorReportCapture errors;
    TformParametersMonitor window(session.get());
    const QString version = drivertest::scalar(QString(), QStringLiteral("SELECT @@version"));
    auto* variables = qobject_cast<QStandardItemModel*>(window.cxGridVariables->model());
    const int row = findRow(variables, 0, QStringLiteral("version"));
    ASSERT_GE(row, 0);
    EXPECT_EQ(variables->index(row, 1).data().toString(), version);
    EXPECT_GT(window.cxGridStatus->model()->rowCount(), 100);
    EXPECT_EQ(window.cxpacoParameters->tabText(3), QStringLiteral("Erros"));
    EXPECT_EQ(window.PageStatement(2), QStringLiteral("SHOW MASTER LOGS"));
    // The test server runs without a binary log: that page reports it and stays empty.
    const QString logBin = drivertest::scalar(QString(), QStringLiteral("SELECT @@log_bin"));
    if (logBin == QStringLiteral("0")) {
        // Exactly one report means that the log page alone failed while the window loaded its
        // pages.
        ASSERT_EQ(errors.texts().size(), 1);
        EXPECT_TRUE(errors.texts()[0].contains(QStringLiteral("binary logging"))) << errors.texts()[0].toStdString();
        EXPECT_EQ(window.cxGridLogs->model()->rowCount(), 0);
    }

    QStringList sent;
    TMySQLMonitor spy;
    spy.SetConnection(session.get());
    // Records the text of each statement the monitor reports for this session. The list is
    // declared before the spy and so outlives it.
    spy.OnSQL = [&](const TMyConnection*, const QString& text, TMonitorFlag) { sent.append(text); };
    spy.SetActive(true);
    // The spy is already active when the page changes, so the single expected statement covers
    // both the switch and the refresh: neither may send a query for another page.
    window.cxpacoParameters->setCurrentIndex(1);
    window.RefreshActivePage();
    spy.SetActive(false);
    EXPECT_EQ(sent, QStringList{QStringLiteral("SHOW STATUS ")});
}

TEST_F(Monitors, BackgroundWorkRunsOnItsOwnConnectionAndStopsWhenCancelled)
{
    TBackgroundRun run;
    std::atomic<quint64> workerId{0};
    // Marks a run that has not reported yet. An empty text cannot do that, because it is what a
    // cancelled run reports.
    QString error = QStringLiteral("not finished");
    QObject::connect(&run, &TBackgroundRun::Finished, &run, [&](const QString& e) { error = e; });
    // The job stores its thread id first, so the test can find the connection in the process list
    // while the statement sleeps.
    ASSERT_TRUE(run.Start(session.get(), [&](TMyConnection& c, TBackgroundRun::Context&) {
        workerId = c.ThreadId();
        c.ExecSQL(QStringLiteral("SELECT SLEEP(60)"));
    }));
    // The statement sleeps on a connection of its own while this one stays free.
    ASSERT_TRUE(waitUntil([&] {
        // Waits for an id and then for the server to show the statement running, so that Cancel()
        // interrupts a query in progress and not a job still starting.
        return workerId != 0 &&
               drivertest::scalar(QString(), QStringLiteral("SELECT COMMAND FROM information_schema.PROCESSLIST "
                                                            "WHERE ID = ") + QString::number(workerId.load())) ==
                   QStringLiteral("Query");
    }));
    EXPECT_NE(workerId.load(), session->ThreadId());
    EXPECT_TRUE(session->Ping());
    QElapsedTimer t;
    t.start();
    run.Cancel();
    // Both are needed: the run has stopped, and its signal has replaced the marker text.
    ASSERT_TRUE(waitUntil([&] { return !run.Running() && error != QStringLiteral("not finished"); }, 20000));
    // Well below the 60 seconds of the sleep, so the statement was interrupted and did not simply
    // run out.
    EXPECT_LT(t.elapsed(), 20000);
    EXPECT_TRUE(error.isEmpty()) << error.toStdString(); // a cancel is no failure

    // A failing job hands its error over.
    error = QStringLiteral("not finished");
    // Starts the same object a second time, so a cancelled run must leave it ready for another
    // job. The marker was put back first, or the wait below would see the old result.
    ASSERT_TRUE(run.Start(session.get(), [](TMyConnection& c, TBackgroundRun::Context&) {
        c.ExecSQL(QStringLiteral("SELECT * FROM no_such_table"));
    }));
    ASSERT_TRUE(waitUntil([&] { return error != QStringLiteral("not finished"); }));
    // The server's message names the missing table, which shows that its own text reaches the
    // caller.
    EXPECT_TRUE(error.contains(QStringLiteral("no_such_table"))) << error.toStdString();
}

} // namespace
