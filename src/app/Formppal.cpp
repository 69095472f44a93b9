#include "app/Formppal.h"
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
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QSplitter>
#include <QTabWidget>
#include <QToolBar>
#include <QTreeView>
#include <QVBoxLayout>

Tformppal* formppal = nullptr;

namespace {

constexpr int SideBarWidth = 300;
constexpr int MaxRecentFiles = 10;

/// Waits with the busy cursor while it lives.
class WaitCursor {
public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::BusyCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

} // namespace

Tformppal::Tformppal(QWidget* parent)
    : QMainWindow(parent)
{
    formppal = this;
    setObjectName(QStringLiteral("formppal"));

    FSession = std::make_unique<TMyConnection>();
    MydacSession = FSession.get();
    MydacSession->SetConnectionTimeout(15);
    MydacMonitor = new TMySQLMonitor(this);
    MydacMonitor->SetConnection(MydacSession);
    MydacMonitor->SetActive(false);
    MySQLFormatter = new TPLSQLFormatter(this);
    MySQLFormatter->setObjectName(QStringLiteral("MySQLFormatter"));
    ReadFormatterConfiguration();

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
        if (!MydacSession->Connected())
            FSSH = false;
    };

    LoadEditorSettings();
    FontCharsetId = 1;
    setWindowTitle(MainCaption::Initial());
    // The program's own icon, for this window and every window it opens.
    QApplication::setWindowIcon(TIconTable::ProgramIcon());
    setWindowIcon(QApplication::windowIcon());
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
    MydacSession->AfterConnect = nullptr;
    MydacSession->BeforeDisconnect = nullptr;
    MydacSession->AfterDisconnect = nullptr;
    MydacSession->OnError = nullptr;
    MydacSession->OnConnectionLost = nullptr;
    // Documents, docks and tool windows use the session and the stores of this window: they
    // are destroyed now, while both are still there, not after the members are gone.
    QList<QPointer<QWidget>> children;
    for (QWidget* w : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        children.append(w);
    for (const QPointer<QWidget>& w : children)
        delete w.data();
    if (EditorProps::Current() == &PropsManager)
        EditorProps::SetCurrent(nullptr);
    if (formppal == this)
        formppal = nullptr;
}

// --- construction ------------------------------------------------------------------------------

void Tformppal::CreateLayout()
{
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
        connect(action, &QAction::triggered, this, [this, name] { RunAction(name); });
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
        const QList<QRect> places = MdiTiling::Tile(mdiArea->viewport()->size(), int(shown.size()), vertical);
        for (int i = 0; i < shown.size(); ++i) {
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
                    for (QAction* old : bar->actions()) {
                        bar->removeAction(old);
                        old->deleteLater();
                    }
                    for (QMdiSubWindow* sub : mdiArea->subWindowList()) {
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
        if (!def.menuCaption.isEmpty()) {
            bar->toggleViewAction()->setText(def.menuCaption);
            toolbars << bar;
        }
    }

    for (const MainMenuDef& def : MainMenuLayout()) {
        QMenu* top = menuBar()->addMenu(def.title);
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
    WriteUserString(opt::EncryptSSH, QStringLiteral("1"), OptionsKey);
}

int Tformppal::OutputPaneHeight(const QString& outputSize)
{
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
    const auto handler = FHandlers.value(name);
    if (handler)
        handler();
}

void Tformppal::SetActionsEnabled(bool value)
{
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
        return false;
    }

private:
    std::function<void()> m_closed;
};
} // namespace

void Tformppal::EditMenuFollows(QMdiSubWindow* sub)
{
    connect(mdiArea, &QMdiArea::subWindowActivated, sub, [this, sub](QMdiSubWindow* active) {
        if (active == sub)
            EnableEditMenu();
    });
    new TCloseWatch(sub, [this] { DisableEditMenu(); });
    EnableEditMenu();
}

void Tformppal::FreeMemory()
{
    try {
        SystemServices::TrimWorkingSet();
    } catch (...) {
    }
}

void Tformppal::ToggleSideBar()
{
    if (!paneSideBar->isHidden()) {
        FSideBarRemembered = paneSideBar->width();
        paneSideBar->hide();
        return;
    }
    // Open with the folders closed: only the root stays expanded.
    const QModelIndex root = trvObjects->model()->index(0, 0);
    if (root.isValid()) {
        for (int i = 0; i < trvObjects->model()->rowCount(root); ++i)
            trvObjects->collapse(trvObjects->model()->index(i, 0, root));
    }
    const int open = SideBarOpenWidth(cxObjectNav->sizes().value(0), FSideBarRemembered);
    paneSideBar->show();
    cxObjectNav->setSizes({open, qMax(0, cxObjectNav->width() - open)});
}

int Tformppal::SideBarOpenWidth(int currentWidth, int rememberedWidth)
{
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
    if (!path.isEmpty())
        MySQLFormatter->setAttributes(path);
}

bool Tformppal::LoadFormatterWordListsAtStart(const MessageBoxPresenter& show, const std::function<bool()>& load)
{
    if (load ? load() : LoadFormatterWordLists())
        return true;
    // One message for both lists; the formatter works on without the names it could not read.
    if (show)
        show(QString::fromUtf8(WordListsErrorCaption), QString::fromUtf8(WordListsErrorText));
    return false;
}

// --- the session ----------------------------------------------------------------------------------

bool Tformppal::ConnectSession(const QString& host, int port, const QString& user,
                               const QString& password, const QString& database)
{
    if (MydacSession->Connected())
        DisconnectSession();
    MydacSession->SetServer(host);
    MydacSession->SetPort(port > 0 ? port : 3306);
    MydacSession->SetUsername(user);
    MydacSession->SetPassword(password);
    MydacSession->SetDatabase(database);
    try {
        MydacSession->Open();
    } catch (const EAbort&) {
        // The session's error handler has shown the failure.
    } catch (const std::exception& e) {
        ShowErrorReport(ErrorMessage(e));
    }
    return MydacSession->Connected();
}

void Tformppal::DisconnectSession()
{
    try {
        if (MydacSession->Connected())
            MydacSession->Close();
    } catch (...) {
    }
    setWindowTitle(MainCaption::Disconnected());
}

void Tformppal::ToggleConnection()
{
    if (MydacSession->Connected())
        DisconnectSession();
    else
        ShowConnectDialog();
}

void Tformppal::ShowConnectDialog()
{
    if (ConnectDialog)
        ConnectDialog();
}

bool Tformppal::currentdb()
{
    if (!MydacSession->Database().isEmpty())
        return true;
    if (!MydacSession->Connected())
        return true;
    const QString db = SelectDatabase ? SelectDatabase() : QString();
    if (db.isEmpty())
        return false;
    return SetCurrentDbIfNone(db);
}

bool Tformppal::SetCurrentDbIfNone(const QString& db)
{
    if (!MydacSession->Database().isEmpty() || !MydacSession->Connected())
        return true;
    if (db.isEmpty())
        return false;
    try {
        MydacSession->SetDatabase(db);
    } catch (const EAbort&) {
        return false; // shown by the session's error handler
    } catch (const std::exception& e) {
        ShowErrorReport(ErrorMessage(e));
        return false;
    }
    MarkCurrentDatabaseNode(db);
    return true;
}

void Tformppal::MarkCurrentDatabaseNode(const QString& db)
{
    Navigator->MarkCurrentDatabase(db);
}

void Tformppal::FollowSessionDatabase()
{
    if (!MydacSession->Connected())
        return;
    const QString db = MydacSession->Database();
    if (db == Navigator->Model()->CurrentDatabase())
        return;
    setWindowTitle(MainCaption::Connected(MydacSession->Username(), db, MydacSession->Server()));
    MarkCurrentDatabaseNode(db);
    ClearObjectNameCache();
    LoadObjectNameCache();
}

QString Tformppal::GetMySQLinfo()
{
    if (!MydacSession->Connected())
        return QString();
    if (ServerInfoText.isEmpty()) {
        try {
            ServerInfoText = ServerInfoText::Build(MydacSession->ServerVersion(),
                                                   MydacSession->ClientVersion(),
                                                   MydacSession->EffectiveCharset());
        } catch (const EAbort&) {
        } catch (const std::exception& e) {
            ShowErrorReport(ErrorMessage(e));
        }
    }
    return ServerInfoText;
}

QString Tformppal::GetOSVersion() const
{
    return SystemServices::GetOSVersion();
}

void Tformppal::CloseSSH()
{
    FConnector->CloseTunnels();
}

void Tformppal::MydacSessionAfterConnect()
{
    WaitCursor wait;
    if (FRetryPolicy.AcknowledgeReconnect())
        return; // a silent reconnection changes nothing on the screen
    if (MydacSession->Connected()) {
        Action(QStringLiteral("actConect"))->setEnabled(false);
        SetActionsEnabled(true);
        setWindowTitle(MainCaption::Connected(MydacSession->Username(), MydacSession->Database(),
                                              MydacSession->Server()));
        FontCharsetId = CharsetToFontCharset(edCharset);

        // The navigator: the server and its databases; the versions decide the gates.
        const ServerRelease release = ServerRelease::fromNumber(ulong(MydacSession->ServerVersionNumber()));
        MySQLVersion = release.major;
        MySQLRelease = release.text();
        Navigator->SessionConnected(MydacSession, DatabaseFilter);
        if (VersionGates::ShowsProcBuilder(MySQLVersion))
            Action(QStringLiteral("actProcBuilder"))->setVisible(true);

        ServerInfoText.clear();
        if (ReadUserBool(opt::SavePassWord, false, OptionsKey)) {
            // A password that cannot be protected now leaves the one stored before as it was.
            const QString password = MydacSession->Password();
            const QString protectedText = EncryptPassword(password);
            if (password.isEmpty() || !protectedText.isEmpty())
                WriteUserString(opt::DefaultPassword, protectedText, OptionsKey);
        }
        if (ReadUserBool(opt::DefaultHostOption, false, OptionsKey))
            WriteUserString(opt::DefaultDatabaseHost, MydacSession->Server(), OptionsKey);
        if (paneSideBar->isHidden())
            ToggleSideBar();
        SQLOptions();
        ApplyVersionGates();
    } else {
        Action(QStringLiteral("actConect"))->setEnabled(true);
        SetActionsEnabled(false);
    }
    FreeMemory();
    ClearObjectNameCache();
}

void Tformppal::ApplyVersionGates()
{
    const QStringList hidden = VersionGates::HiddenActions(MySQLVersion, MySQLRelease);
    for (const QString& name : VersionGates::GatedActions())
        Action(name)->setVisible(!hidden.contains(name));
}

void Tformppal::MydacSessionBeforeDisconnect()
{
    try {
        WaitCursor wait;
        Action(QStringLiteral("actConect"))->setEnabled(true);
        SetActionsEnabled(false);
        MydacMonitor->SetActive(false);
        Navigator->SessionDisconnecting();
        if (!paneSideBar->isHidden())
            ToggleSideBar();
        CloseDataWindows();
        FreeMemory();
    } catch (...) {
    }
}

void Tformppal::CloseDataWindows()
{
    const QList<QMdiSubWindow*> windows = mdiArea->subWindowList();
    for (auto it = windows.crbegin(); it != windows.crend(); ++it) {
        QMdiSubWindow* sub = *it;
        const QWidget* doc = sub->widget();
        if (doc && (doc->inherits("TformSQLEditor") || doc->inherits("TformEditorEX")))
            continue;
        try {
            sub->setAttribute(Qt::WA_DeleteOnClose);
            sub->close();
        } catch (...) {
        }
    }
}

void Tformppal::MydacSessionAfterDisconnect()
{
    SQLOptions();
    // A silent reconnection that failed ends here: the next connect is processed in full.
    FRetryPolicy.ReconnectFailed();
    setWindowTitle(MainCaption::Disconnected());
    if (FSSH) {
        try {
            CloseSSH();
        } catch (const std::exception& e) {
            ShowErrorReport(ErrorMessage(e));
        }
        FSSH = false;
    }
    FConnector->CloseTunnels();  // the HTTP tunnel too
}

void Tformppal::MydacSessionError(const EMyError& e, bool& fail)
{
    ShowErrorReport(QString::number(e.ErrorCode()) + QLatin1Char('\n') + e.Message());
    fail = false;
}

void Tformppal::orseMainError(const EMyError& e, bool& fail)
{
    ShowErrorReport(e.Message());
    fail = true;
}

void Tformppal::UseMainErrorHandler()
{
    MydacSession->OnError = [this](TMyConnection&, const EMyError& e, bool& fail) { orseMainError(e, fail); };
}

void Tformppal::UseSessionErrorHandler()
{
    MydacSession->OnError = [this](TMyConnection&, const EMyError& e, bool& fail) { MydacSessionError(e, fail); };
}

void Tformppal::MydacSessionConnectionLost(TConnLostCause, TRetryMode& mode)
{
    mode = FRetryPolicy.OnConnectionLost(ReconnectAsker) == ConnectionRetryPolicy::Decision::ReconnectExecute
        ? rmReconnectExecute
        : rmRaise;
}

void Tformppal::ClearObjectNameCache()
{
    ObjectNames.clear();
    ObjectKinds.clear();
}

void Tformppal::LoadObjectNameCache()
{
    if (MydacSession->Connected())
        Navigator->Cache()->Refresh(MydacSession->Database());
}

void Tformppal::FillObjectNames(const QString& database)
{
    if (!MydacSession->Connected() || database != MydacSession->Database())
        return;
    const bool routines = MySQLVersion > 4;
    Navigator->Cache()->FillNameLists(database, routines && ReadUserBool(startopt::Procedures, false, StartingUserKey),
                                      routines && ReadUserBool(startopt::Functions, false, StartingUserKey),
                                      routines && ReadUserBool(startopt::Triggers, false, StartingUserKey),
                                      ObjectNames, ObjectKinds);
}

QString Tformppal::ObjectFromDb(const QString& obj)
{
    const QStringList databases = TNavigator::DatabasesOfTable(MydacSession, obj);
    if (databases.size() < 2)
        return databases.value(0);
    return ChooseObjectDatabase ? ChooseObjectDatabase(databases) : QString();
}

bool Tformppal::IsDBObject(const QString& objName, QString& objType) const
{
    for (qsizetype i = 0; i < ObjectNames.size(); ++i) {
        if (ObjectNames.at(i).compare(objName, Qt::CaseInsensitive) == 0) {
            objType = ObjectKinds.value(i);
            return true;
        }
    }
    return false;
}

// --- files --------------------------------------------------------------------------------------

void Tformppal::CheckParam(const QString& path)
{
    const QFileInfo info(path);
    if (path.isEmpty() || !info.exists()) {
        ShowErrorReport(QStringLiteral("Unable to find ") + path);
        return;
    }
    WaitCursor wait;
    const QString absolute = info.absoluteFilePath();
    if (OpenDocument && OpenDocument(absolute))
        AddToMRU(absolute);
}

void Tformppal::OpenHandedOverFile(const QString& path)
{
    if (isMinimized())
        showNormal();
    show();
    raise();
    activateWindow();
    try {
        CheckParam(path);
    } catch (const std::exception& e) {
        ShowErrorReport(QStringLiteral("Error opening ") + path + QStringLiteral(" - ") + ErrorMessage(e));
    }
}

void Tformppal::AddToMRU(const QString& path)
{
    MRUList.removeAll(path);
    MRUList.prepend(path);
    while (MRUList.size() > MaxRecentFiles)
        MRUList.removeLast();
}

void Tformppal::FillMRUMenu(QMenu* menu)
{
    menu->clear();
    for (const QString& path : std::as_const(MRUList))
        menu->addAction(path, this, [this, path] { CheckParam(path); });
}

void Tformppal::FillWindowMenu(QMenu* menu)
{
    // Drop the list of the last opening (after the separator) and list the open windows.
    const QList<QAction*> actions = menu->actions();
    bool afterSeparator = false;
    for (QAction* a : actions) {
        if (afterSeparator) {
            menu->removeAction(a);
            a->deleteLater();
        } else if (a->isSeparator()) {
            afterSeparator = true;
        }
    }
    for (QMdiSubWindow* sub : mdiArea->subWindowList()) {
        QAction* a = menu->addAction(sub->windowTitle(), this, [this, sub] { mdiArea->setActiveSubWindow(sub); });
        a->setCheckable(true);
        a->setChecked(sub == mdiArea->activeSubWindow());
    }
}

void Tformppal::AddScript(const QString& name)
{
    TempScripts << name;
}

void Tformppal::DeleteScript(const QString& name)
{
    const qsizetype at = TempScripts.indexOf(name);
    if (at < 0)
        return;
    TempScripts.removeAt(at);
    QFile::remove(name);
}

// --- errors and support ---------------------------------------------------------------------------

QString Tformppal::ExceptionReportText(const QString& message)
{
    if (message.contains(QLatin1String("assertion failure"), Qt::CaseInsensitive))
        return QStringLiteral("Connection broken by unstable network");
    return message;
}

void Tformppal::ApplicationEventsException(const QString& message)
{
    const QString text = ExceptionReportText(message);
    // A relabelled failure keeps its own words in the details.
    ShowErrorReport(text, text == message ? QString() : message);
}

// --- window life -----------------------------------------------------------------------------------

void Tformppal::setVisible(bool visible)
{
    // Placed before the native window is made: a position given then is the frame's, which is
    // what is stored (once the window exists, a move places its client area).
    if (visible && !FPlacementRestored) {
        FPlacementRestored = true;
        RestorePlacement();
    }
    QMainWindow::setVisible(visible);
}

void Tformppal::closeEvent(QCloseEvent* event)
{
    // Each document asks about its unsaved changes; one that is kept open stops the close.
    mdiArea->closeAllSubWindows();
    if (!mdiArea->subWindowList().isEmpty()) {
        event->ignore();
        return;
    }
    if (MydacSession->Connected()) {
        DisconnectSession();
        MydacMonitor->SetActive(false);
    }
    SavePlacement();
    SaveEditorSettings();
    event->accept();
}

void Tformppal::LoadEditorSettings()
{
    const IniFile ini(AppPaths::editorIniFile());
    PropsManager.Load(ini);
    EditorProps::SetCurrent(&PropsManager);
    TSyntAutoReplace::Shared().Load(PropsManager);
}

void Tformppal::SaveEditorSettings()
{
    IniFile ini(AppPaths::editorIniFile());
    PropsManager.Save(ini);
    if (!ini.UpdateFile())
        ShowErrorReport(ini.lastMessage());
}

void Tformppal::SavePlacement()
{
    IdeSettings settings;
    settings.writeBinary(IdeSettings::GeneralSection + IdeSettings::WindowGeometry, saveGeometry());
    // A window in its normal state keeps its frame's corner, not the client area's: placing a
    // window before it is shown places its frame (the client corner would move it down by the
    // title bar each time). A maximized one only knows its
    // normal client area (its frame's edges are not those of the normal state), so that is kept
    // and put back as a client area.
    const bool maximized = isMaximized() || isFullScreen();
    const QRect normal = maximized ? normalGeometry() : QRect(frameGeometry().topLeft(), size());
    settings.writeString(IdeSettings::GeneralSection + IdeSettings::WindowFrame,
                         QStringLiteral("%1,%2,%3,%4,%5")
                             .arg(normal.x())
                             .arg(normal.y())
                             .arg(normal.width())
                             .arg(normal.height())
                             .arg(maximized ? 1 : 0));
    settings.writeBinary(IdeSettings::GeneralSection + IdeSettings::WindowState, saveState());
    if (!paneSideBar->isHidden())
        settings.writeInteger(IdeSettings::GeneralSection + IdeSettings::SideBarWidth, paneSideBar->width());
    settings.writeStringList(IdeSettings::GeneralSection + IdeSettings::MRUList, MRUList);
    settings.save();
}

void Tformppal::RestorePlacement()
{
    IdeSettings settings;
    const QStringList frame = settings.readString(IdeSettings::GeneralSection + IdeSettings::WindowFrame).split(QLatin1Char(','));
    QList<int> v;
    for (const QString& part : frame) {
        bool ok = false;
        v << part.trimmed().toInt(&ok);
        if (!ok)
            break;
    }
    if (v.size() == 5 && v[2] > 0 && v[3] > 0) {
        if (v[4]) {
            setGeometry(v[0], v[1], v[2], v[3]); // the normal client area
            setWindowState(windowState() | Qt::WindowMaximized);
        } else {
            resize(v[2], v[3]);
            move(v[0], v[1]); // before the window exists, a position is its frame's
        }
    } else {
        const QByteArray geometry = settings.readBinary(IdeSettings::GeneralSection + IdeSettings::WindowGeometry);
        if (!geometry.isEmpty())
            restoreGeometry(geometry);
    }
    const QByteArray state = settings.readBinary(IdeSettings::GeneralSection + IdeSettings::WindowState);
    if (!state.isEmpty())
        restoreState(state);
    const QStringList recent = settings.readStringList(IdeSettings::GeneralSection + IdeSettings::MRUList);
    for (auto it = recent.crbegin(); it != recent.crend(); ++it)
        AddToMRU(*it);
}
