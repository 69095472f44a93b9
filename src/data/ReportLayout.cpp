/*
 * Holds the settings of a printed grid and works out its pages, with lengths in millimetres. A
 * layout starts from the grid's columns in ForColumns, can take over one read by fromText through
 * adopt, and goes back to text with toText. For printing, paginate measures the printable area,
 * groups the columns with bands and counts the rows that fit; bandWidths and expand then give the
 * column widths and the filled header and footer texts. Bands hold indexes into columns, so
 * changing columns or the fit setting makes bands and pages computed earlier out of date.
 */
#include "data/ReportLayout.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>

const QString TReportLayout::PagePlaceholder = QStringLiteral("[Page]");
const QString TReportLayout::PagesPlaceholder = QStringLiteral("[Pages]");
const QString TReportLayout::DatePlaceholder = QStringLiteral("[Date]");
const QString TReportLayout::TitlePlaceholder = QStringLiteral("[Title]");

namespace {

// A point is 1/72 inch and an inch is 25.4 mm, so 9 pt comes to 3.175 mm.
constexpr double MmPerPoint = 25.4 / 72.0;
// Space around a line of text: the font's own leading plus a little padding inside a cell.
constexpr double LineFactor = 1.5;
// Narrowest column the layout prints.
constexpr double MinColumnMm = 3;

QJsonObject fontToJson(const TReportFont& f)
{
    return QJsonObject{{QStringLiteral("family"), f.family},
                       {QStringLiteral("size"), f.pointSize},
                       {QStringLiteral("bold"), f.bold}};
}

// Falls back part by part: a value that is no object gives def whole, while a missing or mistyped
// member takes only that member from def.
TReportFont fontFromJson(const QJsonValue& v, const TReportFont& def)
{
    if (!v.isObject())
        return def;
    const QJsonObject o = v.toObject();
    TReportFont f;
    f.family = o.value(QStringLiteral("family")).toString(def.family);
    f.pointSize = o.value(QStringLiteral("size")).toDouble(def.pointSize);
    // Sizes outside 4 to 72 pt are replaced by the default, not moved to the nearest limit: 100
    // becomes def.pointSize, not 72.
    if (f.pointSize < 4 || f.pointSize > 72)
        f.pointSize = def.pointSize;
    f.bold = o.value(QStringLiteral("bold")).toBool(def.bold);
    return f;
}

// Accepts 0 to 100 mm inclusive; anything else, NaN and infinity too, gives def.
double clampMargin(double mm, double def)
{
    return std::isfinite(mm) && mm >= 0 && mm <= 100 ? mm : def;
}

} // namespace

TReportLayout TReportLayout::ForColumns(const QStringList& captions, const QList<double>& widthsMm,
                                        const QList<bool>& hidden)
{
    TReportLayout layout;
    for (int i = 0; i < captions.size(); ++i) {
        TReportColumn c;
        c.caption = captions[i];
        // The position in the grid is kept here because adopt may later move the column to another
        // place in the list.
        c.source = i;
        // Both lists may be shorter than captions: a column without an entry is shown and 25 mm
        // wide.
        c.visible = !hidden.value(i, false);
        c.widthMm = qMax(MinColumnMm, widthsMm.value(i, 25));
        layout.columns << c;
    }
    return layout;
}

void TReportLayout::adopt(const TReportLayout& stored)
{
    // The grid's own columns must be copied before the assignment below, which overwrites them
    // with the stored ones.
    QList<TReportColumn> mine = columns;
    *this = stored;
    columns.clear();
    // Stored columns first, in their order, as far as this grid has them (a caption may
    // appear more than once in a result: each stored entry takes the next unused one).
    QList<bool> used(mine.size(), false);
    for (const TReportColumn& s : stored.columns) {
        for (int i = 0; i < mine.size(); ++i) {
            if (used[i] || mine[i].caption != s.caption)
                continue;
            used[i] = true;
            // Starts from the grid's column, so its source index survives; a layout from fromText
            // has only -1 there. For a grid A, B, C and stored columns C, A, the result is C, A,
            // B, with B keeping its own settings.
            TReportColumn c = mine[i];
            c.visible = s.visible;
            c.widthMm = qMax(MinColumnMm, s.widthMm);
            columns << c;
            break;
        }
    }
    for (int i = 0; i < mine.size(); ++i)
        if (!used[i])
            columns << mine[i];
}

QString TReportLayout::toText() const
{
    QJsonArray cols;
    // The source index is not written. It belongs to the grid at hand, and adopt finds the columns
    // again by caption.
    for (const TReportColumn& c : columns)
        cols.append(QJsonObject{{QStringLiteral("caption"), c.caption},
                                {QStringLiteral("visible"), c.visible},
                                {QStringLiteral("width"), c.widthMm}});
    const QJsonObject o{
        {QStringLiteral("title"), title},
        {QStringLiteral("titleFont"), fontToJson(titleFont)},
        {QStringLiteral("bodyFont"), fontToJson(bodyFont)},
        {QStringLiteral("columns"), cols},
        {QStringLiteral("orientation"),
         orientation == Landscape ? QStringLiteral("landscape") : QStringLiteral("portrait")},
        {QStringLiteral("margins"),
         QJsonArray{marginLeftMm, marginTopMm, marginRightMm, marginBottomMm}},
        {QStringLiteral("header"), headerText},
        {QStringLiteral("footer"), footerText},
        {QStringLiteral("fitToPageWidth"), fitToPageWidth},
    };
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

TReportLayout TReportLayout::fromText(const QString& text, bool* ok)
{
    const TReportLayout def;
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &error);
    // Set before the early return, so the caller gets an answer on both paths. Valid JSON whose
    // top level is an array still counts as a failure.
    if (ok)
        *ok = error.error == QJsonParseError::NoError && doc.isObject();
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return def;
    const QJsonObject o = doc.object();
    TReportLayout layout;
    layout.title = o.value(QStringLiteral("title")).toString();
    layout.titleFont = fontFromJson(o.value(QStringLiteral("titleFont")), def.titleFont);
    layout.bodyFont = fontFromJson(o.value(QStringLiteral("bodyFont")), def.bodyFont);
    const QJsonArray cols = o.value(QStringLiteral("columns")).toArray();
    for (const QJsonValue& v : cols) {
        const QJsonObject c = v.toObject();
        TReportColumn col;
        col.caption = c.value(QStringLiteral("caption")).toString();
        col.visible = c.value(QStringLiteral("visible")).toBool(true);
        col.widthMm = c.value(QStringLiteral("width")).toDouble(25);
        // An unusable width goes back to 25 mm and not to the nearest limit, and the column itself
        // is kept.
        if (!std::isfinite(col.widthMm) || col.widthMm < MinColumnMm || col.widthMm > 2000)
            col.widthMm = 25;
        layout.columns << col;
    }
    // Any text other than "landscape", or none, means portrait.
    layout.orientation = o.value(QStringLiteral("orientation")).toString() == QLatin1String("landscape")
                             ? Landscape
                             : Portrait;
    const QJsonArray m = o.value(QStringLiteral("margins")).toArray();
    layout.marginLeftMm = clampMargin(m.at(0).toDouble(def.marginLeftMm), def.marginLeftMm);
    layout.marginTopMm = clampMargin(m.at(1).toDouble(def.marginTopMm), def.marginTopMm);
    layout.marginRightMm = clampMargin(m.at(2).toDouble(def.marginRightMm), def.marginRightMm);
    layout.marginBottomMm = clampMargin(m.at(3).toDouble(def.marginBottomMm), def.marginBottomMm);
    layout.headerText = o.value(QStringLiteral("header")).toString();
    // Only a missing or non-text footer brings the default back. A stored empty string stays
    // empty, so a footer the user removed is not restored.
    layout.footerText = o.value(QStringLiteral("footer")).toString(def.footerText);
    layout.fitToPageWidth = o.value(QStringLiteral("fitToPageWidth")).toBool(def.fitToPageWidth);
    return layout;
}

QSizeF TReportLayout::orientedPage(const QSizeF& paperMm) const
{
    // The sides are sorted first, so paper given lying down yields the same page as paper given
    // upright.
    const double shortSide = qMin(paperMm.width(), paperMm.height());
    const double longSide = qMax(paperMm.width(), paperMm.height());
    return orientation == Landscape ? QSizeF(longSide, shortSide) : QSizeF(shortSide, longSide);
}

QSizeF TReportLayout::printableSize(const QSizeF& paperMm) const
{
    const QSizeF page = orientedPage(paperMm);
    // Margins larger than the page give 0, not a negative size.
    return QSizeF(qMax(0.0, page.width() - marginLeftMm - marginRightMm),
                  qMax(0.0, page.height() - marginTopMm - marginBottomMm));
}

double TReportLayout::lineHeightMm(const TReportFont& font)
{
    // 9 pt gives 9 * 0.3528 * 1.5, about 4.76 mm.
    return font.pointSize * MmPerPoint * LineFactor;
}

double TReportLayout::titleHeightMm() const
{
    // The extra half leaves a gap below the title: 14 pt gives about 7.41 mm for the line and
    // 11.11 mm in all. A title of blanks takes no space, and paginate then marks no page as
    // titled.
    return title.trimmed().isEmpty() ? 0 : lineHeightMm(titleFont) * 1.5;
}

double TReportLayout::headerHeightMm() const
{
    return headerText.trimmed().isEmpty() ? 0 : lineHeightMm(bodyFont);
}

double TReportLayout::footerHeightMm() const
{
    return footerText.trimmed().isEmpty() ? 0 : lineHeightMm(bodyFont);
}

QList<QList<int>> TReportLayout::bands(double printableWidthMm) const
{
    QList<QList<int>> result;
    QList<int> current;
    double used = 0;
    for (int i = 0; i < columns.size(); ++i) {
        if (!columns[i].visible)
            continue;
        if (fitToPageWidth) {
            current << i;
            continue;
        }
        // Capping the width first means an overwide column fills one band exactly. With 180 mm and
        // columns of 80, 70 and 60, the first two use 150, the third would reach 210, and the
        // bands are {0, 1} and {2}.
        const double w = qMin(columns[i].widthMm, printableWidthMm);
        // The check for an empty band avoids adding a band without columns; the 1e-9 keeps
        // rounding in the sum from pushing out a column that fits exactly.
        if (!current.isEmpty() && used + w > printableWidthMm + 1e-9) {
            result << current;
            current.clear();
            used = 0;
        }
        current << i;
        used += w;
    }
    // With no visible column this adds one empty band, on which paginate relies to give at least
    // one page.
    if (!current.isEmpty() || result.isEmpty())
        result << current;
    return result;
}

QList<double> TReportLayout::bandWidths(const QList<int>& band, double printableWidthMm) const
{
    QList<double> widths;
    double total = 0;
    for (int i : band) {
        // Fitting keeps the columns' proportions; otherwise a column wider than the page is
        // narrowed to it.
        const double w = fitToPageWidth ? columns.value(i).widthMm : qMin(columns.value(i).widthMm, printableWidthMm);
        widths << w;
        total += w;
    }
    // Widths of 25, 50 and 25 on 180 mm become 45, 90 and 45. The test on total avoids a division
    // by zero for an empty band.
    if (fitToPageWidth && total > 0)
        for (double& w : widths)
            w = w * printableWidthMm / total;
    return widths;
}

QList<TReportPage> TReportLayout::paginate(int rows, const QSizeF& paperMm) const
{
    const QSizeF printable = printableSize(paperMm);
    const double row = rowHeightMm();
    // Every page: page header, the column captions (one row) and the footer.
    const double body = printable.height() - headerHeightMm() - footerHeightMm() - row;
    // At least one row per page, even when the body has no room, since the loop below advances by
    // this count and would otherwise not end. The 1e-9 keeps a row that fits exactly from being
    // lost to rounding.
    const int perPage = qMax(1, int(std::floor(body / row + 1e-9)));
    const int perFirstPage = qMax(1, int(std::floor((body - titleHeightMm()) / row + 1e-9)));
    const int bandCount = int(bands(printable.width()).size());

    QList<TReportPage> pages;
    for (int band = 0; band < bandCount; ++band) {
        int next = 0;
        bool first = true;
        // The body runs once even for zero rows, giving a page with rowCount 0. With 51 rows on
        // the first page and 54 on later ones, 120 rows split into 51, 54 and 15, and the next
        // band starts again at row 0.
        do {
            TReportPage page;
            page.band = band;
            page.firstRow = next;
            page.withTitle = first && titleHeightMm() > 0;
            page.rowCount = qMin(rows - next, first ? perFirstPage : perPage);
            pages << page;
            next += page.rowCount;
            first = false;
        } while (next < rows);
    }
    return pages;
}

QString TReportLayout::expand(const QString& text, int page, int pages, const QDate& date) const
{
    // One pass from left to right, so a title holding a placeholder's text is not filled again.
    const QList<QPair<QString, QString>> values = {
        {PagePlaceholder, QString::number(page)},
        {PagesPlaceholder, QString::number(pages)},
        {DatePlaceholder, date.toString(Qt::ISODate)},
        {TitlePlaceholder, title},
    };
    QString out;
    int at = 0;
    while (at < text.size()) {
        bool matched = false;
        for (const auto& [key, value] : values) {
            // The closing bracket is part of the key, so "[Page]" cannot match the start of
            // "[Pages]" and the order of the list does not matter. Case is ignored.
            if (text.mid(at, key.size()).compare(key, Qt::CaseInsensitive) == 0) {
                out += value;
                at += int(key.size());
                matched = true;
                break;
            }
        }
        if (!matched)
            out += text.at(at++);
    }
    return out;
}
