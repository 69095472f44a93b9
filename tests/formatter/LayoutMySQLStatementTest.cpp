// Statement forms beside the common ones: INSERT and REPLACE variants, every SET form,
// the less usual clauses of CREATE and ALTER, account options and stored-program
// statements. Each family formats with no error line, keeps its tokens and is stable.

#include "LayoutSupport.h"

#include <gtest/gtest.h>

using namespace layouttest;

namespace {

// Every statement here but the row alias (MySQL 8 only) runs on MariaDB 10.11 (in a database fp) against the
// tables of the other MySQL suites: t(id primary key, a, b, c), u(id, t_id, x), w(id), and a
// table pt partitioned into p0 and p1.
const Family kFamilies[] = {
    {"insert forms",
     {"INSERT INTO t (id, a) SELECT id, x FROM u ON DUPLICATE KEY UPDATE a = VALUES(a)",
      "INSERT INTO t (id, a) SELECT u.id, w.id FROM u JOIN w ON w.id = u.id ON DUPLICATE KEY UPDATE a = 1",
      "INSERT IGNORE INTO t (id) SELECT id FROM u ON DUPLICATE KEY UPDATE a = 2",
      "INSERT INTO t (id, a) WITH s AS (SELECT 1 AS i) SELECT i, i FROM s",
      "INSERT INTO t (id, a) WITH RECURSIVE s AS (SELECT 1 AS i) SELECT i, i FROM s ON DUPLICATE KEY UPDATE a = 0",
      "INSERT INTO w () VALUES ()", "INSERT INTO w VALUES ()",
      "INSERT INTO t (id, a) VALUES (1, 2) AS n ON DUPLICATE KEY UPDATE a = n.a",
      "INSERT INTO t (id, a) VALUES (1, 2), (3, 4) AS new (i, j) ON DUPLICATE KEY UPDATE a = new.j",
      "INSERT INTO t (id, a) VALUES (1, 2) RETURNING *", "INSERT INTO w VALUES () RETURNING *"}},
    {"set forms",
     {"SET @x := 1", "SET @x := 1, @y = @x + 1, @z := 'a'", "SET @a = 1, @b := 2, @c = 3",
      "SET @a = 1, GLOBAL max_connections = 200, @@session.sql_mode = ''",
      "SET @had = @@warning_count != 0", "SET @b = ((NOT @a) OR @c), @d := 1 > 2",
      "UPDATE t SET a = b > 1 WHERE id = 1",
      "SET @a = 1, @b = 2, GLOBAL max_connections = 200", "SET NAMES DEFAULT",
      "SET STATEMENT max_statement_time = 10 FOR SELECT a FROM t WHERE id > 1",
      "SET STATEMENT max_statement_time = 10, sort_buffer_size = 262144 FOR SELECT a FROM t"}},
    {"definitions",
     {"CREATE TABLE ct8 (id INT, FOREIGN KEY (id) REFERENCES t (id) MATCH FULL ON DELETE CASCADE)",
      "CREATE TABLE ct9 (id INT, CONSTRAINT f9 FOREIGN KEY (id) REFERENCES t (id) MATCH SIMPLE)",
      "CREATE VIEW v4 AS WITH s AS (SELECT 1 AS i) SELECT i FROM s",
      "CREATE OR REPLACE VIEW v5 (n) AS WITH RECURSIVE s AS (SELECT 1 AS i) SELECT i FROM s",
      "SELECT a FROM pt PARTITION (p0)", "SELECT x.a FROM pt PARTITION (p0, p1) AS x JOIN t ON t.id = x.a",
      "ALTER EVENT e DO DELETE FROM t", "ALTER EVENT e DO BEGIN DELETE FROM t; DELETE FROM u; END"}},
    {"anonymous blocks and compound statements of a script",
     {"BEGIN NOT ATOMIC DECLARE CONTINUE HANDLER FOR SQLEXCEPTION BEGIN END; "
      "IF (SELECT COUNT(*) FROM t) > 0 THEN SELECT 1; END IF; CREATE OR REPLACE VIEW vv AS SELECT id FROM t; END",
      "BEGIN", "BEGIN WORK;", "IF @a IS NOT NULL THEN SELECT 1; END IF",
      "WHILE @a < 3 DO SET @a = @a + 1; END WHILE", "REPEAT SET @a = IFNULL(@a, 0) + 1; UNTIL @a > 3 END REPEAT",
      "CASE @a WHEN 1 THEN SELECT 1; ELSE SELECT 2; END CASE"}},
    {"routine bodies and characteristics",
     {"CREATE PROCEDURE p1() BEGIN NOT ATOMIC SELECT 1; END", "CREATE PROCEDURE p3() l: LOOP LEAVE l; END LOOP l",
      "CREATE PROCEDURE p4() WHILE @a < 3 DO SET @a = @a + 1; END WHILE",
      "CREATE PROCEDURE p5() REPEAT SET @a = IFNULL(@a, 0) + 1; UNTIL @a > 3 END REPEAT",
      "CREATE PROCEDURE p6() CASE @a WHEN 1 THEN SELECT 1; ELSE SELECT 2; END CASE",
      "CREATE FUNCTION f1() RETURNS INT RETURN (SELECT COUNT(*) FROM t)",
      "CREATE FUNCTION f2(s VARCHAR(20)) RETURNS VARCHAR(20) DETERMINISTIC NO SQL RETURN LEFT(REPLACE(s, 'a', 'b'), 2)",
      "CREATE FUNCTION f3() RETURNS INT DETERMINISTIC NO SQL SQL SECURITY INVOKER COMMENT 'x' LANGUAGE SQL RETURN 1",
      "CREATE PROCEDURE p15() CONTAINS SQL NOT DETERMINISTIC MODIFIES SQL DATA SELECT 1",
      "CREATE FUNCTION f4 (a INT) RETURNS INT RETURN IF(a > 0, a, -a)",
      "CREATE DEFINER=CURRENT_USER TRIGGER tr2 BEFORE INSERT ON t FOR EACH ROW FOLLOWS tr1 l: LOOP LEAVE l; END LOOP l",
      "CREATE EVENT e1 ON SCHEDULE EVERY 1 DAY STARTS '2030-01-01 00:00:00' DO BEGIN DELETE FROM t; END"}},
    {"statements inside routines",
     {"CREATE PROCEDURE p2() BEGIN DECLARE n INT; GET DIAGNOSTICS n = ROW_COUNT; "
      "GET CURRENT DIAGNOSTICS CONDITION 1 @s = RETURNED_SQLSTATE, @m = MESSAGE_TEXT; END",
      "CREATE PROCEDURE p7() BEGIN DECLARE c CURSOR FOR SELECT a FROM t UNION SELECT x FROM u; END",
      "CREATE PROCEDURE p8() BEGIN DECLARE c CURSOR FOR WITH s AS (SELECT 1 AS i) SELECT i FROM s; END",
      "CREATE PROCEDURE p9() BEGIN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'bad', MYSQL_ERRNO = 1644; END",
      "CREATE PROCEDURE p10() BEGIN DECLARE EXIT HANDLER FOR SQLWARNING, NOT FOUND, 1062 BEGIN END; END",
      "CREATE PROCEDURE p11() lbl: BEGIN inner_l: LOOP LEAVE inner_l; END LOOP inner_l; END lbl",
      "CREATE PROCEDURE p12(OUT n INT) BEGIN SELECT COUNT(*) INTO n FROM t; END",
      "CREATE PROCEDURE p13() BEGIN PREPARE stmt FROM 'SELECT ?, ?'; EXECUTE stmt USING @a, @b; DEALLOCATE PREPARE stmt; END",
      "CREATE PROCEDURE p14() BEGIN DECLARE CONTINUE HANDLER FOR SQLSTATE '23000' SET @x = 1; RESIGNAL SET MESSAGE_TEXT = 'x'; END",
      "CREATE PROCEDURE p16(IN v INT) BEGIN IF (v IS NULL OR v IN (1, 2)) THEN SELECT 1; "
      "ELSEIF NOT (v > 3 AND EXISTS (SELECT 1 FROM t)) THEN SELECT 2; END IF; WHILE (v < 10) DO SET v = v + 1; END WHILE; END",
      "CREATE PROCEDURE p17() BEGIN DECLARE d VARCHAR(10) DEFAULT LOWER('X') IN ('x', 'y'); FLUSH TABLES fp.t; "
      "DO (SELECT 1); SET @sys.p17.limit = 1; END",
      "CREATE PROCEDURE p18() BEGIN INSERT INTO t (id, a) VALUES (1, 2) ON DUPLICATE KEY UPDATE a = VALUES(a); "
      "REPLACE INTO w SET id = 1; START TRANSACTION; COMMIT; END",
      "CREATE PROCEDURE prx(a VARCHAR(9), b INT) BEGIN IF a NOT REGEXP '^x' AND b = 1 THEN SELECT 1; END IF; "
      "WHILE a RLIKE 'y' DO SELECT 1; END WHILE; END"}},
    {"session statements",
     {"FLUSH TABLES fp.t", "SET @a = 1, SESSION sort_buffer_size = 262144", "SET @a = 1, LOCAL sort_buffer_size = 262144",
      "SET @a := 1, GLOBAL max_connections = 200", "SET @a := 1, SESSION sort_buffer_size = 262144, @b := 2"}},
};

} // namespace

// The whole table goes to the shared checker in one call, so a new form is covered by adding a
// string to its family. Adjacent literals with no comma between them are one statement: the first
// entry of the anonymous blocks is two literals but a single BEGIN NOT ATOMIC ... END. A comma
// dropped between two entries would silently join them in the same way. No expected text is given
// here; the golden cases of the next test spell out exact layouts.
TEST(LayoutMySQLStatement, EveryFamilyFormatsKeepsItsTokensAndIsStable)
{
    expectFamilies(kFamilies);
}

TEST(LayoutMySQLStatement, Layouts)
{
    // In the expected texts | stands for a line break. Clause words end in the same column: SELECT
    // takes six columns, so FROM and JOIN get two spaces in front (2 + 4 = 6). Inside the IF
    // condition, counting from 0, the subquery's SELECT starts at column 7, so FROM gets nine
    // spaces (9 + 4 = 7 + 6), and the closing parenthesis stands at column 6 under the opening
    // one. Words typed in capitals in a source, such as RETURNS or HANDLER, show nothing about
    // case changes; only those typed in lower case do.
    const Golden cases[] = {
        {"INSERT ... SELECT keeps ON DUPLICATE KEY UPDATE on a line of its own", {},
         "insert into t (id, a) select id, x from u join w on w.id = u.id on duplicate key update a = 1",
         "INSERT INTO t(id, a)|SELECT id, x|  FROM u|  JOIN w ON w.id = u.id|ON DUPLICATE KEY UPDATE a = 1"},
        {"an empty column list and an empty row", {}, "insert into w () values ()",
         "INSERT INTO w()|VALUES ()"},
        {"the CTE of an INSERT sits between the columns and the query", {},
         "insert into t (id, a) with s as (select 1 as i) select i, i from s",
         "INSERT INTO t(id, a)|WITH s AS (SELECT 1 AS i)|SELECT i, i|  FROM s"},
        {"SET keeps := and the scope of each item", {},
         "set @a := 1, @b = 2, global max_connections = 200, @@session.sql_mode = ''",
         "SET @a := 1, @b = 2, GLOBAL max_connections = 200, @@session.sql_mode = ''"},
        {"ALTER EVENT without a schedule lays out as an event", {}, "alter EVENT e DO delete from t",
         "ALTER EVENT e|   DO|   DELETE|     FROM t"},
        {"BEGIN NOT ATOMIC is a block of its own, its statements indented", {},
         "begin not ATOMIC declare CONTINUE HANDLER for SQLEXCEPTION begin end; if (select count(*) from t) > 0 then "
         "select 1; end if; end",
         "|BEGIN NOT ATOMIC|   DECLARE CONTINUE HANDLER FOR SQLEXCEPTION|   BEGIN|   END;|"
         "   IF (SELECT COUNT(*)|         FROM t|      ) > 0 THEN|      SELECT 1;|   END IF;|END"},
        {"a labelled loop as a routine's whole body is indented under the heading", {},
         "create procedure p3() l: loop LEAVE l; end loop l",
         "CREATE PROCEDURE p3()|   l: LOOP|      LEAVE l;|   END LOOP l"},
        {"RETURN takes any expression of a query", {},
         "create function f2(s varchar(20)) RETURNS varchar(20) DETERMINISTIC NO SQL return left(replace(s, 'a', 'b'), 2)",
         "CREATE FUNCTION f2(s VARCHAR(20)) RETURNS VARCHAR(20) DETERMINISTIC NO SQL|"
         "   RETURN LEFT(REPLACE(s, 'a', 'b'), 2)"},
        {"a compound statement of a script is laid out as in a routine", {},
         "while @a < 3 DO set @a = @a + 1; end while", "WHILE @a < 3 DO|   SET @a = @a + 1;|END WHILE"},
        {"GET DIAGNOSTICS and the statements of a session inside a block", {},
         "create procedure p() begin GET DIAGNOSTICS n = ROW_COUNT; execute stmt using @a, @b; end",
         "CREATE PROCEDURE p()|BEGIN|   GET DIAGNOSTICS n = ROW_COUNT;|   EXECUTE stmt USING @a, @b;|END"},
        {"SET STATEMENT ... FOR keeps its query after FOR", {},
         "set STATEMENT max_statement_time = 10 for select a from t",
         "SET STATEMENT max_statement_time = 10 FOR|SELECT a|  FROM t"},
    };
    for (const Golden& g : cases)
        checkGolden(g);
}

// A script the server runs itself has no DELIMITER lines: the ";" inside a routine's body or
// an IF of the script cuts the statement, and the parts are joined again until it formats.
TEST(LayoutMySQLStatement, CompoundStatementsOfAScriptWithoutDelimiterLinesFormatWhole)
{
    // The procedure's body has four semicolons before its own "end ;" and the nested IF has two
    // before the last one, so a cut at every semicolon leaves pieces, such as a lone END IF, that
    // cannot stand alone. The joining must also stop in time: the SET before the procedure and the
    // SELECT 2 after the IF have to remain statements of their own.
    const QString script = QStringLiteral(
        "SET sql_mode='';\n"
        "CREATE DEFINER=`root`@`localhost` PROCEDURE g(t_name varchar(64)) SQL SECURITY INVOKER\n"
        "begin\n  set @q= concat('SELECT ', t_name); PREPARE ls from @q; execute ls; deallocate prepare ls; end ;\n"
        "IF @x is not null THEN\n  IF not exists(select 1 from t where a=1) THEN\n"
        "     SELECT 1; END IF; END IF;\n"
        "SELECT 2;\n");
    TPLSQLFormatter f;
    allOff(f);
    f.setSource(script);
    const QString out = f.Formatted();
    EXPECT_EQ(f.ErrorLine(), -1);
    EXPECT_TRUE(f.UnformattedLines().isEmpty()) << lines(out).toStdString();
    // The space in "end ;" is gone, SQL SECURITY INVOKER moves to an indented line under the
    // heading, and the inner IF stands three columns deeper. The subquery is aligned from its own
    // SELECT at column 18: FROM gets 20 spaces and WHERE 19, so all three words end at column 24,
    // and the closing parenthesis returns to column 17. The final | is the line break that ends
    // the script.
    EXPECT_EQ(lines(out).toStdString(),
              "SET sql_mode = '';|CREATE DEFINER=`root`@`localhost` PROCEDURE g(t_name VARCHAR(64))|"
              "   SQL SECURITY INVOKER|BEGIN|   SET @q = CONCAT('SELECT ', t_name);|   PREPARE ls FROM @q;|   EXECUTE ls;|"
              "   DEALLOCATE PREPARE ls;|END;|IF @x IS NOT NULL THEN|   IF NOT EXISTS (SELECT 1|"
              "                    FROM t|                   WHERE a = 1|                 ) THEN|"
              "      SELECT 1;|   END IF;|END IF;|SELECT 2;|");
    // A statement that never formats stays as it was, with its line marked.
    f.setSource(QStringLiteral("SELECT 1;\nIF @x THEN SELECT 1; SELECT (;\nSELECT 3;\n"));
    // The call is needed though its result is unused, as the marked lines read next come from this
    // run. The IF has no END IF and the parenthesis after SELECT is never closed, so no number of
    // joined pieces makes the statement readable.
    f.Formatted();
    // Any mark is enough here; an exact line number is checked in the next test.
    EXPECT_FALSE(f.UnformattedLines().isEmpty());
}

// A routine handed over without DELIMITER lines (as the routine editor and a selection give
// it) is one statement whatever ";" its body holds: laid out whole, or, when a statement of its
// body cannot be read, left whole as it was written with its line marked, never in pieces.
TEST(LayoutMySQLStatement, RoutineWithoutDelimiterLinesIsLaidOutWholeOrLeftAsWritten)
{
    // The text serves twice, as the source and as the expected output, since an unreadable routine
    // has to come back character for character.
    struct Case {
        const char* name;
        const char* text;
    };
    // Every text holds "select 1 union table u", the statement that cannot be read, among words
    // that make the routine's end hard to find. In the sudoku case END closes an IF, a CASE
    // expression, a CASE statement, a LOOP and at last the block, and only that last one ends the
    // routine. In the first case the "if" of "if exists" opens no block. Some texts end with a
    // semicolon and some do not, and either ending has to survive.
    const Case unreadable[] = {
        {"procedure",
         "create procedure p() begin\n  drop temporary table if exists tt;\n  select 1 union table u;\n"
         "  create temporary table tt (a int);\nend"},
        {"procedure with nested blocks",
         "CREATE PROCEDURE sudoku_solve(n INT) begin declare i int default 0;\n"
         "  lbl: loop if i > n then leave lbl; end if; set i = i + 1;\n"
         "    case when i = 2 then select 1 union table u; else select case when i > 1 then 1 end; end case;\n"
         "  end loop lbl;\n  select 1;\nend;"},
        {"trigger", "create trigger tr before insert on t for each row begin set new.a = 1; "
                    "select 1 union table u into @x; end"},
        {"event", "create event e on schedule every 1 hour do begin insert into t values (1); "
                  "select 1 union table u; end;"},
        {"anonymous block", "begin not atomic select 1; select 1 union table u; select 2; end;"},
    };
    for (const Case& c : unreadable) {
        SCOPED_TRACE(c.name);
        // A new formatter for each case keeps results of the previous source out. The layout
        // settings are left alone, since the expected text is the source itself.
        TPLSQLFormatter f;
        f.setSource(QString::fromUtf8(c.text));
        const QString out = f.Formatted();
        // The std::string on the left makes this a comparison of contents; two plain char pointers
        // would be compared by address.
        EXPECT_EQ(out.toStdString(), c.text);
        // -1 stands for no error, so another value shows that the text came back unchanged because
        // it could not be read.
        EXPECT_NE(f.ErrorLine(), -1);
    }

    // In a script, the statements around such a routine are laid out, the routine stays whole.
    TPLSQLFormatter f;
    allOff(f);
    f.setSource(QStringLiteral("select 1;\ncreate procedure p() begin select 1; select 1 union table u; end;\n"
                               "select 2;\n"));
    const QString out = f.Formatted();
    // The neighbours turn to capitals while the routine stays in lower case, so one comparison
    // shows both what was laid out and what was not touched.
    EXPECT_EQ(lines(out).toStdString(),
              "SELECT 1;|create procedure p() begin select 1; select 1 union table u; end;|SELECT 2;|");
    // Lines count from 1, and the routine gives a single entry.
    EXPECT_EQ(f.UnformattedLines(), QList<qint32>{2});

    // A routine whose body reads whole is laid out whole, each statement of its body indented.
    f.setSource(QStringLiteral("create procedure p() begin drop temporary table if exists tt; "
                               "create temporary table tt (a int); end"));
    // These are the DROP and CREATE of the first unreadable case without the union line, so that
    // line alone kept the routine from being laid out. Indents add up: three columns for the body,
    // three more for the column of the temporary table, then back to the body's level for the
    // closing parenthesis. There is no | at the end because the source does not end with a line
    // break.
    EXPECT_EQ(lines(f.Formatted()).toStdString(),
              "CREATE PROCEDURE p()|BEGIN|   DROP TEMPORARY TABLE IF EXISTS tt;|   CREATE TEMPORARY TABLE tt (|      a INT|   );|END");
    EXPECT_EQ(f.ErrorLine(), -1);
}
