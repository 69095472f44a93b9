#pragma once
// Internal state of TMyConnection, shared by the driver's own units (never by other folders).
#include "driver/MyConnection.h"
#include "driver/MySQLMonitor.h"
#include "driver/WireCharset.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

struct st_mysql;

struct TMyConnection::Private {
    explicit Private(TMyConnection* owner) : q(owner) {}

    TMyConnection* q;
    QString server;
    int port = 3306;
    QString user;
    QString password;
    QString database;
    int timeout = 0;
    TMyConnectionOptions options;
    TMySSLOptions ssl;
    QString endpointHost;
    int endpointPort = 0;

    st_mysql* mysql = nullptr;
    TWireCharset wire;     // what the server reads text in (character_set_client)
    TWireCharset results;  // what it sends text in (character_set_results)
    bool rawResults = false;  // character_set_results is NULL: column data comes unconverted
    bool followCharset = false;  // the statement being read may change the character sets
    QString serverVersion;
    int serverNumber = 0;
    bool mariaDb = false;
    int internalUses = 0;
    bool internalOpened = false;
    bool ownTransaction = false;
    bool multiStatements = false;
    quint64 rowsAffected = 0;
    quint64 insertId = 0;
    unsigned int warnings = 0;
    int failedStatement = -1;  // set by a batch reader before it reports a failure
    QString lastStatement;        // the text last sent, to mask its passwords in the server's reply
    QByteArray lastRawStatement;  // or its bytes, when it was sent as bytes
    QString statementText() const { return lastRawStatement.isEmpty() ? lastStatement : wire.Decode(lastRawStatement); }
    bool inBatch = false;      // run() is sending a multi-statement batch
    const TMyConnection* monitorSender = nullptr;
    std::unique_ptr<TMyConnection> spare;  // idle second connection for fetch on demand
    QStringList temporaryTables;           // created on this session (lower case)
    bool settingsChanged = false;          // a SET changed this session's own settings
    /// Set while a forward-only query reads its rows from this session's own handle: ends that
    /// read without touching the handle (before the handle is closed or replaced).
    std::function<void()> abandonStream;

    const TMyConnection* sender() const { return monitorSender ? monitorSender : q; }
    bool utf8() const { return wire.IsUtf8(); }
    /// Text to send, in the set the server reads.
    QByteArray encode(const QString& text) const { return wire.Encode(text); }
    /// Text the server sent (names, messages), in its results set.
    QString decode(const char* data, qsizetype length) const { return results.Decode(data, length); }
    /// Reads the character sets now in force on the session and switches the converters to them
    /// (a set without a converter is switched back to utf8mb4 on the session). No exception.
    void syncCharset();
    /// While a statement that may change the character sets is read: follows the changes the
    /// server reports with the last OK packet, so later results of a batch decode right.
    void followTrackedCharset();
    /// Converters for a freshly connected handle (the set the library talks).
    void resetCharset(const TWireCharset& used);
    /// The character set Open asks for: the one set in the options when a converter exists for
    /// it, otherwise utf8mb4 (the server converts column data to it, so nothing is lost).
    QString requestedCharset() const;

    /// A connected handle with the current settings (throws EMyError, no events).
    st_mysql* connectHandle(const QString& db);
    void readServerInfo();
    void closeHandle();
    /// Error of the handle (or of a failed connect attempt).
    EMyError lastError(st_mysql* handle) const;
    /// Raises an error through OnError (when errorEvent): EMyError or EAbort.
    [[noreturn]] void raise(const EMyError& error, bool errorEvent);
    unsigned int serverStatus() const;
    /// True when the idle connection is already known to be gone (nothing was sent yet).
    bool deadBeforeSend() const;
    /// deadBeforeSend, without asking the system when the connection answered a statement a
    /// moment ago (statements sent back to back, as a script's are).
    bool deadBeforeNextSend() const;
    /// When the last statement run by runCore was answered (steady clock, ns; 0: none since
    /// the handle was opened).
    qint64 answeredNs = 0;
    void report(const QString& text, TMonitorFlag flag) const;
    /// A statement about to be sent (its text, or its bytes): shown to the monitors with its
    /// passwords masked, and kept to mask them in an error the server sends back.
    void noteStatement(const QString* text, const QByteArray* raw, TMonitorFlag flag);
    /// Sends a statement and lets reader read its results (reader returns false on an error
    /// left in the handle), with the lost-connection policy. Throws EMyError or EAbort.
    void run(const QString& sql, TConnLostCause cause, bool errorEvent, bool readOnly,
             const std::function<bool()>& reader);
    /// run() for bytes sent as they are, with what the caller knows of them.
    void runRaw(const QByteArray& sql, const TMyStatementHints& hints, TConnLostCause cause, bool errorEvent,
                const std::function<bool()>& reader);
    /// The common part: `text` (when given) is encoded for each attempt, else `raw` is sent.
    void runCore(const QString* text, const QByteArray* raw, const TMyStatementHints& hints,
                 TConnLostCause cause, bool errorEvent, const std::function<bool()>& reader);
    /// Reads every result of a statement text (ExecSQL).
    bool readAll(quint64& affected);
    /// Reads the results of a batch one by one (ExecuteBatch); `onRow`, when given, sees every
    /// row of every result.
    bool readBatch(QList<TMyStatementResult>& results, const std::function<void(const TMyStatementResult&)>& onResult,
                   const TMyBatchRowEvent* onRow = nullptr);
    /// Runs a batch (multi-statements on for the call) with `send` doing the sending.
    QList<TMyStatementResult> batch(const std::function<void(const std::function<bool()>&)>& send,
                                    const std::function<void(const TMyStatementResult&)>& onResult,
                                    const TMyBatchRowEvent* onRow = nullptr);
    /// Reads and drops every pending result (after a failure inside a reader).
    void drainPending();
    void reconnectSilently();
    void closeWithEvents();
    void ensureOpen();
    QString currentDatabase() const;
    /// Notes the table a CREATE TEMPORARY TABLE statement creates on this session.
    void noteTemporaryTable(const QString& sql);
    /// True when the text names a temporary table of this session.
    bool mentionsTemporaryTable(const QString& sql) const;
    /// Raises "Commands out of sync" while a forward-only query is reading rows on this session.
    void checkNotStreaming(bool errorEvent);
    /// Lets a forward-only query that was reading on this session let go of the handle.
    void endStream();
    /// After a read on this session broke off with a lost connection: the OnConnectionLost
    /// policy without a repeat (rows were already handed out).
    void lostWhileReading();
    /// A connected second connection with the same settings and current database.
    std::unique_ptr<TMyConnection> takeFetchConnection();
    void giveBackFetchConnection(std::unique_ptr<TMyConnection> connection);
};
