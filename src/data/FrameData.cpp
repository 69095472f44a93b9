#include "data/FrameData.h"
#include "data/FrameDataTransfer.h"

#include "data/BlobViewerForm.h"
#include "data/FilterBuilderForm.h"
#include "data/FormLimitSetings.h"
#include "data/GridCardView.h"
#include "data/GridLoader.h"
#include "data/GridModel.h"
#include "data/GridPrinter.h"
#include "data/GridRowEditor.h"
#include "data/LimitPager.h"
#include "driver/DriverErrors.h"
#include "driver/MyConnection.h"
#include "driver/MyQuery.h"
#include "platform/RegistryHelpers.h"
#include "platform/SettingsKeys.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QTabWidget>
#include <QTableView>
#include <QThread>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
constexpr int FirstRows = 100;      // rows of the first screen
constexpr int BlockRows = 1000;     // rows per request while scrolling
constexpr int ValueListCap = 1000;  // values offered by a column's filter list
constexpr int BestFitRecords = 25;  // rows measured by best fit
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
            a->setShortcut(key);
            a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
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

    // Toolbar and actions.
    d->TBToolbar1 = new QToolBar(this);
    d->TBToolbar1->setObjectName(QStringLiteral("TBToolbar1"));
    d->TBToolbar1->setIconSize(QSize(16, 16));
    d->TBToolbar1->setToolButtonStyle(Qt::ToolButtonIconOnly);
    QAction* actRefresh = d->add(QStringLiteral("actRefresh"), tr("Refresh"), QKeySequence::Refresh);
    actRefresh->setIcon(style()->standardIcon(QStyle::SP_BrowserReload));
    QAction* actApplyBestFi = d->add(QStringLiteral("actApplyBestFi"), tr("Columns best fit"));
    actApplyBestFi->setIcon(style()->standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton));
    QAction* actrecordcounts =
        d->add(QStringLiteral("actrecordcounts"), tr("Record count"), QKeySequence(QStringLiteral("Ctrl+Shift+C")));
    actrecordcounts->setIcon(style()->standardIcon(QStyle::SP_FileDialogInfoView));
    QAction* actViewReport = d->add(QStringLiteral("actViewReport"), tr("View report"));
    actViewReport->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
    QAction* actPrintReport = d->add(QStringLiteral("actPrintReport"), tr("Print report"));
    actPrintReport->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
    QAction* actLoadAllRecords = d->add(QStringLiteral("actLoadAllRecords"), tr("Load All Recods"));
    actLoadAllRecords->setIcon(style()->standardIcon(QStyle::SP_ArrowDown));
    QAction* actDelete = d->add(QStringLiteral("actDelete"), tr("Delete"), QKeySequence(QStringLiteral("Ctrl+Del")));
    actDelete->setIcon(style()->standardIcon(QStyle::SP_TrashIcon));
    QAction* actColumnsCustomization = d->add(QStringLiteral("actColumnsCustomization"), tr("Columns customization"));
    actColumnsCustomization->setIcon(style()->standardIcon(QStyle::SP_FileDialogListView));
    QAction* actClearFilter = d->add(QStringLiteral("actClearFilter"), tr("Clear filter"));
    actClearFilter->setIcon(style()->standardIcon(QStyle::SP_DialogResetButton));
    QAction* actadvFilter = d->add(QStringLiteral("actadvFilter"), tr("Advanced filter"));
    actadvFilter->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
    connect(actadvFilter, &QAction::triggered, this, [this] { OpenAdvancedFilter(this); });
    QAction* actBlobViewer = d->add(QStringLiteral("actBlobViewer"), tr("Blob Viewer"));
    actBlobViewer->setIcon(style()->standardIcon(QStyle::SP_FileIcon));
    connect(actBlobViewer, &QAction::triggered, this, [this] { OpenBlobViewer(this); });
    for (QAction* a : {actRefresh, actDelete, actApplyBestFi, actColumnsCustomization, actrecordcounts, actClearFilter,
                       actadvFilter, actBlobViewer, actLoadAllRecords, actViewReport, actPrintReport})
        d->TBToolbar1->addAction(a);
    SetupDataTransferActions(this, d->TBToolbar1);
    layout->addWidget(d->TBToolbar1);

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
    cxdbgrData = new QTableView(tabData);
    cxdbgrData->setObjectName(QStringLiteral("cxdbgrData"));
    cxdbgrData->setSelectionMode(QAbstractItemView::ExtendedSelection);
    cxdbgrData->setSelectionBehavior(QAbstractItemView::SelectItems);
    cxdbgrData->setEditTriggers(QAbstractItemView::NoEditTriggers);
    cxdbgrData->setWordWrap(false);
    cxdbgrData->horizontalHeader()->setResizeContentsPrecision(BestFitRecords);
    cxdbgrData->horizontalHeader()->setContextMenuPolicy(Qt::CustomContextMenu);
    cxdbgrData->verticalHeader()->setDefaultSectionSize(cxdbgrData->fontMetrics().height() + 6);
    cxdbgrData->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    dataLayout->addWidget(cxdbgrData);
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
    {
        // The grid's font by its stored index; another index keeps the default font.
        static const char* const families[] = {
            "MS Sans Serif", "MS Serif", "Arial", "Courier", "Courier New", "Times New Roman",
            "Verdana", "MVSans", "NSimSun", "Palatino Linotype", "Papyrus", "Perpetua",
            "Quest Font", "Tahoma", "Terminal", "Eurostile", "Franklin Gothic Book"};
        bool indexOk = false;
        const int index = ReadUserString(opt::Font, QStringLiteral("0"), OptionsKey).toInt(&indexOk);
        if (indexOk && index > 0 && index < int(std::size(families))) {
            QFont f = cxdbgrData->font();
            f.setFamilies({QString::fromLatin1(families[index]), f.family()});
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
                d->model->appendRows(generation, block, atEnd);
                if (atEnd)
                    d->fetching = false;
                if (d->opening) {
                    d->opening = false;
                    if (m_bestFit)
                        d->bestFit();
                    emit rowCountChanged(d->model->loadedRows());
                    emit finished(d->clock.elapsed());
                    if (d->fetchAllRecords || m_ssh)
                        fetchAll();
                    return;
                }
                emit rowCountChanged(d->model->loadedRows());
            });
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
    connect(cxdbgrData->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                emit currentRecordChanged(current.isValid() ? current.row() + 1 : 0, d->model->loadedRows());
            });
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
    connect(actDelete, &QAction::triggered, this, [this] {
        const QModelIndex current = cxdbgrData->currentIndex();
        if (!current.isValid() || current.row() >= d->model->loadedRows())
            return;
        const QString reason = readOnlyReason();
        if (!reason.isEmpty()) {
            QMessageBox::information(this, windowTitle(), reason);
            return;
        }
        if (d->deletingConfirmation
            && QMessageBox::question(this, windowTitle(), tr("Delete record?")) != QMessageBox::Yes)
            return;
        const QString error = d->editor.deleteRow(m_session, *d->model, current.row());
        d->showMessage(error);
        if (error.isEmpty())
            d->model->markDeleted(current.row());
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

void TframeData::setDReadOnly(bool on)
{
    m_readOnly = on;
    d->refreshReadOnly();
}

// --- running ---------------------------------------------------------------------------------

void TframeData::start(const QString& sql)
{
    if (isRunning())
        stop();
    m_lastSQL = sql;
    d->showMessage(QString());
    d->clock.start();
    const quint64 generation = ++d->generation;
    d->loader->wanted() = generation;
    d->model->reset(generation);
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
    q->cxdbgrData->setEditTriggers(reason.isEmpty() ? QAbstractItemView::DoubleClicked
                                                          | QAbstractItemView::EditKeyPressed
                                                    : QAbstractItemView::NoEditTriggers);
    if (QAction* del = q->action(QStringLiteral("actDelete")))
        del->setEnabled(reason.isEmpty());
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
