/*
 * Builds the options dialog from the table of definitions in TOptionsStore: a tree of pages on the
 * left, a stack of panels on the right. BuildPage places the groups, BuildGroup lays out their
 * options, and BuildControl makes each control and files it in FControls under its index in the
 * definitions. ShowValues and CurrentValues use that index to move values between the controls and
 * a TOptionValues. OK validates and saves them, while a change of skin is applied to the parent
 * window at once.
 */
#include "app/FormOptions.h"

#include "platform/GridFont.h"
#include "platform/IconTable.h"
#include "session/ErrorReport.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QPixmap>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyle>
#include <QStyleFactory>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Item data of a tree node: the index of its page in paAlign.
constexpr int PageRole = Qt::UserRole;

// Where a group stands on its page, and in how many columns it lays out its check boxes.
struct GroupPlace {
    int page;
    const char* group;
    int row, column, columnSpan, checkColumns;
};

// The group text, "&" included, must equal the group of the definitions, because BuildGroup
// selects by it. An option whose page and group have no entry here gets no control. The numbers
// after the name are row, column, column span and check box columns.
constexpr GroupPlace GroupPlaces[] = {
    {0, "Others", 0, 0, 1, 1},        {0, "Database", 0, 1, 1, 1},      {0, "Directory", 1, 0, 2, 1},
    {0, "Encoding", 2, 0, 2, 1},      {1, "User Objects", 1, 0, 1, 2},  {2, "&Options", 0, 0, 2, 2},
    {2, "&Font", 1, 0, 1, 1},         {2, "Limit", 1, 1, 1, 1},         {3, "General", 0, 0, 2, 1},
    {3, "SQL tree", 1, 0, 1, 1},      {3, "Database tree", 1, 1, 1, 1},
};

// The look of each "Skin menu" item: the desktop's own style at 1 (the default), else the Qt
// style of that name.
QStyle* skinStyle(int skinType, bool& ok)
{
    ok = true;
    if (skinType == 1)
        return nullptr;
    // Styles are made once per skin and shared, because QWidget::setStyle does not take ownership;
    // the application object owns them. A failed creation is not stored, so it is tried again next
    // time.
    static QHash<int, QStyle*> styles;
    if (QStyle* style = styles.value(skinType))
        return style;
    const QString name = TOptionsStore::SkinNames().value(skinType);
    QStyle* style = name.isEmpty() ? nullptr : QStyleFactory::create(name);
    if (!style) {
        ok = false;
        return nullptr;
    }
    style->setParent(qApp);
    styles.insert(skinType, style);
    return style;
}

} // namespace

TforOptions::TforOptions(QWidget* parent, std::function<QString()> serverBaseDir)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("forOptions"));
    setWindowTitle(QStringLiteral("Options"));
    // The folder dialog sits behind a replaceable function, so a caller can supply another way of
    // choosing; PickFolder goes through it.
    ChooseFolder = [this](const QString& caption, const QString& start) {
        return QFileDialog::getExistingDirectory(this, caption, start);
    };

    tvOptions = new QTreeWidget(this);
    tvOptions->setObjectName(QStringLiteral("tvOptions"));
    tvOptions->setHeaderHidden(true);
    tvOptions->setRootIsDecorated(false);
    tvOptions->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tvOptions->setFixedWidth(150);
    const QStringList pages = TOptionsStore::PageNames();
    paAlign = new QStackedWidget(this);
    paAlign->setObjectName(QStringLiteral("paAlign"));
    // Nodes and panels are added in the same order, so the number stored in a node is also its
    // panel's index in the stack.
    for (int page = 0; page < pages.size(); ++page) {
        auto* node = new QTreeWidgetItem(tvOptions, {pages.at(page)});
        QIcon icon = TIconTable::Icon(TOptionsStore::PageImage(page));
        if (icon.isNull()) {
            // Keeps the node's text in line with the nodes that have a picture.
            QPixmap blank(16, 16);
            blank.fill(Qt::transparent);
            icon = QIcon(blank);
        }
        node->setIcon(0, icon);
        node->setData(0, PageRole, page);
        paAlign->addWidget(BuildPage(page));
    }

    auto* buttons = new QDialogButtonBox(this);
    butOK = buttons->addButton(QStringLiteral("&OK"), QDialogButtonBox::AcceptRole);
    butOK->setObjectName(QStringLiteral("butOK"));
    butOK->setDefault(true);
    butCancel = buttons->addButton(QStringLiteral("&Cancel"), QDialogButtonBox::RejectRole);
    butCancel->setObjectName(QStringLiteral("butCancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &TforOptions::butOKClick);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* body = new QHBoxLayout;
    body->addWidget(tvOptions);
    body->addWidget(paAlign, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(body, 1);
    layout->addWidget(buttons);

    FValues = TOptionsStore::Load();
    try {
        // Runs before ShowValues so that a folder it fills in appears in the controls.
        // `serverBaseDir` is passed on for it to use.
        TOptionsStore::ApplyMysqlBinRule(FValues, serverBaseDir);
    } catch (const std::exception&) {
        // The session has reported the failure; the folder stays empty.
    }
    ShowValues(FValues);
    // Connected only after ShowValues, or showing the stored skin would already apply it to the
    // parent window.
    connect(coboSkinStyle, &QComboBox::currentIndexChanged, this, &TforOptions::coboSkinStyleChange);

    connect(tvOptions, &QTreeWidget::currentItemChanged, this, &TforOptions::tvOptionsChange);
    tvOptions->expandAll();
    // Selected after the connection above, so that tvOptionsChange also handles the first page.
    tvOptions->setCurrentItem(tvOptions->topLevelItem(0));
    // Sets a least width of 760 and keeps the hinted height: a hint of 600 by 480 opens at 760 by
    // 480.
    resize(sizeHint().expandedTo(QSize(760, 0)));
}

QWidget* TforOptions::BuildPage(int page)
{
    auto* panel = new QWidget;
    panel->setObjectName(QStringLiteral("paPage%1").arg(page));
    auto* outer = new QVBoxLayout(panel);
    outer->setContentsMargins(0, 0, 0, 0);
    if (page == 1) {
        auto* text = new QLabel(TOptionsStore::StartingText(), panel);
        text->setObjectName(QStringLiteral("lbStarting"));
        outer->addWidget(text);
    }
    auto* grid = new QGridLayout;
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    outer->addLayout(grid);
    // Takes up the spare height, so the groups stay together at the top of the page.
    outer->addStretch(1);
    for (const GroupPlace& place : GroupPlaces) {
        if (place.page != page)
            continue;
        QWidget* box = BuildGroup(page, QString::fromUtf8(place.group), place.checkColumns);
        grid->addWidget(box, place.row, place.column, 1, place.columnSpan, Qt::AlignTop);
    }
    return panel;
}

// Lays out the group's options in definition order on a grid with columns for label, control and
// picker. `row` is the next row to fill, and `column` is above 0 only while a row of check boxes
// is partly filled.
QWidget* TforOptions::BuildGroup(int page, const QString& group, int checkColumns)
{
    auto* box = new QGroupBox(group);
    auto* grid = new QGridLayout(box);
    int row = 0;
    int column = 0;
    const QList<TOptionDef>& defs = TOptionsStore::Definitions();
    for (int i = 0; i < defs.size(); ++i) {
        const TOptionDef& def = defs.at(i);
        if (def.page != page || def.group != group)
            continue;
        QWidget* control = BuildControl(i, box);
        if (def.kind == TOptionKind::Check) {
            // One column of check boxes spans the label, control and picker columns.
            if (checkColumns == 1)
                grid->addWidget(control, row++, 0, 1, 3);
            else
                grid->addWidget(control, row, column);
            // With two columns, three check boxes land at (0,0), (0,1) and (1,0). With one column
            // the first test fails, so `column` stays 0 and the row was already advanced above.
            if (checkColumns > 1 && ++column == checkColumns) {
                column = 0;
                ++row;
            }
            continue;
        }
        // A labelled control never shares a row with check boxes: after those three check boxes it
        // starts at row 2.
        if (column != 0) {
            column = 0;
            ++row;
        }
        auto* label = new QLabel(def.caption, box);
        // The buddy lets a shortcut letter in the caption move the focus to the control.
        label->setBuddy(control);
        label->setHidden(def.hidden);
        grid->addWidget(label, row, 0);
        // Without a picker button the control also takes the third column.
        grid->addWidget(control, row, 1, 1, def.picker.isEmpty() ? 2 : 1);
        if (!def.picker.isEmpty()) {
            auto* picker = new QToolButton(box);
            picker->setObjectName(def.picker);
            picker->setText(QStringLiteral("..."));
            picker->setToolTip(QStringLiteral("Choose the folder"));
            // The index is captured by value and must still mean the same definition when the
            // button is clicked, so the order of the definitions may not change while the dialog
            // lives.
            connect(picker, &QToolButton::clicked, this, [this, i] { PickFolder(i); });
            grid->addWidget(picker, row, 2);
            if (def.picker == QLatin1String("rxdiedDir"))
                rxdiedDir = picker;
            else if (def.picker == QLatin1String("rxdiedProject"))
                rxdiedProject = picker;
            else if (def.picker == QLatin1String("rxdiedBackUp"))
                rxdiedBackUp = picker;
            else
                deditcertificates = picker;
        }
        ++row;
    }
    if (column != 0)
        ++row;
    // With one check box column only the control column stretches, and labels keep their natural
    // width; with two, both columns stretch alike.
    for (int c = checkColumns == 1 ? 1 : 0; c < qMax(2, checkColumns); ++c)
        grid->setColumnStretch(c, 1);
    if (page == 2 && group == QLatin1String("&Font")) {
        // A label of its own; the value "Row Size" belongs to the results grid.
        auto* rowSize = new QLabel(TOptionsStore::RowSizeLabel(), box);
        rowSize->setObjectName(QStringLiteral("lbRowSize"));
        grid->addWidget(rowSize, row, 0);
    }
    return box;
}

QWidget* TforOptions::BuildControl(int index, QWidget* parent)
{
    const TOptionDef& def = TOptionsStore::Definitions().at(index);
    QWidget* control = nullptr;
    switch (def.kind) {
    case TOptionKind::Check:
        control = new QCheckBox(def.caption, parent);
        break;
    case TOptionKind::Edit:
    case TOptionKind::Folder: {
        auto* edit = new QLineEdit(parent);
        // A length of 0 or less keeps the default limit of the line edit.
        if (def.maxLength > 0)
            edit->setMaxLength(def.maxLength);
        // A folder cannot be typed; it changes through PickFolder or ShowValues.
        edit->setReadOnly(def.kind == TOptionKind::Folder);
        control = edit;
        break;
    }
    case TOptionKind::ChoiceText:
    case TOptionKind::ChoicePosition: {
        auto* combo = new QComboBox(parent);
        // The display texts are used only when they match the items one to one. Either way the
        // position in the list is the same, and that position is what gets stored.
        combo->addItems(def.shown.size() == def.items.size() ? def.shown : def.items);
        control = combo;
        break;
    }
    case TOptionKind::FontFamily: {
        // The desktop's own font first, then every family installed; each item carries what
        // is stored for it.
        auto* combo = new QComboBox(parent);
        combo->addItem(QStringLiteral("Desktop default (%1)")
                           .arg(QFontDatabase::systemFont(QFontDatabase::GeneralFont).family()),
                       GridFont::StoredFor(QString()));
        for (const QString& family : QFontDatabase::families())
            combo->addItem(family, GridFont::StoredFor(family));
        control = combo;
        break;
    }
    }
    control->setObjectName(def.control);
    // A hidden control is still created and registered, so its value passes through ShowValues and
    // CurrentValues like the others.
    control->setHidden(def.hidden);
    FControls.insert(index, control);
    // The static casts are not checked at run time: the definition with this control name must be
    // of a kind that makes the widget named in the cast.
    if (def.control == QLatin1String("coboSkinStyle"))
        coboSkinStyle = static_cast<QComboBox*>(control);
    else if (def.control == QLatin1String("edMysqlDir"))
        edMysqlDir = static_cast<QLineEdit*>(control);
    else if (def.control == QLatin1String("edProjects"))
        edProjects = static_cast<QLineEdit*>(control);
    else if (def.control == QLatin1String("edBackups"))
        edBackups = static_cast<QLineEdit*>(control);
    else if (def.control == QLatin1String("edcertificates"))
        edcertificates = static_cast<QLineEdit*>(control);
    return control;
}

// Returns the list position for a stored font, adding an item when needed. A second call with the
// same value finds the added item, so it is not added twice.
int TforOptions::FontItem(QComboBox* combo, const QString& stored)
{
    int item = combo->findData(stored);
    if (item < 0) {
        // A family this desktop lacks stays chosen, so that OK keeps it.
        const QString family = GridFont::FamilyOf(stored);
        if (family.isEmpty())
            return 0;  // a position older versions ignored: the desktop's own font
        // Position 1 is right below the desktop default. The insertion shifts the items after it,
        // which is why fonts are read back by item data and not by position.
        combo->insertItem(1, QStringLiteral("%1 (not installed)").arg(family), stored);
        item = 1;
    }
    return item;
}

// Null when no control was built for that definition.
QWidget* TforOptions::Control(const QString& key, const QString& name) const
{
    return FControls.value(TOptionsStore::IndexOf(key, name));
}

// The widget's class decides which field of the value is used: `checked`, `text` or `index`. The
// font list is a combo box that goes by `text`. `values` must hold an entry for each index in
// FControls.
void TforOptions::ShowValues(const TOptionValues& values)
{
    for (auto it = FControls.cbegin(); it != FControls.cend(); ++it) {
        const TOptionValue& v = values.values.at(it.key());
        if (auto* check = qobject_cast<QCheckBox*>(it.value()))
            check->setChecked(v.checked);
        else if (auto* edit = qobject_cast<QLineEdit*>(it.value()))
            edit->setText(v.text);
        else if (auto* combo = qobject_cast<QComboBox*>(it.value()))
            combo->setCurrentIndex(TOptionsStore::Definitions().at(it.key()).kind == TOptionKind::FontFamily
                                       ? FontItem(combo, v.text)
                                       : v.index);
    }
}

TOptionValues TforOptions::CurrentValues() const
{
    // Starts from the loaded values, so options without a control, and fields a control does not
    // use, keep what they had.
    TOptionValues values = FValues;
    for (auto it = FControls.cbegin(); it != FControls.cend(); ++it) {
        TOptionValue& v = values.values[it.key()];
        if (auto* check = qobject_cast<QCheckBox*>(it.value()))
            v.checked = check->isChecked();
        else if (auto* edit = qobject_cast<QLineEdit*>(it.value()))
            v.text = edit->text();
        else if (auto* combo = qobject_cast<QComboBox*>(it.value())) {
            if (TOptionsStore::Definitions().at(it.key()).kind == TOptionKind::FontFamily)
                v.text = combo->currentData().toString();
            else
                v.index = combo->currentIndex();
        }
    }
    return values;
}

void TforOptions::tvOptionsChange()
{
    const QTreeWidgetItem* node = tvOptions->currentItem();
    // The tree can report that no item is current; the page shown then stays.
    if (!node)
        return;
    const int page = node->data(0, PageRole).toInt();
    if (page >= 0 && page < paAlign->count())
        paAlign->setCurrentIndex(page);
}

void TforOptions::butOKClick()
{
    const TOptionValues values = CurrentValues();
    const QStringList errors = TOptionsStore::Validate(values);
    // On an error nothing is saved and the dialog stays open with the input intact; the messages
    // appear in one report, one per line.
    if (!errors.isEmpty()) {
        ShowErrorReport(errors.join(QLatin1Char('\n')));
        return;
    }
    TOptionsStore::Save(values);
    accept();
}

void TforOptions::coboSkinStyleChange(int index)
{
    // The position in the list is used as the skin number. An index of -1 means that nothing is
    // selected.
    if (index >= 0)
        ApplySkin(parentWidget(), index);
}

void TforOptions::PickFolder(int index)
{
    const TOptionDef& def = TOptionsStore::Definitions().at(index);
    auto* edit = static_cast<QLineEdit*>(FControls.value(index));
    const QString chosen = ChooseFolder ? ChooseFolder(def.caption, edit->text()) : QString();
    // A cancelled folder dialog returns an empty string, which leaves the old folder in place.
    if (!chosen.isEmpty())
        edit->setText(chosen);
}

// Gives the window's menu bars, menus and tool bars the style of a skin and leaves its other
// widgets alone. Without a window there is nothing to do and the result is true. A skin that
// cannot be made is reported before any widget has changed.
bool TforOptions::ApplySkin(QWidget* window, int skinType)
{
    if (!window)
        return true;
    bool ok = false;
    QStyle* style = skinStyle(skinType, ok);
    if (!ok) {
        ShowErrorReport(QStringLiteral("The skin %1 cannot be applied.").arg(skinType));
        return false;
    }
    QList<QWidget*> targets;
    for (QMenuBar* bar : window->findChildren<QMenuBar*>())
        targets << bar;
    for (QMenu* menu : window->findChildren<QMenu*>())
        targets << menu;
    for (QToolBar* bar : window->findChildren<QToolBar*>())
        targets << bar;
    for (QWidget* target : std::as_const(targets)) {
        target->setStyle(style);
        // A style set on a widget does not pass to its children, so the buttons inside a tool bar
        // need it set as well. A null style, from skin 1, undoes an earlier choice in the same
        // way.
        for (QWidget* child : target->findChildren<QWidget*>())
            child->setStyle(style);
    }
    return true;
}
