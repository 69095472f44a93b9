#pragma once
// The names of the server's objects, per database, for SQL completion and name look-ups:
// tables, views, sequences, routines, triggers and events of each database and the columns of
// each table. Filled from what the navigator loaded and refreshed on demand through the
// catalogue loader (off the GUI thread); Changed tells when a database's names arrived.
#include <QHash>
#include <QObject>
#include <QStringList>
#include <optional>

class TCatalogueLoader;
struct TCatalogueResult;

class TObjectNameCache : public QObject {
    Q_OBJECT
public:
    enum Kind { Table, View, Sequence, Procedure, Function, Trigger, Event };

    explicit TObjectNameCache(TCatalogueLoader* loader = nullptr, QObject* parent = nullptr);

    /// The names of one kind in a database (empty when not loaded).
    QStringList Names(const QString& database, Kind kind) const;
    QStringList Tables(const QString& database) const { return Names(database, Table); }
    QStringList Views(const QString& database) const { return Names(database, View); }
    /// Procedures, then functions.
    QStringList Routines(const QString& database) const;
    /// The columns of a table or view (empty when not loaded).
    QStringList Columns(const QString& database, const QString& table) const;
    /// True when the names of that kind were loaded for the database.
    bool IsLoaded(const QString& database, Kind kind) const;
    bool ColumnsLoaded(const QString& database, const QString& table) const;
    /// The kind of the object of the database whose name equals `name` ignoring letter case
    /// (tables first, then views, sequences, procedures, functions, triggers, events).
    std::optional<Kind> KindOf(const QString& database, const QString& name) const;
    /// "Table", "VIEW", "SEQUENCE", "PROCEDURE", "FUNCTION", "TRIGGER", "EVENT".
    static QString KindText(Kind kind);
    /// The flat lists of a database the main window keeps (ObjectNames / ObjectKinds): tables
    /// and views as "Table", then procedures, functions and triggers when asked for.
    void FillNameLists(const QString& database, bool procedures, bool functions, bool triggers,
                       QStringList& names, QStringList& kinds) const;

    /// Replaces the names of one kind of a database.
    void SetNames(const QString& database, Kind kind, const QStringList& names);
    void SetColumns(const QString& database, const QString& table, const QStringList& columns);
    /// Forgets everything (disconnect) or one database.
    void Clear();
    void ClearDatabase(const QString& database);

    /// Reloads every kind of a database in one statement; Changed follows when it arrives.
    /// Nothing without a loader or a database.
    void Refresh(const QString& database);
    /// Reloads the columns of a table; Changed follows.
    void RefreshColumns(const QString& database, const QString& table);
    /// Refreshes still under way.
    bool Refreshing() const { return !FRequests.isEmpty(); }

signals:
    /// Names of that database changed.
    void Changed(const QString& database);

private:
    struct Request {
        QString database;
        QString table; ///< empty for a whole database
    };
    void finished(const TCatalogueResult& result);

    TCatalogueLoader* FLoader;
    QHash<QString, QHash<int, QStringList>> FNames;
    QHash<QString, QHash<QString, QStringList>> FColumns;
    QHash<quint64, Request> FRequests;
};
