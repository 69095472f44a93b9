#pragma once
// What the "Mail Manager" sends: recipient, copy, subject, body and attachments, checked and
// turned into the argument list of the desktop's mail composer (xdg-email, never a shell).
#include <QString>
#include <QStringList>

/// A mail program the form can hand the mail to.
struct MailClient {
    QString KeyValue; ///< the program's command name ("xdg-email", "thunderbird", ...)
    QString Name;     ///< what the list shows
    QString Path;     ///< where it was found; empty when it is not installed
};

class MailRequest {
public:
    /// How the mail reaches a client: through the desktop's default handler, or by starting the
    /// chosen client itself.
    enum ClientMode { Automatic, Direct };

    /// The clients of this system: the desktop default (xdg-email) first, then the mail
    /// programs found on the search path that take a mail from their command line.
    static QList<MailClient> Clients();

    QString To;
    QString Cc;
    QString Subject;
    QString Body;
    QStringList Attachments;

    /// "The receiver is empty, please check" when there is no recipient, else empty.
    QString Validate() const;
    ClientMode Mode = Automatic;
    QString Client = QStringLiteral("xdg-email"); ///< KeyValue of the client for Direct

    /// The arguments for xdg-email: options first, the recipient last.
    QStringList Arguments() const;
    /// The program to start and its arguments for the mode and client chosen.
    QString Program() const;
    QStringList ProgramArguments() const;
    /// Starts the mail composer; false (with *error set) when it could not be started.
    bool Send(QString* error) const;
};
