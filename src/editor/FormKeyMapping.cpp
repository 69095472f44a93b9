/*
 * Lets the user give editor commands new keys in a table of command and key. fill() lists the
 * commands of a temporary editor with their standard keys, remembers those in m_standard, and then
 * lays the stored changes over them. Edits go through SetKey(), which keeps a key from belonging
 * to two commands. Save() compares the table with m_standard and stores just the differences, so
 * fill() must have run before it.
 */
#include "editor/FormKeyMapping.h"

#include "editor/EditorProps.h"
#include "editor/EditorSettingsDialogs.h"
#include "platform/SettingsKeys.h"
#include "session/DialogButtons.h"

#include <Qsci/qscicommand.h>
#include <Qsci/qscicommandset.h>
#include <Qsci/qsciscintilla.h>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeySequenceEdit>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

TformKeyMapping::TformKeyMapping(EditorProps& props, QWidget* parent)
    : QDialog(parent)
    , m_props(props)
{
    setObjectName(QStringLiteral("TformKeyMapping"));
    setWindowTitle(QStringLiteral("Key Mapping"));
    auto* layout = new QVBoxLayout(this);
    grdKeys = EditorSettingsDialogs::List(this, QStringLiteral("grdKeys"), QStringLiteral("Command"), QStringLiteral("Key"));
    grdKeys->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    grdKeys->horizontalHeader()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    grdKeys->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdKeys->setSelectionMode(QAbstractItemView::SingleSelection);
    // Cells can't be typed in, so a key changes through SetKey() and its text stays in step with
    // the key stored behind it.
    grdKeys->setEditTriggers(QAbstractItemView::NoEditTriggers);
    layout->addWidget(grdKeys, 1);

    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("New key:"), this));
    edKey = new QKeySequenceEdit(this);
    edKey->setObjectName(QStringLiteral("edKey"));
    row->addWidget(edKey, 1);
    btnAssign = DialogButtons::Button(this, QStringLiteral("btnAssign"), QStringLiteral("A&ssign"));
    btnClear = DialogButtons::Button(this, QStringLiteral("btnClear"), QStringLiteral("&Remove key"));
    btnDefaults = DialogButtons::Button(this, QStringLiteral("btnDefaults"), QStringLiteral("&Standard keys"));
    row->addWidget(btnAssign);
    row->addWidget(btnClear);
    row->addWidget(btnDefaults);
    layout->addLayout(row);

    layout->addWidget(EditorSettingsDialogs::OkCancel(this, [this] { Save(); }));
    // An empty key field does nothing here; taking a key away is left to btnClear. Typing Ctrl+K,
    // Ctrl+C assigns Ctrl+K.
    connect(btnAssign, &QPushButton::clicked, this, [this] {
        // One key a command: the first of what was typed.
        if (grdKeys->currentRow() >= 0 && !edKey->keySequence().isEmpty())
            SetKey(grdKeys->currentRow(), QKeySequence(edKey->keySequence()[0]));
    });
    connect(btnClear, &QPushButton::clicked, this, [this] {
        if (grdKeys->currentRow() >= 0)
            SetKey(grdKeys->currentRow(), QKeySequence());
    });
    // Resets the table alone; the stored changes stay as they are until Save() runs.
    connect(btnDefaults, &QPushButton::clicked, this, [this] { fill(true); });
    fill(false);
    resize(560, 520);
}

// Rebuilds the table from the standard keys and, unless standardOnly is set, applies the stored
// changes on top.
void TformKeyMapping::fill(bool standardOnly)
{
    // The commands and their standard keys, from an editor of their own.
    QsciScintilla scratch;
    // The command objects belong to the scratch editor and die with it when this method returns,
    // so the id, description and key are copied into the table.
    QList<QsciCommand*> commands = scratch.standardCommands()->commands();
    grdKeys->setRowCount(0);
    m_standard.clear();
    for (QsciCommand* cmd : commands) {
        const int id = int(cmd->command());
        // A key of 0 means the command has none. It is kept as an empty sequence, the same value
        // SetKey() gets when a key is removed.
        m_standard.insert(id, cmd->key() ? QKeySequence(cmd->key()) : QKeySequence());
        const int r = grdKeys->rowCount();
        grdKeys->insertRow(r);
        auto* name = new QTableWidgetItem(cmd->description());
        name->setData(Qt::UserRole, id);
        grdKeys->setItem(r, 0, name);
        grdKeys->setItem(r, 1, new QTableWidgetItem(m_standard.value(id).toString(QKeySequence::NativeText)));
        // The sequence itself is kept beside its display text, since comparisons in SetKey() and
        // Save() use the sequence and not the platform's wording.
        grdKeys->item(r, 1)->setData(Qt::UserRole, m_standard.value(id));
    }
    if (standardOnly)
        return;
    // Going through SetKey() also settles conflicts with standard keys. If two commands have
    // swapped Ctrl+D and Ctrl+L, the first call blanks the second command and the next call gives
    // it its new key.
    for (const EditorPropsApply::KeyBinding& b : EditorPropsApply::ParseKeyMapping(m_props.KeyMapping())) {
        const int r = RowOf(b.command);
        // A stored command id that this editor doesn't list is skipped.
        if (r >= 0)
            SetKey(r, b.key);
    }
}

int TformKeyMapping::RowOf(int command) const
{
    for (int r = 0; r < grdKeys->rowCount(); ++r)
        if (grdKeys->item(r, 0)->data(Qt::UserRole).toInt() == command)
            return r;
    return -1;
}

void TformKeyMapping::SetKey(int row, const QKeySequence& key)
{
    if (row < 0 || row >= grdKeys->rowCount())
        return;
    // An empty key is left out of the search, because many commands may be without a key at once.
    if (!key.isEmpty())
        for (int r = 0; r < grdKeys->rowCount(); ++r)
            if (r != row && grdKeys->item(r, 1)->data(Qt::UserRole).value<QKeySequence>() == key) {
                grdKeys->item(r, 1)->setData(Qt::UserRole, QKeySequence());
                grdKeys->item(r, 1)->setText(QString());
            }
    grdKeys->item(row, 1)->setData(Qt::UserRole, key);
    grdKeys->item(row, 1)->setText(key.toString(QKeySequence::NativeText));
}

void TformKeyMapping::Save()
{
    QList<EditorPropsApply::KeyBinding> changed;
    for (int r = 0; r < grdKeys->rowCount(); ++r) {
        const int id = grdKeys->item(r, 0)->data(Qt::UserRole).toInt();
        const QKeySequence key = grdKeys->item(r, 1)->data(Qt::UserRole).value<QKeySequence>();
        // A removed key counts as a change when the standard one isn't empty, so it is recorded
        // with an empty sequence. A command set back to its standard key drops out of the list.
        if (key != m_standard.value(id))
            changed.append({id, key});
    }
    m_props.SetValue(editorini::KeyMappingItems, EditorPropsApply::FormatKeyMapping(changed).join(QLatin1Char('\n')));
}
