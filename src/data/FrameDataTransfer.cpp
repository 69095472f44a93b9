/*
 * Gives a data frame its export and import actions and carries them out when triggered. Exports
 * first complete the grid's rows through gridRows and pass them to DataTransferRun, directly or by
 * way of a dialog. Imports first settle the target table through gridTable and afterwards call
 * ExecSQL on the frame if the import reports a change. Handlers ask the frame for its state at the
 * moment of the click. The actions are created under fixed object names, by which the update
 * function later finds them.
 */
#include "data/FrameDataTransfer.h"

#include "data/DataTransferRun.h"
#include "data/FormDataExport.h"
#include "data/FormDataImport.h"
#include "data/FrameData.h"
#include "data/GridClipbrdcx.h"
#include "data/GridModel.h"
#include "driver/MyConnection.h"
#include "session/ErrorReport.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QIcon>
#include <QMenu>
#include <QProgressDialog>
#include <QStyle>
#include <QToolBar>
#include <QTimer>
#include <QToolButton>

namespace {

// One quick export. The caption serves both as menu text and as title of the save dialog, and the
// format has to agree with the extensions in proposed and filter.
struct QuickExport {
    const char* name;
    const char* caption;
    TDataFormat format;
    const char* proposed;
    const char* filter;
};

// The loop in SetupDataTransferActions turns each row into an action and a menu entry, in this
// order.
const QuickExport QuickExports[] = {
    {"actExpExcel", "Export custom grid to Excel", TDataFormat::Xlsx, "MyGridExp.xlsx", "Excel Workbook (*.xlsx)"},
    {"actExpHTML", "Export custom grid to HTML", TDataFormat::Html, "MyGridExp.html", "HTML File (*.html *.htm)"},
    {"actExpXML", "Export custom grid to XML", TDataFormat::Xml, "DocXML.xml", "XML File (*.xml)"},
    {"actExpText", "Export custom grid to Text", TDataFormat::Text, "MyGridExp.txt", "Text File (*.txt)"},
};

// The frame owns the action. The object name is the key UpdateDataTransferActions looks up, so
// renaming an import action here means renaming it there.
QAction* addAction(TframeData* frame, const QString& name, const QString& caption)
{
    auto* a = new QAction(caption, frame);
    a->setObjectName(name);
    frame->addAction(a);
    return a;
}

// The rows the grid holds, read on to the end of the result through the grid's own data set
// (never by running its statement again); false (with a message) when there are none or the
// user cancelled the reading.
bool gridRows(TframeData* frame, TExportRows* rows)
{
    TGridModel* model = frame->model();
    // The test is on columns, not rows: a result with columns but zero rows passes.
    if (!model || !model->columns() || model->columns()->count() == 0) {
        ShowErrorReport(TframeData::tr("There are no rows to export: run a statement first."));
        return false;
    }
    if (!model->atEnd()) {
        // Minimum and maximum of 0 give a busy bar, as the total is unknown until the last row is
        // read.
        QProgressDialog dialog(TframeData::tr("Reading the rest of the rows..."), TframeData::tr("Cancel"), 0, 0,
                               frame);
        dialog.setObjectName(QStringLiteral("dlgReadRows"));
        dialog.setWindowTitle(TframeData::tr("Export"));
        dialog.setWindowModality(Qt::WindowModal);
        // A read that ends within 400 ms shows no dialog.
        dialog.setMinimumDuration(400);
        dialog.setAutoClose(false);
        dialog.setAutoReset(false);
        QEventLoop loop;
        bool cancelled = false;
        QString failure;
        // Remembered before reading starts. If the model reports another value later, its rows are
        // no longer those the export was asked for, so the wait ends and nothing is exported.
        const quint64 generation = model->generation();
        QTimer tick;
        tick.setInterval(50);
        // Polls every 50 ms for the endings that are not signalled to the loop: the last row
        // reached, the frame no longer running, or the generation changed.
        QObject::connect(&tick, &QTimer::timeout, &loop, [&] {
            dialog.setLabelText(TframeData::tr("Reading the rest of the rows... %1 read").arg(model->loadedRows()));
            if (model->atEnd() || !frame->isRunning() || model->generation() != generation)
                loop.quit();
        });
        const auto failed = QObject::connect(frame, &TframeData::failed, &loop,
                                             [&](int, const QString& message, qint64) {
                                                 failure = message.isEmpty() ? TframeData::tr("The reading stopped.")
                                                                             : message;
                                                 loop.quit();
                                             });
        QObject::connect(&dialog, &QProgressDialog::canceled, &loop, [&] {
            cancelled = true;
            loop.quit();
        });
        // The handlers are connected before this call, so a failure raised inside it is still
        // recorded. A quit before exec has no effect, but the first tick then ends the wait if the
        // frame has stopped running.
        frame->fetchAll();
        tick.start();
        loop.exec(QEventLoop::AllEvents);
        tick.stop();
        // Cut before stop() below, so that a failure signalled because of the cancelling no longer
        // reaches the captured locals.
        QObject::disconnect(failed);
        dialog.reset();
        dialog.hide();
        // Cancelling is tested first and returns without an error message, since the user asked
        // for it.
        if (cancelled) {
            frame->stop();  // the rows read so far stay in the grid
            return false;
        }
        // Leaving the loop does not prove success, so the end, the failure text and the generation
        // are checked again. If the frame merely stopped early, failure is empty and the message
        // has no detail line.
        if (!model->atEnd() || !failure.isEmpty() || model->generation() != generation) {
            ShowErrorReport(TframeData::tr("The rest of the rows could not be read; nothing was exported.\n%1")
                                .arg(failure));
            return false;
        }
    }
    // The export gets its own copy of the column list and so does not depend on the model keeping
    // its own.
    rows->Columns = TGridColumnsPtr(new TGridColumns(*model->columns()));
    rows->Blocks = model->heldBlocks();
    return true;
}

// The table the grid shows, for the imports; false (with a message) when it shows none.
bool gridTable(TframeData* frame, QString* database, QString* table)
{
    // The order matters: the connection is tested first, and the name is split into the two
    // outputs only when it is not empty. Callers dereference frame->connection() on the strength
    // of a true result.
    if (!frame->connection() || !frame->DIsTableView() || frame->DTABLENAME().isEmpty() ||
        !ImportMapping::SplitQualifiedName(frame->DTABLENAME(), database, table)) {
        ShowErrorReport(TframeData::tr("Rows can only be imported into the grid of a table."));
        return false;
    }
    // A table name without a database part takes the connection's database.
    if (database->isEmpty())
        *database = frame->connection()->Database();
    return true;
}

// Only the row count is tested, so an import that stopped with an error after some rows still
// refreshes the grid, while one with 0 rows leaves it alone.
void afterImport(TframeData* frame, const TImportResult& result)
{
    if (result.Rows > 0 && frame->DIsTableView())
        frame->ExecSQL();
}

} // namespace

// Each action is looked up by name and tested for null, so a call before the actions exist does
// nothing to them.
void UpdateDataTransferActions(TframeData* frame)
{
    const bool offered = DataTransfer::OffersRowImports(frame->DIsTableView(), frame->DReadOnly());
    // Menu items that cannot work are not listed; the toolbar button stays in its place, greyed.
    for (const char* name : {"actImpCSV", "actPasteRowToGrid"})
        if (QAction* a = frame->action(QLatin1String(name))) {
            a->setVisible(offered);
            a->setEnabled(offered);
        }
    if (QAction* a = frame->action(QStringLiteral("actImport")))
        a->setEnabled(offered);
}

// The frame is the context object of each connection, so the handlers are dropped together with it
// and their captured pointer does not outlive it.
void SetupDataTransferActions(TframeData* frame, QToolBar* toolbar)
{
    QStyle* style = frame->style();
    QAction* actExportData = addAction(frame, QStringLiteral("actExportData"), TframeData::tr("Export Data"));
    actExportData->setIcon(QIcon::fromTheme(QStringLiteral("document-export"), style->standardIcon(QStyle::SP_ArrowUp)));
    QAction* actImport = addAction(frame, QStringLiteral("actImport"), TframeData::tr("Import Data"));
    actImport->setIcon(QIcon::fromTheme(QStringLiteral("document-import"), style->standardIcon(QStyle::SP_DialogOpenButton)));
    QAction* actImpCSV = addAction(frame, QStringLiteral("actImpCSV"), TframeData::tr("Import records from CSV"));
    QAction* actPasteRowToGrid = addAction(frame, QStringLiteral("actPasteRowToGrid"), TframeData::tr("Paste rows to grid"));

    QObject::connect(actExportData, &QAction::triggered, frame, [frame] {
        TExportRows rows;
        if (!gridRows(frame, &rows))
            return;
        const TMyConnection* session = frame->connection();
        // The callback holds the rows by value, so each export started from the dialog works on
        // the same rows without reading the grid again.
        TformDataExport dialog(
            frame,
            [session, rows](QWidget* owner, const QString& path, const TExportOptions& options) {
                return DataTransferRun::ExportRows(owner, session, rows, path, options);
            },
            DataTransfer::DefaultDataFile(frame->DExpTable(), QStringLiteral("expfile")), frame->DExpTable());
        dialog.exec();
    });
    QObject::connect(actImport, &QAction::triggered, frame, [frame] {
        QString database, table;
        if (!gridTable(frame, &database, &table))
            return;
        TformDataImport dialog(frame, *frame->connection(), database, table,
                               DataTransfer::DefaultDataFile(frame->DExpTable(), QStringLiteral("impfile")));
        dialog.exec();
        // The dialog runs its own import, so its state flag decides on the refresh here instead of
        // afterImport.
        if (dialog.DImportState())
            frame->ExecSQL();
    });
    QObject::connect(actImpCSV, &QAction::triggered, frame, [frame] {
        QString database, table;
        if (!gridTable(frame, &database, &table))
            return;
        const QString file = QFileDialog::getOpenFileName(
            frame, TframeData::tr("Import records from CSV"), QString(),
            TframeData::tr("CSV files (*.csv);;Text files (*.txt);;All files (*)"));
        // Dismissing the file dialog gives an empty name; that, a missing file and a folder all
        // end quietly.
        if (file.isEmpty() || !QFileInfo(file).isFile())
            return;
        TImportOptions o;
        o.Format = TDataFormat::Csv;
        o.StopOnError = true;
        o.ErrorLog = DataTransfer::ErrorLogPath();
        const TImportResult r = DataTransferRun::Import(frame, *frame->connection(), database, table, file, o);
        DataTransferRun::ShowImportResult(frame, r, o.ErrorLog);
        afterImport(frame, r);
    });
    QObject::connect(actPasteRowToGrid, &QAction::triggered, frame, [frame] {
        // Trimming serves the count only, and the import receives the untrimmed text. A copied
        // "id\n" trims to "id" with 0 line breaks and is ignored; "id\n7\n" keeps 1 and goes on.
        const QString text = QApplication::clipboard()->text();
        // A header line and at least one row.
        if (text.trimmed().count(QLatin1Char('\n')) < 1)
            return;
        QString database, table;
        if (!gridTable(frame, &database, &table))
            return;
        TImportOptions o = TGridClipbrdcx::PasteOptions();
        o.StopOnError = true;
        o.ErrorLog = DataTransfer::ErrorLogPath();
        const TImportResult r = DataTransferRun::ImportText(frame, *frame->connection(), database, table, text, o);
        DataTransferRun::ShowImportResult(frame, r, o.ErrorLog);
        afterImport(frame, r);
    });

    auto* gridOptions = new QMenu(TframeData::tr("Grid options"), frame);
    gridOptions->setObjectName(QStringLiteral("mnuTransfer"));
    for (const QuickExport& q : QuickExports) {
        QAction* a = addAction(frame, QLatin1String(q.name), TframeData::tr(q.caption));
        gridOptions->addAction(a);
        // The table row is captured by value, as the loop's reference is gone by the time of the
        // click; its pointers refer to string literals, which last as long as the program.
        QObject::connect(a, &QAction::triggered, frame, [frame, q] {
            TExportRows rows;
            // Rows are completed before a file name is asked for, so a failed or cancelled read
            // never opens the save dialog.
            if (!gridRows(frame, &rows))
                return;
            const QString file = QFileDialog::getSaveFileName(
                frame, TframeData::tr(q.caption),
                DataTransfer::DefaultDataFile(QLatin1String(q.proposed), QLatin1String(q.proposed)),
                TframeData::tr(q.filter));
            if (file.isEmpty())
                return;  // no name confirmed: no file
            TExportOptions o;
            o.Format = q.format;
            o.TableName = o.Title = frame->DExpTable();
            const TExportResult r = DataTransferRun::ExportRows(frame, frame->connection(), rows, file, o);
            DataTransferRun::ShowExportResult(frame, r, file);
        });
    }
    gridOptions->addSeparator();
    // These are the same action objects the update function hides, so the menu follows it without
    // further code.
    gridOptions->addAction(actImpCSV);
    gridOptions->addAction(actPasteRowToGrid);

    toolbar->addAction(actExportData);
    toolbar->addAction(actImport);
    auto* button = new QToolButton(toolbar);
    button->setObjectName(QStringLiteral("btnTransferOptions"));
    button->setText(TframeData::tr("Export/Import"));
    button->setToolTip(TframeData::tr("Quick exports and imports of the grid"));
    button->setIcon(style->standardIcon(QStyle::SP_FileDialogDetailedView));
    button->setMenu(gridOptions);
    // The button has no action of its own; a click opens the menu at once.
    button->setPopupMode(QToolButton::InstantPopup);
    toolbar->addWidget(button);
}
