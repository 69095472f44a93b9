// Layout of the definition statements: CREATE TABLE, VIEW, INDEX and SEQUENCE, named
// constraints, ALTER TABLE ... ADD, COMMENT ON, and triggers with their events.

#include "formatter/LayoutSteps.h"

namespace layout {
namespace {

// Reads children 0 to 2 only: what stands before TABLE, the table's name, and the column
// definitions. A fourth child is left to the caller, which is how create_table_options reuses
// this.
void createTable(YPrinter& p, YDataHolder& n)
{
    c(p, n, 0);
    k(p, "TABLE", true, true);
    c(p, n, 1);
    k(p, "(", true, false);
    indented(p, [&] {
        // The scope must be open before the columns are laid out, since the padding of their names
        // is worked out from the widths in force at that moment. It closes with the lambda, so
        // nothing after the columns sees this length.
        YPrinter::FixedScope fixed(p, child(n, 2).length);
        c(p, n, 2);
    });
    // Stands outside the indented part, so the closing parenthesis gets a line of its own below
    // the columns.
    p.newLine();
    k(p, ")");
}

// Children 2 to 6 must hold the start, minimum, maximum, increment and cache values in that order.
// The clause words are written without testing for an empty child, so the node is expected to
// carry all five.
void createSequence(YPrinter& p, YDataHolder& n)
{
    c(p, n, 0);
    k(p, "SEQUENCE", true, true);
    c(p, n, 1);
    indented(p, [&] {
        k(p, "START");
        k(p, "WITH", true, true);
        text(p, n, 2);
        p.newLine();
        k(p, "MINVALUE", false, true);
        text(p, n, 3);
        p.newLine();
        k(p, "MAXVALUE", false, true);
        text(p, n, 4);
        p.newLine();
        k(p, "INCREMENT");
        k(p, "BY", true, true);
        text(p, n, 5);
        p.newLine();
        k(p, "CACHE", false, true);
        text(p, n, 6);
    });
}

/// CONSTRAINT and its name, then the constraint's own words on an indented line.
template <typename F>
void constraint(YPrinter& p, YDataHolder& n, F&& rest)
{
    k(p, "CONSTRAINT", false, true);
    c(p, n, 0);
    // The callable runs inside the indentation and reads the node from child 1 on, because child
    // 0, the name, is already written.
    indented(p, rest);
}

/// A CHECK condition: a parenthesised one takes the parenthesis spacing; any other is set
/// off by a blank, so CHECK and the condition stay apart.
void check(YPrinter& p, YDataHolder& n)
{
    constraint(p, n, [&] {
        if (isKind(n, 1, "parens"))
            k(p, "CHECK");
        else
            k(p, "CHECK", false, true);
        // One call serves both cases: a parens child writes its own brackets, so only the blank
        // after CHECK differs.
        c(p, n, 1);
    });
}

void comment(YPrinter& p, YDataHolder& n, const char* what)
{
    k(p, "COMMENT", false, true);
    k(p, "ON", false, true);
    k(p, what, false, true);
    c(p, n, 0);
    // No blank is set between children 0 and 1, so a gap there has to come from their own layouts;
    // only child 2 is set off here.
    c(p, n, 1);
    blank(p);
    c(p, n, 2);
}

void createTrigger(YPrinter& p, YDataHolder& n)
{
    c(p, n, 0);
    k(p, "TRIGGER", true, true);
    c(p, n, 1);
    indented(p, [&] {
        // Children 2 and 3 are written side by side. The timing layouts (before, after, instead)
        // end in a blank for this reason; without it the timing and the event would run together.
        c(p, n, 2);
        c(p, n, 3);
        // With a row clause in child 4, the clause gets its own line and another line is started
        // for what follows. Without one, a line is started here only for declarations; any other
        // child 5 is left to its own layout.
        if (!isEmpty(n, 4)) {
            p.newLine();
            c(p, n, 4);
            p.newLine();
        } else if (isKind(n, 5, "opt_declarations")) {
            // DECLARE starts its own line, as it does after FOR EACH ROW.
            p.newLine();
        }
    });
    // Written after the indented part has ended, so the declarations and the body are not indented
    // with the timing and event.
    c(p, n, 5);
    c(p, n, 6);
    // The blank depends on child 7 being there, so a trigger without it does not end in a stray
    // blank.
    if (!isEmpty(n, 7)) {
        blank(p);
        c(p, n, 7);
    }
}

} // namespace

// Ties node kinds to layouts. The strings are the kind names that isKind tests as well ("parens"
// in check), so renaming one here means renaming it wherever it is tested. Has to run before a
// tree with these kinds is laid out.
void registerDefinitionLayouts()
{
    YPrinter::registerLayout(QStringLiteral("create_table"), &createTable);
    // MySQL's table options follow the closing parenthesis on its line.
    YPrinter::registerLayout(QStringLiteral("create_table_options"), [](YPrinter& p, YDataHolder& n) {
        // createTable starts no new line after its closing parenthesis, so child 3 can go on from
        // there.
        createTable(p, n);
        blank(p);
        c(p, n, 3);
    });
    YPrinter::registerLayout(QStringLiteral("create_view"), [](YPrinter& p, YDataHolder& n) {
        c(p, n, 0);
        k(p, "VIEW", true, true);
        c(p, n, 1);
        c(p, n, 2);
        c(p, n, 3);
        // Only the query is indented; the name and children 2 and 3 stay with the heading.
        indented(p, [&] { c(p, n, 4); });
    });
    YPrinter::registerLayout(QStringLiteral("create_index"), [](YPrinter& p, YDataHolder& n) {
        c(p, n, 0);
        c(p, n, 1);
        k(p, "INDEX", true, true);
        c(p, n, 2);
        indented(p, [&] {
            k(p, "ON", false, true);
            c(p, n, 3);
        });
    });
    // The blank goes before the word and not after it, because INDEX brings blanks on both sides:
    // CREATE, " UNIQUE" and " INDEX " join to CREATE UNIQUE INDEX. The same holds for BITMAP.
    YPrinter::registerLayout(QStringLiteral("unique"),
                             [](YPrinter& p, YDataHolder&) { k(p, "UNIQUE", true, false); });
    YPrinter::registerLayout(QStringLiteral("bitmap"),
                             [](YPrinter& p, YDataHolder&) { k(p, "BITMAP", true, false); });
    YPrinter::registerLayout(QStringLiteral("create_sequence"), &createSequence);
    YPrinter::registerLayout(QStringLiteral("constraint_pk"), [](YPrinter& p, YDataHolder& n) {
        constraint(p, n, [&] {
            k(p, "PRIMARY");
            // PRIMARY was written without a blank after it, so KEY has to ask for the one between
            // them. kq is used for the word right before a column list, here as in the foreign and
            // unique constraints.
            kq(p, "KEY", true);
            c(p, n, 1);
        });
    });
    YPrinter::registerLayout(QStringLiteral("constraint_fk"), [](YPrinter& p, YDataHolder& n) {
        constraint(p, n, [&] {
            k(p, "FOREIGN");
            kq(p, "KEY", true);
            c(p, n, 1);
            // A second indentation inside the one from constraint(), so REFERENCES sits one step
            // deeper than FOREIGN KEY and two deeper than CONSTRAINT.
            indented(p, [&] {
                k(p, "REFERENCES", false, true);
                c(p, n, 2);
                c(p, n, 3);
            });
        });
    });
    YPrinter::registerLayout(QStringLiteral("constraint_un"), [](YPrinter& p, YDataHolder& n) {
        constraint(p, n, [&] {
            kq(p, "UNIQUE");
            c(p, n, 1);
        });
    });
    YPrinter::registerLayout(QStringLiteral("constraint_ch"), &check);
    YPrinter::registerLayout(QStringLiteral("alter_table"), [](YPrinter& p, YDataHolder& n) {
        k(p, "ALTER", false, true);
        k(p, "TABLE", false, true);
        c(p, n, 0);
        // Follows the table's name without a blank; alter_target_add supplies it by writing ADD
        // with a blank on both sides.
        c(p, n, 1);
    });
    YPrinter::registerLayout(QStringLiteral("alter_target_add"), [](YPrinter& p, YDataHolder& n) {
        k(p, "ADD", true, true);
        c(p, n, 0);
    });
    YPrinter::registerLayout(QStringLiteral("comment_on_table"),
                             [](YPrinter& p, YDataHolder& n) { comment(p, n, "TABLE"); });
    YPrinter::registerLayout(QStringLiteral("comment_on_column"),
                             [](YPrinter& p, YDataHolder& n) { comment(p, n, "COLUMN"); });
    YPrinter::registerLayout(QStringLiteral("create_trigger"), &createTrigger);
    YPrinter::registerLayout(QStringLiteral("before"),
                             [](YPrinter& p, YDataHolder&) { k(p, "BEFORE", false, true); });
    YPrinter::registerLayout(QStringLiteral("after"),
                             [](YPrinter& p, YDataHolder&) { k(p, "AFTER", false, true); });
    YPrinter::registerLayout(QStringLiteral("instead"), [](YPrinter& p, YDataHolder&) {
        k(p, "INSTEAD");
        k(p, "OF", true, true);
    });
    YPrinter::registerLayout(QStringLiteral("for_each_row"), [](YPrinter& p, YDataHolder&) {
        k(p, "FOR");
        k(p, "EACH", true, true);
        k(p, "ROW", false, true);
    });
    YPrinter::registerLayout(QStringLiteral("trigger_condition_on_name"),
                             [](YPrinter& p, YDataHolder& n) {
                                 c(p, n, 0);
                                 k(p, "ON", true, true);
                                 c(p, n, 1);
                             });
    YPrinter::registerLayout(QStringLiteral("trigger_condition_on_db"), [](YPrinter& p, YDataHolder& n) {
        c(p, n, 0);
        k(p, "ON", true, true);
        k(p, "DATABASE");
    });
    YPrinter::registerLayout(QStringLiteral("dml_insert"), [](YPrinter& p, YDataHolder&) { k(p, "INSERT"); });
    YPrinter::registerLayout(QStringLiteral("dml_delete"), [](YPrinter& p, YDataHolder&) { k(p, "DELETE"); });
    // For UPDATE with a column list: OF is written unconditionally and child 0 holds the columns.
    // An UPDATE event without columns has a kind of its own, dml_update_all.
    YPrinter::registerLayout(QStringLiteral("dml_update"), [](YPrinter& p, YDataHolder& n) {
        k(p, "UPDATE");
        k(p, "OF", true, true);
        c(p, n, 0);
    });
    // Two words, so it cannot go in the table below, where each kind maps to a single keyword.
    YPrinter::registerLayout(QStringLiteral("associate"), [](YPrinter& p, YDataHolder&) {
        k(p, "ASSOCIATE");
        k(p, "STATISTICS", true, false);
    });
    // Pairs of node kind and keyword for events whose whole layout is that one keyword. A new
    // event of this sort needs only a new pair.
    static const char* const events[][2] = {
        {"alter", "ALTER"},         {"analyze", "ANALYZE"},     {"audit", "AUDIT"},
        {"comment", "COMMENT"},     {"disassociate", "DISASSOCIATE"},
        {"statistics", "STATISTICS"}, {"drop", "DROP"},         {"grant", "GRANT"},
        {"noaudit", "NOAUDIT"},     {"rename", "RENAME"},       {"revoke", "REVOKE"},
        {"truncate", "TRUNCATE"},   {"ddl", "DDL"},             {"servererror", "SERVERERROR"},
        {"logon", "LOGON"},         {"logoff", "LOGOFF"},       {"startup", "STARTUP"},
        {"shutdown", "SHUTDOWN"},
    };
    for (const auto& e : events) {
        // The closure outlives this function, so it captures a copy of the pointer. The pointer
        // stays valid because it refers to a string literal.
        const char* keyword = e[1];
        YPrinter::registerLayout(QString::fromLatin1(e[0]),
                                 [keyword](YPrinter& p, YDataHolder&) { k(p, keyword); });
    }
}

} // namespace layout
