#pragma once
// Copies tables (with or without rows), views and routines of one database to the database of a
// target connection. One dump writes them all in the order a restore needs (routines, sequences,
// tables, views over the tables), with every table's rows read from one consistent snapshot of
// the source; names of the source database inside definitions become the target's. A failed
// object is reported and the transfer goes on with the next one; a lost target connection stops
// the transfer, naming the object it was in and, for a table, how many of its rows arrived.
#include <QString>
#include <QStringList>

#include <functional>

class QIODevice;
class TMyConnection;

struct TTransferChoice {
    bool Tables = true;     ///< "Transfer tables"
    bool Data = true;       ///< "Transfer data"
    bool Views = true;      ///< "Transfer Views"
    bool Drop = true;       ///< "Drop table if exists"
    bool Routines = false;  ///< "Stored procedures"
};

class TTransferDb {
public:
    TTransferDb(TMyConnection* source, TMyConnection* target) : FSource(source), FTarget(target) {}

    /// Memo lines as the transfer goes ("Transfer  ....... t1", " Errors  \n...").
    std::function<void(const QString& line)> OnLog;
    /// The source's objects the last run did not move (its triggers and events), as
    /// "TRIGGER `name`"; they are also named in the log.
    QStringList NotTransferred;
    /// Before each object; return false to stop.
    std::function<bool(const QString& object, int index, int count)> OnProgress;
    /// While the source is read (one snapshot, before anything is sent): the object being read
    /// and how much of it, in percent. Called often: a caller with a window keeps it painted here.
    std::function<void(const QString& object, int percent)> OnReading;
    /// Before each statement sent to the target, with how much of what was read has been sent,
    /// in percent (often, as OnReading).
    std::function<void(int percent)> OnStatement;

    /// Transfers the given tables and views (views are told apart by the catalogue) and
    /// routines of `sourceDb`; the object set is rebuilt from `choice` on each run. Returns the
    /// failures, one text per object naming it.
    QStringList Run(const QString& sourceDb, const QStringList& tablesAndViews, const QStringList& routines,
                    const TTransferChoice& choice);

    /// Why the transfer cannot go to `database` of the target (not chosen, or missing there);
    /// empty when it can. The target must be connected.
    QString TargetProblem(const QString& database) const;

private:
    void recoverTarget();
    /// The failure of a run whose target connection was lost during `object`: for a table, how
    /// many of its rows arrived (counted on a session opened for that alone).
    QString lostMessage(const QString& sourceDb, const QString& targetDb, const QString& object);
    void log(const QString& line);
    TMyConnection* FSource;
    TMyConnection* FTarget;
};
