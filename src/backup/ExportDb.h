#pragma once
// What the database export manager decides and runs: the object kinds its type boxes stand
// for, the backup folder, safe file names for object names, the User SQL query, and the
// exports themselves (one file, the clipboard, or a file per object), each on a fresh writer.
#include "backup/MyDumpOptions.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <stdexcept>

class TMyConnection;

/// The seven type boxes of the export manager.
struct TExportTypeBoxes {
    bool TableScript = false;      ///< "Table script"
    bool TableData = false;        ///< "Table data"
    bool DatabaseScripts = false;  ///< "Database scripts"
    bool DatabaseUsers = false;    ///< "Database users"
    bool StoredProcedures = false; ///< "Stored procedures"
    bool ViewScript = false;       ///< "View script"
    bool Triggers = false;         ///< "Triggers"
};

/// An object of the routine list: a procedure, a function, a trigger or an event.
struct TExportRoutineItem {
    enum Kind { Procedure, Function, Trigger, Event };
    QString Name;
    Kind ItemKind = Procedure;
};

/// Raised by a progress handler that wants the export to stop.
class EExportCancelled : public std::runtime_error {
public:
    EExportCancelled() : std::runtime_error("The export was cancelled.") {}
};

/// Progress of an export: the object, the percent of its rows written; return false to cancel.
using TExportProgress = std::function<bool(const QString& objectName, int percent)>;

/// The outcome of a per-object export: the files written and one message per failed object.
struct TExportFilesResult {
    QStringList Written;
    QStringList Failures;
    bool Cancelled = false;
};

class TExportDb {
public:
    /// Object kinds of a one-file export for the checked type boxes.
    static TMyDumpObjects OneFileObjects(const TExportTypeBoxes& boxes);
    /// Object kinds of each per-table file (the routines get files of their own).
    static TMyDumpObjects PerTableObjects(const TExportTypeBoxes& boxes);

    /// The backup folder: the stored value when it names an existing folder or ends with a
    /// separator, otherwise `defaultFolder` (without a trailing separator either way).
    static QString BackupFolder(const QString& stored, const QString& defaultFolder);
    /// The folder from the "Backup Directory " option, defaulting to the per-user backups folder.
    static QString BackupFolderFromSettings();
    /// A file name for an object name that stays inside its folder: "/", "\", "%", control
    /// characters and a leading "." written as %XX; never empty.
    static QString SafeFileName(const QString& objectName, const QString& suffix = QStringLiteral(".sql"));
    /// folder + "/" + SafeFileName(objectName); throws when the result would lie outside it.
    static QString FileInFolder(const QString& folder, const QString& objectName,
                                const QString& suffix = QStringLiteral(".sql"));

    /// One condition line of the User SQL page; the value is SQL typed by the user.
    struct Condition {
        QString Joiner; ///< "AND", "OR" or empty (ignored for the first line)
        QString Column;
        QString Operator;
        QString Value;
    };
    /// "SELECT *  from `table`" with a WHERE line and joined lines for every complete condition.
    /// IS NULL and IS NOT NULL take no value.
    static QString UserSqlQuery(const QString& table, const QList<Condition>& conditions);

    /// What the user chose in the two lists, for the kinds that take their objects from them.
    struct Chosen {
        int Tables = 0;   ///< tables and views ticked
        int Routines = 0; ///< procedures, functions and events ticked
        int Triggers = 0; ///< triggers ticked
    };
    /// The ticked kinds of `objects` whose list has nothing chosen, one text each naming the box
    /// and the list, said before the run so that nothing is left out unseen.
    static QStringList UnchosenKinds(TMyDumpObjects objects, const Chosen& chosen);
    /// `objects` without the kinds UnchosenKinds names (the user went on without them).
    static TMyDumpObjects WithoutUnchosen(TMyDumpObjects objects, const Chosen& chosen);
    /// The kinds as the type boxes name them, for the report of what an export wrote.
    static QString KindsText(TMyDumpObjects objects);

    explicit TExportDb(TMyConnection* connection) : FConnection(connection) {}

    /// Writer options copied to every export (from the option boxes).
    TMyDumpOptions Options;
    TExportProgress OnProgress;

    /// Catalogue lists of a database: tables and views, then the routine list.
    QStringList TableNames(const QString& database) const;
    QList<TExportRoutineItem> RoutineItems(const QString& database) const;
    QStringList DatabaseNames() const;
    /// Columns of a table of the given database.
    QStringList ColumnNames(const QString& database, const QString& table) const;

    /// A one-file export of `database`: tables (empty = all), routines and triggers given.
    /// With an empty `fileName` the script is returned (for the clipboard); otherwise it is
    /// written atomically and the file name returned.
    QString ExportOneFile(const QString& database, TMyDumpObjects objects, const QStringList& tables,
                          const QStringList& routines, const QStringList& triggers, const QString& fileName);
    /// The full export: every kind, the given tables (empty = all), every routine and trigger;
    /// the accounts only into a file, never for the clipboard.
    QString ExportFull(const QString& database, const QStringList& tables, const QString& fileName);
    /// A file per table and per routine/trigger into `folder`; a failed object is reported and the
    /// next follows; `onWritten` is told of each object written (to uncheck it).
    TExportFilesResult ExportPerObject(const QString& database, TMyDumpObjects tableObjects,
                                       const QStringList& tables, const QList<TExportRoutineItem>& routines,
                                       const QString& folder,
                                       const std::function<void(const QString& name)>& onWritten = {});
    /// The rows of a query on `database` as INSERT statements (no drop, lock or header).
    QString ExportQuery(const QString& database, const QString& query, const QString& fileName);

private:
    QString run(const QString& database, TMyDumpObjects objects, const QStringList& tables,
                const QStringList& routines, const QStringList& triggers, const QString& fileName,
                const QString& query, const TMyDumpOptions& options);
    TMyConnection* FConnection;
};
