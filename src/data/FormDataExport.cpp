/*
 * Collects a format, a file name and options, then hands them to a runner function that does the
 * writing. Both constructors end in the same dialog; they differ only in where the runner comes
 * from. The format box leads: formatChanged rewrites the file's extension and enables the options
 * that apply. RunExport reads the controls through FileName and Options, runs the export and
 * reports its result, and the dialog closes only after success.
 */
#include "data/FormDataExport.h"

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

namespace {

// The file name with the extension of `format` (a known format's extension is replaced).
QString withExtension(const QString& file, TDataFormat format)
{
    const QFileInfo info(file);
    QString base = file;
    const QString suffix = info.suffix().toLower();
    for (TDataFormat f : DataTransfer::ExportFormats())
        if (!suffix.isEmpty() && suffix == DataTransfer::FormatExtension(f)) {
            // One more than the suffix, to take the dot too.
            base.chop(suffix.size() + 1);
            break;
        }
    return base + QLatin1Char('.') + DataTransfer::FormatExtension(format);
}

} // namespace

// Wraps the query in a runner and delegates. The statement is copied into it, but the session is
// held by reference and must outlive the dialog.
TformDataExport::TformDataExport(QWidget* parent, const TMyConnection& session, const QString& sql,
                                 const QString& defaultFile, const QString& tableName)
    : TformDataExport(
          parent,
          [&session, sql](QWidget* owner, const QString& path, const TExportOptions& options) {
              return DataTransferRun::Export(owner, session, sql, path, options);
          },
          defaultFile, tableName)
{
}

TformDataExport::TformDataExport(QWidget* parent, Runner run, const QString& defaultFile, const QString& tableName)
    : QDialog(parent), m_run(std::move(run)), m_tableName(tableName)
{
    setObjectName(QStringLiteral("TformDataExport"));
    setWindowTitle(tableName.isEmpty() ? tr("Export data") : tr("Export data of %1").arg(tableName));
    auto* form = new QFormLayout;
    cbFormat = new QComboBox(this);
    cbFormat->setObjectName(QStringLiteral("cbFormat"));
    // Each item carries its format as an int; the other methods read that data and not the
    // caption, so captions can be translated.
    for (TDataFormat f : DataTransfer::ExportFormats())
        cbFormat->addItem(DataTransfer::FormatCaption(f), int(f));
    form->addRow(tr("&Format:"), cbFormat);
    // Also sets edFileName and btnBrowse, which the connections below need.
    DataTransferRows::AddFileRow(this, form, withExtension(defaultFile, TDataFormat::Csv), edFileName, btnBrowse);
    cbDelimiter = DataTransferRows::AddDelimiterRow(this, form);
    cbEncoding = DataTransferRows::AddEncodingRow(this, form);
    chkHeader = new QCheckBox(tr("Column names in the first line"), this);
    chkHeader->setObjectName(QStringLiteral("chkHeader"));
    chkHeader->setChecked(true);
    form->addRow(QString(), chkHeader);

    auto* buttons = new QDialogButtonBox(this);
    btnExport = buttons->addButton(tr("&Export"), QDialogButtonBox::AcceptRole);
    btnExport->setObjectName(QStringLiteral("btnExport"));
    btnExport->setDefault(true);
    QPushButton* close = buttons->addButton(QDialogButtonBox::Close);
    close->setObjectName(QStringLiteral("btnClose"));
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);

    // Connected after the box is filled: adding the first item changes the index and would call
    // formatChanged before the other controls exist.
    connect(cbFormat, &QComboBox::currentIndexChanged, this, [this] { formatChanged(); });
    connect(btnBrowse, &QPushButton::clicked, this, [this] { browse(); });
    // A failed export keeps the dialog open, with its choices, for another try.
    connect(btnExport, &QPushButton::clicked, this, [this] {
        if (RunExport())
            accept();
    });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    // No signal has reached the handler yet, so this call fits the extension and the enabled
    // controls to the first format.
    formatChanged();
}

// Runs once at the end of the constructor and then on each change of format. The name is edited in
// place, so a folder or base name the user typed is kept.
void TformDataExport::formatChanged()
{
    const auto format = TDataFormat(cbFormat->currentData().toInt());
    edFileName->setText(withExtension(edFileName->text(), format));
    cbDelimiter->setEnabled(format == TDataFormat::Csv);
    chkHeader->setEnabled(format == TDataFormat::Csv || format == TDataFormat::Text);
    cbEncoding->setEnabled(format == TDataFormat::Csv || format == TDataFormat::Text ||
                           format == TDataFormat::Html || format == TDataFormat::Sql);
    // Options reads the encoding even from a disabled box, so it goes back to the first entry and
    // an earlier choice does not carry over.
    if (!cbEncoding->isEnabled())
        cbEncoding->setCurrentIndex(0);
}

// The chosen name is taken as it is; its extension is fitted to the format only at the next change
// of format.
void TformDataExport::browse()
{
    const auto format = TDataFormat(cbFormat->currentData().toInt());
    const QString file = QFileDialog::getSaveFileName(this, tr("Export to"), edFileName->text(),
                                                      DataTransfer::FormatFilter(format));
    if (!file.isEmpty())
        edFileName->setText(file);
}

TExportOptions TformDataExport::Options() const
{
    TExportOptions o;
    o.Format = TDataFormat(cbFormat->currentData().toInt());
    // The delimiter is read for every format. Its item data must hold at least one character,
    // because at(0) needs one.
    o.Delimiter = cbDelimiter->currentData().toString().at(0).toLatin1();
    o.Encoding = cbEncoding->currentText();
    o.Header = chkHeader->isChecked();
    o.TableName = m_tableName;
    o.Title = m_tableName;
    return o;
}

QString TformDataExport::FileName() const
{
    return edFileName->text().trimmed();
}

// Checks the name before anything runs. The result is shown whether or not the export worked, and
// the return value decides if the dialog may close.
bool TformDataExport::RunExport()
{
    if (FileName().isEmpty()) {
        ShowErrorReport(tr("Enter the name of the file to write."));
        return false;
    }
    const TExportResult result = m_run(this, FileName(), Options());
    DataTransferRun::ShowExportResult(this, result, FileName());
    return result.Ok();
}
