// What the SQL editor document decides without a display: the current block, status texts,
// the listing of script failures and the target of a Ctrl+click.
#include "editor/MyScript.h"
#include "editor/SQLAnalyzer.h"
#include "editor/SQLEditorLogic.h"

#include <gtest/gtest.h>

using namespace SQLEditorLogic;

// Calls the editor's decision functions with literal input and compares what they return, so
// neither a window nor a server is needed. One test finds the SQL block around a caret line, one
// formats the status and failure texts, and one resolves a clicked word. Only the last needs a
// preparing step: the analyzer must have parsed the statement before a word is resolved against
// it.
TEST(SQLEditorLogic, CurrentBlock)
{
    const QStringList lines{"select 9", "", "select 1", "union all", "  select 2 ", "   ", "", "select 3"};
    struct Case {
        int caret, start, end;
    };
    const Case cases[] = {
        {0, 0, 0}, {2, 2, 4}, {3, 2, 4}, {4, 2, 4},
        {5, 2, 4},   // blank line below a block: the block above
        {6, 7, 7},   // blank line above blank: the block below
        {7, 7, 7}, {1, 0, 0},
    };
    for (const Case& c : cases) {
        const TSQLBlock b = FindBlock(lines, c.caret);
        EXPECT_EQ(b.StartLine, c.start) << c.caret;
        EXPECT_EQ(b.EndLine, c.end) << c.caret;
    }
    // Every line, the first included, gets "\n\r" in front, and its own indentation and trailing
    // spaces stay.
    EXPECT_EQ(FindBlock(lines, 3).Text, QStringLiteral("\n\rselect 1\n\runion all\n\r  select 2 "));
    EXPECT_TRUE(FindBlock({"", " ", ""}, 1).IsEmpty());
    EXPECT_TRUE(FindBlock({}, 0).IsEmpty());
}

TEST(SQLEditorLogic, StatusTexts)
{
    EXPECT_EQ(RowsCountText(42), QStringLiteral("Rows Count: 42"));
    EXPECT_EQ(ExecutedText(1234), QStringLiteral("SQL Executed: 1.234 secs"));
    EXPECT_EQ(ExecutedText(5), QStringLiteral("SQL Executed: 0.005 secs"));
    // The line number is padded to three places; the column is not.
    EXPECT_EQ(CaretText(3, 0), QStringLiteral("  3: 0"));
    EXPECT_EQ(RecordText(2, 10), QStringLiteral("Record 2 / 10"));
    EXPECT_EQ(RecordText(0, 10), QStringLiteral("Record ???"));
    EXPECT_EQ(ExplainText(QStringLiteral("select 1")), QStringLiteral("Explain select 1"));
    TScriptError e;
    e.SQL = QStringLiteral("insert into\n nosuch values (1)");
    e.ErrorCode = 1146;
    e.Message = QStringLiteral("Table 'd.nosuch' doesn't exist");
    e.StartLine = 2;
    // The 10 is added to the error's own line, 2 + 10 = 12, and the line break with its following
    // space shrinks to one space.
    EXPECT_EQ(ScriptErrorLines({e}, 10),
              QStringList{QStringLiteral("Line 12: insert into nosuch values (1)\n1146: Table 'd.nosuch' doesn't exist")});
}

TEST(SQLEditorLogic, CtrlClickTargets)
{
    TSQLAnalyzer a;
    a.Analyze(QStringLiteral("select * from shop.orders o, items where o.id = 1"));
    const QStringList names{"orders", "p_calc", "trg"};
    // Runs parallel to names: kinds[1] describes names[1], "p_calc".
    const QStringList kinds{"Table", "PROCEDURE", "TRIGGER"};
    TObjectTarget t = ResolveObject(QStringLiteral("o"), tkAlias, a, names, kinds);
    EXPECT_EQ(t.Action, TObjectTarget::Table);
    EXPECT_EQ(t.Database, QStringLiteral("shop"));
    EXPECT_EQ(t.Name, QStringLiteral("orders"));
    t = ResolveObject(QStringLiteral("p_calc"), tkIdentifier, a, names, kinds);
    EXPECT_EQ(t.Action, TObjectTarget::Routine);
    EXPECT_EQ(t.ObjectKind, QStringLiteral("PROCEDURE"));
    // "items" is missing from names, yet the token kind tkTableName is enough to make it a table.
    t = ResolveObject(QStringLiteral("items"), tkTableName, a, names, kinds);
    EXPECT_EQ(t.Action, TObjectTarget::Table);
    // A known name inside a string literal is no target.
    EXPECT_EQ(ResolveObject(QStringLiteral("orders"), tkString, a, names, kinds).Action, TObjectTarget::None);
    EXPECT_EQ(ResolveObject(QStringLiteral("nothing"), tkIdentifier, a, names, kinds).Action, TObjectTarget::None);
}
