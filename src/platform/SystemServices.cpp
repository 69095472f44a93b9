/*
 * Gives the program a few desktop and process services through static calls that keep no state.
 * Requests to open something go down one path: OpenFile turns a path into a file URL, and OpenURL
 * hands it to the desktop or to xdg-open. SendMail builds its arguments with mailArguments and
 * starts xdg-email. External programs go through StartProgram, which does not wait for them, so
 * true means started, not finished.
 */
#include "platform/SystemServices.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QSysInfo>
#include <QUrl>

#include <malloc.h>

void SystemServices::TrimWorkingSet()
{
    malloc_trim(0);
}

QString SystemServices::GetOSVersion()
{
    return QSysInfo::prettyProductName() + QStringLiteral(" (") + QSysInfo::kernelType() + QLatin1Char(' ')
           + QSysInfo::kernelVersion() + QStringLiteral(", ") + QSysInfo::currentCpuArchitecture()
           + QLatin1Char(')');
}

bool SystemServices::StartProgram(const QString& program, const QStringList& arguments, const QString& workingDirectory)
{
    return QProcess::startDetached(program, arguments, workingDirectory);
}

bool SystemServices::OpenURL(const QString& url)
{
    const QUrl target = QUrl::fromUserInput(url);
    if (!target.isValid())
        return false;
    // The cast gives null for a console application and for no application at all. Those cases,
    // and the offscreen platform, start xdg-open instead of using QDesktopServices.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())
        && QGuiApplication::platformName() != QLatin1String("offscreen"))
        return QDesktopServices::openUrl(target);
    return StartProgram(QStringLiteral("xdg-open"), {target.toString()});
}

bool SystemServices::OpenFile(const QString& path)
{
    return OpenURL(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toString());
}

QStringList SystemServices::mailArguments(const QStringList& to, const QString& subject, const QString& body,
                                          const QStringList& attachments)
{
    QStringList args;
    args << QStringLiteral("--utf8");
    if (!subject.isEmpty())
        args << QStringLiteral("--subject") << subject;
    if (!body.isEmpty())
        args << QStringLiteral("--body") << body;
    for (const QString& file : attachments)
        args << QStringLiteral("--attach") << QFileInfo(file).absoluteFilePath();
    // Addresses come last; one starting with "-" must never be taken for an option.
    for (const QString& address : to)
        if (!address.trimmed().isEmpty() && !address.trimmed().startsWith(QLatin1Char('-')))
            args << address.trimmed();
    return args;
}

bool SystemServices::SendMail(const QStringList& to, const QString& subject, const QString& body,
                              const QStringList& attachments)
{
    return StartProgram(QStringLiteral("xdg-email"), mailArguments(to, subject, body, attachments));
}
