// The data synchronization wizard offscreen on the test server: page validation and routing,
// the database lists, the table pairs, a comparison and an apply with its confirmation, then a
// second run with nothing left to do.
#include "../../driver/DriverTestSupport.h"
#include "driver/MyConnection.h"
#include "editor/FrameecSQL.h"
#include "session/ErrorReport.h"
#include "sync/wizards/DataSyncRun.h"
#include "sync/wizards/FormSynchronization.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTableWidget>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

// Runs the data synchronization wizard between two scratch databases on one server. The fixture
// creates tables and rows with known differences, gives the wizard the open session and collects
// its messages and confirmations; toTables takes it to page 2, where the table pairs are. The
// tests go on with next() and accept(), and wait with qWaitFor wherever the work is done on the
// worker. The counts they expect follow from the rows inserted in the constructor.
struct Fixture {
    drivertest::ScratchDatabase src{QStringLiteral("dsynw_src")}, dst{QStringLiteral("dsynw_dst")};
    // Members are destroyed in reverse order: the wizard, which got a plain pointer to this
    // session, goes first, then the session, then the scratch databases. Keep the declarations in
    // this order.
    std::unique_ptr<TMyConnection> session = drivertest::newConnection();
    TformSynchronization wizard;
    QStringList messages, confirmations;

    Fixture()
    {
        session->Open();
        for (const QString& db : {src.name(), dst.name()})
            for (const char* t : {"CREATE TABLE `%1`.a (id INT PRIMARY KEY, v VARCHAR(10))",
                                  "CREATE TABLE `%1`.b (id INT PRIMARY KEY, t TEXT)"})
                session->ExecSQL(QString::fromLatin1(t).arg(db));
        // The table c exists in the source alone, which leaves it without a partner in the list of
        // pairs.
        session->ExecSQL(QStringLiteral("CREATE TABLE `%1`.c (id INT PRIMARY KEY)").arg(src.name()));
        // With the target rows of the next statement this gives one difference of each kind for a:
        // id 1 is missing in the target, id 2 has another value, and id 9 is unknown to the
        // source.
        session->ExecSQL(QStringLiteral("INSERT INTO `%1`.a VALUES (1,'x'),(2,'y')").arg(src.name()));
        session->ExecSQL(QStringLiteral("INSERT INTO `%1`.a VALUES (2,'old'),(9,'gone')").arg(dst.name()));
        // Five characters repeated 900 times make a value of 4500 characters, so a long text has
        // to travel through the comparison and the script too. The target's b is empty.
        session->ExecSQL(QStringLiteral("INSERT INTO `%1`.b VALUES (1, REPEAT('long ', 900))").arg(src.name()));
        wizard.SetDSession(session.get());
        wizard.ShowMessage = [this](const QString& t) { messages << t; };
        wizard.ConfirmApply = [this](const QString& t) {
            confirmations << t;
            return true;
        };
        // The wizard is shown because the apply test takes its disappearance as the sign that
        // accept() has finished.
        wizard.show();
    }

    /// Copies the main session and chooses the two scratch databases.
    void toTables()
    {
        wizard.chkUseConnection->setChecked(true);
        wizard.next();
        // A failed ASSERT leaves toTables but not the test that called it, so further failures may
        // follow in the caller.
        ASSERT_EQ(wizard.currentId(), 1);
        wizard.coboDatabaseSource->setCurrentText(src.name());
        wizard.coboDatabaseTarget->setCurrentText(dst.name());
        wizard.next();
        ASSERT_EQ(wizard.currentId(), 2);
    }
};

} // namespace

TEST(FormSynchronization, SecondServerInputsAreCheckedAndSidesMustDiffer)
{
    Fixture f;
    ErrorReportCapture reports;
    f.wizard.edUsername->clear();
    f.wizard.next();
    EXPECT_EQ(f.wizard.currentId(), 0);
    EXPECT_EQ(reports.texts(), QStringList{QStringLiteral("Missing username")});
    f.wizard.edUsername->setText(f.session->Username());
    f.wizard.edServer->setText(f.session->Server());
    // The letter o between the digits keeps this from being a port number; the other inputs are
    // good enough to get that far.
    f.wizard.edPort->setText(QStringLiteral("33o6"));
    f.wizard.next();
    EXPECT_EQ(f.wizard.currentId(), 0) << "a port that is no number";

    f.wizard.edPort->setText(QString::number(f.session->Port()));
    f.wizard.edPassword->setText(f.session->Password());
    f.wizard.next();
    // next() returns while the second server is still being tried, so the page number is right to
    // read once Busy is false.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !f.wizard.Busy(); }, 20000));  // the server is tried on the worker
    ASSERT_EQ(f.wizard.currentId(), 1);
    EXPECT_TRUE(f.wizard.coboServerTarget->currentText().startsWith(QStringLiteral("Server Connection2:")));

    f.wizard.back();
    // If the typed inputs were still checked, the empty name would stop the wizard with the same
    // report as at the start.
    f.wizard.edUsername->clear();
    f.wizard.chkUseConnection->setChecked(true);  // the four edits no longer count
    f.wizard.next();
    ASSERT_EQ(f.wizard.currentId(), 1);
    EXPECT_TRUE(f.wizard.coboServerSource->itemText(0).startsWith(QStringLiteral("Server Connection1:")));
    EXPECT_TRUE(f.wizard.coboServerSource->itemText(1).startsWith(QStringLiteral("Copy Connection:")));
    // The typed "Server Connection2:" entry of the first pass must be gone, so the list is built
    // again for the new choice.
    EXPECT_EQ(f.wizard.coboServerSource->count(), 2);
    EXPECT_NE(f.wizard.coboDatabaseSource->findText(QStringLiteral("mysql")), -1);
    EXPECT_EQ(f.wizard.coboDatabaseTarget->findText(QStringLiteral("mysql")), -1) << "system schemas are never targets";
    EXPECT_NE(f.wizard.coboDatabaseTarget->findText(f.dst.name()), -1);

    // Entry 0 is the main connection itself. As the target it makes next() stay on the page and
    // ask for another server, while the copy in entry 1 is accepted as a second one.
    f.wizard.coboServerTarget->setCurrentIndex(0);
    EXPECT_EQ(f.wizard.coboDatabaseTarget->findText(QStringLiteral("mysql")), -1) << "refilled for the new server";
    f.wizard.next();
    EXPECT_EQ(f.wizard.currentId(), 1);
    EXPECT_EQ(f.messages, QStringList{QStringLiteral("Change the server connection")});
}

TEST(FormSynchronization, ComparesAppliesAfterConfirmationAndLeavesNothing)
{
    Fixture f;
    f.toTables();
    // a and b pair with themselves; c has no counterpart and gets no pair.
    ASSERT_EQ(f.wizard.cxtrTables->rowCount(), 3);
    EXPECT_EQ(f.wizard.cxtrTables->item(0, 0)->text(), QStringLiteral("a"));
    EXPECT_EQ(f.wizard.cxtrTables->item(0, 1)->text(), QStringLiteral("a"));
    EXPECT_EQ(f.wizard.cxtrTables->item(1, 1)->text(), QStringLiteral("b"));
    // The third row is there for the source's third table but carries no name; another test fills
    // it in by hand.
    EXPECT_TRUE(f.wizard.cxtrTables->item(2, 0)->text().isEmpty());
    EXPECT_TRUE(f.wizard.cxtrTables->horizontalHeaderItem(0)->text().startsWith(QStringLiteral("Tables source (") + f.src.name() + ':'));

    f.wizard.next();
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.wizard.currentId() == 3; }, 20000));
    // The empty third row takes no part in the comparison, so two pairs give two rows.
    ASSERT_EQ(f.wizard.cxtrStatistics->topLevelItemCount(), 2);
    EXPECT_EQ(f.wizard.cxtrStatistics->topLevelItem(0)->text(0), QStringLiteral("a : a"));
    EXPECT_EQ(f.wizard.cxtrStatistics->topLevelItem(0)->text(1), QStringLiteral("1"));  // insert 1
    EXPECT_EQ(f.wizard.cxtrStatistics->topLevelItem(0)->text(2), QStringLiteral("1"));  // delete 9
    EXPECT_EQ(f.wizard.cxtrStatistics->topLevelItem(0)->text(3), QStringLiteral("1"));  // update 2
    EXPECT_TRUE(f.wizard.fraLogSQL->SynecSQL->Text().contains(QStringLiteral("Compare tables b and b finalized without errors")));
    EXPECT_TRUE(f.wizard.fraSourceSQL->SynecSQL->Text().contains(QStringLiteral("DELETE FROM `a`"))) << f.wizard.fraSourceSQL->SynecSQL->Text().toStdString();
    EXPECT_TRUE(f.wizard.chkApply->isEnabled());
    // The proposed file name ends with the source database, so scripts for different sources do
    // not share one proposal.
    EXPECT_TRUE(f.wizard.fiedResult->text().endsWith(QStringLiteral("/sync/data/SynSQL") + f.src.name() + ".sql"));

    f.wizard.chkApply->setChecked(true);
    // accept() starts the apply, and the wizard stays visible until the worker is done, hence the
    // wait before the result is read.
    f.wizard.accept();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !f.wizard.isVisible(); }, 20000));
    EXPECT_EQ(f.wizard.result(), QDialog::Accepted);
    ASSERT_EQ(f.confirmations.size(), 1);
    // The one row is id 9 of table a.
    EXPECT_TRUE(f.confirmations[0].contains(QStringLiteral("Rows to delete: 1"))) << f.confirmations[0].toStdString();
    EXPECT_TRUE(f.confirmations[0].contains(f.dst.name()));

    // A fresh run outside the wizard, with the main session for both sides, compares the two pairs
    // again. An empty script shows that the insert, the update, the delete and the long text all
    // arrived.
    TDataSyncRun again(*f.session, f.src.name(), *f.session, f.dst.name());
    std::atomic<bool> cancel{false};
    QString error;
    ASSERT_TRUE(again.Compare({{"a", "a"}, {"b", "b"}}, cancel, &error)) << error.toStdString();
    EXPECT_TRUE(again.Script().isEmpty()) << again.Script().toStdString();
}

TEST(FormSynchronization, APairThatFailsHoldsBackTheApply)
{
    Fixture f;
    f.toTables();
    // The row now has a source name without a target, which is an error of this pair and not a
    // reason to stay on the page: the comparison still reaches page 3.
    f.wizard.cxtrTables->item(2, 0)->setText(QStringLiteral("c"));  // no target chosen for c
    f.wizard.next();
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.wizard.currentId() == 3; }, 20000));
    // One failed pair blocks the apply as a whole, although a and b were compared.
    EXPECT_FALSE(f.wizard.chkApply->isEnabled());
    EXPECT_TRUE(f.wizard.fraLogSQL->SynecSQL->Text().contains(QStringLiteral("Error compare tables c and (no target table): Error: No table is given.")));
    EXPECT_FALSE(f.wizard.fraSourceSQL->SynecSQL->Text().contains(QStringLiteral("`c`")));
}
