/*
 * Collects a table design from several tabs and turns it into one CREATE TABLE statement. The
 * column editors describe a single column at a time; spbuaddClick copies them into m_columns and a
 * matching row of dxtrFields, and those two must stay in step because deletion finds a column by
 * its row number. Design gathers the widgets and m_columns into a plain value, and both the Source
 * page and btnOkClick get their text from it through Statement. Message boxes, the foreign-key
 * picker and the engine question go through replaceable function members, so the logic can run
 * without showing a window.
 */
#include "designers/FormTable.h"

#include "designers/CatalogueLists.h"
#include "designers/ColumnEditors.h"
#include "designers/ConstraintSql.h"
#include "designers/FormForeign.h"
#include "driver/Field.h"
#include "driver/MyConnection.h"
#include "driver/MyQuery.h"
#include "editor/FrameecSQL.h"
#include "session/ErrorReport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

using ColumnEditors::named;

namespace {
const QString Y = QStringLiteral("Y");

// Text of a yes/no cell in the column list: "Y" when set, blank otherwise.
QString flag(bool on)
{
    return on ? Y : QString();
}

}

// Creates the widgets first, then puts them into their starting state, then connects the signals,
// and only then fills the lists from the server. Connecting late matters for the tabs: adding the
// first one already emits currentChanged, which would otherwise reach pacoTablePropertiesChange
// while the Source page does not exist yet.
TfrmTable::TfrmTable(TMyConnection* session, QWidget* parent) : QDialog(parent), m_session(session)
{
    setObjectName(QStringLiteral("frmTable"));
    setWindowTitle(QStringLiteral("Table Properties"));
    ShowError = [](const QString& m) { ShowErrorReport(m); };
    Warn = [this](const QString& m) { QMessageBox::warning(this, windowTitle(), m, QMessageBox::Ok); };
    Confirm = [this](const QString& q) {
        return QMessageBox::question(this, QStringLiteral("Warning !"), q, QMessageBox::Ok | QMessageBox::Cancel)
            == QMessageBox::Ok;
    };
    RunPicker = [](TformForeign& picker) { return picker.exec(); };
    AskEngine = [this](const QString& message, const QString& suggested) {
        QMessageBox box(QMessageBox::Warning, windowTitle(), message, QMessageBox::NoButton, this);
        // Without a suggested engine there is no button for it, and the user can only create
        // without keys or go back to the type.
        QAbstractButton* use = suggested.isEmpty() ? nullptr
                                                   : box.addButton(QStringLiteral("Use %1").arg(suggested), QMessageBox::AcceptRole);
        QAbstractButton* anyway = box.addButton(QStringLiteral("Create without keys"), QMessageBox::DestructiveRole);
        box.addButton(QStringLiteral("Change the type"), QMessageBox::RejectRole);
        box.exec();
        // The test of use comes first because both pointers may be null: with no suggestion and no
        // clicked button, a bare comparison would count as a choice of the suggested engine.
        if (use && box.clickedButton() == use)
            return UseSuggestedEngine;
        // Whatever is not an explicit choice to create, such as closing the box, ends as
        // KeepDesigning, so no table is made by accident.
        return box.clickedButton() == anyway ? CreateAnyway : KeepDesigning;
    };

    auto* layout = new QVBoxLayout(this);
    pacoTableProperties = named(new QTabWidget(this), "pacoTableProperties");
    layout->addWidget(pacoTableProperties);

    // General
    tabGeneral = named(new QWidget(pacoTableProperties), "tabGeneral");
    auto* general = new QFormLayout(tabGeneral);
    edtName = named(new QLineEdit(tabGeneral), "edtName");
    // MySQL allows at most 64 characters in a table name.
    edtName->setMaxLength(64);
    cobodb = named(new QComboBox(tabGeneral), "cobodb");
    coboTableType = named(new QComboBox(tabGeneral), "coboTableType");
    coboRowFormat = named(new QComboBox(tabGeneral), "coboRowFormat");
    coboRowFormat->addItems({QStringLiteral("DEFAULT"), QStringLiteral("DYNAMIC"), QStringLiteral("FIXED"),
                             QStringLiteral("COMPRESSED")});
    meComment = named(new QPlainTextEdit(tabGeneral), "meComment");
    general->addRow(QStringLiteral("Name"), edtName);
    general->addRow(QStringLiteral("Database"), cobodb);
    general->addRow(QStringLiteral("Type"), coboTableType);
    general->addRow(QStringLiteral("Row Format"), coboRowFormat);
    general->addRow(QStringLiteral("Comment"), meComment);
    pacoTableProperties->addTab(tabGeneral, QStringLiteral("  &General"));

    // Columns
    tabColumns = named(new QWidget(pacoTableProperties), "tabColumns");
    auto* columns = new QVBoxLayout(tabColumns);
    auto* editors = new QGridLayout;
    edName = ColumnEditors::NameEdit(tabColumns);
    coboDataType = ColumnEditors::TypeList(tabColumns);
    edLenght = named(new QLineEdit(tabColumns), "edLenght");
    edDefault = named(new QLineEdit(tabColumns), "edDefault");
    edExtraValue = named(new QLineEdit(tabColumns), "edExtraValue");
    const QList<QPair<QString, QWidget*>> boxes = {{QStringLiteral("Name"), edName},
                                                   {QStringLiteral("Data Type"), coboDataType},
                                                   {QStringLiteral("Length"), edLenght},
                                                   {QStringLiteral("Default Value"), edDefault},
                                                   {QStringLiteral("Extra Value"), edExtraValue}};
    ColumnEditors::AddRows(editors, tabColumns, boxes);
    chkPk = named(new QCheckBox(QStringLiteral("Primary Key"), tabColumns), "chkPk");
    chkMandatory = named(new QCheckBox(QStringLiteral("Mandatory"), tabColumns), "chkMandatory");
    chkAutoInc = named(new QCheckBox(QStringLiteral("Auto Increment"), tabColumns), "chkAutoInc");
    chkIndex = named(new QCheckBox(QStringLiteral("Index"), tabColumns), "chkIndex");
    chkforeing = named(new QCheckBox(QStringLiteral("Foreign Key"), tabColumns), "chkforeing");
    chkUnsigned = named(new QCheckBox(QStringLiteral("Unsigned"), tabColumns), "chkUnsigned");
    chkzerofill = named(new QCheckBox(QStringLiteral("Zerofill"), tabColumns), "chkzerofill");
    const QList<QCheckBox*> checks = {chkPk, chkMandatory, chkAutoInc, chkIndex, chkforeing, chkUnsigned, chkzerofill};
    // Fills two columns of four rows, starting at grid column 2. chkIndex (i = 3) lands in row 3,
    // column 2; chkforeing (i = 4) starts the next column at row 0, column 3. Row 4 stays free for
    // the Add and Delete buttons below.
    for (int i = 0; i < checks.size(); ++i)
        editors->addWidget(checks[i], i % 4, 2 + i / 4);
    spbuadd = named(new QToolButton(tabColumns), "spbuadd");
    spbuadd->setText(QStringLiteral("Add"));
    spbuadd->setToolTip(QStringLiteral("Add field"));
    spbuDelete = named(new QToolButton(tabColumns), "spbuDelete");
    spbuDelete->setText(QStringLiteral("Delete"));
    spbuDelete->setToolTip(QStringLiteral("Delete selected fields"));
    editors->addWidget(spbuadd, 4, 2);
    editors->addWidget(spbuDelete, 4, 3);
    editors->setColumnStretch(1, 1);
    columns->addLayout(editors);
    dxtrFields = named(new QTreeWidget(tabColumns), "dxtrFields");
    dxtrFields->setRootIsDecorated(false);
    dxtrFields->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // The list only displays m_columns. A cell edited in place would change the text on screen but
    // not the column that goes into the statement.
    dxtrFields->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dxtrFields->setHeaderLabels({"Name", "DataType", "Key", "Mandatory", "Index", "Length", "Default",
                                 "Auto Increment", "Foreign Key", "Extra Values", "Unsigned", "Zerofill"});
    dxtrFields->header()->setStretchLastSection(false);
    dxtrFields->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    columns->addWidget(dxtrFields, 1);
    pacoTableProperties->addTab(tabColumns, QStringLiteral("  &Columns"));

    // Partitions
    tabPartitions = named(new QWidget(pacoTableProperties), "tabPartitions");
    auto* parts = new QFormLayout(tabPartitions);
    cxcoboPartType = named(new QComboBox(tabPartitions), "cxcoboPartType");
    cxcoboPartType->addItems({QStringLiteral("none"), QStringLiteral("range"), QStringLiteral("list"),
                              QStringLiteral("hash"), QStringLiteral("key")});
    cxtextExpression = named(new QLineEdit(tabPartitions), "cxtextExpression");
    cxspCount = named(new QSpinBox(tabPartitions), "cxspCount");
    cxspCount->setRange(1, 8192);
    cxmemoValue = named(new QPlainTextEdit(tabPartitions), "cxmemoValue");
    parts->addRow(QStringLiteral("Partitioning type"), cxcoboPartType);
    parts->addRow(QStringLiteral("Expression"), cxtextExpression);
    parts->addRow(QStringLiteral("Partition count"), cxspCount);
    parts->addRow(QStringLiteral("Value"), cxmemoValue);
    pacoTableProperties->addTab(tabPartitions, QStringLiteral("Partitions"));

    // Source
    tabSource = named(new QWidget(pacoTableProperties), "tabSource");
    auto* source = new QVBoxLayout(tabSource);
    source->setContentsMargins(0, 0, 0, 0);
    fraSQL = named(new TframeecSQL(tabSource), "fraSQL");
    fraSQL->SynecSQL->setReadOnly(true);
    source->addWidget(fraSQL);
    pacoTableProperties->addTab(tabSource, QStringLiteral("  &Source"));

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    btnOk = named(new QPushButton(QStringLiteral("&Ok"), this), "btnOk");
    btnCancel = named(new QPushButton(QStringLiteral("&Cancel"), this), "btnCancel");
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);
    resize(760, 560);

    // Partitioning came with 5.1; the version is read whole (10.11 is newer than 5.1).
    m_partitions = m_session && m_session->ServerVersionNumber() >= 50100;
    pacoTableProperties->setTabVisible(pacoTableProperties->indexOf(tabPartitions), m_partitions);
    // Both calls bring the enabled states in line with the empty editors and the partition type
    // "none", since no signal has fired to do it.
    resetEditors();
    cxcoboPartTypeClick();

    connect(btnOk, &QPushButton::clicked, this, [this] { btnOkClick(); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(spbuadd, &QToolButton::clicked, this, [this] { spbuaddClick(); });
    connect(spbuDelete, &QToolButton::clicked, this, &TfrmTable::spbuDeleteClick);
    // activated and the clicked signals below fire for user actions only. Code that calls
    // setCurrentIndex or setChecked therefore does not run these handlers and must set dependent
    // widgets itself, as resetEditors and chkforeingClick do.
    connect(coboDataType, &QComboBox::activated, this, &TfrmTable::coboDataTypeClick);
    connect(chkPk, &QCheckBox::clicked, this, &TfrmTable::chkPkClick);
    connect(chkforeing, &QCheckBox::clicked, this, &TfrmTable::chkforeingClick);
    connect(cxcoboPartType, &QComboBox::activated, this, &TfrmTable::cxcoboPartTypeClick);
    connect(pacoTableProperties, &QTabWidget::currentChanged, this, &TfrmTable::pacoTablePropertiesChange);

    fillEngines();
    FormShow();
    edtName->setFocus();
}

// Offers the engines whose Support value is YES or DEFAULT. If the query throws, the error is
// swallowed and the list keeps what was read so far, possibly nothing, so the dialog still opens.
void TfrmTable::fillEngines()
{
    // The engines the server offers; MyISAM first chosen as before, else the server's default.
    QString preferred;
    try {
        TMyQuery q(m_session);
        q.SetParamCheck(false);
        q.SetSQL(TTableDesignSql::Engines());
        q.Open();
        for (q.First(); !q.Eof(); q.Next()) {
            const QString support = q.FieldByName(QStringLiteral("Support")).AsString();
            if (support != QLatin1String("YES") && support != QLatin1String("DEFAULT"))
                continue;
            const QString engine = q.FieldByName(QStringLiteral("Engine")).AsString();
            coboTableType->addItem(engine);
            if (support == QLatin1String("DEFAULT") && preferred.isEmpty())
                preferred = engine;
        }
    } catch (const std::exception&) {
    }
    const int myisam = coboTableType->findText(QStringLiteral("MyISAM"));
    // findText returns -1 when the default engine is unknown or not in the list; qMax turns that
    // into 0, the first entry. On an empty list index 0 selects nothing.
    coboTableType->setCurrentIndex(myisam >= 0 ? myisam : qMax(0, coboTableType->findText(preferred)));
}

// Clearing first lets the method run again without doubling the names. Database names are compared
// without letter case, so a session on "Shop" finds the entry "shop". If nothing matches, the
// combo box stays on its first entry, which Qt selects when items are added to an empty box.
void TfrmTable::FormShow()
{
    cobodb->clear();
    cobodb->addItems(CatalogueLists::FirstColumn(m_session, QStringLiteral("Show databases ")));
    const QString current = m_session ? m_session->Database() : QString();
    for (int i = 0; i < cobodb->count(); ++i)
        if (cobodb->itemText(i).compare(current, Qt::CaseInsensitive) == 0)
            cobodb->setCurrentIndex(i);
}

// Returns the column editors to the state before a data type is chosen: the boxes that depend on
// the type are disabled until coboDataTypeClick enables them. Runs at start and after each added
// column.
void TfrmTable::resetEditors()
{
    edName->clear();
    edLenght->clear();
    edDefault->clear();
    coboDataType->setCurrentIndex(-1);
    for (QCheckBox* c : {chkPk, chkMandatory, chkAutoInc, chkIndex, chkforeing, chkUnsigned, chkzerofill}) {
        c->setChecked(false);
        // Enables all of them first, which undoes the locks set by chkPkClick, chkforeingClick and
        // the bool type; chkAutoInc is then disabled again below because it needs a suitable type.
        c->setEnabled(true);
    }
    edExtraValue->clear();
    edExtraValue->setEnabled(false);
    edLenght->setEnabled(false);
    edDefault->setEnabled(false);
    chkAutoInc->setEnabled(false);
    // The clause belongs to the column just added; kept, it could be mistaken for that of the next
    // one.
    foreign.clear();
}

// Enables the editors that make sense for the chosen type. The rules are asked by the row number
// in the list, not by the type's name, so the order of coboDataType has to match the numbering
// that TTableDesignSql::Enabled expects.
void TfrmTable::coboDataTypeClick()
{
    const int type = coboDataType->currentIndex();
    // bool is handled by name before the rules are asked: it locks all the option boxes, including
    // the key and index boxes that the rules below do not touch.
    if (coboDataType->currentText() == QLatin1String("bool")) {
        for (QCheckBox* c : {chkPk, chkMandatory, chkforeing, chkIndex, chkAutoInc, chkUnsigned, chkzerofill})
            c->setEnabled(false);
        return;
    }
    const auto apply = ColumnEditors::SetRuleEnabled;
    apply(edLenght, TTableDesignSql::Enabled(TTableDesignSql::Length, type, false));
    apply(edDefault, TTableDesignSql::Enabled(TTableDesignSql::Default, type, false));
    apply(chkAutoInc, TTableDesignSql::Enabled(TTableDesignSql::AutoIncrement, type, false));
    apply(edExtraValue, TTableDesignSql::Enabled(TTableDesignSql::Values, type, false));
    apply(chkUnsigned, TTableDesignSql::Enabled(TTableDesignSql::UnsignedZerofill, type, false));
    apply(chkzerofill, TTableDesignSql::Enabled(TTableDesignSql::UnsignedZerofill, type, false));
}

// A primary key column cannot be null, so Mandatory is ticked and locked; a disabled box still
// reports its tick, and spbuaddClick reads it as notNull. Foreign Key is locked because this
// dialog treats the two as exclusive. Unticking unlocks both but leaves Mandatory ticked.
void TfrmTable::chkPkClick()
{
    if (chkPk->isChecked()) {
        chkMandatory->setChecked(true);
        chkMandatory->setEnabled(false);
        chkforeing->setEnabled(false);
    } else {
        chkMandatory->setEnabled(true);
        chkforeing->setEnabled(true);
    }
}

// Ticking the box locks the options that do not go with a foreign key, then asks the picker for
// the clause. Unticking forgets the clause and unlocks them again.
void TfrmTable::chkforeingClick()
{
    if (!chkforeing->isChecked()) {
        foreign.clear();
        for (QCheckBox* c : {chkPk, chkMandatory, chkAutoInc, chkIndex})
            c->setEnabled(true);
        return;
    }
    chkPk->setChecked(false);
    chkPk->setEnabled(false);
    chkMandatory->setEnabled(false);
    chkMandatory->setChecked(false);
    chkAutoInc->setEnabled(false);
    chkAutoInc->setChecked(false);
    chkIndex->setEnabled(false);
    // The index is ticked and locked, since InnoDB needs one on the referencing column.
    chkIndex->setChecked(true);

    TformForeign picker(m_session, this);
    // The picker starts from the name and database as they stand now; a later change to either
    // does not alter the clause already stored in foreign.
    picker.setDField(edName->text());
    picker.setDDB(cobodb->currentText());
    const QString clause = RunPicker(picker) == QDialog::Accepted ? picker.Clause() : QString();
    if (clause.isEmpty()) {
        // Cancelling and confirming without a usable clause are treated alike. setChecked emits no
        // clicked signal, so the method calls itself to run the unticked branch; as the box is now
        // clear, that call returns without opening the picker again.
        chkforeing->setChecked(false);
        chkforeingClick();
        return;
    }
    foreign = clause;
}

// Matches the partition editors to the type: "none" disables them all, "range" and "list" take an
// expression and written values, "hash" and "key" take an expression and a count.
void TfrmTable::cxcoboPartTypeClick()
{
    const QString kind = cxcoboPartType->currentText();
    const bool any = kind != QLatin1String("none");
    cxtextExpression->setEnabled(any);
    cxspCount->setEnabled(any);
    if (kind == QLatin1String("range") || kind == QLatin1String("list")) {
        cxmemoValue->setEnabled(true);
        // Overrides the general setting above, because range and list partitions are spelled out
        // in the value box and a separate count has no use.
        cxspCount->setEnabled(false);
    } else {
        // Clearing as well as disabling keeps values typed for range or list out of the design,
        // since Design reads the box even when it is disabled.
        cxmemoValue->clear();
        cxmemoValue->setEnabled(false);
        cxspCount->setEnabled(any);
    }
}

// Checks the editors, then appends the column to m_columns and to the tree. A refusal returns
// before anything is changed, so the typed values stay for correction.
bool TfrmTable::spbuaddClick()
{
    const QString name = edName->text();
    if (coboDataType->currentText() == QLatin1String("varchar") && edLenght->text().isEmpty()) {
        Warn(QStringLiteral("The varchar field most have a size !! "));
        return false;
    }
    for (const TDesignColumn& c : std::as_const(m_columns)) {
        // MySQL column names ignore letter case, so "ID" is refused when "id" is already there.
        if (c.name.compare(name, Qt::CaseInsensitive) == 0) {
            Warn(QStringLiteral("The name already exists "));
            return false;
        }
    }
    if (name.isEmpty()) {
        Warn(QStringLiteral("The field needs a name "));
        return false;
    }
    TDesignColumn c;
    c.name = name;
    // With no type chosen the index is -1 and the type is stored as an empty string.
    c.type = coboDataType->currentIndex() >= 0 ? coboDataType->currentText() : QString();
    c.primaryKey = chkPk->isChecked();
    c.notNull = chkMandatory->isChecked();
    c.index = chkIndex->isChecked();
    c.autoIncrement = chkAutoInc->isChecked();
    c.isUnsigned = chkUnsigned->isChecked();
    c.zerofill = chkzerofill->isChecked();
    c.length = edLenght->text();
    // The typed text is converted for the statement, while the tree row below shows it as it was
    // entered.
    c.defaultValue = TColumnDefault::FromTyped(edDefault->text());
    // The clause is taken only while the box is ticked, and must be copied before resetEditors
    // empties foreign.
    c.foreignKey = chkforeing->isChecked() ? foreign : QString();
    c.extraValues = edExtraValue->text();
    m_columns << c;
    // The new row goes to the end, like the entry in m_columns, so both have the same index. The
    // tree is not sorted; turning sorting on would break that match. The brackets around the extra
    // values are for display only: 'a','b' is stored as typed and shown as ('a','b').
    auto* item = new QTreeWidgetItem(dxtrFields,
                                     {c.name, c.type, flag(c.primaryKey), flag(c.notNull), flag(c.index), c.length,
                                      edDefault->text(), flag(c.autoIncrement), c.foreignKey,
                                      c.extraValues.isEmpty() ? QString() : QLatin1Char('(') + c.extraValues + QLatin1Char(')'),
                                      flag(c.isUnsigned), flag(c.zerofill)});
    dxtrFields->setCurrentItem(item);
    resetEditors();
    edName->setFocus();
    return true;
}

// Removes the selected rows together with their entries in m_columns. An empty selection returns
// without asking.
void TfrmTable::spbuDeleteClick()
{
    const QList<QTreeWidgetItem*> selected = dxtrFields->selectedItems();
    if (selected.isEmpty() || !Confirm(QStringLiteral("Delete selected fields?")))
        return;
    QTreeWidgetItem* current = dxtrFields->currentItem();
    // The row above the current one is to become current afterwards. For row 0, or with no current
    // row, this gives -1 and nothing is chosen.
    const int before = current ? dxtrFields->indexOfTopLevelItem(current) - 1 : -1;
    QTreeWidgetItem* focus = before >= 0 ? dxtrFields->topLevelItem(before) : nullptr;
    // A selected neighbour is about to be deleted itself, so its pointer must not be used after
    // the loop.
    if (focus && focus->isSelected())
        focus = nullptr;
    dxtrFields->setUpdatesEnabled(false);
    for (QTreeWidgetItem* item : selected) {
        // The index is looked up anew for each item and before the delete, because every removal
        // shifts the rows below. With rows 1 and 3 of four selected, row 1 goes first, the other
        // is then found at 2, and entry 2 of the shortened m_columns is the right one.
        m_columns.removeAt(dxtrFields->indexOfTopLevelItem(item));
        delete item;
    }
    dxtrFields->setUpdatesEnabled(true);
    if (focus) {
        dxtrFields->setCurrentItem(focus);
        focus->setSelected(true);
    }
}

// Takes a snapshot of the widgets without checking it. Values half typed in the column editors are
// not part of it; only columns added with spbuaddClick count.
TDesignTable TfrmTable::Design() const
{
    TDesignTable t;
    t.database = cobodb->currentText();
    t.name = edtName->text();
    t.engine = coboTableType->currentText();
    t.rowFormat = coboRowFormat->currentText();
    t.comment = meComment->toPlainText();
    t.columns = m_columns;
    t.partitionType = cxcoboPartType->currentText();
    t.partitionExpression = cxtextExpression->text();
    t.partitionValues = cxmemoValue->toPlainText();
    t.partitionCount = cxspCount->value();
    return t;
}

// Builds the text anew on each call, so it follows the latest state of the widgets. Without a
// session the last argument is false.
QString TfrmTable::Statement() const
{
    return TTableDesignSql::CreateTable(Design(), m_partitions, m_session && m_session->NoBackslashEscapes());
}

// Refreshes the statement when the Source page comes to the front; other pages return at once, as
// does a design without columns.
void TfrmTable::pacoTablePropertiesChange(int index)
{
    if (pacoTableProperties->widget(index) != tabSource || m_columns.isEmpty())
        return;
    // The lock is lifted only for this replacement. The page has to end read-only, because text
    // edited here would have no effect: btnOkClick builds its own statement from the design.
    fraSQL->SynecSQL->setReadOnly(false);
    fraSQL->SynecSQL->SetText(Statement(), false);
    fraSQL->SynecSQL->setReadOnly(true);
}

// Runs in stages that each may stop it: the name, the columns, the engine question, then the
// server. Only after the statement succeeded are the created names stored and the dialog closed.
bool TfrmTable::btnOkClick()
{
    const TDesignTable t = Design();
    if (t.name.isEmpty()) {
        Warn(QStringLiteral("The table needs a name "));
        return false;
    }
    if (t.columns.isEmpty()) {
        Warn(QStringLiteral("The table needs at least one field."));
        return false;
    }
    // The server would accept the clauses and keep no key: the user chooses before it runs.
    const int foreignKeys = int(std::count_if(t.columns.cbegin(), t.columns.cend(),
                                              [](const TDesignColumn& c) { return !c.foreignKey.isEmpty(); }));
    // The engines on offer are passed along so that the suggestion can be chosen with this server
    // in mind.
    QStringList engines;
    for (int i = 0; i < coboTableType->count(); ++i)
        engines << coboTableType->itemText(i);
    const TConstraintSql::TEngineQuestion question = TConstraintSql::ForeignKeyEngineQuestion(t.engine, foreignKeys, engines);
    if (question.Ask) {
        switch (AskEngine(question.Message, question.Suggested)) {
        case UseSuggestedEngine:
            // AskEngine can be replaced, so this answer may arrive without a suggestion; then
            // there is no engine to switch to and nothing is run.
            if (question.Suggested.isEmpty())
                return false;
            // Changing the combo box is enough: t still holds the old engine, but Statement()
            // below reads the widgets again. Later only the database and name are taken from t,
            // and those have not changed.
            coboTableType->setCurrentText(question.Suggested);
            break;
        case CreateAnyway:
            break;
        case KeepDesigning:
            // Leads the user straight to the engine list, the setting that has to change.
            pacoTableProperties->setCurrentWidget(tabGeneral);
            coboTableType->setFocus();
            return false;
        }
    }
    // On failure ShowError is handed over for the report, and the dialog stays open with the whole
    // design intact for another try.
    if (!ColumnEditors::Run(m_session, Statement(), ShowError))
        return false;
    m_createdDb = t.database;
    m_createdTable = t.name;
    accept();
    return true;
}
