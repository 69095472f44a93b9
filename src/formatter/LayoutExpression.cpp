// Layout of names, literals, arithmetic, calls, parenthesised groups and lists.

#include "formatter/LayoutSteps.h"

namespace layout {
namespace {

/// A name is written in the case its word class asks for; a back-quoted name keeps its
/// letters exactly, since the server may tell its letter cases apart.
void identifier(YPrinter& p, YDataHolder& n)
{
    if (n.yyString.startsWith(u'`')) {
        // raw() is given the name as it stands, so the wrap check is made here. On an empty line
        // it is skipped, as a break there would gain no room.
        if (!p.lineEmpty())
            p.wrapFor(YPrinter::widthOf(n.yyString));
        p.raw(n.yyString);
    } else {
        // The case is chosen for each name by caseOfName, not by one fixed option as in builtin().
        p.cased(n.yyString, p.caseOfName(n.yyString));
    }
    p.nodeComments(n);
}

void ownWord(YPrinter& p, YDataHolder& n)
{
    p.word(n.yyString);
    p.nodeComments(n);
}

void number(YPrinter& p, YDataHolder& n)
{
    // The digits may be in the node itself or in its first child. The child's text is taken only
    // when the node's own is empty and the child exists; the null test guards a node with neither,
    // for which an empty word is written.
    const YDataHolder* token = n.child(0);
    p.word(n.yyString.isEmpty() && token ? token->yyString : n.yyString);
    p.nodeComments(n);
}

void builtin(YPrinter& p, YDataHolder& n)
{
    // One option sets the case for all five function kinds registered with this layout.
    p.cased(n.yyString, p.FCaseBuiltin);
}

// The operator comes from the registration, not from the node. The flag sets blanks on both sides
// or on neither: sums and "||" are spaced, products, quotients and powers are tight, so a sum with
// a product in it reads "a + b*c".
void binary(YPrinter& p, YDataHolder& n, const char* op, bool blanks)
{
    c(p, n, 0);
    k(p, op, blanks, blanks);
    c(p, n, 1);
}

/// A sign before its operand. After an operator ("a - -1") a wrap leaves no blank at the
/// line's end; after another sign a blank keeps "- -a" from reading as "--".
void sign(YPrinter& p, YDataHolder& n, const char* op)
{
    {
        // Must be read before the operator is written. For "- -a" the outer sign writes "-" and
        // lays out its operand; the inner sign then finds "-" as the last character and writes "
        // -". In "a - -1" the last character is the blank after the binary minus, so no second
        // blank is added.
        const QChar last = p.lastChar();
        k(p, op, last == u'-' || last == u'+');
    }
    c(p, n, 0);
}

void listComma(YPrinter& p, YDataHolder& n)
{
    const int count = n.childCount();
    // Without this return an empty list would go on to ask for child -1.
    if (count == 0)
        return;
    const QChar last = p.lastChar();
    // Commas lead only in a stacked list of two or more items with trailing commas turned off. The
    // last character is tested too, so that a blank already written, such as the one after
    // DISTINCT, is not doubled.
    const bool lead = p.modes() && !p.FCommaTrailing && count > 1 && last != u' '
        && last != u'\t';
    if (lead)
        blank(p);
    // The children are stored last to first: for "a, b, c" child 2 is a and child 0 is c. The
    // first item is therefore at count - 1 and the loop counts down, writing one comma before each
    // remaining item, two in this case.
    p.dispatch(n.child(count - 1));
    for (int i = count - 2; i >= 0; --i) {
        p.listComma(lead);
        // Read through the printer's current mode, which the enclosing ModesScope sets; this is
        // how a call's arguments are stacked or kept in line without the list knowing its parent.
        if (p.modes())
            p.dispatch(n.child(i));
        else
            p.inlineItem([&] { p.dispatch(n.child(i)); });
    }
}

void list(YPrinter& p, YDataHolder& n)
{
    YPrinter::FixedScope fixed(p, n.length);
    // Stored last to first like a comma list, but nothing is written between the items, so any
    // separation is up to their own layouts.
    for (int i = n.childCount() - 1; i >= 0; --i)
        p.dispatch(n.child(i));
}

/// The parts set apart by one blank. A part left out (an ORDER BY item without a direction,
/// a condition without a comparison) writes no blank either, so none is left before a ","
/// or ";" or doubled before the next word; a first part left out still leaves the blank
/// before the second (a condition after IF starts with it).
void sequence(YPrinter& p, YDataHolder& n)
{
    c(p, n, 0);
    // With children a, empty, b the pass for 1 writes nothing and the pass for 2 writes a blank
    // and b, giving "a b".
    for (int i = 1; i < n.childCount(); ++i) {
        if (isEmpty(n, i))
            continue;
        blank(p);
        p.dispatch(n.child(i));
    }
}

void parens(YPrinter& p, YDataHolder& n)
{
    parenthesis(p, [&] {
        // Children are taken in stored order here; a comma list inside turns its own items round.
        for (int i = 0; i < n.childCount(); ++i)
            p.dispatch(n.child(i));
    });
}

void functionCall(YPrinter& p, YDataHolder& n)
{
    c(p, n, 0);
    parenthesis(
        p,
        [&] {
            // Opened inside the callable so that it covers the arguments only. A nested call opens
            // its own scope, and the earlier mode is back once this one ends.
            YPrinter::ModesScope modes(p, p.FFunParamsStacked);
            c(p, n, 1);
        },
        true);
}

void functionCallWith(YPrinter& p, YDataHolder& n, const char* word)
{
    c(p, n, 0);
    parenthesis(
        p,
        [&] {
            YPrinter::ModesScope modes(p, p.FFunParamsStacked);
            // The word stands inside the parentheses, before the first argument: COUNT(DISTINCT
            // a). The blank after it belongs to the word, so the argument list needs none of its
            // own.
            k(p, word, false, true);
            c(p, n, 1);
        },
        true);
}

} // namespace

void registerExpressionLayouts()
{
    YPrinter::registerLayout(QStringLiteral("identifier"), &identifier);
    YPrinter::registerLayout(QStringLiteral("literal"), &ownWord);
    YPrinter::registerLayout(QStringLiteral("number"), &number);
    YPrinter::registerLayout(QStringLiteral("null"), [](YPrinter& p, YDataHolder&) { k(p, "NULL"); });
    YPrinter::registerLayout(QStringLiteral("asterisk"), [](YPrinter& p, YDataHolder&) { k(p, "*"); });
    YPrinter::registerLayout(QStringLiteral("pseudo_column_sysdate"),
                             [](YPrinter& p, YDataHolder&) { k(p, "SYSDATE"); });
    YPrinter::registerLayout(QStringLiteral("pseudo_column_user"),
                             [](YPrinter& p, YDataHolder&) { k(p, "USER"); });
    // Written without blanks, so the cursor name, "%" and ROWCOUNT stay together as c%ROWCOUNT.
    YPrinter::registerLayout(QStringLiteral("percentage_rowcount"), [](YPrinter& p, YDataHolder& n) {
        c(p, n, 0);
        k(p, "%");
        k(p, "ROWCOUNT");
    });
    YPrinter::registerLayout(QStringLiteral("list_dot"), [](YPrinter& p, YDataHolder& n) {
        c(p, n, 0);
        // Unlike the comma list, the parts are stored in source order. Starting at 1 puts a dot
        // before every part but the first: three parts give a.b.c with two dots.
        for (int i = 1; i < n.childCount(); ++i) {
            k(p, ".");
            p.dispatch(n.child(i));
        }
    });
    YPrinter::registerLayout(QStringLiteral("object_colon"), [](YPrinter& p, YDataHolder& n) {
        // No blank after the colon, so it stays joined to the name it marks.
        k(p, ":");
        c(p, n, 0);
    });
    YPrinter::registerLayout(QStringLiteral("sequence"), &sequence);
    YPrinter::registerLayout(QStringLiteral("parens"), &parens);
    YPrinter::registerLayout(QStringLiteral("num_expression_plus"),
                             [](YPrinter& p, YDataHolder& n) { binary(p, n, "+", true); });
    YPrinter::registerLayout(QStringLiteral("num_expression_minus"),
                             [](YPrinter& p, YDataHolder& n) { binary(p, n, "-", true); });
    YPrinter::registerLayout(QStringLiteral("num_expression_mul"),
                             [](YPrinter& p, YDataHolder& n) { binary(p, n, "*", false); });
    YPrinter::registerLayout(QStringLiteral("num_expression_div"),
                             [](YPrinter& p, YDataHolder& n) { binary(p, n, "/", false); });
    YPrinter::registerLayout(QStringLiteral("num_factor_power"),
                             [](YPrinter& p, YDataHolder& n) { binary(p, n, "**", false); });
    YPrinter::registerLayout(QStringLiteral("plsql_expression_barbar"),
                             [](YPrinter& p, YDataHolder& n) { binary(p, n, "||", true); });
    YPrinter::registerLayout(QStringLiteral("numeric_expression_unary_minus"),
                             [](YPrinter& p, YDataHolder& n) { sign(p, n, "-"); });
    YPrinter::registerLayout(QStringLiteral("numeric_expression_unary_plus"),
                             [](YPrinter& p, YDataHolder& n) { sign(p, n, "+"); });
    YPrinter::registerLayout(QStringLiteral("function_call"), &functionCall);
    YPrinter::registerLayout(QStringLiteral("function_call_all"),
                             [](YPrinter& p, YDataHolder& n) { functionCallWith(p, n, "ALL"); });
    YPrinter::registerLayout(QStringLiteral("function_call_distinct"),
                             [](YPrinter& p, YDataHolder& n) { functionCallWith(p, n, "DISTINCT"); });
    YPrinter::registerLayout(QStringLiteral("function_call_asterisk"), [](YPrinter& p, YDataHolder& n) {
        c(p, n, 0);
        // There is no argument list to stack, so no ModesScope is opened.
        parenthesis(p, [&] { k(p, "*"); }, true);
    });
    YPrinter::registerLayout(QStringLiteral("function_call_plus"), [](YPrinter& p, YDataHolder& n) {
        c(p, n, 0);
        // Opens and closes the parentheses directly, without the parenthesis() helper that the
        // other calls here use, around a lone "+" as in a(+).
        callParen(p);
        k(p, "+");
        closeParen(p);
    });
    // These kinds differ only in name and share one layout. The names are plain pointers in a
    // loop, so they are converted at run time; QStringLiteral accepts only a literal.
    for (const char* kind : {"group_function", "other_function", "number_function",
                             "char_function", "conversion_function"})
        YPrinter::registerLayout(QString::fromLatin1(kind), &builtin);
    YPrinter::registerLayout(QStringLiteral("list_comma"), &listComma);
    YPrinter::registerLayout(QStringLiteral("list"), &list);
}

} // namespace layout
