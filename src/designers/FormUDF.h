#pragma once
// "UDF manager": creates a loadable function, or replaces one (DROP, then CREATE; a failed
// CREATE puts the old definition back).
#include <QDialog>
#include <functional>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QToolButton;
class TframeecSQL;

class TformUDF : public QDialog {
    Q_OBJECT
public:
    explicit TformUDF(QWidget* parent = nullptr);

    /// The function to edit; empty for a new one.
    QString DUDFName() const { return FUDFName; }
    void setDUDFName(const QString& name) { FUDFName = name; }
    /// True after the statements succeeded.
    bool DUDFState() const { return FUDFState; }

    /// Reads the function `DUDFName` from mysql.func into the controls ("On show").
    void LoadFunction();
    /// The CREATE statement of the dialog's values (empty without a name).
    QString Statement() const;
    /// Checks the input, runs the statements and closes on success.
    void btnOkClick();
    /// Runs one statement; true when it succeeded (default: the session's RunStatement).
    std::function<bool(const QString& sql)> RunSql;
    /// Asks for a library file (default: a file dialog); empty when cancelled.
    std::function<QString()> AskLibrary;

    QTabWidget* pacoUDF = nullptr;
    QLineEdit* edName = nullptr;
    QLineEdit* rxFilename = nullptr;
    QToolButton* btnLibrary = nullptr;
    QComboBox* coboretuns = nullptr;
    QCheckBox* chkAggrgate = nullptr;
    TframeecSQL* fraSQL = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnCancel = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QString FUDFName;
    bool FUDFState = false;
    bool FLoaded = false;
    /// The CREATE statement of the function as it was loaded (empty for a new one).
    QString FOldStatement;
};
