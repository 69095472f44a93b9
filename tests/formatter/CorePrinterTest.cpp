// Printer core: the layout steps, comment placement, letter case, the default routines
// end to end, the layout hook and the safety check that guards every result.

#include "CoreTreeDump.h"

#include "formatter/parser/FormatRun.h"
#include "formatter/scanner/LexxerScanner.h"
#include "formatter/scanner/WordList.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

namespace {

std::unique_ptr<TLexxerScanner> scanAll(const QString& text)
{
    auto scanner = std::make_unique<TLexxerScanner>(text);
    while (scanner->yylex() != 0) {
    }
    return scanner;
}

/// A printer with no tree, for driving the steps by hand; it holds the comments of the
/// text given.
struct Bare {
    explicit Bare(const QString& text = QString())
        : scanner(scanAll(text)), holder(std::make_unique<YPrinter>(nullptr, scanner.get())),
          printer(*holder)
    {
    }
    std::unique_ptr<TLexxerScanner> scanner;
    std::unique_ptr<YPrinter> holder;
    YPrinter& printer;
};

YFormatResult formatLf(const QString& source)
{
    return YFormatRun::format(source, [](YPrinter& p) {
        p.FCaseOther = ycFixed;
        p.FCasePackage = ycFixed;
        p.FCaseException = ycFixed;
        p.FLineBreak = QStringLiteral("\n");
    });
}

} // namespace

TEST(FormatterCorePrinter, PadCountsTabStops)
{
    const struct {
        int column;
        int n;
        const char* written;
    } cases[] = {{5, 2, "  "}, {5, 7, "\t\t"}, {0, 6, "\t  "}, {3, 0, ""}, {3, -2, ""}};
    for (const auto& c : cases) {
        Bare b;
        b.printer.FTabs = true;
        b.printer.FTabSize = 4;
        b.printer.raw(QString(c.column, u'x'));
        b.printer.pad(c.n);
        EXPECT_EQ(b.printer.dump().mid(c.column), QString::fromLatin1(c.written));
        EXPECT_EQ(b.printer.FRawChars, c.column + qMax(0, c.n));
    }
}

TEST(FormatterCorePrinter, BackUpHangsClauseKeywordsLeftOfTheBlock)
{
    const struct {
        const char* text;
        bool useBlock;
        int column;
    } cases[] = {{"FROM ", false, 2}, {"FROM ", true, 0}, {"INTERSECT ", false, 0}};
    for (const auto& c : cases) {
        Bare b;
        b.printer.openBlock(QStringLiteral("SELECT "));
        b.printer.raw(QStringLiteral("a"));
        b.printer.newLine();
        b.printer.backUp(QString::fromLatin1(c.text), c.useBlock);
        EXPECT_EQ(b.printer.FRawChars, c.column) << c.text;
        b.printer.emitSymbol(QStringLiteral("FROM"));
        EXPECT_EQ(b.printer.dump(), QStringLiteral("SELECT a\n") + QString(c.column, u' ')
                      + QStringLiteral("FROM"));
    }
}

TEST(FormatterCorePrinter, LinesBreakBeforeAWordThatWouldPassTheMargin)
{
    // Margin 82: a word set apart by a blank stays while the line then holds 82 characters
    // or fewer, else it starts the next line; ",", ")", ".", ":" and ";" never do.
    auto line = [](int length, const QString& symbol) {
        Bare b;
        b.printer.FLeft = 4;
        b.printer.raw(QString(length, u'a'));
        b.printer.emitSymbol(symbol, true);
        return b.printer.dump().mid(length);
    };
    EXPECT_EQ(line(77, QStringLiteral("FROM")), QStringLiteral(" FROM"));
    EXPECT_EQ(line(78, QStringLiteral("FROM")), QStringLiteral("\n    FROM"));
    EXPECT_EQ(line(83, QStringLiteral(",")), QStringLiteral(" ,"));
    EXPECT_EQ(line(83, QStringLiteral(";")), QStringLiteral(" ;"));
    // A name takes the wrap check too; the line goes on one indent step right of where the
    // broken line started.
    Bare b;
    b.printer.raw(QString(75, u'a'));
    b.printer.word(QString(), true);
    b.printer.cased(QStringLiteral("name"), ycFixed);
    EXPECT_FALSE(b.printer.dump().contains(u'\n'));
    b.printer.word(QStringLiteral("'lit'"), true);
    EXPECT_TRUE(b.printer.dump().endsWith(QStringLiteral("name\n   'lit'")));

    // A word glued to what stands before it ("='x'", "a*2") moves only once the line is past
    // the margin; a literal that spans lines counts its first line.
    Bare glued;
    glued.printer.raw(QString(80, u'a') + QStringLiteral("="));
    glued.printer.word(QStringLiteral("'xyz'"));
    EXPECT_FALSE(glued.printer.dump().contains(u'\n'));
    glued.printer.raw(QStringLiteral("*"));
    glued.printer.word(QStringLiteral("2"));
    EXPECT_TRUE(glued.printer.dump().endsWith(QStringLiteral("*\n   2")));
    Bare spanning;
    spanning.printer.raw(QString(70, u'a'));
    spanning.printer.word(QStringLiteral("'abc\r\n") + QString(40, u'x') + QStringLiteral("'"), true);
    EXPECT_FALSE(spanning.printer.dump().startsWith(QString(70, u'a') + QStringLiteral("\n")));

    // A new line only where it starts further left: a word right after an opening
    // parenthesis (the margin of its contents) stays.
    Bare paren;
    paren.printer.raw(QString(85, u'a') + QStringLiteral("("));
    paren.printer.FLeft = 86;
    paren.printer.word(QStringLiteral("'xyz'"), false);
    EXPECT_FALSE(paren.printer.dump().contains(u'\n'));

    // Indented past the margin (deep nesting), a line holding only its indentation is not
    // broken again: that would leave a line of blanks and start the text no further left.
    Bare deep;
    deep.printer.FLeft = 300;
    deep.printer.newLine();
    deep.printer.emitSymbol(QStringLiteral("FROM"));
    deep.printer.word(QStringLiteral("t"), true);
    deep.printer.newLine();
    deep.printer.backUp(QStringLiteral("  "), false);
    deep.printer.word(QStringLiteral("u"), true);
    const QString indent(300, u' ');
    EXPECT_EQ(deep.printer.dump(), QStringLiteral("\n") + indent + QStringLiteral("FROM\n") + indent
                  + QStringLiteral("   t\n") + QString(298, u' ') + QStringLiteral(" u"));
}

TEST(FormatterCorePrinter, CommentsTakeTheirPlaces)
{
    // Keys: x=1, y=2.
    Bare b(QStringLiteral("x -- one\n-- between\n y /* in */ -- two\n-- three\n"));
    YPrinter& p = b.printer;
    p.FCommentRight = 16;
    p.FLeft = 6;
    p.raw(QStringLiteral("x"));
    p.keyComments(1);
    p.newLine();
    p.raw(QStringLiteral("y"));
    p.keyComments(2);
    p.newLine();
    EXPECT_EQ(p.dump(), QStringLiteral("x               -- one\n"
                                       "-- between\n"
                                       "      y /* in */ -- two\n"
                                       "-- three\n"
                                       "      "));

    // A line already past the comment column: the comment follows with no blank.
    Bare c(QStringLiteral("x -- one"));
    c.printer.FCommentRight = 16;
    c.printer.raw(QString(20, u'a'));
    c.printer.keyComments(1);
    c.printer.newLine();
    EXPECT_EQ(c.printer.dump(), QString(20, u'a') + QStringLiteral("-- one\n"));
}

TEST(FormatterCorePrinter, ClosingABlockOnAnEmptyLineMovesItBack)
{
    Bare b;
    b.printer.indentLine();
    b.printer.indentLine();
    b.printer.closeBlock(true);
    EXPECT_EQ(b.printer.dump(), QStringLiteral("\n\n   "));
    b.printer.raw(QStringLiteral("x"));
    b.printer.closeBlock(true);
    EXPECT_EQ(b.printer.FLeft, 0);
    b.printer.newLine();
    EXPECT_EQ(b.printer.dump(), QStringLiteral("\n\n   x\n"));

    Bare named;
    named.printer.openBlock(QStringLiteral("SELECT "));
    named.printer.newLine();
    named.printer.closeBlock(false);
    EXPECT_EQ(named.printer.dump(), QStringLiteral("SELECT\n"));
}

TEST(FormatterCorePrinter, NoLineEndsInABlank)
{
    // The blank written before a part that turned out empty, and a line of nothing but its
    // indentation (tabs too), are gone at the line break; a literal that spans lines keeps
    // the blanks inside it.
    Bare b;
    b.printer.FTabs = true;
    b.printer.FTabSize = 4;
    b.printer.raw(QStringLiteral("ORDER"));
    b.printer.word(QString(), false, true);
    b.printer.FLeft = 9;
    b.printer.newLine();
    b.printer.newLine();
    b.printer.word(QStringLiteral("'a  \r\n  b'"), false, true);
    b.printer.word(QString(), true, false);
    b.printer.newLine();
    EXPECT_EQ(b.printer.dump(), QStringLiteral("ORDER\n\n\t\t 'a  \r\n  b'\n\t\t "));

    // Where after-comments end the line they stand where they stood.
    Bare c(QStringLiteral("x -- one"));
    c.printer.FCommentRight = 4;
    c.printer.raw(QStringLiteral("abcd "));
    c.printer.keyComments(1);
    c.printer.newLine();
    EXPECT_EQ(c.printer.dump(), QStringLiteral("abcd -- one\n"));
}

TEST(FormatterCorePrinter, LetterCases)
{
    EXPECT_EQ(YPrinter::applyCase(QStringLiteral("GROUP "), ycInits), QStringLiteral("Group "));
    EXPECT_EQ(YPrinter::applyCase(QStringLiteral("mIXed"), ycInits), QStringLiteral("Mixed"));
    EXPECT_EQ(YPrinter::applyCase(QStringLiteral("éa"), ycUpper), QStringLiteral("éA"));
    EXPECT_EQ(YPrinter::applyCase(QStringLiteral("ÉA"), ycLower), QStringLiteral("Éa"));
    EXPECT_EQ(YPrinter::applyCase(QStringLiteral("MiX"), ycFixed), QStringLiteral("MiX"));

    ASSERT_TRUE(LoadFormatterWordLists());
    Bare b;
    b.printer.FCasePackage = ycLower;
    b.printer.FCaseException = ycInits;
    b.printer.FCaseOther = ycFixed;
    EXPECT_EQ(b.printer.caseOfName(QStringLiteral("DBMS_OUTPUT")), ycLower);
    EXPECT_EQ(b.printer.caseOfName(QStringLiteral("no_data_found")), ycInits);
    EXPECT_EQ(b.printer.caseOfName(QStringLiteral("my_table")), ycFixed);
    b.printer.FCaseKeyword = ycLower;
    b.printer.emitSymbol(QStringLiteral("SELECT"));
    EXPECT_EQ(b.printer.dump(), QStringLiteral("select"));
}

TEST(FormatterCorePrinter, ListCommaFollowsTheListMode)
{
    Bare inlineList;
    inlineList.printer.pushModes(false);
    inlineList.printer.listComma(true);
    EXPECT_EQ(inlineList.printer.dump(), QStringLiteral(", "));

    Bare trailing;
    trailing.printer.FCommaTrailing = true;
    trailing.printer.FLeft = 2;
    trailing.printer.listComma(true);
    EXPECT_EQ(trailing.printer.dump(), QStringLiteral(",\n  "));

    for (bool cdm : {false, true}) {
        Bare leading;
        leading.printer.FCommaCDMLeading = cdm;
        leading.printer.openBlock(QStringLiteral("SELECT "));
        leading.printer.raw(QStringLiteral("a"));
        leading.printer.listComma(false);
        leading.printer.raw(QStringLiteral("b"));
        EXPECT_EQ(leading.printer.dump(), QStringLiteral("SELECT a\n")
                      + QString(cdm ? 6 : 7, u' ') + QStringLiteral(",b"));
    }
}

TEST(FormatterCorePrinter, FormatsEndToEndWithTheDefaultRoutines)
{
    const QString dir = QStringLiteral(TESSALY_FIXTURES "/formatter/core");
    const QStringList inputs = QDir(dir).entryList({QStringLiteral("*.sql")}, QDir::Files);
    ASSERT_FALSE(inputs.isEmpty());
    for (const QString& name : inputs) {
        QFile in(dir + QLatin1Char('/') + name);
        QFile expected(dir + QLatin1Char('/') + name.chopped(4) + QStringLiteral(".out"));
        ASSERT_TRUE(in.open(QIODevice::ReadOnly) && expected.open(QIODevice::ReadOnly)) << qPrintable(name);
        const YFormatResult r = formatLf(QString::fromUtf8(in.readAll()));
        EXPECT_EQ(r.errorLine, -1) << qPrintable(name) << ": " << qPrintable(r.error);
        EXPECT_EQ(r.text, QString::fromUtf8(expected.readAll())) << qPrintable(name);
    }
}

TEST(FormatterCorePrinter, FailuresReturnTheSourceUnchanged)
{
    const struct {
        const char* source;
        qint32 line;
    } cases[] = {
        {"SELECT *\nFROM t\nFETCH FIRST 1 ROWS ONLY", 3},
        {"SELECT a FROM t LEFT OUTSIDE JOIN u ON t.id = u.id", 1},
        // The server reads what an executable comment holds; the formatter does not, so the
        // statement around it is incomplete to the grammar.
        {"SELECT a FROM t;\n/*!50000 SELECT */ 2 FROM t", 2},
        {"SELECT a\nFROM t WHERE b = 'x' ! c", 2},
    };
    for (const auto& c : cases) {
        const QString source = QString::fromUtf8(c.source);
        const YFormatResult r = YFormatRun::format(source);
        EXPECT_EQ(r.text, source) << c.source;
        EXPECT_EQ(r.errorLine, c.line) << c.source;
        EXPECT_FALSE(r.error.isEmpty());
    }
    // Blank text stays as it is, without an error.
    const YFormatResult blank = YFormatRun::format(QStringLiteral("  \n\t "));
    EXPECT_EQ(blank.text, QStringLiteral("  \n\t "));
    EXPECT_EQ(blank.errorLine, -1);
}

TEST(FormatterCorePrinter, HintsKeepTheirPlaceAmongTheTokens)
{
    // Optimizer hints and executable comments are printed between the same two tokens as in
    // the source (an ordinary comment would move to the end of the line or the top).
    const struct {
        const char* source;
        const char* expected;
    } cases[] = {
        {"SELECT /*+ NO_INDEX(t) */ a FROM t", "SELECT /*+ NO_INDEX(t) */ a FROM t"},
        {"/*!40101 x */ SELECT a FROM t WHERE b IN (SELECT /*+ SEMIJOIN(FIRSTMATCH) */ c FROM u)",
         "/*!40101 x */ SELECT a FROM t WHERE b IN (SELECT /*+ SEMIJOIN(FIRSTMATCH) */ c FROM u)"},
        {"SELECT a FROM t WHERE b = 1 /*M!100500 AND c = 2 */;",
         "SELECT a FROM t WHERE b = 1 /*M!100500 AND c = 2 */;\n"},
    };
    for (const auto& c : cases) {
        const YFormatResult r = formatLf(QString::fromUtf8(c.source));
        EXPECT_EQ(r.errorLine, -1) << c.source << ": " << qPrintable(r.error);
        EXPECT_EQ(r.text, QString::fromUtf8(c.expected)) << c.source;
    }
    // An after-comment on the line of a hint still starts at the comment column (82).
    const YFormatResult r = formatLf(QStringLiteral("/*!40101 x */ SELECT a FROM t -- c\nWHERE b = 1"));
    EXPECT_EQ(r.errorLine, -1) << qPrintable(r.error);
    EXPECT_EQ(r.text, QStringLiteral("/*!40101 x */ SELECT a FROM t WHERE b = 1") + QString(41, u' ')
                          + QStringLiteral("-- c\n"));
}

TEST(FormatterCorePrinter, CommentsAreNeverLost)
{
    const YFormatResult r = formatLf(QStringLiteral("-- head\nSELECT a /* in */ FROM t -- last"));
    ASSERT_TRUE(r.ok()) << qPrintable(r.error);
    // The last comment waits for the end of its line, at the comment column.
    EXPECT_EQ(r.text, QStringLiteral("-- head\n\nSELECT a /* in */ FROM t") + QString(58, u' ')
                          + QStringLiteral("-- last\n"));
    const YFormatResult only = formatLf(QStringLiteral("/* only */\n-- comments\n"));
    ASSERT_TRUE(only.ok());
    EXPECT_EQ(only.text, QStringLiteral(" /* only */ -- comments\n\n"));
}

TEST(FormatterCorePrinter, PrintingAgainGivesWhatANewPrinterGives)
{
    const QString source = QStringLiteral("begin if a = 1 then x := 1; end if; end;");
    auto first = coretest::parse(source);
    ASSERT_TRUE(first);
    ASSERT_TRUE(first->print());
    const QString once = first->dump();
    ASSERT_TRUE(first->print());
    EXPECT_EQ(first->dump(), once);
    first->FCaseKeyword = ycLower;
    first->FIndent = 5;
    ASSERT_TRUE(first->print());
    auto fresh = coretest::parse(source);
    fresh->FCaseKeyword = ycLower;
    fresh->FIndent = 5;
    ASSERT_TRUE(fresh->print());
    EXPECT_EQ(first->dump(), fresh->dump());
    EXPECT_NE(first->dump(), once);
}

TEST(FormatterCorePrinter, SafetyCheckCatchesAWrongPrinter)
{
    const QString source = QStringLiteral("SELECT name FROM t WHERE id = 1 AND b = 'x'");
    const struct {
        const char* kind;
        YPrintRoutine routine;
    } wrong[] = {
        {"identifier", [](YPrinter& p, YDataHolder& n) { p.word(n.yyString.toUpper(), true); }},
        {"where_condition_whole", [](YPrinter&, YDataHolder&) {}},
        {"list_and", [](YPrinter& p, YDataHolder& n) { p.dispatch(n.child(0)); }},
        {"relation_op", [](YPrinter& p, YDataHolder&) { p.word(QStringLiteral("<>"), true); }},
        {"literal", [](YPrinter& p, YDataHolder& n) { p.word(n.yyString + n.yyString, true); }},
        {"list_columns", [](YPrinter& p, YDataHolder& n) { p.dispatch(&YPrinter::requireChild(n, 9)); }},
    };
    for (const auto& w : wrong) {
        auto printer = coretest::parse(source);
        ASSERT_TRUE(printer);
        printer->FCaseOther = ycFixed;
        printer->setRoutine(QString::fromLatin1(w.kind), w.routine);
        const YFormatResult r = YFormatRun::print(source, *printer);
        EXPECT_EQ(r.text, source) << w.kind;
        EXPECT_GE(r.errorLine, 1) << w.kind;
    }
    // Names printed in another letter case are a change too (table names are
    // case-sensitive on the server), unless the name case options ask for it: the
    // component and this run share one check.
    const YFormatResult upper = YFormatRun::format(source, [](YPrinter& p) { p.FCaseOther = ycUpper; });
    EXPECT_EQ(upper.text, QStringLiteral("SELECT NAME FROM T WHERE ID = 1 AND B = 'x'"));
    EXPECT_EQ(upper.errorLine, -1);
}

TEST(FormatterCorePrinter, RegisteredLayoutsReplaceTheDefault)
{
    YPrinter::registerLayout(QStringLiteral("null_statement"), [](YPrinter& p, YDataHolder&) {
        p.emitSymbol(QStringLiteral("NULL"));
        p.emitSymbol(QStringLiteral("NULL"), true);
    });
    auto changed = coretest::parse(QStringLiteral("BEGIN NULL; END;"));
    YPrinter::registerLayout(QStringLiteral("null_statement"),
                             YPrinter::defaultRoutine(QStringLiteral("null_statement")));
    ASSERT_TRUE(changed && changed->print());
    EXPECT_TRUE(changed->dump().contains(QStringLiteral("NULL NULL;")));
    EXPECT_EQ(YPrinter::knownKinds().size(), 248);
}
