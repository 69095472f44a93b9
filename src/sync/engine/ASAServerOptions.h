/*
 * Keeps the SQL Anywhere settings as public fields in three persistent classes, where the server
 * object holds the compare and database groups by value. Clear brings back the values of the field
 * initialisers, and Assign takes them over from another object.
 */
#pragma once
// SQL Anywhere options (another dialect; nothing on the MySQL paths sets them).
#include "sync/engine/Persistent.h"
#include <cstdint>

enum TASASQLServerVersionType : uint8_t { st_ASA5, st_ASA6, st_ASA7, st_ASA8, st_ASA9 };

/// SQL Anywhere compare switches.
class TASACompareOptions : public TPersistent {
public:
    bool CaseSensitiveIdentifiers = false;
    void Clear() { CaseSensitiveIdentifiers = false; }
    void Assign(const TPersistent* source) override;
    QString ClassName() const override { return QStringLiteral("TASACompareOptions"); }
};

/// SQL Anywhere database facts.
class TASADatabaseOptions : public TPersistent {
public:
    bool QuotedIdentifier = true;
    bool AnsiNull = true;
    QString DefaultCollation;
    int Statistics = 0;
    QString Date_Order;
    // Replacing the object by a new one restores the initialisers, so QuotedIdentifier and
    // AnsiNull return to true, and a field added later is reset without a change here.
    void Clear() { *this = TASADatabaseOptions(); }
    void Assign(const TPersistent* source) override;
    QString ClassName() const override { return QStringLiteral("TASADatabaseOptions"); }
};

/// SQL Anywhere options.
class TASAServerOptions : public TPersistent {
public:
    TASASQLServerVersionType SQLServerVersion = st_ASA9;
    TASACompareOptions ASACompareOptions;
    TASADatabaseOptions ASADatabaseOptions;
    void Clear();
    void Assign(const TPersistent* source) override;
    QString ClassName() const override { return QStringLiteral("TASAServerOptions"); }
};
