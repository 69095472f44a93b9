// Layout of queries: the SELECT block, its clauses hung right or left of the block margin,
// set operators, FOR UPDATE and INTO.

#include "formatter/LayoutSteps.h"

namespace layout {
namespace {

// Works with the set operator layouts, which close this SELECT block and open another in its
// place, so that the one closeBlock made by named still has a block to close. The align scope
// lasts for the whole block and reaches the clauses that read p.align().
void selectExpression(YPrinter& p, YDataHolder& n)
{
    named(p, "SELECT ", [&] {
        YPrinter::AlignScope align(p, p.FSelectAlignLeft);
        {
            YPrinter::ModesScope modes(p, p.FSelectStacked);
            // Children 0 and 1 must exist and are the only ones under FSelectStacked; its scope
            // ends before the clauses, which follow FOrderStacked.
            c(p, n, 0);
            c(p, n, 1);
        }
        YPrinter::ModesScope modes(p, p.FOrderStacked);
        // A LIMIT clause comes last in the tree (after FOR UPDATE) and is printed before
        // FOR UPDATE, where it stands in the statement.
        const int count = n.childCount();
        // With 11 children the order is 2 to 8, then 10, then 9. With 10 children only 9 follows
        // the loop, and with 9 or fewer the loop prints the rest, so shorter nodes are accepted.
        for (int i = 2; i < count && i < 9; ++i)
            p.dispatch(n.child(i));
        if (count > 10)
            p.dispatch(n.child(10));
        if (count > 9)
            p.dispatch(n.child(9));
    });
}

/// Pairs (expression, alias), stored last pair first.
void listColumns(YPrinter& p, YDataHolder& n)
{
    const int count = n.childCount();
    // An odd count would shift the pairs and print aliases as expressions, so it is refused before
    // anything is written.
    if (count % 2 != 0)
        throw YPrintError(QStringLiteral("column list without pairs"));
    // With six children i runs 4, 2, 0: children 4 and 5 are the first column of the statement, 0
    // and 1 the last. An empty node starts at -2 and prints nothing.
    for (int i = count - 2; i >= 0; i -= 2) {
        auto item = [&] {
            c(p, n, i);
            if (!isEmpty(n, i + 1)) {
                blankAfter(p);
                c(p, n, i + 1);
            }
        };
        // The comma goes before every column but the first one printed. When lists are not stacked
        // the column is passed to inlineItem as a whole, expression and alias together, instead of
        // being printed directly.
        if (i != count - 2) {
            p.listComma(false);
            if (p.modes())
                item();
            else
                p.inlineItem(item);
        } else {
            item();
        }
    }
}

void setClause(YPrinter& p, YDataHolder& n, const char* keyword, bool all)
{
    clause(p, keyword, p.FSelectAlignLeft);
    k(p, keyword);
    if (all)
        k(p, "ALL", true, true);
    // The block closed here is that of the SELECT before the operator, so the next query starts
    // from the outer margin and not from inside it.
    p.closeBlock(false);
    p.newLine();
    c(p, n, 0);
    // Seven blanks are the width of "SELECT ". The block replaces the one closed above: later
    // clauses of the first SELECT keep their hang, and its own closing step finds a block to
    // close.
    p.openBlock(QStringLiteral("       "));
}

void forUpdate(YPrinter& p, YDataHolder& n, bool of, bool nowait)
{
    // The hang is measured by FOR and its blank alone, not by the whole of FOR UPDATE.
    clause(p, "FOR", p.align());
    if (!of && !nowait) {
        k(p, "FOR", false, true);
        k(p, "UPDATE");
        return;
    }
    k(p, "FOR");
    k(p, "UPDATE", true, true);
    // Child 0 is read only with OF, so the other forms need no children. NOWAIT brings a blank
    // after the OF list, but none after UPDATE, which has already left one.
    if (of) {
        k(p, "OF", false, true);
        c(p, n, 0);
        if (nowait)
            k(p, "NOWAIT", true, false);
    } else {
        k(p, "NOWAIT");
    }
}

} // namespace

void registerQueryLayouts()
{
    YPrinter::registerLayout(QStringLiteral("select_expression"), &selectExpression);
    // The prefix keeps the blank after it, since the column list is printed next without one of
    // its own.
    YPrinter::registerLayout(QStringLiteral("opt_select_prefix"),
                             [](YPrinter& p, YDataHolder& n) { ownKeyword(p, n.yyString, true); });
    YPrinter::registerLayout(QStringLiteral("list_columns"), &listColumns);
    // The width asked for is "AS " plus the name: 3 + 5 = 8 for an alias of five columns. The
    // check is made only after a blank, which listColumns leaves before each alias.
    YPrinter::registerLayout(QStringLiteral("alias"), [](YPrinter& p, YDataHolder& n) {
        // AS goes to the next line with its name, not without it.
        if (p.lastChar() == u' ')
            p.wrapFor(3 + YPrinter::widthOf(child(n, 0).yyString));
        k(p, "AS", false, true);
        c(p, n, 0);
    });
    YPrinter::registerLayout(QStringLiteral("table_reference_list_from"),
                             [](YPrinter& p, YDataHolder& n) {
                                 clause(p, "FROM", p.align());
                                 k(p, "FROM", false, true);
                                 c(p, n, 0);
                             });
    YPrinter::registerLayout(QStringLiteral("tablespec_at"), [](YPrinter& p, YDataHolder& n) {
        c(p, n, 0);
        k(p, "@", true, false);
        c(p, n, 1);
    });
    // Children a, b and c print as "a.b @c": no blanks around the dot, one before the "@" and none
    // after it.
    YPrinter::registerLayout(QStringLiteral("tablespec_dot_at"), [](YPrinter& p, YDataHolder& n) {
        c(p, n, 0);
        k(p, ".");
        c(p, n, 1);
        k(p, "@", true, false);
        c(p, n, 2);
    });
    // WHERE, like FROM, FOR and INTO, follows the alignment in force, which the enclosing
    // statement sets, so an UPDATE or DELETE can hang it by its own option. GROUP, HAVING and
    // ORDER read FSelectAlignLeft directly.
    YPrinter::registerLayout(QStringLiteral("where_condition_whole"), [](YPrinter& p, YDataHolder& n) {
        clause(p, "WHERE", p.align());
        k(p, "WHERE", false, true);
        c(p, n, 0);
    });
    // Neither CONNECT form calls clause, so they go on along the current line after a blank and do
    // not open a hung line.
    YPrinter::registerLayout(QStringLiteral("connect_clause"), [](YPrinter& p, YDataHolder& n) {
        k(p, "CONNECT", true, true);
        k(p, "BY", false, true);
        c(p, n, 0);
    });
    YPrinter::registerLayout(QStringLiteral("connect_clause_start_with"),
                             [](YPrinter& p, YDataHolder& n) {
                                 k(p, "START", true, true);
                                 k(p, "WITH", false, true);
                                 c(p, n, 0);
                                 k(p, "CONNECT", true, true);
                                 k(p, "BY", false, true);
                                 c(p, n, 1);
                             });
    YPrinter::registerLayout(QStringLiteral("group_clause"), [](YPrinter& p, YDataHolder& n) {
        clause(p, "GROUP", p.FSelectAlignLeft);
        k(p, "GROUP", false, true);
        // The BY block is closed before child 1 is printed; a clause there hangs from the query's
        // margin and not from the column after BY.
        named(p, "BY ", [&] { c(p, n, 0); });
        c(p, n, 1);
    });
    YPrinter::registerLayout(QStringLiteral("opt_having_clause"), [](YPrinter& p, YDataHolder& n) {
        clause(p, "HAVING", p.FSelectAlignLeft);
        k(p, "HAVING", false, true);
        c(p, n, 0);
    });
    // The list must stay child 0: wholeOrderAndLimit takes it straight from this node and writes
    // ORDER BY itself, without passing through this layout.
    YPrinter::registerLayout(QStringLiteral("order_clause"), [](YPrinter& p, YDataHolder& n) {
        clause(p, "ORDER", p.FSelectAlignLeft);
        k(p, "ORDER", false, true);
        named(p, "BY ", [&] { c(p, n, 0); });
    });
    YPrinter::registerLayout(QStringLiteral("asc"), [](YPrinter& p, YDataHolder&) { k(p, "ASC"); });
    YPrinter::registerLayout(QStringLiteral("desc"), [](YPrinter& p, YDataHolder&) { k(p, "DESC"); });
    YPrinter::registerLayout(QStringLiteral("set_clause_union"),
                             [](YPrinter& p, YDataHolder& n) { setClause(p, n, "UNION", false); });
    YPrinter::registerLayout(QStringLiteral("set_clause_union_all"),
                             [](YPrinter& p, YDataHolder& n) { setClause(p, n, "UNION", true); });
    YPrinter::registerLayout(QStringLiteral("set_clause_intersect"),
                             [](YPrinter& p, YDataHolder& n) { setClause(p, n, "INTERSECT", false); });
    // MINUS is written whatever word the source used, as the node's text is not consulted.
    YPrinter::registerLayout(QStringLiteral("set_clause_substract"),
                             [](YPrinter& p, YDataHolder& n) { setClause(p, n, "MINUS", false); });
    YPrinter::registerLayout(QStringLiteral("for_update"),
                             [](YPrinter& p, YDataHolder& n) { forUpdate(p, n, false, false); });
    YPrinter::registerLayout(QStringLiteral("for_update_nowait"),
                             [](YPrinter& p, YDataHolder& n) { forUpdate(p, n, false, true); });
    YPrinter::registerLayout(QStringLiteral("for_update_of"),
                             [](YPrinter& p, YDataHolder& n) { forUpdate(p, n, true, false); });
    YPrinter::registerLayout(QStringLiteral("for_update_of_nowait"),
                             [](YPrinter& p, YDataHolder& n) { forUpdate(p, n, true, true); });
    YPrinter::registerLayout(QStringLiteral("into"), [](YPrinter& p, YDataHolder& n) {
        clause(p, "INTO", p.align());
        k(p, "INTO", false, true);
        // Set after the keyword, this mode replaces the surrounding one, such as FOrderStacked
        // inside a SELECT, for the INTO list alone.
        YPrinter::ModesScope modes(p, p.FIntoStacked);
        c(p, n, 0);
    });
}

} // namespace layout
