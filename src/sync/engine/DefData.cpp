/*
 * Writes the CREATE DEFAULT text of a default object and runs the create, alter and drop steps for
 * that kind. Each step hands the Def lists of both sides, the statement list and a heading to
 * NamedKindSteps, and does nothing unless both sides are present.
 */
#include "sync/engine/DefData.h"

#include "sync/engine/DBComparer.h"
#include "sync/engine/NamedKindSteps.h"
#include "sync/engine/Objs.h"

TDefData::TDefData(TCustomObjs* aObjs)
    : TDbObj(aObjs)
{
    fObjType = dboDefault;
}

QString TDefData::Def() const
{
    // On SQL Server an empty DefExpr falls back to the reader's Text after AS; elsewhere DefExpr
    // is written as it stands.
    if (DatabaseType() == dbMSSQL)
        return QStringLiteral("CREATE DEFAULT [") + fObjName + QStringLiteral("] AS ") + (DefExpr.isEmpty() ? Dialect().Text.str() : DefExpr);
    return QStringLiteral("CREATE DEFAULT ") + QuoteIdent(fObjName) + QStringLiteral(" AS ") + DefExpr;
}

void TDefData::CreateDefaults(TDBComparer* comparer)
{
    if (comparer->MasterObjs() && comparer->TargetObjs())
        NamedKindSteps::Create(comparer->MasterObjs()->Def, comparer->TargetObjs()->Def, comparer->SQLExec(),
            QStringLiteral("Create Default..."));
}

void TDefData::AlterDefaults(TDBComparer* comparer)
{
    if (comparer->MasterObjs() && comparer->TargetObjs())
        NamedKindSteps::Alter(comparer->MasterObjs()->Def, comparer->TargetObjs()->Def, comparer->SQLExec(),
            QStringLiteral("Alter Default..."));
}

void TDefData::DropDefaults(TDBComparer* comparer)
{
    if (comparer->MasterObjs() && comparer->TargetObjs())
        NamedKindSteps::Drop(comparer->MasterObjs()->Def, comparer->TargetObjs()->Def, comparer->SQLExec(),
            QStringLiteral("Drop Default..."));
}
