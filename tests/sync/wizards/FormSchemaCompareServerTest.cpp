// The structure synchronization wizard on the test server: the second connection, the server
// and database lists, and an online comparison applied from Finish after the confirmation.
#include "sync/wizards/FormSchemaCompare.h"

#include "SchemaCompareTestSupport.h"
#include "sync/wizards/SyncConnection.h"
#include "TestEnv.h"
#include "driver/MyQuery.h"
#include "editor/FrameecSQL.h"
#include "session/ErrorReport.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

using schematest::exec;
using schematest::waitIdle;


// Drives the wizard without a user: the tests set its public controls, call NextClick, BackClick
// and FinishClick, and read the page number, the lists and the views. Both hand it an open session
// and replace its callbacks with lambdas that collect the texts. One test copies the main
// connection and checks the lists, the other types a second connection, compares two scratch
// databases and applies the script. A step that works on the worker thread must be followed by
// waitIdle before its outcome is read. The helpers here turn a combo box and a server table into
// values that can be compared directly.
QStringList items(const QComboBox* c)
{
    QStringList out;
    for (int i = 0; i < c->count(); ++i)
        out << c->itemText(i);
    return out;
}


// Reads the table over a connection of its own, so the text is what the server holds and not what
// the wizard's session believes. Column 1 of the row is the CREATE statement. The AUTO_INCREMENT
// counter is cut out because it follows the rows, and equal structures would differ by it. The
// table name goes between backticks as it is, so it must not contain one.
QString createTable(const QString& db, const QString& table)
{
    auto c = drivertest::newConnection(db);
    c->Open();
    TMyQuery q(c.get());
    q.SetSQL(QStringLiteral("SHOW CREATE TABLE `%1`").arg(table));
    q.Open();
    return q.StringValue(0, 1).remove(QRegularExpression(QStringLiteral(" AUTO_INCREMENT=\\d+")));
}

} // namespace

TEST(FormSchemaCompareServer, CopiedConnectionFillsTheListsAndTheTargetGetsNoSystemSchema)
{
    TESSALY_REQUIRE_MARIADB();
    auto session = drivertest::newConnection();
    session->Open();
    TformSchemaCompare w;
    QStringList messages;
    w.Inform = [&messages](const QString& t) { messages << t; };
    w.SetDSession(session.get());
    w.radiOnlineOnline->setChecked(true);
    w.NextClick();
    w.chkUseConnection->setChecked(true);  // the empty inputs are ignored
    w.NextClick();
    // The page is read without waitIdle, so with a copied connection NextClick has to reach page 2
    // before it returns. The typed connection of the next test has to be waited for.
    ASSERT_EQ(w.CurrentPage(), 2) << messages.join(QLatin1Char('\n')).toStdString();
    // An entry is its label followed by user@server: for user u on server h the first reads
    // "Server Connection1:u@h".
    const QString who = session->Username() + QLatin1Char('@') + session->Server();
    EXPECT_EQ(items(w.coboServerSource), (QStringList{QStringLiteral("Server Connection1:") + who, QStringLiteral("Copy Connection:") + who}));
    EXPECT_EQ(items(w.coboServerTarget), items(w.coboServerSource));
    EXPECT_EQ(w.coboServerSource->currentIndex(), 0);
    EXPECT_EQ(w.coboServerTarget->currentIndex(), 1);
    EXPECT_TRUE(items(w.coboDatabaseSource).contains(QStringLiteral("mysql")));
    // The source list offers mysql and the target list does not: a source is read, while a target
    // may be changed by the script.
    EXPECT_FALSE(items(w.coboDatabaseTarget).contains(QStringLiteral("mysql")));
    EXPECT_FALSE(items(w.coboDatabaseTarget).contains(QStringLiteral("information_schema")));
    // The proposed pair: no system schema as the source, and not one database on both sides of
    // the copied (same) server.
    EXPECT_FALSE(TSyncConnection::IsSystemSchema(w.coboDatabaseSource->currentText())) << w.coboDatabaseSource->currentText().toStdString();
    // A negative index means that no target database is selected, and then there is no pair to
    // check.
    if (w.coboDatabaseTarget->currentIndex() >= 0) {
        EXPECT_NE(w.coboDatabaseTarget->currentText(), w.coboDatabaseSource->currentText());
    }

    // A database created now shows up when the server choice changes: the list is refilled.
    drivertest::ScratchDatabase fresh(QStringLiteral("sc_f"));
    // The list was filled before the database existed. If the name were in it already, the check
    // after the server change would prove nothing.
    EXPECT_FALSE(items(w.coboDatabaseTarget).contains(fresh.name()));
    // The target stood on entry 1, so this is a real change of the index. Setting the same index
    // again would send no signal and refill nothing.
    w.coboServerTarget->setCurrentIndex(0);
    EXPECT_TRUE(items(w.coboDatabaseTarget).contains(fresh.name()));

    // Online to offline: passing the first page twice leaves one server entry.
    w.BackClick();
    w.BackClick();
    ASSERT_EQ(w.CurrentPage(), 0);
    w.radiOnlineOffline->setChecked(true);
    w.NextClick();
    w.BackClick();
    w.NextClick();
    EXPECT_EQ(w.CurrentPage(), 2);
    // The entry of the copied connection from the online route must be gone as well, so the list
    // is rebuilt and not added to.
    EXPECT_EQ(items(w.coboServerSource), QStringList{QStringLiteral("Server Connection1:") + who});
}

TEST(FormSchemaCompareServer, OnlineComparisonAppliedFromFinish)
{
    TESSALY_REQUIRE_MARIADB();
    drivertest::ScratchDatabase master(QStringLiteral("sc_m")), target(QStringLiteral("sc_t"));
    // Both directions of difference are prepared. The master has the column code with its unique
    // key, the table c and the view v, which the target lacks. The target has the column legacy,
    // its index l and the table old, which the master lacks and which the apply has to drop.
    exec(master.name(), QStringLiteral("CREATE TABLE p (id int NOT NULL PRIMARY KEY, code varchar(9), UNIQUE KEY code (code));"
                                       "CREATE TABLE c (id int, pid int, CONSTRAINT fk FOREIGN KEY (pid) REFERENCES p (id));"
                                       "CREATE VIEW v AS SELECT id FROM p"));
    exec(target.name(), QStringLiteral("CREATE TABLE p (id int NOT NULL PRIMARY KEY, legacy int, KEY l (legacy));"
                                       "CREATE TABLE old (x int)"));
    auto session = drivertest::newConnection();
    session->Open();

    ErrorReportCapture reports;
    TformSchemaCompare w;
    QStringList messages, questions;
    w.Inform = [&messages](const QString& t) { messages << t; };
    // Answers yes and keeps the question, so the test can check its wording and that it was asked
    // once.
    w.Confirm = [&questions](const QString& q) {
        questions << q;
        return true;
    };
    w.SetDSession(session.get());
    w.radiOnlineOnline->setChecked(true);
    w.NextClick();
    // The typed values are the session's own, so the second connection reaches the same server.
    w.edUsername->setText(session->Username());
    w.edPassword->setText(session->Password());
    w.edServer->setText(session->Server());
    w.edPort->setText(QString::number(session->Port()));
    w.NextClick();
    ASSERT_TRUE(waitIdle(w)); // the server is tried on the worker
    ASSERT_EQ(w.CurrentPage(), 2) << reports.texts().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(w.coboServerTarget->currentText().startsWith(QStringLiteral("Server Connection2:")));
    w.coboDatabaseSource->setCurrentText(master.name());
    w.coboDatabaseTarget->setCurrentText(target.name());
    ASSERT_EQ(w.coboDatabaseTarget->currentText(), target.name());
    // The first step leaves the database page, the second leaves the options page and starts the
    // comparison, hence the wait after it.
    w.NextClick();
    w.NextClick();
    ASSERT_TRUE(waitIdle(w));
    ASSERT_EQ(w.CurrentPage(), 4) << messages.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(w.fraScriptSource->SynecSQL->Text().contains(QStringLiteral("CREATE TABLE `c`")));
    EXPECT_TRUE(w.fraScriptTarget->SynecSQL->Text().contains(QStringLiteral("CREATE TABLE `old`")));
    ASSERT_TRUE(w.chkApply->isEnabled());
    EXPECT_TRUE(w.fiedResult->text().contains(master.name()));
    // Just the notice about what is not compared: differences were found, so the sentence that the
    // structures are the same must not stand before it.
    EXPECT_EQ(w.lblErrors->text(), SchemaNotCompared());

    w.chkApply->setChecked(true);
    w.FinishClick();
    ASSERT_TRUE(waitIdle(w));
    ASSERT_EQ(questions.size(), 1);
    EXPECT_TRUE(questions[0].contains(target.name()));
    // The table is old, the column is legacy and the index is l. What is added to the target does
    // not count.
    EXPECT_TRUE(questions[0].contains(QStringLiteral("1 table, 1 column and 1 index"))) << questions[0].toStdString();
    // Each statement that loses something is named.
    for (const char* what : {"DROP TABLE `old`", "DROP INDEX `l`", "`legacy`"})
        EXPECT_TRUE(questions[0].contains(QLatin1String(what))) << what << "\n" << questions[0].toStdString();
    EXPECT_EQ(w.result(), int(QDialog::Accepted)) << w.LastApplyMessage().toStdString();
    // The text of c includes its foreign key to p, so equal statements also show that the key
    // arrived with its reference.
    for (const QString& t : {QStringLiteral("p"), QStringLiteral("c")})
        EXPECT_EQ(createTable(target.name(), t), createTable(master.name(), t));
    EXPECT_TRUE(session->Database().isEmpty()) << "the main session's database is left alone";
}
