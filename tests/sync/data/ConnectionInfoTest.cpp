// The engine connection's database string per dialect and its server description on the MariaDB
// test server.
#include "TestEnv.h"
#include "../../driver/DriverTestSupport.h"
#include "driver/MyConnection.h"
#include "sync/data/DBCConnection.h"

#include <gtest/gtest.h>
#include <memory>

TEST(ConnectionInfo, DatabaseStringByDialectAndProtocol)
{
    struct Case {
        TDatabaseType type;
        const char* host;
        TDBCProtocol protocol;
        int port;
        const char* expected;
    };
    // For InterBase the protocol shapes the string: SPX gives host@db, named pipes \\host\db and
    // TCP host:db, with "/port" after the host unless the port is 0. An empty host leaves the bare
    // database name, even with a port set. MySQL and Oracle give the bare name although a host is
    // filled in.
    const Case cases[] = {
        {dbMySQL, "db.example", ptTCP, 3306, "shop"},
        {dbInterBase, "", ptTCP, 3050, "shop"},
        {dbInterBase, "ibhost", ptSPX, 0, "ibhost@shop"},
        {dbInterBase, "ibhost", ptNamedPipe, 0, "\\\\ibhost\\shop"},
        {dbInterBase, "ibhost", ptTCP, 3051, "ibhost/3051:shop"},
        {dbInterBase, "ibhost", ptTCP, 0, "ibhost:shop"},
        {dbOracle, "orahost", ptTCP, 1521, "shop"},
    };
    for (const Case& c : cases) {
        TDBCCustomConnection connection;
        connection.SetDatabaseType(c.type);
        connection.ConnectionOptions().DatabaseName = QStringLiteral("shop");
        connection.ConnectionOptions().HostName = QString::fromUtf8(c.host);
        connection.ConnectionOptions().Protocol = c.protocol;
        connection.ConnectionOptions().Port = c.port;
        EXPECT_EQ(connection.DBConnectionString(), QString::fromUtf8(c.expected)) << int(c.type) << " " << c.host;
    }
    // Without a query of its own a connection describes InterBase from its options only.
    TDBCCustomConnection ib;
    ib.SetDatabaseType(dbInterBase);
    ib.IBServerOptions().IBDatabaseOptions.PageSize = 4096;
    ib.IBServerOptions().IBDatabaseOptions.NumBuffers = 2048;
    // 2048 buffers of 4096 bytes make 8388608 bytes, which is 8192 Kb.
    EXPECT_TRUE(ib.TestConnectInfo().endsWith(QStringLiteral("Buffers: 2048 (8192 Kb)"))) << ib.TestConnectInfo().toStdString();
    TDBCCustomConnection other;
    other.SetDatabaseType(dbDB2);
    // A dialect with nothing to describe gives an empty text.
    EXPECT_TRUE(other.TestConnectInfo().isEmpty());
}

TEST(ConnectionInfo, MySQLServerDescription)
{
    TESSALY_REQUIRE_MARIADB();
    drivertest::ScratchDatabase db(QStringLiteral("cinfo"));
    std::unique_ptr<TMyConnection> session = drivertest::newConnection(db.name());
    TDBCConnectionMyDAC adapter;
    // The adapter gets a plain pointer and the test keeps the ownership, so the session must
    // outlive the adapter's use of it. The detaching at the end sees to that.
    adapter.SetDatabase(session.get());
    adapter.SetConnected(true);
    const QString info = adapter.TestConnectInfo();
    // "MySQL" is the engine's name for the dialect, and the version after it is the server's own,
    // so this expects a MariaDB server of a 10.x release.
    EXPECT_TRUE(info.startsWith(QStringLiteral("MySQL 10."))) << info.toStdString();
    EXPECT_TRUE(info.contains(QStringLiteral("MariaDB"))) << info.toStdString();
    adapter.SetDatabase(nullptr);
}
