#pragma once
// The SQL dump writer: turns a database's objects into an SQL script that recreates them.
#include "backup/MyDumpOptions.h"
#include "driver/DriverErrors.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QIODevice;
class TMyConnection;
class TMyDumpOutput;
class TMyDump;

/// Progress of a dump: the object being written, its index, the number of objects and the
/// percentage of its rows written so far.
using TDABackupProgressEvent = std::function<void(TMyDump& sender, const QString& objectName, int objectNum,
                                                  int objectCount, int percent)>;

/// Raised at the end of a run that left objects out (a table dropped or changed while it was
/// read, a view whose tables are gone, a routine the account may not read): the rest of the dump
/// was written (a file is complete but for them) and `Messages` names each one.
class EMyDumpIncomplete : public EDatabaseError {
public:
    explicit EMyDumpIncomplete(const QStringList& messages);
};

/// Writes the database, user accounts, routines and events, tables, views, data and triggers of
/// one database as SQL text: into the `SQL` string list (`Backup`, `BackupQuery`), or straight
/// into a file or stream as it runs (`BackupToFile`, `BackupToStream`), which keeps memory to
/// one batch of rows. A file is written under a temporary name and takes its own name only
/// once the dump is complete.
///
/// Failures raise: `EDatabaseError` for a missing connection or query, `EMyError` for a server
/// error that stops the run (a lost connection, a catalogue the account may not read),
/// `std::runtime_error` for a failed write, and `EMyDumpIncomplete` after a run that wrote
/// everything but some objects, each reported in `Messages` and as a comment in the script.
///
/// Rows of transactional tables are read in one transaction with a consistent snapshot on a
/// reading session of the dump's own; other tables are locked for reading while they are read.
/// Accounts and roles come before every object, grants on single objects after all of them.
/// The connection's database and time zone are put back as they were after every run.
class TMyDump {
public:
    /// The driver version named in the header block.
    static const QString DriverVersion;

    TMyDump();
    ~TMyDump();
    TMyDump(const TMyDump&) = delete;
    TMyDump& operator=(const TMyDump&) = delete;

    /// The connection whose objects are dumped (not owned).
    TMyConnection* Connection() const { return FConnection; }
    void SetConnection(TMyConnection* connection) { FConnection = connection; }
    /// The database to dump; empty means the connection's current database.
    QString Database() const { return FDatabase; }
    void SetDatabase(const QString& database) { FDatabase = database; }

    /// The kinds of object written; default tables, data and views.
    TMyDumpObjects Objects() const { return FObjects; }
    void SetObjects(TMyDumpObjects objects) { FObjects = objects; }
    TMyDumpOptions& Options() { return FOptions; }
    const TMyDumpOptions& Options() const { return FOptions; }
    bool Debug() const { return FDebug; }
    void SetDebug(bool on) { FDebug = on; }

    /// Table (and view) names as text: "a, `b c`, db.t". Setting splits at "," and ";" outside
    /// quotes and drops empty pieces; empty means every table and view of the database.
    QString TableNames() const;
    void SetTableNames(const QString& names);
    /// The same list as plain names (each may be "db.name" with quotes where needed).
    QStringList TableNameList() const { return FTables; }
    void SetTableNameList(const QStringList& names) { FTables = names; }
    /// Routine names; empty means every procedure, function and event of the database.
    QString StoredProcNames() const;
    void SetStoredProcNames(const QString& names);
    /// Trigger names; empty means every trigger (or those of the listed tables).
    QString TriggerNames() const;
    void SetTriggerNames(const QString& names);
    /// Accounts written by the users section, as "user@host" or "user" (every host); empty
    /// means every account of the server.
    QStringList UserNames() const { return FUsers; }
    void SetUserNames(const QStringList& accounts) { FUsers = accounts; }

    /// The output of `Backup` and `BackupQuery`, one entry per line.
    const QStringList& SQL() const { return FSQL; }
    QStringList& SQL() { return FSQL; }
    /// Replaces the lines (only when the text differs).
    void SetSQL(const QStringList& lines);

    /// Writes the whole dump into `SQL`.
    void Backup();
    /// Dumps the rows of one SELECT instead of whole tables.
    void BackupQuery(const QString& query);
    /// Writes the dump (of a query when one is given) into a file, created atomically;
    /// with users in the dump the file is readable by its owner only.
    void BackupToFile(const QString& fileName, const QString& query = QString());
    /// Writes the dump (of a query when one is given) to an open device.
    void BackupToStream(QIODevice* stream, const QString& query = QString());

    /// Objects left out and warnings of the last run, one text each.
    const QStringList& Messages() const { return FMessages; }

    /// Fired while the dump runs.
    TDABackupProgressEvent OnBackupProgress;

    /// The header block's lines (without the empty line after it) for the given values.
    static QStringList HeaderLines(const QString& serverVersion, const QString& clientVersion, const QString& date,
                                   const QString& host, const QString& database);

private:
    class Processor;
    void run(const QString& query, TMyDumpOutput& output, bool toList);
    void throwIfIncomplete() const;

    TMyConnection* FConnection = nullptr;
    QString FDatabase;
    TMyDumpObjects FObjects = TMyDumpObjects(doTables) | doData | doViews;
    TMyDumpOptions FOptions;
    bool FDebug = false;
    QStringList FTables;
    QStringList FStoredProcs;
    QStringList FTriggers;
    QStringList FUsers;
    QStringList FSQL;
    QStringList FMessages;
    bool FIncomplete = false;
};
