/*
 * Reads the test server's settings from the process environment afresh on each call, and builds
 * scratch database names from a prefix, the process id and the clock.
 */
#include "TestEnv.h"

#include <QCoreApplication>
#include <QDateTime>

namespace testenv {

MariaDb mariaDb()
{
    MariaDb m;
    m.host = qEnvironmentVariable("TESSALY_TEST_MYSQL_HOST");
    m.port = qEnvironmentVariableIntValue("TESSALY_TEST_MYSQL_PORT");
    m.socket = qEnvironmentVariable("TESSALY_TEST_MYSQL_SOCKET");
    m.user = qEnvironmentVariable("TESSALY_TEST_MYSQL_USER");
    m.password = qEnvironmentVariable("TESSALY_TEST_MYSQL_PASSWORD");
    m.rootUser = qEnvironmentVariable("TESSALY_TEST_MYSQL_ROOT_USER");
    // Socket, password and root user may stay empty. A port that is unset or not a number reads as
    // 0 and so counts as not configured.
    m.available = !m.host.isEmpty() && m.port > 0 && !m.user.isEmpty();
    return m;
}

bool underCi()
{
    const QString ci = qEnvironmentVariable("CI").toLower();
    return ci == QLatin1String("true") || ci == QLatin1String("1");
}

QString uniqueDatabaseName(const QString& prefix)
{
    return QStringLiteral("%1_%2_%3")
        .arg(prefix)
        .arg(QCoreApplication::applicationPid())
        .arg(QDateTime::currentMSecsSinceEpoch() % 100000000);
}

} // namespace testenv
