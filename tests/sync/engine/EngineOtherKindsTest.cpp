// Object kinds the MySQL reader never fills (generators and sequences, rules, defaults, routines,
// triggers, external functions, roles, grants, operators) and the other dialects' identifier
// rules: statement texts per dialect, and the steps in a comparison run of a dialect that has them.
#include "EngineTestSupport.h"
#include "sync/engine/CnvData.h"
#include "sync/engine/DefData.h"
#include "sync/engine/DialectQuoting.h"
#include "sync/engine/DmnData.h"
#include "sync/engine/EvtData.h"
#include "sync/engine/ExcData.h"
#include "sync/engine/GnrData.h"
#include "sync/engine/GntData.h"
#include "sync/engine/MasterConversion.h"
#include "sync/engine/OpcData.h"
#include "sync/engine/OprData.h"
#include "sync/engine/PkgData.h"
#include "sync/engine/PrcData.h"
#include "sync/engine/RolData.h"
#include "sync/engine/RulData.h"
#include "sync/engine/TrgData.h"
#include "sync/engine/UdfData.h"
#include "sync/engine/parser/CustomSQLParser.h"

#include <QRegularExpression>
#include <array>
#include <functional>
#include <memory>
#include <vector>
#include <gtest/gtest.h>

using namespace enginetest;

namespace {

// Checks the SQL text produced for many object kinds and dialects, and the order in which a
// comparison emits it. Text tests build an object inside a fresh side and call its Def, AlterDef
// or DropDef directly. Step tests fill a master and a target, run the comparer over them and
// compare its statement list, from which DialectRun cuts the script header. Quoting tests put
// tables of names through the identifier rules. Conversion tests have the master's model rewritten
// for another target type and then inspect that model. A side has to be filled and its options set
// before the text is asked for or the run starts.
std::string joined(const QStringList& l)
{
    return l.join(QStringLiteral("\n")).toStdString();
}

/// The statements of the last run as "text" lines, comments marked by a leading "#".
QStringList statements(const TCustomSQLExec& exec)
{
    QStringList out;
    for (const TStatement* st : exec.StatSeq)
        out << (st->Typ == stComment ? QStringLiteral("#") : QString()) + st->SQL();
    return out;
}

/// A run of another dialect; body() leaves out the script header, which has its own test.
struct DialectRun : CompareRun {
    // Index of the first statement after the header. It stays 0 if step 3 is not reported, and
    // body() then returns the whole list.
    int headerEnd = 0;
    // Passes the dialect and the compared kinds to the comparer before the run. The kinds are a
    // bit set: 0 asks for none, which the tests use to show which steps run regardless of the set.
    DialectRun(TDatabaseType type, TCmpObjSetType objects)
    {
        comparer.SetDatabaseType(type);
        comparer.SetCompareObjects(objects);
        // The steps are still recorded here, because assigning OnStep replaces whatever handler
        // was set before. When step 3 is reported, the statements counted so far are the header;
        // with 5 statements at that moment and 8 at the end, body() returns the last 3.
        comparer.OnStep = [this](int step) {
            steps << step;
            if (step == 3)
                headerEnd = exec.StatementsCount();
        };
    }
    QStringList body() const { return statements(exec).mid(headerEnd); }
};

} // namespace

TEST(EngineOtherKinds, StatementTexts)
{
    // The text is a function and not a string because the object can only be built once the side
    // of the right dialect exists. A case may join several texts with " | ", so that one row
    // covers creating, altering and dropping the same object.
    struct Case {
        const char* name;
        TDatabaseType type;
        std::function<QString(Side&)> text;
        const char* expected;
    };
    // The case lambdas hold this helper by reference, which works because the list is run through
    // before the function ends.
    const auto gnr = [](Side& s, const QString& name) { return add<TGnrData>(s, name); };
    const QList<Case> cases = {
        {"sequence with every option", dbOracle, [&](Side& s) {
             // The cache line appears although no cache is set here: 20 is what a new sequence
             // starts with. The options come out in a fixed order, limits first, then increment,
             // cache, order and cycle.
             TGnrData* g = gnr(s, QStringLiteral("SEQ_A"));
             g->SetSchema(QStringLiteral("HR"));
             g->MinValue = QStringLiteral("5");
             g->SetMaxValue(QStringLiteral("1000"));
             g->IncrementBy = QStringLiteral("2");
             g->Order = g->Cycle = true;
             return g->Def();
         }, "CREATE SEQUENCE HR.SEQ_A\r\nminvalue 5\r\nmaxvalue 1000\r\nincrement by 2\r\ncache 20\r\norder\r\ncycle"},
        {"sequence with defaults and no maximum", dbOracle, [&](Side& s) {
             // A minimum of 1 and an increment of 1 are left out of the text. The long run of
             // nines passed to SetMaxValue is taken as "no maximum": the setter raises NoMaxValue,
             // printed as 1 after the bar, and no maxvalue line is written. Assigning the value
             // past the setter would miss this.
             TGnrData* g = gnr(s, QStringLiteral("SEQ_B"));
             g->MinValue = QStringLiteral("1");
             g->IncrementBy = QStringLiteral("1");
             g->SetMaxValue(QStringLiteral("999999999999999999999999999"));
             return g->Def() + QStringLiteral(" | no max: ") + QString::number(g->NoMaxValue);
         }, "CREATE SEQUENCE SEQ_B\r\ncache 20 | no max: 1"},
        {"sequence with cache 0", dbOracle, [&](Side& s) {
             // A cache of 0 set through the setter is written as "nocache", not as "cache 0".
             TGnrData* g = gnr(s, QStringLiteral("SEQ_C"));
             g->SetCache(QStringLiteral("0"));
             return g->Def();
         }, "CREATE SEQUENCE SEQ_C\r\nnocache"},
        {"sequence quoted name, drop", dbOracle, [&](Side& s) {
             // The name has lower-case letters and a blank, so Oracle's rule puts it in quotes, in
             // the drop as well.
             TGnrData* g = gnr(s, QStringLiteral("my seq"));
             return g->DropDef();
         }, "DROP SEQUENCE \"my seq\""},
        {"generator with cache 0 has no cache line", dbInterBase, [&](Side& s) {
             TGnrData* g = gnr(s, QStringLiteral("GEN_CUST"));
             g->SetCache(QStringLiteral("0"));
             return g->Def();
         }, "CREATE GENERATOR GEN_CUST"},
        {"generator drop, recent server", dbInterBase, [&](Side& s) {
             // The server version picks the form of the drop, so it has to be set before DropDef
             // is called. A recent server gets a plain DROP GENERATOR.
             s.objs->IBServerOptions().SQLServerVersion = st_FireBird_15;
             return gnr(s, QStringLiteral("GEN_CUST"))->DropDef();
         }, "DROP GENERATOR GEN_CUST"},
        {"generator drop, old server", dbInterBase, [&](Side& s) {
             // An older server has no drop statement for generators, so the row is deleted from
             // the system table instead. The name is a string literal there, so its quote is
             // doubled, while the comment above the statement shows it as it is: GEN_O'K against
             // 'GEN_O''K'.
             s.objs->IBServerOptions().SQLServerVersion = st_InterBase_6x;
             return gnr(s, QStringLiteral("GEN_O'K"))->DropDef();
         }, "/* Drop generator: GEN_O'K */\r\nDELETE FROM RDB$GENERATORS WHERE RDB$GENERATOR_NAME = 'GEN_O''K'"},
        {"DB2 parameters", dbDB2, [&](Side& s) {
             // ParamDef gives the parenthesised list by itself, again with the cache of 20 that
             // was not set. The next case shows that the same call on Oracle returns nothing.
             TGnrData* g = gnr(s, QStringLiteral("S"));
             g->StartWith = QStringLiteral("10");
             g->IncrementBy = QStringLiteral("5");
             return g->ParamDef();
         }, "(START WITH 10, INCREMENT BY 5, CACHE 20)"},
        {"no parameters elsewhere", dbOracle, [&](Side& s) { return gnr(s, QStringLiteral("S"))->ParamDef(); }, ""},
        {"rule on SQL Server", dbMSSQL, [&](Side& s) {
             // On SQL Server the model upper-cases the name and CREATE puts it in brackets because
             // of the blank or in any case, as the next case shows with the plain name "r" turning
             // into [R].
             auto* r = add<TRulData>(s, QStringLiteral("range rule"));
             r->RuleExpr = QStringLiteral("@v BETWEEN 1 AND 9");
             return r->Def();
         }, "CREATE RULE [RANGE RULE] AS @v BETWEEN 1 AND 9"},
        {"rule on SQL Server from its source", dbMSSQL, [&](Side& s) {
             // RuleExpr is left empty here, so the expression is taken from the source text stored
             // with the dialect's data.
             auto* r = add<TRulData>(s, QStringLiteral("r"));
             r->EditDialect().Text = QStringLiteral("@v > 0");
             return r->Def();
         }, "CREATE RULE [R] AS @v > 0"},
        {"rule elsewhere", dbInterBase, [&](Side& s) {
             // Outside SQL Server the name keeps its case and follows the dialect's own quoting,
             // here double quotes.
             auto* r = add<TRulData>(s, QStringLiteral("r 1"));
             r->RuleExpr = QStringLiteral("x > 0");
             return r->Def();
         }, "CREATE RULE \"r 1\" AS x > 0"},
        {"default on SQL Server", dbMSSQL, [&](Side& s) {
             // Def and CreateDef have to agree for a default. The drop in the next case differs in
             // two ways: it begins with a comment naming the object and its class, and it writes
             // the name without brackets.
             auto* d = add<TDefData>(s, QStringLiteral("zero"));
             d->DefExpr = QStringLiteral("0");
             return d->Def() + QStringLiteral(" | ") + d->CreateDef();
         }, "CREATE DEFAULT [ZERO] AS 0 | CREATE DEFAULT [ZERO] AS 0"},
        {"default dropped", dbMSSQL, [&](Side& s) { return add<TDefData>(s, QStringLiteral("zero"))->DropDef(); },
         "/* Drop: ZERO (TDefData) */\r\nDROP DEFAULT ZERO"},
    };
    for (const Case& c : cases) {
        // A fresh side for each case keeps objects and server options of one case out of the next.
        Dialect d(c.type);
        EXPECT_EQ(c.text(d.side), QString::fromUtf8(c.expected)) << c.name;
    }
}

TEST(EngineOtherKinds, SequenceStepsCreateAlterAndDrop)
{
    Dialect m(dbOracle), t(dbOracle);
    // The names tell the cases apart: S_NEW exists on the master only, S_OLD on the target only,
    // and S_BOTH and S_MIN on both sides.
    add<TGnrData>(m.side, QStringLiteral("S_NEW"));
    TGnrData* mm = add<TGnrData>(m.side, QStringLiteral("S_BOTH"));
    TGnrData* tt = add<TGnrData>(t.side, QStringLiteral("S_BOTH"));
    // Each property that differs has to give a statement of its own. The master supplies increment
    // 5, maximum 100, cycle and no cache; the order flag is set on the target only, so it must be
    // switched off with "noorder".
    mm->IncrementBy = QStringLiteral("5");
    mm->SetMaxValue(QStringLiteral("100"));
    mm->Cycle = true;
    tt->Order = true;
    mm->SetNoCache(true);
    // Only the minimum differs: nothing to alter.
    TGnrData* mmin = add<TGnrData>(m.side, QStringLiteral("S_MIN"));
    add<TGnrData>(t.side, QStringLiteral("S_MIN"))->MinValue = QStringLiteral("3");
    mmin->MinValue = QStringLiteral("7");
    add<TGnrData>(t.side, QStringLiteral("S_OLD"));
    DialectRun run(dbOracle, coBit(coGenerator));
    run(m.side, t.side);
    // New sequences are created first, then the changed ones altered, then the old ones dropped.
    // The alters have no heading or closing comment, unlike the create and drop steps. S_MIN does
    // not appear at all.
    const QStringList expected = {
        QStringLiteral("#/* Create sequence... */"), QStringLiteral("CREATE SEQUENCE S_NEW\r\ncache 20"), QStringLiteral("#\r\n"),
        QStringLiteral("ALTER SEQUENCE S_BOTH increment by 5"), QStringLiteral("ALTER SEQUENCE S_BOTH maxvalue 100"),
        QStringLiteral("ALTER SEQUENCE S_BOTH cycle"), QStringLiteral("ALTER SEQUENCE S_BOTH noorder"),
        QStringLiteral("ALTER SEQUENCE S_BOTH nocache"),
        QStringLiteral("#/* Drop sequence... */"), QStringLiteral("DROP SEQUENCE S_OLD"), QStringLiteral("#\r\n")};
    EXPECT_EQ(run.body(), expected);
    EXPECT_TRUE(run.errors.isEmpty()) << run.errors.join(QLatin1Char('|')).toStdString();
    // The object kind stored with a statement is checked apart from its text; comments are passed
    // over because they need not belong to an object.
    for (const TStatement* st : run.exec.StatSeq) {
        if (st->Typ != stComment) {
            EXPECT_EQ(st->ObjType, dboGenerator);
        }
    }

    // Without the generator kind in the compared set, nothing.
    DialectRun off(dbOracle, cmpAllObjects & ~coBit(coGenerator));
    off(m.side, t.side);
    EXPECT_TRUE(off.body().isEmpty()) << joined(off.body());
}

TEST(EngineOtherKinds, GeneratorStepsOnInterBase)
{
    Dialect m(dbInterBase), t(dbInterBase);
    add<TGnrData>(m.side, QStringLiteral("G_NEW"));
    add<TGnrData>(t.side, QStringLiteral("G_OLD"));
    TGnrData* both = add<TGnrData>(m.side, QStringLiteral("G_BOTH"));
    both->IncrementBy = QStringLiteral("9");  // sequences only: no alter here
    add<TGnrData>(t.side, QStringLiteral("G_BOTH"));
    // Set on the target, since G_OLD is dropped there. With this version the drop is DROP
    // GENERATOR and not the delete from the system table that older servers need.
    t.side.objs->IBServerOptions().SQLServerVersion = st_Firebird_25;
    DialectRun run(dbInterBase, coBit(coGenerator));
    run(m.side, t.side);
    const QStringList expected = {QStringLiteral("#/* Create generator... */"), QStringLiteral("CREATE GENERATOR G_NEW"),
        QStringLiteral("#\r\n"), QStringLiteral("#/* Drop generator... */"), QStringLiteral("DROP GENERATOR G_OLD"),
        QStringLiteral("#\r\n")};
    EXPECT_EQ(run.body(), expected);
}

TEST(EngineOtherKinds, RuleAndDefaultStepsOnSqlServerOnly)
{
    // Fills both sides with rules and defaults in the situations that matter: on the master only,
    // equal on both sides, different, and on the target only. The same data serves SQL Server,
    // which must produce steps, and the other dialects, which must not.
    const auto build = [](TDatabaseType type, Dialect& m, Dialect& t) {
        Q_UNUSED(type);
        const auto rule = [](Side& s, const QString& name, const QString& expr) { add<TRulData>(s, name)->RuleExpr = expr; };
        const auto def = [](Side& s, const QString& name, const QString& expr) { add<TDefData>(s, name)->DefExpr = expr; };
        rule(m.side, QStringLiteral("r_new"), QStringLiteral("@v > 0"));
        rule(m.side, QStringLiteral("r_same"), QStringLiteral("@v < 9"));
        rule(t.side, QStringLiteral("r_same"), QStringLiteral("@v < 9"));
        rule(m.side, QStringLiteral("r_changed"), QStringLiteral("@v <> 1"));
        rule(t.side, QStringLiteral("r_changed"), QStringLiteral("@v <> 2"));
        rule(t.side, QStringLiteral("r_old"), QStringLiteral("@v = 3"));
        def(m.side, QStringLiteral("d_new"), QStringLiteral("0"));
        def(m.side, QStringLiteral("d_changed"), QStringLiteral("'a'"));
        def(t.side, QStringLiteral("d_changed"), QStringLiteral("'b'"));
        def(t.side, QStringLiteral("d_old"), QStringLiteral("1"));
    };
    {
        // SQL Server names compare without regard to case: the model keeps them upper-cased.
        Dialect m(dbMSSQL), t(dbMSSQL);
        build(dbMSSQL, m, t);
        // The set of compared kinds is empty, yet the steps below are expected: on SQL Server
        // rules and defaults are compared whatever the set says.
        DialectRun run(dbMSSQL, 0);
        run(m.side, t.side);
        // A changed rule or default is dropped and created again, as there is no alter text for
        // it. Rules are created before defaults, but defaults are dropped before rules. R_SAME
        // must not appear, since its expression is equal on both sides.
        const QStringList expected = {
            QStringLiteral("#/* Create Rule... */"), QStringLiteral("CREATE RULE [R_NEW] AS @v > 0"), QStringLiteral("#\r\n"),
            QStringLiteral("#/* Create Default... */"), QStringLiteral("CREATE DEFAULT [D_NEW] AS 0"), QStringLiteral("#\r\n"),
            QStringLiteral("#/* Alter Rule... */"), QStringLiteral("/* Drop: R_CHANGED (TRulData) */\r\nDROP RULE R_CHANGED"),
            QStringLiteral("CREATE RULE [R_CHANGED] AS @v <> 1"), QStringLiteral("#\r\n"),
            QStringLiteral("#/* Alter Default... */"), QStringLiteral("/* Drop: D_CHANGED (TDefData) */\r\nDROP DEFAULT D_CHANGED"),
            QStringLiteral("CREATE DEFAULT [D_CHANGED] AS 'a'"), QStringLiteral("#\r\n"),
            QStringLiteral("#/* Drop Default... */"), QStringLiteral("/* Drop: D_OLD (TDefData) */\r\nDROP DEFAULT D_OLD"),
            QStringLiteral("#\r\n"),
            QStringLiteral("#/* Drop Rule... */"), QStringLiteral("/* Drop: R_OLD (TRulData) */\r\nDROP RULE R_OLD"),
            QStringLiteral("#\r\n")};
        EXPECT_EQ(run.body(), expected);
    }
    // Here the full set is switched on, so a missing step is due to the dialect and not to the
    // set. Other statements may appear in the script; only the two object kinds are ruled out.
    for (TDatabaseType other : {dbMySQL, dbInterBase}) {
        Dialect m(other), t(other);
        build(other, m, t);
        DialectRun run(other, cmpAllObjects);
        run(m.side, t.side);
        for (const TStatement* st : run.exec.StatSeq)
            EXPECT_TRUE(st->ObjType != dboRule && st->ObjType != dboDefault) << st->SQL().toStdString();
    }
}

TEST(EngineOtherKinds, DialectIdentifierQuoting)
{
    // Rows with three values get SQL dialect 3 from the default initializer; the one row that ends
    // in 1 asks for dialect 1, where "Customer" stays bare although dialect 3 quotes it.
    struct Case {
        TDatabaseType type;
        const char* ident;
        const char* expected;
        int sqlDialect = 3;
    };
    // Quoting depends on the letters used and on the reserved words of the dialect. A quote
    // character inside the name is doubled: say "hi" becomes "say ""hi""" in double quotes, and
    // x]y becomes [x]]y] in brackets, where just the closing bracket is doubled. POSITION is made
    // of allowed letters and is still quoted for InterBase, because the word is reserved there.
    const Case cases[] = {
        // InterBase / Firebird, dialect 3: upper-case letters, digits, "$" and "_" after a letter.
        {dbInterBase, "CUSTOMER_1$", "CUSTOMER_1$"},
        {dbInterBase, "Customer", "\"Customer\""},
        {dbInterBase, "1ST", "\"1ST\""},
        {dbInterBase, "_X", "\"_X\""},
        {dbInterBase, "POSITION", "\"POSITION\""},
        {dbInterBase, "say \"hi\"", "\"say \"\"hi\"\"\""},
        {dbInterBase, "Customer", "Customer", 1},
        // Oracle: "#" and "$" allowed after a letter; DB2 also "@".
        {dbOracle, "EMP#NO", "EMP#NO"},
        {dbOracle, "EMP@NO", "\"EMP@NO\""},
        {dbOracle, "ROWID", "\"ROWID\""},
        {dbOracle, "emp", "\"emp\""},
        {dbDB2, "EMP@NO", "EMP@NO"},
        {dbDB2, "PACKAGE", "\"PACKAGE\""},
        // PostgreSQL: lower case, "_" may start a name.
        {dbPostgreSQL, "_order_lines", "_order_lines"},
        {dbPostgreSQL, "Orders", "\"Orders\""},
        {dbPostgreSQL, "limit", "\"limit\""},
        {dbPostgreSQL, "a$1", "a$1"},
        // Paradox and dBase: reserved words only.
        {dbParadox, "Order Lines", "Order Lines"},
        {dbDBASE, "money", "\"money\""},
        // SQL Server: brackets, Latin-1 letters and "@" inside, "<" never quoted.
        {dbMSSQL, "Überweisung", "Überweisung"},
        {dbMSSQL, "#temp", "#temp"},
        {dbMSSQL, "a@b", "a@b"},
        {dbMSSQL, "order", "[order]"},
        {dbMSSQL, "my table", "[my table]"},
        {dbMSSQL, "x]y", "[x]]y]"},
        {dbMSSQL, "<none>", "<none>"},
        // SQL Anywhere: reserved words upper-cased in quotes.
        {dbSybaseASA, "@var", "@var"},
        {dbSybaseASA, "order", "\"ORDER\""},
        {dbSybaseASA, "9lives", "\"9lives\""},
        {dbSybaseASA, "a-b", "\"a-b\""},
    };
    // Names are read as UTF-8 because the table contains letters outside ASCII, such as the one at
    // the start of "Überweisung". The message prints the type as a number, as several rows share a
    // name.
    for (const Case& c : cases)
        EXPECT_EQ(QuoteIdentFor(QString::fromUtf8(c.ident), c.type, 0, c.sqlDialect), QString::fromUtf8(c.expected))
            << int(c.type) << " " << c.ident;
    // MySQL keeps its own rule.
    EXPECT_EQ(QuoteIdentFor(QStringLiteral("order"), dbMySQL), QStringLiteral("`order`"));
    EXPECT_EQ(QuoteIdentFor(QStringLiteral("orders"), dbMySQL), QuoteIdentFor(QStringLiteral("orders"), dbMySQL));
}

// Every dialect's rule over one table of names: the columns are the database types in their
// declared order (dbAbstract to dbCustomOLEDB), then InterBase with SQL dialect 1.
TEST(EngineOtherKinds, DialectQuotingTableOfNamesAndDialects)
{
    // Fourteen columns for the database types and one more for InterBase with SQL dialect 1, so
    // dbCustomOLEDB must have the value 13. A type added before it would shift the columns, and
    // every row would need another entry at that place.
    struct Row {
        const char* ident;
        std::array<const char*, 15> expected;
    };
    // Indexes count from 0. For the name "order", index 1 keeps the case and adds double quotes,
    // index 2 gives "ORDER" in upper case, and index 5 gives [order]. Comparing "A×B" with
    // "Überweisung" at index 5 shows the border of the letter range: the first is bracketed, as
    // the sign is no letter, and the second is left bare. In the last column no name is quoted.
    const Row rows[] = {
        {"CUSTOMER", {"CUSTOMER", "CUSTOMER", "CUSTOMER", "CUSTOMER", "CUSTOMER", "CUSTOMER", "\"CUSTOMER\"", "CUSTOMER", "CUSTOMER", "CUSTOMER", "CUSTOMER", "CUSTOMER", "CUSTOMER", "CUSTOMER", "CUSTOMER"}},
        {"customer", {"customer", "\"customer\"", "customer", "customer", "\"customer\"", "customer", "customer", "\"customer\"", "customer", "customer", "customer", "customer", "customer", "customer", "customer"}},
        {"Customer", {"Customer", "\"Customer\"", "Customer", "Customer", "\"Customer\"", "Customer", "\"Customer\"", "\"Customer\"", "Customer", "Customer", "Customer", "Customer", "Customer", "Customer", "Customer"}},
        {"_x", {"_x", "\"_x\"", "_x", "_x", "\"_x\"", "_x", "_x", "\"_x\"", "_x", "_x", "_x", "_x", "_x", "_x", "_x"}},
        {"_X", {"_X", "\"_X\"", "_X", "_X", "\"_X\"", "_X", "\"_X\"", "\"_X\"", "_X", "_X", "_X", "_X", "_X", "_X", "_X"}},
        {"X_1", {"X_1", "X_1", "X_1", "X_1", "X_1", "X_1", "\"X_1\"", "X_1", "X_1", "X_1", "X_1", "X_1", "X_1", "X_1", "X_1"}},
        {"1ST", {"1ST", "\"1ST\"", "\"1ST\"", "1ST", "\"1ST\"", "[1ST]", "\"1ST\"", "\"1ST\"", "[1ST]", "1ST", "1ST", "1ST", "1ST", "1ST", "1ST"}},
        {"A$B", {"A$B", "A$B", "A$B", "A$B", "A$B", "A$B", "\"A$B\"", "A$B", "A$B", "A$B", "A$B", "A$B", "A$B", "A$B", "A$B"}},
        {"A#B", {"A#B", "\"A#B\"", "A#B", "A#B", "A#B", "A#B", "\"A#B\"", "A#B", "A#B", "A#B", "A#B", "A#B", "A#B", "A#B", "A#B"}},
        {"A@B", {"A@B", "\"A@B\"", "A@B", "A@B", "\"A@B\"", "A@B", "\"A@B\"", "A@B", "A@B", "A@B", "A@B", "A@B", "A@B", "A@B", "A@B"}},
        {"a b", {"a b", "\"a b\"", "\"a b\"", "a b", "\"a b\"", "[a b]", "\"a b\"", "\"a b\"", "[a b]", "a b", "a b", "a b", "a b", "a b", "a b"}},
        {"ORDER", {"ORDER", "\"ORDER\"", "\"ORDER\"", "ORDER", "\"ORDER\"", "[ORDER]", "\"ORDER\"", "\"ORDER\"", "[ORDER]", "ORDER", "ORDER", "\"ORDER\"", "\"ORDER\"", "ORDER", "ORDER"}},
        {"order", {"order", "\"order\"", "\"ORDER\"", "order", "\"order\"", "[order]", "\"order\"", "\"order\"", "[order]", "order", "order", "\"order\"", "\"order\"", "order", "order"}},
        {"ROWID", {"ROWID", "ROWID", "ROWID", "ROWID", "\"ROWID\"", "ROWID", "\"ROWID\"", "ROWID", "ROWID", "ROWID", "ROWID", "ROWID", "ROWID", "ROWID", "ROWID"}},
        {"limit", {"limit", "\"limit\"", "limit", "limit", "\"limit\"", "limit", "\"limit\"", "\"limit\"", "limit", "limit", "limit", "limit", "limit", "limit", "limit"}},
        {"MONEY", {"MONEY", "MONEY", "MONEY", "MONEY", "MONEY", "MONEY", "\"MONEY\"", "MONEY", "MONEY", "MONEY", "MONEY", "\"MONEY\"", "\"MONEY\"", "MONEY", "MONEY"}},
        {"package", {"package", "\"package\"", "package", "package", "\"package\"", "package", "package", "\"package\"", "package", "package", "package", "package", "package", "package", "package"}},
        {"POSITION", {"POSITION", "\"POSITION\"", "POSITION", "POSITION", "POSITION", "POSITION", "\"POSITION\"", "POSITION", "POSITION", "POSITION", "POSITION", "\"POSITION\"", "\"POSITION\"", "POSITION", "POSITION"}},
        {"RULE", {"RULE", "RULE", "RULE", "RULE", "RULE", "[RULE]", "\"RULE\"", "RULE", "[RULE]", "RULE", "RULE", "RULE", "RULE", "RULE", "RULE"}},
        {"bottom", {"bottom", "\"bottom\"", "\"BOTTOM\"", "bottom", "\"bottom\"", "bottom", "bottom", "\"bottom\"", "bottom", "bottom", "bottom", "bottom", "bottom", "bottom", "bottom"}},
        {"Überweisung", {"Überweisung", "\"Überweisung\"", "Überweisung", "Überweisung", "\"Überweisung\"", "Überweisung", "\"Überweisung\"", "\"Überweisung\"", "Überweisung", "Überweisung", "Überweisung", "Überweisung", "Überweisung", "Überweisung", "Überweisung"}},
        {"émile", {"émile", "\"émile\"", "émile", "émile", "\"émile\"", "émile", "\"émile\"", "\"émile\"", "émile", "émile", "émile", "émile", "émile", "émile", "émile"}},
        {"#temp", {"#temp", "\"#temp\"", "#temp", "#temp", "\"#temp\"", "#temp", "\"#temp\"", "\"#temp\"", "#temp", "#temp", "#temp", "#temp", "#temp", "#temp", "#temp"}},
        {"@var", {"@var", "\"@var\"", "@var", "@var", "\"@var\"", "[@var]", "\"@var\"", "\"@var\"", "[@var]", "@var", "@var", "@var", "@var", "@var", "@var"}},
        {"$x", {"$x", "\"$x\"", "$x", "$x", "\"$x\"", "$x", "\"$x\"", "\"$x\"", "$x", "$x", "$x", "$x", "$x", "$x", "$x"}},
        {"<none>", {"<none>", "\"<none>\"", "\"<none>\"", "<none>", "\"<none>\"", "<none>", "\"<none>\"", "\"<none>\"", "<none>", "<none>", "<none>", "<none>", "<none>", "<none>", "<none>"}},
        {"say \"hi\"", {"say \"hi\"", "\"say \"\"hi\"\"\"", "\"say \"\"hi\"\"\"", "say \"hi\"", "\"say \"\"hi\"\"\"", "[say \"hi\"]", "\"say \"\"hi\"\"\"", "\"say \"\"hi\"\"\"", "[say \"hi\"]", "say \"hi\"", "say \"hi\"", "say \"hi\"", "say \"hi\"", "say \"hi\"", "say \"hi\""}},
        {"x]y", {"x]y", "\"x]y\"", "\"x]y\"", "x]y", "\"x]y\"", "[x]]y]", "\"x]y\"", "\"x]y\"", "[x]]y]", "x]y", "x]y", "x]y", "x]y", "x]y", "x]y"}},
        {"[x]", {"[x]", "\"[x]\"", "\"[x]\"", "[x]", "\"[x]\"", "[[x]]]", "\"[x]\"", "\"[x]\"", "[[x]]]", "[x]", "[x]", "[x]", "[x]", "[x]", "[x]"}},
        {"a-b", {"a-b", "\"a-b\"", "\"a-b\"", "a-b", "\"a-b\"", "[a-b]", "\"a-b\"", "\"a-b\"", "[a-b]", "a-b", "a-b", "a-b", "a-b", "a-b", "a-b"}},
        {"", {"", "", "", "", "", "", "", "", "", "", "", "", "", "", ""}},
        {"A×B", {"A×B", "\"A×B\"", "\"A×B\"", "A×B", "\"A×B\"", "[A×B]", "\"A×B\"", "\"A×B\"", "[A×B]", "A×B", "A×B", "A×B", "A×B", "A×B", "A×B"}},
        {"αβ", {"αβ", "\"αβ\"", "αβ", "αβ", "\"αβ\"", "[αβ]", "\"αβ\"", "\"αβ\"", "[αβ]", "αβ", "αβ", "αβ", "αβ", "αβ", "αβ"}},
    };
    for (const Row& r : rows) {
        const QString ident = QString::fromUtf8(r.ident);
        // The loop variable is both the database type and the column index, which is why the order
        // of the columns has to follow the declaration of the enum.
        for (int t = 0; t <= int(dbCustomOLEDB); ++t)
            EXPECT_EQ(DialectQuoting::Quote(ident, TDatabaseType(t)), QString::fromUtf8(r.expected[size_t(t)]))
                << "type " << t << ": " << r.ident;
        // The last column is read by its fixed index, 14, since it does not stand for a type of
        // its own but for InterBase asked with SQL dialect 1.
        EXPECT_EQ(DialectQuoting::Quote(ident, dbInterBase, 1), QString::fromUtf8(r.expected[14])) << "dialect 1: " << r.ident;
    }
}

TEST(EngineOtherKinds, FurtherKindsStatementTexts)
{
    // Built like the case table of the first test: the function fills the side it is given and
    // returns the text, often several texts joined by " | ".
    struct Case {
        const char* name;
        TDatabaseType type;
        std::function<QString(Side&)> text;
        const char* expected;
    };
    const QList<Case> cases = {
        {"procedure, InterBase", dbInterBase, [](Side& s) {
             // EmptyDef keeps the header with parameters and return values and replaces just the
             // body by a stub. A comparison uses this form to create routines, or to free them
             // from what they depend on, before the real body is written.
             auto* p = add<TPrcData>(s, QStringLiteral("ADD_ONE"));
             p->AddParam(field(s, QStringLiteral("A"), iftInteger));
             p->AddReturn(field(s, QStringLiteral("B"), iftInteger));
             p->SetBody(QStringLiteral("BEGIN B = A + 1; END"));
             return p->Def() + QStringLiteral(" | ") + p->EmptyDef() + QStringLiteral(" | ") + p->DropDef();
         }, "CREATE PROCEDURE ADD_ONE (A INTEGER)\r\nRETURNS (B INTEGER) AS\r\nBEGIN B = A + 1; END | "
            "CREATE PROCEDURE ADD_ONE (A INTEGER)\r\nRETURNS (B INTEGER) AS\r\n BEGIN EXIT; END | DROP PROCEDURE ADD_ONE"},
        {"select procedure stub, alter", dbInterBase, [](Side& s) {
             // A procedure marked as a select procedure gets SUSPEND in its stub where others get
             // EXIT. AlterDef differs from the creating text in its first word only and carries
             // the real body.
             auto* p = add<TPrcData>(s, QStringLiteral("LIST_ALL"));
             p->SelectProc = true;
             p->SetBody(QStringLiteral("BEGIN SUSPEND; END"));
             return p->EmptyDef() + QStringLiteral(" | ") + p->AlterDef();
         }, "CREATE PROCEDURE LIST_ALL AS\r\n BEGIN SUSPEND; END | ALTER PROCEDURE LIST_ALL AS\r\nBEGIN SUSPEND; END"},
        {"function, Oracle", dbOracle, [](Side& s) {
             // For Oracle the alter text is the same CREATE OR REPLACE statement as the creating
             // one. The return type is not added by the model; it is part of SourceBody.
             auto* p = add<TPrcData>(s, QStringLiteral("F1"));
             p->Func = true;
             p->SourceBody = QStringLiteral("RETURN NUMBER IS BEGIN RETURN 1; END;");
             return p->Def() + QStringLiteral(" | ") + p->AlterDef() + QStringLiteral(" | ") + p->DropDef();
         }, "CREATE OR REPLACE FUNCTION F1\r\nRETURN NUMBER IS BEGIN RETURN 1; END; | "
            "CREATE OR REPLACE FUNCTION F1\r\nRETURN NUMBER IS BEGIN RETURN 1; END; | DROP FUNCTION F1"},
        {"function, PostgreSQL", dbPostgreSQL, [](Side& s) {
             // The drop names the parameter types as well, because PostgreSQL tells functions of
             // one name apart by their arguments. The parameter's own name is left out there:
             // inc(x INTEGER) is dropped as inc(INTEGER).
             auto* p = add<TPrcData>(s, QStringLiteral("inc"));
             p->Func = true;
             p->SetSchema(QStringLiteral("public"));
             p->AddParam(field(s, QStringLiteral("x"), iftInteger));
             p->ReturnsTable = QStringLiteral("integer");
             p->SetBody(QStringLiteral(" select x + 1 "));
             p->Language = QStringLiteral("sql");
             p->Volatile = QStringLiteral("IMMUTABLE");
             p->ProcStrict = true;
             return p->Def() + QStringLiteral(" | ") + p->DropDef();
         }, "CREATE FUNCTION public.inc(x INTEGER) RETURNS integer\r\nAS $$ select x + 1 $$ LANGUAGE sql IMMUTABLE STRICT | "
            "DROP FUNCTION public.inc(INTEGER)"},
        {"procedure with number, SQL Server", dbMSSQL, [](Side& s) {
             // The number is appended to the name after a semicolon, and the option follows WITH.
             // The name appears in upper case, as with other SQL Server names in these tests.
             auto* p = add<TPrcData>(s, QStringLiteral("p"));
             p->Number = 2;
             p->ProcOption = QStringLiteral("RECOMPILE");
             p->SetBody(QStringLiteral("SELECT 1"));
             return p->Def();
         }, "CREATE PROCEDURE P;2 WITH RECOMPILE\r\nAS\r\nSELECT 1"},
        {"no routine text on MySQL", dbMySQL, [](Side& s) {
             // For MySQL both texts have to be empty, even though a body is set.
             auto* p = add<TPrcData>(s, QStringLiteral("p"));
             p->SetBody(QStringLiteral("BEGIN END"));
             return p->Def() + p->DropDef();
         }, ""},
        {"member routine", dbOracle, [](Side& s) {
             // This routine is created with the container but not added to it, so the test has to
             // delete it, and the text is taken before that. AddReturn supplies the return type,
             // which the text shows without the field's name.
             auto* p = new TMemberPrcData(s.objs);
             p->SetObjName(QStringLiteral("AREA"));
             p->Func = true;
             p->ProcDirective.Overriding = true;
             p->AddReturn(field(s, QStringLiteral("R"), iftInteger));
             const QString def = p->Def();
             delete p;
             return def;
         }, "   OVERRIDING MEMBER FUNCTION AREA RETURN INTEGER"},
        {"trigger, InterBase", dbInterBase, [](Side& s) {
             // The set of events is made of bits and is written out with OR. The table appears in
             // the creating text only: ALTER TRIGGER names the trigger and then repeats state,
             // time, events and position.
             auto* t = add<TTrgData>(s, QStringLiteral("T_BI"));
             t->SetOwnName(QStringLiteral("ORDERS"));
             t->BefAft = baBefore;
             t->InsUpdDel = iudBit(iudInsert) | iudBit(iudUpdate);
             t->Position = 5;
             t->SetBody(QStringLiteral("AS BEGIN END"));
             return t->Def() + QStringLiteral(" | ") + t->AlterDef() + QStringLiteral(" | ") + t->DropDef();
         }, "CREATE TRIGGER T_BI FOR ORDERS\r\nACTIVE BEFORE INSERT OR UPDATE POSITION 5 \r\nAS BEGIN END | "
            "ALTER TRIGGER T_BI\r\nACTIVE BEFORE INSERT OR UPDATE POSITION 5 \r\nAS BEGIN END | DROP TRIGGER T_BI"},
        {"inactive trigger, empty body", dbInterBase, [](Side& s) {
             // Without a body Def stops after the position. EmptyAlterDef leaves out state, time
             // and events and writes a stub that does no more than assign to a variable of its
             // own, so it refers to no other object.
             auto* t = add<TTrgData>(s, QStringLiteral("T_AD"));
             t->SetOwnName(QStringLiteral("V"));
             t->Active = false;
             t->BefAft = baAfter;
             t->InsUpdDel = iudBit(iudDelete);
             return t->Def() + QStringLiteral(" | ") + t->EmptyAlterDef();
         }, "CREATE TRIGGER T_AD FOR V\r\nINACTIVE AFTER DELETE POSITION 0 \r\n | "
            "ALTER TRIGGER T_AD\r\n AS Declare variable I integer;\r\nBEGIN I = 0; END"},
        {"trigger, Oracle", dbOracle, [](Side& s) {
             // For Oracle the time, the event and the table are all part of the body, so Def adds
             // nothing but the heading and the name.
             auto* t = add<TTrgData>(s, QStringLiteral("TRG"));
             t->SetBody(QStringLiteral("BEFORE INSERT ON T BEGIN NULL; END;"));
             return t->Def();
         }, "CREATE OR REPLACE TRIGGER TRG\r\nBEFORE INSERT ON T BEGIN NULL; END;"},
        {"trigger drops by dialect", dbAbstract, [](Side&) {
             // The side handed in is not used, as three dialects are needed in one case; each pass
             // makes its own side.
             QStringList out;
             for (TDatabaseType type : {dbSybaseASA, dbPostgreSQL, dbMSSQL}) {
                 Dialect d(type);
                 auto* t = add<TTrgData>(d.side, QStringLiteral("trg"));
                 // Table and schema are set for all three dialects, but each uses them
                 // differently. SQL Anywhere writes the owner DBA and not the schema, PostgreSQL
                 // names the table with its schema after ON, and SQL Server is given an event
                 // scope below, which takes the place of the table.
                 t->SetOwnName(QStringLiteral("orders"));
                 t->SetSchema(QStringLiteral("sales"));
                 if (type == dbMSSQL)
                     t->EventType = QStringLiteral("ALL SERVER");
                 out << t->DropDef();
             }
             return out.join(QStringLiteral(" | "));
         }, "DROP TRIGGER DBA.orders.trg | DROP TRIGGER trg ON sales.orders | DROP TRIGGER TRG ON ALL SERVER"},
        {"external function", dbInterBase, [](Side& s) {
             // The parameters are listed by type only, without their names, and the returned field
             // is treated the same way. FREE_IT follows the return type, and entry point and
             // module are string literals.
             auto* u = add<TUdfData>(s, QStringLiteral("STRLEN"));
             u->AddParam(field(s, QStringLiteral("P1"), iftVarChar, 255));
             u->AddParam(field(s, QStringLiteral("P2"), iftInteger));
             u->SetRtnFld(field(s, QStringLiteral("R"), iftInteger));
             u->FreeIt = true;
             u->EntryPoint = QStringLiteral("IB_UDF_strlen");
             u->ModuleName = QStringLiteral("ib_udf");
             return u->Def() + QStringLiteral(" | ") + u->DropDef();
         }, "DECLARE EXTERNAL FUNCTION STRLEN\r\nVARCHAR(255), INTEGER\r\nRETURNS INTEGER FREE_IT\r\n"
            "ENTRY_POINT 'IB_UDF_strlen' MODULE_NAME 'ib_udf' | /* Drop: STRLEN (TUdfData) */\r\nDROP EXTERNAL FUNCTION STRLEN"},
        {"role with owner", dbInterBase, [](Side& s) {
             // The owner is shown in a comment only, since the statement has no place for it.
             // ObjKeyDef gives a readable label for the object and not a statement.
             auto* r = add<TRolData>(s, QStringLiteral("CLERK"));
             r->OwnName = QStringLiteral("SYSDBA");
             return r->Def() + QStringLiteral(" | ") + r->DropDef() + QStringLiteral(" | ") + r->ObjKeyDef();
         }, "/* Role: CLERK, Owner: SYSDBA */\r\nCREATE ROLE CLERK | DROP ROLE CLERK | Role: CLERK"},
        {"SQL Server role, application role, user", dbMSSQL, [](Side& s) {
             // One class stands for several things here: IsAppRole and UserType decide which
             // system procedures are called. Names passed to them are string literals with the
             // quote doubled, so o'neil becomes N'O''NEIL', while the login name keeps its case.
             QStringList out;
             auto* r = add<TRolData>(s, QStringLiteral("clerk"));
             out << r->Def() << r->DropDef();
             auto* a = new TRolData(s.objs);
             a->SetObjName(QStringLiteral("app"));
             a->IsAppRole = 1;
             s.objs->AddObj(a, true);
             out << a->Def() << a->DropDef();
             auto* u = new TRolData(s.objs);
             u->UserType = usrUsr;
             u->SetObjName(QStringLiteral("o'neil"));
             u->LoginName = QStringLiteral("oneil_login");
             s.objs->AddObj(u, true);
             out << u->Def() << u->DropDef() << u->ObjKeyDef();
             // The drop of "guest" is empty, which explains the bar at the end of the expected
             // text. The object is not added to the container, so it is deleted here.
             auto* g = new TRolData(s.objs);
             g->UserType = usrUsr;
             g->SetObjName(QStringLiteral("guest"));
             out << g->DropDef();
             delete g;
             return out.join(QStringLiteral(" | "));
         }, "EXEC sp_addrole N'CLERK' | EXEC sp_droprole N'CLERK' | EXEC sp_addapprole N'APP' | EXEC sp_dropapprole N'APP' | "
            "EXEC sp_addlogin N'oneil_login'\r\nEXEC sp_grantdbaccess N'oneil_login', N'O''NEIL' | "
            "EXEC sp_revokedbaccess N'O''NEIL' | User: O'NEIL | "},
        {"ASE login, user and role: guarded additions, and their drops", dbSybaseASE, [](Side& s) {
             // Additions are guarded by a test for the name, so running the script again does not
             // fail on a login, user or role that is there already; the drops have no guard.
             QStringList out;
             auto* l = add<TRolData>(s, QStringLiteral("o'neil"));
             l->UserType = usrLgn;
             // The stored password must not reach the script. The login is created with null as
             // its password and locked straight away, and the expected text would differ if the
             // value set here turned up in it.
             l->Password = QStringLiteral("secret-from-the-catalogue");
             out << l->Def() << l->DropDef();
             auto* u = new TRolData(s.objs);
             u->UserType = usrUsr;
             u->SetObjName(QStringLiteral("anna"));
             u->LoginName = QStringLiteral("anna_login");
             s.objs->AddObj(u, true);
             out << u->Def() << u->DropDef();
             auto* r = new TRolData(s.objs);
             r->SetObjName(QStringLiteral("clerk"));
             s.objs->AddObj(r, true);
             out << r->Def() << r->DropDef();
             return out.join(QStringLiteral(" | "));
         }, "if (not exists(select name from master.dbo.syslogins where name = 'o''neil'))\r\nbegin\r\n"
            "   exec sp_addlogin 'o''neil', null\r\n   exec sp_locklogin 'o''neil', 'lock'\r\nend | "
            "exec sp_droplogin 'o''neil' | "
            "if (not exists(select name from dbo.sysusers where name = 'anna'))\r\n   exec sp_adduser 'anna_login', 'anna' | "
            "exec sp_dropuser 'anna' | "
            "if (not exists(select name from master.dbo.syssrvroles where name = 'clerk'))\r\n   create role clerk | "
            "DROP ROLE clerk"},
        {"DB2 triggers", dbDB2, [](Side& s) {
             // A before trigger on DB2 is written as NO CASCADE BEFORE, and the column list
             // follows UPDATE. The names for the old and the new row, the mode and the condition
             // each appear because they are set here; the second trigger leaves most of them out.
             auto* t = add<TTrgData>(s, QStringLiteral("TRG_UPD"));
             t->SetSchema(QStringLiteral("SALES"));
             t->SetOwnName(QStringLiteral("ORDERS"));
             t->BefAft = baBefore;
             t->InsUpdDel = iudBit(iudUpdate);
             t->Flds = QStringList{QStringLiteral("QTY"), QStringLiteral("PRICE")};
             t->RefOld = QStringLiteral("O");
             t->RefNew = QStringLiteral("N");
             t->Mode = QStringLiteral("DB2SQL");
             t->WhenExpr = QStringLiteral("N.QTY < 0");
             t->SetBody(QStringLiteral("SIGNAL SQLSTATE '75000'"));
             // A statement trigger refers to the new rows as a table, so NEW_TABLE is written in
             // place of NEW. No schema is set, and neither the trigger's name nor the table's has
             // one.
             auto* a = add<TTrgData>(s, QStringLiteral("TRG_LOG"));
             a->SetOwnName(QStringLiteral("ORDERS"));
             a->BefAft = baAfter;
             a->InsUpdDel = iudBit(iudInsert) | iudBit(iudDelete);
             a->ForEachStatement = true;
             a->RefNewTbl = QStringLiteral("NT");
             a->SetBody(QStringLiteral("INSERT INTO LOG VALUES (1)"));
             return t->Def() + QStringLiteral(" | ") + a->Def() + QStringLiteral(" | ") + a->DropDef();
         }, "CREATE TRIGGER SALES.TRG_UPD\r\nNO CASCADE BEFORE UPDATE OF QTY, PRICE ON SALES.ORDERS\r\n"
            "REFERENCING OLD AS O NEW AS N\r\nFOR EACH ROW MODE DB2SQL\r\nWHEN (N.QTY < 0)\r\nSIGNAL SQLSTATE '75000' | "
            "CREATE TRIGGER TRG_LOG\r\nAFTER INSERT OR DELETE ON ORDERS\r\nREFERENCING NEW_TABLE AS NT\r\n"
            "FOR EACH STATEMENT\r\nINSERT INTO LOG VALUES (1) | DROP TRIGGER TRG_LOG"},
        {"SQL Anywhere triggers, Watcom and Transact-SQL dialects", dbSybaseASA, [](Side& s) {
             // The column list belongs to the update event alone: INSERT stands without it and
             // UPDATE has "OF qty". Position 2 is written as ORDER 2, and the table is qualified
             // with the owner set through EditDialect.
             auto* t = add<TTrgData>(s, QStringLiteral("trg_qty"));
             t->SetOwnName(QStringLiteral("orders"));
             t->EditDialect().OwnUser = QStringLiteral("sales");
             t->BefAft = baBefore;
             t->InsUpdDel = iudBit(iudInsert) | iudBit(iudUpdate);
             t->Flds = QStringList{QStringLiteral("qty")};
             t->Position = 2;
             t->RefNew = QStringLiteral("new_row");
             t->RefRem = QStringLiteral("rem");
             t->WhenExpr = QStringLiteral("new_row.qty < 0");
             t->SetBody(QStringLiteral("BEGIN\r\n  SET new_row.qty = 0;\r\nEND"));
             // No owner and no position are set here: the owner falls back to DBA and the ORDER
             // clause is left out.
             auto* r = add<TTrgData>(s, QStringLiteral("trg_resolve"));
             r->SetOwnName(QStringLiteral("orders"));
             r->BefAft = baResolve;
             r->InsUpdDel = iudBit(iudUpdate);
             r->SetBody(QStringLiteral("BEGIN END"));
             // The Transact-SQL form is arranged differently: the table comes before the events,
             // and AS introduces the body without FOR EACH ROW. The table name is a reserved word,
             // which this dialect writes in upper case inside quotes, in the drop as well.
             auto* x = add<TTrgData>(s, QStringLiteral("trg_tsql"));
             x->SetOwnName(QStringLiteral("order"));
             x->ASADialect = asaTransactSQL;
             x->BefAft = baFor;
             x->InsUpdDel = iudBit(iudInsert) | iudBit(iudDelete);
             x->SetBody(QStringLiteral("PRINT 'changed'"));
             return t->Def() + QStringLiteral(" | ") + r->Def() + QStringLiteral(" | ") + x->Def() + QStringLiteral(" | ")
                 + x->DropDef();
         }, "CREATE TRIGGER trg_qty BEFORE INSERT, UPDATE OF qty ORDER 2 ON sales.orders\r\n"
            "REFERENCING NEW AS new_row REMOTE AS rem\r\nFOR EACH ROW\r\nWHEN (new_row.qty < 0)\r\n"
            "BEGIN\r\n  SET new_row.qty = 0;\r\nEND | "
            "CREATE TRIGGER trg_resolve RESOLVE UPDATE ON DBA.orders\r\nFOR EACH ROW\r\nBEGIN END | "
            "CREATE TRIGGER trg_tsql ON DBA.\"ORDER\"\r\nFOR INSERT, DELETE\r\nAS\r\nPRINT 'changed' | "
            "DROP TRIGGER DBA.\"ORDER\".trg_tsql"},
        {"grants", dbInterBase, [](Side& s) {
             // Privileges are bits, shifted as 1ull so that the set is at least 64 bits wide. The
             // order in which they are combined does not matter: select, insert and delete come
             // out as DELETE, INSERT, SELECT. Option 1 adds WITH GRANT OPTION to the grant, and
             // the revoke does not repeat it.
             auto* g = add<TGntData>(s, QStringLiteral("g1"));
             g->Privilege = (1ull << gntSelect) | (1ull << gntInsert) | (1ull << gntDelete);
             g->GntObjName = QStringLiteral("ORDERS");
             g->User = QStringLiteral("CLERK");
             g->Option = 1;
             // With dboRole as object type the granted thing is the role itself, so the text has
             // neither a privilege list nor ON.
             auto* r = new TGntData(s.objs);
             r->GntObjType = dboRole;
             r->GntObjName = QStringLiteral("CLERK");
             r->User = QStringLiteral("ANNA");
             // A system privilege has no object, and ON is left out for it too. Both this grant
             // and the role grant are not added to the container, so they are deleted once their
             // texts are taken.
             auto* sys = new TGntData(s.objs);
             sys->Privilege = 1ull << gntCreateDatabaseLink;
             sys->User = QStringLiteral("ANNA");
             const QString out = g->Def() + QStringLiteral(" | ") + g->DropDef() + QStringLiteral(" | ") + r->Def()
                 + QStringLiteral(" | ") + r->DropDef() + QStringLiteral(" | ") + sys->Def();
             delete r;
             delete sys;
             return out;
         }, "GRANT DELETE, INSERT, SELECT ON ORDERS TO CLERK WITH GRANT OPTION | REVOKE DELETE, INSERT, SELECT ON ORDERS FROM CLERK | "
            "GRANT CLERK TO ANNA | REVOKE CLERK FROM ANNA | GRANT CREATE DATABASE LINK TO ANNA"},
        {"operator", dbPostgreSQL, [](Side& s) {
             // An operand that is not set is left out of the creating text, but the drop has to
             // name both places and writes NONE for it. The second operator has a right operand
             // only, so its NONE comes first.
             auto* o = add<TOprData>(s, QStringLiteral("==="));
             o->SetSchema(QStringLiteral("public"));
             o->Proc = QStringLiteral("int_eq");
             o->LeftArg = QStringLiteral("integer");
             o->Commutator = QStringLiteral("===");
             o->Hashes = true;
             auto* prefix = add<TOprData>(s, QStringLiteral("!!"));
             prefix->RightArg = QStringLiteral("bigint");
             return o->Def() + QStringLiteral(" | ") + o->DropDef() + QStringLiteral(" | ") + prefix->DropDef();
         }, "CREATE OPERATOR public.===(\r\nPROCEDURE = int_eq,\r\nLEFTARG = integer,\r\nCOMMUTATOR = ===,\r\nHASHES) | "
            "DROP OPERATOR public.===(integer, NONE) | DROP OPERATOR !!(NONE, bigint)"},
        {"operator class", dbPostgreSQL, [](Side& s) {
             // The first entry of the operator list has no operand types and is written as
             // "OPERATOR 1 <"; the other has both and gets them in parentheses. Each entry also
             // points back to the class it belongs to. The drop has to repeat the index method.
             auto* c = add<TOpcData>(s, QStringLiteral("int_ops"));
             c->SetSchema(QStringLiteral("public"));
             c->DefOpClass = true;
             c->ForType = QStringLiteral("integer");
             c->IdxMethod = QStringLiteral("btree");
             c->Opr = {{c, 1, QStringLiteral("<"), QString(), QString(), false},
                       {c, 3, QStringLiteral("="), QStringLiteral("integer"), QStringLiteral("integer"), false}};
             c->Fnc = {{c, 1, QStringLiteral("btint4cmp"), {QStringLiteral("integer"), QStringLiteral("integer")}}};
             c->Storage = QStringLiteral("integer");
             return c->Def() + QStringLiteral(" | ") + c->DropDef();
         }, "CREATE OPERATOR CLASS public.int_ops DEFAULT FOR TYPE integer USING btree AS\r\nOPERATOR 1 <,\r\n"
            "OPERATOR 3 = (integer, integer),\r\nFUNCTION 1 btint4cmp(integer, integer),\r\nSTORAGE integer | "
            "DROP OPERATOR CLASS public.int_ops USING btree"},
    };
    for (const Case& c : cases) {
        Dialect d(c.type);
        EXPECT_EQ(c.text(d.side), QString::fromUtf8(c.expected)) << c.name;
    }
}

TEST(EngineOtherKinds, FurtherKindStepsOnInterBase)
{
    Dialect m(dbInterBase), t(dbInterBase);
    // Fills in a procedure without parameters, so two procedures of one name can differ in their
    // bodies only.
    const auto proc = [](Side& s, const QString& name, const QString& body) {
        add<TPrcData>(s, name)->SetBody(body);
    };
    proc(m.side, QStringLiteral("P_NEW"), QStringLiteral("BEGIN EXIT; END"));
    proc(m.side, QStringLiteral("P_CHG"), QStringLiteral("BEGIN /* 2 */ EXIT; END"));
    proc(t.side, QStringLiteral("P_CHG"), QStringLiteral("BEGIN /* 1 */ EXIT; END"));
    proc(t.side, QStringLiteral("P_OLD"), QStringLiteral("BEGIN EXIT; END"));
    // Apart from the name, the active flag is the one thing that varies. TR_ACT is inactive on the
    // master and active on the target, and so differs in nothing else.
    const auto trigger = [](Side& s, const QString& name, bool active) {
        auto* g = add<TTrgData>(s, name);
        g->SetOwnName(QStringLiteral("T"));
        g->BefAft = baBefore;
        g->InsUpdDel = iudBit(iudInsert);
        g->Active = active;
        g->SetBody(QStringLiteral("AS BEGIN END"));
    };
    trigger(m.side, QStringLiteral("TR_NEW"), true);
    trigger(m.side, QStringLiteral("TR_ACT"), false);
    trigger(t.side, QStringLiteral("TR_ACT"), true);
    trigger(t.side, QStringLiteral("TR_OLD"), true);
    // Present on the target only, so it has to be dropped; both names are set to give it a
    // complete declaration.
    auto* udf = add<TUdfData>(t.side, QStringLiteral("U_OLD"));
    udf->EntryPoint = QStringLiteral("e");
    udf->ModuleName = QStringLiteral("m");
    add<TRolData>(m.side, QStringLiteral("R_NEW"));
    add<TRolData>(t.side, QStringLiteral("R_OLD"));
    DialectRun run(dbInterBase, coBit(coProcedure) | coBit(coTrigger) | coBit(coFunction) | coBit(coRole));
    run(m.side, t.side);
    // A new procedure is written twice: P_NEW is first created with a stub and gets its body in
    // the alter step, so a body may call a procedure that is created later. TR_ACT is written
    // twice as well, with its full text and then with the state alone. Triggers and external
    // functions that are no longer wanted go first, while old procedures are dropped after the
    // trigger steps.
    const QStringList expected = {
        QStringLiteral("#/* Drop Trigger... */"), QStringLiteral("DROP TRIGGER TR_OLD"), QStringLiteral("#\r\n"),
        QStringLiteral("#/* Drop UDF */"), QStringLiteral("/* Drop: U_OLD (TUdfData) */\r\nDROP EXTERNAL FUNCTION U_OLD"),
        QStringLiteral("#\r\n"),
        QStringLiteral("#/* Create Procedure... */"), QStringLiteral("CREATE PROCEDURE P_NEW AS\r\n BEGIN EXIT; END"),
        QStringLiteral("#\r\n"),
        QStringLiteral("#/* Alter Procedure... */"), QStringLiteral("#/* Alter (P_CHG) */"),
        QStringLiteral("ALTER PROCEDURE P_CHG AS\r\nBEGIN /* 2 */ EXIT; END"),
        QStringLiteral("#/* Restore proc. body: P_NEW */"), QStringLiteral("ALTER PROCEDURE P_NEW AS\r\nBEGIN EXIT; END"),
        QStringLiteral("#\r\n"),
        QStringLiteral("#/* Create trigger... */"),
        QStringLiteral("CREATE TRIGGER TR_NEW FOR T\r\nACTIVE BEFORE INSERT POSITION 0 \r\nAS BEGIN END"), QStringLiteral("#\r\n"),
        QStringLiteral("#/* Alter exist trigger... */"), QStringLiteral("ALTER TRIGGER TR_ACT\r\nINACTIVE BEFORE INSERT POSITION 0 \r\nAS BEGIN END"), QStringLiteral("#\r\n"),
        QStringLiteral("#/* Alter created trigger... */"), QStringLiteral("ALTER TRIGGER TR_ACT INACTIVE"), QStringLiteral("#\r\n"),
        QStringLiteral("#/* Drop Procedure... */"), QStringLiteral("DROP PROCEDURE P_OLD"), QStringLiteral("#\r\n"),
        QStringLiteral("#/* Creating roles */"), QStringLiteral("CREATE ROLE R_NEW"), QStringLiteral("#\r\n"),
        QStringLiteral("#/* Dropping roles */"), QStringLiteral("DROP ROLE R_OLD"), QStringLiteral("#\r\n")};
    // Joined into one text, so that a failure shows the two scripts line by line.
    EXPECT_EQ(joined(run.body()), joined(expected));
    EXPECT_TRUE(run.errors.isEmpty()) << run.errors.join(QLatin1Char('|')).toStdString();
}

// A routine or trigger that uses an object about to be dropped is emptied first and has its
// body restored once the object exists again; one already given its wanted body is left alone.
TEST(EngineOtherKinds, DependantsEmptiedWhileWhatTheyUseIsDropped)
{
    {
        Dialect m(dbInterBase), t(dbInterBase);
        // Both sides get the same three objects; comparing the pointer with &m tells which side is
        // being filled.
        for (Dialect* d : {&m, &t}) {
            auto* u = add<TUdfData>(d->side, QStringLiteral("U_CHG"));
            // The entry point is the one difference between the sides. Procedure and trigger are
            // equal, so if they are touched at all, the changed function is the reason.
            u->EntryPoint = d == &m ? QStringLiteral("e2") : QStringLiteral("e1");
            u->ModuleName = QStringLiteral("m");
            auto* p = add<TPrcData>(d->side, QStringLiteral("P_USE"));
            p->SetBody(QStringLiteral("BEGIN /* calls U_CHG */ EXIT; END"));
            auto* g = add<TTrgData>(d->side, QStringLiteral("TR_USE"));
            g->SetOwnName(QStringLiteral("T"));
            g->BefAft = baBefore;
            g->InsUpdDel = iudBit(iudInsert);
            g->SetBody(QStringLiteral("AS BEGIN END"));
            // The dependant comes first and the object it uses second. The expected script rests
            // on these links.
            d->side.objs->LinkDepend(p, u, QString(), 0, 0);
            d->side.objs->LinkDepend(g, u, QString(), 0, 0);
        }
        DialectRun run(dbInterBase, coBit(coFunction) | coBit(coProcedure) | coBit(coTrigger));
        run(m.side, t.side);
        // Both dependants are emptied before the function is dropped and declared again, and each
        // gets its body back in the step for its own kind. The declaration has an empty line and
        // nothing after RETURNS because no parameters and no returned field are set.
        const QStringList expected = {
            QStringLiteral("#/* Alter UDF(Drop/Declare) */"),
            QStringLiteral("#/* Empty dependent procedure body before Function Alter (Drop/Create) */"),
            QStringLiteral("ALTER PROCEDURE P_USE AS\r\n BEGIN EXIT; END"),
            QStringLiteral("ALTER TRIGGER TR_USE\r\nACTIVE BEFORE INSERT POSITION 0 \r\n AS Declare variable I integer;\r\nBEGIN I = 0; END"),
            QStringLiteral("/* Drop: U_CHG (TUdfData) */\r\nDROP EXTERNAL FUNCTION U_CHG"),
            QStringLiteral("DECLARE EXTERNAL FUNCTION U_CHG\r\n\r\nRETURNS \r\nENTRY_POINT 'e2' MODULE_NAME 'm'"),
            QStringLiteral("#\r\n"),
            QStringLiteral("#/* Alter Procedure... */"), QStringLiteral("#/* Restore proc. body: P_USE */"),
            QStringLiteral("ALTER PROCEDURE P_USE AS\r\nBEGIN /* calls U_CHG */ EXIT; END"), QStringLiteral("#\r\n"),
            QStringLiteral("#/* Alter exist trigger... */"), QStringLiteral("ALTER TRIGGER TR_USE\r\nACTIVE BEFORE INSERT POSITION 0 \r\nAS BEGIN END"),
            QStringLiteral("#\r\n")};
        EXPECT_EQ(joined(run.body()), joined(expected));
        // Collects the kind of operation of each statement for P_USE, comments left out. The list
        // must be exactly one emptying and one restoring, so a second write of the same body would
        // fail the test even if the final state were right.
        const auto ops = [&] {
            QList<int> out;
            for (const TStatement* st : run.exec.StatSeq)
                if (st->Typ != stComment && st->ObjName == QLatin1String("P_USE"))
                    out << int(st->Operation);
            return out;
        }();
        EXPECT_EQ(ops, (QList<int>{odbEmpty, odbRestore}));
    }
    {
        // PostgreSQL: p_b no longer calls p_a on the master; its new body is written before
        // p_a is dropped, and the drop does not empty it again.
        Dialect m(dbPostgreSQL), t(dbPostgreSQL);
        // Returns the routine so that the caller can link it. The return type is left unset, and
        // the text then says RETURNS void.
        const auto fn = [](Side& s, const QString& name, const QString& body) {
            auto* p = add<TPrcData>(s, name);
            p->Func = true;
            p->Language = QStringLiteral("plpgsql");
            p->SetBody(body);
            return p;
        };
        TPrcData* a = fn(t.side, QStringLiteral("p_a"), QStringLiteral(" BEGIN END; "));
        TPrcData* b = fn(t.side, QStringLiteral("p_b"), QStringLiteral(" BEGIN PERFORM p_a(); END; "));
        // The dependency exists on the target only, as the master has no p_a at all.
        t.side.objs->LinkDepend(b, a, QString(), 0, 0);
        fn(m.side, QStringLiteral("p_b"), QStringLiteral(" BEGIN RAISE NOTICE 'b'; END; "));
        DialectRun run(dbPostgreSQL, coBit(coProcedure));
        run(m.side, t.side);
        const QStringList expected = {
            QStringLiteral("#/* Alter Procedure... */"), QStringLiteral("#/* Alter (p_b) */"),
            QStringLiteral("CREATE OR REPLACE FUNCTION p_b() RETURNS void\r\nAS $$ BEGIN RAISE NOTICE 'b'; END; $$ LANGUAGE plpgsql"),
            QStringLiteral("#\r\n"),
            QStringLiteral("#/* Drop Procedure... */"), QStringLiteral("DROP FUNCTION p_a()"), QStringLiteral("#\r\n")};
        EXPECT_EQ(joined(run.body()), joined(expected));
    }
    {
        // Without the alter, dropping p_a empties p_b first (PostgreSQL stub), and a dialect
        // with no stub drops the dependant instead.
        Dialect t(dbPostgreSQL), m(dbPostgreSQL);
        // No comparison is run in this block: DropDependDef is called directly and writes to the
        // statement list attached to the container. The list has to be attached before that call.
        auto* a = add<TPrcData>(t.side, QStringLiteral("p_a"));
        a->Func = true;
        auto* b = add<TPrcData>(t.side, QStringLiteral("p_b"));
        b->Func = true;
        b->Language = QStringLiteral("plpgsql");
        // The type matters for the stub: for this function, which returns integer, the emptied
        // body is RETURN NULL.
        b->ReturnsTable = QStringLiteral("integer");
        b->SetBody(QStringLiteral(" BEGIN RETURN p_a(); END; "));
        t.side.objs->LinkDepend(b, a, QString(), 0, 0);
        TMySQLExec exec;
        t.side.objs->SetSQLExec(&exec);
        a->DropDependDef();
        EXPECT_EQ(joined(statements(exec)),
            "CREATE OR REPLACE FUNCTION p_b() RETURNS integer\r\nAS $$ BEGIN RETURN NULL; END; $$ LANGUAGE plpgsql\n"
            "DROP FUNCTION p_a()");
        // The Oracle side is linked in the same way, but its dependant is removed, not emptied. PB
        // must go before PA, since it uses it.
        Dialect o(dbOracle);
        auto* oa = add<TPrcData>(o.side, QStringLiteral("PA"));
        auto* ob = add<TPrcData>(o.side, QStringLiteral("PB"));
        ob->SetBody(QStringLiteral("IS BEGIN PA; END;"));
        o.side.objs->LinkDepend(ob, oa, QString(), 0, 0);
        TMySQLExec oexec;
        o.side.objs->SetSQLExec(&oexec);
        oa->DropDependDef();
        EXPECT_EQ(joined(statements(oexec)), "DROP PROCEDURE PB\nDROP PROCEDURE PA");
    }
    {
        // A routine's parameter list changes: its callers are emptied first and their bodies
        // restored after it, also a caller that comes earlier in the list.
        Dialect m(dbInterBase), t(dbInterBase);
        // The callee gets its second parameter on the master only, while the caller is the same on
        // both sides. The link is made on both sides too.
        for (Dialect* d : {&m, &t}) {
            auto* callee = add<TPrcData>(d->side, QStringLiteral("B_CALLEE"));
            callee->AddParam(field(d->side, QStringLiteral("X"), iftInteger));
            if (d == &m)
                callee->AddParam(field(d->side, QStringLiteral("Y"), iftInteger));
            callee->SetBody(QStringLiteral("BEGIN EXIT; END"));
            auto* caller = add<TPrcData>(d->side, QStringLiteral("A_CALLER"));
            // The call already passes two arguments, so this body fits the master's parameter list
            // and not the target's old one.
            caller->SetBody(QStringLiteral("BEGIN EXECUTE PROCEDURE B_CALLEE 1, 2; END"));
            d->side.objs->LinkDepend(caller, callee, QString(), 0, 0);
        }
        DialectRun run(dbInterBase, coBit(coProcedure));
        run(m.side, t.side);
        // A_CALLER is emptied first, then B_CALLEE gets its new parameter list, and after that the
        // caller's body returns. Restoring it any earlier would bring back a call that does not
        // match the callee as it stands then.
        const QStringList expected = {
            QStringLiteral("#/* Alter Procedure... */"), QStringLiteral("#/* Params list changed into B_CALLEE...  */"),
            QStringLiteral("ALTER PROCEDURE A_CALLER AS\r\n BEGIN EXIT; END"),
            QStringLiteral("ALTER PROCEDURE B_CALLEE (X INTEGER, Y INTEGER) AS\r\nBEGIN EXIT; END"),
            QStringLiteral("#/* Restore proc. body: A_CALLER */"),
            QStringLiteral("ALTER PROCEDURE A_CALLER AS\r\nBEGIN EXECUTE PROCEDURE B_CALLEE 1, 2; END"), QStringLiteral("#\r\n")};
        EXPECT_EQ(joined(run.body()), joined(expected));
    }
    {
        // A column that a routine reads is dropped: the routine is emptied just before, with a
        // note naming the column, and gets its body back in the routine step.
        Dialect m(dbInterBase), t(dbInterBase);
        // Column C2 exists on the target only, so the comparison has to drop it. The procedure has
        // the same body on both sides and would not be written at all without the dependency on
        // that column.
        TTblData* mt = m.side.table(QStringLiteral("T"));
        m.side.col(mt, QStringLiteral("C1"), iftInteger);
        TTblData* tt = t.side.table(QStringLiteral("T"));
        t.side.col(tt, QStringLiteral("C1"), iftInteger);
        t.side.col(tt, QStringLiteral("C2"), iftInteger);
        for (Dialect* d : {&m, &t})
            add<TPrcData>(d->side, QStringLiteral("P"))->SetBody(QStringLiteral("BEGIN /* reads T.C2 */ EXIT; END"));
        // The third argument names the column that is used, which is how the note in the script
        // can say T(C2) and not just T. The procedure is looked up by name, as the loop above kept
        // no pointer to it.
        t.side.objs->LinkDepend(t.side.objs->Prc.ObjectOf(QStringLiteral("P")), tt, QStringLiteral("C2"), 0, 0);
        DialectRun run(dbInterBase, coBit(coTable) | coBit(coProcedure));
        run(m.side, t.side);
        const QStringList body = run.body();
        // Finds an entry by its whole text and gives -1 if there is none. Only positions are
        // compared in this block, since the table step may write other statements in between.
        const auto at = [&](const QString& text) { return int(body.indexOf(text)); };
        const int note = at(QStringLiteral("#/* Empty P for drop T(C2) */"));
        const int empty = at(QStringLiteral("ALTER PROCEDURE P AS\r\n BEGIN EXIT; END"));
        // The statement that drops the column is searched by a part of its text, because its full
        // wording is not what this block checks. If several entries match, the last one counts.
        int drop = -1;
        for (int i = 0; i < body.size(); ++i)
            if (body[i].contains(QStringLiteral("DROP C2")))
                drop = i;
        const int restore = at(QStringLiteral("ALTER PROCEDURE P AS\r\nBEGIN /* reads T.C2 */ EXIT; END"));
        // The test for note >= 0 is needed: with the note missing, note + 1 would be 0 and could
        // match an emptying statement at the very start. After that the order must be note,
        // emptying, drop, restoring.
        EXPECT_TRUE(note >= 0 && empty == note + 1 && drop > empty && restore > drop) << joined(body);
    }
}

TEST(EngineOtherKinds, GrantAndOperatorSteps)
{
    {
        Dialect m(dbInterBase), t(dbInterBase);
        // The object type also decides which name is granted: the role CLERK or the table ORDERS.
        // The grants get no name of their own; the two sides differ in the user.
        const auto grant = [](Side& s, const QString& user, TDbObject objType) {
            auto* g = new TGntData(s.objs);
            g->Privilege = 1ull << gntSelect;
            g->GntObjName = objType == dboRole ? QStringLiteral("CLERK") : QStringLiteral("ORDERS");
            g->GntObjType = objType;
            g->User = user;
            s.objs->AddObj(g, true);
        };
        grant(m.side, QStringLiteral("ANNA"), dboTable);
        grant(t.side, QStringLiteral("BEN"), dboTable);
        grant(m.side, QStringLiteral("CARL"), dboRole);  // role grants not taken below
        DialectRun run(dbInterBase, coBit(coGrant) | coBit(coObjGrant));
        run(m.side, t.side);
        // Grants that are no longer wanted are revoked before new ones are added. The comment in
        // front of the revoke holds the full grant that is being taken away. Nothing is expected
        // for CARL, and one closing comment ends both parts.
        const QStringList expected = {QStringLiteral("#/* DROP: -- GRANT SELECT ON ORDERS TO BEN */"),
            QStringLiteral("REVOKE SELECT ON ORDERS FROM BEN"), QStringLiteral("#/* Create(Add) Grant */"),
            QStringLiteral("GRANT SELECT ON ORDERS TO ANNA"), QStringLiteral("#\r\n")};
        EXPECT_EQ(joined(run.body()), joined(expected));
    }
    {
        Dialect m(dbPostgreSQL), t(dbPostgreSQL);
        // Both operands have the same type, so the drop lists int4 twice. The procedure is what
        // makes the two versions of <~ differ, f2 on the master and f3 on the target.
        const auto opr = [](Side& s, const QString& name, const QString& proc) {
            auto* o = add<TOprData>(s, name);
            o->Proc = proc;
            o->LeftArg = o->RightArg = QStringLiteral("int4");
        };
        opr(m.side, QStringLiteral("=~"), QStringLiteral("f1"));
        opr(m.side, QStringLiteral("<~"), QStringLiteral("f2"));
        opr(t.side, QStringLiteral("<~"), QStringLiteral("f3"));
        opr(t.side, QStringLiteral(">~"), QStringLiteral("f4"));
        // Run with an empty set of kinds: operators are compared on PostgreSQL all the same. A
        // changed one is dropped and created again in place, and the step writes no comments of
        // its own.
        DialectRun run(dbPostgreSQL, 0);
        run(m.side, t.side);
        const QStringList expected = {
            QStringLiteral("CREATE OPERATOR =~(\r\nPROCEDURE = f1,\r\nLEFTARG = int4,\r\nRIGHTARG = int4)"),
            QStringLiteral("DROP OPERATOR <~(int4, int4)"),
            QStringLiteral("CREATE OPERATOR <~(\r\nPROCEDURE = f2,\r\nLEFTARG = int4,\r\nRIGHTARG = int4)"),
            QStringLiteral("DROP OPERATOR >~(int4, int4)")};
        EXPECT_EQ(joined(run.body()), joined(expected));
    }
}

TEST(EngineOtherKinds, MySQLRunIsTheSameWithEveryKindEnabled)
{
    // Gives a shorter column n on the master, 10 against 20, a view with another query, a table b
    // that the target lacks and an index that only the target has, so tables, columns, views and
    // indexes all have something to compare.
    const auto build = [](Side& m, Side& t) {
        for (Side* s : {&m, &t}) {
            TTblData* a = s->table(QStringLiteral("a"));
            s->col(a, QStringLiteral("id"), iftInteger, 0, true);
            s->col(a, QStringLiteral("n"), iftVarChar, s == &m ? 10 : 20);
            s->view(QStringLiteral("v"), s == &m ? QStringLiteral("select 1") : QStringLiteral("select 2"));
        }
        m.col(m.table(QStringLiteral("b")), QStringLiteral("x"), iftInteger);
        t.index(QStringLiteral("a"), QStringLiteral("old"), {QStringLiteral("n")});
    };
    // Two separate pairs with the same content, so that the second run does not depend on anything
    // the first one may have changed in its models.
    Side m1, t1, m2, t2;
    build(m1, t1);
    build(m2, t2);
    CompareRun wizard;
    const QStringList expected = wizard(m1, t1);
    // Without this check two empty scripts would count as equal and the test would prove nothing.
    ASSERT_FALSE(expected.isEmpty());
    CompareRun all;
    // Descriptions are taken out of the full set, so the comparison of the two runs says nothing
    // about them.
    all.comparer.SetCompareObjects(cmpAllObjects & ~coBit(coDescription));
    EXPECT_EQ(joined(all(m2, t2)), joined(expected));
}

TEST(EngineOtherKinds, DomainTypeAndOtherKindTexts)
{
    struct Case {
        const char* name;
        TDatabaseType type;
        std::function<QString(Side&)> text;
        const char* expected;
    };
    // Type and length are written straight into the field data that a domain carries. The domain
    // is returned so that a case can add its own options.
    const auto domain = [](Side& s, const QString& name, TDBFieldType type, int length = 0) {
        auto* d = add<TDmnData>(s, name);
        d->fData()->FieldType = type;
        d->fData()->CharLength = length;
        return d;
    };
    const QList<Case> cases = {
        {"InterBase domain", dbInterBase, [&](Side& s) {
             // The parts come out in a fixed order, default, NOT NULL and check, whatever the
             // order of the assignments. The check is given with its parentheses, and just the
             // word CHECK is put in front.
             TDmnData* d = domain(s, QStringLiteral("D_QTY"), iftInteger);
             d->fData()->SetDefValue(QStringLiteral("0"));
             d->fData()->Nullable = false;
             d->fData()->SetCheckDef(QStringLiteral("(VALUE >= 0)"));
             return d->Def() + QStringLiteral(" | ") + d->DropDef();
         }, "CREATE DOMAIN D_QTY AS INTEGER DEFAULT 0 NOT NULL CHECK (VALUE >= 0) | /* Drop: D_QTY (TDmnData) */\r\nDROP DOMAIN D_QTY"},
        {"InterBase text and BLOB domains with character set, sub-type, segment size and collation", dbInterBase,
         [&](Side& s) {
             // For a text domain the collation follows the character set. For a BLOB the named
             // sub-type is written if there is one, as in SUB_TYPE TEXT; the third domain has only
             // the number and gives SUB_TYPE -3. A segment size that is not set is left out.
             TDmnData* n = domain(s, QStringLiteral("D_NAME"), iftVarChar, 40);
             n->fData()->CharSet = QStringLiteral("UTF8");
             n->fData()->Collation = QStringLiteral("UNICODE_CI");
             TDmnData* b = domain(s, QStringLiteral("D_MEMO"), iftBlob);
             b->fData()->EditFldDialect().BlobSubTypeIdent = QStringLiteral("TEXT");
             b->fData()->EditFldDialect().BlobSegSize = 80;
             b->fData()->CharSet = QStringLiteral("WIN1252");
             TDmnData* r = domain(s, QStringLiteral("D_RAW"), iftBlob);
             r->fData()->EditFldDialect().BlobSubType = -3;
             return n->Def() + QStringLiteral(" | ") + b->Def() + QStringLiteral(" | ") + r->Def();
         }, "CREATE DOMAIN D_NAME AS VARCHAR(40) CHARACTER SET UTF8 COLLATE UNICODE_CI | "
            "CREATE DOMAIN D_MEMO AS BLOB SUB_TYPE TEXT SEGMENT SIZE 80 CHARACTER SET WIN1252 | "
            "CREATE DOMAIN D_RAW AS BLOB SUB_TYPE -3"},
        {"PostgreSQL domain", dbPostgreSQL, [&](Side& s) {
             TDmnData* d = domain(s, QStringLiteral("code"), iftVarChar, 8);
             d->SetSchema(QStringLiteral("public"));
             return d->Def() + QStringLiteral(" | ") + d->DropDef();
         }, "CREATE DOMAIN code VARCHAR(8) | DROP DOMAIN public.code"},
        {"PostgreSQL base type, each option once", dbPostgreSQL, [&](Side& s) {
             // PGType turns the object from a domain into a type, for the drop as well. Alignment
             // and storage are written although they are not set here, so both have starting
             // values. The delimiter is quoted as a literal, while the function names are not.
             TDmnData* d = domain(s, QStringLiteral("box2"), iftUnknown);
             d->PGOptions.PGType = true;
             d->PGOptions.Input = QStringLiteral("box2_in");
             d->PGOptions.Output = QStringLiteral("box2_out");
             d->PGOptions.Receive = QStringLiteral("box2_recv");
             d->PGOptions.InternalLength = 16;
             d->PGOptions.Delimiter = QStringLiteral(",");
             return d->Def() + QStringLiteral(" | ") + d->DropDef();
         }, "CREATE TYPE box2(\r\nINPUT = box2_in,\r\nOUTPUT = box2_out,\r\nRECEIVE = box2_recv,\r\nINTERNALLENGTH = 16,\r\n"
            "ALIGNMENT = double,\r\nSTORAGE = plain,\r\nDELIMITER = ',') | DROP TYPE box2"},
        {"PostgreSQL composite type", dbPostgreSQL, [&](Side& s) {
             // Adding fields selects the composite form, "AS (...)", and none of the options of a
             // base type are written then.
             TDmnData* d = domain(s, QStringLiteral("pair"), iftUnknown);
             d->PGOptions.PGType = true;
             d->PGOptions.AddFld(field(s, QStringLiteral("a"), iftInteger));
             d->PGOptions.AddFld(field(s, QStringLiteral("b"), iftVarChar, 5));
             return d->Def();
         }, "CREATE TYPE pair AS (\r\na INTEGER,\r\nb VARCHAR(5))"},
        {"Oracle object type with added attributes", dbOracle, [&](Side& s) {
             // The two ways to add a field lead to different statements: AddObjFld puts STREET
             // into the CREATE text, and AddAttribute puts ZIP into an ALTER TYPE after it, since
             // that attribute was added later. CASCADE belongs to the second statement.
             TDmnData* d = domain(s, QStringLiteral("ADDR_T"), iftUnknown);
             d->OracleType = odObject;
             d->AddObjFld(field(s, QStringLiteral("STREET"), iftVarChar2, 40));
             d->TypeDirective.NotFinal = true;
             d->AddAttribute(field(s, QStringLiteral("ZIP"), iftVarChar2, 10));
             d->AttrCascade = true;
             return d->Def() + QStringLiteral(" | ") + d->DropDef();
         }, "CREATE OR REPLACE TYPE ADDR_T AS OBJECT(\r\n   STREET VARCHAR2(40)\r\n)\r\nNOT FINAL;\r\n"
            "ALTER TYPE ADDR_T ADD ATTRIBUTE (\r\n   ZIP VARCHAR2(10)\r\n)\r\n   CASCADE | DROP TYPE ADDR_T"},
        {"Oracle varray and table types", dbOracle, [&](Side& s) {
             // The size is written only for the array type. The time stamp, when set, stands
             // between the name and AS; the table type has none and uses IS in place of AS.
             TDmnData* v = domain(s, QStringLiteral("NUMS"), iftNumber);
             v->OracleType = odVArray;
             v->OracleVArray = 10;
             v->TimeStamp = QStringLiteral("2020-01-01:00:00:00");
             TDmnData* t = domain(s, QStringLiteral("NUM_TAB"), iftNumber);
             t->OracleType = odIsTable;
             return v->Def() + QStringLiteral(" | ") + t->Def();
         }, "CREATE OR REPLACE TYPE NUMS\r\n   TIMESTAMP '2020-01-01:00:00:00' AS VARRAY(10) OF NUMBER | "
            "CREATE OR REPLACE TYPE NUM_TAB IS TABLE OF NUMBER"},
        {"SQL Server alias types", dbMSSQL, [&](Side& s) {
             // Three forms for one class. Without further flags the older system procedures are
             // called, with type and nullability as string arguments. MSSQLType selects CREATE
             // TYPE ... FROM, and a schema collection is recognised by its SysDataType and takes
             // its content from the body.
             TDmnData* old = domain(s, QStringLiteral("phone"), iftVarChar, 20);
             old->fData()->Nullable = false;
             TDmnData* newer = domain(s, QStringLiteral("zip"), iftChar, 5);
             newer->MSSQLType = true;
             newer->SetSchema(QStringLiteral("dbo"));
             TDmnData* xml = domain(s, QStringLiteral("orders_xsd"), iftUnknown);
             xml->SysDataType = QStringLiteral("XML SCHEMA COLLECTION");
             xml->SetBody(QStringLiteral("<xsd:schema/>"));
             return QStringList{old->Def(), old->DropDef(), newer->Def(), newer->DropDef(), xml->Def(), xml->DropDef()}
                 .join(QStringLiteral(" | "));
         }, "EXEC sp_addtype N'PHONE', N'VARCHAR(20)', N'NOT NULL' | exec sp_droptype 'PHONE' | "
            "CREATE TYPE DBO.ZIP FROM CHAR(5) | DROP TYPE DBO.ZIP | "
            "CREATE XML SCHEMA COLLECTION ORDERS_XSD AS N'<xsd:schema/>' | DROP XML SCHEMA COLLECTION ORDERS_XSD"},
        {"conversion", dbPostgreSQL, [](Side& s) {
             // The schema is put in front of the conversion and of its function alike, although
             // the function was given without one. The character sets are string literals.
             auto* c = add<TCnvData>(s, QStringLiteral("myconv"));
             c->SetSchema(QStringLiteral("public"));
             c->DefConv = true;
             c->ForSource = QStringLiteral("UTF8");
             c->ToDest = QStringLiteral("LATIN1");
             c->ConvFunc = QStringLiteral("utf8_to_latin1");
             return c->Def() + QStringLiteral(" | ") + c->DropDef();
         }, "CREATE DEFAULT CONVERSION public.myconv FOR 'UTF8' TO 'LATIN1' FROM public.utf8_to_latin1 | "
            "DROP CONVERSION public.myconv"},
        {"exception", dbInterBase, [](Side& s) {
             // The message is a string literal, so its quote is doubled in the creating and in the
             // altering text: Can't becomes 'Can''t'.
             auto* e = add<TExcData>(s, QStringLiteral("E_STOCK"));
             e->Msg = QStringLiteral("Can't ship");
             return e->Def() + QStringLiteral(" | ") + e->AlterDef() + QStringLiteral(" | ") + e->DropDef();
         }, "CREATE EXCEPTION E_STOCK 'Can''t ship' | ALTER EXCEPTION E_STOCK 'Can''t ship' | "
            "/* Drop: E_STOCK (TExcData) */\r\nDROP EXCEPTION E_STOCK"},
        {"event with schedules", dbSybaseASA, [](Side& s) {
             auto* e = add<TEvtData>(s, QStringLiteral("nightly"));
             // Start and end together give BETWEEN ... AND. The weekday mask counts from bit 0 as
             // day 1: 0b1010 has bits 1 and 3 set and is written as ON(2, 4).
             TEvtSdlData a;
             a.ObjName = QStringLiteral("sched1");
             a.StartTime = QStringLiteral("01:00");
             a.EndTime = QStringLiteral("02:00");
             a.EveryMinutes = 30;
             a.EverySeconds = 10;  // only the first interval that is set
             a.DaysOfWeek = 0b1010;
             // This schedule has no name and no end, so it is written as START TIME. The days of
             // the month form a mask of their own; with its lowest and highest bits set, the text
             // is ON(0, 1).
             TEvtSdlData b;
             b.StartTime = QStringLiteral("23:00");
             b.DaysOfMonth = 0x80000001u;
             b.StartDate = QStringLiteral("2026-01-01");
             e->Schedules = {a, b};
             e->Enabled = false;
             e->EnableAt = QStringLiteral("'cons'");
             e->SetBody(QStringLiteral("BEGIN CALL cleanup(); END"));
             return e->Def() + QStringLiteral(" | ") + e->DropDef();
         }, "CREATE EVENT nightly\r\n SCHEDULE sched1 BETWEEN '01:00' AND '02:00' EVERY 30 MINUTES ON(2, 4),\r\n"
            " SCHEDULE START TIME '23:00' ON(0, 1) START DATE '2026-01-01'\r\n DISABLE AT 'cons'\r\nHANDLER\r\n"
            "BEGIN CALL cleanup(); END | DROP EVENT nightly"},
        {"event type and condition", dbSybaseASA, [](Side& s) {
             // An event without schedules can be raised by a type and a condition instead. ENABLE
             // is written because a new event is enabled unless it is switched off, as in the case
             // above.
             auto* e = add<TEvtData>(s, QStringLiteral("low_space"));
             e->EventType = QStringLiteral("DBDiskSpace");
             e->WhereCondition = QStringLiteral("event_condition('DBFreePercent') < 10");
             e->SetBody(QStringLiteral("BEGIN END"));
             return e->Def();
         }, "CREATE EVENT low_space\r\n TYPE DBDiskSpace\r\n WHERE event_condition('DBFreePercent') < 10\r\n ENABLE\r\nHANDLER\r\nBEGIN END"},
        {"package", dbOracle, [](Side& s) {
             // With a body the text holds two statements, separated by a line with a slash. The
             // second package has only a header, and neither the slash nor a PACKAGE BODY
             // statement may appear for it. The drop names the package once and covers both parts.
             auto* p = add<TPkgData>(s, QStringLiteral("PK"));
             p->HeaderBody = QStringLiteral("AS PROCEDURE P; END;");
             p->SetBody(QStringLiteral("AS PROCEDURE P IS BEGIN NULL; END; END;"));
             auto* headerOnly = add<TPkgData>(s, QStringLiteral("PH"));
             headerOnly->HeaderBody = QStringLiteral("AS C CONSTANT NUMBER := 1; END;");
             return p->Def() + QStringLiteral(" | ") + headerOnly->Def() + QStringLiteral(" | ") + p->DropDef();
         }, "CREATE OR REPLACE PACKAGE PK\r\nAS PROCEDURE P; END;\r\n/\r\n\r\nCREATE OR REPLACE PACKAGE BODY PK\r\n"
            "AS PROCEDURE P IS BEGIN NULL; END; END; | CREATE OR REPLACE PACKAGE PH\r\nAS C CONSTANT NUMBER := 1; END; | DROP PACKAGE PK"},
    };
    for (const Case& c : cases) {
        Dialect d(c.type);
        EXPECT_EQ(c.text(d.side), QString::fromUtf8(c.expected)) << c.name;
    }
}

TEST(EngineOtherKinds, DomainAndExceptionStepsOnInterBase)
{
    Dialect m(dbInterBase), t(dbInterBase);
    // Returns the domain so that a caller can go on with it; the line for D_SKIP uses this to
    // exclude that domain from the comparison, and no CREATE may then appear for it.
    const auto domain = [](Side& s, const QString& name, TDBFieldType type, const QString& def, const QString& check) {
        auto* d = add<TDmnData>(s, name);
        d->fData()->FieldType = type;
        d->fData()->SetDefValue(def);
        d->fData()->SetCheckDef(check);
        return d;
    };
    domain(m.side, QStringLiteral("D_NEW"), iftInteger, QString(), QString());
    domain(m.side, QStringLiteral("D_SKIP"), iftInteger, QString(), QString())->CompExclude = true;
    // Default, type and check all differ, and the script changes them one after the other: the
    // default from 0 to 1, INTEGER to BIGINT, and the check by dropping the old constraint and
    // adding the new one.
    domain(m.side, QStringLiteral("D_CHG"), iftBigInt, QStringLiteral("1"), QStringLiteral("(VALUE > 1)"));
    domain(t.side, QStringLiteral("D_CHG"), iftInteger, QStringLiteral("0"), QStringLiteral("(VALUE > 0)"));
    domain(t.side, QStringLiteral("D_OLD"), iftInteger, QString(), QString());
    const auto exc = [](Side& s, const QString& name, const QString& msg) { add<TExcData>(s, name)->Msg = msg; };
    exc(m.side, QStringLiteral("E_NEW"), QStringLiteral("new"));
    exc(m.side, QStringLiteral("E_CHG"), QStringLiteral("two"));
    exc(t.side, QStringLiteral("E_CHG"), QStringLiteral("one"));
    exc(m.side, QStringLiteral("E_SAME"), QStringLiteral("same"));
    exc(t.side, QStringLiteral("E_SAME"), QStringLiteral("same"));
    exc(t.side, QStringLiteral("E_OLD"), QStringLiteral("old"));
    DialectRun run(dbInterBase, coBit(coDomain) | coBit(coException));
    QStringList warnings;
    // Warnings are taken from the statement list's log and not from the comparer's, and the
    // handler has to be in place before the run.
    run.exec.OnLogNextLine = [&](QObject*, const QString& line) { warnings << line; };
    run(m.side, t.side);
    // The old exception is dropped before domains are altered or dropped, while new and changed
    // exceptions follow at the end. The domain alters stand without heading or closing comment.
    // E_SAME and D_SKIP must leave no trace.
    const QStringList expected = {
        QStringLiteral("#/* Create Domains... */"), QStringLiteral("CREATE DOMAIN D_NEW AS INTEGER"), QStringLiteral("#\r\n"),
        QStringLiteral("#/* Drop Exception... */"), QStringLiteral("/* Drop: E_OLD (TExcData) */\r\nDROP EXCEPTION E_OLD"),
        QStringLiteral("#\r\n"),
        QStringLiteral("ALTER DOMAIN D_CHG SET DEFAULT 1"), QStringLiteral("ALTER DOMAIN D_CHG TYPE BIGINT"),
        QStringLiteral("ALTER DOMAIN D_CHG DROP CONSTRAINT"), QStringLiteral("ALTER DOMAIN D_CHG ADD CHECK (VALUE > 1)"),
        QStringLiteral("#/* Drop domains... */"), QStringLiteral("/* Drop: D_OLD (TDmnData) */\r\nDROP DOMAIN D_OLD"),
        QStringLiteral("#\r\n"),
        QStringLiteral("#/* Create Exception... */"), QStringLiteral("CREATE EXCEPTION E_NEW 'new'"), QStringLiteral("#\r\n"),
        QStringLiteral("#/* Alter Exception... */"), QStringLiteral("ALTER EXCEPTION E_CHG 'two'"), QStringLiteral("#\r\n")};
    EXPECT_EQ(joined(run.body()), joined(expected));
    // Contains compares whole entries, so each text has to match exactly, including the blank at
    // the end of the second one. Other log lines may be in the list as well.
    EXPECT_TRUE(warnings.contains(QStringLiteral("Warning: Domain D_CHG: Default-value alter"))) << joined(warnings);
    EXPECT_TRUE(warnings.contains(QStringLiteral("Warning: Domain D_CHG: DataType conversion "))) << joined(warnings);
}

// Character set, collation and BLOB differences of a domain: the TYPE statement carries the
// master's whole type, and each difference is named in a warning; a collation is only reported.
TEST(EngineOtherKinds, DomainCharacterSetCollationAndBlobWarnings)
{
    // The function receives the field data of both sides and sets up a single kind of difference.
    // The warnings are kept without their common beginning, and an empty list means that none may
    // appear.
    struct Case {
        const char* name;
        std::function<void(TFldData* master, TFldData* target)> setUp;
        const char* statements;
        std::vector<const char*> warnings;
    };
    // A difference in collation gives a warning but no statement. Other differences give a single
    // TYPE statement with the master's full type, even if just one part changed: with only the
    // segment size differing, the sub-type is still written. Two differences give two warnings but
    // one statement, as in the case with length 30 against 20 and another character set.
    const Case cases[] = {
        {"character set",
         [](TFldData* m, TFldData* t) {
             m->FieldType = t->FieldType = iftVarChar;
             m->CharLength = t->CharLength = 20;
             m->CharSet = QStringLiteral("UTF8");
             t->CharSet = QStringLiteral("WIN1252");
         },
         "ALTER DOMAIN D TYPE VARCHAR(20) CHARACTER SET UTF8", {": CharSet difference"}},
        {"length and character set",
         [](TFldData* m, TFldData* t) {
             m->FieldType = t->FieldType = iftVarChar;
             m->CharLength = 30;
             t->CharLength = 20;
             m->CharSet = QStringLiteral("UTF8");
         },
         "ALTER DOMAIN D TYPE VARCHAR(30) CHARACTER SET UTF8", {": character length alter", ": CharSet difference"}},
        {"character set names differing only in case are equal",
         [](TFldData* m, TFldData* t) {
             m->FieldType = t->FieldType = iftChar;
             m->CharLength = t->CharLength = 2;
             m->CharSet = QStringLiteral("UTF8");
             t->CharSet = QStringLiteral("utf8");
         },
         "ALTER DOMAIN D TYPE CHAR(2) CHARACTER SET UTF8", {}},
        {"collation only",
         [](TFldData* m, TFldData* t) {
             m->FieldType = t->FieldType = iftVarChar;
             m->CharLength = t->CharLength = 20;
             m->Collation = QStringLiteral("UNICODE_CI");
         },
         "", {": Collation difference"}},
        {"BLOB sub-type and segment size",
         [](TFldData* m, TFldData* t) {
             m->FieldType = t->FieldType = iftBlob;
             m->EditFldDialect().BlobSubType = 1;
             m->EditFldDialect().BlobSegSize = 100;
             t->EditFldDialect().BlobSegSize = 80;
         },
         "ALTER DOMAIN D TYPE BLOB SUB_TYPE 1 SEGMENT SIZE 100",
         {": Blob SUB_TYPE difference", ": Blob SEGMENT SIZE difference"}},
        {"BLOB segment size only",
         [](TFldData* m, TFldData* t) {
             m->FieldType = t->FieldType = iftBlob;
             m->EditFldDialect().BlobSubTypeIdent = t->EditFldDialect().BlobSubTypeIdent = QStringLiteral("TEXT");
             m->EditFldDialect().BlobSegSize = 100;
         },
         "ALTER DOMAIN D TYPE BLOB SUB_TYPE TEXT SEGMENT SIZE 100", {": Blob SEGMENT SIZE difference"}},
    };
    for (const Case& c : cases) {
        Dialect m(dbInterBase), t(dbInterBase);
        TDmnData* md = add<TDmnData>(m.side, QStringLiteral("D"));
        TDmnData* td = add<TDmnData>(t.side, QStringLiteral("D"));
        c.setUp(md->fData(), td->fData());
        DialectRun run(dbInterBase, coBit(coDomain));
        QStringList warnings;
        // The log carries other lines as well, so only warnings are kept. Cutting off "Warning:
        // Domain D" leaves texts such as ": CharSet difference", which is the form used in the
        // table.
        run.exec.OnLogNextLine = [&](QObject*, const QString& line) {
            if (line.startsWith(QStringLiteral("Warning: ")))
                warnings << line.mid(int(QStringLiteral("Warning: Domain D").size()));
        };
        run(m.side, t.side);
        // The statements are joined before they are compared, so a surplus statement or a step
        // comment would make the texts differ.
        EXPECT_EQ(joined(run.body()), std::string(c.statements)) << c.name;
        QStringList expected;
        for (const char* w : c.warnings)
            expected << QString::fromUtf8(w);
        // Compares the full list in order, so an unexpected extra warning fails the case just as a
        // missing one does.
        EXPECT_EQ(joined(warnings), joined(expected)) << c.name;
    }
}

TEST(EngineOtherKinds, EventAndPackageSteps)
{
    {
        Dialect m(dbSybaseASA), t(dbSybaseASA);
        // The body is the only thing that varies, so e_chg differs between the sides in the
        // procedure it calls.
        const auto event = [](Side& s, const QString& name, const QString& body) { add<TEvtData>(s, name)->SetBody(body); };
        event(m.side, QStringLiteral("e_new"), QStringLiteral("BEGIN END"));
        event(m.side, QStringLiteral("e_chg"), QStringLiteral("BEGIN CALL a(); END"));
        event(t.side, QStringLiteral("e_chg"), QStringLiteral("BEGIN CALL b(); END"));
        event(t.side, QStringLiteral("e_old"), QStringLiteral("BEGIN END"));
        DialectRun run(dbSybaseASA, 0);  // events are not gated by the compared kinds
        run(m.side, t.side);
        // A changed event is dropped and created again under the alter heading. The step comments
        // of this dialect begin with a percent sign and not with the usual comment brackets.
        const QStringList expected = {QStringLiteral("#% Create event..."),
            QStringLiteral("CREATE EVENT e_new\r\n ENABLE\r\nHANDLER\r\nBEGIN END"), QStringLiteral("#\r\n"),
            QStringLiteral("#% Alter event..."), QStringLiteral("DROP EVENT e_chg"),
            QStringLiteral("CREATE EVENT e_chg\r\n ENABLE\r\nHANDLER\r\nBEGIN CALL a(); END"), QStringLiteral("#\r\n"),
            QStringLiteral("#% Drop event..."), QStringLiteral("DROP EVENT e_old"), QStringLiteral("#\r\n")};
        EXPECT_EQ(joined(run.body()), joined(expected));
    }
    {
        Dialect m(dbOracle), t(dbOracle);
        // Only the header is set, so the expected texts have no PACKAGE BODY part.
        const auto pkg = [](Side& s, const QString& name, const QString& header) { add<TPkgData>(s, name)->HeaderBody = header; };
        pkg(m.side, QStringLiteral("P_NEW"), QStringLiteral("AS END;"));
        pkg(m.side, QStringLiteral("P_CHG"), QStringLiteral("AS X NUMBER; END;"));
        pkg(t.side, QStringLiteral("P_CHG"), QStringLiteral("AS END;"));
        pkg(t.side, QStringLiteral("P_OLD"), QStringLiteral("AS END;"));
        // Packages are compared even though the set of kinds is empty, as is the case for events
        // above.
        DialectRun run(dbOracle, 0);
        run(m.side, t.side);
        // A changed package is written again by CREATE OR REPLACE, not dropped first.
        const QStringList expected = {QStringLiteral("#/* Drop package... */"),
            QStringLiteral("DROP PACKAGE P_OLD"), QStringLiteral("#\r\n"), QStringLiteral("#/* Create package... */"),
            QStringLiteral("CREATE OR REPLACE PACKAGE P_CHG\r\nAS X NUMBER; END;"),
            QStringLiteral("CREATE OR REPLACE PACKAGE P_NEW\r\nAS END;"), QStringLiteral("#\r\n")};
        EXPECT_EQ(joined(run.body()), joined(expected));
    }
}

TEST(EngineOtherKinds, OtherDialectScriptHeaders)
{
    // The function receives the run as well as both sides, because some header lines depend on the
    // comparer's own options or on a difference between master and target.
    struct Case {
        const char* name;
        TDatabaseType type;
        std::function<void(CompareRun&, Side& m, Side& t)> setup;
        QStringList expected;
    };
    const QList<Case> cases = {
        {"InterBase", dbInterBase, [](CompareRun&, Side&, Side& t) {
             // The header describes the target, so the options are set there. The cache size is
             // worked out: 2048 pages of 8192 bytes are 16777216 bytes, shown as 16384 KB. The
             // character set was given in lower case and is written in upper case.
             TIBServerOptions& ib = t.objs->IBServerOptions();
             ib.SetDBCharSet(QStringLiteral("utf8"));
             ib.IBDatabaseOptions.ServerVersion = QStringLiteral("WI-V2.5.9");
             ib.IBDatabaseOptions.ODSMajorVersion = 11;
             ib.IBDatabaseOptions.ODSMinorVersion = 2;
             ib.IBDatabaseOptions.PageSize = 8192;
             ib.IBDatabaseOptions.DBSQLDialect = 3;
             ib.IBDatabaseOptions.ForcedWrites = 1;
             ib.IBDatabaseOptions.SweepInterval = 20000;
             ib.IBDatabaseOptions.NumBuffers = 2048;
             t.objs->ConnectionOptions().DatabaseName = QStringLiteral("/data/shop.fdb");
             t.objs->ConnectionOptions().UserName = QStringLiteral("SYSDBA");
             // A password is set so that the test can show it is left out: the CONNECT line names
             // the user and nothing more.
             t.objs->ConnectionOptions().Password = QStringLiteral("masterkey");
         },
         {QStringLiteral("#/*   Server version: WI-V2.5.9\r\n   SQL dialect: 3\r\n   ODS version: 11.2\r\n   Forced writes: On\r\n"
                         "   Sweep interval: 20000\r\n   Page size: 8192\r\n   Cache pages: 2048 (16384 KB)\r\n"
                         "   Read only: False*/\r\n"),
          QStringLiteral("SET NAMES UTF8"), QStringLiteral("SET SQL DIALECT 3"),
          QStringLiteral("CONNECT '/data/shop.fdb' USER 'SYSDBA'"), QStringLiteral("SET AUTODDL ON")}},
        {"InterBase with COMMIT statements, dialect 1", dbInterBase, [](CompareRun& run, Side&, Side& t) {
             // With COMMIT statements switched on in the comparer's options, the AUTODDL line
             // disappears. Server data, user and character set are not set here, and CONNECT is
             // all that remains of the header.
             t.objs->IBServerOptions().SQLDialect = 1;
             run.comparer.IBServerOptions().IBCompareOptions.GenerateCOMMIT = true;
             t.objs->ConnectionOptions().DatabaseName = QStringLiteral("db");
         },
         {QStringLiteral("CONNECT 'db'")}},
        {"Oracle", dbOracle, [](CompareRun&, Side&, Side& t) {
             // The connection is written as a comment with asterisks in place of the password. The
             // database name serves twice, as the connect name and as the current schema.
             t.objs->ConnectionOptions().DatabaseName = QStringLiteral("HR");
             t.objs->ConnectionOptions().HostName = QStringLiteral("orahost");
             t.objs->ConnectionOptions().UserName = QStringLiteral("scott");
             t.objs->ConnectionOptions().Password = QStringLiteral("tiger");
         },
         {QStringLiteral("#-- CONNECT scott/*****@HR;"), QStringLiteral("ALTER SESSION SET CURRENT_SCHEMA = HR")}},
        {"SQL Server", dbMSSQL, [](CompareRun&, Side& m, Side& t) {
             // The database name contains a blank and so needs brackets; unlike object names, it
             // keeps its case. The master has recursive triggers switched on and the target has
             // not, which gives the ALTER DATABASE line.
             t.objs->ConnectionOptions().DatabaseName = QStringLiteral("Sales DB");
             t.objs->MSSQLServerOptions().DBCharSet = QStringLiteral("iso_1");
             t.objs->MSSQLServerOptions().Collation = QStringLiteral("Latin1_General_CI_AS");
             m.objs->MSSQLServerOptions().MSSQLDatabaseOptions.RecursiveTriggersEnabled = true;
         },
         {QStringLiteral("#-- Default character set: iso_1"), QStringLiteral("#-- Default collation: Latin1_General_CI_AS\r\n"),
          QStringLiteral("USE [Sales DB]"), QStringLiteral("ALTER DATABASE [Sales DB] SET RECURSIVE_TRIGGERS ON")}},
        {"ASE", dbSybaseASE, [](CompareRun&, Side& m, Side& t) {
             t.objs->ConnectionOptions().DatabaseName = QStringLiteral("pubs2");
             // Description lines come from the target. The options are bits compared between the
             // two sides: the one set on the master only is switched to True, the one set on the
             // target only to False, and a checkpoint follows. The option names come from
             // DBOptionStr, so the test does not depend on their wording.
             TASEDatabaseOptions& db = t.objs->ASEServerOptions().ASEDatabaseOptions;
             db.ServerVersion = QStringLiteral("Adaptive Server Enterprise/15.7");
             db.Db_Size = QStringLiteral("20 MB");
             db.DbOwner = QStringLiteral("sa");
             db.DbCreated = QStringLiteral("Jan 1 2020");
             db.DbOptions = QStringLiteral("select into/bulkcopy/pllsort");
             db.ASEDBOptions = 1u << asedboSelectIntoBulkCopyPllSort;
             m.objs->ASEServerOptions().ASEDatabaseOptions.ASEDBOptions = 1u << asedboDdlInTran;
         },
         {QStringLiteral("#-- Adaptive Server Enterprise/15.7"), QStringLiteral("#-- Database: pubs2"), QStringLiteral("#-- Size    : 20 MB"),
          QStringLiteral("#-- Owner   : sa"), QStringLiteral("#-- Created : Jan 1 2020"),
          QStringLiteral("#-- Options : select into/bulkcopy/pllsort"), QStringLiteral("#"), QStringLiteral("use pubs2"),
          QStringLiteral("exec master.dbo.sp_dboption 'pubs2', '") + TASEDatabaseOptions::DBOptionStr(asedboDdlInTran)
              + QStringLiteral("', True"),
          QStringLiteral("exec master.dbo.sp_dboption 'pubs2', '")
              + TASEDatabaseOptions::DBOptionStr(asedboSelectIntoBulkCopyPllSort) + QStringLiteral("', False"),
          QStringLiteral("checkpoint")}},
        {"no header for the others", dbPostgreSQL, [](CompareRun&, Side&, Side& t) {
             t.objs->ConnectionOptions().DatabaseName = QStringLiteral("x");
         },
         {}},
    };
    for (const Case& c : cases) {
        Dialect m(c.type), t(c.type);
        // A plain CompareRun is used because DialectRun would cut off the very part that is
        // tested. With an empty set of kinds and empty sides, the header is the whole script.
        CompareRun run;
        run.comparer.SetDatabaseType(c.type);
        run.comparer.SetCompareObjects(0);
        c.setup(run, m.side, t.side);
        run(m.side, t.side);
        EXPECT_EQ(joined(statements(run.exec)), joined(c.expected)) << c.name;
        // Looks for the passwords set in the cases above, in the whole script and in every case,
        // so a password in a comment would be found too.
        EXPECT_FALSE(joined(statements(run.exec)).find("masterkey") != std::string::npos) << c.name;
        EXPECT_FALSE(joined(statements(run.exec)).find("tiger") != std::string::npos) << c.name;
    }
}

TEST(EngineOtherKinds, InterBaseCharacterSetStep)
{
    for (const char* wanted : {"WIN1252", ""}) {
        Dialect m(dbInterBase), t(dbInterBase);
        // The master holds the wanted character set and the target has UTF8, so the step has
        // something to change on both passes.
        m.side.objs->IBServerOptions().SetDBCharSet(QString::fromUtf8(wanted));
        t.side.objs->IBServerOptions().SetDBCharSet(QStringLiteral("UTF8"));
        CompareRun run;
        run.comparer.SetDatabaseType(dbInterBase);
        run.comparer.SetCompareObjects(0);
        // The step depends on this option. The second run further down leaves it off and must not
        // write to RDB$DATABASE at all.
        run.comparer.IBServerOptions().IBCompareOptions.DbCharsetCompare = true;
        run.exec.SetDatabaseType(dbInterBase);  // the statement list of an InterBase run
        run(m.side, t.side);
        // Picks out the lines of this step from the whole script. The header has a SET NAMES of
        // its own for the target's UTF8, which the look-ahead shuts out, so only the SET NAMES
        // with the new character set is left.
        QStringList body = statements(run.exec).filter(QRegularExpression(QStringLiteral("RDB\\$DATABASE|^SET NAMES (?!UTF8)|RECONNECT")));
        // If the master names no character set, the column is set to Null and the connection to
        // NONE. The new names take effect with the reconnect, so it has to come last.
        const QStringList expected = *wanted
            ? QStringList{QStringLiteral("UPDATE RDB$DATABASE SET RDB$CHARACTER_SET_NAME = 'WIN1252'"),
                          QStringLiteral("SET NAMES WIN1252"), QStringLiteral("RECONNECT")}
            : QStringList{QStringLiteral("UPDATE RDB$DATABASE SET RDB$CHARACTER_SET_NAME = Null"),
                          QStringLiteral("SET NAMES NONE"), QStringLiteral("RECONNECT")};
        EXPECT_EQ(joined(body), joined(expected)) << wanted;
        // Not compared: nothing.
        CompareRun off;
        off.comparer.SetDatabaseType(dbInterBase);
        off.comparer.SetCompareObjects(0);
        off(m.side, t.side);
        EXPECT_TRUE(statements(off.exec).filter(QStringLiteral("RDB$DATABASE")).isEmpty());
    }
}

TEST(EngineOtherKinds, StatementListCreatesAGenericParserForAContainer)
{
    TObjs container;
    TMySQLExec exec;
    // The caller owns the parser that CreateParser returns, hence the unique_ptr.
    std::unique_ptr<TCustomParser> parser(exec.CreateParser(&container));
    // Stops the test on a null result, as the last check goes through the pointer. The container
    // passed in must be the very one the parser works on, so addresses are compared.
    ASSERT_NE(parser, nullptr);
    EXPECT_NE(dynamic_cast<TCustomSQLParser*>(parser.get()), nullptr);
    EXPECT_EQ(parser->Container(), &container);
}

namespace {

/// A master read from SQL Server, converted for a target of another type.
struct Conversion {
    Dialect master;
    Dialect target;
    // Declared after both sides and therefore destroyed before them, since the comparer is given
    // pointers to their structures.
    TDBComparer comparer;
    QStringList log;
    // Refers to the table as the constructor filled it. The tests look the table up by name
    // instead, because they also check under which name the conversion leaves it.
    TTblData* table = nullptr;

    // Builds the master, connects both sides to the comparer and converts at once, so a test sees
    // only the result. Passing another master type makes it possible to test SQL Server as the
    // target.
    explicit Conversion(TDatabaseType targetType, TDatabaseType masterType = dbMSSQL)
        : master(masterType), target(targetType)
    {
        // Has to come before any name is set: SQL Server names are otherwise kept in upper case,
        // and the mixed case of "Order Lines" and "Id" would be lost before the conversion could
        // deal with it.
        master.side.objs->MSSQLServerOptions().MSSQLCompareOptions.CaseSensitiveIdentifiers = true;
        table = master.side.table(QStringLiteral("Order Lines"));
        const auto col = [this](const QString& name, TDBFieldType type, int length, bool notNull, const QString& def) {
            master.side.col(table, name, type, length, notNull, def);
        };
        // The columns are chosen for the rules they touch: a national text type, money, two time
        // stamps of which one has a default, and a reserved word as a name. The defaults have the
        // parentheses that SQL Server stores around them. No column is declared NOT NULL, so a
        // column that is not nullable afterwards was made so by the conversion.
        col(QStringLiteral("Id"), iftInteger, 0, false, QString());
        col(QStringLiteral("Note"), iftNVarChar, 40, false, QStringLiteral("('none')"));
        col(QStringLiteral("Price"), iftMoney, 0, false, QStringLiteral("((1.50))"));
        col(QStringLiteral("Created"), iftTimeStamp, 0, false, QStringLiteral("(getdate())"));
        col(QStringLiteral("Changed"), iftTimeStamp, 0, false, QString());
        col(QStringLiteral("Select"), iftInteger, 0, false, QString());
        TCtrData* pk = master.side.pk(QStringLiteral("Order Lines"), {QStringLiteral("Id")});
        // Named on purpose, so that a test can see whether the conversion keeps or clears the name
        // of the primary key.
        pk->SetObjName(QStringLiteral("PK_Order_Lines"));
        master.side.fk(QStringLiteral("Order Lines"), QStringLiteral("FK_Order"), {QStringLiteral("Id")},
            QStringLiteral("Orders"), {QStringLiteral("Id")}, udaCascade);
        TIdxData* idx = master.side.index(QStringLiteral("Order Lines"), QStringLiteral("IX_Price"), {QStringLiteral("Price")});
        // Marks the index as a whole as descending; a target that sorts by column needs this moved
        // to the index parts.
        idx->Desc = true;
        comparer.SetDBStructureMaster(&master.side.structure);
        comparer.SetDBStructureTarget(&target.side.structure);
        // Starts with the full set, so that kinds the conversion takes out can be recognised
        // afterwards.
        comparer.SetCompareObjects(cmpAllObjects);
        // Must be set before ConvertMaster is called, since the line that announces the conversion
        // is logged during that call.
        comparer.OnLogNextLine = [this](QObject*, const QString& line) { log << line; };
        MasterConversion::ConvertMaster(&comparer);
    }
    // Returns null if either the table or the column is not found under the given name, so a test
    // has to check the result or be sure of the name.
    TFldData* column(const QString& tableName, const QString& name) const
    {
        TTblData* t = master.side.objs->FindTable(tableName);
        return t ? t->FindField(name) : nullptr;
    }
};

} // namespace

TEST(EngineOtherKinds, MasterConvertedForAMySQLTarget)
{
    Conversion c(dbMySQL);
    EXPECT_EQ(c.log, QStringList{QStringLiteral("Convert master-database to MySQL-database...")});
    // The conversion changes the type of the master itself, and afterwards it behaves like a
    // structure read from the target's dialect.
    EXPECT_EQ(c.master.side.objs->DatabaseType(), dbMySQL);
    // Finding the table under its new name shows that the container's lookup was updated with the
    // renaming. The test stops here if it was not, as the column checks need the table.
    ASSERT_NE(c.master.side.objs->FindTable(QStringLiteral("order_lines")), nullptr);  // re-keyed
    struct Col {
        const char* name;
        TDBFieldType type;
        const char* def;
        bool nullable;
    };
    // Traces each column: Price turns from money with ((1.50)) into a decimal with the default
    // '1.5'. Created keeps the time stamp type and becomes NOT NULL, while Changed, the second
    // one, becomes a date-time. Id is NOT NULL because it is the primary key. The column named by
    // a reserved word gets an underscore at its end.
    const Col cols[] = {
        {"Id", iftInteger, "", false},        // a single-column integer primary key
        {"Note", iftVarChar, "'none'", true},
        {"Price", iftDecimal, "'1.5'", true},
        {"Created", iftTimeStamp, "CURRENT_TIMESTAMP", false},  // the first stamped timestamp
        {"Changed", iftDateTime, "", true},
        {"Select_", iftInteger, "", true},    // a reserved word
    };
    for (const Col& e : cols) {
        TFldData* f = c.column(QStringLiteral("order_lines"), QString::fromUtf8(e.name));
        ASSERT_NE(f, nullptr) << e.name;
        EXPECT_EQ(f->FieldType, e.type) << e.name;
        EXPECT_EQ(f->FDefValue, QString::fromUtf8(e.def)) << e.name;
        EXPECT_EQ(f->Nullable, e.nullable) << e.name;
    }
    TFldData* price = c.column(QStringLiteral("order_lines"), QStringLiteral("Price"));
    // Precision and scale are set by the conversion, as the money column was created without them.
    EXPECT_EQ(price->Precision, 19);
    EXPECT_EQ(price->Scale, 4);
    bool sawPk = false;
    // Constraints refer to tables by name, so these references have to follow the renaming: the
    // owning table of both constraints and the table the foreign key points to. The name of the
    // primary key is cleared, while the loop checks no name for the foreign key.
    for (int i = 0; i < c.master.side.objs->Ctr.Count(); ++i) {
        auto* ctr = static_cast<TCtrData*>(c.master.side.objs->Ctr.Objects(i));
        EXPECT_EQ(ctr->TblName(), QStringLiteral("order_lines"));
        if (ctr->ctType() == ctPKey) {
            sawPk = true;
            EXPECT_TRUE(ctr->ObjName().isEmpty());
        } else {
            EXPECT_EQ(ctr->RefTblName(), QStringLiteral("orders"));
        }
    }
    // Without the flag the check inside the loop would pass unnoticed if the primary key had been
    // lost.
    EXPECT_TRUE(sawPk);
    auto* idx = static_cast<TIdxData*>(c.master.side.objs->Idx.Objects(0));
    // The descending mark has moved from the index to its single part; were both left set, the
    // order would be stated twice.
    EXPECT_FALSE(idx->Desc);
    EXPECT_TRUE(idx->Flds.Part(0).Descending);
    EXPECT_EQ(idx->TblName, QStringLiteral("order_lines"));
    // The conversion also changes what the comparer will compare: these kinds are taken out of its
    // set, and tables stay in. A caller that wants them back has to set them after the conversion.
    for (TCmpObjType removed : {coDomain, coFunction, coGenerator, coException, coView, coProcedure, coTrigger, coRole, coGrant})
        EXPECT_FALSE(coIn(c.comparer.CompareObjects(), removed)) << int(removed);
    EXPECT_TRUE(coIn(c.comparer.CompareObjects(), coTable));
}

TEST(EngineOtherKinds, MasterConvertedForOtherTargets)
{
    {
        // For this target a name is put in lower case if it then needs no quotes: Id becomes id,
        // while "Order Lines" and the reserved word Select stay as they are. The table also gets
        // the schema public, and the integer type is replaced by PostgreSQL's own.
        Conversion c(dbPostgreSQL);
        EXPECT_EQ(c.log, QStringList{QStringLiteral("Convert master-database to PostgreSQL-database...")});
        // "Order Lines" needs quoting even in lower case: it keeps its name.
        TTblData* t = c.master.side.objs->FindTable(QStringLiteral("Order Lines"));
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->Schema(), QStringLiteral("public"));
        ASSERT_NE(t->FindField(QStringLiteral("id")), nullptr);
        EXPECT_EQ(t->FindField(QStringLiteral("id"))->FieldType, iftInt4);
        EXPECT_NE(t->FindField(QStringLiteral("Select")), nullptr);  // a reserved word stays as it is
        EXPECT_FALSE(coIn(c.comparer.CompareObjects(), coObjGrant));
    }
    {
        // The default getdate() becomes CURRENT_DATE here, where the MySQL target has
        // CURRENT_TIMESTAMP. The national text column turns into a plain one that carries its
        // character set with it.
        Conversion c(dbInterBase);
        EXPECT_EQ(c.log, QStringList{QStringLiteral("Convert master-database to IB/FB-database...")});
        TFldData* created = c.column(QStringLiteral("Order Lines"), QStringLiteral("Created"));
        ASSERT_NE(created, nullptr);
        EXPECT_EQ(created->FDefValue, QStringLiteral("CURRENT_DATE"));
        TFldData* note = c.column(QStringLiteral("Order Lines"), QStringLiteral("Note"));
        EXPECT_EQ(note->FieldType, iftVarChar);
        EXPECT_EQ(note->CharSet, QStringLiteral("UNICODE_FSS"));  // the default server is older than Firebird 2
        EXPECT_FALSE(coIn(c.comparer.CompareObjects(), coView));
    }
    {
        // The other direction: the master is of type PostgreSQL and the target is SQL Server, with
        // the same tables and defaults.
        Conversion c(dbMSSQL, dbPostgreSQL);
        EXPECT_EQ(c.log, QStringList{QStringLiteral("Convert master-database to MSSQL-database...")});
        QStringList defaults;
        for (int i = 0; i < c.master.side.objs->Ctr.Count(); ++i) {
            auto* ctr = static_cast<TCtrData*>(c.master.side.objs->Ctr.Objects(i));
            if (ctr->ctType() == ctDefault) {
                // On SQL Server a default is a constraint of its own. The conversion moves it from
                // the column into such a constraint, which is listed here as column=value; the
                // check after the loop shows that the column's own default is empty afterwards.
                defaults << ctr->Flds.Strings(0) + QLatin1Char('=') + ctr->Body();
            } else if (ctr->ctType() == ctPKey) {
                EXPECT_TRUE(ctr->CtrDialect().Clustered);
            } else if (ctr->ctType() == ctFKey) {
                // The foreign key was created with a cascading delete, and the conversion has to
                // take that back.
                EXPECT_EQ(ctr->OnDelete, udaNoAction);
            }
        }
        // Sorted because the order of the new constraints in the container is not part of what is
        // tested. One pair of parentheses is taken off the doubled one, so ((1.50)) is kept as
        // (1.50), while the single pairs stay.
        defaults.sort();
        EXPECT_EQ(defaults, (QStringList{QStringLiteral("Created=(getdate())"), QStringLiteral("Note=('none')"),
                                QStringLiteral("Price=(1.50)")}));
        EXPECT_TRUE(c.column(QStringLiteral("Order Lines"), QStringLiteral("Note"))->FDefValue.isEmpty());
    }
    {
        Conversion c(dbSybaseASA);
        EXPECT_EQ(c.log, QStringList{QStringLiteral("Convert master-database to Sybase-database...")});
        TTblData* t = c.master.side.objs->FindTable(QStringLiteral("Order Lines"));
        ASSERT_NE(t, nullptr);
        // Each table gets an owner, since names are qualified with it in this dialect. The full
        // name shows that the owner is written bare and only the table name is quoted, because of
        // its blank.
        EXPECT_EQ(t->Dialect().OwnUser, QStringLiteral("DBA"));
        EXPECT_EQ(t->ObjFullName(), QStringLiteral("DBA.\"Order Lines\""));
        // Checks just the foreign key, whose cascading delete has to be gone here as well.
        for (int i = 0; i < c.master.side.objs->Ctr.Count(); ++i) {
            auto* ctr = static_cast<TCtrData*>(c.master.side.objs->Ctr.Objects(i));
            if (ctr->ctType() == ctFKey) {
                EXPECT_EQ(ctr->OnDelete, udaNoAction);
            }
        }
        EXPECT_FALSE(coIn(c.comparer.CompareObjects(), coGenerator));
    }
    {
        // Master and target are both SQL Server. The empty log shows that no conversion was
        // announced, and the money type is still in place.
        Conversion c(dbMSSQL);  // same type: nothing changes
        EXPECT_TRUE(c.log.isEmpty());
        EXPECT_EQ(c.column(QStringLiteral("Order Lines"), QStringLiteral("Price"))->FieldType, iftMoney);
    }
}
