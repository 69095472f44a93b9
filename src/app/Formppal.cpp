/*
 * Builds the main window around one database session and takes it apart again in a set order. The
 * constructor creates the session and its callbacks, then the layout, the actions, the menus and
 * the documents. User commands take one path: a QAction calls RunAction with its name, which looks
 * up the handler that SetActionHandler stored under that name. Menus, tool bars and the
 * navigator's popup find their actions by the same names. The destructor detaches the callbacks
 * and then deletes the child windows while the session they use still exists.
 */
#include "app/Formppal.h"
#include "app/FormppalWaitCursor.h"
#include "platform/IniFile.h"

#include "app/FormOptions.h"
#include "app/FormSelectDatabase.h"
#include "app/MainActions.h"
#include "app/MdiTiling.h"
#include "app/Navigator.h"
#include "app/NavigatorModel.h"
#include "app/ObjectNameCache.h"
#include "driver/MySQLMonitor.h"
#include "editor/MemoPopup.h"
#include "editor/QueryHelpers.h"
#include "editor/SyntAutoReplace.h"
#include "formatter/PLSQLFormatter.h"
#include "formatter/scanner/WordList.h"
#include "platform/AppPaths.h"
#include "platform/IconTable.h"
#include "platform/IdeSettings.h"
#include "platform/PasswordCipher.h"
#include "platform/RegistryHelpers.h"
#include "platform/SettingsKeys.h"
#include "platform/SystemServices.h"
#include "session/ConnectionProfiles.h"
#include "session/ErrorReport.h"
#include "session/FormConnect.h"
#include "session/MainCaption.h"
#include "session/ServerInfoText.h"
#include "session/ServerRelease.h"
#include "session/SessionConnector.h"
#include "session/SshKeyDialogs.h"
#include "session/SshKeyFolder.h"
#include "session/TextHelpers.h"
#include "session/VersionGates.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <functional>
#include <memory>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressDialog>
#include <QSplitter>
#include <QTabWidget>
#include <QToolBar>
#include <QTreeView>
#include <QVBoxLayout>

// Points to the main window while it exists; the constructor sets it and the destructor clears it,
// unless another window has taken it over.
Tformppal* formppal = nullptr;

namespace {

constexpr int SideBarWidth = 300;


} // namespace

Tformppal::Tformppal(QWidget* parent)
    : QMainWindow(parent)
{
    formppal = this;
    setObjectName(QStringLiteral("formppal"));

    FSession = std::make_unique<TMyConnection>();
    // FSession owns the connection; MydacSession is a plain pointer to the same object and must
    // not be deleted.
    MydacSession = FSession.get();
    MydacSession->SetConnectionTimeout(15);
    MydacMonitor = new TMySQLMonitor(this);
    MydacMonitor->SetConnection(MydacSession);
    MydacMonitor->SetActive(false);
    MySQLFormatter = new TPLSQLFormatter(this);
    MySQLFormatter->setObjectName(QStringLiteral("MySQLFormatter"));
    ReadFormatterConfiguration();

    // These functions hold this, so the destructor has to reset them before the window's members
    // go.
    MydacSession->AfterConnect = [this](TMyConnection&) { MydacSessionAfterConnect(); };
    MydacSession->BeforeDisconnect = [this](TMyConnection&) { MydacSessionBeforeDisconnect(); };
    MydacSession->AfterDisconnect = [this](TMyConnection&) { MydacSessionAfterDisconnect(); };
    MydacSession->OnConnectionLost = [this](TMyConnection&, TConnLostCause cause, TRetryMode& mode) {
        MydacSessionConnectionLost(cause, mode);
    };
    UseSessionErrorHandler();

    ReconnectAsker = [this](const QString& question) {
        return QMessageBox::question(this, windowTitle(), question,
                                     QMessageBox::Abort | QMessageBox::Retry, QMessageBox::Retry)
            == QMessageBox::Retry;
    };
    SelectDatabase = [this] {
        TformSelectDatabase dialog(MydacSession, this);
        dialog.exec();
        return dialog.DDb();
    };
    FConnector = std::make_unique<TSessionConnector>(MydacSession);
    FConnector->KeyFolder = [] { return SshKeyFolder(); };
    FConnector->AskHostKey = [this](const TSshHostKey& key) { return AskHostKeyInDialog(this, key); };
    connect(FConnector->SshTunnel(), &TSshTunnel::ChannelError, this,
            [](const QString& message) { ShowErrorReport(message); });
    ConnectDialog = [this] {
        TformConnect dialog(MydacSession, FConnector.get(), this);
        dialog.BeforeConnect = [this](const TConnectionProfile& p, const QString& filter) {
            edCharset = p.FontCharset;
            edFormat = p.FontFormat;
            edEncoding = p.FontEncoding;
            DatabaseFilter = filter;
            FSSH = p.UseSSH;
        };
        dialog.exec();
        // BeforeConnect may have set FSSH for an attempt that then failed, so it is reset when no
        // connection came about.
        if (!MydacSession->Connected())
            FSSH = false;
    };

    // The desktop's secret service is asked once per run; while the program waits for it the
    // window says so (the wait is bounded).
    auto secretWait = std::make_shared<QPointer<QProgressDialog>>();
    // The dialog pointer has to survive from the call with true to the call with false, so the
    // function keeps it in secretWait. The inner QPointer turns null by itself when the dialog is
    // deleted, for example after the user closes it, and the closing branch then does nothing.
    PasswordCipher::setWaitIndicator([this, secretWait](bool waiting) {
        if (waiting && !*secretWait) {
            // A range from 0 to 0 shows a bar without a known end, and leaving out the button text
            // gives no cancel button.
            auto* dialog = new QProgressDialog(
                tr("Waiting for the desktop's secret service, which keeps the key of the stored passwords "
                   "(it may ask for the keyring to be unlocked)..."),
                QString(), 0, 0, this);
            dialog->setObjectName(QStringLiteral("dlgSecretServiceWait"));
            dialog->setWindowTitle(windowTitle());
            dialog->setWindowModality(Qt::ApplicationModal);
            dialog->setMinimumDuration(0);
            dialog->setAttribute(Qt::WA_DeleteOnClose);
            dialog->show();
            *secretWait = dialog;
        } else if (!waiting && *secretWait) {
            (*secretWait)->close();
            *secretWait = nullptr;
        }
    });

    LoadEditorSettings();
    FontCharsetId = 1;
    setWindowTitle(MainCaption::Initial());
    // The program's own icon, for this window and every window it opens.
    QApplication::setWindowIcon(TIconTable::ProgramIcon());
    setWindowIcon(QApplication::windowIcon());
    // The order matters from here on: CreateMenus connects to the mdiArea of the layout and looks
    // up the actions by name, and ReadOptions gives the finished menus and tool bars their skin,
    // so it has to follow them.
    CreateLayout();
    CreateActions();
    CreateMenus();
    ReadOptions();
    SetupSQLEditorHost();
    CreateDocumentPanes();
    SetupDocuments();
    SetupToolOpeners();
    SetupHelp();
}

Tformppal::~Tformppal()
{
    // No exception may leave a destructor. A throw skips the rest of this block, but the detaching
    // below still runs.
    try {
        for (const QString& file : std::as_const(TempScripts))
            QFile::remove(file);
        TempScripts.clear();
        ObjectNames.clear();
        ObjectKinds.clear();
        if (MydacSession->Connected())
            DisconnectSession();
    } catch (...) {
    }
    // A shown window hides its documents while it is destroyed: nothing of this object may
    // answer their activation any more.
    disconnect(mdiArea, nullptr, nullptr, nullptr);
    // Reset only after DisconnectSession, so that a disconnect made above still reaches its
    // handlers.
    MydacSession->AfterConnect = nullptr;
    MydacSession->BeforeDisconnect = nullptr;
    MydacSession->AfterDisconnect = nullptr;
    MydacSession->OnError = nullptr;
    MydacSession->OnConnectionLost = nullptr;
    // Documents, docks and tool windows use the session and the stores of this window: they
    // are destroyed now, while both are still there, not after the members are gone.
    QList<QPointer<QWidget>> children;
    // Deleting one child may delete others; a QPointer to such a widget turns null and delete then
    // does nothing.
    for (QWidget* w : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        children.append(w);
    for (const QPointer<QWidget>& w : children)
        delete w.data();
    // PropsManager is a member of this window, so the global pointer to it must not outlive it.
    // Settings that belong to another object are left in place.
    if (EditorProps::Current() == &PropsManager)
        EditorProps::SetCurrent(nullptr);
    PasswordCipher::setWaitIndicator(nullptr);
    if (formppal == this)
        formppal = nullptr;
}

// --- construction ------------------------------------------------------------------------------

void Tformppal::CreateLayout()
{
    // The window is split into the side bar on the left and, on the right, the document area above
    // the output pane.
    mdiArea = new QMdiArea(this);
    mdiArea->setObjectName(QStringLiteral("mdiArea"));
    mdiArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    mdiArea->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);

    paneSideBar = new QWidget(this);
    paneSideBar->setObjectName(QStringLiteral("paneSideBar"));
    // The side bar's panels: the navigator and (see CreateDocumentPanes) the project manager.
    intmsBar = new QTabWidget(paneSideBar);
    intmsBar->setObjectName(QStringLiteral("intmsBar"));
    Navigator = new TNavigator;
    // addTab makes the tab widget the parent and thus the owner of the navigator, which is created
    // without one.
    intmsBar->addTab(Navigator, QStringLiteral("&Schema"));
    trvObjects = Navigator->trvObjects;
    SetupTableOpeners();
    SetupRoutineOpeners();
    SetupUserOpeners();
    SetupMonitorOpeners();
    SetupTemplateOpeners();
    SetupTableUtilityOpeners();
    SetupQueryBuilderOpeners();
    SetupReportOpeners();
    SetupDataTransferOpeners();
    connect(Navigator, &TNavigator::CurrentDatabaseChanged, this, [this] {
        setWindowTitle(MainCaption::Connected(MydacSession->Username(), MydacSession->Database(),
                                              MydacSession->Server()));
        ClearObjectNameCache();
        LoadObjectNameCache();
    });
    connect(Navigator->Cache(), &TObjectNameCache::Changed, this, [this](const QString& db) { FillObjectNames(db); });
    auto* sideLayout = new QVBoxLayout(paneSideBar);
    sideLayout->setContentsMargins(0, 0, 0, 0);
    sideLayout->addWidget(intmsBar);

    paneOut = new QWidget(this);
    paneOut->setObjectName(QStringLiteral("paneOut"));
    fraOutPut = new QPlainTextEdit(paneOut);
    fraOutPut->setObjectName(QStringLiteral("fraOutPut"));
    fraOutPut->setReadOnly(true);
    auto* outLayout = new QVBoxLayout(paneOut);
    outLayout->setContentsMargins(0, 0, 0, 0);
    outLayout->addWidget(fraOutPut);

    cxSplOut = new QSplitter(Qt::Vertical, this);
    cxSplOut->setObjectName(QStringLiteral("cxSplOut"));
    cxSplOut->addWidget(mdiArea);
    cxSplOut->addWidget(paneOut);
    cxSplOut->setStretchFactor(0, 1);

    cxObjectNav = new QSplitter(Qt::Horizontal, this);
    cxObjectNav->setObjectName(QStringLiteral("cxObjectNav"));
    cxObjectNav->addWidget(paneSideBar);
    cxObjectNav->addWidget(cxSplOut);
    cxObjectNav->setStretchFactor(1, 1);
    // Emitted when the user drags the handle, not for setSizes(); pos is the distance from the
    // left edge, which is the width of the side bar.
    connect(cxObjectNav, &QSplitter::splitterMoved, this, [this](int pos) { FSideBarRemembered = pos; });
    setCentralWidget(cxObjectNav);

    // The side panel and the output pane start closed.
    paneSideBar->hide();
    paneOut->hide();
}

void Tformppal::CreateActions()
{
    for (const MainActionDef& def : MainActionTable()) {
        auto* action = new QAction(QString::fromUtf8(def.caption), this);
        const QString name = QString::fromLatin1(def.name);
        action->setObjectName(name);
        const QString hint = QString::fromUtf8(def.hint);
        // A hint may hold two texts divided by a bar. "Open|Open a file" gives the tool tip "Open"
        // and the status text "Open a file"; a hint without a bar serves as both.
        action->setToolTip(hint.section(QLatin1Char('|'), 0, 0));
        action->setStatusTip(hint.contains(QLatin1Char('|')) ? hint.section(QLatin1Char('|'), 1) : hint);
        if (*def.shortcut)
            action->setShortcut(QKeySequence(QString::fromLatin1(def.shortcut), QKeySequence::PortableText));
        if (def.image >= 0)
            action->setIcon(TIconTable::Icon(def.image));
        action->setEnabled(def.enabled);
        action->setVisible(def.visible);
        action->setProperty("Tag", def.tag);
        action->setProperty("Category", QString::fromUtf8(def.category));
        // The handler is looked up by name on each trigger, so it can be set or replaced after the
        // action is connected.
        connect(action, &QAction::triggered, this, [this, name] { RunAction(name); });
        // Added to the window itself, so that the shortcut works for actions that stand in no menu
        // or tool bar.
        addAction(action);
        FActions.insert(name, action);
        FActionList << action;
    }
    // Open, new and quit on the keys a desktop gives them, where the actions' own keys and the
    // editors' keys leave them free.
    for (const auto& [name, key] : DesktopShortcuts(MainActionTable(), TMemoPopup::CommandKeys()))
        if (QAction* action = FActions.value(name); action && action->shortcut().isEmpty())
            action->setShortcut(QKeySequence(key, QKeySequence::PortableText));

    SetActionHandler(QStringLiteral("actConect"), [this] { ToggleConnection(); });
    SetActionHandler(QStringLiteral("actDisconect"), [this] { ToggleConnection(); });
    SetActionHandler(QStringLiteral("actExit"), [this] { close(); });
    SetActionHandler(QStringLiteral("actObjectNavigator"), [this] { ToggleSideBar(); });
    SetActionHandler(QStringLiteral("actSqlEditor"), [this] { NewSQLEditor(); });
    SetActionHandler(QStringLiteral("actSQLHsitory"), [this] { actSQLHistoryExecute(); });
    SetActionHandler(QStringLiteral("actOpen"), [this] {
        const QString file = QFileDialog::getOpenFileName(
            this, QString(), QString(),
            QStringLiteral("SQL scripts and projects (*.sql *.myprj);;SQL files (*.sql);;XML files (*.xml);;"
                           "PHP files (*.php);;HTML files (*.html);;Java files (*.java);;"
                           "Plain text files (*.txt);;All files (*)"));
        if (!file.isEmpty())
            CheckParam(file);
    });
    SetActionHandler(QStringLiteral("actRefresh"), [this] { Navigator->Refresh(); });
    SetActionHandler(QStringLiteral("actchangedatabase"), [this] { Navigator->ChangeCurrentDatabase(); });
    SetActionHandler(QStringLiteral("actGetObjects"), [this] { LoadObjectNameCache(); });
    SetActionHandler(QStringLiteral("actCopyTree"), [this] {
        if (trvObjects->currentIndex().isValid())
            QApplication::clipboard()->setText(trvObjects->currentIndex().data().toString());
    });
    SetActionHandler(QStringLiteral("WindowCascade1"), [this] { mdiArea->cascadeSubWindows(); });
    const auto tile = [this](bool vertical) {
        QList<QMdiSubWindow*> shown;
        for (QMdiSubWindow* w : mdiArea->subWindowList())
            if (!w->isMinimized() && !w->isHidden())
                shown << w;
        // The loop below reads places[i] for each shown window, so Tile has to return at least as
        // many rectangles as the count passed in.
        const QList<QRect> places = MdiTiling::Tile(mdiArea->viewport()->size(), int(shown.size()), vertical);
        for (int i = 0; i < shown.size(); ++i) {
            // A maximised window has to return to normal first to take up its tile.
            if (shown[i]->isMaximized())
                shown[i]->showNormal();
            shown[i]->setGeometry(places[i]);
        }
    };
    SetActionHandler(QStringLiteral("WindowTileHorizontal1"), [tile] { tile(false); });
    SetActionHandler(QStringLiteral("WindowTileVertical1"), [tile] { tile(true); });
    SetActionHandler(QStringLiteral("WindowClose1"), [this] { mdiArea->closeActiveSubWindow(); });
    SetActionHandler(QStringLiteral("WindowMinimizeAll1"), [this] {
        for (QMdiSubWindow* w : mdiArea->subWindowList())
            w->showMinimized();
    });
    SetupObjectActions();
    SetupObjectDialogOpeners();
    SetupKeyOpeners();
    SetupEditorSettingsOpeners();
    SetupBackupOpeners();
    SetupSyncOpeners();
}

// Creates the tool bars before the menus, because the @toolbars entry lists the show and hide
// switches of the bars collected on the way.
void Tformppal::CreateMenus()
{
    // An action shown under a caption of the menu's own: a stand-in that mirrors its state.
    const auto captioned = [this](QAction* original, const QString& caption) {
        auto* proxy = new QAction(caption, this);
        proxy->setObjectName(original->objectName() + QStringLiteral("_menu"));
        proxy->setShortcut(original->shortcut());
        proxy->setShortcutContext(Qt::WidgetShortcut); // the original owns the shortcut
        const auto mirror = [proxy, original] {
            proxy->setEnabled(original->isEnabled());
            proxy->setVisible(original->isVisible());
        };
        // The first call copies the present state; changed() then keeps the two in step.
        mirror();
        connect(original, &QAction::changed, proxy, mirror);
        connect(proxy, &QAction::triggered, original, &QAction::trigger);
        return proxy;
    };

    QList<QToolBar*> toolbars;
    for (const MainToolBarDef& def : MainToolBarLayout()) {
        auto* bar = addToolBar(def.caption);
        bar->setObjectName(def.name);
        for (const QString& item : def.items) {
            if (item == QLatin1String("-")) {
                bar->addSeparator();
            } else if (item == QLatin1String("@windows")) {
                // One button per open MDI window, the active one checked.
                connect(mdiArea, &QMdiArea::subWindowActivated, bar, [this, bar] {
                    // Clicking a button activates its window, which leads back here while that
                    // button's action is still being handled; deleteLater keeps it alive until
                    // that is done.
                    for (QAction* old : bar->actions()) {
                        bar->removeAction(old);
                        old->deleteLater();
                    }
                    for (QMdiSubWindow* sub : mdiArea->subWindowList()) {
                        // The window may be gone before the buttons are built anew, and the
                        // guarded pointer then makes the click do nothing.
                        const QPointer<QMdiSubWindow> target(sub);
                        QAction* a = bar->addAction(sub->windowTitle(), this, [this, target] {
                            if (target)
                                mdiArea->setActiveSubWindow(target);
                        });
                        a->setCheckable(true);
                        a->setChecked(sub == mdiArea->activeSubWindow());
                    }
                });
            } else if (QAction* a = Action(item)) {
                bar->addAction(a);
            }
        }
        // A bar without a menu caption is not listed under @toolbars.
        if (!def.menuCaption.isEmpty()) {
            bar->toggleViewAction()->setText(def.menuCaption);
            toolbars << bar;
        }
    }

    for (const MainMenuDef& def : MainMenuLayout()) {
        QMenu* top = menuBar()->addMenu(def.title);
        // The last entry of stack is the menu that takes the next item. An item ending in ">"
        // opens a submenu and "<" goes back up, so the items "Recent>", "@mru", "<", "actExit" put
        // actExit in the top menu again. Each "<" needs a submenu to close, since last() must not
        // be called on an empty list.
        QList<QMenu*> stack{top};
        for (const QString& item : def.items) {
            QMenu* menu = stack.last();
            if (item == QLatin1String("-")) {
                menu->addSeparator();
            } else if (item == QLatin1String("<")) {
                stack.removeLast();
            } else if (item.endsWith(QLatin1Char('>'))) {
                stack << menu->addMenu(item.chopped(1));
            } else if (item == QLatin1String("@mru")) {
                menu->setObjectName(QStringLiteral("tbmMRU"));
                connect(menu, &QMenu::aboutToShow, this, [this, menu] { FillMRUMenu(menu); });
            } else if (item == QLatin1String("@windows")) {
                auto* windowMenu = menu;
                connect(windowMenu, &QMenu::aboutToShow, this, [this, windowMenu] { FillWindowMenu(windowMenu); });
            } else if (item == QLatin1String("@toolbars")) {
                for (QToolBar* bar : std::as_const(toolbars))
                    menu->addAction(bar->toggleViewAction());
            } else if (item.startsWith(QLatin1Char('@'))) {
                menu->addAction(item.mid(1)); // plain entries of later features
            } else {
                const QString name = item.section(QLatin1Char('|'), 0, 0);
                QAction* a = Action(name);
                // A name with no action is passed over, so the menu simply lacks that entry.
                if (!a)
                    continue;
                menu->addAction(item.contains(QLatin1Char('|'))
                                    ? captioned(a, item.section(QLatin1Char('|'), 1))
                                    : a);
            }
        }
    }

    Navigator->BuildPopup([this](const QString& name) { return Action(name); });
}

void Tformppal::ReadOptions()
{
    // A failure here is reported and the start goes on; outStatment then keeps the value it had.
    try {
        TforOptions::ApplySkin(this, TOptionsStore::StoredSkinType());
        outStatment = ReadUserBool(opt::OutputWithStatment, false, OptionsKey);
    } catch (const std::exception& e) {
        ShowErrorReport(ErrorMessage(e));
    }
    OutputPositionAfterOpen = OutputPaneHeight(ReadUserString(opt::OutputSize, QStringLiteral("80"), OptionsKey));
    MigrateStoredSSHPasswords();
}

void Tformppal::MigrateStoredSSHPasswords()
{
    // Once per user: SSH passwords of connection profiles saved in the clear are re-saved in
    // protected form. A value that is already protected is left as it is.
    if (ReadUserString(opt::EncryptSSH, QStringLiteral("0"), OptionsKey) != QLatin1String("0"))
        return;
    EncryptStoredSSHPasswords(GetProfileNames(AccountsKey, QString()));
    // Written last: if the step above throws, the flag stays unset and the next start tries again.
    WriteUserString(opt::EncryptSSH, QStringLiteral("1"), OptionsKey);
}

int Tformppal::OutputPaneHeight(const QString& outputSize)
{
    // Text that is no whole number, or a number below 1, gives 80: " 120 " gives 120, while "0",
    // "-5" and "abc" give 80.
    bool ok = false;
    const int height = outputSize.trimmed().toInt(&ok);
    return ok && height >= 1 ? height : 80;
}

// --- actions ------------------------------------------------------------------------------------

QAction* Tformppal::Action(const QString& name) const
{
    return FActions.value(name);
}

void Tformppal::SetActionHandler(const QString& name, std::function<void()> handler)
{
    FHandlers.insert(name, std::move(handler));
}

void Tformppal::RunAction(const QString& name)
{
    FreeMemory();
    // value() returns a copy, so the handler stays valid while it runs even if it changes
    // FHandlers. An action without a handler does nothing further.
    const auto handler = FHandlers.value(name);
    if (handler)
        handler();
}

void Tformppal::SetActionsEnabled(bool value)
{
    // The actions are used without a null check, so CreateActions must have run. The project rule
    // is applied last, so that it has the final say over its own action.
    for (const MainActionDef& def : MainActionTable())
        if (def.followsConnection())
            FActions.value(QString::fromLatin1(def.name))->setEnabled(value);
    UpdateProjectActions();
}

void Tformppal::UpdateProjectActions()
{
    // "Close project" has something to close only while a project is shown.
    if (QAction* close = Action(QStringLiteral("actCloseProjects")))
        close->setEnabled(intmsBar && ProjectShown());
}

void Tformppal::EnableEditMenu()
{
    // Each name in EditMenuActionNames() has to exist in the action table, as the result of
    // Action() is used unchecked.
    for (const QString& name : EditMenuActionNames())
        Action(name)->setEnabled(true);
}

void Tformppal::DisableEditMenu()
{
    for (const QString& name : EditMenuActionNames())
        Action(name)->setEnabled(false);
}

namespace {
/// Runs `closed` when the window it watches is closed (not when it is merely destroyed with
/// the main window, whose actions are gone by then).
class TCloseWatch : public QObject {
public:
    TCloseWatch(QWidget* window, std::function<void()> closed) : QObject(window), m_closed(std::move(closed))
    {
        window->installEventFilter(this);
    }
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Close)
            m_closed();
        // Returning false passes the event on, so the window still handles it as usual.
        return false;
    }

private:
    std::function<void()> m_closed;
};
} // namespace

// Ties the edit actions to one document window: registering or activating it enables them, closing
// it disables them until another registered window is activated. Switching to a window that was
// not registered here leaves them as they are.
void Tformppal::EditMenuFollows(QMdiSubWindow* sub)
{
    connect(mdiArea, &QMdiArea::subWindowActivated, sub, [this, sub](QMdiSubWindow* active) {
        if (active == sub)
            EnableEditMenu();
    });
    new TCloseWatch(sub, [this] { DisableEditMenu(); });
    // The window may be active already, with its signal sent before the connection was made.
    EnableEditMenu();
}

void Tformppal::FreeMemory()
{
    // Runs before each action, so a failure here must not keep the action from running.
    try {
        SystemServices::TrimWorkingSet();
    } catch (...) {
    }
}

void Tformppal::ToggleSideBar()
{
    // isHidden() tells the panel's own state; isVisible() would also be false while the main
    // window is not shown.
    if (!paneSideBar->isHidden()) {
        FSideBarRemembered = paneSideBar->width();
        paneSideBar->hide();
        return;
    }
    // Open with the folders closed: only the root stays expanded.
    const QModelIndex root = trvObjects->model()->index(0, 0);
    if (root.isValid()) {
        // Only the direct children of the root are collapsed; deeper folders keep their own state.
        for (int i = 0; i < trvObjects->model()->rowCount(root); ++i)
            trvObjects->collapse(trvObjects->model()->index(i, 0, root));
    }
    const int open = SideBarOpenWidth(cxObjectNav->sizes().value(0), FSideBarRemembered);
    paneSideBar->show();
    // qMax keeps the right side from going negative when the splitter is narrower than the side
    // bar.
    cxObjectNav->setSizes({open, qMax(0, cxObjectNav->width() - open)});
}

int Tformppal::SideBarOpenWidth(int currentWidth, int rememberedWidth)
{
    // A width above 0 is kept as it is. With a current width of 0 the remembered one counts,
    // unless it is below 120: 250 gives 250, while 90 gives the default of 300.
    if (currentWidth > 0)
        return currentWidth;
    return rememberedWidth < 120 ? SideBarWidth : rememberedWidth;
}

// --- the SQL formatter ------------------------------------------------------------------------------

QString Tformppal::FormatterConfigurationFile()
{
    return TPLSQLFormatter::configurationFile(AppPaths::userConfigDir(), AppPaths::shareDir());
}

void Tformppal::ReadFormatterConfiguration()
{
    const QString path = FormatterConfigurationFile();
    // With an empty path there is nothing to read, and the formatter keeps the attributes it has.
    if (!path.isEmpty())
        MySQLFormatter->setAttributes(path);
}

bool Tformppal::LoadFormatterWordListsAtStart(const MessageBoxPresenter& show, const std::function<bool()>& load)
{
    // A load function passed in takes the place of LoadFormatterWordLists(). The result is true
    // only when loading succeeded; without show the failure is told by the return value alone.
    if (load ? load() : LoadFormatterWordLists())
        return true;
    // One message for both lists; the formatter works on without the names it could not read.
    if (show)
        show(QString::fromUtf8(WordListsErrorCaption), QString::fromUtf8(WordListsErrorText));
    return false;
}
