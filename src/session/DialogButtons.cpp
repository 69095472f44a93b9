/*
 * Builds named push buttons and lays them out at the right end of a row.
 */
#include "session/DialogButtons.h"

#include <QHBoxLayout>
#include <QPushButton>

namespace DialogButtons {

QPushButton* Button(QWidget* parent, const QString& name, const QString& caption)
{
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    return button;
}

QHBoxLayout* Row(std::initializer_list<QPushButton*> buttons)
{
    // Created without a parent, so the caller must add the row to a layout or widget, which then
    // owns it.
    auto* row = new QHBoxLayout;
    row->addStretch();
    bool first = true;
    for (QPushButton* b : buttons) {
        b->setDefault(first);
        first = false;
        row->addWidget(b);
    }
    return row;
}

} // namespace DialogButtons
