// MySQL and MariaDB DDL and stored programs as users and the server write them: each family
// formats (no error line), keeps its tokens under the component's one check, and formats to
// itself again; a few carry their exact layout.

#include "LayoutSupport.h"

#include <QDir>
#include <QFile>

using namespace layouttest;

namespace {

// The entries pair a family's name, used in failure messages, with its statements. Neighbouring
// string literals with no comma between them join into one statement: the events family has six
// literals but five statements, and a comma lost between two entries would silently merge them
// into one text. The texts are only formatted, one at a time and without a server, so they need no
// objects created before them and names may repeat: p8 heads two different procedures, and k6 is
// altered though no entry creates it.
const Family kFamilies[] = {
    {"databases",
     {"CREATE DATABASE shop", "CREATE DATABASE IF NOT EXISTS shop DEFAULT CHARACTER SET utf8mb4 COLLATE utf8mb4_bin",
      "CREATE SCHEMA s2 CHARACTER SET = latin1", "CREATE OR REPLACE DATABASE s3 COMMENT 'scratch'",
      "ALTER DATABASE shop CHARACTER SET utf8mb4", "ALTER SCHEMA shop COLLATE = utf8mb4_general_ci",
      "DROP SCHEMA IF EXISTS s2"}},
    {"accounts and roles",
     {"CREATE USER 'app'@'%' IDENTIFIED BY 'secret'", "CREATE USER IF NOT EXISTS 'ro'@localhost",
      "CREATE USER `x`@`10.0.0.%` IDENTIFIED WITH mysql_native_password AS '*94BDCEBE19083CE2A1F959FD02F964C7AF4CFC29'",
      "ALTER USER 'app'@'%' IDENTIFIED BY 'other'", "DROP USER IF EXISTS 'app'@'%', 'ro'@localhost",
      "RENAME USER 'a'@'%' TO 'b'@'%'", "CREATE ROLE reader", "CREATE ROLE IF NOT EXISTS writer",
      "DROP ROLE reader", "GRANT reader, writer TO 'app'@'%' WITH ADMIN OPTION", "REVOKE reader FROM 'app'@'%'",
      "SET DEFAULT ROLE reader FOR 'app'@'%'", "CREATE USER 'a'@'localhost' IDENTIFIED VIA unix_socket",
      "CREATE USER 'r1'@'%' REQUIRE SSL",
      "CREATE USER 'r2'@'%' REQUIRE ISSUER '/C=FI' AND SUBJECT '/CN=x' CIPHER 'EDH-RSA-DES-CBC3-SHA'",
      "CREATE USER IF NOT EXISTS r3@localhost IDENTIFIED BY 'x' PASSWORD EXPIRE INTERVAL 30 DAY ACCOUNT UNLOCK",
      "CREATE USER 'r4'@localhost IDENTIFIED VIA mysql_native_password USING PASSWORD('x') OR unix_socket",
      "ALTER USER 'r1'@'%' WITH MAX_QUERIES_PER_HOUR 10 MAX_USER_CONNECTIONS 2 PASSWORD EXPIRE NEVER ACCOUNT LOCK",
      "ALTER USER 'r2'@'%' REQUIRE NONE PASSWORD EXPIRE DEFAULT"}},
    {"privileges",
     {"GRANT SELECT ON fd.* TO 'r1'@'%' WITH GRANT OPTION",
      "GRANT USAGE ON *.* TO 'r1'@'%' REQUIRE X509 WITH MAX_CONNECTIONS_PER_HOUR 5",
      "GRANT CREATE TEMPORARY TABLES, LOCK TABLES, CREATE ROUTINE, ALTER ROUTINE, SHOW VIEW ON fd.* TO r3@localhost",
      "GRANT REPLICATION SLAVE, SHOW DATABASES ON *.* TO r3@localhost",
      "GRANT PROXY ON 'r1'@'%' TO 'r2'@'%' WITH GRANT OPTION", "REVOKE ALL PRIVILEGES, GRANT OPTION FROM 'r1'@'%'",
      "CREATE DEFINER=CURRENT_USER() VIEW v9 AS SELECT 1 AS a",
      "SHOW GRANTS FOR 'r1'@'%'", "SHOW GRANTS FOR r3@localhost", "SHOW GRANTS FOR 'r1'@localhost"}},
    {"alter table",
     {"ALTER TABLE t CHANGE a a2 INT UNSIGNED NOT NULL DEFAULT 0",
      "ALTER TABLE t CHANGE COLUMN b bb VARCHAR(20) NULL AFTER id, ALTER c SET DEFAULT 5",
      "ALTER TABLE t ALTER COLUMN c DROP DEFAULT, RENAME COLUMN bb TO b",
      "ALTER TABLE t RENAME INDEX i1 TO i2, DROP CONSTRAINT c1, DROP CHECK c2",
      "ALTER TABLE t ENGINE=InnoDB, COMMENT='the table', AUTO_INCREMENT=10",
      "ALTER TABLE t CONVERT TO CHARACTER SET utf8mb4 COLLATE utf8mb4_bin",
      "ALTER TABLE t DROP COLUMN IF EXISTS x, ADD COLUMN IF NOT EXISTS y INT", "ALTER TABLE t RENAME AS t2"}},
    {"column attributes in any order",
     {"CREATE TABLE a1 (a INT NOT NULL DEFAULT 0 COMMENT 'x', b INT DEFAULT 0 NOT NULL, "
      "c VARCHAR(10) NOT NULL DEFAULT 'x' COLLATE utf8mb4_bin, d INT NULL DEFAULT NULL, "
      "e INT AUTO_INCREMENT NOT NULL PRIMARY KEY, f TIMESTAMP NULL DEFAULT NULL ON UPDATE CURRENT_TIMESTAMP, "
      "g INT COMMENT 'x' NOT NULL, h INT UNIQUE KEY, i INT CHECK (i > 0))",
      "CREATE TABLE a2 (a INT, b INT GENERATED ALWAYS AS (a + 1) STORED, c INT AS (a * 2) PERSISTENT, "
      "d INT INVISIBLE DEFAULT 1, e DATETIME(6) DEFAULT CURRENT_TIMESTAMP(6))",
      "CREATE TABLE a3 (a DOUBLE, b DOUBLE(10, 2) UNSIGNED, c FLOAT, d SET('x', 'y') DEFAULT 'x', "
      "e BIT(1) DEFAULT b'0', f JSON CHECK (f <> ''), g BINARY(16), h TEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_bin)",
      "CREATE TABLE a4 (b INT DEFAULT 0 NOT NULL AUTO_INCREMENT, c VARCHAR(3) DEFAULT 'x' NOT NULL, "
      "d DATE DEFAULT NULL NOT NULL COMMENT 'd')",
      "CREATE TEMPORARY TABLE tmp (a INT)", "CREATE TEMPORARY TABLE IF NOT EXISTS tmp (a INT) ENGINE=MEMORY",
      "CREATE TABLE a5 LIKE t", "CREATE TABLE IF NOT EXISTS a6 AS SELECT a FROM t", "CREATE TEMPORARY TABLE a7 SELECT a FROM t",
      "ALTER TABLE t ALGORITHM=INPLACE, LOCK=NONE, ADD INDEX ia (a)",
      "ALTER TABLE t MODIFY a INT COMMENT 'x'", "ALTER TABLE t ADD PARTITION (PARTITION p3 VALUES LESS THAN (30))",
      "ALTER TABLE t DROP PARTITION p0, FORCE", "CREATE TABLE ft (a TEXT, FULLTEXT KEY fa (a), SPATIAL INDEX sg (g))",
      "CREATE FULLTEXT INDEX fb ON t (b)", "ALTER TABLE t ADD FULLTEXT INDEX fc (c)", "CREATE PROCEDURE p(a DOUBLE) BEGIN DECLARE x DOUBLE DEFAULT 0; END"}},
    {"table options and partitions",
     {"CREATE TABLE t (a INT) ENGINE=InnoDB COMMENT='the table'",
      "CREATE TABLE t (a INT) COMMENT='c'",
      "CREATE TABLE p1 (a INT NOT NULL, b DATE) ENGINE=InnoDB PARTITION BY RANGE (a) "
      "(PARTITION p0 VALUES LESS THAN (10) ENGINE = InnoDB, PARTITION p1 VALUES LESS THAN MAXVALUE ENGINE = InnoDB)",
      "CREATE TABLE p2 (a INT) PARTITION BY HASH (a) PARTITIONS 4",
      "CREATE TABLE p3 (a INT, b INT) PARTITION BY LIST (a) (PARTITION p0 VALUES IN (1, 2), PARTITION p1 VALUES IN (3))",
      "CREATE TABLE p4 (a INT, b INT) PARTITION BY RANGE COLUMNS (a, b) (PARTITION p0 VALUES LESS THAN (1, 10))",
      "CREATE TABLE p5 (a INT) PARTITION BY KEY (a) PARTITIONS 2",
      "CREATE TABLE p6 (a INT, d DATE) PARTITION BY RANGE (YEAR(d)) SUBPARTITION BY HASH (a) SUBPARTITIONS 2 "
      "(PARTITION p0 VALUES LESS THAN (2000), PARTITION p1 VALUES LESS THAN MAXVALUE)"}},
    {"keys and columns of the server's own tables",
     {"CREATE TABLE k1 (a INT NOT NULL, b VARCHAR(40), KEY (a), KEY kb (b(10) DESC, a), UNIQUE (a, b), "
      "UNIQUE INDEX (b), PRIMARY KEY /* id */ (a) USING BTREE) ENGINE InnoDB DEFAULT CHARSET utf8mb4 COMMENT 'keys'",
      "CREATE TABLE k2 (a INT, b INT REFERENCES u (x) ON DELETE CASCADE, c INT NOT NULL REFERENCES u, "
      "CONSTRAINT c1 UNIQUE KEY uk (a), CONSTRAINT fk1 FOREIGN KEY fkb (b) REFERENCES u (x) ON DELETE SET NULL "
      "ON UPDATE NO ACTION) ENGINE=Aria",
      "CREATE TABLE k3 (Host CHAR(60) BINARY DEFAULT '' NOT NULL, n INT DEFAULT -1 NOT NULL, "
      "ts TIMESTAMP DEFAULT CURRENT_TIMESTAMP NOT NULL, "
      "ts2 TIMESTAMP NOT NULL DEFAULT current_timestamp() ON UPDATE current_timestamp(), "
      "type ENUM ('a', 'b') COLLATE utf8mb3_general_ci NOT NULL, body LONGBLOB, comment TEXT, Timestamp TIMESTAMP NULL, "
      "x BIGINT SIGNED, PRIMARY KEY (Host, type)) engine=Aria transactional=1 PAGE_CHECKSUM=1 CHARACTER SET utf8mb3 "
      "COLLATE utf8mb3_bin",
      "CREATE TABLE k4 (a INT) ENGINE=InnoDB WITH SYSTEM VERSIONING",
      "CREATE TABLE k5 (a INT, b INT) PARTITION BY RANGE COLUMNS (a, b) (PARTITION p0 VALUES LESS THAN (10, MAXVALUE), "
      "PARTITION p1 VALUES LESS THAN (20, 5), PARTITION p2 VALUES LESS THAN (MAXVALUE, MAXVALUE))",
      "CREATE TABLE k7 IGNORE SELECT a FROM t", "CREATE TABLE k8 REPLACE AS SELECT a FROM t"}},
    {"indexes, table maintenance and ALTER TABLE's other clauses",
     {"CREATE INDEX IF NOT EXISTS ic ON t (c) ALGORITHM=INPLACE LOCK=NONE",
      "CREATE UNIQUE INDEX ib ON t (b(10), c DESC) COMMENT 'x'", "ALTER TABLE t DISABLE KEYS",
      "ALTER TABLE t ENABLE KEYS, ALGORITHM=COPY", "ALTER TABLE t ADD COLUMN (d INT, e VARCHAR(3) NOT NULL)",
      "ALTER TABLE t ADD IF NOT EXISTS f INT FIRST, ADD INDEX IF NOT EXISTS id (d), ADD UNIQUE (e), ADD KEY (f)",
      "ALTER TABLE t DROP INDEX IF EXISTS id, DROP IF EXISTS f, MODIFY d INT AFTER e", "ALTER TABLE t ORDER BY a, b",
      "ALTER IGNORE TABLE t ADD KEY kg (g)", "ALTER ONLINE TABLE t ADD h INT", "ALTER TABLE IF EXISTS t DROP h",
      "ALTER TABLE k6 REMOVE PARTITIONING", "ALTER TABLE k6 PARTITION BY HASH (a) PARTITIONS 2",
      "ALTER TABLE k6 REBUILD PARTITION p0", "ALTER TABLE k6 TRUNCATE PARTITION p1",
      "ALTER TABLE k5 DROP PARTITION p0, p1", "ALTER TABLE k1 DISCARD TABLESPACE",
      "ALTER TABLE k2 DROP FOREIGN KEY IF EXISTS fk1",
      "ANALYZE TABLE t, u PERSISTENT FOR COLUMNS (a) INDEXES (PRIMARY)", "ANALYZE LOCAL TABLE t",
      "CHECK TABLE t EXTENDED", "CHECK TABLE t FOR UPGRADE", "ALTER TABLE tt CHARACTER SET utf8mb4",
      "ALTER TABLE tt DEFAULT CHARSET utf8mb4, COLLATE utf8mb4_bin",
      "ALTER TABLE tt DEFAULT CHARACTER SET utf8mb4, DEFAULT COLLATE utf8mb4_bin",
      "ALTER TABLE tt DROP CONSTRAINT IF EXISTS c", "DROP INDEX IF EXISTS i ON tt",
      "ALTER TABLE tt ENGINE=InnoDB AUTO_INCREMENT=5", "ALTER TABLE tt ENGINE=InnoDB COMMENT 'x', ADD c INT",
      "CREATE TABLE t9 (a INT, INDEX i USING BTREE (a), UNIQUE KEY u USING HASH (a))",
      "CREATE INDEX i2 USING BTREE ON t9 (a)"}},
    {"views",
     {"CREATE ALGORITHM=UNDEFINED DEFINER=`root`@`localhost` SQL SECURITY DEFINER VIEW `v` AS select `t`.`a` AS `a` from `t`",
      "CREATE OR REPLACE ALGORITHM=MERGE VIEW v2 AS SELECT a FROM t WITH CASCADED CHECK OPTION",
      "ALTER VIEW v AS SELECT a, b FROM t", "ALTER DEFINER=CURRENT_USER SQL SECURITY INVOKER VIEW v AS SELECT 1",
      "CREATE VIEW IF NOT EXISTS v1 AS SELECT a FROM t",
      "CREATE ALGORITHM=TEMPTABLE SQL SECURITY INVOKER VIEW v3 AS (SELECT a FROM t) UNION ALL (SELECT 1) ORDER BY a",
      "CREATE DEFINER='root'@'localhost' SQL SECURITY DEFINER VIEW IF NOT EXISTS v2 AS SELECT a FROM t"}},
    {"sequences",
     {"CREATE SEQUENCE s1", "CREATE SEQUENCE s2 INCREMENT BY 2 MINVALUE 1 MAXVALUE 100 CACHE 10 CYCLE",
      "CREATE SEQUENCE IF NOT EXISTS s3 START WITH 5 INCREMENT 1",
      "CREATE SEQUENCE `s4` start with 1 minvalue 1 maxvalue 9223372036854775806 increment by 1 cache 1000 nocycle ENGINE=InnoDB",
      "DROP SEQUENCE IF EXISTS s1"}},
    {"procedures",
     {"CREATE PROCEDURE p() SELECT 1",
      "CREATE PROCEDURE p8() BEGIN WITH RECURSIVE c (n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM c WHERE n < 3) "
      "SELECT n FROM c; WHILE @i < 3 DO SET @i = @i + 1; END WHILE; END",
      "CREATE PROCEDURE p(IN a INT, OUT b VARCHAR(20), INOUT c DECIMAL(10, 2)) BEGIN SET b = 'x'; SET c = c + a; END",
      "CREATE DEFINER=`root`@`localhost` PROCEDURE `p2`(a INT UNSIGNED, b BIGINT(20))\n"
      "    READS SQL DATA\n    COMMENT 'two'\nBEGIN\n  SELECT a, b;\nEND",
      "CREATE OR REPLACE PROCEDURE p3() NOT DETERMINISTIC MODIFIES SQL DATA SQL SECURITY INVOKER "
      "BEGIN DECLARE done INT DEFAULT FALSE; DECLARE x, y INT; DECLARE c CURSOR FOR SELECT id FROM t; "
      "DECLARE CONTINUE HANDLER FOR NOT FOUND SET done = TRUE; OPEN c; "
      "read_loop: LOOP FETCH c INTO x; IF done THEN LEAVE read_loop; END IF; END LOOP; CLOSE c; END",
      "CREATE PROCEDURE p4(n INT) BEGIN DECLARE i INT DEFAULT 0; WHILE i < n DO SET i = i + 1; END WHILE; "
      "REPEAT SET i = i - 1; UNTIL i <= 0 END REPEAT; lbl: WHILE i < 3 DO SET i = i + 1; ITERATE lbl; END WHILE lbl; END",
      "CREATE PROCEDURE p5(a INT) BEGIN IF a > 0 THEN SELECT 'pos'; ELSEIF a < 0 THEN SELECT 'neg'; ELSE SELECT 'zero'; END IF; "
      "CASE a WHEN 1 THEN SELECT 'one'; WHEN 2 THEN SELECT 'two'; ELSE SET @z = 0; END CASE; "
      "CASE WHEN a > 10 THEN SET @big = 1; END CASE; END",
      "CREATE PROCEDURE p6() BEGIN DECLARE dup CONDITION FOR SQLSTATE '23000'; "
      "DECLARE EXIT HANDLER FOR dup, SQLEXCEPTION BEGIN ROLLBACK; RESIGNAL; END; "
      "DECLARE CONTINUE HANDLER FOR 1062 SET @x = 1; "
      "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'bad', MYSQL_ERRNO = 1001; RESIGNAL SET MESSAGE_TEXT = 'x'; END",
      "CREATE PROCEDURE p7() outer_block: BEGIN DECLARE n INT; SELECT COUNT(*) INTO n FROM t; "
      "inner_block: BEGIN LEAVE outer_block; END inner_block; END outer_block",
      "CREATE PROCEDURE p8() BEGIN IF NOT EXISTS (SELECT 1 FROM t WHERE a = 1) THEN START TRANSACTION; "
      "FETCH NEXT FROM c INTO x; FETCH FROM c INTO y; COMMIT; END IF; END",
      "ALTER PROCEDURE p COMMENT 'x' SQL SECURITY INVOKER", "DROP PROCEDURE IF EXISTS p"}},
    {"functions",
     {"CREATE FUNCTION f(a INT) RETURNS INT DETERMINISTIC RETURN a * 2",
      "CREATE DEFINER=`root`@`localhost` FUNCTION `f2`(`s` varchar(20)) RETURNS varchar(40) CHARSET utf8mb4 COLLATE utf8mb4_general_ci\n"
      "    DETERMINISTIC\nBEGIN\n  DECLARE r VARCHAR(40) DEFAULT '';\n  SET r = CONCAT(s, s);\n  RETURN r;\nEND",
      "CREATE FUNCTION IF NOT EXISTS f3() RETURNS DOUBLE NO SQL RETURN 1.5",
      "CREATE FUNCTION f4(x DECIMAL(10, 2)) RETURNS DECIMAL(10, 2) BEGIN RETURN x; END",
      "CREATE FUNCTION f5() RETURNS INT READS SQL DATA RETURN (SELECT COUNT(*) FROM t)",
      "SELECT REPEAT('ab', 3)", "DROP FUNCTION IF EXISTS f"}},
    {"triggers",
     {"CREATE TRIGGER tr1 BEFORE INSERT ON t FOR EACH ROW SET NEW.a = 1",
      "CREATE TRIGGER tr2 AFTER UPDATE ON t FOR EACH ROW BEGIN IF NEW.a <> OLD.a THEN INSERT INTO u (id) VALUES (NEW.id); END IF; END",
      "CREATE DEFINER=`root`@`localhost` TRIGGER `tr3` BEFORE DELETE ON `t` FOR EACH ROW BEGIN\n  DELETE FROM u WHERE t_id = OLD.id;\nEND",
      "CREATE DEFINER=CURRENT_USER TRIGGER tr4 AFTER INSERT ON t FOR EACH ROW FOLLOWS tr1 UPDATE u SET x = x + 1",
      "CREATE TRIGGER IF NOT EXISTS tr5 BEFORE UPDATE ON t FOR EACH ROW SET NEW.b = NOW()",
      "DROP TRIGGER IF EXISTS tr1"}},
    {"events",
     {"CREATE EVENT e1 ON SCHEDULE EVERY 1 HOUR DO DELETE FROM t WHERE a < 0",
      "CREATE DEFINER=`root`@`localhost` EVENT `e2` ON SCHEDULE EVERY 1 DAY STARTS '2026-12-17 05:00:00' "
      "ON COMPLETION NOT PRESERVE ENABLE COMMENT 'daily' DO BEGIN INSERT INTO t (a) VALUES (1); END",
      "CREATE EVENT IF NOT EXISTS e3 ON SCHEDULE AT CURRENT_TIMESTAMP + INTERVAL 1 HOUR DO CALL p()",
      "ALTER EVENT e1 ON SCHEDULE EVERY 2 HOUR DO SELECT 1", "DROP EVENT IF EXISTS e1"}},
};

} // namespace

// Crosses the statements of kFamilies with the option sets of mysqlOptionSets(), so a new entry in
// the table is checked under all the sets with no further code. No expected text is compared here:
// a change that moves a line break or an indent can pass this test and still fail Layouts below,
// which pins exact text for a few statements.
TEST(LayoutMySQLDDL, EveryFamilyFormatsKeepsItsTokensAndIsStable)
{
    for (const Family& family : kFamilies) {
        for (const char* statement : family.statements) {
            // The innermost loop is over option sets, so one statement meets them one after
            // another and failures of the same statement stand together in the log. An entry gives
            // a label and a callable that sets the formatter's flags.
            for (const auto& [name, options] : mysqlOptionSets()) {
                // The trace lasts until the end of this pass of the loop and is attached to
                // failures raised inside the helper called below, whose own position would not
                // tell which of the many combinations broke. Starting the sum with std::string
                // makes + join text, as two plain character pointers cannot be added.
                SCOPED_TRACE(std::string(family.name) + " / " + name + ": " + statement);
                expectFormatsKeepsTokensAndIsStable(QString::fromUtf8(statement), options);
            }
        }
    }
}

// Pins exact output where the family checks are blind: text that keeps its tokens and formats to
// itself again could still be indented badly. In the trigger case, for example, the timing, FOR
// EACH ROW and the SET body must each start a line of their own, three blanks in from the heading.
// A deliberate change of layout rules therefore means changing the expected strings here.
TEST(LayoutMySQLDDL, Layouts)
{
    // An entry holds a title, the flags to set, the input and the expected text, in which "|"
    // stands for a line break and the blanks after it are the indent. Empty braces mean that no
    // flag is switched on; the stacked arguments case sets one. Letter case is part of the
    // expectation: create becomes CREATE, while definer, deterministic, leave and sqlstate stay as
    // typed. So is spacing: "x * 2" comes out as "x*2", but "x + 1" keeps its blanks.
    const Golden cases[] = {
        {"a routine's heading on its line, its body as a block", {},
         "create definer=`root`@`localhost` procedure p(in a int, out b varchar(20)) reads sql data comment 'x' "
         "begin declare i int default 0; set b = 'x'; end",
         "CREATE definer=`root`@`localhost` PROCEDURE p(IN a INT,|   OUT b VARCHAR(20)) reads sql data COMMENT 'x'|BEGIN|   DECLARE i INT DEFAULT 0;|   SET b = 'x';|END"},
        {"stacked arguments as the other dialect's", [](TPLSQLFormatter& f) { f.setArgsStacked(true); },
         "create procedure p(in a int, out b varchar(20)) begin set b = 'x'; end",
         "CREATE PROCEDURE p(|   IN a INT|   ,OUT b VARCHAR(20)|)|BEGIN|   SET b = 'x';|END"},
        {"loops, labels and handlers", {},
         "create procedure p() begin declare c cursor for select a from t; "
         "declare continue handler for not found set done = 1; "
         "l: loop fetch c into x; if done then leave l; elseif x > 1 then iterate l; end if; end loop l; "
         "while x > 0 do set x = x - 1; end while; repeat set x = x + 1; until x > 9 end repeat; end",
         "CREATE PROCEDURE p()|BEGIN|   DECLARE c CURSOR FOR|      SELECT a|        FROM t;|   DECLARE continue handler FOR NOT FOUND|      SET done = 1;|   l: LOOP|      FETCH c|       INTO x;|      IF done THEN|         leave l;|      ELSEIF x > 1 THEN|         iterate l;|      END IF;|   END LOOP l;|   WHILE x > 0 do|      SET x = x - 1;|   END WHILE;|   REPEAT|      SET x = x + 1;|   UNTIL x > 9|   END REPEAT;|END"},
        {"CASE statement and SIGNAL", {},
         "create procedure p(a int) begin case a when 1 then select 1; else signal sqlstate '45000' set message_text = 'no'; end case; end",
         "CREATE PROCEDURE p(a INT)|BEGIN|   CASE a|      WHEN 1 THEN|         SELECT 1;|      ELSE|         signal sqlstate '45000' SET message_text = 'no';|   END CASE;|END"},
        {"a function with RETURNS and a one-statement body", {},
         "create function f(x int) returns int deterministic return x * 2",
         "CREATE FUNCTION f(x INT) returns INT deterministic|   RETURN x*2"},
        {"a trigger with its timing under its heading", {},
         "create definer=`root`@`localhost` trigger tr before insert on t for each row set new.a = 1",
         "CREATE definer=`root`@`localhost` TRIGGER tr|   BEFORE INSERT ON t|   FOR EACH ROW|   SET new.a = 1"},
        {"an event: its schedule indented under its heading, the body below", {},
         "create event e on schedule every 1 day starts '2030-01-01 00:00:00' do begin delete from u where x < 0; end",
         "CREATE event e|   ON schedule every 1 day starts '2030-01-01 00:00:00' do|BEGIN|   DELETE|     FROM u|    WHERE x < 0;|END"},
        {"partitions under the table, one definition a line", {},
         "create table t (a int) engine=InnoDB partition by range (a) (partition p0 values less than (10), partition p1 values less than maxvalue)",
         "CREATE TABLE t (|   a INT|) engine=InnoDB|partition BY range (a)|( partition p0 VALUES less than (10)|  ,partition p1 VALUES less than MAXVALUE)"},
        {"databases, accounts, views and sequences on one line", {},
         "create database if not exists d default character set utf8mb4; create user 'u'@'%' identified by 'pw'; "
         "create algorithm=merge sql security invoker view v as select a from t; create sequence s increment by 2 cache 10",
         "CREATE DATABASE IF NOT EXISTS d DEFAULT CHARACTER SET utf8mb4;|CREATE USER 'u'@'%' identified BY 'pw';|CREATE algorithm=merge sql security invoker VIEW v AS|   SELECT a|     FROM t;|CREATE SEQUENCE s INCREMENT BY 2 CACHE 10"},
        {"MySQL's key forms and options without \"=\" as the other keys and options", {},
         "create table t (id int default -1 not null, type enum('a') not null, key (id), unique (id, type), "
         "constraint c unique key u (type(2) desc) using btree, x int references u on delete cascade) "
         "engine InnoDB comment 'x' with system versioning",
         "CREATE TABLE t (|   id INT DEFAULT -1 NOT NULL|   ,type enum('a') NOT NULL|   ,KEY (id)|   ,UNIQUE ( id|             ,type|           )|"
         "   ,CONSTRAINT c UNIQUE KEY u (type(2) DESC) USING btree|   ,x INT REFERENCES u ON DELETE cascade|) engine InnoDB COMMENT 'x' WITH system versioning"},
        {"an account's options after it in a row; 'name'@host stays one word", {},
         "create user 'u'@localhost identified via mysql_native_password using password('x') or unix_socket "
         "require ssl with max_user_connections 2 password expire never account lock",
         "CREATE USER 'u'@localhost identified via mysql_native_password USING password('x')|   OR unix_socket "
         "require ssl WITH max_user_connections 2 password expire never|   account LOCK"},
        {"lines starting with \"--\" before a statement are comments, as the client reads them", {},
         "create database d;\n\n--- Fill the table, if it didn't exist\n---x\ninsert into t values (1)",
         "CREATE DATABASE d;|--- Fill the table, if it didn't exist|---x|INSERT|  INTO t|VALUES (1)"},
        {"ALTER TABLE's other changes", {},
         "alter table t change a b int unsigned not null, alter d set default 5, comment='x'",
         "ALTER TABLE t CHANGE a b INT unsigned NOT NULL, ALTER d SET DEFAULT 5, COMMENT='x'"},
    };
    // The entries do not depend on each other, so a new layout needs just one more entry in the
    // array above.
    for (const Golden& g : cases)
        checkGolden(g);
}

// The server's own script of its system tables: every CREATE statement in it formats (what is
// left unformatted there is a query or session form).
TEST(LayoutMySQLDDL, ServerSystemTablesScript)
{
    // An absolute path of the installed server package, not a fixture of the source tree. The
    // text, and so the number of statements in it, depends on the package installed on the
    // machine, which is why the checks below use a lower bound and a pattern instead of a full
    // expected text.
    QFile file(QStringLiteral("/usr/share/mysql/mysql_system_tables.sql"));
    // A machine without the script fails here instead of skipping the test. The assertion also
    // ends the test at once, since an unopened file would give an empty source and the checks
    // after it would say nothing about the formatter.
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << "the mariadb-server package's scripts are installed";
    const QString source = QString::fromUtf8(file.readAll());
    // The formatter is driven directly here because the test needs two results from the same run:
    // the text and the list of lines left unformatted. The format() helper used elsewhere hands
    // back the text and a single error line, which is too little for a script where some
    // statements may stay unformatted.
    TPLSQLFormatter formatter;
    // The options come from the XML configuration in the source tree's resources, so the script is
    // laid out with those settings and not with every flag off. The macro has to expand to a
    // string literal, because it is joined with the rest of the path at compile time.
    formatter.setAttributes(QStringLiteral(TESSALY_SOURCE_RESOURCES "/formatter/conf-formatter.xml"));
    formatter.setSource(source);
    const QStringList out = formatter.Formatted().split(QLatin1Char('\n'));
    int creates = 0;
    // Counts lines with CREATE in capitals at the very start, followed by a blank, so an indented
    // CREATE inside a routine's body is left out. The count does not tell formatted statements
    // from unformatted ones; the loop over the reported lines does that.
    for (const QString& line : out)
        creates += line.startsWith(QLatin1String("CREATE ")) ? 1 : 0;
    // Guards against an empty success: if the script were read as nothing, or its output lost, the
    // loop below could find no unformatted CREATE and pass. The bound is strict, so 20 such lines
    // fail and 21 pass.
    EXPECT_GT(creates, 20);
    // Unformatted lines are allowed in this script; what is tested is which ones they are. The
    // numbers refer to the formatted text, not to the source, so they are looked up in the split
    // output.
    for (const qint32 line : formatter.UnformattedLines()) {
        // Line numbers count from 1, so 0 or the -1 that stands for "no error" elsewhere would
        // index before the list. The two bounds are assertions, which leave the test before at()
        // is reached with a bad index.
        ASSERT_GT(line, 0);
        ASSERT_LE(line, out.size());
        // This match is wider than the count above: leading blanks are trimmed and letter case is
        // ignored, so an unformatted statement is caught even if it stands as "  create table".
        // The message is cut to 120 characters to keep a very long line from flooding the log.
        EXPECT_FALSE(out.at(line - 1).trimmed().startsWith(QLatin1String("CREATE"), Qt::CaseInsensitive))
            << out.at(line - 1).left(120).toStdString();
    }
}

// The server's script of its test database ("--- Fill ..." comment lines among its
// statements) formats whole.
TEST(LayoutMySQLDDL, ServerTestDatabaseScript)
{
    // As with the system tables script, the file belongs to the installed server package, and the
    // test fails where it is missing.
    QFile file(QStringLiteral("/usr/share/mysql/mysql_test_db.sql"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << "the mariadb-server package's scripts are installed";
    TPLSQLFormatter formatter;
    formatter.setAttributes(QStringLiteral(TESSALY_SOURCE_RESOURCES "/formatter/conf-formatter.xml"));
    formatter.setSource(QString::fromUtf8(file.readAll()));
    // The text stays one string here, since no line has to be looked up by its number: the list of
    // unformatted lines must simply be empty.
    const QString out = formatter.Formatted();
    // Stricter than the test of the system tables script, which tolerates unformatted lines that
    // do not begin with CREATE: here a single unformatted line of any kind is a failure.
    EXPECT_TRUE(formatter.UnformattedLines().isEmpty());
    // An empty list of unformatted lines would not show that the comments survived, so one of them
    // is looked for word for word, with its three dashes and its quotes. Read as code, the quotes
    // would begin a quoted token and the dashes would be operators.
    EXPECT_TRUE(out.contains(QLatin1String("--- Fill \"db\" table")));
    // The search is for literal text with single blanks, so the statement must stand on one line
    // with its keywords in capitals; a line break before LIKE would fail it.
    EXPECT_TRUE(out.contains(QLatin1String("CREATE TEMPORARY TABLE tmp_db LIKE db")));
}

// What the server writes (SHOW CREATE of each kind, taken from MariaDB 10.11): each file
// formats as its .out beside it with every flag off, and passes the family checks under every
// option set.
TEST(LayoutMySQLDDL, ServerTextFixtures)
{
    // The files are found at run time, so a new case is added by putting a pair of files in this
    // directory, with no change to the code. Sorting by name keeps the order of the cases the same
    // from run to run.
    const QDir dir(QStringLiteral(TESSALY_FIXTURES "/formatter/ddl"));
    const QStringList names = dir.entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name);
    // entryList() gives an empty list for a missing directory as well as for one without matches.
    // Without this check the loop would run zero times and the test would pass having compared
    // nothing.
    ASSERT_FALSE(names.isEmpty());
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        QFile in(dir.filePath(name));
        // The filter lets through names ending in ".sql", so cutting four characters removes just
        // the extension: "view.sql" becomes "view" and then "view.out".
        QFile expected(dir.filePath(name.chopped(4) + QStringLiteral(".out")));
        ASSERT_TRUE(in.open(QIODevice::ReadOnly));
        // A .sql file without its .out ends the whole test here, so the files after it in name
        // order are not checked in that run.
        ASSERT_TRUE(expected.open(QIODevice::ReadOnly));
        const QString source = QString::fromUtf8(in.readAll());
        // Starts at 0, which is not the value for success, so the check for -1 below passes only
        // if format() has really written its result here.
        qint32 line = 0;
        // Both sides go through lines(), which shows line breaks as "|", so a mismatch prints as
        // one line in the same notation as the expected strings of Layouts. Empty braces leave the
        // flags off, the setting the .out files are written for.
        EXPECT_EQ(lines(format(source, {}, &line)).toStdString(),
                  lines(QString::fromUtf8(expected.readAll())).toStdString());
        EXPECT_EQ(line, -1);
        // The .out file fits one setting only, so the other option sets are held to the general
        // checks instead of an exact text. The trace with the set's name adds to the outer one
        // with the file's name, and a failure shows both.
        for (const auto& [set, options] : mysqlOptionSets()) {
            SCOPED_TRACE(set);
            expectFormatsKeepsTokensAndIsStable(source, options);
        }
    }
}
