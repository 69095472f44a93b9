// The main window offscreen: the error and mail dialogs, start-up with damaged settings, and the window's own commands.
#include "app/AmpPromptDialog.h"
#include "app/Application.h"
#include "app/ControlHelpers.h"
#include "app/ExceptionDialog.h"
#include "app/Formppal.h"
#include "app/MailExampleMainForm.h"
#include "driver/DriverErrors.h"
#include "platform/AppPaths.h"
#include "platform/IdeSettings.h"
#include "platform/PasswordCipher.h"
#include "platform/RegistryFile.h"
#include "platform/RegistryHelpers.h"
#include "platform/SettingsFileRescue.h"
#include "platform/SettingsKeys.h"
#include "session/ErrorReport.h"
#include "session/TextHelpers.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QTreeWidget>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QInputDialog>
#include <QTimer>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <stdexcept>

// Drives the real dialogs, the mail form, the main window and some control helpers, and checks
// what the user would see. Reports that would open an error box are collected by
// ErrorReportCapture, so many tests assert on the number and text of the collected reports. The
// main window reads its settings when it is created or first shown and stores them again for the
// next one, which is why several tests build it in short scopes, each scope standing for one run
// of the program. Settings files, the settings listener, PATH, the clipboard and the current
// directory belong to the whole process, so a test that changes them has to think of the tests
// that run after it.
TEST(ExceptionDialog, TextDetailsAndCopy)
{
    TExceptionDialog dialog;
    dialog.setDerror("1064\nYou have an error in your SQL syntax");
    dialog.show();
    // Showing a window queues layout and resize work, so heights read before the event queue has
    // run would not be the final ones.
    QApplication::processEvents();
    EXPECT_EQ(dialog.TextLabel->toPlainText(), "1064\nYou have an error in your SQL syntax");
    EXPECT_TRUE(dialog.OkBtn->isEnabled());
    EXPECT_TRUE(dialog.DetailsBtn->isEnabled());
    EXPECT_TRUE(dialog.SendBtn->isEnabled());
    EXPECT_TRUE(dialog.DetailsMemo->toPlainText().startsWith("System   : "));

    // The Details button: caption, enabling and a height that comes back.
    EXPECT_EQ(dialog.DetailsBtn->text(), "&Details >>");
    EXPECT_FALSE(dialog.DetailsMemo->isEnabled());
    // Taken while the details are closed. The second click must return to exactly this height, so
    // opening and closing may not let the dialog grow bit by bit.
    const int firstHeight = dialog.height();
    dialog.DetailsBtn->click();
    QApplication::processEvents();
    EXPECT_EQ(dialog.DetailsBtn->text(), "<< &Details");
    EXPECT_TRUE(dialog.DetailsMemo->isEnabled());
    EXPECT_GT(dialog.height(), firstHeight);
    dialog.DetailsBtn->click();
    QApplication::processEvents();
    EXPECT_EQ(dialog.DetailsBtn->text(), "&Details >>");
    EXPECT_EQ(dialog.height(), firstHeight);

    // Ctrl+C copies the text, a line break and the details.
    QApplication::clipboard()->clear();
    // The key goes to the text widget and not to the dialog, because a text edit answers Ctrl+C
    // itself by copying its selection. The combined copy has to win even there, with nothing
    // selected.
    QTest::keyClick(dialog.TextLabel, Qt::Key_C, Qt::ControlModifier);
    const QString copied = QApplication::clipboard()->text();
    EXPECT_TRUE(copied.startsWith("1064\nYou have an error in your SQL syntax\nSystem   : ")) << copied.toStdString();
    // Without this the next check would pass on the text left over from Ctrl+C, even if the button
    // copied nothing.
    QApplication::clipboard()->clear();
    dialog.Button1->click();
    EXPECT_EQ(QApplication::clipboard()->text(), copied);

    // The flag alone picks the direction: false moves the arrows behind the caption, true moves
    // them in front. Each call passes the caption of the opposite state, so the arrows really have
    // to change sides.
    EXPECT_EQ(TExceptionDialog::DetailsCaption("<< &Details", false), "&Details >>");
    EXPECT_EQ(TExceptionDialog::DetailsCaption("&Details >>", true), "<< &Details");
}

TEST(ExceptionDialog, LongAndEmptyTexts)
{
    TExceptionDialog dialog;
    // 7 + 1500 + 3 = 1510 characters. The comparison is with the whole string, so cutting at
    // either end would fail.
    const QString text = "CAUSE: " + QString(1500, 'x') + "END";
    dialog.setDerror(text);
    EXPECT_EQ(dialog.TextLabel->toPlainText(), text); // the start, where the cause is, stays
    // The dialog is reused here: a null text has to replace the long one, not leave it standing.
    dialog.setDerror(QString());
    EXPECT_TRUE(dialog.TextLabel->toPlainText().isEmpty());
}

TEST(MailForm, EmptyRecipientStaysOpenAndSendPassesArguments)
{
    ErrorReportCapture errors;
    TMailExampleMainForm form;
    form.setDSubject("Tessaly for MySQL 6.0.2.0 - Bugs and Suggestions");
    form.setDMsg("MySQL Server   x");
    form.show();
    // There is no recipient yet, so the click must end in one report and leave the form open for
    // correction. The wording is the one MailRequest::Validate returns in AppLogicTest.cpp.
    form.SendBtnClick();
    ASSERT_EQ(errors.texts().size(), 1);
    EXPECT_EQ(errors.texts().first(), "The receiver is empty, please check");
    EXPECT_TRUE(form.isVisible());

    // With a recipient the desktop's composer gets the mail as an argument list.
    QTemporaryDir dir;
    const QString record = dir.filePath("args.txt");
    const QByteArray oldPath = qgetenv("PATH");
    // The fixture directory goes in front of the old value because PATH is searched from left to
    // right, so its xdg-email is found before an installed one.
    qputenv("PATH", QByteArray(TESSALY_FIXTURES "/app:") + oldPath);
    // A started program inherits the environment, and this variable names the file from which the
    // test later reads the arguments.
    qputenv("TESSALY_MAIL_RECORD", record.toUtf8());
    form.ToEdit->setText("support@example.org");
    form.AddAttachments({QStringLiteral(TESSALY_FIXTURES "/app/xdg-email")});
    form.SendBtnClick();
    qputenv("PATH", oldPath);
    // Still the one report from the empty recipient: the successful send adds none, and this time
    // it closes the form.
    EXPECT_EQ(errors.texts().size(), 1);
    EXPECT_FALSE(form.isVisible());
    QFile file(record);
    // The mail program runs as a process of its own, so its file may appear after SendBtnClick has
    // returned. The loop waits at most 100 times 20 ms, about two seconds, and ends as soon as the
    // file exists.
    for (int i = 0; i < 100 && !file.exists(); ++i)
        QTest::qWait(20);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The record is read as one argument per line, so an option and its value are separate entries
    // and the subject stays whole despite its blanks.
    const QStringList args = QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
    EXPECT_TRUE(args.contains("--subject"));
    EXPECT_TRUE(args.contains("Tessaly for MySQL 6.0.2.0 - Bugs and Suggestions"));
    EXPECT_TRUE(args.contains("--attach"));
    EXPECT_FALSE(args.contains("--cc"));
    EXPECT_EQ(args.last(), "support@example.org");
}

TEST(StartUp, DamagedSettingsFilesAreToldOnceInTheErrorManager)
{
    ErrorReportCapture errors;
    // The listener must be in place before the window is created, or damage found while the
    // settings are first read would go unreported. The capture comes earlier still, so that it is
    // there to receive the reports.
    TessalyApplication::InstallSettingsNotices();
    // The directory may not exist yet, so it is created first. A failed ASSERT_TRUE in here leaves
    // only the lambda, not the test.
    auto write = [](const QString& name, const QByteArray& bytes) {
        QDir().mkpath(QFileInfo(name).absolutePath());
        QFile f(name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    };
    // Not well-formed XML: the element a is still open when General is closed.
    write(AppPaths::ideSettingsFile(), "<Configuration><General><a>1</General>");
    // The bytes ff and fe cannot occur in valid UTF-8, so this file is damaged in its encoding and
    // not in its structure.
    write(AppPaths::editorIniFile(), "[templateEditor]\nFont=\xff\xfe\n");
    {
        Tformppal window;
        window.show();
        QApplication::processEvents();
        // The first pass can queue further events while it handles the pending ones; this pass
        // delivers those too.
        QApplication::processEvents();
    }
    QApplication::processEvents();
    // Counts the reports that name both the file and a ".damaged-" name. Asking for exactly 1
    // catches silence (0) as well as a repeated notice (2).
    auto told = [&](const QString& file) {
        int n = 0;
        for (const QString& t : errors.texts())
            if (t.contains(QDir::toNativeSeparators(file)) && t.contains(".damaged-"))
                ++n;
        return n;
    };
    EXPECT_EQ(told(AppPaths::ideSettingsFile()), 1) << errors.texts().join("\n").toStdString();
    EXPECT_EQ(told(AppPaths::editorIniFile()), 1) << errors.texts().join("\n").toStdString();
    // The listener is process-wide and would stay active in later tests. The two files go as well,
    // so that later windows do not start from the damaged text.
    SettingsFileRescue::SetListener(nullptr);
    QFile::remove(AppPaths::ideSettingsFile());
    QFile::remove(AppPaths::editorIniFile());
}

// Gives each test a fresh, disconnected main window. The capture is declared before the window on
// purpose: members are built in order and destroyed in reverse, so reports made while the window
// is created or destroyed still find it.
class MainWindowTest : public ::testing::Test {
protected:
    ErrorReportCapture errors;
    Tformppal window;
};

TEST_F(MainWindowTest, StartsDisconnected)
{
    // Creating the window is enough to set the global pointer; nothing in the test assigns it.
    EXPECT_EQ(formppal, &window);
    // No stray blanks in the caption.
    EXPECT_EQ(window.windowTitle(), "Tessaly for MySQL Community 6.0");
    // The same number as the size of MainActionTable in AppLogicTest.cpp, so a new action changes
    // both checks.
    EXPECT_EQ(window.Actions().size(), 157);
    for (const char* usable : {"actConect", "actOptions", "actSqlEditor", "actOpen", "actExit",
                               "actSQLHsitory", "actKeyManager"})
        EXPECT_TRUE(window.Action(usable)->isEnabled()) << usable;
    for (const char* off : {"actDisconect", "actNewTable", "actCommit", "actDropDatabase", "actSupport"})
        EXPECT_FALSE(window.Action(off)->isEnabled()) << off;
    EXPECT_FALSE(window.Action("actProcBuilder")->isVisible());
    // The window is never shown here, and isVisible would be false for any child of a hidden
    // window. isVisibleTo asks whether the pane would show together with its window.
    EXPECT_FALSE(window.paneSideBar->isVisibleTo(&window));
    EXPECT_FALSE(window.paneOut->isVisibleTo(&window));
    EXPECT_TRUE(window.GetMySQLinfo().isEmpty());
    EXPECT_TRUE(window.currentdb()); // nothing to choose while disconnected

    // Connecting and disconnecting switch every action but the always-available ones.
    window.SetActionsEnabled(true);
    EXPECT_TRUE(window.Action("actNewTable")->isEnabled());
    EXPECT_TRUE(window.Action("actConect")->isEnabled());
    window.SetActionsEnabled(false);
    EXPECT_FALSE(window.Action("actNewTable")->isEnabled());
    EXPECT_TRUE(window.Action("actOptions")->isEnabled());
    EXPECT_TRUE(window.Action("EditCopy")->isEnabled());

    window.EnableEditMenu();
    // actSendMail is not among the always-available actions, yet the edit menu switches it on
    // while disconnected and off again below.
    EXPECT_TRUE(window.Action("actSendMail")->isEnabled());
    EXPECT_TRUE(window.Action("EditPaste")->isEnabled());
    window.DisableEditMenu();
    EXPECT_FALSE(window.Action("actSendMail")->isEnabled());
    EXPECT_TRUE(errors.texts().isEmpty());
}

TEST_F(MainWindowTest, CheckParamReportsMissingFilesAndRemembersOpenedOnes)
{
    // The missing file gives one report and stays out of the recent files list.
    window.CheckParam("/no/such/file.sql");
    ASSERT_EQ(errors.texts().size(), 1);
    EXPECT_EQ(errors.texts().first(), "Unable to find /no/such/file.sql");
    EXPECT_TRUE(window.MRUList.isEmpty());

    QTemporaryDir dir;
    QFile f(dir.filePath("q.sql"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    QStringList opened;
    // The hook stands in for opening an editor: it records the path it is given and claims
    // success.
    window.OpenDocument = [&](const QString& path) { opened << path; return true; };
    // A relative path counts as a path on this system.
    const QString cwd = QDir::currentPath();
    QDir::setCurrent(dir.path());
    window.CheckParam("q.sql");
    // Restored before dir goes out of scope and deletes the directory the process would otherwise
    // still be standing in.
    QDir::setCurrent(cwd);
    // "q.sql" arrives as a full path, in the hook and in the recent list alike, so the entry still
    // works after the current directory has changed.
    EXPECT_EQ(opened, QStringList({dir.filePath("q.sql")}));
    EXPECT_EQ(window.MRUList, QStringList({dir.filePath("q.sql")}));
    EXPECT_EQ(errors.texts().size(), 1);
}

TEST_F(MainWindowTest, UnhandledExceptionsAreShownOnce)
{
    // The text contains the phrase that ExceptionReportText replaces by a general message. The
    // replaced words go to notes(), which runs parallel to texts().
    TessalyApplication::ReportException(std::make_exception_ptr(std::runtime_error("xx ASSERTION FAILURE yy")));
    ASSERT_EQ(errors.texts().size(), 1);
    EXPECT_EQ(errors.texts().first(), "Connection broken by unstable network");
    EXPECT_EQ(errors.notes().first(), "xx ASSERTION FAILURE yy"); // the original words stay in the details

    TessalyApplication::ReportException(std::make_exception_ptr(EDatabaseError("Field 'x' not found")));
    ASSERT_EQ(errors.texts().size(), 2);
    EXPECT_EQ(errors.texts().last(), "Field 'x' not found");
    // The text was shown unchanged, so there are no original words to keep and the note is empty.
    EXPECT_TRUE(errors.notes().last().isEmpty());

    // The silent abort was already shown by the session's error handler.
    TessalyApplication::ReportException(std::make_exception_ptr(EAbort()));
    EXPECT_EQ(errors.texts().size(), 2);

    // So was a server error the handler showed and passed on; one it never saw is shown here.
    EMyError seen(1146, "Table 'd.nowhere' doesn't exist");
    // make_exception_ptr copies the object, so the flag has to travel with the copy for
    // ReportException to see it.
    seen.SetErrorEventFired();
    TessalyApplication::ReportException(std::make_exception_ptr(seen));
    EXPECT_EQ(errors.texts().size(), 2);
    // The same code 1146 without the flag is shown, so the flag decides and not the error number.
    TessalyApplication::ReportException(std::make_exception_ptr(EMyError(1146, "Table 'd.other' doesn't exist")));
    ASSERT_EQ(errors.texts().size(), 3);
    EXPECT_EQ(errors.texts().last(), "Table 'd.other' doesn't exist");
}

namespace {
/// A document with unsaved changes whose owner answers "keep it open".
class KeptDocument : public QWidget {
protected:
    // An ignored close event makes close() return false, and the main window must then refuse to
    // close as well.
    void closeEvent(QCloseEvent* event) override { event->ignore(); }
};
} // namespace

TEST_F(MainWindowTest, ClosingAsksDocumentsFirst)
{
    window.show();
    QMdiSubWindow* sub = window.mdiArea->addSubWindow(new KeptDocument);
    sub->show();
    EXPECT_FALSE(window.close());
    EXPECT_TRUE(window.isVisible());
    // removeSubWindow takes the subwindow out of the area without deleting it, so the caller has
    // to. Deleting it also deletes the document inside.
    window.mdiArea->removeSubWindow(sub);
    delete sub;
    EXPECT_TRUE(window.close());
}

TEST(StartUp, TheWindowComesBackWhereItWas)
{
    ErrorReportCapture errors;
    const QString key = IdeSettings::GeneralSection + IdeSettings::WindowFrame;
    // Saved at once, because the window created next reads the value from the settings file.
    const auto store = [&](const QString& value) {
        IdeSettings settings;
        settings.writeString(key, value);
        settings.save();
    };
    // A new IdeSettings for each call, so the value read is the one the closed window stored and
    // not one kept from earlier.
    const auto stored = [&] { return IdeSettings().readString(key); };
    // Normal: the frame's corner and the size, placed at the first show and written back alike.
    store("130,90,700,500,0");
    {
        Tformppal w;
        w.show();
        QApplication::processEvents();
        // The stored numbers are left, top, width, height and a maximized flag. The corner is that
        // of the frame, while the size leaves the frame out, so "130,90,700,500" is checked
        // through two different calls.
        EXPECT_EQ(w.frameGeometry().topLeft(), QPoint(130, 90));
        EXPECT_EQ(w.size(), QSize(700, 500));
        EXPECT_FALSE(w.isMaximized());
        EXPECT_TRUE(w.close());
    }
    EXPECT_EQ(stored(), "130,90,700,500,0");
    // Maximized: its normal client area comes back as the place it returns to.
    store("140,100,640,480,1");
    {
        Tformppal w;
        w.show();
        QApplication::processEvents();
        EXPECT_TRUE(w.isMaximized());
        // The normal geometry must survive being maximized. If the window stored its maximized
        // size instead, it could no longer return to 640 by 480.
        EXPECT_EQ(w.normalGeometry(), QRect(140, 100, 640, 480));
        EXPECT_TRUE(w.close());
    }
    EXPECT_EQ(stored(), "140,100,640,480,1");
    QFile::remove(AppPaths::ideSettingsFile());
}

TEST(ControlHelpers, CombosAndTreeLists)
{
    QComboBox combo;
    combo.addItems({"Alpha", "beta"});
    EXPECT_EQ(CxComboIndexOf(&combo, "BETA"), 1);
    EXPECT_EQ(CxComboIndexOf(&combo, "gamma"), -1);
    // "ALPHA" matches "Alpha" regardless of case and adds nothing, while "gamma" is new: 2 + 1 = 3
    // entries.
    AddToMRUEdit(&combo, "ALPHA");
    AddToMRUEdit(&combo, "gamma");
    EXPECT_EQ(combo.count(), 3);

    // Type 2 has an editor of its own, which wins over the fallback passed in. Type 9 has none, so
    // the fallback comes back.
    EXPECT_EQ(TreeListEditorClass(2, TreeListEditor::Text), TreeListEditor::CheckBox);
    EXPECT_EQ(TreeListEditorClass(9, TreeListEditor::ComboBox), TreeListEditor::ComboBox);

    QTreeWidget tree;
    // A new tree widget starts with one column. Without this the first added column would not get
    // index 0.
    tree.setColumnCount(0);
    EXPECT_EQ(AddTreeListColumn(1, &tree, "Name", true, 120), 0);
    EXPECT_EQ(AddTreeListColumn(2, &tree, "Drop", false, 40), 1);
    EXPECT_EQ(tree.headerItem()->text(1), "Drop");
    // Each header cell carries its column's settings: the editor kind under Qt::UserRole and the
    // boolean argument one role further. Column 1 was added with type 2, hence the check box.
    EXPECT_EQ(tree.headerItem()->data(1, Qt::UserRole).toInt(), int(TreeListEditor::CheckBox));
    EXPECT_TRUE(tree.headerItem()->data(0, Qt::UserRole + 1).toBool());
    tree.setSelectionMode(QAbstractItemView::MultiSelection);
    QList<QTreeWidgetItem*> items;
    for (const char* name : {"a", "x", "b", "c"})
        items << new QTreeWidgetItem(&tree, {name});
    items[0]->setCheckState(1, Qt::Checked);
    // Of the four nodes, a and c are checked, b is explicitly unchecked and x never gets a check
    // state; only the first two count.
    items[2]->setCheckState(1, Qt::Unchecked);
    items[3]->setCheckState(1, Qt::Checked);
    EXPECT_EQ(CountCheckedTreeNodes(&tree, 1), 2);
    // Selected in another order, joined in node order.
    items[3]->setSelected(true);
    items[0]->setSelected(true);
    items[2]->setSelected(true);
    EXPECT_EQ(JoinSelectedNodeTexts(&tree), "a,b,c");
}

TEST(MainWindowSettings, OutputSizeAndPlacement)
{
    ErrorReportCapture errors;
    QTemporaryDir dir;
    // Registry file and user directories are pointed into the temporary directory before the first
    // window exists, so the test starts from empty settings and leaves the user's own alone.
    RegistryFile::setInstanceFile(dir.filePath("registry.reg"));
    AppPaths::setUserDirs(dir.filePath("config"), dir.filePath("data"));
    WriteUserString(opt::OutputSize, "abc", OptionsKey);
    {
        Tformppal w;
        EXPECT_EQ(w.OutputPositionAfterOpen, 80); // a damaged value falls back, creation goes on
    }
    WriteUserString(opt::OutputSize, "120", OptionsKey);
    {
        Tformppal w;
        EXPECT_EQ(w.OutputPositionAfterOpen, 120);
        w.show();
        // This size and the list below reach the next window only through the stored settings,
        // since the two objects never exist together.
        w.resize(1000, 700);
        w.MRUList = QStringList{"/tmp/b.sql", "/tmp/a.sql"};
        EXPECT_TRUE(w.close());
    }
    {
        Tformppal w;
        w.show();
        QApplication::processEvents();
        EXPECT_EQ(w.size(), QSize(1000, 700));
        EXPECT_EQ(w.MRUList, QStringList({"/tmp/b.sql", "/tmp/a.sql"}));
        w.close();
    }
    EXPECT_TRUE(errors.texts().isEmpty());
    // Both overrides are process-wide and point into dir, which is deleted when the test ends, so
    // they are taken back first.
    AppPaths::setUserDirs(QString(), QString());
    RegistryFile::setInstanceFile(QString());
}

TEST(AmpPromptDialog, AsksOncePerNameWithAnInputBox)
{
    AmpPromptDialog::Install();
    QStringList prompts;
    int answered = 0;
    QObject guard; // pending answers end with the test
    // The input box is modal and holds up PromptAmpParams until it is answered, so the answer must
    // come from a timer that fires inside the box's own event loop. When no box is open the cast
    // gives null and the function simply tries again 10 ms later.
    std::function<void()> answer = [&] {
        if (auto* box = qobject_cast<QInputDialog*>(QApplication::activeModalWidget())) {
            EXPECT_EQ(box->windowTitle(), "Parameters ...");
            prompts << box->labelText();
            box->setTextValue(QString::number(++answered));
            box->accept();
        }
        QTimer::singleShot(10, &guard, answer);
    };
    QTimer::singleShot(0, &guard, answer);
    // The first name gets 1 and the second 2; the repeated &a takes the 1 already given, without a
    // third prompt. '%x' holds no ampersand and passes through unchanged.
    EXPECT_EQ(PromptAmpParams("select &a, &b, &a like '%x'"), "select 1, 2, 1 like '%x'");
    EXPECT_EQ(prompts, QStringList({"Value for &a", "Value for &b"}));
    SetDefaultAmpPromptAsker({});
}

TEST(MainWindowSettings, StoredSSHPasswordsAreProtectedOnce)
{
    QTemporaryDir dir;
    RegistryFile::setInstanceFile(dir.filePath("registry.reg"));
    const QString p1 = AccountsKey + "\\first";
    const QString p2 = AccountsKey + "\\second";
    WriteUserString("SSH Password", "pw", p1);
    WriteUserString("SSH Password", "", p2);
    { Tformppal w; }
    // Creating the window was enough to convert the stored password; it was neither shown nor
    // closed.
    const QString protectedForm = ReadUserString("SSH Password", "", p1);
    EXPECT_NE(protectedForm, "pw");
    EXPECT_EQ(DecryptPassword(protectedForm), "pw");
    // The default "x" tells an empty password that is still stored from a value that has
    // disappeared, which would read as "x".
    EXPECT_EQ(ReadUserString("SSH Password", "x", p2), "");
    EXPECT_EQ(ReadUserString(opt::EncryptSSH, "", OptionsKey), "1");

    // The next start touches nothing, and neither does one that finds the flag reset.
    { Tformppal w; }
    // Protecting the value a second time would change it, and one decryption would then no longer
    // give "pw".
    EXPECT_EQ(ReadUserString("SSH Password", "", p1), protectedForm);
    // With the flag at "0" the window has to recognise from the value itself that it is already
    // protected.
    WriteUserString(opt::EncryptSSH, "0", OptionsKey);
    { Tformppal w; }
    EXPECT_EQ(ReadUserString("SSH Password", "", p1), protectedForm);
    RegistryFile::setInstanceFile(QString());
}

TEST_F(MainWindowTest, HandedOverFilesOpenOrReportTheFailure)
{
    window.showMinimized();
    QTemporaryDir dir;
    QFile f(dir.filePath("p.sql"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    // The return type is spelled out because a body that only throws would be deduced as void,
    // which does not fit a hook returning bool.
    window.OpenDocument = [](const QString&) -> bool { throw std::runtime_error("disk gone"); };
    // The exception must not leave this call. It becomes one report built from the path and the
    // exception's text, and the window is still brought back from its minimized state.
    window.OpenHandedOverFile(dir.filePath("p.sql"));
    EXPECT_FALSE(window.isMinimized());
    ASSERT_EQ(errors.texts().size(), 1);
    EXPECT_EQ(errors.texts().first(), "Error opening " + dir.filePath("p.sql") + " - disk gone");
}
