#pragma once
// A table constraint and the constraint steps of the comparison run.
#include "sync/engine/DbObj.h"
#include "sync/engine/IndexOptions.h"
#include "sync/engine/TableSpace.h"

class TDBComparer;

/// The words of a foreign key's ON UPDATE / ON DELETE action; empty for none.
QString ForeignKeyActionText(TUDAction a);

/// The fields of a constraint that only the other dialects set: a block of their own, allocated
/// with the first one set (a MySQL constraint leaves them all at their defaults).
struct TCtrDialectFields : TDbObjDialectFields {
    TSharedText RefSchema; ///< the referenced table's schema
    TSharedText RefUser;
    TSharedText FkRoleName;
    TSharedText FileGroup;
    TIndexOptions IndexOptions;
    TTableSpace TblSpace;
    int FillFactor = 0;
    bool CheckOnCommit = false;
    bool Clustered = false;
    bool WithCheck = false;
    bool WithNoCheck = false;
    bool NotForReplication = false;
    bool DeferrableInitiallyDeferred = false;
};

/// A primary key, unique key, foreign key, check, key, default, not-null or references
/// constraint of a table. Flds and RefFlds hold column names (objects optional, owned).
/// A check constraint's Body is its expression with its parentheses. On MySQL a constraint is
/// filed and matched under its table and its name, or, unnamed, its table and its definition.
class TCtrData : public TDbObj {
public:
    explicit TCtrData(TCustomObjs* aObjs);
    ~TCtrData() override;
    QString ClassName() const override { return QStringLiteral("TCtrData"); }

    QString GetCaption() const override;
    /// "ALTER TABLE " + table + " ADD " + ConstraintDef(False).
    QString Def() const override;
    void DoBeforeDrop() override;
    void DoBeforeCreate() override;
    QString DropDef() const override;
    QString ObjKeyDef() const override;

    /// The constraint clause.
    QString ConstraintDef(bool forField) const;
    /// The texts of the dialects other than MySQL: the clause, the ADD statement (an Oracle
    /// not-null constraint: MODIFY) and the drop, and the table and referenced table with
    /// their schema or owner.
    QString OtherDialectConstraintDef(bool forField) const;
    QString OtherDialectDef() const;
    QString OtherDialectDropDef() const;
    QString OtherDialectTable() const;
    QString OtherDialectRefTable() const;
    /// A name the server generated (PostgreSQL and DB2 rules) moves to SysName, so that the
    /// constraint is matched by its text; True when it did.
    bool CheckSysName();
    /// The same for the SQL Server rule (PK__, UQ__, FK__ or DF__ and a hexadecimal tail).
    bool MSSQLCheckSysName();
    /// ASE generates its names by the SQL Server rule.
    bool ASECheckSysName();
    /// The quoted column names joined by ", ".
    QString FieldsSeq() const;
    /// The quoted referenced column names joined by ", ".
    QString RefFldsSeq() const;
    /// True when the constraint can be written as MySQL DDL; otherwise why not in reason.
    bool Scriptable(QString* reason = nullptr) const;

    TConstraintType ctType() const { return fCtType; }
    /// Stores the kind and sets ObjType.
    void SetctType(TConstraintType value);
    const QString& TblName() const { return fTblName; }
    void SetTblName(const QString& value);
    const QString& RefTblName() const { return fRefTblName; }
    void SetRefTblName(const QString& value);
    const QString& RefSchema() const { return CtrDialect().RefSchema; }
    void SetRefSchema(const QString& value);
    TTableSpace& TblSpace() { return EditCtrDialect().TblSpace; }
    /// The fields of the other dialects (defaults when none was set).
    const TCtrDialectFields& CtrDialect() const { return DialectAs<TCtrDialectFields>(); }
    /// The fields of the other dialects, for setting them (allocated with the first one).
    TCtrDialectFields& EditCtrDialect() { return EditDialectAs<TCtrDialectFields>(); }

    // The small fields first: they fill the room the base leaves.
    TMatchAction Match = maSimple;
    TUDAction OnUpdate = udaNoAction;
    TUDAction OnDelete = udaNoAction;
    bool UsingDescIndex = false;
    /// NO ACTION was written for the rule (MySQL prints it then, and leaves it out otherwise).
    bool NoActionStatedOnUpdate = false;
    bool NoActionStatedOnDelete = false;
private:
    TConstraintType fCtType = ctFKey;
public:
    int KeyBlockSize = 0; ///< KEY_BLOCK_SIZE (0 when not stated)
    TObjStringList Flds{false, true};    ///< the constraint's columns
    TObjStringList RefFlds{false, true}; ///< the referenced columns
    TSharedText UsingIndex;   ///< MySQL: the name given to a unique key
    /// MySQL primary and unique keys: what follows each column in the key-part list ("(10)",
    /// " DESC", " WITHOUT OVERLAPS"), in the order of Flds, and the key's own options.
    TSharedTextList KeyPartSuffixes;
    TSharedText IndexUsing;   ///< USING BTREE / HASH (empty when not stated)
    /// The key's options as written after its key-part list (" USING HASH KEY_BLOCK_SIZE=8").
    QString KeyOptionsText() const;

    // ---- steps of the comparison run ----
    static void DropChangedConstraints(TDBComparer* comparer);
    static void CreateConstraints(TDBComparer* comparer, TConstraintSetType kinds);

protected:
    std::unique_ptr<TDbObjDialectFields> NewDialectFields() const override;

private:
    TSharedText fTblName;
    TSharedText fRefTblName;
};
