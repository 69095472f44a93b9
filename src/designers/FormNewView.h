#pragma once
// "New View": CREATE VIEW from a name and a SELECT.
#include <QDialog>
#include <functional>

class QLineEdit;
class QPushButton;
class QTabWidget;
class TframeecSQL;

class TformNewView : public QDialog {
    Q_OBJECT
public:
    explicit TformNewView(QWidget* parent = nullptr);

    /// True after the view was created.
    bool DViewState() const { return FViewState; }
    /// The statement of the dialog's values.
    QString Statement() const;
    /// Runs the statement; closes on success, stays open on failure.
    void btnOkClick();
    /// Runs one statement; true when it succeeded (default: the session's RunStatement).
    std::function<bool(const QString& sql)> RunSql;

    QTabWidget* pacoView = nullptr;
    QLineEdit* edName = nullptr;
    TframeecSQL* fraWhere = nullptr;
    TframeecSQL* fraSQL = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnClose = nullptr;

private:
    bool FViewState = false;
};
