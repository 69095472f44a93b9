#pragma once
// The base of the comparison run: references, options, events and the accessors the steps use.
#include "sync/engine/ASAServerOptions.h"
#include "sync/engine/ASEServerOptions.h"
#include "sync/engine/ConnectionOptions.h"
#include "sync/engine/CustomDBStructure.h"
#include "sync/engine/CustomSQLExec.h"
#include "sync/engine/DB2ServerOptions.h"
#include "sync/engine/IBServerOptions.h"
#include "sync/engine/MSSQLServerOptions.h"
#include "sync/engine/MySQLServerOptions.h"
#include "sync/engine/OracleServerOptions.h"
#include "sync/engine/PGSQLServerOptions.h"
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QStringList>

class TCustomDBStructure;
class TCustomExtract;
class TCustomObjs;
class TCustomSQLExec;
class TStatement;

/// References, options and events shared by every compare step.
class TCustomDBComparer : public QObject {
    Q_OBJECT
public:
    explicit TCustomDBComparer(QObject* aOwner = nullptr);
    ~TCustomDBComparer() override;

    virtual bool ExtractDatabases() { return false; }
    virtual void CompareDatabases() {}
    virtual void ExtractAndCompareDatabases();

    /// An identifier quoted for the run's database type.
    QString QuoteIdent(const QString& ident) const;
    /// Passes a log line to OnLogNextLine.
    void DoLogNextLine(const QString& text);
    /// Passes an error to OnErrorMessage, else EngineShowMessage.
    virtual void ReportError(const QString& text);

    TDatabaseType DatabaseType() const { return fDatabaseType; }
    void SetDatabaseType(TDatabaseType value) { fDatabaseType = value; }
    TCmpObjSetType CompareObjects() const { return fCompareObjects; }
    void SetCompareObjects(TCmpObjSetType value) { fCompareObjects = value; }
    TCustomDBStructure* DBStructureMaster() const { return fDBMaster; }
    void SetDBStructureMaster(TCustomDBStructure* value);
    TCustomDBStructure* DBStructureTarget() const { return fDBTarget; }
    void SetDBStructureTarget(TCustomDBStructure* value);
    TCustomExtract* ExtractorMaster() const { return fExtractorMaster; }
    void SetExtractorMaster(TCustomExtract* value) { fExtractorMaster = value; }
    TCustomExtract* ExtractorTarget() const { return fExtractorTarget; }
    void SetExtractorTarget(TCustomExtract* value) { fExtractorTarget = value; }
    /// The assigned statement list, else the internal one.
    TCustomSQLExec* SQLExec() const;
    void SetSQLExec(TCustomSQLExec* value);
    bool ShowFullLog() const { return fShowFullLog; }
    /// Stores the switch and copies it into the extractors of the assigned structures.
    void SetShowFullLog(bool value);

    TIBComparerOptions& IBServerOptions() { return fIBServerOptions; }
    TMSSQLServerOptions& MSSQLServerOptions() { return fMSSQLServerOptions; }
    TMySQLServerOptions& MySQLServerOptions() { return fMySQLServerOptions; }
    TASAServerOptions& ASAServerOptions() { return fASAServerOptions; }
    TASEServerOptions& ASEServerOptions() { return fASEServerOptions; }
    TOracleServerOptions& OracleServerOptions() { return fOracleServerOptions; }
    TPGSQLServerOptions& PGSQLServerOptions() { return fPGSQLServerOptions; }
    TDB2ServerOptions& DB2ServerOptions() { return fDB2ServerOptions; }
    void SetMySQLServerOptions(const TMySQLServerOptions& v) { fMySQLServerOptions.Assign(&v); }
    TConnectionOptions& ConnectionOptions() { return fConnectionOptions; }

    /// The master structure's container, nullptr while unassigned.
    TCustomObjs* MObjs() const;
    /// The target structure's container, nullptr while unassigned.
    TCustomObjs* TObjs() const;

    /// Warnings about risky changes; each line's statement is kept beside it.
    QStringList& WrnScript() { return fWrnScript; }
    /// The statements the lines of WrnScript warn about (same positions).
    QList<TStatement*>& WrnScriptObjects() { return fWrnScriptObjects; }
    /// Adds a warning line with its statement.
    void AddWarning(const QString& line, TStatement* st);

    bool AllowExtractMaster = true;
    bool AllowExtractTarget = true;
    bool AllowCompare = true;

    TProgressUpdateEvent OnProgressUpdate;
    TLogNextLineEvent OnLogNextLine;
    TErrorMessageEvent OnErrorMessage;

protected:
    /// Roles and links of the two containers when both structures are assigned.
    void LinkStructures();

    QPointer<TCustomSQLExec> fInternalSQLExec;
    QPointer<TCustomSQLExec> fSQLExec;
    TDatabaseType fDatabaseType = dbAbstract;
    TCmpObjSetType fCompareObjects = cmpAllObjects;
    QPointer<TCustomDBStructure> fDBMaster;
    QPointer<TCustomDBStructure> fDBTarget;
    bool fShowFullLog = true;
    QStringList fWrnScript;
    QList<TStatement*> fWrnScriptObjects;
    TConnectionOptions fConnectionOptions;
    TIBComparerOptions fIBServerOptions;
    TMSSQLServerOptions fMSSQLServerOptions;
    TMySQLServerOptions fMySQLServerOptions;
    TASAServerOptions fASAServerOptions;
    TASEServerOptions fASEServerOptions;
    TOracleServerOptions fOracleServerOptions;
    TPGSQLServerOptions fPGSQLServerOptions;
    TDB2ServerOptions fDB2ServerOptions;
    TCustomExtract* fExtractorMaster = nullptr;
    TCustomExtract* fExtractorTarget = nullptr;
};
