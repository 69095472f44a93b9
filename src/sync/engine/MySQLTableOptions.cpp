#include "sync/engine/MySQLTableOptions.h"

void TMySQLTableOptions::Assign(const TPersistent* source)
{
    const auto& s = AssignSource<TMySQLTableOptions>(this, source);
    if (&s != this)
        static_cast<TMySQLTableOptions&>(*this) = s;
}

const QList<TMySQLTableOptions::KeptOption>& TMySQLTableOptions::KeptOptions()
{
    static const QList<KeptOption> options = {
        {"STATS_PERSISTENT", &TMySQLTableOptions::StatsPersistent, "DEFAULT"},
        {"STATS_AUTO_RECALC", &TMySQLTableOptions::StatsAutoRecalc, "DEFAULT"},
        {"STATS_SAMPLE_PAGES", &TMySQLTableOptions::StatsSamplePages, "DEFAULT"},
        {"KEY_BLOCK_SIZE", &TMySQLTableOptions::KeyBlockSize, "0"},
        {"PAGE_CHECKSUM", &TMySQLTableOptions::PageChecksum, "DEFAULT"},
        {"TRANSACTIONAL", &TMySQLTableOptions::Transactional, "DEFAULT"},
    };
    return options;
}

// ---- other dialects ----
