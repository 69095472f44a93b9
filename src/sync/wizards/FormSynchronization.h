#pragma once
// The data synchronization wizard: a second connection, the source and target databases, the
// table pairs, and the script of INSERT, UPDATE and DELETE statements that makes each target
// table's rows equal to its source table's, with its summary and log; Finish saves, copies or
// applies it. Comparing and applying run on a worker thread (TDataSyncRun) and can be cancelled.
#include <QWizard>
#include <QWizardPage>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QTableWidget;
class QTabWidget;
class QThread;
class QTimer;
class QTreeWidget;
class TMyConnection;
class TSessionConnector;
class TSyncConnection;
struct TConnectionProfile;
class TDataSyncRun;
class TframeecSQL;

/// A wizard page whose Next and Back are decided by the form.
class TDataSyncPage : public QWizardPage {
    Q_OBJECT
public:
    using QWizardPage::QWizardPage;
    std::function<bool()> Validate;
    std::function<void()> Cleanup;
    bool validatePage() override { return Validate ? Validate() : true; }
    void cleanupPage() override
    {
        if (Cleanup)
            Cleanup();
    }
};

class TformSynchronization : public QWizard {
    Q_OBJECT
public:
    explicit TformSynchronization(QWidget* parent = nullptr);
    ~TformSynchronization() override;

    /// The main session (not owned); set before the wizard is shown.
    void SetDSession(TMyConnection* session) { FSession = session; }
    /// The main session's connector (tunnel settings for "Copy existing connection"); optional.
    void SetDSessionConnector(const TSessionConnector* connector) { FConnector = connector; }

    // Page 0
    QCheckBox* chkUseConnection = nullptr;
    QLineEdit *edUsername = nullptr, *edPassword = nullptr, *edServer = nullptr, *edPort = nullptr;
    // Page 1
    QComboBox *coboServerSource = nullptr, *coboDatabaseSource = nullptr;
    QComboBox *coboServerTarget = nullptr, *coboDatabaseTarget = nullptr;
    QCheckBox *chkAutoSelect = nullptr, *cxchkCaseSensitive = nullptr;
    // Page 2
    QTableWidget* cxtrTables = nullptr;
    QProgressBar *pbSource = nullptr, *pbTarget = nullptr;
    QLabel* lblStatus = nullptr;
    // Page 3
    QCheckBox *chkApply = nullptr, *chksaveResult = nullptr, *chkCopyClbrd = nullptr;
    QLineEdit *fiedResult = nullptr, *fiedLog = nullptr;
    QLabel* lblApply = nullptr;
    QTabWidget* pcResult = nullptr;
    TframeecSQL *fraSourceSQL = nullptr, *fraLogSQL = nullptr;
    QTreeWidget* cxtrStatistics = nullptr;

    /// Asks before an apply (a Yes/No message box unless replaced, e.g. by tests).
    std::function<bool(const QString& text)> ConfirmApply;
    /// Shows an information or warning text (a message box unless replaced).
    std::function<void(const QString& text)> ShowMessage;

    /// True while a comparison or an apply runs on the worker thread.
    bool Busy() const { return FThread != nullptr; }
    /// The run of the last comparison (null before one).
    TDataSyncRun* Run() const { return FRun.get(); }

public slots:
    void accept() override;
    void reject() override;

private:
    QWizardPage* createConnectionPage();
    QWizardPage* createSidesPage();
    QWizardPage* createTablesPage();
    QWizardPage* createResultPage();

    bool nextOnConnection();
    /// Opens the second connection (a copy of the main session's when `login` is null) and
    /// fills the server and database lists.
    bool connectServer2(const TConnectionProfile* login);
    bool nextOnSides();
    bool nextOnTables();
    TMyConnection* connectionOf(int serverEntry) const;
    void fillDatabases(QComboBox* server, QComboBox* databases, bool targetSide);
    void startCompare();
    void compareFinished(bool ok, const QString& error);
    void startApply();
    void startWorker(std::function<void()> work, std::function<void()> done);
    void flushWorkerOutput();
    void appendLog(const QStringList& lines);
    void updateButtons();
    void resetProgress();

    TMyConnection* FSession = nullptr;
    const TSessionConnector* FConnector = nullptr;
    std::unique_ptr<TSyncConnection> FSessionServer2;
    std::unique_ptr<TDataSyncRun> FRun;
    QString FTargetServer;  ///< the target's server caption of the last comparison

    QThread* FThread = nullptr;
    QTimer* FPoll = nullptr;
    std::atomic<bool> FCancel{false};
    std::atomic<bool> FApplying{false};  ///< the worker applies (else it compares)
    bool FCompareDone = false;    ///< lets the tables page's Next pass once the run is done
    bool FServerAnswered = false; ///< lets the connection page's Next pass once the server answered
    bool FTryingServer = false;   ///< the worker tries the second server
    QLabel* lblConnecting = nullptr;
    /// What the worker hands to the window, read by FPoll.
    struct Shared {
        std::mutex lock;
        QStringList log;
        qint64 source = 0, sourceMax = 0, target = 0, targetMax = 0;
        QString status;
    } FShared;
};
