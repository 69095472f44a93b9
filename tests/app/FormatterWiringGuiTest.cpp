// The main window's SQL formatter: its configuration file, the options command that edits it,
// and the word lists loaded at start-up.
#include "app/Formppal.h"
#include "formatter/FormatterConfig.h"
#include "formatter/PLSQLFormatter.h"
#include "formatter/dialog/FrmFormatOptions.h"
#include "formatter/scanner/WordList.h"
#include "platform/AppPaths.h"
#include "platform/RegistryFile.h"
#include "session/ErrorReport.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

const QString Statement = QStringLiteral("select id, name from items where id = 1 order by name");

/// Throwaway per-user folders and registry for one test.
class FormatterWiringTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        RegistryFile::setInstanceFile(dir.filePath("registry.reg"));
        AppPaths::setUserDirs(dir.filePath("config"), dir.filePath("data"));
    }
    void TearDown() override
    {
        AppPaths::setUserDirs(QString(), QString());
        RegistryFile::setInstanceFile(QString());
    }

    static QString format(Tformppal& w)
    {
        w.MySQLFormatter->setSource(Statement);
        const QString text = w.MySQLFormatter->Formatted();
        EXPECT_EQ(w.MySQLFormatter->ErrorLine(), -1) << w.MySQLFormatter->ErrorMessage().toStdString();
        return text;
    }

    QTemporaryDir dir;
    ErrorReportCapture errors;
};

/// Answers the next "Formatter Options" dialog with `answer` once it is the modal window; the
/// watch ends with `guard`.
void answerOptionsDialog(QObject* guard, Tformppal* owner, std::function<void(TfrmFormatOptions*)> answer)
{
    auto* watch = new QTimer(guard);
    watch->setInterval(10);
    QObject::connect(watch, &QTimer::timeout, watch, [watch, owner, answer] {
        auto* dialog = qobject_cast<TfrmFormatOptions*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        watch->stop();
        watch->deleteLater();
        EXPECT_EQ(dialog->parentWidget(), owner);
        EXPECT_EQ(dialog->windowTitle(), "Formatter Options");
        answer(dialog);
    });
    watch->start();
}

} // namespace

TEST_F(FormatterWiringTest, WindowFormatterFollowsTheUserConfiguration)
{
    // No file of the user's: the shipped default applies (keywords in upper case).
    {
        Tformppal w;
        ASSERT_NE(w.MySQLFormatter, nullptr);
        EXPECT_EQ(w.MySQLFormatter->parent(), &w);
        EXPECT_EQ(Tformppal::FormatterConfigurationFile(), TfrmFormatOptions::sharedConfigPath());
        const QString text = format(w);
        EXPECT_TRUE(text.contains("SELECT")) << text.toStdString();
        EXPECT_TRUE(text.contains("WHERE")) << text.toStdString();
    }

    // The user's file, once written, is what a new main window's formatter reads.
    FormatterConfig lower;
    lower.caseKeywords = 1;
    ASSERT_TRUE(lower.save(TfrmFormatOptions::userConfigPath()));
    Tformppal w;
    EXPECT_EQ(Tformppal::FormatterConfigurationFile(), TfrmFormatOptions::userConfigPath());
    QString text = format(w);
    EXPECT_TRUE(text.contains("select")) << text.toStdString();
    EXPECT_FALSE(text.contains("SELECT")) << text.toStdString();

    // The options command edits that file and the window's formatter applies it at once.
    QObject guard;
    answerOptionsDialog(&guard, &w, [](TfrmFormatOptions* dialog) {
        EXPECT_TRUE(dialog->grpKeywords->button(1)->isChecked()); // opens with the user's values
        dialog->grpKeywords->button(0)->setChecked(true);
        dialog->btnOk->click();
    });
    w.Action("actFormatterOptions")->trigger();
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    FormatterConfig saved;
    ASSERT_TRUE(saved.load(TfrmFormatOptions::userConfigPath()));
    EXPECT_EQ(saved.caseKeywords, 0);
    text = format(w);
    EXPECT_TRUE(text.contains("SELECT")) << text.toStdString();

    // Cancel writes nothing and the options stay as they were.
    answerOptionsDialog(&guard, &w, [](TfrmFormatOptions* dialog) {
        dialog->grpKeywords->button(1)->setChecked(true);
        dialog->btnCancel->click();
    });
    w.Action("actFormatterOptions")->trigger();
    ASSERT_TRUE(saved.load(TfrmFormatOptions::userConfigPath()));
    EXPECT_EQ(saved.caseKeywords, 0);
    text = format(w);
    EXPECT_TRUE(text.contains("SELECT")) << text.toStdString();
    EXPECT_TRUE(errors.texts().isEmpty()) << errors.texts().join('\n').toStdString();
}

TEST_F(FormatterWiringTest, OptionsActionStandsInTheOptionsMenuAndWorksDisconnected)
{
    Tformppal w;
    QAction* action = w.Action("actFormatterOptions");
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->text(), "Formatter options");
    EXPECT_EQ(action->property("Category").toString(), "Formatter");
    EXPECT_FALSE(action->isVisible()); // as the action table has it

    QMenu* options = nullptr;
    for (QAction* top : w.menuBar()->actions())
        if (top->text() == "Options")
            options = top->menu();
    ASSERT_NE(options, nullptr);
    const QList<QAction*> items = options->actions();
    ASSERT_GE(items.size(), 3);
    EXPECT_EQ(items.at(2), action); // after "General options" and "Editor options"

    // Disconnected from the start, the command runs: the dialog opens over the main window.
    EXPECT_FALSE(w.MydacSession->Connected());
    const auto opens = [&w, action] {
        QObject guard; // a dialog that never comes stops being awaited here
        bool opened = false;
        answerOptionsDialog(&guard, &w, [&opened](TfrmFormatOptions* dialog) {
            opened = true;
            dialog->btnCancel->click();
        });
        action->trigger();
        return opened;
    };
    EXPECT_TRUE(opens());

    // Its tag is not the always-available one: the connection switches it like the others.
    EXPECT_NE(action->property("Tag").toInt(), -500);
    w.SetActionsEnabled(false);
    EXPECT_FALSE(opens());
    w.SetActionsEnabled(true);
    EXPECT_TRUE(opens());
}

TEST(FormatterWordLists, StartUpShowsOneMessageWhenTheListsCannotBeRead)
{
    struct Case {
        const char* name;
        std::function<bool()> load;
        bool loaded;
    };
    const Case cases[] = {
        {"read", [] { return true; }, true},
        {"unreadable", [] { return false; }, false},
        {"the formatter's own lists", {}, true},
    };
    for (const Case& c : cases) {
        QStringList shown;
        const bool loaded = Tformppal::LoadFormatterWordListsAtStart(
            [&shown](const QString& caption, const QString& text) { shown << caption << text; }, c.load);
        EXPECT_EQ(loaded, c.loaded) << c.name;
        if (c.loaded)
            EXPECT_TRUE(shown.isEmpty()) << c.name;
        else
            EXPECT_EQ(shown, QStringList({"Initialization error",
                                          "Unable to read RCDATA resource named \"ORACLE_EXCEPTIONS\" "
                                          "and \"ORACLE_PACKAGES\""}))
                << c.name;
    }
    EXPECT_TRUE(PackageNameList().contains("DBMS_OUTPUT"));
    EXPECT_TRUE(ExceptionNameList().contains("NO_DATA_FOUND"));
}
