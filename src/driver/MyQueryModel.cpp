#include "driver/MyQueryModel.h"

#include "driver/MyQuery.h"

#include <QBrush>
#include <QColor>
#include <exception>

MyQueryModel::MyQueryModel(QObject* parent) : QAbstractTableModel(parent) {}

MyQueryModel::~MyQueryModel() = default;

void MyQueryModel::setQuery(TMyQuery* query)
{
    m_query = query;
    refresh();
}

void MyQueryModel::refresh()
{
    beginResetModel();
    const bool active = m_query && m_query->Active();
    m_rows = active ? m_query->RecordCount() : 0;
    m_columns = active ? m_query->FieldCount() : 0;
    endResetModel();
}

int MyQueryModel::blockSize() const
{
    if (m_blockSize > 0)
        return m_blockSize;
    return m_query ? m_query->FetchRows() : 1000;
}

int MyQueryModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_rows;
}

int MyQueryModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_columns;
}

QVariant MyQueryModel::data(const QModelIndex& index, int role) const
{
    if (!m_query || !index.isValid() || index.row() >= m_rows || index.column() >= m_columns)
        return QVariant();
    // A query reopened behind the model's back must not be read past its new shape.
    if (index.row() >= m_query->RecordCount() || index.column() >= m_query->FieldCount())
        return QVariant();
    const int row = index.row();
    const int col = index.column();
    switch (role) {
    case Qt::DisplayRole: {
        if (m_query->IsNull(row, col))
            return m_nullText;
        const TField& f = m_query->Fields()[col];
        if (f.IsBinary()) {
            const char* data;
            qsizetype length;
            m_query->RawData(row, col, &data, &length);
            const qsizetype shown = qMin<qsizetype>(length, m_maxDisplay / 2);
            QString text = QStringLiteral("0x") +
                           QString::fromLatin1(QByteArray::fromRawData(data, shown).toHex()).toUpper();
            if (shown < length)
                text += QStringLiteral("...");
            return text;
        }
        QString text = m_query->StringValue(row, col);
        if (text.size() > m_maxDisplay)
            text = text.left(m_maxDisplay) + QStringLiteral("...");
        return text;
    }
    case Qt::EditRole:
        return m_query->Value(row, col);
    case Qt::ForegroundRole:
        if (m_query->IsNull(row, col))
            return QBrush(QColor(Qt::gray));
        return QVariant();
    case Qt::TextAlignmentRole: {
        const TField& f = m_query->Fields()[col];
        if (f.Desc().IsNumeric())
            return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
        return QVariant();
    }
    case IsNullRole:
        return m_query->IsNull(row, col);
    case RawBytesRole:
        return m_query->RawValue(row, col);
    case FieldTypeRole:
        return int(m_query->Fields()[col].DataType());
    default:
        return QVariant();
    }
}

QVariant MyQueryModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return QVariant();
    if (orientation == Qt::Vertical)
        return section + 1;
    if (!m_query || section < 0 || section >= m_columns || section >= m_query->FieldCount())
        return QVariant();
    return m_query->Fields()[section].FieldName();
}

bool MyQueryModel::canFetchMore(const QModelIndex& parent) const
{
    if (parent.isValid() || !m_query)
        return false;
    return m_query->RecordCount() > m_rows || m_query->CanFetchMore();
}

void MyQueryModel::fetchMore(const QModelIndex& parent)
{
    if (parent.isValid() || !m_query)
        return;
    if (m_query->RecordCount() <= m_rows) {
        try {
            m_query->FetchMore(blockSize());
        } catch (const std::exception&) {
            // The query has ended its fetch and the connection's error handler has seen the
            // error; the rows read so far stay shown.
        }
    }
    const int available = m_query->RecordCount();
    if (available > m_rows) {
        beginInsertRows(QModelIndex(), m_rows, available - 1);
        m_rows = available;
        endInsertRows();
    }
}
