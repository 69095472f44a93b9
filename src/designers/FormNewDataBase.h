#pragma once
// "New Database": CREATE DATABASE with a name and, when chosen, a character set and collation
// (empty: the server's defaults).
#include <QDialog>
#include <functional>

class QComboBox;
class QLineEdit;
class QPushButton;

class TformNewDataBase : public QDialog {
    Q_OBJECT
public:
    explicit TformNewDataBase(QWidget* parent = nullptr);

    /// Offers the server's character sets (call once the session is open).
    void FillCharsets();
    /// The statement of the dialog's values.
    QString Statement() const;
    /// Refuses an empty name, else runs the statement and closes on success.
    void btnOkClick();
    /// Runs one statement; true when it succeeded (default: the session's RunStatement).
    std::function<bool(const QString& sql)> RunSql;

    QLineEdit* edDatabaseName = nullptr;
    QComboBox* coboCharset = nullptr;
    QComboBox* coboCollation = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnClose = nullptr;

private:
    void fillCollations();
};
