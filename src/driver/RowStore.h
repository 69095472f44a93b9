#pragma once
// Compact in-memory storage of result rows as the protocol sent them (driver internal).
#include <QtGlobal>
#include <memory>
#include <vector>

/// Rows of one result: each row is a block holding, per column, the end offset of its value
/// (high bit set for NULL) followed by the values' bytes. Blocks live in large chunks.
class RowStore {
public:
    void clear();
    void setColumnCount(int columns);
    int columnCount() const { return m_columns; }
    /// Appends a row: values[i] is nullptr for NULL; lengths[i] is the byte count.
    void append(char* const* values, const unsigned long* lengths);
    int count() const { return int(m_rows.size()); }
    /// The value at (row, col); false for NULL.
    bool value(int row, int col, const char** data, qsizetype* length) const;
    /// Bytes allocated for the rows.
    qint64 memoryUsed() const;
    /// Releases spare capacity of the row index once no more rows come.
    void squeeze();
    /// Forgets the rows before `first` (they and their chunks are freed); the rows from `first`
    /// on keep their values and become rows 0, 1, ...
    void dropBefore(int first);

private:
    /// Room for a row of `need` bytes, 4-byte aligned, in the last chunk or a new one.
    char* reserve(size_t need);
    size_t rowSize(int row) const;

    int m_columns = 0;
    std::vector<std::unique_ptr<char[]>> m_chunks;
    size_t m_chunkSize = 0;
    size_t m_chunkUsed = 0;
    qint64 m_allocated = 0;
    std::vector<const char*> m_rows;
};
