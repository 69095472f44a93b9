/*
 * Turns a MySQL script into a list of statements and runs them over an engine connection. Loading
 * decodes the text, hands its lines to the parser and stores each statement the parser reports.
 * ExecuteScript and ExecuteStatement then pass statements to ExecStatement, which picks a handler
 * by statement type. The handlers share one query, made before ExecStatement is called, and the
 * BLOB file that a script statement opened for the data statements after it. Data statements
 * gather in one open transaction until a structure statement, a connect or the end of the run
 * commits it; a failing data or structure statement rolls it back.
 */
#include "sync/data/DBCMySQLExec.h"

#include "driver/DriverErrors.h"
#include "driver/Param.h"
#include "driver/Params.h"
#include "sync/data/DBCConnection.h"
#include "sync/data/DataScript.h"
#include "sync/engine/Objs.h"
#include "sync/engine/Statement.h"
#include "sync/engine/parser/MySQLParser.h"

#include <QDir>
#include <QFileInfo>
#include <QStringDecoder>

TDBCMySQLExec::TDBCMySQLExec(QObject* aOwner) : TMySQLExec(aOwner) {}

TDBCMySQLExec::~TDBCMySQLExec()
{
    // The query is created without an owner, so no QObject parent frees it; the BLOB file closes
    // with its unique_ptr.
    delete fQuery;
}

void TDBCMySQLExec::notAssigned()
{
    ErrorMessage(QString::fromLatin1(metaObject()->className()) + QStringLiteral("(") + objectName()
        + QStringLiteral("): Connection property not assigned."));
}

// ---- loading ---------------------------------------------------------------------------------

bool TDBCMySQLExec::LoadFromFile(const QString& aFileName)
{
    // With a handler set, the handler supplies the lines and the file is not opened here. The name
    // is set first because LoadScript carries it over to the parser and to the BLOB file lookup.
    if (OnLoadScript) {
        SetScriptFileName(aFileName);
        QStringList lines;
        bool loaded = false;
        OnLoadScript(this, aFileName, lines, loaded);
        return LoadScript(lines);
    }
    // The old name goes first, so a file that cannot be opened leaves no script name behind to
    // resolve a BLOB file against.
    SetScriptFileName(QString());
    QFile file(aFileName);
    if (!file.exists() || !file.open(QIODevice::ReadOnly)) {
        ErrorMessage(QStringLiteral("File not found: ") + aFileName);
        return false;
    }
    SetScriptFileName(aFileName);
    return LoadFromStream(&file);
}

bool TDBCMySQLExec::LoadFromStream(QIODevice* aStream)
{
    QString text;
    if (aStream) {
        // Stateless makes a sequence cut off at the end of the data an error, instead of being
        // held back for a next call that never comes. A null stream skips decoding and loads as
        // empty text.
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        text = decoder.decode(aStream->readAll());
        if (decoder.hasError()) {
            ErrorMessage(QStringLiteral("The script %1 is not valid UTF-8.").arg(ScriptFileName()));
            return false;
        }
        if (text.startsWith(QChar(0xFEFF)))
            text.remove(0, 1);
    }
    // Only the line feed splits, so in a file with CR LF endings each line keeps its carriage
    // return.
    return LoadScript(text.split(QLatin1Char('\n')));
}

bool TDBCMySQLExec::LoadScript(const QStringList& aScript)
{
    // The name is held across Clear() and put back, since ExecSetBlobFile later takes the script's
    // folder from it.
    const QString scriptFile = ScriptFileName();
    Clear();  // the statements and the options
    SetScriptFileName(scriptFile);
    MsgManager().Clear();
    TObjs container;
    TMySQLParser parser(&container);
    parser.OnErrorMessage = [this](QObject*, const QString& text) {
        if (OnErrorMessage)
            OnErrorMessage(this, text);
    };
    // Not the parser's log: it has a line per symbol read, millions for a data script.
    parser.OnProgressUpdate = OnProgressUpdate;
    parser.SetScriptFileName(scriptFile);
    parser.OnAddStatement = [this](QObject*, const QString& text, TStatType typ, const QString& name, TDbObject kind,
                                   TDbOperation op, const QString& owner, TStatement*& statement) {
        // The new statement goes back to the parser through the reference argument, while the list
        // keeps it.
        statement = Add(text, typ, name, kind, op, owner, QString());
    };
    LogLine(QStringLiteral("Loading script..."));
    parser.ParseScript(aScript, &container);
    // The options the parser gathered become the executor's own; connectNow copies them to the
    // connection at a connect or reconnect statement.
    fConnectionOptions.Assign(parser.ConnectionOptions());
    MsgManager().CopyFrom(parser.MsgManager());
    LogLine(QStringLiteral("Script loaded."));
    // Parser errors make the result false, but the statements added up to then stay in the list.
    return !parser.MsgManager()->IsErr();
}

// ---- executing -------------------------------------------------------------------------------

bool TDBCMySQLExec::ExecuteScript()
{
    if (fRunning) {  // a window event during a run asked for another one
        ErrorMessage(QStringLiteral("The script is already being executed."));
        return false;
    }
    if (fConnection && !fConnection->Connected())
        fConnection->SetConnected(true);
    fErrors = 0;
    fStatement = nullptr;
    if (StatementsCount() == 0) {
        LogLine(QStringLiteral("Update script is empty."));
        return true;
    }
    if (!fConnection) {
        notAssigned();
        return false;
    }
    fRunning = true;
    const bool wasConnected = fConnection->Connected();
    delete fQuery;
    fQuery = fConnection->CreateQuery(nullptr);
    LogLine(QStringLiteral("Updating target database..."));
    const int count = StatementsCount();
    ProgressUpdate(0, count - 1);
    bool result = true;
    for (int i = 0; i < count; ++i) {
        // The test stands at the top of the next round, so the failing statement still gets its
        // progress update and its AfterStatementExecute. Without BreakOnError the run goes on to
        // the end.
        if (!result && BreakOnError()) {
            LogLine(QStringLiteral("< Break on Error! >"));
            break;
        }
        BeforeStatementExecute(i);
        TStatement* st = GetStatement(i);
        // ExecStatement stands to the left of &&, so a statement still runs after an earlier
        // failure while the result stays false.
        if (!st->Disabled)
            result = ExecStatement(st) && result;
        else
            LogLine(QStringLiteral("< Skipping statement >: ") + st->Caption());
        ProgressUpdate(i, count - 1);
        AfterStatementExecute(i);
        // Window events are handled between statements, so a handler may call back into this
        // object; fRunning turns away a second run.
        EngineProcessMessages();
    }
    closeBlobFile();
    try {
        // Data statements after the last commit are still pending here. They must be committed
        // before the disconnect below, because the MySQL connection rolls back an open transaction
        // when it disconnects.
        if (fConnection->InTransaction())
            fConnection->Commit();
    } catch (const EDatabaseError& e) {
        ErrorMessage(e.Message());
    }
    if (!wasConnected)
        fConnection->SetConnected(false);
    // A nonzero error count makes the run fail even when each handler answered true.
    if (fErrors != 0) {
        LogLine(QStringLiteral("< Script executed: %1 errors... >").arg(fErrors));
        result = false;
    } else {
        LogLine(QStringLiteral("< Script executed succesfully! >"));
    }
    delete fQuery;
    // A null query tells ExecuteStatement that no run is in progress and that it has to make its
    // own.
    fQuery = nullptr;
    fStatement = nullptr;
    fRunning = false;
    return result;
}

bool TDBCMySQLExec::ExecuteStatement(TStatement* st)
{
    if (!st)
        return false;
    if (!fConnection) {
        notAssigned();
        return false;
    }
    // When called from an event during a run, the run's query is used and left in place; only a
    // query made here is deleted here.
    const bool ownQuery = !fQuery;
    if (ownQuery)
        fQuery = fConnection->CreateQuery(nullptr);
    const bool wasConnected = fConnection->Connected();
    if (!wasConnected)
        fConnection->SetConnected(true);
    bool ok = ExecStatement(st);
    // A statement run on request is complete: its transaction ends with it, never with the
    // disconnect below (which would roll it back).
    try {
        if (ok && fConnection->InTransaction())
            fConnection->Commit();
    } catch (const EDatabaseError& e) {
        ErrorMessage(e.Message());
        ok = false;
    }
    if (!wasConnected)
        fConnection->SetConnected(false);
    if (ownQuery) {
        delete fQuery;
        fQuery = nullptr;
    }
    return ok;
}

bool TDBCMySQLExec::ExecStatement(TStatement* st)
{
    // Needs a non-null statement and an existing fQuery; both callers see to that.
    fStatement = st;
    // Types that send SQL connect on demand, for instance after a failed connect statement.
    // Connect, reconnect and create database manage the connection themselves, and the BLOB file
    // statement needs none.
    switch (st->Typ) {
    case stStatement: case stProcedure: case stTrigger: case stDescription:
    case stInsert: case stUpdate: case stDelete: case stSet:
        if (!fConnection->Connected())
            fConnection->SetConnected(true);
        break;
    default:
        break;
    }
    switch (st->Typ) {
    case stConnect: return ExecConnect(st);
    case stReconnect: return ExecReconnect();
    case stCreateDb: return ExecCreateDatabase();
    case stSet: return ExecSession(st);
    case stSetBlobFile: return ExecSetBlobFile(st);
    case stStatement: case stProcedure: case stTrigger: return ExecDDL(st);
    case stDescription:
        LogLine(QStringLiteral("<Update Description>"));
        return ExecDDL(st);
    case stInsert: case stUpdate: case stDelete: return ExecDML(st);
    // A type without a handler does nothing and counts as success.
    default: return true;
    }
}

bool TDBCMySQLExec::connectNow(bool logConnect)
{
    try {
        // The script's own statements before a reconnect are complete: they are kept.
        if (fConnection->Connected() && fConnection->InTransaction())
            fConnection->Commit();
        fConnection->SetConnected(false);
        fConnection->SetConnectionOptions(fConnectionOptions);
        fConnection->IBServerOptions().Assign(&fIBServerOptions);
        fConnection->MSSQLServerOptions().Assign(&fMSSQLServerOptions);
        // The options are copied before connecting because the session set-up after the connect
        // reads the character set from them.
        fConnection->SetMySQLServerOptions(fMySQLServerOptions);
        fConnection->SetConnected(true);
        // A failed connect is reported through a message and not an exception, so the state has to
        // be asked for.
        if (!fConnection->Connected()) {
            ErrorMessage(QStringLiteral("Disconnected from database..."));
            return false;
        }
        // The driver keeps its own database: the script's USE names the one to work in.
        const QString database = fConnectionOptions.DatabaseName;
        if (!database.isEmpty()) {
            // With parameter reading off, a colon in the database name is not taken for a
            // parameter. It stays off on return; each handler that sends SQL sets it for itself.
            fQuery->SetParamCheck(false);
            fQuery->SetSQL(QStringLiteral("USE ") + MySQLQuoteIdent(database));
            fQuery->ExecSQL();
            fQuery->ClearSQL();
        }
        if (logConnect)
            LogLine(QStringLiteral("Connect: \"") + database + QStringLiteral("\""));
        return true;
    } catch (const EDatabaseError& e) {
        ErrorMessage(e.Message());
        fQuery->ClearSQL();
        return false;
    }
}

bool TDBCMySQLExec::ExecConnect(TStatement* st)
{
    ParseConnect(st->SQL());
    // A name on the statement wins over the database already in the options. It stays there, so a
    // later reconnect returns to the same database.
    if (!st->ObjName.isEmpty())
        fConnectionOptions.DatabaseName = st->ObjName;
    return connectNow(true);
}

bool TDBCMySQLExec::ExecReconnect()
{
    LogLine(QStringLiteral("ReConnect..."));
    return connectNow(false);
}

bool TDBCMySQLExec::ExecCreateDatabase()
{
    fConnection->SetConnected(false);
    fConnection->SetConnectionOptions(fConnectionOptions);
    fConnection->IBServerOptions().Assign(&fIBServerOptions);
    if (fConnection->CreateDatabase()) {
        fConnection->SetConnected(true);
        return true;
    }
    // The connection stays closed after a failure; the next statement that sends SQL opens it
    // again through ExecStatement.
    ErrorMessage(QStringLiteral("Cann't create database."));
    return false;
}

bool TDBCMySQLExec::ExecSetBlobFile(TStatement* st)
{
    // The former file is closed before any check, so a failing statement leaves no BLOB file open
    // and later references cannot read from the wrong one.
    closeBlobFile();
    const QString name = st->ObjName;
    SetBlobFileName(name);
    if (ScriptFileName().isEmpty()) {
        ErrorMessage(QStringLiteral("ScriptFileName not specified (for BlobFile)."));
        return false;
    }
    // Only a file beside the script: a script names no other file to be read and sent.
    if (!IsPlainBlobFileName(name)) {
        ErrorMessage(QStringLiteral("The BLOB file must be a plain file name in the script's folder: ") + name);
        return false;
    }
    // The name is resolved against the script's folder, not the process's current directory.
    const QString path = QFileInfo(ScriptFileName()).absoluteDir().filePath(name);
    if (!QFileInfo::exists(path)) {
        ErrorMessage(QStringLiteral("BlobFile not found: ") + path);
        return false;
    }
    fBlobStream = std::make_unique<QFile>(path);
    if (!fBlobStream->open(QIODevice::ReadOnly)) {
        ErrorMessage(QStringLiteral("Cannot open the BLOB file %1: %2").arg(path, fBlobStream->errorString()));
        // AssignBlobParams takes a non-null stream as a file it can read, so one that failed to
        // open must not stay.
        fBlobStream.reset();
        return false;
    }
    return true;
}

void TDBCMySQLExec::closeBlobFile()
{
    fBlobStream.reset();
}

bool TDBCMySQLExec::ExecDDL(TStatement* st)
{
    if (!fConnection->Connected()) {
        ErrorMessage(QStringLiteral("Disconnected from database..."));
        return false;
    }
    LogLine(QStringLiteral("< Exec SQL >: ") + st->Caption());
    bool ok = true;
    try {
        // A transaction left open by earlier data statements is joined, and the commit below keeps
        // those statements together with this one.
        if (!fConnection->InTransaction())
            fConnection->StartTransaction();
        // A routine or trigger body may contain colons, such as block labels, which must reach the
        // server as they are.
        fQuery->SetParamCheck(false);
        fQuery->SetSQL(st->SQL());
        fQuery->ExecSQL();
        fQuery->ClearSQL();
        // The state is asked again because MySQL itself ends the transaction on many structure
        // statements.
        if (fConnection->InTransaction())
            fConnection->Commit();
    } catch (const EDatabaseError& e) {
        statementFailed(e.Message(), true);
        ok = false;
    }
    fQuery->ClearSQL();
    fQuery->SetParamCheck(true);
    return ok;
}

void TDBCMySQLExec::statementFailed(const QString& message, bool report)
{
    // The report flag is false when the cause has already been shown, so the user sees one message
    // per failure. Example for the rollback: if three inserts succeed and the fourth fails, all
    // four are undone, and a fifth statement starts a new transaction.
    if (report)
        ErrorMessage(message);
    fQuery->ClearSQL();
    try {
        if (fConnection->InTransaction())
            fConnection->Rollback();  // the data statements since the last commit go with it
    } catch (const EDatabaseError&) {  // a lost session has rolled back already
    }
}

bool TDBCMySQLExec::ExecSession(TStatement* st)
{
    // A session setting of a data script (foreign-key checks, time zone): it must reach the
    // session, and it neither opens nor ends the transaction around it.
    if (!fConnection->Connected()) {
        ErrorMessage(QStringLiteral("Disconnected from database..."));
        return false;
    }
    try {
        fQuery->SetParamCheck(false);
        fQuery->SetSQL(st->SQL());
        fQuery->ExecSQL();
    } catch (const EDatabaseError& e) {
        // Unlike statementFailed this does not roll back, so data statements already pending stay
        // in their transaction.
        ErrorMessage(e.Message());
        fQuery->ClearSQL();
        fQuery->SetParamCheck(true);
        return false;
    }
    fQuery->ClearSQL();
    fQuery->SetParamCheck(true);
    return true;
}

bool TDBCMySQLExec::ExecDML(TStatement* st)
{
    bool ok = true, reported = false;
    try {
        // On success the transaction is left open, so consecutive data statements share it; the
        // next structure statement or connect, or the caller at its end, commits it.
        if (!fConnection->InTransaction())
            fConnection->StartTransaction();
        // Parameter reading is needed here, since the BLOB references in the text reach
        // AssignBlobParams as parameters.
        fQuery->SetParamCheck(true);
        fQuery->SetSQL(st->SQL());
        if (fQuery->Params() && fQuery->Params()->Count() > 0 && !AssignBlobParams()) {
            reported = true;
            // AssignBlobParams has already told the reason. The empty exception only leads into
            // the shared failure path, which rolls back without a second message.
            throw EDatabaseError(QString());
        }
        fQuery->ExecSQL();
        fQuery->ClearSQL();
    } catch (const EDatabaseError& e) {
        statementFailed(e.Message(), !reported);
        ok = false;
    }
    fQuery->ClearSQL();
    fQuery->SetParamCheck(true);
    return ok;
}

bool TDBCMySQLExec::AssignBlobParams()
{
    TParams& params = *fQuery->Params();
    for (int i = 0; i < params.Count(); ++i) {
        TParam& p = params[i];
        const QString name = p.Name();
        // A BLOB reference is the letter h, eight hex digits of offset, an underscore and eight
        // hex digits of length, 18 characters in all. For example, h0000000A_00000005 means 5
        // bytes from offset 10. Other names, or references while no BLOB file is open, go to
        // GetParamValue.
        if (fBlobStream && name.size() == 18 && (name[0] == u'h' || name[0] == u'H') && name[9] == u'_') {
            bool okOffset = false, okLength = false;
            const quint64 offset = name.mid(1, 8).toULongLong(&okOffset, 16);
            const quint64 length = name.mid(10, 8).toULongLong(&okLength, 16);
            if (okOffset && okLength) {
                const quint64 size = quint64(fBlobStream->size());
                QByteArray bytes;
                // Testing the offset first keeps the unsigned subtraction from wrapping. In a file
                // of 12 bytes, offset 10 with length 5 fails because only 2 bytes remain; offset
                // 12 with length 0 passes.
                if (offset > size || length > size - offset) {
                    ErrorMessage(QStringLiteral("The reference :%1 lies outside the BLOB file %2 (%3 bytes).")
                                     .arg(name, fBlobStream->fileName()).arg(size));
                    return false;
                }
                // A zero length skips the file and assigns empty bytes. A short read counts as a
                // failure, so truncated data is never sent.
                if (length > 0 && (!fBlobStream->seek(qint64(offset))
                                   || (bytes = fBlobStream->read(qint64(length))).size() != qint64(length))) {
                    ErrorMessage(QStringLiteral("Cannot read the BLOB file %1: %2")
                                     .arg(fBlobStream->fileName(), fBlobStream->errorString()));
                    return false;
                }
                p.SetAsBytes(bytes);
                continue;
            }
        }
        GetParamValue(p);
    }
    return true;
}

void TDBCMySQLExec::GetParamValue(TParam& param)
{
    // Cleared first, so that without a handler, or with one that sets nothing, no earlier value is
    // sent.
    param.Clear();
    if (OnGetParamValue)
        OnGetParamValue(this, param);
}
