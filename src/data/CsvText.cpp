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

// One physical line with its line break; false at the end of the device.
bool TCsvReader::readLine(QString& text)
{
    m_raw.clear();
    for (;;) {
        const qint64 room = m_options.MaxRecordBytes + 1 - m_raw.size();
        if (room <= 0)
            break;
        const QByteArray part = m_device->readLine(qMin<qint64>(room, 1 << 20) + 1);
        if (part.isEmpty())
            break;
        m_raw += part;
        if (part.endsWith('\n'))
            break;
    }
    if (m_raw.isEmpty())
        return false;
    m_bytes += m_raw.size();
    ++m_line;
    if (m_first) {
        m_first = false;
        if (m_raw.startsWith("\xEF\xBB\xBF") && m_decoder->name() == QLatin1String("UTF-8"))
            m_raw.remove(0, 3);
    }
    m_decodeError = false;
    text = m_decoder->decode(m_raw);
    if (m_decoder->hasError()) {
        m_decodeError = true;
        m_decoder->resetState();  // the next line starts afresh
    }
    return true;
}

TCsvReader::Result TCsvReader::Next(QList<Field>& fields)
{
    fields.clear();
    m_recoverable = false;
    if (!m_decoder->isValid())
        return fail(m_line + 1, QCoreApplication::translate("TCsvReader", "the encoding %1 is not known")
                                    .arg(m_options.Encoding));
    QString line;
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
        if (m_raw.size() > m_options.MaxRecordBytes)
            return fail(m_line, QCoreApplication::translate("TCsvReader", "the line is longer than %1 MB")
                                    .arg(m_options.MaxRecordBytes / (1024 * 1024)));
        if (!QStringView(line).trimmed().isEmpty())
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
            Field f;
            f.Text = QStringView(line).mid(start, at < 0 ? -1 : at - start).trimmed().toString();
            fields.append(std::move(f));
            if (at < 0)
                break;
            start = at + 1;
        }
        return Record;
    }

    qsizetype recordBytes = m_raw.size();
    qsizetype i = 0;
    for (;;) {
        // At the start of a field.
        while (i < line.size() && (line.at(i) == QLatin1Char(' ') || line.at(i) == QLatin1Char('\t')) &&
               line.at(i) != delim)
            ++i;
        Field f;
        if (i < line.size() && line.at(i) == QLatin1Char('"')) {
            f.Quoted = true;
            const qint64 openedAt = m_line;
            ++i;
            for (;;) {
                const qsizetype q = line.indexOf(QLatin1Char('"'), i);
                if (q < 0) {
                    f.Text += QStringView(line).mid(i);
                    QString more;
                    if (!readLine(more))
                        return fail(openedAt, QCoreApplication::translate(
                                                  "TCsvReader", "the quoted value that starts here is not closed"));
                    if (m_decodeError)
                        return fail(m_line, QCoreApplication::translate("TCsvReader", "bytes not valid in %1")
                                                .arg(m_options.Encoding));
                    recordBytes += m_raw.size();
                    if (recordBytes > m_options.MaxRecordBytes)
                        return fail(openedAt, QCoreApplication::translate(
                                                  "TCsvReader",
                                                  "the quoted value that starts here is not closed within %1 MB")
                                                  .arg(m_options.MaxRecordBytes / (1024 * 1024)));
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
            if (!atEnd && line.at(i) != delim)
                return fail(m_line, QCoreApplication::translate("TCsvReader", "text follows a closing quote"));
            fields.append(std::move(f));
            if (atEnd)
                return Record;
            ++i;
            continue;
        }
        qsizetype end = i;
        while (end < line.size() && line.at(end) != delim && line.at(end) != QLatin1Char('\n') &&
               line.at(end) != QLatin1Char('\r'))
            ++end;
        f.Text = QStringView(line).mid(i, end - i).trimmed().toString();
        fields.append(std::move(f));
        if (end < line.size() && line.at(end) == delim) {
            i = end + 1;
            continue;
        }
        if (end < line.size() && line.at(end) == QLatin1Char('\r') && end + 1 < line.size() &&
            line.at(end + 1) != QLatin1Char('\n'))
            return fail(m_line, QCoreApplication::translate("TCsvReader", "a carriage return inside an unquoted value"));
        return Record;
    }
}
