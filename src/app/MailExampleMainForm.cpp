/*
 * Builds a mail dialog: the mail's fields on top, a tab that picks the sending client and a tab
 * that collects attachments. The widgets themselves hold the state; Request() reads them afresh
 * into a MailRequest, and SendBtnClick passes that to MailRequest::Send and closes the dialog only
 * on success. The client list and the client type buttons together decide which program is
 * started, and RefreshClientLabel shows that choice. The constructor makes its initial selection
 * first, then connects the signals and refreshes the label once by hand.
 */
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
    // Formatting is dropped on paste, in step with Request(), which reads the body as plain text.
    BodyEdit->setAcceptRichText(false);
    BodyEdit->setLineWrapMode(QTextEdit::NoWrap);
    auto* form = new QFormLayout(options);
    // This addRow overload takes a ready-made label and sets no buddy, so it is set here; without
    // it the "&" letter of a caption would not move the focus to its field.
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

    // The desktop's default mail handler and the mail programs of the system.
    auto* clientPage = new QWidget;
    ClientLabel = new QLabel(clientPage);
    ClientLabel->setObjectName(QStringLiteral("ClientLabel"));
    ClientsListView = new QTreeWidget(clientPage);
    ClientsListView->setObjectName(QStringLiteral("ClientsListView"));
    ClientsListView->setHeaderLabels({QStringLiteral("KeyValue"), QStringLiteral("Client"),
                                      QStringLiteral("Path")});
    ClientsListView->setRootIsDecorated(false);
    // Clients() puts the desktop default first even when it is not installed, so the list is not
    // empty; topLevelItem(0) and clients.first() below depend on that.
    const QList<MailClient> clients = MailRequest::Clients();
    for (const MailClient& c : clients) {
        // The column order is relied on elsewhere: Request() takes column 0 as the client, the
        // label uses columns 0 and 1, and the search for an installed row tests column 2.
        auto* entry = new QTreeWidgetItem(ClientsListView, {c.KeyValue, c.Name, c.Path});
        if (c.Path.isEmpty()) // not installed: shown greyed
            for (int col = 0; col < 3; ++col)
                entry->setForeground(col, palette().brush(QPalette::Disabled, QPalette::Text));
    }
    ClientsListView->setCurrentItem(ClientsListView->topLevelItem(0));
    auto* clientType = new QGroupBox(QStringLiteral("&Client type"), clientPage);
    AutomaticRadio = new QRadioButton(QStringLiteral("&Automatic"), clientType);
    MapiRadio = new QRadioButton(QStringLiteral("&MAPI"), clientType);
    DirectRadio = new QRadioButton(QStringLiteral("&Direct"), clientType);
    // Automatic needs the desktop handler; this system has no Simple MAPI; Direct starts a
    // listed program itself.
    const bool desktopHandler = !clients.first().Path.isEmpty();
    // Counts the desktop default too. With xdg-email missing and KMail found, desktopHandler is
    // false and this ends up true, so Direct is checked; with nothing found, Automatic is checked
    // although disabled, so one button is still set.
    bool anyInstalled = false;
    for (const MailClient& c : clients)
        anyInstalled = anyInstalled || !c.Path.isEmpty();
    AutomaticRadio->setEnabled(desktopHandler);
    MapiRadio->setEnabled(false);
    DirectRadio->setEnabled(anyInstalled);
    (desktopHandler || !anyInstalled ? AutomaticRadio : DirectRadio)->setChecked(true);
    if (!desktopHandler && anyInstalled)
        for (int i = 0; i < ClientsListView->topLevelItemCount(); ++i)
            if (!ClientsListView->topLevelItem(i)->text(2).isEmpty()) {
                // Row 0, selected above, has no path in this case, so the selection moves to the
                // first row that can be started.
                ClientsListView->setCurrentItem(ClientsListView->topLevelItem(i));
                break;
            }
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

    // A switch of client type toggles two buttons and so refreshes twice; that is harmless, as the
    // label is worked out from the current state each time.
    connect(ClientsListView, &QTreeWidget::currentItemChanged, this, [this] { RefreshClientLabel(); });
    for (QRadioButton* r : {AutomaticRadio, MapiRadio, DirectRadio})
        connect(r, &QRadioButton::toggled, this, [this] { RefreshClientLabel(); });
    RefreshClientLabel();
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
    // One path per line, the form Request() splits again. A path added twice is listed twice.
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
    // SkipEmptyParts turns an empty memo into an empty list; a plain split would give one empty
    // path.
    r.Attachments = AttachmentMemo->toPlainText().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    r.Mode = DirectRadio->isChecked() ? MailRequest::Direct : MailRequest::Automatic;
    // Without a current row, Client keeps the default set in MailRequest. The row is stored in
    // Automatic mode too, where Program() ignores it.
    if (const QTreeWidgetItem* item = ClientsListView->currentItem())
        r.Client = item->text(0);
    return r;
}

void TMailExampleMainForm::RefreshClientLabel()
{
    const QTreeWidgetItem* item = ClientsListView->currentItem();
    // Matches Program(): the row counts only for Direct, where it reads for example "KMail
    // (kmail)".
    if (DirectRadio->isChecked() && item)
        ClientLabel->setText(item->text(1) + QStringLiteral(" (") + item->text(0) + QLatin1Char(')'));
    else
        ClientLabel->setText(QStringLiteral("Desktop default (xdg-email)"));
}

void TMailExampleMainForm::SendBtnClick()
{
    QString error;
    // On failure the dialog stays open with its fields untouched, so the user can correct them and
    // send again.
    if (!Request().Send(&error)) {
        ShowErrorReport(error);
        return;
    }
    accept();
}

void TMailExampleMainForm::AttachBtnClick()
{
    QFileDialog dialog(this);
    dialog.setNameFilter(QStringLiteral("All files (*)"));
    dialog.setFileMode(QFileDialog::ExistingFiles);
    dialog.setLabelText(QFileDialog::Accept, QStringLiteral("Add"));
    if (dialog.exec() == QDialog::Accepted)
        AddAttachments(dialog.selectedFiles());
}
