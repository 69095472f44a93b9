// The report layout: storing and re-applying a design to a grid, column bands, paging and the
// header and footer placeholders, all computed without a printer.
#include "data/ReportLayout.h"

#include <gtest/gtest.h>

namespace {

const QSizeF A4(210, 297);

TReportLayout threeColumns()
{
    return TReportLayout::ForColumns({QStringLiteral("id"), QStringLiteral("name"), QStringLiteral(" note ")},
                                     {10, 40, 80}, {false, false, true});
}

} // namespace

TEST(ReportLayout, StoredTextRoundTripsAndBadTextGivesDefaults)
{
    TReportLayout layout = threeColumns();
    layout.title = QStringLiteral("Kunden \"Süd\" [Page]");
    layout.titleFont = {QStringLiteral("DejaVu Serif"), 18, false};
    layout.bodyFont = {QStringLiteral("DejaVu Sans Mono"), 7.5, true};
    layout.orientation = TReportLayout::Landscape;
    layout.marginLeftMm = 5;
    layout.marginBottomMm = 0;
    layout.headerText = QStringLiteral("[Title] – [Date]");
    layout.footerText = QString();
    layout.fitToPageWidth = false;
    bool ok = false;
    TReportLayout back = TReportLayout::fromText(layout.toText(), &ok);
    ASSERT_TRUE(ok);
    // The source index belongs to the grid, not to the stored design.
    for (TReportColumn& c : layout.columns)
        c.source = -1;
    EXPECT_EQ(back, layout);

    for (const char* bad : {"", "not json", "[1,2]"}) {
        back = TReportLayout::fromText(QString::fromUtf8(bad), &ok);
        EXPECT_FALSE(ok) << bad;
        EXPECT_EQ(back, TReportLayout()) << bad;
    }
    // Values edited by hand out of range fall back to the defaults instead of breaking paging.
    back = TReportLayout::fromText(
        QStringLiteral(R"({"margins":[-5,500,10,10],"bodyFont":{"size":0},"columns":[{"caption":"a","width":-3}]})"),
        &ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(back.marginLeftMm, TReportLayout().marginLeftMm);
    EXPECT_EQ(back.marginTopMm, TReportLayout().marginTopMm);
    EXPECT_EQ(back.marginRightMm, 10);
    EXPECT_EQ(back.bodyFont.pointSize, TReportLayout().bodyFont.pointSize);
    EXPECT_EQ(back.columns.value(0).widthMm, 25);
}

TEST(ReportLayout, StoredDesignAppliesToAGridByCaption)
{
    // Stored: "name" first and narrowed, "id" hidden, a column this grid does not have.
    TReportLayout stored;
    stored.title = QStringLiteral("Stored");
    stored.columns = {{QStringLiteral("name"), -1, true, 12},
                      {QStringLiteral("gone"), -1, true, 30},
                      {QStringLiteral("id"), -1, false, 8}};
    // The grid has a repeated caption and a new column.
    TReportLayout grid = TReportLayout::ForColumns(
        {QStringLiteral("id"), QStringLiteral("name"), QStringLiteral("name"), QStringLiteral("new")}, {10, 40, 41, 20});
    grid.adopt(stored);
    EXPECT_EQ(grid.title, QStringLiteral("Stored"));
    const QList<TReportColumn> expected = {{QStringLiteral("name"), 1, true, 12},
                                           {QStringLiteral("id"), 0, false, 8},
                                           {QStringLiteral("name"), 2, true, 41},
                                           {QStringLiteral("new"), 3, true, 20}};
    EXPECT_EQ(grid.columns, expected);
}

TEST(ReportLayout, ColumnBandsAndWidths)
{
    struct Case {
        const char* name;
        bool fit;
        QList<double> widths;
        QList<QList<int>> bands;
        QList<QList<double>> printed;
    };
    // Printable width 100 mm.
    const QList<Case> cases = {
        {"fit scales to the width", true, {10, 30}, {{0, 1}}, {{25, 75}}},
        {"fit narrows wide columns", true, {150, 250}, {{0, 1}}, {{37.5, 62.5}}},
        {"no fit, all fit", false, {40, 60}, {{0, 1}}, {{40, 60}}},
        {"no fit, a new band where the next does not fit", false, {40, 50, 20, 90},
         {{0, 1}, {2}, {3}}, {{40, 50}, {20}, {90}}},
        {"no fit, a column wider than the page alone", false, {30, 180, 10}, {{0}, {1}, {2}}, {{30}, {100}, {10}}},
    };
    for (const Case& c : cases) {
        TReportLayout layout = TReportLayout::ForColumns(QStringList(c.widths.size(), QStringLiteral("c")), c.widths);
        layout.fitToPageWidth = c.fit;
        const auto bands = layout.bands(100);
        EXPECT_EQ(bands, c.bands) << c.name;
        for (int b = 0; b < bands.size() && b < c.printed.size(); ++b) {
            const QList<double> w = layout.bandWidths(bands[b], 100);
            ASSERT_EQ(w.size(), c.printed[b].size()) << c.name;
            for (int i = 0; i < w.size(); ++i)
                EXPECT_NEAR(w[i], c.printed[b][i], 1e-9) << c.name << " band " << b;
        }
    }
    // Hidden columns take no room; with none shown there is still one (empty) band.
    TReportLayout hidden = threeColumns();
    hidden.fitToPageWidth = false;
    EXPECT_EQ(hidden.bands(100), (QList<QList<int>>{{0, 1}}));
    for (TReportColumn& col : hidden.columns)
        col.visible = false;
    EXPECT_EQ(hidden.bands(100), (QList<QList<int>>{{}}));
}

TEST(ReportLayout, PagesHoldEveryRowOnceInEachBand)
{
    TReportLayout layout = TReportLayout::ForColumns({QStringLiteral("a"), QStringLiteral("b")}, {150, 150});
    layout.fitToPageWidth = false;  // two bands on A4 portrait
    layout.footerText = QString();
    layout.title = QString();
    // Rows per page from the geometry: the captions row takes one row's room.
    const double row = layout.rowHeightMm();
    const int perPage = int((297 - 30) / row) - 1;
    const QList<TReportPage> pages = layout.paginate(2 * perPage + 1, A4);
    const QList<TReportPage> expected = {
        {0, perPage, 0, false}, {perPage, perPage, 0, false}, {2 * perPage, 1, 0, false},
        {0, perPage, 1, false}, {perPage, perPage, 1, false}, {2 * perPage, 1, 1, false}};
    EXPECT_EQ(pages, expected);

    // A title and a header take room from the first page, a footer from every page.
    layout.title = QStringLiteral("T");
    layout.headerText = QStringLiteral("h");
    layout.footerText = QStringLiteral("f");
    layout.fitToPageWidth = true;
    const QList<TReportPage> titled = layout.paginate(1000, A4);
    ASSERT_GE(titled.size(), 3);
    EXPECT_TRUE(titled[0].withTitle);
    EXPECT_FALSE(titled[1].withTitle);
    EXPECT_LT(titled[0].rowCount, titled[1].rowCount);
    EXPECT_LT(titled[1].rowCount, perPage);
    int next = 0;
    for (const TReportPage& p : titled) {
        EXPECT_EQ(p.firstRow, next);
        next += p.rowCount;
    }
    EXPECT_EQ(next, 1000);

    // Landscape holds fewer rows than portrait; no rows still give one page to print on.
    TReportLayout wide = layout;
    wide.orientation = TReportLayout::Landscape;
    EXPECT_GT(wide.paginate(1000, A4).size(), titled.size());
    EXPECT_EQ(layout.paginate(0, A4), (QList<TReportPage>{{0, 0, 0, true}}));
    // Margins larger than the paper never give a page without rows.
    layout.marginTopMm = layout.marginBottomMm = 100;
    layout.marginLeftMm = layout.marginRightMm = 100;
    EXPECT_EQ(layout.paginate(3, QSizeF(100, 100)).size(), 3);
}

TEST(ReportLayout, HeaderAndFooterPlaceholders)
{
    TReportLayout layout;
    layout.title = QStringLiteral("Orders [Page]");
    const QDate day(2026, 3, 9);
    struct Case {
        const char* text;
        const char* expected;
    };
    const Case cases[] = {
        {"Page [Page] of [Pages]", "Page 3 of 12"},
        {"[date] [PAGE]", "2026-03-09 3"},
        {"[Title]", "Orders [Page]"},  // the title's own text is not filled again
        {"[Page[Pages]] [Unknown]", "[Page12] [Unknown]"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(layout.expand(QString::fromUtf8(c.text), 3, 12, day), QString::fromUtf8(c.expected)) << c.text;
}
