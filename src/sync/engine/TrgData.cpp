/*
 * Writes the CREATE, ALTER and DROP texts of triggers in the syntax of each database, and runs the
 * trigger steps that bring a target in line with its master. Def is both the statement to run and
 * the measure of change: paired triggers count as changed when their Def texts differ. The steps
 * run in order, emptying view triggers, dropping, creating and then altering, and they hand their
 * statements to the comparer's SQL executor. A non-empty SourceBody stands in for the body in
 * every text, so a trigger emptied midway differs from its master and gets the real body back in
 * the alter step.
 */
#include "sync/engine/TrgData.h"

#include <bit>

#include "sync/engine/CustomSQLExec.h"
#include "sync/engine/DBComparer.h"
#include "sync/engine/DependObj.h"
#include "sync/engine/NamedKindSteps.h"
#include "sync/engine/Objs.h"

namespace {

const QString CrLf = QStringLiteral("\r\n");

// Compares whole Def texts, so a difference in the header (events, position, activity where Def
// states them) counts as much as one in the body. Without a counterpart the result is false, so
// callers that care about missing triggers test RefObj themselves.
bool changed(const TDbObj* o)
{
    return o->RefObj() && o->RefObj()->Def() != o->Def();
}

} // namespace

TTrgData::TTrgData(TCustomObjs* aObjs)
    : TDbObj(aObjs)
{
    fObjType = dboTrigger;
}

void TTrgData::SetOwnName(const QString& value)
{
    fOwnName = value;
    // Cleared before the lookup, so that a new name never keeps the object of the old one; it
    // stays null when there is no container or neither list knows the name.
    fOwnObj = nullptr;
    if (!fObjs)
        return;
    // Tables are searched before views, so a table wins when both lists hold the name.
    fOwnObj = fObjs->Tbl.ObjectOf(value);
    if (!fOwnObj)
        fOwnObj = fObjs->Viw.ObjectOf(value);
}

QString TTrgData::EventsText(const QString& separator, bool updateColumns) const
{
    // The order is fixed as INSERT, UPDATE, DELETE whatever the source said, so equal event sets
    // give equal Def texts and are not taken for a change.
    QStringList events;
    if (InsUpdDel & (iudBit(iudInsert) | iudBit(iudInsUpd)))
        events << QStringLiteral("INSERT");
    // The combined insert-update bit feeds both this test and the one above: a set holding just
    // iudInsUpd (bit 4, value 16) gives "INSERT OR UPDATE" with the separator " OR ".
    if (InsUpdDel & (iudBit(iudUpdate) | iudBit(iudInsUpd))) {
        QString update = QStringLiteral("UPDATE");
        if (updateColumns && !Flds.isEmpty()) {
            QStringList cols;
            for (const QString& f : Flds)
                cols << QuoteIdent(f);
            update += QStringLiteral(" OF ") + cols.join(QStringLiteral(", "));
        }
        events << update;
    }
    if (InsUpdDel & iudBit(iudDelete))
        events << QStringLiteral("DELETE");
    return events.join(separator);
}

QString TTrgData::ReferencingText(bool remote) const
{
    QString s;
    // Each word brings its own leading blank and unset names add nothing, so the parts can be
    // appended directly after REFERENCING.
    const auto add = [&](const char* word, const QString& name) {
        if (!name.isEmpty())
            s += QLatin1String(word) + QuoteIdent(name);
    };
    add(" OLD AS ", RefOld);
    add(" NEW AS ", RefNew);
    if (remote)
        add(" REMOTE AS ", RefRem);
    else {
        add(" OLD_TABLE AS ", RefOldTbl);
        add(" NEW_TABLE AS ", RefNewTbl);
    }
    // The line break belongs to the clause, so a trigger without correlation names gets no empty
    // line.
    return s.isEmpty() ? s : CrLf + QStringLiteral("REFERENCING") + s;
}

QString TTrgData::ASATableName() const
{
    // The default DBA goes in unquoted, while a stated owner is quoted like any other name.
    return (Dialect().OwnUser.isEmpty() ? QStringLiteral("DBA") : QuoteIdent(Dialect().OwnUser)) + QLatin1Char('.') + QuoteIdent(fOwnName);
}

// Builds the header in the order DB2 expects: time, events and table, REFERENCING, granularity,
// MODE, WHEN, then the body.
QString TTrgData::DB2Def(const QString& body) const
{
    QString s = QStringLiteral("CREATE TRIGGER ") + ObjFullName() + CrLf;
    // An unknown time falls to AFTER, as does each value without a case of its own.
    switch (BefAft) {
    case baBefore: s += QStringLiteral("NO CASCADE BEFORE "); break;
    case baInsteadOf: s += QStringLiteral("INSTEAD OF "); break;
    default: s += QStringLiteral("AFTER "); break;
    }
    s += EventsText(QStringLiteral(" OR "), true) + QStringLiteral(" ON ")
        + (Schema().isEmpty() ? QString() : QuoteIdent(Schema()) + QLatin1Char('.')) + QuoteIdent(fOwnName);
    s += ReferencingText(false);
    // The choice rests on ForEachStatement alone; a trigger with neither flag set is written as a
    // row trigger.
    s += CrLf + (ForEachStatement ? QStringLiteral("FOR EACH STATEMENT") : QStringLiteral("FOR EACH ROW"));
    if (!Mode.isEmpty())
        s += QStringLiteral(" MODE ") + Mode;
    if (!WhenExpr.isEmpty())
        s += CrLf + QStringLiteral("WHEN (") + WhenExpr + QLatin1Char(')');
    return s + CrLf + body;
}

// SQL Anywhere takes two trigger languages, and ASADialect picks the form.
QString TTrgData::ASADef(const QString& body) const
{
    // The Transact-SQL form has no place for a time, order, correlation names or WHEN, so those
    // fields are left out, and UPDATE goes without its column list.
    if (ASADialect == asaTransactSQL)
        return QStringLiteral("CREATE TRIGGER ") + QuoteIdent(fObjName) + QStringLiteral(" ON ") + ASATableName() + CrLf
            + QStringLiteral("FOR ") + EventsText(QStringLiteral(", "), false) + CrLf + QStringLiteral("AS") + CrLf + body;
    QString s = QStringLiteral("CREATE TRIGGER ") + QuoteIdent(fObjName) + QLatin1Char(' ');
    switch (BefAft) {
    case baBefore: s += QStringLiteral("BEFORE "); break;
    case baResolve: s += QStringLiteral("RESOLVE "); break;
    case baInsteadOf: s += QStringLiteral("INSTEAD OF "); break;
    default: s += QStringLiteral("AFTER "); break;
    }
    s += EventsText(QStringLiteral(", "), true);
    // Zero means no stated order, and the clause is then left out.
    if (Position > 0)
        s += QStringLiteral(" ORDER ") + QString::number(Position);
    s += QStringLiteral(" ON ") + ASATableName() + ReferencingText(true);
    s += CrLf + (ForEachStatement ? QStringLiteral("FOR EACH STATEMENT") : QStringLiteral("FOR EACH ROW"));
    if (!WhenExpr.isEmpty())
        s += CrLf + QStringLiteral("WHEN (") + WhenExpr + QLatin1Char(')');
    return s + CrLf + body;
}

QString TTrgData::Def() const
{
    // The replacement body wins over the one in fBody; AlterDef makes the same choice, so both
    // texts always carry the same body.
    const QString body = SourceBody.isEmpty() ? fBody : SourceBody;
    switch (DatabaseType()) {
    case dbMySQL:
        // The empty text makes CreateTriggers pass the trigger by.
        return QString();
    case dbOracle:
        return QStringLiteral("CREATE OR REPLACE TRIGGER ") + ObjFullName() + CrLf + body;
    case dbInterBase:
        return QStringLiteral("CREATE TRIGGER ") + QuoteIdent(fObjName) + QStringLiteral(" FOR ") + QuoteIdent(fOwnName)
            + CrLf + (Active ? QStringLiteral("ACTIVE ") : QStringLiteral("INACTIVE "))
            + (BefAft == baBefore ? QStringLiteral("BEFORE ") : QStringLiteral("AFTER ")) + EventsText(QStringLiteral(" OR "), false)
            + QStringLiteral(" POSITION ") + QString::number(Position) + QLatin1Char(' ') + CrLf + body;
    case dbDB2:
        return DB2Def(body);
    case dbSybaseASA:
        return ASADef(body);
    case dbPostgreSQL:
        // A trigger lives in its table's schema and takes no schema of its own.
        return QStringLiteral("CREATE TRIGGER ") + QuoteIdent(fObjName) + CrLf + body;
    default:
        return QStringLiteral("CREATE TRIGGER ") + ObjFullName() + CrLf + body;
    }
}

QString TTrgData::AlterDef() const
{
    const QString body = SourceBody.isEmpty() ? fBody : SourceBody;
    if (DatabaseType() != dbInterBase)
        return QStringLiteral("ALTER TRIGGER ") + QuoteIdent(fObjName) + CrLf + body;
    // The whole header, so that a changed time, event list or position is taken too.
    return QStringLiteral("ALTER TRIGGER ") + QuoteIdent(fObjName) + CrLf
        + (Active ? QStringLiteral("ACTIVE ") : QStringLiteral("INACTIVE "))
        + (BefAft == baBefore ? QStringLiteral("BEFORE ") : QStringLiteral("AFTER ")) + EventsText(QStringLiteral(" OR "), false)
        + QStringLiteral(" POSITION ") + QString::number(Position) + QLatin1Char(' ') + CrLf + body;
}

bool TTrgData::AlterableInPlace(const TTrgData* target) const
{
    // ALTER TRIGGER does not name the table, so a trigger that moved to another one cannot be
    // altered into place.
    if (!target || target->OwnName() != fOwnName)
        return false;
    // Triggers on several events came with Firebird 1.5; older servers state one event.
    const int events = std::popcount(unsigned(InsUpdDel & (iudBit(iudInsert) | iudBit(iudUpdate) | iudBit(iudDelete))))
        + ((InsUpdDel & iudBit(iudInsUpd)) ? 2 : 0);
    // The combined bit counts as two events: insert with delete gives 2, and iudInsUpd alone also
    // gives 2. One event passes on any server, and without a container the version is not checked.
    if (events > 1 && fObjs) {
        const TIBSQLServerVersionType v = fObjs->IBServerOptions().SQLServerVersion;
        if (v == st_InterBase_4x || v == st_InterBase_5x || v == st_InterBase_6x || v == st_FireBird_1x
            || v == st_Yaffil_1x || v == st_InterBase_7x || v == st_InterBase_75)
            return false;
    }
    return true;
}

// The stub keeps the trigger in place but leaves it no reference to other objects in its body. On
// SQL Server the header must be restated, so the table and an event are given as well.
QString TTrgData::EmptyAlterDef() const
{
    if (DatabaseType() == dbMSSQL)
        return QStringLiteral("ALTER TRIGGER ") + ObjFullName() + QStringLiteral(" ON ") + QuoteIdent(fOwnName)
            + QStringLiteral(" FOR INSERT AS") + CrLf + QStringLiteral("BEGIN") + CrLf + QStringLiteral("DECLARE @I INT")
            + CrLf + QStringLiteral("END");
    return QStringLiteral("ALTER TRIGGER ") + QuoteIdent(fObjName) + CrLf + QStringLiteral(" AS Declare variable I integer;")
        + CrLf + QStringLiteral("BEGIN I = 0; END");
}

void TTrgData::EmptyBeforeUsedDrops(const TDbObj* used, const QString& note)
{
    Q_UNUSED(used);
    if (!ObjCreated())
        return;
    // Elsewhere the trigger is dropped instead of emptied, and the note is not written.
    if (DatabaseType() != dbInterBase) {
        DropDependDef();
        return;
    }
    const QString stub = QStringLiteral(" AS Declare variable I integer;") + CrLf + QStringLiteral("BEGIN I = 0; END");
    // A trigger may be reached through several used objects; once its body is the stub, no second
    // statement is written.
    if ((SourceBody.isEmpty() ? fBody : SourceBody) == stub)
        return;
    if (!note.isEmpty())
        AddComment(GenComment(note));
    // Set before AlterDef is called, since AlterDef reads it. It also makes the target's Def
    // differ from the master's, which is how AlterTriggers later finds the trigger and restores
    // its body.
    SourceBody = stub;
    AddStatement(AlterDef(), stTrigger, fObjName, dboTrigger, odbEmpty, QString());
}

QString TTrgData::DropDef() const
{
    switch (DatabaseType()) {
    case dbMySQL:
        return QString();
    case dbSybaseASA:
        return QStringLiteral("DROP TRIGGER ") + ASATableName() + QLatin1Char('.') + QuoteIdent(fObjName);
    case dbPostgreSQL:
        return QStringLiteral("DROP TRIGGER ") + QuoteIdent(fObjName) + QStringLiteral(" ON ")
            + (Schema().isEmpty() ? QString() : QuoteIdent(Schema()) + QLatin1Char('.')) + QuoteIdent(fOwnName);
    case dbMSSQL:
        // These triggers belong to no table or schema, so the plain name is followed by their
        // scope.
        if (EventType == QLatin1String("DATABASE") || EventType == QLatin1String("ALL SERVER"))
            return QStringLiteral("DROP TRIGGER ") + QuoteIdent(fObjName) + QStringLiteral(" ON ") + EventType;
        return QStringLiteral("DROP TRIGGER ") + ObjFullName();
    default:
        return QStringLiteral("DROP TRIGGER ") + ObjFullName();
    }
}

void TTrgData::EmptyBeforeDrop(TDBComparer* comparer)
{
    ::TObjs* t = comparer->TargetObjs();
    TCustomSQLExec* exec = comparer->SQLExec();
    if (!t || !exec || comparer->DatabaseType() != dbInterBase)
        return;
    bool wrote = false;
    for (int i = 0; i < t->Trg.Count(); ++i) {
        auto* g = static_cast<TTrgData*>(t->Trg.Objects(i));
        // Only triggers on views matter here; one whose owner was not found is passed by too.
        if (!g || !g->ObjCreated() || !g->OwnObj() || g->OwnObj()->ObjType() != dboView)
            continue;
        // A paired trigger with the same definition keeps its body; those without a counterpart or
        // with a changed definition are emptied.
        if (g->RefObj() && !changed(g))
            continue;
        // The heading is written with the first statement, so a step that finds nothing leaves no
        // trace in the script.
        if (!wrote)
            exec->AddComment(g->GenComment(QStringLiteral("Empty trigger body before drop...")));
        wrote = true;
        exec->Add(g->EmptyAlterDef(), stTrigger, g->ObjName(), dboTrigger, odbEmpty);
    }
    if (wrote)
        exec->AddComment(CrLf);
}

void TTrgData::DropTriggers(TDBComparer* comparer)
{
    ::TObjs* t = comparer->TargetObjs();
    TCustomSQLExec* exec = comparer->SQLExec();
    if (!t || !exec)
        return;
    const bool interBase = comparer->DatabaseType() == dbInterBase;
    bool wrote = false;
    for (int i = 0; i < t->Trg.Count(); ++i) {
        auto* g = static_cast<TTrgData*>(t->Trg.Objects(i));
        // InterBase alters a changed trigger in place (step 36); elsewhere it is dropped here
        // and created again in step 34.
        if (!g || !g->ObjCreated() || (g->RefObj() && (interBase || !changed(g))))
            continue;
        if (!wrote)
            exec->AddComment(g->GenComment(QStringLiteral("Drop Trigger...")));
        wrote = true;
        g->DropDependDef();
    }
    if (wrote)
        exec->AddComment(CrLf);
}

void TTrgData::CreateTriggers(TDBComparer* comparer)
{
    ::TObjs* m = comparer->MasterObjs();
    TCustomSQLExec* exec = comparer->SQLExec();
    if (!m || !exec)
        return;
    bool wrote = false;
    for (int i = 0; i < m->Trg.Count(); ++i) {
        auto* g = static_cast<TTrgData*>(m->Trg.Objects(i));
        // Besides the triggers that count as created, this passes by those whose dialect gives no
        // create text, as on MySQL.
        if (!g || g->ObjCreated() || g->Def().isEmpty())
            continue;
        if (!wrote)
            exec->AddComment(g->GenComment(QStringLiteral("Create trigger...")));
        wrote = true;
        g->CreateDependDef();
        DeactivateUses(g->RefObj());
    }
    if (wrote)
        exec->AddComment(CrLf);
}

void TTrgData::AlterTriggers(TDBComparer* comparer)
{
    ::TObjs* m = comparer->MasterObjs();
    TCustomSQLExec* exec = comparer->SQLExec();
    if (!m || !exec || comparer->DatabaseType() != dbInterBase)
        return;
    bool wrote = false;
    for (int i = 0; i < m->Trg.Count(); ++i) {
        auto* g = static_cast<TTrgData*>(m->Trg.Objects(i));
        // The cast gives null for a trigger without a counterpart, which leaves it to the create
        // step.
        auto* other = g ? dynamic_cast<TTrgData*>(g->RefObj()) : nullptr;
        if (!other || !changed(g))
            continue;
        if (!wrote)
            exec->AddComment(g->GenComment(QStringLiteral("Alter exist trigger...")));
        wrote = true;
        if (g->AlterableInPlace(other)) {
            exec->Add(g->AlterDef(), stTrigger, g->ObjName(), dboTrigger, odbAlter);
        } else {
            // Another table, or events the server's ALTER cannot state: dropped and made again.
            other->DropDependDef();
            // Comes after the drop, because the old trigger still holds the name until then.
            g->CreateDependDef();
        }
        DeactivateUses(other);
    }
    if (wrote)
        exec->AddComment(CrLf);
    // The second pass compares the activity flags alone and runs after the first, when the altered
    // or remade triggers exist under their names.
    wrote = false;
    for (int i = 0; i < m->Trg.Count(); ++i) {
        auto* g = static_cast<TTrgData*>(m->Trg.Objects(i));
        auto* other = g ? dynamic_cast<TTrgData*>(g->RefObj()) : nullptr;
        if (!other || other->Active == g->Active)
            continue;
        if (!wrote)
            exec->AddComment(g->GenComment(QStringLiteral("Alter created trigger...")));
        wrote = true;
        exec->Add(QStringLiteral("ALTER TRIGGER ") + g->QuoteIdent(g->ObjName())
                + (g->Active ? QStringLiteral(" ACTIVE") : QStringLiteral(" INACTIVE")),
            stTrigger, g->ObjName(), dboTrigger, odbAlter);
    }
    if (wrote)
        exec->AddComment(CrLf);
}
