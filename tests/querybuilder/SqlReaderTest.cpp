// Reading SELECTs into the query model: what is read, what is refused, and round trips that keep
// the statement's tokens.
#include "querybuilder/SqlReader.h"
#include "querybuilder/SqlWriter.h"

#include <gtest/gtest.h>

using namespace qb;

namespace {

// Checks, without a server, how SELECT text becomes a query model and goes back to text. A table
// of statements drives a parameterized test that reads, writes and reads again, while separate
// tests look into the model's fields, the refusals and the effect of the server version. A
// successful read fills the caller's query, and a refused one must leave it as it was.
struct RoundTrip {
    const char* sql;
    SqlSyntax::Kind syntax;
};

// Each entry is read and written in its own dialect: the double-quoted names need Ansi92, the
// backticked ones MySQL. In the UNION entry the closing ORDER BY and LIMIT belong to the whole
// union, not to its last SELECT.
const RoundTrip roundTrips[] = {
    {"SELECT * FROM t", SqlSyntax::MySQL},
    {"select id, name from customers where id > 5 order by name desc limit 10", SqlSyntax::MySQL},
    {"SELECT DISTINCT c.name AS n FROM customers c INNER JOIN orders o ON c.id = o.customer_id", SqlSyntax::MySQL},
    {"SELECT c.name FROM customers c LEFT JOIN orders o ON o.customer_id = c.id WHERE o.id IS NULL", SqlSyntax::MySQL},
    {"SELECT c.name FROM customers c RIGHT OUTER JOIN orders o ON c.id = o.customer_id", SqlSyntax::MySQL},
    {"SELECT e.name, b.name AS boss FROM emp e LEFT JOIN emp b ON e.boss = b.id", SqlSyntax::MySQL},
    {"SELECT o.customer_id, SUM(o.total) AS s, COUNT(*) FROM orders o GROUP BY o.customer_id "
     "HAVING SUM(o.total) > 100 ORDER BY s DESC",
     SqlSyntax::MySQL},
    {"SELECT t.a FROM t WHERE (t.a = 1 AND t.b LIKE 'x%') OR t.a IS NULL OR t.c IN (1, 2)", SqlSyntax::MySQL},
    {"SELECT t.a, (t.b + 1) * 2 AS x FROM `my db`.`t` WHERE t.c BETWEEN 1 AND 3 LIMIT 5, 10", SqlSyntax::MySQL},
    {"SELECT a.x FROM a UNION ALL SELECT b.x FROM b UNION SELECT c.x FROM c ORDER BY x LIMIT 3", SqlSyntax::MySQL},
    {"SELECT d.n FROM (SELECT COUNT(*) AS n FROM t) AS d", SqlSyntax::MySQL},
    {"SELECT \"t\".\"a\" FROM \"t\" WHERE \"t\".\"a\" <> 'x'", SqlSyntax::Ansi92},
    {"SELECT `we``ird`.`a b` FROM `we``ird`;", SqlSyntax::MySQL},
};

class SqlRoundTrips : public ::testing::TestWithParam<RoundTrip> {};

} // namespace

TEST_P(SqlRoundTrips, WritesBackTheSameTokens)
{
    const SqlSyntax syntax(GetParam().syntax);
    const QString sql = QString::fromUtf8(GetParam().sql);
    Query q;
    QString error;
    ASSERT_TRUE(SqlReader(syntax).read(sql, q, &error)) << error.toStdString() << "\n" << GetParam().sql;
    const QString written = SqlWriter(syntax).write(q);
    // Token lists are compared instead of strings, so the writer may lay the statement out in its
    // own way.
    EXPECT_EQ(SqlReader(syntax).comparableTokens(written), SqlReader(syntax).comparableTokens(sql))
        << written.toStdString();
    // Reading the written text again gives the same text.
    Query again;
    ASSERT_TRUE(SqlReader(syntax).read(written, again, &error)) << error.toStdString();
    // Here the strings must match exactly: once the writer has produced a text, another read and
    // write may not change it.
    EXPECT_EQ(SqlWriter(syntax).write(again), written);
}

// Every table entry becomes a test of its own, so a failed ASSERT in one does not stop the others.
INSTANTIATE_TEST_SUITE_P(Selects, SqlRoundTrips, ::testing::ValuesIn(roundTrips));

TEST(SqlReader, ReadsJoinsCriteriaSortAndAggregatesIntoTheModel)
{
    Query q;
    ASSERT_TRUE(SqlReader(SqlSyntax()).read(
        QStringLiteral("SELECT c.name, SUM(o.total) AS s FROM customers c LEFT JOIN orders o ON c.id = o.cid "
                       "WHERE c.name LIKE 'a%' OR c.name = 'b' GROUP BY c.name ORDER BY s DESC LIMIT 7"),
        q));
    ASSERT_EQ(q.sources.size(), 2u);
    EXPECT_EQ(q.sources[1].name, QStringLiteral("orders"));
    EXPECT_EQ(q.sources[1].alias, QStringLiteral("o"));
    ASSERT_EQ(q.links.size(), 1u);
    EXPECT_EQ(q.links[0].kind, JoinKind::Left);
    EXPECT_EQ(q.links[0].leftColumn, QStringLiteral("id"));
    ASSERT_EQ(q.columns.size(), 2u);
    EXPECT_EQ(q.columns[0].source, 0);
    // Each OR branch becomes one entry on its column, with the column name left out: c.name LIKE
    // 'a%' is stored as LIKE 'a%'.
    EXPECT_EQ(q.columns[0].criteria, (QStringList{QStringLiteral("LIKE 'a%'"), QStringLiteral("= 'b'")}));
    EXPECT_TRUE(q.columns[0].grouping);
    EXPECT_EQ(q.columns[1].aggregate, QStringLiteral("SUM"));
    // ORDER BY s names an alias, and the sort lands on the SUM column that carries it instead of
    // adding a third column.
    EXPECT_EQ(q.columns[1].sort, SortType::Desc);
    EXPECT_EQ(q.limit, QStringLiteral("7"));
}

TEST(SqlReader, RefusesWhatTheModelCannotShowAndLeavesTheQueryAlone)
{
    // Several entries sit close to accepted forms. A single trailing semicolon is read, but a
    // second statement is not. A subquery is read in FROM but not inside EXISTS. AND mixed with OR
    // is read when parentheses group the AND part, but not bare as here.
    const char* refused[] = {
        "UPDATE t SET a = 1",
        "SELECT a FROM t; SELECT b FROM u",
        "SELECT a FROM t WHERE EXISTS (SELECT 1 FROM u)",
        "SELECT t.a FROM t JOIN u ON t.a > u.b",
        "SELECT t.a FROM t CROSS JOIN u",
        "SELECT a FROM t WHERE a = 1 AND b = 2 OR c = 3",
        "SELECT a FROM t GROUP BY a WITH ROLLUP",
        "SELECT a FROM t WHERE",
        "SELECT a INTO @x FROM t",
    };
    for (const char* sql : refused) {
        Query q;
        // The query starts with one source so that a refused read can be seen neither to clear it
        // nor to add the statement's own tables.
        q.addSource({}, QStringLiteral("kept"));
        QString error;
        EXPECT_FALSE(SqlReader(SqlSyntax()).read(QString::fromUtf8(sql), q, &error)) << sql;
        EXPECT_FALSE(error.isEmpty()) << sql;
        ASSERT_EQ(q.sources.size(), 1u) << sql;
    }
}

// The version packs major, minor and patch into two digits each: 40000 is 4.0.0 and 101106 is
// 10.11.6. MySQL has had derived tables since 4.1, so the same text is refused for the first and
// read for the second.
TEST(SqlReader, DerivedTablesNeedAServerThatHasThem)
{
    Query q;
    const QString sql = QStringLiteral("SELECT d.n FROM (SELECT COUNT(*) AS n FROM t) AS d");
    EXPECT_FALSE(SqlReader(SqlSyntax(SqlSyntax::MySQL, 40000)).read(sql, q));
    EXPECT_TRUE(SqlReader(SqlSyntax(SqlSyntax::MySQL, 101106)).read(sql, q));
}
