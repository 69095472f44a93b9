#pragma once
// The "Transfer database" dialog: a thin form over TTransferDb with its own target connection.
#include <QDialog>

#include <memory>

class QCheckBox;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QProgressBar;
class TMyConnection;

class TfrmTransferdatabase : public QDialog {
    Q_OBJECT
public:
    explicit TfrmTransferdatabase(TMyConnection* session, QWidget* parent = nullptr);
    ~TfrmTransferdatabase() override;

    QLineEdit *edLogin, *edPassword, *edServer, *edDatabase, *edPort, *edCACert;
    QListWidget *fraListView, *fraStoredList;
    QCheckBox *chkAll, *cxchpspall;
    QCheckBox *chkTransTables, *chkTransData, *chkTransView, *chkDrop, *chkStored, *chklog;
    QPlainTextEdit* memoInfo;
    QProgressBar* prgrbar;

    /// Runs the transfer; returns the error shown (empty when it ran, failures are in the memo).
    QString btnOkClick();
    /// Where "Create log" writes the memo.
    static QString LogFile();

protected:
    void showEvent(QShowEvent* event) override;

private:
    TMyConnection* FSession;
    std::unique_ptr<TMyConnection> MyTransConnect;
    bool FShown = false;
};
