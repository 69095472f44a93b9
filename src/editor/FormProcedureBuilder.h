#pragma once
// The routine editor: the text of a stored procedure, function, trigger or event, compiled on
// the session with the failures listed below it, and (for procedures and functions) run with
// parameter values, its result set shown in the results grid.
#include "editor/RoutineRunner.h"
#include "editor/RoutineSql.h"

#include <QString>
#include <QWidget>
#include <functional>
#include <memory>

class QAction;
class QIODevice;
class QLabel;
class QPushButton;
class QSplitter;
class QStatusBar;
class QTabWidget;
class QToolBar;
class QTreeWidget;
class TframeData;
class TframeecSQL;
class TSyntaxTreeView;
class TMemoPopup;
class TfraMessageView;
class TMyStoredProc;
class TSessionUse;
struct TCompileOutcome;

class TformProcedureBuilder : public QWidget {
    Q_OBJECT
public:
    /// `editProc`: edit mode (compile) when true, run mode (read-only text, Execute tab) when
    /// false. `source`: a text to start from instead of the object's own.
    TformProcedureBuilder(QWidget* parent, const QString& inDObject, const QString& inDObjectType,
                          const QString& inDSchema, bool editProc, QIODevice* source = nullptr);
    ~TformProcedureBuilder() override;

    /// Loads the object's text (or the start text) and, in run mode, its parameters. Raises the
    /// driver's error when the object's text cannot be read (the opener then drops the window).
    void Start();

    QTabWidget* pacoProcedure = nullptr;
    QWidget* tabSource = nullptr;
    QWidget* tabExecute = nullptr;
    QWidget* paneTop = nullptr;
    QToolBar* tbtOptions = nullptr;
    TframeecSQL* frameecSQL = nullptr;
    /// The memo's syntax tree, on the right behind the splitter `splTree`.
    TSyntaxTreeView* SyntaxTreeView = nullptr;
    QSplitter* splTree = nullptr;
    /// The memo's popup menu and the editor commands' keys.
    TMemoPopup* PopupEditor = nullptr;
    QAction* actCompile = nullptr;
    QAction* actClear = nullptr;
    QAction* actSQList = nullptr;
    QPushButton* buExecute = nullptr;
    QTreeWidget* dxtrData = nullptr;
    TframeData* fraData = nullptr;
    QSplitter* splErrors = nullptr;
    QWidget* paneErrors = nullptr;
    TfraMessageView* fraErros = nullptr;
    QStatusBar* stbaSQL = nullptr;
    QLabel* stbaPanels[5] = {};
    std::unique_ptr<TMyStoredProc> stprExecute;

    // --- properties ------------------------------------------------------------------------------
    QString DObject() const { return FObject; }
    void setDObject(const QString& name);
    QString DObjectType() const { return FObjectType; }
    void setDObjectType(const QString& kind) { FObjectType = kind; }
    QString DSchema() const { return FSchema; }
    void setDSchema(const QString& schema) { FSchema = schema; }
    QString DFilename() const { return FFileName; }
    void setDFilename(const QString& file);
    bool DEditProc() const { return FEditProc; }
    /// Option "Drop Object" (read at creation).
    bool DropObj = true;

    /// Status panel texts (0..4).
    QString StatusText(int panel) const;
    /// The parameter list's rows.
    QList<TRoutineParamRow> ParameterRows() const;
    void SetParameterRows(const QList<TRoutineParamRow>& rows);
    /// True when this window shows that object in that mode (openers bring it to the front).
    bool Shows(const QString& schema, const QString& name, const QString& kind, bool editProc) const;

    // --- commands --------------------------------------------------------------------------------
    /// "Compile": runs the text in the object's database; failures go to the message list.
    bool actCompileExecute();
    void actClearExecute();
    /// Reads the routine's parameters into the parameter list.
    void LoadParameters();
    /// "Run SQL": applies the parameter values and runs the routine in the results grid.
    void buExecuteClick();
    /// True while a run is in the results grid.
    bool Running() const { return m_running; }

    /// Asks a Yes/No question (tests replace it).
    std::function<bool(const QString& question)> Confirm;
    /// Asks Yes/No/Cancel before closing a changed text: 1 compile, 0 discard, -1 keep open.
    std::function<int(const QString& question)> AskSave;
    /// Shows an error (tests replace it; the Error Manager by default).
    std::function<void(const QString& message)> ShowError;

signals:
    /// A compile ended (clean or not).
    void compiled(bool clean);
    /// A run ended (clean or not).
    void runFinished(bool clean);

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void createLayout();
    void createPopup();
    void ApplyEditMode();
    void LoadObjectSource();
    void updateCaretStatus();
    void showOutcome(const TCompileOutcome& outcome);
    void onRunFinished(bool clean, const QString& message, qint64 ms);

    QString FObject;
    QString FObjectType;
    QString FSchema;
    QString FFileName;
    bool FEditProc = true;
    QIODevice* m_source = nullptr;
    bool m_running = false;
    std::unique_ptr<TSessionUse> m_runUse; // the session is lent to the grid while a run lasts
};
