/*
 * Builds the widgets both column editors use, closes the boxes a data type has no use for, and
 * sends the finished statement.
 */
#include "designers/ColumnEditors.h"

#include "designers/TableDesignSql.h"
#include "driver/DriverErrors.h"
#include "driver/MyConnection.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

namespace ColumnEditors {

QLineEdit* NameEdit(QWidget* owner)
{
    auto* e = named(new QLineEdit(owner), "edName");
    e->setMaxLength(64);
    return e;
}

QComboBox* TypeList(QWidget* owner)
{
    auto* c = named(new QComboBox(owner), "coboDataType");
    c->addItems(TTableDesignSql::Types());
    // Qt selects the first entry when items go into an empty box, so the selection is cleared
    // after filling.
    c->setCurrentIndex(-1);
    return c;
}

void AddRows(QGridLayout* grid, QWidget* owner, const QList<QPair<QString, QWidget*>>& rows)
{
    for (int i = 0; i < rows.size(); ++i) {
        grid->addWidget(new QLabel(rows[i].first, owner), i, 0);
        grid->addWidget(rows[i].second, i, 1);
    }
}

void SetRuleEnabled(QWidget* editor, bool on)
{
    editor->setEnabled(on);
    if (on)
        return;
    // The emptied value does not come back when the editor is enabled again.
    if (auto* e = qobject_cast<QLineEdit*>(editor))
        e->clear();
    else if (auto* c = qobject_cast<QCheckBox*>(editor))
        c->setChecked(false);
}

// TfrmAlterTable closes only on true, so a rejected statement leaves its entries open for
// correction.
bool Run(TMyConnection* session, const QString& sql, const std::function<void(const QString&)>& showError)
{
    try {
        session->ExecSQL(sql);
        return true;
    } catch (const std::exception& e) {
        // The session's own handler may have shown it already (with its number): once is enough.
        if (!ErrorAlreadyShown(e))
            showError(QString::fromUtf8(e.what()));
        return false;
    }
}

} // namespace ColumnEditors
