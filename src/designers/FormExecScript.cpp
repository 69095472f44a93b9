/*
 * Shows one SQL statement and runs it when the user presses Execute. The caller hands it over with
 * setDObject before exec and reads the outcome from the dialog result: accepted after a successful
 * run, rejected when closed. RunSql can be replaced to run it differently.
 */
#include "designers/FormExecScript.h"

#include "designers/ObjectDialogForms.h"
#include "editor/QueryHelpers.h"
#include "editor/FrameecSQL.h"

#include <QPushButton>
#include <QVBoxLayout>

TformExecScript::TformExecScript(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("formExecScript"));
    setWindowTitle(QStringLiteral("Exec SQL"));
    paneScript = new QWidget(this);
    paneScript->setObjectName(QStringLiteral("paneScript"));
    frameSQL = ObjectDialogForms::SourceFrame(paneScript);
    frameSQL->setObjectName(QStringLiteral("frameSQL"));
    auto* pane = new QVBoxLayout(paneScript);
    pane->setContentsMargins(0, 0, 0, 0);
    pane->addWidget(frameSQL);

    btnExecute = ObjectDialogForms::Button(this, QStringLiteral("btnExecute"), QStringLiteral("&Execute"));
    btnClose = ObjectDialogForms::Button(this, QStringLiteral("btnClose"), QStringLiteral("&Close"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(paneScript, 1);
    layout->addLayout(ObjectDialogForms::ButtonRow({btnExecute, btnClose}));
    resize(520, 260);

    RunSql = [](const QString& sql) { return RunStatement(sql); };
    connect(btnExecute, &QPushButton::clicked, this, [this] { btnExecuteClick(); });
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
}

void TformExecScript::setDObject(const QString& sql)
{
    // Execute runs this copy and does not read the text back from the editor.
    ExecSqlStr = sql;
    frameSQL->SetDObject(sql);
    // The user confirms what runs: the statement is shown, not only kept.
    ObjectDialogForms::ShowSource(frameSQL, sql);
}

void TformExecScript::btnExecuteClick()
{
    // On failure the dialog stays open with the same statement, so the user can try again or close
    // it.
    if (RunSql(ExecSqlStr))
        accept();
}
