#pragma once
// A fixture of the layout suites that run formatted text on the test server: a connection
// as the test user and a database of the test's own, dropped at the end.

#include "TestEnv.h"

#include "driver/MyConnection.h"
#include "driver/MyQuery.h"

#include <gtest/gtest.h>

#include <memory>

namespace layouttest {

class ServerFixture : public ::testing::Test {
protected:
    /// Connects and creates and uses a database named after the prefix.
    void openDatabase(const QString& prefix)
    {
        const testenv::MariaDb env = testenv::mariaDb();
        conn = std::make_unique<TMyConnection>();
        conn->SetServer(env.host);
        conn->SetPort(env.port);
        conn->SetUsername(env.user);
        conn->SetPassword(env.password);
        conn->Open();
        db = testenv::uniqueDatabaseName(prefix);
        exec(QStringLiteral("CREATE DATABASE `%1`").arg(db));
        exec(QStringLiteral("USE `%1`").arg(db));
    }

    void TearDown() override
    {
        if (conn)
            exec(QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(db));
    }

    void exec(const QString& sql)
    {
        TMyQuery q(conn.get());
        q.SetParamCheck(false);
        q.SetSQL(sql);
        q.ExecSQL();
    }

    /// Drops an object and creates it again from the formatted text; when the server refuses
    /// that text, the failure is added and the object created again from the original.
    bool recreate(const QString& drop, const QString& formatted, const QString& original)
    {
        exec(drop);
        try {
            exec(formatted);
            return true;
        } catch (const std::exception& e) {
            ADD_FAILURE() << "the formatted text fails: " << e.what() << "\n" << formatted.toStdString();
            exec(original);
            return false;
        }
    }

    std::unique_ptr<TMyConnection> conn;
    QString db;
};

} // namespace layouttest
