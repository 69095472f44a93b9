/*
 * Writes the script text of views and runs the drop, create and alter steps over the two sides.
 * The steps walk the view lists and call DropDependDef or CreateDependDef, which go through the
 * DoBefore and DoAfter hooks so that the views a body reads from come first. Two pieces of shared
 * state keep a view from being scripted twice: the created flag, and the current definition, which
 * is copied to the target view once the master's text is in the script. AlterViews relies on that
 * copy to skip pairs already brought up to date.
 */
#include "sync/engine/ViwData.h"
#include "sync/engine/CtrData.h"
#include "sync/engine/CustomSQLExec.h"
#include "sync/engine/DBComparer.h"
#include "sync/engine/DependObj.h"
#include "sync/engine/FldData.h"
#include "sync/engine/Objs.h"
#include "sync/engine/SqlText.h"
#include <QSet>

TViwData::TViwData(TCustomObjs* aObjs)
    : TDbObj(aObjs)
{
    fObjType = dboView;
}

TViwData::~TViwData()
{
    for (int i = 0; i < Flds.Count(); ++i)
        delete Flds.Objects(i);
    Flds.Clear();
    fBody.clear();
}

void TViwData::SetReCreate(bool value)
{
    fReCreate = value;
    // The counterpart's field is written directly instead of through its SetReCreate, so the pair
    // stays equal without the two calling each other in turn.
    if (auto* r = dynamic_cast<TViwData*>(fRefObj); r && r->fReCreate != value)
        r->fReCreate = value;
}

QString TViwData::FldsSeq() const
{
    // Without explicit names the list is left out entirely, not written as "()". For the names a
    // and b the text is "(", CR LF, quoted a, a comma, CR LF, quoted b, ")".
    if (Flds.IsEmpty())
        return QString();
    QString s = QStringLiteral("(");
    for (int i = 0; i < Flds.Count(); ++i) {
        s += QStringLiteral("\r\n") + QuoteIdent(Flds.Strings(i));
        if (i + 1 < Flds.Count())
            s += QLatin1Char(',');
    }
    return s + QLatin1Char(')');
}

QString TViwData::Def() const
{
    if (DatabaseType() != dbMySQL && DatabaseType() != dbAbstract)
        return OtherDialectDef();
    QString s = QStringLiteral("CREATE");
    // An empty option leaves its clause out, so the server's default applies; with MERGE and
    // INVOKER the text starts "CREATE ALGORITHM=MERGE SQL SECURITY INVOKER VIEW".
    if (!Algorithm.isEmpty())
        s += QStringLiteral(" ALGORITHM=") + MySQLQuoteWord(Algorithm);
    if (!SqlSecurity.isEmpty())
        s += QStringLiteral(" SQL SECURITY ") + MySQLQuoteWord(SqlSecurity);
    s += QStringLiteral(" VIEW ") + QuoteIdent(ObjName()) + FldsSeq() + QStringLiteral("\r\n AS \r\n") + Body();
    return s;
}

QString TViwData::DropDef() const
{
    if (CompExclude)
        return QString();
    return QStringLiteral("DROP VIEW ") + ObjFullName();
}

bool TViwData::Scriptable() const
{
    return !Body().trimmed().isEmpty() && sqltext::IsSafeExpression(Body());
}

QStringList TViwData::ReferencedViews() const
{
    QStringList out;
    auto* objs = dynamic_cast<TObjs*>(fObjs);
    if (!objs)
        return out;
    QSet<QString> seen;
    // The match is by name alone: an identifier equal to the name of a view on this side counts as
    // a reference. The view's own name and repeats are skipped, so the result keeps the order of
    // first appearance.
    for (const QString& id : sqltext::Identifiers(Body())) {
        if (id == ObjName() || seen.contains(id))
            continue;
        seen.insert(id);
        if (objs->FindView(id))
            out << id;
    }
    return out;
}

void TViwData::CreateDependDef()
{
    // fInWalk breaks cycles. If a reads b and b reads a, creating a leads to b, and the call that
    // comes back to a returns here instead of recursing without end.
    if (ObjCreated() || fInWalk)
        return;
    fInWalk = true;
    DoBeforeCreate();
    // The flag is tested again because the hook above creates other views, and that walk may have
    // dealt with this one meanwhile.
    if (!ObjCreated()) {
        if (!Scriptable()) {
            ReportError(QStringLiteral("View %1 cannot be scripted: its definition is empty or holds a statement end; it is left out of the script.")
                            .arg(ObjName()));
        } else {
            SetDB2Schema();
            AddComment(GenComment(QStringLiteral("Create view: ") + ObjName() + QStringLiteral(" (ViwData.CreateDependDef)")));
            AddStatement(CreateDef(), stStatement, ObjName(), dboView, odbCreate, QString());
        }
        // A view that cannot be scripted is marked as created too, so the error is reported once
        // and views that read from it do not try it again.
        SetObjCreated(true);
    }
    DoAfterCreate();
    fInWalk = false;
}

void TViwData::DoBeforeCreate()
{
    TDbObj::DoBeforeCreate();
    TCustomObjs* own = fObjs;
    auto* master = own ? dynamic_cast<TObjs*>(own->ObjsMaster()) : nullptr;
    auto* target = own ? dynamic_cast<TObjs*>(own->ObjsTarget()) : nullptr;
    auto* mine = dynamic_cast<TObjs*>(own);
    if (!mine)
        return;
    // The views this view reads from are created (or brought up to date) first.
    for (const QString& name : ReferencedViews()) {
        TViwData* used = mine->FindView(name);
        if (!used || used == this)
            continue;
        if (!used->ObjCreated()) {
            AddComment(GenComment(QStringLiteral("Create view: ") + name + QStringLiteral(" for view: ") + ObjName()));
            used->CreateDependDef();
        }
        TViwData* mv = master ? master->FindView(name) : nullptr;
        TViwData* tv = target ? target->FindView(name) : nullptr;
        // A referenced view that exists on both sides with different texts has to be replaced
        // before this one is written. A master view still in its own walk is left alone: its
        // CreateDependDef would return at once, and the script would hold the drop without the
        // create.
        if (mv && tv && mv != tv && mv->RefObj() == tv && mv->CurrentDefinition() != tv->CurrentDefinition()
            && !mv->fInWalk) {
            const QString suffix = name + QStringLiteral(" for view: ") + ObjName();
            AddComment(GenComment(QStringLiteral("Alter view (drop/create): ") + suffix));
            AddComment(GenComment(QStringLiteral("Alter view (drop): ") + suffix));
            tv->DropDependDef();
            tv->SetCurrentDefinition(QString());
            // The flag must be cleared first, since CreateDependDef returns early for a view
            // marked as created.
            mv->SetObjCreated(false);
            AddComment(GenComment(QStringLiteral("Alter view (create): ") + suffix));
            mv->CreateDependDef();
            // The pair now compares equal and no recreate is pending, so AlterViews does not drop
            // and create this view a second time.
            tv->SetCurrentDefinition(mv->CurrentDefinition());
            mv->SetReCreate(false);
        }
    }
}

void TViwData::DoAfterCreate()
{
    TDbObj::DoAfterCreate();
    // Turns the links to dependent views and domains active again. Each link is stored at both
    // ends, so the matching entry in the other object's UseOf list is set as well; links to other
    // kinds stay as they are.
    for (int i = 0; i < fUseIn.Count(); ++i) {
        auto* d = fUseIn.Objects(i);
        if (!d || !d->Obj || (d->Obj->ObjType() != dboView && d->Obj->ObjType() != dboDomain))
            continue;
        d->Active = true;
        for (int j = 0; j < d->Obj->UseOf().Count(); ++j) {
            auto* back = d->Obj->UseOf().Objects(j);
            if (back && back->Obj == this)
                back->Active = true;
        }
    }
}

void TViwData::DoBeforeDrop()
{
    for (int i = 0; i < fUseIn.Count(); ++i) {
        auto* d = fUseIn.Objects(i);
        if (!d || !d->Obj)
            continue;
        if (d->Obj == this) {
            d->Active = false;
            continue;
        }
        if (!d->Active)
            continue;
        if (dynamic_cast<TCtrData*>(d->Obj)) {
            // The link is switched off before the constraint is dropped, so that a walk coming
            // back through this view does not follow it again.
            d->Active = false;
            d->Obj->DropDependDef();
        }
    }
    TDbObj::DoBeforeDrop();
}

void TViwData::DoAfterDrop()
{
    TDbObj::DoAfterDrop();
}

// ---------------------------------------------------------------------------------------------
// Steps

void TViwData::DropViews(TObjs* mObjs, TObjs* tObjs, TCustomSQLExec* sqlExec)
{
    Q_UNUSED(mObjs);
    if (!tObjs || !sqlExec)
        return;
    bool header = false;
    for (int i = 0; i < tObjs->Viw.Count(); ++i) {
        auto* v = static_cast<TViwData*>(tObjs->Viw.Objects(i));
        // A view with a counterpart belongs to AlterViews, and one no longer marked as created has
        // already been dropped through a dependency. What remains are target views the master
        // lacks.
        if (!v || v->CompExclude || v->RefObj() || !v->ObjCreated())
            continue;
        if (!header) {
            sqlExec->AddComment(v->GenComment(QStringLiteral("Drop View...")));
            header = true;
        }
        v->DropDependDef();
        v->SetCurrentDefinition(QString());
    }
    if (header)
        sqlExec->AddComment(QStringLiteral("\r\n"));
}

void TViwData::CreateViews(TDBComparer* comparer)
{
    TObjs* m = comparer->MasterObjs();
    TCustomSQLExec* exec = comparer->SQLExec();
    if (!m || !exec)
        return;
    bool header = false;
    for (int i = 0; i < m->Viw.Count(); ++i) {
        auto* v = static_cast<TViwData*>(m->Viw.Objects(i));
        if (!v || v->CompExclude || v->ObjCreated())
            continue;
        // The heading waits for the first view that can be written, so a run without such views
        // leaves no empty section in the script.
        if (!header && v->Scriptable()) {
            exec->AddComment(v->GenComment(QStringLiteral("Create Views...")));
            header = true;
        }
        v->CreateDependDef();
        v->SetReCreate(false);
        if (coIn(comparer->CompareObjects(), coDescription) && !v->Description().isEmpty())
            exec->AddDescription(v);
        // Giving the counterpart the new text makes the pair equal, so AlterViews finds nothing
        // left to do for it.
        if (v->RefObj())
            v->RefObj()->SetCurrentDefinition(v->CurrentDefinition());
    }
    if (header)
        exec->AddComment(QStringLiteral("\r\n"));
}

void TViwData::AlterViews(TObjs* mObjs, TObjs* tObjs, TCustomSQLExec* sqlExec, TCmpObjSetType compareObjects)
{
    Q_UNUSED(tObjs);
    if (!mObjs || !sqlExec)
        return;
    bool header = false;
    for (int i = 0; i < mObjs->Viw.Count(); ++i) {
        auto* v = static_cast<TViwData*>(mObjs->Viw.Objects(i));
        auto* r = v ? dynamic_cast<TViwData*>(v->RefObj()) : nullptr;
        if (!v || v->CompExclude || !r)
            continue;
        // Equal texts without a recreate request need no drop. Then just the descriptions that
        // differ from the target are written, first the view's and then those of the columns that
        // have a counterpart.
        if (v->CurrentDefinition() == r->CurrentDefinition() && !v->ReCreate()) {
            if (coIn(compareObjects, coDescription)) {
                if (v->Description() != r->Description()) {
                    sqlExec->AddDescription(v);
                    sqlExec->AddComment(QStringLiteral("\r\n"));
                }
                for (int j = 0; j < v->Flds.Count(); ++j) {
                    TDbObj* f = v->Flds.Objects(j);
                    if (f && f->RefObj() && f->Description() != f->RefObj()->Description())
                        sqlExec->AddDescription(f);
                }
            }
            continue;
        }
        if (!header) {
            sqlExec->AddComment(v->GenComment(QStringLiteral("Alter View (Drop, Create)...")));
            header = true;
        }
        const QString suffix = v->ReCreate() ? QStringLiteral(" (recreate)") : QString();
        sqlExec->AddComment(v->GenComment(QStringLiteral("Drop altered view: ") + r->ObjName() + suffix));
        // The drop runs on the target's view and the create below on the master's; between them
        // the master's created flag is cleared, or CreateDependDef would do nothing.
        r->DropDependDef();
        r->SetCurrentDefinition(QString());
        v->SetObjCreated(false);
        sqlExec->AddComment(v->GenComment(QStringLiteral("Create altered view: ") + r->ObjName() + suffix));
        v->CreateDependDef();
        r->SetCurrentDefinition(v->CurrentDefinition());
        v->SetReCreate(false);
        // Dropping the view loses its descriptions on the server, so the ones that are not empty
        // are written again without comparing them with the target.
        if (coIn(compareObjects, coDescription)) {
            if (!v->Description().isEmpty())
                sqlExec->AddDescription(v);
            for (int j = 0; j < v->Flds.Count(); ++j)
                if (TDbObj* f = v->Flds.Objects(j); f && !f->Description().isEmpty())
                    sqlExec->AddDescription(f);
        }
    }
}
