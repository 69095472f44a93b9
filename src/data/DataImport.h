#pragma once
// Reads delimiter-separated text into a table: header mapping, value literals, batched
// INSERT statements in a transaction, refused rows logged with their line.
#include "data/CsvText.h"
#include "data/DataTransfer.h"
#include "driver/FieldTypes.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class QIODevice;
class TMyConnection;

/// A column of the table imported into.
struct TImportColumn {
    QString Name;
    TFieldDesc Desc;
    bool Generated = false;  ///< the server computes it: the import leaves it out
};

/// The logic of mapping a file to a table's columns and its values to SQL literals.
namespace ImportMapping {

/// For each header value (the first DataTransfer::MaxColumns only), the index of the table
/// column of that name, letter case ignored, or -1 when none has it.
QList<int> MapHeader(const QStringList& header, const QList<TImportColumn>& columns);
/// Without a header: the file's fields by position, as far as both go.
QList<int> MapByPosition(int fieldCount, int columnCount);

/// The SQL literal for one value going into a column: NULL for the NULL text unquoted ("Null"
/// in any case) and for an unquoted empty value in a column that does not hold text; numbers
/// checked and written bare ("True"/"False" as 1/0); binary columns take "0x" + hex digits
/// as those bytes, other text as its own bytes; everything else an escaped string literal.
/// False with the reason when the column cannot take the value.
bool Literal(const TImportColumn& column, const TCsvReader::Field& value, bool noBackslashEscapes,
             QString* literal, QString* reason);
/// The same for a value given as UTF-8 bytes, as the reader keeps it.
bool Literal(const TImportColumn& column, QByteArrayView value, bool quoted, bool noBackslashEscapes,
             QString* literal, QString* reason);

/// The room WriteLoadField may take for a value.
inline qsizetype LoadFieldRoom(QByteArrayView value)
{
    return 2 * value.size() + 2;
}
/// The same value (UTF-8 bytes, as the reader keeps it, going into a column of that kind and
/// name) in the server's escaped text format for LOAD DATA: the bytes of the text, of binary
/// columns as decoded; \N for NULL. Written at `w`, which has LoadFieldRoom(value) bytes;
/// returns the end of what was written, or nullptr when the column cannot take the value
/// (`reason` says why, as for Literal).
char* WriteLoadField(char* w, TValueKind kind, const QString& columnName, QByteArrayView value, bool quoted,
                     QString* reason);
/// Splits one row of that format back into its values (nullopt for NULL); false when broken.
bool ParseLoadRow(QByteArrayView row, QList<std::optional<QByteArray>>* values);

/// The table name as written into SQL: `database`.`table` (database omitted when empty).
QString QualifiedName(const QString& database, const QString& table);
/// Splits a name as written into SQL (`db`.`t`, `t`, db.t) into its parts, quotes removed.
bool SplitQualifiedName(const QString& written, QString* database, QString* table);

} // namespace ImportMapping

/// Options of one import.
struct TImportOptions {
    TDataFormat Format = TDataFormat::Csv;  ///< Csv (quoted values) or Text (tab-separated)
    QChar Delimiter = QLatin1Char(',');     ///< CSV only; Text always uses TAB
    QString Encoding = QStringLiteral("UTF-8");
    bool Header = true;           ///< the first record names the columns
    bool StopOnError = false;     ///< stop at the first refused row (the rows before it stay)
    QString ErrorLog;             ///< refused rows are listed here (empty: no log)
    int BatchRows = 5000;         ///< rows per INSERT statement at most
    bool UseLoadData = true;      ///< stream rows through LOAD DATA LOCAL where the server allows it
    int LoadChunkRows = 50000;    ///< rows per LOAD DATA statement at most, when sent in chunks
    /// Every row in one LOAD DATA statement where the source can be read again (a statement
    /// the server does not take whole is undone and the rows sent again in chunks).
    bool LoadWhole = true;
};

/// The outcome of an import.
struct TImportResult {
    qint64 Rows = 0;          ///< rows inserted (and committed)
    qint64 Refused = 0;       ///< rows not inserted, each listed in the log
    bool Cancelled = false;   ///< ended by the cancel flag; the rows inserted before stay
    bool Stopped = false;     ///< ended at a refused row (StopOnError)
    QString Error;            ///< why nothing (more) could be read; empty otherwise
    QString FirstRefusal;     ///< the first refused row's message ("Line n: ...")
    QStringList Unmapped;     ///< header names no column has
    /// Columns of the file past the first DataTransfer::MaxColumns, whose values were not
    /// imported: their header names, or without a header the table columns they would have filled.
    QStringList PastLimit;
};

/// Imports a file or text into a table on a connection used by the calling thread only.
class TDataImport {
public:
    /// The table's columns in order (a statement reading no rows); raises the driver's error.
    static QList<TImportColumn> TableColumns(TMyConnection& connection, const QString& database,
                                             const QString& table);
    static TImportResult Run(TMyConnection& connection, const QString& database, const QString& table,
                             QIODevice* source, const TImportOptions& options,
                             const DataTransfer::Progress& progress = {},
                             const DataTransfer::CancelFlag* cancel = nullptr);
    static TImportResult RunFile(TMyConnection& connection, const QString& database, const QString& table,
                                 const QString& path, const TImportOptions& options,
                                 const DataTransfer::Progress& progress = {},
                                 const DataTransfer::CancelFlag* cancel = nullptr);
};
