// The "Mysql Bin" folder from a real server: opening Options while connected with the folder
// unset fills it from the server's "basedir" at once, as a folder path of its own.
#include "app/FormOptions.h"
#include "app/Formppal.h"
#include "driver/MyQuery.h"
#include "platform/RegistryHelpers.h"
#include "platform/SettingsKeys.h"
#include "session/ErrorReport.h"
#include "TestEnv.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

TEST(OptionsServer, MysqlBinComesFromTheServersBaseFolder)
{
    TESSALY_REQUIRE_MARIADB();
    DeleteRegKey(HKEY_CURRENT_USER, QStringLiteral("\\SOFTWARE\\OrvigenLabs"));
    ErrorReportCapture errors;
    const testenv::MariaDb m = testenv::mariaDb();
    Tformppal w;
    ASSERT_TRUE(w.ConnectSession(m.host, m.port, m.user, m.password, QString()));
    TMyQuery q(w.MydacSession);
    q.SetSQL(QStringLiteral("SELECT @@basedir"));
    q.Open();
    const QString basedir = q.StringValue(0, 0);
    ASSERT_FALSE(basedir.isEmpty());

    QString shown;
    QTimer::singleShot(0, [&] {
        auto* d = qobject_cast<TforOptions*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        shown = d->edMysqlDir->text();
        d->butCancel->click();
    });
    w.Action(QStringLiteral("actOptions"))->trigger();
    EXPECT_EQ(shown, TOptionsStore::MysqlBinFromBaseDir(basedir));
    EXPECT_TRUE(shown.endsWith(QStringLiteral("/bin"))) << shown.toStdString();
    EXPECT_FALSE(shown.endsWith(QStringLiteral("/bin/bin")));
    // Written at once, although the dialog was cancelled.
    EXPECT_EQ(ReadUserString(opt::MysqlBinDirectory, QString(), OptionsKey), shown);
    EXPECT_TRUE(errors.texts().isEmpty()) << errors.texts().join('\n').toStdString();
}
