/*
 * Keeps a visual query builder and an SQL memo in step on one query and runs it into a grid. A
 * change in the builder is written to the memo at once, while typing in the memo only raises a
 * flag; the typed text reaches the builder when the memo loses focus or when a run or export
 * starts. The window's own writes to the memo go through setMemo, whose guard keeps them from
 * being taken for typing. Changes of syntax, filters or schema scope end in RefreshObjects, which
 * asks the builder to reload its metadata. A run ends in the grid's finished or failed signal, and
 * both are passed on as queryFinished.
 */
#include "editor/FormAQB.h"

#include "data/FrameData.h"
#include "data/GridModel.h"
#include "driver/MyConnection.h"
#include "driver/MyQuery.h"
#include "driver/MySQLText.h"
#include "editor/AQBLogic.h"
#include "editor/FormAQBFilter.h"
#include "editor/FrameecSQL.h"
#include "editor/MyFilters.h"
#include "editor/SQLEditorHost.h"
#include "platform/AppPaths.h"
#include "platform/RegistryHelpers.h"
#include "platform/SettingsKeys.h"
#include "querybuilder/QueryBuilder.h"
#include "session/ErrorReport.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFileDialog>
#include <QMenu>
#include <QMessageBox>
#include <QSaveFile>
#include <QSplitter>
#include <QStyle>
#include <QTabWidget>
#include <QTextStream>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <memory>

namespace {
const QString FileFilter = QStringLiteral("SQL query files (*.sql);;All files (*)");
} // namespace

// The connection may be null: the schema is then empty, dbtype stays -1 and ExecuteQuery returns
// without running anything.
Tfrmaq::Tfrmaq(QWidget* owner, TMyConnection* connection, const QString& dbType, const QString& regPath,
               const QString& dbOption, int dbVersion, int charset)
    : QWidget(owner), FSession(connection), FdbType(dbType), FdbVersion(dbVersion), FRegPath(regPath),
      FdbOption(dbOption)
{
    setObjectName(QStringLiteral("frmaq"));
    setWindowTitle(Caption);
    fSchema = connection ? connection->Database() : QString();
    setDCharset(charset);
    TMyFilters::SetupTable(filters);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    TBToolbarColumns = new QToolBar(this);
    TBToolbarColumns->setObjectName(QStringLiteral("TBToolbarColumns"));
    TBToolbarColumns->setOrientation(Qt::Vertical);
    TBToolbarColumns->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    layout->addWidget(TBToolbarColumns);

    auto* split = new QSplitter(Qt::Vertical, this);
    layout->addWidget(split, 1);
    acQueryBuilder = new qb::TacQueryBuilder(split);
    acQueryBuilder->setDefaultDatabase(fSchema);
    pacoaqb = new QTabWidget(split);
    pacoaqb->setObjectName(QStringLiteral("pacoaqb"));
    pacoaqb->setTabPosition(QTabWidget::South);
    fraSQL = new TframeecSQL(pacoaqb);
    fraSQL->setObjectName(QStringLiteral("fraSQL"));
    fraSQL->InitEditorCharset();
    pacoaqb->addTab(fraSQL, QStringLiteral("SQL"));
    cxGrid = new TframeData(pacoaqb);
    cxGrid->setObjectName(QStringLiteral("cxGrid"));
    if (cxGrid->model())
        cxGrid->model()->setBlockSize(50);
    pacoaqb->addTab(cxGrid, QStringLiteral("Data"));
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 2);

    // The order matters. setupActions fills syntaxItems, which ApplyBuilderOptions ticks, and
    // BindSession hands over the connection before ApplyBuilderOptions ends in the first metadata
    // refresh.
    setupActions();
    BindSession();
    ApplyBuilderOptions();

    connect(acQueryBuilder, &qb::TacQueryBuilder::SQLUpdated, this, &Tfrmaq::acSQLBuilderPlainTextSQLUpdated);
    connect(acQueryBuilder, &qb::TacQueryBuilder::metadataFailed, this, [this](const QString& message) {
        QMessageBox::warning(this, Caption, message);
    });
    connect(fraSQL->SynecSQL, &QsciScintilla::textChanged, this, &Tfrmaq::MarkSQLChanged);
    // focusChanged reports every focus move in the application, so the handler acts only when the
    // widget being left is this window's memo.
    m_focusWatch = connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget*) {
        if (old == fraSQL->SynecSQL)
            ApplyEditedSQL();
    });
    // A failed run also emits queryFinished, so a listener cannot take that signal as proof that
    // there are rows.
    connect(cxGrid, &TframeData::failed, this, [this](int code, const QString& message, qint64) {
        ShowErrorReport(QString::number(code) + QLatin1Char('\n') + message);
        emit queryFinished();
    });
    // The columns are set up and the Data tab is brought to the front before queryFinished, so
    // listeners find the grid ready.
    connect(cxGrid, &TframeData::finished, this, [this](qint64) {
        cxGrid->GetDefaultColumns();
        pacoaqb->setCurrentWidget(cxGrid);
        emit queryFinished();
    });
}

Tfrmaq::~Tfrmaq()
{
    // Focus moves while the children go: the memo is no longer watched by then.
    disconnect(m_focusWatch);
}

bool Tfrmaq::ask(const QString& question)
{
    if (Confirm)
        return Confirm(question);
    return QMessageBox::question(this, Caption, question, QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

void Tfrmaq::setupActions()
{
    // Creates an action, stores it in the member passed by reference and puts it on the toolbar.
    // An empty hint falls back to the caption. The slots capture only the window, so they may read
    // the action's member, which is set by the time they run.
    const auto make = [this](QAction*& a, const char* name, const QString& caption, const QString& hint,
                             QStyle::StandardPixmap icon, auto slot) {
        a = new QAction(style()->standardIcon(icon), caption, this);
        a->setObjectName(QString::fromLatin1(name));
        a->setToolTip(hint.isEmpty() ? caption : hint);
        connect(a, &QAction::triggered, this, slot);
        TBToolbarColumns->addAction(a);
        // The window itself must own the action too: a shortcut with the widget-with-children
        // context, such as F9 below, works from the focus widget's ancestors that hold the action.
        addAction(a);
    };
    make(actnew, "actnew", QStringLiteral("New"), {}, QStyle::SP_FileIcon, [this] {
        try {
            if (!ask(QStringLiteral("Are you sure you want to clear the query builder desktop?")))
                return;
            setMemo(QString());
            // With no path and the bare caption as title, the next Save asks for a file name
            // again.
            filePath.clear();
            setWindowTitle(Caption);
            acQueryBuilder->setSQL(QString());
        } catch (const std::exception& e) {
            ShowErrorReport(QString::fromUtf8(e.what()));
        }
    });
    make(actOpen, "actOpen", QStringLiteral("Open"), {}, QStyle::SP_DialogOpenButton, [this] {
        const QString path = AskOpenFile ? AskOpenFile()
                                         : QFileDialog::getOpenFileName(this, QStringLiteral("Open SQL Query"), QString(), FileFilter);
        if (path.isEmpty())
            return;
        setWindowTitle(Caption + path);
        QFile f(path);
        if (!f.exists())
            return;
        if (!f.open(QIODevice::ReadOnly)) {
            ShowErrorReport(f.errorString());
            return;
        }
        setMemo(QString::fromUtf8(f.readAll()));
        filePath = path;
        acQueryBuilder->setSQL(memoText());
        // Builder and memo were both just given this text, so leaving the memo must not parse it
        // once more.
        fSQLChanged = false;
    });
    make(actSave, "actSave", QStringLiteral("Save"), {}, QStyle::SP_DialogSaveButton, [this] {
        if (windowTitle() == Caption || filePath.isEmpty()) {
            QString path = AskSaveFile ? AskSaveFile()
                                       : QFileDialog::getSaveFileName(this, QStringLiteral("Save SQL Query"), QString(), FileFilter);
            if (path.isEmpty())
                return;
            // A name without an extension gets one: "report" becomes "report.sql", while
            // "report.txt" stays as it is.
            if (QFileInfo(path).suffix().isEmpty())
                path += QStringLiteral(".sql");
            filePath = path;
            setWindowTitle(Caption + path);
        }
        // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
        // write leaves the previous file as it was. fEditorChanged is cleared only after a
        // successful commit.
        QSaveFile f(filePath);
        if (!f.open(QIODevice::WriteOnly) || f.write(memoText().toUtf8()) < 0 || !f.commit()) {
            ShowErrorReport(f.errorString());
            return;
        }
        fEditorChanged = false;
    });
    make(actTreeSQL, "actTreeSQL", QStringLiteral("Tree SQL"), QStringLiteral("SQL tree"), QStyle::SP_FileDialogListView, [this] {
        acQueryBuilder->setStructureTreeVisible(actTreeSQL->isChecked());
    });
    actTreeSQL->setCheckable(true);

    tbiSyntaxProvider = new QToolButton(this);
    tbiSyntaxProvider->setObjectName(QStringLiteral("tbiSyntaxProvider"));
    tbiSyntaxProvider->setText(QStringLiteral("Syntax SQL provider"));
    tbiSyntaxProvider->setPopupMode(QToolButton::InstantPopup);
    tbiSyntaxProvider->setToolButtonStyle(Qt::ToolButtonTextOnly);
    auto* menu = new QMenu(tbiSyntaxProvider);
    for (const QString& name : {QStringLiteral("MySQL"), QStringLiteral("ANSI 2003"), QStringLiteral("ANSI 92"),
                                QStringLiteral("ANSI 89")}) {
        QAction* item = menu->addAction(name);
        item->setCheckable(true);
        item->setChecked(name == QLatin1String("MySQL"));
        connect(item, &QAction::triggered, this, [this, name] { SwitchSyntaxProvider(name); });
        syntaxItems << item;
    }
    tbiSyntaxProvider->setMenu(menu);
    TBToolbarColumns->addWidget(tbiSyntaxProvider);

    make(actAQBFilter, "actAQBFilter", QStringLiteral("Filter builder"), {}, QStyle::SP_FileDialogContentsView, [this] {
        if (RunFilterDialog) {
            RunFilterDialog();
        } else {
            TformAQBFilter dialog(this);
            dialog.setTableSQL(&filters);
            dialog.setSession(FSession);
            dialog.setSchema(fSchema);
            dialog.setFilePath(AppPaths::userDataDir());
            dialog.exec();
        }
        // Runs however the dialog was closed, since its result is not looked at.
        RefreshObjects();
    });
    make(actExecute, "actExecute", QStringLiteral("Execute"), {}, QStyle::SP_MediaPlay, [this] {
        // dbtype is 0 only once BindSession has found a session; without one the action does
        // nothing.
        if (dbtype == 0)
            ExecuteQuery();
    });
    actExecute->setShortcut(QKeySequence(Qt::Key_F9));
    actExecute->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    make(actCopyToClipboard, "actCopyToClipboard", QStringLiteral("Copy to clipboard"), {}, QStyle::SP_DialogApplyButton,
         [this] { QApplication::clipboard()->setText(memoText()); });
    make(actPasteToClipboard, "actPasteToClipboard", QStringLiteral("Paste from clipboard"), {}, QStyle::SP_ArrowDown, [this] {
        // Replaces the whole memo text but leaves filePath alone, so with a file open the next
        // Save writes the pasted text to that file.
        setMemo(QApplication::clipboard()->text());
        QString error;
        acQueryBuilder->setSQL(memoText(), &error);
        fSQLChanged = false;
    });
    make(actExport, "actExport", QStringLiteral("Export"), QStringLiteral("Export data"), QStyle::SP_DriveFDIcon,
         [this] { exportRows(); });
    make(actRefreshobjects, "actRefreshobjects", QStringLiteral("Refresh objects"), {}, QStyle::SP_BrowserReload,
         [this] { RefreshObjects(); });
    make(actLoadAllschemas, "actLoadAllschemas", QStringLiteral("Load all schemas"), {}, QStyle::SP_DirIcon, [this] {
        // Must be set before RefreshObjects below, which decides from it whether to limit the
        // request to one schema.
        FLoadAllObjects = actLoadAllschemas->isChecked();
        WriteUserBool(qbopt::IncludeAllSchemas, FLoadAllObjects, FRegPath);
        acQueryBuilder->clearMetadata();
        RefreshObjects();
    });
    actLoadAllschemas->setCheckable(true);
}

void Tfrmaq::BindSession()
{
    if (!FSession)
        return;
    dbtype = 0;
    acQueryBuilder->setConnection(FSession);
    cxGrid->setConnection(FSession);
}

// FLoadAllObjects has to be set before the syntax, because SetSyntaxProviderByName ends in
// RefreshObjects, which reads it.
void Tfrmaq::ApplyBuilderOptions()
{
    const AQBLogic::Settings s = AQBLogic::ReadSettings(FRegPath);
    acQueryBuilder->setOptions(s.options);
    FLoadAllObjects = s.includeAllSchemas;
    SetSyntaxProviderByName(s.syntaxName);
}

void Tfrmaq::SetSyntaxProviderByName(const QString& name)
{
    // The server version is asked for only on a live connection; otherwise 0 goes into the syntax
    // lookup.
    const int version = FSession && FSession->Connected() ? FSession->ServerVersionNumber() : 0;
    const qb::SqlSyntax syntax = AQBLogic::SyntaxOf(name, version);
    acQueryBuilder->setSyntax(syntax);
    // Takes the name from the syntax that was found, not from the argument, so the menu ticks what
    // the builder really uses.
    m_syntaxName = syntax.name();
    for (QAction* a : syntaxItems)
        a->setChecked(a->text() == m_syntaxName);
    RefreshObjects();
}

void Tfrmaq::SwitchSyntaxProvider(const QString& name)
{
    // Qt has already toggled the clicked item. With MySQL active and ANSI 92 clicked, this puts
    // the tick back on MySQL, so answering No leaves the menu right; after Yes the loop further
    // down moves it to ANSI 92.
    for (QAction* a : syntaxItems)
        a->setChecked(a->text() == m_syntaxName);
    if (!ask(QStringLiteral("Are you sure you want to change the Syntax SQL provider?")))
        return;
    // Only text that belongs to no file is dropped; text of an open or saved file stays in the
    // memo.
    if (filePath.isEmpty() && !memoText().isEmpty())
        setMemo(QString());
    if (name != m_syntaxName) {
        acQueryBuilder->setSyntax(AQBLogic::SyntaxOf(name, FSession && FSession->Connected() ? FSession->ServerVersionNumber() : 0));
        m_syntaxName = name;
    }
    for (QAction* a : syntaxItems)
        a->setChecked(a->text() == m_syntaxName);
    RefreshObjects();
}

void Tfrmaq::RefreshObjects()
{
    qb::MetaRequest request = AQBLogic::ReadSettings(FRegPath).kinds;
    // When the filters cannot be read, the user is warned and the refresh still goes on, with the
    // request as the settings gave it.
    try {
        request.filters = AQBLogic::ApplicableFilters(AppPaths::userDataDir(), filters, fSchema);
    } catch (const EVirtualTableError& e) {
        QMessageBox::warning(this, Caption, e.Message());
    }
    // Any applicable filter limits the request to the current schema, even with all schemas
    // switched on. Only with that switch on and no filters does the database list stay as the
    // settings gave it.
    if (!request.filters.isEmpty() || !FLoadAllObjects)
        request.databases = QStringList{fSchema};
    acQueryBuilder->refreshMetadata(request);
}

// An empty text is stored for DSQL() but leaves memo and builder untouched. DSQL() returns the
// last text set here, not later edits.
void Tfrmaq::setDSQL(const QString& sql)
{
    FSQL = sql;
    if (sql.isEmpty())
        return;
    setMemo(sql);
    QString error;
    acQueryBuilder->setSQL(memoText(), &error);
    fSQLChanged = false;
}

void Tfrmaq::setMemo(const QString& text)
{
    // SetText fires textChanged while this flag is up, so MarkSQLChanged can tell the write from
    // typing. The flag must be lowered right after, or real typing would never reach the builder.
    m_settingMemo = true;
    fraSQL->SynecSQL->SetText(text);
    m_settingMemo = false;
}

QString Tfrmaq::memoText() const
{
    return fraSQL->SynecSQL->Text();
}

// Keeps two flags apart: fEditorChanged means the text differs from the last save, whoever changed
// it; fSQLChanged means typed text still waits for the builder.
void Tfrmaq::MarkSQLChanged()
{
    if (m_settingMemo) {
        fEditorChanged = true;
        return;
    }
    fSQLChanged = true;
    fEditorChanged = true;
}

void Tfrmaq::ApplyEditedSQL()
{
    if (!fSQLChanged)
        return;
    // Lowered before parsing, whatever the outcome: a text the builder rejects is not tried again
    // until the user edits it.
    fSQLChanged = false;
    QString error;
    acQueryBuilder->setSQL(memoText(), &error);
}

// The text came from the builder, so nothing is pending in the other direction. Were fSQLChanged
// left set, leaving the memo would parse the builder's own SQL back into it.
void Tfrmaq::acSQLBuilderPlainTextSQLUpdated()
{
    setMemo(acQueryBuilder->SQL());
    fEditorChanged = true;
    fSQLChanged = false;
}

void Tfrmaq::ExecuteQuery()
{
    // F9 does not take focus from the memo, so a fresh edit may still be pending. The memo is read
    // only afterwards, because the builder may rewrite it through its SQLUpdated signal.
    ApplyEditedSQL();
    QString sql = memoText();
    if (sql.trimmed().isEmpty() || !FSession)
        return;
    // The prompt works on the local string, which is also what runs. A false answer cancels the
    // run; with no prompt installed the text runs with its macros as written.
    const TSQLEditorHost& host = SQLEditorHost();
    if (host.PromptMacros && !AQBLogic::MacroNames(sql).isEmpty() && !host.PromptMacros(sql))
        return;
    if (cxGrid->isRunning())
        return;
    cxGrid->clearColumns();
    cxGrid->setConnection(FSession);
    cxGrid->setSshTunnel(FdbOption == QLatin1String("SSH"));
    cxGrid->runStatement(sql);
}

void Tfrmaq::exportRows()
{
    // The program's Export Data dialog over the builder's rows (every format, progress and
    // cancel): the grid holds them once the query ran; a query changed since, or never run,
    // runs first and the dialog opens when its rows are in.
    QAction* exportData = cxGrid->action(QStringLiteral("actExportData"));
    if (!exportData || !FSession || cxGrid->isRunning())
        return;
    ApplyEditedSQL();
    if (cxGrid->lastSQL() == memoText() && !memoText().trimmed().isEmpty()) {
        exportData->trigger();
        return;
    }
    // The list is shared because stopWaiting is captured by the very handlers whose connections it
    // holds. Whichever signal comes first drops both, so a later run does not open the export
    // dialog. They are connected before ExecuteQuery so that a run ending at once is not missed.
    auto waiting = std::make_shared<QList<QMetaObject::Connection>>();
    const auto stopWaiting = [waiting] {
        for (const QMetaObject::Connection& c : std::as_const(*waiting))
            QObject::disconnect(c);
    };
    *waiting << connect(cxGrid, &TframeData::finished, this, [stopWaiting, exportData] {
        // The constructor's finished handler was connected earlier and so runs first: the grid has
        // its columns by the time the export starts.
        stopWaiting();
        exportData->trigger();
    });
    *waiting << connect(cxGrid, &TframeData::failed, this, [stopWaiting] { stopWaiting(); });
    ExecuteQuery();
    // Nothing ran (an empty text, macros left unanswered): nothing to wait for.
    if (!cxGrid->isRunning())
        stopWaiting();
}

// Stops a running query and then lets the window close in any case; unsaved text is not asked
// about.
void Tfrmaq::closeEvent(QCloseEvent* event)
{
    if (cxGrid->isRunning())
        cxGrid->stop();
    event->accept();
}
