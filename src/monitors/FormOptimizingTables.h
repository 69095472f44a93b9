#pragma once
// "Optimize tables": ANALYZE, CHECK, OPTIMIZE or REPAIR TABLE over the checked tables of a
// database. The statements run one by one on a connection of their own, off the window's
// thread, with progress; "&Close" cancels a run.
#include <QDialog>
#include <QIcon>
#include <QList>

class QCheckBox;
class QComboBox;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTreeWidget;
class TBackgroundRun;
class TMyConnection;
class TframecxList;

class TfrmOptimizingTables : public QDialog {
    Q_OBJECT
public:
    explicit TfrmOptimizingTables(TMyConnection* session, QWidget* parent = nullptr);
    ~TfrmOptimizingTables() override;

    QString Ddb() const { return FDb; }
    /// The database to preselect when the dialog is shown.
    void setDdb(const QString& db) { FDb = db; }
    /// The icon of the table items (image 24 of the main window's list).
    QIcon TableIcon;

    /// Fills the database list and selects Ddb (done once, when first shown).
    void Prepare();
    /// Runs the chosen operation over the checked tables ("&Ok").
    void Run();
    bool Running() const;
    /// The statements "&Ok" sends for the current choices, in list order.
    QStringList Statements() const;

    QComboBox* cobodb = nullptr;
    QCheckBox* chkAll = nullptr;
    QWidget* fraListView = nullptr;
    QTreeWidget* liviData = nullptr;
    QRadioButton* radiAnalyze = nullptr;
    QRadioButton* radiCheck = nullptr;
    QRadioButton* radiOptimize = nullptr;
    QRadioButton* radiRepair = nullptr;
    QRadioButton* radiQuick = nullptr;
    QRadioButton* radiExtended = nullptr;
    QProgressBar* prgrbar = nullptr;
    TframecxList* fradxList = nullptr;
    QPushButton* butOk = nullptr;
    QPushButton* butClose = nullptr;

signals:
    /// A run ended (also after a cancel or a failure).
    void RunFinished();

public slots:
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void cobodbChange();
    void operationClicked(QRadioButton* button);
    TMyConnection* m_session;
    QString FDb;
    bool m_prepared = false;
    TBackgroundRun* m_run = nullptr;
};
