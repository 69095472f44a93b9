// The code editor (kinds, highlighting and completion from the word lists, text coding,
// commands, bookmarks) and the find, replace and print preview commands on the focused editor.
#include "editor/FormEditorEX.h"
#include "app/Formppal.h"
#include "editor/FindReplaceDialogs.h"
#include "editor/FormSQLEditor.h"
#include "editor/FrameecSQL.h"
#include "editor/MemoCommands.h"
#include "session/ErrorReport.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>
#include <Qsci/qscilexerhtml.h>
#include <Qsci/qscilexerjava.h>
#include "DocumentTestFiles.h"
#include "MainWindowTest.h"

#include <gtest/gtest.h>

namespace {

// Adds recorders for the search messages and replace questions to the main window fixture, so that
// searching never stops at a dialog. A test queues its answers in replies and afterwards compares
// what was collected.
class CodeEditorTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        w.MemoSearch()->ShowMessage = [this](const QString& m) { messages << m; };
        // Answers are used in the order queued. An empty queue gives -1, which stops the
        // replacing, so a test that queued too few still ends.
        w.MemoSearch()->AskReplace = [this](const QString& q) {
            questions << q;
            return replies.isEmpty() ? -1 : replies.takeFirst();
        };
    }
    // Writes the bytes unchanged and opens the file through CheckParam. The result is null if the
    // active document is not a code editor, so callers assert it first.
    TformEditorEX* open(const QString& name, const QByteArray& bytes)
    {
        writeFile(dir.filePath(name), bytes);
        w.CheckParam(dir.filePath(name));
        return qobject_cast<TformEditorEX*>(w.ActiveDocument());
    }
    // Returns the style of the first character of the word's first occurrence, or -1 if the text
    // does not contain it. The search is case sensitive, so "ResultSet" and "resultSet" are found
    // at different places.
    static int styleAt(TSynMemo* memo, const QString& word)
    {
        // Scintilla styles text lazily, as it is painted. Colouring from 0 to the end (-1) first
        // makes the style valid even for lines that were never on the screen.
        memo->SendScintilla(QsciScintillaBase::SCI_COLOURISE, 0UL, -1L);
        // The index counts characters while Scintilla expects a byte position. The two agree as
        // long as the text before the word is plain ASCII, as in these tests.
        const qsizetype at = memo->Text().indexOf(word);
        return at < 0 ? -1 : int(memo->SendScintilla(QsciScintillaBase::SCI_GETSTYLEAT, static_cast<unsigned long>(at)));
    }
    // Walks one menu level for each part of the path: "Sort lines>&Ascending" finds "Sort lines",
    // enters its submenu and returns "&Ascending". The texts are compared exactly, ampersands
    // included, and nullptr means that the last part was not found.
    static QAction* menuAction(QMenu* menu, const QString& path)
    {
        QMenu* in = menu;
        const QStringList parts = path.split('>');
        for (int i = 0; i < parts.size(); ++i)
            for (QAction* a : in->actions())
                if (a->text() == parts[i]) {
                    if (i + 1 == parts.size())
                        return a;
                    in = a->menu();
                    break;
                }
        return nullptr;
    }

    QStringList messages;
    // Answers for the replace question: 1 replaces the occurrence, 0 skips it, 2 replaces it and
    // all that follow, -1 stops.
    QList<int> replies;
};

} // namespace

TEST_F(CodeEditorTest, KindsChooseHighlightingListsAndSaveFilter)
{
    struct Case {
        const char* file;
        const char* lexer;
        const char* language;
        const char* ext;
        bool words;
    };
    // "a.HTML" shows that the case of the extension does not matter. "f.txt" has no kind: it gets
    // the PHP highlighter and the "php" extension, but no language text and no completion words.
    const Case cases[] = {
        {"a.HTML", "HTML with scripts", "Language : html", "html", true},
        {"b.htm", "HTML with scripts", "Language : html", "html", true},
        {"c.java", "Java Builder", "Language : java", "java", true},
        {"d.xml", "XML documents", "Language : xml", "xml", true},
        {"e.php", "PHP", "Language : php", "php", true},
        {"f.txt", "PHP", "", "php", false},
    };
    for (const Case& c : cases) {
        TformEditorEX* doc = open(c.file, "text\n");
        ASSERT_NE(doc, nullptr) << c.file;
        EXPECT_STREQ(doc->SyntaxMemo->lexer()->language(), c.lexer) << c.file;
        EXPECT_EQ(doc->StatusText(2), c.language) << c.file;
        EXPECT_EQ(doc->StatusText(3), dir.filePath(c.file));
        EXPECT_EQ(doc->windowTitle(), dir.filePath(c.file));
        QString filter;
        EXPECT_EQ(doc->getDefaultExt(filter), c.ext) << c.file;
        // Compares two truth values: the list must be empty exactly where words is false, which is
        // the case only for "f.txt".
        EXPECT_EQ(doc->CompletionItems().isEmpty(), !c.words) << c.file;
        EXPECT_FALSE(doc->SyntaxMemo->Modified()) << c.file;
    }
    // "PHP editor": no kind, no file, no words, the default highlighting.
    w.Action("actShowPHPEditor")->trigger();
    auto* bare = qobject_cast<TformEditorEX*>(w.ActiveDocument());
    ASSERT_NE(bare, nullptr);
    EXPECT_EQ(bare->windowTitle(), "Code editor");
    EXPECT_STREQ(bare->SyntaxMemo->lexer()->language(), "PHP");
    EXPECT_TRUE(bare->CompletionItems().isEmpty());
    EXPECT_EQ(bare->StatusText(0), "  0: 0");
    EXPECT_EQ(bare->StatusText(1), "Insert");
}

// Words of the lists are coloured: Java classes and PHP functions the highlighters do not know.
TEST_F(CodeEditorTest, WordListsColourKeywords)
{
    TformEditorEX* java = open("A.java", "ResultSet rs = null;\nint resultSet;\n");
    ASSERT_NE(java, nullptr);
    EXPECT_EQ(styleAt(java->SyntaxMemo, "ResultSet"), QsciLexerJava::KeywordSet2);
    // The word lists are case sensitive: "ResultSet" is in the Java list, while the variable
    // "resultSet" stays an ordinary identifier.
    EXPECT_EQ(styleAt(java->SyntaxMemo, "resultSet"), QsciLexerJava::Identifier);
    EXPECT_EQ(styleAt(java->SyntaxMemo, "null"), QsciLexerJava::Keyword);

    TformEditorEX* php = open("p.php", "<html><?php $r = mysqli_query($c, 'x'); my_func(); ?></html>\n");
    ASSERT_NE(php, nullptr);
    EXPECT_EQ(styleAt(php->SyntaxMemo, "mysqli_query"), QsciLexerHTML::PHPKeyword);
    // A function missing from the list keeps the default PHP style, so the colour of mysqli_query
    // comes from its entry and not from being called.
    EXPECT_EQ(styleAt(php->SyntaxMemo, "my_func"), QsciLexerHTML::PHPDefault);
    // The first "html" in the text is the one in the opening tag, so this also checks that the
    // markup around the PHP part keeps its own colours.
    EXPECT_EQ(styleAt(php->SyntaxMemo, "html"), QsciLexerHTML::Tag);
}

TEST_F(CodeEditorTest, CompletionShowsTheDisplayListAndInsertsTheWord)
{
    TformEditorEX* doc = open("page.html", "");
    ASSERT_NE(doc, nullptr);
    TSynMemo* memo = doc->SyntaxMemo;
    memo->SetText("<tabl");
    memo->setCursorPosition(0, 5);
    doc->ShowCompletion();
    QTreeWidget* list = doc->AutoCompletePopup->List();
    // Other words may start with "tabl" too, so only a minimum is required. The current item is
    // the one that Complete() inserts.
    ASSERT_GE(list->topLevelItemCount(), 1);
    EXPECT_EQ(list->currentItem()->text(0), "table");
    EXPECT_EQ(list->currentItem()->text(1), "tag: table");
    doc->AutoCompletePopup->Complete();
    // The typed part is replaced, not added to: "tabl" becomes "table", and the "<" before it
    // stays.
    EXPECT_EQ(memo->Text(), "<table");

    // An attribute goes in with its empty value, the caret between the quotes.
    memo->SetText("<a hre");
    memo->setCursorPosition(0, 6);
    doc->ShowCompletion();
    ASSERT_EQ(list->topLevelItemCount(), 1);
    doc->AutoCompletePopup->Complete();
    EXPECT_EQ(memo->Text(), "<a href=\"\"");
    int line = 0, index = 0;
    memo->getCursorPosition(&line, &index);
    // In <a href="" the quotes stand at columns 8 and 9, so a caret at column 9 lies between them,
    // ready for the value.
    EXPECT_EQ(index, 9);
}

TEST_F(CodeEditorTest, TextCodingOnOpenAndSave)
{
    // UTF-8 with a byte-order mark: unmodified, and saved byte for byte.
    const QByteArray utf8 = "\xEF\xBB\xBF<p>\xE2\x82\xAC</p>\r\n";
    TformEditorEX* a = open("bom.html", utf8);
    ASSERT_NE(a, nullptr);
    EXPECT_FALSE(a->SyntaxMemo->Modified());
    w.Action("actSave")->trigger();
    EXPECT_EQ(readFile(dir.filePath("bom.html")), utf8);

    // A file coded otherwise than the setting (the connection's "Unicode"): modified at once,
    // so closing it asks, and saving writes it the setting's way.
    w.edEncoding = "Unicode";
    TformEditorEX* b = open("wide.xml", "<a/>");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->SyntaxMemo->Text(), "<a/>");
    EXPECT_TRUE(b->SyntaxMemo->Modified());
    // With -1 the question is cancelled: close() returns false and the document stays open, still
    // modified. Then 1 answers yes, which saves and closes.
    answer = -1;
    EXPECT_FALSE(b->parentWidget()->close());
    EXPECT_EQ(questions.last(), "Save editor to '" + dir.filePath("wide.xml") + "'?");
    answer = 1;
    EXPECT_TRUE(b->parentWidget()->close());
    // The file now starts with the two-byte UTF-16 little-endian mark, followed by 4 characters of
    // two bytes each, 10 bytes in all. The length is given explicitly because the text contains
    // zero bytes.
    EXPECT_EQ(readFile(dir.filePath("wide.xml")), QByteArray("\xFF\xFE<\0a\0/\0>\0", 10));

    // The file it wrote opens again, unmodified, and saves byte for byte.
    w.CheckParam(dir.filePath("wide.xml"));
    // The file was opened through CheckParam directly, since open() would first overwrite it with
    // new bytes and so lose what the save wrote.
    auto* c = qobject_cast<TformEditorEX*>(w.ActiveDocument());
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(errors.texts().isEmpty()) << errors.texts().join('\n').toStdString();
    EXPECT_EQ(c->SyntaxMemo->Text(), "<a/>");
    // edEncoding is still "Unicode" and now agrees with the file's own coding, so unlike the first
    // opening there is nothing to convert.
    EXPECT_FALSE(c->SyntaxMemo->Modified());
    w.Action("actSave")->trigger();
    EXPECT_EQ(readFile(dir.filePath("wide.xml")), QByteArray("\xFF\xFE<\0a\0/\0>\0", 10));
}

TEST_F(CodeEditorTest, SearchAgainAndPreviousOnTheFocusedEditor)
{
    TformSQLEditor* sql = w.NewSQLEditor("select a from t;\nSELECT b from u;\n");
    ASSERT_NE(sql, nullptr);
    TSynMemo* memo = sql->fraecSQL->SynecSQL;
    memo->setFocus();
    w.EnableEditMenu(); // what the editor's focus does when the window is active
    memo->setCursorPosition(0, 0);
    TMemoSearch* s = w.MemoSearch();
    s->SearchText = "select";
    // Empty options ignore case, which is why "select" also finds "SELECT" on the second line.
    s->Options = {};
    ASSERT_TRUE(s->FindFirst(memo));
    int l1 = 0, i1 = 0, l2 = 0, i2 = 0;
    memo->getSelection(&l1, &i1, &l2, &i2);
    EXPECT_EQ(l1, 0);
    w.Action("actSearchAgain")->trigger();
    memo->getSelection(&l1, &i1, &l2, &i2);
    EXPECT_EQ(l1, 1);
    EXPECT_EQ(memo->selectedText(), "SELECT");
    // There is no third match and the search does not start over at the top. It reports the text
    // once, and the selection on the second line remains the starting point for searching
    // backwards.
    w.Action("actSearchAgain")->trigger();
    EXPECT_EQ(messages, QStringList{"Search string 'select' not found."});
    w.Action("actSearchPrevius")->trigger();
    memo->getSelection(&l1, &i1, &l2, &i2);
    EXPECT_EQ(l1, 0);

    // Case sensitive from the caret: the second line only.
    s->Options.CaseSensitive = true;
    s->SearchText = "SELECT";
    memo->setCursorPosition(0, 0);
    ASSERT_TRUE(s->FindFirst(memo));
    memo->getSelection(&l1, &i1, &l2, &i2);
    EXPECT_EQ(l1, 1);
}

TEST_F(CodeEditorTest, ReplaceAsksEachTimeAndUndoesInOneStep)
{
    TformEditorEX* doc = open("r.php", "a1 a2 a3 a4\n");
    ASSERT_NE(doc, nullptr);
    TSynMemo* memo = doc->SyntaxMemo;
    TMemoSearch* s = w.MemoSearch();
    s->SearchText = "a(\\d)";
    s->ReplaceText = "b\\1";
    s->Options = {};
    s->Options.RegularExpression = true;
    s->Options.EntireScope = true;
    // Traced over a1 a2 a3 a4: replace a1, skip a2, replace a3, stop at a4. That makes four
    // questions and two replacements.
    replies = {1, 0, 1, -1};
    EXPECT_EQ(s->Replace(memo, true), 2);
    EXPECT_EQ(memo->Text(), "b1 a2 b3 a4\n");
    EXPECT_EQ(questions.size(), 4);
    EXPECT_EQ(questions.first(), "Replace this occurrence of 'a(\\d)'?");
    // A single undo must bring back both replacements, so Replace has to group all its changes
    // into one undo action.
    memo->undo();
    EXPECT_EQ(memo->Text(), "a1 a2 a3 a4\n");
    // a1 is skipped, then 2 at a2 replaces it together with a3 and a4 without further questions,
    // which gives 3.
    replies = {0, 2};
    EXPECT_EQ(s->Replace(memo, true), 3);
    EXPECT_EQ(memo->Text(), "a1 b2 b3 b4\n");

    // Within the selection only, without asking.
    memo->SetText("x x x x");
    // Columns 2 to 5 cover the second and third x. The first replacement moves the third x from
    // column 4 to 5, the old end of the selection, so the limit has to move along with the text
    // for both to be replaced.
    memo->setSelection(0, 2, 0, 5);
    s->SearchText = "x";
    s->ReplaceText = "yy";
    s->Options = {};
    s->Options.SelectedOnly = true;
    // Prompting is on in freshly reset options, as the questions counted above show, so it has to
    // be switched off here.
    s->Options.Prompt = false;
    EXPECT_EQ(s->Replace(memo, true), 2);
    EXPECT_EQ(memo->Text(), "x yy yy x");
    s->SearchText = "zz";
    EXPECT_EQ(s->Replace(memo, true), 0);
    EXPECT_EQ(messages.last(), "Search string 'zz' not found.");
}

// The Replace command's dialog, filled and confirmed as a user does.
TEST_F(CodeEditorTest, ReplaceDialogFromTheMenuCommand)
{
    TformSQLEditor* sql = w.NewSQLEditor("select a from t; -- fromage\nselect b from u;\n");
    ASSERT_NE(sql, nullptr);
    TSynMemo* memo = sql->fraecSQL->SynecSQL;
    memo->setFocus();
    w.EnableEditMenu();
    QString caption;
    // The dialog is modal and blocks the trigger below, so the steps that fill and confirm it are
    // queued first and run inside its event loop.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<TSearchDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        caption = dialog->windowTitle();
        EXPECT_EQ(dialog->objectName(), "SyntReplaceDialog");
        dialog->cbSearchText->setEditText("from");
        dialog->cbReplaceText->setEditText("FROM");
        dialog->cbWholeWords->setChecked(true);
        dialog->cbPrompt->setChecked(false);
        dialog->btnReplaceAll->click();
    });
    w.Action("actSearchReplace")->trigger();
    EXPECT_EQ(caption, "Replace");
    // With whole words on, the "from" inside "fromage" is left alone, while the word itself is
    // replaced on both lines.
    EXPECT_EQ(memo->Text(), "select a FROM t; -- fromage\nselect b FROM u;\n");
    EXPECT_EQ(w.MemoSearch()->ReplaceHistory.value(0), "FROM");

    // The find dialog starts from the selected word.
    memo->setSelection(0, 0, 0, 6);
    QString proposed;
    // Queued before the command for the same reason as above. reject() closes the dialog without
    // starting a search.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<TSearchDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        proposed = dialog->cbSearchText->currentText();
        dialog->reject();
    });
    w.Action("actFind")->trigger();
    EXPECT_EQ(proposed, "select");
}

TEST_F(CodeEditorTest, PrintPreviewOfTheFocusedEditor)
{
    // 150 lines are meant to be too many for one page, so that the preview has to break them.
    TformEditorEX* doc = open("long.java", QByteArray("class A {}\n").repeated(150));
    ASSERT_NE(doc, nullptr);
    doc->SyntaxMemo->setFocus();
    int pages = 0;
    QString title;
    QTimer::singleShot(0, [&] {
        auto* preview = qobject_cast<QPrintPreviewDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(preview, nullptr);
        title = preview->windowTitle();
        auto* widget = preview->findChild<QPrintPreviewWidget*>();
        ASSERT_NE(widget, nullptr);
        // The pages are counted only after an explicit update, which makes the preview lay out the
        // document at once instead of at some later moment.
        widget->updatePreview();
        pages = widget->pageCount();
        preview->reject();
    });
    w.Action("actReportDesigner")->setEnabled(true); // as while connected
    w.Action("actReportDesigner")->trigger();
    EXPECT_EQ(title, "Print preview - " + dir.filePath("long.java"));
    // The exact number of pages depends on the printer's paper and on the fonts, so only more than
    // one page is required.
    EXPECT_GE(pages, 2);
}

TEST_F(CodeEditorTest, PopupCommandsAndBookmarks)
{
    TformEditorEX* doc = open("m.php", "b();\na();\n");
    ASSERT_NE(doc, nullptr);
    TSynMemo* memo = doc->SyntaxMemo;
    memo->setFocus();
    // The selection ends at the start of the empty last line. This takes in both statements
    // completely and adds no comment sign to the line after them.
    memo->setSelection(0, 0, 2, 0);
    // The caller owns the menu that CreatePopupMenu() returns, hence the unique_ptr.
    std::unique_ptr<QMenu> menu(doc->CreatePopupMenu());
    ASSERT_NE(menuAction(menu.get(), "Comment Lines"), nullptr);
    menuAction(menu.get(), "Comment Lines")->trigger();
    EXPECT_EQ(memo->Text(), "//b();\n//a();\n");
    memo->setSelection(0, 0, 2, 0);
    menuAction(menu.get(), "Sort lines>&Ascending")->trigger();
    EXPECT_EQ(memo->Text(), "//a();\n//b();\n");
    // The main window's copy and find commands are in the menu too.
    EXPECT_EQ(menuAction(menu.get(), "&Copy"), w.Action("EditCopy"));
    // The pointers are compared, not the texts: the menu holds the main window's own action, so
    // its enabled state and its handler are the same in both places.
    EXPECT_EQ(menuAction(menu.get(), "Find"), w.Action("actFind"));

    // The Edit menu's editor commands act on the focused memo.
    memo->SetText("b\nc\na");
    memo->selectAll();
    w.Action("ecSortDescending1")->trigger();
    EXPECT_EQ(memo->Text(), "c\nb\na");

    // Toggle(3) sets bookmark 3 on the caret's line. The caret is moved away afterwards, so that
    // going to the bookmark has a visible effect.
    memo->setCursorPosition(1, 0);
    doc->Bookmarks->Toggle(3);
    EXPECT_EQ(doc->Bookmarks->Image(3), 11);
    EXPECT_EQ(doc->Bookmarks->Hint(3), "Bookmark 3");
    memo->setCursorPosition(0, 0);
    // The menu reflects the bookmarks at the time it is created, so a new one is built now that
    // bookmark 3 is set.
    std::unique_ptr<QMenu> again(doc->CreatePopupMenu());
    QAction* go = menuAction(again.get(), "Goto bookmark>Bookmark 3");
    ASSERT_NE(go, nullptr);
    // A bookmark that is not set is still listed in the submenu, but disabled.
    EXPECT_FALSE(menuAction(again.get(), "Goto bookmark>Bookmark 4")->isEnabled());
    go->trigger();
    int line = 0, index = 0;
    memo->getCursorPosition(&line, &index);
    EXPECT_EQ(line, 1);
    menuAction(again.get(), "Clear bookmarks")->trigger();
    // -1 means that the bookmark is on no line.
    EXPECT_EQ(doc->Bookmarks->Line(3), -1);
}
