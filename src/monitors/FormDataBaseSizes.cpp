/*
 * Lists each database with its table count, records and size while one background job reads them
 * in turn. The constructor starts the first load; the job does not touch widgets itself but posts
 * each row, bar and progress step to the window's thread. The Finished handler then hides the
 * progress bar, restores the cursor and emits Loaded, also after an error.
 */
#include "monitors/FormDataBaseSizes.h"

#include "data/FramecxList.h"
#include "monitors/BackgroundRun.h"
#include "monitors/MonitorWidgets.h"
#include "monitors/StatusReader.h"
#include "session/ErrorReport.h"

#include <QProgressBar>
#include <QSplitter>
#include <QTreeWidget>
#include <QVBoxLayout>

TformDataBaseSizes::TformDataBaseSizes(TMyConnection* session, QWidget* parent) : QWidget(parent), m_session(session)
{
    setObjectName(QStringLiteral("formDataBaseSizes"));
    setWindowTitle(QStringLiteral("Database status"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* split = new QSplitter(Qt::Vertical, this);
    fraSizes = new TframecxList(split);
    fraSizes->setObjectName(QStringLiteral("fraSizes"));
    fraSizes->AddColumn(QStringLiteral("Database"), 100);
    fraSizes->AddColumn(QStringLiteral("Tables"), 45);
    fraSizes->AddColumn(QStringLiteral("Records"), 45);
    fraSizes->AddColumn(QStringLiteral("Size"), 45);
    chSizes = new TSizeChart(QStringLiteral("Databases Size (KB)"), split);
    chSizes->setObjectName(QStringLiteral("chSizes"));
    layout->addWidget(split, 1);
    prgrbar = new QProgressBar(this);
    prgrbar->setObjectName(QStringLiteral("prgrbar"));
    prgrbar->setTextVisible(true);
    layout->addWidget(prgrbar);
    // The run is a child of the window, so it is destroyed with it, which cancels the job and
    // waits for it.
    m_run = new TBackgroundRun(this);
    connect(m_run, &TBackgroundRun::Finished, this, [this](const QString& error) {
        prgrbar->hide();
        // Columns are fitted once at the end, when the rows are in.
        for (int i = 0; i < fraSizes->cxtrData->columnCount(); ++i)
            fraSizes->cxtrData->resizeColumnToContents(i);
        unsetCursor();
        if (!error.isEmpty())
            ShowErrorReport(error);
        emit Loaded();
    });
    Load();
}

TformDataBaseSizes::~TformDataBaseSizes() = default;

bool TformDataBaseSizes::Loading() const
{
    return m_run->Running();
}

void TformDataBaseSizes::Load()
{
    // Clearing during a run would lose the rows already shown while the job goes on adding the
    // rest.
    if (m_run->Running())
        return;
    fraSizes->Clear();
    chSizes->ClearBars();
    // A range of 0 to 0 shows a busy bar until the number of databases is known.
    prgrbar->setRange(0, 0);
    prgrbar->setFormat(QString());
    prgrbar->show();
    setCursor(Qt::BusyCursor);
    m_run->Start(m_session, [this](TMyConnection& c, TBackgroundRun::Context& ctx) {
        const QStringList databases = StatusReader::Databases(&c);
        ctx.Post([this, n = databases.size()] {
            prgrbar->setRange(0, int(n));
            prgrbar->setValue(0);
        });
        for (const QString& db : databases) {
            if (ctx.Cancelled())
                return;
            // A database whose tables cannot be read counts as empty.
            TStatusTotals totals;
            try {
                for (const TTableStatusRow& r : StatusReader::TableStatus(&c, db))
                    totals.add(r);
            } catch (const std::exception&) {
                // A cancel also lands here through the killed statement; without this test the
                // database would be shown with zero totals.
                if (ctx.Cancelled())
                    return;
            }
            // The name and totals are captured by value because the worker may be at the next
            // database before this runs.
            ctx.Post([this, db, totals] {
                fraSizes->AddRow({db, QString::number(totals.tables), QString::number(totals.rows),
                                  MonitorSql::KBText(totals.sizeKB())});
                chSizes->AddBar(db, totals.sizeKB());
                prgrbar->setFormat(QString(db).replace(QLatin1Char('%'), QStringLiteral("%%")));
                prgrbar->setValue(prgrbar->value() + 1);
            });
        }
    });
}
