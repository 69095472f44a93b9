#pragma once
// The syntax tree view beside an editor's memo: the nodes a builder finds in the memo's text,
// rebuilt a moment after the text changes; a click moves the caret to the node's line, and
// with "Synchronize Tree" on the tree follows the caret.
#include "editor/SyntaxTree.h"

#include <QTreeWidget>
#include <functional>

class QTimer;
class QsciScintilla;

class TSyntaxTreeView : public QTreeWidget {
    Q_OBJECT
public:
    using TBuilder = std::function<QList<TSyntaxNode>(const QString& text)>;

    TSyntaxTreeView(QsciScintilla* memo, TBuilder builder, QWidget* parent = nullptr);

    /// How the tree is read from the text (null: an empty tree); rebuilds it.
    void SetBuilder(TBuilder builder);
    /// Rebuilds the tree from the memo's text now (a hidden tree waits until it is shown).
    void Refresh();
    const QList<TSyntaxNode>& Nodes() const { return m_nodes; }

    /// "Synchronize Tree": the node holding the caret's line stays selected.
    bool Synchronize() const { return m_sync; }
    void SetSynchronize(bool on);
    /// Selects (and shows) the innermost node holding the 0-based line; none when no node does.
    void SelectLine(int line);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void fill();
    void activate(QTreeWidgetItem* item);

    QsciScintilla* m_memo;
    TBuilder m_builder;
    QList<TSyntaxNode> m_nodes;
    QTimer* m_timer;
    bool m_dirty = true;
    bool m_sync = false;
};
