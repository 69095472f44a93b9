#include "backup/MyDumpRowWriter.h"

#include "backup/MyDumpOutput.h"
#include "driver/MySQLValueText.h"


#include <array>
#include <cstring>

namespace {

constexpr char kHex[] = "0123456789ABCDEF";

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
    // The letter after the backslash for the seven bytes that need one, 0 for every other byte.
    static constexpr auto kEscape = [] {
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
    // Room for the worst case (every byte escaped), trimmed to what was written; runs of bytes
    // without escapes are copied at once.
    const qsizetype at = out.size();
    out.resize(at + 2 * size);
    char* w = out.data() + at;
    const auto* p = reinterpret_cast<const unsigned char*>(data);
    qsizetype run = 0;
    for (qsizetype i = 0; i < size; ++i) {
        const char e = kEscape[p[i]];
        if (!e)
            continue;
        std::memcpy(w, data + run, size_t(i - run));
        w += i - run;
        *w++ = '\\';
        *w++ = e;
        run = i + 1;
    }
    std::memcpy(w, data + run, size_t(size - run));
    w += size - run;
    out.resize(w - out.constData());
}

void TMyDumpRowWriter::WriteFieldValue(QByteArray& out, TMyDumpColumnKind kind, const TMyDumpCell& cell, bool hexBlob)
{
    if (!cell.data) {
        out.append("NULL");
        return;
    }
    switch (kind) {
    case ckNumber:
        if (looksNumeric(cell)) {
            out.append(cell.data, cell.size);
            return;
        }
        break;
    case ckBit: {
        out.append("b'");
        qsizetype i = 0;
        while (i + 1 < cell.size && cell.data[i] == '0')
            ++i;
        if (cell.size == 0)
            out.append('0');
        else
            out.append(cell.data + i, cell.size - i);
        out.append('\'');
        return;
    }
    case ckBinary:
        if (cell.size == 0) {
            out.append("''");
            return;
        }
        if (hexBlob || !IsValidUtf8(cell.data, cell.size)) {
            const auto* p = reinterpret_cast<const unsigned char*>(cell.data);
            const qsizetype at = out.size();
            out.resize(at + 2 + cell.size * 2);
            char* w = out.data() + at;
            *w++ = '0';
            *w++ = 'x';
            // Two digits a byte from one table look-up.
            static constexpr auto kPairs = [] {
                std::array<char, 512> t{};
                for (int b = 0; b < 256; ++b) {
                    t[size_t(2 * b)] = kHex[b >> 4];
                    t[size_t(2 * b + 1)] = kHex[b & 0x0F];
                }
                return t;
            }();
            for (qsizetype i = 0; i < cell.size; ++i) {
                std::memcpy(w, kPairs.data() + 2 * p[i], 2);
                w += 2;
            }
            return;
        }
        break;
    case ckLiteral:
        out.append(cell.data, cell.size);
        return;
    case ckString:
    case ckTemporal:
        break;
    }
    out.append('\'');
    AppendEscaped(out, cell.data, cell.size);
    out.append('\'');
}

void TMyDumpRowWriter::WriteTextLiteral(QByteArray& out, const QString& charset, const char* data, qsizetype size)
{
    MySQLValueText::AppendTextLiteral(out, charset, QByteArrayView(data, size));
}

void TMyDumpRowWriter::WriteRowValues(QByteArray& out, const std::vector<TMyDumpColumnKind>& kinds,
                                      const std::vector<TMyDumpCell>& cells, bool hexBlob)
{
    for (size_t i = 0; i < cells.size(); ++i) {
        if (i)
            out.append(", ");
        WriteFieldValue(out, i < kinds.size() ? kinds[i] : ckString, cells[i], hexBlob);
    }
}

void TMyDumpRowWriter::Start(const QByteArray& head)
{
    FHead = head;
    FHasPending = false;
    FStatementOpen = false;
    FRunningLength = 0;
    FRecNo = 0;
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
