#pragma once
// The foreign-key model of the table window: the referencing columns of a table and, for each,
// the referenced table's rows offered as a value list in the grid.
#include <QList>
#include <QString>
#include <QStringList>
#include <QStyledItemDelegate>

#include <functional>
#include <memory>
#include <vector>

class QTableView;
class TMyConnection;
class TMyFKS;

/// Base of a table's key entries.
class TMyTableFK {
public:
    virtual ~TMyTableFK() = default;
    qint32 ID = 0;
    qint32 ENABLE = 0;
};

/// One referencing column of one foreign key.
class TMyFK : public TMyTableFK {
public:
    explicit TMyFK(TMyFKS* owner) : FOwner(owner) {}
    TMyFKS* FOwner;
    QString PARENT_COL;    ///< referenced column
    QString PARENT_TABLE;  ///< referenced table
    QString PARENT_CONS;
    QString PARENT_USER;   ///< referenced schema
    qint32 DISPLAY_IDX = 0;  ///< position of PARENT_COL among the referenced table's columns
    QString OWNER_COL;     ///< the referencing column
    QString OWNER_TABLE;
    QString OWNER_CONS;    ///< the constraint name
    QString OWNER_USER;
    QStringList ParentColumns;  ///< every column of the referenced table, in order
    /// The referenced columns joined with "," and ";" as the value list shows them.
    QString SQL_TETX() const { return ParentColumns.join(QLatin1Char(',')); }
    QString SQL_COLS() const { return ParentColumns.join(QLatin1Char(';')); }
    /// The query of the value list: every column of the referenced table, names quoted.
    QString LookupSQL(int maxRows) const;
};

/// The referencing columns of a table (owns its items).
class TMyFKS {
public:
    TMyFK* Add();
    int Count() const { return int(m_items.size()); }
    TMyFK* Items(int i) const { return m_items[size_t(i)].get(); }
    /// Index of the first item whose OWNER_COL is `column` exactly; -1 for none.
    int FindForeignKey(const QString& column) const;

    /// Reads the foreign keys of `database`.`table` from the catalogue (exact names) and the
    /// columns of each referenced table. Raises the driver's error.
    static TMyFKS LoadForeignKeys(TMyConnection* connection, const QString& table, const QString& database);
    /// The columns of `schema`.`table` in order; *displayIndex := position of keyColumn (0 when absent).
    static QStringList ReadParentColumns(TMyConnection* connection, const QString& schema, const QString& table,
                                         const QString& keyColumn, int* displayIndex);

private:
    std::vector<std::unique_ptr<TMyFK>> m_items;
};

/// The value-list editor of one referencing grid column: a drop-down of the referenced table's
/// rows (read again each time it opens), writing the key value.
class TFKLookupDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    /// At most this many referenced rows are offered.
    static constexpr int MaxRows = 5000;
    TFKLookupDelegate(TMyConnection* connection, const TMyFK& fk, QObject* parent);
    /// False while the connection must not be used (the grid holds it).
    std::function<bool()> CanQuery;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    /// The rows offered: key value and the row's text ("a;b;c"). Raises the driver's error.
    QList<QPair<QString, QString>> ReadList() const;
    const TMyFK& ForeignKey() const { return m_fk; }

private:
    TMyConnection* m_connection;
    TMyFK m_fk;
};

/// Puts a value-list editor on every grid column that references another table; answers the
/// delegates installed (owned by the view). Catalogue errors leave the columns plain.
QList<TFKLookupDelegate*> ApplyForeignKeyLookups(QTableView* view, const QString& table, const QString& database,
                                                 TMyConnection* connection);
