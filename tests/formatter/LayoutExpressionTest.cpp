// Layout of conditions, expressions, names, calls and lists.

#include "LayoutSupport.h"

#include "formatter/scanner/WordList.h"

using namespace layouttest;

namespace {

// By default the words that open a line end in one column: WHERE, AND and OR get one, three and
// four blanks before them, and every condition starts in the eighth column. The next two rows
// format the same source with the words at the line ends and then on a single line. Keywords
// written in lower case come out in capitals, while names keep their spelling.
const Golden kConditions[] = {
    {"AND / OR hang left of the conditions", {}, "SELECT a FROM t WHERE a = 1 AND b = 2 OR c = 3",
     "SELECT a|  FROM t| WHERE a = 1|   AND b = 2|    OR c = 3"},
    {"AND / OR end their lines", [](TPLSQLFormatter& f) { f.setBoolAlignmentRight(true); },
     "SELECT a FROM t WHERE a = 1 AND b = 2 OR c = 3",
     "SELECT a|  FROM t| WHERE a = 1 AND|       b = 2 OR|       c = 3"},
    {"AND / OR inline", [](TPLSQLFormatter& f) { f.setBoolWrapped(true); },
     "SELECT a FROM t WHERE a = 1 AND b = 2 OR c = 3", "SELECT a|  FROM t| WHERE a = 1 AND b = 2 OR c = 3"},
    {"comparison forms", [](TPLSQLFormatter& f) { f.setBoolWrapped(true); },
     "select a from t where a not between 1 and 2 and b not in (1, 2) and not c = 1 "
     "and d is not null and e like 'x!%' escape '!' and f in g",
     "SELECT a|  FROM t| WHERE a NOT BETWEEN 1 AND 2 AND b NOT IN (1, 2) AND NOT c = 1 AND d IS NOT NULL"
     "|       AND e LIKE 'x!%' ESCAPE '!' AND f IN g"},
    {"IN and EXISTS with blanks before parentheses", [](TPLSQLFormatter& f) {
         // Keeps the conditions on one line, so the subquery opens far to the right. Its
         // parenthesis comes after 41 characters, and the closing one below therefore follows 41
         // blanks; a blank more or less earlier in the line would move the whole subquery.
         f.setBoolWrapped(true);
         // IN has a blank before its parenthesis even without this option, as the row above shows.
         // With it there must still be one blank and not two.
         f.setSpaceBeforeParens(true);
     },
     "select a from t where b in (1, 2) and f in g and exists (select 1 from u)",
     "SELECT a|  FROM t| WHERE b IN (1, 2) AND f IN g AND EXISTS (SELECT 1|                                            FROM u|"
     "                                         )"},
    {"one blank between AND and its parenthesis", [](TPLSQLFormatter& f) { f.setSpaceBeforeParens(true); },
     "select a from t where a = 1 and (b = 2 or c = 3)",
     "SELECT a|  FROM t| WHERE a = 1|   AND (b = 2|     OR c = 3|       )"},
    {"quantified comparison", {}, "select a from t where a > all (select b from u)",
     "SELECT a|  FROM t| WHERE a  > ALL (SELECT b|                   FROM u|                )"},
    {"PL/SQL IS NULL and cursor attributes", [](TPLSQLFormatter& f) { f.setBoolWrapped(true); },
     "BEGIN IF a IS NULL OR c%NOTFOUND THEN NULL; END IF; IF a IS NOT NULL AND b LIKE 'x' THEN NULL; END IF; END;",
     "|BEGIN|   IF a IS  NULL OR c%NOTFOUND THEN|      NULL;|   END IF;|   IF a IS NOT NULL AND b  LIKE 'x' THEN"
     "|      NULL;|   END IF;|END;|"},
};

// Calls differ in letter case by name: COUNT, SUM and SUBSTR come out in capitals without any
// option, while `f`, `now` and `cast` stay as written. In the last row the built-in option changes
// `Upper` but not `MyFunc`, and SYSDATE and USER follow the keyword option instead.
const Golden kExpressions[] = {
    // The server reads "COUNT (*)", "NOW ()" or "CAST (b AS CHAR)" as something else, or not
    // at all: a call's parenthesis follows its name even with blanks before parentheses.
    {"a call's parenthesis follows its name", [](TPLSQLFormatter& f) {
         // The option acts on the list after IN, yet must leave the calls in the same statement
         // alone.
         f.setSpaceBeforeParens(true);
         // An empty argument list gets a single blank, as in `now( )`, not one for each
         // parenthesis.
         f.setSpaceInsideParens(true);
     },
     "select count(*), sum(a), now(), cast(b as char), substr(b, 1, 2), f(a) from t where a in (1, 2)",
     "SELECT COUNT( * ), SUM( a ), now( ), CAST( b AS CHAR ), SUBSTR( b, 1, 2 ), f( a )|  FROM t"
     "| WHERE a IN ( 1, 2 )"},
    {"stacked call arguments with hanging commas", [](TPLSQLFormatter& f) {
         // Puts each argument on its own line. The blank after the opening parenthesis makes room
         // for the comma below it, so `a` and `b` both start in the seventh column, and the
         // closing parenthesis stands under the opening one.
         f.setFunParamsStacked(true);
         f.setCommaCDMLeading(true);
     },
     "BEGIN f(a, b); END;", "|BEGIN|   f( a|     ,b|    );|END;|"},
    {"the same with blanks inside parentheses", [](TPLSQLFormatter& f) {
         f.setFunParamsStacked(true);
         f.setCommaCDMLeading(true);
         // The expected layout equals that of the row before: stacking has already put one blank
         // after the parenthesis, and this option must not add a second.
         f.setSpaceInsideParens(true);
     },
     "BEGIN f(a, b); END;", "|BEGIN|   f( a|     ,b|    );|END;|"},
    {"inline calls keep their parenthesis on the line", [](TPLSQLFormatter& f) { f.setSpaceInsideParens(true); },
     "select f(a, b), (c + 1) * 2 from t", "SELECT f( a, b ), ( c + 1 )*2|  FROM t"},
    {"asterisk, ALL, DISTINCT and (+)", {}, "select count(*), count(all a), count(distinct b), f(+) from t",
     "SELECT COUNT(*), COUNT(ALL a), COUNT(DISTINCT b), f(+)|  FROM t"},
    {"arithmetic and concatenation", {}, "select a*b, a + b, a || b, -a, a/b, a - b, +c from t",
     "SELECT a*b, a + b, a || b, -a, a/b, a - b, +c|  FROM t"},
    {"names, colon names and constants", {}, "BEGIN :x := s.t.c; y := NULL; z := TRUE; END;",
     "|BEGIN|   :x := s.t.c;|   y := NULL;|   z := TRUE;|END;|"},
    {"built-in case", [](TPLSQLFormatter& f) { f.setCaseForBuiltins(ycLower); f.setCaseForKeywords(ycInits); },
     "select COUNT(a), Upper(b), nvl(c, 0), MyFunc(d), sysdate, user from t",
     "Select count(a), upper(b), nvl(c, 0), MyFunc(d), Sysdate, User|  From t"},
};

} // namespace

TEST(LayoutCondition, Golden)
{
    for (const Golden& g : kConditions)
        checkGolden(g);
}

TEST(LayoutExpression, Golden)
{
    for (const Golden& g : kExpressions)
        checkGolden(g);
}

TEST(LayoutExpression, NameCaseFollowsTheWordLists)
{
    // The lists have to be loaded before formatting, because they tell package and exception names
    // from other names.
    ASSERT_TRUE(LoadFormatterWordLists());
    // Three different case settings show which class each name was put in. The quoted name belongs
    // to none of them and keeps its spelling.
    const QString out = format(QStringLiteral("select Dbms_Output.x, No_Data_Found, `Quoted` from t"),
                               [](TPLSQLFormatter& f) {
                                   f.setCaseForPackages(ycUpper);
                                   f.setCaseForExceptions(ycLower);
                                   // `x` and `t` fall under this setting; being single letters,
                                   // they come out as capitals.
                                   f.setCaseForOthers(ycInits);
                               });
    EXPECT_EQ(lines(out), QStringLiteral("SELECT DBMS_OUTPUT.X, no_data_found, `Quoted`|  FROM T"));
}
