#include "data/FrameData.h"

#include <QAction>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

class TframeDataPrivate {
public:
    bool running = false;
};

TframeData::TframeData(QWidget* parent) : QWidget(parent), d(new TframeDataPrivate)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    pacoData = new QTabWidget(this);
    pacoData->setObjectName(QStringLiteral("pacoData"));
    pacoData->setTabPosition(QTabWidget::South);
    tabData = new QWidget;
    tabData->setObjectName(QStringLiteral("tabData"));
    tabForm = new QWidget;
    tabForm->setObjectName(QStringLiteral("tabForm"));
    auto* dataLayout = new QVBoxLayout(tabData);
    dataLayout->setContentsMargins(0, 0, 0, 0);
    cxdbgrData = new QTableView(tabData);
    cxdbgrData->setObjectName(QStringLiteral("cxdbgrData"));
    dataLayout->addWidget(cxdbgrData);
    pacoData->addTab(tabData, tr("&Data"));
    pacoData->addTab(tabForm, tr("&Form"));
    layout->addWidget(pacoData);
}

TframeData::~TframeData() { delete d; }

void TframeData::setConnection(TMyConnection* session) { m_session = session; }
void TframeData::setDSQL(const QString& sql) { m_sql.setBase(sql); }
void TframeData::setDTABLENAME(const QString& quotedName) { m_tableName = quotedName; }
void TframeData::setDReadOnly(bool on) { m_readOnly = on; }
void TframeData::runStatement(const QString& sql) { m_lastSQL = sql; emit failed(0, tr("Not built yet"), 0); }
void TframeData::ExecSQL() { runStatement(m_sql.text()); }
void TframeData::ExecViewSQL() { runStatement(m_sql.text()); }
void TframeData::stop() {}
bool TframeData::isRunning() const { return d->running; }
bool TframeData::busy() const { return false; }
int TframeData::RecordCount() const { return 0; }
bool TframeData::canFetchMore() const { return false; }
void TframeData::fetchAll() {}
void TframeData::clearColumns() {}
void TframeData::GetDefaultColumns(const QString&) {}
void TframeData::EnableCxGridSort() {}
void TframeData::EnableFilter() {}
void TframeData::EnableLimit() {}
void TframeData::InitLimit() {}
QAction* TframeData::action(const QString& objectName) const { return findChild<QAction*>(objectName); }
