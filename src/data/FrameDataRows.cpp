/*
 * Carries out the grid's row, cell and clipboard commands: moving, inserting, posting, cancelling,
 * deleting, copying and pasting. Edits go to rowActions or editor, which answer with an error
 * text, empty on success, that is mostly shown above the grid. A pasted or cleared cell puts its
 * row into an edit state that ends with postRow, cancelRow or a move to another row. Commands that
 * need all the rows leave their wish in afterFetch through whenAllRead, and runAfterFetch carries
 * it out once the model is at its end. An open cell editor has to be committed before a row is
 * posted, or its text would be left out.
 */
#include "data/FrameDataPrivate.h"

#include "session/ErrorReport.h"

#include <QApplication>
#include <QClipboard>
#include <QMessageBox>

// The frame's row and clipboard actions.

void TframeDataPrivate::setupRowActions()
{
    QObject::connect(q->action(QStringLiteral("actDelete")), &QAction::triggered, q, [this] {
        const QModelIndex current = q->cxdbgrData->currentIndex();
        // Rows past loadedRows hold no record; the one exception is the new row, which is still
        // being typed.
        if (!current.isValid() || (current.row() >= model->loadedRows() && !model->isNewRow(current.row())))
            return;
        const QString reason = q->readOnlyReason();
        if (!reason.isEmpty()) {
            QMessageBox::information(q, q->windowTitle(), reason);
            return;
        }
        // The new row has not been posted, so removing it is a cancel and needs no confirmation.
        if (model->isNewRow(current.row())) {
            q->cancelRow();
            return;
        }
        if (deletingConfirmation
            && QMessageBox::question(q, q->windowTitle(), TframeData::tr("Delete record?")) != QMessageBox::Yes)
            return;
        showMessage(deleteOne(current.row()));
    });
    // The outcome goes back through the ok pointer, so the handler has to finish before the signal
    // returns; a queued connection would not do.
    QObject::connect(model, &TGridModel::editRequested, q,
            [this](int row, int column, const QVariant& value, bool* ok) {
                const QString reason = q->readOnlyReason();
                if (!reason.isEmpty()) {
                    *ok = false;
                    return;
                }
                if (rowActions->isEditing() && rowActions->editingRow() == row) {
                    // Typed into the row being changed: the value waits for Post with the others.
                    const QString error = rowActions->changeCell(row, column, value);
                    *ok = error.isEmpty();
                    showMessage(error);
                    return;
                }
                // Outside the edit state a typed value is written at once through the session,
                // without waiting for Post.
                const QString error = editor.updateValue(q->m_session, *model, row, column, value);
                *ok = error.isEmpty();
                showMessage(error);
            });

    // Rows.
    const auto moveBy = [this](int delta) {
        const QModelIndex current = q->cxdbgrData->currentIndex();
        const int row = current.isValid() ? current.row() + delta : 0;
        // Moving past the last loaded row asks for more first. With 100 rows and row 99 current,
        // the target is 100; if the new rows arrive only later, moveTo stops at 99.
        if (row >= model->rowCount() && model->canFetchMore(QModelIndex()))
            model->fetchMore(QModelIndex());
        moveTo(row, current.isValid() ? current.column() : 0);
    };
    // Without a current cell the column is -1, which qMax turns into the first column.
    QObject::connect(q->action(QStringLiteral("actFirst")), &QAction::triggered, q,
            [this] { moveTo(0, qMax(0, q->cxdbgrData->currentIndex().column())); });
    QObject::connect(q->action(QStringLiteral("actPrior")), &QAction::triggered, q, [moveBy] { moveBy(-1); });
    QObject::connect(q->action(QStringLiteral("actNext")), &QAction::triggered, q, [moveBy] { moveBy(1); });
    QObject::connect(q->action(QStringLiteral("actLast")), &QAction::triggered, q,
            [this] { whenAllRead(AfterFetch::Last); });
    QObject::connect(q->action(QStringLiteral("actInsert")), &QAction::triggered, q, [this] { q->insertRow(); });
    QObject::connect(q->action(QStringLiteral("actEdit")), &QAction::triggered, q, [this] {
        if (groupColumn >= 0) {
            const QModelIndex grouped = cxGroupedView->currentIndex();
            // Heads and footers stand for no grid row, so there is nothing to edit in them.
            if (groupedRowOf(grouped) >= 0)
                cxGroupedView->edit(grouped);
            return;
        }
        const QModelIndex current = q->cxdbgrData->currentIndex();
        if (current.isValid())
            q->cxdbgrData->edit(current);
    });
    QObject::connect(q->action(QStringLiteral("actPost")), &QAction::triggered, q, [this] { q->postRow(); });
    QObject::connect(q->action(QStringLiteral("actCancel")), &QAction::triggered, q, [this] { q->cancelRow(); });
    // Each batch of rows may come through here, but only the one that ends the result runs the
    // waiting command. With nothing waiting, runAfterFetch does nothing.
    QObject::connect(q, &TframeData::rowCountChanged, q, [this] {
        if (model->atEnd())
            runAfterFetch();
    });
    // A command waiting for rows is dropped on failure, or it would run after some later statement
    // has been read.
    QObject::connect(q, &TframeData::failed, q, [this] { afterFetch = AfterFetch::None; });
    QObject::connect(q->cxdbgrData->selectionModel(), &QItemSelectionModel::currentChanged, q, [this] { updateRowActions(); });
    // currentRowChanged stays silent while the cursor moves between cells of one row, so the edit
    // state survives that and is posted only on leaving the row.
    QObject::connect(q->cxdbgrData->selectionModel(), &QItemSelectionModel::currentRowChanged, q, [this] { postOnLeave(); });
    QObject::connect(q->cxdbgrData, &QWidget::customContextMenuRequested, q,
            [this](const QPoint& pos) { popCxGrid->exec(q->cxdbgrData->viewport()->mapToGlobal(pos)); });

    // Clipboard.
    gridClipboard->ConfirmDelete = [this](const QString& question) {
        return QMessageBox::question(q, q->windowTitle(), question, QMessageBox::Yes | QMessageBox::No)
               == QMessageBox::Yes;
    };
    // The clipboard object deletes through deleteOne, so a new row among the chosen ones is
    // cancelled rather than sent for deletion.
    gridClipboard->DeleteRow = [this](int row) { return deleteOne(row); };
    gridClipboard->ShowError = [this](const QString& message) { QMessageBox::critical(q, q->windowTitle(), message); };
    const auto rowsCommand = [this](int (TGridClipbrdcx::*command)()) {
        // The clipboard is pointed at this grid before each command, and a refusal it throws ends
        // here as a warning.
        gridClipboard->setDBGrid(q->cxdbgrData);
        try {
            (gridClipboard->*command)();
        } catch (const EGridClipbrd& e) {
            QMessageBox::warning(q, q->windowTitle(), e.Message());
        }
    };
    QObject::connect(q->action(QStringLiteral("actcopycell")), &QAction::triggered, q, [this] { q->copyCell(); });
    QObject::connect(q->action(QStringLiteral("actpastecell")), &QAction::triggered, q, [this] { q->pasteCell(); });
    QObject::connect(q->action(QStringLiteral("actClearCell")), &QAction::triggered, q, [this] { q->clearCell(); });
    QObject::connect(q->action(QStringLiteral("actCopyRows")), &QAction::triggered, q,
            [rowsCommand] { rowsCommand(&TGridClipbrdcx::Copy); });
    QObject::connect(q->action(QStringLiteral("actCopyRowsToGrid")), &QAction::triggered, q,
            [rowsCommand] { rowsCommand(&TGridClipbrdcx::Copy); });
    QObject::connect(q->action(QStringLiteral("actDeleteRecords")), &QAction::triggered, q, [this, rowsCommand] {
        const QString reason = q->readOnlyReason();
        // Checked before the command starts, so the user learns why nothing can be deleted instead
        // of being asked to confirm it.
        if (!reason.isEmpty()) {
            QMessageBox::information(q, q->windowTitle(), TframeData::tr("Rows cannot be deleted: ") + reason);
            return;
        }
        rowsCommand(&TGridClipbrdcx::Cut);
    });
    QObject::connect(q->action(QStringLiteral("actSelectAllRecords")), &QAction::triggered, q, [this] {
        gridClipboard->setDBGrid(q->cxdbgrData);
        // Tested before whenAllRead, so that a grid that cannot be selected does not first cause
        // the whole result to be read.
        if (!gridClipboard->IsDBGridReady()) {
            QMessageBox::warning(q, q->windowTitle(), TframeData::tr("Grid not ready"));
            return;
        }
        whenAllRead(AfterFetch::SelectAll);
    });
    QObject::connect(q->action(QStringLiteral("actCopySelectedGrid")), &QAction::triggered, q, [this] { copyRows(false); });
    QObject::connect(q->action(QStringLiteral("actCopyAllRecordsToClip")), &QAction::triggered, q, [this] {
        if (QMessageBox::question(q, q->windowTitle(),
                                  TframeData::tr("All table records will be loaded in memory, this operation may\ntake some time"),
                                  QMessageBox::Yes | QMessageBox::No)
            != QMessageBox::Yes)
            return;
        whenAllRead(AfterFetch::CopyAll);
    });
    QObject::connect(q->action(QStringLiteral("actRestoreColumns")), &QAction::triggered, q, [this] {
        // Updates are held back so that the table repaints once rather than after each column.
        q->cxdbgrData->setUpdatesEnabled(false);
        for (int col = 0; col < model->columnCount(); ++col)
            q->cxdbgrData->setColumnHidden(col, false);
        q->cxdbgrData->setUpdatesEnabled(true);
    });

}

// --- editing -----------------------------------------------------------------------------------

void TframeDataPrivate::refreshReadOnly()
{
    const QString reason = q->readOnlyReason();
    model->setEditable(reason.isEmpty());
    // Typing into a cell starts editing it, unless typing searches the column ("AutoSearch").
    const bool search = static_cast<TGridTableView*>(q->cxdbgrData)->autoSearch;
    // With a reason present no gesture opens an editor. The difference between the other two cases
    // is AnyKeyPressed, which would take the letters meant for the column search.
    q->cxdbgrData->setEditTriggers(
        !reason.isEmpty() ? QAbstractItemView::NoEditTriggers
        : search          ? QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                          : QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                                | QAbstractItemView::AnyKeyPressed);
    updateRowActions();
    lblReadOnly->setText(reason.isEmpty() ? QString() : TframeData::tr("Read-only: ") + reason);
    // Without result columns the label stays hidden, although "no result." is itself a reason.
    lblReadOnly->setVisible(!reason.isEmpty() && model->columns() && model->columns()->count() > 0);
}

QString TframeData::readOnlyReason() const
{
    // An empty text means the grid can be edited; otherwise the first reason that applies is
    // returned. The running statement comes first, because while the session is lent the later
    // answers do not matter.
    if (d->lent)
        return tr("a statement is running.");
    if (m_readOnly)
        return tr("the grid is read-only.");
    if (!d->model->columns())
        return tr("no result.");
    return d->editor.readOnlyReason();
}

QString TframeData::updateCell(int row, int column, const QVariant& value)
{
    QString error = readOnlyReason();
    // Only loaded, undeleted records pass. The new row lies past loadedRows and is refused here.
    if (error.isEmpty() && (row < 0 || row >= d->model->loadedRows() || d->model->isDeleted(row)))
        error = tr("The record is not in the grid.");
    if (error.isEmpty())
        error = d->editor.updateValue(m_session, *d->model, row, column, value);
    // The model takes the value only after updateValue has reported no error, so a refused edit
    // leaves the cell as it was.
    if (error.isEmpty())
        d->model->storeEdited(d->model->index(row, column), value);
    return error;
}

// --- rows ------------------------------------------------------------------------------------

void TframeDataPrivate::moveTo(int row, int column)
{
    const int rows = model->rowCount();
    if (rows == 0 || model->columnCount() == 0)
        return;
    // Callers may pass rows outside the grid: -1 becomes 0, and a row past the end becomes the
    // last. The early return above keeps the upper bound from falling below 0.
    row = qBound(0, row, rows - 1);
    column = qBound(0, column, model->columnCount() - 1);
    const QModelIndex index = model->index(row, column);
    q->cxdbgrData->setCurrentIndex(index);
    q->cxdbgrData->scrollTo(index);
}

void TframeDataPrivate::updateRowActions()
{
    const bool editable = q->readOnlyReason().isEmpty();
    // One new row is allowed at a time, so Insert is off while there is one. Post and Cancel are
    // on for a new row as well as for an edited one.
    const bool newRow = model->hasNewRow();
    const auto set = [this](const char* name, bool on) {
        if (QAction* a = q->action(QLatin1String(name)))
            a->setEnabled(on);
    };
    set("actInsert", editable && !newRow);
    set("actPost", newRow || rowActions->isEditing());
    set("actCancel", newRow || rowActions->isEditing());
    set("actEdit", editable && q->cxdbgrData->currentIndex().isValid());
    set("actDelete", editable);
    set("actClearCell", editable);
}

void TframeDataPrivate::commitEditor()
{
    QTableView* view = q->cxdbgrData;
    if (!isEditing(view))
        return;
    QWidget* editor = view->indexWidget(view->currentIndex());
    if (!editor) {
        editor = QApplication::focusWidget();
        // Focus may sit on a child inside a composite editor, so the search climbs to the widget
        // placed directly in the viewport. If the focus is elsewhere, it ends at null and nothing
        // is committed.
        while (editor && editor->parentWidget() != view->viewport())
            editor = editor->parentWidget();
    }
    if (!editor)
        return;
    // These slots are protected in the view, hence the call by name. Committing comes before
    // closing, as closing alone would lose the text, and the direct connection has the value
    // handed over before this method returns.
    QMetaObject::invokeMethod(view, "commitData", Qt::DirectConnection, Q_ARG(QWidget*, editor));
    QMetaObject::invokeMethod(view, "closeEditor", Qt::DirectConnection, Q_ARG(QWidget*, editor),
                              Q_ARG(QAbstractItemDelegate::EndEditHint, QAbstractItemDelegate::NoHint));
}

bool TframeData::insertRow()
{
    const QString reason = readOnlyReason();
    if (!reason.isEmpty()) {
        d->showMessage(tr("Rows cannot be added: ") + reason);
        return false;
    }
    // Text still in an open editor belongs to the old row and is stored before the cursor moves
    // away.
    d->commitEditor();
    // The new row is typed in the table: the groups show posted rows only.
    if (d->groupColumn >= 0)
        d->ungroup();
    const int row = d->rowActions->beginNewRow();
    // A negative row means that no new row was started.
    if (row < 0)
        return false;
    int column = qMax(0, cxdbgrData->currentIndex().column());
    if (d->focusFirstCell) {
        column = 0;
        // Stops at the last column at the latest, so the column stays valid even if all the
        // columns are hidden.
        while (column < d->model->columnCount() - 1 && cxdbgrData->isColumnHidden(column))
            ++column;
    }
    d->moveTo(row, column);
    cxdbgrData->setFocus();
    d->updateRowActions();
    return true;
}

bool TframeData::postRow()
{
    // A changed row is posted first, then the new row if there is one. When the first post fails,
    // the new row is not tried.
    if (d->rowActions->isEditing()) {
        d->commitEditor();
        const QString error = d->rowActions->postEdit();
        d->showMessage(error);
        d->updateRowActions();
        if (pacoData->currentWidget() == tabForm)
            d->cxGriddbgrDataCardView->rebuild();
        if (!error.isEmpty() || !d->model->hasNewRow())
            return error.isEmpty();
    }
    // Nothing was waiting to be posted, which callers see as false.
    if (!d->model->hasNewRow())
        return false;
    d->commitEditor();
    TGridRowEditor::InsertResult result = d->rowActions->postNewRow();
    // The key of the new row could not be established, so writing it needs the user's consent,
    // with No as the default. On Yes the same row is posted again with the argument true; on No
    // the error is reported below.
    if (result.keyUnknown
        && QMessageBox::question(this, windowTitle(), result.error + QLatin1Char('\n') + tr("Write the row anyway?"),
                                 QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
               == QMessageBox::Yes)
        result = d->rowActions->postNewRow(true);
    if (!result.error.isEmpty()) {
        // The row stays as typed, so that it can be corrected and posted again.
        d->showMessage(result.error);
        return false;
    }
    d->showMessage(result.found ? tr("The row had reached the server before the connection was lost: it is shown as "
                                     "posted and was not written again.")
                                : QString());
    d->updateRowActions();
    // Listeners learn of the grown row count. The handler in setupRowActions also receives this
    // and may run a command that waits for the rows.
    emit rowCountChanged(d->model->loadedRows());
    return true;
}

void TframeData::cancelRow()
{
    if (isEditing(cxdbgrData)) {
        // An open editor is closed without its change.
        QWidget* editor = QApplication::focusWidget();
        if (editor && cxdbgrData->viewport()->isAncestorOf(editor)) {
            // Escape goes to the editor itself, whose usual response is to close without handing
            // over its text. It is sent only when the focus lies inside the table's viewport.
            QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(editor, &escape);
        }
    }
    if (d->rowActions->isEditing()) {
        // The pasted or cleared cells show what the server holds again.
        d->rowActions->cancelEdit();
        d->showMessage(QString());
        d->updateRowActions();
        if (pacoData->currentWidget() == tabForm)
            d->cxGriddbgrDataCardView->rebuild();
    }
    if (!d->model->hasNewRow())
        return;
    // Read before the new row is removed, because the current cell can change along with it.
    const int column = qMax(0, cxdbgrData->currentIndex().column());
    d->rowActions->cancelNewRow();
    d->showMessage(QString());
    // The cursor lands on the last remaining row, in the same column; on an empty grid moveTo does
    // nothing.
    d->moveTo(d->model->rowCount() - 1, column);
    d->updateRowActions();
}

QString TframeData::message() const { return d->lblMessage->text(); }

QString TframeDataPrivate::deleteOne(int row)
{
    // The returned text is the error, empty on success. Cancelling the new row counts as success.
    if (model->isNewRow(row)) {
        q->cancelRow();
        return QString();
    }
    return rowActions->deleteRow(row);
}

void TframeDataPrivate::whenAllRead(AfterFetch what)
{
    // Stored before the test below, because runAfterFetch reads it. There is one slot only: a
    // second command given during the reading replaces the first.
    afterFetch = what;
    // Without columns there is nothing to read and no end to wait for, so the command runs at once
    // and deals with the empty grid itself.
    if (model->atEnd() || !model->columns()) {
        runAfterFetch();
        return;
    }
    q->fetchAll();
}

void TframeDataPrivate::runAfterFetch()
{
    const AfterFetch what = afterFetch;
    if (what == AfterFetch::None)
        return;
    // Cleared before acting: the command may open a message box or cause signals that lead back
    // here, and it must not run twice.
    afterFetch = AfterFetch::None;
    switch (what) {
    case AfterFetch::Last:
        moveTo(model->rowCount() - 1, qMax(0, q->cxdbgrData->currentIndex().column()));
        break;
    case AfterFetch::SelectAll:
        gridClipboard->setDBGrid(q->cxdbgrData);
        try {
            gridClipboard->SelectAll();
            // With groups shown the tree is selected too, so that what the user sees matches the
            // table behind it.
            if (groupColumn >= 0)
                cxGroupedView->selectAll();
        } catch (const EGridClipbrd& e) {
            QMessageBox::warning(q, q->windowTitle(), e.Message());
        }
        break;
    case AfterFetch::CopyAll:
        copyRows(true);
        break;
    case AfterFetch::Group:
        // Only now does grouping become active; buildGroups returns to the table if the column
        // does not fit the result.
        groupColumn = pendingGroupColumn;
        buildGroups();
        break;
    case AfterFetch::None:
        break;
    }
}

QAction* TframeDataPrivate::gridAction(const QKeyEvent* key) const
{
    if (key->key() == 0 || key->key() == Qt::Key_unknown)
        return nullptr;
    // The modifiers are part of the comparison, so C and Ctrl+C are different keys.
    const QKeySequence pressed(key->keyCombination());
    // Disabled and hidden actions are passed over, so their keys go on to the view as ordinary
    // input.
    for (QAction* a : q->findChildren<QAction*>(QString(), Qt::FindDirectChildrenOnly))
        if (!a->shortcut().isEmpty() && a->shortcut() == pressed && a->isEnabled() && a->isVisible())
            return a;
    return nullptr;
}

bool TframeData::eventFilter(QObject* watched, QEvent* event)
{
    if ((watched == cxdbgrData || watched == d->cxGroupedView)
        && (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress)) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (QAction* a = d->gridAction(key)) {
            // The grid's own keys win over the window's while the grid has the focus.
            event->accept();
            // Qt first sends ShortcutOverride; accepting it makes the key arrive as a KeyPress
            // instead of setting off a window shortcut. Triggering on the KeyPress alone keeps the
            // action from running twice.
            if (event->type() == QEvent::KeyPress)
                a->trigger();
            return true;
        }
        if (watched == cxdbgrData && event->type() == QEvent::KeyPress && d->nextCellOnEnter
            && key->modifiers() == Qt::NoModifier
            && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
            const QModelIndex current = cxdbgrData->currentIndex();
            if (current.isValid()) {
                int row = current.row();
                int column = current.column() + 1;
                // Hidden columns are skipped, since the cursor would vanish in them.
                while (column < d->model->columnCount() && cxdbgrData->isColumnHidden(column))
                    ++column;
                // Past the last column the cursor goes to column 0 of the next row. On the last
                // row moveTo holds the row, so it returns to column 0 of that same row.
                if (column >= d->model->columnCount()) {
                    column = 0;
                    ++row;
                }
                d->moveTo(row, column);
            }
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// --- clipboard -------------------------------------------------------------------------------

TGridClipbrdcx* TframeData::gridClipboard() const
{
    d->gridClipboard->setDBGrid(cxdbgrData);
    return d->gridClipboard;
}

int TframeDataPrivate::focusedCardColumn() const
{
    QWidget* focus = QApplication::focusWidget();
    if (!focus || !cxGriddbgrDataCardView->isAncestorOf(focus))
        return -1;
    const QString name = focus->objectName();
    if (!name.startsWith(QLatin1String("card_")))
        return -1;
    bool ok = false;
    // A card field named "card_7" yields column 7. A name without a number after the prefix gives
    // -1, the same as no focused field.
    const int column = name.mid(5).toInt(&ok);
    return ok ? column : -1;
}

QList<int> TframeDataPrivate::viewColumns() const
{
    QList<int> columns;
    const QHeaderView* header = q->cxdbgrData->horizontalHeader();
    for (int visual = 0; visual < header->count(); ++visual) {
        // Walks the header by screen position and returns model columns. With column 2 dragged to
        // the front of three and column 1 hidden, the result is {2, 0}.
        const int logical = header->logicalIndex(visual);
        if (!header->isSectionHidden(logical))
            columns << logical;
    }
    return columns;
}

void TframeDataPrivate::copyRows(bool all)
{
    // The grid's own copy: the visible columns in their order on the screen.
    gridClipboard->setDBGrid(q->cxdbgrData);
    if (!gridClipboard->IsDBGridReady()) {
        QMessageBox::warning(q, q->windowTitle(), TframeData::tr("Grid not ready"));
        return;
    }
    QList<int> rows;
    if (all) {
        // These are the rows loaded so far; the command for all records comes here through
        // whenAllRead. The new row is not among them and is added separately.
        for (int row = 0; row < model->loadedRows(); ++row)
            rows << row;
        if (model->hasNewRow())
            rows << model->newRowIndex();
    } else {
        rows = gridClipboard->selectedRows();
        const QModelIndex current = q->cxdbgrData->currentIndex();
        // With nothing selected the current row is copied instead.
        if (rows.isEmpty() && current.isValid())
            rows << current.row();
    }
    QApplication::clipboard()->setText(rowActions->rowsText(viewColumns(), rows));
}

bool TframeDataPrivate::changeCell(int row, int column, const QVariant& value)
{
    if (!model->index(row, column).isValid())
        return false;
    // The change stays in the row's edit state, and updateRowActions then turns on Post and
    // Cancel.
    const QString error = rowActions->changeCell(row, column, value);
    showMessage(error);
    updateRowActions();
    return error.isEmpty();
}

void TframeDataPrivate::postOnLeave()
{
    const QModelIndex current = q->cxdbgrData->currentIndex();
    // Nothing to do while the cursor is still in the edited row. An invalid current cell counts as
    // having left it.
    if (!rowActions->isEditing() || (current.isValid() && current.row() == rowActions->editingRow()))
        return;
    // A refusal keeps the changes pending (Post again or Cancel) and says why.
    showMessage(rowActions->postEdit());
    updateRowActions();
}

bool TframeDataPrivate::writeCell(int row, int column, const QVariant& value)
{
    if (!model->index(row, column).isValid())
        return false;
    // The label is emptied first, so that any text found in it after the write comes from this
    // write. Otherwise an old message would hide the new error.
    showMessage(QString());
    const QString error = rowActions->writeCell(row, column, value);
    // A refusal of the server was shown already, by the edit itself.
    if (!error.isEmpty() && lblMessage->text().isEmpty())
        showMessage(error);
    return error.isEmpty();
}

void TframeData::copyCell()
{
    try {
        QWidget* focus = QApplication::focusWidget();
        const int cardColumn = d->focusedCardColumn();
        const bool onForm = pacoData->currentWidget() == tabForm;
        // The order matters: a focused card field gives its whole cell, another focused widget
        // copies its own selection, and only then is the table's current cell taken.
        if (onForm && cardColumn >= 0) {
            const QModelIndex current = cxdbgrData->currentIndex();
            const int row = current.isValid() ? current.row() : 0;
            QApplication::clipboard()->setText(d->rowActions->cellText(row, cardColumn));
            return;
        }
        if (focus && focus != cxdbgrData && invokeEdit(focus, "copy()", this))
            return;
        const QModelIndex current = cxdbgrData->currentIndex();
        if (!current.isValid())
            return;
        QApplication::clipboard()->setText(d->rowActions->cellText(current.row(), current.column()));
    } catch (const std::exception& e) {
        ShowErrorReport(QString::fromLocal8Bit(e.what()));
    }
}

void TframeData::pasteCell()
{
    QWidget* focus = QApplication::focusWidget();
    const int cardColumn = d->focusedCardColumn();
    const bool onForm = pacoData->currentWidget() == tabForm;
    // Card fields are kept out of the widget's own paste, so that the text goes through changeCell
    // and can be cancelled.
    if (!(onForm && cardColumn >= 0) && focus && focus != cxdbgrData && invokeEdit(focus, "paste()", this))
        return;
    const QString text = QApplication::clipboard()->text();
    const QModelIndex current = cxdbgrData->currentIndex();
    // The row enters edit state: Post writes the cell, Cancel takes it back.
    if (onForm && cardColumn >= 0) {
        // The card is rebuilt only when the cell took the value; without a current cell the first
        // row is meant.
        if (d->changeCell(current.isValid() ? current.row() : 0, cardColumn, text))
            d->cxGriddbgrDataCardView->rebuild();
        return;
    }
    if (current.isValid())
        d->changeCell(current.row(), current.column(), text);
}

void TframeData::cutCell()
{
    QWidget* focus = QApplication::focusWidget();
    // A text editor outside the card cuts its own selection. In every other case the cell is
    // copied first and cleared after, as clearing would leave nothing to copy.
    if (d->focusedCardColumn() < 0 && focus && focus != cxdbgrData && invokeEdit(focus, "cut()", this))
        return;
    copyCell();
    clearCell();
}


void TframeData::undoEdit()
{
    // A focused text editor undoes its own typing first; only without one is the row's edit state
    // given up as a whole.
    if (QWidget* editor = focusedTextEditor(this))
        invokeEdit(editor, "undo()", this);
    else if (d->rowActions->isEditing())
        cancelRow();  // the pasted or cleared cells not posted yet are taken back
}

void TframeData::selectAll()
{
    if (QWidget* editor = focusedTextEditor(this)) {
        invokeEdit(editor, "selectAll()", this);
        return;
    }
    // Goes through the action, so the readiness check and the reading of the remaining rows apply
    // here too.
    action(QStringLiteral("actSelectAllRecords"))->trigger();
}

void TframeData::clearCell()
{
    if (QWidget* editor = focusedTextEditor(this); editor && d->focusedCardColumn() < 0) {
        if (auto* line = qobject_cast<QLineEdit*>(editor)) {
            // QLineEdit::del removes the character after the cursor when nothing is selected, so
            // the selection is tested first.
            if (!line->isReadOnly() && line->hasSelectedText())
                line->del();
        } else if (auto* plain = qobject_cast<QPlainTextEdit*>(editor); plain && !plain->isReadOnly()) {
            plain->textCursor().removeSelectedText();
        }
        // A focused text editor ends the command even when nothing was selected; the cell behind
        // it is left alone.
        return;
    }
    const bool onForm = pacoData->currentWidget() == tabForm;
    const QModelIndex current = cxdbgrData->currentIndex();
    // On the form the focused card field names the column; with no such field it is -1 and nothing
    // is cleared.
    const int column = onForm ? d->focusedCardColumn() : current.column();
    if (!current.isValid() || column < 0)
        return;
    // The row enters edit state: Post writes the empty text, Cancel takes it back.
    if (!d->changeCell(current.row(), column, QString()))
        ShowErrorReport(message());
    else if (onForm)
        d->cxGriddbgrDataCardView->rebuild();
}
