#include "backup/MyDumpRowWriter.h"

#include "backup/MyDumpOutput.h"
#include "driver/MySQLValueText.h"


#include <array>
#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr char kHex[] = "0123456789ABCDEF";

/// Two hexadecimal digits a byte, from one table look-up.
constexpr auto kHexPairs = [] {
    std::array<char, 512> t{};
    for (int b = 0; b < 256; ++b) {
        t[size_t(2 * b)] = kHex[b >> 4];
        t[size_t(2 * b + 1)] = kHex[b & 0x0F];
    }
    return t;
}();

/// The letter after the backslash for the seven bytes that need one, 0 for every other byte.
constexpr auto kEscape = [] {
    std::array<char, 256> t{};
    t[0] = '0';
    t['\n'] = 'n';
    t['\r'] = 'r';
    t[26] = 'Z';
    t['\''] = '\'';
    t['"'] = '"';
    t['\\'] = '\\';
    return t;
}();

bool looksNumeric(const TMyDumpCell& cell)
{
    if (cell.size == 0)
        return false;
    for (qsizetype i = 0; i < cell.size; ++i) {
        const char c = cell.data[i];
        if (!((c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E'))
            return false;
    }
    return true;
}

char* put(char* w, const char* text, size_t size)
{
    std::memcpy(w, text, size);
    return w + size;
}

/// Writes the bytes with the escapes of a string literal at `w` (room for twice their size);
/// runs of bytes without escapes are copied at once. Returns the end.
char* putEscaped(char* w, const char* data, qsizetype size)
{
    const auto* p = reinterpret_cast<const unsigned char*>(data);
    qsizetype run = 0;
    qsizetype i = 0;
    while (i < size) {
#if defined(__SSE2__)
        // Sixteen bytes at a time while none of them needs an escape.
        if (i + 16 <= size) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
            __m128i hit = _mm_cmpeq_epi8(v, _mm_setzero_si128());
            hit = _mm_or_si128(hit, _mm_cmpeq_epi8(v, _mm_set1_epi8('\n')));
            hit = _mm_or_si128(hit, _mm_cmpeq_epi8(v, _mm_set1_epi8('\r')));
            hit = _mm_or_si128(hit, _mm_cmpeq_epi8(v, _mm_set1_epi8(26)));
            hit = _mm_or_si128(hit, _mm_cmpeq_epi8(v, _mm_set1_epi8('\'')));
            hit = _mm_or_si128(hit, _mm_cmpeq_epi8(v, _mm_set1_epi8('"')));
            hit = _mm_or_si128(hit, _mm_cmpeq_epi8(v, _mm_set1_epi8('\\')));
            const unsigned mask = unsigned(_mm_movemask_epi8(hit));
            if (!mask) {
                i += 16;
                continue;
            }
            i += std::countr_zero(mask);
        }
#endif
        const char e = kEscape[p[i]];
        if (e) {
            w = put(w, data + run, size_t(i - run));
            *w++ = '\\';
            *w++ = e;
            run = i + 1;
        }
        ++i;
    }
    return put(w, data + run, size_t(size - run));
}

/// Writes two upper-case hexadecimal digits a byte at `w`; returns the end.
char* putHex(char* w, const unsigned char* p, qsizetype size)
{
    qsizetype i = 0;
#if defined(__SSE2__)
    // Sixteen bytes at a time: each nibble to '0'-'9' or 'A'-'F', high nibble first.
    const __m128i low4 = _mm_set1_epi8(0x0F);
    const __m128i nine = _mm_set1_epi8(9);
    const __m128i zero = _mm_set1_epi8('0');
    const __m128i letters = _mm_set1_epi8('A' - '0' - 10);
    auto digits = [&](__m128i n) {
        return _mm_add_epi8(_mm_add_epi8(n, zero), _mm_and_si128(_mm_cmpgt_epi8(n, nine), letters));
    };
    for (; i + 16 <= size; i += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
        const __m128i hi = digits(_mm_and_si128(_mm_srli_epi16(v, 4), low4));
        const __m128i lo = digits(_mm_and_si128(v, low4));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(w), _mm_unpacklo_epi8(hi, lo));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(w + 16), _mm_unpackhi_epi8(hi, lo));
        w += 32;
    }
#endif
    for (; i < size; ++i) {
        std::memcpy(w, kHexPairs.data() + 2 * p[i], 2);
        w += 2;
    }
    return w;
}

/// The most a value's literal takes: twice its bytes (escapes, hex digits) and four more.
qsizetype literalRoom(const TMyDumpCell& cell)
{
    return 2 * cell.size + 4;
}

/// Writes the literal of one value at `w` (room for literalRoom(cell)); returns the end.
char* putValue(char* w, TMyDumpColumnKind kind, const TMyDumpCell& cell, bool hexBlob)
{
    if (!cell.data)
        return put(w, "NULL", 4);
    switch (kind) {
    case ckNumber:
        if (looksNumeric(cell))
            return put(w, cell.data, size_t(cell.size));
        break;
    case ckBit: {
        *w++ = 'b';
        *w++ = '\'';
        qsizetype i = 0;
        while (i + 1 < cell.size && cell.data[i] == '0')
            ++i;
        if (cell.size == 0)
            *w++ = '0';
        else
            w = put(w, cell.data + i, size_t(cell.size - i));
        *w++ = '\'';
        return w;
    }
    case ckBinary:
        if (cell.size == 0)
            return put(w, "''", 2);
        if (hexBlob || !TMyDumpRowWriter::IsValidUtf8(cell.data, cell.size)) {
            *w++ = '0';
            *w++ = 'x';
            return putHex(w, reinterpret_cast<const unsigned char*>(cell.data), cell.size);
        }
        break;
    case ckLiteral:
        return put(w, cell.data, size_t(cell.size));
    case ckString:
    case ckTemporal:
        break;
    }
    *w++ = '\'';
    w = putEscaped(w, cell.data, cell.size);
    *w++ = '\'';
    return w;
}

} // namespace

TMyDumpRowWriter::TMyDumpRowWriter(const TMyDumpOptions& options, TMyDumpOutput& output)
    : FOptions(options), FOutput(output)
{
}

QByteArray TMyDumpRowWriter::InsertHead(TMyInsertType type, bool delayed, const QString& name,
                                        const QStringList& columns)
{
    QByteArray head;
    switch (type) {
    case itInsert: head = delayed ? "INSERT DELAYED INTO " : "INSERT INTO "; break;
    case itInsertIgnore: head = delayed ? "INSERT DELAYED IGNORE INTO " : "INSERT IGNORE INTO "; break;
    case itReplaceInto: head = delayed ? "REPLACE DELAYED INTO " : "REPLACE INTO "; break;
    }
    head += name.toUtf8();
    if (!columns.isEmpty())
        head += '(' + columns.join(QStringLiteral(", ")).toUtf8() + ") VALUES";
    else
        head += " VALUES";
    return head;
}

bool TMyDumpRowWriter::IsValidUtf8(const char* data, qsizetype size)
{
    return MySQLValueText::IsValidUtf8(QByteArrayView(data, size));
}

void TMyDumpRowWriter::AppendEscaped(QByteArray& out, const char* data, qsizetype size)
{
    // Room for the worst case (every byte escaped), trimmed to what was written.
    const qsizetype at = out.size();
    out.resize(at + 2 * size);
    char* end = putEscaped(out.data() + at, data, size);
    out.resize(end - out.constData());
}

void TMyDumpRowWriter::WriteFieldValue(QByteArray& out, TMyDumpColumnKind kind, const TMyDumpCell& cell, bool hexBlob)
{
    const qsizetype at = out.size();
    out.resize(at + literalRoom(cell));
    char* end = putValue(out.data() + at, kind, cell, hexBlob);
    out.resize(end - out.constData());
}

void TMyDumpRowWriter::WriteTextLiteral(QByteArray& out, const QString& charset, const char* data, qsizetype size)
{
    MySQLValueText::AppendTextLiteral(out, charset, QByteArrayView(data, size));
}

void TMyDumpRowWriter::WriteRowValues(QByteArray& out, const std::vector<TMyDumpColumnKind>& kinds,
                                      const std::vector<TMyDumpCell>& cells, bool hexBlob)
{
    // Room for the whole row at once, trimmed to what was written.
    qsizetype room = 0;
    for (const TMyDumpCell& cell : cells)
        room += literalRoom(cell) + 2;
    const qsizetype at = out.size();
    out.resize(at + room);
    char* w = out.data() + at;
    for (size_t i = 0; i < cells.size(); ++i) {
        if (i)
            w = put(w, ", ", 2);
        w = putValue(w, i < kinds.size() ? kinds[i] : ckString, cells[i], hexBlob);
    }
    out.resize(w - out.constData());
}

void TMyDumpRowWriter::Start(const QByteArray& head)
{
    FHead = head;
    FHasPending = false;
    FStatementOpen = false;
    FRunningLength = 0;
    FRecNo = 0;
    FDirect = FOutput.Buffer();
    FRowOpen = false;
    FBatchOpen = false;
}

namespace {

/// Appends `text` with one resize (QByteArray's own append goes through its general insert).
void appendRaw(QByteArray& out, const char* text, qsizetype size)
{
    const qsizetype at = out.size();
    out.resize(at + size);
    std::memcpy(out.data() + at, text, size_t(size));
}

} // namespace

QByteArray& TMyDumpRowWriter::BeginRow()
{
    if (!FDirect) {
        FRowText.resize(0);
        return FRowText;
    }
    QByteArray& b = *FDirect;
    const int batch = FOptions.CommitBatchSize;
    if (FOptions.UseExtSyntax) {
        // The row before was not the statement's last: it continues with this one.
        if (FRowOpen) {
            appendRaw(b, ",\n", 2);
            FRowOpen = false;
        }
        if (!FStatementOpen) {
            if (batch > 0)
                appendRaw(b, "BEGIN;\n", 7);
            appendRaw(b, FHead.constData(), FHead.size());
            appendRaw(b, "\n", 1);
            FRunningLength = FHead.size() + 2;
            FStatementOpen = true;
        }
        appendRaw(b, "  (", 3);
    } else {
        if (batch > 0 && FRecNo % batch == 0) {
            appendRaw(b, "BEGIN;\n", 7);
            FBatchOpen = true;
        }
        appendRaw(b, FHead.constData(), FHead.size());
        appendRaw(b, " (", 2);
    }
    FRowStart = b.size();
    return b;
}

void TMyDumpRowWriter::EndRow()
{
    if (!FDirect) {
        AddRow(FRowText);
        return;
    }
    // The same statements emitRow() makes, the only thing left open being whether a row that
    // fits in its statement is followed by another (",") or is the table's last (";").
    QByteArray& b = *FDirect;
    ++FRecNo;
    const int batch = FOptions.CommitBatchSize;
    if (FOptions.UseExtSyntax) {
        const qsizetype lineLength = b.size() - FRowStart + 4; // "  (" + text + ")"
        FRunningLength += lineLength + 2;
        if (FRunningLength > MaxStatementLength - 2 * lineLength) {
            appendRaw(b, ");\n", 3);
            if (batch > 0)
                appendRaw(b, "COMMIT;\n", 8);
            FStatementOpen = false;
        } else {
            appendRaw(b, ")", 1);
            FRowOpen = true;
        }
    } else {
        appendRaw(b, ");\n", 3);
        if (batch > 0 && FRecNo % batch == 0) {
            appendRaw(b, "COMMIT;\n", 8);
            FBatchOpen = false;
        }
    }
    FOutput.BufferFilled();
}

void TMyDumpRowWriter::closeDirect()
{
    QByteArray& b = *FDirect;
    const int batch = FOptions.CommitBatchSize;
    if (FRowOpen) {
        appendRaw(b, ";\n", 2);
        if (batch > 0)
            appendRaw(b, "COMMIT;\n", 8);
        FRowOpen = false;
        FStatementOpen = false;
    }
    if (FBatchOpen) {
        appendRaw(b, "COMMIT;\n", 8);
        FBatchOpen = false;
    }
    FOutput.BufferFilled();
}

void TMyDumpRowWriter::AddRow(QByteArray& rowText)
{
    if (FHasPending)
        emitRow(FPending, true);
    // The row is held back by swapping buffers: the caller gets the old one (and its capacity).
    FPending.swap(rowText);
    FHasPending = true;
}

void TMyDumpRowWriter::Finish()
{
    if (FDirect) {
        closeDirect();
        return;
    }
    if (FHasPending)
        emitRow(FPending, false);
    FHasPending = false;
    FPending.clear();
}

void TMyDumpRowWriter::emitRow(const QByteArray& text, bool hasNext)
{
    ++FRecNo;
    const int batch = FOptions.CommitBatchSize;
    if (FOptions.UseExtSyntax) {
        if (!FStatementOpen) {
            if (batch > 0)
                FOutput.AddLine(QByteArrayView("BEGIN;"));
            FOutput.AddLine(QByteArrayView(FHead));
            FRunningLength = FHead.size() + 2;
            FStatementOpen = true;
        }
        const qsizetype lineLength = text.size() + 4; // "  (" + text + ")"
        FRunningLength += lineLength + 2;
        if (!hasNext || FRunningLength > MaxStatementLength - 2 * lineLength) {
            FOutput.AddLineParts(QByteArrayView("  ("), QByteArrayView(text), QByteArrayView(");"));
            if (batch > 0)
                FOutput.AddLine(QByteArrayView("COMMIT;"));
            FStatementOpen = false;
        } else {
            FOutput.AddLineParts(QByteArrayView("  ("), QByteArrayView(text), QByteArrayView("),"));
        }
        return;
    }
    // One statement per row; a batch of `batch` rows shares one transaction.
    if (batch > 0 && (FRecNo - 1) % batch == 0)
        FOutput.AddLine(QByteArrayView("BEGIN;"));
    FLine.resize(0);
    FLine.append(FHead);
    FLine.append(" (");
    FOutput.AddLineParts(QByteArrayView(FLine), QByteArrayView(text), QByteArrayView(");"));
    if (batch > 0 && (FRecNo % batch == 0 || !hasNext))
        FOutput.AddLine(QByteArrayView("COMMIT;"));
}
