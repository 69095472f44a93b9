#pragma once
// What the SQL editor windows need of the main window, filled in by the application when it
// starts (the editor library sits below the application and cannot reach it directly).
#include <QString>
#include <functional>

class QAction;
class QObject;
class QWidget;
class TMyConnection;
class THsitory;
class TPLSQLFormatter;

struct TSQLEditorHost {
    /// The program's session (null: none).
    TMyConnection* Session = nullptr;
    /// True while the session runs through the SSH tunnel.
    std::function<bool()> SSH;
    /// Makes sure the session has a current database (asks the user); false to give up.
    std::function<bool()> CurrentDb;
    /// Asks the values of the "&name" macros of `sql` and expands them in place; false when
    /// the user cancelled.
    std::function<bool(QString& sql)> PromptMacros;
    /// The SQL history store (null: none).
    THsitory* History = nullptr;
    /// The shared SQL formatter (null: none) and its configuration file (may be empty).
    TPLSQLFormatter* Formatter = nullptr;
    std::function<QString()> FormatterConfiguration;
    /// The editor text settings chosen with the connection ("" falls back to the options).
    std::function<QString()> EditorFormat;
    std::function<QString()> EditorEncoding;
    std::function<QString()> EditorCharset;
    /// Called when an editor document gets or loses the focus (edit menu switching).
    std::function<void()> EnableEditMenu;
    std::function<void()> DisableEditMenu;
    /// The main window's action of a name ("EditCopy", "actFind", "actTemplates", ...) that the
    /// editors' popup menus show; null: none.
    std::function<QAction*(const QString& name)> SharedAction;
    /// Opens the description of a table (database, table); null: not available yet.
    std::function<void(const QString& database, const QString& table)> DescribeTable;
    /// Opens the editor of a routine or trigger (name, kind upper-cased, database).
    std::function<void(const QString& name, const QString& kind, const QString& database)> ShowEditProc;
    /// Sends a text to the visual query builder; null until the builder exists.
    std::function<void(const QString& sql)> SendToQueryBuilder;
};

/// The host of every SQL editor window (one per program).
TSQLEditorHost& SQLEditorHost();
