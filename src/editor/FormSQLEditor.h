#pragma once
// The SQL editor document: the editor frame above the results grid, an outline of the
// statements at the right, and the commands that run a query, the current block, EXPLAIN or
// the whole text as a script, format and unformat, and open objects on Ctrl+click.
#include <QElapsedTimer>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>

class QAction;
class QLabel;
class QSplitter;
class QStatusBar;
class QThread;
class QToolBar;
class QTreeWidget;
class QTreeWidgetItem;
class TframeData;
class TframeecSQL;
class TMemoPopup;
class TMyScript;
class TSessionUse;

class TformSQLEditor : public QWidget {
    Q_OBJECT
public:
    explicit TformSQLEditor(QWidget* parent = nullptr, const QString& text = QString());
    ~TformSQLEditor() override;

    TframeecSQL* fraecSQL = nullptr;
    /// The memo's popup menu and the editor commands' keys.
    TMemoPopup* PopupEditor = nullptr;
    TframeData* fraData = nullptr;
    QStatusBar* stbaSQL = nullptr;
    QLabel* stbaPanels[5] = {};
    QWidget* panetree = nullptr;
    QTreeWidget* SyntaxTreeView = nullptr;
    QSplitter* cxObjectNav = nullptr;
    QSplitter* cxBottom = nullptr;
    QToolBar* TBToolbar1 = nullptr;
    QToolBar* TBToolbar2 = nullptr;
    QAction* actRun = nullptr;
    QAction* actRunScript = nullptr;
    QAction* actRunCurrentSQL = nullptr;
    QAction* actExplain = nullptr;
    QAction* actSendToQB = nullptr;
    QAction* actClear = nullptr;
    QAction* actFormat = nullptr;
    QAction* actUnformat = nullptr;
    QAction* actSQLList = nullptr;
    QAction* actStop = nullptr;
    QAction* TBItem8 = nullptr;       ///< "Execute SQL" of the outline
    QAction* tbiAutorefresh = nullptr;
    QAction* TBItem7 = nullptr;       ///< "Full expand"
    QAction* TBItem3 = nullptr;       ///< "Full collapse"

    /// The file of the document ("" none): caption and status panel 4.
    QString DFilename() const { return m_fileName; }
    void SetDFilename(const QString& name);

    /// Status panel texts (0..4).
    QString StatusText(int panel) const;
    /// True while a statement or script runs.
    bool Running() const;

    // --- commands -------------------------------------------------------------------------
    void actRunExecute();
    void actRunScriptExecute();
    void actRunCurrentSQLExecute();
    void actExplainExecute();
    void actClearExecute();
    void actFormatExecute();
    void actUnformatExecute();
    void actSendToQBExecute();
    void actStopExecute();
    /// Runs a text as Run does, without clearing the grid first.
    void RunGivenText(const QString& sql);
    /// Refills the outline from the frame's analysis.
    void RefreshOutline();

    /// Asks a Yes/No question (tests replace it).
    std::function<bool(const QString& question)> Confirm;
    /// Asks Yes/No/Cancel before closing a changed text: 1 save, 0 discard, -1 keep open.
    std::function<int(const QString& question)> AskSave;
    /// Asks a file name to save to (tests replace it).
    std::function<QString()> AskFileName;
    /// Shows the failures of a script run (tests replace it).
    std::function<void(const QStringList& lines)> ShowScriptErrors;

signals:
    /// A run (statement, block, explain or script) ended.
    void runFinished();

protected:
    void closeEvent(QCloseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void createActions();
    void createLayout();
    void readOptions();
    bool startRun(QString sql, bool clearColumns, bool history);
    void endRun();
    void onGridFinished(qint64 ms);
    void onGridFailed(int code, const QString& message, qint64 ms);
    void onScriptFinished();
    void updateCaretStatus();
    void setRunning(bool on);
    QString selectionOrAll() const;
    int selectionFirstLine() const;
    void executeOutlineNode();

    QString m_fileName;
    QString m_unformatText;
    bool m_hasUnformat = false;
    bool m_running = false;
    bool m_affected = false;
    int m_moreResults = 0;
    QElapsedTimer m_clock;
    // script run
    std::unique_ptr<TMyScript> m_script;
    QThread* m_scriptThread = nullptr;
    int m_scriptFirstLine = 0;
    int m_scriptRetries = 0;
    QString m_scriptFailure;
    struct SavedHandlers;
    std::unique_ptr<SavedHandlers> m_saved;
    std::unique_ptr<TSessionUse> m_gridUse;
};
