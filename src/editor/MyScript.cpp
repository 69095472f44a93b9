/*
 * Runs a SQL script on one connection, reading it from text, bytes or a device. Execute prepares
 * the session, lets a worker thread split the script into a queue, and takes statements from that
 * queue one by one; ExecuteNext splits and runs one statement per call on the caller's thread.
 * Each statement gets its macros filled, passes BeforeExecute, and is then sent alone or joined to
 * a batch. Failures meet in reportError, where the handler's answer decides whether the run goes
 * on, and finish undoes what prepare set up. m_lock guards what BreakExec touches from another
 * thread, while the queue has a lock of its own.
 */
#include "editor/MyScript.h"

#include "driver/DriverErrors.h"
#include "driver/MyConnection.h"
#include "driver/MyQuery.h"
#include "driver/MySQLText.h"
#include "session/ErrorReport.h"

#include <QCoreApplication>
#include <QFile>
#include <QRegularExpression>
#include <QThread>

namespace {

// A function-local static is built at first use, so a handler can be installed even from another
// file's static initialiser. Access takes no lock, so install the handler before scripts run on
// other threads.
TMyScript::TExceptionHandler& defaultHandler()
{
    static TMyScript::TExceptionHandler handler;
    return handler;
}

QString messageOf(const std::exception& error)
{
    if (const auto* parser = dynamic_cast<const EParserError*>(&error))
        return parser->Message();
    return ErrorMessage(error);
}

// The answer eaException gets when no handler is installed: the Error Manager shows the error
// (on the GUI thread, also for a run on a worker), unless it was shown already.
void showInErrorManager(const std::exception& error)
{
    if (ErrorAlreadyShown(error))
        return;
    // The text is taken now because the queued call may run after the exception object is gone. A
    // worker does not wait for the report to be shown.
    const QString text = messageOf(error);
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() == app->thread())
        ShowErrorReport(text);
    else
        QMetaObject::invokeMethod(app, [text] { ShowErrorReport(text); }, Qt::QueuedConnection);
}

// A connection lost inside a transaction: the rest of that transaction must not run.
bool transactionLost(const std::exception& error)
{
    if (const auto* my = dynamic_cast<const EMyError*>(&error))
        return my->TransactionLost();
    if (const auto* abort = dynamic_cast<const EAbort*>(&error))
        return abort->TransactionLost();
    return false;
}

} // namespace

TMyScript::TMyScript() = default;

TMyScript::~TMyScript()
{
    stopPrefetch();
}

// Hands back the handler that was installed, so a caller can put it back later. Installing an
// empty one brings back the Error Manager as the answer to eaException.
TMyScript::TExceptionHandler TMyScript::SetDefaultExceptionHandler(TExceptionHandler handler)
{
    TExceptionHandler previous = defaultHandler();
    defaultHandler() = std::move(handler);
    return previous;
}

// A new text ends a stepwise run in progress: the next ExecuteNext sees the break, finishes and
// returns false, and the call after that starts on the new text. Setting the same text again
// disturbs nothing.
void TMyScript::SetSQL(const QString& sql)
{
    if (sql == m_sql)
        return;
    m_sql = sql;
    if (m_prepared)
        BreakExec();
}

void TMyScript::SetDevice(QIODevice* device)
{
    m_device = device;
}

void TMyScript::SetSQLBytes(const QByteArray& script)
{
    m_bytes = script;
    if (m_prepared)
        BreakExec();
}

// Names are stored in lower case, so "Name" and "NAME" share one value and the later call wins.
// Every lookup has to lower the name too.
void TMyScript::SetMacro(const QString& name, const QString& value)
{
    m_macros.insert(name.toLower(), value);
}

// Gives an empty string both for an unknown name and for a macro set to nothing; FindMacro tells
// the two apart.
QString TMyScript::MacroByName(const QString& name) const
{
    return m_macros.value(name.toLower());
}

bool TMyScript::FindMacro(const QString& name) const
{
    return m_macros.contains(name.toLower());
}

// Uses a splitter of its own, so the state of a run in progress is not touched. It reads the bytes
// or the text but not a device. Names are listed in order of first appearance, and spellings that
// differ only in letter case count once.
QStringList TMyScript::MacroNames() const
{
    // The references the run itself would fill, found by the same splitter.
    QStringList names;
    TMyScriptProcessor splitter;
    splitter.SetDelimiter(m_delimiter);
    splitter.SetBytesOnly(true);
    if (!m_bytes.isEmpty())
        splitter.SetBytes(m_bytes);
    else
        splitter.SetText(m_sql);
    TScriptStatement st;
    while (splitter.NextStatement(st))
        for (const TScriptMacro& m : st.Macros)
            if (!names.contains(m.Name, Qt::CaseInsensitive))
                names << m.Name;
    return names;
}

// Each entry is the statement, a carriage return, the message and a line feed, so the carriage
// return marks where the message starts.
QString TMyScript::ErrorsText() const
{
    QString text;
    for (const TScriptError& e : m_errors)
        text += e.SQL + QLatin1Char('\r') + e.Message + QLatin1Char('\n');
    return text;
}

// The order matters: the character set and sql_mode can be asked for only once the connection is
// up, and m_prepared is set last, when everything before it has succeeded.
void TMyScript::prepare()
{
    if (!m_connection)
        throw EDatabaseError(QStringLiteral("Connection is not defined"));
    m_connectedHere = false;
    if (!m_noPreconnect) {
        m_connection->InternalConnect();
        m_connectedHere = true;
    }
    m_processor.SetDelimiter(m_delimiter);
    m_processor.SetBytesOnly(true);
    m_processor.SetCharset(m_connection->ClientCharset());
    m_wireUtf8 = m_connection->ClientCharset().startsWith(QLatin1String("utf8"));
    m_processor.SetBackslashEscapes(!(m_connection->Connected() && m_connection->NoBackslashEscapes()));
    // A device wins over bytes, and bytes win over the text; empty bytes count as none. This flag
    // also tells textOf and bytesOf which encoding the statements are in.
    m_textInput = !m_device && m_bytes.isEmpty();
    if (m_device)
        m_processor.SetDevice(m_device);
    else if (!m_bytes.isEmpty())
        m_processor.SetBytes(m_bytes);
    else
        m_processor.SetText(m_sql);
    if (m_textInput)
        m_processor.SetCharset(QStringLiteral("utf8mb4"));   // the text's own form
    readSqlMode();
    // A chunk under a custom delimiter may hold several statements: the server runs them all,
    // as the mariadb client has it.
    m_multiWasOn = m_connection->MultiStatements();
    if (m_connection->Connected() && !m_multiWasOn)
        m_connection->SetMultiStatements(true);
    {
        std::lock_guard<std::mutex> guard(m_lock);
        // KILL QUERY has to come from a second session, since the main one is busy until its
        // statement returns. The lock is needed because BreakExec may look at the pointer from
        // another thread.
        m_killer = m_connection->CreateCopy();
    }
    m_batch.clear();
    m_batchLength = 0;
    m_prepared = true;
}

// Asks the server instead of working the mode out from the script, so the result also holds after
// a SET that failed. The value is a comma-separated list and is compared by whole entries.
void TMyScript::readSqlMode()
{
    bool ansiQuotes = false;
    if (m_connection->Connected()) {
        try {
            TMyQuery q(m_connection);
            q.SetParamCheck(false);
            q.SetSQL(QStringLiteral("SELECT @@SESSION.sql_mode"));
            q.Open();
            ansiQuotes = q.Fields().Count() > 0 && q.Fields()[0].AsString().split(QLatin1Char(',')).contains(QLatin1String("ANSI_QUOTES"));
            q.Close();
        } catch (const EAbort&) {
            throw;
        } catch (const EDatabaseError&) {
            // the script runs as with the server's default mode
        }
        m_processor.SetBackslashEscapes(!m_connection->NoBackslashEscapes());
    }
    m_processor.SetAnsiQuotes(ansiQuotes);
}

// Changes the splitter's settings from the runner's thread. In a prefetched run this relies on
// prefetchLoop standing still after such a statement until the runner asks for the next one. Text
// input keeps its UTF-8 form whatever the session's character set becomes; only the encoding used
// for sending follows it.
void TMyScript::afterSettingsChange(const TScriptStatement& st)
{
    // How the rest of the script is read follows what the statement changed.
    if (st.ChangesSqlMode)
        readSqlMode();
    if (st.ChangesCharset && !m_textInput)
        m_processor.SetCharset(m_connection->ClientCharset());
    if (st.ChangesCharset)
        m_wireUtf8 = m_connection->ClientCharset().startsWith(QLatin1String("utf8"));
}

void TMyScript::startPrefetch()
{
    m_prefetch = std::make_unique<Prefetch>();
    m_prefetch->worker = std::thread([this] { prefetchLoop(); });
}

void TMyScript::prefetchLoop()
{
    // Two threads share the queue: each wakes the other only when the other waits, and the
    // runner takes every ready statement at once, so a short statement costs no hand-over.
    Prefetch& p = *m_prefetch;
    constexpr qsizetype kMaxReady = 64;
    constexpr qint64 kMaxReadyBytes = qint64(32) << 20;
    // Room is checked before a statement is added, so the last one may exceed the limit of 32 MiB:
    // with 31 MiB queued, a 10 MiB statement still goes in. Without this, a statement larger than
    // the limit could not pass at all.
    auto room = [&] { return p.stop || (qsizetype(p.ready.size()) < kMaxReady && p.readyBytes < kMaxReadyBytes); };
    for (;;) {
        TScriptStatement st;
        bool more = false;
        try {
            more = m_processor.NextStatement(st);
        } catch (...) {
            // An exception must not leave the thread function, as that would end the program. It
            // is kept here and thrown again by nextStatement on the runner's thread.
            std::lock_guard<std::mutex> guard(p.lock);
            p.error = std::current_exception();
            p.done = true;
            p.changed.notify_all();
            return;
        }
        std::unique_lock<std::mutex> guard(p.lock);
        if (!more) {
            p.done = true;
            p.changed.notify_all();
            return;
        }
        if (!room()) {
            p.splitterWaits = true;
            p.changed.wait(guard, room);
            p.splitterWaits = false;
        }
        if (p.stop)
            return;
        // Read before the move below, which may leave the statement without its contents; the byte
        // count is taken first for the same reason.
        const bool holds = st.ChangesSqlMode || st.ChangesCharset;
        p.readyBytes += st.Bytes.size();
        p.ready.push_back(std::move(st));
        const qint64 index = p.pushed++;
        if (p.runnerWaits)
            p.changed.notify_all();
        // What follows such a statement must be split under the settings it brings. The third
        // statement has index 2, so the splitter waits until handled reaches 3. As nothing is
        // queued behind it, it is the last one in the runner's next take.
        if (holds) {
            p.splitterWaits = true;
            p.changed.wait(guard, [&] { return p.stop || p.handled > index; });
            p.splitterWaits = false;
            if (p.stop)
                return;
        }
    }
}

// Without a worker the splitter is called directly. Otherwise statements come from taken, which
// belongs to the runner alone and needs no lock; the shared queue is visited only when taken is
// empty.
bool TMyScript::nextStatement(TScriptStatement& st)
{
    if (!m_prefetch)
        return m_processor.NextStatement(st);
    Prefetch& p = *m_prefetch;
    if (!p.taken.empty()) {
        st = std::move(p.taken.front());
        p.taken.pop_front();
        return true;
    }
    std::unique_lock<std::mutex> guard(p.lock);
    // Every statement handed out before has run: the splitter may read on with its settings.
    p.handled = p.takenCount;
    if (p.splitterWaits)
        p.changed.notify_all();
    if (p.ready.empty() && !p.done) {
        p.runnerWaits = true;
        p.changed.wait(guard, [&] { return !p.ready.empty() || p.done; });
        p.runnerWaits = false;
    }
    if (!p.ready.empty()) {
        // taken is empty here, so the swap also empties the shared queue, and the byte count
        // starts again from zero.
        p.taken.swap(p.ready);
        p.takenCount += qint64(p.taken.size());
        p.readyBytes = 0;
        if (p.splitterWaits)
            p.changed.notify_all();
        guard.unlock();
        st = std::move(p.taken.front());
        p.taken.pop_front();
        return true;
    }
    // Looked at only when the queue is empty, so statements split before the failure still run
    // before it is raised.
    if (p.error)
        std::rethrow_exception(p.error);
    return false;
}

// Does nothing when no worker was started. The worker uses the Prefetch object by reference, so it
// must be joined before that object is destroyed; a statement it is just splitting is completed
// first.
void TMyScript::stopPrefetch()
{
    if (!m_prefetch)
        return;
    {
        std::lock_guard<std::mutex> guard(m_prefetch->lock);
        m_prefetch->stop = true;
        m_prefetch->changed.notify_all();
    }
    if (m_prefetch->worker.joinable())
        m_prefetch->worker.join();
    m_prefetch.reset();
}

// Also runs from a destructor while an exception may be passing through Execute, so errors from
// the connection calls below are swallowed: a second exception at that point would end the
// program.
void TMyScript::finish()
{
    // Must come first: the worker may still be reading through m_processor, which is reset below.
    stopPrefetch();
    m_prepared = false;
    m_allowOptimization = false;
    m_batch.clear();
    m_batchLength = 0;
    m_processor.SetText(QString());
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_inFlightThread = 0;
        m_killer.reset();
    }
    if (m_connection && m_connection->Connected() && !m_multiWasOn && m_connection->MultiStatements()) {
        try {
            m_connection->SetMultiStatements(false);
        } catch (...) {
            // the session keeps them on; the next run or close ends that
        }
    }
    if (m_connectedHere && m_connection) {
        // Cleared before the call, so that a repeated finish does not disconnect a second time.
        m_connectedHere = false;
        try {
            m_connection->InternalDisconnect();
        } catch (...) {
            // closing after the run is best effort; the run's own outcome is what counts
        }
    }
}

void TMyScript::Execute()
{
    m_break = false;
    m_stop = false;
    m_errors.clear();
    if (!m_connection)
        throw EDatabaseError(QStringLiteral("Connection is not defined"));
    // Declared before prepare is called, so the cleanup also runs when prepare fails halfway.
    struct Finish {
        TMyScript* s;
        ~Finish() { s->finish(); }
    } finishGuard{this};
    prepare();
    startPrefetch();
    m_allowOptimization = true;
    while (!m_break && !m_stop) {
        if (!runOne(m_useOptimization))
            break;
    }
    // The loop can end with statements still waiting in the batch. After a break or a stop they
    // are dropped unsent.
    if (!m_break && !m_stop)
        flushBatch();
}

bool TMyScript::ExecuteNext()
{
    if (!m_prepared) {
        m_break = false;
        m_stop = false;
        m_errors.clear();
        prepare();
    }
    bool more = false;
    try {
        // Batching is off here, so a statement has been sent and its errors reported by the time
        // the call returns.
        more = !m_break && runOne(false);
    } catch (...) {
        finish();
        throw;
    }
    if (!more || m_stop) {
        finish();
        return false;
    }
    return true;
}

bool TMyScript::runOne(bool allowBatch)
{
    TScriptStatement st;
    if (!nextStatement(st))
        return false;
    runSplitStatement(st, allowBatch);
    return !m_stop;
}

// Text input is split as UTF-8, while bytes and devices are in the connection's character set.
// bytesOf is the inverse and must follow the same choice.
QString TMyScript::textOf(const QByteArray& bytes) const
{
    return m_textInput ? QString::fromUtf8(bytes) : m_connection->DecodeText(bytes);
}

QByteArray TMyScript::bytesOf(const QString& text) const
{
    return m_textInput ? text.toUtf8() : m_connection->EncodeText(text);
}

void TMyScript::runSplitStatement(TScriptStatement& st, bool allowBatch)
{
    if (!st.Error.isEmpty()) {
        if (st.Omit && BeforeExecute) {
            QString text = textOf(st.Bytes);
            bool omit = true;
            BeforeExecute(*this, text, omit);
        }
        // Statements queued earlier go out first, so errors appear in script order and the failed
        // one is reported only if the run is still going.
        flushBatch();
        if (!m_stop)
            reportScriptError(st.Error, textOf(st.Bytes), st);
        return;
    }
    if (st.StatementType == TMyScriptProcessor::stClient) {
        flushBatch();
        if (!m_stop)
            runClientCommand(st);
        return;
    }
    QByteArray sql = st.Bytes;
    bool omit = st.Omit;
    if (!omit && !st.Macros.isEmpty()) {
        QByteArray out;
        qsizetype at = 0;
        QString missing;
        // Copies the text between references and puts the values in their place; this needs the
        // references in ascending order. For "SELECT &t" with Start 7, Length 2 and the value
        // "abc", the first 7 bytes and "abc" are written and at becomes 9. Values are inserted as
        // they are, without quoting, and are not searched for further macros.
        for (const TScriptMacro& m : st.Macros) {
            const auto it = m_macros.constFind(m.Name.toLower());
            if (it == m_macros.constEnd()) {
                missing = m.Name;
                // One missing value is enough to leave the whole statement unsent, and only the
                // first missing name is reported.
                break;
            }
            out += sql.mid(at, m.Start - at);
            out += bytesOf(it.value());
            at = m.Start + m.Length;
        }
        if (!missing.isEmpty()) {
            flushBatch();
            if (!m_stop)
                reportScriptError(QStringLiteral("The macro &%1 in the statement at line %2 has no value; the statement was not run.")
                                      .arg(missing)
                                      .arg(st.StartLine),
                                  textOf(st.Bytes), st);
            return;
        }
        out += sql.mid(at);
        sql = out;
    }
    if (BeforeExecute) {
        const QString before = textOf(sql);
        QString text = before;
        BeforeExecute(*this, text, omit);
        // The bytes are rebuilt only when the handler changed the text. Otherwise the original
        // bytes are sent, as decoding and encoding again need not give back the same bytes.
        if (text != before)
            sql = bytesOf(text);
    }
    if (omit)
        return;
    if (allowBatch && m_allowOptimization && batchable(sql, st)) {
        // Sends what is waiting before the new statement would bring the batch to the limit. The 3
        // added for each statement stands for the ";\r\n" written after it.
        if (m_batchLength + sql.size() >= MaxBatchLength)
            flushBatch();
        if (m_stop)
            return;
        m_batch.append({sql, st});
        m_batchLength += int(sql.size()) + 3;
    } else {
        // A statement sent alone must not overtake those still waiting in the batch.
        flushBatch();
        if (m_stop)
            return;
        sendStatement(sql, st);
        if (st.ChangesSqlMode || st.ChangesCharset)
            afterSettingsChange(st);
    }
    if (AfterExecute)
        AfterExecute(*this, textOf(sql));
}

bool TMyScript::batchable(const QByteArray& sql, const TScriptStatement& st) const
{
    // Only what the server splits exactly as it was split here: its failing statement's index
    // then names the statement that failed, and the run resumes right after it.
    return st.Batchable && sql.size() + 3 < MaxBatchLength && m_connection->IsClient41()
        && m_connection->IsServer41();
}

// Announces the session whose statement BreakExec may kill; 0 means that nothing is running.
// Clearing it waits for a KILL being sent, because BreakExec holds the lock meanwhile, so that
// KILL cannot hit the next statement.
void TMyScript::setInFlight(bool on)
{
    const quint64 id = on ? m_connection->ThreadId() : 0;
    std::lock_guard<std::mutex> guard(m_lock);
    m_inFlightThread = id;
}

namespace {

TMyStatementHints hintsOf(const TScriptStatement& st)
{
    TMyStatementHints h;
    h.ReadOnly = st.ReadOnly;
    h.ChangesCharset = st.ChangesCharset;
    h.ChangesSettings = st.ChangesSettings;
    h.MayCreateTemporary = st.MayCreateTemporary;
    return h;
}

} // namespace

// Sends the waiting statements as one text and loops because a failure can put some of them back.
// If the second of four fails, its index 1 is reported, statements three and four are queued
// again, and the next pass sends those two.
void TMyScript::flushBatch()
{
    while (!m_batch.isEmpty() && !m_stop) {
        // The queue is copied and emptied before sending, because the error handling below fills
        // it again.
        const QList<Pending> items = m_batch;
        m_batch.clear();
        m_batchLength = 0;
        if (items.size() == 1) {
            sendStatement(items.first().bytes, items.first().info);
            continue;
        }
        QByteArray text;
        TMyStatementHints hints;
        hints.ReadOnly = true;
        for (int i = 0; i < items.size(); ++i) {
            const TScriptStatement& info = items.at(i).info;
            text += items.at(i).bytes;
            hints.ReadOnly = hints.ReadOnly && info.ReadOnly;
            hints.ChangesSettings = hints.ChangesSettings || info.ChangesSettings;
            hints.MayCreateTemporary = hints.MayCreateTemporary || info.MayCreateTemporary;
            if (i + 1 < items.size()) {
                // Without the line break, a statement such as "SELECT 1 -- x" would take the
                // following ";" into its comment and run together with the next one.
                if (info.EndsInLineComment)
                    text += '\n';
                text += ";\r\n";
            }
        }
        if (m_textInput && !m_wireUtf8)
            text = m_connection->EncodeText(QString::fromUtf8(text));
        try {
            setInFlight(true);
            m_connection->ExecuteBatchRaw(text, hints);
            setInFlight(false);
            if (m_autoCommit && m_connection->InTransaction())
                m_connection->Commit();
        } catch (const EMyError& e) {
            setInFlight(false);
            // After BreakExec the error is the expected result of the KILL, so the run ends
            // without an entry in the error list.
            if (m_break) {
                m_stop = true;
                return;
            }
            const int failed = e.StatementIndex();
            // The error does not point at one statement, so the whole batch is reported at the
            // place of its first statement, and nothing is queued again.
            if (failed < 0 || failed >= items.size()) {
                reportError(e, e.ErrorCode(), textOf(text), items.first().info);
                continue;
            }
            reportError(e, e.ErrorCode(), textOf(items.at(failed).bytes), items.at(failed).info);
            if (!m_stop) {
                // the server skipped the statements after the failing one: run them now
                for (int i = failed + 1; i < items.size(); ++i) {
                    m_batch.append(items.at(i));
                    m_batchLength += int(items.at(i).bytes.size()) + 3;
                }
            }
        } catch (const EAbort&) {
            setInFlight(false);
            m_stop = true;
            throw;
        } catch (const EDatabaseError& e) {
            setInFlight(false);
            reportError(e, 0, textOf(text), items.first().info);
        }
    }
}

namespace {

/// The first word of a client command's argument, its quotes removed, as the client reads it.
QString firstArgument(const QString& argument)
{
    const QString a = argument.trimmed();
    if (a.isEmpty())
        return a;
    const QChar q = a.at(0);
    if (q == QLatin1Char('`') || q == QLatin1Char('\'') || q == QLatin1Char('"')) {
        QString out;
        for (qsizetype i = 1; i < a.size(); ++i) {
            if (a.at(i) == q) {
                if (i + 1 < a.size() && a.at(i + 1) == q) {
                    out += q;
                    ++i;
                    continue;
                }
                break;
            }
            out += a.at(i);
        }
        return out;
    }
    return a.section(QRegularExpression(QStringLiteral("\\s")), 0, 0);
}

} // namespace

/// A command of the mariadb client: USE and SOURCE run as the client runs them, QUIT ends the
/// script (the splitter gives nothing after it); any other is named in the error list as a
/// client command the runner does not run.
void TMyScript::runClientCommand(const TScriptStatement& st)
{
    const QString text = textOf(st.Bytes);
    const QString name = st.ClientCommand;
    if (name == QLatin1String("quit") || name == QLatin1String("exit"))
        return;
    if (name == QLatin1String("use")) {
        const QString db = firstArgument(st.ClientArgument);
        if (db.isEmpty()) {
            reportScriptError(QStringLiteral("USE must be followed by a database name (line %1)").arg(st.StartLine), text, st);
            return;
        }
        // The name was freed of its quotes above and is quoted anew, so a name with blanks or back
        // quotes reaches the server as one identifier.
        QString sql = QStringLiteral("USE ") + MySQLText::QuoteIdentifier(db);
        bool omit = false;
        if (BeforeExecute)
            BeforeExecute(*this, sql, omit);
        if (omit)
            return;
        sendStatement(bytesOf(sql), st);
        if (AfterExecute)
            AfterExecute(*this, sql);
        return;
    }
    if (name == QLatin1String("go") || name == QLatin1String("ego") || name == QLatin1String("clear"))
        return; // nothing before it to send or drop
    if (name == QLatin1String("source")) {
        const QString written = st.ClientArgument.trimmed();
        // An unquoted path is taken whole, so "my file.sql" works without quotes; a quoted one
        // ends at its closing quote.
        const QString path = written.startsWith(QLatin1Char('\'')) || written.startsWith(QLatin1Char('"'))
                || written.startsWith(QLatin1Char('`'))
            ? firstArgument(written)
            : written;
        if (path.isEmpty()) {
            reportScriptError(QStringLiteral("Usage: \\. <filename> | source <filename> (line %1)").arg(st.StartLine), text, st);
            return;
        }
        // Each sourced file runs one level deeper than its parent, so this also ends a file that
        // sources itself. A script at depth 16 still runs but cannot source another.
        if (m_sourceDepth >= 16) {
            reportScriptError(QStringLiteral("The file '%1' is sourced too deeply (line %2)").arg(path).arg(st.StartLine), text, st);
            return;
        }
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            reportScriptError(QStringLiteral("Failed to open file '%1': %2 (line %3)").arg(path, file.errorString()).arg(st.StartLine),
                              text, st);
            return;
        }
        TMyScript inner;
        inner.m_sourceDepth = m_sourceDepth + 1;
        inner.SetConnection(m_connection);
        // The session is already open and belongs to the outer run; with this set, the inner
        // finish does not disconnect it.
        inner.SetNoPreconnect(true);
        inner.SetDelimiter(m_delimiter);
        inner.SetDevice(&file);
        inner.m_macros = m_macros;
        inner.ExceptionHandler = ExceptionHandler;
        // The handlers are forwarded with the outer script as sender, so callers deal with one
        // script however deep the files are nested.
        inner.BeforeExecute = [this](TMyScript&, QString& sql, bool& omit) {
            if (BeforeExecute)
                BeforeExecute(*this, sql, omit);
        };
        inner.AfterExecute = [this](TMyScript&, const QString& sql) {
            if (AfterExecute)
                AfterExecute(*this, sql);
        };
        // An inner run ended by eaAbort returns normally, so the answer is noted here to stop the
        // outer run as well.
        bool aborted = false;
        inner.OnError = [this, &aborted](TMyScript&, const std::exception& e, const QString& sql, TErrorAction& action) {
            if (OnError)
                OnError(*this, e, sql, action);
            aborted = aborted || action == eaAbort;
        };
        const auto setInner = [this](TMyScript* script) {
            std::lock_guard<std::mutex> guard(m_lock);
            m_inner = script;
        };
        if (m_break)
            return;
        setInner(&inner);
        try {
            inner.Execute();
        } catch (...) {
            // The pointer is cleared before inner is destroyed, on this path and on the normal
            // one, because BreakExec follows it from another thread. The errors gathered so far
            // are kept even when the run throws.
            setInner(nullptr);
            m_errors += inner.Errors();
            throw;
        }
        setInner(nullptr);
        m_errors += inner.Errors();
        if (aborted || inner.Broken())
            m_stop = true;
        return;
    }
    reportScriptError(QStringLiteral("\"%1\" is a command of the mariadb client, which the script runner does not run (line %2)")
                          .arg(text.trimmed())
                          .arg(st.StartLine),
                      text, st);
}

void TMyScript::sendStatement(const QByteArray& sql, const TScriptStatement& info)
{
    try {
        setInFlight(true);
        if (m_textInput && !m_wireUtf8)
            m_connection->ExecRaw(m_connection->EncodeText(QString::fromUtf8(sql)), hintsOf(info));
        else
            m_connection->ExecRaw(sql, hintsOf(info));
        setInFlight(false);
        if (m_autoCommit && m_connection->InTransaction())
            m_connection->Commit();
    } catch (const EMyError& e) {
        setInFlight(false);
        if (m_break) {
            m_stop = true;
            return;
        }
        reportError(e, e.ErrorCode(), textOf(sql), info);
    } catch (const EAbort&) {
        setInFlight(false);
        m_stop = true;
        throw;
    } catch (const EDatabaseError& e) {
        setInFlight(false);
        reportError(e, 0, textOf(sql), info);
    }
}

void TMyScript::reportScriptError(const QString& message, const QString& sql, const TScriptStatement& info)
{
    // Thrown and caught at once so that an exception is being handled when reportError runs; its
    // answer to eaFail rethrows the current one.
    try {
        throw EDatabaseError(message);
    } catch (const EDatabaseError& e) {
        reportError(e, 0, sql, info);
    }
}

void TMyScript::reportError(const std::exception& error, int code, const QString& sql, const TScriptStatement& info)
{
    // Called while the error is being handled, so that eaFail can pass it on unchanged.
    TScriptError entry;
    entry.SQL = MySQLText::MaskPasswords(sql); // the list is shown: no password in it
    entry.ErrorCode = code;
    entry.Message = messageOf(error);
    entry.StartOffset = info.StartOffset;
    entry.StartLine = info.StartLine;
    entry.StartColumn = info.StartColumn;
    m_errors << entry;

    // This answer stands when no OnError is set, and also when a handler leaves the action
    // unchanged.
    TErrorAction action = eaException;
    if (OnError)
        OnError(*this, error, sql.trimmed(), action);
    // The server rolled the open transaction back: statements after this one would commit
    // alone on the new connection, so the run stops here whatever the answer.
    if (transactionLost(error) && action != eaFail) {
        m_stop = true;
        m_batch.clear();
        m_batchLength = 0;
    }
    switch (action) {
    case eaAbort:
        m_stop = true;
        m_batch.clear();
        m_batchLength = 0;
        break;
    case eaFail:
        m_stop = true;
        // Rethrows the exception being handled with its original type. Calling this method outside
        // a catch block would end the program here.
        throw;
    case eaException: {
        // The script's own handler goes before the default one, and the Error Manager is used only
        // when neither is set.
        const TExceptionHandler& handler = ExceptionHandler ? ExceptionHandler : defaultHandler();
        if (handler)
            handler(error, sql.trimmed());
        else
            showInErrorManager(error);
        break;
    }
    case eaContinue:
        break;
    }
}

// Meant to be called from another thread while the run waits for the server. The flag is set
// before the lock is taken, so the run ends at its next check even when there is nothing to kill.
void TMyScript::BreakExec()
{
    m_break = true;
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_inner)
        m_inner->BreakExec(); // a sourced file being run stops too
    // While a sourced file runs, the outer script has no statement of its own in flight, so it
    // ends here and the inner script's call does the killing.
    if (m_inFlightThread == 0 || !m_killer)
        return;
    try {
        // The second connection is opened only if it is not connected yet. KILL QUERY ends the
        // running statement but leaves the main session open.
        if (!m_killer->Connected())
            m_killer->Open();
        m_killer->ExecSQL(QStringLiteral("KILL QUERY %1").arg(m_inFlightThread));
    } catch (...) {
        // the statement may have ended meanwhile; the run stops before the next one anyway
    }
}
