#pragma once
// The visual query builder: the metadata tree, the diagram of objects and links, the column
// grid with a tab per UNION part and derived table, and the structure tree. Every change writes
// the SELECT again and emits SQLUpdated; setSQL reads a text back into the diagram.
#include "querybuilder/BuilderOptions.h"
#include "querybuilder/MetadataProvider.h"
#include "querybuilder/QueryModel.h"
#include "querybuilder/SqlSyntax.h"

#include <QHash>
#include <QSet>
#include <QWidget>

class QAbstractTableModel;
class QGraphicsScene;
class QGraphicsView;
class QTabBar;
class QTableView;
class QTreeWidget;
class QTreeWidgetItem;
class TMyConnection;

namespace qb {

class ColumnGridModel;
class ObjectBox;
class LinkLine;

class TacQueryBuilder : public QWidget {
    Q_OBJECT
public:
    explicit TacQueryBuilder(QWidget* parent = nullptr);
    ~TacQueryBuilder() override;

    // --- metadata ------------------------------------------------------------------------------
    /// The connection the metadata is read from (a copy of it, in a worker thread).
    void setConnection(TMyConnection* session);
    /// Reads the tree again with the given kinds, databases and filters.
    void refreshMetadata(const MetaRequest& request);
    /// Clears the metadata tree and the column cache.
    void clearMetadata();
    /// The objects shown in the tree after the last refresh.
    const QList<MetaObject>& metadataObjects() const { return m_objects; }
    /// Shows objects read elsewhere in the tree (what a finished read does).
    void setMetadataObjects(const QList<MetaObject>& objects);
    /// Remembers the columns of an object, so adding it needs no catalogue read.
    void cacheColumns(const QString& database, const QString& name, const QStringList& columns);
    /// The database unqualified names belong to.
    void setDefaultDatabase(const QString& database) { m_defaultDatabase = database; }

    // --- query ---------------------------------------------------------------------------------
    /// The SELECT of the diagram.
    QString SQL() const;
    /// Reads a text into the diagram; false (diagram emptied, nothing else changed) when the
    /// builder cannot show it, with the reason in `error`.
    bool setSQL(const QString& sql, QString* error = nullptr);
    const Query& query() const { return m_query; }
    void setSyntax(const SqlSyntax& syntax);
    const SqlSyntax& syntax() const { return m_syntax; }
    void setOptions(const BuilderOptions& options);
    const BuilderOptions& options() const { return m_options; }
    void setStructureTreeVisible(bool on);
    bool structureTreeVisible() const;

    // --- the diagram's actions (also reached by mouse and popups) ------------------------------
    /// Adds a table or view to the diagram of the current part; its columns load in the
    /// background. Returns the object's index.
    int addObject(const QString& database, const QString& name, QPointF pos = QPointF(-1, -1));
    void removeObject(int index);
    void setColumnChecked(int object, const QString& column, bool checked);
    /// Links two columns (a drag of one column onto another); returns the link's index.
    int linkColumns(int leftObject, const QString& leftColumn, int rightObject, const QString& rightColumn);
    void setLinkKind(int link, JoinKind kind);
    void removeLink(int link);
    /// The query part the diagram and grid show: 0 the main query, then the UNION parts,
    /// then the derived tables of the main query.
    int currentPart() const { return m_part; }
    void setCurrentPart(int part);
    void addUnionPart();
    /// Shows the add-object list (tables and views of the tree) and adds the chosen ones.
    void showAddObjectList();

    QTreeWidget* metadataTree() const { return MetadataTree; }
    QTreeWidget* structureTree() const { return StructureTree; }
    QGraphicsView* diagram() const { return m_view; }
    QTableView* grid() const { return m_grid; }
    bool metadataLoading() const { return m_loading; }

signals:
    /// The SELECT changed through the diagram or the grid (acSQLBuilderPlainTextSQLUpdated).
    void SQLUpdated();
    /// Reading the metadata failed.
    void metadataFailed(const QString& message);
    void metadataLoaded();

private:
    friend class ObjectBox;
    friend class LinkLine;
    friend class ColumnGridModel;
    Query* part(int index);
    Query& current();
    void changed();
    void rebuildDiagram();
    void rebuildTabs();
    void rebuildStructure();
    void updateLinks();
    void fillTree();
    void proposeLinks(int object);
    void onColumnsLoaded(const QString& database, const QString& name, const QStringList& columns,
                         const QList<MetaForeignKey>& keys);
    void applyLook();

    Query m_query;
    int m_part = 0;
    SqlSyntax m_syntax;
    BuilderOptions m_options;
    MetadataProvider* m_provider = nullptr;
    QList<MetaObject> m_objects;
    QHash<QString, QStringList> m_columns;           // "db.name" -> columns
    QList<MetaForeignKey> m_keys;
    QSet<QString> m_proposeFor;                       // objects added by hand, columns pending
    QString m_defaultDatabase;
    int m_generation = 0;
    bool m_loading = false;
    bool m_updating = false;

    QTreeWidget* MetadataTree = nullptr;
    QTreeWidget* StructureTree = nullptr;
    QTabBar* m_tabs = nullptr;
    QGraphicsScene* m_scene = nullptr;
    QGraphicsView* m_view = nullptr;
    QTableView* m_grid = nullptr;
    ColumnGridModel* m_model = nullptr;
    QList<ObjectBox*> m_boxes;
    QList<LinkLine*> m_lines;
};

} // namespace qb
