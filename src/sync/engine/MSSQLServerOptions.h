/*
 * Holds the settings of a SQL Server database as one object with two nested ones, for compare
 * switches and database facts. Clear and Assign on the outer object call the same methods on the
 * nested ones, so a new field must be covered at its own level.
 */
#pragma once
// SQL Server options (another dialect; nothing on the MySQL paths sets them).
#include "sync/engine/Persistent.h"
#include <cstdint>

enum TMSSQLServerVersionType : uint8_t { st_MSSQL2000, st_MSSQL2005, st_MSSQL2008 };

/// SQL Server compare switches.
class TMSSQLCompareOptions : public TPersistent {
public:
    bool IgnoreFileGroup = false;
    // Starts as true, unlike the other switches, so Clear has to set it back to true.
    bool IgnoreSysName = true;
    bool CaseSensitiveIdentifiers = false;
    bool UpdateColumnPosition = false;
    /// Resets all but UpdateColumnPosition.
    void Clear() { IgnoreFileGroup = false; IgnoreSysName = true; CaseSensitiveIdentifiers = false; }
    void Assign(const TPersistent* source) override;
    QString ClassName() const override { return QStringLiteral("TMSSQLCompareOptions"); }
};

/// SQL Server database facts.
class TMSSQLDatabaseOptions : public TPersistent {
public:
    QString Collation;
    bool AnsiNullDefault = false, AnsiNullsEnabled = false, QuotedIdentifiersEnabled = false,
         RecursiveTriggersEnabled = false;
    int Version = 0, CompatibilityLevel = 0;
    // Assigns a fresh object, so a new field is reset to its own initialiser without a change
    // here.
    void Clear() { *this = TMSSQLDatabaseOptions(); }
    void Assign(const TPersistent* source) override;
    QString ClassName() const override { return QStringLiteral("TMSSQLDatabaseOptions"); }
};

/// SQL Server options.
class TMSSQLServerOptions : public TPersistent {
public:
    TMSSQLServerVersionType SQLServerVersion = st_MSSQL2000;
    QString Collation;
    QString DBCharSet;
    TMSSQLCompareOptions MSSQLCompareOptions;
    TMSSQLDatabaseOptions MSSQLDatabaseOptions;
    void Clear();
    void Assign(const TPersistent* source) override;
    QString ClassName() const override { return QStringLiteral("TMSSQLServerOptions"); }
};
