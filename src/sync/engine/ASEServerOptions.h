#pragma once
// Sybase ASE options (another dialect; nothing on the MySQL paths sets them).
#include "sync/engine/Persistent.h"
#include <cstdint>

enum TASESQLServerVersionType : uint8_t { st_ASE12 };

/// The ASE database options of the "sp_dboption" statements.
enum TASEDBOption : uint8_t {
    asedboAbortTranOnLogFull, asedboAllowNullsByDefault, asedboAsyncLogService, asedboAutoIdentity,
    asedboDboUseOnly, asedboDdlInTran, asedboDisableAliasAccess, asedboIdentityInNonUniqueIndex,
    asedboNoChkptOnRecovery, asedboNoFreeSpaceAcctg, asedboReadOnly, asedboSelectIntoBulkCopyPllSort,
    asedboSingleUser, asedboTruncLogOnChkpt, asedboUniqueAutoIdentityIndex
};

/// ASE compare switches.
class TASECompareOptions : public TPersistent {
public:
    bool IgnoreFileGroup = false;
    bool IgnoreSysName = true;
    bool CaseSensitiveIdentifiers = false;
    bool CompareDBOptions = true;
    void Clear() { *this = TASECompareOptions(); }
    /// Copies IgnoreFileGroup, IgnoreSysName and CaseSensitiveIdentifiers only.
    void Assign(const TPersistent* source) override;
    QString ClassName() const override { return QStringLiteral("TASECompareOptions"); }
};

/// ASE database facts.
class TASEDatabaseOptions : public TPersistent {
public:
    QString Collation, ServerVersion, DbOptions, Db_Size, DbOwner, DbCreated;
    bool AnsiNullDefault = false, AnsiNullsEnabled = false, QuotedIdentifiersEnabled = false,
         RecursiveTriggersEnabled = false;
    int Version = 0, DbSize = 0, LogSize = 0;
    uint16_t ASEDBOptions = 0; ///< bit = TASEDBOption
    bool AbortTranOnLogFull = false;
    /// Resets all but ASEDBOptions and AbortTranOnLogFull.
    void Clear();
    /// The "sp_dboption" text of an option.
    static QString DBOptionStr(TASEDBOption option);
    void Assign(const TPersistent* source) override;
    QString ClassName() const override { return QStringLiteral("TASEDatabaseOptions"); }
};

/// ASE options.
class TASEServerOptions : public TPersistent {
public:
    TASESQLServerVersionType SQLServerVersion = st_ASE12;
    TASECompareOptions ASECompareOptions;
    TASEDatabaseOptions ASEDatabaseOptions;
    void Clear();
    void Assign(const TPersistent* source) override;
    QString ClassName() const override { return QStringLiteral("TASEServerOptions"); }
};
