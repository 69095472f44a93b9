#pragma once
// Which main-window actions exist for the server of the session: views, routines and
// triggers from version 5, events from 5.1, the procedure builder above version 4.
#include <QString>
#include <QStringList>

class VersionGates {
public:
    /// Actions hidden while the major version is below 5.
    static QStringList RoutineActions();
    /// Actions hidden while VersionToNumber of the release is at most 50 (before 5.1).
    static QStringList EventActions();
    /// Every action the gates may hide.
    static QStringList GatedActions();
    /// The gated actions to hide for a server of major version `mySQLVersion` and release text
    /// `mySQLRelease` ("10.11.6"); the others are shown.
    static QStringList HiddenActions(int mySQLVersion, const QString& mySQLRelease);
    /// True when the procedure builder becomes visible (major version above 4; it is never
    /// hidden again once shown).
    static bool ShowsProcBuilder(int mySQLVersion);
};
