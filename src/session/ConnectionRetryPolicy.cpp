/*
 * Answers each lost connection with a silent retry, a question or an error, and keeps a flag that
 * marks the next connect as a reconnection.
 */
#include "session/ConnectionRetryPolicy.h"

QString ConnectionRetryPolicy::Question()
{
    return QStringLiteral("Error trying to reestablish lost connection?");
}

ConnectionRetryPolicy::Decision ConnectionRetryPolicy::OnConnectionLost(const Asker& ask)
{
    // Counts 0 to 9 pass here, so the eleventh loss asks.
    if (m_retryConn < SilentLimit) {
        m_lostCError = true;
        ++m_retryConn;
        return Decision::ReconnectExecute;
    }
    if (ask && ask(Question())) {
        // Retry: this reconnection and the next nine are silent again.
        m_retryConn = 0;
        m_lostCError = true;
        return Decision::ReconnectExecute;
    }
    // The count stays at the limit, so the next loss asks again at once.
    m_lostCError = false;
    return Decision::Raise;
}

bool ConnectionRetryPolicy::AcknowledgeReconnect()
{
    if (!m_lostCError)
        return false;
    m_lostCError = false;
    return true;
}

void ConnectionRetryPolicy::ReconnectFailed()
{
    m_lostCError = false;
}
