/*
 * Shows the grid's rows as a tree gathered by one column's displayed values, in place of the flat
 * table. groupBy waits until the rows are read, then buildGroups fills groupModel from the grid
 * model, hides the table and shows the tree. Tree rows carry their grid row in SourceRowRole, and
 * syncFromGroups uses it to mirror the tree's selection into the hidden table, which the row
 * actions work on. Changes of the grid model schedule one rebuild, and buildingGroups keeps the
 * handlers quiet while the tree is being filled.
 */
#include "data/FrameDataPrivate.h"

#include "data/GridRows.h"

#include <QMenu>

// Grouping the grid's rows by one column's values.

void TframeDataPrivate::setupGrouping()
{
    // Grouping.
    QObject::connect(q->action(QStringLiteral("actFullCollapse")), &QAction::triggered, q, [this] { cxGroupedView->collapseAll(); });
    QObject::connect(q->action(QStringLiteral("actFullExpand")), &QAction::triggered, q, [this] { cxGroupedView->expandAll(); });
    // The grouped rows' menu: the grid's own (cells, clipboard, collapse, expand, ...), the
    // clipboard's row commands, and back to the table.
    const auto groupMenu = [this](const QPoint& global) {
        // The menu borrows the actions it shares with the frame. Only "Remove grouping" belongs to
        // the menu, so its pointer is compared while the menu still exists.
        QMenu menu(q);
        menu.addActions(popCxGrid->actions());
        menu.addSeparator();
        for (const char* name : {"actCopyRows", "actPasteRowToGrid", "actDeleteRecords", "actSelectAllRecords"})
            if (QAction* a = q->action(QLatin1String(name)))
                menu.addAction(a);
        menu.addSeparator();
        QAction* remove = menu.addAction(TframeData::tr("Remove grouping"));
        if (menu.exec(global) == remove)
            ungroup();
    };
    QObject::connect(cxGroupedView->header(), &QHeaderView::customContextMenuRequested, q,
            [this, groupMenu](const QPoint& pos) { groupMenu(cxGroupedView->header()->mapToGlobal(pos)); });
    // A scroll area reports this position in viewport coordinates, so the viewport, not the view,
    // maps it to the screen.
    QObject::connect(cxGroupedView, &QWidget::customContextMenuRequested, q,
            [this, groupMenu](const QPoint& pos) { groupMenu(cxGroupedView->viewport()->mapToGlobal(pos)); });
    QObject::connect(cxGroupedView->selectionModel(), &QItemSelectionModel::currentChanged, q, [this] { syncFromGroups(); });
    QObject::connect(cxGroupedView->selectionModel(), &QItemSelectionModel::selectionChanged, q, [this] { syncFromGroups(); });
    QObject::connect(groupModel, &QStandardItemModel::itemChanged, q, [this](QStandardItem* item) { onGroupedItemChanged(item); });
    QObject::connect(model, &QAbstractItemModel::dataChanged, q, [this] { scheduleRegroup(); });
    QObject::connect(model, &QAbstractItemModel::rowsInserted, q, [this] { scheduleRegroup(); });
    QObject::connect(model, &QAbstractItemModel::rowsRemoved, q, [this] { scheduleRegroup(); });
    // The frame's eventFilter looks up the grid's shortcuts for the tree as well as for the table.
    cxGroupedView->installEventFilter(q);
    cxGroupedView->setContextMenuPolicy(Qt::CustomContextMenu);

}

// --- grouping --------------------------------------------------------------------------------

void TframeData::groupBy(int column)
{
    // A negative column means no grouping. A column past the end is ignored below, and the present
    // grouping stays.
    if (column < 0) {
        d->ungroup();
        return;
    }
    if (!d->model->columns() || column >= d->model->columnCount())
        return;
    // Kept apart from groupColumn because the rows may still be loading: until runAfterFetch
    // copies it over, the tree does not count as active. It must be set first, since whenAllRead
    // may act at once.
    d->pendingGroupColumn = column;
    d->whenAllRead(TframeDataPrivate::AfterFetch::Group);
}

int TframeData::groupedColumn() const { return d->groupColumn; }
QTreeView* TframeData::groupedView() const { return d->cxGroupedView; }

void TframeDataPrivate::ungroup()
{
    // Reset before anything else, so that a rebuild already waiting in the event loop finds no
    // grouping and does nothing.
    groupColumn = -1;
    buildingGroups = true;
    groupModel->clear();
    buildingGroups = false;
    // An empty list makes the next buildGroups a first build, with no collapsed groups or
    // selection to carry over.
    groupShown.clear();
    cxGroupedView->hide();
    q->cxdbgrData->show();
    // The counter follows the table again.
    const QModelIndex current = q->cxdbgrData->currentIndex();
    // Places are counted from 1, so row 4 is reported as 5. The new row has no number and is
    // reported as 0.
    const bool numbered = current.isValid() && !model->isNewRow(current.row());
    emit q->currentRecordChanged(numbered ? current.row() + 1 : 0, model->loadedRows());
}

int TframeDataPrivate::groupedRowOf(const QModelIndex& index) const
{
    // Top-level rows are group heads or footers, so only a row with a parent can stand for a grid
    // row.
    if (!index.isValid() || !index.parent().isValid())
        return -1;
    const QVariant row = index.siblingAtColumn(0).data(SourceRowRole);
    // A footer inside a group has a parent but no role value. Without the validity check it would
    // convert to 0 and pass for the first grid row.
    return row.isValid() ? row.toInt() : -1;
}

int TframeDataPrivate::groupedColumnOf(int column) const
{
    // With groupOffset 1 and groupShown {2, 0, 5}, tree column 2 gives position 1 and so grid
    // column 0. Tree column 0 gives -1 and falls back to grid column 2.
    const int shown = column - groupOffset;
    if (shown >= 0 && shown < groupShown.size())
        return groupShown[shown];
    return groupShown.isEmpty() ? 0 : groupShown.first();
}

QModelIndex TframeDataPrivate::groupedIndexOf(int row, int column) const
{
    // The reverse of groupedColumnOf: grid column 0 in {2, 0, 5} with offset 1 is tree column 2. A
    // column that is not shown leads to the first data column.
    const int shown = int(groupShown.indexOf(column));
    const int groupedColumn = shown >= 0 ? shown + groupOffset : groupOffset;
    for (int g = 0; g < groupModel->rowCount(); ++g) {
        const QModelIndex head = groupModel->index(g, 0);
        for (int r = 0; r < groupModel->rowCount(head); ++r) {
            const QModelIndex first = groupModel->index(r, 0, head);
            if (first.data(SourceRowRole).toInt() == row && first.data(SourceRowRole).isValid())
                return groupModel->index(r, qMin(groupedColumn, groupModel->columnCount(head) - 1), head);
        }
    }
    return QModelIndex();
}

void TframeDataPrivate::syncFromGroups()
{
    // Without the first test, the signals raised during a rebuild would overwrite the table's
    // selection with a half-built state.
    if (buildingGroups || groupColumn < 0)
        return;
    QItemSelectionModel* flat = q->cxdbgrData->selectionModel();
    const QModelIndex current = cxGroupedView->currentIndex();
    const int row = groupedRowOf(current);
    const int column = groupedColumnOf(current.column());
    QList<int> rows;
    for (const QModelIndex& index : cxGroupedView->selectionModel()->selectedIndexes()) {
        // selectedIndexes lists cells, so a row selected across several columns turns up several
        // times and is kept once.
        const int r = groupedRowOf(index);
        if (r >= 0 && !rows.contains(r))
            rows << r;
    }
    QItemSelection selection;
    for (int r : rows)
        selection.select(model->index(r, column), model->index(r, column));
    flat->select(selection, QItemSelectionModel::ClearAndSelect);
    // The selection is already in place, and NoUpdate keeps this move from replacing it. A change
    // of row here also reaches postOnLeave, which posts a row left in edit state.
    if (row >= 0)
        flat->setCurrentIndex(model->index(row, column), QItemSelectionModel::NoUpdate);
    else
        flat->clearCurrentIndex();  // a group's own row: no grid row is current
    emitGroupedPlace();
}

// Counts the data rows in tree order, collapsed groups included. With groups of 3 and 2 rows, the
// second row of the second group is place 5 of 5, and the second group's head is place 4.
QPair<int, int> TframeDataPrivate::groupedPlace() const
{
    // The top-level row that holds the current one: its group's head, or the head above a
    // footer shown between the groups.
    const QModelIndex current = cxGroupedView->currentIndex();
    int currentTop = -1;
    if (current.isValid())
        currentTop = current.parent().isValid() ? current.parent().row() : current.row();
    const int currentRow = groupedRowOf(current);
    int rows = 0;
    int place = 0;
    for (int top = 0; top < groupModel->rowCount(); ++top) {
        const QModelIndex head = groupModel->index(top, 0);
        // Heads always hold at least a footer or rows, so a top-level row without children is a
        // footer placed between the groups.
        if (!groupModel->hasChildren(head)) {
            if (top == currentTop && place == 0 && rows > 0)
                place = rows;  // a footer row: the last row of the group above it
            continue;
        }
        // The number the group's first row will get; if the group adds no rows, rows stays below
        // it and the head takes no place from here.
        const int first = rows + 1;
        for (int r = 0; r < groupModel->rowCount(head); ++r) {
            const QVariant source = groupModel->index(r, 0, head).data(SourceRowRole);
            if (!source.isValid())
                continue;  // the group's footer
            ++rows;
            if (currentRow >= 0 && source.toInt() == currentRow && top == currentTop)
                place = rows;
        }
        if (top == currentTop && place == 0 && rows >= first)
            place = first;  // the group's own row, or its footer: the group's first row
    }
    if (place == 0 && rows > 0)
        place = 1;  // nothing chosen yet: the first row, as a data set opens on it
    return {place, rows};
}

void TframeDataPrivate::emitGroupedPlace()
{
    const QPair<int, int> at = groupedPlace();
    emit q->currentRecordChanged(at.first, at.second);
}

void TframeDataPrivate::scheduleRegroup()
{
    if (groupColumn < 0 || regroupPending || buildingGroups)
        return;
    // Many changes in one go, such as a deletion of 50 rows, lead to a single rebuild. The delay
    // also keeps the tree from being cleared inside the signal of one of its own items.
    regroupPending = true;
    QTimer::singleShot(0, q, [this] {
        regroupPending = false;
        // Grouping may have been removed between the request and this call.
        if (groupColumn >= 0)
            buildGroups();
    });
}

void TframeDataPrivate::onGroupedItemChanged(QStandardItem* item)
{
    // The row-number column lies before groupOffset and is never written. Without that column a
    // head or footer passes this test and is stopped by groupedRowOf below.
    if (buildingGroups || !item || item->column() < groupOffset)
        return;
    const int row = groupedRowOf(item->index());
    if (row < 0)
        return;
    // The value typed in the groups is written as in the table; either way the groups then show
    // what the grid holds.
    writeCell(row, groupedColumnOf(item->column()), item->text());
    scheduleRegroup();
}

void TframeDataPrivate::buildGroups()
{
    const TGridColumns* columns = model->columns();
    // A new result may lack the column that was grouped by; the frame then returns to the table.
    // This leaves before buildingGroups is set, so the flag cannot stay on.
    if (!columns || groupColumn < 0 || groupColumn >= columns->count()) {
        ungroup();
        return;
    }
    // What the user had selected and collapsed stays so across a rebuild.
    const bool again = !groupShown.isEmpty() && groupModel->rowCount() > 0;
    QSet<QString> collapsed;
    QList<int> selectedRows;
    int currentRow = -1;
    int currentColumn = -1;
    if (again) {
        // The old state has to be read before groupModel is cleared, as the indexes and the
        // expansion state go with the rows.
        for (int g = 0; g < groupModel->rowCount(); ++g) {
            const QModelIndex head = groupModel->index(g, 0);
            if (groupModel->hasChildren(head) && !cxGroupedView->isExpanded(head))
                collapsed.insert(head.data(GroupKeyRole).toString());
        }
        const QModelIndex current = cxGroupedView->currentIndex();
        currentRow = groupedRowOf(current);
        currentColumn = groupedColumnOf(current.column());
        for (const QModelIndex& index : cxGroupedView->selectionModel()->selectedIndexes())
            if (const int r = groupedRowOf(index); r >= 0 && !selectedRows.contains(r))
                selectedRows << r;
    }
    buildingGroups = true;
    const TFieldDesc& grouped = columns->descs[size_t(groupColumn)];
    // Rows are gathered by their displayed text, with nulls told apart by their own test. The
    // unposted new row lies beyond loadedRows and so takes no part.
    const QList<TGridGroup> groups = GroupRows(
        model->loadedRows(), [this](int row) { return model->displayText(row, groupColumn); },
        [this](int row) { return model->isNull(row, groupColumn); }, grouped.IsNumeric(),
        [this](int row) { return model->isDeleted(row); });
    // The hidden table's header still decides which columns appear and in which order.
    QList<int> shown = viewColumns();
    if (hideGroupedColumn)
        shown.removeAll(groupColumn);
    groupModel->clear();
    groupShown = shown;
    // Row numbers count each group's rows from 0; group rows have none.
    const bool numbers = model->rowNumbers();
    // Set together with groupShown: groupedColumnOf and groupedIndexOf need both to match the
    // tree's present layout.
    groupOffset = numbers ? 1 : 0;
    QStringList headers;
    if (numbers)
        headers << QString();
    for (int col : shown)
        headers << model->headerData(col, Qt::Horizontal, Qt::DisplayRole).toString();
    groupModel->setHorizontalHeaderLabels(headers);
    QFont groupFont = cxGroupedView->font();
    if (!groupRowStandard)
        groupFont.setBold(true);
    const QBrush groupBrush = groupRowStandard ? QBrush() : QBrush(QColor(0xdd, 0xe7, 0xf5));
    const auto plain = [](const QString& text) {
        auto* item = new QStandardItem(text);
        item->setEditable(false);
        return item;
    };
    // A head reads like "State : open (3)": column name, value and number of rows.
    for (const TGridGroup& group : groups) {
        QStandardItem* head = plain(grouped.Name + QStringLiteral(" : ") + (group.isNull ? model->nullTextValue() : group.value)
                                    + QStringLiteral(" (") + QString::number(group.rows.size()) + QLatin1Char(')'));
        // The leading "=" keeps a null group apart from a group whose value is an empty text, so
        // each finds its own collapsed state again.
        head->setData(group.isNull ? QString() : QStringLiteral("=") + group.value, GroupKeyRole);
        head->setFont(groupFont);
        if (groupBrush.style() != Qt::NoBrush)
            head->setBackground(groupBrush);
        for (int row : group.rows) {
            QList<QStandardItem*> cells;
            // The row is not appended yet, so rowCount gives 0 for the first row, 1 for the
            // second.
            if (numbers)
                cells << plain(QString::number(head->rowCount()));
            for (int col : shown) {
                QStandardItem* cell = plain(model->isNull(row, col) ? model->nullTextValue() : model->displayText(row, col));
                // Each cell is as editable as its grid cell, so a read-only grid cannot be typed
                // into through the tree.
                cell->setEditable(model->flags(model->index(row, col)).testFlag(Qt::ItemIsEditable));
                cells << cell;
            }
            for (QStandardItem* cell : cells)
                cell->setData(row, SourceRowRole);
            head->appendRow(cells);
        }
        groupModel->appendRow(head);
        // A footer under each group: shown with the group's rows, or always when asked.
        QStandardItem* footer = plain(TframeData::tr("Count: %1").arg(group.rows.size()));
        footer->setForeground(QBrush(QPalette().color(QPalette::Disabled, QPalette::Text)));
        // As a top-level row the footer stays visible when its group is collapsed; as the head's
        // last child it disappears with the rows.
        if (groupFooters)
            groupModel->appendRow(footer);
        else
            head->appendRow(footer);
    }
    for (int row = 0; row < groupModel->rowCount(); ++row) {
        // Spanning is kept by the view for existing rows, so it is set once the model is filled.
        // The footer inside a group is its last child, hence rowCount() - 1.
        cxGroupedView->setFirstColumnSpanned(row, QModelIndex(), true);
        QStandardItem* item = groupModel->item(row);
        if (item && !groupFooters)
            cxGroupedView->setFirstColumnSpanned(item->rowCount() - 1, item->index(), true);
    }
    // Opening everything first means that groups new since the last build start expanded; only the
    // remembered ones are closed again.
    cxGroupedView->expandAll();
    for (int g = 0; g < groupModel->rowCount(); ++g) {
        const QModelIndex head = groupModel->index(g, 0);
        if (collapsed.contains(head.data(GroupKeyRole).toString()))
            cxGroupedView->collapse(head);
    }
    if (again) {
        QItemSelection selection;
        for (int r : selectedRows) {
            // A row that has left the groups, for instance a deleted one, gives an invalid index
            // and drops out of the selection.
            const QModelIndex cell = groupedIndexOf(r, currentColumn);
            if (cell.isValid())
                selection.select(cell.siblingAtColumn(0), cell.siblingAtColumn(groupModel->columnCount(cell.parent()) - 1));
        }
        cxGroupedView->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
        // When a head was current, currentRow is -1, which matches no row, so no current cell is
        // restored.
        const QModelIndex current = groupedIndexOf(currentRow, currentColumn);
        if (current.isValid()) {
            cxGroupedView->selectionModel()->setCurrentIndex(current, QItemSelectionModel::NoUpdate);
            cxGroupedView->scrollTo(current);
        }
    }
    // Must be cleared before syncFromGroups, which would otherwise return without updating the
    // table.
    buildingGroups = false;
    q->cxdbgrData->hide();
    cxGroupedView->show();
    syncFromGroups();
}
