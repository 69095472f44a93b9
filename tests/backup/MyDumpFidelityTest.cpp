// A full dump restored into an empty server gives the database back: one fixture holding every
// case, restored with the mariadb client and with our script runner, compared case by case; and
// a dump taken while another client writes restores one moment of the database.
#include "DumpTestSupport.h"
#include "TestEnv.h"

#include "backup/MyDump.h"
#include "backup/MyDumpNames.h"
#include "driver/DriverErrors.h"
#include "driver/MyConnection.h"
#include "editor/MyScript.h"

#include <QFile>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace dumptest;

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
QT_END_NAMESPACE

namespace {

// Cases our script runner cannot restore until its own faults (bytes not kept, SET sql_mode in
// the script, "&" in bodies) are mended: compared only after the mariadb client's restore.
// Switch them on by emptying this list once the runner is mended.
const QSet<QString> kNeedsMendedRunner = {};

const QStringList kAccounts = {QStringLiteral("'tsly_dfid_u'@'%'"), QStringLiteral("'tsly_dfid_q\n\"`''ü'@'localhost'"),
                               QStringLiteral("'tsly_dfid_role'")};

void dropAccounts()
{
    auto c = connect(QString());
    for (const QString& a : kAccounts)
        c->ExecSQL((a.contains('@') ? QStringLiteral("DROP USER IF EXISTS ") : QStringLiteral("DROP ROLE IF EXISTS ")) + a);
}

void dropDatabase(const QString& db)
{
    connect(QString())->ExecSQL(QStringLiteral("DROP DATABASE IF EXISTS ") + TMyDumpNames::QuoteIdent(db));
}

class DumpFidelity : public ServerTest {
protected:
    void TearDown() override
    {
        ServerTest::TearDown();
        if (ready && usedAccounts)
            dropAccounts();
    }
    bool usedAccounts = false;
    QTemporaryDir tmp;
};

} // namespace

TEST_F(DumpFidelity, EveryObjectComesBackThroughTheClientAndOurRunner)
{
    // The database's own name holds a line break, quotes and a non-ASCII letter.
    const QString db = testenv::uniqueDatabaseName(QStringLiteral("dfid")) + QStringLiteral("\n`'\"ü");
    usedAccounts = true;
    createDatabase(db);
    QString errors;
    ASSERT_TRUE(loadFixture(db, QStringLiteral("fidelity.sql"), &errors)) << errors.toStdString();

    auto conn = connect(db);
    TMyDump dump;
    dump.SetConnection(conn.get());
    dump.SetObjects(TMyDumpObjects(doDatabase) | doUsers | doStoredProcs | doTables | doData | doViews | doTriggers);
    dump.Options().DisableKeys = true;
    dump.SetUserNames({QStringLiteral("tsly_dfid_u@%"), QStringLiteral("`tsly_dfid_q\n\"``'ü`@localhost")});
    const QString file = tmp.filePath(QStringLiteral("full.sql"));
    dump.BackupToFile(file);
    conn.reset();
    EXPECT_TRUE(dump.Messages().isEmpty()) << dump.Messages().join('\n').toStdString();
    const QByteArray script = readFile(file);

    const QMap<QString, QString> expected = fidelityPrint(db, kAccounts);
    for (const char* key : {"table victim", "rows hist", "sequence next sé q", "FUNCTION f_cs", "PROCEDURE p$$",
                            "event ev$$", "trigger trg\nx", "view v\n\"q"})
        EXPECT_TRUE(expected.contains(QString::fromUtf8(key))) << key;
    // The history: three versions of row 1 and 2.
    EXPECT_EQ(expected.value(QStringLiteral("rows hist")).count('\n'), 2);

    // Restored with the client (no --force) into an empty server.
    dropDatabase(db);
    dropAccounts();
    bool ok = false;
    client(QString(), script, &ok, &errors);
    ASSERT_TRUE(ok) << errors.toStdString();
    {
        const QMap<QString, QString> got = fidelityPrint(db, kAccounts);
        EXPECT_EQ(got.keys(), expected.keys());
        for (auto it = expected.cbegin(); it != expected.cend(); ++it)
            EXPECT_EQ(got.value(it.key()), it.value()) << "case: " << it.key().toStdString();
        // No name ran as SQL; the function compares under its own collation; the sequence goes on.
        EXPECT_EQ(clientOk(db, QStringLiteral("SELECT COUNT(*) FROM victim; SELECT f_cs(); SELECT NEXTVAL(`sé q`);"
                                              "SELECT eq FROM v_cs")),
                  "0\n0\n-22\n0\n");
    }

    // Restored with our script runner.
    dropDatabase(db);
    dropAccounts();
    {
        auto target = connect(QString());
        QFile in(file);
        ASSERT_TRUE(in.open(QIODevice::ReadOnly));
        TMyScript runner;
        runner.SetConnection(target.get());
        runner.SetDevice(&in);
        QStringList failed;
        runner.OnError = [&](TMyScript&, const std::exception& e, const QString& sql, TErrorAction& action) {
            failed << QString::fromUtf8(e.what()) + QStringLiteral(" in: ") + sql.left(200);
            action = eaContinue;
        };
        runner.Execute();
        if (kNeedsMendedRunner.isEmpty()) {
            EXPECT_TRUE(failed.isEmpty()) << failed.join('\n').toStdString();
        }
    }
    const QMap<QString, QString> got = fidelityPrint(db, kAccounts);
    for (auto it = expected.cbegin(); it != expected.cend(); ++it)
        if (!kNeedsMendedRunner.contains(it.key())) {
            EXPECT_EQ(got.value(it.key()), it.value()) << "case (runner): " << it.key().toStdString();
        }
}

// A writer moves amounts between accounts and adds orders with their lines while the dump runs:
// the restored total is exact and no line lacks its order.
TEST_F(DumpFidelity, ADumpTakenWhileOthersWriteRestoresOneMoment)
{
    const QString db = newDatabase(QStringLiteral("dcons"), QString());
    auto setup = connect(db);
    setup->ExecSQL("CREATE TABLE a_accounts (id INT PRIMARY KEY, amount BIGINT NOT NULL) ENGINE=InnoDB");
    setup->ExecSQL("INSERT INTO a_accounts SELECT seq, 1000 FROM seq_1_to_20000");
    setup->ExecSQL("CREATE TABLE b_orders (id INT PRIMARY KEY) ENGINE=InnoDB");
    setup->ExecSQL("CREATE TABLE c_lines (id INT AUTO_INCREMENT PRIMARY KEY, order_id INT NOT NULL, "
                   "pad VARCHAR(200)) ENGINE=InnoDB");
    setup->ExecSQL("INSERT INTO b_orders SELECT seq FROM seq_1_to_2000");
    setup->ExecSQL("INSERT INTO c_lines (order_id, pad) SELECT 1 + seq % 2000, REPEAT('x', 200) FROM seq_1_to_40000");
    setup->ExecSQL("CREATE TABLE d_log (n INT) ENGINE=MyISAM");

    std::atomic<bool> stop{false};
    std::atomic<int> moves{0};
    std::thread writer([&] {
        auto w = connect(db);
        int order = 100000;
        while (!stop) {
            const int from = 1 + (moves * 7919) % 20000, to = 1 + (moves * 104729) % 20000;
            w->ExecSQL(QStringLiteral("START TRANSACTION"));
            w->ExecSQL(QStringLiteral("UPDATE a_accounts SET amount = amount - 13 WHERE id = %1").arg(from));
            w->ExecSQL(QStringLiteral("UPDATE a_accounts SET amount = amount + 13 WHERE id = %1").arg(to));
            w->ExecSQL(QStringLiteral("INSERT INTO b_orders VALUES (%1)").arg(++order));
            w->ExecSQL(QStringLiteral("INSERT INTO c_lines (order_id, pad) VALUES (%1, 'new'), (%1, 'new')").arg(order));
            w->ExecSQL(QStringLiteral("COMMIT"));
            w->ExecSQL(QStringLiteral("INSERT INTO d_log VALUES (%1)").arg(order));
            ++moves;
        }
    });
    while (moves < 20)
        std::this_thread::yield();
    const int before = moves;
    TMyDump dump;
    dump.SetConnection(setup.get());
    dump.SetObjects(TMyDumpObjects(doTables) | doData);
    const QString file = tmp.filePath(QStringLiteral("cons.sql"));
    dump.BackupToFile(file);
    const int during = moves - before;
    stop = true;
    writer.join();
    EXPECT_GT(during, 0) << "the writer did not run during the dump";

    const QString dst = newDatabase(QStringLiteral("dcons_r"), QString());
    bool ok = false;
    QString errors;
    client(dst, readFile(file), &ok, &errors);
    ASSERT_TRUE(ok) << errors.toStdString();
    EXPECT_EQ(clientOk(dst, "SELECT SUM(amount), COUNT(*) FROM a_accounts"), "20000000\t20000\n");
    EXPECT_EQ(clientOk(dst, "SELECT COUNT(*) FROM c_lines l LEFT JOIN b_orders o ON o.id = l.order_id WHERE o.id IS NULL"),
              "0\n");
    // The MyISAM log, written after each order's commit, was locked before the snapshot was taken:
    // every order it names is in the dump.
    EXPECT_EQ(clientOk(dst, "SELECT COUNT(*) FROM d_log l LEFT JOIN b_orders o ON o.id = l.n WHERE o.id IS NULL"), "0\n");
}

// What the dump cannot write is said in its messages and in the script; the rest restores and the
// run fails: a table dropped and one changed while the dump runs, a view whose table is gone, a
// routine the account may not read. A definer that is gone is only a warning.
TEST_F(DumpFidelity, ObjectsLeftOutAreReportedAndTheRestRestores)
{
    const QString db = newDatabase(QStringLiteral("dbad"), QString());
    auto c = connect(db);
    c->ExecSQL("CREATE TABLE a_first (id INT PRIMARY KEY) ENGINE=InnoDB");
    c->ExecSQL("INSERT INTO a_first VALUES (1), (2)");
    c->ExecSQL("CREATE TABLE b_dropped (id INT) ENGINE=InnoDB");
    c->ExecSQL("CREATE TABLE c_altered (id INT PRIMARY KEY) ENGINE=InnoDB");
    c->ExecSQL("INSERT INTO c_altered VALUES (1)");
    c->ExecSQL("CREATE TABLE gone (id INT)");
    c->ExecSQL("CREATE VIEW v_broken AS SELECT id FROM gone");
    c->ExecSQL("DROP TABLE gone");
    c->ExecSQL("CREATE DEFINER=`tsly_dbad_nobody`@`localhost` VIEW v_orphan AS SELECT id FROM a_first");
    c->ExecSQL("CREATE PROCEDURE p_hidden() SELECT 1");

    TMyDump dump;
    dump.SetConnection(c.get());
    dump.SetObjects(TMyDumpObjects(doStoredProcs) | doTables | doData | doViews);
    // While the first table is written another client drops one table and changes another.
    auto other = connect(db);
    dump.OnBackupProgress = [&](TMyDump&, const QString& name, int, int, int percent) {
        if (name == QLatin1String("`a_first`") && percent == 0 && other) {
            other->ExecSQL("DROP TABLE b_dropped");
            other->ExecSQL("ALTER TABLE c_altered MODIFY id BIGINT");
            other.reset();
        }
    };
    const QString file = tmp.filePath(QStringLiteral("bad.sql"));
    EXPECT_THROW(dump.BackupToFile(file), EMyDumpIncomplete);
    const QStringList& m = dump.Messages();
    auto has = [&](const QString& start) {
        for (const QString& text : m)
            if (text.startsWith(start))
                return true;
        return false;
    };
    EXPECT_TRUE(has("TABLE `b_dropped` left out: ")) << m.join('\n').toStdString();
    EXPECT_TRUE(has("TABLE `c_altered` left out: ")) << m.join('\n').toStdString();
    EXPECT_TRUE(has("VIEW `v_broken` left out: ")) << m.join('\n').toStdString();
    EXPECT_TRUE(has("Warning: the definer tsly_dbad_nobody@localhost of VIEW `v_orphan` does not exist"))
        << m.join('\n').toStdString();
    const QString script = QString::fromUtf8(readFile(file));
    for (const QString& text : m)
        EXPECT_TRUE(script.contains(QStringLiteral("\n-- ") + text + QLatin1Char('\n'))) << text.toStdString();

    const QString dst = newDatabase(QStringLiteral("dbad_r"), QString());
    bool ok = false;
    QString errors;
    client(dst, script.toUtf8(), &ok, &errors);
    ASSERT_TRUE(ok) << errors.toStdString();
    EXPECT_EQ(clientOk(dst, "SELECT COUNT(*) FROM a_first; SELECT COUNT(*) FROM information_schema.VIEWS "
                            "WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = 'v_orphan'"),
              "2\n1\n");

    // An account that may read the tables but not the routine's text.
    const QString account = QStringLiteral("'tsly_dbad_%1'@'%'").arg(db.section('_', 1, 1));
    auto admin = connect(QString());
    admin->ExecSQL(QStringLiteral("CREATE USER %1 IDENTIFIED BY 'Bad-pw-123'").arg(account));
    admin->ExecSQL(QStringLiteral("GRANT SELECT, SHOW VIEW, LOCK TABLES ON `%1`.* TO %2").arg(db, account));
    admin->ExecSQL(QStringLiteral("GRANT EXECUTE ON PROCEDURE `%1`.p_hidden TO %2").arg(db, account));
    auto limited = c->CreateCopy();
    limited->SetUsername(account.section('\'', 1, 1));
    limited->SetPassword(QStringLiteral("Bad-pw-123"));
    limited->Open();
    TMyDump hidden;
    hidden.SetConnection(limited.get());
    hidden.SetObjects(doStoredProcs);
    EXPECT_THROW(hidden.Backup(), EMyDumpIncomplete);
    EXPECT_EQ(hidden.Messages().value(0).left(33), "PROCEDURE `p_hidden` left out: it") << hidden.Messages().join('\n').toStdString();
    EXPECT_FALSE(hidden.SQL().join('\n').contains("DROP PROCEDURE"));
    limited.reset();
    admin->ExecSQL(QStringLiteral("DROP USER %1").arg(account));
}
