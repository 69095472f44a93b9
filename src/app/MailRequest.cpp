/*
 * Turns the fields of a mail into a program and its argument list, and starts it. Send() checks
 * the recipient, Program() picks the command from mode and client, and ProgramArguments() shapes
 * the arguments to that command's syntax: a mailto URL for the listed mail programs, options for
 * xdg-email. Clients() supplies the command names that come back in Client.
 */
#include "app/MailRequest.h"

#include "platform/SystemServices.h"

#include <QFileInfo>
#include <QStandardPaths>
#include <QUrl>
#include <QUrlQuery>

namespace {

struct KnownClient {
    // Also compared in ProgramArguments(), so a new command needs its own branch there; otherwise
    // it gets the xdg-email arguments.
    const char* command;
    const char* name;
};

// Mail programs that compose a mail from their command line.
const KnownClient kDirectClients[] = {
    {"evolution", "Evolution"},
    {"claws-mail", "Claws Mail"},
    {"kmail", "KMail"},
};

QString fileUrl(const QString& path)
{
    return QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toString(QUrl::FullyEncoded);
}

// mailto:to?cc=..&subject=..&body=.. with every value percent-encoded.
QString mailtoUrl(const MailRequest& r, bool withAttachments)
{
    // Encoding each value first keeps its delimiters out of the query: the subject "R&D" becomes
    // "R%26D", where a bare "&" would start a new item.
    QUrl url;
    url.setScheme(QStringLiteral("mailto"));
    url.setPath(r.To.trimmed());
    QUrlQuery query;
    auto add = [&](const QString& key, const QString& value) {
        if (!value.isEmpty())
            query.addQueryItem(key, QString::fromLatin1(QUrl::toPercentEncoding(value)));
    };
    add(QStringLiteral("cc"), r.Cc.trimmed());
    add(QStringLiteral("subject"), r.Subject);
    add(QStringLiteral("body"), r.Body);
    if (withAttachments)
        for (const QString& file : r.Attachments)
            add(QStringLiteral("attach"), QFileInfo(file).absoluteFilePath());
    url.setQuery(query);
    return url.toString(QUrl::FullyEncoded);
}

} // namespace

QList<MailClient> MailRequest::Clients()
{
    QList<MailClient> clients;
    clients << MailClient{QStringLiteral("xdg-email"), QStringLiteral("Desktop default"),
                          QStandardPaths::findExecutable(QStringLiteral("xdg-email"))};
    for (const KnownClient& c : kDirectClients) {
        const QString path = QStandardPaths::findExecutable(QString::fromLatin1(c.command));
        if (!path.isEmpty())
            clients << MailClient{QString::fromLatin1(c.command), QString::fromLatin1(c.name), path};
    }
    return clients;
}

QString MailRequest::Program() const
{
    // Client counts only in Direct mode; an empty one falls back to xdg-email.
    return Mode == Direct && !Client.isEmpty() ? Client : QStringLiteral("xdg-email");
}

QStringList MailRequest::ProgramArguments() const
{
    const QString program = Program();
    if (program == QLatin1String("evolution"))
        return {mailtoUrl(*this, true)};
    if (program == QLatin1String("claws-mail")) {
        QStringList args{QStringLiteral("--compose"), mailtoUrl(*this, false)};
        if (!Attachments.isEmpty()) {
            // A single option covers all the paths after it, so they stand last.
            args << QStringLiteral("--attach");
            for (const QString& file : Attachments)
                args << QFileInfo(file).absoluteFilePath();
        }
        return args;
    }
    if (program == QLatin1String("kmail")) {
        QStringList args;
        for (const QString& file : Attachments)
            args << QStringLiteral("--attach") << fileUrl(file);
        return args << mailtoUrl(*this, false);
    }
    return Arguments();
}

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
    // Checked first, so that nothing is started without a recipient. The caller may pass a null
    // error.
    const QString invalid = Validate();
    if (!invalid.isEmpty()) {
        if (error)
            *error = invalid;
        return false;
    }
    const QString program = Program();
    if (!SystemServices::StartProgram(program, ProgramArguments())) {
        if (error)
            *error = QStringLiteral("The mail client could not be started (%1).").arg(program);
        return false;
    }
    return true;
}
