#include "driver/HttpTunnel.h"

#include "driver/HttpTunnelWire.h"
#include "driver/WireCharset.h"

#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QEventLoop>
#include <QPointer>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QUrl>
#include <QtEndian>

#include <mysql.h>

#include <functional>

using namespace HttpTunnelWire;

namespace {

constexpr quint32 kServerCapabilities =
    kClientLongPassword | kClientLongFlag | kClientConnectWithDb | kClientProtocol41 |
    kClientTransactions | kClientSecureConnection | kClientMultiStatements |
    kClientMultiResults | kClientPluginAuth | kClientSessionTrack;
constexpr int kTunnelErrorCode = 2000;        // CR_UNKNOWN_ERROR: the tunnel failed, not the server
constexpr int kAccessDenied = 1045;
constexpr int kNotSupported = 1235;           // ER_NOT_SUPPORTED_YET
constexpr qsizetype kMaxPacket = 0xFFFFFF;
constexpr qint64 kPauseAbove = 8 << 20;       // bytes waiting for the local client
constexpr qint64 kResumeBelow = 1 << 20;
// Connection ids the endpoint hands out: far above the server's own, which a KILL may name.
constexpr quint32 kFirstLocalThreadId = 4000000000u;

const QByteArray kCharsetVariables[] = {"character_set_client", "character_set_connection",
                                        "collation_connection", "character_set_results"};

bool isCharsetVariable(const QByteArray& name)
{
    for (const QByteArray& n : kCharsetVariables)
        if (n == name)
            return true;
    return false;
}

/// What every part of the tunnel reads; fixed while the tunnel is open.
struct TTunnelConfig {
    THttpTunnelOptions Options;
    QUrl Url;
    QByteArray ServerVersion;
    TTunnelTarget Target;

    QString UrlText() const { return Url.toDisplayString(QUrl::RemoveUserInfo); }
};

// ----------------------------------------------------------------------------------------------
/// One request to the script, its answer cut into records as it arrives.
class TTunnelCall : public QObject {
public:
    std::function<void(const TRecord&)> OnRecord;
    /// Called once; an empty text means the answer arrived whole.
    std::function<void(const QString& error)> OnFinished;

    TTunnelCall(QNetworkAccessManager* nam, const TTunnelConfig& config, const QByteArray& body,
                bool timed, QObject* parent)
        : QObject(parent), m_config(config)
    {
        QNetworkRequest request(config.Url);
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/octet-stream"));
        request.setHeader(QNetworkRequest::UserAgentHeader, QByteArrayLiteral("Tessaly-Tunnel/1"));
        request.setRawHeader("X-Tessaly-Secret", config.Options.Secret.toUtf8());
        request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
        // A redirect would carry the secret to another address: never follow one.
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        if (timed && config.Options.TimeoutSec > 0)
            request.setTransferTimeout(config.Options.TimeoutSec * 1000);
        m_reply = nam->post(request, body);
        m_reply->setParent(this);
        m_reply->setReadBufferSize(1 << 20);
        connect(m_reply, &QIODevice::readyRead, this, [this] { pump(); });
        connect(m_reply, &QNetworkReply::finished, this, [this] {
            m_replyDone = true;
            pump();
        });
    }

    /// Stops or resumes handing records on (the local client reads slower than the web
    /// server sends; the reply's bounded buffer then holds the web server back).
    void SetPaused(bool paused)
    {
        if (m_paused == paused)
            return;
        m_paused = paused;
        if (!paused)
            QMetaObject::invokeMethod(this, [this] { pump(); }, Qt::QueuedConnection);
    }
    bool Paused() const { return m_paused; }

    void Abort()
    {
        m_finished = true;
        if (m_reply && !m_reply->isFinished())
            m_reply->abort();
    }

private:
    void pump()
    {
        if (m_finished)
            return;
        TRecord record;
        for (;;) {
            while (!m_paused && m_reader.Next(&record)) {
                if (record.Type == 'Z')
                    m_complete = true;
                else if (record.Type == 'T')
                    m_refusal = QString::fromUtf8(record.Payload);
                else if (OnRecord)
                    OnRecord(record);
                if (m_finished)
                    return;
            }
            if (m_paused || m_reply->bytesAvailable() <= 0)
                break;
            m_reader.Append(m_reply->read(256 * 1024));
            if (m_reader.Garbage()) {
                finish();
                if (!m_reply->isFinished())
                    m_reply->abort();
                return;
            }
        }
        if (m_replyDone && !m_paused)
            finish();
    }

    void finish()
    {
        m_finished = true;
        const QString error = errorText();
        if (OnFinished)
            OnFinished(error);
    }

    QString errorText() const
    {
        const QString url = m_config.UrlText();
        const int status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (!m_refusal.isEmpty())
            return QStringLiteral("HTTP tunnel: the tunnel script at %1 refused the request: %2")
                .arg(url, m_refusal);
        if (status == 0 && m_reply->error() != QNetworkReply::NoError) {
            if (m_reply->error() == QNetworkReply::OperationCanceledError)
                return QStringLiteral("HTTP tunnel: no answer from %1 within %2 seconds")
                    .arg(url).arg(m_config.Options.TimeoutSec);
            return QStringLiteral("HTTP tunnel: the request to %1 failed: %2")
                .arg(url, m_reply->errorString());
        }
        if (status != 200) {
            QString text = QStringLiteral("HTTP tunnel: the web server answered HTTP %1 %2 for %3")
                               .arg(status)
                               .arg(m_reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString(), url);
            const QUrl target = m_reply->attribute(QNetworkRequest::RedirectionTargetAttribute).toUrl();
            if (status >= 300 && status < 400 && target.isValid())
                text += QStringLiteral(" (it redirects to %1; set the PHP url to the script's own address)")
                            .arg(m_config.Url.resolved(target).toDisplayString(QUrl::RemoveUserInfo));
            return text;
        }
        if (m_reader.Garbage() || !m_reader.Started()) {
            QString head = QString::fromUtf8(m_reader.Head().left(40)).simplified();
            return QStringLiteral("HTTP tunnel: the answer from %1 is not the tunnel script's "
                                  "(it begins with \"%2\")").arg(url, head);
        }
        if (!m_complete)
            return QStringLiteral("HTTP tunnel: the answer from %1 broke off before its end%2")
                .arg(url, m_reply->error() != QNetworkReply::NoError
                              ? QStringLiteral(" (%1)").arg(m_reply->errorString()) : QString());
        return QString();
    }

    const TTunnelConfig& m_config;
    QNetworkReply* m_reply = nullptr;
    TRecordReader m_reader;
    QString m_refusal;
    bool m_paused = false;
    bool m_replyDone = false;
    bool m_complete = false;
    bool m_finished = false;
};

// ----------------------------------------------------------------------------------------------
/// One client of the local endpoint: speaks the server side of the MySQL protocol and relays
/// each command as a request to the script.
class TTunnelSession;
/// The endpoint's sessions by the connection id each was given.
using TSessionRegistry = QHash<quint32, TTunnelSession*>;

class TTunnelSession : public QObject {
public:
    TTunnelSession(QTcpSocket* socket, QNetworkAccessManager* nam, const TTunnelConfig& config,
                   quint32 threadId, TSessionRegistry& registry, QObject* parent)
        : QObject(parent), m_socket(socket), m_nam(nam), m_config(config), m_threadId(threadId),
          m_registry(registry)
    {
        registry.insert(threadId, this);
        socket->setParent(this);
        m_scramble.resize(20);
        for (char& c : m_scramble)
            c = char(33 + QRandomGenerator::system()->bounded(94));
        connect(socket, &QTcpSocket::readyRead, this, [this] { readPackets(); });
        connect(socket, &QTcpSocket::disconnected, this, [this] { end(); });
        connect(socket, &QTcpSocket::bytesWritten, this, [this] {
            if (m_call && m_call->Paused() && m_socket->bytesToWrite() < kResumeBelow)
                m_call->SetPaused(false);
        });
        m_seq = 0;
        writePacket(HandshakePacket(config.ServerVersion, threadId, m_scramble, kServerCapabilities));
    }

    ~TTunnelSession() override { m_registry.remove(m_threadId); }

    /// The server's id of the connection running this session's request now, 0 when idle.
    quint32 ServerThreadId() const { return m_call ? m_serverThreadId : 0; }

    /// Ends the session once what was written reached the client (disconnected then ends it).
    void closeAfterWrite()
    {
        m_stage = stClosed;
        m_socket->disconnectFromHost();
    }

private:
    enum TStage { stHandshake, stCommand, stBusy, stClosed };
    enum THeld { hNone, hOk, hEof };

    /// The client went away: drop the request in flight.
    void end()
    {
        m_stage = stClosed;
        if (m_call)
            m_call->Abort();
        deleteLater();
    }

    void writePacket(const QByteArray& payload)
    {
        qsizetype pos = 0;
        for (;;) {
            const qsizetype n = qMin(kMaxPacket, payload.size() - pos);
            char header[4] = {char(n & 0xFF), char((n >> 8) & 0xFF), char((n >> 16) & 0xFF), char(m_seq++)};
            m_socket->write(header, 4);
            if (n > 0)
                m_socket->write(payload.constData() + pos, n);
            pos += n;
            if (n < kMaxPacket)
                break;
        }
        if (m_call && m_socket->bytesToWrite() > kPauseAbove)
            m_call->SetPaused(true);
    }

    void writeError(int code, const QByteArray& sqlState, const QString& message)
    {
        writePacket(ErrPacket(code, sqlState, message.toUtf8()));
    }

    void readPackets()
    {
        m_in.append(m_socket->readAll());
        while (m_stage == stHandshake || m_stage == stCommand) {
            // A payload of 0xFFFFFF bytes continues in the next packet.
            qsizetype pos = 0;
            QByteArray payload;
            quint8 seq = 0;
            bool complete = false;
            while (m_in.size() - pos >= 4) {
                const qsizetype n = quint8(m_in[pos]) | (quint8(m_in[pos + 1]) << 8) | (quint8(m_in[pos + 2]) << 16);
                seq = quint8(m_in[pos + 3]);
                if (m_in.size() - pos - 4 < n)
                    break;
                payload.append(m_in.constData() + pos + 4, n);
                pos += 4 + n;
                if (n < kMaxPacket) {
                    complete = true;
                    break;
                }
            }
            if (!complete)
                return;
            m_in.remove(0, pos);
            m_seq = quint8(seq + 1);
            if (m_stage == stHandshake)
                handshake(payload);
            else
                command(payload);
        }
    }

    QByteArray stateToSend() const
    {
        QList<TStateVariable> send;
        for (const TStateVariable& v : m_variables) {
            if (isCharsetVariable(v.Name) || !m_baseline.contains(v))
                send << v;
        }
        return StateLines(send);
    }

    /// A database name as the client sent it (in its character set) in the tunnel's UTF-8.
    QByteArray databaseName(const QByteArray& name) const
    {
        QByteArray client("utf8mb4");
        for (const TStateVariable& v : m_variables)
            if (v.Name == "character_set_client")
                client = v.Value;
        const TWireCharset set = TWireCharset::ForName(QString::fromLatin1(client));
        return set.IsValid() && !set.IsUtf8() ? set.Decode(name).toUtf8() : name;
    }

    quint16 status() const
    {
        quint16 s = 0;
        for (const TStateVariable& v : m_variables) {
            if (v.Name == "autocommit" && (v.Value == "1" || v.Value.toUpper() == "ON"))
                s |= kStatusAutocommit;
            if (v.Name == "sql_mode" && v.Value.toUpper().contains("NO_BACKSLASH_ESCAPES"))
                s |= kStatusNoBackslashEscapes;
        }
        return s;
    }

    void handshake(const QByteArray& payload)
    {
        THandshakeResponse response;
        if (!ParseHandshakeResponse(payload, &response)) {
            writeError(kAccessDenied, "28000", QStringLiteral("HTTP tunnel: malformed handshake"));
            closeAfterWrite();
            return;
        }
        const THttpTunnelOptions& o = m_config.Options;
        const bool userOk = response.User == o.User.toUtf8() || response.User == o.User.toLatin1();
        const QByteArray expected = NativePasswordScramble(o.Password.toUtf8(), m_scramble);
        // Compared in full whatever the first difference, like the secret on the script's side.
        bool authOk = response.AuthResponse.size() == expected.size();
        for (qsizetype i = 0; authOk && i < expected.size(); ++i)
            authOk = authOk && response.AuthResponse[i] == expected[i];
        if (!userOk || !authOk) {
            writeError(kAccessDenied, "28000",
                       QStringLiteral("HTTP tunnel: access denied for user '%1' on the local tunnel "
                                      "port (it serves only the session that opened the tunnel)")
                           .arg(QString::fromUtf8(response.User)));
            closeAfterWrite();
            return;
        }
        m_clientCaps = response.Capabilities;
        m_multi = (m_clientCaps & kClientMultiStatements) != 0;
        QByteArray charset("utf8mb4"), collation("utf8mb4_general_ci");
        if (const MARIADB_CHARSET_INFO* info = mariadb_get_charset_by_nr(unsigned(response.Collation))) {
            charset = info->csname;
            collation = info->name;
        }
        m_variables = {{"character_set_client", charset, false},
                       {"character_set_connection", charset, false},
                       {"collation_connection", collation, false},
                       {"character_set_results", charset, false}};
        m_hasDatabase = !response.Database.isEmpty();
        m_database = databaseName(response.Database);
        m_stage = stBusy;
        startCall(tcConnect, QByteArray(), true, [this](const QString& error) {
            if (!error.isEmpty()) {
                writeError(kTunnelErrorCode, "HY000", error);
                closeAfterWrite();
                return;
            }
            if (m_failed) {
                closeAfterWrite();
                return;
            }
            m_baseline = m_variables;
            writePacket(OkPacket(0, 0, status(), 0, QByteArray(), false, QByteArray()));
            m_stage = stCommand;
            readPackets();
        });
    }

    void command(const QByteArray& payload)
    {
        if (payload.isEmpty()) {
            writeError(kTunnelErrorCode, "08S01", QStringLiteral("HTTP tunnel: empty command packet"));
            return;
        }
        const quint8 code = quint8(payload[0]);
        switch (code) {
        case 0x01: // COM_QUIT
            closeAfterWrite();
            return;
        case 0x02: // COM_INIT_DB
            relay(tcInitDb, databaseName(payload.mid(1)), true);
            return;
        case 0x03: // COM_QUERY
        {
            QByteArray sql = payload.mid(1);
            if (!killLocalSession(sql))
                relay(tcQuery, sql, false);
            return;
        }
        case 0x0E: // COM_PING
            relay(tcPing, QByteArray(), true);
            return;
        case 0x1B: // COM_SET_OPTION
            if (payload.size() >= 3) {
                m_multi = payload[1] == 0 && payload[2] == 0;
                writePacket(EofPacket(0, status()));
                return;
            }
            break;
        case 0x1F: // COM_RESET_CONNECTION
            m_variables = m_baseline;
            m_userVariables.clear();
            writePacket(OkPacket(0, 0, status(), 0, QByteArray(), false, QByteArray()));
            return;
        default:
            break;
        }
        writeError(kNotSupported, "42000",
                   QStringLiteral("HTTP tunnel: command %1 is not supported through the HTTP tunnel").arg(code));
    }

    /// KILL [QUERY | CONNECTION] of an id this endpoint gave out names the server connection
    /// of that session's request in flight; true when the statement was dealt with here.
    bool killLocalSession(QByteArray& sql)
    {
        if (sql.size() > 80)
            return false;
        static const QRegularExpression kill(
            QStringLiteral("^\\s*KILL\\s+(?:(?:HARD|SOFT)\\s+)?(QUERY\\s+|CONNECTION\\s+)?(?:ID\\s+)?([0-9]+)\\s*;?\\s*$"),
            QRegularExpression::CaseInsensitiveOption);
        const QRegularExpressionMatch m = kill.match(QString::fromLatin1(sql));
        if (!m.hasMatch())
            return false;
        const quint32 id = m.captured(2).toUInt();
        TTunnelSession* target = m_registry.value(id);
        if (!target)
            return false;   // a server connection id: the server decides
        const bool query = m.captured(1).trimmed().compare(QLatin1String("QUERY"), Qt::CaseInsensitive) == 0;
        const quint32 serverId = target->ServerThreadId();
        if (!query && target != this)
            target->closeAfterWrite();
        if (serverId == 0 || target == this) {
            // Nothing runs there (or it is this very session): nothing to stop on the server.
            writePacket(OkPacket(0, 0, status(), 0, QByteArray(), false, QByteArray()));
            if (!query && target == this)
                closeAfterWrite();
            return true;
        }
        sql = (query ? "KILL QUERY " : "KILL CONNECTION ") + QByteArray::number(serverId);
        return false;
    }

    void relay(TTunnelCommand command, const QByteArray& payload, bool timed)
    {
        m_stage = stBusy;
        const QByteArray dbBefore = m_database;
        startCall(command, payload, timed, [this, dbBefore](const QString& error) {
            if (!error.isEmpty()) {
                // The error takes the place of the last statement's outcome: a client that sent
                // one statement reads one answer.
                m_held = hNone;
                writeError(kTunnelErrorCode, "HY000", error);
            } else if (m_held != hNone) {
                const bool changed = m_hasDatabase && m_database != dbBefore;
                flushHeld(false, changed ? m_database : QByteArray());
            } else if (!m_failed) {
                writeError(kTunnelErrorCode, "HY000",
                           QStringLiteral("HTTP tunnel: the answer from %1 holds no result").arg(m_config.UrlText()));
            }
            m_stage = stCommand;
            readPackets();
        });
    }

    void startCall(TTunnelCommand command, const QByteArray& payload, bool timed,
                   std::function<void(const QString&)> done)
    {
        m_failed = false;
        m_held = hNone;
        m_columnsLeft = 0;
        const QByteArray body = RequestBody(command, m_config.Target, m_hasDatabase ? m_database : QByteArray(),
                                            m_multi, stateToSend(), payload, m_userVariables);
        m_call = new TTunnelCall(m_nam, m_config, body, timed, this);
        m_call->OnRecord = [this](const TRecord& r) { record(r); };
        m_call->OnFinished = [this, done](const QString& error) {
            m_call->deleteLater();
            m_call = nullptr;
            if (m_stage != stClosed)
                done(error);
        };
    }

    void flushHeld(bool more, const QByteArray& schema = QByteArray())
    {
        const quint16 s = quint16(status() | (more ? kStatusMoreResults : 0));
        if (m_held == hOk)
            writePacket(OkPacket(m_heldAffected, m_heldInsertId, s, m_heldWarnings, m_heldInfo,
                                 (m_clientCaps & kClientSessionTrack) != 0, schema));
        else if (m_held == hEof)
            writePacket(EofPacket(m_heldWarnings, s));
        m_held = hNone;
    }

    void record(const TRecord& r)
    {
        const QByteArray& p = r.Payload;
        switch (r.Type) {
        case 'F':
            if (p.size() >= 4) {
                m_columnsLeft = qFromLittleEndian<quint32>(p.constData());
                writePacket(LenencInt(m_columnsLeft));
            }
            return;
        case 'C':
            writePacket(p);
            if (m_columnsLeft > 0 && --m_columnsLeft == 0)
                writePacket(EofPacket(0, status()));
            return;
        case 'R':
            writePacket(p);
            return;
        case 'D':
            if (p.size() >= 3) {
                m_heldWarnings = qFromLittleEndian<quint16>(p.constData());
                m_held = hEof;
                if (p[2])
                    flushHeld(true);
            }
            return;
        case 'O':
            if (p.size() >= 19) {
                m_heldAffected = qFromLittleEndian<quint64>(p.constData());
                m_heldInsertId = qFromLittleEndian<quint64>(p.constData() + 8);
                m_heldWarnings = qFromLittleEndian<quint16>(p.constData() + 16);
                m_heldInfo = p.mid(19);
                m_held = hOk;
                if (p[18])
                    flushHeld(true);
            }
            return;
        case 'E':
            if (p.size() >= 7) {
                m_held = hNone;   // see relay: the error is the last statement's outcome
                writePacket(ErrPacket(qFromLittleEndian<quint16>(p.constData()), p.mid(2, 5), p.mid(7)));
                m_failed = true;
            }
            return;
        case 'S': {
            TSessionState state;
            if (ParseState(p, &state)) {
                m_hasDatabase = state.HasDatabase;
                m_database = state.Database;
                if (!state.Variables.isEmpty())
                    m_variables = state.Variables;
            }
            return;
        }
        case 'U':
            m_userVariables = p;
            return;
        case 'I':
            if (p.size() >= 4)
                m_serverThreadId = qFromLittleEndian<quint32>(p.constData());
            return;
        default:
            return; // 'H' and records of later versions
        }
    }

    QTcpSocket* m_socket;
    QNetworkAccessManager* m_nam;
    const TTunnelConfig& m_config;
    quint32 m_threadId;
    QByteArray m_scramble;
    TStage m_stage = stHandshake;
    QByteArray m_in;
    quint8 m_seq = 0;
    quint32 m_clientCaps = 0;
    bool m_multi = false;
    bool m_hasDatabase = false;
    QByteArray m_database;
    QList<TStateVariable> m_variables;
    QList<TStateVariable> m_baseline;
    QByteArray m_userVariables;   ///< opaque to the client: what the script reported last
    TSessionRegistry& m_registry;
    quint32 m_serverThreadId = 0;
    QPointer<TTunnelCall> m_call;
    bool m_failed = false;
    quint32 m_columnsLeft = 0;
    THeld m_held = hNone;
    quint64 m_heldAffected = 0;
    quint64 m_heldInsertId = 0;
    quint16 m_heldWarnings = 0;
    QByteArray m_heldInfo;
};

} // namespace

// ----------------------------------------------------------------------------------------------
/// The endpoint's own thread with its listening socket, network access and sessions.
class THttpTunnelServer : public QObject {
public:
    explicit THttpTunnelServer(const TTunnelConfig& config) : m_config(config) {}
    ~THttpTunnelServer() override
    {
        // Before the registry they remove themselves from goes away.
        const QList<TTunnelSession*> sessions = m_sessions.values();
        qDeleteAll(sessions);
    }

    /// Runs on the tunnel's thread: checks the script and starts listening.
    bool Start(QString* error)
    {
        m_nam = new QNetworkAccessManager(this);
        const THttpTunnelOptions& o = m_config.Options;
        if (!o.ProxyHost.isEmpty())
            m_nam->setProxy(QNetworkProxy(QNetworkProxy::HttpProxy, o.ProxyHost, quint16(o.ProxyPort),
                                          o.ProxyUser, o.ProxyPassword));
        else
            m_nam->setProxy(QNetworkProxy(QNetworkProxy::NoProxy));
        if (!probe(error))
            return false;
        m_listener = new QTcpServer(this);
        if (!m_listener->listen(QHostAddress::LocalHost, 0)) {
            *error = QStringLiteral("HTTP tunnel: cannot open the local port: %1").arg(m_listener->errorString());
            return false;
        }
        Port = m_listener->serverPort();
        connect(m_listener, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = m_listener->nextPendingConnection())
                new TTunnelSession(socket, m_nam, m_config, m_nextThreadId++, m_sessions, this);
        });
        return true;
    }

    int Port = 0;

private:
    /// One connect request without a database: the secret, the allowed server, the account.
    bool probe(QString* error)
    {
        QEventLoop loop;
        QString failure;
        bool done = false;
        const QByteArray body = RequestBody(tcConnect, m_config.Target, QByteArray(), false, QByteArray(), QByteArray());
        auto* call = new TTunnelCall(m_nam, m_config, body, true, this);
        call->OnRecord = [this, &failure](const TRecord& r) {
            if (r.Type == 'H' && r.Payload.size() >= 8)
                m_config.ServerVersion = r.Payload.mid(8);
            else if (r.Type == 'E' && r.Payload.size() >= 7 && failure.isEmpty())
                failure = QStringLiteral("HTTP tunnel: %1 (error %2)")
                              .arg(QString::fromUtf8(r.Payload.mid(7)))
                              .arg(qFromLittleEndian<quint16>(r.Payload.constData()));
        };
        call->OnFinished = [&](const QString& e) {
            if (!e.isEmpty())
                failure = e;
            done = true;
            loop.quit();
        };
        if (!done)
            loop.exec();
        delete call;
        if (failure.isEmpty() && m_config.ServerVersion.isEmpty())
            failure = QStringLiteral("HTTP tunnel: the answer from %1 does not name the MySQL server")
                          .arg(m_config.UrlText());
        *error = failure;
        return failure.isEmpty();
    }

    TTunnelConfig m_config;
    QNetworkAccessManager* m_nam = nullptr;
    QTcpServer* m_listener = nullptr;
    quint32 m_nextThreadId = kFirstLocalThreadId;
    TSessionRegistry m_sessions;
};

THttpTunnel::THttpTunnel(QObject* parent) : QObject(parent) {}

THttpTunnel::~THttpTunnel() { Close(); }

bool THttpTunnel::Open(const THttpTunnelOptions& options, QString* error)
{
    Close();
    QString failure;
    const QUrl url(options.Url.trimmed(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        failure = QStringLiteral("HTTP tunnel: the PHP url \"%1\" is not an http:// or https:// address")
                      .arg(options.Url);
    else if (options.Secret.isEmpty())
        failure = QStringLiteral("HTTP tunnel: no shared secret is set for the tunnel script");
    else if (options.TargetHost.isEmpty())
        failure = QStringLiteral("HTTP tunnel: no MySQL server is named");
    if (!failure.isEmpty()) {
        if (error)
            *error = failure;
        return false;
    }
    TTunnelConfig config;
    config.Options = options;
    config.Url = url;
    config.Target = {options.TargetHost.toUtf8(), options.TargetPort, options.User.toUtf8(),
                     options.Password.toUtf8()};

    m_thread = std::make_unique<QThread>();
    m_thread->setObjectName(QStringLiteral("HTTP tunnel"));
    auto* server = new THttpTunnelServer(config);
    server->moveToThread(m_thread.get());
    m_thread->start();
    bool ok = false;
    QMetaObject::invokeMethod(server, [&] { ok = server->Start(&failure); }, Qt::BlockingQueuedConnection);
    Server.reset(server);
    if (!ok) {
        Close();
        if (error)
            *error = failure;
        return false;
    }
    return true;
}

void THttpTunnel::Close()
{
    if (!Server)
        return;
    THttpTunnelServer* server = Server.release();
    // Sessions, replies and sockets belong to the tunnel's thread: end them there.
    QMetaObject::invokeMethod(server, [server] { delete server; }, Qt::BlockingQueuedConnection);
    m_thread->quit();
    m_thread->wait();
    m_thread.reset();
}

bool THttpTunnel::IsOpen() const { return Server != nullptr; }

QString THttpTunnel::LocalHost() const { return QStringLiteral("127.0.0.1"); }

int THttpTunnel::LocalPort() const { return Server ? Server->Port : 0; }
