#pragma once
// Index options of another dialect; never filled on the MySQL paths.
#include <QString>

/// Index options (other dialects).
class TIndexOptions {
public:
    bool PadIndex = false;
    int FillFactor = 0;
    bool IgnoreDupKey = false;
    bool StatisticsNorecompute = false;
    bool AllowRowLocks = false;
    bool AllowPageLocks = false;
    bool SortInTempDb = false;
    bool Online = false;
    int MaxDop = 0;
    /// All False and 0.
    void Clear() { *this = TIndexOptions(); }
    /// "(" options ")" or empty when none is set.
    QString Def() const;
};
