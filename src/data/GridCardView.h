#pragma once
// The card ("form") view: the current row of the table view, one field per line.
#include <QPointer>
#include <QWidget>

class QFormLayout;
class QLabel;
class QLineEdit;
class QMenu;
class QTableView;
class QToolButton;

/// Shows the table view's current row as a card (caption and value per column) with buttons
/// to move to the previous and next row; follows the table view's current row. Fields the grid
/// could edit are edited here too.
class TGridCardView : public QWidget {
    Q_OBJECT
public:
    explicit TGridCardView(QWidget* parent = nullptr);
    void setSource(QTableView* view);
    /// Rebuilds the fields from the source's columns and shows its current row.
    void rebuild();

    /// The grid frame's commands the card's popup menu offers, in menu order ("-" a separator,
    /// "Title>" opens a submenu that "<" closes). Those the frame hides or lacks stay out.
    static QStringList PopupActionNames();
    /// The popup menu as a right click on the card (or one of its fields) shows it; null outside
    /// a grid frame. The caller owns it.
    QMenu* CreatePopupMenu();

private:
    void showRow();
    void popup(QWidget* at, const QPoint& pos);
    void move(int delta);
    /// Writes field `col` into the current row when it was changed.
    void commit(int col);
    int currentRow() const;
    QPointer<QTableView> m_view;
    QWidget* m_fields = nullptr;
    QFormLayout* m_form = nullptr;
    QLabel* m_position = nullptr;
    QList<QLineEdit*> m_edits;
};
