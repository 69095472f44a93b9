#pragma once
// A view and the view steps of the comparison run.
#include "sync/engine/DbObj.h"

class TDBComparer;
class TObjs;

/// A view of one side. Body is the select text after AS; Flds the explicit column list.
class TViwData : public TDbObj {
public:
    explicit TViwData(TCustomObjs* aObjs);
    ~TViwData() override;
    QString ClassName() const override { return QStringLiteral("TViwData"); }

    /// "CREATE[ ALGORITHM=x][ SQL SECURITY y] VIEW name[(cols)]" CR LF " AS " CR LF body.
    QString Def() const override;
    void CreateDependDef() override;
    void DoBeforeDrop() override;
    void DoAfterDrop() override;
    void DoBeforeCreate() override;
    void DoAfterCreate() override;
    /// "DROP VIEW " + quoted name; empty when excluded.
    QString DropDef() const override;

    bool ReCreate() const { return fReCreate; }
    /// Stores the flag and gives it to the counterpart.
    void SetReCreate(bool value);
    /// The explicit column list text.
    QString FldsSeq() const;
    /// CREATE VIEW of the dialects other than MySQL (Oracle object views, SQL Server options).
    QString OtherDialectDef() const;
    /// DB2: SET CURRENT SCHEMA to the view's schema when the script stands in another one.
    void SetDB2Schema();
    /// Names of the views of the same side that the body reads from.
    QStringList ReferencedViews() const;
    /// True when the body can be written into a script (no statement break outside quotes).
    bool Scriptable() const;

    TObjStringList Flds{false, false}; ///< explicit column names (objects optional, owned)
    TGrantPrivilegeSet Grant = 0;
    bool Force = false;
    QString OfType;
    QString ObjIdent;
    QStringList ObjIdentFlds;
    QString Algorithm;     ///< ALGORITHM (empty for UNDEFINED)
    QString Definer;       ///< DEFINER as read; never written
    QString SqlSecurity;   ///< SQL SECURITY (empty for DEFINER)
    bool WithEncryption = false;
    bool WithSchemaBinding = false;
    bool WithViewMetadata = false;

    // ---- steps of the comparison run ----
    static void DropViews(TObjs* mObjs, TObjs* tObjs, TCustomSQLExec* sqlExec);
    static void CreateViews(TDBComparer* comparer);
    static void AlterViews(TObjs* mObjs, TObjs* tObjs, TCustomSQLExec* sqlExec, TCmpObjSetType compareObjects);

private:
    bool fReCreate = false;
};
