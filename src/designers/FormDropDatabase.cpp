/*
 * Lets the user pick one database and passes a DROP statement for it to a TformExecScript, which
 * shows it and runs it. Showing the dialog fills the list once through the query helpers' session;
 * Ok builds the statement and opens the confirmation on top. A preselected name has to be set with
 * setDDb before the first show, because the fill reads it.
 */
#include "designers/FormDropDatabase.h"

#include "designers/FormExecScript.h"
#include "designers/ObjectDialogForms.h"
#include "designers/ObjectDialogSql.h"
#include "editor/QueryHelpers.h"
#include "driver/MyConnection.h"
#include "session/ErrorReport.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QPushButton>
#include <QVBoxLayout>

TformDropDatabase::TformDropDatabase(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("formDropDatabase"));
    setWindowTitle(QStringLiteral("Drop Database"));
    auto* group = new QGroupBox(QStringLiteral("Parameters"), this);
    coboDataBase = new QComboBox(group);
    coboDataBase->setObjectName(QStringLiteral("coboDataBase"));
    coboDataBase->setMinimumWidth(260);
    auto* form = new QFormLayout(group);
    form->addRow(QStringLiteral("Name"), coboDataBase);
    btnOk = ObjectDialogForms::Button(this, QStringLiteral("btnOk"), QStringLiteral("&Ok"));
    btnClose = ObjectDialogForms::Button(this, QStringLiteral("btnClose"), QStringLiteral("&Close"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addLayout(ObjectDialogForms::ButtonRow({btnOk, btnClose}));

    RunConfirmation = [](TformExecScript& dialog) { return dialog.exec(); };
    connect(btnOk, &QPushButton::clicked, this, [this] { btnOkClick(); });
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
}

void TformDropDatabase::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Later shows keep the list, and so does a show after a direct FillDatabases call, since that
    // sets the flag too.
    if (!FFilled)
        FillDatabases();
}

void TformDropDatabase::FillDatabases()
{
    FFilled = true;
    coboDataBase->clear();
    QStringList all;
    try {
        all = QueryFieldToList(QStringLiteral("Show databases "), QStringLiteral("Database"));
    } catch (const std::exception& e) {
        ShowErrorReport(QString::fromUtf8(e.what()));
    }
    TMyConnection* session = QueryHelperSession();
    coboDataBase->addItems(TObjectDialogSql::DropCandidates(all, session ? session->Database() : QString()));
    // Nothing is selected by default, so a database is dropped only after a deliberate choice. A
    // preselected name that is missing from the list makes findText return -1 and leaves it that
    // way.
    coboDataBase->setCurrentIndex(-1);
    if (!FDb.isEmpty())
        coboDataBase->setCurrentIndex(coboDataBase->findText(FDb, Qt::MatchFixedString));
}

void TformDropDatabase::btnOkClick()
{
    const QString db = coboDataBase->currentIndex() >= 0 ? coboDataBase->currentText() : QString();
    if (db.isEmpty()) {
        ShowErrorReport(TObjectDialogSql::MissingDatabaseChoice());
        return;
    }
    TformExecScript confirm(this);
    confirm.setDObject(TObjectDialogSql::DropDatabaseSql(db));
    // The confirmation closes with Rejected only when the user backs out; a failed statement keeps
    // it open, so any other result ends this dialog too.
    if (RunConfirmation(confirm) != QDialog::Rejected)
        accept();
}
