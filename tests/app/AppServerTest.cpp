// The main window's session against the test server: connect, current database, stored password, errors, lost connections, helpers.
#include "app/ControlHelpers.h"
#include "app/FormSelectDatabase.h"
#include "app/Formppal.h"
#include "app/MailExampleMainForm.h"
#include "driver/MyQuery.h"
#include "driver/MyConnection.h"
#include "platform/PasswordCipher.h"
#include "platform/RegistryFile.h"
#include "platform/RegistryHelpers.h"
#include "platform/SettingsKeys.h"
#include "session/ErrorReport.h"
#include "session/MainCaption.h"
#include "session/VersionGates.h"
#include "ServerTestSupport.h"

#include <QAction>
#include <QElapsedTimer>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QTimer>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTreeView>
#include <gtest/gtest.h>

namespace {

/// A database of the test's own, dropped at the end.
class ServerTest : public ::testing::Test {
protected:
    // Without a server this returns before admin opens or a database exists, so each ServerTest
    // case repeats the check with TESSALY_REQUIRE_MARIADB before it touches m, db or admin.
    void SetUp() override
    {
        if (!testenv::mariaDb().available)
            return;
        m = testenv::mariaDb();
        db = testenv::uniqueDatabaseName("app");
        testsupport::openAs(admin, m);
        admin.ExecSQL("CREATE DATABASE `" + db + "`");
    }
    void TearDown() override
    {
        // TearDown also runs for skipped tests. There admin was never opened, and nothing needs
        // dropping.
        if (admin.Connected()) {
            admin.ExecSQL("DROP DATABASE IF EXISTS `" + db + "`");
            admin.Close();
        }
    }
    // Connects with the test server's account. An empty database opens a session without a current
    // database, which the tests of currentdb() and the picker rely on.
    bool connect(Tformppal& w, const QString& database)
    {
        return w.ConnectSession(m.host, m.port, m.user, m.password, database);
    }

    testenv::MariaDb m;
    QString db;
    TMyConnection admin;
    // Collects the error texts reported while the test runs, so a test can check both how many
    // came and what they say. Tests with several failures call clear() between them.
    ErrorReportCapture errors;
};

} // namespace

TEST_F(ServerTest, ConnectCaptionGatesAndDisconnect)
{
    TESSALY_REQUIRE_MARIADB();
    Tformppal w;
    ASSERT_TRUE(connect(w, db)) << errors.texts().join('|').toStdString();
    EXPECT_TRUE(errors.texts().isEmpty());
    EXPECT_EQ(w.windowTitle(), MainCaption::Connected(m.user, db, m.host));

    // Every action that follows the connection is usable; connecting again is not.
    EXPECT_FALSE(w.Action("actConect")->isEnabled());
    EXPECT_TRUE(w.Action("actDisconect")->isEnabled());
    EXPECT_TRUE(w.Action("actNewTable")->isEnabled());
    EXPECT_TRUE(w.Action("actOptions")->isEnabled());
    // MariaDB 10.11 is newer than 5.1: views, routines, triggers and events are all there.
    EXPECT_GE(w.MySQLVersion, 10);
    // MySQLVersion is the major number only: for a release beginning "10.11" it is 10, and the
    // prefix compared is "10.".
    EXPECT_TRUE(w.MySQLRelease.startsWith(QString::number(w.MySQLVersion) + "."));
    for (const QString& name : VersionGates::GatedActions())
        EXPECT_TRUE(w.Action(name)->isVisible()) << name.toStdString();
    EXPECT_TRUE(w.Action("actProcBuilder")->isVisible());
    // The window has not been shown yet, so isVisible() would be false for its children in any
    // case. isVisibleTo() asks whether the pane would appear once the window does.
    EXPECT_TRUE(w.paneSideBar->isVisibleTo(&w));
    ASSERT_EQ(w.trvObjects->model()->rowCount(), 1);
    EXPECT_EQ(w.trvObjects->model()->index(0, 0).data().toString(), "MySQL Server[" + m.host + "]");
    // Copy with the navigator focused copies the selected node's text, as "Copy tree value" does.
    w.show();
    // A widget gets the keyboard focus only in the active window, and the copy command depends on
    // the focus. Hence the order: show, activate, focus, then let the events run.
    QApplication::setActiveWindow(&w);
    w.trvObjects->setCurrentIndex(w.trvObjects->model()->index(0, 0));
    w.trvObjects->setFocus();
    QApplication::processEvents();
    // A known text goes in first, so that the comparison below cannot pass on something left on
    // the clipboard earlier.
    QApplication::clipboard()->setText("before");
    w.Action("EditCopy")->trigger();
    EXPECT_EQ(QApplication::clipboard()->text(), "MySQL Server[" + m.host + "]");

    const QString info = w.GetMySQLinfo();
    EXPECT_TRUE(info.startsWith("MySQL Server   " + w.MydacSession->ServerVersion() + "\nMySQL Client   "));
    EXPECT_TRUE(info.endsWith("\nCharset        utf8mb4\n\r")) << info.toStdString();

    // Disconnecting closes data windows and switches the actions back.
    QPointer<QMdiSubWindow> data = w.mdiArea->addSubWindow(new QWidget);
    data->show();
    w.DisconnectSession();
    // A closed subwindow is deleted through a deferred delete event, which otherwise waits for the
    // event loop. Sending those events now lets the QPointer become null before it is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(w.MydacSession->Connected());
    EXPECT_TRUE(data.isNull());
    EXPECT_EQ(w.windowTitle(), MainCaption::MainTitle());
    EXPECT_TRUE(w.Action("actConect")->isEnabled());
    EXPECT_FALSE(w.Action("actDisconect")->isEnabled());
    EXPECT_FALSE(w.Action("actNewTable")->isEnabled());
    // The SQL editor command does not depend on a session and stays enabled, unlike the table
    // command above.
    EXPECT_TRUE(w.Action("actSqlEditor")->isEnabled());
    EXPECT_FALSE(w.paneSideBar->isVisibleTo(&w));
    EXPECT_TRUE(w.GetMySQLinfo().isEmpty());
    EXPECT_TRUE(errors.texts().isEmpty());
}

TEST_F(ServerTest, CurrentDbAsksOnlyWithoutDatabase)
{
    TESSALY_REQUIRE_MARIADB();
    Tformppal w;
    ASSERT_TRUE(connect(w, QString()));
    // Without a database the caption is the initial one followed by user and host: user u on host
    // h ends in " [u:@h]".
    EXPECT_EQ(w.windowTitle(), MainCaption::Initial() + " [" + m.user + ":@" + m.host + "]");

    int asked = 0;
    // The picker is replaced by a function that counts its calls. An empty name means that nothing
    // was chosen, so currentdb() returns false and the session stays without a database.
    w.SelectDatabase = [&] { ++asked; return QString(); }; // Cancel
    EXPECT_FALSE(w.currentdb());
    EXPECT_EQ(asked, 1);

    w.SelectDatabase = [&] { ++asked; return db; };
    EXPECT_TRUE(w.currentdb());
    EXPECT_EQ(w.MydacSession->Database(), db);
    EXPECT_TRUE(w.currentdb()); // a database is current now: no question
    // One question was cancelled and one answered. The last currentdb() call found db already
    // current and added none.
    EXPECT_EQ(asked, 2);
    EXPECT_TRUE(errors.texts().isEmpty());
}

TEST_F(ServerTest, RememberedPasswordIsProtected)
{
    TESSALY_REQUIRE_MARIADB();
    // A registry of this test's own: other tests connect at the same time.
    QTemporaryDir dir;
    RegistryFile::setInstanceFile(dir.filePath("registry.reg"));
    // The options are set before the window connects, because the connect decides by them whether
    // the host and password are stored.
    WriteUserBool(opt::SavePassWord, true, OptionsKey);
    WriteUserBool(opt::DefaultHostOption, true, OptionsKey);
    // Starting from an empty value shows that whatever is read back below was written by this
    // connect.
    WriteUserString(opt::DefaultPassword, QString(), OptionsKey);
    {
        Tformppal w;
        ASSERT_TRUE(connect(w, db));
    }
    const QString stored = ReadUserString(opt::DefaultPassword, QString(), OptionsKey);
    EXPECT_NE(stored, m.password);
    // The stored text differs from the password but decrypts to exactly the same one, so it can be
    // used for a later login.
    EXPECT_EQ(DecryptPassword(stored), m.password);
    EXPECT_EQ(ReadUserString(opt::DefaultDatabaseHost, QString(), OptionsKey), m.host);

    WriteUserBool(opt::SavePassWord, false, OptionsKey);
    // The first half left an encrypted password here. It has to be emptied, or the check below
    // could not tell an old value from a newly written one.
    WriteUserString(opt::DefaultPassword, QString(), OptionsKey);
    {
        Tformppal w;
        ASSERT_TRUE(connect(w, db));
    }
    EXPECT_TRUE(ReadUserString(opt::DefaultPassword, QString(), OptionsKey).isEmpty());
    // The instance file is set through a static function, so without this call the setting would
    // outlive the test and keep pointing into dir, which is deleted on return.
    RegistryFile::setInstanceFile(QString());
}

TEST_F(ServerTest, ConnectFailuresShowTheDriverMessageOnce)
{
    TESSALY_REQUIRE_MARIADB();
    Tformppal w;
    // A wrong password.
    EXPECT_FALSE(w.ConnectSession(m.host, m.port, m.user, m.password + "-wrong", db));
    // This has to be an ASSERT, since first() on an empty list is not allowed. The count also
    // shows that one failure is reported once, not by both driver and window.
    ASSERT_EQ(errors.texts().size(), 1);
    // 1045 is the server's "access denied" error. The reported text is the error number, a line
    // break and then the message.
    EXPECT_TRUE(errors.texts().first().startsWith("1045\n")) << errors.texts().first().toStdString();
    EXPECT_TRUE(w.Action("actConect")->isEnabled());
    EXPECT_FALSE(w.Action("actNewTable")->isEnabled());

    // A port nobody listens on.
    errors.clear();
    EXPECT_FALSE(w.ConnectSession("127.0.0.1", 1, m.user, m.password, db));
    ASSERT_EQ(errors.texts().size(), 1);
    // 2002 and 2003 are both client codes for a server that cannot be reached. Which of them comes
    // depends on the client library and the platform, so either is accepted.
    EXPECT_TRUE(errors.texts().first().startsWith("2002\n") || errors.texts().first().startsWith("2003\n"))
        << errors.texts().first().toStdString();

    // The program stays usable: the next connect works in full.
    errors.clear();
    ASSERT_TRUE(connect(w, db));
    EXPECT_EQ(w.windowTitle(), MainCaption::Connected(m.user, db, m.host));
    EXPECT_TRUE(errors.texts().isEmpty());
}

TEST_F(ServerTest, StatementErrorsShowOneDialog)
{
    TESSALY_REQUIRE_MARIADB();
    Tformppal w;
    ASSERT_TRUE(connect(w, db));
    // With the default handler the error has already been shown when the exception arrives. The
    // caller gets EAbort instead of the driver's error, and the single captured text proves that
    // it was shown once.
    EXPECT_THROW(w.MydacSession->ExecSQL("SELEC 1"), EAbort);
    ASSERT_EQ(errors.texts().size(), 1);
    EXPECT_TRUE(errors.texts().first().startsWith("1064\n")) << errors.texts().first().toStdString();

    // The alternative handler shows the message alone and lets the error reach the caller.
    errors.clear();
    w.UseMainErrorHandler();
    // The same statement now throws EMyError, so the caller can examine the error itself. The text
    // shown has lost the leading "1064" line and keeps only the message.
    EXPECT_THROW(w.MydacSession->ExecSQL("SELEC 1"), EMyError);
    ASSERT_EQ(errors.texts().size(), 1);
    EXPECT_FALSE(errors.texts().first().startsWith("1064\n"));
    EXPECT_TRUE(errors.texts().first().contains("SQL syntax"));
}

// Each loss is made by killing the window's session from admin. The window notices it only at its
// next statement, so every kill is followed by an ExecSQL that must detect the loss, reconnect and
// run again.
TEST_F(ServerTest, LostConnectionsReconnectSilentlyTenTimesThenAsk)
{
    TESSALY_REQUIRE_MARIADB();
    Tformppal w;
    ASSERT_TRUE(connect(w, db));
    const QString caption = w.windowTitle();
    int asked = 0;
    bool retry = true;
    // The function captures retry by reference, so one asker serves the whole test: true means
    // Retry, and setting the variable to false later turns the answer into Abort.
    w.ReconnectAsker = [&](const QString& q) {
        EXPECT_EQ(q, "Error trying to reestablish lost connection?");
        ++asked;
        return retry;
    };
    // An ordinary disconnect closes data windows. This one must survive the silent reconnections,
    // which shows that they do not take that path.
    QPointer<QMdiSubWindow> data = w.mdiArea->addSubWindow(new QWidget);
    data->show();

    // The thread id is read at each call, because every reconnection gives the session a new one.
    // An id kept from the first connection would name a session that is already dead.
    const auto killSession = [&] {
        admin.ExecSQL("KILL " + QString::number(w.MydacSession->ThreadId()));
    };
    for (int i = 0; i < 10; ++i) {
        const quint64 before = w.MydacSession->ThreadId();
        killSession();
        EXPECT_NO_THROW(w.MydacSession->ExecSQL("SELECT 1")) << i;
        // A different thread id proves that the statement ran on a new connection and that the
        // kill really took effect.
        EXPECT_NE(w.MydacSession->ThreadId(), before);
    }
    EXPECT_EQ(asked, 0);
    // Each silent reconnection adds one to the count. Ten losses give 10 without a question, which
    // is the limit at which the next loss asks.
    EXPECT_EQ(w.RetryPolicy().RetryConn(), 10);
    EXPECT_FALSE(w.RetryPolicy().LostCError());
    EXPECT_TRUE(errors.texts().isEmpty());
    // Nothing on the screen changed: caption, actions, data windows.
    EXPECT_EQ(w.windowTitle(), caption);
    EXPECT_FALSE(w.Action("actConect")->isEnabled());
    EXPECT_FALSE(data.isNull());

    // The eleventh loss asks; Retry reconnects and starts the count again.
    killSession();
    EXPECT_NO_THROW(w.MydacSession->ExecSQL("SELECT 1"));
    EXPECT_EQ(asked, 1);
    // The confirmed retry sets the count to 0 and not to 1, so a full ten silent reconnections are
    // available again.
    EXPECT_EQ(w.RetryPolicy().RetryConn(), 0);

    // Abort raises the connection error.
    for (int i = 0; i < 10; ++i) {
        // The count restarted at 0, so ten more losses pass silently before the question can come
        // a second time.
        killSession();
        w.MydacSession->ExecSQL("SELECT 1");
    }
    retry = false;
    killSession();
    EXPECT_ANY_THROW(w.MydacSession->ExecSQL("SELECT 1"));
    // Over the whole test there were 22 losses, of which the 11th and the 22nd asked.
    EXPECT_EQ(asked, 2);
    // The lost-connection flag must be down after a refusal as well, or a later connect would be
    // handled as part of the old reconnection.
    EXPECT_FALSE(w.RetryPolicy().LostCError());
}

TEST_F(ServerTest, FailedSilentReconnectLeavesTheNextConnectWhole)
{
    TESSALY_REQUIRE_MARIADB();
    // An account of this test's own, so that its reconnection can be made to fail.
    const QString user = db.left(24);
    admin.ExecSQL("CREATE USER '" + user + "'@'%' IDENTIFIED BY 'pw-1'");
    admin.ExecSQL("GRANT ALL ON `" + db + "`.* TO '" + user + "'@'%'");
    Tformppal w;
    ASSERT_TRUE(w.ConnectSession(m.host, m.port, user, "pw-1", db));

    // Changing the password does not end a session that is already open. The kill that follows
    // forces a reconnection, and that still uses "pw-1" and is refused.
    admin.ExecSQL("ALTER USER '" + user + "'@'%' IDENTIFIED BY 'pw-2'");
    admin.ExecSQL("KILL " + QString::number(w.MydacSession->ThreadId()));
    EXPECT_ANY_THROW(w.MydacSession->ExecSQL("SELECT 1"));
    // A failed silent reconnection must end as a real disconnect: session closed, flag cleared,
    // actions switched back and the plain title restored.
    EXPECT_FALSE(w.MydacSession->Connected());
    EXPECT_FALSE(w.RetryPolicy().LostCError());
    EXPECT_TRUE(w.Action("actConect")->isEnabled());
    EXPECT_FALSE(w.Action("actNewTable")->isEnabled());
    EXPECT_EQ(w.windowTitle(), MainCaption::MainTitle());

    // The user's next connect is processed in full, not taken for the silent one.
    errors.clear();
    ASSERT_TRUE(w.ConnectSession(m.host, m.port, user, "pw-2", db));
    // Caption and actions are left alone by a silent reconnection, so their change here shows that
    // this connect was handled as a new one.
    EXPECT_EQ(w.windowTitle(), MainCaption::Connected(user, db, m.host));
    EXPECT_FALSE(w.Action("actConect")->isEnabled());
    EXPECT_TRUE(w.Action("actNewTable")->isEnabled());
    // The session is closed first, because dropping an account does not end the connections it
    // still has open.
    w.DisconnectSession();
    admin.ExecSQL("DROP USER '" + user + "'@'%'");
}

TEST_F(ServerTest, ComboFilledFromAQuery)
{
    TESSALY_REQUIRE_MARIADB();
    TMyQuery query(&admin);
    // Two rows come back, (b, 1) and then (a, 2). The order is deliberately not alphabetical, so
    // that sorting by the combo would be noticed.
    query.SetSQL("SELECT 'b' AS n, 1 AS k UNION ALL SELECT 'a', 2");
    query.Open();
    QComboBox byName;
    FillCxComboFromField(&byName, query, "n");
    EXPECT_EQ(byName.count(), 2);
    EXPECT_EQ(byName.itemText(0), "b");
    // Filling the combo walks the query to its end and leaves it there. A caller that needs the
    // rows again has to go back with First(), as below.
    EXPECT_TRUE(query.Eof());
    query.First();
    query.Next(); // only the remaining rows are added
    QComboBox byIndex;
    // Field indexes count from 0, so 1 is column k. The cursor stands on the second row, whose
    // number 2 is added as the text "2".
    FillCxComboFromFieldIndex(&byIndex, query, 1);
    ASSERT_EQ(byIndex.count(), 1);
    EXPECT_EQ(byIndex.itemText(0), "2");
}

TEST_F(ServerTest, DatabasePickerAndSupportMail)
{
    TESSALY_REQUIRE_MARIADB();
    Tformppal w;
    ASSERT_TRUE(connect(w, QString()));
    {
        // The picker is shown without a modal loop, so the test can work its controls directly.
        TformSelectDatabase picker(w.MydacSession, &w);
        picker.show();
        QCoreApplication::processEvents();
        EXPECT_EQ(picker.windowTitle(), "Choose database");
        EXPECT_GE(picker.cobodb->findText(db), 0);
        EXPECT_EQ(picker.cobodb->currentIndex(), 0);
        picker.cobodb->setCurrentIndex(picker.cobodb->findText(db));
        picker.OkBtn->click();
        EXPECT_EQ(picker.DDb(), db);
    }

    // The Support command composes a mail with the server and system versions.
    QString subject, recipient, body;
    // Triggering the command blocks in the mail form's modal loop, so the reader is queued
    // beforehand and runs inside that loop. It copies the texts out, and reject() then lets the
    // trigger return.
    QTimer::singleShot(0, &w, [&] {
        auto* form = qobject_cast<TMailExampleMainForm*>(QApplication::activeModalWidget());
        ASSERT_NE(form, nullptr);
        subject = form->SubjectEdit->text();
        recipient = form->ToEdit->text();
        body = form->BodyEdit->toPlainText();
        form->reject();
    });
    w.Action("actSupport")->trigger();
    EXPECT_EQ(subject, "Tessaly for MySQL 6.0.2.0 - Bugs and Suggestions");
    EXPECT_FALSE(recipient.isEmpty());
    EXPECT_TRUE(body.startsWith("MySQL Server   " + w.MydacSession->ServerVersion() + "\n")) << body.toStdString();
    EXPECT_TRUE(body.contains("OS Version     ")) << body.toStdString();
}

TEST(ServerTimeout, SilentServerGivesTheDriverMessage)
{
    // A port that accepts connections but never greets: the connect times out.
    QTcpServer silent;
    // Without a port argument the system picks a free one, passed on below through serverPort().
    // The system completes the TCP connection by itself, so the client connects and then waits for
    // a greeting.
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    ErrorReportCapture errors;
    Tformppal w;
    // The timeout has to be set before ConnectSession, which is the call it limits.
    w.MydacSession->SetConnectionTimeout(1);
    QElapsedTimer timer;
    timer.start();
    EXPECT_FALSE(w.ConnectSession("127.0.0.1", silent.serverPort(), "nobody", "x", QString()));
    // The bound of 20000 ms is far wider than the timeout, so a slow machine does not fail the
    // test. It only proves that the attempt ends.
    EXPECT_LT(timer.elapsed(), 20000);
    ASSERT_EQ(errors.texts().size(), 1);
    // Only the first two digits are compared, so any client error from 2000 to 2099 will do. The
    // exact number for a timeout can differ between client libraries.
    EXPECT_TRUE(errors.texts().first().startsWith("20")) << errors.texts().first().toStdString();
    EXPECT_TRUE(w.Action("actConect")->isEnabled());
    // No session was ever open, so the caption is still the one from the start and not the title
    // set by a disconnect.
    EXPECT_EQ(w.windowTitle(), MainCaption::Initial());
}
