#pragma once
// "User Manager": creates an account or alters one: name, host, password, per-hour limits,
// global, per-database and per-object privileges, with the statements shown on an SQL page.
#include "users/UserAccount.h"

#include <QDialog>
#include <functional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;
class TframeecSQL;
class TframecxList;
class TMyConnection;

class TformUserManager : public QDialog {
    Q_OBJECT
public:
    explicit TformUserManager(TMyConnection* session, QWidget* parent = nullptr);

    /// The account name to edit; empty for a new account.
    void setUser(const QString& user) { FUser = user; }
    QString User() const { return FUser; }
    /// The host put into the host field at start and back when "Any host allowed" is cleared.
    void setHost(const QString& host) { FHost = host; }
    QString Host() const { return FHost; }
    /// The host of the account to edit (empty: the first account of that name).
    void setAccountHost(const QString& host) { FAccountHost = host; }
    /// True: alter mode.
    void setEdit(bool edit) { FEdit = edit; }
    bool Edit() const { return FEdit; }

    /// What OnShow does: columns, host, schema tree, and in alter mode the account. Runs once,
    /// at the first show (tests call it directly). False when the account could not be read.
    bool FormShow();
    /// The account as the controls hold it.
    TUserAccount Edited() const;
    /// The statements Ok would run now.
    QStringList Script() const;
    /// Fills the SQL page (passwords masked).
    void RefreshSQL();
    /// Ok: checks the input, runs the statements one by one; true when all ran (the dialog is
    /// then accepted). A refusal or a failure keeps the dialog open with its input.
    bool Apply();

    /// Shows refusals and failures (ShowErrorReport by default).
    std::function<void(const QString&)> ShowError;
    /// Shows the success message (a message box by default).
    std::function<void(const QString&)> ShowInfo;

    QTabWidget* cxpacoUser = nullptr;
    QLineEdit *cxedUser = nullptr, *cxedHost = nullptr, *cxedPassword = nullptr, *cxedPasswordre = nullptr;
    QCheckBox* cxchkAnyHost = nullptr;
    QGroupBox* cxgrboresources = nullptr;
    QSpinBox *cxqueries = nullptr, *cxupdates = nullptr, *cxConnections = nullptr;
    QListWidget* cxchkPrivs = nullptr;
    QCheckBox *cxchkallprivs = nullptr, *cxchkgrant = nullptr;
    TframecxList* fraSchemaPrivs = nullptr;
    QTreeWidget* trvObjectPrivs = nullptr;
    QComboBox *coboLevel = nullptr, *coboObjectDb = nullptr, *coboPrivilege = nullptr;
    QComboBox *coboObject = nullptr, *coboColumn = nullptr;
    QPushButton* btnAddPriv = nullptr;
    TframeecSQL* fraSQL = nullptr;
    QPushButton *cxbtnOk = nullptr, *cxbtnCancel = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildSchemaTree();
    void loadAccount();
    void addObjectRow(const TObjectGrant& grant);
    void addObjectPrivilege();
    void fillObjectPrivileges();
    void fillObjects();
    void fillColumns();

    TMyConnection* m_session;
    TUserServer m_server;
    QString FUser, FHost, FAccountHost;
    bool FEdit = false;
    bool chkChange = false;
    bool m_setting = false;
    bool m_shown = false;
    bool m_loadFailed = false;
    TUserAccount m_loaded;
    QList<TObjectGrant> m_objectRows;
};
