/*
 * Renames an unreadable settings file out of the way and passes messages to one process-wide
 * listener, dropping repeats of the same text. setAside builds its text and sends it through
 * Report, which either calls the listener or queues the text; SetListener later drains that queue.
 * Both work on one mutex-guarded state and call the listener after the lock is released.
 */
#include "platform/SettingsFileRescue.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QSet>
#include <QStringList>

namespace {

struct Notices {
    QMutex mutex;
    std::function<void(const QString&)> listener;
    QStringList pending;
    QSet<QString> told;
};

Notices& notices()
{
    static Notices n;
    return n;
}

} // namespace

void SettingsFileRescue::Report(const QString& message)
{
    if (message.isEmpty())
        return;
    Notices& n = notices();
    std::function<void(const QString&)> listener;
    {
        QMutexLocker lock(&n.mutex);
        if (n.told.contains(message))
            return;
        // Recorded before delivery, so a text still waiting in the queue also counts as told and
        // is not queued twice.
        n.told.insert(message);
        if (!n.listener) {
            n.pending.append(message);
            return;
        }
        // The copy lets the call below run unlocked; a listener that itself calls Report would
        // otherwise deadlock on this non-recursive mutex.
        listener = n.listener;
    }
    listener(message);
}

void SettingsFileRescue::SetListener(std::function<void(const QString&)> listener)
{
    Notices& n = notices();
    QStringList pending;
    {
        QMutexLocker lock(&n.mutex);
        n.listener = listener;
        if (listener)
            pending.swap(n.pending);
    }
    for (const QString& message : std::as_const(pending))
        listener(message);
}

QString SettingsFileRescue::setAside(const QString& fileName, const QString& reason, QString* newName)
{
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString target = fileName + QStringLiteral(".damaged-") + stamp;
    // A second rescue of the same file within one second finds the name taken and gets "-2", the
    // next "-3".
    for (int n = 2; QFileInfo::exists(target); ++n)
        target = fileName + QStringLiteral(".damaged-") + stamp + QLatin1Char('-') + QString::number(n);
    const bool renamed = QFile::rename(fileName, target);
    if (newName)
        *newName = renamed ? target : QString();
    const QString shown = QDir::toNativeSeparators(fileName);
    const QString message = renamed
        ? QStringLiteral("The settings file \"%1\" could not be read (%2). It was kept as \"%3\" and the "
                         "program goes on with default settings.")
              .arg(shown, reason, QDir::toNativeSeparators(target))
        : QStringLiteral("The settings file \"%1\" could not be read (%2) and could not be set aside; "
                         "it is left untouched and changes to these settings are not saved.")
              .arg(shown, reason);
    Report(message);
    return message;
}
