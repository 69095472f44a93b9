/*
 * Builds the dialog that creates or alters a database account and runs the resulting SQL. The
 * constructor lays out the pages and wires the signals; the first show fills them through
 * FormShow(), which lists the databases and, when a user name is set, reads the account into
 * m_loaded and the controls. From then on the controls hold the edited state: Edited() collects
 * it, Script() turns it into statements, and both the SQL page and Apply() go through Script().
 * Set the user and hosts before the first show, because loading happens only there.
 */
#include "users/FormUserManager.h"

#include "data/FramecxList.h"
#include "driver/DriverErrors.h"
#include "driver/MyConnection.h"
#include "editor/FrameecSQL.h"
#include "session/DialogButtons.h"
#include "session/ErrorReport.h"
#include "users/UserCatalogue.h"
#include "users/UserRunner.h"
#include "users/UserSql.h"

#include <QApplication>
#include <QCheckBox>
#include <QEvent>
#include <QComboBox>
#include <QSignalBlocker>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Makes the spin box for one per-hour limit. It starts at 0, the same value as TUserAccount's
// default, so an untouched box and a default account agree.
QSpinBox* limitEdit(QWidget* parent, const char* name)
{
    auto* e = new QSpinBox(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setRange(0, 1000000);
    e->setValue(0);
    return e;
}

} // namespace

// The server's version and flavour are read once, here, into m_server, and both the controls
// offered and the statements rest on that copy. Without a connected session the version is 0,
// which hides the resource limits.
TformUserManager::TformUserManager(TMyConnection* session, QWidget* parent)
    : QDialog(parent), m_session(session), m_server(UserCatalogue::ServerOf(session))
{
    setObjectName(QStringLiteral("formUserManager"));
    setWindowTitle(QStringLiteral("User Manager"));
    // Both reporters are replaceable members, so a caller can install its own after construction
    // and before anything is reported.
    ShowError = [](const QString& m) { ShowErrorReport(m); };
    ShowInfo = [this](const QString& m) { QMessageBox::information(this, windowTitle(), m, QMessageBox::Ok); };

    auto* layout = new QVBoxLayout(this);
    cxpacoUser = new QTabWidget(this);
    cxpacoUser->setObjectName(QStringLiteral("cxpacoUser"));
    layout->addWidget(cxpacoUser);

    // Page 0: the account and its limits.
    auto* info = new QWidget(cxpacoUser);
    auto* il = new QVBoxLayout(info);
    auto* account = new QGroupBox(QStringLiteral("Account"), info);
    auto* al = new QFormLayout(account);
    cxedUser = new QLineEdit(account);
    cxedUser->setObjectName(QStringLiteral("cxedUser"));
    cxedHost = new QLineEdit(account);
    cxedHost->setObjectName(QStringLiteral("cxedHost"));
    cxedHost->setToolTip(QStringLiteral("The host the account connects from (at first, the server's own name)"));
    cxedPassword = new QLineEdit(account);
    cxedPassword->setObjectName(QStringLiteral("cxedPassword"));
    cxedPassword->setEchoMode(QLineEdit::Password);
    cxedPasswordre = new QLineEdit(account);
    cxedPasswordre->setObjectName(QStringLiteral("cxedPasswordre"));
    cxedPasswordre->setEchoMode(QLineEdit::Password);
    cxchkAnyHost = new QCheckBox(QStringLiteral("Any host allowed"), account);
    cxchkAnyHost->setObjectName(QStringLiteral("cxchkAnyHost"));
    al->addRow(QStringLiteral("User"), cxedUser);
    al->addRow(QStringLiteral("Host"), cxedHost);
    al->addRow(QString(), cxchkAnyHost);
    al->addRow(QStringLiteral("Password"), cxedPassword);
    al->addRow(QStringLiteral("Confirm password"), cxedPasswordre);
    il->addWidget(account);
    cxgrboresources = new QGroupBox(QStringLiteral("Resources"), info);
    cxgrboresources->setObjectName(QStringLiteral("cxgrboresources"));
    auto* rl = new QFormLayout(cxgrboresources);
    cxqueries = limitEdit(cxgrboresources, "cxqueries");
    cxupdates = limitEdit(cxgrboresources, "cxupdates");
    cxConnections = limitEdit(cxgrboresources, "cxConnections");
    rl->addRow(QStringLiteral("Max. queries per hour"), cxqueries);
    rl->addRow(QStringLiteral("Max. updates per hour"), cxupdates);
    rl->addRow(QStringLiteral("Max. connections per hour"), cxConnections);
    il->addWidget(cxgrboresources);
    il->addStretch();
    cxpacoUser->addTab(info, QStringLiteral("User information"));
    // The boxes exist even when their group is hidden, so loadAccount() and Edited() use them
    // without asking for the version.
    if (!m_server.HasResources())
        cxgrboresources->hide();

    // Page 1: the global privileges in three columns.
    auto* global = new QWidget(cxpacoUser);
    auto* gl = new QVBoxLayout(global);
    cxchkPrivs = new QListWidget(global);
    cxchkPrivs->setObjectName(QStringLiteral("cxchkPrivs"));
    cxchkPrivs->setFlow(QListView::TopToBottom);
    cxchkPrivs->setWrapping(true);
    cxchkPrivs->setResizeMode(QListView::Adjust);
    // Only a starting size: eventFilter() replaces it when the viewport is resized.
    cxchkPrivs->setGridSize(QSize(220, 24));
    cxchkPrivs->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    cxchkPrivs->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    cxchkPrivs->viewport()->installEventFilter(this);
    // Row i of this list is item i of GlobalItems() and element i of TUserAccount::global. Sorting
    // the list would tie check marks to the wrong privileges.
    for (const QString& item : UserPrivileges::GlobalItems()) {
        auto* it = new QListWidgetItem(item, cxchkPrivs);
        it->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        it->setCheckState(Qt::Unchecked);
    }
    gl->addWidget(cxchkPrivs);
    auto* options = new QGroupBox(QStringLiteral("Privileges options"), global);
    auto* ol = new QHBoxLayout(options);
    cxchkallprivs = new QCheckBox(QStringLiteral("All privileges"), options);
    cxchkallprivs->setObjectName(QStringLiteral("cxchkallprivs"));
    cxchkgrant = new QCheckBox(QStringLiteral("With grant option"), options);
    cxchkgrant->setObjectName(QStringLiteral("cxchkgrant"));
    ol->addWidget(cxchkallprivs);
    ol->addWidget(cxchkgrant);
    ol->addStretch();
    gl->addWidget(options);
    cxpacoUser->addTab(global, QStringLiteral("Global privileges"));

    // Page 2: per database.
    fraSchemaPrivs = new TframecxList(cxpacoUser);
    fraSchemaPrivs->setObjectName(QStringLiteral("fraSchemaPrivs"));
    fraSchemaPrivs->cxtrData->setRootIsDecorated(true);
    cxpacoUser->addTab(fraSchemaPrivs, QStringLiteral("Schema privileges"));

    // Page 3: tables, columns and routines.
    auto* objects = new QWidget(cxpacoUser);
    auto* obl = new QVBoxLayout(objects);
    trvObjectPrivs = new QTreeWidget(objects);
    trvObjectPrivs->setObjectName(QStringLiteral("trvObjectPrivs"));
    trvObjectPrivs->setRootIsDecorated(false);
    trvObjectPrivs->setHeaderLabels({QStringLiteral("Object"), QStringLiteral("Level"), QStringLiteral("Privilege")});
    trvObjectPrivs->setColumnWidth(0, 300);
    trvObjectPrivs->setColumnWidth(1, 100);
    obl->addWidget(trvObjectPrivs);
    auto* add = new QGroupBox(QStringLiteral("Add privilege"), objects);
    auto* addl = new QGridLayout(add);
    coboLevel = new QComboBox(add);
    coboLevel->setObjectName(QStringLiteral("coboLevel"));
    // The enum value is stored as item data, so the level is read back with currentData() and
    // depends on neither the text nor the position.
    for (auto level : {TObjectGrant::Table, TObjectGrant::Column, TObjectGrant::Procedure, TObjectGrant::Function})
        coboLevel->addItem(TObjectGrant::LevelText(level), int(level));
    coboObjectDb = new QComboBox(add);
    coboObjectDb->setObjectName(QStringLiteral("coboObjectDb"));
    coboObject = new QComboBox(add);
    coboObject->setObjectName(QStringLiteral("coboObject"));
    // Editable because ObjectNames() returns an empty list when its query fails; the name can
    // still be typed then.
    coboObject->setEditable(true);
    coboColumn = new QComboBox(add);
    coboColumn->setObjectName(QStringLiteral("coboColumn"));
    coboColumn->setEditable(true);
    coboPrivilege = new QComboBox(add);
    coboPrivilege->setObjectName(QStringLiteral("coboPrivilege"));
    btnAddPriv = new QPushButton(QStringLiteral("Add"), add);
    btnAddPriv->setObjectName(QStringLiteral("btnAddPriv"));
    addl->addWidget(new QLabel(QStringLiteral("Level"), add), 0, 0);
    addl->addWidget(coboLevel, 1, 0);
    addl->addWidget(new QLabel(QStringLiteral("Database"), add), 0, 1);
    addl->addWidget(coboObjectDb, 1, 1);
    addl->addWidget(new QLabel(QStringLiteral("Object"), add), 0, 2);
    addl->addWidget(coboObject, 1, 2);
    addl->addWidget(new QLabel(QStringLiteral("Column"), add), 0, 3);
    addl->addWidget(coboColumn, 1, 3);
    addl->addWidget(new QLabel(QStringLiteral("Privilege"), add), 0, 4);
    addl->addWidget(coboPrivilege, 1, 4);
    addl->addWidget(btnAddPriv, 1, 5);
    obl->addWidget(add);
    cxpacoUser->addTab(objects, QStringLiteral("Object privileges"));

    // Page 4: the statements.
    fraSQL = new TframeecSQL(cxpacoUser);
    fraSQL->setObjectName(QStringLiteral("fraSQL"));
    fraSQL->SynecSQL->setReadOnly(true);
    fraSQL->SynecSQL->setWrapMode(QsciScintilla::WrapWord);
    cxpacoUser->addTab(fraSQL, QStringLiteral("SQL"));

    cxbtnOk = DialogButtons::Button(this, QStringLiteral("cxbtnOk"), QStringLiteral("Ok"));
    cxbtnCancel = DialogButtons::Button(this, QStringLiteral("cxbtnCancel"), QStringLiteral("Cancel"));
    layout->addLayout(DialogButtons::Row({cxbtnOk, cxbtnCancel}));
    resize(720, 520);

    connect(cxbtnOk, &QPushButton::clicked, this, [this] { Apply(); });
    connect(cxbtnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // The statements are rebuilt when the SQL page becomes current, not on each edit. The
    // connection is made after the addTab() calls, the first of which already changes the current
    // tab, so no refresh runs on a half-built dialog.
    connect(cxpacoUser, &QTabWidget::currentChanged, this, [this](int) {
        if (cxpacoUser->currentWidget() == fraSQL)
            RefreshSQL();
    });
    connect(cxchkAnyHost, &QCheckBox::toggled, this,
            [this](bool on) { cxedHost->setText(on ? QStringLiteral("%") : FHost); });
    // A click by the user copies the state to the items, with m_setting raised so that their
    // itemChanged signals are ignored. When the change comes from the item handler below,
    // chkChange is set, the items are left alone and the flag is used up.
    connect(cxchkallprivs, &QCheckBox::toggled, this, [this](bool on) {
        if (!chkChange) {
            m_setting = true;
            for (int i = 0; i < cxchkPrivs->count(); ++i)
                cxchkPrivs->item(i)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
            m_setting = false;
        }
        chkChange = false;
    });
    // Clears "All privileges" once a single item changes. With all 27 checked, clearing "Select"
    // sets chkChange; setChecked(false) then runs the handler above at once, which skips its loop,
    // so the other 26 stay checked. The isChecked() test matters: if the box were already clear,
    // no toggled signal would come, and chkChange would stay set and swallow the next real click.
    connect(cxchkPrivs, &QListWidget::itemChanged, this, [this](QListWidgetItem*) {
        if (m_setting || !cxchkallprivs->isChecked())
            return;
        chkChange = true;
        cxchkallprivs->setChecked(false);
    });
    // fillObjects() ends in fillColumns(), so a new level renews the privilege, object and column
    // boxes.
    connect(coboLevel, &QComboBox::currentIndexChanged, this, [this] {
        fillObjectPrivileges();
        fillObjects();
    });
    connect(coboObjectDb, &QComboBox::currentIndexChanged, this, [this] { fillObjects(); });
    // This also runs while a name is being typed. A half-typed name that the server rejects yields
    // an empty column list, since ColumnNames() swallows the error.
    connect(coboObject, &QComboBox::currentTextChanged, this, [this] { fillColumns(); });
    connect(btnAddPriv, &QPushButton::clicked, this, [this] { addObjectPrivilege(); });
    // coboLevel got its current index when its items were added, before its signal was connected,
    // so the first fill is done by hand. The objects follow when buildSchemaTree() fills the
    // database box.
    fillObjectPrivileges();
}

// Recomputes the cell size of the global privilege list. Integer division and the small deductions
// keep nine cells within the height: a viewport of 660 by 240 gives cells of 218 by 25, and nine
// rows take 225. Cells do not shrink below 120 by 22. The event is only observed and still goes on
// to the base class.
bool TformUserManager::eventFilter(QObject* watched, QEvent* event)
{
    // Three columns of nine items, top to bottom.
    if (watched == cxchkPrivs->viewport() && event->type() == QEvent::Resize) {
        const QSize area = cxchkPrivs->viewport()->size();
        cxchkPrivs->setGridSize(QSize(qMax(120, area.width() / 3 - 2), qMax(22, area.height() / 9 - 1)));
    }
    return QDialog::eventFilter(watched, event);
}

// A dialog can be shown repeatedly; m_shown keeps later shows from loading over the user's input.
// FormShow() sets it itself, so a direct call before the show counts too.
void TformUserManager::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!m_shown)
        FormShow();
}

// The order matters: the tree must be built before loadAccount(), which takes the database names
// from its top-level items and checks their children. FormShow() does not test m_shown, so a
// second direct call would add the columns and databases again. Loading depends on FUser alone,
// while FEdit decides in Script() between creating and altering; for an existing account a caller
// sets both.
bool TformUserManager::FormShow()
{
    m_shown = true;
    fraSchemaPrivs->AddColumn(QStringLiteral("Database"), 200);
    fraSchemaPrivs->AddColumn(QStringLiteral("Enabled"), 45);
    // Privileges the server lacks stay in the list greyed out, which keeps rows and privilege
    // indexes in step.
    for (int i = 0; i < cxchkPrivs->count(); ++i)
        if (!UserPrivileges::GlobalEnabled(i, m_server))
            cxchkPrivs->item(i)->setFlags(cxchkPrivs->item(i)->flags() & ~Qt::ItemIsEnabled);
    cxedHost->setText(FHost);
    buildSchemaTree();
    chkChange = false;
    if (!FUser.isEmpty())
        loadAccount();
    return !m_loadFailed;
}

// A child's position under its database is its index in SchemaWords(); loadAccount() and Edited()
// rely on that.
void TformUserManager::buildSchemaTree()
{
    // Override cursors stack, so this call needs the matching restore at the end. Catching the
    // query's exception lets a failure get there too, with an empty list and so an empty tree.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QTreeWidget* tree = fraSchemaPrivs->cxtrData;
    tree->setUpdatesEnabled(false);
    QStringList databases;
    try {
        databases = UserCatalogue::Databases(m_session);
    } catch (const std::exception& e) {
        if (!ErrorAlreadyShown(e))
            ShowError(ErrorMessage(e));
    }
    const int count = UserPrivileges::SchemaCount(m_server);
    for (const QString& db : databases) {
        auto* root = new QTreeWidgetItem(tree, {db});
        for (int w = 0; w < count; ++w) {
            auto* child = new QTreeWidgetItem(root, {UserPrivileges::SchemaWords()[w]});
            child->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            // The word is in column 0 and its check box in column 1, so the state must be read
            // from column 1. Without an initial state no box would be drawn.
            child->setCheckState(1, Qt::Unchecked);
        }
    }
    // The first item added becomes current, and the connected signal then runs fillObjects() for
    // that database.
    coboObjectDb->addItems(databases);
    tree->setUpdatesEnabled(true);
    QApplication::restoreOverrideCursor();
}

// Reads the account into the controls and keeps it in m_loaded as the starting point for
// AlterScript(). A failed query and an account that does not exist both leave found false and end
// in the same branch.
void TformUserManager::loadAccount()
{
    QStringList databases;
    QTreeWidget* tree = fraSchemaPrivs->cxtrData;
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        databases << tree->topLevelItem(i)->text(0);
    TUserAccount a;
    bool found = false;
    try {
        QString host = FAccountHost;
        if (host.isEmpty()) {
            // The hosts come sorted, and value(0) gives an empty string when the user has none,
            // where an index would be out of range.
            const QStringList hosts = UserCatalogue::HostsOf(m_session, FUser);
            host = hosts.value(0);
        }
        found = UserCatalogue::Load(m_session, FUser, host, databases, a);
    } catch (const std::exception& e) {
        if (!ErrorAlreadyShown(e))
            ShowError(ErrorMessage(e));
    }
    cxedUser->setText(FUser);
    cxedUser->setReadOnly(true);
    cxedPassword->setPlaceholderText(QStringLiteral("unchanged"));
    // m_loaded keeps its defaults, with no privileges and limits of 0, and gets only the name and
    // host. FormShow() passes the failure on through m_loadFailed.
    if (!found) {
        m_loadFailed = true;
        m_loaded.user = FUser;
        m_loaded.host = FAccountHost.isEmpty() ? FHost : FAccountHost;
        cxedHost->setText(m_loaded.host);
        return;
    }
    m_loaded = a;
    // Raised so that the itemChanged signals caused by the check marks below are not taken for
    // edits by the user.
    m_setting = true;
    cxedHost->setText(a.host);
    cxqueries->setValue(a.queries);
    cxupdates->setValue(a.updates);
    cxConnections->setValue(a.connections);
    for (int i = 0; i < cxchkPrivs->count(); ++i)
        cxchkPrivs->item(i)->setCheckState(a.global.value(i) ? Qt::Checked : Qt::Unchecked);
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        QTreeWidgetItem* root = tree->topLevelItem(i);
        for (int w = 0; w < root->childCount(); ++w)
            root->child(w)->setCheckState(1, a.SchemaValue(root->text(0), w) ? Qt::Checked : Qt::Unchecked);
    }
    for (const TObjectGrant& g : a.objects)
        addObjectRow(g);
    m_setting = false;
}

void TformUserManager::fillObjectPrivileges()
{
    const auto level = TObjectGrant::Level(coboLevel->currentData().toInt());
    coboPrivilege->clear();
    coboPrivilege->addItems(UserPrivileges::ObjectPrivileges(level));
    coboColumn->setEnabled(level == TObjectGrant::Column);
}

void TformUserManager::fillObjects()
{
    const auto level = TObjectGrant::Level(coboLevel->currentData().toInt());
    // Filling the box would emit currentTextChanged and start column queries on the way. With
    // signals blocked, fillColumns() runs once, after the list is complete.
    const QSignalBlocker block(coboObject);
    coboObject->clear();
    coboObject->addItems(UserCatalogue::ObjectNames(m_session, coboObjectDb->currentText(), level));
    fillColumns();
}

void TformUserManager::fillColumns()
{
    // Cleared at every level, so that no column of the previous object lingers; in an editable box
    // this empties the typed text as well.
    coboColumn->clear();
    if (TObjectGrant::Level(coboLevel->currentData().toInt()) == TObjectGrant::Column)
        coboColumn->addItems(UserCatalogue::ColumnNames(m_session, coboObjectDb->currentText(), coboObject->currentText()));
}

// Appends to the tree and to m_objectRows together. Nothing here sorts or removes rows, so tree
// row i stands for m_objectRows[i], which Edited() and the duplicate check in addObjectPrivilege()
// depend on.
void TformUserManager::addObjectRow(const TObjectGrant& g)
{
    auto* item = new QTreeWidgetItem(trvObjectPrivs, {g.ObjectText(), TObjectGrant::LevelText(g.level), g.privilege});
    item->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    item->setCheckState(0, Qt::Checked);
    m_objectRows << g;
}

void TformUserManager::addObjectPrivilege()
{
    TObjectGrant g;
    g.level = TObjectGrant::Level(coboLevel->currentData().toInt());
    g.database = coboObjectDb->currentText();
    g.object = coboObject->currentText().trimmed();
    // Left empty at the other levels, as Load() leaves it, so that equal grants compare equal
    // below.
    g.column = g.level == TObjectGrant::Column ? coboColumn->currentText().trimmed() : QString();
    g.privilege = coboPrivilege->currentText();
    if (g.database.isEmpty() || g.object.isEmpty()) {
        ShowError(QStringLiteral("Missing object name."));
        return;
    }
    if (g.level == TObjectGrant::Column && g.column.isEmpty()) {
        ShowError(QStringLiteral("Missing column name."));
        return;
    }
    // The comparison covers all fields. A grant already listed is not added twice; its row is
    // checked again, which also brings back one the user had cleared.
    const int at = int(m_objectRows.indexOf(g));
    if (at >= 0) {
        trvObjectPrivs->topLevelItem(at)->setCheckState(0, Qt::Checked);
        return;
    }
    addObjectRow(g);
}

// Builds the account afresh from the controls at each call. An object row that is not checked is
// simply left out, so a cleared grant shows only by its absence from the result.
TUserAccount TformUserManager::Edited() const
{
    TUserAccount a;
    a.user = cxedUser->text();
    a.host = cxedHost->text();
    a.password = cxedPassword->text();
    a.queries = cxqueries->value();
    a.updates = cxupdates->value();
    a.connections = cxConnections->value();
    a.grantOption = cxchkgrant->isChecked();
    for (int i = 0; i < cxchkPrivs->count() && i < a.global.size(); ++i)
        a.global[i] = cxchkPrivs->item(i)->checkState() == Qt::Checked;
    const QTreeWidget* tree = fraSchemaPrivs->cxtrData;
    // Only checked words are stored, so a database with nothing checked gets no entry, while
    // Load() may have made one full of false values. Compare accounts through SchemaValue(), which
    // reads both as false, not by their maps.
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* root = tree->topLevelItem(i);
        for (int w = 0; w < root->childCount(); ++w)
            if (root->child(w)->checkState(1) == Qt::Checked)
                a.SetSchemaValue(root->text(0), w, true);
    }
    for (int i = 0; i < trvObjectPrivs->topLevelItemCount() && i < m_objectRows.size(); ++i)
        if (trvObjectPrivs->topLevelItem(i)->checkState(0) == Qt::Checked)
            a.objects << m_objectRows[i];
    return a;
}

// Altering needs two states, m_loaded as the start and Edited() as the goal; creating needs only
// the second.
QStringList TformUserManager::Script() const
{
    return FEdit ? TUserSql::AlterScript(m_loaded, Edited(), m_server) : TUserSql::CreateScript(Edited(), m_server);
}

// The lock against typing is lifted only for the replacement.
void TformUserManager::RefreshSQL()
{
    fraSQL->SynecSQL->setReadOnly(false);
    fraSQL->SynecSQL->SetText(TUserSql::Display(Script()), false);
    fraSQL->SynecSQL->setReadOnly(true);
}

bool TformUserManager::Apply()
{
    // An empty string means no objection. FEdit goes along because an empty password has a meaning
    // only when altering: leave it unchanged.
    const QString refusal =
        TUserSql::Check(cxedUser->text(), cxedHost->text(), cxedPassword->text(), cxedPasswordre->text(), FEdit);
    if (!refusal.isEmpty()) {
        ShowError(refusal);
        return false;
    }
    const QStringList statements = Script();
    RefreshSQL();
    int ran = 0;
    if (!UserRunner::Run(m_session, statements, ShowError, &ran)) {
        // What ran stays in effect: from now on the dialog edits the account as the server
        // holds it, so a second Ok sends only what is still missing.
        if (ran > 0) {
            const TUserAccount edited = Edited();
            TUserAccount now;
            QStringList databases;
            for (int i = 0; i < fraSchemaPrivs->cxtrData->topLevelItemCount(); ++i)
                databases << fraSchemaPrivs->cxtrData->topLevelItem(i)->text(0);
            try {
                // Finds where the account is now. In alter mode a leading RENAME has already run,
                // so after changing localhost to % the account must be read at %. Without one it
                // is still at the loaded host. A newly created account is at the edited host.
                const QString host = FEdit && !statements.first().startsWith(QLatin1String("RENAME")) ? m_loaded.host
                                                                                                       : edited.host;
                // If this throws or finds nothing, m_loaded and FEdit stay as they were, so the
                // next Ok starts from the same base as before.
                if (UserCatalogue::Load(m_session, edited.user, host, databases, now)) {
                    m_loaded = now;
                    FEdit = true;
                    cxedUser->setReadOnly(true);
                }
            } catch (const std::exception&) {
            }
        }
        return false;
    }
    // After a partly run creation FEdit has become true, so the Ok that completes it reports
    // "altered".
    ShowInfo(FEdit ? QStringLiteral("User successfully altered") : QStringLiteral("User successfully created"));
    accept();
    return true;
}
