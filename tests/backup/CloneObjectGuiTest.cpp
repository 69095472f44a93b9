// The clone dialog: the preselected table proposes "<name>_new"; an existing name is replaced
// only after the question says yes.
#include "DumpTestSupport.h"
#include "TestEnv.h"

#include "backup/FormCloneObject.h"
#include "driver/MyConnection.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace dumptest;

TEST(CloneObjectGui, ProposesANameAndAsksBeforeReplacing)
{
    // Each test makes its own database under a unique name and drops it at the end, since these
    // tests do not use the ServerTest fixture that cleans up by itself.
    TESSALY_REQUIRE_MARIADB();
    const QString db = testenv::uniqueDatabaseName(QStringLiteral("clonegui"));
    clientOk(QString(), QStringLiteral("CREATE DATABASE `%1`").arg(db));
    clientOk(db, QStringLiteral("CREATE TABLE a (id INT); INSERT INTO a VALUES (1); CREATE TABLE b (id INT);"));
    auto conn = connect(QString());
    {
        // The dialog holds a plain pointer to the connection, so the block makes it go before conn
        // is reset below.
        TfrmCloneObject dialog(conn.get());
        dialog.Ddb = db;
        // The table was created as a; the a_new expected below shows that the capital letter given
        // here does not reach the proposed name.
        dialog.DObj = QStringLiteral("A");
        dialog.show();
        QApplication::processEvents();
        if (!qEnvironmentVariableIsEmpty("TESSALY_EXPORT_SHOT"))
            dialog.grab().save(qEnvironmentVariable("TESSALY_EXPORT_SHOT"));
        EXPECT_EQ(dialog.ednewname->text(), QStringLiteral("a_new"));
        EXPECT_EQ(dialog.cobodb->currentText(), db);
        // An empty return does not mean a clone was made: the declined replacement further down
        // returns the same. DCloneState tells the two apart.
        EXPECT_EQ(dialog.btnOkClick(), QString());
        EXPECT_TRUE(dialog.DCloneState());
        EXPECT_EQ(clientOk(db, QStringLiteral("SELECT id FROM a_new")), QStringLiteral("1\n"));

        QStringList asked;
        // Records each name it is asked about and answers no.
        dialog.ConfirmReplace = [&](const QString& name) {
            asked << name;
            return false;
        };
        dialog.ednewname->setText(QStringLiteral("b"));
        EXPECT_EQ(dialog.btnOkClick(), QString());
        // The first clone left this true, so a refused one has to set it back.
        EXPECT_FALSE(dialog.DCloneState());
        EXPECT_EQ(asked, QStringList{db + QStringLiteral(".b")});
        // Table b was created empty while a has one row, so a count of 1 would mean that b had
        // been replaced.
        EXPECT_EQ(clientOk(db, QStringLiteral("SELECT COUNT(*) FROM b")), QStringLiteral("0\n"));
    }
    conn.reset();
    clientOk(QString(), QStringLiteral("DROP DATABASE `%1`").arg(db));
}

// A clone that copies a versioned table without its history says so when Ok is pressed, and
// still closes with the clone made.
TEST(CloneObjectGui, AHistoryNotCopiedIsToldOnOk)
{
    TESSALY_REQUIRE_MARIADB();
    const QString db = testenv::uniqueDatabaseName(QStringLiteral("clonenote"));
    clientOk(QString(), QStringLiteral("CREATE DATABASE `%1`").arg(db));
    // The period columns are BIGINT UNSIGNED, so they hold transaction ids and not timestamps. The
    // UPDATE leaves one current row with id 2 and one history row with id 1.
    clientOk(db, QStringLiteral("CREATE TABLE tx (id INT, s BIGINT UNSIGNED AS ROW START INVISIBLE,"
                                " e BIGINT UNSIGNED AS ROW END INVISIBLE, PERIOD FOR SYSTEM_TIME (s, e))"
                                " ENGINE=InnoDB WITH SYSTEM VERSIONING; INSERT INTO tx VALUES (1); UPDATE tx SET id = 2;"));
    auto conn = connect(QString());
    {
        TfrmCloneObject dialog(conn.get());
        dialog.Ddb = db;
        dialog.DObj = QStringLiteral("tx");
        QStringList notes;
        dialog.ShowNote = [&](const QString& text) { notes << text; };
        dialog.show();
        QApplication::processEvents();
        // Goes through the button itself, so the wiring from the click to the clone is tested as
        // well; it depends on the object name btnOk.
        dialog.findChild<QPushButton*>(QStringLiteral("btnOk"))->click();
        EXPECT_TRUE(dialog.DCloneState());
        EXPECT_EQ(dialog.result(), int(QDialog::Accepted));
        // ASSERT, because notes.at(0) below needs an entry to exist.
        ASSERT_EQ(notes.size(), 1);
        EXPECT_TRUE(notes.at(0).contains(QStringLiteral("history")) && notes.at(0).contains(QStringLiteral("`tx_new`")))
            << notes.at(0).toStdString();
        EXPECT_EQ(clientOk(db, QStringLiteral("SELECT id FROM tx_new")), QStringLiteral("2\n"));
    }
    conn.reset();
    clientOk(QString(), QStringLiteral("DROP DATABASE `%1`").arg(db));
}
