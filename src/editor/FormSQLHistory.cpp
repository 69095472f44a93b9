/*
 * Builds a dialog that lists stored SQL statements in a grid and shows the full text of the
 * current row in a read-only editor above it. The constructor loads the store, copies the table
 * into the grid and makes the last row current. After that, each change of row goes through
 * showRow, which reads the table again by row number. OK closes with a result code that tells the
 * editor and the clipboard apart, and ApplyResult carries out that choice on a text passed to it.
 */
#include "editor/FormSQLHistory.h"

#include "driver/VirtualTable.h"
#include "editor/FrameecSQL.h"
#include "editor/SQLHistory.h"

#include <QApplication>
#include <QClipboard>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

// Either pointer may be null: without a table the grid stays empty, and without a store the table
// is shown as it stands. The table must outlive the dialog and keep its row order, because grid
// row r is looked up as table row r.
TformSQLHistory::TformSQLHistory(THsitory* store, TVirtualTable* table, QWidget* parent)
    : QDialog(parent)
    , m_table(table)
{
    setObjectName(QStringLiteral("formSQLHistory"));
    setWindowTitle(QStringLiteral("SQL history"));

    pages = new QTabWidget(this);
    auto* page = new QWidget(pages);
    page->setObjectName(QStringLiteral("tabSQLs"));
    pages->addTab(page, QStringLiteral("SQL's"));

    fraSQL = new TframeecSQL(page);
    fraSQL->setObjectName(QStringLiteral("fraSQL"));
    fraSQL->SynecSQL->setReadOnly(true);
    fraSQL->InitEditorCharset();
    cxGrid = new QTableWidget(page);
    cxGrid->setObjectName(QStringLiteral("cxGrid"));
    cxGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);  // edits would be lost at the next load
    cxGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    cxGrid->setSelectionMode(QAbstractItemView::ExtendedSelection);
    cxGrid->setWordWrap(false);
    cxGrid->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    cxObjectNav = new QSplitter(Qt::Vertical, page);
    cxObjectNav->setObjectName(QStringLiteral("cxObjectNav"));
    cxObjectNav->addWidget(fraSQL);
    cxObjectNav->addWidget(cxGrid);
    auto* pageLayout = new QVBoxLayout(page);
    pageLayout->addWidget(cxObjectNav);

    rdiCopy = new QGroupBox(QStringLiteral("Copy options"), this);
    rdiCopy->setObjectName(QStringLiteral("rdiCopy"));
    rdiEditor = new QRadioButton(QStringLiteral("SQL editor"), rdiCopy);
    rdiClipboard = new QRadioButton(QStringLiteral("Clipboard"), rdiCopy);
    rdiEditor->setChecked(true);
    auto* radios = new QHBoxLayout(rdiCopy);
    radios->addWidget(rdiEditor);
    radios->addWidget(rdiClipboard);
    btncopy = new QPushButton(QStringLiteral("OK"), this);
    btncopy->setObjectName(QStringLiteral("btncopy"));
    btncopy->setDefault(true);
    btnClose = new QPushButton(QStringLiteral("&Cancel"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(rdiCopy, 1);
    bottom->addWidget(btncopy);
    bottom->addWidget(btnClose);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pages, 1);
    layout->addLayout(bottom);
    resize(760, 560);

    // The two radios exclude each other, so listening to one catches a switch in either direction.
    connect(rdiEditor, &QRadioButton::toggled, this, [this] { rdiCopyClick(); });
    connect(btncopy, &QPushButton::clicked, this, [this] { done(rdiClipboard->isChecked() ? ResultClipboard : QDialog::Accepted); });
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(cxGrid, &QTableWidget::currentCellChanged, this, [this](int row, int, int, int) { showRow(row); });

    // The file is the authority: load it, also while recording is off.
    if (store && m_table) {
        try {
            store->LoadFile();
        } catch (const EVirtualTableError& e) {
            // A failed load does not stop the dialog; the message is kept and the grid is filled
            // from what the table holds.
            m_loadError = e.Message();
        }
    }
    cxGrid->setColumnCount(3);
    cxGrid->setHorizontalHeaderLabels({QStringLiteral("sql"), QStringLiteral("owner"), QStringLiteral("date")});
    const int rows = m_table ? m_table->RecordCount() : 0;
    cxGrid->setRowCount(rows);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < 3; ++c) {
            QString text = m_table->Value(r, c).toString();
            // The grid gets a one-line preview: "select *", a line break and "  from t" become
            // "select * from t", cut at 500 characters. The table keeps the full text.
            if (c == 0)
                text = text.simplified().left(500);
            cxGrid->setItem(r, c, new QTableWidgetItem(text));
        }
    cxGrid->setColumnWidth(0, 400);
    cxGrid->setColumnWidth(1, 80);
    cxGrid->horizontalHeader()->setStretchLastSection(true);
    if (rows > 0) {
        cxGrid->setCurrentCell(rows - 1, 0);
        cxGrid->scrollToBottom();
        showRow(rows - 1);
    }
}

void TformSQLHistory::rdiCopyClick()
{
    btncopy->setProperty("ModalResult", rdiClipboard->isChecked() ? ResultClipboard : int(QDialog::Accepted));
}

void TformSQLHistory::showRow(int row)
{
    // Qt reports row -1 when no cell is current; the editor then keeps its last text.
    if (!m_table || row < 0 || row >= m_table->RecordCount())
        return;
    // Read-only is lifted just for the replacement.
    fraSQL->SynecSQL->setReadOnly(false);
    fraSQL->SynecSQL->SetText(m_table->Value(row, 0).toString(), false);
    fraSQL->SynecSQL->setReadOnly(true);
}

QString TformSQLHistory::SelectedSQL() const
{
    // Gives the text of the current row only, even when several rows are selected.
    return fraSQL->SynecSQL->Text();
}

void TformSQLHistory::ApplyResult(int result, const QString& sql, const std::function<void(const QString&)>& toEditor)
{
    // Any other result, such as Rejected, does nothing, and neither does Accepted with an empty
    // toEditor.
    if (result == ResultClipboard)
        QApplication::clipboard()->setText(sql);
    else if (result == QDialog::Accepted && toEditor)
        toEditor(sql);
}
