#include "data/DataImport.h"

#include "driver/DriverErrors.h"
#include "driver/LocalInfileStream.h"
#include "driver/MyConnection.h"
#include "driver/MyQuery.h"
#include "driver/MySQLText.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTextStream>

#include <algorithm>
#include <array>
#include <condition_variable>
#include <deque>
#include <functional>
#include <cstring>
#include <future>
#include <mutex>
#include <optional>

namespace {

QString tr(const char* text)
{
    return QCoreApplication::translate("TDataImport", text);
}

inline bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// [+-]digits[.digits][e[+-]digits], or [+-].digits[...].
bool isNumber(QByteArrayView s)
{
    qsizetype i = 0;
    const qsizetype n = s.size();
    auto digit = [&](qsizetype k) { return k < n && isDigit(s[k]); };
    if (i < n && (s[i] == '+' || s[i] == '-'))
        ++i;
    bool any = false;
    while (digit(i)) {
        ++i;
        any = true;
    }
    if (i < n && s[i] == '.') {
        ++i;
        while (digit(i)) {
            ++i;
            any = true;
        }
    }
    if (!any)
        return false;
    if (i < n && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < n && (s[i] == '+' || s[i] == '-'))
            ++i;
        if (!digit(i))
            return false;
        while (digit(i))
            ++i;
    }
    return i == n;
}

bool isHex(QByteArrayView s)
{
    if (s.size() % 2)
        return false;
    for (char c : s)
        if (!isxdigit(static_cast<unsigned char>(c)))
            return false;
    return true;
}

// ASCII letters compared without case (the NULL, True and False texts).
bool sameWord(QByteArrayView a, QByteArrayView word)
{
    if (a.size() != word.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if ((a[i] | 0x20) != (word[i] | 0x20))
            return false;
    return true;
}

// Blanks and line breaks around a number are no part of it.
QByteArrayView trimmedNumber(QByteArrayView v)
{
    const auto space = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
    qsizetype b = 0, e = v.size();
    while (b < e && space(v[b]))
        ++b;
    while (e > b && space(v[e - 1]))
        --e;
    return v.sliced(b, e - b);
}

} // namespace

namespace ImportMapping {

QList<int> MapHeader(const QStringList& header, const QList<TImportColumn>& columns)
{
    QList<int> map;
    const int n = int(qMin<qsizetype>(header.size(), DataTransfer::MaxColumns));
    for (int i = 0; i < n; ++i) {
        int found = -1;
        for (int c = 0; c < columns.size() && found < 0; ++c)
            if (columns.at(c).Name.compare(header.at(i).trimmed(), Qt::CaseInsensitive) == 0)
                found = c;
        map << found;
    }
    return map;
}

QList<int> MapByPosition(int fieldCount, int columnCount)
{
    QList<int> map;
    for (int i = 0; i < qMin(fieldCount, qMin(columnCount, DataTransfer::MaxColumns)); ++i)
        map << i;
    return map;
}

} // namespace ImportMapping

namespace {

enum class ValueForm { Null, Bare, Hex, Text };

// How a value (UTF-8 bytes) goes in: NULL, a checked number written bare (`bare`), hex digits
// of binary bytes (`bare`), or text.
bool classify(TValueKind kind, const QString& columnName, QByteArrayView text, bool quoted, ValueForm* form,
              QByteArrayView* bare, QString* reason)
{
    if (!quoted) {
        if (sameWord(text, "Null") || (text.isEmpty() && kind != TValueKind::Text && kind != TValueKind::Binary)) {
            *form = ValueForm::Null;
            return true;
        }
    }
    switch (kind) {
    case TValueKind::Integer: case TValueKind::Decimal: case TValueKind::Float: case TValueKind::Year:
    case TValueKind::Bool: case TValueKind::Bit: {
        *form = ValueForm::Bare;
        if (sameWord(text, "True")) {
            *bare = "1";
            return true;
        }
        if (sameWord(text, "False")) {
            *bare = "0";
            return true;
        }
        // Blanks around a number are no part of it (tab-separated text keeps them).
        const QByteArrayView number = trimmedNumber(text);
        if (kind == TValueKind::Bit ? !number.isEmpty() && std::all_of(number.begin(), number.end(), isDigit)
                                    : isNumber(number)) {
            *bare = number;
            return true;
        }
        *reason = tr("\"%1\" is not a number (column %2)")
                      .arg(CsvText::TextOf(text).left(60), columnName);
        return false;
    }
    case TValueKind::Binary:
        if (text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X') && isHex(text.sliced(2))) {
            *form = ValueForm::Hex;
            *bare = text.sliced(2);
            return true;
        }
        break;
    default:
        break;
    }
    *form = ValueForm::Text;
    return true;
}

// Writes bytes at `w` in the server's escaped text format (fields split by TAB, rows by LF),
// at most twice their size; returns the end.
constexpr std::array<char, 256> kEscapes = [] {
    std::array<char, 256> t{};
    t['\\'] = '\\';
    t['\t'] = 't';
    t['\n'] = 'n';
    t[0] = '0';
    return t;
}();

char* writeEscaped(char* w, const char* data, qsizetype size)
{
    const char* end = data + size;
    // Eight bytes at a time while none of them needs an escape.
    constexpr quint64 ones = 0x0101010101010101ull, highs = ones << 7;
    const auto has = [](quint64 word, quint64 pattern) {
        const quint64 x = word ^ pattern;
        return (x - ones) & ~x & highs;
    };
    while (end - data >= 8) {
        quint64 word;
        std::memcpy(&word, data, 8);
        if (has(word, ones * '\\') | has(word, ones * '\t') | has(word, ones * '\n') | has(word, 0))
            break;
        std::memcpy(w, data, 8);
        w += 8;
        data += 8;
    }
    for (const char* p = data; p < end; ++p) {
        const char c = *p;
        const char e = kEscapes[static_cast<unsigned char>(c)];
        if (!e) {
            *w++ = c;
            continue;
        }
        *w++ = '\\';
        *w++ = e;
    }
    return w;
}

} // namespace

namespace ImportMapping {

bool Literal(const TImportColumn& column, QByteArrayView value, bool quoted, bool noBackslashEscapes,
             QString* literal, QString* reason)
{
    ValueForm form;
    QByteArrayView bare;
    if (!classify(DataTransfer::ValueKindOf(column.Desc), column.Name, value, quoted, &form, &bare, reason))
        return false;
    switch (form) {
    case ValueForm::Null: *literal = QStringLiteral("NULL"); break;
    case ValueForm::Bare: *literal = QString::fromLatin1(bare.data(), bare.size()); break;
    case ValueForm::Hex:
        *literal = bare.isEmpty() ? QStringLiteral("''")
                                  : QStringLiteral("X'") + QString::fromLatin1(bare.data(), bare.size()) + QLatin1Char('\'');
        break;
    case ValueForm::Text:
        *literal = MySQLText::QuoteString(CsvText::TextOf(value), noBackslashEscapes);
        break;
    }
    return true;
}

bool Literal(const TImportColumn& column, const TCsvReader::Field& value, bool noBackslashEscapes,
             QString* literal, QString* reason)
{
    return Literal(column, value.Text.toUtf8(), value.Quoted, noBackslashEscapes, literal, reason);
}

char* WriteLoadField(char* w, TValueKind kind, const QString& columnName, QByteArrayView value, bool quoted,
                     QString* reason)
{
    ValueForm form;
    QByteArrayView bare;
    if (!classify(kind, columnName, value, quoted, &form, &bare, reason))
        return nullptr;
    switch (form) {
    case ValueForm::Null:
        *w++ = '\\';
        *w++ = 'N';
        return w;
    case ValueForm::Bare:
        std::memcpy(w, bare.data(), size_t(bare.size()));
        return w + bare.size();
    case ValueForm::Hex: {
        const QByteArray bytes = QByteArray::fromHex(bare.toByteArray());
        return writeEscaped(w, bytes.constData(), bytes.size());
    }
    case ValueForm::Text: break;
    }
    return writeEscaped(w, value.data(), value.size());
}

bool ParseLoadRow(QByteArrayView row, QList<std::optional<QByteArray>>* values)
{
    values->clear();
    QByteArray cur;
    bool null = false;
    for (qsizetype i = 0; i <= row.size(); ++i) {
        if (i == row.size() || row.at(i) == '\t') {
            values->append(null ? std::nullopt : std::optional<QByteArray>(cur));
            cur.clear();
            null = false;
            continue;
        }
        const char c = row.at(i);
        if (c != '\\') {
            cur.append(c);
            continue;
        }
        if (++i == row.size())
            return false;
        switch (row.at(i)) {
        case 'N': null = true; break;
        case 't': cur.append('\t'); break;
        case 'n': cur.append('\n'); break;
        case '0': cur.append('\0'); break;
        default: cur.append(row.at(i)); break;
        }
    }
    return true;
}

QString QualifiedName(const QString& database, const QString& table)
{
    const QString t = MySQLText::QuoteIdentifier(table);
    return database.isEmpty() ? t : MySQLText::QuoteIdentifier(database) + QLatin1Char('.') + t;
}

bool SplitQualifiedName(const QString& written, QString* database, QString* table)
{
    QStringList parts;
    QString cur;
    bool quoted = false, any = false;
    const QString s = written.trimmed();
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s.at(i);
        if (quoted) {
            if (c == QLatin1Char('`')) {
                if (i + 1 < s.size() && s.at(i + 1) == QLatin1Char('`')) {
                    cur += c;
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                cur += c;
            }
        } else if (c == QLatin1Char('`')) {
            quoted = true;
            any = true;
        } else if (c == QLatin1Char('.')) {
            parts << cur;
            cur.clear();
            any = false;
        } else if (!c.isSpace()) {
            cur += c;
            any = true;
        }
    }
    if (quoted || !any)
        return false;
    parts << cur;
    if (parts.size() > 2)
        return false;
    *database = parts.size() == 2 ? parts.at(0) : QString();
    *table = parts.last();
    return !table->isEmpty();
}

} // namespace ImportMapping

QList<TImportColumn> TDataImport::TableColumns(TMyConnection& connection, const QString& database,
                                               const QString& table)
{
    TMyQuery q(&connection);
    q.SetErrorEvent(false);
    q.SetParamCheck(false);
    q.SetSQL(QStringLiteral("SELECT * FROM ") + ImportMapping::QualifiedName(database, table) +
             QStringLiteral(" LIMIT 0"));
    q.Open();
    QList<TImportColumn> columns;
    for (int i = 0; i < q.FieldCount(); ++i)
        columns << TImportColumn{q.Fields()[i].FieldName(), q.Fields()[i].Desc(), false};
    q.Close();
    // Generated columns take no value (an INSERT naming one is refused whole).
    TMyQuery g(&connection);
    g.SetErrorEvent(false);
    g.SetParamCheck(false);
    const bool nbe = connection.NoBackslashEscapes();
    g.SetSQL(QStringLiteral("SELECT COLUMN_NAME FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = %1 "
                            "AND TABLE_NAME = %2 AND EXTRA LIKE '%GENERATED%'")
                 .arg(MySQLText::QuoteString(database.isEmpty() ? connection.Database() : database, nbe),
                      MySQLText::QuoteString(table, nbe)));
    g.Open();
    for (; g.Active() && !g.Eof(); g.Next()) {
        const QString name = g.Fields()[0].AsString();
        for (TImportColumn& c : columns)
            if (c.Name.compare(name, Qt::CaseInsensitive) == 0)
                c.Generated = true;
    }
    return columns;
}

namespace {

// Inserts rows in multi-row statements; a statement the server refuses is undone and its rows
// sent one by one, so only the rows at fault are refused. Into a transactional table, unless
// the import stops at the first refusal, a statement runs in the background while the next
// one is read and built (the connection is then used by that task alone).
// With a load statement, rows come in the server's text format and go through LOAD DATA LOCAL:
// all of them through one statement as they are read (LoadWhole), or in chunks; a statement that
// fails or gives any warning is undone, a chunk sent as INSERTs instead, the one statement
// left to the caller to send again in chunks.
class Inserter {
    static constexpr qsizetype kPiece = 256 * 1024;  // bytes handed to the one statement at a time

public:
    Inserter(TMyConnection& c, QString prefix, bool transactional, const TImportOptions& o, TImportResult& r,
             QTextStream* log)
        : m_conn(c), m_prefix(std::move(prefix)), m_transactional(transactional), m_options(o), m_result(r),
          m_log(log)
    {
    }
    ~Inserter()
    {
        {
            const std::lock_guard<std::mutex> lock(m_queueMutex);
            m_ended = true;  // a statement still reading ends its stream
            m_queueChanged.notify_all();
        }
        if (m_pending.valid())
            m_pending.wait();
    }
    // Switches to chunks of LOAD DATA: `statement` reads the stream, `columns` are the columns
    // of each row in order (to rebuild INSERTs), `noBackslash` the session's quoting.
    void UseLoad(QString statement, QList<TImportColumn> columns, bool noBackslash)
    {
        m_loadSql = std::move(statement);
        m_loadColumns = std::move(columns);
        m_noBackslash = noBackslash;
    }
    bool Loading() const { return !m_loadSql.isEmpty(); }
    // Sends every row through one LOAD DATA statement, as it is read (no chunk is kept); the
    // caller must be able to read the rows again: when the server does not take them whole,
    // Flush() undoes the statement and NeedsRedo() asks for them in chunks.
    void LoadWhole() { m_whole = pipelined(); }
    bool NeedsRedo() const { return m_redo; }
    // The server refused LOAD DATA for this session: rows go as INSERTs.
    bool LoadRefused() const { return m_loadRefused; }
    // Adds a row (its values as literals); false when the import must stop.
    bool Add(qint64 line, const QString& values)
    {
        m_rows << Row{line, values};
        m_bytes += values.size();
        if (m_rows.size() >= (m_transactional ? m_options.BatchRows : 1) || m_bytes > 512 * 1024)
            return send();
        return true;
    }
    // A row in the load format is written straight into the chunk: its values after
    // LoadBuffer().size() (put back with truncate() when a value is refused), then EndLoadRow().
    QByteArray& LoadBuffer() { return m_chunk.Data; }
    // Ends the row written into LoadBuffer(); false when the import must stop. The first chunks
    // are small, so that the server starts on the rows while the rest are read.
    bool EndLoadRow(qint64 line)
    {
        if (m_whole) {
            m_chunk.Data += '\n';
            ++m_wholeRows;
            return m_chunk.Data.size() < kPiece || push();
        }
        m_chunk.Data += '\n';
        m_chunk.Lines << line;
        if (m_chunk.Lines.size() >= m_chunkRows || m_chunk.Data.size() > 8 * 1024 * 1024) {
            m_chunkRows = qMin(m_chunkRows * 4, qMax(1, m_options.LoadChunkRows));
            return send();
        }
        return true;
    }
    // Sends what is left and waits for every statement; false when a refusal stopped it.
    bool Flush()
    {
        if (m_whole)
            return flushWhole();
        bool ok = wait();
        if (ok)
            ok = send();
        return wait() && ok;
    }
    // Logs a refused row; false when the import must stop.
    bool Refuse(qint64 line, const QString& why)
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        const QString message = tr("Line %1: %2").arg(line).arg(why);
        ++m_result.Refused;
        if (m_result.FirstRefusal.isEmpty())
            m_result.FirstRefusal = message;
        if (m_log)
            *m_log << message << '\n';
        if (m_options.StopOnError) {
            m_result.Stopped = true;
            return false;
        }
        return true;
    }

private:
    struct Row {
        qint64 Line;
        QString Values;
    };
    struct Chunk {
        QByteArray Data;
        QList<qint64> Lines;
    };
    bool pipelined() const { return m_transactional && !m_options.StopOnError; }
    // Hands the rows written so far to the statement (started with the first of them); false
    // when the statement has ended already (Flush() tells how).
    bool push()
    {
        if (!m_pending.valid())
            m_pending = std::async(std::launch::async, [this] { return loadWhole(); });
        std::unique_lock<std::mutex> lock(m_queueMutex);
        m_queueChanged.wait(lock, [this] { return m_queue.size() < 8 || m_statementDone; });
        if (m_statementDone) {
            m_chunk.Data.resize(0);
            return false;
        }
        m_queue.push_back(std::move(m_chunk.Data));
        m_chunk.Data = QByteArray();
        m_chunk.Data.reserve(kPiece + 64 * 1024);  // room for a piece and the row that ends it
        m_queueChanged.notify_all();
        return true;
    }
    // The statement, on the connection's own task: it reads the rows as they are handed over.
    bool loadWhole()
    {
        struct Done {
            Inserter* in;
            ~Done()
            {
                const std::lock_guard<std::mutex> lock(in->m_queueMutex);
                in->m_statementDone = true;
                in->m_queueChanged.notify_all();
            }
        } done{this};
        m_conn.ExecSQL(QStringLiteral("SAVEPOINT tessaly_import"));
        QByteArray current;
        qsizetype offset = 0;
        const std::function<qsizetype(char*, qsizetype)> read = [&](char* buffer, qsizetype size) -> qsizetype {
            while (offset >= current.size()) {
                std::unique_lock<std::mutex> lock(m_queueMutex);
                m_queueChanged.wait(lock, [this] { return !m_queue.empty() || m_ended; });
                if (m_queue.empty())
                    return 0;
                current = std::move(m_queue.front());
                m_queue.pop_front();
                offset = 0;
                m_queueChanged.notify_all();
            }
            const qsizetype n = qMin(size, current.size() - offset);
            std::memcpy(buffer, current.constData() + offset, size_t(n));
            offset += n;
            return n;
        };
        try {
            m_wholeResult = LocalInfileStream::Load(m_conn, m_loadSql, read);
            m_wholeLoaded = true;
        } catch (const EMyError& e) {
            if (e.IsConnectionLost())
                throw;
            if (e.ErrorCode() == 1148 || e.ErrorCode() == 2000 || e.ErrorCode() == 2068)
                m_loadRefused = true;
        }
        return true;
    }
    // Ends the stream and waits for the statement; a statement that did not take every row as
    // it was sent (any warning) is undone, to be done again in chunks.
    bool flushWhole()
    {
        if (!m_chunk.Data.isEmpty())
            push();
        {
            const std::lock_guard<std::mutex> lock(m_queueMutex);
            m_ended = true;
            m_queueChanged.notify_all();
        }
        if (!m_pending.valid())
            return true;  // no row
        m_pending.get();  // raises a lost connection
        if (m_wholeLoaded && m_wholeResult.Warnings == 0 && m_wholeResult.Rows == quint64(m_wholeRows)) {
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_result.Rows += m_wholeRows;
            return true;
        }
        m_conn.ExecSQL(QStringLiteral("ROLLBACK TO SAVEPOINT tessaly_import"));
        m_redo = true;
        return true;
    }
    bool wait()
    {
        if (!m_pending.valid())
            return true;
        return m_pending.get();  // raises what the statement raised
    }
    bool send()
    {
        if (Loading()) {
            if (m_chunk.Lines.isEmpty())
                return true;
            Chunk chunk = std::move(m_chunk);
            m_chunk = Chunk();
            if (!pipelined())
                return load(chunk);
            if (!wait())
                return false;
            m_pending = std::async(std::launch::async, [this, chunk = std::move(chunk)] { return load(chunk); });
            return true;
        }
        if (m_rows.isEmpty())
            return true;
        QList<Row> rows = std::move(m_rows);
        m_rows.clear();
        m_bytes = 0;
        if (!pipelined())
            return execute(rows);
        if (!wait())
            return false;
        m_pending = std::async(std::launch::async, [this, rows = std::move(rows)] { return execute(rows); });
        return true;
    }
    bool load(const Chunk& chunk)
    {
        if (!m_loadRefused) {
            m_conn.ExecSQL(QStringLiteral("SAVEPOINT tessaly_import"));
            try {
                const LocalInfileStream::TResult r = LocalInfileStream::Load(m_conn, m_loadSql, chunk.Data);
                if (r.Warnings == 0 && r.Rows == quint64(chunk.Lines.size())) {
                    const std::lock_guard<std::mutex> lock(m_mutex);
                    m_result.Rows += chunk.Lines.size();
                    return true;
                }
            } catch (const EMyError& e) {
                if (e.IsConnectionLost())
                    throw;
                // Not allowed for this session after all: the rest goes as INSERTs.
                if (e.ErrorCode() == 1148 || e.ErrorCode() == 2000 || e.ErrorCode() == 2068)
                    m_loadRefused = true;
            }
            m_conn.ExecSQL(QStringLiteral("ROLLBACK TO SAVEPOINT tessaly_import"));
        }
        // The INSERT path names the rows at fault.
        QList<Row> rows;
        QList<std::optional<QByteArray>> values;
        qsizetype start = 0, bytes = 0;
        for (qint64 line : chunk.Lines) {
            const qsizetype end = chunk.Data.indexOf('\n', start);
            ImportMapping::ParseLoadRow(QByteArrayView(chunk.Data).sliced(start, end - start), &values);
            start = end + 1;
            QString sql = QStringLiteral("(");
            for (qsizetype i = 0; i < values.size() && i < m_loadColumns.size(); ++i) {
                if (i)
                    sql += QLatin1Char(',');
                sql += insertLiteral(m_loadColumns.at(i), values.at(i));
            }
            sql += QLatin1Char(')');
            bytes += sql.size();
            rows << Row{line, sql};
            if (rows.size() >= m_options.BatchRows || bytes > 512 * 1024) {
                if (!execute(rows))
                    return false;
                rows.clear();
                bytes = 0;
            }
        }
        return rows.isEmpty() || execute(rows);
    }
    QString insertLiteral(const TImportColumn& column, const std::optional<QByteArray>& value) const
    {
        if (!value)
            return QStringLiteral("NULL");
        switch (DataTransfer::ValueKindOf(column.Desc)) {
        case TValueKind::Integer: case TValueKind::Decimal: case TValueKind::Float: case TValueKind::Year:
        case TValueKind::Bool: case TValueKind::Bit:
            return QString::fromLatin1(*value);
        case TValueKind::Binary:
            return value->isEmpty() ? QStringLiteral("''")
                                    : QStringLiteral("X'") + QString::fromLatin1(value->toHex()) + QLatin1Char('\'');
        default:
            return MySQLText::QuoteString(CsvText::TextOf(*value), m_noBackslash);
        }
    }
    bool execute(const QList<Row>& rows)
    {
        if (rows.size() == 1)
            return one(rows.first());
        QString sql = m_prefix;
        qsizetype size = m_prefix.size();
        for (const Row& row : rows)
            size += row.Values.size() + 1;
        sql.reserve(size);
        for (qsizetype i = 0; i < rows.size(); ++i) {
            if (i)
                sql += QLatin1Char(',');
            sql += rows.at(i).Values;
        }
        m_conn.ExecSQL(QStringLiteral("SAVEPOINT tessaly_import"));
        try {
            m_conn.ExecSQL(sql);
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_result.Rows += rows.size();
            return true;
        } catch (const EMyError& e) {
            if (e.IsConnectionLost())
                throw;
        }
        m_conn.ExecSQL(QStringLiteral("ROLLBACK TO SAVEPOINT tessaly_import"));
        for (const Row& row : rows)
            if (!one(row))
                return false;
        return true;
    }
    bool one(const Row& row)
    {
        try {
            m_conn.ExecSQL(m_prefix + row.Values);
            const std::lock_guard<std::mutex> lock(m_mutex);
            ++m_result.Rows;
            return true;
        } catch (const EMyError& e) {
            if (e.IsConnectionLost())
                throw;
            return Refuse(row.Line, e.Message());
        }
    }
    TMyConnection& m_conn;
    QString m_prefix;
    bool m_transactional;
    const TImportOptions& m_options;
    TImportResult& m_result;
    QTextStream* m_log;
    QList<Row> m_rows;
    qsizetype m_bytes = 0;
    QString m_loadSql;
    QList<TImportColumn> m_loadColumns;
    bool m_noBackslash = false;
    bool m_loadRefused = false;
    Chunk m_chunk;
    bool m_whole = false;
    bool m_redo = false;
    qint64 m_wholeRows = 0;
    bool m_wholeLoaded = false;
    LocalInfileStream::TResult m_wholeResult;
    std::mutex m_queueMutex;
    std::condition_variable m_queueChanged;
    std::deque<QByteArray> m_queue;
    bool m_ended = false;
    bool m_statementDone = false;
    int m_chunkRows = qBound(1, m_options.LoadChunkRows, 2000);
    std::mutex m_mutex;
    std::future<bool> m_pending;
};

bool transactionalEngine(TMyConnection& conn, const QString& database, const QString& table)
{
    TMyQuery q(&conn);
    q.SetErrorEvent(false);
    q.SetParamCheck(false);
    q.SetSQL(QStringLiteral("SELECT ENGINE FROM information_schema.TABLES WHERE TABLE_SCHEMA = %1 AND TABLE_NAME = %2")
                 .arg(database.isEmpty() ? QStringLiteral("DATABASE()") : conn.QuoteString(database),
                      conn.QuoteString(table)));
    q.Open();
    if (q.IsEmpty())
        return false;
    const QString engine = q.Fields()[0].AsString();
    return engine.compare(QLatin1String("InnoDB"), Qt::CaseInsensitive) == 0 ||
        engine.compare(QLatin1String("RocksDB"), Qt::CaseInsensitive) == 0;
}

} // namespace

TImportResult TDataImport::Run(TMyConnection& connection, const QString& database, const QString& table,
                               QIODevice* source, const TImportOptions& options,
                               const DataTransfer::Progress& progress, const DataTransfer::CancelFlag* cancel)
{
    TImportResult result;
    std::unique_ptr<QSaveFile> logFile;
    std::unique_ptr<QTextStream> log;
    if (!options.ErrorLog.isEmpty()) {
        logFile = std::make_unique<QSaveFile>(options.ErrorLog);
        logFile->setDirectWriteFallback(true);
        if (logFile->open(QIODevice::WriteOnly | QIODevice::Text)) {
            log = std::make_unique<QTextStream>(logFile.get());
            *log << tr("Import into %1 at %2").arg(ImportMapping::QualifiedName(database, table),
                                                  QDateTime::currentDateTime().toString(Qt::ISODate))
                 << '\n';
        }
    }
    const auto closeLog = [&] {
        if (log) {
            *log << tr("%1 row(s) imported, %2 refused.").arg(result.Rows).arg(result.Refused) << '\n';
            log->flush();
            logFile->commit();
        }
    };

    TCsvReader::Options ro;
    // Tab-separated text is read as the export writes it: quoted only where a value needs it,
    // every blank kept (a copy and paste gives back what was copied).
    const bool tabText = options.Format == TDataFormat::Text;
    ro.Quoting = true;
    ro.Trim = !tabText;
    ro.Delimiter = tabText ? QChar(QLatin1Char('\t')) : options.Delimiter;
    ro.Encoding = options.Encoding;
    const qint64 startPos = source->isSequential() ? 0 : source->pos();
    TCsvReader reader(source, ro);
    const qint64 total = source->isSequential() ? 0 : source->size();
    bool inTransaction = false;
    bool modeSet = false;
    const auto restoreMode = [&] {
        if (!modeSet)
            return;
        modeSet = false;
        try {
            connection.ExecSQL(QStringLiteral("SET SESSION sql_mode = @tessaly_import_mode"));
        } catch (const std::exception&) {
        }
    };
    try {
        const QList<TImportColumn> columns = TableColumns(connection, database, table);
        QList<int> map;
        qsizetype expectedFields = -1;
        if (options.Header) {
            const TCsvReader::Result r = reader.NextRaw();
            if (r == TCsvReader::End) {
                result.Error = tr("The file is empty.");
                closeLog();
                return result;
            }
            if (r == TCsvReader::Error) {
                result.Error = reader.Message();
                closeLog();
                return result;
            }
            QStringList header;
            for (qsizetype i = 0; i < reader.FieldCount(); ++i)
                header << CsvText::TextOf(reader.FieldBytes(i));
            map = ImportMapping::MapHeader(header, columns);
            for (int i = 0; i < map.size(); ++i)
                if (map.at(i) < 0)
                    result.Unmapped << header.at(i);
            for (qsizetype i = map.size(); i < header.size(); ++i)
                result.PastLimit << header.at(i).trimmed();
            expectedFields = reader.FieldCount();
            if (std::all_of(map.begin(), map.end(), [](int c) { return c < 0; })) {
                result.Error = tr("No name of the first line is a column of %1.").arg(table);
                closeLog();
                return result;
            }
        }
        const bool transactional = transactionalEngine(connection, database, table);
        const bool noBackslash = connection.NoBackslashEscapes();
        QString prefix, loadSql;
        QList<TImportColumn> usedColumns;
        QList<TValueKind> usedKinds;
        QList<int> used;  // positions in the record whose values are inserted
        const auto buildPrefix = [&] {
            for (int& m : map)
                if (m >= 0 && columns.at(m).Generated)
                    m = -1;  // the server computes it
            prefix = QStringLiteral("INSERT INTO ") + ImportMapping::QualifiedName(database, table) +
                QStringLiteral(" (");
            bool first = true;
            for (int i = 0; i < map.size(); ++i) {
                if (map.at(i) < 0)
                    continue;
                prefix += (first ? QString() : QStringLiteral(", ")) + MySQLText::QuoteIdentifier(columns.at(map.at(i)).Name);
                first = false;
                used << i;
            }
            prefix += QStringLiteral(") VALUES ");
            // The same columns for LOAD DATA; BIT columns go through a variable, so that their
            // numbers are read as numbers and not as the bytes of the text.
            QStringList targets, sets;
            for (int u = 0; u < used.size(); ++u) {
                const TImportColumn& column = columns.at(map.at(used.at(u)));
                usedColumns << column;
                usedKinds << DataTransfer::ValueKindOf(column.Desc);
                if (DataTransfer::ValueKindOf(column.Desc) == TValueKind::Bit) {
                    const QString var = QStringLiteral("@tessaly_v%1").arg(u);
                    targets << var;
                    sets << MySQLText::QuoteIdentifier(column.Name) + QStringLiteral(" = CAST(") + var +
                            QStringLiteral(" AS UNSIGNED)");
                } else {
                    targets << MySQLText::QuoteIdentifier(column.Name);
                }
            }
            loadSql = QStringLiteral("LOAD DATA LOCAL INFILE '%1' INTO TABLE %2 CHARACTER SET utf8mb4 "
                                     "FIELDS TERMINATED BY X'09' ENCLOSED BY '' ESCAPED BY X'5C' "
                                     "LINES STARTING BY '' TERMINATED BY X'0A' (%3)")
                          .arg(LocalInfileStream::FileName(), ImportMapping::QualifiedName(database, table),
                               targets.join(QStringLiteral(", ")));
            if (!sets.isEmpty())
                loadSql += QStringLiteral(" SET ") + sets.join(QStringLiteral(", "));
        };
        // Rows stream through LOAD DATA LOCAL where the server takes it; a chunk the server
        // does not take whole is undone, which needs a transactional table.
        const bool canLoad = options.UseLoadData && transactional && LocalInfileStream::Available(connection);
        std::optional<Inserter> ins;
        const auto makeInserter = [&] {
            ins.emplace(connection, prefix, transactional, options, result, log.get());
            if (canLoad) {
                ins->UseLoad(loadSql, usedColumns, noBackslash);
                // One statement for every row where they can be read again if it must be redone.
                if (options.LoadWhole && !source->isSequential())
                    ins->LoadWhole();
            }
        };
        if (options.Header)
            buildPrefix();
        // A 0 in an AUTO_INCREMENT column is a value read from the file, not a request for the
        // next number (the reader's mode is restored at the end).
        connection.ExecSQL(QStringLiteral("SET @tessaly_import_mode = @@SESSION.sql_mode, SESSION sql_mode = "
                                          "CONCAT_WS(',', NULLIF(@@SESSION.sql_mode, ''), 'NO_AUTO_VALUE_ON_ZERO')"));
        modeSet = true;
        connection.StartTransaction();
        inTransaction = true;
        if (options.Header)
            makeInserter();
        qint64 records = 0;
        TCsvReader* current = &reader;
        // Tab-separated text: NULL is the NULL text as the export writes it; any other
        // spelling, and every other value that is not empty, is text.
        const auto quotedAt = [&](const TCsvReader& rd, qsizetype i) {
            if (rd.FieldQuoted(i))
                return true;
            if (!tabText)
                return false;
            const QByteArrayView b = rd.FieldBytes(i);
            return !b.isEmpty() && b != QByteArrayView("Null");
        };
        // Reads the records and hands them on. Read `again` (after a statement the server did
        // not take whole), the reader's own refusals were counted and logged the first time, and
        // the reading ends where the first time ended.
        const auto readRows = [&](TCsvReader& rd, bool again, qint64 lastLine) {
            const auto refuse = [&](qint64 line, const QString& why) { return again || ins->Refuse(line, why); };
            for (;;) {
                if (!again && cancel && cancel->load(std::memory_order_relaxed)) {
                    result.Cancelled = true;
                    break;
                }
                const TCsvReader::Result r = rd.NextRaw();
                if (r == TCsvReader::End || (lastLine >= 0 && rd.Line() > lastLine))
                    break;
                if (r == TCsvReader::Error) {
                    if (rd.Recoverable()) {
                        if (!ins || !refuse(rd.Line(), rd.Message().section(QStringLiteral(": "), 1)))
                            break;
                        continue;
                    }
                    result.Error = rd.Message();
                    break;
                }
                const qsizetype fieldCount = rd.FieldCount();
                if (!ins) {
                    // No header: the first record fixes the field count and maps by position.
                    map = ImportMapping::MapByPosition(int(fieldCount), int(columns.size()));
                    for (qsizetype c = map.size(); c < qMin<qsizetype>(fieldCount, columns.size()); ++c)
                        result.PastLimit << columns.at(c).Name;
                    expectedFields = fieldCount;
                    buildPrefix();
                    makeInserter();
                }
                if (fieldCount != expectedFields) {
                    if (!refuse(rd.Line(), tr("%1 value(s) where the first line has %2")
                                                        .arg(fieldCount).arg(expectedFields)))
                        break;
                    continue;
                }
                if (ins->Loading()) {
                    // The row goes straight into the chunk in the server's text format.
                    QByteArray& out = ins->LoadBuffer();
                    const qsizetype mark = out.size();
                    qsizetype room = 0;
                    for (const int i : std::as_const(used))
                        room += ImportMapping::LoadFieldRoom(rd.FieldBytes(i)) + 1;
                    out.resize(mark + room);
                    char* w = out.data() + mark;
                    QString reason;
                    for (qsizetype u = 0; u < used.size() && w; ++u) {
                        if (u)
                            *w++ = '\t';
                        const int i = used.at(u);
                        w = ImportMapping::WriteLoadField(w, usedKinds.at(u), usedColumns.at(u).Name, rd.FieldBytes(i),
                                                          quotedAt(rd, i), &reason);
                    }
                    const bool ok = w != nullptr;
                    out.resize(ok ? w - out.constData() : mark);
                    if (!(ok ? ins->EndLoadRow(rd.Line()) : refuse(rd.Line(), reason)))
                        break;
                    if (progress && (++records & 1023) == 0)
                        progress(rd.BytesRead(), total);
                    continue;
                }
                QString values = QStringLiteral("(");
                QString literal, reason;
                bool ok = true;
                for (qsizetype u = 0; u < used.size() && ok; ++u) {
                    const int i = used.at(u);
                    ok = ImportMapping::Literal(columns.at(map.at(i)), rd.FieldBytes(i), quotedAt(rd, i), noBackslash,
                                                &literal, &reason);
                    if (u)
                        values += QLatin1Char(',');
                    values += literal;
                }
                values += QLatin1Char(')');
                if (!ok) {
                    if (!refuse(rd.Line(), reason))
                        break;
                    continue;
                }
                if (!ins->Add(rd.Line(), values))
                    break;
                if (progress && (++records & 1023) == 0)
                    progress(rd.BytesRead(), total);
            }
        };
        readRows(reader, false, -1);
        // The rows read before the end, a stop or a cancel are sent and kept.
        if (ins)
            ins->Flush();
        if (ins && ins->NeedsRedo()) {
            // The one statement was undone: the rows are read again and sent in chunks, which
            // names the rows the server refuses.
            const qint64 lastLine = result.Cancelled ? reader.Line() : -1;
            const bool refused = ins->LoadRefused();
            if (!source->seek(startPos))
                throw std::runtime_error(tr("Cannot read the file again: %1").arg(source->errorString()).toStdString());
            TCsvReader again(source, ro);
            current = &again;
            if (options.Header)
                again.NextRaw();
            ins.emplace(connection, prefix, transactional, options, result, log.get());
            if (!refused)
                ins->UseLoad(loadSql, usedColumns, noBackslash);
            readRows(again, true, lastLine);
            ins->Flush();
        }
        connection.Commit();
        inTransaction = false;
        if (progress)
            progress(current->BytesRead(), total);
    } catch (const std::exception& e) {
        result.Error = QString::fromUtf8(e.what());
        if (inTransaction) {
            try {
                connection.Rollback();
            } catch (const std::exception&) {
            }
            result.Rows = 0;
        }
    }
    restoreMode();
    closeLog();
    return result;
}

TImportResult TDataImport::RunFile(TMyConnection& connection, const QString& database, const QString& table,
                                   const QString& path, const TImportOptions& options,
                                   const DataTransfer::Progress& progress, const DataTransfer::CancelFlag* cancel)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        TImportResult r;
        r.Error = tr("Cannot read %1: %2").arg(path, file.errorString());
        return r;
    }
    return Run(connection, database, table, &file, options, progress, cancel);
}
