#include "data/GridRowActions.h"

#include "data/GridClipbrdcx.h"
#include "data/GridModel.h"

#include <QCoreApplication>

namespace {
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
    if (m_model.setData(index, value, Qt::EditRole) || m_model.displayText(row, column) == value.toString())
        return QString();
    return tr("The cell was not changed.");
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
    result = m_editor.insertRow(m_session, m_model.newRowValues(), m_newRowUncertain || force, force);
    m_newRowUncertain = result.uncertain;
    if (result.error.isEmpty() && !result.keyUnknown) {
        m_newRowUncertain = false;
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

void TGridRowActions::reset() { m_newRowUncertain = false; }
