#include "platform/SettingsFileRescue.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

QString SettingsFileRescue::setAside(const QString& fileName, const QString& reason, QString* newName)
{
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString target = fileName + QStringLiteral(".damaged-") + stamp;
    for (int n = 2; QFileInfo::exists(target); ++n)
        target = fileName + QStringLiteral(".damaged-") + stamp + QLatin1Char('-') + QString::number(n);
    const bool renamed = QFile::rename(fileName, target);
    if (newName)
        *newName = renamed ? target : QString();
    const QString shown = QDir::toNativeSeparators(fileName);
    if (renamed)
        return QStringLiteral("The settings file \"%1\" could not be read (%2). It was kept as \"%3\" and the "
                              "program goes on with default settings.")
            .arg(shown, reason, QDir::toNativeSeparators(target));
    return QStringLiteral("The settings file \"%1\" could not be read (%2) and could not be set aside; "
                          "it is left untouched and changes to these settings are not saved.")
        .arg(shown, reason);
}
