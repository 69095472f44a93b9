#pragma once
// A table: its columns, MySQL options and DDL, and the table steps of the comparison run.
#include "sync/engine/DbObj.h"
#include "sync/engine/MySQLTableOptions.h"
#include "sync/engine/TableSpace.h"

class TDBComparer;
class TFldData;

/// The fields of a table that only the other dialects set: a block of their own, allocated with
/// the first one set (a MySQL table leaves them all at their defaults).
struct TTblDialectFields : TDbObjDialectFields {
    TSharedText ExternalFile;
    bool GlobalTemporary = false;
    bool LocalTemporary = false;
    TTblOnCommit TblOnCommit = tocUnknown;
    TSharedText FileGroup, OfType, AsSelect, NestedTable, NestedTableExpr, StoreAs, Storage,
        ClusterName, ClusterFlds, Lob;
    bool NoLogging = false;
    bool Compress = false;
    TSharedText TableSpace, Partition1, Partition2;
    bool VolatileCardinality = false;
    bool WithOids = false;
    TTableSpace TblSpace;
};

/// A table of one side. Owns its columns (Flds, in definition order; names match without regard
/// to letter case on MySQL) and its MySQL options. The COMMENT is the inherited Description.
class TTblData : public TDbObj {
public:
    explicit TTblData(TCustomObjs* aObjs);
    ~TTblData() override;
    QString ClassName() const override { return QStringLiteral("TTblData"); }

    bool GetObjCreated() const override { return fObjCreated; }
    QString Def() const override { return CreateDef(); }
    void CreateDependDef() override;
    void DoBeforeDrop() override;
    void DoBeforeCreate() override;
    void DoAfterCreate() override;
    /// The CREATE TABLE statement text.
    QString CreateDef() const override;
    /// "DROP TABLE " + quoted name.
    QString DropDef() const override;
    /// CREATE TABLE of the other dialects: GLOBAL TEMPORARY, InterBase EXTERNAL FILE, a typed
    /// table (OF type), a table made from a query (AS select), the columns and the primary and
    /// unique keys, PostgreSQL WITH OIDS, ON COMMIT, and Oracle's storage lines (CLUSTER, or
    /// TABLESPACE, the physical attributes, STORAGE, NOLOGGING and COMPRESS; LOB (columns)
    /// STORE AS segment; NESTED TABLE column STORE AS table; PARTITION BY RANGE (columns)
    /// with its partitions). Empty when a stated text is not safe to write.
    QString OtherDialectCreateDef() const;
    /// False for a table made from a query (Oracle, PostgreSQL, DB2): its keys are added after it.
    bool KeysInCreate() const;
    QString DescriptionDef() const override;

    /// Appends a column (the table takes ownership, sets its owner) and returns it.
    TFldData* AddField(TFldData* fld);
    /// The column named so (without regard to case on MySQL), or nullptr.
    TFldData* FindField(const QString& name) const;
    /// Position of the named column, -1 when absent.
    int IndexOfField(const QString& name) const;
    /// The column at i.
    TFldData* Field(int i) const;
    /// Number of columns.
    int FieldCount() const { return Flds.Count(); }

    bool SkipComputedDef() const { return fSkipComputedDef; }
    void SetSkipComputedDef(bool value) { fSkipComputedDef = value; }
    bool UpdateFieldPosition() const { return fUpdFldPos; }
    /// Sets the flag; the counterpart's flag becomes True.
    void SetUpdateFieldPosition(bool value);
    TTableSpace& TblSpace() { return EditTblDialect().TblSpace; }
    /// The fields only other dialects set (all at their defaults until one is set).
    const TTblDialectFields& TblDialect() const { return DialectAs<TTblDialectFields>(); }
    TTblDialectFields& EditTblDialect() { return EditDialectAs<TTblDialectFields>(); }
    TMySQLTableOptions& MySQLOptions() { return fMySQLOptions; }
    const TMySQLTableOptions& MySQLOptions() const { return fMySQLOptions; }
    /// The target's columns the master lacks, each after every such column that reads it.
    static QList<TFldData*> ColumnsInDropOrder(TTblData* target, const TTblData* master);
    /// True for a MariaDB sequence (a table with SEQUENCE=1).
    bool IsSequence() const { return fMySQLOptions.Sequence == QLatin1String("1"); }

    bool HasIdentity() const;
    bool HasComputedColumns() const;
    void CreateComputedFields();
    /// Marks every view among the table's dependants for re-creation.
    void SetViewsReCreateFlag();
    /// The MySQL table options text (each option on a line of its own).
    QString MySQLOptionsDef() const;

    TObjStringList Flds{false, true}; ///< the columns (owned TFldData)
    bool Exists = false;
    bool Compare = false;
    int Line = 0;
    TGrantPrivilegeSet Grant = 0;
    bool Temporary = false;
    /// Set when the table's CREATE TABLE could not be written (nothing that needs it is scripted).
    bool ScriptFailed = false;

    /// True when the run changes the master table's default character set or collation on
    /// the target (its character columns are then modified too, so that they follow).
    static bool CharsetChanges(const TTblData* mt, const TTblData* tt);

    // ---- steps of the comparison run ----
    static void CompareTables(TDBComparer* comparer);
    static void CreateTables(TDBComparer* comparer);
    static void AddTableFields(TDBComparer* comparer);
    static void AlterTables(TDBComparer* comparer);
    static void DropTableFieldsAndTables(TDBComparer* comparer);
    /// Step 41 (InterBase with its field-position option): every column of a table whose
    /// order changed is put at its place in the master (ALTER COLUMN ... POSITION, or
    /// RDB$FIELD_POSITION on InterBase 4 and 5); SQL Server with its column-position option:
    /// RebuildMSSQLTable.
    static void UpdateFieldPositions(TDBComparer* comparer);
    /// SQL Server (with its column-position option): True when the target's column order, as
    /// the script leaves it, differs from the master's.
    static bool MSSQLOrderDiffers(const TTblData* masterTable, const TTblData* targetTable);
    /// SQL Server: the table is rebuilt in the master's column order through a copy named
    /// "dbc$" + name, which replaces it only when it holds every row; the foreign keys that
    /// reference it are dropped before and made again after, with its keys, indexes and triggers.
    static void RebuildMSSQLTable(TDBComparer* comparer, TTblData* masterTable, TTblData* targetTable);
    /// Early in the run: partitioning and system versioning the target has and the master has
    /// not (or has otherwise) are taken away, before keys and columns change.
    static void RemovePartitioningAndVersioning(TDBComparer* comparer);
    /// Late in the run, after keys and columns: the master's system versioning and
    /// partitioning are given to the target.
    static void AddVersioningAndPartitioning(TDBComparer* comparer);
    /// "PERIOD FOR name (start, end)" of an application-time period, empty without one.
    QString AppPeriodDef() const;
    /// True when the table's system versioning names its row start and row end columns.
    bool HasRowPeriodColumns() const;

protected:
    std::unique_ptr<TDbObjDialectFields> NewDialectFields() const override;

private:
    bool fSkipComputedDef = false;
    bool fUpdFldPos = false;
    TMySQLTableOptions fMySQLOptions;
};
