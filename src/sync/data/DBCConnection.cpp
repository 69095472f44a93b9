/*
 * Puts a common connection and query interface over the MySQL driver. TDBCCustomConnection keeps
 * the options of each server kind, raises the events and builds the server report, and it gets its
 * queries from CreateQuery, which the concrete class supplies. TDBCConnectionMyDAC works on
 * fDatabase, which must be assigned before connecting; SetConnected frames the opening and closing
 * with the before and after steps, and the character set is sent in the after step. TDBCMyDACQuery
 * forwards its calls to a driver query. ValueKindOfField separately sorts column types into value
 * kinds.
 */
#include "sync/data/DBCConnection.h"

#include "driver/DriverErrors.h"
#include "driver/FieldTypes.h"
#include "driver/Fields.h"
#include "driver/MyConnection.h"
#include "driver/MyQuery.h"
#include "driver/Params.h"

#include <QRegularExpression>
#include <QStringList>
#include <exception>
#include <memory>

// ---- TDBCCustomConnection --------------------------------------------------------------------

TDBCCustomConnection::TDBCCustomConnection(QObject* owner) : QObject(owner) {}
TDBCCustomConnection::~TDBCCustomConnection() = default;

bool TDBCCustomConnection::CreateDatabase()
{
    DoErrorMessage(QStringLiteral("CREATE DATABASE not implemented (TDBCCustomConnection)."));
    return false;
}

// An assigned handler takes the message over completely; EngineShowMessage is used only when there
// is none.
void TDBCCustomConnection::DoErrorMessage(const QString& aText)
{
    if (OnErrorMessage)
        OnErrorMessage(this, aText);
    else
        EngineShowMessage(aText);
}

// Without a handler the line is dropped.
void TDBCCustomConnection::DoLogNextLine(const QString& aTxt)
{
    if (OnLogNextLine)
        OnLogNextLine(this, aTxt);
}

// Takes over both types and all the option groups. The On... event handlers are not copied, so the
// target keeps its own.
void TDBCCustomConnection::Assign(const TDBCCustomConnection& source)
{
    SetConnectionType(source.fConnectionType);
    SetDatabaseType(source.fDatabaseType);
    fConnectionOptions.Assign(&source.fConnectionOptions);
    fIBServerOptions.Assign(&source.fIBServerOptions);
    fMSSQLServerOptions.Assign(&source.fMSSQLServerOptions);
    fMySQLServerOptions.Assign(&source.fMySQLServerOptions);
    fASAServerOptions.Assign(&source.fASAServerOptions);
    fASEServerOptions.Assign(&source.fASEServerOptions);
    fOracleServerOptions.Assign(&source.fOracleServerOptions);
    fPGSQLServerOptions.Assign(&source.fPGSQLServerOptions);
    fDB2ServerOptions.Assign(&source.fDB2ServerOptions);
}

void TDBCCustomConnection::DoBeforeConnect()
{
    if (OnBeforeConnect)
        OnBeforeConnect(this);
}

void TDBCCustomConnection::DoBeforeDisconnect()
{
    if (OnBeforeDisconnect)
        OnBeforeDisconnect(this);
}

// Only InterBase with a host name needs a combined string; in every other case the database name
// alone is the result. For host "srv" and database "db" the forms are "srv@db" for SPX, "\\srv\db"
// for a named pipe, "srv/3050:db" with port 3050 and "srv:db" with port 0.
QString TDBCCustomConnection::DBConnectionString() const
{
    const TConnectionOptions& o = fConnectionOptions;
    if (fDatabaseType != dbInterBase || o.HostName.isEmpty())
        return o.DatabaseName;
    switch (o.Protocol) {
    case ptSPX:
        return o.HostName + QLatin1Char('@') + o.DatabaseName;
    case ptNamedPipe:
        return QStringLiteral("\\\\") + o.HostName + QLatin1Char('\\') + o.DatabaseName;
    default:
        if (o.Port != 0)
            return o.HostName + QLatin1Char('/') + QString::number(o.Port) + QLatin1Char(':') + o.DatabaseName;
        return o.HostName + QLatin1Char(':') + o.DatabaseName;
    }
}

// Builds a readable server description for the current database type. Some branches query the
// server, the InterBase one relies on options already filled in, and a type without a branch gives
// an empty text.
QString TDBCCustomConnection::TestConnectInfo()
{
    // Collects the first column of the result, from the first row only or from all rows. On an
    // exception the message is reported and the rows read so far are returned; the callers'
    // value(0) then turns an empty list into an empty text, so the report is still built.
    const auto rows = [this](const QString& sql, bool all) {
        QStringList out;
        // The query has no owner, so the unique_ptr deletes it on every way out, exceptions
        // included.
        std::unique_ptr<TDBCQuery> q(CreateQuery(nullptr));
        if (!q)
            return out;
        try {
            q->SetSQL(sql);
            q->Open();
            while (!q->Eof() && q->Fields() && q->Fields()->Count() > 0) {
                out << q->Fields()->Field(0).AsString();
                if (!all)
                    break;
                q->Next();
            }
            q->Close();
        } catch (const std::exception& e) {
            DoErrorMessage(QString::fromUtf8(e.what()));
        }
        return out;
    };
    const QString crlf = QStringLiteral("\r\n");
    switch (fDatabaseType) {
    case dbMySQL:
        return QStringLiteral("MySQL ") + rows(QStringLiteral("Select version()"), false).value(0);
    case dbPostgreSQL:
        return rows(QStringLiteral("select version()"), false).value(0);
    case dbOracle: {
        QString s;
        // This is the one query whose answer spans several rows, so all of them are read and each
        // becomes a line.
        for (const QString& line : rows(QStringLiteral("select * from v$version"), true))
            s += line + crlf;
        return s;
    }
    case dbInterBase: {
        const TIBDatabaseOptions& d = fIBServerOptions.IBDatabaseOptions;
        return QStringLiteral("Server version: ") + d.ServerVersion + crlf
            + QStringLiteral("Client library: ") + fConnectionOptions.ClientLibrary + crlf
            + QStringLiteral("Database: ") + DBConnectionString() + crlf
            + QStringLiteral("Character set: ") + fIBServerOptions.DBCharSet() + crlf
            + QStringLiteral("ODS version: ") + QString::number(d.ODSMajorVersion) + QLatin1Char('.')
            + QString::number(d.ODSMinorVersion) + crlf
            + QStringLiteral("SQL dialect: ") + QString::number(fIBServerOptions.SQLDialect) + crlf
            + QStringLiteral("Sweep interval: ") + QString::number(d.SweepInterval) + crlf
            + QStringLiteral("Page size: ") + QString::number(d.PageSize) + crlf
            + QStringLiteral("Read only: ") + (d.ReadOnly ? QStringLiteral("Yes") : QStringLiteral("No")) + crlf
            + QStringLiteral("Forced writes: ") + (d.ForcedWrites ? QStringLiteral("Yes") : QStringLiteral("No")) + crlf
            + QStringLiteral("Buffers: ") + QString::number(d.NumBuffers) + QStringLiteral(" (")
            + QString::number(qint64(d.NumBuffers) * d.PageSize / 1024) + QStringLiteral(" Kb)");
    }
    case dbMSSQL:
        return QStringLiteral("Product: Microsoft SQL Server") + crlf
            + QStringLiteral("Version: ") + rows(QStringLiteral("select @@version"), false).value(0) + crlf
            + QStringLiteral("Collation: ") + fMSSQLServerOptions.MSSQLDatabaseOptions.Collation + crlf
            + QStringLiteral("Database: ") + fConnectionOptions.DatabaseName;
    case dbSybaseASA:
    case dbSybaseASE: {
        const TASEDatabaseOptions& d = fASEServerOptions.ASEDatabaseOptions;
        return QStringLiteral("Version: ") + rows(QStringLiteral("select @@version"), false).value(0) + crlf
            + QStringLiteral("Database: ") + fConnectionOptions.DatabaseName + crlf
            + QStringLiteral("Owner: ") + d.DbOwner + crlf + QStringLiteral("Size: ") + d.Db_Size + crlf
            + QStringLiteral("Created: ") + d.DbCreated + crlf + QStringLiteral("Options: ") + d.DbOptions;
    }
    default:
        return QString();
    }
}

// Sends the configured MySQL character set before OnAfterConnect runs, so queries made by that
// handler already work under it. An empty or blank setting leaves the server's choice alone.
void TDBCCustomConnection::DoAfterConnect()
{
    const QString charSet = fMySQLServerOptions.CharSet.trimmed();
    if (fDatabaseType == dbMySQL && Connected() && !charSet.isEmpty()) {
        // The name goes into the statement as it stands: only a plain character-set name.
        static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_]+$"));
        // A name such as "utf8mb4" passes, while one with a blank, quote or semicolon is reported
        // and not sent. The connection stays open in that case and the handler below still runs.
        if (!plain.match(charSet).hasMatch()) {
            DoErrorMessage(QStringLiteral("Invalid character set: ") + charSet);
        } else {
            std::unique_ptr<TDBCQuery> q(CreateQuery(nullptr));
            const QString sql = QStringLiteral("SET CHARACTER SET ") + charSet;
            // Logged before it is executed, so the log shows the statement even when the server
            // rejects it.
            DoLogNextLine(sql);
            q->SetSQL(sql);
            q->ExecSQL();
        }
    }
    if (OnAfterConnect)
        OnAfterConnect(this);
}

void TDBCCustomConnection::DoAfterDisconnect()
{
    if (OnAfterDisconnect)
        OnAfterDisconnect(this);
}

// ---- TDBCConnectionMyDAC ---------------------------------------------------------------------

TDBCConnectionMyDAC::TDBCConnectionMyDAC(QObject* owner) : TDBCCustomConnection(owner)
{
    // The database type set here is what makes DoAfterConnect send the character set and
    // TestConnectInfo take its MySQL branch.
    fDatabaseType = dbMySQL;
    fConnectionType = cnMyDAC;
}

bool TDBCConnectionMyDAC::Connected() const
{
    return fDatabase && fDatabase->Connected();
}

// Opens or closes the session together with its events. Asking for the state it is already in does
// nothing and raises no event. A missing database is reported only when connecting; disconnecting
// without one is silently accepted.
void TDBCConnectionMyDAC::SetConnected(bool value)
{
    if (!fDatabase) {
        if (value)
            DoErrorMessage(QStringLiteral("TDBCConnectionMyDAC (%1): Database not assigned.").arg(objectName()));
        return;
    }
    if (value) {
        if (fDatabase->Connected())
            return;
        DoBeforeConnect();
        try {
            fDatabase->Open();
        } catch (const EDatabaseError& e) {
            // A driver error while opening ends up as a message and not as an exception, so the
            // caller has to check Connected() to learn the outcome.
            DoErrorMessage(e.Message());
        }
        // The after step depends on the real state of the connection, so it is left out when
        // opening failed.
        if (fDatabase->Connected())
            DoAfterConnect();
    } else if (fDatabase->Connected()) {
        // The handler runs while the session is still open and can still use it. An open
        // transaction is then rolled back explicitly before the close, so unfinished work is not
        // committed.
        DoBeforeDisconnect();
        if (InTransaction()) {
            try {
                fDatabase->Rollback();
            } catch (const EDatabaseError&) {  // the session ends anyway, and with it the transaction
            }
        }
        fDatabase->Close();
        DoAfterDisconnect();
    }
}

// The caller owns the result when aOwner is null, as the unique_ptrs in the base class do.
TDBCQuery* TDBCConnectionMyDAC::CreateQuery(QObject* aOwner)
{
    auto* q = new TDBCMyDACQuery(aOwner);
    q->SetConnection(this);
    // Two links are needed: the wrapper refers to this connection object, the inner driver query
    // to the driver connection on which it runs.
    q->InternalQuery().SetConnection(fDatabase);
    return q;
}

// Without an assigned database the transaction calls do nothing, and InTransaction answers false.
void TDBCConnectionMyDAC::StartTransaction()
{
    if (fDatabase)
        fDatabase->StartTransaction();
}

void TDBCConnectionMyDAC::Commit()
{
    if (fDatabase)
        fDatabase->Commit();
}

void TDBCConnectionMyDAC::Rollback()
{
    if (fDatabase)
        fDatabase->Rollback();
}

bool TDBCConnectionMyDAC::InTransaction() const
{
    return fDatabase && fDatabase->InTransaction();
}

bool TDBCConnectionMyDAC::CreateDatabase()
{
    DoErrorMessage(QStringLiteral("TDBCConnectionMyDAC (%1): CreateDatabase not supported.").arg(objectName()));
    return false;
}

void TDBCConnectionMyDAC::ReConnect(const QString& aCharSet)
{
    Q_UNUSED(aCharSet);
    if (!fDatabase)
        return;
    if (fDatabase->Connected())
        fDatabase->Close();
    fDatabase->Open();
}

// ---- TDBCMyDACQuery --------------------------------------------------------------------------

TDBCMyDACQuery::TDBCMyDACQuery(QObject* owner) : TDBCQuery(owner), fQuery(std::make_unique<TMyQuery>()) {}
TDBCMyDACQuery::~TDBCMyDACQuery() = default;

// These members pass straight through to fQuery, so state such as the SQL text, the parameters and
// the current row lives only in the driver query.
QString TDBCMyDACQuery::SQL() const { return fQuery->SQL(); }
void TDBCMyDACQuery::SetSQL(const QString& text) { fQuery->SetSQL(text); }
void TDBCMyDACQuery::AddSQL(const QString& line) { fQuery->AddSQL(line); }
bool TDBCMyDACQuery::Eof() const { return fQuery->Eof(); }
bool TDBCMyDACQuery::ParamCheck() const { return fQuery->ParamCheck(); }
void TDBCMyDACQuery::SetParamCheck(bool value) { fQuery->SetParamCheck(value); }
// The pointer leads into the driver query: it must not be deleted and must not be used after this
// object is gone. The same goes for Fields.
TParams* TDBCMyDACQuery::Params() { return &fQuery->Params(); }
TFields* TDBCMyDACQuery::Fields() { return &fQuery->Fields(); }
void TDBCMyDACQuery::First() { fQuery->First(); }
void TDBCMyDACQuery::Last() { fQuery->Last(); }
void TDBCMyDACQuery::Next() { fQuery->Next(); }
// The driver returns a reference, so the pointer is never null and a null test cannot tell whether
// the field exists. ParamByName works the same way.
TField* TDBCMyDACQuery::FieldByName(const QString& fieldName) { return &fQuery->FieldByName(fieldName); }
void TDBCMyDACQuery::Open() { fQuery->Open(); }
void TDBCMyDACQuery::Close() { fQuery->Close(); }
void TDBCMyDACQuery::ExecSQL() { fQuery->Execute(); }
TParam* TDBCMyDACQuery::ParamByName(const QString& paramName) { return &fQuery->ParamByName(paramName); }

// ---- column kinds ----------------------------------------------------------------------------

TValueKind ValueKindOfField(const TFieldDesc& desc)
{
    // The type code alone decides for most columns; only the string and blob types further down
    // also need the flags and the character set.
    switch (desc.MySQLType) {
    case TMySQLType::Tiny:
    case TMySQLType::Short:
    case TMySQLType::Long:
    case TMySQLType::LongLong:
    case TMySQLType::Int24:
    case TMySQLType::Year:
        return TValueKind::Integer;
    case TMySQLType::Decimal:
    case TMySQLType::NewDecimal:
        return TValueKind::Decimal;
    case TMySQLType::Float:
        return TValueKind::Float;
    case TMySQLType::Double:
        return TValueKind::Double;
    case TMySQLType::Bit:
    case TMySQLType::Geometry:
        return TValueKind::Binary;
    // Dates and times come with the binary character set, yet are text.
    case TMySQLType::Date:
    case TMySQLType::NewDate:
    case TMySQLType::Time:
    case TMySQLType::DateTime:
    case TMySQLType::Timestamp:
    case TMySQLType::Json:
    case TMySQLType::Enum:
    case TMySQLType::Set:
    case TMySQLType::Null:
        return TValueKind::Text;
    case TMySQLType::VarChar:
    case TMySQLType::VarString:
    case TMySQLType::String:
    case TMySQLType::TinyBlob:
    case TMySQLType::MediumBlob:
    case TMySQLType::LongBlob:
    case TMySQLType::Blob:
        // The server sends ENUM and SET columns with a string type code, so the flags are what
        // identifies them. They are tested before the character set, so such a column stays text
        // even with the binary one.
        if (desc.Flags & (256u | 2048u))  // ENUM, SET
            return TValueKind::Text;
        // Character set 63 is MySQL's "binary". It separates BLOB from TEXT and BINARY from CHAR,
        // which share their type codes: a Blob column with 63 is binary, with any other number it
        // is text.
        return desc.CharsetNr == 63 ? TValueKind::Binary : TValueKind::Text;
    }
    // Reached only with a type code that has no case above; such a column is handled as text.
    return TValueKind::Text;
}
