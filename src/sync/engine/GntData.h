#pragma once
// Grants of privileges and roles, for the dialects whose structures the engine reads with them.
// The MySQL reader creates none.
#include "sync/engine/DbObj.h"
#include <QStringList>

class TDBComparer;

class TGntData : public TDbObj {
public:
    explicit TGntData(TCustomObjs* aObjs);
    QString ClassName() const override { return QStringLiteral("TGntData"); }

    /// The stored body when there is one; a role grant "GRANT ROLE " + role + " TO " + grantee
    /// [" WITH ADMIN OPTION"]; else "GRANT " + privileges [+ " ON " + object] + " TO " + grantee
    /// [" WITH GRANT OPTION"].
    QString Def() const override;
    /// "REVOKE " + privileges [+ " ON " + object] + " FROM " + grantee.
    QString DropDef() const override;
    /// Grants are matched by their text.
    QString ObjKeyDef() const override { return Def(); }
    /// The privileges as listed in a statement ("DELETE, INSERT, ...").
    QString PrivilegesText() const;

    TGrantPrivilegeSet Privilege = 0;
    QString User;                    ///< the grantee
    TDbObject GntUserType = dboUser;
    QString GntObjName;              ///< the object, or the role granted
    TDbObject GntObjType = dboTable;
    int Option = 0;                  ///< non-zero: with grant (admin) option
    QStringList Flds;                ///< column list of a column privilege
    TCmpObjType CmpGrantType = coGrant;

    /// Step 47: revokes the target grants the master lacks or changed, then adds the master's.
    static void SyncGrants(TDBComparer* comparer);

private:
    QString ObjectText() const;
};
