// MySQL and MariaDB statements as users write them: each family formats (no error line),
// keeps its tokens under the component's one check, and formats to itself again; a few
// carry their exact layout.

#include "LayoutSupport.h"

#include <gtest/gtest.h>

using namespace layouttest;

namespace {

// Every statement here was run on MariaDB 10.11, in a database holding the tables t(id primary
// key, a, b, c), u(id, t_id, x), w(id), the view v and the procedure p(), beside a database db
// holding u(id) and the procedure p(IN, IN, OUT).
const Family kFamilies[] = {
    {"select without FROM",
     {"SELECT 1", "select now(), database(), version()", "SELECT @a, @@version, @@session.sql_mode"}},
    {"joins",
     {"SELECT t.a, u.x FROM t JOIN u ON u.t_id = t.id",
      "SELECT * FROM t INNER JOIN u ON u.t_id = t.id AND u.x > 1 LEFT JOIN u AS v ON v.id = t.id",
      "SELECT * FROM t LEFT OUTER JOIN u USING (id) RIGHT JOIN u w ON w.id = t.id",
      "SELECT * FROM w CROSS JOIN u STRAIGHT_JOIN t ON t.id = u.t_id",
      "SELECT * FROM u NATURAL JOIN w AS n",
      "SELECT * FROM t NATURAL LEFT OUTER JOIN u, u AS z"}},
    {"limit",
     {"SELECT a FROM t ORDER BY a DESC LIMIT 10", "SELECT a FROM t LIMIT 5, 10",
      "SELECT a FROM t WHERE a > 0 LIMIT 10 OFFSET 20 FOR UPDATE"}},
    {"case",
     {"SELECT CASE WHEN a > 0 THEN 'pos' WHEN a < 0 THEN 'neg' ELSE 'zero' END AS sign FROM t",
      "SELECT CASE a WHEN 1 THEN 'one' END FROM t"}},
    {"literals",
     {"SELECT 0x41, x'41', X'4142', b'01', 0b0101, N'x', _utf8mb4'x', _latin1'a''b'"}},
    {"comments",
     {"SELECT a # the first\nFROM t # the table\nWHERE a = 1", "# heading\nSELECT 1"}},
    {"operators",
     {"SELECT a DIV 2, a % 3, a | 1, a & 2, a ^ 3, ~a, a << 1, a >> 1, !a FROM t",
      "SELECT a FROM t WHERE a <=> NULL AND b REGEXP '^x' AND c NOT RLIKE 'y'",
      "SELECT a FROM t WHERE a = 1 && b = 2 XOR c = 3",
      "SELECT a FROM t WHERE b IS TRUE AND c IS NOT FALSE",
      "SELECT NOW() - INTERVAL 1 DAY, DATE_ADD(a, INTERVAL 2 HOUR) FROM t",
      "SELECT IF(a > 0, 'y', 'n'), LEFT(b, 2), RIGHT(b, 1), CHAR(65), INSERT(b, 1, 2, 'x') FROM t"}},
    {"insert",
     {"INSERT INTO t (id, a) VALUES (1, 2), (3, 4), (5, 6)",
      "INSERT INTO t (id, a) VALUES (1, 2) ON DUPLICATE KEY UPDATE a = a + 1, b = 0",
      "INSERT INTO t SET id = 7, a = 1, b = 'x' ON DUPLICATE KEY UPDATE a = 2"}},
    {"update and delete",
     {"UPDATE t SET a = a + 1 WHERE b = 'x' ORDER BY id DESC LIMIT 10",
      "UPDATE t JOIN u ON u.t_id = t.id SET t.a = u.x WHERE u.x > 0",
      "DELETE FROM t WHERE a = 1 ORDER BY id LIMIT 5", "DELETE FROM t LIMIT 1"}},
    {"session",
     {"USE test", "SET @a = 1, @b = 'x'", "SET NAMES utf8mb4", "SET NAMES utf8mb4 COLLATE utf8mb4_bin",
      "SET SESSION sql_mode = 'ANSI'", "SET @@session.autocommit = 1"}},
    {"show and explain",
     {"SHOW TABLES", "SHOW FULL TABLES FROM db LIKE 'u%'", "SHOW CREATE TABLE db.u",
      "SHOW VARIABLES LIKE 'sql_mode'", "SHOW COLUMNS FROM t", "SHOW INDEX FROM t",
      "SHOW DATABASES WHERE `Database` = 'db'",
      "EXPLAIN SELECT a FROM t JOIN u ON u.t_id = t.id", "EXPLAIN t", "DESCRIBE db.u",
      "EXPLAIN UPDATE t SET a = 1 WHERE id = 2"}},
    {"grants and renames",
     {"GRANT SELECT, INSERT (id) ON db.u TO 'app'@'%'",
      "GRANT ALL PRIVILEGES ON *.* TO 'admin'@localhost WITH GRANT OPTION",
      "GRANT EXECUTE ON PROCEDURE db.p TO 'app'@'%', 'ops'@'10.0.0.1'",
      "REVOKE INSERT ON db.* FROM 'app'@'%'", "RENAME TABLE w TO w2, u TO u2"}},
    {"calls",
     {"CALL p", "CALL p()", "CALL db.p(1, 'a', @out)"}},
    {"drop and truncate",
     {"DROP TABLE t", "DROP TABLE IF EXISTS t, db.u", "DROP TEMPORARY TABLE IF EXISTS tmp",
      "DROP VIEW IF EXISTS v", "DROP DATABASE IF EXISTS scratch", "DROP PROCEDURE p",
      "TRUNCATE TABLE t", "TRUNCATE t"}},
    {"create table",
     {"CREATE TABLE ct1 (id INT UNSIGNED NOT NULL AUTO_INCREMENT, name VARCHAR(40) NOT NULL DEFAULT '' "
      "COMMENT 'the name', PRIMARY KEY (id)) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4",
      "CREATE TABLE ct2 (id BIGINT(20) UNSIGNED ZEROFILL PRIMARY KEY, price DECIMAL(10, 2) DEFAULT -1, "
      "kind ENUM('a', 'b') CHARACTER SET latin1 COLLATE latin1_bin NULL, flag TINYINT(1) NOT NULL DEFAULT 0, "
      "g TINYINT(1) DEFAULT 0 NOT NULL, notes TEXT, made TIMESTAMP NOT NULL DEFAULT CURRENT_TIMESTAMP ON UPDATE CURRENT_TIMESTAMP)",
      "CREATE TABLE ct3 (a INT, b INT AS (a * 2) VIRTUAL, c INT AS (a + 1) STORED INVISIBLE, "
      "d DATETIME DEFAULT NOW(), UNIQUE KEY ab (a, b), KEY c_i (c), INDEX d_i (d), CHECK (a > 0)) "
      "ENGINE=InnoDB AUTO_INCREMENT=5 DEFAULT CHARACTER SET=utf8mb4 COLLATE=utf8mb4_bin",
      "CREATE TABLE IF NOT EXISTS ct5 (a INT)", "CREATE TABLE IF NOT EXISTS db.ct6 (a TEXT) ENGINE=MyISAM",
      "CREATE TABLE ct4 (id INT NOT NULL, t_id INT, PRIMARY KEY (id), "
      "FOREIGN KEY (t_id) REFERENCES t (id) ON DELETE CASCADE ON UPDATE SET NULL, "
      "CONSTRAINT fk_u FOREIGN KEY (id) REFERENCES u (id) ON DELETE NO ACTION)"}},
    {"alter table",
     {"ALTER TABLE t ADD COLUMN d INT UNSIGNED NOT NULL DEFAULT 0 AFTER a",
      "ALTER TABLE t ADD e VARCHAR(20), MODIFY COLUMN b BIGINT(20) NULL, DROP COLUMN c",
      "ALTER TABLE t MODIFY a DECIMAL(10, 2) DEFAULT 0 NOT NULL",
      "ALTER TABLE u ADD INDEX x_i (x), ADD UNIQUE KEY tx (t_id, x)",
      "ALTER TABLE u ADD CONSTRAINT fk_t FOREIGN KEY (t_id) REFERENCES t (id) ON DELETE CASCADE",
      "ALTER TABLE u DROP FOREIGN KEY fk_t, DROP KEY tx",
      "ALTER TABLE w ADD PRIMARY KEY (id), RENAME TO w2",
      "ALTER TABLE w2 DROP PRIMARY KEY"}},
    {"create index and view",
     {"CREATE INDEX a_i ON t (a)", "CREATE UNIQUE INDEX ab_i ON t (b DESC)",
      "CREATE INDEX b_i ON t (b(10))", "CREATE INDEX c_i ON t (c) USING BTREE", "DROP INDEX a_i ON t",
      "CREATE VIEW v2 AS SELECT a FROM t JOIN u ON u.t_id = t.id LIMIT 5",
      "CREATE OR REPLACE VIEW v2 (x, y) AS SELECT a, b FROM t",
      "CREATE VIEW v3 AS SELECT a FROM t WHERE a > 0 WITH CHECK OPTION"}},
    {"scripts",
     {"USE db;\nSELECT 1;\nSELECT id FROM u LIMIT 1;\nDROP TABLE IF EXISTS x;"}},
};

} // namespace

// These statements carry no expected text, so this test says nothing about how the result looks;
// exact line breaks and indents are pinned in Layouts below. What it guards is that formatting
// loses nothing. In the comments family, for example, a # comment runs to the end of its line, so
// the break after "# the first" has to survive, otherwise FROM t would become part of the comment.
// Keeping the tokens does not mean keeping the letter case: a lower-case select comes out as
// SELECT.
TEST(LayoutMySQL, EveryFamilyFormatsKeepsItsTokensAndIsStable)
{
    // The whole table goes to the shared helper, so a statement added to a family is covered with
    // no change here. An entry may hold several statements: the scripts family runs four of them,
    // separated by semicolons, as a single text.
    expectFamilies(kFamilies);
}

// Pins the exact output for one short statement or script per rule. By default the first word of a
// clause ends in the same column as SELECT, the sixth: FROM gets two blanks before it, WHERE and
// LIMIT one, SET and AND three. Inside a view the query moves three columns to the right as a
// whole, so there SELECT, FROM and WHERE end in column nine. ON DUPLICATE KEY UPDATE and VALUES
// start at the left edge instead.
TEST(LayoutMySQL, Layouts)
{
    // Each row holds a description, an option setter, the source and the expected text, in which |
    // stands for a line break. Source and expected text are both string literals, so swapping them
    // still compiles. An empty {} sets no option for the row; a lambda switches on the one its
    // rule depends on. Words such as offset, unsigned, engine and cascade are expected in the case
    // of the source, while INT and VARCHAR are raised, so a change in which words count as
    // keywords shows up here. With setVarsFixed, id is padded to the four letters of t_id and
    // bigint keeps its lower case; the leading comma is not counted in that width.
    const Golden cases[] = {
        {"joins hang where FROM hangs", {},
         "select t.a, u.x from t left join u on u.t_id = t.id and u.x > 1 join w using (id) where t.a = 1",
         "SELECT t.a, u.x|  FROM t|  LEFT JOIN u ON u.t_id = t.id|   AND u.x > 1|  JOIN w USING (id)| WHERE t.a = 1"},
        {"LIMIT is a clause like ORDER BY (OFFSET, not reserved, is a name)", {},
         "select a from t order by a limit 10 offset 20",
         "SELECT a|  FROM t| ORDER BY a| LIMIT 10 offset 20"},
        {"LIMIT under left-aligned clauses", [](TPLSQLFormatter& f) { f.setSelectAlignLeft(true); },
         "select a from t limit 5, 10",
         "SELECT a|FROM t|LIMIT 5, 10"},
        {"SELECT without FROM", {}, "select 1, now(), @a, @@version",
         "SELECT 1, now(), @a, @@version"},
        {"CASE stays on its line", {},
         "select case when a > 0 then 'p' else 'n' end from t",
         "SELECT CASE WHEN a > 0 THEN 'p' ELSE 'n' END|  FROM t"},
        {"rows of an INSERT", {}, "insert into t (a, b) values (1, 2), (3, 4)",
         "INSERT|  INTO t(a, b)|VALUES (1, 2), (3, 4)"},
        {"INSERT ... SET", {}, "insert into t set id = 7, a = 1",
         "INSERT|  INTO t|   SET id = 7, a = 1"},
        {"ON DUPLICATE KEY UPDATE", {},
         "insert into t (id, a) values (1, 2) on duplicate key update a = a + 1",
         "INSERT|  INTO t(id, a)|VALUES (1, 2)|ON DUPLICATE KEY UPDATE a = a + 1"},
        {"UPDATE with ORDER BY and LIMIT", {},
         "update t set a = 1 where b = 2 order by id limit 10",
         "UPDATE t|   SET a = 1| WHERE b = 2| ORDER BY id| LIMIT 10"},
        {"EXPLAIN puts the statement on the next lines", {},
         "explain select a from t where id = 1",
         "EXPLAIN|SELECT a|  FROM t| WHERE id = 1"},
        {"short statements", {}, "use test; set NAMES utf8mb4; drop table if exists t; call p()",
         "USE test;|SET NAMES utf8mb4;|DROP TABLE IF EXISTS t;|CALL p()"},
        {"GRANT and DROP keep their lists on the line", [](TPLSQLFormatter& f) { f.setSelectStacked(true); },
         "grant select, insert (id) on db.u to 'app'@'%', 'ops'@localhost; drop table a, b",
         "GRANT SELECT, INSERT (id) ON db.u TO 'app'@'%', 'ops'@localhost;|DROP TABLE a, b"},
        {"a MySQL column is a declaration of the table; its attributes follow its type", {},
         "create table t (id int unsigned not null auto_increment, name varchar(40) not null default '' comment 'n', primary key (id)) engine=InnoDB default charset=utf8mb4",
         "CREATE TABLE t (|   id INT unsigned NOT NULL auto_increment|   ,name VARCHAR(40) NOT NULL DEFAULT '' COMMENT 'n'|   ,PRIMARY KEY (id)|) engine=InnoDB DEFAULT charset=utf8mb4"},
        {"names padded under the Fixed option; keys and foreign keys on their lines",
         [](TPLSQLFormatter& f) { f.setVarsFixed(true); },
         "create table t (id bigint(20), t_id int unsigned default 0 not null, key t_i (t_id), foreign key (t_id) references t (id) on delete cascade)",
         "CREATE TABLE t (|   id   bigint(20)|   ,t_id INT unsigned DEFAULT 0 NOT NULL|   ,KEY t_i (t_id)|   ,FOREIGN KEY (t_id) REFERENCES t (id) ON DELETE cascade|)"},
        {"IF NOT EXISTS before the table's name", {}, "create table if not exists t (a int) engine=InnoDB",
         "CREATE TABLE IF NOT EXISTS t (|   a INT|) engine=InnoDB"},
        {"ALTER TABLE keeps its changes on its line", [](TPLSQLFormatter& f) { f.setSelectStacked(true); },
         "alter table u add d int unsigned after x, drop index x_i, rename to u2",
         "ALTER TABLE u ADD d INT unsigned AFTER x, DROP INDEX x_i, RENAME TO u2"},
        {"an index's prefix length and method; a view's check option after its query", {},
         "create index b_i on t (b(10)) using btree; create view v3 as select a from t where a > 0 with check option",
         "CREATE INDEX b_i|   ON t(b(10)) USING btree;|CREATE VIEW v3 AS|   SELECT a|     FROM t|    WHERE a > 0 WITH CHECK option"},
    };
    // The array takes its size from its rows, so a new layout needs only a new row above. The rows
    // that call setSelectStacked expect the lists of GRANT, DROP TABLE and ALTER TABLE to stay on
    // one line all the same, which shows that the option does not reach these statements; without
    // the setter they would no longer prove that.
    expectGoldens(cases);
}

// Pins what a caller gets for text the grammar rejects: the source itself, character for
// character, and the line of the error through the out parameter. The text is deliberately not in
// the default layout, which would put two blanks before FROM and one before LIMIT. Equality with
// the source therefore also shows that the lines before the error were not laid out on their own.
TEST(LayoutMySQL, TextThatStillDoesNotParseComesBackUnchanged)
{
    const QString source = QStringLiteral("SELECT a\nFROM t\nLIMIT 1 ROWS");
    qint32 line = 0;
    EXPECT_EQ(format(source, {}, &line), source);
    EXPECT_EQ(line, 3);
}
