/*
 * Builds the plain text of an error report or support mail; each label is padded to 15 characters,
 * so the values line up in a fixed-width font.
 */
#include "session/ServerInfoText.h"

QString ServerInfoText::Build(const QString& serverVersion, const QString& clientVersion,
                              const QString& charset)
{
    return QStringLiteral("MySQL Server   ") + serverVersion + QLatin1Char('\n')
        + QStringLiteral("MySQL Client   ") + clientVersion + QLatin1Char('\n')
        + QStringLiteral("Charset        ") + charset + QStringLiteral("\n\r");
}

QString ServerInfoText::SupportMessage(const QString& serverVersion, const QString& clientVersion,
                                       const QString& charset, const QString& osVersion)
{
    // Build already ends the charset line, so the system line follows without a separator.
    return Build(serverVersion, clientVersion, charset) + QStringLiteral("OS Version     ")
        + osVersion;
}

QString ServerInfoText::SupportSubject()
{
    return QStringLiteral("Tessaly for MySQL 6.0.2.0 - Bugs and Suggestions");
}
