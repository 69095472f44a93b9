// The account dialogs against the test server: accounts created and altered at every level
// and read back with SHOW GRANTS, passwords changed and tried with a new login, renames and
// drops, names with quotes, back quotes, '@' and '%' hosts, and no password in what the
// monitor sees.
#include "ServerTestSupport.h"
#include "data/FramecxList.h"
#include "driver/MySQLMonitor.h"
#include "editor/FrameecSQL.h"
#include "users/FormSetPassword.h"
#include "users/FormUserManager.h"
#include "users/UserCatalogue.h"
#include "users/UserSql.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTreeWidget>
#include <gtest/gtest.h>
#include <ostream>

// Readable failures.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
// GoogleTest finds PrintTo by argument-dependent lookup, so both overloads have to stay in the
// global namespace with QString; inside the unnamed namespace below they would not be found. The "
// | " between items shows where one statement of a script ends and the next begins.
inline void PrintTo(const QStringList& l, std::ostream* os) { *os << '[' << l.join(QStringLiteral(" | ")).toStdString() << ']'; }

namespace {

// Fixture for one scratch database and one administering session. Tests register their accounts
// through user(), drive a dialog whose messages land in errors and infos, then read the outcome
// back from the server with grants() and login(), so what is checked is the server's state and not
// the dialog's own view of it.
class Users : public testsupport::ScratchSuite<Users> {
public:
    static constexpr const char* Prefix = "usr";
    // The targets of the object grants below. Some tests count what the dialog lists, two columns
    // for t and one function, so another column or function here changes those expectations.
    static constexpr const char* Statements[] = {
        "CREATE TABLE t (id INT PRIMARY KEY, c INT)",
        "CREATE PROCEDURE p() SELECT 1",
        "CREATE FUNCTION f() RETURNS INT RETURN 1",
    };

protected:
    // The server description decides how account names are quoted, so it has to be read from the
    // live session before a test calls account() or dialog().
    void SetUpSession() override { server = UserCatalogue::ServerOf(session.get()); }
    void TearDown() override
    {
        // Each drop has its own try block, so one failure neither hides the test's result nor
        // leaves the remaining accounts behind. IF EXISTS covers hosts that a test has renamed
        // away or dropped itself.
        for (const auto& [user, host] : made)
            try {
                session->ExecSQL(QStringLiteral("DROP USER IF EXISTS ") + TUserSql::Account(user, host, server));
            } catch (...) {
            }
    }
    /// A user name of this process, dropped (with the hosts given) after the test.
    QString user(const QString& base, const QStringList& hosts)
    {
        // The process id keeps parallel runs on one server apart. The hosts are noted before
        // anything is created, so cleanup also happens when a test stops halfway; a host that an
        // account will be renamed to must be listed as well.
        const QString name = base + QString::number(QCoreApplication::applicationPid());
        for (const QString& h : hosts)
            made.append({name, h});
        return name;
    }
    QString account(const QString& u, const QString& h) const { return TUserSql::Account(u, h, server); }
    QStringList grants(const QString& u, const QString& h) const
    {
        // SHOW GRANTS gives one row per level and object, the global row first. An account without
        // rights still has its USAGE row, which is why tests take a size of 1 to mean that no
        // database or object grant is left.
        TMyQuery q(session.get());
        // The account name is part of the statement text and may hold nearly any character, so
        // parameter parsing is switched off before the text is set.
        q.SetParamCheck(false);
        q.SetSQL(QStringLiteral("SHOW GRANTS FOR ") + account(u, h));
        q.Open();
        QStringList out;
        for (q.First(); !q.Eof(); q.Next())
            out << q.Fields()[0].AsString();
        return out;
    }
    static QString dbName() { return ScratchSuite<Users>::db->name(); }
    /// The schema privilege `word` of the database in the dialog's tree.
    static QTreeWidgetItem* schemaItem(TformUserManager& d, const QString& database, const QString& word)
    {
        // Databases are the top-level items and their privilege words the children, both matched
        // exactly on column 0. The check box of a word sits in column 1. The result is null when
        // either is absent, and callers use it directly.
        QTreeWidget* tree = d.fraSchemaPrivs->cxtrData;
        for (int i = 0; i < tree->topLevelItemCount(); ++i)
            if (tree->topLevelItem(i)->text(0) == database)
                for (int w = 0; w < tree->topLevelItem(i)->childCount(); ++w)
                    if (tree->topLevelItem(i)->child(w)->text(0) == word)
                        return tree->topLevelItem(i)->child(w);
        return nullptr;
    }
    static QListWidgetItem* globalItem(TformUserManager& d, const QString& text)
    {
        const auto found = d.cxchkPrivs->findItems(text, Qt::MatchExactly);
        return found.isEmpty() ? nullptr : found.first();
    }
    // Without a user the dialog opens in create mode, with one in alter mode for exactly that user
    // and host. The callbacks write into the fixture's lists, so the dialog must not outlive the
    // fixture.
    std::unique_ptr<TformUserManager> dialog(const QString& u = QString(), const QString& h = QString())
    {
        auto d = std::make_unique<TformUserManager>(session.get());
        d->ShowError = [this](const QString& m) { errors << m; };
        d->ShowInfo = [this](const QString& m) { infos << m; };
        d->setHost(QStringLiteral("server.example"));
        d->setUser(u);
        d->setAccountHost(h);
        d->setEdit(!u.isEmpty());
        // The mode, user and host have to be set before this call, which fills the form from them.
        // EXPECT is used because an ASSERT cannot stand in a function that returns a value.
        EXPECT_TRUE(d->FormShow());
        return d;
    }
    // Fills the controls from the general to the particular, since the object and column lists
    // depend on the level, database and table chosen before them. An empty column stands for the
    // levels that have none.
    void addObject(TformUserManager& d, TObjectGrant::Level level, const QString& object, const QString& column,
                   const QString& privilege)
    {
        d.coboLevel->setCurrentIndex(d.coboLevel->findData(int(level)));
        d.coboObjectDb->setCurrentText(dbName());
        // This must also take a name that the list does not offer: the failed Ok test enters
        // "no_such_table" this way to get a grant that the server refuses.
        d.coboObject->setCurrentText(object);
        d.coboColumn->setCurrentText(column);
        d.coboPrivilege->setCurrentText(privilege);
        d.btnAddPriv->click();
    }
    /// Logs in as the account over TCP; the server's error text when it fails.
    QString login(const QString& u, const QString& password) const
    {
        // A separate connection, so the attempt leaves the administering session and its login
        // alone. An empty result means that the server accepted the password.
        auto c = drivertest::newConnection();
        c->SetUsername(u);
        c->SetPassword(password);
        try {
            c->Open();
        } catch (const std::exception& e) {
            return QString::fromUtf8(e.what());
        }
        return QString();
    }

    TUserServer server;
    // User and host pairs for TearDown. One name with three hosts makes three entries, because the
    // server treats them as three accounts.
    QList<QPair<QString, QString>> made;
    QStringList errors, infos;
};

TEST_F(Users, CreateAtEveryLevelWithAnAwkwardName)
{
    // The name holds a quote, a back quote, an '@' and a backslash, each of which could end or
    // split a badly quoted account. The host is registered as '%' since the test ticks "any host"
    // later.
    const QString u = user(QStringLiteral("o'n`e@x\\"), {QStringLiteral("%")});
    QStringList monitored;
    // Declared after the list that its callback fills, so it is destroyed first and cannot write
    // to a list that is gone.
    TMySQLMonitor monitor;
    monitor.OnSQL = [&](const TMyConnection*, const QString& text, TMonitorFlag) { monitored << text; };
    monitor.SetActive(true);

    auto d = dialog();
    EXPECT_EQ(d->cxedHost->text(), "server.example");
    d->cxedUser->setText(u);
    d->cxchkAnyHost->setChecked(true);
    EXPECT_EQ(d->cxedHost->text(), "%");
    d->cxedPassword->setText(QStringLiteral("Pw'1\\x"));
    d->cxedPasswordre->setText(QStringLiteral("Pw'1\\x"));
    d->cxqueries->setValue(10);
    d->cxchkgrant->setChecked(true);
    // A hard stop, because the lines below use the items found without a null check. Event and
    // Trigger are the last two entries, indexes 25 and 26 in the builder's array.
    ASSERT_EQ(d->cxchkPrivs->count(), 27);
    for (const char* item : {"Select", "Event", "Trigger"}) {
        ASSERT_TRUE(globalItem(*d, item)->flags() & Qt::ItemIsEnabled) << item; // 10.11 is past 5.1
        globalItem(*d, item)->setCheckState(Qt::Checked);
    }
    ASSERT_EQ(schemaItem(*d, dbName(), "select")->parent()->childCount(), 17);
    // These two words end up in one row of SHOW GRANTS: "grant" is not a privilege in the list but
    // becomes WITH GRANT OPTION behind SELECT.
    schemaItem(*d, dbName(), "select")->setCheckState(1, Qt::Checked);
    schemaItem(*d, dbName(), "grant")->setCheckState(1, Qt::Checked);
    // A table right and a column right on the same table are two grants when sent, yet the server
    // reports them as one row, "INSERT, UPDATE (`c`)", which is what is expected further down.
    addObject(*d, TObjectGrant::Table, "t", "", "INSERT");
    addObject(*d, TObjectGrant::Column, "t", "c", "UPDATE");
    // The lists offer what the database holds for the level.
    EXPECT_EQ(d->coboColumn->count(), 2);
    EXPECT_EQ(d->coboColumn->itemText(1), "c");
    addObject(*d, TObjectGrant::Procedure, "p", "", "EXECUTE");
    addObject(*d, TObjectGrant::Function, "f", "", "ALTER ROUTINE");
    EXPECT_EQ(d->coboObject->count(), 1);
    EXPECT_EQ(d->coboObject->itemText(0), "f");
    // The SQL page is brought to the front before its text is read, so that it shows the settings
    // made above.
    d->cxpacoUser->setCurrentWidget(d->fraSQL);
    const QString page = d->fraSQL->SynecSQL->Text();
    EXPECT_TRUE(page.contains(QLatin1String("IDENTIFIED BY '***'"))) << page.toStdString();
    EXPECT_FALSE(page.contains(QLatin1String("Pw'1"))) << page.toStdString();

    ASSERT_TRUE(d->Apply()) << errors.join('\n').toStdString();
    EXPECT_EQ(infos, QStringList{"User successfully created"});
    EXPECT_EQ(d->result(), QDialog::Accepted);

    const QString acc = QStringLiteral("`o'n``e@x\\") + QString::number(QCoreApplication::applicationPid()) + "`@`%`";
    QString escapedDb = dbName();
    // In a database-level grant '_' is a wildcard for one character, so the name is stored as
    // "\_". Table and routine grants take the name literally, hence the plain dbName() in their
    // expectations.
    escapedDb.replace('_', "\\_");
    const QStringList g = grants(u, "%");
    const QString all = g.join('\n');
    // The expected hash is computed by the server from the same password. Its SQL literal
    // 'Pw\'1\\x' reads as Pw'1\x, the text typed into both fields.
    EXPECT_TRUE(g.contains("GRANT SELECT, EVENT, TRIGGER ON *.* TO " + acc + " IDENTIFIED BY PASSWORD '" +
                           drivertest::scalar(QString(), "SELECT PASSWORD('Pw\\'1\\\\x')") +
                           "' WITH GRANT OPTION MAX_QUERIES_PER_HOUR 10"))
        << all.toStdString();
    EXPECT_TRUE(g.contains("GRANT SELECT ON `" + escapedDb + "`.* TO " + acc + " WITH GRANT OPTION")) << all.toStdString();
    EXPECT_TRUE(g.contains("GRANT INSERT, UPDATE (`c`) ON `" + dbName() + "`.`t` TO " + acc)) << all.toStdString();
    EXPECT_TRUE(g.contains("GRANT EXECUTE ON PROCEDURE `" + dbName() + "`.`p` TO " + acc)) << all.toStdString();
    EXPECT_TRUE(g.contains("GRANT ALTER ROUTINE ON FUNCTION `" + dbName() + "`.`f` TO " + acc)) << all.toStdString();
    EXPECT_EQ(login(u, "Pw'1\\x"), QString());
    for (const QString& text : monitored)
        EXPECT_FALSE(text.contains(QLatin1String("Pw'1"))) << text.toStdString();
    // Guards the loop above, which would pass on an empty list without having looked at a single
    // statement.
    EXPECT_FALSE(monitored.isEmpty());
}

TEST_F(Users, AlterLoadsTheRightHostAndSendsOnlyChanges)
{
    // Three hosts under one name: h1 is a bystander with other rights, h2 is the account being
    // edited, and '%' is the name it gets by the rename.
    const QString u = user(QStringLiteral("alt"), {"h1.example", "h2.example", "%"});
    const QString other = account(u, "h1.example"), mine = account(u, "h2.example");
    session->ExecSQL("CREATE USER " + other + " IDENTIFIED BY 'a'");
    session->ExecSQL("GRANT DELETE ON *.* TO " + other);
    session->ExecSQL("CREATE USER " + mine + " IDENTIFIED BY 'b' WITH MAX_UPDATES_PER_HOUR 7");
    session->ExecSQL("GRANT SELECT, INSERT ON *.* TO " + mine);
    session->ExecSQL("GRANT SELECT ON " + TUserSql::SchemaName(dbName()) + ".* TO " + mine);
    session->ExecSQL("GRANT SELECT ON `" + dbName() + "`.`t` TO " + mine);
    // Kept from before the change, to show later that renaming and altering with an empty password
    // field leave the stored hash as it was.
    const QString hash = drivertest::scalar(QString(), "SELECT Password FROM mysql.user WHERE User = '" + u +
                                                           "' AND Host = 'h2.example'");

    auto d = dialog(u, "h2.example");
    EXPECT_TRUE(d->cxedUser->isReadOnly());
    EXPECT_EQ(d->cxedHost->text(), "h2.example");
    EXPECT_EQ(d->cxedPassword->text(), QString()); // the stored hash is never put into the field
    EXPECT_EQ(d->cxupdates->value(), 7);
    EXPECT_EQ(globalItem(*d, "Insert")->checkState(), Qt::Checked);
    EXPECT_EQ(globalItem(*d, "Delete")->checkState(), Qt::Unchecked); // h1's right, not this account's
    EXPECT_EQ(schemaItem(*d, dbName(), "select")->checkState(1), Qt::Checked);
    // One entry for the table grant on t; the database-level SELECT belongs to the schema tree.
    // The item is used by index below, so the test stops here if it is missing.
    ASSERT_EQ(d->trvObjectPrivs->topLevelItemCount(), 1);

    // Checked and cleared again: nothing for it.
    globalItem(*d, "Drop")->setCheckState(Qt::Checked);
    globalItem(*d, "Drop")->setCheckState(Qt::Unchecked);
    globalItem(*d, "Insert")->setCheckState(Qt::Unchecked);
    globalItem(*d, "Update")->setCheckState(Qt::Checked);
    // Clearing a box that was loaded as checked asks for a revoke, here once for the database and
    // once for the table.
    schemaItem(*d, dbName(), "select")->setCheckState(1, Qt::Unchecked);
    d->trvObjectPrivs->topLevelItem(0)->setCheckState(0, Qt::Unchecked);
    d->cxchkAnyHost->setChecked(true);
    const QStringList script = d->Script();
    // The rename has to come first, because the statements after it already address the account by
    // its new host.
    EXPECT_EQ(script.first(), "RENAME USER " + mine + " TO " + account(u, "%"));
    EXPECT_FALSE(script.join('\n').contains("Drop")) << script.join('\n').toStdString();
    ASSERT_TRUE(d->Apply()) << errors.join('\n').toStdString();
    EXPECT_EQ(infos, QStringList{"User successfully altered"});

    const QString acc = "`" + u + "`@`%`";
    // Comparing the whole list also proves that the database and table rows are gone. SELECT was
    // loaded and not touched, INSERT was replaced by UPDATE, and the limit of 7 and the hash are
    // carried over.
    EXPECT_EQ(grants(u, "%"), QStringList{"GRANT SELECT, UPDATE ON *.* TO " + acc + " IDENTIFIED BY PASSWORD '" + hash +
                                          "' WITH MAX_UPDATES_PER_HOUR 7"});
    // Two hosts and not three: h2.example was renamed, not copied.
    EXPECT_EQ(UserCatalogue::HostsOf(session.get(), u), (QStringList{"%", "h1.example"}));
    EXPECT_EQ(grants(u, "h1.example").size(), 1); // untouched
    EXPECT_EQ(login(u, "b"), QString());          // the password stayed
}

TEST_F(Users, AllPrivilegesInAlterModeAreSent)
{
    const QString u = user(QStringLiteral("allp"), {"localhost"});
    session->ExecSQL("CREATE USER " + account(u, "localhost") + " IDENTIFIED BY 'x'");
    auto d = dialog(u, "localhost");
    d->cxchkallprivs->setChecked(true);
    for (int i = 0; i < d->cxchkPrivs->count(); ++i)
        EXPECT_EQ(d->cxchkPrivs->item(i)->checkState(), Qt::Checked);
    // An item clicked while "All privileges" is on clears the box and leaves the others.
    globalItem(*d, "Shutdown")->setCheckState(Qt::Unchecked);
    EXPECT_FALSE(d->cxchkallprivs->isChecked());
    EXPECT_EQ(globalItem(*d, "Super")->checkState(), Qt::Checked);
    ASSERT_TRUE(d->Apply()) << errors.join('\n').toStdString();
    // The global row comes first. With one privilege missing the server spells out the others by
    // name, whereas a full set would be printed as ALL PRIVILEGES and hold no "SUPER" to look for.
    const QString g = grants(u, "localhost").first();
    EXPECT_TRUE(g.contains("SUPER")) << g.toStdString();
    EXPECT_FALSE(g.contains("SHUTDOWN")) << g.toStdString();
}

TEST_F(Users, AFailedOkKeepsTheDialogAndTheSecondSendsTheRest)
{
    const QString u = user(QStringLiteral("half"), {"%"});
    auto d = dialog();
    d->cxedUser->setText(u);
    d->cxedHost->setText("%");
    d->cxedPassword->setText("x");
    d->cxedPasswordre->setText("x");
    globalItem(*d, "Select")->setCheckState(Qt::Checked);
    // The account and its global Select are sent before the object grants, so the refusal comes
    // after they have taken effect. Accounts are not transactional, and nothing rolls them back.
    addObject(*d, TObjectGrant::Table, "no_such_table", "", "SELECT");
    EXPECT_FALSE(d->Apply());
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].contains("no_such_table")) << errors[0].toStdString();
    // The message names the failing statement and the server's reason, and says that the
    // account made before it exists.
    EXPECT_TRUE(errors[0].contains("This statement failed:\nGRANT SELECT")) << errors[0].toStdString();
    EXPECT_TRUE(errors[0].contains("The server's reason: 1146 ")) << errors[0].toStdString();
    EXPECT_TRUE(errors[0].contains("stay in effect")) << errors[0].toStdString();
    EXPECT_TRUE(infos.isEmpty());
    EXPECT_NE(d->result(), QDialog::Accepted);
    // Takes the refused grant out of what is still to be sent. The dialog now knows that the
    // account exists, so the new script must not try to create it again.
    d->trvObjectPrivs->topLevelItem(0)->setCheckState(0, Qt::Unchecked);
    EXPECT_FALSE(d->Script().join('\n').contains("CREATE USER"));
    ASSERT_TRUE(d->Apply()) << errors.join('\n').toStdString();
    // The global row alone: Select from the first attempt survived, and the bad table grant left
    // nothing behind.
    EXPECT_EQ(grants(u, "%").size(), 1);
}

TEST_F(Users, CreatingAnAccountThatExistsChangesNothing)
{
    const QString u = user(QStringLiteral("dup"), {"%"});
    session->ExecSQL("CREATE USER " + account(u, "%") + " IDENTIFIED BY 'keep'");
    auto d = dialog();
    d->cxedUser->setText(u);
    d->cxedHost->setText("%");
    d->cxedPassword->setText("other");
    d->cxedPasswordre->setText("other");
    // A right that must not reach the existing account. The failing CREATE USER stops the script
    // before the grant, which the last line confirms.
    globalItem(*d, "File")->setCheckState(Qt::Checked);
    EXPECT_FALSE(d->Apply());
    ASSERT_EQ(errors.size(), 1);
    EXPECT_FALSE(errors[0].contains("other")) << errors[0].toStdString();
    EXPECT_EQ(login(u, "keep"), QString());
    EXPECT_FALSE(grants(u, "%").join('\n').contains("FILE"));
}

TEST_F(Users, SetPasswordForAnAccountAndItsHost)
{
    // Two names that differ in the case of one letter and have different hosts, so a lookup that
    // ignored case could pick the wrong host.
    const QString lower = user(QStringLiteral("bob"), {"%"}), upper = user(QStringLiteral("Bob"), {"127.0.0.1"});
    session->ExecSQL("CREATE USER " + account(lower, "%") + " IDENTIFIED BY 'old'");
    session->ExecSQL("CREATE USER " + account(upper, "127.0.0.1") + " IDENTIFIED BY 'old'");

    TformSetPassword d(session.get());
    QStringList shown;
    d.ShowError = [&](const QString& m) { shown << m; };
    d.setDUser(lower);
    EXPECT_EQ(d.windowTitle(), "Change Database Password " + lower);
    d.edPassword->setText("n1'");
    d.edRePassword->setText("n2");
    EXPECT_FALSE(d.Apply());
    EXPECT_EQ(shown, QStringList{"Passwords don't match"});
    d.edRePassword->setText("n1'");
    // For the host '%' the statement names the user alone, which the server reads as the same
    // account. The quote in n1' is doubled inside the literal.
    EXPECT_EQ(d.Statement(), "set password for '" + lower + "' = PASSWORD('n1''')");
    ASSERT_TRUE(d.Apply()) << shown.join('\n').toStdString();
    EXPECT_EQ(login(lower, "n1'"), QString());

    // The name is matched exactly: "Bob" finds Bob's own host, not bob's.
    TformSetPassword mixed(session.get());
    mixed.ShowError = [&](const QString& m) { shown << m; };
    mixed.setDUser(upper);
    mixed.edPassword->setText("B2");
    mixed.edRePassword->setText("B2");
    ASSERT_TRUE(mixed.Apply()) << shown.join('\n').toStdString();
    EXPECT_EQ(login(upper, "B2"), QString());
    // The first account still opens with its own new password, so the second change reached the
    // other account and not this one.
    EXPECT_EQ(login(lower, "n1'"), QString());
}

TEST_F(Users, RevokeRenameAndDropFromTheBuilder)
{
    const QString u = user(QStringLiteral("lvl"), {"10.%", "h-x.example"});
    TUserAccount a;
    a.user = u;
    a.host = "10.%";
    a.password = "p";
    // Rights are set by index here, one global and one for the database, because this test uses
    // the builder and the catalogue without a dialog.
    a.global[2] = true;
    a.SetSchemaValue(dbName(), 14, true);
    a.objects << TObjectGrant{TObjectGrant::Column, dbName(), "t", "id", "SELECT"}
              << TObjectGrant{TObjectGrant::Procedure, dbName(), "p", {}, "EXECUTE"};
    for (const QString& s : TUserSql::CreateScript(a, server))
        session->ExecSQL(s);
    TUserAccount loaded;
    // Reads back what the script created. Comparing it with the account built by hand shows that
    // builder and catalogue agree on the indexes and on the form of object grants.
    ASSERT_TRUE(UserCatalogue::Load(session.get(), u, "10.%", {dbName()}, loaded));
    EXPECT_EQ(loaded.global, a.global);
    EXPECT_TRUE(loaded.SchemaValue(dbName(), 14));
    EXPECT_EQ(loaded.objects, a.objects);

    // The target state is a copy with another host and no rights, so the difference consists of a
    // rename followed by a revoke for each right that was loaded.
    TUserAccount none = loaded;
    none.host = "h-x.example";
    none.global.fill(false);
    none.schema.clear();
    none.objects.clear();
    for (const QString& s : TUserSql::AlterScript(loaded, none, server))
        session->ExecSQL(s);
    EXPECT_EQ(grants(u, "h-x.example").size(), 1) << grants(u, "h-x.example").join('\n').toStdString();
    // Loads into the variable that still holds the two object grants from before, so the empty
    // list below also shows that loading replaces old entries.
    EXPECT_TRUE(UserCatalogue::Load(session.get(), u, "h-x.example", {dbName()}, loaded));
    EXPECT_TRUE(loaded.objects.isEmpty());
    // Dropping this host leaves the name with none, since 10.% went away with the rename.
    session->ExecSQL(TUserSql::Drop(u, "h-x.example", server));
    EXPECT_TRUE(UserCatalogue::HostsOf(session.get(), u).isEmpty());
}

} // namespace
