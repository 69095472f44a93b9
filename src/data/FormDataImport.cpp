/*
 * Collects a file and its reading options and imports the rows into one table of a database.
 * RunImport does the work: it checks the file, runs the import with the options from the controls
 * and shows the result. The dialog can run several imports in a row, because it closes by itself
 * only after a complete one. m_imported remembers across these runs that rows went in, and decides
 * what Close reports to the caller.
 */
#include "data/FormDataImport.h"

#include "data/DataTransferRows.h"
#include "data/DataTransferRun.h"
#include "session/ErrorReport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

TformDataImport::TformDataImport(QWidget* parent, const TMyConnection& session, const QString& database,
                                 const QString& table, const QString& defaultFile)
    : QDialog(parent), m_session(session), m_database(database), m_table(table)
{
    setObjectName(QStringLiteral("TformDataImport"));
    setWindowTitle(tr("Import data into %1").arg(table));
    auto* form = new QFormLayout;
    DataTransferRows::AddFileRow(this, form, defaultFile, edFileName, btnBrowse);
    cbFormat = new QComboBox(this);
    cbFormat->setObjectName(QStringLiteral("cbFormat"));
    // The format is stored as item data, which browse looks up with findData and Options casts
    // back.
    for (TDataFormat f : DataTransfer::ImportFormats())
        cbFormat->addItem(DataTransfer::FormatCaption(f), int(f));
    form->addRow(tr("&Format:"), cbFormat);
    cbDelimiter = DataTransferRows::AddDelimiterRow(this, form);
    cbEncoding = DataTransferRows::AddEncodingRow(this, form);
    chkHeader = new QCheckBox(tr("The first line holds the column names"), this);
    chkHeader->setObjectName(QStringLiteral("chkHeader"));
    chkHeader->setChecked(true);
    form->addRow(QString(), chkHeader);
    chkStopOnError = new QCheckBox(tr("Stop at the first refused row"), this);
    chkStopOnError->setObjectName(QStringLiteral("chkStopOnError"));
    form->addRow(QString(), chkStopOnError);

    auto* buttons = new QDialogButtonBox(this);
    btnImport = buttons->addButton(tr("&Import"), QDialogButtonBox::AcceptRole);
    btnImport->setObjectName(QStringLiteral("btnImport"));
    btnImport->setDefault(true);
    QPushButton* close = buttons->addButton(QDialogButtonBox::Close);
    close->setObjectName(QStringLiteral("btnClose"));
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);

    // Only the delimiter depends on the format here; the encoding and the header box stay usable
    // for each of them.
    connect(cbFormat, &QComboBox::currentIndexChanged, this, [this] {
        cbDelimiter->setEnabled(TDataFormat(cbFormat->currentData().toInt()) == TDataFormat::Csv);
    });
    connect(btnBrowse, &QPushButton::clicked, this, [this] { browse(); });
    connect(btnImport, &QPushButton::clicked, this, [this] {
        const TImportResult r = RunImport();
        // Closes only when rows came in and nothing went wrong. With 10 rows imported and 1
        // refused the dialog stays open, and likewise when the file gave no rows.
        if (r.Error.isEmpty() && r.Refused == 0 && !r.Cancelled && r.Rows > 0)
            accept();
    });
    // Closing after an import that stored rows counts as accepted, even if a later run failed, so
    // the caller can tell that the table has changed.
    connect(close, &QPushButton::clicked, this, [this] {
        if (m_imported)
            accept();
        else
            reject();
    });
}

void TformDataImport::browse()
{
    const QString file = QFileDialog::getOpenFileName(
        this, tr("Import from"), edFileName->text(),
        tr("CSV files (*.csv);;Text files (*.txt);;All files (*)"));
    if (file.isEmpty())
        return;
    edFileName->setText(file);
    // The format follows a .txt or .csv ending in any letter case. Another ending leaves the
    // format as the user set it.
    if (file.endsWith(QLatin1String(".txt"), Qt::CaseInsensitive))
        cbFormat->setCurrentIndex(cbFormat->findData(int(TDataFormat::Text)));
    else if (file.endsWith(QLatin1String(".csv"), Qt::CaseInsensitive))
        cbFormat->setCurrentIndex(cbFormat->findData(int(TDataFormat::Csv)));
}

TImportOptions TformDataImport::Options() const
{
    TImportOptions o;
    o.Format = TDataFormat(cbFormat->currentData().toInt());
    // The item data must not be empty, as at(0) needs a first character.
    o.Delimiter = cbDelimiter->currentData().toString().at(0);
    o.Encoding = cbEncoding->currentText();
    o.Header = chkHeader->isChecked();
    o.StopOnError = chkStopOnError->isChecked();
    o.ErrorLog = DataTransfer::ErrorLogPath();
    return o;
}

QString TformDataImport::FileName() const
{
    return edFileName->text().trimmed();
}

TImportResult TformDataImport::RunImport()
{
    // isFile is also false for an empty name and for a folder, so these end here too.
    if (!QFileInfo(FileName()).isFile()) {
        ShowErrorReport(tr("The file \"%1\" does not exist.").arg(FileName()));
        // The error text must not be empty: the Import button's handler would otherwise have only
        // the zero row count to keep the dialog open.
        return TImportResult{0, 0, false, false, tr("no file"), {}, {}, {}};
    }
    // Kept in a variable so that the import and the report after it use the same error log path.
    const TImportOptions o = Options();
    const TImportResult r = DataTransferRun::Import(this, m_session, m_database, m_table, FileName(), o);
    // Counts rows even when the run was cancelled or ended in an error, since those rows were
    // imported. The flag is only set here, so a later failed run does not undo it.
    if (r.Rows > 0)
        m_imported = true;
    DataTransferRun::ShowImportResult(this, r, o.ErrorLog);
    return r;
}
