// Layout of blocks (BEGIN ... EXCEPTION ... END), control statements, assignments,
// exception handlers and the statement terminators.

#include "formatter/LayoutSteps.h"

namespace layout {
namespace {

// Shared by opt_body and begin_block, which adds END. Only the middle part is indented, so the
// parts before and after it line up. The words BEGIN and EXCEPTION are printed by the layouts of
// their own kinds.
void body(YPrinter& p, YDataHolder& n)
{
    p.newLine();
    c(p, n, 0);
    indented(p, [&] { c(p, n, 1); });
    c(p, n, 2);
}

/// THEN on its own line or after a blank, then the indented statements.
void thenPart(YPrinter& p, YDataHolder& n, int statements)
{
    lineOrBlank(p, p.FThenAtNewLine);
    k(p, "THEN");
    indented(p, [&] { c(p, n, statements); });
}

/// LOOP on its own line or after a blank, the indented statements, END LOOP and the label.
void loopPart(YPrinter& p, YDataHolder& n, int statements, bool newLineBefore)
{
    if (newLineBefore)
        lineOrBlank(p, p.FLoopAtNewLine);
    k(p, "LOOP");
    indented(p, [&] { c(p, n, statements); });
    k(p, "END", false, true);
    k(p, "LOOP", false, true);
    // The closing label sits right behind the statements: index 2 in a plain loop, whose
    // statements are at 1, and index 3 in WHILE and FOR loops, whose statements are at 2. Node
    // kinds using loopPart() must keep this order.
    c(p, n, statements + 1);
    p.trim();
}

// The separating blank depends on the label, so a loop without one does not begin with a stray
// blank.
void label(YPrinter& p, YDataHolder& n)
{
    c(p, n, 0);
    if (!isEmpty(n, 0))
        blank(p);
}

// REVERSE goes between IN and the first bound; the bounds themselves are printed in the same order
// either way.
void loopParam(YPrinter& p, YDataHolder& n, bool reverse)
{
    c(p, n, 0);
    k(p, "IN", true, true);
    if (reverse)
        k(p, "REVERSE", false, true);
    c(p, n, 1);
    k(p, "..", true, true);
    c(p, n, 2);
}

void assignment(YPrinter& p, YDataHolder& n)
{
    c(p, n, 0);
    // The padding fills the target up to a common width so that the := signs line up: with
    // fixed0() at 12, a target of length 5 asks for 7 and one of length 9 for 3. It applies only
    // when FAssignmentsFixed is set.
    padIf(p, p.FAssignmentsFixed, p.fixed0() - child(n, 0).length);
    k(p, ":=", true, false);
    c(p, n, 1);
}

} // namespace

void registerBlockLayouts()
{
    // An empty node prints nothing, but its kind is still registered so that it has a layout.
    YPrinter::registerLayout(QStringLiteral("empty"), [](YPrinter&, YDataHolder&) {});
    YPrinter::registerLayout(QStringLiteral("semicolon"), [](YPrinter& p, YDataHolder& n) {
        k(p, ";");
        // The comments come before the line break, which keeps them on the line of the statement
        // that the semicolon ends.
        p.nodeComments(n);
        p.newLine();
    });
    YPrinter::registerLayout(QStringLiteral("go"), [](YPrinter& p, YDataHolder&) {
        // The slash has to stand on a line of its own. The break is made only when the current
        // line has moved past the left margin, so no extra break is added at the start of a line.
        if (p.FRawChars != p.FLeft)
            p.newLine();
        k(p, "/");
        p.newLine();
    });
    YPrinter::registerLayout(QStringLiteral("begin"), [](YPrinter& p, YDataHolder& n) {
        k(p, "BEGIN");
        p.nodeComments(n);
    });
    YPrinter::registerLayout(QStringLiteral("opt_body"), &body);
    YPrinter::registerLayout(QStringLiteral("begin_block"), [](YPrinter& p, YDataHolder& n) {
        body(p, n);
        // No semicolon here or after END IF and END LOOP; the terminator is a node kind of its
        // own.
        k(p, "END");
    });
    YPrinter::registerLayout(QStringLiteral("opt_exceptions"), [](YPrinter& p, YDataHolder& n) {
        k(p, "EXCEPTION");
        indented(p, [&] { c(p, n, 0); });
    });
    YPrinter::registerLayout(QStringLiteral("exception_handler"), [](YPrinter& p, YDataHolder& n) {
        k(p, "WHEN", false, true);
        c(p, n, 0);
        thenPart(p, n, 1);
    });
    YPrinter::registerLayout(QStringLiteral("if_statement"), [](YPrinter& p, YDataHolder& n) {
        k(p, "IF");
        c(p, n, 0);
        thenPart(p, n, 1);
        // Index 2 is what stands between the statements and END IF, such as an ELSIF chain. It is
        // printed outside the indented part, so ELSIF lines up with IF.
        c(p, n, 2);
        k(p, "END", false, true);
        k(p, "IF");
    });
    YPrinter::registerLayout(QStringLiteral("if_statement_with_else"), [](YPrinter& p, YDataHolder& n) {
        k(p, "IF");
        c(p, n, 0);
        thenPart(p, n, 1);
        c(p, n, 2);
        k(p, "ELSE");
        // With an ELSE the node has a fourth part at index 3, the statements of that branch.
        indented(p, [&] { c(p, n, 3); });
        k(p, "END", false, true);
        k(p, "IF");
    });
    YPrinter::registerLayout(QStringLiteral("elsif_seq"), [](YPrinter& p, YDataHolder& n) {
        k(p, "ELSIF");
        c(p, n, 0);
        thenPart(p, n, 1);
        c(p, n, 2);
    });
    YPrinter::registerLayout(QStringLiteral("loop_statement"), [](YPrinter& p, YDataHolder& n) {
        label(p, n);
        // Nothing but the label can precede LOOP here, so the option for LOOP on a new line is
        // passed over.
        loopPart(p, n, 1, false);
    });
    YPrinter::registerLayout(QStringLiteral("loop_statement_while"), [](YPrinter& p, YDataHolder& n) {
        label(p, n);
        k(p, "WHILE", false, true);
        c(p, n, 1);
        // The condition takes index 1, which moves the statements to 2, one further than in a
        // plain loop.
        loopPart(p, n, 2, true);
    });
    YPrinter::registerLayout(QStringLiteral("loop_statement_for"), [](YPrinter& p, YDataHolder& n) {
        label(p, n);
        k(p, "FOR", false, true);
        c(p, n, 1);
        loopPart(p, n, 2, true);
    });
    YPrinter::registerLayout(QStringLiteral("numeric_loop_param"),
                             [](YPrinter& p, YDataHolder& n) { loopParam(p, n, false); });
    YPrinter::registerLayout(QStringLiteral("numeric_loop_param_reverse"),
                             [](YPrinter& p, YDataHolder& n) { loopParam(p, n, true); });
    YPrinter::registerLayout(QStringLiteral("cursor_loop_param"), [](YPrinter& p, YDataHolder& n) {
        c(p, n, 0);
        k(p, "IN", true, true);
        c(p, n, 1);
        c(p, n, 2);
    });
    YPrinter::registerLayout(QStringLiteral("exit_statement"), [](YPrinter& p, YDataHolder& n) {
        k(p, "EXIT", false, true);
        c(p, n, 0);
        // With two parts, as in EXIT outer WHEN done, a blank has to separate them; with one part
        // there is nothing to separate.
        if (n.childCount() == 2) {
            blankAfter(p);
            c(p, n, 1);
        }
    });
    YPrinter::registerLayout(QStringLiteral("opt_when_clause"), [](YPrinter& p, YDataHolder& n) {
        k(p, "WHEN");
        c(p, n, 0);
    });
    // The fields of a row value after ":=", on the line: (1, 'x').
    YPrinter::registerLayout(QStringLiteral("row_values"), [](YPrinter& p, YDataHolder& n) {
        // The scope object must stay a named local: it lasts to the end of the lambda and so
        // covers the values and both parentheses.
        YPrinter::ModesScope modes(p, false);
        blank(p);
        openParen(p);
        c(p, n, 0);
        closeParen(p);
    });
    // DECLARE and its declarations, then the block they belong to.
    YPrinter::registerLayout(QStringLiteral("declare_block"), [](YPrinter& p, YDataHolder& n) {
        c(p, n, 0);
        c(p, n, 1);
    });
    // <<label>> on a line of its own, the statement it names below it.
    YPrinter::registerLayout(QStringLiteral("statement_label"), [](YPrinter& p, YDataHolder& n) {
        // body() starts with a line break itself, which is why a begin_block gets none after the
        // closing brackets.
        k(p, "<<");
        c(p, n, 0);
        k(p, ">>");
        // A block opens a line of its own.
        if (!isKind(n, 1, "begin_block") && !isKind(n, 1, "mysql_labeled_end"))
            p.newLine();
        c(p, n, 1);
    });
    YPrinter::registerLayout(QStringLiteral("goto_statement"), [](YPrinter& p, YDataHolder& n) {
        k(p, "GOTO", false, true);
        c(p, n, 0);
    });
    YPrinter::registerLayout(QStringLiteral("null_statement"),
                             [](YPrinter& p, YDataHolder&) { k(p, "NULL"); });
    YPrinter::registerLayout(QStringLiteral("raise_statement"), [](YPrinter& p, YDataHolder& n) {
        k(p, "RAISE", false, true);
        c(p, n, 0);
    });
    YPrinter::registerLayout(QStringLiteral("return_statement"), [](YPrinter& p, YDataHolder& n) {
        k(p, "RETURN", false, true);
        // A bare RETURN has no children, so index 0 may be used only after this check.
        if (n.childCount() > 0)
            c(p, n, 0);
    });
    YPrinter::registerLayout(QStringLiteral("assignment_statement"), &assignment);
}

} // namespace layout
