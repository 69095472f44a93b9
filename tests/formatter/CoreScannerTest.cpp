// Scanner: tokens, keyed comments, the MySQL-safe deviations, limits and the word lists.

#include "formatter/scanner/LexxerScanner.h"
#include "formatter/scanner/ScannerError.h"
#include "formatter/scanner/Tokens.h"
#include "formatter/scanner/WordList.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace {

/// "token:text" for every token of a text (keywords as K:TEXT, names I:, literals L:,
/// numbers N:, symbols as their text), or "error <message> @<line>".
QString scan(const QString& text)
{
    // Declared outside the try block so that the handler below can still read yylineno from it
    // after a throw.
    TLexxerScanner s(text);
    QStringList out;
    try {
        for (;;) {
            // yylex hands out one token per call and returns 0 at the end of the text, which is
            // the only normal way out of this endless loop.
            const int t = s.yylex();
            if (t == 0)
                break;
            // The pointer is tested before use, so a token without text shows as its bare prefix
            // and does not crash the helper.
            const QString v = s.yylval.yyString ? *s.yylval.yyString : QString();
            if (ytok::isKeywordToken(t))
                out << QStringLiteral("K:") + v;
            else if (t == ytok::T_IDENT)
                out << QStringLiteral("I:") + v;
            else if (t == ytok::T_LITERAL)
                out << QStringLiteral("L:") + v;
            else if (t == ytok::T_NUMBER)
                out << QStringLiteral("N:") + v;
            else if (t == ytok::T_NE)
                out << QStringLiteral("NE:") + v;
            else
                out << v;
        }
    } catch (const EScannerError& e) {
        // Tokens collected before the throw are dropped, so a refused text compares by message and
        // line alone. The line is where the scanner's count stands at that moment: a backslash
        // after one line break gives @2.
        return QStringLiteral("error %1 @%2").arg(e.message()).arg(s.yylineno);
    }
    return out.join(QLatin1Char(' '));
}

QString comments(const YCommentMap& map)
{
    QStringList out;
    QList<qint32> keys = map.keys();
    std::sort(keys.begin(), keys.end());
    for (qint32 k : keys)
        for (const YComment& c : map.value(k))
            out << QStringLiteral("%1=%2").arg(k).arg(c.data);
    return out.join(QLatin1Char('|'));
}

// One source text with the expected contents of cmntInline, cmntAfter and cmntBetween, each
// written in the key=text form that comments() returns.
struct CommentCase {
    const char* text;
    const char* inlineMap;
    const char* afterMap;
    const char* betweenMap;
};

} // namespace

TEST(FormatterCoreScanner, TokensFollowTheRules)
{
    // Several rows come in pairs that fix a boundary. `.5` is one number after a blank, an
    // operator or a parenthesis, but `t.5` is a name, a dot and 5. `1..5` keeps the range operator
    // whole, and `1.x` gives the dot back while `f(1.)` keeps it in the number. Quoted texts with
    // only a blank between them become one token, yet a line break or a comment between them keeps
    // them two. Keywords match in any case but only as whole words, so BEGINS is a name.
    const struct {
        const char* text;
        const char* tokens;
    } cases[] = {
        {"", ""},
        {"sElEcT a FROM t", "K:sElEcT I:a K:FROM I:t"},
        {"BEGINS begin", "I:BEGINS K:begin"},
        {"a <> b != c ^= d", "I:a NE:<> I:b NE:!= I:c NE:^= I:d"},
        {"'it''s' \"x\"\"y\"", "L:'it''s' \"x\"\"y\""}, // texts side by side are one text
        {"'a' -- c\n'b'", "L:'a' L:'b'"}, {"'a' \n'b'", "L:'a' L:'b'"},
        {"@ @x @@y ^ x^y", "@ I:@x I:@@y ^ I:x ^ I:y"},
        {"1..5 1.5e3 7. 2E-4", "N:1 .. N:5 N:1.5e3 N:7. N:2E-4"},
        {".5 -.5e2 (.5) t.5 `t`.5 f(1.) 1.x", "N:.5 - N:.5e2 ( N:.5 ) I:t . N:5 I:`t` . N:5 I:f ( N:1. ) N:1 . I:x"},
        {"x:=a**2||b", "I:x := I:a ** N:2 || I:b"},
        {"t.c%ROWTYPE", "I:t . I:c % K:ROWTYPE"},
        {"a\fb", "I:a\fb"},
        // MySQL: "--" opens a comment only before a blank or control character.
        {"a--1", "I:a - - N:1"},
        {"a -- note\nb", "I:a I:b"},
        {"a --", "I:a"},
        // Text above 255 and quoted names stay whole.
        {"SELECT 'Привет', имя FROM `my table`",
         "K:SELECT L:'Привет' , I:имя K:FROM I:`my table`"},
        {"'it\\'s' 'a\\\\'", "L:'it\\'s' 'a\\\\'"}, // texts side by side are one text
        {"'line one\r\nline two' x", "L:'line one\r\nline two' I:x"},
        // MySQL operators, literal forms and "#" comments.
        {"a!b ~c a|b a&b a&&b a||b", "I:a ! I:b ~ I:c I:a | I:b I:a & I:b I:a && I:b I:a || I:b"},
        {"a<<1>>b a<=>b a<=b a->'$' a->>'$'", "I:a << N:1 >> I:b I:a <=> I:b I:a <= I:b I:a -> L:'$' I:a ->> L:'$'"},
        {"0x1F 0b01 x'41' X'41' b'01' N'abc' _utf8mb4'x' _latin1'a''b'",
         "N:0x1F N:0b01 L:x'41' L:X'41' L:b'01' L:N'abc' L:_utf8mb4'x' L:_latin1'a''b'"},
        {"a # note\nb #\nc", "I:a I:b I:c"},
        {"LEFT JOIN t LIMIT 1", "K:LEFT K:JOIN I:t K:LIMIT N:1"},
    };
    // Both columns are decoded as UTF-8 because one row holds Cyrillic letters. EXPECT lets the
    // remaining rows run after a mismatch, and the streamed text tells which row failed.
    for (const auto& c : cases)
        EXPECT_EQ(scan(QString::fromUtf8(c.text)), QString::fromUtf8(c.tokens)) << c.text;
}

TEST(FormatterCoreScanner, RefusesTextItCouldOnlyDropOrSplit)
{
    // The number after @ is the line where the offending text starts, so an open quote on the
    // third line reports 3. A quote glued to a name is refused in `ab'c'`, whereas prefixes such
    // as N or _utf8mb4 in the test above make one literal with it.
    const struct {
        const char* text;
        const char* error;
    } cases[] = {
        {"a \\ b", "error OLexLib: unexpected character @1"},
        {"a\n\\ b", "error OLexLib: unexpected character @2"},
        {"a %% b", "error OLexLib: unexpected character @1"},
        {"x\n\ny = 'open", "error OLexLib: unterminated quoted text @3"},
        {"x\ny = N'open", "error OLexLib: unterminated quoted text @2"},
        {"SELECT 1.5abc", "error OLexLib: unsupported token @1"},
        {"SELECT ab'c'", "error OLexLib: unsupported token @1"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(scan(QString::fromUtf8(c.text)), QString::fromUtf8(c.error)) << c.text;
    // The zero character is joined in through QChar because a C string in the table would end at
    // it. Only the start of the result is compared, which leaves message and line open.
    EXPECT_TRUE(scan(QStringLiteral("a") + QChar(0) + QStringLiteral("b")).startsWith(u"error"));
}

TEST(FormatterCoreScanner, LongMatchesHaveNoLimit)
{
    // Literals, quoted and bare names, comments and runs of blanks of any length are read
    // whole: a long INSERT value or a deeply indented line is ordinary text.
    const QString literal = QStringLiteral("'") + QString(1000, u'x') + QStringLiteral("''y\\'z'");
    const QString quoted = QStringLiteral("`") + QString(300, u'n') + QStringLiteral("`");
    const QString bare = QString(300, u'b');
    const QString number = QString(300, u'9');
    EXPECT_EQ(scan(QString(300, u' ') + QStringLiteral("x") + QString(300, u'\t')),
              QStringLiteral("I:x"));
    // The doubled quote and the escaped quote come after a thousand letters, so the closing quote
    // has to be found by the same rules as in a short literal.
    EXPECT_EQ(scan(literal + QStringLiteral(" ") + quoted + QStringLiteral(" ") + bare
                   + QStringLiteral(" ") + number),
              QStringLiteral("L:") + literal + QStringLiteral(" I:") + quoted + QStringLiteral(" I:")
                  + bare + QStringLiteral(" N:") + number);
    EXPECT_EQ(scan(QStringLiteral("'") + QString(400, u'x') + QStringLiteral("\n") + QString(400, u'y')
                   + QStringLiteral("'")),
              QStringLiteral("L:'") + QString(400, u'x') + QStringLiteral("\n") + QString(400, u'y')
                  + QStringLiteral("'"));
    // An unterminated literal is still refused, however long, on the line it starts.
    EXPECT_EQ(scan(QStringLiteral("a\n'") + QString(1000, u'x')),
              QStringLiteral("error OLexLib: unterminated quoted text @2"));

    // Comments, with many blanks before them, are filed whole.
    const QString line = QStringLiteral("-- ") + QString(400, u'c');
    const QString block = QStringLiteral("/*") + QString(1000, u'c') + QStringLiteral("*/");
    // Traced by key: `a` gets key 1, and the line comment beside it is filed after it. The first
    // block stands on the second line before `b`, so it is filed between, still under 1. `b` gets
    // key 2, and the last block shares its line, so it is inline under 2.
    TLexxerScanner s(QStringLiteral("a") + QString(300, u' ') + line + QStringLiteral("\n")
                     + QString(300, u' ') + block + QStringLiteral(" b") + QString(300, u' ') + block);
    // The maps fill as a side effect of yylex, so the text must be read to its end before they are
    // compared.
    while (s.yylex() != 0) {
    }
    EXPECT_EQ(comments(s.cmntAfter), QStringLiteral("1=") + line);
    EXPECT_EQ(comments(s.cmntBetween), QStringLiteral("1=") + block);
    EXPECT_EQ(comments(s.cmntInline), QStringLiteral("2=") + block);
    EXPECT_EQ(s.yylineno, 2);

    // A run of blanks is passed in one step: a megabyte of them, with a comment or a word
    // at the end, scans in one linear pass.
    const QString blanks(1 << 20, u' ');
    // Each of the three runs is 1,048,576 blanks long. A scanner that started over from each blank
    // would need steps in the order of the square of that number.
    EXPECT_EQ(scan(blanks + QStringLiteral("x ") + blanks + QStringLiteral("-- c\n") + blanks + QStringLiteral("y")),
              QStringLiteral("I:x I:y"));
}

TEST(FormatterCoreScanner, CommentsAreFiledUnderTheLastKeyedToken)
{
    // A `--` or `//` comment on the line of the last token goes to the after map, a one-line block
    // there goes to the inline map, and a comment that starts on a later line or spans lines goes
    // to the between map. In `x := 1;` the name, the number and the semicolon count, hence key 3.
    // Key 0 holds what comes before the first keyed token.
    const CommentCase cases[] = {
        {"x := 1; -- c\n", "", "3=-- c", ""},
        {"x := 1;\n-- c\n", "", "", "3=-- c"},
        {"-- first\nx", "", "0=-- first", ""},
        {"a /* in */ b", "1=/* in */", "", ""},
        {"a /* one\ntwo */ b", "", "", "1=/* one\ntwo */"},
        {"a\n/* own */ b", "", "", "1=/* own */"},
        {"a /* x */ /* y */", "1=/* x */|1=/* y */", "", ""},
        {"a /* a*b ** c*\n*/", "", "", "1=/* a*b ** c*\n*/"},
        {"a // slashes", "", "1=// slashes", ""},
        {"BEGIN x; -- k\n", "", "3=-- k", ""},
    };
    for (const CommentCase& c : cases) {
        // Each row needs a new scanner, as keys, line count and comment maps belong to the object.
        TLexxerScanner s(QString::fromUtf8(c.text));
        while (s.yylex() != 0) {
        }
        EXPECT_EQ(comments(s.cmntInline), QString::fromUtf8(c.inlineMap)) << c.text;
        EXPECT_EQ(comments(s.cmntAfter), QString::fromUtf8(c.afterMap)) << c.text;
        EXPECT_EQ(comments(s.cmntBetween), QString::fromUtf8(c.betweenMap)) << c.text;
    }
}

TEST(FormatterCoreScanner, UnterminatedBlockCommentTakesTheRest)
{
    // Unlike an open quote, an open block comment raises no error: after `a` the scanner reports
    // the end of the text. The comment contains a line break, so it is filed between, under key 1.
    TLexxerScanner s(QStringLiteral("a /* open\nb c"));
    EXPECT_EQ(s.yylex(), int(ytok::T_IDENT));
    EXPECT_EQ(s.yylex(), 0);
    EXPECT_EQ(comments(s.cmntBetween), QStringLiteral("1=/* open\nb c"));
}

TEST(FormatterCoreScanner, KeysCountBeginSemicolonNamesLiteralsAndNumbers)
{
    // Tokens that do not count repeat the key of the one before: `:=` stays at 2 with `x`, and `+`
    // stays at 3 with the literal. The semicolon moves the key to 5, and END keeps it there
    // although BEGIN counts.
    TLexxerScanner s(QStringLiteral("BEGIN x := 'a' + 1 ; END"));
    QList<qint32> keys;
    while (s.yylex() != 0)
        keys << s.yylval.yykey;
    // BEGIN x := 'a' + 1 ; END
    EXPECT_EQ(keys, (QList<qint32>{1, 2, 2, 3, 3, 4, 5, 5}));
}

TEST(FormatterCoreScanner, LinesEndAtCrLfLfOrCr)
{
    for (const char* text : {"a\r\nb\r\n\\", "a\nb\n\\", "a\rb\r\\", "a\r\nb\n\\"})
        EXPECT_EQ(scan(QString::fromLatin1(text)),
                  QStringLiteral("error OLexLib: unexpected character @3"))
            << text;
}

TEST(FormatterCoreScanner, WordListsComeFromTheShippedResources)
{
    // ASSERT ends the test here, since the checks below mean nothing without loaded lists.
    ASSERT_TRUE(LoadFormatterWordLists());
    // The exact counts tie the test to the shipped lists, so adding or removing a word means
    // changing the number here too.
    EXPECT_EQ(PackageNameList().count(), 396);
    EXPECT_EQ(ExceptionNameList().count(), 20);
    EXPECT_TRUE(PackageNameList().contains(QStringLiteral("dbms_output")));
    EXPECT_TRUE(ExceptionNameList().contains(QStringLiteral("No_Data_Found")));
    // An exception name must not turn up among the packages, which shows that the two lists are
    // kept apart.
    EXPECT_FALSE(PackageNameList().contains(QStringLiteral("NO_DATA_FOUND")));
    // An unknown resource name gives an empty optional, which a caller can tell from a list.
    EXPECT_FALSE(LoadWordListResource(QStringLiteral("NO_SUCH_LIST")).has_value());
    EXPECT_STREQ(WordListsErrorText,
                 "Unable to read RCDATA resource named \"ORACLE_EXCEPTIONS\" and \"ORACLE_PACKAGES\"");
    const QStringList names = PackageNameList().names();
    // is_sorted needs a strict order, hence `< 0`. Names that differ only in case compare as equal
    // and may stand side by side.
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end(), [](const QString& a, const QString& b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    }));
}
