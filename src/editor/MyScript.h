#pragma once
// The script runner: executes a text of many SQL statements on a connection, split by
// TMyScriptProcessor, with DELIMITER commands, macro values, optional batching of statements
// into multi-statement round trips, and an error event whose answer decides whether the run
// goes on. Errors are reported (events, exceptions, the Errors list), never shown.
#include "editor/MyScriptProcessor.h"

#include <QHash>
#include <QList>
#include <QString>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

class QIODevice;
class TMyConnection;

/// What the run does after a failing statement.
enum TErrorAction {
    eaAbort,     ///< stop: no further statement is run
    eaFail,      ///< the error leaves Execute
    eaException, ///< the error goes to the application's error handler; the run goes on
    eaContinue   ///< the run goes on silently
};

/// One failing statement of a run.
struct TScriptError {
    QString SQL;              ///< the statement as sent (or as found, when it could not be sent)
    int ErrorCode = 0;        ///< the server's error number; 0 for errors found in the script
    QString Message;          ///< the error message
    qint64 StartOffset = 0;   ///< 0-based character offset of the statement in the script
    qint64 StartLine = 1;     ///< 1-based line of the statement
    qint64 StartColumn = 1;   ///< 1-based column of the statement
};

class TMyScript {
public:
    /// Fired for every statement, DELIMITER commands (Omit set) included, after macro
    /// expansion; the handler may change the text or set Omit.
    using TBeforeStatementExecuteEvent = std::function<void(TMyScript& sender, QString& sql, bool& omit)>;
    /// Fired after a statement was sent or queued in the batch.
    using TAfterStatementExecuteEvent = std::function<void(TMyScript& sender, const QString& sql)>;
    /// Fired for each failing statement with its text trimmed; Action starts as eaException.
    using TOnErrorEvent =
        std::function<void(TMyScript& sender, const std::exception& error, const QString& sql, TErrorAction& action)>;
    /// Receives the errors answered with eaException (the application's error display).
    using TExceptionHandler = std::function<void(const std::exception& error, const QString& sql)>;

    /// Longest batch, in characters.
    static constexpr int MaxBatchLength = 0xFFFF;

    TMyScript();
    ~TMyScript();
    TMyScript(const TMyScript&) = delete;
    TMyScript& operator=(const TMyScript&) = delete;

    /// The script text. Setting it stops a run in progress.
    QString SQL() const { return m_sql; }
    void SetSQL(const QString& sql);
    /// Reads the script from `device` instead of SQL, in one pass with memory bounded by the
    /// largest statement; nullptr goes back to SQL. The device is not owned. Its bytes are sent as
    /// they are, read by the server in the session's character set, as the mariadb client sends
    /// a file.
    void SetDevice(QIODevice* device);
    /// The script as bytes, sent as they are (see SetDevice); an empty array goes back to SQL.
    void SetSQLBytes(const QByteArray& script);
    QByteArray SQLBytes() const { return m_bytes; }

    TMyConnection* Connection() const { return m_connection; }
    void SetConnection(TMyConnection* connection) { m_connection = connection; }
    /// The statement delimiter at the start of a run (default ";"); DELIMITER commands change
    /// it for the rest of the run only.
    QString Delimiter() const { return m_delimiter; }
    void SetDelimiter(const QString& delimiter) { m_delimiter = delimiter.isEmpty() ? QStringLiteral(";") : delimiter; }
    /// Join statements into multi-statement batches (default off).
    bool UseOptimization() const { return m_useOptimization; }
    void SetUseOptimization(bool on) { m_useOptimization = on; }
    /// Commit after each statement or batch when the connection is inside a transaction (default off).
    bool AutoCommit() const { return m_autoCommit; }
    void SetAutoCommit(bool on) { m_autoCommit = on; }
    /// Leave the connection as it is instead of connecting for the run (default off).
    bool NoPreconnect() const { return m_noPreconnect; }
    void SetNoPreconnect(bool on) { m_noPreconnect = on; }

    /// Values of the script's "&name" macros (names compared ignoring case). A reference
    /// whose macro has no value makes its statement fail (OnError decides whether the run goes
    /// on); "&" after an operand (a name, a number, a string, ")") is the bitwise operator and
    /// never a reference.
    void SetMacro(const QString& name, const QString& value);
    /// The value of a macro, empty when it has none.
    QString MacroByName(const QString& name) const;
    /// True when the macro has a value.
    bool FindMacro(const QString& name) const;
    /// The names of the macros referenced in SQL, in order of first use.
    QStringList MacroNames() const;

    TBeforeStatementExecuteEvent BeforeExecute;
    TAfterStatementExecuteEvent AfterExecute;
    TOnErrorEvent OnError;
    /// Where eaException answers go; when empty, the default handler (SetDefaultExceptionHandler),
    /// and without one the Error Manager (ShowErrorReport).
    TExceptionHandler ExceptionHandler;
    /// Installs the handler used by runners without one of their own; returns the previous one.
    static TExceptionHandler SetDefaultExceptionHandler(TExceptionHandler handler);

    /// Runs the whole script. Raises EDatabaseError "Connection is not defined" without a
    /// connection, the statement's error for eaFail, and passes EAbort on. With batching, only
    /// statements the server reads exactly as they were split travel together, and after a
    /// failing one the run resumes right after it: the outcome is the same as without.
    void Execute();
    /// Splits off and runs one statement (without batching); false when the script is used up.
    bool ExecuteNext();
    /// Stops the run before its next statement and ends the statement in flight with KILL QUERY
    /// from a second connection. Safe to call from another thread.
    void BreakExec();
    /// True when the last run was stopped by BreakExec.
    bool Broken() const { return m_break.load(); }

    /// The failing statements of the last run, in order.
    const QList<TScriptError>& Errors() const { return m_errors; }
    /// The failing statements as one text: per statement its text, CR, the message and LF.
    QString ErrorsText() const;

private:
    struct Pending {
        QByteArray bytes;
        TScriptStatement info;
    };

    void prepare();
    void finish();
    bool runOne(bool allowBatch);
    void runSplitStatement(TScriptStatement& st, bool allowBatch);
    bool batchable(const QByteArray& sql, const TScriptStatement& st) const;
    void flushBatch();
    void sendStatement(const QByteArray& sql, const TScriptStatement& info);
    void runClientCommand(const TScriptStatement& st);
    QString textOf(const QByteArray& bytes) const;
    QByteArray bytesOf(const QString& text) const;
    void readSqlMode();
    void afterSettingsChange(const TScriptStatement& st);
    void reportError(const std::exception& error, int code, const QString& sql, const TScriptStatement& info);
    void reportScriptError(const QString& message, const QString& sql, const TScriptStatement& info);
    void setInFlight(bool on);
    bool nextStatement(TScriptStatement& st);
    void startPrefetch();
    void stopPrefetch();
    void prefetchLoop();

    QString m_sql;
    QByteArray m_bytes;
    QIODevice* m_device = nullptr;
    bool m_textInput = true;      // the script is SQL (text), not bytes
    bool m_wireUtf8 = true;       // the session reads UTF-8
    bool m_multiWasOn = false;
    TMyConnection* m_connection = nullptr;
    QString m_delimiter = QStringLiteral(";");
    bool m_useOptimization = false;
    bool m_autoCommit = false;
    bool m_noPreconnect = false;
    int m_sourceDepth = 0;              // files sourced around this run
    QHash<QString, QString> m_macros;   // lower-cased name -> value

    TMyScriptProcessor m_processor;
    bool m_prepared = false;
    bool m_allowOptimization = false;
    bool m_connectedHere = false;
    bool m_stop = false;
    std::atomic<bool> m_break{false};
    QList<Pending> m_batch;
    int m_batchLength = 0;
    QList<TScriptError> m_errors;

    // Splitting ahead on a second thread while the server runs the statements before: a few
    // statements are kept ready; a statement after which the script is read differently (sql_mode,
    // character set) holds the splitter until it has run.
    struct Prefetch {
        std::thread worker;
        std::mutex lock;
        std::condition_variable changed;
        std::deque<TScriptStatement> ready;
        qint64 readyBytes = 0;
        bool done = false;
        bool stop = false;
        qint64 pushed = 0;      // statements the splitter made ready so far
        qint64 takenCount = 0;  // of those, the ones the runner took
        qint64 handled = 0;     // of those, the ones the runner has finished with
        bool splitterWaits = false;
        bool runnerWaits = false;
        std::exception_ptr error;
        std::deque<TScriptStatement> taken;   // the runner's own: taken at once, handed out one by one
    };
    std::unique_ptr<Prefetch> m_prefetch;

    std::mutex m_lock;                       // guards the members below
    quint64 m_inFlightThread = 0;            // server thread id while a statement runs
    std::unique_ptr<TMyConnection> m_killer; // second connection for KILL QUERY
    TMyScript* m_inner = nullptr;            // the runner of a sourced file while it runs
};
