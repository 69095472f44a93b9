// Statements of administration, accounts, servers, events, sequences and settings in the forms
// the server's own test suite writes them.
// Each family formats with no error line, keeps its tokens and is stable.

#include "LayoutSupport.h"

#include <gtest/gtest.h>

using namespace layouttest;

namespace {

// Administrative statements are run through the formatter here, many of them made of words that
// are keywords in one place and plain names in another. Some carry a second statement, after FOR
// in SET STATEMENT or after DO in an event, and that inner part may be a block with its own
// semicolons. The table holds inputs alone; the tests below it fix the exact text for selected
// forms. Contrasts guard the borders: event is a column in ALTER TABLE t ALTER event, and comment
// is a database name in ALTER DATABASE comment COMMENT.
const Family kFamilies[] = {
    {"packages dropped",
     {"DROP PACKAGE p1", "DROP PACKAGE IF EXISTS db.p1", "DROP PACKAGE BODY p1", "DROP PACKAGE BODY IF EXISTS test2.test2"}},
    {"settings for one statement of any kind",
     {"SET STATEMENT max_statement_time = 180 FOR BACKUP LOCK test.t1",
      "SET STATEMENT standard_compliant_cte = 0 FOR WITH RECURSIVE a (id) AS (SELECT 1 UNION SELECT id + 1 FROM a WHERE id < 3) SELECT * FROM a",
      "SET STATEMENT max_statement_time = 900 FOR UNLOCK TABLES", "SET STATEMENT a = 0 FOR DO 1",
      "SET STATEMENT binlog_format = ROW FOR EXECUTE stmt1", "SET STATEMENT sql_mode = 'ansi' FOR PREPARE s FROM 'SELECT 1'",
      "SET STATEMENT timestamp = 7 FOR INSERT t1 (a) VALUES (NULL)", "SET STATEMENT a = 1 FOR SET SESSION binlog_format = ROW",
      "SET STATEMENT sort_buffer_size = 150000, binlog_format = row FOR SELECT *, @@binlog_format FROM t1",
      "SET STATEMENT sql_mode = 'ansi' FOR BEGIN NOT ATOMIC SELECT @@sql_mode; SELECT * FROM t1; END"}},
    {"keywords as the whole value of a setting",
     {"SET GLOBAL delay_key_write = ALL", "SET note_verbosity = all", "SET SESSION binlog_format = ROW",
      "SET @@collation_connection = binary", "SET NAMES utf8, character_set_connection = binary",
      "SET COLLATION_CONNECTION = utf32_general_ci, CHARACTER_SET_CLIENT = binary", "SET @a = BINARY 'x', @b = 1",
      "SET NAMES DEFAULT COLLATE utf8mb4_bin"}},
    {"transactions and roles",
     {"SET TRANSACTION READ ONLY, ISOLATION LEVEL READ COMMITTED", "SET TRANSACTION READ WRITE, ISOLATION LEVEL SERIALIZABLE",
      "COMMIT AND NO CHAIN NO RELEASE", "ROLLBACK AND NO CHAIN NO RELEASE", "SET DEFAULT ROLE test_role",
      "SET DEFAULT ROLE NONE", "SET DEFAULT ROLE r FOR u@localhost"}},
    {"replication and administration, as words in a row",
     {"CHANGE MASTER TO MASTER_USER = 'root', MASTER_PASSWORD = 'x'", "CHANGE MASTER 'm1' TO master_use_gtid = slave_pos",
      "START SLAVE", "START SLAVE sql_thread", "STOP SLAVE io_thread", "START ALL SLAVES", "KILL USER u@'127.0.0.1'",
      "KILL HARD QUERY USER test@localhost", "KILL SOFT CONNECTION USER test2", "KILL QUERY ID @id", "KILL QUERY 3",
      "BACKUP LOCK test.t1", "BACKUP UNLOCK", "ANALYZE TABLES t1, t2", "FLUSH TABLES WITH READ LOCK AND DISABLE CHECKPOINT",
      "START TRANSACTION"}},
    {"servers",
     {"CREATE SERVER IF NOT EXISTS s1 FOREIGN DATA WRAPPER mysql OPTIONS (USER 'root', HOST 'localhost', DATABASE 'test')",
      "CREATE OR REPLACE SERVER s FOREIGN DATA WRAPPER mysql OPTIONS (HOST '', PORT 3306)",
      "CREATE SERVER `s'2` FOREIGN DATA WRAPPER 'my''sql' OPTIONS (HOST 'h2', SOCKET '/tmp/s.sock')",
      "ALTER SERVER s OPTIONS (USER 'u2')", "DROP SERVER s1", "DROP SERVER IF EXISTS ''"}},
    {"events: schedules without a body and bodies after a schedule",
     {"ALTER EVENT e DISABLE", "ALTER EVENT e ENABLE", "ALTER EVENT e ON COMPLETION NOT PRESERVE",
      "ALTER EVENT e RENAME TO e2", "ALTER EVENT e RENAME TO e2 ENABLE", "ALTER EVENT e COMMENT 'new comment'",
      "ALTER EVENT e1 ON SCHEDULE AT '2000-01-02 00:00:00' ON COMPLETION PRESERVE DISABLE",
      "ALTER EVENT e ON SCHEDULE EVERY 1 HOUR STARTS '1999-01-01 00:00:00' ENDS '1999-01-02 00:00:00'",
      "ALTER EVENT e ON SCHEDULE EVERY 1 HOUR DO SELECT 1", "ALTER EVENT e DO SELECT 1",
      "CREATE EVENT e ON SCHEDULE EVERY 15 MINUTE STARTS NOW() ENDS DATE_ADD(NOW(), INTERVAL 5 HOUR) DO BEGIN END",
      "CREATE EVENT e ON SCHEDULE EVERY @step SECOND STARTS FROM_UNIXTIME(@t) DO SELECT f1('<e1>')",
      "ALTER DEFINER=u@localhost EVENT e ON SCHEDULE EVERY 1 HOUR", "ALTER SCHEMA s COMMENT 'x'",
      "CREATE EVENT e ON SCHEDULE EVERY 1 HOUR DO BEGIN ALTER EVENT e ON SCHEDULE EVERY (SELECT 8 FROM dual) HOUR; END",
      "ALTER EVENT e DO BEGIN ALTER EVENT e DISABLE; INSERT INTO t VALUES (1); END",
      "ALTER TABLE t ALTER event SET DEFAULT 1"}},
    {"the current database's options",
     {"ALTER DATABASE COMMENT 'db1 comment' CHARACTER SET 'utf8'", "ALTER DATABASE CHARACTER SET 'latin1'",
      "ALTER DATABASE COMMENT = 'x'", "alter database default character set = latin1",
      "ALTER DATABASE comment COMMENT 'comment comment'", "ALTER DATABASE d CHARACTER SET utf8"}},
    {"accounts, roles and privileges",
     {"CREATE ROLE IF NOT EXISTS role1 WITH ADMIN user1", "CREATE OR REPLACE ROLE r WITH ADMIN 'u'@'%'",
      "GRANT REPLICATION MASTER ADMIN ON *.* TO user1@localhost", "REVOKE REPLICATION SLAVE ADMIN, SUPER ON *.* FROM u@localhost",
      "GRANT READ ONLY ADMIN ON *.* TO u@localhost", "GRANT 'role1' TO 'user1'@'localhost'",
      "GRANT INSERT ON *.* TO CURRENT_USER()", "GRANT INSERT ON *.* TO CURRENT_USER() IDENTIFIED BY 'x'",
      "SET PASSWORD FOR CURRENT_USER() = PASSWORD('x')", "ALTER USER CURRENT_USER()", "SHOW GRANTS FOR CURRENT_USER()",
      "CREATE DEFINER='a @ b'@localhost PROCEDURE p() SELECT 3", "CREATE DEFINER=`u`@localhost VIEW v AS SELECT 1",
      "CREATE USER 'u'@localhost IDENTIFIED BY 'x'", "SHOW CREATE USER 'x''y'@localhost"}},
    {"prepared statements, renames, loads, sequences and SHOW",
     {"EXECUTE IMMEDIATE 'INSERT INTO t1 VALUES (?, ?)' USING IGNORE, DEFAULT", "EXECUTE s USING 1, IGNORE",
      "EXECUTE s USING DEFAULT, @a", "RENAME TABLE IF EXISTS a TO b, c TO d", "RENAME TABLE t1 WAIT 1 TO t2",
      "RENAME TABLE t2 NOWAIT TO t1", "TRUNCATE TABLE t1 WAIT 1", "TRUNCATE TABLE t1 NOWAIT",
      "LOAD XML INFILE 'x.xml' INTO TABLE t1 ROWS IDENTIFIED BY '<row>' (a, @b) SET b = CONCAT('!', @b)",
      "LOAD XML INFILE 'x.xml' INTO TABLE t1 ROWS IDENTIFIED BY '<row>' IGNORE 4 ROWS",
      "LOAD DATA INFILE 'x.txt' INTO TABLE t1 PARTITION (p0, `p10-99`)", "CREATE SEQUENCE s CACHE +1",
      "CREATE SEQUENCE d.s START WITH 100 INCREMENT BY 10 MINVALUE=100 MAXVALUE=1100 CYCLE",
      "SHOW CHARACTER SET LIKE 'latin1%'", "SHOW CHARACTER SET WHERE charset LIKE 'latin1%'"}},
    {"accounts with a host of digits and dots, events that insert with modifiers",
     {"GRANT REPLICATION SLAVE ON *.* TO rpl@127.0.0.1 IDENTIFIED BY 'x'", "DROP USER u1@127.0.0.1, u2@h.example.com",
      "CREATE EVENT e ON SCHEDULE EVERY 2 SECOND DO INSERT IGNORE INTO t (a, b) VALUES (2, 'x')",
      "CREATE EVENT e ON SCHEDULE EVERY 1 SECOND DO INSERT IGNORE INTO t SELECT a FROM u",
      "ALTER EVENT e ON SCHEDULE EVERY 5 SECOND DO INSERT LOW_PRIORITY INTO t VALUES (5)"}},
    {"sequences changed or temporary, rows of a period changed with modifiers",
     {"ALTER SEQUENCE s INCREMENT BY 1 NOCACHE", "ALTER SEQUENCE s MINVALUE=-1 START=-1 RESTART=-1",
      "ALTER SEQUENCE IF EXISTS s RESTART WITH 1", "ALTER SEQUENCE s RESTART", "ALTER SEQUENCE s MAXVALUE = 10000 CACHE=10",
      "CREATE TEMPORARY SEQUENCE s NOCACHE ENGINE=InnoDB",
      "DELETE IGNORE FROM t FOR PORTION OF app FROM '2015-07-07' TO '2020-03-11' WHERE a = 1",
      "UPDATE IGNORE t FOR PORTION OF p FROM '1995-07-06' TO '2009-01-12' SET f = 1"}},
};

} // namespace

// Passing here does not prove a particular layout, as no expected text is stored with the
// statements. Forms whose line breaks or letter case matter need their own comparison, as in the
// tests below.
TEST(LayoutMySQLOtherStatementForms, EveryFamilyFormatsKeepsItsTokensAndIsStable)
{
    // This kFamilies is the file's own table. The expression tests use the same name, and the
    // unnamed namespace around each keeps the two apart when they are linked into one program.
    expectFamilies(kFamilies);
}

// What follows the word decides its case. In a=all a comma ends the value, and in f=row the FOR
// does, so both stay in lower case; in b=binary 'x' an operand follows, so BINARY is raised, as is
// ALL after SELECT. STATEMENT is already in capitals in the input, so this test says nothing about
// its case. The query after FOR starts a line of its own.
TEST(LayoutMySQLOtherStatementForms, AKeywordIsAWordOnlyAsTheWholeValueOfASetting)
{
    // ALL, BINARY and ROW that end a setting's value are its value; elsewhere they keep their
    // meaning (BINARY 'x' casts, ALL of a query, ROW(...) builds a row).
    EXPECT_EQ(lines(format(QStringLiteral("set global a=all,b=binary 'x';\nset STATEMENT f=row for select all a from t")))
                  .toStdString(),
              "SET GLOBAL a = all, b = BINARY 'x';|SET STATEMENT f = row FOR|SELECT ALL a|  FROM t");
}

// The heading ends after the event's name, and three blanks indent the changes. ALTER, ON and NOT
// are raised, while event, completion and preserve stay as typed, so the mixed case in the
// expected text is intended.
TEST(LayoutMySQLOtherStatementForms, AnEventChangedWithoutABodyKeepsTheLayoutOfItsSchedule)
{
    // The heading, then the changes indented on the next line, as CREATE EVENT lays them out.
    EXPECT_EQ(lines(format(QStringLiteral("alter event e on completion not preserve"))).toStdString(),
              "ALTER event e|   ON completion NOT preserve");
    // Two changes in a row, the new name and ENABLE, share the one indented line. The input is in
    // capitals already, so this comparison checks the break and the blanks, not the letter case.
    EXPECT_EQ(lines(format(QStringLiteral("ALTER EVENT e RENAME TO e2 ENABLE"))).toStdString(),
              "ALTER EVENT e|   RENAME TO e2 ENABLE");
    // DATABASE is a keyword whether a name follows or not; ALTER SCHEMA takes the same words
    // and keeps its own layout.
    EXPECT_EQ(lines(format(QStringLiteral("alter database comment 'x';\nalter database comment comment 'y'"))).toStdString(),
              "ALTER DATABASE COMMENT 'x';|ALTER DATABASE comment COMMENT 'y'");
    // The input equals the expected text, so the formatter must leave it alone: COMMENT stays on
    // the heading's line and does not move to an indented one as the changes of an event do.
    EXPECT_EQ(lines(format(QStringLiteral("ALTER SCHEMA s COMMENT 'x'"))).toStdString(), "ALTER SCHEMA s COMMENT 'x'");
}

// The two KILL statements cover a plain name with a quoted host and a name and host both in
// quotes. KILL is raised while hard, query and user stay as typed, because they are treated as
// words in a row. The @ must not be spaced like an operator, which would split the account.
TEST(LayoutMySQLOtherStatementForms, AnAccountAndItsHostStayOneWord)
{
    // A quoted name before an unquoted host, and an account among words in a row: no blank
    // comes between the name, the @ and the host.
    EXPECT_EQ(lines(format(QStringLiteral("kill user u@'h';\nkill hard query user 'u'@'%'"))).toStdString(),
              "KILL user u@'h';|KILL hard query user 'u'@'%'");
    // Only the heading is compared: the expected text is exactly 46 characters long, ending with
    // the view's name, so the layout of the query after it is left open. The number has to change
    // along with the account or the name. The blanks around = in the input must disappear.
    EXPECT_EQ(lines(format(QStringLiteral("create DEFINER = 'no-such-user'@localhost view v as select a from t1")))
                  .toStdString()
                  .substr(0, 46),
              "CREATE DEFINER='no-such-user'@localhost VIEW v");
    // Here host is the name of an option, not part of an account, so it keeps a blank before 'h'.
    // The list stays on one line and gains a blank after its comma; of the words, just CREATE and
    // FOREIGN are raised.
    EXPECT_EQ(lines(format(QStringLiteral("create server s foreign data wrapper mysql options (host 'h',port 3306)")))
                  .toStdString(),
              "CREATE server s FOREIGN data wrapper mysql options (host 'h', port 3306)");
}

// An empty line after FOR would show as two | in a row, so the single one before BEGIN is the
// point of the first comparison. In the second, the semicolons after select 1 and select 2 lie
// inside the block, and the one after end closes the statement. If the script were cut at the
// first of them, SELECT 2 would lose its three blanks of indent and stand as a statement of its
// own, as SELECT 3 rightly does.
TEST(LayoutMySQLOtherStatementForms, SettingsForABlockLeaveNoEmptyLineBeforeIt)
{
    // The block opens the next line as after any other statement's settings.
    EXPECT_EQ(lines(format(QStringLiteral("set STATEMENT a=1 for begin not ATOMIC select 1; end"))).toStdString(),
              "SET STATEMENT a = 1 FOR|BEGIN NOT ATOMIC|   SELECT 1;|END");
    // In a script the ";" inside the block does not cut it.
    EXPECT_EQ(lines(format(QStringLiteral("select 1;\nset STATEMENT a=1 for begin not ATOMIC select 1; select 2; end;\nselect 3")))
                  .toStdString(),
              "SELECT 1;|SET STATEMENT a = 1 FOR|BEGIN NOT ATOMIC|   SELECT 1;|   SELECT 2;|END;|SELECT 3");
}
