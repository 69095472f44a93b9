/*
 * Opens and closes one side's database connection, either as a copy of the main session or as a
 * plain login. Both ways end in a connection profile: ProfileOfMainSession derives one from a live
 * session, LoginProfile builds one from login fields, and Connect hands it to FConnector, which
 * works on FConnection. Probe stays apart from that state and uses a local connection.
 */
#include "sync/wizards/SyncConnection.h"

#include "driver/DriverErrors.h"
#include "driver/MyConnection.h"
#include "session/ConnectionProfiles.h"
#include "session/SessionConnector.h"

#include <QThread>

// FConnector keeps a raw pointer to FConnection, so FConnection has to be declared first: it is
// then built before the connector and destroyed after it.
TSyncConnection::TSyncConnection()
    : FConnection(std::make_unique<TMyConnection>()),
      FConnector(std::make_unique<TSessionConnector>(FConnection.get()))
{
}

TSyncConnection::~TSyncConnection()
{
    Close();
}

bool TSyncConnection::Connected() const
{
    return FConnection->Connected();
}

bool TSyncConnection::ProfileOfMainSession(const TMyConnection& main, const TSessionConnector* mainConnector,
                                           TConnectionProfile& out, QString* why)
{
    if (!main.Connected()) {
        if (why)
            *why = QStringLiteral("There is no open connection to copy.");
        return false;
    }
    // The profile the session was opened with is preferred because it also carries the tunnel
    // settings. Only its database is replaced, by the one the main connection reports now.
    if (mainConnector && mainConnector->ConnectedProfile()) {
        out = *mainConnector->ConnectedProfile();
        out.Database = main.Database();
        return true;
    }
    // Without such a profile, the settings are read back from the connection itself. Resetting
    // `out` first keeps stale values of the caller from mixing in.
    out = TConnectionProfile();
    out.Login = main.Username();
    out.Password = main.Password();
    out.Server = main.Server();
    out.Port = QString::number(main.Port());
    out.Database = main.Database();
    out.Unicode = main.Options().UseUnicode;
    out.Compression = main.Options().Compress;
    if (!main.Options().Charset.isEmpty())
        out.ClientCharset = main.Options().Charset;
    if (main.SSLOptions().Enabled) {
        out.UseSSL = true;
        out.CACert = main.SSLOptions().CACert;
        out.CertFile = main.SSLOptions().Cert;
        out.ClientKey = main.SSLOptions().Key;
        out.CipherList = main.SSLOptions().ChipherList;
    }
    if (main.LocalEndpointPort() != 0) {
        // Reached through a tunnel this copy cannot reopen without its profile.
        if (why)
            *why = QStringLiteral("The connection goes through a tunnel that cannot be copied; "
                                  "connect it from the Connection Manager first.");
        return false;
    }
    return true;
}

bool TSyncConnection::CopyExisting(const TMyConnection& main, const TSessionConnector* mainConnector, QString* why)
{
    TConnectionProfile p;
    if (!ProfileOfMainSession(main, mainConnector, p, why))
        return false;
    return Connect(p, mainConnector);
}

bool TSyncConnection::Connect(const TConnectionProfile& p, const TSessionConnector* mainConnector)
{
    // Both settings must be in place before the connect below, which may need them for an SSH
    // tunnel. They stay in FConnector, so a later call without `mainConnector` still uses them.
    if (mainConnector) {
        FConnector->KeyFolder = mainConnector->KeyFolder;
        FConnector->AskHostKey = mainConnector->AskHostKey;
    }
    return FConnector->Connect(p);
}

bool TSyncConnection::Connect(const QString& user, const QString& password, const QString& server, int port,
                              const QString& charset)
{
    return Connect(LoginProfile(user, password, server, port, charset));
}

TConnectionProfile TSyncConnection::LoginProfile(const QString& user, const QString& password, const QString& server,
                                                 int port, const QString& charset)
{
    TConnectionProfile p;
    p.Login = user;
    p.Password = password;
    p.Server = server;
    p.Port = QString::number(port);
    if (!charset.isEmpty())
        p.ClientCharset = charset;
    else
        p.Unicode = true;  // utf8mb4, so every value of the data reaches the comparison intact
    return p;
}

bool TSyncConnection::Probe(const TConnectionProfile& p, QString* why)
{
    TMyConnection c;
    TSessionConnector::ApplyProfile(c, p);
    QString failure;
    // EMyError is caught first because it adds the error code: code 1045 makes the text start with
    // "1045", a line break and then the message.
    try {
        c.Open();
        c.Close();
        return true;
    } catch (const EMyError& e) {
        failure = QString::number(e.ErrorCode()) + QLatin1Char('\n') + e.Message();
    } catch (const EDatabaseError& e) {
        failure = e.Message();
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
    }
    // The three values go into one arg() call, which fills all places in a single pass, so a "%1"
    // inside the server's message stays as it is.
    if (why)
        *why = QStringLiteral("Connecting to the database server %1:%2 failed:\n%3").arg(p.Server.trimmed(), p.Port.trimmed(), failure);
    return false;
}

void TSyncConnection::Close()
{
    // The connection goes first, since it may run through the tunnel. The tunnels are closed even
    // when no connection is open.
    if (FConnection->Connected())
        FConnection->Close();
    FConnector->CloseTunnels();
}

QStringList TSyncConnection::Databases() const
{
    return FConnection->GetDatabaseNames();
}

bool TSyncConnection::IsSystemSchema(const QString& name)
{
    static const QStringList system = {QStringLiteral("mysql"), QStringLiteral("sys"),
                                       QStringLiteral("performance_schema"), QStringLiteral("information_schema")};
    return system.contains(name, Qt::CaseInsensitive);
}

QStringList TSyncConnection::TargetDatabases(const QStringList& all)
{
    QStringList out;
    for (const QString& db : all)
        if (!IsSystemSchema(db))
            out << db;
    return out;
}

void TSyncConnection::LeaveTrialToEnd(QThread* trial)
{
    // A finished thread emits no further finished signal, so it is scheduled for deletion
    // directly.
    if (trial->isFinished())
        trial->deleteLater();
    else
        QObject::connect(trial, &QThread::finished, trial, &QObject::deleteLater);
}
