#pragma once
// PGSQL options (another dialect; nothing on the MySQL paths sets them).
#include "sync/engine/Persistent.h"
#include <cstdint>

enum TPGSQLSQLServerVersionType : uint8_t { st_PostgreSQL_7x, st_PostgreSQL_8x };

/// PGSQL server options.
class TPGSQLServerOptions : public TPersistent {
public:
    TPGSQLSQLServerVersionType SQLServerVersion = st_PostgreSQL_8x;
    void Clear() { SQLServerVersion = st_PostgreSQL_8x; }
    void Assign(const TPersistent* source) override
    {
        SQLServerVersion = AssignSource<TPGSQLServerOptions>(this, source).SQLServerVersion;
    }
    QString ClassName() const override { return QStringLiteral("TPGSQLServerOptions"); }
};
