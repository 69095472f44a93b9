// Conditions of stored programs without parentheses and the last query forms MySQL and
// MariaDB users write: % and ! in IF, keyword functions, IS TRUE, the same select option
// twice, NATURAL STRAIGHT_JOIN, INTO after FOR UPDATE, DELETE FROM t.* USING and system
// variables in back quotes. Each family formats with no error line, keeps its tokens and
// is stable.

#include "LayoutSupport.h"

#include <gtest/gtest.h>

using namespace layouttest;

namespace {

const Family kFamilies[] = {
    {"conditions of stored programs without parentheses",
     {"CREATE TRIGGER trg2 BEFORE UPDATE ON t1 FOR EACH ROW BEGIN IF old.i % 2 = 0 THEN SET new.j := -1; END IF; END",
      "CREATE TRIGGER t4_bd BEFORE DELETE ON t4 FOR EACH ROW BEGIN IF !(SELECT i FROM v1 WHERE i = 1) THEN SIGNAL SQLSTATE '45000'; END IF; END",
      "CREATE PROCEDURE proc_9(IN opt VARCHAR(40)) IF LEFT(opt, 1) <> '_' THEN CALL proc_11(); END IF",
      "CREATE PROCEDURE p(ep BIT, OUT msg VARCHAR(10)) BEGIN IF ep IS TRUE THEN SET msg = 'True'; ELSEIF ep IS NOT FALSE THEN SET msg = 'x'; END IF; END",
      "CREATE PROCEDURE p(a INT) BEGIN WHILE a % 3 <> 0 DO SET a = a + 1; END WHILE; END"}},
    {"select options and joins",
     {"SELECT ALL ALL * FROM t1", "SELECT DISTINCT DISTINCT * FROM t1",
      "SELECT t1.a FROM t1 NATURAL STRAIGHT_JOIN t2 ORDER BY t1.a",
      "EXPLAIN SELECT t1.a FROM t1 NATURAL STRAIGHT_JOIN t2 ORDER BY t1.a", "SELECT a % 2, b%c FROM t1"}},
    {"INTO after FOR UPDATE",
     {"SELECT 1 FROM DUAL LIMIT 1 FOR UPDATE INTO @var", "SELECT 1 FROM t1 FOR UPDATE INTO @a, @b"}},
    {"DELETE naming its tables with .*",
     {"DELETE FROM t1.*, test.t2.*, a.* USING t1, t2, t3 AS a",
      "DELETE FROM t1.* USING t1 JOIN t2 ON t1.a = t2.a WHERE t2.b > 1"}},
    {"system variables in back quotes", {"SELECT @@`default`.key_buffer_size", "SET @@`default`.key_buffer_size = 1024"}},
};

} // namespace

TEST(LayoutMySQLConditionsForms, EveryFamilyFormatsKeepsItsTokensAndIsStable)
{
    expectFamilies(kFamilies);
}

TEST(LayoutMySQLConditionsForms, PercentIsTheOperatorUnlessItNamesAnAttribute)
{
    // % after an operand is the remainder; %TYPE of a declaration stays an attribute.
    EXPECT_EQ(lines(format(QStringLiteral("select a%2 from t"))).toStdString(), "SELECT a % 2|  FROM t");
    qint32 errorLine = 0;
    format(QStringLiteral("CREATE PROCEDURE p() BEGIN DECLARE v t.a%TYPE; END"), {}, &errorLine);
    EXPECT_EQ(errorLine, -1);
}

TEST(LayoutMySQLConditionsForms, TheSameSelectOptionTwiceKeepsItsBlanks)
{
    EXPECT_EQ(lines(format(QStringLiteral("select all all * from t1"))).toStdString(), "SELECT ALL ALL *|  FROM t1");
    EXPECT_EQ(lines(format(QStringLiteral("select distinct distinct a from t1"))).toStdString(),
              "SELECT DISTINCT DISTINCT a|  FROM t1");
}
