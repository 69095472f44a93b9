/*
 * Carries out edits on grid rows by pairing the model, which shows the values, with the row
 * editor, which writes them to the server. An existing row collects its changes in m_pending,
 * while m_held keeps the server's values for the same columns until the row is posted or
 * cancelled. The new row bypasses both maps and is inserted whole. Errors travel back as text, and
 * an empty string means success.
 */
#include "data/GridRowActions.h"

#include "data/GridClipbrdcx.h"
#include "data/GridModel.h"

#include <QCoreApplication>

namespace {
// Texts are looked up under this context name, so changing it would lose their existing
// translations.
QString tr(const char* text) { return QCoreApplication::translate("TframeData", text); }
} // namespace

QString TGridRowActions::writeCell(int row, int column, const QVariant& value)
{
    const QModelIndex index = m_model.index(row, column);
    if (!index.isValid())
        return tr("The record is not in the grid.");
    if (!(m_model.flags(index) & Qt::ItemIsEditable)) {
        const QString why = reason();
        return why.isEmpty() ? tr("The cell cannot be changed.") : tr("Read-only: ") + why;
    }
    // A refused setData still counts as success when the cell already shows the requested text.
    if (m_model.setData(index, value, Qt::EditRole) || m_model.displayText(row, column) == value.toString())
        return QString();
    return tr("The cell was not changed.");
}

QString TGridRowActions::changeCell(int row, int column, const QVariant& value)
{
    const QModelIndex index = m_model.index(row, column);
    if (!index.isValid() || row >= m_model.rowCount())
        return tr("The record is not in the grid.");
    // The new row has no server values to hold, so it never enters edit state here.
    if (m_model.isNewRow(row))
        return writeCell(row, column, value);
    if (row >= m_model.loadedRows() || m_model.isDeleted(row))
        return tr("The record is not in the grid.");
    if (!(m_model.flags(index) & Qt::ItemIsEditable)) {
        const QString why = reason();
        return why.isEmpty() ? tr("The cell cannot be changed.") : tr("Read-only: ") + why;
    }
    if (m_editRow >= 0 && m_editRow != row) {
        // Leaving a row posts its changes, as moving to another record does.
        const QString error = postEdit();
        if (!error.isEmpty())
            return error;
    }
    // Only the first change of a column records the held value. A cell holding 5 that is changed
    // to 6 and then 7 keeps 5 as held and 7 as pending.
    if (!m_held.contains(column)) {
        Held held;
        const char* bytes = nullptr;
        qsizetype length = 0;
        held.isNull = m_model.isNull(row, column);
        if (!held.isNull && m_model.raw(row, column, &bytes, &length))
            held.bytes = QByteArray(bytes, length);
        m_held.insert(column, held);
    }
    m_editRow = row;
    m_pending.insert(column, value);
    m_model.storeEdited(index, value);
    return QString();
}

QString TGridRowActions::postEdit()
{
    if (m_editRow < 0)
        return QString();
    const QString why = reason();
    if (!why.isEmpty())
        return why;
    const int row = m_editRow;
    // The row is found by the values the server holds: the cells show them while it is written.
    for (auto it = m_held.cbegin(); it != m_held.cend(); ++it)
        m_model.storeEdited(m_model.index(row, it.key()), heldValue(it.value()));
    QString error;
    // keys() returns a copy, so entries can be removed inside the loop. Each column is a separate
    // update: if columns 1, 2 and 3 wait and 2 fails, 1 stays written while 2 and 3 stay pending.
    for (const int column : m_pending.keys()) {
        const QVariant value = m_pending.value(column);
        error = m_editor.updateValue(m_session, m_model, row, column, value);
        if (!error.isEmpty())
            break;
        // The new value must be in the model before the next column is written, because this
        // column may belong to the key that finds the row.
        m_model.storeEdited(m_model.index(row, column), value);
        m_pending.remove(column);
        m_held.remove(column);
    }
    if (!error.isEmpty()) {
        // What was not written stays shown and pending, to be corrected, posted or cancelled.
        for (auto it = m_pending.cbegin(); it != m_pending.cend(); ++it)
            m_model.storeEdited(m_model.index(row, it.key()), it.value());
        return error;
    }
    m_editRow = -1;
    return QString();
}

void TGridRowActions::cancelEdit()
{
    if (m_editRow < 0)
        return;
    for (auto it = m_held.cbegin(); it != m_held.cend(); ++it)
        m_model.storeEdited(m_model.index(m_editRow, it.key()), heldValue(it.value()));
    m_pending.clear();
    m_held.clear();
    m_editRow = -1;
}

QString TGridRowActions::cellText(int row, int column) const
{
    return m_model.isNull(row, column) ? QString() : m_model.displayText(row, column);
}

QString TGridRowActions::rowsText(const QList<int>& columns, const QList<int>& rows) const
{
    return TGridClipbrdcx::RowsText(m_model, columns, rows);
}

int TGridRowActions::beginNewRow()
{
    int row = m_model.newRowIndex();
    if (row < 0) {
        row = m_model.beginNewRow();
        // Doubt about an earlier write belongs to one new row, so it is cleared only when a fresh
        // one starts.
        m_newRowUncertain = false;
    }
    return row;
}

TGridRowEditor::InsertResult TGridRowActions::postNewRow(bool force)
{
    TGridRowEditor::InsertResult result;
    if (!m_model.hasNewRow()) {
        result.error = tr("There is no new row.");
        return result;
    }
    result.error = reason();
    if (!result.error.isEmpty())
        return result;
    // Forcing also passes the row as uncertain, so a lookup by key still comes first wherever the
    // key is known.
    result = m_editor.insertRow(m_session, m_model.newRowValues(), m_newRowUncertain || force, force);
    m_newRowUncertain = result.uncertain;
    if (result.error.isEmpty() && !result.keyUnknown) {
        m_newRowUncertain = false;
        // The row may be null here when it was written but could not be read back.
        m_model.postNewRow(result.row);
    }
    return result;
}

void TGridRowActions::cancelNewRow()
{
    m_newRowUncertain = false;
    m_model.cancelNewRow();
}

QString TGridRowActions::deleteRow(int row)
{
    if (row == m_editRow)
        cancelEdit();  // the row is found by what the server holds
    if (m_model.isNewRow(row)) {
        cancelNewRow();
        return QString();
    }
    if (m_model.isDeleted(row))
        return QString();
    const QString why = reason();
    if (!why.isEmpty())
        return why;
    const QString error = m_editor.deleteRow(m_session, m_model, row);
    if (error.isEmpty())
        m_model.markDeleted(row);
    return error;
}

void TGridRowActions::reset()
{
    m_newRowUncertain = false;
    m_pending.clear();
    m_held.clear();
    // Unlike cancelEdit, no cell is restored: the row numbers may no longer fit the model's rows.
    m_editRow = -1;
}
