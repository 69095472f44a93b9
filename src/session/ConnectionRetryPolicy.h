#pragma once
// What the main window answers when the driver reports a lost connection: the first ten
// losses of a run reconnect silently; after that each loss asks whether to try again, and
// Retry gives another ten silent reconnections. Which statement may then run again is the
// driver's decision.
#include <QString>
#include <functional>

class ConnectionRetryPolicy {
public:
    /// The answer to the driver.
    enum class Decision {
        ReconnectExecute, ///< reconnect (and run the statement again when that is safe)
        Raise             ///< give up: the driver raises the connection error
    };
    /// Asks the user; True means Retry, False Abort.
    using Asker = std::function<bool(const QString& question)>;

    /// Silent reconnections allowed before the user is asked.
    static constexpr int SilentLimit = 10;
    /// "Error trying to reestablish lost connection ?"
    static QString Question();

    /// A lost connection: decides, asking through `ask` once the silent ones are used up.
    Decision OnConnectionLost(const Asker& ask);
    /// Called by the after-connect handler: True when the connect was a silent reconnection,
    /// which is then only acknowledged (the flag is cleared).
    bool AcknowledgeReconnect();
    /// The silent reconnection failed: the next connect is a real one again.
    void ReconnectFailed();

    /// Silent reconnections so far in this run.
    int RetryConn() const { return m_retryConn; }
    /// True while a silent reconnection is under way.
    bool LostCError() const { return m_lostCError; }

private:
    int m_retryConn = 0;
    bool m_lostCError = false;
};
