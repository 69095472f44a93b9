#include "data/FramecxList.h"

#include <QHeaderView>
#include <QTreeWidget>
#include <QVBoxLayout>

TframecxList::TframecxList(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    cxtrData = new QTreeWidget(this);
    cxtrData->setObjectName(QStringLiteral("cxtrData"));
    cxtrData->setRootIsDecorated(false);
    cxtrData->setSelectionMode(QAbstractItemView::ExtendedSelection);
    cxtrData->setEditTriggers(QAbstractItemView::NoEditTriggers);
    cxtrData->setAlternatingRowColors(true);
    cxtrData->setUniformRowHeights(true);
    cxtrData->setColumnCount(0);
    cxtrData->header()->setStretchLastSection(true);
    layout->addWidget(cxtrData);
}

int TframecxList::AddColumn(const QString& caption, int width)
{
    const int at = cxtrData->columnCount();
    QStringList labels;
    for (int i = 0; i < at; ++i)
        labels << cxtrData->headerItem()->text(i);
    labels << caption;
    cxtrData->setColumnCount(at + 1);
    cxtrData->setHeaderLabels(labels);
    cxtrData->setColumnWidth(at, width);
    return at;
}

QTreeWidgetItem* TframecxList::AddRow(const QStringList& texts, int image)
{
    auto* item = new QTreeWidgetItem(cxtrData, texts);
    item->setData(0, Qt::UserRole, image);
    return item;
}

void TframecxList::Clear()
{
    cxtrData->clear();
}

int TframecxList::Count() const
{
    return cxtrData->topLevelItemCount();
}

QStringList TframecxList::SelectedNames() const
{
    QStringList names;
    for (const QTreeWidgetItem* item : cxtrData->selectedItems())
        names << item->text(0);
    return names;
}

int TframecxList::ImageOf(const QTreeWidgetItem* item)
{
    return item ? item->data(0, Qt::UserRole).toInt() : -1;
}
