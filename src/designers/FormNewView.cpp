/*
 * Takes a view's name and its query text, previews the full statement on a second tab and runs it
 * on Ok. Statement() is the single source for both the preview and the execution, so what is shown
 * and what is run are built the same way from the General page.
 */
#include "designers/FormNewView.h"

#include "designers/ObjectDialogForms.h"
#include "designers/ObjectDialogSql.h"
#include "editor/QueryHelpers.h"
#include "editor/FrameecSQL.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

TformNewView::TformNewView(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("formNewView"));
    setWindowTitle(QStringLiteral("New View"));
    pacoView = new QTabWidget(this);
    pacoView->setObjectName(QStringLiteral("pacoView"));

    auto* general = new QWidget(pacoView);
    auto* form = new QFormLayout;
    edName = new QLineEdit(general);
    edName->setObjectName(QStringLiteral("edName"));
    form->addRow(QStringLiteral("Name"), edName);
    fraWhere = new TframeecSQL(general);
    fraWhere->setObjectName(QStringLiteral("fraWhere"));
    fraWhere->InitAutoComplet();
    fraWhere->InitEditorCharset();
    auto* gl = new QVBoxLayout(general);
    gl->addLayout(form);
    gl->addWidget(new QLabel(QStringLiteral("SQL"), general));
    gl->addWidget(fraWhere, 1);
    pacoView->addTab(general, QStringLiteral("&General"));

    fraSQL = ObjectDialogForms::SourceFrame(pacoView);
    pacoView->addTab(fraSQL, QStringLiteral("&Source"));

    btnOk = ObjectDialogForms::Button(this, QStringLiteral("btnOk"), QStringLiteral("&Ok"));
    btnClose = ObjectDialogForms::Button(this, QStringLiteral("btnClose"), QStringLiteral("&Close"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pacoView, 1);
    layout->addLayout(ObjectDialogForms::ButtonRow({btnOk, btnClose}));
    resize(640, 440);

    RunSql = [](const QString& sql) { return RunStatement(sql); };
    // The preview is rebuilt on each switch to tab 1, which must remain the Source page. Nothing
    // is read back from it: Statement() uses only the name and the SQL editor.
    connect(pacoView, &QTabWidget::currentChanged, this, [this](int index) {
        if (index == 1)
            ObjectDialogForms::ShowSource(fraSQL, Statement());
    });
    connect(btnOk, &QPushButton::clicked, this, [this] { btnOkClick(); });
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
}

QString TformNewView::Statement() const
{
    return TObjectDialogSql::ViewSql(edName->text(), fraWhere->SynecSQL->Text());
}

void TformNewView::btnOkClick()
{
    // The outcome is stored before the dialog closes, so it can still be read afterwards. It is
    // overwritten by each attempt, and a failed one leaves the dialog open with its text intact.
    FViewState = RunSql(Statement());
    if (FViewState)
        accept();
}
