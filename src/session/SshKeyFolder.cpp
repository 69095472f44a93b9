/*
 * Finds the folder for the SSH keys from the user's option or the data folder, and creates it when
 * it is missing.
 */
#include "session/SshKeyFolder.h"

#include "platform/AppPaths.h"
#include "platform/RegistryHelpers.h"
#include "platform/SettingsKeys.h"

#include <QDir>
#include <QFile>

#include <sys/stat.h>

QString SshKeyFolder()
{
    const QString fallback = QDir(AppPaths::userDataDir()).filePath(QStringLiteral("keys"));
    QString folder = ReadUserString(opt::CertificatesPath, QString(), OptionsKey).trimmed();
    // "." (the working folder) was never a safe place for private keys.
    if (folder.isEmpty() || folder == QLatin1String("."))
        folder = fallback;
    // The mode is set only on a folder created here; an existing folder keeps its permissions.
    if (!QDir(folder).exists() && QDir().mkpath(folder))
        ::chmod(QFile::encodeName(folder).constData(), 0700);
    return folder;
}
