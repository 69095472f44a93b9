#pragma once
// The catalogue queries behind the navigator and the nodes each one gives. Plain functions: the
// names go into the SQL as back-quoted identifiers or escaped literals, here and nowhere else.
#include "app/NavigatorNodes.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

/// One row of a catalogue result, every value as text.
using TCatalogueRow = QStringList;

/// What the server is, as far as the navigator cares.
struct TNavServer {
    int majorVersion = 0;  ///< 10 for 10.11.6
    int versionNumber = 0; ///< 101106 for 10.11.6
    bool mariaDB = false;
    /// Views, routines and triggers exist (version 5 and later).
    bool HasViews() const { return majorVersion > 4; }
    /// Events exist (5.1 and later).
    bool HasEvents() const { return versionNumber >= 50100; }
};

/// A child node a catalogue result gives.
struct TNavChild {
    TNavKind kind;
    QString text;
    int image;
    QString name; ///< the object's name (for an account: the user name)
    QString host; ///< accounts only
};

namespace NavigatorQueries {

/// Turns a value into an SQL string literal (quotes included) the way the connection that runs
/// the statement reads it.
using Quote = std::function<QString(const QString&)>;

/// The database list: every database, or (with a filter literal from the Connection Manager)
/// the one whose name equals it.
QString Databases(const QString& databaseFilterLiteral);

/// The folders of a database, in display order, for that server.
QList<TNavKind> DatabaseFolders(const TNavServer& server);
/// The caption of a folder kind ("Tables", "Users", "Columns" ...).
QString FolderText(TNavKind folder);

/// The statement that lists a folder's children. `table` names the table of a Columns or Index
/// folder; `likePattern` (may be empty) narrows Tables and Views with an SQL LIKE pattern.
QString FolderSql(TNavKind folder, const QString& database, const QString& table, const QString& likePattern,
                  const TNavServer& server, const Quote& quote);

/// The children of a folder from its result (`fields` are the result's column names). Rows of
/// another database (names that differ only in letter case) are left out.
QList<TNavChild> FolderChildren(TNavKind folder, const QString& database, const QStringList& fields,
                                const QList<TCatalogueRow>& rows, const TNavServer& server);

/// One statement listing every table, view, sequence, procedure, function, trigger and event of
/// a database: columns schema, name, kind ("BASE TABLE", "VIEW", "SEQUENCE", "PROCEDURE",
/// "FUNCTION", "TRIGGER", "EVENT").
QString ObjectNamesSql(const QString& database, const Quote& quote);

/// The databases holding a table or view of exactly that name: columns schema and name, to be
/// compared exactly by the caller (the server compares names without regard to letter case).
QString DatabasesOfTableSql(const QString& table, const Quote& quote);

} // namespace NavigatorQueries
