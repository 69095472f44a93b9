/*
 * Builds the CREATE and ALTER text of InterBase exceptions and runs their three synchronisation
 * steps. Creating walks the master's list and dropping the target's, both through LinkedKindSteps,
 * while altering compares each master exception with its linked counterpart here. A step does
 * nothing when the object set it works on is absent.
 */
#include "sync/engine/ExcData.h"

#include "sync/engine/CustomSQLExec.h"
#include "sync/engine/DBComparer.h"
#include "sync/engine/NamedKindSteps.h"
#include "sync/engine/Objs.h"

TExcData::TExcData(TCustomObjs* aObjs)
    : TDbObj(aObjs)
{
    fObjType = dboException;
}

QString TExcData::Def() const
{
    if (DatabaseType() == dbMySQL)
        return QString();
    return QStringLiteral("CREATE EXCEPTION ") + QuoteIdent(fObjName) + QLatin1Char(' ') + SQLStringLiteral(Msg, dbInterBase);
}

QString TExcData::AlterDef() const
{
    return QStringLiteral("ALTER EXCEPTION ") + QuoteIdent(fObjName) + QLatin1Char(' ') + SQLStringLiteral(Msg, dbInterBase);
}

void TExcData::CreateExceptions(TDBComparer* comparer)
{
    if (comparer->MasterObjs())
        LinkedKindSteps::Create(comparer->MasterObjs()->Exc, comparer->SQLExec(), QStringLiteral("Create Exception..."));
}

void TExcData::AlterExceptions(TDBComparer* comparer)
{
    ::TObjs* m = comparer->MasterObjs();
    TCustomSQLExec* exec = comparer->SQLExec();
    if (!m || !exec)
        return;
    bool wrote = false;
    for (int i = 0; i < m->Exc.Count(); ++i) {
        auto* e = static_cast<TExcData*>(m->Exc.Objects(i));
        auto* other = e ? dynamic_cast<TExcData*>(e->RefObj()) : nullptr;
        // Without a created counterpart there is nothing to alter. On MySQL both Def texts are
        // empty and so equal, which skips the pair as well.
        if (!other || !other->ObjCreated() || other->Def() == e->Def())
            continue;
        // The heading goes out once, before the first statement, so equal sets add nothing to the
        // script.
        if (!wrote)
            exec->AddComment(e->GenComment(QStringLiteral("Alter Exception...")));
        wrote = true;
        exec->Add(e->AlterDef(), stStatement, e->ObjName(), dboException, odbAlter);
    }
    if (wrote)
        exec->AddComment(QStringLiteral("\r\n"));
}

void TExcData::DropExceptions(TDBComparer* comparer)
{
    if (comparer->TargetObjs())
        LinkedKindSteps::Drop(comparer->TargetObjs()->Exc, comparer->SQLExec(), QStringLiteral("Drop Exception..."));
}
