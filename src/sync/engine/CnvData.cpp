/*
 * Writes the CREATE and DROP statements of PostgreSQL conversions and runs the steps that bring
 * the target in line with the master. Creating and recreating walk the master's list, dropping
 * walks the target's, and either step does nothing when its side is not loaded.
 */
#include "sync/engine/CnvData.h"

#include "sync/engine/DBComparer.h"
#include "sync/engine/NamedKindSteps.h"
#include "sync/engine/Objs.h"

TCnvData::TCnvData(TCustomObjs* aObjs)
    : TDbObj(aObjs)
{
    fObjType = dboConversion;
}

QString TCnvData::Qualified(const QString& name) const
{
    // The dot belongs to the schema part, so a conversion without a schema gives the bare quoted
    // name.
    return (Schema().isEmpty() ? QString() : QuoteIdent(Schema()) + QLatin1Char('.')) + QuoteIdent(name);
}

QString TCnvData::Def() const
{
    // ConvFunc is qualified with the conversion's own schema, as no separate schema is kept for
    // it.
    return QStringLiteral("CREATE ") + (DefConv ? QStringLiteral("DEFAULT ") : QString()) + QStringLiteral("CONVERSION ")
        + Qualified(fObjName) + QStringLiteral(" FOR ") + SQLStringLiteral(ForSource, dbPostgreSQL) + QStringLiteral(" TO ")
        + SQLStringLiteral(ToDest, dbPostgreSQL) + QStringLiteral(" FROM ") + Qualified(ConvFunc);
}

QString TCnvData::DropDef() const
{
    return QStringLiteral("DROP CONVERSION ") + Qualified(fObjName);
}

void TCnvData::CreateAndAlterConversions(TDBComparer* comparer)
{
    if (!comparer->MasterObjs())
        return;
    LinkedKindSteps::Create(comparer->MasterObjs()->Cnv, comparer->SQLExec(), QString());
    LinkedKindSteps::Recreate(comparer->MasterObjs()->Cnv, comparer->SQLExec(), QString());
}

void TCnvData::DropConversions(TDBComparer* comparer)
{
    if (comparer->TargetObjs())
        LinkedKindSteps::Drop(comparer->TargetObjs()->Cnv, comparer->SQLExec(), QString());
}
