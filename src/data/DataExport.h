#pragma once
// Writes the rows of a statement to a file in one of the export formats, row by row.
#include "data/DataTransfer.h"
#include "data/GridRows.h"

#include <QHash>
#include <QString>
#include <QStringList>

class TMyConnection;

/// Grid texts of a column whose stored bytes are other than the text says (the rows read them
/// through utf8mb4): per text as the rows hold it, the bytes the table holds.
struct TStoredText {
    QString Charset;                        ///< the column's character set (MySQL's name)
    QHash<QByteArray, QByteArray> Bytes;
};

/// What grid rows do not carry as stored (TDataExport::UncarriedText).
struct TUncarriedText {
    QStringList Columns;     ///< columns with such values, each "name (charset)"
    QStringList Unresolved;  ///< of those, the ones with values whose stored bytes are not known
    QList<TStoredText> Stored;  ///< per result column (empty where nothing is known)
};

/// Options of one export.
struct TExportOptions {
    TDataFormat Format = TDataFormat::Csv;
    char Delimiter = ',';          ///< CSV only
    bool Header = true;            ///< CSV and text: a first line of column names
    QString Encoding = QStringLiteral("UTF-8");  ///< CSV, text, HTML and SQL (XML, JSON, XLSX: UTF-8)
    QString TableName;             ///< SQL: the table the INSERT statements name (bare name)
    QString Title;                 ///< HTML: the page title
    /// SQL: per result column, false leaves it out of the INSERT statements (a generated
    /// column); empty: looked up on the connection where there is one, else every column.
    QList<bool> Insertable;
    /// SQL: per result column, texts written as the bytes the table holds (with their
    /// character set), not as the rows hold them.
    QList<TStoredText> StoredText;
};

/// Rows already read (a grid's): their columns and blocks, in order.
struct TExportRows {
    TGridColumnsPtr Columns;
    std::vector<TRowBlockPtr> Blocks;
};

/// The outcome of an export.
struct TExportResult {
    qint64 Rows = 0;          ///< rows written
    bool Cancelled = false;   ///< ended by the cancel flag; no file was written
    QString Error;            ///< empty on success; no file was written otherwise
    QString Note;             ///< what the user should know about a written file (empty: nothing)
    bool Ok() const { return !Cancelled && Error.isEmpty(); }
};

/// Exports the rows of a statement: read forward only, a block at a time, and written as they
/// come, so memory stays flat whatever the row count. The file appears only when the export
/// succeeds (written under a temporary name and renamed); a cancel or an error leaves any
/// existing file as it was.
///
/// How values are written: NULL as the NULL text "Null" unquoted (CSV, text, HTML), an empty
/// cell (XLSX), an empty element with null="true" (XML), null (JSON), NULL (SQL); binary
/// strings and BLOBs as "0x" followed by upper-case hexadecimal digits (XML: hex with
/// encoding="hex"; SQL: a 0x literal); BIT as its unsigned number; DECIMAL, dates and times as
/// the server's text (XLSX: numbers and dates as typed cells where the cell holds the value
/// exactly, text otherwise). Text whose bytes are not valid in its character set is kept as
/// those bytes where the format can say so (SQL: a hex literal with its character set; JSON
/// and XML: hex) and refused otherwise, naming its row and column. CSV and tab-separated text
/// quote a value only where it would read back differently. An SQL script states the SQL mode
/// it is written for at its top and restores the reader's at its end.
class TDataExport {
public:
    /// Runs `sql` (a statement without side effects: a result with FLOAT columns is read again
    /// with them at full precision) on `connection` (used by the calling thread only) and
    /// writes `path`.
    static TExportResult Run(TMyConnection& connection, const QString& sql, const QString& path,
                             const TExportOptions& options, const DataTransfer::Progress& progress = {},
                             const DataTransfer::CancelFlag* cancel = nullptr);
    /// Writes rows already read (a grid's) to `path`; nothing is sent to a server. May run in
    /// any thread: the blocks are not changed.
    static TExportResult RunRows(const TExportRows& rows, const QString& path, const TExportOptions& options,
                                 const DataTransfer::Progress& progress = {},
                                 const DataTransfer::CancelFlag* cancel = nullptr);
    /// The columns of grid rows holding values the rows do not carry as stored: text of a column
    /// whose character set has characters the rows' utf8mb4 lacks (the server sends '?' for
    /// them) or reads them back as other bytes (sjis 0x5C comes back as 0x815F). Each named with
    /// its character set, "g (gbk)". Asks the server about the tables the rows come from; raises
    /// the driver's error.
    /// Where every such value of a column maps to one stored byte string, those are given too,
    /// for an SQL file to write them as stored.
    static TUncarriedText UncarriedText(TMyConnection& connection, const TExportRows& rows);
    /// What the end message says of those columns (empty when there are none).
    static QString UncarriedNote(const QStringList& columns);
    /// Per column of a result, false for a generated column of the table it comes from (an
    /// INSERT cannot name it). Reads the tables' columns; raises the driver's error.
    static QList<bool> InsertableColumns(TMyConnection& connection, const TGridColumns& columns);
};
