#pragma once
// Data rows of a dump: INSERT heads, batching of rows into statements, and value literals.
#include "backup/MyDumpOptions.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

class TMyDumpOutput;

/// How a column's values are written as literals.
enum TMyDumpColumnKind {
    ckString,   ///< character data, ENUM, SET, JSON: an escaped string literal
    ckBinary,   ///< BINARY, VARBINARY, BLOB kinds, spatial values: hex or an escaped literal
    ckNumber,   ///< integers, YEAR, DECIMAL, FLOAT, DOUBLE: the server's digits as they are
    ckBit,      ///< BIT, read as its binary digits: a b'...' literal
    ckTemporal, ///< DATE, TIME, DATETIME, TIMESTAMP: the server's text in quotes, fractions kept
    ckLiteral   ///< a literal made by the caller, written as it is (text of other character sets)
};

/// One value of a row: `data` is null for SQL NULL.
struct TMyDumpCell {
    const char* data = nullptr;
    qsizetype size = 0;
};

/// Writes the rows of one table (or query) as INSERT statements to an output, one row at a time.
/// A row is held back until the next one arrives, so the last row of a statement is known.
class TMyDumpRowWriter {
public:
    /// Extended statements close once their length passes this bound less twice the row line.
    static constexpr int MaxStatementLength = 0x4000;

    TMyDumpRowWriter(const TMyDumpOptions& options, TMyDumpOutput& output);

    /// The statement head: "INSERT INTO " (or its IGNORE, REPLACE, DELAYED forms), the name,
    /// then "(" + columns joined by ", " + ") VALUES" when columns are given, else " VALUES".
    static QByteArray InsertHead(TMyInsertType type, bool delayed, const QString& name, const QStringList& columns);

    /// Appends the literal of one value to `out`.
    static void WriteFieldValue(QByteArray& out, TMyDumpColumnKind kind, const TMyDumpCell& cell, bool hexBlob);
    /// Appends the values of one row, separated by ", ".
    static void WriteRowValues(QByteArray& out, const std::vector<TMyDumpColumnKind>& kinds,
                               const std::vector<TMyDumpCell>& cells, bool hexBlob);
    /// Appends bytes with the escapes of a string literal (no quotes around).
    static void AppendEscaped(QByteArray& out, const char* data, qsizetype size);
    /// The literal of a text value given in the bytes of its column's character set (MySQL's
    /// name): a string literal in UTF-8 when the bytes come back unchanged from utf8mb4,
    /// otherwise a hex literal with the set's introducer (_ucs2 X'D800'), which keeps every byte.
    static void WriteTextLiteral(QByteArray& out, const QString& charset, const char* data, qsizetype size);
    /// True when the bytes are well-formed UTF-8 (at most four bytes a character).
    static bool IsValidUtf8(const char* data, qsizetype size);

    /// Starts a table: the head every statement uses.
    void Start(const QByteArray& head);
    /// Starts the next row and returns the buffer its values (joined by ", ", as WriteRowValues
    /// writes them) are appended to; EndRow() completes it. On an output with a buffer of its own
    /// the row is written straight into that buffer, else it goes through AddRow.
    QByteArray& BeginRow();
    /// Completes the row begun by BeginRow().
    void EndRow();
    /// Adds one row given as its row text (the values joined by ", "). The buffer is taken
    /// over; `rowText` comes back holding an older buffer to reuse (its content is undefined).
    void AddRow(QByteArray& rowText);
    /// Writes the row held back as the last one and closes the open statement.
    void Finish();
    /// Rows written so far for this table.
    qint64 RowCount() const { return FRecNo; }

private:
    void emitRow(const QByteArray& text, bool hasNext);
    void closeDirect();

    QByteArray* FDirect = nullptr;  ///< the output's buffer while rows are written into it
    QByteArray FRowText;            ///< a row's values when the output has no buffer
    qsizetype FRowStart = 0;
    bool FRowOpen = false;          ///< a row of an extended statement was written without its "," or ";"
    bool FBatchOpen = false;        ///< a BEGIN of one-row statements awaits its COMMIT

    const TMyDumpOptions& FOptions;
    TMyDumpOutput& FOutput;
    QByteArray FHead;
    QByteArray FPending;
    QByteArray FLine;
    bool FHasPending = false;
    bool FStatementOpen = false;
    qint64 FRunningLength = 0;
    qint64 FRecNo = 0;
};
