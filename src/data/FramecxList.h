#pragma once
// A read-only multi-column list (one tree list filling the frame), used by the table window
// and by dialogs that show catalogue rows.
#include <QStringList>
#include <QWidget>

class QAction;
class QMenu;
class QTreeWidget;
class QTreeWidgetItem;

class TframecxList : public QWidget {
    Q_OBJECT
public:
    explicit TframecxList(QWidget* parent = nullptr);
    QTreeWidget* cxtrData = nullptr;
    /// The report actions, offered by the list's popup menu PopupTreeList.
    QAction* actviewreport = nullptr;
    QAction* actPrintReport = nullptr;
    QAction* actReportDesing = nullptr;
    QMenu* PopupTreeList = nullptr;
    /// Adds a read-only text column; answers its index.
    int AddColumn(const QString& caption, int width);
    /// Adds a row of texts with an icon index (kept in the row's data, -1 for none).
    QTreeWidgetItem* AddRow(const QStringList& texts, int image = -1);
    void Clear();
    int Count() const;
    /// The column-0 texts of the selected rows, in selection order.
    QStringList SelectedNames() const;
    /// The image index stored with a row.
    static int ImageOf(const QTreeWidgetItem* item);
};
