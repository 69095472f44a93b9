#pragma once
// The statements of the object dialogs (new view, UDF manager, event manager, new and drop
// database), built from the dialogs' values with no session and no widgets. Names go in as
// back-quoted identifiers, values as string literals made by the caller's quoting function
// (default: without a session). The event schedule's numbers, units and times are checked, so
// that only a view's SELECT and an event's body, the user's own SQL, reach the statement as typed.
#include <QString>
#include <QStringList>
#include <functional>

/// What the event manager holds.
struct TEventDef {
    QString db;   ///< the event's database; empty: the session's current one
    QString name;
    bool enabled = true;
    QString comment;
    bool notPreserve = true; ///< "On completion not preserve"
    bool at = true;          ///< "At" chosen
    bool every = false;      ///< "Every" chosen
    QString atTime, intervalValue, intervalUnit;
    QString everyValue, everyUnit;
    bool hasStart = false, hasEnd = false;
    QString start, end;
    QString body;
};

class TObjectDialogSql {
public:
    using Quote = std::function<QString(const QString&)>;
    /// The quoting used when the caller gives none (no session: backslashes escaped).
    static QString DefaultQuote(const QString& value);

    // --- messages -------------------------------------------------------------------------------
    static QString MissingName() { return QStringLiteral("Missing name."); }
    static QString MissingLibrary() { return QStringLiteral("Missing library."); }
    static QString MissingEventSource() { return QStringLiteral("Missing event source."); }
    static QString MissingDatabaseName() { return QStringLiteral("Please write a DataBase Name !!! "); }
    static QString MissingDatabaseChoice() { return QStringLiteral("Please select a DataBase !!! "); }

    // --- views ----------------------------------------------------------------------------------
    /// CREATE VIEW `name` AS, a line feed and the SELECT as typed.
    static QString ViewSql(const QString& name, const QString& select);

    // --- UDFs -----------------------------------------------------------------------------------
    /// The items of the "Returns" combo, in the order of mysql.func's `ret` codes.
    static QStringList UdfReturnItems();
    /// The combo index of a `ret` code of mysql.func (0 string, 1 real, 2 integer, 4 decimal).
    static int UdfReturnIndex(int ret);
    /// The file name of a library path without its folder ("/x/y/lib.so" gives "lib.so").
    static QString LibraryFileName(const QString& path);
    /// CREATE [AGGREGATE] FUNCTION `name` RETURNS <RETURNS> SONAME 'file'; empty for an empty name.
    static QString UdfSql(const QString& name, const QString& returns, const QString& library, bool aggregate,
                          const Quote& quote = DefaultQuote);
    static QString DropUdfSql(const QString& name);
    static QString UdfLoadSql(const QString& name, const Quote& quote = DefaultQuote);

    // --- databases ------------------------------------------------------------------------------
    /// create database `name` [CHARACTER SET `cs`] [COLLATE `coll`] (empty parts left out).
    static QString CreateDatabaseSql(const QString& name, const QString& charset = QString(),
                                     const QString& collation = QString());
    /// The main window's drop template "drop database &object" for one database.
    static QString DropDatabaseSql(const QString& name);
    /// RENAME TABLE of `old` to `newName` in `db`.
    static QString RenameSql(const QString& db, const QString& old, const QString& newName);
    /// The databases the drop dialog offers: all but the session's current one (exact match).
    static QStringList DropCandidates(const QStringList& databases, const QString& current);

    // --- events ---------------------------------------------------------------------------------
    /// The units of the interval combos (the at-time's combo adds an empty item before them).
    static QStringList IntervalUnits();
    /// The catalogue query loading an event, with the parameters :db and :event.
    static QString EventLoadSql();
    /// A time read from the catalogue as the dialogs show it, "YYYY-MM-DD HH:MM:SS".
    static QString EventTimeText(const class QDateTime& time);
    /// A schedule time as SQL: a date and time (digits, dashes, blanks, colons) that parses becomes
    /// a quoted literal; CURRENT_TIMESTAMP and its kin, optionally + or - a number or an INTERVAL,
    /// stay as typed. Anything else is refused with a message in `error`.
    static bool TimeSql(const QString& text, QString* sql, QString* error);
    /// An interval's value for a unit: a whole number for a single unit; for a compound unit
    /// (DAY_HOUR ...) digits with blanks, colons, points or dashes, as a quoted literal.
    static bool IntervalSql(const QString& value, const QString& unit, QString* sql, QString* error);
    /// The CREATE EVENT (or, with `alter`, ALTER EVENT) statement, one clause a line; empty with a
    /// message in `error` when a schedule value is refused. The name is qualified by `db` when set.
    static QString EventSql(const TEventDef& def, bool alter, QString* error, const Quote& quote = DefaultQuote);
};
