/*
 * Lets the user edit metadata filters held as rows of a virtual table, shown as a tree with one
 * parent per database. The first show loads the filter file into the table and then fills the tree
 * and the database box. Each leaf carries its row number, which the handlers use to position the
 * table before they read or change a record. Changes go through FiltersTree, and the tree is then
 * rebuilt from the table so that the row numbers match again. Table, path, schema and session have
 * to be set before the first show.
 */
#include "editor/FormAQBFilter.h"

#include "driver/MyConnection.h"
#include "driver/MyQuery.h"
#include "driver/VirtualTable.h"
#include "session/ErrorReport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

TformAQBFilter::TformAQBFilter(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("formAQBFilter"));
    setWindowTitle(QStringLiteral("AQB filter builder"));
    auto* outer = new QVBoxLayout(this);
    auto* tabs = new QTabWidget(this);
    outer->addWidget(tabs);
    auto* page = new QWidget(tabs);
    tabs->addTab(page, QStringLiteral("&General"));
    auto* pageLayout = new QHBoxLayout(page);

    auto* available = new QGroupBox(QStringLiteral("Available filters"), page);
    auto* al = new QVBoxLayout(available);
    cxGrid1 = new QTreeWidget(available);
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    cxGrid1->setColumnCount(2);
    cxGrid1->setHeaderHidden(true);
    al->addWidget(cxGrid1);
    pageLayout->addWidget(available, 1);

    auto* right = new QVBoxLayout;
    auto* value = new QGroupBox(QStringLiteral("Filter value"), page);
    auto* vl = new QFormLayout(value);
    cxcobocondition = new QComboBox(value);
    cxcobocondition->setObjectName(QStringLiteral("cxcobocondition"));
    // The position of an entry is what gets stored as the condition: 0 for "Starts with", 1 for
    // "Includes", 2 for "Ends with". Reordering the entries would change the meaning of filters
    // already saved.
    cxcobocondition->addItems({QStringLiteral("Starts with"), QStringLiteral("Includes"), QStringLiteral("Ends with")});
    vl->addRow(QStringLiteral("Condition"), cxcobocondition);
    cxchkstatus = new QCheckBox(QStringLiteral("Enable"), value);
    cxchkstatus->setObjectName(QStringLiteral("cxchkstatus"));
    vl->addRow(cxchkstatus);
    cxedValue = new QLineEdit(value);
    cxedValue->setObjectName(QStringLiteral("cxedValue"));
    vl->addRow(QStringLiteral("Value"), cxedValue);
    cxchkExclude = new QCheckBox(QStringLiteral("Exclude"), value);
    cxchkExclude->setObjectName(QStringLiteral("cxchkExclude"));
    vl->addRow(cxchkExclude);
    right->addWidget(value);

    auto* type = new QGroupBox(QStringLiteral("Filter type"), page);
    auto* tl = new QFormLayout(type);
    coboSchemas = new QComboBox(type);
    coboSchemas->setObjectName(QStringLiteral("coboSchemas"));
    tl->addRow(QStringLiteral("Database"), coboSchemas);
    cxcoboType = new QComboBox(type);
    cxcoboType->setObjectName(QStringLiteral("cxcoboType"));
    cxcoboType->addItems({QStringLiteral("Tables"), QStringLiteral("Views")});
    tl->addRow(QStringLiteral("Type"), cxcoboType);
    right->addWidget(type);
    right->addStretch(1);
    pageLayout->addLayout(right);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    cxbtnAddFilters = new QPushButton(QStringLiteral("Add"), this);
    cxbtnAddFilters->setObjectName(QStringLiteral("cxbtnAddFilters"));
    cxbtnDeleteFilters = new QPushButton(QStringLiteral("Delete"), this);
    cxbtnDeleteFilters->setObjectName(QStringLiteral("cxbtnDeleteFilters"));
    cxbtnOk = new QPushButton(QStringLiteral("Save"), this);
    cxbtnOk->setObjectName(QStringLiteral("cxbtnOk"));
    cxbtncancel = new QPushButton(QStringLiteral("&Close"), this);
    cxbtncancel->setObjectName(QStringLiteral("cxbtncancel"));
    for (QPushButton* b : {cxbtnAddFilters, cxbtnDeleteFilters, cxbtnOk, cxbtncancel}) {
        // Push buttons in a QDialog are auto-default, so Enter in the value field would otherwise
        // click one of them.
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    outer->addLayout(buttons);

    connect(cxbtnAddFilters, &QPushButton::clicked, this, &TformAQBFilter::AddClick);
    connect(cxbtnOk, &QPushButton::clicked, this, &TformAQBFilter::SaveClick);
    connect(cxbtnDeleteFilters, &QPushButton::clicked, this, &TformAQBFilter::DeleteClick);
    connect(cxbtncancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(cxGrid1, &QTreeWidget::currentItemChanged, this, [this] { dasoFiltersDataChange(); });
    resize(640, 380);
}

TformAQBFilter::~TformAQBFilter() = default;

// The ShowError hook wins when it is set; otherwise the message goes to the shared error report.
void TformAQBFilter::error(const QString& message)
{
    if (ShowError)
        ShowError(message);
    else
        ShowErrorReport(message);
}

void TformAQBFilter::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A widget gets a show event whenever it becomes visible again, so the flag limits the load to
    // the first one.
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

// Prepares what the handlers rely on, in a fixed order: FiltersTree gets its path and table before
// LoadFile, the table is set up before the load, and the tree is built last from the open table.
// Without a table nothing is done.
void TformAQBFilter::FormShow()
{
    if (!FTableSQL)
        return;
    if (!FiltersTree) {
        FiltersTree = std::make_unique<TMyFilters>();
        FiltersTree->SetPatht(FFilePath);
        FiltersTree->SetTableSQL(FTableSQL);
    }
    TMyFilters::SetupTable(*FTableSQL);
    // A load error is reported but does not stop the dialog, which goes on with whatever rows the
    // table holds.
    try {
        FiltersTree->LoadFile();
    } catch (const EVirtualTableError& e) {
        error(e.Message());
    }
    FTableSQL->Open();
    fillGrid();
    FillSchemaList();
}

void TformAQBFilter::FillSchemaList()
{
    // Clearing first keeps a repeated call from doubling the entries. The two fixed entries need
    // no connection and stay ahead of the server's databases.
    coboSchemas->clear();
    coboSchemas->addItems({TMyFilters::CurrentSchema, TMyFilters::AllSchemas});
    if (FSession && FSession->Connected()) {
        try {
            TMyQuery q(FSession);
            q.SetSQL(QStringLiteral("Show databases "));
            q.Open();
            q.FetchAllRows();
            for (int row = 0; row < q.RecordCount(); ++row)
                coboSchemas->addItem(q.StringValue(row, 0));
        } catch (const std::exception&) {
            // The list keeps its two fixed entries.
        }
    }
    // Preselects the session's database, or the schema given by setSchema when there is no
    // session. MatchFixedString ignores case, so "Shop" finds "shop"; without a match the first
    // entry stays selected.
    const int current = coboSchemas->findText(FSession ? FSession->Database() : FSchema, Qt::MatchFixedString);
    if (current >= 0)
        coboSchemas->setCurrentIndex(current);
}

// Rebuilds the whole tree, since the row numbers in the leaves go stale once records are added or
// removed. selectRow is the table row to select afterwards; -1 matches no row.
void TformAQBFilter::fillGrid(int selectRow)
{
    // With signals blocked, clear() and setCurrentItem() do not run dasoFiltersDataChange, so the
    // controls keep what the user typed through a rebuild.
    const QSignalBlocker block(cxGrid1);
    cxGrid1->clear();
    QHash<QString, QTreeWidgetItem*> groups;
    QTreeWidgetItem* selected = nullptr;
    for (int row = 0; row < FTableSQL->RecordCount(); ++row) {
        const QString schema = FTableSQL->Value(row, 0).toString();
        // A missing key yields a null pointer, and the reference puts the new group straight into
        // the hash. Rows 0, 1 and 2 with databases "a", "b" and "a" give group "a" with rows 0 and
        // 2, and group "b" with row 1.
        QTreeWidgetItem*& g = groups[schema];
        if (!g) {
            g = new QTreeWidgetItem(cxGrid1, {schema});
            g->setFirstColumnSpanned(true);
        }
        auto* item = new QTreeWidgetItem(g, {FTableSQL->Value(row, 1).toString(), FTableSQL->Value(row, 4).toString()});
        // Group items get no such number, which is how the handlers tell a database heading from a
        // filter.
        item->setData(0, Qt::UserRole, row);
        if (row == selectRow)
            selected = item;
    }
    cxGrid1->expandAll();
    cxGrid1->resizeColumnToContents(0);
    if (selected)
        cxGrid1->setCurrentItem(selected);
}

void TformAQBFilter::dasoFiltersDataChange()
{
    QTreeWidgetItem* item = cxGrid1->currentItem();
    if (!item || !item->data(0, Qt::UserRole).isValid())
        return;
    const int row = item->data(0, Qt::UserRole).toInt();
    // The field reads below work on the current record, so the table has to be moved first.
    FTableSQL->SetRecNo(row);
    if (FTableSQL->FieldAsString(QStringLiteral("schema")).isEmpty())
        return;
    cxcobocondition->setCurrentIndex(FTableSQL->FieldValue(QStringLiteral("condition")).toInt());
    // findText returns -1 for a text that is not in the list, and that index leaves the box
    // without a selection.
    coboSchemas->setCurrentIndex(coboSchemas->findText(FTableSQL->FieldAsString(QStringLiteral("schema"))));
    cxcoboType->setCurrentIndex(cxcoboType->findText(FTableSQL->FieldAsString(QStringLiteral("type"))));
    cxedValue->setText(FTableSQL->FieldAsString(QStringLiteral("value")));
    // Any non-zero number counts as excluded, while status is on only at 1.
    cxchkExclude->setChecked(FTableSQL->FieldValue(QStringLiteral("exclude")).toInt() != 0);
    cxchkstatus->setChecked(FTableSQL->FieldValue(QStringLiteral("status")).toInt() == 1);
}

void TformAQBFilter::AddClick()
{
    if (cxedValue->text().isEmpty()) {
        error(QStringLiteral("Value field is empty!"));
        return;
    }
    try {
        // False stands for a duplicate and EVirtualTableError for a failure. Both leave the tree
        // alone, with the typed values still in the controls.
        if (!FiltersTree->addFilter(coboSchemas->currentText(), cxcoboType->currentText(), cxedValue->text(),
                                    cxchkstatus->isChecked() ? 1 : 0, cxcobocondition->currentIndex(),
                                    cxchkExclude->isChecked() ? 1 : 0)) {
            if (ShowError)
                ShowError(QStringLiteral("The filter already exists, please update the filter!"));
            else
                QMessageBox::critical(this, windowTitle(), QStringLiteral("The filter already exists, please update the filter!"));
            return;
        }
    } catch (const EVirtualTableError& e) {
        error(e.Message());
        return;
    }
    // Counts on the new filter being the last record: with 5 records after the add, row 4 is
    // selected.
    fillGrid(FTableSQL->RecordCount() - 1);
}

// Database and type are taken from the stored record, not from their boxes, so only value,
// condition, enable and exclude are passed on from the controls.
void TformAQBFilter::SaveClick()
{
    if (cxedValue->text().isEmpty()) {
        error(QStringLiteral("Value field is empty!"));
        return;
    }
    QTreeWidgetItem* item = cxGrid1->currentItem();
    if (!item || !item->data(0, Qt::UserRole).isValid())
        return;
    const int row = item->data(0, Qt::UserRole).toInt();
    FTableSQL->SetRecNo(row);
    const QString schema = FTableSQL->FieldAsString(QStringLiteral("schema"));
    if (schema.isEmpty())
        return;
    try {
        FiltersTree->editfilter(schema, FTableSQL->FieldAsString(QStringLiteral("type")), cxedValue->text(),
                                cxchkstatus->isChecked() ? 1 : 0, cxcobocondition->currentIndex(),
                                cxchkExclude->isChecked() ? 1 : 0);
    } catch (const EVirtualTableError& e) {
        error(e.Message());
    }
    // Runs after a failure as well, so the tree shows what the table holds, with the same row
    // selected again.
    fillGrid(row);
}

// The filter to delete is named by its stored values, so unsaved edits in the controls do not
// change which one goes.
void TformAQBFilter::DeleteClick()
{
    QTreeWidgetItem* item = cxGrid1->currentItem();
    if (!item || !item->data(0, Qt::UserRole).isValid())
        return;
    const int row = item->data(0, Qt::UserRole).toInt();
    FTableSQL->SetRecNo(row);
    const QString schema = FTableSQL->FieldAsString(QStringLiteral("schema"));
    if (schema.isEmpty())
        return;
    try {
        FiltersTree->deleteFilter(schema, FTableSQL->FieldAsString(QStringLiteral("type")),
                                  FTableSQL->FieldAsString(QStringLiteral("value")));
    } catch (const EVirtualTableError& e) {
        error(e.Message());
    }
    fillGrid();
}

// Accept, reject and Escape all end here, which makes it the one place for closing work. The table
// is only closed, not deleted; FiltersTree, which was given that table, is destroyed.
void TformAQBFilter::done(int r)
{
    if (FTableSQL)
        FTableSQL->Close();
    FiltersTree.reset();
    QDialog::done(r);
}
