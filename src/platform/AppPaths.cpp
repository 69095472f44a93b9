/*
 * Resolves where the program's files live and creates per-user folders as they are asked for. Both
 * per-user roots go through ensured(), and the getters for single files build on those roots at
 * each call, so an override from setUserDirs() takes effect at the next call. Shipped files are
 * found through shareDir(), and userCopyOfShared() joins the two sides by copying a shipped file
 * or tree to the same relative path in the data folder.
 */
#include "platform/AppPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#ifndef TESSALY_SHARE_DIR
#define TESSALY_SHARE_DIR ""
#endif
#ifndef TESSALY_SOURCE_RESOURCES
#define TESSALY_SOURCE_RESOURCES ""
#endif

namespace {

QString g_configDir;
QString g_dataDir;

QString ensured(const QString& dir)
{
    if (!dir.isEmpty())
        QDir().mkpath(dir);
    return dir;
}

// Copies a file, or a folder level by level, filling gaps only. A false result means some part
// failed; the remaining entries are still tried.
bool copyTree(const QString& from, const QString& to)
{
    const QFileInfo info(from);
    if (info.isFile()) {
        QDir().mkpath(QFileInfo(to).absolutePath());
        // QFile::copy never overwrites, so an existing target makes it return false.
        if (!QFile::copy(from, to))
            return false;
        // Shipped files are read-only; the user's copy is the user's to change.
        QFile::setPermissions(to, QFile::permissions(to) | QFileDevice::WriteOwner | QFileDevice::ReadOwner);
        return true;
    }
    if (!info.isDir())
        return false;
    QDir().mkpath(to);
    QDirIterator it(from, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
    bool ok = true;
    while (it.hasNext()) {
        const QString source = it.next();
        const QString target = to + QLatin1Char('/') + it.fileName();
        // Skipping the user's own files here keeps them from counting as failed copies; an
        // existing folder still goes on to be filled.
        if (QFileInfo::exists(target) && QFileInfo(target).isFile())
            continue;
        // The call stands left of && so that an earlier failure does not short-circuit the copies
        // that follow.
        ok = copyTree(source, target) && ok;
    }
    return ok;
}

} // namespace

QString AppPaths::programName()
{
    return QStringLiteral("tessaly");
}

QString AppPaths::userConfigDir()
{
    if (!g_configDir.isEmpty())
        return ensured(g_configDir);
    return ensured(QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation));
}

QString AppPaths::userDataDir()
{
    if (!g_dataDir.isEmpty())
        return ensured(g_dataDir);
    return ensured(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
}

// Only stores the values: paths handed out earlier keep pointing at the old folders.
void AppPaths::setUserDirs(const QString& configDir, const QString& dataDir)
{
    g_configDir = configDir;
    g_dataDir = dataDir;
}

QString AppPaths::registryFile()
{
    return userConfigDir() + QStringLiteral("/registry.reg");
}

QString AppPaths::historyFile()
{
    return userFile(QStringLiteral("history.vtd"));
}

QString AppPaths::paramsFile()
{
    return userFile(QStringLiteral("params.vtd"));
}

QString AppPaths::ideSettingsFile()
{
    return userFile(QStringLiteral("ide_settings.xml"));
}

QString AppPaths::editorIniFile()
{
    return userFile(programName() + QStringLiteral(".ini"));
}

QString AppPaths::backupsDir()
{
    return ensured(userDataDir() + QStringLiteral("/Backups"));
}

QString AppPaths::logsDir()
{
    return ensured(userDataDir() + QStringLiteral("/logs"));
}

QString AppPaths::userFile(const QString& relativePath)
{
    // Leading separators go so that the path stays relative: "\formatter\a.xml" becomes
    // "formatter/a.xml".
    QString relative = QString(relativePath).replace(QLatin1Char('\\'), QLatin1Char('/'));
    while (relative.startsWith(QLatin1Char('/')))
        relative.remove(0, 1);
    const QString path = QDir::cleanPath(userDataDir() + QLatin1Char('/') + relative);
    QDir().mkpath(QFileInfo(path).absolutePath());
    return path;
}

QString AppPaths::shareDir()
{
    const QString fromEnv = qEnvironmentVariable("TESSALY_SHARE_DIR");
    if (!fromEnv.isEmpty())
        return fromEnv;
    // applicationDirPath() needs the application object, so a call made before it exists skips
    // this place. A program in /usr/bin looks in /usr/share/tessaly.
    if (QCoreApplication::instance()) {
        const QString beside =
            QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../share/tessaly"));
        if (QFileInfo(beside).isDir())
            return beside;
    }
    const QString source = QStringLiteral(TESSALY_SOURCE_RESOURCES);
    if (!source.isEmpty() && QFileInfo(source).isDir())
        return source;
    return QStringLiteral(TESSALY_SHARE_DIR);
}

QString AppPaths::sharedFile(const QString& relativePath)
{
    QString relative = QString(relativePath).replace(QLatin1Char('\\'), QLatin1Char('/'));
    while (relative.startsWith(QLatin1Char('/')))
        relative.remove(0, 1);
    return QDir::cleanPath(shareDir() + QLatin1Char('/') + relative);
}

QString AppPaths::userCopyOfShared(const QString& relativePath)
{
    // This creates the parent folder even when there turns out to be nothing to copy.
    const QString user = userFile(relativePath);
    const QString shared = sharedFile(relativePath);
    const QFileInfo sharedInfo(shared);
    if (QFileInfo::exists(user)) {
        // A folder is topped up with shipped files the user does not have yet.
        if (QFileInfo(user).isDir() && sharedInfo.isDir())
            copyTree(shared, user);
        return user;
    }
    if (!sharedInfo.exists())
        return QString();
    // Success is judged by the target's existence, so a folder counts even if one of its files was
    // not copied.
    copyTree(shared, user);
    return QFileInfo::exists(user) ? user : QString();
}
