// The main window's routine editors: the navigator's openers of procedures, functions,
// triggers and events, the Ctrl+click opener of the SQL editors, the new-routine commands, and
// the compile and script error handlers. One window per object and mode, brought to the front
// when opened again.
#include "app/Formppal.h"
#include "app/MainStore.h"
#include "app/Navigator.h"
#include "app/NavigatorModel.h"
#include "editor/FormProcedureBuilder.h"
#include "editor/FrameecSQL.h"
#include "editor/RoutineEditorHost.h"
#include "editor/SQLEditorHost.h"
#include "session/ErrorReport.h"

#include <QBuffer>
#include <QMdiArea>
#include <QMdiSubWindow>

// Connects the navigator, the SQL editor host and the main window's actions to the routine
// editors; nearly all these paths end in OpenRoutineEditor, which reuses a matching window or
// builds, starts and shows a new one. The table openers must have set
// Navigator->Openers.OpenTrigger before this runs, because that function is kept in FEditTrigger
// and then replaced. The error handlers gather their text in sbOraErrors, which the routine editor
// host reaches by pointer, so the main window has to outlive the host's use of it.
void Tformppal::SetupRoutineOpeners()
{
    // The trigger manager the table openers plugged in stays the trigger's "Edit" command; the
    // double click shows the trigger's text.
    FEditTrigger = Navigator->Openers.OpenTrigger;
    Navigator->Openers.OpenRoutine = [this](const QString& db, const QString& folder, const QString& name) {
        OpenRoutineEditor(db, name, folder, true);
    };
    Navigator->Openers.OpenTrigger = [this](const QString& db, const QString& name) {
        OpenRoutineEditor(db, name, QStringLiteral("Triggers"), false);
    };
    Navigator->Openers.OpenEvent = [this](const QString& db, const QString& name) {
        OpenRoutineEditor(db, name, QStringLiteral("Events"), false);
    };
    SQLEditorHost().ShowEditProc = [this](const QString& name, const QString& kind, const QString& db) {
        ShowEditProc(name, kind, db);
    };
    TRoutineEditorHost& host = RoutineEditorHost();
    host.ScriptErrors = &sbOraErrors;
    host.CompileError = [this](TMyScript& sender, const std::exception& error, const QString& sql,
                               TErrorAction& action) { CompileError(sender, error, sql, action); };
    host.ObjectsChanged = [this](const QString& schema) {
        if (!MydacSession->Connected())
            return;
        // A routine written without a database lands in the session's current one.
        const QString db = schema.isEmpty() ? MydacSession->Database() : schema;
        // The object names are reloaded only when the change was in the session's current
        // database; the navigator's folders are reloaded for either case.
        if (db == MydacSession->Database())
            LoadObjectNameCache();
        Navigator->ReloadDatabaseFolders(db);
    };

    const auto newRoutine = [this](const QString& file, const QString& kind) {
        if (!currentdb())
            return;
        // The buffer reads from text without copying it, and both go when this lambda returns, so
        // the editor must have finished with its source by the time OpenRoutineEditor returns.
        QByteArray text = StoredText(file).toUtf8();
        QBuffer source(&text);
        source.open(QIODevice::ReadOnly);
        // An empty name skips the search for an open window, so each run of the command gives a
        // new editor.
        OpenRoutineEditor(QString(), QString(), kind, true, &source);
    };
    SetActionHandler(QStringLiteral("actNewProc"),
                     [newRoutine] { newRoutine(QStringLiteral("my_procedure.sql"), QStringLiteral("Procedures")); });
    SetActionHandler(QStringLiteral("actNewFunction"),
                     [newRoutine] { newRoutine(QStringLiteral("my_function.sql"), QStringLiteral("Functions")); });
    SetActionHandler(QStringLiteral("actProcBuilder"), [this] {
        if (currentdb())
            OpenRoutineEditor(QString(), QString(), QString(), true);
    });
    SetActionHandler(QStringLiteral("actEditSource"), [this] { EditOrTestSelectedRoutine(true); });
    SetActionHandler(QStringLiteral("actTest"), [this] { EditOrTestSelectedRoutine(false); });
}

// Serves both "edit" and "test" on the selected node. Only procedures and functions do something
// in test mode; triggers, events and the other kinds react to edit alone.
void Tformppal::EditOrTestSelectedRoutine(bool edit)
{
    const QModelIndex node = Navigator->Selected();
    if (!node.isValid())
        return;
    const QString db = node.data(NavRole::Database).toString();
    const QString name = node.data(NavRole::Name).toString();
    switch (Navigator->Model()->Kind(node)) {
    case TNavKind::Procedure:
    case TNavKind::Function:
        // The kind is the caption of the folder above the node, the same sort of value the
        // navigator's openers pass, such as "Triggers" or "Events".
        OpenRoutineEditor(db, name, node.parent().data().toString(), edit);
        break;
    case TNavKind::Trigger:
        // FEditTrigger is empty when no trigger opener was plugged in beforehand, and calling an
        // empty std::function would throw.
        if (edit && FEditTrigger)
            FEditTrigger(db, name);
        break;
    case TNavKind::Event:
        if (edit)
            OpenRoutineEditor(db, name, QStringLiteral("Events"), true);
        break;
    default:
        if (edit)
            Navigator->OpenSelected();
        break;
    }
}

void Tformppal::ShowEditProc(const QString& procname, const QString& proctype, const QString& db)
{
    // Kinds from the SQL editors arrive here in upper case, while the navigator passes folder
    // captions, so the editor and its Shows test receive both forms.
    OpenRoutineEditor(db, procname, proctype.toUpper(), true);
}

// Returns the editor now in front, or null when there is no connection, no current database for a
// named routine, or when Start fails. Callers must be ready for null.
TformProcedureBuilder* Tformppal::OpenRoutineEditor(const QString& database, const QString& name, const QString& kind,
                                                    bool edit, QIODevice* source)
{
    if (!name.isEmpty()) {
        // The mode is part of the match: a routine open for editing does not satisfy a request to
        // test it, so the two can stand side by side.
        const auto showsRoutine = [&](QWidget* w) {
            const auto* doc = qobject_cast<TformProcedureBuilder*>(w);
            return doc && doc->Shows(database, name, kind, edit);
        };
        // This comes before the connection checks, so an editor that is already open can be raised
        // while the session is closed. The cast relies on getting back a widget the predicate
        // accepted.
        if (QWidget* shown = BringDocumentToFront(showsRoutine))
            return static_cast<TformProcedureBuilder*>(shown);
    }
    if (!MydacSession || !MydacSession->Connected())
        return nullptr;
    // Only named routines are checked here; the commands that open an unnamed one test currentdb()
    // themselves.
    if (!name.isEmpty() && !currentdb())
        return nullptr;
    auto* doc = new TformProcedureBuilder(nullptr, name, kind, database, edit, source);
    doc->frameecSQL->ApplyProps(PropsManager);
    try {
        // Start runs before the document joins the MDI area. It has no parent yet, so on failure a
        // plain delete removes it and no empty window is left.
        doc->Start();
    } catch (const std::exception& e) {
        delete doc;
        ShowErrorReport(QString::fromUtf8(e.what()));
        return nullptr;
    }
    // From here the subwindow owns the document, and closing it deletes both.
    QMdiSubWindow* sub = mdiArea->addSubWindow(doc);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    sub->showMaximized();
    doc->frameecSQL->SynecSQL->setFocus();
    return doc;
}

// Adds one entry per failing statement and lets the script go on. Two failures leave
// "sql1\rmessage1\nsql2\rmessage2\n", so the carriage return parts a statement from its message
// and the line feed parts the entries.
void Tformppal::ScriptError(TMyScript&, const std::exception& error, const QString& sql, TErrorAction& action)
{
    sbOraErrors += sql + QLatin1Char('\r') + QString::fromUtf8(error.what()) + QLatin1Char('\n');
    action = eaContinue;
}

// Unlike ScriptError, this replaces the collected text, so only the latest compile message
// remains, without its statement.
void Tformppal::CompileError(TMyScript&, const std::exception& error, const QString&, TErrorAction& action)
{
    sbOraErrors = QString::fromUtf8(error.what());
    action = eaContinue;
}
