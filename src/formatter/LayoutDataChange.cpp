// Layout of INSERT, UPDATE and DELETE, EXECUTE IMMEDIATE, the cursor statements and the
// transaction statements.

#include "formatter/LayoutSteps.h"

namespace layout {
namespace {

/// INSERT's first part: the block, then INTO and the target list on the next line.
void insertInto(YPrinter& p, YDataHolder& n)
{
    // Prints children 0 and 1 for all three INSERT forms, so their own children start at index 2.
    // It expects to run inside the INSERT block, with the caller's modes and alignment already
    // set.
    p.newLine();
    {
        // The inner scope covers the target list alone. It closes before child 1 is printed, which
        // therefore gets the caller's FInsertStacked modes back.
        YPrinter::ModesScope modes(p, p.FIntoStacked);
        // Has to follow newLine and receive the same text that is written next, blank included, so
        // that INTO is placed by its real width of five characters.
        p.backUp(QStringLiteral("INTO "), p.FInsertAlignLeft);
        k(p, "INTO", false, true);
        c(p, n, 0);
    }
    c(p, n, 1);
}

// The two scopes open before the block and hold for the whole statement. After the shared first
// part, slot 2 is the value list and slot 3 is whatever follows it, such as a RETURNING clause.
void insertValues(YPrinter& p, YDataHolder& n)
{
    YPrinter::ModesScope modes(p, p.FInsertStacked);
    YPrinter::AlignScope align(p, p.FInsertAlignLeft);
    named(p, "INSERT ", [&] {
        insertInto(p, n);
        // clause only prepares the place for the word, which the next call writes. The two words
        // must agree, because the position is worked out from the one given to clause.
        clause(p, QStringLiteral("VALUES"), p.FInsertAlignLeft);
        // The quoted form leaves the gap to the parenthesis spacing, as the value list opens with
        // a parenthesis; SET below has none and asks for a plain blank.
        kq(p, "VALUES");
        c(p, n, 2);
        c(p, n, 3);
    });
}

/// INSERT ... SET: the SET list as UPDATE lays it out, under the INSERT options.
void insertSet(YPrinter& p, YDataHolder& n)
{
    YPrinter::ModesScope modes(p, p.FInsertStacked);
    YPrinter::AlignScope align(p, p.FInsertAlignLeft);
    named(p, "INSERT ", [&] {
        insertInto(p, n);
        // The position of SET follows the INSERT alignment and not FUpdateAlignLeft, so it lines
        // up with the INTO above it.
        clause(p, QStringLiteral("SET"), p.FInsertAlignLeft);
        k(p, "SET", false, true);
        c(p, n, 2);
        c(p, n, 3);
    });
}

void insertSelect(YPrinter& p, YDataHolder& n)
{
    YPrinter::ModesScope modes(p, p.FInsertStacked);
    YPrinter::AlignScope align(p, p.FInsertAlignLeft);
    named(p, "INSERT ", [&] { insertInto(p, n); });
    // The query is printed after the INSERT block has closed, on a line of its own, so it is not
    // laid out as part of that block. The insert modes and alignment still apply to it, since both
    // scopes last to the end of the function.
    p.newLine();
    c(p, n, 2);
}

// Serves both UPDATE forms, whose children differ from index 2 on: with a subquery, slot 1 is the
// target list, slot 2 the query and slot 3 what follows; otherwise slot 1 is the SET list and the
// rest follows from slot 2.
void updateStatement(YPrinter& p, YDataHolder& n, bool subquery)
{
    YPrinter::ModesScope modes(p, p.FUpdateStacked);
    YPrinter::AlignScope align(p, p.FUpdateAlignLeft);
    named(p, "UPDATE ", [&] {
        c(p, n, 0);
        clause(p, QStringLiteral("SET"), p.FUpdateAlignLeft);
        k(p, "SET", false, true);
        c(p, n, 1);
        if (subquery) {
            // The blank after the equals sign is asked for only when FSpaceBeforeParens is off.
            // With the option on, the parenthesis of the subquery brings that blank itself.
            p.word(QStringLiteral("="), true, !p.FSpaceBeforeParens);
            c(p, n, 2);
            c(p, n, 3);
        } else {
            c(p, n, 2);
            // The fourth child is optional, so the count is checked before it is used.
            if (n.childCount() > 3)
                c(p, n, 3); // ORDER BY / LIMIT
        }
    });
}

/// Pairs (target, value), stored last pair first.
void listSet(YPrinter& p, YDataHolder& n)
{
    const int count = n.childCount();
    // An odd count would pair a target with the wrong value, so it is refused before anything is
    // printed. Zero passes the check and prints nothing, as the loop then starts at -2.
    if (count % 2 != 0)
        throw YPrintError(QStringLiteral("SET list without pairs"));
    // The pairs run backwards but each pair is in normal order. For "a = 1, b = 2" children 2 and
    // 3 hold a and 1, children 0 and 1 hold b and 2: i is 2 first, then 0.
    for (int i = count - 2; i >= 0; i -= 2) {
        // The comma comes before each pair except the first one printed, so the list never ends in
        // a comma.
        if (i != count - 2)
            p.listComma(false);
        c(p, n, i);
        p.word(QStringLiteral("="), true, true);
        c(p, n, i + 1);
    }
}

void deleteStatement(YPrinter& p, YDataHolder& n)
{
    YPrinter::ModesScope modes(p, p.FDeleteStacked);
    YPrinter::AlignScope align(p, p.FDeleteAlignLeft);
    named(p, "DELETE ", [&] {
        // Unlike the lists stored last first, the parts of DELETE are already in source order and
        // are printed from 0 upwards.
        for (int i = 0; i < n.childCount(); ++i)
            p.dispatch(n.child(i));
    });
}

/// RETURNING keeps the spelling the source used (RETURN or RETURNING): the two are not the
/// same word to every server.
QString returningWord(const YDataHolder& n)
{
    // The comparison ignores case. Any text other than RETURNING comes out as RETURN.
    const QString word = n.yyString.toUpper();
    return word == QLatin1String("RETURNING") ? word : QStringLiteral("RETURN");
}

void returning(YPrinter& p, YDataHolder& n)
{
    const QString word = returningWord(n);
    // The alignment is that of the enclosing statement, because this clause can end an INSERT,
    // UPDATE or DELETE and each sets its own option. The same word goes to clause and to
    // emitSymbol, as RETURN and RETURNING differ by three characters in width.
    clause(p, word, p.align());
    p.emitSymbol(word, false, true);
    {
        // Limits the INTO stacking to child 0; child 1 is printed under the statement's own modes
        // again.
        YPrinter::ModesScope modes(p, p.FIntoStacked);
        c(p, n, 0);
    }
    c(p, n, 1);
}

void executeStatement(YPrinter& p, YDataHolder& n)
{
    named(p, "EXECUTE ", [&] {
        // Dynamic SQL has no options of its own and borrows those of SELECT. Clauses below that
        // read p.align(), such as USING, then see FSelectAlignLeft.
        YPrinter::ModesScope modes(p, p.FSelectStacked);
        YPrinter::AlignScope align(p, p.FSelectAlignLeft);
        k(p, "IMMEDIATE", false, true);
        for (int i = 0; i < n.childCount(); ++i)
            p.dispatch(n.child(i));
    });
}

/// IN OUT, or INOUT when the source wrote it as one word.
void inOut(YPrinter& p, const YDataHolder& n)
{
    // Case does not matter: "inout" gives INOUT, and any other text gives the two words IN OUT.
    if (n.yyString.compare(QLatin1String("INOUT"), Qt::CaseInsensitive) == 0) {
        k(p, "INOUT", false, true);
    } else {
        k(p, "IN", false, true);
        k(p, "OUT", false, true);
    }
}

// The blanks around the lock mode are asked for here, by IN and MODE, so the lock_mode layouts
// must not add any at their own ends.
void lockTable(YPrinter& p, YDataHolder& n, bool nowait)
{
    k(p, "LOCK", false, true);
    k(p, "TABLE", false, true);
    c(p, n, 0);
    k(p, "IN", true, true);
    c(p, n, 1);
    k(p, "MODE", true, false);
    if (nowait)
        k(p, "NOWAIT", true, false);
}

} // namespace

// Binds the node names of the data change, cursor and transaction statements to their layouts. The
// two UPDATE and the two LOCK TABLE names share one function each and differ in the flag passed.
void registerDataChangeLayouts()
{
    YPrinter::registerLayout(QStringLiteral("insert_command_values"), &insertValues);
    YPrinter::registerLayout(QStringLiteral("insert_command_select"), &insertSelect);
    YPrinter::registerLayout(QStringLiteral("insert_command_set"), &insertSet);
    YPrinter::registerLayout(QStringLiteral("update_command_set"),
                             [](YPrinter& p, YDataHolder& n) { updateStatement(p, n, false); });
    YPrinter::registerLayout(QStringLiteral("update_command_subquery"),
                             [](YPrinter& p, YDataHolder& n) { updateStatement(p, n, true); });
    YPrinter::registerLayout(QStringLiteral("list_set"), &listSet);
    YPrinter::registerLayout(QStringLiteral("delete_command"), &deleteStatement);
    YPrinter::registerLayout(QStringLiteral("returning"), &returning);
    YPrinter::registerLayout(QStringLiteral("opt_using_clause"), [](YPrinter& p, YDataHolder& n) {
        // Reads the alignment in force at this point, so USING lines up with the statement that
        // contains it.
        clause(p, QStringLiteral("USING"), p.align());
        k(p, "USING", false, true);
        c(p, n, 0);
    });
    YPrinter::registerLayout(QStringLiteral("opt_for_clause"), [](YPrinter& p, YDataHolder& n) {
        clause(p, QStringLiteral("FOR"), p.align());
        k(p, "FOR", false, true);
        c(p, n, 0);
    });
    YPrinter::registerLayout(QStringLiteral("execute_statement"), &executeStatement);
    YPrinter::registerLayout(QStringLiteral("bind_argument_in"), [](YPrinter& p, YDataHolder& n) {
        k(p, "IN", false, true);
        c(p, n, 0);
    });
    YPrinter::registerLayout(QStringLiteral("bind_argument_in_out"), [](YPrinter& p, YDataHolder& n) {
        inOut(p, n);
        c(p, n, 0);
    });
    YPrinter::registerLayout(QStringLiteral("bind_argument_out"), [](YPrinter& p, YDataHolder& n) {
        k(p, "OUT", false, true);
        c(p, n, 0);
    });
    YPrinter::registerLayout(QStringLiteral("open_statement"), [](YPrinter& p, YDataHolder& n) {
        named(p, "OPEN ", [&] {
            // The alignment has to be set before the children print, since a FOR or USING clause
            // among them reads it through p.align().
            YPrinter::AlignScope align(p, p.FSelectAlignLeft);
            for (int i = 0; i < 4; ++i)
                c(p, n, i);
        });
    });
    YPrinter::registerLayout(QStringLiteral("fetch_statement"), [](YPrinter& p, YDataHolder& n) {
        YPrinter::AlignScope align(p, p.FSelectAlignLeft);
        named(p, "FETCH ", [&] {
            c(p, n, 0);
            c(p, n, 1);
        });
    });
    YPrinter::registerLayout(QStringLiteral("close_statement"), [](YPrinter& p, YDataHolder& n) {
        k(p, "CLOSE", false, true);
        c(p, n, 0);
    });
    YPrinter::registerLayout(QStringLiteral("commit_statement"),
                             [](YPrinter& p, YDataHolder&) { k(p, "COMMIT"); });
    YPrinter::registerLayout(QStringLiteral("rollback_statement"), [](YPrinter& p, YDataHolder& n) {
        // Ends without a blank, because WORK and TO ask for one before themselves; a bare ROLLBACK
        // thus leaves nothing trailing.
        k(p, "ROLLBACK");
        c(p, n, 0);
        c(p, n, 1);
    });
    YPrinter::registerLayout(QStringLiteral("opt_work"),
                             [](YPrinter& p, YDataHolder&) { k(p, "WORK", true, false); });
    YPrinter::registerLayout(QStringLiteral("opt_to"), [](YPrinter& p, YDataHolder& n) {
        k(p, "TO", true, true);
        c(p, n, 0);
    });
    YPrinter::registerLayout(QStringLiteral("opt_to_savepoint"), [](YPrinter& p, YDataHolder& n) {
        // TO supplies the blanks on both of its sides, so SAVEPOINT asks only for the one that
        // separates it from the name.
        k(p, "TO", true, true);
        k(p, "SAVEPOINT", false, true);
        c(p, n, 0);
    });
    YPrinter::registerLayout(QStringLiteral("savepoint_statement"), [](YPrinter& p, YDataHolder& n) {
        k(p, "SAVEPOINT", false, true);
        c(p, n, 0);
    });
    YPrinter::registerLayout(QStringLiteral("set_transaction_command"), [](YPrinter& p, YDataHolder&) {
        // SET and READ ask for no blanks; TRANSACTION and ONLY ask for those around them, so each
        // gap is requested once.
        k(p, "SET");
        k(p, "TRANSACTION", true, true);
        k(p, "READ");
        k(p, "ONLY", true, false);
    });
    YPrinter::registerLayout(QStringLiteral("lock_table_statement"),
                             [](YPrinter& p, YDataHolder& n) { lockTable(p, n, false); });
    YPrinter::registerLayout(QStringLiteral("lock_table_statement_nowait"),
                             [](YPrinter& p, YDataHolder& n) { lockTable(p, n, true); });
    YPrinter::registerLayout(QStringLiteral("lock_mode_exclusive"),
                             [](YPrinter& p, YDataHolder&) { k(p, "EXCLUSIVE"); });
    YPrinter::registerLayout(QStringLiteral("lock_mode_row_exclusive"), [](YPrinter& p, YDataHolder&) {
        k(p, "ROW", false, true);
        k(p, "EXCLUSIVE");
    });
    YPrinter::registerLayout(QStringLiteral("lock_mode_row_share"), [](YPrinter& p, YDataHolder&) {
        k(p, "ROW", false, true);
        k(p, "SHARE");
    });
    YPrinter::registerLayout(QStringLiteral("lock_mode_share"),
                             [](YPrinter& p, YDataHolder&) { k(p, "SHARE"); });
    YPrinter::registerLayout(QStringLiteral("lock_mode_share_row_exclusive"),
                             [](YPrinter& p, YDataHolder&) {
                                 k(p, "SHARE");
                                 // ROW carries both inner blanks, which leaves the mode without
                                 // one at either end, as lockTable needs.
                                 k(p, "ROW", true, true);
                                 k(p, "EXCLUSIVE");
                             });
    YPrinter::registerLayout(QStringLiteral("lock_mode_share_update"), [](YPrinter& p, YDataHolder&) {
        k(p, "SHARE", false, true);
        k(p, "UPDATE");
    });
}

} // namespace layout
