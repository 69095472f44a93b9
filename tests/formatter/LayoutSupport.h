#pragma once
// Helpers of the layout suites: a formatter with every layout flag off, and a readable
// form of printed text (line breaks as "|", so a failing case shows its lines).

#include "formatter/PLSQLFormatter.h"

#include <QString>
#include <functional>
#include <utility>
#include <vector>

namespace layouttest {

using Options = std::function<void(TPLSQLFormatter&)>;

/// Every layout flag off, margins 82, indent and tabs 3, keywords in capitals, every other
/// word as written, no comma style.
inline void allOff(TPLSQLFormatter& f)
{
    f.setTabSize(3);
    f.setUseTabs(false);
    f.setRightMargin(82);
    f.setCommentsMargin(82);
    f.setIndentSize(3);
    f.setNewLineForThen(false);
    f.setNewLineForLoop(false);
    f.setNewLineForIsAs(false);
    f.setCaseForKeywords(ycUpper);
    f.setCaseForBuiltins(ycUpper);
    f.setCaseForPackages(ycFixed);
    f.setCaseForExceptions(ycFixed);
    f.setCaseForOthers(ycFixed);
    for (auto set : {&TPLSQLFormatter::setVarsFixed, &TPLSQLFormatter::setArgsFixed,
                     &TPLSQLFormatter::setParamsFixed, &TPLSQLFormatter::setArgsStacked,
                     &TPLSQLFormatter::setParamsStacked, &TPLSQLFormatter::setFunParamsStacked,
                     &TPLSQLFormatter::setSpaceBeforeParens,
                     &TPLSQLFormatter::setSpaceInsideParens, &TPLSQLFormatter::setCommaLeading,
                     &TPLSQLFormatter::setCommaTrailing, &TPLSQLFormatter::setCommaCDMLeading,
                     &TPLSQLFormatter::setBoolWrapped, &TPLSQLFormatter::setBoolAlignmentRight,
                     &TPLSQLFormatter::setAssignmentsFixed, &TPLSQLFormatter::setSelectStacked,
                     &TPLSQLFormatter::setInsertStacked, &TPLSQLFormatter::setUpdateStacked,
                     &TPLSQLFormatter::setDeleteStacked, &TPLSQLFormatter::setIntoStacked,
                     &TPLSQLFormatter::setOrderStacked, &TPLSQLFormatter::setSelectAlignLeft,
                     &TPLSQLFormatter::setInsertAlignLeft, &TPLSQLFormatter::setUpdateAlignLeft,
                     &TPLSQLFormatter::setDeleteAlignLeft})
        (f.*set)(false);
}

/// The text with each line break (LF, or CR LF) shown as "|".
inline QString lines(const QString& text)
{
    QString out = text;
    out.replace(QLatin1String("\r\n"), QLatin1String("|")).replace(QLatin1Char('\n'), QLatin1Char('|'));
    return out;
}

/// Formats a text with every flag off and then the given options; the error line of the
/// run goes to *errorLine when asked.
inline QString format(const QString& source, const Options& options = {}, qint32* errorLine = nullptr)
{
    TPLSQLFormatter f;
    allOff(f);
    if (options)
        options(f);
    f.setSource(source);
    const QString out = f.Formatted();
    if (errorLine)
        *errorLine = f.ErrorLine();
    return out;
}

/// Statements of one family, each formatted under every option set.
struct Family {
    const char* name;
    std::vector<const char*> statements;
};

/// One golden case: options, input and the exact output with "|" for CR LF.
struct Golden {
    const char* name;
    Options options;
    const char* input;
    const char* expected;
};

/// The shipped configuration file (what a user gets with no file of their own).
inline void shipped(TPLSQLFormatter& f)
{
    f.setAttributes(QStringLiteral(TESSALY_SOURCE_RESOURCES "/formatter/conf-formatter.xml"));
}

/// The option sets the MySQL families are formatted under: the shipped configuration,
/// everything off, stacked lists with leading commas (left aligned, or with THEN and LOOP on
/// new lines), and a narrow margin with tabs.
inline const std::vector<std::pair<const char*, Options>>& mysqlOptionSets()
{
    static const std::vector<std::pair<const char*, Options>> sets = {
        {"shipped defaults", &shipped},
        {"everything off", {}},
        {"stacked, leading commas, left aligned", [](TPLSQLFormatter& f) {
             f.setSelectStacked(true);
             f.setOrderStacked(true);
             f.setInsertStacked(true);
             f.setUpdateStacked(true);
             f.setFunParamsStacked(true);
             f.setCommaCDMLeading(true);
             f.setSelectAlignLeft(true);
             f.setSpaceBeforeParens(true);
             f.setSpaceInsideParens(true);
         }},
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
             f.setCaseForBuiltins(ycInits);
             f.setBoolAlignmentRight(true);
         }},
    };
    return sets;
}

} // namespace layouttest

#include "formatter/scanner/LexxerScanner.h"
#include "formatter/scanner/TokenCheck.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace layouttest {

/// Each golden case formats to its expected text, with no error line.
template <std::size_t N>
void expectGoldens(const Golden (&cases)[N])
{
    for (const Golden& g : cases) {
        qint32 line = 0;
        EXPECT_EQ(lines(format(QString::fromUtf8(g.input), g.options, &line)).toStdString(),
                  std::string(g.expected))
            << g.name;
        EXPECT_EQ(line, -1) << g.name;
    }
}

/// The lines of a printed text that run past the margin although they could break: a line
/// may pass it only with a single word (a long name, a literal), with a comment, with the
/// ",", ";" and ")" that close it, or when its indentation alone reaches the margin.
inline QStringList linesPastTheMargin(const QString& out, qint32 margin)
{
    // Where each token starts and ends, so blanks inside literals and comments are no breaks.
    QList<std::pair<qsizetype, qsizetype>> spans;
    QList<qsizetype> comments;
    TLexxerScanner scanner(out);
    scanner.onComment = [&](const QString&) { comments.append(scanner.commentStart()); };
    while (scanner.yylex() != 0)
        spans.append({scanner.tokenStart(), scanner.tokenEnd()});
    QStringList bad;
    qsizetype lineStart = 0;
    qsizetype next = 0; // first token not before the line
    while (lineStart <= out.size()) {
        qsizetype lineEnd = out.indexOf(u'\n', lineStart);
        if (lineEnd < 0)
            lineEnd = out.size();
        const qsizetype nextStart = lineEnd + 1;
        if (lineEnd > lineStart && out.at(lineEnd - 1) == u'\r')
            --lineEnd;
        const QString line = out.mid(lineStart, lineEnd - lineStart);
        while (next < spans.size() && spans[next].first < lineStart)
            ++next;
        qsizetype indent = 0;
        while (indent < line.size() && (line[indent] == u' ' || line[indent] == u'\t'))
            ++indent;
        bool commentOnLine = false;
        for (qsizetype c : comments)
            commentOnLine = commentOnLine || (c >= lineStart && c < lineEnd);
        // The ",", ";" and ")" that close a line hang past the margin: they never start one.
        qsizetype length = line.size();
        while (length > 0 && (line[length - 1] == u',' || line[length - 1] == u';' || line[length - 1] == u')'))
            --length;
        if (length > margin && indent < margin && !commentOnLine) {
            // Words on the line: tokens set apart by a blank from the one before them.
            int words = 0;
            qsizetype previousEnd = -1;
            for (qsizetype t = next; t < spans.size() && spans[t].first < lineEnd; ++t) {
                const QString text = out.mid(spans[t].first, spans[t].second - spans[t].first);
                const bool closing = text == QLatin1String(",") || text == QLatin1String(";")
                    || text == QLatin1String(")");
                if (previousEnd < 0 || (spans[t].first > previousEnd && !closing))
                    ++words;
                previousEnd = spans[t].second;
            }
            if (words > 1)
                bad.append(line);
        }
        lineStart = nextStart;
    }
    return bad;
}

/// A statement of a family table formats with the options (no error line), keeps its tokens
/// under the component's one check, ends no line in a blank or tab, and formats to itself
/// again.
inline void expectFormatsKeepsTokensAndIsStable(const QString& input, const Options& options)
{
    qint32 line = 0;
    const QString out = format(input, options, &line);
    ASSERT_EQ(line, -1) << "does not parse";
    qint32 at = 0;
    QString reason;
    EXPECT_TRUE(YTokenCheck::same(input, out, &at, &reason)) << reason.toStdString();
    for (const QString& l : out.split(u'\n'))
        EXPECT_FALSE(l.endsWith(u' ') || l.endsWith(u'\t') || l.endsWith(u'\r')) << lines(out).toStdString();
    qint32 again = 0;
    EXPECT_EQ(lines(format(out, options, &again)).toStdString(), lines(out).toStdString());
    EXPECT_EQ(again, -1);
}

/// Every statement of every family, under every MySQL option set.
template <std::size_t N>
void expectFamilies(const Family (&families)[N])
{
    for (const Family& family : families) {
        for (const char* statement : family.statements) {
            const QString input = QString::fromUtf8(statement);
            for (const auto& [name, options] : mysqlOptionSets()) {
                SCOPED_TRACE(std::string(family.name) + " / " + name + ": " + statement);
                expectFormatsKeepsTokensAndIsStable(input, options);
            }
        }
    }
}

} // namespace layouttest

namespace layouttest {

/// Formats the case's input and compares the exact output; the output must also format to
/// itself (idempotence) and pass the token check (no error line).
inline void checkGolden(const Golden& g)
{
    SCOPED_TRACE(g.name);
    qint32 line = 0;
    const QString out = format(QString::fromUtf8(g.input), g.options, &line);
    EXPECT_EQ(line, -1);
    EXPECT_EQ(lines(out).toStdString(), std::string(g.expected));
    qint32 again = 0;
    EXPECT_EQ(lines(format(out, g.options, &again)).toStdString(), lines(out).toStdString())
        << "formatting the output again changes it";
    EXPECT_EQ(again, -1);
}

} // namespace layouttest
