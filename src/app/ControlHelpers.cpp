/*
 * Fills combo boxes from query rows, looks up and adds combo entries, and builds and reads
 * tree-list columns. The functions keep no state of their own: column settings live in the tree's
 * header item, and the two fill functions move the caller's query forward to its end.
 */
#include "app/ControlHelpers.h"

#include "driver/Field.h"
#include "driver/Fields.h"
#include "driver/MyQuery.h"

#include <QComboBox>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

void FillCxComboFromField(QComboBox* combo, TMyQuery& query, const QString& fieldName)
{
    // Reading starts at the query's current row and nothing is rewound, so a query already at its
    // end adds no items. Existing items stay.
    for (; !query.Eof(); query.Next())
        combo->addItem(query.FieldByName(fieldName).AsString());
}

void FillCxComboFromFieldIndex(QComboBox* combo, TMyQuery& query, int fieldIndex)
{
    for (; !query.Eof(); query.Next())
        combo->addItem(query.Fields()[fieldIndex].AsString());
}

int CxComboIndexOf(const QComboBox* combo, const QString& text)
{
    const QString wanted = text.toLower();
    for (int i = 0; i < combo->count(); ++i)
        if (combo->itemText(i).toLower() == wanted)
            return i;
    return -1;
}

void AddToMRUEdit(QComboBox* edit, const QString& text)
{
    if (edit->findText(text, Qt::MatchFixedString) < 0) // MatchFixedString ignores case
        edit->addItem(text);
}

TreeListEditor TreeListEditorClass(int kind, TreeListEditor def)
{
    switch (kind) {
    case 1: return TreeListEditor::Text;
    case 2: return TreeListEditor::CheckBox;
    case 3: return TreeListEditor::ComboBox;
    default: return def;
    }
}

int AddTreeListColumn(int kind, QTreeWidget* tree, const QString& caption, bool readOnly, int width)
{
    // The old column count is the new column's 0-based index: a tree with 3 columns gets column 3.
    const int column = tree->columnCount();
    tree->setColumnCount(column + 1);
    QTreeWidgetItem* header = tree->headerItem();
    header->setText(column, caption);
    header->setData(column, Qt::UserRole, int(TreeListEditorClass(kind, TreeListEditor::Text)));
    header->setData(column, Qt::UserRole + 1, readOnly);
    tree->setColumnWidth(column, width);
    return column;
}

int CountCheckedTreeNodes(const QTreeWidget* tree, int column)
{
    int count = 0;
    // The iterator takes a non-const tree, hence the cast; the walk only reads. A partially
    // checked node is not counted.
    for (QTreeWidgetItemIterator it(const_cast<QTreeWidget*>(tree)); *it; ++it) {
        const QVariant state = (*it)->data(column, Qt::CheckStateRole);
        if (state.isValid() && state.toInt() == Qt::Checked)
            ++count;
    }
    return count;
}

QString JoinSelectedNodeTexts(const QTreeWidget* tree)
{
    QStringList texts;
    for (QTreeWidgetItemIterator it(const_cast<QTreeWidget*>(tree), QTreeWidgetItemIterator::Selected); *it; ++it)
        texts << (*it)->text(0);
    return texts.join(QLatin1Char(','));
}
