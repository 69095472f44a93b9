// Table, column, key and privilege texts of the dialects whose servers are not at hand here,
// each against the form its documented grammar gives.
#include "EngineTestSupport.h"
#include "sync/engine/GntData.h"

#include <functional>
#include <gtest/gtest.h>

using namespace enginetest;

namespace {

// One row of the table test: the setup to apply to a prepared table T, and the CREATE TABLE text
// it must give. Rows differ only in dialect and in what setUp changes, since the loop builds the
// same two columns, A and B, for each. setUp also receives the Side, because some rows add a
// primary key, which is made there and not on the table object.
struct TableCase {
    const char* what;
    TDatabaseType db;
    std::function<void(Side&, TTblData*)> setUp;
    const char* expected;
};

// Lets the expected texts be written with plain \n while CreateDef ends its lines with CRLF.
// Expected texts must hold bare \n only: an existing \r\n would come out as \r\r\n and never
// match.
QString crlf(const char* text)
{
    return QString::fromUtf8(text).replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
}

TEST(DialectDdl, CreateTableOptions)
{
    const TableCase cases[] = {
        {"Firebird global temporary table", dbInterBase,
            [](Side&, TTblData* t) {
                // The flag alone yields the words GLOBAL TEMPORARY before TABLE; the ON COMMIT
                // clause at the end comes from TblOnCommit.
                t->EditTblDialect().GlobalTemporary = true;
                t->EditTblDialect().TblOnCommit = tocPreserve;
            },
            "CREATE GLOBAL TEMPORARY TABLE T(A INTEGER,\nB VARCHAR(10)) ON COMMIT PRESERVE ROWS"},
        {"InterBase external file", dbInterBase,
            [](Side&, TTblData* t) { t->EditTblDialect().ExternalFile = QStringLiteral("/data/o'k.dat"); },
            "CREATE TABLE T EXTERNAL FILE '/data/o''k.dat'(A INTEGER,\nB VARCHAR(10))"},
        {"Oracle global temporary table", dbOracle,
            [](Side&, TTblData* t) {
                t->EditTblDialect().GlobalTemporary = true;
                t->EditTblDialect().TblOnCommit = tocDelete;
            },
            "CREATE GLOBAL TEMPORARY TABLE T(A INTEGER,\nB VARCHAR2(10)) ON COMMIT DELETE ROWS"},
        {"Oracle object table with its key", dbOracle,
            [](Side& s, TTblData* t) {
                // With OfType set, columns A and B drop out of the text, because the type supplies
                // them. The parentheses then hold constraints only, and with no key they vanish
                // altogether, as the PostgreSQL typed table row shows.
                t->EditTblDialect().OfType = QStringLiteral("PERSON_T");
                s.pk(QStringLiteral("T"), {QStringLiteral("A")})->SetObjName(QStringLiteral("PK_T"));
            },
            "CREATE TABLE T OF PERSON_T(CONSTRAINT PK_T PRIMARY KEY (A))"},
        {"PostgreSQL typed table without keys", dbPostgreSQL,
            [](Side&, TTblData* t) { t->EditTblDialect().OfType = QStringLiteral("shop.person_t"); },
            "CREATE TABLE \"T\" OF shop.person_t"},
        {"Oracle table from a query", dbOracle,
            [](Side& s, TTblData* t) {
                // The query replaces the column list. Oracle puts it bare on its own line after
                // AS, while the DB2 row wraps it in parentheses and adds WITH NO DATA.
                t->EditTblDialect().AsSelect = QStringLiteral("SELECT * FROM T0");
                // The key is added to prove that it is left out: the expected text has neither
                // columns nor a constraint.
                s.pk(QStringLiteral("T"), {QStringLiteral("A")});
            },
            "CREATE TABLE T AS\nSELECT * FROM T0"},
        {"DB2 table from a query", dbDB2,
            [](Side&, TTblData* t) { t->EditTblDialect().AsSelect = QStringLiteral("SELECT * FROM T0"); },
            "CREATE TABLE T AS (SELECT * FROM T0) WITH NO DATA"},
        {"PostgreSQL WITH OIDS", dbPostgreSQL, [](Side&, TTblData* t) { t->EditTblDialect().WithOids = true; },
            "CREATE TABLE \"T\"(\"A\" INTEGER,\n\"B\" VARCHAR(10)) WITH OIDS"},
        {"Oracle storage lines", dbOracle,
            [](Side&, TTblData* t) {
                // All the physical options are set at once so that the row pins their order as
                // well as their wording: each starts a new line after the column list, from
                // TABLESPACE down to PARTITION BY.
                TTblDialectFields& d = t->EditTblDialect();
                d.TableSpace = QStringLiteral("USERS");
                d.TblSpace.PctFree = 10;
                // The value brings its own parentheses and is written unchanged after STORAGE,
                // unlike Partition2, whose parentheses the generator adds.
                d.Storage = QStringLiteral("(INITIAL 64K NEXT 1M)");
                d.NoLogging = true;
                d.Compress = true;
                // Lob and StoreAs join into one line, LOB (B) STORE AS T_B_SEG; NestedTable and
                // NestedTableExpr pair up in the same way.
                d.Lob = QStringLiteral("B");
                d.StoreAs = QStringLiteral("T_B_SEG");
                d.NestedTable = QStringLiteral("A");
                d.NestedTableExpr = QStringLiteral("T_A_TAB");
                // Partition1 becomes the key in PARTITION BY RANGE (A), and Partition2 the list of
                // partitions on the line below.
                d.Partition1 = QStringLiteral("A");
                d.Partition2 = QStringLiteral("PARTITION P1 VALUES LESS THAN (100), PARTITION P2 VALUES LESS THAN (MAXVALUE)");
            },
            "CREATE TABLE T(A INTEGER,\nB VARCHAR2(10))\nTABLESPACE USERS\npctfree 10\nSTORAGE (INITIAL 64K NEXT 1M)\nNOLOGGING\n"
            "COMPRESS\nLOB (B) STORE AS T_B_SEG\nNESTED TABLE A STORE AS T_A_TAB\nPARTITION BY RANGE (A)\n"
            "(PARTITION P1 VALUES LESS THAN (100), PARTITION P2 VALUES LESS THAN (MAXVALUE))"},
        {"Oracle clustered table", dbOracle,
            [](Side&, TTblData* t) {
                t->EditTblDialect().ClusterName = QStringLiteral("C_ORDERS");
                t->EditTblDialect().ClusterFlds = QStringLiteral("A");
                // Set only to show that it is ignored: once a cluster is named, no TABLESPACE line
                // is expected.
                t->EditTblDialect().TableSpace = QStringLiteral("USERS");
            },
            "CREATE TABLE T(A INTEGER,\nB VARCHAR2(10))\nCLUSTER C_ORDERS (A)"},
        {"SQL Server has no global temporary tables of this kind", dbMSSQL,
            [](Side&, TTblData* t) { t->EditTblDialect().GlobalTemporary = true; }, "CREATE TABLE T(A INTEGER,\nB VARCHAR(10))"},
        {"an unsafe storage text is not written", dbOracle,
            [](Side&, TTblData* t) { t->EditTblDialect().Storage = QStringLiteral("INITIAL 1K); DROP TABLE X; --"); }, ""},
    };
    for (const TableCase& c : cases) {
        Dialect d(c.db);
        TTblData* t = d.side.table(QStringLiteral("T"));
        d.side.col(t, QStringLiteral("A"), iftInteger);
        d.side.col(t, QStringLiteral("B"), iftVarChar, 10);
        // Runs after both columns exist, so that a row can build a key on A or override what the
        // plain table would give.
        c.setUp(d.side, t);
        // An empty expected text means that the whole statement is withheld, not just the
        // offending clause, as in the row whose storage text closes its parenthesis and goes on
        // with another statement.
        EXPECT_EQ(t->CreateDef(), crlf(c.expected)) << c.what;
    }
}

// One row of the column test: a column C of the given type and length, changed by setUp, and the
// definition expected from it. Length is 0 where the type takes none.
struct ColumnCase {
    const char* what;
    TDatabaseType db;
    TDBFieldType type;
    int length;
    std::function<void(TFldData*)> setUp;
    const char* expected;
};

TEST(DialectDdl, ColumnTypeTexts)
{
    // Builds the setUp of a computed column. The inner lambda outlives this call, so it copies
    // both arguments; body is copied as a pointer only, which holds because the rows pass string
    // literals.
    const auto computed = [](const char* body, bool persisted = false) {
        return [body, persisted](TFldData* f) {
            f->SetBody(QString::fromUtf8(body));
            // Changes the text where the dialect has a word for it: PERSISTED in SQL Server,
            // MATERIALIZED in ASE. PostgreSQL writes STORED even though its row leaves this false.
            f->Persisted = persisted;
        };
    };
    // Two rules are easy to break here. A body gets parentheses unless one pair already encloses
    // it all: ([A]+[B]) stays as it is, but (A) + (B) is wrapped, since its first and last
    // parentheses do not match each other. Array bounds are lower and upper: {1, 3} gives [1:3] in
    // Firebird but [3] in PostgreSQL, where {0, 0} gives an empty [].
    const ColumnCase cases[] = {
        {"Firebird computed column", dbInterBase, iftInteger, 0, computed("A + B"), "C COMPUTED BY (A + B)"},
        {"Firebird computed column already in parentheses", dbInterBase, iftUnknown, 0, computed("(A) + (B)"),
            "C COMPUTED BY ((A) + (B))"},
        {"SQL Server persisted computed column", dbMSSQL, iftInteger, 0, computed("([A]+[B])", true), "C AS ([A]+[B]) PERSISTED"},
        {"ASE materialized computed column", dbSybaseASE, iftInteger, 0, computed("A + B", true), "C AS (A + B) MATERIALIZED"},
        {"PostgreSQL generated column", dbPostgreSQL, iftInteger, 0, computed("a + b"),
            "\"C\" INTEGER GENERATED ALWAYS AS (a + b) STORED"},
        {"Oracle virtual column", dbOracle, iftNumber, 0, computed("A + B"), "C NUMBER GENERATED ALWAYS AS (A + B) VIRTUAL"},
        {"DB2 generated column", dbDB2, iftInteger, 0, computed("A + B"), "C INTEGER GENERATED ALWAYS AS (A + B)"},
        {"SQL Anywhere computed column", dbSybaseASA, iftInteger, 0, computed("A + B"), "C INTEGER COMPUTE (A + B)"},
        {"Firebird array", dbInterBase, iftInteger, 0,
            [](TFldData* f) { f->EditFldDialect().ArrayBounds = {{1, 3}, {0, 4}}; }, "C INTEGER [1:3, 0:4]"},
        {"Firebird character array", dbInterBase, iftChar, 5, [](TFldData* f) { f->EditFldDialect().ArrayBounds = {{1, 2}}; },
            "C CHAR(5) [1:2]"},
        {"PostgreSQL array", dbPostgreSQL, iftInteger, 0, [](TFldData* f) { f->EditFldDialect().ArrayBounds = {{1, 3}, {0, 0}}; },
            "\"C\" INTEGER[3][]"},
        {"DB2 large object logging and compaction", dbDB2, iftBlob, 1048576,
            [](TFldData* f) {
                // Zero is an explicit no and prints NOT LOGGED; the next row swaps both values so
                // that each flag is seen in both states.
                f->EditFldDialect().Logged = 0;
                f->EditFldDialect().Compact = 1;
            },
            "C BLOB(1048576) NOT LOGGED COMPACT"},
        {"DB2 logged, not compact", dbDB2, iftClob, 1000,
            [](TFldData* f) {
                f->EditFldDialect().Logged = 1;
                f->EditFldDialect().Compact = 0;
            },
            "C CLOB(1000) LOGGED NOT COMPACT"},
        {"ASE Java class", dbSybaseASE, iftUnknown, 0,
            [](TFldData* f) {
                // The flag puts java.lang. before the class name, so JavaLangType holds only the
                // short name.
                f->EditFldDialect().JavaLang = true;
                f->EditFldDialect().JavaLangType = QStringLiteral("String");
            },
            "C java.lang.String"},
        {"SQL Server typed XML", dbMSSQL, iftXml, 0,
            [](TFldData* f) { f->EditFldDialect().XmlBody = QStringLiteral("DOCUMENT dbo.OrderSchemas"); },
            "C XML(DOCUMENT dbo.OrderSchemas)"},
        {"Oracle REF", dbOracle, iftDomain, 0,
            [](TFldData* f) {
                f->EditFldDialect().DomainName = QStringLiteral("PERSON_T");
                // Turns the name in DomainName from the column's own type into the target of a
                // reference, written REF PERSON_T.
                f->EditFldDialect().RefToType = true;
            },
            "C REF PERSON_T"},
    };
    for (const ColumnCase& c : cases) {
        Dialect d(c.db);
        TTblData* t = d.side.table(QStringLiteral("T"));
        TFldData* f = d.side.col(t, QStringLiteral("C"), c.type, c.length);
        c.setUp(f);
        EXPECT_EQ(f->Def(), QString::fromUtf8(c.expected)) << c.what;
    }
}

TEST(DialectDdl, DropColumnAndReferentialActions)
{
    // Expected texts for one dialect: dropping column C, and a foreign key that cascades on update
    // and sets null on delete. An action the dialect lacks is not silently lost but left in its
    // place as an SQL comment. Oracle and DB2 lose the update action this way, ASE loses both.
    struct Case {
        TDatabaseType db;
        const char* drop;
        const char* foreignKey;
    };
    const Case cases[] = {
        {dbOracle, "ALTER TABLE T DROP COLUMN C",
            "CONSTRAINT FK_T FOREIGN KEY (C) REFERENCES P (ID) /* ON UPDATE CASCADE: not in this dialect */ ON DELETE SET NULL"},
        {dbMSSQL, "ALTER TABLE T DROP COLUMN C", "CONSTRAINT FK_T FOREIGN KEY (C) REFERENCES P (ID) ON UPDATE CASCADE ON DELETE SET NULL"},
        {dbDB2, "ALTER TABLE T DROP COLUMN C",
            "CONSTRAINT FK_T FOREIGN KEY (C) REFERENCES P (ID) /* ON UPDATE CASCADE: not in this dialect */ ON DELETE SET NULL"},
        {dbSybaseASE, "ALTER TABLE T DROP C",
            "CONSTRAINT FK_T FOREIGN KEY (C) REFERENCES P (ID) /* ON UPDATE CASCADE: not in this dialect */ /* ON DELETE SET NULL: not in this dialect */"},
        {dbInterBase, "ALTER TABLE T DROP C", "CONSTRAINT FK_T FOREIGN KEY (C) REFERENCES P (ID) ON UPDATE CASCADE ON DELETE SET NULL"},
        {dbSybaseASA, "ALTER TABLE DBA.T DROP C",
            "CONSTRAINT FK_T FOREIGN KEY (C) REFERENCES P (ID) ON UPDATE CASCADE ON DELETE SET NULL"},
    };
    for (const Case& c : cases) {
        Dialect d(c.db);
        TTblData* t = d.side.table(QStringLiteral("T"));
        TFldData* f = d.side.col(t, QStringLiteral("C"), iftInteger);
        EXPECT_EQ(f->DropDef(), QString::fromUtf8(c.drop)) << c.db;
        TCtrData* fk = d.side.fk(QStringLiteral("T"), QStringLiteral("FK_T"), {QStringLiteral("C")}, QStringLiteral("P"),
            {QStringLiteral("ID")}, udaNull);
        // The helper call above passes only the delete action, udaNull, so the update action has
        // to be set on the object before the text is taken.
        fk->OnUpdate = udaCascade;
        EXPECT_EQ(fk->ConstraintDef(false), QString::fromUtf8(c.foreignKey)) << c.db;
    }
    // DB2 takes RESTRICT on update.
    Dialect db2(dbDB2);
    TCtrData* fk = db2.side.fk(QStringLiteral("T"), QStringLiteral("FK_T"), {QStringLiteral("C")}, QStringLiteral("P"), {QStringLiteral("ID")});
    // The counterpart of the DB2 row above, where CASCADE became a comment: RESTRICT is written
    // out as a real clause. No delete action is passed here, and no ON DELETE appears.
    fk->OnUpdate = udaRestrict;
    EXPECT_EQ(fk->ConstraintDef(false), QStringLiteral("CONSTRAINT FK_T FOREIGN KEY (C) REFERENCES P (ID) ON UPDATE RESTRICT"));
}

TEST(DialectDdl, OracleDropPrivilegesSayAny)
{
    Dialect d(dbOracle);
    auto* g = add<TGntData>(d.side, QStringLiteral("SCOTT"));
    g->User = QStringLiteral("SCOTT");
    // Privileges are bits numbered by the enum value. The 1 is converted to the set type first, so
    // that the shift is done in that type and not in int.
    g->Privilege = (TGrantPrivilegeSet(1) << gntDropTable) | (TGrantPrivilegeSet(1) << gntDropSynonym)
        | (TGrantPrivilegeSet(1) << gntDropIndexType) | (TGrantPrivilegeSet(1) << gntDropPublicSynonym)
        | (TGrantPrivilegeSet(1) << gntCreateTable);
    // A set keeps no order, so the list follows the generator's order and not the one in which the
    // bits were combined above. ANY is added to the drops of SYNONYM, TABLE and INDEXTYPE; DROP
    // PUBLIC SYNONYM and CREATE TABLE stay unchanged.
    EXPECT_EQ(g->Def(), QStringLiteral("GRANT DROP ANY SYNONYM, DROP PUBLIC SYNONYM, CREATE TABLE, DROP ANY TABLE, DROP ANY INDEXTYPE TO SCOTT"));
    // The revoke must name the same privileges in the same words as the grant, with FROM in place
    // of TO.
    EXPECT_EQ(g->DropDef(), QStringLiteral("REVOKE DROP ANY SYNONYM, DROP PUBLIC SYNONYM, CREATE TABLE, DROP ANY TABLE, DROP ANY INDEXTYPE FROM SCOTT"));
    // Other dialects keep the plain words.
    Dialect other(dbSybaseASE);
    auto* h = add<TGntData>(other.side, QStringLiteral("U"));
    h->User = QStringLiteral("U");
    // The same bit that gave DROP ANY TABLE for Oracle, so the difference in the text comes from
    // the dialect alone.
    h->Privilege = TGrantPrivilegeSet(1) << gntDropTable;
    EXPECT_EQ(h->Def(), QStringLiteral("GRANT DROP TABLE TO U"));
}

} // namespace
