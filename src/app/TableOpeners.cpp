// The navigator's openers of tables and views: one window per object, brought to the front
// when opened again.
#include "app/Formppal.h"
#include "app/Navigator.h"
#include "app/NavigatorModel.h"
#include "data/FrameData.h"
#include "designers/FormAlterTable.h"
#include "designers/FormData.h"
#include "designers/FormTable.h"
#include "designers/FormTrgMgr.h"
#include "designers/TableWindowSql.h"
#include "driver/MyConnection.h"
#include "platform/IconTable.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTabWidget>
#include <QTreeView>

// Opens tables, views and the trigger manager from the navigator, runs the creation commands, and
// keeps the open table windows and the navigator in step after a change. OpenTableWindow gives
// each new window a StructureChanged callback that leads to TableStructureChanged, which reloads
// the navigator's folders and the windows on the same table. The functions at the end refresh or
// close windows by walking the list from TableWindows.
void Tformppal::SetupTableOpeners()
{
    Navigator->Openers.OpenTable = [this](const QString& db, const QString& name) { OpenTableWindow(db, name, false); };
    Navigator->Openers.OpenView = [this](const QString& db, const QString& name) { OpenTableWindow(db, name, true); };
    Navigator->Openers.OpenTrigger = [this](const QString& db, const QString& name) {
        if (!MydacSession || !MydacSession->Connected())
            return;
        // The dialog is shown without blocking and deletes itself on close, so its database,
        // trigger name and edit mode are all set before show().
        auto* dialog = new TformTrgMgr(MydacSession, this);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->setDdb(db);
        dialog->setDTgrName(name);
        dialog->setDEditTgr(true);
        dialog->show();
    };
    SetupTableDesigner();
}

// Returns the window for the table or view, or null when none is open and the session is closed.
// The qualified name is the key: equal table names in two databases get separate windows.
TformData* Tformppal::OpenTableWindow(const QString& database, const QString& name, bool view)
{
    const QString quoted = TTableWindowSql::QualifiedName(database, name);
    const auto showsTable = [&quoted](QWidget* w) {
        const auto* doc = qobject_cast<TformData*>(w);
        return doc && doc->DefaultTable() == quoted;
    };
    // Searching first lets an open window come forward even without a connection.
    if (QWidget* shown = BringDocumentToFront(showsTable))
        return static_cast<TformData*>(shown);
    if (!MydacSession || !MydacSession->Connected())
        return nullptr;
    // With no current database, the table's own becomes the current one and is marked in the
    // navigator. A failure here is passed over, because the window is given the database
    // explicitly.
    if (MydacSession->Database().isEmpty()) {
        try {
            MydacSession->SetDatabase(database);
            MarkCurrentDatabaseNode(database);
        } catch (const std::exception&) {
        }
    }
    auto* doc = new TformData(MydacSession, view, database, name);
    doc->FraData->setSshTunnel(FSSH);
    doc->StructureChanged = [this](const QString& db, const QString& table) { TableStructureChanged(db, table); };
    QMdiSubWindow* sub = mdiArea->addSubWindow(doc);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    sub->setWindowTitle(doc->windowTitle());
    sub->showMaximized();
    EditMenuFollows(sub);  // its grid cells, form fields and script text
    // Opened last, when the tunnel, the structure callback and the subwindow are already in place.
    doc->Open();
    return doc;
}

// --- the table designer -------------------------------------------------------------------------

void Tformppal::SetupTableDesigner()
{
    // "New table": the designer; the new table's database then shows it in its Tables folder.
    SetActionHandler(QStringLiteral("actNewTable"), [this] {
        if (!currentdb())
            return;
        TfrmTable dialog(MydacSession, this);
        // The array and the loop bound belong together: four icons for pages 0 to 3, in page
        // order. A new page needs a change in both.
        const int images[] = {24, 39, 302, 18};
        for (int page = 0; page < 4; ++page)
            dialog.pacoTableProperties->setTabIcon(page, TIconTable::Icon(images[page]));
        if (dialog.exec() != QDialog::Accepted)
            return;
        TNavigatorModel* model = Navigator->Model();
        // The dialog reports where the table was created, which need not be the database selected
        // in the navigator. A database the tree does not show needs no refresh.
        const QModelIndex dbNode = model->DatabaseIndex(dialog.CreatedDatabase());
        if (!dbNode.isValid())
            return;
        trvObjects->expand(dbNode);
        const QModelIndex tables = model->ChildByText(dbNode, QStringLiteral("Tables"));
        if (tables.isValid()) {
            model->Reload(tables);
            trvObjects->expand(tables);
        }
    });
    // "New column" on a table's Columns folder: the column dialog for that table.
    SetActionHandler(QStringLiteral("actNewCclumn"), [this] {
        const QModelIndex node = Navigator->Selected();
        // The command acts on a Columns folder only, since it takes both the database and the
        // table from that node.
        if (!node.isValid() || Navigator->Model()->Kind(node) != TNavKind::ColumnsFolder)
            return;
        const QString db = node.data(NavRole::Database).toString(), table = node.data(NavRole::Table).toString();
        TfrmAlterTable dialog(MydacSession, this);
        dialog.setDTable(db, table);
        // FormShow runs first, and when it returns false the dialog is not executed and nothing is
        // reloaded.
        if (dialog.FormShow() && dialog.exec() == QDialog::Accepted)
            TableStructureChanged(db, table);
    });
    // "New" runs the creation command of the selected node's kind.
    SetActionHandler(QStringLiteral("actNewObj"), [this] {
        const QModelIndex node = Navigator->Selected();
        if (!node.isValid())
            return;
        static const QHash<TNavKind, QString> commands = {
            {TNavKind::Server, QStringLiteral("actAddDatabase")},  {TNavKind::UsersFolder, QStringLiteral("actaddUser")},
            {TNavKind::TablesFolder, QStringLiteral("actNewTable")}, {TNavKind::ViewsFolder, QStringLiteral("actNewView")},
            {TNavKind::ProceduresFolder, QStringLiteral("actNewProc")},
            {TNavKind::FunctionsFolder, QStringLiteral("actNewFunction")},
            {TNavKind::TriggersFolder, QStringLiteral("actNewTrigger")}, {TNavKind::UdfsFolder, QStringLiteral("actNewUdf")},
            {TNavKind::IndexFolder, QStringLiteral("actIndex")},     {TNavKind::ColumnsFolder, QStringLiteral("actNewCclumn")},
            {TNavKind::EventsFolder, QStringLiteral("actNewEvent")}};
        // A kind missing from the map yields an empty string and nothing runs. An EventsFolder
        // node, for example, gives "actNewEvent", which RunAction then starts by name.
        const QString command = commands.value(Navigator->Model()->Kind(node));
        if (!command.isEmpty())
            RunAction(command);
    });
}

// Refreshes what shows the table's structure: its Columns and Index folders in the navigator, then
// its open windows. A table absent from the tree gives invalid indexes, which skip the folders but
// not the windows.
void Tformppal::TableStructureChanged(const QString& database, const QString& table)
{
    TNavigatorModel* model = Navigator->Model();
    const QModelIndex tables = model->ChildByText(model->DatabaseIndex(database), QStringLiteral("Tables"));
    const QModelIndex node = tables.isValid() ? model->ChildByText(tables, table) : QModelIndex();
    for (const QString& folder : {QStringLiteral("Columns"), QStringLiteral("Index")}) {
        const QModelIndex f = node.isValid() ? model->ChildByText(node, folder) : QModelIndex();
        // Only a folder whose Loaded value is 2 is reloaded; one with another value is left as it
        // is.
        if (f.isValid() && f.data(NavRole::Loaded).toInt() == 2)
            model->Reload(f);
    }
    // Windows opened as views are left out, even when the database and name match.
    for (TformData* doc : TableWindows())
        if (doc->Ddb() == database && doc->DTable() == table && !doc->IsView())
            doc->StructureReload();
}

// --- walks over the open table windows ------------------------------------------------------------

QList<TformData*> Tformppal::TableWindows() const
{
    // The result is a separate list, so callers can close windows while walking it without
    // disturbing the MDI area's own list.
    QList<TformData*> out;
    for (QMdiSubWindow* sub : mdiArea->subWindowList())
        if (auto* doc = qobject_cast<TformData*>(sub->widget()))
            out << doc;
    return out;
}

// The refresh happens inside the search: RefreshData is called on table windows until one accepts
// the database and table, and that one comes to the front. Returns false when none did.
bool Tformppal::RefreshTableWindow(const QString& database, const QString& table)
{
    return BringDocumentToFront([&](QWidget* w) {
        auto* doc = qobject_cast<TformData*>(w);
        return doc && doc->RefreshData(database, table);
    }) != nullptr;
}

void Tformppal::RefreshAllTableWindows()
{
    for (TformData* doc : TableWindows())
        doc->RefreshAllSources();
}

// Closes by database and name alone; unlike TableStructureChanged it makes no exception for views.
// The document's parent is its subwindow, and closing that deletes both.
void Tformppal::CloseTableWindowsOf(const QString& database, const QString& table)
{
    for (TformData* doc : TableWindows())
        if (doc->Ddb() == database && doc->DTable() == table)
            doc->parentWidget()->close();
}

// Each window is asked whether its table still exists, so this suits changes whose affected tables
// are not known by name.
void Tformppal::CloseOrphanTableWindows()
{
    for (TformData* doc : TableWindows())
        if (!doc->TableExist())
            doc->parentWidget()->close();
}

// The same walk at database level: a window goes when its database no longer exists, whichever
// table it shows.
void Tformppal::CloseWindowsOfMissingDatabases()
{
    for (TformData* doc : TableWindows())
        if (!doc->DatabaseExist())
            doc->parentWidget()->close();
}
