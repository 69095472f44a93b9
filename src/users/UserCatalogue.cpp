/*
 * Reads accounts, databases and object names from the server for the user manager. Load() puts an
 * account together from the privilege tables of the mysql schema, using the index order and
 * version rules of UserPrivileges. Errors are handled in two ways: HostsOf(), Databases() and
 * Load() let exceptions reach the caller, while ObjectNames() and ColumnNames() turn them into
 * empty lists.
 */
#include "users/UserCatalogue.h"

#include "driver/Field.h"
#include "driver/MyConnection.h"
#include "driver/MyQuery.h"
#include "driver/MySQLText.h"
#include "users/UserSql.h"

namespace {

// Returns an opened query owned by the caller. Parameter checking is off because the SQL arrives
// complete, with its values already quoted into the text. A failure in Open() passes through to
// the caller.
std::unique_ptr<TMyQuery> open(TMyConnection* session, const QString& sql)
{
    auto q = std::make_unique<TMyQuery>(session);
    q->SetParamCheck(false);
    q->SetSQL(sql);
    q->Open();
    return q;
}

// A column the server's table does not have gives an empty string, which then reads as 0 for a
// limit and as "no" for a privilege.
QString text(const TMyQuery& q, const char* field)
{
    const TField* f = q.FindField(QString::fromLatin1(field));
    return f ? f->AsString() : QString();
}

// A database name as mysql.db holds it for a grant made on exactly that database: `_` and `%`
// may be escaped there.
QString unescapeSchema(const QString& stored)
{
    QString out;
    for (int i = 0; i < stored.size(); ++i) {
        // Drops the backslash and keeps the character after it: my\_shop becomes my_shop. A
        // backslash at the very end has nothing to escape and is kept.
        if (stored[i] == u'\\' && i + 1 < stored.size())
            ++i;
        out += stored[i];
    }
    return out;
}

// Tells a pattern from a plain name: my\_shop is one database, while my_shop and shop% are
// patterns. It must see the stored text before unescapeSchema() removes the backslashes that make
// the difference.
bool hasWildcard(const QString& stored)
{
    for (int i = 0; i < stored.size(); ++i) {
        if (stored[i] == u'\\') {
            ++i;
            continue;
        }
        if (stored[i] == u'_' || stored[i] == u'%')
            return true;
    }
    return false;
}

// Starts with a blank so that it can be appended directly to a table name. Load() uses the same
// filter for all five of its queries.
QString where(TMyConnection* session, const QString& user, const QString& host)
{
    return QStringLiteral(" WHERE User = ") + session->QuoteString(user) + QStringLiteral(" AND Host = ") +
           session->QuoteString(host);
}

} // namespace

namespace UserCatalogue {

// A missing or unconnected session gives version 0, for which the checks for features of 4.0 and
// later answer no.
TUserServer ServerOf(TMyConnection* session)
{
    TUserServer s;
    if (session && session->Connected()) {
        s.version = session->ServerVersionNumber();
        s.mariaDb = session->IsMariaDB();
        s.noBackslashEscapes = session->NoBackslashEscapes();
    }
    return s;
}

// The sorting makes "the first account of that name" a defined choice for loadAccount(): of % and
// localhost, it takes %.
QStringList HostsOf(TMyConnection* session, const QString& user)
{
    auto q = open(session, QStringLiteral("SELECT Host FROM mysql.user WHERE User = ") + session->QuoteString(user) +
                               QStringLiteral(" ORDER BY Host"));
    QStringList hosts;
    for (q->First(); !q->Eof(); q->Next())
        hosts << q->Fields()[0].AsString();
    return hosts;
}

QStringList Databases(TMyConnection* session)
{
    auto q = open(session, QStringLiteral("SHOW DATABASES"));
    QStringList names;
    for (q->First(); !q->Eof(); q->Next())
        names << q->Fields()[0].AsString();
    return names;
}

namespace {

// For lists that merely offer choices, where an error should not interrupt the user. Names read
// before a failure are dropped as well, so the result is either complete or empty.
QStringList firstColumnQuietly(TMyConnection* session, const QString& sql)
{
    QStringList names;
    try {
        auto q = open(session, sql);
        for (q->First(); !q->Eof(); q->Next())
            names << q->Fields()[0].AsString();
    } catch (const std::exception&) {
        names.clear();
    }
    return names;
}

} // namespace

QStringList ObjectNames(TMyConnection* session, const QString& database, TObjectGrant::Level level)
{
    if (!session || !session->Connected() || database.isEmpty())
        return {};
    // A column grant also starts from a table, so both levels share this list. SHOW FULL TABLES
    // returns the kind of table as a second column, which is not read.
    if (level == TObjectGrant::Table || level == TObjectGrant::Column)
        return firstColumnQuietly(session, QStringLiteral("SHOW FULL TABLES FROM ") + MySQLText::QuoteIdentifier(database));
    return firstColumnQuietly(
        session, QStringLiteral("SELECT ROUTINE_NAME FROM information_schema.ROUTINES WHERE ROUTINE_SCHEMA = ") +
                     session->QuoteString(database) + QStringLiteral(" AND ROUTINE_TYPE = ") +
                     session->QuoteString(level == TObjectGrant::Function ? QStringLiteral("FUNCTION")
                                                                          : QStringLiteral("PROCEDURE")) +
                     QStringLiteral(" ORDER BY ROUTINE_NAME"));
}

// Called while a table name is being typed, so incomplete names are normal here; an empty one is
// not sent to the server at all.
QStringList ColumnNames(TMyConnection* session, const QString& database, const QString& table)
{
    if (!session || !session->Connected() || database.isEmpty() || table.isEmpty())
        return {};
    return firstColumnQuietly(session, QStringLiteral("SHOW COLUMNS FROM ") + TUserSql::ObjectName(database, table));
}

// Returns false when mysql.user has no row for this user and host; a failed query throws instead.
// The result is collected in a local account and copied out at the very end, so in both cases the
// caller's account is untouched. The password is left empty, which means "unchanged" when
// altering.
bool Load(TMyConnection* session, const QString& user, const QString& host, const QStringList& databases,
          TUserAccount& account)
{
    const TUserServer server = ServerOf(session);
    const QString filter = where(session, user, host);
    auto u = open(session, QStringLiteral("SELECT * FROM mysql.user") + filter);
    if (u->IsEmpty())
        return false;
    u->First();
    TUserAccount a;
    a.user = text(*u, "user");
    a.host = text(*u, "host");
    if (server.HasResources()) {
        a.queries = text(*u, "max_questions").toInt();
        a.updates = text(*u, "max_updates").toInt();
        a.connections = text(*u, "max_connections").toInt();
    }
    // Index i is the same privilege in the column list and in a.global. Those that GlobalRead()
    // excludes for this server keep the default false.
    const QStringList& columns = UserPrivileges::GlobalColumns();
    for (int i = 0; i < columns.size(); ++i)
        if (UserPrivileges::GlobalRead(i, server))
            a.global[i] = UserPrivileges::YesNo(text(*u, columns[i].toLatin1().constData()));

    auto d = open(session, QStringLiteral("SELECT * FROM mysql.db") + filter);
    const int count = UserPrivileges::SchemaCount(server);
    for (d->First(); !d->Eof(); d->Next()) {
        const QString stored = text(*d, "db");
        if (hasWildcard(stored))
            continue; // a pattern over several databases is no one database's entry
        const QString db = unescapeSchema(stored);
        // Grants can outlive their database or name one that is not in the list; the dialog would
        // have no tree entry for them.
        if (!databases.contains(db))
            continue;
        for (int w = 0; w < count; ++w)
            a.SetSchemaValue(db, w, UserPrivileges::YesNo(text(*d, UserPrivileges::SchemaColumns()[w].toLatin1().constData())));
    }

    // Splits the text of a SET column into upper-case words: "Select,Insert" gives SELECT and
    // INSERT. An empty set gives no words, and so no grants.
    const auto split = [](const QString& set) {
        QStringList out;
        for (const QString& p : set.split(QLatin1Char(','), Qt::SkipEmptyParts))
            out << p.trimmed().toUpper();
        return out;
    };
    auto t = open(session, QStringLiteral("SELECT Db, Table_name, Table_priv FROM mysql.tables_priv") + filter +
                               QStringLiteral(" ORDER BY Db, Table_name"));
    // One row can yield several grants, one for each word. Words outside the Table list, such as
    // GRANT, are left out.
    for (t->First(); !t->Eof(); t->Next())
        for (const QString& p : split(t->Fields()[2].AsString()))
            if (UserPrivileges::ObjectPrivileges(TObjectGrant::Table).contains(p))
                a.objects << TObjectGrant{TObjectGrant::Table, t->Fields()[0].AsString(), t->Fields()[1].AsString(),
                                          QString(), p};
    // The field numbers below follow the order of this SELECT list: 2 is the column name and 3 the
    // privilege set.
    auto c = open(session, QStringLiteral("SELECT Db, Table_name, Column_name, Column_priv FROM mysql.columns_priv") +
                               filter + QStringLiteral(" ORDER BY Db, Table_name, Column_name"));
    for (c->First(); !c->Eof(); c->Next())
        for (const QString& p : split(c->Fields()[3].AsString()))
            a.objects << TObjectGrant{TObjectGrant::Column, c->Fields()[0].AsString(), c->Fields()[1].AsString(),
                                      c->Fields()[2].AsString(), p};
    auto r = open(session, QStringLiteral("SELECT Db, Routine_name, Routine_type, Proc_priv FROM mysql.procs_priv") +
                               filter + QStringLiteral(" ORDER BY Db, Routine_name"));
    // The level must be known before the words are filtered. For a function, "Execute,Alter
    // Routine,Grant" gives two grants, EXECUTE and ALTER ROUTINE, both at Function level.
    for (r->First(); !r->Eof(); r->Next()) {
        const auto level = r->Fields()[2].AsString().toUpper() == QLatin1String("FUNCTION") ? TObjectGrant::Function
                                                                                              : TObjectGrant::Procedure;
        for (const QString& p : split(r->Fields()[3].AsString()))
            if (UserPrivileges::ObjectPrivileges(level).contains(p))
                a.objects << TObjectGrant{level, r->Fields()[0].AsString(), r->Fields()[1].AsString(), QString(), p};
    }
    account = a;
    return true;
}

} // namespace UserCatalogue
