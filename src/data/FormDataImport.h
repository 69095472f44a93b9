#pragma once
// The data import dialog: a CSV or tab-separated file read into a table.
#include "data/DataImport.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class TMyConnection;

/// Imports a file into database.table (insert mode; refused rows go to the error log).
class TformDataImport : public QDialog {
    Q_OBJECT
public:
    TformDataImport(QWidget* parent, const TMyConnection& session, const QString& database, const QString& table,
                    const QString& defaultFile);
    TImportOptions Options() const;
    QString FileName() const;
    /// Runs the import with the current choices (also what the Import button does).
    TImportResult RunImport();
    /// True once rows were imported (the caller refreshes what shows the table).
    bool DImportState() const { return m_imported; }

private:
    void browse();

    const TMyConnection& m_session;
    QString m_database, m_table;
    bool m_imported = false;
    QLineEdit* edFileName = nullptr;
    QPushButton* btnBrowse = nullptr;
    QComboBox* cbFormat = nullptr;
    QComboBox* cbDelimiter = nullptr;
    QComboBox* cbEncoding = nullptr;
    QCheckBox* chkHeader = nullptr;
    QCheckBox* chkStopOnError = nullptr;
    QPushButton* btnImport = nullptr;
};
