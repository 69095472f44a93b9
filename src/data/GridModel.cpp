#include "data/GridModel.h"

#include <QBrush>
#include <QColor>
#include <QFont>
#include <QPalette>
#include <algorithm>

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
    if (generation != m_generation || !m_columns)
        return;  // a late result of an earlier run
    const int arrived = block ? block->rows : 0;
    if (arrived > 0) {
        m_starts.push_back(m_loaded);
        m_blocks.push_back(block);
    }
    const int first = m_loaded;
    const int filled = qMin(arrived, m_placeholders);
    m_loaded += arrived;
    m_placeholders -= filled;
    if (filled > 0)
        emit dataChanged(index(first, 0), index(first + filled - 1, columnCount() - 1));
    if (arrived > filled) {
        beginInsertRows(QModelIndex(), first + filled, m_loaded - 1);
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

bool TGridModel::isNull(int row, int col) const
{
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
    const char* bytes = nullptr;
    qsizetype length = 0;
    if (!m_columns || !raw(row, col, &bytes, &length))
        return isNull(row, col) ? m_nullText : QString();
    return GridDisplayText(m_columns->descs[size_t(col)], m_columns->charsets[size_t(col)], bytes,
                           length);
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
    return parent.isValid() ? 0 : m_loaded + m_placeholders;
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
    if (m_editable && index.isValid() && index.row() < m_loaded && !m_deleted.contains(index.row())
        && m_columns && !m_columns->descs[size_t(index.column())].IsBinary())
        f |= Qt::ItemIsEditable;
    return f;
}

bool TGridModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable))
        return false;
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
