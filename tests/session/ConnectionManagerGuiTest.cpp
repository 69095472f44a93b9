// The Connection Manager offscreen: the last or first profile comes up selected with its fields,
// Enter takes the "&Ok" path, a failed connect leaves the dialog open with its fields, deleting
// asks first, and the profile editor refuses a taken name.
#include "SessionTestSupport.h"
#include "driver/MyConnection.h"
#include "platform/IdeSettings.h"
#include "platform/RegistryHelpers.h"
#include "platform/SettingsKeys.h"
#include "session/ErrorReport.h"
#include "session/FormAccount.h"
#include "session/FormConnect.h"
#include "session/ProfilePages.h"
#include "session/SessionConnector.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QComboBox>
#include <QTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

using namespace sessiontest;

namespace {

// The tests drive the connection dialog and the profile editor through their widgets and click
// handlers against a MariaDB server. They begin with two stored profiles, of which one has a wrong
// password. Results are read from the widgets, the session, the captured error texts and the
// stored settings, so a check often covers the whole way from a field to storage and back.
// Questions and password prompts go through callbacks on the dialog, which a test must set before
// the click that needs them.
class ConnectionManager : public ::testing::Test {
protected:
    void SetUp() override
    {
        TESSALY_REQUIRE_MARIADB();
        TConnectionProfile good = mariaDbProfile();
        good.Database = "mysql";
        // The database and charset serve as marks that the tests look for again in the dialog, in
        // the BeforeConnect callback and in the editor.
        good.FontCharset = "Russian";
        TConnectionProfile bad = mariaDbProfile();
        // Only the password differs from the test server's profile, so the failure comes from the
        // server refusing the login and not from an unreachable host.
        bad.Password = "wrong";
        ASSERT_TRUE(SaveProfile("Broken", bad));
        ASSERT_TRUE(SaveProfile("Demo server", good));
    }
    void TearDown() override
    {
        if (session.Connected())
            session.Close();
    }
    void shot(QWidget& w, const char* name)
    {
        const QString folder = qEnvironmentVariable("TESSALY_SHOT_DIR");
        if (!folder.isEmpty())
            w.grab().save(folder + "/" + name + ".png");
    }
    TempSettings settings;
    TMyConnection session;
    // Holds the address of session and so must be declared after it. Members are destroyed in
    // reverse order, which lets the connector go first.
    TSessionConnector connector{&session};
    ErrorReportCapture errors;
};

} // namespace

TEST_F(ConnectionManager, EnterConnectsTheChosenProfileAndFailuresKeepTheDialog)
{
    IdeSettings ide;
    // Stored before the dialog is built, because the dialog is expected to come up with this
    // profile selected.
    ide.writeString(TformConnect::LastProfileValue, "Demo server");
    ide.save();

    TformConnect dialog(&session, &connector);
    QString editorCharset;
    dialog.BeforeConnect = [&](const TConnectionProfile& p, const QString&) { editorCharset = p.FontCharset; };
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    shot(dialog, "connection-manager");
    // Starts at 1 because the first page was already captured above.
    for (int page = 1; page < dialog.Pages->count(); ++page) {
        dialog.Pages->setCurrentIndex(page);
        shot(dialog, QStringLiteral("connection-manager-%1").arg(page).toLatin1().constData());
    }
    dialog.Pages->setCurrentIndex(0);
    EXPECT_EQ(dialog.windowTitle(), "Connection Manager");
    ASSERT_EQ(dialog.dxtrAccounts->topLevelItemCount(), 2);
    EXPECT_EQ(dialog.CurrentProfileName(), "Demo server");
    EXPECT_EQ(dialog.Pages->edLogin->text(), testenv::mariaDb().user);
    EXPECT_EQ(dialog.Pages->cobodb->currentText(), "mysql");

    // The broken profile: one message, the dialog stays open with its fields.
    dialog.SelectProfile("Broken");
    dialog.dxtrAccounts->setFocus();
    QTest::keyClick(dialog.dxtrAccounts, Qt::Key_Return);
    EXPECT_FALSE(session.Connected());
    EXPECT_TRUE(dialog.isVisible());
    ASSERT_EQ(errors.texts().size(), 1);
    // 1045 is the server's "access denied" error.
    EXPECT_TRUE(errors.texts().first().contains("1045"));
    EXPECT_EQ(dialog.Pages->edPassword->text(), "wrong");

    // Enter in an editable list is "&Ok" too.
    errors.clear();
    dialog.Pages->cobohost->setFocus();
    QTest::keyClick(dialog.Pages->cobohost->lineEdit(), Qt::Key_Return);
    // The texts were cleared before the key press, so this one message belongs to it alone. The
    // broken profile is still the selected one.
    EXPECT_EQ(errors.texts().size(), 1);
    EXPECT_FALSE(session.Connected());

    // Enter on the good profile is "&Ok".
    dialog.SelectProfile("Demo server");
    QTest::keyClick(dialog.dxtrAccounts, Qt::Key_Return);
    EXPECT_TRUE(session.Connected());
    EXPECT_EQ(session.Database(), "mysql");
    EXPECT_EQ(editorCharset, "Russian");
    EXPECT_EQ(dialog.result(), int(QDialog::Accepted));
    EXPECT_FALSE(dialog.isVisible());
    // The failed attempts with "Broken" have left no trace in the remembered name. A new
    // IdeSettings object is used, so the value is read afresh.
    EXPECT_EQ(IdeSettings().readString(TformConnect::LastProfileValue), "Demo server");
}

TEST_F(ConnectionManager, DeletingAsksAndTakenNamesAreRefused)
{
    TformConnect dialog(&session, &connector);
    QStringList questions;
    bool answer = false;
    // Captures answer by reference, so changing the variable later changes the reply without
    // setting the callback again.
    dialog.Confirm = [&](const QString& q) {
        questions << q;
        return answer;
    };
    dialog.SelectProfile("Broken");
    dialog.spbuDelAcountClick();
    ASSERT_EQ(questions.size(), 1);
    EXPECT_TRUE(questions.first().contains("Broken"));
    // The answer was no: the question was put, but both profiles are still listed.
    EXPECT_EQ(dialog.dxtrAccounts->topLevelItemCount(), 2);
    answer = true;
    // No new selection is needed, since the refused deletion left "Broken" selected.
    dialog.spbuDelAcountClick();
    EXPECT_EQ(GetProfileNames(AccountsKey, QString()), QStringList{"Demo server"});

    TformAccount editor;
    editor.setDWinStatus(false);
    // Differs from the stored "Demo server" in case only, so the comparison of names has to ignore
    // case.
    editor.Pages->edConectName->setText("DEMO SERVER");
    EXPECT_FALSE(editor.AddProfile());
    ASSERT_FALSE(errors.texts().isEmpty());
    EXPECT_EQ(errors.texts().last(), "The name already exists ");
    editor.Pages->edConectName->setText("");
    EXPECT_FALSE(editor.AddProfile());
    editor.Pages->edConectName->setText("Second");
    editor.Pages->coboEditorCharset->setCurrentText("SHIFTJI");
    shot(editor, "account");
    EXPECT_TRUE(editor.AddProfile());
    EXPECT_EQ(ReadProfile("Second").FontCharset, "SHIFTJI");
}

TEST_F(ConnectionManager, EditingKeepsTheNameAndSavesInPlace)
{
    TformConnect dialog(&session, &connector);
    dialog.SelectProfile("Demo server");
    TformAccount* seen = nullptr;
    // The edit click below does not return until the modal editor closes, so the checks are queued
    // beforehand and run in the editor's own event loop. A failed ASSERT here leaves only the
    // lambda, not the test.
    QTimer::singleShot(100, [&] {
        seen = qobject_cast<TformAccount*>(QApplication::activeModalWidget());
        ASSERT_NE(seen, nullptr);
        EXPECT_EQ(seen->windowTitle(), "Account");
        EXPECT_TRUE(seen->DWinStatus());
        EXPECT_TRUE(seen->Pages->edConectName->isReadOnly());
        EXPECT_EQ(seen->Pages->edConectName->text(), "Demo server");
        EXPECT_EQ(seen->Pages->edDatabase->text(), "mysql");
        EXPECT_EQ(seen->Pages->coboEditorCharset->currentText(), "Russian");
        seen->Pages->edDatabase->setText("information_schema");
        seen->Pages->chktunnel->setChecked(true);
        seen->Pages->edSSHServer->setText("gate");
        // Saves and closes the editor, which lets the waiting edit click return.
        seen->btnAddClick();
    });
    dialog.spbuEditAcountClick();
    // Shows that the lambda found the editor. The pointer is only compared with null, since the
    // editor may be gone by now.
    ASSERT_NE(seen, nullptr);
    const TConnectionProfile stored = ReadProfile("Demo server");
    EXPECT_EQ(stored.Database, "information_schema");
    EXPECT_TRUE(stored.UseSSH);
    EXPECT_EQ(stored.SSHServer, "gate");
    EXPECT_EQ(stored.Password, mariaDbProfile().Password);
    // The saved profile holds exactly the known value names, so saving in place neither drops one
    // nor adds a stray one.
    EXPECT_EQ(GetProfileValueNames(AccountsKey + "\\Demo server", QString()), profile::ValueNames());
    // The list shows the edited profile.
    dialog.SelectProfile("Demo server");
    EXPECT_EQ(dialog.Pages->cobodb->currentText(), "information_schema");
    EXPECT_TRUE(dialog.Pages->chktunnel->isChecked());
}

TEST_F(ConnectionManager, AStoredPasswordThatCannotBeReadIsNamedAskedForAndKept)
{
    // The stored form of the password, read directly from the settings for the comparison near the
    // end.
    const QString stored = ReadUserString("Password", QString(), AccountsKey + "\\Demo server");
    ASSERT_TRUE(QFile::remove(settings.KeyFile()));
    // Deleting the file is not enough while a key is held in memory; after the reset the next read
    // has to look for the file.
    PasswordCipher::resetUserKey();

    TformConnect dialog(&session, &connector);
    QStringList prompts;
    QString answer;
    dialog.AskSecret = [&](const QString& prompt, QString* secret) {
        prompts << prompt;
        *secret = answer;
        // An empty answer plays the part of Cancel.
        return !answer.isEmpty();
    };
    dialog.SelectProfile("Demo server");
    // isHidden is asked, not isVisible, because this dialog is never shown and its children would
    // count as invisible in any case.
    EXPECT_FALSE(dialog.lblSecretProblem->isHidden());
    const QString problem = dialog.lblSecretProblem->text();
    EXPECT_TRUE(problem.contains("The stored password of profile \"Demo server\" could not be read: the key file "))
        << problem.toStdString();
    EXPECT_TRUE(problem.contains("password.key is missing")) << problem.toStdString();
    EXPECT_EQ(dialog.Pages->edPassword->text(), QString());

    // Cancelled: no connect with an empty password.
    EXPECT_FALSE(dialog.btnAcceptClick());
    EXPECT_FALSE(session.Connected());
    ASSERT_EQ(prompts.size(), 1);
    EXPECT_TRUE(prompts.first().contains(problem));
    EXPECT_TRUE(errors.texts().isEmpty()) << "nothing was sent to the server";

    // Typed in: it connects, and the stored value stays for the key to come back.
    answer = mariaDbProfile().Password;
    EXPECT_TRUE(dialog.btnAcceptClick());
    EXPECT_TRUE(session.Connected());
    // The typed password served for this connection only. Overwriting the stored value would lose
    // it even if the key file came back.
    EXPECT_EQ(ReadUserString("Password", QString(), AccountsKey + "\\Demo server"), stored);

    // Another profile that reads whole clears the message.
    TConnectionProfile plain = mariaDbProfile();
    plain.Password.clear();
    ASSERT_TRUE(SaveProfile("No password", plain));
    // The profile was saved after the dialog had filled its list, so the list must be read again
    // before the name can be selected.
    dialog.FillAccounts();
    dialog.SelectProfile("No password");
    EXPECT_TRUE(dialog.lblSecretProblem->isHidden());
}
