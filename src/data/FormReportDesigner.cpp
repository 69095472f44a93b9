/*
 * Turns a TReportLayout into controls and back, so that a printout can be adjusted, previewed and
 * printed. The caller passes the rows with setSource() and a layout with setLayout(), then reads
 * the edited result with layoutValue(). Column edits live in the items of the tree: the row order,
 * the check box and the width stored on each item are the state, while m_columns keeps the
 * descriptions the layout came with. Preview and Print build a fresh layout from the controls at
 * each click, so they show changes before OK is pressed.
 */
#include "data/FormReportDesigner.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFontComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Holds the column's index in m_columns as it was in setLayout(). Rows get moved in the tree, so
// the row number alone no longer tells which column an item stands for.
constexpr int IndexRole = Qt::UserRole;
// Holds the width in millimetres as a number, so that layoutValue() need not parse the translated
// and rounded text shown in the cell.
constexpr int WidthRole = Qt::UserRole + 1;

// Makes a box with one decimal place. A value outside min and max is clamped by setValue(), so a
// layout with a 2 pt title shows as 4 pt and is returned as 4 pt.
QDoubleSpinBox* spin(QWidget* parent, const QString& name, double min, double max, double step,
                     const QString& suffix)
{
    auto* s = new QDoubleSpinBox(parent);
    s->setObjectName(name);
    s->setRange(min, max);
    s->setSingleStep(step);
    s->setDecimals(1);
    s->setSuffix(suffix);
    return s;
}

} // namespace

TformReportDesigner::TformReportDesigner(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("formReportDesigner"));
    setWindowTitle(tr("Design report"));
    auto* main = new QVBoxLayout(this);

    // Title and fonts.
    auto* text = new QGroupBox(tr("Title and fonts"), this);
    auto* textForm = new QGridLayout(text);
    edTitle = new QLineEdit(text);
    edTitle->setObjectName(QStringLiteral("edTitle"));
    cbTitleFont = new QFontComboBox(text);
    cbTitleFont->setObjectName(QStringLiteral("cbTitleFont"));
    spTitleSize = spin(text, QStringLiteral("spTitleSize"), 4, 72, 1, tr(" pt"));
    chkTitleBold = new QCheckBox(tr("Bold"), text);
    chkTitleBold->setObjectName(QStringLiteral("chkTitleBold"));
    cbBodyFont = new QFontComboBox(text);
    cbBodyFont->setObjectName(QStringLiteral("cbBodyFont"));
    spBodySize = spin(text, QStringLiteral("spBodySize"), 4, 72, 1, tr(" pt"));
    auto* lblTitle = new QLabel(tr("&Title:"), text);
    lblTitle->setBuddy(edTitle);
    auto* lblTitleFont = new QLabel(tr("Title &font:"), text);
    lblTitleFont->setBuddy(cbTitleFont);
    auto* lblBodyFont = new QLabel(tr("&Rows font:"), text);
    lblBodyFont->setBuddy(cbBodyFont);
    textForm->addWidget(lblTitle, 0, 0);
    textForm->addWidget(edTitle, 0, 1, 1, 3);
    textForm->addWidget(lblTitleFont, 1, 0);
    textForm->addWidget(cbTitleFont, 1, 1);
    textForm->addWidget(spTitleSize, 1, 2);
    textForm->addWidget(chkTitleBold, 1, 3);
    textForm->addWidget(lblBodyFont, 2, 0);
    textForm->addWidget(cbBodyFont, 2, 1);
    textForm->addWidget(spBodySize, 2, 2);
    textForm->setColumnStretch(1, 1);
    main->addWidget(text);

    // Columns: shown or not, order, widths.
    auto* cols = new QGroupBox(tr("Columns"), this);
    auto* colsLayout = new QHBoxLayout(cols);
    lvColumns = new QTreeWidget(cols);
    lvColumns->setObjectName(QStringLiteral("lvColumns"));
    lvColumns->setHeaderLabels({tr("Column"), tr("Width")});
    lvColumns->setRootIsDecorated(false);
    lvColumns->setSelectionMode(QAbstractItemView::SingleSelection);
    // The caption section takes the space left over. Stretching of the last section is turned off
    // so that the width section does not compete for that space.
    lvColumns->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    lvColumns->header()->setStretchLastSection(false);
    colsLayout->addWidget(lvColumns, 1);
    auto* colButtons = new QVBoxLayout;
    btnColumnUp = new QPushButton(tr("Move &up"), cols);
    btnColumnUp->setObjectName(QStringLiteral("btnColumnUp"));
    btnColumnDown = new QPushButton(tr("Move do&wn"), cols);
    btnColumnDown->setObjectName(QStringLiteral("btnColumnDown"));
    spColumnWidth = spin(cols, QStringLiteral("spColumnWidth"), 3, 1000, 1, tr(" mm"));
    auto* lblWidth = new QLabel(tr("W&idth:"), cols);
    lblWidth->setBuddy(spColumnWidth);
    colButtons->addWidget(btnColumnUp);
    colButtons->addWidget(btnColumnDown);
    colButtons->addWidget(lblWidth);
    colButtons->addWidget(spColumnWidth);
    chkFitToPageWidth = new QCheckBox(tr("Fit to page &width"), cols);
    chkFitToPageWidth->setObjectName(QStringLiteral("chkFitToPageWidth"));
    colButtons->addWidget(chkFitToPageWidth);
    colButtons->addStretch();
    colsLayout->addLayout(colButtons);
    main->addWidget(cols, 1);

    // Page: orientation, margins, header and footer.
    auto* pageBox = new QGroupBox(tr("Page"), this);
    auto* pageForm = new QGridLayout(pageBox);
    cbOrientation = new QComboBox(pageBox);
    cbOrientation->setObjectName(QStringLiteral("cbOrientation"));
    // The order matters: setLayout() and layoutValue() both take index 1 for landscape and index 0
    // for portrait.
    cbOrientation->addItems({tr("Portrait"), tr("Landscape")});
    spMarginLeft = spin(pageBox, QStringLiteral("spMarginLeft"), 0, 100, 1, tr(" mm"));
    spMarginTop = spin(pageBox, QStringLiteral("spMarginTop"), 0, 100, 1, tr(" mm"));
    spMarginRight = spin(pageBox, QStringLiteral("spMarginRight"), 0, 100, 1, tr(" mm"));
    spMarginBottom = spin(pageBox, QStringLiteral("spMarginBottom"), 0, 100, 1, tr(" mm"));
    edHeader = new QLineEdit(pageBox);
    edHeader->setObjectName(QStringLiteral("edHeader"));
    edFooter = new QLineEdit(pageBox);
    edFooter->setObjectName(QStringLiteral("edFooter"));
    // The four texts go in through one arg() call, which replaces them in a single pass. With
    // chained calls, a percent sign and digit inside one placeholder could be taken for the next
    // marker.
    const QString placeholders = tr("%1, %2, %3 and %4 are filled in on each page")
                                     .arg(TReportLayout::PagePlaceholder, TReportLayout::PagesPlaceholder,
                                          TReportLayout::DatePlaceholder, TReportLayout::TitlePlaceholder);
    edHeader->setToolTip(placeholders);
    edFooter->setToolTip(placeholders);
    const auto label = [pageBox](const QString& caption, QWidget* buddy) {
        auto* l = new QLabel(caption, pageBox);
        l->setBuddy(buddy);
        return l;
    };
    pageForm->addWidget(label(tr("&Orientation:"), cbOrientation), 0, 0);
    pageForm->addWidget(cbOrientation, 0, 1);
    pageForm->addWidget(label(tr("&Left margin:"), spMarginLeft), 1, 0);
    pageForm->addWidget(spMarginLeft, 1, 1);
    pageForm->addWidget(label(tr("To&p margin:"), spMarginTop), 1, 2);
    pageForm->addWidget(spMarginTop, 1, 3);
    pageForm->addWidget(label(tr("Ri&ght margin:"), spMarginRight), 2, 0);
    pageForm->addWidget(spMarginRight, 2, 1);
    pageForm->addWidget(label(tr("&Bottom margin:"), spMarginBottom), 2, 2);
    pageForm->addWidget(spMarginBottom, 2, 3);
    pageForm->addWidget(label(tr("Page &header:"), edHeader), 3, 0);
    pageForm->addWidget(edHeader, 3, 1, 1, 3);
    pageForm->addWidget(label(tr("Page foote&r:"), edFooter), 4, 0);
    pageForm->addWidget(edFooter, 4, 1, 1, 3);
    pageForm->addWidget(new QLabel(placeholders, pageBox), 5, 1, 1, 3);
    main->addWidget(pageBox);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // ActionRole buttons emit neither accepted nor rejected, so the dialog stays open after a
    // preview or a print and editing can go on.
    btnPreview = buttons->addButton(tr("Pre&view"), QDialogButtonBox::ActionRole);
    btnPreview->setObjectName(QStringLiteral("btnPreview"));
    btnPrint = buttons->addButton(tr("&Print"), QDialogButtonBox::ActionRole);
    btnPrint->setObjectName(QStringLiteral("btnPrint"));
    main->addWidget(buttons);

    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(btnPreview, &QPushButton::clicked, this, [this] { ReportPreview(layoutValue(), m_source, this); });
    connect(btnPrint, &QPushButton::clicked, this, [this] { ReportPrint(layoutValue(), m_source, this); });
    connect(btnColumnUp, &QPushButton::clicked, this, [this] { moveColumn(-1); });
    connect(btnColumnDown, &QPushButton::clicked, this, [this] { moveColumn(1); });
    connect(lvColumns, &QTreeWidget::currentItemChanged, this, [this] { showColumnWidth(); });
    // An edit of the width goes straight to the current item, both as the number layoutValue()
    // reads and as the text in the list. Without a current item there is nothing to write to.
    connect(spColumnWidth, &QDoubleSpinBox::valueChanged, this, [this](double mm) {
        if (QTreeWidgetItem* item = lvColumns->currentItem()) {
            item->setData(1, WidthRole, mm);
            item->setText(1, tr("%1 mm").arg(mm, 0, 'f', 1));
        }
    });
    resize(640, 640);
}

// Replaces whatever the controls showed before, including the column list. Numbers outside the
// range of their box are clamped on the way in, so layoutValue() may return a slightly different
// layout than the one given here.
void TformReportDesigner::setLayout(const TReportLayout& layout)
{
    edTitle->setText(layout.title);
    // An empty family leaves the box on the font it already shows, instead of asking for a font
    // without a name.
    if (!layout.titleFont.family.isEmpty())
        cbTitleFont->setCurrentFont(QFont(layout.titleFont.family));
    spTitleSize->setValue(layout.titleFont.pointSize);
    chkTitleBold->setChecked(layout.titleFont.bold);
    if (!layout.bodyFont.family.isEmpty())
        cbBodyFont->setCurrentFont(QFont(layout.bodyFont.family));
    spBodySize->setValue(layout.bodyFont.pointSize);
    m_columns = layout.columns;
    lvColumns->clear();
    for (int i = 0; i < m_columns.size(); ++i) {
        auto* item = new QTreeWidgetItem(lvColumns, {m_columns[i].caption, QString()});
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(0, m_columns[i].visible ? Qt::Checked : Qt::Unchecked);
        // At this point the item's row and its index in m_columns are the same; they part as soon
        // as moveColumn() is used.
        item->setData(0, IndexRole, i);
        item->setData(1, WidthRole, m_columns[i].widthMm);
        item->setText(1, tr("%1 mm").arg(m_columns[i].widthMm, 0, 'f', 1));
    }
    if (lvColumns->topLevelItemCount() > 0)
        lvColumns->setCurrentItem(lvColumns->topLevelItem(0));
    // Needed for a layout without columns: no item becomes current then, and this call is what
    // disables the width box and the move buttons.
    showColumnWidth();
    cbOrientation->setCurrentIndex(layout.orientation == TReportLayout::Landscape ? 1 : 0);
    spMarginLeft->setValue(layout.marginLeftMm);
    spMarginTop->setValue(layout.marginTopMm);
    spMarginRight->setValue(layout.marginRightMm);
    spMarginBottom->setValue(layout.marginBottomMm);
    edHeader->setText(layout.headerText);
    edFooter->setText(layout.footerText);
    chkFitToPageWidth->setChecked(layout.fitToPageWidth);
}

// Starts from a default TReportLayout and fills in what the controls hold. Columns are collected
// from top to bottom, so the order of the rows becomes the order of the printed columns, and
// hidden columns stay in the list with visible set to false.
TReportLayout TformReportDesigner::layoutValue() const
{
    TReportLayout layout;
    layout.title = edTitle->text();
    layout.titleFont = {cbTitleFont->currentFont().family(), spTitleSize->value(), chkTitleBold->isChecked()};
    // The rows font has no bold check box, so its bold flag is returned as false.
    layout.bodyFont = {cbBodyFont->currentFont().family(), spBodySize->value(), false};
    for (int row = 0; row < lvColumns->topLevelItemCount(); ++row) {
        const QTreeWidgetItem* item = lvColumns->topLevelItem(row);
        // Starts from the original description, so that fields the dialog does not edit are
        // carried over. If A, B, C was reordered to B, A, C, row 0 holds index 1 and yields B. An
        // index out of range would give a default column from value().
        TReportColumn column = m_columns.value(item->data(0, IndexRole).toInt());
        column.visible = item->checkState(0) == Qt::Checked;
        column.widthMm = item->data(1, WidthRole).toDouble();
        layout.columns << column;
    }
    layout.orientation = cbOrientation->currentIndex() == 1 ? TReportLayout::Landscape : TReportLayout::Portrait;
    layout.marginLeftMm = spMarginLeft->value();
    layout.marginTopMm = spMarginTop->value();
    layout.marginRightMm = spMarginRight->value();
    layout.marginBottomMm = spMarginBottom->value();
    layout.headerText = edHeader->text();
    layout.footerText = edFooter->text();
    layout.fitToPageWidth = chkFitToPageWidth->isChecked();
    return layout;
}

// Moves the current column by step rows, -1 for up and 1 for down. A move past either end does
// nothing: with three columns, row 0 with -1 gives -1, and row 2 with 1 gives 3, and both are
// refused.
void TformReportDesigner::moveColumn(int step)
{
    QTreeWidgetItem* item = lvColumns->currentItem();
    if (!item)
        return;
    const int from = lvColumns->indexOfTopLevelItem(item);
    const int to = from + step;
    if (to < 0 || to >= lvColumns->topLevelItemCount())
        return;
    // Taking the item out does not delete it, and its data and check state go along. The target
    // index needs no correction after the removal: moving B down in A, B, C leaves A, C, and
    // inserting at 2 gives A, C, B.
    lvColumns->takeTopLevelItem(from);
    lvColumns->insertTopLevelItem(to, item);
    // Taking the item out moved the current row elsewhere, so it is made current again; repeated
    // clicks then keep moving the same column.
    lvColumns->setCurrentItem(item);
}

void TformReportDesigner::showColumnWidth()
{
    const QTreeWidgetItem* item = lvColumns->currentItem();
    spColumnWidth->setEnabled(item != nullptr);
    btnColumnUp->setEnabled(item != nullptr);
    btnColumnDown->setEnabled(item != nullptr);
    if (item) {
        // Without the blocker, setValue() would run the valueChanged handler and write the box's
        // rounded value back to the item. Merely selecting a column of 25.44 mm would then change
        // it to 25.4 mm.
        const QSignalBlocker block(spColumnWidth);
        spColumnWidth->setValue(item->data(1, WidthRole).toDouble());
    }
}
