#pragma once
// One side's object container: a sorted list per object kind, the side's type, role, compared
// kinds, option objects and statement list.
#include "sync/engine/ASAServerOptions.h"
#include "sync/engine/ASEServerOptions.h"
#include "sync/engine/ConnectionOptions.h"
#include "sync/engine/DB2ServerOptions.h"
#include "sync/engine/DbObj.h"
#include "sync/engine/IBServerOptions.h"
#include "sync/engine/MSSQLServerOptions.h"
#include "sync/engine/MySQLServerOptions.h"
#include "sync/engine/ObjStringList.h"
#include "sync/engine/OracleServerOptions.h"
#include "sync/engine/PGSQLServerOptions.h"
#include <QStringList>

class TCustomDBStructure;
class TCustomSQLExec;

/// One side of a comparison. Kind lists are sorted by code point and, on MySQL, case-sensitive.
class TCustomObjs {
public:
    TCustomObjs();
    virtual ~TCustomObjs();
    TCustomObjs(const TCustomObjs&) = delete;
    TCustomObjs& operator=(const TCustomObjs&) = delete;

    // ---- virtual operations ----
    /// Empties every kind list and MetaData without freeing objects; resets the term string.
    virtual void Clear();
    /// Sets the source and current definitions (nothing in the base).
    virtual void SetSourceDefinition() {}
    /// Writes the container's own script text (nothing in the base).
    virtual void ExtractMetadata() {}
    virtual void ExtractMetadata(QStringList& script) { Q_UNUSED(script); }

    /// Files an object in the list of its kind (see the class comment of each kind). An object
    /// not filed (rejected, of no known kind, or a duplicate key: the first one stays) is freed
    /// when freeNotAdded is set, and stays the caller's otherwise. Returns True when the object
    /// was filed.
    bool AddObj(TDbObj* aObj, bool freeNotAdded);
    /// Records that d1Obj uses d2Obj (on its column fldName when given).
    void LinkDepend(TDbObj* d1Obj, TDbObj* d2Obj, const QString& fldName, int aPosX, int aPosY);
    /// Removes every link that points to aObj.
    void RemoveDepend(TDbObj* aObj);
    /// Routes a log line: container event, else the extractor's, else the statement list's.
    void DoLogNextLine(const QString& aText);
    /// Reports an error about an object through the installed error handler (the run's message
    /// list and error event); without a handler the statement list's error output is used.
    void DoError(const QString& aText, TDbObj* aObj);

    /// This container when it is the master, else the linked container.
    TCustomObjs* ObjsMaster();
    /// This container when it is the target, else the linked container.
    TCustomObjs* ObjsTarget();
    /// The structure component's name prefix; empty without a structure.
    QString db_prefix() const;
    /// InterBase on-disk structure version of the target side (0 without a target).
    int ODSMajorVersionOfTarget();

    // ---- properties ----
    TConnectionOptions& ConnectionOptions() { return fConnectionOptions; }
    TIBServerOptions& IBServerOptions() { return fIBServerOptions; }
    TMSSQLServerOptions& MSSQLServerOptions() { return fMSSQLServerOptions; }
    TMySQLServerOptions& MySQLServerOptions() { return fMySQLServerOptions; }
    const TMySQLServerOptions& MySQLServerOptions() const { return fMySQLServerOptions; }
    TASAServerOptions& ASAServerOptions() { return fASAServerOptions; }
    TASEServerOptions& ASEServerOptions() { return fASEServerOptions; }
    TOracleServerOptions& OracleServerOptions() { return fOracleServerOptions; }
    TPGSQLServerOptions& PGSQLServerOptions() { return fPGSQLServerOptions; }
    TDB2ServerOptions& DB2ServerOptions() { return fDB2ServerOptions; }
    TDatabaseType DatabaseType() const { return fDatabaseType; }
    /// Stores the type and sets the case sensitivity of the kind lists.
    void SetDatabaseType(TDatabaseType value);
    TCompareRoleType CompareRole() const { return fCompareRole; }
    void SetCompareRole(TCompareRoleType value) { fCompareRole = value; }
    const QString& TermString() const { return fTermString; }
    void SetTermString(const QString& value) { fTermString = value; }
    TCustomDBStructure* DBStructure() const { return fDBStructure; }
    void SetDBStructure(TCustomDBStructure* value) { fDBStructure = value; }
    TCmpObjSetType CompareObjects() const { return fCompareObjects; }
    void SetCompareObjects(TCmpObjSetType value) { fCompareObjects = value; }
    TCustomSQLExec* SQLExec() const { return fSQLExec; }
    void SetSQLExec(TCustomSQLExec* value) { fSQLExec = value; }
    TIdentQuoteType IdentQuote() const { return fIdentQuote; }
    void SetIdentQuote(TIdentQuoteType value) { fIdentQuote = value; }
    TCustomObjs* LinkedObjs() const { return fLinkedObjs; }
    void SetLinkedObjs(TCustomObjs* value) { fLinkedObjs = value; }

    TLogNextLineEvent OnLogNextLine;  ///< first receiver of log lines
    TAccept_ObjEvent OnAccept_Obj;    ///< last say on whether an object is filed
    /// Receives errors about objects during a run (installed by the comparer).
    std::function<void(const QString& text, TDbObj* obj)> OnObjError;

    // ---- kind lists (key = ObjKeyDef, object attached) ----
    TObjStringList Sch, Dmn, Udf, Trg, Prc, Tbl, Exc, Gnr, Idx, Viw, Rol, Gnt, Ctr, Prk, Frk, Unq,
        Chk, Ref, Cdf, Rul, Def, Pkg, Pbl, Opr, Opc, Cnv, Evt;
    QStringList MetaData;      ///< lines of script text the container writes about itself
    QString CurrentSchema;     ///< schema in effect while reading (other dialects)
    QString CurrentSchemaPath; ///< search path in effect while reading (other dialects)
    QString DBDescription;     ///< description of the database
    TExtractFromType ExtractFrom = efUnknown; ///< where the content came from

    /// The 27 kind lists in declaration order.
    QList<TObjStringList*> KindLists();

protected:
    /// The list an object of this class is filed in, nullptr for an unknown class.
    TObjStringList* ListFor(TDbObj* aObj);

    TCustomDBStructure* fDBStructure = nullptr;
    TCustomObjs* fLinkedObjs = nullptr;
    QString fTermString = QStringLiteral(";");
    TCmpObjSetType fCompareObjects = cmpAllObjects;
    TConnectionOptions fConnectionOptions;
    TIBServerOptions fIBServerOptions;
    TMSSQLServerOptions fMSSQLServerOptions;
    TMySQLServerOptions fMySQLServerOptions;
    TASAServerOptions fASAServerOptions;
    TASEServerOptions fASEServerOptions;
    TOracleServerOptions fOracleServerOptions;
    TPGSQLServerOptions fPGSQLServerOptions;
    TDB2ServerOptions fDB2ServerOptions;
    TDatabaseType fDatabaseType = dbAbstract;
    TCompareRoleType fCompareRole = crUnknownRole;
    TCustomSQLExec* fSQLExec = nullptr;
    TIdentQuoteType fIdentQuote = iqAutoQuote;
};
