#pragma once
// The navigator's tree as a model: the server, its databases with one folder per object kind,
// the objects, the columns and indexes of each table, and the accounts. Folders load their
// children when expanded (canFetchMore/fetchMore), through the catalogue loader, so the window
// keeps painting; a folder collapsed and expanded again loads again.
#include "app/NavigatorNodes.h"
#include "app/NavigatorQueries.h"

#include <QAbstractItemModel>
#include <QHash>
#include <memory>
#include <vector>

class TCatalogueLoader;
class TObjectNameCache;
struct TCatalogueResult;

class TNavigatorModel : public QAbstractItemModel {
    Q_OBJECT
public:
    /// A node of the tree (internal).
    struct Node;
    /// Folder load states (NavRole::Loaded).
    enum LoadState { NotLoaded = 0, Loading = 1, Loaded = 2 };

    /// A model reading through `loader`; loaded names also go to `cache` (may be null).
    TNavigatorModel(TCatalogueLoader* loader, TObjectNameCache* cache, QObject* parent = nullptr);
    ~TNavigatorModel() override;

    /// (Re)builds the tree for a connected server: one root node "MySQL Server[server]" whose
    /// databases load when it is expanded. `databaseFilterLiteral` (an SQL string literal, may
    /// be empty) limits the list to that database; `currentDatabase` gets image 138.
    void Build(const QString& server, const QString& currentDatabase, const TNavServer& info,
               const QString& databaseFilterLiteral);
    /// Removes every node (disconnect).
    void Clear();
    /// The LIKE pattern that narrows Tables and Views folders (empty: everything).
    void SetTableFilter(const QString& pattern) { FTableFilter = pattern; }
    QString TableFilter() const { return FTableFilter; }
    /// Marks `database` as the current one (image 138) and every other database as plain (1).
    void SetCurrentDatabase(const QString& database);
    QString CurrentDatabase() const { return FCurrentDatabase; }

    QModelIndex RootIndex() const;
    /// The child of `parent` with exactly that text, or an invalid index.
    QModelIndex ChildByText(const QModelIndex& parent, const QString& text) const;
    /// The database node of that name (exact), or an invalid index.
    QModelIndex DatabaseIndex(const QString& database) const { return ChildByText(RootIndex(), database); }
    /// Loads a folder again (its children stay until the new ones arrive).
    void Reload(const QModelIndex& folder);
    /// Marks a loaded folder for loading again at its next expansion.
    void MarkStale(const QModelIndex& folder);
    /// True for nodes whose children come from the server.
    bool IsLazy(const QModelIndex& index) const;
    TNavKind Kind(const QModelIndex& index) const;

    // QAbstractItemModel
    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    bool hasChildren(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

signals:
    /// A folder's children have arrived (also when its statement failed: it is empty then).
    void FolderLoaded(const QModelIndex& folder);

private:
    Node* nodeOf(const QModelIndex& index) const;
    QModelIndex indexOf(const Node* node) const;
    void request(Node* node);
    void finished(const TCatalogueResult& result);
    void replaceChildren(Node* node, std::vector<std::unique_ptr<Node>> children);
    void forgetRequests(const Node* node);
    std::unique_ptr<Node> makeDatabase(const QString& name, Node* parent);
    void feedCache(const Node* folder, const QStringList& fields, const QList<QStringList>& rows);

    TCatalogueLoader* FLoader;
    TObjectNameCache* FCache;
    std::unique_ptr<Node> FRoot;
    QHash<quint64, Node*> FRequests;
    QString FTableFilter;
    QString FCurrentDatabase;
    QString FDatabaseFilter;
    TNavServer FServer;
};
