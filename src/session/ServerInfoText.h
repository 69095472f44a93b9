#pragma once
// The server information text of the error reports and of the support mail.
#include <QString>

class ServerInfoText {
public:
    /// "MySQL Server   " + server version, LF, "MySQL Client   " + client version, LF,
    /// "Charset        " + charset, LF, CR.
    static QString Build(const QString& serverVersion, const QString& clientVersion,
                         const QString& charset);
    /// The body of the support mail: the information text followed by
    /// "OS Version     " + the system description.
    static QString SupportMessage(const QString& serverVersion, const QString& clientVersion,
                                  const QString& charset, const QString& osVersion);
    /// The subject of the support mail.
    static QString SupportSubject();
};
