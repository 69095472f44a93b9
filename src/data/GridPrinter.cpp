#include "data/GridPrinter.h"

#include <QAbstractItemModel>
#include <QHeaderView>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QTableView>

void GridPaint(const QTableView* view, QPrinter* printer)
{
    const QAbstractItemModel* model = view->model();
    QPainter painter(printer);
    if (!model || !painter.isActive())
        return;
    QFont font = view->font();
    font.setPointSize(8);
    painter.setFont(font);
    const QFontMetrics fm(font, printer);
    const QRectF page = printer->pageLayout().paintRectPixels(printer->resolution());
    const double pageWidth = page.width();
    const double pageHeight = page.height();
    const int lineHeight = fm.height() + 4;

    // Column widths: the view's, scaled to the page when they are wider.
    QList<int> columns;
    double total = 0;
    for (int col = 0; col < model->columnCount(); ++col) {
        if (view->isColumnHidden(col))
            continue;
        columns << col;
        total += qMax(30, view->columnWidth(col));
    }
    if (columns.isEmpty())
        return;
    const double scale = total > 0 ? pageWidth / total : 1.0;
    QList<double> widths;
    for (int col : columns)
        widths << qMax(30, view->columnWidth(col)) * qMin(scale, 1.0 * printer->resolution() / 96.0);

    auto paintRow = [&](double y, const std::function<QString(int)>& text, bool bold) {
        double x = 0;
        QFont f = font;
        f.setBold(bold);
        painter.setFont(f);
        for (int i = 0; i < columns.size(); ++i) {
            const QRectF cell(x, y, widths[i], lineHeight);
            painter.drawRect(cell);
            painter.drawText(cell.adjusted(2, 0, -2, 0), Qt::AlignVCenter | Qt::AlignLeft,
                             fm.elidedText(text(columns[i]), Qt::ElideRight, int(widths[i]) - 4));
            x += widths[i];
        }
    };
    const auto header = [&](int col) { return model->headerData(col, Qt::Horizontal).toString(); };
    double y = 0;
    paintRow(y, header, true);
    y += lineHeight;
    for (int row = 0; row < model->rowCount(); ++row) {
        if (y + lineHeight > pageHeight) {
            printer->newPage();
            y = 0;
            paintRow(y, header, true);
            y += lineHeight;
        }
        paintRow(y, [&](int col) { return model->index(row, col).data().toString(); }, false);
        y += lineHeight;
    }
}

void GridPrintPreview(const QTableView* view, QWidget* parent)
{
    QPrinter printer(QPrinter::HighResolution);
    QPrintPreviewDialog dialog(&printer, parent);
    dialog.setObjectName(QStringLiteral("dlgPrintPreview"));
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog,
                     [view](QPrinter* p) { GridPaint(view, p); });
    dialog.resize(900, 700);
    dialog.exec();
}

void GridPrint(const QTableView* view, QWidget* parent)
{
    QPrinter printer(QPrinter::HighResolution);
    QPrintDialog dialog(&printer, parent);
    if (dialog.exec() == QDialog::Accepted)
        GridPaint(view, &printer);
}
