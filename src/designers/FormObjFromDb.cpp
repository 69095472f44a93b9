/*
 * Builds a picker around one combo box. The caller hands over the names with setDDblist, shows the
 * dialog and reads the choice from cobodb after it was accepted. Both buttons only end the dialog;
 * no SQL runs here.
 */
#include "designers/FormObjFromDb.h"

#include "designers/ObjectDialogForms.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QPushButton>
#include <QVBoxLayout>

TformObjFromDb::TformObjFromDb(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("formObjFromDb"));
    setWindowTitle(QStringLiteral("Objects from MySQL Server"));
    auto* group = new QGroupBox(QStringLiteral("Object from"), this);
    cobodb = new QComboBox(group);
    cobodb->setObjectName(QStringLiteral("cobodb"));
    cobodb->setMinimumWidth(260);
    auto* form = new QFormLayout(group);
    form->addRow(QStringLiteral("Database"), cobodb);
    btnOk = ObjectDialogForms::Button(this, QStringLiteral("btnOk"), QStringLiteral("&Ok"));
    btnCancel = ObjectDialogForms::Button(this, QStringLiteral("btnCancel"), QStringLiteral("&Cancel"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addLayout(ObjectDialogForms::ButtonRow({btnOk, btnCancel}));
    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Keeps the list for DDblist() and rebuilds the combo box from it, so a second call replaces the
// earlier names. An empty list gives index -1, which means no selection.
void TformObjFromDb::setDDblist(const QStringList& list)
{
    FDblist = list;
    cobodb->clear();
    cobodb->addItems(list);
    cobodb->setCurrentIndex(list.isEmpty() ? -1 : 0);
}
