#pragma once
// The checks every statement of a family table of MySQL statements goes through: it formats
// (no error line), keeps its tokens under the component's one check, ends no line in a blank
// (but for the landed layouts of the kinds shared with the other dialect), and formats to
// itself again.

#include "LayoutSupport.h"

#include "formatter/scanner/TokenCheck.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace layouttest {

/// True for a line that may end in a blank under the landed layouts: "INSERT ", "DELETE "
/// and a left-aligned "ORDER " alone on their line, "FOR EACH ROW ", a condition with THEN on
/// the next line, and a list comma where the line breaks at the margin.
inline bool landedTrailingBlank(const QStringList& outLines, qsizetype i)
{
    const QString& l = outLines[i];
    const QString word = l.trimmed().toUpper();
    const bool beforeThen = i + 1 < outLines.size()
        && outLines[i + 1].trimmed().toUpper() == QLatin1String("THEN");
    return word == QLatin1String("ORDER") || word == QLatin1String("INSERT")
        || word == QLatin1String("DELETE") || word.endsWith(QLatin1String("FOR EACH ROW"))
        || beforeThen || l.endsWith(QLatin1String(", "));
}

inline void checkFamilyStatement(const QString& input, const Options& options)
{
    qint32 line = 0;
    const QString out = format(input, options, &line);
    if (line != -1) {
        ADD_FAILURE() << "does not parse, error line " << line;
        return;
    }
    qint32 at = 0;
    QString reason;
    EXPECT_TRUE(YTokenCheck::same(input, out, &at, &reason)) << reason.toStdString();
    const QStringList outLines = out.split(QStringLiteral("\r\n"));
    for (qsizetype i = 0; i < outLines.size(); ++i) {
        if (!landedTrailingBlank(outLines, i)) {
            EXPECT_FALSE(outLines[i].endsWith(u' ') || outLines[i].endsWith(u'\t'))
                << lines(out).toStdString();
        }
    }
    qint32 again = 0;
    EXPECT_EQ(lines(format(out, options, &again)).toStdString(), lines(out).toStdString());
    EXPECT_EQ(again, -1);
}

/// The option sets the MySQL family tables run under.
inline const std::vector<std::pair<const char*, Options>>& mysqlOptionSets()
{
    static const std::vector<std::pair<const char*, Options>> sets = {
        {"shipped defaults", [](TPLSQLFormatter& f) {
             f.setAttributes(QStringLiteral(TESSALY_SOURCE_RESOURCES "/formatter/conf-formatter.xml"));
         }},
        {"everything off", {}},
        {"stacked, leading commas, new lines", [](TPLSQLFormatter& f) {
             f.setSelectStacked(true);
             f.setInsertStacked(true);
             f.setUpdateStacked(true);
             f.setCommaCDMLeading(true);
             f.setSelectAlignLeft(true);
             f.setNewLineForThen(true);
             f.setNewLineForLoop(true);
             f.setSpaceInsideParens(true);
         }},
        {"narrow, tabs, lower case", [](TPLSQLFormatter& f) {
             f.setRightMargin(16);
             f.setUseTabs(true);
             f.setTabSize(4);
             f.setCaseForKeywords(ycLower);
         }},
    };
    return sets;
}

} // namespace layouttest
