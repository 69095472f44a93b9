#pragma once
// PostgreSQL operators. The MySQL reader creates none.
#include "sync/engine/DbObj.h"

class TDBComparer;

class TOprData : public TDbObj {
public:
    explicit TOprData(TCustomObjs* aObjs);
    QString ClassName() const override { return QStringLiteral("TOprData"); }

    /// "CREATE OPERATOR schema.name(" + "PROCEDURE = " + procedure and each set attribute
    /// on its own line + ")".
    QString Def() const override;
    /// "DROP OPERATOR schema.name(left or NONE, right or NONE)".
    QString DropDef() const override;

    QString Proc, LeftArg, RightArg, Commutator, Negator, Restrict, Join;
    bool Hashes = false, Merges = false;
    QString Sort1, Sort2, LtCmp, GtCmp;

    /// Step 6: creates the missing operators and recreates the changed ones (no comments).
    static void CreateAndAlterOperators(TDBComparer* comparer);
    /// Step 44: drops the target operators the master lacks.
    static void DropOperators(TDBComparer* comparer);

protected:
    /// The schema-qualified name; the operator's own name is a symbol and is written as it is.
    QString QualifiedName() const;
};
