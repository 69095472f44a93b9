/*
 * Edits one loadable function through four inputs and turns them into a CREATE statement, which
 * the source page shows and the OK button runs. With a function name set, the first show loads its
 * definition into the controls and keeps the statement built from them as a way back. OK then
 * drops the old function, creates the new one and falls back to the kept statement if that fails;
 * without a name it only creates. The statements go through the replaceable RunSql, whose result
 * decides whether the dialog closes.
 */
#include "designers/FormUDF.h"

#include "designers/ObjectDialogForms.h"
#include "designers/ObjectDialogSql.h"
#include "editor/QueryHelpers.h"
#include "driver/Field.h"
#include "driver/MyConnection.h"
#include "driver/MyQuery.h"
#include "editor/FrameecSQL.h"
#include "session/ErrorReport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

// The change handlers are connected after the return types are filled in and the first one is
// selected, so this setup does not count as an edit and OK stays disabled until the user changes
// something.
TformUDF::TformUDF(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("formUDF"));
    setWindowTitle(QStringLiteral("UDF manager"));
    pacoUDF = new QTabWidget(this);
    pacoUDF->setObjectName(QStringLiteral("pacoUDF"));

    auto* general = new QWidget(pacoUDF);
    edName = new QLineEdit(general);
    edName->setObjectName(QStringLiteral("edName"));
    rxFilename = new QLineEdit(general);
    rxFilename->setObjectName(QStringLiteral("rxFilename"));
    btnLibrary = new QToolButton(general);
    btnLibrary->setObjectName(QStringLiteral("btnLibrary"));
    btnLibrary->setText(QStringLiteral("..."));
    auto* library = new QHBoxLayout;
    library->addWidget(rxFilename, 1);
    library->addWidget(btnLibrary);
    coboretuns = new QComboBox(general);
    coboretuns->setObjectName(QStringLiteral("coboretuns"));
    coboretuns->addItems(TObjectDialogSql::UdfReturnItems());
    coboretuns->setCurrentIndex(0);
    chkAggrgate = new QCheckBox(QStringLiteral("Aggregate"), general);
    chkAggrgate->setObjectName(QStringLiteral("chkAggrgate"));
    auto* form = new QFormLayout(general);
    form->addRow(QStringLiteral("Name"), edName);
    form->addRow(QStringLiteral("Library"), library);
    form->addRow(QStringLiteral("Returns"), coboretuns);
    form->addRow(QString(), chkAggrgate);
    pacoUDF->addTab(general, QStringLiteral("  &General"));
    fraSQL = ObjectDialogForms::SourceFrame(pacoUDF);
    pacoUDF->addTab(fraSQL, QStringLiteral("  &Source"));

    btnOk = ObjectDialogForms::Button(this, QStringLiteral("btnOk"), QStringLiteral("&Ok"));
    btnOk->setEnabled(false);
    btnCancel = ObjectDialogForms::Button(this, QStringLiteral("btnCancel"), QStringLiteral("Cancel"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pacoUDF, 1);
    layout->addLayout(ObjectDialogForms::ButtonRow({btnOk, btnCancel}));
    resize(520, 300);

    // RunSql and AskLibrary are looked up when they are used, not when the signals are connected,
    // so a caller may replace either after construction.
    RunSql = [](const QString& sql) { return RunStatement(sql); };
    AskLibrary = [this] {
        return QFileDialog::getOpenFileName(this, QString(), QString(),
                                            QStringLiteral("so (*.so);;dll (*.dll);;All files (*)"));
    };
    const auto changed = [this] { btnOk->setEnabled(true); };
    connect(edName, &QLineEdit::textChanged, this, changed);
    connect(rxFilename, &QLineEdit::textChanged, this, changed);
    connect(coboretuns, &QComboBox::currentIndexChanged, this, changed);
    connect(chkAggrgate, &QCheckBox::toggled, this, changed);
    // An empty answer means the choice was cancelled, and the path already entered is kept.
    connect(btnLibrary, &QToolButton::clicked, this, [this] {
        const QString file = AskLibrary();
        if (!file.isEmpty())
            rxFilename->setText(file);
    });
    // Index 1 is the source page, by the order of the addTab calls; inserting a page before it
    // would require changing this number.
    connect(pacoUDF, &QTabWidget::currentChanged, this, [this](int index) {
        if (index == 1)
            ObjectDialogForms::ShowSource(fraSQL, Statement());
    });
    connect(btnOk, &QPushButton::clicked, this, [this] { btnOkClick(); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Loads here rather than in the constructor because the name is set through setDUDFName after
// construction. FLoaded keeps a later hide and show from overwriting the user's input.
void TformUDF::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!FLoaded && !FUDFName.isEmpty())
        LoadFunction();
}

void TformUDF::LoadFunction()
{
    // Set before the query, so a failed load is not tried again at the next show.
    FLoaded = true;
    auto q = OpenQueryEnableBoolean(TObjectDialogSql::UdfLoadSql(FUDFName, ObjectDialogForms::SessionQuote), false);
    if (!q || !q->Active())
        return;
    for (; !q->Eof(); q->Next()) {
        edName->setText(q->FieldByName(QStringLiteral("name")).AsString());
        rxFilename->setText(q->FieldByName(QStringLiteral("dl")).AsString());
        coboretuns->setCurrentIndex(TObjectDialogSql::UdfReturnIndex(q->FieldByName(QStringLiteral("ret")).AsInteger()));
        chkAggrgate->setChecked(q->FieldByName(QStringLiteral("type")).AsString() == QLatin1String("aggregate"));
    }
    // Built from the controls just filled, so it describes the function as stored and must be
    // taken before the user can edit. If no row was found the name is still empty, the statement
    // is empty too, and btnOkClick has nothing to put back.
    FOldStatement = Statement();
    // Filling the controls has enabled the button through the change handlers; nothing has been
    // edited yet, so it is disabled again.
    btnOk->setEnabled(false);
}

QString TformUDF::Statement() const
{
    return TObjectDialogSql::UdfSql(edName->text(), coboretuns->currentText(), rxFilename->text(),
                                    chkAggrgate->isChecked(), ObjectDialogForms::SessionQuote);
}

// Both required inputs are checked before anything runs, so a missing one cannot cost the existing
// function its DROP.
void TformUDF::btnOkClick()
{
    if (edName->text().isEmpty()) {
        ShowErrorReport(TObjectDialogSql::MissingName());
        return;
    }
    if (rxFilename->text().isEmpty()) {
        ShowErrorReport(TObjectDialogSql::MissingLibrary());
        return;
    }
    FUDFState = false;
    // The DROP uses the name the dialog was opened with and the CREATE the name in the control,
    // which makes renaming work: opened for f1 with f2 entered, f1 is dropped and f2 created. If
    // the DROP fails nothing else runs and the dialog stays open.
    if (!FUDFName.isEmpty()) {
        if (!RunSql(TObjectDialogSql::DropUdfSql(FUDFName)))
            return;
        FUDFState = RunSql(Statement());
        // The function was dropped: when the new definition is refused, the old one comes back.
        if (!FUDFState && !FOldStatement.isEmpty())
            RunSql(FOldStatement);
    } else {
        FUDFState = RunSql(Statement());
    }
    if (FUDFState)
        accept();
}
