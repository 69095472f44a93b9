#pragma once
// Domains and user-defined types of the dialects that have them (InterBase domains, Oracle
// object types, SQL Server alias types and XML schema collections, PostgreSQL domains and
// types). The MySQL reader creates none.
#include "sync/engine/DbObj.h"
#include "sync/engine/TypeDirective.h"
#include <memory>

class TDBComparer;
class TDmnData;
class TFldData;

/// The options of a PostgreSQL type.
class TPGTypeOptions {
public:
    explicit TPGTypeOptions(TDmnData* owner) : dmnData(owner) {}
    ~TPGTypeOptions();
    TPGTypeOptions(const TPGTypeOptions&) = delete;
    TPGTypeOptions& operator=(const TPGTypeOptions&) = delete;

    /// " AS (" and the columns of a composite type, else the present options in parentheses.
    QString Def() const;
    /// Adds a column of a composite type (owned).
    void AddFld(TFldData* fld);

    TDmnData* dmnData;
    bool PGType = false;  ///< the domain is a type (CREATE TYPE), not a domain
    QString Input, Output, Receive, Send, Analyze;
    int InternalLength = -1, ExternalLength = -1;
    bool PassedByValue = false;
    TDBFieldType Alignment = iftDouble;
    QString Storage = QStringLiteral("plain");
    QString Default, Element, Delimiter;
    TObjStringList Flds;
};

class TDmnData : public TDbObj {
public:
    explicit TDmnData(TCustomObjs* aObjs);
    ~TDmnData() override;
    QString ClassName() const override { return QStringLiteral("TDmnData"); }

    QString Def() const override;
    QString DropDef() const override;

    /// The underlying type, nullability, default and check.
    TFldData* fData() const { return m_data.get(); }
    /// The underlying type; on InterBase with its BLOB sub-type and segment size and its
    /// character set.
    QString DataTypeDef() const;
    /// The column text of the underlying type: type, default, NOT NULL, check (InterBase: and
    /// the collation).
    QString ColumnDef() const;
    /// Adds an attribute of an Oracle object type (owned), a member routine (owned), or an
    /// attribute added later with ALTER TYPE (owned).
    void AddObjFld(TFldData* fld);
    void AddMemberPrc(TDbObj* prc);
    void AddAttribute(TFldData* fld);

    QString SysDataType;
    TOracleDataType OracleType = odUnknown;
    int OracleVArray = 0;
    TObjStringList OracleObjFlds, MemberPrcs, Attribute;
    bool AttrCascade = false;
    QString TimeStamp, OID, UnderType;
    TTypeDirective TypeDirective;
    TPGTypeOptions PGOptions{this};
    bool MSSQLType = false;  ///< SQL Server 2005 form (CREATE TYPE ... FROM)

    /// Step 9: "Create Domains..." (SQL Server "Create User datatypes...", Oracle "Create types...").
    static void CreateDomains(TDBComparer* comparer);
    /// Step 19: InterBase and PostgreSQL, the changed domains altered property by property.
    static void AlterDomains(TDBComparer* comparer);
    /// PostgreSQL: a changed default, nullability or check of a domain (ALTER DOMAIN); a
    /// changed type is reported, not scripted.
    static void AlterPostgreSQLDomains(TDBComparer* comparer);
    /// Step 24: "Drop domains..." ("Drop user datatypes...", "Drop types...").
    static void DropDomains(TDBComparer* comparer);

private:
    std::unique_ptr<TFldData> m_data;
};
