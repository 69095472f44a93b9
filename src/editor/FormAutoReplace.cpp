/*
 * Edits a list of typing replacements in a two-column table, with a check box for each switch of
 * the list. The constructor copies the list into the controls, and from then on the user changes
 * only the controls. Save() is the one place that writes back: it reads the table through Items(),
 * copies the switches and then stores the list in the editor properties.
 */
#include "editor/FormAutoReplace.h"

#include "editor/EditorProps.h"
#include "editor/EditorSettingsDialogs.h"
#include "editor/SyntAutoReplace.h"
#include "session/DialogButtons.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

// Both references are kept for Save(), so the list and the properties must outlive the dialog.
TformAutoReplace::TformAutoReplace(TSyntAutoReplace& list, EditorProps& props, QWidget* parent)
    : QDialog(parent)
    , m_list(list)
    , m_props(props)
{
    setObjectName(QStringLiteral("TformAutoReplace"));
    setWindowTitle(QStringLiteral("Auto Replace"));
    auto* layout = new QVBoxLayout(this);
    grdItems = EditorSettingsDialogs::List(this, QStringLiteral("grdItems"), QStringLiteral("Typed"),
                                           QStringLiteral("Replaced by"));
    grdItems->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(grdItems, 1);

    auto* row = new QHBoxLayout;
    btnAdd = DialogButtons::Button(this, QStringLiteral("btnAdd"), QStringLiteral("&Add"));
    btnDelete = DialogButtons::Button(this, QStringLiteral("btnDelete"), QStringLiteral("&Delete"));
    btnDefaults = DialogButtons::Button(this, QStringLiteral("btnDefaults"), QStringLiteral("De&fault items"));
    row->addWidget(btnAdd);
    row->addWidget(btnDelete);
    row->addStretch();
    row->addWidget(btnDefaults);
    layout->addLayout(row);

    // Each call also appends its box to the layout, so the order of the calls below is the order
    // on screen.
    const auto check = [this, layout](const char* name, const QString& caption, bool on) {
        auto* c = new QCheckBox(caption, this);
        c->setObjectName(QLatin1String(name));
        c->setChecked(on);
        layout->addWidget(c);
        return c;
    };
    chkEnabled = check("chkEnabled", QStringLiteral("Replace while typing"), list.Enabled);
    chkIgnoreCase = check("chkIgnoreCase", QStringLiteral("Ignore case"), list.IgnoreCase);
    chkMaintainCase = check("chkMaintainCase", QStringLiteral("Keep the case of what was typed"), list.MaintainCase);
    chkCaseConsistancy =
        check("chkCaseConsistancy", QStringLiteral("Always write the replacement as listed"), list.CaseConsistancy);
    chkActivateExpression = check("chkActivateExpression", QStringLiteral("Typed words are regular expressions"),
                                  list.ActivateExpression);
    chkSmartReplace =
        check("chkSmartReplace", QStringLiteral("Not inside quoted texts and comments"), list.SmartReplace);

    layout->addWidget(EditorSettingsDialogs::OkCancel(this, [this] { Save(); }));

    connect(btnAdd, &QPushButton::clicked, this, [this] {
        // The new row needs real items in both cells, because editItem() opens the editor on an
        // existing item. A row left without typed text is dropped later by Items().
        const int r = grdItems->rowCount();
        grdItems->insertRow(r);
        grdItems->setItem(r, 0, new QTableWidgetItem);
        grdItems->setItem(r, 1, new QTableWidgetItem);
        grdItems->setCurrentCell(r, 0);
        grdItems->editItem(grdItems->item(r, 0));
    });
    connect(btnDelete, &QPushButton::clicked, this, [this] {
        // currentRow() is -1 when no cell is current, and then nothing is removed.
        if (grdItems->currentRow() >= 0)
            grdItems->removeRow(grdItems->currentRow());
    });
    // Replaces all rows in the table, the user's own included, but the list itself is untouched
    // until Save().
    connect(btnDefaults, &QPushButton::clicked, this, [this] { fill(TSyntAutoReplace::DefaultItems()); });
    fill(list.Items());
    resize(440, 460);
}

// Replaces the table's rows with the given "typed=replacement" texts; a text without "=" is
// skipped.
void TformAutoReplace::fill(const QStringList& items)
{
    grdItems->setRowCount(0);
    for (const QString& item : items) {
        // Splits at the first "=", so "a=b=c" becomes "a" and "b=c".
        const qsizetype eq = item.indexOf(QLatin1Char('='));
        if (eq < 0)
            continue;
        const int r = grdItems->rowCount();
        grdItems->insertRow(r);
        grdItems->setItem(r, 0, new QTableWidgetItem(item.left(eq).trimmed()));
        grdItems->setItem(r, 1, new QTableWidgetItem(item.mid(eq + 1).trimmed()));
    }
}

QStringList TformAutoReplace::Items() const
{
    QStringList out;
    for (int r = 0; r < grdItems->rowCount(); ++r) {
        // item() returns null for a cell that was never given an item, which counts as empty text.
        const QString from = grdItems->item(r, 0) ? grdItems->item(r, 0)->text().trimmed() : QString();
        const QString to = grdItems->item(r, 1) ? grdItems->item(r, 1)->text().trimmed() : QString();
        // A typed text containing "=" is left out, since fill() would split it at the wrong place
        // when read back. An empty replacement is kept, as in "abc=".
        if (!from.isEmpty() && !from.contains(QLatin1Char('=')))
            out << from + QLatin1Char('=') + to;
    }
    return out;
}

void TformAutoReplace::Save()
{
    m_list.SetItems(Items());
    m_list.Enabled = chkEnabled->isChecked();
    m_list.IgnoreCase = chkIgnoreCase->isChecked();
    m_list.MaintainCase = chkMaintainCase->isChecked();
    m_list.CaseConsistancy = chkCaseConsistancy->isChecked();
    m_list.ActivateExpression = chkActivateExpression->isChecked();
    m_list.SmartReplace = chkSmartReplace->isChecked();
    // Comes last, so that what is stored includes the items and switches set above.
    m_list.Save(m_props);
}
