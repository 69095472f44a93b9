// The export manager's decisions: object kinds of the type boxes, the backup folder, file
// names made from object names, the User SQL query.
#include "backup/ExportDb.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// Checks the static decision functions of TExportDb with plain values, so no server or connection
// is needed. The tests are mostly tables of input and exact expected output; a change to a rule in
// those functions has to be matched by its row here. Temporary folders serve only where a path
// must really exist.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
QT_END_NAMESPACE

namespace {

// Letters may come in any order, and a box whose letter is absent stays unticked: "TDV" ticks
// table script, table data and view script.
TExportTypeBoxes boxes(const QString& letters)
{
    // T table script, D data, B database, U users, P procedures, V views, G triggers
    TExportTypeBoxes b;
    b.TableScript = letters.contains(QLatin1Char('T'));
    b.TableData = letters.contains(QLatin1Char('D'));
    b.DatabaseScripts = letters.contains(QLatin1Char('B'));
    b.DatabaseUsers = letters.contains(QLatin1Char('U'));
    b.StoredProcedures = letters.contains(QLatin1Char('P'));
    b.ViewScript = letters.contains(QLatin1Char('V'));
    b.Triggers = letters.contains(QLatin1Char('G'));
    return b;
}

} // namespace

TEST(ExportDbUnit, TypeBoxesGiveTheObjectKinds)
{
    const TMyDumpObjects all = TMyDumpObjects(doDatabase) | doUsers | doStoredProcs | doTables | doData | doViews |
        doTriggers;
    // Per-table kinds leave stored procedures out. Triggers depend on the other boxes: "TDVG"
    // gives none in either column, while adding P brings them back for one file only. "BV" keeps
    // the views in one file but gives just the database per table.
    struct Case {
        const char* boxes;
        TMyDumpObjects oneFile;
        TMyDumpObjects perTable;
    } cases[] = {
        {"TDBUPVG", all, all & ~TMyDumpObjects(doStoredProcs)},
        {"TDV", TMyDumpObjects(doTables) | doData | doViews, TMyDumpObjects(doTables) | doData | doViews},
        {"TDVG", TMyDumpObjects(doTables) | doData | doViews, TMyDumpObjects(doTables) | doData | doViews},
        {"TD", TMyDumpObjects(doTables) | doData, TMyDumpObjects(doTables) | doData},
        {"TG", TMyDumpObjects(doTables) | doTriggers, TMyDumpObjects(doTables) | doTriggers},
        {"TDPVG", TMyDumpObjects(doStoredProcs) | doTables | doData | doViews | doTriggers,
         TMyDumpObjects(doTables) | doData | doViews},
        {"PG", TMyDumpObjects(doStoredProcs) | doTriggers, TMyDumpObjects(doTriggers)},
        {"BV", TMyDumpObjects(doDatabase) | doViews, TMyDumpObjects(doDatabase)},
        {"TDP", TMyDumpObjects(doStoredProcs) | doTables | doData, TMyDumpObjects(doTables) | doData},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.boxes);
        EXPECT_EQ(TExportDb::OneFileObjects(boxes(QString::fromLatin1(c.boxes))), c.oneFile);
        EXPECT_EQ(TExportDb::PerTableObjects(boxes(QString::fromLatin1(c.boxes))), c.perTable);
    }
}

// An empty setting gives the default and an existing folder is kept. For a missing folder the last
// character decides: `missing` falls back to /def, while `missing/` is kept and loses its
// separator.
TEST(ExportDbUnit, BackupFolderFallsBackOnlyForAMissingFolderWithoutSeparator)
{
    QTemporaryDir dir;
    EXPECT_EQ(TExportDb::BackupFolder(QString(), QStringLiteral("/def")), QStringLiteral("/def"));
    EXPECT_EQ(TExportDb::BackupFolder(dir.path(), QStringLiteral("/def")), dir.path());
    EXPECT_EQ(TExportDb::BackupFolder(dir.path() + QStringLiteral("/missing"), QStringLiteral("/def")),
              QStringLiteral("/def"));
    EXPECT_EQ(TExportDb::BackupFolder(dir.path() + QStringLiteral("/missing/"), QStringLiteral("/def")),
              dir.path() + QStringLiteral("/missing"));
}

TEST(ExportDbUnit, FileNamesOfObjectNamesStayInsideTheFolder)
{
    QTemporaryDir dir;
    // The results are compared as strings, so symbolic links in the temporary path are resolved
    // first.
    const QString base = QDir(dir.path()).canonicalPath();
    // An escaped character becomes % and two hex digits. Only a leading dot is escaped, so
    // `../../x` turns into %2E. then %2F, the second pair of dots as it is, %2F and x. The percent
    // sign is escaped as well, or the names `a/b` and `a%2Fb` would share one file.
    struct Case {
        QString name;
        QString file;
    } cases[] = {
        {QStringLiteral("t1"), QStringLiteral("t1.sql")},
        {QStringLiteral("../../x"), QStringLiteral("%2E.%2F..%2Fx.sql")},
        {QStringLiteral("a/b\\c"), QStringLiteral("a%2Fb%5Cc.sql")},
        {QStringLiteral(".."), QStringLiteral("%2E..sql")},
        {QStringLiteral("line\nbreak"), QStringLiteral("line%0Abreak.sql")},
        {QStringLiteral("50%"), QStringLiteral("50%25.sql")},
        {QStringLiteral("Übersicht_ß"), QStringLiteral("Übersicht_ß.sql")},
        {QString(), QStringLiteral("%00.sql")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        EXPECT_EQ(TExportDb::SafeFileName(c.name), c.file);
        EXPECT_EQ(TExportDb::FileInFolder(base, c.name), base + QLatin1Char('/') + c.file);
    }
}

// A condition without a value is left out unless its operator needs none, as IS NULL. The first
// condition kept follows WHERE and loses its own AND or OR. Values go in as given, so a text value
// brings its quotes along.
TEST(ExportDbUnit, UserSqlQuery)
{
    using C = TExportDb::Condition;
    // The back quote in the name must come out doubled, or it would end the quoted identifier
    // early.
    const QString t = QStringLiteral("my`t");
    EXPECT_EQ(TExportDb::UserSqlQuery(t, {}), QStringLiteral("SELECT *  from `my``t`"));
    EXPECT_EQ(TExportDb::UserSqlQuery(t, {C{QString(), QStringLiteral("name"), QStringLiteral("LIKE"),
                                            QStringLiteral("'a%'")}}),
              QStringLiteral("SELECT *  from `my``t`\n WHERE `name` LIKE 'a%'"));
    EXPECT_EQ(TExportDb::UserSqlQuery(
                  t, {C{QString(), QStringLiteral("id"), QStringLiteral(">"), QStringLiteral("1")},
                      C{QStringLiteral("OR"), QStringLiteral("n"), QStringLiteral("IS NULL"), QString()},
                      C{QStringLiteral("AND"), QStringLiteral("k"), QStringLiteral("="), QString()}}),
              QStringLiteral("SELECT *  from `my``t`\n WHERE `id` > 1\nOR `n` IS NULL"));
    // The first line left empty: the first filled one opens the WHERE.
    EXPECT_EQ(TExportDb::UserSqlQuery(
                  t, {C{QString(), QString(), QStringLiteral("="), QString()},
                      C{QStringLiteral("AND"), QStringLiteral("c"), QStringLiteral("="), QStringLiteral("1")},
                      C{QStringLiteral("OR"), QStringLiteral("d"), QStringLiteral("<"), QStringLiteral("2")}}),
              QStringLiteral("SELECT *  from `my``t`\n WHERE `c` = 1\nOR `d` < 2"));
}

TEST(ExportDbUnit, TickedKindsWithNothingChosenAreNamed)
{
    const TMyDumpObjects all = TMyDumpObjects(doTables) | doData | doViews | doStoredProcs | doTriggers;
    // The three counts are for tables and views, routines, and triggers. Table script, table data
    // and view script draw on the same list, so they share one message and five ticked kinds give
    // three.
    const QStringList none = TExportDb::UnchosenKinds(all, {0, 0, 0});
    ASSERT_EQ(none.size(), 3);
    EXPECT_TRUE(none.at(0).startsWith(QStringLiteral("\"Table script\", \"Table data\", \"View script\"")));
    EXPECT_TRUE(none.at(1).startsWith(QStringLiteral("\"Stored procedures\"")));
    EXPECT_TRUE(none.at(2).startsWith(QStringLiteral("\"Triggers\"")));
    EXPECT_TRUE(TExportDb::UnchosenKinds(all, {2, 1, 1}).isEmpty());
    EXPECT_TRUE(TExportDb::UnchosenKinds(TMyDumpObjects(doTables), {1, 0, 0}).isEmpty());
    // With counts 2, 0 and 1 only the stored procedures are taken out.
    EXPECT_EQ(TExportDb::WithoutUnchosen(all, {2, 0, 1}), TMyDumpObjects(doTables) | doData | doViews | doTriggers);
}
