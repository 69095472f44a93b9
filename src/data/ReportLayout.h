#pragma once
// The layout of a printed grid or list: title, columns (order, shown, widths), fonts, page
// orientation and margins, page header and footer texts, fit to page width. Paging is computed
// here in millimetres, with no printer and no display; the painter only scales to the device.
#include <QDate>
#include <QList>
#include <QSizeF>
#include <QString>
#include <QStringList>

/// A font as the layout keeps it (family, size in points, bold).
struct TReportFont {
    QString family;
    double pointSize = 9;
    bool bold = false;
    bool operator==(const TReportFont&) const = default;
};

/// One column of the printout.
struct TReportColumn {
    QString caption;   ///< the grid's column caption (the key the stored layout matches on)
    int source = -1;   ///< the column's index in the grid's model
    bool visible = true;
    double widthMm = 25;
    bool operator==(const TReportColumn&) const = default;
};

/// One printed page: a slice of rows and a band of columns.
struct TReportPage {
    int firstRow = 0;
    int rowCount = 0;
    int band = 0;            ///< which band of columns (0 when the columns fit across one page)
    bool withTitle = false;  ///< the title is printed above the rows (the first page of each band)
    bool operator==(const TReportPage&) const = default;
};

class TReportLayout {
public:
    enum Orientation { Portrait, Landscape };

    QString title;
    TReportFont titleFont{QString(), 14, true};
    TReportFont bodyFont{QString(), 9, false};
    QList<TReportColumn> columns;  ///< in printed order
    Orientation orientation = Portrait;
    double marginLeftMm = 15, marginTopMm = 15, marginRightMm = 15, marginBottomMm = 15;
    QString headerText;                           ///< above the rows of every page
    QString footerText = QStringLiteral("Page [Page] of [Pages]    [Date]");
    bool fitToPageWidth = true;

    bool operator==(const TReportLayout&) const = default;

    /// Placeholders of the header and footer texts.
    static const QString PagePlaceholder;   ///< "[Page]": the page's number, from 1
    static const QString PagesPlaceholder;  ///< "[Pages]": the number of pages
    static const QString DatePlaceholder;   ///< "[Date]": the day of printing (ISO form)
    static const QString TitlePlaceholder;  ///< "[Title]": the report's title

    /// A layout for the given columns (captions and widths as the grid shows them, hidden
    /// columns not printed), with every other setting at its default.
    static TReportLayout ForColumns(const QStringList& captions, const QList<double>& widthsMm,
                                    const QList<bool>& hidden = {});

    /// Applies a stored layout to this one: every setting but the columns is taken over; a
    /// column the stored layout knows (by caption) takes its place, visibility and width, the
    /// others follow in their own order. Columns the stored layout has that this grid lacks
    /// are dropped.
    void adopt(const TReportLayout& stored);

    /// The layout as a text to store (JSON).
    QString toText() const;
    /// A layout read back from toText; \a ok is false for a text that is not one (the
    /// default layout is answered then).
    static TReportLayout fromText(const QString& text, bool* ok = nullptr);

    /// The page size turned by the orientation (the paper is given upright).
    QSizeF orientedPage(const QSizeF& paperMm) const;
    /// The printable width and height inside the margins.
    QSizeF printableSize(const QSizeF& paperMm) const;
    /// Height of one line of text of the given font, in millimetres.
    static double lineHeightMm(const TReportFont& font);
    /// Height of one row of the table (body font), of the page header and of the footer.
    double rowHeightMm() const { return lineHeightMm(bodyFont); }
    double titleHeightMm() const;
    /// Height taken by the page header line (0 when it is empty) and the footer line.
    double headerHeightMm() const;
    double footerHeightMm() const;

    /// The printed columns grouped into bands that each fit the printable width: one band
    /// with every visible column scaled to the width when fitToPageWidth is set; else the
    /// columns in order, a new band starting where the next one would not fit (a column wider
    /// than the page alone is narrowed to the page). Each entry holds indexes into columns.
    QList<QList<int>> bands(double printableWidthMm) const;
    /// The printed width of each column of a band.
    QList<double> bandWidths(const QList<int>& band, double printableWidthMm) const;

    /// The pages for \a rows rows on paper of the given size: for each band, pages of rows in
    /// order (the first page of a band holds the title, when there is one, and so fewer rows).
    /// At least one page, even with no rows or no visible column.
    QList<TReportPage> paginate(int rows, const QSizeF& paperMm) const;

    /// A header or footer text with its placeholders filled.
    QString expand(const QString& text, int page, int pages, const QDate& date) const;
};
