#include "data/GridModel.h"

#include <QBrush>
#include <QColor>
#include <QFont>
#include <QPalette>
#include <algorithm>
#include <limits>

TGridModel::TGridModel(QObject* parent) : QAbstractTableModel(parent) {}

void TGridModel::resetTo(const TGridColumnsPtr& columns)
{
    beginResetModel();
    m_columns = columns;
    m_blocks.clear();
    m_starts.clear();
    m_loaded = 0;
    m_placeholders = 0;
    m_atEnd = !columns;
    m_deleted.clear();
    m_edited.clear();
    m_newRow = false;
    m_newValues.clear();
    endResetModel();
}

void TGridModel::reset(quint64 generation)
{
    m_generation = generation;
    resetTo({});
}

void TGridModel::setColumns(quint64 generation, const TGridColumnsPtr& columns)
{
    if (generation == m_generation)
        resetTo(columns);
}

void TGridModel::appendRows(quint64 generation, const TRowBlockPtr& block, bool atEnd)
{
    appendRows(generation, std::vector<TRowBlockPtr>{block}, atEnd);
}

void TGridModel::appendRows(quint64 generation, const std::vector<TRowBlockPtr>& blocks, bool atEnd)
{
    if (generation != m_generation || !m_columns)
        return;  // a late result of an earlier run
    // The blocks go in together: the view hears of one insertion, however many blocks came.
    const int first = m_loaded;
    for (const TRowBlockPtr& block : blocks) {
        if (!block || block->rows <= 0)
            continue;
        m_starts.push_back(m_loaded);
        m_blocks.push_back(block);
        m_loaded += block->rows;
    }
    const int arrived = m_loaded - first;
    const int filled = qMin(arrived, m_placeholders);
    m_placeholders -= filled;
    if (filled > 0)
        emit dataChanged(index(first, 0), index(first + filled - 1, columnCount() - 1));
    if (arrived > filled) {
        // The row count moves only inside the insertion (the new row, if any, stays last).
        m_loaded -= arrived - filled;
        beginInsertRows(QModelIndex(), first + filled, first + arrived - 1);
        m_loaded += arrived - filled;
        endInsertRows();
    }
    if (atEnd)
        endRows();
}

void TGridModel::setRowNumbers(bool on)
{
    m_rowNumbers = on;
    if (rowCount() > 0)
        emit headerDataChanged(Qt::Vertical, 0, rowCount() - 1);
}

const TRowBlock* TGridModel::locate(int row, int* inBlock) const
{
    if (row < 0 || row >= m_loaded)
        return nullptr;
    auto it = std::upper_bound(m_starts.begin(), m_starts.end(), row);
    const size_t i = size_t(it - m_starts.begin()) - 1;
    *inBlock = row - m_starts[i];
    return m_blocks[i].data();
}

bool TGridModel::raw(int row, int col, const char** bytes, qsizetype* length) const
{
    if (!m_edited.isEmpty()) {
        auto it = m_edited.constFind((quint64(row) << 16) | quint64(col));
        if (it != m_edited.constEnd()) {
            if (it->isNull)
                return false;
            *bytes = it->bytes.constData();
            *length = it->bytes.size();
            return true;
        }
    }
    int r = 0;
    const TRowBlock* block = locate(row, &r);
    return block && col >= 0 && col < block->columns && block->raw(r, col, bytes, length);
}

std::vector<TRowBlockPtr> TGridModel::heldBlocks() const
{
    QSet<int> touched = m_deleted;
    for (auto it = m_edited.constBegin(); it != m_edited.constEnd(); ++it)
        touched.insert(int(it.key() >> 16));
    std::vector<TRowBlockPtr> blocks;
    blocks.reserve(m_blocks.size());
    for (size_t i = 0; i < m_blocks.size(); ++i) {
        const TRowBlockPtr& block = m_blocks[i];
        const int first = m_starts[i];
        const int rows = qMin(block->rows, m_loaded - first);
        bool clean = rows == block->rows;
        for (auto it = touched.constBegin(); clean && it != touched.constEnd(); ++it)
            clean = *it < first || *it >= first + rows;
        if (clean) {
            blocks.push_back(block);
            continue;
        }
        auto copy = QSharedPointer<TRowBlock>::create();
        copy->columns = block->columns;
        for (int row = first; row < first + rows; ++row) {
            if (m_deleted.contains(row))
                continue;
            for (int col = 0; col < block->columns; ++col) {
                const char* bytes = nullptr;
                qsizetype length = 0;
                if (raw(row, col, &bytes, &length)) {
                    copy->data.append(bytes, length);
                    copy->ends.push_back(quint32(copy->data.size()));
                } else {
                    copy->ends.push_back(quint32(copy->data.size()) | TRowBlock::NullBit);
                }
            }
            ++copy->rows;
        }
        blocks.push_back(copy);
    }
    return blocks;
}

bool TGridModel::isNull(int row, int col) const
{
    if (isNewRow(row)) {
        auto it = m_newValues.constFind(col);
        return it != m_newValues.constEnd() && it->isNull();
    }
    if (!m_edited.isEmpty()) {
        auto it = m_edited.constFind((quint64(row) << 16) | quint64(col));
        if (it != m_edited.constEnd())
            return it->isNull;
    }
    int r = 0;
    const TRowBlock* block = locate(row, &r);
    return block && block->isNull(r, col);
}

QString TGridModel::displayText(int row, int col) const
{
    if (isNewRow(row)) {
        auto it = m_newValues.constFind(col);
        if (it == m_newValues.constEnd())
            return QString();
        return it->isNull() ? m_nullText : it->toString();
    }
    const char* bytes = nullptr;
    qsizetype length = 0;
    if (!m_columns || !raw(row, col, &bytes, &length))
        return isNull(row, col) ? m_nullText : QString();
    return GridDisplayText(m_columns->descs[size_t(col)], m_columns->charsets[size_t(col)], bytes,
                           length);
}

QString TGridModel::fullText(int row, int col) const
{
    if (isNewRow(row)) {
        auto it = m_newValues.constFind(col);
        return it == m_newValues.constEnd() || it->isNull() ? QString() : it->toString();
    }
    const char* bytes = nullptr;
    qsizetype length = 0;
    if (!m_columns || !raw(row, col, &bytes, &length))
        return QString();
    return GridDisplayText(m_columns->descs[size_t(col)], m_columns->charsets[size_t(col)], bytes, length,
                           std::numeric_limits<int>::max() / 2);
}

qint64 TGridModel::memoryUsed() const
{
    qint64 total = qint64(m_blocks.capacity() * sizeof(TRowBlockPtr) + m_starts.capacity() * sizeof(int));
    for (const TRowBlockPtr& block : m_blocks)
        total += block->memoryUsed() + qint64(sizeof(TRowBlock));
    return total;
}

int TGridModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_loaded + m_placeholders + (m_newRow ? 1 : 0);
}

int TGridModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() || !m_columns ? 0 : m_columns->count();
}

QVariant TGridModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || !m_columns)
        return QVariant();
    const int row = index.row();
    const int col = index.column();
    if (isNewRow(row)) {
        switch (role) {
        case Qt::DisplayRole:
            return displayText(row, col);
        case Qt::EditRole: {
            auto it = m_newValues.constFind(col);
            return it == m_newValues.constEnd() ? QVariant() : *it;
        }
        case Qt::ForegroundRole:
            if (isNull(row, col))
                return QBrush(QPalette().color(QPalette::Disabled, QPalette::Text));
            return QVariant();
        case IsNullRole:
            return isNull(row, col);
        case PlaceholderRole:
            return false;
        default:
            return QVariant();
        }
    }
    const bool placeholder = row >= m_loaded;
    switch (role) {
    case Qt::DisplayRole:
        if (placeholder)
            return QStringLiteral("\u2026");
        return displayText(row, col);
    case Qt::ToolTipRole:
        if (!m_cellHints || placeholder)
            return QVariant();
        return displayText(row, col);
    case Qt::EditRole:
        if (placeholder || isNull(row, col))
            return QVariant();
        return displayText(row, col);
    case Qt::FontRole:
        if (m_deleted.contains(row)) {
            QFont font;
            font.setStrikeOut(true);
            return font;
        }
        return QVariant();
    case Qt::ForegroundRole:
        if (placeholder || isNull(row, col) || m_deleted.contains(row))
            return QBrush(QPalette().color(QPalette::Disabled, QPalette::Text));
        return QVariant();
    case Qt::TextAlignmentRole:
        if (m_columns->descs[size_t(col)].IsNumeric())
            return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
        return QVariant();
    case IsNullRole:
        return !placeholder && isNull(row, col);
    case PlaceholderRole:
        return placeholder;
    case RawBytesRole: {
        const char* bytes = nullptr;
        qsizetype length = 0;
        if (raw(row, col, &bytes, &length))
            return QByteArray(bytes, length);
        return QVariant();
    }
    default:
        return QVariant();
    }
}

QVariant TGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    if (orientation == Qt::Horizontal) {
        if (m_columns && section >= 0 && section < m_columns->count())
            return m_columns->descs[size_t(section)].Name;
        return QVariant();
    }
    if (isNewRow(section))
        return QStringLiteral("*");
    return m_rowNumbers ? QVariant(section) : QVariant();
}

void TGridModel::endRows()
{
    m_atEnd = true;
    if (m_placeholders > 0) {
        beginRemoveRows(QModelIndex(), m_loaded, m_loaded + m_placeholders - 1);
        m_placeholders = 0;
        endRemoveRows();
    }
}

void TGridModel::markDeleted(int row)
{
    m_deleted.insert(row);
    emit dataChanged(index(row, 0), index(row, columnCount() - 1));
}

Qt::ItemFlags TGridModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (m_editable && index.isValid() && isNewRow(index.row()) && m_columns
        && !m_columns->descs[size_t(index.column())].IsBinary())
        return f | Qt::ItemIsEditable;
    if (m_editable && index.isValid() && index.row() < m_loaded && !m_deleted.contains(index.row())
        && m_columns && !m_columns->descs[size_t(index.column())].IsBinary())
        f |= Qt::ItemIsEditable;
    return f;
}

bool TGridModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable))
        return false;
    if (isNewRow(index.row())) {
        // Kept in the grid until the row is posted.
        m_newValues.insert(index.column(), value.isNull() ? QVariant() : QVariant(value.toString()));
        emit dataChanged(index, index);
        return true;
    }
    if (!value.isNull() && value.toString() == displayText(index.row(), index.column()))
        return false;  // unchanged
    bool ok = false;
    emit editRequested(index.row(), index.column(), value, &ok);
    if (!ok)
        return false;
    storeEdited(index, value);
    return true;
}

void TGridModel::storeEdited(const QModelIndex& index, const QVariant& value)
{
    // Bytes are kept as they are (a BLOB); text as UTF-8.
    const QByteArray bytes = value.typeId() == QMetaType::QByteArray ? value.toByteArray() : value.toString().toUtf8();
    m_edited.insert((quint64(index.row()) << 16) | quint64(index.column()), Edited{value.isNull(), bytes});
    emit dataChanged(index, index);
}

bool TGridModel::canFetchMore(const QModelIndex& parent) const
{
    return !parent.isValid() && m_columns && !m_atEnd && m_placeholders == 0;
}

void TGridModel::fetchMore(const QModelIndex& parent)
{
    if (!canFetchMore(parent))
        return;
    // Rows asked for show as placeholders at once; the request goes to the worker.
    beginInsertRows(QModelIndex(), m_loaded, m_loaded + m_blockSize - 1);
    m_placeholders = m_blockSize;
    endInsertRows();
    emit fetchRequested(m_generation, m_blockSize);
}

void TGridModel::sort(int column, Qt::SortOrder order)
{
    emit sortRequested(column, order);
}

int TGridModel::beginNewRow()
{
    if (m_newRow || !m_columns || m_columns->count() == 0)
        return -1;
    const int row = m_loaded + m_placeholders;
    beginInsertRows(QModelIndex(), row, row);
    m_newRow = true;
    m_newValues.clear();
    endInsertRows();
    return row;
}

void TGridModel::cancelNewRow()
{
    if (!m_newRow)
        return;
    const int row = newRowIndex();
    beginRemoveRows(QModelIndex(), row, row);
    m_newRow = false;
    m_newValues.clear();
    endRemoveRows();
}

void TGridModel::postNewRow(const TRowBlockPtr& block)
{
    if (!m_newRow)
        return;
    TRowBlockPtr row = block;
    if (!row || row->rows < 1) {
        // The server's row could not be read back: the typed values stand for it.
        auto typed = QSharedPointer<TRowBlock>::create();
        typed->columns = m_columns->count();
        typed->rows = 1;
        for (int col = 0; col < typed->columns; ++col) {
            const QVariant v = m_newValues.value(col, QString());
            if (v.isNull()) {
                typed->ends.push_back(quint32(typed->data.size()) | TRowBlock::NullBit);
            } else {
                typed->data.append(v.toString().toUtf8());
                typed->ends.push_back(quint32(typed->data.size()));
            }
        }
        row = typed;
    }
    if (m_placeholders == 0) {
        // The row keeps its place: only its values change.
        m_newRow = false;
        m_newValues.clear();
        m_starts.push_back(m_loaded);
        m_blocks.push_back(row);
        ++m_loaded;
        emit dataChanged(index(m_loaded - 1, 0), index(m_loaded - 1, columnCount() - 1));
        emit headerDataChanged(Qt::Vertical, m_loaded - 1, m_loaded - 1);
        return;
    }
    cancelNewRow();
    beginInsertRows(QModelIndex(), m_loaded, m_loaded);
    m_starts.push_back(m_loaded);
    m_blocks.push_back(row);
    ++m_loaded;
    endInsertRows();
}
