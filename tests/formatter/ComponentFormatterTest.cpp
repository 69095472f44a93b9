// The formatter component: options and their write rules, the configuration file, the
// Formatted / ErrorLine contract and the check of the printed text.

#include "LayoutSupport.h"

#include "formatter/FormatterConfig.h"
#include "formatter/PLSQLFormatter.h"
#include "formatter/scanner/WordList.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace layouttest;

namespace {

/// Writes a configuration text to a file in the folder and returns its path.
QString writeConfig(const QTemporaryDir& dir, const QString& xml, const char* name = "conf.xml")
{
    const QString path = dir.filePath(QLatin1String(name));
    QFile f(path);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(xml.toUtf8());
    return path;
}

QString wrap(const QString& inner)
{
    return QStringLiteral("<?xml version=\"1.0\"?><formatter>") + inner + QStringLiteral("</formatter>");
}

/// Every option as one text, to compare two formatters.
QString optionsOf(const TPLSQLFormatter& f)
{
    QStringList v;
    v << QString::number(f.TabSize()) << QString::number(f.UseTabs()) << QString::number(f.RightMargin())
      << QString::number(f.IndentSize()) << QString::number(f.CommentsMargin())
      << QString::number(f.NewLineForThen()) << QString::number(f.NewLineForLoop())
      << QString::number(f.NewLineForIsAs()) << QString::number(f.CaseForKeywords())
      << QString::number(f.CaseForBuiltins()) << QString::number(f.CaseForPackages())
      << QString::number(f.CaseForExceptions()) << QString::number(f.CaseForOthers());
    for (bool b : {f.VarsFixed(), f.ArgsFixed(), f.ParamsFixed(), f.ArgsStacked(), f.ParamsStacked(),
                   f.FunParamsStacked(), f.SpaceBeforeParens(), f.SpaceInsideParens(), f.CommaLeading(),
                   f.CommaTrailing(), f.CommaCDMLeading(), f.CommaCompact(), f.BoolWrapped(),
                   f.BoolAlignmentRight(), f.AssignmentsFixed(), f.SelectStacked(), f.InsertStacked(),
                   f.UpdateStacked(), f.DeleteStacked(), f.IntoStacked(), f.OrderStacked(),
                   f.SelectAlignLeft(), f.InsertAlignLeft(), f.UpdateAlignLeft(), f.DeleteAlignLeft()})
        v << QString::number(b);
    return v.join(u',');
}

} // namespace

TEST(ComponentFormatter, DefaultsAreTheOptionsDialogDefaults)
{
    TPLSQLFormatter f;
    EXPECT_EQ(f.TabSize(), 3);
    EXPECT_FALSE(f.UseTabs());
    EXPECT_EQ(f.RightMargin(), 78);
    EXPECT_EQ(f.CommentsMargin(), 78);
    EXPECT_EQ(f.IndentSize(), 3);
    EXPECT_EQ(f.CaseForKeywords(), ycUpper);
    EXPECT_EQ(f.CaseForOthers(), ycFixed);
    EXPECT_TRUE(f.CommaTrailing());
    EXPECT_TRUE(f.BoolWrapped());
    EXPECT_TRUE(f.SelectAlignLeft());

    // The shipped configuration file is the dialog's default file, and reading it changes
    // nothing.
    QFile shipped(QStringLiteral(TESSALY_SOURCE_RESOURCES "/formatter/conf-formatter.xml"));
    ASSERT_TRUE(shipped.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromLatin1(shipped.readAll()), FormatterConfig().toXml());
    TPLSQLFormatter read;
    read.setAttributes(shipped.fileName());
    EXPECT_EQ(optionsOf(read), optionsOf(f));

    f.setSource(QStringLiteral("select a, b from Tab1 t where x = 1 and y = 2 order by a"));
    EXPECT_EQ(lines(f.Formatted()),
              QStringLiteral("SELECT a, b|FROM Tab1 t|WHERE x = 1 AND y = 2|ORDER|       BY a"));
    EXPECT_EQ(f.ErrorLine(), -1);
}

TEST(ComponentFormatter, OptionWritesKeepTheirLimits)
{
    TPLSQLFormatter f;
    f.setTabSize(0);
    f.setIndentSize(-4);
    f.setRightMargin(5);
    f.setCommentsMargin(15);
    EXPECT_EQ(f.TabSize(), 1);
    EXPECT_EQ(f.IndentSize(), 1);
    EXPECT_EQ(f.RightMargin(), 16);
    EXPECT_EQ(f.CommentsMargin(), 16);
    f.setTabSize(1000);
    f.setIndentSize(2147483647);
    f.setRightMargin(2147483647);
    f.setCommentsMargin(100000);
    EXPECT_EQ(f.TabSize(), 99);
    EXPECT_EQ(f.IndentSize(), 99);
    EXPECT_EQ(f.RightMargin(), 9999);
    EXPECT_EQ(f.CommentsMargin(), 9999);
    f.setCaseForOthers(YCases(7));
    EXPECT_EQ(f.CaseForOthers(), ycFixed);

    // The comma styles exclude each other; switching the chosen one off leaves none.
    f.setCommaLeading(true);
    EXPECT_TRUE(f.CommaLeading());
    EXPECT_FALSE(f.CommaTrailing());
    EXPECT_FALSE(f.CommaCompact());
    f.setCommaCompact(false);
    EXPECT_FALSE(f.CommaCompact());
    f.setCommaTrailing(false); // already off: nothing else changes
    EXPECT_TRUE(f.CommaLeading());
    f.setCommaLeading(false);
    EXPECT_TRUE(f.CommaCompact());
    f.setCommaCompact(false); // ignored while no style is chosen
    EXPECT_TRUE(f.CommaCompact());
    f.setCommaCDMLeading(true);
    EXPECT_FALSE(f.CommaCompact());
    EXPECT_FALSE(f.CommaLeading());
}

TEST(ComponentFormatter, ReadsTheConfigurationFile)
{
    QTemporaryDir dir;
    TPLSQLFormatter f;
    f.setAttributes(writeConfig(dir, wrap(QStringLiteral(
        "<general><tabs space=\"1\">0</tabs><margin>5</margin><comment>100</comment>"
        "<indenting><size>2</size><then /><as  /></indenting>"
        "<case><keyword>1</keyword><builtin>2</builtin><package>0</package><another>0</another>"
        "<exception>1</exception></case></general>"
        "<operators><decl-variable><place>1</place></decl-variable>"
        "<decl-parameter><place>1</place><style>1</style></decl-parameter>"
        "<comma-list><comma>2</comma><place>1</place><style>1</style></comma-list>"
        "<parenthesis><style>1</style><inside /><before /></parenthesis>"
        "<where-list><style>1</style><align>1</align></where-list></operators>"
        "<statements><assignment><place>1</place></assignment>"
        "<select><style>1</style><align>1</align><under>1</under></select>"
        "<insert><style>1</style><align>0</align><under>1</under></insert>"
        "<update><style>1</style><align>1</align></update>"
        "<delete><style>0</style><align>0</align></delete></statements>"))));
    EXPECT_EQ(f.TabSize(), 1);
    EXPECT_FALSE(f.UseTabs());
    EXPECT_EQ(f.RightMargin(), 16);
    EXPECT_EQ(f.CommentsMargin(), 100);
    EXPECT_EQ(f.IndentSize(), 2);
    EXPECT_FALSE(f.NewLineForThen());
    EXPECT_TRUE(f.NewLineForLoop());
    EXPECT_FALSE(f.NewLineForIsAs());
    EXPECT_EQ(f.CaseForKeywords(), ycLower);
    EXPECT_EQ(f.CaseForBuiltins(), ycInits);
    EXPECT_EQ(f.CaseForPackages(), ycUpper);
    EXPECT_EQ(f.CaseForOthers(), ycUpper);
    EXPECT_EQ(f.CaseForExceptions(), ycLower);
    EXPECT_TRUE(f.VarsFixed() && f.ArgsFixed() && f.ArgsStacked() && f.ParamsFixed() && f.ParamsStacked());
    EXPECT_TRUE(f.FunParamsStacked() && f.SpaceInsideParens() && f.SpaceBeforeParens());
    EXPECT_TRUE(f.CommaCDMLeading());
    EXPECT_FALSE(f.CommaTrailing() || f.CommaLeading() || f.CommaCompact());
    EXPECT_FALSE(f.BoolWrapped());
    EXPECT_TRUE(f.BoolAlignmentRight());
    EXPECT_TRUE(f.AssignmentsFixed());
    EXPECT_TRUE(f.SelectStacked() && f.OrderStacked() && f.InsertStacked() && f.IntoStacked());
    EXPECT_FALSE(f.SelectAlignLeft());
    EXPECT_TRUE(f.InsertAlignLeft());
    EXPECT_TRUE(f.UpdateStacked());
    EXPECT_FALSE(f.UpdateAlignLeft());
    EXPECT_FALSE(f.DeleteStacked());
    EXPECT_TRUE(f.DeleteAlignLeft());
}

TEST(ComponentFormatter, ValuesOutsideTheDialogsRangesAreBroughtIntoThem)
{
    // An indent of 2147483647 once aborted the program on Format; huge tab and margin values
    // overflowed the printer's arithmetic.
    QTemporaryDir dir;
    TPLSQLFormatter f;
    f.setAttributes(writeConfig(dir, wrap(QStringLiteral(
        "<general><tabs space=\"0\">2147483647</tabs><margin>2147483647</margin>"
        "<comment>-2147483648</comment><indenting><size>2147483647</size></indenting></general>"))));
    EXPECT_EQ(f.TabSize(), 99);
    EXPECT_EQ(f.RightMargin(), 9999);
    EXPECT_EQ(f.CommentsMargin(), 16);
    EXPECT_EQ(f.IndentSize(), 99);
    f.setSource(QStringLiteral("begin if a = 1 then if b = 2 then x := 1; end if; end if; end;"));
    EXPECT_FALSE(f.Formatted().isEmpty());

    FormatterConfig c;
    ASSERT_TRUE(c.fromXml(wrap(QStringLiteral(
        "<general><tabs>0</tabs><margin>99999</margin><comment>3</comment>"
        "<indenting><size>2147483647</size></indenting></general>"))));
    EXPECT_EQ(c.tabSize, 1);
    EXPECT_EQ(c.rightMargin, 9999);
    EXPECT_EQ(c.commentMargin, 16);
    EXPECT_EQ(c.indentSize, 99);
}

TEST(ComponentFormatter, BadValuesAreSkippedOneByOne)
{
    QTemporaryDir dir;
    TPLSQLFormatter f;
    // "abc" and -99 and an empty text leave their options; a case value outside 0-3 too;
    // everything after them is still read.
    f.setAttributes(writeConfig(dir, wrap(QStringLiteral(
        "<general><tabs space=\"0\">4</tabs><margin>abc</margin><comment>-99</comment>"
        "<indenting><size></size></indenting>"
        "<case><keyword>7</keyword><builtin>1</builtin></case></general>"))));
    EXPECT_EQ(f.TabSize(), 4);
    EXPECT_TRUE(f.UseTabs());
    EXPECT_EQ(f.RightMargin(), 78);
    EXPECT_EQ(f.CommentsMargin(), 78);
    EXPECT_EQ(f.IndentSize(), 3);
    EXPECT_EQ(f.CaseForKeywords(), ycUpper);
    EXPECT_EQ(f.CaseForBuiltins(), ycLower);
    // The elements the file lacks read as absent: comma styles off, flags off.
    EXPECT_TRUE(f.CommaCompact());
    EXPECT_FALSE(f.BoolWrapped());
    EXPECT_FALSE(f.SelectAlignLeft());

    // A later file with comma "0" chooses trailing commas again.
    f.setAttributes(writeConfig(dir, wrap(QStringLiteral(
        "<operators><comma-list><comma>0</comma></comma-list></operators>")), "second.xml"));
    EXPECT_TRUE(f.CommaTrailing());
    EXPECT_FALSE(f.CommaCompact());
    // A missing tabs element means tab characters.
    EXPECT_TRUE(f.UseTabs());
}

TEST(ComponentFormatter, MalformedOrMissingFileChangesNothing)
{
    QTemporaryDir dir;
    TPLSQLFormatter f;
    f.setSelectStacked(true);
    f.setSource(QStringLiteral("select a, b from t"));
    const QString before = optionsOf(f);
    const QString formatted = f.Formatted();
    f.setAttributes(writeConfig(dir, QStringLiteral("<?xml version=\"1.0\"?><formatter><general>")));
    f.setAttributes(dir.filePath(QStringLiteral("missing.xml")));
    f.setAttributes(writeConfig(dir, QString(), "empty.xml"));
    EXPECT_EQ(optionsOf(f), before);
    EXPECT_EQ(f.Formatted(), formatted);
}

TEST(ComponentFormatter, ConfigurationFileFallsBackToTheSharedOne)
{
    QTemporaryDir user, share;
    EXPECT_TRUE(TPLSQLFormatter::configurationFile(user.path(), share.path()).isEmpty());
    QDir(share.path()).mkpath(QStringLiteral("formatter"));
    writeConfig(share, FormatterConfig().toXml(), "formatter/conf-formatter.xml");
    EXPECT_EQ(TPLSQLFormatter::configurationFile(user.path(), share.path()),
              share.filePath(QStringLiteral("formatter/conf-formatter.xml")));
    QDir(user.path()).mkpath(QStringLiteral("formatter"));
    writeConfig(user, FormatterConfig().toXml(), "formatter/conf-formatter.xml");
    EXPECT_EQ(TPLSQLFormatter::configurationFile(user.path(), share.path()),
              user.filePath(QStringLiteral("formatter/conf-formatter.xml")));
}

TEST(ComponentFormatter, BlankSourceAndSyntaxErrors)
{
    TPLSQLFormatter f;
    const QString bad = QStringLiteral("SELECT a\r\nFROM t\r\nWHERE = 3 +");
    f.setSource(bad);
    EXPECT_EQ(f.Formatted(), bad);
    EXPECT_EQ(f.ErrorLine(), 3);
    EXPECT_FALSE(f.ErrorMessage().isEmpty());
    EXPECT_EQ(f.Formatted(), bad); // parsed again, same answer
    EXPECT_EQ(f.ErrorLine(), 3);

    // Linux line ends count lines too.
    f.setSource(QStringLiteral("SELECT a\nFROM t\nFETCH FIRST 1 ROWS NOW"));
    f.Formatted();
    EXPECT_EQ(f.ErrorLine(), 3);

    // A blank source comes back as it is, and no stale error line stays.
    const QString blank = QStringLiteral("  \r\n\t ");
    f.setSource(blank);
    EXPECT_EQ(f.Formatted(), blank);
    EXPECT_EQ(f.ErrorLine(), -1);
    EXPECT_EQ(f.Source(), blank);
}

TEST(ComponentFormatter, OptionChangesReprintTheSameTree)
{
    TPLSQLFormatter f;
    f.setSource(QStringLiteral("select a, b from t"));
    const QString wrapped = f.Formatted();
    EXPECT_EQ(f.Formatted(), wrapped);
    f.setSelectStacked(true);
    EXPECT_EQ(lines(f.Formatted()), QStringLiteral("SELECT a,|       b|FROM t"));
    f.setSelectStacked(false);
    EXPECT_EQ(f.Formatted(), wrapped);
}

TEST(ComponentFormatter, LetterCaseOfWords)
{
    ASSERT_TRUE(LoadFormatterWordLists());
    TPLSQLFormatter f;
    f.setCaseForKeywords(ycLower);
    f.setCaseForBuiltins(ycInits);
    f.setCaseForOthers(ycUpper);
    f.setCaseForPackages(ycLower);
    // Bare names follow the "others" case, back-quoted names and literals keep their letters,
    // a name of the package list takes the package case.
    f.setSource(QStringLiteral("SELECT Count(*), `MixedCase`, 'Text', abc FROM DBMS_OUTPUT.t"));
    EXPECT_EQ(lines(f.Formatted()),
              QStringLiteral("select Count(*), `MixedCase`, 'Text', ABC|from dbms_output.T"));
    EXPECT_EQ(f.ErrorLine(), -1);
}

TEST(ComponentFormatter, CommentsAndHintsStay)
{
    TPLSQLFormatter f;
    const QString source = QStringLiteral(
        "-- head\nSELECT a /* in */, b FROM t -- tail\nWHERE a = 1; -- end\n/* last */");
    f.setSource(source);
    const QString out = f.Formatted();
    ASSERT_EQ(f.ErrorLine(), -1) << qPrintable(f.ErrorMessage());
    for (const char* c : {"-- head", "/* in */", "-- tail", "-- end", "/* last */"})
        EXPECT_TRUE(out.contains(QLatin1String(c))) << c << " lost in " << qPrintable(lines(out));
    f.setSource(out);
    EXPECT_EQ(f.Formatted(), out);
}

TEST(ComponentFormatter, MariaDbExecutableCommentsKeepTheirPlace)
{
    // Moved in front of SELECT, the comment would run as "SQL_NO_CACHE SELECT ...": the
    // text comes back either laid out with every word and comment in its place, or as it was.
    auto squeezed = [](QString t) { return t.remove(QRegularExpression(QStringLiteral("\\s"))); };
    for (const char* text : {"SELECT /*M!100100 SQL_NO_CACHE */ a FROM t",
                             "SELECT a FROM t WHERE b = 1 /*M!100500 AND c = 2 */ AND d = 3"}) {
        SCOPED_TRACE(text);
        TPLSQLFormatter f;
        const QString source = QString::fromUtf8(text);
        f.setSource(source);
        const QString out = f.Formatted();
        if (f.ErrorLine() == -1)
            EXPECT_EQ(squeezed(out), squeezed(source)) << qPrintable(lines(out));
        else
            EXPECT_EQ(out, source);
    }
    TPLSQLFormatter f;
    f.setSource(QStringLiteral("SELECT /*M!100100 SQL_NO_CACHE */ a FROM t"));
    EXPECT_EQ(f.Formatted(), QStringLiteral("SELECT /*M!100100 SQL_NO_CACHE */ a\nFROM t"));
    EXPECT_EQ(f.ErrorLine(), -1);
}

TEST(ComponentFormatter, LongAfterCommentsAndFarCommentColumnsStillFormat)
{
    // An after-comment starts at the comment column however long it is and however far the
    // column, and the text formats to itself again.
    const struct {
        const char* name;
        int commentsMargin;
        QString source;
        QString comment;
    } cases[] = {
        {"long comment", 78,
         QStringLiteral("SELECT a, b FROM t -- ") + QString(300, u'c') + QStringLiteral("\nWHERE b = 1"),
         QStringLiteral("-- ") + QString(300, u'c')},
        {"far column", 300, QStringLiteral("SELECT a, b FROM t -- c\nWHERE b = 1"), QStringLiteral("-- c")},
        {"near column", 40, QStringLiteral("SELECT a FROM t -- c\nWHERE b = 1"), QStringLiteral("-- c")},
        {"block", 78,
         QStringLiteral("BEGIN\n  x := 1; -- ") + QString(300, u'c') + QStringLiteral("\nEND;"),
         QStringLiteral("-- ") + QString(300, u'c')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TPLSQLFormatter f;
        f.setCommentsMargin(c.commentsMargin);
        f.setSource(c.source);
        const QString out = f.Formatted();
        ASSERT_EQ(f.ErrorLine(), -1) << qPrintable(f.ErrorMessage());
        const QStringList outLines = out.split(u'\n').filter(c.comment);
        ASSERT_EQ(outLines.size(), 1) << qPrintable(lines(out));
        EXPECT_EQ(outLines[0].indexOf(c.comment), c.commentsMargin) << qPrintable(lines(out));
        EXPECT_TRUE(outLines[0].endsWith(c.comment));
        f.setSource(out);
        EXPECT_EQ(f.Formatted(), out);
        EXPECT_EQ(f.ErrorLine(), -1) << qPrintable(f.ErrorMessage());
    }
}

TEST(ComponentFormatter, LongLiteralsCommentsAndDeepNestingFormat)
{
    // A 1,000-character literal, 400-character comments and 40 nested subqueries (indented
    // far past 255 blanks) format with the shipped defaults, and the result formats to itself.
    const QString dir = QStringLiteral(TESSALY_FIXTURES "/formatter/long/");
    for (const char* name : {"insert_literal", "long_comments", "nested_subqueries"}) {
        SCOPED_TRACE(name);
        QFile in(dir + QLatin1String(name) + QStringLiteral(".sql"));
        QFile expected(dir + QLatin1String(name) + QStringLiteral(".out"));
        ASSERT_TRUE(in.open(QIODevice::ReadOnly) && expected.open(QIODevice::ReadOnly));
        // The expected text is kept with LF line ends; the formatter writes CR LF.
        const QString golden = QString::fromUtf8(expected.readAll()).replace(u'\n', QStringLiteral("\r\n"));
        TPLSQLFormatter f;
        f.setSource(QString::fromUtf8(in.readAll()));
        const QString out = f.Formatted();
        ASSERT_EQ(f.ErrorLine(), -1) << qPrintable(f.ErrorMessage());
        EXPECT_EQ(lines(out).toStdString(), lines(golden).toStdString());
        f.setSource(out);
        EXPECT_EQ(lines(f.Formatted()).toStdString(), lines(out).toStdString());
        EXPECT_EQ(f.ErrorLine(), -1) << qPrintable(f.ErrorMessage());
    }
}

TEST(ComponentFormatter, CommentsStayPutWhenFormattedAgain)
{
    // Each text once formatted must format to itself: a block comment within a line must not
    // be moved to the start of a line (it would then count as a comment of its own line),
    // and the after-comments still waiting at the end are written as a line break writes them.
    const Options narrow = [](TPLSQLFormatter& f) {
        f.setCommaLeading(true);
        f.setCaseForKeywords(ycLower);
        f.setCaseForOthers(ycLower);
        f.setRightMargin(16);
    };
    const struct {
        const char* name;
        Options options;
        const char* source;
    } cases[] = {
        {"two block comments past the margin", narrow, "SELECT a /* c */ /* mid */ FROM t"},
        {"block comment in a call past the margin", narrow,
         "SELECT a FROM t WHERE c = f(g(h(1, 2), /* c */ 3), 4)"},
        {"block comment at the margin", {},
         "SELECT a, b, c, d, e, f, g, h, i, j, k, l, m, n, o, p, q, r, s, t, u, v, w, x, y, "
         "/* c */ z, aa, bb, cc, dd FROM t"},
        {"two line comments of the last line", {},
         "SELECT a FROM t WHERE b -- c\n BETWEEN 1 AND 10 AND c NOT BETWEEN 'a' AND -- d\n 'z'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TPLSQLFormatter f;
        if (c.options)
            c.options(f);
        f.setSource(QString::fromUtf8(c.source));
        const QString out = f.Formatted();
        ASSERT_EQ(f.ErrorLine(), -1) << qPrintable(f.ErrorMessage());
        f.setSource(out);
        EXPECT_EQ(lines(f.Formatted()).toStdString(), lines(out).toStdString());
        EXPECT_EQ(f.ErrorLine(), -1);
    }
}

TEST(ComponentFormatter, BuiltInWordsNamingTablesKeepTheirLetters)
{
    // Table, schema and alias names may differ by letter case alone on the server, so a
    // built-in word naming one is a name: "mysql.user" must not become "mysql.USER". Called,
    // or standing alone as a column, the word still takes the built-in case.
    const struct {
        const char* source;
        const char* expected;
    } cases[] = {
        {"select user, host from mysql.user where user = 'x'",
         "SELECT USER, host|FROM mysql.user|WHERE USER = 'x'"},
        {"select max.a, count(*) from t max, sum where sum.b = 1",
         "SELECT max.a, COUNT(*)|FROM t max, sum|WHERE sum.b = 1"},
        {"insert into user (a) values (1)", "INSERT|INTO user(a)|VALUES (1)"},
        {"update sum set a = 1", "UPDATE sum|SET a = 1"},
        {"delete from max where a = 1", "DELETE|FROM max|WHERE a = 1"},
        {"create view sysdate as select a from t", "CREATE VIEW sysdate|AS|   SELECT a|   FROM t"},
    };
    for (const auto& c : cases) {
        TPLSQLFormatter f;
        f.setSource(QString::fromUtf8(c.source));
        const QString out = f.Formatted();
        EXPECT_EQ(f.ErrorLine(), -1) << c.source;
        EXPECT_EQ(lines(out).toStdString(), std::string(c.expected)) << c.source;
    }
}

TEST(ComponentFormatter, LineBreaksFollowTheText)
{
    // A text with LF line ends (or of one line) comes back with LF only, one with CR LF with
    // CR LF throughout, also where a script is formatted statement by statement around a
    // statement left as written; a line break set on the formatter wins over the text's.
    const struct {
        const char* name;
        QString source;
        QString setBreak;
        QString lineBreak;
    } cases[] = {
        {"one line", QStringLiteral("select a from t group by a;"), {}, QStringLiteral("\n")},
        {"LF", QStringLiteral("select a\nfrom t where b = 1"), {}, QStringLiteral("\n")},
        {"CR LF", QStringLiteral("select a\r\nfrom t where b = 1"), {}, QStringLiteral("\r\n")},
        {"script, LF", QStringLiteral("select a from t;\nselect from;\nupdate t set a = 1 where b = 2;"), {},
         QStringLiteral("\n")},
        {"script, CR LF", QStringLiteral("select a from t;\r\nselect from;\r\nupdate t set a = 1 where b = 2;"), {},
         QStringLiteral("\r\n")},
        {"set CR LF", QStringLiteral("select a from t where b = 1"), QStringLiteral("\r\n"), QStringLiteral("\r\n")},
        {"set LF", QStringLiteral("select a\r\nfrom t where b = 1"), QStringLiteral("\n"), QStringLiteral("\n")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TPLSQLFormatter f;
        f.setLineBreak(c.setBreak);
        f.setSource(c.source);
        const QString out = f.Formatted();
        ASSERT_EQ(f.ErrorLine(), -1) << qPrintable(f.ErrorMessage());
        ASSERT_TRUE(out.contains(u'\n')) << qPrintable(out);
        const qsizetype breaks = out.count(u'\n');
        if (c.lineBreak == QLatin1String("\n"))
            EXPECT_FALSE(out.contains(u'\r')) << qPrintable(out);
        else
            EXPECT_EQ(out.count(QStringLiteral("\r\n")), breaks) << qPrintable(out);
        f.setSource(out);
        EXPECT_EQ(f.Formatted(), out);
    }
}

