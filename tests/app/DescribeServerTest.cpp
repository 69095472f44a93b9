// Describe windows on a real server: a table's rows, columns and script, a view, a routine and a
// trigger's source, and "Describe object" (F4) on the word at the caret of an SQL editor.
#include "app/DockableForm.h"
#include "app/Formppal.h"
#include "designers/FrameTableProperties.h"
#include "data/FrameData.h"
#include "data/FramecxList.h"
#include "data/GridModel.h"
#include "driver/MyConnection.h"
#include "editor/FormSQLEditor.h"
#include "editor/FrameSQLView.h"
#include "editor/FrameecSQL.h"
#include "session/ErrorReport.h"
#include "ServerTestSupport.h"

#include <QAction>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

// Runs the describe commands of a main window against a scratch database. SetUp creates the
// objects through the separate admin connection, then connects the window to the same database and
// answers its database question with that name. The tests open windows directly or through
// describeAt, count them with forms() and read the frames inside. They also expect errors to hold
// no text, so a reported error fails a test even when the window looks right. TearDown destroys
// the window before it drops the database.
class DescribeServer : public ::testing::Test {
protected:
    void SetUp() override
    {
        TESSALY_REQUIRE_MARIADB();
        m = testenv::mariaDb();
        db = testenv::uniqueDatabaseName(QStringLiteral("desc"));
        testsupport::openAs(admin, m);
        admin.ExecSQL("CREATE DATABASE `" + db + "`");
        admin.SetDatabase(db);
        // The names hold spaces, quotes and backticks, so a command that leaves out the quoting
        // fails. Inside backticks a backtick is doubled, so the first statement creates a table
        // called it's a `table`. The order matters: the view needs that table, and the trigger
        // needs orders.
        for (const char* sql : {
                 "CREATE TABLE `it's a ``table``` (id INT PRIMARY KEY, `na me` VARCHAR(20) NOT NULL, n INT, KEY (n))",
                 "INSERT INTO `it's a ``table``` VALUES (1, 'Ana', 5), (2, 'O''Brien', 6)",
                 "CREATE TABLE orders (id INT PRIMARY KEY)",
                 "CREATE VIEW `v w` AS SELECT `na me` FROM `it's a ``table```",
                 "CREATE PROCEDURE `pr oc`() SELECT 'proc body'",
                 "CREATE TRIGGER Trg1 BEFORE INSERT ON orders FOR EACH ROW SET NEW.id = NEW.id + 1",
             })
            admin.ExecSQL(QString::fromUtf8(sql));
        w = std::make_unique<Tformppal>();
        w->resize(1280, 800);
        w->show();
        ASSERT_TRUE(w->ConnectSession(m.host, m.port, m.user, m.password, db));
        // Other databases of the server may hold a table of the same name.
        w->ChooseObjectDatabase = [this](const QStringList& databases) {
            EXPECT_TRUE(databases.contains(db));
            return db;
        };
    }
    void TearDown() override
    {
        w.reset();
        // TearDown also runs when SetUp was skipped or failed, and then admin may not be
        // connected.
        if (admin.Connected())
            admin.ExecSQL("DROP DATABASE IF EXISTS `" + db + "`");
    }
    QList<TDockableForm*> forms() const { return w->findChildren<TDockableForm*>(); }
    static void waitRows(TframeData* data, int rows)
    {
        // Polls up to 100 times for 50 ms, about 5 seconds, while the event loop runs. It returns
        // without failing when the time is up, so callers check the row count themselves.
        for (int i = 0; i < 100 && data->model()->rowCount() < rows; ++i)
            QTest::qWait(50);
    }
    // Puts the caret on `word` of a new SQL editor holding `text` and presses "Describe object".
    void describeAt(const QString& text, const QString& word)
    {
        TformSQLEditor* sql = w->NewSQLEditor(text);
        ASSERT_TRUE(sql);
        TSynMemo* memo = sql->fraecSQL->SynecSQL;
        memo->setFocus();
        const int at = int(text.indexOf(word));
        ASSERT_GE(at, 0);
        memo->setCursorPosition(0, at + 1);
        w->Action(QStringLiteral("actDescObj"))->trigger();
    }

    testenv::MariaDb m;
    QString db;
    TMyConnection admin;
    std::unique_ptr<Tformppal> w;
    ErrorReportCapture errors;
};

} // namespace

TEST_F(DescribeServer, TableWindowShowsRowsColumnsAndScript)
{
    const QString table = QStringLiteral("it's a `table`");
    TDockableForm* form = w->DescribeTable(table, db);
    ASSERT_TRUE(form);
    EXPECT_EQ(form->windowTitle(), "Table - " + db + ".it's a `table`");
    EXPECT_TRUE(form->isFloating());
    auto* frame = qobject_cast<TframeTableProperties*>(form->widget());
    ASSERT_TRUE(frame);
    // The unquoted name passed in comes back with database and table quoted separately and the
    // inner backticks doubled.
    EXPECT_EQ(frame->DefaultTable(), "`" + db + "`.`it's a ``table```");
    EXPECT_EQ(frame->pacoTable->currentWidget(), frame->tabColumns);
    ASSERT_EQ(frame->fraColumns->Count(), 3);
    const QTreeWidgetItem* id = frame->fraColumns->cxtrData->topLevelItem(0);
    EXPECT_EQ(id->text(0), QStringLiteral("id"));
    EXPECT_EQ(id->text(2), QStringLiteral("PRI"));
    // Item 0 is the primary key id and item 2 is n, which has a plain index; the two carry
    // different images.
    EXPECT_EQ(TframecxList::ImageOf(id), 41);
    EXPECT_EQ(TframecxList::ImageOf(frame->fraColumns->cxtrData->topLevelItem(2)), 110);
    EXPECT_EQ(frame->fraColumns->cxtrData->topLevelItem(1)->text(3), QStringLiteral("NO"));

    waitRows(frame->fraData, 2);
    EXPECT_EQ(frame->fraData->model()->rowCount(), 2);

    frame->pacoTable->setCurrentWidget(frame->tabScript);
    EXPECT_TRUE(frame->fraSQL->SynecSQL->Text().contains(QLatin1String("CREATE TABLE `it's a ``table```")))
        << frame->fraSQL->SynecSQL->Text().toStdString();

    TDockableForm* view = w->DescribeTable(QStringLiteral("v w"), db);
    auto* viewFrame = qobject_cast<TframeTableProperties*>(view->widget());
    // The view selects one column of the table, but still shows both of its rows.
    ASSERT_EQ(viewFrame->fraColumns->Count(), 1);
    waitRows(viewFrame->fraData, 2);
    EXPECT_EQ(viewFrame->fraData->model()->rowCount(), 2);
    EXPECT_TRUE(errors.texts().isEmpty()) << errors.texts().join(u'\n').toStdString();

    // Closing frees the window.
    QPointer<TDockableForm> gone(form);
    form->close();
    QTest::qWait(0);
    // Deferred deletion is a posted event that ordinary event processing may leave in the queue,
    // so it is delivered explicitly. The QPointer turns null once the form is destroyed; form
    // itself must not be used after this.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(gone.isNull());
}

TEST_F(DescribeServer, SourceWindowsOfRoutinesAndTriggers)
{
    TDockableForm* proc = w->DescribeProc(QStringLiteral("pr oc"), QStringLiteral("PROCEDURE"), db);
    EXPECT_EQ(proc->windowTitle(), "PROCEDURE - " + db + ".pr oc");
    auto* view = qobject_cast<TframeSQLView*>(proc->widget());
    ASSERT_TRUE(view);
    EXPECT_TRUE(view->fraSQL->SynecSQL->Text().contains(QLatin1String("proc body")));

    // F4 on a trigger the object-name cache knows, written in other letter case.
    w->ObjectNames = QStringList{QStringLiteral("orders"), QStringLiteral("Trg1")};
    // Runs parallel to ObjectNames: index 1 pairs Trg1 with TRIGGER.
    w->ObjectKinds = QStringList{QStringLiteral("Table"), QStringLiteral("TRIGGER")};
    describeAt(QStringLiteral("insert into orders values (1); -- trg1"), QStringLiteral("trg1"));
    // The procedure's window is still open, so the trigger's window is the second.
    ASSERT_EQ(forms().size(), 2);
    TDockableForm* trg = forms().constLast();
    // The title has the cached spelling Trg1, not the trg1 typed in the editor.
    EXPECT_EQ(trg->windowTitle(), "TRIGGER - " + db + ".Trg1");
    EXPECT_TRUE(qobject_cast<TframeSQLView*>(trg->widget())->fraSQL->SynecSQL->Text().contains(
        QLatin1String("NEW.id + 1")));
    EXPECT_TRUE(errors.texts().isEmpty()) << errors.texts().join(u'\n').toStdString();
}

TEST_F(DescribeServer, DescribeObjectFindsTablesByDatabaseAndAlias)
{
    // With both lists empty the lookup cannot be answered from the cache.
    w->ObjectNames.clear();
    w->ObjectKinds.clear();
    // Not in the cache: the database that holds the table.
    describeAt(QStringLiteral("select * from orders"), QStringLiteral("orders"));
    ASSERT_EQ(forms().size(), 1);
    EXPECT_EQ(forms().constLast()->windowTitle(), "Table - " + db + ".orders");

    // An alias of the editor's statement.
    describeAt(QStringLiteral("select o.id from orders o where o.id > 0"), QStringLiteral(" o "));
    // Describing orders again opens a second window instead of reusing the first.
    ASSERT_EQ(forms().size(), 2);
    EXPECT_EQ(forms().constLast()->windowTitle(), "Table - " + db + ".orders");

    // A word that names nothing opens nothing; an empty word neither.
    describeAt(QStringLiteral("select nothing_here"), QStringLiteral("nothing_here"));
    describeAt(QStringLiteral("select   1"), QStringLiteral("  "));
    // In "select   1" the two blanks match at 6, so the caret is at 7 with a blank on either side
    // and there is no word to describe. The count stays at the two windows opened before.
    EXPECT_EQ(forms().size(), 2);
    EXPECT_TRUE(errors.texts().isEmpty()) << errors.texts().join(u'\n').toStdString();
}
