#pragma once
// The "Database export manager" dialog: a thin form over TExportDb.
#include "backup/ExportDb.h"

#include <QDialog>

#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTabWidget;
class TMyConnection;

class TfrmExportDb : public QDialog {
    Q_OBJECT
public:
    explicit TfrmExportDb(TMyConnection* connection, QWidget* parent = nullptr);

    /// The database to preselect; empty means the session's current database.
    QString DDb;
    /// Opens a written file in an editor (the main window's CheckParam).
    std::function<void(const QString& path)> OpenFile;

    // Controls, named as the form names them.
    QTabWidget* cxpacoExport;
    QComboBox* cobodb;
    QTabWidget* pacoObjects;
    QListWidget* fraListView;
    QCheckBox* chkAll;
    QListWidget* fraStoredList;
    QCheckBox* cxCheckBox1;
    QCheckBox *chkfull, *chktable, *chkdata, *chkdbscript, *chkdbusers, *chkStoredProcedures, *chkView,
        *cxchkTrigers;
    QCheckBox *chkstatements, *chkDisableKeys, *chkLock, *chkDelayed, *chlExtended, *chkHexBlob, *chkQuoteNames,
        *chkGenerateHeader;
    QComboBox* cxcobotables;
    QComboBox *coboColumns1, *coboColumns2, *coboColumns3;
    QComboBox *cxcobocl1, *cxcobocl2, *cxcobocl3;
    QLineEdit *cxedvalue1, *cxedvalue2, *cxedvalue3;
    QComboBox *cxcoboCondition1, *cxcoboCondition2;
    QLineEdit* edPath;
    QPushButton* direedit;
    QLineEdit* edFileName;
    QCheckBox *chkOnlyfile, *chkOpenFile;
    QRadioButton *radiFile, *radiClip;
    QProgressBar* JvSProgres;
    QPushButton *btnOk, *btnClose;

    /// Runs the export "&Ok" stands for; returns the message shown (empty on success).
    QString btnOkClick();
    /// Asked before a run that would leave out a ticked kind whose list has nothing chosen;
    /// true goes on without it, false goes back to the lists. Defaults to a question box.
    std::function<bool(const QString& question)> AskGoOn;
    /// Told when an export has finished, with what it wrote. Defaults to an information box.
    std::function<void(const QString& report)> OnFinished;
    /// The report of the last export that finished.
    QString FinishedText() const { return FFinished; }

protected:
    void showEvent(QShowEvent* event) override;
    void reject() override;

private:
    void FormShow();
    void cobodbChange();
    void typeBoxClicked();
    void chkfullClick();
    void cxpacoExportChange();
    void cxcobotablesPropertiesChange();
    void updateDestination();
    TExportTypeBoxes typeBoxes() const;
    TMyDumpOptions writerOptions() const;
    QString folder() const;
    QStringList checked(QListWidget* list) const;
    QList<TExportRoutineItem> checkedRoutines() const;
    void output(const QString& textOrFile, bool toFile);
    bool progress(const QString& name, int percent);

    TMyConnection* FConnection;
    TExportDb FExport;
    QList<TExportRoutineItem> FRoutines;
    bool FShown = false;
    bool FRunning = false;
    bool FCancel = false;
    bool FLastCancelled = false; ///< the last run ended by the user's cancel (not a failure)
    QString FFinished;
};
