#pragma once
// Shared helpers of the driver's server tests.
#include "driver/MyConnection.h"

#include "TestEnv.h"

#include <QString>
#include <gtest/gtest.h>
#include <memory>

namespace drivertest {

/// A closed connection to the test server with the environment's settings.
std::unique_ptr<TMyConnection> newConnection(const QString& database = QString());

/// A throwaway database for one test suite: created on construction, dropped on destruction.
class ScratchDatabase {
public:
    explicit ScratchDatabase(const QString& prefix);
    ~ScratchDatabase();
    QString name() const { return m_name; }

private:
    QString m_name;
};

/// A test suite on one scratch database, made before its first test when the server is there
/// and dropped after its last. `Suite` names it: `static constexpr const char* kScratchPrefix`.
template <class Suite>
class ScratchSuite : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        if (testenv::mariaDb().available)
            s_db = new ScratchDatabase(QString::fromLatin1(Suite::kScratchPrefix));
    }
    static void TearDownTestSuite()
    {
        delete s_db;
        s_db = nullptr;
    }
    static QString db() { return s_db->name(); }

    inline static ScratchDatabase* s_db = nullptr;
};

/// Kills a session from a second client (KILL CONNECTION) and waits until the server has
/// ended it.
void killConnection(quint64 threadId);

/// Runs one statement on a fresh connection and returns the first column of the first row.
QString scalar(const QString& database, const QString& sql);

} // namespace drivertest
