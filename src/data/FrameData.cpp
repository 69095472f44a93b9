#include "data/FrameData.h"
#include "data/FrameDataTransfer.h"

#include "data/BlobViewerForm.h"
#include "data/FilterBuilderForm.h"
#include "data/FormLimitSetings.h"
#include "data/GridCardView.h"
#include "data/GridClipbrdcx.h"
#include "data/GridLoader.h"
#include "data/GridModel.h"
#include "data/GridPrinter.h"
#include "data/GridRowEditor.h"
#include "data/LimitPager.h"
#include "driver/DriverErrors.h"
#include "driver/MyConnection.h"
#include "driver/MyQuery.h"
#include "platform/GridFont.h"
#include "platform/RegistryHelpers.h"
#include "platform/SettingsKeys.h"
#include "session/ErrorReport.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QTreeView>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QSet>
#include <QTabWidget>
#include <QTableView>
#include <QThread>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
constexpr int FirstRows = 100;      // rows of the first screen
constexpr int BlockRows = 1000;     // rows per request while scrolling
constexpr int FlushMs = 16;         // rows read in the background join the grid once a frame
constexpr int ValueListCap = 1000;  // values offered by a column's filter list
constexpr int BestFitRecords = 25;  // rows measured by best fit

/// The table view: incremental search only when the option "AutoSearch" is on. Rows added
/// below a full screen only move the scroll bar: the cells shown are not painted again. With
/// row auto height, the rows on screen take their contents' height as they come into view
/// (measuring every row of a large result would stop the window).
class TGridTableView : public QTableView {
public:
    explicit TGridTableView(QWidget* parent) : QTableView(parent)
    {
        m_fitTimer.setSingleShot(true);
        m_fitTimer.setInterval(0);
        QObject::connect(&m_fitTimer, &QTimer::timeout, this, [this] { fitShownRows(); });
        QObject::connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this] { refitRows(); });
    }
    bool autoSearch = false;
    /// Rows on screen as high as their contents.
    void setAutoRowHeight(bool on)
    {
        m_autoRowHeight = on;
        refitRows();
    }
    void keyboardSearch(const QString& search) override
    {
        if (autoSearch)
            QTableView::keyboardSearch(search);
    }
    bool editing() const { return state() == EditingState; }
    void doItemsLayout() override
    {
        const bool quiet = m_quiet && !m_fullLayout && verticalHeader()->updatesEnabled();
        m_quiet = m_fullLayout = false;
        if (quiet)
            updateGeometries();
        else
            QTableView::doItemsLayout();
        scheduleFit();
    }
    void reset() override
    {
        m_fullLayout = true;
        m_fitted.clear();
        QTableView::reset();
    }
    void dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight, const QList<int>& roles) override
    {
        if (m_autoRowHeight && topLeft.isValid() && bottomRight.isValid()) {
            for (int row = topLeft.row(); row <= bottomRight.row(); ++row)
                m_fitted.remove(row);
            scheduleFit();
        }
        QTableView::dataChanged(topLeft, bottomRight, roles);
    }

protected:
    void rowsInserted(const QModelIndex& parent, int start, int end) override
    {
        // The header counts the new rows already: a screen full of rows before `start` shows
        // none of them.
        const int lastShown = rowAt(viewport()->height() - 1);
        if (!parent.isValid() && lastShown >= 0 && lastShown < start)
            m_quiet = true;
        else
            m_fullLayout = true;
        QTableView::rowsInserted(parent, start, end);
    }
    void rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end) override
    {
        m_fullLayout = true;
        m_fitted.clear();
        QTableView::rowsAboutToBeRemoved(parent, start, end);
    }
    void scrollContentsBy(int dx, int dy) override
    {
        QTableView::scrollContentsBy(dx, dy);
        if (dy != 0)
            scheduleFit();
    }
    void resizeEvent(QResizeEvent* event) override
    {
        QTableView::resizeEvent(event);
        scheduleFit();
    }

private:
    void scheduleFit()
    {
        if (m_autoRowHeight && !m_fitTimer.isActive())
            m_fitTimer.start();
    }
    void refitRows()
    {
        m_fitted.clear();
        scheduleFit();
    }
    void fitShownRows()
    {
        if (!m_autoRowHeight || !model())
            return;
        const int rows = model()->rowCount();
        const int height = viewport()->height();
        for (int row = qMax(0, rowAt(0)); row < rows && rowViewportPosition(row) < height; ++row) {
            if (!m_fitted.contains(row)) {
                m_fitted.insert(row);
                resizeRowToContents(row);
            }
        }
    }
    bool m_autoRowHeight = false;
    QSet<int> m_fitted;  // rows measured since their contents last changed
    QTimer m_fitTimer;

    bool m_quiet = false;       // rows were added below the screen since the last layout
    bool m_fullLayout = false;  // something shown changed since the last layout
};

bool isEditing(const QTableView* view) { return static_cast<const TGridTableView*>(view)->editing(); }

/// The grid's cell editors: a multi-line editor when texts are edited with returns, and the
/// moves that Enter and Tab make after an edit.
class TGridDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    bool wantsReturns = false;
    bool nextOnEnter = false;
    bool nextOnTab = false;

    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        QStyledItemDelegate::setEditorData(editor, index);
        if (auto* text = qobject_cast<QPlainTextEdit*>(editor))
            text->document()->setModified(false);
    }
    /// An editor closed without a change writes nothing: a NULL stays NULL (not an empty text),
    /// and a new row's column keeps its default.
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override
    {
        if (const auto* line = qobject_cast<QLineEdit*>(editor); line && !line->isModified())
            return;
        if (const auto* text = qobject_cast<QPlainTextEdit*>(editor); text && !text->document()->isModified())
            return;
        QStyledItemDelegate::setModelData(editor, model, index);
    }

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        if (!wantsReturns)
            return QStyledItemDelegate::createEditor(parent, option, index);
        auto* editor = new QPlainTextEdit(parent);
        editor->setFrameShape(QFrame::NoFrame);
        editor->setTabChangesFocus(true);
        return editor;
    }

protected:
    bool eventFilter(QObject* object, QEvent* event) override
    {
        auto* editor = qobject_cast<QWidget*>(object);
        if (editor && event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(event);
            const bool enter = (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
                               && key->modifiers() == Qt::NoModifier && !qobject_cast<QPlainTextEdit*>(editor);
            const bool tab = key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab;
            if (enter && nextOnEnter) {
                emit commitData(editor);
                emit closeEditor(editor, QAbstractItemDelegate::EditNextItem);
                return true;
            }
            if (tab && !nextOnTab) {
                emit commitData(editor);
                emit closeEditor(editor, QAbstractItemDelegate::NoHint);
                return true;
            }
        }
        return QStyledItemDelegate::eventFilter(object, event);
    }
};

/// Runs an edit slot ("copy()", "cut()", "paste()") of `widget` or of the first parent below
/// `stop` that has one.
bool invokeEdit(QWidget* widget, const char* slot, const QWidget* stop)
{
    for (QWidget* w = widget; w && w != stop; w = w->parentWidget()) {
        if (w->metaObject()->indexOfMethod(slot) >= 0) {
            const QByteArray name(slot, qsizetype(qstrlen(slot) - 2));
            return QMetaObject::invokeMethod(w, name.constData(), Qt::DirectConnection);
        }
    }
    return false;
}
} // namespace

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
    /// The new row's last write may have reached the server (the connection went after it was
    /// sent): it is looked up by its key before it is written again.
    bool newRowUncertain = false;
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
    void runAfterFetch();
    QAction* gridAction(const QKeyEvent* key) const;
    void updateRowActions();
    void commitEditor();
    void moveTo(int row, int column);
    int focusedCardColumn() const;
    QList<int> viewColumns() const;
    QString deleteOne(int row);
    bool writeCell(int row, int column, const QVariant& value);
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

TframeData::TframeData(QWidget* parent) : QWidget(parent), d(new TframeDataPrivate)
{
    d->q = this;
    setObjectName(QStringLiteral("frameData"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    // Toolbar and actions: one row per action (name, caption, shortcut, icon, where it shows).
    d->TBToolbar1 = new QToolBar(this);
    d->TBToolbar1->setObjectName(QStringLiteral("TBToolbar1"));
    d->TBToolbar1->setIconSize(QSize(16, 16));
    d->TBToolbar1->setToolButtonStyle(Qt::ToolButtonIconOnly);
    enum : int { Bar = 1, Popup = 2, Options = 4 };
    struct FrameActionDef {
        const char* name;
        const char* caption;
        const char* shortcut;
        QStyle::StandardPixmap icon;
        int place;  // Bar: toolbar; Popup: the grid's menu; Options: "Grid options"
    };
    static const FrameActionDef FrameActions[] = {
        {"actFirst", QT_TR_NOOP("First"), "Ctrl+Home", QStyle::SP_MediaSkipBackward, Bar},
        {"actPrior", QT_TR_NOOP("Prior"), "", QStyle::SP_MediaSeekBackward, Bar},
        {"actNext", QT_TR_NOOP("Next"), "", QStyle::SP_MediaSeekForward, Bar},
        {"actLast", QT_TR_NOOP("Last"), "Ctrl+End", QStyle::SP_MediaSkipForward, Bar},
        {"actInsert", QT_TR_NOOP("Insert"), "Ins", QStyle::SP_FileDialogNewFolder, Bar},
        {"actDelete", QT_TR_NOOP("Delete"), "Ctrl+Del", QStyle::SP_TrashIcon, Bar},
        {"actEdit", QT_TR_NOOP("Edit"), "", QStyle::SP_FileDialogDetailedView, Bar},
        {"actPost", QT_TR_NOOP("Post"), "Ctrl+Return", QStyle::SP_DialogApplyButton, Bar},
        {"actCancel", QT_TR_NOOP("Cancel"), "", QStyle::SP_DialogCancelButton, Bar},
        {"actRefresh", QT_TR_NOOP("Refresh"), "F5", QStyle::SP_BrowserReload, Bar},
        {"actClearFilter", QT_TR_NOOP("Clear filter"), "", QStyle::SP_DialogResetButton, Bar},
        {"actadvFilter", QT_TR_NOOP("Advanced filter"), "", QStyle::SP_FileDialogContentsView, Bar | Popup},
        {"actApplyBestFi", QT_TR_NOOP("Columns best fit"), "", QStyle::SP_ToolBarHorizontalExtensionButton, Bar | Popup},
        {"actBlobViewer", QT_TR_NOOP("Blob Viewer"), "", QStyle::SP_FileIcon, Bar},
        {"actViewReport", QT_TR_NOOP("View report"), "", QStyle::SP_FileDialogContentsView, Bar | Popup},
        {"actPrintReport", QT_TR_NOOP("Print report"), "", QStyle::SP_DialogSaveButton, Bar},
        {"actLoadAllRecords", QT_TR_NOOP("Load All Records"), "", QStyle::SP_ArrowDown, Bar},
        {"actDeleteRecords", QT_TR_NOOP("Delete records"), "", QStyle::SP_DialogDiscardButton, Bar},
        {"actcopycell", QT_TR_NOOP("Copy cell"), "Ctrl+C", QStyle::SP_FileLinkIcon, Popup},
        {"actpastecell", QT_TR_NOOP("Paste cell"), "Ctrl+V", QStyle::SP_ArrowDown, Popup},
        {"actClearCell", QT_TR_NOOP("Clear cell"), "", QStyle::SP_LineEditClearButton, Popup},
        {"actSelectAllRecords", QT_TR_NOOP("Select all records"), "", QStyle::SP_DialogYesButton, Options},
        {"actCopyRows", QT_TR_NOOP("Copy rows"), "", QStyle::SP_FileLinkIcon, Options},
        {"actCopyRowsToGrid", QT_TR_NOOP("Copy rows to grid"), "", QStyle::SP_FileLinkIcon, Options},
        {"actCopySelectedGrid", QT_TR_NOOP("Copy selected grid"), "", QStyle::SP_FileLinkIcon, Bar},
        {"actCopyAllRecordsToClip", QT_TR_NOOP("Copy all records to clipboard"), "", QStyle::SP_FileLinkIcon, Options},
        {"actrecordcounts", QT_TR_NOOP("Record count"), "Ctrl+Shift+C", QStyle::SP_FileDialogInfoView, Options},
        {"actColumnsCustomization", QT_TR_NOOP("Columns customization"), "", QStyle::SP_FileDialogListView,
         Options | Popup},
        {"actRestoreColumns", QT_TR_NOOP("Restore default grid columns"), "", QStyle::SP_DialogResetButton,
         Options | Popup},
        {"actFullCollapse", QT_TR_NOOP("Full collapse"), "", QStyle::SP_ArrowUp, Options | Popup},
        {"actFullExpand", QT_TR_NOOP("Full expand"), "", QStyle::SP_ArrowDown, Options | Popup},
    };
    auto* gridOptions = new QMenu(tr("Grid options"), this);
    gridOptions->setObjectName(QStringLiteral("mnuGridOptions"));
    d->popCxGrid = new QMenu(this);
    d->popCxGrid->setObjectName(QStringLiteral("popCxGrid"));
    for (const FrameActionDef& def : FrameActions) {
        QAction* a = d->add(QLatin1String(def.name), tr(def.caption), QKeySequence(QLatin1String(def.shortcut)));
        a->setIcon(style()->standardIcon(def.icon));
        if (def.place & Bar)
            d->TBToolbar1->addAction(a);
        if (def.place & Popup)
            d->popCxGrid->addAction(a);
        if (def.place & Options)
            gridOptions->addAction(a);
    }
    action(QStringLiteral("actCopySelectedGrid"))->setToolTip(tr("Copy selected grid to clipboard"));
    auto* gridOptionsButton = new QToolButton(d->TBToolbar1);
    gridOptionsButton->setObjectName(QStringLiteral("tbiGridOptions"));
    gridOptionsButton->setText(tr("Grid options"));
    gridOptionsButton->setToolTip(tr("Grid options"));
    gridOptionsButton->setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    gridOptionsButton->setMenu(gridOptions);
    gridOptionsButton->setPopupMode(QToolButton::InstantPopup);
    d->TBToolbar1->addWidget(gridOptionsButton);
    SetupDataTransferActions(this, d->TBToolbar1);
    UpdateDataTransferActions(this);
    layout->addWidget(d->TBToolbar1);
    QAction* actRefresh = action(QStringLiteral("actRefresh"));
    QAction* actApplyBestFi = action(QStringLiteral("actApplyBestFi"));
    QAction* actrecordcounts = action(QStringLiteral("actrecordcounts"));
    QAction* actViewReport = action(QStringLiteral("actViewReport"));
    QAction* actPrintReport = action(QStringLiteral("actPrintReport"));
    QAction* actLoadAllRecords = action(QStringLiteral("actLoadAllRecords"));
    QAction* actDelete = action(QStringLiteral("actDelete"));
    QAction* actColumnsCustomization = action(QStringLiteral("actColumnsCustomization"));
    QAction* actClearFilter = action(QStringLiteral("actClearFilter"));
    connect(action(QStringLiteral("actadvFilter")), &QAction::triggered, this, [this] { OpenAdvancedFilter(this); });
    connect(action(QStringLiteral("actBlobViewer")), &QAction::triggered, this, [this] { OpenBlobViewer(this); });
    d->gridClipboard = new TGridClipbrdcx(this);
    d->gridClipboard->setObjectName(QStringLiteral("gridClipboard"));
    // Record-limit bar, hidden until EnableLimit.
    d->cxgrbolimit = new QToolBar(this);
    d->cxgrbolimit->setObjectName(QStringLiteral("cxgrbolimit"));
    d->cxgrbolimit->setIconSize(QSize(16, 16));
    d->spleftall = d->pageButton(QStringLiteral("spleftall"), QStyle::SP_MediaSkipBackward);
    d->spleft = d->pageButton(QStringLiteral("spleft"), QStyle::SP_MediaSeekBackward);
    d->cxspnLimit = new QLineEdit(d->cxgrbolimit);
    d->cxspnLimit->setObjectName(QStringLiteral("cxspnLimit"));
    d->cxspnLimit->setReadOnly(true);
    d->cxspnLimit->setMaximumWidth(70);
    d->cxchkActive = new QCheckBox(tr("Active"), d->cxgrbolimit);
    d->cxchkActive->setObjectName(QStringLiteral("cxchkActive"));
    d->spLimitSettings = d->pageButton(QStringLiteral("spLimitSettings"), QStyle::SP_FileDialogDetailedView);
    d->spLimitSettings->setToolTip(tr("Limit settings"));
    d->spright = d->pageButton(QStringLiteral("spright"), QStyle::SP_MediaSeekForward);
    d->sprightall = d->pageButton(QStringLiteral("sprightall"), QStyle::SP_MediaSkipForward);
    for (QWidget* w : std::initializer_list<QWidget*>{d->spleftall, d->spleft, d->cxspnLimit, d->cxchkActive,
                                                      d->spLimitSettings, d->spright, d->sprightall})
        d->cxgrbolimit->addWidget(w);
    d->cxgrbolimit->hide();
    layout->addWidget(d->cxgrbolimit);

    // Pages: the table view and the card view.
    pacoData = new QTabWidget(this);
    pacoData->setObjectName(QStringLiteral("pacoData"));
    pacoData->setTabPosition(QTabWidget::South);
    tabData = new QWidget;
    tabData->setObjectName(QStringLiteral("tabData"));
    tabForm = new QWidget;
    tabForm->setObjectName(QStringLiteral("tabForm"));
    auto* dataLayout = new QVBoxLayout(tabData);
    dataLayout->setContentsMargins(0, 0, 0, 0);
    d->lblReadOnly = new QLabel(tabData);
    d->lblReadOnly->setObjectName(QStringLiteral("lblReadOnly"));
    d->lblReadOnly->setWordWrap(true);
    d->lblReadOnly->hide();
    dataLayout->addWidget(d->lblReadOnly);
    d->lblMessage = new QLabel(tabData);
    d->lblMessage->setObjectName(QStringLiteral("lblMessage"));
    d->lblMessage->setWordWrap(true);
    d->lblMessage->setStyleSheet(QStringLiteral("color: #b00000;"));
    d->lblMessage->hide();
    dataLayout->addWidget(d->lblMessage);
    auto* gridView = new TGridTableView(tabData);
    cxdbgrData = gridView;
    cxdbgrData->setObjectName(QStringLiteral("cxdbgrData"));
    cxdbgrData->setSelectionMode(QAbstractItemView::ExtendedSelection);
    cxdbgrData->setSelectionBehavior(QAbstractItemView::SelectItems);
    cxdbgrData->setEditTriggers(QAbstractItemView::NoEditTriggers);
    cxdbgrData->setWordWrap(false);
    cxdbgrData->horizontalHeader()->setResizeContentsPrecision(BestFitRecords);
    cxdbgrData->horizontalHeader()->setContextMenuPolicy(Qt::CustomContextMenu);
    cxdbgrData->setContextMenuPolicy(Qt::CustomContextMenu);
    cxdbgrData->installEventFilter(this);
    d->delegate = new TGridDelegate(cxdbgrData);
    cxdbgrData->setItemDelegate(d->delegate);
    cxdbgrData->verticalHeader()->setDefaultSectionSize(cxdbgrData->fontMetrics().height() + 6);
    cxdbgrData->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    dataLayout->addWidget(cxdbgrData);
    d->cxGroupedView = new QTreeView(tabData);
    d->cxGroupedView->setObjectName(QStringLiteral("cxGroupedView"));
    d->cxGroupedView->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    d->cxGroupedView->setSelectionMode(QAbstractItemView::ExtendedSelection);
    d->cxGroupedView->setUniformRowHeights(true);
    d->cxGroupedView->header()->setContextMenuPolicy(Qt::CustomContextMenu);
    d->groupModel = new QStandardItemModel(d->cxGroupedView);
    d->cxGroupedView->setModel(d->groupModel);
    d->cxGroupedView->hide();
    dataLayout->addWidget(d->cxGroupedView);
    auto* formLayout = new QVBoxLayout(tabForm);
    formLayout->setContentsMargins(0, 0, 0, 0);
    d->cxGriddbgrDataCardView = new TGridCardView(tabForm);
    d->cxGriddbgrDataCardView->setObjectName(QStringLiteral("cxGriddbgrDataCardView"));
    formLayout->addWidget(d->cxGriddbgrDataCardView);
    pacoData->addTab(tabData, tr("&Data"));
    pacoData->addTab(tabForm, tr("&Form"));
    layout->addWidget(pacoData, 1);

    d->model = new TGridModel(this);
    d->model->setBlockSize(BlockRows);
    cxdbgrData->setModel(d->model);
    d->cxGriddbgrDataCardView->setSource(cxdbgrData);

    // Options read once, at creation.
    d->useFilterLOV = ReadUserBool(opt::FilterValueList, true, OptionsKey);
    d->fetchAllRecords = ReadUserBool(opt::FetchAllRecords, false, OptionsKey);
    d->deletingConfirmation = ReadUserBool(opt::DeletingConfirmation, true, OptionsKey);
    const bool rowNumbers = ReadUserBool(opt::RowNumber, false, OptionsKey);
    d->model->setRowNumbers(rowNumbers);
    cxdbgrData->verticalHeader()->setVisible(rowNumbers);
    if (rowNumbers) {
        const int width = ReadUserString(opt::RowSize, QStringLiteral("20"), OptionsKey).toInt();
        cxdbgrData->verticalHeader()->setMinimumWidth(qMax(20, width));
    }
    if (ReadUserBool(opt::ColumnAutoWidth, false, OptionsKey))
        cxdbgrData->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    d->model->setCellHints(ReadUserBool(opt::CellHints, false, OptionsKey));
    if (ReadUserBool(opt::RowSizing, true, OptionsKey))
        cxdbgrData->verticalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    // How cells are searched, edited and left.
    gridView->autoSearch = ReadUserBool(opt::AutoSearch, false, OptionsKey);
    if (ReadUserBool(opt::RowAutoHeight, false, OptionsKey)) {
        cxdbgrData->setWordWrap(true);
        gridView->setAutoRowHeight(true);  // the rows keep the "Row Sizing" mode
    }
    d->columnHiding = ReadUserBool(opt::ColumnHiding, false, OptionsKey);
    d->groupFooters = ReadUserBool(opt::GroupFooters, false, OptionsKey);
    d->groupRowStandard = ReadUserBool(opt::GroupRowStyle, true, OptionsKey);
    d->hideGroupedColumn = ReadUserBool(opt::ColumnHidingOnGrouping, true, OptionsKey);
    d->nextCellOnEnter = ReadUserBool(opt::NextCellOnEnter, false, OptionsKey);
    d->delegate->nextOnEnter = d->nextCellOnEnter;
    d->delegate->nextOnTab = ReadUserBool(opt::NextCellOnTab, false, OptionsKey);
    cxdbgrData->setTabKeyNavigation(d->delegate->nextOnTab);
    d->focusFirstCell = ReadUserBool(opt::FocusFirstCellOnNewRecord, false, OptionsKey);
    d->delegate->wantsReturns = ReadUserBool(opt::WantsReturns, false, OptionsKey);
    {
        // The grid's font: the desktop's own unless another family was chosen.
        const QString family = GridFont::FamilyOf(ReadUserString(opt::Font, QStringLiteral("0"), OptionsKey));
        if (!family.isEmpty()) {
            QFont f = cxdbgrData->font();
            f.setFamilies({family, f.family()});
            cxdbgrData->setFont(f);
        }
    }
    bool sizeOk = false;
    const int fontSize = ReadUserString(opt::FontSizeGrid, QStringLiteral("8"), OptionsKey).toInt(&sizeOk);
    if (sizeOk && fontSize >= 6 && fontSize <= 72) {
        QFont f = cxdbgrData->font();
        f.setPointSize(qMax(f.pointSize(), fontSize));
        cxdbgrData->setFont(f);
    }
    // Rows as high as the chosen font needs.
    cxdbgrData->verticalHeader()->setDefaultSectionSize(cxdbgrData->fontMetrics().height() + 6);

    // The worker thread.
    d->loader = new TGridLoader;
    d->loader->moveToThread(&d->thread);
    connect(&d->thread, &QThread::finished, d->loader, &QObject::deleteLater);
    d->thread.setObjectName(QStringLiteral("grid loader"));
    d->thread.start();

    connect(d->loader, &TGridLoader::connectionReleased, this,
            [this](quint64 generation) { d->releaseSession(generation); });
    connect(d->loader, &TGridLoader::columnsReady, this,
            [this](quint64 generation, TGridColumnsPtr columns) {
                if (generation != d->generation)
                    return;
                d->model->setColumns(generation, columns);
                d->editor.setColumns(columns);
                d->refreshReadOnly();
                emit opened(columns->count());
            });
    connect(d->loader, &TGridLoader::rowsReady, this,
            [this](quint64 generation, TRowBlockPtr block, bool atEnd) {
                if (generation != d->generation)
                    return;  // a late block of an earlier run
                d->pendingBlocks.push_back(block);
                d->pendingAtEnd = atEnd;
                // The first screen, the last rows and rows the view waits for go out at once;
                // rows read in the background join the grid at most once a frame.
                if (d->opening || atEnd || d->model->waiting()
                    || !d->sinceFlush.isValid() || d->sinceFlush.elapsed() >= FlushMs)
                    d->flushRows();
                else if (!d->flushTimer.isActive())
                    d->flushTimer.start(int(qMax<qint64>(1, FlushMs - d->sinceFlush.elapsed())));
            });
    d->flushTimer.setSingleShot(true);
    connect(&d->flushTimer, &QTimer::timeout, this, [this] { d->flushRows(); });
    connect(d->loader, &TGridLoader::moreResults, this, [this](quint64 generation, int count) {
        if (generation == d->generation)
            emit moreResults(count);
    });
    connect(d->loader, &TGridLoader::executed, this, [this](quint64 generation, quint64 rows) {
        if (generation != d->generation)
            return;
        d->opening = false;
        d->fetching = false;
        emit opened(0);
        emit rowsAffected(rows);
        emit finished(d->clock.elapsed());
    });
    connect(d->loader, &TGridLoader::failed, this,
            [this](quint64 generation, int code, const QString& message) {
                if (generation != d->generation)
                    return;
                d->flushRows();  // the rows read before the failure stay
                d->opening = false;
                d->fetching = false;
                d->model->endRows();
                emit failed(code, message, d->clock.elapsed());
            });
    connect(d->model, &TGridModel::fetchRequested, this, [this](quint64 generation, int rows) {
        if (generation != d->generation)
            return;
        d->fetching = true;
        TGridLoader* loader = d->loader;
        QMetaObject::invokeMethod(loader, [loader, generation, rows] { loader->fetch(generation, rows); },
                                  Qt::QueuedConnection);
    });
    connect(d->model, &TGridModel::sortRequested, this,
            [this](int column, Qt::SortOrder order) { d->onSort(column, order); });
    // The record counter: the current row's number among the rows read (none while it is a new
    // row not yet posted), again whenever rows come, go or are posted.
    const auto recordMoved = [this] {
        const QModelIndex current = cxdbgrData->currentIndex();
        const bool numbered = current.isValid() && !d->model->isNewRow(current.row());
        emit currentRecordChanged(numbered ? current.row() + 1 : 0, d->model->loadedRows());
    };
    connect(cxdbgrData->selectionModel(), &QItemSelectionModel::currentRowChanged, this, recordMoved);
    connect(d->model, &QAbstractItemModel::rowsInserted, this, recordMoved);
    // The first rows of a result: the first of them is the current record, as a data set opens
    // on its first row (the counter says "Record 1 / n", not that no record is current).
    const auto firstRowCurrent = [this] {
        if (!cxdbgrData->currentIndex().isValid() && d->model->loadedRows() > 0 && !d->model->isNewRow(0))
            cxdbgrData->selectionModel()->setCurrentIndex(d->model->index(0, 0), QItemSelectionModel::NoUpdate);
    };
    connect(d->model, &QAbstractItemModel::rowsInserted, this, [firstRowCurrent](const QModelIndex&, int first, int) {
        if (first == 0)
            firstRowCurrent();
    });
    connect(d->model, &QAbstractItemModel::modelReset, this, firstRowCurrent);
    connect(d->model, &QAbstractItemModel::rowsRemoved, this, recordMoved);
    connect(d->model, &QAbstractItemModel::modelReset, this, recordMoved);
    connect(d->model, &QAbstractItemModel::headerDataChanged, this, recordMoved);
    connect(cxdbgrData->horizontalHeader(), &QHeaderView::customContextMenuRequested, this,
            [this](const QPoint& pos) { d->onHeaderMenu(pos); });
    connect(pacoData, &QTabWidget::currentChanged, this, [this](int index) {
        if (pacoData->widget(index) == tabForm)
            d->cxGriddbgrDataCardView->rebuild();
    });

    connect(actRefresh, &QAction::triggered, this, [this] { reopen(); });
    connect(actApplyBestFi, &QAction::triggered, this, [this] { d->bestFit(); });
    connect(actColumnsCustomization, &QAction::triggered, this, [this] {
        // One check mark per column: unchecked columns are hidden.
        QMenu menu(this);
        for (int col = 0; col < d->model->columnCount(); ++col) {
            QAction* a = menu.addAction(d->model->headerData(col, Qt::Horizontal, Qt::DisplayRole).toString());
            a->setCheckable(true);
            a->setChecked(!cxdbgrData->isColumnHidden(col));
            connect(a, &QAction::toggled, this, [this, col](bool shown) { cxdbgrData->setColumnHidden(col, !shown); });
        }
        if (!menu.isEmpty())
            menu.exec(QCursor::pos());
    });
    connect(actLoadAllRecords, &QAction::triggered, this, [this] { fetchAll(); });
    connect(actrecordcounts, &QAction::triggered, this, [this] {
        d->messageCount = true;
        countRecords();
    });
    connect(d->loader, &TGridLoader::counted, this,
            [this](quint64 ticket, qint64 rows, int, const QString& message) {
                if (ticket != d->countTicket)
                    return;
                emit recordCounted(rows, message);
                d->onCounted(rows, message);
            });
    connect(actClearFilter, &QAction::triggered, this, [this] {
        m_sql.clearFilter();
        reopen();
    });
    connect(actViewReport, &QAction::triggered, this, [this] { GridPrintPreview(cxdbgrData, this); });
    connect(actPrintReport, &QAction::triggered, this, [this] { GridPrint(cxdbgrData, this); });
    QAction* actDesingReport = d->add(QStringLiteral("actDesingReport"), tr("Design report"));
    actDesingReport->setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    d->TBToolbar1->insertAction(actPrintReport, actDesingReport);
    connect(actDesingReport, &QAction::triggered, this, [this] { GridDesignReport(cxdbgrData, this); });
    connect(actDelete, &QAction::triggered, this, [this] {
        const QModelIndex current = cxdbgrData->currentIndex();
        if (!current.isValid() || (current.row() >= d->model->loadedRows() && !d->model->isNewRow(current.row())))
            return;
        const QString reason = readOnlyReason();
        if (!reason.isEmpty()) {
            QMessageBox::information(this, windowTitle(), reason);
            return;
        }
        if (d->model->isNewRow(current.row())) {
            cancelRow();
            return;
        }
        if (d->deletingConfirmation
            && QMessageBox::question(this, windowTitle(), tr("Delete record?")) != QMessageBox::Yes)
            return;
        d->showMessage(d->deleteOne(current.row()));
    });
    connect(d->model, &TGridModel::editRequested, this,
            [this](int row, int column, const QVariant& value, bool* ok) {
                const QString reason = readOnlyReason();
                if (!reason.isEmpty()) {
                    *ok = false;
                    return;
                }
                const QString error = d->editor.updateValue(m_session, *d->model, row, column, value);
                *ok = error.isEmpty();
                d->showMessage(error);
            });

    // Rows.
    const auto moveBy = [this](int delta) {
        const QModelIndex current = cxdbgrData->currentIndex();
        const int row = current.isValid() ? current.row() + delta : 0;
        if (row >= d->model->rowCount() && d->model->canFetchMore(QModelIndex()))
            d->model->fetchMore(QModelIndex());
        d->moveTo(row, current.isValid() ? current.column() : 0);
    };
    connect(action(QStringLiteral("actFirst")), &QAction::triggered, this,
            [this] { d->moveTo(0, qMax(0, cxdbgrData->currentIndex().column())); });
    connect(action(QStringLiteral("actPrior")), &QAction::triggered, this, [moveBy] { moveBy(-1); });
    connect(action(QStringLiteral("actNext")), &QAction::triggered, this, [moveBy] { moveBy(1); });
    connect(action(QStringLiteral("actLast")), &QAction::triggered, this,
            [this] { d->whenAllRead(TframeDataPrivate::AfterFetch::Last); });
    connect(action(QStringLiteral("actInsert")), &QAction::triggered, this, [this] { insertRow(); });
    connect(action(QStringLiteral("actEdit")), &QAction::triggered, this, [this] {
        if (d->groupColumn >= 0) {
            const QModelIndex grouped = d->cxGroupedView->currentIndex();
            if (d->groupedRowOf(grouped) >= 0)
                d->cxGroupedView->edit(grouped);
            return;
        }
        const QModelIndex current = cxdbgrData->currentIndex();
        if (current.isValid())
            cxdbgrData->edit(current);
    });
    connect(action(QStringLiteral("actPost")), &QAction::triggered, this, [this] { postRow(); });
    connect(action(QStringLiteral("actCancel")), &QAction::triggered, this, [this] { cancelRow(); });
    connect(this, &TframeData::rowCountChanged, this, [this] {
        if (d->model->atEnd())
            d->runAfterFetch();
    });
    connect(this, &TframeData::failed, this, [this] { d->afterFetch = TframeDataPrivate::AfterFetch::None; });
    connect(cxdbgrData->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { d->updateRowActions(); });
    connect(cxdbgrData, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { d->popCxGrid->exec(cxdbgrData->viewport()->mapToGlobal(pos)); });

    // Clipboard.
    d->gridClipboard->ConfirmDelete = [this](const QString& question) {
        return QMessageBox::question(this, windowTitle(), question, QMessageBox::Yes | QMessageBox::No)
               == QMessageBox::Yes;
    };
    d->gridClipboard->DeleteRow = [this](int row) { return d->deleteOne(row); };
    d->gridClipboard->ShowError = [this](const QString& message) { QMessageBox::critical(this, windowTitle(), message); };
    const auto rowsCommand = [this](int (TGridClipbrdcx::*command)()) {
        d->gridClipboard->setDBGrid(cxdbgrData);
        try {
            (d->gridClipboard->*command)();
        } catch (const EGridClipbrd& e) {
            QMessageBox::warning(this, windowTitle(), e.Message());
        }
    };
    connect(action(QStringLiteral("actcopycell")), &QAction::triggered, this, [this] { copyCell(); });
    connect(action(QStringLiteral("actpastecell")), &QAction::triggered, this, [this] { pasteCell(); });
    connect(action(QStringLiteral("actClearCell")), &QAction::triggered, this, [this] { clearCell(); });
    connect(action(QStringLiteral("actCopyRows")), &QAction::triggered, this,
            [rowsCommand] { rowsCommand(&TGridClipbrdcx::Copy); });
    connect(action(QStringLiteral("actCopyRowsToGrid")), &QAction::triggered, this,
            [rowsCommand] { rowsCommand(&TGridClipbrdcx::Copy); });
    connect(action(QStringLiteral("actDeleteRecords")), &QAction::triggered, this, [this, rowsCommand] {
        const QString reason = readOnlyReason();
        if (!reason.isEmpty()) {
            QMessageBox::information(this, windowTitle(), tr("Rows cannot be deleted: ") + reason);
            return;
        }
        rowsCommand(&TGridClipbrdcx::Cut);
    });
    connect(action(QStringLiteral("actSelectAllRecords")), &QAction::triggered, this, [this] {
        d->gridClipboard->setDBGrid(cxdbgrData);
        if (!d->gridClipboard->IsDBGridReady()) {
            QMessageBox::warning(this, windowTitle(), tr("Grid not ready"));
            return;
        }
        d->whenAllRead(TframeDataPrivate::AfterFetch::SelectAll);
    });
    connect(action(QStringLiteral("actCopySelectedGrid")), &QAction::triggered, this, [this] { d->copyRows(false); });
    connect(action(QStringLiteral("actCopyAllRecordsToClip")), &QAction::triggered, this, [this] {
        if (QMessageBox::question(this, windowTitle(),
                                  tr("All table records will be loaded in memory, this operation may\ntake some time"),
                                  QMessageBox::Yes | QMessageBox::No)
            != QMessageBox::Yes)
            return;
        d->whenAllRead(TframeDataPrivate::AfterFetch::CopyAll);
    });
    connect(action(QStringLiteral("actRestoreColumns")), &QAction::triggered, this, [this] {
        cxdbgrData->setUpdatesEnabled(false);
        for (int col = 0; col < d->model->columnCount(); ++col)
            cxdbgrData->setColumnHidden(col, false);
        cxdbgrData->setUpdatesEnabled(true);
    });

    // Grouping.
    connect(action(QStringLiteral("actFullCollapse")), &QAction::triggered, this, [this] { d->cxGroupedView->collapseAll(); });
    connect(action(QStringLiteral("actFullExpand")), &QAction::triggered, this, [this] { d->cxGroupedView->expandAll(); });
    // The grouped rows' menu: the grid's own (cells, clipboard, collapse, expand, ...), the
    // clipboard's row commands, and back to the table.
    const auto groupMenu = [this](const QPoint& global) {
        QMenu menu(this);
        menu.addActions(d->popCxGrid->actions());
        menu.addSeparator();
        for (const char* name : {"actCopyRows", "actPasteRowToGrid", "actDeleteRecords", "actSelectAllRecords"})
            if (QAction* a = action(QLatin1String(name)))
                menu.addAction(a);
        menu.addSeparator();
        QAction* remove = menu.addAction(tr("Remove grouping"));
        if (menu.exec(global) == remove)
            d->ungroup();
    };
    connect(d->cxGroupedView->header(), &QHeaderView::customContextMenuRequested, this,
            [this, groupMenu](const QPoint& pos) { groupMenu(d->cxGroupedView->header()->mapToGlobal(pos)); });
    connect(d->cxGroupedView, &QWidget::customContextMenuRequested, this,
            [this, groupMenu](const QPoint& pos) { groupMenu(d->cxGroupedView->viewport()->mapToGlobal(pos)); });
    connect(d->cxGroupedView->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { d->syncFromGroups(); });
    connect(d->cxGroupedView->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { d->syncFromGroups(); });
    connect(d->groupModel, &QStandardItemModel::itemChanged, this, [this](QStandardItem* item) { d->onGroupedItemChanged(item); });
    connect(d->model, &QAbstractItemModel::dataChanged, this, [this] { d->scheduleRegroup(); });
    connect(d->model, &QAbstractItemModel::rowsInserted, this, [this] { d->scheduleRegroup(); });
    connect(d->model, &QAbstractItemModel::rowsRemoved, this, [this] { d->scheduleRegroup(); });
    d->cxGroupedView->installEventFilter(this);
    d->cxGroupedView->setContextMenuPolicy(Qt::CustomContextMenu);

    connect(d->spleftall, &QToolButton::clicked, this, [this] { d->movePage(&TLimitPager::first); });
    connect(d->spleft, &QToolButton::clicked, this, [this] { d->movePage(&TLimitPager::prior); });
    connect(d->spright, &QToolButton::clicked, this, [this] { d->movePage(&TLimitPager::next); });
    connect(d->sprightall, &QToolButton::clicked, this, [this] { d->movePage(&TLimitPager::last); });
    connect(d->cxchkActive, &QCheckBox::clicked, this, [this](bool checked) { d->onActiveToggled(checked); });
    connect(d->spLimitSettings, &QToolButton::clicked, this, [this] { d->onLimitSettings(); });
    d->refreshReadOnly();
}

TframeData::~TframeData()
{
    d->dropPendingRows();
    stop();
    d->thread.quit();
    d->thread.wait();
    if (d->lent && m_session)
        d->events.restore(m_session);
    delete d;
}

TGridModel* TframeData::model() const { return d->model; }

void TframeData::setConnection(TMyConnection* session)
{
    if (session == m_session)
        return;
    stop();
    m_session = session;
    d->killConnection.reset();
}

void TframeData::setDSQL(const QString& sql) { m_sql.setBase(sql); }
void TframeData::setDTABLENAME(const QString& quotedName) { m_tableName = quotedName; }

void TframeData::setDIsTableView(bool on)
{
    m_isTableView = on;
    UpdateDataTransferActions(this);
}

void TframeData::setDReadOnly(bool on)
{
    m_readOnly = on;
    d->refreshReadOnly();
    UpdateDataTransferActions(this);
}

// --- running ---------------------------------------------------------------------------------

void TframeData::start(const QString& sql)
{
    if (isRunning())
        stop();
    m_lastSQL = sql;
    d->afterFetch = TframeDataPrivate::AfterFetch::None;
    d->ungroup();
    d->showMessage(QString());
    d->clock.start();
    d->dropPendingRows();
    const quint64 generation = ++d->generation;
    d->loader->wanted() = generation;
    d->model->reset(generation);
    d->newRowUncertain = false;
    d->editor.setColumns({});
    d->cxGriddbgrDataCardView->rebuild();
    if (!m_session) {
        emit failed(0, tr("Not connected"), 0);
        return;
    }
    if (d->lent) {
        // The previous run still holds the session (its statement is being ended): this run
        // starts as soon as the session comes back.
        d->pendingSql = sql;
        d->pending = true;
        d->opening = true;
        return;
    }
    if (m_session->Connected())
        m_sql.setNoBackslashEscapes(m_session->NoBackslashEscapes());
    d->opening = true;
    d->fetching = false;
    d->lent = true;
    d->lentGeneration = generation;
    d->events.lend(m_session);
    TGridLoader* loader = d->loader;
    TMyConnection* session = m_session;
    QMetaObject::invokeMethod(
        loader, [loader, generation, session, sql] { loader->open(generation, session, sql, FirstRows); },
        Qt::QueuedConnection);
}

void TframeDataPrivate::flushRows()
{
    flushTimer.stop();
    if (pendingBlocks.empty())
        return;
    std::vector<TRowBlockPtr> blocks;
    blocks.swap(pendingBlocks);
    const bool atEnd = pendingAtEnd;
    pendingAtEnd = false;
    model->appendRows(generation, blocks, atEnd);
    sinceFlush.start();
    if (atEnd)
        fetching = false;
    if (opening) {
        opening = false;
        if (q->m_bestFit)
            bestFit();
        emit q->rowCountChanged(model->loadedRows());
        emit q->finished(clock.elapsed());
        if (fetchAllRecords || q->m_ssh)
            q->fetchAll();
        return;
    }
    emit q->rowCountChanged(model->loadedRows());
}

void TframeDataPrivate::dropPendingRows()
{
    flushTimer.stop();
    pendingBlocks.clear();
    pendingAtEnd = false;
    sinceFlush.invalidate();
}

void TframeDataPrivate::releaseSession(quint64 generation)
{
    if (!lent || generation != lentGeneration)
        return;
    lent = false;
    if (q->m_session)
        events.restore(q->m_session);
    if (pending) {
        pending = false;
        const QString sql = pendingSql;
        pendingSql.clear();
        opening = false;
        q->start(sql);
    }
}

void TframeData::runStatement(const QString& sql)
{
    m_sql = TGridSql();
    m_sql.setBase(sql);
    start(sql);
}

void TframeData::ExecSQL()
{
    m_sql.setLimitActive(d->limitOn());
    m_sql.setLimit(0, d->pageSize());
    start(m_sql.text());
}

void TframeData::ExecViewSQL()
{
    if (m_sql.base().isEmpty() && !m_view.isEmpty())
        m_sql.setBase(QStringLiteral("select * from ") + m_view);
    ExecSQL();
}

void TframeData::reopen()
{
    if (m_sql.base().isEmpty())
        return;
    start(m_sql.text());
}

void TframeData::stop()
{
    const bool wasOpening = d->opening;
    d->pending = false;
    d->pendingSql.clear();
    if (!d->opening && !d->fetching)
        return;
    d->flushRows();  // the rows read so far stay
    const quint64 thread = d->loader->serverThread();
    const quint64 generation = ++d->generation;
    d->loader->wanted() = generation;
    d->opening = false;
    d->fetching = false;
    if (wasOpening && thread != 0 && m_session) {
        // The statement is ended by the server; the worker then reports its (dropped) error.
        try {
            if (!d->killConnection)
                d->killConnection = m_session->CreateCopy();
            if (!d->killConnection->Connected())
                d->killConnection->Open();
            d->killConnection->ExecSQL(QStringLiteral("KILL QUERY %1").arg(thread));
        } catch (const std::exception&) {
            d->killConnection.reset();
        }
    }
    TGridLoader* loader = d->loader;
    QMetaObject::invokeMethod(loader, [loader] { loader->close(); }, Qt::QueuedConnection);
    d->model->endRows();
    if (wasOpening)
        emit failed(0, QString(), d->clock.elapsed());
}

bool TframeData::isRunning() const { return d->opening || d->fetching; }
bool TframeData::busy() const { return d->lent; }
int TframeData::RecordCount() const { return d->model->loadedRows(); }
bool TframeData::canFetchMore() const { return !d->model->atEnd(); }

void TframeData::fetchAll()
{
    if (d->model->atEnd() || !d->model->columns())
        return;
    d->fetching = true;
    const quint64 generation = d->generation;
    TGridLoader* loader = d->loader;
    QMetaObject::invokeMethod(loader, [loader, generation] { loader->fetch(generation, 0); },
                              Qt::QueuedConnection);
}

void TframeData::clearColumns()
{
    d->dropPendingRows();
    d->model->reset(d->generation);
}

void TframeData::GetDefaultColumns(const QString& keyFields)
{
    d->keyFields = keyFields.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    d->editor.setKeyFields(d->keyFields);
    d->refreshReadOnly();
    if (m_bestFit)
        d->bestFit();
}

void TframeDataPrivate::bestFit()
{
    const TGridColumns* columns = model->columns();
    if (!columns)
        return;
    QTableView* view = q->cxdbgrData;
    view->setUpdatesEnabled(false);
    for (int col = 0; col < columns->count(); ++col) {
        const TFieldType type = columns->descs[size_t(col)].DataType;
        if (type == ftBlob || type == ftMemo)
            continue;
        view->resizeColumnToContents(col);
        if (view->columnWidth(col) > 400)
            view->setColumnWidth(col, 400);
    }
    view->setUpdatesEnabled(true);
}

// --- sorting and filtering -------------------------------------------------------------------

void TframeData::EnableCxGridSort()
{
    d->serverSort = true;
    m_sql.setOrder({});
    d->ignoreSort = true;
    cxdbgrData->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    cxdbgrData->setSortingEnabled(true);
    d->ignoreSort = false;
}

void TframeData::EnableFilter()
{
    d->serverFilter = true;
    m_sql.clearFilter();
}

void TframeDataPrivate::onSort(int column, Qt::SortOrder order)
{
    const TGridColumns* columns = model->columns();
    if (!serverSort || ignoreSort || !columns || column < 0 || column >= columns->count())
        return;
    const TFieldType type = columns->descs[size_t(column)].DataType;
    if (type == ftBlob)
        return;
    const QString name = columns->descs[size_t(column)].Name;
    QList<TGridSql::SortKey> keys = q->m_sql.order();
    // Ctrl+click adds the column to the order; a plain click sorts by it alone.
    if (QApplication::keyboardModifiers() & Qt::ControlModifier) {
        keys.removeIf([&](const TGridSql::SortKey& k) { return k.column == name; });
        keys << TGridSql::SortKey{name, order == Qt::DescendingOrder};
    } else {
        keys = {TGridSql::SortKey{name, order == Qt::DescendingOrder}};
    }
    q->m_sql.setOrder(keys);
    q->reopen();
}

void TframeDataPrivate::onHeaderMenu(const QPoint& pos)
{
    QTableView* view = q->cxdbgrData;
    const int column = view->horizontalHeader()->logicalIndexAt(pos);
    const TGridColumns* columns = model->columns();
    if (!columns || column < 0 || column >= columns->count())
        return;
    const QString name = columns->descs[size_t(column)].Name;
    QMenu menu(q);
    QAction* sortAsc = menu.addAction(TframeData::tr("Sort ascending"));
    QAction* sortDesc = menu.addAction(TframeData::tr("Sort descending"));
    QAction* noSort = menu.addAction(TframeData::tr("Clear sorting"));
    for (QAction* a : {sortAsc, sortDesc, noSort})
        a->setEnabled(serverSort);
    menu.addSeparator();
    QAction* groupByColumn = menu.addAction(TframeData::tr("Group by this column"));
    QAction* hideColumn = nullptr;
    if (columnHiding) {
        menu.addSeparator();
        hideColumn = menu.addAction(TframeData::tr("Hide column"));
    }
    menu.addSeparator();
    const bool canFilter = serverFilter && q->m_isTableView && !q->m_tableName.isEmpty();
    QMenu* filterMenu = menu.addMenu(TframeData::tr("Filter"));
    filterMenu->setEnabled(canFilter);
    QAction* allValues = filterMenu->addAction(TframeData::tr("(All)"));
    QAction* custom = filterMenu->addAction(TframeData::tr("(Custom...)"));
    QList<QPair<QAction*, TGridSql::ColumnFilter>> valueActions;
    if (canFilter && useFilterLOV && q->m_session) {
        // The values are read in the background and fill the submenu while the menu is open.
        filterMenu->addSeparator();
        QAction* loading = filterMenu->addAction(TframeData::tr("(reading values...)"));
        loading->setEnabled(false);
        if (!countConnection)
            countConnection = q->m_session->CreateCopy();
        const quint64 ticket = ++valuesTicket;
        QObject::connect(loader, &TGridLoader::valuesReady, filterMenu,
                         [this, ticket, filterMenu, loading, &valueActions](quint64 got, TFilterValuesPtr list) {
                             if (got != ticket || got != valuesTicket)
                                 return;
                             filterMenu->removeAction(loading);
                             for (const TFilterValue& v : list->values)
                                 valueActions << qMakePair(filterMenu->addAction(v.text), v.filter);
                             if (list->more)
                                 filterMenu->addAction(TframeData::tr("(more values not shown)"))->setEnabled(false);
                             if (!list->error.isEmpty())
                                 filterMenu->addAction(list->error)->setEnabled(false);
                         });
        TGridLoader* worker = loader;
        TMyConnection* connection = countConnection.get();
        const QString table = q->m_tableName;
        const QString nullText = model->nullTextValue();
        QMetaObject::invokeMethod(
            worker,
            [worker, ticket, connection, name, table, nullText] {
                worker->valueList(ticket, connection, name, table, ValueListCap, nullText);
            },
            Qt::QueuedConnection);
    }
    QAction* chosen = menu.exec(view->horizontalHeader()->mapToGlobal(pos));
    if (!chosen)
        return;
    if (chosen == hideColumn) {
        view->setColumnHidden(column, true);
        return;
    }
    if (chosen == groupByColumn) {
        q->groupBy(column);
        return;
    }
    if (chosen == sortAsc || chosen == sortDesc) {
        view->horizontalHeader()->setSortIndicator(column, chosen == sortAsc ? Qt::AscendingOrder : Qt::DescendingOrder);
        return;  // the view asks the model to sort
    }
    if (chosen == noSort) {
        q->m_sql.setOrder({});
        view->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
        q->reopen();
        return;
    }
    if (chosen == allValues) {
        q->m_sql.removeColumnFilter(name);
    } else if (chosen == custom) {
        bool ok = false;
        const QString value = QInputDialog::getText(q, TframeData::tr("Filter"), name + QStringLiteral(" ="),
                                                    QLineEdit::Normal, QString(), &ok);
        if (!ok)
            return;
        q->m_sql.setColumnFilter({name, false, value});
    } else {
        for (const auto& pair : valueActions) {
            if (pair.first == chosen) {
                q->setColumnFilter(pair.second);
                return;
            }
        }
        return;
    }
    if (q->m_sql.limitActive())
        repage();
    else
        q->reopen();
}

QList<TframeData::FilterValue> TframeData::filterValueList(const QString& column, int cap, bool* more)
{
    if (!m_session)
        throw EDatabaseError(tr("Not connected"));
    if (d->lent)
        throw EDatabaseError(tr("The session is busy with a statement"));
    const TFilterValues list = ReadFilterValues(m_session, column, m_tableName, cap, d->model->nullTextValue());
    *more = list.more;
    return list.values;
}

void TframeData::setColumnFilter(const TGridSql::ColumnFilter& filter)
{
    if (filter.column.isEmpty())
        return;
    m_sql.setColumnFilter(filter);
    if (m_sql.limitActive())
        d->repage();
    else
        reopen();
}

// --- record count and paging ------------------------------------------------------------------

void TframeData::countRecords()
{
    if (!m_session) {
        emit recordCounted(-1, tr("Not connected"));
        return;
    }
    if (!d->countConnection)
        d->countConnection = m_session->CreateCopy();
    const quint64 ticket = ++d->countTicket;
    TGridLoader* loader = d->loader;
    TMyConnection* connection = d->countConnection.get();
    const QString sql = m_sql.countSql(m_tableName);
    QMetaObject::invokeMethod(loader, [loader, ticket, connection, sql] { loader->count(ticket, connection, sql); },
                              Qt::QueuedConnection);
}

QString TframeData::recordCountText(qint64 rows) const
{
    return QStringLiteral("Records for table ") + m_tableName.toLower() + QStringLiteral(" : ")
           + QString::number(rows);
}

void TframeData::EnableLimit()
{
    d->cxchkActive->setChecked(m_ssh || ReadUserBool(opt::UseLimit, false, OptionsKey));
    d->cxspnLimit->setText(ReadUserString(opt::LimitSize, QStringLiteral("100"), OptionsKey));
    d->cxgrbolimit->show();
}

void TframeDataPrivate::setPageButtonsEnabled(bool on)
{
    for (QToolButton* b : {spleftall, spleft, spLimitSettings, spright, sprightall})
        b->setEnabled(on);
}

void TframeDataPrivate::updateButtons()
{
    spleftall->setEnabled(pager.canGoBack());
    spleft->setEnabled(pager.canGoBack());
    spright->setEnabled(pager.canGoForward());
    sprightall->setEnabled(pager.canGoForward());
    spleftall->setToolTip(pager.firstHint());
    spleft->setToolTip(pager.priorHint());
    spright->setToolTip(pager.nextHint());
    sprightall->setToolTip(pager.lastHint());
}

void TframeData::InitLimit()
{
    if (!d->cxchkActive->isChecked()) {
        d->setPageButtonsEnabled(false);
        return;
    }
    d->spLimitSettings->setEnabled(true);
    d->startPaging();
}

void TframeDataPrivate::startPaging()
{
    // The first page is known at once; the last one when the count arrives.
    pager.start(0, pageSize());
    updateButtons();
    pagingCount = true;
    q->countRecords();
}

void TframeDataPrivate::onCounted(qint64 rows, const QString& message)
{
    if (pagingCount) {
        pagingCount = false;
        if (rows >= 0 && pager.offset() == 0) {
            pager.start(rows, pageSize());
            updateButtons();
        }
    }
    if (messageCount) {
        messageCount = false;
        if (rows >= 0)
            QMessageBox::information(q, q->windowTitle(), q->recordCountText(rows));
        else
            QMessageBox::warning(q, q->windowTitle(), message);
    }
}

void TframeDataPrivate::movePage(void (TLimitPager::*move)())
{
    (pager.*move)();
    q->m_sql.setLimitActive(true);
    q->m_sql.setLimit(pager.offset(), pager.n());
    q->reopen();
    updateButtons();
}

void TframeDataPrivate::repage()
{
    if (cxgrbolimit->isHidden())
        return;
    q->m_sql.setLimitActive(true);
    q->m_sql.setLimit(0, pageSize());
    q->reopen();
    startPaging();
}

void TframeDataPrivate::onActiveToggled(bool checked)
{
    if (cxgrbolimit->isHidden())
        return;
    if (checked) {
        spLimitSettings->setEnabled(true);
        repage();
        return;
    }
    setPageButtonsEnabled(false);
    q->m_sql.setLimitActive(false);
    q->reopen();
}

void TframeDataPrivate::onLimitSettings()
{
    TformLimitSetings dialog(q);
    if (dialog.exec() != QDialog::Accepted)
        return;
    cxspnLimit->setText(QString::number(dialog.limitValue()));
    repage();
}

// --- editing -----------------------------------------------------------------------------------

void TframeDataPrivate::refreshReadOnly()
{
    const QString reason = q->readOnlyReason();
    model->setEditable(reason.isEmpty());
    // Typing into a cell starts editing it, unless typing searches the column ("AutoSearch").
    const bool search = static_cast<TGridTableView*>(q->cxdbgrData)->autoSearch;
    q->cxdbgrData->setEditTriggers(
        !reason.isEmpty() ? QAbstractItemView::NoEditTriggers
        : search          ? QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                          : QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                                | QAbstractItemView::AnyKeyPressed);
    updateRowActions();
    lblReadOnly->setText(reason.isEmpty() ? QString() : TframeData::tr("Read-only: ") + reason);
    lblReadOnly->setVisible(!reason.isEmpty() && model->columns() && model->columns()->count() > 0);
}

QString TframeData::readOnlyReason() const
{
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
    if (error.isEmpty() && (row < 0 || row >= d->model->loadedRows() || d->model->isDeleted(row)))
        error = tr("The record is not in the grid.");
    if (error.isEmpty())
        error = d->editor.updateValue(m_session, *d->model, row, column, value);
    if (error.isEmpty())
        d->model->storeEdited(d->model->index(row, column), value);
    return error;
}

void TframeData::applyAdvancedFilter(const QString& condition, bool clearColumnFilters)
{
    const QList<TGridSql::ColumnFilter> kept = m_sql.columnFilters();
    m_sql.clearFilter();
    if (!clearColumnFilters)
        for (const TGridSql::ColumnFilter& f : kept)
            m_sql.setColumnFilter(f);
    m_sql.setCondition(condition);
    if (m_sql.limitActive())
        d->repage();
    else
        reopen();
}

QAction* TframeData::action(const QString& objectName) const
{
    return findChild<QAction*>(objectName, Qt::FindDirectChildrenOnly);
}


// --- rows ------------------------------------------------------------------------------------

void TframeDataPrivate::moveTo(int row, int column)
{
    const int rows = model->rowCount();
    if (rows == 0 || model->columnCount() == 0)
        return;
    row = qBound(0, row, rows - 1);
    column = qBound(0, column, model->columnCount() - 1);
    const QModelIndex index = model->index(row, column);
    q->cxdbgrData->setCurrentIndex(index);
    q->cxdbgrData->scrollTo(index);
}

void TframeDataPrivate::updateRowActions()
{
    const bool editable = q->readOnlyReason().isEmpty();
    const bool newRow = model->hasNewRow();
    const auto set = [this](const char* name, bool on) {
        if (QAction* a = q->action(QLatin1String(name)))
            a->setEnabled(on);
    };
    set("actInsert", editable && !newRow);
    set("actPost", newRow);
    set("actCancel", newRow);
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
        while (editor && editor->parentWidget() != view->viewport())
            editor = editor->parentWidget();
    }
    if (!editor)
        return;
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
    d->commitEditor();
    // The new row is typed in the table: the groups show posted rows only.
    if (d->groupColumn >= 0)
        d->ungroup();
    int row = d->model->newRowIndex();
    if (row < 0) {
        row = d->model->beginNewRow();
        d->newRowUncertain = false;
    }
    if (row < 0)
        return false;
    int column = qMax(0, cxdbgrData->currentIndex().column());
    if (d->focusFirstCell) {
        column = 0;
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
    if (!d->model->hasNewRow())
        return false;
    d->commitEditor();
    QString error = readOnlyReason();
    TGridRowEditor::InsertResult result;
    if (error.isEmpty()) {
        result = d->editor.insertRow(m_session, d->model->newRowValues(), d->newRowUncertain);
        if (result.keyUnknown
            && QMessageBox::question(this, windowTitle(), result.error + QLatin1Char('\n') + tr("Write the row anyway?"),
                                     QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
                   == QMessageBox::Yes)
            result = d->editor.insertRow(m_session, d->model->newRowValues(), true, true);
        d->newRowUncertain = result.uncertain;
        error = result.error;
    }
    if (!error.isEmpty()) {
        // The row stays as typed, so that it can be corrected and posted again.
        d->showMessage(error);
        return false;
    }
    d->newRowUncertain = false;
    d->model->postNewRow(result.row);
    d->showMessage(result.found ? tr("The row had reached the server before the connection was lost: it is shown as "
                                     "posted and was not written again.")
                                : QString());
    d->updateRowActions();
    emit rowCountChanged(d->model->loadedRows());
    return true;
}

void TframeData::cancelRow()
{
    if (isEditing(cxdbgrData)) {
        // An open editor is closed without its change.
        QWidget* editor = QApplication::focusWidget();
        if (editor && cxdbgrData->viewport()->isAncestorOf(editor)) {
            QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(editor, &escape);
        }
    }
    if (!d->model->hasNewRow())
        return;
    const int column = qMax(0, cxdbgrData->currentIndex().column());
    d->newRowUncertain = false;
    d->model->cancelNewRow();
    d->showMessage(QString());
    d->moveTo(d->model->rowCount() - 1, column);
    d->updateRowActions();
}

QString TframeData::message() const { return d->lblMessage->text(); }

QString TframeDataPrivate::deleteOne(int row)
{
    if (model->isNewRow(row)) {
        q->cancelRow();
        return QString();
    }
    if (model->isDeleted(row))
        return QString();
    const QString reason = q->readOnlyReason();
    if (!reason.isEmpty())
        return reason;
    const QString error = editor.deleteRow(q->m_session, *model, row);
    if (error.isEmpty())
        model->markDeleted(row);
    return error;
}

void TframeDataPrivate::whenAllRead(AfterFetch what)
{
    afterFetch = what;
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
    afterFetch = AfterFetch::None;
    switch (what) {
    case AfterFetch::Last:
        moveTo(model->rowCount() - 1, qMax(0, q->cxdbgrData->currentIndex().column()));
        break;
    case AfterFetch::SelectAll:
        gridClipboard->setDBGrid(q->cxdbgrData);
        try {
            gridClipboard->SelectAll();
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
    const QKeySequence pressed(key->keyCombination());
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
                while (column < d->model->columnCount() && cxdbgrData->isColumnHidden(column))
                    ++column;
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
    const int column = name.mid(5).toInt(&ok);
    return ok ? column : -1;
}

QList<int> TframeDataPrivate::viewColumns() const
{
    QList<int> columns;
    const QHeaderView* header = q->cxdbgrData->horizontalHeader();
    for (int visual = 0; visual < header->count(); ++visual) {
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
        for (int row = 0; row < model->loadedRows(); ++row)
            rows << row;
        if (model->hasNewRow())
            rows << model->newRowIndex();
    } else {
        rows = gridClipboard->selectedRows();
        const QModelIndex current = q->cxdbgrData->currentIndex();
        if (rows.isEmpty() && current.isValid())
            rows << current.row();
    }
    QApplication::clipboard()->setText(TGridClipbrdcx::RowsText(*model, viewColumns(), rows));
}

bool TframeDataPrivate::writeCell(int row, int column, const QVariant& value)
{
    const QModelIndex index = model->index(row, column);
    if (!index.isValid())
        return false;
    if (!(model->flags(index) & Qt::ItemIsEditable)) {
        const QString reason = q->readOnlyReason();
        showMessage(reason.isEmpty() ? TframeData::tr("The cell cannot be changed.") : TframeData::tr("Read-only: ") + reason);
        return false;
    }
    showMessage(QString());
    if (!model->setData(index, value, Qt::EditRole))
        return model->displayText(row, column) == value.toString();  // unchanged, or refused (message shown)
    return true;
}

void TframeData::copyCell()
{
    try {
        QWidget* focus = QApplication::focusWidget();
        const int cardColumn = d->focusedCardColumn();
        const bool onForm = pacoData->currentWidget() == tabForm;
        if (onForm && cardColumn >= 0) {
            const QModelIndex current = cxdbgrData->currentIndex();
            const int row = current.isValid() ? current.row() : 0;
            QApplication::clipboard()->setText(d->model->isNull(row, cardColumn) ? QString()
                                                                                  : d->model->displayText(row, cardColumn));
            return;
        }
        if (focus && focus != cxdbgrData && invokeEdit(focus, "copy()", this))
            return;
        const QModelIndex current = cxdbgrData->currentIndex();
        if (!current.isValid())
            return;
        QApplication::clipboard()->setText(d->model->isNull(current.row(), current.column())
                                               ? QString()
                                               : d->model->displayText(current.row(), current.column()));
    } catch (const std::exception& e) {
        ShowErrorReport(QString::fromLocal8Bit(e.what()));
    }
}

void TframeData::pasteCell()
{
    QWidget* focus = QApplication::focusWidget();
    const int cardColumn = d->focusedCardColumn();
    const bool onForm = pacoData->currentWidget() == tabForm;
    if (!(onForm && cardColumn >= 0) && focus && focus != cxdbgrData && invokeEdit(focus, "paste()", this))
        return;
    const QString text = QApplication::clipboard()->text();
    const QModelIndex current = cxdbgrData->currentIndex();
    if (onForm && cardColumn >= 0) {
        if (d->writeCell(current.isValid() ? current.row() : 0, cardColumn, text))
            d->cxGriddbgrDataCardView->rebuild();
        return;
    }
    if (current.isValid())
        d->writeCell(current.row(), current.column(), text);
}

void TframeData::cutCell()
{
    QWidget* focus = QApplication::focusWidget();
    if (d->focusedCardColumn() < 0 && focus && focus != cxdbgrData && invokeEdit(focus, "cut()", this))
        return;
    copyCell();
    clearCell();
}

namespace {
/// The text control editing inside the grid that has the focus (a cell editor or a card
/// field), or nullptr when the focus is on a view itself.
QWidget* focusedTextEditor(const QWidget* frame)
{
    QWidget* focus = QApplication::focusWidget();
    if (!focus || !frame->isAncestorOf(focus) || qobject_cast<QAbstractItemView*>(focus))
        return nullptr;
    return qobject_cast<QLineEdit*>(focus) || qobject_cast<QPlainTextEdit*>(focus) ? focus : nullptr;
}
} // namespace

void TframeData::undoEdit()
{
    if (QWidget* editor = focusedTextEditor(this))
        invokeEdit(editor, "undo()", this);
}

void TframeData::selectAll()
{
    if (QWidget* editor = focusedTextEditor(this)) {
        invokeEdit(editor, "selectAll()", this);
        return;
    }
    action(QStringLiteral("actSelectAllRecords"))->trigger();
}

void TframeData::clearCell()
{
    if (QWidget* editor = focusedTextEditor(this); editor && d->focusedCardColumn() < 0) {
        if (auto* line = qobject_cast<QLineEdit*>(editor)) {
            if (!line->isReadOnly() && line->hasSelectedText())
                line->del();
        } else if (auto* plain = qobject_cast<QPlainTextEdit*>(editor); plain && !plain->isReadOnly()) {
            plain->textCursor().removeSelectedText();
        }
        return;
    }
    const bool onForm = pacoData->currentWidget() == tabForm;
    const QModelIndex current = cxdbgrData->currentIndex();
    const int column = onForm ? d->focusedCardColumn() : current.column();
    if (!current.isValid() || column < 0)
        return;
    if (!d->writeCell(current.row(), column, QString()))
        ShowErrorReport(message());
    else if (onForm)
        d->cxGriddbgrDataCardView->rebuild();
}

// --- grouping --------------------------------------------------------------------------------

void TframeData::groupBy(int column)
{
    if (column < 0) {
        d->ungroup();
        return;
    }
    if (!d->model->columns() || column >= d->model->columnCount())
        return;
    d->pendingGroupColumn = column;
    d->whenAllRead(TframeDataPrivate::AfterFetch::Group);
}

int TframeData::groupedColumn() const { return d->groupColumn; }
QTreeView* TframeData::groupedView() const { return d->cxGroupedView; }

void TframeDataPrivate::ungroup()
{
    groupColumn = -1;
    buildingGroups = true;
    groupModel->clear();
    buildingGroups = false;
    groupShown.clear();
    cxGroupedView->hide();
    q->cxdbgrData->show();
}

int TframeDataPrivate::groupedRowOf(const QModelIndex& index) const
{
    if (!index.isValid() || !index.parent().isValid())
        return -1;
    const QVariant row = index.siblingAtColumn(0).data(SourceRowRole);
    return row.isValid() ? row.toInt() : -1;
}

int TframeDataPrivate::groupedColumnOf(int column) const
{
    const int shown = column - groupOffset;
    if (shown >= 0 && shown < groupShown.size())
        return groupShown[shown];
    return groupShown.isEmpty() ? 0 : groupShown.first();
}

QModelIndex TframeDataPrivate::groupedIndexOf(int row, int column) const
{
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
    if (buildingGroups || groupColumn < 0)
        return;
    QItemSelectionModel* flat = q->cxdbgrData->selectionModel();
    const QModelIndex current = cxGroupedView->currentIndex();
    const int row = groupedRowOf(current);
    const int column = groupedColumnOf(current.column());
    QList<int> rows;
    for (const QModelIndex& index : cxGroupedView->selectionModel()->selectedIndexes()) {
        const int r = groupedRowOf(index);
        if (r >= 0 && !rows.contains(r))
            rows << r;
    }
    QItemSelection selection;
    for (int r : rows)
        selection.select(model->index(r, column), model->index(r, column));
    flat->select(selection, QItemSelectionModel::ClearAndSelect);
    if (row >= 0)
        flat->setCurrentIndex(model->index(row, column), QItemSelectionModel::NoUpdate);
    else
        flat->clearCurrentIndex();  // a group's own row: no grid row is current
}

void TframeDataPrivate::scheduleRegroup()
{
    if (groupColumn < 0 || regroupPending || buildingGroups)
        return;
    regroupPending = true;
    QTimer::singleShot(0, q, [this] {
        regroupPending = false;
        if (groupColumn >= 0)
            buildGroups();
    });
}

void TframeDataPrivate::onGroupedItemChanged(QStandardItem* item)
{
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
    const QList<TGridGroup> groups = GroupRows(
        model->loadedRows(), [this](int row) { return model->displayText(row, groupColumn); },
        [this](int row) { return model->isNull(row, groupColumn); }, grouped.IsNumeric(),
        [this](int row) { return model->isDeleted(row); });
    QList<int> shown = viewColumns();
    if (hideGroupedColumn)
        shown.removeAll(groupColumn);
    groupModel->clear();
    groupShown = shown;
    // Row numbers count each group's rows from 0; group rows have none.
    const bool numbers = model->rowNumbers();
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
    for (const TGridGroup& group : groups) {
        QStandardItem* head = plain(grouped.Name + QStringLiteral(" : ") + (group.isNull ? model->nullTextValue() : group.value)
                                    + QStringLiteral(" (") + QString::number(group.rows.size()) + QLatin1Char(')'));
        head->setData(group.isNull ? QString() : QStringLiteral("=") + group.value, GroupKeyRole);
        head->setFont(groupFont);
        if (groupBrush.style() != Qt::NoBrush)
            head->setBackground(groupBrush);
        for (int row : group.rows) {
            QList<QStandardItem*> cells;
            if (numbers)
                cells << plain(QString::number(head->rowCount()));
            for (int col : shown) {
                QStandardItem* cell = plain(model->isNull(row, col) ? model->nullTextValue() : model->displayText(row, col));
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
        if (groupFooters)
            groupModel->appendRow(footer);
        else
            head->appendRow(footer);
    }
    for (int row = 0; row < groupModel->rowCount(); ++row) {
        cxGroupedView->setFirstColumnSpanned(row, QModelIndex(), true);
        QStandardItem* item = groupModel->item(row);
        if (item && !groupFooters)
            cxGroupedView->setFirstColumnSpanned(item->rowCount() - 1, item->index(), true);
    }
    cxGroupedView->expandAll();
    for (int g = 0; g < groupModel->rowCount(); ++g) {
        const QModelIndex head = groupModel->index(g, 0);
        if (collapsed.contains(head.data(GroupKeyRole).toString()))
            cxGroupedView->collapse(head);
    }
    if (again) {
        QItemSelection selection;
        for (int r : selectedRows) {
            const QModelIndex cell = groupedIndexOf(r, currentColumn);
            if (cell.isValid())
                selection.select(cell.siblingAtColumn(0), cell.siblingAtColumn(groupModel->columnCount(cell.parent()) - 1));
        }
        cxGroupedView->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
        const QModelIndex current = groupedIndexOf(currentRow, currentColumn);
        if (current.isValid()) {
            cxGroupedView->selectionModel()->setCurrentIndex(current, QItemSelectionModel::NoUpdate);
            cxGroupedView->scrollTo(current);
        }
    }
    buildingGroups = false;
    q->cxdbgrData->hide();
    cxGroupedView->show();
    syncFromGroups();
}
