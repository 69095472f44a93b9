#pragma once
// What the routine editor windows need of the main window beyond the SQL editor host
// (SQLEditorHost: session, edit menu, Ctrl+click openers), filled in by the application.
#include "editor/MyScript.h"

#include <functional>

struct TRoutineEditorHost {
    /// The main window's compile error handler: keeps the failing statement's message.
    TMyScript::TOnErrorEvent CompileError;
    /// The main window's error text (cleared before each compile); null: none.
    QString* ScriptErrors = nullptr;
    /// A routine, trigger or event was compiled (the navigator may reload the database).
    std::function<void(const QString& database)> ObjectsChanged;
};

/// The host of every routine editor window (one per program).
TRoutineEditorHost& RoutineEditorHost();
