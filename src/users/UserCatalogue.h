#pragma once
// Reads accounts and their privileges from the server's own tables (mysql.user, mysql.db,
// mysql.tables_priv, mysql.columns_priv, mysql.procs_priv); nothing here writes.
#include "users/UserAccount.h"

#include <QString>
#include <QStringList>

class TMyConnection;

namespace UserCatalogue {
/// What the statements need to know of the session's server.
TUserServer ServerOf(TMyConnection* session);
/// The hosts of the accounts named exactly `user`, in host order. Errors pass on.
QStringList HostsOf(TMyConnection* session, const QString& user);
/// Loads the account user@host: limits, global items (by the version rules), per-database
/// words of `databases`, object grants. False (account untouched) when there is no such
/// account. The password is never read. Errors pass on.
bool Load(TMyConnection* session, const QString& user, const QString& host, const QStringList& databases,
          TUserAccount& account);
/// The names SHOW DATABASES lists.
QStringList Databases(TMyConnection* session);
/// The objects of a database a privilege of that level may name: tables and views, or
/// procedures, or functions; empty when they cannot be read.
QStringList ObjectNames(TMyConnection* session, const QString& database, TObjectGrant::Level level);
/// The columns of a table; empty when they cannot be read.
QStringList ColumnNames(TMyConnection* session, const QString& database, const QString& table);
} // namespace UserCatalogue
