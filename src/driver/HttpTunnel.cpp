#include "driver/HttpTunnel.h"

#include "driver/HttpTunnelWire.h"
#include "driver/WireCharset.h"

#include <QSslSocket>
#include <QTimer>
#include <QElapsedTimer>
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
#include <iterator>
#include <utility>

using namespace HttpTunnelWire;

namespace {

/// Bytes received, for a message: printable ASCII as it is, a quote and a backslash behind a
/// backslash, any other byte as \xNN; at most `limit` bytes, "..." marking the rest.
QString QuotedBytes(const QByteArray& bytes, qsizetype limit)
{
    QString out;
    for (const char c : bytes.left(limit)) {
        const auto b = static_cast<unsigned char>(c);
        if (b == '"' || b == '\\') {
            out += QLatin1Char('\\');
            out += QLatin1Char(c);
        } else if (b >= 0x20 && b < 0x7f)
            out += QLatin1Char(c);
        else
            out += QStringLiteral("\\x%1").arg(b, 2, 16, QLatin1Char('0'));
    }
    if (bytes.size() > limit)
        out += QStringLiteral("...");
    return out;
}

constexpr quint32 kServerCapabilities =
    kClientLongPassword | kClientLongFlag | kClientConnectWithDb | kClientProtocol41 |
    kClientTransactions | kClientSecureConnection | kClientMultiStatements |
    kClientMultiResults | kClientPluginAuth | kClientSessionTrack;
// The tunnel failed, not the server. A server code: an error packet with a code of the client
// library's own range (2006 seen) in the middle of rows comes out as "malformed packet".
constexpr int kTunnelErrorCode = 1105;        // ER_UNKNOWN_ERROR
constexpr int kAccessDenied = 1045;
constexpr int kNotSupported = 1235;           // ER_NOT_SUPPORTED_YET
constexpr int kPacketTooLarge = 1153;         // ER_NET_PACKET_TOO_LARGE
constexpr qsizetype kMaxPacket = 0xFFFFFF;
constexpr qsizetype kMaxLoginPacket = 64 * 1024;      // a login packet is far smaller
constexpr qsizetype kMaxStatement = qsizetype(1) << 30; // the server's largest max_allowed_packet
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
/// One request to the script over a connection of its own (HTTP/1.1, TLS for https, through
/// the HTTP proxy when one is set), its answer cut into records as it arrives. Bytes are read
/// from the socket only as fast as records are handed on: a paused call leaves them in the
/// kernel, which holds the web server back.
class TTunnelCall : public QObject {
public:
    std::function<void(const TRecord&)> OnRecord;
    /// Called once; an empty text means the answer arrived whole.
    std::function<void(const QString& error)> OnFinished;

    TTunnelCall(const TTunnelConfig& config, const QByteArray& body, bool timed, QObject* parent)
        : QObject(parent), m_config(config), m_body(body), m_timed(timed)
    {
        m_socket = new QSslSocket(this);
        m_socket->setReadBufferSize(kSocketBuffer);
        m_timer.setSingleShot(true);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            if (m_anyReceived)
                fail(QStringLiteral("HTTP tunnel: the answer from %1 came too slowly: nothing of it completed "
                                    "within %2 seconds").arg(m_config.UrlText()).arg(m_config.Options.TimeoutSec));
            else
                fail(QStringLiteral("HTTP tunnel: no answer from %1 within %2 seconds")
                         .arg(m_config.UrlText()).arg(m_config.Options.TimeoutSec));
        });
        connect(m_socket, &QAbstractSocket::connected, this, [this] { connected(); });
        connect(m_socket, &QSslSocket::encrypted, this, [this] { sendRequest(); });
        connect(m_socket, &QSslSocket::sslErrors, this, [this](const QList<QSslError>& errors) {
            QStringList texts;
            for (const QSslError& e : errors)
                texts << e.errorString();
            m_sslErrors = texts.join(QStringLiteral("; "));
        });
        connect(m_socket, &QIODevice::readyRead, this, [this] { pump(); });
        connect(m_socket, &QIODevice::bytesWritten, this, [this](qint64 n) { progress(n); });
        connect(m_socket, &QAbstractSocket::disconnected, this, [this] {
            m_closed = true;
            pump();
        });
        connect(m_socket, &QAbstractSocket::errorOccurred, this, [this](QAbstractSocket::SocketError e) {
            if (e == QAbstractSocket::RemoteHostClosedError) {
                m_closed = true;
                pump();
                return;
            }
            const QString text = m_sslErrors.isEmpty()
                ? m_socket->errorString()
                : QStringLiteral("the web server's TLS certificate was refused: %1").arg(m_sslErrors);
            fail(QStringLiteral("HTTP tunnel: the request to %1 failed%2: %3")
                     .arg(m_config.UrlText(), viaProxy(), text));
        });

        const THttpTunnelOptions& o = m_config.Options;
        m_https = m_config.Url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0;
        m_proxy = !o.ProxyHost.isEmpty();
        touch();
        if (m_proxy)
            m_socket->connectToHost(o.ProxyHost, quint16(o.ProxyPort));
        else if (m_https)
            m_socket->connectToHostEncrypted(m_config.Url.host(), quint16(m_config.Url.port(443)));
        else
            m_socket->connectToHost(m_config.Url.host(), quint16(m_config.Url.port(80)));
    }

    /// Stops or resumes handing records on (the local client reads slower than the web
    /// server sends).
    void SetPaused(bool paused)
    {
        if (m_paused == paused)
            return;
        m_paused = paused;
        // Held back by the local client, not by the web server: no time-out meanwhile.
        if (paused) {
            m_timer.stop();
        } else {
            touch();
            QMetaObject::invokeMethod(this, [this] { pump(); }, Qt::QueuedConnection);
        }
    }
    bool Paused() const { return m_paused; }

    void Abort()
    {
        m_finished = true;
        m_timer.stop();
        m_socket->abort();
    }

    /// Ends the call with \a text as its error (the answer broke the protocol).
    void Fail(const QString& text) { fail(text); }

private:
    static constexpr qint64 kSocketBuffer = 1 << 20;
    static constexpr qsizetype kMaxHead = 64 * 1024;
    static constexpr qsizetype kMaxChunkLine = 1024;
    static constexpr qsizetype kQuotedBytes = 40;   // bytes of a broken answer quoted in its message
    /// Bytes that count as progress though no record completed (a large row on a slow line).
    static constexpr qint64 kProgressBytes = 64 * 1024;

    /// Restarts the time-out (at most a few times a second: records may come by the thousand).
    void touch()
    {
        m_sinceTouch = 0;
        if (m_config.Options.TimeoutSec <= 0 || (m_timer.isActive() && m_lastStart.isValid() && m_lastStart.elapsed() < 200))
            return;
        m_timer.start(m_config.Options.TimeoutSec * 1000);
        m_lastStart.start();
    }

    /// The time-out runs while nothing completes: a connect, the request, the answer's head and
    /// each record must each arrive within it, however the bytes trickle in. Only a statement
    /// the server is running (the script named its connection and nothing of the next record
    /// came yet) may take longer.
    void progress(qint64 bytes, bool recordDone = false)
    {
        if (m_paused || m_finished)
            return;
        m_sinceTouch += bytes;
        if (recordDone || m_sinceTouch >= kProgressBytes)
            touch();
        const bool running = m_requestSent && m_answered && !m_timed && m_headDone && m_reader.Buffered() == 0 &&
                             m_socket->bytesToWrite() == 0;
        if (running)
            m_timer.stop();
        else if (!m_timer.isActive())
            touch();
    }

    QString viaProxy() const
    {
        return m_proxy ? QStringLiteral(" (through the proxy %1:%2)")
                             .arg(m_config.Options.ProxyHost).arg(m_config.Options.ProxyPort)
                       : QString();
    }

    QByteArray proxyAuthorization() const
    {
        const THttpTunnelOptions& o = m_config.Options;
        if (o.ProxyUser.isEmpty())
            return QByteArray();
        return "Proxy-Authorization: Basic " + (o.ProxyUser + u':' + o.ProxyPassword).toUtf8().toBase64() + "\r\n";
    }

    QByteArray hostHeader() const
    {
        const QUrl& u = m_config.Url;
        QByteArray host = u.host(QUrl::FullyEncoded).toLatin1();
        if (host.contains(':'))
            host = '[' + host + ']';
        if (u.port() != -1)
            host += ':' + QByteArray::number(u.port());
        return host;
    }

    void connected()
    {
        touch();
        if (m_proxy && m_https && !m_tunnelled) {
            // Through the proxy to the web server, then TLS inside that channel.
            m_connecting = true;
            const QByteArray target = m_config.Url.host(QUrl::FullyEncoded).toLatin1() + ':' +
                                      QByteArray::number(m_config.Url.port(443));
            m_socket->write("CONNECT " + target + " HTTP/1.1\r\nHost: " + target + "\r\n" +
                            proxyAuthorization() + "\r\n");
            return;
        }
        if (!m_https)
            sendRequest();
        // https: sendRequest on encrypted
    }

    void sendRequest()
    {
        const QUrl& u = m_config.Url;
        QByteArray target;
        if (m_proxy && !m_https)
            target = u.toString(QUrl::RemoveUserInfo | QUrl::RemoveFragment | QUrl::FullyEncoded).toLatin1();
        else
            target = u.path(QUrl::FullyEncoded).toLatin1() + (u.hasQuery() ? '?' + u.query(QUrl::FullyEncoded).toLatin1() : QByteArray());
        if (target.isEmpty())
            target = "/";
        QByteArray head = "POST " + target + " HTTP/1.1\r\nHost: " + hostHeader() +
                          "\r\nUser-Agent: Tessaly-Tunnel/1\r\nContent-Type: application/octet-stream\r\n"
                          "Content-Length: " + QByteArray::number(m_body.size()) +
                          "\r\nX-Tessaly-Secret: " + m_config.Options.Secret.toUtf8() +
                          "\r\nConnection: close\r\n";
        if (m_proxy && !m_https)
            head += proxyAuthorization();
        head += "\r\n";
        m_socket->write(head);
        m_socket->write(m_body);
        m_body.clear();
        m_requestSent = true;
        touch();
    }

    /// Reads what the socket holds (unless paused) and hands complete records on.
    void pump()
    {
        if (m_finished)
            return;
        TRecord record;
        for (;;) {
            while (!m_paused && m_reader.Next(&record)) {
                m_answered = true;
                progress(0, true);
                if (record.Type == 'Z')
                    m_complete = true;
                else if (record.Type == 'T')
                    m_refusal = QString::fromUtf8(record.Payload);
                else if (OnRecord)
                    OnRecord(record);
                if (m_finished)
                    return;
            }
            if (m_reader.Oversized()) {
                fail(QStringLiteral("HTTP tunnel: the answer from %1 announced a record of %2 bytes, more than "
                                    "the largest packet the server can send")
                         .arg(m_config.UrlText()).arg(m_reader.OversizedLength()));
                return;
            }
            if (m_paused || m_bodyDone || m_socket->bytesAvailable() <= 0)
                break;
            const qint64 before = m_socket->bytesAvailable();
            m_anyReceived = true;
            if (!readSome())
                return;
            progress(before - m_socket->bytesAvailable());
            if (m_reader.Oversized()) {
                fail(QStringLiteral("HTTP tunnel: the answer from %1 announced a record of %2 bytes, more than "
                                    "the largest packet the server can send")
                         .arg(m_config.UrlText()).arg(m_reader.OversizedLength()));
                return;
            }
            if (m_reader.Garbage()) {
                finish();
                return;
            }
        }
        if (!m_paused && !m_finished && (m_bodyDone || m_closed))
            finish();
    }

    /// Takes bytes from the socket into the head, the proxy's answer or the body; false when
    /// the call ended.
    bool readSome()
    {
        if (!m_headDone) {
            m_head += m_socket->read(kMaxHead);
            const qsizetype end = m_head.indexOf("\r\n\r\n");
            if (end < 0) {
                if (m_head.size() >= kMaxHead)
                    return fail(QStringLiteral("HTTP tunnel: the answer from %1 is not HTTP").arg(m_config.UrlText()));
                return true;
            }
            const QByteArray rest = m_head.mid(end + 4);
            if (!parseHead(m_head.left(end)))
                return false;
            if (m_connecting) {
                m_connecting = false;
                if (m_status != 200)
                    return fail(QStringLiteral("HTTP tunnel: the proxy %1:%2 refused the connection to %3: HTTP %4 %5")
                                    .arg(m_config.Options.ProxyHost).arg(m_config.Options.ProxyPort)
                                    .arg(m_config.UrlText()).arg(m_status).arg(m_reason));
                m_tunnelled = true;
                m_headDone = false;
                m_head.clear();
                m_socket->setPeerVerifyName(m_config.Url.host());
                m_socket->startClientEncryption();
                return true;
            }
            m_headDone = true;
            body(rest);
            return true;
        }
        body(m_socket->read(256 * 1024));
        return true;
    }

    bool parseHead(const QByteArray& head)
    {
        const QList<QByteArray> lines = head.split('\n');
        const QList<QByteArray> status = lines.value(0).trimmed().split(' ');
        if (status.size() < 2 || !status[0].startsWith("HTTP/1."))
            return fail(QStringLiteral("HTTP tunnel: the answer from %1 is not HTTP (it begins with \"%2\")")
                            .arg(m_config.UrlText(), QString::fromLatin1(lines.value(0).left(40)).simplified()));
        m_status = status[1].toInt();
        m_reason = QString::fromLatin1(status.mid(2).join(' '));
        m_chunked = false;
        m_length = -1;
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QByteArray line = lines[i].trimmed();
            const qsizetype colon = line.indexOf(':');
            if (colon < 0)
                continue;
            const QByteArray name = line.left(colon).trimmed().toLower();
            const QByteArray value = line.mid(colon + 1).trimmed();
            if (name == "transfer-encoding" && value.toLower().contains("chunked"))
                m_chunked = true;
            else if (name == "content-length")
                m_length = value.toLongLong();
            else if (name == "location")
                m_location = QString::fromLatin1(value);
        }
        if (m_connecting && m_status == 200)
            m_length = 0;
        return true;
    }

    /// Body bytes, de-chunked, into the record reader.
    void body(QByteArray data)
    {
        if (!m_chunked) {
            if (m_length >= 0) {
                data.truncate(qMin<qint64>(data.size(), m_length - m_received));
                m_received += data.size();
                if (m_received >= m_length)
                    m_bodyDone = true;
            }
            if (!data.isEmpty())
                m_reader.Append(data);
            return;
        }
        m_chunkBuffer += data;
        qsizetype pos = 0;
        while (!m_bodyDone) {
            if (m_chunkLeft > 0) {
                const qsizetype n = qMin<qint64>(m_chunkLeft, m_chunkBuffer.size() - pos);
                if (n <= 0)
                    break;
                m_reader.Append(m_chunkBuffer.mid(pos, n));
                pos += n;
                m_chunkLeft -= n;
                continue;
            }
            const qsizetype eol = m_chunkBuffer.indexOf("\r\n", pos);
            if (eol < 0) {
                if (m_chunkBuffer.size() - pos > kMaxChunkLine) {
                    // A chunk-size line never ends: the answer is not the script's.
                    badChunkLine(m_chunkBuffer.mid(pos), false);
                    m_bodyDone = true;
                }
                break;
            }
            const QByteArray raw = m_chunkBuffer.mid(pos, eol - pos);
            const QByteArray line = raw.trimmed();
            pos = eol + 2;
            if (m_chunkLeft == 0) {   // the line break after a chunk's data
                m_chunkLeft = -1;
                continue;
            }
            if (line.isEmpty())
                continue;
            bool ok = false;
            const qint64 size = line.split(';').value(0).toLongLong(&ok, 16);
            if (!ok || size < 0) {
                badChunkLine(raw, true);   // a broken chunk: the answer is not the script's
                m_bodyDone = true;
                break;
            }
            if (size == 0)
                m_bodyDone = true;   // trailers, if any, are not read
            else
                m_chunkLeft = size;
        }
        m_chunkBuffer.remove(0, pos);
    }

    /// The answer's chunked body holds a line that is no chunk size: the call fails with the
    /// bytes received (escaped, the first of them only), once the body loop ends.
    void badChunkLine(const QByteArray& received, bool ended)
    {
        if (!m_failure.isEmpty())
            return;
        m_failure = QStringLiteral("HTTP tunnel: the answer from %1 is not the tunnel script's (a chunk of its body "
                                   "%2 \"%3\" where a chunk size in hexadecimal digits was expected)")
                        .arg(m_config.UrlText(), ended ? QStringLiteral("begins with the line")
                                                       : QStringLiteral("begins with a line that does not end:"),
                             QuotedBytes(received, kQuotedBytes));
    }

    bool fail(const QString& text)
    {
        if (m_failure.isEmpty())
            m_failure = text;
        finish();
        return false;
    }

    void finish()
    {
        if (m_finished)
            return;
        m_finished = true;
        m_timer.stop();
        m_socket->abort();
        const QString error = errorText();
        if (OnFinished)
            OnFinished(error);
    }

    QString errorText() const
    {
        const QString url = m_config.UrlText();
        if (!m_failure.isEmpty())
            return m_failure;
        if (!m_refusal.isEmpty())
            return QStringLiteral("HTTP tunnel: the tunnel script at %1 refused the request: %2")
                .arg(url, m_refusal);
        if (!m_headDone)
            return QStringLiteral("HTTP tunnel: %1 closed the connection without an answer%2").arg(url, viaProxy());
        if (m_status != 200) {
            QString text = QStringLiteral("HTTP tunnel: the web server answered HTTP %1 %2 for %3")
                               .arg(m_status).arg(m_reason, url);
            if (m_status == 407)
                text += QStringLiteral(" (the proxy wants other credentials)");
            if (m_status >= 300 && m_status < 400 && !m_location.isEmpty())
                text += QStringLiteral(" (it redirects to %1; set the PHP url to the script's own address)")
                            .arg(m_config.Url.resolved(QUrl(m_location)).toDisplayString(QUrl::RemoveUserInfo));
            return text;
        }
        if (m_reader.Garbage() || !m_reader.Started()) {
            const QString head = QString::fromUtf8(m_reader.Head().left(40)).simplified();
            return QStringLiteral("HTTP tunnel: the answer from %1 is not the tunnel script's "
                                  "(it begins with \"%2\")").arg(url, head);
        }
        if (!m_complete)
            return QStringLiteral("HTTP tunnel: the answer from %1 broke off before its end").arg(url);
        return QString();
    }

    const TTunnelConfig& m_config;
    QByteArray m_body;
    bool m_timed;
    QSslSocket* m_socket = nullptr;
    QTimer m_timer;
    bool m_https = false;
    bool m_proxy = false;
    bool m_connecting = false;   // waiting for the proxy's answer to CONNECT
    bool m_tunnelled = false;
    bool m_requestSent = false;
    QByteArray m_head;
    bool m_headDone = false;
    int m_status = 0;
    QString m_reason;
    QString m_location;
    QString m_sslErrors;
    bool m_chunked = false;
    qint64 m_length = -1;
    qint64 m_received = 0;
    QByteArray m_chunkBuffer;
    qint64 m_chunkLeft = -1;
    bool m_bodyDone = false;
    bool m_closed = false;
    TRecordReader m_reader;
    QString m_refusal;
    QString m_failure;
    bool m_paused = false;
    bool m_complete = false;
    bool m_finished = false;
    bool m_answered = false;   // the first record arrived
    qint64 m_sinceTouch = 0;   // bytes moved since the time-out was last restarted
    QElapsedTimer m_lastStart; // when the time-out was last started
    bool m_anyReceived = false;
};

// ----------------------------------------------------------------------------------------------
/// One client of the local endpoint: speaks the server side of the MySQL protocol and relays
/// each command as a request to the script.
class TTunnelSession;
/// The endpoint's sessions by the connection id each was given.
using TSessionRegistry = QHash<quint32, TTunnelSession*>;

class TTunnelSession : public QObject {
public:
    TTunnelSession(QTcpSocket* socket, const TTunnelConfig& config,
                   quint32 threadId, TSessionRegistry& registry, QObject* parent)
        : QObject(parent), m_socket(socket), m_config(config), m_threadId(threadId),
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
    /// Where the answer to the local client stands: what the next result record may be.
    enum TAnswer {
        anNext,      // a result set, an OK or an error
        anColumns,   // column records of the result set begun
        anRows,      // its rows, or its end
        anEnded,     // the last result came: nothing but state records may follow
        anConnect    // a connect: no result, at most an error
    };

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
            // Packets are taken off the front as they complete; a payload of 0xFFFFFF bytes
            // continues in the next packet. Before the client has logged in only a login
            // packet's worth is read; after it, a statement up to the protocol's largest.
            const qsizetype limit = m_stage == stHandshake ? kMaxLoginPacket : kMaxStatement;
            bool complete = false;
            while (m_in.size() - m_inPos >= 4) {
                const char* h = m_in.constData() + m_inPos;
                const qsizetype n = quint8(h[0]) | (quint8(h[1]) << 8) | (quint8(h[2]) << 16);
                if (m_payload.size() + n > limit) {
                    writeError(m_stage == stHandshake ? kAccessDenied : kPacketTooLarge,
                               m_stage == stHandshake ? QByteArray("28000") : QByteArray("08S01"),
                               m_stage == stHandshake
                                   ? QStringLiteral("HTTP tunnel: malformed handshake")
                                   : QStringLiteral("HTTP tunnel: the statement is larger than the "
                                                    "largest packet the server accepts"));
                    m_in.clear();
                    m_inPos = 0;
                    m_payload.clear();
                    closeAfterWrite();
                    return;
                }
                if (m_in.size() - m_inPos - 4 < n)
                    break;
                m_lastSeq = quint8(h[3]);
                m_payload.append(h + 4, n);
                m_inPos += 4 + n;
                if (n < kMaxPacket) {
                    complete = true;
                    break;
                }
            }
            if (m_inPos > 0 && (m_inPos >= m_in.size() / 2 || complete)) {
                m_in.remove(0, m_inPos);
                m_inPos = 0;
            }
            if (!complete) {
                if (m_in.size() > limit + 4) {   // only headers of empty packets could get here
                    closeAfterWrite();
                }
                return;
            }
            const QByteArray payload = std::exchange(m_payload, QByteArray());
            m_seq = quint8(m_lastSeq + 1);
            if (m_stage == stHandshake)
                handshake(payload);
            else
                command(payload);
        }
        // Busy or closed: what the client sends meanwhile waits, but not without bound.
        if (m_in.size() > kMaxStatement + 4) {
            m_in.clear();
            m_inPos = 0;
            closeAfterWrite();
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
                if (!m_failed)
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
                // one statement reads one answer (and one that read a server error already has
                // its answer).
                m_held = hNone;
                if (!m_failed)
                    writeError(kTunnelErrorCode, "HY000", error);
            } else if (m_answer != anEnded && m_answer != anNext) {
                writeError(kTunnelErrorCode, "HY000", malformedText(unfinishedResult()));
            } else if (m_held != hNone) {
                const bool changed = m_hasDatabase && m_database != dbBefore;
                flushHeld(false, changed ? m_database : QByteArray());
            } else if (!m_failed) {
                writeError(kTunnelErrorCode, "HY000",
                           QStringLiteral("HTTP tunnel: the answer from %1 holds no result").arg(m_config.UrlText()));
            }
            m_stage = stCommand;
            if (m_endAfterCall)
                closeAfterWrite();
            else
                readPackets();
        });
    }

    void startCall(TTunnelCommand command, const QByteArray& payload, bool timed,
                   std::function<void(const QString&)> done)
    {
        m_failed = false;
        m_held = hNone;
        m_columnsLeft = 0;
        m_columns = 0;
        m_answer = command == tcConnect ? anConnect : anNext;
        const QByteArray body = RequestBody(command, m_config.Target, m_hasDatabase ? m_database : QByteArray(),
                                            m_multi, stateToSend(), payload, m_userVariables);
        m_call = new TTunnelCall(m_config, body, timed, this);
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

    QString malformedText(const QString& what) const
    {
        return QStringLiteral("HTTP tunnel: the answer from %1 is malformed: %2").arg(m_config.UrlText(), what);
    }

    /// What is missing when the answer ended inside a result set.
    QString unfinishedResult() const
    {
        if (m_answer == anColumns)
            return QStringLiteral("a result set of %1 columns brought %2 column records")
                .arg(m_columns).arg(m_columns - m_columnsLeft);
        return QStringLiteral("a result set did not end");
    }

    /// Ends the request in flight with a message: the local client reads it as the statement's
    /// error, in place of whatever the broken answer would have made of its results.
    void malformed(const QString& what)
    {
        m_held = hNone;
        if (m_call)
            m_call->Fail(malformedText(what));
    }

    /// Checks a result record against the answer so far; false (the request ended) when it does
    /// not belong there.
    bool fits(const TRecord& r)
    {
        const QByteArray& p = r.Payload;
        static const int minimum[] = {'F', 4, 'D', 3, 'O', 19, 'E', 7, 'I', 4};
        for (size_t i = 0; i < std::size(minimum); i += 2) {
            if (r.Type == minimum[i] && p.size() < minimum[i + 1]) {
                malformed(QStringLiteral("a '%1' record of %2 bytes is too short").arg(QLatin1Char(r.Type)).arg(p.size()));
                return false;
            }
        }
        if (r.Type == 'E') {
            // An error may take the place of the last outcome while that is held (the script
            // rolled back what it left open), never follow an error already sent.
            if (m_failed) {
                malformed(QStringLiteral("an error came after the error"));
                return false;
            }
            return true;
        }
        if (!QByteArrayLiteral("FCRDO").contains(char(r.Type)))
            return true;   // state and other records
        if (m_answer == anConnect || m_answer == anEnded) {
            malformed(m_answer == anConnect ? QStringLiteral("a connect answered with a result")
                                            : QStringLiteral("a result came after the last one"));
            return false;
        }
        switch (r.Type) {
        case 'F': {
            const quint32 n = qFromLittleEndian<quint32>(p.constData());
            if (m_answer != anNext) {
                malformed(m_answer == anColumns ? unfinishedResult() : QStringLiteral("a result set began inside another"));
                return false;
            }
            if (n == 0 || n > kMaxColumns) {
                malformed(QStringLiteral("a result set announced %1 columns").arg(n));
                return false;
            }
            return true;
        }
        case 'C':
            if (m_answer != anColumns) {
                malformed(m_answer == anRows ? QStringLiteral("a result set of %1 columns brought more column records").arg(m_columns)
                                             : QStringLiteral("a column record came with no result set"));
                return false;
            }
            if (!IsColumnDefinition(p)) {
                malformed(QStringLiteral("column %1 is not a column definition").arg(m_columns - m_columnsLeft + 1));
                return false;
            }
            return true;
        case 'R': {
            if (m_answer != anRows) {
                malformed(m_answer == anColumns ? unfinishedResult() : QStringLiteral("a row came with no result set"));
                return false;
            }
            const qsizetype values = TextRowValues(p);
            if (values != qsizetype(m_columns)) {
                malformed(values < 0 ? QStringLiteral("a row's values run past its end")
                                     : QStringLiteral("a row of %1 values came in a result set of %2 columns")
                                           .arg(values).arg(m_columns));
                return false;
            }
            return true;
        }
        case 'D':
            if (m_answer != anRows) {
                malformed(m_answer == anColumns ? unfinishedResult() : QStringLiteral("a result set ended that never began"));
                return false;
            }
            return true;
        case 'O':
            if (m_answer != anNext) {
                malformed(unfinishedResult());
                return false;
            }
            return true;
        default:
            return true;
        }
    }

    void record(const TRecord& r)
    {
        if (!fits(r))
            return;
        const QByteArray& p = r.Payload;
        switch (r.Type) {
        case 'F':
            m_columns = m_columnsLeft = qFromLittleEndian<quint32>(p.constData());
            m_answer = anColumns;
            writePacket(LenencInt(m_columnsLeft));
            return;
        case 'C':
            writePacket(p);
            if (--m_columnsLeft == 0) {
                writePacket(EofPacket(0, status()));
                m_answer = anRows;
            }
            return;
        case 'R':
            writePacket(p);
            return;
        case 'D':
            m_heldWarnings = qFromLittleEndian<quint16>(p.constData());
            m_held = hEof;
            m_answer = p[2] ? anNext : anEnded;
            if (p[2])
                flushHeld(true);
            return;
        case 'O':
            m_heldAffected = qFromLittleEndian<quint64>(p.constData());
            m_heldInsertId = qFromLittleEndian<quint64>(p.constData() + 8);
            m_heldWarnings = qFromLittleEndian<quint16>(p.constData() + 16);
            m_heldInfo = p.mid(19);
            m_held = hOk;
            m_answer = p[18] ? anNext : anEnded;
            if (p[18])
                flushHeld(true);
            return;
        case 'E':
            {
                m_held = hNone;   // see relay: the error is the last statement's outcome
                m_answer = anEnded;
                int code = qFromLittleEndian<quint16>(p.constData());
                QByteArray message = p.mid(7);
                // The server ended the script's session (killed, gone, shut down): end this one
                // too, as the server ends a client's, so the client starts a fresh session. The
                // script's client-side codes go out as the server's "connection was killed".
                if (code == 2006 || code == 2013 || code == 2055 || code == 1927 || code == 1053) {
                    m_endAfterCall = true;
                    if (code != 1927 && code != 1053) {
                        message = "The tunnel script lost its connection to the server: " + message;
                        code = 1927;
                    }
                }
                writePacket(ErrPacket(code, p.mid(2, 5), message));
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
    const TTunnelConfig& m_config;
    quint32 m_threadId;
    QByteArray m_scramble;
    TStage m_stage = stHandshake;
    QByteArray m_in;
    qsizetype m_inPos = 0;      // bytes of m_in already taken into m_payload
    QByteArray m_payload;       // the packets of a payload read so far
    quint8 m_lastSeq = 0;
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
    bool m_endAfterCall = false;
    quint32 m_columnsLeft = 0;
    quint32 m_columns = 0;
    TAnswer m_answer = anNext;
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
                new TTunnelSession(socket, m_config, m_nextThreadId++, m_sessions, this);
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
        auto* call = new TTunnelCall(m_config, body, true, this);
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
    // The check runs on the tunnel's thread while this one keeps painting (user input waits).
    bool ok = false;
    bool done = false;
    QEventLoop wait;
    QMetaObject::invokeMethod(server, [&] {
        ok = server->Start(&failure);
        QMetaObject::invokeMethod(&wait, [&] {
            done = true;
            wait.quit();
        }, Qt::QueuedConnection);
    }, Qt::QueuedConnection);
    while (!done)
        wait.exec(QEventLoop::ExcludeUserInputEvents);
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
