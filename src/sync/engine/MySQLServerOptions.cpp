/*
 * Resets and copies the MySQL server options, handing the nested compare options to their own
 * Clear and Assign.
 */
#include "sync/engine/MySQLServerOptions.h"

void TMySQLServerOptions::Clear()
{
    SQLServerVersion = st_MySQL_5x;
    CharSet.clear();
    Names.clear();
    fMySQLCompareOptions.Clear();
}

void TMySQLServerOptions::Assign(const TPersistent* source)
{
    const auto& s = AssignSource<TMySQLServerOptions>(this, source);
    SQLServerVersion = s.SQLServerVersion;
    CharSet = s.CharSet;
    Names = s.Names;
    fMySQLCompareOptions.Assign(&s.fMySQLCompareOptions);
}
