#pragma once
// Scheduled events of the dialects whose events the engine models (SQL Anywhere style; not
// MySQL's events, which the reader does not fill).
#include "sync/engine/DbObj.h"
#include <QList>

class TDBComparer;
class TEvtData;

/// One schedule of an event.
struct TEvtSdlData {
    TEvtData* fEvt = nullptr;
    QString ObjName;
    QString StartTime, EndTime, StartDate;
    int EveryHours = 0, EveryMinutes = 0, EverySeconds = 0;
    quint32 DaysOfWeek = 0;   ///< bit n-1 stands for day n
    quint32 DaysOfMonth = 0;  ///< bit n-1 stands for day n; the top bit for the month's last day (0)

    /// "SCHEDULE" with the name, the time window, the interval, the days and the start date
    /// that are set.
    QString Def(TDatabaseType type) const;
};

class TEvtData : public TDbObj {
public:
    explicit TEvtData(TCustomObjs* aObjs);
    QString ClassName() const override { return QStringLiteral("TEvtData"); }

    /// "CREATE EVENT " + name, then on their own lines the type, the condition, the schedules,
    /// ENABLE or DISABLE [AT ...] and HANDLER with the body.
    QString Def() const override;
    /// "DROP EVENT " + name.
    QString DropDef() const override;

    QList<TEvtSdlData> Schedules;
    QString EnableAt;
    bool Enabled = true;
    QString EventType;
    QString WhereCondition;

    /// Step 45: "Create event...", "Alter event..." (drop and create when the texts differ),
    /// "Drop event...".
    static void SyncEvents(TDBComparer* comparer);
};
