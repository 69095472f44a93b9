/*
 * Searches the server's catalogue from a form and lists what it finds. A click clears the list,
 * notes the keyword and hands the loader one request for each query that the ticked kinds need;
 * the answers come back through searchFinished in whatever order they finish. m_expected is the
 * queue that ties this together: it tells answers of the current search from older ones, fixes the
 * order in which rows are shown and, once empty, ends the busy cursor. The recent keywords are
 * read when the window is built and written back when it is destroyed.
 */
#include "app/FormSearch.h"

#include "app/CatalogueLoader.h"
#include "data/FramecxList.h"
#include "driver/MyConnection.h"
#include "platform/IdeSettings.h"
#include "session/ErrorReport.h"

#include <QApplication>
#include <algorithm>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
const QString MruText = IdeSettings::SearchSection + QStringLiteral("cxMruSearch.Text");
const QString MruItems = IdeSettings::SearchSection + QStringLiteral("cxMruSearch.RepositoryItem");
}

TformSearch::TformSearch(TMyConnection* session, int serverMajorVersion, QWidget* parent)
    : QWidget(parent), m_session(session)
{
    setObjectName(QStringLiteral("formSearch"));
    setWindowTitle(QStringLiteral("Search database objects"));
    setAttribute(Qt::WA_DeleteOnClose);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    pacoSearch = new QTabWidget(this);
    pacoSearch->setObjectName(QStringLiteral("pacoSearch"));
    layout->addWidget(pacoSearch);
    auto* page = new QWidget(pacoSearch);
    page->setObjectName(QStringLiteral("tabSearch"));
    pacoSearch->addTab(page, QStringLiteral("Search"));
    auto* pageLayout = new QVBoxLayout(page);

    auto* top = new QGridLayout;
    pageLayout->addLayout(top);
    cxMruSearch = new QComboBox(page);
    cxMruSearch->setObjectName(QStringLiteral("cxMruSearch"));
    cxMruSearch->setEditable(true);
    cxMruSearch->setInsertPolicy(QComboBox::NoInsert);
    cxMruSearch->setMinimumWidth(260);
    auto* keywordLabel = new QLabel(QStringLiteral("Search keyword"), page);
    keywordLabel->setBuddy(cxMruSearch);
    top->addWidget(keywordLabel, 0, 0);
    top->addWidget(cxMruSearch, 0, 1);
    cxcoboWhere = new QComboBox(page);
    cxcoboWhere->setObjectName(QStringLiteral("cxcoboWhere"));
    cxcoboWhere->addItems({QStringLiteral("Starts with"), QStringLiteral("Contains"), QStringLiteral("Exact match")});
    auto* conditionLabel = new QLabel(QStringLiteral("Condition"), page);
    conditionLabel->setBuddy(cxcoboWhere);
    top->addWidget(conditionLabel, 1, 0);
    top->addWidget(cxcoboWhere, 1, 1);
    cxButton1 = new QPushButton(QStringLiteral("Search"), page);
    cxButton1->setObjectName(QStringLiteral("cxButton1"));
    cxButton1->setDefault(true);
    top->addWidget(cxButton1, 0, 2);
    top->setColumnStretch(3, 1);

    auto* types = new QGroupBox(QStringLiteral("Object types"), page);
    types->setObjectName(QStringLiteral("grboTypes"));
    auto* typesLayout = new QHBoxLayout(types);
    const auto box = [&](QCheckBox*& target, const char* name, const char* caption) {
        target = new QCheckBox(QString::fromLatin1(caption), types);
        target->setObjectName(QString::fromLatin1(name));
        typesLayout->addWidget(target);
    };
    box(chkTables, "chkTables", "Tables");
    box(chkViews, "chkViews", "Views");
    box(chkProcedures, "chkProcedures", "Procedures");
    box(chkFunctions, "chkFunctions", "Functions");
    box(chkTriggers, "chkTriggers", "Triggers");
    box(chkIndex, "chkIndex", "Index");
    box(chkEvents, "chkEvents", "Events");
    box(chkColumns, "chkColumns", "Columns");
    typesLayout->addSpacing(20);
    box(chkBodies, "chkBodies", "Search in object text");
    chkBodies->setToolTip(QStringLiteral("Also list routines, triggers, views and events whose text contains the keyword"));
    typesLayout->addStretch(1);
    pageLayout->addWidget(types);

    fraData = new TframecxList(page);
    fraData->setObjectName(QStringLiteral("fraData"));
    pageLayout->addWidget(fraData, 1);

    SetupSearchColumns(serverMajorVersion);
    LoadSettings();
    connect(cxButton1, &QPushButton::clicked, this, &TformSearch::cxButton1Click);
    // A plain QWidget does not press its default button on Enter as a QDialog does, so Enter in
    // the keyword field is connected here.
    connect(cxMruSearch->lineEdit(), &QLineEdit::returnPressed, this, &TformSearch::cxButton1Click);
}

TformSearch::~TformSearch()
{
    // The override cursor belongs to the whole application and would outlive this window if it
    // closed during a search.
    if (!m_expected.isEmpty())
        QApplication::restoreOverrideCursor();
    SaveSettings();
}

void TformSearch::SetupSearchColumns(int serverMajorVersion)
{
    fraData->AddColumn(QStringLiteral("Name"), 120);
    fraData->AddColumn(QStringLiteral("Schema"), 60);
    fraData->AddColumn(QStringLiteral("Type"), 60);
    if (serverMajorVersion < 5) {
        chkTriggers->setEnabled(false);
        chkProcedures->setEnabled(false);
        chkFunctions->setEnabled(false);
        chkViews->setChecked(false);
        chkEvents->setChecked(false);
    }
}

TObjectSearchKinds TformSearch::Kinds() const
{
    TObjectSearchKinds k;
    // A disabled box counts as off even when it is ticked, which keeps kinds that
    // SetupSearchColumns switched off out of the queries.
    const auto on = [](const QCheckBox* b) { return b->isEnabled() && b->isChecked(); };
    k.Tables = on(chkTables);
    k.Views = on(chkViews);
    k.Procedures = on(chkProcedures);
    k.Functions = on(chkFunctions);
    k.Triggers = on(chkTriggers);
    k.Indexes = on(chkIndex);
    k.Events = on(chkEvents);
    k.Columns = on(chkColumns);
    k.InBodies = chkBodies->isChecked();
    return k;
}

TSearchCondition TformSearch::Condition() const
{
    // The order of the items in cxcoboWhere has to match the values 0 to 2 of TSearchCondition.
    // With nothing selected the index is -1, which the clamp turns into 0, the first item.
    return TSearchCondition(std::clamp(cxcoboWhere->currentIndex(), 0, 2));
}

void TformSearch::cxButton1Click()
{
    fraData->Clear();
    // Without its id in this list a late answer to the previous search is ignored by
    // searchFinished.
    m_expected.clear();
    m_early.clear();
    if (!m_session || !m_session->Connected())
        return;
    RememberKeyword();
    // The loader is made on the first search and kept, so Finished is connected once and each
    // answer is handled once.
    if (!m_loader) {
        m_loader = new TCatalogueLoader(this);
        connect(m_loader, &TCatalogueLoader::Finished, this, &TformSearch::searchFinished);
    }
    // A fresh reading connection each time: the session may have moved to another server.
    m_loader->Start(m_session);
    const QString keyword = cxMruSearch->currentText();
    const TSearchCondition condition = Condition();
    const TObjectSearchKinds kinds = Kinds();
    // Only the length of the list is used here. Each request builds the list again with the
    // quoting function it is given and takes entry i, so the number of queries must not depend on
    // the keyword or the condition.
    const qsizetype count = TObjectSearch::Queries(kinds, QString(), QString()).size();
    for (qsizetype i = 0; i < count; ++i)
        m_expected << m_loader->Request([=](const NavigatorQueries::Quote& quote) {
            return TObjectSearch::Queries(kinds, keyword, condition, quote).value(i);
        });
    if (!m_expected.isEmpty())
        QApplication::setOverrideCursor(Qt::BusyCursor);
}

void TformSearch::searchFinished(const TCatalogueResult& result)
{
    if (!m_expected.contains(result.id))
        return; // an earlier search's
    QList<TObjectSearchRow> rows;
    for (const TCatalogueRow& r : result.rows)
        rows.append({r.value(0), r.value(1), r.value(2)});
    m_early.insert(result.id, rows);
    // Rows are added only while the head of the queue has answered. With 7, 8 and 9 expected, an
    // answer to 8 waits in m_early; when 7 arrives, 7 and then 8 are added and 9 becomes the head.
    // A failed query goes through the queue too, or it would hold back the rows behind it for
    // good.
    while (!m_expected.isEmpty() && m_early.contains(m_expected.constFirst()))
        AddSearchRows(m_early.take(m_expected.takeFirst()));
    if (m_expected.isEmpty())
        QApplication::restoreOverrideCursor();
    if (!result.ok)
        ShowErrorReport(result.error);
}

void TformSearch::AddSearchRows(const QList<TObjectSearchRow>& rows)
{
    fraData->cxtrData->setUpdatesEnabled(false);
    for (const TObjectSearchRow& r : rows)
        fraData->AddRow({r.Name, r.Schema, r.Type});
    // Names longer than the columns' first widths stay readable.
    for (int c = 0; c < 3; ++c)
        fraData->cxtrData->resizeColumnToContents(c);
    fraData->cxtrData->setUpdatesEnabled(true);
}

// Puts the keyword at the top of the recent list. An entry with the same text and case is taken
// out first, so it moves up instead of appearing twice; with 20 other entries already there, the
// new one makes 21 and the last is dropped.
void TformSearch::RememberKeyword()
{
    const QString text = cxMruSearch->currentText();
    if (text.isEmpty())
        return;
    const int at = cxMruSearch->findText(text, Qt::MatchFixedString | Qt::MatchCaseSensitive);
    if (at >= 0)
        cxMruSearch->removeItem(at);
    cxMruSearch->insertItem(0, text);
    while (cxMruSearch->count() > MaxRecent)
        cxMruSearch->removeItem(cxMruSearch->count() - 1);
    cxMruSearch->setCurrentIndex(0);
}

void TformSearch::LoadSettings()
{
    IdeSettings settings;
    cxMruSearch->addItems(settings.readStringList(MruItems).mid(0, MaxRecent));
    // Filling an empty combo box selects its first item and shows it in the field, so the stored
    // text is set afterwards.
    cxMruSearch->setEditText(settings.readString(MruText));
}

void TformSearch::SaveSettings()
{
    IdeSettings settings;
    QStringList items;
    for (int i = 0; i < cxMruSearch->count(); ++i)
        items << cxMruSearch->itemText(i);
    settings.writeString(MruText, cxMruSearch->currentText());
    settings.writeStringList(MruItems, items);
    settings.save();
}
