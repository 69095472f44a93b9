#pragma once
// Rows of a result held by the grid: compact blocks of raw protocol values.
#include "driver/FieldTypes.h"
#include "driver/WireCharset.h"

#include <QByteArray>
#include <QList>
#include <QMetaType>
#include <QSharedPointer>
#include <QString>
#include <functional>
#include <vector>

class TMyQuery;

/// The columns of a result as the grid shows them.
struct TGridColumns {
    std::vector<TFieldDesc> descs;
    std::vector<TWireCharset> charsets;  ///< the character set each column's text arrived in
    /// When the result's first packet had been read (steady clock, in nanoseconds).
    qint64 arrivedNs = 0;
    /// The rows arrived as the server's text (a statement that cannot be prepared, the HTTP
    /// tunnel): FLOAT values then hold the server's six digits only, not the stored float.
    bool textRows = false;
    int count() const { return int(descs.size()); }
};

/// A block of consecutive rows: every value's bytes in one buffer, one end offset per cell.
struct TRowBlock {
    int columns = 0;
    int rows = 0;
    QByteArray data;
    std::vector<quint32> ends;  ///< per cell, the end of its bytes in data; NullBit marks NULL
    static constexpr quint32 NullBit = 0x80000000u;

    bool isNull(int row, int col) const { return ends[size_t(row) * columns + col] & NullBit; }
    /// The value's bytes (not copied; valid while the block lives). False for NULL.
    bool raw(int row, int col, const char** bytes, qsizetype* length) const;
    /// Appends rows [from, to) of the query's held rows.
    void appendFrom(const TMyQuery& query, int from, int to);
    /// Bytes held (for memory checks).
    qint64 memoryUsed() const { return data.capacity() + qint64(ends.capacity() * sizeof(quint32)); }
};

using TGridColumnsPtr = QSharedPointer<const TGridColumns>;
using TRowBlockPtr = QSharedPointer<const TRowBlock>;
Q_DECLARE_METATYPE(TGridColumnsPtr)
Q_DECLARE_METATYPE(TRowBlockPtr)

/// How a grid shows one value: text decoded from its character set; binary values, and text
/// that is not valid in its character set, as "0x" and hexadecimal digits (at most maxChars).
QString GridDisplayText(const TFieldDesc& desc, const TWireCharset& charset, const char* bytes,
                        qsizetype length, int maxChars = 4096);

/// The rows of one group of a grouped grid: those whose grouped column shows `value`.
struct TGridGroup {
    QString value;      ///< the display text of the grouped column
    bool isNull = false;
    QList<int> rows;    ///< model rows, in their order in the result
};

/// Gathers rows [0, rowCount) by the value of one column: NULL first, then the values in
/// ascending order (by number for a numeric column, else by text, case-insensitively). Rows for
/// which `skip` is true (deleted rows) belong to no group; a group left without rows is dropped.
QList<TGridGroup> GroupRows(int rowCount, const std::function<QString(int row)>& text,
                            const std::function<bool(int row)>& isNull, bool numeric,
                            const std::function<bool(int row)>& skip = {});
