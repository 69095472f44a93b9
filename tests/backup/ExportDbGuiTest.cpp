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
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QRadioButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace dumptest;

namespace {
/// The test's databases are dropped by the fixture, also after a failed assertion.
class ExportDbGui : public ServerTest {};
} // namespace

TEST_F(ExportDbGui, DefaultsPerObjectFilesAndClipboard)
{
    const QString db = newDatabase(QStringLiteral("expgui"));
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
}

// "Stored procedures" ticked with no routine ticked in its list: said before anything is
// written; going back writes nothing, going on writes the rest; with routines chosen they are
// written, and the dialog says what it wrote.
TEST_F(ExportDbGui, TickedKindWithAnEmptyListIsNamedBeforeTheRun)
{
    const QString db = newDatabase(QStringLiteral("expask"));
    clientOk(db, QStringLiteral("CREATE TABLE t1 (id INT); INSERT INTO t1 VALUES (7);"
                                "CREATE PROCEDURE p_one() SELECT 1; CREATE FUNCTION f_two() RETURNS INT RETURN 2;"
                                "CREATE TRIGGER trg_o BEFORE INSERT ON t1 FOR EACH ROW SET NEW.id = NEW.id;"));
    auto conn = connect(QString());
    QTemporaryDir tmp;
    {
        TfrmExportDb dialog(conn.get());
        dialog.DDb = db;
        dialog.show();
        QApplication::processEvents();
        dialog.edPath->setText(tmp.path());
        const QString file = QDir(tmp.path()).filePath(db + QStringLiteral(".sql"));
        QStringList asked, reports;
        bool goOn = false;
        dialog.AskGoOn = [&](const QString& q) {
            asked << q;
            return goOn;
        };
        dialog.OnFinished = [&](const QString& r) { reports << r; };
        dialog.chkStoredProcedures->setChecked(true);
        for (int i = 0; i < dialog.fraStoredList->count(); ++i)
            ASSERT_EQ(dialog.fraStoredList->item(i)->checkState(), Qt::Unchecked);

        EXPECT_EQ(dialog.btnOkClick(), QString());
        ASSERT_EQ(asked.size(), 1);
        EXPECT_TRUE(asked.at(0).contains(QStringLiteral("\"Stored procedures\""))) << asked.at(0).toStdString();
        EXPECT_FALSE(QFileInfo::exists(file));
        EXPECT_TRUE(reports.isEmpty());

        goOn = true;
        EXPECT_EQ(dialog.btnOkClick(), QString());
        QByteArray text = readFile(file);
        EXPECT_TRUE(text.contains("CREATE TABLE `t1`"));
        EXPECT_FALSE(text.contains("p_one"));
        ASSERT_EQ(reports.size(), 1);
        EXPECT_TRUE(reports.at(0).contains(file)) << reports.at(0).toStdString();
        EXPECT_FALSE(reports.at(0).contains(QStringLiteral("stored procedures"))) << reports.at(0).toStdString();
        EXPECT_EQ(dialog.JvSProgres->format(), QStringLiteral("Finished"));

        // The routines ticked: written, and no question.
        for (int i = 0; i < dialog.fraStoredList->count(); ++i)
            if (dialog.fraStoredList->item(i)->text() != QLatin1String("trg_o"))
                dialog.fraStoredList->item(i)->setCheckState(Qt::Checked);
        asked.clear();
        QFile::remove(file);
        EXPECT_EQ(dialog.btnOkClick(), QString());
        EXPECT_TRUE(asked.isEmpty()) << asked.join(QLatin1Char('\n')).toStdString();
        text = readFile(file);
        EXPECT_TRUE(text.contains("p_one") && text.contains("f_two")) << text.left(3000).constData();
        EXPECT_TRUE(reports.last().contains(QStringLiteral("2 routine(s)"))) << reports.last().toStdString();
    }
    conn.reset();
}

// The User SQL export writes the file the Filename box names (not a name of its own), with the
// rows its filled condition selects.
TEST_F(ExportDbGui, UserSqlWritesTheNamedFile)
{
    const QString db = newDatabase(QStringLiteral("expusr"));
    clientOk(db, QStringLiteral("CREATE TABLE t1 (id INT); INSERT INTO t1 VALUES (1), (2), (3);"));
    auto conn = connect(db);
    QTemporaryDir tmp;
    {
        TfrmExportDb dialog(conn.get());
        dialog.DDb = db;
        dialog.show();
        QApplication::processEvents();
        dialog.edPath->setText(tmp.path());
        dialog.cxpacoExport->setCurrentIndex(1);
        ASSERT_EQ(dialog.cxcobotables->currentText(), QStringLiteral("t1"));
        dialog.cxedvalue1->setText(QStringLiteral("2"));
        dialog.edFileName->setText(QStringLiteral("rows.sql"));
        EXPECT_EQ(dialog.btnOkClick(), QString());
        const QByteArray rows = readFile(QDir(tmp.path()).filePath(QStringLiteral("rows.sql")));
        EXPECT_TRUE(rows.contains("(2)")) << rows.constData();
        EXPECT_FALSE(rows.contains("(1)") || rows.contains("(3)")) << rows.constData();
        EXPECT_EQ(QDir(tmp.path()).entryList(QDir::Files), QStringList{QStringLiteral("rows.sql")});
    }
    conn.reset();
}
