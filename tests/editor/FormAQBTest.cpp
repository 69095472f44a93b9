// The query builder window offscreen on the MariaDB test server: the metadata tree, a two-table
// join built through the diagram's own actions and executed into the grid, text the builder
// cannot show, the syntax provider switch and the metadata filters.
#include "QtTestSupport.h"
#include "TestEnv.h"
#include "data/FormDataExport.h"
#include "data/FrameData.h"
#include "driver/MyConnection.h"
#include "driver/VirtualTable.h"
#include "editor/FormAQB.h"
#include "editor/FormAQBFilter.h"
#include "editor/FrameecSQL.h"
#include "editor/MyFilters.h"
#include "editor/SQLEditorHost.h"
#include "platform/AppPaths.h"
#include "querybuilder/QueryBuilder.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QApplication>
#include <QTest>
#include <QTreeWidget>
#include <QGraphicsView>
#include <QMessageBox>
#include <QTimer>
#include <QRegularExpression>
#include <QFile>
#include <gtest/gtest.h>
#include <memory>

using testsupport::waitUntil;

namespace {

const QString Key = QStringLiteral("\\SOFTWARE\\Test\\AQB");

// Gives each test a database of its own with two linked tables, a view and a few rows, and a
// temporary directory for user files. The window is not opened by SetUp, so a test calls open()
// before it uses builder(), memo() or treeObjects(), which all reach through the form.
class AQBServer : public ::testing::Test {
protected:
    void SetUp() override
    {
        TESSALY_REQUIRE_MARIADB();
        // Points the user directories at the temporary one, so that the tests leave the real ones
        // alone; TearDown sets them back with empty strings.
        AppPaths::setUserDirs(dir.path(), dir.path());
        const testenv::MariaDb env = testenv::mariaDb();
        db = testenv::uniqueDatabaseName(QStringLiteral("taqb"));
        session = std::make_unique<TMyConnection>();
        session->SetServer(env.host);
        session->SetPort(env.port);
        session->SetUsername(env.user);
        session->SetPassword(env.password);
        session->Open();
        session->ExecSQL(QStringLiteral("CREATE DATABASE `%1`").arg(db));
        // The session is opened without a database, because this one has to be created first. From
        // here on the unqualified table names below refer to it.
        session->SetDatabase(db);
        session->ExecSQL(QStringLiteral("CREATE TABLE customers (id INT PRIMARY KEY, name VARCHAR(20))"));
        // The foreign key is what lets the diagram propose a link between the tables. It refers to
        // customers, so that table has to exist already.
        session->ExecSQL(QStringLiteral("CREATE TABLE orders (id INT PRIMARY KEY, customer_id INT, total INT, "
                                        "FOREIGN KEY (customer_id) REFERENCES customers (id))"));
        session->ExecSQL(QStringLiteral("CREATE VIEW cust_view AS SELECT * FROM customers"));
        session->ExecSQL(QStringLiteral("INSERT INTO customers VALUES (1, 'ann'), (2, 'bob')"));
        // ann has two orders and bob has one, so joining the tables gives three rows. The
        // customers go in first, as the foreign key demands.
        session->ExecSQL(QStringLiteral("INSERT INTO orders VALUES (10, 1, 30), (11, 1, 70), (12, 2, 90)"));
        SQLEditorHost() = TSQLEditorHost();
        SQLEditorHost().Session = session.get();
    }

    void TearDown() override
    {
        // The form works with the session and the host, so it goes first. The database is dropped
        // last, while the session is still connected.
        form.reset();
        SQLEditorHost() = TSQLEditorHost();
        // The session may be null or closed if SetUp did not get through.
        if (session && session->Connected())
            session->ExecSQL(QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(db));
        AppPaths::setUserDirs(QString(), QString());
    }

    void open()
    {
        form = std::make_unique<Tfrmaq>(nullptr, session.get(), QStringLiteral("MySQL"), Key, QString(), 10, 1);
        // The unique pointer owns the form, so closing the window must not delete it as well.
        form->setAttribute(Qt::WA_DeleteOnClose, false);
        // Answers yes to each question and notes its text, so no message box stops the test and
        // the wording can be checked.
        form->Confirm = [this](const QString& q) {
            questions << q;
            return true;
        };
        form->resize(1200, 780);
        form->show();
        // The tree fills in after the window is shown, so tests that read it must not start before
        // loading is over.
        ASSERT_TRUE(waitUntil([this] { return !builder()->metadataLoading(); }));
    }

    qb::TacQueryBuilder* builder() const { return form->acQueryBuilder; }
    QString memo() const { return form->fraSQL->SynecSQL->Text(); }

    /// The object names of the tree, in tree order.
    QStringList treeObjects() const
    {
        QStringList out;
        // A std::function, because a lambda held in auto could not call itself by name. Items
        // without a positive number in this role, such as the group "Tables", are left out, but
        // their children are still visited.
        std::function<void(QTreeWidgetItem*)> walk = [&](QTreeWidgetItem* i) {
            if (i->data(0, Qt::UserRole + 1).toInt() > 0)
                out << i->text(0);
            for (int k = 0; k < i->childCount(); ++k)
                walk(i->child(k));
        };
        QTreeWidget* t = builder()->metadataTree();
        for (int k = 0; k < t->topLevelItemCount(); ++k)
            walk(t->topLevelItem(k));
        return out;
    }

    QTemporaryDir dir;
    QString db;
    std::unique_ptr<TMyConnection> session;
    // Declared after the session, so it would be destroyed before it even without the reset in
    // TearDown.
    std::unique_ptr<Tfrmaq> form;
    // The questions put to Confirm, oldest first.
    QStringList questions;
};

} // namespace

TEST_F(AQBServer, BuildsATwoTableJoinInTheDiagramAndExecutesIt)
{
    open();
    // Grouped by type, then database; tables first, each kind sorted by name.
    EXPECT_EQ(treeObjects(), (QStringList{QStringLiteral("customers"), QStringLiteral("orders"), QStringLiteral("cust_view")}));
    QTreeWidget* tree = builder()->metadataTree();
    ASSERT_GE(tree->topLevelItemCount(), 1);
    EXPECT_EQ(tree->topLevelItem(0)->text(0), QStringLiteral("Tables"));

    // The returned numbers identify the objects in later calls and in the ends of a link.
    const int customers = builder()->addObject(db, QStringLiteral("customers"));
    const int orders = builder()->addObject(db, QStringLiteral("orders"));
    // The foreign key proposes the link once both objects know their columns.
    ASSERT_TRUE(waitUntil([this] { return builder()->query().links.size() == 1; }));
    builder()->setColumnChecked(customers, QStringLiteral("name"), true);
    builder()->setColumnChecked(orders, QStringLiteral("total"), true);
    // Link 0 is the one the foreign key proposed, the only link so far.
    builder()->setLinkKind(0, qb::JoinKind::Inner);
    // The memo must have followed the diagram after the last change without being asked to.
    EXPECT_EQ(memo(), builder()->SQL());
    EXPECT_TRUE(memo().contains(QStringLiteral("INNER JOIN `orders` ON `orders`.`customer_id` = `customers`.`id`")))
        << memo().toStdString();
    EXPECT_TRUE(form->EditorChanged());

    // The spy is in place before the action runs, since the query could finish inside trigger().
    QSignalSpy done(form.get(), &Tfrmaq::queryFinished);
    form->actExecute->trigger();
    // The count is looked at first: if the signal has already come, wait() would sit there for a
    // second one until its time is up.
    ASSERT_TRUE(done.count() > 0 || done.wait(20000));
    EXPECT_EQ(form->pacoaqb->currentWidget(), form->cxGrid);
    // One row for each order, as each has exactly one customer.
    EXPECT_EQ(form->cxGrid->RecordCount(), 3);

    // Export: the program's Export Data dialog over the builder's rows, here to CSV.
    const QString csv = dir.filePath(QStringLiteral("join.csv"));
    int dialogs = 0;
    QStringList reports;
    // Two timers: one drives the dialog, the other closes the summary the dialog shows from
    // inside (a timer does not fire again while its own slot runs).
    QTimer boxes;
    boxes.setInterval(50);
    QObject::connect(&boxes, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            reports << box->text(); // the export's summary
            box->accept();
        }
    });
    boxes.start();
    QTimer poll;
    poll.setInterval(50);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        // The cast gives null while no export dialog is the active modal window, and the next tick
        // looks again.
        auto* dialog = qobject_cast<TformDataExport*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        ++dialogs;
        auto* format = dialog->findChild<QComboBox*>(QStringLiteral("cbFormat"));
        format->setCurrentIndex(format->findText(QStringLiteral("CSV")));
        dialog->findChild<QLineEdit*>(QStringLiteral("edFileName"))->setText(csv);
        if (!dialog->RunExport())
            ADD_FAILURE() << "the export failed";
        // Closes the dialog, which lets the trigger() call that opened it return.
        dialog->reject();
    });
    poll.start();
    // The timers have to run before this call, because the dialog is modal and is filled in and
    // closed by them while it is open.
    form->actExport->trigger();
    ASSERT_TRUE(waitUntil([&] { return dialogs > 0; }));
    poll.stop();
    boxes.stop();
    EXPECT_EQ(dialogs, 1);
    // One export shows exactly one summary.
    EXPECT_EQ(reports.size(), 1) << reports.join('|').toStdString();
    QFile file(csv);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QStringList lines = QString::fromUtf8(file.readAll()).split(QRegularExpression(QStringLiteral("\\r?\\n")), Qt::SkipEmptyParts);
    // The heading and the three rows of the join.
    ASSERT_EQ(lines.size(), 4) << lines.join('|').toStdString();
    // Quotes are removed and semicolons and tabs become commas, so the check does not depend on
    // the separator and quoting the export uses.
    for (QString& line : lines)
        line.remove(QLatin1Char('"')).replace(QLatin1Char(';'), QLatin1Char(',')).replace(QLatin1Char('\t'), QLatin1Char(','));
    // The heading is taken off before the sorting, or it would end up among the rows.
    EXPECT_EQ(lines.takeFirst(), QStringLiteral("name,total"));
    // The query has no ORDER BY, so the server may return the rows in any order.
    lines.sort();
    EXPECT_EQ(lines, (QStringList{QStringLiteral("ann,30"), QStringLiteral("ann,70"), QStringLiteral("bob,90")}));

    // A left link keeps the customer without orders (none here) and the text follows.
    builder()->setLinkKind(0, qb::JoinKind::Right);
    EXPECT_TRUE(memo().contains(QStringLiteral("LEFT OUTER JOIN"))) << memo().toStdString();
}

TEST_F(AQBServer, TextTheBuilderCannotShowStaysInTheMemoAndTheBuilderEmpties)
{
    open();
    const QString shown = QStringLiteral("SELECT `c`.`name` FROM `customers` AS `c` WHERE `c`.`id` > 1");
    form->setDSQL(shown);
    EXPECT_EQ(memo(), shown);
    ASSERT_EQ(builder()->query().sources.size(), 1u);
    // The text selects one column but also has a condition on id. That gives a second column which
    // carries the criteria "> 1" and is not part of the output.
    ASSERT_EQ(builder()->query().columns.size(), 2u);
    EXPECT_FALSE(builder()->query().columns[1].output);
    EXPECT_EQ(builder()->query().columns[1].criteria, QStringList{QStringLiteral("> 1")});

    // Objects read from a text get their columns but no link of their own: the text stays.
    const QString comma = QStringLiteral("SELECT `c`.`name` FROM `customers` AS `c`, `orders` AS `o` "
                                         "WHERE `c`.`id` = `o`.`customer_id`");
    form->setDSQL(comma);
    // The sources are there as soon as the text is read, while their columns may come later. A
    // link is proposed only once columns are known, so checking for links any earlier would prove
    // nothing.
    ASSERT_TRUE(waitUntil([this] { return builder()->query().sources.size() == 2 && !builder()->query().sources[1].columns.isEmpty(); }));
    EXPECT_TRUE(builder()->query().links.empty());
    // A link added here would have rewritten the text, so it must still be the one that was set.
    EXPECT_EQ(memo(), comma);

    const QString odd = QStringLiteral("SELECT name FROM customers WHERE EXISTS (SELECT 1 FROM orders)");
    form->setDSQL(odd);
    EXPECT_EQ(memo(), odd);
    // The two sources of the text before must be gone too, or the diagram would show a query that
    // the memo no longer holds.
    EXPECT_TRUE(builder()->query().isEmpty());
    // Executing runs the memo's text as it stands.
    QSignalSpy done(form.get(), &Tfrmaq::queryFinished);
    form->actExecute->trigger();
    ASSERT_TRUE(done.count() > 0 || done.wait(20000));
    // The subquery does not depend on the customer and orders has rows, so both customers come
    // back.
    EXPECT_EQ(form->cxGrid->RecordCount(), 2);
}

TEST_F(AQBServer, SwitchingTheProviderAsksAndClearsAnUnsavedText)
{
    open();
    // Gives the window a text to lose, which the switch below then has to clear.
    form->setDSQL(QStringLiteral("SELECT `customers`.`id` FROM `customers`"));
    QAction* ansi = nullptr;
    for (QAction* a : form->syntaxItems)
        if (a->text() == QLatin1String("ANSI 92"))
            ansi = a;
    ASSERT_NE(ansi, nullptr);
    ansi->trigger();
    EXPECT_EQ(questions.last(), QStringLiteral("Are you sure you want to change the Syntax SQL provider?"));
    EXPECT_TRUE(memo().isEmpty());
    EXPECT_TRUE(ansi->isChecked());
    // The quoting shows that the new provider is in use: ANSI 92 writes "customers" in double
    // quotes where MySQL uses backticks.
    builder()->addObject(db, QStringLiteral("customers"));
    EXPECT_TRUE(memo().contains(QStringLiteral("FROM \"customers\""))) << memo().toStdString();

    // Adding the object has filled the builder again, so there is something for the action to
    // clear.
    form->actnew->trigger();
    EXPECT_EQ(questions.last(), QStringLiteral("Are you sure you want to clear the query builder desktop?"));
    EXPECT_TRUE(builder()->query().isEmpty());
    EXPECT_EQ(form->windowTitle(), Tfrmaq::Caption);
}

TEST_F(AQBServer, ActiveFiltersNarrowTheTreeAndLoadAllSchemasThenChangesNothing)
{
    open();
    // The filter dialog adds the filter as a user does.
    {
        TformAQBFilter dialog;
        // The dialog is given the address of the window's own filters, so what is added here is
        // there for the window's next refresh.
        dialog.setTableSQL(&form->filters);
        dialog.setSession(session.get());
        dialog.setFilePath(AppPaths::userDataDir());
        QStringList errors;
        // Collects the messages in place of message boxes. They are read by position below, so the
        // order of the clicks matters.
        dialog.ShowError = [&](const QString& m) { errors << m; };
        dialog.show();
        EXPECT_EQ(dialog.coboSchemas->currentText(), db);
        // The value is still empty, so this click is refused and adds no filter.
        dialog.AddClick();
        EXPECT_EQ(errors.value(0), QStringLiteral("Value field is empty!"));
        // Chooses the entry for the current schema instead of the database name that was selected
        // at the start.
        dialog.coboSchemas->setCurrentText(TMyFilters::CurrentSchema);
        dialog.cxedValue->setText(QStringLiteral("cust"));
        dialog.cxchkstatus->setChecked(true);
        // Clicked twice with the same input: the first click adds the filter and the second is
        // refused as a duplicate, which makes it the second message.
        dialog.AddClick();
        dialog.AddClick();
        EXPECT_EQ(errors.value(1), QStringLiteral("The filter already exists, please update the filter!"));
        dialog.close();
    }
    // The tree was loaded before the filter existed, so it has to be read again.
    form->RefreshObjects();
    ASSERT_TRUE(waitUntil([this] { return !builder()->metadataLoading(); }));
    // "cust" is found in customers and cust_view but not in orders, so the filter works on tables
    // and views alike.
    EXPECT_EQ(treeObjects(), (QStringList{QStringLiteral("customers"), QStringLiteral("cust_view")}));

    form->actLoadAllschemas->trigger();
    ASSERT_TRUE(waitUntil([this] { return !builder()->metadataLoading(); }));
    // The filter names the current schema, so even with all schemas asked for no object of another
    // database may appear.
    for (const qb::MetaObject& o : builder()->metadataObjects())
        EXPECT_EQ(o.database, db);
}

TEST_F(AQBServer, TheMouseTicksAColumnAndDragsOneColumnOntoAnother)
{
    open();
    // The objects are put at fixed places, so that the mouse positions below can be worked out
    // from them.
    const int customers = builder()->addObject(db, QStringLiteral("customers"), QPointF(20, 20));
    const int orders = builder()->addObject(db, QStringLiteral("orders"), QPointF(300, 20));
    ASSERT_TRUE(waitUntil([this] { return builder()->query().links.size() == 1; }));
    QGraphicsView* view = builder()->diagram();
    // Rows below a 20-pixel title, 18 pixels each: "*" first, then the columns in order.
    const auto rowAt = [view](QPointF box, int row) {
        return view->mapFromScene(box + QPointF(40, 20 + row * 18 + 9));
    };
    // Row 2 of customers is name, after "*" and id.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, rowAt({20, 20}, 2));
    ASSERT_TRUE(waitUntil([&] { return builder()->query().findColumn(customers, QStringLiteral("name")) >= 0; }));
    EXPECT_TRUE(memo().contains(QStringLiteral("`customers`.`name`"))) << memo().toStdString();

    // From orders.total onto customers.name, after the double-click time of the click above.
    QTest::qWait(QApplication::doubleClickInterval() + 100);
    // Row 3 of orders is total, after "*", id and customer_id.
    QTest::mousePress(view->viewport(), Qt::LeftButton, {}, rowAt({300, 20}, 3));
    // A stop on the way at scene point (190, 69), so the move counts as a drag before it reaches
    // the target.
    QTest::mouseMove(view->viewport(), rowAt({150, 40}, 0));
    QTest::mouseMove(view->viewport(), rowAt({20, 20}, 2));
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, rowAt({20, 20}, 2));
    ASSERT_TRUE(waitUntil([this] { return builder()->query().links.size() == 2; }));
    // Link 0 is the one from the foreign key, so the dragged link comes second. Its left end is
    // the column where the drag began.
    const qb::Link& l = builder()->query().links[1];
    EXPECT_EQ(l.left, orders);
    EXPECT_EQ(l.leftColumn, QStringLiteral("total"));
    EXPECT_EQ(l.right, customers);
    EXPECT_EQ(l.rightColumn, QStringLiteral("name"));
    EXPECT_TRUE(memo().contains(QStringLiteral("`orders`.`total` = `customers`.`name`"))) << memo().toStdString();
}
