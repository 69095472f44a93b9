#pragma once
// Reading and writing delimiter-separated text: records of fields, quoted where needed.
#include <QByteArray>
#include <QList>
#include <QString>

#include <deque>
#include <memory>
#include <vector>

class QIODevice;
class QStringDecoder;

/// Writes fields of delimiter-separated text. A field is quoted (double quotes, inner quotes
/// doubled) when it holds the delimiter, a quote or a line break, begins or ends with a blank
/// (the reader trims unquoted values), or equals the NULL text in any letter case; a NULL is
/// the NULL text unquoted.
namespace CsvText {

/// True when the UTF-8 or single-byte text needs quotes to read back as itself.
bool NeedsQuotes(const char* data, qsizetype length, char delimiter, const QByteArray& nullText);
/// Appends one field (no delimiter before it) in its quoted form when needed.
void AppendField(QByteArray& out, const char* data, qsizetype length, char delimiter, const QByteArray& nullText);
inline void AppendField(QByteArray& out, const QByteArray& value, char delimiter, const QByteArray& nullText)
{
    AppendField(out, value.constData(), value.size(), delimiter, nullText);
}

/// The text of UTF-8 bytes, a leading U+FEFF kept (QString::fromUtf8 drops it).
QString TextOf(QByteArrayView utf8);

} // namespace CsvText

/// Reads records of delimiter-separated text from a device, one record at a time, with flat
/// memory whatever the file's size.
///
/// With quoting on, a value that starts with a double quote (after blanks) runs to the closing
/// quote: a doubled quote inside is one quote, and delimiters and line breaks inside are part
/// of the value; blanks after the closing quote are dropped. Unquoted values lose their leading
/// and trailing blanks (spaces and tabs, the blanks the writer quotes) unless Trim is off (then
/// a quote opens a value only as its first character and every blank is kept). With quoting
/// off, every value is the text between delimiters. Lines of blanks only are skipped (empty
/// lines only, when Trim is off). A UTF-8 byte order mark at the start of the file is skipped;
/// anywhere else U+FEFF is text.
///
/// The text is read as bytes: UTF-8 is checked line by line and used as it is, other encodings
/// are decoded line by line and worked on as UTF-8. Bytes not valid in the encoding spoil their
/// line only. A quoted value that is never closed (or whose closing quote is followed by text,
/// after a line break inside it) is named by the line it starts on, and reading goes on at the
/// line after that one, as after any other bad record.
class TCsvReader {
public:
    struct Options {
        QChar Delimiter = QLatin1Char(',');
        bool Quoting = true;
        bool Trim = true;  ///< unquoted values lose their leading and trailing blanks
        QString Encoding = QStringLiteral("UTF-8");
        qint64 MaxRecordBytes = 64ll * 1024 * 1024;  ///< longer records are refused
    };
    struct Field {
        QString Text;
        bool Quoted = false;
    };
    enum Result { Record, End, Error };

    TCsvReader(QIODevice* device, const Options& options);
    ~TCsvReader();

    /// Reads the next record into `fields`. Error: message() tells what and where; reading can
    /// go on after it when Recoverable() says so.
    Result Next(QList<Field>& fields);
    /// Reads the next record and keeps its values as UTF-8 bytes, read with FieldCount(),
    /// FieldBytes() and FieldQuoted() until the next call (no text is built).
    Result NextRaw();
    qsizetype FieldCount() const { return m_fieldCount; }
    QByteArrayView FieldBytes(qsizetype i) const
    {
        const Span& s = m_fields[size_t(i)];
        return QByteArrayView((s.InLine ? m_line.data() : m_values.constData()) + s.Start, s.Length);
    }
    bool FieldQuoted(qsizetype i) const { return m_fields[size_t(i)].Quoted; }
    /// The first line of the record last read (1-based).
    qint64 Line() const { return m_recordLine; }
    /// The message of the last error, naming the line.
    QString Message() const { return m_message; }
    /// True when the last error spoiled one record only (bytes not valid in the encoding, a
    /// broken quote, text after a closing quote): reading may go on with the next record.
    bool Recoverable() const { return m_recoverable; }
    /// Bytes read from the device so far.
    qint64 BytesRead() const { return m_bytes; }
    /// False when the encoding is not known.
    bool IsValid() const;

private:
    // A value: in the record's last line as read (InLine), or copied into m_values.
    struct Span {
        qsizetype Start;
        qsizetype Length;
        bool Quoted;
        bool InLine;
    };
    void keepValues();
    void addSpan(const Span& span)
    {
        if (size_t(m_fieldCount) == m_fields.size())
            m_fields.resize(m_fields.size() * 2 + 8);
        m_fields[size_t(m_fieldCount++)] = span;
    }
    bool readLine();
    bool readRaw();
    bool atDelimiter(qsizetype i) const;
    Result fail(qint64 line, const QString& what);
    Result brokenQuote(qint64 openedAt, std::vector<QByteArray>& spanned);

    QIODevice* m_device;
    Options m_options;
    std::unique_ptr<QStringDecoder> m_decoder;
    bool m_utf8 = false;                // the bytes are used as they are, once checked
    QByteArray m_delimiter;             // the delimiter as UTF-8
    QByteArray m_buffer;                // bytes read from the device
    qsizetype m_begin = 0, m_end = 0;   // the part of m_buffer not yet split into lines
    qsizetype m_scanned = 0;            // bytes after m_begin known to hold no line break
    bool m_eof = false;
    QByteArrayView m_raw;               // the physical line last read, as in the file
    QByteArray m_replayLine;            // holds m_raw when it was read again
    QByteArrayView m_line;              // that line as UTF-8
    QString m_decoded;                  // other encodings: the line decoded...
    QByteArray m_converted;             // ...and as UTF-8
    QByteArray m_values;                // the record's values, one after the other
    std::vector<Span> m_fields;         // the record's values are the first m_fieldCount
    qsizetype m_fieldCount = 0;
    std::deque<QByteArray> m_replay;    // lines read again after a broken quote
    qint64 m_line_no = 0;
    qint64 m_recordLine = 0;
    qint64 m_bytes = 0;
    bool m_first = true;
    bool m_recoverable = false;
    bool m_decodeError = false;
    QString m_message;
};
