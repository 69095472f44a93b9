/*
 * Writes the opening statements of a script for four dialects and, for InterBase, the change of
 * the database character set. WriteScriptHeader picks one header function by the comparer's
 * database type, and that function adds comments and statements to the comparer's SQL executor in
 * the order the script will run them. Options come from the target's objects when they are loaded
 * and from the comparer otherwise. Statements that depend on a difference between the two sides
 * need both master and target.
 */
#include "sync/engine/OtherDialectScript.h"

#include "sync/engine/CustomSQLExec.h"
#include "sync/engine/DBComparer.h"
#include "sync/engine/Objs.h"

#include <QStringList>

namespace OtherDialectScript {

namespace {

const QString CrLf = QStringLiteral("\r\n");

void interBaseHeader(TDBComparer* c, TCustomSQLExec* exec)
{
    const TConnectionOptions& conn = c->ConnectionOptions();
    ::TObjs* t = c->TargetObjs();
    // The target's own options describe the database the script will run on; the comparer's stand
    // in when no target is loaded.
    const TIBServerOptions& ib = t ? static_cast<const TIBServerOptions&>(t->IBServerOptions())
                                   : static_cast<const TIBServerOptions&>(c->IBServerOptions());
    const TIBDatabaseOptions& db = ib.IBDatabaseOptions;
    const QString info = db.Def();
    if (!info.isEmpty())
        exec->AddComment(info + CrLf);
    // The character set and the dialect are settings of the client that InterBase applies when it
    // connects, so they must come before CONNECT.
    const QString names = ib.DBCharSetDef();
    if (!names.isEmpty())
        exec->Add(names, stSetNames, QStringLiteral("SET NAMES"), dboUnknown, odbSet);
    // A dialect value other than 2 or 3 writes no statement, which leaves the client's default in
    // force.
    if (ib.SQLDialect == 2 || ib.SQLDialect == 3)
        exec->Add(QStringLiteral("SET SQL DIALECT ") + QString::number(ib.SQLDialect), stSqlDialect,
            QStringLiteral("SET SQL DIALECT"), dboUnknown, odbSet);
    // The password is never written into a script: the script connects with the user only.
    QString connect = QStringLiteral("CONNECT ") + SQLStringLiteral(conn.DatabaseName, dbInterBase);
    if (!conn.UserName.isEmpty())
        connect += QStringLiteral(" USER ") + SQLStringLiteral(conn.UserName, dbInterBase);
    if (!conn.RoleName.isEmpty())
        connect += QStringLiteral(" ROLE ") + SQLStringLiteral(conn.RoleName, dbInterBase);
    exec->Add(connect, stConnect, conn.DatabaseName, dboDatabase, odbUnknown);
    // AUTODDL commits each DDL statement by itself, so it is switched on just when the script is
    // not set to generate COMMIT statements.
    if (!c->IBServerOptions().IBCompareOptions.GenerateCOMMIT)
        exec->Add(QStringLiteral("SET AUTODDL ON"), stSet, QStringLiteral("SET AUTODDL"), dboUnknown, odbSet);
}

void oracleHeader(TDBComparer* c, TCustomSQLExec* exec)
{
    const TConnectionOptions& conn = c->ConnectionOptions();
    // The login goes in as a comment, with asterisks in the place of the password, so running the
    // script does not connect by it.
    exec->AddComment(QStringLiteral("-- CONNECT ") + conn.UserName + QStringLiteral("/*****") + QLatin1Char('@')
        + conn.DatabaseName + QLatin1Char(';'));
    // When the database name equals the host name, no schema is set and the session stays in its
    // current one.
    if (conn.DatabaseName != conn.HostName)
        exec->Add(QStringLiteral("ALTER SESSION SET CURRENT_SCHEMA = ") + QuoteIdentFor(conn.DatabaseName, dbOracle), stSet,
            QStringLiteral("CURRENT_SCHEMA"), dboUnknown, odbSet);
}

void msSQLHeader(TDBComparer* c, TCustomSQLExec* exec)
{
    const TConnectionOptions& conn = c->ConnectionOptions();
    ::TObjs* m = c->MasterObjs();
    ::TObjs* t = c->TargetObjs();
    const TMSSQLServerOptions& target = t ? t->MSSQLServerOptions() : c->MSSQLServerOptions();
    exec->AddComment(QStringLiteral("-- Default character set: ") + target.DBCharSet);
    exec->AddComment(QStringLiteral("-- Default collation: ") + target.Collation + CrLf);
    exec->Add(QStringLiteral("USE ") + QuoteIdentFor(conn.DatabaseName, dbMSSQL), stConnect, conn.DatabaseName, dboDatabase,
        odbUnknown);
    // This covers one direction: the master has recursive triggers on and the target has them off.
    // In the opposite case no statement is written.
    if (m && t && m->MSSQLServerOptions().MSSQLDatabaseOptions.RecursiveTriggersEnabled
        && !t->MSSQLServerOptions().MSSQLDatabaseOptions.RecursiveTriggersEnabled)
        exec->Add(QStringLiteral("ALTER DATABASE ") + QuoteIdentFor(conn.DatabaseName, dbMSSQL)
                + QStringLiteral(" SET RECURSIVE_TRIGGERS ON"),
            stStatement, conn.DatabaseName, dboDatabase, odbAlter);
}

void aseHeader(TDBComparer* c, TCustomSQLExec* exec)
{
    const TConnectionOptions& conn = c->ConnectionOptions();
    ::TObjs* m = c->MasterObjs();
    ::TObjs* t = c->TargetObjs();
    const TASEDatabaseOptions& db = t ? t->ASEServerOptions().ASEDatabaseOptions : c->ASEServerOptions().ASEDatabaseOptions;
    exec->AddComment(QStringLiteral("-- ") + db.ServerVersion);
    exec->AddComment(QStringLiteral("-- Database: ") + conn.DatabaseName);
    exec->AddComment(QStringLiteral("-- Size    : ") + db.Db_Size);
    exec->AddComment(QStringLiteral("-- Owner   : ") + db.DbOwner);
    exec->AddComment(QStringLiteral("-- Created : ") + db.DbCreated);
    exec->AddComment(QStringLiteral("-- Options : ") + db.DbOptions);
    exec->AddComment(QString());
    exec->Add(QStringLiteral("use ") + QuoteIdentFor(conn.DatabaseName, dbSybaseASE), stConnect, conn.DatabaseName,
        dboDatabase, odbUnknown);
    // The comments and the use statement above can do without a master; comparing the options
    // needs both sides and the compare option switched on.
    if (!m || !t || !c->ASEServerOptions().ASECompareOptions.CompareDBOptions)
        return;
    const uint16_t mine = m->ASEServerOptions().ASEDatabaseOptions.ASEDBOptions;
    const uint16_t theirs = t->ASEServerOptions().ASEDatabaseOptions.ASEDBOptions;
    QStringList changes;
    // An option's enum value is its bit position in the 16-bit masks. An option of value 3 has bit
    // 8: with a master mask of 8 and a target mask of 0 it is on here and off there, so "True" is
    // written. Equal bits are skipped.
    for (int o = asedboAbortTranOnLogFull; o <= asedboUniqueAutoIdentityIndex; ++o) {
        const uint16_t bit = uint16_t(1u << o);
        const bool on = (mine & bit) != 0;
        if (on == ((theirs & bit) != 0))
            continue;
        changes << QStringLiteral("exec master.dbo.sp_dboption ") + SQLStringLiteral(conn.DatabaseName, dbSybaseASE)
                + QStringLiteral(", ") + SQLStringLiteral(TASEDatabaseOptions::DBOptionStr(static_cast<TASEDBOption>(o)), dbSybaseASE)
                + QStringLiteral(", ") + (on ? QStringLiteral("True") : QStringLiteral("False"));
    }
    for (const QString& change : changes)
        exec->Add(change, stStatement, conn.DatabaseName, dboDatabase, odbSet);
    // ASE needs a checkpoint in the changed database before new options take effect there. It runs
    // once after the whole batch, in the database chosen by the use statement above, and is left
    // out when nothing differed.
    if (!changes.isEmpty())
        exec->Add(QStringLiteral("checkpoint"), stStatement, conn.DatabaseName, dboDatabase, odbSet);
}

} // namespace

void WriteScriptHeader(TDBComparer* comparer)
{
    TCustomSQLExec* exec = comparer->SQLExec();
    if (!exec)
        return;
    switch (comparer->DatabaseType()) {
    case dbInterBase: interBaseHeader(comparer, exec); break;
    case dbOracle: oracleHeader(comparer, exec); break;
    case dbMSSQL: msSQLHeader(comparer, exec); break;
    case dbSybaseASE: aseHeader(comparer, exec); break;
    default: break;
    }
}

void SyncDatabaseCharSet(TDBComparer* comparer)
{
    ::TObjs* m = comparer->MasterObjs();
    ::TObjs* t = comparer->TargetObjs();
    TCustomSQLExec* exec = comparer->SQLExec();
    // Both sides, an executor and the InterBase compare option are needed; without one of them the
    // script stays as it is.
    if (!m || !t || !exec || comparer->DatabaseType() != dbInterBase
        || !comparer->IBServerOptions().IBCompareOptions.DbCharsetCompare)
        return;
    const QString wanted = m->IBServerOptions().DBCharSet();
    if (wanted == t->IBServerOptions().DBCharSet())
        return;
    // The wanted character set may be empty, and the two statements spell that differently: Null
    // in the system table, NONE for SET NAMES. A wanted UTF8 is a quoted literal here and a bare
    // word there.
    exec->Add(QStringLiteral("UPDATE RDB$DATABASE SET RDB$CHARACTER_SET_NAME = ")
            + (wanted.isEmpty() ? QStringLiteral("Null") : SQLStringLiteral(wanted, dbInterBase)),
        stStatement, QStringLiteral("RDB$DATABASE"), dboDatabase, odbAlter);
    // SET NAMES counts from the next connection on, so it has to stand before the reconnect.
    exec->Add(QStringLiteral("SET NAMES ") + (wanted.isEmpty() ? QStringLiteral("NONE") : wanted), stSetNames,
        QStringLiteral("SET NAMES"), dboUnknown, odbSet);
    exec->AddReConnect();
}

} // namespace OtherDialectScript
