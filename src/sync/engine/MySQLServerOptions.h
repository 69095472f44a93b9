#pragma once
// MySQL server options of a side, a run or a statement list.
#include "sync/engine/MySQLCompareOptions.h"

enum TMySQLServerVersionType : uint8_t { st_MySQL_3x, st_MySQL_4x, st_MySQL_5x };

/// MySQL server options.
class TMySQLServerOptions : public TPersistent {
public:
    TMySQLServerVersionType SQLServerVersion = st_MySQL_5x; ///< stored and copied only
    QString CharSet; ///< value of a "SET CHARACTER SET" statement
    QString Names;   ///< value of a "SET NAMES" statement

    /// The compare switches (owned; the setter copies into it).
    TMySQLCompareOptions& MySQLCompareOptions() { return fMySQLCompareOptions; }
    const TMySQLCompareOptions& MySQLCompareOptions() const { return fMySQLCompareOptions; }
    void SetMySQLCompareOptions(const TMySQLCompareOptions& value) { fMySQLCompareOptions.Assign(&value); }

    /// Version 5.x, empty texts, default compare options.
    void Clear();
    void Assign(const TPersistent* source) override;
    QString ClassName() const override { return QStringLiteral("TMySQLServerOptions"); }

private:
    TMySQLCompareOptions fMySQLCompareOptions;
};
