/*
 * Writes the SQL that creates or drops a database event and queues the event steps of a
 * comparison. An event's definition is assembled clause by clause, with each of its schedules
 * rendering its own part for the same server type. The comparison step passes the master's and the
 * target's event lists to the shared step helpers, which receive the comparer's statement output.
 */
#include "sync/engine/EvtData.h"

#include "sync/engine/DBComparer.h"
#include "sync/engine/NamedKindSteps.h"
#include "sync/engine/Objs.h"

#include <QStringList>

QString TEvtSdlData::Def(TDatabaseType type) const
{
    QString s = QStringLiteral("SCHEDULE");
    if (!ObjName.isEmpty())
        s += QLatin1Char(' ') + QuoteIdentFor(ObjName, type);
    // An end time counts only together with a start time; alone it adds no text.
    if (!StartTime.isEmpty() && !EndTime.isEmpty())
        s += QStringLiteral(" BETWEEN ") + SQLStringLiteral(StartTime, type) + QStringLiteral(" AND ")
            + SQLStringLiteral(EndTime, type);
    else if (!StartTime.isEmpty())
        s += QStringLiteral(" START TIME ") + SQLStringLiteral(StartTime, type);
    // One interval unit is written, the largest that is set: 2 hours and 30 minutes stored
    // together give EVERY 2 HOURS.
    if (EveryHours != 0)
        s += QStringLiteral(" EVERY ") + QString::number(EveryHours) + QStringLiteral(" HOURS");
    else if (EveryMinutes != 0)
        s += QStringLiteral(" EVERY ") + QString::number(EveryMinutes) + QStringLiteral(" MINUTES");
    else if (EverySeconds != 0)
        s += QStringLiteral(" EVERY ") + QString::number(EverySeconds) + QStringLiteral(" SECONDS");
    // One mask is used, and DaysOfMonth is read only when DaysOfWeek is 0. Bit n-1 stands for
    // number n and the top bit for 0, which is listed first: 0x80000005 gives ON(0, 1, 3).
    const quint32 days = DaysOfWeek != 0 ? DaysOfWeek : DaysOfMonth;
    if (days != 0) {
        QStringList numbers;
        if (days & 0x80000000u)
            numbers << QStringLiteral("0");
        for (int n = 1; n <= 31; ++n)
            if (days & (1u << (n - 1)))
                numbers << QString::number(n);
        s += QStringLiteral(" ON(") + numbers.join(QStringLiteral(", ")) + QLatin1Char(')');
    }
    if (!StartDate.isEmpty())
        s += QStringLiteral(" START DATE ") + SQLStringLiteral(StartDate, type);
    return s;
}

TEvtData::TEvtData(TCustomObjs* aObjs)
    : TDbObj(aObjs)
{
    fObjType = dboEvent;
}

QString TEvtData::Def() const
{
    // For MySQL the result is empty, so a caller must not take it for an executable statement.
    if (DatabaseType() == dbMySQL)
        return QString();
    const QString crlf = QStringLiteral("\r\n");
    QString s = QStringLiteral("CREATE EVENT ") + QuoteIdent(fObjName);
    // The type, condition, AT text and body go in verbatim, so they must already be valid SQL;
    // only the name is quoted.
    if (!EventType.isEmpty())
        s += crlf + QStringLiteral(" TYPE ") + EventType;
    if (!WhereCondition.isEmpty())
        s += crlf + QStringLiteral(" WHERE ") + WhereCondition;
    QStringList schedules;
    for (const TEvtSdlData& sdl : Schedules)
        schedules << QLatin1Char(' ') + sdl.Def(DatabaseType());
    if (!schedules.isEmpty())
        s += crlf + schedules.join(QStringLiteral(",") + crlf);
    s += crlf + (Enabled ? QStringLiteral(" ENABLE") : QStringLiteral(" DISABLE"));
    if (!EnableAt.isEmpty())
        s += QStringLiteral(" AT ") + EnableAt;
    return s + crlf + QStringLiteral("HANDLER") + crlf + fBody;
}

QString TEvtData::DropDef() const
{
    return QStringLiteral("DROP EVENT ") + QuoteIdent(fObjName);
}

void TEvtData::SyncEvents(TDBComparer* comparer)
{
    ::TObjs* m = comparer->MasterObjs();
    ::TObjs* t = comparer->TargetObjs();
    // Both sides must be loaded; with either one absent no step runs.
    if (!m || !t)
        return;
    // New and changed events come from the master's list, while drops walk the target's, where
    // events the master lacks can be found.
    LinkedKindSteps::Create(m->Evt, comparer->SQLExec(), QStringLiteral("Create event..."));
    LinkedKindSteps::Recreate(m->Evt, comparer->SQLExec(), QStringLiteral("Alter event..."));
    LinkedKindSteps::Drop(t->Evt, comparer->SQLExec(), QStringLiteral("Drop event..."));
}
