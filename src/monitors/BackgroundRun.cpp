/*
 * Runs one job at a time on a worker thread, over a copied connection that is opened and closed
 * there. Results and the final error return as queued calls on the run object, in the order
 * posted, so Finished comes after the results the job posted. Cancelling sets a flag shared by
 * both threads, then kills the statement in flight by its server thread id.
 */
#include "monitors/BackgroundRun.h"

#include "driver/DriverErrors.h"
#include "driver/MyConnection.h"
#include "monitors/StatusReader.h"

#include <QThread>
#include <memory>

bool TBackgroundRun::Context::Cancelled() const
{
    return m_run->m_cancel.load();
}

void TBackgroundRun::Context::Post(std::function<void()> f)
{
    QMetaObject::invokeMethod(m_run, std::move(f), Qt::QueuedConnection);
}

TBackgroundRun::TBackgroundRun(QObject* parent) : QObject(parent) {}

TBackgroundRun::~TBackgroundRun()
{
    if (m_thread) {
        Cancel();
        m_thread->wait();
        delete m_thread;
    }
}

bool TBackgroundRun::Running() const
{
    return m_thread && !m_thread->isFinished();
}

bool TBackgroundRun::Start(TMyConnection* session, Job job)
{
    if (Running() || !session)
        return false;
    if (m_thread) {
        m_thread->wait();
        delete m_thread;
        m_thread = nullptr;
    }
    m_session = session;
    m_cancel = false;
    // Zero means not connected yet: a cancel then sends no KILL, and the flag alone keeps the job
    // from starting.
    m_threadId = 0;
    // Each run's own error: a finished signal of an earlier run may still be on its way.
    auto error = std::make_shared<QString>();
    std::shared_ptr<TMyConnection> connection(session->CreateCopy().release());
    m_thread = QThread::create([this, connection, error, job = std::move(job)] {
        try {
            connection->Open();
            m_threadId = connection->ThreadId();
            Context context(this);
            if (!m_cancel)
                job(*connection, context);
        } catch (const std::exception& e) {
            // KILL QUERY makes the statement fail, so an error after a cancel is expected and not
            // reported.
            if (!m_cancel)
                *error = ErrorMessage(e);
        }
        // An exception leaving the thread function would end the program, so a failed close is
        // swallowed.
        try {
            connection->Close();
        } catch (...) {
        }
    });
    connect(m_thread, &QThread::finished, this, [this, error] { emit Finished(*error); }, Qt::QueuedConnection);
    m_thread->start();
    return true;
}

void TBackgroundRun::Cancel()
{
    if (!Running())
        return;
    m_cancel = true;
    const quint64 id = m_threadId.load();
    if (id && m_session && m_session->Connected()) {
        // On a connection of its own: the session's error handler must not see a statement
        // that has ended meanwhile.
        try {
            auto killer = m_session->CreateCopy();
            killer->Open();
            killer->ExecSQL(QStringLiteral("KILL QUERY ") + QString::number(id));
        } catch (...) {
        }
    }
}
