#pragma once
// The grid's item model: rows arrive in blocks from a worker; data() never waits for them.
#include "data/GridRows.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QSet>
#include <QString>
#include <QVariant>
#include <vector>

/// A read-only table model over the rows a TGridLoader delivers. Rows asked for but not yet
/// arrived are shown as placeholders; blocks of an older generation than the model's are
/// dropped. Sorting by a header click is passed on (sortRequested) for the server to do.
class TGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Roles {
        IsNullRole = Qt::UserRole + 1, ///< bool
        RawBytesRole,                  ///< QByteArray: the exact protocol bytes
        PlaceholderRole                ///< bool: the row has not arrived yet
    };

    explicit TGridModel(QObject* parent = nullptr);

    /// Forgets everything and expects the results of this generation.
    void reset(quint64 generation);
    quint64 generation() const { return m_generation; }
    void setColumns(quint64 generation, const TGridColumnsPtr& columns);
    void appendRows(quint64 generation, const TRowBlockPtr& block, bool atEnd);
    /// Several blocks in one insertion.
    void appendRows(quint64 generation, const std::vector<TRowBlockPtr>& blocks, bool atEnd);
    /// No more rows will come (the reading was stopped): placeholders go, no more are asked for.
    void endRows();
    /// Rows per request made by fetchMore.
    void setBlockSize(int rows) { m_blockSize = qMax(1, rows); }
    void setNullText(const QString& text) { m_nullText = text; }
    QString nullTextValue() const { return m_nullText; }
    /// Cells can be edited (editRequested decides whether a change is kept).
    void setEditable(bool on) { m_editable = on; }
    /// Shows a row as deleted (greyed, struck through); it is no longer editable.
    void markDeleted(int row);
    bool isDeleted(int row) const { return m_deleted.contains(row); }
    /// The whole text of a cell as its tooltip.
    void setCellHints(bool on) { m_cellHints = on; }
    /// Row numbers in the vertical header, counted from 0.
    void setRowNumbers(bool on);
    bool rowNumbers() const { return m_rowNumbers; }

    // --- a new row, typed in the grid before it is written to the server -----------------------
    /// Adds an empty new row after the rows read so far; returns its row (-1 without columns
    /// or when a new row is pending already).
    int beginNewRow();
    bool hasNewRow() const { return m_newRow; }
    /// The new row's position (the last row), -1 when there is none.
    int newRowIndex() const { return m_newRow ? m_loaded + m_placeholders : -1; }
    bool isNewRow(int row) const { return m_newRow && row == newRowIndex(); }
    /// The values typed into the new row, by column (a null QVariant for NULL); columns not
    /// typed are left to the server's defaults.
    const QHash<int, QVariant>& newRowValues() const { return m_newValues; }
    /// Drops the new row.
    void cancelNewRow();
    /// The new row was written: it becomes an ordinary row holding the server's values (one
    /// row of `block`), or the typed values when the server's row could not be read back.
    void postNewRow(const TRowBlockPtr& block);

    int loadedRows() const { return m_loaded; }
    bool atEnd() const { return m_atEnd; }
    /// True while rows asked for have not arrived.
    bool waiting() const { return m_placeholders > 0; }
    const TGridColumns* columns() const { return m_columns.data(); }
    /// The value's raw bytes; false for NULL or a row not arrived.
    bool raw(int row, int col, const char** bytes, qsizetype* length) const;
    bool isNull(int row, int col) const;
    QString displayText(int row, int col) const;
    /// The value as text in full (displayText cuts long values for the screen); empty for NULL.
    QString fullText(int row, int col) const;
    /// The rows read so far as the grid shows them, in blocks another thread may read while
    /// the model lives on (edited cells hold their new values; deleted rows and a new row not
    /// yet written are left out). Untouched blocks are shared, not copied.
    std::vector<TRowBlockPtr> heldBlocks() const;
    qint64 memoryUsed() const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    /// Shows a value written to the server by other means (a null QVariant for NULL; a
    /// QByteArray keeps its bytes).
    void storeEdited(const QModelIndex& index, const QVariant& value);
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;
    void sort(int column, Qt::SortOrder order) override;

signals:
    /// More rows are wanted (queue a fetch of this many rows).
    void fetchRequested(quint64 generation, int rows);
    /// A cell was edited: the receiver writes the value (a null QVariant for NULL) and sets *ok.
    void editRequested(int row, int column, const QVariant& value, bool* ok);
    /// A header click asked to sort by this column.
    void sortRequested(int column, Qt::SortOrder order);

private:
    const TRowBlock* locate(int row, int* inBlock) const;
    void resetTo(const TGridColumnsPtr& columns);
    quint64 m_generation = 0;
    TGridColumnsPtr m_columns;
    std::vector<TRowBlockPtr> m_blocks;
    std::vector<int> m_starts;  // first row of each block
    int m_loaded = 0;
    int m_placeholders = 0;
    int m_blockSize = 500;
    bool m_atEnd = true;
    bool m_rowNumbers = false;
    bool m_editable = false;
    bool m_cellHints = false;
    QSet<int> m_deleted;
    bool m_newRow = false;
    QHash<int, QVariant> m_newValues;
    struct Edited {
        bool isNull = false;
        QByteArray bytes;
    };
    QHash<quint64, Edited> m_edited;  // cells changed in this grid, by row << 16 | column
    QString m_nullText = QStringLiteral("(NULL)");
};
