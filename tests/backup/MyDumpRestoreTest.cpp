// Dumps that must restore through the mariadb client without --force: accounts holding grants
// on other databases, and the rows (with their history) of tables the server takes no REPLACE for.
#include "DumpTestSupport.h"
#include "TestEnv.h"

#include "backup/MyDump.h"
#include "driver/MyConnection.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace dumptest;

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
QT_END_NAMESPACE

namespace {

class DumpRestore : public ServerTest {
protected:
    void TearDown() override
    {
        ServerTest::TearDown();
        if (!ready)
            return;
        for (const QString& account : accounts)
            clientOk(QString(), QStringLiteral("DROP USER IF EXISTS %1").arg(account));
    }
    /// Restores a script with the client (no --force); false with the client's errors.
    bool restore(const QString& database, const QByteArray& script, QString* errors)
    {
        bool ok = false;
        client(database, script, &ok, errors);
        return ok;
    }

    QTemporaryDir tmp;
    QStringList accounts;
};

QStringList sortedLines(const QString& text)
{
    QStringList lines = text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    lines.sort();
    return lines;
}

} // namespace

// Accounts hold grants on the dumped database and on objects of another one, which the restore
// does not have: the script still runs to its end, the accounts come back with their own global
// grant (password, TLS requirement, limits) and their grants on the dumped database, and the
// others are left in comments.
TEST_F(DumpRestore, GrantsOnOtherDatabasesDoNotStopTheRestore)
{
    const QString src = newDatabase(QStringLiteral("dgr_src"));
    const QString other = newDatabase(QStringLiteral("dgr_oth"));
    const QString tag = src.section(QLatin1Char('_'), 2);
    const QString full = QStringLiteral("'dgr_u_%1'@'%'").arg(tag);
    const QString narrow = QStringLiteral("'dgr_n_%1'@'localhost'").arg(tag);
    accounts << full << narrow;
    const QString setup = QStringLiteral(
        "CREATE TABLE `%1`.t (id INT PRIMARY KEY, c INT);"
        "CREATE PROCEDURE `%1`.p() SELECT 1;"
        "CREATE TABLE `%2`.o (id INT);"
        "CREATE PROCEDURE `%2`.q() SELECT 2;"
        "CREATE USER %3 IDENTIFIED BY 'Secret-pw9' REQUIRE SSL WITH MAX_QUERIES_PER_HOUR 7;"
        "GRANT RELOAD ON *.* TO %3;"
        "GRANT SELECT, INSERT ON `%1`.* TO %3;"
        "GRANT UPDATE (c) ON `%1`.t TO %3;"
        "GRANT EXECUTE ON PROCEDURE `%1`.p TO %3;"
        "GRANT SELECT ON `%2`.o TO %3;"
        "GRANT EXECUTE ON PROCEDURE `%2`.q TO %3;"
        "GRANT DELETE ON `%2`.* TO %3;"
        "CREATE USER %4;"
        "GRANT SELECT ON `%1`.t TO %4;"
        "GRANT EXECUTE ON PROCEDURE `%2`.q TO %4;")
                              .arg(src, other, full, narrow);
    clientOk(QString(), setup);
    auto grantsOf = [&](const QString& account) {
        return sortedLines(clientOk(QString(), QStringLiteral("SHOW GRANTS FOR %1").arg(account)));
    };
    // What must come back: every grant but those naming the other database.
    auto ownGrants = [&](const QString& account) {
        QStringList kept;
        for (const QString& g : grantsOf(account))
            if (!g.contains(QLatin1Char('`') + other + QLatin1Char('`')))
                kept << g;
        return kept;
    };
    const QStringList fullExpected = ownGrants(full), narrowExpected = ownGrants(narrow);
    ASSERT_EQ(fullExpected.size(), 4);
    ASSERT_EQ(narrowExpected.size(), 2);

    auto conn = connect(src);
    TMyDump dump;
    dump.SetConnection(conn.get());
    dump.SetObjects(TMyDumpObjects(doDatabase) | doUsers | doStoredProcs | doTables | doData);
    const QString file = tmp.filePath(QStringLiteral("grants.sql"));
    dump.BackupToFile(file);
    conn.reset();
    const QByteArray script = readFile(file);
    // The grants on the other database are there to read, not run.
    for (const QString& what : {QStringLiteral("ON `%1`.`o`"), QStringLiteral("ON PROCEDURE `%1`.`q`"),
                                QStringLiteral("ON `%1`.*")}) {
        const QByteArray needle = what.arg(other).toUtf8();
        qsizetype at = script.indexOf(needle);
        ASSERT_GE(at, 0) << needle.toStdString();
        for (; at >= 0; at = script.indexOf(needle, at + 1)) {
            const qsizetype lineStart = script.lastIndexOf('\n', at) + 1;
            EXPECT_TRUE(script.mid(lineStart).startsWith("-- ")) << needle.toStdString();
        }
    }

    // A fresh server: no accounts, neither database.
    clientOk(QString(), QStringLiteral("DROP USER %1; DROP USER %2; DROP DATABASE `%3`; DROP DATABASE `%4`")
                            .arg(full, narrow, src, other));
    QString errors;
    ASSERT_TRUE(restore(QString(), script, &errors)) << errors.toStdString();
    EXPECT_EQ(grantsOf(full), fullExpected);
    EXPECT_EQ(grantsOf(narrow), narrowExpected);
    EXPECT_EQ(clientOk(src, QStringLiteral("SELECT COUNT(*) FROM t")), "0\n");
}

// Rows of a system-versioned table (with their history) and of tables with a WITHOUT OVERLAPS key
// come back byte for byte under every row option; REPLACE, which the server refuses for them,
// becomes a plain INSERT for those tables only.
TEST_F(DumpRestore, VersionedAndOverlapFreeTablesRestoreUnderEveryRowOption)
{
    const QString src = newDatabase(QStringLiteral("dver_src"));
    clientOk(src, QStringLiteral(
                      "CREATE TABLE hist (id INT PRIMARY KEY, a VARCHAR(20)) WITH SYSTEM VERSIONING;"
                      "INSERT INTO hist VALUES (1, 'one'), (2, 'two'), (3, 'three');"
                      "UPDATE hist SET a = 'uno' WHERE id = 1; DELETE FROM hist WHERE id = 2;"
                      "UPDATE hist SET a = 'eins' WHERE id = 1;"
                      "CREATE TABLE booking (room INT, s DATE, e DATE, who VARCHAR(10),"
                      "  PERIOD FOR p (s, e), PRIMARY KEY (room, p WITHOUT OVERLAPS));"
                      "INSERT INTO booking VALUES (1, '2024-01-01', '2024-02-01', 'ann'), (1, '2024-02-01', '2024-03-01', 'bob'),"
                      "  (2, '2024-01-01', '2024-12-31', NULL);"
                      "CREATE TABLE both_kinds (id INT, s DATE, e DATE, x BLOB, PERIOD FOR p (s, e),"
                      "  UNIQUE KEY (id, p WITHOUT OVERLAPS)) WITH SYSTEM VERSIONING;"
                      "INSERT INTO both_kinds VALUES (1, '2024-01-01', '2024-06-01', 0x00FF27), (1, '2024-06-01', '2025-01-01', '');"
                      "UPDATE both_kinds SET x = 'changed' WHERE s = '2024-06-01';"
                      "CREATE TABLE plain (id INT PRIMARY KEY, v VARCHAR(5));"
                      "INSERT INTO plain VALUES (1, 'p');"));
    const QMap<QString, QString> expected = fidelityPrint(src, {});
    ASSERT_EQ(expected.value(QStringLiteral("rows hist")).count('\n'), 4); // five versions

    struct Case {
        const char* name;
        TMyInsertType type;
        bool extended, complete, header;
    };
    const Case cases[] = {
        {"insert", itInsert, true, false, true},
        {"insert ignore", itInsertIgnore, true, false, false},
        {"replace", itReplaceInto, true, false, true},
        {"replace, complete", itReplaceInto, true, true, false},
        {"replace, row by row", itReplaceInto, false, false, true},
        {"insert ignore, row by row, complete", itInsertIgnore, false, true, false},
    };
    auto conn = connect(src);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TMyDump dump;
        dump.SetConnection(conn.get());
        dump.SetObjects(TMyDumpObjects(doTables) | doData);
        dump.Options().InsertType = c.type;
        dump.Options().UseExtSyntax = c.extended;
        dump.Options().CompleteInsert = c.complete;
        dump.Options().GenerateHeader = c.header;
        dump.Options().CommitBatchSize = c.extended ? 0 : 2;
        const QString file = tmp.filePath(QStringLiteral("ver.sql"));
        dump.BackupToFile(file);
        EXPECT_TRUE(dump.Messages().isEmpty()) << dump.Messages().join('\n').toStdString();
        const QByteArray script = readFile(file);
        // Only the table the server takes REPLACE for keeps it.
        if (c.type == itReplaceInto) {
            EXPECT_TRUE(script.contains("REPLACE INTO `plain`"));
            EXPECT_EQ(script.count("REPLACE INTO"), 1);
        }
        const QString target = newDatabase(QStringLiteral("dver_dst"));
        QString errors;
        ASSERT_TRUE(restore(target, script, &errors)) << errors.toStdString();
        const QMap<QString, QString> got = fidelityPrint(target, {});
        EXPECT_EQ(got.keys(), expected.keys());
        for (auto it = expected.cbegin(); it != expected.cend(); ++it)
            EXPECT_EQ(got.value(it.key()), it.value()) << "case: " << it.key().toStdString();
    }

    // Data alone into tables holding other rows: the tables are emptied (a versioned one cannot
    // be truncated) and take the dump's rows and history.
    TMyDump structure;
    structure.SetConnection(conn.get());
    structure.SetObjects(doTables);
    structure.Options().GenerateHeader = false;
    structure.Backup();
    TMyDump data;
    data.SetConnection(conn.get());
    data.SetObjects(doData);
    data.Options().InsertType = itReplaceInto;
    data.Backup();
    const QString target = newDatabase(QStringLiteral("dver_dat"));
    QString errors;
    ASSERT_TRUE(restore(target, structure.SQL().join('\n').toUtf8(), &errors)) << errors.toStdString();
    clientOk(target, QStringLiteral("INSERT INTO hist VALUES (9, 'stale'); UPDATE hist SET a = 'old' WHERE id = 9;"
                                    "INSERT INTO booking VALUES (7, '2020-01-01', '2020-02-01', 'x');"
                                    "INSERT INTO plain VALUES (5, 'q')"));
    ASSERT_TRUE(restore(target, data.SQL().join('\n').toUtf8(), &errors)) << errors.toStdString();
    const QMap<QString, QString> got = fidelityPrint(target, {});
    for (auto it = expected.cbegin(); it != expected.cend(); ++it)
        EXPECT_EQ(got.value(it.key()), it.value()) << "data alone: " << it.key().toStdString();
}
