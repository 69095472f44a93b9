// What must go before a column's type changes, on the servers that refuse the change under it.
#include "sync/engine/CtrData.h"
#include "sync/engine/DependObj.h"
#include "sync/engine/FldData.h"
#include "sync/engine/Objs.h"
#include "sync/engine/ViwData.h"

namespace {

bool holds(const TObjStringList& names, const QString& column)
{
    for (int i = 0; i < names.Count(); ++i)
        if (names.Strings(i) == column)
            return true;
    return false;
}

} // namespace

void TFldData::DropDependantsForTypeChange()
{
    auto* objs = dynamic_cast<TObjs*>(fObjs);
    if (!objs)
        return;
    const TDatabaseType db = DatabaseType();
    if (db == dbPostgreSQL) {
        // "cannot alter type of a column used by a view or rule"
        for (int i = 0; i < objs->Viw.Count(); ++i) {
            auto* v = static_cast<TViwData*>(objs->Viw.Objects(i));
            if (!v || !v->ObjCreated())
                continue;
            for (int j = 0; j < v->UseOf().Count(); ++j) {
                auto* d = v->UseOf().Objects(j);
                if (d && d->Obj && d->Obj->ObjType() == dboTable && d->Obj->ObjName() == OwnName
                    && d->Obj->Schema() == (OwnObj ? OwnObj->Schema() : Schema())) {
                    v->DropDependDef();
                    break;
                }
            }
        }
        return;
    }
    if (db != dbInterBase)
        return;
    // "Cannot update index segment used by an Integrity Constraint": the keys that hold the
    // column, and the foreign keys that reference it, go first (foreign keys before keys).
    QList<TCtrData*> keys, foreign;
    for (int i = 0; i < objs->Ctr.Count(); ++i) {
        auto* c = static_cast<TCtrData*>(objs->Ctr.Objects(i));
        if (!c || !c->ObjCreated())
            continue;
        const bool own = c->TblName() == OwnName && holds(c->Flds, ObjName());
        if (c->ctType() == ctFKey && (own || (c->RefTblName() == OwnName && holds(c->RefFlds, ObjName()))))
            foreign << c;
        else if ((c->ctType() == ctPKey || c->ctType() == ctUnique) && own)
            keys << c;
    }
    // A key's other referencing foreign keys go too (they name the key, not the column).
    for (TCtrData* k : keys)
        for (int i = 0; i < objs->Ctr.Count(); ++i) {
            auto* c = static_cast<TCtrData*>(objs->Ctr.Objects(i));
            if (c && c->ObjCreated() && c->ctType() == ctFKey && c->RefTblName() == OwnName && !foreign.contains(c)
                && (c->RefFldsSeq() == k->FieldsSeq() || (c->RefFlds.Count() == 0 && k->ctType() == ctPKey)))
                foreign << c;
        }
    for (TCtrData* c : foreign)
        c->DropDependDef();
    for (TCtrData* c : keys)
        if (c->ObjCreated())
            c->DropDependDef();
}
