/*
 * Asks for the value of one macro and keeps earlier values in a table that is loaded from a file
 * and written back. vitaParams holds the data and the grid shows a copy: loadGrid() copies table
 * to grid, gridEdited() copies a cell back, m_filling keeps the two from triggering each other,
 * and m_dirty marks edits not yet written. copyRow() moves a saved row into the input boxes. Ok
 * passes the boxes to TParamsManagerLogic::Ok, which decides whether to close, which value to
 * return and whether to save. Closing in any way goes through done(), which writes the pending
 * data and the options.
 */
#include "editor/FormParamsManager.h"

#include "driver/MyConnection.h"
#include "editor/ParamsManagerLogic.h"
#include "platform/AppPaths.h"
#include "platform/IdeSettings.h"
#include "session/DialogButtons.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Reading and writing share these two keys; a changed text would leave the user's stored choice
// unread.
const QString kOldParamKey = IdeSettings::ParamsManagerSection + QStringLiteral("chkOldParam.Checked");
const QString kSaveValueKey = IdeSettings::ParamsManagerSection + QStringLiteral("chkSaveValue.Checked");
// Position equals grid column, so column 1 is "VarValue". Fields are looked up by name, which
// makes the grid independent of the table's own field order.
const char* const kFields[] = {"VarName", "VarValue", "VarType"};

} // namespace

TformParamsManager::TformParamsManager(QWidget* parent, const QString& folder) : QDialog(parent)
{
    setObjectName(QStringLiteral("formParamsManager"));
    setWindowTitle(QStringLiteral("Parameter Manager"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

    grboVars = new QGroupBox(QStringLiteral("New Var"), this);
    grboVars->setObjectName(QStringLiteral("grboVars"));
    edName = new QLineEdit(grboVars);
    edName->setObjectName(QStringLiteral("edName"));
    // QLineEdit applies this limit to text set by code as well as to typed text.
    edName->setMaxLength(30);
    coboTypes = new QComboBox(grboVars);
    coboTypes->setObjectName(QStringLiteral("coboTypes"));
    coboTypes->addItems(TParamsManagerLogic::DataTypes());
    edValue = new QLineEdit(grboVars);
    edValue->setObjectName(QStringLiteral("edValue"));
    edValue->setMaxLength(100);
    auto* varsLayout = new QFormLayout(grboVars);
    varsLayout->addRow(QStringLiteral("Name"), edName);
    varsLayout->addRow(QStringLiteral("DataType"), coboTypes);
    varsLayout->addRow(QStringLiteral("Value"), edValue);

    grboValues = new QGroupBox(QStringLiteral("O&ld Values"), this);
    grboValues->setObjectName(QStringLiteral("grboValues"));
    DBNavigator1 = new QWidget(grboValues);
    DBNavigator1->setObjectName(QStringLiteral("DBNavigator1"));
    auto* navLayout = new QHBoxLayout(DBNavigator1);
    navLayout->setContentsMargins(0, 0, 0, 0);
    // Creates one button and appends it to the row, so the order of the calls is the order on
    // screen. It captures by reference and is used only inside this constructor.
    const auto navButton = [&](const char* name, const QString& text, const QString& tip) {
        auto* b = new QToolButton(DBNavigator1);
        b->setObjectName(QLatin1String(name));
        b->setText(text);
        b->setToolTip(tip);
        navLayout->addWidget(b);
        return b;
    };
    QToolButton* btnInsert = navButton("nbInsert", QStringLiteral("+"), QStringLiteral("Insert"));
    QToolButton* btnDelete = navButton("nbDelete", QStringLiteral("-"), QStringLiteral("Delete"));
    QToolButton* btnEdit = navButton("nbEdit", QStringLiteral("Edit"), QStringLiteral("Edit"));
    QToolButton* btnPost = navButton("nbPost", QStringLiteral("Post"), QStringLiteral("Post"));
    navLayout->addStretch();
    cxdbgrData = new QTableWidget(grboValues);
    cxdbgrData->setObjectName(QStringLiteral("cxdbgrData"));
    cxdbgrData->setColumnCount(3);
    cxdbgrData->setHorizontalHeaderLabels({QStringLiteral("VarName"), QStringLiteral("VarValue"), QStringLiteral("VarType")});
    cxdbgrData->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    cxdbgrData->setSelectionBehavior(QAbstractItemView::SelectRows);
    cxdbgrData->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // A single click only selects a row and copies it to the boxes; editing a cell takes a double
    // click or the edit key.
    cxdbgrData->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    auto* valuesLayout = new QVBoxLayout(grboValues);
    valuesLayout->addWidget(DBNavigator1);
    valuesLayout->addWidget(cxdbgrData);

    grboOptions = new QGroupBox(QStringLiteral("&Options"), this);
    grboOptions->setObjectName(QStringLiteral("grboOptions"));
    chkSaveValue = new QCheckBox(QStringLiteral("&Save Variable"), grboOptions);
    chkSaveValue->setObjectName(QStringLiteral("chkSaveValue"));
    chkOldParam = new QCheckBox(QStringLiteral("Use Old Param"), grboOptions);
    chkOldParam->setObjectName(QStringLiteral("chkOldParam"));
    auto* optionsLayout = new QHBoxLayout(grboOptions);
    optionsLayout->addWidget(chkSaveValue);
    optionsLayout->addWidget(chkOldParam);

    btnOk = DialogButtons::Button(this, QStringLiteral("btnOk"), QStringLiteral("&Ok"));
    btnCancel = DialogButtons::Button(this, QStringLiteral("btnCancel"), QStringLiteral("&Cancel"));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(grboVars);
    layout->addWidget(grboValues, 1);
    layout->addWidget(grboOptions);
    layout->addLayout(DialogButtons::Row({btnOk, btnCancel}));

    {
        // When nothing is stored, the old value is not reused and the new one is saved.
        IdeSettings settings;
        chkOldParam->setChecked(settings.readBool(kOldParamKey, false));
        chkSaveValue->setChecked(settings.readBool(kSaveValueKey, true));
    }
    coboTypes->setCurrentText(QStringLiteral("String"));
    // Set by hand, because the signal that keeps this field in step with the box is connected
    // further down.
    m_varDataType = QStringLiteral("String");

    // The saved values.
    TMyParams::SetupTable(vitaParams);
    // ParamsSQL works on vitaParams through a pointer. It is declared after the table in the
    // class, so it is destroyed first and the pointer stays valid.
    ParamsSQL = std::make_unique<TMyParams>();
    ParamsSQL->SetPatht(folder.isEmpty() ? AppPaths::userDataDir() : folder);
    ParamsSQL->SetTableSQL(&vitaParams);
    vitaParams.Open();
    ParamsSQL->Status = vitaParams.Active();
    try {
        ParamsSQL->LoadFile();
    } catch (const EVirtualTableError& e) {
        // A file that cannot be read leaves the dialog usable with an empty table. The message is
        // kept, and saveStore() and done() test it before writing.
        m_loadError = e.Message();
        vitaParams.Clear();
    }
    // Runs before the signals are connected, so the first fill triggers no handler.
    loadGrid();

    // textEdited fires for typing, not for setText(), so a value filled in from a saved row leaves
    // the check box as it is.
    connect(edValue, &QLineEdit::textEdited, this, [this] { chkOldParam->setChecked(false); });
    connect(coboTypes, &QComboBox::currentTextChanged, this, [this](const QString& t) { m_varDataType = t; });
    // loadGrid() and SetDVarName() move the current cell themselves; the guard keeps that from
    // copying a row into the boxes.
    connect(cxdbgrData, &QTableWidget::currentCellChanged, this, [this](int row, int, int, int) {
        if (!m_filling)
            copyRow(row);
    });
    // Needed for a row that is already current, where currentCellChanged does not fire.
    connect(cxdbgrData, &QTableWidget::cellDoubleClicked, this, [this](int row, int) { copyRow(row); });
    connect(cxdbgrData, &QTableWidget::cellChanged, this, &TformParamsManager::gridEdited);
    connect(btnInsert, &QToolButton::clicked, this, [this] {
        vitaParams.Append();
        m_dirty = true;
        // The grid must show the new row before it can be made current and opened for editing.
        loadGrid();
        cxdbgrData->setCurrentCell(cxdbgrData->rowCount() - 1, 0);
        cxdbgrData->editItem(cxdbgrData->currentItem());
    });
    connect(btnDelete, &QToolButton::clicked, this, [this] {
        const int row = cxdbgrData->currentRow();
        // loadGrid() leaves no row current, so a second click deletes nothing until a row is
        // chosen again.
        if (row < 0)
            return;
        vitaParams.DeleteRow(row);
        m_dirty = true;
        loadGrid();
    });
    connect(btnEdit, &QToolButton::clicked, this, [this] {
        if (cxdbgrData->currentItem())
            cxdbgrData->editItem(cxdbgrData->currentItem());
    });
    // Insert, delete and cell edits change only the table in memory; this button writes it out at
    // once.
    connect(btnPost, &QToolButton::clicked, this, [this] { saveStore(); });
    connect(btnOk, &QPushButton::clicked, this, &TformParamsManager::btnOkClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    edValue->setFocus();
}

TformParamsManager::~TformParamsManager() = default;

// Rebuilds the whole grid from the table. Setting items fires cellChanged, which without m_filling
// would write the values back and mark the table as edited.
void TformParamsManager::loadGrid()
{
    m_filling = true;
    cxdbgrData->setRowCount(vitaParams.RecordCount());
    // setItem() takes ownership of the new item and deletes the one it replaces.
    for (int row = 0; row < vitaParams.RecordCount(); ++row)
        for (int col = 0; col < 3; ++col)
            cxdbgrData->setItem(row, col, new QTableWidgetItem(vitaParams.Value(row, vitaParams.FieldIndex(QLatin1String(kFields[col]))).toString()));
    // No row stays current, so the next click on any row counts as a change and copies it.
    cxdbgrData->setCurrentCell(-1, -1);
    m_filling = false;
}

void TformParamsManager::copyRow(int row)
{
    // The row is -1 when the grid loses its current cell.
    if (row < 0 || row >= vitaParams.RecordCount())
        return;
    const QString name = vitaParams.Value(row, vitaParams.FieldIndex(QStringLiteral("VarName"))).toString();
    // A row without a name, such as one still being entered, does not overwrite the value box.
    if (name.isEmpty())
        return;
    edValue->setText(vitaParams.Value(row, vitaParams.FieldIndex(QStringLiteral("VarValue"))).toString());
    SetDVarDataType(vitaParams.Value(row, vitaParams.FieldIndex(QStringLiteral("VarType"))).toString());
}

void TformParamsManager::gridEdited(int row, int column)
{
    // Only user edits in the three known columns reach the table.
    if (m_filling || row < 0 || column < 0 || column > 2)
        return;
    vitaParams.SetValue(row, vitaParams.FieldIndex(QLatin1String(kFields[column])), cxdbgrData->item(row, column)->text());
    m_dirty = true;
}

void TformParamsManager::saveStore()
{
    if (!m_loadError.isEmpty() && !m_dirty)
        return;   // keep a set-aside file's place empty until something is saved
    // m_dirty is cleared after CloseFile() returns, so a failed write keeps the mark and a later
    // save tries again.
    try {
        ParamsSQL->CloseFile();
        m_dirty = false;
    } catch (const EVirtualTableError& e) {
        QMessageBox::warning(this, windowTitle(), e.Message());
    }
}

// Fills in the value and type saved under this name, if there are any; otherwise those boxes keep
// their content.
void TformParamsManager::SetDVarName(const QString& name)
{
    m_varName = name;
    edName->setText(name);
    const int row = TParamsManagerLogic::FindSavedRow(vitaParams, name);
    if (row >= 0) {
        // The signal is muted and the row copied explicitly, so the copy happens exactly once,
        // even when that row was current already.
        m_filling = true;
        cxdbgrData->setCurrentCell(row, 0);
        m_filling = false;
        copyRow(row);
    }
}

void TformParamsManager::SetDVarDataType(const QString& type)
{
    m_varDataType = type;
    int index = -1;
    // Compared without case, so "string" selects "String". With no match the index stays -1 and
    // the box shows no selection.
    for (int i = 0; i < coboTypes->count(); ++i)
        if (coboTypes->itemText(i).compare(type, Qt::CaseInsensitive) == 0)
            index = i;
    coboTypes->setCurrentIndex(index);
}

void TformParamsManager::btnOkClick()
{
    TParamsManagerLogic::TOkInput input;
    input.Name = edName->text();
    input.Value = edValue->text();
    // No selection is passed on as an empty type.
    input.DataType = coboTypes->currentIndex() >= 0 ? coboTypes->currentText() : QString();
    input.UseOldParam = chkOldParam->isChecked();
    input.SaveValue = chkSaveValue->isChecked();
    input.FormatTypes = m_formatTypes;
    // Without a connection the escaper stays an empty function.
    TParamsManagerLogic::TEscaper escape;
    if (m_connection)
        escape = [this](const QString& v) { return m_connection->EscapeString(v); };
    const TParamsManagerLogic::TOkResult result = TParamsManagerLogic::Ok(input, vitaParams, escape);
    // A refused input shows the reason and leaves the dialog open, with the stored result
    // untouched.
    if (!result.Close) {
        QMessageBox::information(this, windowTitle(), result.Message);
        return;
    }
    m_varValue = result.VarValue;
    if (result.Save) {
        try {
            if (m_dirty)
                saveStore();   // edits made in the list are kept before the store reloads
            ParamsSQL->addRecToParamas(input.Name, input.Value, input.DataType);
            m_dirty = false;
            // With the error cleared, done() treats the store like one that loaded normally.
            m_loadError.clear();
        } catch (const EVirtualTableError& e) {
            QMessageBox::warning(this, windowTitle(), e.Message());
        }
    }
    // The flag starts as true, so only this path reports a confirmed dialog.
    m_abort = false;
    accept();
}

void TformParamsManager::done(int result)
{
    // Escape and the window's close button arrive here as a rejection; the flag is set again in
    // case the dialog was accepted before.
    if (result != QDialog::Accepted)
        m_abort = true;
    // Grid edits are written after a cancel too. After a failed load nothing is written unless
    // there are edits: error and no edits skips the call, error with edits makes it.
    if (m_dirty || m_loadError.isEmpty())
        saveStore();
    // Both options are remembered however the dialog was closed.
    IdeSettings settings;
    settings.writeBool(kOldParamKey, chkOldParam->isChecked());
    settings.writeBool(kSaveValueKey, chkSaveValue->isChecked());
    settings.save();
    QDialog::done(result);
}
