/*
 * Shows the answers of four SHOW statements in four read-only grids, one per tab. The page number
 * ties together tab, grid, model and statement. The constructor opens all the pages; after that
 * OpenPage runs again for the active tab on a refresh. Reads use the session itself in the
 * window's thread, so the window waits for each answer.
 */
#include "monitors/FormParametersMonitor.h"

#include "data/GridPrinter.h"
#include "driver/DriverErrors.h"
#include "driver/MyConnection.h"
#include "monitors/MonitorSql.h"
#include "monitors/MonitorWidgets.h"
#include "monitors/StatusReader.h"
#include "session/ErrorReport.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

TformParametersMonitor::TformParametersMonitor(TMyConnection* session, QWidget* parent)
    : QWidget(parent), m_session(session)
{
    setObjectName(QStringLiteral("formParametersMonitor"));
    setWindowTitle(QStringLiteral("Parameter monitor"));
    auto* layout = new QVBoxLayout(this);
    cxpacoParameters = new QTabWidget(this);
    cxpacoParameters->setObjectName(QStringLiteral("cxpacoParameters"));
    cxpacoParameters->setTabPosition(QTabWidget::South);
    const char* names[] = {"cxGridVariables", "cxGridStatus", "cxGridLogs", "cxGridErrors"};
    const QString captions[] = {QStringLiteral("Variables"), QStringLiteral("Status"), QStringLiteral("Logs"),
                                QStringLiteral("Erros")};
    // The same index serves names, captions, grids and models and becomes the tab index, so the
    // order of these arrays must match the cases in PageStatement.
    for (int i = 0; i < 4; ++i) {
        m_grids[i] = new QTableView(cxpacoParameters);
        m_grids[i]->setObjectName(QString::fromLatin1(names[i]));
        m_models[i] = new QStandardItemModel(m_grids[i]);
        m_grids[i]->setModel(m_models[i]);
        m_grids[i]->horizontalHeader()->setStretchLastSection(true);
        m_grids[i]->verticalHeader()->hide();
        m_grids[i]->verticalHeader()->setDefaultSectionSize(m_grids[i]->fontMetrics().height() + 6);
        m_grids[i]->setEditTriggers(QAbstractItemView::NoEditTriggers);
        cxpacoParameters->addTab(m_grids[i], captions[i]);
    }
    cxGridVariables = m_grids[0];
    cxGridStatus = m_grids[1];
    cxGridLogs = m_grids[2];
    cxGridErrors = m_grids[3];
    layout->addWidget(cxpacoParameters, 1);
    auto* buttons = new QHBoxLayout();
    buttons->addStretch();
    butRefresh = new QPushButton(QStringLiteral("&Refresh"), this);
    butRefresh->setObjectName(QStringLiteral("butRefresh"));
    butClose = new QPushButton(QStringLiteral("&Close"), this);
    butClose->setObjectName(QStringLiteral("butClose"));
    butPrint = new QPushButton(QStringLiteral("&Print"), this);
    butPrint->setObjectName(QStringLiteral("butPrint"));
    buttons->addWidget(butRefresh);
    buttons->addWidget(butClose);
    buttons->addWidget(butPrint);
    layout->addLayout(buttons);
    connect(butRefresh, &QPushButton::clicked, this, [this] { RefreshActivePage(); });
    connect(butClose, &QPushButton::clicked, this, [this] {
        // Inside an MDI frame the frame window closes with it.
        if (QWidget* frame = parentWidget(); frame && frame->inherits("QMdiSubWindow"))
            frame->close();
        else
            close();
    });
    connect(butPrint, &QPushButton::clicked, this,
            [this] { GridPrintPreview(PageGrid(cxpacoParameters->currentIndex()), this); });
    // Variables, status, errors, then logs (the errors before anything else fails).
    for (int page : {0, 1, 3, 2})
        OpenPage(page);
}

// Pages 0 to 2 stand for themselves and any other number means errors: -1 and 7 both give 3, so
// the four-element arrays are never indexed out of range.
int TformParametersMonitor::PageIndex(int page)
{
    return page >= 0 && page <= 2 ? page : 3;
}

QString TformParametersMonitor::PageStatement(int page) const
{
    switch (PageIndex(page)) {
    case 0:
        return QStringLiteral("SHOW VARIABLES ");
    case 1:
        return QStringLiteral("SHOW STATUS ");
    case 2:
        // The logs statement depends on the server version; without a session the version passed
        // is empty.
        return MonitorSql::LogsStatement(m_session ? m_session->ServerVersion() : QString());
    default:
        // SHOW ERRORS answers for earlier statements of the same session, so it has to run on the
        // session itself, not on a copy.
        return QStringLiteral("SHOW ERRORS");
    }
}

QTableView* TformParametersMonitor::PageGrid(int page) const
{
    return m_grids[PageIndex(page)];
}

void TformParametersMonitor::OpenPage(int page)
{
    const int i = PageIndex(page);
    try {
        FillTextModel(m_models[i], StatusReader::Read(m_session, PageStatement(i)));
        m_grids[i]->resizeColumnsToContents();
    } catch (const std::exception& e) {
        // Rows of an earlier read would pass for current ones, so a failed read empties the grid.
        // The exception stops here, which lets the constructor go on with the next page.
        m_models[i]->clear();
        if (!ErrorAlreadyShown(e))
            ShowErrorReport(ErrorMessage(e));
    }
}

void TformParametersMonitor::RefreshActivePage()
{
    // OpenPage handles std::exception itself, so a failed read still gets to the line that
    // restores the cursor.
    setCursor(Qt::WaitCursor);
    OpenPage(cxpacoParameters->currentIndex());
    unsetCursor();
}
