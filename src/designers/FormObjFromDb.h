#pragma once
// "Objects from MySQL Server": the user picks one of several databases.
#include <QDialog>
#include <QStringList>

class QComboBox;
class QPushButton;

class TformObjFromDb : public QDialog {
    Q_OBJECT
public:
    explicit TformObjFromDb(QWidget* parent = nullptr);

    /// The databases to offer; the first is selected.
    QStringList DDblist() const { return FDblist; }
    void setDDblist(const QStringList& list);

    QComboBox* cobodb = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnCancel = nullptr;

private:
    QStringList FDblist;
};
