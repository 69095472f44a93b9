#pragma once
// Helpers of the server suites: the test account's connection and a suite over one throwaway
// database. ScratchSuite needs tests/driver/DriverTestSupport.cpp among the test's sources.
#include "../driver/DriverTestSupport.h"
#include "TestEnv.h"
#include "driver/Field.h"
#include "driver/MyConnection.h"
#include "driver/MyQuery.h"
#include "driver/MySQLText.h"

#include <QString>
#include <gtest/gtest.h>
#include <memory>

namespace testsupport {

/// Opens `c` on the test server as the test account.
inline void openAs(TMyConnection& c, const testenv::MariaDb& m)
{
    c.SetServer(m.host);
    c.SetPort(m.port);
    c.SetUsername(m.user);
    c.SetPassword(m.password);
    c.Open();
}

/// The SHOW CREATE TABLE text of a table of the connection's database.
inline QString showCreate(TMyConnection* c, const QString& table)
{
    TMyQuery q(c);
    q.SetSQL(QStringLiteral("SHOW CREATE TABLE ") + MySQLText::QuoteIdentifier(table));
    q.Open();
    return q.Fields()[1].AsString();
}

/// A suite over one throwaway database, made once for the suite and filled with
/// `Suite::Statements` (UTF-8), and a fresh open session to it for every test. The database is
/// named after `Suite::Prefix`. Without a test server every test skips (fails under CI).
template <class Suite>
class ScratchSuite : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        if (!testenv::mariaDb().available)
            return;
        db = new drivertest::ScratchDatabase(QString::fromUtf8(Suite::Prefix));
        auto c = drivertest::newConnection(db->name());
        c->Open();
        for (const char* sql : Suite::Statements)
            c->ExecSQL(QString::fromUtf8(sql));
    }
    static void TearDownTestSuite()
    {
        delete db;
        db = nullptr;
    }
    void SetUp() override
    {
        TESSALY_REQUIRE_MARIADB();
        session = drivertest::newConnection(db->name());
        session->Open();
        SetUpSession();
    }
    /// What a suite adds once the session is open.
    virtual void SetUpSession() {}

    static inline drivertest::ScratchDatabase* db = nullptr;
    std::unique_ptr<TMyConnection> session;
};

} // namespace testsupport
