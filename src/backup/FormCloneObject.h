#pragma once
// The "Clone object" dialog: a thin form over TCloneObject.
#include "backup/CloneObject.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class TMyConnection;

class TfrmCloneObject : public QDialog {
    Q_OBJECT
public:
    explicit TfrmCloneObject(TMyConnection* connection, QWidget* parent = nullptr);

    /// Source database (empty: the session's current one) and the table to preselect.
    QString Ddb;
    QString DObj;
    /// True after a clone was made.
    bool DCloneState() const { return FCloneState; }

    QListWidget* fraListView;
    QLineEdit* ednewname;
    QComboBox* cobodb;
    QCheckBox* chkdata;

    /// Asked before an existing table is replaced; the default asks with a message box.
    std::function<bool(const QString& name)> ConfirmReplace;
    /// Tells what a clone that succeeded left out (a history not copied); the default shows a
    /// message box.
    std::function<void(const QString& text)> ShowNote;
    /// Runs the clone; returns the error shown (empty on success).
    QString btnOkClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QString sourceDb() const;
    TMyConnection* FConnection;
    TCloneObject FClone;
    bool FCloneState = false;
    bool FShown = false;
};
