/*
 * Packs rows into large memory chunks, with m_rows pointing at the start of each copied row. A row
 * is one block: a 32-bit mark per column giving the end of its value, then the values with nothing
 * between them. A first row can instead be borrowed, staying in the caller's buffers until
 * keepBorrowed copies it or it is dropped. New space comes from reserve, which never moves a
 * chunk, so row pointers hold until clear or dropBefore.
 */
#include "driver/RowStore.h"

#include <cstring>

namespace {
constexpr size_t kChunk = size_t(1) << 20;
// The top bit of a mark means NULL, which leaves 31 bits for the end offset, so the values of one
// row must total less than 2 GiB.
constexpr quint32 kNullBit = 0x80000000u;
}

void RowStore::clear()
{
    m_borrowedValues = nullptr;
    m_borrowedLengths = nullptr;
    m_chunks.clear();
    m_chunkSize = m_chunkUsed = 0;
    m_allocated = 0;
    std::vector<const char*>().swap(m_rows);
}

void RowStore::setColumnCount(int columns)
{
    // The column count sets the size of each row's header, so old rows could not be read with a
    // new count.
    clear();
    m_columns = columns;
}

void RowStore::borrow(char* const* values, const unsigned long* lengths)
{
    if (count() > 0) {
        append(values, lengths);
        return;
    }
    // Only the two pointers are kept, so the arrays and the values behind them must stay unchanged
    // until the row is copied or dropped.
    m_borrowedValues = values;
    m_borrowedLengths = lengths;
}

void RowStore::keepBorrowed()
{
    if (!m_borrowedValues)
        return;
    char* const* values = m_borrowedValues;
    const unsigned long* lengths = m_borrowedLengths;
    // Reset before the copy, as append calls this method first and would otherwise recurse without
    // end.
    m_borrowedValues = nullptr;
    m_borrowedLengths = nullptr;
    append(values, lengths);
}

void RowStore::append(char* const* values, const unsigned long* lengths)
{
    keepBorrowed();
    const size_t header = size_t(m_columns) * sizeof(quint32);
    size_t need = header;
    for (int i = 0; i < m_columns; ++i)
        if (values[i])
            need += lengths[i];
    char* row = reserve(need);
    char* data = row + header;
    quint32 end = 0;
    for (int i = 0; i < m_columns; ++i) {
        quint32 mark;
        if (values[i]) {
            std::memcpy(data + end, values[i], lengths[i]);
            end += quint32(lengths[i]);
            mark = end;
        } else {
            // A NULL repeats the running end, so the next value still finds its start: ab, NULL, c
            // give the ends 2, 2 and 3 after a 12-byte header.
            mark = end | kNullBit;
        }
        std::memcpy(row + size_t(i) * sizeof(quint32), &mark, sizeof mark);
    }
    m_rows.push_back(row);
}

char* RowStore::reserve(size_t need)
{
    // Rows start at multiples of four, so after 15 used bytes the next begins at 16. A row over
    // 256 KiB that does not fit the current chunk gets one of exactly its own size.
    size_t start = (m_chunkUsed + 3) & ~size_t(3);
    if (m_chunks.empty() || start + need > m_chunkSize) {
        const size_t size = need > kChunk / 4 ? need : kChunk;
        if (m_chunks.empty())
            m_firstChunkSize = size;
        m_chunks.push_back(std::unique_ptr<char[]>(new char[size]));
        m_chunkSize = size;
        m_allocated += qint64(size);
        start = 0;
    }
    m_chunkUsed = start + need;
    return m_chunks.back().get() + start;
}

size_t RowStore::rowSize(int row) const
{
    const size_t header = size_t(m_columns) * sizeof(quint32);
    if (m_columns == 0)
        return header;
    quint32 mark;
    std::memcpy(&mark, m_rows[size_t(row)] + size_t(m_columns - 1) * sizeof(quint32), sizeof mark);
    return header + (mark & ~kNullBit);
}

void RowStore::dropBefore(int first)
{
    if (first <= 0)
        return;
    if (m_borrowedValues) {
        // A borrowed row is the only one.
        m_borrowedValues = nullptr;
        m_borrowedLengths = nullptr;
        return;
    }
    if (first >= count()) {
        m_chunks.clear();
        m_chunkSize = m_chunkUsed = 0;
        m_allocated = 0;
        m_rows.clear();
        return;
    }
    std::vector<size_t> sizes;
    sizes.reserve(size_t(count() - first));
    size_t keptBytes = 0;
    for (int i = first; i < count(); ++i) {
        sizes.push_back(rowSize(i));
        keptBytes += (sizes.back() + 3) & ~size_t(3);
    }
    if (keptBytes <= kChunk / 4 && m_firstChunkSize == kChunk) {
        // Few rows kept (a reader going forward keeps its current one): they are set aside and
        // written back at the start of the first chunk, which stays, its pages already in use.
        std::vector<char> aside(keptBytes);
        // The detour through a second buffer is needed because the kept rows may lie where they
        // are written back, or in later chunks that the resize frees.
        size_t at = 0;
        for (size_t i = 0; i < sizes.size(); ++i) {
            std::memcpy(aside.data() + at, m_rows[size_t(first) + i], sizes[i]);
            at += (sizes[i] + 3) & ~size_t(3);
        }
        m_chunks.resize(1);
        m_chunkSize = kChunk;
        m_chunkUsed = 0;
        m_allocated = qint64(kChunk);
        m_rows.clear();
        at = 0;
        for (size_t i = 0; i < sizes.size(); ++i) {
            char* row = reserve(sizes[i]);
            std::memcpy(row, aside.data() + at, sizes[i]);
            at += (sizes[i] + 3) & ~size_t(3);
            m_rows.push_back(row);
        }
        return;
    }
    // The kept rows are copied into fresh chunks; the old ones go once the copy is made.
    std::vector<std::unique_ptr<char[]>> old;
    old.swap(m_chunks);
    std::vector<const char*> kept(m_rows.begin() + first, m_rows.end());
    m_chunkSize = m_chunkUsed = 0;
    m_allocated = 0;
    m_rows.clear();
    for (size_t i = 0; i < kept.size(); ++i) {
        char* row = reserve(sizes[i]);
        std::memcpy(row, kept[i], sizes[i]);
        m_rows.push_back(row);
    }
}

bool RowStore::value(int row, int col, const char** data, qsizetype* length) const
{
    // False means out of range or NULL alike, with the outputs untouched; an empty value returns
    // true with length 0.
    if (row < 0 || row >= count() || col < 0 || col >= m_columns)
        return false;
    if (m_borrowedValues) {
        const char* v = m_borrowedValues[col];
        if (!v)
            return false;
        *data = v;
        *length = qsizetype(m_borrowedLengths[col]);
        return true;
    }
    const char* r = m_rows[size_t(row)];
    quint32 mark;
    std::memcpy(&mark, r + size_t(col) * sizeof(quint32), sizeof mark);
    if (mark & kNullBit)
        return false;
    quint32 begin = 0;
    if (col > 0) {
        std::memcpy(&begin, r + size_t(col - 1) * sizeof(quint32), sizeof begin);
        // The column before may be NULL, so its flag is masked off to leave the offset: for c
        // after ab and NULL, begin is 2, the mark 3 and the length 1.
        begin &= ~kNullBit;
    }
    *data = r + size_t(m_columns) * sizeof(quint32) + begin;
    *length = qsizetype(mark - begin);
    return true;
}

qint64 RowStore::memoryUsed() const
{
    // Counts whole chunks, filled or not, and spare room for row pointers, but not the bytes of a
    // borrowed row.
    return m_allocated + qint64(m_rows.capacity() * sizeof(const char*));
}

void RowStore::squeeze()
{
    m_rows.shrink_to_fit();
}
