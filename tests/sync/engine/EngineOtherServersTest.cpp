// Comparison scripts of PostgreSQL and Firebird run by each database's own client on a real
// server: the master and the target are made on the server from their SQL, the same
// structures are built in the object model, and the script that the comparison writes is run
// on the target (psql with ON_ERROR_STOP, isql-fb with -bail). The target's catalogue must then
// read as the master's. A second run starts from an empty database.
#include "EngineTestSupport.h"
#include "sync/engine/CtrData.h"
#include "sync/engine/DmnData.h"
#include "sync/engine/ExcData.h"
#include "sync/engine/RolData.h"
#include "sync/engine/GnrData.h"
#include "sync/engine/GntData.h"
#include "sync/engine/PblData.h"
#include "sync/engine/PrcData.h"
#include "sync/engine/SchData.h"
#include "sync/engine/SQLExec.h"
#include "sync/engine/TrgData.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <functional>
#include <memory>
#include <gtest/gtest.h>

using namespace enginetest;

namespace {

// code keeps its -1 when the client cannot be started, when it crashes and when the script file
// cannot be written, so a test for 0 covers those cases along with an error the client itself
// reports.
struct ToolResult {
    int code = -1;
    QString out;
};

/// Runs a client with an argument list (no shell) and returns its exit code and its output.
ToolResult runTool(const QString& program, const QStringList& args, const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment())
{
    QProcess p;
    p.setProcessEnvironment(env);
    // Standard error is merged into out, so the messages about a failed statement land in the text
    // that the assertions print. It also means that out of a failed query holds the error text and
    // is not empty.
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    ToolResult r;
    // A client that is not installed ends here after at most ten seconds, with code still -1. The
    // ready() checks rely on this to tell that a database cannot be tested.
    if (!p.waitForStarted(10000)) {
        r.out = QStringLiteral("cannot start ") + program;
        return r;
    }
    // Closing the input at once gives a client that reads standard input an end of file, where it
    // would otherwise wait for text that nobody types.
    p.closeWriteChannel();
    p.waitForFinished(120000);
    // exitCode() has no meaning after a crash, so a crash is turned into -1 and cannot pass for
    // success.
    r.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromUtf8(p.readAll());
    return r;
}

/// Skips when a server is not at hand on a developer's machine; in CI it is a failure.
bool unavailable(const char* what)
{
    // A CI variable that is set, even to an empty text, counts as CI unless it reads "false".
    // ADD_FAILURE does not leave the test, so the result true tells the caller to return by
    // itself. With false the caller uses GTEST_SKIP, which has to stand in the test body because
    // it returns from the function it is written in.
    if (qEnvironmentVariableIsSet("CI") && qgetenv("CI") != "false") {
        ADD_FAILURE() << what << " test server is not running (scripts/test-server.sh starts it)";
        return true;
    }
    return false;
}

QString scriptOf(TMySQLExec& exec)
{
    // The lines are joined with line feeds and the last one is ended too, so that text put after
    // the script starts on a line of its own.
    QStringList lines;
    exec.GetScript(lines, false);
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

/// A comparison of two structures of one dialect with every kind compared.
QString compare(TDatabaseType type, Side& master, Side& target, QStringList* errors,
    const std::function<void(TDBComparer&)>& setUp = {})
{
    // The dialect goes to the comparer and to the script writer before the run, and both
    // structures must already be of that dialect. The run fills errors and exec, and only then is
    // the script read from exec. The errors pointer is written without a check and must not be
    // null.
    CompareRun run;
    run.comparer.SetDatabaseType(type);
    run.comparer.SetCompareObjects(cmpAllObjects);
    run.exec.SetDatabaseType(type);
    // The hook runs after the defaults are set and before the comparison, so it can narrow the
    // object kinds or change other settings of the comparer.
    if (setUp)
        setUp(run.comparer);
    run(master, target);
    *errors = run.errors;
    return scriptOf(run.exec);
}

// ---------------------------------------------------------------------------------------------
// PostgreSQL

struct Pg {
    // The connection settings are read from the environment when the object is made, so each test
    // that makes a Pg sees the values of that moment.
    QString host = qEnvironmentVariable("TESSALY_TEST_PG_HOST");
    QString port = qEnvironmentVariable("TESSALY_TEST_PG_PORT");
    QString user = qEnvironmentVariable("TESSALY_TEST_PG_USER");

    // An empty port answers no without starting a process. Otherwise one SELECT on the postgres
    // database shows three things at once: psql is installed, the server answers and the user may
    // log in.
    bool ready() const { return !port.isEmpty() && runTool(QStringLiteral("psql"), args(QStringLiteral("postgres")) << QStringLiteral("-c") << QStringLiteral("SELECT 1")).code == 0; }

    QStringList args(const QString& db) const
    {
        // -X keeps a personal psqlrc from changing the output. ON_ERROR_STOP matters for the -f
        // scripts: without it psql goes on after a failed statement and still returns 0, and a
        // broken comparison script would look like a good one. The list ends with the database,
        // and the callers append -f or -c to their own copy.
        return {QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-v"), QStringLiteral("ON_ERROR_STOP=1"),
            QStringLiteral("-h"), host, QStringLiteral("-p"), port, QStringLiteral("-U"), user, QStringLiteral("-d"), db};
    }

    ToolResult sql(const QString& db, const QString& text) const
    {
        // The directory object must live until psql has ended, because its destructor deletes the
        // script. That is why the client is run inside this method and only its result is
        // returned.
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("script.sql"));
        QFile f(file);
        if (!f.open(QIODevice::WriteOnly))
            return {};
        f.write(text.toUtf8());
        // Closing writes the buffered text to disk, without which psql could read a script that is
        // cut short.
        f.close();
        return runTool(QStringLiteral("psql"), args(db) << QStringLiteral("-f") << file);
    }

    ToolResult query(const QString& db, const QString& text) const
    {
        // -A and -t leave bare rows without padding, header or row count, so the output can be
        // compared as text and split into lines.
        return runTool(QStringLiteral("psql"), args(db) << QStringLiteral("-A") << QStringLiteral("-t") << QStringLiteral("-c") << text);
    }

    void recreate(const QString& db) const
    {
        // DROP and CREATE DATABASE take two calls because psql sends the statements of one -c text
        // as a single transaction, and neither of them may run inside one. Both connect to
        // postgres, since a database cannot be dropped over its own connection. The name goes into
        // the SQL unquoted and so has to be a plain lower-case identifier.
        query(QStringLiteral("postgres"), QStringLiteral("DROP DATABASE IF EXISTS ") + db);
        query(QStringLiteral("postgres"), QStringLiteral("CREATE DATABASE ") + db);
    }

    /// The database's structure as sorted text lines: columns, constraints, indexes, views,
    /// sequences, domains, functions, triggers and table privileges of the public schema.
    QString catalogue(const QString& db) const
    {
        // Each branch makes one text column that starts with the kind of object, and ORDER BY
        // gives a fixed order whatever order things were created in. A null would turn a whole
        // concatenated line into null, hence the coalesce calls. Column positions are not printed,
        // so a column that the script adds at the end still matches. conrelid <> 0 picks the
        // constraints of tables and contypid <> 0 those of domains. Grants to the current user are
        // left out. To test a new property, add it here as well as to the SQL and the structure.
        const QString q = QStringLiteral(R"(
SELECT x FROM (
 SELECT 'column ' || table_name || '.' || column_name || ' ' || data_type || coalesce('(' || character_maximum_length || ')', '')
        || coalesce(' precision=' || numeric_precision || ',' || numeric_scale, '')
        || ' null=' || is_nullable || ' default=' || coalesce(column_default, '-') || coalesce(' domain=' || domain_name, '') AS x
   FROM information_schema.columns WHERE table_schema = 'public'
 UNION ALL SELECT 'constraint ' || conrelid::regclass || '.' || conname || ' ' || pg_get_constraintdef(oid)
   FROM pg_constraint WHERE connamespace = 'public'::regnamespace AND conrelid <> 0
 UNION ALL SELECT 'comment ' || c.relname || coalesce('.' || a.attname, '') || ' ' || d.description
   FROM pg_description d JOIN pg_class c ON c.oid = d.objoid AND d.classoid = 'pg_class'::regclass
   LEFT JOIN pg_attribute a ON a.attrelid = c.oid AND a.attnum = d.objsubid AND d.objsubid > 0
   WHERE c.relnamespace = 'public'::regnamespace
 UNION ALL SELECT 'domain ' || domain_name || ' ' || data_type || ' default=' || coalesce(domain_default, '-')
   FROM information_schema.domains WHERE domain_schema = 'public'
 UNION ALL SELECT 'domain check ' || conname || ' ' || pg_get_constraintdef(oid)
   FROM pg_constraint WHERE connamespace = 'public'::regnamespace AND contypid <> 0
 UNION ALL SELECT 'index ' || indexdef FROM pg_indexes WHERE schemaname = 'public'
 UNION ALL SELECT 'view ' || table_name || ' ' || view_definition FROM information_schema.views WHERE table_schema = 'public'
 UNION ALL SELECT 'sequence ' || sequence_name || ' ' || increment || ' ' || minimum_value || ' ' || maximum_value || ' ' || cycle_option
   FROM information_schema.sequences WHERE sequence_schema = 'public'
 UNION ALL SELECT 'function ' || proname || '(' || pg_get_function_arguments(oid) || ') ' || pg_get_function_result(oid) || ' ' || prosrc
   FROM pg_proc WHERE pronamespace = 'public'::regnamespace
 UNION ALL SELECT 'trigger ' || pg_get_triggerdef(oid) FROM pg_trigger WHERE NOT tgisinternal
 UNION ALL SELECT 'schema ' || nspname || ' ' || coalesce(obj_description(oid, 'pg_namespace'), '-') FROM pg_namespace
   WHERE nspname NOT LIKE 'pg\_%' AND nspname NOT IN ('information_schema', 'public')
 UNION ALL SELECT 'identity ' || table_name || '.' || column_name || ' ' || identity_generation || ' ' || identity_start || ' ' || identity_increment
   FROM information_schema.columns WHERE table_schema = 'public' AND is_identity = 'YES'
 UNION ALL SELECT 'publication ' || pubname || ' ' || coalesce((SELECT string_agg(tablename || '(' || array_to_string(attnames, ',') || ')'
     || coalesce(' where ' || rowfilter, ''), ' ' ORDER BY tablename) FROM pg_publication_tables pt WHERE pt.pubname = p.pubname), '-')
   FROM pg_publication p
 UNION ALL SELECT 'grant ' || grantee || ' ' || privilege_type || ' ' || table_name
   FROM information_schema.role_table_grants WHERE table_schema = 'public' AND grantee <> current_user
) c ORDER BY x)");
        // Only the text is returned. A query that fails gives its error message here, which is why
        // the test looks for known lines in the master's catalogue before it compares.
        return query(db, q).out;
    }
};

// The master's SQL, which pgMaster must repeat object by object. Order matters: the domain,
// customer and orders come before what uses them, and order_total follows orders because the
// server checks an SQL function's body when it is created. The role in the GRANT must exist
// beforehand. The text is a raw string, so E'back\\slash' reaches the server with two backslashes
// and is stored with one.
const char* const kPgMaster = R"(
CREATE SEQUENCE seq_order INCREMENT BY 5 MAXVALUE 100000 CYCLE;
CREATE DOMAIN d_qty AS INTEGER DEFAULT 1 CHECK (VALUE > 0);
CREATE TABLE customer (id INTEGER NOT NULL, name VARCHAR(40) NOT NULL, note TEXT,
  CONSTRAINT pk_customer PRIMARY KEY (id), CONSTRAINT uq_customer_name UNIQUE (name));
CREATE TABLE orders (id INTEGER NOT NULL, customer_id INTEGER, qty d_qty NOT NULL, placed TIMESTAMP,
  price DOUBLE PRECISION DEFAULT 0,
  CONSTRAINT pk_orders PRIMARY KEY (id));
ALTER TABLE orders ADD CONSTRAINT fk_orders_customer FOREIGN KEY (customer_id) REFERENCES customer (id) ON DELETE CASCADE;
ALTER TABLE orders ADD CONSTRAINT ck_orders_price CHECK (price >= 0);
CREATE INDEX ix_orders_placed ON orders (placed);
CREATE VIEW v_order_count (customer_id, n) AS SELECT customer_id, count(*) FROM orders GROUP BY customer_id;
CREATE FUNCTION order_total(c INTEGER) RETURNS INTEGER AS $$ SELECT sum(qty)::integer FROM orders WHERE customer_id = c $$ LANGUAGE sql;
CREATE FUNCTION touch_order() RETURNS trigger AS $$ BEGIN NEW.placed := coalesce(NEW.placed, now()); RETURN NEW; END; $$ LANGUAGE plpgsql;
CREATE FUNCTION log_nothing() RETURNS void AS $$ BEGIN END; $$ LANGUAGE plpgsql;
CREATE TRIGGER orders_touch BEFORE INSERT ON orders FOR EACH ROW EXECUTE FUNCTION touch_order();
GRANT SELECT ON customer TO tessaly_reader;
CREATE TABLE all_kinds (k_small SMALLINT, k_big BIGINT, k_num NUMERIC(10,2), k_char CHAR(3), k_bool BOOLEAN,
  k_date DATE, k_time TIME, k_bytes BYTEA, k_real REAL, k_vc VARCHAR(5) DEFAULT 'a''b');
COMMENT ON TABLE customer IS 'Customers';
COMMENT ON COLUMN customer.name IS 'it''s the name';
COMMENT ON TABLE orders IS E'back\\slash';
CREATE SCHEMA sales;
COMMENT ON SCHEMA sales IS 'Sales';
CREATE TABLE ticket (id INTEGER GENERATED BY DEFAULT AS IDENTITY (START WITH 10 INCREMENT BY 5) NOT NULL, code INTEGER NOT NULL,
  serial INTEGER GENERATED ALWAYS AS IDENTITY NOT NULL);
CREATE PUBLICATION pub_orders FOR TABLE customer (id, name), orders WHERE (price > 0);
)";

// The target's SQL, mirrored by pgTarget. seq_old, old_stuff, v_old, old_schema and pub_old have
// no partner in the master and must go. What shares a name differs in some property: seq_order
// steps by 1 without CYCLE, customer.name is shorter and nullable, order_total has another body,
// and tessaly_reader holds UPDATE as well. The tables have no rows, so making name NOT NULL cannot
// fail on old data.
const char* const kPgTarget = R"(
CREATE TABLE all_kinds (k_small INTEGER, k_num NUMERIC(8,2), k_char CHAR(2), k_date TIMESTAMP, k_extra INTEGER);
CREATE SEQUENCE seq_old;
CREATE SEQUENCE seq_order INCREMENT BY 1 MAXVALUE 100000;
CREATE TABLE customer (id INTEGER NOT NULL, name VARCHAR(20), obsolete INTEGER,
  CONSTRAINT pk_customer PRIMARY KEY (id));
CREATE TABLE old_stuff (x INTEGER);
CREATE VIEW v_old AS SELECT id FROM customer;
CREATE FUNCTION order_total(c INTEGER) RETURNS INTEGER AS $$ SELECT 0 $$ LANGUAGE sql;
GRANT SELECT, UPDATE ON customer TO tessaly_reader;
CREATE SCHEMA old_schema;
CREATE SCHEMA sales;
CREATE TABLE ticket (id INTEGER, code INTEGER GENERATED BY DEFAULT AS IDENTITY NOT NULL, serial INTEGER GENERATED ALWAYS AS IDENTITY NOT NULL);
CREATE PUBLICATION pub_old FOR TABLE customer;
CREATE PUBLICATION pub_orders FOR TABLE customer;
)";

/// The column kinds of a table: name, type, length (precision), scale.
struct Kind {
    const char* name;
    TDBFieldType type;
    // Characters for text types, the precision for iftNumeric and 0 where the type has no length.
    // For example {"k_num", iftNumeric, 10, 2, ""} is NUMERIC(10,2) and {"k_char", iftChar, 3, 0,
    // ""} is CHAR(3).
    int length;
    int scale;
    // The default as SQL text with its quotes: "'a''b'" is the literal whose value is a'b. An
    // empty text means that the column has no default.
    const char* def;
};

// The same lower-case lists serve both databases. PostgreSQL folds unquoted names to lower case
// and Firebird to upper case, so upper makes K_SMALL of k_small and the structure's names agree
// with what the server stored.
void kinds(Side& s, const QString& table, std::initializer_list<Kind> list, bool upper)
{
    TTblData* t = s.table(table);
    for (const Kind& k : list) {
        const QString name = upper ? QString::fromLatin1(k.name).toUpper() : QString::fromLatin1(k.name);
        // The column is made with length 0 and its size is set afterwards, because the meaning of
        // length depends on the type: NUMERIC(8,2) becomes Precision 8 and Scale 2, while other
        // types put the number in CharLength.
        TFldData* f = s.col(t, name, k.type, 0, false, QString::fromLatin1(k.def));
        if (k.type == iftNumeric) {
            f->Precision = k.length;
            f->Scale = k.scale;
        } else {
            f->CharLength = k.length;
        }
    }
}

// Passes its arguments to Side and adds an empty default expression, so that calls for columns
// without a default can end at notNull.
TFldData* col(Side& s, TTblData* t, const QString& name, TDBFieldType type, int length, bool notNull,
    const QString& def = QString())
{
    return s.col(t, name, type, length, notNull, def);
}

// Gives a constraint the name that the SQL spells out and hands the same object back, so it can
// wrap the call that builds the constraint. The names have to match the SQL because the catalogues
// print them.
TCtrData* named(TCtrData* c, const QString& name)
{
    c->SetObjName(name);
    return c;
}

// The body is the exact text between the $$ marks, with the blanks at both ends, since the
// catalogue prints the source as the server stored it. The result type goes in ReturnsTable even
// for a plain type, and an empty text there stands for a function that returns void.
TPrcData* function(Side& s, const QString& name, const QString& returns, const QString& body, const QString& language)
{
    auto* p = add<TPrcData>(s, name);
    p->Func = true;
    p->ReturnsTable = returns;
    p->SetBody(body);
    p->Language = language;
    return p;
}

// The object's name joins grantee and table, as in tessaly_reader.customer, and both sides build
// it by the same rule. The grant is added to the structure after its fields are filled. Privileges
// is a set of bits, so two rights are joined with |.
TGntData* grant(Side& s, const QString& table, const QString& grantee, TGrantPrivilegeSet privileges)
{
    auto* g = new TGntData(s.objs);
    g->SetObjName(grantee + QLatin1Char('.') + table);
    g->GntObjType = dboTable;
    g->GntObjName = table;
    g->User = grantee;
    g->Privilege = privileges;
    s.objs->AddObj(g, true);
    return g;
}

/// The identity columns of the ticket table: the master's id counts from 10 by 5 and code is
/// plain; the target has them the other way round. serial is the same on both.
void pgTicket(Side& s, bool master)
{
    TTblData* t = s.table(QStringLiteral("ticket"));
    // The master flag is also the NOT NULL of id: the target's SQL declares it as a plain nullable
    // INTEGER. The script therefore has to make id NOT NULL as well as an identity.
    TFldData* id = col(s, t, QStringLiteral("id"), iftInteger, 0, master);
    TFldData* code = col(s, t, QStringLiteral("code"), iftInteger, 0, true);
    TFldData* serial = col(s, t, QStringLiteral("serial"), iftInteger, 0, true);
    serial->EditFldDialect().Identity = true;
    // 'A' goes with GENERATED ALWAYS. The other identity columns leave Generated alone, and their
    // SQL says BY DEFAULT.
    serial->EditFldDialect().Generated = QLatin1Char('A');
    if (master) {
        id->EditFldDialect().Identity = true;
        // A start of 10 and a step of 5 show up in the catalogue as "identity ticket.id BY DEFAULT
        // 10 5". The target's code column keeps the preset values, as its SQL names neither.
        id->EditFldDialect().IdentitySeed = 10;
        id->EditFldDialect().IdentityIncrement = 5;
    } else {
        code->EditFldDialect().Identity = true;
    }
}

// The structure of kPgMaster built by hand. A difference between the two makes the test fail
// though the engine may be right, so change them together. Referenced objects are made first,
// because LinkDepend takes their pointers.
void pgMaster(Side& s)
{
    TGnrData* seq = add<TGnrData>(s, QStringLiteral("seq_order"));
    seq->IncrementBy = QStringLiteral("5");
    seq->SetMaxValue(QStringLiteral("100000"));
    seq->Cycle = true;
    // A domain keeps its type, default and check in an inner field object, the same way as a
    // column does.
    auto* dmn = add<TDmnData>(s, QStringLiteral("d_qty"));
    dmn->fData()->FieldType = iftInteger;
    dmn->fData()->FDefValue = QStringLiteral("1");
    dmn->fData()->SetCheckDef(QStringLiteral("(VALUE > 0)"));
    TTblData* c = s.table(QStringLiteral("customer"));
    c->SetDescription(QStringLiteral("Customers"));
    col(s, c, QStringLiteral("id"), iftInteger, 0, true);
    col(s, c, QStringLiteral("name"), iftVarChar, 40, true)->SetDescription(QStringLiteral("it's the name"));
    col(s, c, QStringLiteral("note"), iftText, 0, false);
    named(s.pk(QStringLiteral("customer"), {QStringLiteral("id")}), QStringLiteral("pk_customer"));
    // There is no separate helper for a unique constraint here: it is built like a primary key
    // over name and then changed to ctUnique.
    auto* uq = named(s.pk(QStringLiteral("customer"), {QStringLiteral("name")}), QStringLiteral("uq_customer_name"));
    uq->SetctType(ctUnique);
    TTblData* o = s.table(QStringLiteral("orders"));
    // The C++ literal holds one backslash, the same value that the server stores from
    // E'back\\slash'. The script has to quote it so that it stays one.
    o->SetDescription(QStringLiteral("back\\slash"));
    col(s, o, QStringLiteral("id"), iftInteger, 0, true);
    col(s, o, QStringLiteral("customer_id"), iftInteger, 0, false);
    // The column's type is iftDomain and the domain is found by name through DomainName. NOT NULL
    // belongs to this column and not to d_qty.
    TFldData* qty = col(s, o, QStringLiteral("qty"), iftDomain, 0, true);
    qty->EditFldDialect().DomainName = QStringLiteral("d_qty");
    col(s, o, QStringLiteral("placed"), iftTimeStamp, 0, false);
    col(s, o, QStringLiteral("price"), iftDouble, 0, false, QStringLiteral("0"));
    named(s.pk(QStringLiteral("orders"), {QStringLiteral("id")}), QStringLiteral("pk_orders"));
    TCtrData* fk = s.fk(QStringLiteral("orders"), QStringLiteral("fk_orders_customer"), {QStringLiteral("customer_id")},
        QStringLiteral("customer"), {QStringLiteral("id")}, udaCascade);
    // The first object depends on the second: the foreign key needs customer to exist. The view
    // and order_total are linked to orders below in the same way.
    s.objs->LinkDepend(fk, c, QString(), 0, 0);
    s.check(QStringLiteral("orders"), QStringLiteral("ck_orders_price"), QStringLiteral(" (price >= 0)"));
    s.index(QStringLiteral("orders"), QStringLiteral("ix_orders_placed"), {QStringLiteral("placed")});
    TViwData* v = s.view(QStringLiteral("v_order_count"),
        QStringLiteral("SELECT customer_id, count(*) FROM orders GROUP BY customer_id"));
    // The view's column names are kept apart from its query, since count(*) in the query does not
    // say that the column is called n.
    v->Flds.Add(QStringLiteral("customer_id"));
    v->Flds.Add(QStringLiteral("n"));
    s.objs->LinkDepend(v, o, QString(), 0, 0);
    TPrcData* total = function(s, QStringLiteral("order_total"), QStringLiteral("INTEGER"),
        QStringLiteral(" SELECT sum(qty)::integer FROM orders WHERE customer_id = c "), QStringLiteral("sql"));
    auto* arg = new TFldData(s.objs);
    arg->SetObjName(QStringLiteral("c"));
    arg->FieldType = iftInteger;
    total->AddParam(arg);
    // This link matters when the target is empty: the server resolves the table names in an SQL
    // function's body on creation, so orders must be there first. touch_order has no such link, as
    // PL/pgSQL looks at its statements only when they run.
    s.objs->LinkDepend(total, o, QString(), 0, 0);
    function(s, QStringLiteral("touch_order"), QStringLiteral("trigger"),
        QStringLiteral(" BEGIN NEW.placed := coalesce(NEW.placed, now()); RETURN NEW; END; "), QStringLiteral("plpgsql"));
    // The empty result type stands for RETURNS void, as in the master's SQL.
    function(s, QStringLiteral("log_nothing"), QString(), QStringLiteral(" BEGIN END; "), QStringLiteral("plpgsql"));
    auto* trg = add<TTrgData>(s, QStringLiteral("orders_touch"));
    trg->SetOwnName(QStringLiteral("orders"));
    // For PostgreSQL the whole clause after the trigger's name is the body, with time, event and
    // function in it. The Firebird trigger below keeps time and event in fields instead.
    trg->SetBody(QStringLiteral("BEFORE INSERT ON orders FOR EACH ROW EXECUTE FUNCTION touch_order()"));
    // The set starts from the number 1 shifted by the privilege's value, which makes one bit for
    // each privilege.
    grant(s, QStringLiteral("customer"), QStringLiteral("tessaly_reader"), TGrantPrivilegeSet(1) << gntSelect);
    kinds(s, QStringLiteral("all_kinds"),
        {{"k_small", iftSmallInt, 0, 0, ""}, {"k_big", iftBigInt, 0, 0, ""}, {"k_num", iftNumeric, 10, 2, ""},
            {"k_char", iftChar, 3, 0, ""}, {"k_bool", iftBoolean, 0, 0, ""}, {"k_date", iftDate, 0, 0, ""},
            {"k_time", iftTime, 0, 0, ""}, {"k_bytes", iftBytea, 0, 0, ""}, {"k_real", iftReal, 0, 0, ""},
            {"k_vc", iftVarChar, 5, 0, "'a''b'"}},
        false);
    add<TSchData>(s, QStringLiteral("sales"))->SetDescription(QStringLiteral("Sales"));
    // The server makes public in each new database, so neither SQL text creates it, but both
    // structures list it. The catalogue leaves the schema line of public out.
    add<TSchData>(s, QStringLiteral("public"));
    pgTicket(s, true);
    auto* pub = add<TPblData>(s, QStringLiteral("pub_orders"));
    TPblArtData* art = pub->AddArticle(QStringLiteral("customer"));
    // Naming columns limits the article to id and name. The orders article names none, and the
    // server then reports all five columns of that table.
    art->Flds = QStringList{QStringLiteral("id"), QStringLiteral("name")};
    // The condition is given without the word WHERE and without outer brackets. The server prints
    // it back as (price > (0)::double precision), because price is a double.
    pub->AddArticle(QStringLiteral("orders"))->WhereClause = QStringLiteral("price > 0");
}

// The structure of kPgTarget, used only in the run that starts from an existing target. It has to
// describe what is really on the server, because the script is worked out from it and then run
// there.
void pgTarget(Side& s)
{
    add<TSchData>(s, QStringLiteral("old_schema"));
    add<TSchData>(s, QStringLiteral("sales"));
    add<TSchData>(s, QStringLiteral("public"));
    pgTicket(s, false);
    add<TPblData>(s, QStringLiteral("pub_old"))->AddArticle(QStringLiteral("customer"));
    add<TPblData>(s, QStringLiteral("pub_orders"))->AddArticle(QStringLiteral("customer"));
    kinds(s, QStringLiteral("all_kinds"),
        {{"k_small", iftInteger, 0, 0, ""}, {"k_num", iftNumeric, 8, 2, ""}, {"k_char", iftChar, 2, 0, ""},
            {"k_date", iftTimeStamp, 0, 0, ""}, {"k_extra", iftInteger, 0, 0, ""}},
        false);
    add<TGnrData>(s, QStringLiteral("seq_old"));
    TGnrData* seq = add<TGnrData>(s, QStringLiteral("seq_order"));
    // IncrementBy and Cycle keep their preset values, which go with the SQL's step of 1 and no
    // CYCLE. Only the step and the cycling differ from the master; the maximum is the same.
    seq->SetMaxValue(QStringLiteral("100000"));
    TTblData* c = s.table(QStringLiteral("customer"));
    col(s, c, QStringLiteral("id"), iftInteger, 0, true);
    col(s, c, QStringLiteral("name"), iftVarChar, 20, false);
    col(s, c, QStringLiteral("obsolete"), iftInteger, 0, false);
    named(s.pk(QStringLiteral("customer"), {QStringLiteral("id")}), QStringLiteral("pk_customer"));
    TTblData* old = s.table(QStringLiteral("old_stuff"));
    col(s, old, QStringLiteral("x"), iftInteger, 0, false);
    TViwData* v = s.view(QStringLiteral("v_old"), QStringLiteral("SELECT id FROM customer"));
    s.objs->LinkDepend(v, c, QString(), 0, 0);
    // Name, parameter and result equal the master's and only the body differs, so this is the case
    // of a function that is replaced and not created.
    TPrcData* total = function(s, QStringLiteral("order_total"), QStringLiteral("INTEGER"), QStringLiteral(" SELECT 0 "),
        QStringLiteral("sql"));
    auto* arg = new TFldData(s.objs);
    arg->SetObjName(QStringLiteral("c"));
    arg->FieldType = iftInteger;
    total->AddParam(arg);
    // Two bits joined: SELECT is in the master too and stays, while UPDATE has to be revoked.
    grant(s, QStringLiteral("customer"), QStringLiteral("tessaly_reader"),
        (TGrantPrivilegeSet(1) << gntSelect) | (TGrantPrivilegeSet(1) << gntUpdate));
}

// ---------------------------------------------------------------------------------------------
// Firebird (the InterBase dialect), through isql-fb and the embedded engine

struct Fb {
    // The databases are plain files in this directory, so there is no host, port or login test as
    // there is for PostgreSQL.
    QString dir = qEnvironmentVariable("TESSALY_TEST_FIREBIRD_DIR");

    // The empty check has to come first, as QDir of an empty path means the current directory and
    // would exist. The client is run only to see that it can be started; no database is opened.
    bool ready() const { return !dir.isEmpty() && QDir(dir).exists() && runTool(QStringLiteral("isql-fb"), {QStringLiteral("-z")}).code == 0; }

    QString file(const QString& db) const { return QDir(dir).filePath(db + QStringLiteral(".fdb")); }

    // create chooses the first statement: CREATE DATABASE for a file that does not exist yet,
    // CONNECT for one that does. A text that changes the terminator with SET TERM must set it back
    // to a semicolon, or the COMMIT added at the end would not be read as a statement.
    ToolResult sql(const QString& db, const QString& text, bool create = false) const
    {
        QTemporaryDir tmp;
        const QString path = tmp.filePath(QStringLiteral("script.sql"));
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly))
            return {};
        // The connection comes first: a script of the comparison holds no CONNECT of its own
        // when no database name is set.
        const QString head = create ? QStringLiteral("CREATE DATABASE ") + SQLStringLiteral(file(db), dbInterBase)
                + QStringLiteral(" USER 'SYSDBA' DEFAULT CHARACTER SET UTF8;\n")
                                    : QStringLiteral("CONNECT ") + SQLStringLiteral(file(db), dbInterBase)
                + QStringLiteral(" USER 'SYSDBA';\n");
        // The line feed before COMMIT keeps it out of a comment that might end the text. The
        // COMMIT makes inserted rows lasting, such as the one in REORDERED that a later call reads
        // back.
        f.write((head + text + QStringLiteral("\nCOMMIT;\n")).toUtf8());
        f.close();
        // -bail stops at the first error and gives a failing exit code, the counterpart of
        // ON_ERROR_STOP in psql.
        return runTool(QStringLiteral("isql-fb"), {QStringLiteral("-bail"), QStringLiteral("-q"), QStringLiteral("-i"), path});
    }

    void recreate(const QString& db) const
    {
        // Only the old file is removed, and a missing one does no harm. The new database is made
        // by the next sql() call with create set, so the tests can also use this method to tidy up
        // at the end.
        QFile::remove(file(db));
    }

    /// The database's structure as sorted text lines read from the RDB$ tables.
    QString catalogue(const QString& db) const
    {
        // The RDB$ names are padded with blanks, hence TRIM. pos counts the columns in front and
        // not the stored position, so gaps left by dropped columns do not matter: stored positions
        // 0, 2 and 3 read as 0, 1 and 2. NOT NULL constraints are left out because the column line
        // shows the flag. A check is kept as triggers, and type 1 picks just one of them. Unlike
        // the PostgreSQL catalogue, this one does compare column order.
        const QString q = QStringLiteral(R"(
SET HEADING OFF;
SELECT CAST(x AS VARCHAR(4000)) FROM (
 SELECT 'column ' || TRIM(rf.RDB$RELATION_NAME) || '.' || TRIM(rf.RDB$FIELD_NAME) || ' type=' || f.RDB$FIELD_TYPE
   || ' len=' || COALESCE(f.RDB$CHARACTER_LENGTH, 0) || ' precision=' || COALESCE(f.RDB$FIELD_PRECISION, 0)
   || ',' || COALESCE(f.RDB$FIELD_SCALE, 0) || ' subtype=' || COALESCE(f.RDB$FIELD_SUB_TYPE, 0)
   || ' notnull=' || COALESCE(rf.RDB$NULL_FLAG, 0) || ' identity=' || COALESCE(rf.RDB$IDENTITY_TYPE, -1)
   || COALESCE(' start=' || (SELECT g.RDB$INITIAL_VALUE FROM RDB$GENERATORS g WHERE g.RDB$GENERATOR_NAME = rf.RDB$GENERATOR_NAME), '')
   || ' pos=' || (SELECT COUNT(*) FROM RDB$RELATION_FIELDS p
        WHERE p.RDB$RELATION_NAME = rf.RDB$RELATION_NAME AND p.RDB$FIELD_POSITION < rf.RDB$FIELD_POSITION)
   || ' default=' || COALESCE(CAST(rf.RDB$DEFAULT_SOURCE AS VARCHAR(200)), '-')
   || ' domain=' || IIF(rf.RDB$FIELD_SOURCE STARTING WITH 'RDB$', '-', TRIM(rf.RDB$FIELD_SOURCE)) AS x
   FROM RDB$RELATION_FIELDS rf JOIN RDB$FIELDS f ON f.RDB$FIELD_NAME = rf.RDB$FIELD_SOURCE
   JOIN RDB$RELATIONS r ON r.RDB$RELATION_NAME = rf.RDB$RELATION_NAME WHERE COALESCE(r.RDB$SYSTEM_FLAG, 0) = 0
 UNION ALL SELECT 'constraint ' || TRIM(c.RDB$RELATION_NAME) || '.' || TRIM(c.RDB$CONSTRAINT_NAME) || ' ' || TRIM(c.RDB$CONSTRAINT_TYPE)
   || ' on ' || COALESCE((SELECT LIST(TRIM(s.RDB$FIELD_NAME)) FROM RDB$INDEX_SEGMENTS s WHERE s.RDB$INDEX_NAME = c.RDB$INDEX_NAME), '-')
   || COALESCE(' refs ' || (SELECT TRIM(k.RDB$CONST_NAME_UQ) || ' delete ' || TRIM(k.RDB$DELETE_RULE) FROM RDB$REF_CONSTRAINTS k
        WHERE k.RDB$CONSTRAINT_NAME = c.RDB$CONSTRAINT_NAME), '')
   FROM RDB$RELATION_CONSTRAINTS c WHERE c.RDB$CONSTRAINT_TYPE <> 'NOT NULL' AND c.RDB$RELATION_NAME NOT STARTING WITH 'RDB$'
 UNION ALL SELECT 'check ' || TRIM(cc.RDB$CONSTRAINT_NAME) || ' ' || CAST(t.RDB$TRIGGER_SOURCE AS VARCHAR(200))
   FROM RDB$CHECK_CONSTRAINTS cc JOIN RDB$TRIGGERS t ON t.RDB$TRIGGER_NAME = cc.RDB$TRIGGER_NAME WHERE t.RDB$TRIGGER_TYPE = 1
 UNION ALL SELECT 'index ' || TRIM(i.RDB$INDEX_NAME) || ' on ' || TRIM(i.RDB$RELATION_NAME) || ' unique=' || COALESCE(i.RDB$UNIQUE_FLAG, 0)
   || ' (' || (SELECT LIST(TRIM(s.RDB$FIELD_NAME)) FROM RDB$INDEX_SEGMENTS s WHERE s.RDB$INDEX_NAME = i.RDB$INDEX_NAME) || ')'
   FROM RDB$INDICES i WHERE COALESCE(i.RDB$SYSTEM_FLAG, 0) = 0 AND i.RDB$INDEX_NAME NOT STARTING WITH 'RDB$'
 UNION ALL SELECT 'comment ' || TRIM(RDB$RELATION_NAME) || ' ' || CAST(RDB$DESCRIPTION AS VARCHAR(200))
   FROM RDB$RELATIONS WHERE RDB$DESCRIPTION IS NOT NULL AND COALESCE(RDB$SYSTEM_FLAG, 0) = 0
 UNION ALL SELECT 'comment ' || TRIM(RDB$RELATION_NAME) || '.' || TRIM(RDB$FIELD_NAME) || ' ' || CAST(RDB$DESCRIPTION AS VARCHAR(200))
   FROM RDB$RELATION_FIELDS WHERE RDB$DESCRIPTION IS NOT NULL AND COALESCE(RDB$SYSTEM_FLAG, 0) = 0
 UNION ALL SELECT 'view ' || TRIM(RDB$RELATION_NAME) || ' ' || CAST(RDB$VIEW_SOURCE AS VARCHAR(500))
   FROM RDB$RELATIONS WHERE RDB$VIEW_BLR IS NOT NULL AND COALESCE(RDB$SYSTEM_FLAG, 0) = 0
 UNION ALL SELECT 'domain ' || TRIM(RDB$FIELD_NAME) || ' type=' || RDB$FIELD_TYPE || ' len=' || COALESCE(RDB$CHARACTER_LENGTH, 0)
   || ' notnull=' || COALESCE(RDB$NULL_FLAG, 0) || ' default='
   || COALESCE(CAST(RDB$DEFAULT_SOURCE AS VARCHAR(200)), '-') || ' check=' || COALESCE(CAST(RDB$VALIDATION_SOURCE AS VARCHAR(200)), '-')
   FROM RDB$FIELDS WHERE RDB$FIELD_NAME NOT STARTING WITH 'RDB$' AND COALESCE(RDB$SYSTEM_FLAG, 0) = 0
 UNION ALL SELECT 'generator ' || TRIM(RDB$GENERATOR_NAME) FROM RDB$GENERATORS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0
 UNION ALL SELECT 'exception ' || TRIM(RDB$EXCEPTION_NAME) || ' ' || RDB$MESSAGE FROM RDB$EXCEPTIONS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0
 UNION ALL SELECT 'procedure ' || TRIM(p.RDB$PROCEDURE_NAME) || ' ' || CAST(p.RDB$PROCEDURE_SOURCE AS VARCHAR(1000))
   FROM RDB$PROCEDURES p WHERE COALESCE(p.RDB$SYSTEM_FLAG, 0) = 0
 UNION ALL SELECT 'parameter ' || TRIM(RDB$PROCEDURE_NAME) || '.' || TRIM(RDB$PARAMETER_NAME) || ' ' || RDB$PARAMETER_TYPE || ' ' || RDB$PARAMETER_NUMBER
   FROM RDB$PROCEDURE_PARAMETERS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0
 UNION ALL SELECT 'trigger ' || TRIM(RDB$TRIGGER_NAME) || ' on ' || TRIM(RDB$RELATION_NAME) || ' type=' || RDB$TRIGGER_TYPE
   || ' position=' || RDB$TRIGGER_SEQUENCE || ' inactive=' || COALESCE(RDB$TRIGGER_INACTIVE, 0) || ' ' || CAST(RDB$TRIGGER_SOURCE AS VARCHAR(1000))
   FROM RDB$TRIGGERS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 AND RDB$TRIGGER_NAME NOT IN (SELECT RDB$TRIGGER_NAME FROM RDB$CHECK_CONSTRAINTS)
 UNION ALL SELECT 'role ' || TRIM(RDB$ROLE_NAME) FROM RDB$ROLES WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0
 UNION ALL SELECT 'privilege ' || TRIM(RDB$USER) || ' ' || TRIM(RDB$PRIVILEGE) || ' ' || TRIM(RDB$RELATION_NAME)
   FROM RDB$USER_PRIVILEGES WHERE RDB$USER <> 'SYSDBA' AND RDB$USER NOT STARTING WITH 'RDB$' AND RDB$USER <> 'PUBLIC'
) ORDER BY 1;
)");
        // One line a row, in a fixed order.
        QStringList rows;
        // isql pads its columns and writes empty lines, so the lines are trimmed and blank ones
        // dropped. A procedure or view source of several lines gives several rows, which the sort
        // may part from each other. Both catalogues go through the same steps, so they can still
        // be compared.
        for (const QString& line : sql(db, q).out.split(QLatin1Char('\n')))
            if (!line.trimmed().isEmpty())
                rows << line.trimmed();
        rows.sort();
        return rows.join(QLatin1Char('\n'));
    }
};

// The master's SQL, mirrored by fbMaster. SET TERM changes the terminator to ^ while procedures
// and triggers are read, since their bodies hold semicolons, and sets it back afterwards. The
// exception comes before CHECK_ORDER and that procedure before the trigger that calls it. A
// backslash has no special meaning in Firebird's text literals, so 'back\slash' is written as it
// is stored.
const char* const kFbMaster = R"(
CREATE DOMAIN D_QTY AS INTEGER DEFAULT 1 CHECK (VALUE > 0);
CREATE DOMAIN D_CODE AS VARCHAR(20) NOT NULL;
CREATE GENERATOR GEN_ORDER;
CREATE EXCEPTION E_BAD_ORDER 'bad order';
CREATE TABLE CUSTOMER (ID INTEGER NOT NULL, NAME VARCHAR(40) NOT NULL, NOTE BLOB SUB_TYPE TEXT,
  CONSTRAINT PK_CUSTOMER PRIMARY KEY (ID), CONSTRAINT UQ_CUSTOMER_NAME UNIQUE (NAME));
CREATE TABLE ORDERS (ID INTEGER NOT NULL, CUSTOMER_ID INTEGER, QTY D_QTY NOT NULL, PLACED TIMESTAMP,
  PRICE DOUBLE PRECISION DEFAULT 0, CONSTRAINT PK_ORDERS PRIMARY KEY (ID));
ALTER TABLE ORDERS ADD CONSTRAINT FK_ORDERS_CUSTOMER FOREIGN KEY (CUSTOMER_ID) REFERENCES CUSTOMER (ID) ON DELETE CASCADE;
ALTER TABLE ORDERS ADD CONSTRAINT CK_ORDERS_PRICE CHECK (PRICE >= 0);
CREATE INDEX IX_ORDERS_PLACED ON ORDERS (PLACED);
CREATE VIEW V_ORDER_COUNT (CUSTOMER_ID, N) AS SELECT CUSTOMER_ID, COUNT(*) FROM ORDERS GROUP BY CUSTOMER_ID;
SET TERM ^ ;
CREATE PROCEDURE ORDER_TOTAL (C INTEGER)
RETURNS (TOTAL INTEGER) AS
BEGIN SELECT SUM(QTY) FROM ORDERS WHERE CUSTOMER_ID = :C INTO :TOTAL; SUSPEND; END^
CREATE PROCEDURE CHECK_ORDER (C INTEGER) AS
BEGIN IF (C < 0) THEN EXCEPTION E_BAD_ORDER; END^
CREATE TRIGGER ORDERS_BI FOR ORDERS
ACTIVE BEFORE INSERT POSITION 0
AS BEGIN IF (NEW.ID IS NULL) THEN NEW.ID = GEN_ID(GEN_ORDER, 1); EXECUTE PROCEDURE CHECK_ORDER(NEW.QTY); END^
SET TERM ; ^
CREATE ROLE R_READER;
GRANT SELECT ON CUSTOMER TO R_READER;
GRANT R_READER TO ANNA;
CREATE TABLE ALL_KINDS (K_SMALL SMALLINT, K_BIG BIGINT, K_NUM NUMERIC(10,2), K_CHAR CHAR(3), K_BOOL BOOLEAN,
  K_DATE DATE, K_TIME TIME, K_BLOB BLOB, K_FLOAT FLOAT, K_VC VARCHAR(5) DEFAULT 'a''b');
CREATE TABLE REORDERED (A INTEGER NOT NULL, B VARCHAR(30) DEFAULT 'b', C D_QTY, D INTEGER NOT NULL, E TIMESTAMP);
CREATE TABLE TICKET (ID INTEGER GENERATED BY DEFAULT AS IDENTITY (START WITH 10), CODE INTEGER);
COMMENT ON TABLE CUSTOMER IS 'Customers';
COMMENT ON COLUMN CUSTOMER.NAME IS 'it''s the name';
COMMENT ON TABLE ORDERS IS 'back\slash';
)";

// The target's SQL, mirrored by fbTarget. REORDERED has the master's columns in reverse order and
// with other types, and its one row shows whether data survives: E, D, C, B, A receive the date,
// 4, 3, 'bee' and 1. The value 3 satisfies the check of D_QTY and 4 allows NOT NULL on D, so the
// server can take both changes. ANNA's direct rights on CUSTOMER are not in the master and must be
// revoked.
const char* const kFbTarget = R"(
CREATE DOMAIN D_CODE AS VARCHAR(10);
CREATE TABLE ALL_KINDS (K_BIG INTEGER, K_NUM NUMERIC(8,2), K_CHAR CHAR(2), K_EXTRA INTEGER);
CREATE TABLE REORDERED (E DATE, D INTEGER, C INTEGER, B VARCHAR(20) DEFAULT 'x', A INTEGER NOT NULL);
INSERT INTO REORDERED VALUES ('2024-05-06', 4, 3, 'bee', 1);
CREATE GENERATOR GEN_OLD;
CREATE TABLE CUSTOMER (ID INTEGER NOT NULL, NAME VARCHAR(20), OBSOLETE INTEGER,
  CONSTRAINT PK_CUSTOMER PRIMARY KEY (ID));
CREATE TABLE OLD_STUFF (X INTEGER);
CREATE VIEW V_OLD AS SELECT ID FROM CUSTOMER;
SET TERM ^ ;
CREATE PROCEDURE CHECK_ORDER (C INTEGER) AS
BEGIN EXIT; END^
SET TERM ; ^
GRANT SELECT, UPDATE ON CUSTOMER TO ANNA;
)";

// Only builds the field. The caller decides whether it is an input or an output by giving it to
// AddParam or AddReturn.
TFldData* param(Side& s, const QString& name, TDBFieldType type)
{
    auto* f = new TFldData(s.objs);
    f->SetObjName(name);
    f->FieldType = type;
    return f;
}

/// D_CODE: VARCHAR(20) NOT NULL in the master, VARCHAR(10) in the target.
void fbCode(Side& s, bool master)
{
    auto* code = add<TDmnData>(s, QStringLiteral("D_CODE"));
    code->fData()->FieldType = iftVarChar;
    code->fData()->CharLength = master ? 20 : 10;
    // Nullable has the opposite sense of the notNull argument that col() takes, hence the
    // negation.
    code->fData()->Nullable = !master;
}

// The structure of kFbMaster, to be changed together with it. It has more dependency links than
// the PostgreSQL one: tables on the domain, the procedure on the exception and the trigger on the
// procedure. They give the order in which an empty database can be filled.
void fbMaster(Side& s)
{
    fbCode(s, true);
    auto* dmn = add<TDmnData>(s, QStringLiteral("D_QTY"));
    dmn->fData()->FieldType = iftInteger;
    dmn->fData()->FDefValue = QStringLiteral("1");
    dmn->fData()->SetCheckDef(QStringLiteral("(VALUE > 0)"));
    add<TGnrData>(s, QStringLiteral("GEN_ORDER"));
    auto* exc = add<TExcData>(s, QStringLiteral("E_BAD_ORDER"));
    exc->Msg = QStringLiteral("bad order");
    TTblData* c = s.table(QStringLiteral("CUSTOMER"));
    c->SetDescription(QStringLiteral("Customers"));
    col(s, c, QStringLiteral("ID"), iftInteger, 0, true);
    col(s, c, QStringLiteral("NAME"), iftVarChar, 40, true)->SetDescription(QStringLiteral("it's the name"));
    col(s, c, QStringLiteral("NOTE"), iftText, 0, false);
    named(s.pk(QStringLiteral("CUSTOMER"), {QStringLiteral("ID")}), QStringLiteral("PK_CUSTOMER"));
    named(s.pk(QStringLiteral("CUSTOMER"), {QStringLiteral("NAME")}), QStringLiteral("UQ_CUSTOMER_NAME"))->SetctType(ctUnique);
    TTblData* o = s.table(QStringLiteral("ORDERS"));
    o->SetDescription(QStringLiteral("back\\slash"));
    col(s, o, QStringLiteral("ID"), iftInteger, 0, true);
    col(s, o, QStringLiteral("CUSTOMER_ID"), iftInteger, 0, false);
    TFldData* qty = col(s, o, QStringLiteral("QTY"), iftDomain, 0, true);
    qty->EditFldDialect().DomainName = QStringLiteral("D_QTY");
    // ORDERS uses D_QTY as the type of a column, so the domain has to be created before the table.
    s.objs->LinkDepend(o, dmn, QString(), 0, 0);
    col(s, o, QStringLiteral("PLACED"), iftTimeStamp, 0, false);
    col(s, o, QStringLiteral("PRICE"), iftDouble, 0, false, QStringLiteral("0"));
    named(s.pk(QStringLiteral("ORDERS"), {QStringLiteral("ID")}), QStringLiteral("PK_ORDERS"));
    TCtrData* fk = s.fk(QStringLiteral("ORDERS"), QStringLiteral("FK_ORDERS_CUSTOMER"), {QStringLiteral("CUSTOMER_ID")},
        QStringLiteral("CUSTOMER"), {QStringLiteral("ID")}, udaCascade);
    s.objs->LinkDepend(fk, c, QString(), 0, 0);
    s.check(QStringLiteral("ORDERS"), QStringLiteral("CK_ORDERS_PRICE"), QStringLiteral(" (PRICE >= 0)"));
    s.index(QStringLiteral("ORDERS"), QStringLiteral("IX_ORDERS_PLACED"), {QStringLiteral("PLACED")});
    TViwData* v = s.view(QStringLiteral("V_ORDER_COUNT"),
        QStringLiteral("SELECT CUSTOMER_ID, COUNT(*) FROM ORDERS GROUP BY CUSTOMER_ID"));
    v->Flds.Add(QStringLiteral("CUSTOMER_ID"));
    v->Flds.Add(QStringLiteral("N"));
    s.objs->LinkDepend(v, o, QString(), 0, 0);
    auto* total = add<TPrcData>(s, QStringLiteral("ORDER_TOTAL"));
    total->AddParam(param(s, QStringLiteral("C"), iftInteger));
    total->AddReturn(param(s, QStringLiteral("TOTAL"), iftInteger));
    // ORDER_TOTAL returns rows through SUSPEND and is meant to be selected from. CHECK_ORDER
    // returns nothing and leaves this flag alone.
    total->SelectProc = true;
    // A procedure's body starts at BEGIN, while the trigger's body further down includes the
    // leading AS.
    total->SetBody(QStringLiteral("BEGIN SELECT SUM(QTY) FROM ORDERS WHERE CUSTOMER_ID = :C INTO :TOTAL; SUSPEND; END"));
    s.objs->LinkDepend(total, o, QString(), 0, 0);
    auto* check = add<TPrcData>(s, QStringLiteral("CHECK_ORDER"));
    check->AddParam(param(s, QStringLiteral("C"), iftInteger));
    check->SetBody(QStringLiteral("BEGIN IF (C < 0) THEN EXCEPTION E_BAD_ORDER; END"));
    s.objs->LinkDepend(check, exc, QString(), 0, 0);
    auto* trg = add<TTrgData>(s, QStringLiteral("ORDERS_BI"));
    trg->SetOwnName(QStringLiteral("ORDERS"));
    // The header of a Firebird trigger is held in fields: BEFORE here and the event in the next
    // line as one bit of a set. Active state and position are not set, and the SQL asks for ACTIVE
    // and POSITION 0.
    trg->BefAft = baBefore;
    trg->InsUpdDel = iudBit(iudInsert);
    trg->SetBody(QStringLiteral("AS BEGIN IF (NEW.ID IS NULL) THEN NEW.ID = GEN_ID(GEN_ORDER, 1); EXECUTE PROCEDURE CHECK_ORDER(NEW.QTY); END"));
    // This closes a chain: the exception is needed by CHECK_ORDER, and CHECK_ORDER by the trigger.
    s.objs->LinkDepend(trg, check, QString(), 0, 0);
    auto* role = add<TRolData>(s, QStringLiteral("R_READER"));
    role->UserType = usrRol;
    grant(s, QStringLiteral("CUSTOMER"), QStringLiteral("R_READER"), TGrantPrivilegeSet(1) << gntSelect);
    // Membership in a role is kept as a grant whose object is the role. It is built by hand
    // because grant() fixes the object type to a table, and no privilege is set since GRANT
    // R_READER TO ANNA names none.
    auto* member = new TGntData(s.objs);
    member->SetObjName(QStringLiteral("ANNA.R_READER"));
    member->GntObjType = dboRole;
    member->GntObjName = QStringLiteral("R_READER");
    member->User = QStringLiteral("ANNA");
    s.objs->AddObj(member, true);
    kinds(s, QStringLiteral("ALL_KINDS"),
        {{"k_small", iftSmallInt, 0, 0, ""}, {"k_big", iftBigInt, 0, 0, ""}, {"k_num", iftNumeric, 10, 2, ""},
            {"k_char", iftChar, 3, 0, ""}, {"k_bool", iftBoolean, 0, 0, ""}, {"k_date", iftDate, 0, 0, ""},
            {"k_time", iftTime, 0, 0, ""}, {"k_blob", iftBlob, 0, 0, ""}, {"k_float", iftFloat, 0, 0, ""},
            {"k_vc", iftVarChar, 5, 0, "'a''b'"}},
        true);
    // Columns are added in the order A to E, and here the order itself is under test, as the
    // target adds them from E to A.
    TTblData* r = s.table(QStringLiteral("REORDERED"));
    col(s, r, QStringLiteral("A"), iftInteger, 0, true);
    col(s, r, QStringLiteral("B"), iftVarChar, 30, false, QStringLiteral("'b'"));
    col(s, r, QStringLiteral("C"), iftDomain, 0, false)->EditFldDialect().DomainName = QStringLiteral("D_QTY");
    s.objs->LinkDepend(r, dmn, QString(), 0, 0);
    col(s, r, QStringLiteral("D"), iftInteger, 0, true);
    col(s, r, QStringLiteral("E"), iftTimeStamp, 0, false);
    TTblData* ticket = s.table(QStringLiteral("TICKET"));
    // The column is marked NOT NULL though the SQL does not say so, because Firebird makes an
    // identity column NOT NULL by itself.
    TFldData* id = col(s, ticket, QStringLiteral("ID"), iftInteger, 0, true);
    id->EditFldDialect().Identity = true;
    id->EditFldDialect().IdentitySeed = 10;
    col(s, ticket, QStringLiteral("CODE"), iftInteger, 0, false);
}

// The structure of kFbTarget for the run with an existing target. TICKET, ORDERS and the role are
// absent on purpose, so even this run has to create objects as well as change and drop them.
void fbTarget(Side& s)
{
    fbCode(s, false);
    TTblData* r = s.table(QStringLiteral("REORDERED"));
    // DATE here against TIMESTAMP in the master: the script must convert the column and also move
    // it from first place to last.
    col(s, r, QStringLiteral("E"), iftDate, 0, false);
    col(s, r, QStringLiteral("D"), iftInteger, 0, false);
    col(s, r, QStringLiteral("C"), iftInteger, 0, false);
    col(s, r, QStringLiteral("B"), iftVarChar, 20, false, QStringLiteral("'x'"));
    col(s, r, QStringLiteral("A"), iftInteger, 0, true);
    kinds(s, QStringLiteral("ALL_KINDS"),
        {{"k_big", iftInteger, 0, 0, ""}, {"k_num", iftNumeric, 8, 2, ""}, {"k_char", iftChar, 2, 0, ""},
            {"k_extra", iftInteger, 0, 0, ""}},
        true);
    add<TGnrData>(s, QStringLiteral("GEN_OLD"));
    TTblData* c = s.table(QStringLiteral("CUSTOMER"));
    col(s, c, QStringLiteral("ID"), iftInteger, 0, true);
    col(s, c, QStringLiteral("NAME"), iftVarChar, 20, false);
    col(s, c, QStringLiteral("OBSOLETE"), iftInteger, 0, false);
    named(s.pk(QStringLiteral("CUSTOMER"), {QStringLiteral("ID")}), QStringLiteral("PK_CUSTOMER"));
    TTblData* old = s.table(QStringLiteral("OLD_STUFF"));
    col(s, old, QStringLiteral("X"), iftInteger, 0, false);
    TViwData* v = s.view(QStringLiteral("V_OLD"), QStringLiteral("SELECT ID FROM CUSTOMER"));
    s.objs->LinkDepend(v, c, QString(), 0, 0);
    // Same name and parameter as in the master with an empty body, so the script has to replace
    // the procedure before the new trigger can make use of it.
    auto* check = add<TPrcData>(s, QStringLiteral("CHECK_ORDER"));
    check->AddParam(param(s, QStringLiteral("C"), iftInteger));
    check->SetBody(QStringLiteral("BEGIN EXIT; END"));
    grant(s, QStringLiteral("CUSTOMER"), QStringLiteral("ANNA"),
        (TGrantPrivilegeSet(1) << gntSelect) | (TGrantPrivilegeSet(1) << gntUpdate));
}

} // namespace

TEST(OtherServers, PostgreSQLScriptMakesTheTargetTheMaster)
{
    Pg pg;
    // Two ways out: in CI the failure is already recorded and the plain return ends the test,
    // elsewhere GTEST_SKIP leaves it and marks it as skipped.
    if (!pg.ready()) {
        if (!unavailable("PostgreSQL"))
            GTEST_SKIP() << "PostgreSQL test server is not running (start scripts/test-server.sh with postgresql installed)";
        return;
    }
    // Roles belong to the whole server and outlive the dropped databases, so the role may be left
    // from an earlier run. CREATE ROLE has no IF NOT EXISTS, hence the block that ignores
    // duplicate_object. It has to run before the scripts that grant rights to the role.
    pg.query(QStringLiteral("postgres"),
        QStringLiteral("DO $$ BEGIN CREATE ROLE tessaly_reader; EXCEPTION WHEN duplicate_object THEN NULL; END $$"));
    const QString master = QStringLiteral("tessaly_odb_master");
    const QString target = QStringLiteral("tessaly_odb_target");
    pg.recreate(master);
    ToolResult made = pg.sql(master, QString::fromUtf8(kPgMaster));
    ASSERT_EQ(made.code, 0) << made.out.toStdString();
    // Read once from the server and used for both runs, so the expected text is the server's own
    // account of the master and not a constant kept here.
    const QString wanted = pg.catalogue(master);
    ASSERT_FALSE(wanted.isEmpty());
    // A failed catalogue query would give the same error text for master and target, and the
    // comparison would pass. These lines prove that the query ran and that it prints schemas,
    // identities and publications, kinds which are easy to lose unnoticed.
    for (const char* line : {"schema sales Sales", "identity ticket.id BY DEFAULT 10 5", "identity ticket.serial ALWAYS 1 1",
             "publication pub_orders customer(id,name) orders(id,customer_id,qty,placed,price) where (price > (0)::double precision)"})
        ASSERT_TRUE(wanted.contains(QLatin1String(line))) << line << "\n" << wanted.toStdString();

    // The first turn alters an existing target, the second fills an empty one. In the second the
    // target's structure stays empty as well, so everything has to be created in an order the
    // server accepts.
    for (const bool fromEmpty : {false, true}) {
        pg.recreate(target);
        if (!fromEmpty) {
            made = pg.sql(target, QString::fromUtf8(kPgTarget));
            ASSERT_EQ(made.code, 0) << made.out.toStdString();
        }
        // Both structures are built anew in each turn, so nothing of the first comparison reaches
        // the second.
        Side m, t;
        m.objs->SetDatabaseType(dbPostgreSQL);
        t.objs->SetDatabaseType(dbPostgreSQL);
        pgMaster(m);
        if (!fromEmpty)
            pgTarget(t);
        QStringList errors;
        const QString script = compare(dbPostgreSQL, m, t, &errors);
        EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
        // The script was worked out from the object model but runs on the real database, so a
        // wrong order, a missing dependency or bad syntax shows as a non-zero code.
        const ToolResult ran = pg.sql(target, script);
        ASSERT_EQ(ran.code, 0) << "script:\n" << script.toStdString() << "\npsql:\n" << ran.out.toStdString();
        // A script may run without error and still leave a difference, so the structure itself is
        // compared and the script is printed with a mismatch.
        EXPECT_EQ(pg.catalogue(target).toStdString(), wanted.toStdString()) << "script:\n" << script.toStdString();
    }
    // A failed ASSERT returns before this point and leaves both databases on the server, where
    // they can be looked at. recreate() drops them at the start of the next run.
    pg.query(QStringLiteral("postgres"), QStringLiteral("DROP DATABASE IF EXISTS ") + master);
    pg.query(QStringLiteral("postgres"), QStringLiteral("DROP DATABASE IF EXISTS ") + target);
}

TEST(OtherServers, FirebirdScriptMakesTheTargetTheMaster)
{
    Fb fb;
    if (!fb.ready()) {
        if (!unavailable("Firebird"))
            GTEST_SKIP() << "Firebird is not at hand (install firebird3.0-utils and start scripts/test-server.sh)";
        return;
    }
    const QString master = QStringLiteral("odb_master");
    const QString target = QStringLiteral("odb_target");
    // The file must be gone before the next call, because CREATE DATABASE refuses to overwrite an
    // existing one.
    fb.recreate(master);
    ToolResult made = fb.sql(master, QString::fromUtf8(kFbMaster), true);
    ASSERT_EQ(made.code, 0) << made.out.toStdString();
    const QString wanted = fb.catalogue(master);
    // The trigger's name shows that the catalogue holds real rows and not merely an error message
    // from isql.
    ASSERT_TRUE(wanted.contains(QLatin1String("ORDERS_BI"))) << wanted.toStdString();

    for (const bool fromEmpty : {false, true}) {
        fb.recreate(target);
        // Even the empty run needs this call: with an empty text it still creates the database to
        // which the script will connect.
        made = fb.sql(target, fromEmpty ? QString() : QString::fromUtf8(kFbTarget), true);
        ASSERT_EQ(made.code, 0) << made.out.toStdString();
        Side m, t;
        for (Side* side : {&m, &t}) {
            side->objs->SetDatabaseType(dbInterBase);
            // The structures hold BOOLEAN and identity columns, which Firebird has from 3.0 on, so
            // both sides are set to that server version before they are filled.
            side->objs->IBServerOptions().SQLServerVersion = st_Firebird_30;
        }
        fbMaster(m);
        if (!fromEmpty)
            fbTarget(t);
        QStringList errors;
        const QString script = compare(dbInterBase, m, t, &errors);
        EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
        // The header's CONNECT names no database here: the connection of the run stands in.
        QStringList body = script.split(QLatin1Char('\n'));
        // fb.sql puts its own CONNECT with the real file in front, so each line of the script that
        // starts with that word is taken out. The test is for capitals and a following blank at
        // the very start of the line.
        body.removeIf([](const QString& l) { return l.startsWith(QLatin1String("CONNECT ")); });
        const ToolResult ran = fb.sql(target, body.join(QLatin1Char('\n')));
        ASSERT_EQ(ran.code, 0) << "script:\n" << script.toStdString() << "\nisql:\n" << ran.out.toStdString();
        EXPECT_EQ(fb.catalogue(target).toStdString(), wanted.toStdString()) << "script:\n" << script.toStdString();
        if (!fromEmpty) {
            // Equal catalogues would also result from dropping and adding columns. These
            // statements prove that the existing ones were changed in place. POSITION counts from
            // 1, so A, last in the target, goes to 1 and E, first in the target, goes to 5.
            for (const char* text : {"ALTER TABLE REORDERED ALTER COLUMN C TYPE D_QTY", "ALTER TABLE REORDERED ALTER COLUMN D SET NOT NULL",
                     "ALTER TABLE REORDERED ALTER COLUMN B SET DEFAULT 'b'", "ALTER TABLE REORDERED ALTER COLUMN A POSITION 1",
                     "ALTER TABLE REORDERED ALTER COLUMN E POSITION 5"})
                EXPECT_TRUE(script.contains(QLatin1String(text))) << text << "\n" << script.toStdString();
            // The reordered and retyped columns kept their values.
            const ToolResult row = fb.sql(target, QStringLiteral("SET HEADING OFF;\nSELECT A || '|' || B || '|' || C || '|' || D || '|' || E FROM REORDERED;"));
            // The row was inserted as E, D, C, B, A and is read as A to E: 1, bee, 3, 4 and the
            // date, now a timestamp at midnight. contains() is used because the server prints a
            // fraction of a second after it.
            EXPECT_TRUE(row.out.contains(QLatin1String("1|bee|3|4|2024-05-06 00:00:00"))) << row.out.toStdString();
        }
    }
    fb.recreate(master);
    fb.recreate(target);
}

namespace {

/// A column type as the server's DDL states it and as the structure holds it.
struct FbType {
    // The type as written into CREATE TABLE and ALTER COLUMN. It must state the same type as the
    // three fields after it, or the server and the engine would be asked about different changes.
    const char* sql;
    TDBFieldType type;
    int length; ///< characters, or the precision of NUMERIC and DECIMAL
    int scale;
};

TFldData* fbColumn(Side& s, const FbType& t)
{
    // The first call makes the table and later calls find it as the first of the structure, so all
    // columns of one side share a single table. The number of fields already present makes each
    // name different.
    TTblData* table = s.objs->Tbl.Count() ? static_cast<TTblData*>(s.objs->Tbl.Objects(0)) : s.table(QStringLiteral("T"));
    TFldData* f = s.col(table, QStringLiteral("X%1").arg(table->FieldCount()), t.type, 0, false);
    // DECIMAL is handled like NUMERIC here, because the pairs include changes between the two.
    if (t.type == iftNumeric || t.type == iftDecimal) {
        f->Precision = t.length;
        f->Scale = t.scale;
    } else {
        f->CharLength = t.length;
    }
    return f;
}

} // namespace

// Each pair of types is changed in place on the server; the engine's verdict must agree: what
// it writes as ALTER COLUMN ... TYPE (safe, or lossy with conversions allowed) the server
// takes, and what the server refuses the engine writes as a comment.
TEST(OtherServers, FirebirdTakesTheTypeChangesTheEngineWrites)
{
    Fb fb;
    if (!fb.ready()) {
        if (!unavailable("Firebird"))
            GTEST_SKIP() << "Firebird is not at hand (install firebird3.0-utils and start scripts/test-server.sh)";
        return;
    }
    // The short names carry the size: n82 is NUMERIC(8,2), vc10 is VARCHAR(10) and c5 is CHAR(5).
    const FbType smallint{"SMALLINT", iftSmallInt, 0, 0}, integer{"INTEGER", iftInteger, 0, 0}, bigint{"BIGINT", iftBigInt, 0, 0},
        n82{"NUMERIC(8,2)", iftNumeric, 8, 2}, n93{"NUMERIC(9,3)", iftNumeric, 9, 3}, n91{"NUMERIC(9,1)", iftNumeric, 9, 1},
        n62{"NUMERIC(6,2)", iftNumeric, 6, 2}, n83{"NUMERIC(8,3)", iftNumeric, 8, 3}, n102{"NUMERIC(10,2)", iftNumeric, 10, 2},
        n182{"NUMERIC(18,2)", iftNumeric, 18, 2}, n42{"NUMERIC(4,2)", iftNumeric, 4, 2}, d42{"DECIMAL(4,2)", iftDecimal, 4, 2},
        flt{"FLOAT", iftFloat, 0, 0}, dbl{"DOUBLE PRECISION", iftDouble, 0, 0}, date{"DATE", iftDate, 0, 0},
        time{"TIME", iftTime, 0, 0}, ts{"TIMESTAMP", iftTimeStamp, 0, 0}, boolean{"BOOLEAN", iftBoolean, 0, 0},
        blob{"BLOB", iftBlob, 0, 0}, text{"BLOB SUB_TYPE TEXT", iftText, 0, 0}, vc5{"VARCHAR(5)", iftVarChar, 5, 0},
        vc6{"VARCHAR(6)", iftVarChar, 6, 0}, vc10{"VARCHAR(10)", iftVarChar, 10, 0}, vc11{"VARCHAR(11)", iftVarChar, 11, 0},
        vc12{"VARCHAR(12)", iftVarChar, 12, 0}, vc13{"VARCHAR(13)", iftVarChar, 13, 0}, vc20{"VARCHAR(20)", iftVarChar, 20, 0},
        vc24{"VARCHAR(24)", iftVarChar, 24, 0}, vc25{"VARCHAR(25)", iftVarChar, 25, 0}, c5{"CHAR(5)", iftChar, 5, 0},
        c4{"CHAR(4)", iftChar, 4, 0};
    // Each pair reads from the old type to the new one. Several conversions to text come in two
    // lengths one character apart, to find the exact limit: the longest SMALLINT, -32768, needs 6
    // characters and not 5, and the longest INTEGER, -2147483648, needs 11 and not 10. The place
    // in this list ties together the table, the ALTER line and the verdict of a pair.
    const std::vector<std::pair<FbType, FbType>> pairs = {{smallint, integer}, {integer, bigint}, {smallint, bigint},
        {integer, smallint}, {bigint, integer}, {n82, n93}, {n82, n91}, {n82, n62}, {n82, n83}, {n82, n102}, {n82, n182},
        {integer, n182}, {bigint, n182}, {n42, d42}, {d42, n42}, {n82, dbl}, {n182, dbl}, {integer, dbl}, {integer, flt},
        {bigint, dbl}, {flt, dbl}, {dbl, flt}, {date, ts}, {ts, date}, {ts, time}, {time, ts}, {date, time}, {date, integer},
        {integer, date}, {boolean, vc5}, {integer, boolean}, {smallint, vc5}, {smallint, vc6}, {integer, vc10}, {integer, vc11},
        {n82, vc11}, {n82, vc12}, {flt, vc13}, {dbl, vc24}, {dbl, vc25}, {date, vc10}, {time, vc12}, {time, vc13}, {ts, vc24},
        {ts, vc25}, {c5, c4}, {c5, vc5}, {vc5, c5}, {vc10, vc5}, {vc5, vc20}, {vc5, integer}, {blob, text}, {text, vc20},
        {vc20, text}};
    const QString db = QStringLiteral("odb_types");
    fb.recreate(db);
    QStringList make, alter;
    std::vector<TFldData::TIBTypeChange> verdicts;
    Side from, to;
    for (Side* side : {&from, &to})
        side->objs->SetDatabaseType(dbInterBase);
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        // Each pair has its own table, T0, T1 and so on, so a refused change cannot influence the
        // pairs after it.
        make << QStringLiteral("CREATE TABLE T%1 (X %2);").arg(i).arg(QLatin1String(pairs[i].first.sql));
        alter << QStringLiteral("ALTER TABLE T%1 ALTER COLUMN X TYPE %2;").arg(i).arg(QLatin1String(pairs[i].second.sql));
        // The engine judges the two field objects alone, and its answer is stored before the
        // server is asked. The order of verdicts is the order of pairs.
        verdicts.push_back(TFldData::InterBaseTypeChange(fbColumn(from, pairs[i].first), fbColumn(to, pairs[i].second), 3));
    }
    ASSERT_EQ(fb.sql(db, make.join(QLatin1Char('\n')), true).code, 0);
    // One statement a line, run without -bail: a refused one is reported with its line.
    QTemporaryDir tmp;
    const QString path = tmp.filePath(QStringLiteral("alter.sql"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write((QStringLiteral("CONNECT ") + SQLStringLiteral(fb.file(db), dbInterBase) + QStringLiteral(" USER 'SYSDBA';\n")
                + alter.join(QLatin1Char('\n')) + QStringLiteral("\nCOMMIT;\n"))
                .toUtf8());
    f.close();
    // The exit code is not looked at, since refused statements are expected. The messages in the
    // output are what counts.
    const ToolResult ran = runTool(QStringLiteral("isql-fb"), {QStringLiteral("-q"), QStringLiteral("-i"), path});
    QSet<int> refusedLines;
    static const QRegularExpression after(QStringLiteral("After line (\\d+) in file"));
    // The output may hold many messages, so all matches are walked and the line numbers collected
    // in a set for the lookup below.
    for (auto it = after.globalMatch(ran.out); it.hasNext();)
        refusedLines.insert(it.next().captured(1).toInt());
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        const bool refused = refusedLines.contains(int(i) + 1); // the CONNECT is line 1
        const TFldData::TIBTypeChange v = verdicts[i];
        // These three verdicts mean that the server should take the change. A type that stays the
        // same belongs with them, since the ALTER is sent for it too. Any other verdict must meet
        // a refusal.
        const bool written = v == TFldData::ibtSame || v == TFldData::ibtSafe || v == TFldData::ibtLossy;
        // The check works both ways: it fails when the engine writes a change the server refuses,
        // and also when it holds back one the server takes. EXPECT lets the loop go on, so one run
        // reports all pairs that disagree.
        EXPECT_EQ(written, !refused) << pairs[i].first.sql << " -> " << pairs[i].second.sql << " verdict " << v << "\n"
                                     << ran.out.toStdString();
    }
    fb.recreate(db);
}

// The names PostgreSQL gives unnamed constraints are recognised as generated ones (moved to the
// system name, so that the constraint is matched by its text).
TEST(OtherServers, PostgreSQLGeneratedConstraintNames)
{
    Pg pg;
    if (!pg.ready()) {
        if (!unavailable("PostgreSQL"))
            GTEST_SKIP() << "PostgreSQL test server is not running";
        return;
    }
    const QString db = QStringLiteral("tessaly_odb_names");
    pg.recreate(db);
    // No constraint is named, so the server makes up all the names: one primary key, two unique
    // constraints, four checks and four foreign keys. The repeats are intended: two foreign keys
    // on d cannot share a name, so the server gives p_d_fkey to one and p_d_fkey1 to the other.
    // The unique (c, d) is also what the two-column foreign key refers to.
    ASSERT_EQ(pg.sql(db, QStringLiteral("CREATE TABLE p (a int primary key, b int unique, c int, d int, e int check (e > 0), "
                                        "check (c > d), check (c > 1), check (d > 1 AND c > 1), unique (c, d), "
                                        "foreign key (c) references p(a), foreign key (c, d) references p (c, d), "
                                        "foreign key (d) references p(a), foreign key (d) references p(a))"))
                  .code,
        0);
    // name, kind letter, the columns of the constraint's key
    const ToolResult rows = pg.query(db, QStringLiteral("SELECT conname || '|' || contype::text || '|' || coalesce((SELECT string_agg(attname, ',' ORDER BY k.ord) "
                                                        "FROM unnest(conkey) WITH ORDINALITY k(n, ord) JOIN pg_attribute ON attrelid = conrelid AND attnum = k.n), '') "
                                                        "FROM pg_constraint WHERE conrelid = 'p'::regclass"));
    const QStringList lines = rows.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // One plus two plus four plus four constraints. A failed query or a missing row stops the test
    // here, before the loop could pass by checking too little.
    ASSERT_EQ(lines.size(), 11) << rows.out.toStdString();
    Side s;
    s.objs->SetDatabaseType(dbPostgreSQL);
    for (const QString& line : lines) {
        const QStringList parts = line.split(QLatin1Char('|'));
        ASSERT_EQ(parts.size(), 3);
        // The constraint is never added to the structure, so the pointer owns it and frees it at
        // the end of each turn. It is still built with s.objs, which carries the PostgreSQL
        // dialect.
        auto c = std::make_unique<TCtrData>(s.objs);
        const QChar kind = parts[1].at(0);
        // PostgreSQL's kind letters are p, u and f. Whatever remains is taken as a check, the only
        // other kind that this table declares.
        c->SetctType(kind == QLatin1Char('p') ? ctPKey : kind == QLatin1Char('u') ? ctUnique : kind == QLatin1Char('f') ? ctFKey : ctCheck);
        c->SetTblName(QStringLiteral("p"));
        // For a check the server lists the columns that its expression uses, which are not key
        // columns, so they are not put into Flds.
        if (kind != QLatin1Char('c'))
            for (const QString& col : parts[2].split(QLatin1Char(','), Qt::SkipEmptyParts))
                c->Flds.Add(col);
        c->SetObjName(parts[0]);
        // Kind, table and key columns are set by now, and a generated name is made up from them.
        // EXPECT and the printed name show each name that is not recognised, not only the first.
        EXPECT_TRUE(c->CheckSysName()) << parts[0].toStdString();
    }
    pg.query(QStringLiteral("postgres"), QStringLiteral("DROP DATABASE IF EXISTS ") + db);
}
