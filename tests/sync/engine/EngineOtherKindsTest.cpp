// Object kinds the MySQL reader never fills (generators and sequences, rules, defaults): their
// statement texts per dialect, and their steps in a comparison run of a dialect that has them.
#include "EngineTestSupport.h"
#include "sync/engine/DefData.h"
#include "sync/engine/GnrData.h"
#include "sync/engine/RulData.h"

#include <functional>
#include <gtest/gtest.h>

using namespace enginetest;

namespace {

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

template <class T>
T* add(Side& side, const QString& name)
{
    auto* o = new T(side.objs);
    o->SetObjName(name);
    side.objs->AddObj(o, true);
    return o;
}

struct Dialect {
    explicit Dialect(TDatabaseType type) { side.objs->SetDatabaseType(type); }
    Side side;
};

} // namespace

TEST(EngineOtherKinds, StatementTexts)
{
    struct Case {
        const char* name;
        TDatabaseType type;
        std::function<QString(Side&)> text;
        const char* expected;
    };
    const auto gnr = [](Side& s, const QString& name) { return add<TGnrData>(s, name); };
    const QList<Case> cases = {
        {"sequence with every option", dbOracle, [&](Side& s) {
             TGnrData* g = gnr(s, QStringLiteral("SEQ_A"));
             g->SetSchema(QStringLiteral("HR"));
             g->MinValue = QStringLiteral("5");
             g->SetMaxValue(QStringLiteral("1000"));
             g->IncrementBy = QStringLiteral("2");
             g->Order = g->Cycle = true;
             return g->Def();
         }, "CREATE SEQUENCE HR.SEQ_A\r\nminvalue 5\r\nmaxvalue 1000\r\nincrement by 2\r\ncache 20\r\norder\r\ncycle"},
        {"sequence with defaults and no maximum", dbOracle, [&](Side& s) {
             TGnrData* g = gnr(s, QStringLiteral("SEQ_B"));
             g->MinValue = QStringLiteral("1");
             g->IncrementBy = QStringLiteral("1");
             g->SetMaxValue(QStringLiteral("999999999999999999999999999"));
             return g->Def() + QStringLiteral(" | no max: ") + QString::number(g->NoMaxValue);
         }, "CREATE SEQUENCE SEQ_B\r\ncache 20 | no max: 1"},
        {"sequence with cache 0", dbOracle, [&](Side& s) {
             TGnrData* g = gnr(s, QStringLiteral("SEQ_C"));
             g->SetCache(QStringLiteral("0"));
             return g->Def();
         }, "CREATE SEQUENCE SEQ_C\r\nnocache"},
        {"sequence quoted name, drop", dbOracle, [&](Side& s) {
             TGnrData* g = gnr(s, QStringLiteral("my seq"));
             return g->DropDef();
         }, "DROP SEQUENCE \"my seq\""},
        {"generator with cache 0 has no cache line", dbInterBase, [&](Side& s) {
             TGnrData* g = gnr(s, QStringLiteral("GEN_ID"));
             g->SetCache(QStringLiteral("0"));
             return g->Def();
         }, "CREATE GENERATOR GEN_ID"},
        {"generator drop, recent server", dbInterBase, [&](Side& s) {
             s.objs->IBServerOptions().SQLServerVersion = st_FireBird_15;
             return gnr(s, QStringLiteral("GEN_ID"))->DropDef();
         }, "DROP GENERATOR GEN_ID"},
        {"generator drop, old server", dbInterBase, [&](Side& s) {
             s.objs->IBServerOptions().SQLServerVersion = st_InterBase_6x;
             return gnr(s, QStringLiteral("GEN_O'K"))->DropDef();
         }, "/* Drop generator: GEN_O'K */\r\nDELETE FROM RDB$GENERATORS WHERE RDB$GENERATOR_NAME = 'GEN_O''K'"},
        {"DB2 parameters", dbDB2, [&](Side& s) {
             TGnrData* g = gnr(s, QStringLiteral("S"));
             g->StartWith = QStringLiteral("10");
             g->IncrementBy = QStringLiteral("5");
             return g->ParamDef();
         }, "(START WITH 10, INCREMENT BY 5, CACHE 20)"},
        {"no parameters elsewhere", dbOracle, [&](Side& s) { return gnr(s, QStringLiteral("S"))->ParamDef(); }, ""},
        {"rule on SQL Server", dbMSSQL, [&](Side& s) {
             auto* r = add<TRulData>(s, QStringLiteral("range rule"));
             r->RuleExpr = QStringLiteral("@v BETWEEN 1 AND 9");
             return r->Def();
         }, "CREATE RULE [RANGE RULE] AS @v BETWEEN 1 AND 9"},
        {"rule on SQL Server from its source", dbMSSQL, [&](Side& s) {
             auto* r = add<TRulData>(s, QStringLiteral("r"));
             r->Text = QStringLiteral("@v > 0");
             return r->Def();
         }, "CREATE RULE [R] AS @v > 0"},
        {"rule elsewhere", dbInterBase, [&](Side& s) {
             auto* r = add<TRulData>(s, QStringLiteral("r 1"));
             r->RuleExpr = QStringLiteral("x > 0");
             return r->Def();
         }, "CREATE RULE \"r 1\" AS x > 0"},
        {"default on SQL Server", dbMSSQL, [&](Side& s) {
             auto* d = add<TDefData>(s, QStringLiteral("zero"));
             d->DefExpr = QStringLiteral("0");
             return d->Def() + QStringLiteral(" | ") + d->CreateDef();
         }, "CREATE DEFAULT [ZERO] AS 0 | CREATE DEFAULT [ZERO] AS 0"},
        {"default dropped", dbMSSQL, [&](Side& s) { return add<TDefData>(s, QStringLiteral("zero"))->DropDef(); },
         "/* Drop: ZERO (TDefData) */\r\nDROP DEFAULT ZERO"},
    };
    for (const Case& c : cases) {
        Dialect d(c.type);
        EXPECT_EQ(c.text(d.side), QString::fromUtf8(c.expected)) << c.name;
    }
}

TEST(EngineOtherKinds, SequenceStepsCreateAlterAndDrop)
{
    Dialect m(dbOracle), t(dbOracle);
    add<TGnrData>(m.side, QStringLiteral("S_NEW"));
    TGnrData* mm = add<TGnrData>(m.side, QStringLiteral("S_BOTH"));
    TGnrData* tt = add<TGnrData>(t.side, QStringLiteral("S_BOTH"));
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
    CompareRun run;
    run.comparer.SetDatabaseType(dbOracle);
    run.comparer.SetCompareObjects(coBit(coGenerator));
    run(m.side, t.side);
    const QStringList expected = {
        QStringLiteral("#/* Create sequence... */"), QStringLiteral("CREATE SEQUENCE S_NEW\r\ncache 20"), QStringLiteral("#\r\n"),
        QStringLiteral("ALTER SEQUENCE S_BOTH increment by 5"), QStringLiteral("ALTER SEQUENCE S_BOTH maxvalue 100"),
        QStringLiteral("ALTER SEQUENCE S_BOTH cycle"), QStringLiteral("ALTER SEQUENCE S_BOTH noorder"),
        QStringLiteral("ALTER SEQUENCE S_BOTH nocache"),
        QStringLiteral("#/* Drop sequence... */"), QStringLiteral("DROP SEQUENCE S_OLD"), QStringLiteral("#\r\n")};
    EXPECT_EQ(statements(run.exec), expected);
    EXPECT_TRUE(run.errors.isEmpty()) << run.errors.join(QLatin1Char('|')).toStdString();
    for (const TStatement* st : run.exec.StatSeq) {
        if (st->Typ != stComment) {
            EXPECT_EQ(st->ObjType, dboGenerator);
        }
    }

    // Without the generator kind in the compared set, nothing.
    CompareRun off;
    off.comparer.SetDatabaseType(dbOracle);
    off.comparer.SetCompareObjects(cmpAllObjects & ~coBit(coGenerator));
    off(m.side, t.side);
    EXPECT_TRUE(statements(off.exec).isEmpty()) << joined(statements(off.exec));
}

TEST(EngineOtherKinds, GeneratorStepsOnInterBase)
{
    Dialect m(dbInterBase), t(dbInterBase);
    add<TGnrData>(m.side, QStringLiteral("G_NEW"));
    add<TGnrData>(t.side, QStringLiteral("G_OLD"));
    TGnrData* both = add<TGnrData>(m.side, QStringLiteral("G_BOTH"));
    both->IncrementBy = QStringLiteral("9");  // sequences only: no alter here
    add<TGnrData>(t.side, QStringLiteral("G_BOTH"));
    t.side.objs->IBServerOptions().SQLServerVersion = st_Firebird_25;
    CompareRun run;
    run.comparer.SetDatabaseType(dbInterBase);
    run.comparer.SetCompareObjects(coBit(coGenerator));
    run(m.side, t.side);
    const QStringList expected = {QStringLiteral("#/* Create generator... */"), QStringLiteral("CREATE GENERATOR G_NEW"),
        QStringLiteral("#\r\n"), QStringLiteral("#/* Drop generator... */"), QStringLiteral("DROP GENERATOR G_OLD"),
        QStringLiteral("#\r\n")};
    EXPECT_EQ(statements(run.exec), expected);
}

TEST(EngineOtherKinds, RuleAndDefaultStepsOnSqlServerOnly)
{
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
        CompareRun run;
        run.comparer.SetDatabaseType(dbMSSQL);
        run.comparer.SetCompareObjects(0);
        run(m.side, t.side);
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
        EXPECT_EQ(statements(run.exec), expected);
    }
    for (TDatabaseType other : {dbMySQL, dbInterBase}) {
        Dialect m(other), t(other);
        build(other, m, t);
        CompareRun run;
        run.comparer.SetDatabaseType(other);
        run.comparer.SetCompareObjects(cmpAllObjects);
        run(m.side, t.side);
        for (const TStatement* st : run.exec.StatSeq)
            EXPECT_TRUE(st->ObjType != dboRule && st->ObjType != dboDefault) << st->SQL().toStdString();
    }
}
