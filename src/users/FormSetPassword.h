#pragma once
// "Change Database Password": sets the password of one account, or of the current account.
#include "users/UserAccount.h"

#include <QDialog>
#include <functional>

class QLineEdit;
class QPushButton;
class TMyConnection;

class TformSetPassword : public QDialog {
    Q_OBJECT
public:
    explicit TformSetPassword(TMyConnection* session, QWidget* parent = nullptr);

    /// The account name; appended to the caption. Empty: the current account.
    void setDUser(const QString& user);
    QString DUser() const { return FUser; }
    /// The account's host (empty: the first account of that name).
    void setDHost(const QString& host) { FHost = host; }
    QString DHost() const { return FHost; }

    /// The statement Ok runs now; empty when the entries differ.
    QString Statement() const;
    /// Ok: runs the statement; true (dialog accepted) on success. Differing entries or a
    /// failure keep the dialog open.
    bool Apply();

    std::function<void(const QString&)> ShowError;

    QLineEdit *edPassword = nullptr, *edRePassword = nullptr;
    QPushButton *btnOk = nullptr, *btnClose = nullptr;

private:
    QString accountHost() const;
    TMyConnection* m_session;
    TUserServer m_server;
    QString FUser, FHost;
};
