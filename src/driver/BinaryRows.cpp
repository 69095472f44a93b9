/*
 * Fetches the rows of a prepared statement in binary form and hands them to a RowStore as text.
 * CanRead decides from the metadata whether the column types are supported, Bind sets up one
 * buffer per column, and Read then fetches row by row, formatting numbers and times through
 * BinaryText and passing byte columns on as they are. The library writes straight into vectors
 * held in Private, so their addresses must stay put between a bind and the fetches that follow.
 * Byte columns start with small buffers that grow when a longer value turns up.
 */
#include "driver/BinaryRows.h"

#include "driver/BinaryText.h"
#include "driver/RowStore.h"

#include <mysql.h>

#include <cstring>
#include <vector>

namespace {

enum TKind : unsigned char {
    kSigned,
    kUnsigned,
    kFloat,
    kDouble,
    kDate,
    kDateTime,
    kTime,
    kBytes,  // sent as text in both protocols
};

constexpr unsigned long kFirstBuffer = 4096;    // string columns start with this much room
constexpr unsigned long kLargestBound = 1 << 20; // values up to this size widen the bound buffer

// Sorts a column type into the way its value is bound and formatted. On false, *kind is not
// written, so the caller must not read it.
bool kindOf(const MYSQL_FIELD& f, TKind* kind)
{
    const bool isUnsigned = (f.flags & UNSIGNED_FLAG) != 0;
    const bool temporal = f.type == MYSQL_TYPE_DATETIME || f.type == MYSQL_TYPE_TIMESTAMP || f.type == MYSQL_TYPE_TIME;
    if (temporal && f.decimals > 6)
        return false;  // a precision not known before the values come: left to the text way
    switch (f.type) {
    case MYSQL_TYPE_TINY:
    case MYSQL_TYPE_SHORT:
    case MYSQL_TYPE_INT24:
    case MYSQL_TYPE_LONG:
    case MYSQL_TYPE_LONGLONG:
    case MYSQL_TYPE_YEAR:
        *kind = isUnsigned ? kUnsigned : kSigned;
        return true;
    case MYSQL_TYPE_FLOAT:
        *kind = kFloat;
        return true;
    case MYSQL_TYPE_DOUBLE:
        *kind = kDouble;
        return true;
    case MYSQL_TYPE_DATE:
        *kind = kDate;
        return true;
    case MYSQL_TYPE_DATETIME:
    case MYSQL_TYPE_TIMESTAMP:
        *kind = kDateTime;
        return true;
    case MYSQL_TYPE_TIME:
        *kind = kTime;
        return true;
    case MYSQL_TYPE_DECIMAL:
    case MYSQL_TYPE_NEWDECIMAL:
    case MYSQL_TYPE_VARCHAR:
    case MYSQL_TYPE_VAR_STRING:
    case MYSQL_TYPE_STRING:
    case MYSQL_TYPE_TINY_BLOB:
    case MYSQL_TYPE_MEDIUM_BLOB:
    case MYSQL_TYPE_LONG_BLOB:
    case MYSQL_TYPE_BLOB:
    case MYSQL_TYPE_ENUM:
    case MYSQL_TYPE_SET:
    case MYSQL_TYPE_JSON:
    case MYSQL_TYPE_GEOMETRY:
    case MYSQL_TYPE_BIT:
    case MYSQL_TYPE_NULL:
        *kind = kBytes;
        return true;
    default:
        return false;
    }
}

} // namespace

// Apart from text, the vectors run parallel, one element per column. The statement is only
// borrowed: nothing here closes it, so it must outlive the reading.
struct TBinaryRows::Private {
    MYSQL_STMT* stmt = nullptr;
    std::vector<MYSQL_BIND> binds;
    std::vector<TKind> kinds;
    std::vector<int> decimals;
    std::vector<int> zerofill;       // width, 0 without ZEROFILL
    std::vector<unsigned long> lengths;
    // my_bool is a char type, so the elements have real addresses to give to the library; a vector
    // of bool would pack them into bits.
    std::vector<my_bool> nulls;
    std::vector<my_bool> errors;
    std::vector<std::vector<char>> buffers;  // per column: the bound buffer
    std::vector<char> text;                  // the formatted values of one row
    std::vector<std::vector<char>> whole;    // values longer than their bound buffer
    // Where each value of the current row lies: in text, in its bound buffer or in whole. The
    // pointers hold only until the next row is fetched.
    std::vector<char*> values;
    std::vector<unsigned long> valueLengths;
};

TBinaryRows::TBinaryRows() : d(std::make_unique<Private>()) {}
// Defined here because unique_ptr needs the complete Private to delete it.
TBinaryRows::~TBinaryRows() = default;

bool TBinaryRows::CanRead(st_mysql_res* metadata)
{
    if (!metadata)
        return false;
    const unsigned int n = mysql_num_fields(metadata);
    const MYSQL_FIELD* f = mysql_fetch_fields(metadata);
    TKind kind;
    // One unsupported column rules out the whole result. Bind does not report such a column but
    // treats it as bytes, so this check has to come first.
    for (unsigned int i = 0; i < n; ++i)
        if (!kindOf(f[i], &kind))
            return false;
    return true;
}

// Can be called again for another statement, since every vector is reset. After the loop has
// stored element addresses in binds, resizing lengths, nulls or errors would leave the library
// with dangling pointers.
bool TBinaryRows::Bind(st_mysql_stmt* stmt, st_mysql_res* metadata)
{
    d->stmt = stmt;
    const int n = int(mysql_num_fields(metadata));
    const MYSQL_FIELD* f = mysql_fetch_fields(metadata);
    d->binds.assign(size_t(n), MYSQL_BIND{});
    d->kinds.assign(size_t(n), kBytes);
    d->decimals.assign(size_t(n), 0);
    d->zerofill.assign(size_t(n), 0);
    d->lengths.assign(size_t(n), 0);
    d->nulls.assign(size_t(n), 0);
    d->errors.assign(size_t(n), 0);
    d->buffers.assign(size_t(n), {});
    d->whole.assign(size_t(n), {});
    d->values.assign(size_t(n), nullptr);
    d->valueLengths.assign(size_t(n), 0);
    size_t textRoom = 0;
    for (int i = 0; i < n; ++i) {
        TKind kind;
        if (!kindOf(f[i], &kind))
            kind = kBytes;
        d->kinds[size_t(i)] = kind;
        d->decimals[size_t(i)] = int(f[i].decimals);
        // For integers the length is the display width: INT(5) ZEROFILL holding 42 is later
        // written as 00042.
        if (f[i].flags & ZEROFILL_FLAG)
            d->zerofill[size_t(i)] = int(qMin<unsigned long>(f[i].length, 255));
        MYSQL_BIND& b = d->binds[size_t(i)];
        std::vector<char>& buffer = d->buffers[size_t(i)];
        switch (kind) {
        case kSigned:
        case kUnsigned:
            // All integer types are bound as 64 bits and widened by the library, so one way of
            // reading covers TINYINT to BIGINT. The unsigned mark keeps BIGINT UNSIGNED values
            // above 9223372036854775807 from turning negative.
            buffer.resize(sizeof(long long));
            b.buffer_type = MYSQL_TYPE_LONGLONG;
            b.is_unsigned = kind == kUnsigned;
            break;
        case kFloat:
            buffer.resize(sizeof(float));
            b.buffer_type = MYSQL_TYPE_FLOAT;
            break;
        case kDouble:
            buffer.resize(sizeof(double));
            b.buffer_type = MYSQL_TYPE_DOUBLE;
            break;
        case kDate:
        case kDateTime:
        case kTime:
            buffer.resize(sizeof(MYSQL_TIME));
            b.buffer_type = kind == kDate ? MYSQL_TYPE_DATE
                                          : kind == kTime ? MYSQL_TYPE_TIME : MYSQL_TYPE_DATETIME;
            break;
        case kBytes: {
            // A column declared with 200 bytes gets exactly 200; an unknown length (0) or one of
            // 4096 and more gets 4096. The buffer is therefore never empty.
            const unsigned long room = f[i].length > 0 && f[i].length < kFirstBuffer ? f[i].length : kFirstBuffer;
            buffer.resize(room);
            // Bound as a blob, so the bytes arrive without conversion and the length, not a
            // terminating zero, marks their end.
            b.buffer_type = MYSQL_TYPE_BLOB;
            break;
        }
        }
        if (kind != kBytes)
            textRoom += BinaryText::kMaxLength;  // its value is formatted into the row's text
        b.buffer = buffer.data();
        b.buffer_length = (unsigned long)buffer.size();
        b.length = &d->lengths[size_t(i)];
        b.is_null = &d->nulls[size_t(i)];
        b.error = &d->errors[size_t(i)];
    }
    // An INT, a DATE and a VARCHAR column need 2 * kMaxLength + 1 bytes. The extra one keeps the
    // buffer non-empty when there are only byte columns.
    d->text.resize(textRoom + 1);
    return mysql_stmt_bind_result(stmt, d->binds.data()) == 0;
}

// Needs a successful Bind first. On failure *read still counts the rows already appended, and they
// stay in the store.
bool TBinaryRows::Read(RowStore& rows, int count, int* read, bool* ended)
{
    Private& p = *d;
    int got = 0;
    *ended = false;
    // If exactly 100 rows exist and 100 are asked for, the loop stops before seeing the end and
    // *ended stays false; the next call then reads 0 rows and sets it.
    while (count <= 0 || got < count) {
        const int rc = mysql_stmt_fetch(p.stmt);
        if (rc == MYSQL_NO_DATA) {
            *ended = true;
            break;
        }
        // Truncation is expected: it is how a byte value longer than its buffer shows up, and it
        // is dealt with per column below.
        if (rc != 0 && rc != MYSQL_DATA_TRUNCATED) {
            *read = got;
            return false;
        }
        // The formatted values of a row lie back to back without terminators: 7 and 2024-01-05
        // become "72024-01-05", with lengths 1 and 10. The position returns to the start for each
        // row.
        char* o = p.text.data();
        bool rebind = false;
        const int columns = int(p.binds.size());
        for (int i = 0; i < columns; ++i) {
            const size_t c = size_t(i);
            // SQL NULL is a null pointer; an empty string keeps a valid pointer with length 0, so
            // the two stay distinct.
            if (p.nulls[c]) {
                p.values[c] = nullptr;
                p.valueLengths[c] = 0;
                continue;
            }
            const char* buffer = p.buffers[c].data();
            int n = 0;
            switch (p.kinds[c]) {
            case kSigned: {
                long long v;
                // Copied out instead of read through a cast pointer, because the buffer is an
                // array of char.
                std::memcpy(&v, buffer, sizeof v);
                n = BinaryText::Signed(v, p.zerofill[c], o);
                break;
            }
            case kUnsigned: {
                unsigned long long v;
                std::memcpy(&v, buffer, sizeof v);
                n = BinaryText::Unsigned(v, p.zerofill[c], o);
                break;
            }
            case kFloat: {
                float v;
                std::memcpy(&v, buffer, sizeof v);
                // The column's decimals decide the form: 1.5 in a FLOAT(7,2) becomes "1.50", while
                // a column without fixed decimals gets the shortest digits that read back as the
                // same value.
                n = BinaryText::Float(v, p.decimals[c], o);
                break;
            }
            case kDouble: {
                double v;
                std::memcpy(&v, buffer, sizeof v);
                n = BinaryText::Double(v, p.decimals[c], o);
                break;
            }
            case kDate: {
                const auto* t = reinterpret_cast<const MYSQL_TIME*>(buffer);
                n = BinaryText::Date(t->year, t->month, t->day, o);
                break;
            }
            case kDateTime: {
                const auto* t = reinterpret_cast<const MYSQL_TIME*>(buffer);
                // The decimals cut the microseconds: 120000 in a DATETIME(3) is written as ".120",
                // and with 0 decimals there is no fraction.
                n = BinaryText::DateTime(t->year, t->month, t->day, t->hour, t->minute, t->second,
                                         t->second_part, p.decimals[c], o);
                break;
            }
            case kTime: {
                const auto* t = reinterpret_cast<const MYSQL_TIME*>(buffer);
                // TIME goes beyond 24 hours, and days may be held apart from hours: 4 days and 5
                // hours give 101, written "101:02:03". If the days are already folded into the
                // hours, the sum is still right.
                n = BinaryText::Time(t->neg != 0, t->day * 24 + t->hour, t->minute, t->second,
                                     t->second_part, p.decimals[c], o);
                break;
            }
            case kBytes: {
                // The library reports the full length of the value here, even when only part of it
                // fitted into the buffer.
                const unsigned long length = p.lengths[c];
                if (length <= p.buffers[c].size()) {
                    p.values[c] = p.buffers[c].data();
                    p.valueLengths[c] = length;
                    // Skips the assignments after the switch, which are for formatted values and
                    // would point this column at text.
                    continue;
                }
                // Longer than the bound buffer: the whole value is fetched on its own.
                std::vector<char>& whole = p.whole[c];
                whole.resize(length);
                MYSQL_BIND b{};
                unsigned long wholeLength = 0;
                my_bool isNull = 0;
                b.buffer_type = MYSQL_TYPE_BLOB;
                b.buffer = whole.data();
                b.buffer_length = length;
                b.length = &wholeLength;
                b.is_null = &isNull;
                // Fetches the column of the current row again from offset 0, so it must happen
                // before the next mysql_stmt_fetch.
                if (mysql_stmt_fetch_column(p.stmt, &b, unsigned(i), 0) != 0) {
                    *read = got;
                    return false;
                }
                p.values[c] = whole.data();
                p.valueLengths[c] = wholeLength < length ? wholeLength : length;
                // A 10000-byte value widens a 4096-byte buffer to 10000, so later values up to
                // that size arrive with the row itself. Above 1048576 bytes the buffer stays as it
                // is and each such value is fetched separately.
                if (length <= kLargestBound) {
                    // Growing may move the buffer while the library still holds the old address,
                    // so the rebind below must come before the next row fetch. This row's value is
                    // not affected, as it points into whole.
                    p.buffers[c].resize(length);
                    p.binds[c].buffer = p.buffers[c].data();
                    p.binds[c].buffer_length = length;
                    rebind = true;
                }
                continue;
            }
            }
            p.values[c] = o;
            p.valueLengths[c] = (unsigned long)n;
            o += n;
        }
        // Has to come before the clean-up below, since the value pointers may lead into whole.
        rows.append(p.values.data(), p.valueLengths.data());
        if (rebind) {
            // Swapping with an empty vector gives the memory back, whereas clear() would keep the
            // capacity.
            for (std::vector<char>& w : p.whole)
                std::vector<char>().swap(w);
            if (mysql_stmt_bind_result(p.stmt, p.binds.data()) != 0) {
                *read = got + 1;
                // The current row is already in the store, so it is counted although the call
                // fails.
                return false;
            }
        }
        ++got;
    }
    *read = got;
    return true;
}
