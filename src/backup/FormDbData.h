#pragma once
// "Table data export" and "Table data import": thin dialogs over TMyBackup.
#include "backup/MyBackup.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class QToolButton;
class TMyConnection;

class TformDbDataBase : public QDialog {
    Q_OBJECT
public:
    /// Sets the database (a plain or back-quoted name) and loads the dialog.
    void SetDdb(const QString& db);
    QString Ddb() const { return FDb; }

    QComboBox* coboTables;
    QListWidget* liboFields;
    QToolButton *spbuUp, *spbuDown;
    QCheckBox* chkAlltables;
    QComboBox *coboFTerminated, *coboFEnclosed, *coboFEscaped, *coboLTermined, *coboMode;
    QLineEdit* rxfiedFile;
    QProgressBar* prgbar;
    QPushButton *btnImport, *btnClose;
    TMyBackup MyBackup;

    /// Runs the export or import; returns the error shown (empty on success).
    QString btnImportClick();

protected:
    TformDbDataBase(TMyConnection* connection, bool import, QWidget* parent);
    virtual void run() = 0;
    void loadFields();
    bool FImport;
    TMyConnection* FConnection;
    QString FDb;
};

class TformDbDataExport : public TformDbDataBase {
    Q_OBJECT
public:
    explicit TformDbDataExport(TMyConnection* connection, QWidget* parent = nullptr);

protected:
    void run() override { MyBackup.Backup(); }
};

class TformdbImport : public TformDbDataBase {
    Q_OBJECT
public:
    explicit TformdbImport(TMyConnection* connection, QWidget* parent = nullptr);
    /// The import log, saved after every import as "log.txt" in the per-user logs folder.
    QStringList Log;
    QString LogFile() const;

protected:
    void run() override;
};
