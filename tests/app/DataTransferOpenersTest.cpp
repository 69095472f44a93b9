// The navigator's "Export data manager" and "Import data manager" on the test server: the
// dialogs open on the selected table with the proposed data file, and what they write and read
// reaches the right table, for names holding blanks and back quotes.
#include "app/Formppal.h"
#include "app/Navigator.h"
#include "app/NavigatorModel.h"
#include "data/FormDataExport.h"
#include "data/FormDataImport.h"
#include "platform/AppPaths.h"
#include "platform/RegistryHelpers.h"
#include "platform/SettingsKeys.h"
#include "session/ErrorReport.h"
#include "QtTestSupport.h"
#include "ServerTestSupport.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>
#include <gtest/gtest.h>

namespace {

using testsupport::child;
using testsupport::waitUntil;

// Gives every test a connected main window and a table whose name holds a blank and a back quote.
// Object dialogs are passed to onDialog, and message boxes are closed by a timer, so the commands
// run through without a user.
class DataManagers : public ::testing::Test {
protected:
    void SetUp() override
    {
        TESSALY_REQUIRE_MARIADB();
        m = testenv::mariaDb();
        db = testenv::uniqueDatabaseName("xpman");
        testsupport::openAs(admin, m);
        admin.ExecSQL("CREATE DATABASE `" + db + "`");
        // Within back quotes a back quote is written twice, so the table's real name is my `t.
        admin.ExecSQL("CREATE TABLE `" + db + "`.`my ``t` (a INT, b VARCHAR(10))");
        // The second row holds NULL and an empty text side by side, two values that a data file
        // can easily mix up.
        admin.ExecSQL("INSERT INTO `" + db + "`.`my ``t` VALUES (1, 'x'), (NULL, '')");
        WriteUserString(opt::BackupDirectory, backups.path(), OptionsKey);
        w.resize(1280, 800);
        w.show();
        // Takes the place of the code that would run the dialog modally. The dialog is never
        // shown; the test's onDialog drives it and returns.
        w.RunObjectDialog = [this](QDialog& dialog) {
            if (onDialog)
                onDialog(dialog);
        };
        ASSERT_TRUE(w.ConnectSession(m.host, m.port, m.user, m.password, db));
        // Message boxes after an export or import are closed and kept.
        auto* timer = new QTimer(&w);
        timer->setInterval(50);
        // A message box runs its own event loop, in which this timer keeps firing. Within about 50
        // ms the box is found, its text kept and the box accepted, so the blocked call returns.
        QObject::connect(timer, &QTimer::timeout, timer, [this] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                messages << box->text();
                box->accept();
            }
        });
        timer->start();
    }
    void TearDown() override
    {
        if (admin.Connected())
            admin.ExecSQL("DROP DATABASE IF EXISTS `" + db + "`");
    }
    // Walks from the root through the database and "Tables" to the table, expanding each node
    // before looking for its child. Returns an invalid index as soon as one level is missing.
    QModelIndex tableNode()
    {
        TNavigatorModel* model = w.Navigator->Model();
        QModelIndex at = model->RootIndex();
        for (const QString& text : {db, QStringLiteral("Tables"), QStringLiteral("my `t")}) {
            w.trvObjects->expand(at);
            // Nodes may load their children only after being expanded, so the search for the child
            // has to wait until a lazy node reports that it is loaded.
            waitUntil([&] { return !model->IsLazy(at) || at.data(NavRole::Loaded).toInt() == TNavigatorModel::Loaded; });
            at = child(at, text);
            if (!at.isValid())
                return at;
        }
        return at;
    }
    // The command works on the node selected in the navigator, so the table is made current first.
    // onDialog must be set before the call, because the dialog is handled during the trigger.
    void run(const char* action)
    {
        const QModelIndex at = tableNode();
        ASSERT_TRUE(at.isValid());
        w.trvObjects->setCurrentIndex(at);
        w.Action(QString::fromLatin1(action))->trigger();
    }
    // Counts through the admin connection and not the window's session, so it sees only what has
    // really reached the server.
    int rows()
    {
        TMyQuery q(&admin);
        q.SetSQL("SELECT COUNT(*) FROM `" + db + "`.`my ``t`");
        q.Open();
        return q.Fields()[0].AsInteger();
    }

    testenv::MariaDb m;
    QString db;
    TMyConnection admin;
    QTemporaryDir backups;
    Tformppal w;
    std::function<void(QDialog&)> onDialog;
    QStringList messages;
};

TEST_F(DataManagers, ExportThenImportTheSelectedTable)
{
    QString proposed;
    onDialog = [&](QDialog& d) {
        auto* dialog = qobject_cast<TformDataExport*>(&d);
        ASSERT_TRUE(dialog);
        proposed = dialog->FileName();
        EXPECT_TRUE(dialog->RunExport());
    };
    run("actExportData");
    // The proposal is made from the backup folder, the table's real name with its single back
    // quote, and ".csv".
    EXPECT_EQ(proposed, backups.filePath(QStringLiteral("my `t.csv")));
    ASSERT_TRUE(QFile::exists(proposed));
    ASSERT_FALSE(messages.isEmpty());
    EXPECT_TRUE(messages.last().startsWith(QStringLiteral("2 row(s) exported"))) << messages.last().toStdString();

    QString importProposed;
    onDialog = [&](QDialog& d) {
        auto* dialog = qobject_cast<TformDataImport*>(&d);
        ASSERT_TRUE(dialog);
        importProposed = dialog->FileName();
        // The import proposes the name without an extension, which is not the file just written,
        // so the exported file's path is entered instead.
        dialog->findChild<QLineEdit*>(QStringLiteral("edFileName"))->setText(proposed);
        const TImportResult r = dialog->RunImport();
        EXPECT_EQ(r.Rows, 2) << r.Error.toStdString() << r.FirstRefusal.toStdString();
        EXPECT_TRUE(dialog->DImportState());
    };
    run("actImportData");
    EXPECT_EQ(importProposed, backups.filePath(QStringLiteral("my `t")));
    // The 2 original rows plus the same 2 imported again.
    EXPECT_EQ(rows(), 4);
    TMyQuery q(&admin);
    q.SetSQL("SELECT COUNT(*) FROM `" + db + "`.`my ``t` WHERE a IS NULL AND b = ''");
    q.Open();
    // One such row is the original and one the import. If NULL had come back as an empty text or a
    // number, or the empty text as NULL, only 1 would be found.
    EXPECT_EQ(q.Fields()[0].AsInteger(), 2);  // NULL and the empty text kept apart
}

TEST_F(DataManagers, MissingBackupFolderProposesTheUserBackupsFolder)
{
    // Overrides the folder that SetUp stored with a subfolder that was never created.
    WriteUserString(opt::BackupDirectory, backups.filePath(QStringLiteral("gone")), OptionsKey);
    QString proposed;
    onDialog = [&](QDialog& d) {
        // The dialog is only asked for its proposal and no import is run, so the table stays as it
        // was.
        if (auto* dialog = qobject_cast<TformDataImport*>(&d))
            proposed = dialog->FileName();
    };
    run("actImportData");
    EXPECT_EQ(proposed, AppPaths::backupsDir() + QStringLiteral("/my `t"));
}

} // namespace
