#pragma once
// Printing a grid's rows.
class QTableView;
class QWidget;
class QPainter;
class QPrinter;

/// Paints the rows the view holds as a table, page after page (header repeated on each page).
void GridPaint(const QTableView* view, QPrinter* printer);
/// Print preview of the grid (QPrintPreviewDialog).
void GridPrintPreview(const QTableView* view, QWidget* parent);
/// Prints the grid after the print dialog.
void GridPrint(const QTableView* view, QWidget* parent);
