#pragma once
// The table options of one MySQL table.
#include "sync/engine/Persistent.h"

/// MySQL table options, filled from the CREATE TABLE options and written back by the table DDL.
class TMySQLTableOptions : public TPersistent {
public:
    QString DefCharSet;   ///< DEFAULT CHARSET
    QString Engine;       ///< ENGINE (TYPE); "HEAP" stored as "MEMORY"
    int AutoIncrement = 0; ///< AUTO_INCREMENT (data dependent: never compared or written)
    int AvgRowLength = 0;
    int CheckSum = 0;
    int MaxRows = 0;
    int MinRows = 0;
    QString PackKeys;     ///< PACK_KEYS
    QString Password;
    int DelayKeyWrite = 0;
    QString RowFormat;    ///< ROW_FORMAT (compared and written)
    QString RaidType;
    QString Union;
    QString InsertMethod;
    QString DataDirectory;
    QString IndexDirectiry;
    QString DefCollate;   ///< COLLATE

    void Assign(const TPersistent* source) override;
    QString ClassName() const override { return QStringLiteral("TMySQLTableOptions"); }
};
