#pragma once
// Shared pieces of the connection suites: throwaway settings and key folder, the sshd and TLS
// settings printed by scripts/test-server.sh, and a profile for the MariaDB test server.
#include "TestEnv.h"
#include "platform/AppPaths.h"
#include "platform/PasswordCipher.h"
#include "platform/RegistryFile.h"
#include "session/ConnectionProfiles.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace sessiontest {

/// Settings store, data folder, password key and key folder of the test's own (the key in a
/// key file there, never the desktop's secret service).
class TempSettings {
public:
    TempSettings()
    {
        qputenv("TESSALY_SECRET_SERVICE", "off");
        AppPaths::setUserDirs(dir.filePath(QStringLiteral("config")), dir.filePath(QStringLiteral("data")));
        RegistryFile::setInstanceFile(dir.filePath(QStringLiteral("config/registry.reg")));
        PasswordCipher::resetUserKey();
    }
    ~TempSettings()
    {
        RegistryFile::setInstanceFile(dir.filePath(QStringLiteral("unused.reg")));
        AppPaths::setUserDirs(QString(), QString());
        PasswordCipher::resetUserKey();
    }
    /// The password key file of this store.
    QString KeyFile() const { return dir.filePath(QStringLiteral("data/password.key")); }
    QTemporaryDir dir;
};

struct SshServer {
    QString host, user, password, keyUser, keyFile, authorizedKeys, hostKey;
    int port = 0;
    bool available = false;
};

inline SshServer sshServer()
{
    SshServer s;
    s.host = qEnvironmentVariable("TESSALY_TEST_SSH_HOST");
    s.port = qEnvironmentVariableIntValue("TESSALY_TEST_SSH_PORT");
    s.user = qEnvironmentVariable("TESSALY_TEST_SSH_USER");
    s.password = qEnvironmentVariable("TESSALY_TEST_SSH_PASSWORD");
    s.keyUser = qEnvironmentVariable("TESSALY_TEST_SSH_KEY_USER");
    s.keyFile = qEnvironmentVariable("TESSALY_TEST_SSH_KEY_FILE");
    s.authorizedKeys = qEnvironmentVariable("TESSALY_TEST_SSH_AUTHORIZED_KEYS");
    s.hostKey = qEnvironmentVariable("TESSALY_TEST_SSH_HOST_KEY");
    s.available = !s.host.isEmpty() && s.port > 0;
    return s;
}

/// A direct profile for the MariaDB test server.
inline TConnectionProfile mariaDbProfile()
{
    const testenv::MariaDb m = testenv::mariaDb();
    TConnectionProfile p;
    p.Server = m.host;
    p.Port = QString::number(m.port);
    p.Login = m.user;
    p.Password = m.password;
    return p;
}

} // namespace sessiontest

#define TESSALY_REQUIRE_SSHD()                                                                     \
    do {                                                                                           \
        if (!sessiontest::sshServer().available) {                                                 \
            if (testenv::underCi())                                                                \
                FAIL() << "sshd test server not configured (run scripts/test-server.sh start)";    \
            GTEST_SKIP() << "sshd test server not configured";                                     \
        }                                                                                          \
    } while (0)
