/*
 * Turns a connection profile into an open database session, through an SSH or HTTP tunnel where
 * the profile asks for one. Connect closes what is open, applies the profile, opens the tunnel,
 * points the session at the tunnel's local end and opens the session last. The SSH tunnel wins
 * when both are ticked. The session is only borrowed, while the two tunnels are owned here. The
 * remembered profile is set by a successful Connect and dropped whenever the tunnels are closed.
 */
#include "session/SessionConnector.h"

#include "driver/HttpTunnel.h"
#include "driver/MyConnection.h"
#include "session/ErrorReport.h"
#include "session/SshKeyDialogs.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>

namespace {

// Reads a number field of the profile. Empty text, text that is no number, zero and negative
// values give the default: " 3307 " gives 3307, while "" and "0" give def.
int number(const QString& text, int def)
{
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    return ok && n > 0 ? n : def;
}

constexpr int DefaultTimeout = 15;

} // namespace

TSessionConnector::TSessionConnector(TMyConnection* session)
    : FSession(session), FSsh(std::make_unique<TSshTunnel>()), FHttp(std::make_unique<THttpTunnel>())
{
    // The active window is looked up when the question is asked, not when the connector is made,
    // so the dialog lies over whatever window is in front then.
    AskPassphrase = [](const QString& keyFile, bool retry, QString* passphrase) {
        return AskKeyPassphraseInDialog(QApplication::activeWindow(), keyFile, retry, passphrase);
    };
}

TSessionConnector::~TSessionConnector()
{
    // Does not touch the session, which this class never deletes.
    CloseTunnels();
}

void TSessionConnector::ApplyProfile(TMyConnection& s, const TConnectionProfile& p)
{
    s.SetUsername(p.Login);
    s.SetPassword(p.Password);
    s.SetDatabase(p.Database);
    s.SetServer(p.Server.trimmed());
    s.SetPort(number(p.Port, 3306));
    // The whole option set is replaced first, so the lines that set single options must stay below
    // this one.
    s.Options() = TMyConnectionOptions();
    s.Options().Protocol = mpDefault;
    s.Options().Direct = p.Direct;
    s.Options().UseUnicode = p.Unicode;
    s.Options().Compress = p.Compression;
    // "default" is an entry of the charset list and no real charset name, so the fresh options
    // keep their own value.
    if (p.ClientCharset != QLatin1String("default"))
        s.Options().Charset = p.ClientCharset;
    // The default is also the lower limit for the session: "5" gives 15, "40" gives 40. The
    // tunnels take the profile's number without this limit.
    const int timeout = number(p.Timeout, DefaultTimeout);
    s.SetConnectionTimeout(timeout > DefaultTimeout ? timeout : DefaultTimeout);
    s.SSLOptions() = TMySSLOptions();
    if (p.UseSSL) {
        s.SSLOptions().Enabled = true;
        s.SSLOptions().CACert = p.CACert.trimmed();
        s.SSLOptions().Cert = p.CertFile.trimmed();
        s.SSLOptions().Key = p.ClientKey.trimmed();
        s.SSLOptions().ChipherList = p.CipherList.trimmed();
    }
    // Forgets the local end of an earlier tunnel; OpenSsh or OpenHttp sets a new one after this.
    s.SetLocalEndpoint(QString(), 0);
    if (p.UsePHP && !p.UseSSH)
        s.Options().Protocol = mpHttp;
}

QString TSessionConnector::DatabaseFilterFor(const TConnectionProfile& p, const TMyConnection& s)
{
    if (p.ShowAllDatabases || p.Database.isEmpty())
        return QString();
    return s.QuoteString(p.Database);
}

QString TSessionConnector::ClientKeyFile(const TConnectionProfile& p) const
{
    if (p.SSHClientKey.trimmed().isEmpty())
        return QString();
    return QDir(KeyFolder ? KeyFolder() : QString()).filePath(p.SSHClientKey.trimmed());
}

bool TSessionConnector::SshOpen() const
{
    return FSsh->IsOpen();
}

bool TSessionConnector::HttpOpen() const
{
    return FHttp->IsOpen();
}

void TSessionConnector::CloseTunnels()
{
    FConnected.reset();
    FSsh->Close();
    FHttp->Close();
}

bool TSessionConnector::OpenSsh(const TConnectionProfile& p)
{
    TSshTunnelOptions o;
    o.Host = p.SSHServer.trimmed();
    o.Port = number(p.SSHPort, 22);
    o.User = p.SSHLogin;
    o.TargetHost = p.Server.trimmed();
    o.TargetPort = number(p.Port, 3306);
    o.TimeoutSec = number(p.Timeout, DefaultTimeout);
    const QString folder = KeyFolder ? KeyFolder() : QString();
    o.KnownHostsFile = QDir(folder).filePath(QStringLiteral("known_hosts"));
    // A named client key takes precedence over the password, which is then not handed to the
    // tunnel at all.
    if (!p.SSHClientKey.trimmed().isEmpty()) {
        o.PrivateKeyFile = ClientKeyFile(p);
        // Checked before the tunnel is opened, so that a missing file is reported with its name
        // and folder.
        if (!QFileInfo::exists(o.PrivateKeyFile)) {
            ShowErrorReport(QStringLiteral("Private key can not be empty"),
                            QStringLiteral("No key \"%1\" in %2").arg(p.SSHClientKey, folder));
            return false;
        }
    } else {
        o.Password = p.SSHPassword;
    }
    o.AskPassphrase = AskPassphrase;
    QString error;
    if (!FSsh->Open(o, AskHostKey, &error)) {
        ShowErrorReport(error);
        return false;
    }
    // The local port is asked for only once the tunnel is open. From here on the session is routed
    // to the tunnel's local end.
    FSession->SetLocalEndpoint(FSsh->LocalHost(), FSsh->LocalPort());
    return true;
}

bool TSessionConnector::OpenHttp(const TConnectionProfile& p)
{
    THttpTunnelOptions o;
    o.Url = p.PHPUrl.trimmed();
    o.Secret = p.PHPSecret;
    // Without a proxy host the other proxy fields are ignored, even when they are filled in.
    if (!p.ProxyHost.trimmed().isEmpty()) {
        o.ProxyHost = p.ProxyHost.trimmed();
        o.ProxyPort = number(p.ProxyPort, 808);
        o.ProxyUser = p.ProxyLogin;
        o.ProxyPassword = p.ProxyPassword;
    }
    o.TargetHost = p.Server.trimmed();
    o.TargetPort = number(p.Port, 3306);
    // Unlike the SSH tunnel, this one is also given the database login and password.
    o.User = p.Login;
    o.Password = p.Password;
    o.TimeoutSec = number(p.Timeout, DefaultTimeout);
    QString error;
    if (!FHttp->Open(o, &error)) {
        // The tunnel's own texts already name it and the step that failed.
        ShowErrorReport(error.startsWith(QLatin1String("HTTP tunnel: ")) ? error : QStringLiteral("HTTP tunnel: ") + error);
        return false;
    }
    FSession->SetLocalEndpoint(FHttp->LocalHost(), FHttp->LocalPort());
    return true;
}

bool TSessionConnector::Connect(const TConnectionProfile& p)
{
    // The session is closed before the tunnels, while the route it uses still exists.
    if (FSession->Connected())
        FSession->Close();
    CloseTunnels();
    ApplyProfile(*FSession, p);
    // OpenSsh has reported its failure already, so here the state is only put back: no tunnel and
    // no local endpoint.
    if (p.UseSSH && !OpenSsh(p)) {
        CloseTunnels();
        FSession->SetLocalEndpoint(QString(), 0);
        return false;
    }
    if (!p.UseSSH && p.UsePHP && !OpenHttp(p)) {
        CloseTunnels();
        FSession->SetLocalEndpoint(QString(), 0);
        return false;
    }

    // One message for a failed database connect, naming the step; the session's own error
    // handler stays out of it for this call.
    const TMyErrorEvent handler = FSession->OnError;
    FSession->OnError = nullptr;
    QString failure;
    try {
        FSession->Open();
    } catch (const EMyError& e) {
        // This handler comes first because it alone adds the error number, on a line of its own
        // above the message.
        failure = QString::number(e.ErrorCode()) + QLatin1Char('\n') + e.Message();
    } catch (const EDatabaseError& e) {
        failure = e.Message();
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
    }
    // Put back before the result is examined, so both the success and the failure path leave with
    // the caller's handler in place.
    FSession->OnError = handler;
    if (FSession->Connected()) {
        FConnected = p;
        return true;
    }
    QString step = QStringLiteral("Connecting to the database server %1:%2").arg(p.Server.trimmed(), p.Port.trimmed());
    if (p.UseSSH)
        step += QStringLiteral(" through the SSH tunnel");
    else if (p.UsePHP)
        step += QStringLiteral(" through the HTTP tunnel");
    if (p.UseSSL)
        step += p.CACert.trimmed().isEmpty() ? QStringLiteral(" (TLS required)")
                                             : QStringLiteral(" (TLS required, server certificate verified)");
    ShowErrorReport(step + QStringLiteral(" failed:\n") + failure);
    CloseTunnels();
    FSession->SetLocalEndpoint(QString(), 0);
    return false;
}
