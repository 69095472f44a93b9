// Forms of queries and data changes that MySQL and MariaDB users write: queries in parentheses
// as derived tables, subqueries and INSERT sources, VALUES as a query anywhere, WITH inside
// parentheses, EXPLAIN and ANALYZE of every data change, RETURNING with a query's columns,
// empty rows, GROUP BY ... DESC, PROCEDURE ANALYSE and LIMIT ... ROWS EXAMINED.
// Each family formats with no error line, keeps its tokens and is stable.

#include "LayoutSupport.h"

#include <gtest/gtest.h>

using namespace layouttest;

namespace {

// Each entry is a family: a description and the statements that belong to it. No expected layout
// stands beside a statement, so a new form needs just its string here. An exact line layout has to
// be pinned by one of the tests with expected text below. Several statements come in near pairs
// that differ by one pair of parentheses, such as ((SELECT a FROM t1)) and (((SELECT a FROM t1))).
// Both have to stay, because the extra level is what makes the parser decide again whether a query
// or a table follows.
const Family kFamilies[] = {
    {"queries in parentheses as derived tables",
     {"SELECT * FROM ((SELECT a FROM t1)) AS dt", "SELECT * FROM (((SELECT a FROM t1))) AS dt",
      "SELECT * FROM ((SELECT a FROM t1) UNION (SELECT b FROM t2)) AS dt WHERE a > 1",
      "SELECT * FROM ((SELECT * FROM t2 ORDER BY a LIMIT 2) ORDER BY b DESC) dt",
      "SELECT * FROM ((SELECT a FROM t1 WHERE a = 1) UNION SELECT a FROM t1 WHERE a = 3 ORDER BY a DESC) AS dt",
      "SELECT * FROM ((SELECT a, b FROM t1) EXCEPT ALL (SELECT c, d FROM t2)) a",
      "SELECT * FROM t1, ((SELECT DISTINCT t2.a FROM t2 ORDER BY c)) q WHERE t1.a = q.a",
      "SELECT * FROM t1 JOIN ((SELECT 1 AS b) UNION ALL (SELECT 2 AS b) ORDER BY b DESC) s1 WHERE a = 1",
      "SELECT * FROM ((SELECT a FROM t1) x, t2)",
      "SELECT * FROM (WITH t AS (SELECT * FROM t1) (SELECT a FROM t) UNION (SELECT b FROM t2) ORDER BY a) AS dt"}},
    {"queries in parentheses as subqueries",
     {"SELECT a FROM t1 WHERE a IN ((SELECT a FROM t1 WHERE a <= 2) UNION SELECT a FROM t2)",
      "SELECT a FROM t1 WHERE a NOT IN ((SELECT a FROM t1) UNION (SELECT a FROM t2 WHERE b > 40))",
      "SELECT EXISTS ((SELECT a FROM t1 WHERE t1.a = t2.a)) AS r, b FROM t2",
      "SELECT a FROM t1 WHERE a = ANY((SELECT a FROM t2 WHERE a <= 3))",
      "SELECT ((SELECT a FROM t1 WHERE a < 3) UNION (SELECT a FROM t1 WHERE a > 4) ORDER BY a DESC LIMIT 1) AS r FROM t1",
      "SELECT (((SELECT a FROM t1) UNION (SELECT b FROM t2) ORDER BY 1 LIMIT 1) + t1.a) AS r FROM t1",
      "SELECT ABS((SELECT 1)), COALESCE((SELECT a FROM t), 0)",
      "SELECT 1 FROM (SELECT 1 FROM DUAL WHERE 1 GROUP BY 1 HAVING 1 ORDER BY 1 FOR UPDATE) a",
      "SELECT 1 FROM t1 WHERE EXISTS (SELECT 1 FROM t2 FOR UPDATE)"}},
    {"VALUES as a query",
     {"SELECT * FROM (VALUES (3), (7), (1)) AS dt", "SELECT * FROM (VALUES (3), (7) UNION VALUES (4)) dt",
      "SELECT * FROM ((VALUES (3), (7)) UNION (VALUES (3), (4)) ORDER BY 1) AS dt",
      "SELECT a FROM t1 WHERE a IN (VALUES (1), (8), (7))", "SELECT (VALUES (200)) + t2.b AS r FROM t2",
      "(VALUES (3), (7)) UNION (VALUES (4)) UNION VALUES (5), (7)", "((VALUES (3), (7)) UNION VALUES (4)) ORDER BY 1",
      "(SELECT a FROM t LIMIT 2) UNION VALUES (3), (4)", "VALUES (2), ((SELECT 1))"}},
    {"INSERT and REPLACE filled by a query in parentheses",
     {"INSERT INTO t (SELECT * FROM t2 WHERE a <= 3)", "INSERT INTO t(c) ((SELECT a FROM t2 WHERE a <= 3))",
      "INSERT INTO t(c) ((SELECT a FROM t2) ORDER BY 1 DESC) LIMIT 2", "INSERT INTO t (VALUES (7, 70), (3, 30))",
      "INSERT IGNORE INTO t1 (SELECT -PI())", "INSERT INTO t1 (SELECT 1, 1 UNION SELECT 2, 2)",
      "REPLACE INTO v2 (SELECT * FROM v4) UNION (SELECT f FROM v2)",
      "INSERT INTO t1 (a) VALUES (3), ((SELECT MAX(a) FROM t1))"}},
    {"CREATE TABLE and CREATE VIEW filled by queries in parentheses or VALUES",
     {"CREATE TABLE t (SELECT * FROM t1 WHERE a <= 3)", "CREATE TABLE t(a DECIMAL(10, 2)) ((SELECT * FROM t1 WHERE a <= 3))",
      "CREATE TABLE t ((SELECT * FROM t1) ORDER BY 1 DESC) LIMIT 2",
      "CREATE TABLE t3 (SELECT a, b FROM t1) EXCEPT ALL (SELECT c, d FROM t2)",
      "CREATE TABLE t (WITH s AS (SELECT * FROM t1) SELECT * FROM s ORDER BY a DESC LIMIT 2)",
      "CREATE TABLE t AS VALUES (7), (3)", "CREATE TEMPORARY TABLE t VALUES (1), (2)", "CREATE TABLE t ((VALUES (7), (3)))",
      "CREATE TABLE t2 (a CHAR(1)) VALUES ('a'), ('b') UNION VALUES ('foo')",
      "CREATE VIEW v1 AS VALUES (1, 2) UNION ALL VALUES (1, 2), (3, 4)", "CREATE VIEW v1 AS VALUES (5), (7) ORDER BY 1 LIMIT 2",
      "CREATE VIEW v2 AS SELECT * FROM v1 WHERE a > 0 WITH LOCAL CHECK OPTION",
      "CREATE VIEW v3 (c) AS SELECT a FROM t1 WITH CASCADED CHECK OPTION",
      "ALTER ALGORITHM=MERGE VIEW v1 AS SELECT * FROM t1 WITH CASCADED CHECK OPTION",
      "ALTER VIEW v2 AS SELECT * FROM t2 WHERE s1 IN (SELECT s1 FROM t1) WITH CHECK OPTION"}},
    {"VALUES between set operators",
     {"SELECT 1, 2 UNION VALUES (3, 4) UNION VALUES (1, 2)", "EXPLAIN SELECT 1 UNION ALL VALUES (3) UNION SELECT 5 ORDER BY 1",
      "EXPLAIN FORMAT=\"json\" INSERT INTO t1 SET id1 = 11 RETURNING val1"}},
    {"WITH inside parentheses",
     {"WITH t AS ((SELECT * FROM t1 WHERE a <= 3)) SELECT * FROM t",
      "WITH t AS ((SELECT a FROM t1 WHERE a < 3) UNION (SELECT a FROM t1 WHERE a > 3) ORDER BY a DESC LIMIT 3) SELECT a FROM t",
      "WITH t(a) AS (VALUES (2), (1) UNION (VALUES (4), (7)) ORDER BY 1 DESC LIMIT 3) SELECT a FROM t",
      "WITH s AS ((SELECT * FROM t1 ORDER BY 1 DESC LIMIT 2) UNION VALUES (3), (8)) SELECT * FROM s",
      "WITH cte3 AS (WITH cte2 AS (SELECT * FROM t1) SELECT * FROM cte2) SELECT * FROM cte3",
      "WITH RECURSIVE cte AS (SELECT 1 AS a, 2 AS b UNION ALL SELECT 2, 2 FROM cte WHERE a IS NOT NULL) CYCLE b RESTRICT SELECT * FROM cte"}},
    {"EXPLAIN, ANALYZE and DESCRIBE of data changes",
     {"EXPLAIN REPLACE INTO v1 (a) VALUES (10)", "ANALYZE REPLACE INTO t1 SELECT * FROM t2",
      "EXPLAIN DELETE FROM t1 USING t1, t2 WHERE t1.a = t2.a", "ANALYZE DELETE t1 FROM t1, t0 WHERE t0.a = t1.a",
      "EXPLAIN DELETE b FROM t1 AS a JOIN t1 AS b", "ANALYZE FORMAT=JSON REPLACE t1 VALUES (1, 2)",
      "DESCRIBE SELECT * FROM (SELECT * FROM t1 GROUP BY id) bar"}},
    {"RETURNING with a query's columns",
     {"INSERT INTO t1 SET id1 = 3, val1 = 'c' RETURNING id1 + id1 AS total, val1, UPPER(val1)",
      "INSERT INTO t1 SET val1 = 'n' RETURNING *", "INSERT INTO t2 SELECT * FROM t1 WHERE id1 = 1 RETURNING t2.*",
      "INSERT IGNORE INTO t2 SELECT * FROM t1 RETURNING *",
      "REPLACE INTO t1 (id1, val1) VALUES (1, 'c') RETURNING id1 + id1 AS total, val1",
      "EXPLAIN INSERT INTO t1 SET id1 = 9, val1 = 'i' RETURNING id1"}},
    {"empty rows and IGNORE as a value",
     {"INSERT INTO t1 VALUES (), ()", "INSERT INTO t1 () VALUES (), (), ()", "INSERT INTO t1 (a) VALUES (1), (), (2)",
      "INSERT INTO t1 VALUES (1, IGNORE)", "REPLACE INTO t1 VALUES (IGNORE, 2)", "UPDATE t1 SET a = 6, b = IGNORE WHERE a = 5",
      "INSERT INTO t1 SELECT a FROM t2 ON DUPLICATE KEY UPDATE a = IGNORE"}},
    {"joins nested without parentheses",
     {"SELECT * FROM t1 LEFT JOIN t2 JOIN t3 ON t3.a = t2.a ON t3.b <> 0",
      "SELECT a1 FROM t1 LEFT JOIN t2 LEFT JOIN t3 LEFT JOIN t4 ON c1 = d1 ON d1 = b1 ON a1 = b1 LEFT JOIN t5 ON a1 = e1",
      "SELECT * FROM t1 NATURAL LEFT JOIN t2 LEFT OUTER JOIN t3 ON a ON b",
      "SELECT * FROM t1 RIGHT JOIN t2 STRAIGHT_JOIN t3 USING (a) ON t2.b = t1.b",
      "SELECT * FROM (SELECT 1 AS a) d1 LEFT JOIN (SELECT 2 AS b) d2 LEFT JOIN (SELECT 3 AS c) d3 ON b = c ON a = b",
      "SELECT * FROM t1 JOIN t2 JOIN t3 ON a = b", "SELECT * FROM t1 LEFT JOIN t2 ON a = b JOIN t3 ON b = c",
      "SELECT * FROM t1 JOIN t2 JOIN (t3 LEFT JOIN t4 JOIN t5 ON a ON b)"}},
    {"HANDLER READ with a key compared to values, and periods of DELETE and UPDATE",
     {"HANDLER t1 READ a = (1)", "HANDLER t READ `primary` > (3, 4) WHERE b = 1 LIMIT 2",
      "DELETE FROM t2 FOR PORTION OF p FROM '2000-01-01' TO '2000-01-02' WHERE a = 1",
      "UPDATE t FOR PORTION OF p FROM '2000-01-01' TO '2000-01-02' SET a = 1 WHERE b = 2"}},
    {"the history of a versioned table deleted, and the values of a sequence",
     {"DELETE HISTORY FROM t BEFORE SYSTEM_TIME '2039-01-01 23:00'",
      "DELETE HISTORY FROM t BEFORE SYSTEM_TIME TIMESTAMP NOW(6)",
      "CREATE PROCEDURE p() DELETE HISTORY FROM db.t BEFORE SYSTEM_TIME TRANSACTION @trx",
      "SELECT NEXT VALUE FOR s, PREVIOUS VALUE FOR db.s", "INSERT INTO t VALUES (4, NEXT VALUE FOR s)",
      "SELECT a next FROM t"}},
    {"the history of derived tables and of partitions",
     {"SELECT * FROM (SELECT * FROM t NATURAL JOIN u) FOR SYSTEM_TIME ALL AS d",
      "SELECT * FROM (SELECT a FROM t) FOR SYSTEM_TIME AS OF TIMESTAMP @t0 AS d WHERE a > 1",
      "SELECT * FROM t PARTITION (p0) FOR SYSTEM_TIME ALL", "SELECT * FROM t PARTITION (p0, p1) FOR SYSTEM_TIME ALL AS h"}},
    {"DELETE with its modifiers, tables named with their database and \".*\"",
     {"DELETE QUICK FROM t1, t2 USING t1, t2, t3 WHERE t1.c1 = t2.c2",
      "DELETE LOW_PRIORITY IGNORE FROM d1.t1.*, d2.t2.* USING d1.t1, d2.t2 WHERE d1.t1.c1 = d2.t2.c2",
      "DELETE QUICK IGNORE d1.t1.*, d2.t2.*, d3.t3 FROM d1.t1, d2.t2, d3.t3 WHERE d1.t1.c1 = d2.t2.c2"}},
    {"GROUP BY with a direction, PROCEDURE ANALYSE and ROWS EXAMINED",
     {"SELECT userid, COUNT(*) FROM t1 GROUP BY userid DESC", "SELECT a, b FROM t1 GROUP BY a DESC, b ASC HAVING b > 1",
      "SELECT a, b FROM t1 GROUP BY a, b DESC WITH ROLLUP", "SELECT * FROM t1 PROCEDURE ANALYSE()",
      "SELECT * FROM t LIMIT 1 PROCEDURE ANALYSE(10, 2000)", "SELECT * FROM t1, t2 WHERE c1 < c2 LIMIT 1, 1 ROWS EXAMINED 4",
      "SELECT * FROM t1 LIMIT 2 ROWS EXAMINED 10", "(SELECT * FROM t1) FOR UPDATE", "(SELECT 1) UNION (SELECT 1) INTO @var",
      "((SELECT 1 FROM DUAL)) PROCEDURE ANALYSE()", "(SELECT a FROM t) UNION (SELECT b FROM u) ORDER BY 1 LOCK IN SHARE MODE",
      "SELECT id FROM t1 LOCK IN SHARE MODE SKIP LOCKED"}},
};

} // namespace

// Runs the table above as a whole. It judges properties of the output and not its look, so a
// deliberate change of indentation leaves this test passing, while the tests below have to be
// updated with it.
TEST(LayoutMySQLQueriesForms, EveryFamilyFormatsKeepsItsTokensAndIsStable)
{
    // The array is passed without a size or an index, so a family added to kFamilies is covered
    // with no change here.
    expectFamilies(kFamilies);
}

// In the expected text "|" stands for a line break, which lines() puts in so that a layout fits
// one string. Counting columns from 0, the outer parenthesis is at 7 and the inner one at 8. Each
// closing parenthesis returns to the column of the one it closes, and UNION stands at 8 as well.
// Inside, SELECT (9 to 14) and FROM (11 to 14) end in the same column, so the keywords stay
// right-aligned at every depth.
TEST(LayoutMySQLQueriesForms, QueriesInParenthesesAsADerivedTableStandLikeASubquery)
{
    // Each query in its own parentheses, the set operator on a line of its own, the alias after
    // the parenthesis that closes them all.
    EXPECT_EQ(lines(format(QStringLiteral("select * from ((select a from t1) union (select b from t2)) as dt")))
                  .toStdString(),
              "SELECT *|  FROM ((SELECT a|           FROM t1|        )|        UNION|        (SELECT b|           FROM t2|        )|       ) AS dt");
}

// The counterpart of the derived table test: inputs that look much like a query in parentheses,
// each with the reading it has to keep. A change to how the parser looks ahead after "(" should be
// checked against all of them, since a rule that is too eager breaks these first.
TEST(LayoutMySQLQueriesForms, AParenthesisHoldingAQueryKeepsItsOwnReadingElsewhere)
{
    // A call whose argument is a query in parentheses stays a call; VALUES(c) of ON DUPLICATE
    // KEY UPDATE stays the function; a column list before a query stays a column list;
    // joined tables in parentheses stay joined tables.
    EXPECT_EQ(lines(format(QStringLiteral("select abs((select 1)) from t"))).toStdString(), "SELECT ABS((SELECT 1))|  FROM t");
    // VALUES in parentheses can also begin a query, as in INSERT INTO t (VALUES (7, 70), (3, 30))
    // of the table above. Here (values(a)) is an expression after "=", so it must stay on one line
    // with no blank before the inner parenthesis, unlike the row list VALUES (1) in the same
    // statement.
    EXPECT_EQ(lines(format(QStringLiteral("insert into t (a) values (1) on duplicate key update a=(values(a))")))
                  .toStdString(),
              "INSERT|  INTO t(a)|VALUES (1)|ON DUPLICATE KEY UPDATE a = (VALUES(a))");
    // Two parentheses follow the table name. The first holds plain names and is joined to it as
    // t(a). The second begins with SELECT, so it opens a line of its own, and its closing
    // parenthesis returns to column 0 beneath it.
    EXPECT_EQ(lines(format(QStringLiteral("insert into t (a) (select b from u)"))).toStdString(),
              "INSERT INTO t(a)|(SELECT b|   FROM u|)");
    // The input begins like the derived table test, with "((select a from t1)". What follows the
    // inner closing parenthesis decides: there it was a set operator, here it is the alias x and a
    // join, so the outer parentheses hold tables and not a query. JOIN stands at column 8, in line
    // with the inner parentheses, and the outer one closes at column 7.
    EXPECT_EQ(lines(format(QStringLiteral("select * from ((select a from t1) x join t2 on x.a=t2.a)"))).toStdString(),
              "SELECT *|  FROM ((SELECT a|           FROM t1|        ) x|        JOIN t2 ON x.a = t2.a|       )");
}

// One statement holds the same word in both roles. The ignore after insert comes out in upper case
// as a keyword, while the one inside the row keeps its lower case. The empty row () must survive
// between its neighbours without gaining a value or a blank inside, and the commas between rows
// gain a blank after them.
TEST(LayoutMySQLQueriesForms, EmptyRowsAndIgnoreKeepWhatTheUserWrote)
{
    // IGNORE as a value is MariaDB's word, written as the user wrote it; INSERT IGNORE stays the
    // keyword.
    EXPECT_EQ(lines(format(QStringLiteral("insert ignore into t1 values (1, ignore),(),(2,3)"))).toStdString(),
              "INSERT IGNORE INTO t1|VALUES (1, ignore), (), (2, 3)");
}

// An ON belongs to the nearest join before it that still waits for one. In the first input c1
// therefore goes to t3, and c2 goes back to the LEFT JOIN of t2. Both conditions end up on the
// line of t3 in the order they were written, because moving c2 up to the line of t2 would change
// the order of the tokens. The joins keep the same indentation although one is nested in the
// other.
TEST(LayoutMySQLQueriesForms, AJoinWaitingForItsOnHoldsTheJoinsNestedInIt)
{
    // t2 JOIN t3 ON c1 is the target of t1's LEFT JOIN, whose ON comes last; joins one after
    // the other (each with its ON, or an inner join without one) stay a chain.
    EXPECT_EQ(lines(format(QStringLiteral("select * from t1 left join t2 join t3 on c1 on c2"))).toStdString(),
              "SELECT *|  FROM t1|  LEFT JOIN t2|  JOIN t3 ON c1 ON c2");
    // Here there are two joins and a single ON. c1 goes to the join of t3, and the join of t2 is
    // left without a condition, which an inner join allows. The parser must not wait for a second
    // ON at the end of the statement or report an error when none comes.
    EXPECT_EQ(lines(format(QStringLiteral("select * from t1 join t2 join t3 on c1"))).toStdString(),
              "SELECT *|  FROM t1|  JOIN t2|  JOIN t3 ON c1");
}
