/*
 * Builds and parses the byte strings exchanged on the tunnel's two sides: MySQL packets for the
 * local client, and request bodies and answer records for the script. Packets are built as
 * payloads without the MySQL frame header, so framing is left to the caller. Apart from the record
 * reader, which keeps its buffer and position between calls, the functions share no mutable state.
 * Session state makes a round trip: ParseState splits a reported payload into variables, and
 * StateLines turns them back into the lines a request carries. Parsers report bad input through
 * their return value and may already have filled part of their output by then.
 */
#include "driver/HttpTunnelWire.h"

#include <QCryptographicHash>
#include <QtEndian>

namespace HttpTunnelWire {

namespace {

// Low byte first, the order of both protocols: 0x1234 is written as 34 12.
void appendU16(QByteArray& b, quint16 v)
{
    b.append(char(v & 0xFF)).append(char(v >> 8));
}

void appendU32(QByteArray& b, quint32 v)
{
    for (int i = 0; i < 4; ++i)
        b.append(char((v >> (8 * i)) & 0xFF));
}

quint32 readU32(const char* p)
{
    return qFromLittleEndian<quint32>(p);
}

QByteArray sha1(const QByteArray& b)
{
    return QCryptographicHash::hash(b, QCryptographicHash::Sha1);
}

} // namespace

// The extern declaration in the header gives this const external linkage; without it the name
// would be local to this translation unit.
const QByteArray kAnswerMagic("TSY1\n");

QByteArray LenencInt(quint64 n)
{
    QByteArray b;
    // One byte holds values up to 250 only, because 0xFB to 0xFF as a first byte have other
    // meanings. So 250 becomes FA, 251 becomes FC FB 00 and 65536 becomes FD 00 00 01.
    if (n < 251) {
        b.append(char(n));
    } else if (n < 65536) {
        b.append(char(0xFC));
        appendU16(b, quint16(n));
    } else if (n < 16777216) {
        b.append(char(0xFD));
        b.append(char(n & 0xFF)).append(char((n >> 8) & 0xFF)).append(char((n >> 16) & 0xFF));
    } else {
        b.append(char(0xFE));
        appendU32(b, quint32(n & 0xFFFFFFFFu));
        appendU32(b, quint32(n >> 32));
    }
    return b;
}

QByteArray LenencStr(const QByteArray& s)
{
    return LenencInt(quint64(s.size())) + s;
}

QByteArray HandshakePacket(const QByteArray& serverVersion, quint32 threadId,
                           const QByteArray& scramble, quint32 capabilities)
{
    QByteArray b;
    b.append(char(10));
    b.append(serverVersion).append('\0');
    appendU32(b, threadId);
    // The scramble travels in two pieces, the first 8 bytes here and the rest after the reserved
    // bytes; the client joins them again before hashing.
    b.append(scramble.left(8)).append('\0');
    appendU16(b, quint16(capabilities & 0xFFFF));
    b.append(char(45));                 // utf8mb4_general_ci
    appendU16(b, kStatusAutocommit);
    appendU16(b, quint16(capabilities >> 16));
    // The announced length counts the terminating NUL, so a scramble of 20 bytes is announced as
    // 21.
    b.append(char(scramble.size() + 1));
    b.append(QByteArray(10, '\0'));
    b.append(scramble.mid(8)).append('\0');
    b.append("mysql_native_password").append('\0');
    return b;
}

QByteArray OkPacket(quint64 affected, quint64 insertId, quint16 status, quint16 warnings,
                    const QByteArray& info, bool sessionTrack, const QByteArray& schema)
{
    QByteArray b(1, '\0');
    b.append(LenencInt(affected)).append(LenencInt(insertId));
    // The flag tells the client that a state block follows the info string, so flag and block must
    // appear together or it misreads the packet's end.
    const bool schemaChanged = sessionTrack && !schema.isEmpty();
    appendU16(b, quint16(schemaChanged ? (status | kStatusSessionStateChanged) : status));
    appendU16(b, warnings);
    if (sessionTrack) {
        b.append(LenencStr(info));
        if (schemaChanged) {
            // One entry: SESSION_TRACK_SCHEMA (1) with the name as its data.
            const QByteArray data = LenencStr(schema);
            // Three lengths are nested here: the name's, the entry data's and the whole block's.
            // Schema "db" gives 05 01 03 02 'd' 'b'.
            QByteArray entry(1, char(1));
            entry.append(LenencStr(data));
            b.append(LenencStr(entry));
        }
    } else {
        // Without session tracking the info has no length prefix and simply runs to the end of the
        // packet.
        b.append(info);
    }
    return b;
}

QByteArray EofPacket(quint16 warnings, quint16 status)
{
    QByteArray b(1, char(0xFE));
    appendU16(b, warnings);
    appendU16(b, status);
    return b;
}

QByteArray ErrPacket(int code, const QByteArray& sqlState, const QByteArray& message)
{
    QByteArray b(1, char(0xFF));
    appendU16(b, quint16(code));
    // The client expects exactly five state characters after '#', so longer states are cut and
    // shorter ones padded: "42" becomes "42000". Otherwise the message would start at the wrong
    // offset.
    QByteArray state = sqlState.left(5);
    while (state.size() < 5)
        state.append('0');
    b.append('#').append(state).append(message);
    return b;
}

QByteArray NativePasswordScramble(const QByteArray& password, const QByteArray& scramble)
{
    // An empty password is answered with no bytes at all, not with a hash.
    if (password.isEmpty())
        return QByteArray();
    const QByteArray stage1 = sha1(password);
    const QByteArray stage2 = sha1(stage1);
    // Computes SHA1(password) XOR SHA1(scramble + SHA1(SHA1(password))). Both operands are 20-byte
    // digests, so indexing stage1 by the size of mix stays in range.
    QByteArray mix = sha1(scramble + stage2);
    for (qsizetype i = 0; i < mix.size(); ++i)
        mix[i] = char(mix[i] ^ stage1[i]);
    return mix;
}

bool ParseHandshakeResponse(const QByteArray& payload, THandshakeResponse* out)
{
    // The fixed part is 32 bytes: capabilities (4), maximum packet size (4), collation (1) and 23
    // filler bytes. The user name starts right after it.
    if (payload.size() < 32)
        return false;
    const char* p = payload.constData();
    out->Capabilities = readU32(p);
    if (!(out->Capabilities & kClientProtocol41))
        return false;
    out->Collation = quint8(p[8]);
    qsizetype pos = 32;
    const qsizetype end = payload.size();
    // Reads up to the next NUL and moves pos behind it; pos is unchanged when no NUL is left.
    auto nulString = [&](QByteArray* s) {
        const qsizetype z = payload.indexOf('\0', pos);
        if (z < 0)
            return false;
        *s = payload.mid(pos, z - pos);
        pos = z + 1;
        return true;
    };
    if (!nulString(&out->User))
        return false;
    if (pos >= end)
        return false;
    const int authLength = quint8(payload[pos++]);
    if (pos + authLength > end)
        return false;
    out->AuthResponse = payload.mid(pos, authLength);
    pos += authLength;
    if ((out->Capabilities & kClientConnectWithDb) && pos < end && !nulString(&out->Database))
        return false;
    // The plugin name is optional here: a missing terminator leaves Plugin untouched and the
    // response still counts as valid.
    if ((out->Capabilities & kClientPluginAuth) && pos < end)
        nulString(&out->Plugin);
    return true;
}

QByteArray RequestBody(TTunnelCommand command, const TTunnelTarget& target,
                       const QByteArray& database, bool multiStatements,
                       const QByteArray& state, const QByteArray& payload,
                       const QByteArray& userVariables)
{
    QByteArray b("TSYQ");
    b.append(char(command));
    // The order is part of the format, since fields carry no names. An empty field still takes its
    // four length bytes, so later ones keep their place, and numbers go as decimal text: port 3306
    // is 04 00 00 00 "3306".
    const QByteArray fields[] = {target.Host, QByteArray::number(target.Port), target.User,
                                 target.Password, database, multiStatements ? "1" : "0",
                                 state, payload, userVariables};
    for (const QByteArray& f : fields) {
        appendU32(b, quint32(f.size()));
        b.append(f);
    }
    return b;
}

void TRecordReader::Append(const QByteArray& bytes)
{
    // Consumed bytes are dropped only once they make up half of the buffer, which avoids moving
    // the remainder for every small record.
    if (m_pos > 0 && m_pos >= m_buffer.size() / 2) {
        m_buffer.remove(0, m_pos);
        m_pos = 0;
    }
    m_buffer.append(bytes);
    if (m_head.size() < 64)
        m_head.append(bytes.left(64 - m_head.size()));
    if (!m_started && !m_garbage) {
        // Compares only as many bytes as have arrived, so a first chunk of "TS" leaves the
        // question open while "<h" is garbage at once. m_pos is still 0 here, as Next takes
        // nothing before the magic is complete.
        const qsizetype n = qMin(m_buffer.size(), kAnswerMagic.size());
        if (m_buffer.left(n) != kAnswerMagic.left(n))
            m_garbage = true;
        else if (n == kAnswerMagic.size()) {
            m_started = true;
            m_pos = n;
        }
    }
}

bool TRecordReader::Next(TRecord* record)
{
    // A record starts with five bytes: the type letter and a little-endian 32-bit payload length.
    // On every false return m_pos stays put, so the same header is read again after more bytes
    // arrive.
    if (!m_started || m_buffer.size() - m_pos < 5)
        return false;
    const char* p = m_buffer.constData() + m_pos;
    const quint32 length = readU32(p + 1);
    // Checked before waiting for the payload, so an excessive length never makes the buffer fill
    // up to it. The state is final for this reader.
    if (length > Limit() || m_oversized) {
        m_oversized = true;
        m_announced = length;
        return false;
    }
    if (quint64(m_buffer.size() - m_pos - 5) < length)
        return false;
    record->Type = p[0];
    record->Payload = m_buffer.mid(m_pos + 5, length);
    m_pos += 5 + length;
    return true;
}

bool ParseState(const QByteArray& payload, TSessionState* out)
{
    if (payload.size() < 5)
        return false;
    // Layout: a flag byte, the database name's 32-bit length, the name, then the variable lines up
    // to the end.
    out->HasDatabase = payload[0] == '\1';
    const quint32 dbLength = readU32(payload.constData() + 1);
    if (quint64(payload.size() - 5) < dbLength)
        return false;
    out->Database = payload.mid(5, dbLength);
    out->Variables.clear();
    const QByteArray rest = payload.mid(5 + dbLength);
    for (const QByteArray& line : rest.split('\n')) {
        if (line.isEmpty())
            continue;
        // Only the first '=' separates: "a=b=c" is name "a" with value "b=c". "a=" is an empty
        // value, whereas "a" alone is NULL.
        const qsizetype eq = line.indexOf('=');
        if (eq < 0)
            out->Variables.append({line, QByteArray(), true});
        else
            out->Variables.append({line.left(eq), line.mid(eq + 1), false});
    }
    return true;
}

QByteArray StateLines(const QList<TStateVariable>& variables)
{
    QByteArray b;
    for (const TStateVariable& v : variables) {
        if (!b.isEmpty())
            b.append('\n');
        b.append(v.Name);
        if (!v.IsNull)
            b.append('=').append(v.Value);
    }
    return b;
}

namespace {

/// Reads a length-encoded integer at *pos; false when it runs past the end or is not one.
bool readLenenc(const QByteArray& b, qsizetype* pos, quint64* value)
{
    if (*pos >= b.size())
        return false;
    const quint8 first = quint8(b[*pos]);
    int width = 0;
    if (first < 0xFB) {
        *value = first;
        ++*pos;
        return true;
    }
    if (first == 0xFC)
        width = 2;
    else if (first == 0xFD)
        width = 3;
    else if (first == 0xFE)
        width = 8;
    else
        return false;   // 0xFB (NULL) and 0xFF are no lengths
    // The width bytes after the first one must all be present; *pos has not moved yet, so a
    // failure leaves it at the integer's start.
    if (b.size() - *pos - 1 < width)
        return false;
    quint64 v = 0;
    // Goes from the last byte to the first because the lowest byte comes first: FC 2C 01 gives
    // 0x012C, that is 300.
    for (int i = width; i >= 1; --i)
        v = (v << 8) | quint8(b[*pos + i]);
    *pos += 1 + width;
    *value = v;
    return true;
}

/// Steps over a length-encoded string; false when it runs past the end.
bool skipLenencStr(const QByteArray& b, qsizetype* pos)
{
    quint64 n = 0;
    // Compared as unsigned 64-bit before the cast below, so a huge length cannot turn negative and
    // move *pos backwards.
    if (!readLenenc(b, pos, &n) || n > quint64(b.size() - *pos))
        return false;
    *pos += qsizetype(n);
    return true;
}

} // namespace

qsizetype TextRowValues(const QByteArray& row)
{
    qsizetype pos = 0, count = 0;
    while (pos < row.size()) {
        // NULL must be caught first, as readLenenc rejects 0xFB. The row 01 'a' FB 00 counts as
        // three values: "a", NULL and an empty string.
        if (quint8(row[pos]) == 0xFB)
            ++pos;
        else if (!skipLenencStr(row, &pos))
            return -1;
        ++count;
    }
    return count;
}

bool IsColumnDefinition(const QByteArray& payload)
{
    qsizetype pos = 0;
    for (int i = 0; i < 6; ++i)
        if (!skipLenencStr(payload, &pos))
            return false;
    quint64 fixed = 0;
    // The length of the fixed part is itself length-encoded, and bytes after that part are
    // accepted.
    return readLenenc(payload, &pos, &fixed) && fixed >= 12 && quint64(payload.size() - pos) >= fixed;
}

} // namespace HttpTunnelWire
