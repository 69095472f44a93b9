#pragma once
// The base of every schema object the comparison engine holds.
#include "sync/engine/DependObj.h"
#include "sync/engine/EngineTypes.h"
#include "sync/engine/ObjStringList.h"
#include "sync/engine/SharedText.h"
#include <QString>
#include <memory>

class TCustomObjs;
class TCustomSQLExec;

/// The fields most objects leave at their defaults: those only the other dialects set (the schema
/// among them), and the definitions the comparison keeps for views, routines and triggers. A
/// block of their own, allocated with the first one set (a MySQL table or column leaves them all
/// at their defaults).
struct TDbObjDialectFields {
    virtual ~TDbObjDialectFields() = default;
    TSharedText SourceDefinition;  ///< the definition as read (views, routines, triggers)
    TSharedText CurrentDefinition; ///< the definition as the script stands (views, routines, triggers)
    TSharedText Schema;            ///< the schema (other dialects)
    TSharedText SysName;        ///< server-generated name of an unnamed object
    TSharedText Text;           ///< reader's free text
    TSharedText OwnUser;        ///< owner user
    TSharedText SchemaPath;     ///< schema search path
    int ObjID = 0;              ///< server object number
    bool MsQuotedIdent = false;
    bool MsAnsiNulls = false;
};

/// The one block of \a T at its defaults: what a block allocated on first use reads as until then.
template <class T> const T& BlockDefaults()
{
    static const T defaults;
    return defaults;
}

/// A schema object: name, definitions, counterpart on the other side, created state as the
/// script stands, dependency links, and the operations through which it writes its own DDL.
class TDbObj {
public:
    explicit TDbObj(TCustomObjs* aObjs);
    virtual ~TDbObj();
    TDbObj(const TDbObj&) = delete;
    TDbObj& operator=(const TDbObj&) = delete;

    /// The class name as messages and drop comments give it.
    virtual QString ClassName() const { return QStringLiteral("TDbObj"); }

    // ---- virtual operations, in slot order ----
    virtual bool GetObjCreated() const;          ///< True when the object exists on the target as the script stands
    virtual void SetObjCreated(bool value);      ///< sets the flag here and on the counterpart
    virtual QString GetCaption() const;          ///< display name
    virtual int GetImageIndex() const { return fImageIndex; }
    virtual QString Def() const { return QString(); } ///< the complete definition (DDL)
    virtual QString CompareDef() const { return Def(); } ///< the text compared between the sides
    virtual void CreateDependDef();              ///< creates the object, after what it uses
    virtual void DropDependDef();                ///< drops the object, after what uses it
    virtual void DoBeforeDrop();                 ///< drops or empties the dependants
    virtual void DoAfterDrop();                  ///< ObjCreated := False
    virtual void DoBeforeCreate();               ///< creates what the object uses
    virtual void DoAfterCreate();                ///< ObjCreated := True
    virtual QString CreateDef() const;           ///< empty when CompExclude, else Def
    virtual QString DropDef() const;             ///< a comment line and a drop statement
    virtual QString AlterDef() const;            ///< "/* Alter <...> */"
    virtual QString SourceDef() const;           ///< the source definition, else Def
    virtual QString GenComment(const QString& aComment) const; ///< a comment in the dialect's form
    virtual QString QuoteIdent(const QString& ident) const;   ///< an identifier quoted for the dialect
    virtual QString DescriptionDef() const;      ///< the statement that sets the description
    virtual QString ObjKeyDef() const;           ///< the key under which the object is filed and matched
    /// Called when \a used is about to be dropped and this object (a routine or trigger of
    /// another dialect) uses it: empties the body, after the comment \a note when one is given,
    /// or drops the object where the dialect has no empty form. Nothing for the other kinds.
    virtual void EmptyBeforeUsedDrops(const TDbObj* used, const QString& note = QString())
    {
        Q_UNUSED(used);
        Q_UNUSED(note);
    }

    // ---- properties ----
    const QString& ObjName() const { return fObjName; }
    void SetObjName(const QString& value);
    const QString& Schema() const { return Dialect().Schema; }
    void SetSchema(const QString& value);
    const QString& Body() const { return fBody; }
    void SetBody(const QString& value) { fBody = value; }
    const QString& Description() const { return fDescription; }
    void SetDescription(const QString& value) { fDescription = value; }
    const QString& SourceDefinition() const { return Dialect().SourceDefinition; }
    void SetSourceDefinition(const QString& value)
    {
        if (fDialect || !value.isEmpty())
            EditDialect().SourceDefinition = value;
    }
    const QString& CurrentDefinition() const { return Dialect().CurrentDefinition; }
    void SetCurrentDefinition(const QString& value)
    {
        if (fDialect || !value.isEmpty())
            EditDialect().CurrentDefinition = value;
    }
    int ImageIndex() const { return GetImageIndex(); }
    void SetImageIndex(int value) { fImageIndex = qint16(value); }
    TDbObject ObjType() const { return fObjType; }
    void SetObjType(TDbObject value) { fObjType = value; }
    TDbObj* RefObj() const { return fRefObj; }
    void SetRefObj(TDbObj* value) { fRefObj = value; }
    TCustomObjs* Objs() const { return fObjs; }
    void SetObjs(TCustomObjs* value) { fObjs = value; }
    TDependList& UseIn() { return fUseIn; }   ///< links to the objects that use this one
    TDependList& UseOf() { return fUseOf; }   ///< links to the objects this one uses
    const TDependList& UseIn() const { return fUseIn; }
    const TDependList& UseOf() const { return fUseOf; }
    bool ObjCreated() const { return GetObjCreated(); }
    QString Caption() const { return GetCaption(); }
    QString ShortObjName() const;  ///< the name without the structure's db_prefix
    QString RefObjName() const;    ///< the linked container's prefix and the short name
    QString ObjFullName() const;   ///< the quoted (qualified) name
    TDatabaseType DatabaseType() const;   ///< the container's type, dbAbstract without one
    TCmpObjSetType CompareObjects() const; ///< the container's set, all kinds without one
    TCustomSQLExec* SQLExec() const;      ///< the container's statement list
    TUpdateDescriptionType UpdateDescriptionMode() const; ///< udDescribe on MySQL
    QString db_prefix() const;            ///< the structure's name prefix

    /// True when an active UseIn link points to another object that is created.
    bool UseInActive() const;
    /// True when an active UseOf link points to another object that is not created.
    bool UseOfActive() const;

    /// Reports an error about this object through its container (message list and error
    /// event of the run); no statement is produced for what cannot be scripted.
    void ReportError(const QString& text) const;

    /// The fields of the other dialects (defaults when none was set).
    const TDbObjDialectFields& Dialect() const { return DialectAs<TDbObjDialectFields>(); }
    /// The fields of the other dialects, for setting them (allocated with the first one).
    TDbObjDialectFields& EditDialect();

protected:
    /// Adds a statement to the container's statement list (nothing without one).
    TStatement* AddStatement(const QString& aText, TStatType aTyp, const QString& aObjName,
        TDbObject aObjType, TDbOperation aOperation, const QString& aOwnName) const;
    /// Adds a comment statement to the container's statement list.
    void AddComment(const QString& comment) const;
    /// The column's own table name for column objects, else empty (overridden by columns).
    virtual QString OwnerNameForStatement() const { return QString(); }

    /// A new block of the other dialects' fields, of the kind this class uses.
    virtual std::unique_ptr<TDbObjDialectFields> NewDialectFields() const;
    /// The block of the other dialects' fields as the kind \a T a derived class uses (defaults
    /// when none was set), and for setting them (allocated with the first one).
    template <class T> const T& DialectAs() const
    {
        return fDialect ? static_cast<const T&>(*fDialect) : BlockDefaults<T>();
    }
    template <class T> T& EditDialectAs() { return static_cast<T&>(EditDialect()); }

    TDbObj* fRefObj = nullptr;
    TCustomObjs* fObjs = nullptr;
    TSharedText fDescription;
    TSharedText fBody;
    TSharedText fObjName;
    TDependList fUseIn;
    TDependList fUseOf;
    std::unique_ptr<TDbObjDialectFields> fDialect;
    // The small fields close the object, so that a derived class's own small fields can fill the
    // room left after them.
    qint16 fImageIndex = -1;
    TDbObject fObjType = dboUnknown;
    bool fObjCreated : 1 = true;
    bool fInWalk : 1 = false; ///< guards the create and drop walks against cycles

public:
    // ---- plain fields ----
    int Line = 0;           ///< script line where the object was read
    bool CompExclude = false; ///< excluded from the script
};

/// MySQL identifier quoting: backquotes when the name needs them, inner backquotes doubled.
QString MySQLQuoteIdent(const QString& name);

/// A bare word read from a side (engine, character set, collation): written as it is when it
/// consists of ASCII letters, digits and underscores only, else quoted as an identifier.
QString MySQLQuoteWord(const QString& word);

/// The identifier quoted for a database type.
QString QuoteIdentFor(const QString& ident, TDatabaseType databaseType, int serverVersion = 0, int sqlDialect = 3);

/// A text made safe for the inside of a "/* ... */" comment ("*/" is broken up).
QString CommentSafe(const QString& text);

/// The description statement of an object of a dialect other than MySQL: COMMENT ON for
/// Oracle, PostgreSQL, DB2, SQL Anywhere and InterBase (or the system-table update an older
/// InterBase server needs), the MS_Description property on SQL Server; empty where the dialect
/// keeps no description for the kind. ownerName names the table of a column or sub-object when
/// the object does not know it itself.
QString OtherDialectDescriptionDef(const TDbObj* o, const QString& ownerName);
