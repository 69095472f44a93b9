// Forms of the server's own test suite that the grammar reads beside the common ones: words
// the server does not reserve used as names, typed and introduced literals and texts written
// side by side, FETCH FIRST, EXPLAIN and ANALYZE variants, statements of administration,
// values given with their type.
// Each family formats with no error line, keeps its tokens and is stable.

#include "LayoutSupport.h"

#include <gtest/gtest.h>

using namespace layouttest;

namespace {

const Family kFamilies[] = {
    {"words the server does not reserve as names",
     {"CREATE TABLE raw (raw INT)", "CREATE TABLE t (comment INT, number INT, body TEXT)",
      "SET TIMESTAMP = 1235", "SELECT comment, number FROM t WHERE comment = 1 ORDER BY number",
      "UPDATE t SET number = 6 WHERE body IS NULL", "SELECT TRUNCATE(d, 0), REVERSE(a) FROM t",
      "USE comment", "INSERT INTO t (Host, Timestamp) VALUES ('h', NOW())"}},
    {"literals",
     {"SELECT TIME'10:20:30' + 1, DATE'2001-01-01', TIMESTAMP'2010-01-01 00:00:00'",
      "SELECT DATE '2001-01-01' = d FROM t", "SELECT HEX(_ucs2 X'0420'), _utf8mb4 'a', _latin1 0x41",
      "SELECT 'a' 'b' 'c', CONCAT('x' 'y', 'z')", "SELECT 'a'\n'b' FROM t"}},
    {"row limits and statement prefixes",
     {"SELECT a FROM t ORDER BY a FETCH FIRST 2 ROWS WITH TIES", "SELECT a FROM t FETCH NEXT ROW ONLY",
      "SELECT a FROM t LIMIT ROWS EXAMINED 10", "SELECT a FROM t ORDER BY a OFFSET 2 ROWS",
      "SELECT a FROM t OFFSET 1 ROW FETCH FIRST ROW ONLY", "SELECT a FROM t ORDER BY a OFFSET n ROWS FETCH NEXT 2 ROWS WITH TIES", "EXPLAIN EXTENDED SELECT a FROM t",
      "EXPLAIN FORMAT=JSON SELECT a FROM t WHERE a < 3", "ANALYZE SELECT a FROM t",
      "ANALYZE FORMAT=JSON UPDATE t SET a = 1 WHERE b = 2", "EXPLAIN VALUES (1, 2)", "EXPLAIN t"}},
    {"statements of administration, as words in a row",
     {"XA START 'x'", "XA END 'x'", "XA COMMIT 'x' ONE PHASE", "XA ROLLBACK 'x'", "LOCK TABLE t READ, u WRITE", "LOCK TABLES t AS a READ LOCAL",
      "REPAIR TABLE fp.t, u QUICK", "CACHE INDEX t IN small", "LOAD INDEX INTO CACHE t (a, b) IGNORE LEAVES",
      "BACKUP STAGE START", "CHECKSUM TABLE t, u EXTENDED", "DESC fp.t", "OPTIMIZE TABLE t",
      "UNINSTALL SONAME 'ha_example'", "INSTALL PLUGIN IF NOT EXISTS p SONAME 'ha_p'", "UNINSTALL SONAME IF EXISTS 'ha_p'",
      "CREATE FUNCTION metaphon RETURNS STRING SONAME 'udf_example.so'",
      "CREATE AGGREGATE FUNCTION IF NOT EXISTS f RETURNS REAL SONAME 'x.so'", "SHOW ENGINE ALL MUTEX",
      "FLUSH BINARY LOGS DELETE_DOMAIN_ID = ()", "FLUSH BINARY LOGS DELETE_DOMAIN_ID = (1, 2)"}},
    {"settings, table options and transactions",
     {"SET @@global.init_slave = ON", "SET NAMES binary", "SET NAMES utf8mb4 COLLATE DEFAULT",
      "CREATE TABLE m (a INT) ENGINE=MERGE UNION=(t, fp.u)", "ALTER TABLE m UNION=()",
      "COMMIT AND NO CHAIN", "ROLLBACK WORK AND CHAIN RELEASE", "COMMIT RELEASE",
      "SELECT DEFAULT(a), a FROM t WHERE a <> DEFAULT(a)", "SELECT *, a FROM t", "SHOW KEYS IN t",
      "SHOW INDEX IN fp.t WHERE Key_name = 'PRIMARY'", "SHOW INDEX FROM t WHERE Non_unique = 0"}},
    {"values with their type",
     {"SELECT COLUMN_GET(c, 1 AS INT) FROM t", "SELECT HEX(COLUMN_CREATE(1, NULL AS DATE, 2, 'a' AS CHAR))"}},
    {"dynamic statements and diagnostics in a script",
     {"EXECUTE IMMEDIATE 'SELECT 1'", "EXECUTE IMMEDIATE 'SELECT ?, ?' USING 1, @a + 1",
      "GET DIAGNOSTICS @n = NUMBER, @r = ROW_COUNT", "GET DIAGNOSTICS CONDITION 1 @m = MESSAGE_TEXT",
      "GET CURRENT DIAGNOSTICS CONDITION @i @s = RETURNED_SQLSTATE"}},
    {"settings for one statement of any kind",
     {"SET STATEMENT sql_mode = '' FOR CREATE TABLE t (a INT)", "SET STATEMENT a = 1, b = 2 FOR UPDATE t SET c = 1",
      "SET STATEMENT max_statement_time = 180 FOR BACKUP STAGE START",
      "SET STATEMENT a = 1 FOR EXECUTE IMMEDIATE 'SELECT 1'", "SET STATEMENT a = 1 FOR INSERT INTO t VALUES (1)"}},
    {"parenthesised queries before one without parentheses",
     {"(SELECT a FROM t WHERE a = 1) UNION SELECT a FROM t WHERE a = 3",
      "(SELECT a FROM t LIMIT 2) UNION ALL SELECT a FROM t ORDER BY a DESC",
      "((SELECT a FROM t ORDER BY a) EXCEPT SELECT a FROM t WHERE a = 3)", "(SELECT 1) UNION SELECT 2 UNION SELECT 3"}},
    {"executable comments alone", {"/*!40000 ALTER TABLE t ENABLE KEYS */", "/*!50003 CREATE FUNCTION f() RETURNS INT\nRETURN 42 */"}},
    {"VALUE for VALUES and REPLACE without INTO",
     {"INSERT INTO t VALUE (1), (2)", "INSERT t (a) VALUE (1) ON DUPLICATE KEY UPDATE a = VALUE(a) + 1",
      "REPLACE t VALUES (3, 1)", "REPLACE LOW_PRIORITY t (a) VALUE (1)", "REPLACE t SET a = 1",
      "LOAD DATA INFILE 'x' REPLACE INTO TABLE t",
      "BEGIN NOT ATOMIC REPLACE t VALUES (1); REPLACE INTO t VALUE (2); END"}},
    {"table options set apart by commas, numeric options without =",
     {"CREATE TABLE t (a INT) STATS_PERSISTENT=0, ENGINE=InnoDB",
      "CREATE TABLE t (a INT) ROW_FORMAT=COMPRESSED, ENGINE=MyISAM COMMENT 'x'",
      "ALTER TABLE t AUTO_INCREMENT 3", "ALTER TABLE t AUTO_INCREMENT 3, ENGINE=InnoDB"}},
    {"RETURNING after several rows, ON DUPLICATE KEY UPDATE or LIMIT",
     {"INSERT INTO t VALUES (1), (2) RETURNING *", "INSERT INTO t VALUES (5, 'e'), (6, 'f') RETURNING a AS id, b, a && b, UPPER(b)",
      "INSERT INTO t VALUES (2, 'b') ON DUPLICATE KEY UPDATE b = 'c' RETURNING a + a AS total, b",
      "DELETE FROM t WHERE a = 500 ORDER BY c DESC LIMIT 10 RETURNING a, c AS x"}},
    {"a new table with columns of its own filled by a query, or by a query with WITH",
     {"CREATE TABLE t (a DECIMAL(10, 2)) AS SELECT * FROM u WHERE a <= 3",
      "CREATE TABLE t (a DECIMAL(10, 2)) AS (SELECT * FROM u WHERE a <= 3)",
      "CREATE TABLE t (a INT) ENGINE=MyISAM SELECT 1 AS b", "CREATE TABLE t AS WITH s (a) AS (SELECT * FROM u) SELECT * FROM s",
      "CREATE TABLE t WITH s AS (SELECT 1) SELECT * FROM s"}},
    {"VALUES joined to another operand",
     {"VALUES (3), (7), (1) UNION VALUES (3), (4), (2) ORDER BY 1", "VALUES (3) UNION ALL SELECT 1 UNION (SELECT 2)",
      "VALUES (3) EXCEPT (VALUES (4))"}},
    {"aggregates with LIMIT or WITHIN GROUP",
     {"SELECT g, GROUP_CONCAT(c LIMIT 1, 1) FROM t GROUP BY g",
      "SELECT GROUP_CONCAT(DISTINCT c ORDER BY a DESC SEPARATOR ';' LIMIT 2) FROM t", "SELECT GROUP_CONCAT(a, b LIMIT 2) FROM t",
      "SELECT PERCENTILE_CONT(0.5) WITHIN GROUP (ORDER BY s) OVER (PARTITION BY n) AS c FROM t",
      "SELECT f(a) within FROM t"}},
    {"the plural TABLES of DROP and CHECK, CHECK VIEW",
     {"DROP TABLES t1, t2", "drop temporary tables tm, t1", "DROP TABLES IF EXISTS a.t1, t2", "CHECK TABLES t1",
      "CHECK VIEW v1 FOR UPGRADE"}},
    {"EXPLAIN and ANALYZE of parenthesised queries, WITH and INSERT",
     {"EXPLAIN (SELECT 1, 3) UNION (SELECT 2, 1) ORDER BY (SELECT 2)", "EXPLAIN (SELECT 1) UNION SELECT 2",
      "EXPLAIN EXTENDED (SELECT a FROM t) UNION ALL (SELECT b FROM u) LIMIT 2",
      "ANALYZE FORMAT=JSON (SELECT a, b FROM t1) EXCEPT (SELECT c, d FROM t2)",
      "EXPLAIN WITH t AS (SELECT a FROM t1 WHERE b >= 'c') SELECT * FROM t2, t WHERE t2.c = t.a",
      "ANALYZE WITH RECURSIVE t AS (SELECT 1) SELECT * FROM t", "ANALYZE INSERT INTO t1 VALUES (1, 1)"}},
    {"HANDLER opened under a name without AS", {"HANDLER t1 OPEN h", "HANDLER t1 OPEN AS h", "HANDLER t1 OPEN"}},
    {"WITH before parenthesised queries",
     {"WITH t AS (SELECT * FROM t1 WHERE a <= 3) (SELECT * FROM t) ORDER BY a DESC LIMIT 2",
      "WITH t AS (SELECT 1) (SELECT * FROM t) UNION (SELECT 2)", "EXPLAIN WITH t AS (SELECT 1) (SELECT * FROM t)"}},
    {"SHOW forms without a layout of their own, as words in a row",
     {"SHOW PROFILE CPU, BLOCK IO FOR QUERY 15 LIMIT 1 OFFSET 2", "SHOW PROFILES", "SHOW COUNT(*) WARNINGS",
      "SHOW WARNINGS LIMIT 10, 1", "SHOW BINLOG EVENTS LIMIT 3, 100"}},
    {"accounts of an unquoted name and a quoted host",
     {"SHOW GRANTS FOR u@'%'", "DROP USER u@'localhost', v@`h`", "GRANT SELECT ON *.* TO u@'%' IDENTIFIED BY 'x'",
      "CREATE DEFINER=u@'%' VIEW v AS SELECT 1"}},
    {"ALTER TABLE ... ORDER BY, the last change",
     {"ALTER TABLE t1 ORDER BY t1.id, t1.status DESC, t1.body", "ALTER TABLE t ADD KEY (a), ORDER BY a ASC, b DESC",
      "ALTER TABLE t ENGINE=MyISAM, ORDER BY a", "ALTER TABLE t ORDER BY a"}},
    {"SET NAMES followed by assignments",
     {"SET NAMES utf8, character_set_connection = latin1", "SET NAMES utf8, @a = 1, b = 2"}},
    {"SHOW with a table and its database",
     {"SHOW COLUMNS FROM t FROM db", "SHOW FULL COLUMNS FROM t FROM db LIKE 'a%'", "SHOW INDEX FROM t FROM db"}},
    {"tables flushed for export", {"FLUSH TABLES t, u FOR EXPORT", "FLUSH LOCAL TABLES fp.t FOR EXPORT"}},
    {"conditions used as values",
     {"SELECT * FROM t WHERE (1 AND a) = 1", "SELECT -2 = 2, -(2 = 2), (-2) = 2",
      "SELECT (a > 1) + (b < 2) FROM t", "SELECT 2 - 3 BETWEEN 1 AND 3",
      "SELECT a FROM t WHERE NOT (a = 1 AND b = 2) OR (c = 3)", "SELECT SUM((a > 1) * 2) FROM t GROUP BY b"}},
};

} // namespace

TEST(LayoutMySQLTestSuiteForms, EveryFamilyFormatsKeepsItsTokensAndIsStable)
{
    expectFamilies(kFamilies);
}

TEST(LayoutMySQLTestSuiteForms, ANameThatIsAKeywordElsewhereKeepsItsComments)
{
    // A word read as a name counts as a name for the comments around it: none moves to
    // another token or is lost.
    const QString out = format(QStringLiteral("SELECT a, comment /* c1 */, b -- c2\nFROM t WHERE comment = 1"));
    EXPECT_TRUE(out.contains(QStringLiteral("comment /* c1 */"))) << qPrintable(lines(out));
    EXPECT_TRUE(out.contains(QStringLiteral("-- c2"))) << qPrintable(lines(out));
    // Where the keyword itself can stand it stays a keyword.
    EXPECT_TRUE(format(QStringLiteral("CREATE TABLE t (a INT COMMENT 'x')")).contains(QStringLiteral("COMMENT 'x'")));
}

TEST(LayoutMySQLTestSuiteForms, AStatementOfAdministrationStandsOnOneLine)
{
    // Its words in a row: names keep their dots, no blank inside parentheses or before a comma.
    EXPECT_EQ(lines(format(QStringLiteral("select 1;\nrepair  table db.t1 ,t2 quick;\nload index into cache t ( a,b )")))
                  .toStdString(),
              "SELECT 1;|REPAIR TABLE db.t1, t2 QUICK;|LOAD INDEX INTO CACHE t (a, b)");
}

TEST(LayoutMySQLTestSuiteForms, AnAccountWithAQuotedHostStaysOneWord)
{
    // u@'%' is the account u at host '%': no blank comes between its parts, and a user
    // variable with a quoted name (@'y') keeps its own reading.
    EXPECT_EQ(lines(format(QStringLiteral("drop user u@'%',v@`h`;\nselect @'y'"))).toStdString(),
              "DROP USER u@'%', v@`h`;|SELECT @'y'");
}

TEST(LayoutMySQLTestSuiteForms, SetNamesKeepsItsCharacterSetBeforeTheAssignments)
{
    EXPECT_EQ(lines(format(QStringLiteral("SET NAMES utf8,@a=1,b=2"))).toStdString(), "SET NAMES utf8, @a = 1, b = 2");
}

TEST(LayoutMySQLTestSuiteForms, TablesIsTheWordOfDropOnlyRightAfterIt)
{
    // After DROP [TEMPORARY] at a statement's start TABLES is TABLE; a column named tables
    // elsewhere stays a name, also when it follows DROP inside ALTER TABLE.
    EXPECT_EQ(lines(format(QStringLiteral("select tables from t;\ndrop tables t1;\nalter table t drop tables")))
                  .toStdString(),
              "SELECT tables|  FROM t;|DROP TABLES t1;|ALTER TABLE t DROP tables");
}

TEST(LayoutMySQLTestSuiteForms, ADynamicStatementKeepsItsCallsAndItsPlaceInAScript)
{
    // The text of EXECUTE IMMEDIATE may be a call: it stays glued to its parenthesis (the
    // server reads "CONCAT (" as a stored function of the database). After another statement
    // the form is the same as at the start, and EXECUTE of a prepared statement is untouched.
    EXPECT_EQ(lines(format(QStringLiteral("select 1;\nexecute  immediate concat('SELECT ', @c) using 2;\nexecute s using @a")))
                  .toStdString(),
              "SELECT 1;|EXECUTE IMMEDIATE CONCAT('SELECT ', @c)|  USING 2;|EXECUTE s USING @a");
}

TEST(LayoutMySQLTestSuiteForms, AConditionInParenthesesIsAValueAndKeepsItsLayoutInWhere)
{
    EXPECT_EQ(lines(format(QStringLiteral("select (a>1)+(b<2) from t where (a=1 and b=2)=1")))
                  .toStdString(),
              "SELECT (a > 1) + (b < 2)|  FROM t| WHERE (a = 1|    AND b = 2|       ) = 1");
    EXPECT_EQ(lines(format(QStringLiteral("select a from t where (a=1 or b=2) and c=3"))).toStdString(),
              "SELECT a|  FROM t| WHERE (a = 1|     OR b = 2|       )|   AND c = 3");
}

TEST(LayoutMySQLTestSuiteForms, TheRowsKeepTheWordTheUserWrote)
{
    // VALUE stays VALUE; VALUE(c) and REPLACE(...) stay the functions they are.
    EXPECT_EQ(lines(format(QStringLiteral("insert into t value (1) on duplicate key update b=value(a)"))).toStdString(),
              "INSERT INTO t|VALUE (1)|ON DUPLICATE KEY UPDATE b = value(a)");
    EXPECT_EQ(lines(format(QStringLiteral("replace t select replace(a,'x','y') from u"))).toStdString(),
              "REPLACE t|SELECT REPLACE(a, 'x', 'y')|  FROM u");
}

TEST(LayoutMySQLTestSuiteForms, OffsetIsAClauseOnlyBeforeRows)
{
    // OFFSET n ROWS opens a clause of its own; a table or column named offset stays a name.
    EXPECT_EQ(lines(format(QStringLiteral("select a from t order by a offset 2 rows fetch first row only"))).toStdString(),
              "SELECT a|  FROM t| ORDER BY a|OFFSET 2 ROWS| FETCH first ROW only");
    EXPECT_EQ(lines(format(QStringLiteral("select offset from offset offset"))).toStdString(), "SELECT offset|  FROM offset offset");
}
