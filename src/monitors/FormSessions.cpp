/*
 * Shows the server's sessions, the focused session's statement, the status charts and the variable
 * lists in one widget. The constructor builds the widgets, fills the lists once and takes a
 * baseline of the counters; after that the timer, the Refresh button and Kill() all lead to
 * Refresh(). Refresh() reloads the process list, finds the focused process again by id, shows its
 * statement and, when asked, lets FeedCharts() add a point. Everything here reads through
 * m_session within the call. m_series follows the order of MonitorSql::Charts(), so one index
 * means the same chart in both, and m_rates needs its times from m_clock alone.
 */
#include "monitors/FormSessions.h"

#include "data/FramecxList.h"
#include "driver/DriverErrors.h"
#include "driver/MyConnection.h"
#include "editor/FrameecSQL.h"
#include "monitors/StatusReader.h"
#include "session/ErrorReport.h"

#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineSeries>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QSplitter>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QToolTip>
#include <QValueAxis>
#include <QVBoxLayout>

namespace {

QLabel* legend(const QString& text, const QColor& colour, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    // A label leaves its background unpainted by default, so without this the Window colour set
    // below would not show.
    label->setAutoFillBackground(true);
    QPalette p = label->palette();
    p.setColor(QPalette::Window, colour);
    p.setColor(QPalette::WindowText, Qt::black);
    label->setPalette(p);
    return label;
}

// Default gives an invalid QColor, which OpenProcessList() takes as "leave the cell's own
// colours".
QColor rowColour(TProcessColour c)
{
    switch (c) {
    case TProcessColour::Query:
        return QColor(Qt::cyan);
    case TProcessColour::Sleep:
        return QColor(Qt::yellow);
    case TProcessColour::Killed:
        return QColor(Qt::red);
    case TProcessColour::Default:
        break;
    }
    return QColor();
}

} // namespace

TfrmSessions::TfrmSessions(TMyConnection* session, QWidget* parent) : QWidget(parent), m_session(session)
{
    setObjectName(QStringLiteral("frmSessions"));
    setWindowTitle(QStringLiteral("Session Monitor"));
    auto* layout = new QVBoxLayout(this);

    // The top panel: legend, auto-refresh, refresh graphic, refresh and kill.
    auto* panel = new QHBoxLayout();
    auto* status = new QGroupBox(QStringLiteral("Status"), this);
    auto* statusLayout = new QHBoxLayout(status);
    statusLayout->addWidget(legend(QStringLiteral("Query   "), Qt::cyan, status));
    statusLayout->addWidget(legend(QStringLiteral("Sleep   "), QToolTip::palette().color(QPalette::ToolTipBase), status));
    statusLayout->addWidget(legend(QStringLiteral("Killed   "), Qt::red, status));
    panel->addWidget(status);
    updoInterval = new QSpinBox(this);
    updoInterval->setObjectName(QStringLiteral("updoInterval"));
    // The value is in seconds and 0 means off; the largest, 3600, becomes 3600000 ms, well within
    // an int.
    updoInterval->setRange(0, 3600);
    updoInterval->setValue(0);
    updoInterval->setToolTip(QStringLiteral("Auto Refresh"));
    panel->addWidget(updoInterval);
    chkResfreshGraphic = new QCheckBox(QStringLiteral("Refresh graphic"), this);
    chkResfreshGraphic->setObjectName(QStringLiteral("chkResfreshGraphic"));
    panel->addWidget(chkResfreshGraphic);
    panel->addStretch();
    butRefresh = new QPushButton(QStringLiteral("&Refresh"), this);
    butRefresh->setObjectName(QStringLiteral("butRefresh"));
    buKill = new QPushButton(QStringLiteral("&Kill"), this);
    buKill->setObjectName(QStringLiteral("buKill"));
    panel->addWidget(butRefresh);
    panel->addWidget(buKill);
    layout->addLayout(panel);

    auto* split = new QSplitter(Qt::Vertical, this);
    auto* upper = new QSplitter(Qt::Horizontal, split);
    fradata = new QWidget(upper);
    fradata->setObjectName(QStringLiteral("fradata"));
    auto* dataLayout = new QVBoxLayout(fradata);
    dataLayout->setContentsMargins(0, 0, 0, 0);
    cxdbgrData = new QTableView(fradata);
    cxdbgrData->setObjectName(QStringLiteral("cxdbgrData"));
    cxdbgrData->setSelectionBehavior(QAbstractItemView::SelectRows);
    cxdbgrData->setSelectionMode(QAbstractItemView::SingleSelection);
    cxdbgrData->setEditTriggers(QAbstractItemView::NoEditTriggers);
    cxdbgrData->verticalHeader()->hide();
    cxdbgrData->verticalHeader()->setDefaultSectionSize(cxdbgrData->fontMetrics().height() + 6);
    m_processes = new QStandardItemModel(this);
    cxdbgrData->setModel(m_processes);
    dataLayout->addWidget(cxdbgrData);
    fraSQL = new TframeecSQL(upper);
    fraSQL->setObjectName(QStringLiteral("fraSQL"));
    fraSQL->SynecSQL->setReadOnly(true);
    upper->setStretchFactor(0, 3);
    upper->setStretchFactor(1, 1);

    pacoStatistic = new QTabWidget(split);
    pacoStatistic->setObjectName(QStringLiteral("pacoStatistic"));
    pacoStatistic->setTabPosition(QTabWidget::South);
    // One chart page per entry, with its series list appended to m_series in the same turn.
    // Series() and FeedCharts() index m_series by the position in Charts(), so skipping or
    // reordering an entry here would feed the wrong chart.
    for (const TMonitorChart& spec : MonitorSql::Charts()) {
        auto* chart = new QChart();
        chart->setObjectName(spec.name);
        chart->setTitle(spec.title);
        QList<QLineSeries*> series;
        auto* x = new QValueAxis();
        auto* y = new QValueAxis();
        chart->addAxis(x, Qt::AlignBottom);
        chart->addAxis(y, Qt::AlignLeft);
        for (const QString& title : spec.series) {
            auto* s = new QLineSeries();
            s->setName(title);
            // The chart takes ownership of the series. The series has to be in the chart, and the
            // axes too, before attachAxis() can link them; without that link, the ranges set in
            // FeedCharts() would not scale the lines.
            chart->addSeries(s);
            s->attachAxis(x);
            s->attachAxis(y);
            series.append(s);
        }
        m_series.append(series);
        // The view takes ownership of the chart, and the tab widget owns the view, so the plain
        // pointers in m_series stay valid as long as the window does.
        auto* view = new QChartView(chart, pacoStatistic);
        view->setObjectName(spec.name);
        pacoStatistic->addTab(view, spec.page);
    }
    const auto addList = [this](const char* name, const QString& caption, const QString& first,
                                const QString& second) {
        auto* list = new TframecxList(pacoStatistic);
        list->setObjectName(QString::fromLatin1(name));
        list->AddColumn(first, 100);
        list->AddColumn(second, 100);
        pacoStatistic->addTab(list, caption);
        return list;
    };
    fraVars = addList("fraVars", QStringLiteral("&Variables"), QStringLiteral("Variable Name "), QStringLiteral("Value"));
    fraServer = addList("fraServer", QStringLiteral("&Server"), QStringLiteral("Variable Name "), QStringLiteral("Value"));
    fraPlugins = addList("fraPlugins", QStringLiteral("Installed plugins"), QStringLiteral("Name"), QStringLiteral("Status"));
    // A second name for the same widget, not another page: a change through one pointer shows
    // through the other.
    cxtbinstalledPlug = fraPlugins;
    cxtbinstalledPlug->setProperty("tabName", QStringLiteral("cxtbinstalledPlug"));
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 2);
    layout->addWidget(split, 1);

    tmrRefresh = new QTimer(this);
    tmrRefresh->setObjectName(QStringLiteral("tmrRefresh"));
    connect(tmrRefresh, &QTimer::timeout, this, [this] { Refresh(); });
    // Starting a running timer replaces its interval, so going from 5 to 10 simply restarts it at
    // 10000 ms; going back to 0 stops it.
    connect(updoInterval, &QSpinBox::valueChanged, this, [this](int value) {
        const int ms = MonitorSql::AutoRefreshInterval(value);
        if (ms > 0)
            tmrRefresh->start(ms);
        else
            tmrRefresh->stop();
    });
    connect(butRefresh, &QPushButton::clicked, this, [this] { Refresh(); });
    connect(buKill, &QPushButton::clicked, this, [this] { Kill(); });

    // Creation: the plugins only from 5.1 on, the process list, the lists, a first sample of
    // the counters (the charts plot changes per second from there), and a refresh.
    const bool plugins = m_session && MonitorSql::ShowsPlugins(m_session->ServerVersion());
    // The page is hidden rather than removed, so fraPlugins stays valid and the other pages keep
    // their indexes. Without a session the page is hidden as well.
    pacoStatistic->setTabVisible(pacoStatistic->indexOf(fraPlugins), plugins);
    // With true, a failure of this first read is told in a plain message box; the later reads made
    // by Refresh() pass false and use the error report.
    OpenProcessList(true);
    // The selection model is the one setModel() made above. Giving the view another model later
    // would create a new one and leave this connection on the old.
    connect(cxdbgrData->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { ShowCurrentStatement(); });
    FillList(fraVars, QStringLiteral("SHOW VARIABLES "));
    FillList(fraServer, QStringLiteral("SHOW STATUS "));
    if (plugins)
        FillList(fraPlugins, QStringLiteral("show plugins"));
    // The clock must run before the first Sample(), because FeedCharts() measures its intervals
    // against the times stored here.
    m_clock.start();
    // The points returned are dropped; what counts is that m_rates remembers each value and its
    // time. The DML and DDL charts share a query, so it is read once and sampled for both. A
    // failed query is passed over in silence: its counters then have no baseline, and their first
    // plotted rate is 0.
    for (const QString& query : MonitorSql::StatusQueries()) {
        try {
            const auto values = StatusReader::Counters(m_session, query);
            for (const TMonitorChart& spec : MonitorSql::Charts())
                if (spec.query == query)
                    m_rates.Sample(values, spec.counters, spec.kind, m_clock.elapsed());
        } catch (const std::exception&) {
        }
    }
    // "Refresh graphic" starts unchecked, so this call reloads the process list but plots nothing
    // yet.
    Refresh();
}

TfrmSessions::~TfrmSessions() = default;

// Finds the chart's position in Charts() and returns the list at the same position in m_series; an
// unknown name gives an empty list.
QList<QLineSeries*> TfrmSessions::Series(const QString& chart) const
{
    const QList<TMonitorChart>& charts = MonitorSql::Charts();
    for (int i = 0; i < charts.size(); ++i)
        if (charts[i].name == chart)
            return m_series[i];
    return {};
}

// The rows are read before the model is touched, so a failed query leaves the previous list on
// screen. Standard exceptions are handled here and do not reach the caller.
void TfrmSessions::OpenProcessList(bool reportPlainly)
{
    try {
        const TTextRows rows = StatusReader::Read(m_session, QStringLiteral("show full processlist "));
        // Only the number of columns is compared. While it stays the same, the headers and the
        // widths the user has set are kept; on the first call the model has no columns, so the
        // headers are set and the widths fitted.
        const bool same = rows.header.size() == m_processes->columnCount();
        if (!same) {
            m_processes->clear();
            m_processes->setColumnCount(rows.header.size());
            m_processes->setHorizontalHeaderLabels(rows.header);
        }
        // Removes the rows but keeps the headers. The view's current index is lost here too, which
        // is why Refresh() notes the process id beforehand.
        m_processes->setRowCount(0);
        // The column is looked up by its name; when the server gives none, indexOf() returns -1
        // and the rows stay uncoloured. When it is found, each row must reach at least that far,
        // since row[command] is not bounds-checked in release builds.
        const int command = rows.header.indexOf(QStringLiteral("Command"), 0);
        for (const QStringList& row : rows.rows) {
            const QColor colour = command >= 0 ? rowColour(MonitorSql::ProcessColour(row[command])) : QColor();
            QList<QStandardItem*> items;
            for (const QString& cell : row) {
                auto* item = new QStandardItem(cell);
                item->setEditable(false);
                if (colour.isValid()) {
                    item->setBackground(colour);
                    // Black text goes with the fixed bright background; the light text of a dark
                    // theme would be hard to read on cyan or yellow.
                    item->setForeground(QColor(Qt::black));
                }
                items.append(item);
            }
            // The model takes ownership of the items.
            m_processes->appendRow(items);
        }
        if (!same)
            cxdbgrData->resizeColumnsToContents();
    } catch (const std::exception& e) {
        if (ErrorAlreadyShown(e))
            return;
        if (reportPlainly)
            QMessageBox::warning(this, windowTitle(), ErrorMessage(e));
        else
            ShowErrorReport(ErrorMessage(e));
    }
}

// Shows the first two columns of a query's result. The list is emptied before the read, so a
// failure leaves it empty rather than stale, and painting and the cursor are restored after the
// catch, on both paths.
void TfrmSessions::FillList(TframecxList* list, const QString& sql)
{
    setCursor(Qt::WaitCursor);
    list->setUpdatesEnabled(false);
    list->Clear();
    try {
        const TTextRows rows = StatusReader::Read(m_session, sql);
        // value() gives an empty string for a missing cell, so a short row does no harm.
        for (const QStringList& row : rows.rows)
            list->AddRow({row.value(0), row.value(1)});
    } catch (const std::exception& e) {
        if (!ErrorAlreadyShown(e))
            ShowErrorReport(ErrorMessage(e));
    }
    list->setUpdatesEnabled(true);
    unsetCursor();
}

void TfrmSessions::Refresh()
{
    setCursor(Qt::WaitCursor);
    const QModelIndex current = cxdbgrData->currentIndex();
    // The id is kept as text because row numbers shift between reads: if process 42 was in row 3
    // and now stands in row 1, the loop below finds it in row 1.
    const QString id = current.isValid() ? m_processes->index(current.row(), 0).data().toString() : QString();
    OpenProcessList(false);
    if (!id.isEmpty()) {
        for (int row = 0; row < m_processes->rowCount(); ++row) {
            if (m_processes->index(row, 0).data().toString().compare(id, Qt::CaseInsensitive) == 0) {
                // A QModelIndex holds its row and column as plain numbers, so column() still
                // answers although the rows it pointed to are gone; it must not be used to fetch
                // data any more.
                cxdbgrData->setCurrentIndex(m_processes->index(row, qMax(0, current.column())));
                break;
            }
        }
    }
    // Called directly because clearing the model resets the selection without a signal. If the
    // focused process has ended, no row is current and the statement is emptied.
    ShowCurrentStatement();
    if (chkResfreshGraphic->isChecked())
        FeedCharts();
    unsetCursor();
}

// Works in two passes: all queries are read first, and only then are the points added. If one read
// fails, the function returns before m_points, the series or the baselines in m_rates change, so
// all the charts keep the same number of points.
void TfrmSessions::FeedCharts()
{
    QHash<QString, QHash<QString, double>> read;
    for (const QString& query : MonitorSql::StatusQueries()) {
        try {
            read.insert(query, StatusReader::Counters(m_session, query));
        } catch (const std::exception& e) {
            if (!ErrorAlreadyShown(e))
                ShowErrorReport(ErrorMessage(e));
            return;
        }
    }
    // One time serves all the charts, so their rates cover the same interval.
    const qint64 now = m_clock.elapsed();
    const QList<TMonitorChart>& charts = MonitorSql::Charts();
    // The x position counts successful samples, not seconds; points are evenly spaced whatever
    // time lies between them.
    ++m_points;
    for (int i = 0; i < charts.size(); ++i) {
        const QList<double> points = m_rates.Sample(read.value(charts[i].query), charts[i].counters, charts[i].kind, now);
        double top = 0;
        // Sample() returns one point per counter, so the entry in Charts() must have a series for
        // each counter, in the same order.
        for (int s = 0; s < points.size(); ++s) {
            m_series[i][s]->append(m_points, points[s]);
            // Goes over the whole line again, as no point is ever removed here: the y axis fits
            // the highest value since the window opened, not just the newest.
            for (const QPointF& p : m_series[i][s]->points())
                top = qMax(top, p.y());
        }
        // first() needs a non-empty list, so each chart must have at least one series.
        QChart* chart = m_series[i].first()->chart();
        const QList<QAbstractAxis*> x = chart->axes(Qt::Horizontal);
        const QList<QAbstractAxis*> y = chart->axes(Qt::Vertical);
        if (!x.isEmpty())
            x.first()->setRange(1, qMax(2, m_points));
        // Leaves a tenth of headroom: a highest value of 50 gives an axis up to 55. With nothing
        // but zeros the axis ends at 1, since a range from 0 to 0 would have no height. The qMax()
        // above does the same for x when there is only one point.
        if (!y.isEmpty())
            y.first()->setRange(0, top > 0 ? top * 1.1 : 1.0);
    }
}

// Column 7 is the Info column of SHOW FULL PROCESSLIST, counted from 0 after Id, User, Host, db,
// Command, Time and State. It is taken by position, so the query must keep that order; with fewer
// columns the index is invalid and the text empty.
void TfrmSessions::ShowCurrentStatement()
{
    const QModelIndex current = cxdbgrData->currentIndex();
    fraSQL->SynecSQL->setText(current.isValid() ? m_processes->index(current.row(), 7).data().toString() : QString());
}

void TfrmSessions::Kill()
{
    const QModelIndex current = cxdbgrData->currentIndex();
    if (!current.isValid() || !m_session)
        return;
    // The id comes from the cell in column 0; text that is no positive number ends the kill
    // without a message.
    const std::optional<quint64> id = MonitorSql::ProcessId(m_processes->index(current.row(), 0).data().toString());
    if (!id)
        return;
    // Killing this thread would cut the connection the monitor itself reads through.
    if (*id == m_session->ThreadId()) {
        ShowErrorReport(QStringLiteral("Process %1 is the session of this program: it is not killed.").arg(*id));
        return;
    }
    try {
        m_session->ExecSQL(MonitorSql::KillStatement(*id));
    } catch (const std::exception& e) {
        if (!ErrorAlreadyShown(e))
            ShowErrorReport(ErrorMessage(e));
    }
    // Runs after a failed kill as well, so that the list shows what the server now reports.
    Refresh();
}
