/*
 * Builds the transfer dialog and runs a copy of the session's current database into an existing
 * database reached over a second connection. The first show fills the two object lists from the
 * session. Ok then reads the fields, opens the target connection, has the target checked, and
 * hands the ticked names and options to TTransferDb. The copy runs on the GUI thread inside
 * btnOkClick, so progress comes back through callbacks that update the memo and the bar and
 * repaint the window as they go.
 */
#include "backup/FormTransferDb.h"

#include "backup/ExportDb.h"
#include "backup/TransferDb.h"
#include "driver/MyConnection.h"
#include "platform/AppPaths.h"
#include "session/DialogButtons.h"
#include "session/ErrorReport.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSaveFile>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// The box has no parent yet; adding it to a layout that is installed on a widget gives it one, and
// with it an owner.
QCheckBox* box(const char* name, const QString& caption, bool on)
{
    auto* c = new QCheckBox(caption);
    c->setObjectName(QLatin1String(name));
    c->setChecked(on);
    return c;
}

QLineEdit* edit(const char* name, const QString& text = QString())
{
    auto* e = new QLineEdit(text);
    e->setObjectName(QLatin1String(name));
    return e;
}

// Names come back in list order; a list with nothing ticked gives an empty result.
QStringList checkedItems(QListWidget* list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->checkState() == Qt::Checked)
            out << list->item(i)->text();
    return out;
}

} // namespace

// The session is borrowed, not owned, so it must outlive the dialog. The lists stay empty here,
// and nothing is read from the server until the dialog is shown.
TfrmTransferdatabase::TfrmTransferdatabase(TMyConnection* session, QWidget* parent)
    : QDialog(parent), FSession(session)
{
    setObjectName(QStringLiteral("frmTransferdatabase"));
    setWindowTitle(QStringLiteral("Transfer database"));
    auto* main = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    auto* conn = new QGroupBox(QStringLiteral("Connection"));
    auto* cf = new QFormLayout(conn);
    edLogin = edit("edLogin");
    edPassword = edit("edPassword");
    edPassword->setEchoMode(QLineEdit::Password);
    edServer = edit("edServer");
    edDatabase = edit("edDatabase");
    edPort = edit("edPort", QStringLiteral("3306"));
    edCACert = edit("edCACert");
    edCACert->setToolTip(QStringLiteral("CA certificate file: the target's certificate is checked against it"));
    cf->addRow(QStringLiteral("Login"), edLogin);
    cf->addRow(QStringLiteral("Password"), edPassword);
    cf->addRow(QStringLiteral("Server"), edServer);
    cf->addRow(QStringLiteral("Database"), edDatabase);
    cf->addRow(QStringLiteral("Port"), edPort);
    cf->addRow(QStringLiteral("CA certificate"), edCACert);
    top->addWidget(conn, 1);
    auto* objects = new QGroupBox(QStringLiteral("Objects"));
    auto* ol = new QVBoxLayout(objects);
    auto* pacobjects = new QTabWidget;
    pacobjects->setObjectName(QStringLiteral("pacobjects"));
    // The list and the box are taken by reference to pointer, so that the call fills in the
    // dialog's own members.
    const auto page = [this](QListWidget*& list, QCheckBox*& all, const char* listName, const char* allName) {
        auto* w = new QWidget;
        auto* l = new QVBoxLayout(w);
        list = new QListWidget;
        list->setObjectName(QLatin1String(listName));
        all = box(allName, QStringLiteral("Check all"), true);
        l->addWidget(list, 1);
        l->addWidget(all);
        // The click handler outlives this call, so it captures a copy of the pointer and not the
        // reference parameter.
        QListWidget* target = list;
        // Uses clicked, not toggled, so only the user's own action changes the items; setting the
        // box from code leaves them alone.
        connect(all, &QCheckBox::clicked, this, [target](bool on) {
            for (int i = 0; i < target->count(); ++i)
                target->item(i)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
        });
        return w;
    };
    pacobjects->addTab(page(fraListView, chkAll, "fraListView", "chkAll"), QStringLiteral("&Tables"));
    pacobjects->addTab(page(fraStoredList, cxchpspall, "fraStoredList", "cxchpspall"),
                       QStringLiteral("&Stored procedures"));
    ol->addWidget(pacobjects);
    top->addWidget(objects, 1);
    main->addLayout(top, 1);
    auto* options = new QGroupBox(QStringLiteral("Options"));
    auto* opl = new QHBoxLayout(options);
    chkTransTables = box("chkTransTables", QStringLiteral("Transfer tables"), true);
    chkTransData = box("chkTransData", QStringLiteral("Transfer data"), true);
    chkTransView = box("chkTransView", QStringLiteral("Transfer Views"), true);
    chkDrop = box("chkDrop", QStringLiteral("Drop table if exists"), true);
    chkStored = box("chkStored", QStringLiteral("Stored procedures"), false);
    chklog = box("chklog", QStringLiteral("Create log"), true);
    for (QCheckBox* c : {chkTransTables, chkTransData, chkTransView, chkDrop, chkStored, chklog})
        opl->addWidget(c);
    main->addWidget(options);
    auto* info = new QGroupBox(QStringLiteral("Info"));
    auto* il = new QVBoxLayout(info);
    memoInfo = new QPlainTextEdit;
    memoInfo->setObjectName(QStringLiteral("memoInfo"));
    memoInfo->setReadOnly(true);
    il->addWidget(memoInfo);
    main->addWidget(info, 1);
    prgrbar = new QProgressBar;
    prgrbar->setObjectName(QStringLiteral("prgrbar"));
    main->addWidget(prgrbar);
    auto* btnOk = DialogButtons::Button(this, QStringLiteral("btnOk"), QStringLiteral("&Ok"));
    auto* btnClose = DialogButtons::Button(this, QStringLiteral("btnClose"), QStringLiteral("&Close"));
    main->addLayout(DialogButtons::Row({btnOk, btnClose}));
    connect(btnOk, &QPushButton::clicked, this, [this] {
        const QString message = btnOkClick();
        if (!message.isEmpty())
            ShowErrorReport(message);
    });
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    resize(760, 640);
}

// Defined here because the header only forward-declares TMyConnection, and the unique_ptr needs
// the complete type to delete it.
TfrmTransferdatabase::~TfrmTransferdatabase() = default;

QString TfrmTransferdatabase::LogFile() { return AppPaths::logsDir() + QStringLiteral("/log.txt"); }

void TfrmTransferdatabase::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Comes before the FShown test, so views are ticked again at every show, while the other boxes
    // keep the user's choice.
    chkTransView->setChecked(true);
    if (FShown)
        return;
    // Set before the lists are read, so later shows neither add the names twice nor lose the
    // user's ticks.
    FShown = true;
    TExportDb catalogue(FSession);
    // If a read throws, the lists keep what was added up to then and the dialog still opens.
    try {
        for (const QString& t : catalogue.TableNames(FSession->Database()))
            (new QListWidgetItem(t, fraListView))->setCheckState(Qt::Checked);
        for (const TExportRoutineItem& r : catalogue.RoutineItems(FSession->Database()))
            if (r.ItemKind == TExportRoutineItem::Procedure || r.ItemKind == TExportRoutineItem::Function)
                (new QListWidgetItem(r.Name, fraStoredList))->setCheckState(Qt::Checked);
    } catch (const std::exception&) {
    }
}

// The port and the database name are checked before any connection is made. The result is empty
// only when no object failed; otherwise it is the text that the Ok handler shows.
QString TfrmTransferdatabase::btnOkClick()
{
    bool portOk = false;
    const int port = edPort->text().trimmed().toInt(&portOk);
    // Empty or non-numeric text fails the conversion; "0" and "70000" convert but fall outside the
    // range.
    if (!portOk || port <= 0 || port > 65535)
        return QStringLiteral("The port must be a number from 1 to 65535.");
    const QString targetDb = edDatabase->text().trimmed();
    if (targetDb.isEmpty())
        return QStringLiteral("No target database is given: enter the name of an existing database of the target server.");
    // Each run starts with a fresh connection, and the assignment destroys the one left from the
    // run before.
    MyTransConnect = std::make_unique<TMyConnection>();
    MyTransConnect->SetServer(edServer->text().trimmed());
    MyTransConnect->SetPort(port);
    // Login and password are taken exactly as typed, since a space can be part of them; the server
    // name is trimmed.
    MyTransConnect->SetUsername(edLogin->text());
    MyTransConnect->SetPassword(edPassword->text());
    if (!edCACert->text().trimmed().isEmpty()) {
        MyTransConnect->SSLOptions().Enabled = true;
        MyTransConnect->SSLOptions().CACert = edCACert->text().trimmed();
    }
    // Excluding user input lets the memo repaint while clicks and keys wait, so a second Ok cannot
    // start a run inside this one.
    const auto add = [this](const QString& line) {
        memoInfo->appendPlainText(line);
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
    QString message;
    // Override cursors stack, so each way out from here on must restore exactly once: the early
    // return does it itself, the other paths share the call after the catch.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        // Connected without a database, so that a missing one is named once, before the run.
        MyTransConnect->Open();
        TTransferDb transfer(FSession, MyTransConnect.get());
        const QString problem = transfer.TargetProblem(targetDb);
        if (!problem.isEmpty()) {
            MyTransConnect->Close();
            QApplication::restoreOverrideCursor();
            add(QStringLiteral("Error : ") + problem);
            return problem;
        }
        MyTransConnect->SetDatabase(targetDb);
        add(QStringLiteral("Connected to database ....... ") + edDatabase->text());
        add(QStringLiteral("Init export current database ....... ") + FSession->Database());
        transfer.OnLog = add;
        // The copy runs here: the window is repainted as it goes (at most every 50 ms).
        QElapsedTimer sincePaint;
        sincePaint.start();
        // Both progress callbacks copy this lambda but share the one timer by reference. With
        // calls at 10, 30 and 60 ms, the first two return at once and the third repaints and
        // restarts the clock.
        const auto keepPainted = [&sincePaint] {
            if (sincePaint.elapsed() < 50)
                return;
            QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            sincePaint.restart();
        };
        // Only %1 is replaced here; the bar itself fills in %p, so "orders" at 40 shows as
        // "Reading orders 40%".
        transfer.OnReading = [this, keepPainted](const QString& object, int percent) {
            prgrbar->setFormat(QStringLiteral("Reading %1 %p%").arg(object));
            prgrbar->setValue(percent);
            keepPainted();
        };
        // Then the bar follows what has been sent of what was read.
        transfer.OnStatement = [this, keepPainted](int percent) {
            prgrbar->setFormat(QStringLiteral("%p%"));
            prgrbar->setValue(percent);
            keepPainted();
        };
        TTransferChoice choice;
        choice.Tables = chkTransTables->isChecked();
        choice.Data = chkTransData->isChecked();
        choice.Views = chkTransView->isChecked();
        choice.Drop = chkDrop->isChecked();
        choice.Routines = chkStored->isChecked();
        // The ticked names are passed even when their kind is switched off in the choice. Objects
        // that fail come back as a list, while an exception ends the run in the catch below.
        const QStringList failures =
            transfer.Run(FSession->Database(), checkedItems(fraListView), checkedItems(fraStoredList), choice);
        // Drops any "Reading" caption still showing; the bar goes to 100 even when some objects
        // failed.
        prgrbar->setFormat(QStringLiteral("%p%"));
        prgrbar->setValue(100);
        add(QStringLiteral("Finish transfer database ....... ") + edDatabase->text());
        MyTransConnect->Close();
        add(QStringLiteral("Disconnect from database ....... ") + edDatabase->text());
        if (!failures.isEmpty())
            message = QStringLiteral("%1 object(s) failed:\n%2").arg(failures.size()).arg(failures.join(QLatin1Char('\n')));
    } catch (const std::exception& e) {
        // The bar keeps the value it had reached, and only its caption is reset.
        prgrbar->setFormat(QStringLiteral("%p%"));
        add(QStringLiteral("Error : ") + QString::fromUtf8(e.what()));
        message = QString::fromUtf8(e.what());
    }
    QApplication::restoreOverrideCursor();
    // Also reached after an exception, so the log then holds the error line. The memo is not
    // cleared between runs, so the text covers earlier runs of this dialog too.
    if (chklog->isChecked()) {
        // QSaveFile writes to a temporary file and replaces the old log only on commit, so an
        // interrupted write leaves the previous log whole.
        QSaveFile file(LogFile());
        if (file.open(QIODevice::WriteOnly)) {
            file.write(memoInfo->toPlainText().toUtf8());
            file.commit();
        }
    }
    return message;
}
