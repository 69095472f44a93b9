#pragma once
// The "Mail Manager": composes a mail that the desktop's mail client sends.
#include "app/MailRequest.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTextEdit;
class QTreeWidget;


class TMailExampleMainForm : public QDialog {
    Q_OBJECT
public:
    explicit TMailExampleMainForm(QWidget* parent = nullptr);

    /// Sets the recipient (ToEdit).
    void setDRecipient(const QString& to);
    /// Sets the subject (SubjectEdit).
    void setDSubject(const QString& subject);
    /// Sets the message text (BodyEdit).
    void setDMsg(const QString& text);
    /// Appends attachment paths to AttachmentMemo.
    void AddAttachments(const QStringList& paths);
    /// The mail as the form holds it now.
    MailRequest Request() const;
    /// The Send button: reports an empty recipient or a failure and stays open, else closes.
    void SendBtnClick();

    QLineEdit* ToEdit = nullptr;
    QLineEdit* CcEdit = nullptr;
    QLineEdit* SubjectEdit = nullptr;
    QTextEdit* BodyEdit = nullptr;
    QPushButton* SendBtn = nullptr;
    QTabWidget* PageControl = nullptr;
    QLabel* ClientLabel = nullptr;
    QTreeWidget* ClientsListView = nullptr;
    QRadioButton* AutomaticRadio = nullptr;
    QRadioButton* MapiRadio = nullptr;
    QRadioButton* DirectRadio = nullptr;
    QPlainTextEdit* AttachmentMemo = nullptr;
    QPushButton* AttachBtn = nullptr;

private:
    void AttachBtnClick();
    /// Shows the client a Send would use (the list's choice and the client type).
    void RefreshClientLabel();
};
