/*
 * Resets and copies the Sybase ASE options and gives the text of a database option. The
 * server-level methods pass the work on to the two nested groups, so the exceptions made there
 * hold for a server-wide Clear or Assign too.
 */
#include "sync/engine/ASEServerOptions.h"

void TASECompareOptions::Assign(const TPersistent* source)
{
    const auto& s = AssignSource<TASECompareOptions>(this, source);
    IgnoreFileGroup = s.IgnoreFileGroup;
    IgnoreSysName = s.IgnoreSysName;
    CaseSensitiveIdentifiers = s.CaseSensitiveIdentifiers;
}

void TASEDatabaseOptions::Clear()
{
    // Both values are saved before the whole object is overwritten, since the default object would
    // set them to 0 and false.
    const uint16_t keep = ASEDBOptions;
    const bool keepAbort = AbortTranOnLogFull;
    *this = TASEDatabaseOptions();
    ASEDBOptions = keep;
    AbortTranOnLogFull = keepAbort;
}

QString TASEDatabaseOptions::DBOptionStr(TASEDBOption option)
{
    static const char* const texts[] = {"abort tran on log full", "allow nulls by default",
        "async log service", "auto identity", "dbo use only", "ddl in tran", "disable alias access",
        "identity in nonunique index", "no chkpt on recovery", "no free space acctg", "read only",
        "select into/bulkcopy/pllsort", "single user", "trunc log on chkpt",
        "unique auto_identity index"};
    // The option's number is the index into the texts, so both lists must keep the same order:
    // asedboReadOnly is 10 and gives "read only". A number above 14 gets a null string instead of
    // reading past the array.
    if (option > asedboUniqueAutoIdentityIndex)
        return QString();
    return QLatin1String(texts[option]);
}

void TASEDatabaseOptions::Assign(const TPersistent* source)
{
    const auto& s = AssignSource<TASEDatabaseOptions>(this, source);
    if (&s != this)
        static_cast<TASEDatabaseOptions&>(*this) = s;
}

void TASEServerOptions::Clear()
{
    SQLServerVersion = st_ASE12;
    ASECompareOptions.Clear();
    ASEDatabaseOptions.Clear();
}

void TASEServerOptions::Assign(const TPersistent* source)
{
    const auto& s = AssignSource<TASEServerOptions>(this, source);
    SQLServerVersion = s.SQLServerVersion;
    ASECompareOptions.Assign(&s.ASECompareOptions);
    ASEDatabaseOptions.Assign(&s.ASEDatabaseOptions);
}
