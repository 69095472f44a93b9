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


namespace {
constexpr int MaxRecentFiles = 10;
} // namespace

// The main window's files, error reports and its own life (showing, closing, placement).

// --- files --------------------------------------------------------------------------------------

void Tformppal::CheckParam(const QString& path)
{
    const QFileInfo info(path);
    if (path.isEmpty() || !info.exists()) {
        ShowErrorReport(QStringLiteral("Unable to find ") + path);
        return;
    }
    TMainWaitCursor wait;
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
