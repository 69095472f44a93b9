#pragma once
// What the "Mail Manager" sends: recipient, copy, subject, body and attachments, checked and
// turned into the argument list of the desktop's mail composer (xdg-email, never a shell).
#include <QString>
#include <QStringList>

class MailRequest {
public:
    QString To;
    QString Cc;
    QString Subject;
    QString Body;
    QStringList Attachments;

    /// "The receiver is empty, please check" when there is no recipient, else empty.
    QString Validate() const;
    /// The arguments for xdg-email: options first, the recipient last.
    QStringList Arguments() const;
    /// Starts the mail composer; false (with *error set) when it could not be started.
    bool Send(QString* error) const;
};
