// The query model and the SQL it writes under each syntax provider.
#include "querybuilder/QueryModel.h"
#include "querybuilder/SqlWriter.h"

#include <QString>
#include <functional>
#include <gtest/gtest.h>

using namespace qb;

namespace {

// Each table entry pairs a function that builds a query with a syntax and the exact SQL text
// expected, and one parameterized test runs the writer over all the entries. The builders below
// supply columns and a two-table query that some entries adjust further. Columns and links refer
// to objects by index in the query's source list, so the order in which sources are added decides
// what 0 and 1 mean. The two tests at the end leave the writer out and check how the model edits
// itself when objects go, checks are cleared or links repeat.
struct WriteCase {
    const char* name;
    // A function, not a ready Query, so the model is built inside the running test and not during
    // static initialisation of the table.
    std::function<Query()> build;
    SqlSyntax::Kind syntax;
    // Compared character for character, so line breaks and two-space indents are part of the
    // expectation.
    const char* sql;
};

Column col(int source, const char* field)
{
    Column c;
    c.source = source;
    c.field = QString::fromUtf8(field);
    return c;
}

// Leaves source and field at their defaults. The writer puts the text out unquoted, as COUNT(*) in
// the derived table case shows.
Column expr(const char* text)
{
    Column c;
    c.expression = QString::fromUtf8(text);
    return c;
}

// Object 0 is customers and object 1 is orders, with the link drawn from customers.id. With
// JoinKind::Left it is therefore customers whose unmatched rows are kept.
Query twoTables(JoinKind kind)
{
    Query q;
    q.addSource({}, QStringLiteral("customers"));
    q.addSource({}, QStringLiteral("orders"));
    q.addLink({0, QStringLiteral("id"), 1, QStringLiteral("customer_id"), kind});
    q.columns = {col(0, "name"), col(1, "total")};
    return q;
}

const WriteCase writeCases[] = {
    {"one table, all columns",
     [] {
         // No columns are set, which the writer turns into SELECT *.
         Query q;
         q.addSource({}, QStringLiteral("t"));
         return q;
     },
     SqlSyntax::MySQL, "SELECT *\nFROM `t`"},
    {"inner join",
     [] { return twoTables(JoinKind::Inner); }, SqlSyntax::MySQL,
     "SELECT `customers`.`name`,\n  `orders`.`total`\nFROM `customers`\n"
     "  INNER JOIN `orders` ON `customers`.`id` = `orders`.`customer_id`"},
    {"left join keeps the left object",
     [] { return twoTables(JoinKind::Left); }, SqlSyntax::MySQL,
     "SELECT `customers`.`name`,\n  `orders`.`total`\nFROM `customers`\n"
     "  LEFT OUTER JOIN `orders` ON `customers`.`id` = `orders`.`customer_id`"},
    {"right join",
     [] { return twoTables(JoinKind::Right); }, SqlSyntax::MySQL,
     "SELECT `customers`.`name`,\n  `orders`.`total`\nFROM `customers`\n"
     "  RIGHT OUTER JOIN `orders` ON `customers`.`id` = `orders`.`customer_id`"},
    {"left link drawn from the later object reads as a right join",
     [] {
         Query q = twoTables(JoinKind::Left);
         // The link now starts at orders and keeps its rows, but FROM still opens with customers,
         // the first source. The side being joined is the one kept, hence RIGHT OUTER JOIN, while
         // the ON condition keeps the link's own left and right.
         q.links[0] = {1, QStringLiteral("customer_id"), 0, QStringLiteral("id"), JoinKind::Left};
         return q;
     },
     SqlSyntax::MySQL,
     "SELECT `customers`.`name`,\n  `orders`.`total`\nFROM `customers`\n"
     "  RIGHT OUTER JOIN `orders` ON `orders`.`customer_id` = `customers`.`id`"},
    {"ANSI 89 writes inner links as conditions",
     [] {
         Query q = twoTables(JoinKind::Inner);
         // A criterion without an operator is written as an equality, so 'x' becomes = 'x'. It
         // follows the link condition in the same WHERE.
         q.columns[0].criteria = {QStringLiteral("'x'")};
         return q;
     },
     SqlSyntax::Ansi89,
     "SELECT \"customers\".\"name\",\n  \"orders\".\"total\"\nFROM \"customers\",\n  \"orders\"\n"
     "WHERE \"customers\".\"id\" = \"orders\".\"customer_id\" AND \"customers\".\"name\" = 'x'"},
    {"a table twice gets an alias, columns and links use it",
     [] {
         Query q;
         q.addSource({}, QStringLiteral("emp"));
         q.addSource({}, QStringLiteral("emp"));
         // A self join: both ends are the same table, and only the indexes 0 and 1 tell them
         // apart. The second one is written as emp1.
         q.addLink({0, QStringLiteral("boss"), 1, QStringLiteral("id"), JoinKind::Left});
         q.columns = {col(0, "name"), col(1, "name")};
         q.columns[1].alias = QStringLiteral("boss name");
         return q;
     },
     SqlSyntax::MySQL,
     "SELECT `emp`.`name`,\n  `emp1`.`name` AS `boss name`\nFROM `emp`\n"
     "  LEFT OUTER JOIN `emp` AS `emp1` ON `emp`.`boss` = `emp1`.`id`"},
    {"aggregates with GROUP BY and HAVING",
     [] {
         Query q;
         q.addSource({}, QStringLiteral("orders"));
         Column c = col(0, "customer_id");
         c.grouping = true;
         Column s = col(0, "total");
         s.aggregate = QStringLiteral("SUM");
         s.alias = QStringLiteral("sum_total");
         // A criterion on an aggregated column goes to HAVING instead of WHERE, and repeats the
         // whole SUM expression, not the alias.
         s.criteria = {QStringLiteral("> 100")};
         q.columns = {c, s};
         return q;
     },
     SqlSyntax::MySQL,
     "SELECT `orders`.`customer_id`,\n  SUM(`orders`.`total`) AS `sum_total`\nFROM `orders`\n"
     "GROUP BY `orders`.`customer_id`\nHAVING SUM(`orders`.`total`) > 100"},
    {"criteria rows: AND within a row, OR between rows; hidden column filters only",
     [] {
         Query q;
         q.addSource({}, QStringLiteral("t"));
         Column a = col(0, "a");
         // The position in the list is the criteria row. Row 0 joins a = 1 with b's LIKE, and row
         // 1 has only a's IS NULL because b's list ends earlier. Only the group with two
         // conditions gets parentheses.
         a.criteria = {QStringLiteral("1"), QStringLiteral("IS NULL")};
         Column b = col(0, "b");
         b.output = false;
         b.criteria = {QStringLiteral("LIKE 'x%'")};
         q.columns = {a, b};
         return q;
     },
     SqlSyntax::MySQL,
     "SELECT `t`.`a`\nFROM `t`\nWHERE (`t`.`a` = 1 AND `t`.`b` LIKE 'x%') OR `t`.`a` IS NULL"},
    {"ORDER BY follows the sort order, DISTINCT and LIMIT with OFFSET",
     [] {
         Query q;
         q.addSource({}, QStringLiteral("t"));
         q.distinct = true;
         Column a = col(0, "a");
         a.sort = SortType::Asc;
         a.sortOrder = 2;
         Column b = col(0, "b");
         b.sort = SortType::Desc;
         // The lower sortOrder comes first, so b precedes a in ORDER BY although a is the first
         // column. Ascending order is written without a keyword.
         b.sortOrder = 1;
         q.columns = {a, b};
         q.limit = QStringLiteral("10");
         q.offset = QStringLiteral("20");
         return q;
     },
     SqlSyntax::MySQL,
     "SELECT DISTINCT `t`.`a`,\n  `t`.`b`\nFROM `t`\nORDER BY `t`.`b` DESC, `t`.`a`\nLIMIT 10 OFFSET 20"},
    {"ANSI 2003 limits with OFFSET and FETCH FIRST",
     [] {
         Query q;
         q.addSource({}, QStringLiteral("t"));
         q.limit = QStringLiteral("5");
         q.offset = QStringLiteral("1");
         return q;
     },
     SqlSyntax::Ansi2003, "SELECT *\nFROM \"t\"\nOFFSET 1 ROWS\nFETCH FIRST 5 ROWS ONLY"},
    {"UNION parts, ORDER BY on the whole by name",
     [] {
         Query q;
         q.addSource({}, QStringLiteral("a"));
         Column x = col(0, "x");
         // The sort is set on the first part but is written after the last one, as `x` without its
         // table, because it orders the combined rows.
         x.sort = SortType::Asc;
         q.columns = {x};
         Query p;
         p.addSource({}, QStringLiteral("b"));
         p.columns = {col(0, "x")};
         q.unions.push_back(p);
         // unionAll runs parallel to unions: entry i says how part i is attached to what stands
         // before it, so both lists must grow together.
         q.unionAll << true;
         Query r;
         r.addSource({}, QStringLiteral("c"));
         r.columns = {col(0, "x")};
         q.unions.push_back(r);
         q.unionAll << false;
         return q;
     },
     SqlSyntax::MySQL,
     "SELECT `a`.`x`\nFROM `a`\nUNION ALL\nSELECT `b`.`x`\nFROM `b`\nUNION\nSELECT `c`.`x`\nFROM `c`\nORDER BY `x`"},
    {"derived table",
     [] {
         Query inner;
         inner.addSource({}, QStringLiteral("t"));
         inner.columns = {expr("COUNT(*)")};
         inner.columns[0].alias = QStringLiteral("n");
         Query q;
         Source d;
         d.alias = QStringLiteral("d");
         // An index into q.subqueries, not a table name. The outer query reaches the inner one's
         // columns through the alias d.
         d.derived = 0;
         q.subqueries.push_back(inner);
         q.sources.push_back(d);
         q.columns = {col(0, "n")};
         return q;
     },
     SqlSyntax::MySQL, "SELECT `d`.`n`\nFROM (\n    SELECT COUNT(*) AS `n`\n    FROM `t`\n  ) AS `d`"},
    {"odd names are quoted with the quote doubled (MySQL)",
     [] {
         Query q;
         q.addSource(QStringLiteral("my db"), QStringLiteral("we`ird"));
         // Under MySQL only the backtick is doubled and the double quote passes through. The
         // column is qualified by table alone, without the database.
         q.columns = {col(0, "a\"b")};
         return q;
     },
     SqlSyntax::MySQL, "SELECT `we``ird`.`a\"b`\nFROM `my db`.`we``ird`"},
    {"odd names are quoted with the quote doubled (ANSI 92)",
     [] {
         Query q;
         q.addSource(QStringLiteral("my db"), QStringLiteral("we`ird"));
         // The same names the other way round: here the double quote is doubled and the backtick
         // is left alone.
         q.columns = {col(0, "a\"b")};
         return q;
     },
     SqlSyntax::Ansi92, "SELECT \"we`ird\".\"a\"\"b\"\nFROM \"my db\".\"we`ird\""},
};

class SqlWriterCases : public ::testing::TestWithParam<WriteCase> {};

} // namespace

TEST_P(SqlWriterCases, WritesTheExpectedSelect)
{
    const WriteCase& c = GetParam();
    // The entry's name is added to the message because the generated tests are only numbered.
    EXPECT_EQ(SqlWriter(SqlSyntax(c.syntax)).write(c.build()).toStdString(), std::string(c.sql)) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Queries, SqlWriterCases, ::testing::ValuesIn(writeCases));

TEST(QueryModel, RemovingAnObjectDropsItsLinksAndColumnsAndRenumbersTheRest)
{
    Query q;
    q.addSource({}, QStringLiteral("a"));
    q.addSource({}, QStringLiteral("b"));
    q.addSource({}, QStringLiteral("c"));
    q.addLink({0, QStringLiteral("id"), 1, QStringLiteral("a_id"), JoinKind::Inner});
    q.addLink({1, QStringLiteral("id"), 2, QStringLiteral("b_id"), JoinKind::Left});
    q.setColumnChecked(0, QStringLiteral("x"), true);
    q.setColumnChecked(2, QStringLiteral("y"), true);
    // The link 0-1 goes with its object, and the link 1-2 becomes 0-1. Column y moves from source
    // 2 to 1.
    q.removeSource(0);
    ASSERT_EQ(q.links.size(), 1u);
    EXPECT_EQ(q.links[0].left, 0);
    EXPECT_EQ(q.links[0].right, 1);
    ASSERT_EQ(q.columns.size(), 1u);
    EXPECT_EQ(q.columns[0].source, 1);
    EXPECT_EQ(q.columns[0].field, QStringLiteral("y"));
}

TEST(QueryModel, ClearingACheckKeepsARowThatStillFilters)
{
    Query q;
    q.addSource({}, QStringLiteral("a"));
    q.setColumnChecked(0, QStringLiteral("x"), true);
    q.setColumnChecked(0, QStringLiteral("y"), true);
    q.columns[1].criteria = {QStringLiteral("> 1")};
    // x has no criteria, so its row disappears. y still filters, so its row stays with output off
    // and moves up to index 0.
    q.setColumnChecked(0, QStringLiteral("x"), false);
    q.setColumnChecked(0, QStringLiteral("y"), false);
    ASSERT_EQ(q.columns.size(), 1u);
    EXPECT_FALSE(q.columns[0].output);
    // The same link drawn the other way round is not added twice.
    q.addSource({}, QStringLiteral("b"));
    q.addLink({0, QStringLiteral("id"), 1, QStringLiteral("a_id"), JoinKind::Inner});
    q.addLink({1, QStringLiteral("a_id"), 0, QStringLiteral("id"), JoinKind::Inner});
    EXPECT_EQ(q.links.size(), 1u);
}
