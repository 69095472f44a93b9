// The main window's document commands: opening files by kind, saving, the Edit and Search
// commands routed to the focused editor, the output pane and projects.
#include "app/DocumentFiles.h"
#include "app/Formppal.h"
#include "app/MailExampleMainForm.h"
#include "app/MainStore.h"
#include "data/FrameData.h"
#include "driver/MySQLMonitor.h"
#include "editor/FindReplaceDialogs.h"
#include "editor/FormEditorEX.h"
#include "editor/FormSQLEditor.h"
#include "editor/FrameecSQL.h"
#include "editor/MemoCommands.h"
#include "platform/IconTable.h"
#include "platform/RegistryHelpers.h"
#include "platform/SettingsKeys.h"
#include "session/ErrorReport.h"

#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPageSetupDialog>
#include <QPointer>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QSaveFile>
#include <Qsci/qscilexer.h>
#include <Qsci/qsciprinter.h>
#include <QSplitter>
#include <QTabWidget>
#include <QTextEdit>
#include <QTime>
#include <QToolBar>
#include <QToolButton>
#include <QRegularExpression>
#include <QTreeView>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Descriptions and patterns alternate, separated by "|"; qtFilter turns them into Qt's form.
// Besides opening, this list serves Save as and adding files to a project.
const QString OpenFilter = QStringLiteral(
    "SQL scripts and projects (*.sql *.myprj)|*.sql;*.myprj|SQL files (*.sql)|*.sql|XML files (*.xml)|*.xml|"
    "PHP files (*.php)|*.php|HTML files (*.html)|*.html|Java files (*.java)|*.java|"
    "Plain text files (*.txt)|*.txt|All files|*.*");
const QString ProjectFilter = QStringLiteral("MySQL project files (*.myprj)|*.myprj");
const QString OutputFilter = QStringLiteral("Plain text files (*.txt)|*.txt|All files|*.*");
// The placeholder recipient of the mail form.
const QString MailRecipient = QStringLiteral("recipient@example.com");

/// "Desc|pattern;pattern|..." as a Qt file dialog filter.
QString qtFilter(const QString& filter)
{
    // For example "Plain text files (*.txt)|*.txt|All files|*.*" becomes "Plain text files
    // (*.txt);;All files (*)". The bracketed part of a description is cut off, because the
    // patterns are put back in brackets below.
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList out;
    // Parts are taken in pairs; a last description without a pattern is dropped.
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        const QString desc = parts[i].section(QLatin1Char('('), 0, 0).trimmed();
        QString patterns = parts[i + 1];
        // Qt separates patterns by spaces. "*" also matches names without a dot, which "*.*" read
        // literally would not.
        patterns.replace(QLatin1Char(';'), QLatin1Char(' ')).replace(QStringLiteral("*.*"), QStringLiteral("*"));
        out << desc + QStringLiteral(" (") + patterns + QLatin1Char(')');
    }
    return out.join(QStringLiteral(";;"));
}

// The syntax memo of a document window, or null when the window is neither of the two editors (or
// is null itself). Callers use the null to leave out windows that hold no text to save or compare.
TSynMemo* memoOf(QWidget* window)
{
    if (auto* sql = qobject_cast<TformSQLEditor*>(window))
        return sql->fraecSQL->SynecSQL;
    if (auto* code = qobject_cast<TformEditorEX*>(window))
        return code->SyntaxMemo;
    return nullptr;
}

bool writeDocument(QWidget* window, const QString& path, QString* error)
{
    // An SQL editor is told its new file name only after the write succeeded, so a failed save
    // leaves the document under its old name. Any other kind of window returns false with `error`
    // untouched.
    if (auto* sql = qobject_cast<TformSQLEditor*>(window)) {
        if (!sql->fraecSQL->SaveToFile(path, error))
            return false;
        sql->SetDFilename(path);
        return true;
    }
    if (auto* code = qobject_cast<TformEditorEX*>(window))
        return code->SaveToFile(path, error);
    return false;
}

/// Connects an action to a command on the focused syntax memo (nothing without one).
void onFocusedMemo(Tformppal* window, const QString& name, std::function<void(TSynMemo*)> run)
{
    // The memo is looked up when the action runs, not when it is connected, so one handler serves
    // whichever editor is current. FocusedMemo can return a plain QsciScintilla; the cast lets
    // only a TSynMemo through.
    window->SetActionHandler(name, [window, run] {
        if (auto* memo = qobject_cast<TSynMemo*>(window->FocusedMemo()))
            run(memo);
    });
}

/// Runs an edit slot ("copy()", "undo()", ...) of a control when it has one.
bool runSlot(QWidget* widget, const char* slot)
{
    // indexOfMethod wants the signature with its brackets, invokeMethod the bare name, so the last
    // two characters are cut: "copy()" becomes "copy". `slot` must therefore end in "()". True
    // means that the slot was called, not that it changed anything.
    if (widget->metaObject()->indexOfMethod(slot) < 0)
        return false;
    const QByteArray method(slot, qsizetype(qstrlen(slot) - 2));
    QMetaObject::invokeMethod(widget, method.constData(), Qt::DirectConnection);
    return true;
}

/// Clear on a text box: its selected text goes (nothing without a selection).
bool clearSelectedText(QWidget* widget)
{
    // True means that the widget is a text box, even when it is read-only or nothing is selected,
    // so that onFocusedControl stops there instead of trying the parents.
    if (auto* line = qobject_cast<QLineEdit*>(widget)) {
        // Without a selection del() would delete the character right of the cursor, hence the
        // test. The text cursors below need none, as removeSelectedText does nothing then.
        if (!line->isReadOnly() && line->hasSelectedText())
            line->del();
        return true;
    }
    if (auto* plain = qobject_cast<QPlainTextEdit*>(widget)) {
        if (!plain->isReadOnly())
            plain->textCursor().removeSelectedText();
        return true;
    }
    if (auto* rich = qobject_cast<QTextEdit*>(widget)) {
        if (!rich->isReadOnly())
            rich->textCursor().removeSelectedText();
        return true;
    }
    return false;
}

/// The Edit menu's commands act on the control that has the focus: a results grid (its cell,
/// its rows, its cell editors and card fields), a syntax memo, the navigator, or a text box's
/// own command (`onWidget`, false when the control has none); only when no control of a
/// window has the focus do they reach the active document's memo.
void onFocusedControl(Tformppal* window, const QString& name, void (TframeData::*onGrid)(),
                      std::function<bool(QWidget*)> onWidget, std::function<void(TSynMemo*)> onMemo)
{
    // The handler tries in turn an enclosing results grid, then the focused control and its
    // parents, then the active document's memo. The first one that takes the command ends it.
    window->SetActionHandler(name, [window, onGrid, onWidget, onMemo] {
        QWidget* focus = QApplication::focusWidget();
        // A grid decides for the controls inside it (its cell editors, its card fields).
        for (QWidget* w = focus; w && !w->isWindow(); w = w->parentWidget()) {
            if (auto* grid = qobject_cast<TframeData*>(w)) {
                (grid->*onGrid)();
                return;
            }
        }
        // This second walk comes after the grid search because a cell editor inside a grid is a
        // text box with its own copy() or cut(), and would otherwise take the command before its
        // grid.
        for (QWidget* w = focus; w; w = w->parentWidget()) {
            // The memo is tested before `onWidget`, since a memo has edit slots of the same names
            // and would be served through them instead of `onMemo`.
            if (auto* memo = qobject_cast<TSynMemo*>(w)) {
                onMemo(memo);
                return;
            }
            if (onWidget(w))
                return;
            // The walk ends at the document's subwindow or the top-level window, after that widget
            // itself was offered the command, so a command never climbs from a document into the
            // main window around it.
            if (w->isWindow() || qobject_cast<QMdiSubWindow*>(w))
                break;
        }
        // A focused control that has no such command, a button for instance, swallows it; the
        // document's text must not change while the user is elsewhere. Focus on the main window,
        // the document area or a subwindow itself counts as no control.
        if (focus && focus != window && !qobject_cast<QMdiSubWindow*>(focus) && !qobject_cast<QMdiArea*>(focus))
            return;
        if (auto* memo = qobject_cast<TSynMemo*>(window->FocusedMemo()))
            onMemo(memo);
    });
}

/// A control's own edit slot, for onFocusedControl.
std::function<bool(QWidget*)> slotOf(const char* slot)
{
    // Only the pointer is captured, so `slot` has to outlive the handler; the callers pass string
    // literals.
    return [slot](QWidget* w) { return runSlot(w, slot); };
}

/// The printer of the editors' Print and Print setup commands, kept for the program's life.
QsciPrinter* documentPrinter()
{
    // Printing, preview and page setup share this one printer, so a page layout chosen in one
    // holds in the others. It is made at first use, because a QPrinter needs the application
    // object to exist.
    static QsciPrinter* printer = new QsciPrinter;
    return printer;
}

} // namespace

// Activates the first document window whose widget satisfies `matches` and returns that widget, or
// null when there is none. A minimized window is restored first, since activating it alone would
// leave it minimized.
QWidget* Tformppal::BringDocumentToFront(const std::function<bool(QWidget*)>& matches)
{
    for (QMdiSubWindow* sub : mdiArea->subWindowList()) {
        if (matches(sub->widget())) {
            if (sub->isMinimized())
                sub->showNormal();
            mdiArea->setActiveSubWindow(sub);
            return sub->widget();
        }
    }
    return nullptr;
}

QWidget* Tformppal::ActiveDocument() const
{
    // In activation order the last entry of the list is the most recent one. The result is null
    // when no document window exists.
    QMdiSubWindow* sub = mdiArea->currentSubWindow();
    if (!sub) {
        // Before the main window is active: the window activated last.
        const QList<QMdiSubWindow*> history = mdiArea->subWindowList(QMdiArea::ActivationHistoryOrder);
        sub = history.isEmpty() ? nullptr : history.last();
    }
    return sub ? sub->widget() : nullptr;
}

// Climbs from the focused widget to an enclosing editor and otherwise takes the active document's
// memo, so that the commands still work while a tool bar or a side pane has the focus. Null when
// the active document has no memo either.
QsciScintilla* Tformppal::FocusedMemo() const
{
    QWidget* focus = QApplication::focusWidget();
    while (focus && !qobject_cast<QsciScintilla*>(focus))
        focus = focus->parentWidget();
    if (auto* memo = qobject_cast<QsciScintilla*>(focus))
        return memo;
    QWidget* doc = ActiveDocument();
    return doc ? memoOf(doc) : nullptr;
}

// Installs the dialog hooks and connects the document, edit, output and project commands.
// CreateDocumentPanes has to run before it, because the output buttons and the project tree
// connected here are created there.
void Tformppal::SetupDocuments()
{
    // Returns an empty string when the user cancels, and the callers take an empty path as "do
    // nothing". The default extension is added to a name typed without one.
    AskFileName = [this](const QString& filter, const QString& defaultExt, const QString& proposed, bool save) {
        QFileDialog dialog(this);
        dialog.setNameFilter(qtFilter(filter));
        dialog.setDefaultSuffix(defaultExt);
        dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
        dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
        if (!proposed.isEmpty())
            dialog.selectFile(proposed);
        return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty() ? dialog.selectedFiles().first()
                                                                                        : QString();
    };
    AskYesNoCancel = [this](const QString& question) {
        const auto answer =
            QMessageBox::question(this, windowTitle(), question, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        // Yes is 1, No is 0, Cancel or closing the box is -1. CheckSave tells No from Cancel; the
        // project commands go on only at 1.
        return answer == QMessageBox::Yes ? 1 : answer == QMessageBox::No ? 0 : -1;
    };
    OpenDocument = [this](const QString& path) { return OpenDocumentByKind(path); };

    SetActionHandler(QStringLiteral("actOpen"), [this] {
        const QString file = AskFileName(OpenFilter, QString(), QString(), false);
        if (!file.isEmpty())
            CheckParam(file);
    });
    SetActionHandler(QStringLiteral("actSave"), [this] {
        // SaveReportDocument gets the active window first, and a true result ends the command.
        // Only then is the window treated as an editor, and a window without a memo is left alone.
        if (SaveReportDocument(ActiveDocument()))
            return;
        if (QWidget* doc = ActiveDocument(); doc && memoOf(doc))
            SaveDocument(doc);
    });
    SetActionHandler(QStringLiteral("actSaveAs"), [this] {
        if (SaveReportDocument(ActiveDocument()))
            return;
        // With false the file dialog opens without a proposed name, unlike the first save of an
        // untitled document.
        if (QWidget* doc = ActiveDocument(); doc && memoOf(doc))
            SaveDocumentAs(doc, false);
    });
    SetActionHandler(QStringLiteral("actsaveall"), [this] { SaveAllDocuments(); });
    SetActionHandler(QStringLiteral("actSQLDocument"), [this] {
        if (currentdb())
            NewSQLEditor();
    });
    SetActionHandler(QStringLiteral("actNewPHPDocument"), [this] { NewCodeDocument(QStringLiteral(".php")); });
    SetActionHandler(QStringLiteral("actJavaDocument"), [this] { NewCodeDocument(QStringLiteral(".java")); });
    SetActionHandler(QStringLiteral("actXMLDocument"), [this] { NewCodeDocument(QStringLiteral(".xml")); });
    SetActionHandler(QStringLiteral("actHTMLDocument"), [this] { NewCodeDocument(QStringLiteral(".html")); });

    // Edit and search commands act on the focused editor.
    auto onMemo = [this](const QString& name, std::function<void(TSynMemo*)> run) { onFocusedMemo(this, name, std::move(run)); };
    onFocusedControl(this, QStringLiteral("EditUndo"), &TframeData::undoEdit, slotOf("undo()"), [](TSynMemo* m) { m->undo(); });
    onFocusedControl(this, QStringLiteral("EditCut"), &TframeData::cutCell, slotOf("cut()"), [](TSynMemo* m) { m->cut(); });
    // Copy in the navigator copies the selected node's text, as "Copy tree value" does.
    onFocusedControl(this, QStringLiteral("EditCopy"), &TframeData::copyCell,
                     [this](QWidget* w) {
                         if (w == trvObjects) {
                             RunAction(QStringLiteral("actCopyTree"));
                             return true;
                         }
                         return runSlot(w, "copy()");
                     },
                     [](TSynMemo* m) { m->copy(); });
    onFocusedControl(this, QStringLiteral("EditPaste"), &TframeData::pasteCell, slotOf("paste()"),
                     [](TSynMemo* m) { m->paste(); });
    onFocusedControl(this, QStringLiteral("EditSelectAll"), &TframeData::selectAll, slotOf("selectAll()"),
                     [](TSynMemo* m) { m->selectAll(); });
    // Clear has its own function because the clear() slot of the text boxes would empty the whole
    // text rather than the selection.
    onFocusedControl(this, QStringLiteral("actClear"), &TframeData::clearCell, clearSelectedText,
                     [](TSynMemo* m) { m->removeSelectedText(); });
    // The third argument picks the dialog: false for find, true for replace.
    onMemo(QStringLiteral("actFind"), [this](TSynMemo* m) { MemoSearchRun::RunDialog(MemoSearch(), m, false, this); });
    onMemo(QStringLiteral("actSearchAgain"), [this](TSynMemo* m) { FindInMemo(m, true); });
    onMemo(QStringLiteral("actSearchPrevius"), [this](TSynMemo* m) { FindInMemo(m, false); });
    onMemo(QStringLiteral("actSearchReplace"), [this](TSynMemo* m) { ReplaceInMemo(m); });
    onMemo(QStringLiteral("actPrint"), [this](TSynMemo* m) { PrintMemo(m); });
    // The page setup does not use the memo, but being routed through onMemo it opens only when
    // there is one.
    onMemo(QStringLiteral("actPrintSetup"), [this](TSynMemo*) {
        QPageSetupDialog dialog(documentPrinter(), this);
        dialog.exec();
    });
    onMemo(QStringLiteral("actReportDesigner"), [this](TSynMemo* m) { PreviewMemo(m); });
    SetupEditorCommands();
    onMemo(QStringLiteral("actSendMail"), [this](TSynMemo* m) {
        // Hint holds the document's file path, which serves as subject, message and sole
        // attachment. An untitled document has an empty Hint and so gets an empty attachment list.
        SendMail(m->Hint, m->Hint, m->Hint.isEmpty() ? QStringList() : QStringList{m->Hint});
    });

    // The output pane.
    MydacMonitor->OnSQL = [this](const TMyConnection*, const QString& text, TMonitorFlag flag) {
        if (flag == mfExecute || flag == mfTransaction)
            WriteOutputSQL(text);
    };
    connect(spbuClear, &QToolButton::clicked, this, [this] {
        // The log and the pane are cleared together. WriteOutputSQL rebuilds the pane from the
        // log, so old entries would come back with the next statement if only the pane were
        // emptied.
        OutputLog.Clear();
        fraOutPut->clear();
    });
    connect(spbuSave, &QToolButton::clicked, this, [this] { SaveOutput(); });

    // Projects.
    SetActionHandler(QStringLiteral("actAddPrj"), [this] { NewProject(); });
    SetActionHandler(QStringLiteral("actCloseProjects"), [this] { CloseProject(true); });
    connect(trviProjects, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) {
        // The project's own node is the only one without a parent, and double-clicking it opens
        // nothing.
        if (!item || !item->parent())
            return;
        const QString path = item->data(0, Qt::UserRole).toString();
        // A file that an editor holds already is not opened a second time.
        const QString key = DocumentPathKey(path);
        // Here the user gets a message, while OpenDocumentByKind would bring the open document to
        // the front. Untitled documents have an empty Hint and are passed over.
        for (QMdiSubWindow* sub : mdiArea->subWindowList()) {
            const TSynMemo* memo = memoOf(sub->widget());
            if (memo && !memo->Hint.isEmpty() && DocumentPathKey(memo->Hint) == key) {
                ShowInformation(QStringLiteral("File is already open!!"));
                return;
            }
        }
        CheckParam(path);
    });
}

// The visibility of the project tab is the record of whether a project is open: ShowProject sets
// it, CloseProject and DropProject clear it, and both test it through this method before they act.
bool Tformppal::ProjectShown() const
{
    return intmsBar->isTabVisible(1);
}

// Builds the project panel and the output pane's buttons, and connects the command that shows the
// pane. The side bar must already hold the navigator's tab, and the output pane must already have
// a layout.
void Tformppal::CreateDocumentPanes()
{
    // The side bar: the navigator's panel and the project panel (hidden until a project opens).
    paneProjects = new QWidget;
    paneProjects->setObjectName(QStringLiteral("paneProjects"));
    auto* tbtProjects = new QToolBar(paneProjects);
    tbtProjects->setObjectName(QStringLiteral("tbtProjects"));
    auto addButton = [&](const QString& caption, const QString& hint, std::function<void()> run) {
        QAction* a = tbtProjects->addAction(caption, this, std::move(run));
        a->setToolTip(hint);
    };
    addButton(QStringLiteral("Add File"), QStringLiteral("Add Project Files"), [this] { AddFileToProject(); });
    addButton(QStringLiteral("Remove File"), QStringLiteral("Remove Project Files"), [this] { RemoveFileFromProject(); });
    // The file list is read at the click, so it holds the project's files as they are then, not as
    // they were when the button was made.
    addButton(QStringLiteral("Send Mail"), QStringLiteral("Send Project Files"),
              [this] { SendMail(QString(), QStringLiteral("Send Project Files "), fProjects); });
    addButton(QStringLiteral("Drop Project"), QStringLiteral("Delete Current Project"), [this] { DropProject(); });
    trviProjects = new QTreeWidget(paneProjects);
    trviProjects->setObjectName(QStringLiteral("trviProjects"));
    trviProjects->setHeaderHidden(true);
    auto* prjLayout = new QVBoxLayout(paneProjects);
    prjLayout->setContentsMargins(0, 0, 0, 0);
    prjLayout->addWidget(tbtProjects);
    prjLayout->addWidget(trviProjects);
    // The project panel has to become tab 1, next to the navigator at 0: the code that shows,
    // hides and selects it uses these fixed indexes.
    intmsBar->addTab(paneProjects, TIconTable::Icon(89), QStringLiteral("Project Manager"));
    intmsBar->setTabVisible(1, false);
    UpdateProjectActions();

    // The output pane's buttons.
    auto* paneBottom = new QWidget(paneOut);
    paneBottom->setObjectName(QStringLiteral("paneBottom"));
    auto* bottomLayout = new QHBoxLayout(paneBottom);
    bottomLayout->setContentsMargins(2, 0, 2, 0);
    spbuClear = new QToolButton(paneBottom);
    spbuClear->setObjectName(QStringLiteral("spbuClear"));
    spbuClear->setText(QStringLiteral("Clear"));
    spbuClear->setToolTip(QStringLiteral("Clear Out Put"));
    spbuSave = new QToolButton(paneBottom);
    spbuSave->setObjectName(QStringLiteral("spbuSave"));
    spbuSave->setText(QStringLiteral("Save"));
    spbuSave->setToolTip(QStringLiteral("Save Out Put"));
    bottomLayout->addWidget(spbuClear);
    bottomLayout->addWidget(spbuSave);
    bottomLayout->addStretch();
    paneOut->layout()->addWidget(paneBottom);

    // Opening the pane clears it and starts the monitor; closing stops the monitor.
    SetActionHandler(QStringLiteral("actOutPut"), [this] {
        // isHidden tells whether the pane itself was hidden, whereas isVisible would also be false
        // while the main window is not showing.
        const bool open = paneOut->isHidden();
        if (open) {
            OutputLog.Clear();
            fraOutPut->clear();
            OutputPositionAfterOpen =
                OutputPaneHeight(ReadUserString(opt::OutputSize, QStringLiteral("80"), OptionsKey));
        }
        // The pane is shown before the monitor starts, since WriteOutputSQL drops whatever arrives
        // while the pane is hidden.
        paneOut->setVisible(open);
        MydacMonitor->SetActive(open);
        if (open) {
            // The pane gets its height and the part above it the rest: with a splitter 600 high
            // and a pane height of 80 the sizes are 520 and 80. The lower bound of 0 covers a
            // stored height larger than the splitter.
            const int total = cxSplOut->height();
            cxSplOut->setSizes({qMax(0, total - OutputPositionAfterOpen), OutputPositionAfterOpen});
        }
    });
    connect(cxSplOut, &QSplitter::splitterMoved, this, [this] {
        // Dragging the pane down to nothing stops the monitor, and dragging it open again restarts
        // it. A height of 0 is not stored, so the next opening uses the last height above it.
        const int height = paneOut->isVisible() ? paneOut->height() : 0;
        MydacMonitor->SetActive(height > 0);
        if (height > 0)
            WriteUserString(opt::OutputSize, QString::number(height), OptionsKey);
    });
}

// --- opening ------------------------------------------------------------------------------------

bool Tformppal::OpenDocumentByKind(const QString& path)
{
    // Projects branch off first, because they load into the side bar and have no document window
    // to look for.
    if (DocumentKindOf(path) == TDocumentKind::Project) {
        OpenProject(path);
        return true;
    }
    // One document per file, whatever the spelling of its path.
    const QString key = DocumentPathKey(path);
    const auto sameFile = [&key](QWidget* doc) {
        const TSynMemo* memo = memoOf(doc);
        return memo && !memo->Hint.isEmpty() && DocumentPathKey(memo->Hint) == key;
    };
    // Open documents are searched before the file is checked, so a document whose file has since
    // gone from the disk can still be brought to the front.
    if (BringDocumentToFront(sameFile))
        return true;
    const QString problem = DocumentOpenProblem(path);
    if (!problem.isEmpty()) {
        ShowErrorReport(problem);
        return false;
    }
    if (DocumentKindOf(path) == TDocumentKind::SQL)
        return OpenSQLFile(path);
    return OpenFileInCodeEditor(path) != nullptr;
}

// Creates a code editor window, filled from `path` when one is given. Null comes back only when
// that file cannot be read; with an empty path the result is never null, which NewCodeDocument
// relies on.
TformEditorEX* Tformppal::NewCodeEditor(const QString& type, const QString& path)
{
    auto* doc = new TformEditorEX;
    doc->SetDFileType(type);
    // The file is read before the window joins the window list, so that the list shows its name.
    QString error;
    if (!path.isEmpty() && !doc->LoadFromFile(path, &error)) {
        // The editor has no parent yet and must be freed here. Once added to the document area it
        // belongs to its subwindow.
        delete doc;
        ShowErrorReport(QStringLiteral("Error opening ") + path + QStringLiteral(" - ") + error);
        return nullptr;
    }
    doc->ApplyProps(PropsManager);
    QList<QAction*> shared;
    for (const char* name : {"EditCopy", "EditCut", "EditPaste", "EditSelectAll", "actFind", "actSearchReplace", "actGotoLine"})
        shared << Action(QLatin1String(name));
    doc->SetSharedActions(shared);
    // The editor gets its save question from here: CheckSave asks about unsaved changes, and its
    // result is false when the user cancels or the save fails.
    doc->CanClose = [this](TformEditorEX* d) { return CheckSave(d, d->windowTitle(), d->SyntaxMemo); };
    doc->Closed = [this] { DisableEditMenu(); };
    QMdiSubWindow* sub = mdiArea->addSubWindow(doc);
    // Closing the subwindow frees it together with the editor inside it, so pointers to the
    // document must not be kept past that.
    sub->setAttribute(Qt::WA_DeleteOnClose);
    sub->showMaximized();
    doc->SyntaxMemo->setFocus();
    EnableEditMenu();
    return doc;
}

TformEditorEX* Tformppal::OpenFileInCodeEditor(const QString& path)
{
    // The type is the last extension in lower case with its dot: "Page.Test.PHP" gives ".php". A
    // name without an extension gives just ".".
    TformEditorEX* doc = NewCodeEditor(QLatin1Char('.') + QFileInfo(path).suffix().toLower(), path);
    if (!doc)
        return nullptr;
    doc->InitAutoComplet();
    doc->InitCharset();
    return doc;
}

TformEditorEX* Tformppal::NewCodeDocument(const QString& type)
{
    TformEditorEX* doc = NewCodeEditor(type);
    doc->SyntaxMemo->SetText(StoredText(CodeTemplateFileName(type)), false);
    // The template is not the user's own text, so the modified flag is reset after it is put in.
    doc->SyntaxMemo->setModified(false);
    doc->InitAutoComplet();
    doc->InitCharset();
    return doc;
}

// --- saving -------------------------------------------------------------------------------------

bool Tformppal::SaveDocument(QWidget* window)
{
    // A window without a memo has nothing to save and counts as saved, so callers that act on the
    // result can go on.
    TSynMemo* memo = memoOf(window);
    if (!memo)
        return true;
    // An untitled document has no path to write to, so it takes the Save as route with its caption
    // as the proposed name.
    if (memo->Hint.isEmpty())
        return SaveDocumentAs(window, true);
    QString error;
    if (!writeDocument(window, memo->Hint, &error)) {
        ShowErrorReport(QStringLiteral("Cannot save ") + memo->Hint + QStringLiteral(" - ") + error);
        return false;
    }
    return true;
}

bool Tformppal::SaveDocumentAs(QWidget* window, bool proposeCaption)
{
    TSynMemo* memo = memoOf(window);
    if (!memo)
        return true;
    QString filter = OpenFilter;
    QString ext = QStringLiteral("sql");
    // SQL documents save as .sql by default; a code editor names its own extension. `filter` is a
    // local copy, so OpenFilter stays as it is.
    if (auto* code = qobject_cast<TformEditorEX*>(window))
        ext = code->getDefaultExt(filter);
    QString proposed;
    const QString caption = window->windowTitle();
    // The caption is proposed only when it contains none of / * . " | \. A caption like "Query1"
    // is offered, one like "a.sql" or a full path is not.
    if (proposeCaption && !caption.contains(QRegularExpression(QStringLiteral("[/*.\"|\\\\]"))))
        proposed = caption;
    const QString path = AskFileName(filter, ext, proposed, true);
    // Cancelling counts as not saved. The false travels back through SaveDocument to CheckSave,
    // which keeps a closing document from being lost.
    if (path.isEmpty())
        return false;
    QString error;
    if (!writeDocument(window, path, &error)) {
        ShowErrorReport(QStringLiteral("Cannot save ") + path + QStringLiteral(" - ") + error);
        return false;
    }
    // The recent list gets the absolute path, and only after the file has really been written.
    AddToMRU(QFileInfo(path).absoluteFilePath());
    return true;
}

bool Tformppal::SaveAllDocuments()
{
    // Runs from the last window in the list to the first and stops at the first save that fails or
    // is cancelled, leaving the remaining ones unsaved. Modification is not tested, so unchanged
    // documents are written too.
    const QList<QMdiSubWindow*> subs = mdiArea->subWindowList();
    for (auto it = subs.crbegin(); it != subs.crend(); ++it)
        if (memoOf((*it)->widget()) && !SaveDocument((*it)->widget()))
            return false;
    return true;
}

// True means that the document may close: it is unmodified, the user chose No, or the save
// succeeded. Cancel gives false.
bool Tformppal::CheckSave(QWidget* window, const QString& caption, QsciScintilla* memo)
{
    auto* syn = qobject_cast<TSynMemo*>(memo);
    if (!syn || !syn->Modified())
        return true;
    const QString name = syn->Hint.isEmpty() ? caption : syn->Hint;
    const int answer = AskYesNoCancel(QStringLiteral("Save editor to '") + name + QStringLiteral("'?"));
    if (answer < 0)
        return false;
    // After Yes the save's own result decides, so cancelling the file dialog of an untitled
    // document also cancels the closing.
    return answer == 0 || SaveDocument(window);
}

TMemoSearch* Tformppal::MemoSearch()
{
    // Created at first use and owned by the main window. All editors share it, so a search begun
    // in one document can be continued in another.
    if (!FMemoSearch) {
        FMemoSearch = new TMemoSearch(this);
        FMemoSearch->ShowMessage = [this](const QString& message) {
            QMessageBox::information(this, windowTitle(), message);
        };
    }
    return FMemoSearch;
}

// The flag is passed on inverted: a forward search, true here, reaches FindNext as false.
void Tformppal::FindInMemo(QsciScintilla* memo, bool forward)
{
    // Search again before any search opens the find dialog.
    if (MemoSearch()->SearchText.isEmpty())
        MemoSearchRun::RunDialog(MemoSearch(), memo, false, this);
    else
        MemoSearch()->FindNext(memo, !forward);
}

void Tformppal::ReplaceInMemo(QsciScintilla* memo)
{
    MemoSearchRun::RunDialog(MemoSearch(), memo, true, this);
}

void Tformppal::PrintMemo(QsciScintilla* memo)
{
    QPrintDialog dialog(documentPrinter(), this);
    // The dialog offers to print the selection only when there is one, so the branch below always
    // finds a selection to measure.
    if (memo->hasSelectedText())
        dialog.setOption(QAbstractPrintDialog::PrintSelection);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // QsciPrinter has printRange methods of its own that hide QPrinter's getter of the same name;
    // the cast reaches the getter.
    if (static_cast<QPrinter*>(documentPrinter())->printRange() == QPrinter::Selection) {
        int l1 = 0, i1 = 0, l2 = 0, i2 = 0;
        memo->getSelection(&l1, &i1, &l2, &i2);
        documentPrinter()->printRange(memo, l1, l2);
    } else {
        documentPrinter()->printRange(memo);
    }
}

QPrintPreviewDialog* Tformppal::PreviewMemo(QsciScintilla* memo, bool modal)
{
    auto* preview = new QPrintPreviewDialog(documentPrinter(), this);
    preview->setObjectName(QStringLiteral("ecPreviewDialog"));
    preview->setAttribute(Qt::WA_DeleteOnClose);
    const QString title = ActiveDocument() ? ActiveDocument()->windowTitle() : QString();
    preview->setWindowTitle(QStringLiteral("Print preview") + (title.isEmpty() ? QString() : QStringLiteral(" - ") + title));
    // A non-modal preview can stay open after its editor has closed. The QPointer turns null then,
    // and a repaint draws nothing instead of using a freed memo.
    QPointer<QsciScintilla> target(memo);
    // The cast holds because the dialog was built on documentPrinter() and passes that same
    // printer back for painting.
    connect(preview, &QPrintPreviewDialog::paintRequested, preview, [target](QPrinter* printer) {
        if (target)
            static_cast<QsciPrinter*>(printer)->printRange(target);
    });
    preview->resize(900, 700);
    if (modal)
        preview->exec();
    else
        preview->show();
    return preview;
}

// Connects the Edit menu's editor commands, part of them to functions that other actions use too.
// SetupDocuments calls it; the action actGotoLine must exist by then, since its shortcut context
// is set without a test.
void Tformppal::SetupEditorCommands()
{
    // The editor component's commands of the Edit menu act on the focused syntax memo.
    auto onMemo = [this](const QString& name, std::function<void(TSynMemo*)> run) { onFocusedMemo(this, name, std::move(run)); };
    onMemo(QStringLiteral("ecRedo1"), [](TSynMemo* m) { m->redo(); });
    onMemo(QStringLiteral("ecGotoLine1"), [this](TSynMemo* m) { MemoCommands::AskGotoLine(m, this); });
    onMemo(QStringLiteral("actGotoLine"), [this](TSynMemo* m) { MemoCommands::AskGotoLine(m, this); });
    // Both carry Alt+G: the Edit menu's command owns the key, so that it is never ambiguous.
    Action(QStringLiteral("actGotoLine"))->setShortcutContext(Qt::WidgetShortcut);
    onMemo(QStringLiteral("ecFullCollapse1"), [](TSynMemo* m) { MemoCommands::FullCollapse(m); });
    onMemo(QStringLiteral("ecFullExpand1"), [](TSynMemo* m) { MemoCommands::FullExpand(m); });
    onMemo(QStringLiteral("ecToggleCollapse1"), [](TSynMemo* m) { MemoCommands::ToggleCollapse(m); });
    onMemo(QStringLiteral("ecToggleCollapseNearest1"), [](TSynMemo* m) { MemoCommands::ToggleCollapseNearest(m); });
    // One function serves both directions: true folds the blocks in the selection, false unfolds
    // them.
    onMemo(QStringLiteral("ecInSelCollapse1"), [](TSynMemo* m) { MemoCommands::FoldSelection(m, true); });
    onMemo(QStringLiteral("ecInSelExpand1"), [](TSynMemo* m) { MemoCommands::FoldSelection(m, false); });
    onMemo(QStringLiteral("ecToggleFolding1"), [](TSynMemo* m) { MemoCommands::ToggleFolding(m); });
    onMemo(QStringLiteral("ecToggleWordWrap1"), [](TSynMemo* m) { MemoCommands::ToggleWordWrap(m); });
    onMemo(QStringLiteral("ecToggleNonPrinted1"), [](TSynMemo* m) { MemoCommands::ToggleNonPrinted(m); });
    onMemo(QStringLiteral("ecToggleLineNumbersVisible1"), [](TSynMemo* m) { MemoCommands::ToggleLineNumbers(m); });
    onMemo(QStringLiteral("ecToggleCase1"), [](TSynMemo* m) { MemoCommands::ToggleSelectionCase(m); });
    onMemo(QStringLiteral("ecSortAscending1"), [](TSynMemo* m) { MemoCommands::SortLines(m, true); });
    onMemo(QStringLiteral("ecSortDescending1"), [](TSynMemo* m) { MemoCommands::SortLines(m, false); });
    // A cancelled file dialog returns an empty path; the export is then skipped and no error is
    // shown.
    onMemo(QStringLiteral("ecExportHTMLAction1"), [this](TSynMemo* m) {
        const QString path = QFileDialog::getSaveFileName(this, QStringLiteral("Export to HTML"), QString(),
                                                          QStringLiteral("HTML files (*.html *.htm);;All files (*)"));
        QString error;
        if (!path.isEmpty() && !MemoCommands::ExportHtml(m, path, &error))
            ShowErrorReport(QStringLiteral("Cannot write ") + path + QStringLiteral(": ") + error);
    });
    onMemo(QStringLiteral("ecExportRTFAction1"), [this](TSynMemo* m) {
        const QString path = QFileDialog::getSaveFileName(this, QStringLiteral("Export to RTF"), QString(),
                                                          QStringLiteral("RTF files (*.rtf);;All files (*)"));
        if (path.isEmpty())
            return;
        // The lexer's font is the one the text is displayed in when highlighting is on; without a
        // lexer the widget's font is used. A font sized in pixels reports a point size of -1,
        // which is raised to 1 below.
        const QFont font = m->lexer() ? m->lexer()->defaultFont() : m->font();
        // QSaveFile writes to a temporary file and replaces the target only at commit, so a failed
        // export leaves an existing file untouched.
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly)
            || file.write(MemoText::ToRtf(m->Text(), font.family(), qMax(1, font.pointSize()))) < 0 || !file.commit())
            ShowErrorReport(QStringLiteral("Cannot write ") + path + QStringLiteral(": ") + file.errorString());
    });
    onMemo(QStringLiteral("ecPrintAction1"), [this](TSynMemo* m) { PrintMemo(m); });
    onMemo(QStringLiteral("ecPreviewAction1"), [this](TSynMemo* m) { PreviewMemo(m); });
    onMemo(QStringLiteral("ecPageSetupAction1"), [this](TSynMemo*) {
        QPageSetupDialog dialog(documentPrinter(), this);
        dialog.exec();
    });
    // "PHP editor": an empty code editor with no kind, no file and the memo's own text settings.
    SetActionHandler(QStringLiteral("actShowPHPEditor"), [this] { NewCodeEditor(QString()); });
}

void Tformppal::SendMail(const QString& subject, const QString& message, const QStringList& attachments)
{
    // The form is modal and lives only for this call, so its fields have to be filled before exec.
    TMailExampleMainForm form(this);
    form.setDRecipient(MailRecipient);
    form.setDSubject(subject);
    form.setDMsg(message);
    form.AddAttachments(attachments);
    form.exec();
}

// --- the output pane ------------------------------------------------------------------------------

void Tformppal::WriteOutputSQL(const QString& sql)
{
    // Statements that arrive while the pane is closed are dropped, not kept for later; opening the
    // pane starts with an empty log.
    if (paneOut->isHidden() || paneOut->width() <= 0)
        return;
    OutputLog.Add(OutputEntry(QTime::currentTime(), sql));
    // The pane is redrawn in full from the log, which keeps the two the same. Text changed in the
    // pane by other means is lost with the next statement.
    fraOutPut->setPlainText(OutputLog.Text());
}

void Tformppal::SaveOutput()
{
    // The file name is asked for once and then kept, so later saves overwrite the same file
    // without a question. After a cancel it stays empty, and the next save asks again.
    if (OutputFileName.isEmpty())
        OutputFileName = AskFileName(OutputFilter, QStringLiteral("txt"), QString(), true);
    if (OutputFileName.isEmpty())
        return;
    QSaveFile file(OutputFileName);
    const QByteArray bytes = fraOutPut->toPlainText().toUtf8();
    // A short write counts as a failure too, and without a successful commit an earlier file of
    // that name stays as it was.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        ShowErrorReport(QStringLiteral("Cannot save ") + OutputFileName + QStringLiteral(" - ") + file.errorString());
}

// --- projects -------------------------------------------------------------------------------------

void Tformppal::ShowProject()
{
    // Rebuilds the tree from Pfile and fProjects, so both must be loaded before the call. Making
    // the tab visible is also what marks the project as open for ProjectShown.
    trviProjects->clear();
    auto* root = new QTreeWidgetItem(trviProjects, {QFileInfo(Pfile.fileName).fileName()});
    root->setIcon(0, TIconTable::Icon(ProjectNodeImage));
    root->setData(0, Qt::UserRole, Pfile.fileName);
    // The tree lists the files newest first.
    for (const QString& file : std::as_const(fProjects))
        AddProjectFileNode(file, true);
    trviProjects->expandAll();
    paneSideBar->show();
    intmsBar->setTabVisible(1, true);
    UpdateProjectActions();
    intmsBar->setCurrentIndex(1);
}

// Adds one file under the project's node, and does nothing when the tree has no such node.
void Tformppal::AddProjectFileNode(const QString& file, bool first)
{
    QTreeWidgetItem* root = trviProjects->topLevelItem(0);
    if (!root)
        return;
    auto* node = new QTreeWidgetItem({QFileInfo(file).fileName()});
    node->setIcon(0, TIconTable::Icon(ProjectFileImage(file)));
    // The full path is kept with the node, while its caption is only the file name. Opening by
    // double click and removing a file both read the path from here.
    node->setData(0, Qt::UserRole, file);
    node->setToolTip(0, file);
    // A file that is not on the disk keeps its node, grayed and marked, with the stored path
    // unchanged, so it can still be selected and removed from the project.
    if (!QFileInfo(file).isFile()) {
        node->setForeground(0, Qt::gray);
        node->setText(0, node->text(0) + QStringLiteral(" (missing)"));
    }
    // Inserting at the top reverses the reading order: files a, b, c added one after another this
    // way are shown as c, b, a.
    if (first)
        root->insertChild(0, node);
    else
        root->addChild(node);
}

void Tformppal::NewProject()
{
    const QString path = AskFileName(ProjectFilter, QStringLiteral("myprj"), QString(), true);
    // The name is asked for before the current project closes, so cancelling the dialog leaves
    // that project open. CloseProject(false) asks nothing and leaves the documents open.
    if (path.isEmpty() || !CloseProject(false))
        return;
    try {
        Pfile.setFileName(path);
        Pfile.createFile();
        // The list is read back from the new file. If any of these steps throws, ShowProject is
        // not reached and the project tab stays hidden.
        fProjects = Pfile.GetFiles();
    } catch (const EProjectFileError& e) {
        ShowErrorReport(QString::fromUtf8(e.what()));
        return;
    }
    ShowProject();
}

void Tformppal::OpenProject(const QString& path)
{
    if (!CloseProject(false))
        return;
    try {
        // The path is brought to the same form that document paths are compared in, whatever
        // spelling it was opened with.
        Pfile.setFileName(DocumentPathKey(path));
        fProjects = Pfile.GetFiles();
    } catch (const EProjectFileError& e) {
        ShowErrorReport(QString::fromUtf8(e.what()));
        return;
    }
    ShowProject();
}

// Returns true when no project is open afterwards, including when none was open before. With
// `closeWindows` the user is asked first and the project's editors close too; without it only the
// project itself is put away.
bool Tformppal::CloseProject(bool closeWindows)
{
    if (!ProjectShown())
        return true;
    if (closeWindows) {
        if (AskYesNoCancel(QStringLiteral("Close project '") + Pfile.fileName + QStringLiteral("'?")) != 1)
            return false;
        // The project's editors close through their own save question.
        for (const QString& file : std::as_const(fProjects)) {
            const QString key = DocumentPathKey(file);
            // The window list is fetched anew for every file, because the closings for earlier
            // files have changed it.
            for (QMdiSubWindow* sub : mdiArea->subWindowList()) {
                TSynMemo* memo = memoOf(sub->widget());
                // close() returns false when the editor refuses, for instance after Cancel in its
                // save question. The project then stays open, although editors closed before that
                // one remain closed.
                if (memo && !memo->Hint.isEmpty() && DocumentPathKey(memo->Hint) == key && !sub->close())
                    return false;
            }
        }
    }
    // Tree, file list, file name and tab describe the same project and are reset together; a later
    // ProjectShown then reports false. The side bar returns to the navigator's tab.
    trviProjects->clear();
    fProjects.clear();
    Pfile.setFileName(QString());
    intmsBar->setTabVisible(1, false);
    UpdateProjectActions();
    intmsBar->setCurrentIndex(0);
    return true;
}

void Tformppal::AddFileToProject()
{
    const QString chosen = AskFileName(OpenFilter, QString(), QString(), false);
    if (chosen.isEmpty())
        return;
    // The list holds paths in this one form, so the exact comparison below also finds a file
    // chosen under another spelling.
    const QString file = DocumentPathKey(chosen);
    if (fProjects.contains(file))
        return;
    try {
        // A result other than 0 is turned into the exception that AddFile itself can throw, so a
        // single handler reports both kinds of failure.
        if (Pfile.AddFile(file) != 0)
            throw EProjectFileError(("Unable to find " + Pfile.fileName).toStdString());
    } catch (const EProjectFileError& e) {
        ShowErrorReport(QString::fromUtf8(e.what()));
        return;
    }
    // The list and the tree change only after the project file has taken the entry, so a failure
    // leaves all three in agreement.
    fProjects << file;
    AddProjectFileNode(file, false);
    trviProjects->expandAll();
}

void Tformppal::RemoveFileFromProject()
{
    QTreeWidgetItem* node = trviProjects->currentItem();
    // The project's own node has no parent and cannot be removed here; DropProject is the command
    // for the whole project.
    if (!node || !node->parent())
        return;
    const QString file = node->data(0, Qt::UserRole).toString();
    try {
        // The project file is changed first; if that throws, the node and the list entry stay.
        Pfile.RemovePrjFile(file);
    } catch (const EProjectFileError& e) {
        ShowErrorReport(QString::fromUtf8(e.what()));
        return;
    }
    fProjects.removeAll(file);
    // Deleting a tree item also takes it out of its tree.
    delete node;
}

void Tformppal::DropProject()
{
    if (!ProjectShown())
        return;
    // Only Yes goes on; No and Cancel both keep the project.
    if (AskYesNoCancel(QStringLiteral("Delete the project file '") + Pfile.fileName + QStringLiteral("'?")) != 1)
        return;
    try {
        // When the deletion fails the project stays open and shown, because the reset below is
        // skipped.
        Pfile.DropFile();
    } catch (const EProjectFileError& e) {
        ShowErrorReport(QString::fromUtf8(e.what()));
        return;
    }
    // Nothing more to ask: the project file is gone, its documents stay open.
    trviProjects->clear();
    // The same reset as in CloseProject, done here directly because that method would ask its own
    // question or be told not to; the file name is cleared so that Pfile no longer points at the
    // dropped project.
    fProjects.clear();
    Pfile.setFileName(QString());
    intmsBar->setTabVisible(1, false);
    UpdateProjectActions();
    intmsBar->setCurrentIndex(0);
}
