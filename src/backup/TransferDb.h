#pragma once
// Copies tables (with or without rows), views and routines of one database to a database on a
// target connection: tables first, then the views in dependency order, then the routines. A
// failed object is reported, the target gets UNLOCK TABLES and its checks back, and the
// transfer goes on with the next object.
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

    /// Transfers the given tables and views (views are told apart by the catalogue) and
    /// routines of `sourceDb`; the object set is rebuilt from `choice` on each run. Returns the
    /// failures, one text per object naming it.
    QStringList Run(const QString& sourceDb, const QStringList& tablesAndViews, const QStringList& routines,
                    const TTransferChoice& choice);

private:
    void runScript(QIODevice* script);
    void recoverTarget();
    void log(const QString& line);
    TMyConnection* FSource;
    TMyConnection* FTarget;
};
