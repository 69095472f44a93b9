// The grid's SQL text built from its structured state, and the record-limit arithmetic.
#include "data/GridModel.h"
#include "data/GridRows.h"
#include "data/GridSql.h"
#include "data/LimitPager.h"

#include <gtest/gtest.h>

namespace {

// One row of the table below. The inputs stand for the state set on a fresh TGridSql, and expected
// is the complete statement, whitespace included. The name only labels a failure.
struct SqlCase {
    const char* name;
    // Each filter reads as column, is-null flag, value. With the flag set the value plays no part
    // and the column is tested with IS NULL. Several filters are joined by AND in the order they
    // were set.
    QList<TGridSql::ColumnFilter> filters;
    QString condition;
    QList<TGridSql::SortKey> order;
    bool limit;
    qint64 offset;
    bool noBackslashEscapes;
    const char* expected;
};

TEST(GridSql, TextFromFilterOrderAndLimit)
{
    const QString base = QStringLiteral("select * from `shop`.`CUSTOMER_LIMITS`");
    // Spacing is part of what is checked. The clauses start on a new line, a filter opens with "
    // where  " with two trailing spaces, and the order follows it on the same line, or starts that
    // line itself when there is no filter. LIMIT takes its own line. Column names are quoted with
    // backticks and an inner backtick is doubled, so na`me becomes `na``me`. The builder condition
    // goes last, in parentheses, because its OR would otherwise bind more loosely than the AND
    // before it.
    const QList<SqlCase> cases = {
        {"plain", {}, {}, {}, false, 0, false, "select * from `shop`.`CUSTOMER_LIMITS`"},
        {"limit only", {}, {}, {}, true, 0, false, "select * from `shop`.`CUSTOMER_LIMITS`\nLIMIT 0,100"},
        {"two sort keys, second descending", {}, {},
         {{"a", false}, {"CREDIT_LIMIT", true}}, false, 0, false,
         "select * from `shop`.`CUSTOMER_LIMITS`\norder by `a` ASC, `CREDIT_LIMIT` DESC"},
        {"filter and sort and page", {{"CREDIT_LIMIT", false, "100"}}, {}, {{"name", false}}, true, 200, false,
         "select * from `shop`.`CUSTOMER_LIMITS`\n where  `CREDIT_LIMIT` = '100' order by `name` ASC\nLIMIT 200,100"},
        {"quotes and backslashes", {{"na`me", false, "O'Brien \\ \"x\""}}, {}, {}, false, 0, false,
         "select * from `shop`.`CUSTOMER_LIMITS`\n where  `na``me` = 'O''Brien \\\\ \"x\"'"},
        {"no backslash escapes mode", {{"name", false, "a\\'b"}}, {}, {}, false, 0, true,
         "select * from `shop`.`CUSTOMER_LIMITS`\n where  `name` = 'a\\''b'"},
        {"NULL value and a second column", {{"x", true, {}}, {"LIMIT", false, "LIMIT 1,2"}}, {}, {}, true, 0, false,
         "select * from `shop`.`CUSTOMER_LIMITS`\n where  `x` IS NULL AND `LIMIT` = 'LIMIT 1,2'\nLIMIT 0,100"},
        {"builder condition with a column filter", {{"a", false, "1"}}, "b > 2 OR c < 1", {}, false, 0, false,
         "select * from `shop`.`CUSTOMER_LIMITS`\n where  `a` = '1' AND (b > 2 OR c < 1)"},
    };
    for (const SqlCase& c : cases) {
        // A new object for each case keeps filters and order from leaking into the next one.
        TGridSql sql;
        sql.setBase(base);
        for (const auto& f : c.filters)
            sql.setColumnFilter(f);
        sql.setCondition(c.condition);
        sql.setOrder(c.order);
        sql.setLimitActive(c.limit);
        // The limit is set even when it is inactive, so the cases without LIMIT show that the
        // active flag alone decides. The page size is always 100, so offset 200 gives LIMIT
        // 200,100.
        sql.setLimit(c.offset, 100);
        sql.setNoBackslashEscapes(c.noBackslashEscapes);
        // Both sides are std::string, so the characters are compared rather than pointers, and a
        // mismatch prints readably.
        EXPECT_EQ(sql.text().toStdString(), std::string(c.expected)) << c.name;
        EXPECT_TRUE(sql.text().startsWith(base)) << c.name;  // the base is never rewritten
    }
}

TEST(GridSql, FilterChangeKeepsOrderAndCountFollowsFilter)
{
    TGridSql sql;
    sql.setBase(QStringLiteral("select * from `t`"));
    sql.setOrder({{QStringLiteral("b"), true}});
    sql.setColumnFilter({QStringLiteral("a"), false, QStringLiteral("1")});
    // Filters are keyed by column: if this one were added instead, the clause would read `a` = '1'
    // AND `a` = '2' and match nothing.
    sql.setColumnFilter({QStringLiteral("a"), false, QStringLiteral("2")});  // replaces
    EXPECT_EQ(sql.clauseLine(), QStringLiteral(" where  `a` = '2' order by `b` DESC"));
    // The count keeps the filter but drops the order, which cannot change the number of rows.
    EXPECT_EQ(sql.countSql(QStringLiteral("`db`.`t`")),
              QStringLiteral("Select count(*)  From `db`.`t` where  `a` = '2'"));
    sql.clearFilter();
    EXPECT_EQ(sql.clauseLine(), QStringLiteral("order by `b` DESC"));
    EXPECT_EQ(sql.countSql(QStringLiteral("`db`.`t`")), QStringLiteral("Select count(*)  From `db`.`t`"));
    // The list asks for one row more than its maximum, 1001 for 1000, which is enough to tell a
    // full list from one that was cut off.
    EXPECT_EQ(TGridSql::valueListSql(QStringLiteral("CREDIT_LIMIT"), QStringLiteral("`db`.`t`"), 1000),
              QStringLiteral("Select DISTINCT `CREDIT_LIMIT` From `db`.`t` LIMIT 1001"));
}

// Walks the pager and records, after each move, the clause of the page shown and the hints.
TEST(LimitPager, PagesAndHints)
{
    struct Step {
        // A pointer to member lets the table itself name the move to make.
        void (TLimitPager::*move)();
        const char* shown;
        const char* prior;
        const char* next;
        bool back, forward;
    };
    TLimitPager p;
    // 350 rows in pages of 100 start at 0, 100, 200 and 300, so the last page holds 50 rows and
    // LimitTop is its offset, not the row count.
    p.start(350, 100);
    EXPECT_EQ(p.LimitTop(), 300);
    EXPECT_EQ(p.limitText(), QStringLiteral("LIMIT 0,100"));
    EXPECT_EQ(p.firstHint(), QStringLiteral("LIMIT 0,100"));
    EXPECT_EQ(p.nextHint(), QStringLiteral("LIMIT 100,100"));
    EXPECT_EQ(p.lastHint(), QStringLiteral("LIMIT 300,100"));
    EXPECT_FALSE(p.canGoBack());
    EXPECT_TRUE(p.canGoForward());
    // The steps build on each other, since one pager walks through them all. The two hints differ
    // at the edges: the prior hint stops at offset 0, while the next hint still names LIMIT
    // 400,100 on the last page, so only canGoForward tells that nothing follows. The final step
    // repeats prior on the first page and must change nothing.
    const QList<Step> steps = {
        {&TLimitPager::next, "LIMIT 100,100", "LIMIT 0,100", "LIMIT 200,100", true, true},
        {&TLimitPager::last, "LIMIT 300,100", "LIMIT 200,100", "LIMIT 400,100", true, false},
        {&TLimitPager::prior, "LIMIT 200,100", "LIMIT 100,100", "LIMIT 300,100", true, true},
        {&TLimitPager::prior, "LIMIT 100,100", "LIMIT 0,100", "LIMIT 200,100", true, true},
        {&TLimitPager::prior, "LIMIT 0,100", "LIMIT 0,100", "LIMIT 100,100", false, true},
        {&TLimitPager::prior, "LIMIT 0,100", "LIMIT 0,100", "LIMIT 100,100", false, true},
    };
    for (const Step& s : steps) {
        (p.*s.move)();
        EXPECT_EQ(p.limitText().toStdString(), s.shown);
        EXPECT_EQ(p.priorHint().toStdString(), s.prior) << s.shown;
        EXPECT_EQ(p.nextHint().toStdString(), s.next) << s.shown;
        EXPECT_EQ(p.canGoBack(), s.back) << s.shown;
        EXPECT_EQ(p.canGoForward(), s.forward) << s.shown;
    }
}

TEST(LimitPager, EdgeCounts)
{
    // Here top is the expected offset of the last page, and forward is whether the first page has
    // a successor. With 101 rows the last page starts at 100 and holds one row; with 300 it starts
    // at 200; with none it stays at 0 rather than going negative.
    struct Case {
        qint64 rows;
        int n;
        qint64 top;
        bool forward;
    };
    // A count that is a multiple of N has no empty page after the last one.
    for (const Case& c : {Case{300, 100, 200, true}, Case{0, 100, 0, false}, Case{100, 100, 0, false},
                          Case{101, 100, 100, true}, Case{1, 25, 0, false}}) {
        TLimitPager p;
        p.start(c.rows, c.n);
        EXPECT_EQ(p.LimitTop(), c.top) << c.rows;
        EXPECT_EQ(p.canGoForward(), c.forward) << c.rows;
        p.last();
        EXPECT_FALSE(p.canGoForward()) << c.rows;
        EXPECT_EQ(p.offset(), c.top) << c.rows;
    }
    EXPECT_EQ(TLimitPager::PageSizeFromText(QStringLiteral("50")), 50);
    // Text that is not a number, zero and negative values fall back to 100, since paging needs a
    // positive step.
    EXPECT_EQ(TLimitPager::PageSizeFromText(QStringLiteral("abc")), 100);
    EXPECT_EQ(TLimitPager::PageSizeFromText(QStringLiteral("0")), 100);
    EXPECT_EQ(TLimitPager::PageSizeFromText(QStringLiteral("-5")), 100);
}

TEST(GridDisplayText, BinaryAndInvalidTextShowAsHex)
{
    TFieldDesc text;
    text.MySQLType = TMySQLType::VarString;
    text.CharsetNr = 45;
    TFieldDesc blob;
    blob.MySQLType = TMySQLType::Blob;
    blob.CharsetNr = 63;
    const TWireCharset utf8 = TWireCharset::ForName(QStringLiteral("utf8mb4"));
    const QByteArray good = QByteArrayLiteral("caf\xc3\xa9");
    // The byte ff never occurs in valid UTF-8. One bad byte turns the whole value into hex, so the
    // readable a appears as 61 too.
    const QByteArray bad = QByteArrayLiteral("a\xff\xfe");
    EXPECT_EQ(GridDisplayText(text, utf8, good.constData(), good.size()), QStringLiteral("caf\u00e9"));
    EXPECT_EQ(GridDisplayText(text, utf8, bad.constData(), bad.size()), QStringLiteral("0x61FFFE"));
    // The same bytes that showed as text above become hex here, so the field description decides
    // and not only whether the bytes decode.
    EXPECT_EQ(GridDisplayText(blob, utf8, good.constData(), good.size()), QStringLiteral("0x636166C3A9"));
    // In full, 5000 bytes would take 10002 characters as hex with its prefix; the last argument
    // caps that, and the dots mark the cut.
    const QByteArray big(5000, '\x01');
    const QString shown = GridDisplayText(blob, utf8, big.constData(), big.size(), 100);
    EXPECT_TRUE(shown.endsWith(QStringLiteral("...")));
    EXPECT_LE(shown.size(), 104);
}

} // namespace

namespace {

// Builds a one-column block of consecutive numbers as decimal text. The values lie back to back in
// data, and ends holds the offset just past each one: makeBlock(9, 3) gives data 91011 and ends 1,
// 3, 5.
TRowBlockPtr makeBlock(int firstValue, int rows)
{
    auto block = QSharedPointer<TRowBlock>::create();
    block->columns = 1;
    for (int r = 0; r < rows; ++r) {
        block->data += QByteArray::number(firstValue + r);
        // Taken after the append, so it marks where this value stops and the next begins.
        block->ends.push_back(quint32(block->data.size()));
        ++block->rows;
    }
    return block;
}

// Rows asked for show as placeholders until they arrive; a late block of an earlier run is
// dropped; the end of the result removes the placeholders nobody filled.
TEST(GridModel, PlaceholdersAndGenerations)
{
    auto columns = QSharedPointer<TGridColumns>::create();
    TFieldDesc id;
    id.Name = QStringLiteral("id");
    id.MySQLType = TMySQLType::Long;
    columns->descs.push_back(id);
    columns->charsets.push_back(TWireCharset::ForName(QStringLiteral("utf8mb4")));

    TGridModel model;
    // The block size sets how many placeholders one fetch adds: 4 loaded rows become 14 below.
    model.setBlockSize(10);
    QList<quint64> requested;
    QObject::connect(&model, &TGridModel::fetchRequested, &model,
                     [&](quint64 generation, int) { requested << generation; });
    model.reset(1);
    model.setColumns(1, columns);
    model.appendRows(1, makeBlock(0, 4), false);
    EXPECT_EQ(model.rowCount(), 4);
    ASSERT_TRUE(model.canFetchMore(QModelIndex()));
    model.fetchMore(QModelIndex());
    EXPECT_EQ(requested, QList<quint64>{1});
    EXPECT_EQ(model.rowCount(), 14);
    EXPECT_TRUE(model.index(9, 0).data(TGridModel::PlaceholderRole).toBool());
    EXPECT_FALSE(model.canFetchMore(QModelIndex()));  // one request at a time

    model.reset(2);  // a new run
    // The generation is the only thing that tells these rows from current ones, so every call has
    // to carry the number of the run it belongs to.
    model.appendRows(1, makeBlock(100, 5), false);  // late rows of the first run
    EXPECT_EQ(model.rowCount(), 0);
    model.setColumns(1, columns);  // late columns of the first run
    EXPECT_EQ(model.columnCount(), 0);
    model.setColumns(2, columns);
    model.appendRows(2, makeBlock(7, 3), false);
    model.fetchMore(QModelIndex());
    // Three rows plus ten placeholders make 13. The two arriving rows fill rows 3 and 4, leaving 5
    // in total, with value 11 in the last.
    model.appendRows(2, makeBlock(10, 2), true);  // the end: 8 placeholders go
    EXPECT_EQ(model.rowCount(), 5);
    EXPECT_EQ(model.index(4, 0).data().toString(), QStringLiteral("11"));
    EXPECT_FALSE(model.index(4, 0).data(TGridModel::PlaceholderRole).toBool());
    EXPECT_FALSE(model.canFetchMore(QModelIndex()));
}

// Blocks handed over together make one insertion: they fill the placeholders first, the rest
// goes in as one range after them, in order, and a new row typed meanwhile stays last.
TEST(GridModel, SeveralBlocksMakeOneInsertion)
{
    auto columns = QSharedPointer<TGridColumns>::create();
    TFieldDesc id;
    id.Name = QStringLiteral("id");
    id.MySQLType = TMySQLType::Long;
    columns->descs.push_back(id);
    columns->charsets.push_back(TWireCharset::ForName(QStringLiteral("utf8mb4")));

    TGridModel model;
    model.setBlockSize(5);
    model.reset(1);
    model.setColumns(1, columns);
    model.appendRows(1, makeBlock(0, 2), false);
    model.fetchMore(QModelIndex());  // rows 2..6 wait as placeholders
    ASSERT_EQ(model.rowCount(), 7);
    QList<std::pair<int, int>> inserted;
    QList<int> counts;  // the row count each insertion ends with
    int changed = 0;
    // The count is read inside the slot, so it shows that the model already reports its new size
    // when views hear of the insertion.
    QObject::connect(&model, &QAbstractItemModel::rowsInserted, &model, [&](const QModelIndex&, int first, int last) {
        inserted << std::pair{first, last};
        counts << model.rowCount();
    });
    QObject::connect(&model, &QAbstractItemModel::dataChanged, &model, [&] { ++changed; });
    // Ten rows arrive for five placeholders. The first block and half of the second fill rows 2 to
    // 6, reported as a single change, and the other five go in as rows 7 to 11. The null block is
    // skipped.
    model.appendRows(1, {makeBlock(2, 3), makeBlock(5, 4), TRowBlockPtr(), makeBlock(9, 3)}, false);
    EXPECT_EQ(changed, 1);
    ASSERT_EQ(inserted.size(), 1);
    EXPECT_EQ(inserted.first(), (std::pair{7, 11}));
    EXPECT_EQ(counts, QList<int>{12});
    EXPECT_EQ(model.loadedRows(), 12);
    for (int row = 0; row < 12; ++row)
        EXPECT_EQ(model.index(row, 0).data().toString(), QString::number(row)) << row;

    model.setEditable(true);
    ASSERT_EQ(model.beginNewRow(), 12);
    inserted.clear();
    counts.clear();
    // No placeholders remain, so all three rows are inserted at 12, ahead of the new row, which
    // moves from 12 to 15. With it the model counts 16 rows.
    model.appendRows(1, {makeBlock(12, 2), makeBlock(14, 1)}, true);
    ASSERT_EQ(inserted.size(), 1);
    EXPECT_EQ(inserted.first(), (std::pair{12, 14}));
    EXPECT_EQ(counts, QList<int>{16});
    EXPECT_EQ(model.newRowIndex(), 15);
    EXPECT_EQ(model.index(14, 0).data().toString(), QStringLiteral("14"));
    EXPECT_TRUE(model.atEnd());
}

} // namespace
