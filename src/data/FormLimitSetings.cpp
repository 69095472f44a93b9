/*
 * Edits the page size and its increment for record paging, keeping both as text under the Options
 * key. The constructor fills the two boxes from those settings, OK runs save() and then accepts,
 * and Cancel leaves the stored values untouched. After an accepted dialog the caller reads the new
 * size from limitValue().
 */
#include "data/FormLimitSetings.h"

#include "data/LimitPager.h"
#include "platform/RegistryHelpers.h"
#include "platform/SettingsKeys.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

TformLimitSetings::TformLimitSetings(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("formLimitSetings"));
    setWindowTitle(tr("Limit settings"));
    auto* layout = new QVBoxLayout(this);
    auto* pages = new QTabWidget(this);
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("tabSetings"));
    auto* form = new QFormLayout(page);
    cxspnLimit = new QSpinBox(page);
    cxspnLimit->setObjectName(QStringLiteral("cxspnLimit"));
    // The range must be set before the stored value is loaded below, because a spin box clamps in
    // setValue(): a value of 10 is shown, and later saved, as 25.
    cxspnLimit->setRange(25, 100000000);
    cxspnLimitInc = new QSpinBox(page);
    cxspnLimitInc->setObjectName(QStringLiteral("cxspnLimitInc"));
    cxspnLimitInc->setRange(25, 100000000);
    cxspnLimitInc->setSingleStep(100);
    form->addRow(tr("Limit value"), cxspnLimit);
    form->addRow(tr("Increment"), cxspnLimitInc);
    pages->addTab(page, tr("Setings"));
    layout->addWidget(pages);

    auto* buttons = new QDialogButtonBox(this);
    btnOk = buttons->addButton(tr("&Ok"), QDialogButtonBox::AcceptRole);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnCancel = buttons->addButton(tr("&Cancel"), QDialogButtonBox::RejectRole);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    layout->addWidget(buttons);
    // Saving comes first, so the new values are already stored when exec() returns to the caller.
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        save();
        accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    cxspnLimit->setValue(TLimitPager::PageSizeFromText(
        ReadUserString(opt::LimitSize, QStringLiteral("100"), OptionsKey)));
    cxspnLimitInc->setValue(TLimitPager::PageSizeFromText(
        ReadUserString(opt::LimitIncrementValue, QStringLiteral("100"), OptionsKey)));
    // The limit steps by the increment, following every change of it.
    cxspnLimit->setSingleStep(cxspnLimitInc->value());
    connect(cxspnLimitInc, &QSpinBox::valueChanged, this,
            [this](int value) { cxspnLimit->setSingleStep(value); });
}

// Reads the box directly, so it also works after exec() has returned, while the dialog object
// still exists.
int TformLimitSetings::limitValue() const { return cxspnLimit->value(); }

void TformLimitSetings::save()
{
    // Written as decimal text, since the constructor reads both values back as strings.
    WriteUserString(opt::LimitSize, QString::number(cxspnLimit->value()), OptionsKey);
    WriteUserString(opt::LimitIncrementValue, QString::number(cxspnLimitInc->value()), OptionsKey);
}
