#pragma once
// The byte formats of the HTTP tunnel: the MySQL packets the local endpoint writes and reads,
// and the tunnel script's requests and answer records (resources/tunnel/PROTOCOL.md).
#include <QByteArray>
#include <QList>
#include <QString>

namespace HttpTunnelWire {

// --- MySQL client protocol, server side -----------------------------------------------------
enum : quint32 {
    kClientLongPassword = 1,
    kClientLongFlag = 4,
    kClientConnectWithDb = 8,
    kClientProtocol41 = 512,
    kClientTransactions = 8192,
    kClientSecureConnection = 32768,
    kClientMultiStatements = 1u << 16,
    kClientMultiResults = 1u << 17,
    kClientPluginAuth = 1u << 19,
    kClientSessionTrack = 1u << 23,
};
enum : quint16 {
    kStatusAutocommit = 2,
    kStatusMoreResults = 8,
    kStatusNoBackslashEscapes = 512,
    kStatusSessionStateChanged = 0x4000,
};

/// A length-encoded integer.
QByteArray LenencInt(quint64 n);
/// A length-encoded string.
QByteArray LenencStr(const QByteArray& s);
/// The initial handshake (protocol 10, mysql_native_password).
QByteArray HandshakePacket(const QByteArray& serverVersion, quint32 threadId,
                           const QByteArray& scramble, quint32 capabilities);
/// An OK packet; a non-empty schema is reported as a session state change when the client
/// tracks the session.
QByteArray OkPacket(quint64 affected, quint64 insertId, quint16 status, quint16 warnings,
                    const QByteArray& info, bool sessionTrack, const QByteArray& schema);
QByteArray EofPacket(quint16 warnings, quint16 status);
QByteArray ErrPacket(int code, const QByteArray& sqlState, const QByteArray& message);
/// The mysql_native_password answer a client computes for this password and scramble.
QByteArray NativePasswordScramble(const QByteArray& password, const QByteArray& scramble);

/// What a client sent in its handshake response.
struct THandshakeResponse {
    quint32 Capabilities = 0;
    int Collation = 0;
    QByteArray User;
    QByteArray AuthResponse;
    QByteArray Database;
    QByteArray Plugin;
};
/// Parses a handshake response; false when it is malformed.
bool ParseHandshakeResponse(const QByteArray& payload, THandshakeResponse* out);

// --- tunnel script ---------------------------------------------------------------------------
enum TTunnelCommand : quint8 { tcConnect = 1, tcQuery = 2, tcInitDb = 3, tcPing = 4 };

/// What every request carries besides its command and payload.
struct TTunnelTarget {
    QByteArray Host;
    int Port = 3306;
    QByteArray User;
    QByteArray Password;
};
/// The body of a request to the script; userVariables are the lines of the last 'U' record.
QByteArray RequestBody(TTunnelCommand command, const TTunnelTarget& target,
                       const QByteArray& database, bool multiStatements,
                       const QByteArray& state, const QByteArray& payload,
                       const QByteArray& userVariables = QByteArray());

/// The answer's first bytes.
extern const QByteArray kAnswerMagic;

/// One record of an answer: a type letter and its payload.
struct TRecord {
    char Type = 0;
    QByteArray Payload;
};

/// Cuts records out of an answer as its bytes arrive.
class TRecordReader {
public:
    /// Appends bytes of the answer.
    void Append(const QByteArray& bytes);
    /// Takes the next complete record; false when more bytes are needed.
    bool Next(TRecord* record);
    /// True once the magic was seen; Garbage() when the answer began with something else.
    bool Started() const { return m_started; }
    bool Garbage() const { return m_garbage; }
    /// A record announced more than `Limit()` bytes: the answer is not read further.
    bool Oversized() const { return m_oversized; }
    quint64 OversizedLength() const { return m_announced; }
    /// The largest record accepted: one packet of the client protocol at its largest.
    static constexpr quint64 Limit() { return (quint64(1) << 30) + 64; }
    /// The first bytes of the answer, for messages.
    QByteArray Head() const { return m_head; }
    qsizetype Buffered() const { return m_buffer.size() - m_pos; }

private:
    QByteArray m_buffer;
    qsizetype m_pos = 0;
    QByteArray m_head;
    bool m_started = false;
    bool m_garbage = false;
    bool m_oversized = false;
    quint64 m_announced = 0;
};

/// A session variable the tunnel replays on each request.
struct TStateVariable {
    QByteArray Name;
    QByteArray Value;
    bool IsNull = false;
    bool operator==(const TStateVariable&) const = default;
};

/// The session state the script reports after a request ('S' record).
struct TSessionState {
    bool HasDatabase = false;
    QByteArray Database;
    QList<TStateVariable> Variables;
};
bool ParseState(const QByteArray& payload, TSessionState* out);
/// The state lines a request sends back ("name=value", "name" alone for NULL).
QByteArray StateLines(const QList<TStateVariable>& variables);

/// The most columns a result set of the server may have.
constexpr quint32 kMaxColumns = 4096;
/// The number of values of a text-protocol row payload (length-encoded strings, 0xFB for NULL);
/// -1 when the payload is not such a row (a value runs past its end).
qsizetype TextRowValues(const QByteArray& row);
/// True when \a payload reads as a ColumnDefinition41 packet: six length-encoded names and the
/// fixed part of at least twelve bytes.
bool IsColumnDefinition(const QByteArray& payload);

} // namespace HttpTunnelWire
