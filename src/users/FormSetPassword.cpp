/*
 * Asks for a new password twice and runs the statement that sets it for the chosen account. Apply
 * checks that the entries agree, takes the SQL from Statement, which gets its host from
 * accountHost, and hands it to UserRunner.
 */
#include "users/FormSetPassword.h"

#include "session/DialogButtons.h"
#include "session/ErrorReport.h"
#include "users/UserCatalogue.h"
#include "users/UserRunner.h"
#include "users/UserSql.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

// The session is not owned and must outlive the dialog. The server's description is taken once,
// here, and used for each statement.
TformSetPassword::TformSetPassword(TMyConnection* session, QWidget* parent)
    : QDialog(parent), m_session(session), m_server(UserCatalogue::ServerOf(session))
{
    setObjectName(QStringLiteral("formSetPassword"));
    setWindowTitle(QStringLiteral("Change Database Password"));
    ShowError = [](const QString& m) { ShowErrorReport(m); };
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    edPassword = new QLineEdit(this);
    edPassword->setObjectName(QStringLiteral("edPassword"));
    edPassword->setEchoMode(QLineEdit::Password);
    edRePassword = new QLineEdit(this);
    edRePassword->setObjectName(QStringLiteral("edRePassword"));
    edRePassword->setEchoMode(QLineEdit::Password);
    form->addRow(QStringLiteral("Password"), edPassword);
    form->addRow(QStringLiteral("Re. Password"), edRePassword);
    layout->addLayout(form);
    btnOk = DialogButtons::Button(this, QStringLiteral("btnOk"), QStringLiteral("&Ok"));
    btnClose = DialogButtons::Button(this, QStringLiteral("btnClose"), QStringLiteral("&Close"));
    layout->addLayout(DialogButtons::Row({btnOk, btnClose}));
    resize(380, 130);
    connect(btnOk, &QPushButton::clicked, this, [this] { Apply(); });
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
}

// The name is added to the caption as it stands, so call this once per dialog.
void TformSetPassword::setDUser(const QString& user)
{
    FUser = user;
    setWindowTitle(windowTitle() + QLatin1Char(' ') + user);
}

QString TformSetPassword::accountHost() const
{
    // An explicit host wins, and the current account (empty name) needs no lookup.
    if (!FHost.isEmpty() || FUser.isEmpty())
        return FHost;
    try {
        // User names are compared exactly: "Bob" and "bob" are two accounts.
        return UserCatalogue::HostsOf(m_session, FUser).value(0);
    } catch (const std::exception&) {
        // A failed lookup counts as no host found, so Statement can be called without handling
        // exceptions from here.
        return QString();
    }
}

QString TformSetPassword::Statement() const
{
    if (edPassword->text() != edRePassword->text())
        return QString();
    return TUserSql::SetPassword(FUser, accountHost(), edPassword->text(), m_server);
}

bool TformSetPassword::Apply()
{
    // Checked here as well as in Statement, whose empty result would otherwise reach the runner
    // without telling the user why.
    if (edPassword->text() != edRePassword->text()) {
        ShowError(QStringLiteral("Passwords don't match"));
        return false;
    }
    if (!UserRunner::Run(m_session, {Statement()}, ShowError))
        return false;
    // Reached only after the statement succeeded, so an accepted dialog means that the password
    // was set.
    accept();
    return true;
}
