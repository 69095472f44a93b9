#pragma once
// Small services of the operating system the program uses.

#include <QString>
#include <QStringList>

/// Small services of the operating system the program uses.
class SystemServices
{
public:
    /// Hands freed heap memory back to the system (runs before every main-window action).
    static void TrimWorkingSet();
    /// A text describing the running system ("Debian GNU/Linux 12 (bookworm)" and its kernel).
    static QString GetOSVersion();
    /// Opens a web address or file with the desktop's handler; false when none could be started.
    static bool OpenURL(const QString& url);
    /// Opens a local file or folder with the desktop's handler.
    static bool OpenFile(const QString& path);
    /// Starts the user's mail client with a new message (xdg-email, arguments passed as a list,
    /// never through a shell); false when it could not be started.
    static bool SendMail(const QStringList& to, const QString& subject, const QString& body,
                         const QStringList& attachments = QStringList());
    /// The argument list SendMail passes to xdg-email.
    static QStringList mailArguments(const QStringList& to, const QString& subject, const QString& body,
                                     const QStringList& attachments);
    /// Starts \a program with \a arguments detached (no shell); false when it could not be started.
    static bool StartProgram(const QString& program, const QStringList& arguments,
                             const QString& workingDirectory = QString());
};
