// The transfer dialog: a bad port is refused before anything happens; a transfer to another
// database of the test server fills the memo and the log.
#include "DumpTestSupport.h"
#include "TestEnv.h"

#include "backup/FormTransferDb.h"
#include "driver/MyConnection.h"

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>

#include <gtest/gtest.h>

using namespace dumptest;

// Drives one dialog through four attempts by calling btnOkClick directly, whose returned string is
// the outcome: a message for a refusal, an empty string for success. Each attempt changes only the
// field under test, so the login, password and server set at the start serve them all. The good
// run comes last and is checked on the target database itself, in the memo and in the log file.
TEST(TransferDbGui, BadPortThenATransfer)
{
    TESSALY_REQUIRE_MARIADB();
    const QString src = testenv::uniqueDatabaseName(QStringLiteral("xgui_src"));
    const QString dst = testenv::uniqueDatabaseName(QStringLiteral("xgui_dst"));
    clientOk(QString(), QStringLiteral("CREATE DATABASE `%1`; CREATE DATABASE `%2`").arg(src, dst));
    clientOk(src, QStringLiteral("CREATE TABLE t (id INT); INSERT INTO t VALUES (5);"));
    auto session = connect(src);
    const testenv::MariaDb server = testenv::mariaDb();
    {
        TfrmTransferdatabase dialog(session.get());
        dialog.show();
        QApplication::processEvents();
        // A picture is saved only when the variable holds a path, and it is taken before the login
        // fields are filled.
        if (!qEnvironmentVariableIsEmpty("TESSALY_EXPORT_SHOT"))
            dialog.grab().save(qEnvironmentVariable("TESSALY_EXPORT_SHOT"));
        dialog.edLogin->setText(server.user);
        dialog.edPassword->setText(server.password);
        dialog.edServer->setText(server.host);
        dialog.edDatabase->setText(dst);
        dialog.edPort->setText(QStringLiteral("abc"));
        EXPECT_FALSE(dialog.btnOkClick().isEmpty());
        EXPECT_TRUE(dialog.memoInfo->toPlainText().isEmpty());
        dialog.edPort->setText(QString::number(server.port));
        // A missing or empty target database: one message naming it, nothing transferred.
        dialog.edDatabase->setText(dst + QStringLiteral("_missing"));
        const QString missing = dialog.btnOkClick();
        EXPECT_TRUE(missing.contains(QStringLiteral("`%1_missing` does not exist").arg(dst))) << missing.toStdString();
        EXPECT_FALSE(dialog.memoInfo->toPlainText().contains(QStringLiteral("Transfer .......")));
        // Blanks alone count as no name, so the message differs from the one for a name that does
        // not exist.
        dialog.edDatabase->setText(QStringLiteral("  "));
        EXPECT_TRUE(dialog.btnOkClick().startsWith(QStringLiteral("No target database")));
        // Drops what the refused attempts left, so the checks below see the last run alone.
        dialog.memoInfo->clear();
        dialog.edDatabase->setText(dst);
        EXPECT_EQ(dialog.btnOkClick(), QString());
        EXPECT_TRUE(dialog.memoInfo->toPlainText().contains(QStringLiteral("process finished without errors")))
            << dialog.memoInfo->toPlainText().toStdString();
        EXPECT_EQ(clientOk(dst, QStringLiteral("SELECT id FROM t")), QStringLiteral("5\n"));
        // The log must equal the memo exactly, so lines kept from an earlier attempt would fail
        // here.
        EXPECT_EQ(QString::fromUtf8(readFile(TfrmTransferdatabase::LogFile())), dialog.memoInfo->toPlainText());
    }
    // The dialog holds this session's raw pointer, so its scope ends before the session does.
    session.reset();
    clientOk(QString(), QStringLiteral("DROP DATABASE `%1`; DROP DATABASE `%2`").arg(src, dst));
}
