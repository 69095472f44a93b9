#pragma once
// The MySQL script extractor used by the structure synchronization.
#include "sync/engine/parser/CustomScriptExtract.h"

/// Extracts a structure from MySQL DDL with the MySQL parser.
class TMySQLScriptExtract : public TCustomScriptExtract {
public:
    explicit TMySQLScriptExtract(QObject* aOwner = nullptr);
    QString ClassName() const override { return QStringLiteral("TMySQLScriptExtract"); }

protected:
    void CreateParser() override;
    /// Forgets what the parser noted about the previous read.
    void BeforeParse() override;
};
