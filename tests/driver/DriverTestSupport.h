#pragma once
// Shared helpers of the driver's server tests.
#include "driver/MyConnection.h"

#include <QString>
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

/// Kills a session from a second client (KILL CONNECTION) and waits until the server has
/// ended it.
void killConnection(quint64 threadId);

/// Runs one statement on a fresh connection and returns the first column of the first row.
QString scalar(const QString& database, const QString& sql);

} // namespace drivertest
