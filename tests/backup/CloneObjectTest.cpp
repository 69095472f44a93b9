// Cloning a table in the same database: the CREATE names the clone, its constraints get names
// of their own, the rows come over byte for byte, an existing name is replaced only when asked.
#include "DumpTestSupport.h"
#include "TestEnv.h"

#include "backup/CloneObject.h"
#include "driver/DriverErrors.h"
#include "driver/MyConnection.h"

#include <gtest/gtest.h>

using namespace dumptest;

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
QT_END_NAMESPACE

TEST(CloneObjectUnit, CreateStatementNamesTheCloneOnly)
{
    const QString src = QStringLiteral("CREATE TABLE `child` (\n  `child` int(11) NOT NULL,\n"
                                       "  `p` int(11) DEFAULT 'child',\n  KEY `fk_child` (`p`),\n"
                                       "  CONSTRAINT `fk_child` FOREIGN KEY (`p`) REFERENCES `parent` (`id`),\n"
                                       "  CONSTRAINT `chk``x` CHECK (`p` > 0)\n) ENGINE=InnoDB");
    EXPECT_EQ(TCloneObject::CloneCreateStatement(src, QStringLiteral("d b"), QStringLiteral("copy")),
              QStringLiteral("CREATE TABLE `d b`.`copy` (\n  `child` int(11) NOT NULL,\n"
                             "  `p` int(11) DEFAULT 'child',\n  KEY `fk_child` (`p`),\n"
                             "  CONSTRAINT `copy_fk_child` FOREIGN KEY (`p`) REFERENCES `parent` (`id`),\n"
                             "  CONSTRAINT `copy_chk``x` CHECK (`p` > 0)\n) ENGINE=InnoDB"));
    EXPECT_EQ(TCloneObject::CloneCreateStatement(
                  QStringLiteral("CREATE ALGORITHM=UNDEFINED DEFINER=`u`@`%` SQL SECURITY DEFINER VIEW `v` AS "
                                 "select 1 AS `v`"),
                  QStringLiteral("d"), QStringLiteral("w")),
              QStringLiteral("CREATE ALGORITHM=UNDEFINED DEFINER=`u`@`%` SQL SECURITY DEFINER VIEW `d`.`w` AS "
                             "select 1 AS `v`"));
}

TEST(CloneObjectUnit, NamesAndTextsThatLookLikeConstraintsAreLeftAlone)
{
    // A back-quoted column name and a comment that hold a line break followed by what looks
    // like a constraint element: only the real element is renamed.
    const QString src = QStringLiteral(
        "CREATE TABLE `t` (\n  `a\n  CONSTRAINT `` REFERENCES `` x` int(11) DEFAULT NULL COMMENT 'c\n  CONSTRAINT `k`',\n"
        "  `p` int(11) DEFAULT NULL,\n"
        "  CONSTRAINT `k` FOREIGN KEY (`p`) REFERENCES `t` (`p`)\n) ENGINE=InnoDB");
    EXPECT_EQ(TCloneObject::CloneCreateStatement(src, QStringLiteral("d"), QStringLiteral("u"), QStringLiteral("d"),
                                                 QStringLiteral("t")),
              QStringLiteral(
                  "CREATE TABLE `d`.`u` (\n  `a\n  CONSTRAINT `` REFERENCES `` x` int(11) DEFAULT NULL COMMENT 'c\n  CONSTRAINT `k`',\n"
                  "  `p` int(11) DEFAULT NULL,\n"
                  "  CONSTRAINT `u_k` FOREIGN KEY (`p`) REFERENCES `d`.`u` (`p`)\n) ENGINE=InnoDB"));
}

TEST(CloneObjectServer, ColumnNameWithALineBreakSurvivesTheClone)
{
    TESSALY_REQUIRE_MARIADB();
    const QString db = testenv::uniqueDatabaseName(QStringLiteral("clonenl"));
    clientOk(QString(), QStringLiteral("CREATE DATABASE `%1`").arg(db));
    clientOk(db, QStringLiteral("CREATE TABLE t (id INT PRIMARY KEY, `x\n  CONSTRAINT ``y`` z` INT,"
                                " CONSTRAINT c1 CHECK (id > 0));"));
    auto conn = connect(QString());
    TCloneObject clone(conn.get());
    clone.Clone(db, QStringLiteral("t"), db, QStringLiteral("t2"), false, false);
    EXPECT_EQ(clientOk(db, QStringLiteral("SELECT HEX(COLUMN_NAME) FROM information_schema.COLUMNS WHERE "
                                          "TABLE_SCHEMA = DATABASE() AND TABLE_NAME = 't2' ORDER BY ORDINAL_POSITION")),
              clientOk(db, QStringLiteral("SELECT HEX(COLUMN_NAME) FROM information_schema.COLUMNS WHERE "
                                          "TABLE_SCHEMA = DATABASE() AND TABLE_NAME = 't' ORDER BY ORDINAL_POSITION")));
    EXPECT_EQ(clientOk(db, QStringLiteral("SELECT CONSTRAINT_NAME FROM information_schema.TABLE_CONSTRAINTS "
                                          "WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = 't2' ORDER BY 1")),
              QStringLiteral("PRIMARY\nt2_c1\n"));
    clientOk(QString(), QStringLiteral("DROP DATABASE `%1`").arg(db));
}

TEST(CloneObjectServer, CloneWithForeignKeysInTheSameDatabase)
{
    TESSALY_REQUIRE_MARIADB();
    const QString db = testenv::uniqueDatabaseName(QStringLiteral("clone"));
    clientOk(QString(), QStringLiteral("CREATE DATABASE `%1`").arg(db));
    clientOk(db, QStringLiteral(
                     "CREATE TABLE parent (id INT PRIMARY KEY);"
                     "INSERT INTO parent VALUES (1), (2);"
                     "CREATE TABLE child (id INT PRIMARY KEY, p INT, up INT, b VARBINARY(4), g INT AS (id * 2),"
                     " CONSTRAINT fk_parent FOREIGN KEY (p) REFERENCES parent (id),"
                     " CONSTRAINT fk_self FOREIGN KEY (up) REFERENCES child (id), CONSTRAINT ck CHECK (id > 0));"
                     "INSERT INTO child (id, p, up, b) VALUES (1, 1, NULL, 0x00FF), (2, 2, 1, 0x5C27);"));
    auto conn = connect(QString());
    TCloneObject clone(conn.get());
    clone.Clone(db, QStringLiteral("child"), db, QStringLiteral("child_new"), true, false);
    EXPECT_EQ(clientOk(db, QStringLiteral("SELECT id, p, up, HEX(b), g FROM child_new ORDER BY id")),
              clientOk(db, QStringLiteral("SELECT id, p, up, HEX(b), g FROM child ORDER BY id")));
    EXPECT_EQ(clientOk(db, QStringLiteral("SELECT CONSTRAINT_NAME FROM information_schema.TABLE_CONSTRAINTS "
                                          "WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = 'child_new' "
                                          "ORDER BY 1")),
              QStringLiteral("child_new_ck\nchild_new_fk_parent\nchild_new_fk_self\nPRIMARY\n"));
    // The self-reference now points to the clone, the other to the source's parent.
    EXPECT_EQ(clientOk(db, QStringLiteral("SELECT REFERENCED_TABLE_NAME FROM information_schema.REFERENTIAL_CONSTRAINTS "
                                          "WHERE CONSTRAINT_SCHEMA = DATABASE() AND TABLE_NAME = 'child_new' "
                                          "ORDER BY CONSTRAINT_NAME")),
              QStringLiteral("parent\nchild_new\n"));

    // An existing name: refused unless replacing is confirmed.
    clientOk(db, QStringLiteral("INSERT INTO child_new (id, p) VALUES (3, 1)"));
    EXPECT_THROW(clone.Clone(db, QStringLiteral("child"), db, QStringLiteral("child_new"), true, false),
                 EDatabaseError);
    EXPECT_EQ(clientOk(db, QStringLiteral("SELECT COUNT(*) FROM child_new")), QStringLiteral("3\n"));
    clone.Clone(db, QStringLiteral("child"), db, QStringLiteral("child_new"), false, true);
    EXPECT_EQ(clientOk(db, QStringLiteral("SELECT COUNT(*) FROM child_new")), QStringLiteral("0\n"));
    conn.reset();
    clientOk(QString(), QStringLiteral("DROP DATABASE `%1`").arg(db));
}
