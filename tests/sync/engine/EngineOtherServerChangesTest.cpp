// Structure changes that PostgreSQL and Firebird take only in their own way. For each change the
// master and the target (with rows) are made on the server, the same structures are built in
// the object model, and the comparison's script is run on the target by the server's client,
// stopping at the first refused statement. The target's dump must then read as the master's,
// and its rows must still be there.
#include "EngineTestSupport.h"
#include "OtherServersClients.h"
#include "sync/engine/DmnData.h"
#include "sync/engine/ExcData.h"
#include "sync/engine/GnrData.h"
#include "sync/engine/PrcData.h"
#include "sync/engine/SchData.h"
#include "sync/engine/TrgData.h"

#include <functional>

using namespace enginetest;
using namespace otherservers;

namespace {

// Drives one table of cases per server through the same steps: SQL makes two databases, a build
// function makes two object models of them, and the script the comparison draws from the models is
// run on the target database. The server never feeds the models, so a case's SQL and its build
// function have to describe the same thing; if they drift apart, the script is worked out for a
// database that doesn't exist. Helpers above the case tables put single objects into a model, and
// the two parameterized tests at the end of each server's part do the running and comparing.
struct Change {
    const char* name;
    const char* master;
    const char* target;
    // Called twice per test, on separate models: with true for the master and false for the
    // target. What both share is written once, and the flag picks the differences.
    std::function<void(Side&, bool master)> build;
    const char* rows;      ///< a query on the target whose answer must not change
    // Compared as exact text once the client's surrounding white space is gone, so it must match
    // the server's own formatting of the value.
    const char* rowsAfter; ///< its answer after the script
};

// GoogleTest finds this overload by its name and the parameter's namespace, and prints the case's
// name when a test fails. Without it the struct would be shown as raw bytes.
void PrintTo(const Change& c, std::ostream* os)
{
    *os << c.name;
}

// Compares the two models and returns the script that turns the target into the master. The run's
// errors replace whatever the caller's list held, and the script is returned even when there are
// some, so the caller decides whether to go on.
QString scriptOf(TDatabaseType type, Side& master, Side& target, QStringList* errors)
{
    CompareRun run;
    // Both the comparer and the script writer need the server type before the run, since each
    // keeps its own setting.
    run.comparer.SetDatabaseType(type);
    run.comparer.SetCompareObjects(cmpAllObjects);
    run.exec.SetDatabaseType(type);
    run(master, target);
    *errors = run.errors;
    QStringList lines;
    run.exec.GetScript(lines, false);
    // The closing newline ends the last line too, so the client doesn't get a script that breaks
    // off in mid-line. With no differences and no lines, the result is a single newline.
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

// Sets the schema in every case; the default leaves it empty, which is how tables outside a named
// schema are built here.
TTblData* table(Side& s, const QString& name, const QString& schema = QString())
{
    TTblData* t = s.table(name);
    t->SetSchema(schema);
    return t;
}

// Returns the column so that a case can go on to give it a description or a domain. A length of 0
// is passed for types that have none.
TFldData* col(Side& s, TTblData* t, const QString& name, TDBFieldType type, int length = 0, bool notNull = false)
{
    return s.col(t, name, type, length, notNull);
}

// Builds a primary key on one column and then gives it the constraint name used in the case's SQL.
// Both models and both databases thus agree on the name, and the key itself doesn't count as a
// change.
TCtrData* key(Side& s, const QString& table, const QString& name, const QString& column, const QString& schema = QString())
{
    TCtrData* c = s.pk(table, {column});
    c->SetObjName(name);
    c->SetSchema(schema);
    return c;
}

// Builds a function whose parameters are all integers. The body must be the exact text between the
// $$ marks, including the blanks at both ends, because that is what the server stores and dumps.
TPrcData* function(Side& s, const QString& name, const QString& returns, const QString& body, const QString& language,
    const QStringList& params = {})
{
    auto* p = add<TPrcData>(s, name);
    p->Func = true;
    p->ReturnsTable = returns;
    p->SetBody(body);
    p->Language = language;
    for (const QString& n : params)
        p->AddParam(field(s, n, iftInteger));
    return p;
}

// An empty default or check stands for none, as with d_code below. A check is given in its
// parentheses but without the word CHECK, for example "(VALUE > 0)".
TDmnData* domain(Side& s, const QString& name, TDBFieldType type, int length, const QString& def, const QString& check)
{
    auto* d = add<TDmnData>(s, name);
    d->fData()->FieldType = type;
    d->fData()->CharLength = length;
    d->fData()->FDefValue = def;
    d->fData()->SetCheckDef(check);
    return d;
}

// ---------------------------------------------------------------------------------------------
// PostgreSQL

const Change kPgChanges[] = {
    {"columns of a table in another schema",
        R"(CREATE SCHEMA inv;
CREATE TABLE inv.items (id integer NOT NULL, name varchar(40), qty bigint, note text, CONSTRAINT pk_items PRIMARY KEY (id));
COMMENT ON COLUMN inv.items.note IS 'free text';)",
        R"(CREATE SCHEMA inv;
CREATE TABLE inv.items (id integer NOT NULL, name varchar(20), qty integer, old integer, CONSTRAINT pk_items PRIMARY KEY (id));
INSERT INTO inv.items VALUES (1, 'one', 5, 9);)",
        [](Side& s, bool master) {
            // The schema is an object of its own in the model and is added on both sides, so the
            // case is about the table's columns and not about creating inv.
            add<TSchData>(s, QStringLiteral("inv"));
            TTblData* t = table(s, QStringLiteral("items"), QStringLiteral("inv"));
            col(s, t, QStringLiteral("id"), iftInteger, 0, true);
            // Two columns widen: name goes from 20 to 40 characters and qty from integer to
            // bigint. The row's values 1, 'one' and 5 must come through both changes, which gives
            // "1one5".
            col(s, t, QStringLiteral("name"), iftVarChar, master ? 40 : 20);
            col(s, t, QStringLiteral("qty"), master ? iftBigInt : iftInteger);
            // The script has to add note with its description and drop old. The value 9 in old
            // goes with its column, which is why the query leaves it out.
            if (master)
                col(s, t, QStringLiteral("note"), iftText)->SetDescription(QStringLiteral("free text"));
            else
                col(s, t, QStringLiteral("old"), iftInteger);
            key(s, QStringLiteral("items"), QStringLiteral("pk_items"), QStringLiteral("id"), QStringLiteral("inv"));
        },
        "SELECT id || name || qty FROM inv.items", "1one5"},
    {"a column type under a view",
        R"(CREATE TABLE t (a integer, b bigint);
CREATE VIEW v AS SELECT a, b FROM t;)",
        R"(CREATE TABLE t (a integer, b integer);
CREATE VIEW v AS SELECT a, b FROM t;
INSERT INTO t VALUES (1, 2);)",
        [](Side& s, bool master) {
            TTblData* t = table(s, QStringLiteral("t"));
            col(s, t, QStringLiteral("a"), iftInteger);
            // PostgreSQL refuses to change the type of a column that a view uses, so altering b
            // takes more than one ALTER TABLE: the view has to be out of the way first and be
            // there again afterwards.
            col(s, t, QStringLiteral("b"), master ? iftBigInt : iftInteger);
            TViwData* v = s.view(QStringLiteral("v"), QStringLiteral("SELECT a, b FROM t"));
            // The dependent object comes first and the one it needs second. This link is how the
            // model states that v reads t; here it is set by hand rather than found from the
            // view's text.
            s.objs->LinkDepend(v, t, QString(), 0, 0);
        },
        "SELECT a + b FROM v", "3"},
    {"routine signatures and return types",
        R"(CREATE FUNCTION f_total(a integer, b integer) RETURNS bigint AS $$ SELECT (a + b)::bigint $$ LANGUAGE sql;
CREATE FUNCTION f_one() RETURNS bigint AS $$ SELECT 1::bigint $$ LANGUAGE sql;)",
        R"(CREATE FUNCTION f_total(a integer) RETURNS bigint AS $$ SELECT a::bigint $$ LANGUAGE sql;
CREATE FUNCTION f_one() RETURNS integer AS $$ SELECT 1 $$ LANGUAGE sql;)",
        [](Side& s, bool master) {
            // PostgreSQL tells functions apart by name and argument types. Creating
            // f_total(integer, integer) would therefore leave f_total(integer) beside it, and the
            // dumps would differ unless the old one is dropped.
            if (master) {
                function(s, QStringLiteral("f_total"), QStringLiteral("bigint"), QStringLiteral(" SELECT (a + b)::bigint "),
                    QStringLiteral("sql"), {QStringLiteral("a"), QStringLiteral("b")});
                // The arguments stay the same but the return type changes, which CREATE OR REPLACE
                // FUNCTION refuses; the old f_one has to be dropped first. Afterwards f_total(1,
                // 2) gives 3 and f_one() gives 1, together 4.
                function(s, QStringLiteral("f_one"), QStringLiteral("bigint"), QStringLiteral(" SELECT 1::bigint "), QStringLiteral("sql"));
            } else {
                function(s, QStringLiteral("f_total"), QStringLiteral("bigint"), QStringLiteral(" SELECT a::bigint "),
                    QStringLiteral("sql"), {QStringLiteral("a")});
                function(s, QStringLiteral("f_one"), QStringLiteral("integer"), QStringLiteral(" SELECT 1 "), QStringLiteral("sql"));
            }
        },
        "SELECT f_total(1, 2) + f_one()", "4"},
    {"a domain's default and check",
        R"(CREATE DOMAIN d_qty AS integer DEFAULT 1 CHECK (VALUE > 0);
CREATE TABLE stock (q d_qty);)",
        R"(CREATE DOMAIN d_qty AS integer DEFAULT 0 CHECK (VALUE >= 0);
CREATE TABLE stock (q d_qty);
INSERT INTO stock VALUES (3);)",
        [](Side& s, bool master) {
            // The default goes from 0 to 1 and the check from >= 0 to > 0. The stored 3 meets both
            // checks; a stored 0 would make the server refuse the new one, since it tests existing
            // rows when a domain constraint is added.
            TDmnData* d = domain(s, QStringLiteral("d_qty"), iftInteger, 0, master ? QStringLiteral("1") : QStringLiteral("0"),
                master ? QStringLiteral("(VALUE > 0)") : QStringLiteral("(VALUE >= 0)"));
            TTblData* t = table(s, QStringLiteral("stock"));
            // A column of a domain takes two settings: the type iftDomain and the domain's name in
            // the dialect data.
            col(s, t, QStringLiteral("q"), iftDomain)->EditFldDialect().DomainName = QStringLiteral("d_qty");
            // The table depends on the domain, so the domain can't simply be dropped and made anew
            // while stock uses it.
            s.objs->LinkDepend(t, d, QString(), 0, 0);
        },
        "SELECT q FROM stock", "3"},
    {"a trigger in another schema, and descriptions of every kind",
        R"(CREATE SCHEMA inv;
CREATE TABLE inv.items (id integer, placed timestamp);
CREATE FUNCTION inv.touch() RETURNS trigger AS $$ BEGIN NEW.placed := now(); RETURN NEW; END; $$ LANGUAGE plpgsql;
COMMENT ON FUNCTION inv.touch() IS 'sets placed';
CREATE TRIGGER trg1 BEFORE INSERT ON inv.items FOR EACH ROW EXECUTE FUNCTION inv.touch();
COMMENT ON TRIGGER trg1 ON inv.items IS 'stamps rows';
CREATE DOMAIN d_code AS varchar(10);
COMMENT ON DOMAIN d_code IS 'a code';
CREATE SEQUENCE seq_new START WITH 100 INCREMENT BY 5;
COMMENT ON SEQUENCE seq_new IS 'numbers';)",
        R"(CREATE SCHEMA inv;
CREATE TABLE inv.items (id integer, placed timestamp);
INSERT INTO inv.items VALUES (1, NULL);)",
        [](Side& s, bool master) {
            add<TSchData>(s, QStringLiteral("inv"));
            TTblData* t = table(s, QStringLiteral("items"), QStringLiteral("inv"));
            col(s, t, QStringLiteral("id"), iftInteger);
            col(s, t, QStringLiteral("placed"), iftTimeStamp);
            // The target has just the schema and the table; everything below is new to it and must
            // be created by the script along with its description.
            if (!master)
                return;
            // The helper takes no schema, so it is set afterwards. Without it the model would not
            // place the function in inv, where the trigger's text calls it.
            TPrcData* touch = function(s, QStringLiteral("touch"), QStringLiteral("trigger"),
                QStringLiteral(" BEGIN NEW.placed := now(); RETURN NEW; END; "), QStringLiteral("plpgsql"));
            touch->SetSchema(QStringLiteral("inv"));
            touch->SetDescription(QStringLiteral("sets placed"));
            auto* trg = add<TTrgData>(s, QStringLiteral("trg1"));
            trg->SetSchema(QStringLiteral("inv"));
            trg->SetOwnName(QStringLiteral("items"));
            // For PostgreSQL the trigger's body is all that follows its name, so time, event and
            // the schema-qualified table are part of this text. The Firebird cases set the first
            // two as fields instead.
            trg->SetBody(QStringLiteral("BEFORE INSERT ON inv.items FOR EACH ROW EXECUTE FUNCTION inv.touch()"));
            trg->SetDescription(QStringLiteral("stamps rows"));
            // CREATE TRIGGER fails if its function doesn't exist yet, so the script must create
            // touch before trg1.
            s.objs->LinkDepend(trg, touch, QString(), 0, 0);
            domain(s, QStringLiteral("d_code"), iftVarChar, 10, QString(), QString())->SetDescription(QStringLiteral("a code"));
            auto* seq = add<TGnrData>(s, QStringLiteral("seq_new"));
            seq->StartWith = QStringLiteral("100");
            seq->IncrementBy = QStringLiteral("5");
            seq->SetDescription(QStringLiteral("numbers"));
        },
        "SELECT count(*) FROM inv.items", "1"},
};

// The cases run side by side (one process each): every case works in databases of its own.
QString caseSuffix()
{
    // The full name of a parameterized test ends in a slash and the instance's name, so ".../Pg0"
    // becomes "pg0" and the master database "tessaly_chg_master_pg0". There is a current test only
    // while one is running, so this must be called from a test body.
    const char* name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    return QString::fromLatin1(name).section(QLatin1Char('/'), -1).toLower();
}

// Has no state of its own; it is a separate type so that this test can be instantiated with the
// PostgreSQL cases alone.
class PostgreSQLChange : public ::testing::TestWithParam<Change> {};

// Makes both databases, builds both models, runs the script on the target and compares. An ASSERT
// that fails leaves the test before the drops at the end, so the databases then stay behind; the
// recreate calls at the start deal with such leftovers.
TEST_P(PostgreSQLChange, ScriptRunsAndTheTargetReadsAsTheMaster)
{
    const Change& c = GetParam();
    PgClient pg;
    if (missing(pg.ready(), "PostgreSQL"))
        GTEST_SKIP() << "PostgreSQL test server is not running";
    const QString master = QStringLiteral("tessaly_chg_master_") + caseSuffix();
    const QString target = QStringLiteral("tessaly_chg_target_") + caseSuffix();
    pg.recreate(master);
    pg.recreate(target);
    ToolResult made = pg.sql(master, QString::fromUtf8(c.master));
    ASSERT_EQ(made.code, 0) << made.out.toStdString();
    made = pg.sql(target, QString::fromUtf8(c.target));
    ASSERT_EQ(made.code, 0) << made.out.toStdString();
    // Makes sure there is a difference to remove. If both dumps were already equal, the last
    // comparison would pass even with an empty script.
    ASSERT_NE(pg.structure(master), pg.structure(target));

    Side m, t;
    m.objs->SetDatabaseType(dbPostgreSQL);
    t.objs->SetDatabaseType(dbPostgreSQL);
    // A new PostgreSQL database has the schema public, so both models get it too, before the case
    // adds its own objects.
    add<TSchData>(m, QStringLiteral("public"));
    add<TSchData>(t, QStringLiteral("public"));
    c.build(m, true);
    c.build(t, false);
    QStringList errors;
    const QString script = scriptOf(dbPostgreSQL, m, t, &errors);
    // A soft check: the script is still run after an error in the comparison, so the server's
    // answer is reported as well.
    EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
    const ToolResult ran = pg.sql(target, script);
    ASSERT_EQ(ran.code, 0) << "script:\n" << script.toStdString() << "\npsql:\n" << ran.out.toStdString();
    // Compares the whole dumps, so anything the script leaves over or alters besides the intended
    // change also fails the test.
    EXPECT_EQ(pg.structure(target).toStdString(), pg.structure(master).toStdString()) << "script:\n" << script.toStdString();
    EXPECT_EQ(pg.query(target, QString::fromUtf8(c.rows)).out.trimmed().toStdString(), c.rowsAfter);
    pg.drop(master);
    pg.drop(target);
}

// Names the instances Pg0, Pg1 and so on by their place in the array. Putting a case in the middle
// renames the later tests, and through caseSuffix their databases.
INSTANTIATE_TEST_SUITE_P(OtherServers, PostgreSQLChange, ::testing::ValuesIn(kPgChanges),
    [](const ::testing::TestParamInfo<Change>& info) { return "Pg" + std::to_string(info.index); });

// ---------------------------------------------------------------------------------------------
// Firebird

TTrgData* trigger(Side& s, const QString& name, const QString& table, TBefAftType time, TInsUpdDelSet events, int position,
    const QString& body)
{
    auto* g = add<TTrgData>(s, name);
    g->SetOwnName(table);
    g->BefAft = time;
    g->InsUpdDel = events;
    g->Position = position;
    g->SetBody(body);
    return g;
}

// The SQL here is for isql. SET TERM makes ^ the end mark while routines are created, so the
// semicolons inside their bodies don't cut the statement short; SET HEADING OFF leaves the column
// titles out of the answer.
const Change kFbChanges[] = {
    {"key columns under foreign keys",
        R"(CREATE TABLE P (ID INTEGER NOT NULL, CONSTRAINT PK_P PRIMARY KEY (ID));
CREATE TABLE C (ID INTEGER NOT NULL, PID INTEGER, CONSTRAINT PK_C PRIMARY KEY (ID),
  CONSTRAINT FK_C_P FOREIGN KEY (PID) REFERENCES P (ID));)",
        R"(CREATE TABLE P (ID SMALLINT NOT NULL, CONSTRAINT PK_P PRIMARY KEY (ID));
CREATE TABLE C (ID INTEGER NOT NULL, PID SMALLINT, CONSTRAINT PK_C PRIMARY KEY (ID),
  CONSTRAINT FK_C_P FOREIGN KEY (PID) REFERENCES P (ID));
INSERT INTO P VALUES (7);
INSERT INTO C VALUES (1, 7);)",
        [](Side& s, bool master) {
            // One type serves both ends of the foreign key: P.ID and C.PID go together from
            // SMALLINT to INTEGER, while C.ID is INTEGER on both sides. The joined row must still
            // give "1-7".
            const TDBFieldType type = master ? iftInteger : iftSmallInt;
            TTblData* p = table(s, QStringLiteral("P"));
            col(s, p, QStringLiteral("ID"), type, 0, true);
            key(s, QStringLiteral("P"), QStringLiteral("PK_P"), QStringLiteral("ID"));
            TTblData* c = table(s, QStringLiteral("C"));
            col(s, c, QStringLiteral("ID"), iftInteger, 0, true);
            col(s, c, QStringLiteral("PID"), type);
            key(s, QStringLiteral("C"), QStringLiteral("PK_C"), QStringLiteral("ID"));
            TCtrData* fk = s.fk(QStringLiteral("C"), QStringLiteral("FK_C_P"), {QStringLiteral("PID")}, QStringLiteral("P"),
                {QStringLiteral("ID")});
            // Ties the foreign key to the table it refers to, as its index on P's key stands in
            // the way of changing P.ID.
            s.objs->LinkDepend(fk, p, QString(), 0, 0);
        },
        "SET HEADING OFF; SELECT C.ID || '-' || P.ID FROM C JOIN P ON P.ID = C.PID;", "1-7"},
    {"a trigger's time, events, position and table",
        R"(CREATE TABLE T (A INTEGER, B INTEGER);
CREATE TABLE U (A INTEGER);
SET TERM ^ ;
CREATE TRIGGER TB FOR T ACTIVE BEFORE INSERT OR UPDATE POSITION 5 AS BEGIN NEW.B = 1; END^
CREATE TRIGGER TC FOR U ACTIVE AFTER DELETE POSITION 2 AS BEGIN END^
SET TERM ; ^)",
        R"(CREATE TABLE T (A INTEGER, B INTEGER);
CREATE TABLE U (A INTEGER);
SET TERM ^ ;
CREATE TRIGGER TB FOR T ACTIVE AFTER INSERT POSITION 0 AS BEGIN END^
CREATE TRIGGER TC FOR T ACTIVE AFTER DELETE POSITION 2 AS BEGIN END^
SET TERM ; ^
INSERT INTO T VALUES (1, 2);)",
        [](Side& s, bool master) {
            TTblData* t = table(s, QStringLiteral("T"));
            col(s, t, QStringLiteral("A"), iftInteger);
            col(s, t, QStringLiteral("B"), iftInteger);
            TTblData* u = table(s, QStringLiteral("U"));
            col(s, u, QStringLiteral("A"), iftInteger);
            if (master) {
                // TB changes its time, gains UPDATE beside INSERT, moves from position 0 to 5 and
                // gets a new body. The row (1, 2) was stored before that; if the script inserted
                // it again under the new TB, B would become 1 and the answer "1-1".
                trigger(s, QStringLiteral("TB"), QStringLiteral("T"), baBefore, iudBit(iudInsert) | iudBit(iudUpdate), 5,
                    QStringLiteral("AS BEGIN NEW.B = 1; END"));
                // TC differs in its table alone. ALTER TRIGGER can't move a trigger to another
                // table, so TC has to be dropped from T and created on U.
                trigger(s, QStringLiteral("TC"), QStringLiteral("U"), baAfter, iudBit(iudDelete), 2, QStringLiteral("AS BEGIN END"));
            } else {
                trigger(s, QStringLiteral("TB"), QStringLiteral("T"), baAfter, iudBit(iudInsert), 0, QStringLiteral("AS BEGIN END"));
                trigger(s, QStringLiteral("TC"), QStringLiteral("T"), baAfter, iudBit(iudDelete), 2, QStringLiteral("AS BEGIN END"));
            }
        },
        "SET HEADING OFF; SELECT A || '-' || B FROM T;", "1-2"},
    {"sequences by start and increment",
        R"(CREATE SEQUENCE S_NEW START WITH 100 INCREMENT BY 5;
CREATE SEQUENCE S_OLD INCREMENT BY 3;
CREATE TABLE R (A INTEGER);)",
        R"(CREATE SEQUENCE S_OLD;
CREATE TABLE R (A INTEGER);
INSERT INTO R VALUES (NEXT VALUE FOR S_OLD);)",
        [](Side& s, bool master) {
            if (master) {
                // S_NEW is missing on the target and must be created with both its values, while
                // S_OLD exists there and changes its step from 1 to 3.
                auto* fresh = add<TGnrData>(s, QStringLiteral("S_NEW"));
                fresh->StartWith = QStringLiteral("100");
                fresh->IncrementBy = QStringLiteral("5");
                add<TGnrData>(s, QStringLiteral("S_OLD"))->IncrementBy = QStringLiteral("3");
            } else {
                // Start and increment are left unset, matching a plain CREATE SEQUENCE. Its first
                // value, 1, was stored in R before the script runs and must stay.
                add<TGnrData>(s, QStringLiteral("S_OLD"));
            }
            TTblData* r = table(s, QStringLiteral("R"));
            col(s, r, QStringLiteral("A"), iftInteger);
        },
        "SET HEADING OFF; SELECT A FROM R;", "1"},
    {"descriptions of every kind",
        R"(CREATE TABLE T (A INTEGER);
CREATE DOMAIN D_CODE AS VARCHAR(10);
CREATE EXCEPTION E_BAD 'bad';
CREATE SEQUENCE S_NUM;
SET TERM ^ ;
CREATE PROCEDURE P_NOTHING AS BEGIN EXIT; END^
CREATE TRIGGER T_BI FOR T ACTIVE BEFORE INSERT POSITION 0 AS BEGIN END^
SET TERM ; ^
COMMENT ON DOMAIN D_CODE IS 'a code';
COMMENT ON EXCEPTION E_BAD IS 'raised on bad input';
COMMENT ON SEQUENCE S_NUM IS 'numbers';
COMMENT ON PROCEDURE P_NOTHING IS 'does nothing';
COMMENT ON TRIGGER T_BI IS 'before insert';)",
        R"(CREATE TABLE T (A INTEGER);
INSERT INTO T VALUES (4);)",
        [](Side& s, bool master) {
            TTblData* t = table(s, QStringLiteral("T"));
            col(s, t, QStringLiteral("A"), iftInteger);
            // The target has just the table with its row, so each object below is created and
            // described by the script.
            if (!master)
                return;
            domain(s, QStringLiteral("D_CODE"), iftVarChar, 10, QString(), QString())->SetDescription(QStringLiteral("a code"));
            auto* e = add<TExcData>(s, QStringLiteral("E_BAD"));
            e->Msg = QStringLiteral("bad");
            e->SetDescription(QStringLiteral("raised on bad input"));
            add<TGnrData>(s, QStringLiteral("S_NUM"))->SetDescription(QStringLiteral("numbers"));
            auto* p = add<TPrcData>(s, QStringLiteral("P_NOTHING"));
            // A procedure's body starts at BEGIN, without the AS that the trigger bodies include.
            p->SetBody(QStringLiteral("BEGIN EXIT; END"));
            p->SetDescription(QStringLiteral("does nothing"));
            trigger(s, QStringLiteral("T_BI"), QStringLiteral("T"), baBefore, iudBit(iudInsert), 0, QStringLiteral("AS BEGIN END"))
                ->SetDescription(QStringLiteral("before insert"));
        },
        "SET HEADING OFF; SELECT A FROM T;", "4"},
};

// The Firebird counterpart of PostgreSQLChange, likewise without state.
class FirebirdChange : public ::testing::TestWithParam<Change> {};

// Takes the same path as the PostgreSQL test, but starts by removing what an earlier run may have
// left. The extra true goes with the first script for each database, right after that removal;
// later calls work on the existing database and omit it.
TEST_P(FirebirdChange, ScriptRunsAndTheTargetReadsAsTheMaster)
{
    const Change& c = GetParam();
    FbClient fb;
    if (missing(fb.ready(), "Firebird"))
        GTEST_SKIP() << "Firebird is not at hand";
    const QString master = QStringLiteral("chg_master_") + caseSuffix();
    const QString target = QStringLiteral("chg_target_") + caseSuffix();
    fb.remove(master);
    fb.remove(target);
    ToolResult made = fb.sql(master, QString::fromUtf8(c.master), true);
    ASSERT_EQ(made.code, 0) << made.out.toStdString();
    made = fb.sql(target, QString::fromUtf8(c.target), true);
    ASSERT_EQ(made.code, 0) << made.out.toStdString();

    Side m, t;
    // Loops over pointers because a braced list of the Side objects themselves would hold copies,
    // and the settings would be lost. Firebird runs under the InterBase type, and the server
    // version tells the two apart.
    for (Side* side : {&m, &t}) {
        side->objs->SetDatabaseType(dbInterBase);
        side->objs->IBServerOptions().SQLServerVersion = st_Firebird_30;
    }
    c.build(m, true);
    c.build(t, false);
    QStringList errors;
    const QString script = scriptOf(dbInterBase, m, t, &errors);
    EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
    QStringList body = script.split(QLatin1Char('\n'));
    // The client is already given the target database by name. A CONNECT line from the script
    // would switch isql to another one, so such lines are taken out; the failure message below
    // still shows the script in full.
    body.removeIf([](const QString& l) { return l.startsWith(QLatin1String("CONNECT ")); });
    const ToolResult ran = fb.sql(target, body.join(QLatin1Char('\n')));
    ASSERT_EQ(ran.code, 0) << "script:\n" << script.toStdString() << "\nisql:\n" << ran.out.toStdString();
    const QString rows = fb.sql(target, QString::fromUtf8(c.rows)).out;
    // isql pads values and adds blank lines; simplified() trims the ends and turns each inner run
    // of white space into one blank, so "1-7" can be compared as it stands.
    EXPECT_EQ(rows.simplified().toStdString(), c.rowsAfter);
    EXPECT_EQ(fb.structure(target).toStdString(), fb.structure(master).toStdString()) << "script:\n" << script.toStdString();
    fb.remove(master);
    fb.remove(target);
}

// Gives the names Fb0, Fb1 and so on, which caseSuffix turns into database names such as
// "chg_master_fb0".
INSTANTIATE_TEST_SUITE_P(OtherServers, FirebirdChange, ::testing::ValuesIn(kFbChanges),
    [](const ::testing::TestParamInfo<Change>& info) { return "Fb" + std::to_string(info.index); });

} // namespace
