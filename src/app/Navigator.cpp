/*
 * Shows a server's databases, folders and objects as a tree and turns selections into commands.
 * The model fills the tree through the loader and the name cache, folder by folder as nodes are
 * expanded. SessionConnected() has to run before there is anything to show, and
 * SessionDisconnecting() undoes it. The tree's current node is the shared input: refreshing,
 * filtering, opening and the popup all read it through Selected(). Objects are opened through the
 * hooks in Openers, while a change of database goes to the session and is then announced by a
 * signal.
 */
#include "app/Navigator.h"

#include "app/CatalogueLoader.h"
#include "app/MainActions.h"
#include "app/NavigatorModel.h"
#include "app/NavigatorPopup.h"
#include "app/NavigatorQueries.h"
#include "app/ObjectNameCache.h"
#include "driver/DriverErrors.h"
#include "driver/MyConnection.h"
#include "driver/MyQuery.h"
#include "platform/IconTable.h"
#include "session/ErrorReport.h"

#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

TNavigator::TNavigator(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("Navigator"));
    // The order is fixed: the cache takes the loader, and the model takes both.
    FLoader = new TCatalogueLoader(this);
    FCache = new TObjectNameCache(FLoader, this);
    FModel = new TNavigatorModel(FLoader, FCache, this);

    paFilter = new QWidget(this);
    paFilter->setObjectName(QStringLiteral("paFilter"));
    paFilter->setToolTip(QStringLiteral("Use % as many as you need to filter the object names"));
    spbuFilter = new QToolButton(paFilter);
    spbuFilter->setObjectName(QStringLiteral("spbuFilter"));
    spbuFilter->setText(QStringLiteral("Filter"));
    spbuFilter->setIcon(TIconTable::Icon(298));
    spbuFilter->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    spbuFilter->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    spbuFilter->setToolTip(paFilter->toolTip());
    ediFilter = new QComboBox(paFilter);
    ediFilter->setObjectName(QStringLiteral("ediFilter"));
    ediFilter->setEditable(true);
    // The combo box adds nothing by itself on Enter; ApplyFilter() inserts the pattern at the top
    // and keeps out duplicates.
    ediFilter->setInsertPolicy(QComboBox::NoInsert);
    ediFilter->setMaxCount(20);
    ediFilter->setToolTip(paFilter->toolTip());
    ediFilter->lineEdit()->setPlaceholderText(QStringLiteral("%"));
    spbuFilterInvalid = new QToolButton(paFilter);
    spbuFilterInvalid->setObjectName(QStringLiteral("spbuFilterInvalid"));
    spbuFilterInvalid->setIcon(TIconTable::Icon(5));
    spbuFilterInvalid->setText(QStringLiteral("Apply"));
    spbuFilterInvalid->setToolTip(QStringLiteral("Apply the filter"));
    auto* editRow = new QHBoxLayout;
    editRow->setContentsMargins(0, 0, 0, 0);
    editRow->addWidget(ediFilter, 1);
    editRow->addWidget(spbuFilterInvalid);
    auto* filterLayout = new QVBoxLayout(paFilter);
    filterLayout->setContentsMargins(0, 0, 0, 0);
    filterLayout->setSpacing(2);
    filterLayout->addWidget(spbuFilter);
    filterLayout->addLayout(editRow);
    ediFilter->hide();
    spbuFilterInvalid->hide();

    trvObjects = new QTreeView(this);
    trvObjects->setObjectName(QStringLiteral("trvObjects"));
    trvObjects->setHeaderHidden(true);
    // Lets the view measure one row for all of them, which holds only while every row has the same
    // height.
    trvObjects->setUniformRowHeights(true);
    trvObjects->setEditTriggers(QAbstractItemView::NoEditTriggers);
    trvObjects->setModel(FModel);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(paFilter);
    layout->addWidget(trvObjects, 1);

    connect(spbuFilter, &QToolButton::clicked, this, [this] { ToggleFilter(); });
    connect(spbuFilterInvalid, &QToolButton::clicked, this, [this] { ApplyFilter(); });
    connect(ediFilter->lineEdit(), &QLineEdit::returnPressed, this, [this] { ApplyFilter(); });
    // A folder loads when expanded, and again at its next expansion once collapsed.
    connect(trvObjects, &QTreeView::expanded, this, [this](const QModelIndex& at) {
        if (FModel->canFetchMore(at))
            FModel->fetchMore(at);
    });
    connect(trvObjects, &QTreeView::collapsed, this, [this](const QModelIndex& at) { FModel->MarkStale(at); });
    // A double click opens an object's window and leaves its node as it is (a table's columns
    // stay shown or hidden); on a folder or database it opens or closes the node.
    trvObjects->setExpandsOnDoubleClick(false);
    connect(trvObjects, &QTreeView::doubleClicked, this, [this] { ActivateSelected(); });
    // Enter does what the double click does (see eventFilter).
    trvObjects->installEventFilter(this);
    // Must follow setModel(), which gives the view a new selection model; setting another model
    // later would leave this connection on the old one.
    connect(trvObjects->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { UpdatePopup(); });
    connect(FModel, &QAbstractItemModel::modelReset, this, [this] { UpdatePopup(); });
    // While folders load the tree shows the busy cursor; it keeps painting and answering.
    connect(FModel, &QAbstractItemModel::dataChanged, this, [this] {
        // The cursor is reconsidered only when the model reports changed data, so the change that
        // ends the last load is also what restores the normal cursor.
        if (FLoader->Pending() > 0)
            trvObjects->viewport()->setCursor(Qt::BusyCursor);
        else
            trvObjects->viewport()->unsetCursor();
    });
}

// Nothing is deleted by hand: the loader, cache, model, widgets and popup menu are all created
// with this widget or one of its children as parent.
TNavigator::~TNavigator() = default;

// --- the session ------------------------------------------------------------------------------------

void TNavigator::SessionConnected(TMyConnection* session, const QString& databaseFilterLiteral)
{
    // The session and filter are stored first because rebuild() reads both, and the loader is
    // started before it because rebuild() fetches the root's children at once.
    FSession = session;
    FDatabaseFilter = databaseFilterLiteral;
    FCache->Clear();
    FLoader->Start(session);
    rebuild();
}

void TNavigator::rebuild()
{
    if (!FSession || !FSession->Connected())
        return;
    TNavServer server;
    server.majorVersion = FSession->ServerMajorVersion();
    server.versionNumber = FSession->ServerVersionNumber();
    server.mariaDB = FSession->IsMariaDB();
    FModel->Build(FSession->Server(), FSession->Database(), server, FDatabaseFilter);
    trvObjects->setCurrentIndex(FModel->RootIndex());
    trvObjects->expand(FModel->RootIndex());
    // Expanding the root may already have started the fetch through the expanded handler, but that
    // signal does not come for a node that is already open. Asking canFetchMore() again covers
    // both cases.
    if (FModel->canFetchMore(FModel->RootIndex()))
        FModel->fetchMore(FModel->RootIndex());
}

void TNavigator::SessionDisconnecting()
{
    // Takes things down in the reverse order of SessionConnected(): the model, then the loader,
    // then the cache. With FSession null, rebuild() and setCurrentDatabase() return early until
    // the next connection.
    FModel->Clear();
    FLoader->Stop();
    FCache->Clear();
    FSession = nullptr;
}

void TNavigator::MarkCurrentDatabase(const QString& database)
{
    // Changes only what the tree shows and sends nothing to the session. The popup is updated
    // because its entries depend on the image of the selected database.
    FModel->SetCurrentDatabase(database);
    UpdatePopup();
}

QStringList TNavigator::DatabasesOfTable(TMyConnection* session, const QString& table)
{
    QStringList databases;
    if (!session || !session->Connected() || table.isEmpty())
        return databases;
    // By exact name: "_" and "%" in a name are no patterns, and letter case counts.
    TMyQuery q(session);
    // A failure here stays quiet and yields an empty list, which a caller cannot tell from a table
    // found nowhere. The name is put into the statement as a quoted literal, so no parameters are
    // looked for.
    q.SetErrorEvent(false);
    q.SetParamCheck(false);
    q.SetSQL(NavigatorQueries::DatabasesOfTableSql(table, [session](const QString& v) { return session->QuoteString(v); }));
    try {
        q.Open();
    } catch (const std::exception&) {
        return databases;
    }
    // Column 0 is the database and column 1 the table name. The comparison here is case-sensitive
    // whatever the server matched, so a row for "Orders" is dropped when "orders" was asked for.
    for (int r = 0; q.Active() && r < q.RecordCount(); ++r)
        if (q.StringValue(r, 1) == table)
            databases << q.StringValue(r, 0);
    return databases;
}

// --- commands ----------------------------------------------------------------------------------------

QModelIndex TNavigator::Selected() const
{
    return trvObjects->currentIndex();
}

void TNavigator::Refresh()
{
    const QModelIndex node = Selected();
    if (!node.isValid())
        return;
    // The scope follows the node: the server rebuilds the whole tree, a database reloads each of
    // its folders, and a lazy node reloads itself. For other nodes nothing happens.
    const TNavKind kind = FModel->Kind(node);
    if (kind == TNavKind::Server) {
        rebuild();
    } else if (kind == TNavKind::Database) {
        trvObjects->expand(node);
        // Folders that were closed are opened too, unlike in ReloadDatabaseFolders(), which leaves
        // them closed.
        for (int i = 0; i < FModel->rowCount(node); ++i) {
            const QModelIndex folder = FModel->index(i, 0, node);
            FModel->Reload(folder);
            trvObjects->expand(folder);
        }
    } else if (FModel->IsLazy(node)) {
        FModel->Reload(node);
        trvObjects->expand(node);
    }
}

bool TNavigator::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == trvObjects && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // The keypad's Enter carries KeypadModifier, so that bit is masked out first. Ctrl+Enter
        // and the like go on to the tree, as does Enter when no node is current.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            if (Selected().isValid()) {
                ActivateSelected();
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TNavigator::ReloadDatabaseFolders(const QString& database)
{
    const QModelIndex db = FModel->DatabaseIndex(database);
    if (!db.isValid())
        return;
    // Open folders reload now, while closed ones are only marked and load again at their next
    // expansion, which saves queries for lists nobody is looking at.
    for (int i = 0; i < FModel->rowCount(db); ++i) {
        const QModelIndex folder = FModel->index(i, 0, db);
        if (trvObjects->isExpanded(folder))
            FModel->Reload(folder);
        else
            FModel->MarkStale(folder);
    }
}

void TNavigator::ApplyFilter()
{
    const QString pattern = ediFilter->currentText();
    // Matching is exact and case-sensitive, so "a%" and "A%" are kept as two entries. An empty
    // pattern is not remembered but is still applied below.
    if (!pattern.isEmpty() && ediFilter->findText(pattern, Qt::MatchExactly | Qt::MatchCaseSensitive) < 0)
        ediFilter->insertItem(0, pattern);
    // Set before any reload, so that the lists fetched below already use the new pattern.
    FModel->SetTableFilter(pattern);
    const QModelIndex node = Selected();
    const TNavKind kind = FModel->Kind(node);
    if (node.isValid() && kind == TNavKind::Server) {
        rebuild();
    } else if (node.isValid() && FModel->IsLazy(node)) {
        FModel->Reload(node);
        trvObjects->expand(node);
    } else {
        reloadTableFolders();
    }
}

void TNavigator::reloadTableFolders()
{
    const QModelIndex root = FModel->RootIndex();
    for (int d = 0; d < FModel->rowCount(root); ++d) {
        const QModelIndex db = FModel->index(d, 0, root);
        // Visits the table and view folders of every database but passes over those still
        // NotLoaded, which spares a query for each folder that was never opened.
        for (int f = 0; f < FModel->rowCount(db); ++f) {
            const QModelIndex folder = FModel->index(f, 0, db);
            const TNavKind kind = FModel->Kind(folder);
            if ((kind == TNavKind::TablesFolder || kind == TNavKind::ViewsFolder)
                && folder.data(NavRole::Loaded).toInt() != TNavigatorModel::NotLoaded)
                FModel->Reload(folder);
        }
    }
}

void TNavigator::ChangeCurrentDatabase()
{
    // The node's image decides whether it can be switched to, not a comparison of names;
    // OpenSelected() and UpdatePopup() use the same test.
    const QModelIndex node = Selected();
    if (node.isValid() && FModel->Kind(node) == TNavKind::Database
        && node.data(NavRole::Image).toInt() == NavImage::Database)
        setCurrentDatabase(node);
}

void TNavigator::setCurrentDatabase(const QModelIndex& node)
{
    if (!FSession)
        return;
    const QString database = node.data(NavRole::Name).toString();
    // Both handlers return before the mark and the signal, so after a failed change the tree and
    // the listeners keep the earlier database.
    try {
        FSession->SetDatabase(database);
    } catch (const EAbort&) {
        return; // shown by the session's error handler
    } catch (const EDatabaseError& e) {
        ShowErrorReport(e.Message());
        return;
    }
    MarkCurrentDatabase(database);
    emit CurrentDatabaseChanged(database);
}

bool TNavigator::OpensWindow(TNavKind kind)
{
    // Database is left out on purpose of the toggle in ActivateSelected(): it opens no window, so
    // its node opens or closes.
    switch (kind) {
    case TNavKind::User:
    case TNavKind::Table:
    case TNavKind::View:
    case TNavKind::Procedure:
    case TNavKind::Function:
    case TNavKind::Udf:
    case TNavKind::Trigger:
    case TNavKind::Event:
        return true;
    default:
        return false;
    }
}

void TNavigator::ActivateSelected()
{
    const QModelIndex node = Selected();
    if (!node.isValid())
        return;
    // A folder opens or closes, an object's window opens.
    if (!OpensWindow(FModel->Kind(node)) && FModel->hasChildren(node))
        trvObjects->setExpanded(node, !trvObjects->isExpanded(node));
    // Runs for folders as well, where it does nothing. For a database, one double click therefore
    // both toggles the node and makes that database current.
    OpenSelected();
}

void TNavigator::OpenSelected()
{
    const QModelIndex node = Selected();
    if (!node.isValid())
        return;
    const QString db = node.data(NavRole::Database).toString();
    const QString name = node.data(NavRole::Name).toString();
    // A hook that was not assigned is skipped, so the window may fill in only some of Openers.
    const auto call = [](const auto& hook, const auto&... args) {
        if (hook)
            hook(args...);
    };
    switch (FModel->Kind(node)) {
    case TNavKind::User:
        call(Openers.OpenUser, name, node.data(NavRole::Host).toString());
        break;
    case TNavKind::Table:
        call(Openers.OpenTable, db, name);
        break;
    case TNavKind::View:
        call(Openers.OpenView, db, name);
        break;
    case TNavKind::Procedure:
    case TNavKind::Function:
        // Procedures and functions share one hook; the text shown on the parent node is passed
        // along to tell them apart, so changing that caption changes what the hook receives.
        call(Openers.OpenRoutine, db, node.parent().data().toString(), name);
        break;
    case TNavKind::Udf:
        call(Openers.OpenUdf, name);
        break;
    case TNavKind::Database:
        if (node.data(NavRole::Image).toInt() == NavImage::Database)
            setCurrentDatabase(node);
        break;
    case TNavKind::Trigger:
        call(Openers.OpenTrigger, db, name);
        break;
    case TNavKind::Event:
        call(Openers.OpenEvent, db, name);
        break;
    default:
        break;
    }
}

void TNavigator::ToggleFilter()
{
    // isHidden() reads the box's own flag, while isVisible() would also be false whenever the
    // navigator itself is not on screen. Hiding the row leaves the pattern in force.
    const bool show = ediFilter->isHidden();
    ediFilter->setVisible(show);
    spbuFilterInvalid->setVisible(show);
    if (show)
        ediFilter->setFocus();
}

// --- the popup -------------------------------------------------------------------------------------

void TNavigator::BuildPopup(const std::function<QAction*(const QString& name)>& action)
{
    tbppMenuNav = new QMenu(this);
    tbppMenuNav->setObjectName(QStringLiteral("tbppMenuNav"));
    const QStringList menuItems = NavigatorPopup::MenuItemEntries();
    for (const QString& name : NavigatorMenuActionNames()) {
        QAction* original = action(name);
        if (!original)
            continue;
        QAction* item = original;
        if (menuItems.contains(name)) {
            // The popup's own item: hiding it leaves the action on the main menus.
            item = new QAction(original->icon(), original->text(), tbppMenuNav);
            item->setObjectName(name + QStringLiteral("_nav"));
            item->setEnabled(original->isEnabled());
            // Enabled state and text flow from the original to the copy, and a click flows back
            // through trigger(), so the original's handler does the work. Visibility is not
            // copied, as UpdatePopup() sets it per node.
            connect(original, &QAction::changed, item, [item, original] {
                item->setEnabled(original->isEnabled());
                item->setText(original->text());
            });
            connect(item, &QAction::triggered, original, &QAction::trigger);
        }
        tbppMenuNav->addAction(item);
        FPopupItems.insert(name, item);
    }
    trvObjects->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(trvObjects, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        UpdatePopup();
        // The requested position is in viewport coordinates, so it is mapped from the viewport and
        // not from the tree widget.
        tbppMenuNav->popup(trvObjects->viewport()->mapToGlobal(at));
    });
    UpdatePopup();
}

QAction* TNavigator::PopupItem(const QString& name) const
{
    // Gives null for a name that is not in the popup.
    return FPopupItems.value(name);
}

void TNavigator::UpdatePopup()
{
    // The constructor's connections can call this before BuildPopup() has run, when there are no
    // entries yet. Without a current node the entries keep their last state.
    if (FPopupItems.isEmpty())
        return;
    const QModelIndex node = Selected();
    if (!node.isValid())
        return;
    const int image = node.data(NavRole::Image).toInt();
    const QStringList visible = NavigatorPopup::VisibleEntries(FModel->Kind(node), image);
    for (auto it = FPopupItems.cbegin(); it != FPopupItems.cend(); ++it)
        it.value()->setVisible(visible.contains(it.key()));
    const bool otherDatabase = FModel->Kind(node) == TNavKind::Database && image == NavImage::Database;
    // An entry that is the original action and not a copy is switched here for every menu that
    // shows it.
    if (QAction* change = FPopupItems.value(QStringLiteral("actchangedatabase")))
        change->setEnabled(otherDatabase);
    if (otherDatabase)
        if (QAction* drop = FPopupItems.value(QStringLiteral("actDropProc")))
            drop->setEnabled(true);
}
