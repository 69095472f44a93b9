/*
 * Shows the syntax tree of an editor's text and ties it to the cursor. Edits mark the tree dirty
 * and start a timer; Refresh then runs the builder, stores the nodes, and fill makes the items
 * from them. SelectLine goes from cursor line to item and activate from item to cursor line. The
 * items must mirror m_nodes index for index, because SelectLine follows a path of child indexes
 * through them.
 */
#include "editor/SyntaxTreeView.h"

#include <QHeaderView>
#include <QTimer>
#include <Qsci/qsciscintilla.h>

namespace {

constexpr int LineRole = Qt::UserRole;
constexpr int RebuildDelayMs = 400;

// Without a parent the items go to the top level. The order of the nodes is kept, as SelectLine
// relies on it.
void addNodes(QTreeWidgetItem* parent, QTreeWidget* tree, const QList<TSyntaxNode>& nodes)
{
    for (const TSyntaxNode& node : nodes) {
        auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(tree);
        item->setText(0, node.Caption);
        item->setToolTip(0, node.FirstLine == node.LastLine
                                ? QStringLiteral("Line %1").arg(node.FirstLine + 1)
                                : QStringLiteral("Lines %1-%2").arg(node.FirstLine + 1).arg(node.LastLine + 1));
        // The stored line is 0-based as the memo expects, while the tooltip counts from 1.
        item->setData(0, LineRole, node.FirstLine);
        addNodes(item, tree, node.Children);
    }
}

} // namespace

TSyntaxTreeView::TSyntaxTreeView(QsciScintilla* memo, TBuilder builder, QWidget* parent)
    : QTreeWidget(parent)
    , m_memo(memo)
    , m_builder(std::move(builder))
    , m_timer(new QTimer(this))
{
    setObjectName(QStringLiteral("SyntaxTreeView"));
    setColumnCount(1);
    header()->hide();
    setUniformRowHeights(true);
    setExpandsOnDoubleClick(false);
    m_timer->setSingleShot(true);
    m_timer->setInterval(RebuildDelayMs);
    connect(m_timer, &QTimer::timeout, this, &TSyntaxTreeView::Refresh);
    // Each edit starts the timer anew, so the rebuild comes 400 ms after the last one. Until then
    // the tree describes the older text.
    connect(memo, &QsciScintilla::textChanged, this, [this] {
        m_dirty = true;
        m_timer->start();
    });
    connect(memo, &QsciScintilla::cursorPositionChanged, this, [this](int line, int) {
        if (m_sync)
            SelectLine(line);
    });
    connect(this, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) { activate(item); });
    connect(this, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem* item) { activate(item); });
}

void TSyntaxTreeView::SetBuilder(TBuilder builder)
{
    m_builder = std::move(builder);
    m_dirty = true;
    Refresh();
}

void TSyntaxTreeView::Refresh()
{
    // This run covers any waiting edit, so the timer need not fire again.
    m_timer->stop();
    // A tree put away (a PHP page's) is built when it is shown again.
    if (isHidden()) {
        m_dirty = true;
        return;
    }
    m_nodes = m_builder ? m_builder(m_memo->text()) : QList<TSyntaxNode>();
    m_dirty = false;
    fill();
}

void TSyntaxTreeView::showEvent(QShowEvent* event)
{
    QTreeWidget::showEvent(event);
    // Put off until control returns to the event loop, so showing the widget does not wait for the
    // parse.
    if (m_dirty)
        QTimer::singleShot(0, this, &TSyntaxTreeView::Refresh);
}

void TSyntaxTreeView::fill()
{
    setUpdatesEnabled(false);
    clear();
    addNodes(nullptr, this, m_nodes);
    // The statements open, their parts closed.
    for (int i = 0; i < topLevelItemCount(); ++i)
        topLevelItem(i)->setExpanded(true);
    setUpdatesEnabled(true);
    // clear() dropped the selection with the old items, so it is set again from the cursor.
    if (m_sync) {
        int line = 0, index = 0;
        m_memo->getCursorPosition(&line, &index);
        SelectLine(line);
    }
}

void TSyntaxTreeView::SetSynchronize(bool on)
{
    m_sync = on;
    if (!on)
        return;
    // The line is looked up in m_nodes, so a waiting edit is built in first.
    if (m_dirty)
        Refresh();
    int line = 0, index = 0;
    m_memo->getCursorPosition(&line, &index);
    SelectLine(line);
}

void TSyntaxTreeView::SelectLine(int line)
{
    const QList<int> path = SyntaxTree::PathAt(m_nodes, line);
    QTreeWidgetItem* item = nullptr;
    for (int i : path)
        item = item ? item->child(i) : topLevelItem(i);
    // No node holds the line, for instance between two statements, so nothing stays marked.
    if (!item) {
        clearSelection();
        setCurrentItem(nullptr);
        return;
    }
    for (QTreeWidgetItem* p = item->parent(); p; p = p->parent())
        p->setExpanded(true);
    // This emits neither itemClicked nor itemActivated, so following the cursor does not call
    // activate in turn.
    setCurrentItem(item);
    scrollToItem(item);
}

void TSyntaxTreeView::activate(QTreeWidgetItem* item)
{
    if (!item)
        return;
    const int line = item->data(0, LineRole).toInt();
    // With synchronizing on, a moved cursor comes back through SelectLine, which may mark a deeper
    // node on the same line.
    m_memo->setCursorPosition(line, 0);
    m_memo->ensureLineVisible(line);
    m_memo->setFocus();
}
