/*
 * Runs SQL for windows and dialogs on one shared session and hands back open queries, lists or
 * single values. The helpers take their connection from session() and differ mainly in how they
 * fail: openSilently() swallows the error, openWithParams() and runReportingFailure() pass it to
 * reportFailure(), and openOrThrow() lets it reach the caller. After a swallowed error the query
 * is closed, so code that goes on to read such a query must test Active() first. The chosen
 * session, the error test, the macro prompter and the host are shared by all callers, so changing
 * one affects every later call that uses it.
 */
#include "editor/QueryHelpers.h"

#include "driver/DriverErrors.h"
#include "driver/FieldTypes.h"
#include "driver/Macros.h"
#include "driver/MyConnection.h"
#include "driver/MyQuery.h"
#include "driver/MyStoredProc.h"
#include "driver/MySQLText.h"
#include "editor/FormParamsManager.h"
#include "editor/MyScript.h"
#include "session/ErrorReport.h"

#include <QWidget>

namespace {

// Borrowed, never deleted here: whoever sets it must set another, or null, before that connection
// is destroyed.
TMyConnection* gSession = nullptr;
std::function<bool()> gErrorsShown;
TMacroPrompter gPrompter;

TMyConnection* session()
{
    if (gSession)
        return gSession;
    // The host's Session is a function object that may be unset, and calling an empty one would
    // throw, so it is tested before the call.
    return QueryHelperHost().Session ? QueryHelperHost().Session() : nullptr;
}

bool statementErrorsShown()
{
    // An installed test replaces the output pane check altogether. When neither is set, failures
    // are not shown and only the helper's false result tells of them.
    if (gErrorsShown)
        return gErrorsShown();
    return QueryHelperHost().OutputPaneOpen && QueryHelperHost().OutputPaneOpen();
}

QString messageOf(const std::exception& e)
{
    // The driver's own exception classes are asked for their Message() first; what() serves all
    // others and is read as UTF-8.
    if (auto* db = dynamic_cast<const EDatabaseError*>(&e))
        return db->Message();
    if (auto* abort = dynamic_cast<const EAbort*>(&e))
        return abort->Message();
    return QString::fromUtf8(e.what());
}

// A failure the session's error event has already shown (the silent abort, or an error its
// handler saw and passed on) or that the user chose (a cancelled prompt) gets no second dialog.
bool alreadyShown(const std::exception& e)
{
    if (dynamic_cast<const EAbort*>(&e))
        return true;
    // Any other exception type gives a null pointer here, so it counts as not shown yet and gets
    // its dialog.
    const auto* my = dynamic_cast<const EMyError*>(&e);
    return my && my->ErrorEventFired();
}

void reportFailure(const std::exception& e)
{
    if (!alreadyShown(e))
        ShowErrorReport(messageOf(e));
}

std::unique_ptr<TMyQuery> newQuery(const QString& sql)
{
    auto q = std::make_unique<TMyQuery>(session());
    q->SetSQL(sql);
    // Callers use RecordCount() and read rows by number, which needs a result that can be moved
    // through freely rather than forward only.
    q->SetUniDirectional(false);
    return q;
}

/// Opens silently: any failure leaves the query closed.
std::unique_ptr<TMyQuery> openSilently(std::unique_ptr<TMyQuery> q)
{
    try {
        // Must come before Open(), or the session's error handler could still show a failure that
        // the catch below swallows.
        q->SetErrorEvent(false);
        q->Open();
    } catch (...) {
        // Closing can fail too, for instance after a lost connection, and that must not escape
        // from a helper that promises silence.
        try {
            q->Close();
        } catch (...) {
        }
    }
    return q;
}

std::unique_ptr<TMyQuery> openWithParams(const QString& sql, const QString& name1, const QString& name2,
                                         const QString& value1, const QString& value2, bool twoParams, bool prepare)
{
    auto q = newQuery(QString());
    try {
        q->SetConnection(session());
        // The query was created with an empty text so that parameter checking is on when the real
        // text is set; the parameters looked up by name below come from that text.
        q->SetParamCheck(true);
        q->SetSQL(sql);
        // An empty first value leaves both parameters untouched, even if the second has a value.
        // With a first value present, an empty second one is still set, as an empty string.
        if (!value1.isEmpty()) {
            q->ParamByName(name1).SetAsString(value1);
            if (twoParams)
                q->ParamByName(name2).SetAsString(value2);
        }
        if (prepare)
            q->Prepare();
        q->Open();
    } catch (const std::exception& e) {
        reportFailure(e);
        try {
            q->Close();
        } catch (...) {
        }
    }
    return q;
}

QString lowerDatabaseLiteral(TMyConnection* c)
{
    return c->QuoteString(c->Database().toLower());
}


} // namespace

TQueryHelperHost& QueryHelperHost()
{
    // Being local, the object is built on the first call, so it can be filled in during start-up
    // whatever the order in which other globals are set up.
    static TQueryHelperHost host;
    return host;
}

void SetQueryHelperSession(TMyConnection* s) { gSession = s; }
TMyConnection* QueryHelperSession() { return session(); }
void SetStatementErrorsShown(std::function<bool()> test) { gErrorsShown = std::move(test); }

TMacroPrompter SetMacroPrompter(TMacroPrompter prompter)
{
    // The old prompter is moved out before the new one goes in, so a caller can put it back later
    // by passing the returned value to this same function.
    TMacroPrompter previous = std::move(gPrompter);
    gPrompter = std::move(prompter);
    return previous;
}

std::unique_ptr<TMyQuery> OpenQuery(const QString& sql) { return openSilently(newQuery(sql)); }

std::unique_ptr<TMyQuery> OpenQueryNoLongStrings(const QString& sql)
{
    auto q = newQuery(sql);
    // Options have to be set between creating and opening the query, since opening is when the
    // fields get their types.
    q->Options().LongStrings = false;
    return openSilently(std::move(q));
}

std::unique_ptr<TMyQuery> OpenQueryEnableBoolean(const QString& sql, bool enableBoolean)
{
    auto q = newQuery(sql);
    q->Options().EnableBoolean = enableBoolean;
    return openSilently(std::move(q));
}

std::unique_ptr<TMyQuery> OpenQueryConcat(const QString& sql, const QString& suffix)
{
    return openSilently(newQuery(suffix.isEmpty() ? sql : sql + suffix));
}

std::unique_ptr<TMyQuery> OpenQueryWithParam(const QString& sql, const QString& name, const QString& value)
{
    return openWithParams(sql, name, QString(), value, QString(), false, false);
}

std::unique_ptr<TMyQuery> OpenQueryWithParams(const QString& sql, const QString& name1, const QString& name2,
                                              const QString& value1, const QString& value2)
{
    return openWithParams(sql, name1, name2, value1, value2, true, true);
}

QString QueryFieldValue(const QString& sql, const QString& name1, const QString& name2, const QString& value1,
                        const QString& value2, int fieldIndex)
{
    QString result;
    auto q = newQuery(QString());
    try {
        q->SetConnection(session());
        q->SetParamCheck(true);
        q->SetSQL(sql);
        if (!value1.isEmpty()) {
            q->ParamByName(name1).SetAsString(value1);
            q->ParamByName(name2).SetAsString(value2);
        }
        q->Open();
        // A result without rows is not a failure: nothing is reported and the text stays empty.
        if (q->Active() && !q->IsEmpty()) {
            q->First();
            result = q->Fields()[fieldIndex].AsString();
        }
    } catch (const std::exception& e) {
        reportFailure(e);
    }
    // Runs after success and failure alike. The value has already been copied into `result`, so an
    // error while closing cannot lose it.
    try {
        q->Close();
    } catch (...) {
    }
    return result;
}

namespace {

// Runs `work`; a failure is reported as the statement helpers do (only while the output pane is
// shown, and never twice) and makes the result false.
template <typename Work>
bool runReportingFailure(Work work)
{
    try {
        work();
        return true;
    } catch (const std::exception& e) {
        if (statementErrorsShown())
            reportFailure(e);
    } catch (...) {
        // Something thrown that is not a std::exception carries no text to read, hence the fixed
        // message.
        if (statementErrorsShown())
            ShowErrorReport(QStringLiteral("Unknown error"));
    }
    return false;
}

} // namespace

bool RunStatement(const QString& sql)
{
    return runReportingFailure([&] {
        TMyQuery q(session());
        q.SetUniDirectional(false);
        // The statement is sent as it stands; with checking on, a colon in its text could be taken
        // for the start of a parameter.
        q.SetParamCheck(false);
        q.SetSQL(sql);
        q.Execute();
    });
}

bool ExecScript(const QString& script)
{
    return runReportingFailure([&] {
        TMyScript runner;
        runner.SetConnection(session());
        runner.SetSQL(script);
        // The first failing statement ends the run and makes the result false.
        runner.OnError = [](TMyScript&, const std::exception&, const QString&, TErrorAction& action) {
            action = eaFail;
        };
        runner.Execute();
    });
}

void PromptMacroValue(const QString& name, bool& abort, QString& value)
{
    abort = false;
    // An installed prompter answers alone, and the dialog is not even built.
    if (gPrompter) {
        value = gPrompter(name, abort);
        return;
    }
    // The Parameter Manager, owned by the main window, with values formatted by their type.
    TformParamsManager form(QueryHelperHost().DialogOwner ? QueryHelperHost().DialogOwner() : nullptr);
    form.SetDVarName(name);
    form.SetDFormatTypes(true);
    form.SetDConnection(session());
    // Returns only once the dialog has closed, so the settings must be made before this call and
    // the answers read after it.
    form.exec();
    value = form.DVarValue();
    abort = form.DAbort();
}

void PromptMacros(TMacros& macros, bool& abort)
{
    abort = false;
    for (int i = 0; i < macros.Count(); ++i) {
        QString value;
        PromptMacroValue(macros[i].Name(), abort, value);
        // The value is stored before the cancel is tested, so a cancelled macro still receives
        // whatever came back. Macros answered earlier keep their new values too; nothing is rolled
        // back.
        macros[i].SetValue(value);
        // `abort` is already true for the caller when this is thrown. EAbort is the type
        // alreadyShown() recognises, so a helper that catches it shows no error dialog.
        if (abort)
            throw EAbort();
    }
}

QStringList GetStoredProcParams(const QString& routineName)
{
    QStringList result;
    TMyConnection* c = session();
    if (!c)
        return result;
    try {
        TMyQuery q(c);
        q.SetParamCheck(false);
        q.SetErrorEvent(false);
        q.SetSQL(QStringLiteral("SELECT PARAMETER_NAME, DATA_TYPE FROM information_schema.PARAMETERS "
                                "WHERE SPECIFIC_SCHEMA = DATABASE() AND SPECIFIC_NAME = %1 AND ORDINAL_POSITION > 0 "
                                "ORDER BY ORDINAL_POSITION")
                     .arg(c->QuoteString(routineName)));
        q.Open();
        // DATA_TYPE is the bare SQL type; it is mapped to the driver's field type and then to that
        // type's name, so the line shows the driver's wording, not the server's. A closed query
        // ends the loop at once.
        for (int r = 0; q.Active() && r < q.RecordCount(); ++r)
            result << q.StringValue(r, 0) + QLatin1Char(' ') + FieldTypeName(TMyStoredProc::FieldTypeOfSqlType(q.StringValue(r, 1)));
    } catch (...) {
        result.clear();
    }
    return result;
}

namespace {

/// Opens a query whose failure passes to the caller with the server's own message (a silently
/// closed query would instead give an empty list, or a "field not found" hiding the real error).
std::unique_ptr<TMyQuery> openOrThrow(const QString& sql)
{
    auto q = newQuery(sql);
    q->Open();
    return q;
}

} // namespace

QStringList QueryFieldToList(const QString& sql, const QString& fieldName)
{
    QStringList list;
    auto q = openOrThrow(sql);
    // The name is resolved once, before the loop, which then needs only the index.
    const int index = q->FieldByName(fieldName).Index();
    for (int r = 0; r < q->RecordCount(); ++r)
        list << q->StringValue(r, index);
    return list;
}

void QueryFieldsToLists(const QString& sql, const QString& fieldA, const QString& fieldB, QStringList& listA,
                        QStringList& listB)
{
    auto q = openOrThrow(sql);
    // Both names are resolved before anything is appended, so an unknown field leaves the two
    // lists as they were and never with different numbers of new entries.
    const int a = q->FieldByName(fieldA).Index();
    const int b = q->FieldByName(fieldB).Index();
    for (int r = 0; r < q->RecordCount(); ++r) {
        listA << q->StringValue(r, a);
        listB << q->StringValue(r, b);
    }
}

bool DeleteUserRows(const QString& userLiteral)
{
    // Every account of the user goes with DROP USER, which also removes its grants and
    // updates the server's privilege cache; a failed drop makes the result false.
    QStringList hosts;
    try {
        // `userLiteral` goes into the text unchanged, so it must arrive already quoted; the host
        // names read below are quoted here instead.
        auto q = OpenQuery(QStringLiteral("SELECT Host FROM mysql.user WHERE User = %1").arg(userLiteral));
        if (!q->Active()) {
            // Runs the look-up again to show why it failed.
            RunStatement(QStringLiteral("SELECT Host FROM mysql.user WHERE User = %1").arg(userLiteral));
            return false;
        }
        // The hosts are collected in full before the first drop, so the accounts are not being
        // removed while their rows are still being read.
        for (int r = 0; r < q->RecordCount(); ++r)
            hosts << q->StringValue(r, 0);
    } catch (...) {
        return false;
    }
    TMyConnection* c = session();
    // A user without accounts gives false. In the loop RunStatement() stands left of &&, so one
    // failure does not skip the rest: with three hosts and a failure on the first, the other two
    // are still tried and the result is false.
    bool ok = !hosts.isEmpty();
    for (const QString& host : hosts)
        ok = RunStatement(QStringLiteral("DROP USER %1@%2").arg(userLiteral, c->QuoteString(host))) && ok;
    return ok;
}

QString GetUserHost(const QString& userName)
{
    // The statement asks for no order, so for a user with several hosts the row used is whichever
    // the server returns first.
    auto q = OpenQueryWithParam(QStringLiteral("select distinct host from mysql.user where user.user =:name"),
                                QStringLiteral("name"), userName);
    QString host;
    try {
        if (q->Active() && q->RecordCount() > 0)
            host = q->StringValue(0, q->FieldByName(QStringLiteral("host")).Index());
        // If closing throws, the host found above is still returned.
        q->Close();
    } catch (...) {
    }
    return host;
}

void LoadTableNamesToCache(QStringList& objectNames, QStringList& objectKinds)
{
    TMyConnection* c = session();
    if (!c || c->Database().isEmpty())
        return;
    // The database is an identifier in this statement and is quoted as one; loadRoutines()
    // compares it as a string and so needs a literal.
    auto q = OpenQuery(QStringLiteral("show table status  from %1").arg(MySQLText::QuoteIdentifier(c->Database())));
    if (!q->Active())
        return;
    const int name = q->FieldByName(QStringLiteral("name")).Index();
    for (int r = 0; r < q->RecordCount(); ++r) {
        objectNames << q->StringValue(r, name);
        objectKinds << QStringLiteral("Table");
    }
}

namespace {

// `kind` serves twice, as a word of the SHOW statement and as the kind stored with each name, so
// it must be exactly PROCEDURE or FUNCTION.
void loadRoutines(QStringList& objectNames, QStringList& objectKinds, const char* kind)
{
    TMyConnection* c = session();
    if (!c || c->Database().isEmpty())
        return;
    // Lowering both sides finds the database whatever letter case the server compares with, but
    // may bring in others: with Shop current, rows of shop can come back too, and the loop drops
    // them.
    auto q = OpenQuery(QStringLiteral("SHOW %1 STATUS  where lower(db) = %2").arg(QLatin1String(kind), lowerDatabaseLiteral(c)));
    if (!q->Active())
        return;
    const int name = q->FieldByName(QStringLiteral("name")).Index();
    const int db = q->FieldByName(QStringLiteral("db")).Index();
    for (int r = 0; r < q->RecordCount(); ++r) {
        // Databases whose names differ only in letter case are different databases.
        if (q->StringValue(r, db) != c->Database())
            continue;
        objectNames << q->StringValue(r, name);
        objectKinds << QLatin1String(kind);
    }
}

} // namespace

void LoadProcedureNamesToCache(QStringList& objectNames, QStringList& objectKinds)
{
    loadRoutines(objectNames, objectKinds, "PROCEDURE");
}

void LoadFunctionNamesToCache(QStringList& objectNames, QStringList& objectKinds)
{
    loadRoutines(objectNames, objectKinds, "FUNCTION");
}

void LoadTriggerNamesToCache(QStringList& objectNames, QStringList& objectKinds)
{
    TMyConnection* c = session();
    if (!c || c->Database().isEmpty())
        return;
    auto q = OpenQuery(QStringLiteral("SHOW TRIGGERS FROM  %1").arg(MySQLText::QuoteIdentifier(c->Database())));
    if (!q->Active())
        return;
    for (int r = 0; r < q->RecordCount(); ++r) {
        // The first column of SHOW TRIGGERS is the trigger's name.
        objectNames << q->StringValue(r, 0);
        objectKinds << QStringLiteral("TRIGGER");
    }
}

QString GetServerVariable(const QString& name)
{
    TMyConnection* c = session();
    if (!c)
        return QString();
    // The exact name (the catalogue compares variable names without regard to case); a
    // failure passes on to the caller.
    TMyQuery q(c);
    q.SetParamCheck(false);
    q.SetSQL(QStringLiteral("SHOW VARIABLES WHERE Variable_name = %1").arg(c->QuoteString(name)));
    q.Open();
    // An unknown variable gives no row rather than an error, so callers cannot tell it from a
    // variable whose value is empty.
    if (q.RecordCount() == 0)
        return QString();
    return q.StringValue(0, q.FieldByName(QStringLiteral("value")).Index());
}

QString GetKeyColumn(const QString& tableReference)
{
    if (tableReference.isEmpty())
        return QString();
    // The reference is appended unchanged, so the caller must have quoted its parts; this also
    // lets it carry a database name.
    auto q = OpenQuery(QStringLiteral("show keys FROM ") + tableReference);
    if (!q->Active() || q->RecordCount() == 0)
        return QString();
    // FindField() gives null for a missing column, where FieldByName() would raise an error.
    TField* f = q->FindField(QStringLiteral("column_name"));
    return f ? q->StringValue(0, f->Index()) : QString();
}

bool TableExists(const QString& database, const QString& name)
{
    TMyConnection* c = session();
    if (!c || name.isEmpty())
        return false;
    // The exact name: no pattern, and letter case as the server compares table names.
    const QString schema = database.isEmpty() ? QStringLiteral("DATABASE()") : c->QuoteString(database);
    auto q = OpenQuery(QStringLiteral("SELECT TABLE_NAME, @@lower_case_table_names FROM information_schema.TABLES "
                                      "WHERE TABLE_SCHEMA = %1 AND TABLE_NAME = %2")
                           .arg(schema, c->QuoteString(name)));
    if (!q->Active())
        return false;
    for (int r = 0; r < q->RecordCount(); ++r) {
        // The catalogue may match names more loosely than the server does for tables, so each row
        // is compared again. At setting 0 letter case counts: a search for Orders rejects orders.
        // At 1 or 2 the same row is accepted.
        const bool caseFolded = q->StringValue(r, 1) != QLatin1String("0");
        if (q->StringValue(r, 0).compare(name, caseFolded ? Qt::CaseInsensitive : Qt::CaseSensitive) == 0)
            return true;
    }
    return false;
}
