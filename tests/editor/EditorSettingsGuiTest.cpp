// Typing auto-replace in the SQL editor frame, and the editor settings dialogs: what they
// write reaches the settings file under its names, reads back unchanged and reaches the
// editors.
#include "editor/EditorProps.h"
#include "editor/EditorPropsApply.h"
#include "editor/FormAutoReplace.h"
#include "editor/FormEditorOptions.h"
#include "editor/FormKeyMapping.h"
#include "editor/FormSyntHighlight.h"
#include "editor/FrameecSQL.h"
#include "editor/SyntAutoReplace.h"
#include "platform/IniFile.h"
#include "platform/SettingsKeys.h"

#include <Qsci/qscicommand.h>
#include <Qsci/qscicommandset.h>
#include <QCheckBox>
#include <QFile>
#include <QFontComboBox>
#include <QFontDatabase>
#include <QListWidget>
#include <QSpinBox>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

/// Types `text` into a fresh frame's memo key by key and returns what the memo holds.
QString typed(const QString& text)
{
    // A new frame for each call means that no text from an earlier case can affect the next one.
    // The shared replace list, in contrast, stays in force across calls.
    TframeecSQL frame;
    frame.resize(400, 200);
    frame.show();
    frame.SynecSQL->setFocus();
    // The text goes in as single key presses, because replacement reacts to typing. A newline is
    // sent as the Return key, as a user would enter it.
    for (const QChar c : text) {
        if (c == QLatin1Char('\n'))
            QTest::keyClick(frame.SynecSQL, Qt::Key_Return);
        else
            QTest::keyClicks(frame.SynecSQL, QString(c));
    }
    return frame.SynecSQL->Text();
}

// The replace list is shared by the whole process. Resetting it in a destructor restores the
// defaults however a test ends.
struct SharedListReset {
    ~SharedListReset() { TSyntAutoReplace::Shared() = TSyntAutoReplace(); }
};

} // namespace

TEST(AutoReplace, TypedTextAndWhatTheEditorHolds)
{
    const SharedListReset reset;
    TSyntAutoReplace::Shared() = TSyntAutoReplace(); // the default items and switches
    struct Case {
        const char* typed;
        const char* holds;
    };
    // A word is replaced once a character that ends it is typed: a blank, comma, semicolon or
    // Return. That is why many cases end in a blank, and why the final "frm" of the longer-word
    // case stays as it is. The replacement follows the typed case: "sel", "Sel" and "SEL" give
    // "select", "Select" and "SELECT".
    const Case cases[] = {
        {"sel * frm t;", "select * from t;"},
        {"SEL id FRM t ", "SELECT id FROM t "},
        {"Sel 1\n", "Select 1\n"},
        {"ins into t values(1)", "insert into t values(1)"},
        {"upd t set a=1,del ", "update t set a=1,delete "},
        {"bgin end", "begin end"},
        {"create proc p() func ", "create procedure p() function "},
        // Not abbreviations: a longer word, a qualified name, a variable, quoted and commented text.
        {"select selx, t.del, @upd frm", "select selx, t.del, @upd frm"},
        {"select 'sel frm ' ", "select 'sel frm ' "},
        {"-- sel frm\nsel ", "-- sel frm\nselect "},
        {"/* ins */ del ", "/* ins */ delete "},
        {"`del` ", "`del` "},
    };
    for (const Case& c : cases)
        EXPECT_EQ(typed(QString::fromUtf8(c.typed)), QString::fromUtf8(c.holds)) << c.typed;
}

TEST(AutoReplace, SwitchesChangeWhatIsReplaced)
{
    const SharedListReset reset;
    // A reference, not a copy: the frames that typed() creates must see each change. The switches
    // are put back one at a time before the next is tried, so each result belongs to a single
    // switch.
    TSyntAutoReplace& list = TSyntAutoReplace::Shared();
    list = TSyntAutoReplace();
    list.Enabled = false;
    EXPECT_EQ(typed("sel "), "sel ");
    list.Enabled = true;
    list.IgnoreCase = false;
    // With case respected, "SEL" is no longer recognised, while "sel" still is.
    EXPECT_EQ(typed("SEL sel "), "SEL select ");
    list.IgnoreCase = true;
    list.CaseConsistancy = true;
    // The replacement now comes out as the list spells it, whatever case was typed; with the
    // switch off, "SEL" gives "SELECT".
    EXPECT_EQ(typed("SEL "), "select ");
    list.CaseConsistancy = false;
    list.SmartReplace = false;
    // Without SmartReplace, text after an opening quote is replaced too.
    EXPECT_EQ(typed("'sel "), "'select ");
    // SetItems replaces the default items; each entry is "abbreviation=replacement". While
    // expressions are off the second abbreviation is compared literally, so "cont" stays.
    list.SetItems({"ltd=limit 10", "c(o|ou)nt=count"});
    EXPECT_EQ(typed("ltd cont "), "limit 10 cont ");
    list.ActivateExpression = true;
    // As an expression, "c(o|ou)nt" matches "cont" through its first alternative. "cnt" has
    // neither alternative between "c" and "nt" and remains.
    EXPECT_EQ(typed("cont cnt "), "count cnt ");
}

TEST(EditorSettings, DialogsWriteTheSettingsFileUnderItsNamesAndReadThemBack)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("tessaly.ini");
    // An installed family is picked from the middle of the list, because a fixed name might not
    // exist on the machine running the test.
    const QString family = QFontDatabase::families().value(QFontDatabase::families().size() / 2);
    ASSERT_FALSE(family.isEmpty());
    {
        // Everything in this block is destroyed before the file is read again, so later values can
        // come only from disk. The dialogs share one props object, and each Save() puts its own
        // settings there; the file itself is not written until UpdateFile().
        EditorProps props;
        TformEditorOptions options(props);
        options.cbFont->setCurrentFont(QFont(family));
        options.seFontSize->setValue(13);
        options.seTabWidth->setValue(3);
        options.seBlockIndent->setValue(5);
        options.chkTabsAsSpaces->setChecked(true);
        options.chkShowRightMargin->setChecked(false);
        options.seRightMargin->setValue(120);
        options.chkLineNumbers->setChecked(false);
        options.btnColor->SetColor(QColor("#102030"));
        options.Save();

        TSyntAutoReplace list;
        TformAutoReplace replace(list, props);
        ASSERT_EQ(replace.Items().size(), 8); // the default items
        // Column 1 of the first row is the replacement of "bgin". Changing its case alone also
        // shows that the text is stored exactly as entered.
        replace.grdItems->item(0, 1)->setText("BEGIN");
        replace.chkMaintainCase->setChecked(false);
        replace.Save();

        TformKeyMapping keys(props);
        // Rows are looked up by command, so the test does not depend on the order of the grid. The
        // check guards the use of row as an index just below.
        const int row = keys.RowOf(QsciCommand::SelectionDuplicate);
        ASSERT_GE(row, 0);
        keys.SetKey(row, QKeySequence("Ctrl+Shift+K"));
        keys.Save();

        TformSyntHighlight highlight(props);
        ASSERT_FALSE(highlight.Styles().isEmpty());
        EditorPropsApply::StyleSetting comment;
        int at = -1;
        for (int i = 0; i < highlight.Styles().size(); ++i)
            if (highlight.Styles()[i].style == QsciLexerSQL::Comment)
                at = i;
        ASSERT_GE(at, 0);
        // The existing setting is copied and only its colour and slant are changed before it is
        // handed back, so the other fields keep their values.
        comment = highlight.Styles()[at];
        comment.color = QColor("#aa0000");
        comment.italic = true;
        highlight.SetStyle(at, comment);
        highlight.Save();

        IniFile ini(file);
        props.Save(ini);
        ASSERT_TRUE(ini.UpdateFile()) << ini.lastMessage().toStdString();
    }

    // The names as stored files know them, in the "templateEditor" section.
    IniFile stored(file);
    // These checks use the constants, so they would still pass if a constant's text changed. The
    // two reads with literal names below would then fail for the tab list and the case switch,
    // whose names stored files depend on.
    for (const QString& key : {editorini::Font, editorini::TabListAsString, editorini::BlockIndent, editorini::TabMode,
                               editorini::ShowRightMargin, editorini::RightMargin, editorini::LineNumbersVisible,
                               editorini::Color, editorini::AutoReplaceItems, editorini::AutoReplaceMaintainCase,
                               editorini::AutoReplaceEnabled, editorini::KeyMappingItems, editorini::HighlightStyles})
        EXPECT_TRUE(stored.ValueExists(QStringLiteral("templateEditor"), key)) << key.toStdString();
    EXPECT_EQ(stored.ReadString("templateEditor", "TabList.AsString"), "3");
    EXPECT_EQ(stored.ReadString("templateEditor", "SyntAutoReplace.MaintainCase"), "0");

    EditorProps read;
    // The file is loaded into a new EditorProps, which has seen none of the dialogs.
    read.Load(stored);
    EXPECT_EQ(read.Font().family(), family);
    EXPECT_EQ(read.Font().pointSize(), 13);
    EXPECT_EQ(read.TabWidth(), 3);
    EXPECT_EQ(read.BlockIndent(), 5);
    EXPECT_TRUE(read.TabsAsSpaces());
    EXPECT_FALSE(read.ShowRightMargin());
    EXPECT_EQ(read.RightMargin(), 120);
    EXPECT_FALSE(read.LineNumbersVisible());
    EXPECT_EQ(read.Color(), QColor("#102030"));
    TSyntAutoReplace list;
    list.Load(read);
    EXPECT_FALSE(list.MaintainCase);
    EXPECT_EQ(list.Pairs().first(), qMakePair(QStringLiteral("bgin"), QStringLiteral("BEGIN")));
    EXPECT_EQ(list.Pairs().size(), 8);

    // The dialogs show what was stored.
    TformEditorOptions options(read);
    EXPECT_EQ(options.cbFont->currentFont().family(), family);
    EXPECT_EQ(options.seTabWidth->value(), 3);
    EXPECT_EQ(options.btnColor->Color(), QColor("#102030"));
    TformKeyMapping keys(read);
    // The grid keeps the key sequence itself in the user role of column 1, so the comparison does
    // not depend on how the shown text is formatted.
    EXPECT_EQ(keys.grdKeys->item(keys.RowOf(QsciCommand::SelectionDuplicate), 1)->data(Qt::UserRole).value<QKeySequence>(),
              QKeySequence("Ctrl+Shift+K"));

    // An editor takes them: tabs, margin, background, the key and the comment style.
    TframeecSQL frame;
    frame.ApplyProps(read);
    EXPECT_EQ(frame.SynecSQL->tabWidth(), 3);
    // Tab width 3 and indentation 5 are deliberately different, so a mix-up between the two
    // settings would show.
    EXPECT_EQ(frame.SynecSQL->indentationWidth(), 5);
    EXPECT_FALSE(frame.SynecSQL->indentationsUseTabs());
    // The margin column was stored as 120, yet no edge is drawn, because the visibility switch
    // decides.
    EXPECT_EQ(frame.SynecSQL->edgeMode(), QsciScintilla::EdgeNone);
    EXPECT_FALSE(frame.SynecSQL->marginLineNumbers(0));
    EXPECT_EQ(frame.SyntAnalyzer->paper(QsciLexerSQL::Default), QColor("#102030"));
    EXPECT_EQ(frame.SyntAnalyzer->color(QsciLexerSQL::Comment), QColor("#aa0000"));
    EXPECT_TRUE(frame.SyntAnalyzer->font(QsciLexerSQL::Comment).italic());
    // boundTo expects the key and its modifiers combined in one integer. It returns null when no
    // command has that key, hence the ASSERT before bound is used.
    const int key = QKeySequence("Ctrl+Shift+K")[0].toCombined();
    QsciCommand* bound = frame.SynecSQL->standardCommands()->boundTo(key);
    ASSERT_TRUE(bound);
    EXPECT_EQ(bound->command(), QsciCommand::SelectionDuplicate);
}
