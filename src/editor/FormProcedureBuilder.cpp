/*
 * Edits, compiles and runs one stored routine in a window with a source tab and an execute tab. A
 * compile goes from actCompileExecute() through TRoutineCompiler to showOutcome(). A run starts
 * with LoadParameters(), which prepares the call and fills the parameter list; buExecuteClick()
 * applies the list's values and starts the statement in fraData, and onRunFinished() collects the
 * outputs when fraData signals the end. m_running and m_runUse cover the time between, and neither
 * a compile nor a run starts while the session is in use. FEditProc chooses between editing and a
 * read-only window that can run; the owner calls Start() after construction to load the text.
 */
#include "editor/FormProcedureBuilder.h"

#include "data/FrameData.h"
#include "data/GridModel.h"
#include "driver/DriverErrors.h"
#include "driver/MyConnection.h"
#include "driver/MyStoredProc.h"
#include "driver/MySQLText.h"
#include "editor/FraMessageView.h"
#include "editor/FrameecSQL.h"
#include "editor/MemoCommands.h"
#include "editor/MemoPopup.h"
#include "editor/ObjectNameSource.h"
#include "editor/RoutineCompiler.h"
#include "editor/RoutineEditorHost.h"
#include "editor/SQLEditorHost.h"
#include "editor/SQLEditorLogic.h"
#include "editor/SyntaxTreeView.h"
#include "platform/RegistryHelpers.h"
#include "platform/SettingsKeys.h"
#include "session/ErrorReport.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIODevice>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSplitter>
#include <QStatusBar>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Logical column numbers, in the order of the header labels. The order on screen differs, so use
// these names with items and never a visible position.
enum ParamColumn { colName = 0, colDataType, colType, colValue, colNull, colSize };

// Editors of the parameter list: fixed lists for DataType and Type, a line for Value; Name and
// Size are read-only and Null is a check box of its own.
class TParamDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Decides per column whether a cell can be edited, because an item's editable flag covers its
    // whole row.
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        switch (index.column()) {
        case colDataType:
        case colType: {
            auto* box = new QComboBox(parent);
            box->addItems(index.column() == colType
                              ? QStringList{"IN", "OUT", "IN/OUT"}
                              : QStringList{"String", "Integer", "Float", "Date", "Cursor", "Blob", "Memo", "TimeStamp",
                                            "Unknown"});
            return box;
        }
        case colValue:
            return QStyledItemDelegate::createEditor(parent, option, index);
        default:
            // No editor means the cell stays read-only: Name, Size and the text part of Null.
            return nullptr;
        }
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        // Only the two list columns use a combo box, so the editor's class tells which kind of
        // cell this is.
        if (auto* box = qobject_cast<QComboBox*>(editor))
            box->setCurrentText(index.data().toString());
        else
            QStyledItemDelegate::setEditorData(editor, index);
    }
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override
    {
        // The chosen text is stored, not its index, because ParameterRows() reads the cells as
        // text.
        if (auto* box = qobject_cast<QComboBox*>(editor))
            model->setData(index, box->currentText());
        else
            QStyledItemDelegate::setModelData(editor, model, index);
    }
};

// Asks the host at each call and may return null, so callers test it before use.
TMyConnection* session() { return SQLEditorHost().Session; }

} // namespace

// Builds the controls but loads no text. `source` is only remembered here, so the device must stay
// alive until Start() has read it.
TformProcedureBuilder::TformProcedureBuilder(QWidget* parent, const QString& inDObject, const QString& inDObjectType,
                                             const QString& inDSchema, bool editProc, QIODevice* source)
    : QWidget(parent), stprExecute(std::make_unique<TMyStoredProc>(SQLEditorHost().Session)), FEditProc(editProc),
      m_source(source)
{
    setObjectName(QStringLiteral("formProcedureBuilder"));
    stprExecute->SetErrorEvent(false); // its failures are shown here, once
    setWindowTitle(QStringLiteral("Procedure Builder"));
    // The order matters: the popup uses the editor and actions made by createLayout(), and
    // ApplyEditMode() hides or locks parts of both.
    createLayout();
    createPopup();
    FObjectType = inDObjectType;
    FSchema = inDSchema;
    FObject = inDObject;
    ApplyEditMode();

    // The grid shows results only: nothing is imported, pasted or deleted there (the CSV import
    // and row paste are hidden by the grid's own rule for results).
    for (const char* name : {"actImport", "actDeleteRecords", "actpastecell", "actadvFilter", "actrecordcounts"}) {
        if (QAction* a = fraData->action(QString::fromLatin1(name))) {
            a->setEnabled(false);
            a->setVisible(false);
        }
    }
    // The page with the single-record form is hidden as well; either accessor may return null,
    // which skips this.
    if (QWidget* form = fraData->formTab())
        if (QTabWidget* pages = fraData->pages())
            pages->setTabVisible(pages->indexOf(form), false);

    frameecSQL->InitAutoComplet();
    frameecSQL->InitEditorCharset();
    frameecSQL->SetDMarkObject(true);
    // Read once per window and handed to the compiler at each compile.
    DropObj = ReadUserBool(opt::DropObject, true, OptionsKey);

    // The questions and the error display are replaceable functions. Confirm and AskSave are
    // tested before use, ShowError is not, so it must stay set.
    Confirm = [this](const QString& question) {
        return QMessageBox::question(this, QStringLiteral("Confirm"), question, QMessageBox::Yes | QMessageBox::No) ==
               QMessageBox::Yes;
    };
    AskSave = [this](const QString& question) {
        const auto answer = QMessageBox::question(this, QStringLiteral("Confirm"), question,
                                                  QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        // Yes gives 1, No gives 0, and Cancel or a closed box gives -1, which closeEvent() takes
        // as "stay open".
        return answer == QMessageBox::Yes ? 1 : answer == QMessageBox::No ? 0 : -1;
    };
    ShowError = [](const QString& message) { ShowErrorReport(message); };
}

TformProcedureBuilder::~TformProcedureBuilder()
{
    // A window destroyed in the middle of a run must stop the statement and take back its wait
    // cursor, or the cursor would stay on for the whole application.
    if (m_running) {
        fraData->stop();
        QApplication::restoreOverrideCursor();
    }
}

void TformProcedureBuilder::createLayout()
{
    pacoProcedure = new QTabWidget(this);
    pacoProcedure->setObjectName(QStringLiteral("pacoProcedure"));
    pacoProcedure->setTabPosition(QTabWidget::South);

    // --- Source ---------------------------------------------------------------------------------
    tabSource = new QWidget;
    tabSource->setObjectName(QStringLiteral("tabSource"));
    paneTop = new QWidget(tabSource);
    paneTop->setObjectName(QStringLiteral("paneTop"));
    tbtOptions = new QToolBar(paneTop);
    tbtOptions->setObjectName(QStringLiteral("tbtOptions"));
    tbtOptions->setToolButtonStyle(Qt::ToolButtonTextOnly);
    actCompile = tbtOptions->addAction(QStringLiteral("Compile"), this, [this] { actCompileExecute(); });
    actCompile->setObjectName(QStringLiteral("actCompile"));
    actCompile->setShortcut(QKeySequence(Qt::Key_F9));
    // F9 works while the focus is in this window or one of its children, so several open builders
    // do not compete for the key.
    actCompile->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    actCompile->setToolTip(QStringLiteral("Compile (F9)"));
    actClear = tbtOptions->addAction(QStringLiteral("Clear"), this, [this] { actClearExecute(); });
    actClear->setObjectName(QStringLiteral("actClear"));
    actClear->setToolTip(QStringLiteral("Clear editor"));
    // The toolbar created the action. Adding it to the form too widens the shortcut from the
    // toolbar to every control in the window.
    addAction(actCompile);
    auto* topLayout = new QHBoxLayout(paneTop);
    topLayout->setContentsMargins(0, 0, 0, 0);
    topLayout->addWidget(tbtOptions);
    topLayout->addStretch(1);

    frameecSQL = new TframeecSQL(tabSource);
    frameecSQL->setObjectName(QStringLiteral("frameecSQL"));
    frameecSQL->SyntAnalyzer->setLanguageName(QStringLiteral("MySQL Stored Procedures"));
    auto* sourceLayout = new QVBoxLayout(tabSource);
    sourceLayout->setContentsMargins(0, 0, 0, 0);
    sourceLayout->setSpacing(0);
    sourceLayout->addWidget(paneTop);
    splTree = new QSplitter(Qt::Horizontal, tabSource);
    splTree->setObjectName(QStringLiteral("splTree"));
    splTree->addWidget(frameecSQL);
    // The tree view is tied to the editor and gets the function that builds a tree from the text.
    SyntaxTreeView = new TSyntaxTreeView(frameecSQL->SynecSQL, &SyntaxTree::BuildSql, splTree);
    splTree->addWidget(SyntaxTreeView);
    splTree->setStretchFactor(0, 1);
    splTree->setSizes({700, 220});
    sourceLayout->addWidget(splTree, 1);
    pacoProcedure->addTab(tabSource, QStringLiteral("  &Source"));

    // --- Execute --------------------------------------------------------------------------------
    tabExecute = new QWidget;
    tabExecute->setObjectName(QStringLiteral("tabExecute"));
    auto* execTop = new QWidget(tabExecute);
    execTop->setObjectName(QStringLiteral("paneExecute"));
    buExecute = new QPushButton(QStringLiteral("Run SQL"), execTop);
    buExecute->setObjectName(QStringLiteral("buExecute"));
    buExecute->setToolTip(QStringLiteral("Play SQL Statement"));
    connect(buExecute, &QPushButton::clicked, this, [this] { buExecuteClick(); });
    dxtrData = new QTreeWidget(execTop);
    dxtrData->setObjectName(QStringLiteral("dxtrData"));
    dxtrData->setColumnCount(6);
    dxtrData->setHeaderLabels({"Name", "DataType", "Type", "Value", "Null", "Size"});
    dxtrData->setRootIsDecorated(false);
    dxtrData->setSortingEnabled(false);
    dxtrData->setAlternatingRowColors(true);
    dxtrData->setItemDelegate(new TParamDelegate(dxtrData));
    // Cells open on a plain click; the delegate still refuses the read-only columns.
    dxtrData->setEditTriggers(QAbstractItemView::AllEditTriggers);
    // moveSection() takes visible positions: 3 moves to 5, and Null and Size slide to 3 and 4.
    // Logical numbers do not change, so text(colValue) still reads the value. Being last, Value
    // also gets the spare width from the next call.
    dxtrData->header()->moveSection(colValue, colSize); // Name, DataType, Type, Null, Size, Value
    dxtrData->header()->setStretchLastSection(true);
    dxtrData->setColumnWidth(colName, 160);
    dxtrData->setColumnWidth(colDataType, 100);
    dxtrData->setColumnWidth(colType, 70);
    dxtrData->setColumnWidth(colNull, 50);
    dxtrData->setColumnWidth(colSize, 60);
    auto* execTopLayout = new QHBoxLayout(execTop);
    execTopLayout->setContentsMargins(4, 4, 4, 4);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(buExecute);
    buttons->addStretch(1);
    execTopLayout->addLayout(buttons);
    execTopLayout->addWidget(dxtrData, 1);

    fraData = new TframeData(tabExecute);
    fraData->setObjectName(QStringLiteral("fraData"));
    fraData->setConnection(SQLEditorHost().Session);
    connect(fraData, &TframeData::finished, this, [this](qint64 ms) { onRunFinished(true, QString(), ms); });
    // A driver code goes on a line of its own above the message: code 1305 gives "1305", a line
    // break and the text. Code 0 adds nothing.
    connect(fraData, &TframeData::failed, this, [this](int code, const QString& message, qint64 ms) {
        onRunFinished(false, code != 0 ? QString::number(code) + QLatin1Char('\n') + message : message, ms);
    });
    auto* execSplit = new QSplitter(Qt::Vertical, tabExecute);
    execSplit->setObjectName(QStringLiteral("splExecute"));
    execSplit->addWidget(execTop);
    execSplit->addWidget(fraData);
    execSplit->setStretchFactor(1, 1);
    auto* execLayout = new QVBoxLayout(tabExecute);
    execLayout->setContentsMargins(0, 0, 0, 0);
    execLayout->addWidget(execSplit);
    pacoProcedure->addTab(tabExecute, QStringLiteral("  &Execute"));
    // Parameters are loaded when the tab is first opened, so a window that never shows it prepares
    // no call. A filled list is kept, with the values the user typed.
    connect(pacoProcedure, &QTabWidget::currentChanged, this, [this](int index) {
        if (pacoProcedure->widget(index) == tabExecute && dxtrData->topLevelItemCount() == 0)
            LoadParameters();
    });

    // --- messages and status ----------------------------------------------------------------------
    paneErrors = new QWidget(this);
    paneErrors->setObjectName(QStringLiteral("paneErrors"));
    fraErros = new TfraMessageView(paneErrors);
    auto* errorsLayout = new QVBoxLayout(paneErrors);
    errorsLayout->setContentsMargins(0, 0, 0, 0);
    errorsLayout->addWidget(fraErros);
    splErrors = new QSplitter(Qt::Vertical, this);
    splErrors->setObjectName(QStringLiteral("splErrors"));
    splErrors->addWidget(pacoProcedure);
    splErrors->addWidget(paneErrors);
    splErrors->setStretchFactor(0, 1);
    splErrors->setSizes({600, 110});
    fraErros->setPanel(paneErrors);
    // Hidden until a compile fails; showOutcome() hands this pane to the message view.
    paneErrors->hide();

    // Fills stbaPanels with five panels: 0 and 1 show the caret, 2 the object's name, and 3 either
    // the file name or the elapsed time.
    stbaSQL = EditorStatusBar::Create(this, QStringLiteral("stbaSQL"), {80, 100, 120, 180, 50}, stbaPanels);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(splErrors, 1);
    layout->addWidget(stbaSQL);

    TSynMemo* memo = frameecSQL->SynecSQL;
    connect(memo, &QsciScintilla::cursorPositionChanged, this, [this](int, int) { updateCaretStatus(); });
    connect(memo, &QsciScintilla::textChanged, this, [this] { updateCaretStatus(); });
    frameecSQL->EnableObjectClick();
    // eventFilter() watches the editor for focus, since the form itself does not receive the
    // editor's events.
    memo->installEventFilter(this);
    // Fills the caret panels once, before any signal has arrived.
    updateCaretStatus();
}

void TformProcedureBuilder::createPopup()
{
    actSQList = new QAction(QStringLiteral("SQL list"), this);
    actSQList->setObjectName(QStringLiteral("actSQList"));
    connect(actSQList, &QAction::triggered, this, [this] { frameecSQL->ShowKeywordCompletion(); });
    TSynMemo* memo = frameecSQL->SynecSQL;
    PopupEditor = new TMemoPopup(memo, frameecSQL->Bookmarks, TMemoPopup::TStyle::SQL, this);
    // The host's hook is looked up at each request, so it may be set after this window was built;
    // without it the answer is null.
    PopupEditor->SharedAction = [](const QString& name) -> QAction* {
        return SQLEditorHost().SharedAction ? SQLEditorHost().SharedAction(name) : nullptr;
    };
    // The custom policy replaces the editor's built-in context menu with the signal handled below.
    memo->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(memo, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        // The list is assigned afresh at each opening; otherwise the entries added for edit mode
        // would pile up.
        PopupEditor->DocumentActions = {actSQList};
        if (FEditProc)
            PopupEditor->DocumentActions << nullptr << actCompile << actClear;
        PopupEditor->Popup(pos);
    });
}

void TformProcedureBuilder::ApplyEditMode()
{
    if (FEditProc) {
        // The editing window cannot run the routine, and the other kind cannot change it.
        pacoProcedure->setTabVisible(pacoProcedure->indexOf(tabExecute), false);
    } else {
        frameecSQL->SynecSQL->setReadOnly(true);
        paneTop->setMaximumHeight(0);
        paneTop->hide();
        // Hiding the toolbar does not stop F9, because the action also belongs to the form; it has
        // to be disabled.
        actCompile->setEnabled(false);
        actClear->setEnabled(false);
    }
}

// Loads the text, then picks the tab. A source device wins over the object's name, and with
// neither the editor starts empty.
void TformProcedureBuilder::Start()
{
    TSynMemo* memo = frameecSQL->SynecSQL;
    if (m_source) {
        const QByteArray bytes = m_source->readAll();
        // Windows line ends are reduced to one character, so "a", CR, LF, "b" reaches the editor
        // as two lines joined by a single LF.
        TRoutineCompiler::SetEditorText(memo, QString::fromUtf8(bytes).replace(QLatin1String("\r\n"), QLatin1String("\n")));
        setWindowTitle(QStringLiteral("Procedure Builder"));
        // The device has been read to its end and is not touched again.
        m_source = nullptr;
    } else if (!FObject.isEmpty()) {
        setDObject(FObject);
        LoadObjectSource();
    }
    // The kind comes from the type's text and decides whether the execute tab makes sense.
    const RoutineSql::Kind kind = RoutineSql::KindOf(FObjectType);
    if (kind == RoutineSql::Kind::Trigger || kind == RoutineSql::Kind::Event) {
        // Triggers and events are not run from here.
        pacoProcedure->setTabVisible(pacoProcedure->indexOf(tabExecute), false);
        if (kind == RoutineSql::Kind::Event)
            memo->setWrapMode(QsciScintilla::WrapWord);
    } else if (!FEditProc) {
        // Switching tabs normally loads the parameters through currentChanged. The test after it
        // covers the case where the tab was already current and no signal came.
        pacoProcedure->setCurrentWidget(tabExecute);
        if (dxtrData->topLevelItemCount() == 0)
            LoadParameters();
    }
    // Loading counts as a change in the editor. Clearing the mark last keeps closeEvent() from
    // asking about text the user never touched.
    memo->setModified(false);
    updateCaretStatus();
}

void TformProcedureBuilder::LoadObjectSource()
{
    const QString text =
        TRoutineCompiler::LoadObjectSource(session(), RoutineSql::KindOf(FObjectType), FSchema, FObject);
    TRoutineCompiler::SetEditorText(frameecSQL->SynecSQL, text);
}

// An empty name is stored, but the title and the status panel keep their earlier text.
void TformProcedureBuilder::setDObject(const QString& name)
{
    FObject = name;
    if (name.isEmpty())
        return;
    setWindowTitle(name);
    stbaPanels[2]->setText(name);
}

void TformProcedureBuilder::setDFilename(const QString& file)
{
    FFileName = file;
    // This panel is shared: the next compile or run replaces the file name with its elapsed time.
    stbaPanels[3]->setText(file);
}

QString TformProcedureBuilder::StatusText(int panel) const
{
    // A number outside 0 to 4 gives an empty string instead of reading past the panels.
    return panel >= 0 && panel < 5 ? stbaPanels[panel]->text() : QString();
}

// Tells whether this window already shows the given routine in the same mode. Names ignore case,
// and types are compared after KindOf(), so different spellings of one kind match.
bool TformProcedureBuilder::Shows(const QString& schema, const QString& name, const QString& kind, bool editProc) const
{
    return editProc == FEditProc && FObject.compare(name, Qt::CaseInsensitive) == 0 &&
           FSchema.compare(schema, Qt::CaseInsensitive) == 0 &&
           RoutineSql::KindOf(kind) == RoutineSql::KindOf(FObjectType);
}

void TformProcedureBuilder::updateCaretStatus()
{
    MemoCommands::ShowCaretStatus(frameecSQL->SynecSQL, stbaPanels[0], stbaPanels[1]);
}

// --- compile -------------------------------------------------------------------------------------

bool TformProcedureBuilder::actCompileExecute()
{
    // Each refusal returns false, which closeEvent() takes as a reason to keep the window open.
    if (!FEditProc)
        return false;
    TMyConnection* s = session();
    if (!s || !s->Connected()) {
        ShowError(QStringLiteral("Not connected"));
        return false;
    }
    // A MySQL connection handles one statement at a time, so a compile has to wait for a run here
    // or in another window that shares the session.
    if (TSessionUse::InUse(s) || m_running) {
        ShowError(QStringLiteral("The session is running a statement. Compile again when it has ended."));
        return false;
    }
    TSynMemo* memo = frameecSQL->SynecSQL;
    const QString text = memo->Text();
    TRoutineCompiler compiler(s);
    compiler.Schema = FSchema;
    compiler.ObjectName = FObject;
    compiler.ObjectKind = RoutineSql::KindOf(FObjectType);
    compiler.DropObj = DropObj;
    TRoutineEditorHost& host = RoutineEditorHost();
    // The host's error list is optional; it is emptied before the compile so that only new errors
    // appear in it.
    if (host.ScriptErrors)
        host.ScriptErrors->clear();
    compiler.OnError = host.CompileError;

    QApplication::setOverrideCursor(Qt::WaitCursor);
    TCompileOutcome outcome;
    {
        // The braces limit the mark on the session to the compile itself. It is gone before the
        // result is shown and before the host is told about changed objects.
        TSessionUse use(s);
        outcome = compiler.Compile(text);
    }
    QApplication::restoreOverrideCursor();

    // An unqualified routine belongs to the session's current database, so that name is kept for
    // later calls.
    if (FSchema.isEmpty() && s->Connected())
        FSchema = s->Database();
    // Backquotes become blanks so the name is found as a plain word: "PROCEDURE `calc`()" turns
    // into "PROCEDURE  calc ()". The compiler received the text unchanged.
    const QString plain = QString(text).replace(QLatin1Char('`'), QLatin1Char(' '));
    // A new routine takes its name and kind from its own text. Values that are already set are
    // left alone.
    if (FObject.isEmpty()) {
        const QString name = RoutineSql::ExtractRoutineName(plain);
        if (!name.isEmpty())
            setDObject(name);
    }
    if (FObjectType.isEmpty()) {
        const QString kind = RoutineSql::ExtractObjectKind(plain);
        if (!kind.isEmpty())
            FObjectType = kind;
    }
    showOutcome(outcome);
    stbaPanels[3]->setText(SQLEditorLogic::ExecutedText(outcome.ElapsedMs));
    if (outcome.Clean) {
        // Only a clean compile clears the changed mark; after an error the text still counts as
        // not compiled.
        memo->setModified(false);
        stprExecute->SetStoredProcName(QString()); // the parameters may have changed
        if (host.ObjectsChanged)
            host.ObjectsChanged(FSchema);
    }
    // Sent for success and failure alike, after the window's own state is up to date.
    emit compiled(outcome.Clean);
    return outcome.Clean;
}

void TformProcedureBuilder::showOutcome(const TCompileOutcome& outcome)
{
    TSynMemo* memo = frameecSQL->SynecSQL;
    if (outcome.Clean) {
        fraErros->Hide();
        frameecSQL->SetDFErrorLine(-1);
        return;
    }
    QString message = outcome.Message;
    // Tells the user that the failed compile did not cost them the routine that was there before.
    if (outcome.Restored)
        message += QStringLiteral(" (the previous definition was kept)");
    fraErros->GetErrors(message, paneErrors, memo, outcome.Line);
    frameecSQL->SetDFErrorLine(outcome.Line > 0 ? outcome.Line - 1 : -1);
}

void TformProcedureBuilder::actClearExecute()
{
    if (!FEditProc)
        return;
    // A missing Confirm counts as "no", so the text is not cleared unasked.
    if (Confirm && Confirm(QStringLiteral("Are you sure you want to clear the editor?")))
        frameecSQL->SynecSQL->SetText(QString());
}

// --- run -------------------------------------------------------------------------------------------

QList<TRoutineParamRow> TformProcedureBuilder::ParameterRows() const
{
    // Copies the list as it stands, including values typed since it was loaded; editing the copy
    // does not change the display.
    QList<TRoutineParamRow> rows;
    for (int i = 0; i < dxtrData->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = dxtrData->topLevelItem(i);
        TRoutineParamRow row;
        row.Name = item->text(colName);
        row.DataType = item->text(colDataType);
        row.Type = item->text(colType);
        row.Value = item->text(colValue);
        row.Null = item->checkState(colNull) == Qt::Checked;
        row.Size = item->text(colSize);
        rows << row;
    }
    return rows;
}

void TformProcedureBuilder::SetParameterRows(const QList<TRoutineParamRow>& rows)
{
    // Replaces the whole list, so a caller that wants to keep typed values must read them with
    // ParameterRows() first.
    dxtrData->clear();
    for (const TRoutineParamRow& row : rows) {
        auto* item = new QTreeWidgetItem(dxtrData);
        item->setText(colName, row.Name);
        item->setText(colDataType, row.DataType);
        item->setText(colType, row.Type);
        item->setText(colValue, row.Value);
        // An item shows a check box only once a check state has been set, so the unchecked state
        // is set explicitly too.
        item->setCheckState(colNull, row.Null ? Qt::Checked : Qt::Unchecked);
        item->setText(colSize, row.Size);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsUserCheckable);
    }
}

// Prepares the routine on the server side of the call object and rebuilds the list from its
// parameters. An error is shown here, so callers need only test IsPrepared().
void TformProcedureBuilder::LoadParameters()
{
    // The old name goes first, so it does not remain set when there is no object to load.
    stprExecute->SetStoredProcName(QString());
    if (FObject.isEmpty()) {
        dxtrData->clear();
        return;
    }
    // Schema and name are quoted separately and joined with a dot: shop and calc give
    // `shop`.`calc`, and an empty schema leaves just `calc`.
    const QString name = (FSchema.isEmpty() ? QString() : MySQLText::QuoteIdentifier(FSchema) + QLatin1Char('.')) +
                         MySQLText::QuoteIdentifier(FObject);
    stprExecute->SetStoredProcName(name);
    try {
        if (!stprExecute->IsPrepared())
            stprExecute->PrepareSQL();
        SetParameterRows(RoutineRunner::ParameterRows(*stprExecute));
    } catch (const std::exception& e) {
        // A failed prepare leaves no rows of an earlier routine behind.
        dxtrData->clear();
        ShowError(QString::fromUtf8(e.what()));
    }
}

void TformProcedureBuilder::buExecuteClick()
{
    if (m_running)
        return;
    TMyConnection* s = session();
    if (!s || !s->Connected()) {
        ShowError(QStringLiteral("Not connected"));
        return;
    }
    if (TSessionUse::InUse(s)) {
        ShowError(QStringLiteral("The session is running a statement. Run again when it has ended."));
        return;
    }
    // A clean compile resets the procedure's name, so the parameters may have to be fetched again
    // before the run.
    if (!stprExecute->IsPrepared())
        LoadParameters();
    // Nothing is shown here because LoadParameters() has already reported a failed prepare.
    if (!stprExecute->IsPrepared())
        return;
    // A value that cannot be applied stops the run before anything is sent.
    const QString problem = RoutineRunner::ApplyParameterValues(*stprExecute, ParameterRows());
    if (!problem.isEmpty()) {
        ShowError(problem);
        // From this point a run that cannot start still sends runFinished, while the refusals
        // above end without a signal.
        emit runFinished(false);
        return;
    }
    QString call;
    try {
        call = stprExecute->PrepareCall();
    } catch (const std::exception& e) {
        ShowError(QString::fromUtf8(e.what()));
        emit runFinished(false);
        return;
    }
    // Must be set before the statement starts, because onRunFinished() ignores signals that arrive
    // while it is false.
    m_running = true;
    // Held in a member because the mark on the session has to last beyond this method, until
    // onRunFinished() drops it.
    m_runUse = std::make_unique<TSessionUse>(s);
    buExecute->setEnabled(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The next routine may return other columns, so the grid's old ones are removed before the
    // call.
    fraData->clearColumns();
    fraData->runStatement(call);
}

void TformProcedureBuilder::onRunFinished(bool clean, const QString& message, qint64 ms)
{
    // Signals from the grid that do not belong to a run started by the button end here.
    if (!m_running)
        return;
    m_running = false;
    // The session, cursor and button are given back first, so an error while reading the outputs
    // cannot leave the window locked.
    m_runUse.reset();
    QApplication::restoreOverrideCursor();
    buExecute->setEnabled(true);
    stbaPanels[3]->setText(SQLEditorLogic::ExecutedText(ms));
    if (clean) {
        try {
            // A function's result is taken from the first cell of the grid. NULL becomes an empty
            // QVariant, and with no row the result is not set.
            if (stprExecute->IsFunction()) {
                const TGridModel* model = fraData->model();
                if (model && model->rowCount() > 0 && model->columnCount() > 0)
                    stprExecute->SetResultValue(model->isNull(0, 0) ? QVariant() : QVariant(model->displayText(0, 0)));
            }
            stprExecute->ReadOutputs();
            // The current rows are read, updated with the values that came back and written to the
            // list again, so the inputs the user typed are the starting point.
            QList<TRoutineParamRow> rows = ParameterRows();
            RoutineRunner::ReadBackParameters(*stprExecute, rows);
            SetParameterRows(rows);
        } catch (const std::exception& e) {
            // The statement ran, but its outputs could not be read, so the run is reported as
            // failed.
            clean = false;
            ShowError(QString::fromUtf8(e.what()));
        }
    } else if (!message.isEmpty()) {
        ShowError(message);
    }
    emit runFinished(clean);
}

// --- events ------------------------------------------------------------------------------------------

bool TformProcedureBuilder::eventFilter(QObject* watched, QEvent* event)
{
    // The host's hook is optional. The event is passed on afterwards, so the editor still handles
    // its own focus.
    if (watched == frameecSQL->SynecSQL && event->type() == QEvent::FocusIn && SQLEditorHost().EnableEditMenu)
        SQLEditorHost().EnableEditMenu();
    return QWidget::eventFilter(watched, event);
}

// Asks about a running routine first and about uncompiled text second; either answer can keep the
// window open.
void TformProcedureBuilder::closeEvent(QCloseEvent* event)
{
    if (m_running) {
        // Without a Confirm function a running routine cannot be interrupted, so the close is
        // refused.
        if (!Confirm || !Confirm(QStringLiteral("The routine is running. Stop it and close the window?"))) {
            event->ignore();
            return;
        }
        fraData->stop();
    }
    TSynMemo* memo = frameecSQL->SynecSQL;
    // Asked only in the editing window with changed text; without an AskSave function the window
    // closes with no question.
    if (FEditProc && memo->Modified() && AskSave) {
        const QString name = FObject.isEmpty() ? windowTitle() : FObject;
        const int answer =
            AskSave(QStringLiteral("The text of '%1' was changed and not compiled. Compile it before closing?").arg(name));
        // Answer -1 stays open, 0 closes and gives up the changes, and 1 closes only when the
        // compile was clean, so its errors remain visible.
        if (answer < 0 || (answer > 0 && !actCompileExecute())) {
            event->ignore();
            return;
        }
    }
    // Reached only when the window really closes: the call is closed and the host's edit menu,
    // enabled on focus, is turned off.
    stprExecute->Close();
    if (SQLEditorHost().DisableEditMenu)
        SQLEditorHost().DisableEditMenu();
    event->accept();
}
