#pragma once
// The builder's metadata provider: reads the catalogue (databases, tables, views, routines,
// columns, foreign keys) on a connection of its own in a worker thread, so a catalogue of
// thousands of objects never freezes the window. Results arrive by queued signals and carry
// the generation of the request; a late answer to an older request is dropped by the caller.
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>

class QThread;
class TMyConnection;

namespace qb {

enum class ObjectKind { Table, View, Procedure };

/// An object of the metadata tree.
struct MetaObject {
    QString database;
    QString name;
    ObjectKind kind = ObjectKind::Table;
    bool system = false;   ///< belongs to one of the server's own databases
};

/// A foreign key column pair: table.column refers to refTable.refColumn.
struct MetaForeignKey {
    QString database, table, column;
    QString refDatabase, refTable, refColumn;
};

/// One rule of the metadata filter: objects of the kind whose names match the LIKE mask are
/// kept (include) or dropped (exclude).
struct MetaFilterItem {
    QString mask;
    bool exclude = false;
    bool tables = true;    ///< applies to tables (false: to views)
};

/// What the tree loads.
struct MetaRequest {
    QStringList databases;        ///< the databases to read; empty: every database
    bool userTables = true, userViews = true, userProcedures = false;
    bool systemTables = false, systemViews = false, systemProcedures = false;
    QList<MetaFilterItem> filters;
};

/// The server's own databases.
bool isSystemDatabase(const QString& name);
/// A LIKE match as the server does it with a case-insensitive collation ('%', '_', '\' escapes).
bool likeMatch(const QString& pattern, const QString& text);
/// Objects kept by the kinds and the filters of a request. With include items for a kind, an
/// object of that kind must match one of them; an object matching an exclude item is dropped.
QList<MetaObject> filterObjects(const QList<MetaObject>& objects, const MetaRequest& request);
/// The catalogue statements of one read (one per object kind asked for), for `databases`
/// (empty: every database); names go in as escaped literals.
QStringList catalogueStatements(const MetaRequest& request);

/// Reads the catalogue in a worker thread on a copy of the given connection.
class MetadataProvider : public QObject {
    Q_OBJECT
public:
    /// A provider over a copy of `session` (opened on first use in the worker).
    explicit MetadataProvider(const TMyConnection& session, QObject* parent = nullptr);
    ~MetadataProvider() override;

    /// Starts reading the objects; answers with objectsLoaded or failed under `generation`.
    void requestObjects(int generation, const MetaRequest& request);
    /// Starts reading an object's columns and the foreign keys from or to it.
    void requestColumns(const QString& database, const QString& name);
    /// Starts reading the database list.
    void requestDatabases(int generation);

    /// Reads synchronously on the calling thread with `connection` (used by the worker).
    static QList<MetaObject> readObjects(TMyConnection& connection, const MetaRequest& request);
    static QStringList readColumns(TMyConnection& connection, const QString& database, const QString& name,
                                   QList<MetaForeignKey>* keys);

signals:
    void objectsLoaded(int generation, const QList<qb::MetaObject>& objects);
    void columnsLoaded(const QString& database, const QString& name, const QStringList& columns,
                       const QList<qb::MetaForeignKey>& keys);
    void databasesLoaded(int generation, const QStringList& databases);
    void failed(const QString& message);

private:
    class Worker;
    QThread* m_thread = nullptr;
    Worker* m_worker = nullptr;
};

} // namespace qb

Q_DECLARE_METATYPE(qb::MetaRequest)
