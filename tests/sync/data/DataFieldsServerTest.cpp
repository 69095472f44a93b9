// The data comparer's column choice (data, key and exclude lists with their custom fallbacks
// and events) and its select, count and apply events, on the MariaDB test server.
#include "TestEnv.h"
#include "../../driver/DriverTestSupport.h"
#include "driver/MyConnection.h"
#include "driver/MyQuery.h"
#include "sync/data/TableDataComparer.h"
#include "sync/engine/MySQLExec.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <memory>

namespace {

class DataFieldsServer : public ::testing::Test {
protected:
    void SetUp() override
    {
        TESSALY_REQUIRE_MARIADB();
        master_db = std::make_unique<drivertest::ScratchDatabase>(QStringLiteral("dfm"));
        target_db = std::make_unique<drivertest::ScratchDatabase>(QStringLiteral("dft"));
        master = drivertest::newConnection(master_db->name());
        target = drivertest::newConnection(target_db->name());
        master->Open();
        target->Open();
        for (TMyConnection* c : {master.get(), target.get()}) {
            c->ExecSQL(QStringLiteral("CREATE TABLE t (id INT PRIMARY KEY, a INT, b VARCHAR(10))"));
            c->ExecSQL(QStringLiteral("CREATE TABLE nokey (code CHAR(3) NOT NULL, v INT)"));
        }
        master->ExecSQL(QStringLiteral("INSERT INTO t VALUES (1, 10, 'x'), (2, 20, 'y'), (3, 30, 'z')"));
        target->ExecSQL(QStringLiteral("INSERT INTO t VALUES (1, 11, 'x'), (2, 20, 'changed')"));
        master->ExecSQL(QStringLiteral("INSERT INTO nokey VALUES ('aaa', 1), ('bbb', 2)"));
        target->ExecSQL(QStringLiteral("INSERT INTO nokey VALUES ('aaa', 5)"));
        cmp.DBCConnectionMaster = master.get();
        cmp.DBCConnectionTarget = target.get();
        cmp.SQLExec = &exec;
    }

    QStringList data() const
    {
        QStringList out;
        for (const TStatement* st : exec.StatSeq)
            if (st->Typ == stInsert || st->Typ == stUpdate || st->Typ == stDelete)
                out << st->SQL();
        return out;
    }

    std::unique_ptr<drivertest::ScratchDatabase> master_db, target_db;
    std::unique_ptr<TMyConnection> master, target;
    TTableDataComparer cmp;
    TMySQLExec exec;
};

} // namespace

TEST_F(DataFieldsServer, DataFieldsLimitWhatIsComparedAndWritten)
{
    cmp.TableNameMaster = cmp.TableNameTarget = QStringLiteral("t");
    cmp.DataFields = {QStringLiteral("a")};
    ASSERT_TRUE(cmp.CompareData()) << cmp.Messages().ErrSummary().toStdString();
    // Row 2 differs only in b, which is not compared; row 3 is inserted with the key and a only.
    EXPECT_EQ(cmp.RecUpdated, 1);
    EXPECT_EQ(cmp.RecEqual, 1);
    EXPECT_EQ(cmp.RecInserted, 1);
    const QStringList statements = data();
    ASSERT_EQ(statements.size(), 2) << statements.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(statements.filter(QStringLiteral("`b`")).isEmpty()) << statements.join(QLatin1Char('\n')).toStdString();

    // The custom list stands in for an empty one; the event sees and may change both lists.
    cmp.DataFields.clear();
    cmp.CustomDataFields = {QStringLiteral("b")};
    QStringList seen;
    cmp.OnGetDataFields = [&](QStringList& m, QStringList& t) { seen = m + t; };
    ASSERT_TRUE(cmp.CompareData());
    EXPECT_EQ(seen, (QStringList{QStringLiteral("b"), QStringLiteral("b")}));
    EXPECT_EQ(cmp.RecUpdated, 1);  // row 2 (b); row 1 differs only in a
    EXPECT_EQ(cmp.RecEqual, 1);
}

TEST_F(DataFieldsServer, KeyAndExcludeListsAndTheirEvents)
{
    cmp.TableNameMaster = cmp.TableNameTarget = QStringLiteral("nokey");
    cmp.CustomKeyFields = {QStringLiteral("code")};
    ASSERT_TRUE(cmp.CompareData()) << cmp.Messages().ErrSummary().toStdString();
    EXPECT_EQ(cmp.RecUpdated, 1);   // 'aaa' matched by its code
    EXPECT_EQ(cmp.RecInserted, 1);  // 'bbb'
    EXPECT_EQ(cmp.RecDeleted, 0);

    // Excluding v leaves 'aaa' equal.
    cmp.OnGetExcludeFields = [](QStringList& m, QStringList& t) { m = t = {QStringLiteral("v")}; };
    ASSERT_TRUE(cmp.CompareData());
    EXPECT_EQ(cmp.RecEqual, 1);
    EXPECT_EQ(cmp.RecUpdated, 0);

    // Lists that do not name the same columns on both sides stop the call before anything is written.
    cmp.OnGetKeyFields = [](QStringList& m, QStringList& t) {
        m = {QStringLiteral("code")};
        t = {QStringLiteral("code"), QStringLiteral("v")};
    };
    EXPECT_FALSE(cmp.CompareData());
    EXPECT_TRUE(cmp.Messages().ErrSummary().contains(QStringLiteral("key fields"))) << cmp.Messages().ErrSummary().toStdString();
    EXPECT_TRUE(data().isEmpty());
}

TEST_F(DataFieldsServer, SelectCountAndApplyEvents)
{
    cmp.TableNameMaster = cmp.TableNameTarget = QStringLiteral("t");
    QString selectMaster, countTarget;
    cmp.OnGetSelectSQL = [&](QString& m, QString& t) {
        selectMaster = m;
        EXPECT_TRUE(t.contains(QStringLiteral("from `t`")));
    };
    cmp.OnGetCountSQL = [&](QString&, QString& t) {
        countTarget = t;
        t = QStringLiteral("select 5");  // a replaced text is the one run
    };
    int lastMax = 0;
    cmp.OnProgressUpdateTarget = [&](QObject*, int, int max) { lastMax = max; };
    QStringList applied;
    cmp.BeforeOpen = [&](const QString& sql) { applied << sql; };
    cmp.UpdateImmediately = true;
    ASSERT_TRUE(cmp.CompareData()) << cmp.Messages().ErrSummary().toStdString();
    EXPECT_TRUE(selectMaster.startsWith(QStringLiteral("select "))) << selectMaster.toStdString();
    EXPECT_TRUE(selectMaster.contains(QStringLiteral("Order by"))) << selectMaster.toStdString();
    EXPECT_EQ(countTarget, QStringLiteral("Select count(*) from `t`"));
    EXPECT_EQ(lastMax, 5);
    EXPECT_EQ(applied, data());
    EXPECT_EQ(applied.size(), 3);
    // Applied: the target now equals the master.
    TMyQuery q(target.get());
    q.SetSQL(QStringLiteral("SELECT GROUP_CONCAT(CONCAT(id, a, b) ORDER BY id) FROM t"));
    q.Open();
    EXPECT_EQ(q.StringValue(0, 0), QStringLiteral("110x,220y,330z"));
}

TEST_F(DataFieldsServer, ScriptOptionsAndValueFormats)
{
    for (TMyConnection* c : {master.get(), target.get()})
        c->ExecSQL(QStringLiteral("CREATE TABLE v (id INT PRIMARY KEY, d DOUBLE, n DECIMAL(30,10), dt DATE, "
                                  "ts DATETIME(6), tm TIME, f FLOAT)"));
    master->ExecSQL(QStringLiteral("INSERT INTO v VALUES "
                                   "(1, 2.5, 12.5, '2026-12-15', '2026-12-15 10:11:12', '09:05:00', 0.5), "
                                   "(2, 0.1, 12345678901234567890.0123456789, '0000-00-00', "
                                   "'2026-12-15 10:11:12.123456', '100:00:00', 0.1)"));
    cmp.TableNameMaster = cmp.TableNameTarget = QStringLiteral("v");
    TScriptOptions options;
    options.FloatFormat = QStringLiteral("0.00");
    options.DateFormat = QStringLiteral("yyyy/mm/dd");
    options.TimeFormat = QStringLiteral("h:nn:ss");
    options.DateTimeFormat = QStringLiteral("yyyy.mm.dd hh:nn:ss");
    options.Connect = false;
    cmp.SetScriptOptions(options);
    const QString script = master_db->name() + QStringLiteral("-v.sql");
    cmp.ScriptFileName = QDir::temp().filePath(script);
    QFile::remove(cmp.ScriptFileName);
    ASSERT_TRUE(cmp.CompareData()) << cmp.Messages().ErrSummary().toStdString();
    QStringList inserts = data();
    ASSERT_EQ(inserts.size(), 2);
    // Row 1 in the chosen formats; row 2's values would change in them and keep their own text.
    EXPECT_TRUE(inserts[0].endsWith(QStringLiteral("VALUES(1, 2.50, 12.50, '2026/12/15', '2026.12.15 10:11:12', "
                                                  "'9:05:00', 0.50)"))) << inserts[0].toStdString();
    EXPECT_TRUE(inserts[1].contains(QStringLiteral("VALUES(2, 0.10, 12345678901234567890.0123456789, '0000-00-00', "
                                                  "'2026-12-15 10:11:12.123456', '100:00:00', 0.10)")))
        << inserts[1].toStdString();
    bool hasUse = false;
    for (const TStatement* st : exec.StatSeq)
        hasUse = hasUse || st->Typ == stConnect;
    EXPECT_FALSE(hasUse);  // Connect off: the script runs in the database it is run in
    EXPECT_TRUE(QFile::exists(cmp.ScriptFileName));
    QFile::remove(cmp.ScriptFileName);

    // Immediate: nothing goes to the list or a script, the rows reach the target, and a second
    // run finds every value equal (the formatted literals were the same values).
    exec.Clear();
    cmp.SetUpdateImmediately(true);
    EXPECT_FALSE(cmp.ScriptOptions.GenerateScript);
    ASSERT_TRUE(cmp.CompareData()) << cmp.Messages().ErrSummary().toStdString();
    EXPECT_EQ(cmp.RecInserted, 2);
    EXPECT_TRUE(exec.StatSeq.isEmpty());
    EXPECT_FALSE(QFile::exists(cmp.ScriptFileName));
    cmp.SetUpdateImmediately(false);
    ASSERT_TRUE(cmp.CompareData()) << cmp.Messages().ErrSummary().toStdString();
    EXPECT_EQ(cmp.RecEqual, 2);
    EXPECT_EQ(cmp.RecInserted + cmp.RecUpdated + cmp.RecDeleted, 0);
    QFile::remove(cmp.ScriptFileName);
}
