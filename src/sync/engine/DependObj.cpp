#include "sync/engine/DependObj.h"
#include "sync/engine/DbObj.h"

QString TDependObj::ObjName() const
{
    return Obj ? Obj->ObjName() : QString();
}

QString TDependObj::GetCaption() const
{
    if (!ObjField.isEmpty())
        return ObjName() + QStringLiteral(" (field: ") + ObjField + QLatin1Char(')');
    if (Computed)
        return QStringLiteral("(+/-) ") + ObjName();
    return Obj ? Obj->Caption() : QString();
}

void TDependList::Add(const TDependObj& link)
{
    if (!fItems)
        fItems = std::make_unique<Items>();
    fItems->push_back(link);
}

void TDependList::Delete(int i)
{
    fItems->erase(fItems->begin() + i);
    if (fItems->empty())
        fItems.reset();
}

void DeactivateUses(TDbObj* obj)
{
    if (!obj)
        return;
    for (int i = 0; i < obj->UseOf().Count(); ++i) {
        TDependObj* d = obj->UseOf().Objects(i);
        d->Active = false;
        if (!d->Obj)
            continue;
        for (int j = 0; j < d->Obj->UseIn().Count(); ++j) {
            TDependObj* back = d->Obj->UseIn().Objects(j);
            if (back->Obj == obj)
                back->Active = false;
        }
    }
}
