#pragma once
// The comparison engine's access to a live database: an engine connection and the queries it
// makes. The statement list's executor and the table data comparer are written against these
// two types; TDBCConnectionMyDAC and TDBCMyDACQuery carry them out over our MySQL driver. The
// column types the driver reports map to the comparer's value kinds as FieldKinds.md tells.
#include "sync/data/DataValues.h"
#include "sync/engine/ASAServerOptions.h"
#include "sync/engine/ASEServerOptions.h"
#include "sync/engine/ConnectionOptions.h"
#include "sync/engine/DB2ServerOptions.h"
#include "sync/engine/EngineTypes.h"
#include "sync/engine/IBServerOptions.h"
#include "sync/engine/MSSQLServerOptions.h"
#include "sync/engine/MySQLServerOptions.h"
#include "sync/engine/OracleServerOptions.h"
#include "sync/engine/PGSQLServerOptions.h"

#include <QObject>
#include <memory>

class TDBCCustomConnection;
class TField;
class TFields;
class TParam;
class TParams;
class TMyConnection;
class TMyQuery;
struct TFieldDesc;

/// A query made by an engine connection. The base holds no rows and does nothing; an adapter's
/// query works on the driver query it wraps. Failing operations raise the driver's
/// EDatabaseError with the server's message.
class TDBCQuery : public QObject {
public:
    explicit TDBCQuery(QObject* owner = nullptr) : QObject(owner) {}

    TDBCCustomConnection* Connection() const { return fConnection; }
    void SetConnection(TDBCCustomConnection* value) { fConnection = value; }

    virtual QString SQL() const { return {}; }
    virtual void SetSQL(const QString& text) { Q_UNUSED(text); }
    /// Appends a line to the text.
    virtual void AddSQL(const QString& line) { Q_UNUSED(line); }
    void ClearSQL() { SetSQL(QString()); }
    virtual bool Eof() const { return true; }
    virtual bool ParamCheck() const { return true; }
    virtual void SetParamCheck(bool value) { Q_UNUSED(value); }
    virtual TParams* Params() { return nullptr; }
    virtual bool Active() const { return false; }
    virtual TFields* Fields() { return nullptr; }
    virtual void First() {}
    virtual void Last() {}
    virtual void Next() {}
    virtual TField* FieldByName(const QString& fieldName) { Q_UNUSED(fieldName); return nullptr; }
    virtual void Open() {}
    virtual void Close() {}
    virtual void ExecSQL() {}
    virtual TParam* ParamByName(const QString& paramName) { Q_UNUSED(paramName); return nullptr; }
    virtual void Prepare() {}

protected:
    TDBCCustomConnection* fConnection = nullptr;
};

/// An engine connection: its dialect, the engine's option objects (owned; the setters copy)
/// and the operations the executor and the comparer need. The base is never connected.
class TDBCCustomConnection : public QObject {
public:
    explicit TDBCCustomConnection(QObject* owner = nullptr);
    ~TDBCCustomConnection() override;

    TDatabaseType DatabaseType() const { return fDatabaseType; }
    virtual void SetDatabaseType(TDatabaseType value) { fDatabaseType = value; }
    TconnectionType ConnectionType() const { return fConnectionType; }
    virtual void SetConnectionType(TconnectionType value) { fConnectionType = value; }
    virtual TDatabaseSetType SupportedDatabases() const { return 0; }
    virtual TConnectionSetType SupportedConnections() const { return 0; }

    virtual bool Connected() const { return false; }
    virtual void SetConnected(bool value) { Q_UNUSED(value); }

    /// A new query of this connection, owned by aOwner (the caller frees it); nullptr here.
    virtual TDBCQuery* CreateQuery(QObject* aOwner) { Q_UNUSED(aOwner); return nullptr; }
    virtual void StartTransaction() {}
    virtual void Commit() {}
    virtual void Rollback() {}
    virtual bool InTransaction() const { return false; }
    virtual bool CreateDatabase();
    virtual void ReConnect(const QString& aCharSet) { Q_UNUSED(aCharSet); }
    /// To OnErrorMessage; without a handler to EngineShowMessage.
    virtual void DoErrorMessage(const QString& aText);
    void DoLogNextLine(const QString& aTxt);
    /// The database name; for InterBase with a host, the host and database in the form of the
    /// protocol ("host@db", "\\\\host\\db", "host/port:db" or "host:db").
    QString DBConnectionString() const;
    /// A description of the server: MySQL "MySQL " + version(); PostgreSQL its version();
    /// Oracle the lines of v$version; InterBase and the SQL Server family a block of labelled
    /// lines from the options; empty for the others.
    virtual QString TestConnectInfo();

    /// Copies dialect, pack and the nine option objects from another connection.
    void Assign(const TDBCCustomConnection& source);

    TConnectionOptions& ConnectionOptions() { return fConnectionOptions; }
    TIBEngineOptions& IBServerOptions() { return fIBServerOptions; }
    TMSSQLServerOptions& MSSQLServerOptions() { return fMSSQLServerOptions; }
    TMySQLServerOptions& MySQLServerOptions() { return fMySQLServerOptions; }
    TASAServerOptions& ASAServerOptions() { return fASAServerOptions; }
    TASEServerOptions& ASEServerOptions() { return fASEServerOptions; }
    TOracleServerOptions& OracleServerOptions() { return fOracleServerOptions; }
    TPGSQLServerOptions& PGSQLServerOptions() { return fPGSQLServerOptions; }
    TDB2ServerOptions& DB2ServerOptions() { return fDB2ServerOptions; }
    void SetConnectionOptions(const TConnectionOptions& v) { fConnectionOptions.Assign(&v); }
    void SetMySQLServerOptions(const TMySQLServerOptions& v) { fMySQLServerOptions.Assign(&v); }

    TNotifyEvent OnBeforeConnect, OnAfterConnect, OnBeforeDisconnect, OnAfterDisconnect;
    TErrorMessageEvent OnErrorMessage;
    TLogNextLineEvent OnLogNextLine;

protected:
    virtual void DoBeforeConnect();
    virtual void DoBeforeDisconnect();
    /// The session set-up (MySQL: "SET CHARACTER SET " + CharSet when set), then OnAfterConnect.
    virtual void DoAfterConnect();
    virtual void DoAfterDisconnect();

    TDatabaseType fDatabaseType = dbAbstract;
    TconnectionType fConnectionType = cnAbstract;
    TConnectionOptions fConnectionOptions;
    TIBEngineOptions fIBServerOptions;
    TMSSQLServerOptions fMSSQLServerOptions;
    TMySQLServerOptions fMySQLServerOptions;
    TASAServerOptions fASAServerOptions;
    TASEServerOptions fASEServerOptions;
    TOracleServerOptions fOracleServerOptions;
    TPGSQLServerOptions fPGSQLServerOptions;
    TDB2ServerOptions fDB2ServerOptions;
};

/// The MySQL engine connection over a driver connection that somebody else made and owns. Its
/// own settings (server, user, database, character set) stay as their owner set them; the
/// engine's ConnectionOptions are not applied to it. The owner clears Database (SetDatabase
/// (nullptr)) before destroying that connection.
class TDBCConnectionMyDAC : public TDBCCustomConnection {
public:
    explicit TDBCConnectionMyDAC(QObject* owner = nullptr);

    TMyConnection* Database() const { return fDatabase; }
    void SetDatabase(TMyConnection* value) { fDatabase = value; }

    bool Connected() const override;
    /// True: connects when not connected (BeforeConnect, connect, AfterConnect); a failure goes
    /// to DoErrorMessage and Connected stays false. False: disconnects when connected; an open
    /// transaction is rolled back first (work nobody committed is never committed on the way).
    void SetConnected(bool value) override;
    TDBCQuery* CreateQuery(QObject* aOwner) override;
    void StartTransaction() override;
    void Commit() override;
    void Rollback() override;
    bool InTransaction() const override;
    /// Reports "<class> (<name>): CreateDatabase not supported." and answers false.
    bool CreateDatabase() override;
    /// Reconnects the driver connection directly: no events, no set-up statement.
    void ReConnect(const QString& aCharSet) override;

private:
    TMyConnection* fDatabase = nullptr;
};

/// A query of TDBCConnectionMyDAC: the driver query it owns does the work.
class TDBCMyDACQuery : public TDBCQuery {
public:
    explicit TDBCMyDACQuery(QObject* owner = nullptr);
    ~TDBCMyDACQuery() override;

    TMyQuery& InternalQuery() const { return *fQuery; }

    QString SQL() const override;
    void SetSQL(const QString& text) override;
    void AddSQL(const QString& line) override;
    bool Eof() const override;
    bool ParamCheck() const override;
    void SetParamCheck(bool value) override;
    TParams* Params() override;
    TFields* Fields() override;
    void First() override;
    void Last() override;
    void Next() override;
    TField* FieldByName(const QString& fieldName) override;  ///< raises EDatabaseError when none
    void Open() override;
    void Close() override;
    void ExecSQL() override;
    TParam* ParamByName(const QString& paramName) override;

private:
    std::unique_ptr<TMyQuery> fQuery;
};

/// The comparer's value kind of a result column, from the driver's column description
/// (FieldKinds.md); the same kind ValueKindOf gives from the catalogue's type name.
TValueKind ValueKindOfField(const TFieldDesc& desc);
