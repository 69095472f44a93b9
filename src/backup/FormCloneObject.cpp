/*
 * Shows a form that copies one table into a chosen database under a new name, leaving the copying
 * itself to FClone. The constructor builds the widgets and the default callbacks, the first show
 * fills both lists from the connection, and the Ok button runs btnOkClick. The outcome travels on
 * two channels: the returned text carries an error, while FCloneState tells whether a clone was
 * made. Ddb and DObj have to be set before the first show, because the lists are loaded only once.
 */
#include "backup/FormCloneObject.h"

#include "backup/MyDumpNames.h"
#include "driver/MyConnection.h"
#include "session/DialogButtons.h"
#include "session/ErrorReport.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

TfrmCloneObject::TfrmCloneObject(TMyConnection* connection, QWidget* parent)
    : QDialog(parent), FConnection(connection), FClone(connection)
{
    setObjectName(QStringLiteral("frmCloneObject"));
    setWindowTitle(QStringLiteral("Clone object"));
    auto* main = new QVBoxLayout(this);
    auto* pages = new QTabWidget;
    fraListView = new QListWidget;
    fraListView->setObjectName(QStringLiteral("fraListView"));
    fraListView->setToolTip(QStringLiteral("Available tables"));
    pages->addTab(fraListView, QStringLiteral("&Tables"));
    main->addWidget(pages, 1);
    auto* props = new QGroupBox(QStringLiteral("Properties"));
    auto* form = new QFormLayout(props);
    ednewname = new QLineEdit;
    ednewname->setObjectName(QStringLiteral("ednewname"));
    cobodb = new QComboBox;
    cobodb->setObjectName(QStringLiteral("cobodb"));
    chkdata = new QCheckBox(QStringLiteral("Include data"));
    chkdata->setObjectName(QStringLiteral("chkdata"));
    chkdata->setChecked(true);
    form->addRow(QStringLiteral("New table"), ednewname);
    form->addRow(QStringLiteral("Database target"), cobodb);
    form->addRow(QString(), chkdata);
    main->addWidget(props);
    auto* btnOk = DialogButtons::Button(this, QStringLiteral("btnOk"), QStringLiteral("&Ok"));
    auto* btnClose = DialogButtons::Button(this, QStringLiteral("btnClose"), QStringLiteral("&Close"));
    main->addLayout(DialogButtons::Row({btnOk, btnClose}));
    // Picking a table replaces whatever the edit holds with a suggestion: "orders" gives
    // "orders_new".
    connect(fraListView, &QListWidget::currentTextChanged, this,
            [this](const QString& text) { ednewname->setText(text + QStringLiteral("_new")); });
    connect(btnOk, &QPushButton::clicked, this, [this] {
        const QString message = btnOkClick();
        // An empty message also comes back when no table is selected or the replacement is
        // declined, so FCloneState decides whether the dialog may close.
        if (!message.isEmpty())
            ShowErrorReport(message);
        else if (FCloneState) {
            if (!FClone.Notes.isEmpty() && ShowNote)
                ShowNote(FClone.Notes.join(QLatin1Char('\n')));
            accept();
        }
    });
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    // Callers may swap both callbacks after construction. An empty ConfirmReplace counts as a
    // refusal, and an empty ShowNote drops the notes.
    ConfirmReplace = [this](const QString& name) {
        return QMessageBox::question(this, windowTitle(),
                                     QStringLiteral("%1 already exists. Replace it?").arg(name)) ==
            QMessageBox::Yes;
    };
    ShowNote = [this](const QString& text) { QMessageBox::information(this, windowTitle(), text); };
    resize(460, 480);
}

QString TfrmCloneObject::sourceDb() const { return Ddb.isEmpty() ? FConnection->Database() : TMyDumpNames::Unquote(Ddb); }

void TfrmCloneObject::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A dialog that is hidden and shown again gets another show event, which would append every
    // name a second time.
    if (FShown)
        return;
    FShown = true;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // A failing query still lets the dialog open, with whatever was loaded before it.
    try {
        fraListView->addItems(FConnection->GetTableNames(sourceDb()));
        const QStringList dbs = FConnection->GetDatabaseNames();
        cobodb->addItems(dbs);
        for (int i = 0; i < dbs.size(); ++i)
            if (dbs.at(i).compare(sourceDb(), Qt::CaseInsensitive) == 0)
                cobodb->setCurrentIndex(i);
    } catch (const std::exception&) {
    }
    // Selecting the row fires currentTextChanged, which also fills in the suggested new name.
    for (int i = 0; i < fraListView->count(); ++i)
        if (fraListView->item(i)->text().compare(DObj, Qt::CaseInsensitive) == 0)
            fraListView->setCurrentRow(i);
    QApplication::restoreOverrideCursor();
}

QString TfrmCloneObject::btnOkClick()
{
    // Cleared first, so that a failed or declined second attempt does not report the success of an
    // earlier one.
    FCloneState = false;
    if (!fraListView->currentItem())
        return QString();
    const QString table = fraListView->currentItem()->text();
    const QString target = cobodb->currentText();
    const QString name = ednewname->text().trimmed();
    QString message;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        bool replace = false;
        if (FClone.Exists(target, name)) {
            // Override cursors are stacked, so each set needs its own restore. The wait cursor is
            // lifted while the question is open, and the early return below has to restore it
            // again.
            QApplication::restoreOverrideCursor();
            replace = ConfirmReplace && ConfirmReplace(target + QLatin1Char('.') + name);
            QApplication::setOverrideCursor(Qt::WaitCursor);
            if (!replace) {
                QApplication::restoreOverrideCursor();
                return QString();
            }
        }
        FClone.Clone(sourceDb(), table, target, name, chkdata->isChecked(), replace);
        FCloneState = true;
    } catch (const std::exception& e) {
        message = QStringLiteral("Cloning %1 failed: %2").arg(table, QString::fromUtf8(e.what()));
    }
    QApplication::restoreOverrideCursor();
    return message;
}
