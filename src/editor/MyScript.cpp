#include "editor/MyScript.h"

#include "driver/DriverErrors.h"
#include "driver/MyConnection.h"

namespace {

TMyScript::TExceptionHandler& defaultHandler()
{
    static TMyScript::TExceptionHandler handler;
    return handler;
}

QString messageOf(const std::exception& error)
{
    if (const auto* db = dynamic_cast<const EDatabaseError*>(&error))
        return db->Message();
    if (const auto* parser = dynamic_cast<const EParserError*>(&error))
        return parser->Message();
    return QString::fromUtf8(error.what());
}

// Statements that may return several results (a procedure's result sets), which would make the
// results of a batch impossible to match with its statements, or that change how later text is
// read; they always run alone.
bool runsAlone(const QString& firstWord)
{
    return firstWord == QLatin1String("CALL") || firstWord == QLatin1String("EXECUTE")
        || firstWord == QLatin1String("BEGIN") || firstWord == QLatin1String("DELIMITER");
}

} // namespace

TMyScript::TMyScript() = default;

TMyScript::~TMyScript() = default;

TMyScript::TExceptionHandler TMyScript::SetDefaultExceptionHandler(TExceptionHandler handler)
{
    TExceptionHandler previous = defaultHandler();
    defaultHandler() = std::move(handler);
    return previous;
}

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

void TMyScript::SetMacro(const QString& name, const QString& value)
{
    m_macros.insert(name.toLower(), value);
}

QString TMyScript::MacroByName(const QString& name) const
{
    return m_macros.value(name.toLower());
}

bool TMyScript::FindMacro(const QString& name) const
{
    return m_macros.contains(name.toLower());
}

QStringList TMyScript::MacroNames() const
{
    QStringList names;
    for (const TMacroReference& ref : TMyParser::ScanMacros(m_sql, true))
        if (!names.contains(ref.Name, Qt::CaseInsensitive))
            names << ref.Name;
    return names;
}

QString TMyScript::ErrorsText() const
{
    QString text;
    for (const TScriptError& e : m_errors)
        text += e.SQL + QLatin1Char('\r') + e.Message + QLatin1Char('\n');
    return text;
}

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
    m_processor.SetBackslashEscapes(!(m_connection->Connected() && m_connection->NoBackslashEscapes()));
    if (m_device)
        m_processor.SetDevice(m_device);
    else
        m_processor.SetText(m_sql);
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_killer = m_connection->CreateCopy();
    }
    m_batch.clear();
    m_batchLength = 0;
    m_prepared = true;
}

void TMyScript::finish()
{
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
    if (m_connectedHere && m_connection) {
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
    struct Finish {
        TMyScript* s;
        ~Finish() { s->finish(); }
    } finishGuard{this};
    prepare();
    m_allowOptimization = true;
    while (!m_break && !m_stop) {
        if (!runOne(m_useOptimization))
            break;
    }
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
    try {
        if (!m_processor.NextStatement(st))
            return false;
    } catch (const EParserError&) {
        // the statements before the bad character still run
        flushBatch();
        throw;
    }
    runSplitStatement(st, allowBatch);
    return !m_stop;
}

void TMyScript::runSplitStatement(const TScriptStatement& st, bool allowBatch)
{
    if (!st.Error.isEmpty()) {
        if (st.Omit && BeforeExecute) {
            QString text = st.SQL;
            bool omit = true;
            BeforeExecute(*this, text, omit);
        }
        flushBatch();
        if (!m_stop)
            reportScriptError(st.Error, st.SQL, st);
        return;
    }
    QString sql = st.SQL;
    bool omit = st.Omit;
    if (!omit && sql.contains(QLatin1Char('&'))) {
        QStringList missing;
        sql = TMyParser::ExpandMacros(sql, m_macros, true, &missing,
                                      !(m_connection->Connected() && m_connection->NoBackslashEscapes()));
        if (!missing.isEmpty()) {
            flushBatch();
            m_stop = true;
            throw EDatabaseError(QStringLiteral("The macro &%1 in the statement at line %2 has no value; the script was stopped there.")
                                     .arg(missing.first())
                                     .arg(st.StartLine));
        }
    }
    if (BeforeExecute)
        BeforeExecute(*this, sql, omit);
    if (omit)
        return;
    if (allowBatch && m_allowOptimization) {
        if (batchable(sql, st)) {
            if (m_batchLength + sql.size() >= MaxBatchLength)
                flushBatch();
            if (m_stop)
                return;
            m_batch.append({sql, st});
            m_batchLength += int(sql.size()) + 3;
        } else {
            flushBatch();
            if (m_stop)
                return;
            sendStatement(sql, st);
        }
    } else {
        sendStatement(sql, st);
    }
    if (AfterExecute)
        AfterExecute(*this, sql);
}

bool TMyScript::batchable(const QString& sql, const TScriptStatement& st) const
{
    return st.StatementType != TMyScriptProcessor::stBlock && !runsAlone(st.FirstWord)
        && sql.size() + 3 < MaxBatchLength && m_connection->IsClient41() && m_connection->IsServer41();
}

void TMyScript::setInFlight(bool on)
{
    const quint64 id = on ? m_connection->ThreadId() : 0;
    std::lock_guard<std::mutex> guard(m_lock);
    m_inFlightThread = id;
}

void TMyScript::flushBatch()
{
    while (!m_batch.isEmpty() && !m_stop) {
        const QList<Pending> items = m_batch;
        m_batch.clear();
        m_batchLength = 0;
        if (items.size() == 1) {
            sendStatement(items.first().sql, items.first().info);
            continue;
        }
        QString text;
        for (int i = 0; i < items.size(); ++i) {
            text += items.at(i).sql;
            if (i + 1 < items.size()) {
                if (items.at(i).info.EndsInLineComment)
                    text += QLatin1Char('\n');
                text += QStringLiteral(";\r\n");
            }
        }
        try {
            setInFlight(true);
            m_connection->ExecuteBatch(text);
            setInFlight(false);
            if (m_autoCommit && m_connection->InTransaction())
                m_connection->Commit();
        } catch (const EMyError& e) {
            setInFlight(false);
            if (m_break) {
                m_stop = true;
                return;
            }
            const int failed = e.StatementIndex();
            if (failed < 0 || failed >= items.size()) {
                reportError(e, e.ErrorCode(), text, items.first().info);
                continue;
            }
            reportError(e, e.ErrorCode(), items.at(failed).sql, items.at(failed).info);
            if (!m_stop) {
                // the server skipped the statements after the failing one: run them now
                for (int i = failed + 1; i < items.size(); ++i) {
                    m_batch.append(items.at(i));
                    m_batchLength += int(items.at(i).sql.size()) + 3;
                }
            }
        } catch (const EAbort&) {
            setInFlight(false);
            m_stop = true;
            throw;
        } catch (const EDatabaseError& e) {
            setInFlight(false);
            reportError(e, 0, text, items.first().info);
        }
    }
}

void TMyScript::sendStatement(const QString& sql, const TScriptStatement& info)
{
    try {
        setInFlight(true);
        m_connection->ExecSQL(sql);
        setInFlight(false);
        if (m_autoCommit && m_connection->InTransaction())
            m_connection->Commit();
    } catch (const EMyError& e) {
        setInFlight(false);
        if (m_break) {
            m_stop = true;
            return;
        }
        reportError(e, e.ErrorCode(), sql, info);
    } catch (const EAbort&) {
        setInFlight(false);
        m_stop = true;
        throw;
    } catch (const EDatabaseError& e) {
        setInFlight(false);
        reportError(e, 0, sql, info);
    }
}

void TMyScript::reportScriptError(const QString& message, const QString& sql, const TScriptStatement& info)
{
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
    entry.SQL = sql;
    entry.ErrorCode = code;
    entry.Message = messageOf(error);
    entry.StartOffset = info.StartOffset;
    entry.StartLine = info.StartLine;
    entry.StartColumn = info.StartColumn;
    m_errors << entry;

    TErrorAction action = eaException;
    if (OnError)
        OnError(*this, error, sql.trimmed(), action);
    switch (action) {
    case eaAbort:
        m_stop = true;
        m_batch.clear();
        m_batchLength = 0;
        break;
    case eaFail:
        m_stop = true;
        throw;
    case eaException: {
        const TExceptionHandler& handler = ExceptionHandler ? ExceptionHandler : defaultHandler();
        if (handler)
            handler(error, sql.trimmed());
        break;
    }
    case eaContinue:
        break;
    }
}

void TMyScript::BreakExec()
{
    m_break = true;
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_inFlightThread == 0 || !m_killer)
        return;
    try {
        if (!m_killer->Connected())
            m_killer->Open();
        m_killer->ExecSQL(QStringLiteral("KILL QUERY %1").arg(m_inFlightThread));
    } catch (...) {
        // the statement may have ended meanwhile; the run stops before the next one anyway
    }
}
