// The sorted merge over in-memory row streams, for each key situation.
#include "sync/data/DataMerge.h"
#include <gtest/gtest.h>

namespace {

using Row = QList<TDataValue>;

// Feeds the merge from a list held in memory. It starts before the first row, so Next() must
// return true before Value() may be called.
class MemoryRows : public TRowSource {
public:
    explicit MemoryRows(QList<Row> rows) : m_rows(std::move(rows)) {}
    // Steps from -1 to row 0 on the first call. An empty list gives false at once, and further
    // calls after the end keep giving false.
    bool Next() override { return ++m_pos < m_rows.size(); }
    const TDataValue& Value(int column) const override { return m_rows[m_pos][column]; }

private:
    QList<Row> m_rows;
    qsizetype m_pos = -1;
};

// Takes the raw text up to its first zero byte. An empty text is still a value; SQL NULL is N.
TDataValue v(const char* raw) { return TDataValue::of(QByteArray(raw)); }
const TDataValue N = TDataValue::null();

// With `keyed` false no column is a key, which puts the merge into its mode of matching rows by
// all columns.
QList<TDataColumn> idName(bool keyed)
{
    return {{QStringLiteral("id"), TValueKind::Integer, keyed, false},
            {QStringLiteral("name"), TValueKind::Text, false, false}};
}

// Collects the statements in the order the merge emits them and accepts each one by returning
// true. The counters stay in `merge` for the caller to check.
QStringList run(TDataMerge& merge, QList<Row> master, QList<Row> target)
{
    MemoryRows m(std::move(master)), t(std::move(target));
    QStringList out;
    merge.Run(m, t, [&](const QString& sql, TStatType, TDbOperation) {
        out << sql;
        return true;
    });
    return out;
}

TEST(DataMerge, PrimaryKeyGivesUpdatesAndDeletesBeforeInserts)
{
    TDataMerge merge(QStringLiteral("t"), idName(true));
    // Id 1 is only in the master, 3 and 6 only in the target. Ids 2 and 5 are in both and differ:
    // 'b' against 'B' counts as a change, and so does 'x' against NULL.
    const QStringList sql = run(merge,
        {{v("1"), v("a")}, {v("2"), v("b")}, {v("5"), v("x")}},
        {{v("2"), v("B")}, {v("3"), N}, {v("5"), N}, {v("6"), v("z")}});
    // The INSERT of id 1 comes last although 1 is the lowest key: inserts are held back until the
    // updates and deletes are out.
    EXPECT_EQ(sql, (QStringList{
        QStringLiteral("UPDATE `t` SET \r\n`name`='b'\r\nWHERE `id` = 2"),
        QStringLiteral("DELETE FROM `t` WHERE `id` = 3"),
        QStringLiteral("UPDATE `t` SET \r\n`name`='x'\r\nWHERE `id` = 5"),
        QStringLiteral("DELETE FROM `t` WHERE `id` = 6"),
        QStringLiteral("INSERT INTO `t` (`id`, `name`)\r\nVALUES(1, 'a')")}));
    EXPECT_EQ(merge.RecInserted, 1);
    EXPECT_EQ(merge.RecUpdated, 2);
    EXPECT_EQ(merge.RecDeleted, 2);
    EXPECT_EQ(merge.RecEqual, 0);
}

TEST(DataMerge, IdenticalAndEmptySides)
{
    TDataMerge same(QStringLiteral("t"), idName(true));
    // Two NULLs in the same column compare equal, so row 2 gives no UPDATE.
    EXPECT_TRUE(run(same, {{v("1"), v("a")}, {v("2"), N}}, {{v("1"), v("a")}, {v("2"), N}}).isEmpty());
    EXPECT_EQ(same.RecEqual, 2);

    TDataMerge empty(QStringLiteral("t"), idName(true));
    EXPECT_EQ(run(empty, {}, {{v("1"), v("a")}}), QStringList{QStringLiteral("DELETE FROM `t` WHERE `id` = 1")});
    EXPECT_EQ(run(empty, {{v("1"), v("a")}}, {}).size(), 1);
    EXPECT_EQ(empty.RecInserted, 1);
}

TEST(DataMerge, NoKeyMatchesAllColumnsAndDeletesDuplicatesOneByOne)
{
    TDataMerge merge(QStringLiteral("t"), idName(false));
    // One (1, 'a') of the master pairs with one of the target's three, which leaves two copies and
    // (1, 'c') to delete. NULL sorts before 1.
    const QStringList sql = run(merge,
        {{N, v("a")}, {v("1"), v("a")}, {v("1"), v("b")}},
        {{v("1"), v("a")}, {v("1"), v("a")}, {v("1"), v("a")}, {v("1"), v("c")}});
    // LIMIT 1 is what keeps the paired copy: without it the first DELETE would remove all three
    // identical rows. The text is compared as bytes (X'61' is 'a'), so a collation cannot match a
    // different spelling.
    EXPECT_EQ(sql, (QStringList{
        QStringLiteral("DELETE FROM `t` WHERE `id` = 1 and CAST(CONVERT(`name` USING utf8mb4) AS BINARY) = X'61' LIMIT 1"),
        QStringLiteral("DELETE FROM `t` WHERE `id` = 1 and CAST(CONVERT(`name` USING utf8mb4) AS BINARY) = X'61' LIMIT 1"),
        QStringLiteral("DELETE FROM `t` WHERE `id` = 1 and CAST(CONVERT(`name` USING utf8mb4) AS BINARY) = X'63' LIMIT 1"),
        QStringLiteral("INSERT INTO `t` (`id`, `name`)\r\nVALUES(Null, 'a')"),
        QStringLiteral("INSERT INTO `t` (`id`, `name`)\r\nVALUES(1, 'b')")}));
    EXPECT_EQ(merge.RecEqual, 1);
    EXPECT_EQ(merge.RecDeleted, 3);
    EXPECT_EQ(merge.RecInserted, 2);
}

TEST(DataMerge, TextKeyInByteOrderAndGeneratedColumnsNeverWritten)
{
    QList<TDataColumn> cols = {{QStringLiteral("k"), TValueKind::Text, true, false},
                               {QStringLiteral("v"), TValueKind::Integer, false, false},
                               {QStringLiteral("g"), TValueKind::Integer, false, true}};
    TDataMerge merge(QStringLiteral("t"), cols);
    // 'B' < 'a' < 'a ' in bytes: under a ci PAD SPACE collation they would all collide.
    const QStringList sql = run(merge,
        {{v("B"), v("1"), v("2")}, {v("a "), v("1"), v("2")}},
        {{v("B"), v("1"), v("9")}, {v("a"), v("1"), v("2")}});
    // The order matters here as well: 'a' has to be gone before 'a ' is inserted, or a PAD SPACE
    // key would reject the new row as a duplicate.
    EXPECT_EQ(sql, (QStringList{QStringLiteral("DELETE FROM `t` WHERE `k` = 'a'"),
                                QStringLiteral("INSERT INTO `t` (`k`, `v`)\r\nVALUES('a ', 1)")}));
    EXPECT_EQ(merge.RecEqual, 1);  // only the generated column differs
}

TEST(DataMerge, VetoedStatementsAreNotCountedAndOperationsCanBeOff)
{
    TDataMerge merge(QStringLiteral("t"), idName(true));
    // Id 3 exists only in the target. With deletes off it produces no statement at all, so the
    // callback never sees it.
    merge.AllowDelete = false;
    MemoryRows m({{v("1"), v("a")}, {v("2"), v("b")}}), t({{v("1"), v("z")}, {v("3"), v("c")}});
    QStringList out;
    merge.Run(m, t, [&](const QString& sql, TStatType type, TDbOperation) {
        out << sql;
        // Returning false refuses that one statement and leaves it out of RecUpdated; the merge
        // goes on to the INSERT of id 2.
        return type != stUpdate;
    });
    EXPECT_EQ(out.size(), 2);  // the vetoed UPDATE and the INSERT
    EXPECT_EQ(merge.RecUpdated, 0);
    EXPECT_EQ(merge.RecDeleted, 0);
    EXPECT_EQ(merge.RecInserted, 1);
}

TEST(DataMerge, RowsOutOfOrderOrDuplicateKeysStopTheMerge)
{
    TDataMerge merge(QStringLiteral("t"), idName(true));
    // Stepping both sides in parallel relies on strictly ascending keys. Here the master falls
    // from 2 to 1; in the next check the target repeats key 1.
    EXPECT_THROW(run(merge, {{v("2"), v("a")}, {v("1"), v("a")}}, {}), EDataMergeError);
    EXPECT_THROW(run(merge, {}, {{v("1"), v("a")}, {v("1"), v("b")}}), EDataMergeError);
    TDataMerge noKey(QStringLiteral("t"), idName(false));
    // Without a key, identical rows are legitimate data and must not raise the error.
    EXPECT_NO_THROW(run(noKey, {{v("1"), v("a")}, {v("1"), v("a")}}, {}));
}

TEST(DataMerge, FloatingKeysAreFoundThroughTheIndexThenMatchedExactly)
{
    // "k = value" lets the server use the key's index; the exact match follows it.
    const QList<TDataColumn> dbl = {{QStringLiteral("k"), TValueKind::Double, true, false},
                                    {QStringLiteral("v"), TValueKind::Integer, false, false}};
    TDataMerge d(QStringLiteral("t"), dbl);
    // The hex string is the ASCII text of the same number, so the second condition compares digits
    // and not rounded values.
    EXPECT_EQ(run(d, {}, {{v("0.30000000000000004"), v("1")}}), QStringList{QStringLiteral(
        "DELETE FROM `t` WHERE `k` = 0.30000000000000004 and CAST(CONVERT(`k` USING utf8mb4) AS BINARY) = X'302E3330303030303030303030303030303034'")});
    QList<TDataColumn> flt = dbl;
    flt[0].Kind = TValueKind::Float;
    TDataMerge f(QStringLiteral("t"), flt);
    // A FLOAT holding 0.1 is 0.10000000149011612 once widened to DOUBLE. The exact match therefore
    // casts the column to DOUBLE instead of comparing its text.
    EXPECT_EQ(run(f, {{v("0.10000000149011612"), v("2")}}, {{v("0.10000000149011612"), v("1")}}), QStringList{QStringLiteral(
        "UPDATE `t` SET \r\n`v`=2\r\nWHERE `k` = 0.10000000149011612 and CAST(`k` AS DOUBLE) = 0.10000000149011612")});
}

} // namespace
