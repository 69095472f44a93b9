/*
 * Lists the tables of one database with a size chart and totals. setDDbname() starts Load(), which
 * clears the view and hands a work function to m_run; that function reads the tables on the
 * connection it is given and posts a second one that fills the list and adds up bars and totals.
 * When the run signals Finished, the chart and the panels are set from those sums and Loaded is
 * emitted. The sums belong to one load and are shared by its functions.
 */
#include "monitors/FormTableStatus.h"

#include "data/FramecxList.h"
#include "driver/MyConnection.h"
#include "monitors/BackgroundRun.h"
#include "monitors/MonitorWidgets.h"
#include "monitors/StatusReader.h"
#include "session/ErrorReport.h"

#include <QSplitter>
#include <QTreeWidget>
#include <QStatusBar>
#include <QVBoxLayout>
#include <memory>

// Only builds the widgets; nothing is read until setDDbname() is called.
TformTableStatus::TformTableStatus(TMyConnection* session, QWidget* parent) : QWidget(parent), m_session(session)
{
    setObjectName(QStringLiteral("formTableStatus"));
    setWindowTitle(QStringLiteral("Table status from "));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* split = new QSplitter(Qt::Vertical, this);
    fracxList = new TframecxList(split);
    fracxList->setObjectName(QStringLiteral("fracxList"));
    const QList<QPair<QString, int>> columns = {
        {QStringLiteral("Table name"), 100}, {QStringLiteral("Type"), 60},        {QStringLiteral("Records"), 60},
        {QStringLiteral("Table size"), 60},  {QStringLiteral("Index size"), 60},  {QStringLiteral("Create date"), 60},
        {QStringLiteral("Update date"), 60}, {QStringLiteral("Comments"), 150}};
    for (const auto& [caption, width] : columns)
        fracxList->AddColumn(caption, width);
    chTableStatus = new TSizeChart(QStringLiteral("Tables Size (KB)"), split);
    chTableStatus->setObjectName(QStringLiteral("chTableStatus"));
    split->setStretchFactor(0, 1);
    split->setStretchFactor(1, 1);
    layout->addWidget(split, 1);
    stbaSQL = new QStatusBar(this);
    stbaSQL->setObjectName(QStringLiteral("stbaSQL"));
    stbaSQL->setSizeGripEnabled(false);
    // Load() writes to Panels[0] to Panels[4] by number, so both the count and the order matter.
    for (int i = 0; i < 5; ++i) {
        auto* panel = new QLabel(stbaSQL);
        panel->setObjectName(QStringLiteral("panel%1").arg(i));
        stbaSQL->addWidget(panel, 1);
        Panels.append(panel);
    }
    layout->addWidget(stbaSQL);
    m_run = new TBackgroundRun(this);
}

TformTableStatus::~TformTableStatus() = default;

// The name must be stored before Load(), which reads FDbname.
void TformTableStatus::setDDbname(const QString& name)
{
    FDbname = name;
    setWindowTitle(windowTitle() + name);
    Load();
}

bool TformTableStatus::Loading() const
{
    return m_run->Running();
}

void TformTableStatus::Load()
{
    fracxList->Clear();
    chTableStatus->ClearBars();
    // For the label only: with no name set, it shows the session's current database, while the
    // reader below still gets the empty name.
    const QString shown = FDbname.isEmpty() && m_session ? m_session->Database() : FDbname;
    // Load() returns while the run is still going, so the sums are held by shared pointers that
    // the functions below keep alive. Each load starts with new ones, so nothing is added to the
    // totals of the previous one.
    auto totals = std::make_shared<TStatusTotals>();
    auto bars = std::make_shared<QList<QPair<QString, qint64>>>();
    // A copy for the work function, so that it does not read a member that setDDbname() may be
    // changing.
    const QString db = FDbname;
    // Takes off the handler of the previous load; otherwise it would run again as well and show
    // its old sums.
    disconnect(m_run, &TBackgroundRun::Finished, this, nullptr);
    // Runs after a failure too: the chart and panels then show what was gathered so far, possibly
    // nothing, before the error is reported.
    connect(m_run, &TBackgroundRun::Finished, this, [this, shown, totals, bars](const QString& error) {
        chTableStatus->SetBars(*bars);
        for (int i = 0; i < fracxList->cxtrData->columnCount(); ++i)
            fracxList->cxtrData->resizeColumnToContents(i);
        Panels[0]->setText(QStringLiteral("Database : ") + shown);
        Panels[1]->setText(QStringLiteral("Tables : ") + QString::number(totals->tables));
        Panels[2]->setText(QStringLiteral("Records : ") + QString::number(totals->rows));
        Panels[3]->setText(QStringLiteral("Table size : ") + MonitorSql::KBText(totals->dataKB));
        Panels[4]->setText(QStringLiteral("Index size : ") + MonitorSql::KBText(totals->indexKB));
        unsetCursor();
        if (!error.isEmpty())
            ShowErrorReport(error);
        emit Loaded();
    });
    setCursor(Qt::BusyCursor);
    const bool started = m_run->Start(m_session, [this, db, totals, bars](TMyConnection& c, TBackgroundRun::Context& ctx) {
        const QList<TTableStatusRow> rows = StatusReader::TableStatus(&c, db);
        // The rows are captured by value because the work function may have returned by the time
        // this runs. The widgets are touched only in here, not in the reading part.
        ctx.Post([this, rows, totals, bars] {
            for (const TTableStatusRow& r : rows) {
                fracxList->AddRow({r.name, r.engine, QString::number(r.rows), MonitorSql::KBText(r.dataKB),
                                   MonitorSql::KBText(r.indexKB), r.created, r.updated, r.comment});
                // The bar is data plus index: 96 KB and 32 KB give a bar of 128.
                bars->append({r.name, r.dataKB + r.indexKB});
                totals->add(r);
            }
        });
    });
    // The busy cursor is taken back and Loaded sent here, so that whoever waits for the signal is
    // not left waiting. The list stays empty and the panels keep their earlier text.
    if (!started) {
        unsetCursor();
        emit Loaded();
    }
}
