/*
 * Writes an index's options as one parenthesised list, in a fixed order, leaving out switches that
 * are off and numbers that are 0.
 */
#include "sync/engine/IndexOptions.h"

QString TIndexOptions::Def() const
{
    QString s;
    if (PadIndex) s += QStringLiteral("PAD_INDEX = ON, ");
    if (FillFactor != 0) s += QStringLiteral("FILLFACTOR = %1, ").arg(FillFactor);
    if (IgnoreDupKey) s += QStringLiteral("IGNORE_DUP_KEY = ON, ");
    if (StatisticsNorecompute) s += QStringLiteral("STATISTICS_NORECOMPUTE = ON, ");
    if (AllowRowLocks) s += QStringLiteral("ALLOW_ROW_LOCKS = ON, ");
    if (AllowPageLocks) s += QStringLiteral("ALLOW_PAGE_LOCKS = ON, ");
    if (SortInTempDb) s += QStringLiteral("SORT_IN_TEMPDB = ON, ");
    if (Online) s += QStringLiteral("ONLINE = ON, ");
    if (MaxDop != 0) s += QStringLiteral("MAXDOP = %1, ").arg(MaxDop);
    if (s.isEmpty())
        return s;
    // Each option ends in a comma and a space, so the last pair goes: FillFactor 80 alone gives
    // "(FILLFACTOR = 80)".
    s.chop(2);
    return QLatin1Char('(') + s + QLatin1Char(')');
}
