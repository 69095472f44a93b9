#include "sync/data/TableDataComparer.h"
#include "sync/data/DBCConnection.h"
#include "sync/data/DataScript.h"
#include "sync/engine/SQLExec.h"
#include <QDir>
#include <QFileInfo>
#include "driver/DriverErrors.h"
#include "driver/MyConnection.h"
#include "driver/MyQuery.h"
#include "driver/MySQLValueText.h"
#include "sync/engine/CustomSQLExec.h"
#include "sync/engine/DbObj.h"

#include <QDataStream>
#include <QSaveFile>
#include <QTemporaryFile>
#include <algorithm>
#include <climits>
#include <memory>

namespace {

struct ColumnInfo {
    QString Name, DataType, ColumnType, Charset, Collation;
    qint64 CharLength = 0;
    int Scale = -1;      ///< NUMERIC_SCALE (decimal and floating types); -1: none
    int Precision = -1;  ///< DATETIME_PRECISION (temporal types); -1: none
    bool Generated = false, Nullable = true, AutoUpdated = false;
    QList<QByteArray> SetMembers;  ///< a SET's members as defined (letter case kept)
};

/// What the catalogue says about one side's table.
struct SideInfo {
    QString Database;
    QList<ColumnInfo> Columns;
    QStringList PrimaryKey;
    QList<QStringList> UniqueKeys;  ///< by index name; only those over NOT NULL columns
    QStringList UniqueColumns;      ///< every column of any unique index (nullable ones too)

    int indexOf(const QString& name) const
    {
        for (int i = 0; i < Columns.size(); ++i)
            if (Columns[i].Name.compare(name, Qt::CaseInsensitive) == 0)
                return i;
        return -1;
    }
};

/// BLOB and GEOMETRY types: the large objects CompareBlobs and IncludeBlobs are about.
bool isLargeObject(const QString& dataType)
{
    static const QStringList types = {
        QStringLiteral("tinyblob"), QStringLiteral("blob"), QStringLiteral("mediumblob"), QStringLiteral("longblob"),
        QStringLiteral("geometry"), QStringLiteral("point"), QStringLiteral("linestring"), QStringLiteral("polygon"),
        QStringLiteral("multipoint"), QStringLiteral("multilinestring"), QStringLiteral("multipolygon"),
        QStringLiteral("geometrycollection")};
    return types.contains(dataType);
}

/// Sets the column's fit where the two sides' types differ only in precision or scale; the
/// warning for a target that keeps fewer digits (empty when it keeps as many).
QString fitColumn(TDataColumn& col, TValueKind targetKind, const ColumnInfo& mc, const ColumnInfo& tc)
{
    static const QStringList temporal = {QStringLiteral("datetime"), QStringLiteral("timestamp"), QStringLiteral("time")};
    static const QStringList dateTimes = {QStringLiteral("datetime"), QStringLiteral("timestamp")};
    static const QStringList numbers = {QStringLiteral("bit"), QStringLiteral("tinyint"), QStringLiteral("smallint"),
        QStringLiteral("mediumint"), QStringLiteral("int"), QStringLiteral("bigint"), QStringLiteral("decimal")};
    const auto number = [](const ColumnInfo& c) { return numbers.contains(c.DataType); };
    const bool bit = mc.DataType == QLatin1String("bit") || tc.DataType == QLatin1String("bit");
    const bool date = mc.DataType == QLatin1String("date") || tc.DataType == QLatin1String("date");
    const bool sameTemporal = mc.DataType == tc.DataType || (dateTimes.contains(mc.DataType) && dateTimes.contains(tc.DataType));
    TValueFit fit;
    fit.Target = col.Kind;
    int masterDigits = -1, targetDigits = -1;
    bool lossy = false;
    if (temporal.contains(mc.DataType) && sameTemporal && mc.Precision != tc.Precision) {
        fit.Active = fit.Temporal = true;
        masterDigits = mc.Precision;
        targetDigits = tc.Precision;
    } else if (date && mc.DataType != tc.DataType && (dateTimes.contains(mc.DataType) || dateTimes.contains(tc.DataType))) {
        // A day against a time of day: the day is midnight, a time of day keeps its day only.
        fit.Active = true;
        fit.Midnight = mc.DataType == QLatin1String("date");
        fit.DateOnly = lossy = !fit.Midnight;
    } else if (number(mc) && number(tc) && mc.ColumnType != tc.ColumnType
               && (bit || (col.Kind == TValueKind::Integer && targetKind == TValueKind::Decimal))) {
        // A BIT's bytes, an integer and a decimal are told apart by their numbers only.
        fit.Active = fit.Number = true;
        fit.Target = targetKind;
        if (tc.DataType == QLatin1String("decimal") && tc.Scale >= 0) {
            masterDigits = mc.DataType == QLatin1String("decimal") ? mc.Scale : 0;
            targetDigits = tc.Scale;
        }
        lossy = masterDigits > targetDigits;
    } else if (col.Kind == TValueKind::Decimal && targetKind == TValueKind::Decimal && mc.Scale != tc.Scale) {
        fit.Active = true;
        masterDigits = mc.Scale;
        targetDigits = tc.Scale;
    } else if ((col.Kind == TValueKind::Float || col.Kind == TValueKind::Double)
               && (targetKind == TValueKind::Float || targetKind == TValueKind::Double) && col.Kind != targetKind) {
        fit.Active = true;
        fit.Target = targetKind;
    }
    if (!fit.Active)
        return QString();
    if (targetDigits >= 0 && masterDigits > targetDigits)
        fit.Scale = targetDigits;
    col.Fit = fit;
    if (fit.Scale < 0 && !lossy && !(col.Kind == TValueKind::Double && targetKind == TValueKind::Float))
        return QString();
    return QStringLiteral("Column %1 has type %2 in the master table and %3 in the target table: its values are "
                          "compared and written as the target keeps them.").arg(mc.Name, mc.ColumnType, tc.ColumnType);
}

class EStep : public std::runtime_error {
public:
    explicit EStep(const QString& message) : std::runtime_error(message.toStdString()) {}
};

/// Reads a small catalogue result whole: one row per entry, the columns as text.
QList<QStringList> selectRows(TMyConnection* conn, const QString& sql)
{
    TMyQuery q(conn);
    q.SetParamCheck(false);
    q.SetSQL(sql);
    q.Open();
    QList<QStringList> rows;
    for (; !q.Eof(); q.Next()) {
        QStringList row;
        for (int c = 0; c < q.FieldCount(); ++c)
            row << q.StringValue(q.RecNo() - 1, c);
        rows << row;
    }
    return rows;
}

SideInfo readSide(TMyConnection* conn, const QString& table)
{
    SideInfo info;
    info.Database = selectRows(conn, QStringLiteral("SELECT IFNULL(DATABASE(), '')")).value(0).value(0);
    const QString where = QStringLiteral(" WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = ") + conn->QuoteString(table);
    const auto kind = selectRows(conn, QStringLiteral("SELECT TABLE_TYPE FROM information_schema.TABLES") + where);
    if (kind.isEmpty())
        throw EStep((table.isEmpty() ? QStringLiteral("No table is given.")
                                     : QStringLiteral("Table: ") + table + QStringLiteral(" does not exist."))
                    + QStringLiteral("\r\nDatabase: ") + info.Database);
    const QString type = kind[0].value(0);
    if (type != QLatin1String("BASE TABLE") && type != QLatin1String("SYSTEM VERSIONED"))
        throw EStep(QStringLiteral("Table: ") + table + QStringLiteral(" is not a table (") + type
            + QStringLiteral(").\r\nDatabase: ") + info.Database);
    for (const QStringList& r : selectRows(conn,
             QStringLiteral("SELECT COLUMN_NAME, DATA_TYPE, COLUMN_TYPE, IFNULL(CHARACTER_SET_NAME, ''), "
                            "EXTRA, IS_NULLABLE, IFNULL(COLLATION_NAME, ''), IFNULL(CHARACTER_MAXIMUM_LENGTH, 0), "
                            "IFNULL(NUMERIC_SCALE, -1), IFNULL(DATETIME_PRECISION, -1) "
                            "FROM information_schema.COLUMNS")
                 + where + QStringLiteral(" ORDER BY ORDINAL_POSITION"))) {
        ColumnInfo c;
        c.Name = r[0];
        c.DataType = r[1].toLower();
        c.ColumnType = r[2].toLower();
        if (c.DataType == QLatin1String("set"))
            c.SetMembers = SetMembersOf(r[2]);
        c.Charset = r[3];
        c.Generated = r[4].contains(QLatin1String("GENERATED"), Qt::CaseInsensitive);
        c.AutoUpdated = r[4].contains(QLatin1String("on update"), Qt::CaseInsensitive);
        c.Nullable = r[5] == QLatin1String("YES");
        c.Collation = r[6].toLower();
        c.CharLength = r[7].toLongLong();
        c.Scale = r[8].toInt();
        c.Precision = r[9].toInt();
        info.Columns << c;
    }
    QString current;
    QStringList columns;
    bool unique = false, usable = false;
    auto flush = [&] {
        if (!current.isEmpty() && unique)
            info.UniqueColumns << columns;
        if (current.isEmpty() || !unique || !usable)
            return;
        if (current == QLatin1String("PRIMARY"))
            info.PrimaryKey = columns;
        else
            info.UniqueKeys << columns;
    };
    for (const QStringList& r : selectRows(conn,
             QStringLiteral("SELECT INDEX_NAME, COLUMN_NAME, NON_UNIQUE FROM information_schema.STATISTICS")
                 + where + QStringLiteral(" ORDER BY INDEX_NAME, SEQ_IN_INDEX"))) {
        if (r[0] != current) {
            flush();
            current = r[0];
            columns.clear();
            unique = r[2] == QLatin1String("0");
            usable = true;
        }
        const int i = info.indexOf(r[1]);
        if (i < 0 || info.Columns[i].Nullable)
            usable = false;
        columns << r[1];
    }
    flush();
    return info;
}

/// A side's ordered rows from a forward-only query.
class QueryRowSource : public TRowSource {
public:
    QueryRowSource(TMyQuery& query, int columns) : m_q(query), m_values(columns) {}

    bool Next() override
    {
        if (m_started)
            m_q.Next();
        m_started = true;
        if (m_q.Eof())
            return false;
        const int row = m_q.RecNo() - 1;
        for (int c = 0; c < m_values.size(); ++c) {
            const char* data = nullptr;
            qsizetype length = 0;
            if (m_q.RawData(row, c, &data, &length))
                m_values[c] = TDataValue::of(QByteArray(data, length));
            else
                m_values[c] = TDataValue::null();
        }
        return true;
    }
    const TDataValue& Value(int column) const override { return m_values[column]; }

private:
    TMyQuery& m_q;
    QList<TDataValue> m_values;
    bool m_started = false;
};

/// Statements waiting in a temporary file (memory stays bounded).
class StatementSpool {
public:
    bool open()
    {
        m_stream.setByteOrder(QDataStream::LittleEndian);  // texts are written as they are held
        return m_file.open();
    }
    void add(const QString& sql) { m_stream << sql; ++m_count; }
    template <typename F>
    void replay(F&& f)
    {
        if (m_stream.status() != QDataStream::Ok || !m_file.seek(0))
            throw EStep(QStringLiteral("Cannot write the temporary file: ") + m_file.errorString());
        for (qint64 i = 0; i < m_count; ++i) {
            QString sql;
            m_stream >> sql;
            f(sql);
        }
    }
    qint64 count() const { return m_count; }

private:
    QTemporaryFile m_file;
    QDataStream m_stream{&m_file};
    qint64 m_count = 0;
};

/// Settings of a read session for one comparison, put back as they were when the read ends:
/// TIMESTAMP values in UTC on every session (two sessions in other time zones would shift
/// them), and sort keys long enough for long values.
class SessionSettings {
public:
    SessionSettings(TMyConnection* conn, qint64 sortBuffer) : m_conn(conn)
    {
        const QStringList old = selectRows(conn,
            QStringLiteral("SELECT @@SESSION.max_sort_length, @@SESSION.sort_buffer_size, @@SESSION.time_zone")).value(0);
        m_restore = QStringLiteral("SET SESSION max_sort_length = %1, sort_buffer_size = %2, time_zone = %3")
                        .arg(old.value(0).toLongLong()).arg(old.value(1).toLongLong()).arg(conn->QuoteString(old.value(2)));
        conn->ExecSQL(QStringLiteral("SET SESSION max_sort_length = %2, sort_buffer_size = %1, time_zone = '+00:00'")
                          .arg(sortBuffer).arg(TDataMerge::SortPrefix));
    }
    ~SessionSettings()
    {
        try {
            if (m_conn->Connected())
                m_conn->ExecSQL(m_restore);
        } catch (...) {  // a lost session has nothing left to restore
        }
    }

private:
    TMyConnection* m_conn;
    QString m_restore;
};

/// The SQL mode data scripts and the immediate apply run in: the literals are written for it
/// (backslashes escape, zero values stay zero), and a value the target cannot hold (too long,
/// out of range, not in its list) fails its statement instead of being cut to fit.
constexpr const char* kScriptSqlMode = "NO_AUTO_VALUE_ON_ZERO,STRICT_ALL_TABLES";

/// The length of a text in UTF-8.
qint64 utf8Size(QStringView text)
{
    qint64 size = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c < 0x80)
            size += 1;
        else if (c < 0x800)
            size += 2;
        else if (QChar::isHighSurrogate(c) && i + 1 < text.size() && QChar::isLowSurrogate(text[i + 1].unicode())) {
            size += 4;
            ++i;
        } else
            size += 3;
    }
    return size;
}

/// Writes a text as UTF-8 in slices, so a long statement is not copied whole.
void writeUtf8(QIODevice& out, const QString& text)
{
    constexpr qsizetype slice = 1 << 20;
    for (qsizetype at = 0; at < text.size();) {
        qsizetype end = std::min(text.size(), at + slice);
        if (end < text.size() && text[end - 1].isHighSurrogate())
            ++end;  // a character is never split
        out.write(QStringView(text).mid(at, end - at).toUtf8());
        at = end;
    }
}

} // namespace

namespace {

/// The message of a row check as the text of a literal inside a literal: quotes, backslashes
/// and control characters are replaced, the text is cut at 120 characters.
QString rowCheckMessage(const QString& table, const QString& row)
{
    QString text = QStringLiteral("Row not found in %1 (deleted or changed by another client): %2").arg(table, row);
    for (QChar& c : text) {
        if (c == u'\'')
            c = u'"';
        else if (c == u'\\')
            c = u'/';
        else if (c.unicode() < 0x20)
            c = u' ';
    }
    if (text.size() > 120)
        text = text.left(117) + QStringLiteral("...");
    return text;
}

QString signalUnless(const QString& condition, const QString& message)
{
    // Quoted twice: in the message literal of the SIGNAL, which is itself a literal.
    return QStringLiteral("EXECUTE IMMEDIATE IF(%1, 'DO 0', "
                          "'SIGNAL SQLSTATE ''45000'' SET MESSAGE_TEXT = ''%2''')").arg(condition, message);
}

} // namespace

QString RowCheckStatement(const QString& statement)
{
    // The table and the row the statement's WHERE names, as plain text for the message.
    const bool del = statement.startsWith(QLatin1String("DELETE"));
    const QString table = statement.section(QLatin1Char(' '), del ? 2 : 1, del ? 2 : 1);
    const QString row = statement.mid(statement.lastIndexOf(QLatin1String("WHERE ")) + 6);
    return signalUnless(QStringLiteral("ROW_COUNT() = 1"), rowCheckMessage(table, row));
}

QStringList UpdateRowCheckStatements(const QString& table, const QString& condition)
{
    // A locking read: it sees the row as the UPDATE found it, whatever the transaction read before.
    const QString quoted = MySQLQuoteIdent(table);
    return {QStringLiteral("SET @tessaly_row_found = (SELECT COUNT(*) FROM %1 WHERE %2 FOR UPDATE)").arg(quoted, condition),
            signalUnless(QStringLiteral("@tessaly_row_found = 1"), rowCheckMessage(quoted, condition))};
}

TTableDataComparer::TTableDataComparer() = default;
TTableDataComparer::~TTableDataComparer() = default;

void TTableDataComparer::DoLogNextLine(const QString& text)
{
    if (OnLogNextLine)
        OnLogNextLine(nullptr, text);
    m_msgs.AddMsg(text, mt_Inf);
}

void TTableDataComparer::DoErrMsg(const QString& text)
{
    ++Errors;
    if (OnErrorMessage)
        OnErrorMessage(nullptr, QStringLiteral("Error: ") + text);
    m_msgs.AddMsg(text, mt_Err);
}

void TTableDataComparer::DoWrnMsg(const QString& text)
{
    if (OnLogNextLine)
        OnLogNextLine(nullptr, QStringLiteral("Warning: ") + text);
    m_msgs.AddMsg(text, mt_Wrn);
}

void TTableDataComparer::SetDBCConnectionMaster(TDBCCustomConnection* connection)
{
    m_dbcMaster = connection;
    if (auto* my = dynamic_cast<TDBCConnectionMyDAC*>(connection))
        DBCConnectionMaster = my->Database();
}

void TTableDataComparer::SetDBCConnectionTarget(TDBCCustomConnection* connection)
{
    m_dbcTarget = connection;
    if (auto* my = dynamic_cast<TDBCConnectionMyDAC*>(connection))
        DBCConnectionTarget = my->Database();
}

void TTableDataComparer::SetUpdateImmediately(bool value)
{
    UpdateImmediately = value;
    ScriptOptions.GenerateScript = !value;
}

TDataCompareOperations TTableDataComparer::AllowedOperations() const
{
    return (AllowInsert ? dcopInsert : 0) | (AllowUpdate ? dcopUpdate : 0) | (AllowDelete ? dcopDelete : 0);
}

void TTableDataComparer::SetAllowedOperations(TDataCompareOperations operations)
{
    AllowInsert = operations & dcopInsert;
    AllowUpdate = operations & dcopUpdate;
    AllowDelete = operations & dcopDelete;
}

bool TTableDataComparer::connectSide(TDBCCustomConnection* dbc, TMyConnection* conn, bool target)
{
    if (conn->Connected())
        return true;
    DoLogNextLine((target ? QStringLiteral("Connecting to target-database...: ") : QStringLiteral("Connecting to master-database...: "))
        + conn->Database());
    if (dbc) {
        // The engine connection reports a failure instead of raising it: here it is an error
        // of this call (and never a message box of its own).
        bool reported = false;
        const TErrorMessageEvent saved = dbc->OnErrorMessage;
        dbc->OnErrorMessage = [&](QObject* sender, const QString& text) {
            reported = true;
            if (saved)
                saved(sender, text);
            DoErrMsg(text);
        };
        try {
            dbc->SetConnected(true);
        } catch (...) {
            dbc->OnErrorMessage = saved;
            throw;
        }
        dbc->OnErrorMessage = saved;
        if (!conn->Connected()) {
            if (!reported)
                DoErrMsg(QStringLiteral("Cannot connect to the %1 database.").arg(target ? QStringLiteral("target") : QStringLiteral("master")));
            return false;
        }
    } else {
        conn->Open();
    }
    DoLogNextLine(QStringLiteral("Connecting: Successfull..."));
    return true;
}

void TTableDataComparer::disconnectSide(TDBCCustomConnection* dbc, TMyConnection* conn, bool target)
{
    if (!conn->Connected())
        return;
    try {
        if (dbc)
            dbc->SetConnected(false);
        else
            conn->Close();
        DoLogNextLine(target ? QStringLiteral("Disconnecting from target database: Ok.")
                             : QStringLiteral("Disconnecting from master database: Ok."));
    } catch (const EDatabaseError& e) {
        DoErrMsg(e.Message());
    }
}

bool TTableDataComparer::CompareData()
{
    RecInserted = RecUpdated = RecDeleted = RecEqual = Errors = 0;
    m_msgs.Clear();
    m_columns.clear();
    if (SQLExec)
        SQLExec->Clear();
    if (auto* my = dynamic_cast<TDBCConnectionMyDAC*>(m_dbcMaster))
        DBCConnectionMaster = my->Database();
    if (auto* my = dynamic_cast<TDBCConnectionMyDAC*>(m_dbcTarget))
        DBCConnectionTarget = my->Database();
    if (!DBCConnectionMaster) {
        DoErrMsg(QStringLiteral("TTableDataComparer: Master connection not assigned..."));
        return false;
    }
    if (!DBCConnectionTarget) {
        DoErrMsg(QStringLiteral("TTableDataComparer: Target connection not assigned..."));
        return false;
    }
    ConnectionTargetActive = DBCConnectionTarget->Connected();
    ConnectionMasterActive = DBCConnectionMaster->Connected();
    bool ok = false;
    try {
        ok = connectSide(m_dbcTarget, DBCConnectionTarget, true) && connectSide(m_dbcMaster, DBCConnectionMaster, false)
            && run();
    } catch (const EDatabaseError& e) {
        DoErrMsg(e.Message());
    } catch (const std::exception& e) {
        DoErrMsg(QString::fromUtf8(e.what()));
    }
    if (!ConnectionTargetActive)
        disconnectSide(m_dbcTarget, DBCConnectionTarget, true);
    if (!ConnectionMasterActive && DBCConnectionMaster != DBCConnectionTarget)
        disconnectSide(m_dbcMaster, DBCConnectionMaster, false);
    if (Errors != 0) {
        DoLogNextLine(QStringLiteral("Errors: ") + QString::number(Errors));
        ok = false;
    }
    return ok;
}

bool TTableDataComparer::run()
{
    const SideInfo target = readSide(DBCConnectionTarget, TableNameTarget);
    const SideInfo master = readSide(DBCConnectionMaster, TableNameMaster);
    if (auto* list = dynamic_cast<TSQLExec*>(SQLExec)) {
        if (TDBCCustomConnection* options = m_dbcTarget ? m_dbcTarget : m_dbcMaster) {
            list->SetConnectionOptions(options->ConnectionOptions());
            list->SetMySQLServerOptions(options->MySQLServerOptions());
        }
        list->ConnectionOptions().DatabaseName = target.Database;
        list->SetScriptFileName(ScriptFileName);
        list->SetBlobFileName(BlobFileName);
    }

    // The working lists: the given ones, else the custom ones; handlers may change them.
    QStringList dataM = !DataFields.isEmpty() ? DataFields : CustomDataFields, dataT = dataM;
    QStringList keyM = !KeyFields.isEmpty() ? KeyFields : CustomKeyFields, keyT = keyM;
    QStringList excludeM = !ExcludeFields.isEmpty() ? ExcludeFields : ExcludeDataFields, excludeT = excludeM;
    if (OnGetDataFields)
        OnGetDataFields(dataM, dataT);
    if (OnGetKeyFields)
        OnGetKeyFields(keyM, keyT);
    if (OnGetExcludeFields)
        OnGetExcludeFields(excludeM, excludeT);
    const auto sameColumns = [](const QStringList& a, const QStringList& b) {
        if (a.size() != b.size())
            return false;
        for (int i = 0; i < a.size(); ++i)
            if (a[i].compare(b[i], Qt::CaseInsensitive) != 0)
                return false;
        return true;
    };
    if (!sameColumns(dataM, dataT))
        throw EStep(QStringLiteral("The data fields of the master and target tables do not match."));
    if (!sameColumns(keyM, keyT))
        throw EStep(QStringLiteral("The key fields of the master and target tables do not match."));
    if (!sameColumns(excludeM, excludeT))
        throw EStep(QStringLiteral("The exclude fields of the master and target tables do not match."));
    const QStringList& excluded = excludeM;

    // One list of the columns both sides share, by name, in the master's order.
    for (const ColumnInfo& mc : master.Columns) {
        if (excluded.contains(mc.Name, Qt::CaseInsensitive))
            continue;
        const int ti = target.indexOf(mc.Name);
        if (ti < 0) {
            DoWrnMsg(QStringLiteral("Column %1 exists only in the master table %2.").arg(mc.Name, TableNameMaster));
            continue;
        }
        const ColumnInfo& tc = target.Columns[ti];
        TDataColumn col;
        col.Name = mc.Name;
        col.Kind = ValueKindOf(mc.DataType, mc.Charset == QLatin1String("binary"));
        col.Generated = mc.Generated || tc.Generated;
        col.AutoUpdated = tc.AutoUpdated;
        col.Compared = (CompareBlobs && IncludeBlobs) || !isLargeObject(mc.DataType);
        col.TrimText = TrimCharFields;
        col.Bit = mc.DataType == QLatin1String("bit");
        col.TargetBit = tc.DataType == QLatin1String("bit");
        col.EnumZero = tc.DataType == QLatin1String("enum") && !EnumMembersOf(tc.ColumnType).contains(QByteArray());
        if (mc.DataType.compare(tc.DataType, Qt::CaseInsensitive) == 0)
            col.DataType = mc.DataType.toLower();
        // Text of another character set is compared and written as its stored bytes when both
        // sides keep it in that set; otherwise both are read as utf8mb4.
        if (col.Kind == TValueKind::Text && mc.Charset.compare(tc.Charset, Qt::CaseInsensitive) == 0
            && !MySQLValueText::IsUtf8Charset(mc.Charset) && mc.Charset != QLatin1String("binary"))
            col.Charset = mc.Charset.toLower();
        const TValueKind targetKind = ValueKindOf(tc.DataType, tc.Charset == QLatin1String("binary"));
        if (const QString fit = fitColumn(col, targetKind, mc, tc); !fit.isEmpty())
            DoWrnMsg(fit);
        else if (col.Kind != targetKind || mc.ColumnType != tc.ColumnType)
            DoWrnMsg(QStringLiteral("Column %1 has type %2 in the master table and %3 in the target table.")
                         .arg(mc.Name, mc.ColumnType, tc.ColumnType));
        m_columns << col;
    }
    for (const ColumnInfo& tc : target.Columns)
        if (master.indexOf(tc.Name) < 0 && !excluded.contains(tc.Name, Qt::CaseInsensitive))
            DoWrnMsg(QStringLiteral("Column %1 exists only in the target table %2.").arg(tc.Name, TableNameTarget));
    if (m_columns.isEmpty())
        throw EStep(QStringLiteral("There are no data-fields for comparison. Table: ") + TableNameMaster
            + QStringLiteral(" Database: ") + master.Database);

    // The key: the given fields, else the primary key, else a unique key over NOT NULL columns.
    QStringList key = keyM;
    if (key.isEmpty())
        key = !master.PrimaryKey.isEmpty() ? master.PrimaryKey : master.UniqueKeys.value(0);
    auto shared = [&](const QString& name) {
        for (int i = 0; i < m_columns.size(); ++i)
            if (m_columns[i].Name.compare(name, Qt::CaseInsensitive) == 0)
                return i;
        return -1;
    };
    for (const QString& k : key) {
        const int i = shared(k);
        if (i < 0)
            throw EStep(QStringLiteral("There are no key-fields for comparison. Table: ") + TableNameMaster
                + QStringLiteral(" Database: ") + master.Database);
        const ColumnInfo& mc = master.Columns[master.indexOf(k)];
        const ColumnInfo& tc = target.Columns[target.indexOf(k)];
        if (mc.ColumnType != tc.ColumnType)
            throw EStep(QStringLiteral("Key column %1 has type %2 in the master table and %3 in the target table.")
                            .arg(mc.Name, mc.ColumnType, tc.ColumnType));
        m_columns[i].Key = true;
        // A CHAR or VARCHAR key under a collation both sides share is read in the order of its
        // index, and compared by the collation's sort weights (padded with blanks to the
        // column's length where the collation pads), as the server orders it.
        if (m_columns[i].Kind == TValueKind::Text && m_columns[i].Charset.isEmpty()
            && (mc.DataType == QLatin1String("char") || mc.DataType == QLatin1String("varchar"))
            && mc.Collation == tc.Collation && !mc.Collation.isEmpty() && !mc.Collation.endsWith(QLatin1String("_bin"))
            && mc.CharLength > 0 && mc.CharLength == tc.CharLength) {
            m_columns[i].SortWeight = mc.Collation.contains(QLatin1String("_nopad_"))
                ? QStringLiteral("WEIGHT_STRING(%1)").arg(MySQLQuoteIdent(mc.Name))
                : QStringLiteral("WEIGHT_STRING(%1 AS CHAR(%2))").arg(MySQLQuoteIdent(mc.Name)).arg(mc.CharLength);
        }
    }
    // A change of a column the target keeps unique may collide with a row not changed yet.
    for (TDataColumn& c : m_columns)
        c.Unique = !c.Key && target.UniqueColumns.contains(c.Name, Qt::CaseInsensitive);
    // Text the target stores as another text than its own outside the key: a CHAR keeps no
    // trailing blanks, an integer column keeps the number. Compared as the target keeps it,
    // such a value the target holds already gets no UPDATE, which would change nothing.
    static const QStringList integerTypes = {QStringLiteral("tinyint"), QStringLiteral("smallint"),
        QStringLiteral("mediumint"), QStringLiteral("int"), QStringLiteral("bigint")};
    static const QStringList wideCharsets = {QStringLiteral("ucs2"), QStringLiteral("utf16"),
        QStringLiteral("utf16le"), QStringLiteral("utf32")};
    for (TDataColumn& c : m_columns) {
        if (key.isEmpty() || c.Key || c.Fit.Active || c.Kind != TValueKind::Text || wideCharsets.contains(c.Charset))
            continue;
        const ColumnInfo& tc = target.Columns[target.indexOf(c.Name)];
        const QString type = tc.DataType.toLower();
        c.Fit.Target = c.Kind;
        c.Fit.PadSpace = type == QLatin1String("char") && tc.Charset != QLatin1String("binary");
        c.Fit.IntegerText = integerTypes.contains(type);
        // Into a SET defined otherwise than the master's column (another order or letter case,
        // or a text column): the value as the target stores it.
        const ColumnInfo& mc = master.Columns[master.indexOf(c.Name)];
        if (type == QLatin1String("set") && c.Charset.isEmpty() && !tc.SetMembers.isEmpty()
            && (mc.DataType != QLatin1String("set") || mc.SetMembers != tc.SetMembers)) {
            c.Fit.SetMembers = tc.SetMembers;
            c.Fit.SetCaseless = !tc.Collation.endsWith(QLatin1String("_bin"));
        }
        c.Fit.Active = c.Fit.PadSpace || c.Fit.IntegerText || !c.Fit.SetMembers.isEmpty();
    }
    if (key.isEmpty())
        DoLogNextLine(QStringLiteral("Table %1 has no primary or unique key: rows are matched by all columns.")
                          .arg(TableNameMaster));
    // Only the chosen data columns besides the key, when some are chosen.
    if (!dataM.isEmpty()) {
        for (const QString& d : std::as_const(dataM))
            if (shared(d) < 0)
                throw EStep(QStringLiteral("Data column %1 is not a column of both tables. Table: ").arg(d) + TableNameMaster);
        QList<TDataColumn> chosen;
        for (const TDataColumn& c : std::as_const(m_columns))
            if (c.Key || (!key.isEmpty() && dataM.contains(c.Name, Qt::CaseInsensitive)))
                chosen << c;
        if (!key.isEmpty())
            m_columns = chosen;
    }

    // Both reads: the same columns, ordered as CompareFieldValues orders them.
    QStringList names, targetNames, order, weights;
    int textKeys = 0;
    for (TDataColumn& c : m_columns) {
        names << SelectExpression(c.Kind, c.Name, c.Charset);
        targetNames << SelectExpression(c.TargetKind(), c.Name, c.Charset);
        if (!c.SortWeight.isEmpty()) {
            c.WeightIndex = int(m_columns.size() + weights.size());
            weights << c.SortWeight;
            order << MySQLQuoteIdent(c.Name);
            continue;
        }
        if (c.Key || key.isEmpty()) {
            const bool bytes = c.Kind == TValueKind::Text || c.Kind == TValueKind::Binary;
            const QString expression = OrderExpression(c.Kind, c.Name, c.Charset);
            // Without a key, text and binary values are ordered by their first SortPrefix bytes
            // (cut here, so the server sorts exactly them, however long the value) and then by
            // the digest of the whole value, which tells apart long values sharing the prefix.
            if (key.isEmpty() && bytes)
                order << QStringLiteral("SUBSTRING(%1, 1, %2)").arg(expression).arg(TDataMerge::SortPrefix)
                      << QStringLiteral("MD5(%1)").arg(expression);
            else
                order << expression;
            textKeys += bytes;
        }
    }
    // The sort buffer must hold a merge's worth of such keys (16 of 64 KB each per column).
    const qint64 sortBuffer = 2 * 1024 * 1024 + qint64(textKeys) * 16 * 65536;
    names << weights;
    targetNames << weights;
    auto selectText = [&](const QString& table, const QStringList& read) {
        return QStringLiteral("select ") + read.join(QStringLiteral(", "))
            + QStringLiteral("\r\nfrom ") + MySQLQuoteIdent(table) + QStringLiteral("\r\n Order by ")
            + order.join(QStringLiteral(", "));
    };
    QString selectMaster = selectText(TableNameMaster, names), selectTarget = selectText(TableNameTarget, targetNames);
    if (OnGetSelectSQL)
        OnGetSelectSQL(selectMaster, selectTarget);
    DoLogNextLine(QStringLiteral("Select-SQL for master table:\r\n") + selectMaster);
    DoLogNextLine(QStringLiteral("Select-SQL for target table:\r\n") + selectTarget);

    // Statements go to the list and the script as they come; for an immediate apply they wait
    // in a spool and run afterwards, in one transaction, on a connection of their own.
    std::unique_ptr<QSaveFile> script;
    const bool generate = ScriptOptions.GenerateScript;
    if (generate && !ScriptFileName.isEmpty()) {
        script = std::make_unique<QSaveFile>(ScriptFileName);
        if (!script->open(QIODevice::WriteOnly))
            throw EStep(QStringLiteral("Cannot create the script file %1: %2").arg(ScriptFileName, script->errorString()));
    }
    TBlobFileWriter blobs;
    const bool useBlobs = script && !BlobFileName.isEmpty();
    if (useBlobs) {
        if (!IsPlainBlobFileName(BlobFileName))
            throw EStep(QStringLiteral("The BLOB file must be a plain file name in the script's folder: %1").arg(BlobFileName));
        if (!blobs.Open(QFileInfo(ScriptFileName).absoluteDir().filePath(BlobFileName)))
            throw EStep(blobs.ErrorString());
    }
    // A statement longer than the target's packet limit is refused by the server, which only
    // drops the connection: such a row is named, with its size, before anything is sent.
    const qint64 packetLimit = selectRows(DBCConnectionTarget, QStringLiteral("SELECT @@max_allowed_packet")).value(0).value(0).toLongLong();
    auto checkPacket = [&](const QString& sql) {
        if (packetLimit <= 0)
            return;
        const qint64 size = utf8Size(sql) + 1;  // and the command byte
        if (size > packetLimit)
            throw EStep(QStringLiteral("A statement of table %1 is %2 bytes long, longer than the target server's "
                                       "packet limit (max_allowed_packet = %3 bytes); nothing of the table was applied.\r\n%4")
                            .arg(TableNameTarget).arg(size).arg(packetLimit).arg(StatementExcerpt(sql)));
    };
    StatementSpool spool;
    if (UpdateImmediately && !spool.open())
        throw EStep(QStringLiteral("Cannot create a temporary file."));
    auto use = [&](const QString& sql, TStatType type, TDbOperation op, bool data) {
        bool accept = true;
        if (OnAddResultSQL)
            OnAddResultSQL(accept, sql, type);
        if (!accept)
            return false;
        if (data)
            checkPacket(sql);
        if (SQLExec && generate)
            SQLExec->Add(sql, type, data ? TableNameTarget : QString(), data ? dboTable : dboUnknown, op);
        if (script) {
            QString text = sql;
            if (useBlobs && data && !MoveBinaryLiteralsToBlobFile(text, blobs))
                throw EStep(blobs.ErrorString());
            writeUtf8(*script, text);
            script->write(";\r\n");
        }
        if (UpdateImmediately && data)
            spool.add(sql);
        return true;
    };
    use(QStringLiteral("SET NAMES utf8mb4"), stSetNames, odbUnknown, false);
    if (useBlobs)
        script->write((QStringLiteral("SET BLOBFILE '") + BlobFileName + QStringLiteral("';\r\n")).toUtf8());
    if (ScriptOptions.Connect && !target.Database.isEmpty())
        use(QStringLiteral("USE ") + MySQLQuoteIdent(target.Database), stConnect, odbUnknown, false);
    use(QStringLiteral("SET @OLD_FOREIGN_KEY_CHECKS=@@FOREIGN_KEY_CHECKS, FOREIGN_KEY_CHECKS=0"), stSet, odbSet, false);
    use(QStringLiteral("SET @OLD_TIME_ZONE=@@TIME_ZONE, TIME_ZONE='+00:00'"), stSet, odbSet, false);
    // The literals are written for this mode; it is strict, so nothing is stored cut to fit.
    use(QStringLiteral("SET @OLD_SQL_MODE=@@SQL_MODE, SQL_MODE='%1'").arg(QLatin1String(kScriptSqlMode)), stSet, odbSet, false);
    use(QStringLiteral("START TRANSACTION"), stStatement, odbUnknown, false);

    // The cut sort prefixes of a keyless table are 64 KB long (the default max_sort_length is
    // 1 KB); rows out of the agreed order are still caught by the merge's order check.
    SessionSettings masterSession(DBCConnectionMaster, sortBuffer), targetSession(DBCConnectionTarget, sortBuffer);
    TMyQuery qm(DBCConnectionMaster), qt(DBCConnectionTarget);
    for (TMyQuery* q : {&qm, &qt}) {
        q->SetParamCheck(false);
        q->SetFetchAll(false);
        q->SetUniDirectional(true);
    }
    // Row counts for the progress events, only when somebody listens.
    int masterCount = 1, targetCount = 1;
    if (OnProgressUpdateMaster || OnProgressUpdateTarget) {
        auto count = [](TMyConnection* c, const QString& sql) {
            const qint64 n = selectRows(c, sql).value(0).value(0).toLongLong();
            return int(std::clamp<qint64>(n, 1, INT_MAX));
        };
        QString countMaster = QStringLiteral("Select count(*) from ") + MySQLQuoteIdent(TableNameMaster);
        QString countTarget = QStringLiteral("Select count(*) from ") + MySQLQuoteIdent(TableNameTarget);
        if (OnGetCountSQL)
            OnGetCountSQL(countMaster, countTarget);
        masterCount = count(DBCConnectionMaster, countMaster);
        targetCount = count(DBCConnectionTarget, countTarget);
        if (OnProgressUpdateMaster)
            OnProgressUpdateMaster(nullptr, 0, masterCount);
        if (OnProgressUpdateTarget)
            OnProgressUpdateTarget(nullptr, 0, targetCount);
    }
    qm.SetSQL(selectMaster);
    qt.SetSQL(selectTarget);
    qm.Open();
    qt.Open();
    QueryRowSource ms(qm, int(names.size())), ts(qt, int(names.size()));
    TDataMerge merge(TableNameTarget, m_columns);
    merge.AllowInsert = AllowInsert;
    merge.AllowUpdate = AllowUpdate;
    merge.AllowDelete = AllowDelete;
    merge.OnCompareFields = OnCompareFields;
    merge.OnGetDataValue = OnGetDataValue;
    merge.Formats = TValueFormats::From(ScriptOptions);
    if (OnProgressUpdateMaster || OnProgressUpdateTarget) {
        merge.OnProgress = [&](qint64 masterRows, qint64 targetRows) {
            if (OnProgress)
                OnProgress(masterRows, targetRows);
            if (OnProgressUpdateMaster)
                OnProgressUpdateMaster(nullptr, int(std::min<qint64>(masterRows, INT_MAX)), masterCount);
            if (OnProgressUpdateTarget)
                OnProgressUpdateTarget(nullptr, int(std::min<qint64>(targetRows, INT_MAX)), targetCount);
        };
    } else {
        merge.OnProgress = OnProgress;
    }
    // EXECUTE IMMEDIATE, which the written check needs, exists on MariaDB from 10.2.3 only; on
    // other servers the immediate apply still checks the rows each statement affected.
    const bool rowChecks = DBCConnectionTarget && DBCConnectionTarget->ServerVersion().contains(
                                                      QLatin1String("MariaDB"), Qt::CaseInsensitive) &&
                           DBCConnectionTarget->ServerVersionNumber() >= 100203;
    // The immediate apply reads each row it changes or deletes again, locked, and goes on only
    // when the row is still as compared: another client's change is never mixed with the master's.
    merge.WantRowCondition = UpdateImmediately;
    merge.Run(ms, ts, [&](const QString& sql, TStatType type, TDbOperation op) {
        if (UpdateImmediately && !merge.RowCondition.isEmpty() && (type == stUpdate || type == stDelete))
            spool.add(QStringLiteral("SELECT 1 FROM %1 WHERE %2 FOR UPDATE")
                          .arg(MySQLQuoteIdent(TableNameTarget), merge.RowCondition));
        if (!use(sql, type, op, true))
            return false;
        // A row another client deleted meanwhile fails the table's transaction, naming the row.
        if (rowChecks && type == stDelete)
            use(RowCheckStatement(sql), stSet, odbSet, false);
        if (rowChecks && type == stUpdate)
            for (const QString& check : UpdateRowCheckStatements(TableNameTarget, merge.UpdateCondition))
                use(check, stSet, odbSet, false);
        // The immediate apply's own check, run when the UPDATE changed nothing: the row's count.
        if (UpdateImmediately && type == stUpdate)
            spool.add(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 FOR UPDATE")
                          .arg(MySQLQuoteIdent(TableNameTarget), merge.UpdateCondition));
        return true;
    });
    qm.Close();
    qt.Close();
    use(QStringLiteral("COMMIT"), st_Commit, odbCommit, false);
    use(QStringLiteral("SET FOREIGN_KEY_CHECKS=@OLD_FOREIGN_KEY_CHECKS"), stSet, odbSet, false);
    use(QStringLiteral("SET TIME_ZONE=@OLD_TIME_ZONE"), stSet, odbSet, false);
    use(QStringLiteral("SET SQL_MODE=@OLD_SQL_MODE"), stSet, odbSet, false);

    if (UpdateImmediately && spool.count() > 0) {
        // The target session's sql_mode (zero dates, backslash escapes) and UTC for TIMESTAMP.
        std::unique_ptr<TMyConnection> apply = DBCConnectionTarget->CreateCopy();
        apply->Open();
        apply->ExecSQL(QStringLiteral("SET NAMES utf8mb4"));
        apply->ExecSQL(QStringLiteral("SET SESSION FOREIGN_KEY_CHECKS=0, time_zone='+00:00', sql_mode='%1'")
                           .arg(QLatin1String(kScriptSqlMode)));
        apply->StartTransaction();
        try {
            // An UPDATE that changed nothing found a row the target already held as the master's
            // (CHAR blanks, a number written as text): only a row that is gone is a conflict.
            QString unchangedUpdate;
            bool rowChanged = false;
            spool.replay([&](const QString& sql) {
                if (sql.startsWith(QLatin1String("SELECT 1 FROM "))) {
                    rowChanged = selectRows(apply.get(), sql).size() != 1;
                    return;
                }
                if (rowChanged)
                    throw EStep(QStringLiteral("The target row was deleted or changed by another client; nothing of "
                                               "table %1 was applied.\r\n%2").arg(TableNameTarget, StatementExcerpt(sql)));
                if (sql.startsWith(QLatin1String("SELECT COUNT(*)"))) {
                    if (!unchangedUpdate.isEmpty() && selectRows(apply.get(), sql).value(0).value(0) != QLatin1String("1"))
                        throw EStep(QStringLiteral("The target row was deleted or changed by another client; nothing of "
                                                   "table %1 was applied.\r\n%2").arg(TableNameTarget, unchangedUpdate));
                    unchangedUpdate.clear();
                    return;
                }
                if (BeforeOpen)
                    BeforeOpen(sql);
                quint64 affected = 0;
                try {
                    affected = apply->ExecSQL(sql);
                } catch (const EDatabaseError& e) {
                    // The server's reason names the column; the statement names the row.
                    throw EStep(QStringLiteral("%1; nothing of table %2 was applied.\r\n%3")
                                    .arg(e.Message(), TableNameTarget, StatementExcerpt(sql)));
                }
                if (sql.startsWith(QLatin1String("UPDATE")) && affected == 0)
                    unchangedUpdate = sql;
                else if ((sql.startsWith(QLatin1String("DELETE")) || sql.startsWith(QLatin1String("UPDATE"))) && affected != 1)
                    throw EStep(QStringLiteral("The target row was deleted or changed by another client; nothing of "
                                               "table %1 was applied.\r\n%2").arg(TableNameTarget, sql));
            });
            apply->Commit();
        } catch (...) {
            apply->Rollback();
            RecInserted = RecUpdated = RecDeleted = 0;
            throw;
        }
    }
    RecEqual = merge.RecEqual;
    RecInserted = merge.RecInserted;
    RecUpdated = merge.RecUpdated;
    RecDeleted = merge.RecDeleted;
    if (useBlobs && !blobs.Close())
        throw EStep(blobs.ErrorString());
    if (script && !script->commit())
        throw EStep(QStringLiteral("Cannot write the script file %1: %2").arg(ScriptFileName, script->errorString()));
    DoLogNextLine(QStringLiteral("Equal: %1, Inserted: %2, Updated: %3, Deleted: %4, All: %5.")
                      .arg(RecEqual).arg(RecInserted).arg(RecUpdated).arg(RecDeleted)
                      .arg(RecEqual + RecInserted + RecUpdated + RecDeleted));
    return true;
}
