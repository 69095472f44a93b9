// The text, macro and charset helpers.
#include "session/TextHelpers.h"

#include <gtest/gtest.h>

TEST(SubstituteMacro, FillsTheNamedMacroBareOrQuoted)
{
    // The last argument decides the quoting: "N" inserts the value as it is, which suits a name
    // already in backquotes, while "Y" in either case wraps it in single quotes.
    EXPECT_EQ(SubstituteMacro("DELETE FROM &object", "object", "`t`", "N"), "DELETE FROM `t`");
    EXPECT_EQ(SubstituteMacro("DELETE FROM &object", "object", "t", "y"), "DELETE FROM 't'");
    // The semicolon ends the macro's name and must survive the replacement.
    EXPECT_EQ(SubstituteMacro("DELETE FROM &object;", "object", "`t`", "N"), "DELETE FROM `t`;");
}

TEST(SubstituteMacro, FillsSeveralMacrosInAnyOrder)
{
    const QString tpl = "show tables from &db like &table";
    // The first call has to leave &table alone, so that the second can still find it in the
    // result.
    QString s = SubstituteMacro(tpl, "db", "`d`", "N");
    s = SubstituteMacro(s, "table", "t%", "Y");
    EXPECT_EQ(s, "show tables from `d` like 't%'");
    // The other order gives the same statement instead of an empty one.
    QString r = SubstituteMacro(tpl, "table", "t%", "Y");
    r = SubstituteMacro(r, "db", "`d`", "N");
    EXPECT_EQ(r, s);
}

TEST(SubstituteMacro, UnrelatedAmpersandsNeverEmptyTheStatement)
{
    // The && operator before the macro, a longer word that starts with the name, no macro.
    EXPECT_EQ(SubstituteMacro("select 1 && 2 from &table", "table", "`t`", "N"),
              "select 1 && 2 from `t`");
    // The name must match as a whole: &tables goes on after "table" and stays, while the &table
    // after it is filled.
    EXPECT_EQ(SubstituteMacro("select &tables, &table", "table", "`t`", "N"),
              "select &tables, `t`");
    EXPECT_EQ(SubstituteMacro("select 1", "table", "`t`", "N"), "select 1");
    // An ampersand at the very end has no name after it, and the text comes back unchanged.
    EXPECT_EQ(SubstituteMacro("select 1 &", "table", "`t`", "N"), "select 1 &");
}

TEST(PromptAmpParams, AsksEachNameOnceAndKeepsPercentSigns)
{
    QStringList asked;
    int n = 0;
    // Answers are numbered in the order of the questions, so the resulting text shows which
    // question filled which place.
    const auto ask = [&](const QString& name) {
        asked << name;
        return QString::number(++n);
    };
    // Names are compared without regard to case: &A takes the 1 already given for &a, and the
    // asker is called twice for three places.
    EXPECT_EQ(PromptAmpParams("select &a, &b, &A from t", ask), "select 1, 2, 1 from t");
    EXPECT_EQ(asked, QStringList({"&a", "&b"}));

    asked.clear();
    n = 0;
    // Filling &x turns '%&x' into '%1', which looks like a placeholder of QString::arg, so an
    // implementation built on arg would corrupt this text or the '%Y'. The && followed by a blank
    // is an operator and brings no question.
    EXPECT_EQ(PromptAmpParams("select date_format(d, '%Y') from t where n like '%&x' and b = (1 && &y) or m = &X", ask),
              "select date_format(d, '%Y') from t where n like '%1' and b = (1 && 2) or m = 1");
    EXPECT_EQ(asked, QStringList({"&x", "&y"}));
}

TEST(PromptAmpParams, CancelGivesEmptyValueAndDefaultAskerIsUsed)
{
    // An empty answer removes the parameter and nothing else, so both blanks around it remain.
    EXPECT_EQ(PromptAmpParams("a &p b", [](const QString&) { return QString(); }), "a  b");
    // The default asker is shared by the whole program, so the one it replaces is kept and put
    // back. The name arrives with its ampersand, which mid(1) cuts off: "&v" becomes "V".
    const AmpPromptAsker previous = SetDefaultAmpPromptAsker([](const QString& n) { return n.mid(1).toUpper(); });
    EXPECT_EQ(PromptAmpParams("x=&v"), "x=V");
    SetDefaultAmpPromptAsker(previous);
}

TEST(TextHelpers, StringListsAndTests)
{
    // "Alpha" and "alpha" differ in case alone. The exact search finds "alpha" at 2, while the
    // search that ignores case stops at the first match, 0.
    const QStringList list{"Alpha", "beta", "alpha"};
    EXPECT_TRUE(StringListContains(list, "beta"));
    EXPECT_FALSE(StringListContains(list, "Beta"));
    EXPECT_EQ(StringListIndexOf(list, "alpha"), 2);
    EXPECT_EQ(StringListIndexOf(list, "gamma"), -1);
    EXPECT_EQ(StringListIndexOfText(list, "ALPHA"), 0);
    EXPECT_EQ(StringListIndexOfText(list, "x"), -1);

    EXPECT_TRUE(HasBracket("[FILES]"));
    EXPECT_FALSE(HasBracket("files"));
    EXPECT_TRUE(HasDash("my-db"));
    EXPECT_TRUE(IsPlainName("orders_2024"));
    for (const char* bad : {"a/b", "a*b", "a.b", "a\"b", "a|b", "a\\b"})
        EXPECT_FALSE(IsPlainName(bad)) << bad;
    EXPECT_TRUE(IsDateTimeText("2024-01-31 12:30:00"));
    EXPECT_FALSE(IsDateTimeText("2024/01/31"));
    EXPECT_FALSE(IsDateTimeText(""));
    EXPECT_TRUE(YesNoToBool("y"));
    // The single letter counts, not the word: "yes" reads as false.
    EXPECT_FALSE(YesNoToBool("yes"));
    EXPECT_EQ(RepeatText(3, "ab"), "ababab");
    EXPECT_EQ(RepeatText(0, "ab"), "");
    // A negative count gives an empty text, the same as zero.
    EXPECT_EQ(RepeatText(-2, "ab"), "");
    EXPECT_EQ(DigitsOnly("a1b2c3"), "123");
    EXPECT_EQ(TextBefore("name=value", '='), "name");
    // Without the separator the whole text is returned, not an empty one.
    EXPECT_EQ(TextBefore("name", '='), "name");
    EXPECT_EQ(RemoveChar("a-b-c", '-'), "abc");
    EXPECT_EQ(BlankCharAt("abc", 2), "a c");
    // A position past the end leaves the text as it is.
    EXPECT_EQ(BlankCharAt("abc", 9), "abc");
    // What gets added is a forward slash, at most one, and an empty path becomes "/".
    EXPECT_EQ(AddTrailingBackslash("/tmp/x"), "/tmp/x/");
    EXPECT_EQ(AddTrailingBackslash("/tmp/x/"), "/tmp/x/");
    EXPECT_EQ(AddTrailingBackslash(""), "/");
}

TEST(TextHelpers, VersionsReadAsNumbers)
{
    struct Case { const char* text; const char* release; int number; };
    // Below version 10 the number is major times 10 plus a one-digit minor: 4.1 gives 41, and 3.23
    // gives 39, which keeps it below every 4.x. From 10 on the minor takes two digits: 10.11 gives
    // 1011 and 11.4 gives 1104. A lone "5" stays 5.
    const Case cases[] = {
        {"3.23.58", "3.23.58", 39},
        {"4.1.22", "4.1.22", 41},
        {"5", "5", 5},
        {"5.0.95-log", "5.0.95", 50},
        {"5.1.30", "5.1.30", 51},
        {"5.5.8-log", "5.5.8", 55},
        {"8.0.36-0ubuntu0.22.04.1", "8.0.36", 80},
        {"10.11.6-MariaDB-0+deb12u1", "10.11.6", 1011},
        {"11.4.2-MariaDB", "11.4.2", 1104},
        {"no digits", "", 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DigitsAndDots(c.text), c.release) << c.text;
        EXPECT_EQ(VersionToNumber(c.text), c.number) << c.text;
    }
    // 4.1 < 5.0 < 5.1 < 8.0 < 10.11 < 11.4
    const char* ordered[] = {"4.1.22", "5.0.95", "5.1.30", "8.0.36", "10.11.6", "11.4.2"};
    // Version checks compare these numbers, so each neighbouring pair must rise, above all across
    // the change of scale from 80 to 1011.
    for (int i = 1; i < 6; ++i)
        EXPECT_LT(VersionToNumber(ordered[i - 1]), VersionToNumber(ordered[i])) << ordered[i];
}

TEST(TextHelpers, EditorTextSettings)
{
    EXPECT_EQ(EncodingIndex("ANSI"), 0);
    EXPECT_EQ(EncodingIndex("Unicode"), 1);
    EXPECT_EQ(EncodingIndex("Swapped Unicode"), 2);
    EXPECT_EQ(EncodingIndex("UTF-8"), 3);
    // The names are matched with their case, and an unknown one falls back to 0, the index of
    // ANSI.
    EXPECT_EQ(EncodingIndex("utf-8"), 0);
    EXPECT_EQ(LineBreakIndex("Windows (CR/NL)"), 1);
    EXPECT_EQ(LineBreakIndex("Unix (CR)"), 2);
    EXPECT_EQ(LineBreakIndex("Macintosh (NL)"), 3);
    EXPECT_EQ(LineBreakIndex("other"), 0);
    EXPECT_EQ(CharsetToFontCharset("baltic"), 186);
    EXPECT_EQ(CharsetToFontCharset("Central Europe"), 238);
    EXPECT_EQ(CharsetToFontCharset("Western"), 0);
    EXPECT_EQ(CharsetToFontCharset("ShiftJI"), 128);
    // An unknown name gives 1, which keeps it apart from the 0 of "Western".
    EXPECT_EQ(CharsetToFontCharset("Klingon"), 1);
    for (int code : {0, 1, 2, 77, 255})
        EXPECT_FALSE(IsSpecialFontCharset(code)) << code;
    for (int code : {128, 186, 204, 238})
        EXPECT_TRUE(IsSpecialFontCharset(code)) << code;
}
