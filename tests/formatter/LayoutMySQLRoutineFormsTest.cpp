// Forms of stored programs beside the common ones: a routine, trigger or event whose body is
// one statement of any kind, MariaDB's structured variables (ROW, ROW TYPE OF, TYPE OF),
// aggregate functions, FOR loops, SIGNAL and RESIGNAL; and words the scanner reads as the
// server does: names that begin with digits, introducers before double-quoted texts, a
// reserved word glued to a quoted text.
// Each family formats with no error line, keeps its tokens and is stable.

#include "LayoutSupport.h"

#include <gtest/gtest.h>

using namespace layouttest;

namespace {

// Each string is one statement, however many semicolons it holds. In the families of "the other
// dialect" the declarations stand between AS or IS and BEGIN, := assigns and a label is written
// <<l>>; the usual form appears beside it where the two could be confused. Some strings are there
// to hold a keyword back: parameters named start and prepare, a database named sql, columns named
// follows and precedes, and EXPLAIN extended next to EXPLAIN EXTENDED SELECT. Keep such a string
// when its keyword's rule changes, since it shows that the word can still be a name.
const Family kFamilies[] = {
    {"routines of the other dialect with empty arguments",
     {"CREATE PROCEDURE p() AS a INT; BEGIN a := 1; END;", "CREATE OR REPLACE PROCEDURE p () IS BEGIN NULL; END;",
      "CREATE FUNCTION f() RETURN INT AS BEGIN RETURN 1; END;", "CREATE PROCEDURE p() BEGIN SELECT 1; END",
      "CREATE PROCEDURE p AS rec ROW(a INT, b VARCHAR(32)) := ROW(10, 'x'); r2 ROW(a INT); BEGIN NULL; END;"}},
    {"labels, loops and exits of the other dialect",
     {"BEGIN <<l>> NULL; END;", "BEGIN <<a>> <<b>> FOR i IN 1..3 LOOP CONTINUE a WHEN i = 2; END LOOP b; END;",
      "CREATE PROCEDURE p AS BEGIN <<l>> LOOP EXIT l; END LOOP; GOTO l; END;",
      "CREATE PROCEDURE p AS BEGIN FOR r IN (SELECT a FROM t) LOOP CONTINUE WHEN r.a = 1; END LOOP; END;",
      "CREATE PROCEDURE p AS BEGIN FOR i IN REVERSE a..10 LOOP NULL; END LOOP; FOR r IN c(1, 2) LOOP NULL; END LOOP; END;",
      "CREATE PROCEDURE p AS BEGIN LOOP CONTINUE l; END LOOP; END;",
      "CREATE FUNCTION f (a INT) RETURN INT AS BEGIN <<l>> BEGIN IF a = 1 THEN LEAVE l; END IF; END l; RETURN 1; END;"}},
    {"declarations and exceptions of the other dialect",
     {"CREATE PROCEDURE p AS CURSOR c (a INT, b VARCHAR, d t.d%TYPE) IS SELECT a, b FROM DUAL; BEGIN OPEN c(1, 'x'); END;",
      "CREATE PROCEDURE p AS CURSOR c (a IN INT, d DATETIME) IS SELECT a FROM t; BEGIN NULL; END;",
      "CREATE PROCEDURE p AS s TEXT := 'x'; q TEXT DEFAULT REPLACE(s, 'a', 'b'); BEGIN NULL; END;",
      "CREATE PROCEDURE p AS s VARCHAR(10) CHARACTER SET utf8 := 'x'; t TEXT CHARACTER SET latin1; BEGIN NULL; END;",
      "CREATE PROCEDURE p AS dup CONDITION FOR SQLSTATE '23000'; v INT; CONTINUE HANDLER FOR dup BEGIN v := 1; END; "
      "EXIT HANDLER FOR 1000 v := 2; BEGIN NULL; END;",
      "CREATE PROCEDURE p (v IN OUT INT) IS BEGIN v := 1; EXCEPTION WHEN 1002 OR 1003 THEN v := 2; WHEN NOT FOUND THEN NULL; END;",
      "CREATE PROCEDURE p AS BEGIN DECLARE CURSOR c IS SELECT 1; BEGIN OPEN c; END; END;",
      "CREATE PROCEDURE p AS BEGIN DECLARE a INT; b INT; BEGIN a := b; END; DECLARE BEGIN NULL; END; END;",
      "CREATE PROCEDURE p AS BEGIN DECLARE r c%ROWTYPE := ROW(1, 'x'); BEGIN NULL; END; END;",
      "CREATE FUNCTION f (a INT) RETURN INT AS t INT := 0; BEGIN RETURN t; END",
      "CREATE PROCEDURE p AS BEGIN NULL; END", "CREATE PROCEDURE p AS rec1, rec2 c%ROWTYPE; a, b ROW(x INT); BEGIN NULL; END;",
      "CREATE PROCEDURE p (start OUT INT, prepare INT) AS BEGIN start := 10; IF 1 THEN prepare := 1; END IF; END;",
      "CREATE PROCEDURE p (a OUT ROW(a INT, b VARCHAR(10))) AS r ROW(a INT, b INT) := (1, 2); BEGIN r := (3, 4); a := ROW(1, 'x'); END;",
      "CREATE PROCEDURE p AS BEGIN SET @x := (SELECT 1, 2); SET @y := (1); END;",
      "CREATE PROCEDURE p AS x INT := f(); BEGIN x := db.pk.f(); g(); IF x THEN h(); END IF; END;",
      "CREATE PROCEDURE p() BEGIN SET @a := f(); DO f(); SELECT a >> f(); END",
      "CREATE PROCEDURE p AS BEGIN EXPLAIN EXTENDED SELECT c%ISOPEN, c%ROWCOUNT; END;",
      "BEGIN NOT ATOMIC EXPLAIN PARTITIONS SELECT 1; END", "EXPLAIN extended",
      "CREATE PROCEDURE p AS c DOUBLE := 0.1; d INT; BEGIN NULL; END;",
      "CREATE TABLE t (a DOUBLE DEFAULT 1, b INT)",
      "DECLARE v INT; CURSOR c IS VALUES (7); BEGIN OPEN c; FETCH c INTO v; END;",
      "CREATE TRIGGER tr BEFORE INSERT ON t FOR EACH ROW NEW.a := NEW.a + 1", "CREATE TRIGGER tr BEFORE INSERT ON t FOR EACH ROW :NEW.a := 10"}},
    {"characteristics of the other dialect's routines",
     {"CREATE PROCEDURE p() SQL SECURITY INVOKER AS a db1.t1.a%TYPE := 10; BEGIN SELECT a; END;",
      "CREATE FUNCTION f RETURN INT NOT DETERMINISTIC COMMENT 'x' CONTAINS SQL AS BEGIN RETURN 1; END;",
      "CREATE PROCEDURE comment COMMENT 'test' AS BEGIN SELECT 1; END;",
      "CREATE PACKAGE p IS FUNCTION f() RETURN CHAR(1) DETERMINISTIC; FUNCTION g() RETURN INT; END;",
      "CREATE PACKAGE BODY p AS FUNCTION f() RETURN CHAR(1) DETERMINISTIC COMMENT 'x' IS BEGIN RETURN 'X'; END; END;",
      "ALTER PROCEDURE p COMMENT 'x'", "CREATE FUNCTION f() RETURNS INT DETERMINISTIC RETURN 1"}},
    {"packages of the other dialect",
     {"CREATE PACKAGE p COMMENT 'x' AS PROCEDURE p1(); FUNCTION f() RETURN INT; FUNCTION g() RETURN TEXT; END;",
      "CREATE PACKAGE IF NOT EXISTS db.p AS PROCEDURE p1; END p;", "CREATE DEFINER=u@localhost PACKAGE p SQL SECURITY INVOKER AS PROCEDURE p1; END;",
      "CREATE OR REPLACE PACKAGE BODY p COMMENT 'x' AS PROCEDURE p1() AS BEGIN NULL; END; BEGIN NULL; END;",
      "CREATE OR REPLACE PACKAGE e AS FUNCTION g(i INT) RETURN DECIMAL(10, 2); PROCEDURE r(i INT, a DECIMAL(10, 2)); END;",
      "GRANT EXECUTE ON PACKAGE db.p TO u@localhost", "REVOKE EXECUTE ON PACKAGE BODY p FROM u@localhost"}},
    {"parameters of a decimal type with its attributes",
     {"CREATE PROCEDURE p(f1 DECIMAL(63, 30) UNSIGNED ZEROFILL) BEGIN SET f1 = f1 / 2; END",
      "CREATE FUNCTION f(f1 DECIMAL (0) UNSIGNED) RETURNS DECIMAL(0) UNSIGNED RETURN f1"}},
    {"parameters of a numeric or a set type",
     {"CREATE PROCEDURE p(f1 NUMERIC (63, 30) UNSIGNED ZEROFILL) BEGIN SET f1 = f1 / 2; END",
      "CREATE FUNCTION f(f1 numeric(0)) RETURNS NUMERIC(0) RETURN f1",
      "CREATE PROCEDURE p(IN f1 SET('1set', '2set'), f2 NUMERIC(4)) SELECT f1",
      "CREATE FUNCTION f(f1 CHAR ASCII) RETURNS CHAR ASCII RETURN f1",
      "CREATE FUNCTION f() RETURNS VARCHAR(64) BINARY ASCII BEGIN RETURN ''; END"}},
    {"a body of one statement of any kind",
     {"CREATE PROCEDURE p() SHOW CREATE TABLE t", "CREATE PROCEDURE p() DETERMINISTIC TRUNCATE t",
      "CREATE PROCEDURE p() ALTER TABLE t ADD k INT", "CREATE PROCEDURE p() CREATE TABLE t (a INT)",
      "CREATE PROCEDURE p() DROP TEMPORARY TABLE IF EXISTS t", "CREATE PROCEDURE p() RENAME TABLE t TO u",
      "CREATE PROCEDURE p() WITH c AS (SELECT 1 AS a) SELECT * FROM c", "CREATE PROCEDURE p() VALUES (1), (2)",
      "CREATE PROCEDURE p() CREATE VIEW v AS SELECT * FROM t", "CREATE PROCEDURE p() ANALYZE TABLE t",
      "CREATE FUNCTION f() RETURNS INT DETERMINISTIC RETURN 1",
      "CREATE TRIGGER tr BEFORE INSERT ON t FOR EACH ROW CREATE TABLE u (a INT)",
      "CREATE PROCEDURE p() BEGIN DECLARE EXIT HANDLER FOR SQLEXCEPTION ROLLBACK; SELECT 1; END",
      "CREATE PROCEDURE p() FLUSH TABLES WITH READ LOCK", "CREATE PROCEDURE p(a INT) KILL a", "CREATE PROCEDURE p() EXECUTE s",
      "CREATE PROCEDURE p() DETERMINISTIC START TRANSACTION",
      "CREATE FUNCTION f() RETURNS INT BEGIN DECLARE CONTINUE HANDLER FOR NOT FOUND RETURN 0; RETURN 1; END",
      "CREATE TRIGGER tr BEFORE INSERT ON t FOR EACH ROW INSERT DELAYED INTO u VALUES (NEW.i)",
      "CREATE DEFINER=u@h TRIGGER tr BEFORE UPDATE ON t FOR EACH ROW INSERT u VALUES (NEW.c)",
      "CREATE PROCEDURE p() DELETE t1 FROM t1 JOIN v ON v.c = t1.c", "CREATE PROCEDURE p() RESET QUERY CACHE",
      "CREATE PROCEDURE p() COMMENT 'x' NOT DETERMINISTIC INSTALL PLUGIN x SONAME 'x.so'", "CREATE PROCEDURE p() CACHE INDEX t IN c", "CREATE TRIGGER tr AFTER INSERT ON t FOR EACH ROW UPDATE LOW_PRIORITY u SET a = 7"}},
    {"structured variables and parameters",
     {"CREATE PROCEDURE p() BEGIN DECLARE a ROW(a INT, b INT) DEFAULT ROW(1, 2); SELECT a.a; END",
      "CREATE PROCEDURE p() BEGIN DECLARE r ROW(a INT, b VARCHAR(10) CHARACTER SET utf8) DEFAULT r0; END",
      "CREATE PROCEDURE p() BEGIN DECLARE r ROW TYPE OF db1.t1; DECLARE c ROW TYPE OF cur; END",
      "CREATE PROCEDURE p() BEGIN DECLARE v TYPE OF t1.a DEFAULT 10; DECLARE w TYPE OF db.t.b; END",
      "CREATE FUNCTION f(a ROW(a INT, b INT), b ROW TYPE OF t) RETURNS INT RETURN a.a",
      "CREATE FUNCTION f(a INT) RETURNS TYPE OF t.a RETURN a",
      "CREATE PROCEDURE p() BEGIN DECLARE c CURSOR (a INT, b VARCHAR(32)) FOR SELECT a, b FROM DUAL; OPEN c(1, 'x'); CLOSE c; END",
      "BEGIN NOT ATOMIC DECLARE c CURSOR FOR VALUES (7); OPEN c; CLOSE c; END",
      "CREATE FUNCTION f() RETURNS INT BEGIN SET STATEMENT a = 1 FOR INSERT INTO t VALUES (1); RETURN 1; END",
      "BEGIN NOT ATOMIC DECLARE c CURSOR (IN a INT) FOR SELECT a FROM DUAL; OPEN c(1); CLOSE c; END"}},
    {"aggregate functions",
     {"CREATE AGGREGATE FUNCTION f(x INT) RETURNS INT BEGIN DECLARE m INT DEFAULT 0; "
      "DECLARE CONTINUE HANDLER FOR NOT FOUND RETURN m; LOOP FETCH GROUP NEXT ROW; SET m = m + x; END LOOP; END",
      "CREATE OR REPLACE AGGREGATE FUNCTION IF NOT EXISTS f() RETURNS DOUBLE BEGIN FETCH GROUP NEXT ROW; RETURN 0; END",
      "CREATE DEFINER=u@localhost AGGREGATE FUNCTION f(x INT) RETURNS INT BEGIN LOOP FETCH GROUP NEXT ROW; END LOOP; END"}},
    {"FOR loops over a range, a cursor or a query",
     {"CREATE PROCEDURE p() BEGIN FOR i IN 1..10 DO SET t = t + i; END FOR; END",
      "CREATE PROCEDURE p() BEGIN l: FOR r IN cur(1, 2) DO SELECT r.a; END FOR l; END",
      "CREATE PROCEDURE p() BEGIN FOR r IN (SELECT a FROM t WHERE a > 1) DO SELECT r.a; END FOR; END",
      "CREATE PROCEDURE p() BEGIN FOR row IN (SELECT w FROM t ORDER BY c, w) DO CALL q(row.w); END FOR; END",
      "CREATE PROCEDURE p() BEGIN FOR j IN REVERSE 0 .. n DO ITERATE j; END FOR; END",
      "BEGIN NOT ATOMIC FOR r IN c DO SELECT r.a; END FOR; END", "FOR i IN 1..3 DO INSERT INTO t VALUES (i); END FOR",
      "BEGIN FOR r IN c LOOP NULL; END LOOP; FOR i IN 1..3 LOOP NULL; END LOOP; END;",
      "CREATE PROCEDURE p() FOR i IN 1..10 DO SET @x = 5; END FOR", "CREATE FUNCTION f() RETURNS INT FOR i IN 1..3 DO RETURN 1; END FOR",
      "CREATE PROCEDURE p() BEGIN FOR i IN 1..cnt() DO SELECT 1; END FOR; END", "FOR r IN (SELECT a FROM t) DO SELECT r.a; END FOR"}},
    {"SIGNAL and RESIGNAL",
     {"CREATE PROCEDURE p() BEGIN DECLARE EXIT HANDLER FOR SQLEXCEPTION RESIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'x'; END",
      "CREATE PROCEDURE p() BEGIN DECLARE CONTINUE HANDLER FOR c RESIGNAL; SIGNAL c; END",
      "CREATE PROCEDURE p() BEGIN SIGNAL SQLSTATE VALUE '45000' SET MYSQL_ERRNO = 2, MESSAGE_TEXT = 'x'; RESIGNAL SET MYSQL_ERRNO = 5; END",
      "CREATE TRIGGER tr BEFORE UPDATE ON t FOR EACH ROW SIGNAL SQLSTATE '45000'", "SELECT t.signal FROM t",
      "SIGNAL SQLSTATE '01000'"}},
    {"names that begin with digits",
     {"CREATE TABLE 1ea10 (1a20 INT, 1e INT)", "SELECT 1ea10.1a20, 1e + 1e+10 FROM 1ea10", "SELECT 1b FROM test.1a",
      "SELECT a AS 31_levels FROM t", "CALL 15298_1()", "SELECT 0x1G, 0x1F, 12, 1.5e3"}},
    {"introducers and reserved words glued to quoted texts",
     {"SELECT DATABASE() = _utf8\"test\", N\"x\", n'y'", "SET @a = _latin2\"aa\"",
      "PREPARE s FROM\"SELECT 1\"", "SELECT a FROM t WHERE k LIKE'601%'AND`b`='D'"}},
    {"the order of a trigger",
     {"CREATE TRIGGER tr BEFORE INSERT ON t FOR EACH ROW FOLLOWS tr0 INSERT INTO u (a) VALUES (NEW.a + 200)",
      "CREATE TRIGGER tr BEFORE INSERT ON t FOR EACH ROW PRECEDES tr0 BEGIN SET NEW.a = 1; END",
      "CREATE DEFINER=u@h TRIGGER tr BEFORE INSERT ON t FOR EACH ROW FOLLOWS tr0 SET @a := 3",
      "SELECT follows, precedes FROM t"}},
    {"SQL SECURITY as the first attribute of a view",
     {"CREATE SQL SECURITY INVOKER VIEW db.v AS SELECT * FROM t", "CREATE OR REPLACE SQL SECURITY DEFINER VIEW v AS SELECT 1",
      "ALTER SQL SECURITY INVOKER VIEW v AS SELECT 2", "CREATE SQL SECURITY INVOKER DEFINER=u@localhost VIEW v AS SELECT 1",
      "CREATE DATABASE sql", "CREATE PROCEDURE p() SQL SECURITY INVOKER SELECT 1"}},
};

} // namespace

// Covers breadth only. The tests below pin the exact lines for the forms where a wrong layout
// could still keep its tokens and be stable.
TEST(LayoutMySQLRoutineForms, EveryFamilyFormatsKeepsItsTokensAndIsStable)
{
    // The walk over the families is left to the shared helper, so a new form is added to the table
    // and nothing changes here.
    expectFamilies(kFamilies);
}

// In the expected text a bar is a line break. The bar at the front is an empty first line, which a
// block starting with BEGIN gets and a CREATE PROCEDURE does not. The three bars after SELECT 1
// end that line and leave two empty ones between the declarations and their BEGIN. Each level adds
// three blanks: DECLARE has 3, the cursor 6 and its query 9. The label after END LOOP is kept as
// written.
TEST(LayoutMySQLRoutineForms, ALabelOfTheOtherDialectStandsOnItsOwnLineAboveItsStatement)
{
    // <<l>> on a line of its own at the statement's indent, the statement (a loop, a block,
    // another label) below it; a block with declarations opens with DECLARE.
    EXPECT_EQ(lines(format(QStringLiteral("begin <<a>> <<b>> for i in 1..3 loop null; end loop a; <<c>> begin null; end c; "
                                          "declare cursor k is select 1; begin null; end; end;")))
                  .toStdString(),
              "|BEGIN|   <<a>>|   <<b>>|   FOR i IN 1 .. 3 LOOP|      NULL;|   END LOOP a;|   <<c>>|   BEGIN|      NULL;|"
              "   END c;|   DECLARE|      CURSOR k IS|         SELECT 1;|||   BEGIN|      NULL;|   END;|END;|");
}

// The statement has no semicolon, and none is added; the result also ends without a line break,
// unlike the blocks here that end in a semicolon.
TEST(LayoutMySQLRoutineForms, AOneStatementBodyStandsIndentedUnderItsHeader)
{
    // The body starts a line of its own, indented under the header, like a query body.
    EXPECT_EQ(lines(format(QStringLiteral("create procedure p() show create table t"))).toStdString(),
              "CREATE PROCEDURE p()|   SHOW CREATE TABLE t");
}

// The source is written against the rule on purpose: there is a blank between row and its
// parenthesis and none after the commas. The first has to go and the others have to appear, in the
// type as well as in the value after DEFAULT.
TEST(LayoutMySQLRoutineForms, AStructuredTypeStaysGluedToItsFields)
{
    // ROW(...) is a type, written like VARCHAR(10): no blank before its parenthesis.
    const QString out = format(QStringLiteral("create procedure p() begin declare r row (a int,b int) default row(1,2); end"));
    // Only the declaration is looked for, so changes to the layout of the block around it do not
    // touch this test. On failure the whole output is printed with bars.
    EXPECT_TRUE(out.contains(QStringLiteral("DECLARE r ROW(a INT, b INT) DEFAULT ROW(1, 2);"))) << qPrintable(lines(out));
}

// A label with a colon stays on the line of its loop, whereas <<l>> gets a line of its own. The
// range is spread out as well: 1..3 is printed as 1 .. 3, and the dots must not be taken for the
// decimal points of two numbers.
TEST(LayoutMySQLRoutineForms, AForLoopIsLaidOutLikeAWhileLoop)
{
    // FOR ... DO, its statements indented, END FOR and its label, as WHILE ... DO ... END WHILE
    // (DO keeps the letters it was written with, there as here).
    EXPECT_EQ(lines(format(QStringLiteral("create procedure p() begin l: for i in 1..3 do select i; end for l; end")))
                  .toStdString(),
              "CREATE PROCEDURE p()|BEGIN|   l: FOR i IN 1 .. 3 do|      SELECT i;|   END FOR l;|END");
}

// Two rules for the same pair of words: RESIGNAL can be the whole statement of a handler, and
// SIGNAL cannot stand alone as a column. The handler's statement gets six blanks, three more than
// its DECLARE. The words handler, sqlexception and resignal keep their small letters.
TEST(LayoutMySQLRoutineForms, AHandlerMayResignalAndSignalIsNoName)
{
    // The handler's statement goes under it; SIGNAL is reserved, so it never reads as a column.
    EXPECT_EQ(lines(format(QStringLiteral("create procedure p() begin declare exit handler for sqlexception resignal; end")))
                  .toStdString(),
              "CREATE PROCEDURE p()|BEGIN|   DECLARE EXIT handler FOR sqlexception|      resignal;|END");
    // Starts at -1, the value for "no error", so the check below fails if format reports nothing.
    qint32 errorLine = -1;
    format(QStringLiteral("select signal from t"), {}, &errorLine);
    // Only the bare word is refused. With a table in front of it, as in "SELECT t.signal FROM t"
    // among the families above, it is read as a column.
    EXPECT_EQ(errorLine, 1);
}

// Both directions matter here: texts that must be split or kept together in a certain way, and
// texts that must be refused because a split would be a guess. In "1e+ 1" the blank after the plus
// sign decides: 1e is a name and 1 is added to it, while 1e+10 in the families above is one
// number.
TEST(LayoutMySQLRoutineForms, TheScannerSplitsOnlyWhereTheServerDoes)
{
    // A word of digits and letters is one name; a reserved word ends before a quote. A
    // name glued to a quote, or a number glued to letters after its fraction, stays refused:
    // the server reads it as one word the formatter cannot tell.
    EXPECT_EQ(lines(format(QStringLiteral("select 1a,1e+ 1 from 1t"))).toStdString(), "SELECT 1a, 1e + 1|  FROM 1t");
    // FROM is reserved and cannot be the start of a longer name, so the quote can only begin a new
    // text, and the printer puts a blank between the two. The quoted text itself is not touched:
    // its select stays in small letters.
    EXPECT_EQ(lines(format(QStringLiteral("prepare s from\"select 1\""))).toStdString(), "PREPARE s FROM \"select 1\"");
    // A name touching a quote, with and without more text after it, and a number with a fraction
    // running into letters. These differ from 1a and 1e above, which have no fraction and are
    // therefore names.
    for (const char* refused : {"select a\"b\"", "select 1.5abc", "select x\"y\" from t"}) {
        qint32 errorLine = -1;
        // Refusal means that the text comes back exactly as it was. Checking only the error line
        // would miss a formatter that reports the error but has already moved something.
        EXPECT_EQ(format(QString::fromUtf8(refused), {}, &errorLine), QString::fromUtf8(refused));
        EXPECT_EQ(errorLine, 1) << refused;
    }
}

// The script has three semicolons but only two statements. Cutting at each one would leave "for i
// in 1..3 do select i" and "end for" as separate pieces, and neither is a statement. The last
// SELECT shows that the joining stops at END FOR and does not swallow what follows.
TEST(LayoutMySQLRoutineForms, AForLoopOfAScriptIsJoinedAcrossItsSemicolons)
{
    // A FOR loop written in a script without DELIMITER lines is one statement, like WHILE;
    // the statement after it keeps its own place.
    EXPECT_EQ(lines(format(QStringLiteral("for i in 1..3 do select i; end for;\nselect 2;"))).toStdString(),
              "FOR i IN 1 .. 3 do|   SELECT i;|END FOR;|SELECT 2;|");
}

// The hard part is to know where the header ends. DETERMINISTIC is still a characteristic and
// stays on the header's line, in its own letters, and the next word opens the body and gets a line
// of its own.
TEST(LayoutMySQLRoutineForms, AnAdministrationVerbOpensOnlyTheBodyOfAProcedure)
{
    // After a procedure's parameters and characteristics RESET starts its body, as at a
    // statement's start; a column named like a verb further on stays a name.
    EXPECT_EQ(lines(format(QStringLiteral("create procedure p() deterministic reset master"))).toStdString(),
              "CREATE PROCEDURE p() deterministic|   RESET master");
    // Here the body has already begun with SELECT, so xa and cache are plain columns. The query is
    // aligned inside its indent: SELECT has 3 blanks and ends at 9, so FROM gets 5.
    EXPECT_EQ(lines(format(QStringLiteral("create procedure p() select xa, cache from t"))).toStdString(),
              "CREATE PROCEDURE p()|   SELECT xa, cache|     FROM t");
}

// After BEGIN the same word can be a verb or a variable, so the word alone does not settle it;
// what follows has to be looked at.
TEST(LayoutMySQLRoutineForms, AVerbOpensTheFirstStatementOfABlockButNotAnAssignment)
{
    // BEGIN REPAIR TABLE t: the verb of a statement; BEGIN cache := 1: a variable.
    EXPECT_EQ(lines(format(QStringLiteral("create procedure p() begin repair table t; end"))).toStdString(),
              "CREATE PROCEDURE p()|BEGIN|   REPAIR TABLE t;|END");
    // The := after cache makes it the target of an assignment, so the word keeps its small letters
    // and the line gets the indent of any statement. The bar at the front is the empty line before
    // a bare BEGIN.
    EXPECT_EQ(lines(format(QStringLiteral("begin cache := 1; end;"))).toStdString(), "|BEGIN|   cache := 1;|END;|");
}

// The two loops differ in more than their kind. One has a block comment on the line of DO, the
// other a comment that runs to the end of its line, after which the first statement has to start a
// new line or it would become part of the comment.
TEST(LayoutMySQLRoutineForms, ACommentAfterDoIsKeptOnce)
{
    // A comment between DO and the first statement of a loop is printed once, not dropped nor
    // written twice (the text would not format at all then).
    for (const char* loop : {"create procedure p() begin while a do /* c */ set b = 1; end while; end",
                             "create procedure p() begin for i in 1..3 do -- c\nselect i; end for; end"}) {
        // Starts at 0 here, not at -1 as in the tests that expect a refusal. Success is -1, so
        // format itself has to write it.
        qint32 errorLine = 0;
        const QString out = format(QString::fromUtf8(loop), {}, &errorLine);
        // This comes first because a refused text is handed back unchanged and would contain the
        // comment exactly once, so the count alone would prove nothing.
        EXPECT_EQ(errorLine, -1) << loop;
        // Counts a blank followed by a small c: 0 means the comment was dropped, 2 that it was
        // printed twice. This works only while no other word after a blank in these statements
        // begins with a small c, so a column named c would spoil the count.
        EXPECT_EQ(out.count(QStringLiteral(" c")), 1) << qPrintable(lines(out));
    }
}
