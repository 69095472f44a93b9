// The hand-off of a file argument from a starting copy to the running one, between two real
// processes: this test is the running copy, the helper program the starting one.
#include "platform/SingleInstance.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QUuid>

#include "QtPrinters.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

/// The helper program, built beside this suite's binary.
QString helperProgram()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/" PLATFORM_TEST_HELPER);
}

/// A socket name of this test's own, so suites running side by side never meet.
QString uniqueServerName(const QTemporaryDir& dir)
{
    return dir.filePath(QStringLiteral("si-") + QUuid::createUuid().toString(QUuid::Id128).left(8));
}

/// Runs the helper as the starting copy and lets this process's event loop serve it.
int startSecondCopy(const QStringList& args, const QString& workingDirectory = QString())
{
    QProcess helper;
    if (!workingDirectory.isEmpty())
        helper.setWorkingDirectory(workingDirectory);
    helper.start(helperProgram(), args);
    if (!helper.waitForStarted(10000))
        return -1;
    QEventLoop loop;
    QObject::connect(&helper, &QProcess::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(30000, &loop, &QEventLoop::quit);
    if (helper.state() != QProcess::NotRunning)
        loop.exec();
    if (helper.state() != QProcess::NotRunning) {
        helper.kill();
        helper.waitForFinished();
        return -2;
    }
    return helper.exitCode();
}

} // namespace

TEST(SingleInstanceTest, TheSocketIsPerUserAndNamedAfterTheMessage)
{
    const QString name = SingleInstance::defaultServerName();
    EXPECT_TRUE(QFileInfo(name).isAbsolute());
    EXPECT_TRUE(QFileInfo(name).fileName().startsWith(QStringLiteral("tessaly_mysql : find previous instance ")));
    EXPECT_TRUE(name.endsWith(QLatin1Char(' ') + QString::number(::getuid())));
}

TEST(SingleInstanceTest, ASecondCopyHandsItsFileOverAndEnds)
{
    QTemporaryDir dir;
    SingleInstance running(uniqueServerName(dir));
    ASSERT_TRUE(running.listen());
    QSignalSpy received(&running, &SingleInstance::fileReceived);

    // A relative path is made absolute against the second copy's own working directory.
    const QString work = dir.filePath(QStringLiteral("work dir"));
    QDir().mkpath(work);
    EXPECT_EQ(startSecondCopy({QStringLiteral("handoff"), running.serverName(), QStringLiteral("sub/q ü.sql")}, work), 0);
    if (received.isEmpty())
        received.wait(5000);
    ASSERT_EQ(received.size(), 1);
    EXPECT_EQ(received.first().first().toString(), QDir(work).absoluteFilePath(QStringLiteral("sub/q ü.sql")));

    // Any later copy is served too; an absolute path is passed as it is.
    EXPECT_EQ(startSecondCopy({QStringLiteral("handoff"), running.serverName(), QStringLiteral("/tmp/other.myprj")}), 0);
    if (received.size() < 2)
        received.wait(5000);
    ASSERT_EQ(received.size(), 2);
    EXPECT_EQ(received.last().first().toString(), QStringLiteral("/tmp/other.myprj"));
}

TEST(SingleInstanceTest, WithoutARunningCopyTheSecondCopyStartsNormally)
{
    QTemporaryDir dir;
    EXPECT_EQ(startSecondCopy({QStringLiteral("handoff"), uniqueServerName(dir), QStringLiteral("/tmp/a.sql")}), 3);
}

TEST(SingleInstanceTest, ACopyThatAnswersAnotherValueOrHangsIsNotTheRunningCopy)
{
    QTemporaryDir dir;
    for (const bool hangs : {false, true}) {
        QLocalServer other;
        const QString name = uniqueServerName(dir);
        ASSERT_TRUE(other.listen(name));
        QObject::connect(&other, &QLocalServer::newConnection, &other, [&other, hangs] {
            QLocalSocket* socket = other.nextPendingConnection();
            QObject::connect(socket, &QLocalSocket::readyRead, socket, [socket, hangs] {
                socket->readAll();
                if (!hangs)
                    socket->write(QByteArray("\x00\x00\x00\x01", 4));
            });
        });
        EXPECT_EQ(startSecondCopy({QStringLiteral("handoff"), name, QStringLiteral("/tmp/a.sql"), QStringLiteral("500")}), 3)
            << (hangs ? "hangs" : "answers another value");
    }
}

TEST(SingleInstanceTest, AStaleSocketIsTakenOverButALiveOneIsNot)
{
    QTemporaryDir dir;
    const QString name = uniqueServerName(dir);
    {
        QFile stale(name);
        ASSERT_TRUE(stale.open(QIODevice::WriteOnly)); // left behind by a copy that crashed
    }
    SingleInstance first(name);
    ASSERT_TRUE(first.listen());
    EXPECT_TRUE(first.isListening());
    first.deleteLater();
}

TEST(SingleInstanceTest, ASocketThatCannotBeOpenedIsAFailureToStart)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("locked"));
    ASSERT_TRUE(QDir().mkpath(folder));
    // A path whose folder is a file: no socket can be made there, whoever runs the test.
    QFile blocker(dir.filePath(QStringLiteral("file")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    SingleInstance instance(dir.filePath(QStringLiteral("file/socket")));
    EXPECT_FALSE(instance.listen());
    EXPECT_FALSE(instance.errorString().isEmpty());
}

TEST(SingleInstanceTest, ALiveCopysSocketIsNeverTakenOver)
{
    QTemporaryDir dir;
    const QString name = uniqueServerName(dir);
    QProcess running;
    running.start(helperProgram(), {QStringLiteral("listen"), name, QStringLiteral("20000")});
    ASSERT_TRUE(running.waitForReadyRead(10000));
    ASSERT_EQ(running.readLine().trimmed(), QByteArray("ready"));

    SingleInstance second(name);
    EXPECT_FALSE(second.listen());
    EXPECT_TRUE(second.errorString().isEmpty()); // another copy listens: not a failure to start
    EXPECT_TRUE(SingleInstance::isRunning(name, 2000));
    running.kill();
    running.waitForFinished();
}
