#pragma once
// "Drop Database": pick a database (never the current one) and drop it after the "Exec SQL"
// confirmation.
#include <QDialog>
#include <functional>

class QComboBox;
class QPushButton;
class TformExecScript;

class TformDropDatabase : public QDialog {
    Q_OBJECT
public:
    explicit TformDropDatabase(QWidget* parent = nullptr);

    /// The database to preselect (letter case ignored).
    QString DDb() const { return FDb; }
    void setDDb(const QString& db) { FDb = db; }
    /// Fills the list from the server ("On show").
    void FillDatabases();
    /// Refuses an empty choice, else asks with "Exec SQL"; closes unless that was cancelled.
    void btnOkClick();
    /// Shows the confirmation modally and returns its result (tests replace it).
    std::function<int(TformExecScript& dialog)> RunConfirmation;

    QComboBox* coboDataBase = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnClose = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QString FDb;
    bool FFilled = false;
};
