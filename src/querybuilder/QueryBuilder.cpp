/*
 * Lets the user put a query together from a metadata tree, a diagram of boxes and link lines, and
 * a column grid, all of them views of one Query tree held by the builder. Tree, diagram and grid
 * change that tree through current(), the part shown in the selected tab; most edits end in
 * changed(), which rebuilds the diagram, resets the grid and emits SQLUpdated. Boxes, lines and
 * grid rows hold just an index into the current part, so they are recreated after a change instead
 * of being adjusted. Columns and foreign keys arrive later from the MetadataProvider and are
 * merged in by onColumnsLoaded.
 */
#include "querybuilder/QueryBuilder.h"

#include "driver/MyConnection.h"
#include "querybuilder/SqlReader.h"
#include "querybuilder/SqlWriter.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDrag>
#include <QDragEnterEvent>
#include <QGraphicsObject>
#include <QGraphicsPathItem>
#include <QGraphicsScene>
#include <QGraphicsSceneContextMenuEvent>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsView>
#include <QHeaderView>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QSplitter>
#include <QStyle>
#include <QTabBar>
#include <QTableView>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace qb {

namespace {
// Private drag format between the tree and the diagram: one object per line, database and name
// separated by a tab. mimeData writes it and DiagramView::dropEvent reads it, so the two must
// change together.
const QString ObjectMime = QStringLiteral("application/x-tessaly-qb-object");
constexpr int BoxWidth = 120;
constexpr int HeaderHeight = 20;
constexpr int RowHeight = 18;
// Counts column rows without the leading "*" row, so a box shows at most 13 rows; the wheel
// scrolls the rest.
constexpr int MaxVisibleRows = 12;

QString key(const QString& db, const QString& name)
{
    // Lowered so that "Sakila.Actor" and "sakila.actor" share one cache entry. Callers put in the
    // default database for an empty one before they build a key.
    return db.toLower() + QLatin1Char('.') + name.toLower();
}
} // namespace

// --- the metadata tree (drags objects onto the diagram) ------------------------------------------

class MetaTreeWidget : public QTreeWidget {
public:
    using QTreeWidget::QTreeWidget;

protected:
    QMimeData* mimeData(const QList<QTreeWidgetItem*>& items) const override
    {
        // Role UserRole holds the database and UserRole + 1 is 1 for tables and views. Folders
        // have no such value and procedures have 0, so both drop out here even when they are part
        // of the selection.
        QStringList lines;
        for (QTreeWidgetItem* i : items)
            if (i->data(0, Qt::UserRole + 1).toInt() > 0)
                lines << i->data(0, Qt::UserRole).toString() + QLatin1Char('\t') + i->text(0);
        auto* mime = new QMimeData;
        mime->setData(ObjectMime, lines.join(QLatin1Char('\n')).toUtf8());
        return mime;
    }
    QStringList mimeTypes() const override { return {ObjectMime}; }
};

// --- the diagram --------------------------------------------------------------------------------

class DiagramView : public QGraphicsView {
public:
    DiagramView(QGraphicsScene* scene, TacQueryBuilder* builder) : QGraphicsView(scene), m_builder(builder)
    {
        setAcceptDrops(true);
    }

protected:
    void dragEnterEvent(QDragEnterEvent* e) override
    {
        if (e->mimeData()->hasFormat(ObjectMime))
            e->acceptProposedAction();
    }
    void dragMoveEvent(QDragMoveEvent* e) override
    {
        // The move has to be accepted as well as the enter: QGraphicsView would pass it to the
        // scene's items, and none of them takes drops.
        if (e->mimeData()->hasFormat(ObjectMime))
            e->acceptProposedAction();
    }
    void dropEvent(QDropEvent* e) override
    {
        const QStringList lines = QString::fromUtf8(e->mimeData()->data(ObjectMime)).split(QLatin1Char('\n'));
        // The drop point is in view coordinates and sources store scene coordinates. Several
        // objects dropped at once are set 20 units apart in both directions so that their boxes
        // don't cover each other exactly.
        QPointF pos = mapToScene(e->position().toPoint());
        for (const QString& l : lines) {
            const int tab = l.indexOf(QLatin1Char('\t'));
            // Splitting empty data still gives one empty line, which has no tab and is skipped
            // here.
            if (tab < 0)
                continue;
            m_builder->addObject(l.left(tab), l.mid(tab + 1), pos);
            pos += QPointF(20, 20);
        }
        e->acceptProposedAction();
    }
    void contextMenuEvent(QContextMenuEvent* e) override
    {
        // Over a box or a line the event goes on to that item's own menu; the builder's menu is
        // for the empty canvas.
        if (itemAt(e->pos())) {
            QGraphicsView::contextMenuEvent(e);
            return;
        }
        QMenu menu(this);
        menu.addAction(QStringLiteral("Add object..."), m_builder, [b = m_builder] { b->showAddObjectList(); });
        menu.addAction(QStringLiteral("Add union part"), m_builder, [b = m_builder] { b->addUnionPart(); });
        menu.exec(e->globalPos());
    }

private:
    TacQueryBuilder* m_builder;
};

// Draws one source of the current part and turns mouse actions on its rows into builder calls. The
// header moves the box; a click on a row ticks the column, and a drag from a row to another box
// links two columns. The source is looked up by index at each use, so a box must not outlive a
// change to the list of sources.
class ObjectBox : public QGraphicsObject {
public:
    ObjectBox(TacQueryBuilder* builder, int index) : m_builder(builder), m_index(index)
    {
        setFlags(ItemIsMovable | ItemIsSelectable | ItemSendsGeometryChanges);
    }
    int index() const { return m_index; }
    const Source& source() const { return m_builder->current().sources[size_t(m_index)]; }
    int rows() const { return qMin(int(source().columns.size()) + 1, MaxVisibleRows + 1); }
    // The height follows the number of columns. No geometry notice is needed when that number
    // changes, because the diagram is then rebuilt with new boxes.
    QRectF boundingRect() const override { return QRectF(0, 0, BoxWidth, HeaderHeight + rows() * RowHeight + 2); }
    /// The column row under a point in item coordinates: "*" for the first row, "" for none.
    QString columnAt(QPointF p) const
    {
        // With y = 60 and m_scroll = 3, (60 - 20) / 18 gives row 2, which is columns[2 - 1 + 3],
        // the fifth column. The header needs its own test: y = 10 gives -0.55, which int() turns
        // into 0, and that would pass for the "*" row.
        const int row = int((p.y() - HeaderHeight) / RowHeight);
        if (p.y() < HeaderHeight || row < 0 || row >= rows())
            return QString();
        return row == 0 ? QStringLiteral("*") : source().columns.value(row - 1 + m_scroll);
    }
    /// The scene point where links attach to a column's row (left or right edge).
    QPointF anchor(const QString& column, bool rightSide) const
    {
        // Columns scrolled out of sight attach to the nearest visible edge. With 30 columns and no
        // scrolling, index 20 would be row 21 and is held at row 12; an index above the visible
        // range ends at row 0, as does an unknown column. Index 5 unscrolled is row 6, so y = 20 +
        // 108 + 9 = 137.
        int row = 0;
        const int i = source().columns.indexOf(column);
        if (i >= 0)
            row = qBound(0, i - m_scroll + 1, rows() - 1);
        const qreal y = HeaderHeight + row * RowHeight + RowHeight / 2.0;
        return mapToScene(QPointF(rightSide ? BoxWidth : 0, y));
    }
    void paint(QPainter* p, const QStyleOptionGraphicsItem*, QWidget*) override
    {
        const Source& s = source();
        const QRectF r = boundingRect();
        p->setPen(isSelected() ? QPen(Qt::blue, 2) : QPen(Qt::darkGray));
        p->setBrush(Qt::white);
        p->drawRect(r.adjusted(0, 0, -1, -1));
        p->fillRect(QRectF(1, 1, BoxWidth - 2, HeaderHeight - 1), QColor(0xd8, 0xe4, 0xf0));
        QString title = s.derived >= 0 ? QStringLiteral("(derived)") : s.name;
        if (!s.alias.isEmpty())
            title += QStringLiteral(" ") + s.alias;
        p->setPen(Qt::black);
        p->drawText(QRectF(4, 0, BoxWidth - 8, HeaderHeight), Qt::AlignVCenter | Qt::AlignLeft,
                    p->fontMetrics().elidedText(title, Qt::ElideRight, BoxWidth - 8));
        const Query& q = m_builder->current();
        for (int row = 0; row < rows(); ++row) {
            const QString column = row == 0 ? QStringLiteral("*") : s.columns.value(row - 1 + m_scroll);
            const qreal y = HeaderHeight + row * RowHeight;
            // The tick is not stored in the box. It shows whether the part's column list has this
            // column with its output flag on, so edits in the grid show up here after the rebuild.
            const int c = q.findColumn(m_index, column);
            const bool checked = c >= 0 && q.columns[size_t(c)].output;
            const QRectF box(4, y + 4, 10, 10);
            p->setPen(Qt::black);
            p->setBrush(Qt::white);
            p->drawRect(box);
            if (checked) {
                p->drawLine(box.topLeft() + QPointF(2, 5), box.topLeft() + QPointF(4, 8));
                p->drawLine(box.topLeft() + QPointF(4, 8), box.topLeft() + QPointF(8, 2));
            }
            p->drawText(QRectF(18, y, BoxWidth - 22, RowHeight), Qt::AlignVCenter | Qt::AlignLeft,
                        p->fontMetrics().elidedText(column, Qt::ElideRight, BoxWidth - 22));
        }
    }

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent* e) override
    {
        m_dragColumn.clear();
        // The left button on the rows is taken here without calling the base class, which would
        // start moving the box. An empty m_dragColumn afterwards tells the move and release
        // handlers to use the base behaviour.
        if (e->button() == Qt::LeftButton && e->pos().y() >= HeaderHeight) {
            m_dragColumn = columnAt(e->pos());
            m_pressAt = e->pos();
            e->accept();
            return;
        }
        QGraphicsObject::mousePressEvent(e);
    }
    void mouseMoveEvent(QGraphicsSceneMouseEvent* e) override
    {
        if (m_dragColumn.isEmpty()) {
            QGraphicsObject::mouseMoveEvent(e);
            return;
        }
        // A line follows the mouse while a column is dragged towards another one.
        if (!m_dragLine) {
            // The line is created at the first move, so a plain click never makes one. It belongs
            // to the scene while shown and is deleted when the button is released.
            m_dragLine = new QGraphicsLineItem;
            m_dragLine->setPen(QPen(Qt::darkGray, 1, Qt::DashLine));
            scene()->addItem(m_dragLine);
        }
        m_dragLine->setLine(QLineF(mapToScene(m_pressAt), e->scenePos()));
    }
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* e) override
    {
        if (m_dragColumn.isEmpty()) {
            QGraphicsObject::mouseReleaseEvent(e);
            return;
        }
        const QString column = m_dragColumn;
        // Cleared before anything else, so the gesture is over whichever way this method returns.
        // Deleting the line is harmless after a click, when the pointer is null.
        m_dragColumn.clear();
        delete m_dragLine;
        m_dragLine = nullptr;
        // A click ticks the column; a drag onto another object's column links the two.
        for (QGraphicsItem* item : scene()->items(e->scenePos())) {
            // The scene lists the topmost item first, so the first box found is the one the user
            // sees. Link lines are passed over, and a release on empty canvas does nothing.
            auto* other = dynamic_cast<ObjectBox*>(item);
            if (!other)
                continue;
            // The diagram is rebuilt by the change: it runs after this event is done.
            TacQueryBuilder* b = m_builder;
            const int self = m_index;
            if (other == this) {
                // Up to 4 units of movement still count as a click. A longer drag that ends in the
                // same box changes nothing.
                if (QLineF(m_pressAt, e->pos()).length() < 4) {
                    const int row = b->current().findColumn(self, column);
                    // A column missing from the grid, or present without output (used for sorting,
                    // say), gets switched on; one with output gets switched off.
                    const bool on = row < 0 || !b->current().columns[size_t(row)].output;
                    QMetaObject::invokeMethod(b, [b, self, column, on] { b->setColumnChecked(self, column, on); },
                                              Qt::QueuedConnection);
                }
                return;
            }
            // The "*" row stands for all columns and cannot be joined, so a drag that starts or
            // ends there makes no link.
            const QString target = other->columnAt(other->mapFromScene(e->scenePos()));
            const int otherIndex = other->index();
            if (!target.isEmpty() && target != QLatin1String("*") && column != QLatin1String("*"))
                QMetaObject::invokeMethod(b, [b, self, column, otherIndex, target] {
                    b->linkColumns(self, column, otherIndex, target);
                }, Qt::QueuedConnection);
            return;
        }
    }
    void wheelEvent(QGraphicsSceneWheelEvent* e) override
    {
        // The last position still fills the box: with 20 columns the limit is 8, so scrolling down
        // from 6 stops at 8 and not at 9. Links are drawn again because their rows have moved.
        const int max = qMax(0, int(source().columns.size()) - MaxVisibleRows);
        m_scroll = qBound(0, m_scroll + (e->delta() < 0 ? 3 : -3), max);
        update();
        m_builder->updateLinks();
    }
    void contextMenuEvent(QGraphicsSceneContextMenuEvent* e) override
    {
        QMenu menu;
        QAction* del = menu.addAction(QStringLiteral("Delete"));
        // The index is copied into the queued call, since the box is deleted by the rebuild that
        // removeObject causes.
        if (menu.exec(e->screenPos()) == del)
            QMetaObject::invokeMethod(m_builder, [b = m_builder, i = m_index] { b->removeObject(i); }, Qt::QueuedConnection);
    }
    QVariant itemChange(GraphicsItemChange change, const QVariant& value) override
    {
        // Sent because of ItemSendsGeometryChanges in the constructor. The place is stored in the
        // source, from where rebuildDiagram takes it for the next box; otherwise a moved box would
        // jump back at the next edit.
        if (change == ItemPositionHasChanged) {
            m_builder->current().sources[size_t(m_index)].pos = pos();
            m_builder->updateLinks();
        }
        return QGraphicsObject::itemChange(change, value);
    }

private:
    TacQueryBuilder* m_builder;
    int m_index;
    // Index of the first column shown below the "*" row, which does not scroll itself. A rebuild
    // makes new boxes, so the value starts at 0 again.
    int m_scroll = 0;
    // Name of the column pressed on; empty when no column gesture is under way.
    QString m_dragColumn;
    QPointF m_pressAt;
    QGraphicsLineItem* m_dragLine = nullptr;
};

// Draws one link of the current part between two boxes and offers its join kinds in a menu. The
// path is not updated by itself: the builder calls refresh() after boxes move, scroll or are
// rebuilt, or when the link style changes.
class LinkLine : public QGraphicsPathItem {
public:
    LinkLine(TacQueryBuilder* builder, int index) : m_builder(builder), m_index(index)
    {
        // Below the boxes, which stay at 0, so that a line crossing a box does not take its
        // clicks.
        setZValue(-1);
        setAcceptHoverEvents(true);
    }
    void refresh(const QList<ObjectBox*>& boxes, LinkStyle style)
    {
        const Link& l = m_builder->current().links[size_t(m_index)];
        if (l.left >= boxes.size() || l.right >= boxes.size())
            return;
        ObjectBox* a = boxes[l.left];
        ObjectBox* b = boxes[l.right];
        // The line leaves from the edges that face each other. With a at x = 20 and b at x = 190
        // it runs from 140 over 152 and 178 to 190; with the boxes swapped, dx is -12 and the same
        // points are passed the other way round.
        const bool aLeftOfB = a->scenePos().x() <= b->scenePos().x();
        const QPointF p1 = a->anchor(l.leftColumn, aLeftOfB);
        const QPointF p2 = b->anchor(l.rightColumn, !aLeftOfB);
        const qreal dx = aLeftOfB ? 12 : -12;
        QPainterPath path(p1);
        if (style == LinkStyle::Simple) {
            path.lineTo(p2);
        } else {
            path.lineTo(p1 + QPointF(dx, 0));
            path.lineTo(p2 - QPointF(dx, 0));
            path.lineTo(p2);
        }
        // Outer links show which side keeps all its rows.
        const auto mark = [&](QPointF at, bool keep) {
            // In this style both ends get a circle, radius 4 on the side that keeps its rows and 2
            // on the other. The other styles put a 6 by 6 square on the keeping side alone, so an
            // inner join has no mark.
            if (style == LinkStyle::EnterpriseManager)
                path.addEllipse(at, keep ? 4 : 2, keep ? 4 : 2);
            else if (keep)
                path.addRect(QRectF(at - QPointF(3, 3), QSizeF(6, 6)));
        };
        mark(p1, l.kind == JoinKind::Left);
        mark(p2, l.kind == JoinKind::Right);
        setPath(path);
        setPen(QPen(l.kind == JoinKind::Inner ? Qt::black : Qt::darkBlue, style == LinkStyle::Access ? 2 : 1));
        setToolTip(l.kind == JoinKind::Inner ? QStringLiteral("Inner join")
                                             : l.kind == JoinKind::Left ? QStringLiteral("Left outer join")
                                                                        : QStringLiteral("Right outer join"));
    }
    QPainterPath shape() const override
    {
        QPainterPathStroker s;
        s.setWidth(8);
        return s.createStroke(path());
    }

protected:
    void contextMenuEvent(QGraphicsSceneContextMenuEvent* e) override
    {
        QMenu menu;
        // The reference is read before the menu opens and not afterwards: exec() runs an event
        // loop in which loaded columns can change the links. After it only the copied index is
        // used.
        const Link& l = m_builder->current().links[size_t(m_index)];
        QAction* inner = menu.addAction(QStringLiteral("Inner join"));
        QAction* left = menu.addAction(QStringLiteral("Left outer join"));
        QAction* right = menu.addAction(QStringLiteral("Right outer join"));
        for (QAction* a : {inner, left, right})
            a->setCheckable(true);
        (l.kind == JoinKind::Inner ? inner : l.kind == JoinKind::Left ? left : right)->setChecked(true);
        menu.addSeparator();
        QAction* remove = menu.addAction(QStringLiteral("Remove link"));
        QAction* chosen = menu.exec(e->screenPos());
        TacQueryBuilder* b = m_builder;
        const int i = m_index;
        if (!chosen)
            return;
        // Acted on after the menu: the line itself is rebuilt.
        if (chosen == remove)
            QMetaObject::invokeMethod(b, [b, i] { b->removeLink(i); }, Qt::QueuedConnection);
        else {
            const JoinKind k = chosen == inner ? JoinKind::Inner : chosen == left ? JoinKind::Left : JoinKind::Right;
            QMetaObject::invokeMethod(b, [b, i, k] { b->setLinkKind(i, k); }, Qt::QueuedConnection);
        }
    }

private:
    TacQueryBuilder* m_builder;
    int m_index;
};

// --- the column grid ----------------------------------------------------------------------------

class ColumnGridModel : public QAbstractTableModel {
public:
    // The values are the grid's column numbers and index the header names. Criteria has to stay
    // last, because each column from there on is one more alternative condition.
    enum Col { Output, Expression, Aggregate, Alias, SortType_, SortOrder, Grouping, Criteria };
    explicit ColumnGridModel(TacQueryBuilder* b) : QAbstractTableModel(b), m_b(b) {}
    void reset()
    {
        // A bare reset makes the view read everything again. It stands in for row and column
        // signals, since the query is often changed outside the model.
        beginResetModel();
        endResetModel();
    }
    int rowCount(const QModelIndex& parent = {}) const override
    {
        // One row more than there are columns: typing an expression into the empty last row adds a
        // column.
        return parent.isValid() ? 0 : int(m_b->current().columns.size()) + 1;
    }
    int columnCount(const QModelIndex& parent = {}) const override
    {
        // Leaves one free criteria column after those in use: for criteriaRows() = 2 the count is
        // 7 + 2 + 1 = 10, with sections 7 and 8 for the conditions and 9 empty.
        return parent.isValid() ? 0 : Criteria + m_b->current().criteriaRows() + 1;
    }
    QVariant headerData(int section, Qt::Orientation o, int role) const override
    {
        if (o != Qt::Horizontal || role != Qt::DisplayRole)
            return QAbstractTableModel::headerData(section, o, role);
        static const char* names[] = {"Output", "Expression", "Aggregate", "Alias", "Sort Type", "Sort Order",
                                      "Grouping", "Criteria"};
        return section <= Criteria ? QString::fromLatin1(names[section]) : QStringLiteral("Or...");
    }
    Qt::ItemFlags flags(const QModelIndex& i) const override
    {
        Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
        // These two cells are check boxes and not text. The empty last row gets none, as there is
        // no column yet to hold the flag.
        if (i.column() == Output || i.column() == Grouping)
            return f | (i.row() < int(m_b->current().columns.size()) ? Qt::ItemIsUserCheckable : Qt::NoItemFlags);
        return f | Qt::ItemIsEditable;
    }
    QVariant data(const QModelIndex& i, int role) const override
    {
        const Query& q = m_b->current();
        if (i.row() >= int(q.columns.size()))
            return {};
        const Column& c = q.columns[size_t(i.row())];
        if (role == Qt::CheckStateRole) {
            if (i.column() == Output)
                return c.output ? Qt::Checked : Qt::Unchecked;
            if (i.column() == Grouping)
                return c.grouping ? Qt::Checked : Qt::Unchecked;
            return {};
        }
        if (role != Qt::DisplayRole && role != Qt::EditRole)
            return {};
        switch (i.column()) {
        case Expression:
            // The text is made by the writer under the current syntax and is not the stored field.
            // setData relies on this when it compares an edit with the same text.
            return SqlWriter(m_b->syntax()).columnExpression(q, c);
        case Aggregate:
            return c.aggregate;
        case Alias:
            return c.alias;
        case SortType_:
            return c.sort == SortType::Asc ? QStringLiteral("Ascending")
                                           : c.sort == SortType::Desc ? QStringLiteral("Descending") : QString();
        case SortOrder:
            // An order of 0 means no number was given and shows as blank, as does the order of a
            // column that is not sorted.
            return c.sort == SortType::None || c.sortOrder == 0 ? QVariant() : QVariant(c.sortOrder);
        default:
            break;
        }
        // Rows have criteria lists of different lengths; value() gives an empty text past the end
        // of a shorter one.
        if (i.column() >= Criteria)
            return c.criteria.value(i.column() - Criteria);
        return {};
    }
    bool setData(const QModelIndex& i, const QVariant& v, int role) override
    {
        Query& q = m_b->current();
        // In the extra row only a non-empty expression is accepted. It becomes a free expression
        // that belongs to no object of the diagram.
        if (i.row() == int(q.columns.size())) {
            if (i.column() != Expression || v.toString().trimmed().isEmpty())
                return false;
            Column c;
            c.expression = v.toString().trimmed();
            q.columns.push_back(c);
            m_b->changed();
            return true;
        }
        Column& c = q.columns[size_t(i.row())];
        const QString t = v.toString().trimmed();
        if (role == Qt::CheckStateRole) {
            const bool on = v.toInt() == Qt::Checked;
            (i.column() == Output ? c.output : c.grouping) = on;
        } else {
            switch (i.column()) {
            case Expression:
                // Clearing the expression removes the whole column. The erase leaves c referring
                // to a removed or shifted element, so nothing after the switch may use it.
                if (t.isEmpty())
                    q.columns.erase(q.columns.begin() + i.row());
                else if (t != SqlWriter(m_b->syntax()).columnExpression(q, c)) {
                    c.source = -1;
                    c.field.clear();
                    c.expression = t;
                }
                break;
            case Aggregate: {
                const QString a = t.toUpper();
                // Names not in the list are refused before anything is stored, and the cell keeps
                // its old value.
                if (!aggregateFunctions().contains(a))
                    return false;
                c.aggregate = a;
                break;
            }
            case Alias:
                c.alias = t;
                break;
            case SortType_:
                // Any text starting with "d" in either case means descending, any other text
                // ascending, and an empty one no sorting.
                c.sort = t.isEmpty() ? SortType::None
                                     : t.startsWith(QLatin1Char('d'), Qt::CaseInsensitive) ? SortType::Desc : SortType::Asc;
                break;
            case SortOrder:
                // Text that is no number reads as 0 and negative numbers are raised to 0, which
                // the grid shows as blank.
                c.sortOrder = qMax(0, t.toInt());
                break;
            default:
                if (i.column() >= Criteria) {
                    const int r = i.column() - Criteria;
                    // The list is filled up to the edited place and empty entries are then cut off
                    // its end. Typing into the third condition of an empty list stores two blanks
                    // and the text; clearing it again removes all three, so unused grid columns go
                    // away.
                    while (c.criteria.size() <= r)
                        c.criteria << QString();
                    c.criteria[r] = t;
                    while (!c.criteria.isEmpty() && c.criteria.last().isEmpty())
                        c.criteria.removeLast();
                }
                break;
            }
        }
        // Rebuilds the diagram and resets this model, which takes the place of dataChanged. The
        // caller's index is no longer valid after that.
        m_b->changed();
        return true;
    }

private:
    TacQueryBuilder* m_b;
};

// --- the builder --------------------------------------------------------------------------------

TacQueryBuilder::TacQueryBuilder(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("acQueryBuilder"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* split = new QSplitter(Qt::Horizontal, this);
    layout->addWidget(split);

    MetadataTree = new MetaTreeWidget(split);
    MetadataTree->setObjectName(QStringLiteral("MetadataTree"));
    MetadataTree->setHeaderHidden(true);
    MetadataTree->setDragEnabled(true);
    MetadataTree->setSelectionMode(QAbstractItemView::ExtendedSelection);
    connect(MetadataTree, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) {
        // Same test as for dragging: folders and procedures carry no positive marker and are
        // ignored.
        if (item && item->data(0, Qt::UserRole + 1).toInt() > 0)
            addObject(item->data(0, Qt::UserRole).toString(), item->text(0));
    });

    StructureTree = new QTreeWidget(split);
    StructureTree->setObjectName(QStringLiteral("StructureTree"));
    StructureTree->setHeaderHidden(true);
    StructureTree->hide();

    auto* right = new QSplitter(Qt::Vertical, split);
    auto* top = new QWidget(right);
    auto* topLayout = new QVBoxLayout(top);
    topLayout->setContentsMargins(0, 0, 0, 0);
    topLayout->setSpacing(0);
    m_tabs = new QTabBar(top);
    m_tabs->setObjectName(QStringLiteral("QueryParts"));
    topLayout->addWidget(m_tabs);
    m_scene = new QGraphicsScene(this);
    m_view = new DiagramView(m_scene, this);
    m_view->setObjectName(QStringLiteral("Diagram"));
    m_view->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    topLayout->addWidget(m_view);
    m_grid = new QTableView(right);
    m_grid->setObjectName(QStringLiteral("ColumnGrid"));
    m_model = new ColumnGridModel(this);
    m_grid->setModel(m_model);
    m_grid->verticalHeader()->setDefaultSectionSize(m_grid->fontMetrics().height() + 6);
    right->setStretchFactor(0, 3);
    right->setStretchFactor(1, 2);
    right->setSizes({320, 160});
    split->setSizes({200, 160, 800});
    split->setStretchFactor(2, 1);
    connect(m_tabs, &QTabBar::currentChanged, this, [this](int i) {
        // Code that changes the tabs sets m_updating, so this reacts to the user's clicks alone.
        // Qt reports -1 when the last tab goes.
        if (!m_updating && i >= 0)
            setCurrentPart(i);
    });
    // Both calls need the tabs, scene and view made above, so they come last.
    rebuildTabs();
    applyLook();
}

TacQueryBuilder::~TacQueryBuilder() = default;

void TacQueryBuilder::setConnection(TMyConnection* session)
{
    // Waits until the old provider's queued reads are done. Answers it had posted but not yet
    // delivered vanish with it, so data of the old session cannot arrive afterwards. A null
    // session just leaves the builder without a provider.
    delete m_provider;
    m_provider = nullptr;
    if (!session)
        return;
    m_provider = new MetadataProvider(*session, this);
    // A default set earlier is kept; the session's database fills in only for an empty one.
    if (m_defaultDatabase.isEmpty())
        m_defaultDatabase = session->Database();
    connect(m_provider, &MetadataProvider::objectsLoaded, this, [this](int generation, const QList<MetaObject>& objects) {
        // Answers to an older request are dropped: if request 5 follows 4, the result of 4 is
        // ignored and loading goes on until 5 arrives.
        if (generation != m_generation)
            return;
        m_loading = false;
        setMetadataObjects(objects);
        emit metadataLoaded();
    });
    connect(m_provider, &MetadataProvider::columnsLoaded, this, &TacQueryBuilder::onColumnsLoaded);
    connect(m_provider, &MetadataProvider::failed, this, [this](const QString& message) {
        m_loading = false;
        emit metadataFailed(message);
    });
}

void TacQueryBuilder::refreshMetadata(const MetaRequest& request)
{
    // Raised even without a provider, so an answer still under way no longer fits and is ignored.
    ++m_generation;
    if (!m_provider)
        return;
    m_loading = true;
    m_provider->requestObjects(m_generation, request);
}

void TacQueryBuilder::clearMetadata()
{
    // Without the new number a read already under way would fill the tree again after it was
    // emptied. The query is left alone, and its sources keep the column lists they have.
    ++m_generation;
    m_objects.clear();
    m_columns.clear();
    m_keys.clear();
    MetadataTree->clear();
}

void TacQueryBuilder::setMetadataObjects(const QList<MetaObject>& objects)
{
    m_objects = objects;
    fillTree();
}

void TacQueryBuilder::cacheColumns(const QString& database, const QString& name, const QStringList& columns)
{
    m_columns.insert(key(database.isEmpty() ? m_defaultDatabase : database, name), columns);
}

void TacQueryBuilder::fillTree()
{
    MetadataTree->setUpdatesEnabled(false);
    MetadataTree->clear();
    QList<MetaObject> objects = m_objects;
    // Sorted by kind, then by name without regard to case, then by database, so equal names in two
    // databases have a fixed order. The sort works on a copy; m_objects keeps the order it came
    // in.
    std::sort(objects.begin(), objects.end(), [](const MetaObject& a, const MetaObject& b) {
        if (a.kind != b.kind)
            return int(a.kind) < int(b.kind);
        const int c = a.name.compare(b.name, Qt::CaseInsensitive);
        return c != 0 ? c < 0 : a.database < b.database;
    });
    static const QString typeNames[] = {QStringLiteral("Tables"), QStringLiteral("Views"), QStringLiteral("Procedures")};
    enum Level { Db, Type };
    // Folder levels from the outside in. There is no schema level here, so the groupings that name
    // a schema fall together with those that do not.
    QList<Level> levels;
    switch (m_options.grouping) {
    case TreeGrouping::None:
        break;
    case TreeGrouping::Database:
    case TreeGrouping::DatabaseSchema:
        levels = {Db};
        break;
    case TreeGrouping::Type:
        levels = {Type};
        break;
    case TreeGrouping::DatabaseType:
    case TreeGrouping::DatabaseSchemaType:
    case TreeGrouping::DatabaseTypeSchema:
        levels = {Db, Type};
        break;
    case TreeGrouping::TypeDatabase:
    case TreeGrouping::TypeDatabaseSchema:
        levels = {Type, Db};
        break;
    }
    QHash<QString, QTreeWidgetItem*> groups;
    const QIcon tableIcon = style()->standardIcon(QStyle::SP_FileIcon);
    const QIcon viewIcon = style()->standardIcon(QStyle::SP_FileDialogDetailedView);
    const QIcon folderIcon = style()->standardIcon(QStyle::SP_DirIcon);
    QList<QTreeWidgetItem*> roots;
    for (const MetaObject& o : objects) {
        QTreeWidgetItem* parent = nullptr;
        QString path;
        for (Level l : levels) {
            const QString label = l == Db ? o.database : typeNames[int(o.kind)];
            path += QLatin1Char('/') + label;
            // Folders are found by their full path, such as "/Tables/sakila", so a database can
            // have one folder under each type. The reference points into the hash and may go stale
            // at the next insertion, which is why the pointer is copied to parent before the next
            // level.
            QTreeWidgetItem*& g = groups[path];
            if (!g) {
                g = new QTreeWidgetItem(QStringList{label});
                g->setIcon(0, folderIcon);
                g->setFlags(Qt::ItemIsEnabled);
                if (parent)
                    parent->addChild(g);
                else
                    roots << g;
            }
            parent = g;
        }
        auto* item = new QTreeWidgetItem(QStringList{o.name});
        item->setData(0, Qt::UserRole, o.database);
        // 1 marks what can be added to a query. Procedures get 0, and below they also lose the
        // flags for selecting and dragging.
        item->setData(0, Qt::UserRole + 1, o.kind == ObjectKind::Procedure ? 0 : 1);
        item->setIcon(0, o.kind == ObjectKind::View ? viewIcon : tableIcon);
        item->setToolTip(0, o.database + QLatin1Char('.') + o.name);
        if (o.kind == ObjectKind::Procedure)
            item->setFlags(Qt::ItemIsEnabled);
        if (parent)
            parent->addChild(item);
        else
            roots << item;
    }
    // Database groups of the database+type orders sort by name.
    std::stable_sort(roots.begin(), roots.end(), [&](QTreeWidgetItem* a, QTreeWidgetItem* b) {
        // Folders appear in the order their first object was met: aaa in world would put world
        // before sakila, whose first table is actor. Database folders on the outer level are
        // therefore sorted by name; for other orders no pair compares as less, and the stable sort
        // leaves them as they are.
        return !levels.isEmpty() && levels.first() == Db ? a->text(0).compare(b->text(0), Qt::CaseInsensitive) < 0 : false;
    });
    MetadataTree->addTopLevelItems(roots);
    if (m_options.schemaAutoexpand)
        MetadataTree->expandToDepth(2);
    MetadataTree->setUpdatesEnabled(true);
}

Query* TacQueryBuilder::part(int index)
{
    // Parts are numbered like the tabs: the main query, then the unions, then the main query's
    // subqueries. With two unions and one subquery, 1 and 2 are the unions and 3 the subquery;
    // anything outside falls back to the main query, so the result is never null. The pointer
    // leads into a list and can go stale when that list grows.
    if (index <= 0)
        return &m_query;
    if (index <= int(m_query.unions.size()))
        return &m_query.unions[size_t(index - 1)];
    const int d = index - 1 - int(m_query.unions.size());
    if (d < int(m_query.subqueries.size()))
        return &m_query.subqueries[size_t(d)];
    return &m_query;
}

Query& TacQueryBuilder::current()
{
    // Looked up anew at each call, so callers should not keep the reference across a change of
    // part or an added union.
    return *part(m_part);
}

QString TacQueryBuilder::SQL() const
{
    // Writes the complete query with all its parts, whichever tab is open.
    return SqlWriter(m_syntax).write(m_query);
}

bool TacQueryBuilder::setSQL(const QString& sql, QString* error)
{
    Query q;
    const bool ok = sql.trimmed().isEmpty() || SqlReader(m_syntax).read(sql, q, error);
    // A text that cannot be read leaves an empty query, not the previous one. Blank text is a
    // success and gives an empty query too. SQLUpdated is not emitted here, as the text came from
    // the caller.
    m_query = ok ? q : Query();
    // Objects read from a text get the columns known for them and a place of their own.
    std::vector<Query*> all{&m_query};
    // Walks unions and subqueries at all depths by adding them to the list being read. The loop
    // uses an index because push_back can move the list's storage; the Query objects themselves
    // stay where they are.
    for (size_t i = 0; i < all.size(); ++i) {
        Query* p = all[i];
        for (Query& u : p->unions)
            all.push_back(&u);
        for (Query& s : p->subqueries)
            all.push_back(&s);
        for (size_t k = 0; k < p->sources.size(); ++k) {
            Source& s = p->sources[k];
            // Five boxes to a row: the eighth source, k = 7, goes to column 2 and row 1, at (360,
            // 220). The step of 170 leaves 50 units between boxes 120 wide.
            s.pos = QPointF(20 + 170 * qreal(k % 5), 20 + 200 * qreal(k / 5));
            if (s.derived >= 0)
                continue;
            const QString db = s.database.isEmpty() ? m_defaultDatabase : s.database;
            // Unknown columns are asked for and come in later through onColumnsLoaded; until then
            // the box shows just its "*" row.
            if (m_columns.contains(key(db, s.name)))
                s.columns = m_columns.value(key(db, s.name));
            else if (m_provider)
                m_provider->requestColumns(db, s.name);
        }
    }
    m_part = 0;
    rebuildTabs();
    rebuildDiagram();
    return ok;
}

void TacQueryBuilder::setSyntax(const SqlSyntax& syntax)
{
    m_syntax = syntax;
    // The grid's expressions are written under the syntax, so its cells have to be read again.
    m_model->reset();
}

void TacQueryBuilder::setOptions(const BuilderOptions& options)
{
    // Stored first, since all the calls below read m_options and not the argument.
    m_options = options;
    applyLook();
    fillTree();
    updateLinks();
    rebuildStructure();
}

void TacQueryBuilder::applyLook()
{
    switch (m_options.background) {
    case Background::White:
        m_scene->setBackgroundBrush(Qt::white);
        break;
    case Background::LightGray:
        m_scene->setBackgroundBrush(QColor(0xe0, 0xe0, 0xe0));
        break;
    case Background::DarkGray:
        m_scene->setBackgroundBrush(QColor(0x80, 0x80, 0x80));
        break;
    }
    switch (m_options.border) {
    case BorderStyle::ThreeD:
        m_view->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
        break;
    case BorderStyle::Flat:
        m_view->setFrameStyle(QFrame::Box | QFrame::Plain);
        m_view->setLineWidth(1);
        break;
    case BorderStyle::UltraFlat:
        m_view->setFrameStyle(QFrame::HLine | QFrame::Plain);
        break;
    case BorderStyle::None:
        m_view->setFrameStyle(QFrame::NoFrame);
        break;
    }
}

void TacQueryBuilder::setStructureTreeVisible(bool on)
{
    // Shown before it is filled, because rebuildStructure does nothing while the tree is hidden.
    // Updates missed in the meantime are made up for by this one call.
    StructureTree->setVisible(on);
    if (on)
        rebuildStructure();
}

bool TacQueryBuilder::structureTreeVisible() const
{
    // Asks whether the tree was hidden on purpose. isVisible() would also say no while the window
    // around it is not on screen yet.
    return !StructureTree->isHidden();
}

void TacQueryBuilder::changed()
{
    // Deletes all boxes and lines, so code inside one of them must queue its call to the builder.
    // Listeners of the signal find the diagram already up to date.
    rebuildDiagram();
    emit SQLUpdated();
}

int TacQueryBuilder::addObject(const QString& database, const QString& name, QPointF pos)
{
    Query& q = current();
    // Objects of the default database are stored without its name. The cache and the provider need
    // the full name, so that is kept apart in full.
    const QString db = database.compare(m_defaultDatabase, Qt::CaseInsensitive) == 0 ? QString() : database;
    const QString full = database.isEmpty() ? m_defaultDatabase : database;
    const int index = q.addSource(db, name, m_columns.value(key(full, name)));
    Source& s = q.sources[size_t(index)];
    // A negative x means no place was given and picks the next slot of the same five-column layout
    // setSQL uses.
    s.pos = pos.x() >= 0 ? pos : QPointF(20 + 170 * qreal(index % 5), 20 + 200 * qreal(index / 5));
    if (!m_columns.contains(key(full, name)) && m_provider) {
        // The mark tells onColumnsLoaded that this object was added by hand, so links are proposed
        // once its keys are known. With columns already cached, that is done at once from the keys
        // read so far.
        m_proposeFor.insert(key(full, name));
        m_provider->requestColumns(full, name);
    } else
        proposeLinks(index);
    changed();
    return index;
}

void TacQueryBuilder::removeObject(int index)
{
    current().removeSource(index);
    // Removing a derived table can shorten the row of tabs. rebuildTabs then puts m_part back to 0
    // if it is past the end, which has to happen before changed() draws the current part.
    rebuildTabs();
    changed();
}

void TacQueryBuilder::setColumnChecked(int object, const QString& column, bool checked)
{
    current().setColumnChecked(object, column, checked);
    changed();
}

int TacQueryBuilder::linkColumns(int leftObject, const QString& leftColumn, int rightObject, const QString& rightColumn)
{
    // A new link starts as an inner join; the line's menu changes the kind later.
    const int i = current().addLink({leftObject, leftColumn, rightObject, rightColumn, JoinKind::Inner});
    changed();
    return i;
}

void TacQueryBuilder::setLinkKind(int link, JoinKind kind)
{
    // The line's menu queues this call, so the links may be different by the time it runs. An
    // index that no longer exists is ignored.
    if (link < 0 || link >= int(current().links.size()))
        return;
    current().links[size_t(link)].kind = kind;
    changed();
}

void TacQueryBuilder::removeLink(int link)
{
    if (link < 0 || link >= int(current().links.size()))
        return;
    current().links.erase(current().links.begin() + link);
    changed();
}

void TacQueryBuilder::setCurrentPart(int p)
{
    m_part = p;
    // After a click the tab is already current and this is skipped. For calls from code, the flag
    // stops the tab's signal from coming back here and building the diagram twice.
    if (m_tabs->currentIndex() != p) {
        m_updating = true;
        m_tabs->setCurrentIndex(p);
        m_updating = false;
    }
    rebuildDiagram();
}

void TacQueryBuilder::addUnionPart()
{
    m_query.unions.push_back(Query());
    // One flag per union at the same index, so the two lists have to grow together.
    m_query.unionAll << false;
    rebuildTabs();
    // The new union's part number equals the count of unions, 1 for the first. Its tab must exist
    // before it is selected. setCurrentPart redraws but emits nothing, hence the signal
    // afterwards.
    setCurrentPart(int(m_query.unions.size()));
    emit SQLUpdated();
}

void TacQueryBuilder::showAddObjectList()
{
    QDialog dialog(this);
    dialog.setWindowTitle(QStringLiteral("Add object"));
    auto* layout = new QVBoxLayout(&dialog);
    auto* list = new QListWidget(&dialog);
    list->setObjectName(QStringLiteral("AddObjectList"));
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    switch (m_options.objectListStyle) {
    case ObjectListStyle::Icon:
        list->setViewMode(QListView::IconMode);
        list->setIconSize(QSize(32, 32));
        list->setGridSize(QSize(110, 60));
        break;
    case ObjectListStyle::SmallIcon:
        list->setViewMode(QListView::IconMode);
        list->setGridSize(QSize(110, 40));
        break;
    case ObjectListStyle::List:
        list->setFlow(QListView::TopToBottom);
        list->setWrapping(true);
        break;
    case ObjectListStyle::Report:
        break;
    }
    for (const MetaObject& o : m_objects) {
        // Procedures cannot be a source of a query, so the list leaves them out as the tree's drag
        // does.
        if (o.kind == ObjectKind::Procedure)
            continue;
        auto* item = new QListWidgetItem(
            style()->standardIcon(o.kind == ObjectKind::View ? QStyle::SP_FileDialogDetailedView : QStyle::SP_FileIcon),
            o.name, list);
        item->setData(Qt::UserRole, o.database);
        item->setToolTip(o.database + QLatin1Char('.') + o.name);
    }
    layout->addWidget(list);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    connect(list, &QListWidget::itemDoubleClicked, &dialog, &QDialog::accept);
    dialog.resize(520, 360);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // Each object is added separately with a place from the layout, so the diagram is rebuilt and
    // SQLUpdated emitted once per object.
    for (QListWidgetItem* item : list->selectedItems())
        addObject(item->data(Qt::UserRole).toString(), item->text());
}

void TacQueryBuilder::onColumnsLoaded(const QString& database, const QString& name, const QStringList& columns,
                                      const QList<MetaForeignKey>& keys)
{
    const QString full = database.isEmpty() ? m_defaultDatabase : database;
    // Taken before anything changes, so the end of the method can tell whether the new columns or
    // links altered the text.
    const QString before = SQL();
    m_columns.insert(key(full, name), columns);
    for (const MetaForeignKey& k : keys) {
        bool known = false;
        // A key between two tables is reported when either of them is read; this keeps the second
        // report from being stored again.
        for (const MetaForeignKey& m : m_keys)
            known = known || (m.database == k.database && m.table == k.table && m.column == k.column
                              && m.refTable == k.refTable && m.refColumn == k.refColumn);
        if (!known)
            m_keys << k;
    }
    // Links are proposed only for objects added by hand, never for a text that was read.
    const bool propose = m_proposeFor.remove(key(full, name));
    bool any = false;
    std::vector<Query*> all{&m_query};
    for (size_t i = 0; i < all.size(); ++i) {
        for (Query& u : all[i]->unions)
            all.push_back(&u);
        for (Query& s : all[i]->subqueries)
            all.push_back(&s);
    }
    for (Query* p : all) {
        for (size_t i = 0; i < p->sources.size(); ++i) {
            Source& s = p->sources[i];
            const QString db = s.database.isEmpty() ? m_defaultDatabase : s.database;
            // The same table can stand in several parts or under several aliases, and each of
            // those sources gets the columns. Derived tables have no catalogue entry, and sources
            // whose list is already equal cause no rebuild.
            if (s.derived < 0 && key(db, s.name) == key(full, name) && s.columns != columns) {
                s.columns = columns;
                any = true;
                // proposeLinks works on the part being shown, so the object's index means
                // something to it only when this is that part.
                if (propose && p == &current())
                    proposeLinks(int(i));
            }
        }
    }
    if (any) {
        rebuildDiagram();
        // A column list alone may leave the text as it was; listeners are told only when it really
        // differs, for instance through a proposed link.
        if (SQL() != before)
            emit SQLUpdated();
    }
}

void TacQueryBuilder::proposeLinks(int object)
{
    Query& q = current();
    const Source& added = q.sources[size_t(object)];
    if (added.derived >= 0)
        return;
    const auto dbOf = [this](const Source& s) { return (s.database.isEmpty() ? m_defaultDatabase : s.database).toLower(); };
    // Compares without regard to case and with the default database filled in, so a source stored
    // without a database still matches a key that names it.
    const auto same = [&](const Source& s, const QString& db, const QString& table) {
        return s.derived < 0 && dbOf(s) == db.toLower() && s.name.compare(table, Qt::CaseInsensitive) == 0;
    };
    for (const MetaForeignKey& k : m_keys) {
        for (size_t j = 0; j < q.sources.size(); ++j) {
            if (int(j) == object)
                continue;
            const Source& other = q.sources[j];
            // The new object can be at either end of a key. The table holding the key becomes the
            // left side in both cases: for film_actor.actor_id to actor.actor_id that is
            // film_actor, no matter which of the two was added last. A key over two columns gives
            // two addLink calls.
            if (same(added, k.database, k.table) && same(other, k.refDatabase, k.refTable))
                q.addLink({object, k.column, int(j), k.refColumn, JoinKind::Inner});
            else if (same(other, k.database, k.table) && same(added, k.refDatabase, k.refTable))
                q.addLink({int(j), k.column, object, k.refColumn, JoinKind::Inner});
        }
    }
}

void TacQueryBuilder::rebuildTabs()
{
    // Removing and adding tabs changes the current one and sends signals; the flag keeps them from
    // drawing the diagram while the tabs are incomplete.
    m_updating = true;
    while (m_tabs->count() > 0)
        m_tabs->removeTab(0);
    m_tabs->addTab(QStringLiteral("Main query"));
    for (size_t i = 0; i < m_query.unions.size(); ++i)
        m_tabs->addTab(QStringLiteral("Union %1").arg(i + 1));
    // Sources may name the derived tables in any order, so the tabs are first made up to the
    // highest index and named afterwards. With one union and derived = 1, tabs are added until
    // there are four, and the name goes to tab 3, matching part().
    for (const Source& s : m_query.sources)
        if (s.derived >= 0)
            while (m_tabs->count() <= 1 + int(m_query.unions.size()) + s.derived)
                m_tabs->addTab(QString());
    for (const Source& s : m_query.sources)
        if (s.derived >= 0)
            m_tabs->setTabText(1 + int(m_query.unions.size()) + s.derived, QStringLiteral("Derived ") + s.alias);
    // The part shown before may be gone. Nothing is drawn here; callers that change the part
    // redraw afterwards.
    if (m_part >= m_tabs->count())
        m_part = 0;
    m_tabs->setCurrentIndex(m_part);
    m_tabs->setVisible(m_tabs->count() > 1);
    m_updating = false;
}

void TacQueryBuilder::rebuildDiagram()
{
    // Deleting an item also takes it out of the scene. The list of lines must be empty before new
    // boxes are placed: setPos reaches updateLinks through itemChange, and an old line would look
    // up a link that may be gone.
    for (LinkLine* l : m_lines)
        delete l;
    m_lines.clear();
    for (ObjectBox* b : m_boxes)
        delete b;
    m_boxes.clear();
    Query& q = current();
    // Boxes and lines keep the order of sources and links, since refresh() uses a link's left and
    // right numbers directly as positions in m_boxes.
    for (size_t i = 0; i < q.sources.size(); ++i) {
        auto* box = new ObjectBox(this, int(i));
        m_updating = true;
        box->setPos(q.sources[i].pos);
        m_updating = false;
        m_scene->addItem(box);
        m_boxes << box;
    }
    for (size_t i = 0; i < q.links.size(); ++i) {
        auto* line = new LinkLine(this, int(i));
        m_scene->addItem(line);
        m_lines << line;
    }
    // The paths need all boxes in place, so they are drawn once at the end and not as each line is
    // made.
    updateLinks();
    m_model->reset();
    m_grid->resizeColumnToContents(ColumnGridModel::Expression);
    rebuildStructure();
}

void TacQueryBuilder::updateLinks()
{
    // Runs for each step of a dragged box and each turn of the wheel, so it reshapes the existing
    // lines and creates none.
    for (LinkLine* l : m_lines)
        l->refresh(m_boxes, m_options.linkStyle);
}

void TacQueryBuilder::rebuildStructure()
{
    // A hidden tree is left stale to save the work; setStructureTreeVisible fills it when it is
    // shown.
    if (StructureTree->isHidden())
        return;
    StructureTree->clear();
    const SqlWriter writer(m_syntax);
    auto* unions = new QTreeWidgetItem(StructureTree, {QStringLiteral("UNIONS")});
    std::vector<const Query*> parts{&m_query};
    for (const Query& u : m_query.unions)
        parts.push_back(&u);
    for (size_t i = 0; i < parts.size(); ++i) {
        const Query* p = parts[i];
        // Position 0 is the main query, so i itself is the union's number and agrees with the
        // tab's text. Derived tables get no node of their own and appear under FROM as
        // "(derived)".
        auto* node = new QTreeWidgetItem(unions, {i == 0 ? QStringLiteral("Main query") : QStringLiteral("Union %1").arg(i)});
        if (m_options.showFields) {
            auto* fields = new QTreeWidgetItem(node, {QStringLiteral("FIELDS")});
            // Columns used just for sorting, grouping or conditions have no output flag and are
            // left out.
            for (const Column& c : p->columns)
                if (c.output)
                    new QTreeWidgetItem(fields, {writer.columnExpression(*p, c) + (c.alias.isEmpty() ? QString() : QStringLiteral(" ") + c.alias)});
            fields->setExpanded(m_options.expandFields);
        }
        if (m_options.showFrom) {
            auto* from = new QTreeWidgetItem(node, {QStringLiteral("FROM")});
            for (const Source& s : p->sources)
                new QTreeWidgetItem(from, {(s.derived >= 0 ? QStringLiteral("(derived)") : s.name)
                                           + (s.alias.isEmpty() ? QString() : QStringLiteral(" ") + s.alias)});
            from->setExpanded(m_options.expandFrom);
        }
        node->setExpanded(m_options.expandQuery);
    }
    unions->setExpanded(m_options.expandUnions);
}

} // namespace qb
