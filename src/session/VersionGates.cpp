/*
 * Decides from the server version which window actions to hide; the action lists are kept apart
 * because each has its own version test.
 */
#include "session/VersionGates.h"

#include "session/TextHelpers.h"

QStringList VersionGates::RoutineActions()
{
    return {QStringLiteral("actNewView"),    QStringLiteral("actNewProc"),
            QStringLiteral("actNewFunction"), QStringLiteral("actProcReport"),
            QStringLiteral("actFuncReport"), QStringLiteral("actNewTrigger"),
            QStringLiteral("actReportTriggers")};
}

QStringList VersionGates::EventActions()
{
    return {QStringLiteral("actNewEvent")};
}

QStringList VersionGates::GatedActions()
{
    return RoutineActions() + EventActions();
}

QStringList VersionGates::HiddenActions(int mySQLVersion, const QString& mySQLRelease)
{
    QStringList hidden;
    // Release "5.0.96" with major 5 keeps the routine actions but hides the events, as 50 is
    // within the limit; "5.1" gives 51 and hides nothing.
    if (mySQLVersion < 5)
        hidden << RoutineActions();
    if (VersionToNumber(mySQLRelease) <= 50)
        hidden << EventActions();
    return hidden;
}

bool VersionGates::ShowsProcBuilder(int mySQLVersion)
{
    return mySQLVersion > 4;
}
