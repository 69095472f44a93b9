#include "data/GridPrinter.h"

#include "data/FormReportDesigner.h"
#include "data/GridModel.h"
#include "platform/RegistryHelpers.h"

#include <QAbstractItemModel>
#include <QDate>
#include <QFontMetricsF>
#include <QHeaderView>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QTableView>
#include <QTreeWidget>

namespace {

// Widths on screen are in pixels of a 96 dpi desktop.
constexpr double MmPerScreenPixel = 25.4 / 96.0;

QFont toFont(const TReportFont& f, bool bold)
{
    QFont font;
    if (!f.family.isEmpty())
        font.setFamily(f.family);
    font.setPointSizeF(f.pointSize);
    font.setBold(bold);
    return font;
}

} // namespace

TReportSource ReportSourceOf(const QTableView* view)
{
    TReportSource source;
    const QAbstractItemModel* model = view->model();
    if (!model)
        return source;
    const QHeaderView* header = view->horizontalHeader();
    QList<int> logical;
    for (int visual = 0; visual < header->count(); ++visual) {
        const int col = header->logicalIndex(visual);
        logical << col;
        source.captions << model->headerData(col, Qt::Horizontal).toString();
        source.widthsMm << qMax(30, view->columnWidth(col)) * MmPerScreenPixel;
        source.hidden << view->isColumnHidden(col);
    }
    // Rows still to be read show placeholders in the grid; the report stops before them.
    int rows = model->rowCount();
    if (const auto* grid = qobject_cast<const TGridModel*>(model))
        rows = qMin(rows, grid->loadedRows());
    source.rows = rows;
    source.cell = [model, logical](int row, int column) {
        return model->index(row, logical.value(column)).data().toString();
    };
    return source;
}

TReportSource ReportSourceOf(const QTreeWidget* list)
{
    TReportSource source;
    const QHeaderView* header = list->header();
    const QTreeWidgetItem* captions = list->headerItem();
    QList<int> logical;
    for (int visual = 0; visual < header->count(); ++visual) {
        const int col = header->logicalIndex(visual);
        logical << col;
        source.captions << captions->text(col);
        source.widthsMm << qMax(30, header->sectionSize(col)) * MmPerScreenPixel;
        source.hidden << header->isSectionHidden(col);
    }
    source.rows = list->topLevelItemCount();
    source.cell = [list, logical](int row, int column) {
        const QTreeWidgetItem* item = list->topLevelItem(row);
        return item ? item->text(logical.value(column)) : QString();
    };
    return source;
}

TReportLayout StoredReportLayout(const QString& valueName, const TReportSource& source)
{
    TReportLayout layout = TReportLayout::ForColumns(source.captions, source.widthsMm, source.hidden);
    const QString text = ReadUserString(valueName, QString(), ReportDesignerKey);
    bool ok = false;
    const TReportLayout stored = TReportLayout::fromText(text, &ok);
    if (ok)
        layout.adopt(stored);
    return layout;
}

void StoreReportLayout(const QString& valueName, const TReportLayout& layout)
{
    WriteUserString(valueName, layout.toText(), ReportDesignerKey);
}

void PrepareReportPrinter(const TReportLayout& layout, QPrinter* printer)
{
    printer->setFullPage(true);
    printer->setPageOrientation(layout.orientation == TReportLayout::Landscape ? QPageLayout::Landscape
                                                                             : QPageLayout::Portrait);
}

void ReportPaint(const TReportLayout& designed, const TReportSource& source, QPrinter* printer)
{
    TReportLayout layout = designed;
    layout.orientation = printer->pageLayout().orientation() == QPageLayout::Landscape ? TReportLayout::Landscape
                                                                                     : TReportLayout::Portrait;
    printer->setFullPage(true);
    QPainter painter(printer);
    if (!painter.isActive())
        return;
    const QSizeF paper = printer->pageLayout().fullRect(QPageLayout::Millimeter).size();
    const QSizeF printable = layout.printableSize(paper);
    const QList<QList<int>> bands = layout.bands(printable.width());
    const QList<TReportPage> pages = layout.paginate(source.rows, paper);
    const double dot = printer->resolution() / 25.4;  // device pixels per millimetre
    const auto mm = [dot](double v) { return v * dot; };

    const QFont body = toFont(layout.bodyFont, false);
    const QFont bold = toFont(layout.bodyFont, true);
    const QFont titleFont = toFont(layout.titleFont, layout.titleFont.bold);
    const QDate today = QDate::currentDate();
    const double row = layout.rowHeightMm();
    const double left = layout.marginLeftMm;
    const double top = layout.marginTopMm;
    const double bottom = layout.orientedPage(paper).height() - layout.marginBottomMm;

    for (int p = 0; p < pages.size(); ++p) {
        if (p > 0)
            printer->newPage();
        const TReportPage& page = pages[p];
        const QList<int>& band = bands.value(page.band);
        const QList<double> widths = layout.bandWidths(band, printable.width());
        double y = top;
        painter.setPen(Qt::black);
        if (layout.headerHeightMm() > 0) {
            painter.setFont(body);
            painter.drawText(QRectF(mm(left), mm(y), mm(printable.width()), mm(layout.headerHeightMm())),
                             Qt::AlignLeft | Qt::AlignVCenter,
                             layout.expand(layout.headerText, p + 1, int(pages.size()), today));
            y += layout.headerHeightMm();
        }
        if (page.withTitle) {
            painter.setFont(titleFont);
            painter.drawText(QRectF(mm(left), mm(y), mm(printable.width()), mm(layout.titleHeightMm())),
                             Qt::AlignHCenter | Qt::AlignVCenter, layout.title);
            y += layout.titleHeightMm();
        }
        const auto paintRow = [&](double at, const std::function<QString(int)>& text, const QFont& font,
                                  bool shaded) {
            painter.setFont(font);
            const QFontMetricsF fm(font, printer);
            double x = left;
            for (int i = 0; i < band.size(); ++i) {
                const QRectF cell(mm(x), mm(at), mm(widths[i]), mm(row));
                if (shaded)
                    painter.fillRect(cell, QColor(230, 230, 230));
                painter.drawRect(cell);
                const QRectF inner = cell.adjusted(mm(0.8), 0, -mm(0.8), 0);
                painter.drawText(inner, Qt::AlignLeft | Qt::AlignVCenter,
                                 fm.elidedText(text(band[i]), Qt::ElideRight, inner.width()));
                x += widths[i];
            }
        };
        if (!band.isEmpty()) {
            paintRow(y, [&](int c) { return layout.columns[c].caption; }, bold, true);
            y += row;
            for (int r = page.firstRow; r < page.firstRow + page.rowCount; ++r) {
                paintRow(y, [&](int c) { return source.cell ? source.cell(r, layout.columns[c].source) : QString(); },
                         body, false);
                y += row;
            }
        }
        if (layout.footerHeightMm() > 0) {
            painter.setFont(body);
            painter.drawText(QRectF(mm(left), mm(bottom - layout.footerHeightMm()), mm(printable.width()),
                                    mm(layout.footerHeightMm())),
                             Qt::AlignHCenter | Qt::AlignVCenter,
                             layout.expand(layout.footerText, p + 1, int(pages.size()), today));
        }
    }
}

void ReportPreview(const TReportLayout& layout, const TReportSource& source, QWidget* parent)
{
    QPrinter printer(QPrinter::HighResolution);
    PrepareReportPrinter(layout, &printer);
    QPrintPreviewDialog dialog(&printer, parent);
    dialog.setObjectName(QStringLiteral("dlgPrintPreview"));
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog,
                     [&layout, &source](QPrinter* p) { ReportPaint(layout, source, p); });
    dialog.resize(900, 700);
    dialog.exec();
}

void ReportPrint(const TReportLayout& layout, const TReportSource& source, QWidget* parent)
{
    QPrinter printer(QPrinter::HighResolution);
    PrepareReportPrinter(layout, &printer);
    QPrintDialog dialog(&printer, parent);
    if (dialog.exec() == QDialog::Accepted)
        ReportPaint(layout, source, &printer);
}

namespace {

void design(const QString& valueName, const TReportSource& source, QWidget* parent)
{
    TformReportDesigner designer(parent);
    designer.setSource(source);
    designer.setLayout(StoredReportLayout(valueName, source));
    if (designer.exec() == QDialog::Accepted)
        StoreReportLayout(valueName, designer.layoutValue());
}

} // namespace

void GridPrintPreview(const QTableView* view, QWidget* parent)
{
    const TReportSource source = ReportSourceOf(view);
    ReportPreview(StoredReportLayout(ReportGridValue, source), source, parent);
}

void GridPrint(const QTableView* view, QWidget* parent)
{
    const TReportSource source = ReportSourceOf(view);
    ReportPrint(StoredReportLayout(ReportGridValue, source), source, parent);
}

void GridDesignReport(const QTableView* view, QWidget* parent)
{
    design(ReportGridValue, ReportSourceOf(view), parent);
}

void TreeListPrintPreview(const QTreeWidget* list, QWidget* parent)
{
    const TReportSource source = ReportSourceOf(list);
    ReportPreview(StoredReportLayout(ReportTreeListValue, source), source, parent);
}

void TreeListPrint(const QTreeWidget* list, QWidget* parent)
{
    const TReportSource source = ReportSourceOf(list);
    ReportPrint(StoredReportLayout(ReportTreeListValue, source), source, parent);
}

void TreeListDesignReport(const QTreeWidget* list, QWidget* parent)
{
    design(ReportTreeListValue, ReportSourceOf(list), parent);
}
