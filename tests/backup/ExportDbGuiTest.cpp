// The export manager's dialog on the test server: the defaults write one file named after the
// preset database into the folder; per-object files uncheck their items; the clipboard.
#include "DumpTestSupport.h"
#include "TestEnv.h"

#include "backup/FormExportDb.h"
#include "driver/MyConnection.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace dumptest;

TEST(ExportDbGui, DefaultsPerObjectFilesAndClipboard)
{
    TESSALY_REQUIRE_MARIADB();
    const QString db = testenv::uniqueDatabaseName(QStringLiteral("expgui"));
    clientOk(QString(), QStringLiteral("CREATE DATABASE `%1`").arg(db));
    clientOk(db, QStringLiteral("CREATE TABLE t1 (id INT); INSERT INTO t1 VALUES (7); CREATE TABLE t2 (id INT);"
                                "CREATE VIEW v1 AS SELECT id FROM t1;"));
    auto conn = connect(QString());
    QTemporaryDir tmp;
    {
        TfrmExportDb dialog(conn.get());
        dialog.DDb = db;
        dialog.show();
        QApplication::processEvents();
        if (!qEnvironmentVariableIsEmpty("TESSALY_EXPORT_SHOT"))
            dialog.grab().save(qEnvironmentVariable("TESSALY_EXPORT_SHOT"));
        EXPECT_EQ(dialog.cobodb->currentText(), db);
        EXPECT_TRUE(dialog.chkView->isEnabled() && dialog.chkView->isChecked()); // 10.11 has views
        EXPECT_EQ(dialog.fraListView->count(), 3);
        EXPECT_EQ(dialog.edFileName->text(), db + QStringLiteral(".sql"));
        dialog.edPath->setText(tmp.path());

        EXPECT_EQ(dialog.btnOkClick(), QString());
        const QByteArray one = readFile(QDir(tmp.path()).filePath(db + QStringLiteral(".sql")));
        EXPECT_TRUE(one.contains("CREATE TABLE `t1`")) << one.left(500).constData();
        EXPECT_TRUE(one.contains("VIEW `v1`"));
        EXPECT_TRUE(one.contains("(7)"));

        // Per-object files: the two tables chosen get a file each and are unchecked.
        dialog.chkOnlyfile->setChecked(false);
        dialog.fraListView->item(2)->setCheckState(Qt::Unchecked);
        EXPECT_EQ(dialog.btnOkClick(), QString());
        EXPECT_TRUE(QFileInfo::exists(QDir(tmp.path()).filePath(QStringLiteral("t1.sql"))));
        EXPECT_TRUE(QFileInfo::exists(QDir(tmp.path()).filePath(QStringLiteral("t2.sql"))));
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(dialog.fraListView->item(i)->checkState(), Qt::Unchecked);

        // The clipboard: the dump goes there, "Open file after export" is disabled.
        dialog.chkOnlyfile->setChecked(true);
        dialog.radiClip->setChecked(true);
        EXPECT_FALSE(dialog.chkOpenFile->isEnabled());
        dialog.fraListView->item(0)->setCheckState(Qt::Checked);
        QFile::remove(QDir(tmp.path()).filePath(db + QStringLiteral(".sql")));
        EXPECT_EQ(dialog.btnOkClick(), QString());
        EXPECT_TRUE(QApplication::clipboard()->text().contains(QStringLiteral("CREATE TABLE `t1`")));
        EXPECT_FALSE(QFileInfo::exists(QDir(tmp.path()).filePath(db + QStringLiteral(".sql"))));
    }
    conn.reset();
    clientOk(QString(), QStringLiteral("DROP DATABASE `%1`").arg(db));
}
