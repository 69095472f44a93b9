#pragma once
// What the data export and import share: the file formats, their options, the default file
// names and the progress and cancel hooks the long runs report through.
#include <QString>
#include <QStringList>

#include <atomic>

struct TFieldDesc;
#include <functional>

/// The file formats of the data export and import.
enum class TDataFormat {
    Csv,   ///< delimiter-separated values, quoted where needed (import and export)
    Text,  ///< tab-separated display texts without quoting (import and export)
    Xlsx,  ///< Excel workbook (export)
    Html,  ///< an HTML table (export)
    Xml,   ///< an XML document of rows and fields (export)
    Sql,   ///< INSERT statements (export)
    Json   ///< an array of objects (export)
};

/// How a column's values are written and read back.
enum class TValueKind { Text, Binary, Bit, Integer, Decimal, Float, Date, DateTime, Time, Year, Bool };

namespace DataTransfer {

/// The kind of a result or table column.
TValueKind ValueKindOf(const TFieldDesc& desc);

/// Captions, default extensions and dialog filters of the formats.
QString FormatCaption(TDataFormat format);
QString FormatExtension(TDataFormat format);
QString FormatFilter(TDataFormat format);
/// The formats the export writes and the ones the import reads, in the order shown.
QList<TDataFormat> ExportFormats();
QList<TDataFormat> ImportFormats();

/// The text a NULL is written as (and read back from, unquoted) and the boolean texts.
inline const QString NullText = QStringLiteral("Null");
inline const QString TrueText = QStringLiteral("True");
inline const QString FalseText = QStringLiteral("False");
/// At most this many columns of a header are mapped to a table's columns.
constexpr int MaxColumns = 255;
/// Name of the import's error log (in the per-user logs folder).
inline const QString ErrorLogName = QStringLiteral("import_error.log");

/// The encodings offered for files (names the converters know).
QStringList Encodings();

/// The folder a data file is proposed in: the option "Backup Directory " when it names an
/// existing folder, else the per-user backups folder.
QString BackupFolder(const QString& stored, const QString& defaultFolder);
/// `folder` + "/" + `name` (a name made safe as a file name: no separators), or
/// `fallback` when the name is empty.
QString DefaultFileIn(const QString& folder, const QString& name, const QString& fallback);
/// The same with the folder from the settings (used by the wizards and managers).
QString DefaultDataFile(const QString& name, const QString& fallback);
/// The error log's path.
QString ErrorLogPath();

/// Whether a grid offers to bring rows into what it shows ("Import Data", "Import records from
/// CSV", "Paste rows to grid"): only the grid of a table, and not one made read-only (a view's).
/// A statement's result has no table to take them.
bool OffersRowImports(bool tableView, bool readOnly);

/// Progress of a long run: done and total units (total 0 when unknown), and a short text.
using Progress = std::function<void(qint64 done, qint64 total)>;
/// Set from another thread to end a run at the next row.
using CancelFlag = std::atomic<bool>;

} // namespace DataTransfer
