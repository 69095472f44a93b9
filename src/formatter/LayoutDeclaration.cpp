// Layout of declarations, parameter and argument lists, and data types. With the Fixed
// options, names are padded to the widest name of their list and modes to the widest mode,
// so that the types start in one column.

#include "formatter/LayoutSteps.h"

namespace layout {
namespace {

// Width of child i as stored in the node. The padding below subtracts it from the widest value of
// the list, which the enclosing FixedScope supplies.
int width(const YDataHolder& n, int i)
{
    return child(n, i).length;
}

/// DECLARE and its list. DECLARE right after other text on the line (as after IS or AS on
/// the same line) gets a blank, so the two words stay apart.
void declarations(YPrinter& p, YDataHolder& n)
{
    const QChar last = p.lastChar();
    // At the start of a line no blank is added, since it would shift DECLARE off its indentation;
    // after an existing blank or tab a second one is not needed.
    if (!p.lineEmpty() && last != u' ' && last != u'\t')
        blank(p);
    k(p, "DECLARE");
    c(p, n, 0);
}

void declarationList(YPrinter& p, YDataHolder& n)
{
    // Returns before the indented block is opened, so an empty list leaves no trace in the output.
    if (n.childCount() == 0)
        return;
    // The order of the two scopes matters: the inner one is read as fixed0() and the outer one as
    // fixed1(). The widest name is thus fixed0() and the extra room for CONSTANT is fixed1().
    // Swapped, constants would be padded to the wrong width.
    YPrinter::FixedScope skip(p, n.skip);
    YPrinter::FixedScope length(p, n.length);
    indented(p, [&] {
        // Declarations are stored last first, so the loop runs down to print them in source order.
        for (int i = n.childCount() - 1; i >= 0; --i)
            p.dispatch(n.child(i));
    });
}

void variable(YPrinter& p, YDataHolder& n)
{
    c(p, n, 0);
    // The padding covers the widest name plus the extra room kept in fixed1(), so the type starts
    // where it does after CONSTANT. With a widest name of 6, an extra room of 9 and a name of 4,
    // 11 blanks and the separating one put 16 characters before the type.
    padIf(p, p.FVarsFixed, p.fixed0() + p.fixed1() - width(n, 0));
    blankAfter(p);
    for (int i = 1; i <= 4; ++i)
        c(p, n, i);
}

void constant(YPrinter& p, YDataHolder& n)
{
    c(p, n, 0);
    // Pads to the widest name only, because the keyword fills the rest. In the same example the
    // name of 4 gets 2 blanks, and CONSTANT with a blank on each side takes 10, again 16
    // characters before the type.
    padIf(p, p.FVarsFixed, p.fixed0() - width(n, 0));
    k(p, "CONSTANT", true, true);
    for (int i = 1; i <= 4; ++i)
        c(p, n, i);
}

void argumentList(YPrinter& p, YDataHolder& n)
{
    YPrinter::ModesScope modes(p, p.FArgsStacked);
    YPrinter::AlignScope align(p, p.FArgsFixed);
    // As in declarationList, the outer value becomes fixed1() and the inner one fixed0(): here the
    // widest mode and the widest name. The argument layouts depend on this order.
    YPrinter::FixedScope skip(p, n.skip);
    YPrinter::FixedScope length(p, n.length);
    k(p, "(", p.FSpaceBeforeParens, false);
    indented(p, [&] { c(p, n, 0); });
    // The closing parenthesis gets its own line whatever FArgsStacked says, and the blank after it
    // separates the word that follows.
    p.newLine();
    k(p, ")", false, true);
}

/// An argument with a mode: name, padding, the mode words, padding to the widest mode, the
/// type and the default.
void modeArgument(YPrinter& p, YDataHolder& n, const QStringList& mode, int modeWidth)
{
    // modeWidth must be the length of the mode words with the blanks between them, without the
    // outer blanks. With a widest name of 8 and a widest mode of 10, a name of 5 with OUT takes 5
    // + 3 + 5 + 7 = 20 characters before the type; with OUT NOCOPY it takes 5 + 3 + 12 + 0, also
    // 20.
    c(p, n, 0);
    padIf(p, p.FArgsFixed, p.fixed0() - width(n, 0));
    for (int i = 0; i < mode.size(); ++i)
        p.emitSymbol(mode[i], i == 0, true);
    padIf(p, p.FArgsFixed, p.fixed1() - modeWidth);
    c(p, n, 1);
    c(p, n, 2);
}

/// IN OUT as the source wrote it: INOUT as one word stays one word.
void inOutArgument(YPrinter& p, YDataHolder& n, bool nocopy)
{
    // The node's text decides, without regard to case: "InOut" stays one word, any other text
    // becomes two.
    const bool oneWord = n.yyString.compare(QLatin1String("INOUT"), Qt::CaseInsensitive) == 0;
    QStringList words = oneWord ? QStringList{QStringLiteral("INOUT")}
                                : QStringList{QStringLiteral("IN"), QStringLiteral("OUT")};
    if (nocopy)
        words.append(QStringLiteral("NOCOPY"));
    // INOUT has 5 characters, IN OUT has 6 with its blank, and NOCOPY adds 7 with the blank before
    // it. IN OUT NOCOPY therefore counts 13. The number has to be kept in step with the words
    // above, or the types leave their column.
    const int w = (oneWord ? 5 : 6) + (nocopy ? 7 : 0);
    modeArgument(p, n, words, w);
}

/// A data type keyword with an optional length in parentheses.
void sizedType(YPrinter& p, YDataHolder& n, const char* keyword)
{
    k(p, keyword);
    // Without a child the keyword stands alone, so VARCHAR2 gets no empty parentheses.
    if (n.childCount() > 0) {
        openParen(p);
        text(p, n, 0);
        closeParen(p);
    }
}

void numberType(YPrinter& p, YDataHolder& n)
{
    k(p, "NUMBER");
    // Three shapes follow from the child count: none gives NUMBER, one gives NUMBER(10) and two
    // give NUMBER(10,2).
    if (n.childCount() == 0)
        return;
    openParen(p);
    text(p, n, 0);
    if (n.childCount() > 1) {
        // The comma takes its spacing from the parenthesis options: the blank before it from
        // FSpaceBeforeParens, the one after it from FSpaceInsideParens.
        p.emitSymbol(QStringLiteral(","), p.FSpaceBeforeParens, p.FSpaceInsideParens);
        text(p, n, 1);
    }
    closeParen(p);
}

// No blanks are asked for around the percent sign, so the name and its suffix stay one unit, as in
// emp%ROWTYPE.
void typeSuffix(YPrinter& p, YDataHolder& n, const char* suffix)
{
    c(p, n, 0);
    k(p, "%");
    k(p, suffix);
}

} // namespace

// Binds the node names of declarations, parameters and data types to their layouts. The layouts
// that pad read the widths set by the list around them, so they rely on being printed from within
// that list.
void registerDeclarationLayouts()
{
    YPrinter::registerLayout(QStringLiteral("opt_declarations"), &declarations);
    YPrinter::registerLayout(QStringLiteral("list_declarations"), &declarationList);
    YPrinter::registerLayout(QStringLiteral("variable_declaration"), &variable);
    YPrinter::registerLayout(QStringLiteral("variable_declaration_constant"), &constant);
    YPrinter::registerLayout(QStringLiteral("opt_variable_declaration_assignment"),
                             [](YPrinter& p, YDataHolder& n) {
                                 k(p, ":=", true, false);
                                 c(p, n, 0);
                             });
    YPrinter::registerLayout(QStringLiteral("opt_variable_declaration_default"),
                             [](YPrinter& p, YDataHolder& n) {
                                 k(p, "DEFAULT", true, true);
                                 c(p, n, 0);
                             });
    YPrinter::registerLayout(QStringLiteral("not_null"), [](YPrinter& p, YDataHolder&) {
        // Brings its own leading blank and leaves none behind, so it can be left out after a type
        // without a gap remaining.
        k(p, "NOT", true, true);
        k(p, "NULL");
    });
    YPrinter::registerLayout(QStringLiteral("exception_declaration"), [](YPrinter& p, YDataHolder& n) {
        c(p, n, 0);
        // Uses the same padding as a variable, so EXCEPTION starts in the column of the types. The
        // keyword asks for the separating blank itself, hence no blankAfter as in variable.
        padIf(p, p.FVarsFixed, p.fixed0() + p.fixed1() - width(n, 0));
        k(p, "EXCEPTION", true, false);
        c(p, n, 1);
    });
    YPrinter::registerLayout(QStringLiteral("exception_pragma"), [](YPrinter& p, YDataHolder& n) {
        k(p, "PRAGMA");
        k(p, "EXCEPTION_INIT", true, false);
        {
            YPrinter::ModesScope modes(p, false);
            c(p, n, 0);
        }
        c(p, n, 1);
    });
    YPrinter::registerLayout(QStringLiteral("table_var_dec"), [](YPrinter& p, YDataHolder& n) {
        c(p, n, 0);
        // Padded exactly like a variable, so both kinds line up when they share a list.
        padIf(p, p.FVarsFixed, p.fixed0() + p.fixed1() - width(n, 0));
        blankAfter(p);
        c(p, n, 1);
        c(p, n, 2);
    });
    YPrinter::registerLayout(QStringLiteral("cursor_declaration"), [](YPrinter& p, YDataHolder& n) {
        k(p, "CURSOR", false, true);
        c(p, n, 0);
        c(p, n, 1);
        c(p, n, 2);
        // Just the query is indented. Child 4 is printed after the indentation has ended, and the
        // closing newLine separates the cursor from the next declaration.
        indented(p, [&] { c(p, n, 3); });
        c(p, n, 4);
        p.newLine();
    });
    YPrinter::registerLayout(QStringLiteral("cursor_spec"), [](YPrinter& p, YDataHolder& n) {
        k(p, "CURSOR", false, true);
        for (int i = 0; i <= 3; ++i)
            c(p, n, i);
    });
    YPrinter::registerLayout(QStringLiteral("record_declaration"), [](YPrinter& p, YDataHolder& n) {
        k(p, "TYPE", false, true);
        c(p, n, 0);
        k(p, "IS", true, true);
        // The gap before the field list is left to the parenthesis spacing, as after VALUES or IN.
        kq(p, "RECORD", true);
        c(p, n, 1);
        c(p, n, 2);
    });
    YPrinter::registerLayout(QStringLiteral("ref_cursor_declaration"), [](YPrinter& p, YDataHolder& n) {
        k(p, "TYPE", false, true);
        c(p, n, 0);
        k(p, "IS", true, true);
        k(p, "REF", false, true);
        k(p, "CURSOR");
        c(p, n, 1);
        c(p, n, 2);
        p.newLine();
    });
    YPrinter::registerLayout(QStringLiteral("subtype_declaration"), [](YPrinter& p, YDataHolder& n) {
        k(p, "SUBTYPE", false, true);
        c(p, n, 0);
        k(p, "IS", true, true);
        c(p, n, 1);
        c(p, n, 2);
    });
    YPrinter::registerLayout(QStringLiteral("table_type_dec"), [](YPrinter& p, YDataHolder& n) {
        k(p, "TYPE", false, true);
        c(p, n, 0);
        k(p, "IS", true, true);
        k(p, "TABLE", false, true);
        k(p, "OF", false, true);
        c(p, n, 1);
        // The INDEX BY part is fixed text and takes nothing from the node; it is indented under
        // the TYPE line and comes between the element type and child 2.
        indented(p, [&] {
            k(p, "INDEX", false, true);
            k(p, "BY", false, true);
            k(p, "BINARY_INTEGER");
        });
        c(p, n, 2);
        p.newLine();
    });
    YPrinter::registerLayout(QStringLiteral("type_spec_row"),
                             [](YPrinter& p, YDataHolder& n) { typeSuffix(p, n, "ROW"); });
    YPrinter::registerLayout(QStringLiteral("type_spec_rowtype"),
                             [](YPrinter& p, YDataHolder& n) { typeSuffix(p, n, "ROWTYPE"); });
    YPrinter::registerLayout(QStringLiteral("type_spec_type"),
                             [](YPrinter& p, YDataHolder& n) { typeSuffix(p, n, "TYPE"); });
    YPrinter::registerLayout(QStringLiteral("opt_parameter_list"), [](YPrinter& p, YDataHolder& n) {
        YPrinter::ModesScope modes(p, p.FParamsStacked);
        YPrinter::AlignScope align(p, p.FParamsFixed);
        // The names are padded to the widest of the list (the list carries it).
        YPrinter::FixedScope fixed(p, qMax(n.length, child(n, 0).length));
        parenthesis(p, [&] { c(p, n, 0); });
    });
    // name [IN] type
    YPrinter::registerLayout(QStringLiteral("parameter"), [](YPrinter& p, YDataHolder& n) {
        c(p, n, 0);
        padIf(p, p.FParamsFixed, p.fixed0() - width(n, 0));
        // With three children the middle one is the mode and separates name from type; otherwise a
        // plain blank does.
        if (n.childCount() == 3) {
            c(p, n, 1);
        } else {
            blankAfter(p);
        }
        // The type is the last child in both shapes: index 2 with a mode, index 1 without.
        c(p, n, n.childCount() - 1);
    });
    YPrinter::registerLayout(QStringLiteral("argument_list"), &argumentList);
    YPrinter::registerLayout(QStringLiteral("argument"), [](YPrinter& p, YDataHolder& n) {
        c(p, n, 0);
        // An argument without a mode must end up as wide as one that has it, including the two
        // blanks around the mode. With a widest name of 8, a widest mode of 10 and a name of 5, it
        // takes 5 + 4 + 1 + 10 = 20 characters, the same as in modeArgument.
        padIf(p, p.FArgsFixed, p.fixed0() - width(n, 0) + 1);
        blank(p);
        padIf(p, p.FArgsFixed, p.fixed1());
        c(p, n, 1);
        c(p, n, 2);
    });
    YPrinter::registerLayout(QStringLiteral("argument_in"), [](YPrinter& p, YDataHolder& n) {
        modeArgument(p, n, {QStringLiteral("IN")}, 2);
    });
    YPrinter::registerLayout(QStringLiteral("argument_out"), [](YPrinter& p, YDataHolder& n) {
        modeArgument(p, n, {QStringLiteral("OUT")}, 3);
    });
    YPrinter::registerLayout(QStringLiteral("argument_out_nocopy"), [](YPrinter& p, YDataHolder& n) {
        // The width 10 is OUT (3), a blank and NOCOPY (6).
        modeArgument(p, n, {QStringLiteral("OUT"), QStringLiteral("NOCOPY")}, 10);
    });
    YPrinter::registerLayout(QStringLiteral("argument_in_out"),
                             [](YPrinter& p, YDataHolder& n) { inOutArgument(p, n, false); });
    YPrinter::registerLayout(QStringLiteral("argument_in_out_nocopy"),
                             [](YPrinter& p, YDataHolder& n) { inOutArgument(p, n, true); });
    YPrinter::registerLayout(QStringLiteral("argument_default"), [](YPrinter& p, YDataHolder& n) {
        k(p, "DEFAULT", true, true);
        c(p, n, 0);
    });
    YPrinter::registerLayout(QStringLiteral("argument_default_with_assignment"),
                             [](YPrinter& p, YDataHolder& n) {
                                 k(p, ":=", true, true);
                                 k(p, "DEFAULT", false, true);
                                 c(p, n, 0);
                             });

    // Pairs of node name and keyword for the types that may carry a length. A further type of this
    // kind needs only a new row.
    static const char* const sized[][2] = {
        {"datatype_char", "CHAR"},         {"datatype_character", "CHARACTER"},
        {"datatype_nchar", "NCHAR"},       {"datatype_nvarchar2", "NVARCHAR2"},
        {"datatype_timestamp", "TIMESTAMP"}, {"datatype_varchar", "VARCHAR"},
        {"datatype_varchar2", "VARCHAR2"},
    };
    for (const auto& t : sized) {
        // The pointer is copied into the lambda, which runs long after this loop has ended. It
        // stays valid because it points to a string literal; a reference to t would not outlive
        // the loop.
        const char* keyword = t[1];
        YPrinter::registerLayout(QString::fromLatin1(t[0]),
                                 [keyword](YPrinter& p, YDataHolder& n) { sizedType(p, n, keyword); });
    }
    YPrinter::registerLayout(QStringLiteral("datatype_number"), &numberType);
    YPrinter::registerLayout(QStringLiteral("datatype_double_precision"), [](YPrinter& p, YDataHolder&) {
        k(p, "DOUBLE", false, true);
        k(p, "PRECISION");
    });
    YPrinter::registerLayout(QStringLiteral("datatype_long_raw"), [](YPrinter& p, YDataHolder&) {
        k(p, "LONG", false, true);
        k(p, "RAW");
    });
    // Types printed as their keyword alone: the layout does not read the node, so a type that
    // needs a length has to go through sizedType or a layout of its own.
    static const char* const plain[][2] = {
        {"datatype_binary_integer", "BINARY_INTEGER"}, {"datatype_blob", "BLOB"},
        {"datatype_boolean", "BOOLEAN"},               {"datatype_date", "DATE"},
        {"datatype_dec", "DEC"},                       {"datatype_decimal", "DECIMAL"},
        {"datatype_int", "INT"},                       {"datatype_integer", "INTEGER"},
        {"datatype_long", "LONG"},                     {"datatype_mlslabel", "MLSLABEL"},
        {"datatype_natural", "NATURAL"},               {"datatype_numeric", "NUMERIC"},
        {"datatype_pls_integer", "PLS_INTEGER"},       {"datatype_positive", "POSITIVE"},
        {"datatype_raw", "RAW"},                       {"datatype_real", "REAL"},
        {"datatype_smallint", "SMALLINT"},             {"datatype_xmltype", "XMLTYPE"},
    };
    for (const auto& t : plain) {
        const char* keyword = t[1];
        YPrinter::registerLayout(QString::fromLatin1(t[0]),
                                 [keyword](YPrinter& p, YDataHolder&) { k(p, keyword); });
    }
}

} // namespace layout
