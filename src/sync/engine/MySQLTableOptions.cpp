#include "sync/engine/MySQLTableOptions.h"

void TMySQLTableOptions::Assign(const TPersistent* source)
{
    const auto& s = AssignSource<TMySQLTableOptions>(this, source);
    if (&s != this)
        static_cast<TMySQLTableOptions&>(*this) = s;
}

// ---- other dialects ----
