// The templates dialog offscreen: tabs from a folder tree, the description label, adding a
// template and a category through the helper forms, deleting, and the remembered category.
#include "editor/FormNewDialog.h"
#include "editor/FrameecSQL.h"
#include "platform/AppPaths.h"
#include "platform/Registry.h"
#include "platform/RegistryFile.h"
#include "platform/SettingsKeys.h"
#include "session/ErrorReport.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Drives the templates dialog and its helper forms over a temporary folder tree, without a user.
// The fixture redirects the user folders, writes the template files and stores their root in the
// registry, all before a test builds its dialog, because the dialog takes its tabs and items from
// there. Hooks stand in for the modal parts: RunForm fills in a helper form and returns its
// result, Confirm answers the delete question, and reported errors are collected in a list. The
// tests then compare the widgets with the files on disk.
void touch(const QString& path, const QByteArray& text)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    // A failed ASSERT leaves only this helper; the calling SetUp goes on.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
}

class TemplatesDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        AppPaths::setUserDirs(home.filePath("config"), home.filePath("data"));
        RegistryFile::setInstanceFile(QString());
        touch(root.filePath("a.sql"), "-- Description: Make a table | x\ncreate table t (a int);\n");
        touch(root.filePath("b.txt"), "select 2;\n");
        touch(root.filePath("DDL/c.sql"), "select 3;\n");
        TRegistry reg;
        ASSERT_TRUE(reg.OpenKey(TemplatesMainKey, true));
        reg.WriteString(QStringLiteral("TemplateDir"), root.path());
        // The presenter captures this fixture, so TearDown must put the previous one back before
        // the fixture is destroyed.
        previous = SetErrorReportPresenter([this](const QString& text, const QString&) { errors << text; });
    }
    void TearDown() override
    {
        SetErrorReportPresenter(previous);
        AppPaths::setUserDirs(QString(), QString());
        RegistryFile::setInstanceFile(QString());
    }
    static QStringList tabs(const TNewDialog& d)
    {
        QStringList out;
        for (int i = 0; i < d.tabTemplates->count(); ++i)
            out << d.tabTemplates->tabText(i);
        return out;
    }
    static QStringList items(const TNewDialog& d)
    {
        QStringList out;
        for (int i = 0; i < d.lvwTemplates->count(); ++i)
            out << d.lvwTemplates->item(i)->text();
        return out;
    }
    // Works only while the caption is unique in the current tab. Captions carry no extension, so
    // "b.sql" beside "b.txt" gives two items "b" and the size check fails; it also keeps first()
    // from running on an empty list.
    static void select(TNewDialog& d, const QString& caption)
    {
        const auto found = d.lvwTemplates->findItems(caption, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1);
        found.first()->setSelected(true);
    }
    QTemporaryDir home, root;
    QStringList errors;
    ErrorReportPresenter previous;
};

} // namespace

TEST_F(TemplatesDialog, TabsDescriptionAndChoice)
{
    TNewDialog d;
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Templates"));
    // Files directly in the root are listed under "General"; each subfolder gets a tab of its own
    // name.
    EXPECT_EQ(tabs(d), (QStringList{"General", "DDL"}));
    EXPECT_EQ(items(d), (QStringList{"a", "b"}));
    EXPECT_TRUE(d.SelectedFile().isEmpty());
    // A child widget counts as visible only once its window is shown.
    d.show();
    EXPECT_TRUE(d.tabTemplates->isVisible());
    EXPECT_GT(d.tabTemplates->height(), 10) << d.tabTemplates->sizeHint().height();
    select(d, QStringLiteral("a"));
    // The description ends at the "|" and keeps the space before it.
    EXPECT_EQ(d.lblDescription->text(), QStringLiteral("Make a table "));
    select(d, QStringLiteral("b"));
    EXPECT_EQ(d.lblDescription->text(), QStringLiteral("b"));  // no description line: its name
    EXPECT_EQ(d.SelectedFile(), root.filePath("b.txt"));
    EXPECT_TRUE(d.InsertInCurrentEditor());
    d.lvwTemplates->clearSelection();
    EXPECT_TRUE(d.lblDescription->text().isEmpty());
    // Changing the tab refills the list with that folder's files.
    d.tabTemplates->setCurrentIndex(1);
    EXPECT_EQ(items(d), QStringList{"c"});
    // "&Ok" without a selection does not close the dialog with OK.
    d.show();
    d.btnOk->click();
    EXPECT_TRUE(d.isVisible());
    select(d, QStringLiteral("c"));
    d.btnOk->click();
    EXPECT_EQ(d.result(), int(QDialog::Accepted));
    EXPECT_EQ(d.SelectedFile(), root.filePath("DDL/c.sql"));
}

TEST_F(TemplatesDialog, LastCategoryIsRememberedWithTheSize)
{
    {
        TNewDialog d;
        d.tabTemplates->setCurrentIndex(1);
        d.resize(500, 480);
        // The dialog is cancelled and then destroyed before the registry is read, so category and
        // size are stored without an OK.
        d.reject();
    }
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(TemplatesMainKey, false));
    // The category is stored by name, not by index; the next dialog finds its tab from that name.
    EXPECT_EQ(reg.ReadString(QStringLiteral("LastTemplate")), QStringLiteral("DDL"));
    EXPECT_EQ(reg.ReadInteger(QStringLiteral("NewWidth")), 500);
    TNewDialog again;
    EXPECT_EQ(again.tabTemplates->currentIndex(), 1);
    EXPECT_EQ(items(again), QStringList{"c"});
    EXPECT_EQ(again.size(), QSize(500, 480));
}

TEST_F(TemplatesDialog, AddEditDeleteAndCategories)
{
    TNewDialog d;
    // A new template in the category DDL.
    d.RunForm = [](QDialog& form) {
        // The cast to a reference throws when the dialog passes another kind of form, so a wrong
        // form cannot go unnoticed.
        auto& f = dynamic_cast<TformManageTemplates&>(form);
        // Prepare comes first because the title, the categories and the text checked afterwards
        // belong to the prepared form.
        f.Prepare();
        EXPECT_EQ(f.windowTitle(), QStringLiteral("New Template"));
        EXPECT_EQ(f.coboTmpCategory->count(), 2);
        f.edTmpName->setText(QStringLiteral("t1"));
        f.coboTmpCategory->setCurrentText(QStringLiteral("DDL"));
        f.fraSQL->SynecSQL->SetText(QStringLiteral("select &x;"), false);
        // Calling the OK handler directly saves and sets the result, which the hook hands back to
        // the dialog as a modal run would.
        f.btnOkClick();
        return f.result();
    };
    d.sppAddTemplateClick();
    QFile saved(root.filePath("DDL/t1.sql"));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    // The text is stored byte for byte: "&x" is not replaced and no line end is added.
    EXPECT_EQ(saved.readAll(), QByteArray("select &x;"));

    // Editing "b.txt" saves its text as "b.sql" beside it; the dialog shows both.
    select(d, QStringLiteral("b"));
    d.RunForm = [](QDialog& form) {
        auto& f = dynamic_cast<TformManageTemplates&>(form);
        f.Prepare();
        EXPECT_EQ(f.windowTitle(), QStringLiteral("Edit Template b"));
        // The name is locked while editing, so the text goes to a file of the same base name.
        EXPECT_FALSE(f.edTmpName->isEnabled());
        EXPECT_EQ(f.fraSQL->SynecSQL->Text(), QStringLiteral("select 2;\n"));
        f.fraSQL->SynecSQL->SetText(QStringLiteral("select 22;"), false);
        f.btnOkClick();
        return f.result();
    };
    d.sppEditTemplateClick();
    EXPECT_TRUE(QFile::exists(root.filePath("b.sql")));
    EXPECT_TRUE(QFile::exists(root.filePath("b.txt")));
    EXPECT_EQ(items(d), (QStringList{"a", "b", "b"}));

    // A category name with a separator is refused with a message; a good one becomes a tab.
    QString categoryName = QStringLiteral("../escape");
    // The name is captured by reference, so the same hook serves the refused name and later the
    // good one.
    d.RunForm = [&categoryName](QDialog& form) {
        auto& f = dynamic_cast<TformNewCategory&>(form);
        f.edCategory->setText(categoryName);
        f.btnOkClick();
        return f.result();
    };
    d.sppAddCategoryClick();
    EXPECT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors.value(0).startsWith(QStringLiteral("Category ../escape failed with error : ")));
    // Joined to the root, "../escape" would be a folder beside it, so that is where the check
    // looks.
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(root.path()).dir().filePath("escape")));
    categoryName = QStringLiteral("Admin");
    d.sppAddCategoryClick();
    // "General" stays in front and the new category is sorted in before "DDL", not added at the
    // end.
    EXPECT_EQ(tabs(d), (QStringList{"General", "Admin", "DDL"}));

    // Delete asks first; Cancel keeps the file.
    d.tabTemplates->setCurrentIndex(0);
    select(d, QStringLiteral("a"));
    QString asked;
    bool answer = false;
    // Both variables are captured by reference: the test reads the question afterwards and changes
    // the answer between the two calls.
    d.Confirm = [&](const QString& q) {
        asked = q;
        return answer;
    };
    d.sppDeleteTemplateClick();
    EXPECT_EQ(asked, QStringLiteral("Are you sure to delete the template a ?"));
    EXPECT_TRUE(QFile::exists(root.filePath("a.sql")));
    answer = true;
    // No new selection is needed: "a" is still selected after the refused delete.
    d.sppDeleteTemplateClick();
    EXPECT_FALSE(QFile::exists(root.filePath("a.sql")));
    EXPECT_EQ(items(d), (QStringList{"b", "b"}));
}
