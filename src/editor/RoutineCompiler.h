#pragma once
// Reading and compiling the text of a stored procedure, function, trigger or event on a
// session. A compile runs in the object's own database and never loses the object: where the
// server can replace an object in one statement ("CREATE OR REPLACE") the old one stays until
// the new text is accepted; elsewhere the old definition is read first and created again when
// the new text fails.
#include "editor/MyScript.h"
#include "editor/RoutineSql.h"

#include <QString>
#include <optional>

class TMyConnection;

/// The outcome of a compile.
struct TCompileOutcome {
    bool Clean = false;       ///< every statement was accepted
    QString Message;          ///< the last failure (server message, lost connection, ...)
    int Line = 0;             ///< the 1-based editor line the failure points at, 0 when none
    int StatementLine = 1;    ///< the editor line the failing statement (its leading comments included) starts on
    bool Restored = false;    ///< the old definition was created again after the failure
    qint64 ElapsedMs = 0;
};

class TRoutineCompiler {
public:
    explicit TRoutineCompiler(TMyConnection* session) : m_session(session) {}

    /// The database of the object; the compile runs there and the session goes back to its
    /// current database afterwards. Empty: the session's current database.
    QString Schema;
    /// The object the text replaces (may be empty for a new one) and its kind.
    QString ObjectName;
    RoutineSql::Kind ObjectKind = RoutineSql::Kind::Other;
    /// Option "Drop Object": on a server without CREATE OR REPLACE, drop the object before the
    /// text runs (its definition is kept and restored when the text fails).
    bool DropObj = true;
    /// Called for each failing statement (the main window's CompileError); the run always
    /// goes on with the next statement.
    TMyScript::TOnErrorEvent OnError;

    /// Whether the text is made to replace the object in one statement; unset: when the server
    /// can (HasCreateOrReplace).
    std::optional<bool> OrReplace;

    /// True when the session's server replaces routines, triggers and events in one statement.
    static bool HasCreateOrReplace(const TMyConnection& session);

    /// Runs the text as a script (DELIMITER commands allowed). Never raises.
    TCompileOutcome Compile(const QString& text);

    /// The CREATE text of an object (SHOW CREATE ... of `schema`.`name`); raises the driver's
    /// error when the object cannot be read. Empty for other kinds.
    static QString LoadObjectSource(TMyConnection* session, RoutineSql::Kind kind, const QString& schema,
                                    const QString& name);

    /// Replaces the text of an editor, also of a read-only one, as a new start (no undo).
    static void SetEditorText(class QsciScintilla* editor, const QString& text);

private:
    TMyConnection* m_session;
};
