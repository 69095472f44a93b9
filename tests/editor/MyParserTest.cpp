// The MySQL lexer: token kinds and codes, comments, quotes and escapes, positions, macro
// references, and the round trip of token texts.
#include "editor/MyParser.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

enum Settings { Default, Runner, RunnerNoEscapes, RunnerAnsiQuotes };

QString tokens(const QString& text, Settings settings)
{
    TMyParser lexer(text);
    if (settings != Default) {
        lexer.SetOmitBlank(false);
        lexer.SetUppered(false);
        lexer.SetQuotedString(true);
        lexer.SetBackslashEscapes(settings != RunnerNoEscapes);
        lexer.SetAnsiQuotes(settings == RunnerAnsiQuotes);
    }
    QStringList out;
    for (;;) {
        QString lexem;
        const int code = lexer.GetNext(lexem);
        out << QStringLiteral("[%1:%2]").arg(code).arg(lexem);
        if (code == TMyParser::lexEnd)
            break;
    }
    return out.join(QLatin1Char(' '));
}

QString roundTrip(const QString& text)
{
    TMyParser lexer(text);
    lexer.SetOmitBlank(false);
    lexer.SetOmitComment(false);
    lexer.SetUppered(false);
    lexer.SetQuotedString(true);
    QString out;
    for (;;) {
        QString lexem;
        if (lexer.GetNext(lexem) == TMyParser::lexEnd)
            break;
        out += lexem;
    }
    return out;
}

struct LexCase {
    const char* input;
    Settings settings;
    const char* expected;
};

} // namespace

TEST(MyParser, TokenTable)
{
    const LexCase cases[] = {
        // keywords upper-cased, quoted names never keywords, strings without quotes, # comment
        {"select `select`, 'it\\'s' FROM t#x", Default,
         "[138:SELECT] [-103:`select`] [4:,] [-106:it\\'s] [112:FROM] [-103:t] [-108:#x] [0:]"},
        {"a<=b", Default, "[-103:a] [-102:<] [2:=] [-103:b] [0:]"},
        // numbers: digits and one decimal part; no exponent or hexadecimal form
        {"1.5 1e5 0x1F 3.", Default, "[-105:1.5] [-105:1] [-103:e5] [-105:0] [-103:x1F] [-105:3] [5:.] [0:]"},
        // a doubled quote closes the string: two string tokens
        {"'a''b'", Default, "[-106:a] [-106:b] [0:]"},
        {"\"dq\" x", Default, "[-106:dq] [-103:x] [0:]"},
        // "--" is a comment only before a blank, a control character or the end of the text
        {"--x", Default, "[-102:-] [-102:-] [-103:x] [0:]"},
        {"-- x", Default, "[-108:-- x] [0:]"},
        {"--\tdon't\nx", Default, "[-108:--\tdon't] [-103:x] [0:]"},
        {"x --", Default, "[-103:x] [-108:--] [0:]"},
        // block comments: "*/" is searched after the opening mark; unterminated runs to the end
        {"/**/x", Default, "[-108:/**/] [-103:x] [0:]"},
        {"/*/x;*/y", Default, "[-108:/*/x;*/] [-103:y] [0:]"},
        {"/*!40101 SET x=1 */", Default, "[-108:/*!40101 SET x=1 */] [0:]"},
        // symbols of the table and others; "$" continues identifiers but never starts one
        {"x:=y; $a a$b :n", Default, "[-103:x] [3::] [2:=] [-103:y] [7:;] [-102:$] [-103:a] [-103:a$b] [3::] [-103:n] [0:]"},
        {"delimiter Straight_Join DISTINCT create", Default,
         "[1004:DELIMITER] [1018:STRAIGHT_JOIN] [-103:DISTINCT] [1002:CREATE] [0:]"},
        {"_x \xc3\x89t\xc3\xa9 \xc3\xa9", Default, "[-103:_x] [-103:\xc3\x89t\xc3\xa9] [-103:\xc3\xa9] [0:]"},
        // the runner's settings: blanks kept, quotes kept, keyword text as written
        {"Select 'a'  \r\n`b`", Runner, "[138:Select] [-107: ] [-106:'a'] [-107:  \r\n] [-103:`b`] [0:]"},
        // backslash escapes inside strings only; back-quoted names take none
        {"'a\\'b' `c\\` d", Runner, "[-106:'a\\'b'] [-107: ] [-103:`c\\`] [-107: ] [-103:d] [0:]"},
        {"'a\\' b", RunnerNoEscapes, "[-106:'a\\'] [-107: ] [-103:b] [0:]"},
        {"`a``b`", Runner, "[-103:`a`] [-103:`b`] [0:]"},
        // under ANSI_QUOTES double quotes enclose names: never keywords, no escapes inside
        {"\"select\" 'x\"y' \"a\\\"", RunnerAnsiQuotes,
         "[-103:\"select\"] [-107: ] [-106:'x\"y'] [-107: ] [-103:\"a\\\"] [0:]"},
        // unterminated string: the rest of the text
        {"x 'abc", Runner, "[-103:x] [-107: ] [-106:'abc] [0:]"},
        {"   ", Runner, "[-107:   ] [0:]"},
    };
    for (const LexCase& c : cases)
        EXPECT_EQ(tokens(QString::fromUtf8(c.input), c.settings), QString::fromUtf8(c.expected)) << c.input;
}

TEST(MyParser, KeywordTable)
{
    EXPECT_EQ(TMyParser::KeywordLexems().size(), 67);
    EXPECT_TRUE(std::is_sorted(TMyParser::KeywordLexems().cbegin(), TMyParser::KeywordLexems().cend()));
    EXPECT_EQ(TMyParser::KeywordCode(u"processlist"), 1024);
    EXPECT_EQ(TMyParser::KeywordCode(u"WHERE"), 144);
    EXPECT_EQ(TMyParser::KeywordCode(u"CASE"), 0);
    EXPECT_EQ(TMyParser::SymbolCode(QLatin1Char(';')), 7);
    EXPECT_EQ(TMyParser::SymbolCode(QLatin1Char('&')), TMyParser::lexSymbol);
    TMyParser lexer;
    EXPECT_EQ(lexer.CompareClauseLexems(144, 131), -1);
    EXPECT_EQ(lexer.CompareClauseLexems(123, 114), 1);
    EXPECT_EQ(lexer.CompareClauseLexems(138, 114), -2);
}

TEST(MyParser, UnknownCharacterRaisesAndStaysOnIt)
{
    TMyParser lexer(QStringLiteral("x\fy"));
    QString lexem;
    EXPECT_EQ(lexer.GetNext(lexem), TMyParser::lexIdent);
    try {
        lexer.GetNext(lexem);
        FAIL() << "no exception";
    } catch (const EParserError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Parser: The unknown symbol '\f'  $000C"));
        EXPECT_EQ(lexer.CurrPos(), 1);
    }
}

TEST(MyParser, PositionsAndLines)
{
    TMyParser lexer(QStringLiteral("ab\r\n  cd\r'x\ny' z"));
    lexer.SetOmitBlank(false);
    QString lexem;
    lexer.GetNext(lexem);   // ab
    lexer.GetNext(lexem);   // blanks
    EXPECT_EQ(lexer.GetNext(lexem), TMyParser::lexIdent);
    EXPECT_EQ(lexem, QStringLiteral("cd"));
    EXPECT_EQ(lexer.PrevPos(), 6);
    EXPECT_EQ(lexer.PrevLine(), 1);
    EXPECT_EQ(lexer.PrevCol(), 2);
    lexer.GetNext(lexem);   // lone CR
    EXPECT_EQ(lexer.CurrLine(), 2);
    lexer.GetNext(lexem);   // string over a line break
    lexer.GetNext(lexem);
    EXPECT_EQ(lexer.GetNext(lexem), TMyParser::lexIdent);
    EXPECT_EQ(lexer.PrevLine(), 3);
    EXPECT_EQ(lexer.PrevCol(), 3);
    lexer.Back();
    EXPECT_EQ(lexer.GetNext(lexem), TMyParser::lexIdent);
    EXPECT_EQ(lexem, QStringLiteral("z"));
}

TEST(MyParser, ToLexemMatchesWholeTokens)
{
    TMyParser lexer(QStringLiteral("SELECT a FROM selection WHERE b"));
    EXPECT_FALSE(lexer.ToLexem(QStringLiteral("selectio")));
    lexer.ToBegin();
    EXPECT_TRUE(lexer.ToLexem(QStringLiteral("Selection")));
    EXPECT_EQ(lexer.ToLexem(144), 144);
    EXPECT_EQ(lexer.ToLexem(112), 0);
}

TEST(MyParser, TokenTextsRebuildTheInput)
{
    QFile file(QStringLiteral(TESSALY_FIXTURES "/editor/lexer_mix.sql"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    ASSERT_GT(text.size(), 200);
    EXPECT_EQ(roundTrip(text), text);
    // every prefix too: unterminated strings, comments and names at every cut
    for (qsizetype n = 0; n < text.size(); n += 7)
        ASSERT_EQ(roundTrip(text.left(n)), text.left(n)) << n;
}

TEST(MyParser, MacroReferences)
{
    struct Case {
        const char* text;
        bool operatorAware;
        const char* names;
    };
    const Case cases[] = {
        {"SELECT * FROM t WHERE n = &n AND m=&Max", true, "n,Max"},
        {"DELETE FROM t WHERE flags&mask", true, ""},
        {"DELETE FROM t WHERE flags&mask", false, "mask"},
        {"a & b, a&&b, (a)&b, 'x'&b, 6&b", true, ""},
        {"a & &b, x=&select", true, "b,select"},
        {"'&x' \"&y\" /* &z */ -- &w\n#&v\n&1 &`q` &u", true, "u"},
    };
    for (const Case& c : cases) {
        QStringList names;
        for (const TMacroReference& ref : TMyParser::ScanMacros(QString::fromUtf8(c.text), c.operatorAware))
            names << ref.Name;
        EXPECT_EQ(names.join(QLatin1Char(',')), QString::fromUtf8(c.names)) << c.text;
    }
    QStringList missing;
    const QString expanded = TMyParser::ExpandMacros(QStringLiteral("SELECT &a, &B, &c, x&y FROM t"),
                                                     {{QStringLiteral("A"), QStringLiteral("1")},
                                                      {QStringLiteral("b"), QStringLiteral("'2'")}},
                                                     true, &missing);
    EXPECT_EQ(expanded, QStringLiteral("SELECT 1, '2', &c, x&y FROM t"));
    EXPECT_EQ(missing, QStringList{QStringLiteral("c")});
}
