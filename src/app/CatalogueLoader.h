#pragma once
// Reads catalogue results for the navigator and the object-name cache off the GUI thread: the
// statements run on a connection of their own, made with the session's settings, in a worker
// thread; results come back by queued signal. When that connection cannot be opened (a server
// that allows one connection per user, say) the statements run on the session itself.
#include "app/NavigatorQueries.h"

#include <QMetaType>
#include <QObject>
#include <functional>
#include <memory>

class QThread;
class TMyConnection;
class TCatalogueWorker;

/// The rows of one catalogue statement.
struct TCatalogueResult {
    quint64 id = 0;        ///< the request's id
    bool ok = false;       ///< false when the statement failed (no rows then)
    QString error;         ///< the failure's message
    QStringList fields;    ///< column names
    QList<TCatalogueRow> rows;
};
Q_DECLARE_METATYPE(TCatalogueResult)

/// Builds a statement with the quoting of the connection that runs it.
using TCatalogueSql = std::function<QString(const NavigatorQueries::Quote& quote)>;

class TCatalogueLoader : public QObject {
    Q_OBJECT
public:
    explicit TCatalogueLoader(QObject* parent = nullptr);
    ~TCatalogueLoader() override;

    /// Starts serving a connected session (results of an earlier start are dropped).
    void Start(TMyConnection* session);
    /// Stops: the reading connection closes and results still under way are dropped.
    void Stop();
    bool Active() const { return FSession != nullptr; }
    /// Queues a statement; Finished reports its rows under the returned id (never 0).
    quint64 Request(TCatalogueSql sql);
    /// Statements still under way.
    int Pending() const { return FPending; }

signals:
    void Finished(const TCatalogueResult& result);

private:
    void workerDone(TCatalogueResult result, quint64 generation, bool connectFailed, const TCatalogueSql& sql);
    TCatalogueResult runOnSession(quint64 id, const TCatalogueSql& sql);

    QThread* FThread = nullptr;
    TCatalogueWorker* FWorker = nullptr;
    TMyConnection* FSession = nullptr;
    quint64 FGeneration = 0;
    quint64 FNextId = 0;
    int FPending = 0;
    bool FOnSession = false;
};
