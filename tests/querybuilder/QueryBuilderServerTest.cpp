// Queries built and written by the builder run on the server and return the rows of the
// hand-written SELECT they were read from; the metadata provider reads the catalogue.
#include "ServerTestSupport.h"
#include "querybuilder/MetadataProvider.h"
#include "querybuilder/SqlReader.h"
#include "querybuilder/SqlWriter.h"

#include <QStringList>

using namespace qb;

namespace {

// Runs SQL written by the query builder on a live server and compares the rows, or the catalogue
// names read back, with known values. QbSuite supplies the statements for a small scratch schema,
// and the fixture adds a helper that turns a result into comparable text. One path goes from
// SELECT text through the reader, the model and the writer to the server. Another builds the model
// by hand from foreign keys read out of the catalogue. The tests share the fixture's session, so a
// change of sql_mode applies to the queries that follow on it.
struct QbSuite {
    static constexpr const char* Prefix = "qb_rows";
    // The rows are chosen so that the join kinds differ. Order 13 names customer 5, who does not
    // exist, so foreign_key_checks goes off before that insert, and customers 3 and 4 have no
    // orders. Joining customers to orders therefore gives 3 rows as INNER, 5 as LEFT and 4 as
    // RIGHT.
    static constexpr const char* Statements[] = {
        "CREATE TABLE customers (id INT PRIMARY KEY, name VARCHAR(20), city VARCHAR(20))",
        "CREATE TABLE orders (id INT PRIMARY KEY, customer_id INT, total INT, "
        "FOREIGN KEY (customer_id) REFERENCES customers (id))",
        "CREATE TABLE `odd ``name` (`a b` INT, `c\"d` INT)",
        "CREATE VIEW big_orders AS SELECT * FROM orders WHERE total > 50",
        "INSERT INTO customers VALUES (1, 'ann', 'oslo'), (2, 'bob', 'rome'), (3, 'cid', 'oslo'), (4, 'dan', NULL)",
        "SET foreign_key_checks = 0",
        "INSERT INTO orders VALUES (10, 1, 30), (11, 1, 70), (12, 2, 90), (13, 5, 10)",
        "INSERT INTO `odd ``name` VALUES (1, 2), (3, 4)",
    };
};

class QueryBuilderServer : public testsupport::ScratchSuite<QbSuite> {
protected:
    // Turns each row into one string with cells split by a bar, such as "bob|90". Rows stay in
    // server order, so comparing two lists also checks the sorting.
    QStringList rows(const QString& sql)
    {
        TMyQuery q(session.get());
        q.SetSQL(sql);
        q.Open();
        q.FetchAllRows();
        QStringList out;
        for (int r = 0; r < q.RecordCount(); ++r) {
            QStringList cells;
            // IsNull is asked first so that a NULL cell shows as the word NULL and cannot be
            // mistaken for an empty string.
            for (int c = 0; c < q.FieldCount(); ++c)
                cells << (q.IsNull(r, c) ? QStringLiteral("NULL") : q.StringValue(r, c));
            out << cells.join(QLatin1Char('|'));
        }
        return out;
    }
};

} // namespace

TEST_F(QueryBuilderServer, GeneratedQueriesReturnTheRowsOfTheSelectsTheyCameFrom)
{
    // Since row order counts, each statement either sorts its result or returns a single row. The
    // grouped one, for example, gives oslo with 2 orders and a sum of 100, then rome with 1 and
    // 90. LIMIT 2, 1 skips ann and bob and returns cid.
    const char* selects[] = {
        "SELECT c.name, o.total FROM customers c INNER JOIN orders o ON c.id = o.customer_id ORDER BY o.total",
        "SELECT c.name, o.total FROM customers c LEFT JOIN orders o ON c.id = o.customer_id ORDER BY c.name, o.total",
        "SELECT c.name, o.id FROM customers c RIGHT JOIN orders o ON o.customer_id = c.id ORDER BY o.id",
        "SELECT c.city, COUNT(*) AS n, SUM(o.total) AS s FROM customers c INNER JOIN orders o ON c.id = o.customer_id "
        "GROUP BY c.city HAVING SUM(o.total) > 50 ORDER BY c.city",
        "SELECT DISTINCT c.city FROM customers c WHERE c.city IS NOT NULL ORDER BY c.city DESC",
        "SELECT c.name FROM customers c WHERE (c.city = 'oslo' AND c.id > 1) OR c.name LIKE 'b%' ORDER BY c.name",
        "SELECT c.name FROM customers c ORDER BY c.id LIMIT 2, 1",
        "SELECT c.name FROM customers c WHERE c.city = 'oslo' UNION ALL SELECT c.name FROM customers c "
        "WHERE c.id < 3 ORDER BY name",
        "SELECT d.n FROM (SELECT COUNT(*) AS n FROM orders o WHERE o.total > 20) AS d",
        "SELECT e.name, b.name AS other FROM customers e LEFT JOIN customers b ON e.id = b.id ORDER BY e.name",
        "SELECT `o`.`a b`, `o`.`c\"d` FROM `odd ``name` AS `o` ORDER BY `o`.`a b`",
        "SELECT v.id FROM big_orders v ORDER BY v.id",
    };
    // The syntax carries the server's real version because the reader's verdict can depend on it:
    // a derived table, as in one of these statements, is refused for version 40000.
    const SqlSyntax syntax(SqlSyntax::MySQL, session->ServerVersionNumber());
    for (const char* text : selects) {
        const QString sql = QString::fromUtf8(text);
        Query q;
        QString error;
        ASSERT_TRUE(SqlReader(syntax).read(sql, q, &error)) << text << "\n" << error.toStdString();
        const QString written = SqlWriter(syntax).write(q);
        EXPECT_EQ(rows(written), rows(sql)) << written.toStdString();
    }
}

// Order 13 has no matching customer, so the inner link drops it and three rows remain, sorted by
// total from 90 down to 30.
TEST_F(QueryBuilderServer, AQueryBuiltFromTheModelRunsWithForeignKeyNamesAndOddQuoting)
{
    // Built as the diagram builds it: two objects, a link from the foreign key, ticked columns.
    QList<MetaForeignKey> keys;
    // The column names are the return value, while the foreign keys come back through the pointer.
    // Both feed the model below.
    const QStringList columns = MetadataProvider::readColumns(*session, db->name(), QStringLiteral("orders"), &keys);
    EXPECT_EQ(columns, (QStringList{QStringLiteral("id"), QStringLiteral("customer_id"), QStringLiteral("total")}));
    ASSERT_EQ(keys.size(), 1);
    EXPECT_EQ(keys[0].column, QStringLiteral("customer_id"));
    EXPECT_EQ(keys[0].refTable, QStringLiteral("customers"));

    Query q;
    q.addSource({}, QStringLiteral("orders"), columns);
    q.addSource({}, QStringLiteral("customers"));
    // 0 and 1 are positions in the order of the addSource calls, orders first and customers
    // second. Swapping those calls would break the link and the ticks below.
    q.addLink({0, keys[0].column, 1, keys[0].refColumn, JoinKind::Inner});
    q.setColumnChecked(1, QStringLiteral("name"), true);
    q.setColumnChecked(0, QStringLiteral("total"), true);
    // Output columns follow the order of ticking, not of the sources: name is 0 and total is 1, so
    // this sorts by total.
    q.columns[1].sort = SortType::Desc;
    for (SqlSyntax::Kind kind : {SqlSyntax::MySQL, SqlSyntax::Ansi89}) {
        QString sql = SqlWriter(SqlSyntax(kind)).write(q);
        if (kind != SqlSyntax::MySQL) {
            // MySQL reads a double-quoted word as a string literal unless ANSI_QUOTES is on, so
            // the mode must change before the ANSI text runs.
            session->ExecSQL(QStringLiteral("SET SESSION sql_mode = 'ANSI_QUOTES'"));
        }
        EXPECT_EQ(rows(sql), (QStringList{QStringLiteral("bob|90"), QStringLiteral("ann|70"), QStringLiteral("ann|30")}))
            << sql.toStdString();
    }
}

TEST_F(QueryBuilderServer, TheCatalogueReadKeepsTheAskedKindsAndFilters)
{
    MetaRequest r;
    r.databases = {db->name()};
    QList<MetaObject> all = MetadataProvider::readObjects(*session, r);
    QStringList names;
    for (const MetaObject& o : all)
        names << o.name + (o.kind == ObjectKind::View ? QStringLiteral("(v)") : QString());
    // Sorting makes the comparison independent of the order in which the catalogue returns its
    // objects.
    names.sort();
    EXPECT_EQ(names, (QStringList{QStringLiteral("big_orders(v)"), QStringLiteral("customers"),
                                  QStringLiteral("odd `name"), QStringLiteral("orders")}));
    r.userViews = false;
    // The first pattern keeps names containing an o, and the second, with its first flag set,
    // removes matches. The table starting with odd passes the first and falls to the second,
    // leaving customers and orders. The view big_orders is already out through userViews.
    r.filters = {{QStringLiteral("%o%"), false, true}, {QStringLiteral("odd%"), true, true}};
    all = MetadataProvider::readObjects(*session, r);
    names.clear();
    for (const MetaObject& o : all)
        names << o.name;
    names.sort();
    EXPECT_EQ(names, (QStringList{QStringLiteral("customers"), QStringLiteral("orders")}));
}

// Quotes and backslashes in the names show whether catalogue lookups quote correctly. Under
// NO_BACKSLASH_ESCAPES a backslash in a literal is an ordinary character, so doubling it would ask
// for a different name.
TEST_F(QueryBuilderServer, TheCatalogueIsReadUnderEveryModeOfTheSession)
{
    drivertest::ScratchDatabase other(QStringLiteral("qb_q'b\\"));
    // This table comes first because the next one has a foreign key to it. Backtick quoting keeps
    // the odd names intact.
    session->ExecSQL(QStringLiteral("CREATE TABLE %1.`q'uote` (id INT PRIMARY KEY)").arg(MySQLText::QuoteIdentifier(other.name())));
    session->ExecSQL(QStringLiteral("CREATE TABLE %1.`bs\\slash` (`a'b` INT, `c\\d\"` INT, "
                                    "FOREIGN KEY (`a'b`) REFERENCES `q'uote` (id))")
                         .arg(MySQLText::QuoteIdentifier(other.name())));
    for (const QString& mode : {QString(), QStringLiteral("NO_BACKSLASH_ESCAPES"), QStringLiteral("ANSI_QUOTES"),
                                QStringLiteral("ANSI")}) {
        SCOPED_TRACE(mode.toStdString());
        // Each SET replaces the whole mode, so the passes do not add up. ANSI is a combined mode
        // that includes ANSI_QUOTES.
        session->ExecSQL(QStringLiteral("SET SESSION sql_mode = '%1'").arg(mode));
        MetaRequest r;
        r.databases = {other.name()};
        QStringList names;
        for (const MetaObject& o : MetadataProvider::readObjects(*session, r))
            names << o.name;
        names.sort();
        EXPECT_EQ(names, (QStringList{QStringLiteral("bs\\slash"), QStringLiteral("q'uote")}));
        // A fresh list for each mode, so the count of 1 belongs to this pass alone.
        QList<MetaForeignKey> keys;
        EXPECT_EQ(MetadataProvider::readColumns(*session, other.name(), QStringLiteral("bs\\slash"), &keys),
                  (QStringList{QStringLiteral("a'b"), QStringLiteral("c\\d\"")}));
        ASSERT_EQ(keys.size(), 1);
        EXPECT_EQ(keys.at(0).refTable, QStringLiteral("q'uote"));
    }
}
