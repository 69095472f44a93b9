#pragma once
// Settings of the throwaway servers started by scripts/test-server.sh, read from the
// environment variables it prints.
#include <QString>

namespace testenv {

struct MariaDb {
    QString host;      ///< TESSALY_TEST_MYSQL_HOST (127.0.0.1)
    int port = 0;      ///< TESSALY_TEST_MYSQL_PORT (13306)
    QString socket;    ///< TESSALY_TEST_MYSQL_SOCKET
    QString user;      ///< TESSALY_TEST_MYSQL_USER
    QString password;  ///< TESSALY_TEST_MYSQL_PASSWORD
    QString rootUser;  ///< TESSALY_TEST_MYSQL_ROOT_USER (root over the socket)
    bool available = false;
};

/// The MariaDB test server's settings; `available` is false when the variables are unset.
MariaDb mariaDb();

/// True under CI (CI=true): a missing server is then a failure, never a skip.
bool underCi();

/// A database name unique to this test process, for tests that create their own schema.
QString uniqueDatabaseName(const QString& prefix);

} // namespace testenv

/// Skips the current test when no MariaDB test server is configured, or fails under CI.
#define TESSALY_REQUIRE_MARIADB()                                                                  \
    do {                                                                                           \
        if (!testenv::mariaDb().available) {                                                       \
            if (testenv::underCi())                                                                \
                FAIL() << "MariaDB test server not configured (run scripts/test-server.sh start)"; \
            GTEST_SKIP() << "MariaDB test server not configured";                                  \
        }                                                                                          \
    } while (0)
