/*
 * Keeps the navigator's tree of nodes and fills it piece by piece from catalogue statements that
 * answer later. When a view expands a folder, canFetchMore and fetchMore lead to request, which
 * files the loader's id against the node in FRequests. finished takes that id out again, turns the
 * rows into child nodes and hands them to replaceChildren, which tells the views. FRequests holds
 * raw pointers, so an id has to leave it before its node is destroyed. Build comes first: without
 * a root the model is empty and nothing can load.
 */
#include "app/NavigatorModel.h"

#include "app/CatalogueLoader.h"
#include "platform/IconTable.h"
#include "app/ObjectNameCache.h"

#include <QFont>

// Model indexes carry a raw pointer to a node. Children are held by unique_ptr, so a node's
// address stays the same when the vector around it moves.
struct TNavigatorModel::Node {
    TNavKind kind = TNavKind::Server;
    QString text;
    int image = 0;
    int state = NavState::None;
    QString database; ///< the database the node belongs to
    QString table;    ///< the table of a Columns/Index folder and of their children
    QString name;     ///< the object's own name
    QString host;     ///< accounts
    Node* parent = nullptr;
    // Position in the parent's children. indexOf trusts it without searching, so it must be set
    // again whenever the list changes.
    int row = 0;
    int level = 0;
    int load = NotLoaded;
    // Id of the statement under way, 0 when there is none.
    quint64 request = 0;
    std::vector<std::unique_ptr<Node>> children;
};

namespace {

using NodePtr = std::unique_ptr<TNavigatorModel::Node>;

} // namespace

TNavigatorModel::TNavigatorModel(TCatalogueLoader* loader, TObjectNameCache* cache, QObject* parent)
    : QAbstractItemModel(parent)
    , FLoader(loader)
    , FCache(cache)
{
    // Having the model as context ends the connection with it, so the lambda cannot run on a
    // destroyed model.
    connect(FLoader, &TCatalogueLoader::Finished, this, [this](const TCatalogueResult& r) { finished(r); });
}

// Defined here, where Node is complete: unique_ptr cannot delete an incomplete type.
TNavigatorModel::~TNavigatorModel() = default;

// Creates the root alone, in state NotLoaded, so its first expansion asks for the databases. The
// table filter is not touched and carries over to the new tree.
void TNavigatorModel::Build(const QString& server, const QString& currentDatabase, const TNavServer& info,
                            const QString& databaseFilterLiteral)
{
    beginResetModel();
    // Pending ids go before the old root does; a late answer would otherwise write into a
    // destroyed node.
    FRequests.clear();
    FServer = info;
    FCurrentDatabase = currentDatabase;
    FDatabaseFilter = databaseFilterLiteral;
    FRoot = std::make_unique<Node>();
    FRoot->kind = TNavKind::Server;
    FRoot->text = QStringLiteral("MySQL Server[") + server + QLatin1Char(']');
    FRoot->image = NavImage::Server;
    FRoot->state = NavState::None;
    endResetModel();
}

void TNavigatorModel::Clear()
{
    beginResetModel();
    FRequests.clear();
    FRoot.reset();
    FCurrentDatabase.clear();
    endResetModel();
}

void TNavigatorModel::SetCurrentDatabase(const QString& database)
{
    // Stored even when there is no root or no database has loaded yet, because makeDatabase
    // compares names with it when the list arrives.
    FCurrentDatabase = database;
    if (!FRoot)
        return;
    for (const auto& child : FRoot->children) {
        if (child->kind != TNavKind::Database)
            continue;
        // With "a" current and "b" passed in, a goes from 138 to 1 and b from 1 to 138, and only
        // these two rows are repainted. A name that is not in the list leaves no database marked.
        const int image = child->text == database ? NavImage::CurrentDatabase : NavImage::Database;
        if (child->image == image)
            continue;
        child->image = image;
        child->state = image;
        const QModelIndex at = indexOf(child.get());
        emit dataChanged(at, at);
    }
}

QModelIndex TNavigatorModel::RootIndex() const
{
    return FRoot ? createIndex(0, 0, FRoot.get()) : QModelIndex();
}

// Searches only the children already loaded and never starts a load; the comparison is
// case-sensitive and the first match wins.
QModelIndex TNavigatorModel::ChildByText(const QModelIndex& parent, const QString& text) const
{
    const Node* node = nodeOf(parent);
    if (!node)
        return QModelIndex();
    for (const auto& child : node->children)
        if (child->text == text)
            return indexOf(child.get());
    return QModelIndex();
}

bool TNavigatorModel::IsLazy(const QModelIndex& index) const
{
    const Node* node = nodeOf(index);
    return node && IsLazyKind(node->kind);
}

// An invalid index gives Server as well, so a caller that must tell it from the root has to test
// the index first.
TNavKind TNavigatorModel::Kind(const QModelIndex& index) const
{
    const Node* node = nodeOf(index);
    return node ? node->kind : TNavKind::Server;
}

// The children stay visible; only the state falls back, which makes canFetchMore answer true again
// while the loader is active. A folder that is still loading is left alone.
void TNavigatorModel::MarkStale(const QModelIndex& folder)
{
    Node* node = nodeOf(folder);
    if (node && IsLazyKind(node->kind) && node->load == Loaded)
        node->load = NotLoaded;
}

void TNavigatorModel::Reload(const QModelIndex& folder)
{
    Node* node = nodeOf(folder);
    if (!node || !IsLazyKind(node->kind))
        return;
    // Dropping the old id makes finished ignore the earlier answer, so when two reloads overlap
    // only the last one fills the folder.
    if (node->request)
        FRequests.remove(node->request);
    node->request = 0;
    node->load = NotLoaded;
    // With the loader inactive this returns at once, and the folder keeps its old children and
    // stays NotLoaded.
    request(node);
}

// --- the model ------------------------------------------------------------------------------------

TNavigatorModel::Node* TNavigatorModel::nodeOf(const QModelIndex& index) const
{
    // The pointer is good only while its node lives. An index kept across a reload of the folder
    // above it points at a destroyed child and must not be used.
    return index.isValid() ? static_cast<Node*>(index.internalPointer()) : nullptr;
}

QModelIndex TNavigatorModel::indexOf(const Node* node) const
{
    return node ? createIndex(node->row, 0, const_cast<Node*>(node)) : QModelIndex();
}

QModelIndex TNavigatorModel::index(int row, int column, const QModelIndex& parent) const
{
    if (column != 0 || row < 0)
        return QModelIndex();
    // The invalid parent has a single child, the server root at row 0.
    if (!parent.isValid())
        return row == 0 && FRoot ? createIndex(0, 0, FRoot.get()) : QModelIndex();
    const Node* node = nodeOf(parent);
    if (!node || row >= int(node->children.size()))
        return QModelIndex();
    return createIndex(row, 0, node->children[size_t(row)].get());
}

QModelIndex TNavigatorModel::parent(const QModelIndex& child) const
{
    const Node* node = nodeOf(child);
    // The root's parent is null, for which indexOf gives the invalid index, Qt's sign for the top
    // level.
    return node ? indexOf(node->parent) : QModelIndex();
}

int TNavigatorModel::rowCount(const QModelIndex& parent) const
{
    if (!parent.isValid())
        return FRoot ? 1 : 0;
    if (parent.column() != 0)
        return 0;
    const Node* node = nodeOf(parent);
    return node ? int(node->children.size()) : 0;
}

int TNavigatorModel::columnCount(const QModelIndex&) const
{
    return 1;
}

bool TNavigatorModel::hasChildren(const QModelIndex& parent) const
{
    if (!parent.isValid())
        return FRoot != nullptr;
    const Node* node = nodeOf(parent);
    if (!node)
        return false;
    // Folders keep their expander: expanding one again reloads it.
    return IsLazyKind(node->kind) || node->kind == TNavKind::Table || !node->children.empty();
}

QVariant TNavigatorModel::data(const QModelIndex& index, int role) const
{
    const Node* node = nodeOf(index);
    if (!node)
        return QVariant();
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return node->text;
    case Qt::DecorationRole:
        return TIconTable::Icon(node->image);
    case Qt::FontRole:
        // The bold font follows the image, so changing the image in SetCurrentDatabase is enough
        // to change both.
        if (node->kind == TNavKind::Database && node->image == NavImage::CurrentDatabase) {
            QFont bold;
            bold.setBold(true);
            return bold;
        }
        return QVariant();
    case NavRole::Kind: return int(node->kind);
    case NavRole::Level: return node->level;
    case NavRole::State: return node->state;
    case NavRole::Image: return node->image;
    case NavRole::Database: return node->database;
    case NavRole::Table: return node->table;
    case NavRole::Name: return node->name;
    case NavRole::Host: return node->host;
    case NavRole::Loaded: return node->load;
    default: return QVariant();
    }
}

Qt::ItemFlags TNavigatorModel::flags(const QModelIndex& index) const
{
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

bool TNavigatorModel::canFetchMore(const QModelIndex& parent) const
{
    const Node* node = nodeOf(parent);
    if (!node)
        return false;
    // A table's folders are made locally, so they can be had even while the loader is inactive.
    if (node->kind == TNavKind::Table)
        return node->children.empty();
    // A node in state Loading answers false too, which keeps a view that asks repeatedly from
    // sending the same statement twice.
    return IsLazyKind(node->kind) && node->load == NotLoaded && FLoader->Active();
}

void TNavigatorModel::fetchMore(const QModelIndex& parent)
{
    Node* node = nodeOf(parent);
    if (!node)
        return;
    if (node->kind == TNavKind::Table) {
        if (!node->children.empty())
            return;
        // A table's two folders need no statement of their own.
        std::vector<NodePtr> folders;
        // Parent, row and level are left to replaceChildren. The table's name goes into `table`,
        // from where finished copies it to the columns and indexes below.
        for (TNavKind kind : {TNavKind::ColumnsFolder, TNavKind::IndexFolder}) {
            auto folder = std::make_unique<Node>();
            folder->kind = kind;
            folder->text = NavigatorQueries::FolderText(kind);
            folder->image = NavImage::Folder;
            folder->state = NavState::LazyFolder;
            folder->database = node->database;
            folder->table = node->name;
            folders.push_back(std::move(folder));
        }
        replaceChildren(node, std::move(folders));
        return;
    }
    if (IsLazyKind(node->kind) && node->load == NotLoaded)
        request(node);
}

void TNavigatorModel::request(Node* node)
{
    if (!FLoader->Active())
        return;
    const TNavKind kind = node->kind;
    const QString database = node->database;
    const QString table = node->table;
    const QString filter = kind == TNavKind::TablesFolder || kind == TNavKind::ViewsFolder ? FTableFilter : QString();
    const QString databaseFilter = FDatabaseFilter;
    const TNavServer server = FServer;
    node->load = Loading;
    // The lambda captures copies and not the node, so it still works if the node is removed before
    // the loader calls it.
    node->request = FLoader->Request([=](const NavigatorQueries::Quote& quote) {
        if (kind == TNavKind::Server)
            return NavigatorQueries::Databases(databaseFilter);
        return NavigatorQueries::FolderSql(kind, database, table, filter, server, quote);
    });
    // The loader has to emit Finished after Request has returned, since the id is known to
    // finished only from here on.
    FRequests.insert(node->request, node);
    const QModelIndex at = indexOf(node);
    emit dataChanged(at, at, {NavRole::Loaded});
}

std::unique_ptr<TNavigatorModel::Node> TNavigatorModel::makeDatabase(const QString& name, Node* parent)
{
    auto db = std::make_unique<Node>();
    db->kind = TNavKind::Database;
    db->text = name;
    db->name = name;
    db->database = name;
    db->image = name == FCurrentDatabase ? NavImage::CurrentDatabase : NavImage::Database;
    db->state = db->image;
    db->parent = parent;
    db->level = parent->level + 1;
    int row = 0;
    // These folders get parent, row and level here because replaceChildren gives parents and rows
    // only to the list it receives. Under the root at level 0 the database gets level 1 and its
    // folders level 2; the database's own row is set later by replaceChildren.
    for (TNavKind kind : NavigatorQueries::DatabaseFolders(FServer)) {
        auto folder = std::make_unique<Node>();
        folder->kind = kind;
        folder->text = NavigatorQueries::FolderText(kind);
        folder->image = NavImage::Folder;
        folder->state = NavState::LazyFolder;
        folder->database = name;
        folder->parent = db.get();
        folder->row = row++;
        folder->level = db->level + 1;
        db->children.push_back(std::move(folder));
    }
    return db;
}

void TNavigatorModel::finished(const TCatalogueResult& result)
{
    Node* node = FRequests.take(result.id);
    if (!node)
        return; // a folder reloaded or removed since
    node->request = 0;
    // Set after a failed statement too, so expanding the folder does not repeat it by itself;
    // Reload or MarkStale makes it loadable again.
    node->load = Loaded;
    std::vector<NodePtr> children;
    if (node->kind == TNavKind::Server) {
        QStringList names;
        for (const QStringList& row : result.rows)
            names << row.value(0);
        // A user who may not list databases (or a filter that matched nothing) still sees the
        // session's current database.
        if (names.isEmpty() && !FCurrentDatabase.isEmpty())
            names << FCurrentDatabase;
        // With no rows and "shop" as current database the root gets shop and Users; without a
        // current database it gets Users alone.
        for (const QString& name : std::as_const(names))
            children.push_back(makeDatabase(name, node));
        auto users = std::make_unique<Node>();
        users->kind = TNavKind::UsersFolder;
        users->text = NavigatorQueries::FolderText(TNavKind::UsersFolder);
        users->image = NavImage::UsersFolder;
        users->state = NavState::LazyFolder;
        children.push_back(std::move(users));
    } else {
        const QList<TNavChild> found =
            NavigatorQueries::FolderChildren(node->kind, node->database, result.fields, result.rows, FServer);
        for (const TNavChild& c : found) {
            auto child = std::make_unique<Node>();
            child->kind = c.kind;
            child->text = c.text;
            child->image = c.image;
            child->state = NavState::Object;
            child->database = node->database;
            child->table = node->table;
            child->name = c.name;
            child->host = c.host;
            children.push_back(std::move(child));
        }
        // A failed statement does not show that the objects are gone, so its result stays out of
        // the cache.
        if (result.ok)
            feedCache(node, result.fields, result.rows);
    }
    replaceChildren(node, std::move(children));
    // Emitted after the swap, so a slot finds the new children in place.
    emit FolderLoaded(indexOf(node));
}

void TNavigatorModel::feedCache(const Node* folder, const QStringList& fields, const QList<QStringList>& rows)
{
    if (!FCache)
        return;
    const QString& db = folder->database;
    switch (folder->kind) {
    case TNavKind::TablesFolder:
    case TNavKind::ViewsFolder: {
        if (!FTableFilter.isEmpty())
            return; // a part of the list only
        QStringList tables, views, sequences;
        // The same rows are read once as a Tables folder and once as a Views folder, and all three
        // name lists are set whichever of the two was loaded.
        for (const TNavChild& c : NavigatorQueries::FolderChildren(TNavKind::TablesFolder, db, fields, rows, FServer))
            (c.kind == TNavKind::Sequence ? sequences : tables) << c.name;
        for (const TNavChild& c : NavigatorQueries::FolderChildren(TNavKind::ViewsFolder, db, fields, rows, FServer))
            views << c.name;
        FCache->SetNames(db, TObjectNameCache::Table, tables);
        FCache->SetNames(db, TObjectNameCache::View, views);
        FCache->SetNames(db, TObjectNameCache::Sequence, sequences);
        break;
    }
    case TNavKind::ProceduresFolder:
    case TNavKind::FunctionsFolder:
    case TNavKind::TriggersFolder:
    case TNavKind::EventsFolder: {
        // Must have an entry for each case label above: for a missing one value() gives 0, and the
        // names would be filed under whatever cache kind that is.
        static const QHash<int, int> kinds{
            {int(TNavKind::ProceduresFolder), TObjectNameCache::Procedure},
            {int(TNavKind::FunctionsFolder), TObjectNameCache::Function},
            {int(TNavKind::TriggersFolder), TObjectNameCache::Trigger},
            {int(TNavKind::EventsFolder), TObjectNameCache::Event}};
        QStringList names;
        for (const TNavChild& c : NavigatorQueries::FolderChildren(folder->kind, db, fields, rows, FServer))
            names << c.name;
        FCache->SetNames(db, TObjectNameCache::Kind(kinds.value(int(folder->kind))), names);
        break;
    }
    case TNavKind::ColumnsFolder: {
        QStringList names;
        for (const TNavChild& c : NavigatorQueries::FolderChildren(folder->kind, db, fields, rows, FServer))
            names << c.name;
        FCache->SetColumns(db, folder->table, names);
        break;
    }
    // Accounts, UDFs and indexes end here; their names do not go to the cache.
    default:
        break;
    }
}

// Walks the whole subtree, since a Columns folder far below a database may still be loading when
// the database list is replaced.
void TNavigatorModel::forgetRequests(const Node* node)
{
    if (node->request)
        FRequests.remove(node->request);
    for (const auto& child : node->children)
        forgetRequests(child.get());
}

void TNavigatorModel::replaceChildren(Node* node, std::vector<NodePtr> children)
{
    const QModelIndex at = indexOf(node);
    // The removal covers rows 0 to size - 1, for three children 0 to 2. An empty list would give 0
    // to -1, which is not a valid range, hence the test here and for the insertion.
    if (!node->children.empty()) {
        beginRemoveRows(at, 0, int(node->children.size()) - 1);
        // Has to come before the clear, while the nodes can still be read.
        for (const auto& child : node->children)
            forgetRequests(child.get());
        node->children.clear();
        endRemoveRows();
    }
    if (!children.empty()) {
        // One insertion for the whole list, however long.
        beginInsertRows(at, 0, int(children.size()) - 1);
        int row = 0;
        for (auto& child : children) {
            // Set before endInsertRows, because views then ask for the parents and rows of the new
            // nodes.
            child->parent = node;
            child->row = row++;
            child->level = node->level + 1;
            // Reaches one generation further down, enough for the folders that makeDatabase
            // attaches. Children handed in with deeper trees would keep their old levels there.
            for (const auto& grandChild : child->children)
                grandChild->level = child->level + 1;
        }
        node->children = std::move(children);
        endInsertRows();
    }
    // Sent even when the old and new lists are both empty, so that views learn that loading has
    // ended.
    emit dataChanged(at, at, {NavRole::Loaded});
}
