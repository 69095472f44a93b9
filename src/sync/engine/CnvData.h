#pragma once
// PostgreSQL conversions. The MySQL reader creates none.
#include "sync/engine/DbObj.h"

class TDBComparer;

class TCnvData : public TDbObj {
public:
    explicit TCnvData(TCustomObjs* aObjs);
    QString ClassName() const override { return QStringLiteral("TCnvData"); }

    /// "CREATE [DEFAULT ]CONVERSION schema.name FOR 'source' TO 'target' FROM schema.function".
    QString Def() const override;
    /// "DROP CONVERSION schema.name".
    QString DropDef() const override;

    bool DefConv = false;
    QString ForSource, ToDest, ConvFunc;

    /// Step 6: creates the missing conversions and recreates the changed ones.
    static void CreateAndAlterConversions(TDBComparer* comparer);
    /// Step 44: drops the target conversions the master lacks.
    static void DropConversions(TDBComparer* comparer);

private:
    QString Qualified(const QString& name) const;
};
