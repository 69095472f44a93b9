/*
 * Builds the statements of an Oracle package, header and optional body in one text, and runs the
 * package step of the comparison. The step drops target packages without a master counterpart,
 * then marks changed ones as not created on the master's side, and last lets the shared create
 * helper write the master's packages. The marking must come before that call.
 */
#include "sync/engine/PkgData.h"

#include "sync/engine/CustomSQLExec.h"
#include "sync/engine/DBComparer.h"
#include "sync/engine/NamedKindSteps.h"
#include "sync/engine/Objs.h"

namespace {

// An object without a counterpart does not count as changed.
bool changedCounterpart(const TDbObj* o)
{
    return o->RefObj() && o->RefObj()->Def() != o->Def();
}

} // namespace

TPkgData::TPkgData(TCustomObjs* aObjs)
    : TDbObj(aObjs)
{
    fObjType = dboPackage;
}

QString TPkgData::Def() const
{
    if (DatabaseType() == dbMySQL)
        return QString();
    const QString crlf = QStringLiteral("\r\n");
    QString s = QStringLiteral("CREATE OR REPLACE PACKAGE ") + ObjFullName() + crlf + HeaderBody;
    // The slash on its own line ends the header's block for Oracle's script tools, so the body
    // starts as a statement of its own.
    if (!fBody.isEmpty())
        s += crlf + QStringLiteral("/") + crlf + crlf + QStringLiteral("CREATE OR REPLACE PACKAGE BODY ") + ObjFullName()
            + crlf + fBody;
    return s;
}

QString TPkgData::DropDef() const
{
    return QStringLiteral("DROP PACKAGE ") + ObjFullName();
}

void TPkgData::SyncPackages(TDBComparer* comparer)
{
    ::TObjs* m = comparer->MasterObjs();
    ::TObjs* t = comparer->TargetObjs();
    TCustomSQLExec* exec = comparer->SQLExec();
    if (!m || !t || !exec)
        return;
    // Target packages the master lacks go first. A changed package is not dropped: CREATE OR
    // REPLACE writes it again in place, keeping its grants and the objects that use it valid.
    bool wrote = false;
    for (int i = 0; i < t->Pkg.Count(); ++i) {
        TDbObj* p = t->Pkg.Objects(i);
        if (!p || !p->ObjCreated() || p->RefObj())
            continue;
        // The heading comes from the first package that is really dropped, so a run without drops
        // leaves no empty section.
        if (!wrote)
            exec->AddComment(p->GenComment(QStringLiteral("Drop package...")));
        wrote = true;
        p->DropDependDef();
    }
    if (wrote)
        exec->AddComment(QStringLiteral("\r\n"));
    for (int i = 0; i < t->Pkg.Count(); ++i) {
        TDbObj* p = t->Pkg.Objects(i);
        // The reference of a target package is its master counterpart; clearing that one's flag
        // makes it look missing to the create step below.
        if (p && p->ObjCreated() && p->RefObj() && changedCounterpart(p))
            p->RefObj()->SetObjCreated(false);
    }
    LinkedKindSteps::Create(m->Pkg, exec, QStringLiteral("Create package..."));
}
