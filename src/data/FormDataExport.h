#pragma once
// The data export dialog: format, file and options for the rows of a table or a grid.
#include "data/DataExport.h"

#include <QDialog>

#include <functional>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class TMyConnection;

/// Exports the rows of `sql` (a table's or a grid's) in the format the user picks. The file
/// name starts as `defaultFile` with the format's extension.
class TformDataExport : public QDialog {
    Q_OBJECT
public:
    TformDataExport(QWidget* parent, const TMyConnection& session, const QString& sql, const QString& defaultFile,
                    const QString& tableName);
    /// How the export runs: writes `path` with `options` (showing its own progress).
    using Runner = std::function<TExportResult(QWidget* parent, const QString& path, const TExportOptions& options)>;
    /// Exports what `run` writes (a grid's rows, read already).
    TformDataExport(QWidget* parent, Runner run, const QString& defaultFile, const QString& tableName);
    /// The options the controls hold now.
    TExportOptions Options() const;
    QString FileName() const;
    /// Runs the export with the current choices (also what the Export button does); true when
    /// a file was written.
    bool RunExport();

private:
    void formatChanged();
    void browse();

    Runner m_run;
    QString m_tableName;
    QComboBox* cbFormat = nullptr;
    QLineEdit* edFileName = nullptr;
    QPushButton* btnBrowse = nullptr;
    QComboBox* cbDelimiter = nullptr;
    QComboBox* cbEncoding = nullptr;
    QCheckBox* chkHeader = nullptr;
    QPushButton* btnExport = nullptr;
};
