// Layout of MySQL's own forms: joins and LIMIT (FROM items and a clause under the query
// options), CASE, the MySQL operators, and the short statements (USE, DROP, TRUNCATE, CALL,
// SET) that stand on one line.

#include "formatter/LayoutSteps.h"

#include <limits>

namespace layout {
namespace {

/// SET STATEMENT variables FOR, in the modes of a statement's words.
void setStatementHead(YPrinter& p, YDataHolder& n)
{
    YPrinter::ModesScope modes(p, false);
    k(p, "SET", false, true);
    c(p, n, 0);
    blank(p);
    c(p, n, 1);
    k(p, "FOR", true, false);
}

/// A keyword taken from the source, in keyword case, with the wrap check.
void keyword(YPrinter& p, YDataHolder& n)
{
    p.emitSymbol(n.yyString.toUpper(), false, false);
}

/// A join clause is a FROM item on a line of its own, hung where FROM hangs.
void joinClause(YPrinter& p, YDataHolder& n)
{
    p.trimLineEnd();
    clause(p, "FROM", p.align());
    c(p, n, 0);
    blank(p);
    c(p, n, 1);
    if (!isEmpty(n, 2)) {
        blank(p);
        c(p, n, 2);
    }
}

void limitClause(YPrinter& p, YDataHolder& n)
{
    p.trimLineEnd();
    clause(p, "LIMIT", p.FSelectAlignLeft);
    k(p, "LIMIT", false, true);
    c(p, n, 0);
    if (n.childCount() == 2) {
        p.listComma(false);
        c(p, n, 1);
    } else if (n.childCount() == 3) {
        blank(p);
        c(p, n, 1);
        blank(p);
        c(p, n, 2);
    }
}

/// CASE stays on its line; a long one breaks where a keyword may go to the next line.
void caseExpression(YPrinter& p, YDataHolder& n, bool simple)
{
    k(p, "CASE");
    int i = 0;
    if (simple) {
        blank(p);
        c(p, n, i++);
    }
    const YDataHolder& whens = child(n, i++);
    for (int w = whens.childCount() - 1; w >= 0; --w) {
        blank(p);
        p.dispatch(whens.child(w));
    }
    if (!isEmpty(n, i)) {
        blank(p);
        c(p, n, i);
    }
    k(p, "END", true, false);
}

void binaryOperation(YPrinter& p, YDataHolder& n)
{
    c(p, n, 0);
    blank(p);
    c(p, n, 1);
    blank(p);
    c(p, n, 2);
}

/// A statement keyword and what follows it, set apart by blanks.
void statement(YPrinter& p, YDataHolder& n, const char* word)
{
    YPrinter::ModesScope modes(p, false); // its lists (DROP TABLE a, b) stay on the line
    k(p, word);
    for (int i = 0; i < n.childCount(); ++i) {
        if (isEmpty(n, i))
            continue;
        blank(p);
        c(p, n, i);
    }
}

/// Parts of a MySQL form gathered from the end (a right-recursive list), set apart by blanks.
void reversedWords(YPrinter& p, YDataHolder& n)
{
    bool first = true;
    for (int i = n.childCount() - 1; i >= 0; --i) {
        if (isEmpty(n, i))
            continue;
        if (!first)
            blank(p);
        first = false;
        c(p, n, i);
    }
}

/// A MySQL column: laid out as a declaration of a table (the names padded to the widest with
/// the Fixed option), then its attributes.
void columnDefinition(YPrinter& p, YDataHolder& n)
{
    c(p, n, 0);
    padIf(p, p.FVarsFixed, p.fixed0() + p.fixed1() - child(n, 0).length);
    blankAfter(p);
    c(p, n, 1);
    c(p, n, 2);
    if (isKind(n, 3, "opt_variable_declaration_default")) {
        k(p, "DEFAULT", true, false);
        c(p, child(n, 3), 0);
        p.trimLineEnd();
    } else {
        c(p, n, 3);
    }
    if (!isEmpty(n, 4) && child(n, 4).childCount() > 0) {
        blank(p);
        c(p, n, 4);
    }
}

constexpr auto reg = &registerForm;

} // namespace

void registerMySQLLayouts()
{
    reg("keyword", &keyword);
    reg("operator", &keyword);
    reg("words", [](YPrinter& p, YDataHolder& n) { words(p, n); });
    // MariaDB's anonymous block opens as BEGIN NOT ATOMIC, laid out as BEGIN is.
    reg("begin_not_atomic", [](YPrinter& p, YDataHolder& n) { words(p, n); });
    reg("joined_table", [](YPrinter& p, YDataHolder& n) {
        c(p, n, 0);
        c(p, n, 1);
    });
    reg("join_clause", &joinClause);
    reg("join_on", [](YPrinter& p, YDataHolder& n) {
        k(p, "ON", false, true);
        c(p, n, 0);
    });
    reg("join_using", [](YPrinter& p, YDataHolder& n) {
        kq(p, "USING");
        c(p, n, 0);
    });
    for (const char* kind : {"limit_clause", "limit_clause_comma", "limit_clause_offset"})
        reg(kind, &limitClause);
    // FETCH FIRST n ROWS ONLY: a clause of its own, hung as LIMIT hangs.
    reg("offset_clause", [](YPrinter& p, YDataHolder& n) {
        p.trimLineEnd();
        clause(p, "OFFSET", p.FSelectAlignLeft);
        YPrinter::ModesScope modes(p, false);
        words(p, n);
    });
    reg("offset_fetch", [](YPrinter& p, YDataHolder& n) {
        c(p, n, 0);
        c(p, n, 1);
    });
    reg("fetch_clause", [](YPrinter& p, YDataHolder& n) {
        p.trimLineEnd();
        clause(p, "FETCH", p.FSelectAlignLeft);
        YPrinter::ModesScope modes(p, false);
        words(p, n);
    });
    reg("function_call_empty", [](YPrinter& p, YDataHolder& n) {
        c(p, n, 0);
        callParen(p);
        p.emitSymbol(QStringLiteral(")"), false, false);
    });
    reg("case_expression", [](YPrinter& p, YDataHolder& n) { caseExpression(p, n, false); });
    reg("case_expression_simple", [](YPrinter& p, YDataHolder& n) { caseExpression(p, n, true); });
    reg("case_when", [](YPrinter& p, YDataHolder& n) {
        k(p, "WHEN", false, true);
        c(p, n, 0);
        k(p, "THEN", true, true);
        c(p, n, 1);
    });
    reg("case_else", [](YPrinter& p, YDataHolder& n) {
        k(p, "ELSE", false, true);
        c(p, n, 0);
    });
    reg("binary_operation", &binaryOperation);
    reg("prefix_operation", [](YPrinter& p, YDataHolder& n) {
        c(p, n, 0);
        c(p, n, 1);
    });
    // ODBC's escape in its braces: {d '2001-01-01'}, {fn LENGTH(a)}, {oj t LEFT JOIN u ON ...}.
    reg("odbc_escape", [](YPrinter& p, YDataHolder& n) {
        YPrinter::ModesScope modes(p, false);
        k(p, "{");
        for (int i = 0; i < n.childCount(); ++i) {
            if (i > 0)
                blank(p);
            c(p, n, i);
        }
        k(p, "}");
        p.nodeComments(n);
    });
    reg("interval", [](YPrinter& p, YDataHolder& n) {
        statement(p, n, "INTERVAL");
    });
    reg("logical_factor_regexp", [](YPrinter& p, YDataHolder& n) {
        c(p, n, 0);
        if (!isEmpty(n, 1))
            c(p, n, 1);
        blank(p);
        c(p, n, 2);
        blank(p);
        c(p, n, 3);
    });
    reg("logical_factor_is", [](YPrinter& p, YDataHolder& n) {
        c(p, n, 0);
        k(p, "IS", true, false);
        if (!isEmpty(n, 1))
            c(p, n, 1);
        blank(p);
        c(p, n, 2);
    });
    reg("on_duplicate_key", [](YPrinter& p, YDataHolder& n) {
        p.trimLineEnd();
        clause(p, "VALUES", p.FInsertAlignLeft);
        k(p, "ON", false, true);
        k(p, "DUPLICATE", false, true);
        k(p, "KEY", false, true);
        k(p, "UPDATE", false, true);
        YPrinter::ModesScope modes(p, p.FUpdateStacked);
        c(p, n, 0);
    });
    reg("mysql_words", &reversedWords);
    reg("column_definition", &columnDefinition);
    reg("datatype_mysql", [](YPrinter& p, YDataHolder& n) {
        c(p, n, 0);
        if (n.childCount() > 1) {
            YPrinter::ModesScope modes(p, false);
            openParen(p);
            c(p, n, 1);
            closeParen(p);
        }
    });
    // ALTER TABLE with MySQL's changes: as ALTER TABLE ... ADD, its changes kept on the line.
    reg("alter_table_mysql", [](YPrinter& p, YDataHolder& n) {
        YPrinter::ModesScope modes(p, false);
        k(p, "ALTER", false, true);
        k(p, "TABLE", false, true);
        c(p, n, 0);
        blank(p);
        c(p, n, 1);
    });
    reg("table_option", [](YPrinter& p, YDataHolder& n) {
        c(p, n, 0);
        p.emitSymbol(QStringLiteral("="), false, false);
        c(p, n, 1);
    });
    reg("show_command", [](YPrinter& p, YDataHolder& n) { statement(p, n, "SHOW"); });
    reg("show_like", [](YPrinter& p, YDataHolder& n) { statement(p, n, "LIKE"); });
    reg("show_where", [](YPrinter& p, YDataHolder& n) { statement(p, n, "WHERE"); });
    reg("show_from", [](YPrinter& p, YDataHolder& n) { statement(p, n, "FROM"); });
    // EXPLAIN of a statement: the statement on the next lines, laid out as it is alone.
    reg("explain_command", [](YPrinter& p, YDataHolder& n) {
        c(p, n, 0);
        const YDataHolder& what = child(n, 1);
        if (what.name == QLatin1String("identifier") || what.name == QLatin1String("list_dot")) {
            blank(p);
        } else {
            p.newLine();
        }
        c(p, n, 1);
    });
    // GRANT, REVOKE, RENAME TABLE: their parts in order, on one line (broken at the margin).
    reg("grant_command", [](YPrinter& p, YDataHolder& n) {
        YPrinter::ModesScope modes(p, false);
        for (int i = 0; i < n.childCount(); ++i) {
            if (isEmpty(n, i))
                continue;
            if (i > 0)
                blank(p);
            c(p, n, i);
        }
    });
    // 'name'@'host' stays one word: a line break before the "@" would make "@'host'" a
    // user variable.
    reg("account", [](YPrinter& p, YDataHolder& n) {
        c(p, n, 0);
        struct Restore {
            YPrinter& p;
            qint32 margin;
            ~Restore() { p.FMargin = margin; }
        } restore{p, p.FMargin};
        p.FMargin = std::numeric_limits<qint32>::max();
        for (int i = 1; i < n.childCount(); ++i)
            c(p, n, i);
    });
    reg("use_command", [](YPrinter& p, YDataHolder& n) { statement(p, n, "USE"); });
    reg("drop_command", [](YPrinter& p, YDataHolder& n) { statement(p, n, "DROP"); });
    reg("truncate_command", [](YPrinter& p, YDataHolder& n) { statement(p, n, "TRUNCATE"); });
    reg("call_command", [](YPrinter& p, YDataHolder& n) { statement(p, n, "CALL"); });
    reg("set_command_words", [](YPrinter& p, YDataHolder& n) { statement(p, n, "SET"); });
    // A SET list holding ":=" or a GLOBAL item: pairs as in every SET list, a target of kind
    // mysql_set_target carrying its own scope and operator.
    reg("mysql_set_list", [](YPrinter& p, YDataHolder& n) {
        const int count = n.childCount();
        for (int i = count - 2; i >= 0; i -= 2) {
            if (i != count - 2)
                p.listComma(false);
            c(p, n, i);
            if (!isKind(n, i, "mysql_set_target"))
                p.word(QStringLiteral("="), true, true);
            c(p, n, i + 1);
        }
    });
    // [GLOBAL] target, then its operator (= or :=)
    reg("mysql_set_target", [](YPrinter& p, YDataHolder& n) {
        const int last = n.childCount() - 1;
        for (int i = 0; i < last; ++i) {
            if (i > 0)
                blank(p);
            c(p, n, i);
        }
        p.word(child(n, last).yyString, true, true);
    });
    // SET STATEMENT variables FOR, then the query from the line's start
    reg("mysql_set_statement", [](YPrinter& p, YDataHolder& n) {
        setStatementHead(p, n);
        p.newLine();
        c(p, n, 2);
    });
    // SET STATEMENT ... FOR BEGIN ... END: the block opens its own line.
    reg("mysql_set_block", [](YPrinter& p, YDataHolder& n) {
        setStatementHead(p, n);
        c(p, n, 2);
    });
    // SET NAMES cs, x = v, ...: the character set first, then the assignments.
    reg("set_names_list", [](YPrinter& p, YDataHolder& n) {
        c(p, n, 0);
        p.listComma(false);
        c(p, n, 1);
    });
    reg("set_command", [](YPrinter& p, YDataHolder& n) {
        YPrinter::ModesScope modes(p, p.FUpdateStacked);
        named(p, "SET ", [&] {
            for (int i = 0; i < n.childCount(); ++i) {
                if (i > 0)
                    blank(p);
                c(p, n, i);
            }
        });
    });
}

} // namespace layout
