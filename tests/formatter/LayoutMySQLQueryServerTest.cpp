// Formatted MySQL means what its source means: each query runs on the test server as written
// and as formatted, and both give the same rows; the server's own SQL (a view's definition,
// a dump) formats and still runs.

#include "../driver/DriverTestSupport.h"
#include "LayoutSupport.h"
#include "TestEnv.h"

#include "driver/MySQLText.h"
#include "driver/MyQuery.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace layouttest;

namespace {

// The tests share one scratch database, filled once for the suite with the tables t and u, and
// each test opens its own connection. Because the data is shared, a test has to leave t and u as
// it found them: changes are rolled back, and other objects get names of their own. Results are
// compared as text, through rows() where the order counts and through sortedRows() where it does
// not.
class LayoutMySQLQueryServer : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Without a server s_db stays null. Each test therefore has to check for the server before
        // it calls connection(), which dereferences s_db.
        if (!testenv::mariaDb().available)
            return;
        // Must come before connection(), which takes the database's name from s_db.
        s_db = new drivertest::ScratchDatabase(QStringLiteral("fmtquery"));
        auto c = connection();
        // The values of t.a separate the three truth states: 5 and 7 are true, 0 is false and NULL
        // is unknown, so a condition regrouped by the formatter tends to give other rows. 'ann'
        // occurs twice, which gives GROUP BY b a group of two. Row 1 of t has two rows in u, row 3
        // has one, and rows 2 and 4 have none, so outer joins produce NULLs. The full-text key on
        // b serves the MATCH queries.
        for (const char* sql :
             {"CREATE TABLE t (id INT PRIMARY KEY, a INT, b VARCHAR(20), c VARCHAR(20), FULLTEXT KEY (b))",
              "CREATE TABLE u (id INT PRIMARY KEY, t_id INT, x INT)",
              "INSERT INTO t VALUES (1, 5, 'ann', 'x'), (2, NULL, 'bob', 'y'), (3, 7, 'ann', NULL), (4, 0, 'cy', 'x')",
              "INSERT INTO u VALUES (1, 1, 10), (2, 1, 20), (3, 3, 30)"})
            c->ExecSQL(QString::fromUtf8(sql));
    }
    static void TearDownTestSuite()
    {
        // When no server was found the pointer is still null, and deleting null does nothing.
        delete s_db;
        s_db = nullptr;
    }

    // Each call returns a new, open connection that the caller owns. User variables and an open
    // transaction belong to the session, so they do not pass from one test to the next.
    static std::unique_ptr<TMyConnection> connection()
    {
        auto c = drivertest::newConnection(s_db->name());
        c->Open();
        return c;
    }

    /// Every row of the statement's result, its values tab-separated ("NULL" for null).
    static QString rows(TMyConnection* c, const QString& sql)
    {
        TMyQuery q(c);
        q.SetSQL(sql);
        q.Open();
        QStringList out;
        // The text keeps the order of the rows, so a query compared through it needs an order that
        // does not vary between runs. The first row of u reads 1, 10 and the other values with a
        // tab between them. A result with no rows gives an empty string.
        while (!q.Eof()) {
            QStringList row;
            for (int i = 0; i < q.FieldCount(); ++i)
                row << (q.Fields()[i].IsNull() ? QStringLiteral("NULL") : q.Fields()[i].AsString());
            out << row.join(u'\t');
            q.Next();
        }
        return out.join(u'\n');
    }

    /// The rows of rows(), sorted (for a view, whose rows come in no set order).
    static QString sortedRows(TMyConnection* c, const QString& sql)
    {
        // Sorting is by text, so "10" comes before "5". That does no harm, because both sides of a
        // comparison are sorted the same way. Duplicate rows are kept, so a row returned once too
        // often still shows.
        QStringList all = rows(c, sql).split(u'\n');
        all.sort();
        return all.join(u'\n');
    }

    static drivertest::ScratchDatabase* s_db;
};

// A static data member that is not inline needs this definition outside the class. It starts as
// null, which is the state that SetUpTestSuite() leaves when there is no server.
drivertest::ScratchDatabase* LayoutMySQLQueryServer::s_db = nullptr;

/// The MySQL option sets with no blank between a name and "(": the server reads "SUM (a)"
/// as something else than "SUM(a)" (unless sql_mode holds IGNORE_SPACE), so that option
/// cannot keep a call to a built-in function valid.
std::vector<std::pair<const char*, Options>> serverOptionSets()
{
    std::vector<std::pair<const char*, Options>> sets;
    for (const auto& [name, options] : mysqlOptionSets()) {
        // The lambda below is stored and called after this loop has ended, so it needs a copy of
        // its own and not a reference into the loop's element. The named copy is also needed
        // because a structured binding cannot be captured by a lambda before C++20.
        const Options base = options;
        sets.emplace_back(name, [base](TPLSQLFormatter& f) {
            // An option set may come without a function, which stands for no change to the
            // options, so it must be tested before the call.
            if (base)
                base(f);
            // Set after base has run, so that it wins over a set that turns the blank on.
            f.setSpaceBeforeParens(false);
        });
    }
    return sets;
}

/// The formatted text under the options, which must format.
QString formatted(const QString& source, const Options& options)
{
    // Starts at 0 and not at -1, the value that stands for no error, so the check below passes
    // only if format() has written its result here.
    qint32 line = 0;
    const QString out = format(source, options, &line);
    // EXPECT and not ASSERT, because an ASSERT macro needs a function that returns void. After a
    // failure the text is still returned, and the caller goes on to run it.
    EXPECT_EQ(line, -1) << source.toStdString();
    return out;
}

} // namespace

TEST_F(LayoutMySQLQueryServer, QueriesGiveTheSameRowsFormatted)
{
    TESSALY_REQUIRE_MARIADB();
    // A query added here must give the same rows in the same order on each run, so it should not
    // depend on the time or on an open order of rows. Many of these depend on grouping. For "a AND
    // NOT c IS NULL OR (a) AND (id)", row 1 passes by the first half, row 3 (c is NULL) by the
    // second, row 2 gives NULL and row 4 gives 0, so the result is 1 and 3.
    const char* const queries[] = {
        "WITH RECURSIVE seq (n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM seq WHERE n < 5) SELECT n FROM seq",
        "SET STATEMENT max_statement_time = 10 FOR SELECT id, a FROM t WHERE id > 1",
        "WITH r AS (SELECT id, a FROM t WHERE a > 0) SELECT r.id, u.x FROM r JOIN u ON u.t_id = r.id ORDER BY u.x",
        "SELECT id, ROW_NUMBER() OVER (PARTITION BY b ORDER BY id DESC) AS rn, "
        "SUM(a) OVER (ORDER BY id ROWS BETWEEN UNBOUNDED PRECEDING AND CURRENT ROW) AS running FROM t ORDER BY id",
        "SELECT id, LAG(a, 1) OVER w, COUNT(a) OVER () FROM t WINDOW w AS (ORDER BY id) ORDER BY id",
        "(SELECT a FROM t ORDER BY a DESC LIMIT 2) UNION ALL (SELECT x FROM u ORDER BY x LIMIT 1) ORDER BY 1",
        "SELECT a FROM t INTERSECT ALL SELECT x FROM u UNION DISTINCT SELECT 7 EXCEPT SELECT 0",
        "SELECT b, COUNT(a) FROM t GROUP BY b WITH ROLLUP",
        "SELECT SQL_NO_CACHE DISTINCT b FROM t FORCE INDEX (PRIMARY) WHERE id > 0 ORDER BY b",
        "SELECT a FROM t USE INDEX FOR ORDER BY (PRIMARY) WHERE id = 1 LOCK IN SHARE MODE",
        "SELECT CAST(a AS UNSIGNED), CAST(b AS CHAR(2)), CONVERT(b USING utf8mb4), EXTRACT(YEAR FROM '2026-03-04'), "
        "POSITION('n' IN b), TRIM(LEADING 'a' FROM b), SUBSTRING(b FROM 2 FOR 1) FROM t ORDER BY id",
        "SELECT b, GROUP_CONCAT(DISTINCT id ORDER BY id DESC SEPARATOR ';'), COUNT(DISTINCT a, c) FROM t GROUP BY b",
        "SELECT id FROM t WHERE b SOUNDS LIKE 'an' OR a IS UNKNOWN ORDER BY id",
        "SELECT b COLLATE utf8mb4_bin, BINARY c, @v := id FROM t WHERE b = 'ANN' COLLATE utf8mb4_general_ci",
        "SELECT MATCH (b) AGAINST ('ann' IN BOOLEAN MODE) FROM t ORDER BY id",
        "SELECT id FROM t WHERE a = (SELECT MAX(a) FROM t)",
        "SELECT id FROM t WHERE a AND NOT c IS NULL OR (a) AND (id) ORDER BY id",
        "SELECT id, CASE WHEN a THEN 'y' ELSE 'n' END, IF(a, 1, 2) FROM t WHERE MATCH (b) AGAINST ('ann') ORDER BY id",
        "SELECT b, COUNT(*) FROM t JOIN u ON u.x AND u.t_id = t.id GROUP BY b HAVING MAX(a) ORDER BY b",
        "SELECT id, a IN (5, 7), a = 5 AS five, a > 0 AND c IS NULL x, SUM(a > 0) OVER (), COUNT(a = 5 OR NULL) OVER () "
        "FROM t ORDER BY id",
        "SELECT id, a * -1, a / -2, - -a, -(a) * .5, a DIV -2, 1. + 1e-3 FROM t ORDER BY id",
        "SELECT t.id, u.x FROM ((t JOIN u ON u.t_id = t.id) LEFT JOIN u AS v ON v.id = u.id) ORDER BY 1, 2",
        "SELECT t.id, v.x FROM t LEFT JOIN (u JOIN u AS v ON v.id = u.id) ON u.t_id = t.id ORDER BY 1, 2",
        "SELECT id, (SELECT MAX(x) FROM u) - a, NULLIF((SELECT COUNT(0) FROM u WHERE u.t_id = t.id), 0), "
        "EXISTS (SELECT 1 FROM u WHERE u.t_id = t.id) FROM t ORDER BY id",
        "SELECT id, a MOD 3, MOD(id, 2) FROM t WHERE id MOD 2 = 1 ORDER BY a IS NULL, a > 4 DESC, id",
        "SELECT b, a > 4, COUNT(*) FROM t GROUP BY b, a > 4 WITH\n ROLLUP",
        "SELECT a FROM t UNION (SELECT x FROM u) ORDER BY 1",
        "((SELECT a FROM t WHERE a > 1) UNION (SELECT x FROM u) ORDER BY 1 DESC) LIMIT 2",
        "SELECT id FROM t WHERE a IN (WITH w AS (SELECT 5 AS a) SELECT a FROM w)",
        "VALUES (1, 'a'), (3, 'b') ORDER BY 1 DESC",
        "SELECT id FROM t UNION VALUES (9) ORDER BY 1",
        "SELECT a FROM t USE /* primary */ KEY (PRIMARY) WHERE id = 1 LOCK\n IN SHARE MODE",
        "SELECT id, CONVERT(a, CHAR), CONVERT(a, DECIMAL(5, 1)), WEIGHT_STRING(b AS CHAR(3)), ROW(id, a) = (SELECT 1, 5) "
        "FROM t ORDER BY id",
        "SELECT id FROM t WHERE a = SOME (SELECT x FROM u) OR a < ANY (SELECT 3) OR a >= ALL (SELECT x FROM u) "
        "OR DATE '2026-01-02' < TIMESTAMP '2020-01-01 00:00:00' ORDER BY id",
        "SELECT COUNT(*) FROM t HAVING COUNT(*) > 0",
        "SELECT jt.* FROM JSON_TABLE('[{\"a\":1,\"b\":[1,2]}]', '$[*]' COLUMNS (id FOR ORDINALITY, a INT PATH '$.a' "
        "DEFAULT '0' ON EMPTY NULL ON ERROR, x VARCHAR(10) EXISTS PATH '$.b', NESTED PATH '$.b[*]' COLUMNS (b INT PATH "
        "'$'))) AS jt",
        "SELECT t.id, j.v FROM t JOIN JSON_TABLE(CONCAT('[', t.id, ']'), '$[*]' COLUMNS (v INT PATH '$')) AS j ON 1 "
        "ORDER BY 1",
    };
    auto c = connection();
    for (const char* q : queries) {
        const QString source = QString::fromUtf8(q);
        // The source runs once, and its rows serve as the reference for every option set.
        const QString expected = rows(c.get(), source);
        for (const auto& [name, options] : serverOptionSets()) {
            SCOPED_TRACE(std::string(name) + ": " + q);
            const QString out = formatted(source, options);
            // On a failure the formatted text is printed with its line breaks marked, next to the
            // trace that names the option set and the source.
            EXPECT_EQ(rows(c.get(), out).toStdString(), expected.toStdString()) << lines(out).toStdString();
        }
    }
}

TEST_F(LayoutMySQLQueryServer, ChangesDoTheSameFormatted)
{
    TESSALY_REQUIRE_MARIADB();
    // Each change runs in a transaction on the source text, then again (rolled back first) as
    // formatted: the tables end the same.
    const char* const changes[] = {
        "INSERT IGNORE INTO t (id, a) VALUES (1, 99), (5, 1)",
        "REPLACE INTO t (id, a, b) VALUES (2, 8, 'bo')",
        "INSERT INTO t (id, a) VALUES (3, 1) ON DUPLICATE KEY UPDATE a = VALUES(a) + 1, c = DEFAULT",
        "UPDATE LOW_PRIORITY t, u SET t.a = u.x WHERE u.t_id = t.id AND u.x > 15",
        "DELETE t, u FROM t JOIN u ON u.t_id = t.id WHERE u.x = 30",
        "DELETE FROM t USING t JOIN u ON u.t_id = t.id WHERE u.x = 10",
        "DELETE QUICK FROM t WHERE a IS NOT NULL ORDER BY id DESC LIMIT 2",
        "UPDATE t SET a = a--1 WHERE id = 2",
        "DELETE FROM t WHERE a AND NOT c IS NULL",
        "INSERT INTO t (id, a) SELECT u.t_id, u.x FROM u JOIN t ON t.id = u.id ON DUPLICATE KEY UPDATE a = VALUES(a) + 1",
        "INSERT INTO t (id, a) WITH s AS (SELECT 9 AS i) SELECT i, i + 1 FROM s",
        "INSERT INTO t (id, a) VALUES (8, 2) RETURNING *",
    };
    // Reads both tables as one sorted list, so a single comparison covers a change to either.
    // CONCAT_WS skips NULL arguments, which would make a missing a look like a missing b; IFNULL
    // puts "-" in their place, so row 2 reads "2/-/bob/y". The leading 'u' keeps the rows of u
    // apart from those of t.
    const QString state = QStringLiteral(
        "SELECT CONCAT_WS('/', id, IFNULL(a, '-'), IFNULL(b, '-'), IFNULL(c, '-')) FROM t UNION ALL "
        "SELECT CONCAT_WS('/', 'u', id, t_id, x) FROM u ORDER BY 1");
    auto c = connection();
    for (const char* change : changes) {
        const QString source = QString::fromUtf8(change);
        // Each run must begin from the same rows, which the rollback below brings back. This needs
        // a transactional storage engine, and as CREATE TABLE names none, the server's default has
        // to be one. A statement that commits by itself, such as DDL, cannot be added to the list.
        c->ExecSQL(QStringLiteral("START TRANSACTION"));
        c->ExecSQL(source);
        // Read before the rollback and on the same connection, which sees its own uncommitted
        // changes. For the INSERT of (3, 1) with ON DUPLICATE KEY UPDATE, a becomes 1 + 1 and c
        // its default NULL, so row 3 reads "3/2/ann/-".
        const QString expected = rows(c.get(), state);
        c->ExecSQL(QStringLiteral("ROLLBACK"));
        for (const auto& [name, options] : serverOptionSets()) {
            SCOPED_TRACE(std::string(name) + ": " + change);
            const QString out = formatted(source, options);
            c->ExecSQL(QStringLiteral("START TRANSACTION"));
            c->ExecSQL(out);
            EXPECT_EQ(rows(c.get(), state).toStdString(), expected.toStdString()) << lines(out).toStdString();
            c->ExecSQL(QStringLiteral("ROLLBACK"));
        }
    }
}

TEST_F(LayoutMySQLQueryServer, TheServersOwnSqlFormatsAndStillRuns)
{
    TESSALY_REQUIRE_MARIADB();
    auto c = connection();
    // A view's definition as the server writes it back (back-quoted, lower case, a window).
    c->ExecSQL(QStringLiteral("CREATE OR REPLACE VIEW ranked AS SELECT b, a, RANK() OVER (PARTITION BY b ORDER BY a DESC) "
                              "AS r FROM t WHERE a IS NOT NULL"));
    // DATABASE() is the scratch database, because connection() opened with its name.
    const QString definition = rows(c.get(), QStringLiteral(
        "SELECT VIEW_DEFINITION FROM information_schema.VIEWS WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = 'ranked'"));
    // rows() gives an empty string when the view is not found, and the ORDER BY added below would
    // then be run with no query before it.
    ASSERT_FALSE(definition.isEmpty());
    // The definition has no order of its own outside the window, so one is added to make the rows
    // comparable. The row with a NULL drops out, which leaves ann 5 with rank 2, ann 7 with rank 1
    // and cy 0 with rank 1.
    const QString expected = rows(c.get(), definition + QStringLiteral(" ORDER BY 1, 2"));
    for (const auto& [name, options] : serverOptionSets()) {
        SCOPED_TRACE(std::string(name));
        // The ORDER BY is added before formatting, so the formatter sees the same statement that
        // gave the expected rows.
        const QString out = formatted(definition + QStringLiteral(" ORDER BY 1, 2"), options);
        EXPECT_EQ(rows(c.get(), out).toStdString(), expected.toStdString()) << lines(out).toStdString();
    }

    // The dump's INSERT of several rows (mariadb-dump's form), formatted, loads the same rows.
    QFile dump(QStringLiteral(TESSALY_FIXTURES "/formatter/query/dump.sql"));
    ASSERT_TRUE(dump.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(dump.readAll());
    const qsizetype from = text.indexOf(QLatin1String("INSERT INTO"));
    // The end cannot be the first semicolon, because a note in the data contains one ("it's;
    // fine"). The search therefore first goes to the text that closes a row's date and time, and
    // takes the next semicolon after it. Subtracting from turns that position into the length
    // mid() expects, and the semicolon itself is left out.
    const QString insert = text.mid(from, text.indexOf(u';', text.indexOf(QLatin1String("00:00:00')"), from)) - from);
    c->ExecSQL(QStringLiteral("CREATE TABLE orders (id INT PRIMARY KEY, customer VARCHAR(20), amount DECIMAL(8,2), "
                              "note TEXT, placed DATETIME)"));
    const QString contents = QStringLiteral("SELECT * FROM orders ORDER BY id");
    c->ExecSQL(insert);
    const QString loaded = rows(c.get(), contents);
    // Shows that the value with the quote and the semicolon reached the table whole. Otherwise the
    // comparisons below could agree on data that lacks the hard case.
    EXPECT_TRUE(loaded.contains(QLatin1String("it's; fine")));
    for (const auto& [name, options] : serverOptionSets()) {
        SCOPED_TRACE(std::string(name));
        // The rows of the previous load have the same primary keys, so the table has to be emptied
        // before the INSERT can run again.
        c->ExecSQL(QStringLiteral("DELETE FROM orders"));
        c->ExecSQL(formatted(insert, options));
        EXPECT_EQ(rows(c.get(), contents).toStdString(), loaded.toStdString());
    }
}

TEST_F(LayoutMySQLQueryServer, TheSysViewsFormatAndTheServerReadsThemAsBefore)
{
    TESSALY_REQUIRE_MARIADB();
    // Each view of the sys schema as the server writes it (SHOW CREATE VIEW), formatted and
    // created again beside it under a name of this run (its calls of sys functions are not
    // qualified: sys is the connection's database): the server reads the same query from it (its stored
    // definition is the original's), and a view of steady rows returns the same rows.
    auto c = drivertest::newConnection(QStringLiteral("sys"));
    c->Open();
    // rows() returns an empty string for no views, and splitting that would give a list with one
    // empty name. Skipping empty parts makes the list empty, which the assertion below relies on.
    const QStringList views = rows(c.get(), QStringLiteral("SELECT TABLE_NAME FROM information_schema.VIEWS "
                                                           "WHERE TABLE_SCHEMA = 'sys' ORDER BY 1"))
                                  .split(u'\n', Qt::SkipEmptyParts);
    ASSERT_FALSE(views.isEmpty()) << "the test server has no sys schema";
    const auto definition = [&](const QString& view) {
        return rows(c.get(), QStringLiteral("SELECT VIEW_DEFINITION FROM information_schema.VIEWS WHERE TABLE_SCHEMA = "
                                            "'sys' AND TABLE_NAME = %1")
                                 .arg(c->QuoteString(view)));
    };
    // The copy is created in sys itself, so its name is derived from the scratch database's name
    // to keep it apart from the server's own views. This form is quoted for use in SQL;
    // definition() compares the name as a string and needs it without the quoting.
    const QString copy = MySQLText::QuoteIdentifier(s_db->name() + QStringLiteral("_view"));
    for (const QString& view : views) {
        TMyQuery show(c.get());
        show.SetSQL(QStringLiteral("SHOW CREATE VIEW sys.") + MySQLText::QuoteIdentifier(view));
        show.Open();
        ASSERT_FALSE(show.Eof()) << view.toStdString();
        QString source = show.Fields()[1].AsString();
        const QString named = QStringLiteral("VIEW ") + MySQLText::QuoteIdentifier(view);
        // If the name were written in another way, the replacement below would change nothing, and
        // the statement would still name the server's own view.
        ASSERT_TRUE(source.contains(named)) << source.toStdString();
        source.replace(named, QStringLiteral("VIEW ") + copy);
        const QString expected = definition(view);
        ASSERT_FALSE(expected.isEmpty()) << view.toStdString();
        for (const auto& [name, options] : serverOptionSets()) {
            SCOPED_TRACE(std::string(name) + ": " + view.toStdString());
            const QString out = formatted(source, options);
            c->ExecSQL(out);
            // The server stores its own rewriting of a view's query and not the text it was sent.
            // Equal definitions therefore mean that it parsed both texts to the same query,
            // whatever their layout.
            EXPECT_EQ(definition(s_db->name() + QStringLiteral("_view")).toStdString(), expected.toStdString())
                << lines(out).toStdString();
            // This view is the one whose rows are compared. For the others the stored definition
            // is the whole check.
            if (view == QLatin1String("version")) {
                EXPECT_EQ(rows(c.get(), QStringLiteral("SELECT * FROM ") + copy).toStdString(),
                          rows(c.get(), QStringLiteral("SELECT * FROM sys.version")).toStdString());
            }
            // The next option set creates its copy under the same name, so this one has to be gone
            // first.
            c->ExecSQL(QStringLiteral("DROP VIEW ") + copy);
        }
    }
}

TEST_F(LayoutMySQLQueryServer, ViewsOfEveryQueryFormGiveTheSameRowsFormatted)
{
    TESSALY_REQUIRE_MARIADB();
    // Views holding the query forms, as the server writes them back (SHOW CREATE VIEW),
    // formatted and created under another name: both give the same rows.
    const char* const bodies[] = {
        "SELECT t.id, u.x FROM ((t JOIN u ON u.t_id = t.id) LEFT JOIN u AS v ON v.id = u.id)",
        "SELECT id, a MOD 2 AS m, (SELECT MAX(x) FROM u) - a AS d, EXISTS (SELECT 1 FROM u WHERE u.t_id = t.id) AS e, "
        "IF(a IS NULL, 'none', IFNULL(CONCAT(b, IF(a > 4, '+', '-')), '')) AS f, "
        "CASE WHEN a > 4 THEN 'big' WHEN a IS NULL THEN 'null' ELSE 'small' END AS g FROM t",
        "(SELECT a FROM t WHERE a > 1) UNION ALL (SELECT x FROM u) ORDER BY 1 LIMIT 3",
        "SELECT b, COUNT(*) AS n FROM t GROUP BY b WITH ROLLUP",
        "SELECT b, a FROM t ORDER BY a IS NULL, b DESC",
    };
    auto c = connection();
    int number = 0;
    for (const char* body : bodies) {
        // Gives form1 to form5, one for each body. These views stay in the scratch database, while
        // the formatted copies are dropped after each option set.
        const QString view = QStringLiteral("form%1").arg(++number);
        c->ExecSQL(QStringLiteral("CREATE VIEW %1 AS %2").arg(view, QString::fromUtf8(body)));
        TMyQuery show(c.get());
        show.SetSQL(QStringLiteral("SHOW CREATE VIEW ") + view);
        show.Open();
        // The back quotes are part of the search text, so just the whole identifier is replaced:
        // `form1` becomes `form1_f`, and a longer name that contains form1 is not touched.
        const QString source = show.Fields()[1].AsString().replace(QStringLiteral("`%1`").arg(view),
                                                                   QStringLiteral("`%1_f`").arg(view));
        // SELECT * from a view promises no order, even when the view has an ORDER BY inside, hence
        // the sorted form. The order still matters where it meets a LIMIT: the third body keeps
        // the three smallest of 5, 7, 10, 20 and 30, so losing its ORDER BY could change which
        // rows are left.
        const QString expected = sortedRows(c.get(), QStringLiteral("SELECT * FROM %1").arg(view));
        for (const auto& [name, options] : serverOptionSets()) {
            SCOPED_TRACE(std::string(name) + ": " + body);
            const QString out = formatted(source, options);
            c->ExecSQL(out);
            EXPECT_EQ(sortedRows(c.get(), QStringLiteral("SELECT * FROM %1_f").arg(view)).toStdString(),
                      expected.toStdString())
                << lines(out).toStdString();
            c->ExecSQL(QStringLiteral("DROP VIEW %1_f").arg(view));
        }
    }
}
