#pragma once
// "Event Manager": CREATE EVENT with its schedule, or ALTER EVENT of an existing one. After its
// first success a new event stays open in alter mode for the same event.
#include "designers/ObjectDialogSql.h"

#include <QDialog>
#include <functional>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class TframeecSQL;

class TfrmEventManager : public QDialog {
    Q_OBJECT
public:
    explicit TfrmEventManager(QWidget* parent = nullptr);

    /// The event's database (empty: the session's current one).
    QString Ddb() const { return Fdb; }
    void setDdb(const QString& db) { Fdb = db; }
    /// The event's name; setting it names it in the caption.
    QString DEvent() const { return FEvent; }
    void setDEvent(const QString& name);
    /// Alter mode; setting it true loads the event `Ddb`.`DEvent` from the catalogue.
    bool DEditEvent() const { return FEditEvent; }
    void setDEditEvent(bool edit);

    /// The dialog's values.
    TEventDef Definition() const;
    /// The statement of the dialog's values; empty with a message in `error` when a schedule
    /// value is refused.
    QString Statement(QString* error) const;
    /// Checks the input and runs the statement; the dialog stays open either way.
    bool btnOkClick();
    /// Runs one statement; true when it succeeded (default: the session's RunStatement).
    std::function<bool(const QString& sql)> RunSql;

    QTabWidget* cxpacoEvent = nullptr;
    QLineEdit* cxEventName = nullptr;
    QCheckBox* cxchkEnabled = nullptr;
    QPlainTextEdit* cxmemoComment = nullptr;
    QCheckBox* cxchkCompletion = nullptr;
    QRadioButton* cxrdiAt = nullptr;
    QLineEdit* cxedCurrent = nullptr;
    QLineEdit* cxedinterval = nullptr;
    QComboBox* cxcoboInterval = nullptr;
    QRadioButton* cxradiEvery = nullptr;
    QLineEdit* cxeditEvery = nullptr;
    QComboBox* cxcoboEvery = nullptr;
    QCheckBox* cxchkstart = nullptr;
    QLineEdit* cxedStart = nullptr;
    QCheckBox* cxchkEnd = nullptr;
    QLineEdit* cxedEnd = nullptr;
    TframeecSQL* fraDefinition = nullptr;
    TframeecSQL* fraSQL = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnCancel = nullptr;

private:
    void scheduleChanged();
    void loadEvent();
    QString Fdb, FEvent;
    bool FEditEvent = false;
};
