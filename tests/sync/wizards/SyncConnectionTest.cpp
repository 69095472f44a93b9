// The wizards' connection of their own: copied from the main session, refused targets, failed logins.
#include "sync/wizards/SyncConnection.h"

#include "../../driver/DriverTestSupport.h"
#include "session/ConnectionProfiles.h"
#include "session/ErrorReport.h"

#include <gtest/gtest.h>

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
    EXPECT_FALSE(copy.CopyExisting(*main, nullptr, &why)) << "a closed session has nothing to copy";
    EXPECT_FALSE(why.isEmpty());

    main->Open();
    ASSERT_TRUE(copy.CopyExisting(*main, nullptr, &why)) << why.toStdString();
    EXPECT_TRUE(copy.Connected());
    EXPECT_NE(copy.Connection(), main.get());
    EXPECT_EQ(copy.Connection()->Username(), main->Username());
    EXPECT_TRUE(copy.Databases().contains(QStringLiteral("information_schema")));
}

TEST(SyncConnection, PlainLoginFailureIsReportedNotConnected)
{
    ErrorReportCapture reports;
    auto main = drivertest::newConnection();
    TSyncConnection side;
    EXPECT_FALSE(side.Connect(main->Username(), main->Password() + QStringLiteral("-wrong"), main->Server(), main->Port()));
    EXPECT_FALSE(side.Connected());
    EXPECT_EQ(reports.texts().size(), 1);
    EXPECT_TRUE(side.Connect(main->Username(), main->Password(), main->Server(), main->Port()));
}
