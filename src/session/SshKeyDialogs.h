#pragma once
// The SSH key dialogs: the key manager "SSH client key manager", the generator "SSH generate
// key", "Import private key" and "Server key" (a generated public key), and the host-key
// question asked when connecting to an SSH server for the first time.
#include "driver/SshKeyStore.h"
#include "driver/SshTunnel.h"

#include <QDialog>
#include <functional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTreeWidget;

/// The text of the host-key question.
QString HostKeyQuestionText(const TSshHostKey& key);
/// Asks the host-key question in a message box over \a parent.
bool AskHostKeyInDialog(QWidget* parent, const TSshHostKey& key);

/// The prompt for the pass phrase of an encrypted client key when connecting.
QString KeyPassphrasePrompt(const QString& keyFile, bool retry);
/// Asks that pass phrase (password input, through KeyDialogHooks().AskPassphrase); false on Cancel.
bool AskKeyPassphraseInDialog(QWidget* parent, const QString& keyFile, bool retry, QString* passphrase);

/// The question asked before a key is replaced or deleted, and the pass phrase prompts; tests
/// replace them.
struct TKeyDialogHooks {
    std::function<bool(QWidget* parent, const QString& question)> Confirm;
    std::function<QString(QWidget* parent, const QString& prompt, bool* ok)> AskPassphrase;
    std::function<void(QWidget* parent, const QString& message)> Warn;
    /// Shows the generated public key ("Server key"); empty: the dialog.
    std::function<void(QWidget* parent, const QString& folder, const QString& file)> ShowServerKey;
};
TKeyDialogHooks& KeyDialogHooks();

/// "SSH generate key"; true when a key was generated.
bool RunGenerateKeyDialog(QWidget* parent, TSshKeyStore& store, const QString& keyName);
/// "Import private key", then the import; true when a key was stored.
bool RunImportKeyDialog(QWidget* parent, TSshKeyStore& store);
/// Imports a key file under a name: asks for the pass phrase of an encrypted file and confirms
/// with the fingerprint. True when stored.
bool ImportKeyFile(QWidget* parent, TSshKeyStore& store, const QString& name, const QString& file);
/// Writes a stored private key to \a file: asks the pass phrase of an encrypted stored key, then
/// the one protecting the file (empty: none). True when written.
bool ExportKeyFile(QWidget* parent, TSshKeyStore& store, const QString& name, const QString& file);
/// Asks "Do you want to delete the SSH key <name>?" and deletes it; true when deleted.
bool DeleteStoredKey(QWidget* parent, TSshKeyStore& store, const QString& name);

class Tformgeneratekey : public QDialog {
    Q_OBJECT
public:
    Tformgeneratekey(TSshKeyStore& store, QWidget* parent = nullptr);
    void setKeyname(const QString& name);
    bool Keystate = false;
    /// Generates the key of the fields; the name actually used is put in GeneratedName.
    bool GenerateClientKey();
    QString GeneratedName;

    QLineEdit* cxedtKeyname = nullptr;
    QComboBox* cxcbAlgorithm = nullptr;
    QComboBox* cxcbBitCount = nullptr;
    QCheckBox* cxchkAdditional = nullptr;
    QGroupBox* grpAdditional = nullptr;
    QLineEdit* cxedtComment = nullptr;
    QLineEdit* cxedtPassword = nullptr;
    QLineEdit* cxedtConfirm = nullptr;   ///< the pass phrase typed again
    QComboBox* cxcbCipher = nullptr;
    QComboBox* cxcbFormat = nullptr;
    QPushButton* cxbtnok = nullptr;
    QPushButton* cxbtnCancel = nullptr;

private:
    void EnableAdditional();
    TSshKeyStore& FStore;
};

class TformImportKey : public QDialog {
    Q_OBJECT
public:
    explicit TformImportKey(QWidget* parent = nullptr);
    bool Keystate = false;
    QLineEdit* cxeditKey = nullptr;
    QLineEdit* cxeditPath = nullptr;
    QPushButton* btnLoad = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnClose = nullptr;
    /// Takes a chosen file: its path, and the file name up to its first "." as key name.
    void SetFile(const QString& path);
    /// "&Ok": refuses an empty name or path.
    void OkClick();
};

class Tformserverkey : public QDialog {
    Q_OBJECT
public:
    explicit Tformserverkey(QWidget* parent = nullptr);
    void SetKey(const QString& folder, const QString& fileName);
    QLineEdit* edPath = nullptr;
    QLineEdit* edKeyName = nullptr;
    QPlainTextEdit* mmKey = nullptr;
};

class TformSSHClientKeyManager : public QDialog {
    Q_OBJECT
public:
    TformSSHClientKeyManager(TSshKeyStore& store, QWidget* parent = nullptr);
    void RefreshKeys();
    QString SelectedKey() const;
    QTreeWidget* cxLbKeys = nullptr;
    QPushButton* cxbtnGenerateKey = nullptr;
    QPushButton* cxbtnImportKey = nullptr;
    QPushButton* cxbtnExport = nullptr;
    QPushButton* cxbtnDelete = nullptr;
    QPushButton* cxbtnClose = nullptr;
    /// Writes the selected key to a file (asked), protected by a pass phrase when one is given.
    void ExportStoredKey();

private:
    TSshKeyStore& FStore;
};
