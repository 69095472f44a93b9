/*
 * Keeps object and column names in memory by database and fills them from asynchronous catalogue
 * answers. Refresh and RefreshColumns send a statement and record its id in FRequests; finished
 * matches an answer to that id, stores its rows and emits Changed. SetNames and SetColumns write
 * the same maps directly, and a later answer replaces what they stored. The readers return what is
 * there without starting a load, so callers use IsLoaded and ColumnsLoaded to tell an empty list
 * from an unknown one. Database and table keys are case-sensitive.
 */
#include "app/ObjectNameCache.h"

#include "app/CatalogueLoader.h"
#include "app/NavigatorQueries.h"

TObjectNameCache::TObjectNameCache(TCatalogueLoader* loader, QObject* parent)
    : QObject(parent)
    , FLoader(loader)
{
    // A cache without a loader still works through the setters. The loader is not owned, so it
    // must outlive the refresh calls made here.
    if (FLoader)
        connect(FLoader, &TCatalogueLoader::Finished, this, [this](const TCatalogueResult& r) { finished(r); });
}

QStringList TObjectNameCache::Names(const QString& database, Kind kind) const
{
    // value() returns empty defaults without inserting them; operator[] would create an entry and
    // make IsLoaded report true.
    return FNames.value(database).value(kind);
}

QStringList TObjectNameCache::Routines(const QString& database) const
{
    return Names(database, Procedure) + Names(database, Function);
}

QStringList TObjectNameCache::Columns(const QString& database, const QString& table) const
{
    return FColumns.value(database).value(table);
}

bool TObjectNameCache::IsLoaded(const QString& database, Kind kind) const
{
    const auto db = FNames.constFind(database);
    // Tests for the key, not for names: a kind stored with an empty list counts as loaded.
    return db != FNames.cend() && db->contains(kind);
}

bool TObjectNameCache::ColumnsLoaded(const QString& database, const QString& table) const
{
    const auto db = FColumns.constFind(database);
    return db != FColumns.cend() && db->contains(table);
}

std::optional<TObjectNameCache::Kind> TObjectNameCache::KindOf(const QString& database, const QString& name) const
{
    const auto db = FNames.constFind(database);
    if (db == FNames.cend())
        return std::nullopt;
    // The enum order is the precedence, so a table and a trigger both called "log" give Table. New
    // kinds must stay between Table and Event to be searched.
    for (int k = Table; k <= Event; ++k)
        for (const QString& n : db->value(k))
            if (n.compare(name, Qt::CaseInsensitive) == 0)
                return Kind(k);
    return std::nullopt;
}

QString TObjectNameCache::KindText(Kind kind)
{
    switch (kind) {
    case Table: return QStringLiteral("Table");
    case View: return QStringLiteral("VIEW");
    case Sequence: return QStringLiteral("SEQUENCE");
    case Procedure: return QStringLiteral("PROCEDURE");
    case Function: return QStringLiteral("FUNCTION");
    case Trigger: return QStringLiteral("TRIGGER");
    case Event: return QStringLiteral("EVENT");
    }
    return QString();
}

void TObjectNameCache::FillNameLists(const QString& database, bool procedures, bool functions, bool triggers,
                                     QStringList& names, QStringList& kinds) const
{
    names.clear();
    kinds.clear();
    // Appends to both lists together, so names[i] and kinds[i] describe the same object.
    const auto add = [&](Kind kind, const QString& text) {
        for (const QString& name : Names(database, kind)) {
            names << name;
            kinds << text;
        }
    };
    add(Table, KindText(Table));
    // Views carry the table text: table "a" and view "v" give kinds "Table", "Table". Code that
    // must tell them apart needs KindOf.
    add(View, KindText(Table));
    if (procedures)
        add(Procedure, KindText(Procedure));
    if (functions)
        add(Function, KindText(Function));
    if (triggers)
        add(Trigger, KindText(Trigger));
}

void TObjectNameCache::SetNames(const QString& database, Kind kind, const QStringList& names)
{
    // Creates the database entry if needed; its other kinds keep their state, loaded or not.
    FNames[database][kind] = names;
    emit Changed(database);
}

void TObjectNameCache::SetColumns(const QString& database, const QString& table, const QStringList& columns)
{
    FColumns[database][table] = columns;
    emit Changed(database);
}

void TObjectNameCache::Clear()
{
    FNames.clear();
    FColumns.clear();
    // Answers still under way no longer find their id, so names requested before the clearing
    // cannot come back.
    FRequests.clear();
}

void TObjectNameCache::ClearDatabase(const QString& database)
{
    FNames.remove(database);
    // Pending requests stay recorded, so an answer on its way still fills this database again.
    FColumns.remove(database);
}

void TObjectNameCache::Refresh(const QString& database)
{
    if (!FLoader || !FLoader->Active() || database.isEmpty())
        return;
    const quint64 id = FLoader->Request([database](const NavigatorQueries::Quote& quote) {
        return NavigatorQueries::ObjectNamesSql(database, quote);
    });
    // The id is known only once Request returns, so this relies on Finished not being emitted from
    // inside that call. The empty table marks a whole-database request.
    FRequests.insert(id, Request{database, QString()});
}

void TObjectNameCache::RefreshColumns(const QString& database, const QString& table)
{
    if (!FLoader || !FLoader->Active() || database.isEmpty() || table.isEmpty())
        return;
    const quint64 id = FLoader->Request([database, table](const NavigatorQueries::Quote& quote) {
        return NavigatorQueries::FolderSql(TNavKind::ColumnsFolder, database, table, QString(), TNavServer{}, quote);
    });
    FRequests.insert(id, Request{database, table});
}

void TObjectNameCache::finished(const TCatalogueResult& result)
{
    // Ids not recorded here, such as those dropped by Clear, are ignored.
    const auto it = FRequests.constFind(result.id);
    if (it == FRequests.cend())
        return;
    // Copied because the erase invalidates the iterator. Erasing before the ok test keeps a failed
    // request from counting as still refreshing.
    const Request request = *it;
    FRequests.erase(it);
    if (!result.ok)
        return; // what was known stays
    if (!request.table.isEmpty()) {
        QStringList columns;
        for (const QStringList& row : result.rows)
            columns << row.value(0);
        SetColumns(request.database, request.table, columns);
        return;
    }
    // Several catalogue types share one kind: "SYSTEM VIEW" is filed with the views, "SYSTEM
    // VERSIONED" with the tables.
    static const QHash<QString, int> kinds{
        {QStringLiteral("BASE TABLE"), Table}, {QStringLiteral("SYSTEM VERSIONED"), Table},
        {QStringLiteral("VIEW"), View}, {QStringLiteral("SYSTEM VIEW"), View}, {QStringLiteral("SEQUENCE"), Sequence},
        {QStringLiteral("PROCEDURE"), Procedure}, {QStringLiteral("FUNCTION"), Function},
        {QStringLiteral("TRIGGER"), Trigger},  {QStringLiteral("EVENT"), Event}};
    QHash<int, QStringList> names;
    for (int k = Table; k <= Event; ++k)
        names[k]; // every kind counts as loaded, empty ones included
    for (const QStringList& row : result.rows) {
        if (row.value(0) != request.database)
            continue; // a database whose name differs only in letter case
        // A row holds database, name and type; a type not listed above falls back to Table.
        names[kinds.value(row.value(2), Table)] << row.value(1);
    }
    // Replaces all kinds at once, so dropped objects disappear and listeners get a single Changed.
    FNames[request.database] = names;
    emit Changed(request.database);
}
