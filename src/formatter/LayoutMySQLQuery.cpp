// Layout of MySQL's query forms (WITH, windows, set operators between parenthesised
// queries, select options, locking clauses, index hints, calls with their own syntax), its
// INSERT, REPLACE, UPDATE and DELETE with modifiers and several tables, and the short
// statements of a session. They follow their nearest older kinds: clauses hang where FROM
// hangs, lists follow the query and DML options, short statements stay on one line.

#include "formatter/LayoutSteps.h"

namespace layout {
namespace {

/// True when the node is the symbol given (a comma or parenthesis kept as an operator).
bool isSymbol(const YDataHolder* n, const char* symbol)
{
    return n && n->name == QLatin1String("operator") && n->yyString == QLatin1String(symbol);
}

/// The children in order (or from the last, for a right-recursive list), set apart by one
/// blank (none before a comma or ")", none after "(", none around the "@" of an account such
/// as u@'h'); empty ones leave no blank. Lists inside stay on the line.
void phraseIn(YPrinter& p, YDataHolder& n, bool reversed)
{
    YPrinter::ModesScope modes(p, false);
    const YDataHolder* previous = nullptr;
    const int count = n.childCount();
    for (int k = 0; k < count; ++k) {
        const int i = reversed ? count - 1 - k : k;
        if (isEmpty(n, i))
            continue;
        const YDataHolder* part = n.child(i);
        if (previous && !isSymbol(previous, "(") && !isSymbol(part, ",") && !isSymbol(part, ")")
            && !isSymbol(previous, "@") && !isSymbol(part, "@")) {
            p.trimLineEnd(); // an order item without direction ends in a blank of its own
            blank(p);
        }
        previous = part;
        c(p, n, i);
    }
}

void phrase(YPrinter& p, YDataHolder& n)
{
    phraseIn(p, n, false);
}

/// Children i.. of a node, each after a blank, skipping empty ones.
void restAfterBlanks(YPrinter& p, const YDataHolder& n, int from)
{
    for (int i = from; i < n.childCount(); ++i) {
        if (isEmpty(n, i))
            continue;
        // RETURNING opens a line of its own: no blank is left before it
        if (!isKind(n, i, "returning"))
            blank(p);
        c(p, n, i);
    }
}

/// The first keyword of a statement's verb (a keyword, or a phrase of keywords).
const YDataHolder& firstWord(const YDataHolder& verb)
{
    return verb.name == QLatin1String("keyword") ? verb : child(verb, 0);
}

/// A statement block named by its verb's first word (INSERT, REPLACE, UPDATE, DELETE), its
/// other words (IGNORE, INTO ...) after it; the body's clauses hang at the block margin.
template <typename F>
void verbBlock(YPrinter& p, const YDataHolder& verb, F&& body)
{
    p.openBlock(firstWord(verb).yyString.toUpper() + QLatin1Char(' '));
    struct Close {
        YPrinter& p;
        ~Close() { p.closeBlock(false); }
    } close{p};
    bool first = true;
    if (verb.name != QLatin1String("keyword")) {
        for (int i = 1; i < verb.childCount(); ++i) {
            if (isEmpty(verb, i))
                continue;
            if (!first)
                blank(p);
            first = false;
            c(p, verb, i);
        }
    }
    if (!first)
        blank(p);
    body();
}

/// A clause of a MySQL statement on its own line, hung at the block margin.
void clauseLine(YPrinter& p, const char* keyword, bool alignLeft)
{
    p.trimLineEnd();
    clause(p, keyword, alignLeft);
}

void cteStatement(YPrinter& p, YDataHolder& n)
{
    {
        YPrinter::ModesScope modes(p, false);
        k(p, "WITH", false, true);
        if (!isEmpty(n, 0)) {
            c(p, n, 0);
            blank(p);
        }
        c(p, n, 1);
    }
    p.newLine();
    c(p, n, 2);
}

/// name [(columns)] AS (query): the query aligned after its parenthesis.
void cte(YPrinter& p, YDataHolder& n)
{
    c(p, n, 0);
    if (!isEmpty(n, 1)) {
        blank(p);
        c(p, n, 1);
    }
    k(p, "AS", true, true);
    parenthesis(p, [&] {
        c(p, n, 2);
        p.trimLineEnd(); // a query ending in UNION's empty line leaves no blanks on it
    });
    // CYCLE columns RESTRICT after the parenthesis.
    if (n.childCount() > 3) {
        blank(p);
        c(p, n, 3);
    }
}

/// ORDER BY (child at) and LIMIT (the child after it) of a whole chain of queries or of
/// VALUES: at the margin, as the queries' parentheses stand.
void wholeOrderAndLimit(YPrinter& p, YDataHolder& n, int at)
{
    YPrinter::ModesScope modes(p, p.FOrderStacked);
    if (isKind(n, at, "order_clause")) {
        p.newLine();
        k(p, "ORDER", false, true);
        k(p, "BY", false, true);
        c(p, child(n, at), 0);
        p.trimLineEnd();
    }
    if (n.childCount() > at + 1)
        c(p, n, at + 1);
}

/// Parenthesised queries joined by set operators, then ORDER BY and LIMIT of the whole.
void queryChain(YPrinter& p, YDataHolder& n)
{
    const YDataHolder& chain = child(n, 0);
    for (int i = chain.childCount() - 1; i >= 0; --i) {
        YDataHolder* part = chain.child(i);
        if (part->name == QLatin1String("query_parens")) {
            p.dispatch(part);
        } else if (part->name == QLatin1String("select_expression")) {
            // The last operand without parentheses: its SELECT block, then the clauses of the
            // whole at the margin.
            p.dispatch(part);
        } else {
            p.newLine();
            p.dispatch(part);
            if (i == 0 || chain.child(i - 1)->name != QLatin1String("select_expression"))
                p.newLine();
        }
    }
    wholeOrderAndLimit(p, n, 1);
}

/// VALUES and its rows (or TABLE and its table), on one line as an INSERT's rows are; ORDER BY
/// and LIMIT of the whole.
void valuesStatement(YPrinter& p, YDataHolder& n)
{
    {
        YPrinter::ModesScope modes(p, p.FInsertStacked);
        c(p, n, 0);
        blank(p);
        c(p, n, 1);
    }
    wholeOrderAndLimit(p, n, 2);
}

/// UNION DISTINCT, EXCEPT [ALL] ... between two SELECT blocks, as UNION stands there.
void setClauseWords(YPrinter& p, YDataHolder& n)
{
    const YDataHolder& words = child(n, 0);
    clause(p, firstWord(words).yyString.toUpper(), p.FSelectAlignLeft);
    {
        YPrinter::ModesScope modes(p, false);
        c(p, n, 0);
    }
    p.closeBlock(false);
    p.newLine();
    c(p, n, 1);
    if (isKind(n, 1, "select_expression")) {
        p.openBlock(QStringLiteral("       "));
        return;
    }
    // After parenthesised queries or VALUES the clauses of the whole (ORDER BY, LIMIT) follow
    // on the next line: the block is opened again without a line of its own.
    const qint32 left = p.FLeft;
    p.FLeft = p.FRawChars;
    p.openBlock(QStringLiteral("       "));
    p.trimLineEnd();
    p.FLeft = left + 7;
}

/// Joined tables in parentheses: each JOIN after the first table starts a line under it,
/// as the joins of FROM hang under its tables.
void tableParens(YPrinter& p, YDataHolder& n)
{
    parenthesis(p, [&] {
        // A join clause takes back the width of FROM, or of the block when clauses align left:
        // a block of no width keeps it after "(".
        p.openBlock(QString());
        const qint32 hang = p.align() ? 0 : 5;
        p.FLeft += hang;
        c(p, n, 0);
        p.FLeft -= hang;
        p.closeBlock(false);
    });
}

void insertStatement(YPrinter& p, YDataHolder& n)
{
    // verb, targets, columns, VALUES, rows, row alias, ON DUPLICATE KEY UPDATE, RETURNING
    YPrinter::ModesScope modes(p, p.FInsertStacked);
    YPrinter::AlignScope align(p, p.FInsertAlignLeft);
    verbBlock(p, child(n, 0), [&] {
        c(p, n, 1);
        c(p, n, 2);
        clauseLine(p, "VALUES", p.FInsertAlignLeft);
        c(p, n, 3);
        blank(p);
        c(p, n, 4);
        restAfterBlanks(p, n, 5);
    });
}

void insertSetStatement(YPrinter& p, YDataHolder& n)
{
    // verb, targets, SET list, ON DUPLICATE KEY UPDATE, RETURNING
    YPrinter::ModesScope modes(p, p.FInsertStacked);
    YPrinter::AlignScope align(p, p.FInsertAlignLeft);
    verbBlock(p, child(n, 0), [&] {
        c(p, n, 1);
        clauseLine(p, "SET", p.FInsertAlignLeft);
        k(p, "SET", false, true);
        {
            YPrinter::ModesScope set(p, p.FUpdateStacked);
            c(p, n, 2);
        }
        for (int i = 3; i < n.childCount(); ++i)
            c(p, n, i);
    });
}

void insertSelectStatement(YPrinter& p, YDataHolder& n)
{
    // verb, targets, columns, query
    YPrinter::ModesScope modes(p, p.FInsertStacked);
    YPrinter::AlignScope align(p, p.FInsertAlignLeft);
    verbBlock(p, child(n, 0), [&] {
        c(p, n, 1);
        c(p, n, 2);
    });
    p.newLine();
    c(p, n, 3);
    for (int i = 4; i < n.childCount(); ++i)
        c(p, n, i);
}

void updateStatement(YPrinter& p, YDataHolder& n)
{
    // UPDATE, modifiers, tables, SET list, WHERE, ORDER BY / LIMIT
    YPrinter::ModesScope modes(p, p.FUpdateStacked);
    YPrinter::AlignScope align(p, p.FUpdateAlignLeft);
    verbBlock(p, child(n, 0), [&] {
        if (!isEmpty(n, 1)) {
            c(p, n, 1);
            blank(p);
        }
        c(p, n, 2);
        clauseLine(p, "SET", p.FUpdateAlignLeft);
        k(p, "SET", false, true);
        c(p, n, 3);
        c(p, n, 4);
        c(p, n, 5);
    });
}

/// DELETE [modifiers] FROM tables ..., DELETE t1, t2 FROM ..., DELETE FROM t1 USING ...
void deleteStatement(YPrinter& p, YDataHolder& n, int fromAt)
{
    YPrinter::ModesScope modes(p, p.FDeleteStacked);
    YPrinter::AlignScope align(p, p.FDeleteAlignLeft);
    verbBlock(p, child(n, 0), [&] {
        bool first = true;
        for (int i = 1; i < fromAt; ++i) {
            if (isEmpty(n, i))
                continue;
            if (!first)
                blank(p);
            first = false;
            c(p, n, i);
        }
        clauseLine(p, child(n, fromAt).name == QLatin1String("keyword") ? "FROM" : "USING",
                   p.FDeleteAlignLeft);
        c(p, n, fromAt);
        blank(p);
        c(p, n, fromAt + 1);
        for (int i = fromAt + 2; i < n.childCount(); ++i)
            c(p, n, i);
    });
}

/// DELETE FROM t1, t2 USING ...: the FROM clause as a query's, then USING on its line.
void deleteUsing(YPrinter& p, YDataHolder& n)
{
    YPrinter::ModesScope modes(p, p.FDeleteStacked);
    YPrinter::AlignScope align(p, p.FDeleteAlignLeft);
    verbBlock(p, child(n, 0), [&] {
        c(p, n, 1);
        clauseLine(p, "USING", p.FDeleteAlignLeft);
        c(p, n, 2);
        blank(p);
        c(p, n, 3);
        c(p, n, 4);
    });
}

constexpr auto reg = &registerForm;

} // namespace

void registerMySQLQueryLayouts()
{
    reg("phrase", &phrase);
    reg("mysql_statement", &phrase);
    reg("window_spec", &phrase);
    reg("cte_statement", &cteStatement);
    reg("cte", &cte);
    reg("query_chain", &queryChain);
    // VALUES and its rows, the set operator on a line of its own, then the other operand.
    reg("values_set", [](YPrinter& p, YDataHolder& n) {
        {
            YPrinter::ModesScope modes(p, p.FInsertStacked);
            c(p, n, 0);
            blank(p);
            c(p, n, 1);
        }
        p.newLine();
        c(p, n, 2);
        p.newLine();
        c(p, n, 3);
    });
    reg("query_parens", [](YPrinter& p, YDataHolder& n) { parenthesis(p, [&] { c(p, n, 0); }); });
    reg("set_clause_words", &setClauseWords);
    reg("values_statement", &valuesStatement);
    reg("table_statement", &valuesStatement);
    reg("table_parens", &tableParens);
    reg("window_clause", [](YPrinter& p, YDataHolder& n) {
        clauseLine(p, "WINDOW", p.FSelectAlignLeft);
        k(p, "WINDOW", false, true);
        YPrinter::ModesScope modes(p, false);
        c(p, n, 0);
    });
    reg("mysql_parens", [](YPrinter& p, YDataHolder& n) {
        if (n.childCount() == 0) {
            p.emitSymbol(QStringLiteral("("), p.FSpaceBeforeParens, false);
            p.emitSymbol(QStringLiteral(")"), false, false);
            return;
        }
        YPrinter::ModesScope modes(p, false);
        openParen(p);
        phrase(p, n);
        p.trimLineEnd();
        closeParen(p);
    });
    reg("phrase_list", [](YPrinter& p, YDataHolder& n) { phraseIn(p, n, true); });
    reg("select_options", [](YPrinter& p, YDataHolder& n) {
        phraseIn(p, n, true);
        blankAfter(p);
    });
    reg("lock_clause", [](YPrinter& p, YDataHolder& n) {
        // Hung by its first word, FOR or LOCK, as FOR UPDATE hangs.
        p.trimLineEnd();
        clause(p, firstWord(n).yyString.section(u' ', 0, 0).toUpper(), p.align());
        phrase(p, n);
    });
    reg("group_clause_rollup", [](YPrinter& p, YDataHolder& n) {
        clauseLine(p, "GROUP", p.FSelectAlignLeft);
        k(p, "GROUP", false, true);
        named(p, "BY ", [&] {
            c(p, n, 0);
            blank(p);
            c(p, n, 2);
            blank(p);
            c(p, n, 3);
        });
        c(p, n, 1);
    });
    reg("special_call", [](YPrinter& p, YDataHolder& n) {
        c(p, n, 0);
        parenthesis(p, [&] { c(p, n, 1); }, true);
    });
    reg("mysql_insert", &insertStatement);
    reg("mysql_insert_set", &insertSetStatement);
    reg("mysql_insert_select", &insertSelectStatement);
    reg("mysql_update", &updateStatement);
    reg("mysql_delete", [](YPrinter& p, YDataHolder& n) { deleteStatement(p, n, 2); });
    reg("mysql_delete_multi", [](YPrinter& p, YDataHolder& n) { deleteStatement(p, n, 3); });
    reg("mysql_delete_using", &deleteUsing);
}

} // namespace layout
