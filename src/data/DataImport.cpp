#include "data/DataImport.h"

#include "driver/DriverErrors.h"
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
#include <future>
#include <mutex>
#include <optional>

namespace {

QString tr(const char* text)
{
    return QCoreApplication::translate("TDataImport", text);
}

// [+-]digits[.digits][e[+-]digits], or [+-].digits[...].
bool isNumber(const QString& s)
{
    qsizetype i = 0;
    const qsizetype n = s.size();
    auto digit = [&](qsizetype k) { return k < n && s.at(k).unicode() >= '0' && s.at(k).unicode() <= '9'; };
    if (i < n && (s.at(i) == QLatin1Char('+') || s.at(i) == QLatin1Char('-')))
        ++i;
    bool any = false;
    while (digit(i)) {
        ++i;
        any = true;
    }
    if (i < n && s.at(i) == QLatin1Char('.')) {
        ++i;
        while (digit(i)) {
            ++i;
            any = true;
        }
    }
    if (!any)
        return false;
    if (i < n && (s.at(i) == QLatin1Char('e') || s.at(i) == QLatin1Char('E'))) {
        ++i;
        if (i < n && (s.at(i) == QLatin1Char('+') || s.at(i) == QLatin1Char('-')))
            ++i;
        if (!digit(i))
            return false;
        while (digit(i))
            ++i;
    }
    return i == n;
}

bool isHex(QStringView s)
{
    if (s.size() % 2)
        return false;
    for (QChar c : s)
        if (!isxdigit(c.unicode() < 128 ? int(c.unicode()) : 0))
            return false;
    return true;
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

bool Literal(const TImportColumn& column, const TCsvReader::Field& value, bool noBackslashEscapes,
             QString* literal, QString* reason)
{
    const QString& text = value.Text;
    const TValueKind kind = DataTransfer::ValueKindOf(column.Desc);
    if (!value.Quoted) {
        if (text.compare(DataTransfer::NullText, Qt::CaseInsensitive) == 0 ||
            (text.isEmpty() && kind != TValueKind::Text && kind != TValueKind::Binary)) {
            *literal = QStringLiteral("NULL");
            return true;
        }
    }
    const bool isTrue = text.compare(DataTransfer::TrueText, Qt::CaseInsensitive) == 0;
    const bool isFalse = text.compare(DataTransfer::FalseText, Qt::CaseInsensitive) == 0;
    switch (kind) {
    case TValueKind::Integer: case TValueKind::Decimal: case TValueKind::Float: case TValueKind::Year:
    case TValueKind::Bool: case TValueKind::Bit:
        if (isTrue || isFalse) {
            *literal = isTrue ? QStringLiteral("1") : QStringLiteral("0");
            return true;
        }
        if (kind == TValueKind::Bit ? !text.isEmpty() && std::all_of(text.begin(), text.end(),
                                                                        [](QChar c) { return c.isDigit() && c.unicode() < 128; })
                                    : isNumber(text)) {
            *literal = text;
            return true;
        }
        *reason = tr("\"%1\" is not a number (column %2)").arg(text.left(60), column.Name);
        return false;
    case TValueKind::Binary:
        if (text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive) && isHex(QStringView(text).mid(2))) {
            *literal = text.size() == 2 ? QStringLiteral("''") : QStringLiteral("X'") + text.mid(2) + QLatin1Char('\'');
            return true;
        }
        break;
    default:
        break;
    }
    *literal = MySQLText::QuoteString(text, noBackslashEscapes);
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
        columns << TImportColumn{q.Fields()[i].FieldName(), q.Fields()[i].Desc()};
    return columns;
}

namespace {

// Inserts rows in multi-row statements; a statement the server refuses is undone and its rows
// sent one by one, so only the rows at fault are refused. Into a transactional table, unless
// the import stops at the first refusal, a statement runs in the background while the next
// one is read and built (the connection is then used by that task alone).
class Inserter {
public:
    Inserter(TMyConnection& c, QString prefix, bool transactional, const TImportOptions& o, TImportResult& r,
             QTextStream* log)
        : m_conn(c), m_prefix(std::move(prefix)), m_transactional(transactional), m_options(o), m_result(r),
          m_log(log)
    {
    }
    ~Inserter()
    {
        if (m_pending.valid())
            m_pending.wait();
    }
    // Adds a row (its values as literals); false when the import must stop.
    bool Add(qint64 line, const QString& values)
    {
        m_rows << Row{line, values};
        m_bytes += values.size();
        if (m_rows.size() >= (m_transactional ? m_options.BatchRows : 1) || m_bytes > 512 * 1024)
            return send();
        return true;
    }
    // Sends what is left and waits for every statement; false when a refusal stopped it.
    bool Flush()
    {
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
    bool pipelined() const { return m_transactional && !m_options.StopOnError; }
    bool wait()
    {
        if (!m_pending.valid())
            return true;
        return m_pending.get();  // raises what the statement raised
    }
    bool send()
    {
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
    ro.Quoting = options.Format == TDataFormat::Csv;
    ro.Delimiter = ro.Quoting ? options.Delimiter : QChar(QLatin1Char('\t'));
    ro.Encoding = options.Encoding;
    TCsvReader reader(source, ro);
    const qint64 total = source->isSequential() ? 0 : source->size();
    bool inTransaction = false;
    try {
        const QList<TImportColumn> columns = TableColumns(connection, database, table);
        QList<TCsvReader::Field> fields;
        QList<int> map;
        qsizetype expectedFields = -1;
        if (options.Header) {
            const TCsvReader::Result r = reader.Next(fields);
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
            for (const auto& f : std::as_const(fields))
                header << f.Text;
            map = ImportMapping::MapHeader(header, columns);
            for (int i = 0; i < map.size(); ++i)
                if (map.at(i) < 0)
                    result.Unmapped << header.at(i);
            expectedFields = fields.size();
            if (std::all_of(map.begin(), map.end(), [](int c) { return c < 0; })) {
                result.Error = tr("No name of the first line is a column of %1.").arg(table);
                closeLog();
                return result;
            }
        }
        const bool transactional = transactionalEngine(connection, database, table);
        const bool noBackslash = connection.NoBackslashEscapes();
        QString prefix;
        QList<int> used;  // positions in the record whose values are inserted
        const auto buildPrefix = [&] {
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
        };
        if (options.Header)
            buildPrefix();
        connection.StartTransaction();
        inTransaction = true;
        std::optional<Inserter> ins;
        if (options.Header)
            ins.emplace(connection, prefix, transactional, options, result, log.get());
        qint64 records = 0;
        for (;;) {
            if (cancel && cancel->load(std::memory_order_relaxed)) {
                result.Cancelled = true;
                break;
            }
            const TCsvReader::Result r = reader.Next(fields);
            if (r == TCsvReader::End)
                break;
            if (r == TCsvReader::Error) {
                if (reader.Recoverable()) {
                    if (!ins || !ins->Refuse(reader.Line(), reader.Message().section(QStringLiteral(": "), 1)))
                        break;
                    continue;
                }
                result.Error = reader.Message();
                break;
            }
            if (!ins) {
                // No header: the first record fixes the field count and maps by position.
                map = ImportMapping::MapByPosition(int(fields.size()), int(columns.size()));
                expectedFields = fields.size();
                buildPrefix();
                ins.emplace(connection, prefix, transactional, options, result, log.get());
            }
            if (fields.size() != expectedFields) {
                if (!ins->Refuse(reader.Line(), tr("%1 value(s) where the first line has %2")
                                                    .arg(fields.size()).arg(expectedFields)))
                    break;
                continue;
            }
            QString values = QStringLiteral("(");
            QString literal, reason;
            bool ok = true;
            for (qsizetype u = 0; u < used.size() && ok; ++u) {
                const int i = used.at(u);
                ok = ImportMapping::Literal(columns.at(map.at(i)), fields.at(i), noBackslash, &literal, &reason);
                if (u)
                    values += QLatin1Char(',');
                values += literal;
            }
            values += QLatin1Char(')');
            if (!ok) {
                if (!ins->Refuse(reader.Line(), reason))
                    break;
                continue;
            }
            if (!ins->Add(reader.Line(), values))
                break;
            if (progress && (++records & 1023) == 0)
                progress(reader.BytesRead(), total);
        }
        // The rows read before the end, a stop or a cancel are sent and kept.
        if (ins)
            ins->Flush();
        connection.Commit();
        inTransaction = false;
        if (progress)
            progress(reader.BytesRead(), total);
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
