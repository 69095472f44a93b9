// The editor popup menu every editor document shares: each command on a small text, the keys
// the documents give them (ahead of the editor component's own key map), keyboard macros,
// incremental search, user ranges, HTML export and the underlined links of the SQL frame; and
// the undo limit, collapse level and editing options of the editor settings.
#include "editor/EditorProps.h"
#include "editor/FormEditorOptions.h"
#include "editor/FormProcedureBuilder.h"
#include "editor/FormSQLEditor.h"
#include "editor/FrameecSQL.h"
#include "editor/MemoCommands.h"
#include "editor/MemoPopup.h"
#include "editor/SQLEditorHost.h"
#include "platform/IniFile.h"
#include "platform/SettingsKeys.h"

#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QMenu>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>
#include <cstdlib>
#include <functional>
#include <memory>

namespace {

/// The action at a menu path ("Toggle>Word wrap"), null when there is none.
QAction* menuAction(QMenu* menu, const QString& path)
{
    // The menu searched for the current path part. Each turn finds one part and steps into its
    // submenu, so "Toggle>Word wrap" looks for "Toggle" first and for "Word wrap" below it.
    QMenu* in = menu;
    const QStringList parts = path.split('>');
    for (int i = 0; i < parts.size(); ++i) {
        QAction* found = nullptr;
        // Texts are compared as the menu stores them, mnemonic mark included, so a path has to say
        // "&Indent". There is no break: of two equal texts the later action wins.
        for (QAction* a : in->actions())
            if (a->text() == parts[i])
                found = a;
        if (!found)
            return nullptr;
        if (i + 1 == parts.size())
            return found;
        in = found->menu();
        if (!in)
            return nullptr;
    }
    return nullptr;
}

/// A shown SQL frame with the SQL editors' popup on its memo.
struct Editor {
    // Held by value, so it lives as long as the struct. memo is the frame's own editor and popup
    // works on it; neither pointer may be used once the Editor is gone.
    TframeecSQL frame;
    TMemoPopup* popup;
    TSynMemo* memo;
    Editor()
    {
        memo = frame.SynecSQL;
        popup = new TMemoPopup(memo, frame.Bookmarks, TMemoPopup::TStyle::SQL, &frame);
        // The expected texts of the indent and unindent cases count on steps of two blanks and no
        // tabs.
        memo->setIndentationWidth(2);
        memo->setIndentationsUseTabs(false);
        frame.resize(500, 300);
        // Shown, focused and in the active window before a test sends keys, because Qt matches
        // shortcuts in the active window only.
        frame.show();
        memo->setFocus();
        QApplication::setActiveWindow(&frame);
    }
    int caretLine() const
    {
        int line = 0, index = 0;
        memo->getCursorPosition(&line, &index);
        return line;
    }
};

// One menu command run on a text with a selection. Lines and indexes count from 0 and the end
// index lies behind the last selected character: 0, 7 to 0, 11 in "SELECT Name FROM T" selects
// "Name".
struct Case {
    const char* command;   // menu path
    const char* before;
    int fromLine, fromIndex, toLine, toIndex; // the selection
    const char* after;
};

} // namespace

// Compares the whole text after each command, so that a change outside the selection shows up too.
TEST(MemoPopup, EachCommandOnASelection)
{
    const Case cases[] = {
        {"Selection Lower Case", "SELECT Name FROM T", 0, 7, 0, 11, "SELECT name FROM T"},
        {"Selection Upper Case", "select name from t", 0, 0, 0, 6, "SELECT name from t"},
        {"&Indent", "a\nb\nc", 0, 0, 1, 1, "  a\n  b\nc"},
        {"&Unindent", "  a\n    b\nc", 0, 0, 1, 1, "a\n  b\nc"},
        {"Comment Lines", "select 1;\n\nselect 2;", 0, 0, 2, 3, "--select 1;\n\n--select 2;"},
        {"Uncomment Lines", "--select 1;\n  --select 2;\nselect 3;", 0, 0, 2, 1, "select 1;\n  select 2;\nselect 3;"},
        {"Sort lines>&Ascending", "b\nC\na\nd", 0, 0, 2, 1, "a\nb\nC\nd"},
        {"Sort lines>&Descending", "b\nC\na", 0, 0, 2, 1, "C\nb\na"},
        {"Toggle>Selection Toggle Case", "aBc dE", 0, 0, 0, 3, "AbC dE"},
    };
    Editor e;
    // The test owns the menu that Create returns. One menu serves all rows, so its actions have to
    // look at the text and selection when they are triggered, not when the menu is built.
    std::unique_ptr<QMenu> menu(e.popup->Create(&e.frame));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        // The text goes in before the selection, whose positions refer to it.
        e.memo->SetText(QString::fromUtf8(c.before));
        e.memo->setSelection(c.fromLine, c.fromIndex, c.toLine, c.toIndex);
        QAction* a = menuAction(menu.get(), QString::fromUtf8(c.command));
        ASSERT_NE(a, nullptr);
        a->trigger();
        EXPECT_EQ(e.memo->Text(), QString::fromUtf8(c.after));
        // One undo step gives the text back.
        e.memo->undo();
        // Indent changes two lines, yet one undo has to restore both, so a command must group its
        // edits.
        EXPECT_EQ(e.memo->Text(), QString::fromUtf8(c.before));
    }
}

// Two rounds per toggle cover both directions; the second leaves the display as the first one
// found it.
TEST(MemoPopup, DisplayTogglesShowTheirState)
{
    Editor e;
    // Each on() asks the memo and not the menu, so a check mark that moves without the editor
    // changing is caught.
    const struct {
        const char* path;
        std::function<bool()> on;
    } toggles[] = {
        {"Toggle>Word wrap", [&] { return e.memo->wrapMode() != QsciScintilla::WrapNone; }},
        {"Toggle>Show non printed", [&] { return e.memo->whitespaceVisibility() != QsciScintilla::WsInvisible; }},
        {"Toggle>Toggle line numbers visible", [&] { return e.memo->marginWidth(0) > 0; }},
    };
    for (const auto& t : toggles) {
        SCOPED_TRACE(t.path);
        for (int round = 0; round < 2; ++round) {
            // A new menu in each round: the mark must be right when the menu is built, and in
            // round two it is built after the toggle.
            std::unique_ptr<QMenu> menu(e.popup->Create(&e.frame));
            QAction* a = menuAction(menu.get(), t.path);
            ASSERT_NE(a, nullptr);
            EXPECT_TRUE(a->isCheckable());
            EXPECT_EQ(a->isChecked(), t.on());
            const bool before = t.on();
            a->trigger();
            EXPECT_NE(t.on(), before);
            EXPECT_EQ(a->isChecked(), t.on());
        }
    }
}

// The keys go to the memo, where the component's own map could answer as well. If it came first,
// Ctrl+L would cut "SELECT X" away and Ctrl+U would leave "select x" in lower case, so the
// expected texts tell the two maps apart.
TEST(MemoPopup, KeysOfTheSQLEditorsWinOverTheEditorsOwnMap)
{
    struct KeyCase {
        int key;
        Qt::KeyboardModifiers mods;
        const char* before;
        const char* after;
    };
    // Ctrl+L and Ctrl+U are line cut and lower case in the editor component's own map.
    const KeyCase cases[] = {
        {Qt::Key_L, Qt::ControlModifier, "SELECT X", "select x"},
        {Qt::Key_U, Qt::ControlModifier, "select x", "SELECT X"},
        {Qt::Key_I, Qt::ControlModifier | Qt::ShiftModifier, "a\nb", "  a\n  b"},
        {Qt::Key_U, Qt::ControlModifier | Qt::ShiftModifier, "  a\n  b", "a\nb"},
    };
    Editor e;
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.before);
        e.memo->SetText(QString::fromUtf8(c.before));
        e.memo->selectAll();
        QTest::keyClick(e.memo, Qt::Key(c.key), c.mods);
        EXPECT_EQ(e.memo->Text(), QString::fromUtf8(c.after));
    }

    // The menu shows the keys the commands answer to.
    std::unique_ptr<QMenu> menu(e.popup->Create(&e.frame));
    const std::pair<const char*, const char*> keys[] = {
        {"Selection Lower Case", "Ctrl+L"}, {"Selection Upper Case", "Ctrl+U"}, {"&Indent", "Ctrl+Shift+I"},
        {"&Unindent", "Ctrl+Shift+U"},      {"Incremental search", "Ctrl+E"},   {"Toggle>Toggle Collapse", "Ctrl+-"},
        {"Toggle>Toggle Collapse Nearest", "Ctrl+="}, {"&Undo", "Ctrl+Z"},      {"&Redo", "Ctrl+Shift+Z"}};
    for (const auto& [path, key] : keys) {
        QAction* a = menuAction(menu.get(), QString::fromUtf8(path));
        ASSERT_NE(a, nullptr) << path;
        EXPECT_EQ(a->shortcut(), QKeySequence(QString::fromUtf8(key))) << path;
    }
    // For these items only their presence is checked, not a key.
    for (const char* path : {"Copy As RTF", "Export to HTML", "Toggle>Word wrap", "Toggle>Toggle line numbers visible",
                             "Toggle>Show non printed", "Toggle>Full Collapse", "User ranges>Add user range",
                             "Macros>Record", "Macros>Play", "Macros>Stop", "Macros>Cancel", "Toggle bookmark>Bookmark 3",
                             "Clear bookmarks"})
        EXPECT_NE(menuAction(menu.get(), QString::fromUtf8(path)), nullptr) << path;
}

// Records an edit on the first line and plays it on the next two. Each word has three letters
// because the recording selects with three Shift+Right steps.
TEST(MemoPopup, MacroRecordedAndPlayedBack)
{
    Editor e;
    e.memo->SetText("one\ntwo\nsix");
    e.memo->setCursorPosition(0, 0);
    // The test builds one menu for each phase (idle, recording, ready) and reads from it which
    // macro items are enabled at that point.
    std::unique_ptr<QMenu> idle(e.popup->Create(&e.frame));
    EXPECT_FALSE(menuAction(idle.get(), "Macros>Play")->isEnabled());
    EXPECT_FALSE(menuAction(idle.get(), "Macros>Stop")->isEnabled());
    menuAction(idle.get(), "Macros>Record")->trigger();
    EXPECT_TRUE(e.popup->Recording());
    // Typed text, a key command of the popup and a movement: "- " before the word, the word
    // upper-cased, then down to the next line's start.
    QTest::keyClicks(e.memo, "- ");
    QTest::keyClick(e.memo, Qt::Key_Right, Qt::ShiftModifier);
    QTest::keyClick(e.memo, Qt::Key_Right, Qt::ShiftModifier);
    QTest::keyClick(e.memo, Qt::Key_Right, Qt::ShiftModifier);
    QTest::keyClick(e.memo, Qt::Key_U, Qt::ControlModifier);
    // Down and Home belong to the macro: they leave the caret at index 0 of the following line,
    // where the next playback has to begin.
    QTest::keyClick(e.memo, Qt::Key_Down);
    QTest::keyClick(e.memo, Qt::Key_Home);
    std::unique_ptr<QMenu> recording(e.popup->Create(&e.frame));
    EXPECT_FALSE(menuAction(recording.get(), "Macros>Record")->isEnabled());
    menuAction(recording.get(), "Macros>Stop")->trigger();
    EXPECT_EQ(e.memo->Text(), "- ONE\ntwo\nsix");

    std::unique_ptr<QMenu> ready(e.popup->Create(&e.frame));
    QAction* play = menuAction(ready.get(), "Macros>Play");
    ASSERT_TRUE(play->isEnabled());
    play->trigger();
    play->trigger();
    EXPECT_EQ(e.memo->Text(), "- ONE\n- TWO\n- SIX");

    // Cancel forgets what was being recorded.
    e.popup->StartRecording();
    QTest::keyClicks(e.memo, "x");
    e.popup->CancelRecording();
    // The macro played above is gone as well, not just the cancelled recording.
    EXPECT_FALSE(e.popup->HasMacro());
}

// In this text "word" stands at index 7, "words" at 17 and "Word" at 34, which are the positions
// checked below.
TEST(MemoPopup, IncrementalSearchFollowsTheTypedText)
{
    Editor e;
    e.memo->SetText("select word from words where w = 'Word'");
    e.memo->setCursorPosition(0, 0);
    QTest::keyClick(e.memo, Qt::Key_E, Qt::ControlModifier);
    ASSERT_TRUE(e.popup->Searching());
    QTest::keyClicks(e.memo, "wor");
    EXPECT_EQ(e.memo->selectedText(), "wor");
    int l1, i1, l2, i2;
    e.memo->getSelection(&l1, &i1, &l2, &i2);
    EXPECT_EQ(i1, 7);
    // "words" does not fit at 7, so the match moves on to 17.
    QTest::keyClicks(e.memo, "ds");
    EXPECT_EQ(e.popup->SearchText(), "words");
    e.memo->getSelection(&l1, &i1, &l2, &i2);
    EXPECT_EQ(i1, 17); // "words"
    // Backspace shortens the search text instead of deleting from the memo, and the match goes
    // back before 17: had it stayed there, the next Ctrl+E would give 34.
    QTest::keyClick(e.memo, Qt::Key_Backspace);
    EXPECT_EQ(e.popup->SearchText(), "word");
    QTest::keyClick(e.memo, Qt::Key_E, Qt::ControlModifier); // next "word"
    EXPECT_EQ(e.popup->SearchText(), "word");
    e.memo->getSelection(&l1, &i1, &l2, &i2);
    EXPECT_EQ(i1, 17);
    QTest::keyClick(e.memo, Qt::Key_E, Qt::ControlModifier); // letter case ignored
    e.memo->getSelection(&l1, &i1, &l2, &i2);
    EXPECT_EQ(i1, 34);
    QTest::keyClick(e.memo, Qt::Key_Escape);
    EXPECT_FALSE(e.popup->Searching());
    // The text was never touched; typing now edits again.
    EXPECT_EQ(e.memo->Text(), "select word from words where w = 'Word'");
}

TEST(MemoPopup, UserRangeCollapsesToItsFirstLine)
{
    Editor e;
    e.memo->SetText("begin\n  a;\n  b;\nend;\nrest");
    e.memo->setSelection(0, 0, 3, 4);
    ASSERT_TRUE(e.popup->AddUserRange());
    const auto visible = [&](int line) {
        // Scintilla counts document lines from 0, hidden ones included, so the numbers hold while
        // the range is collapsed.
        return e.memo->SendScintilla(QsciScintillaBase::SCI_GETLINEVISIBLE, static_cast<unsigned long>(line)) != 0;
    };
    e.memo->setCursorPosition(2, 0);
    ASSERT_TRUE(e.popup->ToggleUserRange());
    EXPECT_TRUE(visible(0));
    EXPECT_FALSE(visible(1));
    EXPECT_FALSE(visible(3));
    EXPECT_TRUE(visible(4));
    EXPECT_EQ(e.caretLine(), 0);
    ASSERT_TRUE(e.popup->ToggleUserRange());
    EXPECT_TRUE(visible(1) && visible(3));
    // Outside every range nothing toggles; Clear forgets them.
    e.memo->setCursorPosition(4, 0);
    EXPECT_FALSE(e.popup->ToggleUserRange());
    e.popup->ClearUserRanges();
    EXPECT_EQ(e.popup->UserRangeCount(), 0);
    // A one-line selection is no range.
    e.memo->setSelection(1, 0, 1, 3);
    EXPECT_FALSE(e.popup->AddUserRange());
}

TEST(MemoPopup, HtmlExportKeepsTheTextAndItsColours)
{
    Editor e;
    e.memo->SetText("select '<b> & é' -- note\nfrom t");
    // Scintilla styles text as drawing needs it; styling from 0 to the end (-1) here sets the
    // colours before the export.
    e.memo->SendScintilla(QsciScintillaBase::SCI_COLOURISE, 0UL, -1L);
    QTemporaryDir dir;
    const QString path = dir.filePath("out.html");
    QString error;
    ASSERT_TRUE(MemoCommands::ExportHtml(e.memo, path, &error)) << error.toStdString();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString html = QString::fromUtf8(file.readAll());
    EXPECT_TRUE(html.contains("'&lt;b&gt; &amp; é'")) << html.toStdString();
    EXPECT_TRUE(html.contains("from")) << html.toStdString();
    EXPECT_TRUE(html.contains("<span style=\"color: ")) << html.toStdString();
    // The text without the markup is the memo's text.
    QString plain = html.section("<pre", 1).section('>', 1).section("</pre>", 0, 0);
    // plain holds what lies between the opening pre tag and its end. Tags can go by pattern,
    // because a "<" of the text itself is still written "&lt;".
    plain.remove(QRegularExpression("<[^>]*>"));
    // "&amp;" has to come last: a literal "&lt;" in the text is written "&amp;lt;" and would
    // otherwise end up as "<".
    plain.replace("&lt;", "<").replace("&gt;", ">").replace("&quot;", "\"").replace("&amp;", "&");
    EXPECT_EQ(plain, e.memo->Text());
    // The folder "missing" does not exist, so the export must report failure.
    EXPECT_FALSE(MemoCommands::ExportHtml(e.memo, dir.filePath("missing/out.html")));
}

TEST(MemoPopup, WebAndFtpAddressesAreUnderlined)
{
    const struct {
        const char* text;
        QList<QPair<int, int>> links;
    } cases[] = {
        {"-- see http://example.org/a?b=1.", {{7, 24}}},
        {"ftp://host/x and www.example.com, https://h.example/p", {{0, 12}, {17, 15}, {34, 19}}},
        {"select 'https://x.y/z' from t", {{8, 13}}},
        {"no link: http:// www. wwwx.com", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MemoText::FindLinks(QString::fromUtf8(c.text)), c.links) << c.text;

    Editor e;
    e.memo->SetText("-- é http://example.org/x\nselect 1");
    e.frame.Reanalyze();
    const auto linked = [&](int pos) {
        // The position counts bytes, not characters: "é" takes bytes 3 and 4, so the address
        // starts at byte 6 and its 20 bytes end at 25.
        return e.memo->SendScintilla(QsciScintillaBase::SCI_INDICATORVALUEAT, 9UL, static_cast<long>(pos)) != 0;
    };
    EXPECT_FALSE(linked(4));  // "é" (two bytes)
    EXPECT_TRUE(linked(6));   // "h"
    EXPECT_TRUE(linked(25));  // "x"
    EXPECT_FALSE(linked(26)); // the line break
}

TEST(MemoPopup, SQLAndRoutineEditorsShowTheSharedMenu)
{
    // Declared outside the blocks below, because the menus of both editors use these actions.
    QAction templates(QStringLiteral("Templates"));
    templates.setShortcut(QKeySequence("Ctrl+Shift+T"));
    QAction copy(QStringLiteral("&Copy"));
    int templatesRun = 0;
    QObject::connect(&templates, &QAction::triggered, [&] { ++templatesRun; });
    SQLEditorHost().SharedAction = [&](const QString& name) -> QAction* {
        return name == "actTemplates" ? &templates : name == "EditCopy" ? &copy : nullptr;
    };
    {
        TformSQLEditor doc;
        doc.resize(700, 500);
        doc.show();
        ASSERT_NE(doc.PopupEditor, nullptr);
        std::unique_ptr<QMenu> menu(doc.PopupEditor->Create(&doc));
        // The same pointer: the menu carries the host's action itself, not a copy.
        EXPECT_EQ(menuAction(menu.get(), "Templates"), &templates);
        EXPECT_EQ(menuAction(menu.get(), "&Copy"), &copy);
        EXPECT_EQ(menuAction(menu.get(), "Format code"), doc.actFormat);
        EXPECT_NE(menuAction(menu.get(), "Incremental search"), nullptr);
        EXPECT_NE(menuAction(menu.get(), "Macros>Record"), nullptr);
        // A look as a user sees it (on a display, when asked for).
        if (const QString folder = qEnvironmentVariable("TESSALY_SHOT_DIR"); !folder.isEmpty()) {
            menu->popup(doc.mapToGlobal(QPoint(40, 60)));
            // popup() returns at once; the wait runs the event loop so that the menu is painted
            // before it is grabbed.
            QTest::qWait(300);
            menu->grab().save(folder + "/sql-editor-popup.png");
            if (QAction* toggle = menuAction(menu.get(), "Toggle"); toggle && toggle->menu()) {
                toggle->menu()->popup(doc.mapToGlobal(QPoint(300, 60)));
                QTest::qWait(300);
                toggle->menu()->grab().save(folder + "/sql-editor-popup-toggle.png");
                toggle->menu()->hide();
            }
            // An open popup menu takes the keyboard, so it is closed before the key checks below.
            menu->hide();
        }
        // Ctrl+Shift+T in the memo reaches the templates (the editor's own map copies the line).
        TSynMemo* memo = doc.fraecSQL->SynecSQL;
        memo->SetText("select 1");
        memo->setFocus();
        QApplication::setActiveWindow(&doc);
        QTest::keyClick(memo, Qt::Key_T, Qt::ControlModifier | Qt::ShiftModifier);
        EXPECT_EQ(templatesRun, 1);
        EXPECT_EQ(memo->Text(), "select 1");
        // The memo's own keys are shown beside their items, and Shift+Enter still runs once.
        EXPECT_EQ(menuAction(menu.get(), "Run current SQL")->shortcut(), QKeySequence("Shift+Return"));
        EXPECT_EQ(menuAction(menu.get(), "SQL list")->shortcut(), QKeySequence("Ctrl+J"));
        EXPECT_EQ(menuAction(menu.get(), "Toggle bookmark>Bookmark 3")->shortcut(), QKeySequence("Ctrl+Shift+3"));
        EXPECT_EQ(menuAction(menu.get(), "Goto bookmark>Bookmark 3")->shortcut(), QKeySequence("Ctrl+3"));
        QSignalSpy runs(doc.actRunCurrentSQL, &QAction::triggered);
        // The action still triggers and is counted by the spy, but the run stops for want of a
        // database.
        SQLEditorHost().CurrentDb = [] { return false; }; // nothing is sent
        QTest::keyClick(memo, Qt::Key_Return, Qt::ShiftModifier);
        SQLEditorHost().CurrentDb = nullptr;
        EXPECT_EQ(runs.count(), 1);
        // Folding marks are drawn in the fold margin only, not a second time in the gutter.
        EXPECT_EQ(unsigned(memo->marginMarkerMask(1)) & unsigned(QsciScintillaBase::SC_MASK_FOLDERS), 0u);
    }
    {
        TformProcedureBuilder doc(nullptr, QString(), QStringLiteral("PROCEDURE"), QString(), true);
        ASSERT_NE(doc.PopupEditor, nullptr);
        std::unique_ptr<QMenu> menu(doc.PopupEditor->Create(&doc));
        EXPECT_NE(menuAction(menu.get(), "Selection Upper Case"), nullptr);
        EXPECT_NE(menuAction(menu.get(), "Toggle>Toggle Collapse Nearest"), nullptr);
        EXPECT_NE(menuAction(menu.get(), "Macros>Play"), nullptr);
        // The first editor and its menu are destroyed by now, and the shared action has outlived
        // them.
        EXPECT_EQ(menuAction(menu.get(), "&Copy"), &copy);
        // The routine editor has no bookmark keys, and shows none.
        EXPECT_TRUE(menuAction(menu.get(), "Toggle bookmark>Bookmark 3")->shortcut().isEmpty());
    }
    // The lambda refers to locals of this test, so it must not stay in the host after the test
    // returns.
    SQLEditorHost().SharedAction = nullptr;
}

TEST(EditorSettings, UndoLimitCollapseLevelAndOptionsReachTheFileAndAnOpenEditor)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("tessaly.ini");
    {
        // The dialog, the properties and the file are written in that order; the block then ends,
        // so what follows can come from the file only.
        EditorProps props;
        TformEditorOptions options(props);
        EXPECT_EQ(options.seUndoLimit->value(), 100);
        EXPECT_TRUE(options.chkAutoIndent->isChecked());
        options.seUndoLimit->setValue(2);
        options.seCollapseLevel->setValue(1);
        options.chkBraceMatching->setChecked(false);
        options.chkCaretLine->setChecked(true);
        options.Save();
        IniFile ini(file);
        props.Save(ini);
        ASSERT_TRUE(ini.UpdateFile());
    }
    IniFile stored(file);
    EXPECT_EQ(stored.ReadString("templateEditor", "UndoLimit"), "2");
    EXPECT_EQ(stored.ReadString("templateEditor", "CollapseLevel"), "1");
    // The options are stored as one decimal number of combined flags. AutoIndent was on from the
    // start, the caret line was added and brace matching taken out.
    EXPECT_EQ(stored.ReadString("templateEditor", "Options"),
              QString::number(EditorProps::AutoIndent | EditorProps::HighlightCaretLine));
    EditorProps read;
    read.Load(stored);
    TformEditorOptions shown(read);
    EXPECT_EQ(shown.seUndoLimit->value(), 2);
    EXPECT_EQ(shown.seCollapseLevel->value(), 1);
    EXPECT_FALSE(shown.chkBraceMatching->isChecked());
    EXPECT_TRUE(shown.chkCaretLine->isChecked());

    // An open editor takes them.
    Editor e;
    e.frame.ApplyProps(read);
    EXPECT_EQ(e.memo->braceMatching(), QsciScintilla::NoBraceMatch);
    EXPECT_TRUE(e.memo->autoIndent());
    EXPECT_EQ(e.memo->UndoLimit(), 2);
    // The caret's line is a shade of the text background, not a glaring colour of its own.
    const long back = e.memo->SendScintilla(QsciScintillaBase::SCI_GETCARETLINEBACK);
    // Scintilla packs colours with red in the lowest byte, so 0xF0E0D0 means red D0, green E0 and
    // blue F0.
    const QColor caretLine(int(back & 0xff), int((back >> 8) & 0xff), int((back >> 16) & 0xff));
    const QColor paper = e.memo->palette().color(QPalette::Base);
    EXPECT_NE(caretLine, paper);
    EXPECT_LT(std::abs(caretLine.lightness() - paper.lightness()), 40) << caretLine.name().toStdString();
    // Three separate steps (each inserted before the last, so none merges with it).
    for (const char* word : {"c", "b", "a"})
        e.memo->SendScintilla(QsciScintillaBase::SCI_INSERTTEXT, 0UL, word);
    ASSERT_EQ(e.memo->Text(), "abc");
    QTest::keyClick(e.memo, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(e.memo->Text(), "bc");
    e.memo->undo();
    EXPECT_EQ(e.memo->Text(), "c");
    // With a limit of 2 the two undos use up the history, although "c" was inserted as well.
    EXPECT_FALSE(e.memo->CanUndo());
    QTest::keyClick(e.memo, Qt::Key_Z, Qt::ControlModifier);
    e.memo->undo();
    EXPECT_EQ(e.memo->Text(), "c"); // beyond the limit
    e.memo->redo();
    EXPECT_EQ(e.memo->Text(), "bc");
    EXPECT_TRUE(e.memo->CanUndo());

    // Collapse level 1: Full Collapse keeps the outer block open and folds the inner one.
    e.memo->SetText("begin\n  begin\n    select 1;\n  end;\nend;\n");
    e.memo->setFolding(QsciScintilla::BoxedTreeFoldStyle, 2);
    e.memo->SendScintilla(QsciScintillaBase::SCI_SETPROPERTY, "fold", "1");
    // Fold levels come from the lexer, so folding is switched on and the whole text styled before
    // FullCollapse looks for blocks.
    e.memo->SendScintilla(QsciScintillaBase::SCI_COLOURISE, 0UL, -1L);
    MemoCommands::FullCollapse(e.memo);
    const auto expanded = [&](int line) {
        return e.memo->SendScintilla(QsciScintillaBase::SCI_GETFOLDEXPANDED, static_cast<unsigned long>(line)) != 0;
    };
    EXPECT_TRUE(expanded(0));
    EXPECT_FALSE(expanded(1));
}
