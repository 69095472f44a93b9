#pragma once
// The table options of one MySQL table.
#include "sync/engine/Persistent.h"
#include "sync/engine/SharedText.h"
#include <QList>

/// MySQL table options, filled from the CREATE TABLE options and written back by the table DDL.
class TMySQLTableOptions : public TPersistent {
public:
    TSharedText DefCharSet;   ///< DEFAULT CHARSET
    TSharedText Engine;       ///< ENGINE (TYPE); "HEAP" stored as "MEMORY"
    int AutoIncrement = 0; ///< AUTO_INCREMENT (data dependent: never compared or written)
    TSharedText AvgRowLength; ///< AVG_ROW_LENGTH (compared and written)
    TSharedText CheckSum;     ///< CHECKSUM (compared and written)
    TSharedText MaxRows;      ///< MAX_ROWS (compared and written)
    TSharedText MinRows;      ///< MIN_ROWS (compared and written)
    TSharedText PackKeys;     ///< PACK_KEYS
    TSharedText Password;
    TSharedText DelayKeyWrite; ///< DELAY_KEY_WRITE (compared and written)
    TSharedText Sequence;      ///< SEQUENCE=1: the table is a sequence (compared and written)
    TSharedText RowFormat;    ///< ROW_FORMAT (compared and written)
    TSharedText RaidType;
    TSharedText Union;
    TSharedText InsertMethod;
    TSharedText DataDirectory;
    TSharedText IndexDirectiry;
    TSharedText DefCollate;   ///< COLLATE
    TSharedText PageChecksum;     ///< PAGE_CHECKSUM (compared and written)
    TSharedText Transactional;    ///< TRANSACTIONAL (compared and written)
    TSharedText StatsPersistent;  ///< STATS_PERSISTENT (compared and written)
    TSharedText StatsAutoRecalc;  ///< STATS_AUTO_RECALC (compared and written)
    TSharedText StatsSamplePages; ///< STATS_SAMPLE_PAGES (compared and written)
    TSharedText KeyBlockSize;     ///< KEY_BLOCK_SIZE (compared and written)
    /// The whole PARTITION BY clause as the server prints it, blanks collapsed; empty when the
    /// table is not partitioned.
    TSharedText Partitioning;
    bool SystemVersioning = false; ///< WITH SYSTEM VERSIONING
    TSharedText RowStartColumn; ///< the column GENERATED ALWAYS AS ROW START, when stated
    TSharedText RowEndColumn;   ///< the column GENERATED ALWAYS AS ROW END, when stated
    TSharedText AppPeriodName;  ///< an application-time PERIOD FOR name, with its two columns:
    TSharedText AppPeriodStart;
    TSharedText AppPeriodEnd;

    /// The partitioning clause with every run of blanks outside quotes made one space.
    static QString NormalisedClause(const QString& text);

    /// One of the options above that the server keeps as written: its keyword, its field and
    /// the value that takes it away again.
    struct KeptOption {
        const char* Name;
        TSharedText TMySQLTableOptions::*Field;
        const char* Reset;
    };
    /// The kept options in the order the server prints them.
    static const QList<KeptOption>& KeptOptions();

    void Assign(const TPersistent* source) override;
    QString ClassName() const override { return QStringLiteral("TMySQLTableOptions"); }
};
