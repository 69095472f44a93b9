#include "data/CsvText.h"

#include <QCoreApplication>
#include <QIODevice>
#include <QStringDecoder>

#include <cstring>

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

} // namespace CsvText

TCsvReader::TCsvReader(QIODevice* device, const Options& options)
    : m_device(device), m_options(options)
{
    const QByteArray name = options.Encoding.toLatin1();
    m_decoder = std::make_unique<QStringDecoder>(name.constData(), QStringConverter::Flag::Stateless);
}

TCsvReader::~TCsvReader() = default;

bool TCsvReader::IsValid() const
{
    return m_decoder->isValid();
}

TCsvReader::Result TCsvReader::fail(qint64 line, const QString& what)
{
    m_message = QCoreApplication::translate("TCsvReader", "Line %1: %2").arg(line).arg(what);
    return Error;
}

// One physical line with its line break into m_raw, through a buffer of the reader's own (no
// allocation per line); false at the end of the device. A line longer than the record limit is
// cut just past it (the caller refuses it).
bool TCsvReader::readRaw()
{
    m_raw.resize(0);
    if (!m_replay.empty()) {
        m_raw = std::move(m_replay.front());
        m_replay.pop_front();
        return true;
    }
    const qint64 limit = m_options.MaxRecordBytes + 1;
    for (;;) {
        if (m_chunkPos >= m_chunk.size()) {
            m_chunk.resize(64 * 1024);
            const qint64 n = m_device->read(m_chunk.data(), m_chunk.size());
            m_chunk.resize(qsizetype(qMax<qint64>(0, n)));
            m_chunkPos = 0;
            if (n <= 0)
                break;
        }
        const char* start = m_chunk.constData() + m_chunkPos;
        const qsizetype left = m_chunk.size() - m_chunkPos;
        const auto* nl = static_cast<const char*>(std::memchr(start, '\n', size_t(left)));
        const qsizetype take = nl ? qsizetype(nl - start) + 1 : left;
        m_raw.append(start, take);
        m_chunkPos += take;
        m_bytes += take;
        if (nl || m_raw.size() >= limit)
            break;
    }
    return !m_raw.isEmpty();
}

bool TCsvReader::readLine(QString& text)
{
    if (!readRaw())
        return false;
    ++m_line;
    if (m_first) {
        m_first = false;
        if (m_raw.startsWith("\xEF\xBB\xBF") && m_decoder->name() == QLatin1String("UTF-8"))
            m_raw.remove(0, 3);
    }
    m_decodeError = false;
    // Decoded into the text's own buffer, which keeps its room from line to line.
    text.resize(m_decoder->requiredSpace(m_raw.size()));
    QChar* end = m_decoder->appendToBuffer(text.data(), m_raw);
    text.truncate(end - text.constData());
    if (m_decoder->hasError()) {
        m_decodeError = true;
        m_decoder->resetState();  // the next line starts afresh
    }
    return true;
}

// A quoted value that started at `openedAt` and took in the lines `spanned` does not end well:
// the record is refused there, and reading goes on at the line after it.
TCsvReader::Result TCsvReader::brokenQuote(qint64 openedAt, std::vector<QByteArray>& spanned)
{
    for (auto it = spanned.rbegin(); it != spanned.rend(); ++it)
        m_replay.push_front(std::move(*it));
    spanned.clear();
    m_line = openedAt;
    m_recordLine = openedAt;
    m_recoverable = true;
    return fail(openedAt, QCoreApplication::translate("TCsvReader", "the quoted value that starts here is not closed"));
}

TCsvReader::Result TCsvReader::Next(QList<Field>& fields)
{
    // The list and its texts are used again from record to record (no allocation per value);
    // it keeps the fields of this record only.
    qsizetype used = 0;
    struct KeepUsed {
        QList<Field>& list;
        const qsizetype& count;
        ~KeepUsed() { list.resize(count); }
    } keep{fields, used};
    const auto next = [&]() -> Field& {
        if (used == fields.size())
            fields.append(Field());
        Field& f = fields[used++];
        f.Text.resize(0);
        f.Quoted = false;
        return f;
    };
    m_recoverable = false;
    if (!m_decoder->isValid())
        return fail(m_line + 1, QCoreApplication::translate("TCsvReader", "the encoding %1 is not known")
                                    .arg(m_options.Encoding));
    QString& line = m_text;
    // Skip empty lines.
    for (;;) {
        if (!readLine(line))
            return End;
        if (m_decodeError) {
            m_recordLine = m_line;
            m_recoverable = true;  // the record is this one line: the next one can be read
            return fail(m_line, QCoreApplication::translate("TCsvReader", "bytes not valid in %1")
                                    .arg(m_options.Encoding));
        }
        if (m_raw.size() > m_options.MaxRecordBytes) {
            return fail(m_line, QCoreApplication::translate("TCsvReader", "the line is longer than %1 MB")
                                    .arg(m_options.MaxRecordBytes / (1024 * 1024)));
        }
        if (m_options.Trim ? !QStringView(line).trimmed().isEmpty()
                           : !(line == QLatin1String("\n") || line == QLatin1String("\r\n")))
            break;
    }
    m_recordLine = m_line;
    const QChar delim = m_options.Delimiter;

    if (!m_options.Quoting) {
        if (line.endsWith(QLatin1Char('\n')))
            line.chop(1);
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        qsizetype start = 0;
        for (;;) {
            const qsizetype at = line.indexOf(delim, start);
            const QStringView value = QStringView(line).mid(start, at < 0 ? -1 : at - start);
            next().Text.append(m_options.Trim ? value.trimmed() : value);
            if (at < 0)
                break;
            start = at + 1;
        }
        return Record;
    }

    const bool trim = m_options.Trim;
    qsizetype recordBytes = m_raw.size();
    qsizetype i = 0;
    std::vector<QByteArray> spanned;  // lines a quoted value ran on to, read again if it breaks
    qint64 openedAt = 0;
    for (;;) {
        // At the start of a field.
        while (trim && i < line.size() && (line.at(i) == QLatin1Char(' ') || line.at(i) == QLatin1Char('\t')) &&
               line.at(i) != delim)
            ++i;
        Field& f = next();
        if (i < line.size() && line.at(i) == QLatin1Char('"')) {
            f.Quoted = true;
            if (spanned.empty())
                openedAt = m_line;
            ++i;
            for (;;) {
                const qsizetype q = line.indexOf(QLatin1Char('"'), i);
                if (q < 0) {
                    f.Text += QStringView(line).mid(i);
                    QString more;
                    if (!readLine(more))
                        return brokenQuote(openedAt, spanned);
                    spanned.push_back(m_raw);
                    recordBytes += m_raw.size();
                    if (m_decodeError || recordBytes > m_options.MaxRecordBytes)
                        return brokenQuote(openedAt, spanned);
                    line = std::move(more);
                    i = 0;
                    continue;
                }
                f.Text += QStringView(line).mid(i, q - i);
                if (q + 1 < line.size() && line.at(q + 1) == QLatin1Char('"')) {
                    f.Text += QLatin1Char('"');
                    i = q + 2;
                    continue;
                }
                i = q + 1;
                break;
            }
            while (i < line.size() && (line.at(i) == QLatin1Char(' ') || line.at(i) == QLatin1Char('\t')) &&
                   line.at(i) != delim)
                ++i;
            const bool atEnd = i >= line.size() || line.at(i) == QLatin1Char('\n') ||
                (line.at(i) == QLatin1Char('\r') && (i + 1 >= line.size() || line.at(i + 1) == QLatin1Char('\n')));
            if (!atEnd && line.at(i) != delim) {
                if (!spanned.empty())
                    return brokenQuote(openedAt, spanned);
                m_recoverable = true;
                return fail(m_line, QCoreApplication::translate("TCsvReader", "text follows a closing quote"));
            }
            if (atEnd)
                return Record;
            ++i;
            continue;
        }
        qsizetype end = i;
        while (end < line.size() && line.at(end) != delim && line.at(end) != QLatin1Char('\n') &&
               line.at(end) != QLatin1Char('\r'))
            ++end;
        f.Text.append(trim ? QStringView(line).mid(i, end - i).trimmed() : QStringView(line).mid(i, end - i));
        if (end < line.size() && line.at(end) == delim) {
            i = end + 1;
            continue;
        }
        if (end < line.size() && line.at(end) == QLatin1Char('\r') && end + 1 < line.size() &&
            line.at(end + 1) != QLatin1Char('\n')) {
            m_recoverable = true;
            return fail(m_line, QCoreApplication::translate("TCsvReader", "a carriage return inside an unquoted value"));
        }
        return Record;
    }
}
