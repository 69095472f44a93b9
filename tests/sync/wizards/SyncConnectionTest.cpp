// The wizards' connection of their own: copied from the main session, refused targets, failed logins.
#include "sync/wizards/SyncConnection.h"
#include "sync/wizards/SyncDefaultPair.h"

#include "../../driver/DriverTestSupport.h"
#include "session/ConnectionProfiles.h"
#include "session/ErrorReport.h"

#include <gtest/gtest.h>

// Names are matched without regard to case, so "SYS" and "Information_Schema" go as well, but they
// are matched whole: "mysql_data" merely begins like a system schema and stays. The order of the
// list is kept.
TEST(SyncConnection, SystemSchemasAreNeverTargets)
{
    const QStringList all = {"shop", "mysql", "SYS", "performance_schema", "Information_Schema", "mysql_data"};
    EXPECT_EQ(TSyncConnection::TargetDatabases(all), (QStringList{"shop", "mysql_data"}));
}

TEST(SyncConnection, CopiesTheMainSessionOntoAConnectionOfItsOwn)
{
    auto main = drivertest::newConnection();
    TSyncConnection copy;
    QString why;
    // newConnection() gives a connection that is not open yet. The refusal must come with a reason
    // in why, and the same object has to work once the session is open.
    EXPECT_FALSE(copy.CopyExisting(*main, nullptr, &why)) << "a closed session has nothing to copy";
    EXPECT_FALSE(why.isEmpty());

    main->Open();
    ASSERT_TRUE(copy.CopyExisting(*main, nullptr, &why)) << why.toStdString();
    EXPECT_TRUE(copy.Connected());
    // Another object with the same user: the copy is a login of its own and not a second pointer
    // to the main session.
    EXPECT_NE(copy.Connection(), main.get());
    EXPECT_EQ(copy.Connection()->Username(), main->Username());
    // Databases() is the full list with system schemas in it; leaving them out is the work of
    // TargetDatabases().
    EXPECT_TRUE(copy.Databases().contains(QStringLiteral("information_schema")));
}

TEST(SyncConnection, PlainLoginFailureIsReportedNotConnected)
{
    // Must exist before the login is tried, so that the report is captured here. Exactly one is
    // expected, so a failure may not be reported twice.
    ErrorReportCapture reports;
    auto main = drivertest::newConnection();
    TSyncConnection side;
    // Appending to the real password gives a wrong one even where the real one is empty.
    EXPECT_FALSE(side.Connect(main->Username(), main->Password() + QStringLiteral("-wrong"), main->Server(), main->Port()));
    EXPECT_FALSE(side.Connected());
    EXPECT_EQ(reports.texts().size(), 1);
    // A failed login leaves the object usable, and the right password connects it.
    EXPECT_TRUE(side.Connect(main->Username(), main->Password(), main->Server(), main->Port()));
}

TEST(SyncDefaultPair, NeverProposesASystemSchemaOrOneDatabaseOnBothSides)
{
    const QStringList listed = {"information_schema", "mysql", "performance_schema", "shop", "sys", "test"};
    struct Case {
        QStringList names;
        QString other;
        int expected;
    };
    // expected is an index into the names of that same case, or -1 for no choice. With "shop"
    // taken, the full list skips the system schemas and index 3 and gives 5, "test". The filtered
    // list is just shop and test, so the same answer has index 1 there.
    const Case cases[] = {
        {listed, {}, 3},                                          // SHOW DATABASES puts information_schema first
        {listed, "shop", 5},                                      // the other side has shop on the same server
        {TSyncConnection::TargetDatabases(listed), "shop", 1},    // the target's list, without system schemas
        {{"INFORMATION_SCHEMA", "Sys", "shop"}, "test", 2},
        {{"information_schema", "mysql", "sys"}, {}, -1},         // nothing to propose: no choice made
        {{"shop"}, "shop", -1},
        {{}, {}, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TSyncDefaultPair::Choose(c.names, c.other), c.expected) << c.names.join(',').toStdString() << " / "
                                                                          << c.other.toStdString();
}

TEST(SyncDefaultPair, TheSameServerIsRecognisedThroughACopy)
{
    auto main = drivertest::newConnection();
    main->Open();
    TSyncConnection copy;
    QString why;
    ASSERT_TRUE(copy.CopyExisting(*main, nullptr, &why)) << why.toStdString();
    EXPECT_TRUE(TSyncDefaultPair::SameServer(main.get(), main.get()));
    EXPECT_TRUE(TSyncDefaultPair::SameServer(main.get(), copy.Connection()));
    EXPECT_FALSE(TSyncDefaultPair::SameServer(main.get(), nullptr));
    // The server's own list: the proposal is a user database, and the other side gets another.
    drivertest::ScratchDatabase one(QStringLiteral("dp_a")), two(QStringLiteral("dp_b"));
    // Read after the two scratch databases were made, so there are at least two user databases to
    // choose from and both choices below must succeed.
    const QStringList names = main->GetDatabaseNames();
    const int source = TSyncDefaultPair::Choose(names);
    // Choose may return -1, and at() must not be called with that.
    ASSERT_GE(source, 0);
    EXPECT_FALSE(TSyncConnection::IsSystemSchema(names.at(source)));
    const QStringList targets = TSyncConnection::TargetDatabases(names);
    // The result counts within targets, not names. The two lists have different positions for the
    // same database, so it is looked up in targets.
    const int target = TSyncDefaultPair::Choose(targets, names.at(source));
    ASSERT_GE(target, 0);
    EXPECT_NE(targets.at(target), names.at(source));
}
