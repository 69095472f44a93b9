/*
 * Files the objects of one database side into sorted lists by kind and records which object
 * depends on which. AddObj filters an object, picks its list through ListFor and files it under
 * its key, so a second object with the same key is refused. LinkDepend stores each dependency on
 * both objects, and RemoveDepend takes out the entries that point to an object. The compare role
 * and the linked container let either side find the master and the target, while log lines and
 * errors go to the first handler that is set.
 */
#include "sync/engine/CustomObjs.h"
#include "sync/engine/CtrData.h"
#include "sync/engine/CustomDBStructure.h"
#include "sync/engine/CustomSQLExec.h"
#include "sync/engine/DependObj.h"
#include "sync/engine/FldData.h"
#include "sync/engine/IdxData.h"
#include "sync/engine/TblData.h"
#include "sync/engine/ViwData.h"

TCustomObjs::TCustomObjs()
{
    for (TObjStringList* l : KindLists()) {
        l->SetSorted(true);
        l->SetCaseSensitive(true);
    }
}

TCustomObjs::~TCustomObjs()
{
    fTermString.clear();
}

QList<TObjStringList*> TCustomObjs::KindLists()
{
    return {&Sch, &Dmn, &Udf, &Trg, &Prc, &Tbl, &Exc, &Gnr, &Idx, &Viw, &Rol, &Gnt, &Ctr, &Prk,
        &Frk, &Unq, &Chk, &Ref, &Cdf, &Rul, &Def, &Pkg, &Pbl, &Opr, &Opc, &Cnv, &Evt};
}

// Empties the content but keeps the database type, the compare role and the link to the other
// side, so the container can be filled again within the same run.
void TCustomObjs::Clear()
{
    for (TObjStringList* l : KindLists())
        l->Clear();
    MetaData.clear();
    fIBServerOptions.IBDatabaseOptions.Clear();
    fMSSQLServerOptions.MSSQLDatabaseOptions.Clear();
    fASAServerOptions.ASADatabaseOptions.Clear();
    fTermString = QStringLiteral(";");
    ExtractFrom = efUnknown;
    CurrentSchema.clear();
    CurrentSchemaPath.clear();
    DBDescription.clear();
}

void TCustomObjs::SetDatabaseType(TDatabaseType value)
{
    fDatabaseType = value;
    // These three dialects get case-insensitive keys, so Orders and ORDERS collide in AddObj. Set
    // the type before adding objects, since duplicates are judged by the setting in force at that
    // moment. Lists not named in the loop, such as Sch and Evt, keep their case-sensitive setting.
    const bool insensitive = value == dbSybaseASA || value == dbMSSQL || value == dbSybaseASE;
    for (TObjStringList* l : {&Dmn, &Udf, &Trg, &Prc, &Tbl, &Exc, &Gnr, &Idx, &Ctr, &Prk, &Frk, &Unq,
             &Chk, &Ref, &Cdf, &Viw, &Rol, &Gnt, &Rul, &Def, &Pkg, &Pbl})
        l->SetCaseSensitive(!insensitive);
}

// The class is tested before ObjType, so constraints of every kind land in Ctr. A column gets no
// list because it lives in its table, and a null result makes AddObj report an error.
TObjStringList* TCustomObjs::ListFor(TDbObj* aObj)
{
    if (dynamic_cast<TTblData*>(aObj))
        return &Tbl;
    if (dynamic_cast<TViwData*>(aObj))
        return &Viw;
    if (dynamic_cast<TIdxData*>(aObj))
        return &Idx;
    if (dynamic_cast<TCtrData*>(aObj))
        return &Ctr;
    if (dynamic_cast<TFldData*>(aObj))
        return nullptr;
    switch (aObj->ObjType()) {
    case dboFunction: return &Udf;
    case dboDomain: return &Dmn;
    case dboProcedure: return &Prc;
    case dboTrigger: return &Trg;
    case dboGenerator: return &Gnr;
    case dboException: return &Exc;
    case dboGrant: return &Gnt;
    case dboDefault: return &Def;
    case dboRule: return &Rul;
    case dboPackage: return &Pkg;
    case dboRole: return &Rol;
    case dboPublication: return &Pbl;
    case dboSchema: return &Sch;
    case dboOperator: return &Opr;
    case dboOperatorClass: return &Opc;
    case dboConversion: return &Cnv;
    case dboEvent: return &Evt;
    default: return nullptr;
    }
}

// Returns true when the object was filed. On false the object has been deleted if freeNotAdded is
// set, so the caller must not touch it again; otherwise it remains the caller's to free.
bool TCustomObjs::AddObj(TDbObj* aObj, bool freeNotAdded)
{
    if (!aObj)
        return false;
    bool accept = true;
    if (fDBStructure && fDBStructure->OnExtractorAccept)
        accept = fDBStructure->OnExtractorAccept(aObj);
    // This handler runs even when the extractor's filter has already refused the object, and is
    // handed that verdict.
    if (OnAccept_Obj)
        OnAccept_Obj(nullptr, aObj, accept);
    if (accept && fDatabaseType == dbInterBase && fIBServerOptions.IBCompareOptions.IgnoreIBEObjects
        && aObj->ObjName().startsWith(QLatin1String("IBE$")))
        accept = false;
    if (!accept) {
        if (freeNotAdded)
            delete aObj;
        return false;
    }
    TObjStringList* list = ListFor(aObj);
    if (!list) {
        const QString msg = QStringLiteral("Unknown DbObject to add (") + aObj->ClassName() + QLatin1Char(')');
        if (fDBStructure && fDBStructure->OnExtractorError)
            fDBStructure->OnExtractorError(msg);
        else
            DoError(msg, nullptr);
        if (freeNotAdded)
            delete aObj;
        return false;
    }
    // The object is attached to the container before its key is built, because a key can depend on
    // the database type.
    aObj->SetObjs(this);
    if (list->AddObject(aObj->ObjKeyDef(), aObj) >= 0)
        return true;
    if (freeNotAdded)
        delete aObj; // a duplicate key: the first one stays
    return false;
}

// Records that d1Obj uses d2Obj. A column name narrows the link: it is looked up first in d2Obj,
// and if found there the link goes to that column instead of the whole object.
void TCustomObjs::LinkDepend(TDbObj* d1Obj, TDbObj* d2Obj, const QString& fldName, int aPosX, int aPosY)
{
    if (!d1Obj || !d2Obj)
        return;
    QString fld = fldName;
    auto columnOf = [](TDbObj* obj, const QString& name) -> TDbObj* {
        if (auto* t = dynamic_cast<TTblData*>(obj))
            return t->FindField(name);
        if (auto* v = dynamic_cast<TViwData*>(obj)) {
            const int i = v->Flds.IndexOf(name);
            return i >= 0 ? v->Flds.Objects(i) : nullptr;
        }
        return nullptr;
    };
    if (!fld.isEmpty()) {
        if (TDbObj* col = columnOf(d2Obj, fld)) {
            d2Obj = col;
            fld.clear();
        } else if (dynamic_cast<TTblData*>(d1Obj)
            && (dynamic_cast<TCtrData*>(d2Obj) || d2Obj->ObjType() == dboDomain)) {
            // For a table that uses a constraint or a domain, the name means the table's own
            // column. The whole table is linked first, then the column. Table T with column a and
            // a check thus gets two links, T to the check and a to the check; if a is not found,
            // the first one remains.
            LinkDepend(d1Obj, d2Obj, QString(), aPosX, aPosY);
            if (TDbObj* col = columnOf(d1Obj, fld)) {
                d1Obj = col;
                fld.clear();
            }
        } else if (d2Obj->ObjType() == dboProcedure) {
            // A procedure has no columns to look up here, so the link is made to the procedure as
            // a whole.
            fld.clear();
        }
    }
    if (!fld.isEmpty()) {
        // A column that still is not found makes no link.
        if (TDbObj* col = columnOf(d2Obj, fld))
            LinkDepend(d1Obj, col, QString(), aPosX, aPosY);
        return;
    }
    // Links are made on whole objects (a dependency on a column links to the column itself).
    for (int i = 0; i < d1Obj->UseOf().Count(); ++i) {
        auto* d = d1Obj->UseOf().Objects(i);
        if (d && d->Obj == d2Obj)
            return;
    }
    // Where in the script the dependency was found is not kept: nothing reads it, and a
    // structure holds several links per column.
    Q_UNUSED(aPosX);
    Q_UNUSED(aPosY);
    TDependObj link;
    link.Obj = d2Obj;
    link.Kind = d2Obj->ObjType();
    d1Obj->UseOf().Add(link);
    link.Obj = d1Obj;
    link.Kind = d1Obj->ObjType();
    d2Obj->UseIn().Add(link);
}

// Call this before aObj is destroyed: the links are plain pointers, and entries left in other
// objects would dangle. The lists are scanned in full, so the cost grows with the whole container.
void TCustomObjs::RemoveDepend(TDbObj* aObj)
{
    if (!aObj)
        return;
    auto purge = [aObj](TDbObj* o) {
        // Runs backwards so that deleting an entry does not shift one that has yet to be checked.
        for (TDependList* l : {&o->UseOf(), &o->UseIn()})
            for (int i = l->Count() - 1; i >= 0; --i)
                if (l->Objects(i)->Obj == aObj)
                    l->Delete(i);
    };
    for (TObjStringList* l : KindLists()) {
        for (int i = 0; i < l->Count(); ++i) {
            TDbObj* o = l->Objects(i);
            if (!o)
                continue;
            purge(o);
            // Columns are in none of the kind lists, so they are reached through their table.
            if (auto* t = dynamic_cast<TTblData*>(o))
                for (int j = 0; j < t->FieldCount(); ++j)
                    purge(t->Field(j));
        }
    }
}

void TCustomObjs::DoLogNextLine(const QString& aText)
{
    // One handler at most receives the line, in this order of preference. With none set, the line
    // is dropped.
    if (OnLogNextLine)
        OnLogNextLine(nullptr, aText);
    else if (fDBStructure && fDBStructure->OnExtractorLogNextLine)
        fDBStructure->OnExtractorLogNextLine(fDBStructure, aText);
    else if (fSQLExec && fSQLExec->OnLogNextLine)
        fSQLExec->OnLogNextLine(fSQLExec, aText);
}

void TCustomObjs::DoError(const QString& aText, TDbObj* aObj)
{
    // Unlike a log line, an error is not dropped: without a handler or a statement list it is
    // shown as a message.
    if (OnObjError)
        OnObjError(aText, aObj);
    else if (fSQLExec)
        fSQLExec->DoMsgErr(aText, aObj);
    else
        EngineShowMessage(aText);
}

TCustomObjs* TCustomObjs::ObjsMaster()
{
    // Without the master role this returns the linked container, which is null until the two sides
    // are linked, so callers must check the result.
    return fCompareRole == crMasterRole ? this : fLinkedObjs;
}

TCustomObjs* TCustomObjs::ObjsTarget()
{
    return fCompareRole == crTargetRole ? this : fLinkedObjs;
}

QString TCustomObjs::db_prefix() const
{
    return fDBStructure ? fDBStructure->db_prefix() : QString();
}

int TCustomObjs::ODSMajorVersionOfTarget()
{
    TCustomObjs* t = ObjsTarget();
    // 0 means that no target is known, and OtherDialectConstraintDef likewise treats a version of
    // 0 as unknown.
    return t ? t->IBServerOptions().IBDatabaseOptions.ODSMajorVersion : 0;
}
