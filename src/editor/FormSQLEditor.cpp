/*
 * Runs SQL typed in a memo either as one statement in the results grid or as a script on a worker
 * thread, with an outline tree beside the text and a status bar below. Single statements pass
 * through startRun, which lends the session to the grid; the grid's finished or failed signal then
 * leads to endRun. Scripts take their own path: the session's handlers are put aside, the thread
 * runs, and onScriptFinished restores them and lists the errors. Both paths share m_running, which
 * keeps a second run from starting and drives the busy cursor and the enabled actions. Closing the
 * editor first stops a run, then offers to save changed text.
 */
#include "editor/FormSQLEditor.h"

#include "data/FrameData.h"
#include "driver/MyConnection.h"
#include "editor/FormScriptErrors.h"
#include "editor/FrameecSQL.h"
#include "editor/MemoPopup.h"
#include "editor/MemoCommands.h"
#include "editor/MyScript.h"
#include "editor/ObjectNameSource.h"
#include "editor/SQLEditorHost.h"
#include "editor/SQLEditorLogic.h"
#include "editor/SQLHistory.h"
#include "formatter/PLSQLFormatter.h"
#include "platform/RegistryHelpers.h"
#include "platform/SettingsKeys.h"
#include "session/ErrorReport.h"

#include <utility>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <QThread>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <atomic>

namespace {

// One marker number serves for defining, adding and deleting the arrow, so it must not be shared
// with another mark of the memo. The arrow disappears with the next change of the text.
constexpr int RunMarker = 21;          // the transient mark of Run current
// Limits the top-level nodes of the outline, so that a huge dump does not fill the tree.
constexpr int MaxOutlineStatements = 2000;

// Decides whether a script goes on after an error: with a code from this list the script's error
// handler answers eaAbort instead of eaContinue.
bool isConnectionLost(int code)
{
    return code == 2006 || code == 2013 || code == 2055 || code == 1927;
}

} // namespace

/// The session's handlers while a script runs on another thread: every one that could open a
/// window is put aside and given back afterwards, whatever happened.
struct TformSQLEditor::SavedHandlers {
    // Not owned. The destructor writes the handlers back through this pointer, so the connection
    // must outlive this object.
    TMyConnection* session = nullptr;
    TMyErrorEvent onError;
    TConnectionLostEvent onLost;
    TConnectionNotifyEvent afterConnect, beforeDisconnect, afterDisconnect;
    std::unique_ptr<TSessionUse> use;

    // The initialisers copy the handlers before the body clears them; clearing first would save
    // empty handlers and lose the real ones for good.
    explicit SavedHandlers(TMyConnection* s)
        : session(s)
        , onError(s->OnError)
        , onLost(s->OnConnectionLost)
        , afterConnect(s->AfterConnect)
        , beforeDisconnect(s->BeforeDisconnect)
        , afterDisconnect(s->AfterDisconnect)
        , use(std::make_unique<TSessionUse>(s))
    {
        // Errors reach only the script's handler; a lost connection is reconnected silently
        // and its error ends the run.
        s->OnError = nullptr;
        s->OnConnectionLost = [](TMyConnection&, TConnLostCause, TRetryMode& mode) { mode = rmReconnect; };
        s->AfterConnect = nullptr;
        s->BeforeDisconnect = nullptr;
        s->AfterDisconnect = nullptr;
    }
    // Must run after the script's thread has ended, because the restored handlers may open windows
    // and the thread would then call them. Both onScriptFinished and the editor's destructor wait
    // for the thread first.
    ~SavedHandlers()
    {
        use.reset();
        session->OnError = onError;
        session->OnConnectionLost = onLost;
        session->AfterConnect = afterConnect;
        session->BeforeDisconnect = beforeDisconnect;
        session->AfterDisconnect = afterDisconnect;
    }
};

// The three set-up calls depend on each other: createActions fills the toolbars and uses the memo
// made by createLayout, and readOptions sets the check mark of an action made by createActions.
TformSQLEditor::TformSQLEditor(QWidget* parent, const QString& text)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("formSQLEditor"));
    setWindowTitle(QStringLiteral("SQL editor"));
    // An accepted close also deletes the editor, so callers must not keep using their pointer
    // after closing it.
    setAttribute(Qt::WA_DeleteOnClose);
    createLayout();
    createActions();
    readOptions();

    // The four questions are replaceable functions, so the commands can run without real dialogs.
    // No is the default button here, and closing the box counts as No too.
    Confirm = [this](const QString& q) {
        return QMessageBox::question(this, windowTitle(), q, QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
            == QMessageBox::Yes;
    };
    // Maps the buttons to the numbers closeEvent expects: 1 saves, 0 discards, and -1 (Cancel or
    // the box closed) keeps the editor open.
    AskSave = [this](const QString& q) {
        const auto answer = QMessageBox::question(this, windowTitle(), q,
                                                  QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        return answer == QMessageBox::Yes ? 1 : answer == QMessageBox::No ? 0 : -1;
    };
    AskFileName = [this] {
        return QFileDialog::getSaveFileName(this, QString(), QString(), QStringLiteral("SQL files (*.sql);;All files (*)"));
    };
    ShowScriptErrors = [this](const QStringList& lines) {
        TformScriptErrors dialog(lines, this);
        dialog.exec();
    };

    // The start text counts as unmodified, so an editor that is opened and closed again without
    // typing does not ask to be saved.
    if (!text.isEmpty()) {
        fraecSQL->SynecSQL->SetText(text, false);
        fraecSQL->SynecSQL->setModified(false);
    }
    updateCaretStatus();
}

TformSQLEditor::~TformSQLEditor()
{
    // The memo outlives this object's own part while the children are destroyed: it must
    // not call back into a half-destroyed editor.
    if (fraecSQL && fraecSQL->SynecSQL)
        fraecSQL->SynecSQL->removeEventFilter(this);
    // The thread works on the raw pointer of m_script, so it has to be stopped and waited for
    // before that member is destroyed. The wait lasts until the script reacts to the break.
    if (m_scriptThread) {
        m_script->BreakExec();
        m_scriptThread->wait();
        delete m_scriptThread;
        m_scriptThread = nullptr;
    }
    // The override cursor is a stack of the whole application; without this pop the busy cursor
    // would stay after the editor is gone.
    if (m_running)
        QApplication::restoreOverrideCursor();
    // Gives the session its own handlers back, which is possible only now that the thread has
    // ended.
    m_saved.reset();
}

void TformSQLEditor::createLayout()
{
    TBToolbar1 = new QToolBar(QStringLiteral("SQL"), this);
    TBToolbar1->setObjectName(QStringLiteral("TBToolbar1"));
    TBToolbar1->setToolButtonStyle(Qt::ToolButtonTextOnly);

    fraecSQL = new TframeecSQL(this);
    fraecSQL->SyntAnalyzer->setLanguageName(QStringLiteral("MySQL SQL"));

    panetree = new QWidget(this);
    panetree->setObjectName(QStringLiteral("panetree"));
    TBToolbar2 = new QToolBar(panetree);
    TBToolbar2->setObjectName(QStringLiteral("TBToolbar2"));
    TBToolbar2->setToolButtonStyle(Qt::ToolButtonTextOnly);
    SyntaxTreeView = new QTreeWidget(panetree);
    SyntaxTreeView->setObjectName(QStringLiteral("SyntaxTreeView"));
    SyntaxTreeView->setHeaderHidden(true);
    auto* treeLayout = new QVBoxLayout(panetree);
    treeLayout->setContentsMargins(0, 0, 0, 0);
    treeLayout->setSpacing(0);
    treeLayout->addWidget(TBToolbar2);
    treeLayout->addWidget(SyntaxTreeView);

    cxObjectNav = new QSplitter(Qt::Horizontal, this);
    cxObjectNav->setObjectName(QStringLiteral("cxObjectNav"));
    cxObjectNav->addWidget(fraecSQL);
    cxObjectNav->addWidget(panetree);
    cxObjectNav->setStretchFactor(0, 1);
    cxObjectNav->setSizes({720, 340});

    fraData = new TframeData(this);
    fraData->setObjectName(QStringLiteral("fraData"));
    fraData->setConnection(SQLEditorHost().Session);

    cxBottom = new QSplitter(Qt::Vertical, this);
    cxBottom->setObjectName(QStringLiteral("cxBottom"));
    cxBottom->addWidget(cxObjectNav);
    cxBottom->addWidget(fraData);
    cxBottom->setStretchFactor(0, 1);
    cxBottom->setStretchFactor(1, 1);

    // Panels 0 and 1 are handed to the caret display, and panel 1 also takes the grid's record
    // position. Panel 2 holds the row count or affected rows, panel 3 the elapsed time and panel 4
    // the file name.
    stbaSQL = EditorStatusBar::Create(this, QStringLiteral("stbaSQL"), {75, 100, 110, 165, 50}, stbaPanels);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(TBToolbar1);
    layout->addWidget(cxBottom, 1);
    layout->addWidget(stbaSQL);

    TSynMemo* memo = fraecSQL->SynecSQL;
    memo->markerDefine(QsciScintilla::RightArrow, RunMarker);
    memo->setMarkerBackgroundColor(QColor(0x2e, 0x7d, 0x32), RunMarker);
    connect(memo, &QsciScintilla::cursorPositionChanged, this, [this](int, int) { updateCaretStatus(); });
    // Any edit removes the run arrow, since the marked line may no longer be the start of the
    // statement that was run.
    connect(memo, &QsciScintilla::textChanged, this, [this, memo] {
        memo->markerDeleteAll(RunMarker);
        updateCaretStatus();
    });
    connect(memo, &TSynMemo::commandKey, this, [this](int, Qt::KeyboardModifiers) { actRunCurrentSQL->trigger(); });
    fraecSQL->EnableObjectClick();
    memo->installEventFilter(this);
    // tbiAutorefresh is created later, in createActions, hence the test of the pointer before its
    // check mark is read.
    connect(fraecSQL, &TframeecSQL::analysisFinished, this, [this] {
        if (tbiAutorefresh && tbiAutorefresh->isChecked())
            RefreshOutline();
    });

    connect(fraData, &TframeData::finished, this, &TformSQLEditor::onGridFinished);
    connect(fraData, &TframeData::failed, this, &TformSQLEditor::onGridFailed);
    // A statement that reports affected rows sets m_affected, and from then on the row count
    // signals and onGridFinished leave panel 2 alone. startRun clears the flag for the next
    // statement.
    connect(fraData, &TframeData::rowsAffected, this, [this](quint64 rows) {
        m_affected = true;
        stbaPanels[2]->setText(SQLEditorLogic::RowsAffectedText(rows));
    });
    connect(fraData, &TframeData::moreResults, this, [this](int count) { m_moreResults = count; });
    connect(fraData, &TframeData::rowCountChanged, this, [this](int rows) {
        if (!m_affected)
            stbaPanels[2]->setText(SQLEditorLogic::RowsCountText(rows));
    });
    connect(fraData, &TframeData::currentRecordChanged, this, [this](int recNo, int count) {
        stbaPanels[1]->setText(SQLEditorLogic::RecordText(recNo, count));
    });
    // Dragging the splitter is what stores the tree's visibility: sizes of 1060 and 0 store false,
    // 720 and 340 store true. QSplitter does not send this signal for setSizes, so the layout set
    // in code is not written back.
    connect(cxObjectNav, &QSplitter::splitterMoved, this, [this](int, int) {
        const bool open = cxObjectNav->sizes().value(1) > 0;
        WriteUserBool(opt::SQLTreeEnable, open, OptionsKey);
    });
}

void TformSQLEditor::createActions()
{
    // Creates the action into the member passed by reference. Adding it to the editor widget is
    // what makes the shortcut work: with this context it fires while the editor or one of its
    // children has the focus.
    const auto make = [this](QAction*& action, const QString& name, const QString& caption, const QString& shortcut,
                             const std::function<void()>& handler) {
        action = new QAction(caption, this);
        action->setObjectName(name);
        if (!shortcut.isEmpty()) {
            action->setShortcut(QKeySequence(shortcut, QKeySequence::PortableText));
            action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        }
        connect(action, &QAction::triggered, this, handler);
        addAction(action);
    };
    // Wraps a member function into the plain callable that make expects, bound to this editor.
    const auto call = [this](void (TformSQLEditor::*handler)()) { return [this, handler] { (this->*handler)(); }; };
    make(actRun, QStringLiteral("actRun"), QStringLiteral("Run SQL"), QStringLiteral("F9"), call(&TformSQLEditor::actRunExecute));
    make(actRunScript, QStringLiteral("actRunScript"), QStringLiteral("Run SQL Script"), QStringLiteral("F7"), call(&TformSQLEditor::actRunScriptExecute));
    make(actRunCurrentSQL, QStringLiteral("actRunCurrentSQL"), QStringLiteral("Run current SQL"), QString(), call(&TformSQLEditor::actRunCurrentSQLExecute));
    actRunCurrentSQL->setToolTip(QStringLiteral("Run current SQL"));
    make(actExplain, QStringLiteral("actExplain"), QStringLiteral("Explain SQL"), QString(), call(&TformSQLEditor::actExplainExecute));
    make(actSendToQB, QStringLiteral("actSendToQB"), QStringLiteral("Send to query builder"), QString(), call(&TformSQLEditor::actSendToQBExecute));
    make(actClear, QStringLiteral("actClear"), QStringLiteral("Clear Editor"), QString(), call(&TformSQLEditor::actClearExecute));
    make(actFormat, QStringLiteral("actFormat"), QStringLiteral("Format code"), QStringLiteral("Ctrl+Shift+F"), call(&TformSQLEditor::actFormatExecute));
    // Unformat has a key of its own (Ctrl+Shift+U stays Unindent).
    make(actUnformat, QStringLiteral("actUnformat"), QStringLiteral("Unformat code"), QStringLiteral("Ctrl+Alt+U"), call(&TformSQLEditor::actUnformatExecute));
    make(actSQLList, QStringLiteral("actSQLList"), QStringLiteral("SQL list"), QString(),
         [this] { fraecSQL->ShowKeywordCompletion(); });
    make(actStop, QStringLiteral("actStop"), QStringLiteral("Stop"), QStringLiteral("Ctrl+Pause"), call(&TformSQLEditor::actStopExecute));
    // Their keys are taken by the memo itself (Shift+Enter, Ctrl+J); the menus show them.
    for (auto [action, key] : {std::pair{actRunCurrentSQL, "Shift+Return"}, std::pair{actSQLList, "Ctrl+J"}}) {
        // WidgetShortcut limits the key to an action's own widget having the focus, so the memo
        // inside the editor keeps receiving the key press itself.
        action->setShortcut(QKeySequence(QLatin1String(key), QKeySequence::PortableText));
        action->setShortcutContext(Qt::WidgetShortcut);
    }
    actFormat->setProperty("Category", QStringLiteral("formater"));
    actUnformat->setProperty("Category", QStringLiteral("formater"));
    actSQLList->setProperty("Category", QStringLiteral("ShorCut"));
    // Becomes available after a successful format, which is when there is a text to go back to.
    actUnformat->setEnabled(false);
    actStop->setEnabled(false);
    // The host's function is looked at once, here; it must be set before the editor is created for
    // the action to be enabled.
    actSendToQB->setEnabled(bool(SQLEditorHost().SendToQueryBuilder));

    for (QAction* a : {actRun, actRunScript, actRunCurrentSQL, actExplain, actStop, actSendToQB, actClear})
        TBToolbar1->addAction(a);

    TBItem8 = TBToolbar2->addAction(QStringLiteral("Execute SQL"), this, [this] { executeOutlineNode(); });
    TBItem8->setObjectName(QStringLiteral("TBItem8"));
    TBItem8->setToolTip(QStringLiteral("Execute current SQL"));
    tbiAutorefresh = TBToolbar2->addAction(QStringLiteral("Auto refresh"));
    tbiAutorefresh->setObjectName(QStringLiteral("tbiAutorefresh"));
    tbiAutorefresh->setCheckable(true);
    // Switching the option on refreshes at once, otherwise the outline would stay old until the
    // next analysis ends.
    connect(tbiAutorefresh, &QAction::toggled, this, [this](bool on) {
        WriteUserBool(opt::AutoSynchronize, on, OptionsKey);
        if (on)
            RefreshOutline();
    });
    TBItem7 = TBToolbar2->addAction(QStringLiteral("Full expand"), this, [this] { SyntaxTreeView->expandAll(); });
    TBItem7->setObjectName(QStringLiteral("TBItem7"));
    TBItem3 = TBToolbar2->addAction(QStringLiteral("Full collapse"), this, [this] { SyntaxTreeView->collapseAll(); });
    TBItem3->setObjectName(QStringLiteral("TBItem3"));

    // The memo's popup menu: the main window's editing commands, the editor's own, the
    // bookmarks, the templates and the document's.
    TSynMemo* memo = fraecSQL->SynecSQL;
    PopupEditor = new TMemoPopup(memo, fraecSQL->Bookmarks, TMemoPopup::TStyle::SQL, this);
    // The host is asked at each look-up instead of being copied, and a host without shared actions
    // yields null.
    PopupEditor->SharedAction = [](const QString& name) -> QAction* {
        return SQLEditorHost().SharedAction ? SQLEditorHost().SharedAction(name) : nullptr;
    };
    PopupEditor->SharedEnd = {QStringLiteral("actTemplates")};
    PopupEditor->DocumentActions = {nullptr, actRun, actRunCurrentSQL, actRunScript, actExplain, actStop, nullptr,
                                    actFormat, actUnformat, actSQLList, nullptr, actClear};
    memo->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(memo, &QWidget::customContextMenuRequested, PopupEditor, &TMemoPopup::Popup);
    // Ctrl+Shift+0..9 toggles, Ctrl+0..9 goes to a bookmark.
    fraecSQL->Bookmarks->AddShortcuts(this);
}

void TformSQLEditor::readOptions()
{
    fraecSQL->InitAutoComplet();
    fraecSQL->InitEditorCharset();
    fraecSQL->SetDMarkObject(ReadUserBool(opt::AllowMarkObject, false, OptionsKey));
    fraData->setDIsTableView(false);
    fraData->setDBestFit(ReadUserBool(opt::ColumnsBestFit, true, OptionsKey));
    // The results grid is used here without its form page; the page is hidden rather than removed,
    // so the frame's own pointers stay valid.
    if (QTabWidget* pages = fraData->pages())
        if (QWidget* form = fraData->formTab())
            pages->setTabVisible(pages->indexOf(form), false);
    for (const char* hidden : {"actLoadAllRecords", "actDeleteRecords", "actrecordcounts", "actadvFilter"})
        if (QAction* a = fraData->action(QLatin1String(hidden)))
            a->setVisible(false);
    // A second size of 0 collapses the tree pane; the user can still drag it open, which stores
    // the option again.
    if (!ReadUserBool(opt::SQLTreeEnable, true, OptionsKey))
        cxObjectNav->setSizes({1, 0});
    const bool autoRefresh = ReadUserBool(opt::AutoSynchronize, true, OptionsKey);
    // Without the blocker, setting the check mark would run the toggled handler, which writes the
    // option just read and rebuilds the outline during construction.
    const QSignalBlocker block(tbiAutorefresh);
    tbiAutorefresh->setChecked(autoRefresh);
}

// The memo's Hint is more than a display text: closeEvent takes it as the path to save to, and an
// empty one makes it ask for a file name.
void TformSQLEditor::SetDFilename(const QString& name)
{
    m_fileName = name;
    fraecSQL->SynecSQL->Hint = name;
    fraecSQL->SetFileName(name);
    const QFontMetrics fm(stbaPanels[4]->font());
    // The path is shortened in the middle to 300 pixels, so the drive and the file name stay
    // readable; the tooltip carries it in full.
    stbaPanels[4]->setText(fm.elidedText(QDir::toNativeSeparators(name), Qt::ElideMiddle, 300));
    stbaPanels[4]->setToolTip(name);
    setWindowTitle(name.isEmpty() ? QStringLiteral("SQL editor") : name);
}

// An index outside 0 to 4 gives an empty text instead of reading past the array.
QString TformSQLEditor::StatusText(int panel) const
{
    return panel >= 0 && panel < 5 ? stbaPanels[panel]->text() : QString();
}

bool TformSQLEditor::Running() const
{
    return m_running;
}

QString TformSQLEditor::selectionOrAll() const
{
    const QString sel = fraecSQL->SynecSQL->SelText();
    return sel.isEmpty() ? fraecSQL->SynecSQL->Text() : sel;
}

// Gives the zero-based editor line where the text of selectionOrAll begins, which is 0 without a
// selection. Line numbers reported for a part of the text are shifted by it to find the line in
// the editor.
int TformSQLEditor::selectionFirstLine() const
{
    if (!fraecSQL->SynecSQL->hasSelectedText())
        return 0;
    int lineFrom = 0, indexFrom = 0, lineTo = 0, indexTo = 0;
    fraecSQL->SynecSQL->getSelection(&lineFrom, &indexFrom, &lineTo, &indexTo);
    return lineFrom;
}

void TformSQLEditor::updateCaretStatus()
{
    MemoCommands::ShowCaretStatus(fraecSQL->SynecSQL, stbaPanels[0], stbaPanels[1]);
}

void TformSQLEditor::setRunning(bool on)
{
    // Repeated calls with the same state must do nothing, because each override of the cursor
    // needs exactly one restore.
    if (on == m_running)
        return;
    m_running = on;
    if (on)
        QApplication::setOverrideCursor(Qt::BusyCursor);
    else
        QApplication::restoreOverrideCursor();
    actStop->setEnabled(on);
    for (QAction* a : {actRun, actRunScript, actRunCurrentSQL, actExplain})
        a->setEnabled(!on);
    TBItem8->setEnabled(!on);
}

// --- running statements ----------------------------------------------------------------------------

bool TformSQLEditor::startRun(QString sql, bool clearColumns, bool history)
{
    const TSQLEditorHost& host = SQLEditorHost();
    // The grid is asked as well as m_running, since it can still be busy with a statement after
    // this editor has ended its run.
    if (m_running || !host.Session || fraData->isRunning())
        return false;
    // The history gets the text as it came in, before the macro prompt; the entry therefore stays
    // even when the prompt is cancelled.
    if (history && host.History)
        host.History->addRecToHistory(sql, host.Session->Username());
    // A refused prompt ends the call before the grid, the error mark or the running state has been
    // touched, so there is nothing to undo.
    if (host.PromptMacros && !host.PromptMacros(sql))
        return false;
    if (clearColumns)
        fraData->clearColumns();
    m_affected = false;
    m_moreResults = 0;
    fraecSQL->SetDFErrorLine(-1);
    fraData->setConnection(host.Session);
    fraData->setSshTunnel(host.SSH && host.SSH());
    // Has to come before runStatement: the grid's finished and failed handlers ignore signals
    // while m_running is false, and an early one would be lost.
    setRunning(true);
    // Completion look-ups leave the session alone while the grid may have lent it out.
    m_gridUse = std::make_unique<TSessionUse>(host.Session);
    m_clock.start();
    fraData->runStatement(sql);
    return true;
}

// The session is released and the state reset before the signal goes out, so a listener already
// finds Running() false.
void TformSQLEditor::endRun()
{
    m_gridUse.reset();
    setRunning(false);
    emit runFinished();
}

void TformSQLEditor::onGridFinished(qint64 ms)
{
    // Drops signals of statements that this editor did not start or has already ended.
    if (!m_running)
        return;
    // Without affected rows the statement is treated as a query: its columns are set up, its rows
    // counted, further results mentioned, and the remaining rows fetched when the option asks for
    // it.
    if (!m_affected) {
        fraData->GetDefaultColumns();
        QString rows = SQLEditorLogic::RowsCountText(fraData->RecordCount());
        if (m_moreResults > 0)
            rows += tr("  (%n more result(s) not shown)", nullptr, m_moreResults);
        stbaPanels[2]->setText(rows);
        if (ReadUserBool(opt::FetchAllRecords, false, OptionsKey) && fraData->canFetchMore())
            fraData->fetchAll();
    }
    stbaPanels[3]->setText(SQLEditorLogic::ExecutedText(ms));
    endRun();
}

void TformSQLEditor::onGridFailed(int code, const QString& message, qint64 ms)
{
    if (!m_running)
        return;
    stbaPanels[2]->setText(SQLEditorLogic::RowsCountText(fraData->RecordCount()));
    stbaPanels[3]->setText(SQLEditorLogic::ExecutedText(ms));
    // Ends the run before the error is shown, so the busy cursor is gone and the actions are
    // enabled again while the user reads it.
    endRun();
    // The session's error display: code, line feed, message (nothing after a stop).
    if (!message.isEmpty())
        ShowErrorReport(code != 0 ? QString::number(code) + QLatin1Char('\n') + message : message);
}

void TformSQLEditor::actRunExecute()
{
    const TSQLEditorHost& host = SQLEditorHost();
    // The host's database check is optional; when it is set and answers false, the command ends
    // without running anything.
    if (host.CurrentDb && !host.CurrentDb())
        return;
    const QString sql = selectionOrAll();
    if (sql.trimmed().isEmpty())
        return;
    startRun(sql, true, true);
}

void TformSQLEditor::RunGivenText(const QString& sql)
{
    if (sql.trimmed().isEmpty())
        return;
    // The grid's columns are kept, unlike with Run SQL; a caller that wants them gone clears them
    // itself, as Run current SQL does.
    startRun(sql, false, true);
}

void TformSQLEditor::actExplainExecute()
{
    const TSQLEditorHost& host = SQLEditorHost();
    if (host.CurrentDb && !host.CurrentDb())
        return;
    // An explained statement is not written to the history, and the grid's columns are not cleared
    // beforehand.
    startRun(SQLEditorLogic::ExplainText(selectionOrAll()), false, false);
}

void TformSQLEditor::actRunCurrentSQLExecute()
{
    const TSQLEditorHost& host = SQLEditorHost();
    if (host.CurrentDb && !host.CurrentDb())
        return;
    TSynMemo* memo = fraecSQL->SynecSQL;
    int line = 0, index = 0;
    memo->getCursorPosition(&line, &index);
    // Only the lines of the block are read, so a big text costs nothing here.
    const auto blankLine = [memo](int i) { return i < 0 || i >= memo->lines() || memo->text(i).trimmed().isEmpty(); };
    int anchor = line;
    if (blankLine(anchor)) {
        if (!blankLine(line - 1))
            anchor = line - 1;
        else if (!blankLine(line + 1))
            anchor = line + 1;
        else
            return;
    }
    int first = anchor;
    while (!blankLine(first - 1))
        --first;
    int last = anchor;
    while (!blankLine(last + 1))
        ++last;
    QStringList lines;
    for (int i = first; i <= last; ++i) {
        // The memo returns a line with its line break, which is cut off so that FindBlock gets
        // bare lines.
        QString text = memo->text(i);
        while (text.endsWith(QLatin1Char('\n')) || text.endsWith(QLatin1Char('\r')))
            text.chop(1);
        lines << text;
    }
    const TSQLBlock block = SQLEditorLogic::FindBlock(lines, anchor - first);
    if (block.IsEmpty())
        return;
    const int start = first + block.StartLine;
    fraData->clearColumns();
    RunGivenText(block.Text);
    memo->setCursorPosition(start, 0);
    memo->setFocus();
    memo->markerDeleteAll(RunMarker);
    memo->markerAdd(start, RunMarker);
}

void TformSQLEditor::executeOutlineNode()
{
    QTreeWidgetItem* item = SyntaxTreeView->currentItem();
    if (!item)
        return;
    // Nodes are told apart by their caption alone, compared in lower case, so headings such as
    // Tables and Aliases are turned down here.
    static const QStringList runnable{QStringLiteral("select"), QStringLiteral("delete"), QStringLiteral("update"),
                                      QStringLiteral("drop"),   QStringLiteral("create"), QStringLiteral("insert")};
    if (!runnable.contains(item->text(0).toLower()))
        return;
    const qint64 start = item->data(0, Qt::UserRole).toLongLong();
    const qint64 end = item->data(0, Qt::UserRole + 1).toLongLong();
    // Nodes without stored positions read as 0 and 0 and are refused too, for example a table
    // whose name happens to be "update".
    if (start < 0 || start >= end)
        return;
    RunGivenText(fraecSQL->SynecSQL->TextRange(start, end));
}

// Both kinds of run are told to stop, whichever is active. This only asks; the end is reported
// later through the usual handlers.
void TformSQLEditor::actStopExecute()
{
    if (m_script)
        m_script->BreakExec();
    if (fraData->isRunning())
        fraData->stop();
}

// --- scripts -----------------------------------------------------------------------------------------

void TformSQLEditor::actRunScriptExecute()
{
    const TSQLEditorHost& host = SQLEditorHost();
    if (host.CurrentDb && !host.CurrentDb())
        return;
    if (m_running || !host.Session)
        return;
    if (fraData->isRunning() || fraData->busy()) {
        // The grid is still giving the session back (a statement just stopped): try again shortly.
        if (m_scriptRetries++ < 50)
            QTimer::singleShot(100, this, [this] { actRunScriptExecute(); });
        return;
    }
    // The grid is free, so the next wait for it starts with its full number of attempts again.
    m_scriptRetries = 0;
    const QString sql = selectionOrAll();
    if (sql.trimmed().isEmpty())
        return;
    // Taken now because the selection can change while the script runs, and the error lines are
    // counted from where the script's text began.
    m_scriptFirstLine = selectionFirstLine();
    fraecSQL->SetDFErrorLine(-1);
    if (host.History)
        host.History->addRecToHistory(sql, host.Session->Username());

    m_script = std::make_unique<TMyScript>();
    m_script->SetConnection(host.Session);
    m_script->SetSQL(sql);
    m_script->SetDelimiter(ReadUserString(opt::ScriptDelimiter, QStringLiteral(";"), OptionsKey));
    m_script->SetUseOptimization(ReadUserBool(opt::ScriptExecutionOptime, false, OptionsKey));
    TMyConnection* session = host.Session;
    // Called while the script executes on the worker thread, so it touches no widgets. Ordinary
    // errors let the script go on and are listed at the end; a lost connection aborts it, since
    // the remaining statements would fail as well.
    m_script->OnError = [session](TMyScript&, const std::exception& error, const QString&, TErrorAction& action) {
        action = eaContinue;
        const auto* my = dynamic_cast<const EMyError*>(&error);
        if ((my && isConnectionLost(my->ErrorCode())) || !session->Connected())
            action = eaAbort;
    };
    m_script->ExceptionHandler = [](const std::exception&, const QString&) {};

    // The handlers must be put aside before the thread starts, or an early error could open a
    // window from the worker thread.
    m_saved = std::make_unique<SavedHandlers>(session);
    setRunning(true);
    m_clock.start();
    // Shared between the thread and the finished handler, which keeps the text alive for both. The
    // thread writes it and the handler reads it only after the thread has finished, so no lock is
    // needed.
    auto failure = std::make_shared<QString>();
    TMyScript* script = m_script.get();
    // Every standard exception is turned into text here, because one that leaves a thread's
    // function would end the program.
    m_scriptThread = QThread::create([script, failure] {
        try {
            script->Execute();
        } catch (const EDatabaseError& e) {
            *failure = e.Message();
        } catch (const EParserError& e) {
            *failure = e.Message();
        } catch (const std::exception& e) {
            *failure = QString::fromUtf8(e.what());
        }
    });
    m_scriptThread->setObjectName(QStringLiteral("SQL script"));
    // Having the editor as context makes the handler run on the editor's own thread, where widgets
    // may be used, and drops the call if the editor is destroyed first.
    connect(m_scriptThread, &QThread::finished, this, [this, failure] {
        // After a stop by the user the failure text is emptied, so that the stop itself is not
        // listed as an error.
        m_scriptFailure = m_script->Broken() ? QString() : *failure;
        onScriptFinished();
    });
    m_scriptThread->start();
}

void TformSQLEditor::onScriptFinished()
{
    // Read before anything else, so that neither the clean-up nor the error dialog counts as
    // execution time.
    const qint64 ms = m_clock.elapsed();
    m_scriptThread->wait();
    m_scriptThread->deleteLater();
    m_scriptThread = nullptr;
    // The pointer is fetched before m_saved is reset, since it is needed afterwards to report a
    // lost connection.
    TMyConnection* session = m_saved->session;
    m_saved.reset();   // the session's own handlers again
    if (!session->Connected()) {
        // The connection was lost and could not be restored: the main window learns it now.
        if (session->BeforeDisconnect)
            session->BeforeDisconnect(*session);
        if (session->AfterDisconnect)
            session->AfterDisconnect(*session);
    }
    // The errors are turned into text while the script object still exists; it is released further
    // down.
    QStringList lines = SQLEditorLogic::ScriptErrorLines(m_script->Errors(), m_scriptFirstLine);
    if (!m_scriptFailure.isEmpty())
        lines << m_scriptFailure;
    if (!m_script->Errors().isEmpty())
        fraecSQL->SetDFErrorLine(m_scriptFirstLine + int(m_script->Errors().first().StartLine) - 1);
    stbaPanels[3]->setText(SQLEditorLogic::ExecutedText(ms));
    m_script.reset();
    setRunning(false);
    // Comes after setRunning(false), so the dialog opens without the busy cursor; runFinished
    // follows only when the dialog is closed.
    if (!lines.isEmpty() && ShowScriptErrors)
        ShowScriptErrors(lines);
    emit runFinished();
}

// --- formatting, clearing, query builder -------------------------------------------------------------

void TformSQLEditor::actFormatExecute()
{
    TPLSQLFormatter* formatter = SQLEditorHost().Formatter;
    if (!formatter)
        return;
    TSynMemo* memo = fraecSQL->SynecSQL;
    const bool selection = memo->hasSelectedText();
    const int firstLine = selectionFirstLine();
    // The whole text is kept even when just a selection is formatted, because Unformat puts back
    // the whole text.
    const QString before = memo->Text();
    try {
        // A formatted selection takes the line breaks of the whole text it goes back into.
        formatter->setLineBreak(TPLSQLFormatter::lineBreakOf(before));
        formatter->setSource(selection ? memo->SelText() : before);
        const QString formatted = formatter->Formatted();
        const int errorLine = formatter->ErrorLine();
        if (errorLine != -1) {
            // Nothing is replaced; the error line (counted in the formatted part) is marked.
            const int line = firstLine + errorLine - 1;
            fraecSQL->SetDFErrorLine(line);
            memo->setSelection(line, 0, line, memo->text(line).size());
            return;
        }
        fraecSQL->SetDFErrorLine(-1);
        // An empty result for a text that was not blank is taken as a failure, and the editor
        // keeps what it had.
        if (formatted.isEmpty() && !(selection ? memo->SelText() : before).trimmed().isEmpty())
            return;
        // Stored only once the formatter has succeeded, so a failed attempt leaves the previous
        // text for Unformat in place.
        m_unformatText = before;
        m_hasUnformat = true;
        actUnformat->setEnabled(true);
        if (selection)
            memo->ReplaceSel(formatted);
        else
            memo->SetText(formatted);
        // The view may still stand where a long line of the old text ended: back to column 0,
        // or the new text looks gone.
        MemoCommands::ScrollHome(memo);
        // A script formatted statement by statement: the first statement left as written.
        if (!formatter->UnformattedLines().isEmpty())
            fraecSQL->SetDFErrorLine(firstLine + formatter->UnformattedLines().first() - 1);
    } catch (const std::exception&) {
        // The formatter leaves the text as it was.
    }
}

// Goes back one step only: the stored text is used up and the action is disabled until the next
// successful format.
void TformSQLEditor::actUnformatExecute()
{
    if (!m_hasUnformat)
        return;
    fraecSQL->SynecSQL->SetText(m_unformatText);
    MemoCommands::ScrollHome(fraecSQL->SynecSQL);
    fraecSQL->SetDFErrorLine(-1);
    m_hasUnformat = false;
    m_unformatText.clear();
    actUnformat->setEnabled(false);
}

void TformSQLEditor::actClearExecute()
{
    // Without a Confirm function the text is kept, so clearing cannot happen unasked.
    if (Confirm && Confirm(QStringLiteral("Are you sure you want to clear the editor?")))
        fraecSQL->SynecSQL->SetText(QString());
}

void TformSQLEditor::actSendToQBExecute()
{
    const TSQLEditorHost& host = SQLEditorHost();
    if (host.CurrentDb && !host.CurrentDb())
        return;
    if (host.SendToQueryBuilder)
        host.SendToQueryBuilder(selectionOrAll());
}

// --- Ctrl+click and the outline ----------------------------------------------------------------------

void TformSQLEditor::RefreshOutline()
{
    // The text is analysed anew first, so that the positions stored in the nodes fit the current
    // text.
    fraecSQL->Reanalyze();
    const TSQLAnalyzer& analyzer = fraecSQL->Analyzer();
    // Painting is held back while the tree is rebuilt, which avoids flicker and slow redraws with
    // many statements.
    SyntaxTreeView->setUpdatesEnabled(false);
    SyntaxTreeView->clear();
    int count = 0;
    for (const TSQLStatement& s : analyzer.Statements()) {
        if (s.Keyword.isEmpty())
            continue;
        // Statements without a keyword are skipped before this count, so the limit applies to the
        // nodes really added: 2000 are shown and the next one ends the loop.
        if (++count > MaxOutlineStatements)
            break;
        auto* node = new QTreeWidgetItem(SyntaxTreeView, {s.Keyword});
        // The start and end are kept as byte positions, the form in which executeOutlineNode
        // passes them to TextRange.
        node->setData(0, Qt::UserRole, fraecSQL->BytePosOf(s.Start));
        node->setData(0, Qt::UserRole + 1, fraecSQL->BytePosOf(s.End));
        for (const TSQLSection& sec : s.Sections) {
            auto* child = new QTreeWidgetItem(node, {sec.Name});
            child->setData(0, Qt::UserRole, fraecSQL->BytePosOf(sec.Start));
            child->setData(0, Qt::UserRole + 1, fraecSQL->BytePosOf(sec.End));
        }
        QTreeWidgetItem* tables = nullptr;
        QTreeWidgetItem* aliases = nullptr;
        for (const TSQLTableRef& t : s.Tables) {
            // The Tables and Aliases headings are created with their first entry, so a statement
            // without tables or aliases has no empty heading.
            if (!tables)
                tables = new QTreeWidgetItem(node, {QStringLiteral("Tables")});
            new QTreeWidgetItem(tables, {t.QualifiedName()});
            if (t.Alias.isEmpty())
                continue;
            if (!aliases)
                aliases = new QTreeWidgetItem(node, {QStringLiteral("Aliases")});
            // An alias o of table orders appears as "o=orders".
            new QTreeWidgetItem(aliases, {t.Alias + QLatin1Char('=') + t.QualifiedName()});
        }
    }
    SyntaxTreeView->setUpdatesEnabled(true);
}

// --- window ------------------------------------------------------------------------------------------

void TformSQLEditor::focusInEvent(QFocusEvent* event)
{
    if (SQLEditorHost().EnableEditMenu)
        SQLEditorHost().EnableEditMenu();
    QWidget::focusInEvent(event);
}

bool TformSQLEditor::eventFilter(QObject* watched, QEvent* event)
{
    // The editor getting the focus is the document becoming the one the edit menu acts on.
    if (watched == fraecSQL->SynecSQL && event->type() == QEvent::FocusIn && SQLEditorHost().EnableEditMenu)
        SQLEditorHost().EnableEditMenu();
    return QWidget::eventFilter(watched, event);
}

void TformSQLEditor::closeEvent(QCloseEvent* event)
{
    // Without a Confirm function, or with the answer No, a running statement keeps the editor
    // open.
    if (m_running) {
        if (!Confirm || !Confirm(tr("A statement is running. Stop it and close the editor?"))) {
            event->ignore();
            return;
        }
        actStopExecute();
        // The script has to be finished before the window goes on closing; the wait blocks the
        // user interface until it reacts to the break.
        if (m_scriptThread)
            m_scriptThread->wait();
    }
    TSynMemo* memo = fraecSQL->SynecSQL;
    // An emptied editor closes without the question, even if it was changed.
    if (memo->Modified() && !memo->Text().isEmpty() && AskSave) {
        const QString name = memo->Hint.isEmpty() ? windowTitle() : memo->Hint;
        const int answer = AskSave(QStringLiteral("Save editor to '") + name + QStringLiteral("'?"));
        if (answer < 0) {
            event->ignore();
            return;
        }
        if (answer > 0) {
            QString path = memo->Hint;
            if (path.isEmpty() && AskFileName)
                path = AskFileName();
            QString error;
            // A cancelled file dialog gives an empty path and keeps the editor open without a
            // message; a failed save is reported and keeps it open too, so the text is not lost.
            if (path.isEmpty() || !fraecSQL->SaveToFile(path, &error)) {
                if (!path.isEmpty())
                    ShowErrorReport(tr("Cannot save %1: %2").arg(path, error));
                event->ignore();
                return;
            }
        }
    }
    // Reached only when the close is certain; the earlier exits leave the edit menu as it is for
    // the editor that stays open.
    if (SQLEditorHost().DisableEditMenu)
        SQLEditorHost().DisableEditMenu();
    event->accept();
}
