// Shared main of every test executable: an application object on the offscreen platform and
// throwaway per-user folders, so no test touches a developer's real settings.
#include <QApplication>
#include <QDir>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Each test process gets folders of its own: tests run in parallel and must not share a
    // settings store, a log file or a history file.
    const QTemporaryDir home(QDir::tempPath() + QStringLiteral("/tessaly-test-home-XXXXXX"));
    if (home.isValid())
        qputenv("HOME", QFile::encodeName(home.path()));
    QStandardPaths::setTestModeEnabled(true);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tessaly for MySQL"));
    QApplication::setOrganizationName(QStringLiteral("OrvigenLabs"));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
