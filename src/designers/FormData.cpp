/*
 * Shows one table or view in a window of tabs: data, columns, foreign keys, triggers, partitions
 * and the CREATE script. Open starts the data page; the other pages load when first shown, and an
 * empty list or script is what marks them as not loaded. Catalogue queries share the session with
 * the data grid, so each is preceded by a canUseSession test and skipped when the session is not
 * free. Column changes set tableChange, which makes the data page rebuild itself when it is next
 * shown, or at once if it is in front. Dialogs and questions go through replaceable callbacks.
 */
#include "designers/FormData.h"

#include "backup/MyDump.h"
#include "data/FrameData.h"
#include "data/FramecxList.h"
#include "data/MySQLFK.h"
#include "designers/FormAlterTable.h"
#include "designers/FormConstraintManager.h"
#include "designers/FormIndexManager.h"
#include "designers/FormTrgMgr.h"
#include "designers/TableWindowSql.h"
#include "driver/Field.h"
#include "driver/MyConnection.h"
#include "driver/MyQuery.h"
#include "driver/MySQLText.h"
#include "editor/FrameecSQL.h"
#include "platform/RegistryHelpers.h"
#include "platform/SettingsKeys.h"
#include "session/ErrorReport.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QTabWidget>
#include <QTableView>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
// The vertical layout set here is required by the callers, which add their widgets through the
// page's layout().
QWidget* page(QTabWidget* tabs, const QString& name, const QString& caption)
{
    auto* w = new QWidget(tabs);
    w->setObjectName(name);
    auto* l = new QVBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    tabs->addTab(w, caption);
    return w;
}

// An empty hint falls back to the caption. Actions that need a selection are created disabled and
// are switched on by the selection handlers.
QAction* item(QToolBar* bar, const QString& name, const QString& caption, bool enabled,
              const QString& hint = QString())
{
    QAction* a = bar->addAction(caption);
    a->setObjectName(name);
    a->setToolTip(hint.isEmpty() ? caption : hint);
    a->setEnabled(enabled);
    return a;
}

// The page must already have a layout, so it has to come from page().
TframecxList* list(QWidget* page, const QString& name, const QList<QPair<QString, int>>& columns)
{
    auto* f = new TframecxList(page);
    f->setObjectName(name);
    for (const auto& [caption, width] : columns)
        f->AddColumn(caption, width);
    page->layout()->addWidget(f);
    return f;
}

// Runs a catalogue query whose text carries only literals made by the session.
std::unique_ptr<TMyQuery> open(TMyConnection* session, const QString& sql)
{
    auto q = std::make_unique<TMyQuery>(session);
    // Parameter checking is switched off before the text is set: the values are already quoted
    // into the SQL and there is nothing to bind.
    q->SetParamCheck(false);
    q->SetSQL(sql);
    q->Open();
    return q;
}

// NULL and an empty string both come back as empty text, so a column default of NULL looks the
// same as a default of ''.
QString text(TMyQuery& q, int col)
{
    return q.Fields()[col].IsNull() ? QString() : q.Fields()[col].AsString();
}

// Restores the cursor on every way out of a scope, including an exception. Qt stacks override
// cursors, so nested use is fine as long as each set is matched by one restore.
struct WaitCursor {
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};
}

TformData::TformData(TMyConnection* session, bool view, const QString& database, const QString& name,
                     QWidget* parent)
    : QWidget(parent), m_session(session), m_view(view), FDb(database), FTable(name),
      m_defaultTable(TTableWindowSql::QualifiedName(database, name))
{
    setObjectName(QStringLiteral("formData"));
    // The window deletes itself when closed, so it must be created with new, and a pointer to it
    // must not be used after that.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(TTableWindowSql::Caption(view, database, name));
    // Confirm and ShowError may be replaced by the owner but are called without a test, so they
    // must not be left empty.
    Confirm = [this](const QString& question) {
        return QMessageBox::question(this, windowTitle(), question, QMessageBox::Yes | QMessageBox::No)
            == QMessageBox::Yes;
    };
    ShowError = [](const QString& message) { ShowErrorReport(message); };

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    pacoTabs = new QTabWidget(this);
    pacoTabs->setObjectName(QStringLiteral("pacoTabs"));
    layout->addWidget(pacoTabs);

    tabData = page(pacoTabs, QStringLiteral("tabData"), QStringLiteral("  D&ata"));
    FraData = new TframeData(tabData);
    FraData->setObjectName(QStringLiteral("FraData"));
    FraData->setConnection(session);
    tabData->layout()->addWidget(FraData);
    lblrecord = new QLabel(tabData);
    lblrecord->setObjectName(QStringLiteral("lblrecord"));
    lblrecord->setFrameShape(QFrame::Panel);
    tabData->layout()->addWidget(lblrecord);
    connect(FraData, &TframeData::currentRecordChanged, this,
            [this](int recNo, int count) { lblrecord->setText(TTableWindowSql::RecordText(recNo, count)); });

    tabColumns = page(pacoTabs, QStringLiteral("tabColumns"), QStringLiteral("  &Columns"));
    TBToolbarColumns = new QToolBar(tabColumns);
    TBToolbarColumns->setObjectName(QStringLiteral("TBToolbarColumns"));
    TBToolbarColumns->setToolButtonStyle(Qt::ToolButtonTextOnly);
    tabColumns->layout()->addWidget(TBToolbarColumns);
    tbiAddField = item(TBToolbarColumns, QStringLiteral("tbiAddField"), QStringLiteral("Add Field"), !view);
    tbiEditField = item(TBToolbarColumns, QStringLiteral("tbiEditField"), QStringLiteral("Edit Field"), false);
    tbiDropField = item(TBToolbarColumns, QStringLiteral("tbiDropField"), QStringLiteral("Drop Field"), false);
    tbiAddIndex = item(TBToolbarColumns, QStringLiteral("tbiAddIndex"), QStringLiteral("Add index"), false,
                       QStringLiteral("Add column index"));
    tbiRefresh = item(TBToolbarColumns, QStringLiteral("tbiRefresh"), QStringLiteral("Refresh"), true);
    fraColumns = list(tabColumns, QStringLiteral("fraColumns"),
                      {{QStringLiteral("Field"), 150}, {QStringLiteral("Type"), 80}, {QStringLiteral("Key"), 50},
                       {QStringLiteral("Null"), 50}, {QStringLiteral("Default"), 100}, {QStringLiteral("Extra"), 100}});

    tabForeing = page(pacoTabs, QStringLiteral("tabForeing"), QStringLiteral("F&oreign Keys"));
    TBToolbar2 = new QToolBar(tabForeing);
    TBToolbar2->setObjectName(QStringLiteral("TBToolbar2"));
    TBToolbar2->setToolButtonStyle(Qt::ToolButtonTextOnly);
    tabForeing->layout()->addWidget(TBToolbar2);
    tbiAddConstraint = item(TBToolbar2, QStringLiteral("tbiAddConstraint"), QStringLiteral("Add foreign key"), true);
    tbiDropConstraint = item(TBToolbar2, QStringLiteral("tbiDropConstraint"), QStringLiteral("Drop foreign key"), false);
    fradxConstraints = list(tabForeing, QStringLiteral("fradxConstraints"),
                            {{QStringLiteral("Name"), 60}, {QStringLiteral("Comments"), 150}});

    // Without a session the version is 0, and the two version tests below decide on that value.
    const int version = session ? session->ServerVersionNumber() : 0;
    tabTriggers = page(pacoTabs, QStringLiteral("tabTriggers"), QStringLiteral("&Triggers"));
    TBToolbar1 = new QToolBar(tabTriggers);
    TBToolbar1->setObjectName(QStringLiteral("TBToolbar1"));
    TBToolbar1->setToolButtonStyle(Qt::ToolButtonTextOnly);
    tabTriggers->layout()->addWidget(TBToolbar1);
    TbiAddTrigger = item(TBToolbar1, QStringLiteral("TbiAddTrigger"), QStringLiteral("Add trigger"), true);
    TbiEditTrigger = item(TBToolbar1, QStringLiteral("TbiEditTrigger"), QStringLiteral("Edit trigger"), false);
    TbiDropTrigger = item(TBToolbar1, QStringLiteral("TbiDropTrigger"), QStringLiteral("Drop trigger"), false);
    TbiRefreshTriggers = item(TBToolbar1, QStringLiteral("TbiRefreshTriggers"), QStringLiteral("Refresh"), true);
    fradxTriggers = list(tabTriggers, QStringLiteral("fradxTriggers"),
                         {{QStringLiteral("Name"), 100}, {QStringLiteral("Event"), 45}, {QStringLiteral("Timing"), 45},
                          {QStringLiteral("Created"), 60}});
    // The page is built in any case and only hidden, so code that uses its list or actions never
    // meets a null pointer.
    pacoTabs->setTabVisible(pacoTabs->indexOf(tabTriggers), HasTriggers(version));

    tabPartitions = page(pacoTabs, QStringLiteral("tabPartitions"), QStringLiteral("Partitions"));
    fraPartitions = list(tabPartitions, QStringLiteral("fraPartitions"),
                         {{QStringLiteral("Name"), 60}, {QStringLiteral("Type"), 45}, {QStringLiteral("Rows"), 45},
                          {QStringLiteral("Comments"), 150}});
    pacoTabs->setTabVisible(pacoTabs->indexOf(tabPartitions), HasPartitions(version));

    tabScript = page(pacoTabs, QStringLiteral("tabScript"), QStringLiteral("  &Script"));
    frameecSQL = new TframeecSQL(tabScript);
    frameecSQL->setObjectName(QStringLiteral("frameecSQL"));
    frameecSQL->SyntAnalyzer->setLanguageName(QStringLiteral("MySQL  CREATE SQL"));
    frameecSQL->SynecSQL->setReadOnly(true);
    tabScript->layout()->addWidget(frameecSQL);

    // A view keeps the columns page for reading, but loses the toolbar that changes columns and
    // the foreign key page.
    if (m_view) {
        pacoTabs->setTabVisible(pacoTabs->indexOf(tabForeing), false);
        TBToolbarColumns->setVisible(false);
    }

    connect(pacoTabs, &QTabWidget::currentChanged, this, &TformData::pacoTabsChange);
    connect(tbiRefresh, &QAction::triggered, this, &TformData::DescTable);
    connect(tbiDropField, &QAction::triggered, this, &TformData::DropSelectedFields);
    connect(tbiAddField, &QAction::triggered, this, [this] { AlterField(QString()); });
    connect(tbiEditField, &QAction::triggered, this, [this] {
        // Several selected: the last selected one.
        const QStringList names = fraColumns->SelectedNames();
        // This test is essential: last() needs a non-empty list, and an empty name passed to
        // AlterField would mean adding a column.
        if (!names.isEmpty())
            AlterField(names.last());
    });
    connect(tbiDropConstraint, &QAction::triggered, this, &TformData::DropSelectedForeignKeys);
    connect(TbiDropTrigger, &QAction::triggered, this, &TformData::DropSelectedTriggers);
    connect(TbiRefreshTriggers, &QAction::triggered, this, &TformData::LoadTriggerList);
    connect(tbiAddIndex, &QAction::triggered, this, [this] {
        if (!stillExists())
            return;
        TformIndexManager dialog(m_session, this);
        dialog.Preset(FDb, FTable, fraColumns->SelectedNames());
        // A set callback takes the place of the modal loop, so the dialog can be driven without
        // the user.
        if (IndexManagerShown)
            IndexManagerShown(dialog);
        else
            dialog.exec();
        // The dialog's result is not examined, so the window refreshes even after a cancel. The
        // emptied script is rebuilt when its page is next shown.
        setScript(QString());
        DescTable();
    });
    connect(tbiAddConstraint, &QAction::triggered, this, [this] {
        if (!stillExists())
            return;
        TformConstraintManager dialog(m_session, this);
        // With the foreign key kind, Preset selects this table as the one that receives the key;
        // the user still picks the table it points to.
        dialog.Preset(FDb, TConstraintSql::ForeignKey, FTable);
        if (ConstraintManagerShown)
            ConstraintManagerShown(dialog);
        else
            dialog.exec();
        setScript(QString());
        LoadForeignKeyList();
    });
    connect(TbiAddTrigger, &QAction::triggered, this, [this] { EditTrigger(QString()); });
    connect(TbiEditTrigger, &QAction::triggered, this, [this] {
        // The selected names are fetched once, before the first EditTrigger call reloads the list
        // and clears the selection. The dialogs open one after another.
        for (const QString& name : fradxTriggers->SelectedNames())
            EditTrigger(name);
    });
    connect(fraColumns->cxtrData, &QTreeWidget::itemSelectionChanged, this, &TformData::updateColumnActions);
    connect(fradxConstraints->cxtrData, &QTreeWidget::itemSelectionChanged, this, [this] {
        tbiDropConstraint->setEnabled(!fradxConstraints->cxtrData->selectedItems().isEmpty());
    });
    connect(fradxTriggers->cxtrData, &QTreeWidget::itemSelectionChanged, this, [this] {
        TbiDropTrigger->setEnabled(!fradxTriggers->cxtrData->selectedItems().isEmpty());
        TbiEditTrigger->setEnabled(TbiDropTrigger->isEnabled());
    });
    connect(FraData, &TframeData::opened, this, [this](int columns) {
        // A result without columns has nothing to attach keys or lookups to.
        if (columns <= 0)
            return;
        FraData->GetDefaultColumns(keyColumns());
        // Lookups are built once per set of grid columns, not on each refresh; ReloadData resets
        // the flag when it discards the columns.
        if (!m_view && !m_lookupsBuilt)
            createfk();
    });
}

TformData::~TformData() = default;

// Uses the session without a null test, so callers must have passed canUseSession first.
QString TformData::literal(const QString& value) const
{
    return m_session->QuoteString(value);
}

// The data frame runs on this same connection, and a MySQL connection handles one statement at a
// time, so nothing else may be sent while the frame is busy.
bool TformData::canUseSession() const
{
    return m_session && m_session->Connected() && !FraData->busy();
}

// Returns the primary key columns joined by semicolons, for example id;lang for a key over two
// columns. No primary key, an unavailable session and a failed query all give an empty string, and
// the failure is not shown.
QString TformData::keyColumns()
{
    if (!canUseSession())
        return QString();
    try {
        auto q = open(m_session, TTableWindowSql::PrimaryKeyColumns(literal(FDb), literal(FTable)));
        QStringList cols;
        for (q->First(); !q->Eof(); q->Next())
            cols << text(*q, 0);
        return cols.join(QLatin1Char(';'));
    } catch (const std::exception&) {
        return QString();
    }
}

// Also serves as the second half of ReloadData, so every setting here must bear being applied
// again. The frame is configured fully before the query starts.
void TformData::Open()
{
    m_opened = true;
    FraData->setDExpTable(FTable);
    FraData->setDSQL(QStringLiteral("select * from ") + m_defaultTable);
    FraData->setDIsTableView(true);
    FraData->setDBestFit(ReadUserBool(opt::ColumnsBestFit, true, OptionsKey));
    FraData->setDTABLENAME(m_defaultTable);
    FraData->EnableCxGridSort();
    FraData->EnableFilter();
    if (m_view) {
        FraData->setDVIEW(FTable);
        FraData->setDReadOnly(true);
        // The actions are looked up by name and may be absent, hence the pointer test.
        for (const char* name : {"actadvFilter", "actDeleteRecords"})
            if (QAction* a = FraData->action(QString::fromLatin1(name)))
                a->setEnabled(false);
        FraData->ExecViewSQL();
    } else {
        // The limit is enabled before the query runs and initialised after it; a view goes through
        // ExecViewSQL and uses neither step.
        FraData->EnableLimit();
        FraData->ExecSQL();
        FraData->InitLimit();
    }
}

void TformData::createfk()
{
    // Set before the tests below, so an attempt that ends early because of the option or a busy
    // session is not repeated until ReloadData clears the flag.
    m_lookupsBuilt = true;
    ValueListForFK = ReadUserBool(opt::ValueListForForeingKeys, false, OptionsKey);
    if (!ValueListForFK || !canUseSession())
        return;
    m_lookups = ApplyForeignKeyLookups(FraData->tableView(), FTable, FDb, m_session);
    // The session is tested each time a delegate asks, not now, because the grid may be busy by
    // the time a lookup is needed.
    for (TFKLookupDelegate* d : m_lookups)
        d->CanQuery = [this] { return canUseSession(); };
}

// Loads a page only while it is empty. A table without foreign keys or triggers is therefore
// queried again on each visit to that page, which also picks up ones added meanwhile.
void TformData::pacoTabsChange(int index)
{
    QWidget* tab = pacoTabs->widget(index);
    if (tab == tabColumns && fraColumns->Count() == 0)
        DescTable();
    else if (tab == tabForeing && fradxConstraints->Count() == 0)
        LoadForeignKeyList();
    else if (tab == tabTriggers && fradxTriggers->Count() == 0)
        LoadTriggerList();
    else if (tab == tabPartitions && fraPartitions->Count() == 0)
        LoadPartitionList();
    else if (tab == tabScript && frameecSQL->SynecSQL->Text().isEmpty())
        ShowTableScript();
    else if (tab == tabData && tableChange)
        ReloadData();
}

void TformData::DescTable()
{
    if (!canUseSession())
        return;
    WaitCursor wait;
    // Clearing comes after the session test, so a busy session leaves the old rows in place
    // instead of an empty list.
    fraColumns->Clear();
    try {
        auto q = open(m_session, QStringLiteral("DESC ") + m_defaultTable);
        for (q->First(); !q->Eof(); q->Next()) {
            const QString key = text(*q, 3);
            // Only PRI and MUL have images of their own; UNI and columns without a key share 39.
            const int image = key == QLatin1String("PRI") ? 41 : key == QLatin1String("MUL") ? 110 : 39;
            // DESC returns Null as field 2 and Key as field 3, while the list shows Key first, so
            // the two are swapped here.
            fraColumns->AddRow({text(*q, 0), text(*q, 1), key, text(*q, 2), text(*q, 4), text(*q, 5)}, image);
        }
    } catch (const std::exception& e) {
        ShowError(QString::fromUtf8(e.what()));
    }
    // Clearing the list dropped the selection, so the actions that depend on it must be switched
    // off again, also after an error.
    updateColumnActions();
}

void TformData::updateColumnActions()
{
    const bool any = !fraColumns->cxtrData->selectedItems().isEmpty();
    tbiDropField->setEnabled(any && !m_view);
    tbiAddIndex->setEnabled(any && !m_view);
    tbiEditField->setEnabled(any && !m_view);
}

// An empty name adds a column, any other name changes that one. Nothing is reloaded unless the
// dialog was accepted.
void TformData::AlterField(const QString& column)
{
    if (m_view || !canUseSession())
        return;
    TfrmAlterTable dialog(m_session, this);
    dialog.setDTable(FDb, FTable);
    dialog.setDField(column);
    // False means the column no longer exists, so the displayed list is out of date and is read
    // again.
    if (!dialog.FormShow()) {
        DescTable();
        return;
    }
    const int result = AlterTableShown ? AlterTableShown(dialog) : dialog.exec();
    if (result != QDialog::Accepted)
        return;
    StructureReload();
    if (StructureChanged)
        StructureChanged(FDb, FTable);
}

void TformData::StructureReload()
{
    if (m_view)
        return;
    DescTable();
    // Emptied first because ShowTableScript does nothing when the session is busy; the empty text
    // then makes the page build the script on its next visit, rather than keep the old one.
    setScript(QString());
    ShowTableScript();
    // An empty list needs no reload, since it is loaded when its page is shown.
    if (fradxConstraints->Count() > 0)
        LoadForeignKeyList();
    // If the data page is not in front, the flag keeps the reload pending until pacoTabsChange
    // sees that page.
    tableChange = true;
    if (pacoTabs->currentWidget() == tabData)
        ReloadData();
}

void TformData::LoadForeignKeyList()
{
    if (!canUseSession())
        return;
    WaitCursor wait;
    fradxConstraints->Clear();
    try {
        auto q = open(m_session, TTableWindowSql::ForeignKeyColumns(literal(FDb), literal(FTable)));
        // All rows are collected before grouping, because a key over several columns arrives as
        // several rows: a two-column key is two rows here but one line in the list.
        QList<TTableWindowSql::FkColumn> rows;
        for (q->First(); !q->Eof(); q->Next())
            rows.append({text(*q, 0), text(*q, 1), text(*q, 2), text(*q, 3), text(*q, 4)});
        for (const auto& key : TTableWindowSql::GroupForeignKeys(rows))
            fradxConstraints->AddRow({key.name, key.definition}, 136);
    } catch (const std::exception& e) {
        ShowError(QString::fromUtf8(e.what()));
    }
    // The reload removed the selection, so there is nothing left to drop.
    tbiDropConstraint->setEnabled(false);
}

// Copies one field per list column, in order, so the query must return at least as many fields as
// the list has columns: Name, Event, Timing and Created for triggers. The caller checks the
// session.
void TformData::fillList(TframecxList* target, const QString& sql, int image)
{
    WaitCursor wait;
    target->Clear();
    try {
        auto q = open(m_session, sql);
        const int columns = target->cxtrData->columnCount();
        for (q->First(); !q->Eof(); q->Next()) {
            QStringList texts;
            for (int c = 0; c < columns; ++c)
                texts << text(*q, c);
            target->AddRow(texts, image);
        }
    } catch (const std::exception& e) {
        ShowError(QString::fromUtf8(e.what()));
    }
}

void TformData::LoadTriggerList()
{
    if (!canUseSession())
        return;
    fillList(fradxTriggers, TTableWindowSql::TriggerList(literal(FDb), literal(FTable)), 171);
    TbiDropTrigger->setEnabled(false);
    TbiEditTrigger->setEnabled(false);
}

void TformData::EditTrigger(const QString& name)
{
    // Existence is checked only for a new trigger, where this table is preset in the dialog.
    if (!canUseSession() || (name.isEmpty() && !stillExists()))
        return;
    TformTrgMgr dialog(m_session, this);
    dialog.setDdb(FDb);
    if (name.isEmpty()) {
        dialog.setDTable(FTable);
    } else {
        dialog.setDTgrName(name);
        dialog.setDEditTgr(true);
    }
    if (TrgMgrShown)
        TrgMgrShown(dialog);
    else
        dialog.exec();
    // Runs after a cancel as well, since the dialog's result is not used.
    LoadTriggerList();
}

void TformData::LoadPartitionList()
{
    if (!canUseSession())
        return;
    fillList(fraPartitions, TTableWindowSql::PartitionList(literal(FDb), literal(FTable)), 303);
}

void TformData::ShowTableScript()
{
    if (!canUseSession())
        return;
    WaitCursor wait;
    try {
        TMyDump dump;
        dump.SetConnection(m_session);
        dump.SetDatabase(FDb);
        // Tables and views are both requested, so the same code scripts either; the name list
        // narrows the dump to this one object.
        dump.SetObjects(TMyDumpObjects(doTables) | doViews);
        dump.Options().GenerateHeader = false;
        dump.Options().UseExtSyntax = false;
        dump.Options().AddDrop = !m_view;
        dump.SetTableNameList({MySQLText::QuoteIdentifier(FTable)});
        dump.Backup();
        // Replaced only after Backup returns, so an exception leaves the previous script standing.
        // Messages collected by the dump are shown in addition to the script.
        setScript(dump.SQL().join(QLatin1Char('\n')));
        if (!dump.Messages().isEmpty())
            ShowError(dump.Messages().join(QLatin1Char('\n')));
    } catch (const std::exception& e) {
        ShowError(QString::fromUtf8(e.what()));
    }
}

void TformData::setScript(const QString& text)
{
    // The memo is read-only for the user; the window writes it.
    frameecSQL->SynecSQL->setReadOnly(false);
    frameecSQL->SynecSQL->SetText(text, false);
    frameecSQL->SynecSQL->setReadOnly(true);
}

// Reports each failure and goes on with the next statement. No result is returned, so callers read
// the lists again to see what is really left.
void TformData::runDrops(const QStringList& statements)
{
    for (const QString& sql : statements) {
        try {
            m_session->ExecSQL(sql);
        } catch (const std::exception& e) {
            ShowError(QString::fromUtf8(e.what()));
        }
    }
}

void TformData::DropSelectedFields()
{
    if (m_view || !canUseSession())
        return;
    QStringList statements;
    // All questions are asked before the first statement runs, so each column is confirmed or
    // skipped while the table is still unchanged.
    for (const QString& name : fraColumns->SelectedNames())
        if (Confirm(QStringLiteral("Drop column ") + name + QStringLiteral(" ?")))
            statements << TTableWindowSql::DropColumn(FDb, FTable, name);
    runDrops(statements);
    DescTable();
    setScript(QString());
    ShowTableScript();
    // Set as soon as one drop was confirmed, even if the server refused it; the cost is at most
    // one extra reload of the data page.
    if (!statements.isEmpty())
        tableChange = true;
}

void TformData::DropSelectedForeignKeys()
{
    if (!canUseSession())
        return;
    QStringList statements;
    for (const QString& name : fradxConstraints->SelectedNames())
        if (Confirm(QStringLiteral("Drop constraint ") + name + QStringLiteral(" ?")))
            statements << TTableWindowSql::DropForeignKey(FDb, FTable, name);
    runDrops(statements);
    setScript(QString());
    LoadForeignKeyList();
}

void TformData::DropSelectedTriggers()
{
    if (!canUseSession())
        return;
    // Here each trigger is dropped right after its own question. The database and trigger name are
    // enough, because trigger names are unique within a MySQL database.
    for (const QString& name : fradxTriggers->SelectedNames())
        if (Confirm(QStringLiteral("Drop trigger ") + name + QStringLiteral(" ?")))
            runDrops({TTableWindowSql::DropTrigger(FDb, name)});
    LoadTriggerList();
}

void TformData::ReloadData()
{
    // Cleared first, so the reload is not started again by the next visit to the page.
    tableChange = false;
    QTableView* view = FraData->tableView();
    // The view does not own its delegates, so they are detached before deletion. This must precede
    // clearColumns, because the loop needs the present column count.
    for (int c = 0; c < view->model()->columnCount(); ++c)
        view->setItemDelegateForColumn(c, nullptr);
    for (TFKLookupDelegate* d : m_lookups)
        d->deleteLater();
    FraData->clearColumns();
    m_lookups.clear();
    m_lookupsBuilt = false;
    Open();
}

// The result says whether this window shows the given object, not whether it was refreshed: a
// query already running is left alone and still gives true. Names are compared with case, so
// Orders does not match orders.
bool TformData::RefreshData(const QString& database, const QString& table)
{
    if (database != FDb || table != FTable)
        return false;
    if (FraData->isRunning())
        return true;
    if (m_view)
        FraData->ExecViewSQL();
    else
        FraData->ExecSQL();
    return true;
}

void TformData::RefreshAllSources()
{
    RefreshData(FDb, FTable);
}

// Returns false only when a query succeeded and found nothing. A busy or lost session and a failed
// query count as existing, so a passing problem is not taken for a dropped table.
bool TformData::TableExist()
{
    if (!canUseSession())
        return true;
    try {
        return !open(m_session, TTableWindowSql::TableExists(literal(FDb), literal(FTable)))->IsEmpty();
    } catch (const std::exception&) {
        return true;
    }
}

// Unlike TableExist, this tells the user. It guards the dialogs that preselect this table.
bool TformData::stillExists()
{
    if (TableExist())
        return true;
    // Dropped by another session: the managers would otherwise offer another table.
    ShowError(QStringLiteral("The table %1 no longer exists.").arg(m_defaultTable));
    return false;
}

// Follows the same rule as TableExist: when the server cannot be asked, the answer is true.
bool TformData::DatabaseExist()
{
    if (!canUseSession())
        return true;
    try {
        return !open(m_session, TTableWindowSql::DatabaseExists(literal(FDb)))->IsEmpty();
    } catch (const std::exception&) {
        return true;
    }
}
