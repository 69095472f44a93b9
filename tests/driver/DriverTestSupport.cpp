/*
 * Connects the driver's tests to the test server. Every helper builds its connection through
 * newConnection and opens it itself, so none disturbs the session a test is examining.
 */
#include "DriverTestSupport.h"

#include "TestEnv.h"
#include "driver/MyQuery.h"

#include <QThread>

namespace drivertest {

std::unique_ptr<TMyConnection> newConnection(const QString& database)
{
    const testenv::MariaDb env = testenv::mariaDb();
    auto c = std::make_unique<TMyConnection>();
    c->SetServer(env.host);
    c->SetPort(env.port);
    c->SetUsername(env.user);
    c->SetPassword(env.password);
    c->SetDatabase(database);
    c->SetConnectionTimeout(5);
    return c;
}

ScratchDatabase::ScratchDatabase(const QString& prefix) : m_name(testenv::uniqueDatabaseName(prefix))
{
    // No database is named, as the one to create does not exist yet.
    auto c = newConnection();
    c->Open();
    c->ExecSQL(QStringLiteral("CREATE DATABASE `%1` CHARACTER SET utf8mb4").arg(m_name));
}

ScratchDatabase::~ScratchDatabase()
{
    // A destructor is noexcept by default, so an exception leaving it would end the whole test
    // program.
    try {
        auto c = newConnection();
        c->Open();
        c->ExecSQL(QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(m_name));
    } catch (...) {
    }
}

void killConnection(quint64 threadId)
{
    auto admin = newConnection();
    admin->Open();
    admin->ExecSQL(QStringLiteral("KILL CONNECTION %1").arg(threadId));
    // KILL can return before the session is gone, so the process list is polled: at most 100
    // rounds with 20 ms pauses, about two seconds plus the queries.
    for (int i = 0; i < 100; ++i) {
        TMyQuery q(admin.get());
        q.SetSQL(QStringLiteral("SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE ID = %1")
                     .arg(threadId));
        q.Open();
        if (q.Fields()[0].AsInteger() == 0)
            break;
        QThread::msleep(20);
    }
    QThread::msleep(50);  // let the closing reach the client's socket
}

QString scalar(const QString& database, const QString& sql)
{
    auto c = newConnection(database);
    c->Open();
    TMyQuery q(c.get());
    q.SetSQL(sql);
    q.Open();
    return q.Fields()[0].AsString();
}

} // namespace drivertest
