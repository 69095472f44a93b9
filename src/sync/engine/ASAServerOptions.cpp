/*
 * Resets and copies the SQL Anywhere options, with the server-level methods passing the work on to
 * the compare and database groups they hold.
 */
#include "sync/engine/ASAServerOptions.h"

void TASACompareOptions::Assign(const TPersistent* source)
{
    CaseSensitiveIdentifiers = AssignSource<TASACompareOptions>(this, source).CaseSensitiveIdentifiers;
}

void TASADatabaseOptions::Assign(const TPersistent* source)
{
    const auto& s = AssignSource<TASADatabaseOptions>(this, source);
    // The base-class-wide copy takes in every field at once, and assigning an object to itself
    // does nothing.
    if (&s != this)
        static_cast<TASADatabaseOptions&>(*this) = s;
}

void TASAServerOptions::Clear()
{
    SQLServerVersion = st_ASA9;
    ASACompareOptions.Clear();
    ASADatabaseOptions.Clear();
}

void TASAServerOptions::Assign(const TPersistent* source)
{
    const auto& s = AssignSource<TASAServerOptions>(this, source);
    SQLServerVersion = s.SQLServerVersion;
    ASACompareOptions.Assign(&s.ASACompareOptions);
    ASADatabaseOptions.Assign(&s.ASADatabaseOptions);
}
