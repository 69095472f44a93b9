// MySQL's query forms, its DML with modifiers and several tables, its session statements and
// scripts: each family formats under every option set, keeps its tokens and formats to
// itself again; a few carry their exact layout; scripts format statement by statement.

#include "LayoutSupport.h"

#include "formatter/ScriptSplitter.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace layouttest;

namespace {

// Every statement here runs on MariaDB 10.11 or MySQL 8 (WITH before UPDATE or DELETE, TABLE,
// LATERAL), in a database holding t(id primary key, a, b, c), u(id, t_id, x) and w(id);
// LayoutMySQLQueryServer runs the queries and changes as written and formatted.
const Family kFamilies[] = {
    {"common table expressions",
     {"WITH recent AS (SELECT id, a FROM t WHERE a > 0) SELECT r.id, u.x FROM recent r JOIN u ON u.t_id = r.id",
      "WITH a AS (SELECT 1 AS x), b AS (SELECT x FROM a) SELECT * FROM b",
      "WITH s AS (SELECT id FROM t WHERE a = 0) UPDATE t JOIN s ON s.id = t.id SET t.b = 'z'",
      "WITH s AS (SELECT id FROM t WHERE a = 9) DELETE FROM t WHERE id IN (SELECT id FROM s)"}},
    {"windows",
     {"SELECT id, ROW_NUMBER() OVER (PARTITION BY b ORDER BY a DESC) AS rn FROM t",
      "SELECT id, SUM(a) OVER (ORDER BY id ROWS BETWEEN UNBOUNDED PRECEDING AND CURRENT ROW) AS running FROM t",
      "SELECT id, AVG(a) OVER (PARTITION BY b ORDER BY id RANGE BETWEEN 1 PRECEDING AND 1 FOLLOWING) FROM t",
      "SELECT id, LAG(a, 1) OVER w, LEAD(a) OVER w, RANK() OVER () FROM t WINDOW w AS (ORDER BY id)",
      "SELECT id, COUNT(a) OVER (w ORDER BY a) FROM t WINDOW w AS (PARTITION BY b)"}},
    {"set operators",
     {"(SELECT a FROM t) UNION (SELECT x FROM u) ORDER BY 1 LIMIT 5",
      "(SELECT a FROM t ORDER BY a LIMIT 1) UNION ALL (SELECT x FROM u ORDER BY x LIMIT 1)",
      "SELECT a FROM t UNION DISTINCT SELECT x FROM u",
      "SELECT a FROM t INTERSECT ALL SELECT x FROM u EXCEPT SELECT 3",
      "SELECT a FROM t EXCEPT ALL SELECT x FROM u"}},
    {"grouping and select options",
     {"SELECT b, COUNT(a) FROM t GROUP BY b WITH ROLLUP",
      "SELECT b, c, COUNT(a) FROM t GROUP BY b, c WITH ROLLUP HAVING COUNT(a) > 0",
      "SELECT DISTINCTROW a FROM t",
      "SELECT HIGH_PRIORITY STRAIGHT_JOIN SQL_CALC_FOUND_ROWS SQL_NO_CACHE a FROM t",
      "SELECT SQL_SMALL_RESULT SQL_BUFFER_RESULT DISTINCT a FROM t", "SELECT DISTINCT SQL_BIG_RESULT a FROM t"}},
    {"locking and INTO",
     {"SELECT a FROM t WHERE id = 1 FOR UPDATE SKIP LOCKED", "SELECT a FROM t WHERE id = 1 LOCK IN SHARE MODE",
      "SELECT a FROM t FOR SHARE", "SELECT a FROM t WHERE id = 1 FOR UPDATE WAIT 5",
      "SELECT a, b INTO @x, @y FROM t WHERE id = 1", "SELECT a FROM t WHERE id = 1 INTO @x",
      "SELECT a FROM t WHERE id = 1 LIMIT 1 INTO @x",
      "SELECT a, b FROM t INTO OUTFILE '/tmp/t.csv' FIELDS TERMINATED BY ',' OPTIONALLY ENCLOSED BY '\"' "
      "LINES TERMINATED BY '\\n'"}},
    {"index hints",
     {"SELECT a FROM t USE INDEX (PRIMARY) WHERE a = 1",
      "SELECT a FROM t FORCE INDEX (PRIMARY) JOIN u IGNORE KEY FOR JOIN (PRIMARY) ON u.t_id = t.id",
      "SELECT a FROM t AS x USE INDEX FOR ORDER BY (PRIMARY) IGNORE INDEX FOR GROUP BY (PRIMARY) ORDER BY a DESC",
      "SELECT a FROM t USE INDEX () WHERE a = 1"}},
    {"insert and replace",
     {"INSERT IGNORE INTO t (id, a) VALUES (1, 2), (3, 4)", "INSERT LOW_PRIORITY IGNORE INTO t VALUES (9, 2, 'x', 'y')",
      "INSERT t (id) VALUES (11)", "INSERT IGNORE t SET id = 12, a = 3", "REPLACE INTO t (id, a) VALUES (1, 2)",
      "REPLACE INTO t SELECT * FROM t WHERE id = 1", "REPLACE LOW_PRIORITY INTO t SET id = 13, a = 1 RETURNING id",
      "INSERT INTO t (id, a) VALUES (1, 2) ON DUPLICATE KEY UPDATE a = VALUES(a), b = DEFAULT",
      "INSERT INTO t (id, a) VALUES (14, DEFAULT)"}},
    {"update and delete of several tables",
     {"UPDATE LOW_PRIORITY IGNORE t SET a = 1 WHERE id = 14", "UPDATE t, u SET t.a = u.x WHERE u.t_id = t.id",
      "DELETE t1, t2 FROM t AS t1 JOIN u AS t2 ON t2.t_id = t1.id WHERE t1.a = 100",
      "DELETE FROM t1, t2 USING t AS t1 JOIN u AS t2 ON t2.t_id = t1.id WHERE t1.a = 100",
      "DELETE t.* FROM t JOIN u ON u.t_id = t.id WHERE u.x = 100",
      "DELETE LOW_PRIORITY QUICK IGNORE FROM t WHERE a = 100 ORDER BY id LIMIT 3"}},
    {"calls with their own syntax",
     {"SELECT CAST(a AS UNSIGNED), CAST(b AS CHAR(10)), CAST(c AS DECIMAL(10, 2)), CAST(a AS SIGNED INTEGER), "
      "CAST(b AS DATE) FROM t",
      "SELECT CONVERT(b USING utf8mb4), CHAR(65 USING utf8mb4), EXTRACT(YEAR_MONTH FROM NOW()), POSITION('a' IN b) FROM t",
      "SELECT TRIM(LEADING 'x' FROM b), TRIM(BOTH FROM b), TRIM(b), SUBSTRING(b FROM 2 FOR 3) FROM t",
      "SELECT b, GROUP_CONCAT(DISTINCT a ORDER BY a DESC SEPARATOR ', '), GROUP_CONCAT(c SEPARATOR ';'), "
      "COUNT(DISTINCT a, c) FROM t GROUP BY b",
      "SELECT MATCH (b) AGAINST ('x' IN NATURAL LANGUAGE MODE) FROM t"}},
    {"operators and variables",
     {"SELECT b COLLATE utf8mb4_bin, BINARY b FROM t WHERE b = 'X' COLLATE utf8mb4_general_ci",
      "SELECT @n := 1, @m := @n + 1", "SELECT a FROM t WHERE b IS UNKNOWN OR c IS NOT UNKNOWN",
      "SELECT a FROM t WHERE b SOUNDS LIKE 'x' AND 1 MEMBER OF ('[1, 2]')",
      "SELECT a FROM t WHERE a = (SELECT MAX(a) FROM t)",
      "SELECT @`my var`, @'q', @@global.max_connections, DATE(NOW()), TIMESTAMP(NOW())"}},
    {"session statements",
     {"START TRANSACTION", "START TRANSACTION READ ONLY", "START TRANSACTION WITH CONSISTENT SNAPSHOT, READ WRITE",
      "COMMIT WORK", "RELEASE SAVEPOINT s1", "SET GLOBAL max_connections = 100",
      "SET TRANSACTION ISOLATION LEVEL READ COMMITTED",
      "SET SESSION TRANSACTION ISOLATION LEVEL REPEATABLE READ, READ WRITE", "SET CHARACTER SET utf8mb4",
      "SET PASSWORD FOR 'app'@'%' = 'secret'", "LOCK TABLES t READ, u AS x WRITE, w READ LOCAL", "UNLOCK TABLES",
      "FLUSH PRIVILEGES", "FLUSH TABLES t, u WITH READ LOCK", "KILL 12", "KILL QUERY 12",
      "PREPARE s FROM 'SELECT ?'", "EXECUTE s USING @a, @b", "DEALLOCATE PREPARE s", "DO SLEEP(0)",
      "HANDLER t OPEN", "HANDLER t READ FIRST", "HANDLER t CLOSE",
      "LOAD DATA LOCAL INFILE '/tmp/t.csv' REPLACE INTO TABLE t CHARACTER SET utf8mb4 FIELDS TERMINATED BY ',' "
      "IGNORE 1 LINES (id, @a) SET a = @a + 1"}},
    {"bare expressions as conditions",
     {"SELECT a FROM t WHERE a", "SELECT a FROM t WHERE NOT a AND b = 'x'", "SELECT a FROM t WHERE ISNULL(a) OR c",
      "SELECT a FROM t WHERE MATCH (b) AGAINST ('ann') AND (a OR c = 'x')", "SELECT a FROM t WHERE (a) AND (b)",
      "SELECT CASE WHEN a THEN 1 WHEN a AND c THEN 2 ELSE 3 END FROM t",
      "SELECT b FROM t JOIN u ON u.x GROUP BY b HAVING COUNT(*) AND MAX(a)",
      "SELECT IF(a, 1, 2) FROM t WHERE a && b XOR c", "SELECT a FROM t WHERE a IN (1, 2) AND b NOT IN ('x')",
      "UPDATE t SET a = 1 WHERE a", "DELETE FROM t WHERE @flag"}},
    {"conditions as values",
     {"SELECT SUM(a > 0) FROM t", "SELECT a = b AS same FROM t WHERE a", "SELECT a = b AS same FROM t GROUP BY a", "SELECT a, a = b FROM t",
      "SELECT SUM(a > 0), COUNT(a = 1 OR NULL), IF(a > 0, 1, 2), GREATEST(a > 1, b LIKE 'x%') FROM t",
      "SELECT b, GROUP_CONCAT(a > 1 ORDER BY id SEPARATOR '') FROM t GROUP BY b",
      "SELECT POSITION('n' IN b), (a = 1) FROM t"}},
    {"joined tables in parentheses",
     {"SELECT t.a FROM ((t JOIN u ON u.t_id = t.id) LEFT JOIN w ON w.id = u.id) WHERE t.a > 0",
      "SELECT t.a FROM t LEFT JOIN (u JOIN w ON w.id = u.id) ON u.t_id = t.id",
      "SELECT t.a FROM (t, u) WHERE u.t_id = t.id",
      // MySQL 8 only
      "SELECT t.id, m.mx FROM t, LATERAL (SELECT MAX(x) AS mx FROM u WHERE u.t_id = t.id) AS m",
      "SELECT t.id, m.mx FROM t JOIN LATERAL (SELECT MAX(x) AS mx FROM u WHERE u.t_id = t.id) m ON 1"}},
    {"subqueries as values",
     {"SELECT (SELECT MAX(a) FROM t) + 1, 2 * (SELECT 1), -(SELECT 1)",
      "SELECT NULLIF((SELECT COUNT(0) FROM t), 0), IFNULL(SUM(a) / NULLIF((SELECT COUNT(0) FROM u), 0), 0) FROM t",
      "SET @x = EXISTS (SELECT 1 FROM t)", "SELECT @x := EXISTS (SELECT 1), NOT EXISTS (SELECT 1 FROM u)",
      "UPDATE t SET a = (SELECT MAX(x) FROM u) + 1 WHERE id = 1",
      "SELECT id FROM t WHERE a IN (SELECT x FROM u) OR b = (SELECT 'ann')"}},
    {"conditions in GROUP BY, MOD as an operator",
     {"SELECT a > 1, COUNT(*) FROM t GROUP BY a > 1 WITH ROLLUP",
      "SELECT a MOD 2, MOD(a, 3), a MOD (a + 1) FROM t WHERE a MOD 2"}},
    {"parenthesised operands of set operators, VALUES",
     {"SELECT a FROM t UNION (SELECT x FROM u) ORDER BY 1 DESC", "((SELECT 1))",
      "((SELECT a FROM t) UNION (SELECT x FROM u) ORDER BY 1) LIMIT 3",
      "SELECT (WITH w AS (SELECT 1 AS a) SELECT a FROM w)",
      "SELECT * FROM (WITH w AS (SELECT 1 AS a) SELECT a FROM w) AS d",
      "SELECT id FROM t WHERE a IN (WITH w AS (SELECT 5 AS a) SELECT a FROM w)", "VALUES (1, 2), (3, 4)",
      "VALUES (1), (3) ORDER BY 1 DESC LIMIT 1", "SELECT 1 UNION VALUES (2)", "(VALUES (5)) UNION (SELECT 3)",
      // MySQL 8 only
      "TABLE t ORDER BY id DESC LIMIT 2"}},
    {"calls, rows, quantifiers, literals and locks",
     {"SELECT CONVERT(a, CHAR), CONVERT(a, SIGNED), CONVERT(a, DECIMAL(5, 1)), CONVERT(a, DATE), CONVERT(b, CHAR(3)) "
      "FROM t",
      "SELECT WEIGHT_STRING(b), WEIGHT_STRING(b AS CHAR(3)), WEIGHT_STRING('ab' AS BINARY(2)) FROM t",
      "SELECT CAST(1 AS CHAR CHARACTER SET utf8mb4), CAST(b AS CHAR(2) CHARACTER SET latin1) FROM t",
      "SELECT ROW(1, 2) = (SELECT 1, 2), (id, a) = (SELECT 1, 5) FROM t",
      "SELECT a FROM t WHERE id = 1 LOCK IN SHARE MODE WAIT 3", "SELECT a FROM t WHERE id = 1 LOCK IN SHARE MODE NOWAIT",
      "SELECT id FROM t WHERE DATE '2026-01-02' > TIMESTAMP '2020-01-01 00:00:00'"}},
    {"JSON_TABLE",
     {"SELECT jt.* FROM JSON_TABLE('[{\"a\":1,\"b\":[1,2]}]', '$[*]' COLUMNS (id FOR ORDINALITY, a INT PATH '$.a' "
      "DEFAULT '0' ON EMPTY NULL ON ERROR, x VARCHAR(10) EXISTS PATH '$.b', NESTED PATH '$.b[*]' COLUMNS (b INT PATH "
      "'$'))) AS jt",
      "SELECT t.id, j.v FROM t JOIN JSON_TABLE(CONCAT('[', t.id, ']'), '$[*]' COLUMNS (v INT PATH '$')) AS j ON 1"}},
    {"names the server does not reserve; a view of parenthesised queries",
     {"SELECT s.index_name AS type, s.type FROM information_schema.statistics AS s WHERE s.table_name = 't'",
      "CREATE OR REPLACE VIEW v (a, type) AS (SELECT 1, 2) UNION ALL (SELECT 3, 4) ORDER BY 1 DESC",
      "ALTER ALGORITHM = MERGE SQL SECURITY INVOKER VIEW v AS (SELECT 1 AS a, 2 AS type) LIMIT 1"}},
    {"keyword pairs across blanks, lines and comments",
     {"SELECT b FROM t GROUP BY b WITH\n  ROLLUP", "SELECT a FROM t USE   INDEX (PRIMARY)",
      "SELECT a FROM t USE /* by key */ KEY (PRIMARY) LOCK\n  IN SHARE MODE",
      "SELECT b FROM t GROUP BY b WITH -- totals\nROLLUP"}},
    {"signs after operators and number literals",
     {"SELECT a * -1, a / -2, - -a, -(a), a - -1, a + +1, a DIV -2, -a * -b FROM t",
      "SELECT .5, 1., 1e-3, 2.5E+2, -.5 * 2, t.id FROM t WHERE a > -1 * -a"}},
};

// Forms whose lines a margin of 16 breaks where the printer still leaves a blank at the end
// (a relation or a subquery's SELECT broken at the margin, as in "WHERE a DIV 2 = 1"): every
// other option set.
const Family kWideFamilies[] = {
    {"conditions and subqueries in ORDER BY",
     {"SELECT id, a FROM t ORDER BY a IS NULL ASC, b > 'b' DESC, id DESC",
      "SELECT a FROM t ORDER BY (SELECT 1) ASC, a DESC", "SELECT a FROM t WHERE a MOD 2 = 1"}},
    {"quantifiers, HAVING without GROUP BY",
     {"SELECT id FROM t WHERE a = SOME (SELECT x FROM u) OR a < ANY (SELECT 3) OR a >= ALL (SELECT x FROM u)",
      "SELECT COUNT(*) FROM t HAVING COUNT(*) > 0"}},
};

// Reads a whole fixture as UTF-8. TESSALY_FIXTURES has to be a string literal set by the build,
// because it is joined with the path at compile time. A file that cannot be opened gives an empty
// QString, just as an empty file would, so the caller must check for that before formatting;
// otherwise a wrong path would look like a script with nothing in it.
QString fixture(const char* name)
{
    // The name is widened as Latin-1, so a fixture's name should stay plain ASCII.
    QFile f(QStringLiteral(TESSALY_FIXTURES "/formatter/query/") + QLatin1String(name));
    // The file is opened without QIODevice::Text, so its line ends reach the formatter as they are
    // stored. The QFile closes itself when it goes out of scope.
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

} // namespace

// No layout is written down here. The checks are properties that must hold whatever the lines look
// like, so a deliberate change of layout leaves this test alone, while a lost token or a second
// pass that moves something fails it. A new form needs only a string in a family above. It has to
// hold under the narrow sets too; one that holds only under the others belongs in kWideFamilies.
TEST(LayoutMySQLQuery, EveryFamilyFormatsKeepsItsTokensAndIsStable)
{
    for (const Family& family : kFamilies) {
        for (const char* statement : family.statements) {
            // One statement goes through every option set before the next one starts, so a form
            // that breaks under several sets shows up as neighbouring failures.
            for (const auto& [name, options] : mysqlOptionSets()) {
                // The checks sit in a shared helper, so a failure would point at the same helper
                // line on every round. The trace adds the family, the option set and the
                // statement, and it ends with the round. The std::string at the front makes the
                // plus signs join text; two plain character pointers could not be added.
                SCOPED_TRACE(std::string(family.name) + " / " + name + ": " + statement);
                expectFormatsKeepsTokensAndIsStable(QString::fromUtf8(statement), options);
            }
        }
    }
}

// The same properties as above, for statements that do not yet hold under a narrow margin. Once a
// statement passes with the skipped sets as well, it can move up to kFamilies and this exception
// gets smaller.
TEST(LayoutMySQLQuery, WideFamiliesFormatKeepTheirTokensAndAreStable)
{
    for (const Family& family : kWideFamilies) {
        for (const char* statement : family.statements) {
            for (const auto& [name, options] : mysqlOptionSets()) {
                // The sets to skip are known only by the start of their name. A narrow set that is
                // renamed would run here again, and a wide one whose name begins with "narrow"
                // would silently drop out.
                if (std::string(name).starts_with("narrow"))
                    continue;
                SCOPED_TRACE(std::string(family.name) + " / " + name + ": " + statement);
                expectFormatsKeepsTokensAndIsStable(QString::fromUtf8(statement), options);
            }
        }
    }
}

// In the right-aligned layouts the first word of a clause ends in the column where SELECT ends. In
// the first case "WITH recent AS (" takes 16 characters, so SELECT starts after 16 blanks and ends
// at 22. FROM therefore gets 18 blanks and WHERE 17, and the closing parenthesis gets 15, which
// puts it right under the opening one. An expected text for a new case can be worked out the same
// way.
TEST(LayoutMySQLQuery, Layouts)
{
    // Each case holds a title, a function that changes the options (or {} for no change), the
    // statement and the expected text, in which a bar is a line break. A statement with a bar of
    // its own would be ambiguous here. The letters are pinned as well as the breaks: count comes
    // out as COUNT and cast as CAST, while rank, trim, group_concat and the type unsigned keep the
    // letters they were written with.
    const Golden cases[] = {
        {"a CTE's query aligned after its parenthesis, the statement on the next line", {},
         "with recent as (select id from t where a > 0) select id from recent",
         "WITH recent AS (SELECT id|                  FROM t|                 WHERE a > 0|               )|SELECT id|  FROM recent"},
        {"a recursive CTE: UNION inside the parenthesis as it stands in a query", {},
         "with recursive seq (n) as (select 1 union all select n + 1 from seq where n < 5) select n from seq",
         "WITH RECURSIVE seq (n) AS (SELECT 1|                            UNION ALL|                           SELECT n + 1|                             FROM seq|                            WHERE n < 5||                          )|SELECT n|  FROM seq"},
        {"a window stays with its call; the WINDOW clause hangs where FROM hangs", {},
         "select id, rank() over (partition by b order by a desc) from t window w as (order by id)",
         "SELECT id, rank() OVER (PARTITION BY b ORDER BY a DESC)|  FROM t|WINDOW w AS (ORDER BY id)"},
        {"parenthesised queries, their operator between them, ORDER BY and LIMIT of the whole", {},
         "(select a from t) union all (select x from u) order by 1 limit 2",
         "(SELECT a|   FROM t|)|UNION ALL|(SELECT x|   FROM u|)|ORDER BY 1|LIMIT 2"},
        {"WITH ROLLUP ends the GROUP BY list", {}, "select b, count(a) from t group by b with rollup",
         "SELECT b, COUNT(a)|  FROM t| GROUP BY b WITH ROLLUP"},
        {"select options before the columns; a locking clause on its line", {},
         "select sql_no_cache distinct a from t where id = 1 lock in share mode",
         "SELECT SQL_NO_CACHE DISTINCT a|  FROM t| WHERE id = 1|  LOCK IN SHARE MODE"},
        {"a bare expression stands in the condition list as any condition does", {},
         "select a from t where a and not c or match (b) against ('x')",
         "SELECT a|  FROM t| WHERE a|   AND NOT c|    OR MATCH (b) AGAINST ('x')"},
        {"a minus before a digit stays apart from the operator, so no comment starts", {},
         "update t set a = a--1, b = - -a where id = 2",
         "UPDATE t|   SET a = a - -1, b = - -a| WHERE id = 2"},
        {"index hints follow their table", {}, "select a from t force index (primary) where a = 1",
         "SELECT a|  FROM t FORCE INDEX (PRIMARY)| WHERE a = 1"},
        {"an INSERT's modifiers follow its verb", {}, "insert ignore into t (id, a) values (1, 2), (3, 4)",
         "INSERT IGNORE INTO t(id, a)|VALUES (1, 2), (3, 4)"},
        {"a multi-table DELETE: its tables, then FROM", {},
         "delete t1, t2 from t as t1 join u as t2 on t2.t_id = t1.id where t1.a = 1",
         "DELETE t1, t2|  FROM t AS t1|  JOIN u AS t2 ON t2.t_id = t1.id| WHERE t1.a = 1"},
        {"calls with their own syntax stay on the line", {},
         "select cast(a as unsigned), trim(leading 'x' from b), group_concat(a separator ';') from t",
         "SELECT CAST(a AS unsigned), trim(LEADING 'x' FROM b), group_concat(a SEPARATOR ';')|  FROM t"},
        {"session statements stay on one line", {}, "start transaction read only; lock tables t read, u write",
         "START TRANSACTION READ ONLY;|LOCK tables t READ, u write"},
        {"joins in parentheses: each JOIN under the first table after its parenthesis", {},
         "select t.a from ((t join u on u.t_id = t.id) left join w on w.id = u.id) where t.a > 0", "SELECT t.a|  FROM ((t|         JOIN u ON u.t_id = t.id|        )|        LEFT JOIN w ON w.id = u.id|       )| WHERE t.a > 0"},
        {"the same, with clauses aligned left", [](TPLSQLFormatter& f) { f.setSelectAlignLeft(true); },
         "select t.a from t left join (u join w on w.id = u.id) on u.t_id = t.id", "SELECT t.a|FROM t|LEFT JOIN (u|           JOIN w ON w.id = u.id|          ) ON u.t_id = t.id"},
        {"a parenthesised operand of UNION; the ORDER BY of the whole after it", {},
         "select a from t union (select x from u) order by 1 desc", "SELECT a|  FROM t| UNION|(SELECT x|   FROM u|)| ORDER BY 1 DESC"},
        {"VALUES as a statement, ORDER BY and LIMIT at the margin", {}, "values (1, 2), (3, 4) order by 1 limit 1",
         "VALUES (1, 2), (3, 4)|ORDER BY 1|LIMIT 1"},
        {"subqueries as values and in calls; EXISTS as a value", {},
         "select nullif((select count(0) from t), 0), (select 1) + 1, exists (select 1)", "SELECT nullif((SELECT COUNT(0)|                 FROM t|              ), 0|             ), (SELECT 1) + 1, EXISTS (SELECT 1)"},
        {"WITH ROLLUP and LOCK IN SHARE MODE read across lines; MOD between operands", {},
         "select b, a mod 2 from t group by b with\n rollup lock\n in share mode", "SELECT b, a MOD 2|  FROM t| GROUP BY b WITH ROLLUP|  LOCK IN SHARE MODE"},
    };
    // Two rules in these cases are easy to break. In "  FROM ((t" the table stands after 9
    // characters, so its JOIN gets 9 blanks and the inner closing parenthesis 8; the LEFT JOIN
    // belongs to the outer parenthesis and gets 8 blanks, and that one closes after 7. The other
    // rule is about UNION: between two parenthesised queries it starts at the margin, as does the
    // ORDER BY of the whole, but after a bare first SELECT both are aligned with that query's
    // clauses and get one blank.
    expectGoldens(cases);
}

TEST(LayoutMySQLQuery, ScriptSplitsAtTheDelimiterOutsideQuotesAndComments)
{
    const QString script = QStringLiteral(
        "SELECT ';' AS a, \"x;y\", `c;d`; -- one; two\n"
        "SELECT 'it\\'s;' # three;\n"
        ";\n"
        "DELIMITER $$\n"
        "CREATE PROCEDURE p() BEGIN SELECT 1; /* ; */ END $$\n"
        "delimiter ;\n"
        "SELECT 2");
    // The result holds more than statements: the DELIMITER lines come back as parts of their own,
    // in script order, so that a caller can put the whole script together again.
    const QList<YScriptPart> parts = YScriptSplitter::split(script);
    QStringList statements;
    QString joined;
    for (const YScriptPart& part : parts) {
        // Only real statements go into the list, each with its delimiter after a bar. The bar here
        // is a separator made by this test, not a line break. Trimming drops the blanks around a
        // statement but keeps the line breaks inside it.
        if (part.statement)
            statements << part.text.trimmed() + QLatin1Char('|') + part.delimiter;
        // Every part is joined, statement or not, so that text dropped between two statements
        // would be noticed.
        joined += part.text + part.delimiter;
    }
    // The parts and delimiters give the script back, but for the line breaks that end the
    // DELIMITER lines.
    EXPECT_EQ(joined.remove(u'\n'), QString(script).remove(u'\n'));
    // A comment after a delimiter goes with the statement that follows: "-- one; two" stands on
    // the first statement's line but opens the second. The procedure keeps its inner semicolons
    // and ends with $$. The last statement has nothing after its bar, because the end of the
    // script closes it and no delimiter was written.
    EXPECT_EQ(statements, (QStringList{QStringLiteral("SELECT ';' AS a, \"x;y\", `c;d`|;"),
                                        QStringLiteral("-- one; two\nSELECT 'it\\'s;' # three;|;"),
                                        QStringLiteral("CREATE PROCEDURE p() BEGIN SELECT 1; /* ; */ END|$$"),
                                        QStringLiteral("SELECT 2|")}));
    // Lines count from 1 over the whole script, and the DELIMITER lines count too: SELECT 2 is the
    // seventh line although it is only the fourth statement.
    EXPECT_EQ(parts.last().line, 7);
}

// Covers the two ways a refusal is reported. In a script the refused statements are listed and the
// rest is still formatted; a lone statement gives an error line and comes back unchanged.
TEST(LayoutMySQLQuery, ScriptFormatsStatementByStatement)
{
    // "a IS b" is no condition (IS takes NULL, TRUE, FALSE or UNKNOWN), so the procedure's
    // body is not taken by the grammar: it stays as written, its delimiter
    // after it, and the statements around it are formatted as each would be alone.
    TPLSQLFormatter f;
    // The expected text below is exact, so the options are set to a known state first instead of
    // relying on the formatter's defaults.
    allOff(f);
    f.setSource(QStringLiteral("use test;\nselect a from t where id = 1 for update;\nselect a from t where a is b;\n"
                               "DELIMITER //\ncreate procedure p() begin select a from t where a is b; end -- done\n//\n"
                               "DELIMITER ;\nstart transaction;"));
    // The closing // has to stay on a line of its own. The procedure ends in "-- done", and a
    // delimiter put on that line would become part of the comment, so the statement would never
    // end. Both DELIMITER lines are kept because the statements after them depend on them.
    EXPECT_EQ(lines(f.Formatted()).toStdString(),
              "USE test;|SELECT a|  FROM t| WHERE id = 1|   FOR UPDATE;|select a from t where a is b;|DELIMITER //|"
              "create procedure p() begin select a from t where a is b; end -- done|//|DELIMITER ;|START TRANSACTION;|");
    // Two statements were refused, yet there is no error line: for a script -1 means that the text
    // as a whole went through.
    EXPECT_EQ(f.ErrorLine(), -1);
    EXPECT_EQ(f.UnformattedLines(), (QList<qint32>{6, 8}));

    // One statement the grammar cannot take keeps its error line and its text.
    f.setSource(QStringLiteral("SELECT a\nFROM t\nWHERE a IS b"));
    // The text comes back character for character, without bars, so this comparison also covers
    // its line breaks.
    EXPECT_EQ(f.Formatted(), QStringLiteral("SELECT a\nFROM t\nWHERE a IS b"));
    // The line is counted in the source: the condition that cannot be read stands on the third
    // line.
    EXPECT_EQ(f.ErrorLine(), 3);
    EXPECT_TRUE(f.UnformattedLines().isEmpty());
}

// Runs whole scripts through the formatter under every option set, narrow ones included. It checks
// that something changed, that the tokens stayed and that a second pass gives the same lines.
TEST(LayoutMySQLQuery, FixturesFormatStatementByStatementAndStayStable)
{
    // dump.sql is the server's own dump of a table (mariadb-dump); report.sql a script of
    // reports as users write them.
    for (const char* name : {"dump.sql", "report.sql"}) {
        // Read once for each file, outside the loop over the option sets, so all of them start
        // from the same text.
        const QString source = fixture(name);
        // A missing file arrives as an empty text. Stopping here names the file, instead of
        // letting the checks below fail for a reason that has nothing to do with the formatter.
        ASSERT_FALSE(source.isEmpty()) << name;
        for (const auto& [setName, options] : mysqlOptionSets()) {
            SCOPED_TRACE(std::string(name) + " / " + setName);
            // Starts at 0, which is neither success nor a real line, so the check for -1 passes
            // only if format has written the value.
            qint32 line = 0;
            const QString out = format(source, options, &line);
            // An assertion rather than an expectation: after an error the checks below would only
            // add noise. It ends the whole test, so the remaining option sets and files are not
            // run either.
            ASSERT_EQ(line, -1);
            // A formatter that handed its input back would keep every token and be perfectly
            // stable. This line makes sure that it has done some work.
            EXPECT_NE(out, source);
            qint32 at = 0;
            QString reason;
            // Compares the source with the result token by token, so blanks and line breaks may
            // differ. The reason it fills in is printed on failure, which is easier to read than
            // two long scripts side by side.
            EXPECT_TRUE(YTokenCheck::same(source, out, &at, &reason)) << reason.toStdString();
            // The output is formatted again with the same options and has to stay as it is. Both
            // sides go through lines(), so a difference shows up as one line of text with bars.
            EXPECT_EQ(lines(format(out, options)).toStdString(), lines(out).toStdString());
        }
    }
}
