// The query builder's filter store ("aqbfilters.vtd") and the rules that turn its rows into
// metadata filters; the builder settings read with their own defaults.
#include "driver/VirtualTable.h"
#include "editor/AQBLogic.h"
#include "editor/MyFilters.h"
#include "platform/AppPaths.h"
#include "platform/RegistryHelpers.h"
#include "querybuilder/MetadataProvider.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Each test gets its own temporary directory, filter table and store, because gtest builds a new
// fixture object for every TEST_F; no row or file carries over. The store is handed the address of
// table, so table is declared before it and is destroyed after it.
class FilterStore : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The tests read columns by index. Going by the calls below, 0 is the schema, 1 the object
        // type, 4 the filter text and 5 the enabled flag, while 2 and 3 hold the last two
        // arguments of addFilter and editfilter. The argument order therefore differs from the
        // column order.
        TMyFilters::SetupTable(table);
        store.SetPatht(dir.path());
        store.SetTableSQL(&table);
    }
    QTemporaryDir dir;
    TVirtualTable table;
    TMyFilters store;
};

} // namespace

TEST_F(FilterStore, AMissingFileIsCreatedEmptyAndRowsSurviveAReload)
{
    ASSERT_FALSE(QFile::exists(store.FilePath()));
    store.LoadFile();
    EXPECT_TRUE(QFile::exists(store.FilePath()));
    EXPECT_EQ(table.RecordCount(), 0);
    EXPECT_TRUE(store.addFilter(QStringLiteral("Current schema"), QStringLiteral("Tables"), QStringLiteral("cust"), 1, 0, 0));
    EXPECT_TRUE(store.addFilter(QStringLiteral("All schemas"), QStringLiteral("Views"), QStringLiteral("v_"), 0, 1, 1));

    // The second table and store share only the directory with the first pair, so both rows must
    // come from the file. Nothing is saved explicitly in between: addFilter has to write the row
    // itself.
    TVirtualTable other;
    TMyFilters::SetupTable(other);
    TMyFilters again;
    again.SetPatht(dir.path());
    again.SetTableSQL(&other);
    again.LoadFile();
    ASSERT_EQ(other.RecordCount(), 2);
    EXPECT_EQ(other.Value(1, 0).toString(), QStringLiteral("All schemas"));
    EXPECT_EQ(other.Value(1, 4).toString(), QStringLiteral("v_"));
    // Column 6 is a number that grows by one from row to row. Only the difference is checked, so
    // the first number is left open.
    EXPECT_EQ(other.Value(0, 6).toInt() + 1, other.Value(1, 6).toInt());
}

TEST_F(FilterStore, AddRefusesADuplicateEvenWithBlanksAroundAndEditKeepsSchemaAndType)
{
    ASSERT_TRUE(store.addFilter(QStringLiteral("shop"), QStringLiteral("Tables"), QStringLiteral("cust"), 1, 0, 0));
    // All three texts differ from the stored row by outer blanks alone, while the three numbers
    // really differ. The refusal shows that trimmed schema, type and text form the key and that
    // the numbers take no part in it.
    EXPECT_FALSE(store.addFilter(QStringLiteral(" shop "), QStringLiteral("Tables "), QStringLiteral(" cust"), 0, 2, 1));
    EXPECT_TRUE(store.addFilter(QStringLiteral("shop"), QStringLiteral("Views"), QStringLiteral("cust"), 1, 0, 0));
    EXPECT_EQ(table.RecordCount(), 2);

    // editfilter works on the table's current row, so the row must be selected first. The text
    // passed in is the new one; schema and type only have to agree with the row.
    table.SetRecNo(0);
    store.editfilter(QStringLiteral("shop"), QStringLiteral("Tables"), QStringLiteral("ord"), 0, 2, 1);
    EXPECT_EQ(table.Value(0, 0).toString(), QStringLiteral("shop"));
    EXPECT_EQ(table.Value(0, 1).toString(), QStringLiteral("Tables"));
    // The call passed 0, 2, 1 after the text: 2 lands in column 2, 1 in column 3 and the leading 0
    // in column 5.
    EXPECT_EQ(table.Value(0, 2).toInt(), 2);
    EXPECT_EQ(table.Value(0, 3).toInt(), 1);
    EXPECT_EQ(table.Value(0, 4).toString(), QStringLiteral("ord"));
    EXPECT_EQ(table.Value(0, 5).toInt(), 0);
    // A current row of another schema and type is left alone.
    store.editfilter(QStringLiteral("other"), QStringLiteral("Tables"), QStringLiteral("x"), 1, 0, 0);
    EXPECT_EQ(table.Value(0, 4).toString(), QStringLiteral("ord"));

    // The row is found by its edited text "ord", no longer by "cust". Once it is gone the Views
    // row moves up to index 0.
    store.deleteFilter(QStringLiteral("shop"), QStringLiteral("Tables"), QStringLiteral("ord"));
    ASSERT_EQ(table.RecordCount(), 1);
    EXPECT_EQ(table.Value(0, 1).toString(), QStringLiteral("Views"));
}

TEST_F(FilterStore, LongDatabaseNamesAreKeptWhole)
{
    // 64 characters is the longest database name MySQL allows, so a narrower schema column would
    // cut it.
    const QString name(64, QLatin1Char('d'));
    ASSERT_TRUE(store.addFilter(name, QStringLiteral("Tables"), QStringLiteral("x"), 1, 0, 0));
    // Reloading makes the check cover the name as stored in the file, not just as held in the
    // table.
    store.LoadFile();
    EXPECT_EQ(table.Value(0, 0).toString(), name);
}

TEST_F(FilterStore, OnlyEnabledRowsOfTheCurrentDatabaseOrAllSchemasApply)
{
    // Of the five rows, "off" drops out because its enabled flag is 0, and "other_db" because the
    // current database is "shop". "SHOP" stays, since the name is compared without regard to case.
    // The remaining three keep their row order.
    store.addFilter(QStringLiteral("Current schema"), QStringLiteral("Tables"), QStringLiteral("cust"), 1, 0, 0);
    store.addFilter(QStringLiteral("Current schema"), QStringLiteral("Views"), QStringLiteral("off"), 0, 0, 0);
    store.addFilter(QStringLiteral("other_db"), QStringLiteral("Tables"), QStringLiteral("zz"), 1, 1, 0);
    store.addFilter(QStringLiteral("SHOP"), QStringLiteral("Tables"), QStringLiteral("tmp"), 1, 2, 1);
    store.addFilter(QStringLiteral("All schemas"), QStringLiteral("Views"), QStringLiteral("a_b"), 1, 1, 1);

    TVirtualTable t;
    const QList<qb::MetaFilterItem> items = AQBLogic::ApplicableFilters(dir.path(), t, QStringLiteral("shop"));
    ASSERT_EQ(items.size(), 3);
    // The fifth argument places the wildcard: 0 gives "cust%", 1 gives "%a\_b%" and 2 gives
    // "%tmp". A sixth argument of 1 makes the filter an exclusion.
    EXPECT_EQ(items[0].mask, QStringLiteral("cust%"));
    EXPECT_TRUE(items[0].tables);
    EXPECT_FALSE(items[0].exclude);
    EXPECT_EQ(items[1].mask, QStringLiteral("%tmp"));
    EXPECT_TRUE(items[1].exclude);
    // The value's own '_' matches only itself.
    EXPECT_EQ(items[2].mask, QStringLiteral("%a\\_b%"));
    EXPECT_FALSE(items[2].tables);
    EXPECT_FALSE(t.Active());

    qb::MetaRequest r;
    r.filters = items;
    // "customers" fits "cust%" and is kept. "cust_tmp" fits it too but is removed by "%tmp", and
    // "orders" fits no including mask. "v_a_b" is excluded, while "v_axb" stays because the
    // escaped underscore does not match "x". The table mask "cust%" does not hold views back.
    const QList<qb::MetaObject> objects = {
        {QStringLiteral("shop"), QStringLiteral("customers"), qb::ObjectKind::Table, false},
        {QStringLiteral("shop"), QStringLiteral("cust_tmp"), qb::ObjectKind::Table, false},
        {QStringLiteral("shop"), QStringLiteral("orders"), qb::ObjectKind::Table, false},
        {QStringLiteral("shop"), QStringLiteral("v_a_b"), qb::ObjectKind::View, false},
        {QStringLiteral("shop"), QStringLiteral("v_axb"), qb::ObjectKind::View, false},
    };
    QStringList kept;
    for (const qb::MetaObject& o : qb::filterObjects(objects, r))
        kept << o.name;
    EXPECT_EQ(kept, (QStringList{QStringLiteral("customers"), QStringLiteral("v_axb")}));
}

TEST_F(FilterStore, ADamagedFileIsSetAsideAndReported)
{
    // Loading first creates a valid file, which the lines below then overwrite completely, as
    // WriteOnly truncates it.
    store.LoadFile();
    QFile f(store.FilePath());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not a table");
    f.close();
    TVirtualTable t;
    EXPECT_THROW(AQBLogic::ApplicableFilters(dir.path(), t, QStringLiteral("shop")), EVirtualTableError);
    // The next read starts from an empty store; the damaged file is kept aside.
    EXPECT_TRUE(AQBLogic::ApplicableFilters(dir.path(), t, QStringLiteral("shop")).isEmpty());
    // The trailing wildcard leaves room for a suffix after "damaged", so the test does not depend
    // on the exact name given to the kept copy.
    EXPECT_GE(QDir(dir.path()).entryList({QStringLiteral("aqbfilters.vtd.damaged*")}).size(), 1);
}

TEST(AQBSettings, OptionTextsMapToTheirSettingsAndUnknownOnesToTheLastChoice)
{
    EXPECT_EQ(AQBLogic::LinkStyleOf(QStringLiteral("SQL Server Enterpise Manager style")), qb::LinkStyle::EnterpriseManager);
    EXPECT_EQ(AQBLogic::LinkStyleOf(QStringLiteral("Simple style")), qb::LinkStyle::Simple);
    EXPECT_EQ(AQBLogic::BackgroundOf(QStringLiteral("Light gray on White")), qb::Background::White);
    EXPECT_EQ(AQBLogic::BackgroundOf(QStringLiteral("Light gray on Dark gray")), qb::Background::DarkGray);
    EXPECT_EQ(AQBLogic::BorderStyleOf(QStringLiteral("No border")), qb::BorderStyle::None);
    EXPECT_EQ(AQBLogic::ObjectListStyleOf(QStringLiteral("Report style")), qb::ObjectListStyle::Report);
    EXPECT_EQ(AQBLogic::GroupingOf(QStringLiteral("8")), qb::TreeGrouping::TypeDatabaseSchema);
    // A text that is no known number falls back to TypeDatabase, the same grouping that
    // ReadSettings gives when nothing is stored.
    EXPECT_EQ(AQBLogic::GroupingOf(QStringLiteral("x")), qb::TreeGrouping::TypeDatabase);
    // The MySQL provider follows the whole server version: MariaDB 10.11 has derived tables.
    EXPECT_TRUE(AQBLogic::SyntaxOf(QStringLiteral("MySQL"), 101106).derivedTables());
    // Versions are packed as major * 10000 + minor * 100 + patch: 101106 is 10.11.6 and 40000 is
    // 4.0.0. MySQL has had derived tables since 4.1, so 4.0 must report none.
    EXPECT_FALSE(AQBLogic::SyntaxOf(QStringLiteral("MySQL"), 40000).derivedTables());
    EXPECT_EQ(AQBLogic::SyntaxOf(QStringLiteral("ANSI 92"), 101106).kind(), qb::SqlSyntax::Ansi92);
    EXPECT_EQ(AQBLogic::SyntaxOf(QStringLiteral("other"), 101106).kind(), qb::SqlSyntax::Ansi89);
}

TEST(AQBSettings, DefaultsAreTheBuildersOwn)
{
    QTemporaryDir dir;
    // Redirecting the user directories has to come before the first ReadSettings, so that the test
    // neither reads nor changes the settings of the person running it.
    AppPaths::setUserDirs(dir.path(), dir.path());
    const QString key = QStringLiteral("\\SOFTWARE\\Test\\QueryBuilderDefaults");
    AQBLogic::Settings s = AQBLogic::ReadSettings(key);
    EXPECT_EQ(s.options.grouping, qb::TreeGrouping::TypeDatabase);
    EXPECT_EQ(s.options.objectListStyle, qb::ObjectListStyle::Icon);
    EXPECT_EQ(s.options.linkStyle, qb::LinkStyle::Access);
    EXPECT_EQ(s.options.background, qb::Background::White);
    EXPECT_TRUE(s.kinds.userTables && s.kinds.userViews);
    EXPECT_FALSE(s.kinds.userProcedures || s.kinds.systemTables);
    EXPECT_EQ(s.syntaxName, QStringLiteral("MySQL"));
    WriteUserBool(QStringLiteral("Expand uery Nodes"), false, key);
    // The grouping is stored as text, and "1" selects Database. Reading the same key again must
    // pick up both writes, so ReadSettings may not hand back its earlier result.
    WriteUserString(QStringLiteral("Tree Grouping"), QStringLiteral("1"), key);
    s = AQBLogic::ReadSettings(key);
    EXPECT_FALSE(s.options.expandQuery);
    EXPECT_EQ(s.options.grouping, qb::TreeGrouping::Database);
    // The directories are static state that outlives this test. They are replaced here so that
    // later tests do not point into a temporary directory that is about to be deleted.
    AppPaths::setUserDirs(QString(), QString());
}
