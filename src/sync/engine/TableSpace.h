#pragma once
// Physical storage attributes of other dialects; never filled on the MySQL paths.
#include "sync/engine/SharedText.h"
#include <QString>

/// Storage clause (other dialects).
class TTableSpace {
public:
    int PctFree = 0;  ///< "pctfree"
    int PctUsed = 0;  ///< "pctused"
    int IniTrans = 0; ///< "initrans"
    int MaxTrans = 0; ///< "maxtrans"
    TSharedText Storage;  ///< storage text

    /// The storage clause, trimmed; empty when nothing is set.
    QString Def() const;
    /// All zero and empty.
    void Clear();
    /// True when nothing is set.
    bool IsEmpty() const;
    /// Fills the fields empty on either side from the other.
    void AssignDiffs(TTableSpace& other);
};
