/*
 * Builds GRANT and REVOKE statements from a privilege bit set, an object or role and a grantee,
 * and brings the target's grants in line with the master's. Def and DropDef share PrivilegesText
 * and ObjectText, while role grants take their own branch by dialect. Def's text is also the key
 * by which grants are matched, so a changed grant appears as one to revoke and one to add.
 * SyncGrants writes these in that order and records the outcome in ObjCreated.
 */
#include "sync/engine/GntData.h"

#include "sync/engine/CustomSQLExec.h"
#include "sync/engine/DBComparer.h"
#include "sync/engine/Objs.h"

namespace {

/// The statement word of a privilege: its name split into words ("gntCreateDatabaseLink" is
/// "CREATE DATABASE LINK"; INDEXTYPE and TABLESPACE are one word each).
QString privilegeWord(TGrantPrivilege p, TDatabaseType db = dbAbstract)
{
    // Oracle's system privileges to drop another schema's objects say ANY.
    if (db == dbOracle && (p == gntDropSynonym || (p >= gntDropTable && p <= gntDropIndexType)))
        return QStringLiteral("DROP ANY ") + privilegeWord(p).mid(5);
    // Indexed by the privilege's enum value, so the order must follow TGrantPrivilege. The Oracle
    // case above calls back without a dialect and so reaches this table too: "DROP TABLE" loses
    // its first five characters and becomes "DROP ANY TABLE".
    static const char* const names[] = {"All", "Insert", "Update", "Delete", "Select", "Execute", "References",
        "Alter", "CreateDatabaseLink", "CreateSequence", "CreateSession", "CreateTrigger", "CreateProcedure",
        "CreateType", "CreateSynonym", "CreatePublicSynonym", "DropSynonym", "DropPublicSynonym", "CreateTable",
        "CreateView", "CreateIndextype", "CreateRule", "CreateDefault", "CreateFunction", "CreateDatabase",
        "BackupDatabase", "BackupLog", "DumpDatabase", "DumpTransaction", "ViewAnyDatabase", "TruncateTable",
        "UpdateStatistics", "DeleteStatistics", "UnlimitedTablespace", "DropTable", "DropView", "DropTrigger",
        "DropProcedure", "DropSequence", "DropType", "DropIndextype", "ForceAnyTransaction"};
    const QString name = QString::fromLatin1(names[p]);
    QString out;
    for (int i = 0; i < name.size(); ++i) {
        // Each capital after the first letter starts a new word. That is why "Indextype" and
        // "Tablespace" have no inner capital: "CreateIndextype" must give "CREATE INDEXTYPE".
        if (i > 0 && name.at(i).isUpper())
            out += QLatin1Char(' ');
        out += name.at(i).toUpper();
    }
    return out;
}

// Tells whether the compare options include this kind of grant. Whatever is neither a role nor a
// user grant, system privileges among them, falls under coObjGrant.
bool taken(const TGntData* g, TCmpObjSetType co)
{
    if (g->GntObjType == dboRole)
        return coIn(co, coRoleGrant);
    if (g->GntObjType == dboUser)
        return coIn(co, coUserGrant);
    return coIn(co, coObjGrant);
}

} // namespace

TGntData::TGntData(TCustomObjs* aObjs)
    : TDbObj(aObjs)
{
    fObjType = dboGrant;
}

QString TGntData::PrivilegesText() const
{
    // The object privileges first, in their fixed order, then the system privileges.
    const TGrantPrivilege order[] = {gntDelete, gntInsert, gntSelect, gntUpdate, gntReferences, gntExecute, gntAll};
    QString s;
    // The 1 is widened to the set's type before the shift: the name table has 42 entries, more
    // than a 32-bit integer has bits.
    for (TGrantPrivilege p : order)
        if (Privilege & (TGrantPrivilegeSet(1) << p))
            s += privilegeWord(p) + QStringLiteral(", ");
    // Only this loop passes the dialect, because the words that differ on Oracle are all DROP
    // privileges.
    for (int p = gntAlter; p <= gntForceAnyTransaction; ++p)
        if (Privilege & (TGrantPrivilegeSet(1) << p))
            s += privilegeWord(TGrantPrivilege(p), DatabaseType()) + QStringLiteral(", ");
    // Cuts the last comma and space; an empty text stays empty.
    s.chop(2);
    // A single update privilege on columns a and b reads UPDATE (a, b), with each name quoted for
    // the dialect.
    if (!Flds.isEmpty()) {
        QStringList cols;
        for (const QString& f : Flds)
            cols << QuoteIdent(f);
        s += QStringLiteral(" (") + cols.join(QStringLiteral(", ")) + QLatin1Char(')');
    }
    return s;
}

// An empty result tells Def and DropDef to leave ON out, as for system privileges, which name no
// object.
QString TGntData::ObjectText() const
{
    if (GntObjName.isEmpty())
        return QString();
    return (GntObjType == dboProcedure && DatabaseType() == dbInterBase ? QStringLiteral("PROCEDURE ") : QString())
        + QuoteIdent(GntObjName);
}

QString TGntData::Def() const
{
    // A stored body wins over the fields and over the dialect. Since ObjKeyDef returns this text,
    // any change of wording here also changes which grants match.
    if (!fBody.isEmpty())
        return fBody;
    // The empty text makes SyncGrants pass the grant over.
    if (DatabaseType() == dbMySQL)
        return QString();
    if (GntObjType == dboRole) {
        const QString admin = Option ? QStringLiteral(" WITH ADMIN OPTION") : QString();
        switch (DatabaseType()) {
        case dbOracle:
        case dbPostgreSQL:
        case dbInterBase:
            // These grant a role by its name alone; the word ROLE there is refused.
            return QStringLiteral("GRANT ") + QuoteIdent(GntObjName) + QStringLiteral(" TO ") + QuoteIdent(User) + admin;
        case dbMSSQL:
            // The procedure takes role and member as string arguments, hence literals instead of
            // quoted identifiers. It has no admin option, so Option is not used.
            return QStringLiteral("EXEC sp_addrolemember ") + SQLStringLiteral(GntObjName, dbMSSQL) + QStringLiteral(", ")
                + SQLStringLiteral(User, dbMSSQL);
        default:
            return QStringLiteral("GRANT ROLE ") + QuoteIdent(GntObjName) + QStringLiteral(" TO ") + QuoteIdent(User) + admin;
        }
    }
    const QString object = ObjectText();
    return QStringLiteral("GRANT ") + PrivilegesText() + (object.isEmpty() ? QString() : QStringLiteral(" ON ") + object)
        + QStringLiteral(" TO ") + QuoteIdent(User) + (Option ? QStringLiteral(" WITH GRANT OPTION") : QString());
}

// Works from the fields alone and does not read a stored body, so they must be filled for such a
// grant as well. The role cases mirror those in Def and should change together with them.
QString TGntData::DropDef() const
{
    if (DatabaseType() == dbMySQL)
        return QString();
    if (GntObjType == dboRole) {
        switch (DatabaseType()) {
        case dbMSSQL:
            return QStringLiteral("EXEC sp_droprolemember ") + SQLStringLiteral(GntObjName, dbMSSQL) + QStringLiteral(", ")
                + SQLStringLiteral(User, dbMSSQL);
        case dbOracle:
        case dbPostgreSQL:
        case dbInterBase:
            return QStringLiteral("REVOKE ") + QuoteIdent(GntObjName) + QStringLiteral(" FROM ") + QuoteIdent(User);
        default:
            return QStringLiteral("REVOKE ROLE ") + QuoteIdent(GntObjName) + QStringLiteral(" FROM ") + QuoteIdent(User);
        }
    }
    const QString object = ObjectText();
    return QStringLiteral("REVOKE ") + PrivilegesText() + (object.isEmpty() ? QString() : QStringLiteral(" ON ") + object)
        + QStringLiteral(" FROM ") + QuoteIdent(User);
}

void TGntData::SyncGrants(TDBComparer* comparer)
{
    ::TObjs* m = comparer->MasterObjs();
    ::TObjs* t = comparer->TargetObjs();
    TCustomSQLExec* exec = comparer->SQLExec();
    if (!m || !t || !exec)
        return;
    const TCmpObjSetType co = comparer->CompareObjects();
    // Revokes come first. If a grant only gained the grant option, its old and new texts differ;
    // revoking the old one after adding the new one would take the fresh privilege away.
    for (int i = 0; i < t->Gnt.Count(); ++i) {
        auto* g = static_cast<TGntData*>(t->Gnt.Objects(i));
        if (!g || g->RefObj() || !g->ObjCreated() || !taken(g, co) || g->Def().isEmpty())
            continue;
        // Leaves the full text of the revoked grant in the script. CommentSafe is applied because
        // the text stands inside a comment.
        exec->AddComment(QStringLiteral("/* DROP: -- ") + CommentSafe(g->Def()) + QStringLiteral(" */"));
        exec->Add(g->DropDef(), stStatement, g->User, dboGrant, odbDrop);
        g->SetObjCreated(false);
    }
    bool wrote = false;
    for (int i = 0; i < m->Gnt.Count(); ++i) {
        auto* g = static_cast<TGntData*>(m->Gnt.Objects(i));
        // Only ObjCreated is asked here, not RefObj, so a matched master grant is skipped only if
        // it is already marked as created.
        if (!g || g->ObjCreated() || !taken(g, co) || g->Def().isEmpty())
            continue;
        if (!wrote)
            exec->AddComment(QStringLiteral("/* Create(Add) Grant */"));
        wrote = true;
        exec->Add(g->Def(), stStatement, g->User, dboGrant, odbCreate);
        g->SetObjCreated(true);
    }
    if (wrote)
        exec->AddComment(QStringLiteral("\r\n"));
}
