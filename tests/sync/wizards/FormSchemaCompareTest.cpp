// The structure synchronization wizard's pages offscreen, with script files: routing, the
// comparison on its worker thread, the result views and Finish with save and copy.
#include "SchemaCompareTestSupport.h"
#include "sync/wizards/FormSchemaCompare.h"

#include "editor/FrameecSQL.h"
#include "session/ErrorReport.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QElapsedTimer>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

using schematest::waitIdle;

// Runs the wizard on script files in a temporary folder, so no server is needed. The write helper
// makes an input file and returns its path for the wizard's edits, fileText reads back what Finish
// saved, and Wizard bundles the dialog with the texts it reports. A test chooses the kind of
// comparison on page 0, fills page 2, sets options on page 3 and reads the result on page 4. The
// comparison starts when page 3 is left, so waitIdle must come before the page number or the views
// are read.
QString write(const QTemporaryDir& dir, const QString& name, const QByteArray& text)
{
    QFile f(dir.filePath(name));
    f.open(QIODevice::WriteOnly);
    f.write(text);
    return f.fileName();
}

// A file that cannot be opened gives an empty string, so the checks for contents fail on a missing
// file instead of passing.
QString fileText(const QString& path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return QString::fromUtf8(f.readAll());
}

// Inform and Confirm write to the same list, so a question counts as a message too, and Confirm
// answers yes. Both lambdas keep the address of this object, so it must stay where it was created
// and not be copied or moved.
struct Wizard {
    TformSchemaCompare w;
    QStringList messages;
    Wizard()
    {
        w.Inform = [this](const QString& t) { messages << t; };
        w.Confirm = [this](const QString& t) {
            messages << t;
            return true;
        };
    }
};

} // namespace

TEST(FormSchemaCompare, PagesAndRoutingOffline)
{
    Wizard z;
    TformSchemaCompare& w = z.w;
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Structure synchronization wizard"));
    EXPECT_EQ(w.CurrentPage(), 0);
    EXPECT_EQ(w.lblTitle->text(), QStringLiteral("Schema synchronization wizard"));
    EXPECT_EQ(w.radiOnlineOnline->text(), QStringLiteral("Online to online comparison"));
    // No kind of comparison is preselected; this is what the refused Next below relies on.
    EXPECT_FALSE(w.radiOnlineOnline->isChecked() || w.radiOnlineOffline->isChecked() || w.radiOfflineOffline->isChecked());

    w.NextClick();  // no type chosen: one message, the page stays
    EXPECT_EQ(w.CurrentPage(), 0);
    EXPECT_EQ(z.messages.size(), 1);

    w.radiOfflineOffline->setChecked(true);
    w.NextClick();
    EXPECT_EQ(w.CurrentPage(), 2) << "the second connection is skipped";
    // isVisibleTo tells whether the group would show if the wizard did. Plain isVisible is false
    // for a child as long as its window is not shown.
    EXPECT_TRUE(w.grpSourceScript->isVisibleTo(&w));
    EXPECT_FALSE(w.grpSourceDatabase->isVisibleTo(&w));
    EXPECT_TRUE(w.grpTargetScript->isVisibleTo(&w));
    EXPECT_FALSE(w.grpTargetDatabase->isVisibleTo(&w));
    w.BackClick();
    EXPECT_EQ(w.CurrentPage(), 0) << "and skipped backwards";

    // The wizard's files are in its own folder of the per-user data folder.
    EXPECT_TRUE(w.fiedScriptSource->text().endsWith(QStringLiteral("sync/structure/dbsource.sql")));
    EXPECT_TRUE(w.fiedScriptTarget->text().endsWith(QStringLiteral("sync/structure/dbtarget.sql")));
    EXPECT_TRUE(w.fiedResult->text().endsWith(QStringLiteral("sync/structure/SynSQL.sql")));
    EXPECT_TRUE(w.fiedLog->text().endsWith(QStringLiteral("sync/structure/Log.txt")));
    // The comparison is exact, and the language name has two blanks after MySQL.
    EXPECT_EQ(w.fraSourceSQL->SyntAnalyzer->language(), QByteArray("MySQL  CREATE SQL"));
}

TEST(FormSchemaCompare, OfflineComparisonFinishesWithSaveAndCopy)
{
    QTemporaryDir dir;
    Wizard z;
    TformSchemaCompare& w = z.w;
    w.radiOfflineOffline->setChecked(true);
    w.NextClick();
    // The source has the table orders and the key i_id more than the target, and the target's
    // items has the column old more. That gives one table to create, one column to drop and one
    // index difference that the options switch off.
    w.fiedScriptSource->setText(write(dir, QStringLiteral("s.sql"),
        "CREATE TABLE orders (id int NOT NULL, PRIMARY KEY (id));\nCREATE TABLE items (id int, KEY i_id (id));\n"));
    w.fiedScriptTarget->setText(write(dir, QStringLiteral("t.sql"), "CREATE TABLE items (id int, old int);\n"));
    w.NextClick();
    ASSERT_EQ(w.CurrentPage(), 3);
    w.chkIndex->setChecked(false);  // the options page drives the comparison
    w.NextClick();
    ASSERT_TRUE(waitIdle(w));
    ASSERT_EQ(w.CurrentPage(), 4) << z.messages.join(QLatin1Char('\n')).toStdString();
    // The statements joined by line breaks are the text expected in the source view and, after
    // Finish, on the clipboard.
    const QString script = w.LastRun()->Script().join(QLatin1Char('\n'));
    EXPECT_EQ(w.fraSourceSQL->SynecSQL->Text(), script);
    EXPECT_TRUE(script.contains(QStringLiteral("CREATE TABLE `orders`")));
    // The missing i_id is a difference in the files, so its absence here shows that the cleared
    // index option reached the comparison.
    EXPECT_FALSE(script.contains(QStringLiteral("CREATE INDEX"))) << script.toStdString();
    // The script views show the files as written: orders stands without backticks here, while the
    // generated script quotes it.
    EXPECT_TRUE(w.fraScriptSource->SynecSQL->Text().contains(QStringLiteral("CREATE TABLE orders")));
    EXPECT_TRUE(w.fraScriptTarget->SynecSQL->Text().contains(QStringLiteral("old int")));
    EXPECT_FALSE(w.fraLogSQL->SynecSQL->Text().isEmpty());
    // Two tables differ, orders and items, and each has a row.
    EXPECT_EQ(w.cxtrStatistics->topLevelItemCount(), 2);
    EXPECT_EQ(w.cxtrStatistics->topLevelItem(0)->text(1), QStringLiteral("TABLE"));
    EXPECT_FALSE(w.chkApply->isEnabled()) << "nothing to apply to offline";
    QStringList tabs;
    for (int i = 0; i < w.pcResult->count(); ++i)
        tabs << w.pcResult->tabText(i);
    EXPECT_EQ(tabs, (QStringList{"&Source", "Summary", "&Log", "Source script", "Target script"}));

    w.chksaveResult->setChecked(true);
    w.chkCopyClbrd->setChecked(true);
    // Both paths are set before Finish, so the files go to the temporary folder and not to the
    // per-user one proposed by the wizard.
    w.fiedResult->setText(dir.filePath(QStringLiteral("result.sql")));
    w.fiedLog->setText(dir.filePath(QStringLiteral("log.txt")));
    // Nothing is applied here, so saving, copying and closing must be done when FinishClick
    // returns, and no wait follows.
    w.FinishClick();
    EXPECT_EQ(w.result(), int(QDialog::Accepted));
    EXPECT_TRUE(fileText(dir.filePath(QStringLiteral("result.sql"))).contains(QStringLiteral("CREATE TABLE `orders`")));
    EXPECT_FALSE(fileText(dir.filePath(QStringLiteral("log.txt"))).isEmpty());
    EXPECT_EQ(QApplication::clipboard()->text(), script);
}

TEST(FormSchemaCompare, AScriptThatDoesNotParseKeepsTheOptionsPage)
{
    QTemporaryDir dir;
    Wizard z;
    TformSchemaCompare& w = z.w;
    w.radiOfflineOffline->setChecked(true);
    w.NextClick();
    const QString bad = write(dir, QStringLiteral("bad.sql"), "CREATE TABLE a (x int);\nGRANT SELECT ON a TO someone;\n");
    // Both sides get the unreadable file, yet one message is expected and not one for each side.
    w.fiedScriptSource->setText(bad);
    w.fiedScriptTarget->setText(bad);
    w.NextClick();
    w.NextClick();
    ASSERT_TRUE(waitIdle(w));
    EXPECT_EQ(w.CurrentPage(), 3);
    ASSERT_EQ(z.messages.size(), 1);
    EXPECT_TRUE(z.messages[0].contains(bad)) << z.messages[0].toStdString();
    EXPECT_TRUE(z.messages[0].contains(QStringLiteral("line 2"))) << z.messages[0].toStdString();
    // Next must be usable again after a failed run, or the user could not correct the path and try
    // once more.
    EXPECT_TRUE(w.btnNext->isEnabled());
}

TEST(FormSchemaCompare, SecondConnectionInputsAreCheckedInOrder)
{
    // Missing inputs are reported through the error report and not through Inform, so they are
    // caught here and not in the wizard's message list.
    ErrorReportCapture reports;
    Wizard z;
    TformSchemaCompare& w = z.w;
    w.radiOnlineOnline->setChecked(true);
    w.NextClick();
    ASSERT_EQ(w.CurrentPage(), 1);
    // Each row fills the four inputs and names the text expected for the first one that fails. In
    // the second row password and server are both empty, and the server is the one reported.
    const struct {
        const char* user;
        const char* password;
        const char* server;
        const char* port;
        const char* expected;
    } cases[] = {
        {"", "p", "h", "3306", "Missing username"},
        // An empty password is no missing input: the server check comes next.
        {"u", "", "", "3306", "Missing server"},
        {"u", "p", "", "3306", "Missing server"},
        {"u", "p", "h", "", "Missing port"},
        {"u", "p", "h", "x1", "The port must be a number from 1 to 65535."},
    };
    for (const auto& c : cases) {
        // Without this the report of the row before would still be in the list, which is compared
        // as a whole with one expected text.
        reports.clear();
        w.edUsername->setText(QString::fromUtf8(c.user));
        w.edPassword->setText(QString::fromUtf8(c.password));
        w.edServer->setText(QString::fromUtf8(c.server));
        w.edPort->setText(QString::fromUtf8(c.port));
        w.NextClick();
        EXPECT_EQ(w.CurrentPage(), 1);
        // Without a session the port check is never reached: the missing inputs come first.
        if (QByteArray(c.expected).startsWith("Missing")) {
            EXPECT_EQ(reports.texts(), QStringList{QString::fromUtf8(c.expected)});
        }
    }
    // Copying the main connection makes the typed inputs pointless. Ticking and clearing the box
    // must switch them at once, without a Next in between.
    w.chkUseConnection->setChecked(true);
    EXPECT_FALSE(w.edUsername->isEnabled());
    w.chkUseConnection->setChecked(false);
    EXPECT_TRUE(w.edPort->isEnabled());
}

TEST(FormSchemaCompare, ScriptsDifferingOnlyInWhatIsNotComparedAreNotCalledTheSame)
{
    QTemporaryDir dir;
    Wizard z;
    TformSchemaCompare& w = z.w;
    w.radiOfflineOffline->setChecked(true);
    w.NextClick();
    // The table is the same on both sides and the trigger is the sole difference, so the
    // comparison finds nothing to change although the files are not equal.
    w.fiedScriptSource->setText(write(dir, QStringLiteral("s.sql"),
        "CREATE TABLE t (a int);\nCREATE TRIGGER tr BEFORE INSERT ON t FOR EACH ROW SET NEW.a = 1;\n"));
    w.fiedScriptTarget->setText(write(dir, QStringLiteral("t.sql"), "CREATE TABLE t (a int);\n"));
    w.NextClick();
    w.NextClick();
    ASSERT_TRUE(waitIdle(w));
    ASSERT_EQ(w.CurrentPage(), 4) << z.messages.join(QLatin1Char('\n')).toStdString();
    EXPECT_FALSE(w.LastRun()->HasChanges());
    const QString result = w.lblErrors->text();
    EXPECT_TRUE(result.contains(QStringLiteral("The compared structures are the same"))) << result.toStdString();
    // The notice must close the text, so that "the same" is not read as covering the trigger.
    EXPECT_TRUE(result.endsWith(SchemaNotCompared())) << result.toStdString();
    const QString log = w.fraLogSQL->SynecSQL->Text();
    EXPECT_TRUE(log.contains(QStringLiteral("TRIGGER `tr` left out"))) << log.toStdString();
    EXPECT_TRUE(log.contains(SchemaNotCompared())) << log.toStdString();
}
