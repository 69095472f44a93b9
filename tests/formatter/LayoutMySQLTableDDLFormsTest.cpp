// Forms of MySQL's and MariaDB's table DDL: keys with names, index types and options,
// constraints with or without a name, column attributes (KEY, COLLATE DEFAULT, an engine's own
// attributes, system versioning), national character types, partitions and subpartitions.
// Each family formats with no error line, keeps its tokens and is stable.

#include "LayoutSupport.h"

#include <gtest/gtest.h>

using namespace layouttest;

namespace {

// Many entries differ by a word or two and have to be read differently. DROP SYSTEM VERSIONING
// removes versioning, while DROP system drops a column of that name; UNIQUE u (a) has a key name
// and UNIQUE (a) has none; REORGANIZE PARTITION stands alone or with names and INTO. Words of the
// grammar also serve as column names, as in MODIFY type, ADD COLUMN timestamp TIMESTAMP and
// t.index. Keep both sides of such a pair when editing, since a rule widened for one can swallow
// the other. The unnamed namespace lets other test files use the same array name.
const Family kFamilies[] = {
    {"keys with a name, an index type or options",
     {"CREATE TABLE t (a INT, UNIQUE u (a), b INT, KEY k (b))", "CREATE TABLE t (a INT, UNIQUE (a) USING HASH)",
      "CREATE TABLE t (a INT, PRIMARY KEY USING HASH (a), KEY USING BTREE (a) USING HASH)",
      "CREATE TABLE t (a INT, PRIMARY KEY p (a), UNIQUE i USING HASH (a))",
      "CREATE TABLE t (a INT, KEY (a) IGNORED, INDEX i (a) NOT IGNORED, UNIQUE INDEX (a) VISIBLE)",
      "CREATE TABLE t (a INT, KEY k (a) KEY_BLOCK_SIZE=1024, KEY (a) KEY_BLOCK_SIZE 8192) KEY_BLOCK_SIZE=16384",
      "CREATE TABLE t (a INT, KEY k (a) some_option=2014, FULLTEXT KEY f (a) WITH PARSER simple)",
      "ALTER TABLE t ADD PRIMARY KEY pk (a), ADD UNIQUE u (b)"}},
    {"constraints with or without a name",
     {"CREATE TABLE t (a INT, b INT, CONSTRAINT CHECK (a > b))",
      "ALTER TABLE t ADD CONSTRAINT IF NOT EXISTS c CHECK (a + b > 100)", "ALTER TABLE t ADD CONSTRAINT CHECK (b < 8)",
      "ALTER TABLE t ADD CONSTRAINT c PRIMARY KEY (a) USING BTREE",
      "ALTER TABLE t ADD CONSTRAINT UNIQUE k (a)", "ALTER TABLE t ADD CONSTRAINT c UNIQUE k (a)",
      "ALTER TABLE t ADD CONSTRAINT FOREIGN KEY (b) REFERENCES u (c)",
      "ALTER TABLE t ADD FOREIGN KEY IF NOT EXISTS fk (a) REFERENCES u (a) ON DELETE CASCADE",
      "ALTER TABLE t ADD FOREIGN KEY IF NOT EXISTS (a) REFERENCES u (a)"}},
    {"column attributes",
     {"CREATE TABLE t (a INT KEY, b INT AUTO_INCREMENT KEY, c CHAR KEY UNIQUE)",
      "CREATE TABLE t (a CHAR(10) COLLATE DEFAULT NOT NULL, b TEXT CHARACTER SET 'Binary' COLLATE 'Binary')",
      "CREATE TABLE t (a INT COMPLEX='c,f' invalid=3) ENGINE=example ULL=10000",
      "CREATE TABLE t (g GEOMETRY REF_SYSTEM_ID=101, s TIMESTAMP(6) AS ROW START, e TIMESTAMP(6) GENERATED ALWAYS AS ROW END)",
      "ALTER TABLE t CHANGE a a INT `FKEY1`='v1'",
      "CREATE TABLE t (a INT NOT NULL CONSTRAINT c REFERENCES u (c), b INT CONSTRAINT ck CHECK (b > 0))"}},
    {"character and binary types written the long way",
     {"CREATE TABLE t (a BLOB(1024), b DOUBLE PRECISION (10, 10))",
      "CREATE TABLE t (a NATIONAL CHAR(10), b NATIONAL VARCHAR(10), c NCHAR VARCHAR(10), d NATIONAL CHAR)",
      "CREATE TABLE t (a CHARACTER VARYING(64), b NCHAR VARYING(10), c CHARACTER, d NCHAR NOT NULL)",
      "CREATE TABLE t (a NATIONAL CHAR VARYING(3), b BLOB(3), c DOUBLE PRECISION(10, 2))",
      "CREATE TABLE t (c1 REAL(5, 4) NOT NULL, c2 REAL(1, 0) NULL)",
      "ALTER TABLE t MODIFY type CHAR(64) NOT NULL, ADD COLUMN timestamp TIMESTAMP NULL AFTER type",
      "ALTER TABLE t MODIFY b LONGBLOB, MODIFY comment TEXT CHARACTER SET utf8mb4 NOT NULL DEFAULT ''",
      "ALTER TABLE t ADD e TIMESTAMP NOT NULL DEFAULT NOW() ON UPDATE NOW() AFTER d, FORCE"}},
    {"indexes created with options, dropped with a wait",
     {"CREATE INDEX i ON t (a, b) IGNORED", "CREATE INDEX i ON t (a) NOT IGNORED",
      "CREATE FULLTEXT INDEX i ON t (b) WAIT 1", "DROP INDEX i ON t WAIT 1", "DROP INDEX i ON t NOWAIT"}},
    {"partitions of other values, subpartitions and options without =",
     {"CREATE TABLE t (a INT) PARTITION BY LIST (a) (PARTITION p VALUES IN (1, 2), PARTITION pd DEFAULT)",
      "ALTER TABLE t ADD PARTITION (PARTITION pd DEFAULT)",
      "CREATE TABLE t (a INT) PARTITION BY RANGE (a) SUBPARTITION BY HASH (a) (PARTITION p0 VALUES LESS THAN (10) "
      "(SUBPARTITION s0 COMMENT 'c', SUBPARTITION s1 ENGINE MyISAM NODEGROUP 0))",
      "CREATE TABLE t (a INT) PARTITION BY KEY (a) PARTITIONS 3 (PARTITION x1 TABLESPACE ts1, PARTITION x2 ENGINE = MyISAM)",
      "CREATE TABLE t (a INT) PARTITION BY HASH (a) (PARTITION p0 DATA DIRECTORY = '/tmp/d' INDEX DIRECTORY '/tmp/i')",
      "ALTER TABLE t PARTITION BY LINEAR KEY ALGORITHM=2 (a) PARTITIONS 32",
      "CREATE TABLE t (a INT) WITH SYSTEM VERSIONING PARTITION BY SYSTEM_TIME (PARTITION p1 HISTORY, PARTITION pn CURRENT)",
      "CREATE TABLE t (a INT) WITH SYSTEM VERSIONING PARTITION BY SYSTEM_TIME"}},
    {"partitions of a table's history by time or by rows",
     {"CREATE TABLE t (a INT) WITH SYSTEM VERSIONING PARTITION BY SYSTEM_TIME INTERVAL 1 HOUR AUTO",
      "CREATE TABLE t (a INT) WITH SYSTEM VERSIONING PARTITION BY SYSTEM_TIME INTERVAL 1 DAY STARTS '2000-01-01 00:00:00' "
      "AUTO PARTITIONS 3",
      "CREATE TABLE t (a INT) WITH SYSTEM VERSIONING PARTITION BY SYSTEM_TIME LIMIT 100 (PARTITION p0 HISTORY, PARTITION pn CURRENT)",
      "CREATE TABLE t (a INT) WITH SYSTEM VERSIONING PARTITION BY SYSTEM_TIME LIMIT +1 AUTO PARTITIONS 2",
      "ALTER TABLE t PARTITION BY SYSTEM_TIME INTERVAL 1 MONTH SUBPARTITION BY KEY (a) SUBPARTITIONS 2",
      "CREATE TABLE t (a INT) WITH SYSTEM VERSIONING PARTITION BY SYSTEM_TIME INTERVAL '3 11:12' DAY_MINUTE "
      "(PARTITION p1 HISTORY, PARTITION pn CURRENT)"}},
    {"system versioning of tables and columns, added and dropped",
     {"CREATE TABLE t (x INT, y INT WITH SYSTEM VERSIONING)", "CREATE TABLE t (x INT WITHOUT SYSTEM VERSIONING, y INT) WITH SYSTEM VERSIONING",
      "CREATE OR REPLACE TABLE t WITH SYSTEM VERSIONING AS SELECT * FROM u", "CREATE TABLE t WITH SYSTEM VERSIONING SELECT a FROM u",
      "ALTER TABLE t DROP SYSTEM VERSIONING, ALGORITHM=COPY", "ALTER TABLE t ADD c INT, DROP SYSTEM VERSIONING",
      "ALTER TABLE t MODIFY a INT WITH SYSTEM VERSIONING, ALGORITHM=COPY", "ALTER TABLE t MODIFY a INT WITHOUT SYSTEM VERSIONING",
      "ALTER TABLE t WITH SYSTEM VERSIONING", "ALTER TABLE t DROP system"}},
    {"changes of ALTER TABLE made only when their object is there, or is not",
     {"ALTER TABLE t MODIFY IF EXISTS a INT, CHANGE COLUMN IF EXISTS b c INT AFTER d",
      "ALTER TABLE t ALTER COLUMN IF EXISTS a SET DEFAULT 1, ALTER IF EXISTS b DROP DEFAULT",
      "ALTER TABLE t RENAME COLUMN IF EXISTS a TO b, RENAME KEY IF EXISTS k TO l",
      "ALTER TABLE t ADD KEY IF NOT EXISTS (i), ADD PRIMARY KEY IF NOT EXISTS pk (a, b)",
      "ALTER TABLE t DROP KEY IF EXISTS k, ADD UNIQUE IF NOT EXISTS (k)",
      "ALTER TABLE t DROP PARTITION IF EXISTS p5", "ALTER TABLE t ADD PARTITION IF NOT EXISTS (PARTITION p5 VALUES LESS THAN (2010))",
      "ALTER TABLE t ALTER KEY IF EXISTS k IGNORED, ALTER KEY IF EXISTS c NOT IGNORED"}},
    {"indexes ignored, partitions maintained, exchanged and reorganized",
     {"ALTER TABLE t ALTER INDEX a IGNORED, ALGORITHM = COPY", "ALTER TABLE t ALTER INDEX a NOT IGNORED",
      "ALTER TABLE t ANALYZE PARTITION ALL", "ALTER TABLE t CHECK PARTITION ALL FOR UPGRADE",
      "ALTER TABLE t REBUILD PARTITION ALL", "ALTER TABLE t TRUNCATE PARTITION ALL", "ALTER TABLE t COALESCE PARTITION 2",
      "ALTER TABLE t ADD PARTITION PARTITIONS 4", "ALTER TABLE t REORGANIZE PARTITION",
      "ALTER TABLE t REORGANIZE PARTITION p1 INTO (PARTITION p0 VALUES LESS THAN (4), PARTITION p1 VALUES LESS THAN (100))",
      "ALTER TABLE t EXCHANGE PARTITION p0 WITH TABLE u", "ALTER TABLE t EXCHANGE PARTITION p0 WITH TABLE u WITHOUT VALIDATION",
      "ALTER TABLE t CONVERT PARTITION p0 TO TABLE u", "ALTER TABLE t CONVERT TABLE u TO PARTITION p2 VALUES IN (7)"}},
    {"options of ALTER TABLE without =, locks and waits",
     {"ALTER TABLE t ENGINE Memory", "ALTER TABLE t TABLESPACE ts", "ALTER TABLE t WAIT 1 COMMENT='test'", "ALTER TABLE t NOWAIT",
      "ALTER TABLE t RENAME u, LOCK SHARED", "ALTER TABLE t UNION (u, v)",
      "ALTER TABLE t CHARACTER SET latin1 COLLATE latin1_bin",
      "ALTER TABLE t MODIFY a CHAR COLLATE DEFAULT, CONVERT TO CHARACTER SET utf8mb3 COLLATE DEFAULT",
      "ALTER TABLE t DROP CONSTRAINT PRIMARY KEY"}},
    {"new tables filled by a query after their options, or copied",
     {"CREATE TABLE t ENGINE=MyISAM AS SELECT 1 AS i", "CREATE TABLE t ENGINE=MyISAM WITH SYSTEM VERSIONING AS SELECT 0",
      "CREATE TEMPORARY TABLE t ENGINE = InnoDB SELECT * FROM u", "CREATE TABLE IF NOT EXISTS t ENGINE=MEMORY SELECT a FROM u",
      "CREATE TABLE IF NOT EXISTS t (i INT) ENGINE = MyISAM AS SELECT * FROM u",
      "CREATE TABLE IF NOT EXISTS t (a INT, b DATE) IGNORE SELECT 1 AS b, 2 AS c",
      "CREATE OR REPLACE TABLE t (a INT, b BLOB, UNIQUE (b)) REPLACE AS SELECT * FROM u", "CREATE TABLE t (LIKE u)"}},
    {"directories of a table's data and indexes",
     {"CREATE TABLE t (a INT) DATA DIRECTORY 'c:/tmp/' INDEX DIRECTORY 'c:/tmp/' ENGINE=MyISAM",
      "CREATE TABLE t (a INT) DATA DIRECTORY='/x' INDEX DIRECTORY = '/y' ENGINE InnoDB COMMENT 'x'",
      "ALTER TABLE t ENGINE=InnoDB, INDEX DIRECTORY='/x'", "CREATE TABLE t ENGINE InnoDB DATA DIRECTORY '/x' SELECT 1"}},
    {"periods, keys without overlaps, partitions named without PARTITION, a table rebuilt",
     {"CREATE TABLE t (s DATE, e DATE, PERIOD FOR p (s, e))",
      "CREATE TABLE t (id INT, s DATE, e DATE, PERIOD FOR p (s, e), PRIMARY KEY (id, p WITHOUT OVERLAPS))",
      "CREATE TABLE t (a INT, s TIMESTAMP(6) AS ROW START, e TIMESTAMP(6) AS ROW END, PERIOD FOR SYSTEM_TIME (s, e))",
      "ALTER TABLE t ADD PERIOD FOR SYSTEM_TIME (s, e)",
      "CREATE OR REPLACE TABLE t (x INT) PARTITION BY RANGE (x) (p1 VALUES LESS THAN (10), PARTITION p2 VALUES LESS THAN (20))",
      "ALTER TABLE t", "ALTER ONLINE TABLE db.`t 1`", "CREATE TABLE t (t.index INT, db.t.name VARCHAR(3) NOT NULL)"}},
    {"tables of an engine's own options alone, and full-text and spatial keys of plugins",
     {"CREATE TABLE t1 ENGINE=CONNECT TABLE_TYPE=VIR BLOCK_SIZE=5", "CREATE TABLE n ENGINE=CONNECT, TABLE_TYPE=VIR, BLOCK_SIZE=3",
      "CREATE TABLE t1 ENGINE=CONNECT TABLE_TYPE=ODBC CONNECTION='DSN=x;UID=u' CATFUNC=Tables TABNAME='%.t1'",
      "CREATE TABLE IF NOT EXISTS g ENGINE=OQGRAPH DATA_TABLE='b' ORIGID='f', DESTID='t'",
      "CREATE TABLE t ENGINE=Spider COMMENT='wrapper \"mysql\", srv \"s\"'",
      "CREATE TABLE t (a TEXT, FULLTEXT INDEX (a) COMMENT 'table \"terms\"') DEFAULT CHARSET=utf8",
      "CREATE TABLE t (a TEXT, FULLTEXT ft(a), SPATIAL `g` (b)) ENGINE=InnoDB", "ALTER TABLE t ADD FULLTEXT f (a, b), ALGORITHM=INPLACE",
      "ALTER TABLE t ADD FULLTEXT INDEX (a) COMMENT 'tokenizer \"off\"'", "ALTER TABLE t ADD SPATIAL INDEX i (c ASC) COMMENT 'x'"}},
    {"generated columns of a condition's value",
     {"CREATE TABLE t (a INT, b INT AS (a < 1), c BOOLEAN AS (a IS NULL) VIRTUAL, KEY (c))",
      "CREATE TABLE t (b INT GENERATED ALWAYS AS (a BETWEEN 0 AND 2) PERSISTENT, c INT AS (NOT a) VIRTUAL)",
      "CREATE TABLE t (c TEXT AS (a IN (1) OR b LIKE 'a%'))", "ALTER TABLE t ADD b INT AS (a = 1) PERSISTENT"}},
    {"indexes of prefixes with a direction and a block size, periods dropped or added when missing",
     {"CREATE INDEX i ON t (c2(5) DESC) USING BTREE", "CREATE UNIQUE INDEX i ON t (c8(5) ASC, b)",
      "CREATE SPATIAL INDEX i ON t (c4 ASC) KEY_BLOCK_SIZE=8 COMMENT 'x'", "ALTER TABLE t DROP PERIOD IF EXISTS FOR b",
      "ALTER TABLE t ADD PERIOD FOR a (s, e), ADD PERIOD IF NOT EXISTS FOR a (e, s)",
      "ALTER TABLE t DROP COLUMN rs, DROP PERIOD FOR SYSTEM_TIME, DROP SYSTEM VERSIONING"}},
    {"foreign keys named without actions among other changes, conversion to a charset",
     {"ALTER TABLE t ADD CONSTRAINT fk FOREIGN KEY (b) REFERENCES u (a), ALGORITHM=INSTANT",
      "ALTER TABLE t ADD PRIMARY KEY (a), ADD CONSTRAINT f1 FOREIGN KEY (a) REFERENCES p (b), ADD CONSTRAINT f2 FOREIGN KEY (c) REFERENCES p (d)",
      "ALTER TABLE t CHANGE COLUMN f2 f3 VARCHAR(20) NOT NULL, ADD CONSTRAINT fk FOREIGN KEY (f3) REFERENCES u (f1)",
      "ALTER TABLE t CONVERT TO CHARSET ascii COLLATE ascii_bin, ALGORITHM=INSTANT",
      "ALTER TABLE t REORGANIZE PARTITION p1, p2 INTO (PARTITION p2 VALUES LESS THAN (TO_DAYS('2009-03-01')))",
      "ALTER TABLE t REORGANIZE PARTITION x0,x1,x2 INTO (PARTITION x1 VALUES IN (1, 2))",
      "ALTER TABLE `b` ADD COLUMN IF NOT EXISTS (w BIT, v SERIAL)"}},
};

} // namespace

// The array holds statements without expected text, so this test can judge only what follows from
// the statement itself, such as whether its tokens survive. Where a line breaks and which words
// turn to capitals is written out in the tests below. A new form goes in as one more string in the
// family it belongs to; when its exact layout matters, it also needs a comparison of its own.
TEST(LayoutMySQLTableDDLForms, EveryFamilyFormatsKeepsItsTokensAndIsStable)
{
    // A long statement is split over adjacent literals, which are joined with nothing added, so
    // the space between two parts has to be inside one of them: the literal ending in "VALUES LESS
    // THAN (10) " carries the space before the subpartition list that opens the next one. A comma
    // put between such halves would turn them into two broken statements.
    expectFamilies(kFamilies);
}

// The second key has no name, so USING right after KEY must start the index type and not be taken
// for a name. In the first key u is the name, and the type comes after the columns; both orders
// are kept as written. UNIQUE, KEY and USING turn to capitals while hash, btree and ignored stay
// in lower case, so a change in the set of capitalised words shows here. The text "u(a)" gains a
// space before its parenthesis, and each key starts with its comma after three spaces.
TEST(LayoutMySQLTableDDLForms, AKeyKeepsItsNameTypeAndOptionsOnItsLine)
{
    // Each key on a line of its own, as the other keys of a table (commas first under the test
    // settings), its words in order.
    EXPECT_EQ(lines(format(QStringLiteral("create table t (a int,unique u(a) using hash,key using btree (a) ignored)")))
                  .toStdString(),
              "CREATE TABLE t (|   a INT|   ,UNIQUE u (a) USING hash|   ,KEY USING btree (a) ignored|)");
}

// The end of the first statement matters: after t1 comes a semicolon, and the reading has to stop
// there without taking the "alter" of the next line as a change of the table. In the second,
// engine follows the name, so the bare form must not match; engine=innodb stays in lower case with
// no spaces around its equals sign. The third ends with the text and not with a semicolon, which
// has to count as an end too, and its name is the qualified db.t2.
TEST(LayoutMySQLTableDDLForms, ATableAloneAfterAlterIsRebuiltAndAnythingAfterItIsAChange)
{
    // ALTER TABLE t with nothing after its name stands on its line; a change after the name,
    // or a statement after a semicolon, keeps its own reading; ONLINE keeps its letters, as in
    // ALTER ONLINE TABLE t ADD ...
    EXPECT_EQ(lines(format(QStringLiteral("alter table t1;\nalter table t1 engine=innodb;\nalter online table db.t2"))).toStdString(),
              "ALTER TABLE t1;|ALTER TABLE t1 engine=innodb;|ALTER online TABLE db.t2");
}

// Two lists nest in the first output: the partition list opens at column 0, the subpartition list
// at column 1 below it, and the two parentheses at the very end close the inner list and then the
// outer one. The first subpartition follows its parenthesis and a space; the second takes a new
// line with its comma at column 3. The table's column list is closed on a line by itself before
// the partitioning starts. BY and VALUES become capitals, while partition, range, less and than
// stay as typed.
TEST(LayoutMySQLTableDDLForms, SubpartitionsStandUnderTheirPartitionAndAQueryUnderTheOptions)
{
    // The subpartitions of a partition open a list of their own, one a line, under it, as the
    // partitions do under the table (commas first under the test settings); a new
    // table with options and no columns keeps them on its first line, its query below.
    EXPECT_EQ(lines(format(QStringLiteral("create table t (a int) partition by range (a) subpartition by hash (a) "
                                          "(partition p0 values less than (10) (subpartition s0, subpartition s1 engine myisam))")))
                  .toStdString(),
              "CREATE TABLE t (|   a INT|)|partition BY range (a) subpartition BY hash (a)|(partition p0 VALUES less than (10)|"
              " ( subpartition s0|   ,subpartition s1 engine myisam))");
    // With no column list to close, the heading has to end somewhere else: engine=myisam and AS
    // both stay on the first line, and the break comes after AS, with the query three columns in.
    // If the option were not read as part of the heading, SELECT would lose its place as the start
    // of the indented query.
    EXPECT_EQ(lines(format(QStringLiteral("create table t engine=myisam as select 1 as i"))).toStdString(),
              "CREATE TABLE t engine=myisam AS|   SELECT 1 AS i");
}

// In the first check varying stands between CHARACTER and the length (64), so the length belongs
// to the two words together and the column stays on one line. Only CHARACTER turns to capitals;
// varying keeps the case it was typed in, even as part of the type. The two checks after it guard
// against a rule that is too wide: one has another word after CHARACTER, the other has varying
// with no type before it.
TEST(LayoutMySQLTableDDLForms, VaryingIsAWordOfTheTypeOnlyRightAfterIt)
{
    // CHARACTER VARYING is one type; CHARACTER alone stays a type before a routine's
    // characteristics, and varying elsewhere, or NCHAR in a CAST, keep their own readings.
    EXPECT_EQ(lines(format(QStringLiteral("create table t (a character varying(64))"))).toStdString(),
              "CREATE TABLE t (|   a CHARACTER varying(64)|)");
    // The word after CHARACTER is deterministic here. A rule that let any word continue the type
    // would take it, and the routine would lose its characteristic. CHARACTER has no length
    // either, so the type has to be complete without a parenthesis. The heading stays on one line,
    // with returns and deterministic in the case they were typed in, and RETURN opens the body on
    // the next line, three columns in.
    EXPECT_EQ(lines(format(QStringLiteral("create function f() returns character deterministic return 'a'"))).toStdString(),
              "CREATE FUNCTION f() returns CHARACTER deterministic|   RETURN 'a'");
    // Here varying comes right after select, so it is an ordinary column of the list and the comma
    // after it separates two items. The nchar inside CAST keeps its length (4) and its lower case,
    // while CAST and AS turn to capitals. FROM gets two spaces so that it ends in the same column
    // as SELECT (2 + 4 = 6).
    EXPECT_EQ(lines(format(QStringLiteral("select varying, cast(1 as nchar(4)) from t"))).toStdString(),
              "SELECT varying, CAST(1 AS nchar(4))|  FROM t");
}
