// Scripts of the dialects other than MySQL, checked line by line against what each database's
// own tool accepts: isql's SET TERM, SQL*Plus's "/" line, the "go" batches of SQL Server and ASE,
// routine headers, type names, privileges, sequences and description statements. The expected
// texts follow each database's documented grammar.
#include "EngineTestSupport.h"
#include "sync/engine/DmnData.h"
#include "sync/engine/GnrData.h"
#include "sync/engine/GntData.h"
#include "sync/engine/PblData.h"
#include "sync/engine/SchData.h"
#include "sync/engine/PrcData.h"
#include "sync/engine/RulData.h"
#include "sync/engine/SQLExec.h"
#include "sync/engine/TrgData.h"
#include "sync/engine/UdfData.h"

#include <functional>
#include <memory>
#include <gtest/gtest.h>

using namespace enginetest;

namespace {

// Joins the lines into one std::string, so a failed comparison prints both scripts as readable
// text. An empty item stays visible as an extra line break: "COMMIT WORK;" followed by an empty
// item gives the text with a newline after it. An empty list and a list holding one empty item
// both give an empty text, so this helper can't tell those two apart.
std::string lines(const QStringList& l)
{
    return l.join(QStringLiteral("\n")).toStdString();
}

// Collects the script into a fresh list, because GetScript hands its lines back through the
// argument. The items are script lines and not statements: a routine added as one text with line
// breaks comes back as several items.
QStringList script(TSQLExec& exec)
{
    QStringList out;
    exec.GetScript(out, false);
    return out;
}

/// A statement list of one dialect holding: a table, a procedure, a comment, a trigger, a view.
void fill(TSQLExec& exec)
{
    // The order of these five entries is what the expected scripts rest on. The plain table
    // statement stands before the first routine, so the terminator switch has to open after it.
    // The view statement stands after the last routine, so the switch has to close before it.
    exec.Add(QStringLiteral("CREATE TABLE T (A INTEGER)"), stStatement, QStringLiteral("T"), dboTable, odbCreate);
    // This body ends with a line break while the trigger's body below does not. The expected
    // scripts show "END" directly followed by the terminator line for both, so the trailing break
    // must not become an empty line in front of the terminator.
    exec.Add(QStringLiteral("CREATE PROCEDURE P AS\r\nBEGIN\r\n  X = 1;\r\nEND\r\n"), stProcedure, QStringLiteral("P"),
        dboProcedure, odbCreate);
    // The comment sits between two routines on purpose. On InterBase it must not close the run:
    // the expected script has one SET TERM pair around the procedure, the comment and the trigger.
    // It also takes no terminator and, with commits on, no commit of its own.
    exec.AddComment(QStringLiteral("/* between */"));
    exec.Add(QStringLiteral("CREATE TRIGGER TR FOR T AS\r\nBEGIN\r\n  X = 2;\r\nEND"), stTrigger, QStringLiteral("TR"),
        dboTrigger, odbCreate);
    // The expected scripts end this statement differently from the CREATE TABLE above: the
    // semicolon stands on a line of its own, and on SQL Server an empty line precedes GO. Keep
    // both statements in the list so that the two forms stay covered.
    exec.Add(QStringLiteral("DROP VIEW V"), stStatement, QStringLiteral("V"), dboView, odbDrop);
}

} // namespace

TEST(DialectScripts, RoutinesEndedAsEachToolReadsThem)
{
    struct Case {
        const char* name;
        TDatabaseType type;
        // Goes into GenerateCOMMIT. The expected InterBase script with commits has four of them,
        // one after each of the four statements; the comment gets none.
        bool commits;
        QStringList expected;
    };
    // In the InterBase rows each SET TERM line is itself ended by the terminator in force before
    // it: "SET TERM ^ ;" still ends with the semicolon and "SET TERM ; ^" with the caret. That is
    // also why a commit between two routines reads "COMMIT WORK ^" and the one after the view
    // "COMMIT WORK;". Oracle and SQL Server switch nothing, so their rows show just the slash or
    // GO after each routine.
    const QList<Case> cases = {
        {"InterBase: a run of routines under SET TERM, comments inside the run", dbInterBase, false,
            {"CREATE TABLE T (A INTEGER);", "", "SET TERM ^ ;", "CREATE PROCEDURE P AS", "BEGIN", "  X = 1;", "END", "^",
                "", "/* between */", "CREATE TRIGGER TR FOR T AS", "BEGIN", "  X = 2;", "END", "^", "",
                "SET TERM ; ^", "DROP VIEW V", ";", ""}},
        {"InterBase with commits: inside the run the commit takes the run's terminator", dbInterBase, true,
            {"CREATE TABLE T (A INTEGER);", "", "COMMIT WORK;", "SET TERM ^ ;", "CREATE PROCEDURE P AS", "BEGIN",
                "  X = 1;", "END", "^", "", "COMMIT WORK ^", "/* between */", "CREATE TRIGGER TR FOR T AS", "BEGIN",
                "  X = 2;", "END", "^", "", "COMMIT WORK ^", "SET TERM ; ^", "DROP VIEW V", ";", "", "COMMIT WORK;"}},
        {"Oracle: the slash on a line of its own after END;", dbOracle, false,
            {"CREATE TABLE T (A INTEGER);", "", "CREATE PROCEDURE P AS", "BEGIN", "  X = 1;", "END", "/", "",
                "/* between */", "CREATE TRIGGER TR FOR T AS", "BEGIN", "  X = 2;", "END", "/", "", "DROP VIEW V", ";",
                ""}},
        {"SQL Server: every statement its own batch", dbMSSQL, false,
            {"CREATE TABLE T (A INTEGER)", "GO", "", "CREATE PROCEDURE P AS", "BEGIN", "  X = 1;", "END", "GO", "",
                "/* between */", "CREATE TRIGGER TR FOR T AS", "BEGIN", "  X = 2;", "END", "GO", "", "DROP VIEW V", "",
                "GO", ""}},
    };
    for (const Case& c : cases) {
        // A new statement list for each row, since fill appends to the list it is given. The
        // database type and the commit option are set before the statements are added, so both are
        // already in force while fill runs.
        TSQLExec exec;
        exec.SetDatabaseType(c.type);
        exec.IBServerOptions().IBCompareOptions.GenerateCOMMIT = c.commits;
        fill(exec);
        EXPECT_EQ(lines(script(exec)), lines(c.expected)) << c.name;
    }

    // A run still open at the end is closed.
    TSQLExec open;
    open.SetDatabaseType(dbInterBase);
    // In the table above the run is closed by the plain statement that follows it. Here nothing
    // follows the routine, so the closing SET TERM can come only from reaching the end of the
    // list. Without it a session reading the script would be left with the caret as its
    // terminator.
    open.Add(QStringLiteral("CREATE PROCEDURE P AS BEGIN EXIT; END"), stProcedure, QStringLiteral("P"), dboProcedure,
        odbCreate);
    EXPECT_EQ(lines(script(open)), lines({"SET TERM ^ ;", "CREATE PROCEDURE P AS BEGIN EXIT; END", "^", "", "SET TERM ; ^"}));

    // isql has no RECONNECT: the script commits there instead.
    TSQLExec reconnect;
    reconnect.SetDatabaseType(dbInterBase);
    // The list holds nothing but this reconnect, so the COMMIT WORK in the expected text can come
    // from no other statement.
    reconnect.AddReConnect();
    EXPECT_EQ(lines(script(reconnect)), lines({"COMMIT WORK;", ""}));
}

TEST(DialectScripts, WholeStructureScriptPerDialect)
{
    struct Case {
        const char* name;
        TDatabaseType type;
        QStringList expected;
    };
    // Two empty lines follow each object here, where the statement list of the test above gives
    // one. On SQL Server the settings are ended by an upper-case GO and the objects by a
    // lower-case one; the comparison is exact, so the case counts. ASE uses the lower-case form
    // for both.
    const QList<Case> cases = {
        {"InterBase: a routine's description inside the run ends with its terminator", dbInterBase,
            {"CREATE TABLE T(A INTEGER);", "", "", "SET TERM ^ ;", "", "CREATE PROCEDURE P AS", "BODY;", "^", "",
                "COMMENT ON PROCEDURE P IS 'runs'", "^", "", "SET TERM ; ^", "", ""}},
        {"Oracle", dbOracle, {"CREATE TABLE T(A INTEGER);", "", "", "CREATE OR REPLACE PROCEDURE P", "BODY;", "/", "", ""}},
        {"SQL Server: the settings before the first object and at each change", dbMSSQL,
            {"SET QUOTED_IDENTIFIER ON", "GO", "SET ANSI_NULLS OFF", "GO", "CREATE TABLE T(A INTEGER)", "go", "", "",
                "SET ANSI_NULLS ON", "GO", "CREATE PROCEDURE P", "AS", "BODY;", "go", "", ""}},
        {"ASE", dbSybaseASE,
            {"set quoted_identifier on", "go", "set ansinull off", "go", "CREATE TABLE T(A INTEGER)", "go", "", "",
                "set ansinull on", "go", "CREATE PROCEDURE P", "AS", "BODY;", "go", "", ""}},
    };
    for (const Case& c : cases) {
        // The structure is built anew for each row, and the objects are created in its own
        // Metadata collection. The type is set on that collection before the first object is made,
        // so the objects belong to a collection that already has its dialect.
        TDBStructure s;
        TObjs* o = s.Metadata();
        o->SetDatabaseType(c.type);
        auto* t = new TTblData(o);
        t->SetObjName(QStringLiteral("T"));
        auto* f = new TFldData(o);
        f->SetObjName(QStringLiteral("A"));
        f->FieldType = iftInteger;
        t->AddField(f);
        // The table asks for quoted identifiers and leaves MsAnsiNulls alone; the procedure below
        // asks for both. The expected script therefore sets QUOTED_IDENTIFIER ON and ANSI_NULLS
        // OFF before the table, and before the procedure writes ANSI_NULLS ON alone, as the first
        // setting has not changed. Setting both flags alike on the two objects would leave the
        // change between objects untested.
        t->EditDialect().MsQuotedIdent = true;
        o->AddObj(t, true);
        auto* p = new TPrcData(o);
        p->SetObjName(QStringLiteral("P"));
        p->EditDialect().MsQuotedIdent = true;
        p->EditDialect().MsAnsiNulls = true;
        o->AddObj(p, true);
        // The body is a placeholder and not valid SQL. It comes out unchanged in each expected
        // script, which shows that the extraction copies a routine's body and adds just the header
        // and the terminator.
        p->SetBody(QStringLiteral("BODY;"));
        // The InterBase row alone gets a description. It needs the description bit among the
        // compared objects and the mode that writes COMMENT ON. The procedure stands inside a SET
        // TERM run, so its description statement has to end with the caret too; a semicolon there
        // would not end it.
        if (c.type == dbInterBase) {
            o->SetCompareObjects(o->CompareObjects() | coBit(coDescription));
            o->IBServerOptions().IBCompareOptions.UpdateDescriptionMode = udComment;
            p->SetDescription(QStringLiteral("runs"));
        }
        // Fills MetaData, which the next line reads, so it has to come after the objects, the
        // options and the description are in place.
        o->ExtractMetadata();
        EXPECT_EQ(lines(o->MetaData), lines(c.expected)) << c.name;
    }
}

namespace {

// One row of a table test: the function builds its objects in the side it is given and returns the
// text to compare. When a row checks two or more statements it joins them with " | ", so a single
// expected string covers, for example, a create and its drop.
struct TextCase {
    const char* name;
    TDatabaseType type;
    std::function<QString(Side&)> text;
    const char* expected;
};

// Runs each row in a Dialect of its own, so objects and options set by one row can't reach the
// next. A failed comparison is reported at the line in this loop and not at the row, which makes
// the row's name in the message the way to find it.
void check(const QList<TextCase>& cases)
{
    for (const TextCase& c : cases) {
        Dialect d(c.type);
        EXPECT_EQ(c.text(d.side).toStdString(), std::string(c.expected)) << c.name;
    }
}

} // namespace

TEST(DialectScripts, RoutineHeadersPerDialect)
{
    check({
        {"SQL Server function: parameters in parentheses, RETURNS", dbMSSQL, [](Side& s) {
             auto* p = add<TPrcData>(s, QStringLiteral("GET_TOTAL"));
             // Func turns the object from a procedure into a function: the next row leaves it
             // unset and gets CREATE PROCEDURE. The return field's name, R, does not appear in the
             // expected text; just its type is used, after RETURNS.
             p->Func = true;
             p->AddParam(field(s, QStringLiteral("@A"), iftInteger));
             p->AddReturn(field(s, QStringLiteral("R"), iftInteger));
             p->SetBody(QStringLiteral("BEGIN RETURN @A * 2 END"));
             return p->Def();
         }, "CREATE FUNCTION GET_TOTAL(@A INTEGER)\r\nRETURNS INTEGER\r\nAS\r\nBEGIN RETURN @A * 2 END"},
        {"SQL Server procedure: output parameter, name without its @", dbMSSQL, [](Side& s) {
             auto* p = add<TPrcData>(s, QStringLiteral("P"));
             // One parameter is named without the at sign and the other with it. The expected
             // header has @A and @B, so the sign is added where it is missing and not doubled
             // where it is there.
             p->AddParam(field(s, QStringLiteral("A"), iftInteger));
             TFldData* out = field(s, QStringLiteral("@B"), iftVarChar, 10);
             out->EditFldDialect().InOut = ioOut;
             p->AddParam(out);
             p->SetBody(QStringLiteral("SELECT @B = 'x'"));
             // The two texts differ in their first word alone. Checking them together makes sure
             // that an altered procedure repeats its parameters and body in full, as ALTER
             // PROCEDURE replaces the whole definition.
             return p->Def() + QStringLiteral(" | ") + p->AlterDef();
         }, "CREATE PROCEDURE P(@A INTEGER, @B VARCHAR(10) OUTPUT)\r\nAS\r\nSELECT @B = 'x' | "
            "ALTER PROCEDURE P(@A INTEGER, @B VARCHAR(10) OUTPUT)\r\nAS\r\nSELECT @B = 'x'"},
        {"ASE function without parameters", dbSybaseASE, [](Side& s) {
             // A function without parameters still gets its empty parentheses. The procedure
             // without parameters in WholeStructureScriptPerDialect has none, so the rule differs
             // between the two kinds of routine.
             auto* p = add<TPrcData>(s, QStringLiteral("ONE"));
             p->Func = true;
             p->AddReturn(field(s, QStringLiteral("R"), iftDouble));
             p->SetBody(QStringLiteral("BEGIN RETURN 1 END"));
             return p->Def();
         }, "CREATE FUNCTION ONE()\r\nRETURNS DOUBLE PRECISION\r\nAS\r\nBEGIN RETURN 1 END"},
        {"PostgreSQL function returning nothing returns void", dbPostgreSQL, [](Side& s) {
             auto* p = add<TPrcData>(s, QStringLiteral("touch"));
             // No return field is added, which is what gives RETURNS void. The body keeps its
             // leading and trailing space between the dollar quotes. The drop lists the parameter
             // types without their names, because PostgreSQL tells functions of the same name
             // apart by their argument types.
             p->Func = true;
             p->AddParam(field(s, QStringLiteral("x"), iftDouble));
             p->Language = QStringLiteral("plpgsql");
             p->SetBody(QStringLiteral(" BEGIN END; "));
             return p->Def() + QStringLiteral(" | ") + p->DropDef();
         }, "CREATE FUNCTION touch(x DOUBLE PRECISION) RETURNS void\r\nAS $$ BEGIN END; $$ LANGUAGE plpgsql | "
            "DROP FUNCTION touch(DOUBLE PRECISION)"},
        {"PostgreSQL body holding $$ gets another quote tag", dbPostgreSQL, [](Side& s) {
             auto* p = add<TPrcData>(s, QStringLiteral("f"));
             p->Func = true;
             // The return type is given here as text through ReturnsTable and not as a field, and
             // it appears unchanged after RETURNS.
             p->ReturnsTable = QStringLiteral("text");
             p->Language = QStringLiteral("sql");
             // The body holds the same two dollar signs that usually quote it. Quoted with them,
             // the text would end at the first pair inside, after the apostrophe, and the rest
             // would be read as SQL. The expected text therefore uses the tag $body$ at both ends.
             p->SetBody(QStringLiteral(" SELECT '$$'::text "));
             return p->Def();
         }, "CREATE FUNCTION f() RETURNS text\r\nAS $body$ SELECT '$$'::text $body$ LANGUAGE sql"},
        {"PostgreSQL parameter modes", dbPostgreSQL, [](Side& s) {
             auto* p = add<TPrcData>(s, QStringLiteral("split"));
             p->Func = true;
             p->AddParam(field(s, QStringLiteral("a"), iftInteger));
             TFldData* o = field(s, QStringLiteral("b"), iftLongText);
             // The same mode is written in two ways: PostgreSQL puts OUT before the parameter's
             // name, while the SQL Server row above puts OUTPUT after its type. A plain input
             // parameter, such as a, gets no mode word.
             o->EditFldDialect().InOut = ioOut;
             p->AddParam(o);
             p->Language = QStringLiteral("plpgsql");
             p->SetBody(QStringLiteral(" BEGIN b := a; END; "));
             return p->Def();
         }, "CREATE FUNCTION split(a INTEGER, OUT b TEXT) RETURNS void\r\nAS $$ BEGIN b := a; END; $$ LANGUAGE plpgsql"},
        {"external function with the dialect's types", dbInterBase, [](Side& s) {
             // The parameter has a name and the return field an empty one, yet neither name
             // matters for the text: a declaration of an external function lists types. FncByValue
             // is what adds BY VALUE after the returned type.
             auto* u = add<TUdfData>(s, QStringLiteral("ABS2"));
             u->AddParam(field(s, QStringLiteral("X"), iftDouble));
             TFldData* r = field(s, QString(), iftDouble);
             r->EditFldDialect().FncByValue = true;
             u->SetRtnFld(r);
             u->EntryPoint = QStringLiteral("IB_UDF_abs");
             u->ModuleName = QStringLiteral("ib_udf");
             return u->Def();
         }, "DECLARE EXTERNAL FUNCTION ABS2\r\nDOUBLE PRECISION\r\nRETURNS DOUBLE PRECISION BY VALUE\r\n"
            "ENTRY_POINT 'IB_UDF_abs' MODULE_NAME 'ib_udf'"},
    });
}

TEST(DialectScripts, ColumnTypesPerDialect)
{
    // One table of each dialect with columns of MySQL's type names: each dialect writes its own.
    struct Col {
        const char* name;
        TDBFieldType type;
        int length;
    };
    // A length of 0 stands for no length, and such types are written without parentheses. The
    // VARCHAR has length 1, the smallest that still has to be written, so a check that treats 1 as
    // nothing would show up as a missing "(1)".
    const Col cols[] = {{"A", iftTinyInt, 0}, {"B", iftDouble, 0}, {"C", iftDateTime, 0}, {"D", iftLongText, 0},
        {"E", iftLongBlob, 0}, {"F", iftVarChar, 1}, {"G", iftBoolean, 0}};
    // Reading down one column shows the choices made. The tiny integer stays TINYINT on SQL
    // Server, ASE and SQL Anywhere, becomes SMALLINT on InterBase, PostgreSQL and DB2, and
    // NUMBER(3) on Oracle, three digits being enough for its range. The Boolean stays BOOLEAN on
    // InterBase and PostgreSQL and otherwise becomes BIT, NUMBER(1) or SMALLINT.
    const struct {
        TDatabaseType type;
        const char* expected;
    } cases[] = {
        {dbInterBase, "A SMALLINT|B DOUBLE PRECISION|C TIMESTAMP|D BLOB SUB_TYPE TEXT|E BLOB|F VARCHAR(1)|G BOOLEAN"},
        {dbPostgreSQL, "A SMALLINT|B DOUBLE PRECISION|C TIMESTAMP|D TEXT|E BYTEA|F VARCHAR(1)|G BOOLEAN"},
        {dbOracle, "A NUMBER(3)|B DOUBLE PRECISION|C DATE|D CLOB|E BLOB|F VARCHAR2(1)|G NUMBER(1)"},
        {dbMSSQL, "A TINYINT|B FLOAT|C DATETIME|D VARCHAR(MAX)|E VARBINARY(MAX)|F VARCHAR(1)|G BIT"},
        {dbSybaseASE, "A TINYINT|B DOUBLE PRECISION|C DATETIME|D TEXT|E IMAGE|F VARCHAR(1)|G BIT"},
        {dbDB2, "A SMALLINT|B DOUBLE|C TIMESTAMP|D CLOB|E BLOB|F VARCHAR(1)|G SMALLINT"},
        {dbSybaseASA, "A TINYINT|B DOUBLE|C DATETIME|D LONG VARCHAR|E LONG BINARY|F VARCHAR(1)|G BIT"},
    };
    for (const auto& c : cases) {
        Dialect d(c.type);
        QStringList got;
        // The field is made for its type text alone and is attached to no table, so the unique_ptr
        // frees it at the end of the statement. By then the text has already been put into the
        // list.
        for (const Col& col : cols)
            got << QLatin1String(col.name) + QLatin1Char(' ')
                    + std::unique_ptr<TFldData>(field(d.side, QLatin1String(col.name), col.type, col.length))->TypeDef();
        EXPECT_EQ(got.join(QLatin1Char('|')).toStdString(), std::string(c.expected)) << int(c.type);
    }

    // InterBase in dialect 1 has DATE only.
    Dialect ib(dbInterBase);
    // In dialect 1 the type called DATE holds both date and time, so a time stamp has to be
    // written as DATE. In the table above, InterBase without this setting writes TIMESTAMP for its
    // date-and-time column. The option is set on the side's collection before the field is made in
    // it.
    ib.side.objs->IBServerOptions().SQLDialect = 1;
    EXPECT_EQ(std::unique_ptr<TFldData>(field(ib.side, QStringLiteral("T"), iftTimeStamp))->TypeDef(), QStringLiteral("DATE"));

    // A column of a table states its default before NOT NULL, as every dialect takes it.
    Dialect pg(dbPostgreSQL);
    TTblData* t = pg.side.table(QStringLiteral("t"));
    // The arguments after the type are length, not-null and default. The default is SQL text and
    // is written as given: the second column's value already carries its quotes and the doubled
    // apostrophe, and these must not be quoted a second time. A nullable column gets no NULL word
    // in this definition.
    pg.side.col(t, QStringLiteral("n"), iftInteger, 0, true, QStringLiteral("0"));
    pg.side.col(t, QStringLiteral("s"), iftVarChar, 20, false, QStringLiteral("'a''b'"));
    EXPECT_EQ(t->Def().toStdString(), "CREATE TABLE t(n INTEGER DEFAULT 0 NOT NULL,\r\ns VARCHAR(20) DEFAULT 'a''b')");
}

TEST(DialectScripts, PrivilegesRoleGrantsSequencesAndRules)
{
    // Builds one role grant and returns its create and drop texts together. The object type
    // dboRole is what makes it a grant of a role and not of a privilege on an object. The admin
    // flag shows in the grant alone; the revoke is the same with or without it. The name "g" given
    // to the object appears in neither text.
    const auto roleGrant = [](Side& s, bool admin) {
        auto* r = add<TGntData>(s, QStringLiteral("g"));
        r->GntObjType = dboRole;
        // Both names are in upper case. PostgreSQL folds unquoted names to lower case, so its row
        // expects them in double quotes; the other dialects take them bare or, for the SQL Server
        // procedures, as string arguments.
        r->GntObjName = QStringLiteral("CLERK");
        r->User = QStringLiteral("ANNA");
        r->Option = admin;
        return r->Def() + QStringLiteral(" | ") + r->DropDef();
    };
    check({
        {"Oracle system privileges", dbOracle, [](Side& s) {
             auto* g = add<TGntData>(s, QStringLiteral("g"));
             // The privileges form a bit set in which each enumerator is the number of its bit.
             // The 1ull matters: shifting a plain int by 32 places or more is undefined in C++,
             // while the 64-bit value allows positions up to 63. The three bits come out as one
             // comma-separated list in a single GRANT.
             g->Privilege = (1ull << gntCreateIndexType) | (1ull << gntUnlimitedTableSpace) | (1ull << gntDropIndexType);
             g->User = QStringLiteral("ANNA");
             return g->Def();
         }, "GRANT CREATE INDEXTYPE, UNLIMITED TABLESPACE, DROP ANY INDEXTYPE TO ANNA"},
        {"Oracle role grant", dbOracle, [&](Side& s) { return roleGrant(s, true); },
            "GRANT CLERK TO ANNA WITH ADMIN OPTION | REVOKE CLERK FROM ANNA"},
        {"PostgreSQL role grant", dbPostgreSQL, [&](Side& s) { return roleGrant(s, false); },
            "GRANT \"CLERK\" TO \"ANNA\" | REVOKE \"CLERK\" FROM \"ANNA\""},
        {"InterBase role grant", dbInterBase, [&](Side& s) { return roleGrant(s, false); },
            "GRANT CLERK TO ANNA | REVOKE CLERK FROM ANNA"},
        {"SQL Server role member", dbMSSQL, [&](Side& s) { return roleGrant(s, false); },
            "EXEC sp_addrolemember 'CLERK', 'ANNA' | EXEC sp_droprolemember 'CLERK', 'ANNA'"},
        {"ASE role grant", dbSybaseASE, [&](Side& s) { return roleGrant(s, false); },
            "GRANT ROLE CLERK TO ANNA | REVOKE ROLE CLERK FROM ANNA"},
        {"DB2 role grant", dbDB2, [&](Side& s) { return roleGrant(s, false); },
            "GRANT ROLE CLERK TO ANNA | REVOKE ROLE CLERK FROM ANNA"},
        {"PostgreSQL sequence", dbPostgreSQL, [](Side& s) {
             // The bounds, the step and the start are kept as text and appear as given. Order is
             // set too, but PostgreSQL has no such clause, so the expected statement ends with
             // CYCLE. The DB2 row below sets the same flag and gets ORDER.
             auto* g = add<TGnrData>(s, QStringLiteral("seq_a"));
             g->IncrementBy = QStringLiteral("2");
             g->MinValue = QStringLiteral("5");
             g->SetMaxValue(QStringLiteral("1000"));
             g->StartWith = QStringLiteral("5");
             g->Cycle = true;
             g->Order = true;
             return g->Def() + QStringLiteral(" | ") + g->DropDef();
         }, "CREATE SEQUENCE seq_a INCREMENT BY 2 MINVALUE 5 MAXVALUE 1000 START WITH 5 CYCLE | DROP SEQUENCE seq_a"},
        {"DB2 sequence without cache, ordered", dbDB2, [](Side& s) {
             auto* g = add<TGnrData>(s, QStringLiteral("S"));
             g->SetSchema(QStringLiteral("APP"));
             // A cache of "0" is written as NO CACHE and not as a size. The step, bounds and start
             // are left unset here, and the statement then names none of them. The schema
             // qualifies the name in both the create and the drop.
             g->SetCache(QStringLiteral("0"));
             g->Order = true;
             return g->Def() + QStringLiteral(" | ") + g->DropDef();
         }, "CREATE SEQUENCE APP.S NO CACHE ORDER | DROP SEQUENCE APP.S"},
        {"SQL Server rule: a bracket in the name doubled as in its drop", dbMSSQL, [](Side& s) {
             // Inside a bracketed name a closing bracket would end the name, so it is written
             // twice: A]B becomes [A]]B]. The name needs the brackets in the first place because
             // of that character.
             auto* r = add<TRulData>(s, QStringLiteral("A]B"));
             r->RuleExpr = QStringLiteral("@v > 0");
             return r->Def();
         }, "CREATE RULE [A]]B] AS @v > 0"},
    });

    // Changed sequences on PostgreSQL: one ALTER SEQUENCE per difference.
    Side m, t;
    m.objs->SetDatabaseType(dbPostgreSQL);
    t.objs->SetDatabaseType(dbPostgreSQL);
    // The first side is the master, whose state is wanted, and the second is the target the script
    // has to change. The step of 3 and the cycle are set in the master and so are written to the
    // target.
    TGnrData* mg = add<TGnrData>(m, QStringLiteral("s"));
    TGnrData* tg = add<TGnrData>(t, QStringLiteral("s"));
    mg->IncrementBy = QStringLiteral("3");
    mg->Cycle = true;
    tg->Order = true; // PostgreSQL has no ORDER: no statement for it
    // This sequence exists in the target alone, so the run has to drop it. It also shows that the
    // drop comes after the changes to sequences that stay.
    add<TGnrData>(t, QStringLiteral("gone"));
    CompareRun run;
    run.comparer.SetDatabaseType(dbPostgreSQL);
    // Limits the comparison to sequences, so that the statement list checked below holds nothing
    // about other kinds of object.
    run.comparer.SetCompareObjects(coBit(coGenerator));
    run.exec.SetDatabaseType(dbPostgreSQL);
    run(m, t);
    QStringList body;
    // The run also puts comments into the list. They are left out here, so the check covers just
    // the statements that act on the database, in the order they would be executed.
    for (const TStatement* st : run.exec.StatSeq)
        if (st->Typ != stComment)
            body << st->SQL();
    EXPECT_EQ(lines(body), lines({"ALTER SEQUENCE s INCREMENT BY 3", "ALTER SEQUENCE s CYCLE", "DROP SEQUENCE gone"}));
}

TEST(DialectScripts, DescriptionStatements)
{
    // Adds the description bit to the objects being compared and leaves the other bits as they
    // are, then sets the text and returns the one statement for it. It may be called several times
    // within a row, as the InterBase rows do, because setting the bit again changes nothing.
    const auto described = [](Side& s, TDbObj* o, const QString& text) {
        s.objs->SetCompareObjects(s.objs->CompareObjects() | coBit(coDescription));
        o->SetDescription(text);
        return o->DescriptionDef();
    };
    // Makes the column inside a table, since the statement has to name both, as in ORDERS.QTY.
    const auto column = [](Side& s, const QString& table, const QString& name) {
        TTblData* t = s.table(table);
        return s.col(t, name, iftInteger);
    };
    check({
        {"Oracle table", dbOracle, [&](Side& s) { return described(s, s.table(QStringLiteral("ORDERS")), QStringLiteral("it's")); },
            "COMMENT ON TABLE ORDERS IS 'it''s'"},
        {"Oracle column", dbOracle, [&](Side& s) { return described(s, column(s, QStringLiteral("ORDERS"), QStringLiteral("QTY")), QStringLiteral("n")); },
            "COMMENT ON COLUMN ORDERS.QTY IS 'n'"},
        {"Oracle view as a table", dbOracle, [&](Side& s) { return described(s, add<TViwData>(s, QStringLiteral("V")), QStringLiteral("v")); },
            "COMMENT ON TABLE V IS 'v'"},
        {"Oracle keeps no description of a sequence", dbOracle, [&](Side& s) { return described(s, add<TGnrData>(s, QStringLiteral("S")), QStringLiteral("s")); },
            ""},
        {"PostgreSQL function with its parameter types", dbPostgreSQL, [&](Side& s) {
             // The function is named with its parameter types, f(INTEGER), as in its drop. With
             // the name alone PostgreSQL could not pick one of several functions called f.
             auto* p = add<TPrcData>(s, QStringLiteral("f"));
             p->Func = true;
             p->AddParam(field(s, QStringLiteral("a"), iftInteger));
             return described(s, p, QStringLiteral("adds"));
         }, "COMMENT ON FUNCTION f(INTEGER) IS 'adds'"},
        {"PostgreSQL trigger on its table, backslash kept", dbPostgreSQL, [&](Side& s) {
             auto* tr = add<TTrgData>(s, QStringLiteral("trg"));
             // For a trigger, OwnName holds the table it belongs to. PostgreSQL's trigger names
             // are unique within a table and not within a schema, so the statement needs the ON
             // part.
             tr->SetOwnName(QStringLiteral("orders"));
             // The C++ literal is the three characters a, backslash, b. In the expected text the
             // string has the E prefix, under which a backslash starts an escape; the backslash is
             // therefore written as its hexadecimal code, 5c, and the server reads back the same
             // three characters.
             return described(s, tr, QStringLiteral("a\\b"));
         }, "COMMENT ON TRIGGER trg ON orders IS E'a\\x5cb'"},
        {"PostgreSQL constraint on its table", dbPostgreSQL, [&](Side& s) {
             // Built by hand, as the constraint needs no columns here: its name and its table are
             // enough for the statement.
             auto* c = new TCtrData(s.objs);
             c->SetObjName(QStringLiteral("pk_orders"));
             c->SetTblName(QStringLiteral("orders"));
             s.objs->AddObj(c, true);
             return described(s, c, QStringLiteral("key"));
         }, "COMMENT ON CONSTRAINT pk_orders ON orders IS 'key'"},
        {"PostgreSQL sequence", dbPostgreSQL, [&](Side& s) { return described(s, add<TGnrData>(s, QStringLiteral("s")), QStringLiteral("n")); },
            "COMMENT ON SEQUENCE s IS 'n'"},
        {"DB2 column of a schema's table", dbDB2, [&](Side& s) {
             TFldData* f = column(s, QStringLiteral("ORDERS"), QStringLiteral("QTY"));
             // The schema is set on the column itself and not on its table, and the statement
             // still comes out with all three parts, APP.ORDERS.QTY.
             f->SetSchema(QStringLiteral("APP"));
             return described(s, f, QStringLiteral("n"));
         }, "COMMENT ON COLUMN APP.ORDERS.QTY IS 'n'"},
        {"InterBase with COMMENT ON", dbInterBase, [&](Side& s) {
             // Three kinds of object are described in one row to cover the word after ON. The
             // sequence is called GENERATOR here, while the PostgreSQL row above says SEQUENCE for
             // the same class.
             s.objs->IBServerOptions().IBCompareOptions.UpdateDescriptionMode = udComment;
             return described(s, add<TPrcData>(s, QStringLiteral("P")), QStringLiteral("p")) + QStringLiteral(" | ")
                 + described(s, column(s, QStringLiteral("T"), QStringLiteral("C")), QStringLiteral("c")) + QStringLiteral(" | ")
                 + described(s, add<TGnrData>(s, QStringLiteral("G")), QStringLiteral("g"));
         }, "COMMENT ON PROCEDURE P IS 'p' | COMMENT ON COLUMN T.C IS 'c' | COMMENT ON GENERATOR G IS 'g'"},
        {"InterBase through the system tables", dbInterBase, [&](Side& s) {
             // A table and a column live in different system tables. The table is found in
             // RDB$RELATIONS by its name alone, the column in RDB$RELATION_FIELDS by table and
             // column name, so the second statement needs two conditions.
             s.objs->IBServerOptions().IBCompareOptions.UpdateDescriptionMode = udSysTables;
             return described(s, s.table(QStringLiteral("T")), QStringLiteral("t")) + QStringLiteral(" | ")
                 + described(s, column(s, QStringLiteral("U"), QStringLiteral("C")), QStringLiteral("c"));
         }, "UPDATE RDB$RELATIONS SET RDB$DESCRIPTION = 't' WHERE RDB$RELATION_NAME = 'T' | "
            "UPDATE RDB$RELATION_FIELDS SET RDB$DESCRIPTION = 'c' WHERE RDB$RELATION_NAME = 'U' AND RDB$FIELD_NAME = 'C'"},
        {"Firebird 3 keeps its system tables read-only: COMMENT ON", dbInterBase, [&](Side& s) {
             // The mode still asks for the system tables, exactly as in the row above. The server
             // version set on the next line has to win over it, which is why this row expects
             // COMMENT ON.
             s.objs->IBServerOptions().IBCompareOptions.UpdateDescriptionMode = udSysTables;
             s.objs->IBServerOptions().SQLServerVersion = st_Firebird_30;
             return described(s, s.table(QStringLiteral("T")), QStringLiteral("t"));
         }, "COMMENT ON TABLE T IS 't'"},
        {"SQL Server 2000 column", dbMSSQL, [&](Side& s) { return described(s, column(s, QStringLiteral("T"), QStringLiteral("C")), QStringLiteral("it's")); },
            "exec dbo.sp_addextendedproperty N'MS_Description', N'it''s', N'USER', N'dbo', N'TABLE', N'T', N'COLUMN', N'C'"},
        {"SQL Server 2005 and later: function in its schema", dbMSSQL, [&](Side& s) {
             // Version 9 is SQL Server 2005, the first with schemas apart from users. It changes
             // two things against the row above, which sets no version: the procedure is called in
             // sys and not in dbo, and the first level is SCHEMA and not USER. Func selects
             // FUNCTION as the second level.
             s.objs->MSSQLServerOptions().MSSQLDatabaseOptions.Version = 9;
             auto* p = add<TPrcData>(s, QStringLiteral("F"));
             p->Func = true;
             p->SetSchema(QStringLiteral("sales"));
             return described(s, p, QStringLiteral("f"));
         }, "exec sys.sp_addextendedproperty N'MS_Description', N'f', N'SCHEMA', N'SALES', N'FUNCTION', N'F'"},
    });
}

TEST(DialectScripts, ColumnChangesPerDialect)
{
    // The target column B VARCHAR(10) NULL without default becomes VARCHAR(40) NOT NULL DEFAULT 'x';
    // then only its default goes.
    struct Case {
        TDatabaseType type;
        // The first list is the full change and the second the removal of the default alone, which
        // has to leave type and nullability untouched.
        std::vector<std::string> all;
        std::vector<std::string> dropDefault;
    };
    // Three parts change, and the rows differ in how many statements that takes. PostgreSQL,
    // InterBase, DB2, Oracle and SQL Anywhere write type, default and NOT NULL one by one. SQL
    // Server and ASE restate the type with the nullability in one statement. The second list is
    // empty for SQL Server, where a default is a constraint of its own that is dropped by name.
    // Oracle and ASE have the default set to NULL in place of a DROP DEFAULT.
    const Case cases[] = {
        {dbPostgreSQL,
            {"ALTER TABLE t ALTER COLUMN b TYPE VARCHAR(40)", "ALTER TABLE t ALTER COLUMN b SET DEFAULT 'x'",
                "ALTER TABLE t ALTER COLUMN b SET NOT NULL"},
            {"ALTER TABLE t ALTER COLUMN b DROP DEFAULT"}},
        {dbInterBase,
            {"ALTER TABLE T ALTER COLUMN B TYPE VARCHAR(40)", "ALTER TABLE T ALTER COLUMN B SET DEFAULT 'x'",
                "ALTER TABLE T ALTER COLUMN B SET NOT NULL"},
            {"ALTER TABLE T ALTER COLUMN B DROP DEFAULT"}},
        {dbDB2,
            {"ALTER TABLE T ALTER COLUMN B SET DATA TYPE VARCHAR(40)", "ALTER TABLE T ALTER COLUMN B SET DEFAULT 'x'",
                "ALTER TABLE T ALTER COLUMN B SET NOT NULL"},
            {"ALTER TABLE T ALTER COLUMN B DROP DEFAULT"}},
        {dbOracle,
            {"ALTER TABLE T MODIFY(B VARCHAR2(40))", "ALTER TABLE T MODIFY(B DEFAULT 'x')", "ALTER TABLE T MODIFY(B NOT NULL)"},
            {"ALTER TABLE T MODIFY(B DEFAULT NULL)"}},
        {dbMSSQL, {"ALTER TABLE T ALTER COLUMN B VARCHAR(40) NOT NULL", "ALTER TABLE T ADD DEFAULT 'x' FOR B"}, {}},
        {dbSybaseASE, {"ALTER TABLE T MODIFY B VARCHAR(40) NOT NULL", "ALTER TABLE T REPLACE B DEFAULT 'x'"},
            {"ALTER TABLE T REPLACE B DEFAULT NULL"}},
        {dbSybaseASA,
            {"ALTER TABLE DBA.T MODIFY B VARCHAR(40)", "ALTER TABLE DBA.T MODIFY B NOT NULL",
                "ALTER TABLE DBA.T ALTER B SET DEFAULT 'x'"},
            {"ALTER TABLE DBA.T ALTER B DROP DEFAULT"}},
    };
    for (const Case& c : cases) {
        // Master and target are two separate dialects, so each can have a table of the same name.
        // PostgreSQL gets lower-case names, as upper-case ones would come out in double quotes and
        // no longer fit the expected texts.
        Dialect m(c.type), t(c.type);
        const bool pg = c.type == dbPostgreSQL;
        const QString table = pg ? QStringLiteral("t") : QStringLiteral("T");
        const QString name = pg ? QStringLiteral("b") : QStringLiteral("B");
        TFldData* mf = m.side.col(m.side.table(table), name, iftVarChar, 40, true, QStringLiteral("'x'"));
        TFldData* tf = t.side.col(t.side.table(table), name, iftVarChar, 10, false);
        std::vector<std::string> got;
        // Asks the column class directly for its texts, without a comparison run, so there are no
        // comments, terminators or commits to filter out.
        for (const QString& s : TFldData::AlterColumnTexts(mf, tf, c.type))
            got.push_back(s.toStdString());
        EXPECT_EQ(got, c.all) << int(c.type);
        // The second pair stands in tables T2, as T is already taken on both sides. The target
        // column now has the default and the master's does not, while length and NOT NULL agree,
        // so the default is the one difference left.
        TFldData* same = t.side.col(t.side.table(table + QLatin1Char('2')), name, iftVarChar, 40, true, QStringLiteral("'x'"));
        TFldData* plain = m.side.col(m.side.table(table + QLatin1Char('2')), name, iftVarChar, 40, true);
        got.clear();
        // The statements name table T2; putting the plain table name back lets the expected lists
        // use one name throughout. "ALTER TABLE T2 ALTER COLUMN B DROP DEFAULT" becomes "ALTER
        // TABLE T ALTER COLUMN B DROP DEFAULT".
        for (const QString& s : TFldData::AlterColumnTexts(plain, same, c.type))
            got.push_back(QString(s).replace(table + QLatin1Char('2'), table).toStdString());
        EXPECT_EQ(got, c.dropDefault) << int(c.type);
        // A column compared with itself has no difference, so no text may come out, whatever the
        // dialect of the row.
        EXPECT_TRUE(TFldData::AlterColumnTexts(mf, mf, c.type).isEmpty());
    }
}

TEST(DialectScripts, IndexesPerDialect)
{
    const auto index = [](Side& s, bool unique) {
        TIdxData* x = s.index(QStringLiteral("ORDERS"), QStringLiteral("IX_PLACED"), {QStringLiteral("PLACED")}, unique);
        return x;
    };
    check({
        {"SQL Server: clustered, included columns, file group; drop names the table", dbMSSQL, [&](Side& s) {
             // The included column is stored as a name together with a field object, apart from
             // the key columns in Flds. It must come out in the INCLUDE line and not within the
             // parentheses after the table name, where it would become part of the unique key.
             TIdxData* x = index(s, true);
             x->SetSchema(QStringLiteral("SALES"));
             x->EditIdxDialect().Clustered = true;
             auto* inc = new TFldData(s.objs);
             inc->SetObjName(QStringLiteral("QTY"));
             x->EditIdxDialect().IncludeCols.AddObject(QStringLiteral("QTY"), inc);
             x->EditIdxDialect().FileGroup = QStringLiteral("FG1");
             return x->Def() + QStringLiteral(" | ") + x->DropDef();
         }, "CREATE UNIQUE CLUSTERED INDEX IX_PLACED ON SALES.ORDERS(PLACED)\r\n  INCLUDE (QTY)\r\nON FG1 | "
            "DROP INDEX SALES.ORDERS.IX_PLACED"},
        {"PostgreSQL: the schema's table; drop by the schema's index", dbPostgreSQL, [&](Side& s) {
             // This row builds its index itself in place of using the helper above, whose
             // upper-case names PostgreSQL would need in quotes. The schema stands before the
             // table in the create but before the index in the drop, because a PostgreSQL index
             // lives in its table's schema and is dropped by its own name.
             TIdxData* x = s.index(QStringLiteral("orders"), QStringLiteral("ix_placed"), {QStringLiteral("placed")});
             x->SetSchema(QStringLiteral("public"));
             // The direction belongs to the one key column and gives "placed DESC". InterBase has
             // a single direction for the whole index, which is the separate Desc flag used
             // further down.
             x->Flds.Part(0).Descending = true;
             return x->Def() + QStringLiteral(" | ") + x->DropDef();
         }, "CREATE INDEX ix_placed ON public.orders(placed DESC) | DROP INDEX public.ix_placed"},
        {"Oracle: storage lines; generic drop", dbOracle, [&](Side& s) {
             TIdxData* x = index(s, false);
             // Each storage option gets a line of its own after the column list. The drop begins
             // with a comment holding the object's and its class's name, which the other dialects'
             // drops in this table do not have.
             x->EditIdxDialect().Compress = true;
             x->EditIdxDialect().NoLogging = true;
             x->EditIdxDialect().TableSpace = QStringLiteral("USERS");
             return x->Def() + QStringLiteral(" | ") + x->DropDef();
         }, "CREATE INDEX IX_PLACED ON ORDERS(PLACED)\r\nCOMPRESS\r\nNOLOGGING\r\nTABLESPACE USERS | "
            "/* Drop: IX_PLACED (TIdxData) */\r\nDROP INDEX IX_PLACED"},
        {"InterBase: a descending index, and one on an expression", dbInterBase, [&](Side& s) {
             TIdxData* x = index(s, false);
             x->Desc = true;
             // The index is made with an empty column list and carries its expression as text
             // instead. The expected statement wraps that text in COMPUTED BY and writes no column
             // parentheses after the table.
             auto* e = s.index(QStringLiteral("ORDERS"), QStringLiteral("IX_UP"), {});
             e->EditDialect().Text = QStringLiteral("UPPER(NOTE)");
             return x->Def() + QStringLiteral(" | ") + e->Def();
         }, "CREATE DESC INDEX IX_PLACED ON ORDERS(PLACED) | CREATE INDEX IX_UP ON ORDERS COMPUTED BY (UPPER(NOTE))"},
        {"DB2: reverse scans", dbDB2, [&](Side& s) {
             TIdxData* x = index(s, false);
             x->EditIdxDialect().AllowReverseScans = true;
             return x->Def();
         }, "CREATE INDEX IX_PLACED ON ORDERS(PLACED)  ALLOW REVERSE SCANS"},
        {"ASE and SQL Anywhere drop within the table", dbSybaseASE, [&](Side& s) { return index(s, false)->DropDef(); },
            "DROP INDEX ORDERS.IX_PLACED"},
        {"SQL Anywhere names the owner", dbSybaseASA, [&](Side& s) {
             // No owner is set on the index, and both texts still name DBA. The drop then has
             // three parts: owner, table and index.
             TIdxData* x = index(s, false);
             return x->Def() + QStringLiteral(" | ") + x->DropDef();
         }, "CREATE INDEX IX_PLACED ON DBA.ORDERS(PLACED) | DROP INDEX DBA.ORDERS.IX_PLACED"},
    });
}

TEST(DialectScripts, ConstraintsPerDialect)
{
    // Makes the key through the shared helper and then names it. An empty name is allowed and
    // gives an unnamed key, which the SQL Anywhere row relies on.
    const auto pk = [](Side& s, const QString& name) {
        TCtrData* c = s.pk(QStringLiteral("ORDERS"), {QStringLiteral("ID")});
        c->SetObjName(name);
        return c;
    };
    // The foreign key is made with a cascading delete, so a row whose expected text lacks ON
    // DELETE CASCADE shows that the dialect or the server version left it out.
    const auto fk = [](Side& s, const QString& name) {
        return s.fk(QStringLiteral("ORDERS"), name, {QStringLiteral("CUST")}, QStringLiteral("CUSTOMER"), {QStringLiteral("ID")},
            udaCascade);
    };
    check({
        {"SQL Server: a key is nonclustered unless said; schema-qualified tables", dbMSSQL, [&](Side& s) {
             // Nothing is said about clustering, and NONCLUSTERED is still written out. SQL Server
             // itself makes a primary key clustered when the statement is silent, so leaving the
             // word away would change what is created.
             TCtrData* c = pk(s, QStringLiteral("PK_ORDERS"));
             c->SetSchema(QStringLiteral("SALES"));
             TCtrData* f = fk(s, QStringLiteral("FK_CUST"));
             f->SetSchema(QStringLiteral("SALES"));
             f->SetRefSchema(QStringLiteral("CRM"));
             f->EditCtrDialect().NotForReplication = true;
             return c->Def() + QStringLiteral(" | ") + f->Def() + QStringLiteral(" | ") + c->DropDef();
         }, "ALTER TABLE SALES.ORDERS ADD CONSTRAINT PK_ORDERS PRIMARY KEY NONCLUSTERED (ID) | "
            "ALTER TABLE SALES.ORDERS ADD CONSTRAINT FK_CUST FOREIGN KEY (CUST) REFERENCES CRM.CUSTOMER (ID) ON DELETE CASCADE NOT FOR REPLICATION | "
            "ALTER TABLE SALES.ORDERS DROP CONSTRAINT PK_ORDERS"},
        {"SQL Server: a clustered unique key; a default for a column", dbMSSQL, [&](Side& s) {
             // The primary key from the helper is turned into a unique constraint by changing its
             // type; name, table and column stay. With Clustered set the statement says CLUSTERED,
             // the opposite of the row above.
             TCtrData* u = pk(s, QStringLiteral("UQ_ID"));
             u->SetctType(ctUnique);
             u->EditCtrDialect().Clustered = true;
             auto* d = new TCtrData(s.objs);
             d->SetctType(ctDefault);
             d->SetObjName(QStringLiteral("DF_QTY"));
             d->SetTblName(QStringLiteral("ORDERS"));
             // A default constraint uses the general parts in its own way: the column list holds
             // the one column it is for, and the body holds the value. The parentheses in the
             // value are part of the text and come out unchanged.
             d->Flds.Add(QStringLiteral("QTY"));
             d->SetBody(QStringLiteral("(1)"));
             s.objs->AddObj(d, true);
             return u->Def() + QStringLiteral(" | ") + d->Def();
         }, "ALTER TABLE ORDERS ADD CONSTRAINT UQ_ID UNIQUE CLUSTERED (ID) | ALTER TABLE ORDERS ADD CONSTRAINT DF_QTY DEFAULT (1) FOR QTY"},
        {"InterBase: the key's index named; an unnamed primary key dropped from the system table", dbInterBase, [&](Side& s) {
             TCtrData* c = pk(s, QStringLiteral("PK_ORDERS"));
             // The index name alone gives USING INDEX its subject; the second flag adds DESC
             // before the word INDEX.
             c->UsingIndex = QStringLiteral("IX_PK");
             c->UsingDescIndex = true;
             // This key has no name, so there is no DROP CONSTRAINT to write. The expected drop
             // deletes its row from the system table instead and finds it by table and type, which
             // is enough because a table has at most one primary key. The comment in front holds
             // the statement that would make the key again.
             TCtrData* bare = s.pk(QStringLiteral("ITEMS"), {QStringLiteral("ID")});
             return c->Def() + QStringLiteral(" | ") + bare->DropDef();
         }, "ALTER TABLE ORDERS ADD CONSTRAINT PK_ORDERS PRIMARY KEY (ID)\r\nUSING DESC INDEX IX_PK | "
            "/* drop constraint: ALTER TABLE ITEMS ADD PRIMARY KEY (ID) */\r\nDelete from Rdb$Relation_Constraints\r\n"
            "where Rdb$Relation_Name = 'ITEMS'\r\nand Rdb$Constraint_Type = 'PRIMARY KEY'"},
        {"InterBase before on-disk structure 9: no referential actions", dbInterBase, [&](Side& s) {
             // The helper still asks for the cascading delete. With structure version 8 the clause
             // has to be left out, as a server of that age would refuse the statement.
             s.objs->IBServerOptions().IBDatabaseOptions.ODSMajorVersion = 8;
             return fk(s, QStringLiteral("FK_CUST"))->Def();
         }, "ALTER TABLE ORDERS ADD CONSTRAINT FK_CUST FOREIGN KEY (CUST) REFERENCES CUSTOMER (ID)"},
        {"Oracle: a not-null constraint is a MODIFY; the referenced table in the constraint's schema", dbOracle, [&](Side& s) {
             auto* n = new TCtrData(s.objs);
             // Oracle keeps NOT NULL as a constraint that may have a name, so the name goes inside
             // the MODIFY of the column. An ADD CONSTRAINT has no form for it.
             n->SetctType(ctNotNull);
             n->SetObjName(QStringLiteral("NN_QTY"));
             n->SetTblName(QStringLiteral("ORDERS"));
             n->Flds.Add(QStringLiteral("QTY"));
             s.objs->AddObj(n, true);
             TCtrData* f = fk(s, QStringLiteral("FK_CUST"));
             // The schema is set on the constraint alone. The referenced table takes it over as
             // HR.CUSTOMER, while the first SQL Server row gives the referenced table a schema of
             // its own with SetRefSchema.
             f->SetSchema(QStringLiteral("HR"));
             return n->Def() + QStringLiteral(" | ") + f->Def();
         }, "ALTER TABLE ORDERS MODIFY (QTY CONSTRAINT NN_QTY NOT NULL) | "
            "ALTER TABLE HR.ORDERS ADD CONSTRAINT FK_CUST FOREIGN KEY (CUST) REFERENCES HR.CUSTOMER (ID) ON DELETE CASCADE"},
        {"SQL Anywhere: owner, role name, clustered key; unnamed drops by the dialect's forms", dbSybaseASA, [&](Side& s) {
             TCtrData* c = pk(s, QString());
             // The owner is set for the key but not for the foreign key, whose own table is
             // therefore written without one. RefUser qualifies just the referenced table.
             c->EditDialect().OwnUser = QStringLiteral("SHOP");
             c->EditCtrDialect().Clustered = true;
             TCtrData* f = fk(s, QString());
             // The role name takes the place of a constraint name: it is written after FOREIGN KEY
             // in the create, and the drop uses it to say which foreign key goes. The primary key
             // needs no name in its drop, as the table has one at most.
             f->EditCtrDialect().FkRoleName = QStringLiteral("CUST_ROLE");
             f->EditCtrDialect().RefUser = QStringLiteral("SHOP");
             return c->Def() + QStringLiteral(" | ") + f->Def() + QStringLiteral(" | ") + c->DropDef() + QStringLiteral(" | ")
                 + f->DropDef();
         }, "ALTER TABLE SHOP.ORDERS ADD PRIMARY KEY CLUSTERED (ID) | "
            "ALTER TABLE ORDERS ADD FOREIGN KEY CUST_ROLE (CUST) REFERENCES SHOP.CUSTOMER (ID) ON DELETE CASCADE | "
            "/* drop constraint: ALTER TABLE SHOP.ORDERS ADD PRIMARY KEY CLUSTERED (ID) */\r\nALTER TABLE SHOP.ORDERS DROP PRIMARY KEY | "
            "/* drop constraint: ALTER TABLE ORDERS ADD FOREIGN KEY CUST_ROLE (CUST) REFERENCES SHOP.CUSTOMER (ID) ON DELETE CASCADE */\r\n"
            "ALTER TABLE ORDERS DROP FOREIGN KEY CUST_ROLE"},
        {"DB2 and ASE drop by name", dbDB2, [&](Side& s) { return fk(s, QStringLiteral("FK_CUST"))->DropDef(); },
            "ALTER TABLE ORDERS DROP CONSTRAINT FK_CUST"},
    });

    // Names the server generated move to SysName; the constraint is then matched by its text
    // and dropped by that name.
    struct Named {
        TDatabaseType type;
        TConstraintType kind;
        const char* name;
        bool generated;
    };
    // The rows test the limits of each server's pattern for table orders and column cust.
    // PostgreSQL: table and pkey, or table, column and suffix, with an optional number; orders_key
    // lacks the column and other_check names another table. DB2: SQL and 15 digits. SQL Server:
    // two underscores between the parts and 8 or 16 hexadecimal digits at the end, so an ending
    // with G or one of 12 digits is an ordinary name.
    const Named names[] = {
        {dbPostgreSQL, ctPKey, "orders_pkey", true}, {dbPostgreSQL, ctFKey, "orders_cust_fkey", true},
        {dbPostgreSQL, ctCheck, "orders_check", true}, {dbPostgreSQL, ctPKey, "pk_orders", false},
        {dbDB2, ctUnique, "SQL120101123456780", true}, {dbDB2, ctUnique, "SQL_SHORT", false},
        {dbMSSQL, ctPKey, "PK__ORDERS__7C8480AE", true}, {dbMSSQL, ctPKey, "PK__ORDERS__7C8480AG", false},
        {dbMSSQL, ctFKey, "FK_ORDERS", false}, {dbPostgreSQL, ctUnique, "orders_cust_key", true},
        {dbPostgreSQL, ctUnique, "orders_key", false}, {dbPostgreSQL, ctCheck, "orders_cust_check", true},
        {dbPostgreSQL, ctCheck, "orders_check1", true}, {dbPostgreSQL, ctFKey, "orders_cust_fkey2", true},
        {dbPostgreSQL, ctCheck, "other_check", false}, {dbMSSQL, ctPKey, "PK__ORDERS__3213E83F0AD2A005", true},
        {dbMSSQL, ctUnique, "UQ__ORDERS__3213E83F0AD2", false}, {dbMSSQL, ctFKey, "FK__ORDERS__CUST__5AEE82B9", true},
    };
    for (const Named& n : names) {
        Dialect d(n.type);
        // The constraint is made for this check alone and isn't added to the side's collection, so
        // the loop deletes it itself at the end of each pass.
        auto* c = new TCtrData(d.side.objs);
        c->SetctType(n.kind);
        c->SetTblName(QStringLiteral("orders"));
        c->Flds.Add(QStringLiteral("cust"));
        c->SetObjName(QLatin1String(n.name));
        // SQL Server has a check of its own and the other dialects share one. Both report whether
        // the name was moved, and the next two checks hold the result against the state: ObjName
        // must be empty exactly when a name was recognised, so that an ordinary name is left in
        // place.
        const bool moved = n.type == dbMSSQL ? c->MSSQLCheckSysName() : c->CheckSysName();
        EXPECT_EQ(moved, n.generated) << n.name;
        EXPECT_EQ(c->ObjName().isEmpty(), n.generated) << n.name;
        if (n.generated) {
            EXPECT_EQ(c->Dialect().SysName.str().toStdString(), std::string(n.name));
            // Compares the end of the text, because the drop of an unnamed constraint can begin
            // with a comment that holds its definition, as the rows above show. The name is quoted
            // by the constraint's own rules, since some of these names need quotes in their
            // dialect.
            EXPECT_TRUE(c->DropDef().endsWith(QStringLiteral("DROP CONSTRAINT ") + c->QuoteIdent(QLatin1String(n.name))))
                << c->DropDef().toStdString();
        }
        delete c;
    }
}

TEST(DialectScripts, ViewsPerDialect)
{
    // A view with two named columns. The column list comes from Flds and not from the query, so a
    // view without them, as in the PostgreSQL row, is written without parentheses.
    const auto view = [](Side& s, const QString& schema) {
        TViwData* v = s.view(QStringLiteral("V_TOTAL"), QStringLiteral("SELECT ID, QTY FROM ORDERS"));
        v->SetSchema(schema);
        v->Flds.Add(QStringLiteral("ID"));
        v->Flds.Add(QStringLiteral("QTY"));
        return v;
    };
    check({
        {"Oracle object view", dbOracle, [&](Side& s) {
             TViwData* v = view(s, QStringLiteral("HR"));
             // Setting a type makes it an object view. The identifier columns go in their own
             // list, ObjIdentFlds, and are written before the ordinary column list.
             v->OfType = QStringLiteral("ORDER_T");
             v->ObjIdentFlds << QStringLiteral("ID");
             return v->Def() + QStringLiteral(" | ") + v->DropDef();
         }, "CREATE OR REPLACE VIEW HR.V_TOTAL OF ORDER_T\r\n   WITH OBJECT IDENTIFIER(ID)(\r\nID,\r\nQTY)\r\n   AS \r\n"
            "SELECT ID, QTY FROM ORDERS | DROP VIEW HR.V_TOTAL"},
        {"SQL Server options", dbMSSQL, [&](Side& s) {
             TViwData* v = view(s, QStringLiteral("SALES"));
             // The two options share one WITH, separated by a comma. The clause stands between the
             // column list and AS.
             v->WithSchemaBinding = true;
             v->WithViewMetadata = true;
             return v->Def();
         }, "CREATE VIEW SALES.V_TOTAL(\r\nID,\r\nQTY)\r\n  WITH SCHEMABINDING, VIEW_METADATA\r\n AS \r\nSELECT ID, QTY FROM ORDERS"},
        {"DB2 with its schema", dbDB2, [&](Side& s) { return view(s, QStringLiteral("APP"))->Def(); },
            "CREATE VIEW APP.V_TOTAL(\r\nID,\r\nQTY)\r\n AS \r\nSELECT ID, QTY FROM ORDERS"},
        {"PostgreSQL", dbPostgreSQL, [&](Side& s) {
             TViwData* v = s.view(QStringLiteral("v"), QStringLiteral("SELECT 1"));
             return v->Def();
         }, "CREATE VIEW v\r\n AS \r\nSELECT 1"},
    });

    // DB2: each view is created in its own schema, set only when the script stands in another.
    Dialect m(dbDB2), t(dbDB2);
    // The master gets three views, two in schema APP and one in RPT, and the target stays empty,
    // so the run has to create the three. Different schemas are needed for the script to have to
    // switch at all.
    view(m.side, QStringLiteral("APP"));
    TViwData* b = m.side.view(QStringLiteral("V_B"), QStringLiteral("SELECT 1 FROM SYSIBM.SYSDUMMY1"));
    b->SetSchema(QStringLiteral("APP"));
    TViwData* c = m.side.view(QStringLiteral("V_C"), QStringLiteral("SELECT 2 FROM SYSIBM.SYSDUMMY1"));
    c->SetSchema(QStringLiteral("RPT"));
    CompareRun run;
    run.comparer.SetDatabaseType(dbDB2);
    run.comparer.SetCompareObjects(coBit(coView));
    run.exec.SetDatabaseType(dbDB2);
    run(m.side, t.side);
    // Follows the schema a session would stand in while it executes the list from top to bottom.
    // It starts empty, so the first view already needs a SET in front of it.
    QString current;
    int sets = 0;
    int views = 0;
    for (const TStatement* st : run.exec.StatSeq) {
        // The schema switch is a statement in the list like the others, known by its object type,
        // with the schema as its object name. Setting the schema that is already current counts as
        // a failure, as does an SQL text that names another schema than the entry.
        if (st->ObjType == dboSchema) {
            EXPECT_NE(st->ObjName, current) << "the schema is set again while current";
            EXPECT_EQ(st->SQL(), QStringLiteral("SET CURRENT SCHEMA = ") + st->ObjName);
            current = st->ObjName;
            ++sets;
        } else if (st->ObjType == dboView && st->Operation == odbCreate) {
            // The schema is looked up in the master by the view's name, so the check doesn't
            // depend on the order in which the views are created.
            EXPECT_EQ(current, m.side.objs->FindView(st->ObjName)->Schema()) << st->ObjName.toStdString();
            ++views;
        }
    }
    EXPECT_EQ(views, 3);
    // Two switches are the least that APP and RPT need. A third is allowed, because the order APP,
    // RPT, APP would need it and this test does not fix the order.
    EXPECT_GE(sets, 2);
}

namespace {

/// The steps of an InterBase column change, a comment as "-- " and its text.
std::vector<std::string> ibSteps(const TFldData* mf, const TFldData* tf, const TIBServerOptions& o)
{
    std::vector<std::string> out;
    // A step's warning is added in square brackets after its text, and steps without one are left
    // bare. The expected lists below thus check statement, comment mark and warning in one string.
    for (const TFldData::TAlterStep& s : TFldData::InterBaseAlterSteps(mf, tf, o))
        out.push_back((s.Comment ? QStringLiteral("-- ") + s.Text : s.Text).toStdString()
            + (s.Warning.isEmpty() ? std::string() : " [" + s.Warning.toStdString() + "]"));
    return out;
}

} // namespace

// The same change on each server generation: ALTER COLUMN ... TYPE from InterBase 6, SET/DROP
// DEFAULT from Firebird 2.0, SET/DROP NOT NULL from Firebird 3; what a server lacks goes
// through its system tables (RDB$RELATION_FIELDS, RDB$FIELDS) and, for a default, a temporary
// domain whose compiled default the column takes.
TEST(DialectScripts, InterBaseColumnChangesPerServerVersion)
{
    // The condition that picks one column's row in the system table. It begins with a line break,
    // as the statements it is joined to put their WHERE on a new line.
    const std::string where = "\r\n WHERE RDB$RELATION_NAME = 'T' AND RDB$FIELD_NAME = 'B'";
    const std::string setNull = "UPDATE RDB$RELATION_FIELDS SET RDB$NULL_FLAG = 1" + where
        + " [DataType conversion: Nullable difference /T(B)/]";
    // The three statements depend on their order. The domain has to exist when the UPDATE reads
    // its default from RDB$FIELDS, and it is dropped last so that the helper name does not stay in
    // the database. Both the source text and the compiled value are copied, because the server
    // works with the compiled one and shows the source.
    const std::string viaDomain[] = {"CREATE DOMAIN IBCXXX AS VARCHAR(40) DEFAULT 'x'",
        "UPDATE RDB$RELATION_FIELDS SET\r\n RDB$DEFAULT_SOURCE = (SELECT RDB$DEFAULT_SOURCE FROM RDB$FIELDS WHERE RDB$FIELD_NAME = 'IBCXXX'),"
        "\r\n RDB$DEFAULT_VALUE = (SELECT RDB$DEFAULT_VALUE FROM RDB$FIELDS WHERE RDB$FIELD_NAME = 'IBCXXX')"
            + where + " [DataType conversion: DEFAULT difference /T(B)/]",
        "DROP DOMAIN IBCXXX"};
    struct Case {
        TIBSQLServerVersionType version;
        std::vector<std::string> change;   ///< VARCHAR(10) NULL -> VARCHAR(40) NOT NULL DEFAULT 'x'
        std::vector<std::string> loosen;   ///< VARCHAR(40) NOT NULL DEFAULT 'x' -> the same NULL without default
    };
    // The default is kept in two columns, its source and its compiled form, so both have to be
    // cleared together.
    const std::vector<std::string> dropDefaultByTable = {
        "UPDATE RDB$RELATION_FIELDS SET RDB$DEFAULT_SOURCE = NULL, RDB$DEFAULT_VALUE = NULL" + where
            + " [DataType conversion: DEFAULT difference /T(B)/]"};
    // Clearing the flag is not enough: the NOT NULL constraint has a row of its own in
    // RDB$RELATION_CONSTRAINTS, which is deleted as well. It is found through
    // RDB$CHECK_CONSTRAINTS, where the trigger-name column holds the column's name for a
    // constraint of this type.
    const std::vector<std::string> dropNotNullByTable = {"-- Alter Field (Null / Not Null)...",
        "UPDATE RDB$RELATION_FIELDS SET RDB$NULL_FLAG = NULL" + where + " [DataType conversion: Nullable difference /T(B)/]",
        "DELETE FROM RDB$RELATION_CONSTRAINTS\r\n WHERE RDB$CONSTRAINT_TYPE = 'NOT NULL' AND RDB$RELATION_NAME = 'T'\r\n"
        " AND RDB$CONSTRAINT_NAME IN (SELECT RDB$CONSTRAINT_NAME FROM RDB$CHECK_CONSTRAINTS WHERE RDB$TRIGGER_NAME = 'B')"};
    // Puts several lists of steps one after the other, so that the parts shared by the older
    // servers are written once and each version's list still shows its order.
    auto join = [](std::initializer_list<std::vector<std::string>> parts) {
        std::vector<std::string> all;
        for (const auto& p : parts)
            all.insert(all.end(), p.begin(), p.end());
        return all;
    };
    // From row to row more of the change moves to the system tables: nothing on Firebird 3, NOT
    // NULL on 2.5, the default too on 1.5, and on InterBase 5 the type as well. There the byte
    // length is computed by the server as characters times bytes per character: 40 characters of a
    // four-byte set make 160. The COALESCE takes 1 when no character set is found.
    const std::vector<Case> cases = {
        {st_Firebird_30,
            {"ALTER TABLE T ALTER COLUMN B TYPE VARCHAR(40) [Modify column: T(B)/]",
                "ALTER TABLE T ALTER COLUMN B SET DEFAULT 'x' [Modify column: T(B)/]",
                "ALTER TABLE T ALTER COLUMN B SET NOT NULL [Modify column: T(B)/]"},
            {"ALTER TABLE T ALTER COLUMN B DROP DEFAULT [Modify column: T(B)/]",
                "ALTER TABLE T ALTER COLUMN B DROP NOT NULL [Modify column: T(B)/]"}},
        {st_Firebird_25,
            {"ALTER TABLE T ALTER COLUMN B TYPE VARCHAR(40) [Modify column: T(B)/]",
                "ALTER TABLE T ALTER COLUMN B SET DEFAULT 'x' [Modify column: T(B)/]", "-- Alter Field (Null / Not Null)...",
                setNull},
            join({{"ALTER TABLE T ALTER COLUMN B DROP DEFAULT [Modify column: T(B)/]"}, dropNotNullByTable})},
        {st_FireBird_15,
            join({{"ALTER TABLE T ALTER COLUMN B TYPE VARCHAR(40) [Modify column: T(B)/]"},
                {viaDomain[0], viaDomain[1], viaDomain[2]}, {"-- Alter Field (Null / Not Null)...", setNull}}),
            join({dropDefaultByTable, dropNotNullByTable})},
        {st_InterBase_5x,
            join({{"-- DataType conversion: T(B) VARCHAR(10) -> VARCHAR(40)",
                      "UPDATE RDB$FIELDS SET RDB$FIELD_TYPE = 37, RDB$CHARACTER_LENGTH = 40, RDB$FIELD_LENGTH = 40 * COALESCE("
                      "(SELECT RDB$BYTES_PER_CHARACTER FROM RDB$CHARACTER_SETS c WHERE c.RDB$CHARACTER_SET_ID = RDB$FIELDS.RDB$CHARACTER_SET_ID), 1)"
                      "\r\n WHERE RDB$FIELD_NAME = (SELECT RDB$FIELD_SOURCE FROM RDB$RELATION_FIELDS"
                          + where + ") [DataType conversion: field LENGTH change /T(B)/]"},
                {viaDomain[0], viaDomain[1], viaDomain[2]}, {"-- Alter Field (Null / Not Null)...", setNull}}),
            join({dropDefaultByTable, dropNotNullByTable})},
    };
    for (const Case& c : cases) {
        Dialect m(dbInterBase), t(dbInterBase);
        // The version is passed in these options and not set on the two sides, so the same kind of
        // columns can be asked about for each server.
        TIBServerOptions o;
        o.SQLServerVersion = c.version;
        TFldData* mf = m.side.col(m.side.table(QStringLiteral("T")), QStringLiteral("B"), iftVarChar, 40, true, QStringLiteral("'x'"));
        TFldData* tf = t.side.col(t.side.table(QStringLiteral("T")), QStringLiteral("B"), iftVarChar, 10, false);
        EXPECT_EQ(ibSteps(mf, tf, o), c.change) << int(c.version);
        // This column has to stand in a second table, as the master's T already has its B. Its
        // OwnName is then set to T, so that the statements name the same table as the expected
        // lists.
        TFldData* loose = m.side.col(m.side.table(QStringLiteral("T2")), QStringLiteral("B"), iftVarChar, 40, false);
        loose->OwnName = QStringLiteral("T");
        // The roles change here: the column that was the master above, NOT NULL and with a
        // default, is now the target, and the loose one says what is wanted. Type and length
        // agree, so just the default and the nullability are to be removed.
        EXPECT_EQ(ibSteps(loose, mf, o), c.loosen) << int(c.version);
    }
}

// A change the server refuses or that would lose values is a comment with the statement; with
// conversions allowed the lossy one is written. A computed column is dropped and added again; a
// domain swap before Firebird 2.1 goes through a temporary column.
TEST(DialectScripts, InterBaseTypeChangesRefusedLossyComputedAndDomains)
{
    TIBServerOptions fb3;
    fb3.SQLServerVersion = st_Firebird_30;
    Dialect m(dbInterBase), t(dbInterBase);
    TTblData* mt = m.side.table(QStringLiteral("T"));
    TTblData* tt = t.side.table(QStringLiteral("T"));
    // Adds a column of the same name to both tables. The from type goes to the target and the to
    // type to the master, while the returned pair has the master first, in the order ibSteps takes
    // its arguments.
    auto pair = [&](const QString& name, TDBFieldType from, int fromLen, TDBFieldType to, int toLen) {
        m.side.col(mt, name, to, toLen);
        t.side.col(tt, name, from, fromLen);
        return std::make_pair(mt->FindField(name), tt->FindField(name));
    };
    // 20 characters do not fit into 5, so the change could cut values off. The statement is still
    // shown inside the comment, where whoever runs the script can see what was held back.
    auto shorter = pair(QStringLiteral("S"), iftVarChar, 20, iftVarChar, 5);
    EXPECT_EQ(ibSteps(shorter.first, shorter.second, fb3),
        std::vector<std::string>{"-- String-length truncation not supported:\r\nALTER TABLE T ALTER COLUMN S TYPE VARCHAR(5)"});
    auto toBlob = pair(QStringLiteral("L"), iftVarChar, 20, iftBlob, 0);
    EXPECT_EQ(ibSteps(toBlob.first, toBlob.second, fb3),
        std::vector<std::string>{"-- BLOB-datatype conversion not supported:\r\nALTER TABLE T ALTER COLUMN L TYPE BLOB"});
    auto toDate = pair(QStringLiteral("D"), iftInteger, 0, iftDate, 0);
    EXPECT_EQ(ibSteps(toDate.first, toDate.second, fb3),
        std::vector<std::string>{"-- DataType conversion not supported: \r\nALTER TABLE T ALTER COLUMN D TYPE DATE"});
    // Unlike the integer above, a time stamp can be turned into a date, at the price of its time
    // of day. That makes it a lossy change and not an impossible one, which is why its comment has
    // the WARNING form and why the option below releases it.
    auto toDay = pair(QStringLiteral("W"), iftTimeStamp, 0, iftDate, 0);
    EXPECT_EQ(ibSteps(toDay.first, toDay.second, fb3),
        std::vector<std::string>{"-- WARNING:\r\nCannot perform safe conversion of T(W) from TIMESTAMP to DATE\r\n"
                                 "ALTER TABLE T ALTER COLUMN W TYPE DATE"});
    // The option stays on for the later checks that use fb3, those for the computed column and the
    // domain included. The pair W is asked again at once: the same statement now comes out as a
    // real step.
    fb3.IBCompareOptions.AllowDataTypeConversion = true;
    EXPECT_EQ(ibSteps(toDay.first, toDay.second, fb3),
        std::vector<std::string>{"ALTER TABLE T ALTER COLUMN W TYPE DATE [Modify column: T(W)/]"});

    TFldData* mc = m.side.col(mt, QStringLiteral("C"), iftInteger);
    // Both columns are computed and differ in their expression alone. The stored type would not
    // show this, so the bodies have to be compared. Dropping the column loses no values, as they
    // are computed.
    mc->SetBody(QStringLiteral("(A + 2)"));
    TFldData* tc = t.side.col(tt, QStringLiteral("C"), iftInteger);
    tc->SetBody(QStringLiteral("(A + 1)"));
    EXPECT_EQ(ibSteps(mc, tc, fb3), (std::vector<std::string>{"-- Alter Field (Computed)...", "ALTER TABLE T DROP C",
                                        "ALTER TABLE T ADD C COMPUTED BY (A + 2)"}));

    // The domain is defined in the master with the same base type as the target's column. The
    // difference is thus the domain itself and not the type behind it.
    add<TDmnData>(m.side, QStringLiteral("D_QTY"))->fData()->FieldType = iftInteger;
    TFldData* md = m.side.col(mt, QStringLiteral("Q"), iftDomain);
    md->EditFldDialect().DomainName = QStringLiteral("D_QTY");
    TFldData* td = t.side.col(tt, QStringLiteral("Q"), iftInteger);
    EXPECT_EQ(ibSteps(md, td, fb3),
        std::vector<std::string>{"ALTER TABLE T ALTER COLUMN Q TYPE D_QTY [SimpleType > Domain conversion]"});
    TIBServerOptions fb15;
    fb15.SQLServerVersion = st_FireBird_15;
    // The order keeps the values: the temporary column is added with the domain, filled from the
    // old one, and only then is the old one dropped and the new one given its name. Dropping Q
    // before the UPDATE would lose its contents.
    EXPECT_EQ(ibSteps(md, td, fb15),
        (std::vector<std::string>{"ALTER TABLE T ADD IBCTEMP D_QTY [SimpleType > Domain conversion]",
            "UPDATE T SET IBCTEMP = Q", "ALTER TABLE T DROP Q", "ALTER TABLE T ALTER COLUMN IBCTEMP TO Q"}));
    TIBServerOptions ib5;
    ib5.SQLServerVersion = st_InterBase_5x;
    // This server can neither change a column's type nor rename a column by ALTER TABLE, so the
    // way through a temporary column is closed and the statement is left as a comment.
    EXPECT_EQ(ibSteps(md, td, ib5),
        std::vector<std::string>{"-- DataType conversion not supported: \r\nALTER TABLE T ALTER COLUMN Q TYPE D_QTY"});
}

// Column order: InterBase 6 and every Firebird take ALTER COLUMN ... POSITION, InterBase 4 and 5
// the field position of RDB$RELATION_FIELDS; with the option off nothing is written.
TEST(DialectScripts, InterBaseFieldPositions)
{
    struct Case {
        TIBSQLServerVersionType version;
        bool option;
        std::vector<std::string> expected;
    };
    // The master has the columns as A, B and the target as B, A, so both need a new position.
    // Positions count from 1 in both forms. The InterBase 5 update takes two script lines per
    // column, and the semicolon is part of the text because these are finished script lines.
    const std::vector<Case> cases = {
        {st_Firebird_30, true, {"ALTER TABLE T ALTER COLUMN A POSITION 1;", "ALTER TABLE T ALTER COLUMN B POSITION 2;"}},
        {st_InterBase_6x, true, {"ALTER TABLE T ALTER COLUMN A POSITION 1;", "ALTER TABLE T ALTER COLUMN B POSITION 2;"}},
        {st_InterBase_5x, true,
            {"UPDATE RDB$RELATION_FIELDS SET RDB$FIELD_POSITION = 1", " WHERE RDB$RELATION_NAME = 'T' AND RDB$FIELD_NAME = 'A';",
                "UPDATE RDB$RELATION_FIELDS SET RDB$FIELD_POSITION = 2", " WHERE RDB$RELATION_NAME = 'T' AND RDB$FIELD_NAME = 'B';"}},
        {st_Firebird_30, false, {}},
    };
    for (const Case& c : cases) {
        Side m, t;
        // Both sides get the same version, so the column order is the one difference between them.
        for (Side* s : {&m, &t}) {
            s->objs->SetDatabaseType(dbInterBase);
            s->objs->IBServerOptions().SQLServerVersion = c.version;
        }
        TTblData* mt = m.table(QStringLiteral("T"));
        m.col(mt, QStringLiteral("A"), iftInteger);
        m.col(mt, QStringLiteral("B"), iftInteger);
        TTblData* tt = t.table(QStringLiteral("T"));
        t.col(tt, QStringLiteral("B"), iftInteger);
        t.col(tt, QStringLiteral("A"), iftInteger);
        CompareRun run;
        run.comparer.SetDatabaseType(dbInterBase);
        run.exec.SetDatabaseType(dbInterBase);
        run.comparer.IBServerOptions().IBCompareOptions.UpdateFieldPosition = c.option;
        std::vector<std::string> got;
        // Keeps the lines that set a position. The second line of the InterBase 5 update holds
        // just the WHERE, without the word POSITION, so the test for RDB$ is needed to keep it.
        // With the option off nothing may pass this filter.
        for (const QString& l : run(m, t))
            if (l.contains(QLatin1String("POSITION")) || l.contains(QLatin1String("RDB$")))
                got.push_back(l.toStdString());
        EXPECT_EQ(got, c.expected) << int(c.version);
    }
}

namespace {

/// A column of table T (so that Def is the column's full definition).
TFldData* tableColumn(Side& s, const QString& name, TDBFieldType type, int length = 0, bool notNull = false)
{
    // Uses the first table of the side when there is one and makes T otherwise, so several calls
    // for the same side put their columns into one table.
    TTblData* t = s.objs->Tbl.Count() ? static_cast<TTblData*>(s.objs->Tbl.Objects(0)) : s.table(QStringLiteral("T"));
    return s.col(t, name, type, length, notNull);
}

// Sets the four identity values and returns the same field, so the call can be chained with Def. A
// seed and increment of 0 mean that none is given: SQL Server then writes plain IDENTITY, while
// 100 and 10 give IDENTITY(100, 10). The letter D stands for BY DEFAULT and A for ALWAYS, which
// the dialects with a GENERATED clause write out.
TFldData* identity(TFldData* f, int seed, int increment, QChar generated = QLatin1Char('D'))
{
    f->EditFldDialect().Identity = true;
    f->EditFldDialect().IdentitySeed = seed;
    f->EditFldDialect().IdentityIncrement = increment;
    f->EditFldDialect().Generated = generated;
    return f;
}

} // namespace

// Column definitions as each dialect's CREATE TABLE grammar gives them: identity columns,
// Oracle's interval and time-stamp types, DB2's FOR BIT DATA and sized large objects, SQL
// Server's ROWGUIDCOL.
TEST(DialectScripts, IdentityAndFinerTypesPerDialect)
{
    // Most rows pass no not-null flag and still expect NOT NULL, since the identity brings it
    // along. ASE and Firebird 3 are the exceptions and write no null clause at all. SQL Anywhere
    // is given seed 5 and increment 1 but writes neither.
    check({
        {"SQL Server identity with seed and increment", dbMSSQL,
            [](Side& s) { return identity(tableColumn(s, QStringLiteral("ID"), iftInteger), 100, 10)->Def(); },
            "ID INTEGER IDENTITY(100, 10) NOT NULL"},
        {"SQL Server identity without them", dbMSSQL,
            [](Side& s) { return identity(tableColumn(s, QStringLiteral("ID"), iftBigInt), 0, 0)->Def(); },
            "ID BIGINT IDENTITY NOT NULL"},
        {"ASE identity: no NULL clause", dbSybaseASE,
            [](Side& s) {
                TFldData* f = tableColumn(s, QStringLiteral("ID"), iftNumeric);
                f->Precision = 10;
                return identity(f, 0, 0)->Def();
            },
            "ID NUMERIC(10) IDENTITY"},
        {"SQL Anywhere identity", dbSybaseASA,
            [](Side& s) { return identity(tableColumn(s, QStringLiteral("ID"), iftInteger), 5, 1)->Def(); },
            "ID INTEGER IDENTITY NOT NULL"},
        {"PostgreSQL generated always", dbPostgreSQL,
            [](Side& s) { return identity(tableColumn(s, QStringLiteral("id"), iftInteger), 0, 0, QLatin1Char('A'))->Def(); },
            "id INTEGER GENERATED ALWAYS AS IDENTITY NOT NULL"},
        {"Oracle identity with start and step", dbOracle,
            [](Side& s) { return identity(tableColumn(s, QStringLiteral("ID"), iftNumber), 1, 2)->Def(); },
            "ID NUMBER GENERATED BY DEFAULT AS IDENTITY (START WITH 1 INCREMENT BY 2) NOT NULL"},
        {"DB2 identity", dbDB2,
            [](Side& s) { return identity(tableColumn(s, QStringLiteral("ID"), iftInteger), 1, 1, QLatin1Char('A'))->Def(); },
            "ID INTEGER GENERATED ALWAYS AS IDENTITY (START WITH 1 INCREMENT BY 1) NOT NULL"},
        {"Firebird 3 identity takes a start value only", dbInterBase,
            [](Side& s) {
                // The increment of 5 is passed and has to disappear: the clause keeps START WITH
                // 10 alone. The version is set before the definition is built, as it decides
                // between this form and the plain column of the next row.
                s.objs->IBServerOptions().SQLServerVersion = st_Firebird_30;
                return identity(tableColumn(s, QStringLiteral("ID"), iftInteger), 10, 5)->Def();
            },
            "ID INTEGER GENERATED BY DEFAULT AS IDENTITY (START WITH 10)"},
        {"Firebird 2.5 has none: a plain column", dbInterBase,
            [](Side& s) {
                s.objs->IBServerOptions().SQLServerVersion = st_Firebird_25;
                // The not-null flag is passed here, unlike in the rows above. Without the identity
                // clause nothing else would give the plain column its NOT NULL.
                return identity(tableColumn(s, QStringLiteral("ID"), iftInteger, 0, true), 10, 5)->Def();
            },
            "ID INTEGER NOT NULL"},
        {"Oracle INTERVAL YEAR TO MONTH with its precision", dbOracle,
            [](Side& s) {
                TFldData* f = tableColumn(s, QStringLiteral("P"), iftIntervalYM);
                f->Precision = 3;
                return f->Def();
            },
            "P INTERVAL YEAR(3) TO MONTH"},
        {"Oracle INTERVAL DAY TO SECOND with both precisions", dbOracle,
            [](Side& s) {
                TFldData* f = tableColumn(s, QStringLiteral("P"), iftIntervalDS);
                // Precision and scale are used for two separate digit counts: 2 for the days and 6
                // for the fraction of the seconds. The year interval above has just the first.
                f->Precision = 2;
                f->Scale = 6;
                return f->Def();
            },
            "P INTERVAL DAY(2) TO SECOND(6)"},
        {"Oracle TIMESTAMP WITH LOCAL TIME ZONE", dbOracle,
            [](Side& s) {
                TFldData* f = tableColumn(s, QStringLiteral("W"), iftTimeStamp);
                // The precision counts the digits of the seconds' fraction and stands directly
                // after TIMESTAMP, before the time zone words.
                f->Precision = 3;
                f->EditFldDialect().WithLocalTimeZone = true;
                return f->Def();
            },
            "W TIMESTAMP(3) WITH LOCAL TIME ZONE"},
        {"DB2 FOR BIT DATA", dbDB2,
            [](Side& s) {
                TFldData* f = tableColumn(s, QStringLiteral("K"), iftChar, 16, true);
                // The marker belongs to the type, so it has to be written before NOT NULL.
                f->EditFldDialect().ForBitData = true;
                return f->Def();
            },
            "K CHAR(16) FOR BIT DATA NOT NULL"},
        {"DB2 sized BLOB", dbDB2, [](Side& s) { return tableColumn(s, QStringLiteral("B"), iftBlob, 1048576)->Def(); },
            "B BLOB(1048576)"},
        {"SQL Server ROWGUIDCOL", dbMSSQL,
            [](Side& s) {
                TFldData* f = tableColumn(s, QStringLiteral("G"), iftUniqueIdentifier, 0, true);
                // The column carries the row marker, a default and NOT NULL together, so the row
                // fixes their order: ROWGUIDCOL right after the type, then the default, then the
                // null clause.
                f->FDefValue = QStringLiteral("NEWID()");
                f->EditFldDialect().RowGuidCol = true;
                return f->Def();
            },
            "G UNIQUEIDENTIFIER ROWGUIDCOL DEFAULT NEWID() NOT NULL"},
    });
}

// Column changes SQL Server refuses stay in the script as comments; ROWGUIDCOL comes and goes by
// ALTER COLUMN; PostgreSQL adds and drops an identity on a column.
TEST(DialectScripts, ConversionsRowGuidAndIdentityChanges)
{
    struct Case {
        const char* name;
        TDatabaseType type;
        // Receives the two columns after they were made as nullable integers, and changes what the
        // row is about. What it leaves alone stays equal on both sides and causes no statement.
        std::function<void(TFldData* master, TFldData* target)> setUp;
        std::vector<std::string> expected;
    };
    // On SQL Server a refused change keeps its whole statement inside the comment, with the two
    // types named before it. The statements end with NULL because ALTER COLUMN restates the
    // nullability, and leaving it away could change it.
    const std::vector<Case> cases = {
        {"int to date is not allowed", dbMSSQL,
            [](TFldData* m, TFldData* t) {
                m->FieldType = iftDate;
                t->FieldType = iftInteger;
            },
            {"/* Datatype conversion is not allowed: INTEGER -> DATE\r\nALTER TABLE T ALTER COLUMN C DATE NULL */"}},
        {"int to bigint is", dbMSSQL,
            [](TFldData* m, TFldData* t) {
                m->FieldType = iftBigInt;
                t->FieldType = iftInteger;
            },
            {"ALTER TABLE T ALTER COLUMN C BIGINT NULL"}},
        {"text only to the types that replace it", dbMSSQL,
            [](TFldData* m, TFldData* t) {
                m->FieldType = iftInteger;
                t->FieldType = iftText;
            },
            {"/* Datatype conversion is not allowed: TEXT -> INTEGER\r\nALTER TABLE T ALTER COLUMN C INTEGER NULL */"}},
        {"uniqueidentifier to char", dbMSSQL,
            [](TFldData* m, TFldData* t) {
                m->FieldType = iftChar;
                // 36 is the length of a uniqueidentifier written as text: 32 hexadecimal digits
                // and 4 hyphens. A shorter column could not take the value.
                m->CharLength = 36;
                t->FieldType = iftUniqueIdentifier;
            },
            {"ALTER TABLE T ALTER COLUMN C CHAR(36) NULL"}},
        {"ROWGUIDCOL added", dbMSSQL,
            [](TFldData* m, TFldData* t) {
                // Both types are made equal, so the flag is the one difference and no type
                // statement may come with it. The reverse row below sets the flag on the target
                // instead.
                m->FieldType = t->FieldType = iftUniqueIdentifier;
                m->EditFldDialect().RowGuidCol = true;
            },
            {"ALTER TABLE T ALTER COLUMN C ADD ROWGUIDCOL"}},
        {"ROWGUIDCOL dropped", dbMSSQL,
            [](TFldData* m, TFldData* t) {
                m->FieldType = t->FieldType = iftUniqueIdentifier;
                t->EditFldDialect().RowGuidCol = true;
            },
            {"ALTER TABLE T ALTER COLUMN C DROP ROWGUIDCOL"}},
        {"PostgreSQL identity added to a nullable column", dbPostgreSQL,
            [](TFldData* m, TFldData* t) {
                m->FieldType = t->FieldType = iftInteger;
                // PostgreSQL accepts an identity only on a column that is NOT NULL. The target is
                // nullable, so SET NOT NULL has to come first; the other way round the second
                // statement would fail.
                identity(m, 10, 5);
            },
            {"ALTER TABLE t ALTER COLUMN c SET NOT NULL",
                "ALTER TABLE t ALTER COLUMN c ADD GENERATED BY DEFAULT AS IDENTITY (START WITH 10 INCREMENT BY 5)"}},
        {"PostgreSQL identity dropped", dbPostgreSQL,
            [](TFldData* m, TFldData* t) {
                m->FieldType = t->FieldType = iftInteger;
                // Both columns are made NOT NULL, so the nullability does not add a statement of
                // its own and the drop of the identity stands alone.
                m->Nullable = t->Nullable = false;
                identity(t, 0, 0);
            },
            {"ALTER TABLE t ALTER COLUMN c DROP IDENTITY"}},
    };
    for (const Case& c : cases) {
        Dialect m(c.type), t(c.type);
        // PostgreSQL folds unquoted names to lower case: its names are written so.
        const bool pg = c.type == dbPostgreSQL;
        TTblData* mt = m.side.table(pg ? QStringLiteral("t") : QStringLiteral("T"));
        // The target's table and column take their names from the master's, so the two are certain
        // to match. The row's setUp must run after both columns exist and before the texts are
        // asked for.
        TTblData* tt = t.side.table(mt->ObjName());
        TFldData* mf = m.side.col(mt, pg ? QStringLiteral("c") : QStringLiteral("C"), iftInteger);
        TFldData* tf = t.side.col(tt, mf->ObjName(), iftInteger);
        c.setUp(mf, tf);
        std::vector<std::string> got;
        for (const QString& s : TFldData::AlterColumnTexts(mf, tf, c.type))
            got.push_back(s.toStdString());
        EXPECT_EQ(got, c.expected) << c.name;
    }
}

// Schemas and publications as each dialect writes them.
TEST(DialectScripts, SchemasAndPublications)
{
    // The owner is a parameter because the SQL Server text depends on it: it is written when it
    // differs from the schema's name and left out when it is the same. The rows for DB2, Oracle
    // and PostgreSQL pass an empty owner.
    auto schema = [](Side& s, const QString& owner) {
        auto* sch = add<TSchData>(s, QStringLiteral("SALES"));
        sch->OwnName = owner;
        return sch;
    };
    check({
        {"SQL Server: the owner by AUTHORIZATION", dbMSSQL, [&](Side& s) { return schema(s, QStringLiteral("ANNA"))->Def(); },
            "CREATE SCHEMA SALES AUTHORIZATION ANNA"},
        {"SQL Server: no AUTHORIZATION when the owner is the schema", dbMSSQL,
            [&](Side& s) { return schema(s, QStringLiteral("SALES"))->Def(); }, "CREATE SCHEMA SALES"},
        {"DB2 drops a schema with RESTRICT", dbDB2, [&](Side& s) { return schema(s, QString())->DropDef(); },
            "DROP SCHEMA SALES RESTRICT"},
        {"Oracle: a schema is a user without a password", dbOracle, [&](Side& s) { return schema(s, QString())->Def(); },
            "CREATE USER SALES NO AUTHENTICATION"},
        {"Oracle: DROP USER without CASCADE", dbOracle, [&](Side& s) { return schema(s, QString())->DropDef(); },
            "DROP USER SALES"},
        {"PostgreSQL", dbPostgreSQL, [&](Side& s) { return schema(s, QString())->DropDef(); }, "DROP SCHEMA \"SALES\""},
        {"SQL Anywhere publication: owner, articles one a line", dbSybaseASA,
            [](Side& s) {
                auto* p = add<TPblData>(s, QStringLiteral("PUB"));
                p->EditDialect().OwnUser = QStringLiteral("DBA");
                // ORDERS is added first and CUSTOMER second, but the expected text lists CUSTOMER
                // first, so the articles are written by name and not in the order they were added.
                // An article without columns of its own gets no parentheses, and its condition and
                // SUBSCRIBE BY follow the table name.
                TPblArtData* a = p->AddArticle(QStringLiteral("ORDERS"));
                a->OwnUser = QStringLiteral("DBA");
                a->WhereClause = QStringLiteral("REGION = 'N'");
                a->SubscribeBy = QStringLiteral("REP");
                TPblArtData* b = p->AddArticle(QStringLiteral("CUSTOMER"));
                b->OwnUser = QStringLiteral("DBA");
                b->Flds = QStringList{QStringLiteral("ID"), QStringLiteral("NAME")};
                return p->Def() + QStringLiteral(" | ") + p->DropDef();
            },
            "CREATE PUBLICATION DBA.PUB (\r\n    TABLE DBA.CUSTOMER(ID, NAME), \r\n    TABLE DBA.ORDERS WHERE REGION = 'N' "
            "SUBSCRIBE BY REP\r\n) | DROP PUBLICATION DBA.PUB"},
    });
}

// SQL Server with its column-position option rebuilds a table whose column order differs: a
// copy in the master's order takes the rows (identity values kept), replaces the table only
// when it holds every row, and the keys and the foreign keys that reference it are made again.
// Without the option, or when only added columns follow at the end, nothing is rebuilt.
TEST(DialectScripts, SqlServerColumnOrderRebuild)
{
    // Builds the same small database for both sides, with one difference: the master has A before
    // B and the target B before A. Everything else, including the key, the referencing table and
    // the grant, is equal, so each statement about those can come only from the rebuild.
    auto build = [](Side& s, bool master) {
        s.objs->SetDatabaseType(dbMSSQL);
        TTblData* t = s.table(QStringLiteral("T"));
        TFldData* id = s.col(t, QStringLiteral("ID"), iftInteger, 0, true);
        // The identity makes the copy need SET IDENTITY_INSERT. Without it SQL Server refuses
        // explicit values for that column, and the rows could not keep their numbers.
        id->EditFldDialect().Identity = true;
        if (master) {
            s.col(t, QStringLiteral("A"), iftInteger);
            s.col(t, QStringLiteral("B"), iftVarChar, 10);
        } else {
            s.col(t, QStringLiteral("B"), iftVarChar, 10);
            s.col(t, QStringLiteral("A"), iftInteger);
        }
        s.pk(QStringLiteral("T"), {QStringLiteral("ID")})->SetObjName(QStringLiteral("PK_T"));
        TTblData* r = s.table(QStringLiteral("R"));
        s.col(r, QStringLiteral("TID"), iftInteger);
        // Table R is not rebuilt itself. Its foreign key points at T, and SQL Server refuses to
        // drop a table that is still referenced, so the key has to go before and come back after.
        s.fk(QStringLiteral("R"), QStringLiteral("FK_R_T"), {QStringLiteral("TID")}, QStringLiteral("T"), {QStringLiteral("ID")});
        auto* g = new TGntData(s.objs);
        g->SetObjName(QStringLiteral("U.T"));
        g->GntObjName = QStringLiteral("T");
        g->User = QStringLiteral("U");
        // Each privilege is one bit, so the set with just SELECT is 1 shifted by its enumerator,
        // taken in the set's own type so that the shift has its full width.
        g->Privilege = TGrantPrivilegeSet(1) << gntSelect;
        s.objs->AddObj(g, true);
    };
    for (const bool option : {true, false}) {
        Side m, t;
        build(m, true);
        build(t, false);
        CompareRun run;
        run.comparer.SetDatabaseType(dbMSSQL);
        run.exec.SetDatabaseType(dbMSSQL);
        run.comparer.MSSQLServerOptions().MSSQLCompareOptions.UpdateColumnPosition = option;
        // The grant bits are added to the usual objects. Without them the comparison would pass
        // over the privileges, and the grant that is checked further down could not appear.
        run.comparer.SetCompareObjects(kWizardObjects | (TCmpObjSetType(1) << coGrant) | (TCmpObjSetType(1) << coObjGrant));
        QStringList logged;
        // Collects the log lines of the run, so the callback has to be set before the run starts.
        // The last check of the loop looks for the rebuild's own line among them.
        run.comparer.OnLogNextLine = [&](QObject*, const QString& l) { logged << l; };
        const QStringList script = run(m, t);
        const QString text = script.join(QLatin1Char('\n'));
        // The copy's name starts with dbc$, so the absence of that text is enough to show that no
        // rebuild was written. The checks after this block are for the run with the option on.
        if (!option) {
            EXPECT_FALSE(text.contains(QLatin1String("dbc$"))) << text.toStdString();
            continue;
        }
        // The order protects the rows: the copy is filled first, and the old table is dropped only
        // when both counts agree; otherwise the script raises an error and leaves it. The keys
        // come after the rename, as they are added under the table's final name.
        const QStringList expected = {
            "/* ReCreate table (upd. column position): T */",
            "CREATE TABLE dbc$T (",
            "ID INTEGER IDENTITY NOT NULL,",
            "A INTEGER,",
            "B VARCHAR(10))",
            "SET IDENTITY_INSERT dbc$T ON",
            "insert into dbc$T (ID, A, B)",
            "select ID, A, B from T",
            "SET IDENTITY_INSERT dbc$T OFF",
            "ALTER TABLE R DROP CONSTRAINT FK_R_T",
            "IF (SELECT COUNT(*) FROM dbc$T) = (SELECT COUNT(*) FROM T)",
            "BEGIN",
            "  DROP TABLE T;",
            "  EXEC sp_rename 'dbc$T', 'T';",
            "END",
            "ELSE",
            "  RAISERROR('The copy of T does not hold every row; the table is left as it was.', 16, 1)",
            "ALTER TABLE T ADD CONSTRAINT PK_T PRIMARY KEY NONCLUSTERED (ID)",
            "ALTER TABLE R ADD CONSTRAINT FK_R_T FOREIGN KEY (TID) REFERENCES T (ID)",
        };
        // The rebuild's lines in order (the batch separators between them aside).
        QStringList got;
        // Marks the stretch that belongs to the rebuild. It opens at the comment that announces it
        // and closes at the line that makes the foreign key again; since the flag is cleared after
        // the line was added, that last line is still part of the list.
        bool in = false;
        for (const QString& l : script) {
            if (l.contains(QLatin1String("ReCreate table")))
                in = true;
            if (in && !l.trimmed().isEmpty() && l.trimmed().compare(QLatin1String("go"), Qt::CaseInsensitive) != 0)
                got << l;
            if (l.contains(QLatin1String("REFERENCES T")))
                in = false;
        }
        // The table's privilege, gone with it, is given again later in the run.
        const qsizetype rebuilt = text.indexOf(QLatin1String("DROP TABLE T;"));
        // A missing grant gives the position -1, which is greater than no position, so this check
        // fails both when the grant is absent and when it stands before the drop. The grant is
        // equal on both sides and would not be written at all without the rebuild.
        EXPECT_GT(text.indexOf(QLatin1String("GRANT SELECT ON T TO U")), rebuilt) << text.toStdString();
        // Dropping the table removes its privileges with it, so there is nothing to revoke.
        EXPECT_FALSE(text.contains(QLatin1String("REVOKE"))) << text.toStdString();
        EXPECT_EQ(got.join(QLatin1Char('\n')).toStdString(), expected.join(QLatin1Char('\n')).toStdString()) << text.toStdString();
        EXPECT_TRUE(logged.contains(QStringLiteral("ReCreate table (upd. column position): T")));
    }
}

// A domain's type and nullability per server generation: ALTER DOMAIN ... TYPE from InterBase 6,
// SET/DROP NOT NULL on Firebird 3, RDB$FIELDS where the server has no clause; a type change the
// server would refuse stays a comment.
TEST(DialectScripts, InterBaseDomainChangesPerServerVersion)
{
    struct Case {
        TIBSQLServerVersionType version;
        // The first length belongs to the target's domain and the second to the master's. The last
        // row has them as 20 and 10, a shortening that could cut values off.
        int fromLength, toLength;
        std::vector<std::string> expected;
    };
    // Type and nullability are judged apart: in the last row the type change is held back in a
    // comment, and SET NOT NULL is still written. The domain is its own row in RDB$FIELDS, so the
    // InterBase 5 update finds it by name and needs no lookup through a column. Its byte length is
    // again characters times bytes per character, 20 at one byte each giving 20.
    const std::vector<Case> cases = {
        {st_Firebird_30, 10, 20, {"ALTER DOMAIN D_CODE TYPE VARCHAR(20);", "ALTER DOMAIN D_CODE SET NOT NULL;"}},
        {st_Firebird_25, 10, 20,
            {"ALTER DOMAIN D_CODE TYPE VARCHAR(20);", "UPDATE RDB$FIELDS SET RDB$NULL_FLAG = 1 WHERE RDB$FIELD_NAME = 'D_CODE';"}},
        {st_InterBase_5x, 10, 20,
            {"UPDATE RDB$FIELDS SET RDB$FIELD_TYPE = 37, RDB$CHARACTER_LENGTH = 20, RDB$FIELD_LENGTH = 20 * COALESCE((SELECT "
             "RDB$BYTES_PER_CHARACTER FROM RDB$CHARACTER_SETS c WHERE c.RDB$CHARACTER_SET_ID = RDB$FIELDS.RDB$CHARACTER_SET_ID), 1)",
                " WHERE RDB$FIELD_NAME = 'D_CODE';",
                "UPDATE RDB$FIELDS SET RDB$NULL_FLAG = 1 WHERE RDB$FIELD_NAME = 'D_CODE';"}},
        {st_Firebird_30, 20, 10,
            {"/* WARNING:", "Cannot perform safe conversion of domain D_CODE from VARCHAR(20) to VARCHAR(10)",
                "ALTER DOMAIN D_CODE TYPE VARCHAR(10) */", "ALTER DOMAIN D_CODE SET NOT NULL;"}},
    };
    for (const Case& c : cases) {
        Side m, t;
        for (Side* s : {&m, &t}) {
            s->objs->SetDatabaseType(dbInterBase);
            s->objs->IBServerOptions().SQLServerVersion = c.version;
        }
        // The pointer comparison tells the sides apart: the master's domain gets the new length
        // and NOT NULL, the target's the old length and stays nullable.
        for (Side* s : {&m, &t}) {
            auto* d = add<TDmnData>(*s, QStringLiteral("D_CODE"));
            d->fData()->FieldType = iftVarChar;
            d->fData()->CharLength = s == &m ? c.toLength : c.fromLength;
            d->fData()->Nullable = s != &m;
        }
        CompareRun run;
        run.comparer.SetDatabaseType(dbInterBase);
        run.exec.SetDatabaseType(dbInterBase);
        run.comparer.SetCompareObjects(cmpAllObjects);
        std::vector<std::string> got;
        // Once the first domain line is met the flag stays on, because a statement or a warning
        // can go on over several lines that have no recognisable start of their own, such as "
        // WHERE RDB$FIELD_NAME". The sides hold nothing but the domain, so no other object's lines
        // can follow. Empty lines and commits are left out.
        bool in = false;
        for (const QString& l : run(m, t)) {
            in = in || l.startsWith(QLatin1String("ALTER DOMAIN")) || l.startsWith(QLatin1String("UPDATE RDB$FIELDS"))
                || l.startsWith(QLatin1String("/* WARNING"));
            if (in && !l.trimmed().isEmpty() && !l.startsWith(QLatin1String("COMMIT")))
                got.push_back(l.toStdString());
        }
        EXPECT_EQ(got, c.expected) << int(c.version);
    }
}

// Character set (compared on request), collation and BLOB sub-type and segment size: RDB$
// updates before Firebird 3, a comment on it.
TEST(DialectScripts, InterBaseCollationAndBlobChanges)
{
    // Ends with the equals sign, so each check adds the column name it needs in quotes.
    const std::string where = "\r\n WHERE RDB$RELATION_NAME = 'T' AND RDB$FIELD_NAME = ";
    for (const TIBSQLServerVersionType version : {st_Firebird_25, st_Firebird_30}) {
        TIBServerOptions o;
        o.SQLServerVersion = version;
        Dialect m(dbInterBase), t(dbInterBase);
        TTblData* mt = m.side.table(QStringLiteral("T"));
        TTblData* tt = t.side.table(QStringLiteral("T"));
        TFldData* mc = m.side.col(mt, QStringLiteral("C"), iftVarChar, 10);
        // The collation and the character set below are given in lower case. The lookups in the
        // system tables expect them in upper case, as names are stored there, while the warnings
        // on Firebird 3 show them as they were given.
        mc->Collation = QStringLiteral("unicode_ci");
        TFldData* tc = t.side.col(tt, QStringLiteral("C"), iftVarChar, 10);
        TFldData* mb = m.side.col(mt, QStringLiteral("B"), iftBlob);
        mb->EditFldDialect().BlobSubType = 1;
        mb->EditFldDialect().BlobSegSize = 4096;
        TFldData* tb = t.side.col(tt, QStringLiteral("B"), iftBlob);
        TFldData* ms = m.side.col(mt, QStringLiteral("S"), iftVarChar, 10);
        ms->CharSet = QStringLiteral("utf8");
        TFldData* ts = t.side.col(tt, QStringLiteral("S"), iftVarChar, 10);
        ts->CharSet = QStringLiteral("WIN1252");
        EXPECT_TRUE(ibSteps(ms, ts, o).empty()); // character sets are compared on request only
        // From here on the options ask for character sets, and the same pair that gave no steps
        // just before has to give one. The columns of the later checks have no character set, so
        // the option does not affect them.
        o.IBCompareOptions.FldCharsetCompare = true;
        if (version == st_Firebird_25)
            EXPECT_EQ(ibSteps(ms, ts, o),
                std::vector<std::string>{"UPDATE RDB$FIELDS SET RDB$CHARACTER_SET_ID =\r\n (SELECT RDB$CHARACTER_SET_ID FROM "
                                         "RDB$CHARACTER_SETS WHERE RDB$CHARACTER_SET_NAME = 'UTF8')\r\n WHERE RDB$FIELD_NAME = "
                                         "(SELECT RDB$FIELD_SOURCE FROM RDB$RELATION_FIELDS"
                    + where + "'S') [DataType conversion: Charset difference /T(S)/]"});
        else
            EXPECT_EQ(ibSteps(ms, ts, o),
                std::vector<std::string>{"-- WARNING:\r\nCannot perform safe conversion of T(S): character set WIN1252 -> utf8 "
                                         "(the server's system tables are read-only)"});
        if (version == st_Firebird_25) {
            EXPECT_EQ(ibSteps(mc, tc, o),
                std::vector<std::string>{"UPDATE RDB$RELATION_FIELDS SET RDB$COLLATION_ID =\r\n (SELECT RDB$COLLATION_ID FROM "
                                         "RDB$COLLATIONS WHERE RDB$COLLATION_NAME = 'UNICODE_CI')"
                    + where + "'C' [DataType conversion: Collation difference (replace) /T(C)/]"});
            // The same two columns with their roles exchanged: the wanted one now has no
            // collation, so the stored one is cleared with NULL and no lookup is needed.
            EXPECT_EQ(ibSteps(tc, mc, o),
                std::vector<std::string>{"UPDATE RDB$RELATION_FIELDS SET RDB$COLLATION_ID = NULL" + where
                    + "'C' [DataType conversion: Collation difference (clear) /T(C)/]"});
            // Sub-type and segment size are not kept with the column but with its field source, so
            // the update of RDB$FIELDS first has to find that source through the column's row. The
            // collation above is stored with the column itself and needs no such step.
            const std::string source = "\r\n WHERE RDB$FIELD_NAME = (SELECT RDB$FIELD_SOURCE FROM RDB$RELATION_FIELDS" + where + "'B')";
            EXPECT_EQ(ibSteps(mb, tb, o),
                (std::vector<std::string>{"UPDATE RDB$FIELDS SET RDB$FIELD_SUB_TYPE = 1" + source
                        + " [DataType conversion: Blob SUB_TYPE /T(B)/]",
                    "UPDATE RDB$FIELDS SET RDB$SEGMENT_LENGTH = 4096" + source + " [DataType conversion: Blob SEGMENT_SIZE /T(B)/]"}));
        } else {
            EXPECT_EQ(ibSteps(mc, tc, o),
                std::vector<std::string>{"-- WARNING:\r\nCannot perform safe conversion of T(C): collation (default) -> unicode_ci "
                                         "(the server's system tables are read-only)"});
            // Checks the number of steps alone: one for the sub-type and one for the segment size,
            // as on the older server.
            EXPECT_EQ(ibSteps(mb, tb, o).size(), 2u);
        }
    }
}

// A column added to a SQL Server table lands at its end: when that is the master's order too the
// table is not rebuilt.
TEST(DialectScripts, SqlServerAddedColumnAtTheEndNeedsNoRebuild)
{
    Side m, t;
    for (Side* s : {&m, &t}) {
        s->objs->SetDatabaseType(dbMSSQL);
        TTblData* tb = s->table(QStringLiteral("T"));
        s->col(tb, QStringLiteral("A"), iftInteger);
        s->col(tb, QStringLiteral("B"), iftInteger);
        // The column is added to the master alone and as its last one. A and B have the same order
        // on both sides, so after an ALTER TABLE ... ADD the target's order equals the master's.
        if (s == &m)
            s->col(tb, QStringLiteral("C"), iftInteger);
    }
    CompareRun run;
    run.comparer.SetDatabaseType(dbMSSQL);
    run.exec.SetDatabaseType(dbMSSQL);
    // The option is on, as in the rebuild test. With it off, the missing rebuild would prove
    // nothing.
    run.comparer.MSSQLServerOptions().MSSQLCompareOptions.UpdateColumnPosition = true;
    const QString text = run(m, t).join(QLatin1Char('\n'));
    // The two checks belong together: the column has to be added by a plain statement, and no copy
    // named with dbc$ may appear. The second check alone would also pass for a script that did
    // nothing.
    EXPECT_TRUE(text.contains(QLatin1String("ALTER TABLE T ADD C INTEGER"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QLatin1String("dbc$"))) << text.toStdString();
}
