#pragma once
// InterBase exceptions. The MySQL reader creates none.
#include "sync/engine/DbObj.h"

class TDBComparer;

class TExcData : public TDbObj {
public:
    explicit TExcData(TCustomObjs* aObjs);
    QString ClassName() const override { return QStringLiteral("TExcData"); }

    /// "CREATE EXCEPTION " + name + the message as a literal; the drop text is the generic one.
    QString Def() const override;
    /// "ALTER EXCEPTION " + name + the message as a literal.
    QString AlterDef() const override;

    QString Msg;
    bool Compare = true;

    /// Step 30: "Create Exception...".
    static void CreateExceptions(TDBComparer* comparer);
    /// Step 31: "Alter Exception...", the exceptions whose messages differ.
    static void AlterExceptions(TDBComparer* comparer);
    /// Step 17: "Drop Exception...".
    static void DropExceptions(TDBComparer* comparer);
};
