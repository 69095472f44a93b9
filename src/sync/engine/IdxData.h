#pragma once
// An index of a table and the index steps of the comparison run.
#include "sync/engine/DbObj.h"
#include "sync/engine/IndexOptions.h"
#include "sync/engine/TableSpace.h"

class TDBComparer;
class TFldData;

/// The fields of an index that only the other dialects set: a block of their own, allocated with
/// the first one set (a MySQL index leaves them all at their defaults).
struct TIdxDialectFields : TDbObjDialectFields {
    TSharedText FileGroup;
    TSharedText IndexType, Parameters, ClusterName;
    TSharedText TableSpace;
    TObjStringList IncludeCols{false, true}; ///< included columns (owned TFldData)
    TIndexOptions XmlIndexOptions;
    TIndexOptions IndexOptions;
    TTableSpace TblSpace;
    int FillFactor = 0;
    bool Clustered = false;
    bool Xml = false;
    bool NoLogging = false;
    bool Compress = false;
    bool NoCompress = false;
    bool AllowReverseScans = false;
    int SegmentCount = 0;
    TSharedText UsingIndex;
};

/// One part of an index key: a column (or a parenthesised expression) with its prefix length
/// and direction. A small record held inside the index's list.
struct TKeyPart {
    TSharedText Name;
    int PrefixLength = 0;         ///< prefix length (0 = the whole column)
    bool Descending = false;      ///< DESC
    bool WithoutOverlaps = false; ///< a period: "p WITHOUT OVERLAPS" (MariaDB)
};

/// The key parts of an index, in key order. Names compare with case.
class TKeyPartList {
public:
    int Count() const { return int(fParts.size()); }  ///< number of parts
    bool IsEmpty() const { return fParts.isEmpty(); } ///< no part
    const QString& Strings(int i) const { return fParts[i].Name.str(); } ///< the column name at i
    const TKeyPart& Part(int i) const { return fParts[i]; }
    TKeyPart& Part(int i) { return fParts[i]; }
    /// Appends a part; returns it in place.
    TKeyPart& Add(const QString& name, int prefixLength = 0, bool descending = false);
    /// Position of the first part on the column, -1 when absent.
    int IndexOf(const QString& name) const;
    /// The column names in key order.
    QStringList Keys() const;
    void Clear() { fParts.clear(); }

private:
    TCompactList<TKeyPart> fParts;
};

/// A plain (non-constraint) key of a table, with its key parts.
/// On MySQL an index is filed and matched under its table and name (names are unique per table).
class TIdxData : public TDbObj {
public:
    explicit TIdxData(TCustomObjs* aObjs);
    ~TIdxData() override;
    QString ClassName() const override { return QStringLiteral("TIdxData"); }

    /// "CREATE [UNIQUE |FULLTEXT |SPATIAL ]INDEX name ON table(parts)".
    QString Def() const override;
    void DoBeforeDrop() override;
    /// "DROP INDEX name ON table".
    QString DropDef() const override;
    QString ObjKeyDef() const override;

    /// The key-part list text.
    QString FieldsSeq() const;
    /// The key-part column names in order.
    QStringList FieldNames() const;
    /// Appends a key part for a column with an optional prefix length; returns it in place.
    TKeyPart& AddKeyPart(const QString& columnName, int prefixLength = 0, bool descending = false);
    /// The clause used inside CREATE TABLE and ALTER TABLE ... ADD (without "ADD ").
    QString KeyClause() const;
    /// CREATE INDEX of the dialects other than MySQL, with their clauses.
    QString OtherDialectDef() const;
    /// The indexed table as the dialect names it (with its schema or owner).
    QString TableFullName() const;
    /// Removes the key parts (and frees the included columns of other dialects).
    void ClearFlds();
    TTableSpace& TblSpace() { return EditIdxDialect().TblSpace; }
    /// The fields of the other dialects (defaults when none was set).
    const TIdxDialectFields& IdxDialect() const { return DialectAs<TIdxDialectFields>(); }
    /// The fields of the other dialects, for setting them (allocated with the first one).
    TIdxDialectFields& EditIdxDialect() { return EditDialectAs<TIdxDialectFields>(); }

    // The small fields first: they fill the room the base leaves.
    bool Unique : 1 = false;
    bool Desc : 1 = false;
    bool Active : 1 = true;
    bool Primary : 1 = false;
    bool FullText : 1 = false;
    bool Spatial : 1 = false;
    bool Ignored : 1 = false;   ///< MariaDB IGNORED / MySQL INVISIBLE index
    bool ReCreated : 1 = false; ///< set when this run already dropped and created the index again
    TSharedText TblName;        ///< name of the indexed table
    TKeyPartList Flds;          ///< key parts
    TSharedText IndexUsing;     ///< MySQL USING BTREE / HASH / RTREE (empty when not stated)
    int KeyBlockSize = 0;       ///< KEY_BLOCK_SIZE (0 when not stated)
    int Position = 0;           ///< order of appearance in the script read (keys of a table in their order)

    // ---- steps of the comparison run ----
    static void DropIndexes(TDBComparer* comparer);
    static void CreateIndexes(TDBComparer* comparer);
    /// Creates, before the tables are altered, the new or changed master indexes that a kept
    /// target foreign key has no index for (the server rebuilds such a table only with one);
    /// a changed one's target index is dropped right before.
    static void CreateForeignKeyIndexes(TDBComparer* comparer);
    /// Indexes of one table in the order they were read.
    static QList<TIdxData*> InReadOrder(QList<TIdxData*> indexes);
    static void AlterIndexes(TDBComparer* comparer);

protected:
    std::unique_ptr<TDbObjDialectFields> NewDialectFields() const override;

private:
};
