#pragma once
// MySQL compare switches.
#include "sync/engine/Persistent.h"

/// MySQL compare switches.
class TMySQLCompareOptions : public TPersistent {
public:
    /// False: the parser upper-cases every identifier it reads, so names match without case.
    bool CaseSensitiveIdentifiers = true;
    /// Resets to True.
    void Clear() { CaseSensitiveIdentifiers = true; }
    void Assign(const TPersistent* source) override;
    QString ClassName() const override { return QStringLiteral("TMySQLCompareOptions"); }
};
