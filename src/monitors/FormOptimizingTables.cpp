/*
 * Runs one maintenance operation over the checked tables of a database and lists the server's
 * answers. Showing the dialog calls Prepare, which fills the database list and, through
 * cobodbChange, the table list; both read on the session itself and hold up the window. Run turns
 * the checked items into statements and hands them with their table names to the background run,
 * whose answers come back as posted rows and progress steps. The Finished handler then enables
 * butOk again and emits RunFinished.
 */
#include "monitors/FormOptimizingTables.h"

#include "data/FramecxList.h"
#include "driver/DriverErrors.h"
#include "driver/MyConnection.h"
#include "monitors/BackgroundRun.h"
#include "monitors/MonitorSql.h"
#include "monitors/StatusReader.h"
#include "session/DialogButtons.h"
#include "session/ErrorReport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Radio buttons with the same parent exclude each other, so the operations and the types form two
// independent groups, one per group box.
QRadioButton* radio(const char* name, const QString& caption, QWidget* parent, QLayout* layout)
{
    auto* b = new QRadioButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    layout->addWidget(b);
    return b;
}

} // namespace

TfrmOptimizingTables::TfrmOptimizingTables(TMyConnection* session, QWidget* parent)
    : QDialog(parent), m_session(session)
{
    setObjectName(QStringLiteral("frmOptimizingTables"));
    setWindowTitle(QStringLiteral("Optimize tables"));
    auto* top = new QHBoxLayout(this);

    auto* resources = new QGroupBox(QStringLiteral("&Resources"), this);
    auto* resLayout = new QVBoxLayout(resources);
    cobodb = new QComboBox(resources);
    cobodb->setObjectName(QStringLiteral("cobodb"));
    resLayout->addWidget(cobodb);
    chkAll = new QCheckBox(QStringLiteral("Check all"), resources);
    chkAll->setObjectName(QStringLiteral("chkAll"));
    chkAll->setChecked(true);
    resLayout->addWidget(chkAll);
    fraListView = new QWidget(resources);
    fraListView->setObjectName(QStringLiteral("fraListView"));
    auto* listLayout = new QVBoxLayout(fraListView);
    listLayout->setContentsMargins(0, 0, 0, 0);
    liviData = new QTreeWidget(fraListView);
    liviData->setObjectName(QStringLiteral("liviData"));
    liviData->setRootIsDecorated(false);
    liviData->setHeaderLabels({QStringLiteral("Tables")});
    listLayout->addWidget(liviData);
    resLayout->addWidget(fraListView, 1);
    top->addWidget(resources, 1);

    auto* right = new QVBoxLayout();
    auto* choices = new QHBoxLayout();
    auto* options = new QGroupBox(QStringLiteral("Options"), this);
    auto* optLayout = new QVBoxLayout(options);
    radiAnalyze = radio("radiAnalyze", QStringLiteral("Analyze"), options, optLayout);
    radiCheck = radio("radiCheck", QStringLiteral("Check"), options, optLayout);
    radiOptimize = radio("radiOptimize", QStringLiteral("Optimize"), options, optLayout);
    radiRepair = radio("radiRepair", QStringLiteral("Repair"), options, optLayout);
    radiAnalyze->setChecked(true);
    choices->addWidget(options);
    auto* types = new QGroupBox(QStringLiteral("Types"), this);
    auto* typeLayout = new QVBoxLayout(types);
    radiQuick = radio("radiQuick", QStringLiteral("Quick"), types, typeLayout);
    radiExtended = radio("radiExtended", QStringLiteral("Extended"), types, typeLayout);
    radiQuick->setEnabled(false);
    radiExtended->setEnabled(false);
    typeLayout->addStretch();
    choices->addWidget(types);
    right->addLayout(choices);
    prgrbar = new QProgressBar(this);
    prgrbar->setObjectName(QStringLiteral("prgrbar"));
    prgrbar->setTextVisible(true);
    prgrbar->setFormat(QString());
    prgrbar->setValue(0);
    right->addWidget(prgrbar);
    auto* result = new QGroupBox(QStringLiteral("Result"), this);
    auto* resultLayout = new QVBoxLayout(result);
    fradxList = new TframecxList(result);
    fradxList->setObjectName(QStringLiteral("fradxList"));
    fradxList->AddColumn(QStringLiteral("Table name"), 60);
    fradxList->AddColumn(QStringLiteral("Result"), 150);
    resultLayout->addWidget(fradxList);
    right->addWidget(result, 1);
    butOk = DialogButtons::Button(this, QStringLiteral("butOk"), QStringLiteral("&Ok"));
    butClose = DialogButtons::Button(this, QStringLiteral("butClose"), QStringLiteral("&Close"));
    right->addLayout(DialogButtons::Row({butOk, butClose}));
    top->addLayout(right, 1);
    resize(900, 520);

    m_run = new TBackgroundRun(this);
    // Runs on the dialog's thread after the last posted result, also after a cancel, when the
    // error is empty.
    connect(m_run, &TBackgroundRun::Finished, this, [this](const QString& error) {
        unsetCursor();
        butOk->setEnabled(true);
        fradxList->cxtrData->resizeColumnToContents(0);
        if (!error.isEmpty())
            ShowErrorReport(error);
        emit RunFinished();
    });
    connect(cobodb, &QComboBox::currentIndexChanged, this, [this] { cobodbChange(); });
    // The clicked signal comes from the user, not from setChecked, so the itemClicked handler
    // below can take this box off without clearing the items' checks.
    connect(chkAll, &QCheckBox::clicked, this, [this](bool on) {
        for (int i = 0; i < liviData->topLevelItemCount(); ++i)
            liviData->topLevelItem(i)->setCheckState(0, on ? Qt::Checked : Qt::Unchecked);
    });
    // A click in the list takes "Check all" off (without touching the items' checks).
    connect(liviData, &QTreeWidget::itemClicked, this, [this] { chkAll->setChecked(false); });
    for (QRadioButton* b : {radiAnalyze, radiCheck, radiOptimize, radiRepair})
        connect(b, &QRadioButton::clicked, this, [this, b] { operationClicked(b); });
    connect(butOk, &QPushButton::clicked, this, [this] { Run(); });
    connect(butClose, &QPushButton::clicked, this, [this] { reject(); });
}

TfrmOptimizingTables::~TfrmOptimizingTables() = default;

void TfrmOptimizingTables::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    Prepare();
}

void TfrmOptimizingTables::Prepare()
{
    // The dialog can be shown again; later shows keep the chosen database and checks.
    if (m_prepared)
        return;
    m_prepared = true;
    // The column leaves 12 pixels free but is at least 60 wide: a 200-pixel list gives 188, a
    // 50-pixel one gives 60.
    liviData->setColumnWidth(0, qMax(60, fraListView->width() - 12));
    setCursor(Qt::WaitCursor);
    QStringList names;
    try {
        names = StatusReader::Databases(m_session);
    } catch (const std::exception& e) {
        // An error that was already shown to the user is not shown a second time.
        if (!ErrorAlreadyShown(e))
            ShowErrorReport(ErrorMessage(e));
    }
    // Filling the combo changes its index and would read the tables of a database nobody chose;
    // with its signals blocked, the explicit cobodbChange call below reads them once.
    const QSignalBlocker block(cobodb);
    cobodb->clear();
    cobodb->addItems(names);
    // MatchFixedString ignores case. A name that is not found, such as an empty FDb, gives index
    // -1, and the table list stays empty until a database is chosen.
    cobodb->setCurrentIndex(cobodb->findText(FDb, Qt::MatchFixedString));
    unsetCursor();
    cobodbChange();
}

void TfrmOptimizingTables::cobodbChange()
{
    liviData->clear();
    if (cobodb->currentIndex() < 0)
        return;
    setCursor(Qt::WaitCursor);
    QList<TTableStatusRow> rows;
    try {
        rows = StatusReader::TableStatus(m_session, cobodb->currentText());
    } catch (const std::exception& e) {
        if (!ErrorAlreadyShown(e))
            ShowErrorReport(ErrorMessage(e));
    }
    for (const TTableStatusRow& r : rows) {
        auto* item = new QTreeWidgetItem(liviData, {r.name});
        item->setIcon(0, TableIcon);
        // Items of a newly chosen database follow "Check all" as it stands, so after a click in
        // the earlier list they start unchecked.
        item->setCheckState(0, chkAll->isChecked() ? Qt::Checked : Qt::Unchecked);
    }
    unsetCursor();
}

void TfrmOptimizingTables::operationClicked(QRadioButton* button)
{
    // Disabling keeps the choice, so Quick is still selected when the user returns to Check or
    // Repair.
    const bool options = button->isChecked() && (button == radiCheck || button == radiRepair);
    radiQuick->setEnabled(options);
    radiExtended->setEnabled(options);
}

QStringList TfrmOptimizingTables::Statements() const
{
    TMaintenanceOp op = TMaintenanceOp::Optimize;
    if (radiAnalyze->isChecked())
        op = TMaintenanceOp::Analyze;
    else if (radiCheck->isChecked())
        op = TMaintenanceOp::Check;
    else if (radiRepair->isChecked())
        op = TMaintenanceOp::Repair;
    const QString current = m_session ? m_session->Database() : QString();
    QStringList statements;
    // Statements come out in list order, which Run relies on when it pairs each one with a table
    // name.
    for (int i = 0; i < liviData->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = liviData->topLevelItem(i);
        if (item->checkState(0) == Qt::Checked)
            statements.append(MonitorSql::MaintenanceStatement(op, radiQuick->isChecked(), cobodb->currentText(),
                                                               current, item->text(0)));
    }
    return statements;
}

bool TfrmOptimizingTables::Running() const
{
    return m_run->Running();
}

void TfrmOptimizingTables::Run()
{
    if (m_run->Running() || !m_session)
        return;
    fradxList->Clear();
    const QStringList statements = Statements();
    // The names are gathered by the same walk and test as in Statements, so tables[i] belongs to
    // statements[i]; changing one means changing the other.
    QStringList tables;
    for (int i = 0; i < liviData->topLevelItemCount(); ++i)
        if (liviData->topLevelItem(i)->checkState(0) == Qt::Checked)
            tables.append(liviData->topLevelItem(i)->text(0));
    // The maximum is at least 1, because a range of 0 to 0 would show a busy bar when nothing is
    // checked.
    prgrbar->setRange(0, qMax(1, int(statements.size())));
    prgrbar->setValue(0);
    prgrbar->setFormat(QString());
    // No thread starts for an empty choice, but RunFinished is still emitted, so listeners see an
    // end for it.
    if (statements.isEmpty()) {
        emit RunFinished();
        return;
    }
    butOk->setEnabled(false);
    setCursor(Qt::WaitCursor);
    // The lists are captured by value: the worker must not read the widgets, and the user may
    // change the checks during the run.
    m_run->Start(m_session, [this, statements, tables](TMyConnection& c, TBackgroundRun::Context& ctx) {
        for (int i = 0; i < statements.size(); ++i) {
            if (ctx.Cancelled())
                return;
            // An exception here ends the whole job, so the tables after this one are left out; its
            // text arrives with Finished.
            const QList<TMaintenanceResult> results = StatusReader::Maintain(&c, statements[i], tables[i]);
            ctx.Post([this, results, table = tables[i]] {
                // Every row the server answers: InnoDB's OPTIMIZE gives a note before the status.
                for (const TMaintenanceResult& r : results)
                    fradxList->AddRow({r.table, MonitorSql::ResultText(r)})->setToolTip(1, MonitorSql::ResultText(r));
                prgrbar->setFormat(QString(table).replace(QLatin1Char('%'), QStringLiteral("%%")));
                prgrbar->setValue(prgrbar->value() + 1);
            });
        }
    });
}

// The Close button, Escape and the title bar's close box lead here, so each of them stops a run.
void TfrmOptimizingTables::reject()
{
    // Closing during a run stops it; what ran so far stays on the server.
    if (m_run->Running())
        m_run->Cancel();
    // The dialog closes without waiting for the worker, whose end still reaches the Finished
    // handler while the dialog exists.
    QDialog::reject();
}
