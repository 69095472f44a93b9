// The main window starts disconnected; Connect opens the Connection Manager with the stored
// profile selected, and one more Enter connects the session.
#include "SessionTestSupport.h"
#include "app/Formppal.h"
#include "session/ErrorReport.h"
#include "session/FormConnect.h"
#include "session/SessionConnector.h"

#include <QAction>
#include <QFile>
#include <QInputDialog>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QApplication>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <gtest/gtest.h>

using namespace sessiontest;

namespace {

/// Runs \a act on the Connection Manager once it is shown (polling, so a slow start is no failure).
void whenManagerShown(const std::function<void(TformConnect*)>& act)
{
    // The timer is on the heap without a parent because this function returns long before the
    // dialog appears. The callback frees it with deleteLater once the dialog has been found.
    auto* timer = new QTimer;
    timer->setInterval(50);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, act] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* dialog = qobject_cast<TformConnect*>(w); dialog && dialog->isVisible()) {
                // Stopped before act runs: the action may spin its own event loop, and a timer
                // still running there would start the action a second time on the same dialog.
                timer->stop();
                timer->deleteLater();
                act(dialog);
                return;
            }
    });
    timer->start();
}

} // namespace

// The action is triggered with the poller already waiting. The lines after trigger() read what the
// callback stored, so the test relies on trigger() returning only once the manager has closed.
TEST(MainWindowConnect, ConnectOpensTheManagerWithTheProfileSelected)
{
    TESSALY_REQUIRE_MARIADB();
    TempSettings settings;
    ErrorReportCapture errors;
    TConnectionProfile demo = mariaDbProfile();
    // The mysql system schema is present on the server from its installation, so the test needs no
    // database of its own.
    demo.Database = "mysql";
    ASSERT_TRUE(SaveProfile("Demo server", demo));

    Tformppal w;
    w.show();
    EXPECT_FALSE(w.MydacSession->Connected());
    EXPECT_TRUE(w.Action("actConect")->isEnabled());

    QString selected;
    whenManagerShown([&](TformConnect* dialog) {
        selected = dialog->CurrentProfileName();
        QTest::keyClick(dialog->dxtrAccounts, Qt::Key_Return);
        // Closing the dialog by hand lets trigger() return after a failed connect, so the failure
        // shows up in the expectations below with the captured error texts instead of as a hanging
        // test.
        if (dialog->isVisible())
            dialog->reject();  // a failed connect keeps the dialog open
    });
    w.Action("actConect")->trigger();
    EXPECT_EQ(selected, "Demo server");
    EXPECT_TRUE(w.MydacSession->Connected()) << errors.texts().join("\n").toStdString();
    EXPECT_FALSE(w.DSSH());
    EXPECT_FALSE(w.Action("actConect")->isEnabled());
    // The caption puts the host last inside its brackets, as in "[user:database@host]", so this
    // fragment matches for whatever login the test server uses.
    EXPECT_TRUE(w.windowTitle().contains("@127.0.0.1]"));
    w.DisconnectSession();
    EXPECT_FALSE(w.MydacSession->Connected());
}

TEST(MainWindowConnect, TheSshTunnelLivesAsLongAsTheSession)
{
    TESSALY_REQUIRE_MARIADB();
    TESSALY_REQUIRE_SSHD();
    TempSettings settings;
    ErrorReportCapture errors;
    const SshServer ssh = sshServer();
    TConnectionProfile p = mariaDbProfile();
    p.UseSSH = true;
    p.SSHServer = ssh.host;
    p.SSHPort = QString::number(ssh.port);
    p.SSHLogin = ssh.user;
    p.SSHPassword = ssh.password;
    ASSERT_TRUE(SaveProfile("Through SSH", p));

    Tformppal w;
    int questions = 0;
    // The handler has to be in place before the connect starts. It accepts the key and counts its
    // calls, so a repeated question for the same connect would fail the check for exactly one.
    w.Connector()->AskHostKey = [&](const TSshHostKey&) {
        ++questions;
        return true;
    };
    w.show();
    whenManagerShown([](TformConnect* dialog) {
        dialog->btnAccept->click();
        if (dialog->isVisible())
            dialog->reject();  // a failed connect keeps the dialog open
    });
    w.Action("actConect")->trigger();
    // An ASSERT, since the tunnel checks below mean nothing without a connected session.
    ASSERT_TRUE(w.MydacSession->Connected()) << errors.texts().join("\n").toStdString();
    EXPECT_EQ(questions, 1);
    EXPECT_TRUE(w.DSSH());
    EXPECT_TRUE(w.Connector()->SshOpen());
    // Only the session is told to disconnect. The tunnel has to close as a consequence, which the
    // next two checks read from the connector and from the window.
    w.DisconnectSession();
    EXPECT_FALSE(w.Connector()->SshOpen());
    EXPECT_FALSE(w.DSSH());
}

TEST(MainWindowConnect, AnEncryptedClientKeyAsksItsPassPhraseInAPasswordDialog)
{
    TESSALY_REQUIRE_MARIADB();
    TESSALY_REQUIRE_SSHD();
    TempSettings settings;
    ErrorReportCapture errors;
    const SshServer ssh = sshServer();
    // ssh-keygen rewrites the key file in place, so the test works on a copy in the temporary
    // folder and leaves the shared key as it was.
    const QString key = settings.dir.filePath("protected_key");
    ASSERT_TRUE(QFile::copy(ssh.keyFile, key));
    // ssh-keygen refuses a private key that others can read, and it needs write access to store
    // the new phrase.
    ASSERT_TRUE(QFile::setPermissions(key, QFile::ReadOwner | QFile::WriteOwner));
    // -P passes the old phrase and -N the new one, so ssh-keygen has nothing to ask on the
    // terminal, where the test would wait for an answer.
    ASSERT_EQ(QProcess::execute("ssh-keygen", {"-q", "-p", "-P", "", "-N", "dialog phrase", "-f", key}), 0);
    TConnectionProfile p = mariaDbProfile();
    p.UseSSH = true;
    p.SSHServer = ssh.host;
    p.SSHPort = QString::number(ssh.port);
    // This login goes with the client key. No SSH password is set in the profile, so the key has
    // to open the tunnel.
    p.SSHLogin = ssh.keyUser;
    p.SSHClientKey = key;
    ASSERT_TRUE(SaveProfile("Protected key", p));

    Tformppal w;
    w.Connector()->AskHostKey = [](const TSshHostKey&) { return true; };
    w.show();
    // The pass phrase prompt: a password-mode input over the window; typed text is not shown.
    QString prompt;
    QLineEdit::EchoMode echo = QLineEdit::Normal;
    // A second poller, because the prompt comes up while the click on the manager's button is
    // still being handled. The locals are captured by reference, which holds as they outlive the
    // trigger() call below; the timer pointer is copied.
    auto* timer = new QTimer;
    timer->setInterval(50);
    QObject::connect(timer, &QTimer::timeout, timer, [&, timer] {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* input = qobject_cast<QInputDialog*>(top); input && input->isVisible()) {
                timer->stop();
                timer->deleteLater();
                // Label and echo mode are read before accept(), which ends the dialog.
                prompt = input->labelText();
                echo = input->textEchoMode();
                input->setTextValue("dialog phrase");
                input->accept();
                return;
            }
    });
    timer->start();
    whenManagerShown([](TformConnect* dialog) {
        dialog->btnAccept->click();
        if (dialog->isVisible())
            dialog->reject();
    });
    // Both pollers are running by now. The first finds the manager and clicks its button, and
    // during that click the second answers the prompt.
    w.Action("actConect")->trigger();
    ASSERT_TRUE(w.MydacSession->Connected()) << errors.texts().join("\n").toStdString();
    EXPECT_TRUE(prompt.contains(key)) << prompt.toStdString();
    EXPECT_EQ(echo, QLineEdit::Password);
    w.DisconnectSession();
}
