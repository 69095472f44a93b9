#pragma once
// The navigator of the side panel: the filter panel, the tree of the server's objects, its popup
// menu and the double-click openers. It follows the session: filled after a connect, emptied
// before a disconnect.
#include "app/NavigatorNodes.h"

#include <QWidget>
#include <functional>

class QAction;
class QComboBox;
class QMenu;
class QModelIndex;
class QToolButton;
class QTreeView;
class TCatalogueLoader;
class TMyConnection;
class TNavigatorModel;
class TObjectNameCache;

/// What a double click opens, one hook per kind. A hook left empty opens nothing; each window
/// plugs its opener in when it lands.
struct TNavigatorOpeners {
    /// An account of the Users folder.
    std::function<void(const QString& user, const QString& host)> OpenUser;
    /// The table window of a table.
    std::function<void(const QString& database, const QString& table)> OpenTable;
    /// The view window of a view.
    std::function<void(const QString& database, const QString& view)> OpenView;
    /// The routine editor; `folder` is "Procedures" or "Functions".
    std::function<void(const QString& database, const QString& folder, const QString& name)> OpenRoutine;
    /// The UDF dialog.
    std::function<void(const QString& name)> OpenUdf;
    /// The routine editor on a trigger's or an event's text.
    std::function<void(const QString& database, const QString& name)> OpenTrigger;
    std::function<void(const QString& database, const QString& name)> OpenEvent;
};

class TNavigator : public QWidget {
    Q_OBJECT
public:
    explicit TNavigator(QWidget* parent = nullptr);
    ~TNavigator() override;

    // --- the session --------------------------------------------------------------------------
    /// Builds the tree for the connected session. `databaseFilterLiteral` (an SQL string
    /// literal from the Connection Manager, empty for "Show all databases") limits the database
    /// list to that database.
    void SessionConnected(TMyConnection* session, const QString& databaseFilterLiteral);
    /// Empties the tree and the name cache and stops reading.
    void SessionDisconnecting();
    /// Marks the session's current database (image 138).
    void MarkCurrentDatabase(const QString& database);

    // --- commands -----------------------------------------------------------------------------
    /// "Refresh": the root is built again, a folder reloads, a database reloads its folders.
    void Refresh();
    /// After objects of a database were created or changed elsewhere: its open folders load
    /// again now, the closed ones at their next expansion.
    void ReloadDatabaseFolders(const QString& database);
    /// The filter's apply button: reloads the selected root or folder, else every loaded
    /// Tables and Views folder, with the filter's pattern.
    void ApplyFilter();
    /// Makes the selected database (not current) the session's current one.
    void ChangeCurrentDatabase();
    /// Opens the window of the selected node (the double click).
    void OpenSelected();
    /// What a double click or Enter does: an object's window opens (its node stays as it is);
    /// a folder or database opens or closes (and a database becomes the current one).
    void ActivateSelected();
    /// The node kinds whose double click opens a window.
    static bool OpensWindow(TNavKind kind);
    /// Shows or hides the filter's edit and apply button.
    void ToggleFilter();
    /// Sets which popup entries are visible for the selected node.
    void UpdatePopup();
    /// Creates the popup menu from the main window's actions.
    void BuildPopup(const std::function<QAction*(const QString& name)>& action);

    /// The databases of the session holding a table or view of exactly that name, in one
    /// statement on the session (empty when none or on failure).
    static QStringList DatabasesOfTable(TMyConnection* session, const QString& table);

    /// The selected node (invalid when none).
    QModelIndex Selected() const;
    TNavigatorModel* Model() const { return FModel; }
    TObjectNameCache* Cache() const { return FCache; }
    TCatalogueLoader* Loader() const { return FLoader; }
    /// The popup's item for an action name (the action itself, or the popup's own item for
    /// the entries the main menus share).
    QAction* PopupItem(const QString& name) const;

    TNavigatorOpeners Openers;

    QWidget* paFilter = nullptr;
    QToolButton* spbuFilter = nullptr;
    QComboBox* ediFilter = nullptr;
    QToolButton* spbuFilterInvalid = nullptr;
    QTreeView* trvObjects = nullptr;
    QMenu* tbppMenuNav = nullptr;

signals:
    /// The session's current database changed through the navigator.
    void CurrentDatabaseChanged(const QString& database);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void rebuild();
    void reloadTableFolders();
    void setCurrentDatabase(const QModelIndex& node);

    TMyConnection* FSession = nullptr;
    QString FDatabaseFilter;
    TCatalogueLoader* FLoader = nullptr;
    TObjectNameCache* FCache = nullptr;
    TNavigatorModel* FModel = nullptr;
    QHash<QString, QAction*> FPopupItems;
};
