// The comparer driving the script extractors itself: both sides read from script files.
#include "EngineTestSupport.h"
#include "sync/engine/parser/MySQLScriptExtract.h"
#include <gtest/gtest.h>

using namespace enginetest;

namespace {
QString fixture(const char* name)
{
    return QStringLiteral(TESSALY_FIXTURES "/sync/") + QLatin1String(name);
}
} // namespace

TEST(EngineExtract, ExtractThenCompareScriptFiles)
{
    TDBStructure master, target;
    master.SetDatabaseType(dbMySQL);
    target.SetDatabaseType(dbMySQL);
    TMySQLScriptExtract em, et;
    em.SetScriptFileName(fixture("master.sql"));
    et.SetScriptFileName(fixture("target.sql"));
    TMySQLExec exec;
    TDBComparer cmp;
    cmp.setObjectName(QStringLiteral("DBComparer"));
    QStringList errors;
    cmp.OnErrorMessage = [&errors](QObject*, const QString& t) { errors << t; };
    cmp.SetCompareObjects(kWizardObjects);
    cmp.SetSQLExec(&exec);
    cmp.SetDBStructureMaster(&master);
    cmp.SetDBStructureTarget(&target);
    cmp.SetExtractorMaster(&em);
    cmp.SetExtractorTarget(&et);
    int events = 0;
    cmp.OnAfterExtract = [&events](QObject*) { ++events; };
    ASSERT_TRUE(cmp.ExtractDatabases()) << cmp.MsgManager().ErrSummary().toStdString();
    EXPECT_EQ(events, 1);
    cmp.CompareDatabases();
    QStringList lines;
    exec.GetScript(lines, false);
    const QStringList expected = {QStringLiteral("USE `shop`;"), QString(), QStringLiteral("/* Create Table... */"),
        QStringLiteral("CREATE TABLE `items`(`id` INTEGER NOT NULL,"), QStringLiteral("`order_id` INTEGER NOT NULL,"),
        QStringLiteral("KEY `order_id`(`order_id`))"), QStringLiteral("ENGINE=InnoDB;"), QString(), QString(), QString(),
        QStringLiteral("ALTER TABLE `orders` MODIFY COLUMN `note` VARCHAR(40) DEFAULT 'it\\'s';"), QString(),
        QStringLiteral("/* Create Foreign Key... */"),
        QStringLiteral("ALTER TABLE `items` ADD CONSTRAINT `fk_items_order` FOREIGN KEY (`order_id`) REFERENCES "
                       "`orders` (`id`) ON DELETE CASCADE;"),
        QString()};
    // the engine stated on the master only is filled in on the target: no ENGINE statement
    EXPECT_EQ(lines.join(QLatin1Char('\n')).toStdString(), expected.join(QLatin1Char('\n')).toStdString());
    EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('|')).toStdString();
}

TEST(EngineExtract, MissingExtractorIsReported)
{
    TDBStructure master, target;
    TDBComparer cmp;
    cmp.setObjectName(QStringLiteral("DBComparer"));
    QStringList errors;
    cmp.OnErrorMessage = [&errors](QObject*, const QString& t) { errors << t; };
    cmp.SetDBStructureMaster(&master);
    cmp.SetDBStructureTarget(&target);
    EXPECT_FALSE(cmp.ExtractDatabases());
    EXPECT_EQ(errors, QStringList{QStringLiteral("TDBComparer(DBComparer): property ExtractorTarget not assigned.")});
}
