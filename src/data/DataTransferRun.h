#pragma once
// Runs an export or import off the GUI thread on a connection of its own, with a progress
// dialog that can cancel it; the window keeps painting meanwhile.
#include "data/DataExport.h"
#include "data/DataImport.h"

#include <QString>

class QWidget;
class TMyConnection;

namespace DataTransferRun {

/// Exports `sql` to `path` on a copy of `session`'s connection. Shows the progress dialog
/// while it runs; returns the result (the caller reports it).
TExportResult Export(QWidget* parent, const TMyConnection& session, const QString& sql, const QString& path,
                     const TExportOptions& options);
/// Exports rows already read (a grid's) to `path`; nothing the user ran is sent again. An SQL
/// export reads which columns are generated on a copy of `session` (when given).
TExportResult ExportRows(QWidget* parent, const TMyConnection* session, const TExportRows& rows, const QString& path,
                         const TExportOptions& options);
/// Imports `path` into database.table on a copy of `session`'s connection.
TImportResult Import(QWidget* parent, const TMyConnection& session, const QString& database, const QString& table,
                     const QString& path, const TImportOptions& options);
/// Imports text (the clipboard's) into database.table.
TImportResult ImportText(QWidget* parent, const TMyConnection& session, const QString& database,
                         const QString& table, const QString& text, const TImportOptions& options);

/// The texts shown to the user for an outcome.
QString ExportSummary(const TExportResult& result, const QString& path);
QString ImportSummary(const TImportResult& result, const QString& logPath);

/// Shows the outcome: an information box on success, the error dialog otherwise.
void ShowExportResult(QWidget* parent, const TExportResult& result, const QString& path);
void ShowImportResult(QWidget* parent, const TImportResult& result, const QString& logPath);

} // namespace DataTransferRun
