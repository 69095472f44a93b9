#pragma once
// The structure synchronization wizard: five pages (comparison type, second connection, source
// and target, options, result), a second connection of its own, and the comparison and apply
// of TSchemaCompareRun on a worker thread with progress and cancel.
#include "sync/wizards/SchemaCompareRun.h"

#include <QDialog>
#include <QMutex>
#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QTabWidget;
class QThread;
class QTimer;
class QTreeWidget;
class TframeecSQL;
class TMyConnection;
class TSessionConnector;
class TSyncConnection;
struct TConnectionProfile;

class TformSchemaCompare : public QDialog {
    Q_OBJECT
public:
    explicit TformSchemaCompare(QWidget* parent = nullptr);
    ~TformSchemaCompare() override;

    /// The main session, offered as the first server.
    void SetDSession(TMyConnection* session) { FSession = session; }
    /// The main session's connector: "Copy existing connection" reaches the server the same
    /// way (TLS, SSH or HTTP tunnel).
    void SetSessionConnector(const TSessionConnector* connector) { FSessionConnector = connector; }

    /// Asks before an apply (tests replace it); true to go on.
    std::function<bool(const QString& question)> Confirm;
    /// Shows a message of the wizard (tests replace it).
    std::function<void(const QString& text)> Inform;

    int CurrentPage() const;
    TSchemaCompareMode Mode() const;
    /// True while a comparison, an apply or the trial of a second server runs on the worker
    /// thread.
    bool Busy() const { return FThread != nullptr; }
    /// The last run (its script, summary and errors); nullptr before the first.
    const TSchemaCompareRun* LastRun() const { return FRun.get(); }
    /// The message of the last apply (empty before one).
    QString LastApplyMessage() const { return FApplyMessage; }

    // --- the controls, named as the form's components -------------------------------------------
    QStackedWidget* JvWizardCompare = nullptr;
    QListWidget* RouteMap = nullptr;
    QLabel* lblTitle = nullptr;
    QLabel* lblSubtitle = nullptr;
    QPushButton* btnBack = nullptr;
    QPushButton* btnNext = nullptr;
    QPushButton* btnFinish = nullptr;
    QPushButton* btnCancel = nullptr;
    // page 0
    QRadioButton* radiOnlineOnline = nullptr;
    QRadioButton* radiOnlineOffline = nullptr;
    QRadioButton* radiOfflineOffline = nullptr;
    // page 1
    QLineEdit* edUsername = nullptr;
    QLineEdit* edPassword = nullptr;
    QLineEdit* edServer = nullptr;
    QLineEdit* edPort = nullptr;
    QCheckBox* chkUseConnection = nullptr;
    // page 2
    QGroupBox* grpSourceDatabase = nullptr;
    QGroupBox* grpSourceScript = nullptr;
    QGroupBox* grpTargetDatabase = nullptr;
    QGroupBox* grpTargetScript = nullptr;
    QComboBox* coboServerSource = nullptr;
    QComboBox* coboDatabaseSource = nullptr;
    QComboBox* coboServerTarget = nullptr;
    QComboBox* coboDatabaseTarget = nullptr;
    QLineEdit* fiedScriptSource = nullptr;
    QLineEdit* fiedScriptTarget = nullptr;
    // page 3
    QProgressBar* prgrbarProgress = nullptr;
    QLabel* lblProgress = nullptr;
    QCheckBox* chkTable = nullptr;
    QCheckBox* chkView = nullptr;
    QCheckBox* chkIndex = nullptr;
    QCheckBox* chkPrimaryKey = nullptr;
    QCheckBox* chkForeignKey = nullptr;
    QCheckBox* chkUniqueKey = nullptr;
    QCheckBox* chkCheck = nullptr;
    QCheckBox* chkCaseSensitive = nullptr;
    QComboBox* coboCharSet = nullptr;
    // page 4
    QCheckBox* chkApply = nullptr;
    QCheckBox* chksaveResult = nullptr;
    QCheckBox* chkCopyClbrd = nullptr;
    QLineEdit* fiedResult = nullptr;
    QLineEdit* fiedLog = nullptr;
    QLabel* lblErrors = nullptr;
    QTabWidget* pcResult = nullptr;
    TframeecSQL* fraSourceSQL = nullptr;
    QTreeWidget* cxtrStatistics = nullptr;
    TframeecSQL* fraLogSQL = nullptr;
    TframeecSQL* fraScriptSource = nullptr;
    TframeecSQL* fraScriptTarget = nullptr;

    /// The button handlers (the wizard's Back, Next and Finish).
    void NextClick();
    void BackClick();
    void FinishClick();

protected:
    void reject() override;
    void closeEvent(QCloseEvent* event) override;

private:
    void buildPages();
    void setPage(int index);
    void updateButtons();
    bool nextOnPage0();
    bool nextOnPage1();
    bool nextOnPage2();
    /// Opens the second connection (a copy of the main session's when `login` is null) and
    /// fills the server and database lists.
    bool connectServer2(const TConnectionProfile* login);
    void startComparison();
    void comparisonDone();
    void startApply();
    void applyDone();
    void fillDatabases(bool source);
    TMyConnection* connectionOf(int serverEntry) const;
    TSchemaSide side(bool source) const;
    void fillSummary();
    void startWorker(std::function<void()> work, std::function<void()> done);
    void flushWorkerOutput();
    /// Cancel while a second server is tried: the page is given back without waiting for it.
    void giveUpServerTrial();
    void appendLog(const QString& text);
    void message(const QString& text);
    TCmpObjSetType compareObjects() const;

    TMyConnection* FSession = nullptr;
    const TSessionConnector* FSessionConnector = nullptr;
    std::unique_ptr<TSyncConnection> FSessionServer2;
    std::unique_ptr<TSchemaCompareRun> FRun;
    QThread* FThread = nullptr;
    QTimer* FFlush = nullptr;
    std::function<void()> FDone;
    QMutex FOutputLock;
    QStringList FPendingLog;
    int FProgressValue = 0, FProgressMax = 0;
    QString FProgressText;
    bool FTryingServer = false;  ///< the worker tries the second server
    bool FResultNamed = false;   ///< the user typed a result file name of his own
    bool FCloseAfterApply = false;
    QString FApplyMessage;
    TSchemaApplyResult FApplyResult;
    /// What the comparison read as the target: the connection and database an apply goes to.
    std::unique_ptr<TMyConnection> FComparedTarget;
    /// The settings of the source side's connection, read by the worker.
    std::unique_ptr<TMyConnection> FComparedSource;
    QString FComparedTargetDb;
};
