#pragma once
// A column of a table.
#include "sync/engine/DbObj.h"
#include <QList>
#include <QSet>
#include <QStringList>
#include <algorithm>
#include <memory>

class TDBComparer;
class TIBServerOptions;
class TTblData;

/// One array dimension (other dialects).
struct TDbArrayBound {
    int LowerBound = 0;
    int UpperBound = 0;
};

/// The fields of a column that only the other dialects set (InterBase, SQL Server, DB2, Oracle,
/// PostgreSQL...): a block of their own, allocated with the first one set, since a MySQL column
/// leaves them all at their defaults.
struct TFldDialectFields : TDbObjDialectFields {
    TSharedText DomainName;
    TSharedText DomainSchema;
    TSharedText BlobSubTypeIdent;
    TSharedText RuleName;
    TSharedText XmlBody;
    TSharedText KeyName;
    TSharedText JavaLangType;
    QList<TDbArrayBound> ArrayBounds;
    TDBFieldType NumericFieldType = iftUnknown;
    TParamInOutType InOut = ioUnknown;
    int FieldLength = 0;
    int FldType = 0;
    int DBPosition = 0;
    int CharSetID = 0;
    int CollationID = 0;
    int BlobSubType = 0;
    int BlobSegSize = 0;
    int FncParameter = 0;
    int IdentitySeed = 0;
    int IdentityIncrement = 0;
    int Logged = -1;
    int Compact = -1;
    QChar Generated = QLatin1Char('D');
    bool TypeOf = false;
    bool FncByValue = false;
    bool FncByDescriptor = false;
    bool Identity = false;
    bool NotForReplication = false;
    bool RowGuidCol = false;
    bool RefToType = false;
    bool WithTimeZone = false;
    bool WithLocalTimeZone = false;
    bool ForBitData = false;
    bool JavaLang = false;
};

/// The MySQL fields few columns have: a block of their own, allocated with the first one set.
struct TFldRareFields {
    TSharedText CheckDef;
    TSharedText GeneratedAs;
    TSharedText OnUpdate;
    TSharedText RowPeriod;
    TSharedText NativeTypeName;
    TSharedTextList EnumValues;
};

/// A column: data type, attributes, default and comment; writes its definition text.
///
/// What the MySQL reader fills: FieldType (or NativeTypeName for a type without an entry of
/// its own), CharLength, Precision, Scale, Nullable, Unsigned, ZeroFill, Binary, AutoInc,
/// CharSet, Collation, EnumValues (each single-quoted), DefValue, OnUpdate, GeneratedAs with
/// Persisted, Invisible, CheckDef, Description (the COMMENT text, unquoted) and OwnName/OwnObj.
/// DefValue holds the default as written in the DDL: a quoted string literal (either quote
/// doubling or backslash escapes), or a number, keyword, function call, bit/hex literal or a
/// parenthesised expression; a NULL default is stored empty. An ON UPDATE clause goes into
/// OnUpdate (the reader may instead append " ON UPDATE " + expression to DefValue).
class TFldData : public TDbObj {
public:
    explicit TFldData(TCustomObjs* aObjs);
    ~TFldData() override;
    QString ClassName() const override { return QStringLiteral("TFldData"); }

    QString GetCaption() const override { return ObjName(); }
    /// The quoted column name, a blank and TypeDef.
    QString Def() const override;
    void DoBeforeDrop() override;
    void DoAfterDrop() override;
    void DoBeforeCreate() override;
    /// "ALTER TABLE " + table + " ADD " + Def (empty when excluded).
    QString CreateDef() const override;
    /// "ALTER TABLE " + table + " DROP " + column (" DROP COLUMN " where the dialect needs it).
    QString DropDef() const override;
    /// The owning table's name as the column's statements write it: with its schema on the
    /// dialects that have schemas.
    QString TableRef() const;
    /// Before a type change of this target column on a server that refuses it under them:
    /// PostgreSQL drops the views that read the table, InterBase and Firebird the primary,
    /// unique and foreign keys holding the column and the foreign keys that reference it.
    /// The later steps make them again from the master.
    void DropDependantsForTypeChange();
    QString DescriptionDef() const override;

    /// The type-and-attributes text of the database type.
    QString TypeDef() const;
    /// The MySQL type-and-attributes text; withAutoInc False leaves out AUTO_INCREMENT.
    QString TypeDefMySQL(bool withAutoInc = true, bool withComment = true) const;
    /// Engine-neutral type text.
    QString FieldTypeDef() const;
    /// The type text of a dialect other than MySQL, as its CREATE TABLE takes it: the type (a
    /// domain, an Oracle REF, an ASE Java class, an XML schema collection of SQL Server) with
    /// its length, array dimensions and DB2 large-object options, or the computed column in the
    /// dialect's own form (InterBase COMPUTED BY, SQL Server and ASE AS, PostgreSQL, Oracle and
    /// DB2 GENERATED ALWAYS AS, SQL Anywhere COMPUTE).
    QString DialectTypeDef() const;
    /// The data type alone (no domain, parameter or computed form), with its array dimensions.
    QString PlainTypeDef() const;
    /// The array dimensions: InterBase " [lower:upper, ...]", PostgreSQL "[n]" per dimension.
    QString ArrayDef() const;
    /// The identity clause of the column's dialect (with a blank in front), empty for none:
    /// SQL Server " IDENTITY(seed, increment)", ASE and SQL Anywhere " IDENTITY", PostgreSQL,
    /// Oracle and DB2 " GENERATED ALWAYS|BY DEFAULT AS IDENTITY (START WITH .. INCREMENT BY ..)",
    /// Firebird 3 " GENERATED BY DEFAULT AS IDENTITY (START WITH ..)".
    QString IdentityDef() const;
    /// The name a dialect gives a type: the engine's name, or the dialect's own where it differs.
    static QString DialectTypeName(TDBFieldType type, TDatabaseType databaseType);
    /// The stored default (a double-quoted default comes back single-quoted).
    QString DefValue() const;
    void SetDefValue(const QString& value) { FDefValue = value; }
    /// True when the body (computed expression) is set.
    bool Computed() const { return !Body().isEmpty(); }
    /// True for the character types.
    bool IsCharType() const;
    /// True for the MySQL types whose values carry a character set (strings, text, ENUM, SET).
    bool HasMySQLCharSet() const;
    /// The owning table as a table object, or nullptr.
    TTblData* OwnTable() const;
    /// True when the column can be written as MySQL DDL (its type is known).
    bool Scriptable() const;
    /// Copies the column's description of another column.
    void Assign(const TFldData* other);
    /// Copies only the data-type fields.
    void AssignDataType(const TFldData* other);
    /// True when the array dimensions differ.
    bool ArrayBoundsDiff(const TFldData* other) const;

    // ---- MySQL fields (held inline; the small ones first, to fill the room the base leaves) ----
    TDBFieldType FieldType = iftUnknown;
    bool Nullable : 1 = true;
    bool Unsigned : 1 = false;
    bool ZeroFill : 1 = false;
    bool Binary : 1 = false;
    bool AutoInc : 1 = false;
    bool Exists : 1 = false;
    bool Compare : 1 = false;
    bool Persisted : 1 = false;    ///< generated column is STORED (PERSISTENT); else VIRTUAL
    bool Invisible : 1 = false;    ///< INVISIBLE column (MySQL)
    bool LengthStated : 1 = false; ///< a character or binary length was written, even (0) (MySQL)
    bool Compressed : 1 = false;   ///< COMPRESSED column (MariaDB)
    bool WithoutVersioning : 1 = false; ///< WITHOUT SYSTEM VERSIONING column of a versioned table (MariaDB)
    int CharLength = 0;      ///< length of character and binary types; -1 = MAX
    TSharedText FDefValue;
    TSharedText OwnName;         ///< name of the owning table
    TSharedText CharSet;
    TSharedText Collation;
    TDbObj* OwnObj = nullptr; ///< the owning table
    int Precision = 0;
    int Scale = 0;
    int Position = 0;
    int PositionTarget = -1;

    // ---- MySQL fields few columns have (held in a block allocated with the first one set) ----
    /// Column CHECK clause, with its parentheses.
    const TSharedText& CheckDef() const { return Rare().CheckDef; }
    void SetCheckDef(const QString& value) { SetRare(&TFldRareFields::CheckDef, value); }
    /// Generation expression of a generated column (without the outer parentheses).
    const TSharedText& GeneratedAs() const { return Rare().GeneratedAs; }
    void SetGeneratedAs(const QString& value) { SetRare(&TFldRareFields::GeneratedAs, value); }
    /// ON UPDATE expression (MySQL).
    const TSharedText& OnUpdate() const { return Rare().OnUpdate; }
    void SetOnUpdate(const QString& value) { SetRare(&TFldRareFields::OnUpdate, value); }
    /// "START" or "END" for a GENERATED ALWAYS AS ROW START/END column (MariaDB).
    const TSharedText& RowPeriod() const { return Rare().RowPeriod; }
    void SetRowPeriod(const QString& value) { SetRare(&TFldRareFields::RowPeriod, value); }
    /// ENUM and SET values, each single-quoted.
    const TSharedTextList& EnumValues() const { return Rare().EnumValues; }
    TSharedTextList& EditEnumValues() { return EditRare().EnumValues; }
    /// Type name as read, for a type without its own FieldType entry.
    const TSharedText& NativeTypeName() const { return Rare().NativeTypeName; }
    void SetNativeTypeName(const QString& value) { SetRare(&TFldRareFields::NativeTypeName, value); }

    /// The fields of the other dialects (defaults when none was set).
    const TFldDialectFields& FldDialect() const { return DialectAs<TFldDialectFields>(); }
    /// The fields of the other dialects, for setting them (allocated with the first one).
    TFldDialectFields& EditFldDialect() { return EditDialectAs<TFldDialectFields>(); }

    /// The type name table indexed by FieldType.
    static QString FieldTypeName(TDBFieldType type);

    /// Moves and changes the columns of matched tables (called by AlterTables).
    static void AlterFields(TDBComparer* comparer);
    /// The statements that give the target column tf of another dialect the master column
    /// mf's type, default and nullability (none when they agree).
    static QStringList AlterColumnTexts(const TFldData* mf, const TFldData* tf, TDatabaseType type);
    /// AlterFields for the dialects other than MySQL.
    static void AlterOtherDialectFields(TDBComparer* comparer);

    /// How an InterBase or Firebird column can take another column's type in place: the
    /// server keeps every value (safe), takes the change but may lose or round values (lossy),
    /// or refuses it (and why).
    enum TIBTypeChange { ibtSame, ibtSafe, ibtLossy, ibtNotSupported, ibtBlob, ibtArray, ibtTruncation };
    static TIBTypeChange InterBaseTypeChange(const TFldData* from, const TFldData* to, int sqlDialect);
    /// One statement or comment of a column change, with the warning line its statement gets.
    struct TAlterStep {
        QString Text;
        bool Comment = false;
        QString Warning;
    };
    /// The statements that give the InterBase target column tf the master column mf's type,
    /// default and nullability on the target's server version: ALTER COLUMN where the server
    /// has it, its system tables (and a temporary domain or column) where it has not, and a
    /// comment for a change it cannot make without losing values.
    static QList<TAlterStep> InterBaseAlterSteps(const TFldData* mf, const TFldData* tf, const TIBServerOptions& options);
    /// True when SQL Server's ALTER COLUMN converts a column of from's type to to's (its
    /// documented conversion chart, and the text, image and row-version rules of ALTER COLUMN).
    static bool MSSQLConversionAllowed(const TFldData* from, const TFldData* to);
    /// InterBase 4 and 5: "UPDATE RDB$FIELDS SET ..." giving a field the type of f (type code,
    /// length, scale, sub-type), without its WHERE; empty for a type the update cannot state.
    static QString InterBaseSystemTypeUpdate(const TFldData* f, int sqlDialect);
    /// The column that states this one's type: its domain's for a domain-typed column whose
    /// domain is in the structure, else itself.
    const TFldData* TypeSource() const;
    /// The target columns that AlterFields will modify (moved, renamed or changed).
    static QSet<const TFldData*> PlannedChanges(TTblData* masterTable, TTblData* targetTable);

protected:
    QString OwnerNameForStatement() const override { return OwnName; }
    std::unique_ptr<TDbObjDialectFields> NewDialectFields() const override;

private:
    const TFldRareFields& Rare() const { return fRare ? *fRare : BlockDefaults<TFldRareFields>(); }
    TFldRareFields& EditRare()
    {
        if (!fRare)
            fRare = std::make_unique<TFldRareFields>();
        return *fRare;
    }
    void SetRare(TSharedText TFldRareFields::*field, const QString& value)
    {
        if (fRare || !value.isEmpty())
            EditRare().*field = value;
    }

    std::unique_ptr<TFldRareFields> fRare;
};
