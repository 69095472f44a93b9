// Layout of conditions: AND / OR lists, NOT, the comparison forms, cursor attributes.

#include "formatter/LayoutSteps.h"

namespace layout {
namespace {

/// AND / OR lists: the operator inline (wrapped), at the end of the line (stacked right) or
/// hanging left of the next operand (stacked left).
void boolList(YPrinter& p, YDataHolder& n, const char* op)
{
    // Operands are stored last first, so printing starts at count - 1 and walks down to 0. With
    // three children the output is child 2, op, child 1, op, child 0; a single child prints
    // without an operator.
    const int count = n.childCount();
    // An empty list has to leave here, because the first dispatch would otherwise ask for child
    // -1.
    if (count == 0)
        return;
    p.dispatch(n.child(count - 1));
    for (int i = count - 2; i >= 0; --i) {
        // The flag is read again for each operand and wins over FBoolStackedRight. conditionValue
        // relies on this: setting FBoolWrapped is enough to override both stacked styles.
        if (p.FBoolWrapped) {
            // The operator goes to the next line with its operand when that does not fit.
            p.inlineItem([&] {
                // An operator that starts a line takes no leading blank, which would push it one
                // column to the right.
                k(p, op, !p.lineEmpty(), true);
                p.dispatch(n.child(i));
            });
            continue;
        } else if (p.FBoolStackedRight) {
            // No blank after the operator, since the line ends here and the blank would be left
            // trailing.
            k(p, op, true, false);
            p.newLine();
        } else {
            p.newLine();
            // The text given to backUp is the operator with its blank, "AND " (4 characters) or
            // "OR " (3), the same text the next call writes. It must follow newLine and come
            // before the operator; if the two texts differed, the operand would no longer line up
            // with the one above.
            p.backUp(QString::fromLatin1(op) + QLatin1Char(' '), false);
            k(p, op, false, true);
        }
        p.dispatch(n.child(i));
    }
}

/// "IN" before its operand: a parenthesised list takes the parenthesis spacing; any other
/// operand is always set off by a blank, so the two words stay apart.
void inBefore(YPrinter& p, const YDataHolder& n, int operand)
{
    // Writes only the word. The caller prints the operand itself afterwards and must pass the
    // index of that same operand here, since the spacing is chosen from its kind.
    if (isKind(n, operand, "parens"))
        kq(p, "IN", true);
    else
        k(p, "IN", true, true);
}

// Joins the cursor name, the percent sign and the attribute without asking for blanks, giving for
// example c1%NOTFOUND.
void cursorAttribute(YPrinter& p, YDataHolder& n, const char* attribute)
{
    c(p, n, 0);
    k(p, "%");
    k(p, attribute);
}

/// A condition used as a value ("SELECT a = b", "SUM(a > 0)"): AND and OR stay on its line
/// as operators between values do, and it ends in no blank, as a value does.
void conditionValue(YPrinter& p, YDataHolder& n)
{
    {
        // FBoolWrapped is printer state shared with boolList. It is forced on just while the child
        // prints and then put back, so a condition printed later, such as a WHERE clause, follows
        // the user's option again. In a nested value the inner call restores true and the
        // outermost one restores the option.
        const bool wrapped = p.FBoolWrapped;
        p.FBoolWrapped = true;
        c(p, n, 0);
        p.FBoolWrapped = wrapped;
    }
}

} // namespace

// Binds the node names of conditions to their layout functions. The functions address children by
// fixed index, so a change in the order of a node's children has to be repeated here.
void registerConditionLayouts()
{
    YPrinter::registerLayout(QStringLiteral("condition_value"), &conditionValue);
    YPrinter::registerLayout(QStringLiteral("list_or"),
                             [](YPrinter& p, YDataHolder& n) { boolList(p, n, "OR"); });
    YPrinter::registerLayout(QStringLiteral("list_and"),
                             [](YPrinter& p, YDataHolder& n) { boolList(p, n, "AND"); });
    // Asks for a blank before the word but none after it: LIKE, BETWEEN, IN and NULL, which can
    // follow, each ask for their own leading blank.
    YPrinter::registerLayout(QStringLiteral("not"),
                             [](YPrinter& p, YDataHolder&) { k(p, "NOT", true, false); });
    YPrinter::registerLayout(QStringLiteral("logical_factor_not"), [](YPrinter& p, YDataHolder& n) {
        // Here NOT is a prefix with its operand right behind it, so the blank goes after the word,
        // unlike in the "not" layout above.
        k(p, "NOT", false, true);
        c(p, n, 0);
    });
    YPrinter::registerLayout(QStringLiteral("logical_factor_exists"), [](YPrinter& p, YDataHolder& n) {
        // As with IN, a parenthesised operand leaves the gap to the parenthesis spacing, while any
        // other operand needs a blank to keep it apart from the keyword.
        if (isKind(n, 0, "parens"))
            kq(p, "EXISTS");
        else
            k(p, "EXISTS", false, true);
        c(p, n, 0);
    });
    YPrinter::registerLayout(QStringLiteral("logical_factor_like"), [](YPrinter& p, YDataHolder& n) {
        c(p, n, 0);
        c(p, n, 1);
        k(p, "LIKE", true, true);
        c(p, n, 2);
        // Slot 3 follows the pattern. The ESCAPE layouts below bring their own leading blank, so
        // none is written here.
        c(p, n, 3);
    });
    YPrinter::registerLayout(QStringLiteral("logical_factor_between"), [](YPrinter& p, YDataHolder& n) {
        c(p, n, 0);
        c(p, n, 1);
        k(p, "BETWEEN", true, true);
        c(p, n, 2);
        // This AND separates the two bounds and is written directly, not through boolList, so the
        // AND / OR options never stack it.
        k(p, "AND", true, true);
        c(p, n, 3);
    });
    YPrinter::registerLayout(QStringLiteral("logical_factor_in"), [](YPrinter& p, YDataHolder& n) {
        c(p, n, 0);
        c(p, n, 1);
        inBefore(p, n, 2);
        // Opened after the left operand and IN are out, so the stacking option for function
        // parameters governs the list alone. The scope lasts to the end of the function.
        YPrinter::ModesScope modes(p, p.FFunParamsStacked);
        c(p, n, 2);
    });
    YPrinter::registerLayout(QStringLiteral("logical_factor_is_null"), [](YPrinter& p, YDataHolder& n) {
        c(p, n, 0);
        k(p, "IS", true, false);
        // An empty slot gives "a IS NULL" and a NOT in it gives "a IS NOT NULL"; both work because
        // IS ends without a blank and the word after it brings one.
        c(p, n, 1);
        k(p, "NULL", true, false);
    });
    YPrinter::registerLayout(QStringLiteral("boolean_factor_found"),
                             [](YPrinter& p, YDataHolder& n) { cursorAttribute(p, n, "FOUND"); });
    YPrinter::registerLayout(QStringLiteral("boolean_factor_isopen"),
                             [](YPrinter& p, YDataHolder& n) { cursorAttribute(p, n, "ISOPEN"); });
    YPrinter::registerLayout(QStringLiteral("boolean_factor_notfound"),
                             [](YPrinter& p, YDataHolder& n) { cursorAttribute(p, n, "NOTFOUND"); });
    YPrinter::registerLayout(QStringLiteral("boolean_factor_suffix_between"),
                             [](YPrinter& p, YDataHolder& n) {
                                 // The suffix form has one child fewer than
                                 // logical_factor_between: slot 0 comes before the keyword, and
                                 // the bounds are slots 1 and 2.
                                 c(p, n, 0);
                                 k(p, "BETWEEN", true, true);
                                 c(p, n, 1);
                                 k(p, "AND", true, true);
                                 c(p, n, 2);
                             });
    YPrinter::registerLayout(QStringLiteral("boolean_factor_suffix_in"), [](YPrinter& p, YDataHolder& n) {
        c(p, n, 0);
        inBefore(p, n, 1);
        // The same order as in logical_factor_in: the scope starts after the keyword and covers
        // just the operand, here slot 1.
        YPrinter::ModesScope modes(p, p.FFunParamsStacked);
        c(p, n, 1);
    });
    YPrinter::registerLayout(QStringLiteral("boolean_factor_suffix_is_null"),
                             [](YPrinter& p, YDataHolder& n) {
                                 k(p, "IS");
                                 if (!isEmpty(n, 0))
                                     c(p, n, 0);
                                 else
                                     blank(p);
                                 k(p, "NULL", true, false);
                             });
    YPrinter::registerLayout(QStringLiteral("boolean_factor_suffix_like"),
                             [](YPrinter& p, YDataHolder& n) {
                                 c(p, n, 0);
                                 k(p, "LIKE", true, true);
                                 text(p, n, 1);
                             });
    YPrinter::registerLayout(QStringLiteral("quantified_factor"), [](YPrinter& p, YDataHolder& n) {
        c(p, n, 0);
        p.word(QString(), true, true);
        c(p, n, 1);
        blankAfter(p);
        // The quantifier is taken from the child's own text, not from a fixed keyword, so one
        // layout serves every quantifier spelling.
        ownKeyword(p, child(n, 2).yyString);
        // With FSpaceBeforeParens on, the gap is left to the parenthesis; with it off, the blank
        // is added here so that the quantifier keeps its distance from the operand.
        if (!p.FSpaceBeforeParens)
            blankAfter(p);
        c(p, n, 3);
    });
    YPrinter::registerLayout(QStringLiteral("relation_op"),
                             [](YPrinter& p, YDataHolder& n) { p.word(n.yyString); });
    YPrinter::registerLayout(QStringLiteral("opt_escape"), [](YPrinter& p, YDataHolder& n) {
        k(p, "ESCAPE", true, true);
        // The escape text sits in the node itself and not in a child, so both the word and the
        // node's comments are written by hand here. escape_expression below has a child and
        // dispatches it instead.
        p.word(n.yyString);
        p.nodeComments(n);
    });
    YPrinter::registerLayout(QStringLiteral("escape_expression"), [](YPrinter& p, YDataHolder& n) {
        k(p, "ESCAPE", true, true);
        c(p, n, 0);
    });
    YPrinter::registerLayout(QStringLiteral("in"),
                             [](YPrinter& p, YDataHolder&) { k(p, "IN", true, true); });
    YPrinter::registerLayout(QStringLiteral("any"), [](YPrinter& p, YDataHolder&) { k(p, "ANY"); });
    YPrinter::registerLayout(QStringLiteral("true"), [](YPrinter& p, YDataHolder&) { k(p, "TRUE"); });
    YPrinter::registerLayout(QStringLiteral("false"), [](YPrinter& p, YDataHolder&) { k(p, "FALSE"); });
}

} // namespace layout
