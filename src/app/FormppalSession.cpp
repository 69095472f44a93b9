/*
 * Opens and closes the MySQL connection for the main window and keeps the screen in step with it.
 * ConnectSession fills in the session and opens it; the handlers around connecting and
 * disconnecting then update actions, caption, navigator, version gates and tunnels. FRetryPolicy
 * links the connection-lost, after-connect and after-disconnect handlers, so that a silent
 * reconnection leaves the window alone. ObjectNames and ObjectKinds are parallel lists for the
 * current database, cleared when the session or its database changes and searched by IsDBObject.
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


// The main window's database session: connecting, its events, the current database and the
// object-name cache.

// --- the session ----------------------------------------------------------------------------------

bool Tformppal::ConnectSession(const QString& host, int port, const QString& user,
                               const QString& password, const QString& database)
{
    // An open session is closed first, so the new settings are applied to a closed connection and
    // the disconnect steps run for the old server.
    if (MydacSession->Connected())
        DisconnectSession();
    MydacSession->SetServer(host);
    // A port of 0 or less becomes 3306, the standard MySQL port; 3307 is kept as given.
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
    // The result is the session's actual state, so a failure that was caught and shown above comes
    // back as false.
    return MydacSession->Connected();
}

// Errors while closing are swallowed, and the caption is reset even when there was nothing to
// close.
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

// True means the caller may go on, which is not the same as having a current database: a
// disconnected session also gives true. False comes from an empty choice or a database that could
// not be set.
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
    // A database that is already current is never replaced here; db is then ignored and the call
    // still succeeds.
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
    // Reached only once the session has accepted the database, so a refused one is not marked in
    // the navigator.
    MarkCurrentDatabaseNode(db);
    return true;
}

void Tformppal::MarkCurrentDatabaseNode(const QString& db)
{
    Navigator->MarkCurrentDatabase(db);
}

// Brings the window in line when the session's database differs from the one the navigator's model
// holds. The old names are cleared before the new ones are requested, so lookups in between find
// nothing rather than names from the previous database.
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
    // The text is built on first request and kept until the next full connect clears it. If
    // building throws, it stays empty and the next call tries again.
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
    TMainWaitCursor wait;
    // Must come before everything else: past this point the handler rebuilds the navigator and
    // empties the name cache.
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
        // Set before the gates are applied below, which read both values; FillObjectNames later
        // relies on the major version too.
        MySQLVersion = release.major;
        MySQLRelease = release.text();
        Navigator->SessionConnected(MydacSession, DatabaseFilter);
        if (VersionGates::ShowsProcBuilder(MySQLVersion))
            Action(QStringLiteral("actProcBuilder"))->setVisible(true);

        // The next GetMySQLinfo call rebuilds the text for this server.
        ServerInfoText.clear();
        if (ReadUserBool(opt::SavePassWord, false, OptionsKey)) {
            // A password that cannot be protected now leaves the one stored before as it was.
            const QString password = MydacSession->Password();
            if (!password.isEmpty())
                profile::MakeKeyIfNothingIsLost();  // a new key only where nothing stored is lost
            const QString protectedText = EncryptPassword(password);
            if (password.isEmpty() || !protectedText.isEmpty())
                WriteUserString(opt::DefaultPassword, protectedText, OptionsKey);
        }
        if (ReadUserBool(opt::DefaultHostOption, false, OptionsKey))
            WriteUserString(opt::DefaultDatabaseHost, MydacSession->Server(), OptionsKey);
        // ToggleSideBar flips the state, so it is called only when the bar is hidden.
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

// Sets every gated action both ways, so one hidden for an earlier server reappears when the new
// server supports it.
void Tformppal::ApplyVersionGates()
{
    const QStringList hidden = VersionGates::HiddenActions(MySQLVersion, MySQLRelease);
    for (const QString& name : VersionGates::GatedActions())
        Action(name)->setVisible(!hidden.contains(name));
}

// A failing step skips the ones after it, but the exception stops here and does not reach the code
// that is disconnecting.
void Tformppal::MydacSessionBeforeDisconnect()
{
    try {
        TMainWaitCursor wait;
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

// Closes the document windows except the SQL editors, whose text is of use without a connection.
// Works on a copy of the window list, from last to first, because closing changes the area's own
// list.
void Tformppal::CloseDataWindows()
{
    const QList<QMdiSubWindow*> windows = mdiArea->subWindowList();
    for (auto it = windows.crbegin(); it != windows.crend(); ++it) {
        QMdiSubWindow* sub = *it;
        const QWidget* doc = sub->widget();
        // The classes are matched by name as text, so renaming either one would make its windows
        // close here without any compile error.
        if (doc && (doc->inherits("TformSQLEditor") || doc->inherits("TformEditorEX")))
            continue;
        try {
            // Without this attribute close() would only hide the subwindow. The try block is per
            // window, so one failure does not keep the others open.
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
        // Cleared even after a reported std::exception, so the next disconnect does not repeat
        // this step for a tunnel that is no longer in use.
        FSSH = false;
    }
    FConnector->CloseTunnels();  // the HTTP tunnel too
}

// Shows the error number on a line above the message, for example 1045 and then its text, and sets
// fail to false.
void Tformppal::MydacSessionError(const EMyError& e, bool& fail)
{
    ShowErrorReport(QString::number(e.ErrorCode()) + QLatin1Char('\n') + e.Message());
    fail = false;
}

// Shows the message without its number and sets fail to true, the opposite of MydacSessionError.
void Tformppal::orseMainError(const EMyError& e, bool& fail)
{
    ShowErrorReport(e.Message());
    fail = true;
}

// OnError holds one handler, so this replaces the one set by UseSessionErrorHandler, and the
// reverse. The lambda captures this window, which must exist for as long as the handler can be
// called.
void Tformppal::UseMainErrorHandler()
{
    MydacSession->OnError = [this](TMyConnection&, const EMyError& e, bool& fail) { orseMainError(e, fail); };
}

void Tformppal::UseSessionErrorHandler()
{
    MydacSession->OnError = [this](TMyConnection&, const EMyError& e, bool& fail) { MydacSessionError(e, fail); };
}

// The cause is not used: the retry policy decides, with ReconnectAsker at hand, and any decision
// other than ReconnectExecute raises the error.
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
    // Names for a database that is no longer the session's are dropped, so the lists never mix
    // databases.
    if (!MydacSession->Connected() || database != MydacSession->Database())
        return;
    // Routines and triggers are considered from major version 5 on; with 4 the three user options
    // are not even read.
    const bool routines = MySQLVersion > 4;
    Navigator->Cache()->FillNameLists(database, routines && ReadUserBool(startopt::Procedures, false, StartingUserKey),
                                      routines && ReadUserBool(startopt::Functions, false, StartingUserKey),
                                      routines && ReadUserBool(startopt::Triggers, false, StartingUserKey),
                                      ObjectNames, ObjectKinds);
}

// No match gives an empty string and a single match is returned directly. With two or more the
// chooser decides, and without a chooser the result is empty.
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
            // The kind sits at the same index as the name. The first match ignoring case wins, and
            // objType is left untouched when nothing matches.
            objType = ObjectKinds.value(i);
            return true;
        }
    }
    return false;
}
