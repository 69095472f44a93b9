/*
 * Writes the CREATE RULE text and hands the rule lists of master and target to the shared
 * NamedKindSteps.
 */
#include "sync/engine/RulData.h"

#include "sync/engine/DBComparer.h"
#include "sync/engine/NamedKindSteps.h"
#include "sync/engine/Objs.h"

TRulData::TRulData(TCustomObjs* aObjs)
    : TDbObj(aObjs)
{
    fObjType = dboRule;
}

QString TRulData::Def() const
{
    // A "]" in the name is doubled so that it does not close the brackets: a]b becomes [a]]b]. The
    // name is copied first because replace changes the string in place.
    if (DatabaseType() == dbMSSQL)
        return QStringLiteral("CREATE RULE [") + QString(fObjName).replace(QLatin1Char(']'), QLatin1String("]]"))
            + QStringLiteral("] AS ") + (RuleExpr.isEmpty() ? Dialect().Text.str() : RuleExpr);
    return QStringLiteral("CREATE RULE ") + QuoteIdent(fObjName) + QStringLiteral(" AS ") + RuleExpr;
}

void TRulData::CreateRules(TDBComparer* comparer)
{
    // Both sides must be present, since the lists are passed by pair; otherwise nothing is queued.
    // The alter and drop steps keep the same rule.
    if (comparer->MasterObjs() && comparer->TargetObjs())
        NamedKindSteps::Create(comparer->MasterObjs()->Rul, comparer->TargetObjs()->Rul, comparer->SQLExec(),
            QStringLiteral("Create Rule..."));
}

void TRulData::AlterRules(TDBComparer* comparer)
{
    if (comparer->MasterObjs() && comparer->TargetObjs())
        NamedKindSteps::Alter(comparer->MasterObjs()->Rul, comparer->TargetObjs()->Rul, comparer->SQLExec(),
            QStringLiteral("Alter Rule..."));
}

void TRulData::DropRules(TDBComparer* comparer)
{
    if (comparer->MasterObjs() && comparer->TargetObjs())
        NamedKindSteps::Drop(comparer->MasterObjs()->Rul, comparer->TargetObjs()->Rul, comparer->SQLExec(),
            QStringLiteral("Drop Rule..."));
}
