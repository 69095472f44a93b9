#pragma once
// The grid frame's inner state, shared by the files that make up the frame.
#include "data/FrameData.h"
#include "data/GridCardView.h"
#include "data/GridClipbrdcx.h"
#include "data/GridLoader.h"
#include "data/GridModel.h"
#include "data/GridRowActions.h"
#include "data/GridRowEditor.h"
#include "data/GridTableView.h"
#include "data/LimitPager.h"
#include "driver/MyConnection.h"

#include <QAction>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QStandardItemModel>
#include <QThread>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>

#include <memory>
#include <vector>

namespace framedata {
constexpr int FirstRows = 100;      // rows of the first screen
constexpr int BlockRows = 1000;     // rows per request while scrolling
constexpr int FlushMs = 16;         // rows read in the background join the grid once a frame
constexpr int ValueListCap = 1000;  // values offered by a column's filter list
constexpr int BestFitRecords = 25;  // rows measured by best fit
} // namespace framedata

/// Saves a session's event handlers and keeps them off the worker thread while it is lent.
struct TSessionEvents {
    TConnectionNotifyEvent afterConnect, beforeDisconnect, afterDisconnect;
    TMyErrorEvent onError;
    TConnectionLostEvent onConnectionLost;
    bool saved = false;

    void lend(TMyConnection* c)
    {
        afterConnect = std::move(c->AfterConnect);
        beforeDisconnect = std::move(c->BeforeDisconnect);
        afterDisconnect = std::move(c->AfterDisconnect);
        onError = std::move(c->OnError);
        onConnectionLost = std::move(c->OnConnectionLost);
        c->AfterConnect = nullptr;
        c->BeforeDisconnect = nullptr;
        c->AfterDisconnect = nullptr;
        c->OnError = nullptr;
        // A lost connection is re-established silently and the statement's error reported once.
        c->OnConnectionLost = [](TMyConnection&, TConnLostCause, TRetryMode& mode) { mode = rmReconnect; };
        saved = true;
    }
    void restore(TMyConnection* c)
    {
        if (!saved)
            return;
        c->AfterConnect = std::move(afterConnect);
        c->BeforeDisconnect = std::move(beforeDisconnect);
        c->AfterDisconnect = std::move(afterDisconnect);
        c->OnError = std::move(onError);
        c->OnConnectionLost = std::move(onConnectionLost);
        saved = false;
    }
};

class TframeDataPrivate {
public:
    TframeData* q = nullptr;
    TGridModel* model = nullptr;
    QThread thread;
    TGridLoader* loader = nullptr;
    quint64 generation = 0;
    quint64 lentGeneration = 0;
    TSessionEvents events;
    bool lent = false;
    bool opening = false;  // the statement runs; its first rows have not arrived
    bool fetching = false; // rows are being read in the background
    bool pending = false;  // a run waits for the session to come back

    QString pendingSql;
    QElapsedTimer clock;
    std::unique_ptr<TMyConnection> killConnection;
    std::unique_ptr<TMyConnection> countConnection;  // used by the worker thread only
    quint64 countTicket = 0;
    quint64 valuesTicket = 0;
    bool pagingCount = false;   // the count in flight restarts paging
    bool messageCount = false;  // the count in flight is shown as a message
    TLimitPager pager;
    TGridRowEditor editor;
    /// What the row and clipboard actions do to the rows (made with the model).
    std::unique_ptr<TGridRowActions> rowActions;
    QStringList keyFields;
    bool serverSort = false;
    bool ignoreSort = false;
    bool serverFilter = false;
    bool useFilterLOV = true;
    bool fetchAllRecords = false;
    bool deletingConfirmation = true;

    QToolBar* TBToolbar1 = nullptr;
    QToolBar* cxgrbolimit = nullptr;
    QToolButton* spleftall = nullptr;
    QToolButton* spleft = nullptr;
    QLineEdit* cxspnLimit = nullptr;
    QCheckBox* cxchkActive = nullptr;
    QToolButton* spLimitSettings = nullptr;
    QToolButton* spright = nullptr;
    QToolButton* sprightall = nullptr;
    QMenu* popCxGrid = nullptr;
    TGridClipbrdcx* gridClipboard = nullptr;
    TGridDelegate* delegate = nullptr;
    bool columnHiding = false;
    bool focusFirstCell = false;
    bool nextCellOnEnter = false;
    /// What waits for the rest of the rows to be read.
    enum class AfterFetch { None, Last, SelectAll, CopyAll, Group };
    AfterFetch afterFetch = AfterFetch::None;
    void whenAllRead(AfterFetch what);
    // Grouping: the rows gathered by one column's values, shown in a tree instead of the table.
    QTreeView* cxGroupedView = nullptr;
    QStandardItemModel* groupModel = nullptr;
    int groupColumn = -1;
    int pendingGroupColumn = -1;
    /// The column to group by again once the statement run again has its first rows.
    int regroupAfterOpen = -1;
    bool groupFooters = false;
    bool groupRowStandard = true;
    bool hideGroupedColumn = true;
    // Each row of a group carries the grid row it shows; the grouped view's columns after the
    // row-number column (groupOffset) show the grid's columns groupShown.
    static constexpr int SourceRowRole = Qt::UserRole + 1;
    static constexpr int GroupKeyRole = Qt::UserRole + 2;
    QList<int> groupShown;
    int groupOffset = 0;
    bool buildingGroups = false;
    bool regroupPending = false;
    void buildGroups();
    void ungroup();
    /// The grid row a row of the grouped view shows; -1 for a group or footer row.
    int groupedRowOf(const QModelIndex& index) const;
    /// The grid column a column of the grouped view shows (the first shown for the number column).
    int groupedColumnOf(int column) const;
    /// The grouped view's row and cell showing a grid row and column (invalid when none does).
    QModelIndex groupedIndexOf(int row, int column) const;
    /// The grid's current row, cell and selection follow what is selected in the groups, so that
    /// every row action works on the rows the user sees selected.
    void syncFromGroups();
    /// Builds the groups again once control returns to the event loop (rows deleted, posted or
    /// changed).
    void scheduleRegroup();
    void onGroupedItemChanged(QStandardItem* item);
    /// The current record's place among the rows as the groups show them (a group's own row:
    /// its first row), 1-based, and the number of rows; (0, 0) when there are none.
    QPair<int, int> groupedPlace() const;
    /// currentRecordChanged with the grouped place.
    void emitGroupedPlace();
    void runAfterFetch();
    /// Wires the row, edit and clipboard actions (FrameDataRows.cpp).
    void setupRowActions();
    /// Wires the grouped view and its actions (FrameDataGrouping.cpp).
    void setupGrouping();
    QAction* gridAction(const QKeyEvent* key) const;
    void updateRowActions();
    void commitEditor();
    void moveTo(int row, int column);
    int focusedCardColumn() const;
    QList<int> viewColumns() const;
    QString deleteOne(int row);
    bool writeCell(int row, int column, const QVariant& value);
    /// Pastes or clears a cell: the row enters edit state until Post or Cancel; false with
    /// the message shown when the cell cannot take the value.
    bool changeCell(int row, int column, const QVariant& value);
    /// The current row left the row being changed: its changes are posted.
    void postOnLeave();
    void copyRows(bool all);
    QLabel* lblReadOnly = nullptr;
    QLabel* lblMessage = nullptr;
    /// Shows the result of an edit above the grid (an empty text hides it).
    void showMessage(const QString& text)
    {
        lblMessage->setText(text);
        lblMessage->setVisible(!text.isEmpty());
    }
    TGridCardView* cxGriddbgrDataCardView = nullptr;

    QAction* add(const QString& name, const QString& caption, const QKeySequence& key = {})
    {
        auto* a = new QAction(caption, q);
        a->setObjectName(name);
        if (!key.isEmpty()) {
            // The grid takes its keys itself while it has the focus (gridKey), so that they
            // never clash with the main window's (Ctrl+C, F5, ...).
            a->setShortcut(key);
            a->setShortcutContext(Qt::WidgetShortcut);
        }
        q->addAction(a);
        return a;
    }
    QToolButton* pageButton(const QString& name, QStyle::StandardPixmap icon)
    {
        auto* b = new QToolButton(cxgrbolimit);
        b->setObjectName(name);
        b->setIcon(q->style()->standardIcon(icon));
        b->setAutoRaise(true);
        return b;
    }
    int pageSize() const { return TLimitPager::PageSizeFromText(cxspnLimit->text()); }
    bool limitOn() const { return !cxgrbolimit->isHidden() && cxchkActive->isChecked(); }
    void updateButtons();
    void setPageButtonsEnabled(bool on);
    void movePage(void (TLimitPager::*move)());
    void repage();
    void onActiveToggled(bool checked);
    void onLimitSettings();
    void onSort(int column, Qt::SortOrder order);
    void onHeaderMenu(const QPoint& pos);
    void releaseSession(quint64 generation);
    // Rows read in the background wait here until the next frame (see flushRows).
    std::vector<TRowBlockPtr> pendingBlocks;
    bool pendingAtEnd = false;
    QTimer flushTimer;
    QElapsedTimer sinceFlush;
    /// Hands the rows waiting to the model in one insertion.
    void flushRows();
    void dropPendingRows();
    void bestFit();
    void refreshReadOnly();
    void startPaging();
    void onCounted(qint64 rows, const QString& message);
};
