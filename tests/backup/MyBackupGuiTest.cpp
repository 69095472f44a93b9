// The table data export and import dialogs: two of three fields exported in the list's order
// and imported back, the import log written.
#include "DumpTestSupport.h"
#include "TestEnv.h"

#include "backup/FormDbData.h"
#include "driver/MyConnection.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QTemporaryDir>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace dumptest;

// Sends a table through the export dialog into a file, empties the table and brings the rows back
// through the import dialog. The file carries no column names, so both dialogs must have the same
// fields selected in the same order. Field a is left out on both sides and therefore comes back as
// NULL.
TEST(MyBackupGui, ExportTwoFieldsInListOrderAndImportThem)
{
    TESSALY_REQUIRE_MARIADB();
    const QString db = testenv::uniqueDatabaseName(QStringLiteral("mybkgui"));
    clientOk(QString(), QStringLiteral("CREATE DATABASE `%1`").arg(db));
    clientOk(db, QStringLiteral("CREATE TABLE t (a INT, b VARCHAR(10), c INT);"
                                "INSERT INTO t VALUES (1, 'x\\ty', 10), (2, NULL, 20);"));
    auto conn = connect(QString());
    QTemporaryDir dir;
    // A temporary folder is open to its owner only; a server running under another account could
    // not reach the data file in it.
    QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                          QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther);
    {
        TformDbDataExport exporter(conn.get());
        // The name is given back-quoted here and plain to the import dialog, so both forms have to
        // work.
        exporter.SetDdb(QStringLiteral("`") + db + QStringLiteral("`"));
        exporter.show();
        if (!qEnvironmentVariableIsEmpty("TESSALY_EXPORT_SHOT"))
            exporter.grab().save(qEnvironmentVariable("TESSALY_EXPORT_SHOT"));
        ASSERT_EQ(exporter.liboFields->count(), 3);
        EXPECT_EQ(exporter.coboMode->count(), 1); // no binary mode on MariaDB 10.11
        exporter.liboFields->item(0)->setSelected(false);             // a out
        // NoUpdate moves the current row without touching the selection; a plain setCurrentRow
        // would leave only c selected.
        exporter.liboFields->setCurrentRow(2, QItemSelectionModel::NoUpdate);
        exporter.spbuUp->click();                                      // c before b
        exporter.rxfiedFile->setText(dir.path());
        EXPECT_EQ(exporter.btnImportClick(), QString());
        const QByteArray file = readFile(dir.filePath(QStringLiteral("t")));
        // Text stands between bars with its tab unchanged, while numbers and the \N for NULL have
        // no bars.
        EXPECT_EQ(file, QByteArray("10\t|x\ty|\n20\t\\N\n")) << file.constData();
    }
    clientOk(db, QStringLiteral("TRUNCATE t"));
    {
        TformdbImport importer(conn.get());
        importer.SetDdb(db);
        importer.liboFields->item(0)->setSelected(false);
        importer.liboFields->setCurrentRow(2, QItemSelectionModel::NoUpdate);
        importer.spbuUp->click();
        importer.rxfiedFile->setText(dir.path());
        EXPECT_EQ(importer.btnImportClick(), QString());
        EXPECT_EQ(clientOk(db, QStringLiteral("SELECT a, b, c FROM t ORDER BY c")),
                  QStringLiteral("NULL\tx\ty\t10\nNULL\tNULL\t20\n"));
        const QByteArray log = readFile(importer.LogFile());
        EXPECT_TRUE(log.contains("Table : t \nRecords: 2  Deleted: 0  Skipped: 0  Warnings: 0")) << log.constData();
    }
    conn.reset();
    clientOk(QString(), QStringLiteral("DROP DATABASE `%1`").arg(db));
}
