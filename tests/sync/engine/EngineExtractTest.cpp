// The comparer driving the script extractors itself: both sides read from script files.
#include "EngineTestSupport.h"
#include "sync/engine/SqlText.h"
#include "sync/engine/parser/MySQLScriptExtract.h"
#include <gtest/gtest.h>

using namespace enginetest;

namespace {
// Drives the structure comparer together with the script extractors and checks what is left in the
// statement list and in the messages sent to OnErrorMessage. Script text goes through one
// extractor per side into its own TDBStructure, and from there through TDBComparer into
// TMySQLExec. The database type is set on both structures before anything is read, and the
// comparer gets its structures, statement list and extractors before ExtractDatabases or
// CompareDatabases runs. A side that could not be read must leave the statement list empty. The
// last test works without the comparer and checks how a database qualifier is cut out of an
// expression.
QString fixture(const char* name)
{
    // TESSALY_FIXTURES is joined to "/sync/" by literal concatenation, so the build has to define
    // it as a quoted string and without a trailing slash.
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
    // Counts the event for the pair of sides: reading master and target together has to fire it
    // once, not once per side.
    int events = 0;
    cmp.OnAfterExtract = [&events](QObject*) { ++events; };
    ASSERT_TRUE(cmp.ExtractDatabases()) << cmp.MsgManager().ErrSummary().toStdString();
    EXPECT_EQ(events, 1);
    cmp.CompareDatabases();
    QStringList lines;
    exec.GetScript(lines, false);
    // The new table comes first, then the altered column, and the foreign key last, with the key
    // checks switched off around it and put back from the saved variable. Empty entries are blank
    // lines, and the final one gives the trailing line break after the join.
    const QStringList expected = {QStringLiteral("USE `shop`;"), QString(), QStringLiteral("/* Create Table... */"),
        QStringLiteral("CREATE TABLE `items`(`id` INTEGER NOT NULL,"), QStringLiteral("`order_id` INTEGER NOT NULL,"),
        QStringLiteral("KEY `order_id`(`order_id`))"), QStringLiteral("ENGINE=InnoDB;"), QString(), QString(), QString(),
        QStringLiteral("ALTER TABLE `orders` MODIFY COLUMN `note` VARCHAR(40) DEFAULT 'it''s';"), QString(),
        QStringLiteral("/* Create Foreign Key... */"),
        QStringLiteral("SET @OLD_FOREIGN_KEY_CHECKS=@@FOREIGN_KEY_CHECKS, FOREIGN_KEY_CHECKS=0;"), QString(),
        QStringLiteral("ALTER TABLE `items` ADD CONSTRAINT `fk_items_order` FOREIGN KEY (`order_id`) REFERENCES "
                       "`orders` (`id`) ON DELETE CASCADE;"),
        QString(), QStringLiteral("SET FOREIGN_KEY_CHECKS=@OLD_FOREIGN_KEY_CHECKS;"), QString()};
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
    // Neither extractor is set here, yet exactly one message is expected, the one about the
    // target, because the whole error list is compared.
    EXPECT_FALSE(cmp.ExtractDatabases());
    EXPECT_EQ(errors, QStringList{QStringLiteral("TDBComparer(DBComparer): property ExtractorTarget not assigned.")});
}

// A side with a parse error is not complete: comparing it must give no statements at all (its
// missing tables would otherwise be dropped or created), and the error names its place.
TEST(EngineExtract, ParseErrorOnEitherSideGivesNoScript)
{
    const QStringList good = {QStringLiteral("CREATE TABLE a (x int);"), QStringLiteral("CREATE TABLE b (y int);")};
    const QStringList bad = {QStringLiteral("CREATE TABLE a (x int);"), QStringLiteral("CREATE TABLE b (y footype);")};
    for (const bool badMaster : {true, false}) {
        SCOPED_TRACE(badMaster ? "master" : "target");
        TDBStructure master, target;
        master.SetDatabaseType(dbMySQL);
        target.SetDatabaseType(dbMySQL);
        TMySQLScriptExtract em, et;
        em.SetDBStructure(&master);
        et.SetDBStructure(&target);
        // With badMaster true the master read must return false and the target read true; the
        // second pass swaps them, so a good side is shown not to hide a bad one.
        EXPECT_EQ(em.ExtractDatabase(badMaster ? bad : good), !badMaster);
        EXPECT_EQ(et.ExtractDatabase(badMaster ? good : bad), badMaster);
        TMySQLExec exec;
        // Puts an entry in the list beforehand, so that a count of 0 further down proves that old
        // content was cleared and not just that nothing was added.
        exec.AddComment(QStringLiteral("/* from an earlier run */"));
        TDBComparer cmp;
        cmp.setObjectName(QStringLiteral("DBComparer"));
        QStringList errors;
        cmp.OnErrorMessage = [&errors](QObject*, const QString& t) { errors << t; };
        cmp.SetCompareObjects(kWizardObjects);
        cmp.SetSQLExec(&exec);
        cmp.SetDBStructureMaster(&master);
        cmp.SetDBStructureTarget(&target);
        cmp.CompareDatabases();
        EXPECT_EQ(exec.StatementsCount(), 0);
        EXPECT_FALSE(exec.IsUpdateScript());
        // Has to be an ASSERT, as the checks after it index errors[0].
        ASSERT_EQ(errors.size(), 1);
        const QString expected = QStringLiteral("TDBComparer(DBComparer): the %1 structure was not read completely, no script is produced: ")
                                     .arg(badMaster ? QStringLiteral("master") : QStringLiteral("target"));
        EXPECT_TRUE(errors[0].startsWith(expected)) << errors[0].toStdString();
        EXPECT_TRUE(errors[0].contains(QStringLiteral("Invalid field-type"))) << errors[0].toStdString();
        EXPECT_TRUE(errors[0].contains(QStringLiteral("(table `b`, column `y`; line 2, column "))) << errors[0].toStdString();
        EXPECT_EQ(cmp.MsgManager().ErrCount(), 1);

        // Read again without the error, the same structures compare normally.
        EXPECT_TRUE((badMaster ? em : et).ExtractDatabase(good));
        // The message of the refused run is removed first, otherwise the check for an empty list
        // would still see it.
        errors.clear();
        cmp.CompareDatabases();
        EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('|')).toStdString();
        EXPECT_FALSE(exec.IsUpdateScript());
    }

    // The comparer reading the script files itself refuses in the same way.
    TDBStructure master, target;
    master.SetDatabaseType(dbMySQL);
    target.SetDatabaseType(dbMySQL);
    TMySQLScriptExtract em, et;
    em.SetScriptFileName(fixture("master.sql"));
    et.SetScriptFileName(fixture("missing-file.sql"));
    TMySQLExec exec;
    TDBComparer cmp;
    QStringList errors;
    cmp.OnErrorMessage = [&errors](QObject*, const QString& t) { errors << t; };
    cmp.SetSQLExec(&exec);
    cmp.SetDBStructureMaster(&master);
    cmp.SetDBStructureTarget(&target);
    cmp.SetExtractorMaster(&em);
    cmp.SetExtractorTarget(&et);
    EXPECT_FALSE(cmp.ExtractDatabases());
    cmp.AllowCompare = true; // even when the caller goes on
    cmp.CompareDatabases();
    EXPECT_EQ(exec.StatementsCount(), 0);
    // Looks at the last message because the failed extraction may already have reported something
    // of its own before the comparison refuses.
    EXPECT_TRUE(errors.last().contains(QStringLiteral("structure was not read completely"))) << errors.join(QLatin1Char('|')).toStdString();
}

TEST(EngineExtract, ADatabaseQualifierIsTakenOffOnlyWhereItNamesTheDatabase)
{
    // Each row gives an expression and what is left once the qualifier `m` is taken off, both in
    // its quoted and its bare form. The row with the backslash checks that an escaped quote does
    // not end the literal, so `m` inside it stays.
    const struct {
        const char* text;
        const char* expected;
    } cases[] = {
        {"nextval(`m`.`s`)", "nextval(`s`)"},
        {"nextval(m.s) + lastval(`m`.`s`)", "nextval(s) + lastval(`s`)"},
        {"select `m`.`t`.`a` from `m`.`t`", "select `t`.`a` from `t`"},
        {"nextval(m. s)", "nextval( s)"}, // blanks may follow the point
        // Literals, other databases, names qualified further left and names that only start
        // with the database's name stay.
        {"concat('`m`.`s`', \"m.s\", 'it''s m.s')", "concat('`m`.`s`', \"m.s\", 'it''s m.s')"},
        {"nextval(`mm`.`s`) + nextval(mm.s) + `x`.`m`.`s` + x.m.s", "nextval(`mm`.`s`) + nextval(mm.s) + `x`.`m`.`s` + x.m.s"},
        {"'a\\'`m`.x' + `m`", "'a\\'`m`.x' + `m`"},
        {"1.5 + m", "1.5 + m"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(sqltext::WithoutDatabase(QString::fromUtf8(c.text), QStringLiteral("m")), QString::fromUtf8(c.expected)) << c.text;
    // The database name is passed unquoted, as a`b, while the text holds it quoted with the
    // backtick doubled; the two must still be recognised as the same name.
    EXPECT_EQ(sqltext::WithoutDatabase(QStringLiteral("nextval(`a``b`.`s`)"), QStringLiteral("a`b")), QStringLiteral("nextval(`s`)"));
}
