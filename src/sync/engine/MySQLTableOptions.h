#pragma once
// The table options of one MySQL table.
#include "sync/engine/Persistent.h"
#include <QList>

/// MySQL table options, filled from the CREATE TABLE options and written back by the table DDL.
class TMySQLTableOptions : public TPersistent {
public:
    QString DefCharSet;   ///< DEFAULT CHARSET
    QString Engine;       ///< ENGINE (TYPE); "HEAP" stored as "MEMORY"
    int AutoIncrement = 0; ///< AUTO_INCREMENT (data dependent: never compared or written)
    QString AvgRowLength; ///< AVG_ROW_LENGTH (compared and written)
    QString CheckSum;     ///< CHECKSUM (compared and written)
    QString MaxRows;      ///< MAX_ROWS (compared and written)
    QString MinRows;      ///< MIN_ROWS (compared and written)
    QString PackKeys;     ///< PACK_KEYS
    QString Password;
    QString DelayKeyWrite; ///< DELAY_KEY_WRITE (compared and written)
    QString Sequence;      ///< SEQUENCE=1: the table is a sequence (compared and written)
    QString RowFormat;    ///< ROW_FORMAT (compared and written)
    QString RaidType;
    QString Union;
    QString InsertMethod;
    QString DataDirectory;
    QString IndexDirectiry;
    QString DefCollate;   ///< COLLATE
    QString PageChecksum;     ///< PAGE_CHECKSUM (compared and written)
    QString Transactional;    ///< TRANSACTIONAL (compared and written)
    QString StatsPersistent;  ///< STATS_PERSISTENT (compared and written)
    QString StatsAutoRecalc;  ///< STATS_AUTO_RECALC (compared and written)
    QString StatsSamplePages; ///< STATS_SAMPLE_PAGES (compared and written)
    QString KeyBlockSize;     ///< KEY_BLOCK_SIZE (compared and written)
    /// The whole PARTITION BY clause as the server prints it, blanks collapsed; empty when the
    /// table is not partitioned.
    QString Partitioning;
    bool SystemVersioning = false; ///< WITH SYSTEM VERSIONING
    QString RowStartColumn; ///< the column GENERATED ALWAYS AS ROW START, when stated
    QString RowEndColumn;   ///< the column GENERATED ALWAYS AS ROW END, when stated
    QString AppPeriodName;  ///< an application-time PERIOD FOR name, with its two columns:
    QString AppPeriodStart;
    QString AppPeriodEnd;

    /// The partitioning clause with every run of blanks outside quotes made one space.
    static QString NormalisedClause(const QString& text);

    /// One of the options above that the server keeps as written: its keyword, its field and
    /// the value that takes it away again.
    struct KeptOption {
        const char* Name;
        QString TMySQLTableOptions::*Field;
        const char* Reset;
    };
    /// The kept options in the order the server prints them.
    static const QList<KeptOption>& KeptOptions();

    void Assign(const TPersistent* source) override;
    QString ClassName() const override { return QStringLiteral("TMySQLTableOptions"); }
};
