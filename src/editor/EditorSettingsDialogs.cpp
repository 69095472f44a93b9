/*
 * Builds the two-column list and the OK and Cancel row that the settings dialogs are made of.
 */
#include "editor/EditorSettingsDialogs.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QTableWidget>

namespace EditorSettingsDialogs {

QTableWidget* List(QWidget* parent, const QString& name, const QString& first, const QString& second)
{
    auto* list = new QTableWidget(0, 2, parent);
    list->setObjectName(name);
    list->setHorizontalHeaderLabels({first, second});
    list->verticalHeader()->hide();
    return list;
}

QDialogButtonBox* OkCancel(QDialog* dialog, std::function<void()> save)
{
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    // The closure owns `save`. It runs before accept, so the settings are stored by the time the
    // code that opened the dialog sees it accepted.
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, [dialog, save = std::move(save)] {
        save();
        dialog->accept();
    });
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return buttons;
}

} // namespace EditorSettingsDialogs
