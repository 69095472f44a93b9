#pragma once
// The HTTP tunnel: a local endpoint on 127.0.0.1 that speaks the server side of the MySQL client
// protocol to our own connections and relays each command as an HTTP(S) request to the tunnel
// script (resources/tunnel/), optionally through a proxy. See resources/tunnel/PROTOCOL.md.
#include <QObject>
#include <QString>

#include <memory>

/// What the tunnel needs: the script's URL, the shared secret of its configuration, the optional
/// HTTP proxy, the MySQL server the script connects to and the account used there.
struct THttpTunnelOptions {
    QString Url;            ///< the tunnel script, http:// or https:// (certificates are verified)
    QString Secret;         ///< the shared secret of the script's configuration (sent in a header)
    QString ProxyHost;      ///< empty: no proxy
    int ProxyPort = 808;
    QString ProxyUser;
    QString ProxyPassword;
    QString TargetHost;     ///< the MySQL server as the script sees it
    int TargetPort = 3306;
    QString User;           ///< the MySQL account; only a client that proves this password may use
    QString Password;       ///< the local endpoint
    int TimeoutSec = 15;    ///< per HTTP request (connect and each answer)
};

class QThread;
class THttpTunnelServer;

/// The tunnel: Open checks the script (secret, allowed host, reachable server) and starts the
/// local endpoint, whose I/O runs on a thread of its own; Close stops it. Open waits for the
/// check (at most TimeoutSec) while the calling thread keeps handling events other than user
/// input, so a window keeps painting.
class THttpTunnel : public QObject {
public:
    explicit THttpTunnel(QObject* parent = nullptr);
    ~THttpTunnel() override;

    /// Opens the tunnel; false with one message naming the failed step in *error.
    bool Open(const THttpTunnelOptions& options, QString* error);
    /// Stops the local endpoint (connections through it are dropped). No-op when closed.
    void Close();
    bool IsOpen() const;
    /// The local endpoint for TMyConnection::SetLocalEndpoint while open.
    QString LocalHost() const;
    int LocalPort() const;

private:
    std::unique_ptr<THttpTunnelServer> Server;
    std::unique_ptr<QThread> m_thread;
};
