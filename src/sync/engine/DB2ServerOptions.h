#pragma once
// DB2 options (another dialect; nothing on the MySQL paths sets them).
#include "sync/engine/Persistent.h"
#include <cstdint>

enum TDB2SQLServerVersionType : uint8_t { st_DB2_8x };

/// DB2 server options.
class TDB2ServerOptions : public TPersistent {
public:
    TDB2SQLServerVersionType SQLServerVersion = st_DB2_8x;
    void Clear() { SQLServerVersion = st_DB2_8x; }
    void Assign(const TPersistent* source) override
    {
        SQLServerVersion = AssignSource<TDB2ServerOptions>(this, source).SQLServerVersion;
    }
    QString ClassName() const override { return QStringLiteral("TDB2ServerOptions"); }
};
