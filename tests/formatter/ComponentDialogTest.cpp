// The options dialog over the configuration file (offscreen).

#include "formatter/dialog/FrmFormatOptions.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

// Returns an empty string when the file cannot be opened, so a file that was never written fails
// the comparison with the expected XML.
QString readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()) : QString();
}

// Truncates, so no old text stays behind a shorter new one. It makes no folders: the parent must
// already exist.
void writeFile(const QString& path, const QString& text)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text.toLatin1());
}

} // namespace

TEST(ComponentDialog, OpensWithDefaultsAndWritesThem)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("formatter/conf-formatter.xml"));
    // Nothing exists at this path, and no shared file is given, so the controls must show the
    // built-in defaults.
    TfrmFormatOptions dlg(nullptr, path);
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Formatter Options"));
    // Controls are looked up by object name, and findChild returns null for an unknown one. The
    // names are thus a contract between dialog and tests: renaming a control means changing it
    // here too.
    EXPECT_EQ(dlg.findChild<QSpinBox*>(QStringLiteral("eTabSize"))->value(), 3);
    EXPECT_EQ(dlg.findChild<QSpinBox*>(QStringLiteral("eRightMargin"))->value(), 78);
    EXPECT_TRUE(dlg.findChild<QRadioButton*>(QStringLiteral("rbUseSpaces"))->isChecked());
    EXPECT_TRUE(dlg.findChild<QRadioButton*>(QStringLiteral("rbKeywordsU"))->isChecked());
    EXPECT_TRUE(dlg.findChild<QRadioButton*>(QStringLiteral("rbOthersN"))->isChecked());
    EXPECT_TRUE(dlg.findChild<QRadioButton*>(QStringLiteral("rbCommaTrailing"))->isChecked());
    EXPECT_EQ(dlg.findChild<QComboBox*>(QStringLiteral("selBoolAlign"))->itemText(1), QStringLiteral("Rigt"));

    // The dialog is never run with exec(); click() calls the connected handlers directly, so the
    // result and the file can be checked on the following lines.
    dlg.findChild<QPushButton*>(QStringLiteral("btnOk"))->click();
    EXPECT_EQ(dlg.result(), int(QDialog::Accepted));
    // The parent folder was missing as well, so pressing Ok has to create it along with the file.
    EXPECT_EQ(readFile(path), FormatterConfig().toXml());
}

TEST(ComponentDialog, RoundTripThroughTheControls)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("conf.xml"));
    // Changes at least one option of each kind: spin box, radio group, check box and list.
    // Several, such as argsPlace and selectAlign, are fields that the configuration test's
    // changed() leaves at their defaults.
    FormatterConfig values;
    values.tabSize = 4;
    values.useSpaces = false;
    values.loopSameLine = true;
    values.caseOthers = 2;
    values.argsPlace = 1;
    values.paramsStyle = 1;
    values.spaceInside = true;
    values.comma = 1;
    values.boolStyle = 1;
    values.selectAlign = 1;
    values.insertStyle = 1;
    values.updateAlign = 1;
    values.deleteStyle = 1;
    ASSERT_TRUE(values.save(path));

    TfrmFormatOptions dlg(nullptr, path);
    // Compares the complete configuration, so an option that the dialog fails to take over from
    // the file is found even if its control is not checked below.
    EXPECT_TRUE(dlg.config() == values);
    EXPECT_TRUE(dlg.findChild<QRadioButton*>(QStringLiteral("rbUseTabs"))->isChecked());
    EXPECT_TRUE(dlg.findChild<QCheckBox*>(QStringLiteral("cbLoop"))->isChecked());
    // Case values follow the button order U, L, I, N: 0 is rbOthersU, and the 2 stored here is
    // rbOthersI.
    EXPECT_TRUE(dlg.findChild<QRadioButton*>(QStringLiteral("rbOthersI"))->isChecked());
    EXPECT_EQ(dlg.findChild<QComboBox*>(QStringLiteral("selParams"))->currentIndex(), 1);

    // Edits two controls, then makes the same two changes in the expected values. Equal files then
    // prove that the edits arrived and that the options nobody touched were kept.
    dlg.findChild<QSpinBox*>(QStringLiteral("eIndentSize"))->setValue(5);
    dlg.findChild<QRadioButton*>(QStringLiteral("rbCommaLeadingCDM"))->setChecked(true);
    dlg.findChild<QPushButton*>(QStringLiteral("btnOk"))->click();
    values.indentSize = 5;
    // The file held 1 for the comma style; the CDM button stands for 2.
    values.comma = 2;
    EXPECT_EQ(readFile(path), values.toXml());
}

TEST(ComponentDialog, UnknownValueLeavesTheGroupUnchecked)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("conf.xml"));
    // The value 7 lies outside the 0 to 3 that the four keyword buttons cover, so none of them can
    // represent it.
    writeFile(path, QStringLiteral("<?xml version=\"1.0\"?><formatter><general><tabs space=\"1\">3</tabs>"
                                   "<case><keyword>7</keyword></case></general></formatter>"));
    TfrmFormatOptions dlg(nullptr, path);
    for (const char* name : {"rbKeywordsU", "rbKeywordsL", "rbKeywordsI", "rbKeywordsN"})
        EXPECT_FALSE(dlg.findChild<QRadioButton*>(QLatin1String(name))->isChecked()) << name;
    // Saving with no button checked writes the last value of the group, so the 7 in the file
    // becomes 3, the value of rbKeywordsN.
    ASSERT_TRUE(dlg.saveConfig());
    EXPECT_TRUE(readFile(path).contains(QLatin1String("<keyword>3</keyword>")));
}

TEST(ComponentDialog, FallbackCancelAndWriteFailure)
{
    QTemporaryDir dir;
    const QString shared = dir.filePath(QStringLiteral("shared.xml"));
    FormatterConfig values;
    // 100 differs from the default of 78, so finding it in the dialog proves that the shared file
    // was read.
    values.rightMargin = 100;
    ASSERT_TRUE(values.save(shared));
    const QString user = dir.filePath(QStringLiteral("user/conf.xml"));
    {
        // No user file yet: the controls come from the shipped one; Cancel writes nothing.
        TfrmFormatOptions dlg(nullptr, user, shared);
        EXPECT_EQ(dlg.findChild<QSpinBox*>(QStringLiteral("eRightMargin"))->value(), 100);
        // Checked on the user path: opening the dialog with fallback values must not by itself
        // create a user file.
        dlg.findChild<QPushButton*>(QStringLiteral("btnCancel"))->click();
        EXPECT_EQ(dlg.result(), int(QDialog::Rejected));
        EXPECT_FALSE(QFile::exists(user));
    }
    {
        // Cancel leaves an existing file byte for byte.
        TfrmFormatOptions dlg(nullptr, shared);
        // Gives Cancel something to discard; without an edit an unwanted save might write the same
        // text and go unnoticed.
        dlg.findChild<QSpinBox*>(QStringLiteral("eRightMargin"))->setValue(50);
        dlg.findChild<QPushButton*>(QStringLiteral("btnCancel"))->click();
        EXPECT_EQ(readFile(shared), values.toXml());
    }
    {
        // A file that cannot be written is reported, not passed over.
        writeFile(dir.filePath(QStringLiteral("blocker")), QStringLiteral("x"));
        // "blocker" is a plain file used as the parent folder, so the configuration cannot be
        // created below it.
        TfrmFormatOptions dlg(nullptr, dir.filePath(QStringLiteral("blocker/conf.xml")));
        QString error;
        // Calls saveConfig directly because its return value and error text are what is checked; a
        // click on Ok hands back neither.
        EXPECT_FALSE(dlg.saveConfig(&error));
        EXPECT_FALSE(error.isEmpty());
    }
}

TEST(ComponentDialog, TreeEntriesShowTheirPages)
{
    QTemporaryDir dir;
    TfrmFormatOptions dlg(nullptr, dir.filePath(QStringLiteral("conf.xml")));
    auto* tree = dlg.findChild<QTreeWidget*>(QStringLiteral("tvOptions"));
    auto* pages = dlg.findChild<QStackedWidget*>(QStringLiteral("pcOptions"));
    // Stops here if the count is wrong, because topLevelItem returns null for an index out of
    // range.
    ASSERT_EQ(tree->topLevelItemCount(), 3);
    EXPECT_EQ(pages->currentIndex(), 0);
    // Jumps to the last entry and then back to the middle one, so a page that merely advanced by
    // one would fail. Changing the current item signals at once, so the page can be checked
    // without running an event loop.
    tree->setCurrentItem(tree->topLevelItem(2));
    // Pages are identified by object name, which ties each tree entry to its content and not just
    // to a position in the stack.
    EXPECT_EQ(pages->currentWidget()->objectName(), QStringLiteral("tsStatements"));
    tree->setCurrentItem(tree->topLevelItem(1));
    EXPECT_EQ(pages->currentWidget()->objectName(), QStringLiteral("tsOperators"));
}
