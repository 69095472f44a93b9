// Layout of MySQL's DDL beyond tables (databases, accounts, sequences, partitions, events)
// and of its stored programs: a routine's heading on its line and its body as a block, the
// compound statements laid out as the blocks and loops of the other dialect.

#include "formatter/LayoutSteps.h"

#include <utility>

namespace layout {
namespace {

/// The parts of a statement in order, on its line (broken at the margin), set apart by
/// blanks; its lists stay on the line.
void inRow(YPrinter& p, YDataHolder& n)
{
    YPrinter::ModesScope modes(p, false);
    bool first = true;
    for (int i = 0; i < n.childCount(); ++i) {
        if (isEmpty(n, i) || (isKind(n, i, "mysql_words") && child(n, i).childCount() == 0))
            continue;
        if (!first)
            blank(p);
        first = false;
        c(p, n, i);
    }
}

/// The statements of a compound statement, indented under its opening line.
void statements(YPrinter& p, YDataHolder& n, int i)
{
    indented(p, [&] { c(p, n, i); });
}

/// " label" after END ..., when the source gave one.
void endLabel(YPrinter& p, YDataHolder& n, int i)
{
    if (!isEmpty(n, i)) {
        blank(p);
        c(p, n, i);
    }
}

/// The body of a routine, a trigger, an event or a handler: a block starts its own line;
/// one statement follows on the next line, indented.
void routineBody(YPrinter& p, YDataHolder& n, int i)
{
    p.trimLineEnd();
    const YDataHolder& body = child(n, i);
    if (body.name == QLatin1String("begin_block")) {
        c(p, n, i);
        return;
    }
    if (body.name == QLatin1String("mysql_labeled")) {
        p.newLine();
        c(p, n, i);
        return;
    }
    indented(p, [&] { c(p, n, i); });
}

/// A routine's parameters: on the heading's line, unless arguments are stacked (then as the
/// arguments of the other dialect's program units).
void parameters(YPrinter& p, YDataHolder& n)
{
    if (n.name != QLatin1String("argument_list") || p.FArgsStacked) {
        p.dispatch(&n);
        return;
    }
    YPrinter::ModesScope modes(p, false);
    openParen(p);
    c(p, n, 0);
    closeParen(p);
}

/// CREATE PROCEDURE/FUNCTION: the heading and its parameters, RETURNS and the
/// characteristics on the heading's line; the body on the next lines.
void routine(YPrinter& p, YDataHolder& n)
{
    {
        YPrinter::ModesScope modes(p, false);
        c(p, n, 0);
        parameters(p, child(n, 1));
        for (int i = 2; i <= 3; ++i) {
            if (!isEmpty(n, i)) {
                blank(p);
                c(p, n, i);
            }
        }
    }
    routineBody(p, n, 4);
}

/// A trigger in MySQL's forms: as the trigger of the other dialect, heading, then its
/// timing, event and FOR EACH ROW indented on the next line, then the body.
void trigger(YPrinter& p, YDataHolder& n)
{
    c(p, n, 0);
    indented(p, [&] {
        c(p, n, 1);
        c(p, n, 2);
        if (!isEmpty(n, 3)) {
            p.trimLineEnd();
            p.newLine();
            c(p, n, 3);
            p.trimLineEnd();
        }
        if (!isEmpty(n, 4)) {
            blank(p);
            c(p, n, 4);
        }
    });
    routineBody(p, n, 5);
}

/// "label: BEGIN", the statements indented, "END label".
void labeledBlock(YPrinter& p, YDataHolder& block, YDataHolder& n, int endLabelAt)
{
    c(p, block, 0);
    statements(p, block, 1);
    c(p, block, 2);
    k(p, "END");
    endLabel(p, n, endLabelAt);
}

void labeled(YPrinter& p, YDataHolder& n)
{
    c(p, n, 0);
    k(p, ":", false, true);
    YDataHolder& what = child(n, 1);
    if (what.name == QLatin1String("begin_block")) {
        labeledBlock(p, what, n, 2);
    } else if (what.name == QLatin1String("mysql_labeled_end")) {
        labeledBlock(p, child(what, 0), what, 1);
    } else {
        c(p, n, 1);
    }
}

/// [label:] WHILE|FOR head DO statements END WHILE|FOR [label]; the FOR of a loop keeps a blank
/// after it in any case.
void headedLoop(YPrinter& p, YDataHolder& n, const char* word, bool blankAfterWord)
{
    c(p, n, 0);
    if (!isEmpty(n, 0))
        blank(p);
    k(p, word, false, blankAfterWord);
    c(p, n, 1);
    p.trimLineEnd();
    lineOrBlank(p, p.FLoopAtNewLine);
    c(p, n, 2);
    statements(p, n, 3);
    k(p, "END", false, true);
    k(p, word);
    endLabel(p, n, 4);
}

void whileLoop(YPrinter& p, YDataHolder& n)
{
    headedLoop(p, n, "WHILE", false);
}

void forLoop(YPrinter& p, YDataHolder& n)
{
    headedLoop(p, n, "FOR", true);
}

void repeatLoop(YPrinter& p, YDataHolder& n)
{
    k(p, "REPEAT");
    statements(p, n, 0);
    k(p, "UNTIL");
    c(p, n, 1);
    p.trimLineEnd();
    p.newLine();
    k(p, "END", false, true);
    k(p, "REPEAT");
    endLabel(p, n, 2);
}

void caseStatement(YPrinter& p, YDataHolder& n)
{
    k(p, "CASE");
    if (!isEmpty(n, 0)) {
        blank(p);
        c(p, n, 0);
    }
    indented(p, [&] {
        const YDataHolder& whens = child(n, 1);
        for (int w = whens.childCount() - 1; w >= 0; --w)
            p.dispatch(whens.child(w));
        c(p, n, 2);
    });
    k(p, "END", false, true);
    k(p, "CASE");
}

/// A list of partition definitions: one a line inside the parentheses.
void partitionList(YPrinter& p, YDataHolder& n)
{
    p.newLine();
    k(p, "(");
    YPrinter::ModesScope modes(p, true);
    const qint32 savedLeft = p.FLeft;
    p.FLeft = p.lineLength();
    struct Restore {
        YPrinter& p;
        qint32 left;
        ~Restore() { p.FLeft = left; }
    } restore{p, savedLeft};
    c(p, n, 0);
    k(p, ")");
}

constexpr auto reg = &registerForm;

} // namespace

void registerMySQLDDLLayouts()
{
    reg("mysql_ddl", &inRow);
    // A table option and the comma that sets it apart from the next.
    reg("option_comma", [](YPrinter& p, YDataHolder& n) {
        c(p, n, 0);
        k(p, ",");
    });
    reg("mysql_routine", &routine);
    // FETCH [NEXT] FROM c and its INTO clause, laid out as FETCH c INTO ...
    reg("mysql_fetch", [](YPrinter& p, YDataHolder& n) {
        const int last = n.childCount() - 1;
        {
            YPrinter::ModesScope modes(p, false);
            for (int i = 0; i < last; ++i) {
                if (i > 0)
                    blank(p);
                c(p, n, i);
            }
        }
        c(p, n, last);
    });
    reg("mysql_parameters", [](YPrinter& p, YDataHolder& n) {
        openParen(p);
        if (n.childCount() > 0)
            c(p, n, 0);
        p.emitSymbol(QStringLiteral(")"), p.FSpaceInsideParens && n.childCount() > 0, false);
    });
    reg("create_trigger_mysql", &trigger);
    reg("dml_update_all", [](YPrinter& p, YDataHolder&) { k(p, "UPDATE"); });
    // FULLTEXT or SPATIAL before INDEX, as UNIQUE stands there.
    reg("mysql_index_kind", [](YPrinter& p, YDataHolder& n) {
        p.word(n.yyString, true, false);
        p.nodeComments(n);
    });
    // CREATE EVENT: its heading, then ON SCHEDULE ... DO indented on the next line, then the
    // body.
    reg("mysql_event", [](YPrinter& p, YDataHolder& n) {
        {
            YPrinter::ModesScope modes(p, false);
            c(p, n, 0);
            indented(p, [&] {
                c(p, n, 1);
                blank(p);
                c(p, n, 2);
            });
        }
        routineBody(p, n, 3);
    });
    // ALTER EVENT name DO body: no schedule
    reg("mysql_event_alter", [](YPrinter& p, YDataHolder& n) {
        {
            YPrinter::ModesScope modes(p, false);
            c(p, n, 0);
            indented(p, [&] { c(p, n, 1); });
        }
        routineBody(p, n, 2);
    });
    // ALTER EVENT without a body: its heading, then its changes indented on the next line, as
    // CREATE EVENT lays out its schedule.
    reg("mysql_event_change", [](YPrinter& p, YDataHolder& n) {
        YPrinter::ModesScope modes(p, false);
        c(p, n, 0);
        indented(p, [&] {
            if (!isEmpty(n, 1)) {
                c(p, n, 1);
                blank(p);
            }
            c(p, n, 2);
        });
    });
    reg("mysql_labeled", &labeled);
    reg("mysql_labeled_statement", &labeled);
    reg("mysql_labeled_end", [](YPrinter& p, YDataHolder& n) {
        c(p, n, 0);
        endLabel(p, n, 1);
    });
    reg("mysql_declare", &inRow);
    reg("list_comma_words", [](YPrinter& p, YDataHolder& n) {
        c(p, n, 0);
        p.listComma(false);
        c(p, n, 1);
    });
    reg("mysql_declare_cursor", [](YPrinter& p, YDataHolder& n) {
        for (int i = 0; i < 4; ++i) {
            c(p, n, i);
            if (i < 3)
                blank(p);
        }
        statements(p, n, 4);
        p.trimLineEnd();
    });
    // [DECLARE] CONTINUE|EXIT HANDLER FOR conditions, then its statement.
    reg("mysql_handler", [](YPrinter& p, YDataHolder& n) {
        const int body = n.childCount() - 1;
        {
            YPrinter::ModesScope modes(p, false);
            for (int i = 0; i < body; ++i) {
                if (i > 0)
                    blank(p);
                c(p, n, i);
            }
        }
        routineBody(p, n, body);
    });
    reg("mysql_signal", [](YPrinter& p, YDataHolder& n) {
        c(p, n, 0);
        if (!isEmpty(n, 1)) {
            blank(p);
            c(p, n, 1);
        }
        k(p, "SET", true, true);
        YPrinter::ModesScope modes(p, false);
        c(p, n, 2);
    });
    reg("mysql_while", &whileLoop);
    reg("mysql_repeat", &repeatLoop);
    reg("mysql_for", &forLoop);
    reg("mysql_case_statement", &caseStatement);
    reg("mysql_case_when", [](YPrinter& p, YDataHolder& n) {
        k(p, "WHEN", false, true);
        c(p, n, 0);
        lineOrBlank(p, p.FThenAtNewLine);
        k(p, "THEN");
        statements(p, n, 1);
    });
    reg("mysql_case_else", [](YPrinter& p, YDataHolder& n) {
        k(p, "ELSE");
        statements(p, n, 0);
    });
    reg("elseif_seq", [](YPrinter& p, YDataHolder& n) {
        k(p, "ELSEIF");
        c(p, n, 0);
        p.trimLineEnd();
        lineOrBlank(p, p.FThenAtNewLine);
        k(p, "THEN");
        statements(p, n, 1);
        c(p, n, 2);
    });
    reg("mysql_partitions", [](YPrinter& p, YDataHolder& n) {
        YPrinter::ModesScope modes(p, false);
        p.trimLineEnd();
        p.newLine();
        c(p, n, 0);
        const YDataHolder& rest = child(n, 1);
        for (int i = rest.childCount() - 1; i >= 0; --i) {
            if (rest.child(i)->name != QLatin1String("mysql_partition_list"))
                blank(p);
            p.dispatch(rest.child(i));
        }
    });
    reg("mysql_partition_list", &partitionList);
    // CREATE TABLE ... LIKE t on its line; the query of CREATE TABLE ... [AS] SELECT on the
    // next lines, as a view's.
    reg("mysql_create_as", [](YPrinter& p, YDataHolder& n) {
        c(p, n, 0);
        YDataHolder& copy = child(n, 1);
        if (copy.name == QLatin1String("mysql_ddl")) {
            blank(p);
            c(p, n, 1);
        } else if (copy.name == QLatin1String("mysql_as_query")) {
            blank(p);
            c(p, copy, 0);
            statements(p, copy, 1);
        } else {
            statements(p, n, 1);
        }
    });
    reg("mysql_parens", [](YPrinter& p, YDataHolder& n) {
        YPrinter::ModesScope modes(p, false);
        openParen(p);
        if (n.childCount() > 0)
            c(p, n, 0);
        closeParen(p);
    });
    // ALTER IGNORE|ONLINE TABLE t ...: its heading as words, the changes on its line (as
    // ALTER TABLE's).
    reg("mysql_alter_table", [](YPrinter& p, YDataHolder& n) {
        YPrinter::ModesScope modes(p, false);
        c(p, n, 0);
        blank(p);
        c(p, n, 1);
    });
    reg("table_option_spaced", [](YPrinter& p, YDataHolder& n) {
        c(p, n, 0);
        k(p, "=", true, true);
        c(p, n, 1);
    });
}

} // namespace layout
