// Statement forms beside the common ones: INSERT and REPLACE variants, every SET form,
// the less usual clauses of CREATE and ALTER, account options and stored-program
// statements. Each family formats with no error line, keeps its tokens and is stable.

#include "LayoutSupport.h"

#include <gtest/gtest.h>

using namespace layouttest;

namespace {

// Every statement here but the row alias (MySQL 8 only) runs on MariaDB 10.11 against the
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
};

} // namespace

TEST(LayoutMySQLStatement, EveryFamilyFormatsKeepsItsTokensAndIsStable)
{
    expectFamilies(kFamilies);
}

TEST(LayoutMySQLStatement, Layouts)
{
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
        {"SET STATEMENT ... FOR keeps its query after FOR", {},
         "set STATEMENT max_statement_time = 10 for select a from t",
         "SET STATEMENT max_statement_time = 10 FOR|SELECT a|  FROM t"},
    };
    for (const Golden& g : cases)
        checkGolden(g);
}
