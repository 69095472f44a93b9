#pragma once
// The connection a synchronization wizard uses for a side other than the main session: either
// a copy of the main session's whole configuration (server, login, TLS, SSH or HTTP tunnel,
// character set), opened on a connection of its own, or a plain login to a server. Both wizards
// share it, so a side is reached the same way in each.
#include <QString>
#include <QStringList>
#include <memory>

class QThread;
class TMyConnection;
class TSessionConnector;
struct TConnectionProfile;

class TSyncConnection {
public:
    TSyncConnection();
    ~TSyncConnection();
    TSyncConnection(const TSyncConnection&) = delete;
    TSyncConnection& operator=(const TSyncConnection&) = delete;

    TMyConnection* Connection() const { return FConnection.get(); }
    bool Connected() const;

    /// The profile that reaches the main session's server the same way: the one it was opened
    /// with, else (a session opened without the Connection Manager) a direct login built from
    /// its settings. False with the reason when the main session is not connected.
    static bool ProfileOfMainSession(const TMyConnection& main, const TSessionConnector* mainConnector,
                                     TConnectionProfile& out, QString* why);
    /// "Copy existing connection": connects this side with the main session's configuration.
    /// `mainConnector` lends its key folder and host-key question to the SSH tunnel. False after
    /// the failure was reported (Error Manager) or, when nothing can be copied, with `why` set.
    bool CopyExisting(const TMyConnection& main, const TSessionConnector* mainConnector, QString* why);
    /// Connects with a profile (used by CopyExisting and by the plain login below).
    bool Connect(const TConnectionProfile& p, const TSessionConnector* mainConnector = nullptr);
    /// A plain direct login. An empty password is allowed (password-less accounts).
    bool Connect(const QString& user, const QString& password, const QString& server, int port,
                 const QString& charset = QString());
    void Close();

    /// The profile of a plain direct login (utf8mb4 unless a character set is named).
    static TConnectionProfile LoginProfile(const QString& user, const QString& password, const QString& server,
                                           int port, const QString& charset = QString());
    /// Tries a direct login (no tunnel) on a connection of its own and closes it again,
    /// reporting nothing: false with the message for the user in `why`. Callable from any
    /// thread, so a server that does not answer keeps no window waiting.
    static bool Probe(const TConnectionProfile& p, QString* why);
    /// A thread running Probe that the window gives up on: it holds nothing of the window, so
    /// it is left to end by itself (at the connection's timeout) and then deleted.
    static void LeaveTrialToEnd(QThread* trial);

    /// SHOW DATABASES of this side.
    QStringList Databases() const;
    /// The databases offered as a synchronization target: all but the system schemas.
    static QStringList TargetDatabases(const QStringList& all);
    /// mysql, sys, performance_schema, information_schema (any letter case).
    static bool IsSystemSchema(const QString& name);

private:
    std::unique_ptr<TMyConnection> FConnection;
    std::unique_ptr<TSessionConnector> FConnector;
};
