#pragma once
// Writes the rows of a statement to a file in one of the export formats, row by row.
#include "data/DataTransfer.h"

#include <QString>

class TMyConnection;

/// Options of one export.
struct TExportOptions {
    TDataFormat Format = TDataFormat::Csv;
    char Delimiter = ',';          ///< CSV only
    bool Header = true;            ///< CSV and text: a first line of column names
    QString Encoding = QStringLiteral("UTF-8");  ///< CSV, text, HTML and SQL (XML, JSON, XLSX: UTF-8)
    QString TableName;             ///< SQL: the table the INSERT statements name (bare name)
    QString Title;                 ///< HTML: the page title
};

/// The outcome of an export.
struct TExportResult {
    qint64 Rows = 0;          ///< rows written
    bool Cancelled = false;   ///< ended by the cancel flag; no file was written
    QString Error;            ///< empty on success; no file was written otherwise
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
/// exactly, text otherwise).
class TDataExport {
public:
    /// Runs `sql` on `connection` (used by the calling thread only) and writes `path`.
    static TExportResult Run(TMyConnection& connection, const QString& sql, const QString& path,
                             const TExportOptions& options, const DataTransfer::Progress& progress = {},
                             const DataTransfer::CancelFlag* cancel = nullptr);
};
