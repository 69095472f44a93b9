#pragma once
// How scripts are written.
#include "sync/engine/Persistent.h"

/// Script writing options.
class TScriptOptions : public TPersistent {
public:
    bool GenerateScript = true; ///< data comparer: statements go to the script
    bool Connect = true;        ///< headers write the connect statement
    bool SQLDialect = true;     ///< headers write the dialect statement (InterBase)
    bool DBCharSet = true;      ///< headers write the character set statements
    bool LocalSQL = false;
    QString FloatFormat;
    QString DateFormat;         ///< data comparer: date format
    QString TimeFormat;         ///< data comparer: time format
    QString DateTimeFormat;     ///< data comparer: date-time format

    void Assign(const TPersistent* source) override;
    QString ClassName() const override { return QStringLiteral("TScriptOptions"); }
};
