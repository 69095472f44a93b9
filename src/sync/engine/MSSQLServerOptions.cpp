/*
 * Copies and resets the SQL Server option objects; each Assign first gets its typed source from
 * AssignSource, and the outer object passes the work on to its two nested ones.
 */
#include "sync/engine/MSSQLServerOptions.h"

void TMSSQLCompareOptions::Assign(const TPersistent* source)
{
    const auto& s = AssignSource<TMSSQLCompareOptions>(this, source);
    if (&s != this)
        static_cast<TMSSQLCompareOptions&>(*this) = s;
}

void TMSSQLDatabaseOptions::Assign(const TPersistent* source)
{
    const auto& s = AssignSource<TMSSQLDatabaseOptions>(this, source);
    if (&s != this)
        static_cast<TMSSQLDatabaseOptions&>(*this) = s;
}

void TMSSQLServerOptions::Clear()
{
    SQLServerVersion = st_MSSQL2000;
    Collation.clear();
    DBCharSet.clear();
    // UpdateColumnPosition keeps its value through this reset, because the nested Clear leaves it
    // alone.
    MSSQLCompareOptions.Clear();
    MSSQLDatabaseOptions.Clear();
}

void TMSSQLServerOptions::Assign(const TPersistent* source)
{
    const auto& s = AssignSource<TMSSQLServerOptions>(this, source);
    SQLServerVersion = s.SQLServerVersion;
    Collation = s.Collation;
    DBCharSet = s.DBCharSet;
    MSSQLCompareOptions.Assign(&s.MSSQLCompareOptions);
    MSSQLDatabaseOptions.Assign(&s.MSSQLDatabaseOptions);
}
