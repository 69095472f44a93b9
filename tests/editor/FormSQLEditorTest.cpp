// The SQL editor document and frame on the MariaDB test server, offscreen: running a
// selection, the current block, statements without rows, failing statements and scripts into
// the grid with the status texts and the history; format and unformat of a selection;
// completion of objects, columns behind aliases and routine parameters.
#include "TestEnv.h"
#include "data/FrameData.h"
#include "driver/MyConnection.h"
#include "driver/MyQuery.h"
#include "driver/VirtualTable.h"
#include "editor/FormSQLEditor.h"
#include "editor/FrameecSQL.h"
#include "editor/ObjectNameSource.h"
#include "editor/SQLEditorHost.h"
#include "editor/SQLHistory.h"
#include "formatter/PLSQLFormatter.h"
#include "session/ErrorReport.h"

#include <QRegularExpression>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTimer>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Drives the SQL editor document against a real server database that is created for each test and
// dropped after it. SetUp connects a session, fills the shared editor host with that session, a
// history and a formatter, sets a catalogue name source, and then builds the document. The tests
// put text in the memo, trigger an action, usually through runAndWait, and check the status texts,
// grid, memo or history file. Script failures arrive in a member list through a callback. The host
// and the default name source outlive a test, so TearDown destroys the document first and then
// resets both.
class SQLEditorServer : public ::testing::Test {
protected:
    void SetUp() override
    {
        TESSALY_REQUIRE_MARIADB();
        const testenv::MariaDb env = testenv::mariaDb();
        db = testenv::uniqueDatabaseName(QStringLiteral("ted"));
        session = std::make_unique<TMyConnection>();
        session->SetServer(env.host);
        session->SetPort(env.port);
        session->SetUsername(env.user);
        session->SetPassword(env.password);
        session->Open();
        session->ExecSQL(QStringLiteral("CREATE DATABASE `%1`").arg(db));
        // The database is selected only after it exists; the unqualified table names below, and
        // those in the tests, depend on it.
        session->SetDatabase(db);
        session->ExecSQL(QStringLiteral("CREATE TABLE orders (id INT PRIMARY KEY, customer VARCHAR(40))"));
        // The spaces in the table and column names give completion a case where the names need
        // backquotes in SQL.
        session->ExecSQL(QStringLiteral("CREATE TABLE `line items` (`order id` INT, qty INT)"));
        session->ExecSQL(QStringLiteral("INSERT INTO orders VALUES (1, 'Ann'), (2, 'O''Hara')"));
        session->ExecSQL(QStringLiteral(
            "CREATE FUNCTION f(a INT, b VARCHAR(10)) RETURNS INT DETERMINISTIC RETURN a"));

        THsitory::SetupTable(table);
        table.Open();
        history.SetPatht(dir.path());
        history.SetTableSQL(&table);
        history.Status = true;
        TSQLEditorHost& host = SQLEditorHost();
        // SQLEditorHost() returns a reference to shared state, so assigning a fresh object drops
        // whatever was set before; the fields filled next are this fixture's own.
        host = TSQLEditorHost();
        host.Session = session.get();
        host.CurrentDb = [] { return true; };
        host.History = &history;
        host.Formatter = &formatter;
        SetDefaultObjectNameSource(std::make_shared<TCatalogueNameSource>(session.get()));
        doc = std::make_unique<TformSQLEditor>();
        // The unique_ptr owns the document. With delete-on-close left on, closing the window would
        // free it a second time.
        doc->setAttribute(Qt::WA_DeleteOnClose, false);
        // Script failures go into a member the tests can read. The list keeps its last content
        // until the callback runs again.
        doc->ShowScriptErrors = [this](const QStringList& lines) { scriptErrors = lines; };
        doc->resize(1000, 700);
        doc->show();
    }

    // GoogleTest calls this even when SetUp ended early, so session may still be null or
    // unconnected here; in that case there is nothing to drop.
    void TearDown() override
    {
        doc.reset();
        SetDefaultObjectNameSource(nullptr);
        SQLEditorHost() = TSQLEditorHost();
        if (session && session->Connected())
            session->ExecSQL(QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(db));
    }

    TSynMemo* memo() const { return doc->fraecSQL->SynecSQL; }

    void runAndWait(QAction* action)
    {
        // The spy must exist before the trigger. A run that ends inside trigger() is then already
        // counted, and the wait, which would only notice a later signal, is skipped. Otherwise
        // wait() turns the event loop for up to 20 seconds, which also lets the tests' timers
        // fire. A failed ASSERT leaves only this helper, so the calling test goes on.
        QSignalSpy spy(doc.get(), &TformSQLEditor::runFinished);
        action->trigger();
        ASSERT_TRUE(spy.count() > 0 || spy.wait(20000)) << "the run did not end";
    }

    QStringList historySqls() const
    {
        // Reads the history back from its file into a separate table, so the tests check what was
        // saved and not just the rows in memory. Column 0 holds the statement.
        TVirtualTable fresh;
        fresh.LoadFromFile(history.FilePath());
        QStringList out;
        for (int r = 0; r < fresh.RecordCount(); ++r)
            out << fresh.Value(r, 0).toString();
        return out;
    }

    // Members are destroyed in reverse order, so even without TearDown the document would go
    // before the formatter, history, table and session that it was given by pointer.
    QString db;
    std::unique_ptr<TMyConnection> session;
    QTemporaryDir dir;
    TVirtualTable table;
    THsitory history;
    TPLSQLFormatter formatter;
    std::unique_ptr<TformSQLEditor> doc;
    QStringList scriptErrors;
};

// Anchored at both ends and strict about three decimals: "SQL Executed: 0.012 secs" matches, "SQL
// Executed: 0.1 secs" does not.
const QRegularExpression executedText(QStringLiteral("^SQL Executed: [0-9]+\\.[0-9]{3} secs$"));

} // namespace

TEST_F(SQLEditorServer, RunsTheSelectionIntoTheGridWithStatusAndHistory)
{
    memo()->SetText(QStringLiteral("select 2 as b\n\nselect 1 as a"));
    memo()->setSelection(2, 0, 2, 13);
    runAndWait(doc->actRun);
    EXPECT_EQ(doc->StatusText(2), QStringLiteral("Rows Count: 1"));
    EXPECT_TRUE(executedText.match(doc->StatusText(3)).hasMatch()) << qPrintable(doc->StatusText(3));
    EXPECT_EQ(doc->fraData->RecordCount(), 1);
    EXPECT_EQ(doc->fraData->lastSQL(), QStringLiteral("select 1 as a"));
    EXPECT_EQ(historySqls(), QStringList{QStringLiteral("select 1 as a")});

    memo()->SetText(QStringLiteral("select * from orders order by id"));
    runAndWait(doc->actRun);
    EXPECT_EQ(doc->StatusText(2), QStringLiteral("Rows Count: 2"));

    memo()->SetText(QStringLiteral("insert into orders values (3, 'Cy'), (4, 'Di')"));
    runAndWait(doc->actRun);
    EXPECT_EQ(doc->StatusText(2), QStringLiteral("Rows affected : 2"));
    EXPECT_TRUE(executedText.match(doc->StatusText(3)).hasMatch());

    // A failing statement: one report with the code, and a usable window.
    ErrorReportCapture capture;
    memo()->SetText(QStringLiteral("select * from nosuch"));
    runAndWait(doc->actRun);
    ASSERT_EQ(capture.texts().size(), 1);
    // 1146 is the server's code for a table that does not exist; the report puts the code on a
    // line of its own before the message.
    EXPECT_TRUE(capture.texts()[0].startsWith(QStringLiteral("1146\n"))) << qPrintable(capture.texts()[0]);
    EXPECT_TRUE(doc->actRun->isEnabled());
    EXPECT_FALSE(doc->Running());

    // EXPLAIN runs "Explain " + the text and records nothing.
    memo()->SetText(QStringLiteral("select * from orders"));
    runAndWait(doc->actExplain);
    EXPECT_EQ(doc->fraData->lastSQL(), QStringLiteral("Explain select * from orders"));
    EXPECT_FALSE(historySqls().contains(QStringLiteral("Explain select * from orders")));
}

TEST_F(SQLEditorServer, RunsTheCurrentBlock)
{
    memo()->SetText(QStringLiteral("select 9\n\nselect 1\nunion all\nselect 2\n\nselect 3"));
    memo()->setCursorPosition(3, 4);
    runAndWait(doc->actRunCurrentSQL);
    EXPECT_EQ(doc->fraData->lastSQL(), QStringLiteral("\n\rselect 1\n\runion all\n\rselect 2"));
    EXPECT_EQ(doc->StatusText(2), QStringLiteral("Rows Count: 2"));
    int line = -1, index = -1;
    memo()->getCursorPosition(&line, &index);
    EXPECT_EQ(line, 2);
    EXPECT_EQ(index, 0);
}

TEST_F(SQLEditorServer, ScriptFailuresAreListedTogetherAndTheHandlerRestored)
{
    bool handlerCalled = false;
    // Installed before the script so that two things can be told apart: it must stay silent while
    // the script runs, and must be called again by the failing statement afterwards.
    session->OnError = [&handlerCalled](TMyConnection&, const EMyError&, bool& fail) {
        handlerCalled = true;
        fail = true;
    };
    memo()->SetText(QStringLiteral("create table t1(a int);\ninsert into nosuch values(1);\nselec 1;\n"
                                   "insert into t1 values(5);"));
    runAndWait(doc->actRunScript);
    // Statements 2 and 3 of the four fail. The row with 5 read back further down shows that the
    // script went on to the last one.
    ASSERT_EQ(scriptErrors.size(), 2) << qPrintable(scriptErrors.join(QLatin1Char('|')));
    EXPECT_TRUE(scriptErrors[0].contains(QStringLiteral("nosuch")));
    EXPECT_TRUE(scriptErrors[0].startsWith(QStringLiteral("Line 2:")));
    EXPECT_TRUE(scriptErrors[1].contains(QStringLiteral("selec 1")));
    EXPECT_TRUE(executedText.match(doc->StatusText(3)).hasMatch());
    EXPECT_EQ(doc->fraecSQL->DFErrorLine(), 1);
    EXPECT_FALSE(handlerCalled);   // the script's failures never reached the session's handler
    EXPECT_FALSE(TSessionUse::InUse(session.get()));
    TMyQuery q(session.get());
    q.SetSQL(QStringLiteral("select a from t1"));
    q.Open();
    EXPECT_EQ(q.Fields()[0].AsString(), QStringLiteral("5"));
    // The session's own handler is back.
    try {
        // Only the handler call matters here; the catch keeps a thrown error from ending the test.
        session->ExecSQL(QStringLiteral("selec 2"));
    } catch (const std::exception&) {
    }
    EXPECT_TRUE(handlerCalled);
    // The four-statement script makes one history row, and statements sent straight to the session
    // or through a query add none.
    EXPECT_EQ(historySqls().size(), 1);
}

TEST_F(SQLEditorServer, FormatAndUnformatActOnTheSelectionOnly)
{
    const QString text = QStringLiteral("-- head\nselect a,b from t where a=1\n-- tail\n");
    memo()->SetText(text);
    EXPECT_FALSE(doc->actUnformat->isEnabled());
    // The statement has 27 characters, so column 28 lies one past its last character. The comment
    // lines around it must come through unchanged.
    memo()->setSelection(1, 0, 1, 28);
    doc->actFormat->trigger();
    const QString formatted = memo()->Text();
    EXPECT_NE(formatted, text);
    EXPECT_TRUE(formatted.startsWith(QStringLiteral("-- head\n")));
    EXPECT_TRUE(formatted.endsWith(QStringLiteral("-- tail\n")));
    EXPECT_FALSE(formatted.contains(u'\r')) << qPrintable(formatted); // LF text: LF line breaks
    EXPECT_TRUE(doc->actUnformat->isEnabled());
    doc->actUnformat->trigger();
    EXPECT_EQ(memo()->Text(), text);
    EXPECT_FALSE(doc->actUnformat->isEnabled());

    // A text with CR LF line breaks: the formatted selection takes them too.
    QString crlf = text;
    crlf.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    memo()->SetText(crlf);
    memo()->setSelection(1, 0, 1, 28);
    doc->actFormat->trigger();
    const QString formattedCrlf = memo()->Text();
    EXPECT_NE(formattedCrlf, crlf);
    // Equal counts mean that no line feed stands alone. A mixed text such as "a\r\nb\n" would give
    // 1 against 2.
    EXPECT_EQ(formattedCrlf.count(QStringLiteral("\r\n")), formattedCrlf.count(u'\n')) << qPrintable(formattedCrlf);
    doc->actUnformat->trigger();

    // A syntax error in the selection: nothing replaced, its line marked (offset to the selection).
    const QString broken = QStringLiteral("select 1;\n\nselect a from t;\nselect from from where;\n");
    memo()->SetText(broken);
    memo()->setSelection(3, 0, 3, 23);
    doc->actFormat->trigger();
    EXPECT_EQ(memo()->Text(), broken);
    EXPECT_EQ(doc->fraecSQL->DFErrorLine(), 3);
    EXPECT_FALSE(doc->actUnformat->isEnabled());

    // Several statements: each is formatted alone; the one that does not parse stays as
    // written and its line is marked.
    memo()->setSelection(2, 0, 3, 23);
    doc->actFormat->trigger();
    EXPECT_NE(memo()->Text(), broken);
    EXPECT_TRUE(memo()->Text().startsWith(QStringLiteral("select 1;\n\nSELECT a")));
    // Formatting the first statement may change the number of lines, so the test looks up the text
    // of the marked line and does not expect a fixed number.
    EXPECT_EQ(memo()->text(doc->fraecSQL->DFErrorLine()).trimmed(), QStringLiteral("select from from where;"));
    // One of the two statements was replaced, which is enough to make unformat available.
    EXPECT_TRUE(doc->actUnformat->isEnabled());
}

TEST_F(SQLEditorServer, CompletesObjectsColumnsBehindAliasesAndRoutineParameters)
{
    TframeecSQL* frame = doc->fraecSQL;
    frame->RefresAutoComplete();
    QStringList names;
    for (const TCompletionItem& i : frame->ObjectItems())
        names << i.Text;
    EXPECT_TRUE(names.contains(QStringLiteral("orders")));
    EXPECT_TRUE(names.contains(QStringLiteral("line items")));
    EXPECT_TRUE(names.contains(QStringLiteral("f")));

    // Puts the caret at the end of the text, right behind the dot, and returns what the popup
    // offers. The list is cleared first so that entries of an earlier call cannot pass for new
    // ones.
    const auto columnsAfter = [&](const QString& text) {
        memo()->SetText(text);
        memo()->SendScintilla(QsciScintillaBase::SCI_DOCUMENTEND);
        frame->AutoCompletePopup2->List()->clear();
        frame->ShowColumnCompletion();
        QStringList out;
        for (int i = 0; i < frame->AutoCompletePopup2->List()->topLevelItemCount(); ++i)
            out << frame->AutoCompletePopup2->List()->topLevelItem(i)->text(0);
        frame->AutoCompletePopup2->hide();
        return out;
    };
    const QStringList orderCols{QStringLiteral("<ALL>"), QStringLiteral("id"), QStringLiteral("customer")};
    EXPECT_EQ(columnsAfter(QStringLiteral("select * from `%1`.orders x where x.").arg(db)), orderCols);
    EXPECT_EQ(columnsAfter(QStringLiteral("select * from orders o join `line items` y on y.")),
              (QStringList{QStringLiteral("<ALL>"), QStringLiteral("order id"), QStringLiteral("qty")}));
    // The alias is written O and used as o: aliases match without regard to case, unlike the table
    // name two lines below.
    EXPECT_EQ(columnsAfter(QStringLiteral("select * from orders AS O where o.")), orderCols);
    EXPECT_EQ(columnsAfter(QStringLiteral("select orders.")), orderCols);
    EXPECT_TRUE(columnsAfter(QStringLiteral("select ORDERS.")).isEmpty());  // the cache is exact
    // An alias of a table that is not there: no columns, and no error box while typing.
    int shown = 0;
    session->OnError = [&shown](TMyConnection&, const EMyError&, bool&) { ++shown; };
    EXPECT_TRUE(columnsAfter(QStringLiteral("select * from nosuch n where n.")).isEmpty());
    // The handler refers to the local counter, so it is removed before that goes out of scope.
    session->OnError = nullptr;
    EXPECT_EQ(shown, 0);

    // Ctrl+Space with several names selected inserts them joined by ", ".
    memo()->SetText(QString());
    frame->ShowObjectCompletion();
    QTreeWidget* list = frame->AutoCompletePopup1->List();
    ASSERT_GE(list->topLevelItemCount(), 2);
    list->topLevelItem(0)->setSelected(true);
    list->topLevelItem(1)->setSelected(true);
    frame->AutoCompletePopup1->Complete();
    // The expected text comes from each item's user data, which is what gets inserted, and not
    // from the text on display.
    EXPECT_EQ(memo()->Text(), list->topLevelItem(0)->data(0, Qt::UserRole).toString() + QStringLiteral(", ")
                                  + list->topLevelItem(1)->data(0, Qt::UserRole).toString());

    memo()->SetText(QStringLiteral("select f("));
    memo()->SendScintilla(QsciScintillaBase::SCI_DOCUMENTEND);
    // The types are the server's own spelling: a parameter created as INT comes back as int(11).
    EXPECT_EQ(frame->ShowParamHint(), (QStringList{QStringLiteral("a int(11)"), QStringLiteral("b varchar(10)")}));
}

TEST_F(SQLEditorServer, StopEndsTheStatementAndTheScriptInFlight)
{
    ErrorReportCapture capture;
    // Both kinds of run must stop alike. The timer fires at 700 ms, while runAndWait turns the
    // event loop; the 15 second limit is half the sleep, so a statement left to finish by itself
    // fails the test.
    for (QAction* run : {doc->actRun, doc->actRunScript}) {
        memo()->SetText(run == doc->actRun ? QStringLiteral("select sleep(30)")
                                           : QStringLiteral("select sleep(30);\nselect 2;"));
        QTimer::singleShot(700, doc.get(), [this] {
            EXPECT_TRUE(doc->Running());
            EXPECT_TRUE(doc->actStop->isEnabled());
            doc->actStop->trigger();
        });
        QElapsedTimer clock;
        clock.start();
        runAndWait(run);
        EXPECT_LT(clock.elapsed(), 15000) << qPrintable(run->objectName());
        EXPECT_FALSE(doc->Running());
        EXPECT_TRUE(doc->actRun->isEnabled());
    }
    EXPECT_TRUE(capture.texts().isEmpty()) << qPrintable(capture.texts().join(QLatin1Char('|')));
    EXPECT_TRUE(scriptErrors.isEmpty()) << qPrintable(scriptErrors.join(QLatin1Char('|')));
    // Stopping ends the statement but must leave the connection alive.
    EXPECT_TRUE(session->Ping());
}

TEST_F(SQLEditorServer, LostConnectionInAScriptGivesOneFailureAndAUsableWindow)
{
    const testenv::MariaDb env = testenv::mariaDb();
    TMyConnection admin;
    admin.SetServer(env.host);
    admin.SetPort(env.port);
    admin.SetUsername(env.user);
    admin.SetPassword(env.password);
    admin.Open();
    // Read before the script starts, because a reconnect gets a new thread id. The kill comes from
    // a second connection since this one is busy sleeping.
    const quint64 thread = session->ThreadId();
    memo()->SetText(QStringLiteral("select sleep(20);\nselect 2;\nselect 3;"));
    QTimer::singleShot(700, doc.get(), [&admin, thread] {
        admin.ExecSQL(QStringLiteral("KILL CONNECTION %1").arg(thread));
    });
    runAndWait(doc->actRunScript);
    // Three statements but one entry: the two after the lost connection must not add failures of
    // their own.
    EXPECT_EQ(scriptErrors.size(), 1) << qPrintable(scriptErrors.join(QLatin1Char('|')));
    EXPECT_TRUE(doc->actRun->isEnabled());
    // The session came back silently and runs the next statement.
    memo()->SetText(QStringLiteral("select * from orders"));
    runAndWait(doc->actRun);
    EXPECT_EQ(doc->StatusText(2), QStringLiteral("Rows Count: 2"));
}

TEST_F(SQLEditorServer, OutlineListsStatementsAndRunsOne)
{
    memo()->SetText(QStringLiteral("select * from orders o where o.id = 1;\n\nupdate orders set customer = 'Z' where id = 2;"));
    doc->RefreshOutline();
    QTreeWidget* tree = doc->SyntaxTreeView;
    ASSERT_EQ(tree->topLevelItemCount(), 2);
    EXPECT_EQ(tree->topLevelItem(0)->text(0), QStringLiteral("select"));
    EXPECT_EQ(tree->topLevelItem(1)->text(0), QStringLiteral("update"));
    QStringList children;
    for (int i = 0; i < tree->topLevelItem(0)->childCount(); ++i)
        children << tree->topLevelItem(0)->child(i)->text(0);
    EXPECT_EQ(children, (QStringList{"FROM", "WHERE", "Tables", "Aliases"}));
    tree->setCurrentItem(tree->topLevelItem(0));
    runAndWait(doc->TBItem8);
    // The statement runs without its closing semicolon, and id = 1 matches one of the two rows.
    EXPECT_EQ(doc->fraData->lastSQL(), QStringLiteral("select * from orders o where o.id = 1"));
    EXPECT_EQ(doc->StatusText(2), QStringLiteral("Rows Count: 1"));
}

TEST_F(SQLEditorServer, SeveralResultsShowTheFirstAndCountTheRest)
{
    session->ExecSQL(QStringLiteral("CREATE PROCEDURE two() BEGIN SELECT 1 AS a; SELECT 2 AS b, 3 AS c; END"));
    memo()->SetText(QStringLiteral("call two()"));
    runAndWait(doc->actRun);
    EXPECT_TRUE(doc->StatusText(2).startsWith(QStringLiteral("Rows Count: 1"))) << qPrintable(doc->StatusText(2));
    // The call gives two result sets with rows; the closing status that a CALL also returns must
    // not be counted, so the number is 1.
    EXPECT_TRUE(doc->StatusText(2).contains(QStringLiteral("1 more result"))) << qPrintable(doc->StatusText(2));
}
