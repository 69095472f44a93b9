// Values the data comparer writes across column types read back on the target as the values
// compared, under strict mode: an equal copy compares equal, a second comparison after the
// apply (immediate, or the script through the mariadb client) finds nothing; rows another
// client changes during the apply, and rows longer than the server's packet, are named.
#include "DataCompareFixture.h"

namespace {

// Adds a direct read of the target to the shared comparison fixture, so that the tests check what
// is really stored and not only what the comparer reports.
class DataValueFitServer : public DataCompareServer {
protected:
    /// The target's rows of a table as "id=<read>" texts in id order.
    QStringList readRows(const QString& table, const char* read)
    {
        // `read` is an SQL expression and not just a column name, for example "v+0" or "HEX(v)".
        // IFNULL is needed because CONCAT gives NULL as soon as one argument is NULL.
        TMyQuery q(target.get());
        q.SetSQL(QStringLiteral("SELECT CONCAT(id, '=', IFNULL(%1, 'NULL')) FROM `%2` ORDER BY id")
                     .arg(QLatin1String(read), table));
        q.Open();
        QStringList rows;
        // RecNo() counts from 1 and StringValue() takes a row index from 0, hence the minus one.
        for (; !q.Eof(); q.Next())
            rows << q.StringValue(q.RecNo() - 1, 0);
        return rows;
    }
};

TEST_F(DataValueFitServer, EveryValueWrittenReadsBackAsComparedAndASecondComparisonFindsNothing)
{
    // One column pair with its starting rows. `read` must stay the last member: it has a default,
    // and the entries that read plain `v` leave it out.
    struct Case {
        const char* name;
        const char* masterType;
        const char* targetType;
        const char* masterRows;
        const char* targetRows;
        // Inserts, updates and deletes together. For the largest FLOAT, ids 1 and 3 are inserted,
        // 2 is updated and 4 is already equal, which makes 3.
        int changes;       ///< statements of the first comparison
        QStringList rows;  ///< the target's rows afterwards
        // "v+0" gives the number behind an ENUM or BIT. It separates the invalid ENUM value (0)
        // from a declared empty member (1), which both read as ''. CAST(v AS DOUBLE) shows every
        // digit a FLOAT holds.
        const char* read = "v";  ///< how the target's value is read for `rows`
    };
    // Most cases include a row that is equal already, to show that a mere difference of type is
    // not reported. A FLOAT 0.1, for example, equals a DOUBLE holding 0.10000000149011612 and also
    // one holding 0.1, so both rows stay as they are and only id 3 changes.
    const QList<Case> cases = {
        {"the largest FLOAT", "FLOAT", "FLOAT",
         "(1, 3.4028234663852886e38), (2, -3.4028234663852886e38), (3, 0.1), (4, 1.1754943508222875e-38)",
         "(2, 1), (4, 1.1754943508222875e-38)", 3,
         {"1=3.4028234663852886e38", "2=-3.4028234663852886e38", "3=0.10000000149011612", "4=1.1754943508222875e-38"},
         "CAST(v AS DOUBLE)"},
        {"ENUM's invalid value (index 0)", "ENUM('a','b')", "ENUM('a','b')", "(1, ''), (2, ''), (3, 'a'), (5, '')",
         "(2, 'b'), (3, ''), (4, 'a'), (5, '')", 4, {"1=0", "2=0", "3=1", "5=0"}, "v+0"},
        {"ENUM with an empty member", "ENUM('','a')", "ENUM('','a')", "(1, ''), (2, '')", "(2, 'a')", 2,
         {"1=1", "2=1"}, "v+0"},
        {"DOUBLE into FLOAT", "DOUBLE", "FLOAT", "(1, 3.4028234663852886e38), (2, 0.5), (3, 0.1)",
         "(1, 3.4028234663852886e38), (3, 0.1)", 1,
         {"1=3.4028234663852886e38", "2=0.5", "3=0.10000000149011612"}, "CAST(v AS DOUBLE)"},
        {"FLOAT into a DOUBLE holding its exact value", "FLOAT", "DOUBLE", "(1, 0.1), (2, 0.1), (3, 2.5)",
         "(1, 0.10000000149011612), (2, 0.1), (3, 2)", 1, {"1=0.10000000149011612", "2=0.1", "3=2.5"}},
        {"BIT(48) into BIT(64)", "BIT(48)", "BIT(64)", "(1, b'101'), (2, 255), (3, 281474976710655)",
         "(1, 5), (2, 1), (4, 7)", 3, {"1=5", "2=255", "3=281474976710655"}, "v+0"},
        {"BIT(64) into BIT(48)", "BIT(64)", "BIT(48)", "(1, 5), (2, 0)", "(1, 5), (2, 1)", 1, {"1=5", "2=0"}, "v+0"},
        {"TINYINT(1) into BIT(1)", "TINYINT(1)", "BIT(1)", "(1, 1), (2, 0), (3, 1)", "(1, 1), (2, 1)", 2,
         {"1=1", "2=0", "3=1"}, "v+0"},
        {"BIT(1) into TINYINT(1)", "BIT(1)", "TINYINT(1)", "(1, 1), (2, 0), (3, 1)", "(1, 1), (2, 1)", 2,
         {"1=1", "2=0", "3=1"}},
        {"INT into DECIMAL", "INT", "DECIMAL(12,2)", "(1, 5), (2, -6)", "(1, 5.00), (2, 7)", 1, {"1=5.00", "2=-6.00"}},
        {"DATE into DATETIME", "DATE", "DATETIME(3)", "(1, '2020-01-01'), (2, '2020-01-02'), (3, '0000-00-00')",
         "(1, '2020-01-01 00:00:00'), (2, '2020-01-02 10:00:00')", 2,
         {"1=2020-01-01 00:00:00.000", "2=2020-01-02 00:00:00.000", "3=0000-00-00 00:00:00.000"}},
        {"DATETIME into DATE", "DATETIME", "DATE", "(1, '2020-01-01 00:00:00'), (2, '2020-01-03 00:00:00')",
         "(1, '2020-01-01'), (2, '2020-01-02')", 1, {"1=2020-01-01", "2=2020-01-03"}},
    };
    // The invalid ENUM value is only stored outside strict mode, as the rows are made here.
    for (TMyConnection* c : {master.get(), target.get()})
        c->ExecSQL(QStringLiteral("SET SESSION sql_mode = 'NO_ENGINE_SUBSTITUTION'"));
    for (const Case& c : cases) {
        // The pair is made again for each way of applying, because the first apply leaves the
        // target equal to the master and the second would have nothing to do.
        for (const bool throughClient : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + applyMode(throughClient));
            makePair(QStringLiteral("tf"), c.masterType, c.targetType, c.masterRows, c.targetRows);
            const Applied done = compareAndApply(QStringLiteral("tf"), throughClient);
            // Stops the whole test, as the stored rows mean nothing after a failed apply.
            ASSERT_TRUE(done.ok) << qPrintable(done.error);
            EXPECT_EQ(done.changes, c.changes);
            EXPECT_EQ(readRows(QStringLiteral("tf"), c.read), c.rows);
            // Catches a value that was stored without an error but reads back differently: it
            // would be reported again by every later comparison.
            EXPECT_EQ(changesLeft(QStringLiteral("tf")), 0);
        }
    }
}

TEST_F(DataValueFitServer, ADoubleNoFloatHoldsIsNamedAndNothingIsApplied)
{
    for (const bool throughClient : {true, false}) {
        SCOPED_TRACE(applyMode(throughClient));
        // Both master values lie above the largest FLOAT, 3.4028234663852886e38: 1e39 by far,
        // 3.4028235e38 only just. Id 1 would be an insert, id 2 an update and id 3 a delete.
        makePair(QStringLiteral("tg"), "DOUBLE", "FLOAT", "(1, 1e39), (2, 3.4028235e38)", "(2, 1), (3, 1)");
        const Applied done = compareAndApply(QStringLiteral("tg"), throughClient);
        EXPECT_FALSE(done.ok);
        EXPECT_TRUE(done.error.contains(QLatin1String("Out of range value for column 'v'"))) << qPrintable(done.error);
        // Narrowing such a value to a float could give infinity, and that must not reach the
        // statement as text.
        EXPECT_FALSE(done.error.contains(QLatin1String("inf"))) << qPrintable(done.error);
        // Updates run before inserts, so the immediate apply meets id 2 first and never gets to id
        // 1.
        if (!throughClient) {
            EXPECT_TRUE(done.error.contains(QLatin1String("WHERE `id` = 2"))) << qPrintable(done.error);
        }
        // Id 3 is still there and id 2 keeps its 1.
        EXPECT_EQ(readRows(QStringLiteral("tg"), "v"), QStringList({"2=1", "3=1"}));
    }
}

TEST_F(DataValueFitServer, ARowAnotherClientChangesDuringTheApplyIsNamedAndNothingIsApplied)
{
    // The master changes `name`; meanwhile another client changes `note` of the same row (or
    // of a row the comparer deletes): the apply stops, naming the row, and keeps nothing.
    struct Case {
        const char* name;
        const char* masterRows;
        const char* statement;  ///< the comparer's statement that fails
    };
    // The target starts with ids 1 and 2. Id 1 is missing from both master lists, so its DELETE
    // always comes first and gives the test a moment to step in before id 2 is handled.
    const Case cases[] = {
        {"an updated row", "(2, 'new', 'x'), (3, 'ins', 'x')", "WHERE `id` = 2"},
        {"a deleted row", "(3, 'ins', 'x')", "DELETE FROM `tc` WHERE `id` = 2"},
    };
    // A session of its own, since a change made through `target` would belong to the comparer's
    // own session.
    auto other = connectTo(m_targetDb);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // InnoDB is required: the test expects the DELETE of id 1 to be rolled back, which an
        // engine without transactions cannot do.
        for (TMyConnection* side : {master.get(), target.get()})
            execAll(*side, QStringLiteral("DROP TABLE IF EXISTS tc;\nCREATE TABLE tc (id INT PRIMARY KEY, name VARCHAR(10), "
                                          "note VARCHAR(10)) ENGINE=InnoDB"));
        execAll(*master, QStringLiteral("INSERT INTO tc VALUES ") + QLatin1String(c.masterRows));
        execAll(*target, QStringLiteral("INSERT INTO tc VALUES (1, 'a', 'x'), (2, 'old', 'x')"));
        TTableDataComparer cmp;
        aim(cmp, QStringLiteral("tc"));
        cmp.UpdateImmediately = true;
        bool changed = false;
        // Runs before each statement the comparer applies. The other client has to write to id 2
        // before the comparer does, or it would wait for the row lock while the comparer waits for
        // this callback. `changed` limits it to one update.
        cmp.BeforeOpen = [&](const QString& sql) {
            if (!changed && sql.startsWith(QLatin1String("DELETE FROM `tc` WHERE `id` = 1"))) {
                changed = true;
                other->ExecSQL(QStringLiteral("UPDATE tc SET note = 'other' WHERE id = 2"));
            }
        };
        EXPECT_FALSE(cmp.CompareData());
        // Proves that the callback fired, so the failure above cannot come from something else.
        EXPECT_TRUE(changed);
        const QString error = cmp.Messages().ErrSummary();
        EXPECT_TRUE(error.contains(QLatin1String("changed by another client"))) << qPrintable(error);
        EXPECT_TRUE(error.contains(QLatin1String(c.statement))) << qPrintable(error);
        // Id 1 is back although its DELETE had been sent, and the other client's note on id 2
        // survives the rollback.
        EXPECT_EQ(readRows(QStringLiteral("tc"), "CONCAT(name, ',', note)"), QStringList({"1=a,x", "2=old,other"}));
    }

    // Without another client the same pair applies; the saved script finds its rows by key only.
    execAll(*target, QStringLiteral("UPDATE tc SET note = 'x' WHERE id = 2"));
    QTemporaryDir dir;
    TTableDataComparer cmp;
    aim(cmp, QStringLiteral("tc"));
    cmp.ScriptFileName = dir.filePath(QStringLiteral("Result.SQL"));
    // This run only writes the script and leaves the target alone, so the apply further down still
    // finds the same differences.
    ASSERT_TRUE(cmp.CompareData()) << qPrintable(cmp.Messages().ErrSummary());
    QFile script(cmp.ScriptFileName);
    ASSERT_TRUE(script.open(QIODevice::ReadOnly));
    // The semicolon directly after the key shows that no condition on the other columns follows.
    EXPECT_TRUE(script.readAll().contains("DELETE FROM `tc` WHERE `id` = 2;\r\n"));
    // False selects the immediate apply. The master still holds the last case's single row, so ids
    // 1 and 2 go and 3 arrives.
    const Applied done = compareAndApply(QStringLiteral("tc"), false);
    ASSERT_TRUE(done.ok) << qPrintable(done.error);
    EXPECT_EQ(readRows(QStringLiteral("tc"), "CONCAT(name, ',', note)"), QStringList({"3=ins,x"}));
}

TEST_F(DataValueFitServer, ARowLongerThanTheServersPacketIsNamedBeforeItIsSent)
{
    // The session's packet limit is the server's at connect time: a target session with a
    // 1 MB limit, the server's own limit put back at once.
    const QString old = drivertest::scalar(QString(), QStringLiteral("SELECT @@GLOBAL.max_allowed_packet"));
    // An open session keeps the limit it was given, so the target has to connect again to get the
    // smaller one.
    target->Close();
    {
        auto admin = connectTo(QString());
        admin->ExecSQL(QStringLiteral("SET GLOBAL max_allowed_packet = 1048576"));
        // The global limit applies to every new connection to the server. It is put back even when
        // connecting fails, or later tests would inherit 1 MB.
        try {
            target = connectTo(m_targetDb);
        } catch (...) {
            admin->ExecSQL(QStringLiteral("SET GLOBAL max_allowed_packet = ") + old);
            throw;
        }
        admin->ExecSQL(QStringLiteral("SET GLOBAL max_allowed_packet = ") + old);
    }
    // Besides the long row there is an update (id 1) and a delete (id 3), so the final check can
    // tell whether anything was applied before the stop.
    makePair(QStringLiteral("tl"), "LONGBLOB", "LONGBLOB", "(1, X'01')", "(1, X'02'), (3, X'03')");
    // REPEAT builds the value on the server, which keeps this statement short. Written as a hex
    // literal, the 600000 bytes become 1200000 digits, more than the limit of 1048576, although
    // the raw value would fit.
    execAll(*master, QStringLiteral("INSERT INTO tl VALUES (2, REPEAT('x', 600000))"));
    for (const bool immediately : {true, false}) {
        SCOPED_TRACE(immediately ? "immediate apply" : "script");
        QTemporaryDir dir;
        TTableDataComparer cmp;
        aim(cmp, QStringLiteral("tl"));
        cmp.UpdateImmediately = immediately;
        cmp.ScriptFileName = immediately ? QString() : dir.filePath(QStringLiteral("Result.SQL"));
        EXPECT_FALSE(cmp.CompareData());
        const QString error = cmp.Messages().ErrSummary();
        EXPECT_TRUE(error.contains(QLatin1String("is 1200045 bytes long"))) << qPrintable(error);
        EXPECT_TRUE(error.contains(QLatin1String("max_allowed_packet = 1048576"))) << qPrintable(error);
        // 78 is the hex code of 'x'; the message quotes the statement far enough to show which row
        // is meant.
        EXPECT_TRUE(error.contains(QLatin1String("VALUES(2, X'7878"))) << qPrintable(error);
        // Neither the update of id 1 nor the delete of id 3 reached the target, in both modes.
        EXPECT_EQ(readRows(QStringLiteral("tl"), "HEX(v)"), QStringList({"1=02", "3=03"}));
        if (!immediately) {
            // A failed comparison must not leave a partial script that someone could run.
            EXPECT_FALSE(QFileInfo::exists(cmp.ScriptFileName));
        }
    }
}

} // namespace
