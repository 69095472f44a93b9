#pragma once
// "Rename object": renames a table or view within its database.
#include <QDialog>
#include <functional>

class QLineEdit;
class QPushButton;

class TfrmRenameTable : public QDialog {
    Q_OBJECT
public:
    explicit TfrmRenameTable(QWidget* parent = nullptr);

    /// The database of the object.
    QString Ddb;
    /// The object's current name; setting it names it in the caption and proposes name + "_new".
    QString DTable() const { return FTable; }
    void setDTable(const QString& name);
    /// True after the rename succeeded.
    bool Drenamestate() const { return Frenamestate; }

    /// Runs RENAME TABLE with the new name; closes on success, stays open on failure. An
    /// empty new name does nothing.
    void btnOkClick();
    /// Runs one statement; true when it succeeded (default: the session's RunStatement).
    std::function<bool(const QString& sql)> RunSql;

    QLineEdit* edNewName = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnClose = nullptr;

private:
    QString FTable;
    bool Frenamestate = false;
};
