#include "designers/FormRenameTable.h"

#include "designers/ObjectDialogSql.h"
#include "editor/QueryHelpers.h"
#include "session/DialogButtons.h"

#include <QFormLayout>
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
    btnOk = DialogButtons::Button(this, QStringLiteral("btnOk"), QStringLiteral("&Ok"));
    btnClose = DialogButtons::Button(this, QStringLiteral("btnClose"), QStringLiteral("&Close"));

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("New Name"), edNewName);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(DialogButtons::Row({btnOk, btnClose}));

    RunSql = [](const QString& sql) { return RunStatement(sql); };
    connect(btnOk, &QPushButton::clicked, this, [this] { btnOkClick(); });
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
}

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
    Frenamestate = RunSql(TObjectDialogSql::RenameSql(Ddb, FTable, newName));
    if (Frenamestate)
        accept();
}
