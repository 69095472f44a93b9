/*
 * Qt dialogs and helper functions that generate, import, export, delete and list the SSH client
 * keys of a key store, and that ask for pass phrases and for trust in a host key. The dialogs
 * collect input, and the work on the store is done by GenerateClientKey, ImportKeyFile,
 * ExportKeyFile and DeleteStoredKey. Confirmations and pass phrase questions on these paths go
 * through the shared KeyDialogHooks, so replacing a hook changes them everywhere at once. The
 * dialogs hold the store by reference, so it must outlive them.
 */
#include "session/SshKeyDialogs.h"

#include "session/ErrorReport.h"

#include <algorithm>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Pairs of label and patterns, all separated by "|". The "All files" pair must stay last, because
// qtFilter moves the last pair to the front.
const QString KeyFileFilter = QStringLiteral(
    "All formats |*.ssl;*.pem;*.ietf;*.pub;*.ietfpub|OpenSSL format (*.ssl)|*.ssl|PKCS8 format (*.pem)|*.pem|"
    "IETF format (*.ietf)|*.ietf|Public key (*.pub)|*.pub|Public IETF key (*.ietfpub)|*.ietfpub|All files (*.*)|*.*");

/// The "|"-separated filter as Qt file dialog filters (private keys often have no extension,
/// so "All files" comes first).
QString qtFilter()
{
    const QStringList parts = KeyFileFilter.split(QLatin1Char('|'));
    QStringList filters;
    // Takes two parts per round; the bound i + 1 skips a label left without patterns. The 14 parts
    // of the filter give 7 entries.
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts.at(i + 1);
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        // Read as a plain wildcard, "*.*" needs a dot in the name, so a key called id_rsa would
        // not be listed.
        if (patterns == QLatin1String("*.*"))
            patterns = QStringLiteral("*");
        // The first pair becomes "All formats (*.ssl *.pem *.ietf *.pub *.ietfpub)", with spaces
        // between the patterns as Qt expects.
        filters << parts.at(i).trimmed() + QStringLiteral(" (") + patterns + QLatin1Char(')');
    }
    // takeLast needs a list that is not empty, which the constant filter provides.
    filters.prepend(filters.takeLast());
    return filters.join(QStringLiteral(";;"));
}

QPushButton* button(QWidget* parent, const char* name, const QString& text)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

// Looks the hook up at each call, so a hook replaced later takes effect at once.
bool confirm(QWidget* parent, const QString& question)
{
    return KeyDialogHooks().Confirm(parent, question);
}

} // namespace

TKeyDialogHooks& KeyDialogHooks()
{
    // Made on the first call and shared by the whole program. The initializers follow the order of
    // the fields: confirm, ask for a pass phrase, warn, show the server key. The last is left
    // empty, which makes GenerateClientKey open the real Tformserverkey.
    static TKeyDialogHooks hooks{
        [](QWidget* parent, const QString& question) {
            // Cancel is the default button, so a stray Enter does not replace or delete a key.
            // Closing the box counts as Cancel too.
            return QMessageBox::question(parent, QStringLiteral("SSH keys"), question,
                                         QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Cancel)
                   == QMessageBox::Ok;
        },
        [](QWidget* parent, const QString& prompt, bool* ok) {
            // An empty text can be a real answer, so callers must look at ok to tell it from a
            // cancelled dialog.
            return QInputDialog::getText(parent, QStringLiteral("Pass phrase"), prompt, QLineEdit::Password,
                                         QString(), ok);
        },
        [](QWidget* parent, const QString& message) {
            QMessageBox::warning(parent, QStringLiteral("SSH keys"), message);
        },
        {}};
    return hooks;
}

QString HostKeyQuestionText(const TSshHostKey& key)
{
    return QStringLiteral("The SSH server %1 (port %2) is not known yet.\n\n"
                          "Its %3 host key has the fingerprints\n%4\n%5\n\n"
                          "Compare them with the server's own (ssh-keygen -l -f on its host key). "
                          "Do you trust this host key?")
        .arg(key.Host).arg(key.Port).arg(key.Type, key.Sha256, key.Md5);
}

bool AskHostKeyInDialog(QWidget* parent, const TSshHostKey& key)
{
    // Only an explicit Yes trusts the key; No is the default button, and closing the box refuses
    // as well.
    return QMessageBox::question(parent, QStringLiteral("SSH host key"), HostKeyQuestionText(key),
                                 QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
           == QMessageBox::Yes;
}

QString KeyPassphrasePrompt(const QString& keyFile, bool retry)
{
    return (retry ? QStringLiteral("The pass phrase was wrong.\n") : QString())
           + QStringLiteral("The SSH client key %1 is protected. Pass phrase:").arg(keyFile);
}

// Writes to *passphrase even when the user cancels, so the pointer must not be null and the caller
// has to go by the result. True with an empty pass phrase means that the user confirmed an empty
// field.
bool AskKeyPassphraseInDialog(QWidget* parent, const QString& keyFile, bool retry, QString* passphrase)
{
    bool ok = false;
    *passphrase = KeyDialogHooks().AskPassphrase(parent, KeyPassphrasePrompt(keyFile, retry), &ok);
    return ok;
}

// --- generate -----------------------------------------------------------------------------------

Tformgeneratekey::Tformgeneratekey(TSshKeyStore& store, QWidget* parent)
    : QDialog(parent), FStore(store)
{
    // The constructor fills the lists before it connects their signals, so the handlers do not run
    // while it builds the dialog. The states that depend on them are therefore set once by hand.
    setObjectName(QStringLiteral("formgeneratekey"));
    setWindowTitle(QStringLiteral("SSH generate key"));
    auto* v = new QVBoxLayout(this);
    auto* page = new QGroupBox(QStringLiteral("General"), this);
    auto* form = new QFormLayout(page);
    cxedtKeyname = new QLineEdit(page);
    cxedtKeyname->setObjectName(QStringLiteral("cxedtKeyname"));
    cxcbAlgorithm = new QComboBox(page);
    cxcbAlgorithm->setObjectName(QStringLiteral("cxcbAlgorithm"));
    // Must be filled before the format list below, which is made for the algorithm currently
    // selected.
    cxcbAlgorithm->addItems(TSshKeyStore::Algorithms());
    cxcbBitCount = new QComboBox(page);
    cxcbBitCount->setObjectName(QStringLiteral("cxcbBitCount"));
    cxcbBitCount->addItems(TSshKeyStore::RsaBitCounts());
    // The list is not editable, so this selects the matching entry and changes nothing when there
    // is none.
    cxcbBitCount->setCurrentText(QStringLiteral("3072"));
    cxchkAdditional = new QCheckBox(QStringLiteral("Additional info"), page);
    cxchkAdditional->setObjectName(QStringLiteral("cxchkAdditional"));
    form->addRow(QStringLiteral("Name"), cxedtKeyname);
    form->addRow(QStringLiteral("Algorithm"), cxcbAlgorithm);
    form->addRow(QStringLiteral("BitCount"), cxcbBitCount);
    form->addRow(cxchkAdditional);
    grpAdditional = new QGroupBox(QStringLiteral("Additional"), this);
    auto* extra = new QFormLayout(grpAdditional);
    cxedtPassword = new QLineEdit(grpAdditional);
    cxedtPassword->setObjectName(QStringLiteral("cxedtPassword"));
    cxedtPassword->setEchoMode(QLineEdit::Password);
    cxedtConfirm = new QLineEdit(grpAdditional);
    cxedtConfirm->setObjectName(QStringLiteral("cxedtConfirm"));
    cxedtConfirm->setEchoMode(QLineEdit::Password);
    // Made in the order they are shown, which is the order Tab follows.
    cxcbFormat = new QComboBox(grpAdditional);
    cxcbFormat->setObjectName(QStringLiteral("cxcbFormat"));
    cxcbFormat->addItems(TSshKeyStore::FormatsFor(cxcbAlgorithm->currentText()));
    cxcbCipher = new QComboBox(grpAdditional);
    cxcbCipher->setObjectName(QStringLiteral("cxcbCipher"));
    cxcbCipher->addItems(TSshKeyStore::Ciphers());
    cxedtComment = new QLineEdit(grpAdditional);
    cxedtComment->setObjectName(QStringLiteral("cxedtComment"));
    extra->addRow(QStringLiteral("Password"), cxedtPassword);
    extra->addRow(QStringLiteral("Confirm password"), cxedtConfirm);
    extra->addRow(QStringLiteral("Format"), cxcbFormat);
    extra->addRow(QStringLiteral("Cipher"), cxcbCipher);
    extra->addRow(QStringLiteral("Comment"), cxedtComment);
    // The default format chooses its own cipher; PKCS8 and PEM take the chosen one.
    const auto cipherFollowsFormat = [this] { cxcbCipher->setEnabled(cxcbFormat->currentText() != QLatin1String("Default")); };
    // This signal also fires when the algorithm handler refills the format list, so the cipher
    // field follows a change of algorithm too.
    connect(cxcbFormat, &QComboBox::currentTextChanged, this, cipherFollowsFormat);
    cipherFollowsFormat();
    v->addWidget(page);
    v->addWidget(grpAdditional);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    cxbtnok = button(this, "cxbtnok", QStringLiteral("&Ok"));
    cxbtnok->setDefault(true);
    cxbtnCancel = button(this, "cxbtnCancel", QStringLiteral("&Cancel"));
    row->addWidget(cxbtnok);
    row->addWidget(cxbtnCancel);
    v->addLayout(row);
    connect(cxchkAdditional, &QCheckBox::toggled, this, [this] { EnableAdditional(); });
    connect(cxcbAlgorithm, &QComboBox::currentTextChanged, this, [this](const QString& a) {
        // The bit count is a choice for RSA keys only.
        cxcbBitCount->setEnabled(a == QLatin1String("ssh-rsa"));
        // Only the formats the algorithm can be written in; the chosen one stays when offered.
        const QString format = cxcbFormat->currentText();
        const QStringList formats = TSshKeyStore::FormatsFor(a);
        // Clearing the list also empties its current text, which is why the chosen format was read
        // before.
        cxcbFormat->clear();
        cxcbFormat->addItems(formats);
        // indexOf gives -1 for a format no longer offered, and max turns that into 0, the first
        // entry. A format found at index 2 stays selected at 2.
        cxcbFormat->setCurrentIndex(std::max(0, int(formats.indexOf(format))));
    });
    // The algorithm handler has not run yet. This start state fits as long as the first algorithm
    // of the list is not ssh-rsa.
    cxcbBitCount->setEnabled(false);
    resize(440, height());
    connect(cxbtnok, &QPushButton::clicked, this, [this] {
        // On failure the dialog stays open with its fields intact, so the user can correct them
        // and press Ok again.
        Keystate = GenerateClientKey();
        if (Keystate)
            accept();
    });
    connect(cxbtnCancel, &QPushButton::clicked, this, &QDialog::reject);
    EnableAdditional();
}

void Tformgeneratekey::setKeyname(const QString& name)
{
    // An empty name leaves the field as it is; GenerateClientKey uses "client_key" when the field
    // is still empty.
    if (!name.isEmpty())
        cxedtKeyname->setText(name);
}

void Tformgeneratekey::EnableAdditional()
{
    // Disabling the group disables all the fields in it. A cipher field switched off by the
    // default format stays off when the group is enabled again.
    grpAdditional->setEnabled(cxchkAdditional->isChecked());
}

// Makes the key pair under a name derived from the typed one, then shows its public half. An empty
// field gives "client_key" and so, when the store has no such key, "client_key_pub". Returns false
// with the store untouched when the user declines a replacement or the pass phrases differ.
bool Tformgeneratekey::GenerateClientKey()
{
    QString typed = cxedtKeyname->text().trimmed();
    if (typed.isEmpty())
        typed = QStringLiteral("client_key");
    // A typed name the store holds is regenerated in place; any other gets "_pub" appended.
    const QString name = FStore.Contains(typed) ? typed : typed + QStringLiteral("_pub");
    // Asked for the final name, so it covers both a stored name that was typed and a clash made by
    // the suffix: typing "work" when only "work_pub" is stored asks about "work_pub".
    if (FStore.Contains(name)
        && !confirm(this, QStringLiteral("A key named %1 exists already. Replacing it loses access to every server "
                                         "that trusts it. Replace it?").arg(name)))
        return false;
    TSshKeyProtection protection;
    // Text left in the additional fields counts only while the box is ticked; otherwise the key is
    // made with the default protection and no comment.
    if (cxchkAdditional->isChecked()) {
        // Two empty fields are equal and pass, which leaves the pass phrase empty.
        if (cxedtPassword->text() != cxedtConfirm->text()) {
            KeyDialogHooks().Warn(this, QStringLiteral("The two pass phrases differ."));
            return false;
        }
        protection.Passphrase = cxedtPassword->text();
        protection.Format = cxcbFormat->currentText();
        protection.Cipher = cxcbCipher->currentText();
    }
    QString error;
    bool ok = false;
    {
        // Qt keeps override cursors on a stack, so each one set needs one restore. No return may
        // be placed between the two calls.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        // The bit count is passed for every algorithm, also while its field is disabled.
        ok = FStore.Generate(name, cxcbAlgorithm->currentText(), cxcbBitCount->currentText().toInt(),
                             cxchkAdditional->isChecked() ? cxedtComment->text() : QString(), &error, protection);
        QApplication::restoreOverrideCursor();
    }
    if (!ok) {
        KeyDialogHooks().Warn(this, QStringLiteral("Cannot generate key: ") + error);
        return false;
    }
    // Set only once the store has made the key, so a failed attempt does not change it.
    GeneratedName = name;
    // The public file is the key name plus ".pub", so "client_key_pub" shows "client_key_pub.pub".
    // How this window is closed does not affect the result.
    if (KeyDialogHooks().ShowServerKey) {
        KeyDialogHooks().ShowServerKey(this, FStore.Path(), name + QStringLiteral(".pub"));
    } else {
        Tformserverkey shown(this);
        shown.SetKey(FStore.Path(), name + QStringLiteral(".pub"));
        shown.exec();
    }
    return true;
}

bool RunGenerateKeyDialog(QWidget* parent, TSshKeyStore& store, const QString& keyName)
{
    Tformgeneratekey dialog(store, parent);
    dialog.setKeyname(keyName);
    dialog.exec();
    // The answer is Keystate, which the Ok handler sets from GenerateClientKey; the result of exec
    // is not used.
    return dialog.Keystate;
}

// --- server key ----------------------------------------------------------------------------------

Tformserverkey::Tformserverkey(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("formserverkey"));
    setWindowTitle(QStringLiteral("Server key"));
    auto* v = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    edPath = new QLineEdit(this);
    edPath->setObjectName(QStringLiteral("edPath"));
    edPath->setReadOnly(true);
    edKeyName = new QLineEdit(this);
    edKeyName->setObjectName(QStringLiteral("edKeyName"));
    edKeyName->setReadOnly(true);
    mmKey = new QPlainTextEdit(this);
    mmKey->setObjectName(QStringLiteral("mmKey"));
    mmKey->setReadOnly(true);
    form->addRow(QStringLiteral("Path directory"), edPath);
    form->addRow(QStringLiteral("Key name"), edKeyName);
    form->addRow(QStringLiteral("Key string"), mmKey);
    v->addLayout(form);
    v->addWidget(new QLabel(QStringLiteral("The key file has been generated into the path directory.\n"
                                           "To connect with authentication by key, you should pass\n"
                                           "the file to the server and set the server to work with this file\n"
                                           "or copy the key string in the Secure Shell panel."),
                            this));
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    auto* copy = button(this, "btnCopy", QStringLiteral("Copy"));
    auto* close = button(this, "btnClose", QStringLiteral("&Close"));
    row->addWidget(copy);
    row->addWidget(close);
    v->addLayout(row);
    connect(copy, &QPushButton::clicked, this, [this] {
        // Copies the whole key text whatever is selected, then closes the dialog.
        QApplication::clipboard()->setText(mmKey->toPlainText());
        accept();
    });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    resize(640, 320);
}

void Tformserverkey::SetKey(const QString& folder, const QString& fileName)
{
    edKeyName->setText(fileName);
    edPath->setText(folder);
    QFile f(QDir(folder).filePath(fileName));
    // A file that cannot be opened leaves the key field empty. Trimming removes the line break at
    // the end of the file, so it is not copied along with the key.
    mmKey->setPlainText(f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()).trimmed() : QString());
}

// --- import --------------------------------------------------------------------------------------

TformImportKey::TformImportKey(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("formImportKey"));
    setWindowTitle(QStringLiteral("Import private key"));
    auto* v = new QVBoxLayout(this);
    auto* group = new QGroupBox(QStringLiteral("Key"), this);
    auto* form = new QFormLayout(group);
    cxeditKey = new QLineEdit(group);
    cxeditKey->setObjectName(QStringLiteral("cxeditKey"));
    cxeditPath = new QLineEdit(group);
    cxeditPath->setObjectName(QStringLiteral("cxeditPath"));
    // The path cannot be typed; it comes from SetFile, which suggests a matching key name at the
    // same time.
    cxeditPath->setReadOnly(true);
    btnLoad = button(group, "btnLoad", QStringLiteral("..."));
    btnLoad->setToolTip(QStringLiteral("Load key"));
    auto* pathRow = new QHBoxLayout;
    pathRow->addWidget(cxeditPath, 1);
    pathRow->addWidget(btnLoad);
    form->addRow(QStringLiteral("Name"), cxeditKey);
    form->addRow(QStringLiteral("Path"), pathRow);
    v->addWidget(group);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    btnOk = button(this, "btnOk", QStringLiteral("&Ok"));
    btnOk->setDefault(true);
    btnClose = button(this, "btnClose", QStringLiteral("&Close"));
    row->addWidget(btnOk);
    row->addWidget(btnClose);
    v->addLayout(row);
    connect(btnLoad, &QPushButton::clicked, this, [this] {
        const QString file = QFileDialog::getOpenFileName(this, QStringLiteral("Import key"),
                                                          QDir::homePath() + QStringLiteral("/.ssh"), qtFilter());
        // A cancelled file dialog returns an empty name; the earlier choice then stays.
        if (!file.isEmpty())
            SetFile(file);
    });
    connect(btnOk, &QPushButton::clicked, this, [this] { OkClick(); });
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    resize(520, 150);
}

// Takes over the file and suggests its name up to the first dot as the key name, replacing what
// was typed: "id_rsa" stays "id_rsa", "work.key.pem" gives "work". A name that starts with a dot
// gives an empty key name, which OkClick refuses.
void TformImportKey::SetFile(const QString& path)
{
    cxeditPath->setText(QFileInfo(path).absoluteFilePath());
    const QString name = QFileInfo(path).fileName();
    const qsizetype dot = name.indexOf(QLatin1Char('.'));
    cxeditKey->setText(dot < 0 ? name : name.left(dot));
}

void TformImportKey::OkClick()
{
    // Both checks ignore surrounding spaces and leave the dialog open, so the user can fill in
    // what is missing.
    if (cxeditKey->text().trimmed().isEmpty()) {
        ShowErrorReport(QStringLiteral(" The SSH key name is empty."));
        return;
    }
    if (cxeditPath->text().trimmed().isEmpty()) {
        ShowErrorReport(QStringLiteral("The SSH key path is empty."));
        return;
    }
    // RunImportKeyDialog reads this flag after the dialog has closed; Close leaves it as it was.
    Keystate = true;
    accept();
}

// Opens the key file, asks for its pass phrase as often as needed, shows the fingerprints for
// confirmation and only then hands the file to the store. False means that the user cancelled or
// that an error has been reported.
bool ImportKeyFile(QWidget* parent, TSshKeyStore& store, const QString& name, const QString& file)
{
    TSshKeyInfo info;
    bool needPassphrase = false;
    QString error, passphrase;
    // The first round tries an empty pass phrase, so an unprotected key raises no question. The
    // loop ends when the key can be read, on an error that a pass phrase cannot cure, or when the
    // user cancels.
    while (!TSshKeyStore::Inspect(file, passphrase, &info, &needPassphrase, &error)) {
        if (!needPassphrase) {
            ShowErrorReport(error);
            return false;
        }
        bool ok = false;
        // The note about a wrong pass phrase appears only after one that was not empty, so the
        // first question comes without it.
        passphrase = KeyDialogHooks().AskPassphrase(
            parent,
            (passphrase.isEmpty() ? QString() : QStringLiteral("The pass phrase was wrong.\n"))
                + QStringLiteral("The key %1 is protected. Pass phrase:").arg(QFileInfo(file).fileName()),
            &ok);
        if (!ok)
            return false;
    }
    if (!confirm(parent, QStringLiteral("Fingerprint for the key imported from server: ") + info.Sha256
                             + QStringLiteral(" (") + info.Md5 + QStringLiteral(").\r\n") + QStringLiteral("Key length: ")
                             + QString::number(info.BitCount) + QStringLiteral(" bits.\r\n")
                             + QStringLiteral("Do you want to save the server key?")))
        return false;
    // Uses the pass phrase that opened the file in the loop above.
    if (!store.Import(name, file, passphrase, &error)) {
        ShowErrorReport(error);
        return false;
    }
    return true;
}

// Asks up to two questions: first for the pass phrase the stored key has, if it has one, then for
// the one to put on the exported copy. The two are independent, so a copy can be protected
// differently from the stored key.
bool ExportKeyFile(QWidget* parent, TSshKeyStore& store, const QString& name, const QString& file)
{
    // A key stored with a pass phrase is opened with it first.
    QString keyPassphrase;
    if (store.IsEncrypted(name)) {
        bool ok = false;
        keyPassphrase = KeyDialogHooks().AskPassphrase(
            parent, QStringLiteral("The SSH key %1 is protected. Its pass phrase:").arg(name), &ok);
        if (!ok)
            return false;
    }
    bool ok = false;
    QString passphrase = KeyDialogHooks().AskPassphrase(
        parent, QStringLiteral("Pass phrase to protect the exported private key (empty: none):"), &ok);
    // Only a cancelled dialog stops the export here; an empty answer is valid and asks for a copy
    // without protection.
    if (!ok)
        return false;
    QString error;
    bool need = false;
    // For a key that is not encrypted, keyPassphrase is still empty here. A failure is reported
    // and ends the export; unlike ImportKeyFile, this does not ask again.
    if (!store.ExportPrivate(name, file, passphrase, &error, keyPassphrase, &need)) {
        ShowErrorReport(error);
        return false;
    }
    return true;
}

bool RunImportKeyDialog(QWidget* parent, TSshKeyStore& store)
{
    TformImportKey dialog(parent);
    dialog.exec();
    if (!dialog.Keystate)
        return false;
    // The dialog object still exists after exec, so its fields can be read here. The name is
    // trimmed now because OkClick only tested a trimmed copy.
    return ImportKeyFile(parent, store, dialog.cxeditKey->text().trimmed(), dialog.cxeditPath->text());
}

bool DeleteStoredKey(QWidget* parent, TSshKeyStore& store, const QString& name)
{
    // A name the store does not hold ends here without a question.
    if (!store.Contains(name))
        return false;
    if (!confirm(parent, QStringLiteral("Do you want to delete the SSH key ") + name + QLatin1Char('?')))
        return false;
    return store.Remove(name);
}

// --- key manager ----------------------------------------------------------------------------------

TformSSHClientKeyManager::TformSSHClientKeyManager(TSshKeyStore& store, QWidget* parent)
    : QDialog(parent), FStore(store)
{
    // Builds the key list and the column of buttons, connects each button to the function that
    // does its work, and fills the list at the end.
    setObjectName(QStringLiteral("formSSHClientKeyManager"));
    setWindowTitle(QStringLiteral("SSH client key manager"));
    auto* h = new QHBoxLayout(this);
    auto* group = new QGroupBox(QStringLiteral("Available keys"), this);
    auto* gv = new QVBoxLayout(group);
    cxLbKeys = new QTreeWidget(group);
    cxLbKeys->setObjectName(QStringLiteral("cxLbKeys"));
    cxLbKeys->setHeaderLabels({QStringLiteral("Key"), QStringLiteral("Type"), QStringLiteral("Fingerprint")});
    cxLbKeys->setRootIsDecorated(false);
    gv->addWidget(cxLbKeys);
    h->addWidget(group, 1);
    auto* buttons = new QVBoxLayout;
    cxbtnGenerateKey = button(this, "cxbtnGenerateKey", QStringLiteral("Generate"));
    cxbtnImportKey = button(this, "cxbtnImportKey", QStringLiteral("Import"));
    cxbtnExport = button(this, "cxbtnExport", QStringLiteral("Export"));
    cxbtnDelete = button(this, "cxbtnDelete", QStringLiteral("Delete"));
    cxbtnClose = button(this, "cxbtnClose", QStringLiteral("Close"));
    for (QPushButton* b : {cxbtnGenerateKey, cxbtnImportKey, cxbtnExport, cxbtnDelete})
        buttons->addWidget(b);
    // The stretch pushes Close to the bottom, apart from the four buttons that work on keys.
    buttons->addStretch(1);
    buttons->addWidget(cxbtnClose);
    h->addLayout(buttons);
    connect(cxbtnGenerateKey, &QPushButton::clicked, this, [this] {
        if (RunGenerateKeyDialog(this, FStore, QString()))
            RefreshKeys();
    });
    connect(cxbtnImportKey, &QPushButton::clicked, this, [this] {
        RunImportKeyDialog(this, FStore);
        // Refreshes even after a cancelled import, unlike the Generate and Delete handlers, which
        // do so only on success.
        RefreshKeys();
    });
    connect(cxbtnExport, &QPushButton::clicked, this, [this] { ExportStoredKey(); });
    connect(cxbtnDelete, &QPushButton::clicked, this, [this] {
        if (DeleteStoredKey(this, FStore, SelectedKey()))
            RefreshKeys();
    });
    connect(cxbtnClose, &QPushButton::clicked, this, &QDialog::accept);
    // Comes after the tree and its headers are set up, since it adds the rows and fits the column
    // widths.
    RefreshKeys();
    resize(900, 380);
}

void TformSSHClientKeyManager::RefreshKeys()
{
    // Deletes the old rows and the selection with them, so no item pointer may be kept across a
    // refresh.
    cxLbKeys->clear();
    for (const QString& name : FStore.GetKeyNames()) {
        // Declared inside the loop, so a key that cannot be read does not show the values of the
        // one before it.
        TSshKeyInfo info;
        QString error;
        FStore.Info(name, &info, &error);
        // An empty type marks a key whose details could not be read; its row then shows the error
        // in the type column. Otherwise the column reads like "ssh-rsa 3072". The tree owns the
        // new item.
        new QTreeWidgetItem(cxLbKeys, {name, info.Type.isEmpty() ? error : QStringLiteral("%1 %2").arg(info.Type).arg(info.BitCount),
                                       info.Sha256});
    }
    // The 3 matches the header labels set in the constructor; a new column needs both changed.
    for (int c = 0; c < 3; ++c)
        cxLbKeys->resizeColumnToContents(c);
}

QString TformSSHClientKeyManager::SelectedKey() const
{
    const QList<QTreeWidgetItem*> selected = cxLbKeys->selectedItems();
    // The first column holds the key name exactly as the store knows it, and the buttons pass this
    // text back to the store. Any decoration of that column would break the lookup.
    return selected.isEmpty() ? QString() : selected.first()->text(0);
}

void TformSSHClientKeyManager::ExportStoredKey()
{
    const QString name = SelectedKey();
    // Without a stored key selected, the Export button does nothing.
    if (!FStore.Contains(name))
        return;
    // The key name is the suggested file name; a cancelled dialog returns an empty one.
    const QString file = QFileDialog::getSaveFileName(this, QStringLiteral("Export key"), name, qtFilter());
    if (file.isEmpty())
        return;
    ExportKeyFile(this, FStore, name, file);
}
