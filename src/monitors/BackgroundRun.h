#pragma once
// Long reads and maintenance of the status windows run here: on a worker thread over a
// connection of their own (a copy of the session's, with its current database), so the window
// keeps painting and can cancel.
#include <QObject>
#include <QString>
#include <atomic>
#include <functional>

class QThread;
class TMyConnection;

class TBackgroundRun : public QObject {
    Q_OBJECT
public:
    class Context;
    /// The work: runs on the worker thread with the opened connection; exceptions end it and
    /// their text arrives with Finished.
    using Job = std::function<void(TMyConnection& connection, Context& context)>;

    /// What a job reaches: the cancel flag and a way to hand results to the window.
    class Context {
    public:
        explicit Context(TBackgroundRun* run) : m_run(run) {}
        bool Cancelled() const;
        /// Runs `f` on the window's thread, in the order posted; dropped once the run is gone.
        void Post(std::function<void()> f);

    private:
        TBackgroundRun* m_run;
    };

    explicit TBackgroundRun(QObject* parent = nullptr);
    ~TBackgroundRun() override; ///< cancels and waits for the worker
    /// Starts the job on a copy of `session`; false while a run is going on.
    bool Start(TMyConnection* session, Job job);
    bool Running() const;
    /// Asks the job to stop: the flag it polls, and KILL QUERY for the statement in flight
    /// (sent from a further copy of the session).
    void Cancel();
    bool Cancelled() const { return m_cancel.load(); }

signals:
    /// The job ended; `error` is empty when it ran to its end or was cancelled.
    void Finished(const QString& error);

private:
    QThread* m_thread = nullptr;
    TMyConnection* m_session = nullptr;
    std::atomic<bool> m_cancel{false};
    std::atomic<quint64> m_threadId{0};
};
