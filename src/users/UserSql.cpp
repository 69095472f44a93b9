/*
 * Builds the SQL text of the account dialogs from plain values, without touching a connection.
 * CreateScript and AlterScript first write the statement for the account itself, in a form chosen
 * by what the server supports, and then share appendPrivileges, which compares two account states
 * and writes a GRANT or REVOKE for each difference it finds. Both scripts quote the account name
 * once and pass it on, so the grant helpers expect it already quoted and insert it as it is.
 */
#include "users/UserSql.h"

#include "driver/MySQLText.h"

namespace {

// Each part starts with a space, so the result can follow a WITH directly. With `all`, zeros are
// written too, which lets an alter set a limit back to 0; without it, 100 queries and no other
// limit give " MAX_QUERIES_PER_HOUR 100".
QString limitsClause(const TUserAccount& a, bool all)
{
    QString out;
    if (all || a.queries != 0)
        out += QStringLiteral(" MAX_QUERIES_PER_HOUR ") + QString::number(a.queries);
    if (all || a.updates != 0)
        out += QStringLiteral(" MAX_UPDATES_PER_HOUR ") + QString::number(a.updates);
    if (all || a.connections != 0)
        out += QStringLiteral(" MAX_CONNECTIONS_PER_HOUR ") + QString::number(a.connections);
    return out;
}

// USAGE grants no privilege of its own; it is there to carry the grant option.
QString grantOptionStatement(const QString& account)
{
    return QStringLiteral("GRANT USAGE ON *.* TO ") + account + QStringLiteral(" WITH GRANT OPTION");
}

// The grants of the three lists that differ between `from` and `to` (create: `from` empty).
void appendPrivileges(QStringList& out, const TUserAccount& from, const TUserAccount& to, const QString& account,
                      const TUserServer& server)
{
    const QStringList& items = UserPrivileges::GlobalItems();
    for (int i = 0; i < items.size(); ++i)
        if (UserPrivileges::GlobalEnabled(i, server) && to.global.value(i) != from.global.value(i))
            out << TUserSql::GlobalGrant(to.global.value(i), items[i], account);
    const QStringList& words = UserPrivileges::SchemaWords();
    const int count = UserPrivileges::SchemaCount(server);
    QStringList databases = to.schema.keys();
    // A database found only in `from` is added so that its words are compared too; otherwise its
    // disappearance from the edited account would produce no statement.
    for (const QString& db : from.schema.keys())
        if (!databases.contains(db))
            databases << db;
    for (const QString& db : databases)
        for (int w = 0; w < count; ++w)
            if (to.SchemaValue(db, w) != from.SchemaValue(db, w))
                out << TUserSql::SchemaGrant(to.SchemaValue(db, w), words[w], db, account);
    // An edited grant matches nothing on the other side, so it gives a REVOKE of its old form here
    // and a GRANT of its new form below.
    for (const TObjectGrant& g : from.objects)
        if (!to.objects.contains(g))
            out << TUserSql::ObjectGrant(false, g, account);
    for (const TObjectGrant& g : to.objects)
        if (!from.objects.contains(g))
            out << TUserSql::ObjectGrant(true, g, account);
}

} // namespace

QString TUserSql::Literal(const QString& text, const TUserServer& server)
{
    return MySQLText::QuoteString(text, server.noBackslashEscapes);
}

QString TUserSql::Account(const QString& user, const QString& host, const TUserServer& server, bool omitAnyHost)
{
    if (host.isEmpty() || (omitAnyHost && host == QLatin1String("%")))
        return Literal(user, server);
    return Literal(user, server) + QLatin1Char('@') + Literal(host, server);
}

QString TUserSql::SchemaName(const QString& database)
{
    QString escaped = database;
    // The backslash goes first: replaced later, it would double the backslashes put before `_` and
    // `%`. A database my_db becomes my\_db.
    escaped.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    escaped.replace(QLatin1Char('_'), QLatin1String("\\_"));
    escaped.replace(QLatin1Char('%'), QLatin1String("\\%"));
    return MySQLText::QuoteIdentifier(escaped);
}

QString TUserSql::ObjectName(const QString& database, const QString& object)
{
    return MySQLText::QuoteIdentifier(database) + QLatin1Char('.') + MySQLText::QuoteIdentifier(object);
}

QString TUserSql::GlobalGrant(bool grant, const QString& item, const QString& account)
{
    return grant ? QStringLiteral("GRANT ") + item + QStringLiteral(" ON *.* TO  ") + account
                 : QStringLiteral("REVOKE ") + item + QStringLiteral(" ON *.* FROM  ") + account;
}

QString TUserSql::SchemaGrant(bool grant, const QString& word, const QString& database, const QString& account)
{
    const QString on = QStringLiteral(" ON ") + SchemaName(database) + QStringLiteral(".*");
    // The grant option is no privilege word of its own.
    if (word == QLatin1String("grant"))
        return grant ? QStringLiteral("GRANT USAGE") + on + QStringLiteral(" TO ") + account +
                           QStringLiteral(" WITH GRANT OPTION")
                     : QStringLiteral("REVOKE GRANT OPTION") + on + QStringLiteral(" FROM ") + account;
    return grant ? QStringLiteral("GRANT ") + word + on + QStringLiteral(" TO  ") + account
                 : QStringLiteral("REVOKE ") + word + on + QStringLiteral(" FROM  ") + account;
}

QString TUserSql::ObjectGrant(bool grant, const TObjectGrant& g, const QString& account)
{
    // A column privilege names its column in parentheses, as in SELECT (`c`) ON `db`.`t`; tables
    // and columns need no keyword after ON, routines do.
    QString what = g.privilege;
    if (g.level == TObjectGrant::Column)
        what += QStringLiteral(" (") + MySQLText::QuoteIdentifier(g.column) + QLatin1Char(')');
    QString on = QStringLiteral(" ON ");
    if (g.level == TObjectGrant::Procedure)
        on += QStringLiteral("PROCEDURE ");
    else if (g.level == TObjectGrant::Function)
        on += QStringLiteral("FUNCTION ");
    on += ObjectName(g.database, g.object);
    return grant ? QStringLiteral("GRANT ") + what + on + QStringLiteral(" TO ") + account
                 : QStringLiteral("REVOKE ") + what + on + QStringLiteral(" FROM ") + account;
}

QStringList TUserSql::CreateScript(const TUserAccount& a, const TUserServer& server)
{
    const QString account = Account(a.user, a.host, server);
    const QString password = Literal(a.password, server);
    QStringList out;
    if (server.HasAccountStatements()) {
        // CREATE USER takes the limits in its own WITH, but the grant option has to follow as a
        // separate GRANT.
        QString limits = limitsClause(a, false);
        out << QStringLiteral("CREATE USER ") + account + QStringLiteral(" IDENTIFIED BY ") + password +
                   (limits.isEmpty() ? QString() : QStringLiteral(" WITH") + limits);
        if (a.grantOption)
            out << grantOptionStatement(account);
    } else {
        QString w;
        // A WITH that nothing follows is a syntax error, so it is written only for the grant
        // option or for a nonzero limit on a server that has limits.
        const bool limits = a.queries != 0 || a.updates != 0 || a.connections != 0;
        if (a.grantOption || (limits && server.HasResources()))
            w = QStringLiteral(" WITH ");
        if (a.grantOption)
            w += QStringLiteral(" GRANT OPTION ");
        if (server.HasResources())
            w += limitsClause(a, false);
        out << QStringLiteral("GRANT USAGE ON *.* TO ") + account + QStringLiteral(" IDENTIFIED BY ") + password + w;
    }
    // The comparison starts from a default account, so what `a` adds to that comes out as grants.
    appendPrivileges(out, TUserAccount(), a, account, server);
    return out;
}

QStringList TUserSql::AlterScript(const TUserAccount& loaded, const TUserAccount& edited, const TUserServer& server)
{
    QStringList out;
    // A null loaded host suppresses the rename; the test is isNull and not isEmpty, so an empty
    // but non-null host still takes part. The rename goes first because the statements after it
    // name the account by its edited host.
    if (!loaded.host.isNull() && edited.host != loaded.host)
        out << Rename(loaded.user, loaded.host, edited.user, edited.host, server);
    const QString account = Account(edited.user, edited.host, server);
    const bool newPassword = !edited.password.isEmpty();
    if (server.HasAccountStatements()) {
        QString s = QStringLiteral("ALTER USER ") + account;
        if (newPassword)
            s += QStringLiteral(" IDENTIFIED BY ") + Literal(edited.password, server);
        // The limits are written in full, zeros included, so WITH has something after it even when
        // no limit is set.
        s += QStringLiteral(" WITH") + limitsClause(edited, true);
        out << s;
        if (edited.grantOption)
            out << grantOptionStatement(account);
    } else {
        QString w = QStringLiteral(" WITH ");
        if (edited.grantOption)
            w += QStringLiteral(" GRANT OPTION ");
        if (server.HasResources())
            w += limitsClause(edited, true);
        // Nothing was added, so the bare WITH is dropped to keep the statement valid.
        if (w == QLatin1String(" WITH "))
            w.clear();
        if (newPassword)
            out << QStringLiteral("GRANT USAGE ON *.* TO ") + account + QStringLiteral(" IDENTIFIED BY ") +
                       Literal(edited.password, server) + w;
        else
            out << QStringLiteral("GRANT USAGE ON *.* TO ") + account + w + QLatin1Char(' ');
    }
    appendPrivileges(out, loaded, edited, account, server);
    return out;
}

QString TUserSql::SetPassword(const QString& user, const QString& host, const QString& password,
                              const TUserServer& server)
{
    // Where the PASSWORD function is used, the server computes the hash from the literal;
    // otherwise the literal is assigned directly.
    const QString value = server.HasPasswordFunction()
                              ? QStringLiteral("PASSWORD(") + Literal(password, server) + QLatin1Char(')')
                              : Literal(password, server);
    if (user.isEmpty())
        return QStringLiteral("set password  = ") + value;
    // The host "%" is left out, so joe at any host is written 'joe', which the server reads as
    // 'joe'@'%'.
    return QStringLiteral("set password for ") + Account(user, host, server, true) + QStringLiteral(" = ") + value;
}

QString TUserSql::Rename(const QString& user, const QString& host, const QString& newUser, const QString& newHost,
                         const TUserServer& server)
{
    return QStringLiteral("RENAME USER ") + Account(user, host, server) + QStringLiteral(" TO ") +
           Account(newUser, newHost, server);
}

QString TUserSql::Drop(const QString& user, const QString& host, const TUserServer& server)
{
    return QStringLiteral("DROP USER ") + Account(user, host, server);
}

QString TUserSql::Display(const QStringList& statements)
{
    QStringList lines;
    // Masking works on one statement at a time, before the joining; an empty list gives an empty
    // text.
    for (const QString& s : statements)
        lines << MySQLText::MaskPasswords(s) + QLatin1Char(';');
    return lines.join(QLatin1Char('\n'));
}

QString TUserSql::Check(const QString& user, const QString& host, const QString& password, const QString& confirm,
                        bool alter)
{
    if (user.isEmpty())
        return QStringLiteral("Missing name.");
    if (host.isEmpty())
        return QStringLiteral("Missing host.");
    // The first refusal that applies wins. In alter mode an empty password passes here, but a
    // filled confirmation still fails the comparison below.
    if (password.isEmpty() && !alter)
        return QStringLiteral("Missing password.");
    if (password != confirm)
        return QStringLiteral("Passwords don't match");
    return QString();
}
