#pragma once
// Roles, logins and users of the dialects that have them. The MySQL reader creates none.
#include "sync/engine/DbObj.h"

class TDBComparer;

enum TUserType : uint8_t { usrRol, usrLgn, usrUsr };

class TRolData : public TDbObj {
public:
    explicit TRolData(TCustomObjs* aObjs);
    QString ClassName() const override { return QStringLiteral("TRolData"); }

    /// SQL Server: the system procedure calls that add the role, application role or user
    /// (login and database access); ASE: a block that adds the login (locked, without a
    /// password), user or role when the server has none of that name; elsewhere "CREATE ROLE "
    /// + name, after a comment naming the owner when there is one.
    QString Def() const override;
    /// SQL Server: the calls that remove it (none for SYS, GUEST and INFORMATION_SCHEMA); ASE:
    /// sp_dropuser or sp_droplogin for a user or login; elsewhere "DROP ROLE " + name.
    QString DropDef() const override;
    /// "Role: ", "Login: " or "User: " and the name.
    QString ObjKeyDef() const override;

    QString OwnName;
    int IsAppRole = 0;
    QString LoginName;
    QString Password, EncryptedPassword;  ///< never written into a script
    TUserType UserType = usrRol;

    /// Step 43: "/* Creating roles */", "/* Creating logins */", "/* Creating users */".
    static void CreateRoles(TDBComparer* comparer);
    /// Step 48: "/* Dropping users */", "/* Dropping logins */", "/* Dropping roles */".
    static void DropRoles(TDBComparer* comparer);
};
