#include "sync/engine/DependObj.h"

TDependObj::TDependObj(TCustomObjs* aObjs)
    : TDbObj(aObjs)
{
    fObjType = dboDepend;
}

QString TDependObj::GetCaption() const
{
    if (!ObjField.isEmpty())
        return ObjName() + QStringLiteral(" (field: ") + ObjField + QLatin1Char(')');
    if (Computed)
        return QStringLiteral("(+/-) ") + ObjName();
    return Obj ? Obj->Caption() : ObjName();
}
