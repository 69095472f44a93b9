/*
 * Shows one table on three tabs. Building the frame reads nothing: the handler of the tab change
 * fills the columns or the script the first time its tab is shown, taking empty content as the
 * sign that nothing was read yet. The two reads name the table differently: DescTable uses the
 * qualified name from setTable, DumpTableScript the plain names from setDdb and setDTable, so the
 * owner sets both forms before those tabs are opened. The owner also calls AddColumns, which no
 * method here does.
 */
#include "designers/FrameTableProperties.h"

#include "platform/IconTable.h"
#include "backup/MyDump.h"
#include "data/FrameData.h"
#include "data/FramecxList.h"
#include "driver/Field.h"
#include "driver/MyConnection.h"
#include "driver/MyQuery.h"
#include "driver/MySQLText.h"
#include "editor/FrameecSQL.h"
#include "editor/SQLEditorHost.h"
#include "session/ErrorReport.h"

#include <QApplication>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

QWidget* page(QTabWidget* tabs, const QString& name, const QString& caption, int image)
{
    auto* w = new QWidget(tabs);
    w->setObjectName(name);
    auto* l = new QVBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    tabs->addTab(w, TIconTable::Icon(image), caption);
    return w;
}

// Qt keeps override cursors on a stack, so each push needs its pop; the destructor gives it on
// early returns and exceptions too.
struct WaitCursor {
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

} // namespace

TframeTableProperties::TframeTableProperties(TMyConnection* session, QWidget* parent)
    : QWidget(parent), m_session(session)
{
    setObjectName(QStringLiteral("frameTableProperties"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    pacoTable = new QTabWidget(this);
    pacoTable->setObjectName(QStringLiteral("pacoTable"));
    layout->addWidget(pacoTable);

    tabData = page(pacoTable, QStringLiteral("tabData"), QStringLiteral("&Data"), 38);
    fraData = new TframeData(tabData);
    fraData->setObjectName(QStringLiteral("fraData"));
    fraData->setConnection(session);
    tabData->layout()->addWidget(fraData);

    tabColumns = page(pacoTable, QStringLiteral("tabColumns"), QStringLiteral("&Columns"), 39);
    fraColumns = new TframecxList(tabColumns);
    fraColumns->setObjectName(QStringLiteral("fraColumns"));
    tabColumns->layout()->addWidget(fraColumns);

    tabScript = page(pacoTable, QStringLiteral("tabScript"), QStringLiteral("&Script"), 18);
    fraSQL = new TframeecSQL(tabScript);
    fraSQL->setObjectName(QStringLiteral("fraSQL"));
    fraSQL->SynecSQL->setReadOnly(true);
    tabScript->layout()->addWidget(fraSQL);

    // Connected once the tabs exist, so the change of current index caused by adding the first tab
    // does not reach the handler.
    connect(pacoTable, &QTabWidget::currentChanged, this, &TframeTableProperties::pacoTableChange);
}

void TframeTableProperties::setTable(const QString& qualifiedName)
{
    // Only the name is stored: pages already filled keep their content until DescTable or
    // DumpTableScript is called again.
    m_defaultTable = qualifiedName;
    if (SQLEditorHost().EnableEditMenu)
        SQLEditorHost().EnableEditMenu();
}

void TframeTableProperties::AddColumns()
{
    for (const auto& [caption, width] : {std::pair{"Field", 150}, {"Type", 80}, {"Key", 50}, {"Null", 50},
                                         {"Default", 100}, {"Extra", 100}})
        fraColumns->AddColumn(QString::fromLatin1(caption), width);
}

void TframeTableProperties::DescTable()
{
    // Returning before Clear leaves the rows of an earlier read in place.
    if (!m_session || !m_session->Connected() || m_defaultTable.isEmpty())
        return;
    WaitCursor wait;
    // Cleared before the query, so a failing DESC leaves the list empty and the next visit to the
    // tab tries again.
    fraColumns->Clear();
    try {
        TMyQuery q(m_session);
        q.SetParamCheck(false);
        q.SetSQL(QStringLiteral("DESC ") + m_defaultTable);
        q.Open();
        // A NULL and a column absent from the result both become empty text, so a NULL default
        // looks the same as an empty one.
        const auto text = [&q](const char* name) {
            const TField* f = q.FindField(QString::fromLatin1(name));
            return !f || f->IsNull() ? QString() : f->AsString();
        };
        for (q.First(); !q.Eof(); q.Next()) {
            const QString key = text("Key");
            // Any other key value, UNI included, gets the image of a column without a key.
            const int image = key == QLatin1String("PRI") ? 41 : key == QLatin1String("MUL") ? 110 : 39;
            fraColumns->AddRow({text("Field"), text("Type"), key, text("Null"), text("Default"), text("Extra")},
                               image);
        }
    } catch (const std::exception& e) {
        ShowErrorReport(QString::fromUtf8(e.what()));
    }
}

void TframeTableProperties::DumpTableScript()
{
    if (!m_session || !m_session->Connected() || FTable.isEmpty())
        return;
    WaitCursor wait;
    try {
        TMyDump dump;
        dump.SetConnection(m_session);
        dump.SetDatabase(FDb);
        // Both kinds are requested because the name may belong to a view; the name list below
        // narrows the dump to that one object.
        dump.SetObjects(TMyDumpObjects(doTables) | doViews);
        dump.Options().GenerateHeader = false;
        dump.SetTableNameList({MySQLText::QuoteIdentifier(FTable)});
        dump.Backup();
        // Read-only is meant for the user; it is lifted for this write and set again straight
        // after.
        fraSQL->SynecSQL->setReadOnly(false);
        fraSQL->SynecSQL->SetText(dump.SQL().join(QLatin1Char('\n')), false);
        fraSQL->SynecSQL->setReadOnly(true);
        // Reported after the text is set, so whatever script was produced is already on the page.
        if (!dump.Messages().isEmpty())
            ShowErrorReport(dump.Messages().join(QLatin1Char('\n')));
    } catch (const std::exception& e) {
        ShowErrorReport(QString::fromUtf8(e.what()));
    }
}

void TframeTableProperties::pacoTableChange(int index)
{
    QWidget* tab = pacoTable->widget(index);
    // Pages are told apart by widget, not by index, so reordering the tabs does no harm. A read
    // that yields nothing is repeated on each visit.
    if (tab == tabColumns && fraColumns->Count() == 0)
        DescTable();
    else if (tab == tabScript && fraSQL->SynecSQL->Text().isEmpty())
        DumpTableScript();
}
