/*
 * Asks for a new name and sends one rename statement through the replaceable RunSql. The caller
 * sets Ddb and calls setDTable before showing the dialog, because btnOkClick builds the statement
 * from both; afterwards Drenamestate tells whether it went through.
 */
#include "designers/FormRenameTable.h"

#include "designers/ObjectDialogSql.h"
#include "editor/QueryHelpers.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfrmRenameTable::TfrmRenameTable(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmRenameTable"));
    setWindowTitle(QStringLiteral("Rename object"));
    edNewName = new QLineEdit(this);
    edNewName->setObjectName(QStringLiteral("edNewName"));
    edNewName->setMinimumWidth(260);
    btnOk = new QPushButton(QStringLiteral("&Ok"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setDefault(true);
    btnClose = new QPushButton(QStringLiteral("&Close"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("New Name"), edNewName);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOk);
    buttons->addWidget(btnClose);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);

    RunSql = [](const QString& sql) { return RunStatement(sql); };
    connect(btnOk, &QPushButton::clicked, this, [this] { btnOkClick(); });
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
}

// With the name "orders" a new dialog gets the caption "Rename object[ orders ]" and the field
// proposes "orders_new". FTable keeps the old name, which the statement needs once the field was
// edited.
void TfrmRenameTable::setDTable(const QString& name)
{
    FTable = name;
    setWindowTitle(windowTitle() + QStringLiteral("[ ") + name + QStringLiteral(" ]"));
    edNewName->setText(name + QStringLiteral("_new"));
}

void TfrmRenameTable::btnOkClick()
{
    const QString newName = edNewName->text();
    if (newName.isEmpty())
        return;
    // A failed run leaves the flag false and the dialog open, so the user can change the name and
    // press Ok again.
    Frenamestate = RunSql(TObjectDialogSql::RenameSql(Ddb, FTable, newName));
    if (Frenamestate)
        accept();
}
