/*
 * Reads the definition of a stored object and compiles new text for it on a session. Compile
 * silences the session's error handler, moves to the object's database, then picks one of two
 * ways: rewriting each CREATE to replace in place, or reading and dropping the old object first.
 * The text then runs as a script whose last error becomes the outcome, and a definition that was
 * read beforehand is run again on failure. Database and handler are put back at the end.
 */
#include "editor/RoutineCompiler.h"

#include "driver/DriverErrors.h"
#include "driver/MyConnection.h"
#include "driver/MyQuery.h"

#include <Qsci/qsciscintilla.h>
#include <QElapsedTimer>

using RoutineSql::Kind;

// The version is one number, major * 10000 + minor * 100 + patch: 10.1.4 gives 100104, while
// 10.0.38 gives 100038 and falls short.
bool TRoutineCompiler::HasCreateOrReplace(const TMyConnection& session)
{
    // MariaDB 10.1.4 replaces procedures, functions, triggers and events; MySQL does not.
    return session.IsMariaDB() && session.ServerVersionNumber() >= 100104;
}

QString TRoutineCompiler::LoadObjectSource(TMyConnection* session, Kind kind, const QString& schema,
                                           const QString& name)
{
    // Empty for Kind::Other or an empty name. An empty result thus means there was nothing to ask
    // for, while a failed read raises.
    const QString sql = RoutineSql::ShowCreateSql(kind, schema, name);
    if (sql.isEmpty() || !session)
        return QString();
    TMyQuery q(session);
    q.SetErrorEvent(false); // the caller reports the failure, once
    q.SetParamCheck(false);
    q.SetSQL(sql);
    q.Open();
    const int column = RoutineSql::ShowCreateColumn(kind);
    // The column index is zero-based, so an event, whose text is in column 3, needs at least four
    // fields.
    if (q.IsEmpty() || q.FieldCount() <= column)
        throw EDatabaseError(QStringLiteral("The text of %1 cannot be read.").arg(name));
    if (q.Fields()[column].IsNull())
        throw EDatabaseError(QStringLiteral("The text of %1 cannot be read: the account may not see it.").arg(name));
    // Line breaks as the editor keeps them.
    QString text = q.Fields()[column].AsString();
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    return text;
}

TCompileOutcome TRoutineCompiler::Compile(const QString& text)
{
    TCompileOutcome outcome;
    QElapsedTimer clock;
    clock.start();
    // Returns before the session's handler is touched, so there is nothing to put back.
    if (!m_session) {
        outcome.Message = QStringLiteral("Not connected");
        return outcome;
    }
    TMyConnection& session = *m_session;
    // The compile's errors go to the message list, not to the session's error display.
    const TMyErrorEvent savedHandler = session.OnError;
    // Put back near the end. Both outer catch blocks fall through to that line, so a return added
    // in between would leave the session without its handler.
    session.OnError = nullptr;
    QString previousDb;
    bool switched = false;
    bool failed = false;
    try {
        if (!session.Connected())
            session.Open();
        previousDb = session.Database();
        if (!Schema.isEmpty() && Schema != previousDb) {
            session.SetDatabase(Schema);
            switched = true;
        }
        // Decided after the session is open, because the default depends on the connected server.
        const bool orReplace = OrReplace.value_or(HasCreateOrReplace(session));
        QString oldText;
        if (!orReplace && DropObj && !ObjectName.isEmpty() && ObjectKind != Kind::Other) {
            try {
                // The schema is left empty here and in the DROP: the session already stands in the
                // object's database.
                oldText = LoadObjectSource(&session, ObjectKind, QString(), ObjectName);
            } catch (const std::exception&) {
                oldText.clear(); // a new object: nothing to keep
            }
            session.ExecSQL(RoutineSql::DropSql(ObjectKind, QString(), ObjectName));
        }

        TMyScript script;
        script.SetConnection(&session);
        script.SetUseOptimization(true);
        script.SetNoPreconnect(true);
        if (orReplace)
            script.BeforeExecute = [](TMyScript&, QString& sql, bool& omit) {
                // Runs for each statement of the script; WithOrReplace hands back unchanged
                // whatever is not a plain CREATE of a known kind.
                if (!omit)
                    sql = RoutineSql::WithOrReplace(sql);
            };
        script.OnError = [this](TMyScript& sender, const std::exception& error, const QString& sql,
                                TErrorAction& action) {
            if (OnError)
                OnError(sender, error, sql, action);
            // Set after the callback, so whatever action it chose is overridden and the script
            // goes on.
            action = eaContinue;
        };
        script.SetSQL(text);
        script.Execute();
        if (!script.Errors().isEmpty()) {
            const TScriptError& last = script.Errors().last();
            failed = true;
            outcome.Message = last.Message;
            // The server counts from the statement's first character, its leading comments included.
            outcome.StatementLine = qMax(1, int(last.StartLine) - RoutineSql::LeadingLines(last.SQL));
            outcome.Line = RoutineSql::MessageEditorLine(last.Message, outcome.StatementLine);
        }
        // oldText stays empty on the replace path and for a new object, so neither is restored.
        if (failed && !oldText.isEmpty()) {
            try {
                TMyQuery restore(&session);
                restore.SetParamCheck(false);
                restore.SetSQL(oldText);
                restore.Execute();
                outcome.Restored = true;
            } catch (const std::exception& e) {
                outcome.Message += QStringLiteral("\nThe previous definition could not be restored: ") +
                                   QString::fromUtf8(e.what());
            }
        }
    } catch (const std::exception& e) {
        failed = true;
        outcome.Message = QString::fromUtf8(e.what());
        if (outcome.Message.isEmpty())
            outcome.Message = QStringLiteral("The compile was stopped.");
    } catch (...) {
        failed = true;
        outcome.Message = QStringLiteral("The compile was stopped.");
    }
    if (switched && !previousDb.isEmpty()) {
        try {
            if (session.Connected())
                session.SetDatabase(previousDb);
        } catch (const std::exception&) {
        }
    }
    session.OnError = savedHandler;
    outcome.Clean = !failed;
    outcome.ElapsedMs = clock.elapsed();
    return outcome;
}

void TRoutineCompiler::SetEditorText(QsciScintilla* editor, const QString& text)
{
    const bool readOnly = editor->isReadOnly();
    // Scintilla refuses changes to a read-only document, so the flag is lifted for the change and
    // put back last.
    editor->setReadOnly(false);
    editor->setText(text);
    editor->setModified(false);
    editor->setReadOnly(readOnly);
}
