#pragma once
// Rule objects (SQL Server only). The MySQL reader never creates them; the kind keeps its
// statement text and its three steps in the comparison run.
#include "sync/engine/DbObj.h"

class TDBComparer;

class TRulData : public TDbObj {
public:
    explicit TRulData(TCustomObjs* aObjs);
    QString ClassName() const override { return QStringLiteral("TRulData"); }

    /// "CREATE RULE [name] AS <expression>" on SQL Server (the stored source without an
    /// expression), "CREATE RULE <quoted name> AS <expression>" elsewhere.
    QString Def() const override;
    QString CreateDef() const override { return Def(); }

    bool Bracket = false;
    QString RuleExpr;

    /// "Create Rule...": the master's rules the target lacks.
    static void CreateRules(TDBComparer* comparer);
    /// "Alter Rule...": the rules whose texts differ are dropped and created again.
    static void AlterRules(TDBComparer* comparer);
    /// "Drop Rule...": the target's rules the master lacks.
    static void DropRules(TDBComparer* comparer);
};
