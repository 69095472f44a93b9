/*
 * Shows the rows of an SQL statement as a table, as groups or as cards, with toolbars for row,
 * filter, report and paging actions. A run goes through start(), which raises the generation
 * number, lends the session to a loader in a worker thread and queues the open there. Columns and
 * row blocks come back as signals and are dropped when their generation is old. stop() ends a run,
 * and a run requested while the session is still lent waits for releaseSession(). Sorting,
 * filtering and paging change the shared TGridSql and run its text again, so the server does that
 * work.
 */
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

#include "data/FrameDataPrivate.h"

using namespace framedata;


// The order of construction matters. The actions must exist before action() looks them up, the
// model must be set before anything connects to the table's selection model, and the delegate and
// headers must exist before the options that change them are read. The loader's signals are
// connected before any statement can be started.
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
    // Separate bits, so an action can appear in several places: Bar | Popup is 3 and passes both
    // of those tests in the loop below, while Options | Popup is 6 and skips the toolbar.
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
        // The captions are only marked for translation in the static table, so they are translated
        // here, at run time. An empty shortcut text gives an empty key sequence, which means no
        // shortcut.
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
    // The table opens no editor by itself on a double click or a key press; editing has to be
    // started by code. The grouped view below uses its own edit triggers instead.
    cxdbgrData->setEditTriggers(QAbstractItemView::NoEditTriggers);
    cxdbgrData->setWordWrap(false);
    // Sets how many rows resizeColumnToContents() measures, which bestFit() relies on for each
    // column.
    cxdbgrData->horizontalHeader()->setResizeContentsPrecision(BestFitRecords);
    cxdbgrData->horizontalHeader()->setContextMenuPolicy(Qt::CustomContextMenu);
    cxdbgrData->setContextMenuPolicy(Qt::CustomContextMenu);
    cxdbgrData->installEventFilter(this);
    d->delegate = new TGridDelegate(cxdbgrData);
    cxdbgrData->setItemDelegate(d->delegate);
    cxdbgrData->verticalHeader()->setDefaultSectionSize(cxdbgrData->fontMetrics().height() + 6);
    // The height is fixed unless the "Row Sizing" option, read further down, switches the header
    // to interactive.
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
    // Setting the model gives the view a new selection model, so the connections to
    // selectionModel() have to come after this line.
    cxdbgrData->setModel(d->model);
    d->rowActions = std::make_unique<TGridRowActions>(*d->model, d->editor);
    // A callback rather than a stored text, so the reason is worked out when it is asked for and
    // follows later changes of the read-only state.
    d->rowActions->ReadOnlyReason = [this] { return readOnlyReason(); };
    d->cxGriddbgrDataCardView->setSource(cxdbgrData);

    // Options read once, at creation.
    d->useFilterLOV = ReadUserBool(opt::FilterValueList, true, OptionsKey);
    d->fetchAllRecords = ReadUserBool(opt::FetchAllRecords, false, OptionsKey);
    d->deletingConfirmation = ReadUserBool(opt::DeletingConfirmation, true, OptionsKey);
    const bool rowNumbers = ReadUserBool(opt::RowNumber, false, OptionsKey);
    d->model->setRowNumbers(rowNumbers);
    cxdbgrData->verticalHeader()->setVisible(rowNumbers);
    if (rowNumbers) {
        // Text that is not a number becomes 0, and qMax() lifts anything below 20 to 20: "35"
        // gives 35 pixels, "5" gives 20.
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
            // The previous family stays second in the list, as the fallback for characters the
            // chosen family cannot show.
            f.setFamilies({family, f.family()});
            cxdbgrData->setFont(f);
        }
    }
    bool sizeOk = false;
    const int fontSize = ReadUserString(opt::FontSizeGrid, QStringLiteral("8"), OptionsKey).toInt(&sizeOk);
    // Sizes outside 6 to 72 and text that is not a number are ignored. The setting can enlarge the
    // font but not shrink it: with a 10 pt desktop font, a stored 8 keeps 10 and a stored 12 gives
    // 12.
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

    // Unlike the handlers below, this one does not compare with the current generation. A run that
    // was stopped or replaced must still hand its session back, so releaseSession() checks against
    // the generation that borrowed it.
    connect(d->loader, &TGridLoader::connectionReleased, this,
            [this](quint64 generation) { d->releaseSession(generation); });
    connect(d->loader, &TGridLoader::columnsReady, this,
            [this](quint64 generation, TGridColumnsPtr columns) {
                if (generation != d->generation)
                    return;
                // The model and the editor share one column list and both get it before opened()
                // is emitted, so a slot of that signal already finds the new columns in place.
                d->model->setColumns(generation, columns);
                d->editor.setColumns(columns);
                d->refreshReadOnly();
                emit opened(columns->count());
            });
    connect(d->loader, &TGridLoader::rowsReady, this,
            [this](quint64 generation, TRowBlockPtr block, bool atEnd) {
                if (generation != d->generation)
                    return;  // a late block of an earlier run
                // Blocks are kept in the order they arrive and are appended together by
                // flushRows(). The end flag is that of the newest block.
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
    // Single shot: a block that comes too soon after the last flush starts the timer for what is
    // left of FlushMs, at least 1 ms. Blocks that arrive while it runs join the same batch.
    d->flushTimer.setSingleShot(true);
    connect(&d->flushTimer, &QTimer::timeout, this, [this] { d->flushRows(); });
    connect(d->loader, &TGridLoader::moreResults, this, [this](quint64 generation, int count) {
        if (generation == d->generation)
            emit moreResults(count);
    });
    // Handles a statement that reports a number of affected rows instead of columns. Listeners get
    // opened() with 0 columns first, then the affected rows, then finished().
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
        // The pointer is copied to a local, so the lambda that runs in the worker thread holds
        // what it needs by value and does not reach into the frame's private data.
        TGridLoader* loader = d->loader;
        QMetaObject::invokeMethod(loader, [loader, generation, rows] { loader->fetch(generation, rows); },
                                  Qt::QueuedConnection);
    });
    connect(d->model, &TGridModel::sortRequested, this,
            [this](int column, Qt::SortOrder order) { d->onSort(column, order); });
    // The record counter: the current row's number among the rows read (none while it is a new
    // row not yet posted), again whenever rows come, go or are posted.
    const auto recordMoved = [this] {
        if (d->groupColumn >= 0) {
            d->emitGroupedPlace();  // the place among the rows as the groups show them
            return;
        }
        // Records count from 1: row 0 is reported as record 1. Without a current row, or on a new
        // row that is not posted, 0 is reported.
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
    // Connected ahead of recordMoved for the same signal. Slots run in the order they were
    // connected, so after a reset the first row is already current when the counter is reported.
    connect(d->model, &QAbstractItemModel::modelReset, this, firstRowCurrent);
    connect(d->model, &QAbstractItemModel::rowsRemoved, this, recordMoved);
    connect(d->model, &QAbstractItemModel::modelReset, this, recordMoved);
    connect(d->model, &QAbstractItemModel::headerDataChanged, this, recordMoved);
    connect(cxdbgrData->horizontalHeader(), &QHeaderView::customContextMenuRequested, this,
            [this](const QPoint& pos) { d->onHeaderMenu(pos); });
    // The cards are rebuilt when their page is opened, so changes made on the table page need not
    // be mirrored there one by one.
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
            // The column number is captured by value, because the slot fires later, from within
            // exec(), when the loop has ended. The column is hidden or shown at once.
            connect(a, &QAction::toggled, this, [this, col](bool shown) { cxdbgrData->setColumnHidden(col, !shown); });
        }
        if (!menu.isEmpty())
            menu.exec(QCursor::pos());
    });
    connect(actLoadAllRecords, &QAction::triggered, this, [this] { fetchAll(); });
    connect(actrecordcounts, &QAction::triggered, this, [this] {
        // Asks onCounted() to show the result in a message box. Counts started by the pager, or by
        // calling countRecords() directly, do not set this flag and stay silent.
        d->messageCount = true;
        countRecords();
    });
    // An answer with an older ticket belongs to a count that was asked for again since, so it is
    // dropped.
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
    // Placed by insertAction() rather than in the action table, so that it sits directly before
    // the print button.
    d->TBToolbar1->insertAction(actPrintReport, actDesingReport);
    connect(actDesingReport, &QAction::triggered, this, [this] { GridDesignReport(cxdbgrData, this); });
    d->setupRowActions();
    d->setupGrouping();

    connect(d->spleftall, &QToolButton::clicked, this, [this] { d->movePage(&TLimitPager::first); });
    connect(d->spleft, &QToolButton::clicked, this, [this] { d->movePage(&TLimitPager::prior); });
    connect(d->spright, &QToolButton::clicked, this, [this] { d->movePage(&TLimitPager::next); });
    connect(d->sprightall, &QToolButton::clicked, this, [this] { d->movePage(&TLimitPager::last); });
    // Uses clicked and not toggled: clicked comes from the user, so the setChecked() in
    // EnableLimit() does not reopen the statement.
    connect(d->cxchkActive, &QCheckBox::clicked, this, [this](bool checked) { d->onActiveToggled(checked); });
    connect(d->spLimitSettings, &QToolButton::clicked, this, [this] { d->onLimitSettings(); });
    d->refreshReadOnly();
}

// Waiting rows are dropped first, so that stop() has none left to push into the views. The thread
// must have ended before the session is touched, since the worker may be using it until then. A
// release signal queued by the worker is no longer handled at this point, so the session's events
// are given back here. The private object goes last, as the thread is a member of it.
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
    // Runs while m_session is still the old session, because stop() may have to end a statement on
    // that session's server. The kill connection is a copy of the old session too, so it is
    // dropped below and made anew when needed.
    stop();
    m_session = session;
    d->rowActions->setSession(session);
    d->killConnection.reset();
}

// Stores the base statement without running it; ExecSQL(), ExecViewSQL() or reopen() sends it.
void TframeData::setDSQL(const QString& sql) { m_sql.setBase(sql); }
// The name is used as given for counting and for reading filter values, so it must arrive already
// quoted.
void TframeData::setDTABLENAME(const QString& quotedName) { m_tableName = quotedName; }

// Table mode, a table name and EnableFilter() are all needed before the header menu offers its
// Filter submenu.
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
    // Called while the old generation is still current, so rows that are waiting go into the old
    // result and not into the new one. If the old run was still opening, its failed() signal is
    // also emitted before the new run begins.
    if (isRunning())
        stop();
    m_lastSQL = sql;
    d->afterFetch = TframeDataPrivate::AfterFetch::None;
    // Cleared for every run. A caller that wants the grouping back sets this after start() has
    // returned.
    d->regroupAfterOpen = -1;
    d->ungroup();
    d->showMessage(QString());
    d->clock.start();
    d->dropPendingRows();
    // Signals of the earlier run that are still queued carry the old number and are ignored from
    // here on: when run 7 is replaced by 8, a late block marked 7 is dropped. wanted() is set
    // directly, not through the worker's event queue, where it would wait behind the statement now
    // running.
    const quint64 generation = ++d->generation;
    d->loader->wanted() = generation;
    d->model->reset(generation);
    d->rowActions->reset();
    d->editor.setColumns({});
    d->cxGriddbgrDataCardView->rebuild();
    // Checked after the reset, so an unconnected frame shows an empty grid and not the rows of the
    // previous statement.
    if (!m_session) {
        emit failed(0, tr("Not connected"), 0);
        return;
    }
    if (d->lent) {
        // The previous run still holds the session (its statement is being ended): this run
        // starts as soon as the session comes back.
        d->pendingSql = sql;
        d->pending = true;
        // The waiting run counts as running: isRunning() returns true for it, and stop() does not
        // take its early exit but reports the run as ended.
        d->opening = true;
        return;
    }
    // Read here because the session is not lent yet, so this thread may still use it. The mode
    // tells TGridSql how backslashes in quoted text have to be written.
    if (m_session->Connected())
        m_sql.setNoBackslashEscapes(m_session->NoBackslashEscapes());
    d->opening = true;
    d->fetching = false;
    d->lent = true;
    // Remembers which run borrowed the session. The current generation may move on through stop()
    // or a new start() before the session comes back.
    d->lentGeneration = generation;
    // From here until releaseSession() the session belongs to the worker, and this thread must not
    // run statements on it. That is why the hand-over comes before the open is queued.
    d->events.lend(m_session);
    TGridLoader* loader = d->loader;
    TMyConnection* session = m_session;
    QMetaObject::invokeMethod(
        loader, [loader, generation, session, sql] { loader->open(generation, session, sql, FirstRows); },
        Qt::QueuedConnection);
}

// Passes the waiting blocks to the model in one appendRows() call; with nothing waiting it just
// stops the timer. The first flush of a run also completes the opening: it fits the columns, emits
// finished(), asks for the remaining rows where that is wanted and restores the grouping.
void TframeDataPrivate::flushRows()
{
    flushTimer.stop();
    if (pendingBlocks.empty())
        return;
    std::vector<TRowBlockPtr> blocks;
    // The member is emptied before the model is told. Appending rows makes views and slots react,
    // and a flush started from one of them would otherwise append the same blocks twice.
    blocks.swap(pendingBlocks);
    const bool atEnd = pendingAtEnd;
    pendingAtEnd = false;
    model->appendRows(generation, blocks, atEnd);
    sinceFlush.start();
    if (atEnd)
        fetching = false;
    if (opening) {
        // Cleared before the signals go out, so their slots see the opening as done, and so that
        // later blocks take the short path at the end of this method.
        opening = false;
        if (q->m_bestFit)
            bestFit();
        emit q->rowCountChanged(model->loadedRows());
        emit q->finished(clock.elapsed());
        // With m_ssh set, all rows are requested whatever the option says. If the first block was
        // already the last one, fetchAll() returns without doing anything.
        if (fetchAllRecords || q->m_ssh)
            q->fetchAll();
        if (regroupAfterOpen >= 0) {
            // The wish is cleared before groupBy() runs, so later flushes of the same run do not
            // group again.
            const int column = regroupAfterOpen;
            regroupAfterOpen = -1;
            q->groupBy(column);
        }
        return;
    }
    emit q->rowCountChanged(model->loadedRows());
}

void TframeDataPrivate::dropPendingRows()
{
    flushTimer.stop();
    pendingBlocks.clear();
    pendingAtEnd = false;
    // An invalid timer makes the first block of the next run go out at once instead of waiting for
    // the rest of FlushMs.
    sinceFlush.invalidate();
}

// Takes the session back from the worker and then starts the run that was waiting for it, if there
// is one. A release from any run other than the one that borrowed the session is ignored, so it
// cannot end a newer loan.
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
        // The waiting run had set this flag. Left on, start() would take it for a live run and
        // call stop(), which reports a failure that never happened.
        opening = false;
        q->start(sql);
    }
}

void TframeData::runStatement(const QString& sql)
{
    // A fresh TGridSql drops the filter, order and limit of the previous statement, so the given
    // text runs without them.
    m_sql = TGridSql();
    m_sql.setBase(sql);
    start(sql);
}

void TframeData::ExecSQL()
{
    // The limit starts at offset 0, so this opens the first page, whereas reopen() keeps whatever
    // offset is set.
    m_sql.setLimitActive(d->limitOn());
    m_sql.setLimit(0, d->pageSize());
    // Read before start(), which ungroups the grid; the wish is stored after start(), which resets
    // it to -1.
    const int grouped = d->groupColumn;
    start(m_sql.text());
    d->regroupAfterOpen = grouped;  // the same statement again (a refresh after an import): grouped as before
}

void TframeData::ExecViewSQL()
{
    // A base statement that is already set wins. Otherwise the view's name is appended as it
    // stands: v1 gives "select * from v1".
    if (m_sql.base().isEmpty() && !m_view.isEmpty())
        m_sql.setBase(QStringLiteral("select * from ") + m_view);
    ExecSQL();
}

// Runs the statement again with the order, filters and limit now in m_sql, which is how changes to
// any of them take effect. Without a base statement there is nothing to run, so it returns and the
// grid keeps its rows.
void TframeData::reopen()
{
    if (m_sql.base().isEmpty())
        return;
    const int grouped = d->groupColumn;
    start(m_sql.text());
    d->regroupAfterOpen = grouped;
}

void TframeData::stop()
{
    // Remembered before flushRows(), which clears the flag when it delivers the first rows.
    const bool wasOpening = d->opening;
    // Dropped ahead of the early return, so that releaseSession() cannot start a run that was
    // cancelled.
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
    // While opening, the worker is held up inside the statement and the session cannot be used
    // from here, so the server is told to end it over a second connection. KILL QUERY ends the
    // statement but keeps its connection: thread 42 gets "KILL QUERY 42". An id of 0 means there
    // is no thread to name.
    if (wasOpening && thread != 0 && m_session) {
        // The statement is ended by the server; the worker then reports its (dropped) error.
        try {
            if (!d->killConnection)
                d->killConnection = m_session->CreateCopy();
            if (!d->killConnection->Connected())
                d->killConnection->Open();
            d->killConnection->ExecSQL(QStringLiteral("KILL QUERY %1").arg(thread));
        } catch (const std::exception&) {
            // A kill that cannot be sent is not reported; the worker then holds the session until
            // the statement ends by itself. The connection is dropped, so the next stop() makes a
            // new one.
            d->killConnection.reset();
        }
    }
    TGridLoader* loader = d->loader;
    // Queued, so the session is still lent when stop() returns. A start() made right afterwards
    // therefore parks its statement until the release arrives.
    QMetaObject::invokeMethod(loader, [loader] { loader->close(); }, Qt::QueuedConnection);
    d->model->endRows();
    // Code 0 with an empty message marks a run that was stopped, as opposed to an error with a
    // text of its own. A stop during later fetching emits no such signal, since finished() was
    // already sent for that run.
    if (wasOpening)
        emit failed(0, QString(), d->clock.elapsed());
}

bool TframeData::isRunning() const { return d->opening || d->fetching; }
// Stays true after stop() until the worker has given the session back, so isRunning() being false
// does not mean that the session can be used.
bool TframeData::busy() const { return d->lent; }
// Counts the rows read so far, which can be fewer than the statement yields; countRecords() asks
// the server for the total.
int TframeData::RecordCount() const { return d->model->loadedRows(); }
bool TframeData::canFetchMore() const { return !d->model->atEnd(); }

void TframeData::fetchAll()
{
    // Before the columns have arrived there is no open result to read from, and at the end there
    // is nothing left to ask for. Setting the fetching flag in either case would leave isRunning()
    // true with no block to clear it.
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
    // Keeps the generation number, unlike start(), so clearing the grid cancels nothing by itself.
    d->model->reset(d->generation);
}

void TframeData::GetDefaultColumns(const QString& keyFields)
{
    // The names are separated by semicolons and empty parts are skipped: "id;lang;" gives id and
    // lang. The editor needs them before refreshReadOnly() works out whether rows can be edited.
    d->keyFields = keyFields.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    d->editor.setKeyFields(d->keyFields);
    d->refreshReadOnly();
    if (m_bestFit)
        d->bestFit();
}

// Fits each column to its contents with a limit of 400 pixels: a column that would need 650 gets
// 400, one that needs 120 keeps 120. Blob and memo columns keep the width they have. Painting is
// off during the loop, so the view is redrawn once and not after each column.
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
    // setSortingEnabled(true) makes the view sort at once. The flag keeps onSort() from taking
    // that for a click and reopening the statement.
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

// Turns a click on a header into a new order in m_sql and reopens the statement. It does nothing
// until EnableCxGridSort() was called, for a column outside the list, including the -1 of a
// cleared indicator, and for blob columns.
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
        // The column is removed first, so it cannot appear twice, and then added at the end with
        // its new direction. With the order a, b, a Ctrl+click on a gives b, a.
        keys.removeIf([&](const TGridSql::SortKey& k) { return k.column == name; });
        keys << TGridSql::SortKey{name, order == Qt::DescendingOrder};
    } else {
        keys = {TGridSql::SortKey{name, order == Qt::DescendingOrder}};
    }
    q->m_sql.setOrder(keys);
    q->reopen();
}

// Builds the menu for the clicked column, shows it and carries out the choice. exec() blocks here
// but keeps handling events, and that is how filter values read by the worker can still be added
// to the open menu.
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
        // The same extra connection serves countRecords(). Reading the values over it leaves the
        // session, and a result still being read from it, alone.
        if (!countConnection)
            countConnection = q->m_session->CreateCopy();
        // A later header menu raises the number again, so values read for an earlier column cannot
        // land in the wrong menu.
        const quint64 ticket = ++valuesTicket;
        // The submenu is the context object of the connection, so the connection ends together
        // with the menu. The lambda needs that, because it holds a reference to the local list
        // valueActions.
        QObject::connect(loader, &TGridLoader::valuesReady, filterMenu,
                         [this, ticket, filterMenu, loading, &valueActions](quint64 got, TFilterValuesPtr list) {
                             if (got != ticket || got != valuesTicket)
                                 return;
                             filterMenu->removeAction(loading);
                             for (const TFilterValue& v : list->values)
                                 valueActions << qMakePair(filterMenu->addAction(v.text), v.filter);
                             // Added as a disabled entry, so it informs without being a choice; an
                             // error text is shown in the same way.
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
    // Without the column hiding option hideColumn is null, and chosen is known to be set here, so
    // this test cannot match by accident.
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
        // Clearing the indicator does not reopen the statement, as onSort() refuses column -1, so
        // this branch calls reopen() itself.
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
        // Cancel leaves the filters as they were, whereas an empty text confirmed with OK is
        // passed on as the value to compare with.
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
    // With a limit in force, a changed filter goes back to the first page and counts again.
    // Keeping the old offset could show nothing: at offset 300, a filter that matches 40 rows
    // would give an empty page.
    if (q->m_sql.limitActive())
        repage();
    else
        q->reopen();
}

// Reads the values in the calling thread over the session itself, so it blocks and is refused
// while the worker holds the session. Both refusals are thrown as EDatabaseError. The pointer more
// is written without a test, so it must not be null.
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
    // A filter without a column name is ignored and the rows are left as they are.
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
        // A count of -1 marks a failure and comes with the reason, so listeners have to test the
        // number before using it.
        emit recordCounted(-1, tr("Not connected"));
        return;
    }
    if (!d->countConnection)
        d->countConnection = m_session->CreateCopy();
    // Only the newest ticket is accepted. If a count is asked for while another is under way, the
    // older answer is dropped and the newer one serves both the pager and the message box, as
    // their flags stay set until then.
    const quint64 ticket = ++d->countTicket;
    TGridLoader* loader = d->loader;
    TMyConnection* connection = d->countConnection.get();
    const QString sql = m_sql.countSql(m_tableName);
    QMetaObject::invokeMethod(loader, [loader, ticket, connection, sql] { loader->count(ticket, connection, sql); },
                              Qt::QueuedConnection);
}

// The name is shown in lower case with its quotes kept: `Orders` with 42 rows gives "Records for
// table `orders` : 42".
QString TframeData::recordCountText(qint64 rows) const
{
    return QStringLiteral("Records for table ") + m_tableName.toLower() + QStringLiteral(" : ")
           + QString::number(rows);
}

// Shows the limit bar and loads its state, but runs nothing. InitLimit() reads the check box set
// here, so it has to be called afterwards.
void TframeData::EnableLimit()
{
    // With m_ssh set, the limit is switched on whatever the stored option says.
    d->cxchkActive->setChecked(m_ssh || ReadUserBool(opt::UseLimit, false, OptionsKey));
    d->cxspnLimit->setText(ReadUserString(opt::LimitSize, QStringLiteral("100"), OptionsKey));
    d->cxgrbolimit->show();
}

void TframeDataPrivate::setPageButtonsEnabled(bool on)
{
    // The settings button is switched along with the page buttons. updateButtons() does not touch
    // it, so code that turns paging on has to enable it separately.
    for (QToolButton* b : {spleftall, spleft, spLimitSettings, spright, sprightall})
        b->setEnabled(on);
}

// Has to follow every change of the pager, since the buttons and their hints are copies of its
// state and do not follow it by themselves.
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

// Sets up the buttons for the state of the check box. With the limit on it also starts the pager
// and the count, but it does not open the statement.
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
    // Set before the count is asked for, so that onCounted() passes the answer on to the pager.
    pagingCount = true;
    q->countRecords();
}

// One answer can serve two waiting parties, the pager and the message box. Each flag is cleared
// before it is acted on, so a later count does not trigger the same reaction again.
void TframeDataPrivate::onCounted(qint64 rows, const QString& message)
{
    if (pagingCount) {
        pagingCount = false;
        // Restarting the pager would throw the user back to the first page, so the total is used
        // only while the first page is still shown. A failed count, reported as -1, leaves the
        // pager without a known last page.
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

// Shared by the four page buttons, which differ only in the pager method they pass. The pager
// moves first, because the limit is taken from its new position. The rows are not counted again.
void TframeDataPrivate::movePage(void (TLimitPager::*move)())
{
    (pager.*move)();
    q->m_sql.setLimitActive(true);
    q->m_sql.setLimit(pager.offset(), pager.n());
    q->reopen();
    updateButtons();
}

// Returns to the first page and has the rows counted anew, for use after a change of filter or
// page size. While the limit bar is hidden it does nothing, so the statement is not reopened
// either.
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
    // Also disables the settings button, so the page size cannot be changed while the limit is
    // off.
    setPageButtonsEnabled(false);
    q->m_sql.setLimitActive(false);
    q->reopen();
}

void TframeDataPrivate::onLimitSettings()
{
    TformLimitSetings dialog(q);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // The dialog has already stored both settings. The box was filled in EnableLimit() and does
    // not follow the stored value, so it is updated by hand before the page is opened again.
    cxspnLimit->setText(QString::number(dialog.limitValue()));
    repage();
}

void TframeData::applyAdvancedFilter(const QString& condition, bool clearColumnFilters)
{
    // Copied before clearFilter(), which drops the column filters as well. They are put back one
    // by one unless the caller wants them gone, and the condition is set last, on the cleaned
    // filter.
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
    // Searches direct children only, so an action is found when it belongs to the frame itself and
    // not to a menu or toolbar inside it. An unknown name gives a null pointer.
    return findChild<QAction*>(objectName, Qt::FindDirectChildrenOnly);
}

