/*
 * Reads a table's foreign keys from the catalogue and offers the referenced rows as drop-down
 * lists in a grid. ApplyForeignKeyLookups loads the keys once, matches them to the view's columns
 * by header text and installs one delegate per match. Each delegate then queries the referenced
 * table whenever an editor is created, shows whole rows and writes back only the key. When a list
 * cannot be read, editing falls back to the plain editor.
 */
#include "data/MySQLFK.h"

#include "driver/MyConnection.h"
#include "driver/MyQuery.h"
#include "driver/MySQLText.h"
#include "driver/Field.h"

#include <QComboBox>
#include <QHeaderView>
#include <QTableView>

QString TMyFK::LookupSQL(int maxRows) const
{
    QStringList cols;
    for (const QString& c : ParentColumns)
        cols << MySQLText::QuoteIdentifier(c);
    return QStringLiteral("select ") + cols.join(QLatin1Char(',')) + QStringLiteral(" from ")
        + MySQLText::QuoteIdentifier(PARENT_USER) + QLatin1Char('.') + MySQLText::QuoteIdentifier(PARENT_TABLE)
        + QStringLiteral(" limit ") + QString::number(maxRows);
}

TMyFK* TMyFKS::Add()
{
    // Items are held by pointer, so the address returned stays valid while the list grows.
    m_items.push_back(std::make_unique<TMyFK>(this));
    return m_items.back().get();
}

int TMyFKS::FindForeignKey(const QString& column) const
{
    // A column that takes part in several constraints yields the first one loaded, which is the
    // first by constraint name.
    for (int i = 0; i < Count(); ++i)
        if (Items(i)->OWNER_COL == column)
            return i;
    return -1;
}

QStringList TMyFKS::ReadParentColumns(TMyConnection* connection, const QString& schema, const QString& table,
                                      const QString& keyColumn, int* displayIndex)
{
    TMyQuery q(connection);
    q.SetSQL(QStringLiteral("show columns from ") + MySQLText::QuoteIdentifier(schema) + QLatin1Char('.')
             + MySQLText::QuoteIdentifier(table));
    q.Open();
    QStringList names;
    *displayIndex = 0;
    for (q.First(); !q.Eof(); q.Next()) {
        const QString name = q.Fields()[0].AsString();
        // The comparison is exact, including case; without a match the index stays 0, the first
        // column.
        if (name == keyColumn)
            *displayIndex = int(names.size());
        names << name;
    }
    return names;
}

TMyFKS TMyFKS::LoadForeignKeys(TMyConnection* connection, const QString& table, const QString& database)
{
    TMyFKS list;
    TMyQuery q(connection);
    // A key over several columns gives one row, and so one item, per column, in key order.
    q.SetSQL(QStringLiteral("SELECT COLUMN_NAME, CONSTRAINT_NAME, REFERENCED_TABLE_SCHEMA, REFERENCED_TABLE_NAME, "
                            "REFERENCED_COLUMN_NAME FROM information_schema.KEY_COLUMN_USAGE WHERE TABLE_SCHEMA = %1 "
                            "AND TABLE_NAME = %2 AND REFERENCED_TABLE_NAME IS NOT NULL ORDER BY CONSTRAINT_NAME, "
                            "ORDINAL_POSITION")
                 .arg(connection->QuoteString(database), connection->QuoteString(table)));
    q.SetParamCheck(false);
    q.Open();
    for (q.First(); !q.Eof(); q.Next()) {
        TMyFK* fk = list.Add();
        fk->OWNER_COL = q.Fields()[0].AsString();
        fk->OWNER_CONS = q.Fields()[1].AsString();
        fk->PARENT_USER = q.Fields()[2].AsString();
        fk->PARENT_TABLE = q.Fields()[3].AsString();
        fk->PARENT_COL = q.Fields()[4].AsString();
        fk->OWNER_TABLE = table;
        fk->OWNER_USER = database;
    }
    q.Close();
    // The referenced tables are read in a second pass, once the catalogue query on this same
    // connection is closed. Each item runs its own query, even when two refer to the same table.
    for (int i = 0; i < list.Count(); ++i) {
        TMyFK* fk = list.Items(i);
        int idx = 0;
        fk->ParentColumns = ReadParentColumns(connection, fk->PARENT_USER, fk->PARENT_TABLE, fk->PARENT_COL, &idx);
        fk->DISPLAY_IDX = idx;
    }
    return list;
}

TFKLookupDelegate::TFKLookupDelegate(TMyConnection* connection, const TMyFK& fk, QObject* parent)
    : QStyledItemDelegate(parent), m_connection(connection), m_fk(fk)
{
}

QList<QPair<QString, QString>> TFKLookupDelegate::ReadList() const
{
    QList<QPair<QString, QString>> rows;
    TMyQuery q(m_connection);
    q.SetParamCheck(false);
    q.SetSQL(m_fk.LookupSQL(MaxRows));
    q.Open();
    for (q.First(); !q.Eof(); q.Next()) {
        QStringList texts;
        // A NULL becomes an empty text rather than being left out, so that positions still match
        // ParentColumns and DISPLAY_IDX picks the right field. For a row 7, Oslo with DISPLAY_IDX
        // 0 the key is "7" and the text "7;Oslo".
        for (int c = 0; c < q.FieldCount(); ++c)
            texts << (q.Fields()[c].IsNull() ? QString() : q.Fields()[c].AsString());
        const int key = qBound(0, m_fk.DISPLAY_IDX, int(texts.size()) - 1);
        rows.append({texts.value(key), texts.join(QLatin1Char(';'))});
    }
    return rows;
}

QWidget* TFKLookupDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                         const QModelIndex& index) const
{
    // An unset CanQuery counts as permission to query.
    if (CanQuery && !CanQuery())
        return QStyledItemDelegate::createEditor(parent, option, index);
    QList<QPair<QString, QString>> rows;
    try {
        rows = ReadList();
    } catch (const std::exception&) {
        // A failed query must not end the edit, so the user gets the ordinary editor. The two
        // methods below recognise that case by the editor not being a combo box.
        return QStyledItemDelegate::createEditor(parent, option, index);
    }
    auto* box = new QComboBox(parent);
    box->setObjectName(QStringLiteral("cxLookupCombo"));
    box->setEditable(true);
    box->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    // The row's text is what the user sees; the key travels as item data, where setEditorData
    // searches for it and setModelData reads it.
    for (const auto& [key, text] : rows)
        box->addItem(text, key);
    return box;
}

void TFKLookupDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    auto* box = qobject_cast<QComboBox*>(editor);
    if (!box) {
        QStyledItemDelegate::setEditorData(editor, index);
        return;
    }
    const QString value = index.data(Qt::EditRole).toString();
    const int at = box->findData(value);
    if (at >= 0)
        box->setCurrentIndex(at);
    else
        box->setEditText(value);
}

void TFKLookupDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    auto* box = qobject_cast<QComboBox*>(editor);
    if (!box) {
        QStyledItemDelegate::setModelData(editor, model, index);
        return;
    }
    const int at = box->currentIndex();
    // The index may still point to an entry after the user has typed over it, so it counts only
    // while the texts agree. Choosing "7;Oslo" writes "7"; typing 12 over it writes "12".
    const QString value = (at >= 0 && box->itemText(at) == box->currentText()) ? box->itemData(at).toString()
                                                                                : box->currentText();
    model->setData(index, value, Qt::EditRole);
}

QList<TFKLookupDelegate*> ApplyForeignKeyLookups(QTableView* view, const QString& table, const QString& database,
                                                 TMyConnection* connection)
{
    QList<TFKLookupDelegate*> made;
    TMyFKS list;
    try {
        list = TMyFKS::LoadForeignKeys(connection, table, database);
    } catch (const std::exception&) {
        return made;
    }
    if (list.Count() == 0 || !view->model())
        return made;
    QAbstractItemModel* model = view->model();
    for (int i = 0; i < model->columnCount(); ++i) {
        // The header's display text has to be the plain column name, since it is compared exactly
        // with OWNER_COL.
        const QString name = model->headerData(i, Qt::Horizontal, Qt::DisplayRole).toString();
        const int at = list.FindForeignKey(name);
        if (at < 0)
            continue;
        // The delegate keeps its own copy of the key, because the list ends with this function.
        // The view is given as parent since setItemDelegateForColumn does not take ownership.
        auto* d = new TFKLookupDelegate(connection, *list.Items(at), view);
        view->setItemDelegateForColumn(i, d);
        made << d;
    }
    return made;
}
