/*
 * Builds each window title from the one string in MainTitle(), so changing that string changes the
 * start-up, connected and disconnected captions together.
 */
#include "session/MainCaption.h"

QString MainCaption::MainTitle()
{
    return QStringLiteral("Tessaly for MySQL Community");
}

QString MainCaption::Initial()
{
    return MainTitle() + QStringLiteral(" 6.0");
}

QString MainCaption::Connected(const QString& user, const QString& database, const QString& server)
{
    return Initial() + QStringLiteral(" [") + user + QLatin1Char(':') + database + QLatin1Char('@')
        + server + QLatin1Char(']');
}

QString MainCaption::Disconnected()
{
    return MainTitle();
}
