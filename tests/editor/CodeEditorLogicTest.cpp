// What the code editor and the find and replace dialogs decide without a display: the kind
// table, the shipped word lists, the highlighted words, the text coding of files, the matches
// and replacements of a search, and the text rules of the editor commands.
#include "editor/CodeEditorKinds.h"
#include "editor/FindReplace.h"
#include "editor/MemoCommands.h"
#include "platform/AppPaths.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Points TESSALY_SHARE_DIR at another directory for the lifetime of the object and puts the former
// value back at the end of the scope, even when an ASSERT leaves the test early.
struct ShareDir {
    // The member initializer saves the old value before the constructor body overwrites the
    // variable; the destructor depends on that order.
    explicit ShareDir(const QString& path) : old(qgetenv("TESSALY_SHARE_DIR")) { qputenv("TESSALY_SHARE_DIR", path.toUtf8()); }
    ~ShareDir()
    {
        // qgetenv returns an empty array for an unset variable as well as for an empty one, so
        // both cases end up unset.
        if (old.isEmpty())
            qunsetenv("TESSALY_SHARE_DIR");
        else
            qputenv("TESSALY_SHARE_DIR", old);
    }
    QByteArray old;
};

// Creates missing parent directories and replaces any existing content. The file is closed when f
// goes out of scope, so the bytes are on disk before the caller reads them. ASSERT_TRUE returns
// from this helper only, and the calling test carries on.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

} // namespace

TEST(CodeEditorKinds, KindTable)
{
    const QString other = "PHP files (*.php)|*.php|Java files (*.java)|*.java|HTML files (*.html)|*.html|XML files (*.xml)|*.xml";
    struct Case {
        const char* type;
        TCodeLexer lexer;
        const char* language;
        QString filter;
        const char* ext;
    };
    // The type is compared without regard to case (".JAVA"), and ".htm" shares the HTML entry. An
    // unknown or empty type still gets the PHP lexer and extension, but no language text, and its
    // filter offers the four kinds as separate choices.
    const Case cases[] = {
        {".php", TCodeLexer::PHP, "Language : php", "PHP files (*.php)|*.php", "php"},
        {".JAVA", TCodeLexer::Java, "Language : java", "Java files (*.java)|*.java", "java"},
        {".HTML", TCodeLexer::HTML, "Language : html", "HTML files (*.html)|*.html", "html"},
        {".htm", TCodeLexer::HTML, "Language : html", "HTML files (*.html)|*.html", "html"},
        {".xml", TCodeLexer::XML, "Language : xml", "XML files (*.xml)|*.xml", "xml"},
        {".txt", TCodeLexer::PHP, "", other, "php"},
        {"", TCodeLexer::PHP, "", other, "php"},
    };
    for (const Case& c : cases) {
        const TCodeFileKind k = CodeEditorKinds::KindOf(c.type);
        EXPECT_EQ(k.Lexer, c.lexer) << c.type;
        EXPECT_EQ(CodeEditorKinds::LanguageText(k), c.language) << c.type;
        EXPECT_EQ(k.Filter, c.filter) << c.type;
        EXPECT_EQ(k.DefaultExt, c.ext) << c.type;
    }
    // An unknown kind has no items file even though it borrows the PHP lexer, so no PHP words are
    // offered for plain text.
    EXPECT_TRUE(CodeEditorKinds::ItemsFile(CodeEditorKinds::KindOf(".txt")).isEmpty());
    EXPECT_TRUE(CodeEditorKinds::ItemsFile(CodeEditorKinds::KindOf(".htm")).endsWith("wordlists/htmlautocomplete.txt"));
}

// The shipped lists: both files of a language, paired line by line, every entry with a category.
TEST(CodeEditorKinds, ShippedWordListsArePaired)
{
    const QStringList known{"tag", "attribute", "entity", "keyword", "function", "constant", "variable",
                            "class", "method", "declaration", "dtd", "element"};
    for (const char* type : {".php", ".java", ".html", ".xml"}) {
        const TCodeFileKind k = CodeEditorKinds::KindOf(type);
        // The items file holds the text to insert and the display file the shown text with its
        // description. They are matched by line position alone, so one extra line in either would
        // shift every later pair.
        QFile items(CodeEditorKinds::ItemsFile(k)), display(CodeEditorKinds::DisplayFile(k));
        ASSERT_TRUE(items.open(QIODevice::ReadOnly)) << type;
        ASSERT_TRUE(display.open(QIODevice::ReadOnly)) << type;
        const QStringList a = QString::fromUtf8(items.readAll()).split('\n', Qt::SkipEmptyParts);
        const QStringList b = QString::fromUtf8(display.readAll()).split('\n', Qt::SkipEmptyParts);
        EXPECT_EQ(a.size(), b.size()) << type;
        const QList<TCompletionItem> words = CodeEditorKinds::LoadWords(k);
        // Comparing with the raw line count shows that LoadWords drops no line and adds none.
        EXPECT_EQ(words.size(), a.size()) << type;
        for (const TCompletionItem& w : words)
            EXPECT_TRUE(known.contains(CodeEditorKinds::Category(w))) << type << " " << w.Display.toStdString();
    }
    // An inserted word and its shown text stay on one line number.
    const QList<TCompletionItem> php = CodeEditorKinds::LoadWords(CodeEditorKinds::KindOf(".php"));
    // The search goes by the shown word, because the inserted text carries the parentheses:
    // "strlen" is shown, "strlen()" is inserted.
    auto it = std::find_if(php.begin(), php.end(), [](const TCompletionItem& i) { return i.Display == "strlen"; });
    ASSERT_NE(it, php.end());
    EXPECT_EQ(it->Text, "strlen()");
    EXPECT_EQ(it->Detail, "function: length of a string");
}

TEST(CodeEditorKinds, AMissingListGivesNoWords)
{
    QTemporaryDir share;
    // Declared after share, so the variable is restored before the directory it names is removed.
    const ShareDir env(share.path());
    const TCodeFileKind html = CodeEditorKinds::KindOf(".html");
    writeFile(share.filePath("wordlists/htmlautocomplete.txt"), "div\nspan\n");
    // Only the items file exists at this point. Without its partner the words cannot be paired,
    // and the result is an empty list, not words lacking a description.
    EXPECT_TRUE(CodeEditorKinds::LoadWords(html).isEmpty());
    writeFile(share.filePath("wordlists/htmldisplay.txt"), "div\ttag: block\nspan\ttag: inline\n");
    // The same kind object now yields words, so the earlier empty result was not kept. Each
    // display line is split at the tab: "span" is shown and "tag: inline" becomes the detail.
    const QList<TCompletionItem> words = CodeEditorKinds::LoadWords(html);
    ASSERT_EQ(words.size(), 2);
    EXPECT_EQ(words[1].Text, "span");
    EXPECT_EQ(words[1].Detail, "tag: inline");
    EXPECT_TRUE(CodeEditorKinds::LoadWords(CodeEditorKinds::KindOf(".txt")).isEmpty());
}

TEST(CodeEditorKinds, HighlightWordsAndCaretSteps)
{
    // The category is the part of the detail before the colon, so "function: length" belongs to
    // "function". The entries cover a case variant, words with special characters and inserted
    // texts that differ from the shown ones.
    const QList<TCompletionItem> items{
        {"strlen()", "strlen", "function: length", -1},     {"echo", "echo", "keyword: output", -1},
        {"ECHO", "ECHO", "keyword: again", -1},             {"$_GET", "$_GET", "variable: query", -1},
        {"nbsp;", "&nbsp;", "entity: space", -1},           {"http-equiv=\"\"", "http-equiv", "attribute: x", -1},
        {"xsl:if", "xsl:if", "element: condition", -1},
    };
    // With the last argument true, words that differ only in case count as one and the first wins,
    // so "ECHO" drops out after "echo"; with false both stay. The shown word is used, hence
    // "strlen" without parentheses. "&nbsp;" is left out although its category is requested, while
    // "-" and ":" inside a word are accepted.
    EXPECT_EQ(CodeEditorKinds::HighlightWords(items, {"function", "keyword"}, true), "strlen echo");
    EXPECT_EQ(CodeEditorKinds::HighlightWords(items, {"keyword"}, false), "echo ECHO");
    EXPECT_EQ(CodeEditorKinds::HighlightWords(items, {"entity", "attribute", "element"}, false), "http-equiv xsl:if");

    // The result is how many characters the caret moves left after an insertion. One step puts it
    // between the quotes of href="", and four steps over " -->" or " ]]>" put it between the two
    // blanks. Text without such a gap gives 0.
    EXPECT_EQ(CodeEditorKinds::CaretStepBack("href=\"\""), 1);
    EXPECT_EQ(CodeEditorKinds::CaretStepBack("<!--  -->"), 4);
    EXPECT_EQ(CodeEditorKinds::CaretStepBack("<![CDATA[  ]]>"), 4);
    EXPECT_EQ(CodeEditorKinds::CaretStepBack("table"), 0);
}

TEST(CodeEditorKinds, TextCoding)
{
    // As the cases show, encoding 1 is UTF-16 little endian, 2 is UTF-16 big endian, 3 is UTF-8
    // and 0 stands for unmarked text. Line break 1 is CR LF, 2 is LF, 3 is CR and 0 means that
    // none was found.
    struct Case {
        QByteArray bytes;
        int settingEncoding, encoding, lineBreak;
        bool bom;
    };
    // The first line break decides: "a\r\nb\n" gives 1 and "a\nb\r\n" gives 2. A byte order mark
    // overrides the setting. The UTF-16 samples pass their length of 8 because they contain zero
    // bytes, at which a plain C string would end. The literals are split after the mark so that
    // the following "a" is not read as another hex digit.
    const Case cases[] = {
        {"a\r\nb\n", 0, 0, 1, false},
        {"a\nb\r\n", 0, 0, 2, false},
        {"a\rb", 3, 3, 3, false},
        {"ab", 0, 0, 0, false},
        {"ab", 1, 0, 0, false}, // no mark: not UTF-16 whatever the setting
        {"\xEF\xBB\xBF" "a\nb", 0, 3, 2, true},
        {QByteArray("\xFF\xFE" "a\0\r\0\n\0", 8), 0, 1, 1, true},
        {QByteArray("\xFE\xFF\0a\0\r\0\n", 8), 0, 2, 1, true},
        {QByteArray("\xFF\xFE" "a\0\r\0b\0", 8), 0, 1, 3, true},
    };
    for (const Case& c : cases) {
        const TCodeTextCoding t = TCodeTextCoding::Detect(c.bytes, c.settingEncoding);
        EXPECT_EQ(t.Encoding, c.encoding) << c.bytes.toHex().toStdString();
        EXPECT_EQ(t.LineBreak, c.lineBreak) << c.bytes.toHex().toStdString();
        EXPECT_EQ(t.Bom, c.bom) << c.bytes.toHex().toStdString();
    }
    // "ANSI" with the default charset writes UTF-8; with a code page it does not.
    EXPECT_TRUE(TCodeTextCoding::SameEncoding(0, 3, 1));
    EXPECT_FALSE(TCodeTextCoding::SameEncoding(0, 3, 204));
    EXPECT_FALSE(TCodeTextCoding::SameEncoding(0, 1, 1));
    // Equal numbers are the same encoding under any charset, including 204, which told 0 and 3
    // apart above.
    EXPECT_TRUE(TCodeTextCoding::SameEncoding(2, 2, 204));
}

TEST(FindReplace, Matches)
{
    // The expected numbers are offsets into this text: "Select" starts at 0, "FROM" at 12,
    // "select_all" at 20, "SELECT" at 32, "x" at 39, "from" at 41 and the last "select" at 46.
    // Changing the text means recounting them.
    const QString text = "Select a, b FROM t; select_all; SELECT x from select";
    struct Case {
        const char* pattern;
        TSearchOptions o;
        qsizetype from;
        qsizetype start, length;
    };
    TSearchOptions plain, cs, words, back, re, reWords;
    cs.CaseSensitive = true;
    words.WholeWords = true;
    back.Backward = true;
    re.RegularExpression = true;
    reWords.RegularExpression = reWords.WholeWords = true;
    // Searches ignore case unless told otherwise and do not wrap round: "from" sought from 50
    // finds nothing. Backward, a match must end by the starting offset, so from 5 even "Select",
    // which ends at 6, is out. With whole words, "se[a-z]+" cannot stop before the underscore of
    // "select_all" and moves on to 32.
    const Case cases[] = {
        {"select", plain, 0, 0, 6},
        {"select", plain, 1, 20, 6},       // inside "select_all"
        {"select", words, 1, 32, 6},       // skips "select_all"
        {"SELECT", cs, 0, 32, 6},
        {"select", back, 31, 20, 6},       // the last match ending before 31
        {"select", back, 5, -1, 0},
        {"s[a-z]+t", re, 0, 0, 6},
        {"se\\w+", reWords, 10, 20, 10}, // "select_all" is one word
        {"se[a-z]+", reWords, 10, 32, 6},
        {"from", words, 50, -1, 0},
        {"x*", re, 0, 39, 1},              // empty matches are skipped
    };
    for (const Case& c : cases) {
        const TSearchMatch m = TFindReplace(c.pattern, c.o).Find(text, c.from);
        EXPECT_EQ(m.Start, c.start) << c.pattern << " from " << c.from;
        // Start is -1 when nothing was found, and the length is then left unchecked.
        if (c.start >= 0) {
            EXPECT_EQ(m.Length, c.length) << c.pattern;
        }
    }
    // A scope keeps matches inside it.
    EXPECT_EQ(TFindReplace("select", plain).FindAll(text, 5, 40).size(), 2);
    // The whole match has to fit into the scope. From 5 to 40 the hits at 20 and 32 count, while
    // the one at 0 begins too early; with the end at 25 the hit at 20 no longer fits.
    EXPECT_EQ(TFindReplace("select", plain).Find(text, 0, 5, 25).Start, -1); // "select" of select_all ends at 26
    EXPECT_EQ(TFindReplace("from", plain).Find(text, 0, 5, 25).Start, 12);
}

TEST(FindReplace, ReplacementsAndProblems)
{
    TSearchOptions re;
    re.RegularExpression = true;
    int count = 0;
    // "$2" and "\1" both insert a group, and an escaped backslash gives a single one. So "a=1"
    // becomes "1:a\" and "bb=22" becomes "22:bb\"; "c=x" has no digits and stays.
    EXPECT_EQ(TFindReplace("(\\w+)=(\\d+)", re).ReplaceAll("a=1, bb=22; c=x", "$2:\\1\\\\", &count),
              "1:a\\, 22:bb\\; c=x");
    EXPECT_EQ(count, 2);
    TSearchOptions words;
    words.WholeWords = true;
    EXPECT_EQ(TFindReplace("id", words).ReplaceAll("id, pid, id_x, (id)", "key", &count), "key, pid, id_x, (key)");
    // Each call sets count to its own number of replacements; a running total would be 4 here.
    EXPECT_EQ(count, 2);
    // The replacement text is taken as typed without a regular expression.
    EXPECT_EQ(TFindReplace("a.b", {}).ReplaceAll("a.b axb A.B", "$1\\0", &count), "$1\\0 axb $1\\0");
    // "A.B" counts too, since case is ignored by default, but "axb" does not, because the dot is
    // an ordinary character here.
    EXPECT_EQ(count, 2);
    // Only the scope changes.
    EXPECT_EQ(TFindReplace("x", {}).ReplaceAll("x x x x", "y", &count, 2, 5), "x y y x");

    // Problem returns an empty text when the pattern is usable. An unclosed group is a problem
    // only for a regular expression, and searching with such a pattern gives no matches instead of
    // failing.
    EXPECT_FALSE(TFindReplace("", {}).Problem().isEmpty());
    EXPECT_TRUE(TFindReplace("(a", re).Problem().startsWith("Invalid regular expression"));
    EXPECT_TRUE(TFindReplace("(a", {}).Problem().isEmpty());
    EXPECT_TRUE(TFindReplace("(a", re).FindAll("(a").isEmpty());

    // Editor positions are UTF-8 bytes.
    const QString text = QString::fromUtf8("a\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80z");
    // The characters take 1, 2, 3, 4 and 1 bytes in UTF-8, which gives the offsets 0, 1, 3, 6, 10
    // and 11. The fourth takes two QString positions, so the list goes from 3 straight to 5; 4
    // would fall inside a surrogate pair.
    EXPECT_EQ(TFindReplace::Utf8Offsets(text, {0, 1, 2, 3, 5, 6}), (QList<qint64>{0, 1, 3, 6, 10, 11}));
}

TEST(MemoText, LineRules)
{
    // Lines are ordered without regard to case first, and "B" comes before "b" only to settle the
    // tie. Descending order is the exact reverse, ties included.
    EXPECT_EQ(MemoText::SortLines({"b", "B", "a", "c"}, true), (QStringList{"a", "B", "b", "c"}));
    EXPECT_EQ(MemoText::SortLines({"b", "B", "a", "c"}, false), (QStringList{"c", "b", "B", "a"}));
    EXPECT_EQ(MemoText::ToggleCase(QString::fromUtf8("aB c\xc3\xa9")), QString::fromUtf8("Ab C\xc3\x89"));

    const QStringList code{"  echo 1;", "", "x();"};
    // When a line comment mark is given it is used and the block marks are ignored. The mark goes
    // after the indentation, and an empty line stays empty, so that uncommenting restores the text
    // exactly.
    const QStringList slashed = MemoText::CommentLines(code, "//", "<!--", "-->");
    EXPECT_EQ(slashed, (QStringList{"  //echo 1;", "", "//x();"}));
    EXPECT_EQ(MemoText::UncommentLines(slashed, "//", "<!--", "-->"), code);
    const QStringList markup{"<p>a</p>", "  <br/>"};
    // Without a line mark every line is wrapped in the block marks on its own, with one blank
    // inside each. Uncommenting has to remove these blanks as well.
    const QStringList wrapped = MemoText::CommentLines(markup, "", "<!--", "-->");
    EXPECT_EQ(wrapped, (QStringList{"<!-- <p>a</p> -->", "  <!-- <br/> -->"}));
    EXPECT_EQ(MemoText::UncommentLines(wrapped, "", "<!--", "-->"), markup);
    EXPECT_EQ(MemoText::UncommentLines({"plain"}, "//", "", ""), QStringList{"plain"});

    // Braces and backslashes are control characters in RTF and get escaped in the text, while in
    // the font name the braces are dropped. Font size is given in half points, so 10 becomes
    // \fs20, and a character outside ASCII is written as its decimal code with "?" as the
    // fallback.
    EXPECT_EQ(MemoText::ToRtf(QString::fromUtf8("a{b}\\\n\t\xc3\xa9"), "Mono{x}", 10),
              QByteArray("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fmodern Monox;}}\\f0\\fs20 a\\{b\\}\\\\\\par\n\\tab \\u233?}"));
}
