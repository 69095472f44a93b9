/*
 * Generates UPDATE, INSERT, DELETE and SELECT text for a table from the key and update fields
 * selected on the options page. setDdb fills the table list, LoadFields reads the chosen table's
 * fields into both lists, and GenerateSQL builds all four statements at once, which showStatement
 * then displays one at a time according to StmtIndex. Changing the table or the selection does not
 * rebuild the text by itself; that takes the Generate button, or a return to the SQL page after
 * having left it. The table requested through FTable must be known before setDdb runs, because
 * that call selects it and generates for it.
 */
#include "designers/FormUpdateSQLEdit.h"

#include "platform/IconTable.h"
#include "editor/QueryHelpers.h"
#include "designers/TableStatementGenerator.h"
#include "driver/MyQuery.h"
#include "driver/MySQLText.h"
#include "editor/FrameecSQL.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

// Shared by all instances of the dialog and reset by each constructor. It records that the SQL
// page has been left, so that the next move away from the options page regenerates the text.
bool TUpdateSQLEditForm::s_leftSQLPage = false;

namespace {

// Walks the rows instead of using the widget's own selection list, so the names come out in the
// order of the table's fields and not in the order they were clicked.
QStringList selectedItems(const QListWidget* list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->isSelected())
            out << list->item(i)->text();
    return out;
}

/// The first column of every row of a statement on the main session (none when it fails).
QStringList firstColumn(const QString& sql)
{
    QStringList out;
    const auto q = OpenQuery(sql);
    // The condition also covers a null or inactive query, in which case the result is an empty
    // list.
    for (int r = 0; q && q->Active() && r < q->RecordCount(); ++r)
        out << q->StringValue(r, 0);
    return out;
}

} // namespace

// Creates the options page before the SQL page; GenerateSQL relies on this order when it moves on
// to the next tab.
TUpdateSQLEditForm::TUpdateSQLEditForm(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("UpdateSQLEditForm"));
    setWindowTitle(QStringLiteral("Generate table SQL"));
    auto* layout = new QVBoxLayout(this);
    PageControl = new QTabWidget(this);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    layout->addWidget(PageControl);

    FieldsPage = new QWidget(PageControl);
    FieldsPage->setObjectName(QStringLiteral("FieldsPage"));
    PageControl->addTab(FieldsPage, TIconTable::Icon(24), QStringLiteral("Options"));
    auto* group = new QGroupBox(QStringLiteral("SQL generation"), FieldsPage);
    (new QVBoxLayout(FieldsPage))->addWidget(group);
    auto* grid = new QGridLayout(group);
    UpdateTableName = new QComboBox(group);
    UpdateTableName->setObjectName(QStringLiteral("UpdateTableName"));
    auto* lblTable = new QLabel(QStringLiteral("Table &name:"), group);
    lblTable->setBuddy(UpdateTableName);
    KeyFieldList = new QListWidget(group);
    KeyFieldList->setObjectName(QStringLiteral("KeyFieldList"));
    auto* lblKeys = new QLabel(QStringLiteral("&Where key fields:"), group);
    lblKeys->setBuddy(KeyFieldList);
    UpdateFieldList = new QListWidget(group);
    UpdateFieldList->setObjectName(QStringLiteral("UpdateFieldList"));
    auto* lblFields = new QLabel(QStringLiteral("Update &fields:"), group);
    lblFields->setBuddy(UpdateFieldList);
    QuoteFields = new QCheckBox(QStringLiteral("&Quote field names"), group);
    QuoteFields->setObjectName(QStringLiteral("QuoteFields"));
    edBind = new QLineEdit(QStringLiteral("&"), group);
    edBind->setObjectName(QStringLiteral("edBind"));
    edBind->setMaxLength(1);
    edBind->setMaximumWidth(40);
    GetTableFieldsButton = new QPushButton(QStringLiteral("Get &table fields"), group);
    GetTableFieldsButton->setObjectName(QStringLiteral("GetTableFieldsButton"));
    GenerateButton = new QPushButton(QStringLiteral("&Generate SQL"), group);
    GenerateButton->setObjectName(QStringLiteral("GenerateButton"));

    grid->addWidget(lblTable, 0, 0);
    grid->addWidget(UpdateTableName, 1, 0);
    auto* bindRow = new QHBoxLayout;
    bindRow->addWidget(new QLabel(QStringLiteral("Bind"), group));
    bindRow->addWidget(edBind);
    bindRow->addStretch();
    grid->addLayout(bindRow, 2, 0);
    grid->addWidget(QuoteFields, 3, 0);
    grid->addWidget(GetTableFieldsButton, 4, 0);
    grid->addWidget(GenerateButton, 5, 0);
    // Row 6 takes the spare height, which keeps the controls on the left packed at the top while
    // both lists span rows 1 to 6 and grow.
    grid->setRowStretch(6, 1);
    grid->addWidget(lblKeys, 0, 1);
    grid->addWidget(KeyFieldList, 1, 1, 6, 1);
    grid->addWidget(lblFields, 0, 2);
    grid->addWidget(UpdateFieldList, 1, 2, 6, 1);

    FieldListPopup = new QMenu(this);
    FieldListPopup->setObjectName(QStringLiteral("FieldListPopup"));
    QAction* selectAll = FieldListPopup->addAction(QStringLiteral("&Select All"));
    QAction* clearAll = FieldListPopup->addAction(QStringLiteral("&Clear All"));
    // Both lists share one popup menu. The lambda captures its own list, so the chosen action
    // affects the list that was clicked; dismissing the menu returns null and matches neither
    // branch.
    for (QListWidget* list : {KeyFieldList, UpdateFieldList}) {
        list->setSelectionMode(QAbstractItemView::MultiSelection);
        list->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(list, &QListWidget::customContextMenuRequested, this, [this, list, selectAll, clearAll](QPoint pos) {
            QAction* chosen = FieldListPopup->exec(list->viewport()->mapToGlobal(pos));
            if (chosen == selectAll) {
                list->selectAll();
                if (list->count() > 0) {
                    // The Select flag adds row 0 to the selection without clearing the other rows
                    // selected just above.
                    list->setCurrentRow(0, QItemSelectionModel::Select);
                    list->scrollToTop();
                }
            } else if (chosen == clearAll) {
                list->clearSelection();
            }
        });
        connect(list, &QListWidget::itemSelectionChanged, this, &TUpdateSQLEditForm::SettingsChanged);
    }
    connect(QuoteFields, &QCheckBox::toggled, this, &TUpdateSQLEditForm::SettingsChanged);

    SQLPage = new QWidget(PageControl);
    SQLPage->setObjectName(QStringLiteral("SQLPage"));
    PageControl->addTab(SQLPage, TIconTable::Icon(18), QStringLiteral("SQL"));
    auto* sqlLayout = new QVBoxLayout(SQLPage);
    StatementType = new QGroupBox(QStringLiteral("Statement Type"), SQLPage);
    StatementType->setObjectName(QStringLiteral("StatementType"));
    auto* radios = new QHBoxLayout(StatementType);
    StatementButtons = new QButtonGroup(this);
    const char* captions[] = {"&Update", "&Insert", "&Delete", "&Select"};
    // The button ids 0 to 3 are also the values of StmtIndex: 0 to 2 index SQLText and 3 stands
    // for SQLSelect. The captions must stay in the order in which GenerateSQL fills these.
    for (int i = 0; i < 4; ++i) {
        auto* r = new QRadioButton(QString::fromLatin1(captions[i]), StatementType);
        StatementButtons->addButton(r, i);
        radios->addWidget(r);
    }
    StatementButtons->button(0)->setChecked(true);
    sqlLayout->addWidget(StatementType);
    auto* lblSQL = new QLabel(QStringLiteral("S&QL Text:"), SQLPage);
    sqlLayout->addWidget(lblSQL);
    fraSQL = new TframeecSQL(SQLPage);
    fraSQL->setObjectName(QStringLiteral("fraSQL"));
    fraSQL->SynecSQL->setReadOnly(true);
    lblSQL->setBuddy(fraSQL->SynecSQL);
    sqlLayout->addWidget(fraSQL, 1);

    auto* buttons = new QDialogButtonBox(this);
    btnOK = buttons->addButton(QStringLiteral("&OK"), QDialogButtonBox::AcceptRole);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    btnCancel = buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    // Reads the fields of the same table again, which also puts both lists back to everything
    // selected.
    connect(GetTableFieldsButton, &QPushButton::clicked, this, [this] {
        LoadFields(UpdateTableName->currentText());
        SettingsChanged();
    });
    connect(GenerateButton, &QPushButton::clicked, this, &TUpdateSQLEditForm::GenerateSQL);
    // While setDdb fills the combo, m_loading holds this back; otherwise each intermediate
    // selection would run a field query.
    connect(UpdateTableName, &QComboBox::currentTextChanged, this, [this](const QString& table) {
        if (m_loading)
            return;
        LoadFields(table);
        SettingsChanged();
    });
    connect(StatementButtons, &QButtonGroup::idClicked, this, &TUpdateSQLEditForm::StatementTypeClick);
    connect(PageControl, &QTabWidget::currentChanged, this, &TUpdateSQLEditForm::PageControlChanged);

    // A value left over from an earlier dialog would otherwise trigger a generation on the first
    // page change.
    s_leftSQLPage = false;
    resize(760, 460);
    SettingsChanged();
}

// The database name goes into the SQL as it is, so the caller must pass it already quoted, unlike
// table names, which LoadFields quotes itself.
void TUpdateSQLEditForm::setDdb(const QString& quotedDb)
{
    FDb = quotedDb;
    m_loading = true;
    UpdateTableName->clear();
    UpdateTableName->addItems(firstColumn(QStringLiteral("show tables  from ") + FDb));
    int index = UpdateTableName->count() > 0 ? 0 : -1;
    // MatchFixedString ignores case, so "Orders" finds "orders". A requested table that is missing
    // gives -1 and selects nothing, instead of leaving the first table selected.
    if (!FTable.isEmpty())
        index = UpdateTableName->findText(FTable, Qt::MatchFixedString);
    UpdateTableName->setCurrentIndex(index);
    m_loading = false;
    LoadFields(UpdateTableName->currentText());
    SettingsChanged();
    // Generates at once only when a particular table was asked for and found, which also takes the
    // user straight to the SQL page.
    if (!FTable.isEmpty() && index >= 0)
        GenerateSQL();
}

// Clears both lists before testing the name, so an empty selection leaves no fields of the
// previous table. Both lists get the same fields, all selected, so by default every field serves
// as key and as update field.
void TUpdateSQLEditForm::LoadFields(const QString& table)
{
    KeyFieldList->clear();
    UpdateFieldList->clear();
    if (table.isEmpty())
        return;
    const QStringList fields =
        firstColumn(QStringLiteral("show fields FROM ") + FDb + QLatin1Char('.') + MySQLText::QuoteIdentifier(table));
    for (QListWidget* list : {KeyFieldList, UpdateFieldList}) {
        list->addItems(fields);
        list->selectAll();
    }
}

// Enables the buttons from the table name and the number of rows in the lists; the row counts
// include unselected fields.
void TUpdateSQLEditForm::SettingsChanged()
{
    GetTableFieldsButton->setEnabled(!UpdateTableName->currentText().isEmpty());
    GenerateButton->setEnabled(GetTableFieldsButton->isEnabled() && UpdateFieldList->count() > 0
                               && KeyFieldList->count() > 0);
}

// Takes a snapshot of the options and overwrites all four stored statements, including text that
// StatementTypeClick had saved from the editor.
void TUpdateSQLEditForm::GenerateSQL()
{
    TTableStatementGenerator gen;
    gen.Table = UpdateTableName->currentText();
    gen.KeyFields = selectedItems(KeyFieldList);
    gen.UpdateFields = selectedItems(UpdateFieldList);
    gen.QualifyFields = QuoteFields->isChecked();
    gen.Bind = edBind->text();
    SQLText[0] = gen.UpdateSQL();
    SQLText[1] = gen.InsertSQL();
    SQLText[2] = gen.DeleteSQL();
    SQLSelect = gen.SelectSQL();
    showStatement();
    fraSQL->SynecSQL->setModified(false);
    // Moves on only if there is a next page: from page 0 of 2, 1 < 2 switches to the SQL page,
    // while on page 1, 2 < 2 fails and the page stays.
    if (PageControl->currentIndex() + 1 < PageControl->count())
        PageControl->setCurrentIndex(PageControl->currentIndex() + 1);
}

// The first three statements are kept as lists of lines and joined for display, the SELECT as a
// single string. The modified mark is cleared at the end so that text placed here is not taken for
// an edit by StatementTypeClick.
void TUpdateSQLEditForm::showStatement()
{
    const QString text = StmtIndex == 3 ? SQLSelect : SQLText[StmtIndex].join(QLatin1Char('\n'));
    fraSQL->SynecSQL->setReadOnly(false);
    fraSQL->SynecSQL->SetText(text, false);
    fraSQL->SynecSQL->setReadOnly(true);
    fraSQL->SynecSQL->setModified(false);
}

QString TUpdateSQLEditForm::SQLTextShown() const
{
    return fraSQL->SynecSQL->Text();
}

void TUpdateSQLEditForm::StatementTypeClick(int index)
{
    // Has to run before StmtIndex changes, since the editor still shows the statement being left.
    // Splitting at line breaks is the reverse of the join in showStatement; the SELECT, index 3,
    // is not saved back.
    if (fraSQL->SynecSQL->isModified() && StmtIndex < 3)
        SQLText[StmtIndex] = fraSQL->SynecSQL->Text().split(QLatin1Char('\n'));
    StmtIndex = index;
    showStatement();
}

// The signal reports only the new page, so m_lastPage supplies the one being left. Going from SQL
// to options sets the flag, and going back clears it and regenerates, so changed options reach the
// text without pressing the button.
void TUpdateSQLEditForm::PageControlChanged(int index)
{
    const int left = m_lastPage;
    m_lastPage = index;
    if (left == PageControl->indexOf(FieldsPage) && s_leftSQLPage) {
        s_leftSQLPage = false;
        GenerateSQL();
    } else if (left == PageControl->indexOf(SQLPage)) {
        s_leftSQLPage = true;
    }
}
