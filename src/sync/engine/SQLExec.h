#pragma once
// The statement list with its own options and the script text rendering.
#include "sync/engine/ASAServerOptions.h"
#include "sync/engine/ASEServerOptions.h"
#include "sync/engine/ConnectionOptions.h"
#include "sync/engine/CustomSQLExec.h"
#include "sync/engine/DB2ServerOptions.h"
#include "sync/engine/IBServerOptions.h"
#include "sync/engine/MSSQLServerOptions.h"
#include "sync/engine/MySQLServerOptions.h"
#include "sync/engine/OracleServerOptions.h"
#include "sync/engine/PGSQLServerOptions.h"

class TDBCCustomConnection;

/// A statement list that renders itself as script text.
class TSQLExec : public TCustomSQLExec {
    Q_OBJECT
public:
    explicit TSQLExec(QObject* aOwner = nullptr);
    ~TSQLExec() override;

    void ErrorMessage(const QString& text) override;
    TStatement* AddComment(const QString& comment) override;
    void AddReConnect() override;
    void Add_Commit() override;
    /// Resets the options, then removes and frees every statement.
    void Clear() override;
    /// Appends the script text to sList; with lineReNumber each statement's Line is set.
    void GetScript(QStringList& sList, bool lineReNumber) override;
    /// The whole script text, lines joined with CR LF.
    QString ScriptText();
    /// An identifier quoted for the list's database type.
    virtual QString QuoteName(const QString& text) const;

    /// Fixes the database type (a list is created with dbAbstract).
    void SetDatabaseType(TDatabaseType value) { fDatabaseType = value; }

    TConnectionOptions& ConnectionOptions() { return fConnectionOptions; }
    TIBSQLExecOptions& IBServerOptions() { return fIBServerOptions; }
    TMSSQLServerOptions& MSSQLServerOptions() { return fMSSQLServerOptions; }
    TMySQLServerOptions& MySQLServerOptions() { return fMySQLServerOptions; }
    TASAServerOptions& ASAServerOptions() { return fASAServerOptions; }
    TASEServerOptions& ASEServerOptions() { return fASEServerOptions; }
    TOracleServerOptions& OracleServerOptions() { return fOracleServerOptions; }
    TPGSQLServerOptions& PGSQLServerOptions() { return fPGSQLServerOptions; }
    TDB2ServerOptions& DB2ServerOptions() { return fDB2ServerOptions; }
    void SetConnectionOptions(const TConnectionOptions& v) { fConnectionOptions.Assign(&v); }
    void SetMySQLServerOptions(const TMySQLServerOptions& v) { fMySQLServerOptions.Assign(&v); }
    const QString& BlobFileName() const { return fBlobFileName; }
    void SetBlobFileName(const QString& value) { fBlobFileName = value; }
    TDBCCustomConnection* DBCConnection() const { return fConnection; }
    void SetDBCConnection(TDBCCustomConnection* value) { fConnection = value; }

protected:
    TConnectionOptions fConnectionOptions;
    TIBSQLExecOptions fIBServerOptions;
    TMSSQLServerOptions fMSSQLServerOptions;
    TMySQLServerOptions fMySQLServerOptions;
    TASAServerOptions fASAServerOptions;
    TASEServerOptions fASEServerOptions;
    TOracleServerOptions fOracleServerOptions;
    TPGSQLServerOptions fPGSQLServerOptions;
    TDB2ServerOptions fDB2ServerOptions;
    QString fBlobFileName;
    TDBCCustomConnection* fConnection = nullptr;
};
