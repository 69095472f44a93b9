/*
 * Turns a query's result, or the rows a grid already holds, into a CSV, tab-separated, HTML, SQL,
 * JSON, XML or Excel file. Run reads from the server and RunRows walks row blocks; both describe
 * the columns with columnOf and give writeRows a callback that fills one row of borrowed cells at
 * a time. writeRows passes each row to the Writer that makeWriter opened: Begin first, then Row
 * per record, then Finish, which puts the file in its place, or Abandon after a failure or a
 * cancel. InsertableColumns and UncarriedText ask the server beforehand what the SQL format needs
 * to know about the source tables.
 */
#include "data/DataExport.h"

#include "data/CsvText.h"
#include "data/XlsxNumberPatch.h"
#include "driver/DriverErrors.h"
#include "driver/Field.h"
#include "driver/MyConnection.h"
#include "driver/MyQuery.h"
#include "driver/MySQLText.h"
#include "driver/MySQLValueText.h"

#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTemporaryFile>
#include <QSet>
#include <QXmlStreamWriter>

#include <xlsxwriter.h>

#include <algorithm>
#include <charconv>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace {

QString tr(const char* text)
{
    return QCoreApplication::translate("TDataExport", text);
}

// What the writers need to know of one result column, worked out once before the first row.
// Charset and Stored are borrowed pointers: their targets must outlive the writing.
struct Column {
    QString Name;
    TFieldDesc Desc;
    TValueKind Kind = TValueKind::Text;
    const TWireCharset* Charset = nullptr;
    bool RawUtf8 = false;  // the wire bytes are the UTF-8 text
    bool Insertable = true;  // SQL: a column an INSERT may name (not a generated one)
    const TStoredText* Stored = nullptr;  // SQL: texts written as the table holds them
};

// One value of the current row, borrowed from the row source and not copied. The bytes may include
// NULs, so they are read by Length. An empty text has Null false and Length 0, which keeps it
// apart from NULL.
struct Cell {
    const char* Data = nullptr;
    qsizetype Length = 0;
    bool Null = true;
};

// The bytes 4D 79 give 0x4D79; an empty value gives a bare 0x, which the SQL writer has to handle
// by itself. fromRawData wraps the bytes without a copy, which is fine because the wrapper is gone
// when the expression ends.
QByteArray hexOf(const Cell& c)
{
    return QByteArrayLiteral("0x") + QByteArray::fromRawData(c.Data, c.Length).toHex().toUpper();
}

// A text column whose bytes are not valid in its character set: they cannot be shown as text.
bool invalidText(const Column& col, const Cell& c)
{
    // Just raw UTF-8 text columns are tested. Text in another character set goes through
    // TField::ToString instead, and the other kinds have their own forms.
    return col.RawUtf8 && col.Kind == TValueKind::Text && !MySQLValueText::IsValidUtf8(QByteArrayView(c.Data, c.Length));
}

// The row number is filled in first and the two texts together in one arg call, so a column name
// that contains %3 is not taken for a placeholder. The hexadecimal text is cut at 66 characters:
// 0x and the first 32 bytes.
QString invalidTextMessage(qint64 row, const Column& col, const Cell& c)
{
    return QCoreApplication::translate("TDataExport",
                                       "Row %1, column %2: the value holds bytes not valid in its character set "
                                       "(%3); this format cannot hold them. Export to SQL or JSON to keep them.")
        .arg(row)
        .arg(col.Name, QString::fromLatin1(hexOf(c).left(66)));
}

// The bytes the table holds for a text the rows hold otherwise, or null.
const QByteArray* storedBytes(const Column& col, const Cell& c)
{
    // The lookup key is the value exactly as the rows hold it, and a hit points into the column's
    // Stored table. UncarriedText builds such tables; a column without replaced texts has none and
    // leaves here at once.
    if (!col.Stored || col.Stored->Bytes.isEmpty())
        return nullptr;
    const auto it = col.Stored->Bytes.constFind(QByteArray::fromRawData(c.Data, c.Length));
    return it == col.Stored->Bytes.constEnd() ? nullptr : &it.value();
}

// The value as display text (not NULL).
QString textOf(const Column& col, const Cell& c)
{
    // Raw UTF-8 columns take this short way, numbers and dates included, since their wire bytes
    // are already the text to show. What is left needs a conversion by kind or by character set.
    if (col.RawUtf8) {
        // QString::fromUtf8 drops a leading byte order mark: a value's U+FEFF is kept.
        if (c.Length >= 3 && std::memcmp(c.Data, "\xEF\xBB\xBF", 3) == 0)
            return QChar(0xFEFF) + QString::fromUtf8(c.Data + 3, c.Length - 3);
        return QString::fromUtf8(c.Data, c.Length);
    }
    switch (col.Kind) {
    case TValueKind::Binary: return QString::fromLatin1(hexOf(c));
    case TValueKind::Bool:
        return QByteArray::fromRawData(c.Data, c.Length).toLongLong() != 0 ? DataTransfer::TrueText
                                                                             : DataTransfer::FalseText;
    default: break;
    }
    return TField::ToString(col.Desc, c.Data, c.Length, col.Charset);
}

// A number text in canonical form: sign, significant digits and the exponent of the last one.
bool canonicalNumber(std::string_view t, std::string* out)
{
    // Two texts denote the same number exactly when their canonical forms are equal. 1.50 gives
    // the digits 150 with exponent -2, and dropping the trailing zero gives 15e-1; 1000 and 1e+3
    // both give 1e3.
    bool negative = false;
    size_t i = 0;
    if (i < t.size() && (t[i] == '-' || t[i] == '+'))
        negative = t[i++] == '-';
    std::string digits;
    long exponent = 0;
    bool point = false, any = false;
    for (; i < t.size(); ++i) {
        const char c = t[i];
        if (c >= '0' && c <= '9') {
            digits += c;
            any = true;
            // Each digit after the point moves the last digit one decimal place down, so the
            // digits can be kept as one whole number.
            if (point)
                --exponent;
        } else if (c == '.' && !point) {
            point = true;
        } else {
            break;
        }
    }
    // A lone sign, a lone point or an empty text has no digit and is not a number.
    if (!any)
        return false;
    if (i < t.size()) {
        if (t[i] != 'e' && t[i] != 'E')
            return false;
        long e = 0;
        // from_chars does not take a plus sign, so one after the e is stepped over. The exponent
        // must reach to the end of the text: 1e5x is refused.
        const auto r = std::from_chars(t.data() + i + 1 + (i + 1 < t.size() && t[i + 1] == '+'), t.data() + t.size(), e);
        if (r.ec != std::errc() || r.ptr != t.data() + t.size())
            return false;
        exponent += e;
    }
    // Leading zeros carry no value and go without a change of exponent. A text of zeros alone
    // becomes plain 0, so 0.00, -0 and 0e7 all compare equal.
    const size_t first = digits.find_first_not_of('0');
    if (first == std::string::npos) {
        *out = "0";
        return true;
    }
    digits.erase(0, first);
    // Stops at the latest on the first digit, which is not zero after the erase above, so digits
    // cannot run empty here.
    while (digits.back() == '0') {
        digits.pop_back();
        ++exponent;
    }
    *out = (negative ? "-" : "") + digits + 'e' + std::to_string(exponent);
    return true;
}

// A double whose shortest form denotes the same number as the text: the cell then holds the
// value itself.
bool exactDouble(const char* data, qsizetype length, double* out)
{
    // 0.1 passes, because the double nearest to it prints as 0.1 again. 12345678901234567890
    // fails, because its double comes back with other digits, and the caller then writes it as
    // text. Empty texts and those over 60 characters are refused without parsing.
    if (length == 0 || length > 60)
        return false;
    const std::string s(data, size_t(length));
    const auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), *out);
    // Trailing characters, a value outside the range of a double, and infinity or NaN all mean
    // that no number cell can stand for the text.
    if (ec != std::errc() || ptr != s.data() + s.size() || !std::isfinite(*out))
        return false;
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, *out);
    std::string a, b;
    return canonicalNumber(s, &a) && canonicalNumber(std::string_view(buf, size_t(r.ptr - buf)), &b) &&
        (a == b || (a == "0" && b == "0"));
}

// True when a workbook number cell reads back as `number`: the workbook library writes numbers
// with 16 significant digits, which some doubles need 17 of (the largest would read back as
// infinity). Those cells get their shortest exact text once the workbook is closed.
bool cellKeeps(double number)
{
    // 0.30000000000000004 prints as 0.3 with 16 digits and reads back as another double, so the
    // answer is false; 0.25 survives. A rounded text that overflows sets ec and counts as not kept
    // as well.
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.16G", number);
    double back = 0;
    const auto r = std::from_chars(buf, buf + std::strlen(buf), back);
    return r.ec == std::errc() && back == number;
}

// The shortest text that reads back as `number`, its exponent marked as the library marks it.
QByteArray shortestNumber(double number)
{
    // to_chars without a precision gives the fewest digits that still read back as the same
    // double. Upper case turns 1e+22 into 1E+22.
    char buf[40];
    const auto r = std::to_chars(buf, buf + sizeof buf, number);
    return QByteArray(buf, qsizetype(r.ptr - buf)).toUpper();
}

// --- writers ---------------------------------------------------------------------------------------

// Why a file could not be written: the system's reason where the device gives none of its own.
QString FileErrorText(const QFileDevice& file, int savedErrno)
{
    // The device's own text wins whenever it says something. The caller clears errno before the
    // operation and passes it on right after, so a zero means that the system reported nothing.
    const QString text = file.errorString();
    if (savedErrno != 0 && (text.isEmpty() || text == QLatin1String("Unknown error")))
        return QString::fromLocal8Bit(std::strerror(savedErrno));
    return text;
}

// The contract between writeRows and the formats. The file is opened by each class's own Open,
// which is not virtual and so runs in makeWriter while the concrete type is known. A method that
// returns false has put the reason in Error; the caller then calls Abandon and no further Row.
class Writer {
public:
    virtual ~Writer() = default;
    virtual bool Begin(const std::vector<Column>& columns) = 0;
    virtual bool Row(const std::vector<Column>& columns, const Cell* cells) = 0;
    virtual bool Finish() = 0;   // makes the file appear
    virtual void Abandon() = 0;  // leaves no file
    QString Error;
    qint64 RowNo = 0;            // 1-based row being written, for messages
};

// Text formats through a buffer into a file saved atomically, in the chosen encoding.
class TextWriter : public Writer {
public:
    // Nothing can fail visibly in a constructor, so an unknown encoding is noticed in Open. For
    // UTF-8 neither converter is created, and code that uses them must test m_utf8 first.
    TextWriter(const QString& path, const QString& encoding) : m_file(path), m_encodingName(encoding)
    {
        m_utf8 = encoding.compare(QLatin1String("UTF-8"), Qt::CaseInsensitive) == 0;
        if (!m_utf8) {
            m_encoder = std::make_unique<QStringEncoder>(encoding.toLatin1().constData(),
                                                         QStringConverter::Flag::Stateless);
            m_decoder = std::make_unique<QStringDecoder>(encoding.toLatin1().constData(),
                                                         QStringConverter::Flag::Stateless);
        }
    }
    bool Open()
    {
        if (!m_utf8 && !m_encoder->isValid()) {
            Error = tr("The encoding %1 is not known.").arg(m_encodingName);
            return false;
        }
        // Unbuffered, because m_out already collects the output; a second buffer would just copy
        // the bytes again. QSaveFile writes to a temporary file, so an existing target stays as it
        // was until commit.
        if (!m_file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
            Error = tr("Cannot write %1: %2").arg(m_file.fileName(), m_file.errorString());
            return false;
        }
        // Room for a full buffer plus the row that takes it past the limit, so ordinary rows cause
        // no reallocation.
        m_out.reserve(FlushBytes + (64 << 10));
        return true;
    }
    bool Finish() override
    {
        // Forces out what is left below the threshold. Formats with a closing part add it to m_out
        // before they call this method.
        if (!flush(true))
            return false;
        errno = 0;
        if (!m_file.commit()) {
            Error = tr("Cannot write %1: %2").arg(m_file.fileName(), FileErrorText(m_file, errno));
            return false;
        }
        return true;
    }
    void Abandon() override { m_file.cancelWriting(); }

protected:
    // Text in the file's encoding; false (with Error) when a character has no form in it.
    bool put(const QString& text)
    {
        if (m_utf8) {
            m_out += text.toUtf8();
            return true;
        }
        QByteArray bytes;
        if (!encode(text, &bytes))
            return false;
        m_out += bytes;
        return true;
    }
    // The text in the file's encoding; a character it lacks is an error, never a '?'.
    bool encode(const QString& text, QByteArray* bytes)
    {
        *bytes = m_encoder->encode(text);
        // Some converters put a substitute in place of a character they lack and report no error,
        // so the bytes are decoded again and compared with the text.
        bool ok = !m_encoder->hasError();
        if (ok) {
            // The way back is tried once, and just for texts with a character outside ASCII, which
            // spares plain texts the cost of a decode.
            for (QChar c : text)
                if (c.unicode() >= 0x80) {
                    ok = m_decoder->decode(*bytes) == text && !m_decoder->hasError();
                    break;
                }
        }
        if (!ok) {
            // The converters remember an error; without the reset the next text would be judged by
            // this one.
            m_encoder->resetState();
            m_decoder->resetState();
            Error = tr("Row %1: a character of \"%2\" cannot be written in %3.")
                        .arg(RowNo).arg(text.left(40), m_encodingName);
        }
        return ok;
    }
    bool putAscii(const char* text) { m_out += text; return true; }
    static constexpr qsizetype FlushBytes = 1 << 20;
    bool flush(bool always = false)
    {
        // Below 1 MB the rows stay in m_out, so a write to the file covers many rows. A caller
        // that keeps an offset into m_out must not flush while it needs that offset, because the
        // buffer is emptied below.
        if (!always && m_out.size() < FlushBytes)
            return true;
        // Cleared so that an errno left by some earlier call is not reported as the cause of this
        // failure.
        errno = 0;
        if (m_file.write(m_out) != m_out.size()) {
            Error = tr("Cannot write %1: %2").arg(m_file.fileName(), FileErrorText(m_file, errno));
            return false;
        }
        m_out.resize(0);  // keeps the buffer for the next rows
        return true;
    }
    bool utf8() const { return m_utf8; }

    QSaveFile m_file;
    QString m_encodingName;
    bool m_utf8 = true;
    std::unique_ptr<QStringEncoder> m_encoder;
    std::unique_ptr<QStringDecoder> m_decoder;
    QByteArray m_out;
};

// CSV and tab-separated text: values quoted only where they would read back differently (a
// tab-separated value holding a TAB, a line break, a quote or the NULL text included).
class CsvWriter : public TextWriter {
public:
    // The tab-separated format uses TAB whatever delimiter the options name; the rest of the class
    // is the same for both.
    CsvWriter(const QString& path, const TExportOptions& o, bool tabs)
        : TextWriter(path, o.Encoding), m_delimiter(tabs ? '\t' : o.Delimiter), m_header(o.Header)
    {
        m_null = DataTransfer::NullText.toLatin1();
    }
    bool Begin(const std::vector<Column>& columns) override
    {
        if (!m_header)
            return true;
        for (size_t i = 0; i < columns.size(); ++i) {
            if (i)
                m_out += m_delimiter;
            if (!field(columns[i].Name))
                return false;
        }
        m_out += "\r\n";
        return true;
    }
    bool Row(const std::vector<Column>& columns, const Cell* cells) override
    {
        for (size_t i = 0; i < columns.size(); ++i) {
            if (i)
                m_out += m_delimiter;
            const Cell& c = cells[i];
            if (c.Null) {
                // Added directly and not through AppendField, which would put quotes around it.
                // Those quotes are what tells a text that reads NULL from a real NULL.
                m_out += m_null;
                continue;
            }
            const Column& col = columns[i];
            // Checked before any conversion, since decoding would replace the bad bytes and the
            // loss would go unnoticed. The export ends here with the row and column named.
            if (invalidText(col, c)) {
                Error = invalidTextMessage(RowNo, col, c);
                return false;
            }
            // When both the wire and the file are UTF-8 the bytes go straight into the buffer,
            // with no QString built per cell. Other combinations go through textOf and field.
            if (utf8() && col.RawUtf8)
                CsvText::AppendField(m_out, c.Data, c.Length, m_delimiter, m_null);
            else if (!field(textOf(col, c)))
                return false;
        }
        m_out += "\r\n";
        return flush();
    }

private:
    // Encodes first and quotes after, so the test for quotes sees the bytes that reach the file
    // and compares them with the NULL text.
    bool field(const QString& text)
    {
        QByteArray bytes;
        if (utf8()) {
            bytes = text.toUtf8();
        } else {
            if (!encode(text, &bytes))
                return false;
        }
        CsvText::AppendField(m_out, bytes, m_delimiter, m_null);
        return true;
    }
    char m_delimiter;
    bool m_header;
    QByteArray m_null;
};

QString htmlEscaped(const QString& s)
{
    return s.toHtmlEscaped();
}

// Builds one table with a header row. All names and values pass through the HTML escape, so markup
// inside a value is shown and not interpreted. The head states the same encoding that the bytes
// are written in.
class HtmlWriter : public TextWriter {
public:
    HtmlWriter(const QString& path, const TExportOptions& o) : TextWriter(path, o.Encoding), m_title(o.Title) {}
    bool Begin(const std::vector<Column>& columns) override
    {
        putAscii("<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"");
        put(m_encodingName);
        putAscii("\">\n<title>");
        if (!put(htmlEscaped(m_title)))
            return false;
        putAscii("</title>\n</head>\n<body>\n<table border=\"1\">\n<thead>\n<tr>");
        for (const Column& c : columns) {
            putAscii("<th>");
            if (!put(htmlEscaped(c.Name)))
                return false;
            putAscii("</th>");
        }
        putAscii("</tr>\n</thead>\n<tbody>\n");
        return true;
    }
    bool Row(const std::vector<Column>& columns, const Cell* cells) override
    {
        putAscii("<tr>");
        for (size_t i = 0; i < columns.size(); ++i) {
            putAscii("<td>");
            // NULL is tested first, since a NULL cell has no bytes to check.
            if (!cells[i].Null && invalidText(columns[i], cells[i])) {
                Error = invalidTextMessage(RowNo, columns[i], cells[i]);
                return false;
            }
            // A NULL and a text that equals the NULL text look the same in this format.
            if (!put(htmlEscaped(cells[i].Null ? DataTransfer::NullText : textOf(columns[i], cells[i]))))
                return false;
            putAscii("</td>");
        }
        putAscii("</tr>\n");
        return flush();
    }
    bool Finish() override
    {
        putAscii("</tbody>\n</table>\n</body>\n</html>\n");
        return TextWriter::Finish();
    }

private:
    QString m_title;
};

// Appends bytes as the inside of a string literal with backslash escapes (read as written under
// the SQL mode the script states); a quote is doubled, so that a reader that does not know the
// mode still finds the literal's end where it is.
void appendSqlEscaped(QByteArray& out, const char* data, qsizetype length)
{
    // start is the first byte not copied yet. Plain bytes are passed over and copied as one run
    // when an escape or the end is reached, so a text without special characters costs a single
    // append.
    const char* start = data;
    const char* end = data + length;
    for (const char* p = data; p < end; ++p) {
        char e;
        switch (*p) {
        case '\0': e = '0'; break;
        case '\n': e = 'n'; break;
        case '\r': e = 'r'; break;
        case '\\': e = '\\'; break;
        case '\'': e = '\''; break;  // doubled: the string ends at the same place in every mode
        case '\x1A': e = 'Z'; break;
        // This continue belongs to the for loop, not the switch: an ordinary byte stays in the
        // current run.
        default: continue;
        }
        out.append(start, p - start);
        // The first of the two bytes written: a quote for a quote, else a backslash. The text it's
        // becomes it''s, and a line feed becomes a backslash and n. The caller passes valid UTF-8,
        // where bytes of multi-byte characters are 0x80 or above, so no character is split.
        out.append(e == '\'' ? '\'' : '\\');
        out.append(e);
        start = p + 1;
    }
    out.append(start, end - start);
}

// INSERT statements. The script states the SQL mode it is written for (and restores the
// reader's at its end), so that its literals read back the same whatever the reader's mode is
// and a 0 in an AUTO_INCREMENT column stays 0. Generated columns are left out.
class SqlWriter : public TextWriter {
public:
    SqlWriter(const QString& path, const TExportOptions& o) : TextWriter(path, o.Encoding)
    {
        m_table = MySQLText::QuoteIdentifier(o.TableName.isEmpty() ? QStringLiteral("table") : o.TableName);
    }
    bool Begin(const std::vector<Column>& columns) override
    {
        putAscii("/*!40101 SET @OLD_CHARACTER_SET_CLIENT=@@CHARACTER_SET_CLIENT */;\n");
        // For an encoding that is not in the table, the script says nothing about its character
        // set and the reader's setting applies.
        if (const char* names = namesFor(m_encodingName)) {
            putAscii("/*!40101 SET NAMES ");
            putAscii(names);
            putAscii(" */;\n");
        }
        // The old mode is saved in the same statement that sets the new one. The new value
        // replaces the whole mode, so NO_BACKSLASH_ESCAPES is off while the script runs and the
        // backslash escapes are read as such.
        putAscii("/*!40101 SET @OLD_SQL_MODE=@@SQL_MODE, SQL_MODE='NO_AUTO_VALUE_ON_ZERO' */;\n");
        // The start of each statement is built once. It names the columns that may be inserted,
        // and Row must leave out the same ones, or values and names would no longer line up.
        m_prefix = QStringLiteral("INSERT INTO ") + m_table + QStringLiteral(" (");
        bool first = true;
        for (const Column& c : columns) {
            if (!c.Insertable)
                continue;
            m_prefix += (first ? QString() : QStringLiteral(", ")) + MySQLText::QuoteIdentifier(c.Name);
            first = false;
        }
        m_prefix += QStringLiteral(") VALUES\n");
        return true;
    }
    bool Row(const std::vector<Column>& columns, const Cell* cells) override
    {
        // m_inStatement counts the rows of the open statement; zero means that the next row starts
        // a new one with the prefix.
        if (m_inStatement == 0) {
            if (!put(m_prefix))
                return false;
            // Taken after the prefix, so the size limit below measures the rows alone.
            m_statementStart = m_out.size();
        } else {
            putAscii(",\n");
        }
        putAscii("(");
        bool first = true;
        for (size_t i = 0; i < columns.size(); ++i) {
            const Column& col = columns[i];
            if (!col.Insertable)
                continue;
            if (!first)
                putAscii(", ");
            first = false;
            const Cell& c = cells[i];
            if (c.Null) {
                putAscii("NULL");
                continue;
            }
            switch (col.Kind) {
            case TValueKind::Integer: case TValueKind::Decimal: case TValueKind::Float: case TValueKind::Year:
                // Numbers go out as the server sent them, without quotes and without a trip
                // through a double that could change digits.
                m_out.append(c.Data, c.Length);
                break;
            case TValueKind::Bit: case TValueKind::Bool:
                // A BIT comes from the server as raw bytes, not digits, so its text is made by
                // TField::ToString and written without quotes.
                put(TField::ToString(col.Desc, c.Data, c.Length, col.Charset));
                break;
            case TValueKind::Binary:
                // A bare 0x is not a literal in MySQL, hence the empty string for an empty value.
                if (c.Length == 0)
                    putAscii("''");
                else
                    m_out += hexOf(c);
                break;
            default:
                // The order matters. Stored bytes come first, because the held text may look valid
                // and still differ from the table, for example with a question mark in place of a
                // character. Then come bytes that are not valid UTF-8, then the direct way for
                // UTF-8 files. What remains is quoted as text and encoded.
                if (const QByteArray* stored = storedBytes(col, c)) {
                    // Text the rows hold otherwise than the table: the table's bytes.
                    m_out += '_' + col.Stored->Charset.toLatin1() + " X'" + stored->toHex().toUpper() + '\'';
                } else if (col.RawUtf8 && !MySQLValueText::IsValidUtf8(QByteArrayView(c.Data, c.Length))) {
                    // Bytes the text cannot show: given as they came, with their character set.
                    m_out += "_utf8mb4 X'" + QByteArray::fromRawData(c.Data, c.Length).toHex().toUpper() + '\'';
                } else if (col.RawUtf8 && utf8()) {
                    m_out += '\'';
                    appendSqlEscaped(m_out, c.Data, c.Length);
                    m_out += '\'';
                } else if (!put(MySQLText::QuoteString(textOf(col, c)))) {
                    return false;
                }
            }
        }
        putAscii(")");
        // With short rows the count ends a statement: 2500 rows give statements of 1000, 1000 and
        // 500. With long rows the 900 KB limit comes first; it is tested after the row is added,
        // so one very large row still goes out whole.
        ++m_inStatement;
        // Statements of about 1 MB, well under the server's default packet limit.
        if (m_inStatement >= 1000 || m_out.size() - m_statementStart > 900 * 1024) {
            putAscii(";\n");
            m_inStatement = 0;
        }
        // Flushed only between statements. A flush inside one would empty m_out and leave
        // m_statementStart pointing at an offset that no longer exists.
        return m_inStatement ? true : flush();
    }
    bool Finish() override
    {
        // Ends a statement still open. When the last row has just filled one, as with exactly 2000
        // short rows, or when there were no rows, there is nothing to end.
        if (m_inStatement)
            putAscii(";\n");
        putAscii("/*!40101 SET SQL_MODE=@OLD_SQL_MODE */;\n");
        putAscii("/*!40101 SET CHARACTER_SET_CLIENT=@OLD_CHARACTER_SET_CLIENT */;\n");
        return TextWriter::Finish();
    }

private:
    // The server's name of a file encoding, for the script's SET NAMES.
    static const char* namesFor(const QString& encoding)
    {
        static const struct {
            const char* file;
            const char* server;
        } names[] = {{"UTF-8", "utf8mb4"},      {"ISO-8859-1", "latin1"}, {"windows-1252", "latin1"},
                     {"windows-1250", "cp1250"}, {"windows-1251", "cp1251"}, {"KOI8-R", "koi8r"},
                     {"ISO-8859-2", "latin2"},   {"Shift_JIS", "sjis"},
                     {"Big5", "big5"},           {"EUC-KR", "euckr"}};
        // The first match in any letter case is taken. Null tells Begin to write no SET NAMES.
        for (const auto& n : names)
            if (encoding.compare(QLatin1String(n.file), Qt::CaseInsensitive) == 0)
                return n.server;
        return nullptr;
    }

    QString m_table, m_prefix;
    int m_inStatement = 0;
    qsizetype m_statementStart = 0;
};

void appendJsonString(QByteArray& out, const QString& s)
{
    out += '"';
    const QByteArray u = s.toUtf8();
    for (char ch : u) {
        // As a signed char, a byte of a multi-byte character would be negative and would pass the
        // test for control characters below.
        const auto c = static_cast<unsigned char>(ch);
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (c < 0x20) {
                char buf[8];
                std::snprintf(buf, sizeof buf, "\\u%04x", c);
                out += buf;
            } else {
                out += ch;
            }
        }
    }
    out += '"';
}

bool jsonNumber(const char* data, qsizetype length)
{
    // JSON numbers: -?(0|[1-9]\d*)(\.\d+)?([eE][+-]?\d+)?
    qsizetype i = 0;
    // Tests the bound before it reads, so the checks below may look one place past the end.
    auto digit = [&](qsizetype k) { return k < length && data[k] >= '0' && data[k] <= '9'; };
    if (i < length && data[i] == '-')
        ++i;
    if (!digit(i))
        return false;
    // A leading zero may not be followed by a digit: 0 and 0.5 are accepted, 007 is not. A
    // zero-filled integer or the year 0000 is therefore written as a JSON string, with its zeros
    // kept.
    if (data[i] == '0' && digit(i + 1))
        return false;
    while (digit(i))
        ++i;
    if (i < length && data[i] == '.') {
        ++i;
        if (!digit(i))
            return false;
        while (digit(i))
            ++i;
    }
    if (i < length && (data[i] == 'e' || data[i] == 'E')) {
        ++i;
        if (i < length && (data[i] == '+' || data[i] == '-'))
            ++i;
        if (!digit(i))
            return false;
        while (digit(i))
            ++i;
    }
    // Anything left over, such as a blank or a letter, makes the text no number.
    return i == length;
}

// Writes an array with one object per row. The encoding is fixed to UTF-8, whatever the options
// say.
class JsonWriter : public TextWriter {
public:
    explicit JsonWriter(const QString& path) : TextWriter(path, QStringLiteral("UTF-8")) {}
    bool Begin(const std::vector<Column>& columns) override
    {
        for (const Column& c : columns) {
            QByteArray key;
            appendJsonString(key, c.Name);
            // Names are escaped once here and not again for each row. Two columns of the same name
            // give two members with the same key in each object.
            m_keys << key + ':';
        }
        putAscii("[");
        return true;
    }
    bool Row(const std::vector<Column>& columns, const Cell* cells) override
    {
        // The comma goes before each row except the first, so Row need not know whether another
        // follows. Without rows the file is an empty array.
        putAscii(m_rows++ ? ",\n{" : "\n{");
        for (size_t i = 0; i < columns.size(); ++i) {
            if (i)
                m_out += ',';
            m_out += m_keys.at(qsizetype(i));
            const Cell& c = cells[i];
            const Column& col = columns[i];
            if (c.Null) {
                putAscii("null");
                continue;
            }
            switch (col.Kind) {
            case TValueKind::Integer: case TValueKind::Decimal: case TValueKind::Float: case TValueKind::Year:
                // A valid number is copied digit for digit, so a long DECIMAL keeps its full
                // precision in the file. A text that JSON does not accept as a number is written
                // as a string.
                if (jsonNumber(c.Data, c.Length))
                    m_out.append(c.Data, c.Length);
                else
                    appendJsonString(m_out, textOf(col, c));
                break;
            case TValueKind::Bit:
                m_out += TField::ToString(col.Desc, c.Data, c.Length, col.Charset).toLatin1();
                break;
            case TValueKind::Bool:
                m_out += QByteArray::fromRawData(c.Data, c.Length).toLongLong() ? "true" : "false";
                break;
            default:
                if (invalidText(col, c))
                    m_out += '"' + hexOf(c) + '"';  // the bytes, written as binary values are
                else
                    appendJsonString(m_out, textOf(col, c));
            }
        }
        m_out += '}';
        return flush();
    }
    bool Finish() override
    {
        putAscii(m_rows ? "\n]\n" : "]\n");
        return TextWriter::Finish();
    }

private:
    QList<QByteArray> m_keys;
    qint64 m_rows = 0;
};

bool xmlSafe(const QString& s)
{
    // Control characters other than TAB, LF and CR, and the code points FFFE and FFFF, are not
    // allowed in XML 1.0 even when escaped. One such character makes the whole value go out in
    // hexadecimal.
    for (QChar c : s) {
        const char16_t u = c.unicode();
        if (u < 0x20 && u != 0x09 && u != 0x0A && u != 0x0D)
            return false;
        if (u == 0xFFFE || u == 0xFFFF)
            return false;
    }
    return true;
}

// Writes a fields part that describes the columns and a rows part with one value element per cell.
// NULL, hexadecimal and plain text are told apart by attributes. Begin leaves the data and rows
// elements open and Finish closes both.
class XmlWriter : public Writer {
public:
    explicit XmlWriter(const QString& path) : m_file(path) {}
    bool Open()
    {
        if (!m_file.open(QIODevice::WriteOnly)) {
            Error = tr("Cannot write %1: %2").arg(m_file.fileName(), m_file.errorString());
            return false;
        }
        m_xml.setDevice(&m_file);
        m_xml.setAutoFormatting(true);
        m_xml.setAutoFormattingIndent(1);
        return true;
    }
    bool Begin(const std::vector<Column>& columns) override
    {
        m_xml.writeStartDocument();
        m_xml.writeStartElement(QStringLiteral("data"));
        m_xml.writeStartElement(QStringLiteral("fields"));
        for (const Column& c : columns) {
            m_xml.writeEmptyElement(QStringLiteral("field"));
            m_xml.writeAttribute(QStringLiteral("name"), c.Name);
            m_xml.writeAttribute(QStringLiteral("type"), c.Desc.TypeName());
        }
        m_xml.writeEndElement();
        m_xml.writeStartElement(QStringLiteral("rows"));
        return true;
    }
    bool Row(const std::vector<Column>& columns, const Cell* cells) override
    {
        // The stream writer returns nothing per call, so errors are looked at once at the end of
        // the row; clearing errno here ties the reported cause to this row.
        errno = 0;
        m_xml.writeStartElement(QStringLiteral("row"));
        for (size_t i = 0; i < columns.size(); ++i) {
            const Cell& c = cells[i];
            const Column& col = columns[i];
            if (c.Null) {
                m_xml.writeEmptyElement(QStringLiteral("value"));
                m_xml.writeAttribute(QStringLiteral("name"), col.Name);
                m_xml.writeAttribute(QStringLiteral("null"), QStringLiteral("true"));
                continue;
            }
            m_xml.writeStartElement(QStringLiteral("value"));
            m_xml.writeAttribute(QStringLiteral("name"), col.Name);
            // These values have no faithful text form, so the bytes themselves are written, and
            // the encoding attribute says so to the reader. It has to be set before the first
            // characters, which close the start tag.
            if (col.Kind == TValueKind::Binary || invalidText(col, c)) {
                m_xml.writeAttribute(QStringLiteral("encoding"), QStringLiteral("hex"));
                m_xml.writeCharacters(QString::fromLatin1(QByteArray::fromRawData(c.Data, c.Length).toHex().toUpper()));
            } else {
                const QString text = textOf(col, c);
                // Hence the test comes before anything is written into the element: once text is
                // there, the encoding attribute cannot be added.
                if (xmlSafe(text)) {
                    m_xml.writeCharacters(text);
                } else {
                    // Characters XML cannot hold: the UTF-8 bytes in hexadecimal.
                    m_xml.writeAttribute(QStringLiteral("encoding"), QStringLiteral("hex"));
                    m_xml.writeCharacters(QString::fromLatin1(text.toUtf8().toHex().toUpper()));
                }
            }
            m_xml.writeEndElement();
        }
        m_xml.writeEndElement();
        if (m_xml.hasError()) {
            Error = tr("Cannot write %1: %2").arg(m_file.fileName(), FileErrorText(m_file, errno));
            return false;
        }
        return true;
    }
    bool Finish() override
    {
        m_xml.writeEndElement();
        m_xml.writeEndElement();
        m_xml.writeEndDocument();
        if (m_xml.hasError() || !m_file.commit()) {
            Error = tr("Cannot write %1: %2").arg(m_file.fileName(), FileErrorText(m_file, errno));
            return false;
        }
        return true;
    }
    void Abandon() override { m_file.cancelWriting(); }

private:
    // Declared before m_xml, which writes into it, so it is still there when the stream writer is
    // destroyed.
    QSaveFile m_file;
    QXmlStreamWriter m_xml;
};

// Excel workbooks in the library's constant-memory mode: each row goes to a temporary file as
// it is written. The workbook is written under a temporary name beside the target and renamed.
class XlsxWriter : public Writer {
public:
    explicit XlsxWriter(const QString& path) : m_path(path) {}
    // Covers the way out by an exception, where nobody calls Abandon. After a successful Finish
    // both m_book and m_temp are cleared and this does nothing.
    ~XlsxWriter() override { Abandon(); }
    bool Open()
    {
        const QFileInfo info(m_path);
        // The temporary file reserves a unique name. It lies in the target's folder so that the
        // final rename stays within one file system.
        QTemporaryFile probe(info.absolutePath() + QStringLiteral("/.") + info.fileName() + QStringLiteral(".XXXXXX"));
        if (!probe.open()) {
            Error = tr("Cannot write %1: %2").arg(m_path, probe.errorString());
            return false;
        }
        m_temp = probe.fileName();
        // The file must stay when probe goes out of scope: the library writes to the same name.
        // From here on, removing it is up to Finish or Abandon.
        probe.setAutoRemove(false);
        probe.close();
        m_tmpDir = QDir::tempPath().toLocal8Bit();
        lxw_workbook_options options{};
        // In this mode a finished row cannot be visited again, so rows have to be written from top
        // to bottom, as Row does. The zip64 option below lets the workbook grow past the 4 GB
        // limit of plain zip files.
        options.constant_memory = LXW_TRUE;
        options.tmpdir = m_tmpDir.data();
        options.use_zip64 = LXW_TRUE;
        const QByteArray name = QFile::encodeName(m_temp);
        m_book = workbook_new_opt(name.constData(), &options);
        if (!m_book) {
            Error = tr("Cannot write %1.").arg(m_path);
            return false;
        }
        m_bold = workbook_add_format(m_book);
        format_set_bold(m_bold);
        m_dateFormat = workbook_add_format(m_book);
        format_set_num_format(m_dateFormat, "yyyy-mm-dd");
        m_dateTimeFormat = workbook_add_format(m_book);
        format_set_num_format(m_dateTimeFormat, "yyyy-mm-dd hh:mm:ss");
        return true;
    }
    bool Begin(const std::vector<Column>& columns) override
    {
        // Kept because newSheet repeats the headings on later sheets. The vector belongs to the
        // caller and must outlive the writer's use of it.
        m_columns = &columns;
        return newSheet();
    }
    bool Row(const std::vector<Column>& columns, const Cell* cells) override
    {
        // A sheet has 1048576 rows, numbered from 0. The heading takes row 0, so 1048575 records
        // fit; the next one finds m_row at 1048576 and starts another sheet.
        if (m_row > LXW_ROW_MAX - 1 && !newSheet())
            return false;
        for (size_t i = 0; i < columns.size(); ++i) {
            const Cell& c = cells[i];
            // NULL leaves the cell out altogether. An empty text writes something, see text below.
            if (c.Null)
                continue;
            if (!cell(lxw_col_t(i), columns[i], c))
                return false;
        }
        ++m_row;
        return true;
    }
    bool Finish() override
    {
        errno = 0;
        const lxw_error e = workbook_close(m_book);
        const int cause = errno;
        // workbook_close frees the workbook even when it fails, so the pointer is dropped before
        // the result is looked at; otherwise Abandon would close it a second time.
        m_book = nullptr;
        if (e != LXW_NO_ERROR) {
            // The library names its own step; the system's reason says why it failed.
            Error = cause ? tr("Cannot write %1: %2").arg(m_path, QString::fromLocal8Bit(std::strerror(cause)))
                          : tr("Cannot write %1: %2").arg(m_path, QString::fromUtf8(lxw_strerror(e)));
            return false;
        }
        // Apply takes the finished temporary workbook and produces the target from it, so this way
        // needs no rename, just the removal of the source.
        if (!m_patch.IsEmpty()) {
            // Numbers the library wrote with too few digits get their exact text.
            if (!m_patch.Apply(m_temp, m_path)) {
                Error = m_patch.Error;
                return false;
            }
            QFile::remove(m_temp);
            m_temp.clear();
            return true;
        }
        if (std::rename(QFile::encodeName(m_temp).constData(), QFile::encodeName(m_path).constData()) != 0) {
            Error = tr("Cannot write %1: %2").arg(m_path, QString::fromLocal8Bit(std::strerror(errno)));
            return false;
        }
        // The name no longer belongs to a temporary file; a later Abandon must find nothing to
        // remove.
        m_temp.clear();
        return true;
    }
    void Abandon() override
    {
        // Closing is the way to free the workbook and also writes the file, so the removal has to
        // come after it.
        if (m_book) {
            workbook_close(m_book);
            m_book = nullptr;
        }
        if (!m_temp.isEmpty()) {
            QFile::remove(m_temp);
            m_temp.clear();
        }
    }

private:
    bool newSheet()
    {
        // The counter is raised before use, so the first sheet is Sheet1. The same number later
        // tells the number patch which sheet a cell is on.
        const QByteArray name = QStringLiteral("Sheet%1").arg(++m_sheets).toUtf8();
        m_sheet = workbook_add_worksheet(m_book, name.constData());
        if (!m_sheet) {
            Error = tr("Cannot add a worksheet to %1.").arg(m_path);
            return false;
        }
        m_row = 0;
        for (size_t i = 0; i < m_columns->size(); ++i) {
            const QByteArray n = (*m_columns)[i].Name.toUtf8();
            worksheet_write_string(m_sheet, 0, lxw_col_t(i), n.constData(), m_bold);
        }
        m_row = 1;
        return true;
    }
    bool text(lxw_col_t col, const Column& column, const QByteArray& utf8)
    {
        if (utf8.isEmpty()) {
            // An empty text, told apart from NULL (an empty cell): a formula giving "".
            worksheet_write_formula_str(m_sheet, m_row, col, "=\"\"", nullptr, "");
            return true;
        }
        // The result is checked here because a text can be refused for its length. That ends the
        // export with an error, so no cell is silently cut.
        const lxw_error e = worksheet_write_string(m_sheet, m_row, col, utf8.constData(), nullptr);
        if (e == LXW_ERROR_MAX_STRING_LENGTH_EXCEEDED) {
            Error = tr("Row %1, column %2: a text of more than 32767 characters does not fit in an Excel cell.")
                        .arg(RowNo).arg(column.Name);
            return false;
        }
        if (e != LXW_NO_ERROR) {
            Error = tr("Row %1, column %2: %3").arg(RowNo).arg(column.Name, QString::fromUtf8(lxw_strerror(e)));
            return false;
        }
        return true;
    }
    bool cell(lxw_col_t col, const Column& column, const Cell& c)
    {
        double number = 0;
        switch (column.Kind) {
        case TValueKind::Integer: case TValueKind::Decimal: case TValueKind::Float: case TValueKind::Year:
            // An integer becomes a number cell just below 2 to the power of 53, the range where
            // doubles hold each integer. A BIGINT of 10000000000000000 therefore stays text, while
            // a DECIMAL of that value is a number, since its double denotes it exactly. What fails
            // the test falls to the text part after the switch.
            if (exactDouble(c.Data, c.Length, &number) &&
                (column.Kind == TValueKind::Decimal || column.Kind == TValueKind::Float ||
                 std::fabs(number) < 9007199254740992.0)) {
                worksheet_write_number(m_sheet, m_row, col, number, nullptr);
                // The cell is written either way. Where 16 digits are too few, its place and exact
                // text are noted, and Finish puts them in once the workbook is closed.
                if (!cellKeeps(number))
                    m_patch.Add(m_sheets, m_row, col, shortestNumber(number));
                return true;
            }
            break;
        case TValueKind::Bit: {
            const QString n = TField::ToString(column.Desc, c.Data, c.Length, column.Charset);
            bool ok = false;
            const qulonglong v = n.toULongLong(&ok);
            // The same limit as for integers: a wider BIT value is written as its decimal text, so
            // no digit is lost.
            if (ok && v < (1ull << 53)) {
                worksheet_write_number(m_sheet, m_row, col, double(v), nullptr);
                return true;
            }
            return text(col, column, n.toUtf8());
        }
        case TValueKind::Bool:
            worksheet_write_boolean(m_sheet, m_row, col, QByteArray::fromRawData(c.Data, c.Length).toLongLong() != 0,
                                    nullptr);
            return true;
        case TValueKind::Date: case TValueKind::DateTime: {
            const QString s = TField::ToString(column.Desc, c.Data, c.Length, column.Charset);
            const bool dateOnly = column.Kind == TValueKind::Date;
            // Parsed without a time zone (a zone lookup per cell would cost more than the rest).
            const QDate date = QDate::fromString(QStringView(s).left(10), QStringLiteral("yyyy-MM-dd"));
            // Only the plain 19-character form, such as 2024-05-01 12:30:45, yields a time. With a
            // fraction the text is longer, the time stays invalid and the value is written as text
            // with its fraction.
            const QTime time = dateOnly ? QTime(0, 0)
                                        : (s.size() == 19 ? QTime::fromString(QStringView(s).mid(11), QStringLiteral("HH:mm:ss"))
                                                          : QTime());
            // UTC has no daylight saving gaps, so each valid date and time gives a valid value.
            const QDateTime dt = date.isValid() && time.isValid() ? QDateTime(date, time, Qt::UTC) : QDateTime();
            // Excel's dates begin in 1900; zero dates and fractions of seconds stay text.
            if (dt.isValid() && dt.date().year() >= 1900) {
                lxw_datetime v{dt.date().year(), dt.date().month(), dt.date().day(), dt.time().hour(),
                               dt.time().minute(), double(dt.time().second())};
                worksheet_write_datetime(m_sheet, m_row, col, &v, dateOnly ? m_dateFormat : m_dateTimeFormat);
                return true;
            }
            return text(col, column, s.toUtf8());
        }
        case TValueKind::Binary:
            return text(col, column, hexOf(c));
        default:
            break;
        }
        // Reached by text kinds and by numbers that did not fit a number cell; the check applies
        // to the text kinds alone.
        if (invalidText(column, c)) {
            Error = invalidTextMessage(RowNo, column, c);
            return false;
        }
        if (column.RawUtf8)
            return text(col, column, QByteArray(c.Data, c.Length));
        return text(col, column, textOf(column, c).toUtf8());
    }

    QString m_path, m_temp;
    QByteArray m_tmpDir;
    XlsxNumberPatch m_patch;
    lxw_workbook* m_book = nullptr;
    lxw_worksheet* m_sheet = nullptr;
    lxw_format* m_bold = nullptr;
    lxw_format* m_dateFormat = nullptr;
    lxw_format* m_dateTimeFormat = nullptr;
    const std::vector<Column>* m_columns = nullptr;
    lxw_row_t m_row = 0;
    int m_sheets = 0;
};

// Creates the writer for the format and opens its file. The caller gets either a writer ready for
// Begin, which it then owns, or null with the reason in error; a writer that failed to open is
// destroyed here.
std::unique_ptr<Writer> makeWriter(const QString& path, const TExportOptions& o, QString* error)
{
    switch (o.Format) {
    case TDataFormat::Csv:
    case TDataFormat::Text: {
        auto w = std::make_unique<CsvWriter>(path, o, o.Format == TDataFormat::Text);
        if (!w->Open()) {
            *error = w->Error;
            return nullptr;
        }
        return w;
    }
    case TDataFormat::Html: {
        auto w = std::make_unique<HtmlWriter>(path, o);
        if (!w->Open()) {
            *error = w->Error;
            return nullptr;
        }
        return w;
    }
    case TDataFormat::Sql: {
        auto w = std::make_unique<SqlWriter>(path, o);
        if (!w->Open()) {
            *error = w->Error;
            return nullptr;
        }
        return w;
    }
    case TDataFormat::Json: {
        auto w = std::make_unique<JsonWriter>(path);
        if (!w->Open()) {
            *error = w->Error;
            return nullptr;
        }
        return w;
    }
    case TDataFormat::Xml: {
        auto w = std::make_unique<XmlWriter>(path);
        if (!w->Open()) {
            *error = w->Error;
            return nullptr;
        }
        return w;
    }
    case TDataFormat::Xlsx: {
        auto w = std::make_unique<XlsxWriter>(path);
        if (!w->Open()) {
            *error = w->Error;
            return nullptr;
        }
        return w;
    }
    }
    *error = tr("Unknown format.");
    return nullptr;
}

} // namespace

namespace {

// The Column keeps a pointer to charset, so the caller must pass an object that outlives the
// returned value, not a temporary.
Column columnOf(const TFieldDesc& desc, const TWireCharset& charset, bool insertable)
{
    Column c;
    c.Desc = desc;
    c.Name = desc.Name;
    c.Kind = DataTransfer::ValueKindOf(desc);
    c.Charset = &charset;
    // Binary, BIT and BOOL are left out even on a UTF-8 connection: their bytes are not the text
    // to show and need the conversions in textOf or in the writers.
    c.RawUtf8 = charset.IsUtf8() && (c.Kind == TValueKind::Text || c.Kind == TValueKind::Integer ||
                                     c.Kind == TValueKind::Decimal || c.Kind == TValueKind::Float ||
                                     c.Kind == TValueKind::Date || c.Kind == TValueKind::DateTime ||
                                     c.Kind == TValueKind::Time || c.Kind == TValueKind::Year);
    c.Insertable = insertable;
    return c;
}

// Writes every row `next` hands over (false at the end) through a writer for `path`.
TExportResult writeRows(const std::vector<Column>& columns, const std::function<bool(Cell*)>& next,
                        const QString& path, const TExportOptions& options, const DataTransfer::Progress& progress,
                        const DataTransfer::CancelFlag* cancel)
{
    // The one loop behind both kinds of export. next points the cells at the row's bytes, and the
    // writer is done with them before next is called again, so the row source may reuse its
    // buffers. A result without rows still gives a complete file.
    TExportResult result;
    std::unique_ptr<Writer> writer = makeWriter(path, options, &result.Error);
    if (!writer)
        return result;
    // The message is taken first, then the partial output is dropped. result.Rows keeps the number
    // of rows written before the failure.
    const auto fail = [&] {
        result.Error = writer->Error;
        writer->Abandon();
        return result;
    };
    if (!writer->Begin(columns))
        return fail();
    std::vector<Cell> cells(columns.size());
    while (next(cells.data())) {
        // Looked at before each row is written, so a cancel takes effect within one row and leaves
        // no file behind. A relaxed load is enough, since no other data depends on the flag.
        if (cancel && cancel->load(std::memory_order_relaxed)) {
            writer->Abandon();
            result.Cancelled = true;
            return result;
        }
        writer->RowNo = result.Rows + 1;
        if (!writer->Row(columns, cells.data()))
            return fail();
        ++result.Rows;
        // Reports after each 4096 rows with a total of 0, as the number of rows is not known yet;
        // the call after Finish gives the final count twice.
        if (progress && (result.Rows & 4095) == 0)
            progress(result.Rows, 0);
    }
    if (!writer->Finish())
        return fail();
    if (progress)
        progress(result.Rows, result.Rows);
    return result;
}

bool insertable(const QList<bool>& flags, int column)
{
    // A column the list does not reach counts as insertable, so an empty list leaves out nothing.
    return column >= flags.size() || flags.at(column);
}

} // namespace

TExportResult TDataExport::Run(TMyConnection& connection, const QString& sql, const QString& path,
                               const TExportOptions& options, const DataTransfer::Progress& progress,
                               const DataTransfer::CancelFlag* cancel)
{
    TExportResult result;
    if (path.trimmed().isEmpty()) {
        result.Error = tr("No file name given.");
        return result;
    }
    try {
        TMyQuery q(&connection);
        q.SetErrorEvent(false);
        q.SetParamCheck(false);
        // The result is read forward once, in portions of 4096 rows, and not gathered before the
        // writing starts, so a large table does not have to fit in memory.
        q.SetFetchAll(false);
        q.SetUniDirectional(true);
        q.SetFetchRows(4096);
        q.SetSQL(sql);
        q.Open();
        if (!q.Active()) {
            result.Error = tr("The statement returns no rows to export.");
            return result;
        }
        // Just the descriptions are filled in, which is all that InsertableColumns looks at.
        TGridColumns held;
        for (int i = 0; i < q.FieldCount(); ++i)
            held.descs.push_back(q.Fields()[i].Desc());
        // Flags given by the caller are taken as they are; the server is asked only for the SQL
        // format and only when there are none.
        QList<bool> flags = options.Insertable;
        if (options.Format == TDataFormat::Sql && flags.isEmpty()) {
            // The tables' columns are read on a connection of their own: this one is busy with
            // the rows, which are still arriving.
            std::unique_ptr<TMyConnection> side = connection.CreateCopy();
            side->Open();
            flags = InsertableColumns(*side, held);
            side->Close();
        }
        // The server writes FLOAT values with six digits only: a result with FLOAT columns is
        // read through the statement again with those columns as DOUBLE, whose digits read
        // back as the stored value (needs distinct column names).
        QSet<QString> labels;
        bool hasFloat = false;
        for (const TFieldDesc& d : held.descs) {
            // Lower case, because column names in MySQL ignore case and a derived table may not
            // have two equal ones. A join that returns id twice has two descriptions but one
            // label, so it is exported from the first reading.
            labels.insert(d.Name.toLower());
            hasFloat = hasFloat || d.MySQLType == TMySQLType::Float;
        }
        if (hasFloat && labels.size() == int(held.descs.size())) {
            QStringList exprs;
            for (const TFieldDesc& d : held.descs) {
                const QString name = MySQLText::QuoteIdentifier(d.Name);
                exprs << (d.MySQLType == TMySQLType::Float
                              ? QStringLiteral("CAST(%1 AS DOUBLE) AS %1").arg(name)
                              : name);
            }
            QString inner = sql.trimmed();
            // A semicolon inside the parentheses of the derived table would be a syntax error. The
            // loop also takes several, with blanks between them.
            while (inner.endsWith(QLatin1Char(';')))
                inner = inner.chopped(1).trimmed();
            q.Close();
            // The line feed before the closing parenthesis matters when the statement ends in a
            // line comment, which would otherwise swallow the parenthesis. Both texts go into one
            // arg call, so a %1 within the statement itself is left alone.
            q.SetSQL(QStringLiteral("SELECT %1 FROM (%2\n) AS `export rows`").arg(exprs.join(QStringLiteral(", ")), inner));
        }
        // Opens the rewritten statement. Without FLOAT columns the query is still open from above
        // and its rows are used directly.
        if (!q.Active())
            q.Open();
        std::vector<Column> columns;
        // The rewritten statement lists the same columns in the same order, so the flags found for
        // the first result still fit by index.
        for (int i = 0; i < q.FieldCount(); ++i)
            columns.push_back(columnOf(q.Fields()[i].Desc(), q.ColumnCharset(i), insertable(flags, i)));
        bool first = true;
        result = writeRows(
            columns,
            [&](Cell* cells) {
                // Open already stands on the first record; a Next before the first row would skip
                // it.
                if (!first)
                    q.Next();
                first = false;
                if (q.Eof())
                    return false;
                // RecNo counts from 1 and RawData from 0.
                const int r = q.RecNo() - 1;
                for (size_t i = 0; i < columns.size(); ++i)
                    cells[i].Null = !q.RawData(r, int(i), &cells[i].Data, &cells[i].Length);
                return true;
            },
            path, options, progress, cancel);
        q.Close();
    } catch (const std::exception& e) {
        // A half-filled result is thrown away so that the caller sees just the error. By then the
        // writer has been destroyed, which discards the uncommitted file or removes the temporary
        // workbook.
        result = TExportResult();
        result.Error = QString::fromUtf8(e.what());
    }
    return result;
}

TExportResult TDataExport::RunRows(const TExportRows& rows, const QString& path, const TExportOptions& options,
                                   const DataTransfer::Progress& progress, const DataTransfer::CancelFlag* cancel)
{
    TExportResult result;
    if (path.trimmed().isEmpty()) {
        result.Error = tr("No file name given.");
        return result;
    }
    if (!rows.Columns || rows.Columns->count() == 0) {
        result.Error = tr("The grid holds no rows to export.");
        return result;
    }
    const TGridColumns& held = *rows.Columns;
    // A copy, filled up with default entries where the grid has fewer character sets than columns.
    // The columns point into this vector, so it must not change size after the next statement.
    std::vector<TWireCharset> charsets = held.charsets;
    charsets.resize(held.descs.size());
    std::vector<Column> columns;
    for (int i = 0; i < held.count(); ++i) {
        columns.push_back(columnOf(held.descs[size_t(i)], charsets[size_t(i)], insertable(options.Insertable, i)));
        // Points into options, which the caller holds for the whole call. The list may be shorter
        // than the columns; those past its end are written as the rows hold them.
        if (options.Format == TDataFormat::Sql && i < options.StoredText.size()
            && columns.back().Kind == TValueKind::Text)
            columns.back().Stored = &options.StoredText.at(i);
    }
    size_t block = 0;
    int row = 0;
    try {
        result = writeRows(
            columns,
            [&](Cell* cells) {
                // A loop and not a single step, so empty blocks are passed over. With blocks of 2,
                // 0 and 3 rows, the third call goes from the first block straight to the third.
                while (block < rows.Blocks.size() && row >= rows.Blocks[block]->rows) {
                    ++block;
                    row = 0;
                }
                if (block >= rows.Blocks.size())
                    return false;
                const TRowBlock& b = *rows.Blocks[block];
                // A false result from raw means NULL, and the pointers then go unused.
                for (int i = 0; i < b.columns && i < int(columns.size()); ++i)
                    cells[i].Null = !b.raw(row, i, &cells[i].Data, &cells[i].Length);
                ++row;
                return true;
            },
            path, options, progress, cancel);
    } catch (const std::exception& e) {
        result = TExportResult();
        result.Error = QString::fromUtf8(e.what());
    }
    constexpr int kScaleNotFixed = 31;  // the server's decimals for a FLOAT without a fixed scale
    if (result.Ok() && held.textRows) {
        // Rows read as text hold FLOAT values with the server's six digits: said, not hidden.
        QStringList shortened;
        // A column with a fixed scale, such as FLOAT(7,2) with 2 decimals, is not named in the
        // note.
        for (const TFieldDesc& d : held.descs)
            if (d.MySQLType == TMySQLType::Float && d.Decimals >= kScaleNotFixed)
                shortened << d.Name;
        if (!shortened.isEmpty())
            result.Note = tr("The FLOAT values of %1 came from the server as text with six significant digits and "
                             "were written so; export the table itself to keep every digit.")
                              .arg(shortened.join(QStringLiteral(", ")));
    }
    return result;
}

// Returns one flag per result column, in order. The first loop collects the names to leave out as
// database, table and column; the second looks each column up under a key built the same way. A
// change to one key must be made to the other.
QList<bool> TDataExport::InsertableColumns(TMyConnection& connection, const TGridColumns& columns)
{
    // The generated columns of every table the result reads from.
    QSet<QString> generated;
    QSet<QString> asked;
    for (const TFieldDesc& d : columns.descs) {
        // An expression or a constant comes from no table column, so there is nothing to ask; it
        // ends up flagged as insertable.
        if (d.OrgTable.isEmpty() || d.OrgName.isEmpty())
            continue;
        const QString db = d.DatabaseName.isEmpty() ? connection.Database() : d.DatabaseName;
        const QString key = db + QLatin1Char('.') + d.OrgTable;
        // One query per table, however many of its columns the result has.
        if (asked.contains(key))
            continue;
        asked.insert(key);
        TMyQuery q(&connection);
        q.SetErrorEvent(false);
        q.SetParamCheck(false);
        // The names are quoted according to the connection's backslash mode; with the wrong mode a
        // backslash in a name would be read differently by the server.
        q.SetSQL(QStringLiteral("SELECT COLUMN_NAME FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = %1 "
                                "AND TABLE_NAME = %2 AND EXTRA LIKE '%GENERATED%'")
                     .arg(MySQLText::QuoteString(db, connection.NoBackslashEscapes()),
                          MySQLText::QuoteString(d.OrgTable, connection.NoBackslashEscapes())));
        q.Open();
        // Column names are stored in lower case because MySQL ignores their case; the lookup below
        // lowers its name too.
        for (; q.Active() && !q.Eof(); q.Next())
            generated.insert(key + QLatin1Char('.') + q.Fields()[0].AsString().toLower());
        q.Close();
    }
    QList<bool> flags;
    for (const TFieldDesc& d : columns.descs) {
        const QString db = d.DatabaseName.isEmpty() ? connection.Database() : d.DatabaseName;
        flags << !generated.contains(db + QLatin1Char('.') + d.OrgTable + QLatin1Char('.') + d.OrgName.toLower());
    }
    return flags;
}

namespace {

// Character sets every character of which utf8mb4 carries and gives back as the same bytes.
bool carriedWhole(const QString& charset)
{
    static const QSet<QString> sets = {QStringLiteral("utf8mb4"), QStringLiteral("utf8mb3"), QStringLiteral("utf8"),
                                       QStringLiteral("ucs2"),    QStringLiteral("utf16"),   QStringLiteral("utf16le"),
                                       QStringLiteral("utf32"),   QStringLiteral("binary")};
    // An empty name, when the table's column was not found or has no character set, counts as
    // carried whole, so the column is not examined further.
    return charset.isEmpty() || sets.contains(charset);
}

// Sets with characters of two codes each: any value may come back as other bytes.
bool hasTwinCodes(const QString& charset)
{
    return charset == QLatin1String("sjis") || charset == QLatin1String("cp932") || charset == QLatin1String("ujis")
        || charset == QLatin1String("eucjpms");
}

} // namespace

TUncarriedText TDataExport::UncarriedText(TMyConnection& connection, const TExportRows& rows)
{
    // Finds the held texts that differ from what the table stores, in three steps per column: ask
    // for the column's own character set, collect the held values that could be affected, then
    // read the stored bytes behind them. Stored gets the bytes that are certain, Columns names
    // each column with such a text, and Unresolved those where at least one stays unknown.
    TUncarriedText out;
    if (!rows.Columns)
        return out;
    const TGridColumns& held = *rows.Columns;
    // One entry per grid column, empty when nothing was found, so the list can be indexed by
    // column as RunRows does with options.StoredText.
    out.Stored.resize(held.count());
    const bool noBackslash = connection.NoBackslashEscapes();
    for (int i = 0; i < held.count(); ++i) {
        const TFieldDesc& d = held.descs[size_t(i)];
        if (DataTransfer::ValueKindOf(d) != TValueKind::Text || d.OrgTable.isEmpty() || d.OrgName.isEmpty())
            continue;
        if (size_t(i) < held.charsets.size() && !held.charsets[size_t(i)].IsUtf8())
            continue;  // rows read in another set: not compared here
        const QString db = d.DatabaseName.isEmpty() ? connection.Database() : d.DatabaseName;
        QString charset;
        {
            // The inner block ends this query before the next one is opened on the same
            // connection.
            TMyQuery q(&connection);
            q.SetErrorEvent(false);
            q.SetParamCheck(false);
            q.SetSQL(QStringLiteral("SELECT CHARACTER_SET_NAME FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = %1 "
                                    "AND TABLE_NAME = %2 AND COLUMN_NAME = %3")
                         .arg(MySQLText::QuoteString(db, noBackslash), MySQLText::QuoteString(d.OrgTable, noBackslash),
                              MySQLText::QuoteString(d.OrgName, noBackslash)));
            q.Open();
            if (q.Active() && !q.Eof())
                charset = q.Fields()[0].AsString().toLower();
            q.Close();
        }
        // The character set's name goes into the statement below as a bare word, where it cannot
        // be quoted, so anything but lower-case letters, digits and underscores is refused.
        if (carriedWhole(charset) || !std::all_of(charset.begin(), charset.end(), [](QChar ch) {
                return (ch >= QLatin1Char('a') && ch <= QLatin1Char('z')) || ch.isDigit() || ch == QLatin1Char('_');
            }))
            continue;
        // The values the rows hold that may differ from what is stored: those with a '?' (a
        // character utf8mb4 lacks arrives so), or any in a set with twin codes.
        const bool twins = hasTwinCodes(charset);
        // A set, so a value repeated over many rows is asked for once.
        QSet<QByteArray> candidates;
        for (const TRowBlockPtr& block : rows.Blocks) {
            // A block with fewer columns than the grid has nothing to read here; NULLs are passed
            // over as well.
            for (int r = 0; r < block->rows && i < block->columns; ++r) {
                const char* data = nullptr;
                qsizetype length = 0;
                if (!block->raw(r, i, &data, &length))
                    continue;
                const QByteArrayView v(data, length);
                if (twins || v.contains('?'))
                    candidates.insert(v.toByteArray());
            }
        }
        if (candidates.isEmpty())
            continue;
        // Per text the rows hold, the stored byte strings that read so, and whether each reads
        // back as itself.
        const QString column = MySQLText::QuoteIdentifier(d.OrgName);
        // The stored value as the rows would show it, compared as bytes. A comparison as text
        // would follow the collation and treat, for example, upper and lower case as equal.
        const QString text = QStringLiteral("CAST(CONVERT(%1 USING utf8mb4) AS BINARY)").arg(column);
        // Three result columns: the text as shown, the stored bytes, and whether the way to
        // utf8mb4 and back gives other bytes. DISTINCT keeps repeated values from using up the row
        // limit.
        QString sql = QStringLiteral("SELECT DISTINCT %1, CAST(%2 AS BINARY), CAST(%2 AS BINARY) <> "
                                     "CAST(CONVERT(CONVERT(%2 USING utf8mb4) USING %3) AS BINARY) FROM %4.%5")
                          .arg(text, column, charset, MySQLText::QuoteIdentifier(db), MySQLText::QuoteIdentifier(d.OrgTable));
        constexpr qsizetype kListed = 500;  // more values: the table's changed values are read instead
        const bool listed = candidates.size() <= kListed;
        if (listed) {
            QStringList hex;
            for (const QByteArray& v : std::as_const(candidates))
                hex << QStringLiteral("X'%1'").arg(QString::fromLatin1(v.toHex()));
            // Written as hexadecimal literals, so no value needs quoting or depends on the
            // connection's character set. Stored values that survive the conversion are read too;
            // they are needed to see whether a shown text has more than one origin.
            sql += QStringLiteral(" WHERE %1 IN (%2)").arg(text, hex.join(QStringLiteral(", ")));
        } else {
            sql += QStringLiteral(" WHERE CAST(%1 AS BINARY) <> CAST(CONVERT(CONVERT(%1 USING utf8mb4) USING %2) AS BINARY)")
                       .arg(column, charset);
        }
        constexpr int kRead = 100000;
        // One row more than is used: 100001 rows read mean that the table had more and the picture
        // is not complete.
        sql += QStringLiteral(" LIMIT %1").arg(kRead + 1);
        QHash<QByteArray, QList<QByteArray>> variants;
        QSet<QByteArray> changed;
        int read = 0;
        TMyQuery q(&connection);
        q.SetErrorEvent(false);
        q.SetParamCheck(false);
        q.SetSQL(sql);
        q.Open();
        for (; q.Active() && !q.Eof(); q.Next()) {
            const QByteArray shown = q.Fields()[0].AsBytes();
            // If a held text a? stands for both a stored a? and a stored a with a lost character,
            // the list gets two entries and the text cannot be traced to one of them.
            variants[shown] << q.Fields()[1].AsBytes();
            if (q.Fields()[2].AsInteger() != 0)
                changed.insert(shown);
            ++read;
        }
        q.Close();
        // The stored bytes of a text are known when every stored value reading as it was read
        // (the texts were listed, the reading not cut short) and there is just one.
        const bool complete = listed && read <= kRead;
        bool named = false, unresolved = read > kRead;
        for (const QByteArray& shown : std::as_const(changed)) {
            // Occurs in the unlisted reading, which takes changed values from the whole table.
            if (!candidates.contains(shown))
                continue;  // a value of the table the rows do not hold
            named = true;
            const QList<QByteArray>& stored = variants.value(shown);
            // Stored bytes are handed on only when they are certain. Otherwise the text is
            // exported as the rows hold it, and the column goes into Unresolved.
            if (complete && stored.size() == 1)
                out.Stored[i].Bytes.insert(shown, stored.first());
            else
                unresolved = true;
        }
        // A column whose suspicious texts all turned out to be stored just so, such as a real
        // question mark, is not mentioned at all.
        if (named) {
            out.Stored[i].Charset = charset;
            const QString name = QStringLiteral("%1 (%2)").arg(d.Name, charset);
            out.Columns << name;
            if (unresolved)
                out.Unresolved << name;
        }
    }
    return out;
}

QString TDataExport::UncarriedNote(const QStringList& columns)
{
    // No columns, no note: the caller can test the returned text for emptiness.
    if (columns.isEmpty())
        return QString();
    return tr("Some values of %1 hold characters the grid could not read from the server as stored: they were "
              "written as the grid shows them ('?' or another character), not as the bytes in the table.")
        .arg(columns.join(QStringLiteral(", ")));
}
