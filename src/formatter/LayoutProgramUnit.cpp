// Layout of procedures, functions and packages: heading, argument list, RETURN, IS / AS,
// declarations, body and END with its name.

#include "formatter/LayoutSteps.h"

namespace layout {
namespace {

/// A procedure or function body; `first` is the index of its name (1 when a CREATE prefix
/// comes first).
void unitBody(YPrinter& p, YDataHolder& n, const char* keyword, int first)
{
    // The node needs first + 9 children, 9 without a CREATE prefix and 10 with one, because c
    // demands that each child exists. A part the source left out must therefore still be there as
    // a node. Procedures and functions share these slots, so a new slot in one grammar form shifts
    // the indexes of all four kinds.
    p.newLine();
    if (first == 1) {
        c(p, n, 0);
        // The CREATE layouts end without a blank, so the keyword brings its own here; at the start
        // of a line it must not.
        k(p, keyword, true, true);
    } else {
        k(p, keyword, false, true);
    }
    // Six children stand before END: 0 to 5 when first is 0, 1 to 6 when it is 1.
    for (int i = first; i < first + 6; ++i)
        c(p, n, i);
    k(p, "END", false, true);
    c(p, n, first + 6);
    // END asked for a blank after it, which is left over when the child just printed writes
    // nothing; trimming has to come before the last two children.
    p.trim();
    c(p, n, first + 7);
    c(p, n, first + 8);
}

void package(YPrinter& p, YDataHolder& n, bool body)
{
    k(p, "PACKAGE", false, true);
    if (body)
        k(p, "BODY", false, true);
    c(p, n, 0);
    c(p, n, 1);
    c(p, n, 2);
    // Only child 3 is indented; the indent is closed before END, which so returns to the margin of
    // PACKAGE.
    indented(p, [&] { c(p, n, 3); });
    k(p, "END", false, true);
    c(p, n, 4);
    p.trim();
}

void isOrAs(YPrinter& p, const char* keyword)
{
    lineOrBlank(p, p.FAsAtNewLine);
    // No blank follows the keyword, so whatever is printed next must bring its own blank or line.
    k(p, keyword);
}

} // namespace

void registerProgramUnitLayouts()
{
    YPrinter::registerLayout(QStringLiteral("procedure_body"),
                             [](YPrinter& p, YDataHolder& n) { unitBody(p, n, "PROCEDURE", 0); });
    YPrinter::registerLayout(QStringLiteral("procedure_body_with_start"),
                             [](YPrinter& p, YDataHolder& n) { unitBody(p, n, "PROCEDURE", 1); });
    YPrinter::registerLayout(QStringLiteral("function_body"),
                             [](YPrinter& p, YDataHolder& n) { unitBody(p, n, "FUNCTION", 0); });
    YPrinter::registerLayout(QStringLiteral("function_body_with_start"),
                             [](YPrinter& p, YDataHolder& n) { unitBody(p, n, "FUNCTION", 1); });
    YPrinter::registerLayout(QStringLiteral("procedure_spec"), [](YPrinter& p, YDataHolder& n) {
        p.newLine();
        k(p, "PROCEDURE", false, true);
        c(p, n, 0);
        c(p, n, 1);
        p.trim();
        c(p, n, 2);
    });
    YPrinter::registerLayout(QStringLiteral("function_spec"), [](YPrinter& p, YDataHolder& n) {
        p.newLine();
        k(p, "FUNCTION", false, true);
        c(p, n, 0);
        c(p, n, 1);
        c(p, n, 2);
        p.trim();
        c(p, n, 3);
    });
    // The kind's name notwithstanding, this one prints PACKAGE alone; the word BODY comes only
    // with package_body_with_body.
    YPrinter::registerLayout(QStringLiteral("package_body"),
                             [](YPrinter& p, YDataHolder& n) { package(p, n, false); });
    YPrinter::registerLayout(QStringLiteral("package_body_with_body"),
                             [](YPrinter& p, YDataHolder& n) { package(p, n, true); });
    YPrinter::registerLayout(QStringLiteral("create_or_replace"), [](YPrinter& p, YDataHolder&) {
        k(p, "CREATE");
        k(p, "OR", true, true);
        k(p, "REPLACE");
    });
    YPrinter::registerLayout(QStringLiteral("create"), [](YPrinter& p, YDataHolder&) { k(p, "CREATE"); });
    YPrinter::registerLayout(QStringLiteral("is"), [](YPrinter& p, YDataHolder&) { isOrAs(p, "IS"); });
    YPrinter::registerLayout(QStringLiteral("as"), [](YPrinter& p, YDataHolder&) { isOrAs(p, "AS"); });
    // RETURN, or RETURNING where the source wrote it (RETURNING INTO of EXECUTE IMMEDIATE).
    YPrinter::registerLayout(QStringLiteral("opt_return"), [](YPrinter& p, YDataHolder& n) {
        // Case is ignored, so "returning" in the source prints RETURNING; any other text, an empty
        // one included, prints RETURN.
        const bool returning = n.yyString.compare(QLatin1String("RETURNING"), Qt::CaseInsensitive) == 0;
        indented(p, [&] {
            p.emitSymbol(returning ? QStringLiteral("RETURNING") : QStringLiteral("RETURN"), false, true);
            c(p, n, 0);
        });
    });
}

} // namespace layout
