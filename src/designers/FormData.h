#pragma once
// The table and view window: the object's rows and, on further tabs, its columns, foreign keys,
// triggers, partitions and CREATE script, each read when its tab is first shown.
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>

class QLabel;
class QTabWidget;
class QToolBar;
class QAction;
class TframeData;
class TframecxList;
class TframeecSQL;
class TMyConnection;
class TFKLookupDelegate;

class TformData : public QWidget {
    Q_OBJECT
public:
    /// A window for `database`.`name`, a table or (view true) a view, reading through `session`.
    TformData(TMyConnection* session, bool view, const QString& database, const QString& name,
              QWidget* parent = nullptr);
    ~TformData() override;

    QString Ddb() const { return FDb; }
    QString DTable() const { return FTable; }
    QString DefaultTable() const { return m_defaultTable; }
    bool IsView() const { return m_view; }

    /// Opens the rows (the table or view opening sequence). Errors arrive through the grid.
    void Open();
    /// Refreshes the rows when this window shows `database`.`table`; false otherwise or on error.
    bool RefreshData(const QString& database, const QString& table);
    void RefreshAllSources();
    /// Exact-name existence checks; a failing check answers true (the window stays open).
    bool TableExist();
    bool DatabaseExist();

    // The tabs' loaders (also run by the toolbars); errors are shown, never raised.
    void DescTable();
    void LoadForeignKeyList();
    void LoadTriggerList();
    void LoadPartitionList();
    void ShowTableScript();
    /// Drops the selected columns, foreign keys or triggers after asking for each.
    void DropSelectedFields();
    void DropSelectedForeignKeys();
    void DropSelectedTriggers();
    /// "Trigger manager" for a new trigger of this table (empty name) or for trigger `name`.
    void EditTrigger(const QString& name);
    /// Runs the trigger manager in place of exec() (tests).
    std::function<void(class TformTrgMgr&)> TrgMgrShown;
    /// Runs the index manager in place of exec() (tests).
    std::function<void(class TformIndexManager&)> IndexManagerShown;
    /// Runs the constraint manager in place of exec() (tests).
    std::function<void(class TformConstraintManager&)> ConstraintManagerShown;
    /// "Add Field" (empty name) or "Edit Field" (the column): the "Alter Table" dialog, then the
    /// columns and the script reloaded and the rows marked for a reload.
    void AlterField(const QString& column);
    /// Runs the column dialog in place of exec() and answers its result (tests).
    std::function<int(class TfrmAlterTable&)> AlterTableShown;
    /// Called after a column dialog changed the table (the main window refreshes its navigator).
    std::function<void(const QString& database, const QString& table)> StructureChanged;
    /// Reloads the columns and the script after a change made elsewhere; the rows follow when
    /// the data tab is shown next.
    void StructureReload();

    /// Asks a yes/no question (a message box unless replaced, e.g. by tests).
    std::function<bool(const QString& question)> Confirm;
    /// Shows an error message (ShowErrorReport unless replaced).
    std::function<void(const QString& message)> ShowError;
    /// True when the server has triggers and partitions (5.1 and later, MariaDB 10+ included).
    static bool HasTriggers(int serverVersionNumber) { return serverVersionNumber >= 50000; }
    static bool HasPartitions(int serverVersionNumber) { return serverVersionNumber >= 50100; }

    // Components (object names as the window's parts).
    QTabWidget* pacoTabs = nullptr;
    QWidget *tabData = nullptr, *tabColumns = nullptr, *tabForeing = nullptr, *tabTriggers = nullptr,
            *tabPartitions = nullptr, *tabScript = nullptr;
    TframeData* FraData = nullptr;
    QLabel* lblrecord = nullptr;
    QToolBar *TBToolbarColumns = nullptr, *TBToolbar2 = nullptr, *TBToolbar1 = nullptr;
    TframecxList *fraColumns = nullptr, *fradxConstraints = nullptr, *fradxTriggers = nullptr,
                 *fraPartitions = nullptr;
    TframeecSQL* frameecSQL = nullptr;
    QAction *tbiAddField = nullptr, *tbiEditField = nullptr, *tbiDropField = nullptr, *tbiAddIndex = nullptr,
            *tbiRefresh = nullptr, *tbiAddConstraint = nullptr, *tbiDropConstraint = nullptr,
            *TbiAddTrigger = nullptr, *TbiEditTrigger = nullptr, *TbiDropTrigger = nullptr,
            *TbiRefreshTriggers = nullptr;
    /// The value-list editors built for referencing columns (option "Value List for Foreing Keys").
    QList<TFKLookupDelegate*> FKLookups() const { return m_lookups; }
    bool ValueListForFK = false;

private:
    void pacoTabsChange(int index);
    void ReloadData();
    void createfk();
    void setScript(const QString& text);
    /// Fills a list with the rows of a catalogue query (one list column per field).
    void fillList(TframecxList* target, const QString& sql, int image);
    void runDrops(const QStringList& statements);
    void updateColumnActions();
    QString keyColumns();
    QString literal(const QString& value) const;
    bool canUseSession() const;
    /// TableExist, with a message when the table is gone.
    bool stillExists();

    TMyConnection* m_session;
    bool m_view;
    QString FDb, FTable, m_defaultTable;
    bool tableChange = false;
    bool m_opened = false;
    bool m_lookupsBuilt = false;
    QList<TFKLookupDelegate*> m_lookups;
};
