// Multi replace over a text and the syntax trees read from SQL, markup and brace texts.
#include "editor/MultiReplace.h"
#include "editor/SyntaxTree.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

/// The captions of a tree, children indented by two blanks a level, with their lines.
void dump(const QList<TSyntaxNode>& nodes, QStringList& out, int depth = 0)
{
    for (const TSyntaxNode& n : nodes) {
        out << QString(depth * 2, QLatin1Char(' ')) + n.Caption + QStringLiteral(" [%1-%2]").arg(n.FirstLine).arg(n.LastLine);
        dump(n.Children, out, depth + 1);
    }
}

// Collects the lines of the whole forest, ready to be compared with a list or joined for a failure
// message.
QStringList dump(const QList<TSyntaxNode>& nodes)
{
    QStringList out;
    dump(nodes, out);
    return out;
}

// Follows child indexes down from the top level: {0, 2} is the third child of the first node. An
// empty path gives null, and each index must exist. The result points into the given list, so that
// list has to outlive it.
const TSyntaxNode* at(const QList<TSyntaxNode>& nodes, const QList<int>& path)
{
    const TSyntaxNode* n = nullptr;
    const QList<TSyntaxNode>* level = &nodes;
    for (int i : path) {
        n = &level->at(i);
        level = &n->Children;
    }
    return n;
}

} // namespace

TEST(MultiReplace, PairsRunInOrderWithTheChosenMatching)
{
    struct Case {
        const char* name;
        QList<TReplacePair> pairs;
        TMultiReplaceOptions options;
        const char* text;
        const char* expected;
        int count;
    };
    // The three options are letter case, whole words and regular expression, in that order; {}
    // leaves all three off. Counts add up over the pairs: in "chained" the first pair turns "cat
    // dog" into "dog dog" with one replacement and the second finds two dogs, which makes 3.
    const QList<Case> cases{
        // Each pair works on what the pairs before it left.
        {"chained", {{"cat", "dog"}, {"dog", "wolf"}}, {}, "cat dog", "wolf wolf", 3},
        {"letter case ignored", {{"SELECT", "select"}}, {}, "Select 1; SELECT 2", "select 1; select 2", 2},
        {"letter case kept", {{"SELECT", "select"}}, {true, false, false}, "Select 1; SELECT 2", "Select 1; select 2", 1},
        // Underscores and digits belong to a word.
        {"whole words", {{"id", "key"}}, {false, true, false}, "id, order_id, id2, (id)", "key, order_id, id2, (key)", 2},
        // The find text is literal unless asked: dots, stars and backslashes stand for themselves.
        {"literal", {{"a.*", "\\1"}}, {}, "a.* abc", "\\1 abc", 1},
        {"regular expression with captures", {{"(\\w+)\\s*=\\s*(\\d+)", "\\2 = \\1"}}, {false, false, true},
         "a = 1, b=22", "1 = a, 22 = b", 2},
        // A pattern matching nothing but empty texts inserts nothing anywhere.
        {"empty matches", {{"x*", "-"}}, {false, false, true}, "abc", "abc", 0},
        {"skipped pairs", {{"a", "b", false}, {"", "z"}, {"c", "d"}}, {}, "abc", "abd", 1},
        {"no occurrence", {{"zz", "y"}}, {}, "abc", "abc", 0},
    };
    for (const Case& c : cases) {
        TMultiReplace r;
        r.Pairs = c.pairs;
        r.Options = c.options;
        const TMultiReplaceResult result = r.Apply(QString::fromUtf8(c.text));
        // Finding nothing, or only empty matches, is a success with a count of 0 and not an error.
        EXPECT_TRUE(result.ok()) << c.name;
        EXPECT_EQ(result.Text, QString::fromUtf8(c.expected)) << c.name;
        EXPECT_EQ(result.Count, c.count) << c.name;
        // Each pair has its own entry, even one that was passed over: "skipped pairs" has a pair
        // switched off and a pair with an empty find text, yet three entries for its three pairs.
        EXPECT_EQ(result.PerPair.size(), c.pairs.size()) << c.name;
    }
}

TEST(MultiReplace, AnInvalidPatternChangesNothingAndNamesThePair)
{
    TMultiReplace r;
    // The first pair is valid and would match, the second lacks its closing bracket. The message
    // counts pairs from 1, so the one at index 1 is named "Pair 2".
    r.Pairs = {{"a", "b"}, {"(unclosed", "x"}};
    r.Options.RegularExpression = true;
    // The text holds an "a" for the first pair to change, otherwise an unchanged text would say
    // nothing about its work being dropped.
    const TMultiReplaceResult result = r.Apply(QStringLiteral("a (unclosed"));
    EXPECT_FALSE(result.ok());
    EXPECT_TRUE(result.Error.startsWith(QStringLiteral("Pair 2"))) << result.Error.toStdString();
    // The first pair's work is not kept either: all or nothing.
    EXPECT_EQ(result.Text, QStringLiteral("a (unclosed"));
    EXPECT_EQ(result.Count, 0);
}

TEST(MultiReplace, StoredPairsReadBackWhateverTheyHold)
{
    // The texts hold what a stored form could mix up with its own signs: a real tab, a line break,
    // a leading dash and a backslash. The last pair looks for a backslash followed by the letter
    // t, which must not come back as a tab, and its replacement is empty.
    const QList<TReplacePair> pairs{{"tab\there", "line\nbreak"}, {"-dash", "back\\slash", false}, {"\\t", ""}};
    const QList<TReplacePair> back = TMultiReplace::Restore(TMultiReplace::Store(pairs));
    ASSERT_EQ(back.size(), pairs.size());
    for (qsizetype i = 0; i < pairs.size(); ++i) {
        EXPECT_EQ(back[i].Find, pairs[i].Find) << i;
        EXPECT_EQ(back[i].Replace, pairs[i].Replace) << i;
        EXPECT_EQ(back[i].Enabled, pairs[i].Enabled) << i;
    }
}

TEST(SyntaxTree, AProcedureShowsItsPartsOnTheirLines)
{
    const QString text = QStringLiteral("CREATE PROCEDURE p(IN a INT)\n"
                                        "BEGIN\n"
                                        "  SELECT a FROM t;\n"
                                        "  UPDATE t SET b = 1;\n"
                                        "END");
    const QList<TSyntaxNode> nodes = SyntaxTree::BuildSql(text);
    const QStringList lines = dump(nodes);
    ASSERT_EQ(nodes.size(), 1) << lines.join('\n').toStdString();
    // Lines count from 0, and the five lines of the procedure all belong to one node.
    EXPECT_EQ(nodes[0].FirstLine, 0);
    EXPECT_EQ(nodes[0].LastLine, 4);
    EXPECT_TRUE(nodes[0].Caption.contains(QStringLiteral("CREATE PROCEDURE p"))) << nodes[0].Caption.toStdString();
    // The caret on the UPDATE line leads through the statement to a node of that line alone;
    // the words the parser keeps no token for (UPDATE, SET) are in the captions all the same.
    const QList<int> path = SyntaxTree::PathAt(nodes, 3);
    // The procedure and at least one node below it must be on the path.
    ASSERT_GE(path.size(), 2) << lines.join('\n').toStdString();
    QStringList captions;
    // Each longer prefix of the path names the next node down, so the captions run from the
    // procedure to the innermost node.
    for (qsizetype depth = 1; depth <= path.size(); ++depth)
        captions << at(nodes, path.mid(0, depth))->Caption;
    EXPECT_TRUE(captions.contains(QStringLiteral("update command set: UPDATE t SET b = 1"))) << lines.join('\n').toStdString();
    const TSyntaxNode* inner = at(nodes, path);
    EXPECT_EQ(inner->FirstLine, 3);
    EXPECT_EQ(inner->LastLine, 3);
    // Parts in text order.
    EXPECT_TRUE(lines.indexOf(QRegularExpression(QStringLiteral("^ *select expression.*"))) <
                lines.indexOf(QRegularExpression(QStringLiteral("^ *update command.*"))));
    EXPECT_TRUE(SyntaxTree::PathAt(nodes, 9).isEmpty());
}

TEST(SyntaxTree, AScriptTheParserCannotTakeWholeListsEachStatement)
{
    // While $$ is the delimiter, the semicolon after SELECT 1 does not end the procedure. The
    // DELIMITER lines themselves make no node, which leaves three: the procedure, the faulty
    // statement and the last SELECT.
    const QString text = QStringLiteral("DELIMITER $$\n"
                                        "CREATE PROCEDURE p()\n"
                                        "BEGIN\n"
                                        "  SELECT 1;\n"
                                        "END$$\n"
                                        "DELIMITER ;\n"
                                        "SELEC nonsense here;\n"
                                        "SELECT 2;\n");
    const QList<TSyntaxNode> nodes = SyntaxTree::BuildSql(text);
    const QString all = dump(nodes).join('\n');
    ASSERT_EQ(nodes.size(), 3) << all.toStdString();
    // Lines count from the start of the whole script, not of the statement, so the procedure
    // begins on 1, below the first DELIMITER line.
    EXPECT_EQ(nodes[0].FirstLine, 1);
    EXPECT_EQ(nodes[0].LastLine, 4);
    // A statement that fails to parse keeps its place between its neighbours, and its caption
    // leaves out the closing semicolon.
    EXPECT_EQ(nodes[1].Caption, QStringLiteral("(not parsed) SELEC nonsense here"));
    EXPECT_EQ(nodes[1].FirstLine, 6);
    EXPECT_EQ(nodes[2].FirstLine, 7);
    // A text of blanks has no statement, so it gives no node at all.
    EXPECT_TRUE(SyntaxTree::BuildSql(QStringLiteral("  \n")).isEmpty());
}

TEST(SyntaxTree, MarkupNestsElementsAndSkipsWhatIsNotATag)
{
    // The traps here are a tag inside a comment, a closing tag in the other letter case, br and
    // img without closing tags, a ">" inside a quoted value, and a script text holding both "<"
    // and a tag in a string.
    const QString html = QStringLiteral("<!DOCTYPE html>\n"
                                        "<html>\n"
                                        "<body id=\"main\">\n"
                                        "  <!-- <div> in a comment -->\n"
                                        "  <p>one<br>two</P>\n"
                                        "  <img src='a>b.png'>\n"
                                        "  <script>if (a < b) { x = '<div>'; }</script>\n"
                                        "</body>\n"
                                        "</html>\n");
    // In HTML mode br and img end where they start. If they stayed open, everything after them
    // would nest inside them.
    EXPECT_EQ(dump(SyntaxTree::BuildMarkup(html, true)),
              (QStringList{"<html> [1-8]", "  <body> id=\"main\" [2-7]", "    <p> [4-4]", "      <br> [4-4]",
                           "    <img> [5-5]", "    <script> [6-6]"}));
    // XML: names keep their letter case, <x/> holds nothing, an element left open ends with
    // the text, CDATA is no tag.
    const QString xml = QStringLiteral("<?xml version=\"1.0\"?>\n"
                                       "<root>\n"
                                       "  <item name='a'/>\n"
                                       "  <Item><![CDATA[<fake>]]></Item>\n"
                                       "  <open>\n");
    EXPECT_EQ(dump(SyntaxTree::BuildMarkup(xml, false)),
              (QStringList{"<root> [1-5]", "  <item> name='a' [2-2]", "  <Item> [3-3]", "  <open> [4-5]"}));
}

TEST(SyntaxTree, BracesNestBlocksAndIgnoreThoseInStringsAndComments)
{
    const QString java = QStringLiteral("public class A {\n"
                                        "  // not a block {\n"
                                        "  void f() {\n"
                                        "    String s = \"}\";\n"
                                        "    /* { */ if (x) {\n"
                                        "      g();\n"
                                        "    }\n"
                                        "  }\n"
                                        "}\n");
    // The caption of the if block leaves out the comment that stands before it on the same line.
    EXPECT_EQ(dump(SyntaxTree::BuildBraces(java)),
              (QStringList{"public class A [0-8]", "  void f() [2-7]", "    if (x) [4-6]"}));
}
