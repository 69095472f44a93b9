#pragma once
// The SSH tunnel: an SSH session (libssh) with a local forwarding port on 127.0.0.1. Every
// connection accepted on the port is carried to the target host and port through a direct-tcpip
// channel of the session. Only connections made by this process are accepted. The channel I/O
// runs on a thread of its own; when the SSH session has dropped, the next local connection (a
// silent reconnection of the driver) opens it again, checking the host key against the same
// known-hosts file.
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

/// Asked for the pass phrase of an encrypted client key file (\a retry: the one given before was
/// wrong); false when the user cancels. Never stored or logged.
using TSshPassphraseQuestion = std::function<bool(const QString& keyFile, bool retry, QString* passphrase)>;

/// What the tunnel needs to reach the target through the SSH server.
struct TSshTunnelOptions {
    QString Host;             ///< SSH server
    int Port = 22;
    QString User;
    QString Password;         ///< password authentication when PrivateKeyFile is empty
    QString PrivateKeyFile;   ///< public-key authentication with this private key (OpenSSH format)
    TSshPassphraseQuestion AskPassphrase; ///< asked (on the thread calling Open) for an encrypted key
    QString KnownHostsFile;   ///< where accepted host keys are kept ("[host]:port" entries)
    QString TargetHost;       ///< the MySQL server as the SSH server sees it
    int TargetPort = 3306;
    int TimeoutSec = 15;
};

/// The server's host key as shown to the user.
struct TSshHostKey {
    QString Host;
    int Port = 22;
    QString Type;              ///< "ssh-ed25519", "ecdsa-sha2-nistp256", "ssh-rsa" ...
    QString Sha256;            ///< "SHA256:..." as ssh-keygen -l prints it
    QString Md5;               ///< "MD5:aa:bb:..." as ssh-keygen -l -E md5 prints it
};

/// Asked for a host key the known-hosts file does not hold; true to trust and store it.
using TSshHostKeyQuestion = std::function<bool(const TSshHostKey& key)>;

class TSshTunnelWorker;

class TSshTunnel : public QObject {
    Q_OBJECT
public:
    explicit TSshTunnel(QObject* parent = nullptr);
    ~TSshTunnel() override;

    /// Reads the client key (refusing a file that group or others may access, asking the pass
    /// phrase of an encrypted one), connects, checks the host key (asking through \a ask for an
    /// unknown one; a changed key fails), authenticates, checks that the server forwards to the target, and starts the
    /// local port. False with one message naming the failed step in *error.
    bool Open(const TSshTunnelOptions& options, const TSshHostKeyQuestion& ask, QString* error);
    /// Stops the local port and the SSH session. No-op when closed.
    void Close();
    bool IsOpen() const;
    QString LocalHost() const;
    int LocalPort() const;

signals:
    /// A channel failed while the tunnel was up (emitted on the thread that owns the tunnel).
    void ChannelError(const QString& message);

private:
    std::unique_ptr<TSshTunnelWorker> Worker;
};
