#pragma once
// The connection to a MySQL-protocol server over MariaDB Connector/C.
#include "driver/DriverErrors.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QByteArrayView>
#include <functional>
#include <memory>

struct st_mysql;
class TMyConnection;

/// How a connection reaches the server.
enum TMyProtocol {
    mpDefault, ///< TCP (never the Unix socket implicitly, even for "localhost")
    mpTCP,     ///< TCP
    mpSocket,  ///< the Unix socket named by Options().Socket (the server's default when empty)
    mpHttp     ///< the HTTP tunnel; the tunnel supplies a local endpoint (SetLocalEndpoint)
};

/// What a connection-lost handler answers.
enum TRetryMode {
    rmRaise,            ///< give up: the connection is closed and the error raised
    rmReconnect,        ///< reconnect silently, then raise the error of the failed statement
    rmReconnectExecute  ///< reconnect silently and run the statement again when that is safe
};

/// During which operation the connection was found lost.
enum TConnLostCause {
    clUnknown,
    clExecute,     ///< running a statement (ExecSQL, Execute, a batch)
    clOpen,        ///< opening a query
    clFetch,       ///< reading rows of an open result
    clTransaction, ///< StartTransaction, Commit, Rollback
    clConnect,     ///< changing the database or another connection setting
    clServiceQuery ///< an internal query of the driver (versions, name lists)
};

/// Connection options set before Open (changes apply at the next Open).
struct TMyConnectionOptions {
    TMyProtocol Protocol = mpDefault;
    QString Socket;          ///< Unix socket path for mpSocket
    bool UseUnicode = true;  ///< talk utf8mb4 (overrides Charset)
    QString Charset;         ///< the connection character set when UseUnicode is off (MySQL's
                             ///< name); empty, "Unicode", "binary" or a set the driver cannot
                             ///< convert means utf8mb4
    bool Compress = false;   ///< protocol compression
    bool Direct = true;      ///< kept for profiles; this driver always speaks the protocol itself
    bool LongStrings = true; ///< default of new queries: TEXT columns as ftString (off: ftMemo)
    bool EnableBoolean = false; ///< default of new queries: TINYINT(1) as ftBoolean
};

/// SSL options. SSL is on when Enabled is set or any of the three files is named; TLS is then
/// required (no silent fall-back to plain text) and, when CACert is given, the server's
/// certificate is verified against it, host name included. Clear the files to turn SSL off.
struct TMySSLOptions {
    bool Enabled = false;
    QString CACert;       ///< CA certificate file (PEM); enables verification of the server
    QString Cert;         ///< client certificate file
    QString Key;          ///< client key file
    QString ChipherList;  ///< cipher list (OpenSSL syntax), empty for the library's default
    bool IsOn() const { return Enabled || !CACert.isEmpty() || !Cert.isEmpty() || !Key.isEmpty(); }
};

/// The outcome of one statement of a batch (ExecuteBatch).
struct TMyStatementResult {
    int Index = 0;               ///< 0-based position of the statement in the batch
    bool Ok = true;              ///< false for the statement that failed (always the last one)
    int ErrorCode = 0;           ///< server error number when it failed
    QString ErrorMessage;        ///< its message
    quint64 RowsAffected = 0;    ///< rows changed, or rows returned for a result set
    quint64 InsertId = 0;        ///< last insert id after this statement
    unsigned int WarningCount = 0;
    bool HasResultSet = false;   ///< the statement returned rows (they are read and dropped)
    int ColumnCount = 0;
};

/// One row of a batch's result (ExecuteBatchRows): the statement's 0-based index and the values'
/// bytes as the server sent them, in the results' character set (a null view for NULL).
using TMyBatchRowEvent = std::function<void(int index, const QByteArrayView* values, int count)>;

/// What the caller of ExecRaw knows about a statement's text, which the driver then does not
/// read again.
struct TMyStatementHints {
    bool ReadOnly = false;           ///< may be run again after a silent reconnection
    bool ChangesCharset = false;     ///< may change the session's character sets (SET NAMES ...)
    bool ChangesSettings = false;    ///< changes the session's own settings (SET ...)
    bool MayCreateTemporary = false; ///< may create a temporary table
};

using TConnectionNotifyEvent = std::function<void(TMyConnection& sender)>;
/// OnError: the handler may show the error; Fail starts true. Leaving it true raises the error
/// (EMyError) to the caller; setting it false raises the silent abort EAbort instead.
using TMyErrorEvent = std::function<void(TMyConnection& sender, const EMyError& error, bool& fail)>;
/// OnConnectionLost: Mode starts as rmRaise; the handler chooses what the driver does.
using TConnectionLostEvent =
    std::function<void(TMyConnection& sender, TConnLostCause cause, TRetryMode& mode)>;

/// A connection to a MySQL or MariaDB server. Used by one thread at a time. The events are
/// plain callbacks, called on the thread that uses the connection:
/// - AfterConnect after every successful open, a silent reconnection included;
/// - BeforeDisconnect / AfterDisconnect around a Close, and when a lost connection is given up
///   or its reconnection fails; a silent reconnection fires neither;
/// - OnError for every server or client-library error raised by the connection or its queries
///   (connect failures included), before it is raised;
/// - OnConnectionLost when a statement finds the connection lost (errors 2006, 2013, 2055,
///   1927). With rmReconnect or rmReconnectExecute the driver reconnects silently (same
///   settings, current database and character set restored; session variables, temporary
///   tables and locks are gone). With rmReconnectExecute the failed statement is run again only
///   when that cannot repeat or split a write: a read-only statement outside a transaction, or
///   one that failed before it was sent; otherwise (and with rmReconnect) the connection error
///   is raised after the reconnection. A failed reconnection closes the connection (with the
///   disconnect events) and raises the connect error.
/// Every statement text sent is reported to the active TMySQLMonitor objects, passwords masked.
class TMyConnection {
public:
    /// Makes a handle refuse every request of the server for a client file (LOAD DATA LOCAL);
    /// every connection starts so. A caller that serves one chosen file puts this back after.
    static void RefuseLocalFiles(st_mysql* handle);
    TMyConnection();
    ~TMyConnection();  ///< closes without firing events
    TMyConnection(const TMyConnection&) = delete;
    TMyConnection& operator=(const TMyConnection&) = delete;

    // --- settings -------------------------------------------------------------------------
    QString Server() const;             ///< host name or address
    void SetServer(const QString& server);
    int Port() const;                   ///< TCP port, default 3306
    void SetPort(int port);
    QString Username() const;
    void SetUsername(const QString& user);
    QString Password() const;
    void SetPassword(const QString& password);
    /// The current database: while connected, the one the server reports as current (a USE
    /// statement included); otherwise the one set.
    QString Database() const;
    /// Sets the database; while connected it becomes current at once (mysql_select_db; an error
    /// goes through OnError and is raised).
    void SetDatabase(const QString& database);
    /// Connect time-out in seconds (0: the library's default).
    int ConnectionTimeout() const;
    void SetConnectionTimeout(int seconds);
    TMyConnectionOptions& Options();
    const TMyConnectionOptions& Options() const;
    TMySSLOptions& SSLOptions();
    const TMySSLOptions& SSLOptions() const;
    /// Routes the connection to a local endpoint (an SSH or HTTP tunnel's forwarding port) while
    /// Server and Port keep naming the real server. An empty host removes the route.
    void SetLocalEndpoint(const QString& host, int port);
    QString LocalEndpointHost() const;
    int LocalEndpointPort() const;
    /// The character set actually used on the wire: the one Options ask for when the driver
    /// can convert it (MySQL's name, e.g. "cp1251"), otherwise "utf8mb4".
    QString EffectiveCharset() const;

    // --- connecting -------------------------------------------------------------------------
    /// Opens the connection (no-op when connected); fires AfterConnect. A refused port, a wrong
    /// password, an unreachable host or a time-out give the library's error through OnError
    /// and then EMyError or EAbort.
    void Open();
    void Connect() { Open(); }
    void PerformConnect() { Open(); }
    /// Closes the connection when connected: BeforeDisconnect, close, AfterDisconnect.
    void Close();
    void Disconnect() { Close(); }
    bool Connected() const;
    void SetConnected(bool connected);
    /// Opens the connection when closed and counts the uses; InternalDisconnect closes it again
    /// when the last use that opened it ends (for runners and writers).
    void InternalConnect();
    void InternalDisconnect();
    /// A cheap round trip; false when the connection is gone (no events, no exception).
    bool Ping();
    /// A new, closed connection with the same settings (server, port, user, password, database,
    /// options, SSL, local endpoint), without events. For a second session (KILL QUERY, a
    /// transfer target, a comparison side).
    std::unique_ptr<TMyConnection> CreateCopy() const;

    // --- server information -------------------------------------------------------------------
    QString ServerVersion() const;       ///< the server's version text, e.g. "10.11.6-MariaDB"
    QString ClientVersion() const;       ///< the client library's version text
    int ServerVersionNumber() const;     ///< e.g. 101106 for 10.11.6 (0 when not connected)
    int ServerMajorVersion() const;      ///< 10 for 10.11.6
    int ServerMinorVersion() const;      ///< 11 for 10.11.6
    int ServerPatchVersion() const;      ///< 6 for 10.11.6
    bool IsMariaDB() const;              ///< the server calls itself MariaDB
    bool IsClient41() const { return true; }
    bool IsServer41() const { return ServerVersionNumber() >= 40100; }
    /// The server's id of this session (CONNECTION_ID()); 0 when not connected.
    quint64 ThreadId() const;
    /// The server's host information text ("127.0.0.1 via TCP/IP").
    QString HostInfo() const;
    /// True when the session's SQL mode has NO_BACKSLASH_ESCAPES.
    bool NoBackslashEscapes() const;

    // --- statements ----------------------------------------------------------------------------
    /// Runs one statement text unchanged (no parameter or macro processing) and reads every
    /// result it returns; returns the rows affected by the last one. Errors: OnError, then
    /// EMyError or EAbort; a lost connection follows the OnConnectionLost policy.
    quint64 ExecSQL(const QString& sql);
    /// Rows affected and last insert id of the last statement run on this connection.
    quint64 RowsAffected() const;
    quint64 InsertId() const;
    unsigned int WarningCount() const;
    /// Switches multi-statement texts on or off for this session (mysql_set_server_option).
    void SetMultiStatements(bool on);
    bool MultiStatements() const;
    /// Runs a text of several statements (turning multi-statements on for the call when off)
    /// and reads the results one by one; onResult (optional) sees each result as it arrives.
    /// The server stops at the first failing statement: that error is raised (through OnError,
    /// EMyError or EAbort) with StatementIndex set; the results so far were already reported.
    QList<TMyStatementResult> ExecuteBatch(
        const QString& sql, const std::function<void(const TMyStatementResult&)>& onResult = {});

    /// Runs statement bytes exactly as given, in the character set the server reads
    /// (ClientCharset): nothing is converted, so bytes that are no valid text in it reach the
    /// server unchanged, as the mariadb client sends a script. Reads every result; otherwise as
    /// ExecSQL. The text is shown to monitors (decoded, passwords masked) only when one is active.
    quint64 ExecRaw(const QByteArray& sql, const TMyStatementHints& hints = {});
    /// ExecuteBatch that hands every row of every result to onRow: many small results read in
    /// one round trip. Errors are raised without the OnError event (the caller reports them).
    QList<TMyStatementResult> ExecuteBatchRows(const QString& sql, const TMyBatchRowEvent& onRow);
    /// True when the server sends result text in UTF-8 (character_set_results).
    bool ResultsUtf8() const;
    /// ExecuteBatch for bytes exactly as given (see ExecRaw).
    QList<TMyStatementResult> ExecuteBatchRaw(
        const QByteArray& sql, const TMyStatementHints& hints = {},
        const std::function<void(const TMyStatementResult&)>& onResult = {});
    /// The character set the server reads statement text in (character_set_client), MySQL's name.
    QString ClientCharset() const;
    /// Text in the set the server reads, as ExecSQL sends it.
    QByteArray EncodeText(const QString& text) const;
    /// Bytes of that set as text (for showing a statement; malformed bytes give U+FFFD).
    QString DecodeText(const QByteArray& bytes) const;

    /// The text as an SQL string literal in single quotes, escaped by mysql_real_escape_string
    /// (quotes doubled under NO_BACKSLASH_ESCAPES); without a connection by MySQLText rules.
    QString QuoteString(const QString& value) const;
    /// The text escaped for use inside single quotes (no quotes added).
    QString EscapeString(const QString& value) const;

    // --- transactions ---------------------------------------------------------------------------
    void StartTransaction();
    void Commit();
    void Rollback();
    /// True inside StartTransaction..Commit/Rollback or while the server reports an open
    /// transaction (a BEGIN sent as text, autocommit off with pending work).
    bool InTransaction() const;

    // --- catalogue -------------------------------------------------------------------------------
    QStringList GetDatabaseNames();
    /// Tables and views of the current database (or of the given one).
    QStringList GetTableNames(const QString& database = QString());
    /// Procedures and functions of the current database.
    QStringList GetStoredProcNames(const QString& database = QString());
    QStringList GetTriggerNames(const QString& database = QString());

    // --- events ------------------------------------------------------------------------------
    TConnectionNotifyEvent AfterConnect;
    TConnectionNotifyEvent BeforeDisconnect;
    TConnectionNotifyEvent AfterDisconnect;
    TMyErrorEvent OnError;
    TConnectionLostEvent OnConnectionLost;

    // --- for the driver's own classes ------------------------------------------------------------
    struct Private;
    Private* d_func() const { return d.get(); }

private:
    std::unique_ptr<Private> d;
};
