#pragma once
// The SQL monitor: reports every statement a connection sends.
#include <QObject>
#include <QString>
#include <functional>

class TMyConnection;

/// What kind of traffic a monitor report is.
enum TMonitorFlag {
    mfExecute,     ///< a statement text sent to the server
    mfConnect,     ///< a connect or reconnect ("Connect: user@server:port")
    mfDisconnect,  ///< a disconnect
    mfTransaction, ///< START TRANSACTION / COMMIT / ROLLBACK
    mfError        ///< an error returned for the statement reported before
};

/// A monitor of SQL traffic. While Active, it receives every statement text sent by every
/// connection (or only by Connection when one is set), passwords masked as '***'. The handler
/// runs on the thread that owns the monitor: reports from other threads are queued to it.
class TMySQLMonitor : public QObject {
    Q_OBJECT
public:
    using TMonitorEvent =
        std::function<void(const TMyConnection* sender, const QString& text, TMonitorFlag flag)>;

    explicit TMySQLMonitor(QObject* parent = nullptr);
    ~TMySQLMonitor() override;

    bool Active() const { return m_active; }
    void SetActive(bool active) { m_active = active; }
    /// Only this connection is reported when set (nullptr: every connection).
    void SetConnection(const TMyConnection* connection) { m_connection = connection; }
    const TMyConnection* Connection() const { return m_connection; }
    /// The handler that receives the reports.
    TMonitorEvent OnSQL;

    /// True when some monitor is active with a handler (a report would be seen).
    static bool AnyActive();
    /// Called by the driver for every statement: reports it to the active monitors.
    static void Report(const TMyConnection* sender, const QString& text, TMonitorFlag flag);

private:
    void deliver(const TMyConnection* sender, const QString& text, TMonitorFlag flag);
    bool m_active = false;
    const TMyConnection* m_connection = nullptr;
};
