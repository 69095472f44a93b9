// The formatted text of what the server itself writes (SHOW CREATE of tables, views,
// sequences, databases, procedures, functions, triggers and events, and of every table of the
// server's own mysql and sys schemas) still runs, and the server then writes the same again:
// the very text for the objects it rewrites in its own form, the same tokens for the routines
// whose text it keeps as given.

#include "LayoutServerSupport.h"
#include "LayoutSupport.h"

#include "driver/MyQuery.h"
#include "formatter/scanner/TokenCheck.h"

#include <gtest/gtest.h>

#include <memory>

using namespace layouttest;

namespace {

struct ServerCase {
    const char* kind;       ///< the object's kind in SHOW CREATE and DROP
    const char* name;
    const char* create;     ///< how a user writes it
    int column;             ///< the column of SHOW CREATE holding the statement
    bool exact;             ///< the server writes its own form (else it keeps the text given)
};

// Objects over the tables t(id, a, b) and u(id, t_id, x) of the test's database.
const ServerCase kCases[] = {
    {"TABLE", "c1",
     "CREATE TABLE c1 (id INT UNSIGNED NOT NULL AUTO_INCREMENT, a INT DEFAULT 0 NOT NULL, b VARCHAR(20) "
     "CHARACTER SET latin1 COMMENT 'bee', c INT AS (a * 2) VIRTUAL, d INT INVISIBLE, "
     "PRIMARY KEY (id), KEY ab (a, b), CONSTRAINT chk CHECK (a >= 0)) ENGINE=InnoDB COMMENT='the table'",
     1, true},
    {"TABLE", "c2",
     "CREATE TABLE c2 (a INT NOT NULL, d DATE NOT NULL) PARTITION BY RANGE (YEAR(d)) SUBPARTITION BY HASH (a) "
     "SUBPARTITIONS 2 (PARTITION p0 VALUES LESS THAN (2000), PARTITION p1 VALUES LESS THAN MAXVALUE)",
     1, true},
    {"TABLE", "c3", "CREATE TABLE c3 (a INT NOT NULL) PARTITION BY LIST (a) (PARTITION p0 VALUES IN (1, 2), "
                    "PARTITION p1 VALUES IN (3))", 1, true},
    {"TABLE", "c5",
     "CREATE TABLE c5 (a TEXT, b INT, FULLTEXT KEY fa (a), KEY kb (b) USING BTREE COMMENT 'by b', "
     "UNIQUE KEY ub (b) USING HASH) ENGINE=MyISAM", 1, true},
    {"TABLE", "c4", "CREATE TABLE c4 (a INT NOT NULL) PARTITION BY HASH (a) PARTITIONS 3", 1, true},
    {"VIEW", "v1",
     "CREATE ALGORITHM=MERGE SQL SECURITY INVOKER VIEW v1 AS SELECT id, a FROM t WHERE a > 0 WITH CASCADED CHECK OPTION",
     1, true},
    {"VIEW", "v2", "CREATE VIEW v2 AS WITH s AS (SELECT id, a FROM t WHERE a > 0) SELECT id FROM s", 1, true},
    {"VIEW", "v3",
     "CREATE ALGORITHM=TEMPTABLE SQL SECURITY INVOKER VIEW v3 AS (SELECT id, a FROM t) UNION ALL (SELECT 1, 2) ORDER BY a",
     1, true},
    {"TABLE", "c6",
     "CREATE TABLE c6 (id INT, t_id INT, FOREIGN KEY (t_id) REFERENCES t (id) MATCH FULL ON DELETE CASCADE)", 1, true},
    {"SEQUENCE", "s1", "CREATE SEQUENCE s1 START WITH 10 INCREMENT BY 5 MAXVALUE 1000 CACHE 20 CYCLE", 1, true},
    {"PROCEDURE", "p1",
     "CREATE PROCEDURE p1(IN n INT, OUT total BIGINT) READS SQL DATA COMMENT 'sum of a'\n"
     "BEGIN\n  DECLARE done INT DEFAULT FALSE;\n  DECLARE v INT DEFAULT 0;\n"
     "  DECLARE cur CURSOR FOR SELECT a FROM t WHERE id <= n;\n"
     "  DECLARE CONTINUE HANDLER FOR NOT FOUND SET done = TRUE;\n  SET total = 0;\n  OPEN cur;\n"
     "  read_loop: LOOP\n    FETCH cur INTO v;\n    IF done THEN\n      LEAVE read_loop;\n    END IF;\n"
     "    SET total = total + v;\n  END LOOP;\n  CLOSE cur;\nEND",
     2, false},
    {"PROCEDURE", "p2",
     "CREATE PROCEDURE p2(a INT)\nBEGIN\n  DECLARE i INT DEFAULT 0;\n  DECLARE dup CONDITION FOR SQLSTATE '23000';\n"
     "  DECLARE EXIT HANDLER FOR dup BEGIN ROLLBACK; RESIGNAL; END;\n  WHILE i < a DO SET i = i + 1; END WHILE;\n"
     "  REPEAT SET i = i - 1; UNTIL i <= 0 END REPEAT;\n"
     "  IF a > 10 THEN SELECT 'big'; ELSEIF a > 0 THEN SELECT 'small';\n"
     "  ELSE SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'negative'; END IF;\n"
     "  CASE a WHEN 1 THEN SELECT 'one'; ELSE SELECT 'other'; END CASE;\nEND",
     2, false},
    {"FUNCTION", "f1",
     "CREATE FUNCTION f1(s VARCHAR(20)) RETURNS VARCHAR(40) CHARSET utf8mb4 DETERMINISTIC\n"
     "BEGIN\n  DECLARE r VARCHAR(40) DEFAULT '';\n  SET r = CONCAT(s, '-', s);\n  RETURN r;\nEND",
     2, false},
    {"FUNCTION", "f2", "CREATE FUNCTION f2(x INT) RETURNS INT DETERMINISTIC RETURN x * 2", 2, false},
    {"TRIGGER", "tr1", "CREATE TRIGGER tr1 BEFORE INSERT ON t FOR EACH ROW SET NEW.a = NEW.a + 1", 2, false},
    {"TRIGGER", "tr2",
     "CREATE TRIGGER tr2 AFTER UPDATE ON t FOR EACH ROW\nBEGIN\n  IF NEW.a <> OLD.a THEN\n"
     "    UPDATE u SET x = NEW.a WHERE t_id = NEW.id;\n  END IF;\nEND",
     2, false},
    {"EVENT", "e1",
     "CREATE EVENT e1 ON SCHEDULE EVERY 1 DAY STARTS '2030-01-01 00:00:00' ON COMPLETION PRESERVE DISABLE "
     "COMMENT 'nightly' DO DELETE FROM u WHERE x < 0",
     3, false},
    {"EVENT", "e2",
     "CREATE EVENT e2 ON SCHEDULE AT '2030-01-01 00:00:00' + INTERVAL 1 HOUR DISABLE DO BEGIN "
     "INSERT INTO u (id, x) VALUES (100, 1); END",
     3, false},
};

class LayoutMySQLDDLServer : public ServerFixture {
protected:
    void SetUp() override
    {
        TESSALY_REQUIRE_MARIADB();
        openDatabase(QStringLiteral("fmtddl"));
        exec(QStringLiteral("CREATE TABLE t (id INT PRIMARY KEY, a INT, b INT)"));
        exec(QStringLiteral("CREATE TABLE u (id INT PRIMARY KEY, t_id INT, x INT)"));
    }

    QStringList column(const QString& sql)
    {
        TMyQuery q(conn.get());
        q.SetParamCheck(false);
        q.SetSQL(sql);
        q.Open();
        QStringList values;
        for (; !q.Eof(); q.Next())
            values.append(q.Fields()[0].AsString());
        q.Close();
        return values;
    }

    /// One field of the first row of a query.
    QString cell(const QString& sql, int field)
    {
        TMyQuery q(conn.get());
        q.SetParamCheck(false);
        q.SetSQL(sql);
        q.Open();
        const QString text = q.Fields()[field].AsString();
        q.Close();
        return text;
    }

    QString showCreateTable(const QString& qualified)
    {
        return cell(QStringLiteral("SHOW CREATE TABLE %1").arg(qualified), 1);
    }

    QString showCreate(const ServerCase& c)
    {
        return cell(QStringLiteral("SHOW CREATE %1 `%2`").arg(QLatin1String(c.kind), QLatin1String(c.name)), c.column);
    }
};

} // namespace

TEST_F(LayoutMySQLDDLServer, FormattedServerTextRunsAndTheServerWritesItAgain)
{
    for (const ServerCase& c : kCases) {
        exec(QString::fromUtf8(c.create));
        const QString original = showCreate(c);
        const QString drop = QStringLiteral("DROP %1 `%2`").arg(QLatin1String(c.kind), QLatin1String(c.name));
        for (const auto& [name, options] : mysqlOptionSets()) {
            SCOPED_TRACE(std::string(c.name) + " / " + name + ": " + original.toStdString());
            qint32 line = 0;
            const QString formatted = format(original, options, &line);
            ASSERT_EQ(line, -1);
            if (!recreate(drop, formatted, original))
                continue;
            const QString again = showCreate(c);
            if (c.exact) {
                EXPECT_EQ(again.toStdString(), original.toStdString()) << formatted.toStdString();
            } else {
                qint32 at = 0;
                QString reason;
                EXPECT_TRUE(YTokenCheck::same(original, again, &at, &reason))
                    << reason.toStdString() << "\n" << again.toStdString();
            }
        }
        exec(drop);
    }
}

// Every table of the server's own schemas: its SHOW CREATE TABLE formats under each option
// set, the formatted text creates the same table in the test's database, and the server
// writes it back as it wrote the original.
TEST_F(LayoutMySQLDDLServer, TheServersOwnTablesFormatAndAreCreatedAgain)
{
    const QStringList tables = column(QStringLiteral(
        "SELECT CONCAT('`', table_schema, '`.`', REPLACE(table_name, '`', '``'), '`') FROM information_schema.tables "
        "WHERE table_schema IN ('mysql', 'sys') AND table_type = 'BASE TABLE' ORDER BY 1"));
    ASSERT_GT(tables.size(), 20);
    for (const QString& qualified : tables) {
        const QString original = showCreateTable(qualified);
        const QString name = qualified.section(QLatin1Char('.'), 1);
        for (const auto& [set, options] : mysqlOptionSets()) {
            SCOPED_TRACE(qualified.toStdString() + " / " + set + ": " + original.toStdString());
            qint32 line = 0;
            const QString formatted = format(original, options, &line);
            ASSERT_EQ(line, -1);
            exec(QStringLiteral("DROP TABLE IF EXISTS %1").arg(name));
            try {
                exec(formatted);
            } catch (const std::exception& e) {
                ADD_FAILURE() << "the formatted text fails: " << e.what() << "\n" << formatted.toStdString();
                continue;
            }
            EXPECT_EQ(showCreateTable(name).toStdString(), original.toStdString()) << formatted.toStdString();
        }
        exec(QStringLiteral("DROP TABLE IF EXISTS %1").arg(name));
    }
}
