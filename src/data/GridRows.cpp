/*
 * Packs query values into one byte buffer with an end offset per cell, turns a single value into
 * display text, and gathers row numbers into sorted groups. appendFrom writes the offsets that raw
 * reads back, so both depend on cells lying row after row with the same column count throughout.
 * GroupRows reaches values only through its callbacks and knows nothing of blocks.
 */
#include "data/GridRows.h"

#include "driver/Field.h"
#include "driver/MyQuery.h"

#include <QHash>
#include <QStringDecoder>
#include <algorithm>
#include <cstring>

bool TRowBlock::raw(int row, int col, const char** bytes, qsizetype* length) const
{
    const size_t cell = size_t(row) * columns + col;
    const quint32 end = ends[cell];
    if (end & NullBit)
        return false;
    // A cell begins where the one before it ends. The mask is needed because that neighbour may be
    // NULL: with ends 3, 3|NullBit, 8 the third cell starts at 3 and is 5 bytes long.
    quint32 start = 0;
    if (cell > 0)
        start = ends[cell - 1] & ~NullBit;
    *bytes = data.constData() + start;
    *length = qsizetype(end - start);
    return true;
}

void TRowBlock::appendFrom(const TMyQuery& query, int from, int to)
{
    columns = query.FieldCount();
    const size_t firstCell = ends.size();
    const size_t cells = size_t(qMax(0, to - from)) * size_t(columns);
    // One look-up per value: the ends and the values' places first, then the bytes copied
    // into a buffer sized once.
    thread_local std::vector<const char*> sources;
    // The vector keeps its capacity between calls on the same thread, so later blocks seldom
    // allocate here.
    sources.resize(cells);
    ends.resize(firstCell + cells);
    quint32 end = quint32(data.size());
    size_t cell = 0;
    for (int row = from; row < to; ++row) {
        for (int col = 0; col < columns; ++col, ++cell) {
            const char* bytes = nullptr;
            qsizetype length = 0;
            if (query.RawData(row, col, &bytes, &length)) {
                sources[cell] = bytes;
                end += quint32(length);
                ends[firstCell + cell] = end;
            } else {
                sources[cell] = nullptr;
                // A NULL adds no bytes but still records the running end, because the next cell
                // takes its start from it.
                ends[firstCell + cell] = end | NullBit;
            }
        }
    }
    quint32 start = quint32(data.size());
    data.reserve(qsizetype(end));  // exactly: resizing alone would leave room to grow
    data.resize(qsizetype(end));
    char* out = data.data();
    for (cell = 0; cell < cells; ++cell) {
        const quint32 cellEnd = ends[firstCell + cell] & ~NullBit;
        if (sources[cell] && cellEnd > start)
            std::memcpy(out + start, sources[cell], cellEnd - start);
        start = cellEnd;
    }
    rows += qMax(0, to - from);
}

static QString hexText(const char* bytes, qsizetype length, int maxChars)
{
    // Two digits per byte after the "0x": with maxChars 4096, 2047 bytes give 4094 digits. The
    // dots of a cut value come on top of that.
    const qsizetype shown = qMin<qsizetype>(length, qMax(1, (maxChars - 2) / 2));
    QString text = QStringLiteral("0x")
                   + QString::fromLatin1(QByteArray::fromRawData(bytes, shown).toHex()).toUpper();
    if (shown < length)
        text += QStringLiteral("...");
    return text;
}

QString GridDisplayText(const TFieldDesc& desc, const TWireCharset& charset, const char* bytes,
                        qsizetype length, int maxChars)
{
    if (desc.IsBinary())
        return hexText(bytes, length, maxChars);
    if (desc.MySQLType != TMySQLType::Bit && charset.Name().startsWith(QLatin1String("utf8"))) {
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        // Storing the result in a QString is what runs the decoder, so hasError must be asked
        // afterwards.
        QString text = decoder.decode(QByteArrayView(bytes, length));
        if (decoder.hasError())
            return hexText(bytes, length, maxChars);
        if (text.size() > maxChars)
            text = text.left(maxChars) + QStringLiteral("...");
        return text;
    }
    QString text = TField::ToString(desc, bytes, length, &charset);
    if (text.size() > maxChars)
        text = text.left(maxChars) + QStringLiteral("...");
    return text;
}

QList<TGridGroup> GroupRows(int rowCount, const std::function<QString(int row)>& text,
                            const std::function<bool(int row)>& isNull, bool numeric,
                            const std::function<bool(int row)>& skip)
{
    QList<TGridGroup> groups;
    TGridGroup nulls;
    nulls.isNull = true;
    QHash<QString, int> byValue;
    for (int row = 0; row < rowCount; ++row) {
        if (skip && skip(row))
            continue;
        if (isNull(row)) {
            nulls.rows << row;
            continue;
        }
        const QString value = text(row);
        // The map holds positions in groups, which stay valid because groups are only appended
        // until the sort.
        auto it = byValue.constFind(value);
        if (it == byValue.constEnd()) {
            it = byValue.insert(value, int(groups.size()));
            groups.append(TGridGroup{value, false, {}});
        }
        groups[*it].rows << row;
    }
    // Numbers are compared when both texts parse, so 9 comes before 10; "1.0" and "1.00" stay
    // separate groups in order of appearance.
    std::stable_sort(groups.begin(), groups.end(), [numeric](const TGridGroup& a, const TGridGroup& b) {
        if (numeric) {
            bool okA = false, okB = false;
            const double x = a.value.toDouble(&okA), y = b.value.toDouble(&okB);
            if (okA && okB)
                return x < y;
        }
        const int c = a.value.compare(b.value, Qt::CaseInsensitive);
        // Texts differing only in case get a fixed order: "A" before "a".
        return c != 0 ? c < 0 : a.value < b.value;
    });
    if (!nulls.rows.isEmpty())
        groups.prepend(nulls);
    return groups;
}
