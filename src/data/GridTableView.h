#pragma once
// The results grid's table view and cell editors (used by the grid frame only).
#include <QAbstractItemDelegate>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSet>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTimer>

/// The table view: incremental search only when the option "AutoSearch" is on. Rows added
/// below a full screen only move the scroll bar: the cells shown are not painted again. With
/// row auto height, the rows on screen take their contents' height as they come into view
/// (measuring every row of a large result would stop the window).
class TGridTableView : public QTableView {
public:
    explicit TGridTableView(QWidget* parent) : QTableView(parent)
    {
        m_fitTimer.setSingleShot(true);
        m_fitTimer.setInterval(0);
        QObject::connect(&m_fitTimer, &QTimer::timeout, this, [this] { fitShownRows(); });
        QObject::connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this] { refitRows(); });
    }
    bool autoSearch = false;
    /// Rows on screen as high as their contents.
    void setAutoRowHeight(bool on)
    {
        m_autoRowHeight = on;
        refitRows();
    }
    void keyboardSearch(const QString& search) override
    {
        if (autoSearch)
            QTableView::keyboardSearch(search);
    }
    bool editing() const { return state() == EditingState; }
    void doItemsLayout() override
    {
        const bool quiet = m_quiet && !m_fullLayout && verticalHeader()->updatesEnabled();
        m_quiet = m_fullLayout = false;
        if (quiet)
            updateGeometries();
        else
            QTableView::doItemsLayout();
        scheduleFit();
    }
    void reset() override
    {
        m_fullLayout = true;
        m_fitted.clear();
        QTableView::reset();
    }
    void dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight, const QList<int>& roles) override
    {
        if (m_autoRowHeight && topLeft.isValid() && bottomRight.isValid()) {
            for (int row = topLeft.row(); row <= bottomRight.row(); ++row)
                m_fitted.remove(row);
            scheduleFit();
        }
        QTableView::dataChanged(topLeft, bottomRight, roles);
    }

protected:
    void rowsInserted(const QModelIndex& parent, int start, int end) override
    {
        // The header counts the new rows already: a screen full of rows before `start` shows
        // none of them.
        const int lastShown = rowAt(viewport()->height() - 1);
        if (!parent.isValid() && lastShown >= 0 && lastShown < start)
            m_quiet = true;
        else
            m_fullLayout = true;
        QTableView::rowsInserted(parent, start, end);
    }
    void rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end) override
    {
        m_fullLayout = true;
        m_fitted.clear();
        QTableView::rowsAboutToBeRemoved(parent, start, end);
    }
    void scrollContentsBy(int dx, int dy) override
    {
        QTableView::scrollContentsBy(dx, dy);
        if (dy != 0)
            scheduleFit();
    }
    void resizeEvent(QResizeEvent* event) override
    {
        QTableView::resizeEvent(event);
        scheduleFit();
    }

private:
    void scheduleFit()
    {
        if (m_autoRowHeight && !m_fitTimer.isActive())
            m_fitTimer.start();
    }
    void refitRows()
    {
        m_fitted.clear();
        scheduleFit();
    }
    void fitShownRows()
    {
        if (!m_autoRowHeight || !model())
            return;
        const int rows = model()->rowCount();
        const int height = viewport()->height();
        for (int row = qMax(0, rowAt(0)); row < rows && rowViewportPosition(row) < height; ++row) {
            if (!m_fitted.contains(row)) {
                m_fitted.insert(row);
                resizeRowToContents(row);
            }
        }
    }
    bool m_autoRowHeight = false;
    QSet<int> m_fitted;  // rows measured since their contents last changed
    QTimer m_fitTimer;

    bool m_quiet = false;       // rows were added below the screen since the last layout
    bool m_fullLayout = false;  // something shown changed since the last layout
};

inline bool isEditing(const QTableView* view) { return static_cast<const TGridTableView*>(view)->editing(); }

/// The grid's cell editors: a multi-line editor when texts are edited with returns, and the
/// moves that Enter and Tab make after an edit.
class TGridDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    bool wantsReturns = false;
    bool nextOnEnter = false;
    bool nextOnTab = false;

    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        QStyledItemDelegate::setEditorData(editor, index);
        if (auto* text = qobject_cast<QPlainTextEdit*>(editor))
            text->document()->setModified(false);
    }
    /// An editor closed without a change writes nothing: a NULL stays NULL (not an empty text),
    /// and a new row's column keeps its default.
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override
    {
        if (const auto* line = qobject_cast<QLineEdit*>(editor); line && !line->isModified())
            return;
        if (const auto* text = qobject_cast<QPlainTextEdit*>(editor); text && !text->document()->isModified())
            return;
        QStyledItemDelegate::setModelData(editor, model, index);
    }

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        if (!wantsReturns)
            return QStyledItemDelegate::createEditor(parent, option, index);
        auto* editor = new QPlainTextEdit(parent);
        editor->setFrameShape(QFrame::NoFrame);
        editor->setTabChangesFocus(true);
        return editor;
    }

protected:
    bool eventFilter(QObject* object, QEvent* event) override
    {
        auto* editor = qobject_cast<QWidget*>(object);
        if (editor && event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(event);
            const bool enter = (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
                               && key->modifiers() == Qt::NoModifier && !qobject_cast<QPlainTextEdit*>(editor);
            const bool tab = key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab;
            if (enter && nextOnEnter) {
                emit commitData(editor);
                emit closeEditor(editor, QAbstractItemDelegate::EditNextItem);
                return true;
            }
            if (tab && !nextOnTab) {
                emit commitData(editor);
                emit closeEditor(editor, QAbstractItemDelegate::NoHint);
                return true;
            }
        }
        return QStyledItemDelegate::eventFilter(object, event);
    }
};


/// Runs an edit slot ("copy()", "cut()", "paste()") of `widget` or of the first parent below
/// `stop` that has one.
bool invokeEdit(QWidget* widget, const char* slot, const QWidget* stop);
/// The text control editing inside `frame` that has the focus (a cell editor or a card
/// field), or nullptr when the focus is on a view itself.
QWidget* focusedTextEditor(const QWidget* frame);
