/*
 * Runs a five-page dialog that compares two database structures, each read from a live server or
 * from a script file, and then shows, saves or applies the resulting SQL. Pages 0 to 2 settle the
 * mode, the second connection and the two sides; page 3 starts the comparison and page 4 presents
 * its outcome. Server trials, comparisons and applies go through startWorker, which runs the work
 * on a thread and calls a completion callback on the window's thread. The worker's log and
 * progress pass through mutex-guarded fields that a timer drains into the widgets. The run and the
 * copied target settings stay alive after a comparison, because an apply works from both.
 */
#include "sync/wizards/FormSchemaCompare.h"

#include "driver/MyConnection.h"
#include "editor/FrameecSQL.h"
#include "platform/AppPaths.h"
#include "session/ConnectionProfiles.h"
#include "session/ErrorReport.h"
#include "sync/engine/CustomSQLExec.h"
#include "sync/wizards/SyncConnection.h"
#include "sync/wizards/SyncDefaultPair.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QThread>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <utility>

namespace {

// Qt splits a filter string at each double semicolon and takes the patterns from the parentheses,
// so a new entry has to keep that form.
const char* const kScriptFilter = "SQL files (*.sql);;TEXT files (*.txt);;All files (*)";
const char* const kLogFilter = "TEXT files (*.txt);;All files (*)";

/// The wizard's files live in their own folder of the per-user data folder.
QString structureFile(const QString& name)
{
    // The name is appended to a relative folder: "Log.txt" asks AppPaths for
    // "sync/structure/Log.txt".
    return AppPaths::userFile(QStringLiteral("sync/structure/") + name);
}

// Both members point at string literals, so nobody has to free them.
struct PageText {
    const char* title;
    const char* subtitle;
};
// Indexed by page number, so the order must match the order in which buildPages adds the pages.
// The route list is built from the same titles, and setPage relies on its row i standing for page
// i.
const PageText kPages[] = {
    {"Schema synchronization wizard", "Select the schema synchronization type"},
    {"Database server connection", "Define the second connection "},
    {"Source and target", "Define the source and target servers"},
    {"Comparison options", "Choose the options to the database comparison"},
    {"Synchronization SQL", "Result of the comparison process"},
};

/// A wait cursor for the length of a scope.
struct WaitCursor {
    // Qt keeps override cursors on a stack, so each push needs exactly one pop. Tying the pair to
    // a scope keeps it balanced on early returns and exceptions, and lets nested scopes work, as
    // when nextOnPage0 calls fillDatabases.
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

/// Replaces a view's text (a read-only memo refuses changes while read-only).
void setViewText(TframeecSQL* frame, const QString& text)
{
    // The former state is put back rather than forced to read-only, so the helper also suits a
    // writable frame.
    const bool readOnly = frame->SynecSQL->isReadOnly();
    frame->SynecSQL->setReadOnly(false);
    frame->SynecSQL->SetText(text, false);
    frame->SynecSQL->setReadOnly(readOnly);
}

// For user root on localhost and the first prefix this gives "Server Connection1:root@localhost".
// The text is for display only; connectionOf finds the connection by the entry's index.
QString entryText(const QString& prefix, const TMyConnection& c)
{
    return prefix + c.Username() + QLatin1Char('@') + c.Server();
}

} // namespace

// buildPages has to run first, since everything after it fills or reads the widgets it creates.
// Confirm and Inform hold the message boxes as replaceable callables; message and startApply test
// them before the call, so an empty one is tolerated.
TformSchemaCompare::TformSchemaCompare(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("formSchemaCompare"));
    setWindowTitle(QStringLiteral("Structure synchronization wizard"));
    buildPages();

    // Default files, in the wizard's folder of the per-user data folder.
    fiedScriptSource->setText(structureFile(QStringLiteral("dbsource.sql")));
    fiedScriptTarget->setText(structureFile(QStringLiteral("dbtarget.sql")));
    // setText does not emit textEdited, so this default leaves FResultNamed alone and
    // comparisonDone can still propose a more telling name.
    fiedResult->setText(structureFile(QStringLiteral("SynSQL.sql")));
    fiedLog->setText(structureFile(QStringLiteral("Log.txt")));
    coboCharSet->setCurrentIndex(0);
    for (TframeecSQL* f : {fraSourceSQL, fraLogSQL, fraScriptSource, fraScriptTarget})
        f->InitEditorCharset();

    // No is the default button, so pressing Enter by reflex does not confirm.
    Confirm = [this](const QString& question) {
        return QMessageBox::question(this, windowTitle(), question, QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
            == QMessageBox::Yes;
    };
    Inform = [this](const QString& text) { QMessageBox::information(this, windowTitle(), text); };

    // Runs only while a worker does: startWorker starts it, and the finished handler or
    // giveUpServerTrial stops it. Gathering output for 150 ms at a time spares the widgets an
    // update for each log line.
    FFlush = new QTimer(this);
    FFlush->setInterval(150);
    connect(FFlush, &QTimer::timeout, this, [this] { flushWorkerOutput(); });
    setPage(0);
    radiOnlineOnline->setFocus();
}

// A worker still running here uses FRun and the copied connections, which are members and are
// destroyed right after this body. The thread therefore has to be waited for, not just dropped.
TformSchemaCompare::~TformSchemaCompare()
{
    if (FThread) {
        if (FRun)
            FRun->Cancel = true;
        // Cuts the finished handler off first, so that no completion callback reaches a dialog
        // that is being destroyed. The handler would have deleted the thread object, which is why
        // it is deleted by hand below.
        FThread->disconnect(this);
        FThread->wait();
        delete FThread;
    }
}

// ---------------------------------------------------------------------------------------------
// Building

void TformSchemaCompare::buildPages()
{
    resize(980, 680);
    auto* root = new QVBoxLayout(this);
    auto* header = new QWidget(this);
    auto* headerLayout = new QVBoxLayout(header);
    lblTitle = new QLabel(header);
    lblTitle->setObjectName(QStringLiteral("lblTitle"));
    QFont big = lblTitle->font();
    big.setBold(true);
    big.setPointSizeF(big.pointSizeF() * 1.3);
    lblTitle->setFont(big);
    lblSubtitle = new QLabel(header);
    lblSubtitle->setObjectName(QStringLiteral("lblSubtitle"));
    headerLayout->addWidget(lblTitle);
    headerLayout->addWidget(lblSubtitle);
    root->addWidget(header);

    auto* body = new QHBoxLayout;
    RouteMap = new QListWidget(this);
    RouteMap->setObjectName(QStringLiteral("RouteMap"));
    RouteMap->setFocusPolicy(Qt::NoFocus);
    RouteMap->setSelectionMode(QAbstractItemView::NoSelection);
    RouteMap->setFixedWidth(240);
    RouteMap->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    for (const PageText& p : kPages) {
        auto* item = new QListWidgetItem(QString::fromUtf8(p.title), RouteMap);
        item->setFlags(Qt::ItemIsEnabled); // the nodes show the way; they are not clicked
    }
    body->addWidget(RouteMap);
    // The pages are added below in the order 0 to 4; the click handlers and setPage address them
    // by these numbers.
    JvWizardCompare = new QStackedWidget(this);
    JvWizardCompare->setObjectName(QStringLiteral("JvWizardCompare"));
    body->addWidget(JvWizardCompare, 1);
    root->addLayout(body, 1);

    // --- page 0: comparison type
    auto* page0 = new QWidget;
    auto* l0 = new QVBoxLayout(page0);
    // Radio buttons with the same parent exclude each other, so at most one mode is chosen. None
    // is checked here, which is why Mode can answer None and nextOnPage0 has to test for it.
    radiOnlineOnline = new QRadioButton(QStringLiteral("Online to online comparison"), page0);
    radiOnlineOffline = new QRadioButton(QStringLiteral("Online to offline comparison"), page0);
    radiOfflineOffline = new QRadioButton(QStringLiteral("Offline to offline comparison"), page0);
    radiOnlineOnline->setObjectName(QStringLiteral("radiOnlineOnline"));
    radiOnlineOffline->setObjectName(QStringLiteral("radiOnlineOffline"));
    radiOfflineOffline->setObjectName(QStringLiteral("radiOfflineOffline"));
    for (QRadioButton* r : {radiOnlineOnline, radiOnlineOffline, radiOfflineOffline})
        l0->addWidget(r);
    l0->addStretch(1);
    JvWizardCompare->addWidget(page0);

    // --- page 1: second connection
    auto* page1 = new QWidget;
    auto* l1 = new QVBoxLayout(page1);
    auto* server2 = new QGroupBox(QStringLiteral("Server 2"), page1);
    server2->setObjectName(QStringLiteral("grpServer2"));
    auto* f1 = new QFormLayout(server2);
    edUsername = new QLineEdit(server2);
    edPassword = new QLineEdit(server2);
    edPassword->setEchoMode(QLineEdit::Password);
    edServer = new QLineEdit(server2);
    edPort = new QLineEdit(QStringLiteral("3306"), server2);
    edUsername->setObjectName(QStringLiteral("edUsername"));
    edPassword->setObjectName(QStringLiteral("edPassword"));
    edServer->setObjectName(QStringLiteral("edServer"));
    edPort->setObjectName(QStringLiteral("edPort"));
    f1->addRow(QStringLiteral("Username"), edUsername);
    f1->addRow(QStringLiteral("Password"), edPassword);
    f1->addRow(QStringLiteral("Server"), edServer);
    f1->addRow(QStringLiteral("Port"), edPort);
    l1->addWidget(server2);
    chkUseConnection = new QCheckBox(QStringLiteral("Copy existing connection"), page1);
    chkUseConnection->setObjectName(QStringLiteral("chkUseConnection"));
    // A copied connection ignores the typed login, so the fields are only disabled; their text is
    // kept for when the box is cleared again.
    connect(chkUseConnection, &QCheckBox::toggled, this, [this](bool on) {
        for (QLineEdit* e : {edUsername, edPassword, edServer, edPort})
            e->setEnabled(!on);
    });
    l1->addWidget(chkUseConnection);
    l1->addStretch(1);
    JvWizardCompare->addWidget(page1);

    // --- page 2: sides
    auto* page2 = new QWidget;
    auto* l2 = new QVBoxLayout(page2);
    // Makes an edit with a browse button beside it and returns two widgets: the row, which goes
    // into the layout, and the edit, which the caller keeps. The save flag picks the dialog: an
    // input script must exist already, while a result or log file may be new.
    const auto fileEdit = [this](QWidget* parent, const QString& name, const char* filter, bool save) {
        auto* row = new QWidget(parent);
        auto* h = new QHBoxLayout(row);
        h->setContentsMargins(0, 0, 0, 0);
        auto* edit = new QLineEdit(row);
        edit->setObjectName(name);
        auto* browse = new QToolButton(row);
        browse->setObjectName(name + QStringLiteral("Browse"));
        browse->setText(QStringLiteral("..."));
        // The handler outlives this function, so edit, filter and save are captured by value. The
        // filter stays a bare pointer, which holds because the callers pass the file-level
        // literals.
        connect(browse, &QToolButton::clicked, this, [this, edit, filter, save] {
            const QString f = save ? QFileDialog::getSaveFileName(this, QString(), edit->text(), QString::fromUtf8(filter))
                                   : QFileDialog::getOpenFileName(this, QString(), edit->text(), QString::fromUtf8(filter));
            // A cancelled file dialog returns an empty string, and the former path then stays.
            if (!f.isEmpty())
                edit->setText(f);
        });
        h->addWidget(edit, 1);
        h->addWidget(browse);
        return std::make_pair(row, edit);
    };
    // Builds both forms of one side, the server and database group and the script group, and hands
    // the widgets back through the reference parameters. nextOnPage0 later shows one of the two
    // groups and hides the other. The suffix completes the object names, as in "coboServerSource"
    // or "fiedScriptTarget".
    const auto sideGroups = [&](const QString& caption, QComboBox*& server, QComboBox*& database, QLineEdit*& script,
                                QGroupBox*& dbGroup, QGroupBox*& scriptGroup, const QString& suffix) {
        dbGroup = new QGroupBox(caption, page2);
        dbGroup->setObjectName(QStringLiteral("grp") + suffix + QStringLiteral("Database"));
        auto* f = new QFormLayout(dbGroup);
        server = new QComboBox(dbGroup);
        database = new QComboBox(dbGroup);
        server->setObjectName(QStringLiteral("coboServer") + suffix);
        database->setObjectName(QStringLiteral("coboDatabase") + suffix);
        f->addRow(QStringLiteral("Server"), server);
        f->addRow(QStringLiteral("Database"), database);
        scriptGroup = new QGroupBox(caption, page2);
        scriptGroup->setObjectName(QStringLiteral("grp") + suffix + QStringLiteral("Script"));
        auto* fs = new QFormLayout(scriptGroup);
        auto [row, edit] = fileEdit(scriptGroup, QStringLiteral("fiedScript") + suffix, kScriptFilter, false);
        script = edit;
        fs->addRow(QStringLiteral("Script"), row);
        l2->addWidget(dbGroup);
        l2->addWidget(scriptGroup);
    };
    sideGroups(QStringLiteral("Source"), coboServerSource, coboDatabaseSource, fiedScriptSource, grpSourceDatabase,
               grpSourceScript, QStringLiteral("Source"));
    sideGroups(QStringLiteral("Target"), coboServerTarget, coboDatabaseTarget, fiedScriptTarget, grpTargetDatabase,
               grpTargetScript, QStringLiteral("Target"));
    l2->addStretch(1);
    // A database list always belongs to the server chosen beside it.
    connect(coboServerSource, &QComboBox::currentIndexChanged, this, [this] { fillDatabases(true); });
    // These handlers also fire when code clears or fills the server lists, so such code blocks the
    // signals and then calls fillDatabases itself.
    connect(coboServerTarget, &QComboBox::currentIndexChanged, this, [this] { fillDatabases(false); });
    JvWizardCompare->addWidget(page2);

    // --- page 3: options and progress
    auto* page3 = new QWidget;
    auto* l3 = new QVBoxLayout(page3);
    auto* progressRow = new QFormLayout;
    prgrbarProgress = new QProgressBar(page3);
    prgrbarProgress->setObjectName(QStringLiteral("prgrbarProgress"));
    prgrbarProgress->setValue(0);
    progressRow->addRow(QStringLiteral("Progress process"), prgrbarProgress);
    l3->addLayout(progressRow);
    lblProgress = new QLabel(page3);
    lblProgress->setObjectName(QStringLiteral("lblProgress"));
    l3->addWidget(lblProgress);
    // A box that compareObjects or another method reads is kept in a member through the return
    // value. The others need none, as their parent widget owns them.
    const auto check = [](QWidget* parent, QLayout* layout, const QString& name, const QString& caption, bool on) {
        auto* c = new QCheckBox(caption, parent);
        c->setObjectName(name);
        c->setChecked(on);
        layout->addWidget(c);
        return c;
    };
    auto* groups = new QHBoxLayout;
    auto* schema = new QGroupBox(QStringLiteral("Schema"), page3);
    schema->setObjectName(QStringLiteral("grpSchema"));
    auto* ls = new QVBoxLayout(schema);
    chkTable = check(schema, ls, QStringLiteral("chkTable"), QStringLiteral("Table"), true);
    chkView = check(schema, ls, QStringLiteral("chkView"), QStringLiteral("View"), true);
    chkIndex = check(schema, ls, QStringLiteral("chkIndex"), QStringLiteral("Index"), true);
    check(schema, ls, QStringLiteral("chkComment"), QStringLiteral("Comment"), false)->hide();
    ls->addStretch(1);
    groups->addWidget(schema);
    // Kinds the comparison of MySQL structures never reads: their groups stay hidden.
    const auto hiddenGroup = [&](const QString& name, const QString& caption, const QStringList& boxes) {
        // The group is a child of the page but is added to no layout, so it takes up no room.
        auto* g = new QGroupBox(caption, page3);
        g->setObjectName(name);
        auto* l = new QVBoxLayout(g);
        // The object name is "chk" plus the caption without spaces, so "RoleGrant" becomes
        // "chkRoleGrant".
        for (const QString& b : boxes)
            check(g, l, QStringLiteral("chk") + QString(b).remove(QLatin1Char(' ')), b, false);
        g->hide();
    };
    hiddenGroup(QStringLiteral("grpStoredProcedures"), QStringLiteral("Stored procedures"),
                {QStringLiteral("Procedure"), QStringLiteral("Function"), QStringLiteral("Trigger"), QStringLiteral("Package"),
                 QStringLiteral("Exception"), QStringLiteral("Generator")});
    auto* constraint = new QGroupBox(QStringLiteral("Constraint"), page3);
    constraint->setObjectName(QStringLiteral("grpConstraint"));
    auto* lc = new QVBoxLayout(constraint);
    chkPrimaryKey = check(constraint, lc, QStringLiteral("chkPrimaryKey"), QStringLiteral("Primary key"), true);
    chkForeignKey = check(constraint, lc, QStringLiteral("chkForeignKey"), QStringLiteral("Foreign key"), true);
    chkUniqueKey = check(constraint, lc, QStringLiteral("chkUniqueKey"), QStringLiteral("Unique key"), true);
    chkCheck = check(constraint, lc, QStringLiteral("chkCheck"), QStringLiteral("Check"), true);
    lc->addStretch(1);
    groups->addWidget(constraint);
    hiddenGroup(QStringLiteral("grpSecurity"), QStringLiteral("Security"),
                {QStringLiteral("Role"), QStringLiteral("Grant"), QStringLiteral("RoleGrant"), QStringLiteral("UserGrant"),
                 QStringLiteral("ObjGrant")});
    hiddenGroup(QStringLiteral("grpOthers"), QStringLiteral("Others"),
                {QStringLiteral("Domain"), QStringLiteral("Rule"), QStringLiteral("Default"), QStringLiteral("CtrDefault")});
    auto* advanced = new QGroupBox(QStringLiteral("Advanced options"), page3);
    advanced->setObjectName(QStringLiteral("grpAdvanced"));
    auto* la = new QFormLayout(advanced);
    chkCaseSensitive = new QCheckBox(QStringLiteral("Case sensitive"), advanced);
    chkCaseSensitive->setObjectName(QStringLiteral("chkCaseSensitive"));
    chkCaseSensitive->setChecked(true);
    // Names are always compared as written: folding them would script upper-case names that a
    // case-sensitive server takes for other objects.
    chkCaseSensitive->hide();
    auto* version = new QWidget(advanced);
    version->setObjectName(QStringLiteral("rgServerVersion"));
    auto* lv = new QHBoxLayout(version);
    for (const char* v : {"5", "4", "3"}) {
        auto* r = new QRadioButton(QString::fromLatin1(v), version);
        r->setObjectName(QStringLiteral("radiVersion") + QString::fromLatin1(v));
        r->setChecked(v[0] == '5');
        lv->addWidget(r);
    }
    version->hide(); // no step reads the server version
    coboCharSet = new QComboBox(advanced);
    coboCharSet->setObjectName(QStringLiteral("coboCharSet"));
    // Entry 0 has to stay first: startComparison turns index 0 into an empty CharSet and passes
    // the text of any later entry as it stands.
    coboCharSet->addItems({"default", "big5", "dec8", "cp850", "hp8", "koi8r", "latin1", "latin2", "swe7", "ascii",
                           "ujis", "sjis", "hebrew", "tis620", "euckr", "koi8u", "gb2312", "greek", "cp1250", "gbk",
                           "latin5", "armscii8", "utf8", "utf8mb4", "ucs2", "cp866", "keybcs2", "macce", "macroman",
                           "cp852", "latin7", "cp1251", "cp1256", "cp1257", "binary", "geostd8", "cp932", "eucjpms"});
    la->addRow(QStringLiteral("CharSet"), coboCharSet);
    groups->addWidget(advanced);
    groups->addStretch(1);
    l3->addLayout(groups);
    l3->addStretch(1);
    JvWizardCompare->addWidget(page3);

    // --- page 4: result
    auto* page4 = new QWidget;
    auto* l4 = new QVBoxLayout(page4);
    auto* checks = new QHBoxLayout;
    chkApply = new QCheckBox(QStringLiteral("Apply immediately"), page4);
    chksaveResult = new QCheckBox(QStringLiteral("Save the results"), page4);
    chkCopyClbrd = new QCheckBox(QStringLiteral("Copy to clipboard"), page4);
    chkApply->setObjectName(QStringLiteral("chkApply"));
    chksaveResult->setObjectName(QStringLiteral("chksaveResult"));
    chkCopyClbrd->setObjectName(QStringLiteral("chkCopyClbrd"));
    checks->addWidget(chkApply);
    checks->addWidget(chksaveResult);
    checks->addWidget(chkCopyClbrd);
    checks->addStretch(1);
    l4->addLayout(checks);
    auto* files = new QFormLayout;
    auto [resultRow, resultEdit] = fileEdit(page4, QStringLiteral("fiedResult"), kScriptFilter, true);
    fiedResult = resultEdit;
    connect(fiedResult, &QLineEdit::textEdited, this, [this] { FResultNamed = true; });
    auto [logRow, logEdit] = fileEdit(page4, QStringLiteral("fiedLog"), kLogFilter, true);
    fiedLog = logEdit;
    files->addRow(QStringLiteral("Result file"), resultRow);
    files->addRow(QStringLiteral("Log file"), logRow);
    l4->addLayout(files);
    lblErrors = new QLabel(page4);
    lblErrors->setObjectName(QStringLiteral("lblErrors"));
    lblErrors->setWordWrap(true);
    lblErrors->setStyleSheet(QStringLiteral("color: #b00000;"));
    lblErrors->hide();
    l4->addWidget(lblErrors);
    pcResult = new QTabWidget(page4);
    pcResult->setObjectName(QStringLiteral("pcResult"));
    pcResult->setTabPosition(QTabWidget::South);
    // The log is the one writable frame, and it is cleared and appended to directly. The three
    // read-only frames are filled through setViewText, which lifts the lock for the change.
    const auto frame = [this](const QString& name, bool readOnly) {
        auto* f = new TframeecSQL(pcResult);
        f->setObjectName(name);
        f->SyntAnalyzer->setLanguageName(QStringLiteral("MySQL  CREATE SQL"));
        f->SynecSQL->setReadOnly(readOnly);
        return f;
    };
    fraSourceSQL = frame(QStringLiteral("fraSourceSQL"), true);
    cxtrStatistics = new QTreeWidget(pcResult);
    cxtrStatistics->setObjectName(QStringLiteral("cxtrStatistics"));
    cxtrStatistics->setHeaderLabels({QStringLiteral("Name"), QStringLiteral("Type"), QStringLiteral("Operation"), QStringLiteral("SQL")});
    cxtrStatistics->setRootIsDecorated(false);
    cxtrStatistics->setSortingEnabled(false);
    cxtrStatistics->setAlternatingRowColors(true);
    cxtrStatistics->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    cxtrStatistics->setEditTriggers(QAbstractItemView::NoEditTriggers);
    fraLogSQL = frame(QStringLiteral("fraLogSQL"), false);
    fraScriptSource = frame(QStringLiteral("fraScriptSource"), true);
    fraScriptTarget = frame(QStringLiteral("fraScriptTarget"), true);
    // The tab order matters: comparisonDone selects index 0, the script, and startApply selects
    // index 2, the log.
    pcResult->addTab(fraSourceSQL, QStringLiteral("&Source"));
    pcResult->addTab(cxtrStatistics, QStringLiteral("Summary"));
    pcResult->addTab(fraLogSQL, QStringLiteral("&Log"));
    pcResult->addTab(fraScriptSource, QStringLiteral("Source script"));
    pcResult->addTab(fraScriptTarget, QStringLiteral("Target script"));
    l4->addWidget(pcResult, 1);
    JvWizardCompare->addWidget(page4);

    // --- buttons
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    btnBack = new QPushButton(QStringLiteral("< &Back"), this);
    btnNext = new QPushButton(QStringLiteral("&Next >"), this);
    btnFinish = new QPushButton(QStringLiteral("&Finish"), this);
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnBack->setObjectName(QStringLiteral("btnBack"));
    btnNext->setObjectName(QStringLiteral("btnNext"));
    btnFinish->setObjectName(QStringLiteral("btnFinish"));
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    // In a QDialog, push buttons are auto-default and would take over the Enter key when focused.
    // With that switched off, btnNext stays the default button.
    for (QPushButton* b : {btnBack, btnNext, btnFinish, btnCancel}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    btnNext->setDefault(true);
    root->addLayout(buttons);
    connect(btnBack, &QPushButton::clicked, this, [this] { BackClick(); });
    connect(btnNext, &QPushButton::clicked, this, [this] { NextClick(); });
    connect(btnFinish, &QPushButton::clicked, this, [this] { FinishClick(); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { reject(); });
}

// ---------------------------------------------------------------------------------------------
// Pages and routing

int TformSchemaCompare::CurrentPage() const
{
    return JvWizardCompare->currentIndex();
}

// Reads page 0's radio buttons on each call instead of a stored value. The user can reach those
// buttons only on page 0, so the later pages see a steady answer.
TSchemaCompareMode TformSchemaCompare::Mode() const
{
    if (radiOnlineOnline->isChecked())
        return TSchemaCompareMode::OnlineOnline;
    if (radiOnlineOffline->isChecked())
        return TSchemaCompareMode::OnlineOffline;
    if (radiOfflineOffline->isChecked())
        return TSchemaCompareMode::OfflineOffline;
    return TSchemaCompareMode::None;
}

// Changes the page, its heading and the bold route entry together. The index must lie in 0 to 4,
// since kPages is read without a check. Nothing is validated here; the click handlers do that
// before they call.
void TformSchemaCompare::setPage(int index)
{
    JvWizardCompare->setCurrentIndex(index);
    lblTitle->setText(QString::fromUtf8(kPages[index].title));
    lblSubtitle->setText(QString::fromUtf8(kPages[index].subtitle));
    for (int i = 0; i < RouteMap->count(); ++i) {
        // Starting again from the list's own font removes the bold from the entry of the page just
        // left.
        QFont f = RouteMap->font();
        f.setBold(i == index);
        RouteMap->item(i)->setFont(f);
    }
    updateButtons();
}

// Derives the button states from the current page and from Busy, so it has to run after either
// changes. setPage, startWorker and the finished handler call it for that reason.
void TformSchemaCompare::updateButtons()
{
    const int page = CurrentPage();
    const bool busy = Busy();
    btnBack->setEnabled(!busy && page > 0);
    btnNext->setVisible(page < 4);
    btnNext->setEnabled(!busy && page < 4);
    btnFinish->setEnabled(!busy && page == 4);
    // Cancel doubles as Stop while a worker runs, so it stays usable when the other buttons are
    // locked.
    btnCancel->setEnabled(true);
    // Page 4 stays enabled during an apply so that the user can read the log and switch tabs. The
    // other pages are locked, which keeps their inputs from changing under a running worker.
    JvWizardCompare->widget(page)->setEnabled(!busy || page == 4);
}

void TformSchemaCompare::message(const QString& text)
{
    if (Inform)
        Inform(text);
}

// Each nextOnPage method tells whether to move on right now. On page 1, false can also mean that a
// server trial has started, whose callback changes the page later. Page 3 has no such answer:
// comparisonDone moves to page 4 once there is a result.
void TformSchemaCompare::NextClick()
{
    if (Busy())
        return;
    switch (CurrentPage()) {
    case 0:
        // Only the online to online mode has a second server to log in to; the other modes go from
        // page 0 straight to page 2.
        if (nextOnPage0())
            setPage(Mode() == TSchemaCompareMode::OnlineOnline ? 1 : 2);
        break;
    case 1:
        if (nextOnPage1())
            setPage(2);
        break;
    case 2:
        if (nextOnPage2())
            setPage(3);
        break;
    case 3:
        startComparison();
        break;
    default:
        break;
    }
}

void TformSchemaCompare::BackClick()
{
    if (Busy())
        return;
    const int page = CurrentPage();
    if (page == 2 && Mode() != TSchemaCompareMode::OnlineOnline) {
        setPage(0); // the second connection is skipped backwards too
        return;
    }
    // Resets the progress shown on the options page. The run itself and its script are kept until
    // the next comparison replaces them.
    if (page == 4) {
        prgrbarProgress->setValue(0);
        lblProgress->clear();
    }
    if (page > 0)
        setPage(page - 1);
}

// Prepares page 2 for the chosen mode. Online to offline, for instance, shows the database group
// for the source and the script group for the target.
bool TformSchemaCompare::nextOnPage0()
{
    const TSchemaCompareMode mode = Mode();
    if (mode == TSchemaCompareMode::None) {
        message(QStringLiteral("Choose the schema synchronization type."));
        return false;
    }
    WaitCursor wait;
    const bool sourceOnline = mode != TSchemaCompareMode::OfflineOffline;
    const bool targetOnline = mode == TSchemaCompareMode::OnlineOnline;
    grpSourceDatabase->setVisible(sourceOnline);
    grpSourceScript->setVisible(!sourceOnline);
    grpTargetDatabase->setVisible(targetOnline);
    grpTargetScript->setVisible(!targetOnline);
    // This mode skips page 1, so the source server list has to be filled here. In online to online
    // mode connectServer2 does it.
    if (mode == TSchemaCompareMode::OnlineOffline) {
        if (!FSession || !FSession->Connected()) {
            message(QStringLiteral("There is no open connection to compare."));
            return false;
        }
        // Without the block, clear and addItem would each change the current index and run
        // fillDatabases; the call below runs it once, on the finished list.
        const QSignalBlocker block(coboServerSource);
        coboServerSource->clear();
        coboServerSource->addItem(entryText(QStringLiteral("Server Connection1:"), *FSession));
        coboServerSource->setCurrentIndex(0);
        fillDatabases(true);
    }
    return true;
}

// Checks the login and then takes one of two ways. A copied connection is opened at once, and the
// result is returned. A typed login is first probed on the worker, so the method returns false and
// the callback goes on to page 2 if the server answers.
bool TformSchemaCompare::nextOnPage1()
{
    if (!chkUseConnection->isChecked()) {
        // An empty password is allowed: password-less and socket accounts.
        const std::pair<QLineEdit*, const char*> required[] = {{edUsername, "Missing username"},
                                                                {edServer, "Missing server"},
                                                                {edPort, "Missing port"}};
        // Stops at the first empty field and moves the focus there, so one click gives one report.
        for (const auto& [edit, text] : required) {
            if (edit->text().trimmed().isEmpty()) {
                ShowErrorReport(QString::fromLatin1(text));
                edit->setFocus();
                return false;
            }
        }
    }
    if (!FSession || !FSession->Connected()) {
        message(QStringLiteral("There is no open connection to compare."));
        return false;
    }
    bool portOk = false;
    const int port = edPort->text().trimmed().toInt(&portOk);
    // toInt clears portOk for text that is not a whole number. A value such as 70000 passes that
    // test and is refused by the upper bound. For a copied connection the port field is not used,
    // so its content does not matter.
    if (!chkUseConnection->isChecked() && (!portOk || port <= 0 || port > 65535)) {
        ShowErrorReport(QStringLiteral("The port must be a number from 1 to 65535."));
        edPort->setFocus();
        return false;
    }
    if (!chkUseConnection->isChecked()) {
        // The server is tried on the worker first: an address that does not answer keeps the
        // window responsive for as long as the connection's timeout.
        const TConnectionProfile p = TSyncConnection::LoginProfile(edUsername->text().trimmed(), edPassword->text(),
                                                                   edServer->text().trimmed(), port);
        // The worker writes this text and the callback reads it once the thread has finished; an
        // empty text means success. The shared pointer keeps it alive for a trial that was given
        // up and is still running. For the same reason the work captures the profile by value and
        // does not capture this.
        auto why = std::make_shared<QString>();
        lblSubtitle->setText(QStringLiteral("Connecting to %1:%2...").arg(p.Server, p.Port));
        // Tells reject and closeEvent that this worker may be abandoned at once instead of being
        // asked to stop. It has to be set before the thread starts.
        FTryingServer = true;
        startWorker([p, why] { TSyncConnection::Probe(p, why.get()); },
                    [this, p, why] {
                        FTryingServer = false;
                        // Puts the page's own subtitle back in place of the connecting text,
                        // before a report opens.
                        setPage(1);
                        if (!why->isEmpty()) {
                            ShowErrorReport(*why);
                            return;
                        }
                        // The probe only shows that the server answers; the session the wizard
                        // goes on to use is opened here, on the window's thread.
                        if (connectServer2(&p))
                            setPage(2);
                    });
        return false; // the page changes when the server has answered
    }
    return connectServer2(nullptr);
}

// Opens the second session, from the given login or, when login is null, as a copy of the first,
// and rebuilds both server lists. On failure it returns false with the lists unchanged, though the
// former second session is already closed. FSession is dereferenced, so the caller has to check it
// first, as nextOnPage1 does.
bool TformSchemaCompare::connectServer2(const TConnectionProfile* login)
{
    WaitCursor wait;
    if (!FSessionServer2)
        FSessionServer2 = std::make_unique<TSyncConnection>();
    FSessionServer2->Close();
    QString prefix;
    if (!login) {
        QString why;
        if (!FSessionServer2->CopyExisting(*FSession, FSessionConnector, &why)) {
            if (!why.isEmpty())
                ShowErrorReport(why);
            return false;
        }
        prefix = QStringLiteral("Copy Connection:");
    } else {
        if (!FSessionServer2->Connect(*login))
            return false; // reported by the connection
        prefix = QStringLiteral("Server Connection2:");
    }
    // Entry 0 is the first session and entry 1 the second, which is the numbering connectionOf
    // expects. Both lists get both entries, so either side can use either server.
    const QStringList entries = {entryText(QStringLiteral("Server Connection1:"), *FSession),
                                 entryText(prefix, *FSessionServer2->Connection())};
    {
        // Keeps fillDatabases from running on half-filled lists while the entries are replaced.
        const QSignalBlocker b1(coboServerSource), b2(coboServerTarget);
        coboServerSource->clear();
        coboServerTarget->clear();
        coboServerSource->addItems(entries);
        coboServerTarget->addItems(entries);
        coboServerSource->setCurrentIndex(0);
        coboServerTarget->setCurrentIndex(1);
    }
    coboDatabaseTarget->clear(); // what it held names the former second server
    // The source goes first on purpose: when the target is filled, the source already has a
    // selection, and the target's proposal can avoid it if both are on one server.
    fillDatabases(true);
    fillDatabases(false);
    return true;
}

// Checks just the inputs that the mode uses. An empty database text also covers a server whose
// databases could not be listed. For scripts only the presence of a name is tested; the files are
// not opened here.
bool TformSchemaCompare::nextOnPage2()
{
    const TSchemaCompareMode mode = Mode();
    if (mode != TSchemaCompareMode::OfflineOffline && coboDatabaseSource->currentText().isEmpty()) {
        message(QStringLiteral("Choose the source database."));
        return false;
    }
    if (mode == TSchemaCompareMode::OnlineOnline && coboDatabaseTarget->currentText().isEmpty()) {
        message(QStringLiteral("Choose the target database."));
        return false;
    }
    if (mode == TSchemaCompareMode::OfflineOffline && fiedScriptSource->text().trimmed().isEmpty()) {
        message(QStringLiteral("Choose the source script file."));
        return false;
    }
    if (mode != TSchemaCompareMode::OnlineOnline && fiedScriptTarget->text().trimmed().isEmpty()) {
        message(QStringLiteral("Choose the target script file."));
        return false;
    }
    return true;
}

// Index 1 means the second session if there is one; anything else gives the first session, which
// can be null. The pointer still belongs to the session, so the caller must not delete it.
TMyConnection* TformSchemaCompare::connectionOf(int serverEntry) const
{
    if (serverEntry == 1 && FSessionServer2)
        return FSessionServer2->Connection();
    return FSession;
}

// Refills one side's database list from the server chosen beside it and selects a proposal. The
// list stays empty when no server is selected, the connection is closed or the listing throws;
// nextOnPage2 then refuses to go on with that side.
void TformSchemaCompare::fillDatabases(bool source)
{
    QComboBox* server = source ? coboServerSource : coboServerTarget;
    QComboBox* list = source ? coboDatabaseSource : coboDatabaseTarget;
    list->clear();
    TMyConnection* c = server->currentIndex() < 0 ? nullptr : connectionOf(server->currentIndex());
    if (!c || !c->Connected())
        return;
    QStringList names;
    try {
        // Lives inside the try block, so the normal cursor is back before the catch block opens
        // its report.
        WaitCursor wait;
        names = c->GetDatabaseNames();
    } catch (const std::exception& e) {
        ShowErrorReport(QStringLiteral("The databases of %1 could not be listed: %2")
                            .arg(server->currentText(), QString::fromUtf8(e.what())));
        return;
    }
    // The system schemas are never changed by a synchronization.
    const QStringList items = source ? names : TSyncConnection::TargetDatabases(names);
    list->addItems(items);
    // The proposal is never a system schema, nor the database the other side has on the same
    // server.
    QString other;
    if (Mode() == TSchemaCompareMode::OnlineOnline) {
        QComboBox* otherServer = source ? coboServerTarget : coboServerSource;
        QComboBox* otherList = source ? coboDatabaseTarget : coboDatabaseSource;
        // The other side's database matters only on a shared server. If the source is "shop" on
        // another server, other stays empty and "shop" is not held back as a target.
        if (otherServer->currentIndex() >= 0 && TSyncDefaultPair::SameServer(c, connectionOf(otherServer->currentIndex())))
            other = otherList->currentText();
    }
    list->setCurrentIndex(TSyncDefaultPair::Choose(items, other));
}

// ---------------------------------------------------------------------------------------------
// The worker

void TformSchemaCompare::startWorker(std::function<void()> work, std::function<void()> done)
{
    // Kept in a member and not in the finished handler, so that giveUpServerTrial can drop it
    // together with the abandoned thread.
    FDone = std::move(done);
    {
        // Output left from the former worker is cleared before the new one starts; otherwise the
        // first flush would show it again.
        QMutexLocker lock(&FOutputLock);
        FPendingLog.clear();
        FProgressValue = 0;
        FProgressMax = 0;
        FProgressText.clear();
    }
    // During a first server trial no run exists yet, so there is nothing to hook up.
    if (FRun) {
        // This callback and the next one are called from the run's work, so they touch no widget
        // and only store under the lock what flushWorkerOutput will show.
        FRun->OnLog = [this](const QString& line) {
            QMutexLocker lock(&FOutputLock);
            FPendingLog << line;
        };
        // Only the latest progress is kept, so steps between two timer ticks are skipped, whereas
        // log lines are all queued. An empty text leaves the former one standing.
        FRun->OnProgress = [this](int value, int maximum, const QString& what) {
            QMutexLocker lock(&FOutputLock);
            FProgressValue = value;
            FProgressMax = maximum;
            if (!what.isEmpty())
                FProgressText = what;
        };
    }
    // The thread does not run before start is called, so the handler below is connected in time
    // even for work that ends at once.
    FThread = QThread::create(std::move(work));
    FThread->setObjectName(QStringLiteral("schemaCompare"));
    // With this as context the handler runs on the window's thread. The captured pointer tells the
    // current worker from an abandoned trial: by the time that one ends, FThread is null or names
    // a newer thread.
    connect(FThread, &QThread::finished, this, [this, thread = FThread] {
        if (thread != FThread)
            return; // a server trial given up on: it ends by itself
        // finished is emitted just before the thread really ends; the wait closes that gap before
        // the object is deleted.
        FThread->wait();
        FThread->deleteLater();
        // Cleared before the callback runs, so that neither it nor the destructor meets a thread
        // object that is already due for deletion.
        FThread = nullptr;
        FFlush->stop();
        // Lines that arrived after the last tick would otherwise be lost; they are shown before
        // the callback reports the outcome.
        flushWorkerOutput();
        btnCancel->setText(QStringLiteral("Cancel"));
        QApplication::restoreOverrideCursor();
        updateButtons();
        if (FDone) {
            // The member is emptied before the call, so the callback is free to start another
            // worker, which sets FDone again.
            auto done = std::move(FDone);
            FDone = nullptr;
            done();
        }
    });
    btnCancel->setText(QStringLiteral("Stop"));
    // Pushed once per worker and popped once, either by the finished handler or by
    // giveUpServerTrial. The handler returns early for an abandoned thread, so the two never both
    // pop.
    QApplication::setOverrideCursor(Qt::BusyCursor);
    FThread->start();
    FFlush->start();
    updateButtons();
}

// Returns to page 1 without waiting for the server. Emptying FThread makes the finished handler
// ignore the old thread, so the timer, the button text and the cursor, which the handler would
// have restored, are reset here. The thread object is handed over and must not be touched
// afterwards.
void TformSchemaCompare::giveUpServerTrial()
{
    // The page is usable again at once.
    TSyncConnection::LeaveTrialToEnd(std::exchange(FThread, nullptr));
    FTryingServer = false;
    FDone = nullptr;
    FFlush->stop();
    btnCancel->setText(QStringLiteral("Cancel"));
    QApplication::restoreOverrideCursor();
    setPage(1);
}

// Takes the stored output under the lock and updates the widgets after releasing it, so the worker
// is not held up while they repaint. It runs on each timer tick and once more when the worker has
// ended.
void TformSchemaCompare::flushWorkerOutput()
{
    QStringList lines;
    int value, maximum;
    QString text;
    {
        QMutexLocker lock(&FOutputLock);
        lines.swap(FPendingLog);
        value = FProgressValue;
        maximum = FProgressMax;
        text = FProgressText;
    }
    if (!lines.isEmpty())
        appendLog(lines.join(QLatin1Char('\n')));
    // A maximum of 0 means that no progress was reported yet. Passed on, it would give the bar the
    // range 0 to 0, which Qt draws as an endless busy indicator.
    if (maximum > 0) {
        prgrbarProgress->setMaximum(maximum);
        // QProgressBar ignores a value beyond its maximum, so it is clamped: 12 of 10 shows as
        // full.
        prgrbarProgress->setValue(qMin(value, maximum));
    }
    lblProgress->setText(text);
}

void TformSchemaCompare::appendLog(const QString& text)
{
    // One append and one scroll per batch of lines.
    TSynMemo* memo = fraLogSQL->SynecSQL;
    // The line break goes before the new text unless the log is empty. The log thus has no blank
    // first or last line of its own making, and the last line number below points at the text just
    // added.
    const bool empty = memo->length() == 0;
    memo->append((empty ? QString() : QStringLiteral("\n")) + text);
    const int last = memo->lines() - 1;
    memo->setCursorPosition(last, 0);
    memo->ensureLineVisible(last);
}

// Serves the Cancel button and, through QDialog, the Escape key. A server trial is given up at
// once; a comparison or an apply is only asked to stop, and the window stays open for its outcome.
// With no worker running, the dialog closes.
void TformSchemaCompare::reject()
{
    if (Busy() && FTryingServer) {
        giveUpServerTrial();
        return;
    }
    if (Busy()) {
        // The run stops at its next step and reports what it did.
        if (FRun)
            FRun->Cancel = true;
        lblProgress->setText(QStringLiteral("Stopping..."));
        return;
    }
    QDialog::reject();
}

// Goes further than reject for a server trial: the trial is given up and Busy is tested again, so
// the same click can also close the window. While a run is still going the event is ignored,
// because the worker needs the dialog and its result has yet to be shown.
void TformSchemaCompare::closeEvent(QCloseEvent* event)
{
    if (Busy() && FTryingServer)
        giveUpServerTrial();
    if (Busy()) {
        if (FRun)
            FRun->Cancel = true;
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

// ---------------------------------------------------------------------------------------------
// The comparison

TCmpObjSetType TformSchemaCompare::compareObjects() const
{
    // Gives one bit per ticked kind: with only Table and Index ticked the set is coBit(coTable) |
    // coBit(coIndex), and with nothing ticked it is 0. A new kind needs both a check box and a
    // pair in this table.
    TCmpObjSetType set = 0;
    const std::pair<QCheckBox*, TCmpObjType> kinds[] = {{chkTable, coTable},         {chkView, coView},
                                                        {chkIndex, coIndex},         {chkPrimaryKey, coPrimaryKey},
                                                        {chkForeignKey, coForeignKey}, {chkUniqueKey, coUnique},
                                                        {chkCheck, coCheck}};
    for (const auto& [box, kind] : kinds)
        if (box->isChecked())
            set |= coBit(kind);
    return set;
}

// Takes a snapshot of one side's inputs. Online decides which fields are filled: Connection and
// Database, or ScriptFile alone. The connection is still the window's own session here;
// startComparison swaps it for a copy before the worker starts.
TSchemaSide TformSchemaCompare::side(bool source) const
{
    TSchemaSide s;
    const TSchemaCompareMode mode = Mode();
    s.Online = source ? mode != TSchemaCompareMode::OfflineOffline : mode == TSchemaCompareMode::OnlineOnline;
    if (s.Online) {
        QComboBox* server = source ? coboServerSource : coboServerTarget;
        // An empty list reports index -1, which is treated like entry 0, the first session.
        s.Connection = connectionOf(qMax(0, server->currentIndex()));
        s.Database = (source ? coboDatabaseSource : coboDatabaseTarget)->currentText();
    } else {
        s.ScriptFile = (source ? fiedScriptSource : fiedScriptTarget)->text().trimmed();
    }
    return s;
}

void TformSchemaCompare::startComparison()
{
    TSchemaSide source = side(true), target = side(false);
    // A connection that was open when its page was left may have closed since, so both sides are
    // tested again before anything of the former result is dropped.
    for (const TSchemaSide* s : {&source, &target}) {
        if (s->Online && (!s->Connection || !s->Connection->Connected())) {
            message(QStringLiteral("The connection of a side is closed; go back and connect it again."));
            return;
        }
    }
    fraLogSQL->SynecSQL->clear();
    prgrbarProgress->setValue(0);
    // A fresh run for each comparison drops the former script, its errors and a cancel flag that
    // may still be set.
    FRun = std::make_unique<TSchemaCompareRun>();
    FRun->CompareObjects = compareObjects();
    FRun->CharSet = coboCharSet->currentIndex() > 0 ? coboCharSet->currentText() : QString();
    // The worker reads settings of its own: the sessions stay with this thread.
    FComparedTarget.reset();
    FComparedTargetDb.clear();
    FComparedSource.reset();
    if (source.Online) {
        FComparedSource = source.Connection->CreateCopy();
        source.Connection = FComparedSource.get();
    }
    if (target.Online) {
        // This copy and the database name are kept beyond the comparison: startApply uses them, so
        // the script goes to the target that was compared even if the choices on page 2 have
        // changed since.
        FComparedTarget = target.Connection->CreateCopy();
        FComparedTargetDb = target.Database;
        target.Connection = FComparedTarget.get();
    }
    // A bare pointer is enough for the worker. FRun is replaced only in this method, which
    // NextClick does not reach while a worker is busy, and the destructor waits for the thread
    // before the members go.
    TSchemaCompareRun* run = FRun.get();
    startWorker([run, source, target] { run->Run(source, target); }, [this] { comparisonDone(); });
}

// Called on the window's thread after the worker has ended. A text in Error means there is no
// result, and the wizard stays on page 3. Errors that were merely counted still lead to page 4
// with the script shown, but they rule out an apply.
void TformSchemaCompare::comparisonDone()
{
    if (!FRun->Error().isEmpty()) {
        // One clear message; the wizard stays on the options page.
        prgrbarProgress->setValue(0);
        lblProgress->clear();
        message(FRun->Error());
        return;
    }
    const QStringList script = FRun->Script();
    setViewText(fraSourceSQL, script.join(QLatin1Char('\n')));
    setViewText(fraScriptSource, FRun->SourceText().join(QLatin1Char('\n')));
    setViewText(fraScriptTarget, FRun->TargetText().join(QLatin1Char('\n')));
    fillSummary();
    const int errors = FRun->ErrorCount();
    // An apply needs a live target, at least one change and a comparison without errors. Failing
    // that, the box is cleared as well as disabled, so a tick left from an earlier result does not
    // linger.
    const bool canApply = Mode() == TSchemaCompareMode::OnlineOnline && FRun->HasChanges() && errors == 0;
    chkApply->setEnabled(canApply);
    if (!canApply)
        chkApply->setChecked(false);
    // The label quotes only the first error, cut to 300 characters; value(0) gives an empty string
    // when the list has no entry. The full set is in the log.
    if (errors > 0) {
        lblErrors->setText(QStringLiteral("%1 error(s) were reported while comparing (see the Log): the script may be "
                                          "incomplete and cannot be applied.\n%2")
                               .arg(errors)
                               .arg(FRun->ErrorTexts().value(0).left(300)));
        lblErrors->show();
    } else if (!FRun->HasChanges()) {
        lblErrors->setText(QStringLiteral("The compared structures are the same: there is nothing to synchronize. ")
                           + SchemaNotCompared());
        lblErrors->setStyleSheet(QString());
        lblErrors->show();
    } else {
        lblErrors->setText(SchemaNotCompared());
        lblErrors->setStyleSheet(QString());
        lblErrors->show();
    }
    // Set again each time, because an earlier comparison without errors has reset the style to
    // plain.
    if (errors > 0)
        lblErrors->setStyleSheet(QStringLiteral("color: #b00000;"));
    // Builds a proposal from the databases involved. If SchemaCompareFileName leaves the names as
    // they are, shop and test give "SynSQL_shop_to_test.sql". A side that is a script adds
    // nothing, so two scripts give plain "SynSQL.sql".
    if (!FResultNamed) {
        const QString src = Mode() == TSchemaCompareMode::OfflineOffline ? QString() : coboDatabaseSource->currentText();
        const QString dst = Mode() == TSchemaCompareMode::OnlineOnline ? coboDatabaseTarget->currentText() : QString();
        QString name = QStringLiteral("SynSQL");
        if (!src.isEmpty())
            name += QLatin1Char('_') + SchemaCompareFileName(src);
        if (!dst.isEmpty())
            name += QStringLiteral("_to_") + SchemaCompareFileName(dst);
        fiedResult->setText(structureFile(name + QStringLiteral(".sql")));
    }
    pcResult->setCurrentIndex(0);
    setPage(4);
}

void TformSchemaCompare::fillSummary()
{
    cxtrStatistics->clear();
    if (!FRun || !FRun->Statements())
        return;
    // The rows are collected and added in one call; from then on the tree owns the items and
    // deletes them at the next clear.
    QList<QTreeWidgetItem*> items;
    for (const TSchemaSummaryRow& r : TSchemaCompareRun::SummaryRows(*FRun->Statements())) {
        QString sql = r.SQL;
        // A row shows its statement on a single line, so the line breaks become spaces. Only this
        // copy is changed; the script itself keeps its breaks.
        sql.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
        items << new QTreeWidgetItem(QStringList{r.Name, r.Type, r.Operation, sql});
    }
    cxtrStatistics->addTopLevelItems(items);
    // Column 3 holds the SQL and is left out, since a long statement would stretch it far beyond
    // the window.
    for (int c = 0; c < 3; ++c)
        cxtrStatistics->resizeColumnToContents(c);
}

// ---------------------------------------------------------------------------------------------
// Finish: save, copy, apply

void TformSchemaCompare::FinishClick()
{
    if (Busy())
        return;
    {
        // The block ends the wait cursor before the question of startApply can appear or the
        // dialog closes.
        WaitCursor wait;
        // Saving comes before the apply, so a failed save stops everything, with nothing copied or
        // applied. If the script cannot be written the log is not tried, and the error text
        // belongs to the first failure.
        if (chksaveResult->isChecked()) {
            QString error;
            if (!fraSourceSQL->SaveToFile(fiedResult->text().trimmed(), &error)
                || !fraLogSQL->SaveToFile(fiedLog->text().trimmed(), &error)) {
                ShowErrorReport(QStringLiteral("The results could not be saved: ") + error);
                return;
            }
        }
        if (chkCopyClbrd->isChecked())
            QApplication::clipboard()->setText(fraSourceSQL->SynecSQL->Text());
    }
    if (chkApply->isChecked() && chkApply->isEnabled()) {
        // The dialog stays open while the worker applies the script; applyDone closes it on
        // success.
        startApply();
        return;
    }
    accept();
}

// Sends the last comparison's script to the target it was compared with. FComparedTarget is empty
// when the target was a script file, and the method then does nothing. If no Confirm is set, the
// apply starts without a question.
void TformSchemaCompare::startApply()
{
    if (!FRun || !FRun->Statements() || !FComparedTarget || FRun->ErrorCount() > 0)
        return;
    // The question is worded from the stored target and not from the current page choices, so the
    // user agrees to the very database that will be changed.
    const QString question = TSchemaCompareRun::ApplyQuestion(FRun->CountLosses(), FComparedTargetDb,
                                                              FComparedTarget->Username(), FComparedTarget->Server());
    if (Confirm && !Confirm(question))
        return;
    TSchemaCompareRun* run = FRun.get();
    // A stop asked for late in the comparison may have left the flag set, and it would end the
    // apply before it began.
    run->Cancel = false;
    const TMyConnection* target = FComparedTarget.get();
    const QString db = FComparedTargetDb;
    // Brings the log to the front, where appendLog shows the progress of the apply.
    pcResult->setCurrentIndex(2);
    // FApplyResult is written on the worker and read in applyDone only after the thread has ended,
    // so it needs no lock.
    startWorker([this, run, target, db] { FApplyResult = run->Apply(*target, db); }, [this] { applyDone(); });
}

// Success is announced and closes the dialog. A cancel gives a plain message and a failure an
// error report; both leave the wizard open with the apply locked.
void TformSchemaCompare::applyDone()
{
    FApplyMessage = FApplyResult.Message();
    if (FApplyResult.Ok) {
        message(FApplyMessage);
        accept();
        return;
    }
    // A failure or a cancel: what was done is said, and the wizard stays open.
    if (FApplyResult.Cancelled)
        message(FApplyMessage);
    else
        ShowErrorReport(FApplyMessage);
    // With the box cleared, another click on Finish saves or copies if asked to and closes the
    // wizard. Only a new comparison, through comparisonDone, can enable the box again.
    chkApply->setChecked(false);
    chkApply->setEnabled(false); // the target changed: compare again before another apply
    // The whole message has just been shown, so the label repeats only its first line: section
    // with 0 and 0 returns the text up to the first line break.
    lblErrors->setText(FApplyMessage.section(QLatin1Char('\n'), 0, 0) + QStringLiteral(" Go back and compare again before another apply."));
    lblErrors->setStyleSheet(QStringLiteral("color: #b00000;"));
    lblErrors->show();
}
