// The statement generator's texts and the master/detail browser's detail query, without a
// server: awkward names stay back-quoted, placeholders stay readable by the parameter reader.
#include "designers/MasterDetailSql.h"
#include "designers/TableStatementGenerator.h"
#include "driver/MySQLText.h"

#include <gtest/gtest.h>

namespace {

// Fills generators by hand and compares each statement line by line, so indentation, commas and
// quoting are part of what is checked. The awkward-name test joins the lines and passes them
// through paramNames, which lists what MySQLText::ScanParams finds, so placeholders are judged by
// the parameter reader's rules and not by their spelling alone. The last test calls the static
// functions of TMasterDetailSql. No state passes from one test to another.
QStringList paramNames(const QString& sql)
{
    QStringList out;
    for (const auto& ref : MySQLText::ScanParams(sql))
        out << ref.Name;
    return out;
}

TEST(StatementGenerator, SimpleTableGivesTheSixLineUpdateAndMatchingDelete)
{
    TTableStatementGenerator g;
    g.Table = "t";
    g.KeyFields = {"id"};
    g.UpdateFields = {"id", "name"};
    // With Bind left alone, new values take ":" while the old key value takes "&". The OLD_ prefix
    // keeps both placeholders of a key column apart.
    EXPECT_EQ(g.UpdateSQL(), QStringList({"update `t`", "set", "  `id` = :id,", "  `name` = :name", "where",
                                          "  `id` = &OLD_id"}));
    EXPECT_EQ(g.DeleteSQL(), QStringList({"delete from `t`", "where", "  `id` = &OLD_id"}));
    EXPECT_EQ(g.InsertSQL(), QStringList({"insert into `t`", "  (`id`, `name`)", "values", "  (&id, &name)"}));
    EXPECT_EQ(g.SelectSQL(), "select * from `t`");
}

TEST(StatementGenerator, CompositeKeyJoinsConditionsWithAndAndQualifiedNamesStayValid)
{
    TTableStatementGenerator g;
    g.Table = "order`s";
    g.KeyFields = {"a", "b"};
    g.UpdateFields = {"c"};
    g.QualifyFields = true;
    g.Bind = ":";
    // A back quote inside a name is doubled within the quotes. Setting Bind to ":" also changes
    // the OLD_ placeholders.
    EXPECT_EQ(g.UpdateSQL(), QStringList({"update `order``s`", "set", "  `order``s`.`c` = :c", "where",
                                          "  `order``s`.`a` = :OLD_a and", "  `order``s`.`b` = :OLD_b"}));
}

TEST(StatementGenerator, AwkwardNamesGiveDistinctPlaceholdersTheParameterReaderFinds)
{
    TTableStatementGenerator g;
    g.Table = "my table";
    g.KeyFields = {"key col"};
    g.UpdateFields = {"key col", "it's", "it`s", "select"};
    g.Bind = ":";
    const QString update = g.UpdateSQL().join('\n');
    // Both "it's" and "it`s" reduce to it_s, so the second gets _2; sharing one placeholder would
    // bind one value to two columns.
    EXPECT_EQ(paramNames(update), QStringList({"key_col", "it_s", "it_s_2", "select", "OLD_key_col"}));
    EXPECT_TRUE(update.contains("  `it``s` = :it_s_2,"));
    EXPECT_TRUE(update.contains("  `select` = :select"));
    EXPECT_EQ(paramNames(g.InsertSQL().join('\n')), QStringList({"key_col", "it_s", "it_s_2", "select"}));
}

TEST(StatementGenerator, TableWithoutKeyFieldsHasAnEmptyWhereClause)
{
    TTableStatementGenerator g;
    g.Table = "log";
    g.UpdateFields = {"msg"};
    // Without keys the bare "where" stays, which the server refuses as a syntax error instead of
    // deleting every row.
    EXPECT_EQ(g.DeleteSQL(), QStringList({"delete from `log`", "where"}));
}

TEST(StatementGenerator, InsertListsWrapPastSeventyCharacters)
{
    TTableStatementGenerator g;
    g.Table = "wide";
    for (int i = 0; i < 12; ++i)
        g.UpdateFields << QString("field%1_ab").arg(i, 2, 10, QChar('0')); // 10 characters each
    const QStringList insert = g.InsertSQL();
    const int values = int(insert.indexOf("values"));
    // The index is -1 when "values" is absent; above 2 means at least two field lines follow the
    // insert line.
    ASSERT_GT(values, 2);
    const QStringList fields = insert.mid(1, values - 1);
    ASSERT_GT(fields.size(), 1);
    EXPECT_TRUE(fields.first().startsWith("  (`field00_ab`, "));
    for (int i = 1; i < fields.size(); ++i)
        EXPECT_TRUE(fields[i].startsWith("   `")) << fields[i].toStdString();
    for (int i = 0; i + 1 < fields.size(); ++i) {
        // Each name takes 14 characters with quotes, comma and blank, so five after a
        // three-character lead make 73; the 1 added stands for the blank missing at the line end.
        EXPECT_GT(fields[i].size() + 1, TTableStatementGenerator::WrapWidth) << i; // passed 70 before wrapping
        EXPECT_TRUE(fields[i].endsWith(",")) << fields[i].toStdString();
    }
    EXPECT_TRUE(fields.last().endsWith("`field11_ab`)"));
    // Twelve names with two back quotes each: none is lost or repeated at a wrap.
    EXPECT_EQ(fields.join(' ').count('`'), 24);
    EXPECT_TRUE(insert.last().endsWith("&field11_ab)"));
}

TEST(MasterDetailSql, DetailQueryQuotesNamesAndEscapesEveryValue)
{
    EXPECT_EQ(TMasterDetailSql::TableSQL("a`b"), "select * from `a``b`");
    // Apostrophes are doubled, so the value cannot end its literal early. A missing value becomes
    // =NULL, which is true for no row.
    EXPECT_EQ(TMasterDetailSql::DetailSQL(nullptr, "line s", {"ord id", "cust"},
                                          {QString("1' or '1'='1"), std::nullopt}),
              "select * from `line s` where `ord id`='1'' or ''1''=''1' and `cust`=NULL");
}

} // namespace
