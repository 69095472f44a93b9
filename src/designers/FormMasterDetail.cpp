/*
 * Shows tables on a row of tabs in which a page can be tied to the one before it. Choosing a table
 * fills that page's field boxes; "Create relation" then either runs the whole table or, when the
 * previous page has a table chosen, stores a link and runs only the matching rows. Each page's
 * grid reports row changes and finished loads, which makes refreshDetail() rerun the following
 * page, so a change travels down the linked pages one at a time. Links rely on tab order, because
 * a page's master is simply the tab at index - 1.
 */
#include "designers/FormMasterDetail.h"

#include "platform/IconTable.h"
#include "data/FrameData.h"
#include "data/GridModel.h"
#include "data/GridRows.h"
#include "driver/MyConnection.h"
#include "session/ErrorReport.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QMenu>
#include <QTabWidget>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

const QString NullCaption = QStringLiteral("<Null>");

void refill(QComboBox* box, const QStringList& items)
{
    // Signals are blocked, so a refill does not run the handlers of a user's choice; callers must
    // update whatever depends on the box themselves. The box ends with nothing selected, not with
    // its first item.
    const QSignalBlocker block(box);
    box->clear();
    box->addItems(items);
    box->setCurrentIndex(-1);
}

} // namespace

TframeMasterDetail::TframeMasterDetail(TMyConnection* session, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frameMasterDetail"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    paneBottom = new QWidget(this);
    paneBottom->setObjectName(QStringLiteral("paneBottom"));
    auto* row = new QHBoxLayout(paneBottom);
    const auto box = [this, row](const char* name, const char* label) {
        auto* b = new QComboBox(paneBottom);
        b->setObjectName(QString::fromLatin1(name));
        b->setMinimumWidth(180);
        auto* l = new QLabel(QString::fromLatin1(label), paneBottom);
        l->setBuddy(b);
        row->addWidget(l);
        row->addWidget(b);
        return b;
    };
    coboTable = box("coboTable", "Table ");
    coboKeyFields = box("coboKeyFields", "Key Field");
    coboRef = box("coboRef", "Reference Field");
    toolBar = new QToolBar(paneBottom);
    toolBar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    TBItem1 = toolBar->addAction(TIconTable::Icon(25), QStringLiteral("Create relation"));
    TBItem1->setObjectName(QStringLiteral("TBItem1"));
    row->addWidget(toolBar);
    row->addStretch();
    layout->addWidget(paneBottom);
    fraDataMaster = new TframeData(this);
    fraDataMaster->setObjectName(QStringLiteral("fraDataMaster"));
    fraDataMaster->setConnection(session);
    layout->addWidget(fraDataMaster, 1);
}

TformMasterDetail::TformMasterDetail(TMyConnection* session, QWidget* parent)
    : QWidget(parent), m_session(session)
{
    setObjectName(QStringLiteral("formMasterDetail"));
    setWindowTitle(QStringLiteral("Master detail browser"));
    // Closing the window deletes it, so it has to be created with new, and a plain pointer to it
    // must not be used after that.
    setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    pacoMasterDetail = new QTabWidget(this);
    pacoMasterDetail->setObjectName(QStringLiteral("pacoMasterDetail"));
    layout->addWidget(pacoMasterDetail);

    pomePages = new QMenu(this);
    pomePages->setObjectName(QStringLiteral("pomePages"));
    Add = pomePages->addAction(TIconTable::Icon(54), QStringLiteral("&New table relation"));
    Add->setObjectName(QStringLiteral("Add"));
    Delete = pomePages->addAction(TIconTable::Icon(53), QStringLiteral("&Close table relation"));
    Delete->setObjectName(QStringLiteral("Delete"));
    connect(Add, &QAction::triggered, this, &TformMasterDetail::AddClick);
    connect(Delete, &QAction::triggered, this, &TformMasterDetail::DeleteClick);
    pacoMasterDetail->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(pacoMasterDetail, &QWidget::customContextMenuRequested, this,
            [this](QPoint pos) { pomePages->exec(pacoMasterDetail->mapToGlobal(pos)); });

    // If the table list cannot be read, the error is shown and the window still opens, with empty
    // table boxes on its pages.
    try {
        m_tables = TMasterDetailSql::Tables(m_session);
    } catch (const std::exception& e) {
        ShowErrorReport(QString::fromUtf8(e.what()));
    }
    // The master must be added first: it becomes tab 0, and the detail at tab 1 finds it as its
    // predecessor.
    tabMaster = addPage(QStringLiteral("tabMaster"), QStringLiteral("  &Master"), fraMaster);
    tabDetail = addPage(QStringLiteral("tabDetail"), QStringLiteral("  &Detail"), fraDetail);
    fraMaster->fraDataMaster->setDIsTableView(true);
}

QWidget* TformMasterDetail::addPage(const QString& name, const QString& caption, TframeMasterDetail*& frame)
{
    auto* sheet = new QWidget(pacoMasterDetail);
    sheet->setObjectName(name);
    auto* l = new QVBoxLayout(sheet);
    l->setContentsMargins(0, 0, 0, 0);
    frame = new TframeMasterDetail(m_session, sheet);
    frame->InitCharset();
    l->addWidget(frame);
    // removeTab() only takes the form page out of the tabs; the widget itself is not deleted.
    if (QWidget* form = frame->fraDataMaster->formTab())
        frame->fraDataMaster->pages()->removeTab(frame->fraDataMaster->pages()->indexOf(form));
    refill(frame->coboTable, m_tables);
    // The handlers below capture this copy. `frame` is a reference to the caller's variable, which
    // in AddClick() is a local that is gone when a signal arrives.
    TframeMasterDetail* f = frame;
    connect(f->coboTable, &QComboBox::currentTextChanged, this, [this, f] { fraMastercoboTableChange(f); });
    connect(f->TBItem1, &QAction::triggered, this, [this, f] {
        // The position is looked up at click time, since the sheet joins the tabs only at the end
        // of this function.
        for (int i = 0; i < PageCount(); ++i)
            if (PageFrame(i) == f)
                TBItem1Click(i);
    });
    // The page after follows this page's current row.
    const auto follow = [this, f] {
        // Stopping at i + 1 < PageCount() means the last page has nothing to refresh. With three
        // linked pages, a new row on page 0 reruns page 1, and page 1's finished signal then
        // reruns page 2.
        for (int i = 0; i + 1 < PageCount(); ++i)
            if (PageFrame(i) == f)
                refreshDetail(i + 1);
    };
    connect(f->fraDataMaster, &TframeData::currentRecordChanged, this, follow);
    connect(f->fraDataMaster, &TframeData::finished, this, follow);
    pacoMasterDetail->addTab(sheet, TIconTable::Icon(24), caption);
    return sheet;
}

int TformMasterDetail::PageCount() const
{
    return pacoMasterDetail->count();
}

TframeMasterDetail* TformMasterDetail::PageFrame(int index) const
{
    QWidget* sheet = pacoMasterDetail->widget(index);
    return sheet ? sheet->findChild<TframeMasterDetail*>() : nullptr;
}

void TformMasterDetail::fraMastercoboTableChange(TframeMasterDetail* frame)
{
    // The frame's parent is the sheet made in addPage(), which is the widget the tabs hold, so
    // indexOf() yields the tab's position.
    const int index = pacoMasterDetail->indexOf(frame->parentWidget());
    const QString table = frame->coboTable->currentText();
    if (table.isEmpty()) {
        pacoMasterDetail->setTabText(index, NullCaption);
        return;
    }
    pacoMasterDetail->setTabText(index, table);
    QStringList fields;
    try {
        fields = TMasterDetailSql::Fields(m_session, table);
    } catch (const std::exception& e) {
        ShowErrorReport(QString::fromUtf8(e.what()));
    }
    // After a failed query `fields` is empty, so both boxes are emptied rather than left offering
    // the previous table's columns.
    refill(frame->coboKeyFields, fields);
    refill(frame->coboRef, fields);
}

void TformMasterDetail::TBItem1Click(int index)
{
    TframeMasterDetail* frame = PageFrame(index);
    const QString table = frame->coboTable->currentText();
    // The old link goes first, so if building the new one fails the page is unlinked and
    // refreshDetail() ignores it.
    frame->Link.reset();
    if (index + 1 < PageCount() && frame->coboTable->currentIndex() >= 0) {
        TframeMasterDetail* next = PageFrame(index + 1);
        // The next page was matched against this page's former table, so its choice, rows and link
        // are dropped. Its caption is set by hand below because refill() suppresses the signal
        // that would have done it.
        refill(next->coboTable, m_tables);
        next->fraDataMaster->clearColumns();
        next->Link.reset();
        next->QuerySQL.clear();
        pacoMasterDetail->setTabText(index + 1, NullCaption);
    }
    if (table.isEmpty()) {
        frame->fraDataMaster->clearColumns();
        frame->QuerySQL.clear();
        return;
    }
    TframeMasterDetail* prev = index > 0 ? PageFrame(index - 1) : nullptr;
    // Without a table chosen on the previous page there is nothing to link to, and the page falls
    // through to showing its whole table.
    if (prev && prev->coboTable->currentIndex() >= 0) {
        // A key field left open defaults to the one named like the master's reference field,
        // ignoring case: "customer_id" finds "CUSTOMER_ID". With no match the box stays unselected
        // and Link() receives an empty name.
        if (frame->coboKeyFields->currentIndex() < 0)
            frame->coboKeyFields->setCurrentIndex(
                frame->coboKeyFields->findText(prev->coboRef->currentText(), Qt::MatchFixedString));
        try {
            frame->Link = TMasterDetailSql::Link(m_session, table, frame->coboKeyFields->currentText(),
                                                 prev->coboTable->currentText(), prev->coboRef->currentText());
        } catch (const std::exception& e) {
            ShowErrorReport(QString::fromUtf8(e.what()));
            return;
        }
        refreshDetail(index);
        return;
    }
    frame->QuerySQL = TMasterDetailSql::TableSQL(table);
    frame->fraDataMaster->runStatement(frame->QuerySQL);
}

void TformMasterDetail::refreshDetail(int index)
{
    TframeMasterDetail* frame = PageFrame(index);
    TframeMasterDetail* prev = index > 0 ? PageFrame(index - 1) : nullptr;
    // Row signals arrive for every page that has a successor; the first page and pages without a
    // link are filtered out here.
    if (!frame || !prev || !frame->Link)
        return;
    // The master's current row: the one chosen in its grid, else its first row.
    TframeData* master = prev->fraDataMaster;
    TGridModel* model = master->model();
    int row = master->tableView()->currentIndex().row();
    if (row < 0 && model && model->loadedRows() > 0)
        row = 0;
    QList<std::optional<QString>> values;
    // Each reference field adds exactly one entry, even when no value is found, so positions stay
    // aligned. For fields a and b, with 7 in a and b unavailable, the list is "7" and an empty
    // optional.
    for (const QString& ref : frame->Link->RefFields) {
        std::optional<QString> value;
        const TGridColumns* columns = model ? model->columns() : nullptr;
        int col = -1;
        for (int c = 0; columns && c < columns->count(); ++c)
            if (columns->descs[size_t(c)].Name.compare(ref, Qt::CaseInsensitive) == 0)
                col = c;
        const char* bytes = nullptr;
        qsizetype length = 0;
        // No row, an unknown column or a false result from raw() all leave the optional empty,
        // which is distinct from an empty string.
        if (row >= 0 && col >= 0 && model->raw(row, col, &bytes, &length))
            value = QString::fromUtf8(bytes, length);
        values << value;
    }
    const QString sql =
        TMasterDetailSql::DetailSQL(m_session, frame->coboTable->currentText(), frame->Link->KeyFields, values);
    // A row change and a finished load can ask for the same rows in quick succession; the repeat
    // is skipped only while that statement is still running. Once it has ended, the same text runs
    // again and so picks up changed data.
    if (sql == frame->QuerySQL && frame->fraDataMaster->isRunning())
        return;
    frame->QuerySQL = sql;
    frame->fraDataMaster->runStatement(sql);
}

void TformMasterDetail::AddClick()
{
    TframeMasterDetail* frame = nullptr;
    // The name uses the count before adding: with only Master and Detail present the new page is
    // "tabRelation2". The local pointer can be dropped, as PageFrame() finds the frame again.
    addPage(QStringLiteral("tabRelation%1").arg(PageCount()), NullCaption, frame);
}

void TformMasterDetail::DeleteClick()
{
    // Master and Detail always remain, so three pages is the smallest count that allows a removal.
    if (PageCount() < 3) {
        ShowErrorReport(QStringLiteral("it\u2019s not possible to remove this relation."));
        return;
    }
    // The last page goes, whichever tab was clicked, so no page loses the master before it.
    // Deleting the widget also removes its tab.
    delete pacoMasterDetail->widget(PageCount() - 1);
}
