/*
 * Ties the two structures of a comparison together and passes on its log lines, errors and
 * warnings. Assigning a structure takes over its extractor's database type, gives its container a
 * role and, once both sides have containers, links each container to the other. The later steps
 * reach the containers through MObjs and TObjs, which are null until a structure is assigned.
 * Structures and statement lists are held by QPointer, so one destroyed elsewhere reads as null.
 */
#include "sync/engine/CustomDBComparer.h"
#include "sync/engine/CustomDBStructure.h"
#include "sync/engine/CustomSQLExec.h"
#include "sync/engine/DbObj.h"
#include "sync/engine/parser/CustomExtract.h"

TCustomDBComparer::TCustomDBComparer(QObject* aOwner)
    : QObject(aOwner)
{
}

TCustomDBComparer::~TCustomDBComparer()
{
    // The containers can outlive this comparer, so their error handlers are removed lest one call
    // into a destroyed object.
    if (fDBMaster && fDBMaster->Objs())
        fDBMaster->Objs()->OnObjError = nullptr;
    if (fDBTarget && fDBTarget->Objs())
        fDBTarget->Objs()->OnObjError = nullptr;
}

void TCustomDBComparer::ExtractAndCompareDatabases()
{
    // The comparison depends on extraction returning true. The base class returns false, so it
    // does nothing until a subclass overrides that step.
    if (ExtractDatabases())
        CompareDatabases();
}

QString TCustomDBComparer::QuoteIdent(const QString& ident) const
{
    return QuoteIdentFor(ident, fDatabaseType, 0, fIBServerOptions.SQLDialect);
}

void TCustomDBComparer::DoLogNextLine(const QString& text)
{
    if (OnLogNextLine)
        OnLogNextLine(this, text);
}

void TCustomDBComparer::ReportError(const QString& text)
{
    if (OnErrorMessage)
        OnErrorMessage(this, text);
    else
        EngineShowMessage(text);
}

void TCustomDBComparer::SetDBStructureMaster(TCustomDBStructure* value)
{
    // A structure being replaced is unlinked before the pointer changes, or its container would go
    // on pointing at the other side.
    if (fDBMaster && fDBMaster != value && fDBMaster->Objs())
        fDBMaster->Objs()->SetLinkedObjs(nullptr);
    fDBMaster = value;
    if (value && value->Extractor()) {
        value->Extractor()->SetShowFullLog(fShowFullLog);
        fDatabaseType = value->Extractor()->DatabaseType();
    }
    // The role is set here as well because LinkStructures returns early while the other side is
    // missing.
    if (value && value->Objs())
        value->Objs()->SetCompareRole(crMasterRole);
    LinkStructures();
}

void TCustomDBComparer::SetDBStructureTarget(TCustomDBStructure* value)
{
    if (fDBTarget && fDBTarget != value && fDBTarget->Objs())
        fDBTarget->Objs()->SetLinkedObjs(nullptr);
    fDBTarget = value;
    if (value && value->Extractor()) {
        value->Extractor()->SetShowFullLog(fShowFullLog);
        fDatabaseType = value->Extractor()->DatabaseType();
    }
    if (value && value->Objs())
        value->Objs()->SetCompareRole(crTargetRole);
    LinkStructures();
}

void TCustomDBComparer::LinkStructures()
{
    if (!fDBMaster || !fDBTarget || !fDBMaster->Objs() || !fDBTarget->Objs())
        return;
    fDBMaster->Objs()->SetCompareRole(crMasterRole);
    fDBTarget->Objs()->SetCompareRole(crTargetRole);
    fDBMaster->Objs()->SetLinkedObjs(fDBTarget->Objs());
    fDBTarget->Objs()->SetLinkedObjs(fDBMaster->Objs());
}

TCustomSQLExec* TCustomDBComparer::SQLExec() const
{
    // An assigned list that has since been destroyed reads as null, so the internal one takes over
    // again.
    return fSQLExec ? fSQLExec.data() : fInternalSQLExec.data();
}

void TCustomDBComparer::SetSQLExec(TCustomSQLExec* value)
{
    fSQLExec = value;
}

TCustomObjs* TCustomDBComparer::MObjs() const
{
    return fDBMaster ? fDBMaster->Objs() : nullptr;
}

TCustomObjs* TCustomDBComparer::TObjs() const
{
    return fDBTarget ? fDBTarget->Objs() : nullptr;
}

void TCustomDBComparer::AddWarning(const QString& line, TStatement* st)
{
    fWrnScript << line;
    fWrnScriptObjects << st;
}

void TCustomDBComparer::SetShowFullLog(bool value)
{
    fShowFullLog = value;
    for (TCustomDBStructure* st : {fDBMaster.data(), fDBTarget.data()})
        if (st && st->Extractor())
            st->Extractor()->SetShowFullLog(value);
}
