/*
 * Moves exports and imports to a worker thread while a nested event loop on the calling thread
 * keeps a progress dialog alive. Each entry point copies the session's connection, hands
 * runWithProgress a piece of work that opens and uses the copy, and gets control back once the
 * thread has ended. Progress and the cancel request cross the threads in atomics; the result is
 * written by the worker and read after the wait. Exceptions derived from std::exception are turned
 * into the result's Error inside the work. The summary and Show functions then turn a finished
 * result into text and a dialog, and belong on the GUI thread.
 */
#include "data/DataTransferRun.h"

#include "driver/MyConnection.h"
#include "session/ErrorReport.h"

#include <QBuffer>
#include <QEventLoop>
#include <QMessageBox>
#include <QProgressDialog>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <memory>

namespace DataTransferRun {

namespace {

// Runs work(progress, cancel) in a thread of its own while a progress dialog shows `caption`
// and what `describe` makes of the progress; the dialog's Cancel sets the flag.
void runWithProgress(QWidget* parent, const QString& caption,
                     const std::function<QString(qint64 done, qint64 total)>& describe,
                     const std::function<void(const DataTransfer::Progress&, const DataTransfer::CancelFlag*)>& work)
{
    // Shared by both threads: the worker stores progress and reads the flag, the dialog's handlers
    // do the reverse. They live on this stack frame, which is why the function must not return
    // before the thread has ended.
    std::atomic<bool> cancel{false};
    std::atomic<qint64> done{0}, total{0};
    const DataTransfer::Progress progress = [&](qint64 d, qint64 t) {
        done.store(d);
        total.store(t);
    };
    // An exception leaving the thread's function would end the whole program, so `work` has to
    // catch its own.
    std::unique_ptr<QThread> thread(QThread::create([&] { work(progress, &cancel); }));
    // The range 0 to 0 shows a busy indicator, which stays for as long as the total is unknown.
    QProgressDialog dialog(caption, QProgressDialog::tr("Cancel"), 0, 0, parent);
    dialog.setObjectName(QStringLiteral("dlgTransferProgress"));
    dialog.setWindowTitle(caption);
    dialog.setWindowModality(Qt::WindowModal);
    dialog.setMinimumDuration(400);
    // Reaching the maximum would otherwise reset and hide the dialog while the worker may still be
    // finishing its last steps.
    dialog.setAutoClose(false);
    dialog.setAutoReset(false);
    QEventLoop loop;
    QTimer tick;
    tick.setInterval(150);
    // The widgets belong to the GUI thread, so the worker never touches them; this timer polls its
    // numbers instead, however often progress is reported.
    QObject::connect(&tick, &QTimer::timeout, &dialog, [&] {
        const qint64 t = total.load();
        if (t > 0) {
            // Progress is scaled to thousandths because the dialog takes int values and a byte
            // count may not fit: 3 GB done of 4 GB gives 750. The qMin holds the bar at its end if
            // done runs past the total.
            dialog.setMaximum(1000);
            dialog.setValue(int(qMin<qint64>(1000, done.load() * 1000 / t)));
        }
        // Read after setValue, which processes events for a modal dialog, so a Cancel may just
        // have been handled there. Skipping the label keeps "Cancelling..." in place.
        if (!cancel.load())
            dialog.setLabelText(caption + QLatin1Char('\n') + describe(done.load(), t));
    });
    // Cancelling is a request: the flag is set and the loop goes on until the work notices it and
    // returns. QProgressDialog hides itself on cancel, so it is shown again to cover that time.
    QObject::connect(&dialog, &QProgressDialog::canceled, &dialog, [&] {
        cancel.store(true);
        dialog.setLabelText(QProgressDialog::tr("Cancelling..."));
        dialog.show();
    });
    // Connected before the start, or a very short run could finish unnoticed and leave the loop
    // waiting forever. The signal comes from the worker and is queued to this thread, so it also
    // arrives when the thread ends before exec begins.
    QObject::connect(thread.get(), &QThread::finished, &loop, &QEventLoop::quit);
    thread->start();
    tick.start();
    loop.exec(QEventLoop::AllEvents);
    // The finished signal comes slightly before the thread is really gone; after this wait the
    // callers may read what the worker wrote, and the locals it refers to may be destroyed.
    thread->wait();
    tick.stop();
    // Also stops the delayed first showing, still pending when the work took less than the 400 ms
    // minimum. With auto close off, reset does not hide the dialog, hence the separate hide.
    dialog.reset();
    dialog.hide();
}

QString rowsText(qint64 done, qint64)
{
    return QProgressDialog::tr("%1 row(s) written").arg(done);
}

QString bytesText(qint64 done, qint64 total)
{
    // A total of 0 means the size is unknown. The divisions drop the fraction, so 1,500,000 bytes
    // read as 1 MB and anything under 1,048,576 as 0.
    if (total <= 0)
        return QProgressDialog::tr("%1 MB read").arg(done / (1024 * 1024));
    return QProgressDialog::tr("%1 of %2 MB read").arg(done / (1024 * 1024)).arg(total / (1024 * 1024));
}

} // namespace

TExportResult Export(QWidget* parent, const TMyConnection& session, const QString& sql, const QString& path,
                     const TExportOptions& options)
{
    TExportResult result;
    // The copy is made on the calling thread, then opened, used and closed by the worker alone, so
    // the session's own connection stays free for the window.
    std::unique_ptr<TMyConnection> conn = session.CreateCopy();
    runWithProgress(parent, QProgressDialog::tr("Exporting to %1").arg(path), rowsText,
                    [&](const DataTransfer::Progress& progress, const DataTransfer::CancelFlag* cancel) {
                        try {
                            conn->Open();
                            result = TDataExport::Run(*conn, sql, path, options, progress, cancel);
                            conn->Close();
                        } catch (const std::exception& e) {
                            // A throw skips the assignment to result, so the error text is then
                            // the one field set. It skips Close as well; the copy is destroyed
                            // when this function returns.
                            result.Error = QString::fromUtf8(e.what());
                        }
                    });
    return result;
}

// Works without a session too: the rows are then written with the options as given and no column
// check. The worker reads `rows` while the window goes on handling events, so nothing may change
// them until this returns.
TExportResult ExportRows(QWidget* parent, const TMyConnection* session, const TExportRows& rows, const QString& path,
                         const TExportOptions& options)
{
    TExportResult result;
    std::unique_ptr<TMyConnection> conn = session ? session->CreateCopy() : nullptr;
    runWithProgress(parent, QProgressDialog::tr("Exporting to %1").arg(path), rowsText,
                    [&](const DataTransfer::Progress& progress, const DataTransfer::CancelFlag* cancel) {
                        TUncarriedText uncarried;
                        try {
                            // A private copy, since the lookups below fill in Insertable and
                            // StoredText and the caller's options are const.
                            TExportOptions o = options;
                            if (conn && rows.Columns) {
                                // Only the tables' columns are read, and whether the grid's
                                // values are the stored ones: the rows are the grid's.
                                const bool needed = o.Format == TDataFormat::Sql && o.Insertable.isEmpty();
                                try {
                                    conn->Open();
                                    if (needed)
                                        o.Insertable = TDataExport::InsertableColumns(*conn, *rows.Columns);
                                    // Comes after the Insertable lookup so that a failure here
                                    // still leaves those columns known. The handler below then
                                    // lets the export go on, with `uncarried` empty and therefore
                                    // no note.
                                    uncarried = TDataExport::UncarriedText(*conn, rows);
                                    if (o.Format == TDataFormat::Sql)
                                        o.StoredText = uncarried.Stored;
                                    conn->Close();
                                } catch (const std::exception&) {
                                    // The columns of an SQL file must be known; the other
                                    // formats are written without the check.
                                    if (needed && o.Insertable.isEmpty())
                                        throw;
                                }
                            }
                            result = TDataExport::RunRows(rows, path, o, progress, cancel);
                        } catch (const std::exception& e) {
                            result.Error = QString::fromUtf8(e.what());
                        }
                        // An SQL file holds the stored bytes where they are known; the other
                        // formats write what the grid shows.
                        const QStringList named =
                            options.Format == TDataFormat::Sql ? uncarried.Unresolved : uncarried.Columns;
                        // The note is added to a finished export, on a line of its own below one
                        // RunRows may have left.
                        if (result.Ok() && !named.isEmpty())
                            result.Note = (result.Note.isEmpty() ? QString() : result.Note + QLatin1Char('\n'))
                                + TDataExport::UncarriedNote(named);
                    });
    return result;
}

namespace {

// The part common to file and text imports: copy the connection, open it, call `run` on the
// worker, close it. A failed open is reported like a failed import, through Error.
TImportResult importFrom(QWidget* parent, const TMyConnection& session, const QString& database,
                         const QString& table, const QString& caption,
                         const std::function<TImportResult(TMyConnection&, const DataTransfer::Progress&,
                                                           const DataTransfer::CancelFlag*)>& run)
{
    TImportResult result;
    std::unique_ptr<TMyConnection> conn = session.CreateCopy();
    runWithProgress(parent, caption, bytesText,
                    [&](const DataTransfer::Progress& progress, const DataTransfer::CancelFlag* cancel) {
                        try {
                            conn->Open();
                            result = run(*conn, progress, cancel);
                            conn->Close();
                        } catch (const std::exception& e) {
                            result.Error = QString::fromUtf8(e.what());
                        }
                    });
    return result;
}

} // namespace

TImportResult Import(QWidget* parent, const TMyConnection& session, const QString& database, const QString& table,
                     const QString& path, const TImportOptions& options)
{
    return importFrom(parent, session, database, table, QProgressDialog::tr("Importing %1").arg(path),
                      [&](TMyConnection& c, const DataTransfer::Progress& p, const DataTransfer::CancelFlag* cancel) {
                          return TDataImport::RunFile(c, database, table, path, options, p, cancel);
                      });
}

TImportResult ImportText(QWidget* parent, const TMyConnection& session, const QString& database,
                         const QString& table, const QString& text, const TImportOptions& options)
{
    QByteArray bytes = text.toUtf8();
    TImportOptions o = options;
    // The bytes were just encoded as UTF-8, so the caller's choice of encoding must not apply; the
    // other options are kept.
    o.Encoding = QStringLiteral("UTF-8");
    return importFrom(parent, session, database, table, QProgressDialog::tr("Pasting rows"),
                      [&](TMyConnection& c, const DataTransfer::Progress& p, const DataTransfer::CancelFlag* cancel) {
                          // Created inside the work, so the buffer, a QObject, belongs to the
                          // thread that reads it. The bytes it points to outlive it because
                          // importFrom blocks until the worker is done.
                          QBuffer buffer(&bytes);
                          buffer.open(QIODevice::ReadOnly);
                          return TDataImport::Run(c, database, table, &buffer, o, p, cancel);
                      });
}

QString ExportSummary(const TExportResult& result, const QString& path)
{
    if (result.Cancelled)
        return QProgressDialog::tr("Export cancelled; no file was written.");
    if (!result.Error.isEmpty())
        return QProgressDialog::tr("Export failed; no file was written.\n%1").arg(result.Error);
    // The path is filled in last: a "%1" inside it would be taken for a placeholder by an arg call
    // that followed.
    QString text = QProgressDialog::tr("%1 row(s) exported to %2.").arg(result.Rows).arg(path);
    if (!result.Note.isEmpty())
        text += QLatin1Char('\n') + result.Note;
    return text;
}

QString ImportSummary(const TImportResult& result, const QString& logPath)
{
    QString text;
    // The first matching outcome gives the opening sentence: cancelled, then error, then stopped,
    // then complete. The lines added after it are independent of that choice, so a cancelled
    // import can still list skipped columns and refused rows.
    if (result.Cancelled)
        text = QProgressDialog::tr("Import cancelled. %1 row(s) read before the cancel were imported.").arg(result.Rows);
    else if (!result.Error.isEmpty())
        text = result.Rows > 0
            ? QProgressDialog::tr("Import ended by an error after %1 row(s):\n%2").arg(result.Rows).arg(result.Error)
            : QProgressDialog::tr("Nothing imported:\n%1").arg(result.Error);
    else if (result.Stopped)
        text = QProgressDialog::tr("Import stopped at a refused row after %1 row(s).").arg(result.Rows);
    else
        text = QProgressDialog::tr("%1 row(s) imported.").arg(result.Rows);
    if (!result.Unmapped.isEmpty())
        text += QLatin1Char('\n') +
            QProgressDialog::tr("Columns not in the table, skipped: %1").arg(result.Unmapped.join(QStringLiteral(", ")));
    // For a file of 260 columns whose last five are listed in PastLimit, this reads "Only the
    // first 255 columns" and "the 5 after them", followed by the names. These go in last, as they
    // come from the file and may hold a percent sign.
    if (!result.PastLimit.isEmpty())
        text += QLatin1Char('\n') +
            QProgressDialog::tr("Only the first %1 columns of the file are imported; the %2 after them were not: %3")
                .arg(DataTransfer::MaxColumns)
                .arg(result.PastLimit.size())
                .arg(result.PastLimit.join(QStringLiteral(", ")));
    if (result.Refused > 0) {
        text += QLatin1Char('\n') + QProgressDialog::tr("%1 row(s) refused; the first: %2").arg(result.Refused).arg(result.FirstRefusal);
        // `logPath` should be the ErrorLog the import ran with, as the text sends the user there;
        // an empty path leaves the sentence out.
        if (!logPath.isEmpty())
            text += QLatin1Char('\n') + QProgressDialog::tr("Every refused row is listed in %1.").arg(logPath);
    }
    return text;
}

void ShowExportResult(QWidget* parent, const TExportResult& result, const QString& path)
{
    if (result.Ok())
        QMessageBox::information(parent, QProgressDialog::tr("Export"), ExportSummary(result, path));
    else if (result.Cancelled)
        QMessageBox::information(parent, QProgressDialog::tr("Export"), ExportSummary(result, path));
    else
        ShowErrorReport(ExportSummary(result, path));
}

void ShowImportResult(QWidget* parent, const TImportResult& result, const QString& logPath)
{
    // One refused row is enough for the error dialog, even if the others went in. Skipped columns
    // are not, and neither is a cancel with nothing refused: the summary mentions them in the
    // information box.
    if (result.Error.isEmpty() && result.Refused == 0)
        QMessageBox::information(parent, QProgressDialog::tr("Import"), ImportSummary(result, logPath));
    else
        ShowErrorReport(ImportSummary(result, logPath));
}

} // namespace DataTransferRun
