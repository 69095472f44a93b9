#pragma once
// The pages of connection settings shared by the Connection Manager and the profile editor
// "Account": connection, SSH tunnel, PHP tunnel, SSL and advanced settings. Controls carry the
// names the two dialogs give them; the two differ only where noted.
#include "session/ConnectionProfiles.h"

#include <QTabWidget>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QSpinBox;
class QToolButton;

class TProfilePages : public QTabWidget {
    Q_OBJECT
public:
    enum Mode { ManagerPages, AccountPages };
    explicit TProfilePages(Mode mode, QWidget* parent = nullptr);

    /// The fields as a profile.
    TConnectionProfile Profile() const;
    /// Shows a profile in the fields.
    void SetProfile(const TConnectionProfile& p);
    /// Fills the key list with the names of the stored SSH client keys, keeping the chosen one.
    void SetKeyNames(const QStringList& names);

    /// The client charsets of the list, "default" first.
    static const QStringList& ClientCharsets();
    /// The font charsets; the Japanese entry reads differently in the two dialogs.
    static QStringList FontCharsets(Mode mode);
    static const QStringList& FontFormats();
    static const QStringList& FontEncodings();

    Mode FMode;
    // "Connection" / "&General information"
    QLineEdit* edConectName = nullptr;   ///< "Name" (profile editor only)
    QLineEdit* edLogin = nullptr;
    QLineEdit* edPassword = nullptr;
    QComboBox* cobohost = nullptr;       ///< Connection Manager: host with recent entries
    QComboBox* cobodb = nullptr;         ///< Connection Manager: database with recent entries
    QLineEdit* edServer = nullptr;       ///< profile editor
    QLineEdit* edDatabase = nullptr;     ///< profile editor
    QSpinBox* edPort = nullptr;
    QComboBox* coboCharset = nullptr;
    QComboBox* coboEditorCharset = nullptr;
    QCheckBox* chkAlldb = nullptr;       ///< "chkShowAlldb" in the profile editor
    QCheckBox* chkDirect = nullptr;
    // "SSH tunnel"
    QCheckBox* chktunnel = nullptr;
    QLineEdit* edSSHServer = nullptr;
    QLineEdit* edSSHUsername = nullptr;
    QLineEdit* edSSHPass = nullptr;
    QSpinBox* edSSHPort = nullptr;
    QComboBox* coboKeys = nullptr;       ///< "cobokeys" in the profile editor
    QLineEdit* edToPort = nullptr;       ///< hidden
    QLineEdit* edForwardPort = nullptr;  ///< hidden
    QToolButton* spaddkey = nullptr;     ///< "New client key" (Connection Manager)
    QToolButton* spgenkey = nullptr;     ///< "Import client key" (Connection Manager)
    QToolButton* spdeletekey = nullptr;  ///< "Delete client key" (Connection Manager)
    // "PHP tunnel"
    QCheckBox* cxchkPHP = nullptr;
    QLineEdit* edPHPUrl = nullptr;
    QLineEdit* edPHPSecret = nullptr;
    QLineEdit* edProxyHost = nullptr;
    QLineEdit* edProxyLogin = nullptr;
    QLineEdit* edProxyPassword = nullptr;
    QSpinBox* edProxyPort = nullptr;
    // "SSL"
    QCheckBox* chkSSL = nullptr;
    QLineEdit* edClientKey = nullptr;
    QLineEdit* JvFeditCACert = nullptr;
    QLineEdit* JvFeditCert = nullptr;
    QLineEdit* JvFeditChipherList = nullptr;
    // "Advanced"
    QSpinBox* JvSpEditTimeout = nullptr;
    QComboBox* coboFormat = nullptr;
    QComboBox* coboEncoding = nullptr;
    QCheckBox* chkCompression = nullptr;
    QCheckBox* chkUnicode = nullptr;

private:
    QWidget* BuildConnectionPage();
    QWidget* BuildSshPage();
    QWidget* BuildPhpPage();
    QWidget* BuildSslPage();
    QWidget* BuildAdvancedPage();

    /// What the profile shown could not read of its stored secrets: kept with it (the fields
    /// show them empty).
    QMap<QString, QString> FUnreadSecrets;
    QString FSecretError;
};

/// Index of the first item equal to \a text without regard to case, -1 when none.
int ComboIndexOfText(const QComboBox* combo, const QString& text);
