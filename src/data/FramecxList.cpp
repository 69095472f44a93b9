/*
 * Wraps a tree widget as a flat list with columns added at run time and a popup menu for
 * previewing, printing and designing a report of it. Callers add columns, then rows; each row
 * carries an image number as hidden data on its first column, which ImageOf reads back.
 */
#include "data/FramecxList.h"

#include "data/GridPrinter.h"

#include <QAction>
#include <QMenu>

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
    // A new tree widget starts with one column; without this the first AddColumn would return 1
    // instead of 0.
    cxtrData->setColumnCount(0);
    cxtrData->header()->setStretchLastSection(true);
    layout->addWidget(cxtrData);

    // Report actions on the list's popup menu.
    actviewreport = new QAction(tr("View report"), this);
    actviewreport->setObjectName(QStringLiteral("actviewreport"));
    actPrintReport = new QAction(tr("Print report"), this);
    actPrintReport->setObjectName(QStringLiteral("actPrintReport"));
    actReportDesing = new QAction(tr("Report design"), this);
    actReportDesing->setObjectName(QStringLiteral("actReportDesing"));
    connect(actviewreport, &QAction::triggered, this, [this] { TreeListPrintPreview(cxtrData, this); });
    connect(actPrintReport, &QAction::triggered, this, [this] { TreeListPrint(cxtrData, this); });
    connect(actReportDesing, &QAction::triggered, this, [this] { TreeListDesignReport(cxtrData, this); });
    PopupTreeList = new QMenu(this);
    PopupTreeList->setObjectName(QStringLiteral("PopupTreeList"));
    PopupTreeList->addActions({actviewreport, actPrintReport, actReportDesing});
    cxtrData->setContextMenuPolicy(Qt::CustomContextMenu);
    // The position arrives in viewport coordinates, so it is mapped through the viewport; mapping
    // through the tree would ignore the header's height.
    connect(cxtrData, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { PopupTreeList->popup(cxtrData->viewport()->mapToGlobal(at)); });
}

// Existing captions are collected first because setHeaderLabels assigns from column 0. With two
// columns present, the new one gets index 2, which is returned.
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

// Passing the tree to the constructor appends the row and makes the tree its owner.
QTreeWidgetItem* TframecxList::AddRow(const QStringList& texts, int image)
{
    auto* item = new QTreeWidgetItem(cxtrData, texts);
    item->setData(0, Qt::UserRole, image);
    return item;
}

// Deletes the rows but keeps the columns; pointers returned by AddRow become invalid.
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

// Gives -1 for a null item, and 0 for an item without a stored number.
int TframecxList::ImageOf(const QTreeWidgetItem* item)
{
    return item ? item->data(0, Qt::UserRole).toInt() : -1;
}
