/*
 * Implements the connection on top of the MariaDB client library: opening, closing and
 * reconnecting, running statements, and tracking the session's character sets. Statements pass
 * through runCore, which opens the connection on demand, sends the bytes, lets a reader callback
 * consume the results and decides what happens when the connection is lost; ExecSQL, the batches,
 * the transactions and the name lists differ mainly in the reader and flags they supply. The
 * handle and the state bound to its session sit in Private and are reset together when the handle
 * is replaced or closed. While a stream of rows is open on the handle, nothing else may be sent on
 * it.
 */
#include "driver/MyConnection.h"

#include "driver/MyConnectionPrivate.h"
#include "driver/MySQLText.h"

#include <QRegularExpression>
#include <optional>

#include <mysql.h>
#include <errmsg.h>

#include <cerrno>
#include <chrono>
#include <poll.h>
#include <vector>
#include <sys/socket.h>

namespace {

constexpr unsigned int kStatusInTrans = 1;        // SERVER_STATUS_IN_TRANS
constexpr unsigned int kStatusNoBackslash = 512;  // SERVER_STATUS_NO_BACKSLASH_ESCAPES

QByteArray optionalBytes(const QString& s)
{
    return s.isEmpty() ? QByteArray() : s.toUtf8();
}

// The pointer belongs to the array, so the array has to outlive the library call. That is why
// connectHandle keeps each converted setting in a local variable.
const char* orNull(const QByteArray& b)
{
    return b.isEmpty() ? nullptr : b.constData();
}

} // namespace

// ----------------------------------------------------------------------------------------------
// Private

QString TMyConnection::Private::requestedCharset() const
{
    // Falls back to utf8mb4 when Unicode is on, when nothing or "unicode" is asked for, and when
    // there is no converter for the set. " Latin1 " is therefore looked up as "latin1".
    const QString asked = options.Charset.trimmed().toLower();
    if (options.UseUnicode || asked.isEmpty() || asked == QLatin1String("unicode") ||
        !TWireCharset::IsSupported(asked))
        return QStringLiteral("utf8mb4");
    return asked;
}

namespace {

// A non-zero return makes the library skip the transfer and take its error text from refuseError.
int refuseInit(void** ptr, const char*, void*)
{
    *ptr = nullptr;
    return 1;
}
int refuseRead(void*, char*, unsigned int) { return -1; }
void refuseEnd(void*) {}
int refuseError(void*, char* message, unsigned int length)
{
    const char text[] = "LOAD DATA LOCAL refused: the program sends no file the user did not choose";
    qstrncpy(message, text, length);
    return 2000; // CR_UNKNOWN_ERROR
}

} // namespace

// Replaces the library's built-in handler, which would open the file the server names. The handler
// belongs to the handle, so it has to be set again on each new one.
void TMyConnection::RefuseLocalFiles(st_mysql* handle)
{
    if (handle)
        mysql_set_local_infile_handler(handle, refuseInit, refuseRead, refuseEnd, refuseError, nullptr);
}

// Connects a separate handle and returns it without storing it in mysql, so a failed attempt
// leaves the current handle in place. The caller owns the result. The sets used for encoding are
// switched here already, before the caller installs the handle.
st_mysql* TMyConnection::Private::connectHandle(const QString& db)
{
    MYSQL* m = mysql_init(nullptr);
    if (!m)
        throw EMyError(CR_OUT_OF_MEMORY, QStringLiteral("Out of memory"));
    // A local endpoint overrides the socket setting: once its host is set, the connection goes
    // over TCP to that host and port.
    const bool socket = options.Protocol == mpSocket && endpointHost.isEmpty();
    unsigned int protocol = socket ? MYSQL_PROTOCOL_SOCKET : MYSQL_PROTOCOL_TCP;
    mysql_optionsv(m, MYSQL_OPT_PROTOCOL, &protocol);
    // A server may answer any statement with a request for a client file: none is sent unless
    // a LOAD DATA LOCAL the user started serves its own file (the server-side import does).
    RefuseLocalFiles(m);
    // Zero or a negative value leaves the library's own timeout in force.
    if (timeout > 0) {
        unsigned int t = unsigned(timeout);
        mysql_optionsv(m, MYSQL_OPT_CONNECT_TIMEOUT, &t);
    }
    if (options.Compress)
        mysql_optionsv(m, MYSQL_OPT_COMPRESS, nullptr);
    // The client library sends a LOAD DATA LOCAL stream in packets of its network buffer: the
    // server takes an import in fewer, larger packets faster than in 8 kB ones.
    size_t netBuffer = 1024 * 1024;
    mysql_optionsv(m, MYSQL_OPT_NET_BUFFER_LENGTH, &netBuffer);
    // The server reads the user and database names of the handshake in this set.
    const TWireCharset asked = TWireCharset::ForName(requestedCharset());
    const QByteArray charsetBytes = asked.Name().toLatin1();
    mysql_optionsv(m, MYSQL_SET_CHARSET_NAME, charsetBytes.constData());
    const QByteArray key = optionalBytes(ssl.Key), cert = optionalBytes(ssl.Cert),
                     ca = optionalBytes(ssl.CACert), cipher = optionalBytes(ssl.ChipherList);
    if (ssl.IsOn()) {
        mysql_ssl_set(m, orNull(key), orNull(cert), orNull(ca), nullptr, orNull(cipher));
        my_bool enforce = 1;
        mysql_optionsv(m, MYSQL_OPT_SSL_ENFORCE, &enforce);
        // Checking the certificate needs a CA to check against, so it is turned on when one is
        // configured.
        my_bool verify = ca.isEmpty() ? 0 : 1;
        mysql_optionsv(m, MYSQL_OPT_SSL_VERIFY_SERVER_CERT, &verify);
    }
    const QByteArray host = (endpointHost.isEmpty() ? server : endpointHost).toUtf8();
    const unsigned int tcpPort = unsigned(endpointHost.isEmpty() ? port : endpointPort);
    const QByteArray socketPath = optionalBytes(options.Socket);
    // The password goes as UTF-8, unlike the user and database names, which follow the handshake's
    // set.
    const QByteArray userBytes = asked.Encode(user), passwordBytes = password.toUtf8();
    const QByteArray dbBytes = asked.Encode(db);
    // Multiple results are needed for CALL, which can return several. The multi-statement flag is
    // repeated here so that a reconnection in the middle of a batch can still run that batch.
    unsigned long flags = CLIENT_MULTI_RESULTS;
    if (multiStatements)
        flags |= CLIENT_MULTI_STATEMENTS;
    if (!mysql_real_connect(m, socket ? nullptr : orNull(host), userBytes.constData(),
                            passwordBytes.constData(), db.isEmpty() ? nullptr : dbBytes.constData(),
                            tcpPort, socket ? orNull(socketPath) : nullptr, flags)) {
        // Copied before the close, because the message belongs to the handle and is freed with it.
        EMyError error = lastError(m);
        mysql_close(m);
        throw error;
    }
    if (ssl.IsOn() && !mysql_get_ssl_cipher(m)) {
        // The library checks this itself only when it verifies the certificate: never go on
        // in plain text when SSL was asked for.
        mysql_close(m);
        throw EMyError(CR_SSL_CONNECTION_ERROR,
                       QStringLiteral("TLS/SSL error: SSL is required, but the server does not support it"));
    }
    TWireCharset used = TWireCharset::ForName(QString::fromLatin1(mysql_character_set_name(m)));
    if (!used.IsValid()) {
        // The library settled on a set with no converter: talk utf8mb4 rather than garble text.
        if (mysql_set_character_set(m, "utf8mb4") != 0) {
            EMyError error = lastError(m);
            mysql_close(m);
            throw error;
        }
        used = TWireCharset::ForName(QString::fromLatin1(mysql_character_set_name(m)));
    }
    resetCharset(used);
    return m;
}

// State of a fresh session: one set in both directions, results converted by the server, and no
// charset statement being followed.
void TMyConnection::Private::resetCharset(const TWireCharset& used)
{
    wire = used;
    results = used;
    rawResults = false;
    followCharset = false;
}

// Asks the server which sets are in force and adopts them. It sends its query directly through the
// library, not through runCore, which calls it. When the query fails, the sets known so far are
// kept.
void TMyConnection::Private::syncCharset()
{
    if (!mysql || abandonStream)
        return;
    static const char query[] = "SELECT @@character_set_client, @@character_set_results";
    if (mysql_real_query(mysql, query, sizeof query - 1) != 0)
        return;
    MYSQL_RES* res = mysql_store_result(mysql);
    if (!res)
        return;
    bool got = false;
    QString clientName, resultsName;
    bool resultsNull = false;
    if (MYSQL_ROW row = mysql_fetch_row(res)) {
        got = true;
        clientName = QString::fromLatin1(row[0] ? row[0] : "");
        resultsNull = row[1] == nullptr;
        resultsName = QString::fromLatin1(row[1] ? row[1] : "");
    }
    mysql_free_result(res);
    if (!got)
        return;
    const TWireCharset unicode = TWireCharset::ForName(QStringLiteral("utf8mb4"));
    // Collects the variables to put back. If neither set has a converter, the statement sent is
    // "SET character_set_client = utf8mb4, character_set_results = utf8mb4".
    QStringList restore;
    TWireCharset client = TWireCharset::ForName(clientName);
    if (!client.IsValid()) {
        // Text in a set the driver cannot convert would be garbled: the server reads utf8mb4.
        restore << QStringLiteral("character_set_client = utf8mb4");
        client = unicode;
    }
    TWireCharset reading = unicode;
    if (!resultsNull) {
        reading = TWireCharset::ForName(resultsName);
        if (!reading.IsValid()) {
            restore << QStringLiteral("character_set_results = utf8mb4");
            reading = unicode;
        }
    }
    if (!restore.isEmpty()) {
        const QString set = QStringLiteral("SET ") + restore.join(QStringLiteral(", "));
        report(set, mfExecute);
        const QByteArray bytes = set.toLatin1();
        if (mysql_real_query(mysql, bytes.constData(), (unsigned long)bytes.size()) != 0)
            report(lastError(mysql).Message(), mfError);
    }
    wire = client;
    // Without conversion, names and messages come in the server's own UTF-8 and column data in
    // each column's own set (see TMyQuery::ColumnCharset).
    results = reading;
    // A NULL character_set_results means the server sends column data unconverted.
    rawResults = resultsNull;
}

// Picks up a character set change from the session-tracking data of the last reply, without
// another query. The readers call it before each result, so in a batch such as "SET NAMES latin1;
// SELECT ..." the rows of the second statement are already decoded with the new set.
void TMyConnection::Private::followTrackedCharset()
{
    if (!followCharset || !mysql)
        return;
    const char* data = nullptr;
    size_t length = 0;
    if (mysql_session_track_get_first(mysql, SESSION_TRACK_SYSTEM_VARIABLES, &data, &length) != 0)
        return;
    QList<QByteArray> items;
    do
        items << QByteArray(data, qsizetype(length));
    while (mysql_session_track_get_next(mysql, SESSION_TRACK_SYSTEM_VARIABLES, &data, &length) == 0);
    // Name and value alternate. A set without a converter is left to syncCharset afterwards.
    for (qsizetype i = 0; i + 1 < items.size(); i += 2) {
        const QByteArray& name = items[i];
        const QString value = QString::fromLatin1(items[i + 1]);
        if (name == "character_set_client") {
            const TWireCharset c = TWireCharset::ForName(value);
            if (c.IsValid())
                wire = c;
        } else if (name == "character_set_results") {
            if (value.isEmpty() || value.compare(QLatin1String("NULL"), Qt::CaseInsensitive) == 0) {
                results = TWireCharset::ForName(QStringLiteral("utf8mb4"));
                rawResults = true;
            } else {
                const TWireCharset r = TWireCharset::ForName(value);
                if (r.IsValid()) {
                    results = r;
                    rawResults = false;
                }
            }
        }
    }
}

void TMyConnection::Private::readServerInfo()
{
    serverVersion = QString::fromUtf8(mysql_get_server_info(mysql));
    serverNumber = int(mysql_get_server_version(mysql));
    // The number is parsed from the version text when the library reports 0.
    if (serverNumber == 0)
        serverNumber = MySQLText::ServerVersionNumber(serverVersion);
    mariaDb = serverVersion.contains(QLatin1String("MariaDB"), Qt::CaseInsensitive);
}

void TMyConnection::Private::endStream()
{
    if (abandonStream) {
        // The callback is taken out and the member cleared before the call, so a nested endStream
        // finds nothing left to abandon.
        const std::function<void()> abandon = std::move(abandonStream);
        abandonStream = nullptr;
        abandon();
    }
}

// Raises the same error code the library uses for a command sent while rows are still being read.
// A set abandonStream is the sign that a stream is open.
void TMyConnection::Private::checkNotStreaming(bool errorEvent)
{
    if (abandonStream)
        raise(EMyError(CR_COMMANDS_OUT_OF_SYNC,
                       QStringLiteral("Commands out of sync; you can't run this command now")),
              errorEvent);
}

// Handles a connection lost while rows were being fetched. Without a handler the mode stays
// rmRaise and the connection is closed. In the other modes it is reopened, but the statement is
// not repeated here. A failed reconnection ends in a close, not in an exception.
void TMyConnection::Private::lostWhileReading()
{
    TRetryMode mode = rmRaise;
    if (q->OnConnectionLost)
        q->OnConnectionLost(*q, clFetch, mode);
    if (mode == rmRaise) {
        closeWithEvents();
        return;
    }
    try {
        reconnectSilently();
    } catch (const EMyError&) {
        closeWithEvents();
    }
}

void TMyConnection::Private::closeHandle()
{
    // Has to come first: the stream is abandoned while its handle still exists.
    endStream();
    if (mysql) {
        mysql_close(mysql);
        mysql = nullptr;
    }
    // The rest describes the session that just ended. Temporary tables, an open transaction and
    // changed settings do not outlive it on the server.
    answeredNs = 0;
    ownTransaction = false;
    temporaryTables.clear();
    settingsChanged = false;
    spare.reset();
}

// Builds the error from the handle's current state, so it has to be called before another library
// call overwrites that state. The text is masked against the last statement, since the server may
// quote parts of it.
EMyError TMyConnection::Private::lastError(st_mysql* handle) const
{
    const int index = failedStatement;
    // The server words its messages in the session's character set (they quote values).
    const char* message = mysql_error(handle);
    const QString text = MySQLText::MaskPasswordsInMessage(
        handle == mysql ? decode(message, qsizetype(qstrlen(message))) : QString::fromUtf8(message),
        statementText());
    return EMyError(int(mysql_errno(handle)), text,
                    QString::fromLatin1(mysql_sqlstate(handle)), index);
}

// Does not return: it throws in each case. When the OnError handler clears fail, the error becomes
// an EAbort; otherwise the thrown copy is marked as having had its event. Without a handler, or
// with errorEvent false, the error is thrown as it came.
void TMyConnection::Private::raise(const EMyError& error, bool errorEvent)
{
    report(error.Message(), mfError);
    if (errorEvent && q->OnError) {
        bool fail = true;
        q->OnError(*q, error, fail);
        if (!fail)
            throw EAbort(error);
        EMyError seen(error);
        seen.SetErrorEventFired();
        throw seen;
    }
    throw error;
}

// Reads the flags of the last reply kept by the library, with no round trip. It gives 0 when there
// is no handle or the library cannot tell, which callers see as "no transaction, backslash escapes
// on".
unsigned int TMyConnection::Private::serverStatus() const
{
    if (!mysql)
        return 0;
    unsigned int status = 0;
    if (mariadb_get_infov(mysql, MARIADB_CONNECTION_SERVER_STATUS, &status) != 0)
        return 0;
    return status;
}

// Looks at the socket without sending anything, to notice a session the server closed while it was
// idle. Finding this out before the send matters to runCore: a statement that was not sent can be
// repeated without running twice.
bool TMyConnection::Private::deadBeforeSend() const
{
    if (!mysql)
        return true;
    const int fd = int(mysql_get_socket(mysql));
    if (fd < 0)
        return true;
    pollfd p{fd, POLLIN, 0};
    // A timeout of 0 makes this a look, not a wait.
    const int r = ::poll(&p, 1, 0);
    // Nothing is waiting, or poll itself failed: the connection is taken as alive and the send
    // will show the truth.
    if (r <= 0)
        return false;
    if (p.revents & (POLLHUP | POLLERR | POLLNVAL))
        return true;
    unsigned char buf[8];
    // Peeking leaves the bytes in the socket for the library to read.
    const ssize_t n = ::recv(fd, buf, sizeof buf, MSG_PEEK | MSG_DONTWAIT);
    // A read of zero bytes is the peer's orderly close.
    if (n == 0)
        return true;
    if (n < 0)
        return errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR;
    // Something arrived while idle. Without TLS or compression it can be read: an error packet
    // is the server's notice that it ended the session.
    if (mysql_get_ssl_cipher(mysql) || options.Compress)
        return false;
    // A packet starts with three bytes of length and one sequence number, so buf[4] is the first
    // byte of its content, where 0xFF marks an error. At least 5 bytes are needed to see it.
    return n >= 5 && buf[4] == 0xFF;
}

namespace {
// A connection that answered this recently is taken as still there: the closing the check
// looks for could as well come just after it.
constexpr qint64 kJustAnsweredNs = 1000000;

qint64 steadyNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
} // namespace

// Saves the two system calls in a quick run of statements. The limit is 1,000,000 ns, or 1 ms:
// after an answer 0.4 ms ago the check is skipped, after 3 ms it is made. An answeredNs of 0 means
// there is no recent answer to rely on.
bool TMyConnection::Private::deadBeforeNextSend() const
{
    if (mysql && answeredNs > 0 && steadyNs() - answeredNs < kJustAnsweredNs)
        return false;
    return deadBeforeSend();
}

void TMyConnection::Private::report(const QString& text, TMonitorFlag flag) const
{
    TMySQLMonitor::Report(sender(), text, flag);
}

// Reads and throws away what is left of the replies. Until that is done the library refuses the
// next command as out of sync. Freeing an unbuffered result also reads its remaining rows.
void TMyConnection::Private::drainPending()
{
    if (!mysql)
        return;
    for (;;) {
        MYSQL_RES* res = mysql_use_result(mysql);
        if (res)
            mysql_free_result(res);
        if (!mysql_more_results(mysql))
            break;
        if (mysql_next_result(mysql) != 0)
            break;
    }
}

void TMyConnection::Private::ensureOpen()
{
    if (!mysql)
        q->Open();
}

// Runs a statement given as text. Just two hints are filled in, because runCore works out changed
// settings and temporary tables from the text itself.
void TMyConnection::Private::run(const QString& sql, TConnLostCause cause, bool errorEvent,
                                 bool readOnly, const std::function<bool()>& reader)
{
    TMyStatementHints hints;
    hints.ReadOnly = readOnly;
    hints.ChangesCharset = MySQLText::ChangesCharset(sql);
    runCore(&sql, nullptr, hints, cause, errorEvent, reader);
}

// Runs a statement given as bytes already encoded. They are sent unchanged, and what the statement
// does is taken from the caller's hints, not from its text.
void TMyConnection::Private::runRaw(const QByteArray& sql, const TMyStatementHints& hints, TConnLostCause cause,
                                    bool errorEvent, const std::function<bool()>& reader)
{
    runCore(nullptr, &sql, hints, cause, errorEvent, reader);
}

// Takes either text or raw, with the other null. The kept copy of the unused form is cleared, so
// that masking does not work from an earlier statement. It has to run before the send, because an
// error may follow at once.
void TMyConnection::Private::noteStatement(const QString* text, const QByteArray* raw, TMonitorFlag flag)
{
    // Masking reads the whole text: only when a monitor will show it.
    if (TMySQLMonitor::AnyActive())
        report(MySQLText::MaskPasswords(text ? *text : wire.Decode(*raw)), flag);
    // Kept (shared, not copied) to mask the statement's passwords in an error the server sends.
    lastStatement = text ? *text : QString();
    lastRawStatement = raw ? *raw : QByteArray();
}

// Sends one statement and hands its results to reader, which returns false when the library holds
// an error. Success stores the warning count and insert id; a server error is raised after the
// rest of the reply is drained. A lost connection asks OnConnectionLost what to do and may
// reconnect, but the statement is repeated only where that cannot apply a change twice. The reader
// can therefore run a second time and has to start its output afresh.
void TMyConnection::Private::runCore(const QString* text, const QByteArray* raw, const TMyStatementHints& hints,
                                     TConnLostCause cause, bool errorEvent, const std::function<bool()>& reader)
{
    ensureOpen();
    checkNotStreaming(errorEvent);
    noteStatement(text, raw, cause == clTransaction ? mfTransaction : mfExecute);
    const bool charsetStatement = hints.ChangesCharset;
    // Turns the tracking off again on the exits by return and by exception alike.
    struct Follow {
        Private* d;
        ~Follow() { d->followCharset = false; }
    } follow{this};
    QByteArray bytes;
    for (int attempt = 0;; ++attempt) {
        // Encoded for each attempt: a reconnection may have brought back another set.
        if (text)
            bytes = encode(*text);
        const QByteArray& sent = text ? bytes : *raw;
        followCharset = charsetStatement;
        // Read before the send: after a loss the handle no longer tells, and a reconnection clears
        // ownTransaction.
        const bool wasInTransaction = ownTransaction || (serverStatus() & kStatusInTrans);
        failedStatement = -1;
        bool notSent = deadBeforeNextSend();
        // Cleared until this statement succeeds, so that the next one checks the socket after a
        // failure.
        answeredNs = 0;
        // The error is made only when there is one: most statements succeed.
        std::optional<EMyError> failure;
        if (!notSent) {
            bool ok = false;
            if (mysql_real_query(mysql, sent.constData(), (unsigned long)sent.size()) == 0) {
                try {
                    // An exception from the reader, for example from a row callback, is passed on
                    // as it is. The unread replies are drained first, so the connection can take
                    // the next statement.
                    ok = reader();
                } catch (...) {
                    followCharset = false;
                    drainPending();
                    if (charsetStatement)
                        syncCharset();
                    throw;
                }
            } else if (inBatch) {
                failedStatement = 0;   // the first statement of the batch failed: none ran
            }
            if (!settingsChanged && (text ? MySQLText::ChangesSessionSettings(*text) : hints.ChangesSettings))
                settingsChanged = true;   // even when it failed part-way: a batch may have set some
            followCharset = false;
            if (ok) {
                if (text)
                    noteTemporaryTable(*text);
                else if (hints.MayCreateTemporary)
                    noteTemporaryTable(wire.Decode(*raw));
                // Both values are read before syncCharset, whose own query would replace them.
                warnings = mysql_warning_count(mysql);
                insertId = mysql_insert_id(mysql);
                if (charsetStatement)
                    syncCharset();
                answeredNs = steadyNs();
                return;
            }
            // Copied before drainPending, whose calls overwrite the error held by the handle.
            failure = lastError(mysql);
            if (!failure->IsConnectionLost()) {
                drainPending();
                if (charsetStatement)
                    syncCharset();  // a batch may have changed them before it failed
                // raise throws, so the code after this block is reached only with a lost
                // connection.
                raise(*failure, errorEvent);
            }
        }
        // Nothing was sent when the socket check found the connection dead, so there is no library
        // error to copy and one is made here.
        EMyError error = failure ? *failure : EMyError(CR_SERVER_GONE_ERROR, QStringLiteral("Server has gone away"));
        // The connection is gone. A transaction that was open went with it: the server rolled
        // it back, and that must be said plainly.
        if (wasInTransaction) {
            EMyError lost(error.ErrorCode(),
                          error.Message() + QStringLiteral(
                              "\nThe connection to the server was lost while a transaction was open: "
                              "the server rolled the transaction back, so none of its changes were kept."),
                          error.SqlState(), error.StatementIndex());
            lost.SetTransactionLost();
            error = lost;
        } else if (!notSent && !hints.ReadOnly) {
            // Sent outside a transaction: the server may have made the change before the
            // connection went (a table without transactions keeps it in any case).
            error = EMyError(error.ErrorCode(),
                             error.Message() + QStringLiteral(
                                 "\nThe connection to the server was lost after the statement was sent: "
                                 "its changes may have been made. Check the data before running it again."),
                             error.SqlState(), error.StatementIndex());
        }
        TRetryMode mode = rmRaise;
        // Asked on the first attempt only. A second loss leaves the mode at rmRaise, which limits
        // a statement to two rounds.
        if (attempt == 0 && q->OnConnectionLost)
            q->OnConnectionLost(*q, cause, mode);
        if (mode == rmRaise) {
            // Closed before raising, so an error handler already sees the connection as closed.
            closeWithEvents();
            raise(error, errorEvent);
        }
        try {
            reconnectSilently();
        } catch (const EMyError& connectError) {
            closeWithEvents();
            raise(connectError, errorEvent);
        }
        // An UPDATE found unsendable because the socket was dead is sent on the new connection.
        // The same UPDATE lost after it was sent is not repeated, and its error is raised although
        // the reconnection worked. A SELECT is repeated in both cases, unless a transaction was
        // open: its earlier statements are gone, so continuing would run half of it.
        if (mode == rmReconnectExecute && !wasInTransaction && (hints.ReadOnly || notSent))
            continue;
        raise(error, errorEvent);
    }
}

// Replaces the handle with a new session on the same database, throwing EMyError when that fails.
// The disconnect events are not fired, but AfterConnect is, so a handler can set up the new
// session.
void TMyConnection::Private::reconnectSilently()
{
    // Read before connectHandle, which resets the wire set that currentDatabase compares with.
    const QString db = currentDatabase();
    st_mysql* fresh = nullptr;
    try {
        fresh = connectHandle(db);
    } catch (const EMyError& e) {
        if (e.ErrorCode() != 1049 || db.isEmpty())  // the database was dropped meanwhile
            throw;
        fresh = connectHandle(QString());
    }
    // The new handle is ready by now. The open stream still belongs to the old one and is
    // abandoned before that is closed.
    endStream();
    if (mysql)
        mysql_close(mysql);
    mysql = fresh;
    ownTransaction = false;
    temporaryTables.clear();
    settingsChanged = false;
    spare.reset();
    readServerInfo();
    report(QStringLiteral("Reconnect: %1@%2:%3").arg(user, server).arg(port), mfConnect);
    if (q->AfterConnect)
        q->AfterConnect(*q);
}

// Closes after a failure. Exceptions from the two event handlers are swallowed, because the
// callers go on to report the loss itself and that error must not be replaced.
void TMyConnection::Private::closeWithEvents()
{
    if (!mysql)
        return;
    try {
        if (q->BeforeDisconnect)
            q->BeforeDisconnect(*q);
    } catch (...) {
    }
    // Remembered while the handle can still tell, so a later Open returns to the schema last in
    // use.
    database = currentDatabase();
    closeHandle();
    report(QStringLiteral("Disconnect"), mfDisconnect);
    try {
        if (q->AfterDisconnect)
            q->AfterDisconnect(*q);
    } catch (...) {
    }
}

// Records the name of a temporary table the statement created. Such a table exists only in this
// session, so other connections cannot read it. Names are added here and dropped when the session
// ends.
void TMyConnection::Private::noteTemporaryTable(const QString& sql)
{
    if (!sql.contains(QLatin1String("TEMPORARY"), Qt::CaseInsensitive))
        return; // the expression below needs the word
    // The optional schema is matched but not captured: "CREATE TEMPORARY TABLE shop.`Cart Items`
    // (...)" captures `Cart Items` with its backquotes, which is then stored as "cart items". The
    // pattern is anchored at the start, so a CREATE later in a batch does not match.
    static const QRegularExpression create(
        QStringLiteral("^\\s*CREATE\\s+(?:OR\\s+REPLACE\\s+)?TEMPORARY\\s+TABLE\\s+"
                       "(?:IF\\s+NOT\\s+EXISTS\\s+)?(?:(?:`[^`]*`|[\\w$]+)\\s*\\.\\s*)?(`[^`]*`|[\\w$]+)"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = create.match(sql);
    if (!m.hasMatch())
        return;
    QString name = m.captured(1);
    if (name.startsWith(u'`'))
        name = name.mid(1, name.size() - 2);
    name = name.toLower();
    if (!temporaryTables.contains(name))
        temporaryTables << name;
}

// A plain text search that prefers a false alarm to a miss: with a temporary table "tmp", a
// statement that names a column "tmp_id" also counts.
bool TMyConnection::Private::mentionsTemporaryTable(const QString& sql) const
{
    for (const QString& name : temporaryTables)
        if (sql.contains(name, Qt::CaseInsensitive))
            return true;
    return false;
}

// Prefers what the library knows about the session, because a USE sent as ordinary SQL does not
// update the stored name. The stored name serves when there is no handle or the library cannot
// answer.
QString TMyConnection::Private::currentDatabase() const
{
    if (!mysql)
        return database;
    const char* schema = nullptr;
    if (mariadb_get_infov(mysql, MARIADB_CONNECTION_SCHEMA, &schema) == 0) {
        // The session has no default database.
        if (!schema)
            return QString();
        // The name given to the library (in the wire set) or the one the server reported after
        // a USE (in its own UTF-8).
        const QByteArray raw(schema);
        if (!database.isEmpty() && raw == wire.Encode(database))
            return database;
        return QString::fromUtf8(raw);
    }
    return database;
}

// Gives out a second connection on the same database, for fetching beside this one. The spare is
// reused when its socket is alive and it can be switched to the current database; otherwise a copy
// is opened. The caller owns the result and can return it through giveBackFetchConnection.
std::unique_ptr<TMyConnection> TMyConnection::Private::takeFetchConnection()
{
    const QString db = currentDatabase();
    std::unique_ptr<TMyConnection> c = std::move(spare);
    if (c && c->d->mysql && !c->d->deadBeforeSend()) {
        if (c->d->currentDatabase() != db && !db.isEmpty()) {
            try {
                c->SetDatabase(db);
            } catch (...) {
                // A spare that cannot be switched is dropped, and a new connection is made below.
                c.reset();
            }
        }
        if (c)
            return c;
    }
    c = q->CreateCopy();
    c->d->database = db;
    c->d->monitorSender = sender();
    // The copy has no handlers of its own, so this one lets runCore reconnect and repeat a
    // statement without asking the user.
    c->OnConnectionLost = [](TMyConnection&, TConnLostCause, TRetryMode& mode) {
        mode = rmReconnectExecute;
    };
    c->Open();
    return c;
}

// Keeps one spare at most. A connection that is not kept is closed when the parameter goes out of
// scope, as happens when this connection is closed or already has a spare.
void TMyConnection::Private::giveBackFetchConnection(std::unique_ptr<TMyConnection> connection)
{
    if (mysql && !spare && connection && connection->d->mysql)
        spare = std::move(connection);
}

// ----------------------------------------------------------------------------------------------
// TMyConnection

TMyConnection::TMyConnection() : d(std::make_unique<Private>(this)) {}

// Closes without firing events, unlike Close. The stream is ended first, while the handle and the
// other members still exist.
TMyConnection::~TMyConnection()
{
    d->endStream();
    d->spare.reset();
    if (d->mysql)
        mysql_close(d->mysql);
    d->mysql = nullptr;
}

QString TMyConnection::Server() const { return d->server; }
void TMyConnection::SetServer(const QString& server) { d->server = server; }
int TMyConnection::Port() const { return d->port; }
void TMyConnection::SetPort(int port) { d->port = port; }
QString TMyConnection::Username() const { return d->user; }
void TMyConnection::SetUsername(const QString& user) { d->user = user; }
QString TMyConnection::Password() const { return d->password; }
void TMyConnection::SetPassword(const QString& password) { d->password = password; }
QString TMyConnection::Database() const { return d->currentDatabase(); }

void TMyConnection::SetDatabase(const QString& database)
{
    // Stored even when nothing is sent: on a closed connection the name takes effect at the next
    // Open.
    d->database = database;
    if (!d->mysql || database.isEmpty() || database == d->currentDatabase())
        return;
    d->checkNotStreaming(true);
    d->report(QStringLiteral("USE %1").arg(MySQLText::QuoteIdentifier(database)), mfExecute);
    const QByteArray bytes = d->encode(database);
    if (mysql_select_db(d->mysql, bytes.constData()) != 0) {
        const EMyError error = d->lastError(d->mysql);
        if (error.IsConnectionLost()) {
            // Reconnect with the new database as the current one; nothing to repeat.
            TRetryMode mode = rmRaise;
            if (OnConnectionLost)
                OnConnectionLost(*this, clConnect, mode);
            if (mode == rmRaise) {
                d->closeWithEvents();
                d->raise(error, true);
            }
            d->database = database;
            // The old handle has to go first. With it in place, reconnectSilently would ask it for
            // the current database and return to the old one; without it, the name stored above is
            // used.
            if (d->mysql) {
                mysql_close(d->mysql);
                d->mysql = nullptr;
            }
            try {
                d->reconnectSilently();
            } catch (const EMyError& connectError) {
                d->closeWithEvents();
                d->raise(connectError, true);
            }
            return;
        }
        d->raise(error, true);
    }
}

int TMyConnection::ConnectionTimeout() const { return d->timeout; }
void TMyConnection::SetConnectionTimeout(int seconds) { d->timeout = seconds; }
TMyConnectionOptions& TMyConnection::Options() { return d->options; }
const TMyConnectionOptions& TMyConnection::Options() const { return d->options; }
TMySSLOptions& TMyConnection::SSLOptions() { return d->ssl; }
const TMySSLOptions& TMyConnection::SSLOptions() const { return d->ssl; }

// Sets the address that is really connected to, for example the local end of a tunnel, while
// Server and Port keep naming the server itself. An empty host switches it off and clears the
// port. An open connection is not affected until it reconnects.
void TMyConnection::SetLocalEndpoint(const QString& host, int port)
{
    d->endpointHost = host;
    d->endpointPort = host.isEmpty() ? 0 : port;
}

QString TMyConnection::LocalEndpointHost() const { return d->endpointHost; }
int TMyConnection::LocalEndpointPort() const { return d->endpointPort; }

// The set in force when connected, otherwise the one that would be asked for.
QString TMyConnection::EffectiveCharset() const
{
    return d->mysql ? d->wire.Name() : d->requestedCharset();
}

// Does nothing when already open. AfterConnect runs last, when the handle and the server version
// are in place, so its handler may run statements.
void TMyConnection::Open()
{
    if (d->mysql)
        return;
    try {
        d->mysql = d->connectHandle(d->database);
    } catch (const EMyError& error) {
        d->raise(error, true);
    }
    d->ownTransaction = false;
    d->readServerInfo();
    d->report(QStringLiteral("Connect: %1@%2:%3").arg(d->user, d->server).arg(d->port), mfConnect);
    if (AfterConnect)
        AfterConnect(*this);
}

void TMyConnection::Close()
{
    if (!d->mysql)
        return;
    // Closes the handle when the scope below ends, even if BeforeDisconnect throws; the exception
    // then leaves Close before the report and AfterDisconnect. The handler may also have closed
    // the connection itself, hence the test.
    struct Guard {
        Private* d;
        ~Guard()
        {
            if (d->mysql) {
                d->database = d->currentDatabase();
                d->closeHandle();
            }
        }
    };
    {
        Guard guard{d.get()};
        if (BeforeDisconnect)
            BeforeDisconnect(*this);
    }
    d->report(QStringLiteral("Disconnect"), mfDisconnect);
    if (AfterDisconnect)
        AfterDisconnect(*this);
}

bool TMyConnection::Connected() const { return d->mysql != nullptr; }

void TMyConnection::SetConnected(bool connected)
{
    if (connected)
        Open();
    else
        Close();
}

// Counts nested uses, and only the first decides whether the connection had to be opened. Two
// nested calls on a closed connection open it once, and the second InternalDisconnect closes it. A
// connection the user had already opened stays open at the end.
void TMyConnection::InternalConnect()
{
    if (d->internalUses == 0) {
        d->internalOpened = !Connected();
        if (d->internalOpened)
            Open();
    }
    ++d->internalUses;
}

void TMyConnection::InternalDisconnect()
{
    // Ignores a call without a matching InternalConnect, which keeps the count from going below
    // zero.
    if (d->internalUses <= 0)
        return;
    if (--d->internalUses == 0 && d->internalOpened) {
        d->internalOpened = false;
        Close();
    }
}

bool TMyConnection::Ping()
{
    if (d->abandonStream)
        return true;  // rows are arriving on it: alive, and nothing may be sent meanwhile
    // The socket is looked at first, so no ping is sent to a session already known to be closed.
    return d->mysql && !d->deadBeforeSend() && mysql_ping(d->mysql) == 0;
}

// Copies the settings and the current database, but not the handle, the event handlers or the
// session's state. The copy starts closed.
std::unique_ptr<TMyConnection> TMyConnection::CreateCopy() const
{
    auto c = std::make_unique<TMyConnection>();
    c->d->server = d->server;
    c->d->port = d->port;
    c->d->user = d->user;
    c->d->password = d->password;
    c->d->database = d->currentDatabase();
    c->d->timeout = d->timeout;
    c->d->options = d->options;
    c->d->ssl = d->ssl;
    c->d->endpointHost = d->endpointHost;
    c->d->endpointPort = d->endpointPort;
    return c;
}

QString TMyConnection::ServerVersion() const { return d->mysql ? d->serverVersion : QString(); }
QString TMyConnection::ClientVersion() const { return QString::fromLatin1(mysql_get_client_info()); }
int TMyConnection::ServerVersionNumber() const { return d->mysql ? d->serverNumber : 0; }
// The number is major * 10000 + minor * 100 + patch: 101106 gives 10, 11 and 6.
int TMyConnection::ServerMajorVersion() const { return ServerVersionNumber() / 10000; }
int TMyConnection::ServerMinorVersion() const { return ServerVersionNumber() / 100 % 100; }
int TMyConnection::ServerPatchVersion() const { return ServerVersionNumber() % 100; }
bool TMyConnection::IsMariaDB() const { return d->mysql && d->mariaDb; }
quint64 TMyConnection::ThreadId() const { return d->mysql ? mysql_thread_id(d->mysql) : 0; }

QString TMyConnection::HostInfo() const
{
    return d->mysql ? QString::fromUtf8(mysql_get_host_info(d->mysql)) : QString();
}

bool TMyConnection::NoBackslashEscapes() const
{
    return d->serverStatus() & kStatusNoBackslash;
}

// Reads the replies of a statement to their end and returns false when the library holds an error.
// After several results, affected holds the figure of the last one: the rows read for a result
// set, otherwise the rows changed.
bool TMyConnection::Private::readAll(quint64& affected)
{
    MYSQL* m = mysql;
    int status = 0;
    do {
        followTrackedCharset();
        MYSQL_RES* res = mysql_use_result(m);
        if (res) {
            quint64 rows = 0;
            while (mysql_fetch_row(res))
                ++rows;
            // A null row means either the end or an error in mid-transfer; the error number tells
            // them apart. It is read before the result is freed.
            const bool bad = mysql_errno(m) != 0;
            mysql_free_result(res);
            if (bad)
                return false;
            affected = rows;
        } else if (mysql_field_count(m) != 0) {
            return false;
        } else {
            affected = quint64(mysql_affected_rows(m));
        }
        // 0 means another result follows, -1 that there are no more, and a positive value that the
        // next statement failed.
        status = mysql_next_result(m);
        if (status > 0)
            return false;
    } while (status == 0);
    return true;
}

quint64 TMyConnection::ExecSQL(const QString& sql)
{
    quint64 affected = 0;
    d->run(sql, clExecute, true, MySQLText::IsReadOnlyStatement(sql), [&]() { return d->readAll(affected); });
    // Reached only when run did not throw, so a failed statement leaves the previous count in
    // place.
    d->rowsAffected = affected;
    return affected;
}

quint64 TMyConnection::ExecRaw(const QByteArray& sql, const TMyStatementHints& hints)
{
    quint64 affected = 0;
    d->runRaw(sql, hints, clExecute, true, [&]() { return d->readAll(affected); });
    d->rowsAffected = affected;
    return affected;
}

QString TMyConnection::ClientCharset() const
{
    return d->wire.Name();
}

QByteArray TMyConnection::EncodeText(const QString& text) const
{
    return d->encode(text);
}

QString TMyConnection::DecodeText(const QByteArray& bytes) const
{
    return d->wire.Decode(bytes);
}

quint64 TMyConnection::RowsAffected() const { return d->rowsAffected; }
quint64 TMyConnection::InsertId() const { return d->insertId; }
unsigned int TMyConnection::WarningCount() const { return d->warnings; }

void TMyConnection::SetMultiStatements(bool on)
{
    if (d->mysql && on != d->multiStatements) {
        d->checkNotStreaming(true);
        if (mysql_set_server_option(d->mysql, on ? MYSQL_OPTION_MULTI_STATEMENTS_ON
                                                 : MYSQL_OPTION_MULTI_STATEMENTS_OFF) != 0)
            d->raise(d->lastError(d->mysql), true);
    }
    // Also kept while closed, since connectHandle turns it into a connection flag.
    d->multiStatements = on;
}

bool TMyConnection::MultiStatements() const { return d->multiStatements; }

// Runs several statements in one send. Multi-statement mode is switched on for the duration and
// put back afterwards, and inBatch makes runCore give a failure of the first statement index 0.
// The send callback chooses between text and raw bytes and receives the reader for the results.
QList<TMyStatementResult> TMyConnection::Private::batch(
    const std::function<void(const std::function<bool()>&)>& send,
    const std::function<void(const TMyStatementResult&)>& onResult, const TMyBatchRowEvent* onRow)
{
    ensureOpen();
    const bool wasOn = multiStatements;
    if (!wasOn)
        q->SetMultiStatements(true);
    struct Restore {
        TMyConnection* c;
        bool wasOn;
        ~Restore()
        {
            if (!wasOn && c->d->mysql) {
                // Exceptions stop here because this is a destructor, possibly running while
                // another error is on its way.
                try {
                    c->SetMultiStatements(false);
                } catch (...) {
                }
            }
            // Set directly as well: SetMultiStatements leaves the flag unchanged when it throws,
            // and is not called when the connection is gone.
            c->d->multiStatements = wasOn;
        }
    } restore{q, wasOn};
    struct BatchFlag {
        Private* d;
        ~BatchFlag() { d->inBatch = false; }
    } batchFlag{this};
    inBatch = true;
    QList<TMyStatementResult> results;
    send([&]() { return readBatch(results, onResult, onRow); });
    return results;
}

// Reads the results of a batch in order, one entry for each statement. If the second of three
// statements fails, results holds entry 0 and an entry 1 with Ok false, and the third has not run.
// A failure of the very first statement does not get here, because the send itself reports it.
bool TMyConnection::Private::readBatch(QList<TMyStatementResult>& results,
                                       const std::function<void(const TMyStatementResult&)>& onResult,
                                       const TMyBatchRowEvent* onRow)
{
    // runCore may call the reader again after a reconnection, so entries of the broken attempt are
    // dropped.
    results.clear();
    MYSQL* m = mysql;
    int index = 0;
    int status = 0;
    std::vector<QByteArrayView> values;
    do {
        TMyStatementResult r;
        r.Index = index;
        followTrackedCharset();
        MYSQL_RES* res = mysql_use_result(m);
        if (res) {
            r.HasResultSet = true;
            r.ColumnCount = int(mysql_num_fields(res));
            quint64 rows = 0;
            while (MYSQL_ROW row = mysql_fetch_row(res)) {
                ++rows;
                if (!onRow)
                    continue;
                const unsigned long* lengths = mysql_fetch_lengths(res);
                // Reset for each row, so a NULL column is a null view, while an empty string is a
                // view of length 0 with a pointer. The views point into the library's row and are
                // valid only during the callback.
                values.assign(size_t(r.ColumnCount), QByteArrayView());
                for (int i = 0; i < r.ColumnCount; ++i)
                    if (row[i])
                        values[size_t(i)] = QByteArrayView(row[i], qsizetype(lengths[i]));
                (*onRow)(index, values.data(), r.ColumnCount);
            }
            const bool bad = mysql_errno(m) != 0;
            mysql_free_result(res);
            if (bad) {
                // Set before returning, so that lastError in runCore can name the statement that
                // failed.
                failedStatement = index;
                return false;
            }
            r.RowsAffected = rows;
        } else if (mysql_field_count(m) != 0) {
            failedStatement = index;
            return false;
        } else {
            r.RowsAffected = quint64(mysql_affected_rows(m));
        }
        r.InsertId = mysql_insert_id(m);
        r.WarningCount = mysql_warning_count(m);
        results << r;
        rowsAffected = r.RowsAffected;
        if (onResult)
            onResult(r);
        ++index;
        status = mysql_next_result(m);
        if (status > 0) {
            TMyStatementResult failed;
            // index was already advanced, so it names the statement after the last one that
            // succeeded.
            failed.Index = index;
            failed.Ok = false;
            failed.ErrorCode = int(mysql_errno(m));
            failed.ErrorMessage = MySQLText::MaskPasswordsInMessage(
                decode(mysql_error(m), qsizetype(qstrlen(mysql_error(m)))), statementText());
            results << failed;
            if (onResult)
                onResult(failed);
            failedStatement = index;
            return false;
        }
    } while (status == 0);
    return true;
}

QList<TMyStatementResult> TMyConnection::ExecuteBatch(
    const QString& sql, const std::function<void(const TMyStatementResult&)>& onResult)
{
    return d->batch(
        [&](const std::function<bool()>& reader) {
            d->run(sql, clExecute, true, MySQLText::IsReadOnlyStatement(sql), reader);
        },
        onResult);
}

// Passes rows to onRow as they arrive instead of collecting them. A failing statement throws
// without firing OnError, as errorEvent is false here.
QList<TMyStatementResult> TMyConnection::ExecuteBatchRows(const QString& sql, const TMyBatchRowEvent& onRow)
{
    return d->batch(
        [&](const std::function<bool()>& reader) {
            d->run(sql, clExecute, false, MySQLText::IsReadOnlyStatement(sql), reader);
        },
        {}, &onRow);
}

bool TMyConnection::ResultsUtf8() const { return d->results.IsUtf8(); }

QList<TMyStatementResult> TMyConnection::ExecuteBatchRaw(
    const QByteArray& sql, const TMyStatementHints& hints,
    const std::function<void(const TMyStatementResult&)>& onResult)
{
    return d->batch([&](const std::function<bool()>& reader) { d->runRaw(sql, hints, clExecute, true, reader); },
                    onResult);
}

// Returns the value escaped for use between single quotes, without adding them. Whether a
// backslash is an escape character depends on the session's SQL mode, which is why the connection
// is involved.
QString TMyConnection::EscapeString(const QString& value) const
{
    if (!d->mysql) {
        const QString quoted = MySQLText::QuoteString(value, false);
        // Cuts off the opening and the closing quote that QuoteString added.
        return quoted.mid(1, quoted.size() - 2);
    }
    // The library escapes by the set it believes in force; a SET the server did not report to
    // it leaves it behind, and then the text is escaped character by character instead.
    if (TWireCharset::ForName(QString::fromLatin1(mysql_character_set_name(d->mysql))).Name() !=
        d->wire.Name())
        return MySQLText::QuoteString(value, NoBackslashEscapes()).mid(1).chopped(1);
    const QByteArray from = d->encode(value);
    // In the worst case each byte gets an escape byte, and the library adds a terminating zero: 5
    // bytes need room for 11.
    QByteArray to(from.size() * 2 + 1, Qt::Uninitialized);
    const unsigned long n =
        mysql_real_escape_string(d->mysql, to.data(), from.constData(), (unsigned long)from.size());
    // The library's sign of failure; the driver's own quoting takes over.
    if (n == (unsigned long)-1)
        return MySQLText::QuoteString(value, NoBackslashEscapes()).mid(1).chopped(1);
    return d->wire.Decode(to.constData(), qsizetype(n));
}

QString TMyConnection::QuoteString(const QString& value) const
{
    return u'\'' + EscapeString(value) + u'\'';
}

void TMyConnection::StartTransaction()
{
    // The statement returns no rows, so the reader has nothing to consume. The read-only flag is
    // false, which keeps runCore from repeating it once it was sent.
    d->run(QStringLiteral("START TRANSACTION"), clTransaction, true, false, [&]() { return true; });
    // Set only after success, since a failure throws before this line.
    d->ownTransaction = true;
}

void TMyConnection::Commit()
{
    d->run(QStringLiteral("COMMIT"), clTransaction, true, false, [&]() { return true; });
    d->ownTransaction = false;
}

void TMyConnection::Rollback()
{
    d->run(QStringLiteral("ROLLBACK"), clTransaction, true, false, [&]() { return true; });
    d->ownTransaction = false;
}

// The own flag covers StartTransaction; the server's flag also shows a transaction begun by plain
// SQL or by a statement with autocommit off.
bool TMyConnection::InTransaction() const
{
    return d->mysql && (d->ownTransaction || (d->serverStatus() & kStatusInTrans));
}

namespace {

// Runs a query and returns its first column as text. It is marked read-only, so it may be repeated
// after a reconnection when the OnConnectionLost handler asks for that.
QStringList firstColumn(TMyConnection::Private* d, const QString& sql)
{
    QStringList out;
    d->run(sql, clServiceQuery, true, true, [&]() {
        // Drops the rows of an attempt that broke off, which would otherwise appear twice.
        out.clear();
        MYSQL* m = d->mysql;
        MYSQL_RES* res = mysql_use_result(m);
        // No result set is fine for a statement without columns; with columns expected it means
        // the read failed.
        if (!res)
            return mysql_field_count(m) == 0;
        while (MYSQL_ROW row = mysql_fetch_row(res)) {
            const unsigned long* lengths = mysql_fetch_lengths(res);
            out << d->decode(row[0], qsizetype(lengths[0]));
        }
        const bool bad = mysql_errno(m) != 0;
        mysql_free_result(res);
        // Further results are read and discarded, so that the connection is free for the next
        // command.
        while (!bad && mysql_more_results(m) && mysql_next_result(m) == 0) {
            if (MYSQL_RES* extra = mysql_use_result(m))
                mysql_free_result(extra);
        }
        return !bad;
    });
    return out;
}

// Without a given or a current database the clause is left out, and the server decides by its own
// default.
QString fromClause(TMyConnection* c, const QString& database)
{
    const QString db = database.isEmpty() ? c->Database() : database;
    return db.isEmpty() ? QString() : QStringLiteral(" FROM ") + MySQLText::QuoteIdentifier(db);
}

} // namespace

QStringList TMyConnection::GetDatabaseNames()
{
    return firstColumn(d.get(), QStringLiteral("SHOW DATABASES"));
}

QStringList TMyConnection::GetTableNames(const QString& database)
{
    // The first column is the table's name. FULL adds the type in a second column, which
    // firstColumn ignores.
    return firstColumn(d.get(), QStringLiteral("SHOW FULL TABLES") + fromClause(this, database));
}

QStringList TMyConnection::GetStoredProcNames(const QString& database)
{
    const QString db = database.isEmpty() ? Database() : database;
    // No filter on the routine type, so functions are listed along with procedures.
    return firstColumn(d.get(),
                       QStringLiteral("SELECT ROUTINE_NAME FROM information_schema.ROUTINES "
                                      "WHERE ROUTINE_SCHEMA = %1 ORDER BY ROUTINE_NAME")
                           .arg(QuoteString(db)));
}

QStringList TMyConnection::GetTriggerNames(const QString& database)
{
    // The first column of SHOW TRIGGERS is the trigger's name.
    return firstColumn(d.get(), QStringLiteral("SHOW TRIGGERS") + fromClause(this, database));
}
