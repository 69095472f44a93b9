/*
 * Runs a query's text on a connection and serves its rows through a cursor, read whole or block by
 * block while the server still sends them. SetSQL scans the text for macros and parameters,
 * FinalSQL writes their values into it, and Open picks between executeFinal, which reads the whole
 * answer on the session, and a stream kept in res or stmt. The stream belongs to a second
 * connection or to the session itself, and the cursor methods pull rows from it through FetchMore
 * and readBlock. At its end finishStream releases the connection; Close gives a stream up early
 * through dropStream.
 */
#include "driver/MyQuery.h"

#include "driver/BinaryRows.h"
#include "driver/MyConnection.h"
#include "driver/MyConnectionPrivate.h"
#include "driver/MySQLText.h"
#include "driver/RowStore.h"

#include <mysql.h>

#include <atomic>
#include <cmath>
#include <sys/socket.h>

// A stream is open while res or stmt is set, not both. Its rows come from fetchConn or, with
// onSession, from conn's own handle. cur indexes only the rows held; adding base gives the place
// in the whole result.
struct TMyQuery::Private {
    TMyQuery* q = nullptr;
    TMyConnection* conn = nullptr;
    QString sql;
    bool paramCheck = true;
    TParams params;
    TMacros macros;
    bool prepared = false;
    bool fetchAll = true;
    // Rows per block. SetFetchRows keeps it positive, because readBlock takes zero or less as
    // "read to the end".
    int fetchRows = 1000;
    bool uniDirectional = false;
    TMyQueryOptions options;
    bool errorEvent = true;
    // Atomic, so another thread can ask for it while the statement is running.
    std::atomic<quint64> serverThread{0};  // server thread of the statement in flight
    int moreResultSets = 0;                // result sets with rows read and dropped after the first

    bool active = false;
    TFields fields;
    std::vector<TFieldDesc> descs;
    RowStore rows;
    // -1 means there is no current row.
    int cur = -1;
    bool eof = true;
    bool bof = true;
    quint64 rowsAffected = 0;
    quint64 insertId = 0;
    unsigned int warnings = 0;
    TWireCharset charset;  // the character set the rows arrived in
    std::vector<TWireCharset> columnCharsets;  // per column, when results came unconverted

    // fetch on demand
    std::unique_ptr<TMyConnection> fetchConn;
    // An unbuffered result: its rows are still on the wire, so the handle can run no other
    // statement until they are read or the result is freed.
    MYSQL_RES* res = nullptr;
    // or binary rows of a prepared statement
    MYSQL_STMT* stmt = nullptr;
    std::unique_ptr<TBinaryRows> binary;
    MYSQL_STMT* orphan = nullptr;  // let go of with its closed handle, freed later
    bool readBinary = false;       // the last Open read binary rows
    // Set once no more rows will come. CanFetchMore is false from then on, even before the result
    // is freed.
    bool streamEnded = false;
    // forward-only reading
    bool forward = false;    // rows passed are dropped
    // With base 1000 and cur 4 the cursor is on record 1005.
    int base = 0;            // rows dropped so far (the first held row's number)
    bool borrowRows = false; // the next row read is held where the connection received it
    bool onSession = false;  // the rows arrive on the session's own handle

    TMyConnection::Private* cd() const { return conn->d_func(); }
    void resetResult();
    void setupFields(MYSQL_RES* result, TMyConnection::Private* from);
    bool readBlock(MYSQL* m, int count, int* read);
    bool openBinary(TMyConnection::Private* fd, const QString& sql, bool onSession);
    EMyError streamError(TMyConnection::Private* fd) const;
    void closeStatement();
    void orphanStatement();
    void freeOrphan();
    void finishStream();
    void dropStream();
    void abandonSessionStream();
    void requireBackward() const;
    // Takes a row number counted from 0 over the whole result: with base 1000 and 500 rows held,
    // 1000 to 1499 qualify.
    bool held(int row) const { return row >= base && row < base + rows.count(); }
    QString literal(const TParam& p) const;
    void positionAfterOpen();
    void requireConnection() const;
    void openConnection();
};

namespace {

// Picks the field type from the server's type, then lets flags, length and two query options
// refine it. Integer types are widened where the unsigned range would not fit the signed type of
// the same size.
TFieldType mapType(const TFieldDesc& d, const TMyQueryOptions& o)
{
    const bool bin = d.IsBinary();
    switch (d.MySQLType) {
    case TMySQLType::Tiny:
        // Length 1 is TINYINT(1), which is what MySQL makes of a BOOLEAN column. Without the
        // option it stays a number.
        return (o.EnableBoolean && d.Length == 1) ? ftBoolean : ftSmallint;
    case TMySQLType::Short:
        return d.IsUnsigned() ? ftWord : ftSmallint;
    case TMySQLType::Year:
        return ftSmallint;
    case TMySQLType::Int24:
        // Needs no unsigned case: the largest unsigned 24-bit value, 16777215, fits a signed
        // 32-bit integer.
        return ftInteger;
    case TMySQLType::Long:
        // An unsigned value can reach 4294967295, which is past the signed 32-bit range.
        return d.IsUnsigned() ? ftLargeint : ftInteger;
    case TMySQLType::LongLong:
    case TMySQLType::Bit:
        return ftLargeint;
    case TMySQLType::Float:
    case TMySQLType::Double:
        return ftFloat;
    case TMySQLType::Decimal:
    case TMySQLType::NewDecimal:
        // Kept as decimal digits, since a double would round long values.
        return ftFMTBcd;
    case TMySQLType::Date:
    case TMySQLType::NewDate:
        return ftDate;
    case TMySQLType::Time:
        return ftTime;
    case TMySQLType::DateTime:
        return ftDateTime;
    case TMySQLType::Timestamp:
        return ftTimeStamp;
    case TMySQLType::String:
        return bin ? ftBytes : ftString;
    case TMySQLType::VarChar:
    case TMySQLType::VarString:
        return bin ? ftVarBytes : ftString;
    case TMySQLType::TinyBlob:
    case TMySQLType::MediumBlob:
    case TMySQLType::LongBlob:
    case TMySQLType::Blob:
    case TMySQLType::Json:
        // Text and binary columns share these wire types, so only IsBinary tells them apart;
        // LongStrings then chooses between a string and a memo for the text ones.
        return bin ? ftBlob : (o.LongStrings ? ftString : ftMemo);
    case TMySQLType::Geometry:
        return ftBlob;
    case TMySQLType::Enum:
    case TMySQLType::Set:
    case TMySQLType::Null:
        return ftString;
    }
    // Reached for a type number without a case above: setupFields casts the library's number
    // without checking it.
    return ftUnknown;
}

} // namespace

void TMyQuery::Private::requireConnection() const
{
    if (!conn)
        throw EDatabaseError(QStringLiteral("Connection is not defined"));
}

// Opens the connection only when it is closed. With errorEvent off, the session's handler is taken
// away for the time of the call.
void TMyQuery::Private::openConnection()
{
    if (conn->Connected())
        return;
    if (errorEvent) {
        conn->Open();
        return;
    }
    // Silent queries keep the session's error handler out of their own connect failure too.
    struct Restore {
        TMyConnection* c;
        TMyErrorEvent e;
        // Runs when Open throws as well, so the handler comes back on either way out.
        ~Restore() { c->OnError = e; }
    } restore{conn, conn->OnError};
    // Must come after the guard has copied the handler, or there would be nothing to put back.
    conn->OnError = nullptr;
    conn->Open();
}

// Back to "no rows, not active". It does not touch res, stmt or fetchConn, so an open stream has
// to be dropped first. rowsAffected, insertId and warnings keep their values.
void TMyQuery::Private::resetResult()
{
    freeOrphan();
    fields.Clear();
    descs.clear();
    columnCharsets.clear();
    rows.clear();
    cur = -1;
    eof = true;
    bof = true;
    active = false;
    streamEnded = false;
    forward = false;
    base = 0;
}

// Builds the column descriptions, the fields and the converters from a result's metadata. `from`
// is the connection the result arrived on, which may be the second one, because names must be
// decoded in that connection's results set.
void TMyQuery::Private::setupFields(MYSQL_RES* result, TMyConnection::Private* from)
{
    const unsigned int n = mysql_num_fields(result);
    MYSQL_FIELD* f = mysql_fetch_fields(result);
    descs.clear();
    descs.reserve(n);
    for (unsigned int i = 0; i < n; ++i) {
        TFieldDesc d;
        d.Name = from->decode(f[i].name, qsizetype(f[i].name_length));
        d.OrgName = from->decode(f[i].org_name, qsizetype(f[i].org_name_length));
        d.TableName = from->decode(f[i].table, qsizetype(f[i].table_length));
        d.OrgTable = from->decode(f[i].org_table, qsizetype(f[i].org_table_length));
        d.DatabaseName = from->decode(f[i].db, qsizetype(f[i].db_length));
        d.MySQLType = TMySQLType(int(f[i].type));
        d.Flags = f[i].flags;
        d.CharsetNr = f[i].charsetnr;
        d.Length = f[i].length;
        d.Decimals = f[i].decimals;
        d.DataType = mapType(d, options);
        descs.push_back(d);
    }
    fields.Clear();
    for (unsigned int i = 0; i < n; ++i)
        fields.Add(std::make_unique<TField>(q, int(i), descs[i]));
    // Done before readBlock puts the first row into the store.
    rows.setColumnCount(int(n));
    charset = from->results;
    columnCharsets.clear();
    if (from->rawResults) {
        // The server sends each column in its own character set.
        columnCharsets.reserve(n);
        // Number 63, a number the library does not know and a set without a converter end the same
        // way, with a default TWireCharset for that column.
        for (unsigned int i = 0; i < n; ++i) {
            const MARIADB_CHARSET_INFO* info =
                f[i].charsetnr == 63 ? nullptr : mariadb_get_charset_by_nr(f[i].charsetnr);
            TWireCharset own = info ? TWireCharset::ForName(QString::fromLatin1(info->csname))
                                    : TWireCharset();
            columnCharsets.push_back(own.IsValid() ? own : TWireCharset());
        }
    }
}

// Moves up to count rows from the open stream into the store; zero or less reads to the end. On
// failure it returns false, keeps the rows already stored and still reports their number. In the
// text path, if exactly 1000 rows were left and 1000 are asked for, the end is not noticed yet:
// the next call reads 0 rows and sets streamEnded.
bool TMyQuery::Private::readBlock(MYSQL* m, int count, int* read)
{
    if (stmt) {
        int got = 0;
        bool ended = false;
        const bool ok = binary->Read(rows, count, &got, &ended);
        if (read)
            *read = got;
        if (ended)
            streamEnded = true;
        return ok;
    }
    // Reading on moves the connection's buffer: a row held there is copied first.
    rows.keepBorrowed();
    int got = 0;
    while (count <= 0 || got < count) {
        MYSQL_ROW row = mysql_fetch_row(res);
        if (!row) {
            // mysql_fetch_row returns null both at the end and on an error; only the error number
            // tells which it was.
            if (mysql_errno(m) != 0) {
                if (read)
                    *read = got;
                return false;
            }
            streamEnded = true;
            break;
        }
        // A borrowed row points into the library's own memory and lasts until the next read, so
        // this is used only when Advance reads one row at a time. Otherwise the row is copied.
        if (borrowRows)
            rows.borrow(row, mysql_fetch_lengths(res));
        else
            rows.append(row, mysql_fetch_lengths(res));
        ++got;
    }
    if (read)
        *read = got;
    return true;
}

// Called when the stream has run out: frees the result and releases the connection, while the rows
// held stay readable. rowsAffected becomes the rows read, dropped ones included.
void TMyQuery::Private::finishStream()
{
    // Must come before the result is freed, because a borrowed row lives in memory that goes with
    // it.
    rows.keepBorrowed();
    if (res) {
        mysql_free_result(res);
        res = nullptr;
    }
    closeStatement();
    if (onSession) {
        TMyConnection::Private* c = cd();
        // Cleared first, because the session counts as streaming for as long as this hook is set.
        c->abandonStream = nullptr;
        onSession = false;
        c->drainPending();
        rowsAffected = quint64(base + rows.count());
    }
    if (fetchConn) {
        TMyConnection::Private* fd = fetchConn->d_func();
        // The connection may be used for another statement, so nothing may be left pending on it.
        fd->drainPending();
        rowsAffected = quint64(base + rows.count());
        if (conn && conn->Connected())
            cd()->giveBackFetchConnection(std::move(fetchConn));
        // Empty already when the connection was handed back. When the session is closed there is
        // nobody to give it to, and it is destroyed here.
        fetchConn.reset();
    }
    rows.squeeze();
}

// Gives a stream up before its end. The session must stay usable, so its remaining rows are read
// out; a second connection is cut off instead, which costs the same however many rows are left.
// With no stream open it changes nothing on a connection.
void TMyQuery::Private::dropStream()
{
    rows.keepBorrowed();
    if (onSession) {
        // The session must be free again: its unread rows are read and dropped.
        TMyConnection::Private* c = cd();
        c->abandonStream = nullptr;
        onSession = false;
        if (res) {
            // Freeing an unbuffered result that still has its handle makes the library read the
            // remaining rows first, which is wanted here.
            mysql_free_result(res);
            res = nullptr;
            c->drainPending();
        }
        if (stmt) {
            closeStatement();  // reads and drops the unread rows
            c->drainPending();
        }
        return;
    }
    if (res) {
        // Unread rows are not read: the second connection is simply closed.
        res->handle = nullptr;
        // With the handle cleared this only frees memory; otherwise the library would read the
        // rest of the result first.
        mysql_free_result(res);
        res = nullptr;
    }
    if (fetchConn) {
        // With the socket shut down first, whatever the close still tries to send or read ends at
        // once instead of waiting for the server.
        if (st_mysql* m = fetchConn->d_func()->mysql) {
            const int fd = int(mysql_get_socket(m));
            if (fd >= 0)
                ::shutdown(fd, SHUT_RDWR);
        }
        fetchConn.reset();
    }
    // Its connection is closed by now (unread rows unread): this only frees it.
    closeStatement();
}

// On a live handle this talks to the server and discards unread rows. When the handle may be
// broken or is about to be closed, orphanStatement is used instead.
void TMyQuery::Private::closeStatement()
{
    if (!stmt)
        return;
    mysql_stmt_close(stmt);
    stmt = nullptr;
    // Released after the statement, which was bound to it until the close.
    binary.reset();
}

// Moves the statement out of stmt, so CanFetchMore no longer sees a stream and closeStatement
// cannot close it a second time. There is room for one, hence the earlier one is freed first.
void TMyQuery::Private::orphanStatement()
{
    // Closing the statement now would talk to the server: it is freed once its handle is closed.
    freeOrphan();
    orphan = stmt;
    stmt = nullptr;
    binary.reset();
}

void TMyQuery::Private::freeOrphan()
{
    if (orphan) {
        mysql_stmt_close(orphan);  // its handle was closed: nothing is sent
        orphan = nullptr;
    }
}

// Prepared-statement calls leave their error on the statement, so that is looked at first and the
// handle second. Call it before either is closed, since the error goes with them.
EMyError TMyQuery::Private::streamError(TMyConnection::Private* fd) const
{
    if (stmt && mysql_stmt_errno(stmt) != 0) {
        // As the text path words it: the server's message in the session's set, passwords masked.
        const char* message = mysql_stmt_error(stmt);
        const QString text = MySQLText::MaskPasswordsInMessage(
            fd->decode(message, qsizetype(qstrlen(message))), fd->statementText());
        return EMyError(int(mysql_stmt_errno(stmt)), text, QString::fromLatin1(mysql_stmt_sqlstate(stmt)),
                        fd->failedStatement);
    }
    return fd->lastError(fd->mysql);
}

// Tries to read the statement as binary rows. False means nothing was executed and the caller can
// still use the text path; once executed, a failure throws instead. The onSession parameter hides
// the member of that name, which Open sets only afterwards.
bool TMyQuery::Private::openBinary(TMyConnection::Private* fd, const QString& sql, bool onSession)
{
    // Only where the statement is sure to run once and give what the text path would: a live
    // native connection (the HTTP tunnel offers no prepared statements), nothing streaming on
    // it, a statement that changes no settings.
    MYSQL* m = fd->mysql;
    if (!m || fd->q->Options().Protocol == mpHttp || fd->abandonStream || fd->deadBeforeSend())
        return false;
    unsigned long capabilities = 0;
    if (mariadb_get_infov(m, MARIADB_CONNECTION_SERVER_CAPABILITIES, &capabilities) != 0 ||
        !(capabilities & CLIENT_PS_MULTI_RESULTS))
        return false;
    if (MySQLText::ChangesCharset(sql) || MySQLText::ChangesSessionSettings(sql))
        return false;
    const QByteArray bytes = fd->encode(sql);
    MYSQL_STMT* s = mysql_stmt_init(m);
    if (!s)
        return false;
    // Preparing runs nothing: whatever the server refuses here goes the text way, which reports
    // a real error as it always has.
    if (mysql_stmt_prepare(s, bytes.constData(), (unsigned long)bytes.size()) != 0 ||
        mysql_stmt_param_count(s) != 0 || mysql_stmt_field_count(s) == 0) {
        // Also reached when the statement prepared well but has placeholders left, which nothing
        // here binds, or returns no columns.
        mysql_stmt_close(s);
        return false;
    }
    MYSQL_RES* meta = mysql_stmt_result_metadata(s);
    // Column types are checked before the execution, while the text path can still take over.
    const bool readable = TBinaryRows::CanRead(meta);
    if (meta)
        mysql_free_result(meta);
    if (!readable) {
        mysql_stmt_close(s);
        return false;
    }

    fd->noteStatement(&sql, nullptr, mfExecute);
    // Otherwise streamError could report the statement number left by an earlier batch.
    fd->failedStatement = -1;
    resetResult();
    stmt = s;
    readBinary = true;
    bool ok = mysql_stmt_execute(s) == 0;
    if (ok) {
        // The server describes the columns again when it executes, so the fields and the binding
        // are made from this answer and not from the one checked above.
        meta = mysql_stmt_result_metadata(s);
        ok = meta != nullptr;
        if (ok) {
            setupFields(meta, fd);
            binary = std::make_unique<TBinaryRows>();
            ok = binary->Bind(s, meta);
            mysql_free_result(meta);
        }
        int read = 0;
        if (ok)
            ok = readBlock(m, fetchRows, &read);
    }
    if (ok)
        return true;
    // Reported once, as the text path reports it; the statement is never sent again.
    const EMyError error = streamError(fd);
    // On a lost session the order matters: the statement is set aside, lostWhileReading deals with
    // the handle, and only then is the statement freed.
    if (error.IsConnectionLost()) {
        if (onSession) {
            orphanStatement();
            fd->lostWhileReading();
            freeOrphan();
        }
        // On the fetch connection the statement is freed once that connection is closed.
    } else {
        closeStatement();
        fd->drainPending();
    }
    // Off the session no event is raised here: Open catches this error and raises it through the
    // user's connection, so the handler sees it once.
    fd->raise(error, onSession && errorEvent);
}

// Called through the abandonStream hook and by FetchMore after a failed read. The rows already
// held stay readable, and streamEnded keeps the cursor from asking for more.
void TMyQuery::Private::abandonSessionStream()
{
    // The session's handle is about to be closed or replaced: the result lets go of it unread.
    rows.keepBorrowed();
    if (res) {
        res->handle = nullptr;
        mysql_free_result(res);
        res = nullptr;
    }
    if (stmt)
        orphanStatement();
    onSession = false;
    streamEnded = true;
    rowsAffected = quint64(base + rows.count());
}

void TMyQuery::Private::requireBackward() const
{
    if (forward)
        throw EDatabaseError(QStringLiteral("Operation not allowed on a unidirectional dataset"));
}

// Writes one parameter value as SQL text. Types without a case of their own go through the
// connection's quoting, so conn must be set.
QString TMyQuery::Private::literal(const TParam& p) const
{
    const QVariant v = p.Value();
    if (v.isNull())
        return QStringLiteral("NULL");
    switch (v.typeId()) {
    case QMetaType::Bool:
        return v.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::Char:
    case QMetaType::SChar:
        return QString::number(v.toLongLong());
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::UShort:
    case QMetaType::UChar:
        return QString::number(v.toULongLong());
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = v.toDouble();
        // SQL has no literal for infinity or NaN.
        if (!std::isfinite(d))
            return QStringLiteral("NULL");
        // Seventeen significant digits are enough to read the same double back: 0.1 is written as
        // 0.10000000000000001.
        return QString::number(d, 'g', 17);
    }
    case QMetaType::QByteArray: {
        const QByteArray b = v.toByteArray();
        if (b.isEmpty())
            return QStringLiteral("''");
        // Hex needs no escaping whatever the bytes or the character set are: the bytes 00 and 27
        // become X'0027'.
        return QStringLiteral("X'") + QString::fromLatin1(b.toHex()) + u'\'';
    }
    case QMetaType::QDate:
        return u'\'' + v.toDate().toString(Qt::ISODate) + u'\'';
    case QMetaType::QTime:
        return u'\'' + v.toTime().toString(QStringLiteral("HH:mm:ss.zzz")) + u'\'';
    case QMetaType::QDateTime:
        return u'\'' + v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")) + u'\'';
    default:
        return conn->QuoteString(v.toString());
    }
}

// Stands on the first row with bof still true. For an empty result cur is -1 and both eof and bof
// are true.
void TMyQuery::Private::positionAfterOpen()
{
    active = true;
    cur = rows.count() > 0 ? 0 : -1;
    eof = rows.count() == 0;
    bof = true;
}

// ----------------------------------------------------------------------------------------------

TMyQuery::TMyQuery(TMyConnection* connection) : d(std::make_unique<Private>())
{
    d->q = this;
    SetConnection(connection);
}

TMyQuery::~TMyQuery()
{
    // Also clears the session's hook, which holds a bare pointer to this object's state and must
    // not outlive it.
    d->dropStream();
    d->freeOrphan();
}

TMyConnection* TMyQuery::Connection() const { return d->conn; }

// Closes first, because an open stream belongs to the old connection. The two options are copied
// over what the query had, and later changes to the connection's options do not reach it.
void TMyQuery::SetConnection(TMyConnection* connection)
{
    Close();
    d->conn = connection;
    if (connection) {
        d->options.LongStrings = connection->Options().LongStrings;
        d->options.EnableBoolean = connection->Options().EnableBoolean;
    }
}

QString TMyQuery::SQL() const { return d->sql; }

// Closes the query and rescans the text. The escape rule is the one in force on the session now;
// FinalSQL asks for it again when the text is built.
void TMyQuery::SetSQL(const QString& sql)
{
    Close();
    d->sql = sql;
    d->prepared = false;
    // Quotes end where the session's server ends them (NO_BACKSLASH_ESCAPES follows the mode).
    const bool backslashes = !(d->conn && d->conn->NoBackslashEscapes());
    d->macros.Scan(sql, backslashes);
    if (d->paramCheck) {
        QStringList names;
        // Scans the text with its macros unexpanded, so a parameter that only a macro's value
        // brings in gets no entry here.
        for (const MySQLText::Ref& r : MySQLText::ScanParams(sql, backslashes))
            names << r.Name;
        d->params.Rebuild(names);
    } else {
        d->params.Clear();
    }
}

// Each call closes the query and scans the whole text again, so a long statement is cheaper to set
// in one go.
void TMyQuery::AddSQL(const QString& line)
{
    SetSQL(d->sql.isEmpty() ? line : d->sql + u'\n' + line);
}

bool TMyQuery::ParamCheck() const { return d->paramCheck; }

void TMyQuery::SetParamCheck(bool on)
{
    // The text is set again so that Params is rebuilt or emptied to match; this closes an open
    // query.
    d->paramCheck = on;
    SetSQL(d->sql);
}

TParams& TMyQuery::Params() { return d->params; }
TParam& TMyQuery::ParamByName(const QString& name) { return d->params.ParamByName(name); }
TParam* TMyQuery::FindParam(const QString& name) { return d->params.FindParam(name); }
TMacros& TMyQuery::Macros() { return d->macros; }
TMacro& TMyQuery::MacroByName(const QString& name) { return d->macros.MacroByName(name); }
TMacro* TMyQuery::FindMacro(const QString& name) { return d->macros.FindMacro(name); }

// Expands the macros first and then looks for parameters in the expanded text, because the
// positions found by SetSQL no longer fit it. `used` and `replacements` run in step, one entry for
// each reference replaced.
QString TMyQuery::FinalSQL() const
{
    const bool backslashes = !(d->conn && d->conn->NoBackslashEscapes());
    const QString text = d->macros.Count() ? d->macros.Expand(d->sql, backslashes) : d->sql;
    if (!d->paramCheck)
        return text;
    const QList<MySQLText::Ref> refs = MySQLText::ScanParams(text, backslashes);
    QList<MySQLText::Ref> used;
    QStringList replacements;
    for (const MySQLText::Ref& r : refs) {
        const TParam* p = d->params.FindParam(r.Name);
        if (!p)
            continue;  // a reference brought in by a macro value stays as written
        used << r;
        // literal quotes through the connection, so without one a value other than NULL goes in as
        // quoted text, numbers too.
        replacements << (d->conn ? d->literal(*p)
                                 : (p->IsNull() ? QStringLiteral("NULL")
                                                : MySQLText::QuoteString(p->AsString())));
    }
    return MySQLText::ReplaceParams(text, used, replacements, backslashes);
}

// Sends nothing to the server: it only checks for a connection and sets the flag. Open and Execute
// do not look at the flag.
void TMyQuery::Prepare()
{
    d->requireConnection();
    d->prepared = true;
}

void TMyQuery::UnPrepare() { d->prepared = false; }
bool TMyQuery::Prepared() const { return d->prepared; }
bool TMyQuery::FetchAll() const { return d->fetchAll; }

void TMyQuery::SetFetchAll(bool on)
{
    // An open result was read under the other setting, so a change closes it.
    if (on != d->fetchAll)
        Close();
    d->fetchAll = on;
}

int TMyQuery::FetchRows() const { return d->fetchRows; }
void TMyQuery::SetFetchRows(int rows) { d->fetchRows = rows > 0 ? rows : 1000; }
bool TMyQuery::UniDirectional() const { return d->uniDirectional; }
// Takes effect at the next Open, which copies it into forward; a result already open keeps its way
// of reading.
void TMyQuery::SetUniDirectional(bool on) { d->uniDirectional = on; }
TMyQueryOptions& TMyQuery::Options() { return d->options; }
bool TMyQuery::ErrorEvent() const { return d->errorEvent; }
quint64 TMyQuery::ServerThreadId() const { return d->serverThread.load(); }
int TMyQuery::MoreResultSets() const { return d->moreResultSets; }
void TMyQuery::SetErrorEvent(bool on) { d->errorEvent = on; }

// Rows are read on demand only for a reading SELECT or WITH with FetchAll off. If a second
// connection would give the same answer, the stream runs there; if not, a forward-only query
// streams on the session and other queries are read whole.
void TMyQuery::Open()
{
    Close();
    d->readBinary = false;
    d->requireConnection();
    if (d->sql.trimmed().isEmpty())
        throw EDatabaseError(QStringLiteral("No SQL statement provided"));
    TMyConnection::Private* cd = d->cd();
    d->openConnection();
    const QString sql = FinalSQL();
    // Only a SELECT (or WITH) that only reads is read on demand; anything else runs whole (the
    // first word is found without reading the whole text).
    const QString first = MySQLText::FirstKeyword(sql);
    if (first != QLatin1String("SELECT") && first != QLatin1String("WITH")) {
        executeFinal(sql, MySQLText::IsReadOnlyStatement(sql));
        return;
    }
    const bool rowsStatement = MySQLText::IsReadOnlyStatement(sql);
    if (d->fetchAll || !rowsStatement) {
        executeFinal(sql, rowsStatement);
        return;
    }
    // A second connection sees neither the uncommitted changes of an open transaction nor the
    // session's temporary tables or changed settings, so each of these keeps the statement on the
    // session.
    const bool elsewhere = !MySQLText::NeedsOwnSession(sql) && !d->conn->InTransaction() &&
                           !cd->mentionsTemporaryTable(sql) && !cd->settingsChanged;
    // Forward-only, a statement that must see the session's own state streams on the session.
    const bool onSession = !elsewhere && d->uniDirectional;
    const bool onDemand = elsewhere || onSession;
    if (!onDemand) {
        executeFinal(sql, rowsStatement);
        return;
    }
    try {
        // From here on fd is the connection that runs the statement and cd the user's own; they
        // are the same when streaming on the session.
        TMyConnection::Private* fd = cd;
        if (!onSession) {
            d->fetchConn = cd->takeFetchConnection();
            fd = d->fetchConn->d_func();
        }
        d->serverThread = fd->mysql ? quint64(mysql_thread_id(fd->mysql)) : 0;
        bool noResult = false;
        const bool binary = d->options.BinaryRows && d->uniDirectional && d->openBinary(fd, sql, onSession);
        if (!binary) {
            // Off the session the error event stays off, because the handler below raises the
            // error through the user's connection.
            fd->run(sql, clOpen, onSession && d->errorEvent, true, [&]() {
                d->resetResult();
                noResult = false;
                MYSQL* m = fd->mysql;
                // Leaves the rows on the wire for readBlock. A null result is an error when
                // columns were promised, otherwise the statement simply returned no rows.
                MYSQL_RES* r = mysql_use_result(m);
                if (!r) {
                    if (mysql_field_count(m) != 0)
                        return false;
                    noResult = true;
                    d->rowsAffected = quint64(mysql_affected_rows(m));
                    return true;
                }
                d->setupFields(r, fd);
                d->res = r;
                int read = 0;
                if (!d->readBlock(m, d->fetchRows, &read)) {
                    // Cleared before the free, so that dropStream in the handlers below cannot
                    // free the same result again.
                    d->res = nullptr;
                    mysql_free_result(r);
                    return false;
                }
                return true;
            });
        }
        d->insertId = 0;
        d->warnings = 0;
        if (noResult) {
            d->finishStream();
            return;
        }
        d->forward = d->uniDirectional;
        // The hook lets the session detach this read before its handle is closed or replaced. It
        // is set only once the opening has succeeded.
        if (onSession && (d->res || d->stmt)) {
            d->onSession = true;
            cd->abandonStream = [p = d.get()] { p->abandonSessionStream(); };
        }
        d->positionAfterOpen();
        d->rowsAffected = quint64(d->rows.count());
        // A result shorter than the first block frees its connection at once: 20 rows with a block
        // of 1000 end the stream in the first read.
        if (d->streamEnded)
            d->finishStream();
    } catch (const EMyError& e) {
        // The stream is let go before the error is raised, so a handler finds the query closed and
        // the connection free.
        d->dropStream();
        d->resetResult();
        if (onSession)
            throw;  // already through the session's error handler
        cd->raise(e, d->errorEvent);
    } catch (...) {
        d->dropStream();
        d->resetResult();
        throw;
    }
}

// The text, the parameters and RowsAffected are kept, so the count can still be read afterwards.
void TMyQuery::Close()
{
    d->dropStream();
    d->resetResult();
}

bool TMyQuery::Active() const { return d->active; }

void TMyQuery::SetActive(bool active)
{
    if (active)
        Open();
    else
        Close();
}

// Reads the whole answer on the session, whatever FetchAll says.
void TMyQuery::Execute()
{
    Close();
    d->requireConnection();
    if (d->sql.trimmed().isEmpty())
        throw EDatabaseError(QStringLiteral("No SQL statement provided"));
    d->openConnection();
    const QString sql = FinalSQL();
    executeFinal(sql, MySQLText::IsReadOnlyStatement(sql));
}

// Runs the text on the session and reads its whole answer. The first result with columns becomes
// the query's rows; later ones are read, counted in moreResultSets and dropped.
void TMyQuery::executeFinal(const QString& sql, bool readOnly)
{
    Close();
    TMyConnection::Private* cd = d->cd();
    bool got = false;
    quint64 affected = 0;
    d->serverThread = cd->mysql ? quint64(mysql_thread_id(cd->mysql)) : 0;
    cd->run(sql, clExecute, d->errorEvent, readOnly, [&]() {
        // Cleared inside the reader and not before run, so that a repeated attempt does not add to
        // what the first one collected.
        d->resetResult();
        got = false;
        affected = 0;
        d->moreResultSets = 0;
        MYSQL* m = cd->mysql;
        int status = 0;
        do {
            // An earlier statement of the batch may have changed the character sets, so the
            // converters are updated before this result's names and rows are taken.
            cd->followTrackedCharset();
            MYSQL_RES* r = mysql_use_result(m);
            if (r) {
                if (!got) {
                    d->setupFields(r, cd);
                    // Set only because readBlock fetches from it. It is cleared again on success
                    // and failure alike, so the query is not left with a stream.
                    d->res = r;
                    const bool ok = d->readBlock(m, 0, nullptr);
                    d->res = nullptr;
                    mysql_free_result(r);
                    if (!ok)
                        return false;
                    got = true;
                    affected = quint64(d->rows.count());
                } else {
                    ++d->moreResultSets;
                    // The next result cannot be asked for until these rows are off the wire. An
                    // error in between also ends the loop, hence the check after it.
                    while (mysql_fetch_row(r)) {
                    }
                    const bool bad = mysql_errno(m) != 0;
                    mysql_free_result(r);
                    if (bad)
                        return false;
                }
            } else if (mysql_field_count(m) != 0) {
                return false;
            } else if (!got) {
                // Stands until a result with rows arrives: an INSERT of 3 rows followed by a
                // SELECT of 5 gives 3 and then 5.
                affected = quint64(mysql_affected_rows(m));
            }
            // Zero means another result follows, -1 that there is none, and a positive value is an
            // error.
            status = mysql_next_result(m);
            if (status > 0)
                return false;
        } while (status == 0);
        return true;
    });
    d->rowsAffected = affected;
    d->insertId = cd->insertId;
    d->warnings = cd->warnings;
    cd->rowsAffected = affected;
    d->streamEnded = true;
    // A statement without a result set leaves the query inactive, even when it was started by
    // Open.
    if (got) {
        d->rows.squeeze();
        d->positionAfterOpen();
    }
}

// The cursor ends on the first row, not on the one it stood on.
void TMyQuery::Refresh()
{
    Close();
    Open();
}

quint64 TMyQuery::RowsAffected() const { return d->rowsAffected; }
quint64 TMyQuery::InsertId() const { return d->insertId; }
unsigned int TMyQuery::WarningCount() const { return d->warnings; }
int TMyQuery::FieldCount() const { return d->fields.Count(); }
TFields& TMyQuery::Fields() { return d->fields; }
const TFields& TMyQuery::Fields() const { return d->fields; }
TField& TMyQuery::FieldByName(const QString& name) const { return d->fields.FieldByName(name); }
TField* TMyQuery::FindField(const QString& name) const { return d->fields.FindField(name); }
QStringList TMyQuery::FieldNames() const { return d->fields.Names(); }

bool TMyQuery::Eof() const { return d->eof; }
bool TMyQuery::Bof() const { return d->bof; }
// Dropped rows count too, so a forward-only query read to its end does not look empty.
bool TMyQuery::IsEmpty() const { return d->base + d->rows.count() == 0; }

void TMyQuery::First()
{
    // A forward-only query may still go to its first row as long as none has been dropped.
    if (d->base > 0)
        d->requireBackward();
    d->cur = d->rows.count() > 0 ? 0 : -1;
    d->eof = d->rows.count() == 0;
    d->bof = true;
}

// Reads another block when the cursor is on the last row held. At the end only eof is set: the
// cursor stays on the last row, whose values remain readable.
void TMyQuery::Next()
{
    if (!d->active)
        return;
    if (d->cur + 1 >= d->rows.count() && CanFetchMore())
        FetchMore();
    if (d->cur + 1 < d->rows.count()) {
        ++d->cur;
        d->bof = false;
        d->eof = false;
    } else {
        d->eof = true;
    }
}

// Steps on and tells whether there is a current row. Open already stands on the first row, so that
// one must be handled before the first call. On a forward-only query the rows passed are let go,
// and pointers taken into them with them.
bool TMyQuery::Advance()
{
    if (!d->active)
        return false;
    if (!d->forward) {
        Next();
        return !d->eof;
    }
    if (d->cur + 1 < d->rows.count()) {
        // The next row was read already: the rows before it go.
        d->rows.dropBefore(d->cur + 1);
        // Grows by exactly what was dropped, so the record number goes up by one: base 0 and cur 0
        // (record 1) become base 1 and cur 0 (record 2).
        d->base += d->cur + 1;
        d->cur = 0;
        d->eof = false;
        d->bof = false;
        return true;
    }
    // Every held row goes: the one left is not needed again.
    const int held = d->rows.count();
    d->rows.dropBefore(held);
    d->base += held;
    // Unlike Next, running out here leaves no current row, and RecNo returns 0.
    d->cur = -1;
    d->eof = true;
    if (!CanFetchMore())
        return false;
    struct Borrow {
        bool& on;
        // Turns borrowing off even when FetchMore throws, so later block reads copy their rows
        // again.
        ~Borrow() { on = false; }
    } borrow{d->borrowRows};
    d->borrowRows = !d->stmt;
    // One row only, because a borrowed row lasts just until the next read.
    FetchMore(1);
    if (d->rows.count() == 0) {
        d->eof = true;
        return false;
    }
    d->cur = 0;
    d->eof = false;
    d->bof = false;
    return true;
}

void TMyQuery::Prior()
{
    // Refused on a forward-only query even when the row before is still held.
    d->requireBackward();
    if (d->cur > 0) {
        --d->cur;
        d->eof = false;
        d->bof = false;
    } else {
        d->bof = true;
    }
}

void TMyQuery::Last()
{
    if (d->forward) {
        // Each block read drops the one before: the cursor rides on the last row held.
        while (CanFetchMore()) {
            // Standing on the last row lets FetchMore drop the others, so memory stays near one
            // block however long the result is.
            d->cur = d->rows.count() - 1;
            FetchMore();
        }
    } else {
        FetchAllRows();
    }
    d->cur = d->rows.count() - 1;
    // True although the cursor stands on the last row, so a loop that runs until Eof does nothing
    // after this call.
    d->eof = true;
    d->bof = d->rows.count() == 0;
}

// Counts from 1 over the whole result, dropped rows included.
int TMyQuery::RecNo() const { return d->cur < 0 ? 0 : d->base + d->cur + 1; }

// A number outside the result is ignored without an error, though a forward-only query has by then
// passed the rows read on the way. Going back in a forward-only query throws.
void TMyQuery::SetRecNo(int recNo)
{
    if (d->forward) {
        if (recNo < RecNo())
            d->requireBackward();
        while (recNo > RecordCount() && CanFetchMore()) {
            d->cur = d->rows.count() - 1;
            FetchMore();
        }
        if (!d->held(recNo - 1))
            return;
        // From record number to index in the store: with base 999, record 1200 is at index 200.
        d->cur = recNo - 1 - d->base;
        d->eof = false;
        d->bof = false;
        return;
    }
    while (recNo > d->rows.count() && CanFetchMore())
        FetchMore();
    if (recNo < 1 || recNo > d->rows.count())
        return;
    d->cur = recNo - 1;
    d->eof = false;
    d->bof = false;
}

// Returns the steps really taken, negative when going back: MoveBy(-5) from the third row ends on
// the first and returns -2.
int TMyQuery::MoveBy(int distance)
{
    int moved = 0;
    while (distance > 0 && !Eof()) {
        const int before = d->cur;
        Next();
        if (d->cur == before)
            break;
        ++moved;
        --distance;
    }
    while (distance < 0 && d->cur > 0) {
        Prior();
        --moved;
        ++distance;
    }
    return moved;
}

// Counts the rows read so far, so it is the full size only once the stream has ended. A long
// result shows 1000 after Open with the default block.
int TMyQuery::RecordCount() const { return d->base + d->rows.count(); }

// Compares as text. A null value looks for a NULL column, and a NULL column matches no other
// value. A failed search leaves a forward-only query at its end, while other queries have then
// read the whole result.
bool TMyQuery::Locate(const QString& fieldName, const QVariant& value, bool caseInsensitive)
{
    const TField* f = FindField(fieldName);
    if (!f)
        throw EDatabaseError(QStringLiteral("Field '%1' not found").arg(fieldName));
    const QString wanted = value.toString();
    const Qt::CaseSensitivity cs = caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive;
    const auto matches = [&](int row) {
        return value.isNull() ? IsNull(row, f->Index())
                              : (!IsNull(row, f->Index()) &&
                                 StringValue(row, f->Index()).compare(wanted, cs) == 0);
    };
    if (d->forward) {
        // Rows passed are gone: the search runs from the current row on.
        while (d->cur >= 0 && !d->eof) {
            if (matches(RecNo() - 1))
                return true;
            Next();
        }
        return false;
    }
    // Starts at the first row, not the current one, and reads further blocks as it needs them.
    for (int row = 0;; ++row) {
        if (row >= d->rows.count()) {
            // A read can bring nothing, because the end may only be noticed by asking for more.
            if (!CanFetchMore() || FetchMore() == 0)
                return false;
        }
        if (matches(row)) {
            d->cur = row;
            d->eof = false;
            d->bof = row == 0;
            return true;
        }
    }
}

// True means only that the end has not been seen; the next read may still bring no row.
bool TMyQuery::CanFetchMore() const { return (d->res != nullptr || d->stmt != nullptr) && !d->streamEnded; }

// Adds the next block and returns its number of rows; zero or less asks for the usual block size.
// A failure raises after the stream has been let go, and the rows that had arrived stay in the
// store.
int TMyQuery::FetchMore(int count)
{
    if (!CanFetchMore())
        return 0;
    if (d->forward && d->cur > 0) {
        // Rows passed are dropped; the current one stays.
        d->rows.dropBefore(d->cur);
        // On row 1000 of a first block of 1000, base goes from 0 to 999 and cur from 999 to 0, so
        // the record number is still 1000.
        d->base += d->cur;
        d->cur = 0;
    }
    TMyConnection::Private* fd = d->onSession ? d->cd() : d->fetchConn->d_func();
    int read = 0;
    if (!d->readBlock(fd->mysql, count > 0 ? count : d->fetchRows, &read)) {
        // Taken before anything is closed, because the message lives in the statement or the
        // handle.
        const EMyError error = d->streamError(fd);
        if (d->onSession) {
            // This code takes the stream apart itself, so the session must not call back into it
            // meanwhile.
            fd->abandonStream = nullptr;
            if (!error.IsConnectionLost())
                d->closeStatement();  // the handle stays: the statement is closed on it now
            d->abandonSessionStream();
            if (error.IsConnectionLost()) {
                fd->lostWhileReading();
                d->freeOrphan();
            } else {
                // The session goes on being used, so whatever the failed statement left pending is
                // cleared before the error is raised.
                fd->drainPending();
            }
            fd->raise(error, d->errorEvent);
        }
        // After an error the second connection is closed and not handed back for reuse.
        d->dropStream();
        d->streamEnded = true;
        d->rowsAffected = quint64(RecordCount());
        if (d->cur < 0 && d->rows.count() > 0)
            d->cur = 0;
        d->cd()->raise(error, d->errorEvent);
    }
    d->rowsAffected = quint64(RecordCount());
    // Applies when there was no current row, as when Advance has let the held rows go: the cursor
    // moves onto the first row that came.
    if (d->eof && read > 0 && d->cur < 0) {
        d->cur = 0;
        d->eof = false;
    }
    // Done as soon as the end is seen, so the connection is free without waiting for Close.
    if (d->streamEnded)
        d->finishStream();
    return read;
}

// A forward-only query cannot keep its rows, so here it just runs to the last one.
void TMyQuery::FetchAllRows()
{
    if (d->forward) {
        Last();
        return;
    }
    // Asks for 1048576 rows at a time; a zero would make FetchMore fall back to the usual block
    // size.
    while (CanFetchMore())
        FetchMore(1 << 20);
}

// The value readers take row numbers counted from 0 over the whole result, so base is subtracted
// to find the row in the store.
bool TMyQuery::IsNull(int row, int col) const
{
    const char* data;
    qsizetype length;
    return !d->rows.value(row - d->base, col, &data, &length);
}

// Copies the bytes, so they outlive the row. NULL comes back as a null QByteArray.
QByteArray TMyQuery::RawValue(int row, int col) const
{
    const char* data;
    qsizetype length;
    if (!d->rows.value(row - d->base, col, &data, &length))
        return QByteArray();
    return QByteArray(data, length);
}

// Hands out pointers without copying. They may lead into the connection's own buffer, so use them
// before the cursor moves or more rows are read.
bool TMyQuery::RawData(int row, int col, const char** data, qsizetype* length) const
{
    return d->rows.value(row - d->base, col, data, length);
}

QString TMyQuery::StringValue(int row, int col) const
{
    const char* data;
    qsizetype length;
    if (!d->rows.value(row - d->base, col, &data, &length))
        return QString();
    return TField::ToString(d->descs[size_t(col)], data, length, &ColumnCharset(col));
}

// A column number out of range gives an invalid QVariant, while a NULL is passed on with the
// column's description so that ToVariant can take account of its type.
QVariant TMyQuery::Value(int row, int col) const
{
    const char* data = nullptr;
    qsizetype length = 0;
    if (col < 0 || col >= int(d->descs.size()))
        return QVariant();
    const bool present = d->rows.value(row - d->base, col, &data, &length);
    return TField::ToVariant(d->descs[size_t(col)], data, length, !present, &ColumnCharset(col));
}

bool TMyQuery::ReadsBinaryRows() const { return d->readBinary; }
qint64 TMyQuery::MemoryUsed() const { return d->rows.memoryUsed(); }
bool TMyQuery::Utf8() const { return d->charset.IsUtf8(); }
const TWireCharset& TMyQuery::Charset() const { return d->charset; }

// Columns have converters of their own only when the results came unconverted; otherwise the list
// is empty and they share one. The reference is good until the result is reset or replaced.
const TWireCharset& TMyQuery::ColumnCharset(int col) const
{
    if (col >= 0 && size_t(col) < d->columnCharsets.size())
        return d->columnCharsets[size_t(col)];
    return d->charset;
}
