#pragma once
// Opens the main session from a connection profile: every connect starts from clean options
// (nothing of an earlier profile carries over), opens the SSH or HTTP tunnel the profile asks
// for, routes the session through it, and closes the tunnel again when the database connect
// fails. Each failure is reported once, naming the step that failed.
#include "driver/SshTunnel.h"
#include "session/ConnectionProfiles.h"

#include <QString>
#include <functional>
#include <memory>
#include <optional>

class TMyConnection;
class THttpTunnel;

class TSessionConnector {
public:
    explicit TSessionConnector(TMyConnection* session);
    ~TSessionConnector();
    TSessionConnector(const TSessionConnector&) = delete;
    TSessionConnector& operator=(const TSessionConnector&) = delete;

    /// Asked for an SSH host key the key folder does not know yet.
    TSshHostKeyQuestion AskHostKey;
    /// Asked for the pass phrase of an encrypted SSH client key; by default a password input
    /// dialog over the active window.
    TSshPassphraseQuestion AskPassphrase;
    /// Folder of the SSH client keys and of the known host keys ("known_hosts").
    std::function<QString()> KeyFolder;

    /// Sets the session's settings from the profile, all others back to their defaults.
    static void ApplyProfile(TMyConnection& session, const TConnectionProfile& p);
    /// The navigator's database filter: empty with "Show all databases" or no database, else the
    /// database as a quoted SQL string literal.
    static QString DatabaseFilterFor(const TConnectionProfile& p, const TMyConnection& session);
    /// The SSH client key file of the profile in the key folder, empty for password login.
    QString ClientKeyFile(const TConnectionProfile& p) const;

    /// Connects the session (closing it first when open). False after reporting the failure
    /// through ShowErrorReport; no tunnel is left open then.
    bool Connect(const TConnectionProfile& p);
    /// Closes whichever tunnel is open (after a disconnect).
    void CloseTunnels();
    bool SshOpen() const;
    bool HttpOpen() const;
    /// The SSH tunnel (for its channel errors).
    TSshTunnel* SshTunnel() const { return FSsh.get(); }
    /// The profile of the last successful Connect, until the tunnels are closed: what a second
    /// connection copies to reach the same server the same way (TLS, SSH or HTTP tunnel).
    const std::optional<TConnectionProfile>& ConnectedProfile() const { return FConnected; }

private:
    bool OpenSsh(const TConnectionProfile& p);
    bool OpenHttp(const TConnectionProfile& p);

    TMyConnection* FSession;
    std::unique_ptr<TSshTunnel> FSsh;
    std::unique_ptr<THttpTunnel> FHttp;
    std::optional<TConnectionProfile> FConnected;
};
