#pragma once
// The statements of the user manager and the password dialog. Accounts are written as string
// literals ('user'@'host', quotes and backslashes escaped), databases and objects as back-quoted
// identifiers (back quotes doubled); privilege words come only from the fixed lists.
#include "users/UserAccount.h"

#include <QString>
#include <QStringList>

class TUserSql {
public:
    /// 'user'@'host'; with an empty host (or when `omitAnyHost` and the host is "%") 'user' alone.
    static QString Account(const QString& user, const QString& host, const TUserServer& server,
                           bool omitAnyHost = false);
    /// A password as a string literal.
    static QString Literal(const QString& text, const TUserServer& server);
    /// A database name for a database-level grant: `_` and `%` escaped (they are wildcards
    /// there), then back-quoted.
    static QString SchemaName(const QString& database);
    /// `db`.`object`.
    static QString ObjectName(const QString& database, const QString& object);

    /// The statements that create `account`, in order: the account (with its password and
    /// limits), the grant option, each checked and enabled global item, each checked word of
    /// each database, each object grant.
    static QStringList CreateScript(const TUserAccount& account, const TUserServer& server);
    /// The statements that turn `loaded` into `edited`: a RENAME USER when the host changed,
    /// the account statement (a new password only when one was typed; the limits always), the
    /// grant option when checked, then GRANT or REVOKE for each global item, database word and
    /// object grant whose value differs from the loaded one.
    static QStringList AlterScript(const TUserAccount& loaded, const TUserAccount& edited, const TUserServer& server);

    /// GRANT or REVOKE of one global item (its text from UserPrivileges::GlobalItems()).
    static QString GlobalGrant(bool grant, const QString& item, const QString& account);
    /// GRANT or REVOKE of one per-database word; "grant" is the grant option on that database.
    static QString SchemaGrant(bool grant, const QString& word, const QString& database, const QString& account);
    /// GRANT or REVOKE of a table, column, procedure or function privilege.
    static QString ObjectGrant(bool grant, const TObjectGrant& g, const QString& account);

    /// SET PASSWORD for the account, or for the current account when `user` is empty. An account
    /// whose host is "%" is named without its host.
    static QString SetPassword(const QString& user, const QString& host, const QString& password,
                               const TUserServer& server);
    static QString Rename(const QString& user, const QString& host, const QString& newUser, const QString& newHost,
                         const TUserServer& server);
    static QString Drop(const QString& user, const QString& host, const TUserServer& server);

    /// The statements as the SQL page shows them: one a line, password literals as '***'.
    static QString Display(const QStringList& statements);

    /// The refusal of the user manager's Ok, in the order checked; empty when the input is
    /// accepted. In alter mode an empty password keeps the account's password.
    static QString Check(const QString& user, const QString& host, const QString& password, const QString& confirm,
                         bool alter);
};
