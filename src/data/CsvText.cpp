#include "data/CsvText.h"

#include "driver/MySQLValueText.h"

#include <QCoreApplication>
#include <QtAlgorithms>
#include <QIODevice>
#include <QStringDecoder>

#include <algorithm>
#include <cstring>
#include <limits>

namespace CsvText {

bool NeedsQuotes(const char* data, qsizetype length, char delimiter, const QByteArray& nullText)
{
    if (length == 0)
        return false;
    if (data[0] == ' ' || data[0] == '\t' || data[length - 1] == ' ' || data[length - 1] == '\t')
        return true;
    for (qsizetype i = 0; i < length; ++i) {
        const char c = data[i];
        if (c == delimiter || c == '"' || c == '\n' || c == '\r')
            return true;
    }
    // The reader takes the NULL text in any letter case.
    return length == nullText.size() && qstrnicmp(data, nullText.constData(), size_t(length)) == 0;
}

void AppendField(QByteArray& out, const char* data, qsizetype length, char delimiter, const QByteArray& nullText)
{
    if (!NeedsQuotes(data, length, delimiter, nullText)) {
        out.append(data, length);
        return;
    }
    out.append('"');
    const char* end = data + length;
    for (const char* p = data; p < end;) {
        const char* q = static_cast<const char*>(std::memchr(p, '"', size_t(end - p)));
        if (!q) {
            out.append(p, end - p);
            break;
        }
        out.append(p, q - p + 1);
        out.append('"');
        p = q + 1;
    }
    out.append('"');
}

QString TextOf(QByteArrayView utf8)
{
    QStringDecoder decoder(QStringConverter::Utf8,
                           QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
    return decoder.decode(utf8);
}

} // namespace CsvText

namespace {

inline bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

// Eight bytes at a time: a mark in the high bit of the lowest byte equal to `pattern` (a byte
// repeated); the lowest mark is exact.
constexpr quint64 kOnes = 0x0101010101010101ull;
inline quint64 equalBytes(quint64 word, quint64 pattern)
{
    const quint64 x = word ^ pattern;
    return (x - kOnes) & ~x & (kOnes << 7);
}

// The first byte from `i` on that is `delimiter`, LF or CR, or `n`.
inline qsizetype unquotedEnd(const char* d, qsizetype i, qsizetype n, char delimiter)
{
    const quint64 dl = kOnes * static_cast<unsigned char>(delimiter), lf = kOnes * '\n', cr = kOnes * '\r';
    while (n - i >= 8) {
        quint64 word;
        std::memcpy(&word, d + i, 8);
        const quint64 m = equalBytes(word, dl) | equalBytes(word, lf) | equalBytes(word, cr);
        if (m)
            return i + qCountTrailingZeroBits(m) / 8;
        i += 8;
    }
    while (i < n && d[i] != delimiter && d[i] != '\n' && d[i] != '\r')
        ++i;
    return i;
}

inline QByteArrayView trimBlanks(QByteArrayView v)
{
    qsizetype b = 0, e = v.size();
    while (b < e && isBlank(v[b]))
        ++b;
    while (e > b && isBlank(v[e - 1]))
        --e;
    return v.sliced(b, e - b);
}

} // namespace

TCsvReader::TCsvReader(QIODevice* device, const Options& options)
    : m_device(device), m_options(options)
{
    const QByteArray name = options.Encoding.toLatin1();
    const std::optional<QStringConverter::Encoding> known = QStringConverter::encodingForName(name.constData());
    m_utf8 = known && *known == QStringConverter::Utf8;
    if (!m_utf8)
        m_decoder = std::make_unique<QStringDecoder>(
            name.constData(), QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
    m_delimiter = QString(options.Delimiter).toUtf8();
    if (m_delimiter.isEmpty())
        m_delimiter = ",";
}

TCsvReader::~TCsvReader() = default;

bool TCsvReader::IsValid() const
{
    return m_utf8 || m_decoder->isValid();
}

TCsvReader::Result TCsvReader::fail(qint64 line, const QString& what)
{
    m_message = QCoreApplication::translate("TCsvReader", "Line %1: %2").arg(line).arg(what);
    return Error;
}

// One physical line with its line break as m_raw, a view into the reader's buffer (no copy, no
// allocation per line) valid until the next call; false at the end of the device. A line
// longer than the record limit is cut just past it (the caller refuses it).
bool TCsvReader::readRaw()
{
    if (!m_replay.empty()) {
        m_replayLine = std::move(m_replay.front());
        m_replay.pop_front();
        m_raw = m_replayLine;
        return true;
    }
    const qsizetype limit =
        qsizetype(qMin<qint64>(m_options.MaxRecordBytes + 1, std::numeric_limits<qsizetype>::max() / 4));
    for (;;) {
        const char* start = m_buffer.constData() + m_begin;
        const qsizetype avail = m_end - m_begin;
        const qsizetype look = qMin(avail, limit);
        const void* nl = m_scanned < look ? std::memchr(start + m_scanned, '\n', size_t(look - m_scanned)) : nullptr;
        qsizetype take = -1;
        if (nl)
            take = qsizetype(static_cast<const char*>(nl) - start) + 1;
        else if (avail >= limit)
            take = limit;
        else if (m_eof && avail > 0)
            take = avail;
        else if (m_eof)
            return false;
        if (take >= 0) {
            m_raw = QByteArrayView(start, take);
            m_begin += take;
            m_bytes += take;
            m_scanned = 0;
            return true;
        }
        m_scanned = look;
        if (m_begin > 0) {
            std::memmove(m_buffer.data(), start, size_t(avail));
            m_begin = 0;
            m_end = avail;
        }
        if (m_buffer.size() - m_end < 64 * 1024)
            m_buffer.resize(qMax<qsizetype>(qMax<qsizetype>(m_buffer.size() * 2, 256 * 1024), m_end + 64 * 1024));
        const qint64 n = m_device->read(m_buffer.data() + m_end, m_buffer.size() - m_end);
        if (n <= 0)
            m_eof = true;
        else
            m_end += qsizetype(n);
    }
}

// The next physical line as UTF-8 in m_line; m_decodeError when its bytes are not valid in the
// encoding.
bool TCsvReader::readLine()
{
    if (!readRaw())
        return false;
    ++m_line_no;
    QByteArrayView raw = m_raw;
    if (m_first) {
        m_first = false;
        if (m_utf8 && raw.startsWith("\xEF\xBB\xBF"))
            raw = raw.sliced(3);
    }
    m_decodeError = false;
    if (m_utf8) {
        m_line = raw;
        m_decodeError = !MySQLValueText::IsValidUtf8(QByteArrayView(raw.data(), raw.size()));
        return true;
    }
    m_decoded.resize(m_decoder->requiredSpace(raw.size()));
    QChar* end = m_decoder->appendToBuffer(m_decoded.data(), raw);
    m_decoded.truncate(end - m_decoded.constData());
    if (m_decoder->hasError()) {
        m_decodeError = true;
        m_decoder->resetState();  // the next line starts afresh
    }
    m_converted = m_decoded.toUtf8();
    m_line = m_converted;
    return true;
}

bool TCsvReader::atDelimiter(qsizetype i) const
{
    if (m_delimiter.size() == 1)
        return m_line[i] == m_delimiter[0];
    return m_line.sliced(i).startsWith(m_delimiter);
}

// A quoted value that started at `openedAt` and took in the lines `spanned` does not end well:
// the record is refused there, and reading goes on at the line after it.
TCsvReader::Result TCsvReader::brokenQuote(qint64 openedAt, std::vector<QByteArray>& spanned)
{
    for (auto it = spanned.rbegin(); it != spanned.rend(); ++it)
        m_replay.push_front(std::move(*it));
    spanned.clear();
    m_line_no = openedAt;
    m_recordLine = openedAt;
    m_recoverable = true;
    return fail(openedAt, QCoreApplication::translate("TCsvReader", "the quoted value that starts here is not closed"));
}

// Copies the values that point into the line read last into m_values, before the next line
// of the same record is read.
void TCsvReader::keepValues()
{
    for (qsizetype i = 0; i < m_fieldCount; ++i) {
        Span& s = m_fields[size_t(i)];
        if (!s.InLine)
            continue;
        const qsizetype start = m_values.size();
        m_values.append(m_line.data() + s.Start, s.Length);
        s.Start = start;
        s.InLine = false;
    }
}

TCsvReader::Result TCsvReader::Next(QList<Field>& fields)
{
    const Result r = NextRaw();
    // The list and its texts are used again from record to record.
    fields.resize(FieldCount());
    for (qsizetype i = 0; i < FieldCount(); ++i) {
        const QByteArrayView b = FieldBytes(i);
        fields[i].Text = CsvText::TextOf(b);
        fields[i].Quoted = FieldQuoted(i);
    }
    return r;
}

TCsvReader::Result TCsvReader::NextRaw()
{
    m_values.resize(0);  // keeps its room for the next record
    m_fieldCount = 0;
    m_recoverable = false;
    if (!IsValid())
        return fail(m_line_no + 1, QCoreApplication::translate("TCsvReader", "the encoding %1 is not known")
                                       .arg(m_options.Encoding));
    const bool trim = m_options.Trim;
    // Skip empty lines.
    for (;;) {
        if (!readLine())
            return End;
        if (m_decodeError) {
            m_recordLine = m_line_no;
            m_recoverable = true;  // the record is this one line: the next one can be read
            return fail(m_line_no, QCoreApplication::translate("TCsvReader", "bytes not valid in %1")
                                       .arg(m_options.Encoding));
        }
        if (m_raw.size() > m_options.MaxRecordBytes) {
            return fail(m_line_no, QCoreApplication::translate("TCsvReader", "the line is longer than %1 MB")
                                       .arg(m_options.MaxRecordBytes / (1024 * 1024)));
        }
        bool empty;
        if (trim)
            empty = std::all_of(m_line.begin(), m_line.end(),
                                [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; });
        else
            empty = m_line == QByteArrayView("\n") || m_line == QByteArrayView("\r\n");
        if (!empty)
            break;
    }
    m_recordLine = m_line_no;
    // A value of the current line is kept as a place in it.
    const auto add = [this](QByteArrayView v, bool quoted) {
        addSpan(Span{qsizetype(v.data() - m_line.data()), v.size(), quoted, true});
    };
    const qsizetype delimSize = m_delimiter.size();

    if (!m_options.Quoting) {
        QByteArrayView line = m_line;
        if (line.endsWith('\n'))
            line.chop(1);
        if (line.endsWith('\r'))
            line.chop(1);
        qsizetype start = 0;
        for (;;) {
            const qsizetype at = line.indexOf(QByteArrayView(m_delimiter), start);
            const QByteArrayView value = line.sliced(start, (at < 0 ? line.size() : at) - start);
            add(trim ? trimBlanks(value) : value, false);
            if (at < 0)
                break;
            start = at + delimSize;
        }
        return Record;
    }

    qsizetype recordBytes = m_raw.size();
    qsizetype i = 0;
    std::vector<QByteArray> spanned;  // lines a quoted value ran on to, read again if it breaks
    qint64 openedAt = 0;
    for (;;) {
        const char* d = m_line.data();
        qsizetype n = m_line.size();
        // At the start of a field.
        while (trim && i < n && isBlank(d[i]) && !atDelimiter(i))
            ++i;
        if (i < n && d[i] == '"') {
            if (spanned.empty())
                openedAt = m_line_no;
            ++i;
            const auto* close = static_cast<const char*>(std::memchr(d + i, '"', size_t(n - i)));
            const bool simple = close && !(close + 1 < d + n && close[1] == '"');
            if (!simple)
                keepValues();  // the line may be left before the value ends
            const qsizetype start = simple ? i : m_values.size();
            if (simple) {
                // Closed on this line with no quote inside: the value stays where it is.
                addSpan(Span{start, close - (d + i), true, true});
                i = close - d + 1;
            }
            while (!simple) {
                d = m_line.data();
                n = m_line.size();
                const auto* q = static_cast<const char*>(std::memchr(d + i, '"', size_t(n - i)));
                if (!q) {
                    m_values.append(d + i, n - i);
                    if (!readLine())
                        return brokenQuote(openedAt, spanned);
                    spanned.push_back(m_raw.toByteArray());
                    recordBytes += m_raw.size();
                    if (m_decodeError || recordBytes > m_options.MaxRecordBytes)
                        return brokenQuote(openedAt, spanned);
                    i = 0;
                    continue;
                }
                const qsizetype at = q - d;
                m_values.append(d + i, at - i);
                if (at + 1 < n && d[at + 1] == '"') {
                    m_values.append('"');
                    i = at + 2;
                    continue;
                }
                i = at + 1;
                addSpan(Span{start, m_values.size() - start, true, false});
                break;
            }
            while (i < n && isBlank(d[i]) && !atDelimiter(i))
                ++i;
            const bool atEnd = i >= n || d[i] == '\n' || (d[i] == '\r' && (i + 1 >= n || d[i + 1] == '\n'));
            if (!atEnd && !atDelimiter(i)) {
                if (!spanned.empty())
                    return brokenQuote(openedAt, spanned);
                m_recoverable = true;
                return fail(m_line_no, QCoreApplication::translate("TCsvReader", "text follows a closing quote"));
            }
            if (atEnd)
                return Record;
            i += delimSize;
            continue;
        }
        qsizetype end = i;
        if (delimSize == 1) {
            end = unquotedEnd(d, i, n, m_delimiter[0]);
        } else {
            while (end < n && !atDelimiter(end) && d[end] != '\n' && d[end] != '\r')
                ++end;
        }
        const QByteArrayView value(d + i, end - i);
        add(trim ? trimBlanks(value) : value, false);
        if (end < n && (delimSize == 1 ? d[end] == m_delimiter[0] : atDelimiter(end))) {
            i = end + delimSize;
            continue;
        }
        if (end < n && d[end] == '\r' && end + 1 < n && d[end + 1] != '\n') {
            m_recoverable = true;
            return fail(m_line_no, QCoreApplication::translate("TCsvReader", "a carriage return inside an unquoted value"));
        }
        return Record;
    }
}
