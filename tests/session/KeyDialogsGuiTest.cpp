// The SSH key dialogs offscreen: generating under the default name, asking before a key is
// replaced, the import dialog's proposed name and refusals, deleting with the question.
#include "SessionTestSupport.h"
#include "driver/SshKeyStore.h"
#include "session/ErrorReport.h"
#include "session/SshKeyDialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QTreeWidget>
#include <gtest/gtest.h>

using namespace sessiontest;

namespace {

// The tests run the SSH key dialogs and the import, export and delete helpers against a key store
// in a temporary folder. The hooks that would open message boxes are replaced by lambdas that
// record the text and give the fixture's prepared reply, so no test waits for a user. Generated
// and exported keys are read back, partly with the ssh-keygen tool, which must therefore be
// installed. The hooks are shared by the whole program, so they are saved before each test and put
// back after it.
class KeyDialogs : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The copy must be taken before the first replacement. Otherwise TearDown would put back
        // lambdas that point to a destroyed fixture.
        saved = KeyDialogHooks();
        // Reads answer at the moment of the question, so a test can switch between yes and no by
        // setting the member.
        KeyDialogHooks().Confirm = [this](QWidget*, const QString& q) {
            questions << q;
            return answer;
        };
        KeyDialogHooks().Warn = [this](QWidget*, const QString& m) { warnings << m; };
        KeyDialogHooks().ShowServerKey = [this](QWidget*, const QString& folder, const QString& file) {
            shown << folder + "/" + file;
        };
        // Never cancels; the export test installs its own hook for that.
        KeyDialogHooks().AskPassphrase = [this](QWidget*, const QString&, bool* ok) {
            *ok = true;
            return passphrase;
        };
    }
    void TearDown() override { KeyDialogHooks() = saved; }
    TempSettings settings;
    // Its folder lies inside the temporary settings directory, so it must be declared after
    // settings.
    TSshKeyStore store{settings.dir.filePath("keys")};
    void shot(QWidget& w, const char* name)
    {
        const QString folder = qEnvironmentVariable("TESSALY_SHOT_DIR");
        if (!folder.isEmpty()) {
            w.show();
            w.grab().save(folder + "/" + name + ".png");
        }
    }
    TKeyDialogHooks saved;
    QStringList questions, warnings, shown;
    bool answer = true;
    QString passphrase;
    ErrorReportCapture errors;
};

} // namespace

TEST_F(KeyDialogs, GenerateUsesTheDefaultNameAndAsksBeforeReplacing)
{
    Tformgeneratekey dialog(store);
    shot(dialog, "generate-key");
    EXPECT_EQ(dialog.windowTitle(), "SSH generate key");
    EXPECT_FALSE(dialog.cxcbAlgorithm->findText("ssh-dss") >= 0);  // OpenSSH no longer accepts DSA
    ASSERT_TRUE(dialog.GenerateClientKey()) << warnings.join("\n").toStdString();
    EXPECT_EQ(store.GetKeyNames(), QStringList{"client_key_pub"});
    ASSERT_EQ(shown.size(), 1);
    // The stored name already ends in _pub, and the public file adds .pub to it.
    EXPECT_TRUE(shown.first().endsWith("/client_key_pub.pub"));
    EXPECT_TRUE(questions.isEmpty());

    // Generating under the stored name asks first; "Cancel" keeps the key.
    QFile key(store.KeyFile("client_key_pub"));
    ASSERT_TRUE(key.open(QIODevice::ReadOnly));
    const QByteArray before = key.readAll();
    key.close();
    // A name that already ends in _pub gets no second suffix. It therefore meets the stored key,
    // and the list at the end still holds one name.
    dialog.setKeyname("client_key_pub");
    answer = false;
    EXPECT_FALSE(dialog.GenerateClientKey());
    ASSERT_EQ(questions.size(), 1);
    EXPECT_TRUE(questions.first().contains("client_key_pub"));
    ASSERT_TRUE(key.open(QIODevice::ReadOnly));
    // The private key is compared byte for byte, so a refused question must leave the file
    // untouched.
    EXPECT_EQ(key.readAll(), before);
    key.close();
    answer = true;
    EXPECT_TRUE(dialog.GenerateClientKey());
    ASSERT_TRUE(key.open(QIODevice::ReadOnly));
    EXPECT_NE(key.readAll(), before);
    EXPECT_EQ(store.GetKeyNames(), QStringList{"client_key_pub"});
}

TEST_F(KeyDialogs, GeneratedKeyWithAPassPhraseLoadsBack)
{
    // Default depends on the key type: ed25519 gives OpenSSH's own format, ecdsa an encrypted
    // PKCS#8 file. PEM files name their cipher in a header, so TripleDES shows as DES-EDE3-CBC and
    // AES192 as AES-192-CBC.
    const struct {
        const char* algorithm;
        const char* format;
        const char* cipher;
        const char* fileMark; // what the private key file shows of its protection
    } cases[] = {
        {"ssh-ed25519", "Default", "AES256", "OPENSSH PRIVATE KEY"},
        {"ecdsa-sha2-nistp256", "Default", "AES256", "ENCRYPTED PRIVATE KEY"},
        {"ecdsa-sha2-nistp384", "PKCS8", "AES128", "ENCRYPTED PRIVATE KEY"},
        {"ssh-rsa", "PEM", "TripleDES", "DEK-Info: DES-EDE3-CBC"},
        {"ecdsa-sha2-nistp256", "PEM", "AES192", "DEK-Info: AES-192-CBC"},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.algorithm) + " " + c.format + " " + c.cipher);
        Tformgeneratekey dialog(store);
        // Gives k1, k2 and so on, so no row replaces the key of an earlier one.
        const QString typed = QStringLiteral("k%1").arg(++n);
        dialog.setKeyname(typed);
        dialog.cxcbAlgorithm->setCurrentText(c.algorithm);
        // Matters for the ssh-rsa row only, as the other key types have a fixed length.
        dialog.cxcbBitCount->setCurrentText("2048");
        dialog.cxchkAdditional->setChecked(true);
        dialog.cxedtPassword->setText("s3cret phrase");
        dialog.cxedtConfirm->setText("s3cret phrase");
        // Set after the algorithm, because choosing an algorithm changes the formats on offer. The
        // cipher comes last, since the format decides whether it can be chosen.
        dialog.cxcbFormat->setCurrentText(c.format);
        dialog.cxcbCipher->setCurrentText(c.cipher);
        EXPECT_EQ(dialog.cxcbCipher->isEnabled(), QString(c.format) != "Default");
        ASSERT_TRUE(dialog.GenerateClientKey()) << warnings.join("\n").toStdString();
        const QString name = typed + "_pub";
        const QString file = store.KeyFile(name);
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_TRUE(f.readAll().contains(c.fileMark));
        EXPECT_TRUE(store.IsEncrypted(name));

        // The store reads it back with its pass phrase only, and it is the key of the public file.
        TSshKeyInfo stored, read;
        QString error;
        bool need = false;
        ASSERT_TRUE(store.Info(name, &stored, &error)) << error.toStdString();
        // Without a pass phrase the read fails but sets need, which lets a caller tell a protected
        // key from an unreadable one.
        EXPECT_FALSE(TSshKeyStore::Inspect(file, QString(), &read, &need, &error));
        EXPECT_TRUE(need);
        EXPECT_FALSE(TSshKeyStore::Inspect(file, "wrong", &read, &need, &error));
        ASSERT_TRUE(TSshKeyStore::Inspect(file, "s3cret phrase", &read, &need, &error)) << error.toStdString();
        EXPECT_EQ(read.Sha256, stored.Sha256);
        // OpenSSH's own tool reads it with the pass phrase too.
        QProcess keygen;
        keygen.start("ssh-keygen", {"-y", "-P", "s3cret phrase", "-f", file});
        // Also fails when ssh-keygen could not be started.
        ASSERT_TRUE(keygen.waitForFinished(20000));
        EXPECT_EQ(keygen.exitCode(), 0) << keygen.readAllStandardError().toStdString();
        // Sections 0 and 1 are the key type and the encoded key. A comment behind them is left
        // out, as it is no part of the key.
        EXPECT_EQ(QString::fromUtf8(keygen.readAllStandardOutput()).trimmed().section(QLatin1Char(' '), 0, 1),
                  stored.PublicLine.section(QLatin1Char(' '), 0, 1));
    }
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join("\n").toStdString();

    // Two different pass phrases, and a format the key type has no form in, are refused.
    Tformgeneratekey dialog(store);
    dialog.setKeyname("refused");
    dialog.cxchkAdditional->setChecked(true);
    dialog.cxedtPassword->setText("one");
    dialog.cxedtConfirm->setText("two");
    EXPECT_FALSE(dialog.GenerateClientKey());
    // The list was empty until here, so entry 0 is this refusal. value() gives an empty string
    // instead of failing if nothing was recorded.
    EXPECT_EQ(warnings.value(0), "The two pass phrases differ.");
    dialog.cxedtConfirm->setText("one");
    // The dialog offers an ed25519 key the default format only; a chosen format stays while the
    // algorithm has it.
    const auto formats = [&dialog] {
        QStringList out;
        for (int i = 0; i < dialog.cxcbFormat->count(); ++i)
            out << dialog.cxcbFormat->itemText(i);
        return out;
    };
    dialog.cxcbAlgorithm->setCurrentText("ssh-ed25519");
    EXPECT_EQ(formats(), QStringList{"Default"});
    dialog.cxcbAlgorithm->setCurrentText("ecdsa-sha2-nistp256");
    EXPECT_EQ(formats(), TSshKeyStore::Formats());
    dialog.cxcbFormat->setCurrentText("PEM");
    dialog.cxcbAlgorithm->setCurrentText("ssh-rsa");
    // Both ecdsa and rsa have a PEM form, so the choice survives the change of algorithm.
    EXPECT_EQ(dialog.cxcbFormat->currentText(), "PEM");
    dialog.cxcbAlgorithm->setCurrentText("ssh-ed25519");
    // ed25519 has no PEM form, so the choice falls back to Default, and the cipher is disabled
    // with it.
    EXPECT_EQ(dialog.cxcbFormat->currentText(), "Default");
    EXPECT_FALSE(dialog.cxcbCipher->isEnabled());
    // Tab goes down the fields as they are shown: the format before the cipher.
    const auto nextTab = [](QWidget* w) {
        QWidget* n = w->nextInFocusChain();
        while (n && n != w && !(n->focusPolicy() & Qt::TabFocus))
            n = n->nextInFocusChain();
        return n;
    };
    EXPECT_EQ(nextTab(dialog.cxedtConfirm), dialog.cxcbFormat);
    EXPECT_EQ(nextTab(dialog.cxcbFormat), dialog.cxcbCipher);
    EXPECT_EQ(nextTab(dialog.cxcbCipher), dialog.cxedtComment);
    // The store itself refuses the format the key type has no form in.
    TSshKeyProtection pkcs8;
    pkcs8.Passphrase = "one";
    pkcs8.Format = "PKCS8";
    QString error;
    // Goes past the dialog, whose list would not offer this format, to show that the store checks
    // the combination itself.
    EXPECT_FALSE(store.Generate("refused_pub", "ssh-ed25519", 0, QString(), &error, pkcs8));
    EXPECT_EQ(error, "The PKCS8 format is offered for RSA and ECDSA keys");
    EXPECT_FALSE(store.Contains("refused_pub"));
}

TEST_F(KeyDialogs, ImportProposesTheNameAndRefusesEmptyFields)
{
    TformImportKey dialog;
    EXPECT_EQ(dialog.windowTitle(), "Import private key");
    // Both fields are empty, yet only the name is reported: the first refusal ends the check.
    dialog.OkClick();
    EXPECT_FALSE(dialog.Keystate);
    ASSERT_EQ(errors.texts().size(), 1);
    EXPECT_EQ(errors.texts().first(), " The SSH key name is empty.");
    dialog.cxeditKey->setText("k");
    dialog.OkClick();
    EXPECT_EQ(errors.texts().last(), "The SSH key path is empty.");

    const QString file = settings.dir.filePath("my.key.pem");
    QProcess::execute("ssh-keygen", {"-q", "-t", "ecdsa", "-N", "secret", "-f", file});
    dialog.SetFile(file);
    // The proposed name is the file name up to its first dot, so my.key.pem gives my and not
    // my.key.
    EXPECT_EQ(dialog.cxeditKey->text(), "my");
    dialog.OkClick();
    // The dialog has no store. Keystate only tells that the fields were accepted, and
    // ImportKeyFile below does the storing.
    EXPECT_TRUE(dialog.Keystate);

    // The encrypted key asks for its pass phrase, then shows the fingerprint before storing.
    passphrase = "secret";
    // Needs both prepared replies: the pass phrase opens the file, and answer, still true, accepts
    // the fingerprint.
    ASSERT_TRUE(ImportKeyFile(nullptr, store, "my", file)) << errors.texts().join("\n").toStdString();
    ASSERT_EQ(questions.size(), 1);
    EXPECT_TRUE(questions.first().startsWith("Fingerprint for the key imported from server: SHA256:"));
    EXPECT_TRUE(questions.first().contains("Key length: 256 bits."));
    // An imported key keeps the given name as it is, without the _pub that generating adds.
    EXPECT_EQ(store.GetKeyNames(), QStringList{"my"});

    TformSSHClientKeyManager manager(store);
    shot(manager, "key-manager");
    shot(dialog, "import-key");
    Tformserverkey serverKey;
    serverKey.SetKey(store.Path(), "my.pub");
    shot(serverKey, "server-key");
    // Made-up values that only fill the text of the picture.
    TSshHostKey host{"db.example", 22, "ssh-ed25519", "SHA256:abc", "MD5:aa:bb"};
    QMessageBox question(QMessageBox::Question, "SSH host key", HostKeyQuestionText(host),
                         QMessageBox::Yes | QMessageBox::No);
    shot(question, "host-key");
    ASSERT_EQ(manager.cxLbKeys->topLevelItemCount(), 1);
    EXPECT_TRUE(manager.cxLbKeys->topLevelItem(0)->text(2).startsWith("SHA256:"));
    // SelectedKey reads the list's selection, so a row must be selected before deleting.
    manager.cxLbKeys->topLevelItem(0)->setSelected(true);
    answer = false;
    EXPECT_FALSE(DeleteStoredKey(&manager, store, manager.SelectedKey()));
    EXPECT_EQ(questions.last(), "Do you want to delete the SSH key my?");
    answer = true;
    EXPECT_TRUE(DeleteStoredKey(&manager, store, manager.SelectedKey()));
    EXPECT_TRUE(store.GetKeyNames().isEmpty());
}

TEST_F(KeyDialogs, ExportOfAProtectedStoredKeyAsksItsPassPhraseFirst)
{
    const QString file = settings.dir.filePath("protected.pem");
    QProcess::execute("ssh-keygen", {"-q", "-t", "ecdsa", "-N", "secret", "-f", file});
    passphrase = "secret";
    ASSERT_TRUE(ImportKeyFile(nullptr, store, "protected", file)) << errors.texts().join("\n").toStdString();

    QStringList prompts, answers;
    // Replaces the fixture's hook once the import is done. It captures local variables, so it must
    // not be called after this test body; TearDown puts the saved hooks back.
    KeyDialogHooks().AskPassphrase = [&](QWidget*, const QString& prompt, bool* ok) {
        prompts << prompt;
        *ok = !answers.isEmpty() && answers.first() != "<cancel>";
        // The reply to ok was taken from the first answer before takeFirst removes it. In the
        // other order it would judge the next answer.
        return answers.isEmpty() ? QString() : answers.takeFirst();
    };
    const QString exported = settings.dir.filePath("exported.pem");
    // Cancelling ends the export after one prompt. A wrong pass phrase is noticed only after the
    // second prompt, for the new one, so it also counts two. The successful row must stay last,
    // because the file it leaves would break the checks that nothing was written.
    const struct {
        QStringList answers;
        bool written;
        int prompts;
    } cases[] = {
        {{"<cancel>"}, false, 1},
        {{"wrong", "new"}, false, 2},
        {{"secret", "new"}, true, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answers.join(",").toStdString());
        prompts.clear();
        errors.clear();
        answers = c.answers;
        EXPECT_EQ(ExportKeyFile(nullptr, store, "protected", exported), c.written);
        EXPECT_EQ(prompts.size(), c.prompts);
        EXPECT_TRUE(prompts.first().contains("The SSH key protected is protected"));
        EXPECT_EQ(QFile::exists(exported), c.written);
        if (c.answers.first() == "wrong") {
            ASSERT_EQ(errors.texts().size(), 1);
            EXPECT_TRUE(errors.texts().first().contains("wrong")) << errors.texts().first().toStdString();
        }
    }
    // The exported file opens with "new", the second answer, and not with the pass phrase of the
    // stored key.
    EXPECT_EQ(QProcess::execute("ssh-keygen", {"-y", "-P", "new", "-f", exported}), 0);
}
