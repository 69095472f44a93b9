#pragma once
// PostgreSQL operator classes with their operators and support functions. The MySQL reader
// creates none.
#include "sync/engine/DbObj.h"
#include <QList>
#include <QStringList>

class TDBComparer;
class TOpcData;

/// An operator of an operator class.
struct TOpcOprData {
    TOpcData* fOwner = nullptr;
    int Number = 0;
    QString ObjName, lArg, rArg;
    bool ReCheck = false;
};

/// A support function of an operator class.
struct TOpcFncData {
    TOpcData* fOwner = nullptr;
    int Number = 0;
    QString ObjName;
    QStringList Params;
};

class TOpcData : public TDbObj {
public:
    explicit TOpcData(TCustomObjs* aObjs);
    QString ClassName() const override { return QStringLiteral("TOpcData"); }

    /// "CREATE OPERATOR CLASS schema.name [DEFAULT] FOR TYPE type USING method AS", then the
    /// operator and function lines and the storage type, separated by "," and line breaks.
    QString Def() const override;
    /// "DROP OPERATOR CLASS schema.name USING method".
    QString DropDef() const override;

    bool DefOpClass = false;
    QString ForType, IdxMethod;
    QList<TOpcOprData> Opr;
    QList<TOpcFncData> Fnc;
    QString Storage;

    /// Step 6: creates the missing operator classes and recreates the changed ones.
    static void CreateAndAlterOperatorClasses(TDBComparer* comparer);
    /// Step 44: drops the target operator classes the master lacks.
    static void DropOperatorClasses(TDBComparer* comparer);
};
