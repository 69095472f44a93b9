/*
 * Writes the statements that create, describe and drop schemas, and queues them for the dialects
 * that have them. Creation and description walk the master's list, dropping the target's. All
 * three steps pass over the server's own schemas by the same filter. Descriptions are split
 * between two steps: CreateSchemas handles new schemas and DescribeSchemas those with a
 * counterpart.
 */
#include "sync/engine/SchData.h"

#include "sync/engine/CustomSQLExec.h"
#include "sync/engine/DBComparer.h"
#include "sync/engine/NamedKindSteps.h"
#include "sync/engine/Objs.h"

namespace {

bool schemaDialect(TDatabaseType type)
{
    return type == dbOracle || type == dbMSSQL || type == dbPostgreSQL || type == dbDB2;
}

/// PostgreSQL's "public" and SQL Server's built-in schemas (named as their system name) are
/// the server's own: never created, described or dropped by a script.
bool ownSchema(const TDbObj* o)
{
    const TDatabaseType type = o->DatabaseType();
    if (type == dbPostgreSQL && o->ObjName() == QLatin1String("public"))
        return false;
    if (type == dbMSSQL && !o->Dialect().SysName.isEmpty() && o->ObjName() == o->Dialect().SysName.str())
        return false;
    return true;
}

} // namespace

TSchData::TSchData(TCustomObjs* aObjs)
    : TDbObj(aObjs)
{
    fObjType = dboSchema;
}

QString TSchData::Def() const
{
    const TDatabaseType type = DatabaseType();
    // In Oracle a schema is a user; NO AUTHENTICATION creates one that cannot be logged into
    // directly.
    if (type == dbOracle)
        return QStringLiteral("CREATE USER ") + QuoteIdent(fObjName) + QStringLiteral(" NO AUTHENTICATION");
    QString s = QStringLiteral("CREATE SCHEMA ") + QuoteIdent(fObjName);
    // The owner is named only when it differs from the schema: sales owned by sales gets no
    // AUTHORIZATION, sales owned by bob does.
    if ((type == dbMSSQL || type == dbDB2) && !OwnName.isEmpty() && OwnName != fObjName)
        s += QStringLiteral(" AUTHORIZATION ") + QuoteIdent(OwnName);
    return s;
}

QString TSchData::DropDef() const
{
    const TDatabaseType type = DatabaseType();
    if (type == dbOracle)
        return QStringLiteral("DROP USER ") + QuoteIdent(fObjName);
    // DB2 requires RESTRICT here, and the drop then fails while the schema still holds objects.
    return QStringLiteral("DROP SCHEMA ") + QuoteIdent(fObjName) + (type == dbDB2 ? QStringLiteral(" RESTRICT") : QString());
}

void TSchData::CreateSchemas(TDBComparer* comparer)
{
    TObjs* m = comparer->MasterObjs();
    if (!m || !comparer->SQLExec() || !schemaDialect(comparer->DatabaseType()))
        return;
    for (int i = 0; i < m->Sch.Count(); ++i) {
        TDbObj* s = m->Sch.Objects(i);
        if (!s || s->ObjCreated() || s->CompExclude || !ownSchema(s))
            continue;
        s->CreateDependDef();
        // Queued after the creation, because a description needs an existing schema.
        if (coIn(comparer->CompareObjects(), coDescription) && !s->Description().isEmpty())
            comparer->SQLExec()->AddDescription(s);
    }
}

void TSchData::DescribeSchemas(TDBComparer* comparer)
{
    TObjs* m = comparer->MasterObjs();
    if (!m || !comparer->SQLExec() || !schemaDialect(comparer->DatabaseType())
        || !coIn(comparer->CompareObjects(), coDescription))
        return;
    for (int i = 0; i < m->Sch.Count(); ++i) {
        TDbObj* s = m->Sch.Objects(i);
        TDbObj* t = s ? s->RefObj() : nullptr;
        // An empty master description counts as a difference too, so one that was removed in the
        // master is also carried over.
        if (t && ownSchema(s) && s->Description() != t->Description())
            comparer->SQLExec()->AddDescription(s);
    }
}

void TSchData::DropSchemas(TDBComparer* comparer)
{
    // The filter matters most here: without it, a "public" schema missing from the master could be
    // dropped from the target.
    if (comparer->TargetObjs() && schemaDialect(comparer->DatabaseType()))
        LinkedKindSteps::Drop(comparer->TargetObjs()->Sch, comparer->SQLExec(), QString(), ownSchema);
}
