#pragma once
// Stored routines (procedures and functions) of the dialects whose structures the engine reads
// with them. The MySQL reader creates none, so on the MySQL path the steps find nothing.
#include "sync/engine/DbObj.h"
#include "sync/engine/TypeDirective.h"

class TDBComparer;
class TFldData;

class TPrcData : public TDbObj {
public:
    explicit TPrcData(TCustomObjs* aObjs);
    ~TPrcData() override;
    QString ClassName() const override { return QStringLiteral("TPrcData"); }

    /// The create text of the database type (empty on MySQL).
    QString Def() const override;
    /// The same text with "ALTER " (Oracle, PostgreSQL and DB2: "CREATE OR REPLACE ").
    QString AlterDef() const override;
    /// "DROP PROCEDURE " or "DROP FUNCTION " and the name (PostgreSQL: with the schema and the
    /// parameter types).
    QString DropDef() const override;
    /// The create text with a stub body, so that what depends on the routine can exist first.
    QString EmptyDef() const;
    /// The stub body of the dialect (InterBase, SQL Server and ASE procedures, SQL Anywhere
    /// procedures, PostgreSQL PL/pgSQL routines); empty where the dialect has none.
    QString EmptyBody() const;
    /// The routine is given its stub body (an alter statement; the master's counterpart then
    /// has its body restored by the alter step), or dropped where the dialect has no stub.
    void EmptyBeforeUsedDrops(const TDbObj* used, const QString& note = QString()) override;
    /// Adds a parameter or a returned column (owned).
    void AddParam(TFldData* fld);
    void AddReturn(TFldData* fld);
    /// The parameter list of the routine's header, or only the parameter types (with their
    /// modes on PostgreSQL), as a drop or a comment names the routine.
    QString ParamList(bool typesOnly) const;

    bool fRestoreBody = false;
    QString SourceBody;
    TObjStringList Params;   ///< parameters (owned TFldData)
    TObjStringList Returns;  ///< returned columns (owned TFldData)
    QString ReturnsTable;
    bool SelectProc = false;
    int Number = 0;          ///< SQL Server procedure number
    TGrantPrivilegeSet Grant = 0;
    bool Func = false;       ///< a function, not a procedure
    QString ObjFile, LinkSymbol, Language, Volatile;
    bool ProcStrict = false, RetSetOf = false;
    QString ProcOption;
    bool ModifiesSqlData = false;
    int DynamicResultSets = 0;
    bool Deterministic = false, Exportable = false;
    QString ParameterStyle, ExternalName;

    /// Step 12: on InterBase, empties the target routines the master lacks that others call,
    /// so that the callers can be dropped first.
    static void PrepareDrop(TDBComparer* comparer);
    /// Step 38: drops the target routines the master lacks.
    static void DropProcedures(TDBComparer* comparer);
    /// Step 23: creates the master routines the target lacks (on InterBase with a stub body,
    /// restored in step 33).
    static void CreateProcedures(TDBComparer* comparer);
    /// Step 33: alters the changed routines and restores the stubbed bodies.
    static void AlterProcedures(TDBComparer* comparer);

protected:
    QString KindWord() const { return Func ? QStringLiteral("FUNCTION ") : QStringLiteral("PROCEDURE "); }
    /// The parameters and what the routine returns, to tell a changed parameter list.
    QString Signature() const;
    QString TextWith(const QString& body) const;
    /// What a function returns: its returned table or set, else the type of its first result.
    QString ReturnType() const;
    /// A PostgreSQL body in dollar quotes whose tag the body does not hold.
    static QString DollarQuoted(const QString& body);
};

/// A member routine of an Oracle object type, written inside the type.
class TMemberPrcData : public TPrcData {
public:
    explicit TMemberPrcData(TCustomObjs* aObjs) : TPrcData(aObjs) {}
    QString ClassName() const override { return QStringLiteral("TMemberPrcData"); }
    /// "   " + directive + "MEMBER " + "FUNCTION " or "PROCEDURE " + name, parameters and, for a
    /// function, " RETURN " and the type.
    QString Def() const override;

    QString TypeName;
    QString MemberParams;
    TTypeDirective ProcDirective;
};
