// Texts held once for all the objects carrying them: equal texts share one entry, empty texts
// hold none, the last holder frees the entry, and threads may take and drop texts together.
#include "sync/engine/DependObj.h"
#include "sync/engine/FldData.h"
#include "sync/engine/ObjStringList.h"
#include "sync/engine/SharedText.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <thread>
#include <vector>

namespace {

/// Runs \a body on a thread of its own: its cache of the texts it took last starts empty, so
/// the counts it sees do not depend on what tests before it left in the calling thread's.
template <typename F> void onFreshThread(F body)
{
    std::thread(body).join();
}

TEST(SharedText, EqualTextsShareOneEntryThatTheLastHolderFrees)
{
    onFreshThread([] {
        const qsizetype before = TSharedText::DistinctCount();
        {
            // Built separately, so that they share no characters; texts no other test takes, so that
            // none is in the pool already.
            TSharedText a(QStringLiteral("utf8mb4_") + QStringLiteral("probe_ci"));
            TSharedText b(QString::fromLatin1("utf8mb4_probe_ci"));
            TSharedText c;
            c = QStringLiteral("latin1_probe");
            EXPECT_TRUE(a == b);
            EXPECT_FALSE(a == c);
            EXPECT_EQ(a.str(), QStringLiteral("utf8mb4_probe_ci"));
            EXPECT_EQ(TSharedText::DistinctCount(), before + 2);
            TSharedText copy = c;
            c = QString();
            EXPECT_EQ(copy, QStringLiteral("latin1_probe"));
            // Taking its own text back keeps it.
            copy = copy.str();
            EXPECT_EQ(copy.str(), QStringLiteral("latin1_probe"));
        }
        // Dropped with their last holder (but for the few this thread took last, kept for reuse).
        std::vector<TSharedText> many;
        for (int i = 0; i < 1000; ++i)
            many.emplace_back(QStringLiteral("column_%1").arg(i));
        EXPECT_GE(TSharedText::DistinctCount(), before + 1000);
        many.clear();
        EXPECT_LE(TSharedText::DistinctCount(), before + 16);
    });
}

TEST(SharedText, EmptyTextsHoldNothingAndStayNull)
{
    const qsizetype before = TSharedText::DistinctCount();
    for (const QString& empty : {QString(), QString(QLatin1String("")), QStringLiteral("")}) {
        TSharedText t(empty);
        EXPECT_TRUE(t.isEmpty());
        EXPECT_TRUE(t.str().isNull());
    }
    TFldData column(nullptr);
    EXPECT_TRUE(column.CharSet.str().isNull());
    EXPECT_EQ(TSharedText::DistinctCount(), before);
    column.CharSet = QStringLiteral("latin1");
    column.CharSet = QString(QLatin1String(""));
    EXPECT_TRUE(column.CharSet.str().isNull());
}

TEST(SharedText, ThreadsTakingAndDroppingTheSameTextsLoseNone)
{
    const qsizetype before = TSharedText::DistinctCount();
    auto work = [](int seed) {
        std::vector<TSharedText> held;
        for (int i = 0; i < 20000; ++i) {
            const QString text = QStringLiteral("text_%1").arg((i * 7 + seed) % 50);
            held.emplace_back(text);
            if (held.back().str() != text)
                return false;
            if (held.size() > 30)
                held.erase(held.begin(), held.begin() + 20); // drops, often the last holder
        }
        return true;
    };
    std::vector<std::thread> threads;
    bool ok[4] = {};
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] { ok[t] = work(t); });
    for (auto& th : threads)
        th.join();
    for (bool b : ok)
        EXPECT_TRUE(b);
    EXPECT_LE(TSharedText::DistinctCount(), before + 50 + 16); // what this thread's recent texts still hold
}

// More distinct texts than one step of the entries' room holds: each reads back whole, equal
// texts still share, and texts freed and taken anew (their room reused) read back too.
TEST(SharedText, ManyDistinctTextsReadBackWholeAndGoWithTheirHolders)
{
    const qsizetype before = TSharedText::DistinctCount();
    const int n = 100000;
    auto textOf = [](int i) { return QStringLiteral("many_%1").arg(i); };
    std::vector<TSharedText> held;
    held.reserve(n);
    for (int i = 0; i < n; ++i)
        held.emplace_back(textOf(i));
    // This thread's recent texts may have let go of up to 16 texts of earlier tests.
    EXPECT_GE(TSharedText::DistinctCount(), before + n - 16);
    for (int i = 0; i < n; i += 997)
        EXPECT_EQ(held[size_t(i)].str(), textOf(i));
    EXPECT_TRUE(TSharedText(textOf(54321)) == held[54321]);
    for (int i = 0; i < n; i += 2)
        held[size_t(i)] = TSharedText();
    for (int i = 0; i < n; i += 2)
        held[size_t(i)] = TSharedText(textOf(i) + QStringLiteral("_again"));
    for (int i = 0; i < n; i += 499)
        EXPECT_EQ(held[size_t(i)].str(), i % 2 ? textOf(i) : textOf(i) + QStringLiteral("_again"));
    held.clear();
    EXPECT_LE(TSharedText::DistinctCount(), before + 16); // what this thread's recent texts still hold
}

TEST(ObjStringList, CopiesKeepTheirEntriesApart)
{
    TObjStringList a(true, false);
    EXPECT_TRUE(a.IsEmpty());
    EXPECT_EQ(a.IndexOf(QStringLiteral("x")), -1);
    a.AddObject(QStringLiteral("Beta"), nullptr);
    a.AddObject(QStringLiteral("alpha"), nullptr);
    EXPECT_EQ(a.AddObject(QStringLiteral("ALPHA"), nullptr), -1); // sorted without case: already held
    TObjStringList b = a;
    b.Delete(0);
    b.Add(QStringLiteral("gamma"));
    EXPECT_EQ(a.Keys(), QStringList({QStringLiteral("alpha"), QStringLiteral("Beta")}));
    EXPECT_EQ(b.Keys(), QStringList({QStringLiteral("Beta"), QStringLiteral("gamma")}));
    a = TObjStringList();
    EXPECT_EQ(a.Count(), 0);
    EXPECT_EQ(b.IndexOf(QStringLiteral("GAMMA")), 1);
}

// Keys of objects filed under their table ("table" U+0001 "name") are held in two parts: every
// search, order and edit must see the whole key, in the same order as keys held whole.
TEST(ObjStringList, KeysFiledUnderATableReadAndSortAsWholeKeys)
{
    const QChar sep(1);
    auto key = [&](const char* table, const char* name) {
        return QString::fromUtf8(table) + sep + QString::fromUtf8(name);
    };
    // Plain keys first (no part list yet), then parted ones, in an order that is not sorted.
    const QStringList keys{QStringLiteral("orders"), key("orders", "PRIMARY"), key("order", "z"), key("orders_x", "a"),
        key("orders", "fk_customer"), QStringLiteral("ordersz"), key("", "lonely"), key("orders", "ð"),
        key("orders", "ï¿½"), QString(sep)};
    for (bool caseSensitive : {true, false}) {
        TObjStringList sorted(true, caseSensitive);
        TObjStringList unsorted(false, caseSensitive);
        QStringList expected;
        for (const QString& k : keys) {
            EXPECT_GE(sorted.AddObject(k, nullptr), 0) << qPrintable(k);
            unsorted.Add(k);
            expected << k;
        }
        std::stable_sort(expected.begin(), expected.end(), [&](const QString& a, const QString& b) {
            return sorted.CompareKeys(a, b) < 0;
        });
        EXPECT_EQ(sorted.Keys(), expected) << caseSensitive;
        EXPECT_EQ(unsorted.Keys(), keys);
        for (const QString& k : keys) {
            EXPECT_EQ(sorted.Strings(sorted.IndexOf(k)), k);
            EXPECT_EQ(unsorted.Strings(unsorted.IndexOf(k)), k);
        }
        EXPECT_EQ(sorted.AddObject(key("orders", "PRIMARY"), nullptr), -1);
        EXPECT_EQ(sorted.IndexOf(key("orders", "PRIMAR")), -1);
        EXPECT_EQ(sorted.IndexOf(key("orders", "PRIMARYX")), -1);
        EXPECT_EQ(sorted.IndexOf(QStringLiteral("orders") + sep), -1);
        EXPECT_EQ(sorted.IndexOf(QStringLiteral("order")), -1);

        // The keys of one table: a range of the sorted list.
        int first = 0;
        int last = 0;
        sorted.PrefixRange(QStringLiteral("orders") + sep, first, last);
        QStringList ofOrders;
        for (int i = first; i < last; ++i)
            ofOrders << sorted.Strings(i);
        EXPECT_EQ(ofOrders.size(), 4);
        for (const QString& k : ofOrders)
            EXPECT_TRUE(k.startsWith(QStringLiteral("orders") + sep)) << qPrintable(k);

        // Edits keep each key whole, and a copy is kept apart.
        TObjStringList copy = unsorted;
        unsorted.Delete(1);
        unsorted.Move(0, 3);
        unsorted.Insert(0, key("t", "k"), nullptr);
        QStringList edited = keys;
        edited.removeAt(1);
        edited.move(0, 3);
        edited.insert(0, key("t", "k"));
        EXPECT_EQ(unsorted.Keys(), edited);
        EXPECT_EQ(copy.Keys(), keys);
        unsorted.SetSorted(true);
        EXPECT_TRUE(unsorted.Sorted());
        EXPECT_EQ(unsorted.CaseSensitive(), caseSensitive);
        for (int i = 1; i < unsorted.Count(); ++i)
            EXPECT_LE(unsorted.CompareKeys(unsorted.Strings(i - 1), unsorted.Strings(i)), 0);
        unsorted.Clear();
        EXPECT_TRUE(unsorted.IsEmpty());
        EXPECT_TRUE(unsorted.Sorted());
    }
}

} // namespace

// The links of an object live in one block: they keep their order through growth and removal,
// a copy is a list of its own, and room reserved is used before more is allocated.
TEST(DependList, LinksKeepTheirOrderAndCopiesTheirOwnBlock)
{
    std::vector<std::unique_ptr<TFldData>> objs;
    for (int i = 0; i < 12; ++i)
        objs.push_back(std::make_unique<TFldData>(nullptr));
    auto order = [&](const TDependList& l) {
        std::vector<int> v;
        for (int i = 0; i < l.Count(); ++i)
            for (int j = 0; j < 12; ++j)
                if (l.Objects(i)->Obj == objs[size_t(j)].get())
                    v.push_back(j);
        return v;
    };
    TDependList list;
    EXPECT_TRUE(list.IsEmpty());
    for (int i = 0; i < 12; ++i) {
        TDependObj link;
        link.Obj = objs[size_t(i)].get();
        link.Kind = dboField;
        link.Active = i % 2 == 0;
        list.Add(link);
    }
    EXPECT_EQ(list.Count(), 12);
    EXPECT_FALSE(list.Objects(5)->Active);
    EXPECT_TRUE(list.Objects(6)->Active);
    list.Delete(0);
    list.Delete(10);
    list.Delete(4);
    EXPECT_EQ(order(list), (std::vector<int>{1, 2, 3, 4, 6, 7, 8, 9, 10}));
    const int grown = list.Capacity();
    list.Squeeze();
    EXPECT_GE(list.Capacity(), 9);
    EXPECT_LT(list.Capacity(), grown);
    EXPECT_EQ(order(list), (std::vector<int>{1, 2, 3, 4, 6, 7, 8, 9, 10}));

    TDependList copy = list;
    copy.Objects(1)->Active = false;
    EXPECT_TRUE(list.Objects(1)->Active);
    EXPECT_EQ(order(copy), order(list));
    while (copy.Count() > 0)
        copy.Delete(copy.Count() - 1);
    EXPECT_TRUE(copy.IsEmpty());
    EXPECT_EQ(copy.Capacity(), 0);

    TDependList reserved;
    reserved.Reserve(3);
    const int room = reserved.Capacity();
    EXPECT_GE(room, 3);
    for (int i = 0; i < room; ++i)
        reserved.Add(*list.Objects(i));
    EXPECT_EQ(reserved.Capacity(), room);
    while (reserved.Count() > 3)
        reserved.Delete(reserved.Count() - 1);
    TDependList moved = std::move(reserved);
    EXPECT_EQ(order(moved), (std::vector<int>{1, 2, 3}));
}

TEST(SharedText, ATextBuiltByAppendingIsKeptWithoutSpareRoom)
{
    QString built;
    built.reserve(4096);
    built += QStringLiteral("orders.");
    built += QStringLiteral("fk_orders_customer");
    const TSharedText key(built);
    EXPECT_EQ(key, QStringLiteral("orders.fk_orders_customer"));
    EXPECT_LT(key.str().capacity(), 256);
    EXPECT_EQ(TSharedText(QString::fromLatin1("orders.fk_orders_customer")), key);
}

TEST(ColumnDialectFields, AssignCarriesThemAndAColumnWithoutThemClearsThem)
{
    TFldData plain(nullptr);
    EXPECT_EQ(plain.FldDialect().Logged, -1);
    EXPECT_EQ(plain.FldDialect().Generated, QLatin1Char('D'));
    EXPECT_TRUE(plain.Dialect().OwnUser.isEmpty());

    TFldData domainColumn(nullptr);
    domainColumn.SetObjName(QStringLiteral("price"));
    domainColumn.FieldType = iftDomain;
    domainColumn.EditDialect().OwnUser = QStringLiteral("sales"); // the same block as the column's own fields
    domainColumn.EditFldDialect().DomainName = QStringLiteral("D_MONEY");
    domainColumn.EditFldDialect().BlobSegSize = 80;
    EXPECT_EQ(domainColumn.Dialect().OwnUser, QStringLiteral("sales"));

    TFldData copy(nullptr);
    copy.Assign(&domainColumn);
    EXPECT_EQ(copy.FldDialect().DomainName, QStringLiteral("D_MONEY"));
    EXPECT_EQ(copy.FldDialect().BlobSegSize, 80);
    EXPECT_EQ(copy.FieldTypeDef(), domainColumn.FieldTypeDef());

    TFldData mysqlColumn(nullptr);
    mysqlColumn.FieldType = iftInteger;
    copy.Assign(&mysqlColumn);
    EXPECT_TRUE(copy.FldDialect().DomainName.isEmpty());
    EXPECT_EQ(copy.FldDialect().BlobSegSize, 0);
    EXPECT_EQ(copy.FieldTypeDef(), mysqlColumn.FieldTypeDef());
}

// The MySQL fields few columns have live in a block of their own: a column reads them whether
// it holds the block or not, copies carry them, and a column without them clears them.
TEST(ColumnDialectFields, FieldsFewColumnsHaveAreCarriedAndCleared)
{
    TFldData plain(nullptr);
    plain.SetObjName(QStringLiteral("n"));
    plain.FieldType = iftInteger;
    EXPECT_TRUE(plain.CheckDef().isEmpty());
    EXPECT_TRUE(plain.GeneratedAs().isEmpty());
    EXPECT_EQ(plain.TypeDefMySQL(), QStringLiteral("INTEGER"));

    TFldData rich(nullptr);
    rich.SetObjName(QStringLiteral("doc"));
    rich.SetNativeTypeName(QStringLiteral("inet6"));
    rich.SetCheckDef(QStringLiteral("(`doc` <> '')"));
    rich.SetOnUpdate(QStringLiteral("current_timestamp()"));
    EXPECT_EQ(rich.TypeDefMySQL(), QStringLiteral("INET6 ON UPDATE current_timestamp() CHECK (`doc` <> '')"));

    TFldData copy(nullptr);
    copy.Assign(&rich);
    copy.AssignDataType(&rich);
    EXPECT_EQ(copy.CheckDef(), rich.CheckDef());
    EXPECT_EQ(copy.NativeTypeName(), QStringLiteral("inet6"));
    copy.Assign(&plain);
    copy.AssignDataType(&plain);
    EXPECT_TRUE(copy.CheckDef().isEmpty());
    EXPECT_TRUE(copy.NativeTypeName().isEmpty());
    EXPECT_EQ(copy.TypeDefMySQL(), plain.TypeDefMySQL());

    copy.EditEnumValues() = QStringList{QStringLiteral("'a'"), QStringLiteral("'it''s'")};
    copy.FieldType = iftEnum;
    TFldData other(nullptr);
    other.EditEnumValues().append(QStringLiteral("'a'"));
    other.EditEnumValues().append(QString::fromLatin1("'it''s'"));
    EXPECT_TRUE(copy.EnumValues() == other.EnumValues());
    EXPECT_EQ(copy.EnumValues().join(QStringLiteral(",")), QStringLiteral("'a','it''s'"));
}
