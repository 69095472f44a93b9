#pragma once
// InterBase / Firebird options (another dialect; nothing on the MySQL paths sets them).
#include "sync/engine/ConnectionOptions.h"

enum TIBSQLServerVersionType : uint8_t {
    st_InterBase_4x, st_InterBase_5x, st_InterBase_6x, st_FireBird_1x, st_Yaffil_1x, st_FireBird_15,
    st_InterBase_7x, st_Firebird_20, st_Firebird_21, st_Firebird_25, st_Firebird_30, st_InterBase_75
};

/// InterBase compare switches.
class TIBCompareOptions : public TPersistent {
public:
    bool DbCharsetCompare = false;
    bool FldCharsetCompare = false;
    TUpdateDescriptionType UpdateDescriptionMode = udSysTables;
    bool ModifySystemTables = false;
    bool GenerateCOMMIT = false;
    bool UseRECONNECT = true;
    bool AllowDataTypeConversion = false;
    bool UpdateFieldPosition = true;
    bool ExtractOnlyComparedObjects = true;
    bool IgnoreIBEObjects = true;
    /// Resets all but ModifySystemTables, GenerateCOMMIT and AllowDataTypeConversion.
    void Clear();
    void Assign(const TPersistent* source) override;
    QString ClassName() const override { return QStringLiteral("TIBCompareOptions"); }
};

/// InterBase database facts.
class TIBDatabaseOptions : public TPersistent {
public:
    QString ServerVersion;
    QString ServerBuild;
    int ODSMajorVersion = 0, ODSMinorVersion = 0, PageSize = 0, ForcedWrites = 0, SweepInterval = 0,
        ReadOnly = 0, NumBuffers = 0, BuildNumber = 0, BuildClass = 0, DBSQLDialect = 0;
    void Clear() { *this = TIBDatabaseOptions(); }
    /// The database information comment of a script header: the server version and, with an
    /// on-disk structure known, the SQL dialect, ODS version, forced writes, sweep interval,
    /// page size, cache pages and read-only state, one per line; empty with nothing to say.
    QString Def() const;
    void Assign(const TPersistent* source) override;
    QString ClassName() const override { return QStringLiteral("TIBDatabaseOptions"); }
};

/// InterBase server options.
class TIBServerOptions : public TPersistent {
public:
    TIBSQLServerVersionType SQLServerVersion = st_FireBird_15;
    int SQLDialect = 3;
    /// The database character set, stored in upper case.
    QString DBCharSet() const { return fDBCharSet; }
    void SetDBCharSet(const QString& value) { fDBCharSet = value.toUpper(); }
    TIBCompareOptions IBCompareOptions;   ///< owned compare switches
    TIBDatabaseOptions IBDatabaseOptions; ///< owned database facts

    /// Dialect 3, no character set, nested objects cleared; the version stays.
    void Clear();
    /// "SET NAMES " and the character set, empty for none or "NONE".
    QString DBCharSetDef() const;
    /// "SET SQL DIALECT 3" for dialect 3.
    QString SQLDialectDef() const;
    /// True for on-disk structure 10 and later.
    bool ODS_GE10() const { return IBDatabaseOptions.ODSMajorVersion > 9 || SQLServerVersion > st_InterBase_5x; }
    /// ALTER COLUMN ... TYPE and ... POSITION (InterBase 6 and later, every Firebird); older
    /// servers change a column through their system tables.
    bool AltersColumnType() const { return SQLServerVersion != st_InterBase_4x && SQLServerVersion != st_InterBase_5x; }
    /// ALTER COLUMN ... TYPE naming a domain (Firebird 2.1 and later).
    bool AltersColumnToDomain() const
    {
        return SQLServerVersion == st_Firebird_21 || SQLServerVersion == st_Firebird_25 || SQLServerVersion == st_Firebird_30;
    }
    /// ALTER COLUMN ... SET DEFAULT / DROP DEFAULT (Firebird 2.0 and later).
    bool AltersColumnDefault() const { return SQLServerVersion == st_Firebird_20 || AltersColumnToDomain(); }
    /// ALTER COLUMN ... SET NOT NULL / DROP NOT NULL and identity columns (Firebird 3).
    bool AltersColumnNullability() const { return SQLServerVersion == st_Firebird_30; }
    void Assign(const TPersistent* source) override;
    QString ClassName() const override { return QStringLiteral("TIBServerOptions"); }

private:
    QString fDBCharSet;
};

/// The comparer's InterBase options.
class TIBComparerOptions : public TIBServerOptions {
public:
    QString ClassName() const override { return QStringLiteral("TIBComparerOptions"); }
};
/// The statement list's InterBase options.
class TIBSQLExecOptions : public TIBServerOptions {
public:
    QString ClassName() const override { return QStringLiteral("TIBSQLExecOptions"); }
};
/// The data comparer's InterBase options.
class TIBTableDataComparerOptions : public TIBServerOptions {
public:
    QString ClassName() const override { return QStringLiteral("TIBTableDataComparerOptions"); }
};
/// The engine connection's InterBase options.
class TIBEngineOptions : public TIBServerOptions {
public:
    QString ClassName() const override { return QStringLiteral("TIBEngineOptions"); }
};
