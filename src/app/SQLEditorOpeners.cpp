// The main window's SQL editor documents, the SQL history and the host the editor windows reach
// the session through.
#include "app/Formppal.h"
#include "app/Navigator.h"
#include "app/ObjectNameCache.h"
#include "driver/MyConnection.h"
#include "driver/MyQuery.h"
#include "editor/FormSQLEditor.h"
#include "editor/FormSQLHistory.h"
#include "editor/FrameecSQL.h"
#include "editor/ObjectNameSource.h"
#include "editor/QueryHelpers.h"
#include "editor/SQLEditorHost.h"
#include "platform/AppPaths.h"
#include "platform/RegistryHelpers.h"
#include "platform/SettingsKeys.h"
#include "session/ErrorReport.h"

#include <QAction>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>

namespace {

// Object names for SQL completion: what the navigator loaded, else the server's catalogue.
class TNavigatorNameSource : public TObjectNameSource {
public:
    // The cache comes as a function and is asked for at each lookup, so the navigator may appear
    // or go after this object is made. The session is a plain pointer that is not owned and must
    // outlive it.
    TNavigatorNameSource(std::function<TObjectNameCache*()> cache, TMyConnection* session)
        : m_cache(std::move(cache)), m_session(session), m_catalogue(session)
    {
    }

    void ObjectNames(QStringList& names, QStringList& kinds) override
    {
        const TObjectNameCache* cache = m_cache();
        // A closed session leaves db empty, which rules the cache out and sends the request to the
        // catalogue.
        const QString db = m_session && m_session->Connected() ? m_session->Database() : QString();
        if (cache && !db.isEmpty() && cache->IsLoaded(db, TObjectNameCache::Table)) {
            cache->FillNameLists(db, true, true, true, names, kinds);
            return;
        }
        m_catalogue.ObjectNames(names, kinds);
    }

    QList<QPair<QString, QString>> Columns(const QString& database, const QString& table) override
    {
        const TObjectNameCache* cache = m_cache();
        // An empty database means the session's current one, but only for the cache lookup; the
        // catalogue below receives the caller's own value.
        const QString db = database.isEmpty() && m_session ? m_session->Database() : database;
        if (cache && !db.isEmpty() && cache->ColumnsLoaded(db, table)) {
            QList<QPair<QString, QString>> columns;
            // The cache path supplies names alone: the second string of each pair stays empty, so
            // a caller cannot count on it.
            for (const QString& name : cache->Columns(db, table))
                columns.append({name, QString()});
            return columns;
        }
        return m_catalogue.Columns(database, table);
    }

    // Parameters are not looked up in the cache; each request goes to the catalogue.
    QStringList RoutineParams(const QString& routine) override { return m_catalogue.RoutineParams(routine); }

private:
    std::function<TObjectNameCache*()> m_cache;
    TMyConnection* m_session;
    TCatalogueNameSource m_catalogue;
};

} // namespace

// Builds the history objects, then fills the hosts the editors call back through. The table and
// TraceSQL must exist before SetupSQLTrace, which dereferences both, and the host keeps a raw
// pointer to TraceSQL, so TraceSQL has to live as long as editors may use it.
void Tformppal::SetupSQLEditorHost()
{
    vitaSQL = std::make_unique<TVirtualTable>();
    THsitory::SetupTable(*vitaSQL);
    TraceSQL = std::make_unique<THsitory>();
    TraceSQL->SetPatht(AppPaths::userDataDir());
    TraceSQL->SetTableSQL(vitaSQL.get());
    SetupSQLTrace();

    TSQLEditorHost& host = SQLEditorHost();
    // The session is handed over once, here, whereas the entries given as lambdas are evaluated at
    // each call and so follow later changes of the main window's fields.
    host.Session = MydacSession;
    host.SSH = [this] { return FSSH; };
    host.CurrentDb = [this] { return currentdb(); };
    // Returns false when the user cancels, in which case sql is unchanged and the caller should
    // not go on with it. On true, sql holds the expanded text, or the original when it has no
    // macros.
    host.PromptMacros = [](QString& sql) {
        TMacros macros;
        macros.Scan(sql);
        if (macros.Count() == 0)
            return true;
        bool abort = false;
        // Cancelling can show up in two ways, as an EAbort exception or through the abort flag;
        // both end in false.
        try {
            PromptMacros(macros, abort);
        } catch (const EAbort&) {
            return false;
        }
        if (abort)
            return false;
        sql = macros.Expand(sql);
        return true;
    };
    host.History = TraceSQL.get();
    host.Formatter = MySQLFormatter;
    host.EditorFormat = [this] { return edFormat; };
    host.EditorEncoding = [this] { return edEncoding; };
    host.EditorCharset = [this] { return edCharset; };
    host.EnableEditMenu = [this] { EnableEditMenu(); };
    host.DisableEditMenu = [this] { DisableEditMenu(); };
    host.SharedAction = [this](const QString& name) { return Action(name); };
    // The query helpers reach the main window through the global, which is cleared when it closes.
    TQueryHelperHost& helpers = QueryHelperHost();
    helpers.Session = [] { return formppal ? formppal->MydacSession : nullptr; };
    // The output pane counts as open by its width, so one squeezed to 0 is treated as closed.
    helpers.OutputPaneOpen = [] { return formppal && formppal->paneOut && formppal->paneOut->width() > 0; };
    helpers.DialogOwner = []() -> QWidget* { return formppal; };
    // Completion reads the navigator's object-name cache, the catalogue where it has nothing yet.
    SetDefaultObjectNameSource(std::make_shared<TNavigatorNameSource>(
        [this]() -> TObjectNameCache* { return Navigator ? Navigator->Cache() : nullptr; }, MydacSession));
    // An opener that was plugged in earlier is kept; OpenSQLFile is only the default.
    if (!OpenDocument)
        OpenDocument = [this](const QString& path) { return OpenSQLFile(path); };
}

// Opens or closes the history table according to the user's option, which is off when nothing is
// stored. Needs vitaSQL and TraceSQL to exist.
void Tformppal::SetupSQLTrace()
{
    if (ReadUserBool(opt::SQLTrace, false, OptionsKey))
        vitaSQL->Open();
    else
        vitaSQL->Close();
    // The status is read back from the table instead of copied from the option, so it follows the
    // table's real state.
    TraceSQL->Status = vitaSQL->Active();
}

// Brings the run commands of the open SQL editors in line with the connection. It changes only
// windows open at the moment of the call, so it has to be called again when the connection changes
// or an editor is added.
void Tformppal::SQLOptions()
{
    static const char* const runActions[] = {"actRun", "actRunScript", "actRunCurrentSQL",
                                             "actExplain", "actSendToQB"};
    const bool connected = MydacSession->Connected();
    for (QMdiSubWindow* sub : mdiArea->subWindowList()) {
        QWidget* doc = sub->widget();
        // The test uses the class name as text, so renaming TformSQLEditor without changing this
        // string would leave its actions untouched with no compile error.
        if (!doc || !doc->inherits("TformSQLEditor"))
            continue;
        for (const char* name : runActions)
            if (auto* a = doc->findChild<QAction*>(QLatin1String(name)))
                a->setEnabled(connected);
    }
}

// Opens a maximized editor holding text and returns it; the subwindow owns it and deletes it on
// close, so the pointer must not be kept beyond that.
TformSQLEditor* Tformppal::NewSQLEditor(const QString& text)
{
    auto* doc = new TformSQLEditor(nullptr, text);
    doc->fraecSQL->ApplyProps(PropsManager);
    // A USE run in the document changes the session's database: the caption and the
    // navigator follow.
    connect(doc, &TformSQLEditor::runFinished, this, [this] { FollowSessionDatabase(); });
    QMdiSubWindow* sub = mdiArea->addSubWindow(doc);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    sub->showMaximized();
    // SQLOptions walks the subwindow list, so it can reach this editor's actions only after
    // addSubWindow.
    SQLOptions();
    doc->fraecSQL->SynecSQL->setFocus();
    return doc;
}

// True means the file is now in front, newly loaded or already open. False covers both a name
// without the .sql ending, which is turned away silently, and a failed load, which is reported
// first.
bool Tformppal::OpenSQLFile(const QString& path)
{
    if (!path.endsWith(QLatin1String(".sql"), Qt::CaseInsensitive))
        return false;
    // A file already open in an SQL editor comes to the front.
    for (QMdiSubWindow* sub : mdiArea->subWindowList()) {
        auto* doc = qobject_cast<TformSQLEditor*>(sub->widget());
        // QFileInfo compares the files meant, not the strings, so a relative and an absolute path
        // to one file match and no second editor is opened.
        if (doc && QFileInfo(doc->DFilename()) == QFileInfo(path)) {
            mdiArea->setActiveSubWindow(sub);
            return true;
        }
    }
    TformSQLEditor* doc = NewSQLEditor();
    QString error;
    if (!doc->fraecSQL->LoadFromFile(path, &error)) {
        doc->parentWidget()->close(); // no empty editor stays behind
        ShowErrorReport(QStringLiteral("Error opening ") + path + QStringLiteral(" - ") + error);
        return false;
    }
    // The name is set only after a successful load; it is what the search above compares on the
    // next call.
    doc->SetDFilename(path);
    return true;
}

void Tformppal::actSQLHistoryExecute()
{
    TformSQLHistory dialog(TraceSQL.get(), vitaSQL.get(), this);
    // A history that could not be loaded is reported, but the dialog still opens.
    if (!dialog.LoadError().isEmpty())
        ShowErrorReport(dialog.LoadError());
    const int result = dialog.exec();
    // ApplyResult decides from the dialog's result whether and how the lambda receives the chosen
    // SQL, so the lambda has to deal only with where the text goes.
    TformSQLHistory::ApplyResult(result, dialog.SelectedSQL(), [this](const QString& sql) {
        // The active SQL editor takes the text in place of its selection; else a new one opens.
        QMdiSubWindow* sub = mdiArea->activeSubWindow();
        auto* doc = sub ? qobject_cast<TformSQLEditor*>(sub->widget()) : nullptr;
        if (doc && !doc->fraecSQL->SynecSQL->isReadOnly())
            doc->fraecSQL->SynecSQL->ReplaceSel(sql);
        else
            NewSQLEditor(sql);
    });
}
