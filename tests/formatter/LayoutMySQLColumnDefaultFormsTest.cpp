// Forms of a table's columns that MySQL and MariaDB users write: any value as a column's
// default (a call with arguments, a value in parentheses, CASE, an assignment) followed by the
// column's other attributes, in CREATE [OR REPLACE] TABLE and ALTER TABLE.
// Each family formats with no error line, keeps its tokens and is stable.

#include "LayoutSupport.h"

#include <gtest/gtest.h>

using namespace layouttest;

namespace {

const Family kFamilies[] = {
    {"a call or a value in parentheses as the default, attributes after it",
     {"CREATE TABLE t1 (a INT DEFAULT COALESCE(1) NOT NULL)", "CREATE TABLE t1 (a INT DEFAULT CONCAT('1') NOT NULL)",
      "CREATE TABLE t1 (a VARCHAR(2) DEFAULT CONCAT(_utf8 X'41') NOT NULL)",
      "CREATE TABLE t1 (a VARCHAR(2) DEFAULT COALESCE(0x41) NOT NULL)",
      "create or replace table t1 (param_list int DEFAULT (1+1) NOT NULL)",
      "CREATE TABLE t1 (a INT DEFAULT (1 + 1) NULL COMMENT 'x', b INT)",
      "CREATE TABLE t1 (a INT NOT NULL DEFAULT ABS(-1) COMMENT 'x')"}},
    {"MySQL's calls as the default",
     {"CREATE TABLE t1 (a INT, b DATE DEFAULT CAST(a AS DATE))",
      "CREATE TABLE t1 (a DATE, b INT DEFAULT EXTRACT(YEAR FROM a))",
      "CREATE TABLE t1 (a INT, b INT, c INT DEFAULT IF(a,b,2))",
      "CREATE TABLE t1 (a INT, b INT, c INT DEFAULT CASE WHEN a THEN b ELSE 2 END)",
      "CREATE TABLE t1 (a VARCHAR(10), b VARCHAR(10) DEFAULT LEFT(a,1), c VARCHAR(10) DEFAULT RIGHT(a,1))",
      "CREATE TABLE t1 (a VARCHAR(10), b VARCHAR(10) DEFAULT TRIM(BOTH 'a' FROM a))",
      "CREATE TABLE t1 (a INT, b VARCHAR(10), c VARCHAR(10) DEFAULT REPEAT(b,a))",
      "CREATE TABLE t1 (s VARCHAR(10), p INT, r VARCHAR(10) DEFAULT INSERT(s,p,1,s))",
      "CREATE TABLE t1 (a INT, b VARCHAR(10) DEFAULT CHAR(a))",
      "CREATE TABLE t1 (a DATE, b INT, c DATE DEFAULT DATE_ADD(a, INTERVAL b DAY))",
      "create table t1 (n varchar(100), u varchar(100) default user(), d varchar(100) default database())",
      "CREATE TABLE t1 (a INT DEFAULT @v:=1)",
      "CREATE TABLE t1 (c BLOB DEFAULT COLUMN_CREATE(a, b), v VARCHAR(10) DEFAULT COLUMN_GET(c, 'n' AS CHAR))"}},
    {"the default of a column that ALTER TABLE adds or changes",
     {"alter table t1 add f int default (1+1+1) null, add g int default (1+1+1+1) not null",
      "ALTER TABLE t1 MODIFY a INT DEFAULT COALESCE(b, 1) NOT NULL",
      "ALTER TABLE t1 ADD COLUMN b INT DEFAULT (a + 1), ALTER COLUMN c SET DEFAULT 2",
      "ALTER TABLE mysql.user MODIFY plugin char(64) DEFAULT '' NOT NULL",
      "ALTER TABLE t1 ADD a CHAR(10) DEFAULT \"new\" NOT NULL, MODIFY b INT DEFAULT 0 NOT NULL"}},
    {"national character types",
     {"create table t1 (c national character varying(10))", "CREATE TABLE t1 (c NATIONAL CHARACTER(10), d NATIONAL CHAR VARYING(5))",
      "CREATE TABLE t1 (national INT, c VARCHAR(10) CHARACTER SET utf8)"}},
    {"window as a column's name",
     {"CREATE TABLE door (id INT, window VARCHAR(10))", "SELECT id, window FROM door",
      "SELECT a, SUM(b) OVER w FROM t1 WINDOW w AS (ORDER BY a)",
      "SELECT a, RANK() OVER w1, RANK() OVER w2 FROM t1 WINDOW w1 AS (ORDER BY a), w2 AS (PARTITION BY b)"}},
};

} // namespace

TEST(LayoutMySQLColumnDefaultForms, EveryFamilyFormatsKeepsItsTokensAndIsStable)
{
    expectFamilies(kFamilies);
}

TEST(LayoutMySQLColumnDefaultForms, TheDefaultEndsWhereTheNextAttributeBegins)
{
    // NOT NULL after the value is the column's attribute, not a part of the value.
    const QString plain = lines(format(QStringLiteral("create table t1 (a int default 1 not null)")));
    EXPECT_EQ(lines(format(QStringLiteral("create table t1 (a int default COALESCE(1) not null)"))).toStdString(),
              QString(plain).replace(QLatin1String("DEFAULT 1"), QLatin1String("DEFAULT COALESCE(1)")).toStdString());
}

TEST(LayoutMySQLColumnDefaultForms, DefaultElsewhereKeepsItsOwnReading)
{
    // A table's default character set, COLLATE DEFAULT and DEFAULT(a) among a query's values.
    for (const char* text : {"CREATE TABLE t1 (a INT) DEFAULT CHARSET=latin1",
                             "CREATE TABLE t1 (a CHAR(1) COLLATE DEFAULT)",
                             "CREATE TABLE t2 AS SELECT a, DEFAULT(a) FROM t1",
                             "CREATE TABLE t1 (b DATE CHECK (a LIKE DEFAULT (a)), a DATE DEFAULT (FROM_DAYS('x')))",
                             "CREATE PROCEDURE p() BEGIN DECLARE x INT DEFAULT COALESCE(1, 2); END"}) {
        qint32 line = 0;
        const QString formatted = format(QString::fromUtf8(text), {}, &line);
        EXPECT_EQ(line, -1) << text << "\n" << formatted.toStdString();
    }
}
