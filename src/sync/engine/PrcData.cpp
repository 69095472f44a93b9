/*
 * Builds the text of stored procedures and functions for several dialects and runs the steps that
 * drop, create and alter them. The header is put together in one place and takes the body as an
 * argument, so a routine can be written in full or with a stub body. Stubs break dependencies
 * between routines: a routine is created or emptied with a stub, its master object is flagged, and
 * the alter step writes the real body later. CreateProcedures therefore has to run before
 * AlterProcedures.
 */
#include "sync/engine/PrcData.h"

#include "sync/engine/CustomSQLExec.h"
#include "sync/engine/DBComparer.h"
#include "sync/engine/DependObj.h"
#include "sync/engine/FldData.h"
#include "sync/engine/NamedKindSteps.h"
#include "sync/engine/Objs.h"

#include <QSet>

namespace {

const QString CrLf = QStringLiteral("\r\n");

} // namespace

TPrcData::TPrcData(TCustomObjs* aObjs)
    : TDbObj(aObjs)
{
    fObjType = dboProcedure;
}

// The routine owns the fields given to AddParam and AddReturn. Callers must not delete them, and
// one field must not be in both lists, or it would be deleted twice.
TPrcData::~TPrcData()
{
    for (TObjStringList* l : {&Params, &Returns})
        for (int i = 0; i < l->Count(); ++i)
            delete l->Objects(i);
}

void TPrcData::AddParam(TFldData* fld)
{
    Params.AddObject(fld->ObjName(), fld);
}

void TPrcData::AddReturn(TFldData* fld)
{
    Returns.AddObject(fld->ObjName(), fld);
}

namespace {

/// A parameter's type as a routine header takes it: Oracle's parameters carry no length.
QString paramType(const TFldData* f, TDatabaseType type)
{
    QString t = f->TypeDef();
    // RAW(16) and NUMBER with a precision stay whole; other types are cut at the parenthesis.
    // VARCHAR2(30) becomes VARCHAR2, while NUMBER(10,2) is unchanged.
    if (type == dbOracle && !t.startsWith(QLatin1String("RAW(16)")) && !t.startsWith(QLatin1String("NUMBER("))) {
        const int open = int(t.indexOf(QLatin1Char('(')));
        if (open > 0)
            t = t.left(open);
    }
    return t;
}

/// A parameter of SQL Server or ASE: its name always begins with "@" and is never bracketed.
QString transactSqlName(const QString& name)
{
    return name.startsWith(QLatin1Char('@')) ? name : QLatin1Char('@') + name;
}

} // namespace

// Gives the parameters in list order, separated by commas. With typesOnly the names are left out,
// as DropDef needs for PostgreSQL; the full form serves the routine header and Signature.
QString TPrcData::ParamList(bool typesOnly) const
{
    const TDatabaseType type = DatabaseType();
    QStringList parts;
    for (int i = 0; i < Params.Count(); ++i) {
        auto* f = static_cast<TFldData*>(Params.Objects(i));
        if (!f)
            continue;
        const TParamInOutType io = f->FldDialect().InOut;
        switch (type) {
        case dbMSSQL:
        case dbSybaseASE:
            // Transact-SQL has one word for both directions, placed after the type, so out and
            // in-out parameters read alike.
            parts << (typesOnly ? f->TypeDef()
                                : transactSqlName(f->ObjName()) + QLatin1Char(' ') + f->TypeDef()
                          + (io == ioOut || io == ioInout ? QStringLiteral(" OUTPUT") : QString()));
            break;
        case dbPostgreSQL: {
            const QString mode = io == ioOut ? QStringLiteral("OUT ") : io == ioInout ? QStringLiteral("INOUT ") : QString();
            // The mode stays even in the types-only form, where PostgreSQL accepts it too. A plain
            // input parameter has no word.
            parts << mode + (typesOnly ? f->TypeDef() : f->Def());
            break;
        }
        case dbOracle: {
            const QString mode = io == ioOut ? QStringLiteral(" OUT") : io == ioInout ? QStringLiteral(" IN OUT") : QString();
            // Oracle puts the mode between name and type, which is why the parts are assembled
            // here and not taken from the field's Def.
            parts << (typesOnly ? paramType(f, type) : f->QuoteIdent(f->ObjName()) + mode + QLatin1Char(' ') + paramType(f, type));
            break;
        }
        case dbDB2:
        case dbSybaseASA: {
            // Here an input parameter is spelled out as IN, unlike in the dialects above.
            const QString mode = io == ioOut ? QStringLiteral("OUT ") : io == ioInout ? QStringLiteral("INOUT ") : QStringLiteral("IN ");
            parts << (typesOnly ? f->TypeDef() : mode + f->Def());
            break;
        }
        default:
            parts << (typesOnly ? f->TypeDef() : f->Def());
        }
    }
    return parts.join(QStringLiteral(", "));
}

// A type given in ReturnsTable wins over the list of return fields, of which just the first
// counts. SETOF goes with ReturnsTable alone. An empty result means that no return type is known.
QString TPrcData::ReturnType() const
{
    if (!ReturnsTable.isEmpty())
        return (RetSetOf ? QStringLiteral("SETOF ") : QString()) + ReturnsTable;
    if (Returns.Count() > 0)
        if (auto* f = static_cast<TFldData*>(Returns.Objects(0)))
            return f->TypeDef();
    return QString();
}

QString TPrcData::DollarQuoted(const QString& body)
{
    // The quote's tag is one the body does not hold, so the body ends nowhere else.
    QString tag = QStringLiteral("$$");
    // A body holding $$ moves on to $body$, and one holding that as well to $body1$, then $body2$.
    // The loop ends at the first tag not found in the body.
    for (int n = 0; body.contains(tag); ++n)
        tag = QStringLiteral("$body%1$").arg(n == 0 ? QString() : QString::number(n));
    return tag + body + tag;
}

// Puts the dialect's header around the given body, so Def and EmptyDef differ in the body alone.
// Each text that is not empty begins with "CREATE ", and AlterDef and PrepareDrop rely on this
// when they cut that word off.
QString TPrcData::TextWith(const QString& body) const
{
    const QString params = ParamList(false);
    QStringList returns;
    for (int i = 0; i < Returns.Count(); ++i)
        if (auto* f = static_cast<TFldData*>(Returns.Objects(i)))
            returns << f->Def();
    switch (DatabaseType()) {
    case dbMySQL:
        // The empty text also keeps CreateProcedures from writing such a routine.
        return QString();
    case dbInterBase: {
        QString s = QStringLiteral("CREATE ") + KindWord() + QuoteIdent(fObjName);
        if (!params.isEmpty())
            s += QStringLiteral(" (") + params + QLatin1Char(')');
        if (!returns.isEmpty())
            s += CrLf + QStringLiteral("RETURNS (") + returns.join(QStringLiteral(", ")) + QLatin1Char(')');
        return s + QStringLiteral(" AS") + CrLf + body;
    }
    case dbOracle:
        // The parameters are not written here, so for Oracle the body has to carry everything that
        // follows the name.
        return QStringLiteral("CREATE OR REPLACE ") + KindWord() + ObjFullName() + CrLf + body;
    case dbPostgreSQL: {
        // The parentheses belong to the syntax even without parameters.
        QString s = QStringLiteral("CREATE ") + KindWord() + ObjFullName() + QLatin1Char('(') + params + QLatin1Char(')');
        // A function always says what it returns; one that returns nothing returns void.
        if (const QString ret = ReturnType(); Func || !ret.isEmpty()) {
            s += QStringLiteral(" RETURNS ") + (ret.isEmpty() ? QStringLiteral("void") : ret);
        }
        s += CrLf + QStringLiteral("AS ") + DollarQuoted(body);
        if (!Language.isEmpty())
            s += QStringLiteral(" LANGUAGE ") + QuoteIdent(Language);
        if (!Volatile.isEmpty())
            s += QLatin1Char(' ') + Volatile;
        if (ProcStrict)
            s += QStringLiteral(" STRICT");
        return s;
    }
    case dbMSSQL:
    case dbSybaseASE: {
        QString s = QStringLiteral("CREATE ") + KindWord() + ObjFullName();
        // A positive number names one member of a procedure group: 2 gives ";2" after the name.
        // Zero or less adds nothing.
        if (Number > 0)
            s += QLatin1Char(';') + QString::number(Number);
        // A function's parameters always stand in parentheses, and it says what it returns.
        if (Func || !params.isEmpty())
            s += QLatin1Char('(') + params + QLatin1Char(')');
        if (Func) {
            const QString ret = ReturnType();
            if (!ret.isEmpty())
                s += CrLf + QStringLiteral("RETURNS ") + ret;
        }
        if (!ProcOption.isEmpty())
            s += QStringLiteral(" WITH ") + ProcOption;
        // An external routine points at its implementation, and the given body is not used.
        if (!ExternalName.isEmpty())
            return s + CrLf + QStringLiteral("AS EXTERNAL NAME ") + ExternalName;
        return s + CrLf + QStringLiteral("AS") + CrLf + body;
    }
    default: {
        QString s = QStringLiteral("CREATE ") + KindWord() + ObjFullName();
        if (!params.isEmpty())
            s += QStringLiteral(" (") + params + QLatin1Char(')');
        if (Func) {
            const QString ret = ReturnType();
            if (!ret.isEmpty())
                s += CrLf + QStringLiteral("RETURNS ") + ret;
        }
        return s + CrLf + body;
    }
    }
}

QString TPrcData::Def() const
{
    // SourceBody takes precedence over fBody. EmptyBeforeUsedDrops relies on this when it puts the
    // stub there.
    return TextWith(SourceBody.isEmpty() ? fBody : SourceBody);
}

// Gives the smallest body the dialect accepts for this routine, or an empty string when there is
// none. EmptyDef then falls back to the full text, and EmptyBeforeUsedDrops drops the routine.
QString TPrcData::EmptyBody() const
{
    switch (DatabaseType()) {
    case dbInterBase:
        // SUSPEND is what returns a row to a SELECT, so a selectable procedure keeps one in its
        // stub.
        return SelectProc ? QStringLiteral(" BEGIN SUSPEND; END") : QStringLiteral(" BEGIN EXIT; END");
    case dbMSSQL:
    case dbSybaseASE:
        // A function would need a return value that fits its type, and an external routine has no
        // body to empty.
        return Func || !ExternalName.isEmpty() ? QString() : QStringLiteral("RETURN");
    case dbSybaseASA:
        return Func ? QString() : QStringLiteral("BEGIN END");
    case dbPostgreSQL:
        // The stubs below are PL/pgSQL blocks and would not be valid in another language.
        if (Language.compare(QLatin1String("plpgsql"), Qt::CaseInsensitive) != 0)
            return QString();
        if (ReturnsTable.isEmpty() || ReturnsTable.compare(QLatin1String("void"), Qt::CaseInsensitive) == 0)
            return QStringLiteral(" BEGIN END; ");
        // A function returning a set may end with a bare RETURN and yields no rows; one returning
        // a single value needs an expression, and NULL fits whatever the type.
        return RetSetOf ? QStringLiteral(" BEGIN RETURN; END; ") : QStringLiteral(" BEGIN RETURN NULL; END; ");
    default:
        return QString();
    }
}

QString TPrcData::EmptyDef() const
{
    const QString stub = EmptyBody();
    return stub.isEmpty() ? Def() : TextWith(stub);
}

QString TPrcData::AlterDef() const
{
    const QString def = Def();
    const TDatabaseType type = DatabaseType();
    // Oracle's text already begins with CREATE OR REPLACE, so it serves for a change as it stands.
    if (def.isEmpty() || type == dbOracle)
        return def;
    // PostgreSQL and DB2 cannot give an existing routine a new body with ALTER.
    if (type == dbPostgreSQL || type == dbDB2)
        return QStringLiteral("CREATE OR REPLACE ") + def.mid(int(QStringLiteral("CREATE ").size()));
    // Cutting the seven characters of "CREATE " turns "CREATE PROCEDURE p" into "ALTER PROCEDURE
    // p".
    return QStringLiteral("ALTER ") + def.mid(int(QStringLiteral("CREATE ").size()));
}

// Frees a target routine from the objects it uses, so that those can be dropped or changed. The
// body is replaced by the stub and the master counterpart flagged, and AlterProcedures later
// writes the real body back. Where the dialect has no stub, the routine itself is dropped.
void TPrcData::EmptyBeforeUsedDrops(const TDbObj* used, const QString& note)
{
    if (!ObjCreated())
        return;
    const QString stub = EmptyBody();
    if (stub.isEmpty()) {
        // No stub in this dialect: the routine goes, and the create step makes it again.
        DropDependDef();
        return;
    }
    if ((SourceBody.isEmpty() ? fBody : SourceBody) == stub)
        return;
    if (!note.isEmpty())
        AddComment(GenComment(note));
    else if (used && used->ObjType() == dboFunction)
        AddComment(GenComment(QStringLiteral("Empty dependent procedure body before Function Alter (Drop/Create)")));
    // The stub must be in place before the next line, because AlterDef reads the body through Def.
    SourceBody = stub;
    AddStatement(AlterDef(), stProcedure, fObjName, dboProcedure, odbEmpty, QString());
    // Without a master counterpart there is no body to restore, and the routine stays a stub.
    if (auto* master = dynamic_cast<TPrcData*>(fRefObj))
        master->fRestoreBody = true;
}

QString TPrcData::DropDef() const
{
    if (DatabaseType() == dbMySQL)
        return QString();
    QString s = QStringLiteral("DROP ") + KindWord().trimmed() + QLatin1Char(' ') + ObjFullName();
    // PostgreSQL allows several routines of one name, so the argument types say which one goes.
    if (DatabaseType() == dbPostgreSQL)
        s += QLatin1Char('(') + ParamList(true) + QLatin1Char(')');
    return s;
}

void TPrcData::PrepareDrop(TDBComparer* comparer)
{
    ::TObjs* t = comparer->TargetObjs();
    TCustomSQLExec* exec = comparer->SQLExec();
    if (!t || !exec)
        return;
    if (comparer->DatabaseType() == dbInterBase) {
        // Routines that others call are emptied first, so that the callers can go before them.
        bool wrote = false;
        for (int i = 0; i < t->Prc.Count(); ++i) {
            auto* p = static_cast<TPrcData*>(t->Prc.Objects(i));
            // What remains are routines without a master counterpart that still exist and are used
            // by something.
            if (!p || p->RefObj() || !p->ObjCreated() || p->UseIn().Count() == 0)
                continue;
            if (!wrote)
                exec->AddComment(p->GenComment(QStringLiteral("Alter Procedure (Before Drop)...")));
            wrote = true;
            // This leaves SourceBody as it is. For InterBase there is a stub for either kind of
            // procedure, so the text is never the full definition.
            const QString empty = p->EmptyDef();
            exec->Add(QStringLiteral("ALTER ") + empty.mid(int(QStringLiteral("CREATE ").size())), stProcedure,
                p->ObjName(), dboProcedure, odbEmpty);
        }
        if (wrote)
            exec->AddComment(CrLf);
    }
}

void TPrcData::DropProcedures(TDBComparer* comparer)
{
    if (comparer->TargetObjs())
        LinkedKindSteps::Drop(comparer->TargetObjs()->Prc, comparer->SQLExec(), QStringLiteral("Drop Procedure..."));
}

// Writes the master's routines that are not created yet, those returning a table type before the
// rest. For InterBase they are written with a stub body and flagged, so routines that call one
// another can be created in any order; AlterProcedures has to follow and fill in the bodies.
void TPrcData::CreateProcedures(TDBComparer* comparer)
{
    ::TObjs* m = comparer->MasterObjs();
    TCustomSQLExec* exec = comparer->SQLExec();
    if (!m || !exec)
        return;
    const bool stub = comparer->DatabaseType() == dbInterBase;
    for (bool table : {true, false}) {
        bool wrote = false;
        for (int i = 0; i < m->Prc.Count(); ++i) {
            auto* p = static_cast<TPrcData*>(m->Prc.Objects(i));
            // In the first round table is true and a routine with an empty ReturnsTable is
            // skipped; in the second it is false and one with a value is skipped. Each routine
            // thus belongs to exactly one round.
            if (!p || p->ObjCreated() || p->ReturnsTable.isEmpty() != !table || p->Def().isEmpty())
                continue;
            if (!wrote)
                exec->AddComment(p->GenComment(table ? QStringLiteral("Create Procedure (returns table)...")
                                                     : QStringLiteral("Create Procedure...")));
            wrote = true;
            exec->Add(stub ? p->EmptyDef() : p->Def(), stProcedure, p->ObjName(), dboProcedure,
                stub ? odbEmptyCreate : odbCreate);
            p->SetObjCreated(true);
            if (coIn(comparer->CompareObjects(), coDescription) && !p->Description().isEmpty())
                exec->AddDescription(p);
            DeactivateUses(p->RefObj());
            // For a stub this asks AlterProcedures to write the body; in other dialects it clears
            // the flag, as the full text is already out.
            p->fRestoreBody = stub;
        }
        if (wrote)
            exec->AddComment(CrLf);
    }
}

// Joins all that callers depend on into one text for comparison. The bars keep empty parts in
// their places: one parameter "a int" and nothing returned gives "a int||". A change in the body
// alone leaves the signature equal.
QString TPrcData::Signature() const
{
    QStringList returns;
    for (int i = 0; i < Returns.Count(); ++i)
        if (auto* f = static_cast<TFldData*>(Returns.Objects(i)))
            returns << f->Def();
    return ParamList(false) + QLatin1Char('|') + returns.join(QStringLiteral(", ")) + QLatin1Char('|') + ReturnsTable;
}

// Brings existing routines to the master's text and restores the bodies that were left as stubs.
// Changed parameters need more care, since callers hold on to the old list: they are emptied first
// and get their bodies back here.
void TPrcData::AlterProcedures(TDBComparer* comparer)
{
    ::TObjs* m = comparer->MasterObjs();
    TCustomSQLExec* exec = comparer->SQLExec();
    if (!m || !exec)
        return;
    bool wrote = false;
    // The objects in memory keep their old texts after a statement is written, so a changed
    // routine would still look changed in the second pass. This set prevents a second alter; a
    // restore ignores it.
    QSet<const TPrcData*> done;
    // The second pass restores the bodies of callers emptied while a later routine's parameter
    // list changed in the first.
    for (int pass = 0; pass < 2; ++pass) {
        for (int i = 0; i < m->Prc.Count(); ++i) {
            auto* p = static_cast<TPrcData*>(m->Prc.Objects(i));
            if (!p)
                continue;
            auto* other = dynamic_cast<TPrcData*>(p->RefObj());
            // The flag is read now because it is cleared further down, before the statement is
            // written.
            const bool restore = p->fRestoreBody;
            // A counterpart that has been dropped in the meantime does not count, as there is
            // nothing left to alter.
            const bool changed = !done.contains(p) && other && other->ObjCreated() && other->Def() != p->Def();
            if (!restore && !changed)
                continue;
            done.insert(p);
            if (!wrote)
                exec->AddComment(p->GenComment(QStringLiteral("Alter Procedure...")));
            wrote = true;
            // When restore is false, changed must be true, so other is not null here. A newly
            // created routine that is being restored may have no counterpart.
            const bool newParams = !restore && other->Signature() != p->Signature();
            exec->AddComment(p->GenComment(restore ? QStringLiteral("Restore proc. body: ") + p->ObjName()
                    : newParams ? QStringLiteral("Params list changed into ") + p->ObjName() + QStringLiteral("... ")
                                : QStringLiteral("Alter (") + p->ObjName() + QLatin1Char(')')));
            if (newParams) {
                // The routines that call this one are emptied, so that its parameters can change.
                for (int j = 0; j < other->UseIn().Count(); ++j) {
                    auto* d = other->UseIn().Objects(j);
                    // A routine that calls itself is left out, because its own text is written
                    // just below.
                    if (d && d->Active && d->Obj && d->Obj != other && d->Obj->ObjType() == dboProcedure
                        && d->Obj->ObjCreated())
                        d->Obj->EmptyBeforeUsedDrops(other);
                }
            }
            // Clearing the flag here lets it be set again later in the pass. Say A calls B, A
            // comes first and both change: A is altered, then B's new parameters empty A and flag
            // it, and the second pass restores A.
            p->fRestoreBody = false;
            const TDatabaseType db = comparer->DatabaseType();
            if (newParams && (db == dbPostgreSQL || db == dbDB2)) {
                // CREATE OR REPLACE keeps the old signature beside the new one, and is refused
                // for another return type: the old routine goes and the new one is made.
                other->DropDependDef();
                exec->Add(p->Def(), stProcedure, p->ObjName(), dboProcedure, odbCreate);
                p->SetObjCreated(true);
                if (coIn(comparer->CompareObjects(), coDescription) && !p->Description().isEmpty())
                    exec->AddDescription(p);
                DeactivateUses(p->RefObj());
                // The full text has been written, so the alter statement below must not follow it.
                continue;
            }
            exec->Add(p->AlterDef(), stProcedure, p->ObjName(), dboProcedure, restore ? odbRestore : odbAlter);
            DeactivateUses(p->RefObj());
            // A restored routine that is new has no counterpart, and its description was handled
            // when it was created. An emptied description writes no statement.
            if (coIn(comparer->CompareObjects(), coDescription) && other && other->Description() != p->Description()
                && !p->Description().isEmpty() && comparer->DatabaseType() == dbInterBase)
                exec->Add(QStringLiteral("COMMENT ON PROCEDURE ") + p->QuoteIdent(p->ObjName()) + QStringLiteral(" IS ")
                        + SQLStringLiteral(p->Description(), comparer->DatabaseType()),
                    stDescription, p->ObjName(), dboProcedure, odbDescription);
        }
    }
    if (wrote)
        exec->AddComment(CrLf);
}

// Writes the declaration of a member routine without its body. The parameters come from
// MemberParams as ready text and not from ParamList, and a return type is added just for a
// function that has a return field.
QString TMemberPrcData::Def() const
{
    QString s = QStringLiteral("   ") + ProcDirective.Def() + QStringLiteral("MEMBER ") + KindWord() + QuoteIdent(fObjName);
    if (!MemberParams.isEmpty())
        s += QLatin1Char('(') + MemberParams + QLatin1Char(')');
    if (Func && Returns.Count() > 0)
        if (auto* f = static_cast<TFldData*>(Returns.Objects(0)))
            s += QStringLiteral(" RETURN ") + f->TypeDef();
    return s;
}
