#pragma once
// One running copy per user, and the hand-over of files to it.

#include <QObject>
#include <QString>

class QLocalServer;
class QLocalSocket;

/// One running copy per user: the first copy listens on a per-user local socket named after the
/// message text "tessaly_mysql : find previous instance"; a copy started with a file argument
/// asks that socket, and when the running copy answers with the fixed reply value within
/// 5000 ms it hands over the path (made absolute against its own working directory), waits until
/// the running copy took it, and ends.
///
/// Protocol: the starting copy sends "FIND\n"; the running copy answers the 4-byte reply value
/// (big-endian); the starting copy sends "OPEN " + length (4 bytes, big-endian) + the path in
/// UTF-8; the running copy emits fileReceived and answers "OK\n".
class SingleInstance : public QObject
{
    Q_OBJECT
public:
    /// The registered message text the socket is named after.
    static inline const QString FindInstanceMessage = QStringLiteral("tessaly_mysql : find previous instance");
    /// The fixed reply of a running copy.
    static constexpr quint32 ReplyValue = 0x54534C59u;
    /// How long the starting copy waits for each answer, in milliseconds.
    static constexpr int WaitMs = 5000;

    /// Full path of the per-user socket: the user's runtime folder, the message text and the
    /// user id.
    static QString defaultServerName();

    /// A listener on \a serverName (defaultServerName() when empty); call listen().
    explicit SingleInstance(const QString& serverName = QString(), QObject* parent = nullptr);
    ~SingleInstance() override;

    /// Starts listening (removing a stale socket no copy answers on); false when it cannot, or
    /// when another running copy listens already (then errorString() is empty).
    bool listen();
    /// Why listen() failed; empty when it did not, or when another copy is the listener.
    QString errorString() const { return errorString_; }
    /// True while listening.
    bool isListening() const;
    /// The socket name in use.
    QString serverName() const { return serverName_; }

    /// The starting copy's side: true when a running copy on \a serverName answered with the
    /// reply value and took \a path (made absolute here). False when no copy answers within
    /// \a waitMs or it answers anything else; the caller then starts normally.
    static bool handOff(const QString& path, const QString& serverName = QString(), int waitMs = WaitMs);
    /// True when a running copy answers on \a serverName with the reply value.
    static bool isRunning(const QString& serverName = QString(), int waitMs = WaitMs);

signals:
    /// A starting copy handed over this absolute path.
    void fileReceived(const QString& path);

private:
    QString errorString_;
    void onNewConnection();
    void onReadyRead(QLocalSocket* socket);

    QString serverName_;
    QLocalServer* server_ = nullptr;
};
