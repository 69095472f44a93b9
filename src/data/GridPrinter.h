#pragma once
// Printing a grid's or a tree list's rows through a report layout: preview, print and the
// layout kept per user, so the next print uses the design last saved.
#include "data/ReportLayout.h"

#include <functional>

class QPrinter;
class QTableView;
class QTreeWidget;
class QWidget;

/// The rows a report prints: captions, widths and hidden flags in the order the user sees the
/// columns, and the text of a cell by row and position in those lists.
struct TReportSource {
    QStringList captions;
    QList<double> widthsMm;
    QList<bool> hidden;
    int rows = 0;
    std::function<QString(int row, int column)> cell;
};

/// Settings key of the stored report layouts and the value names of the two kinds of list.
inline const QString ReportDesignerKey =
    QStringLiteral("\\SOFTWARE\\OrvigenLabs\\Tessaly for MySQL\\Report Designer");
inline const QString ReportGridValue = QStringLiteral("Grid");
inline const QString ReportTreeListValue = QStringLiteral("Tree list");

/// The rows of a grid (only rows already read; columns in their shown order).
TReportSource ReportSourceOf(const QTableView* view);
/// The top-level rows of a tree list.
TReportSource ReportSourceOf(const QTreeWidget* list);

/// The layout for a source: its columns, with the layout stored under \a valueName applied.
TReportLayout StoredReportLayout(const QString& valueName, const TReportSource& source);
/// Keeps a layout under \a valueName for the next print.
void StoreReportLayout(const QString& valueName, const TReportLayout& layout);

/// Sets the printer's orientation from the layout (margins are the layout's own).
void PrepareReportPrinter(const TReportLayout& layout, QPrinter* printer);
/// Paints every page of the report. The printer's orientation wins over the layout's (the
/// preview's orientation buttons change it).
void ReportPaint(const TReportLayout& layout, const TReportSource& source, QPrinter* printer);
/// Print preview (QPrintPreviewDialog, with its own print button).
void ReportPreview(const TReportLayout& layout, const TReportSource& source, QWidget* parent);
/// Prints after the print dialog.
void ReportPrint(const TReportLayout& layout, const TReportSource& source, QWidget* parent);

/// Preview, print and design of a grid with its stored layout.
void GridPrintPreview(const QTableView* view, QWidget* parent);
void GridPrint(const QTableView* view, QWidget* parent);
void GridDesignReport(const QTableView* view, QWidget* parent);
/// Preview, print and design of a tree list with its stored layout.
void TreeListPrintPreview(const QTreeWidget* list, QWidget* parent);
void TreeListPrint(const QTreeWidget* list, QWidget* parent);
void TreeListDesignReport(const QTreeWidget* list, QWidget* parent);
