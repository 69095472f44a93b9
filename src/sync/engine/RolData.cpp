/*
 * Renders roles, logins and users as the statements that add or remove them, and queues those
 * statements for a comparison run. One class stands for the three kinds, and UserType selects the
 * wording in the text methods. On MySQL both texts are empty. The static steps pass the same Rol
 * list on three times with a different filter, because the kinds depend on one another. Creation
 * reads the master's list and dropping the target's, and a step ends at once when its side is
 * missing.
 */
#include "sync/engine/RolData.h"

#include "sync/engine/DBComparer.h"
#include "sync/engine/NamedKindSteps.h"
#include "sync/engine/Objs.h"

namespace {

// The N prefix marks a Unicode literal in SQL Server, so a name with characters outside the
// database's code page is kept intact.
QString nLiteral(const QString& text)
{
    return QLatin1Char('N') + SQLStringLiteral(text, dbMSSQL);
}

// The three filters cast without a check, so they may only be given objects that really are
// TRolData, as in the Rol list.
bool isRole(const TDbObj* o) { return static_cast<const TRolData*>(o)->UserType == usrRol; }
bool isLogin(const TDbObj* o) { return static_cast<const TRolData*>(o)->UserType == usrLgn; }
bool isUser(const TDbObj* o) { return static_cast<const TRolData*>(o)->UserType == usrUsr; }

} // namespace

TRolData::TRolData(TCustomObjs* aObjs)
    : TDbObj(aObjs)
{
    fObjType = dboRole;
}

// The prefix keeps keys apart when kinds share a name: a login and a user both called bob give
// "Login: bob" and "User: bob".
QString TRolData::ObjKeyDef() const
{
    switch (UserType) {
    case usrLgn: return QStringLiteral("Login: ") + fObjName;
    case usrUsr: return QStringLiteral("User: ") + fObjName;
    default: return QStringLiteral("Role: ") + fObjName;
    }
}

QString TRolData::Def() const
{
    if (DatabaseType() == dbMySQL)
        return QString();
    if (DatabaseType() == dbMSSQL) {
        switch (UserType) {
        case usrUsr:
            // A user without a LoginName uses its own name as the login. The login is added first
            // because sp_grantdbaccess needs one that exists.
            return QStringLiteral("EXEC sp_addlogin ") + nLiteral(LoginName.isEmpty() ? fObjName : LoginName)
                + QStringLiteral("\r\nEXEC sp_grantdbaccess ") + nLiteral(LoginName.isEmpty() ? fObjName : LoginName)
                + QStringLiteral(", ") + nLiteral(fObjName);
        case usrLgn:
            return QStringLiteral("EXEC sp_addlogin ") + nLiteral(fObjName);
        default:
            if (IsAppRole)
                return QStringLiteral("EXEC sp_addapprole ") + nLiteral(fObjName);
            return QStringLiteral("EXEC sp_addrole ") + nLiteral(fObjName)
                + (OwnName.isEmpty() ? QString() : QStringLiteral(", ") + nLiteral(OwnName));
        }
    }
    if (DatabaseType() == dbSybaseASE) {
        // Each addition is guarded, so a login, user or role that exists already is left alone.
        const QString name = SQLStringLiteral(fObjName, dbSybaseASE);
        switch (UserType) {
        case usrLgn:
            // The login gets no password from the script: it is added locked, and the
            // administrator sets its password (sp_password) and unlocks it.
            return QStringLiteral("if (not exists(select name from master.dbo.syslogins where name = ") + name
                + QStringLiteral("))\r\nbegin\r\n   exec sp_addlogin ") + name + QStringLiteral(", null\r\n   exec sp_locklogin ")
                + name + QStringLiteral(", 'lock'\r\nend");
        case usrUsr:
            // Users belong to one database, so this guard reads the current database's sysusers,
            // while logins and roles are looked up in master. sp_adduser takes the login first and
            // the user name second.
            return QStringLiteral("if (not exists(select name from dbo.sysusers where name = ") + name
                + QStringLiteral("))\r\n   exec sp_adduser ")
                + SQLStringLiteral(LoginName.isEmpty() ? fObjName : LoginName, dbSybaseASE) + QStringLiteral(", ") + name;
        default:
            return QStringLiteral("if (not exists(select name from master.dbo.syssrvroles where name = ") + name
                + QStringLiteral("))\r\n   create role ") + QuoteIdent(fObjName);
        }
    }
    QString s;
    if (!OwnName.isEmpty())
        s = QStringLiteral("/* Role: ") + CommentSafe(fObjName) + QStringLiteral(", Owner: ") + CommentSafe(OwnName)
            + QStringLiteral(" */\r\n");
    return s + QStringLiteral("CREATE ROLE ") + QuoteIdent(fObjName);
}

QString TRolData::DropDef() const
{
    if (DatabaseType() == dbMySQL)
        return QString();
    if (DatabaseType() == dbMSSQL) {
        switch (UserType) {
        case usrUsr: {
            // Upper-casing makes the test catch any spelling, such as guest or Guest. These
            // built-in users get an empty text instead of a drop call.
            const QString upper = fObjName.toUpper();
            if (upper == QLatin1String("SYS") || upper == QLatin1String("GUEST")
                || upper == QLatin1String("INFORMATION_SCHEMA"))
                return QString();
            return QStringLiteral("EXEC sp_revokedbaccess ") + nLiteral(fObjName);
        }
        case usrLgn:
            return QStringLiteral("EXEC sp_droplogin ") + nLiteral(fObjName);
        default:
            return (IsAppRole ? QStringLiteral("EXEC sp_dropapprole ") : QStringLiteral("EXEC sp_droprole "))
                + nLiteral(fObjName);
        }
    }
    // An ASE role passes this test by and gets the DROP ROLE at the end.
    if (DatabaseType() == dbSybaseASE && UserType != usrRol)
        return (UserType == usrUsr ? QStringLiteral("exec sp_dropuser ") : QStringLiteral("exec sp_droplogin "))
            + SQLStringLiteral(fObjName, dbSybaseASE);
    return QStringLiteral("DROP ROLE ") + QuoteIdent(fObjName);
}

void TRolData::CreateRoles(TDBComparer* comparer)
{
    ::TObjs* m = comparer->MasterObjs();
    if (!m)
        return;
    // Users come last because on SQL Server and ASE a user is tied to a login.
    LinkedKindSteps::Create(m->Rol, comparer->SQLExec(), QStringLiteral("Creating roles"), isRole);
    LinkedKindSteps::Create(m->Rol, comparer->SQLExec(), QStringLiteral("Creating logins"), isLogin);
    LinkedKindSteps::Create(m->Rol, comparer->SQLExec(), QStringLiteral("Creating users"), isUser);
}

void TRolData::DropRoles(TDBComparer* comparer)
{
    ::TObjs* t = comparer->TargetObjs();
    if (!t)
        return;
    // The reverse of the creation order: sp_droplogin refuses a login that is still mapped to a
    // database user.
    LinkedKindSteps::Drop(t->Rol, comparer->SQLExec(), QStringLiteral("Dropping users"), isUser);
    LinkedKindSteps::Drop(t->Rol, comparer->SQLExec(), QStringLiteral("Dropping logins"), isLogin);
    LinkedKindSteps::Drop(t->Rol, comparer->SQLExec(), QStringLiteral("Dropping roles"), isRole);
}
