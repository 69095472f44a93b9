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

} // namespace CsvText

/// Reads records of delimiter-separated text from a device, one record at a time, with flat
/// memory whatever the file's size.
///
/// With quoting on, a value that starts with a double quote (after blanks) runs to the closing
/// quote: a doubled quote inside is one quote, and delimiters and line breaks inside are part
/// of the value; blanks after the closing quote are dropped. Unquoted values are trimmed unless
/// Trim is off (then a quote opens a value only as its first character and every blank is
/// kept). With quoting off, every value is the text between delimiters. Empty lines are
/// skipped. A UTF-8 byte order mark at the start is skipped.
///
/// A quoted value that is never closed (or whose closing quote is followed by text, after a
/// line break inside it) is named by the line it starts on, and reading goes on at the line
/// after that one, as after any other bad record.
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
    bool readLine(QString& text);
    bool readRaw();
    Result fail(qint64 line, const QString& what);
    Result brokenQuote(qint64 openedAt, std::vector<QByteArray>& spanned);

    QIODevice* m_device;
    Options m_options;
    std::unique_ptr<QStringDecoder> m_decoder;
    QByteArray m_raw;
    QString m_text;                     // the line being read, its buffer kept
    QByteArray m_chunk;                 // bytes read from the device, not yet split into lines
    qsizetype m_chunkPos = 0;
    std::deque<QByteArray> m_replay;    // lines read again after a broken quote
    qint64 m_line = 0;
    qint64 m_recordLine = 0;
    qint64 m_bytes = 0;
    bool m_first = true;
    bool m_recoverable = false;
    bool m_decodeError = false;
    QString m_message;
};
