/*
 * Replaces the values of chosen cells in an xlsx workbook, which is a zip archive, by streaming it
 * from a source file to a target. Cells are collected with Add; Apply then reads the archive's
 * directory, copies untouched entries byte for byte, sends the named sheets through inflate,
 * replacement and deflate, and writes a new directory. Entry records carry the state between these
 * steps: Copy needs the old offsets, while WriteDirectory needs the new offsets, sizes and
 * checksums. A failing step leaves the target uncommitted.
 */
#include "data/XlsxNumberPatch.h"

#include <QCoreApplication>
#include <QFile>
#include <QSaveFile>
#include <algorithm>
#include <cstring>
#include <map>
#include <string_view>
#include <vector>
#include <zlib.h>

namespace {

// A free function has no class context for translation, so the context is named here.
QString tr(const char* text)
{
    return QCoreApplication::translate("XlsxNumberPatch", text);
}

// Serves both as the largest 32-bit value and as the zip marker for "the real value is in the
// zip64 data", which is why a size equal to it also needs zip64.
constexpr quint32 Max32 = 0xFFFFFFFFu;
constexpr quint32 LocalSig = 0x04034b50, CentralSig = 0x02014b50, EndSig = 0x06054b50;
constexpr quint32 End64Sig = 0x06064b50, Locator64Sig = 0x07064b50;
constexpr qint64 Chunk = 1 << 16;

// Zip numbers are little-endian. The quint8 casts keep a byte of 0x80 or more from being
// sign-extended and spoiling the higher bits.
quint16 get16(const char* p) { return quint16(quint8(p[0]) | quint8(p[1]) << 8); }
quint32 get32(const char* p) { return quint32(get16(p)) | quint32(get16(p + 2)) << 16; }
quint64 get64(const char* p) { return quint64(get32(p)) | quint64(get32(p + 4)) << 32; }
void put16(QByteArray& b, quint16 v) { b.append(char(v & 0xFF)).append(char(v >> 8)); }
void put32(QByteArray& b, quint32 v) { put16(b, quint16(v)); put16(b, quint16(v >> 16)); }
void put64(QByteArray& b, quint64 v) { put32(b, quint32(v)); put32(b, quint32(v >> 32)); }
// Overwrites four bytes that already exist, unlike the put functions, which append.
void set32(QByteArray& b, qsizetype at, quint32 v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = char((v >> (8 * i)) & 0xFF);
}

// One entry of the central directory, its sizes and offset read through the zip64 field.
struct Entry {
    QByteArray Fixed; // the 46 bytes of the record
    // Extra is kept as read, its zip64 field included; WriteDirectory strips that field when it
    // builds the new record.
    QByteArray Name, Extra, Comment;
    quint64 Compressed = 0, Size = 0, Offset = 0;
    quint32 Crc = 0;
    quint16 Flags = 0, Needed = 0;
    // Computed from the source offsets in ReadDirectory and not changed after, even when Offset is
    // moved to the target's position.
    qint64 End = 0; // where the entry's bytes end in the source
};

// The extra fields without the zip64 one, which is written anew.
QByteArray withoutZip64(const QByteArray& extra)
{
    QByteArray out;
    for (qsizetype i = 0; i + 4 <= extra.size();) {
        const quint16 tag = get16(extra.constData() + i), len = get16(extra.constData() + i + 2);
        // A field that claims more bytes than are left ends the walk, and the rest is dropped.
        if (i + 4 + len > extra.size())
            break;
        if (tag != 1)
            out.append(extra.mid(i, 4 + len));
        i += 4 + len;
    }
    return out;
}

// The sizes and offset that did not fit the record's 32-bit fields, from its zip64 field.
void readZip64(Entry* entry)
{
    const QByteArray& extra = entry->Extra;
    for (qsizetype i = 0; i + 4 <= extra.size();) {
        const quint16 tag = get16(extra.constData() + i), len = get16(extra.constData() + i + 2);
        if (i + 4 + len > extra.size())
            return;
        if (tag == 1) {
            qsizetype at = i + 4;
            const qsizetype end = at + len;
            // The field has no tags for its values: it holds only those whose 32-bit slot is at
            // the marker, in this order. If just Offset is marked, its value is the first 8 bytes,
            // so a value not marked must be passed over without moving on.
            for (quint64* field : {&entry->Size, &entry->Compressed, &entry->Offset}) {
                if (*field != Max32 || at + 8 > end)
                    continue;
                *field = get64(extra.constData() + at);
                at += 8;
            }
            return;
        }
        i += 4 + len;
    }
}

// A cell to change, in the order the sheet holds it.
struct Target {
    quint32 Row;
    quint16 Column;
    // Only a view: the characters belong to the text pool of XlsxNumberPatch, which must not
    // change while Apply runs.
    std::string_view Text;
};

// Does the archive work for one Apply call. The public steps answer false on failure, and Error
// keeps the first message set.
class Patcher {
public:
    Patcher(QFile& in, QSaveFile& out) : m_in(in), m_out(out) {}
    QString Error;

    bool ReadDirectory(std::vector<Entry>* entries, qint64* directoryStart)
    {
        const qint64 size = m_in.size();
        // The end record has 22 fixed bytes and then a comment of at most 65535, so its signature
        // must lie within this tail.
        const qint64 tail = std::min<qint64>(size, 22 + 0xFFFF);
        QByteArray end;
        if (!readAt(size - tail, tail, &end))
            return false;
        qsizetype at = -1;
        // Searches from the back, as the record is the last thing in the archive. A file under 22
        // bytes skips the loop and is reported as broken.
        for (qsizetype i = end.size() - 22; i >= 0; --i)
            if (get32(end.constData() + i) == EndSig) {
                at = i;
                break;
            }
        if (at < 0)
            return broken();
        const char* e = end.constData() + at;
        quint64 count = get16(e + 10), dirSize = get32(e + 12), dirOffset = get32(e + 16);
        // Any one field at its marker sends all three to the zip64 end record. Its 20-byte locator
        // stands directly before the ordinary end record and holds the record's position at byte
        // 8.
        if (count == 0xFFFF || dirSize == Max32 || dirOffset == Max32) {
            QByteArray locator, end64;
            const qint64 endPos = size - tail + at;
            if (endPos < 20 || !readAt(endPos - 20, 20, &locator) || get32(locator.constData()) != Locator64Sig)
                return broken();
            if (!readAt(qint64(get64(locator.constData() + 8)), 56, &end64) ||
                get32(end64.constData()) != End64Sig)
                return broken();
            count = get64(end64.constData() + 32);
            dirSize = get64(end64.constData() + 40);
            dirOffset = get64(end64.constData() + 48);
        }
        QByteArray dir;
        if (dirOffset + dirSize > quint64(size) || !readAt(qint64(dirOffset), qint64(dirSize), &dir))
            return broken();
        qsizetype p = 0;
        for (quint64 n = 0; n < count; ++n) {
            // The count comes from the file, so the bounds are checked for the fixed part here and
            // for the variable part below before anything is cut out.
            if (p + 46 > dir.size() || get32(dir.constData() + p) != CentralSig)
                return broken();
            const char* r = dir.constData() + p;
            Entry entry;
            entry.Fixed = dir.mid(p, 46);
            entry.Needed = get16(r + 6);
            entry.Flags = get16(r + 8);
            entry.Crc = get32(r + 16);
            entry.Compressed = get32(r + 20);
            entry.Size = get32(r + 24);
            entry.Offset = get32(r + 42);
            const qsizetype nameLen = get16(r + 28), extraLen = get16(r + 30), commentLen = get16(r + 32);
            if (p + 46 + nameLen + extraLen + commentLen > dir.size())
                return broken();
            entry.Name = dir.mid(p + 46, nameLen);
            entry.Extra = dir.mid(p + 46 + nameLen, extraLen);
            entry.Comment = dir.mid(p + 46 + nameLen + extraLen, commentLen);
            readZip64(&entry);
            entries->push_back(entry);
            p += 46 + nameLen + extraLen + commentLen;
        }
        // Each entry's bytes (header, data, descriptor) run up to the next one or the directory.
        std::vector<Entry*> byOffset;
        for (Entry& entry : *entries)
            byOffset.push_back(&entry);
        // The directory may list entries in another order than their data, so pointers are sorted
        // and the list itself keeps its order for WriteDirectory.
        std::sort(byOffset.begin(), byOffset.end(), [](Entry* a, Entry* b) { return a->Offset < b->Offset; });
        for (size_t i = 0; i < byOffset.size(); ++i) {
            // Taking the next offset as the end carries along a data descriptor without having to
            // parse it. For offsets 0 and 500 and a directory at 900, the ends are 500 and 900.
            byOffset[i]->End = i + 1 < byOffset.size() ? qint64(byOffset[i + 1]->Offset) : qint64(dirOffset);
            if (byOffset[i]->End < qint64(byOffset[i]->Offset))
                return broken();
        }
        *directoryStart = qint64(dirOffset);
        return true;
    }

    // The entry's bytes as they are.
    bool Copy(const Entry& entry)
    {
        // Offset must still be the source position here; Apply changes it only after the copy.
        if (!m_in.seek(qint64(entry.Offset)))
            return broken();
        for (qint64 left = entry.End - qint64(entry.Offset); left > 0;) {
            const QByteArray b = m_in.read(std::min(left, Chunk));
            if (b.isEmpty())
                return broken();
            if (!write(b))
                return false;
            left -= b.size();
        }
        return true;
    }

    // The entry inflated, its cells' values replaced, deflated again under a new local header.
    bool Rewrite(Entry& entry, const std::vector<Target>& cells)
    {
        QByteArray local;
        if (!readAt(qint64(entry.Offset), 30, &local) || get32(local.constData()) != LocalSig ||
            get16(local.constData() + 8) != Z_DEFLATED)
            return broken();
        // The name and extra lengths come from the local header, since its extra field may differ
        // in length from the one in the directory.
        const qint64 dataStart = qint64(entry.Offset) + 30 + get16(local.constData() + 26) +
                                 get16(local.constData() + 28);
        // The old size plus all new texts is never less than the new size, as the replaced texts
        // only drop out.
        quint64 bound = entry.Size;
        for (const Target& t : cells)
            bound += quint64(t.Text.size());
        // Must be settled before any data is written: a zip64 header is 20 bytes longer, and it is
        // later overwritten in place. So the worst case for the deflated size decides, not the
        // final one.
        const bool zip64 = deflateBound(nullptr, uLong(std::min<quint64>(bound, 0xFFFFFFFFFFull))) >= Max32 ||
                           bound >= Max32;

        // WriteDirectory writes the same flags to the directory, so both records agree that no
        // descriptor follows.
        entry.Flags = quint16(entry.Flags & ~8u); // sizes in the header, no descriptor after the data
        QByteArray header;
        put32(header, LocalSig);
        put16(header, zip64 ? std::max<quint16>(get16(local.constData() + 4), 45) : get16(local.constData() + 4));
        put16(header, entry.Flags);
        put16(header, Z_DEFLATED);
        header.append(local.mid(10, 4)); // time and date
        // Checksum and sizes are known only after deflating, so zeros or markers hold their places
        // until the header is written again.
        put32(header, 0);
        put32(header, zip64 ? Max32 : 0);
        put32(header, zip64 ? Max32 : 0);
        put16(header, quint16(entry.Name.size()));
        // 20 is the whole zip64 field: 4 bytes of tag and length and two 8-byte sizes. Other extra
        // fields of the old local header are not carried over.
        put16(header, zip64 ? 20 : 0);
        header.append(entry.Name);
        if (zip64) {
            put16(header, 1);
            put16(header, 16);
            put64(header, 0);
            put64(header, 0);
        }
        const qint64 headerAt = m_out.pos();
        // From here on the entry describes the target. The old data position is already in
        // dataStart.
        entry.Offset = quint64(headerAt);
        if (!write(header))
            return false;

        z_stream inflater{}, deflater{};
        // Negative window bits select raw deflate data without a zlib header, which is the form
        // zip entries hold.
        if (inflateInit2(&inflater, -MAX_WBITS) != Z_OK)
            return failed(tr("Cannot read the workbook: %1").arg(QString::fromLatin1(zError(Z_MEM_ERROR))));
        if (deflateInit2(&deflater, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
            inflateEnd(&inflater);
            return failed(tr("Cannot write the workbook: %1").arg(QString::fromLatin1(zError(Z_MEM_ERROR))));
        }
        // deflateChunk works on this local stream, so the pointer is valid only until it is
        // cleared below.
        m_deflater = &deflater;
        m_crc = crc32(0, nullptr, 0);
        m_size = 0;
        m_compressed = 0;
        // patch passes all the text on but does not finish the stream; the last call flushes what
        // the deflater still holds. The compressed size comes from the directory, because the
        // local header may leave it to a descriptor.
        const bool ok = patch(inflater, dataStart, entry.Compressed, cells) && deflateChunk(nullptr, 0, true);
        inflateEnd(&inflater);
        deflateEnd(&deflater);
        m_deflater = nullptr;
        if (!ok)
            return false;

        entry.Crc = quint32(m_crc);
        entry.Size = m_size;
        entry.Compressed = m_compressed;
        // Bytes 14, 18 and 22 of a local header hold the checksum, the compressed size and the
        // full size.
        set32(header, 14, entry.Crc);
        if (zip64) {
            // Swaps the 16 zero bytes behind the tag and length for the real sizes, full size
            // first. The header keeps its length, so writing it again does not touch the data
            // after it.
            header.remove(30 + entry.Name.size() + 4, 16);
            QByteArray sizes;
            put64(sizes, m_size);
            put64(sizes, m_compressed);
            header.insert(30 + entry.Name.size() + 4, sizes);
        } else {
            set32(header, 18, quint32(m_compressed));
            set32(header, 22, quint32(m_size));
        }
        const qint64 after = m_out.pos();
        // The position must go back to the end of the data, or the next entry would overwrite this
        // one.
        if (!m_out.seek(headerAt) || !write(header) || !m_out.seek(after))
            return failed(tr("Cannot write the workbook: %1").arg(m_out.errorString()));
        return true;
    }

    // Call it after the last entry is written, as the current position becomes the start of the
    // directory.
    bool WriteDirectory(const std::vector<Entry>& entries)
    {
        const quint64 start = quint64(m_out.pos());
        QByteArray dir;
        for (const Entry& e : entries) {
            QByteArray z;
            // Only values that do not fit go into the field, in the order readZip64 expects. An
            // entry with small sizes at an offset of 5 GB gets 8 bytes of data, 12 with tag and
            // length.
            if (e.Size >= Max32)
                put64(z, e.Size);
            if (e.Compressed >= Max32)
                put64(z, e.Compressed);
            if (e.Offset >= Max32)
                put64(z, e.Offset);
            QByteArray extra = withoutZip64(e.Extra);
            if (!z.isEmpty()) {
                QByteArray field;
                put16(field, 1);
                put16(field, quint16(z.size()));
                extra.prepend(field + z);
            }
            // The fixed part of the source record is the base, so the time, attributes and lengths
            // of name and comment stay as they were; only what may have changed is overwritten.
            QByteArray r = e.Fixed;
            r[6] = char(0);
            r[7] = char(0);
            const quint16 needed = z.isEmpty() ? e.Needed : std::max<quint16>(e.Needed, 45);
            r[6] = char(needed & 0xFF);
            r[7] = char(needed >> 8);
            r[8] = char(e.Flags & 0xFF);
            r[9] = char(e.Flags >> 8);
            set32(r, 16, e.Crc);
            set32(r, 20, e.Compressed >= Max32 ? Max32 : quint32(e.Compressed));
            set32(r, 24, e.Size >= Max32 ? Max32 : quint32(e.Size));
            // The extra length must be set anew, since the zip64 field may have been added,
            // dropped or resized.
            r[30] = char(extra.size() & 0xFF);
            r[31] = char(extra.size() >> 8);
            set32(r, 42, e.Offset >= Max32 ? Max32 : quint32(e.Offset));
            dir.append(r).append(e.Name).append(extra).append(e.Comment);
        }
        QByteArray end;
        const quint64 count = entries.size(), size = quint64(dir.size());
        const bool zip64 = count >= 0xFFFF || size >= Max32 || start >= Max32;
        if (zip64) {
            const quint64 at = start + size;
            put32(end, End64Sig);
            // The record's size leaves out its own first 12 bytes: 56 - 12 = 44.
            put64(end, 44);
            put16(end, 45);
            put16(end, 45);
            put32(end, 0);
            put32(end, 0);
            put64(end, count);
            put64(end, count);
            put64(end, size);
            put64(end, start);
            put32(end, Locator64Sig);
            put32(end, 0);
            // The zip64 end record follows the directory directly, so it starts at start + size.
            put64(end, at);
            put32(end, 1);
        }
        put32(end, EndSig);
        put16(end, 0);
        put16(end, 0);
        // When zip64 is needed for one value, all are set to their markers, and readers take them
        // from the zip64 record.
        put16(end, zip64 ? 0xFFFF : quint16(count));
        put16(end, zip64 ? 0xFFFF : quint16(count));
        put32(end, zip64 ? Max32 : quint32(size));
        put32(end, zip64 ? Max32 : quint32(start));
        put16(end, 0);
        return write(dir) && write(end);
    }

private:
    QFile& m_in;
    QSaveFile& m_out;
    z_stream* m_deflater = nullptr;
    uLong m_crc = 0;
    // Running totals for the entry being rewritten, before and after deflating; Rewrite resets
    // them for each sheet.
    quint64 m_size = 0, m_compressed = 0;
    std::vector<char> m_compressedIn = std::vector<char>(Chunk), m_inflated = std::vector<char>(Chunk),
                      m_deflated = std::vector<char>(Chunk);

    bool broken() { return failed(tr("The workbook written is not a valid zip archive.")); }
    bool failed(const QString& text)
    {
        // Keeps the first message, which is nearest to the cause; callers further out may report
        // again without replacing it.
        if (Error.isEmpty())
            Error = text;
        return false;
    }
    bool readAt(qint64 at, qint64 length, QByteArray* out)
    {
        if (at < 0 || !m_in.seek(at))
            return false;
        *out = m_in.read(length);
        // Fewer bytes than asked for count as a failure, so callers may index the whole length.
        return out->size() == length;
    }
    bool write(const QByteArray& b)
    {
        if (m_out.write(b) != b.size())
            return failed(tr("Cannot write the workbook: %1").arg(m_out.errorString()));
        return true;
    }
    // Takes plain text and writes what the deflater gives back, which may be nothing yet.
    // Everything that goes into the new sheet passes through here, so checksum and size match the
    // text after replacement.
    bool deflateChunk(const char* data, qsizetype length, bool finish)
    {
        // The finishing call passes a null pointer, for which crc32 answers its start value;
        // without this test the checksum gathered so far would be lost.
        if (length > 0) {
            m_crc = crc32(m_crc, reinterpret_cast<const Bytef*>(data), uInt(length));
            m_size += quint64(length);
        }
        m_deflater->next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data));
        m_deflater->avail_in = uInt(length);
        char* buffer = m_deflated.data();
        int rc = Z_OK;
        do {
            m_deflater->next_out = reinterpret_cast<Bytef*>(buffer);
            m_deflater->avail_out = uInt(Chunk);
            rc = deflate(m_deflater, finish ? Z_FINISH : Z_NO_FLUSH);
            if (rc == Z_STREAM_ERROR)
                return failed(tr("Cannot write the workbook: %1").arg(QString::fromLatin1(zError(rc))));
            const qsizetype produced = qsizetype(Chunk - m_deflater->avail_out);
            m_compressed += quint64(produced);
            // The byte array only wraps the buffer without a copy, which is fine as it is written
            // before the next round fills the buffer again.
            if (produced > 0 && !write(QByteArray::fromRawData(buffer, produced)))
                return false;
        } while (m_deflater->avail_out == 0 || (finish && rc != Z_STREAM_END));
        return true;
    }
    // Passes the inflated text on to the deflater, with each named cell's <v> text replaced.
    // The cells come in the order the sheet holds them.
    bool patch(z_stream& inflater, qint64 dataStart, quint64 compressed, const std::vector<Target>& cells)
    {
        if (!m_in.seek(dataStart))
            return broken();
        // pending holds inflated text not yet passed on, as a cell may be split between two
        // chunks.
        QByteArray pending, needle;
        size_t next = 0;
        auto setNeedle = [&] {
            if (next < cells.size())
                needle = "<c r=\"" + XlsxNumberPatch::CellName(cells[next].Row, cells[next].Column) + '"';
        };
        setNeedle();
        // Emits what can be emitted from pending; returns false on a write failure.
        auto drain = [&](bool last) -> bool {
            qsizetype from = 0;
            while (next < cells.size()) {
                const qsizetype c = pending.indexOf(needle, from);
                if (c < 0)
                    break;
                // Looks for the value from the cell's start on, so this <v> may belong to a later
                // cell; the test on cellEnd below catches that.
                const qsizetype v = pending.indexOf("<v>", c);
                const qsizetype close = v < 0 ? -1 : pending.indexOf("</v>", v);
                if (close < 0) {
                    // The cell's value is not all here yet.
                    if (!deflateChunk(pending.constData() + from, c - from, false))
                        return false;
                    pending.remove(0, c);
                    return true;
                }
                const qsizetype cellEnd = pending.indexOf("</c>", c);
                if (cellEnd >= 0 && cellEnd < v)
                    return failed(tr("Cannot write the workbook: cell %1 holds no value.")
                                      .arg(QString::fromLatin1(needle.mid(6, needle.size() - 7))));
                // Emits up to and including <v>, then the new text as it is, without XML escaping.
                // Going on from close leaves the old value out and keeps </v>.
                if (!deflateChunk(pending.constData() + from, v + 3 - from, false) ||
                    !deflateChunk(cells[next].Text.data(), qsizetype(cells[next].Text.size()), false))
                    return false;
                from = close;
                // The search only moves forward, so a cell given out of sheet order, or given
                // twice, is not found and the whole run fails.
                ++next;
                setNeedle();
            }
            const qsizetype keep =
                last || next >= cells.size() ? 0 : std::min<qsizetype>(pending.size() - from, needle.size() - 1);
            if (!deflateChunk(pending.constData() + from, pending.size() - from - keep, false))
                return false;
            pending.remove(0, pending.size() - keep);
            return true;
        };
        char* in = m_compressedIn.data();
        char* out = m_inflated.data();
        quint64 left = compressed;
        int rc = Z_OK;
        while (rc != Z_STREAM_END) {
            if (inflater.avail_in == 0) {
                // The input used up before the stream ends means the data is cut short.
                if (left == 0)
                    return broken();
                const qint64 got = m_in.read(in, qint64(std::min<quint64>(left, Chunk)));
                if (got <= 0)
                    return broken();
                left -= quint64(got);
                inflater.next_in = reinterpret_cast<Bytef*>(in);
                inflater.avail_in = uInt(got);
            }
            inflater.next_out = reinterpret_cast<Bytef*>(out);
            inflater.avail_out = uInt(Chunk);
            rc = inflate(&inflater, Z_NO_FLUSH);
            // Z_BUF_ERROR only says that no progress was possible with the buffers given, so the
            // loop goes on.
            if (rc != Z_OK && rc != Z_STREAM_END && rc != Z_BUF_ERROR)
                return broken();
            pending.append(out, qsizetype(Chunk - inflater.avail_out));
            if (!drain(rc == Z_STREAM_END))
                return false;
        }
        // Also reached when the sheet ends inside the cell, before its </v> has come.
        if (next < cells.size())
            return failed(tr("Cannot write the workbook: cell %1 was not found.")
                              .arg(QString::fromLatin1(needle.mid(6, needle.size() - 7))));
        return true;
    }
};

} // namespace

void XlsxNumberPatch::Add(int sheet, quint32 row, quint16 column, QByteArray text)
{
    // The text's start is the pool's size before the append below, so the two lines must keep this
    // order. An offset stays valid when the pool grows, where a pointer would not.
    m_cells.push_back({sheet, row, column, quint32(text.size()), m_texts.size()});
    m_texts.append(text);
}

// Row and column count from 0, so (0, 0) is A1.
QByteArray XlsxNumberPatch::CellName(quint32 row, quint16 column)
{
    QByteArray letters;
    // The letters have no zero digit (Z is followed by AA), hence the c - 1. Column 27 starts with
    // c = 28: 27 % 26 gives B, then c = 1 gives A, so the letters are AB.
    for (int c = int(column) + 1; c > 0; c = (c - 1) / 26)
        letters.prepend(char('A' + (c - 1) % 26));
    return letters + QByteArray::number(quint64(row) + 1);
}

bool XlsxNumberPatch::Apply(const QString& source, const QString& target)
{
    Error.clear();
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly)) {
        Error = tr("Cannot read %1: %2").arg(source, in.errorString());
        return false;
    }
    // QSaveFile writes to a temporary file, and the target is replaced only by commit.
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly)) {
        Error = tr("Cannot write %1: %2").arg(target, out.errorString());
        return false;
    }
    Patcher p(in, out);
    std::vector<Entry> entries;
    qint64 directoryStart = 0;
    bool ok = p.ReadDirectory(&entries, &directoryStart);
    std::map<QByteArray, std::vector<Target>> bySheet;
    // Groups the cells by entry name and keeps the order of the Add calls, which must therefore
    // follow the order within each sheet.
    for (const Cell& c : m_cells)
        bySheet["xl/worksheets/sheet" + QByteArray::number(c.Sheet) + ".xml"].push_back(
            {c.Row, c.Column, std::string_view(m_texts.constData() + c.TextAt, c.TextLength)});
    std::vector<Entry> written;
    std::vector<Entry*> order;
    for (Entry& e : entries)
        order.push_back(&e);
    // Entries are handled in source order through pointers, fixed before the loop starts to change
    // the offsets.
    std::sort(order.begin(), order.end(), [](Entry* a, Entry* b) { return a->Offset < b->Offset; });
    for (size_t i = 0; ok && i < order.size(); ++i) {
        Entry& e = *order[i];
        const auto sheet = bySheet.find(e.Name);
        if (sheet == bySheet.end()) {
            // Noted before the copy moves the position, but stored after it, since Copy still
            // reads from the old offset.
            const quint64 at = quint64(out.pos());
            ok = p.Copy(e);
            e.Offset = at;
        } else {
            ok = p.Rewrite(e, sheet->second);
            // Sheets that were found are taken out, so whatever remains after the loop names an
            // entry the workbook does not have.
            bySheet.erase(sheet);
        }
    }
    if (ok && !bySheet.empty()) {
        p.Error = tr("Cannot write the workbook: it has no %1.").arg(QString::fromLatin1(bySheet.begin()->first));
        ok = false;
    }
    // The directory lists the entries in their first order.
    ok = ok && p.WriteDirectory(entries);
    if (!ok) {
        // Drops the temporary file's content, so a target that existed before keeps what it had.
        out.cancelWriting();
        Error = tr("Cannot write %1: %2").arg(target, p.Error);
        return false;
    }
    if (!out.commit()) {
        Error = tr("Cannot write %1: %2").arg(target, out.errorString());
        return false;
    }
    return true;
}
