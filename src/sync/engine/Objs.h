#pragma once
// The concrete container: owns the objects filed in it and offers the finders.
#include "sync/engine/CustomObjs.h"
#include "sync/engine/ScriptOptions.h"

class TTblData;
class TViwData;
class TFldData;
class TIdxData;
class TCtrData;

/// The container every structure uses. It owns and frees the objects filed in it.
class TObjs : public TCustomObjs {
public:
    TObjs() = default;
    ~TObjs() override;

    /// Frees every filed object, then empties the lists.
    void Clear() override;
    /// Every view's source and current definition := its Def.
    void SetSourceDefinition() override;
    /// Writes the whole content as script text into MetaData.
    void ExtractMetadata() override;
    /// Writes the whole content as script text and appends it to script.
    void ExtractMetadata(QStringList& script) override;
    /// Writes one table with the keys, checks and indexes the kind set asks for.
    void ExtractTable(QStringList& aScript, const QString& aTableName, TCmpObjSetType aTableObjs, bool aScriptHeader);
    /// Writes the connect statement of the script header.
    void ExtractScriptHeader(QStringList& aScript);

    bool MsQuotedIdent = false;
    bool MsAnsiNulls = false;
    TScriptOptions& ScriptOptions() { return fScriptOptions; }

    TTblData* FindTable(const QString& name) const;  ///< the table filed under that name, or nullptr
    TViwData* FindView(const QString& name) const;   ///< the view filed under that name, or nullptr
    TDbObj* FindDomain(const QString& name) const;
    TDbObj* FindProcedure(const QString& name) const;
    TDbObj* FindTrigger(const QString& name) const;
    /// The named column of the named table (column names match without case on MySQL), or nullptr.
    TFldData* FindTableField(const QString& tableName, const QString& fieldName) const;
    /// The index of a table by name, or nullptr (index names are unique per table).
    TIdxData* FindIndex(const QString& tableName, const QString& indexName) const;
    /// The indexes of one table, in list order.
    QList<TIdxData*> TableIndexes(const QString& tableName) const;
    /// The constraints of one table, in list order.
    QList<TCtrData*> TableConstraints(const QString& tableName) const;

    /// The key prefix under which the indexes and constraints of a table are filed.
    static QString TableKeyPrefix(const QString& tableName);

private:
    TScriptOptions fScriptOptions;
};
