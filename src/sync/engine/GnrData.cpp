/*
 * Turns generators and sequences into SQL text and writes the create, alter and drop steps of a
 * comparison into the comparer's statement list. RefObj links an object to its counterpart on the
 * other side: a null one leads to create or drop, a set one to alter. The create and drop steps
 * also consult ObjCreated, which tells whether the object already exists as far as the run knows.
 * Def and DropDef pick the wording by dialect, and the setters empty the texts for which Def
 * should write no clause.
 */
#include "sync/engine/GnrData.h"

#include "sync/engine/CustomSQLExec.h"
#include "sync/engine/DBComparer.h"
#include "sync/engine/Objs.h"

namespace {

// Kept and compared as text, because 27 digits do not fit a 64-bit integer.
const QString NoMaximum = QStringLiteral("999999999999999999999999999");

// The label passed along with each statement. A generator without a name of its own falls back to
// its system name.
QString objectName(const TGnrData* g)
{
    return g->ObjName().isEmpty() ? g->Dialect().SysName : g->ObjName();
}

} // namespace

TGnrData::TGnrData(TCustomObjs* aObjs)
    : TDbObj(aObjs)
{
    fObjType = dboGenerator;
}

// An emptied text is what makes Def leave the maximum clause out, since Def tests fMaxValue and
// not NoMaxValue. Any other value, such as "1000", is kept as it came.
void TGnrData::SetMaxValue(const QString& value)
{
    if (value == NoMaximum) {
        fMaxValue.clear();
        NoMaxValue = true;
    } else {
        fMaxValue = value;
    }
}

void TGnrData::SetCache(const QString& value)
{
    if (value == QLatin1String("0")) {
        fCache.clear();
        fNoCache = true;
    } else {
        fCache = value;
    }
}

// Passing false does not bring an earlier cache size back: after true and then false the text
// stays empty until SetCache is called.
void TGnrData::SetNoCache(bool value)
{
    fNoCache = value;
    if (value)
        fCache.clear();
}

QString TGnrData::Def() const
{
    if (DatabaseType() == dbPostgreSQL || DatabaseType() == dbDB2) {
        // PostgreSQL and DB2 know sequences only; both take these clauses in this order.
        const bool db2 = DatabaseType() == dbDB2;
        // Values of "1" for the increment and the minimum are left out. On DB2, increment "5",
        // start "100" and cache "20", with nothing else set, give CREATE SEQUENCE, the name,
        // INCREMENT BY 5 START WITH 100.
        QString s = QStringLiteral("CREATE SEQUENCE ") + ObjFullName();
        if (!IncrementBy.isEmpty() && IncrementBy != QLatin1String("1"))
            s += QStringLiteral(" INCREMENT BY ") + IncrementBy;
        if (!MinValue.isEmpty() && MinValue != QLatin1String("1"))
            s += QStringLiteral(" MINVALUE ") + MinValue;
        if (!fMaxValue.isEmpty())
            s += QStringLiteral(" MAXVALUE ") + fMaxValue;
        if (!StartWith.isEmpty())
            s += QStringLiteral(" START WITH ") + StartWith;
        // PostgreSQL has no NO CACHE words; a cache of one value means the same there.
        if (fNoCache)
            s += db2 ? QStringLiteral(" NO CACHE") : QStringLiteral(" CACHE 1");
        else if (!fCache.isEmpty() && fCache != QLatin1String("20"))
            s += QStringLiteral(" CACHE ") + fCache;
        if (Cycle)
            s += QStringLiteral(" CYCLE");
        // PostgreSQL has no ORDER clause for sequences, so the flag counts on DB2 only.
        if (Order && db2)
            s += QStringLiteral(" ORDER");
        return s;
    }
    // The same TakesSequenceOptions test guards SET GENERATOR in CreateGenerators. Keep the two in
    // step, or the start value is written twice or not at all.
    if (DatabaseType() == dbInterBase && TakesSequenceOptions()) {
        // Firebird 3 states the start and the increment; older servers have no such clauses.
        QString s = QStringLiteral("CREATE SEQUENCE ") + QuoteIdent(fObjName);
        if (!StartWith.isEmpty() && StartWith != QLatin1String("0"))
            s += QStringLiteral(" START WITH ") + StartWith;
        if (!IncrementBy.isEmpty() && IncrementBy != QLatin1String("1"))
            s += QStringLiteral(" INCREMENT BY ") + IncrementBy;
        return s;
    }
    // CREATE GENERATOR carries the name alone. A start value other than "0" therefore has to
    // follow as a separate statement, which CreateGenerators adds for InterBase.
    if (DatabaseType() != dbOracle)
        return QStringLiteral("CREATE GENERATOR ") + QuoteIdent(fObjName);
    QString s = QStringLiteral("CREATE SEQUENCE ") + ObjFullName();
    const QString nl = QStringLiteral("\r\n");
    if (!MinValue.isEmpty() && MinValue != QLatin1String("1"))
        s += nl + QStringLiteral("minvalue ") + MinValue;
    if (!fMaxValue.isEmpty())
        s += nl + QStringLiteral("maxvalue ") + fMaxValue;
    if (!IncrementBy.isEmpty() && IncrementBy != QLatin1String("1"))
        s += nl + QStringLiteral("increment by ") + IncrementBy;
    // fCache begins as "20", so an object whose cache was never set writes "cache 20" here, while
    // one set to "0" has an empty text and writes "nocache".
    if (!fCache.isEmpty())
        s += nl + QStringLiteral("cache ") + fCache;
    else if (fNoCache)
        s += nl + QStringLiteral("nocache");
    if (Order)
        s += nl + QStringLiteral("order");
    if (Cycle)
        s += nl + QStringLiteral("cycle");
    return s;
}

QString TGnrData::DropDef() const
{
    switch (DatabaseType()) {
    case dbInterBase:
        // This relies on the order of the version enum: 4x, 5x and 6x fall through to the delete
        // from the system table, and every later entry, such as st_FireBird_15, takes DROP
        // GENERATOR. Without a container the version is unknown and the delete is used as well.
        if (fObjs && fObjs->IBServerOptions().SQLServerVersion > st_InterBase_6x)
            return QStringLiteral("DROP GENERATOR ") + QuoteIdent(fObjName);
        // In the delete the name is a value compared with a column, so it is written as a string
        // literal and not as a quoted identifier.
        return QStringLiteral("/* Drop generator: ") + CommentSafe(fObjName) + QStringLiteral(" */\r\n")
            + QStringLiteral("DELETE FROM RDB$GENERATORS WHERE RDB$GENERATOR_NAME = ")
            + SQLStringLiteral(fObjName, dbInterBase);
    case dbOracle:
    case dbPostgreSQL:
    case dbDB2:
        return QStringLiteral("DROP SEQUENCE ") + ObjFullName();
    default:
        return TDbObj::DropDef();
    }
}

bool TGnrData::TakesSequenceOptions() const
{
    // An equality test, because st_InterBase_75 stands after st_Firebird_30 in the enum and a
    // "greater or equal" test would let it in. An object without a container answers false.
    return fObjs && fObjs->IBServerOptions().SQLServerVersion == st_Firebird_30;
}

QString TGnrData::ParamDef() const
{
    if (DatabaseType() != dbDB2)
        return QString();
    // The three texts go in as they stand, so all of them must be filled beforehand: "1", "1" and
    // "20" give (START WITH 1, INCREMENT BY 1, CACHE 20).
    return QStringLiteral("(START WITH ") + StartWith + QStringLiteral(", INCREMENT BY ") + IncrementBy
        + QStringLiteral(", CACHE ") + fCache + QLatin1Char(')');
}

void TGnrData::CreateGenerators(TDBComparer* comparer)
{
    ::TObjs* m = comparer->MasterObjs();
    TCustomSQLExec* exec = comparer->SQLExec();
    if (!m || !exec)
        return;
    // Covers all three dialects that say "sequence" and only selects the heading. In
    // AlterGenerators the variable of the same name means Oracle alone.
    const bool oracle = comparer->DatabaseType() == dbOracle || comparer->DatabaseType() == dbPostgreSQL
        || comparer->DatabaseType() == dbDB2;
    bool wrote = false;
    for (int i = 0; i < m->Gnr.Count(); ++i) {
        auto* g = static_cast<TGnrData*>(m->Gnr.Objects(i));
        // A generator with a counterpart belongs to AlterGenerators, and one already marked as
        // created must not be written again.
        if (!g || g->RefObj() || g->ObjCreated())
            continue;
        // The heading waits for the first generator that is really written, so a run with nothing
        // to create adds neither heading nor closing blank line.
        if (!wrote) {
            exec->AddComment(g->GenComment(oracle ? QStringLiteral("Create sequence...") : QStringLiteral("Create generator...")));
            wrote = true;
        }
        exec->Add(g->CreateDef(), stStatement, objectName(g), dboGenerator, odbCreate);
        // An older InterBase server sets the start value after the generator is made.
        if (comparer->DatabaseType() == dbInterBase && !g->TakesSequenceOptions() && !g->StartWith.isEmpty()
            && g->StartWith != QLatin1String("0"))
            exec->Add(QStringLiteral("SET GENERATOR ") + g->QuoteIdent(g->ObjName()) + QStringLiteral(" TO ") + g->StartWith,
                stStatement, objectName(g), dboGenerator, odbCreate);
        // Marks the generator as done, so a later pass over the same list skips it.
        g->SetObjCreated(true);
        if (coIn(comparer->CompareObjects(), coDescription) && !g->Description().isEmpty())
            exec->AddDescription(g);
    }
    if (wrote)
        exec->AddComment(QStringLiteral("\r\n"));
}

// Compares each master generator with its target counterpart and writes ALTER statements that
// bring the target to the master's values. In dialects without a branch here only the description
// is handled.
void TGnrData::AlterGenerators(TDBComparer* comparer)
{
    ::TObjs* m = comparer->MasterObjs();
    TCustomSQLExec* exec = comparer->SQLExec();
    if (!m || !exec)
        return;
    const bool oracle = comparer->DatabaseType() == dbOracle;
    for (int i = 0; i < m->Gnr.Count(); ++i) {
        auto* g = static_cast<TGnrData*>(m->Gnr.Objects(i));
        // A generator with no counterpart has nothing to be compared with and is left to
        // CreateGenerators.
        auto* t = g ? dynamic_cast<TGnrData*>(g->RefObj()) : nullptr;
        if (!t)
            continue;
        if (oracle) {
            // Each ending starts with a space because it is appended directly to the name. An
            // empty master text counts as nothing stated and yields no ending.
            QStringList endings;
            if (!g->IncrementBy.isEmpty() && g->IncrementBy != t->IncrementBy)
                endings << QStringLiteral(" increment by ") + g->IncrementBy;
            if (!g->fMaxValue.isEmpty() && g->fMaxValue != t->fMaxValue)
                endings << QStringLiteral(" maxvalue ") + g->fMaxValue;
            if (g->Cycle != t->Cycle)
                endings << (g->Cycle ? QStringLiteral(" cycle") : QStringLiteral(" nocycle"));
            if (g->Order != t->Order)
                endings << (g->Order ? QStringLiteral(" order") : QStringLiteral(" noorder"));
            // If both sides are uncached, both texts are empty and nothing is written. If the
            // master has "20" and the target is uncached, its text is empty, so the second test
            // writes " cache 20".
            if (g->fNoCache && !t->fNoCache)
                endings << QStringLiteral(" nocache");
            else if (!g->fCache.isEmpty() && g->fCache != t->fCache)
                endings << QStringLiteral(" cache ") + g->fCache;
            // Each difference becomes its own statement: a changed increment together with a
            // changed cycle flag gives two ALTER SEQUENCE lines.
            for (const QString& ending : endings)
                exec->Add(QStringLiteral("ALTER SEQUENCE ") + g->QuoteIdent(g->ObjName()) + ending, stStatement,
                    objectName(g), dboGenerator, odbAlter);
        } else if (comparer->DatabaseType() == dbInterBase) {
            // Firebird 3 changes the increment; the start of an existing sequence is left, as
            // a restart would set its counter back.
            const QString mine = g->IncrementBy.isEmpty() ? QStringLiteral("1") : g->IncrementBy;
            // An empty increment is read as "1" on both sides, so empty against "1" is no
            // difference.
            const QString theirs = t->IncrementBy.isEmpty() ? QStringLiteral("1") : t->IncrementBy;
            // The target is asked for its version, since the ALTER runs on that server.
            if (t->TakesSequenceOptions() && mine != theirs)
                exec->Add(QStringLiteral("ALTER SEQUENCE ") + g->QuoteIdent(g->ObjName()) + QStringLiteral(" INCREMENT BY ") + mine,
                    stStatement, objectName(g), dboGenerator, odbAlter);
        } else if (comparer->DatabaseType() == dbPostgreSQL || comparer->DatabaseType() == dbDB2) {
            const bool db2 = comparer->DatabaseType() == dbDB2;
            QStringList endings;
            if (!g->IncrementBy.isEmpty() && g->IncrementBy != t->IncrementBy)
                endings << QStringLiteral(" INCREMENT BY ") + g->IncrementBy;
            if (!g->fMaxValue.isEmpty() && g->fMaxValue != t->fMaxValue)
                endings << QStringLiteral(" MAXVALUE ") + g->fMaxValue;
            if (g->Cycle != t->Cycle)
                endings << (g->Cycle ? QStringLiteral(" CYCLE") : QStringLiteral(" NO CYCLE"));
            // Only DB2 compares this flag, just as Def writes ORDER for DB2 only.
            if (db2 && g->Order != t->Order)
                endings << (g->Order ? QStringLiteral(" ORDER") : QStringLiteral(" NO ORDER"));
            if (g->fNoCache && !t->fNoCache)
                endings << (db2 ? QStringLiteral(" NO CACHE") : QStringLiteral(" CACHE 1"));
            else if (!g->fCache.isEmpty() && g->fCache != t->fCache)
                endings << QStringLiteral(" CACHE ") + g->fCache;
            for (const QString& ending : endings)
                exec->Add(QStringLiteral("ALTER SEQUENCE ") + g->ObjFullName() + ending, stStatement, objectName(g),
                    dboGenerator, odbAlter);
        }
        // Checked apart from the clauses above, so a description can change alone. Unlike in
        // CreateGenerators, an empty master description counts too when the target has one.
        if (coIn(comparer->CompareObjects(), coDescription) && g->Description() != t->Description())
            exec->AddDescription(g);
    }
}

void TGnrData::DropGenerators(TDBComparer* comparer)
{
    ::TObjs* t = comparer->TargetObjs();
    TCustomSQLExec* exec = comparer->SQLExec();
    if (!t || !exec)
        return;
    const bool oracle = comparer->DatabaseType() == dbOracle || comparer->DatabaseType() == dbPostgreSQL
        || comparer->DatabaseType() == dbDB2;
    bool wrote = false;
    for (int i = 0; i < t->Gnr.Count(); ++i) {
        auto* g = static_cast<TGnrData*>(t->Gnr.Objects(i));
        // Passes over generators the master also has and those no longer present in the target.
        if (!g || g->RefObj() || !g->ObjCreated())
            continue;
        if (!wrote) {
            exec->AddComment(g->GenComment(oracle ? QStringLiteral("Drop sequence...") : QStringLiteral("Drop generator...")));
            wrote = true;
        }
        // The loop adds no drop statement itself and does not touch ObjCreated; both are left to
        // this inherited call.
        g->DropDependDef();
    }
    if (wrote)
        exec->AddComment(QStringLiteral("\r\n"));
}
