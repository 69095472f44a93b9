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

void DeactivateUses(TDbObj* obj)
{
    if (!obj)
        return;
    for (int i = 0; i < obj->UseOf().Count(); ++i) {
        auto* d = static_cast<TDependObj*>(obj->UseOf().Objects(i));
        if (!d)
            continue;
        d->Active = false;
        if (!d->Obj)
            continue;
        for (int j = 0; j < d->Obj->UseIn().Count(); ++j) {
            auto* back = static_cast<TDependObj*>(d->Obj->UseIn().Objects(j));
            if (back && back->Obj == obj)
                back->Active = false;
        }
    }
}
