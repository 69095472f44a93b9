/*
 * Copies a table's options, lists the ones kept as written and evens out the blanks in
 * partitioning text.
 */
#include "sync/engine/MySQLTableOptions.h"

void TMySQLTableOptions::Assign(const TPersistent* source)
{
    const auto& s = AssignSource<TMySQLTableOptions>(this, source);
    if (&s != this)
        static_cast<TMySQLTableOptions&>(*this) = s;
}

const QList<TMySQLTableOptions::KeptOption>& TMySQLTableOptions::KeptOptions()
{
    // Each entry holds a member pointer, so callers can loop over the options of any table object.
    // The list is built on the first call and then shared.
    static const QList<KeptOption> options = {
        {"STATS_PERSISTENT", &TMySQLTableOptions::StatsPersistent, "DEFAULT"},
        {"STATS_AUTO_RECALC", &TMySQLTableOptions::StatsAutoRecalc, "DEFAULT"},
        {"STATS_SAMPLE_PAGES", &TMySQLTableOptions::StatsSamplePages, "DEFAULT"},
        {"KEY_BLOCK_SIZE", &TMySQLTableOptions::KeyBlockSize, "0"},
        {"PAGE_CHECKSUM", &TMySQLTableOptions::PageChecksum, "DEFAULT"},
        {"TRANSACTIONAL", &TMySQLTableOptions::Transactional, "DEFAULT"},
        {"MIN_ROWS", &TMySQLTableOptions::MinRows, "0"},
        {"MAX_ROWS", &TMySQLTableOptions::MaxRows, "0"},
        {"AVG_ROW_LENGTH", &TMySQLTableOptions::AvgRowLength, "0"},
        {"CHECKSUM", &TMySQLTableOptions::CheckSum, "0"},
        {"DELAY_KEY_WRITE", &TMySQLTableOptions::DelayKeyWrite, "0"},
        {"SEQUENCE", &TMySQLTableOptions::Sequence, "0"},
    };
    return options;
}

QString TMySQLTableOptions::NormalisedClause(const QString& text)
{
    QString out;
    out.reserve(text.size());
    QChar quote;
    bool blank = false;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (!quote.isNull()) {
            out += c;
            // A backslash takes the next character with it, so an escaped quote does not end the
            // text. Inside backticks it is an ordinary character. A doubled quote closes and
            // reopens at once, which leaves the text unchanged.
            if (c == QLatin1Char('\\') && quote != QLatin1Char('`') && i + 1 < text.size())
                out += text.at(++i);
            else if (c == quote)
                quote = QChar();
            continue;
        }
        if (c.isSpace()) {
            blank = true;
            continue;
        }
        // The space is written only when another character follows, so blanks at both ends vanish:
        // "  BY   HASH " becomes "BY HASH".
        if (blank && !out.isEmpty())
            out += QLatin1Char(' ');
        blank = false;
        if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('`'))
            quote = c;
        out += c;
    }
    return out;
}

// ---- other dialects ----
