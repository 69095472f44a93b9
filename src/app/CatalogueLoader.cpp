/*
 * Runs catalogue statements on a copy of the session's connection in a separate thread, and
 * answers through the Finished signal. Request numbers a statement and queues it to the worker,
 * whose done signal comes back queued to workerDone. When the copy cannot be opened, the statement
 * is run again on the session's own connection, in the loader's thread, and later requests go
 * there directly until the next Start. A generation number, raised by Stop, tells results of an
 * earlier connection from current ones.
 */
#include "app/CatalogueLoader.h"

#include "driver/DriverErrors.h"
#include "driver/MyConnection.h"
#include "driver/MyQuery.h"

#include <QThread>

namespace {

/// Runs one statement on a connection and returns every value as text.
void readAll(TMyConnection& connection, const TCatalogueSql& sql, TCatalogueResult& result)
{
    TMyQuery q(&connection);
    q.SetErrorEvent(false);
    q.SetParamCheck(false);
    // The statement is built here, with the quoting of the connection that will run it, so one
    // request can be repeated on another connection.
    q.SetSQL(sql([&connection](const QString& v) { return connection.QuoteString(v); }));
    q.Open();
    if (!q.Active()) {
        result.ok = true; // a statement without rows
        return;
    }
    result.fields = q.FieldNames();
    const int rows = q.RecordCount();
    const int cols = q.FieldCount();
    result.rows.reserve(rows);
    for (int r = 0; r < rows; ++r) {
        TCatalogueRow row;
        row.reserve(cols);
        for (int c = 0; c < cols; ++c)
            row << q.StringValue(r, c);
        result.rows << row;
    }
    q.Close();
    result.ok = true;
}

/// Runs `work`; a failure leaves the result empty with its message.
void capture(TCatalogueResult& result, const std::function<void()>& work)
{
    // Nothing may escape from here: the work runs inside queued calls, where an exception would
    // leave through the event loop.
    try {
        work();
    } catch (const std::exception& e) {
        result.ok = false;
        result.error = ErrorMessage(e);
    } catch (...) {
        result.ok = false;
    }
}

} // namespace

/// Lives in the loader's thread and owns the reading connection.
class TCatalogueWorker : public QObject {
    Q_OBJECT
public:
    // Set, used and reset in the worker's thread only; Start and Stop reach it through queued
    // calls.
    std::shared_ptr<TMyConnection> connection;

    void run(quint64 id, quint64 generation, const TCatalogueSql& sql)
    {
        TCatalogueResult result;
        result.id = id;
        bool connectFailed = false;
        capture(result, [&] {
            if (!connection)
                throw EDatabaseError(QStringLiteral("Not connected"));
            if (!connection->Connected()) {
                // Raised just around Open, so only a failed connection leaves it true. A failing
                // statement is reported as an error and not repeated on the session.
                connectFailed = true;
                connection->Open();
                connectFailed = false;
            }
            readAll(*connection, sql, result);
        });
        emit done(result, generation, connectFailed, sql);
    }

    void close()
    {
        try {
            if (connection && connection->Connected())
                connection->Close();
        } catch (...) {
        }
        connection.reset();
    }

signals:
    void done(const TCatalogueResult& result, quint64 generation, bool connectFailed, const TCatalogueSql& sql);
};

TCatalogueLoader::TCatalogueLoader(QObject* parent)
    : QObject(parent)
{
    // The queued done signal copies its arguments between threads, which needs both types
    // registered.
    qRegisterMetaType<TCatalogueResult>();
    qRegisterMetaType<TCatalogueSql>("TCatalogueSql");
    FThread = new QThread(this);
    FThread->setObjectName(QStringLiteral("catalogue"));
    // No parent, since an object with one cannot be moved to another thread; the finished signal
    // deletes it instead.
    FWorker = new TCatalogueWorker;
    FWorker->moveToThread(FThread);
    connect(FThread, &QThread::finished, FWorker, &QObject::deleteLater);
    connect(FWorker, &TCatalogueWorker::done, this,
            [this](const TCatalogueResult& r, quint64 generation, bool connectFailed, const TCatalogueSql& sql) {
                workerDone(r, generation, connectFailed, sql);
            },
            Qt::QueuedConnection);
    FThread->start();
}

TCatalogueLoader::~TCatalogueLoader()
{
    Stop();
    FThread->quit();
    // The thread object is a child of the loader and must not be destroyed while still running.
    FThread->wait();
}

void TCatalogueLoader::Start(TMyConnection* session)
{
    Stop();
    FSession = session;
    FOnSession = false;
    std::shared_ptr<TMyConnection> copy = session->CreateCopy();
    copy->SetDatabase(QString()); // every statement names its database
    TCatalogueWorker* worker = FWorker;
    QMetaObject::invokeMethod(FWorker, [worker, copy] { worker->connection = copy; }, Qt::QueuedConnection);
}

void TCatalogueLoader::Stop()
{
    // Results under way now carry an old number and are dropped. Statements already queued still
    // run, as the close below waits its turn behind them.
    ++FGeneration;
    FPending = 0;
    FSession = nullptr;
    TCatalogueWorker* worker = FWorker;
    QMetaObject::invokeMethod(FWorker, [worker] { worker->close(); }, Qt::QueuedConnection);
}

// Both paths answer through a queued call, so the caller has the id before Finished can arrive for
// it.
quint64 TCatalogueLoader::Request(TCatalogueSql sql)
{
    const quint64 id = ++FNextId;
    ++FPending;
    if (FOnSession) {
        // Still answered later, as the worker would: callers see one order of events.
        const quint64 generation = FGeneration;
        QMetaObject::invokeMethod(this, [this, id, generation, sql] {
            if (generation != FGeneration)
                return;
            --FPending;
            emit Finished(runOnSession(id, sql));
        }, Qt::QueuedConnection);
        return id;
    }
    TCatalogueWorker* worker = FWorker;
    const quint64 generation = FGeneration;
    QMetaObject::invokeMethod(FWorker, [worker, id, generation, sql] { worker->run(id, generation, sql); },
                              Qt::QueuedConnection);
    return id;
}

void TCatalogueLoader::workerDone(TCatalogueResult result, quint64 generation, bool connectFailed,
                                  const TCatalogueSql& sql)
{
    // Checked before the count is lowered: Stop has already set it to 0, and a late result would
    // take it to -1.
    if (generation != FGeneration)
        return; // a result of an earlier connection
    --FPending;
    if (connectFailed && FSession) {
        // Requests already queued to the worker still try to open the copy, and come through here
        // one by one if that fails.
        FOnSession = true;
        result = runOnSession(result.id, sql);
    }
    emit Finished(result);
}

// Blocks the loader's thread while the statement runs, unlike the worker's path.
TCatalogueResult TCatalogueLoader::runOnSession(quint64 id, const TCatalogueSql& sql)
{
    TCatalogueResult result;
    result.id = id;
    capture(result, [&] {
        if (!FSession || !FSession->Connected())
            throw EDatabaseError(QStringLiteral("Not connected"));
        readAll(*FSession, sql, result);
    });
    return result;
}

#include "CatalogueLoader.moc"
