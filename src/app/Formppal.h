#pragma once
// The main window: an MDI frame that owns the database session, the side panel with the
// navigator, the output pane and the main action list.
#include "app/DocumentFiles.h"
#include "driver/MyConnection.h"
#include "driver/VirtualTable.h"
#include "editor/EditorProps.h"
#include "editor/MyScript.h"
#include "editor/SQLHistory.h"
#include "session/ConnectionRetryPolicy.h"

#include <QHash>
#include <QMainWindow>
#include <QPointer>
#include <QStringList>
#include <functional>
#include <memory>

class QAction;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QPlainTextEdit;
class QSplitter;
class QTabWidget;
class QToolButton;
class QTreeWidget;
class QsciScintilla;
class TformEditorEX;
class TMemoSearch;
class QPrintPreviewDialog;
class QTreeView;
class TNavigator;
class QWidget;
class TMySQLMonitor;
class TPLSQLFormatter;
class TformSQLEditor;
class TSessionConnector;
class QDialog;
enum class TCheckListAction;

class Tformppal : public QMainWindow {
    Q_OBJECT
public:
    explicit Tformppal(QWidget* parent = nullptr);
    ~Tformppal() override;

    // --- the session ------------------------------------------------------------------------
    /// The program's one database session.
    TMyConnection* MydacSession = nullptr;
    /// Its SQL monitor, feeding the output pane (inactive at start).
    TMySQLMonitor* MydacMonitor = nullptr;
    /// True while the session runs through the SSH tunnel (then every query fetches all rows).
    bool FSSH = false;
    bool DSSH() const { return FSSH; }
    void setDSSH(bool on) { FSSH = on; }
    /// Major version of the server (10 for 10.11.6), set after each connect.
    int MySQLVersion = 0;
    /// The server's release as "major.minor.patch", set after each connect.
    QString MySQLRelease;
    /// Editor text settings chosen with the connection.
    QString edCharset = QStringLiteral("Default");
    QString edFormat = QStringLiteral("Default");
    QString edEncoding = QStringLiteral("ANSI");
    /// Font charset code of edCharset, 1 before the first connect.
    int FontCharsetId = 1;
    /// Object-name cache of the current database (two parallel lists).
    QStringList ObjectNames;
    QStringList ObjectKinds;
    /// Temporary script files deleted at exit.
    QStringList TempScripts;
    /// Database filter of the navigator's database list.
    QString DatabaseFilter;
    /// Errors collected during a script run or routine compile.
    QString sbOraErrors;
    /// Option "Output with statment ".
    bool outStatment = false;
    /// Cached server information text; cleared after every connect.
    QString ServerInfoText;
    /// Recent files (File > Reopen), newest first, at most 10.
    QStringList MRUList;

    /// The silent-reconnection policy (RetryConn, LostCError).
    ConnectionRetryPolicy& RetryPolicy() { return FRetryPolicy; }
    /// Asks "Error trying to reestablish lost connection ?"; True for Retry. Tests replace it.
    std::function<bool(const QString& question)> ReconnectAsker;
    /// Opens the Connection Manager (tests replace it).
    std::function<void()> ConnectDialog;
    /// Opens the session from a connection profile, through its tunnel (the Connection Manager).
    TSessionConnector* Connector() const { return FConnector.get(); }

    /// Fills the session and opens it; errors go to the Error Manager. True when connected.
    bool ConnectSession(const QString& host, int port, const QString& user, const QString& password,
                        const QString& database);

    /// Disconnects when connected and puts the title alone in the caption; errors are ignored.
    void DisconnectSession();
    /// Disconnects when connected, otherwise opens the Connection Manager.
    void ToggleConnection();
    void ShowConnectDialog();
    /// Makes sure the session has a current database, asking with "Choose database" when it
    /// has none. False when the user cancelled.
    bool currentdb();
    /// The hook that shows the database picker; tests replace it. Returns the chosen name.
    std::function<QString()> SelectDatabase;
    /// True when the session has a database or is not connected; otherwise makes `db` current
    /// (False when it is empty).
    bool SetCurrentDbIfNone(const QString& db);
    /// The server information text; empty while disconnected.
    QString GetMySQLinfo();
    /// A description of the running system.
    QString GetOSVersion() const;
    /// Closes the SSH tunnel of the session.
    void CloseSSH();

    // --- session events -----------------------------------------------------------------------
    void MydacSessionAfterConnect();
    void MydacSessionBeforeDisconnect();
    void MydacSessionAfterDisconnect();
    /// Shows code, LF and message, and answers Fail = False (the caller sees a silent abort).
    void MydacSessionError(const EMyError& e, bool& fail);
    /// Shows the message alone and answers Fail = True (the error reaches the caller).
    void orseMainError(const EMyError& e, bool& fail);
    /// Installs orseMainError as the session's error handler.
    void UseMainErrorHandler();
    /// Installs MydacSessionError as the session's error handler (the start-up state).
    void UseSessionErrorHandler();
    void MydacSessionConnectionLost(TConnLostCause cause, TRetryMode& mode);

    // --- structure synchronization ---------------------------------------------------------------
    /// "Database structure synchronization": the wizard on the main session, shown modally.
    void actdbstructureSynExecute();

    // --- actions ------------------------------------------------------------------------------
    /// The action of that name (nullptr when none).
    QAction* Action(const QString& name) const;
    /// Every action of the main list, in list order.
    QList<QAction*> Actions() const { return FActionList; }
    /// Connects a command to an action (replacing what it had).
    void SetActionHandler(const QString& name, std::function<void()> handler);
    /// Sets Enabled of every action that follows the connection (Tag not -500).
    void SetActionsEnabled(bool value);
    /// Enables or disables the 14 editing actions.
    void EnableEditMenu();
    void DisableEditMenu();
    /// The edit actions follow a document window that has text to edit: enabled while it is
    /// the active window, disabled once it is closed.
    void EditMenuFollows(QMdiSubWindow* sub);
    /// Enables the run actions of every open SQL editor document while connected.
    void SQLOptions();
    /// Trims the process working set (runs before every action).
    void FreeMemory();
    /// Shows or hides the side panel (the "Object navigator" command). Shown, the tree is
    /// collapsed below the root and the panel opens at SideBarOpenWidth.
    void ToggleSideBar();
    /// The width the side panel opens at: its current width when not 0, else the width the
    /// user last dragged it to, 300 when that is below 120 or was never set.
    static int SideBarOpenWidth(int currentWidth, int rememberedWidth);

    // --- the object-name cache --------------------------------------------------------------------
    /// Reloads the names of the current database's objects (off the GUI thread); ObjectNames and
    /// ObjectKinds follow when they arrive.
    void LoadObjectNameCache();
    /// True when the cache holds an object of that name (ignoring letter case); objType gets
    /// its kind ("Table", "PROCEDURE", "FUNCTION" or "TRIGGER").
    bool IsDBObject(const QString& objName, QString& objType) const;
    /// The database holding a table or view of exactly that name: empty when none, the one
    /// when one, else the one the user picks with ChooseObjectDatabase (empty on cancel).
    QString ObjectFromDb(const QString& obj);
    /// Asks which of several databases to use ("Objects from MySQL Server"); tests replace it.
    std::function<QString(const QStringList& databases)> ChooseObjectDatabase;

    // --- the SQL formatter ----------------------------------------------------------------------
    /// The one SQL formatter, used by the editors' Format and Unformat commands. It carries the
    /// options of the configuration file (see FormatterConfigurationFile).
    TPLSQLFormatter* MySQLFormatter = nullptr;
    /// Display settings shared by every editor: read from the editor settings file at start,
    /// written back at close.
    EditorProps PropsManager;
    void LoadEditorSettings();
    void SaveEditorSettings();
    /// Applies the editor settings to every open editor (after an editor settings dialog).
    void UpdateAllEditors();
    /// The configuration file the formatter reads: the user's "formatter/conf-formatter.xml",
    /// else the shipped default; empty when neither exists.
    static QString FormatterConfigurationFile();
    /// Applies the configuration file to the formatter again (nothing when there is none).
    void ReadFormatterConfiguration();
    // --- data synchronization wizard ------------------------------------------------------------
    /// The "Database data synchronization" command: the data synchronization wizard on the main
    /// session, modal over this window, freed when it closes.
    void actdbdatasynExecute();

    /// The "Formatter options" command: the options dialog, modal over this window; once it
    /// closes the formatter re-reads its configuration, so the new options apply at once.
    void actFormatterOptionsExecute();

    /// Shows a message box with a caption and a text (used before the main window exists).
    using MessageBoxPresenter = std::function<void(const QString& caption, const QString& text)>;
    /// Start-up, before the main window exists: loads the formatter's word lists (through `load`
    /// when given, else the formatter's own loader). When they cannot be read, `show` gets the
    /// formatter's one message (caption "Initialization error") and start-up goes on. Returns
    /// whether the lists were read.
    static bool LoadFormatterWordListsAtStart(const MessageBoxPresenter& show,
                                              const std::function<bool()>& load = {});

    // --- SQL editor documents and the SQL history ---------------------------------------------
    /// The history's working table and its store; recording follows the option "SQL Trace".
    std::unique_ptr<TVirtualTable> vitaSQL;
    std::unique_ptr<THsitory> TraceSQL;
    /// After a statement changed the session's database (USE): the caption and the navigator's
    /// current database follow, and the object-name cache is read for it. Nothing otherwise.
    void FollowSessionDatabase();
    /// Switches history recording by "SQL Trace" (at start and after the options are saved).
    void SetupSQLTrace();
    /// A new SQL editor document holding `text`.
    TformSQLEditor* NewSQLEditor(const QString& text = QString());
    /// Opens a ".sql" file in an SQL editor document (an open one comes to the front).
    bool OpenSQLFile(const QString& path);
    /// The window of a table or view (an open one comes to the front); null on failure.
    class TformData* OpenTableWindow(const QString& database, const QString& name, bool view);
    // The open table windows, walked after object actions.
    /// Shows the first table window of `database`.`table` after refreshing its rows; false when none.
    bool RefreshTableWindow(const QString& database, const QString& table);
    void RefreshAllTableWindows();
    void CloseTableWindowsOf(const QString& database, const QString& table);
    void CloseOrphanTableWindows();
    void CloseWindowsOfMissingDatabases();
    /// After a table's columns changed: its navigator folders and its open window reload.
    void TableStructureChanged(const QString& database, const QString& table);
    /// The body a new trigger starts with in the trigger manager.
    static QString NewTriggerBody();
    /// The "SQL history" command.
    void actSQLHistoryExecute();

    // --- object actions on the navigator's nodes (ObjectActions.cpp) ----------------------------
    /// Expands a database's node and its first folder; folders already read load again.
    void ExpandDatabaseNode(const QString& db);
    /// Asks Yes/No before an object action changes something; true for Yes. Tests replace it.
    std::function<bool(const QString& question)> AskConfirmation;
    /// Shows an information text with an OK button. Tests replace it.
    std::function<void(const QString& text)> ShowInformation;
    /// Shows the check-list, rename and clone dialogs modally. Tests replace it.
    std::function<void(QDialog& dialog)> RunObjectDialog;

    // --- routine editors (RoutineOpeners.cpp) ---------------------------------------------------
    /// The routine editor of an object (`kind` as the openers give it: "Procedures", "FUNCTION",
    /// "Triggers", ...) in edit or run mode, or a new one from `source`; an open window of the
    /// same object and mode comes to the front. Null when nothing opened.
    class TformProcedureBuilder* OpenRoutineEditor(const QString& database, const QString& name, const QString& kind,
                                                   bool edit, class QIODevice* source = nullptr);
    /// Opens a routine or trigger for editing (the SQL editors' Ctrl+click).
    void ShowEditProc(const QString& procname, const QString& proctype, const QString& db);
    /// Script runner error handlers: ScriptError appends the statement, CR, the message and LF
    /// to sbOraErrors; CompileError keeps only the message. Both let the run go on.
    void ScriptError(TMyScript& sender, const std::exception& error, const QString& sql, TErrorAction& action);
    void CompileError(TMyScript& sender, const std::exception& error, const QString& sql, TErrorAction& action);

    // --- describe windows, object search, file compare, About box (ToolOpeners.cpp) -------------
    /// Wires "Describe object", "Search objects", "Compare files" and "About" (called once).
    void SetupToolOpeners();
    /// "Describe object" (F4): describes the table, view, routine or trigger named by the word
    /// at the focused memo's caret, or the table behind an alias of its editor.
    void actDescObjExecute();
    /// A floating describe window with a table's rows, columns and script.
    class TDockableForm* DescribeTable(const QString& objectName, const QString& database);
    /// A floating describe window with the source of a routine or trigger ("PROCEDURE", ...).
    class TDockableForm* DescribeProc(const QString& objectName, const QString& objectType, const QString& database);
    /// Describes the table an alias of `memo`'s editor stands for; false when `word` is no alias.
    bool DescribeEditorAlias(const QString& word, QWidget* memo);
    /// A new "Search database objects" window; null while disconnected.
    class TformSearch* ShowObjectSearch();
    /// The user's guide (Help > Help, F1): its window comes to the front when open.
    void ShowHelp();
    QPointer<QWidget> FHelpViewer;
    /// Runs "Visual Compare" and the About box modally; tests replace it.
    std::function<void(QDialog& dialog)> RunToolDialog;

    // --- files --------------------------------------------------------------------------------
    /// Opens a file named on the command line or handed over by a second copy.
    void CheckParam(const QString& path);
    /// A file handed over by a second copy of the program: brings the window to the front and
    /// opens it; a failure is shown as "Error opening " + path + " - " + message.
    void OpenHandedOverFile(const QString& path);
    /// Opens a document for a path that exists (plugged in by the document windows).
    std::function<bool(const QString& path)> OpenDocument;
    void AddScript(const QString& name);
    void DeleteScript(const QString& name);

    // --- documents, the output pane and projects (DocumentCommands.cpp) -----------------------
    /// Wires the file, edit, output and project commands (called once by the constructor).
    void SetupDocuments();
    /// Opens an existing file by its kind: a project, an SQL editor or a code editor; a file
    /// already open (under any spelling of its path) comes to the front. False on failure.
    bool OpenDocumentByKind(const QString& path);
    TformEditorEX* OpenFileInCodeEditor(const QString& path);
    /// A new code document of a type (".php", ".java", ".xml", ".html") with its start text.
    TformEditorEX* NewCodeDocument(const QString& type);
    /// The active MDI child's widget (nullptr when none).
    QWidget* ActiveDocument() const;
    /// Save / Save as on a report window (ReportOpeners.cpp): its HTML when the "HTML report"
    /// page is shown, else its XML text, to a chosen file. False when the window is no report.
    bool SaveReportDocument(QWidget* window);
    /// Brings the first document window whose widget `matches` to the front (restored when
    /// minimized) and returns that widget; nullptr when none matches.
    QWidget* BringDocumentToFront(const std::function<bool(QWidget*)>& matches);
    /// The focused syntax memo, else the active document's.
    QsciScintilla* FocusedMemo() const;
    /// Writes a document to its file, else asks for one. False when cancelled or failed.
    bool SaveDocument(QWidget* window);
    bool SaveDocumentAs(QWidget* window, bool proposeCaption);
    /// Save all, last window first; stops (False) at a cancel or a failure.
    bool SaveAllDocuments();
    /// The search shared by the find and replace dialogs and Search again (created on first use).
    TMemoSearch* MemoSearch();
    /// Prints a memo through the print dialog (its selection when chosen there).
    void PrintMemo(QsciScintilla* memo);
    /// The print preview of a memo; modal unless asked otherwise (tests look at it shown).
    QPrintPreviewDialog* PreviewMemo(QsciScintilla* memo, bool modal = true);
    /// Asks "Save editor to '...'?" for a modified memo; True when the window may close.
    bool CheckSave(QWidget* window, const QString& caption, QsciScintilla* memo);
    /// The mail form with the placeholder recipient and the given attachments (full paths).
    void SendMail(const QString& subject, const QString& message, const QStringList& attachments);
    /// Puts a statement on top of the output pane (while it is open).
    void WriteOutputSQL(const QString& sql);
    void SaveOutput();
    TOutputLog OutputLog;
    /// The file "Save Out Put" writes to once chosen.
    QString OutputFileName;
    /// Asks a file name (filter as "Desc|patterns|..."); empty when cancelled. Tests replace it.
    std::function<QString(const QString& filter, const QString& defaultExt, const QString& proposed, bool save)>
        AskFileName;
    /// Asks Yes/No/Cancel: 1, 0, -1. Tests replace it.
    std::function<int(const QString& question)> AskYesNoCancel;
    ControlFile Pfile;
    QStringList fProjects;
    void NewProject();
    void OpenProject(const QString& path);
    /// Closes the shown project (asking first when closing its windows); False when kept.
    bool CloseProject(bool closeWindows);
    void AddFileToProject();
    void RemoveFileFromProject();
    void DropProject();
    bool ProjectShown() const;
    /// Enables "Close project" while a project is shown.
    void UpdateProjectActions();
    QTabWidget* intmsBar = nullptr;
    QWidget* paneProjects = nullptr;
    QTreeWidget* trviProjects = nullptr;
    QToolButton* spbuClear = nullptr;
    QToolButton* spbuSave = nullptr;

    // --- errors -------------------------------------------------------------------------------
    /// Shows an exception no other code handled.
    void ApplicationEventsException(const QString& message);
    /// The text shown for an unhandled exception's message.
    static QString ExceptionReportText(const QString& message);
    /// The output pane's height from the "Output Size" text (80 when not a number above 0).
    static int OutputPaneHeight(const QString& outputSize);
    /// The Support command: a mail to the maker with server and system versions.
    void actSupportExecute();

    // --- layout -------------------------------------------------------------------------------
    QMdiArea* mdiArea = nullptr;
    QSplitter* cxObjectNav = nullptr;
    QSplitter* cxSplOut = nullptr;
    QWidget* paneSideBar = nullptr;
    /// The navigator of the side panel, and its tree.
    TNavigator* Navigator = nullptr;
    QTreeView* trvObjects = nullptr;
    QWidget* paneOut = nullptr;
    QPlainTextEdit* fraOutPut = nullptr;
    /// Height of the output pane when it opens.
    int OutputPositionAfterOpen = 80;

    /// The first show restores the window's place, size and bars.
    void setVisible(bool visible) override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void CreateActions();
    void SetupSQLEditorHost();
    void SetupTableOpeners();
    void SetupRoutineOpeners();
    void SetupUserOpeners();
    void SetupMonitorOpeners();
    void SetupObjectDialogOpeners();
    void SetupKeyOpeners();
    void SetupEditorSettingsOpeners();
    void SetupHelp();
    void SetupTemplateOpeners();
    void SetupTableUtilityOpeners();
    void SetupQueryBuilderOpeners();
    void SetupReportOpeners();
    void SetupDataTransferOpeners();
    void SetupBackupOpeners();
    void SetupSyncOpeners();
    void EditOrTestSelectedRoutine(bool edit);
    std::function<void(const QString& database, const QString& name)> FEditTrigger;
    void SetupTableDesigner();
    void SetupObjectActions();
    void RunCheckListAction(TCheckListAction which);
    void DropSelectedObject();
    QList<class TformData*> TableWindows() const;
    void CreateMenus();
    void CreateLayout();
    void ReadOptions();
    void MigrateStoredSSHPasswords();
    void ApplyVersionGates();
    void CloseDataWindows();
    void ClearObjectNameCache();
    void MarkCurrentDatabaseNode(const QString& db);
    void FillObjectNames(const QString& database);
    void SavePlacement();
    void RestorePlacement();
    void RunAction(const QString& name);
    void FillMRUMenu(QMenu* menu);
    void FillWindowMenu(QMenu* menu);
    void AddToMRU(const QString& path);
    TformEditorEX* NewCodeEditor(const QString& type, const QString& path = QString());
    void FindInMemo(QsciScintilla* memo, bool forward);
    void ReplaceInMemo(QsciScintilla* memo);
    void SetupEditorCommands();
    void ShowProject();
    void AddProjectFileNode(const QString& file, bool first);
    void CreateDocumentPanes();
    TMemoSearch* FMemoSearch = nullptr;

    std::unique_ptr<TMyConnection> FSession;
    std::unique_ptr<TSessionConnector> FConnector;
    ConnectionRetryPolicy FRetryPolicy;
    QHash<QString, QAction*> FActions;
    QList<QAction*> FActionList;
    QHash<QString, std::function<void()>> FHandlers;
    bool FPlacementRestored = false;
    int FSideBarRemembered = 0;
};

/// The one main window (null before it is created and after it is destroyed).
extern Tformppal* formppal;
