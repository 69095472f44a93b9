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
    /// Holds a row without copying it, as the only row of an empty store: its values stay where
    /// the caller keeps them, so they must stay put until the row is dropped or kept.
    void borrow(char* const* values, const unsigned long* lengths);
    bool hasBorrowed() const { return m_borrowedValues != nullptr; }
    /// Copies a borrowed row into the store's own memory (before its values move).
    void keepBorrowed();
    int count() const { return int(m_rows.size()) + (m_borrowedValues ? 1 : 0); }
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
    size_t m_firstChunkSize = 0;
    size_t m_chunkUsed = 0;
    qint64 m_allocated = 0;
    std::vector<const char*> m_rows;
    char* const* m_borrowedValues = nullptr;
    const unsigned long* m_borrowedLengths = nullptr;
};
