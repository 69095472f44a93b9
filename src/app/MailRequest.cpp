#include "app/MailRequest.h"

#include "platform/SystemServices.h"

QString MailRequest::Validate() const
{
    if (To.trimmed().isEmpty())
        return QStringLiteral("The receiver is empty, please check");
    return QString();
}

QStringList MailRequest::Arguments() const
{
    QStringList args = SystemServices::mailArguments({To}, Subject, Body, Attachments);
    const QString cc = Cc.trimmed();
    // Options stand before the recipient; an address starting with "-" is never an option.
    if (!cc.isEmpty() && !cc.startsWith(QLatin1Char('-')))
        args = QStringList{QStringLiteral("--cc"), cc} + args;
    return args;
}

bool MailRequest::Send(QString* error) const
{
    const QString invalid = Validate();
    if (!invalid.isEmpty()) {
        if (error)
            *error = invalid;
        return false;
    }
    if (!SystemServices::StartProgram(QStringLiteral("xdg-email"), Arguments())) {
        if (error)
            *error = QStringLiteral("The mail client could not be started (xdg-email).");
        return false;
    }
    return true;
}
