// Optimizer hints ("/*+ … */") and executable comments ("/*! … */", "/*M! … */") are read by
// the server, so the formatter prints each between the same two tokens as in the source:
// right after the token before it, or with the first token of the statement it starts.

#include "LayoutSupport.h"

#include "formatter/scanner/TokenCheck.h"

using namespace layouttest;

TEST(ComponentFormatterHints, StayRightAfterTheKeywordTheyFollow)
{
    const Golden cases[] = {
        {"optimizer hint", {}, "SELECT /*+ MAX_EXECUTION_TIME(1000) */ a FROM t",
         "SELECT /*+ MAX_EXECUTION_TIME(1000) */ a|  FROM t"},
        {"executable comment", {}, "SELECT /*! SQL_NO_CACHE */ a FROM t",
         "SELECT /*! SQL_NO_CACHE */ a|  FROM t"},
        {"MariaDB executable comment", {}, "select /*M!100100 SQL_NO_CACHE */ a, b from t where x = 1",
         "SELECT /*M!100100 SQL_NO_CACHE */ a, b|  FROM t| WHERE x = 1"},
        {"two hints", {}, "SELECT /*+ BKA(t) */ /*+ NO_ICP(t) */ DISTINCT a FROM t",
         "SELECT /*+ BKA(t) */ /*+ NO_ICP(t) */ DISTINCT a|  FROM t"},
        {"insert", {}, "INSERT /*+ SET_VAR(foreign_key_checks=OFF) */ INTO t (a, b) VALUES (1, 2)",
         "INSERT /*+ SET_VAR(foreign_key_checks=OFF) */|  INTO t(a, b)|VALUES (1, 2)"},
        {"update", {}, "UPDATE /*+ NO_MERGE(t) */ t SET a = 1, b = 2 WHERE c = 3",
         "UPDATE /*+ NO_MERGE(t) */ t|   SET a = 1, b = 2| WHERE c = 3"},
        {"delete", {}, "DELETE /*+ BKA(t) */ FROM t WHERE c = 3", "DELETE /*+ BKA(t) */|  FROM t| WHERE c = 3"},
        {"subquery", {}, "SELECT a FROM t WHERE b IN (SELECT /*+ SEMIJOIN(FIRSTMATCH) */ c FROM u)",
         "SELECT a|  FROM t| WHERE b IN (SELECT /*+ SEMIJOIN(FIRSTMATCH) */ c|               FROM u|            )"},
        {"inside a block", {}, "BEGIN SELECT /*+ h */ a INTO b FROM t; END;",
         "|BEGIN|   SELECT /*+ h */ a|     INTO b|     FROM t;|END;|"},
        {"beside an ordinary comment", {}, "SELECT a /* plain */, /*+ h */ b FROM t",
         "SELECT a /* plain */ , /*+ h */ b|  FROM t"},
    };
    for (const Golden& g : cases)
        checkGolden(g);
}

TEST(ComponentFormatterHints, StayBetweenTheirTokensAndAtTheStartOfStatements)
{
    const Golden cases[] = {
        {"inside a condition", {}, "SELECT a FROM t WHERE b = 1 /*M!100500 AND c = 2 */ AND d = 3",
         "SELECT a|  FROM t| WHERE b = 1 /*M!100500 AND c = 2 */|   AND d = 3"},
        {"inside an expression", {}, "SELECT a FROM t WHERE c = /*! 1 + */ 2",
         "SELECT a|  FROM t| WHERE c = /*! 1 + */ 2"},
        {"inside parentheses", {}, "SELECT count(/*+ h */ *) FROM t", "SELECT COUNT( /*+ h */ *)|  FROM t"},
        {"before the terminator", {}, "SELECT a FROM t /*!50000 FOR UPDATE */;",
         "SELECT a|  FROM t /*!50000 FOR UPDATE */;|"},
        {"start of the text", {}, "/*!40101 x */ SELECT a FROM t", "/*!40101 x */ SELECT a|  FROM t"},
        {"start of the next statement", {}, "SELECT a FROM t; /*M!100100 y */ SELECT b FROM u;",
         "SELECT a|  FROM t;|/*M!100100 y */ SELECT b|  FROM u;|"},
        {"after the last statement", {}, "SELECT a FROM t; /*! z */", "SELECT a|  FROM t; /*! z */|"},
        // An unclosed comment runs to the end of the text, so it stays the last thing in it.
        {"unclosed", {}, "SELECT a FROM t /*+ unclosed", "SELECT a|  FROM t /*+ unclosed"},
        {"no token at all", {}, "-- only\n/*! x */", "/*! x */ -- only||"},
    };
    for (const Golden& g : cases)
        checkGolden(g);

    // A line comment on the line of a hint still starts at the comment column.
    checkGolden({"line comment after a hint", {}, "SELECT a FROM t -- c\n/*+ h */ WHERE b = 1",
                 "SELECT a|  FROM t /*+ h */                                                                 -- c"
                 "| WHERE b = 1"});
}

TEST(ComponentFormatterHints, KeepTheirTextUnderEveryOption)
{
    // The hint is the server's text: letter case options leave it alone.
    checkGolden({"lower-case keywords, upper-case names, tabs",
                 [](TPLSQLFormatter& f) {
                     f.setCaseForKeywords(ycLower);
                     f.setCaseForOthers(ycUpper);
                     f.setUseTabs(true);
                     f.setTabSize(4);
                     f.setIndentSize(2);
                 },
                 "BEGIN IF b > 0 THEN UPDATE /*+ NO_MERGE(t) */ t SET a = b; END IF; END;",
                 "|begin|  if B > 0 then|\tupdate /*+ NO_MERGE(t) */ T|\t   set A = B;|  end if;|end;|"});

    // With the options the formatter starts with.
    for (const auto& [source, expected] : {
             std::pair{"SELECT /*+ MAX_EXECUTION_TIME(1000) */ a FROM t",
                       "SELECT /*+ MAX_EXECUTION_TIME(1000) */ a|FROM t"},
             std::pair{"SELECT /*! SQL_NO_CACHE */ a FROM t", "SELECT /*! SQL_NO_CACHE */ a|FROM t"},
         }) {
        SCOPED_TRACE(source);
        TPLSQLFormatter f;
        f.setSource(QString::fromUtf8(source));
        const QString out = f.Formatted();
        EXPECT_EQ(f.ErrorLine(), -1) << qPrintable(f.ErrorMessage());
        EXPECT_EQ(lines(out).toStdString(), std::string(expected));
        f.setSource(out);
        EXPECT_EQ(f.Formatted(), out);
        EXPECT_EQ(f.ErrorLine(), -1);
    }
}

TEST(ComponentFormatterHints, WhatCannotBeKeptComesBackUnchanged)
{
    // What an executable comment holds is hidden from the formatter: here the statement after
    // it lacks its SELECT, so it comes back as it was, with the line of the error; in a script
    // the statements around it are formatted and it stays as written.
    const QString source = QStringLiteral("\n/*!50000 SELECT */ 2 FROM t");
    qint32 line = 0;
    EXPECT_EQ(format(source, {}, &line), source);
    EXPECT_EQ(line, 2);
    EXPECT_EQ(lines(format(QStringLiteral("SELECT a FROM t;") + source, {}, &line)).toStdString(),
              "SELECT a|  FROM t;|/*!50000 SELECT */ 2 FROM t");
    EXPECT_EQ(line, -1);

    // The check of the printed text still refuses a hint that moved.
    const QString hinted = QStringLiteral("SELECT /*+ h */ a FROM t");
    for (const char* moved : {"/*+ h */\r\nSELECT a FROM t", "SELECT a /*+ h */ FROM t", "SELECT a FROM t"}) {
        qint32 at = 0;
        EXPECT_FALSE(YTokenCheck::same(hinted, QString::fromUtf8(moved), &at)) << moved;
        EXPECT_EQ(at, 1);
    }
    EXPECT_TRUE(YTokenCheck::same(hinted, QStringLiteral("SELECT /*+ h */ a\r\n  FROM t"), nullptr));
}
