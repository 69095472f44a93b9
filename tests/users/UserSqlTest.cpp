// The account statements without a server: their exact text per server version, the quoting
// of accounts, databases and objects, what alter mode sends, and the refusals of Ok.
#include "users/UserSql.h"

#include <functional>
#include <gtest/gtest.h>
#include <ostream>

// Readable failures.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
// As a script is compared as one list, the separator makes an extra or missing statement visible
// in the failure text.
inline void PrintTo(const QStringList& l, std::ostream* os) { *os << '[' << l.join(QStringLiteral(" | ")).toStdString() << ']'; }

namespace {

// The number is major * 10000 + minor * 100 + patch, so 32358 is 3.23.58 and 101106 is 10.11.6.
// The first flag marks MariaDB; the second says that a backslash is an ordinary character in
// string literals.
const TUserServer mysql3{32358, false, false};
const TUserServer mysql41{40122, false, false};
const TUserServer mysql50{50096, false, false};
const TUserServer mysql51{50173, false, false};
const TUserServer mysql8{80036, false, false};
const TUserServer maria{101106, true, false};

// The base that the cases alter, which is why expected statements begin with 'u'@'h' and, when
// creating, carry IDENTIFIED BY 'p'.
TUserAccount account(const QString& user = QStringLiteral("u"), const QString& host = QStringLiteral("h"))
{
    TUserAccount a;
    a.user = user;
    a.host = host;
    a.password = QStringLiteral("p");
    return a;
}

struct CreateCase {
    const char* name;
    TUserServer server;
    // Changes the base account in place; a case with an empty body tests the plain account.
    std::function<void(TUserAccount&)> edit;
    // Statements in the order they are sent. Spacing counts too, including double and trailing
    // blanks.
    QStringList expected;
};

// The version decides the first statement: up to 5.1 a GRANT USAGE with a password makes the
// account, while MySQL 8 and MariaDB need CREATE USER. That statement can hold limits but no grant
// option, so the option follows in a GRANT of its own. Limits of zero are left out when creating.
TEST(UserSql, CreateScriptPerServer)
{
    const CreateCase cases[] = {
        {"old server, grant option and a queries limit", mysql41,
         [](TUserAccount& a) { a.grantOption = true; a.queries = 10; },
         {"GRANT USAGE ON *.* TO 'u'@'h' IDENTIFIED BY 'p' WITH  GRANT OPTION  MAX_QUERIES_PER_HOUR 10"}},
        {"old server, no limits: no WITH", mysql41, [](TUserAccount&) {}, {"GRANT USAGE ON *.* TO 'u'@'h' IDENTIFIED BY 'p'"}},
        {"old server, updates only", mysql41, [](TUserAccount& a) { a.updates = 5; },
         {"GRANT USAGE ON *.* TO 'u'@'h' IDENTIFIED BY 'p' WITH  MAX_UPDATES_PER_HOUR 5"}},
        {"3.x: limits never written", mysql3, [](TUserAccount& a) { a.grantOption = true; a.queries = 7; },
         {"GRANT USAGE ON *.* TO 'u'@'h' IDENTIFIED BY 'p' WITH  GRANT OPTION "}},
        {"MariaDB: CREATE USER with the non-zero limits, grant option apart", maria,
         [](TUserAccount& a) { a.grantOption = true; a.updates = 5; a.connections = 2; },
         {"CREATE USER 'u'@'h' IDENTIFIED BY 'p' WITH MAX_UPDATES_PER_HOUR 5 MAX_CONNECTIONS_PER_HOUR 2",
          "GRANT USAGE ON *.* TO 'u'@'h' WITH GRANT OPTION"}},
        {"MySQL 8: CREATE USER", mysql8, [](TUserAccount&) {}, {"CREATE USER 'u'@'h' IDENTIFIED BY 'p'"}},
        {"5.0: Event and Trigger are never granted", mysql50,
         [](TUserAccount& a) { a.global.fill(false); a.global[0] = a.global[25] = a.global[26] = true; },
         {"GRANT USAGE ON *.* TO 'u'@'h' IDENTIFIED BY 'p'", "GRANT Select ON *.* TO  'u'@'h'"}},
        {"5.1: Event and Trigger granted", mysql51,
         [](TUserAccount& a) { a.global[25] = a.global[26] = true; },
         {"GRANT USAGE ON *.* TO 'u'@'h' IDENTIFIED BY 'p'", "GRANT Event ON *.* TO  'u'@'h'",
          "GRANT Trigger ON *.* TO  'u'@'h'"}},
        {"database words: wildcards escaped, grant option as its own statement", maria,
         [](TUserAccount& a) {
             // Index 0 is select. Both '_' and '%' are wildcards in a database-level grant, so
             // my_db% is written as my\_db\% to mean this one database.
             a.SetSchemaValue(QStringLiteral("my_db%"), 0, true);
             // Index 6 is the grant option, which is no privilege word that could stand before ON;
             // it becomes GRANT USAGE with WITH GRANT OPTION.
             a.SetSchemaValue(QStringLiteral("my_db%"), 6, true);
             // Set last but expected first: the databases come out ordered by name, not in the
             // order they were set. The back quote is doubled within the quoted name.
             a.SetSchemaValue(QStringLiteral("a`b"), 10, true);
         },
         {"CREATE USER 'u'@'h' IDENTIFIED BY 'p'", "GRANT create temporary tables ON `a``b`.* TO  'u'@'h'",
          "GRANT select ON `my\\_db\\%`.* TO  'u'@'h'", "GRANT USAGE ON `my\\_db\\%`.* TO 'u'@'h' WITH GRANT OPTION"}},
        {"object levels", maria,
         [](TUserAccount& a) {
             // Object grants keep their order in the list. The column name moves into brackets
             // behind the privilege, and routines need the word PROCEDURE or FUNCTION, as both
             // kinds may share a name.
             a.objects << TObjectGrant{TObjectGrant::Table, "d", "t`1", {}, "SELECT"}
                       << TObjectGrant{TObjectGrant::Column, "d", "t", "c`x", "UPDATE"}
                       << TObjectGrant{TObjectGrant::Procedure, "d", "p", {}, "EXECUTE"}
                       << TObjectGrant{TObjectGrant::Function, "d", "f", {}, "ALTER ROUTINE"};
         },
         {"CREATE USER 'u'@'h' IDENTIFIED BY 'p'", "GRANT SELECT ON `d`.`t``1` TO 'u'@'h'",
          "GRANT UPDATE (`c``x`) ON `d`.`t` TO 'u'@'h'", "GRANT EXECUTE ON PROCEDURE `d`.`p` TO 'u'@'h'",
          "GRANT ALTER ROUTINE ON FUNCTION `d`.`f` TO 'u'@'h'"}},
    };
    for (const CreateCase& c : cases) {
        // A fresh account for each case, so no change leaks into the next one.
        TUserAccount a = account();
        c.edit(a);
        EXPECT_EQ(TUserSql::CreateScript(a, c.server), c.expected) << c.name;
    }
}

TEST(UserSql, AccountsAndPasswordsAreEscapedLiterals)
{
    TUserAccount a = account(QStringLiteral("o'ne\\"), QStringLiteral("10.0.%"));
    a.password = QStringLiteral("p'w\\");
    EXPECT_EQ(TUserSql::CreateScript(a, maria).first(), "CREATE USER 'o''ne\\\\'@'10.0.%' IDENTIFIED BY 'p''w\\\\'");
    // With backslash escapes off, doubling would put a second backslash into the name, so here it
    // stays single while quotes are still doubled.
    const TUserServer ansi{101106, true, true};
    EXPECT_EQ(TUserSql::CreateScript(a, ansi).first(), "CREATE USER 'o''ne\\'@'10.0.%' IDENTIFIED BY 'p''w\\'");
    // User and host are quoted separately, so the '@' within a@b is not taken for the separator.
    EXPECT_EQ(TUserSql::Drop(QStringLiteral("a@b"), QStringLiteral("%"), maria), "DROP USER 'a@b'@'%'");
    EXPECT_EQ(TUserSql::Rename(QStringLiteral("u"), QStringLiteral("h"), QStringLiteral("v'"), QStringLiteral("%"), maria),
              "RENAME USER 'u'@'h' TO 'v'''@'%'");
}

struct AlterCase {
    const char* name;
    TUserServer server;
    // Receives both states, since a right set in one of them alone is what produces a GRANT or a
    // REVOKE.
    std::function<void(TUserAccount& loaded, TUserAccount& edited)> edit;
    QStringList expected;
};

TEST(UserSql, AlterSendsOnlyWhatDiffers)
{
    // Unlike when creating, limits of zero are written out, because leaving one out would keep the
    // old limit on the server. Only 3.x gets none. The account statement is sent even if nothing
    // changed.
    const AlterCase cases[] = {
        {"old server, nothing changed: the limits as loaded", mysql41,
         [](TUserAccount& l, TUserAccount& e) { l.queries = e.queries = 3; },
         {"GRANT USAGE ON *.* TO 'u'@'h' WITH  MAX_QUERIES_PER_HOUR 3 MAX_UPDATES_PER_HOUR 0 MAX_CONNECTIONS_PER_HOUR 0 "}},
        {"3.x, nothing changed", mysql3, [](TUserAccount&, TUserAccount&) {}, {"GRANT USAGE ON *.* TO 'u'@'h' "}},
        {"old server, new password and grant option", mysql41,
         [](TUserAccount&, TUserAccount& e) { e.password = "n"; e.grantOption = true; },
         {"GRANT USAGE ON *.* TO 'u'@'h' IDENTIFIED BY 'n' WITH  GRANT OPTION  MAX_QUERIES_PER_HOUR 0 "
          "MAX_UPDATES_PER_HOUR 0 MAX_CONNECTIONS_PER_HOUR 0"}},
        {"MariaDB: Insert cleared, Select set, a database word and an object revoked", maria,
         [](TUserAccount& l, TUserAccount& e) {
             // Loaded but not edited gives a REVOKE, edited but not loaded gives a GRANT. Global
             // rights follow their index, so Select (0) is granted before Insert (1) is revoked;
             // database words and objects come after them.
             l.global[1] = true;
             e.global[0] = true;
             l.SetSchemaValue("d", 0, true);
             l.objects << TObjectGrant{TObjectGrant::Table, "d", "t", {}, "SELECT"};
         },
         {"ALTER USER 'u'@'h' WITH MAX_QUERIES_PER_HOUR 0 MAX_UPDATES_PER_HOUR 0 MAX_CONNECTIONS_PER_HOUR 0",
          "GRANT Select ON *.* TO  'u'@'h'", "REVOKE Insert ON *.* FROM  'u'@'h'", "REVOKE select ON `d`.* FROM  'u'@'h'",
          "REVOKE SELECT ON `d`.`t` FROM 'u'@'h'"}},
        {"MariaDB: a new host renames the account first", maria,
         [](TUserAccount&, TUserAccount& e) { e.host = "%"; e.password = "n"; e.updates = 4; },
         {"RENAME USER 'u'@'h' TO 'u'@'%'",
          "ALTER USER 'u'@'%' IDENTIFIED BY 'n' WITH MAX_QUERIES_PER_HOUR 0 MAX_UPDATES_PER_HOUR 4 "
          "MAX_CONNECTIONS_PER_HOUR 0"}},
        {"5.0: a toggled Event is not sent", mysql50, [](TUserAccount&, TUserAccount& e) { e.global[25] = true; },
         {"GRANT USAGE ON *.* TO 'u'@'h' WITH  MAX_QUERIES_PER_HOUR 0 MAX_UPDATES_PER_HOUR 0 MAX_CONNECTIONS_PER_HOUR 0 "}},
        {"database grant option revoked", maria,
         [](TUserAccount& l, TUserAccount&) { l.SetSchemaValue("x_y", 6, true); },
         {"ALTER USER 'u'@'h' WITH MAX_QUERIES_PER_HOUR 0 MAX_UPDATES_PER_HOUR 0 MAX_CONNECTIONS_PER_HOUR 0",
          "REVOKE GRANT OPTION ON `x\\_y`.* FROM 'u'@'h'"}},
    };
    for (const AlterCase& c : cases) {
        TUserAccount loaded = account(), edited = account();
        // An empty password means that it is kept, so IDENTIFIED BY appears just in the cases that
        // set one. Both sides start equal, and the case then makes the difference.
        loaded.password.clear();
        edited.password.clear();
        c.edit(loaded, edited);
        EXPECT_EQ(TUserSql::AlterScript(loaded, edited, c.server), c.expected) << c.name;
    }
}

TEST(UserSql, SetPasswordStatements)
{
    // The host '%' is left out, as the server assumes it for a bare user name. Other hosts are
    // written and escaped like the user.
    EXPECT_EQ(TUserSql::SetPassword("u", "%", "x", maria), "set password for 'u' = PASSWORD('x')");
    EXPECT_EQ(TUserSql::SetPassword("u", "h'", "x", maria), "set password for 'u'@'h''' = PASSWORD('x')");
    // Without a user the FOR part is missing and the statement applies to the account that is
    // logged in. The two blanks before '=' are part of the expected text.
    EXPECT_EQ(TUserSql::SetPassword("", "", "it's", maria), "set password  = PASSWORD('it''s')");
    // MySQL 8 has no PASSWORD(): the literal is the new password itself.
    EXPECT_EQ(TUserSql::SetPassword("u", "h", "x", mysql8), "set password for 'u'@'h' = 'x'");
}

TEST(UserSql, DisplayMasksEveryPassword)
{
    TUserAccount a = account();
    // The quote inside matters: written as 'S3cret''x' it would end the masking too early if the
    // doubled quote were taken for the end of the literal.
    a.password = QStringLiteral("S3cret'x");
    QStringList statements = TUserSql::CreateScript(a, maria);
    // Together these cover the places where a password can stand: CREATE USER, the older GRANT,
    // PASSWORD() and ALTER USER.
    statements << TUserSql::CreateScript(a, mysql41) << TUserSql::SetPassword("u", "h", a.password, maria)
               << TUserSql::AlterScript(account(), a, maria);
    const QString shown = TUserSql::Display(statements);
    EXPECT_FALSE(shown.contains(QLatin1String("S3cret"))) << shown.toStdString();
    // The exact start shows that the mask replaces the whole literal, leaving no ''x' behind, and
    // that statements are parted by a semicolon and a line break.
    EXPECT_TRUE(shown.startsWith(QLatin1String("CREATE USER 'u'@'h' IDENTIFIED BY '***';\n"))) << shown.toStdString();
}

TEST(UserSql, OkRefusalsInOrder)
{
    struct Case {
        const char *user, *host, *password, *confirm;
        bool alter;
        // An empty text means that Ok may go on.
        const char* expected;
    };
    // The early rows have several faults at once, so they fix the order of the checks: name, host,
    // password, then confirmation. The third row, for example, has no password and an unequal
    // confirmation, and reports the missing password.
    const Case cases[] = {
        {"", "", "", "x", false, "Missing name."},
        {"u", "", "", "x", false, "Missing host."},
        {"u", "h", "", "x", false, "Missing password."},
        {"u", "h", "a", "b", false, "Passwords don't match"},
        {"u", "h", "", "", true, ""}, // alter: an empty password keeps the old one
        {"u", "h", "", "b", true, "Passwords don't match"},
        {"u", "h", "a", "a", false, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TUserSql::Check(c.user, c.host, c.password, c.confirm, c.alter), QString::fromUtf8(c.expected))
            << c.user << "/" << c.host << "/" << c.password << "/" << c.confirm;
}

} // namespace
