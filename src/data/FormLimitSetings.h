#pragma once
// The "Limit settings" dialog of the record-limit bar.
#include <QDialog>

class QSpinBox;
class QPushButton;

/// Page size and its increment; OK writes both to the Options key ("Limit Size",
/// "Limit Increment Value").
class TformLimitSetings : public QDialog {
    Q_OBJECT
public:
    explicit TformLimitSetings(QWidget* parent = nullptr);
    int limitValue() const;
    QSpinBox* cxspnLimit = nullptr;
    QSpinBox* cxspnLimitInc = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnCancel = nullptr;

private:
    void save();
};
