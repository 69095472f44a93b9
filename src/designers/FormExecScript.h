#pragma once
// "Exec SQL": shows one statement and runs it when the user confirms.
#include <QDialog>
#include <functional>

class QPushButton;
class QWidget;
class TframeecSQL;

class TformExecScript : public QDialog {
    Q_OBJECT
public:
    explicit TformExecScript(QWidget* parent = nullptr);

    QString DObject() const { return ExecSqlStr; }
    /// The statement to run; it shows in the read-only editor.
    void setDObject(const QString& sql);
    /// Runs the statement: closes with OK on success, stays open on failure.
    void btnExecuteClick();
    /// Runs one statement; true when it succeeded (default: the session's RunStatement).
    std::function<bool(const QString& sql)> RunSql;

    QWidget* paneScript = nullptr;
    TframeecSQL* frameSQL = nullptr;
    QPushButton* btnExecute = nullptr;
    QPushButton* btnClose = nullptr;

private:
    QString ExecSqlStr;
};
