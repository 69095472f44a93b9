#include "app/MailExampleMainForm.h"

#include "app/MailRequest.h"
#include "session/ErrorReport.h"

#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTextEdit>
#include <QTreeWidget>
#include <QVBoxLayout>

TMailExampleMainForm::TMailExampleMainForm(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("MailExampleMainForm"));
    setWindowTitle(QStringLiteral("Mail Manager"));

    auto* options = new QGroupBox(QStringLiteral("Mail options"), this);
    ToEdit = new QLineEdit(options);
    ToEdit->setObjectName(QStringLiteral("ToEdit"));
    CcEdit = new QLineEdit(options);
    CcEdit->setObjectName(QStringLiteral("CcEdit"));
    SubjectEdit = new QLineEdit(options);
    SubjectEdit->setObjectName(QStringLiteral("SubjectEdit"));
    BodyEdit = new QTextEdit(options);
    BodyEdit->setObjectName(QStringLiteral("BodyEdit"));
    BodyEdit->setAcceptRichText(false);
    BodyEdit->setLineWrapMode(QTextEdit::NoWrap);
    auto* form = new QFormLayout(options);
    auto addRow = [form](const QString& caption, QWidget* field) {
        auto* label = new QLabel(caption);
        label->setBuddy(field);
        form->addRow(label, field);
    };
    addRow(QStringLiteral("&To:"), ToEdit);
    addRow(QStringLiteral("&CC:"), CcEdit);
    addRow(QStringLiteral("&Subject"), SubjectEdit);
    addRow(QStringLiteral("&Message"), BodyEdit);

    SendBtn = new QPushButton(QStringLiteral("&Send"), this);
    SendBtn->setObjectName(QStringLiteral("SendBtn"));

    PageControl = new QTabWidget(this);
    PageControl->setObjectName(QStringLiteral("PageControl"));

    // The desktop's default mail handler is the one client there is.
    auto* clientPage = new QWidget;
    ClientLabel = new QLabel(QStringLiteral("Desktop default (xdg-email)"), clientPage);
    ClientLabel->setObjectName(QStringLiteral("ClientLabel"));
    ClientsListView = new QTreeWidget(clientPage);
    ClientsListView->setObjectName(QStringLiteral("ClientsListView"));
    ClientsListView->setHeaderLabels({QStringLiteral("KeyValue"), QStringLiteral("Client"),
                                      QStringLiteral("Path")});
    const QString xdgEmail = QStandardPaths::findExecutable(QStringLiteral("xdg-email"));
    auto* entry = new QTreeWidgetItem(ClientsListView, {QStringLiteral("xdg-email"),
                                                        QStringLiteral("Desktop default"), xdgEmail});
    if (xdgEmail.isEmpty())
        entry->setForeground(1, palette().brush(QPalette::Disabled, QPalette::Text));
    ClientsListView->setCurrentItem(entry);
    auto* clientType = new QGroupBox(QStringLiteral("&Client type"), clientPage);
    AutomaticRadio = new QRadioButton(QStringLiteral("&Automatic"), clientType);
    AutomaticRadio->setChecked(true);
    MapiRadio = new QRadioButton(QStringLiteral("&MAPI"), clientType);
    MapiRadio->setEnabled(false);
    DirectRadio = new QRadioButton(QStringLiteral("&Direct"), clientType);
    DirectRadio->setEnabled(false);
    auto* typeLayout = new QVBoxLayout(clientType);
    typeLayout->addWidget(AutomaticRadio);
    typeLayout->addWidget(MapiRadio);
    typeLayout->addWidget(DirectRadio);
    auto* clientLayout = new QVBoxLayout(clientPage);
    clientLayout->addWidget(ClientLabel);
    clientLayout->addWidget(ClientsListView);
    clientLayout->addWidget(clientType);
    PageControl->addTab(clientPage, QStringLiteral("&Mail client"));

    auto* attachPage = new QWidget;
    AttachmentMemo = new QPlainTextEdit(attachPage);
    AttachmentMemo->setObjectName(QStringLiteral("AttachmentMemo"));
    AttachmentMemo->setReadOnly(true);
    AttachBtn = new QPushButton(QStringLiteral("&Attach"), attachPage);
    AttachBtn->setObjectName(QStringLiteral("AttachBtn"));
    auto* attachLayout = new QVBoxLayout(attachPage);
    attachLayout->addWidget(new QLabel(QStringLiteral("Attach"), attachPage));
    attachLayout->addWidget(AttachmentMemo);
    attachLayout->addWidget(AttachBtn, 0, Qt::AlignLeft);
    PageControl->addTab(attachPage, QStringLiteral("&Attachments"));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(options, 1);
    layout->addWidget(SendBtn, 0, Qt::AlignRight);
    layout->addWidget(PageControl);

    connect(SendBtn, &QPushButton::clicked, this, &TMailExampleMainForm::SendBtnClick);
    connect(AttachBtn, &QPushButton::clicked, this, &TMailExampleMainForm::AttachBtnClick);
}

void TMailExampleMainForm::setDRecipient(const QString& to)
{
    ToEdit->setText(to);
}

void TMailExampleMainForm::setDSubject(const QString& subject)
{
    SubjectEdit->setText(subject);
}

void TMailExampleMainForm::setDMsg(const QString& text)
{
    BodyEdit->setPlainText(text);
}

void TMailExampleMainForm::AddAttachments(const QStringList& paths)
{
    for (const QString& path : paths)
        AttachmentMemo->appendPlainText(path);
}

MailRequest TMailExampleMainForm::Request() const
{
    MailRequest r;
    r.To = ToEdit->text();
    r.Cc = CcEdit->text();
    r.Subject = SubjectEdit->text();
    r.Body = BodyEdit->toPlainText();
    r.Attachments = AttachmentMemo->toPlainText().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    return r;
}

void TMailExampleMainForm::SendBtnClick()
{
    QString error;
    if (!Request().Send(&error)) {
        ShowErrorReport(error);
        return;
    }
    accept();
}

void TMailExampleMainForm::AttachBtnClick()
{
    QFileDialog dialog(this);
    dialog.setNameFilter(QStringLiteral("All files (*.*)"));
    dialog.setFileMode(QFileDialog::ExistingFiles);
    dialog.setLabelText(QFileDialog::Accept, QStringLiteral("Add"));
    if (dialog.exec() == QDialog::Accepted)
        AddAttachments(dialog.selectedFiles());
}
