#include "data/GridClipbrdcx.h"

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
        QApplication::restoreOverrideCursor();
        m_status = gcsInactive;
    }
    Busy(const Busy&) = delete;
    Busy& operator=(const Busy&) = delete;

private:
    tGridClipbrdStatus& m_status;
};

QString cellText(const QString& text)
{
    if (!text.contains(QLatin1Char('\t')) && !text.contains(QLatin1Char('\r')) && !text.contains(QLatin1Char('\n'))
        && !text.contains(QLatin1Char('"')))
        return text;
    QString quoted = text;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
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
    for (const QModelIndex& index : m_grid->selectionModel()->selectedIndexes())
        if (index.row() < m->loadedRows() || m->isNewRow(index.row()))
            rows << index.row();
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
    QStringList lines;
    QStringList header;
    for (int col : columns)
        header << cellText(model.headerData(col, Qt::Horizontal, Qt::DisplayRole).toString());
    lines << header.join(QLatin1Char('\t'));
    for (int row : rows) {
        QStringList values;
        for (int col : columns)
            values << (model.isNull(row, col) ? QString() : cellText(model.displayText(row, col)));
        lines << values.join(QLatin1Char('\t'));
    }
    return lines.join(QStringLiteral("\r\n"));
}

int TGridClipbrdcx::Copy()
{
    check();
    Busy busy(m_status, m_status == gcsCutting ? gcsCutting : gcsCopying);
    // The current row counts as selected.
    const QModelIndex current = m_grid->currentIndex();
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
    rows.removeIf([m](int row) { return m->isDeleted(row); });
    if (m->rowCount() == 0 || rows.isEmpty())
        return 0;
    QApplication::restoreOverrideCursor();  // no wait cursor over the question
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
    const int rows = m->loadedRows() + (m->hasNewRow() ? 1 : 0);
    if (rows > 0 && m->columnCount() > 0)
        m_grid->selectionModel()->select(QItemSelection(m->index(0, 0), m->index(m->rowCount() - 1, m->columnCount() - 1)),
                                         QItemSelectionModel::Select);
    return rows;
}
