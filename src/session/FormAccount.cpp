/*
 * Edits one connection profile in a modal dialog and writes it to the store. The caller fills
 * Pages and sets the mode with setDWinStatus before showing it. Ok then checks the name of a new
 * profile or takes the fixed name of an edited one, and both paths end in Save. The dialog closes
 * as accepted once the store has been written.
 */
#include "session/FormAccount.h"

#include "platform/SettingsKeys.h"
#include "session/ConnectionProfiles.h"
#include "session/ErrorReport.h"
#include "session/ProfilePages.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

TformAccount::TformAccount(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("formAccount"));
    setWindowTitle(QStringLiteral("Account"));
    auto* v = new QVBoxLayout(this);
    Pages = new TProfilePages(TProfilePages::AccountPages, this);
    v->addWidget(Pages);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    btnAdd = new QPushButton(QStringLiteral("&Ok"), this);
    btnAdd->setObjectName(QStringLiteral("btnAdd"));
    btnAdd->setDefault(true);
    btnClose = new QPushButton(QStringLiteral("&Close"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    buttons->addWidget(btnAdd);
    buttons->addWidget(btnClose);
    v->addLayout(buttons);
    connect(btnAdd, &QPushButton::clicked, this, &TformAccount::btnAddClick);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    resize(600, 460);
}

void TformAccount::setDWinStatus(bool edit)
{
    FWinStatus = edit;
    // The name is the profile's sub-key, so changing it during an edit would write a second
    // profile instead of overwriting the first.
    Pages->edConectName->setReadOnly(edit);
}

void TformAccount::btnAddClick()
{
    if (FWinStatus ? UpdateProfile() : AddProfile())
        accept();
}

bool TformAccount::AddProfile()
{
    const QString name = Pages->edConectName->text();
    // The names are read at the moment of the click, so a profile added since the dialog opened
    // counts as taken.
    const QString error = profile::NameError(name, GetProfileNames(AccountsKey, QString()));
    if (!error.isEmpty()) {
        ShowErrorReport(error);
        return false;
    }
    return Save(name);
}

bool TformAccount::UpdateProfile()
{
    return Save(Pages->edConectName->text());
}

bool TformAccount::Save(const QString& name)
{
    QString error;
    const TConnectionProfile profile = Pages->Profile();
    // The key for stored passwords is missing: a new one is made only when the user agrees to
    // type the passwords of the profiles named again.
    const TPasswordKeyDecision key = profile::NewKeyDecision(name, profile);
    // The question is asked for the AskUser verdict alone, and No is its default button. In the
    // other cases agreed stays false and SaveProfile decides by itself.
    const bool agreed = key.verdict == TPasswordKeyDecision::Verdict::AskUser
                        && QMessageBox::question(this, windowTitle(), key.question(), QMessageBox::Yes | QMessageBox::No,
                                                 QMessageBox::No)
                               == QMessageBox::Yes;
    // The user has just declined, so the editor stays open without an error report.
    if (key.verdict == TPasswordKeyDecision::Verdict::AskUser && !agreed)
        return false;
    if (SaveProfile(name, profile, &error, agreed))
        return true;
    ShowErrorReport(error);
    return false;
}
