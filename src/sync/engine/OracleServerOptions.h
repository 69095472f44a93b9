#pragma once
// Oracle options (another dialect; nothing on the MySQL paths sets them).
#include "sync/engine/Persistent.h"
#include <cstdint>

enum TOracleSQLServerVersionType : uint8_t { st_Oracle_7x, st_Oracle_8x, st_Oracle_9x, st_Oracle_10x };

/// Oracle server options.
class TOracleServerOptions : public TPersistent {
public:
    TOracleSQLServerVersionType SQLServerVersion = st_Oracle_10x;
    void Clear() { SQLServerVersion = st_Oracle_10x; }
    void Assign(const TPersistent* source) override
    {
        SQLServerVersion = AssignSource<TOracleServerOptions>(this, source).SQLServerVersion;
    }
    QString ClassName() const override { return QStringLiteral("TOracleServerOptions"); }
};
