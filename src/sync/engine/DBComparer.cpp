/*
 * Compares a master and a target database structure and writes the script that brings the target
 * in line with the master. ExtractDatabases reads both sides and pairs their objects;
 * CompareDatabases pairs them again, resets the state of the run and lets RunSteps hand each step
 * to the class of one object kind. The MySQL steps share sets of columns and foreign keys:
 * PlanForeignKeys fills some early in the run, while fAutoIncStripped and fCurrentSource follow
 * what the script has already done to a column. Table names and versioning flags changed for the
 * run are put back at its end, also when a step throws.
 */
#include "sync/engine/DBComparer.h"
#include "sync/engine/PblData.h"
#include "sync/engine/SchData.h"
#include "sync/engine/CnvData.h"
#include "sync/engine/CtrData.h"
#include "sync/engine/CustomDBStructure.h"
#include "sync/engine/DefData.h"
#include "sync/engine/DependObj.h"
#include "sync/engine/DmnData.h"
#include "sync/engine/EvtData.h"
#include "sync/engine/ExcData.h"
#include "sync/engine/FldData.h"
#include "sync/engine/GnrData.h"
#include "sync/engine/GntData.h"
#include "sync/engine/IdxData.h"
#include "sync/engine/MasterConversion.h"
#include "sync/engine/Objs.h"
#include "sync/engine/OpcData.h"
#include "sync/engine/OprData.h"
#include "sync/engine/OtherDialectScript.h"
#include "sync/engine/PkgData.h"
#include "sync/engine/PrcData.h"
#include "sync/engine/RolData.h"
#include "sync/engine/RulData.h"
#include "sync/engine/SQLExec.h"
#include "sync/engine/SqlText.h"
#include "sync/engine/Statement.h"
#include "sync/engine/TblData.h"
#include "sync/engine/TrgData.h"
#include "sync/engine/UdfData.h"
#include "sync/engine/ViwData.h"
#include "sync/engine/parser/CustomExtract.h"
#include <exception>
#include <QRegularExpression>
#include <QSet>

namespace {

// Tells whether a key on cols can serve a foreign key on prefix: the same columns in the same
// order from the start, letter case ignored. For cols (A, B, C), the prefixes (a) and (a, b) match
// and (b) does not. An empty prefix matches nothing, so a key without known columns is never tied
// to another.
bool isPrefixOf(const QStringList& prefix, const QStringList& cols)
{
    if (prefix.isEmpty() || prefix.size() > cols.size())
        return false;
    for (int i = 0; i < prefix.size(); ++i)
        if (prefix[i].compare(cols[i], Qt::CaseInsensitive) != 0)
            return false;
    return true;
}

/// A character set or SET NAMES value as read: kept when it is a plain word or a quoted plain
/// word, written as a string literal otherwise.
QString headerValue(const QString& v)
{
    if (sqltext::IsPlainWord(v))
        return v;
    if (v.startsWith(QLatin1Char('\''))) {
        // The quoted form is taken apart and tested, so content that is not a plain word is
        // escaped anew by SQLStringLiteral instead of being copied as read.
        const QString inner = sqltext::UnquoteLiteral(v);
        return sqltext::IsPlainWord(inner) ? QLatin1Char('\'') + inner + QLatin1Char('\'') : SQLStringLiteral(inner, dbMySQL);
    }
    return SQLStringLiteral(v, dbMySQL);
}

} // namespace

TDBComparer::TDBComparer(QObject* aOwner)
    : TCustomDBComparer(aOwner)
{
}

TDBComparer::~TDBComparer() = default;

::TObjs* TDBComparer::MasterObjs() const
{
    // The leading :: picks the global class, because TObjs is also the name of this class's
    // accessor for the target side. The result is null when the container is of another class, so
    // callers test it.
    return dynamic_cast<::TObjs*>(MObjs());
}

::TObjs* TDBComparer::TargetObjs() const
{
    return dynamic_cast<::TObjs*>(TObjs());
}

void TDBComparer::ReportError(const QString& text)
{
    // Stored in the message list first, so the error is on record by the time the base class
    // reports it.
    fMsgMngr.AddMsg(text, mt_Err, nullptr);
    TCustomDBComparer::ReportError(text);
}

// Pairs master and target objects of the same key by setting RefObj on both, then pairs the fields
// of paired tables and the columns of paired views. An object without a counterpart keeps a null
// RefObj, which MarkObjCreated reads as "not there yet" for a master object and PlanForeignKeys
// reads as "to be dropped" for a target key.
void TDBComparer::LinkObjects()
{
    ::TObjs* m = MasterObjs();
    ::TObjs* t = TargetObjs();
    if (!m || !t)
        return;
    // Both sides are listed in one fixed order because pass matches list k of one side with list k
    // of the other. Constraints are paired through Ctr; the separate lists such as Prk and Frk are
    // not walked here.
    auto lists = [](::TObjs* o) {
        return QList<TObjStringList*>{&o->Sch, &o->Dmn, &o->Tbl, &o->Prc, &o->Trg, &o->Gnr, &o->Exc,
            &o->Udf, &o->Viw, &o->Idx, &o->Rol, &o->Gnt, &o->Ctr, &o->Pkg, &o->Def, &o->Rul, &o->Pbl,
            &o->Opr, &o->Opc, &o->Cnv, &o->Evt};
    };
    const QList<TObjStringList*> ml = lists(m);
    const QList<TObjStringList*> tl = lists(t);
    // Counterparts are found afresh on every run.
    for (const QList<TObjStringList*>& side : {ml, tl})
        for (TObjStringList* l : side)
            for (int i = 0; i < l->Count(); ++i)
                if (TDbObj* o = l->Objects(i)) {
                    // Without this reset an object whose partner has gone or been renamed since
                    // the last run would keep pointing to it.
                    o->SetRefObj(nullptr);
                    if (auto* tb = dynamic_cast<TTblData*>(o))
                        for (int j = 0; j < tb->FieldCount(); ++j)
                            tb->Field(j)->SetRefObj(nullptr);
                    if (auto* v = dynamic_cast<TViwData*>(o))
                        for (int j = 0; j < v->Flds.Count(); ++j)
                            if (TDbObj* f = v->Flds.Objects(j))
                                f->SetRefObj(nullptr);
                }
    auto pass = [](const QList<TObjStringList*>& from, const QList<TObjStringList*>& to) {
        for (int k = 0; k < from.size(); ++k) {
            TObjStringList* a = from[k];
            TObjStringList* b = to[k];
            for (int i = 0; i < a->Count(); ++i) {
                TDbObj* o = a->Objects(i);
                if (!o)
                    continue;
                const int j = b->IndexOf(a->Strings(i));
                if (j < 0 || !b->Objects(j))
                    continue;
                TDbObj* r = b->Objects(j);
                // A sequence and a plain table of the same name are different objects: the one
                // is dropped and the other created (no ALTER turns one into the other).
                if (auto* ta = dynamic_cast<TTblData*>(o), *tb = dynamic_cast<TTblData*>(r);
                    ta && tb && ta->IsSequence() != tb->IsSequence())
                    continue;
                o->SetRefObj(r);
                r->SetRefObj(o);
                // Table fields are matched by name through FindField, view columns by their key in
                // Flds. A column missing on the other side stays unpaired.
                if (auto* ta = dynamic_cast<TTblData*>(o)) {
                    auto* tb = dynamic_cast<TTblData*>(r);
                    for (int c = 0; tb && c < ta->FieldCount(); ++c)
                        if (TFldData* f = tb->FindField(ta->Field(c)->ObjName())) {
                            ta->Field(c)->SetRefObj(f);
                            f->SetRefObj(ta->Field(c));
                        }
                } else if (auto* va = dynamic_cast<TViwData*>(o)) {
                    auto* vb = dynamic_cast<TViwData*>(r);
                    for (int c = 0; vb && c < va->Flds.Count(); ++c) {
                        TDbObj* f = va->Flds.Objects(c);
                        const int x = vb->Flds.IndexOf(va->Flds.Strings(c));
                        if (f && x >= 0 && vb->Flds.Objects(x)) {
                            f->SetRefObj(vb->Flds.Objects(x));
                            vb->Flds.Objects(x)->SetRefObj(f);
                        }
                    }
                }
            }
        }
    };
    // Each pass sets both ends of a link; the second one looks the keys up again starting from the
    // target.
    pass(ml, tl);
    pass(tl, ml);
}

// Sets the flags to the state before the script runs: everything on the target exists, and a
// master object or field exists only if it has a counterpart. It reads RefObj, so it must follow
// LinkObjects. DropConstraint and KeysForAutoIncrement later use these flags to avoid dropping or
// adding something twice.
void TDBComparer::MarkObjCreated()
{
    ::TObjs* m = MasterObjs();
    ::TObjs* t = TargetObjs();
    auto resetLinks = [](TDbObj* o) {
        for (TDependList* l : {&o->UseIn(), &o->UseOf()})
            for (int i = 0; i < l->Count(); ++i)
                l->Objects(i)->Active = true;
    };
    for (::TObjs* side : {m, t}) {
        if (!side)
            continue;
        const bool master = side == m;
        for (TObjStringList* l : side->KindLists()) {
            for (int i = 0; i < l->Count(); ++i) {
                TDbObj* o = l->Objects(i);
                if (!o)
                    continue;
                const bool created = master ? o->RefObj() != nullptr : true;
                o->SetObjCreated(created);
                resetLinks(o);
                if (auto* tb = dynamic_cast<TTblData*>(o)) {
                    // These are results of a single run; a ScriptFailed left over from the last
                    // one would make KeepHashUniqueKeys pass over the table.
                    tb->ScriptFailed = false;
                    tb->Exists = false;
                    tb->Compare = false;
                    tb->SetSkipComputedDef(false);
                    for (int j = 0; j < tb->FieldCount(); ++j) {
                        TFldData* f = tb->Field(j);
                        f->SetObjCreated(master ? f->RefObj() != nullptr : true);
                        resetLinks(f);
                    }
                }
                if (auto* x = dynamic_cast<TIdxData*>(o))
                    x->ReCreated = false;
            }
        }
    }
    // Target objects are created; set them last so that a master object without counterpart
    // never clears a target flag through a shared counterpart.
    if (t)
        for (TObjStringList* l : t->KindLists())
            for (int i = 0; i < l->Count(); ++i)
                if (TDbObj* o = l->Objects(i); o && o->RefObj())
                    o->SetObjCreated(true);
}

// Brings messages, warnings and model flags to a fresh start before a comparison. Linking comes
// before MarkObjCreated, which depends on the links, and OnBeforeCompare comes last so that its
// handler sees the model paired and flagged.
void TDBComparer::PrepareCompare()
{
    fWrnScript.clear();
    fWrnScriptObjects.clear();
    fMsgMngr.Clear();
    MObjs()->CurrentSchema.clear();
    MObjs()->CurrentSchemaPath.clear();
    TObjs()->CurrentSchema.clear();
    TObjs()->CurrentSchemaPath.clear();
    LinkObjects();
    MObjs()->SetSourceDefinition();
    TObjs()->SetSourceDefinition();
    MarkObjCreated();
    if (OnBeforeCompare)
        OnBeforeCompare(this);
}

// Runs one comparison and leaves the script in the list given by SQLExec(). No script is made when
// AllowCompare is off, a side is not assigned or a side was not read completely; the last two are
// reported as errors.
void TDBComparer::CompareDatabases()
{
    if (!AllowCompare)
        return;
    const QString prefix = QStringLiteral("TDBComparer(") + objectName();
    if (!fDBTarget || !fDBTarget->Objs()) {
        ReportError(prefix + QStringLiteral("): property DBStructureTarget not assigned."));
        return;
    }
    if (!fDBMaster || !fDBMaster->Objs()) {
        ReportError(prefix + QStringLiteral("): property DBStructureMaster not assigned."));
        return;
    }
    // A side that was not read whole (a parse error, a file not read) would have its missing
    // objects dropped or created: no script is produced from it.
    for (TCustomDBStructure* side : {fDBMaster.data(), fDBTarget.data()})
        if (!side->ExtractError().isEmpty()) {
            // Any script of an earlier run is removed so that it cannot be taken for the result of
            // this one, and the message list is emptied so that it holds just this error.
            if (TCustomSQLExec* exec = SQLExec())
                exec->Clear();
            fMsgMngr.Clear();
            ReportError(prefix + QStringLiteral("): the ") + (side == fDBMaster ? QStringLiteral("master") : QStringLiteral("target"))
                + QStringLiteral(" structure was not read completely, no script is produced: ") + side->ExtractError());
            return;
        }
    LinkStructures();
    // The target decides the dialect when none has been set, since the script is meant to run
    // there.
    if (fDatabaseType == dbAbstract)
        fDatabaseType = TObjs()->DatabaseType();
    fCaseRenames.clear();
    // Must come before PrepareCompare: LinkObjects pairs tables by key, and the target table is
    // found only once it carries the master's name.
    if (fDatabaseType == dbMySQL && coIn(fCompareObjects, coTable))
        MatchTablesByCase();
    PrepareCompare();
    // With no list assigned, one is created with this comparer as owner, kept in fInternalSQLExec
    // and given the comparer's own callbacks.
    if (!SQLExec()) {
        auto* exec = new TSQLExec(this);
        exec->SetDatabaseType(fDatabaseType);
        exec->OnErrorMessage = OnErrorMessage;
        exec->OnLogNextLine = OnLogNextLine;
        exec->OnProgressUpdate = OnProgressUpdate;
        fInternalSQLExec = exec;
    }
    TCustomSQLExec* exec = SQLExec();
    exec->Clear();
    if (auto* se = dynamic_cast<TSQLExec*>(exec)) {
        // The list works with the target's server and connection options, because that is the side
        // its statements change.
        se->IBServerOptions().Assign(&TObjs()->IBServerOptions());
        se->MSSQLServerOptions().Assign(&TObjs()->MSSQLServerOptions());
        se->MySQLServerOptions().Assign(&TObjs()->MySQLServerOptions());
        se->ConnectionOptions().Assign(&TObjs()->ConnectionOptions());
    }
    MObjs()->IBServerOptions().IBCompareOptions.Assign(&fIBServerOptions.IBCompareOptions);
    TObjs()->IBServerOptions().IBCompareOptions.Assign(&fIBServerOptions.IBCompareOptions);
    MObjs()->SetSQLExec(exec);
    TObjs()->SetSQLExec(exec);
    // Errors that objects raise during the steps arrive in ReportError. The handler holds a
    // pointer to this comparer, so it is taken off both containers again on the normal and on the
    // throwing way out.
    auto onObjError = [this](const QString& text, TDbObj*) { ReportError(text); };
    MObjs()->OnObjError = onObjError;
    TObjs()->OnObjError = onObjError;
    fConnectionOptions.Assign(&TObjs()->ConnectionOptions());
    DoLogNextLine(QStringLiteral("Comparing databases..."));
    // These sets hold plain pointers into the model and facts about one script; entries from an
    // earlier run would make this one skip or repeat statements.
    fPlannedModify.clear();
    fFkByTable.clear();
    fFkRecreate.clear();
    fAutoIncStripped.clear();
    fCurrentSource.clear();
    // The target's model gets back the names it was read with: a second run over the same
    // structures gives the same script.
    const auto undoRenames = [this] {
        // Undone last to first, with old and new name swapped, so that each step finds the names
        // as the matching rename left them.
        for (qsizetype i = fCaseRenames.size() - 1; i >= 0; --i)
            RenameTargetTable(fCaseRenames.at(i).second, fCaseRenames.at(i).first);
    };
    try {
        RunSteps();
        // Comes after all steps because it looks for the last statement on each table.
        if (fDatabaseType == dbMySQL && coIn(fCompareObjects, coIndex))
            KeepHashUniqueKeys();
    } catch (...) {
        // The same clean-up as on the normal way out, after which the exception goes on to the
        // caller; OnAfterCompare is not called then.
        RestoreColumnVersioning();
        undoRenames();
        MObjs()->OnObjError = nullptr;
        TObjs()->OnObjError = nullptr;
        throw;
    }
    RestoreColumnVersioning();
    undoRenames();
    MObjs()->OnObjError = nullptr;
    TObjs()->OnObjError = nullptr;
    if (OnAfterCompare)
        OnAfterCompare(this);
}

// Reads the target, then the master, then converts and pairs the two. Handlers called before the
// reading can switch a side off through AllowExtractTarget and AllowExtractMaster. The result is
// False when a needed property is missing or the message list holds an error; with an error in the
// list AllowCompare is cleared too, which makes CompareDatabases return at once.
bool TDBComparer::ExtractDatabases()
{
    AllowExtractMaster = true;
    AllowExtractTarget = true;
    AllowCompare = true;
    fWrnScript.clear();
    fWrnScriptObjects.clear();
    fMsgMngr.Clear();
    if (OnBeforeExtract)
        OnBeforeExtract(this);
    const QString prefix = QStringLiteral("TDBComparer(") + objectName();
    // Checks the extractor and the structure before it gives up, so that both missing properties
    // are reported in one go. After that it binds the two together and copies the compare options
    // into the side's container.
    auto prepare = [this, &prefix](TCustomExtract* ex, TCustomDBStructure* st, const char* exName, const char* stName) {
        bool ok = true;
        if (!ex) {
            TCustomDBComparer::ReportError(prefix + QStringLiteral("): property ") + QLatin1String(exName)
                + QStringLiteral(" not assigned."));
            ok = false;
        }
        if (!st || !st->Objs()) {
            TCustomDBComparer::ReportError(prefix + QStringLiteral("): property ") + QLatin1String(stName)
                + QStringLiteral(" not assigned."));
            ok = false;
        }
        if (!ok)
            return false;
        ex->SetDBStructure(st);
        ex->SetShowFullLog(fShowFullLog);
        TCustomObjs* o = st->Objs();
        o->IBServerOptions().IBCompareOptions.Assign(&fIBServerOptions.IBCompareOptions);
        o->MSSQLServerOptions().MSSQLCompareOptions.Assign(&fMSSQLServerOptions.MSSQLCompareOptions);
        o->MySQLServerOptions().MySQLCompareOptions().Assign(&fMySQLServerOptions.MySQLCompareOptions());
        o->ASEServerOptions().ASECompareOptions.Assign(&fASEServerOptions.ASECompareOptions);
        // An extractor of the abstract type says nothing about the dialect, so the type already
        // known stays.
        if (ex->DatabaseType() != dbAbstract)
            fDatabaseType = ex->DatabaseType();
        // The switch for reading only the compared kinds is taken from the InterBase options
        // whatever the dialect; without it all kinds are read.
        ex->SetExtractObjects(fIBServerOptions.IBCompareOptions.ExtractOnlyComparedObjects ? fCompareObjects : cmpAllObjects);
        o->SetCompareObjects(fCompareObjects);
        return true;
    };
    // An extractor that answers False fails the extraction even when its error went to a
    // list other than the one copied (a script file that could not be read).
    auto keepFailure = [this](bool read, TCustomDBStructure* st) {
        if (read || fMsgMngr.IsErr())
            return;
        const QString why = st && !st->ExtractError().isEmpty() ? st->ExtractError() : QStringLiteral("The structure was not read.");
        fMsgMngr.AddMsg(why, mt_Err, nullptr);
    };
    bool targetDone = false;
    bool masterDone = false;
    if (AllowExtractTarget) {
        if (OnBeforeExtractTarget)
            OnBeforeExtractTarget(this);
        // Tested a second time because the handler just called may have cleared it.
        if (AllowExtractTarget) {
            if (!prepare(fExtractorTarget, fDBTarget, "ExtractorTarget", "DBStructureTarget"))
                return false;
            const bool read = fExtractorTarget->ExtractDatabase();
            // The target's connection and MySQL options become the comparer's own;
            // WriteScriptHeader later takes the database name, character set and SET NAMES value
            // from them.
            fConnectionOptions.Assign(&TObjs()->ConnectionOptions());
            fMySQLServerOptions.Assign(&TObjs()->MySQLServerOptions());
            fMsgMngr.CopyFrom(fExtractorTarget->MsgManager());
            // Must follow the copy, since it adds a message only when the copied list shows no
            // error.
            keepFailure(read, fDBTarget);
            targetDone = true;
            if (OnAfterExtractTarget)
                OnAfterExtractTarget(this);
        }
    }
    if (AllowExtractMaster) {
        if (OnBeforeExtractMaster)
            OnBeforeExtractMaster(this);
        if (AllowExtractMaster) {
            if (!prepare(fExtractorMaster, fDBMaster, "ExtractorMaster", "DBStructureMaster"))
                return false;
            // After an error on the target no comparison can follow, so the master is not read at
            // all.
            if (fMsgMngr.IsErr()) {
                AllowCompare = false;
            } else {
                const bool read = fExtractorMaster->ExtractDatabase();
                fMsgMngr.CopyFrom(fExtractorMaster->MsgManager());
                keepFailure(read, fDBMaster);
                masterDone = true;
                if (OnAfterExtractMaster)
                    OnAfterExtractMaster(this);
            }
        }
    }
    if (fMsgMngr.IsErr())
        AllowCompare = false;
    // The type of the target's extractor wins when the target was read. When only the master was
    // read, its connection options are used instead.
    if (targetDone && fExtractorTarget)
        fDatabaseType = fExtractorTarget->DatabaseType() != dbAbstract ? fExtractorTarget->DatabaseType() : fDatabaseType;
    else if (masterDone && fExtractorMaster && MObjs())
        fConnectionOptions.Assign(&MObjs()->ConnectionOptions());
    if (MObjs() && TObjs()) {
        // A master of another database type is first rewritten into the target's type system.
        if (masterDone && MObjs()->DatabaseType() != TObjs()->DatabaseType())
            MasterConversion::ConvertMaster(this);
        LinkStructures();
        LinkObjects();
        MObjs()->SetSourceDefinition();
        TObjs()->SetSourceDefinition();
        MarkObjCreated();
        // Needs the links made by LinkObjects, and for a master of another type also the
        // conversion, since it works on pairs.
        FillMissingTableOptions();
    }
    if (OnAfterExtract)
        OnAfterExtract(this);
    return !fMsgMngr.IsErr();
}

// Evens out the engine, character set and collation of paired tables when just one side states
// them, so that an unstated value does not count as a difference. With no engine on the master and
// InnoDB on the target, both end up with InnoDB. Two different stated values stay as they are and
// remain a difference.
void TDBComparer::FillMissingTableOptions()
{
    ::TObjs* m = MasterObjs();
    if (!m || (fDatabaseType != dbMySQL && m->DatabaseType() != dbMySQL))
        return;
    for (int i = 0; i < m->Tbl.Count(); ++i) {
        auto* mt = static_cast<TTblData*>(m->Tbl.Objects(i));
        auto* tt = mt ? dynamic_cast<TTblData*>(mt->RefObj()) : nullptr;
        if (!tt)
            continue;
        TMySQLTableOptions& a = mt->MySQLOptions();
        TMySQLTableOptions& b = tt->MySQLOptions();
        // Pointers to members let one loop treat the three options alike, each on its own.
        for (auto field : {&TMySQLTableOptions::Engine, &TMySQLTableOptions::DefCharSet, &TMySQLTableOptions::DefCollate}) {
            if ((a.*field).isEmpty())
                a.*field = b.*field;
            else if ((b.*field).isEmpty())
                b.*field = a.*field;
        }
    }
}

void TDBComparer::Step(int number)
{
    if (OnStep)
        OnStep(number);
}

// Runs the steps in an order that respects dependencies: changed constraints, triggers, indexes
// and views go first, tables are created and altered next, and what rests on them is built
// afterwards. Some Step calls depend on the compared kinds, for example 8, 14, 15, 20 to 22 and
// 32, so an OnStep listener must not expect every number.
void TDBComparer::RunSteps()
{
    const TCmpObjSetType co = fCompareObjects;
    const bool anyCtr = coIn(co, coPrimaryKey) || coIn(co, coForeignKey) || coIn(co, coUnique) || coIn(co, coCheck);
    ::TObjs* m = MasterObjs();
    ::TObjs* t = TargetObjs();
    TCustomSQLExec* exec = SQLExec();

    // Must precede CompareTables, which would otherwise see the WithoutVersioning flag on columns
    // of tables that are not versioned yet.
    if (fDatabaseType == dbMySQL)
        DeferColumnVersioning();
    Step(1);
    TTblData::CompareTables(this);
    // The plan has to be ready before step 8 drops the first constraint, because from then on the
    // target no longer matches its model.
    if (fDatabaseType == dbMySQL)
        PlanForeignKeys();
    Step(2);
    WriteScriptHeader();
    // Remembered so that AllowVersionedAlter can place its SET after the USE and RENAME statements
    // but ahead of the changes that need it.
    const int afterHeader = exec ? exec->StatementsCount() : 0;
    if (coIn(co, coTable))
        TTblData::RemovePartitioningAndVersioning(this);
    Step(3);
    if (fDatabaseType == dbInterBase)
        OtherDialectScript::SyncDatabaseCharSet(this);
    Step(4);
    TSchData::CreateSchemas(this);
    Step(5);
    TSchData::DescribeSchemas(this);
    Step(6);
    if (fDatabaseType == dbPostgreSQL) {
        TCnvData::CreateAndAlterConversions(this);
        TOprData::CreateAndAlterOperators(this);
        TOpcData::CreateAndAlterOperatorClasses(this);
    }
    Step(7);
    if (fDatabaseType == dbMSSQL) {
        TRulData::CreateRules(this);
        TDefData::CreateDefaults(this);
        TRulData::AlterRules(this);
        TDefData::AlterDefaults(this);
    }
    if (anyCtr) {
        Step(8);
        TCtrData::DropChangedConstraints(this);
    }
    Step(9);
    if (coIn(co, coDomain))
        TDmnData::CreateDomains(this);
    Step(10);
    if (coIn(co, coFunction))
        TUdfData::DeclareFunctions(this);
    Step(11);
    if (coIn(co, coTrigger))
        TTrgData::EmptyBeforeDrop(this);
    Step(12);
    if (coIn(co, coProcedure))
        TPrcData::PrepareDrop(this);
    Step(13);
    if (coIn(co, coTrigger))
        TTrgData::DropTriggers(this);
    if (coIn(co, coIndex)) {
        Step(14);
        TIdxData::DropIndexes(this);
    }
    if (coIn(co, coView)) {
        Step(15);
        TViwData::DropViews(m, t, exec);
    }
    Step(16);
    if (coIn(co, coFunction))
        TUdfData::AlterFunctions(this);
    Step(17);
    if (coIn(co, coException))
        TExcData::DropExceptions(this);
    Step(18);
    if (coIn(co, coFunction))
        TUdfData::DropFunctions(this);
    Step(19);
    if (coIn(co, coDomain))
        TDmnData::AlterDomains(this);
    if (coIn(co, coTable)) {
        Step(20);
        TTblData::CreateTables(this);
        Step(21);
        if (coIn(co, coIndex) && fDatabaseType == dbMySQL)
            TIdxData::CreateForeignKeyIndexes(this);
        TTblData::AddTableFields(this);
        TTblData::AlterTables(this);
        Step(22);
        TTblData::DropTableFieldsAndTables(this);
    }
    Step(23);
    if (coIn(co, coProcedure))
        TPrcData::CreateProcedures(this);
    Step(24);
    if (coIn(co, coDomain))
        TDmnData::DropDomains(this);
    if (coIn(co, coView)) {
        // CreateViews is called again in step 35, when constraints have been created and
        // procedures altered. An exception in this first round is reported and the remaining steps
        // still run.
        try {
            Step(25);
            TViwData::CreateViews(this);
        } catch (const std::exception& e) {
            ReportError(QString::fromUtf8(e.what()));
        }
        Step(26);
        TViwData::AlterViews(m, t, exec, co);
    }
    if (coIn(co, coIndex)) {
        Step(27);
        TIdxData::CreateIndexes(this);
        Step(28);
        TIdxData::AlterIndexes(this);
    }
    Step(29);
    if (coIn(co, coGenerator))
        TGnrData::CreateGenerators(this);
    Step(30);
    if (coIn(co, coException))
        TExcData::CreateExceptions(this);
    Step(31);
    if (coIn(co, coException))
        TExcData::AlterExceptions(this);
    if (anyCtr) {
        Step(32);
        // All constraint kinds except defaults; those are created after AlterProcedures, in a call
        // of their own.
        TConstraintSetType kinds = 0xFF & ~ctBit(ctDefault);
        TCtrData::CreateConstraints(this, kinds);
    } else {
        // Columns that PrepareKeyDrop stripped must get AUTO_INCREMENT back even when no
        // constraint kind is compared.
        RestoreAutoIncrement();
    }
    Step(33);
    if (coIn(co, coProcedure))
        TPrcData::AlterProcedures(this);
    if (coIn(co, coProcedure) && anyCtr)
        TCtrData::CreateConstraints(this, ctBit(ctDefault));
    if (coIn(co, coTable))
        TTblData::AddVersioningAndPartitioning(this);
    // It examines the statements already in the list, so the table, index and constraint changes
    // above have to be written by now.
    AllowVersionedAlter(afterHeader);
    Step(34);
    if (coIn(co, coTrigger))
        TTrgData::CreateTriggers(this);
    if (coIn(co, coView)) {
        Step(35);
        TViwData::CreateViews(this);
    }
    Step(36);
    if (coIn(co, coTrigger))
        TTrgData::AlterTriggers(this);
    Step(37);
    if (coIn(co, coGenerator)) {
        TGnrData::AlterGenerators(this);
        TGnrData::DropGenerators(this);
    }
    Step(38);
    if (coIn(co, coProcedure))
        TPrcData::DropProcedures(this);
    Step(39);
    if (fDatabaseType == dbMSSQL) {
        TDefData::DropDefaults(this);
        TRulData::DropRules(this);
    }
    Step(40);
    if (fDatabaseType == dbOracle)
        TPkgData::SyncPackages(this);
    Step(41);
    if (coIn(co, coTable))
        TTblData::UpdateFieldPositions(this);
    Step(42);
    if (coIn(co, coTable))
        TPblData::SyncPublications(this);
    Step(43);
    if (coIn(co, coRole))
        TRolData::CreateRoles(this);
    Step(44);
    // The reverse of the order of creation in step 6: operator classes are built from operators
    // and so must go before them.
    if (fDatabaseType == dbPostgreSQL) {
        TOpcData::DropOperatorClasses(this);
        TOprData::DropOperators(this);
        TCnvData::DropConversions(this);
    }
    Step(45);
    TEvtData::SyncEvents(this);
    Step(46);
    // Schemas are dropped this late because the objects inside them have to be gone first.
    TSchData::DropSchemas(this);
    Step(47);
    if (coIn(co, coGrant) || coIn(co, coRoleGrant) || coIn(co, coUserGrant))
        TGntData::SyncGrants(this);
    Step(48);
    // Roles go after the grants have been synchronised, since a grant may still name one.
    if (coIn(co, coRole))
        TRolData::DropRoles(this);
    // Comes after the steps so that the literals they wrote are examined. It puts its statement at
    // the front of the list, which would shift the afterHeader position if it ran before
    // AllowVersionedAlter.
    if (fDatabaseType == dbMySQL && exec)
        StateScriptSqlMode(exec);
}

// Puts a SET SQL_MODE statement at the head of the script when some statement other than a comment
// holds a backslash inside a string literal.
void TDBComparer::StateScriptSqlMode(TCustomSQLExec* exec)
{
    // A quote in a literal is written doubled, which reads the same in every mode; a backslash
    // is written as two, which reads as one only without NO_BACKSLASH_ESCAPES: a script that
    // holds one says so first, and the apply runs that statement too.
    const auto backslashInLiteral = [](const QString& sql) {
        // Holds the quote character that is open, null outside quotes. A doubled quote closes and
        // reopens at once, so 'it''s' is followed correctly. The scan ends at the first backslash
        // in a literal, so an escaped quote never has to be handled. Backslashes in backtick names
        // do not count.
        QChar quote;
        for (qsizetype i = 0; i < sql.size(); ++i) {
            const QChar c = sql.at(i);
            if (quote.isNull()) {
                if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('`'))
                    quote = c;
            } else if (c == quote) {
                quote = QChar();
            } else if (c == QLatin1Char('\\') && quote != QLatin1Char('`')) {
                return true;
            }
        }
        return false;
    };
    bool needed = false;
    for (const TStatement* st : exec->StatSeq)
        if (st && st->Typ != stComment && backslashInLiteral(st->SQL())) {
            needed = true;
            break;
        }
    if (!needed)
        return;
    TStatement* mode = exec->Add(QString::fromLatin1(kScriptSqlMode), stSet, QStringLiteral("SET SQL_MODE"), dboUnknown, odbSet);
    // Add appends, so the statement is moved from the end to the front. The index is -1 when Add
    // refused it, and then nothing is moved.
    const qsizetype at = exec->StatSeq.indexOf(mode);
    if (at > 0)
        exec->StatSeq.move(at, 0);
}

// Walks the statements from position on and keeps track of which tables are versioned at each
// point. If one of them alters a versioned table, a single SET goes in at position, ahead of all
// of them.
void TDBComparer::AllowVersionedAlter(int position)
{
    ::TObjs* t = TargetObjs();
    TCustomSQLExec* exec = SQLExec();
    if (!t || !exec || fDatabaseType != dbMySQL)
        return;
    // The server refuses to alter a system-versioned table unless told to keep its history.
    QSet<QString> versioned;
    for (int i = 0; i < t->Tbl.Count(); ++i) {
        auto* tt = static_cast<TTblData*>(t->Tbl.Objects(i));
        if (tt && tt->MySQLOptions().SystemVersioning)
            versioned.insert(tt->ObjName().toLower());
    }
    bool needed = false;
    for (int i = position; i < exec->StatementsCount() && !needed; ++i) {
        const TStatement* st = exec->GetStatement(i);
        // Only plain statements matter, and creating a table is no change to an existing one.
        if (st->Typ != stStatement || (st->Operation == odbCreate && st->ObjType == dboTable))
            continue;
        // For a column, index or constraint statement ObjName is the object itself and the table
        // stands in OwnName, as in the MODIFY COLUMN written by PrepareKeyDrop.
        const QString table = st->ObjType == dboTable ? st->ObjName : st->OwnName;
        // A table that gets versioning is versioned for the statements after it.
        if (st->SQL().endsWith(QLatin1String(" ADD SYSTEM VERSIONING"))) {
            versioned.insert(table.toLower());
            continue;
        }
        // Taking the versioning away is not counted as a change that needs the setting. The loop
        // stops at the first hit, as one SET serves the whole script.
        needed = versioned.contains(table.toLower()) && st->SQL().startsWith(QLatin1String("ALTER TABLE"), Qt::CaseInsensitive)
            && !st->SQL().endsWith(QLatin1String(" DROP SYSTEM VERSIONING"));
    }
    if (!needed)
        return;
    if (TStatement* st = exec->Add(QStringLiteral("SET @@session.system_versioning_alter_history = KEEP"), stSet,
            QStringLiteral("system_versioning_alter_history"), dboUnknown, odbSet)) {
        // Add puts the statement at the end, so it is taken out and inserted again at the wanted
        // place.
        exec->StatSeq.removeOne(st);
        exec->StatSeq.insert(qMin(position, int(exec->StatSeq.size())), st);
    }
}

// Renames a table in the target's model together with everything that carries its name: fields,
// indexes, constraints and foreign keys pointing to it. No SQL is written here. MatchTablesByCase
// uses it to take over the master's name and CompareDatabases to undo that; an unknown oldName
// changes nothing.
void TDBComparer::RenameTargetTable(const QString& oldName, const QString& newName)
{
    ::TObjs* t = TargetObjs();
    TTblData* match = t ? t->FindTable(oldName) : nullptr;
    if (!match)
        return;
    // These lists are sorted by a key that can depend on the table name. Entries are taken out
    // under the old key and added under the new one, as a rename in place would leave a list out
    // of order and lookups would miss.
    const QList<TObjStringList*> lists{&t->Tbl, &t->Idx, &t->Ctr, &t->Prk, &t->Frk, &t->Unq, &t->Chk};
    QList<QPair<TObjStringList*, TDbObj*>> moved;
    for (TObjStringList* l : lists) {
        // Walks backwards because Delete shifts the entries behind j.
        for (int j = l->Count() - 1; j >= 0; --j) {
            TDbObj* o = l->Objects(j);
            const auto* idx = dynamic_cast<const TIdxData*>(o);
            const auto* ctr = dynamic_cast<const TCtrData*>(o);
            if (o == match || (idx && idx->TblName == oldName) || (ctr && ctr->TblName() == oldName)) {
                l->Delete(j);
                moved.append({l, o});
            }
        }
    }
    // All names must be changed before ObjKeyDef is asked for the new keys below. An object filed
    // in two lists is in moved twice and returns to both.
    match->SetObjName(newName);
    for (int f = 0; f < match->FieldCount(); ++f)
        match->Field(f)->OwnName = newName;
    for (const auto& [l, o] : moved) {
        if (auto* idx = dynamic_cast<TIdxData*>(o))
            idx->TblName = newName;
        else if (auto* ctr = dynamic_cast<TCtrData*>(o))
            ctr->SetTblName(newName);
        l->AddObject(o->ObjKeyDef(), o);
    }
    // Foreign keys of other tables follow the new name too; otherwise they would differ from the
    // master's and be dropped and added for nothing.
    for (int j = 0; j < t->Ctr.Count(); ++j)
        if (auto* ctr = dynamic_cast<TCtrData*>(t->Ctr.Objects(j)); ctr && ctr->RefTblName() == oldName)
            ctr->SetRefTblName(newName);
}

void TDBComparer::MatchTablesByCase()
{
    // A target table whose name differs from a master table's only in letter case (on a server
    // that tells them apart) is that table renamed: it is renamed back, never dropped and
    // re-created with its rows lost. The target's model takes the master's name at once.
    ::TObjs* m = MasterObjs();
    ::TObjs* t = TargetObjs();
    if (!m || !t)
        return;
    for (int i = 0; i < m->Tbl.Count(); ++i) {
        auto* mt = dynamic_cast<TTblData*>(m->Tbl.Objects(i));
        if (!mt || t->FindTable(mt->ObjName()))
            continue;
        TTblData* match = nullptr;
        int found = 0;
        for (int j = 0; j < t->Tbl.Count(); ++j) {
            auto* tt = dynamic_cast<TTblData*>(t->Tbl.Objects(j));
            // A target table that has its own exact match on the master is never taken, nor is a
            // sequence for a table or the other way round.
            if (tt && tt->ObjName().compare(mt->ObjName(), Qt::CaseInsensitive) == 0 && !m->FindTable(tt->ObjName())
                && tt->IsSequence() == mt->IsSequence()) {
                match = tt;
                ++found;
            }
        }
        // Only a single candidate is accepted. For master Orders, a lone target orders is renamed;
        // with both orders and ORDERS on the target there is no telling which one is meant, and
        // neither is touched.
        if (found != 1)
            continue;
        const QString oldName = match->ObjName();
        const QString newName = mt->ObjName();
        RenameTargetTable(oldName, newName);
        // Kept for two uses: WriteScriptHeader writes the RENAME TABLE statements from it, and
        // CompareDatabases undoes the renames in the model.
        fCaseRenames.append({oldName, newName});
        DoLogNextLine(QStringLiteral("Table %1 is renamed to %2 (the names differ in letter case only).")
                          .arg(MySQLQuoteIdent(oldName), MySQLQuoteIdent(newName)));
    }
}

// Writes the statements that open the script: character set, SET NAMES, USE and the table renames.
// The renames have no database name in them and so must follow USE, and they come before all
// changes because later statements use the new names. An empty option leaves its statement out.
void TDBComparer::WriteScriptHeader()
{
    TCustomSQLExec* exec = SQLExec();
    if (exec && fDatabaseType != dbMySQL)
        OtherDialectScript::WriteScriptHeader(this);
    if (!exec || fDatabaseType != dbMySQL)
        return;
    const TMySQLServerOptions& o = fMySQLServerOptions;
    if (!o.CharSet.isEmpty())
        exec->Add(QStringLiteral("SET CHARACTER SET ") + headerValue(o.CharSet), stCharSet,
            QStringLiteral("SET CHARACTER SET"), dboUnknown, odbSet);
    if (!o.Names.isEmpty())
        exec->Add(QStringLiteral("SET NAMES ") + headerValue(o.Names), stSetNames, QStringLiteral("SET NAMES"),
            dboUnknown, odbSet);
    if (!fConnectionOptions.DatabaseName.isEmpty())
        exec->Add(QStringLiteral("USE ") + MySQLQuoteIdent(fConnectionOptions.DatabaseName), stConnect,
            fConnectionOptions.DatabaseName, dboDatabase, odbUnknown);
    for (const auto& [from, to] : std::as_const(fCaseRenames))
        exec->Add(QStringLiteral("RENAME TABLE %1 TO %2").arg(MySQLQuoteIdent(from), MySQLQuoteIdent(to)), stStatement, to,
            dboTable, odbAlter);
}

// ---------------------------------------------------------------------------------------------
// What the MySQL steps share

bool TDBComparer::ModifiesColumns(const QString& tableName, const QStringList& columns) const
{
    ::TObjs* t = TargetObjs();
    TTblData* tt = t ? t->FindTable(tableName) : nullptr;
    if (!tt)
        return false;
    // A column that the target does not have is passed over. The answer depends on PlanForeignKeys
    // having filled fPlannedModify.
    for (const QString& c : columns)
        if (TFldData* f = tt->FindField(c); f && fPlannedModify.contains(f))
            return true;
    return false;
}

// Works out which foreign keys that stay must still be dropped and added again. It files the
// foreign keys by table, collects the columns to be modified and the keys to be dropped, and then
// marks each foreign key that touches either. The columns that lose AUTO_INCREMENT are added to
// fPlannedModify on the way, so the marking has to come last.
void TDBComparer::PlanForeignKeys()
{
    ::TObjs* m = MasterObjs();
    ::TObjs* t = TargetObjs();
    if (!m || !t)
        return;
    for (int i = 0; i < t->Ctr.Count(); ++i) {
        auto* fk = static_cast<TCtrData*>(t->Ctr.Objects(i));
        if (!fk || fk->ctType() != ctFKey)
            continue;
        // Filed under its own table and under the referenced one, so that a change on either end
        // finds it. A foreign key within one table is filed once.
        fFkByTable[fk->TblName()].append(fk);
        if (fk->RefTblName() != fk->TblName())
            fFkByTable[fk->RefTblName()].append(fk);
    }
    // Columns the run will modify.
    for (int i = 0; i < m->Tbl.Count(); ++i) {
        auto* mt = static_cast<TTblData*>(m->Tbl.Objects(i));
        auto* tt = mt ? dynamic_cast<TTblData*>(mt->RefObj()) : nullptr;
        if (tt)
            fPlannedModify.unite(TFldData::PlannedChanges(mt, tt));
    }
    // Keys the run will drop.
    QList<QPair<QString, QStringList>> droppedKeys;
    for (int i = 0; i < t->Idx.Count(); ++i) {
        auto* x = static_cast<TIdxData*>(t->Idx.Objects(i));
        if (!x)
            continue;
        // A key goes when the master has none like it or defines it differently; a changed key is
        // dropped and created anew.
        auto* r = dynamic_cast<TIdxData*>(x->RefObj());
        if (!r || r->Def() != x->Def())
            droppedKeys << qMakePair(x->TblName, x->FieldNames());
    }
    for (int i = 0; i < t->Ctr.Count(); ++i) {
        auto* c = static_cast<TCtrData*>(t->Ctr.Objects(i));
        if (!c || (c->ctType() != ctPKey && c->ctType() != ctUnique))
            continue;
        auto* r = dynamic_cast<TCtrData*>(c->RefObj());
        if (!r || r->Def() != c->Def())
            droppedKeys << qMakePair(c->TblName(), c->Flds.Keys());
    }
    for (int i = 0; i < t->Tbl.Count(); ++i) {
        auto* tt = static_cast<TTblData*>(t->Tbl.Objects(i));
        auto* mt = tt ? dynamic_cast<TTblData*>(tt->RefObj()) : nullptr;
        if (!mt)
            continue;
        // Dropping a column changes every key that holds it, so these keys count as dropped even
        // if nothing else about them differs. A key can get into droppedKeys twice, which makes no
        // difference because the list is just searched.
        for (int j = 0; j < tt->FieldCount(); ++j) {
            const QString col = tt->Field(j)->ObjName();
            if (mt->FindField(col))
                continue;
            for (TIdxData* x : t->TableIndexes(tt->ObjName()))
                if (x->FieldNames().contains(col, Qt::CaseInsensitive))
                    droppedKeys << qMakePair(x->TblName, x->FieldNames());
            for (TCtrData* c : t->TableConstraints(tt->ObjName()))
                if ((c->ctType() == ctPKey || c->ctType() == ctUnique) && c->Flds.Keys().contains(col, Qt::CaseInsensitive))
                    droppedKeys << qMakePair(c->TblName(), c->Flds.Keys());
        }
    }
    // AUTO_INCREMENT is taken from the columns of dropped keys: those columns are modified too.
    for (const auto& key : droppedKeys) {
        TTblData* tt = t->FindTable(key.first);
        for (const QString& col : key.second)
            if (TFldData* f = tt ? tt->FindField(col) : nullptr; f && f->AutoInc)
                fPlannedModify.insert(f);
    }
    // Kept foreign keys over modified columns or dropped keys are dropped and added again.
    for (int i = 0; i < t->Ctr.Count(); ++i) {
        auto* fk = static_cast<TCtrData*>(t->Ctr.Objects(i));
        if (!fk || fk->ctType() != ctFKey)
            continue;
        bool recreate = false;
        // Either end of the foreign key counts: MySQL can refuse to modify a column on the
        // referencing side as well as on the referenced side.
        auto touches = [&](const QString& table, const QStringList& cols) {
            TTblData* tt = t->FindTable(table);
            for (const QString& col : cols)
                if (TFldData* f = tt ? tt->FindField(col) : nullptr; f && fPlannedModify.contains(f))
                    return true;
            return false;
        };
        recreate = touches(fk->TblName(), fk->Flds.Keys()) || touches(fk->RefTblName(), fk->RefFlds.Keys());
        for (const auto& key : droppedKeys) {
            if (recreate)
                break;
            // Both ends of a foreign key need an index that starts with its columns. For a foreign
            // key on (a), dropping the key (a, b) forces it to be recreated, while dropping (b, a)
            // does not.
            recreate = (key.first == fk->TblName() && isPrefixOf(fk->Flds.Keys(), key.second))
                || (key.first == fk->RefTblName() && isPrefixOf(fk->RefFlds.Keys(), key.second));
        }
        if (recreate)
            fFkRecreate.insert(fk);
    }
}

bool TDBComparer::ForeignKeyMustBeRecreated(const TCtrData* targetFk) const
{
    return fFkRecreate.contains(targetFk);
}

// Gives the definition a target column has at this point of the script. A column stripped of
// AUTO_INCREMENT is described without it, based on the master's field if that was already applied
// and on the target's own otherwise.
QString TDBComparer::CurrentTypeDef(TFldData* targetFld) const
{
    if (fAutoIncStripped.contains(targetFld))
        return fCurrentSource.value(targetFld, targetFld)->TypeDefMySQL(false);
    return targetFld->TypeDefMySQL();
}

// Records that the script has given the target column the master's definition. PrepareKeyDrop and
// CurrentTypeDef rely on this, so it belongs after each such MODIFY COLUMN. The stripped mark is
// lifted only when the master's column has AUTO_INCREMENT.
void TDBComparer::AppliedColumn(TFldData* targetFld, TFldData* masterFld)
{
    if (!targetFld || !masterFld)
        return;
    fCurrentSource.insert(targetFld, masterFld);
    if (masterFld->AutoInc)
        fAutoIncStripped.remove(targetFld);
}

// Writes the drop of a target constraint, preceded by whatever has to go before it. A constraint
// no longer flagged as created is passed over, so several places can ask for the same foreign key.
void TDBComparer::DropConstraint(TCtrData* c)
{
    if (!c || !c->ObjCreated())
        return;
    const QString name = c->ObjName().isEmpty() ? c->Dialect().SysName.str() : c->ObjName();
    // A primary key can be dropped without a name, and a unique constraint with UsingIndex set is
    // let through as well. Any other constraint without a name, even a system one, is reported and
    // stays.
    const bool nameless = name.isEmpty()
        && (c->ctType() == ctFKey || (c->ctType() == ctUnique && c->UsingIndex.isEmpty())
            || (c->ctType() != ctPKey && c->ctType() != ctUnique));
    if (nameless) {
        ReportError(QStringLiteral("Constraint of table %1 has no name and cannot be dropped: %2")
                        .arg(c->TblName(), c->ConstraintDef(false)));
        return;
    }
    // Foreign keys and AUTO_INCREMENT that rest on the key must be dealt with first, or the server
    // refuses the drop. PrepareKeyDrop calls back into this method with foreign keys only, so the
    // recursion ends there.
    if (c->ctType() == ctPKey || c->ctType() == ctUnique)
        PrepareKeyDrop(c->TblName(), c->Flds.Keys());
    c->DropDependDef();
}

// Drops the foreign keys that rest on a key with these columns, whether the table is the
// referencing or the referenced one. If the key (a, b) goes, a foreign key on (a) goes with it and
// one on (b) stays.
void TDBComparer::DropForeignKeysNeeding(const QString& tableName, const QStringList& keyColumns)
{
    ::TObjs* t = TargetObjs();
    if (!t || fDatabaseType != dbMySQL)
        return;
    const QList<TCtrData*> fks = fFkByTable.value(tableName);
    for (int i = fks.size() - 1; i >= 0; --i) {
        TCtrData* fk = fks[i];
        if (!fk->ObjCreated())
            continue;
        if ((fk->TblName() == tableName && isPrefixOf(fk->Flds.Keys(), keyColumns))
            || (fk->RefTblName() == tableName && isPrefixOf(fk->RefFlds.Keys(), keyColumns)))
            DropConstraint(fk);
    }
}

// Clears the way for dropping a key on a target table: the foreign keys that need it go first,
// then AUTO_INCREMENT is taken from its columns, because MySQL accepts that attribute only on a
// column that is part of a key. It has to run before the drop itself is written.
void TDBComparer::PrepareKeyDrop(const QString& tableName, const QStringList& keyColumns)
{
    ::TObjs* t = TargetObjs();
    TCustomSQLExec* exec = SQLExec();
    if (!t || !exec || fDatabaseType != dbMySQL)
        return;
    DropForeignKeysNeeding(tableName, keyColumns);
    TTblData* tt = t->FindTable(tableName);
    if (!tt || !tt->ObjCreated())
        return;
    for (const QString& col : keyColumns) {
        TFldData* tf = tt->FindField(col);
        if (!tf || !tf->ObjCreated() || fAutoIncStripped.contains(tf))
            continue;
        // The definition applied last decides: once the master's field has been applied, its
        // AutoInc counts and not the one the target was read with.
        TFldData* source = fCurrentSource.value(tf, tf);
        if (!source->AutoInc)
            continue;
        // Another key that stays and starts with the column keeps AUTO_INCREMENT valid.
        bool kept = false;
        auto keeps = [&](const QStringList& cols, bool created) {
            // A key helps only if the column is its first: when the primary key (id) goes, an
            // index on (id, code) keeps AUTO_INCREMENT valid and one on (code, id) does not.
            // Comparing the whole column lists rules out the key being dropped. The separator
            // keeps ("a", "bc") and ("ab", "c") apart.
            if (created && !cols.isEmpty() && cols.first().compare(col, Qt::CaseInsensitive) == 0
                && cols.join(QChar(1)).compare(keyColumns.join(QChar(1)), Qt::CaseInsensitive) != 0)
                kept = true;
        };
        // Only a key defined alike on both sides lasts through the run; one that is itself due to
        // be changed or dropped cannot be relied on.
        for (TIdxData* x : t->TableIndexes(tableName))
            keeps(x->FieldNames(), x->ObjCreated() && x->RefObj() && x->Def() == x->RefObj()->Def());
        for (TCtrData* c : t->TableConstraints(tableName))
            if (c->ctType() == ctPKey || c->ctType() == ctUnique)
                keeps(c->Flds.Keys(), c->ObjCreated() && c->RefObj() && c->Def() == c->RefObj()->Def());
        if (kept)
            continue;
        // Foreign keys over the column go first: the server refuses to modify it under them.
        const QList<TCtrData*> fks = fFkByTable.value(tableName);
        for (int i = fks.size() - 1; i >= 0; --i) {
            TCtrData* fk = fks[i];
            // Here the column's place in the foreign key does not matter, unlike the prefix test
            // in DropForeignKeysNeeding.
            if (fk->ObjCreated()
                && ((fk->TblName() == tableName && fk->Flds.Keys().contains(col, Qt::CaseInsensitive))
                    || (fk->RefTblName() == tableName && fk->RefFlds.Keys().contains(col, Qt::CaseInsensitive))))
                DropConstraint(fk);
        }
        // A column whose definition cannot be written is reported and left as it is; the loop goes
        // on with the next column of the key.
        if (!source->Scriptable()) {
            ReportError(QStringLiteral("Modify column: %1(%2): the column cannot be scripted (unknown data type or unsafe expression).")
                            .arg(tableName, tf->ObjName()));
            continue;
        }
        exec->Add(QStringLiteral("ALTER TABLE ") + QuoteIdent(tableName) + QStringLiteral(" MODIFY COLUMN ")
                + QuoteIdent(tf->ObjName()) + QLatin1Char(' ') + source->TypeDefMySQL(false),
            stStatement, tf->ObjName(), dboField, odbAlter, tableName);
        // Marks the column so that a second key drop does not strip it again and
        // RestoreAutoIncrement can find it.
        fAutoIncStripped.insert(tf);
    }
}

// Returns the ", ADD ..." clauses that have to stand in the same ALTER TABLE as an AUTO_INCREMENT
// column, since MySQL rejects such a column while no key holds it. The result is empty when a key
// on the column is already there. The keys it returns are flagged as created, so the caller must
// write the text out or they are lost to the later steps.
QString TDBComparer::KeysForAutoIncrement(TTblData* masterTable, TFldData* masterFld)
{
    ::TObjs* m = MasterObjs();
    if (!m || !masterTable || !masterFld || fDatabaseType != dbMySQL)
        return QString();
    const QString col = masterFld->ObjName();
    QList<TCtrData*> ctrs;
    QList<TIdxData*> idxs;
    for (TCtrData* c : m->TableConstraints(masterTable->ObjName()))
        if ((c->ctType() == ctPKey || c->ctType() == ctUnique) && c->Flds.Keys().contains(col, Qt::CaseInsensitive)) {
            if (c->ObjCreated()) {
                // A key of that name on the target that already holds the column keys it; one
                // that does not (the column is new) is changed later, and this one goes along.
                const auto* r = dynamic_cast<const TCtrData*>(c->RefObj());
                if (!r || r->Flds.Keys().contains(col, Qt::CaseInsensitive))
                    return QString();
                continue;
            }
            ctrs << c;
        }
    for (TIdxData* x : m->TableIndexes(masterTable->ObjName()))
        if (x->FieldNames().contains(col, Qt::CaseInsensitive)) {
            if (x->ObjCreated()) {
                const auto* r = dynamic_cast<const TIdxData*>(x->RefObj());
                if (!r || r->FieldNames().contains(col, Qt::CaseInsensitive))
                    return QString();
                continue;
            }
            idxs << x;
        }
    // Keys are flagged only from here on. Both loops above may still return an empty text, and the
    // keys gathered by then must stay open for the steps that create them.
    QString s;
    for (TCtrData* c : ctrs) {
        s += QStringLiteral(", ADD ") + c->ConstraintDef(false);
        c->SetObjCreated(true);
    }
    for (TIdxData* x : idxs) {
        s += QStringLiteral(", ADD ") + x->KeyClause();
        x->SetObjCreated(true);
        x->ReCreated = true;
        if (auto* r = dynamic_cast<TIdxData*>(x->RefObj()))
            r->ReCreated = true;
    }
    return s;
}

// Gives AUTO_INCREMENT back to the columns PrepareKeyDrop took it from, provided the master's
// column has it too. Each MODIFY COLUMN carries the keys the column still lacks. AppliedColumn
// then takes the column out of fAutoIncStripped, so a second call writes nothing for it.
void TDBComparer::RestoreAutoIncrement()
{
    ::TObjs* t = TargetObjs();
    TCustomSQLExec* exec = SQLExec();
    if (!t || !exec || fAutoIncStripped.isEmpty())
        return;
    for (int i = 0; i < t->Tbl.Count(); ++i) {
        auto* tt = static_cast<TTblData*>(t->Tbl.Objects(i));
        auto* mt = tt ? dynamic_cast<TTblData*>(tt->RefObj()) : nullptr;
        if (!mt)
            continue;
        for (int j = 0; j < tt->FieldCount(); ++j) {
            TFldData* tf = tt->Field(j);
            auto* mf = dynamic_cast<TFldData*>(tf->RefObj());
            if (!fAutoIncStripped.contains(tf) || !mf || !mf->AutoInc || !mf->Scriptable())
                continue;
            const QString text = QStringLiteral("ALTER TABLE ") + QuoteIdent(mt->ObjName())
                + QStringLiteral(" MODIFY COLUMN ") + QuoteIdent(mf->ObjName()) + QLatin1Char(' ')
                + mf->TypeDefMySQL() + KeysForAutoIncrement(mt, mf);
            exec->Add(text, stStatement, mf->ObjName(), dboField, odbAlter, mt->ObjName());
            AppliedColumn(tf, mf);
        }
    }
}

// Switches off WithoutVersioning on the master's columns where the table gains its versioning in
// this run, and remembers them in fVersioningCleared. TakeDeferredVersioning hands them back table
// by table, and RestoreColumnVersioning resets whatever is left at the end.
void TDBComparer::DeferColumnVersioning()
{
    fVersioningCleared.clear();
    ::TObjs* m = MasterObjs();
    if (!m)
        return;
    for (int i = 0; i < m->Tbl.Count(); ++i) {
        auto* mt = static_cast<TTblData*>(m->Tbl.Objects(i));
        auto* tt = mt ? dynamic_cast<TTblData*>(mt->RefObj()) : nullptr;
        // (Where the target loses its versioning, its columns are modified after the DROP.)
        if (!tt || !mt->MySQLOptions().SystemVersioning || tt->MySQLOptions().SystemVersioning)
            continue;
        for (int f = 0; f < mt->FieldCount(); ++f)
            if (TFldData* fld = mt->Field(f); fld && fld->WithoutVersioning) {
                fld->WithoutVersioning = false;
                fVersioningCleared << fld;
            }
    }
}

// Sets the flag again on the deferred columns of one master table and returns them in the order
// they were cleared. They leave the list, so each column is handed out once per run.
QList<TFldData*> TDBComparer::TakeDeferredVersioning(const TTblData* masterTable)
{
    QList<TFldData*> out;
    // The index moves on only when nothing was removed, because removeAt brings the next entry to
    // position i.
    for (qsizetype i = 0; i < fVersioningCleared.size();) {
        TFldData* fld = fVersioningCleared.at(i);
        if (fld->OwnObj == masterTable) {
            fld->WithoutVersioning = true;
            out << fld;
            fVersioningCleared.removeAt(i);
        } else {
            ++i;
        }
    }
    return out;
}

// Puts the master's model back as it was read. It runs on both ways out of CompareDatabases, and a
// second call finds an empty list.
void TDBComparer::RestoreColumnVersioning()
{
    for (TFldData* fld : std::as_const(fVersioningCleared))
        fld->WithoutVersioning = true;
    fVersioningCleared.clear();
}

// For each master table with a HASH unique key that the script changes, adds one ALTER TABLE that
// drops all its unique keys and adds them again in the order they were read. The statement goes
// directly behind the last one that works on the table. Tables that are excluded or whose script
// failed are passed over.
void TDBComparer::KeepHashUniqueKeys()
{
    ::TObjs* m = MasterObjs();
    ::TObjs* t = TargetObjs();
    TCustomSQLExec* exec = SQLExec();
    if (!m || !t || !exec)
        return;
    // The table a statement works on, as quoted in it.
    static const QRegularExpression onTable(QStringLiteral("^\\s*(?:ALTER|CREATE|DROP)\\s+TABLE\\s+(`(?:[^`]|``)+`)"));
    // Index statements name their table after ON. The name pattern accepts doubled backticks, so
    // `a``b` is captured whole.
    static const QRegularExpression onIndex(
        QStringLiteral("^\\s*(?:CREATE|DROP)\\s+(?:UNIQUE\\s+|FULLTEXT\\s+|SPATIAL\\s+)?INDEX\\s+`(?:[^`]|``)+`\\s+ON\\s+(`(?:[^`]|``)+`)"));
    // Gives the table name still in its backticks, ready to be compared with quoted, or an empty
    // text when the statement fits neither pattern.
    const auto tableOf = [](const TStatement* st) {
        if (st->Typ != stStatement)
            return QString();
        const QString sql = st->SQL();
        QRegularExpressionMatch match = onTable.match(sql);
        if (!match.hasMatch())
            match = onIndex.match(sql);
        return match.hasMatch() ? match.captured(1) : QString();
    };
    for (int i = 0; i < m->Tbl.Count(); ++i) {
        auto* mt = static_cast<TTblData*>(m->Tbl.Objects(i));
        if (!mt || mt->CompExclude || mt->ScriptFailed)
            continue;
        QList<TIdxData*> uniques;
        bool hash = false;
        for (TIdxData* x : TIdxData::InReadOrder(m->TableIndexes(mt->ObjName())))
            if (x->Unique && !x->CompExclude) {
                uniques << x;
                hash = hash || x->IndexUsing == QLatin1String("HASH");
            }
        if (!hash)
            continue;
        const QString quoted = mt->QuoteIdent(mt->ObjName());
        int last = -1;
        bool onlyCreated = true;
        for (int k = 0; k < exec->StatementsCount(); ++k) {
            const TStatement* st = exec->GetStatement(k);
            if (tableOf(st).compare(quoted, Qt::CaseInsensitive) != 0)
                continue;
            // With CREATE TABLE at index 4 and an ALTER TABLE at index 9, last ends at 9 and
            // onlyCreated turns false, so the new statement goes to index 10.
            last = k;
            onlyCreated = onlyCreated && st->ObjType == dboTable && st->Operation == odbCreate;
        }
        // Nothing changes the table, or the script only creates it: the keys stay as written.
        if (last < 0 || onlyCreated)
            continue;
        QStringList clauses;
        // All drops stand before the first ADD, so that each index name is free again when its key
        // comes back.
        for (TIdxData* x : uniques)
            clauses << QStringLiteral("DROP INDEX ") + x->QuoteIdent(x->ObjName());
        for (TIdxData* x : uniques)
            clauses << QStringLiteral("ADD ") + x->KeyClause();
        // Filed as a change of unique keys: the keys come back in the same statement, nothing is lost.
        if (TStatement* st = exec->Add(QStringLiteral("ALTER TABLE ") + quoted + QLatin1Char(' ') + clauses.join(QStringLiteral(", ")),
                stStatement, mt->ObjName(), dboUnique, odbAlter)) {
            // Moved from the end to its place behind the table's last statement. The positions of
            // later tables are looked up afresh, so this shift does not disturb them.
            exec->StatSeq.removeOne(st);
            exec->StatSeq.insert(qMin(last + 1, int(exec->StatSeq.size())), st);
        }
    }
}
