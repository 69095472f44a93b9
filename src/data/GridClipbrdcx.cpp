/*
 * Turns the selected rows of a grid into tab-separated text for the clipboard and deletes rows
 * through callbacks supplied by the owner. The public operations first call check(), which throws
 * EGridClipbrd, and then hold a Busy object that keeps the status and wait cursor for their
 * duration. Selection may be by cell, and selectedRows() reduces it to row numbers that Copy() and
 * Delete() share. Cut() is those two in sequence, so the text is on the clipboard before the
 * delete question is asked.
 */
#include "data/GridClipbrdcx.h"

#include "data/CsvText.h"
#include "data/DataImport.h"
#include "data/DataTransfer.h"
#include "data/GridModel.h"

#include <QApplication>
#include <QClipboard>
#include <QItemSelectionModel>
#include <QTableView>
#include <algorithm>

namespace {

/// Sets the status and the wait cursor for one operation; both are restored on every exit.
class Busy {
public:
    Busy(tGridClipbrdStatus& status, tGridClipbrdStatus now) : m_status(status)
    {
        m_status = now;
        QApplication::setOverrideCursor(Qt::WaitCursor);
    }
    ~Busy()
    {
        // Qt stacks override cursors, so each set needs exactly one restore.
        QApplication::restoreOverrideCursor();
        // The status goes to gcsInactive, not to its earlier value; within Cut() it is therefore
        // inactive between the copy and the delete.
        m_status = gcsInactive;
    }
    // A copy would restore the cursor a second time in its destructor.
    Busy(const Busy&) = delete;
    Busy& operator=(const Busy&) = delete;

private:
    tGridClipbrdStatus& m_status;
};

// Passes the NULL text along so that a real value spelled the same way gets quoted. Real NULLs
// must not come through here; RowsText() writes them itself.
void appendCell(QByteArray& out, const QString& text)
{
    CsvText::AppendField(out, text.toUtf8(), '\t', DataTransfer::NullText.toUtf8());
}

} // namespace

TGridClipbrdcx::TGridClipbrdcx(QObject* parent) : QObject(parent) {}

TGridModel* TGridClipbrdcx::model() const
{
    return m_grid ? qobject_cast<TGridModel*>(m_grid->model()) : nullptr;
}

bool TGridClipbrdcx::IsDBGridReady() const
{
    const TGridModel* m = model();
    return m && m->columns() && m->columns()->count() > 0;
}

// The readiness test comes first because it also establishes that m_grid is not null, which the
// selection mode test relies on.
void TGridClipbrdcx::check() const
{
    if (!IsDBGridReady())
        throw EGridClipbrd(tr("Grid not ready"));
    const auto mode = m_grid->selectionMode();
    if (mode != QAbstractItemView::ExtendedSelection && mode != QAbstractItemView::MultiSelection)
        throw EGridClipbrd(tr("Grid must support multiline selection"));
}

QList<int> TGridClipbrdcx::selectedRows() const
{
    QList<int> rows;
    const TGridModel* m = model();
    if (!m || !m_grid->selectionModel())
        return rows;
    // The selection lists cells, so a row appears once per selected cell. A new row is tested
    // separately because its number need not be below loadedRows().
    for (const QModelIndex& index : m_grid->selectionModel()->selectedIndexes())
        if (index.row() < m->loadedRows() || m->isNewRow(index.row()))
            rows << index.row();
    // unique() removes only neighbouring duplicates, hence the sort: 3, 1, 3, 1 becomes 1, 1, 3, 3
    // and then 1, 3. Delete() also relies on the ascending order.
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

QList<int> TGridClipbrdcx::textColumns() const
{
    QList<int> columns;
    const TGridModel* m = model();
    if (!m || !m->columns())
        return columns;
    for (int col = 0; col < m->columns()->count(); ++col) {
        const TFieldType type = m->columns()->descs[size_t(col)].DataType;
        if (type == ftBlob || type == ftMemo || m_grid->isColumnHidden(col))
            continue;
        columns << col;
    }
    return columns;
}

QString TGridClipbrdcx::RowsText(const TGridModel& model, const QList<int>& columns, const QList<int>& rows)
{
    const QByteArray nullText = DataTransfer::NullText.toUtf8();
    QByteArray out;
    for (int i = 0; i < columns.size(); ++i) {
        if (i > 0)
            out += '\t';
        appendCell(out, model.headerData(columns[i], Qt::Horizontal, Qt::DisplayRole).toString());
    }
    for (int row : rows) {
        // The line break goes before each row, so the text has none at its end, and with no rows
        // it is the header alone. Columns id and name with one row 7, NULL give "id", TAB, "name",
        // CR LF, "7", TAB and the NULL text.
        out += "\r\n";
        for (int i = 0; i < columns.size(); ++i) {
            if (i > 0)
                out += '\t';
            if (model.isNull(row, columns[i]))
                out += nullText;
            else
                appendCell(out, model.fullText(row, columns[i]));
        }
    }
    return QString::fromUtf8(out);
}

// Must change together with RowsText(): a different delimiter or quoting there would make copied
// rows unreadable here.
TImportOptions TGridClipbrdcx::PasteOptions()
{
    TImportOptions o;
    o.Format = TDataFormat::Csv;  // quoted values, as RowsText writes them
    o.Delimiter = QLatin1Char('\t');
    o.Encoding = QStringLiteral("UTF-8");
    return o;
}

int TGridClipbrdcx::Copy()
{
    check();
    // The current status is read before Busy replaces it, so a copy started by Cut() keeps
    // reporting gcsCutting.
    Busy busy(m_status, m_status == gcsCutting ? gcsCutting : gcsCopying);
    // The current row counts as selected.
    const QModelIndex current = m_grid->currentIndex();
    // Selecting this one cell is enough, as selectedRows() takes a row from any of its cells. The
    // selection stays changed, so the Delete() that follows in Cut() works on the same rows.
    if (current.isValid() && !m_grid->selectionModel()->isRowSelected(current.row(), QModelIndex())
        && !m_grid->selectionModel()->isSelected(current))
        m_grid->selectionModel()->select(current, QItemSelectionModel::Select);
    QApplication::clipboard()->setText(RowsText(*model(), textColumns(), selectedRows()));
    return 0;
}

int TGridClipbrdcx::Cut()
{
    check();
    m_status = gcsCutting;
    try {
        Copy();
    } catch (...) {
        // An exception raised before Copy() has its Busy object would otherwise leave the status
        // at gcsCutting.
        m_status = gcsInactive;
        throw;
    }
    return Delete();
}

int TGridClipbrdcx::Delete()
{
    check();
    Busy busy(m_status, gcsDeleting);
    TGridModel* m = model();
    QList<int> rows = selectedRows();
    // Rows already marked deleted are dropped first, so the number in the question matches the
    // rows that will be tried.
    rows.removeIf([m](int row) { return m->isDeleted(row); });
    if (m->rowCount() == 0 || rows.isEmpty())
        return 0;
    QApplication::restoreOverrideCursor();  // no wait cursor over the question
    // Without a ConfirmDelete callback the answer counts as No and nothing is deleted.
    const bool yes = ConfirmDelete && ConfirmDelete(tr("%1 record(s) will be deleted. Continue?").arg(rows.size()));
    QApplication::setOverrideCursor(Qt::WaitCursor);
    if (!yes)
        return 0;
    int deleted = 0;
    // From the last row up, so that a dropped new row does not move the others.
    for (auto it = rows.crbegin(); it != rows.crend(); ++it) {
        const QString error = DeleteRow ? DeleteRow(*it) : tr("Rows cannot be deleted here.");
        if (!error.isEmpty()) {
            if (ShowError) {
                QApplication::restoreOverrideCursor();
                ShowError(error);
                QApplication::setOverrideCursor(Qt::WaitCursor);
            }
            // Rows deleted before the error stay deleted and are counted in the result.
            break;
        }
        ++deleted;
    }
    m_grid->selectionModel()->clearSelection();
    return deleted;
}

int TGridClipbrdcx::SelectAll()
{
    check();
    Busy busy(m_status, gcsSelectingAll);
    m_grid->selectionModel()->clearSelection();
    const TGridModel* m = model();
    // Counts loaded rows and a pending new row, the same rows selectedRows() accepts, while the
    // selection itself runs to the model's last row.
    const int rows = m->loadedRows() + (m->hasNewRow() ? 1 : 0);
    if (rows > 0 && m->columnCount() > 0)
        m_grid->selectionModel()->select(QItemSelection(m->index(0, 0), m->index(m->rowCount() - 1, m->columnCount() - 1)),
                                         QItemSelectionModel::Select);
    return rows;
}
