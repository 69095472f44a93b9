/*
 * Builds the CREATE and DROP statements of a PostgreSQL operator and passes the comparer's lists
 * to the shared step helpers. Both statements take their name from one function, so they agree on
 * the schema prefix. Creating and recreating read the master's list, dropping reads the target's,
 * and a missing side ends the step early.
 */
#include "sync/engine/OprData.h"

#include "sync/engine/DBComparer.h"
#include "sync/engine/NamedKindSteps.h"
#include "sync/engine/Objs.h"

TOprData::TOprData(TCustomObjs* aObjs)
    : TDbObj(aObjs)
{
    fObjType = dboOperator;
}

QString TOprData::QualifiedName() const
{
    return (Schema().isEmpty() ? QString() : QuoteIdent(Schema()) + QLatin1Char('.')) + fObjName;
}

QString TOprData::Def() const
{
    const QString sep = QStringLiteral(",\r\n");
    // PROCEDURE opens the list without a separator, so each later attribute can put its own in
    // front and no trailing comma arises.
    QString s = QStringLiteral("CREATE OPERATOR ") + QualifiedName() + QStringLiteral("(\r\nPROCEDURE = ") + Proc;
    // The pairs point at the fields, and the order of this list is the order in the script. An
    // empty field leaves no line.
    const QList<QPair<const char*, const QString*>> attrs = {{"LEFTARG = ", &LeftArg}, {"RIGHTARG = ", &RightArg},
        {"COMMUTATOR = ", &Commutator}, {"NEGATOR = ", &Negator}, {"RESTRICT = ", &Restrict}, {"JOIN = ", &Join}};
    for (const auto& [word, value] : attrs)
        if (!value->isEmpty())
            s += sep + QLatin1String(word) + *value;
    if (Hashes)
        s += sep + QStringLiteral("HASHES");
    if (Merges)
        s += sep + QStringLiteral("MERGES");
    const QList<QPair<const char*, const QString*>> sorts = {
        {"SORT1 = ", &Sort1}, {"SORT2 = ", &Sort2}, {"LTCMP = ", &LtCmp}, {"GTCMP = ", &GtCmp}};
    for (const auto& [word, value] : sorts)
        if (!value->isEmpty())
            s += sep + QLatin1String(word) + *value;
    return s + QLatin1Char(')');
}

QString TOprData::DropDef() const
{
    // A one-sided operator keeps both places: with just a right argument of int4 the list reads
    // (NONE, int4).
    return QStringLiteral("DROP OPERATOR ") + QualifiedName() + QLatin1Char('(')
        + (LeftArg.isEmpty() ? QStringLiteral("NONE") : LeftArg) + QStringLiteral(", ")
        + (RightArg.isEmpty() ? QStringLiteral("NONE") : RightArg) + QLatin1Char(')');
}

void TOprData::CreateAndAlterOperators(TDBComparer* comparer)
{
    if (!comparer->MasterObjs())
        return;
    LinkedKindSteps::Create(comparer->MasterObjs()->Opr, comparer->SQLExec(), QString());
    LinkedKindSteps::Recreate(comparer->MasterObjs()->Opr, comparer->SQLExec(), QString());
}

void TOprData::DropOperators(TDBComparer* comparer)
{
    if (comparer->TargetObjs())
        LinkedKindSteps::Drop(comparer->TargetObjs()->Opr, comparer->SQLExec(), QString());
}
