// Expressions of the server's own test suite: a condition as the operand of a comparison,
// a test or another condition, the escape character as any value, MATCH with its columns
// unparenthesised, INTERVAL as an interval of any value and as the function, the types of
// CAST and CONVERT with their character sets, SOUNDS LIKE, a column named date.
// Each family formats with no error line, keeps its tokens and is stable.

#include "LayoutSupport.h"

#include <gtest/gtest.h>

using namespace layouttest;

namespace {

// These statements feed the formatter expressions in which one condition stands where a plain
// value is usual, together with MySQL forms whose words double as ordinary names. An entry pairs a
// description with input statements and holds no expected output, so the table gives breadth,
// while the tests after it compare exact layouts for a few cases. Many entries are contrasts: 2 =
// 3 IN (0, 1) stands beside both parenthesised readings, and sounds, level and date also appear as
// columns. Backslashes are doubled for C++, so 'ha\\%an' reaches the formatter with a single
// backslash, the character that 0x5c names.
const Family kFamilies[] = {
    {"a condition as the operand of a comparison or a test",
     {"SELECT 2 = 3 IS FALSE, 2 <=> (3 IS FALSE), (2 <=> 3) IS FALSE", "SELECT 1 = 3 = 3, 0 <> 3 != 3, 2 < 3 >= 1",
      "SELECT 2 LIKE 3 IN (0, 1), 2 REGEXP 3 NOT IN (SELECT 0 UNION SELECT 1)",
      "SELECT 2 BETWEEN 1 AND 3 BETWEEN 1 AND 3, 2 BETWEEN 1 AND 3 LIKE 1, 2 < 3 NOT BETWEEN 1 AND 4",
      "SELECT * FROM t WHERE a IN (SELECT b FROM u) IS NULL",
      "SELECT * FROM t WHERE a = ANY (SELECT b FROM u) IS UNKNOWN AND c IS NOT TRUE",
      "SELECT 2 = 3 IS NOT NULL, 2 LIKE 1 RLIKE 3, 2 >= 3 NOT REGEXP 4",
      "CREATE OR REPLACE VIEW v AS SELECT 2 = 3 IN (0, 1), 2 = (3 IN (0, 1)), (2 = 3) IN (0, 1)",
      "SELECT NOT a = b = c, NOT a = b NOT LIKE 'x', a && b = c XOR d IS NULL FROM t"}},
    {"a condition as an item of a list in parentheses or an argument",
     {"SELECT 1 IN (2 NOT BETWEEN 3 AND 4)", "SELECT * FROM t WHERE i = '1' IN (i IS NULL)",
      "SELECT IF(a = 1 IS TRUE, 1, 2) FROM t"}},
    {"the escape character as any value",
     {"SELECT a FROM t WHERE a LIKE 'ha\\%an' ESCAPE 0x5c", "SELECT 2 LIKE 2 ESCAPE 3 & 4, 2 LIKE 2 ESCAPE (3 & 4)",
      "SELECT 1 LIKE 2 ESCAPE (1 IN (SELECT 1 FROM t))", "SELECT '' LIKE '' ESCAPE EXPORT_SET(1, 1, 1, 1, '')",
      "SELECT 2 LIKE 2 ESCAPE 3 IS FALSE, 2 NOT LIKE 1 ESCAPE '|' = 4"}},
    {"MATCH with its columns not in parentheses",
     {"SELECT * FROM t WHERE MATCH a AGAINST ('x' IN BOOLEAN MODE)",
      "SELECT * FROM t WHERE MATCH a, b AGAINST ('\"text\" more' IN BOOLEAN MODE)",
      "SELECT ROUND(MATCH t2.item AGAINST ('sushi'), 6) AS x FROM t2", "SELECT * FROM t WHERE MATCH (a, b) AGAINST ('x')"}},
    {"INTERVAL of any value, and the function INTERVAL",
     {"SELECT DATE_ADD('2001-01-01', INTERVAL -1 SECOND), '1900-01-01' + INTERVAL 1 << 33 MINUTE",
      "SELECT d + INTERVAL c.a * 2 + 1 MINUTE FROM t c", "SELECT 1 ^ 1 + INTERVAL 1 + 1 SECOND & 1",
      "SELECT INTERVAL(55, 10, 20), INTERVAL (MAX(b), 1, 3) + 1 FROM t GROUP BY a",
      "SELECT '10:00' + INTERVAL (INTERVAL(1, 2, 3) + 1) MINUTE AS time",
      "SELECT INTERVAL(0.0, CAST(NULL AS DECIMAL), 'a,b') AS x", "CREATE VIEW v AS SELECT INTERVAL(55, 10) AS c"}},
    {"types of CAST, CONVERT and the dynamic columns with their character set and attributes",
     {"SELECT COLLATION(CAST('a' AS CHAR(10) CHARSET utf8 BINARY)), CAST('a' AS CHAR(10) ASCII BINARY)",
      "SELECT CAST('a' AS CHAR(10) BINARY CHARSET utf8), CAST('a' AS CHAR(10) UNICODE BINARY)",
      "SELECT CAST('a' AS CHAR CHARACTER SET latin1 COLLATE DEFAULT), CAST(a AS CHAR COLLATE DEFAULT)",
      "SELECT COLUMN_GET(COLUMN_CREATE(1, '1212' AS CHAR CHARSET utf8), 1 AS CHAR CHARSET utf8) AS ex",
      "SELECT HEX(COLUMN_CREATE(1, 'a' AS CHAR CHARACTER SET utf8mb3 COLLATE utf8mb3_bin)) AS ex",
      "SELECT CAST(a AS INTERVAL DAY_SECOND(6)) AS c, CAST(b AS INTERVAL DAY_SECOND) FROM t",
      "SELECT CONVERT(a, DATE), CAST(a AS CHAR(3)), CAST(a AS CHAR CHARACTER SET utf8)",
      "SELECT CAST(_koi8r'x' AS NCHAR) AS c1, CAST(1 AS NCHAR(2))", "CALL p((1) IN (SELECT * FROM t), a = 2)"}},
    {"SOUNDS LIKE after any operand",
     {"SELECT 'mood' SOUNDS LIKE 'mud', NULL SOUNDS LIKE NULL", "SELECT * FROM t WHERE a = b SOUNDS LIKE c",
      "SELECT sounds FROM t WHERE sounds LIKE 'x'"}},
    {"a column named date",
     {"SELECT date, format, STR_TO_DATE(date, format) AS d FROM t ORDER BY date DESC",
      "SELECT id, IF(date IS NULL, '-', FROM_UNIXTIME(date, '%d')) AS o FROM t WHERE date >= '2002-10-21'",
      "SELECT DATE(d), DATE '2001-01-01', t.date FROM t"}},
    {"a view's check option with its scope",
     {"CREATE VIEW v AS SELECT a FROM t WITH LOCAL CHECK OPTION",
      "CREATE VIEW v (c) AS SELECT * FROM u WHERE a > 0 WITH CASCADED CHECK OPTION"}},
    {"call forms: WEIGHT_STRING with its levels, CHAR with a character set",
     {"SELECT HEX(WEIGHT_STRING(ch LEVEL 1)) l1, WEIGHT_STRING('ab' LEVEL 1 DESC REVERSE) FROM t",
      "SELECT WEIGHT_STRING(a LEVEL 1, 2 ASC, 3), WEIGHT_STRING(a LEVEL 1-3), WEIGHT_STRING(a)",
      "SELECT HEX(WEIGHT_STRING(c AS CHAR(3) LEVEL 1)), level FROM t WHERE level = 1",
      "SELECT POSITION('0' IN 'baaa' IN (1)), POSITION('sql' IN ('mysql'))",
      "SELECT CHAR(0xd1, 0x8f USING utf8), CHAR(0xff USING utf8) IS NULL, CONVERT(a USING latin1)"}},
    {"ODBC's escapes in braces",
     {"SELECT {fn LENGTH('hello')}, { date '1997-10-20' }, {d '2001-01-01'}",
      "UPDATE t SET a = {d '1789-07-14'} WHERE b = 0", "SELECT a FROM t WHERE a LIKE {fn UCASE('x')}",
      "SELECT t1.* FROM t1 AS t0, { OJ t2 INNER JOIN t1 ON (t1.a1 = t2.a1) } WHERE t0.a3 = 2",
      "SELECT t1.* FROM { oj t2 LEFT OUTER JOIN t1 ON t1.a = t2.a LEFT JOIN t3 ON t3.b = t1.b }"}},
    {"numbers with an exponent after the dot",
     {"SELECT 1e1, 1.e1, 1.0e1, 1e+1, 1.e+1, 1e-1, 1.e-1, 1.0e-1", "SELECT TRUNCATE(EXP(-1.e-2), -1.e+30) AS c1",
      "SELECT t.e1, 1.5, .5, 1. FROM t"}},
    {"conditions as items of a list in parentheses and as arguments of IF",
     {"SELECT 1 IN (1 LIKE 2, 0) AS f", "SELECT (a = 1, b) = (1, 2) FROM t", "INSERT INTO t VALUES (1, a = 2), (3, 4)",
      "SELECT * FROM t WHERE a = 1 AND IF(2, t.a = 1 OR t.b > 5, 1 = 1)", "SELECT IF(c = '#', c = 0, c) AS c FROM t"}},
    {"prefix operators before a sign, arguments with an alias or an attribute, chained quantifiers",
     {"SELECT ! - 1, - ! 1, - BINARY 1, BINARY - 1, - ~ 1, ~ - 1",
      "SELECT myfunc_int(fn(MIN(b)) xx) AS c, myfunc_int(MIN(b) xx) FROM t GROUP BY a",
      "SELECT Json_Make_Object(1 \"a\", 2 'b', c AS \"and\", d AS 'd') AS \"Result\"",
      "SELECT CONVERT(103, CHAR(50) UNICODE), CONVERT(-103.0, CHAR(50) UNICODE)",
      "SELECT 1 = SOME (SELECT 1) = ALL (SELECT 1)"}},
    {"\\N, IGNORE as a value, CONVERT to SIGNED INTEGER, a search with query expansion",
     {"SELECT NULL, \\N, ISNULL(\\N) FROM t WHERE a = \\N", "UPDATE t SET a = 6, b = IGNORE WHERE a = 5",
      "INSERT INTO t SELECT a FROM u ON DUPLICATE KEY UPDATE a = IGNORE", "SELECT CONVERT(3, SIGNED INTEGER) > 2.9",
      "SELECT * FROM t WHERE MATCH (a, b) AGAINST ('x' IN NATURAL LANGUAGE MODE WITH QUERY EXPANSION)"}},
    {"an escape's type glued to its text, a sign after ||, an assignment after +, frame exclusions",
     {"SELECT {d'2010-01-01'}, {t'10:01:01'}, {ts'2010-01-01 10:10:10'}", "SELECT 1 * 1 || -1 AS a FROM DUAL",
      "SELECT @t1 := (@t2 := 1) + @t3 := 4, @t1, @t2", "SELECT GET_FORMAT(TIMESTAMP, 'eur') AS a",
      "SELECT COUNT(*) OVER (ORDER BY a ROWS BETWEEN 1 PRECEDING AND 1 FOLLOWING EXCLUDE NO OTHERS) AS c FROM t",
      "SELECT SUM(a) OVER (ORDER BY a ROWS UNBOUNDED PRECEDING EXCLUDE CURRENT ROW) FROM t"}},
    {"conditions as the operand and the results of CASE, CONVERT to BINARY",
     {"SELECT CASE WHEN a THEN b = 1 ELSE c IS NULL END FROM t", "SELECT CASE a = 1 WHEN TRUE THEN 1 END FROM t",
      "SELECT CONVERT(a, BINARY), CONVERT(a, BINARY(4)), CONVERT(a USING binary) FROM t",
      "CREATE TABLE t (a INT, b BINARY, c CHAR(1) BINARY)", "DO 1 IN (SELECT * FROM t), SLEEP(1), a = b"}},
    {"IN a subquery in a condition of a stored program",
     {"CREATE PROCEDURE p(v INT) BEGIN IF v IN (SELECT a FROM t) THEN SET @a = 1; END IF; END",
      "CREATE PROCEDURE p(v INT) BEGIN WHILE v NOT IN (SELECT b FROM t) DO SET v = v + 1; END WHILE; END"}},
    {"a function that returns a condition",
     {"CREATE FUNCTION f(a VARCHAR(128)) RETURNS INT RETURN LENGTH(a) = 0",
      "CREATE FUNCTION f(a INT) RETURNS INT DETERMINISTIC BEGIN RETURN a = 0 OR a = SLEEP(0); END",
      "CREATE FUNCTION f(b INT) RETURNS INT BEGIN RETURN b IS NULL AND NOT g(b); END"}},
};

} // namespace

// The whole table runs under one test name, and nothing here compares a statement with a fixed
// text. A layout that keeps the tokens but breaks a line in an odd place can therefore pass, so a
// change to line breaks or letter case needs an exact comparison like those in the tests further
// down. When a new form of expression is supported, a string in the matching family is enough to
// bring it under this check.
TEST(LayoutMySQLExpressionForms, EveryFamilyFormatsKeepsItsTokensAndIsStable)
{
    // The table is handed over without a count, so a new family or statement needs no change at
    // this call. The order of the families carries no meaning for the statements themselves: each
    // string is a complete input, and none relies on a table or routine made by an earlier one.
    expectFamilies(kFamilies);
}

// The expected text uses | for a line break. The input is in lower case and on one line, so the
// test shows both the raised keywords and the breaks. WHERE, AND and OR end in the same column as
// SELECT, which gives one blank before WHERE, three before AND and four before OR. The AND inside
// BETWEEN 1 AND 3 must not be taken for a connective: it starts no line, and LIKE 1 follows on the
// same line. The short subquery after IN also stays inside its parentheses without a break.
TEST(LayoutMySQLExpressionForms, AConditionOperandStaysWithItsTestInWhere)
{
    // The test after a condition belongs to that condition: AND and OR still break the
    // lines, the comparison and its IS ... stay on one.
    EXPECT_EQ(lines(format(QStringLiteral("select a from t where a=b is not true and c in (select 1) is null or d between 1 and 3 like 1")))
                  .toStdString(),
              "SELECT a|  FROM t| WHERE a = b IS NOT TRUE|   AND c IN (SELECT 1) IS NULL|    OR d BETWEEN 1 AND 3 LIKE 1");
}

// The expected text has two kinds of |: the one between quotes after ESCAPE belongs to the SQL
// literal, while the one after interval(1, 2, 3), and the one before FROM are line breaks. The
// word interval occurs twice in lower case, and what follows decides its form: a list in
// parentheses leaves it as interval(1, 2, 3), while 2+1 day turns it into INTERVAL 2 + 1 day, with
// day as written. Seven blanks put the continued item under the first one after SELECT.
TEST(LayoutMySQLExpressionForms, TheEscapeValueAndTheIntervalFunctionKeepTheirForm)
{
    // A literal escape and any other value read alike; INTERVAL with a list is a call and
    // keeps the word as written, the interval before its unit is the keyword.
    EXPECT_EQ(lines(format(QStringLiteral("select a like b escape (1 in (1)), a like b escape '|', interval(1,2,3), interval 2+1 day from t")))
                  .toStdString(),
              "SELECT a LIKE b ESCAPE (1 IN (1)), a LIKE b ESCAPE '|', interval(1, 2, 3),|       INTERVAL 2 + 1 day|  FROM t");
    // Without parentheses the comma in a,b still belongs to MATCH and does not end an item or a
    // condition. The text must come out as MATCH a, b AGAINST ('x') on the WHERE line, with a
    // blank added after the comma and one kept before the parenthesis. No parentheses may be added
    // around the columns, since that would change the tokens of the statement.
    EXPECT_EQ(lines(format(QStringLiteral("select * from t where match a,b against ('x')"))).toStdString(),
              "SELECT *|  FROM t| WHERE MATCH a, b AGAINST ('x')");
}

// The two escapes are spaced differently on purpose: the first has no blanks next to its braces,
// the second has one on either side, and both must end up tight. For example, { d '2001-01-01' }
// becomes {d '2001-01-01'}, where the blank between d and the text stays. Letter case differs
// within an escape: fn and d remain as written, while the function name length is raised to
// LENGTH. The comma between the escapes separates two items of the SELECT list and gains a blank.
TEST(LayoutMySQLExpressionForms, AnOdbcEscapeKeepsItsBracesAroundItsWords)
{
    // The braces are the escape's own: no blank inside them, the words in between as the
    // expression's.
    EXPECT_EQ(lines(format(QStringLiteral("select {fn length('x')},{ d '2001-01-01' } from t"))).toStdString(),
              "SELECT {fn LENGTH('x')}, {d '2001-01-01'}|  FROM t");
}
