#pragma once
// The check-list dialog of the object actions: runs one statement per checked item (or drops
// the checked users) and reports how that went.
#include <QDialog>
#include <functional>

class QCheckBox;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

class TforSelected : public QDialog {
    Q_OBJECT
public:
    explicit TforSelected(QWidget* parent = nullptr);

    /// The dialog's caption.
    QString DCaption() const { return windowTitle(); }
    void setDCaption(const QString& caption) { setWindowTitle(caption); }
    /// The statement template the items were built from ("&object"); empty when the items are
    /// users to drop.
    QString DSql;
    /// Stored, not used.
    QString DObject;
    /// True when every checked item's statement succeeded (and at least one was checked).
    bool Dactstate() const { return Factstate; }
    /// True when at least one checked item's statement succeeded.
    bool DAnyDone() const { return FAnyDone; }

    /// Adds an unchecked item. `statement` runs when it is checked; an empty statement drops
    /// the user named `value` instead.
    QTreeWidgetItem* AddItem(const QString& caption, const QString& statement, const QString& value = QString());
    /// Checks the first item whose caption equals `caption` ignoring letter case; false when none.
    bool CheckItem(const QString& caption);
    /// Runs the checked items in list order (a failure does not stop the rest) and closes.
    void btnOkClick();

    /// Runs one statement; true when it succeeded (default: the session's RunStatement).
    std::function<bool(const QString& sql)> RunSql;
    /// Drops every account of a user; true when it succeeded (default: DeleteUserRows).
    std::function<bool(const QString& user)> DropUser;

    QWidget* fraListView = nullptr;
    QTreeWidget* liviData = nullptr;
    QCheckBox* chkAll = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnClose = nullptr;

private:
    bool Factstate = false;
    bool FAnyDone = false;
};
