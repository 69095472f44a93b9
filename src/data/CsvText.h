#pragma once
// Reading and writing delimiter-separated text: records of fields, quoted where needed.
#include <QByteArray>
#include <QList>
#include <QString>

#include <memory>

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
/// of the value; blanks after the closing quote are dropped. Unquoted values are trimmed. With
/// quoting off (tab-separated text), every value is the trimmed text between delimiters.
/// Empty lines are skipped. A UTF-8 byte order mark at the start is skipped.
class TCsvReader {
public:
    struct Options {
        QChar Delimiter = QLatin1Char(',');
        bool Quoting = true;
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

    /// Reads the next record into `fields`. Error: message() tells what and where; the reader
    /// cannot go on after an error.
    Result Next(QList<Field>& fields);
    /// The first line of the record last read (1-based).
    qint64 Line() const { return m_recordLine; }
    /// The message of the last error, naming the line.
    QString Message() const { return m_message; }
    /// True when the last error spoiled one record only (bytes not valid in the encoding):
    /// reading may go on with the next record.
    bool Recoverable() const { return m_recoverable; }
    /// Bytes read from the device so far.
    qint64 BytesRead() const { return m_bytes; }
    /// False when the encoding is not known.
    bool IsValid() const;

private:
    bool readLine(QString& text);
    Result fail(qint64 line, const QString& what);

    QIODevice* m_device;
    Options m_options;
    std::unique_ptr<QStringDecoder> m_decoder;
    QByteArray m_raw;
    qint64 m_line = 0;
    qint64 m_recordLine = 0;
    qint64 m_bytes = 0;
    bool m_first = true;
    bool m_recoverable = false;
    bool m_decodeError = false;
    QString m_message;
};
