/*
 * Walks a master and a target list of objects, picks those to create, replace or drop, and lets
 * each object produce its own statements. NamedKindSteps pairs the two sides by name, while
 * LinkedKindSteps relies on RefObj and ObjCreated, which must be set before its steps run.
 * Creating and replacing follow the order of the master list, dropping that of the target list.
 */
#include "sync/engine/NamedKindSteps.h"

#include "sync/engine/CustomSQLExec.h"
#include "sync/engine/DbObj.h"
#include "sync/engine/ObjStringList.h"

namespace NamedKindSteps {

namespace {

bool has(const TObjStringList& list, const QString& name)
{
    int at = -1;
    return list.Find(name, at);
}

TDbObj* counterpart(const TObjStringList& list, const QString& name)
{
    int at = -1;
    return list.Find(name, at) ? list.Objects(at) : nullptr;
}

} // namespace

// With master names a, b and target names b, c, Create takes a, Alter takes b if the two Def
// values differ, and Drop takes c.
void Create(const TObjStringList& master, const TObjStringList& target, TCustomSQLExec* exec, const QString& header)
{
    if (!exec)
        return;
    bool wrote = false;
    for (int i = 0; i < master.Count(); ++i) {
        TDbObj* o = master.Objects(i);
        if (!o || has(target, o->ObjName()))
            continue;
        // The header waits for the first object that qualifies, so a kind without differences adds
        // no comments.
        if (!wrote) {
            exec->AddComment(o->GenComment(header));
            wrote = true;
        }
        o->CreateDependDef();
    }
    if (wrote)
        exec->AddComment(QStringLiteral("\r\n"));
}

void Alter(const TObjStringList& master, const TObjStringList& target, TCustomSQLExec* exec, const QString& header)
{
    if (!exec)
        return;
    bool wrote = false;
    for (int i = 0; i < master.Count(); ++i) {
        TDbObj* o = master.Objects(i);
        TDbObj* other = o ? counterpart(target, o->ObjName()) : nullptr;
        if (!other || other->Def() == o->Def())
            continue;
        if (!wrote) {
            exec->AddComment(other->GenComment(header));
            wrote = true;
        }
        // The old object goes first because the new one is created under the matching name.
        other->DropDependDef();
        o->CreateDependDef();
    }
    if (wrote)
        exec->AddComment(QStringLiteral("\r\n"));
}

void Drop(const TObjStringList& master, const TObjStringList& target, TCustomSQLExec* exec, const QString& header)
{
    if (!exec)
        return;
    bool wrote = false;
    for (int i = 0; i < target.Count(); ++i) {
        TDbObj* o = target.Objects(i);
        if (!o || has(master, o->ObjName()))
            continue;
        if (!wrote) {
            exec->AddComment(o->GenComment(header));
            wrote = true;
        }
        o->DropDependDef();
    }
    if (wrote)
        exec->AddComment(QStringLiteral("\r\n"));
}

} // namespace NamedKindSteps

namespace LinkedKindSteps {

namespace {

/// Writes the header once, before the first statement of a step.
struct Header {
    TCustomSQLExec* exec;
    QString text;
    bool wrote = false;
    void before(const TDbObj* o)
    {
        if (!wrote && !text.isEmpty())
            exec->AddComment(o->GenComment(text));
        // Set even when the header text is empty, because end() returns it to tell the caller
        // whether any object was handled.
        wrote = true;
    }
    bool end()
    {
        if (wrote && !text.isEmpty())
            exec->AddComment(QStringLiteral("\r\n"));
        return wrote;
    }
};

} // namespace

bool Create(const TObjStringList& master, TCustomSQLExec* exec, const QString& header, Filter take)
{
    if (!exec)
        return false;
    Header h{exec, header};
    for (int i = 0; i < master.Count(); ++i) {
        TDbObj* o = master.Objects(i);
        // The filter is tested last, so it never receives a null object; without a filter every
        // remaining object is taken.
        if (!o || o->ObjCreated() || (take && !take(o)))
            continue;
        h.before(o);
        o->CreateDependDef();
    }
    return h.end();
}

bool Recreate(const TObjStringList& master, TCustomSQLExec* exec, const QString& header, Filter take)
{
    if (!exec)
        return false;
    Header h{exec, header};
    for (int i = 0; i < master.Count(); ++i) {
        TDbObj* o = master.Objects(i);
        TDbObj* other = o ? o->RefObj() : nullptr;
        // A pair is rebuilt only if the linked object has ObjCreated set and the CompareDef values
        // differ. The filter is asked about the master object, not the one being dropped.
        if (!other || !other->ObjCreated() || other->CompareDef() == o->CompareDef() || (take && !take(o)))
            continue;
        h.before(other);
        other->DropDependDef();
        o->CreateDependDef();
    }
    return h.end();
}

bool Drop(const TObjStringList& target, TCustomSQLExec* exec, const QString& header, Filter take)
{
    if (!exec)
        return false;
    Header h{exec, header};
    for (int i = 0; i < target.Count(); ++i) {
        TDbObj* o = target.Objects(i);
        // An object with a RefObj has a counterpart and is left to Recreate; one without
        // ObjCreated is passed over.
        if (!o || o->RefObj() || !o->ObjCreated() || (take && !take(o)))
            continue;
        h.before(o);
        o->DropDependDef();
    }
    return h.end();
}

} // namespace LinkedKindSteps
