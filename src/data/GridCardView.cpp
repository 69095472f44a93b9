/*
 * Shows the table view's current row as a form with one line edit per model column and writes
 * changed fields back through the model. The table view holds the current position: the buttons
 * move its current index, and its selection and model signals bring the card up to date through
 * showRow(). showRow() and rebuild() call each other, and this ends because rebuild() leaves one
 * field per column. The view needs its model before setSource() is called, since the connections
 * are made to the selection model and model it has at that moment.
 */
#include "data/GridCardView.h"

#include "data/FrameData.h"
#include "data/GridModel.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScrollArea>
#include <QStyle>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <memory>

TGridCardView::TGridCardView(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    auto* bar = new QHBoxLayout;
    auto* prior = new QToolButton(this);
    prior->setObjectName(QStringLiteral("btnCardPrior"));
    prior->setIcon(style()->standardIcon(QStyle::SP_ArrowUp));
    auto* next = new QToolButton(this);
    next->setObjectName(QStringLiteral("btnCardNext"));
    next->setIcon(style()->standardIcon(QStyle::SP_ArrowDown));
    m_position = new QLabel(this);
    m_position->setObjectName(QStringLiteral("lblCardPosition"));
    bar->addWidget(prior);
    bar->addWidget(next);
    bar->addWidget(m_position, 1);
    layout->addLayout(bar);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    // Created without a parent because the scroll area takes ownership in setWidget(). The form
    // layout is installed first, as QScrollArea needs the layout in place to show and size its
    // widget.
    m_fields = new QWidget;
    m_form = new QFormLayout(m_fields);
    scroll->setWidget(m_fields);
    layout->addWidget(scroll, 1);
    connect(prior, &QToolButton::clicked, this, [this] { move(-1); });
    connect(next, &QToolButton::clicked, this, [this] { move(1); });
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) { popup(this, pos); });
    m_fields->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_fields, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) { popup(m_fields, pos); });
}

QStringList TGridCardView::PopupActionNames()
{
    return {QStringLiteral("actcopycell"),     QStringLiteral("actpastecell"),   QStringLiteral("actClearCell"),
            QStringLiteral("-"),               QStringLiteral("Quick export>"),  QStringLiteral("actExpExcel"),
            QStringLiteral("actExpHTML"),      QStringLiteral("actExpXML"),      QStringLiteral("actExpText"),
            QStringLiteral("<"),               QStringLiteral("-"),              QStringLiteral("actadvFilter"),
            QStringLiteral("actRestoreColumns"), QStringLiteral("-"),            QStringLiteral("actViewReport")};
}

// Climbs the parent chain to the nearest TframeData and offers that frame's own actions, so their
// state and handlers are shared with the grid. "in" is the menu being filled: "Quick export>"
// makes it a new submenu titled "Quick export", the four export names land there, and "<" returns
// it to the top menu.
QMenu* TGridCardView::CreatePopupMenu()
{
    TframeData* frame = nullptr;
    for (QWidget* w = parentWidget(); w && !frame; w = w->parentWidget())
        frame = qobject_cast<TframeData*>(w);
    if (!frame)
        return nullptr;
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("popCxCardView"));
    QMenu* in = menu;
    for (const QString& name : PopupActionNames()) {
        if (name == QLatin1String("-")) {
            in->addSeparator();
        } else if (name.endsWith(QLatin1Char('>'))) {
            in = menu->addMenu(name.chopped(1));
        } else if (name == QLatin1String("<")) {
            // A submenu whose items are all hidden goes too.
            const QList<QAction*> items = in->actions();
            // none_of is also true for an empty list, so a submenu for which the frame had no
            // action at all is hidden as well.
            if (std::none_of(items.begin(), items.end(), [](QAction* a) { return a->isVisible(); }))
                in->menuAction()->setVisible(false);
            in = menu;
        } else if (QAction* a = frame->action(name)) {
            // Adding an action to a menu does not transfer ownership, so deleting the menu leaves
            // the frame's actions alive.
            in->addAction(a);
        }
    }
    return menu;
}

void TGridCardView::popup(QWidget* at, const QPoint& pos)
{
    // The cell commands act on the field that has the focus: the one clicked on.
    if (QWidget* clicked = at->childAt(pos); clicked && m_edits.contains(qobject_cast<QLineEdit*>(clicked)))
        clicked->setFocus(Qt::MouseFocusReason);
    // The menu is built for each click and deleted once exec() returns, although it also has this
    // card as its parent.
    std::unique_ptr<QMenu> menu(CreatePopupMenu());
    if (menu)
        menu->exec(at->mapToGlobal(pos));
}

void TGridCardView::setSource(QTableView* view)
{
    m_view = view;
    // While the card is hidden these signals are ignored, so it can hold an old row until
    // rebuild() runs or a later signal arrives with the card visible.
    connect(view->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] {
        if (isVisible())
            showRow();
    });
    // A change to the row shown (a posted edit, a refusal put back) shows again; rows arriving
    // elsewhere leave a field being typed in alone.
    connect(view->model(), &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex& topLeft, const QModelIndex& bottomRight) {
                const int row = currentRow();
                if (isVisible() && row >= topLeft.row() && row <= bottomRight.row())
                    showRow();
            });
}

// Runs when a field finishes editing, which also happens when the focus merely leaves it. The
// modified flag tells typing from passing through: setText() in showRow() clears it, so an
// untouched NULL field is not written back as an empty string.
void TGridCardView::commit(int col)
{
    if (!m_view || !m_view->model() || col >= m_edits.size() || !m_edits[col]->isModified())
        return;
    const QModelIndex index = m_view->model()->index(currentRow(), col);
    // Written as a grid cell is: at once for a stored row (the frame reports a refusal), kept
    // until the post for a new one. What the row holds afterwards is shown again.
    m_view->model()->setData(index, m_edits[col]->text(), Qt::EditRole);
    // Needed even if setData() emitted dataChanged: a refused value may cause no signal, and the
    // typed text would then stay in the field.
    showRow();
}

// The view may have no current index although rows exist; the first row then stands in. With 5
// rows and no current index the result is 0, with no rows it is -1. Callers must have checked the
// view and its model.
int TGridCardView::currentRow() const
{
    const int row = m_view->currentIndex().row();
    return row < 0 && m_view->model()->rowCount() > 0 ? 0 : row;
}

void TGridCardView::rebuild()
{
    // removeRow() deletes the caption and the line edit too, so the pointers in m_edits dangle
    // until the clear() below. Nothing may read the list in between.
    while (m_form->rowCount() > 0)
        m_form->removeRow(0);
    m_edits.clear();
    if (!m_view || !m_view->model())
        return;
    QAbstractItemModel* model = m_view->model();
    for (int col = 0; col < model->columnCount(); ++col) {
        auto* edit = new QLineEdit(m_fields);
        edit->setReadOnly(true);
        edit->setObjectName(QStringLiteral("card_") + QString::number(col));
        // The captured column number stays right because the fields are recreated whenever
        // showRow() finds a different column count.
        connect(edit, &QLineEdit::editingFinished, this, [this, col] { commit(col); });
        // The card's menu, not the text field's own.
        edit->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(edit, &QWidget::customContextMenuRequested, this, [this, edit](const QPoint& pos) {
            // popup() looks for a field among the children of the widget it is given, and here
            // that widget is the field itself, so the focus is set beforehand.
            edit->setFocus(Qt::MouseFocusReason);
            popup(edit, pos);
        });
        m_form->addRow(model->headerData(col, Qt::Horizontal, Qt::DisplayRole).toString(), edit);
        m_edits << edit;
    }
    showRow();
}

void TGridCardView::showRow()
{
    if (!m_view || !m_view->model())
        return;
    QAbstractItemModel* model = m_view->model();
    // A changed column count makes the fields useless for this result. rebuild() ends by calling
    // back here with the counts equal.
    if (m_edits.size() != model->columnCount()) {
        rebuild();
        return;
    }
    const int row = currentRow();
    for (int col = 0; col < m_edits.size(); ++col) {
        // An editable value is shown as it is edited; a NULL as an empty field that says so.
        const QModelIndex index = model->index(row, col);
        const bool editable = row >= 0 && (model->flags(index) & Qt::ItemIsEditable);
        const bool null = row >= 0 && index.data(TGridModel::IsNullRole).toBool();
        QLineEdit* edit = m_edits[col];
        edit->setReadOnly(!editable);
        edit->setPlaceholderText(null ? index.data().toString() : QString());
        // An editable field gets the edit text, a read-only one the display text. For NULL, an
        // editable field stays empty with the display text as its placeholder, so that text can't
        // be written back as a value; a read-only field shows it as ordinary text.
        edit->setText(row < 0 || (null && editable) ? QString()
                      : editable                    ? index.data(Qt::EditRole).toString()
                                                    : index.data().toString());
    }
    m_position->setText(row >= 0 ? tr("Record %1 / %2").arg(row + 1).arg(model->rowCount()) : QString());
}

void TGridCardView::move(int delta)
{
    if (!m_view || !m_view->model())
        return;
    QAbstractItemModel* model = m_view->model();
    // Without a current index the step starts from row 0, so "next" goes to row 1.
    int row = qMax(0, m_view->currentIndex().row()) + delta;
    if (row >= model->rowCount() && model->canFetchMore(QModelIndex()))
        model->fetchMore(QModelIndex());
    // Keeps the target within the rows the model has now. On row 99 of 100, "next" asks for row
    // 100; if fetchMore() has added nothing by this point, the card stays on row 99.
    row = qBound(0, row, model->rowCount() - 1);
    const int col = qMax(0, m_view->currentIndex().column());
    m_view->setCurrentIndex(model->index(row, col));
    // Setting the same row again emits no currentRowChanged, so the card is refreshed here in any
    // case.
    showRow();
}
