/*
 * Leads through four pages that compare the rows of paired tables in two databases, over two
 * connections, and then save, copy or apply the resulting script. A page whose Next needs the
 * worker thread is left in two passes: the first starts the work and keeps the page, then the
 * finish handler sets a one-shot flag and calls next(), which runs the page's check again and gets
 * through. The worker touches no widget: its callbacks write log, status and counters into FShared
 * under a lock, and a timer carries them to the widgets. FThread holds the worker the form is
 * waiting for, and FRun carries the comparison from the tables page to Finish.
 */
#include "sync/wizards/FormSynchronization.h"

#include "driver/DriverErrors.h"
#include "driver/MyConnection.h"
#include "editor/FrameecSQL.h"
#include "session/ConnectionProfiles.h"
#include "session/ErrorReport.h"
#include "sync/wizards/DataSyncRun.h"
#include "sync/wizards/SyncConnection.h"
#include "sync/wizards/SyncDefaultPair.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableWidget>
#include <QThread>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <utility>

namespace {

/// The longest script (in characters) the script view shows.
constexpr qint64 kLongestScriptShown = 4'000'000;

} // namespace

namespace {

// QWizard starts at the lowest page id and goes on to the next higher one, so the order of these
// values is the order of the pages. The connection page must stay the lowest, because "To Start
// Page" goes back until it reaches it.
enum { pgConnection, pgSides, pgTables, pgResult };

/// A cell editor that offers only the names of its column's list (an empty entry leaves the
/// row out).
class TTableNameDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Index 0 holds the source tables and index 1 the target tables, like the columns.
    // nextOnSides() replaces both lists when it builds the table; until then an editor offers just
    // the empty entry.
    QStringList Names[2];

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const override
    {
        auto* box = new QComboBox(parent);
        box->addItem(QString());
        box->addItems(Names[index.column() == 0 ? 0 : 1]);
        return box;
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        auto* box = static_cast<QComboBox*>(editor);
        // findText() gives -1 for a name that is not in the list, and max() turns that into 0, the
        // empty entry that createEditor() adds first.
        box->setCurrentIndex(std::max(0, box->findText(index.data().toString(), Qt::MatchExactly)));
    }
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override
    {
        model->setData(index, static_cast<QComboBox*>(editor)->currentText());
    }
};

/// Runs a step under the wait cursor; a driver error is reported and ends the step with false.
template <typename F>
bool underWaitCursor(F&& step)
{
    // Override cursors form a stack in Qt, so the one set here needs exactly one restore on each
    // way out below. The stack also lets steps nest: connectServer2() calls fillDatabases() from
    // inside its own step.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    bool ok = false;
    try {
        ok = step();
    } catch (const EDatabaseError& e) {
        // The cursor is restored before the report, so the message does not appear under the wait
        // cursor.
        QApplication::restoreOverrideCursor();
        ShowErrorReport(e.Message());
        return false;
    } catch (const std::exception& e) {
        QApplication::restoreOverrideCursor();
        ShowErrorReport(QString::fromUtf8(e.what()));
        return false;
    }
    QApplication::restoreOverrideCursor();
    return ok;
}

QString userAtServer(const TMyConnection& c)
{
    return c.Username() + QLatin1Char('@') + c.Server();
}

// Puts the edit and a browse button side by side. The layout makes the returned box the parent of
// the edit, whatever parent it was created with.
QWidget* fileEdit(QLineEdit* edit, const QString& filter, QWidget* parent)
{
    auto* box = new QWidget(parent);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    auto* browse = new QToolButton(box);
    browse->setText(QStringLiteral("..."));
    row->addWidget(edit, 1);
    row->addWidget(browse);
    QObject::connect(browse, &QToolButton::clicked, edit, [edit, filter] {
        const QString file = QFileDialog::getSaveFileName(edit, QString(), edit->text(), filter);
        // A cancelled dialog returns an empty name, which must not wipe the path already entered.
        if (!file.isEmpty())
            edit->setText(file);
    });
    return box;
}

} // namespace

TformSynchronization::TformSynchronization(QWidget* parent) : QWizard(parent)
{
    setObjectName(QStringLiteral("formSynchronization"));
    setWindowTitle(QStringLiteral("Database synchronization wizard"));
    setWizardStyle(QWizard::ModernStyle);
    setOptions(QWizard::HaveCustomButton1 | QWizard::HaveCustomButton2 | QWizard::NoBackButtonOnStartPage);
    setButtonText(QWizard::CustomButton1, QStringLiteral("To &Start Page"));
    setButtonText(QWizard::CustomButton2, QStringLiteral("To &Last Page"));
    setButtonText(QWizard::BackButton, QStringLiteral("< &Back"));
    setButtonText(QWizard::NextButton, QStringLiteral("&Next >"));
    setButtonText(QWizard::FinishButton, QStringLiteral("&Finish"));
    setButtonText(QWizard::CancelButton, QStringLiteral("Cancel"));
    setButtonLayout({QWizard::CustomButton1, QWizard::CustomButton2, QWizard::Stretch, QWizard::BackButton,
                     QWizard::NextButton, QWizard::FinishButton, QWizard::CancelButton});

    // The pages create the widgets that updateButtons() and flushWorkerOutput() use, so they are
    // built before the signal and the timer that call those methods are connected.
    setPage(pgConnection, createConnectionPage());
    setPage(pgSides, createSidesPage());
    setPage(pgTables, createTablesPage());
    setPage(pgResult, createResultPage());
    resize(900, 640);

    // No is the default button, so pressing Enter alone does not start an apply.
    ConfirmApply = [this](const QString& text) {
        return QMessageBox::question(this, windowTitle(), text, QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
            == QMessageBox::Yes;
    };
    ShowMessage = [this](const QString& text) { QMessageBox::information(this, windowTitle(), text); };

    connect(this, &QWizard::customButtonClicked, this, [this](int which) {
        // The page must not change under a running worker, because its finish handler calls next()
        // and counts on the page that started it.
        if (Busy())
            return;
        // Going back step by step leaves each page in between as the Back button would. An id of
        // -1 means that no page is current, and it ends the loop too.
        if (which == QWizard::CustomButton1)
            while (currentId() != pgConnection && currentId() != -1)
                back();
        else if (which == QWizard::CustomButton2 && currentId() == pgTables && FRun) {
            FCompareDone = true;  // the last comparison's result, without running it again
            next();
        }
    });
    connect(this, &QWizard::currentIdChanged, this, [this] { updateButtons(); });

    FPoll = new QTimer(this);
    // The widgets are refreshed at most ten times a second, however often the worker reports.
    FPoll->setInterval(100);
    connect(FPoll, &QTimer::timeout, this, [this] { flushWorkerOutput(); });
    chkUseConnection->setFocus();
}

// A comparison or an apply reads FCancel and writes to FShared, both members of the form, so it is
// asked to stop and waited for before the members go. An apply gets CancelApply() in addition to
// the flag. A server trial released by reject() is no longer in FThread and is not waited for.
TformSynchronization::~TformSynchronization()
{
    FCancel = true;
    if (FThread && FApplying)
        FRun->CancelApply();
    if (FThread) {
        FThread->wait();
        delete FThread;
    }
}

// --- pages ------------------------------------------------------------------------------------

QWizardPage* TformSynchronization::createConnectionPage()
{
    auto* page = new TDataSyncPage(this);
    page->setTitle(QStringLiteral("Data synchronization wizard"));
    page->setSubTitle(QStringLiteral("Synchronization server source"));
    auto* layout = new QVBoxLayout(page);
    chkUseConnection = new QCheckBox(QStringLiteral("Copy existing connection"), page);
    chkUseConnection->setObjectName(QStringLiteral("chkUseConnection"));
    layout->addWidget(chkUseConnection);
    auto* group = new QGroupBox(QStringLiteral("Server 2"), page);
    auto* form = new QFormLayout(group);
    auto edit = [&](QLineEdit*& e, const char* name, const QString& caption) {
        e = new QLineEdit(group);
        e->setObjectName(QString::fromLatin1(name));
        form->addRow(caption, e);
    };
    edit(edUsername, "edUsername", QStringLiteral("Username"));
    edit(edPassword, "edPassword", QStringLiteral("Password"));
    edit(edServer, "edServer", QStringLiteral("Server"));
    edit(edPort, "edPort", QStringLiteral("Port"));
    edPassword->setEchoMode(QLineEdit::Password);
    edPort->setText(QStringLiteral("3306"));
    layout->addWidget(group);
    layout->addStretch();
    lblConnecting = new QLabel(page);
    lblConnecting->setObjectName(QStringLiteral("lblConnecting"));
    layout->addWidget(lblConnecting);
    // A copied connection does not use the login fields, and nextOnConnection() skips their checks
    // in that case.
    connect(chkUseConnection, &QCheckBox::toggled, group, [group](bool copy) { group->setEnabled(!copy); });
    page->Validate = [this] { return nextOnConnection(); };
    return page;
}

QWizardPage* TformSynchronization::createSidesPage()
{
    auto* page = new TDataSyncPage(this);
    page->setTitle(QStringLiteral("Source and target"));
    page->setSubTitle(QStringLiteral("Define the source and target servers"));
    auto* layout = new QVBoxLayout(page);
    auto side = [&](const QString& caption, QComboBox*& server, const char* serverName, QComboBox*& db, const char* dbName) {
        auto* group = new QGroupBox(caption, page);
        auto* form = new QFormLayout(group);
        server = new QComboBox(group);
        server->setObjectName(QString::fromLatin1(serverName));
        db = new QComboBox(group);
        db->setObjectName(QString::fromLatin1(dbName));
        form->addRow(QStringLiteral("Server"), server);
        form->addRow(QStringLiteral("Database"), db);
        layout->addWidget(group);
    };
    side(QStringLiteral("Source"), coboServerSource, "coboServerSource", coboDatabaseSource, "coboDatabaseSource");
    side(QStringLiteral("Target"), coboServerTarget, "coboServerTarget", coboDatabaseTarget, "coboDatabaseTarget");
    auto* options = new QGroupBox(QStringLiteral("Options"), page);
    auto* row = new QVBoxLayout(options);
    chkAutoSelect = new QCheckBox(QStringLiteral("Auto select tables"), options);
    chkAutoSelect->setObjectName(QStringLiteral("chkAutoSelect"));
    chkAutoSelect->setChecked(true);
    cxchkCaseSensitive = new QCheckBox(QStringLiteral("Case sensitive"), options);
    cxchkCaseSensitive->setObjectName(QStringLiteral("cxchkCaseSensitive"));
    cxchkCaseSensitive->setChecked(true);
    cxchkCaseSensitive->setToolTip(QStringLiteral("Pair tables only when their names match in letter case too"));
    row->addWidget(chkAutoSelect);
    row->addWidget(cxchkCaseSensitive);
    layout->addWidget(options);
    layout->addStretch();
    // The database lists follow the server chosen on each side.
    connect(coboServerSource, &QComboBox::currentIndexChanged, this,
            [this] { fillDatabases(coboServerSource, coboDatabaseSource, false); });
    connect(coboServerTarget, &QComboBox::currentIndexChanged, this,
            [this] { fillDatabases(coboServerTarget, coboDatabaseTarget, true); });
    page->Validate = [this] { return nextOnSides(); };
    return page;
}

QWizardPage* TformSynchronization::createTablesPage()
{
    auto* page = new TDataSyncPage(this);
    page->setTitle(QStringLiteral("Tables synchronization"));
    page->setSubTitle(QStringLiteral("Choose the tables to data synchronization"));
    auto* layout = new QVBoxLayout(page);
    cxtrTables = new QTableWidget(0, 2, page);
    cxtrTables->setObjectName(QStringLiteral("cxtrTables"));
    cxtrTables->setHorizontalHeaderLabels({QStringLiteral("Tables Source"), QStringLiteral("Tables Target")});
    cxtrTables->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    // A view does not own its delegate, so the table is made the parent to have it deleted.
    // nextOnSides() casts the table's delegate back to this class with static_cast, so no delegate
    // of another type may be installed.
    cxtrTables->setItemDelegate(new TTableNameDelegate(cxtrTables));
    cxtrTables->setEditTriggers(QAbstractItemView::AllEditTriggers);
    cxtrTables->setShowGrid(true);
    layout->addWidget(cxtrTables, 1);
    auto bar = [&](QProgressBar*& pb, const char* name, const QString& caption) {
        auto* row = new QHBoxLayout;
        auto* label = new QLabel(caption, page);
        label->setMinimumWidth(110);
        pb = new QProgressBar(page);
        pb->setObjectName(QString::fromLatin1(name));
        pb->setValue(0);
        row->addWidget(label);
        row->addWidget(pb, 1);
        layout->addLayout(row);
    };
    bar(pbSource, "pbSource", QStringLiteral("Source process"));
    bar(pbTarget, "pbTarget", QStringLiteral("Target process"));
    lblStatus = new QLabel(page);
    lblStatus->setObjectName(QStringLiteral("lblStatus"));
    layout->addWidget(lblStatus);
    page->Validate = [this] { return nextOnTables(); };
    return page;
}

QWizardPage* TformSynchronization::createResultPage()
{
    auto* page = new TDataSyncPage(this);
    page->setTitle(QStringLiteral("Synchronization SQL"));
    page->setSubTitle(QStringLiteral("result of the synchronization process"));
    page->setFinalPage(true);
    auto* layout = new QVBoxLayout(page);
    auto* top = new QHBoxLayout;
    auto* checks = new QVBoxLayout;
    auto check = [&](QCheckBox*& c, const char* name, const QString& caption) {
        c = new QCheckBox(caption, page);
        c->setObjectName(QString::fromLatin1(name));
        checks->addWidget(c);
    };
    check(chkApply, "chkApply", QStringLiteral("Apply immediately"));
    check(chksaveResult, "chksaveResult", QStringLiteral("Save the results"));
    check(chkCopyClbrd, "chkCopyClbrd", QStringLiteral("Copy to clipboard"));
    top->addLayout(checks);
    auto* files = new QFormLayout;
    fiedResult = new QLineEdit(page);
    fiedResult->setObjectName(QStringLiteral("fiedResult"));
    fiedLog = new QLineEdit(page);
    fiedLog->setObjectName(QStringLiteral("fiedLog"));
    files->addRow(QStringLiteral("Result file"),
                  fileEdit(fiedResult, QStringLiteral("SQL files (*.sql);;TEXT files (*.txt);;All files (*.*)"), page));
    files->addRow(QStringLiteral("Log file"), fileEdit(fiedLog, QStringLiteral("TEXT files (*.txt);;All files (*.*)"), page));
    top->addLayout(files, 1);
    layout->addLayout(top);
    lblApply = new QLabel(page);
    lblApply->setObjectName(QStringLiteral("lblApply"));
    lblApply->setWordWrap(true);
    layout->addWidget(lblApply);

    pcResult = new QTabWidget(page);
    pcResult->setObjectName(QStringLiteral("pcResult"));
    pcResult->setTabPosition(QTabWidget::South);
    fraSourceSQL = new TframeecSQL(pcResult);
    fraSourceSQL->setObjectName(QStringLiteral("fraSourceSQL"));
    fraSourceSQL->SyntAnalyzer->setLanguageName(QStringLiteral("MySQL SQL"));
    fraSourceSQL->InitEditorCharset();
    fraSourceSQL->SynecSQL->setReadOnly(true);
    cxtrStatistics = new QTreeWidget(pcResult);
    cxtrStatistics->setObjectName(QStringLiteral("cxtrStatistics"));
    cxtrStatistics->setRootIsDecorated(false);
    cxtrStatistics->setHeaderLabels({QStringLiteral("Table name"), QStringLiteral("Insert"), QStringLiteral("Delete"),
                                     QStringLiteral("Update"), QStringLiteral("Status")});
    cxtrStatistics->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    fraLogSQL = new TframeecSQL(pcResult);
    fraLogSQL->setObjectName(QStringLiteral("fraLogSQL"));
    fraLogSQL->SyntAnalyzer->setLanguageName(QStringLiteral("MySQL SQL"));
    fraLogSQL->SynecSQL->setReadOnly(true);
    pcResult->addTab(fraSourceSQL, QStringLiteral("&Source"));
    pcResult->addTab(cxtrStatistics, QStringLiteral("Summary"));
    pcResult->addTab(fraLogSQL, QStringLiteral("&Log"));
    layout->addWidget(pcResult, 1);
    // Clears the bars of the last run, but leaves them alone while a worker is still reporting
    // progress.
    page->Cleanup = [this] {
        if (!Busy())
            resetProgress();
    };
    return page;
}

// --- Next on each page -----------------------------------------------------------------------

TMyConnection* TformSynchronization::connectionOf(int serverEntry) const
{
    // The argument is the index of a server box as connectServer2() fills it. 0 is the main
    // session; any other value, even the -1 of an empty box, means the second connection, which is
    // null as long as FSessionServer2 does not exist. The caller does not own the result.
    if (serverEntry == 0)
        return FSession;
    return FSessionServer2 ? FSessionServer2->Connection() : nullptr;
}

// Returns true to leave the page. A copy of the main session is opened directly, on the GUI
// thread; a typed login is checked, then tried on the worker, and opened after a trial without an
// error.
bool TformSynchronization::nextOnConnection()
{
    const bool copy = chkUseConnection->isChecked();
    int port = 0;
    if (!copy) {
        // An empty password is allowed: password-less and socket accounts.
        if (edUsername->text().isEmpty()) {
            ShowErrorReport(QStringLiteral("Missing username"));
            return false;
        }
        if (edServer->text().isEmpty()) {
            ShowErrorReport(QStringLiteral("Missing server"));
            return false;
        }
        if (edPort->text().trimmed().isEmpty()) {
            ShowErrorReport(QStringLiteral("Missing port"));
            return false;
        }
        bool number = false;
        // Text such as 33x6 leaves number false, and so does a value beyond the int range. 70000
        // converts but fails the upper bound.
        port = edPort->text().trimmed().toInt(&number);
        if (!number || port < 1 || port > 65535) {
            ShowErrorReport(QStringLiteral("The port must be a number from 1 to 65535: ") + edPort->text());
            return false;
        }
    }
    // Both ways need the main session: a copy is made from it, and a typed login takes over its
    // character set.
    if (!FSession || !FSession->Connected()) {
        ShowErrorReport(QStringLiteral("The main session is not connected."));
        return false;
    }
    // Set by the trial's finish handler just before it calls next(), so this is the second pass.
    // The flag is used up here, and a later Next on this page tries the server again.
    if (FServerAnswered) {
        FServerAnswered = false;
        return true;
    }
    if (copy)
        return connectServer2(nullptr);
    if (Busy())
        return false;
    // The server is tried on the worker first: an address that does not answer keeps the
    // window responsive for as long as the connection's timeout.
    const TConnectionProfile p = TSyncConnection::LoginProfile(edUsername->text(), edPassword->text(), edServer->text(),
                                                               port, FSession->Options().Charset);
    // Shared by the worker and the finish handler. The worker's function holds its own copies of
    // the profile and of this pointer and no pointer to the form, so a trial given up by reject()
    // can run to its end and still has a place to write its error.
    auto why = std::make_shared<QString>();
    lblConnecting->setText(QStringLiteral("Connecting to %1:%2...").arg(p.Server, p.Port));
    FTryingServer = true;
    startWorker([p, why] { TSyncConnection::Probe(p, why.get()); },
                [this, p, why] {
                    FTryingServer = false;
                    lblConnecting->clear();
                    if (!why->isEmpty()) {
                        ShowErrorReport(*why);
                        return;
                    }
                    // The trial hands back nothing but an error text; the connection the wizard
                    // works with is opened here. If that fails, the flag stays off and the page
                    // stays.
                    if (connectServer2(&p)) {
                        FServerAnswered = true;
                        next();
                    }
                });
    return false;  // the page changes when the server has answered
}

// A null login asks for a copy of the main session. The TSyncConnection object is created at the
// first call and used again for later attempts, so going back and choosing another server does not
// need a new one.
bool TformSynchronization::connectServer2(const TConnectionProfile* login)
{
    const bool copy = !login;
    return underWaitCursor([&] {
        if (!FSessionServer2)
            FSessionServer2 = std::make_unique<TSyncConnection>();
        QString why;
        bool ok;
        if (copy)
            ok = FSessionServer2->CopyExisting(*FSession, FConnector, &why);
        else
            ok = FSessionServer2->Connect(*login);
        if (!ok) {
            if (!why.isEmpty())
                ShowErrorReport(why);
            return false;
        }
        const QStringList entries = {
            QStringLiteral("Server Connection1:") + userAtServer(*FSession),
            (copy ? QStringLiteral("Copy Connection:") : QStringLiteral("Server Connection2:"))
                + userAtServer(*FSessionServer2->Connection())};
        // clear() and addItems() change the current index, and each change would run
        // fillDatabases() while the boxes are half filled. The signals are therefore blocked while
        // the entries are replaced.
        for (QComboBox* box : {coboServerSource, coboServerTarget}) {
            const QSignalBlocker block(box);
            box->clear();
            box->addItems(entries);
        }
        // The source box may already stand on 0 and then sends no signal, so both database lists
        // are filled explicitly below. The source goes first: fillDatabases() looks at the
        // database chosen on the other side, so the target's proposal can avoid the source's new
        // one.
        coboServerSource->setCurrentIndex(0);
        coboServerTarget->setCurrentIndex(1);
        coboDatabaseTarget->clear(); // what it held names the former second server
        fillDatabases(coboServerSource, coboDatabaseSource, false);
        fillDatabases(coboServerTarget, coboDatabaseTarget, true);
        return true;
    });
}

// Runs for both sides after a connect and again when a server box changes. The list is emptied
// first, so a missing or closed connection, or a driver error while reading the names, leaves it
// empty, and nextOnSides() then refuses to go on.
void TformSynchronization::fillDatabases(QComboBox* server, QComboBox* databases, bool targetSide)
{
    databases->clear();
    TMyConnection* conn = connectionOf(server->currentIndex());
    if (!conn || !conn->Connected())
        return;
    underWaitCursor([&] {
        QStringList names = conn->GetDatabaseNames();
        if (targetSide)
            names = TSyncConnection::TargetDatabases(names);  // system schemas are never changed
        databases->addItems(names);
        // Never proposed: a system schema, or the database the other side has on the same server.
        QComboBox* otherServer = targetSide ? coboServerSource : coboServerTarget;
        QComboBox* otherList = targetSide ? coboDatabaseSource : coboDatabaseTarget;
        // Two entries can lead to the same server, as a copied connection does. Just in that case
        // the other side's database is passed to Choose() to be avoided; on two different servers
        // a database named shop on both sides is a normal pair, so an empty name is passed.
        const bool same = otherServer->currentIndex() >= 0
            && TSyncDefaultPair::SameServer(conn, connectionOf(otherServer->currentIndex()));
        databases->setCurrentIndex(TSyncDefaultPair::Choose(names, same ? otherList->currentText() : QString()));
        return true;
    });
}

bool TformSynchronization::nextOnSides()
{
    // The same entry on both sides would mean one connection for both. Two databases of one server
    // can still be compared, by way of "Copy existing connection", which gives that server a
    // second entry.
    if (coboServerSource->currentIndex() == coboServerTarget->currentIndex()) {
        ShowMessage(QStringLiteral("Change the server connection"));
        return false;
    }
    if (coboDatabaseSource->currentText().isEmpty() || coboDatabaseTarget->currentText().isEmpty()) {
        ShowErrorReport(QStringLiteral("Choose a source and a target database."));
        return false;
    }
    resetProgress();
    return underWaitCursor([&] {
        TMyConnection* source = connectionOf(coboServerSource->currentIndex());
        TMyConnection* target = connectionOf(coboServerTarget->currentIndex());
        const QString sourceDb = coboDatabaseSource->currentText(), targetDb = coboDatabaseTarget->currentText();
        const QStringList sourceTables = TDataSyncRun::BaseTables(source, sourceDb);
        const QStringList targetTables = TDataSyncRun::BaseTables(target, targetDb);
        auto* delegate = static_cast<TTableNameDelegate*>(cxtrTables->itemDelegate());
        delegate->Names[0] = sourceTables;
        delegate->Names[1] = targetTables;
        cxtrTables->clearContents();
        // One row for each source table, with an item in every cell, because item() is null where
        // none was set and the pairing below writes through it. For the same reason PairTables()
        // must not return more pairs than there are source tables.
        cxtrTables->setRowCount(int(sourceTables.size()));
        for (int r = 0; r < cxtrTables->rowCount(); ++r)
            for (int c = 0; c < 2; ++c)
                cxtrTables->setItem(r, c, new QTableWidgetItem);
        cxtrTables->setHorizontalHeaderLabels(
            {QStringLiteral("Tables source (") + sourceDb + QLatin1Char(':') + source->Server() + QLatin1Char(')'),
             QStringLiteral("Tables target (") + targetDb + QLatin1Char(':') + target->Server() + QLatin1Char(')')});
        if (chkAutoSelect->isChecked()) {
            // The last argument is the reverse of the check box: with "Case sensitive" off it is
            // true, and names that differ only in letter case may pair.
            const auto pairs = TDataSyncRun::PairTables(sourceTables, targetTables, !cxchkCaseSensitive->isChecked());
            for (int r = 0; r < pairs.size(); ++r) {
                cxtrTables->item(r, 0)->setText(pairs[r].first);
                cxtrTables->item(r, 1)->setText(pairs[r].second);
            }
        }
        // The former run belongs to the former choice of databases. Without a run "To Last Page"
        // stays disabled, and with the flag off Next has to compare.
        FRun.reset();
        FCompareDone = false;
        return true;
    });
}

bool TformSynchronization::nextOnTables()
{
    if (Busy())
        return false;
    // Set by a successful comparison or by "To Last Page". It is used up here, so the next press
    // of Next on this page compares again with the pairs as they stand then.
    if (FCompareDone) {
        FCompareDone = false;
        return true;
    }
    startCompare();
    return false;  // the page changes when the comparison has finished
}

// --- the worker -----------------------------------------------------------------------------

void TformSynchronization::startWorker(std::function<void()> work, std::function<void()> done)
{
    // work runs on the new thread; done runs on the form's thread, because the finished signal is
    // queued to it. Callers set their own state, such as FApplying or FTryingServer, before the
    // call, since work may begin at once. FCancel is cleared at the start and not at the end, so a
    // finish handler can still see whether its run was cancelled.
    FCancel = false;
    FThread = QThread::create(std::move(work));
    FThread->setObjectName(QStringLiteral("Data synchronization"));
    connect(FThread, &QThread::finished, this, [this, done, thread = FThread] {
        if (thread != FThread)
            return;  // a server trial given up on: it ends by itself
        // The finished signal is sent while the thread is still winding up, so wait() has to come
        // before the delete. FThread is cleared before done(), since done() may call next(), and
        // nextOnTables() refuses while the form is busy.
        FThread->wait();
        delete FThread;
        FThread = nullptr;
        FPoll->stop();
        // Fetches what the worker wrote after the last tick. It comes before done(), so a closing
        // text such as "Compared 12 table pairs." is not overwritten by the last progress text.
        flushWorkerOutput();
        done();
        updateButtons();
    });
    FPoll->start();
    FThread->start();
    updateButtons();
}

void TformSynchronization::flushWorkerOutput()
{
    QStringList lines;
    QString status;
    qint64 s, sm, t, tm;
    {
        // The lock covers just the copying, so the worker's callbacks do not wait for the widgets
        // to be updated. The swap leaves the shared log empty, and each line is shown once.
        std::lock_guard guard(FShared.lock);
        lines.swap(FShared.log);
        status = FShared.status;
        s = FShared.source, sm = FShared.sourceMax, t = FShared.target, tm = FShared.targetMax;
    }
    appendLog(lines);
    // Once the worker has ended, lblApply is left to the finish handlers. An empty status keeps
    // the text that startApply() has set.
    if (currentId() == pgResult) {
        if (Busy() && !status.isEmpty())
            lblApply->setText(status);
    } else {
        lblStatus->setText(status);
    }
    auto show = [](QProgressBar* pb, qint64 v, qint64 m) {
        // Row counts may pass the bar's int range: shown in thousandths of the maximum.
        pb->setMaximum(1000);
        // For example, 3,000,000,000 of 4,000,000,000 gives 750, although neither number fits an
        // int. A maximum of 0, as after resetProgress(), gives an empty bar and avoids a division
        // by zero.
        pb->setValue(m > 0 ? int(v * 1000 / m) : 0);
    };
    show(pbSource, s, sm);
    show(pbTarget, t, tm);
}

void TformSynchronization::appendLog(const QStringList& lines)
{
    if (lines.isEmpty())
        return;
    TSynMemo* memo = fraLogSQL->SynecSQL;
    // The line break goes in front of the new lines, and is left out for an empty log so that it
    // does not begin with a blank line.
    memo->append((memo->text().isEmpty() ? QString() : QStringLiteral("\n")) + lines.join(QLatin1Char('\n')));
    memo->setCursorPosition(memo->lines() - 1, 0);
    memo->ensureCursorVisible();
}

void TformSynchronization::resetProgress()
{
    // The shared counters are cleared together with the bars; otherwise the next tick would paint
    // the old values again.
    std::lock_guard guard(FShared.lock);
    FShared.source = FShared.sourceMax = FShared.target = FShared.targetMax = 0;
    pbSource->setValue(0);
    pbTarget->setValue(0);
}

void TformSynchronization::updateButtons()
{
    // Called when the page changes and when a worker starts, ends or is given up. Cancel is not
    // touched, as it is the way to stop a running worker.
    const bool busy = Busy();
    const int page = currentId();
    if (QAbstractButton* b = button(QWizard::BackButton))
        b->setEnabled(!busy);
    if (QAbstractButton* b = button(QWizard::NextButton))
        b->setEnabled(!busy);
    if (QAbstractButton* b = button(QWizard::FinishButton))
        b->setEnabled(!busy);
    // The result page shows only Back, Finish and Cancel.
    if (QAbstractButton* b = button(QWizard::CustomButton1)) {
        b->setEnabled(!busy && page != pgConnection);
        b->setVisible(page != pgResult);
    }
    if (QAbstractButton* b = button(QWizard::CustomButton2)) {
        // Needs a run that has been kept. Going back from the result page keeps it, while
        // nextOnSides() and a failed or cancelled comparison drop it.
        b->setEnabled(!busy && page == pgTables && FRun && !FRun->Pairs().isEmpty());
        b->setVisible(page != pgResult);
    }
    // The worker has its own copy of the pairs, so an edit made during a run would not reach it.
    cxtrTables->setEnabled(!busy);
}

// --- comparing --------------------------------------------------------------------------------

void TformSynchronization::startCompare()
{
    // A row without a source name is left out, whatever its target cell holds. A row with just a
    // source name goes to the run with an empty target name. If no row is left, no worker starts
    // and the tables page stays.
    QList<QPair<QString, QString>> pairs;
    for (int r = 0; r < cxtrTables->rowCount(); ++r) {
        const QString source = cxtrTables->item(r, 0) ? cxtrTables->item(r, 0)->text() : QString();
        if (!source.isEmpty())
            pairs.append({source, cxtrTables->item(r, 1) ? cxtrTables->item(r, 1)->text() : QString()});
    }
    if (pairs.isEmpty()) {
        ShowMessage(QStringLiteral("Choose at least one table pair."));
        return;
    }
    TMyConnection* source = connectionOf(coboServerSource->currentIndex());
    TMyConnection* target = connectionOf(coboServerTarget->currentIndex());
    FRun = std::make_unique<TDataSyncRun>(*source, coboDatabaseSource->currentText(), *target,
                                          coboDatabaseTarget->currentText());
    // Keeps the server's text from the time of the comparison; the result page and the question
    // before an apply show it.
    FTargetServer = coboServerTarget->currentText();
    resetProgress();
    TDataSyncRun* run = FRun.get();
    // The four callbacks stay set on the run, so they serve a later Apply() as well as this
    // Compare(). They may do no more than fill FShared under its lock, because they run outside
    // the GUI thread.
    run->OnLog = [this](const QString& line) {
        std::lock_guard guard(FShared.lock);
        FShared.log << line;
    };
    // index counts from 0: index 0 of 12 with the caption orders reads "Comparing 1 of 12:
    // orders". The counters return to zero so that a pair does not begin with the bars of the one
    // before it.
    run->OnPair = [this](int index, int count, const QString& caption) {
        std::lock_guard guard(FShared.lock);
        FShared.status = QStringLiteral("%1 %2 of %3: %4")
                             .arg(FApplying ? QStringLiteral("Applying") : QStringLiteral("Comparing"))
                             .arg(index + 1).arg(count).arg(caption);
        FShared.source = FShared.sourceMax = FShared.target = FShared.targetMax = 0;
    };
    run->OnSourceProgress = [this](qint64 v, qint64 m) {
        std::lock_guard guard(FShared.lock);
        FShared.source = v, FShared.sourceMax = m;
    };
    run->OnTargetProgress = [this](qint64 v, qint64 m) {
        std::lock_guard guard(FShared.lock);
        FShared.target = v, FShared.targetMax = m;
    };
    // OnPair reads this on the worker to choose its wording, so it is set before the worker
    // starts.
    FApplying = false;
    // Shared pointers, because this method returns long before the worker ends. The worker writes
    // both values and the finish handler reads them after the thread has ended, so they need no
    // lock.
    auto ok = std::make_shared<bool>(false);
    auto error = std::make_shared<QString>();
    startWorker([run, pairs, ok, error, this] { *ok = run->Compare(pairs, FCancel, error.get()); },
                [this, ok, error] { compareFinished(*ok, *error); });
}

// Ends a comparison on the GUI thread. A failed or cancelled one drops the run and stays on the
// tables page; a successful one fills the result page completely and then moves to it.
void TformSynchronization::compareFinished(bool ok, const QString& error)
{
    if (!ok) {
        // The flag still belongs to this run, since it is cleared only when the next worker
        // starts. A cancel was the user's wish and gets a line of text instead of an error report.
        const bool cancelled = FCancel;
        FRun.reset();
        lblStatus->setText(cancelled ? QStringLiteral("The comparison was cancelled.") : QString());
        if (!cancelled)
            ShowErrorReport(error);
        return;
    }
    lblStatus->setText(QStringLiteral("Compared %1 table pairs.").arg(FRun->Pairs().size()));
    // Read-only: what is saved, copied and applied is the comparison's own script, which stays
    // in temporary files; a script too long to show is saved and applied all the same.
    const qint64 length = FRun->ScriptLength();
    // Exactly 4,000,000 characters are still shown. For a longer script Script() is not called
    // here, so the whole text is not fetched just to be replaced by the note.
    const QString script = length <= kLongestScriptShown
        ? FRun->Script()
        : QStringLiteral("/* The script has %1 characters, too many to show here. It is saved and applied whole. */\n")
              .arg(length);
    fraSourceSQL->SynecSQL->setReadOnly(false);
    fraSourceSQL->SynecSQL->SetText(script, false);
    fraSourceSQL->SynecSQL->setReadOnly(true);
    cxtrStatistics->clear();
    for (const TDataSyncPair& p : FRun->Pairs()) {
        auto* item = new QTreeWidgetItem(cxtrStatistics, {p.Caption(), QString::number(p.Inserted), QString::number(p.Deleted),
                                                          QString::number(p.Updated), p.Ok ? QStringLiteral("OK") : p.Error});
        for (int c = 1; c <= 3; ++c)
            item->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
    }
    // The wizard's own files in the per-user data folder; the result file is the user's choice.
    QString why;
    // A failed write is logged and does not stop the wizard, because saving, copying and applying
    // work from the run itself. The || ends at the first failure: if the summary cannot be
    // written, the script file is not tried, and why holds the first error.
    if (!TDataSyncRun::WriteTextFile(TDataSyncRun::WizardFile(QStringLiteral("Summary.txt")), FRun->SummaryText(), &why)
        || !FRun->WriteScript(TDataSyncRun::WizardFile(QStringLiteral("resultscript.sql")), &why))
        appendLog({why});
    fiedResult->setText(TDataSyncRun::DefaultResultFile(FRun->SourceDatabase()));
    fiedLog->setText(TDataSyncRun::WizardFile(QStringLiteral("Log.txt")));
    const bool canApply = FRun->CanApply();
    // This also makes the box usable again after a failed apply has disabled it. The box is
    // unticked here when nothing can be applied, but it is not ticked for the user.
    chkApply->setEnabled(canApply);
    if (!canApply)
        chkApply->setChecked(false);
    lblApply->setText(FRun->HasErrors()
                          ? QStringLiteral("Apply immediately is not offered: a table pair reported an error (see Summary and Log).")
                          : canApply ? QStringLiteral("The script changes database %1 on %2.").arg(FRun->TargetDatabase(), FTargetServer)
                                     : QStringLiteral("There are no differences."));
    // The flag has to be set first: next() asks nextOnTables() at once, which would otherwise
    // start the comparison again.
    FCompareDone = true;
    next();
}

// --- Finish -----------------------------------------------------------------------------------

void TformSynchronization::accept()
{
    // Does what is ticked and then closes the wizard. When an apply is started, the dialog stays
    // open, and the finish handler in startApply() closes it after success.
    if (Busy() || currentId() != pgResult || !FRun)
        return;
    // Saving and copying come before the apply, so a file that cannot be written ends Finish while
    // the target is still unchanged.
    const bool saved = underWaitCursor([&] {
        if (chksaveResult->isChecked()) {
            QString why;
            if (!FRun->WriteScript(fiedResult->text(), &why)
                || !TDataSyncRun::WriteTextFile(fiedLog->text(), fraLogSQL->SynecSQL->Text(), &why)) {
                ShowErrorReport(why);
                return false;
            }
        }
        if (chkCopyClbrd->isChecked())
            QApplication::clipboard()->setText(FRun->Script());
        return true;
    });
    if (!saved)
        return;
    // A declined question leads back to the result page with the run intact, so Finish can be
    // pressed again; files saved above stay as written.
    if (chkApply->isChecked() && chkApply->isEnabled() && FRun->CanApply()) {
        if (!ConfirmApply(FRun->ApplyConfirmationText(FTargetServer)))
            return;
        startApply();
        return;
    }
    QWizard::accept();
}

void TformSynchronization::startApply()
{
    TDataSyncRun* run = FRun.get();
    auto result = std::make_shared<TDataSyncApplyResult>();
    FApplying = true;
    {
        // The comparison's last status is still stored here, and the timer would put something
        // like "Comparing 12 of 12" over the text set below. flushWorkerOutput() skips an empty
        // status.
        std::lock_guard guard(FShared.lock);
        FShared.status.clear();
    }
    // Called before the worker exists, so a Cancel pressed right after the start already finds
    // this step done.
    run->PrepareCancel();
    lblApply->setText(QStringLiteral("Applying the script..."));
    startWorker([run, result, this] { *result = run->Apply(FCancel); },
                [this, result] {
                    appendLog(result->Report().split(QLatin1Char('\n')));
                    if (result->Ok) {
                        QWizard::accept();
                        return;
                    }
                    // The script fits the target as it was when compared, which may no longer hold
                    // after a failed attempt. Only compareFinished() enables the box again, so a
                    // new comparison has to come first.
                    chkApply->setChecked(false);
                    chkApply->setEnabled(false);
                    lblApply->setText(QStringLiteral("Compare again before another apply."));
                    pcResult->setCurrentWidget(fraLogSQL);
                    ShowMessage(result->Report());
                });
}

// Cancel, Escape and closing the window arrive here. A server trial is let go and the page stays,
// other work is asked to stop and the dialog stays, and an idle wizard closes.
void TformSynchronization::reject()
{
    if (Busy() && FTryingServer) {
        // The page is usable again at once.
        TSyncConnection::LeaveTrialToEnd(std::exchange(FThread, nullptr));
        // FThread is already empty at this point, so the released thread's finish handler sees a
        // different pointer and returns before its clean-up. The flag, the timer, the label and
        // the buttons are therefore put right here.
        FTryingServer = false;
        FPoll->stop();
        lblConnecting->clear();
        updateButtons();
        return;
    }
    if (Busy()) {
        // Cancel asks the worker to stop; the window closes only when nothing runs.
        FCancel = true;
        if (FApplying)
            FRun->CancelApply();  // the pair in progress is rolled back by the server
        // The shared status is changed along with the label, because on the result page the next
        // tick would write the old progress text over it. On the tables page the timer brings this
        // text to lblStatus.
        std::lock_guard guard(FShared.lock);
        FShared.status = QStringLiteral("Cancelling...");
        lblApply->setText(QStringLiteral("Cancelling..."));
        return;
    }
    QWizard::reject();
}
