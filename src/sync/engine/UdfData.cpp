/*
 * Holds one external function and writes its declaration. AddParam and SetRtnFld hand over the
 * fields that describe the signature; this object owns them from then on and frees them in its
 * destructor, while Def turns them into a single statement. The static steps pass the function
 * list of one side to LinkedKindSteps: the master's for declaring and altering, the target's for
 * dropping. A step whose side is missing does nothing.
 */
#include "sync/engine/UdfData.h"

#include "sync/engine/DBComparer.h"
#include "sync/engine/FldData.h"
#include "sync/engine/NamedKindSteps.h"
#include "sync/engine/Objs.h"

TUdfData::TUdfData(TCustomObjs* aObjs)
    : TDbObj(aObjs)
{
    fObjType = dboFunction;
}

TUdfData::~TUdfData()
{
    for (int i = 0; i < PrmList.Count(); ++i)
        delete PrmList.Objects(i);
    delete RtnFld;
}

void TUdfData::AddParam(TFldData* fld)
{
    PrmList.AddObject(fld->ObjName(), fld);
}

void TUdfData::SetRtnFld(TFldData* fld)
{
    // The field held so far is owned here, so it is freed before being replaced; nullptr leaves
    // the function without a return field.
    delete RtnFld;
    RtnFld = fld;
}

QString TUdfData::Def() const
{
    if (DatabaseType() == dbMySQL)
        return QString();
    QStringList params;
    for (int i = 0; i < PrmList.Count(); ++i)
        if (auto* f = static_cast<TFldData*>(PrmList.Objects(i)))
            params << f->TypeDef() + (f->FldDialect().FncByDescriptor ? QStringLiteral(" BY DESCRIPTOR") : QString());
    const QString crlf = QStringLiteral("\r\n");
    // The suffix of the return type is picked in order: a nonzero FncParameter gives none,
    // otherwise BY DESCRIPTOR wins over BY VALUE.
    return QStringLiteral("DECLARE EXTERNAL FUNCTION ") + QuoteIdent(fObjName) + crlf + params.join(QStringLiteral(", "))
        + crlf + QStringLiteral("RETURNS ") + (RtnFld ? RtnFld->TypeDef()
                  + (RtnFld->FldDialect().FncParameter != 0 ? QString()
                          : RtnFld->FldDialect().FncByDescriptor ? QStringLiteral(" BY DESCRIPTOR")
                          : RtnFld->FldDialect().FncByValue      ? QStringLiteral(" BY VALUE")
                                                                 : QString())
                       : QString())
        + (FreeIt ? QStringLiteral(" FREE_IT") : QString()) + crlf + QStringLiteral("ENTRY_POINT ")
        + SQLStringLiteral(EntryPoint, DatabaseType()) + QStringLiteral(" MODULE_NAME ")
        + SQLStringLiteral(ModuleName, DatabaseType());
}

void TUdfData::DeclareFunctions(TDBComparer* comparer)
{
    if (comparer->MasterObjs())
        LinkedKindSteps::Create(comparer->MasterObjs()->Udf, comparer->SQLExec(), QStringLiteral("Declare UDF"));
}

void TUdfData::AlterFunctions(TDBComparer* comparer)
{
    if (comparer->MasterObjs())
        LinkedKindSteps::Recreate(comparer->MasterObjs()->Udf, comparer->SQLExec(), QStringLiteral("Alter UDF(Drop/Declare)"));
}

void TUdfData::DropFunctions(TDBComparer* comparer)
{
    if (comparer->TargetObjs())
        LinkedKindSteps::Drop(comparer->TargetObjs()->Udf, comparer->SQLExec(), QStringLiteral("Drop UDF"));
}
