// The DDL lexer and parser base: symbols, comments, strings, numbers, positions and errors.
#include "sync/engine/FldData.h"
#include "sync/engine/Objs.h"
#include "sync/engine/TblData.h"
#include "sync/engine/parser/CustomSQLParser.h"
#include "sync/engine/parser/MySQLParser.h"

#include <gtest/gtest.h>

namespace {

/// Opens the scanner of the SQL base for the tests.
class Lexer : public TCustomSQLParser {
public:
    // The base gets no object model, because these tests read symbols and file no objects. The
    // accessors below open up its protected state.
    explicit Lexer(TDatabaseType type = dbMySQL)
        : TCustomSQLParser(nullptr)
    {
        fDatabaseType = type;
    }
    void Load(const QString& text) { LoadText(text); }
    // Load has to come first. A further call overwrites the kind, text and numbers that the
    // accessors return, so a test reads them before moving on.
    void Next() { NextSy(); }
    unsigned char Kind() const { return Sy; }
    QString Id() const { return Ident; }
    QString Str() const { return StrVal; }
    qint64 Int() const { return IntVal; }
    double Flt() const { return FloatVal; }
    QString LastComment() const { return Comment; }
};

// One symbol as scan records it. The text is filled for identifiers (kind 1) and quoted strings or
// names (kind 3) and stays empty for the other kinds.
struct Tok {
    unsigned char sy;
    QString text;
};

std::vector<Tok> scan(const QString& text)
{
    Lexer lx;
    lx.OnErrorMessage = [](QObject*, const QString&) {};
    lx.Load(text);
    std::vector<Tok> out;
    // Kind 0 marks the end of the text. The limit of 1000 symbols ends the loop even if the
    // scanner stops advancing, so such a failure shows up as a wrong symbol count and not as a
    // hang.
    for (int guard = 0; guard < 1000; ++guard) {
        lx.Next();
        if (lx.Kind() == 0)
            break;
        out.push_back({lx.Kind(), lx.Kind() == 3 ? lx.Str() : lx.Kind() == 1 ? lx.Id() : QString()});
    }
    return out;
}

} // namespace

TEST(ParserLexer, SymbolKinds)
{
    // Each text has to come out as exactly one symbol: "<=" is kind 20, not 18 followed by 14. A
    // backquoted name has the kind of a quoted string, 3, while a bare word is 1. A decimal point
    // makes a number kind 2; "1e5" has none and is kind 4 like "15".
    struct Case {
        const char* text;
        unsigned char sy;
    } cases[] = {
        {"1.5", 2}, {"15", 4}, {".5", 2}, {"1e5", 4}, {"<=", 20}, {"<>", 22}, {"!=", 22}, {"==", 23},
        {"||", 17}, {"`name`", 3}, {"'s'", 3}, {"=", 14}, {">=", 21}, {"<", 18}, {">", 19}, {"(", 5},
        {")", 6}, {",", 7}, {"-", 8}, {"+", 9}, {"*", 10}, {"/", 11}, {";", 12}, {".", 15}, {":", 16},
        {"[", 24}, {"]", 25}, {"@", 26}, {"\\", 27}, {"%", 28}, {"&", 29}, {"abc", 1},
        // Operators the servers print in view bodies and checks have kinds of their own.
        {"!", TCustomParser::syExclamation}, {"~", TCustomParser::syTilde},
        {"^", TCustomParser::syCaret}, {"|", TCustomParser::syBar},
    };
    for (const auto& c : cases) {
        auto toks = scan(QString::fromUtf8(c.text));
        ASSERT_EQ(toks.size(), 1u) << c.text;
        EXPECT_EQ(toks[0].sy, c.sy) << c.text;
    }
}

TEST(ParserLexer, NumbersKeepTheirText)
{
    Lexer lx;
    // Str gives a number as it was written, beside its value: "1.50" keeps the trailing zero that
    // the double 1.5 cannot show. The second number exceeds the largest qint64,
    // 9223372036854775807, so its Int is not checked.
    lx.Load(QStringLiteral("1.50 18446744073709551615 1e5 15"));
    lx.Next();
    EXPECT_EQ(lx.Kind(), 2);
    EXPECT_EQ(lx.Str(), QStringLiteral("1.50"));
    EXPECT_DOUBLE_EQ(lx.Flt(), 1.5);
    lx.Next();
    EXPECT_EQ(lx.Kind(), 4);
    EXPECT_EQ(lx.Str(), QStringLiteral("18446744073709551615")); // beyond 64 bits: the text counts
    lx.Next();
    EXPECT_EQ(lx.Str(), QStringLiteral("1e5"));
    lx.Next();
    EXPECT_EQ(lx.Int(), 15);
}

TEST(ParserLexer, StringsAndEscapes)
{
    // The C++ literal doubles its backslashes, so the scanner sees 'it\'s' and 'a\nb' with single
    // ones. Both ways of writing a quote inside a string, '' and \', must give the same text.
    auto toks = scan(QStringLiteral("'it''s' 'it\\'s' 'a\\nb' 'x\\%y\\_z' `a\\n``b` \"dq\" 'open"));
    ASSERT_EQ(toks.size(), 7u);
    EXPECT_EQ(toks[0].text, QStringLiteral("it's"));
    EXPECT_EQ(toks[1].text, QStringLiteral("it's"));
    EXPECT_EQ(toks[2].text, QStringLiteral("a\nb"));
    // The server keeps the backslash before % and _.
    EXPECT_EQ(toks[3].text, QStringLiteral("x\\%y\\_z"));
    // Backquoted names take no backslash escapes; a doubled backquote is one.
    EXPECT_EQ(toks[4].text, QStringLiteral("a\\n`b"));
    EXPECT_EQ(toks[5].text, QStringLiteral("dq"));
    // A string that never closes ends at the end of the text.
    EXPECT_EQ(toks[6].text, QStringLiteral("open"));
}

TEST(ParserLexer, CommentsAndBlanks)
{
    // "--" followed by a blank is a comment; "a--1" is a minus a minus one.
    auto toks = scan(QStringLiteral("a -- comment ; here\r\nb /* c ; */ d /*!40101 SET NAMES utf8 */ e a--1\x1A f"));
    std::vector<QString> names;
    for (const auto& t : toks)
        names.push_back(t.sy == 1 ? t.text : QString::number(t.sy));
    const std::vector<QString> expected = {"A", "B", "D", "E", "A", "8", "8", "4", "F"};
    EXPECT_EQ(names, expected);

    Lexer lx;
    lx.Load(QStringLiteral("/* body */ x"));
    lx.Next();
    EXPECT_EQ(lx.LastComment(), QStringLiteral(" body "));
}

TEST(ParserLexer, TerminatorOnlyOutsideQuotesAndComments)
{
    // Four of the five semicolons are hidden in a string, a backquoted name, a block comment and a
    // line comment. The line comment ends at the line break, so the last one counts as kind 12.
    auto toks = scan(QStringLiteral("'a;b' `c;d` /* ; */ -- ;\r\n ;"));
    ASSERT_EQ(toks.size(), 3u);
    EXPECT_EQ(toks[0].sy, 3);
    EXPECT_EQ(toks[1].sy, 3);
    EXPECT_EQ(toks[2].sy, 12);
}

TEST(ParserLexer, ErrorsNameLineAndColumn)
{
    TObjs objs;
    TMySQLParser p(&objs);
    p.SetScriptFileName(QStringLiteral("f.sql"));
    QStringList heard;
    p.OnErrorMessage = [&](QObject*, const QString& t) { heard << t; };
    p.ParseScript({QStringLiteral(""), QStringLiteral(""), QStringLiteral("    $;?")}, &objs);
    const auto& msgs = p.MsgManager()->Messages();
    ASSERT_GE(msgs.size(), 2);
    EXPECT_EQ(msgs[0]->Msg, QStringLiteral("Invalid char in source text: \"$\"."));
    EXPECT_EQ(msgs[0]->PosY, 3);
    EXPECT_EQ(msgs[0]->PosX, 5);
    EXPECT_EQ(msgs[0]->FileName, QStringLiteral("f.sql"));
    EXPECT_EQ(msgs[1]->Msg, QStringLiteral("Invalid char in source text: \"?\"."));
    EXPECT_EQ(msgs[1]->PosX, 7);
    // Only the first error of a parse reaches the listener.
    ASSERT_EQ(heard.size(), 1);
    // For this error the stored PosX is 5 while the listener's text says Pos:6; the test pins
    // both.
    EXPECT_TRUE(heard[0].endsWith(QStringLiteral("\r\nScript: f.sql Line:3 Pos:6\r\n"))) << heard[0].toStdString();
}

TEST(ParserLexer, EmptyAndCommentOnlyScripts)
{
    for (const char* text : {"", "   \r\n  ", "/* only */ -- a comment\r\n# another"}) {
        TObjs objs;
        TMySQLParser p(&objs);
        int statements = 0;
        p.OnAddStatement = [&](QObject*, const QString&, TStatType, const QString&, TDbObject, TDbOperation,
                               const QString&, TStatement*&) { ++statements; };
        // The split at "\n" leaves the "\r" at the end of a line, and an empty text becomes a list
        // with one empty line. None of these may cause a message or a statement event.
        p.ParseScript(QString::fromUtf8(text).split(QLatin1Char('\n')), &objs);
        EXPECT_FALSE(p.MsgManager()->IsMsg()) << text;
        EXPECT_EQ(statements, 0);
    }
}

TEST(ParserLexer, KeywordDisplayNames)
{
    TMySQLParser p(nullptr);
    EXPECT_EQ(p.SymbolName(31), QStringLiteral("TINYINT"));
    EXPECT_EQ(p.SymbolName(30), QStringLiteral("INTEGER"));
    EXPECT_EQ(p.SymbolName(1), QStringLiteral("<Ident>"));
    EXPECT_EQ(p.SymbolName(12), QStringLiteral("<Terminator>"));
    EXPECT_EQ(p.SymbolName(200), QStringLiteral("<??" "?>"));
    EXPECT_EQ(TMySQLParser::MySQLWordSy(QStringLiteral("varchar")), 41);
    // The lookup ignores case but needs the whole word: "varchar" is found, while the longer
    // VARCHARACTER is not taken for it and stays an identifier, kind 1.
    EXPECT_EQ(TMySQLParser::MySQLWordSy(QStringLiteral("VARCHARACTER")), 1);
}

namespace {

/// Keeps the text the parser reads instead of reading it.
class JoinedText : public TCustomSQLParser {
public:
    JoinedText()
        : TCustomSQLParser(nullptr)
    {
    }
    QString text;
    int lines = 0;

protected:
    // Called by ParseScript once the lines are joined. TextAt counts from 1, so this copies the
    // whole text while the parser still holds it.
    void ParseText() override
    {
        text = TextAt(1, TextLength());
        lines = fLinesCount;
    }
};

} // namespace

TEST(ParserLexer, ScriptLinesJoinWithCrLfWhetherKeptOrHandedOver)
{
    // Plain ASCII, Latin-1 beyond ASCII (held a byte a character), and characters beyond Latin-1.
    for (const QString& last : {QStringLiteral("i"), QStringLiteral("caf\u00e9 \u00ff"), QStringLiteral("\u20ac \U0001F600")}) {
        SCOPED_TRACE(last.toStdString());
        // A lone "\r", a lone "\n" and "\r\n" inside an item each become one "\r\n", and so does
        // the joint between items. "g\r" followed by "\nh" therefore gives three breaks in a row.
        // The line count is the number of items, 7, although the joined text has 12 lines.
        const QStringList script{QStringLiteral("a"), QStringLiteral("b\rc"), QStringLiteral("d\ne\r\nf"),
            QStringLiteral("g\r"), QStringLiteral("\nh"), QString(), last};
        const QString expected = QStringLiteral("a\r\nb\r\nc\r\nd\r\ne\r\nf\r\ng\r\n\r\n\r\nh\r\n\r\n") + last;

        JoinedText kept;
        kept.ParseScript(script, nullptr);
        EXPECT_EQ(kept.text, expected);
        EXPECT_EQ(kept.lines, 7);

        // Handed over, the lines are let go as they are read; a copy the caller kept stays whole.
        QStringList handed = script;
        // QStringList shares its data between copies, so script, handed and copy point to the same
        // lines here. Letting go of the lines in one must not empty the others.
        const QStringList copy = handed;
        JoinedText taken;
        taken.ParseScript(std::move(handed), nullptr);
        EXPECT_EQ(taken.text, expected);
        EXPECT_EQ(taken.lines, 7);
        EXPECT_EQ(copy, script);

        // Unlike handed, this list shares its data with no other list, which covers the case
        // without a second holder.
        QStringList alone{QStringLiteral("x"), last};
        JoinedText only;
        only.ParseScript(std::move(alone), nullptr);
        EXPECT_EQ(only.text, QStringLiteral("x\r\n") + last);
    }
}

TEST(ParserLexer, NamesAndStringsBeyondAsciiReadTheSameHeldNarrowOrWide)
{
    // The euro sign lies beyond Latin-1 and makes the parser hold the whole text wide. It stands
    // in a comment, so the model must be the same for both texts.
    for (const char* tail : {"", " -- \u20ac"}) {
        SCOPED_TRACE(tail);
        TObjs objs;
        TMySQLParser parser(&objs);
        parser.OnErrorMessage = [](QObject*, const QString&) {};
        parser.ParseScript(QStringList{QStringLiteral("CREATE TABLE `caf\u00e9` (`na\u00efve` varchar(10) "
                                                      "DEFAULT 'd\u00e9j\u00e0 vu' COMMENT 'it''s \u00fcber');")
                                           + QString::fromUtf8(tail)},
            &objs);
        TTblData* t = objs.FindTable(QStringLiteral("caf\u00e9"));
        ASSERT_NE(t, nullptr);
        ASSERT_EQ(t->FieldCount(), 1);
        EXPECT_EQ(t->Field(0)->ObjName(), QStringLiteral("na\u00efve"));
        EXPECT_EQ(t->Field(0)->DefValue(), QStringLiteral("'d\u00e9j\u00e0 vu'"));
        EXPECT_EQ(t->Field(0)->Description(), QStringLiteral("it's \u00fcber"));
    }
}
