// Where a database name qualifies an object of it, and where the same name is a table's (or an
// alias's) before its column: only the first is renamed.
#include "platform/SqlQualifier.h"

#include <gtest/gtest.h>

namespace {

QString toD2(const char* text)
{
    return sqlqualifier::ReplaceDatabase(QString::fromUtf8(text), QStringLiteral("d"), QStringLiteral("`d2`."));
}

} // namespace

TEST(SqlQualifier, ATableNamedLikeItsDatabaseKeepsItsColumns)
{
    const struct {
        const char* text;
        const char* expected;
    } cases[] = {
        // the function body of a database d holding a table d
        {"RETURN (SELECT MAX(d.id) FROM d)", "RETURN (SELECT MAX(d.id) FROM d)"},
        {"RETURN (SELECT MAX(`d`.`id`) FROM `d`)", "RETURN (SELECT MAX(`d`.`id`) FROM `d`)"},
        {"SELECT d.id FROM d.d WHERE d.id > 0", "SELECT d.id FROM `d2`.d WHERE d.id > 0"},
        {"SELECT d.d.id, `d`.`d`.`id`, d.d.* FROM d.d", "SELECT `d2`.d.id, `d2`.`d`.`id`, `d2`.d.* FROM `d2`.d"},
        {"SELECT d.* FROM d", "SELECT d.* FROM d"},
        // an alias named like the database
        {"SELECT d.c FROM t AS d JOIN d.u ON d.c = u.c", "SELECT d.c FROM t AS d JOIN `d2`.u ON d.c = u.c"},
        {"UPDATE d.t SET d.c = 1", "UPDATE `d2`.t SET d.c = 1"},
        {"INSERT INTO d.t (a) VALUES (1) ON DUPLICATE KEY UPDATE d.a = 2",
         "INSERT INTO `d2`.t (a) VALUES (1) ON DUPLICATE KEY UPDATE d.a = 2"},
        // where objects stand
        {"SELECT d.f(1) + d.g (2), EXTRACT(YEAR FROM d.c) FROM d.t, d.u x, d.v",
         "SELECT `d2`.f(1) + `d2`.g (2), EXTRACT(YEAR FROM d.c) FROM `d2`.t, `d2`.u x, `d2`.v"},
        {"select `d`.`t`.`a` AS `a` from (`d`.`t` join `d`.`u` on(`d`.`t`.`a` = `d`.`u`.`a`))",
         "select `d2`.`t`.`a` AS `a` from (`d2`.`t` join `d2`.`u` on(`d2`.`t`.`a` = `d2`.`u`.`a`))"},
        {"CALL d.p; DROP TABLE IF EXISTS d.t; INSERT IGNORE INTO d.t SELECT * FROM d.u",
         "CALL `d2`.p; DROP TABLE IF EXISTS `d2`.t; INSERT IGNORE INTO `d2`.t SELECT * FROM `d2`.u"},
        {"CREATE TRIGGER tr BEFORE INSERT ON d.t FOR EACH ROW SET NEW.a = NEXT VALUE FOR d.s",
         "CREATE TRIGGER tr BEFORE INSERT ON `d2`.t FOR EACH ROW SET NEW.a = NEXT VALUE FOR `d2`.s"},
        {"DEFAULT nextval(d. s), REFERENCES d.t (id) ON DELETE CASCADE",
         "DEFAULT nextval(`d2`. s), REFERENCES `d2`.t (id) ON DELETE CASCADE"},
        {"SELECT REPLACE(d.c, 'a', 'b') FROM x WHERE y IN (SELECT a FROM d.t)",
         "SELECT REPLACE(d.c, 'a', 'b') FROM x WHERE y IN (SELECT a FROM `d2`.t)"},
        // strings and comments are never touched; executable comments are statements
        {"SELECT 'd.t.c', \"d.f()\" FROM d.t -- FROM d.t\n# d.t.c\n/* d.f() */",
         "SELECT 'd.t.c', \"d.f()\" FROM `d2`.t -- FROM d.t\n# d.t.c\n/* d.f() */"},
        {"/*!50003 CREATE*/ /*!50003 PROCEDURE d.p() SELECT * FROM d.t */",
         "/*!50003 CREATE*/ /*!50003 PROCEDURE `d2`.p() SELECT * FROM `d2`.t */"},
        // other databases, names further left, longer names, host names, numbers
        {"SELECT x.d.c, `x`.`d`.c, dd.t.c, root@d.example.com, 1.5 FROM x.d",
         "SELECT x.d.c, `x`.`d`.c, dd.t.c, root@d.example.com, 1.5 FROM x.d"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(toD2(c.text), QString::fromUtf8(c.expected)) << c.text;
}

TEST(SqlQualifier, NamesThatNeedQuotesAreFoundQuoted)
{
    EXPECT_EQ(sqlqualifier::ReplaceDatabase(QStringLiteral("SELECT * FROM `a``b`.t, a``b.t"), QStringLiteral("a`b"),
                                            QString()),
              QStringLiteral("SELECT * FROM t, a``b.t"));
    EXPECT_EQ(sqlqualifier::ReplaceDatabase(QStringLiteral("SELECT `my-db`.t.c FROM `my-db`.t"), QStringLiteral("my-db"),
                                            QStringLiteral("`x`.")),
              QStringLiteral("SELECT `x`.t.c FROM `x`.t"));
}
