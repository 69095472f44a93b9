#pragma once
// A Qt item model over a query.
#include <QAbstractTableModel>
#include <QString>

class TMyQuery;

/// A read-only table model over an open TMyQuery: one row per record read, one column per
/// field. With fetch on demand it offers the rest through canFetchMore/fetchMore in blocks;
/// data() never reads from the server. NULL is shown as NullText (default "(NULL)") in grey,
/// distinct from an empty string; EditRole gives the typed value (null QVariant for NULL).
class MyQueryModel : public QAbstractTableModel {
    Q_OBJECT
public:
    /// Extra roles.
    enum Roles {
        IsNullRole = Qt::UserRole + 1, ///< bool: the value is NULL
        RawBytesRole,                  ///< QByteArray: the exact protocol bytes
        FieldTypeRole                  ///< int: the field's TFieldType
    };

    explicit MyQueryModel(QObject* parent = nullptr);
    ~MyQueryModel() override;

    /// The query to show (not owned; may be nullptr). Call again (or refresh()) after the query
    /// was reopened.
    void setQuery(TMyQuery* query);
    TMyQuery* query() const { return m_query; }
    /// Rebuilds the model from the query's current state.
    void refresh();
    /// Rows read per fetchMore (default: the query's FetchRows).
    void setBlockSize(int rows) { m_blockSize = rows; }
    int blockSize() const;
    void setNullText(const QString& text) { m_nullText = text; }
    QString nullText() const { return m_nullText; }
    /// Longest text shown for one cell (default 4096 characters); EditRole is never cut.
    void setMaxDisplayLength(int chars) { m_maxDisplay = chars; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

private:
    TMyQuery* m_query = nullptr;
    int m_rows = 0;
    int m_columns = 0;
    int m_blockSize = 0;
    int m_maxDisplay = 4096;
    QString m_nullText = QStringLiteral("(NULL)");
};
