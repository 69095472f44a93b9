#pragma once
// InterBase external functions (UDFs). The MySQL reader creates none.
#include "sync/engine/DbObj.h"

class TDBComparer;
class TFldData;

class TUdfData : public TDbObj {
public:
    explicit TUdfData(TCustomObjs* aObjs);
    ~TUdfData() override;
    QString ClassName() const override { return QStringLiteral("TUdfData"); }

    /// "DECLARE EXTERNAL FUNCTION " + name, the parameter types, "RETURNS " + type [" FREE_IT"],
    /// "ENTRY_POINT '...' MODULE_NAME '...'", each part on its own line. The drop text is the
    /// generic one ("DROP EXTERNAL FUNCTION " after a comment line).
    QString Def() const override;
    void AddParam(TFldData* fld);
    /// Sets the returned type (owned).
    void SetRtnFld(TFldData* fld);

    TObjStringList PrmList;  ///< parameters (owned TFldData)
    TFldData* RtnFld = nullptr;
    QString EntryPoint, ModuleName;
    bool FreeIt = false;

    /// Step 10: "/* Declare UDF */", the master functions the target lacks.
    static void DeclareFunctions(TDBComparer* comparer);
    /// Step 16: "/* Alter UDF(Drop/Declare) */", the changed functions dropped and declared again.
    static void AlterFunctions(TDBComparer* comparer);
    /// Step 18: "/* Drop UDF */", the target functions the master lacks.
    static void DropFunctions(TDBComparer* comparer);
};
