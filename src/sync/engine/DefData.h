#pragma once
// Default objects (SQL Server only). The MySQL reader never creates them; the kind keeps its
// statement text and its three steps in the comparison run.
#include "sync/engine/DbObj.h"

class TDBComparer;

class TDefData : public TDbObj {
public:
    explicit TDefData(TCustomObjs* aObjs);
    QString ClassName() const override { return QStringLiteral("TDefData"); }

    /// "CREATE DEFAULT [name] AS <expression>" on SQL Server (the stored source without an
    /// expression), "CREATE DEFAULT <quoted name> AS <expression>" elsewhere.
    QString Def() const override;
    QString CreateDef() const override { return Def(); }

    bool Bracket = false;
    QString DefExpr;

    /// "Create Default...": the master's defaults the target lacks.
    static void CreateDefaults(TDBComparer* comparer);
    /// "Alter Default...": the defaults whose texts differ are dropped and created again.
    static void AlterDefaults(TDBComparer* comparer);
    /// "Drop Default...": the target's defaults the master lacks.
    static void DropDefaults(TDBComparer* comparer);
};
