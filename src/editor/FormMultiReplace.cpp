/*
 * Edits a list of find and replace pairs and runs them on an editor memo. The table is the working
 * copy: SetPairs() fills it from the stored options, and Replacer() reads it back into a
 * TMultiReplace, which does the replacing. Run() ties this together by storing the pairs and
 * switches, applying them, and closing the dialog only if something was replaced. The memo is a
 * plain pointer that the dialog does not own, so it must outlive the dialog.
 */
#include "editor/FormMultiReplace.h"

#include "platform/RegistryHelpers.h"
#include "platform/SettingsKeys.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <Qsci/qsciscintilla.h>

namespace {

// Names of the stored values under OptionsKey. The constructor reads them and Run() writes them,
// so changing a name loses what users have stored.
const QString PairsValue = QStringLiteral("Multi Replace Pairs");
const QString CaseValue = QStringLiteral("Multi Replace Case Sensitive");
const QString WordsValue = QStringLiteral("Multi Replace Whole Words");
const QString RegexValue = QStringLiteral("Multi Replace Regular Expressions");

} // namespace

TformMultiReplace::TformMultiReplace(QsciScintilla* memo, QWidget* parent)
    : QDialog(parent)
    , m_memo(memo)
{
    setObjectName(QStringLiteral("formMultiReplace"));
    setWindowTitle(QStringLiteral("Multi replace"));
    grdPairs = new QTableWidget(0, 2, this);
    grdPairs->setObjectName(QStringLiteral("grdPairs"));
    grdPairs->setHorizontalHeaderLabels({QStringLiteral("Find"), QStringLiteral("Replace with")});
    grdPairs->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    grdPairs->verticalHeader()->setVisible(false);
    grdPairs->setSelectionBehavior(QAbstractItemView::SelectRows);

    const auto button = [this](const QString& caption, const char* name) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QLatin1String(name));
        // Push buttons in a QDialog are auto-default, so without this the Enter key could press
        // one of these side buttons.
        b->setAutoDefault(false);
        return b;
    };
    btnAdd = button(QStringLiteral("&Add"), "btnAdd");
    btnDelete = button(QStringLiteral("&Delete"), "btnDelete");
    btnUp = button(QStringLiteral("Move &up"), "btnUp");
    btnDown = button(QStringLiteral("Move do&wn"), "btnDown");
    auto* side = new QVBoxLayout;
    for (QPushButton* b : {btnAdd, btnDelete, btnUp, btnDown})
        side->addWidget(b);
    side->addStretch(1);
    auto* top = new QHBoxLayout;
    top->addWidget(grdPairs, 1);
    top->addLayout(side);

    chkCaseSensitive = new QCheckBox(QStringLiteral("&Case sensitive"), this);
    chkCaseSensitive->setObjectName(QStringLiteral("chkCaseSensitive"));
    chkWholeWords = new QCheckBox(QStringLiteral("&Whole words only"), this);
    chkWholeWords->setObjectName(QStringLiteral("chkWholeWords"));
    chkRegularExpression = new QCheckBox(QStringLiteral("Regular e&xpressions"), this);
    chkRegularExpression->setObjectName(QStringLiteral("chkRegularExpression"));
    chkSelectionOnly = new QCheckBox(QStringLiteral("&Selected text only"), this);
    chkSelectionOnly->setObjectName(QStringLiteral("chkSelectionOnly"));
    // Looked up once on opening: with a selection the box starts ticked, without one it is greyed
    // out and clear. A null memo counts as having no selection.
    chkSelectionOnly->setEnabled(memo && memo->hasSelectedText());
    chkSelectionOnly->setChecked(chkSelectionOnly->isEnabled());
    lblResult = new QLabel(this);
    lblResult->setObjectName(QStringLiteral("lblResult"));
    lblResult->setWordWrap(true);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
    btnReplace = buttons->addButton(QStringLiteral("&Replace all"), QDialogButtonBox::AcceptRole);
    btnReplace->setObjectName(QStringLiteral("btnReplace"));
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // The button has the accept role, but the box's accepted signal is not connected. Run()
    // decides itself whether to close, which lets the dialog stay open with a message.
    connect(btnReplace, &QPushButton::clicked, this, [this] { Run(); });
    // The new row is made current and its Find cell opened, so the user can type at once.
    connect(btnAdd, &QPushButton::clicked, this, [this] {
        addRow({});
        grdPairs->setCurrentCell(grdPairs->rowCount() - 1, 0);
        grdPairs->editItem(grdPairs->item(grdPairs->rowCount() - 1, 0));
    });
    connect(btnDelete, &QPushButton::clicked, this, [this] {
        // The current row is -1 when no cell is current.
        if (grdPairs->currentRow() >= 0)
            grdPairs->removeRow(grdPairs->currentRow());
    });
    connect(btnUp, &QPushButton::clicked, this, [this] { moveRow(-1); });
    connect(btnDown, &QPushButton::clicked, this, [this] { moveRow(1); });

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    for (QCheckBox* c : {chkCaseSensitive, chkWholeWords, chkRegularExpression, chkSelectionOnly})
        layout->addWidget(c);
    layout->addWidget(lblResult);
    layout->addWidget(buttons);
    resize(520, 360);

    // Three switches are remembered between uses. The selection switch is not, since it depends on
    // the memo's selection at the time.
    chkCaseSensitive->setChecked(ReadUserBool(CaseValue, false, OptionsKey));
    chkWholeWords->setChecked(ReadUserBool(WordsValue, false, OptionsKey));
    chkRegularExpression->setChecked(ReadUserBool(RegexValue, false, OptionsKey));
    SetPairs(TMultiReplace::Restore(ReadUserString(PairsValue, QString(), OptionsKey)));
}

// Appends a pair as a new row. The check box in the Find cell holds whether the pair is enabled,
// so that state travels with the cell's item.
void TformMultiReplace::addRow(const TReplacePair& pair)
{
    const int row = grdPairs->rowCount();
    grdPairs->insertRow(row);
    auto* find = new QTableWidgetItem(pair.Find);
    find->setFlags(find->flags() | Qt::ItemIsUserCheckable);
    find->setCheckState(pair.Enabled ? Qt::Checked : Qt::Unchecked);
    grdPairs->setItem(row, 0, find);
    grdPairs->setItem(row, 1, new QTableWidgetItem(pair.Replace));
}

// Replaces the whole table. The blank row added at the end does no harm, since Replacer() drops
// rows with both cells empty.
void TformMultiReplace::SetPairs(const QList<TReplacePair>& pairs)
{
    grdPairs->setRowCount(0);
    for (const TReplacePair& p : pairs)
        addRow(p);
    // Always a free row to type the next pair in.
    addRow({});
}

// Swaps the current row with its neighbour: delta is -1 for up and 1 for down. With row 2 current,
// -1 swaps rows 2 and 1. At either end of the table, or with no current row, nothing happens.
void TformMultiReplace::moveRow(int delta)
{
    const int row = grdPairs->currentRow();
    const int to = row + delta;
    if (row < 0 || to < 0 || to >= grdPairs->rowCount())
        return;
    for (int col = 0; col < 2; ++col) {
        // takeItem() hands over the item without deleting it. Both must be out of the table before
        // they are put back, because setItem() deletes an item it replaces.
        QTableWidgetItem* a = grdPairs->takeItem(row, col);
        QTableWidgetItem* b = grdPairs->takeItem(to, col);
        grdPairs->setItem(row, col, b);
        grdPairs->setItem(to, col, a);
    }
    // The current cell follows the moved pair, so repeated clicks carry the same pair further.
    grdPairs->setCurrentCell(to, grdPairs->currentColumn());
}

// Collects the pairs in row order, so moving a row changes its place in the list.
TMultiReplace TformMultiReplace::Replacer() const
{
    TMultiReplace r;
    for (int row = 0; row < grdPairs->rowCount(); ++row) {
        const QTableWidgetItem* find = grdPairs->item(row, 0);
        const QTableWidgetItem* replace = grdPairs->item(row, 1);
        TReplacePair p;
        p.Find = find ? find->text() : QString();
        p.Replace = replace ? replace->text() : QString();
        // Disabled pairs are collected too, with their flag, so that storing the list doesn't lose
        // them. A row without a Find item counts as enabled.
        p.Enabled = !find || find->checkState() == Qt::Checked;
        // A row with just one cell filled is kept; only fully blank rows, such as the free one at
        // the end, are left out.
        if (!p.Find.isEmpty() || !p.Replace.isEmpty())
            r.Pairs << p;
    }
    r.Options.CaseSensitive = chkCaseSensitive->isChecked();
    r.Options.WholeWords = chkWholeWords->isChecked();
    r.Options.RegularExpression = chkRegularExpression->isChecked();
    return r;
}

// Returns true only when at least one replacement was made and the dialog was accepted.
bool TformMultiReplace::Run()
{
    const TMultiReplace r = Replacer();
    // Stored before the replacing starts, so the pairs are remembered even when a pattern is
    // invalid, nothing is found or there is no memo.
    WriteUserString(PairsValue, TMultiReplace::Store(r.Pairs), OptionsKey);
    WriteUserBool(CaseValue, r.Options.CaseSensitive, OptionsKey);
    WriteUserBool(WordsValue, r.Options.WholeWords, OptionsKey);
    WriteUserBool(RegexValue, r.Options.RegularExpression, OptionsKey);
    if (!m_memo)
        return false;
    const TMultiReplaceResult result = r.ApplyToMemo(m_memo, chkSelectionOnly->isChecked());
    // An error is checked before the count, so the user sees the reason and not the message about
    // no occurrence.
    if (!result.ok()) {
        lblResult->setText(result.Error);
        return false;
    }
    if (result.Count == 0) {
        lblResult->setText(QStringLiteral("No occurrence found."));
        return false;
    }
    accept();
    return true;
}

// Needs a real memo, because its window becomes the parent. The dialog lives on the stack, and
// exec() blocks until it closes, so it is gone when this returns.
void TformMultiReplace::Execute(QsciScintilla* memo)
{
    TformMultiReplace dialog(memo, memo->window());
    dialog.exec();
}
