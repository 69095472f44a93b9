// The report designer on a grid and a tree list: the dialog edits the layout, the design is
// kept for the next print, and the printout has the pages the layout computes.
#include "data/FormReportDesigner.h"
#include "data/FrameData.h"
#include "data/FramecxList.h"
#include "data/GridPrinter.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPrinter>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

// Gives the frame three columns and five rows, "col0" to "col4", each with an empty comment. The
// returned tree is the frame's own `cxtrData`, so use it only while `frame` lives.
QTreeWidget* filledList(TframecxList& frame)
{
    frame.AddColumn(QStringLiteral("Name"), 120);
    frame.AddColumn(QStringLiteral("Type"), 80);
    frame.AddColumn(QStringLiteral("Comment"), 200);
    for (int i = 0; i < 5; ++i)
        frame.AddRow({QStringLiteral("col%1").arg(i), QStringLiteral("int"), QString()});
    return frame.cxtrData;
}

// Counts the pages of a written PDF by its page objects, without a PDF reader. It works as long as
// those objects stand as plain text in the file. A file that cannot be opened gives -1, which no
// computed page count can equal, so the comparison fails instead of passing on 0.
int pdfPages(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    // Latin-1 turns each byte into one character, so the binary streams in the file cannot upset
    // the decoding.
    const QString text = QString::fromLatin1(file.readAll());
    // The character after "/Page" must not be "s": "/Type /Page" counts, while the page tree's
    // "/Type /Pages" node does not.
    return int(text.count(QRegularExpression(QStringLiteral("/Type\\s*/Page[^s]"))));
}

} // namespace

// First reads the layout straight back, which shows that the widgets carry it without loss, then
// edits the columns through the buttons and compares the result with the order and widths worked
// out by hand.
TEST(ReportDesigner, DialogEditsTheLayout)
{
    TReportLayout layout = TReportLayout::ForColumns({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")},
                                                     {10, 20, 30});
    layout.title = QStringLiteral("Stock");
    layout.headerText = QStringLiteral("[Date]");
    layout.orientation = TReportLayout::Landscape;
    layout.marginTopMm = 7;
    layout.fitToPageWidth = false;
    TformReportDesigner dialog;
    dialog.setLayout(layout);
    // Nothing has been edited yet, so a difference here comes from `setLayout` or `layoutValue`
    // and not from the buttons.
    TReportLayout shown = dialog.layoutValue();
    EXPECT_EQ(shown.columns, layout.columns);
    EXPECT_EQ(shown.title, layout.title);
    EXPECT_EQ(shown.headerText, layout.headerText);
    EXPECT_EQ(shown.footerText, layout.footerText);
    EXPECT_EQ(shown.orientation, TReportLayout::Landscape);
    EXPECT_EQ(shown.marginTopMm, 7);
    EXPECT_FALSE(shown.fitToPageWidth);

    // "a" moved below "b", "c" hidden and widened, the last column cannot move further down.
    dialog.lvColumns->setCurrentItem(dialog.lvColumns->topLevelItem(0));
    // The order a, b, c becomes b, a, c. The button works on the current item, which is why an
    // item is made current before each click.
    dialog.btnColumnDown->click();
    // Row 2 is still "c", since the move above swapped rows 0 and 1. It has to be current before
    // the width is set, because the spin box writes to the current column.
    dialog.lvColumns->setCurrentItem(dialog.lvColumns->topLevelItem(2));
    dialog.spColumnWidth->setValue(44);
    dialog.lvColumns->topLevelItem(2)->setCheckState(0, Qt::Unchecked);
    // "c" is already last, so this click has to leave the order alone.
    dialog.btnColumnDown->click();
    dialog.cbOrientation->setCurrentIndex(0);
    shown = dialog.layoutValue();
    // The fields are caption, source index, visible and width in mm. "a" now stands second but
    // keeps source 0: moving a column changes its place in the print, not the grid column its
    // cells come from.
    const QList<TReportColumn> expected = {{QStringLiteral("b"), 1, true, 20},
                                           {QStringLiteral("a"), 0, true, 10},
                                           {QStringLiteral("c"), 2, false, 44}};
    EXPECT_EQ(shown.columns, expected);
    EXPECT_EQ(shown.orientation, TReportLayout::Portrait);
}

// The source numbers its columns as the user sees them, from left to right, and keeps hidden ones
// with a flag. A print therefore follows a moved header although the model itself has not changed.
TEST(ReportDesigner, GridSourceFollowsTheShownColumns)
{
    QStandardItemModel model(3, 3);
    model.setHorizontalHeaderLabels({QStringLiteral("id"), QStringLiteral("name"), QStringLiteral("secret")});
    // Each cell's text names its own model row and column, so "2.1" read anywhere proves that it
    // came from row 2, column 1 of the model.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            model.setItem(r, c, new QStandardItem(QStringLiteral("%1.%2").arg(r).arg(c)));
    QTableView view;
    view.setModel(&model);
    view.horizontalHeader()->moveSection(1, 0);  // "name" shown first
    // Hiding takes the model's column number. "secret" is column 2 in the model and also stands
    // last on screen, so both numberings agree here.
    view.setColumnHidden(2, true);
    const TReportSource source = ReportSourceOf(&view);
    EXPECT_EQ(source.captions, (QStringList{QStringLiteral("name"), QStringLiteral("id"), QStringLiteral("secret")}));
    EXPECT_EQ(source.hidden, (QList<bool>{false, false, true}));
    EXPECT_EQ(source.rows, 3);
    // Shown column 0 is "name", which is model column 1, hence "2.1". Shown column 1 is "id",
    // hence "2.0".
    EXPECT_EQ(source.cell(2, 0), QStringLiteral("2.1"));
    EXPECT_EQ(source.cell(2, 1), QStringLiteral("2.0"));
    // These tests save no design under this key, so the layout comes from the source alone and the
    // hidden flag must arrive as an invisible column.
    const TReportLayout layout = StoredReportLayout(QStringLiteral("GridSourceTest"), source);
    EXPECT_FALSE(layout.columns[2].visible);
}

// Prints the same 150 rows four times, fitted or not and in both orientations, and compares the
// pages found in each PDF with the number `paginate` computes. Painter and computation must
// therefore break pages at the same places.
TEST(ReportDesigner, PrintoutHasThePagesOfTheLayout)
{
    TframecxList frame;
    QTreeWidget* list = filledList(frame);
    // Goes on from the five rows of `filledList` up to "col149", enough to need more than one page
    // even when the columns are fitted.
    for (int i = 5; i < 150; ++i)
        frame.AddRow({QStringLiteral("col%1").arg(i), QStringLiteral("int"), QString()});
    const TReportSource source = ReportSourceOf(list);
    TReportLayout layout = TReportLayout::ForColumns(source.captions, source.widthsMm, source.hidden);
    layout.title = QStringLiteral("Columns");
    QTemporaryDir dir;
    for (bool fit : {true, false}) {
        for (auto orientation : {TReportLayout::Portrait, TReportLayout::Landscape}) {
            layout.fitToPageWidth = fit;
            layout.orientation = orientation;
            layout.columns[2].widthMm = 250;  // wider than the page: a band of its own unless fitted
            // The name carries both settings, so each round writes and counts a file of its own.
            const QString path = dir.filePath(QStringLiteral("report-%1-%2.pdf").arg(fit).arg(int(orientation)));
            QPrinter printer(QPrinter::HighResolution);
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(path);
            printer.setPageSize(QPageSize(QPageSize::A4));
            // The printer gets its page settings from the layout before painting begins, and
            // `layout` must not change between here and `paginate` below, or the two counts would
            // describe different designs.
            PrepareReportPrinter(layout, &printer);
            ReportPaint(layout, source, &printer);
            // The paper is passed as upright A4 for landscape too, because `paginate` takes the
            // orientation from the layout. Swapping the sides here would turn the page twice.
            const int expected = int(layout.paginate(source.rows, QSizeF(210, 297)).size());
            // Keeps the comparison below from passing on a trivial case. Fitted, the rows need at
            // least two pages; unfitted, the wide column adds a second band, and two bands of at
            // least two pages make four.
            EXPECT_GT(expected, fit ? 1 : 3);
            EXPECT_EQ(pdfPages(path), expected) << "fit " << fit << " orientation " << orientation;
        }
    }
}

// Runs the design dialog twice with the same edits, first cancelled and then accepted, and reads
// the stored design after each run. The first check needs settings without an earlier titled
// design for tree lists.
TEST(ReportDesigner, TreeListDesignIsKeptForTheNextPrint)
{
    TframecxList frame;
    QTreeWidget* list = filledList(frame);
    ASSERT_NE(frame.PopupTreeList, nullptr);
    EXPECT_EQ(frame.PopupTreeList->actions(),
              (QList<QAction*>{frame.actviewreport, frame.actPrintReport, frame.actReportDesing}));
    EXPECT_EQ(frame.actReportDesing->text(), QStringLiteral("Report design"));
    EXPECT_EQ(list->contextMenuPolicy(), Qt::CustomContextMenu);

    bool seen = false;
    // Opens the dialog and works it from inside. `trigger` does not return while the modal dialog
    // is open, so the edits are queued first with a zero timer and run in the dialog's own event
    // loop. `seen` shows that they ran at all. `accept` is copied into the inner lambda because it
    // is a parameter of this call, while the timer runs later.
    const auto designOnce = [&](bool accept) {
        QTimer::singleShot(0, [&, accept] {
            auto* dialog = qobject_cast<TformReportDesigner*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            seen = true;
            dialog->edTitle->setText(QStringLiteral("Columns of t1"));
            // Row 2 is "Comment". The move below swaps only rows 0 and 1, so it is still row 2 in
            // the stored design.
            dialog->lvColumns->topLevelItem(2)->setCheckState(0, Qt::Unchecked);
            dialog->lvColumns->setCurrentItem(dialog->lvColumns->topLevelItem(1));
            dialog->btnColumnUp->click();
            dialog->edFooter->setText(QStringLiteral("[Page]/[Pages]"));
            accept ? dialog->accept() : dialog->reject();
        });
        frame.actReportDesing->trigger();
    };
    designOnce(false);  // cancelled: nothing kept
    EXPECT_TRUE(seen);
    // The cancelled run had typed a title too, so an empty one proves that edits reach the store
    // through accepting, not while typing.
    EXPECT_EQ(StoredReportLayout(ReportTreeListValue, ReportSourceOf(list)).title, QString());
    designOnce(true);
    const TReportLayout kept = StoredReportLayout(ReportTreeListValue, ReportSourceOf(list));
    EXPECT_EQ(kept.title, QStringLiteral("Columns of t1"));
    EXPECT_EQ(kept.footerText, QStringLiteral("[Page]/[Pages]"));
    // Stops the test before the indexing below if the column count is wrong.
    ASSERT_EQ(kept.columns.size(), 3);
    EXPECT_EQ(kept.columns[0].caption, QStringLiteral("Type"));
    // "Type" now prints first but still reads column 1 of the list. The source index is found
    // again from the list when the design is applied.
    EXPECT_EQ(kept.columns[0].source, 1);
    EXPECT_FALSE(kept.columns[2].visible);
    // The grid's design is kept apart from the tree list's.
    EXPECT_EQ(StoredReportLayout(ReportGridValue, ReportSourceOf(list)).title, QString());
}

// Finds the action and the toolbar by object name, so renaming either in the frame breaks this
// test, then changes one setting through the dialog and looks for it in the store.
TEST(ReportDesigner, GridFrameOffersTheDesigner)
{
    TframeData frame;
    auto* action = frame.findChild<QAction*>(QStringLiteral("actDesingReport"));
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->text(), QStringLiteral("Design report"));
    auto* toolbar = frame.findChild<QToolBar*>(QStringLiteral("TBToolbar1"));
    ASSERT_NE(toolbar, nullptr);
    EXPECT_TRUE(toolbar->actions().contains(action));
    bool seen = false;
    // Queued before `trigger` for the same reason as in the tree list test: the call below blocks
    // until the dialog closes.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<TformReportDesigner*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        seen = true;
        // The title is left alone. The tree list test expects an empty one under this same grid
        // key, so a title stored here could fail it, depending on the order of the tests.
        dialog->chkFitToPageWidth->setChecked(false);
        dialog->accept();
    });
    action->trigger();
    EXPECT_TRUE(seen);
    // The empty source has no captions to match, so this reads the page settings of the stored
    // design and no columns.
    EXPECT_FALSE(StoredReportLayout(ReportGridValue, TReportSource()).fitToPageWidth);
}
