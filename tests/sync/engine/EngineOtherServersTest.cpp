// Comparison scripts of PostgreSQL and Firebird run by each database's own client on a real
// server: the master and the target are made on the server from their SQL, the same
// structures are built in the object model, and the script that the comparison writes is run
// on the target (psql with ON_ERROR_STOP, isql-fb with -bail). The target's catalogue must then
// read as the master's. A second run starts from an empty database.
#include "EngineTestSupport.h"
#include "sync/engine/DmnData.h"
#include "sync/engine/ExcData.h"
#include "sync/engine/RolData.h"
#include "sync/engine/GnrData.h"
#include "sync/engine/GntData.h"
#include "sync/engine/PrcData.h"
#include "sync/engine/SQLExec.h"
#include "sync/engine/TrgData.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

using namespace enginetest;

namespace {

struct ToolResult {
    int code = -1;
    QString out;
};

/// Runs a client with an argument list (no shell) and returns its exit code and its output.
ToolResult runTool(const QString& program, const QStringList& args, const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment())
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    ToolResult r;
    if (!p.waitForStarted(10000)) {
        r.out = QStringLiteral("cannot start ") + program;
        return r;
    }
    p.closeWriteChannel();
    p.waitForFinished(120000);
    r.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromUtf8(p.readAll());
    return r;
}

/// Skips when a server is not at hand on a developer's machine; in CI it is a failure.
bool unavailable(const char* what)
{
    if (qEnvironmentVariableIsSet("CI") && qgetenv("CI") != "false") {
        ADD_FAILURE() << what << " test server is not running (scripts/test-server.sh starts it)";
        return true;
    }
    return false;
}

QString scriptOf(TMySQLExec& exec)
{
    QStringList lines;
    exec.GetScript(lines, false);
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

/// A comparison of two structures of one dialect with every kind compared.
QString compare(TDatabaseType type, Side& master, Side& target, QStringList* errors,
    const std::function<void(TDBComparer&)>& setUp = {})
{
    CompareRun run;
    run.comparer.SetDatabaseType(type);
    run.comparer.SetCompareObjects(cmpAllObjects);
    run.exec.SetDatabaseType(type);
    if (setUp)
        setUp(run.comparer);
    run(master, target);
    *errors = run.errors;
    return scriptOf(run.exec);
}

// ---------------------------------------------------------------------------------------------
// PostgreSQL

struct Pg {
    QString host = qEnvironmentVariable("TESSALY_TEST_PG_HOST");
    QString port = qEnvironmentVariable("TESSALY_TEST_PG_PORT");
    QString user = qEnvironmentVariable("TESSALY_TEST_PG_USER");

    bool ready() const { return !port.isEmpty() && runTool(QStringLiteral("psql"), args(QStringLiteral("postgres")) << QStringLiteral("-c") << QStringLiteral("SELECT 1")).code == 0; }

    QStringList args(const QString& db) const
    {
        return {QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-v"), QStringLiteral("ON_ERROR_STOP=1"),
            QStringLiteral("-h"), host, QStringLiteral("-p"), port, QStringLiteral("-U"), user, QStringLiteral("-d"), db};
    }

    ToolResult sql(const QString& db, const QString& text) const
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("script.sql"));
        QFile f(file);
        if (!f.open(QIODevice::WriteOnly))
            return {};
        f.write(text.toUtf8());
        f.close();
        return runTool(QStringLiteral("psql"), args(db) << QStringLiteral("-f") << file);
    }

    ToolResult query(const QString& db, const QString& text) const
    {
        return runTool(QStringLiteral("psql"), args(db) << QStringLiteral("-A") << QStringLiteral("-t") << QStringLiteral("-c") << text);
    }

    void recreate(const QString& db) const
    {
        query(QStringLiteral("postgres"), QStringLiteral("DROP DATABASE IF EXISTS ") + db);
        query(QStringLiteral("postgres"), QStringLiteral("CREATE DATABASE ") + db);
    }

    /// The database's structure as sorted text lines: columns, constraints, indexes, views,
    /// sequences, domains, functions, triggers and table privileges of the public schema.
    QString catalogue(const QString& db) const
    {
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
 UNION ALL SELECT 'grant ' || grantee || ' ' || privilege_type || ' ' || table_name
   FROM information_schema.role_table_grants WHERE table_schema = 'public' AND grantee <> current_user
) c ORDER BY x)");
        return query(db, q).out;
    }
};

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
)";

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
)";

/// The column kinds of a table: name, type, length (precision), scale.
struct Kind {
    const char* name;
    TDBFieldType type;
    int length;
    int scale;
    const char* def;
};

void kinds(Side& s, const QString& table, std::initializer_list<Kind> list, bool upper)
{
    TTblData* t = s.table(table);
    for (const Kind& k : list) {
        const QString name = upper ? QString::fromLatin1(k.name).toUpper() : QString::fromLatin1(k.name);
        TFldData* f = s.col(t, name, k.type, 0, false, QString::fromLatin1(k.def));
        if (k.type == iftNumeric) {
            f->Precision = k.length;
            f->Scale = k.scale;
        } else {
            f->CharLength = k.length;
        }
    }
}

TFldData* col(Side& s, TTblData* t, const QString& name, TDBFieldType type, int length, bool notNull,
    const QString& def = QString())
{
    return s.col(t, name, type, length, notNull, def);
}

TCtrData* named(TCtrData* c, const QString& name)
{
    c->SetObjName(name);
    return c;
}

TPrcData* function(Side& s, const QString& name, const QString& returns, const QString& body, const QString& language)
{
    auto* p = add<TPrcData>(s, name);
    p->Func = true;
    p->ReturnsTable = returns;
    p->SetBody(body);
    p->Language = language;
    return p;
}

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

void pgMaster(Side& s)
{
    TGnrData* seq = add<TGnrData>(s, QStringLiteral("seq_order"));
    seq->IncrementBy = QStringLiteral("5");
    seq->SetMaxValue(QStringLiteral("100000"));
    seq->Cycle = true;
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
    auto* uq = named(s.pk(QStringLiteral("customer"), {QStringLiteral("name")}), QStringLiteral("uq_customer_name"));
    uq->SetctType(ctUnique);
    TTblData* o = s.table(QStringLiteral("orders"));
    o->SetDescription(QStringLiteral("back\\slash"));
    col(s, o, QStringLiteral("id"), iftInteger, 0, true);
    col(s, o, QStringLiteral("customer_id"), iftInteger, 0, false);
    TFldData* qty = col(s, o, QStringLiteral("qty"), iftDomain, 0, true);
    qty->EditFldDialect().DomainName = QStringLiteral("d_qty");
    col(s, o, QStringLiteral("placed"), iftTimeStamp, 0, false);
    col(s, o, QStringLiteral("price"), iftDouble, 0, false, QStringLiteral("0"));
    named(s.pk(QStringLiteral("orders"), {QStringLiteral("id")}), QStringLiteral("pk_orders"));
    TCtrData* fk = s.fk(QStringLiteral("orders"), QStringLiteral("fk_orders_customer"), {QStringLiteral("customer_id")},
        QStringLiteral("customer"), {QStringLiteral("id")}, udaCascade);
    s.objs->LinkDepend(fk, c, QString(), 0, 0);
    s.check(QStringLiteral("orders"), QStringLiteral("ck_orders_price"), QStringLiteral(" (price >= 0)"));
    s.index(QStringLiteral("orders"), QStringLiteral("ix_orders_placed"), {QStringLiteral("placed")});
    TViwData* v = s.view(QStringLiteral("v_order_count"),
        QStringLiteral("SELECT customer_id, count(*) FROM orders GROUP BY customer_id"));
    v->Flds.Add(QStringLiteral("customer_id"));
    v->Flds.Add(QStringLiteral("n"));
    s.objs->LinkDepend(v, o, QString(), 0, 0);
    TPrcData* total = function(s, QStringLiteral("order_total"), QStringLiteral("INTEGER"),
        QStringLiteral(" SELECT sum(qty)::integer FROM orders WHERE customer_id = c "), QStringLiteral("sql"));
    auto* arg = new TFldData(s.objs);
    arg->SetObjName(QStringLiteral("c"));
    arg->FieldType = iftInteger;
    total->AddParam(arg);
    s.objs->LinkDepend(total, o, QString(), 0, 0);
    function(s, QStringLiteral("touch_order"), QStringLiteral("trigger"),
        QStringLiteral(" BEGIN NEW.placed := coalesce(NEW.placed, now()); RETURN NEW; END; "), QStringLiteral("plpgsql"));
    function(s, QStringLiteral("log_nothing"), QString(), QStringLiteral(" BEGIN END; "), QStringLiteral("plpgsql"));
    auto* trg = add<TTrgData>(s, QStringLiteral("orders_touch"));
    trg->SetOwnName(QStringLiteral("orders"));
    trg->SetBody(QStringLiteral("BEFORE INSERT ON orders FOR EACH ROW EXECUTE FUNCTION touch_order()"));
    grant(s, QStringLiteral("customer"), QStringLiteral("tessaly_reader"), TGrantPrivilegeSet(1) << gntSelect);
    kinds(s, QStringLiteral("all_kinds"),
        {{"k_small", iftSmallInt, 0, 0, ""}, {"k_big", iftBigInt, 0, 0, ""}, {"k_num", iftNumeric, 10, 2, ""},
            {"k_char", iftChar, 3, 0, ""}, {"k_bool", iftBoolean, 0, 0, ""}, {"k_date", iftDate, 0, 0, ""},
            {"k_time", iftTime, 0, 0, ""}, {"k_bytes", iftBytea, 0, 0, ""}, {"k_real", iftReal, 0, 0, ""},
            {"k_vc", iftVarChar, 5, 0, "'a''b'"}},
        false);
}

void pgTarget(Side& s)
{
    kinds(s, QStringLiteral("all_kinds"),
        {{"k_small", iftInteger, 0, 0, ""}, {"k_num", iftNumeric, 8, 2, ""}, {"k_char", iftChar, 2, 0, ""},
            {"k_date", iftTimeStamp, 0, 0, ""}, {"k_extra", iftInteger, 0, 0, ""}},
        false);
    add<TGnrData>(s, QStringLiteral("seq_old"));
    TGnrData* seq = add<TGnrData>(s, QStringLiteral("seq_order"));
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
    TPrcData* total = function(s, QStringLiteral("order_total"), QStringLiteral("INTEGER"), QStringLiteral(" SELECT 0 "),
        QStringLiteral("sql"));
    auto* arg = new TFldData(s.objs);
    arg->SetObjName(QStringLiteral("c"));
    arg->FieldType = iftInteger;
    total->AddParam(arg);
    grant(s, QStringLiteral("customer"), QStringLiteral("tessaly_reader"),
        (TGrantPrivilegeSet(1) << gntSelect) | (TGrantPrivilegeSet(1) << gntUpdate));
}

// ---------------------------------------------------------------------------------------------
// Firebird (the InterBase dialect), through isql-fb and the embedded engine

struct Fb {
    QString dir = qEnvironmentVariable("TESSALY_TEST_FIREBIRD_DIR");

    bool ready() const { return !dir.isEmpty() && QDir(dir).exists() && runTool(QStringLiteral("isql-fb"), {QStringLiteral("-z")}).code == 0; }

    QString file(const QString& db) const { return QDir(dir).filePath(db + QStringLiteral(".fdb")); }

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
        f.write((head + text + QStringLiteral("\nCOMMIT;\n")).toUtf8());
        f.close();
        return runTool(QStringLiteral("isql-fb"), {QStringLiteral("-bail"), QStringLiteral("-q"), QStringLiteral("-i"), path});
    }

    void recreate(const QString& db) const
    {
        QFile::remove(file(db));
    }

    /// The database's structure as sorted text lines read from the RDB$ tables.
    QString catalogue(const QString& db) const
    {
        const QString q = QStringLiteral(R"(
SET HEADING OFF;
SELECT CAST(x AS VARCHAR(4000)) FROM (
 SELECT 'column ' || TRIM(rf.RDB$RELATION_NAME) || '.' || TRIM(rf.RDB$FIELD_NAME) || ' type=' || f.RDB$FIELD_TYPE
   || ' len=' || COALESCE(f.RDB$CHARACTER_LENGTH, 0) || ' precision=' || COALESCE(f.RDB$FIELD_PRECISION, 0)
   || ',' || COALESCE(f.RDB$FIELD_SCALE, 0) || ' subtype=' || COALESCE(f.RDB$FIELD_SUB_TYPE, 0)
   || ' notnull=' || COALESCE(rf.RDB$NULL_FLAG, 0)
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
 UNION ALL SELECT 'domain ' || TRIM(RDB$FIELD_NAME) || ' type=' || RDB$FIELD_TYPE || ' default='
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
        for (const QString& line : sql(db, q).out.split(QLatin1Char('\n')))
            if (!line.trimmed().isEmpty())
                rows << line.trimmed();
        rows.sort();
        return rows.join(QLatin1Char('\n'));
    }
};

const char* const kFbMaster = R"(
CREATE DOMAIN D_QTY AS INTEGER DEFAULT 1 CHECK (VALUE > 0);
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
COMMENT ON TABLE CUSTOMER IS 'Customers';
COMMENT ON COLUMN CUSTOMER.NAME IS 'it''s the name';
COMMENT ON TABLE ORDERS IS 'back\slash';
)";

const char* const kFbTarget = R"(
CREATE TABLE ALL_KINDS (K_BIG INTEGER, K_NUM NUMERIC(8,2), K_CHAR CHAR(2), K_EXTRA INTEGER);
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

TFldData* param(Side& s, const QString& name, TDBFieldType type)
{
    auto* f = new TFldData(s.objs);
    f->SetObjName(name);
    f->FieldType = type;
    return f;
}

void fbMaster(Side& s)
{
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
    total->SelectProc = true;
    total->SetBody(QStringLiteral("BEGIN SELECT SUM(QTY) FROM ORDERS WHERE CUSTOMER_ID = :C INTO :TOTAL; SUSPEND; END"));
    s.objs->LinkDepend(total, o, QString(), 0, 0);
    auto* check = add<TPrcData>(s, QStringLiteral("CHECK_ORDER"));
    check->AddParam(param(s, QStringLiteral("C"), iftInteger));
    check->SetBody(QStringLiteral("BEGIN IF (C < 0) THEN EXCEPTION E_BAD_ORDER; END"));
    s.objs->LinkDepend(check, exc, QString(), 0, 0);
    auto* trg = add<TTrgData>(s, QStringLiteral("ORDERS_BI"));
    trg->SetOwnName(QStringLiteral("ORDERS"));
    trg->BefAft = baBefore;
    trg->InsUpdDel = iudBit(iudInsert);
    trg->SetBody(QStringLiteral("AS BEGIN IF (NEW.ID IS NULL) THEN NEW.ID = GEN_ID(GEN_ORDER, 1); EXECUTE PROCEDURE CHECK_ORDER(NEW.QTY); END"));
    s.objs->LinkDepend(trg, check, QString(), 0, 0);
    auto* role = add<TRolData>(s, QStringLiteral("R_READER"));
    role->UserType = usrRol;
    grant(s, QStringLiteral("CUSTOMER"), QStringLiteral("R_READER"), TGrantPrivilegeSet(1) << gntSelect);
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
}

void fbTarget(Side& s)
{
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
    if (!pg.ready()) {
        if (!unavailable("PostgreSQL"))
            GTEST_SKIP() << "PostgreSQL test server is not running (start scripts/test-server.sh with postgresql installed)";
        return;
    }
    pg.query(QStringLiteral("postgres"),
        QStringLiteral("DO $$ BEGIN CREATE ROLE tessaly_reader; EXCEPTION WHEN duplicate_object THEN NULL; END $$"));
    const QString master = QStringLiteral("tessaly_odb_master");
    const QString target = QStringLiteral("tessaly_odb_target");
    pg.recreate(master);
    ToolResult made = pg.sql(master, QString::fromUtf8(kPgMaster));
    ASSERT_EQ(made.code, 0) << made.out.toStdString();
    const QString wanted = pg.catalogue(master);
    ASSERT_FALSE(wanted.isEmpty());

    for (const bool fromEmpty : {false, true}) {
        pg.recreate(target);
        if (!fromEmpty) {
            made = pg.sql(target, QString::fromUtf8(kPgTarget));
            ASSERT_EQ(made.code, 0) << made.out.toStdString();
        }
        Side m, t;
        m.objs->SetDatabaseType(dbPostgreSQL);
        t.objs->SetDatabaseType(dbPostgreSQL);
        pgMaster(m);
        if (!fromEmpty)
            pgTarget(t);
        QStringList errors;
        const QString script = compare(dbPostgreSQL, m, t, &errors);
        EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
        const ToolResult ran = pg.sql(target, script);
        ASSERT_EQ(ran.code, 0) << "script:\n" << script.toStdString() << "\npsql:\n" << ran.out.toStdString();
        EXPECT_EQ(pg.catalogue(target).toStdString(), wanted.toStdString()) << "script:\n" << script.toStdString();
    }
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
    fb.recreate(master);
    ToolResult made = fb.sql(master, QString::fromUtf8(kFbMaster), true);
    ASSERT_EQ(made.code, 0) << made.out.toStdString();
    const QString wanted = fb.catalogue(master);
    ASSERT_TRUE(wanted.contains(QLatin1String("ORDERS_BI"))) << wanted.toStdString();

    for (const bool fromEmpty : {false, true}) {
        fb.recreate(target);
        made = fb.sql(target, fromEmpty ? QString() : QString::fromUtf8(kFbTarget), true);
        ASSERT_EQ(made.code, 0) << made.out.toStdString();
        Side m, t;
        for (Side* side : {&m, &t}) {
            side->objs->SetDatabaseType(dbInterBase);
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
        body.removeIf([](const QString& l) { return l.startsWith(QLatin1String("CONNECT ")); });
        const ToolResult ran = fb.sql(target, body.join(QLatin1Char('\n')));
        ASSERT_EQ(ran.code, 0) << "script:\n" << script.toStdString() << "\nisql:\n" << ran.out.toStdString();
        EXPECT_EQ(fb.catalogue(target).toStdString(), wanted.toStdString()) << "script:\n" << script.toStdString();
    }
    fb.recreate(master);
    fb.recreate(target);
}
