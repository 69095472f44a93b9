// Server-side table data export and import: the statements, and a round trip of awkward
// values through a file on the server, with and without LOCAL.
#include "DumpTestSupport.h"
#include "TestEnv.h"

#include "backup/BackupQueries.h"
#include "backup/MyBackup.h"
#include "driver/DriverErrors.h"
#include "driver/MyConnection.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace dumptest;

// Checks TMyBackup by the exact SQL it builds and by exporting real tables to text files and
// loading them back. The server tests mostly follow one path: a fixture database is filled through
// clientOk, its state is read as text, Backup writes one file per table, the table is emptied,
// Restore loads the files, and the same query must give the same text. Failures are expected as
// EDatabaseError, with the table, file or warning named in the message. Later passes of a loop
// export what earlier ones loaded, so a broken load also spoils the passes after it. PrintTo sits
// in the namespace of QString because gtest looks it up there when it prints a failed comparison.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
QT_END_NAMESPACE

/// Server tests of the table files: a folder the server's own account may write in too (for the
/// files it writes itself) and the settings every case shares.
class MyBackupServer : public ServerTest {
protected:
    void SetUp() override
    {
        ServerTest::SetUp();
        // A temporary folder starts out open to its owner alone. The server usually runs under
        // another account, which counts as "other" here and needs write and search rights to
        // create its own files.
        QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                              QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther);
    }
    /// Text files of `db`'s tables in `path`, through `conn`; LOCAL or written by the server.
    static void textFiles(TMyBackup& b, TMyConnection* conn, const QString& db, bool local, const QString& path)
    {
        // The pointer is borrowed from the caller's smart pointer. Each test declares that pointer
        // before its TMyBackup, so the connection outlives the object using it.
        b.Connection = conn;
        b.Database = db;
        b.Mode = bmText;
        b.Local = local;
        b.Path = path;
    }
    // gtest builds a new fixture for each test, so each has its own folder, deleted with its files
    // at the end. Backup refuses to run over existing files, so tests that export more than once
    // also need a subfolder per pass.
    QTemporaryDir dir;
};

TEST(MyBackupUnit, Statements)
{
    // No connection is set: building the statements and the two static helpers work without a
    // server.
    TMyBackup b;
    b.Database = QStringLiteral("d");
    b.Path = QStringLiteral("/srv/files");
    b.EnclosedBy = QStringLiteral("|");
    // The C++ literal '\\\\' is two backslashes in the SQL, which the server reads as one escape
    // character. The field terminator is a real tab inside the quotes, while the line terminator
    // is written as backslash and n.
    EXPECT_EQ(b.BackupStatement(QStringLiteral("t1")),
              QStringLiteral("SELECT * INTO OUTFILE '/srv/files/t1' CHARACTER SET binary\r\nFIELDS TERMINATED BY '\t' OPTIONALLY "
                             "ENCLOSED BY '|' ESCAPED BY '\\\\'\r\nLINES TERMINATED BY '\\n'\r\nFROM `d`.`t1`"));
    // The list is split at the comma, the blank after it is dropped and a backtick inside a name
    // is doubled, giving (`a`,`b``c`).
    b.Fields = QStringLiteral("a, b`c");
    b.Local = true;
    b.IgnoreLines = 1;
    b.Duplicates = bdReplace;
    // One table name is written in two ways. In the file path its quote is doubled for the string
    // literal and each slash becomes %2F, so "/../" cannot lead out of the folder. As an
    // identifier it only gets backticks.
    EXPECT_EQ(b.RestoreStatement(QStringLiteral("x'\"/../y")),
              QStringLiteral("LOAD DATA LOCAL INFILE '/srv/files/x''\"%2F..%2Fy'\r\nREPLACE INTO TABLE "
                             "`d`.`x'\"/../y` CHARACTER SET binary\r\nFIELDS TERMINATED BY '\t' OPTIONALLY ENCLOSED BY '|' ESCAPED BY "
                             "'\\\\'\r\nLINES TERMINATED BY '\\n'\r\nIGNORE 1 LINES\r\n(`a`,`b``c`)"));
    // A doubled double quote stands for a single one.
    EXPECT_EQ(TMyBackup::DecodeEscapes(QStringLiteral("\"\"")), QStringLiteral("\""));
    // Each row holds table, message type and text. A status of OK gives an empty string, while an
    // error row gives its type, table and text in one line.
    EXPECT_EQ(TMyBackup::CheckResult({{QStringLiteral("t1"), QStringLiteral("status"), QStringLiteral("OK")}}),
              QString());
    EXPECT_EQ(TMyBackup::CheckResult({{QStringLiteral("t1"), QStringLiteral("error"), QStringLiteral("x")}}),
              QStringLiteral("error t1 - x"));
}

TEST_F(MyBackupServer, TextRoundTripOfAwkwardValues)
{
    const QString db = newDatabase(QStringLiteral("mybackup"));
    // The values hold bytes that the file format itself uses: tab, line break, backslash, NUL and
    // the enclosing "|". For example 0x00FF5C09 is NUL, 0xFF, backslash and tab. NULL and the
    // empty string both occur, as they must not be confused. Table narrow has three columns
    // against the four of t, for the failing load below.
    clientOk(db, QStringLiteral(
                     "CREATE TABLE t (id INT PRIMARY KEY, s TEXT, b VARBINARY(10), n INT);"
                     "INSERT INTO t VALUES (1, 'tab\\there', 0x00FF5C09, NULL), (2, 'line\\nbreak\\\\back', NULL, 3),"
                     "(3, NULL, '', 0), (4, 'quote \\' \" | ;', 0x0A0D, -1), (5, 'ünï', 'x', NULL);"
                     "CREATE TABLE narrow (id INT NOT NULL, a INT NOT NULL, c INT NOT NULL);"));
    const QString before = clientOk(db, QStringLiteral("CHECKSUM TABLE t"));
    auto conn = connect(QString()); // another current database: the tables are named with theirs
    for (bool local : {true, false}) {
        SCOPED_TRACE(local ? "LOCAL" : "server file");
        const QString folder = dir.filePath(local ? QStringLiteral("l") : QStringLiteral("s"));
        QDir().mkpath(folder);
        // mkpath creates the subfolder with default rights, so the rights of the parent are copied
        // for the server's account to write here.
        QFile::setPermissions(folder, QFile::permissions(dir.path()));
        TMyBackup b;
        textFiles(b, conn.get(), db, local, folder);
        b.EnclosedBy = QStringLiteral("|");
        b.SetTableNames(QStringLiteral("t"));
        b.Backup();
        ASSERT_TRUE(QFile::exists(folder + QStringLiteral("/t")));
        clientOk(db, QStringLiteral("TRUNCATE t"));
        QStringList messages;
        b.OnTableMsg = [&](TMyBackup&, const QString& table, const QString& message) {
            messages << table + QLatin1Char(' ') + message;
        };
        b.Restore();
        EXPECT_EQ(clientOk(db, QStringLiteral("CHECKSUM TABLE t")), before);
        // Checked before the second Restore below, which reports through the same callback.
        ASSERT_EQ(messages.size(), 1);
        EXPECT_TRUE(messages.at(0).startsWith(QStringLiteral("t Records: 5"))) << messages.at(0).toStdString();

        // A file with the wrong column count: one message naming the table and what was done.
        b.SetTableNames(QStringLiteral("t, narrow"));
        QFile::copy(folder + QStringLiteral("/t"), folder + QStringLiteral("/narrow"));
        // Emptied again so that t loads cleanly before narrow fails. That load also puts back the
        // rows which the next pass exports.
        clientOk(db, QStringLiteral("TRUNCATE t"));
        try {
            b.Restore();
            // Reached only if Restore did not throw. It marks the test failed but lets it go on.
            ADD_FAILURE() << "a file with too many columns was loaded";
        } catch (const EDatabaseError& e) {
            EXPECT_TRUE(e.Message().contains(QStringLiteral("table narrow"))) << e.Message().toStdString();
            EXPECT_TRUE(e.Message().contains(QStringLiteral("done before it: t"))) << e.Message().toStdString();
        }
        // None of the file's rows may stay behind in narrow after the failure.
        EXPECT_EQ(clientOk(db, QStringLiteral("SELECT COUNT(*) FROM narrow")).trimmed(), QStringLiteral("0"));
    }
}

TEST_F(MyBackupServer, BitCharsetFloatAndInvisibleColumnsComeBackExactly)
{
    const QString db = newDatabase(QStringLiteral("mybackup_types"));
    // In sjis 0x835C is one character whose second byte equals a backslash, so escaping by bytes
    // and by characters can differ. The INSERT names its columns because an invisible column is
    // not filled by default and a generated one cannot take a value.
    clientOk(db, QStringLiteral(
                     "CREATE TABLE t (id INT PRIMARY KEY, flags BIT(5), l VARCHAR(10) CHARACTER SET latin1,"
                     " c VARCHAR(10) CHARACTER SET cp1251, j VARCHAR(10) CHARACTER SET sjis, f FLOAT,"
                     " hidden INT INVISIBLE, twice FLOAT AS (f * 2) VIRTUAL);"
                     "INSERT INTO t (id, flags, l, c, j, f, hidden) VALUES"
                     " (1, b'10101', 0xE9E0, 0xC0FF, 0x835C82A0, 0.1, 7),"
                     " (2, b'0', 'plain', NULL, 0x5C5C, 123456.789, NULL), (3, NULL, NULL, NULL, NULL, NULL, 9);"));
    // HEX shows the stored bytes whatever character set the client uses. The cast to DOUBLE shows
    // the whole stored float, where 0.1 would otherwise print rounded and hide a lost digit. The
    // invisible column is named because SELECT * leaves it out.
    const QString query = QStringLiteral("SELECT id, HEX(flags), HEX(l), HEX(c), HEX(j), CAST(f AS DOUBLE), hidden FROM t ORDER BY id");
    const QString before = clientOk(db, query);
    auto conn = connect(db);
    TMyBackup b;
    textFiles(b, conn.get(), db, true, dir.path());
    b.SetTableNames(QStringLiteral("t"));
    b.Backup();
    clientOk(db, QStringLiteral("TRUNCATE t"));
    b.Restore();
    EXPECT_EQ(clientOk(db, query), before);
}

TEST_F(MyBackupServer, RoundTripUnderEveryModeOfTheSession)
{
    const QString db = newDatabase(QStringLiteral("mybk_q'b\\"));
    // Both the table name and the values carry a quote and a backslash, so identifiers, file names
    // and data all need correct quoting. The bytes 0x005C0A27 are NUL, backslash, line break and
    // the quote that encloses fields below.
    clientOk(db, QStringLiteral("CREATE TABLE `t'\\x` (id INT PRIMARY KEY, s TEXT, b VARBINARY(10));"
                                "INSERT INTO `t'\\x` VALUES (1, 'tab\\there \\\\ \\'q\\' \"d\"', 0x005C0A27),"
                                "(2, 'line\\nbreak\\r\\0nul', NULL), (3, NULL, '');"));
    const QString checksum = QStringLiteral("CHECKSUM TABLE `t'\\x`");
    // Only the part after the first tab is kept, which is the checksum without the table name
    // before it.
    const QString before = clientOk(db, checksum).section(QLatin1Char('\t'), 1);
    // NO_BACKSLASH_ESCAPES makes the backslash an ordinary character in string literals, and
    // ANSI_QUOTES turns double quotes into identifier quotes. A statement quoted for one mode can
    // therefore break or change meaning under another.
    const QStringList modes = {QString(), QStringLiteral("NO_BACKSLASH_ESCAPES"), QStringLiteral("ANSI_QUOTES"),
                               QStringLiteral("ANSI")};
    for (int m = 0; m < modes.size(); ++m) {
        for (bool local : {true, false}) {
            SCOPED_TRACE((modes[m] + (local ? QStringLiteral(" LOCAL") : QStringLiteral(" server file"))).toStdString());
            // A new connection for each pass, so that no mode is carried over from the one before.
            auto conn = connect(QString());
            conn->ExecSQL(QStringLiteral("SET SESSION sql_mode = '%1'").arg(modes[m]));
            // A folder whose name holds a quote and a backslash goes into the statements too.
            const QString folder = dir.filePath(QStringLiteral("f'%1\\%2").arg(m).arg(local));
            // The name differs in each pass, such as f'1\1 for the second mode with LOCAL, so
            // Backup never meets a file of an earlier pass.
            QDir().mkpath(folder);
            QFile::setPermissions(folder, QFile::permissions(dir.path()));
            TMyBackup b;
            textFiles(b, conn.get(), db, local, folder);
            b.EnclosedBy = QStringLiteral("'");
            b.SetTableNames(QStringLiteral("`t'\\x`"));
            // ASSERT leaves the test on a failed export, before the TRUNCATE removes rows that no
            // file holds.
            ASSERT_NO_THROW(b.Backup());
            clientOk(db, QStringLiteral("TRUNCATE `t'\\x`"));
            ASSERT_NO_THROW(b.Restore());
            EXPECT_EQ(clientOk(db, checksum).section(QLatin1Char('\t'), 1), before);
        }
    }
}

// A table of every column type, INET6, UUID, INET4 and an ENUM's index 0 among them, exported
// and loaded back under the server's default strict mode; a second export to the same folder
// names the file in the way before writing anything.
TEST_F(MyBackupServer, EveryColumnTypeUnderStrictModeAndExistingFiles)
{
    const QString db = newDatabase(QStringLiteral("mybackup_all"));
    // Row 1 holds limits and awkward bytes, row 2 mostly NULLs, row 3 zeros and empty values; its
    // JSON 'null' must stay apart from the SQL NULL of row 2. The mode is lifted for this INSERT
    // alone, because 'bad' is no member of the ENUM and strict mode would refuse it instead of
    // storing index 0.
    clientOk(db, QStringLiteral(
                     "CREATE TABLE a_all (id INT PRIMARY KEY, ti TINYINT, si SMALLINT UNSIGNED, mi MEDIUMINT, bi BIGINT,"
                     " de DECIMAL(20,6), fl FLOAT, db DOUBLE, bt BIT(9), d DATE, dt DATETIME(6), ts TIMESTAMP(3) NULL,"
                     " tm TIME(2), yr YEAR, ch CHAR(5), vc VARCHAR(20), tx TEXT, bn BINARY(3), vb VARBINARY(8), bl BLOB,"
                     " en ENUM('x','y z'), st SET('a','b'), js JSON, i6 INET6, uu UUID, i4 INET4, gm POINT,"
                     " l1 VARCHAR(5) CHARACTER SET latin1);"
                     "SET STATEMENT sql_mode = '' FOR INSERT INTO a_all VALUES"
                     " (1, -128, 65535, -8388608, -9223372036854775808, -12345678901234.123456, 1.5, 2.25e300, b'101010101',"
                     "  '2024-02-29', '2024-02-29 23:59:59.123456', '2024-01-01 00:00:00.5', '-838:59:59.99', 2155,"
                     "  'ab', 'tab\\there', 'line\\nnew', 0x000102, 0x5C0A00, 0xFFFE, 'bad', 'a,b', '{\"k\": [1, \"v\"]}',"
                     "  '::', '00000000-0000-0000-0000-000000000000', '0.0.0.0', POINT(1, 2), 0xE9),"
                     " (2, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL,"
                     "  NULL, NULL, NULL, 'y z', '', NULL, '2001:db8::ff', '123e4567-e89b-12d3-a456-426614174000',"
                     "  '192.168.0.1', NULL, NULL),"
                     " (3, 0, 0, 0, 0, 0, 0, 0, b'0', '1000-01-01', '1000-01-01 00:00:00', NULL, '00:00:00', 1901, '', '',"
                     "  '', 0x000000, '', '', 'x', 'b', 'null', '::ffff:1.2.3.4', 'ffffffff-ffff-ffff-ffff-ffffffffffff',"
                     "  '255.255.255.255', POINT(-1.5, 0), '');"
                     "CREATE TABLE b_other (id INT PRIMARY KEY); INSERT INTO b_other VALUES (1);"));
    // Proves that the fixture really holds index 0; without it the test would pass without trying
    // that case.
    ASSERT_EQ(clientOk(db, QStringLiteral("SELECT en + 0 FROM a_all WHERE id = 1")), QStringLiteral("0\n"));
    // Adding 0 compares BIT, ENUM and SET by number: b'101010101' gives 341 and 'a,b' gives 1 + 2
    // = 3. For an ENUM this tells index 0 from a member whose text is empty.
    const QString query = QStringLiteral(
        "SELECT id, ti, si, mi, bi, de, HEX(fl), db, bt + 0, d, dt, ts, tm, yr, HEX(ch), HEX(vc), HEX(tx), HEX(bn), HEX(vb),"
        " HEX(bl), en + 0, st + 0, js, i6, uu, i4, ST_AsText(gm), HEX(l1) FROM a_all ORDER BY id");
    const QString before = clientOk(db, query);
    // New connections take their mode from the global one, so the load below is a strict one only
    // if this holds.
    ASSERT_EQ(clientOk(db, QStringLiteral("SELECT @@GLOBAL.sql_mode LIKE '%STRICT_TRANS_TABLES%'")), QStringLiteral("1\n"));
    auto conn = connect(db);
    TMyBackup b;
    textFiles(b, conn.get(), db, true, dir.path());
    b.SetTableNames(QStringLiteral("b_other, a_all"));
    b.Backup();
    clientOk(db, QStringLiteral("DELETE FROM a_all; DELETE FROM b_other"));
    b.Restore();
    EXPECT_EQ(clientOk(db, query), before);
    EXPECT_EQ(clientOk(db, QStringLiteral("SELECT COUNT(*) FROM b_other")), QStringLiteral("1\n"));

    // Again to the same folder, with the first file of the run gone: the one in the way is named
    // and nothing is written.
    QFile::remove(dir.filePath(QStringLiteral("b_other")));
    try {
        b.Backup();
        ADD_FAILURE() << "an existing file was not reported";
    } catch (const EDatabaseError& e) {
        EXPECT_TRUE(e.Message().contains(dir.filePath(QStringLiteral("a_all")))) << e.Message().toStdString();
        EXPECT_FALSE(e.Message().contains(dir.filePath(QStringLiteral("b_other")))) << e.Message().toStdString();
    }
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("b_other"))));
}

// ENUMs by value in every character set (their empty index-0 value kept) and an AUTO_INCREMENT
// 0 come back exactly, compared by their bytes.
TEST_F(MyBackupServer, EnumValuesAndAutoIncrementZeroComeBackExactly)
{
    const QString db = newDatabase(QStringLiteral("mybk_enum"));
    // SET STATEMENT replaces the whole mode for its INSERT: an id of 0 is stored as 0 instead of
    // drawing the next number, and strict mode is off, so an ENUM takes index 0. Column l also has
    // a real empty member, index 3 in row 5, next to index 0 in row 6; both read as empty text.
    clientOk(db, QStringLiteral(
                     "CREATE TABLE e1 (id INT PRIMARY KEY, e ENUM('x','y')) CHARACTER SET latin1;"
                     "CREATE TABLE e2 (id INT AUTO_INCREMENT PRIMARY KEY, l ENUM('é','y','') CHARACTER SET latin1,"
                     " u ENUM('a','ü') CHARACTER SET utf8mb4, j ENUM('ソ','b') CHARACTER SET sjis);"
                     "SET STATEMENT sql_mode = 'NO_AUTO_VALUE_ON_ZERO' FOR INSERT INTO e1 VALUES (1, 'x'), (2, 'y'), (3, 0), (4, NULL);"
                     "SET STATEMENT sql_mode = 'NO_AUTO_VALUE_ON_ZERO' FOR INSERT INTO e2 VALUES"
                     " (0, 'é', 'ü', 'ソ'), (5, '', 0, 'b'), (6, 0, 'a', 0);"));
    const QString query = QStringLiteral("SELECT id, HEX(e), e + 0 FROM e1 ORDER BY id;"
                                         "SELECT id, HEX(l), l + 0, HEX(u), u + 0, HEX(j), j + 0 FROM e2 ORDER BY id");
    const QString before = clientOk(db, query);
    // Confirms the fixture before relying on it: 'x' is byte 78 with index 1, index 0 has no
    // bytes, NULL stays NULL, and the first row of e2 has id 0 and é as the single latin1 byte E9.
    ASSERT_TRUE(before.startsWith(QStringLiteral("1\t78\t1\n2\t79\t2\n3\t\t0\n4\tNULL\tNULL\n0\tE9\t1\t"))) << before.toStdString();
    for (bool local : {true, false}) {
        SCOPED_TRACE(local ? "LOCAL" : "server file");
        auto conn = connect(db);
        // Loading an id of 0 unchanged takes NO_AUTO_VALUE_ON_ZERO, so the mode is read beforehand
        // to compare with the one after the load.
        const QString mode = QueryColumn(conn.get(), QStringLiteral("SELECT @@SESSION.sql_mode")).value(0);
        const QString folder = dir.filePath(local ? QStringLiteral("l") : QStringLiteral("s"));
        QDir().mkpath(folder);
        QFile::setPermissions(folder, QFile::permissions(dir.path()));
        TMyBackup b;
        textFiles(b, conn.get(), db, local, folder);
        b.SetTableNames(QStringLiteral("e1, e2"));
        b.Backup();
        clientOk(db, QStringLiteral("DELETE FROM e1; DELETE FROM e2"));
        QStringList messages;
        b.OnTableMsg = [&](TMyBackup&, const QString& table, const QString& message) { messages << table + QLatin1Char(' ') + message; };
        ASSERT_NO_THROW(b.Restore());
        EXPECT_EQ(clientOk(db, query), before);
        // One message for each table; the index 0 values add none.
        EXPECT_EQ(messages.size(), 2);
        // The session keeps its own mode.
        EXPECT_EQ(QueryColumn(conn.get(), QStringLiteral("SELECT @@SESSION.sql_mode")).value(0), mode);
    }
}

// Any warning of the server while a table loads fails that table (nothing of it is kept), the
// empty ENUM values' own warnings excepted.
TEST_F(MyBackupServer, WarningsOnLoadFailTheTable)
{
    const QString db = newDatabase(QStringLiteral("mybk_warn"));
    clientOk(db, QStringLiteral("CREATE TABLE e (id INT PRIMARY KEY, e ENUM('x','y')) CHARACTER SET latin1;"
                                "SET STATEMENT sql_mode = '' FOR INSERT INTO e VALUES (1, 'y'), (2, 0);"
                                "CREATE TABLE s (id INT PRIMARY KEY, v VARCHAR(10));"
                                "INSERT INTO s VALUES (1, 'long value');"));
    const struct {
        const char* table;
        const char* change; // makes a value of the file no longer fit
        const char* warning;
    } cases[] = {
        {"e", "ALTER TABLE e MODIFY e ENUM('x')", "Data truncated for column 'e' at row 1"},
        {"s", "ALTER TABLE s MODIFY v VARCHAR(4)", "Data truncated for column 'v' at row 1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.table);
        const QString folder = dir.filePath(QLatin1String(c.table));
        QDir().mkpath(folder);
        QFile::setPermissions(folder, QFile::permissions(dir.path()));
        auto conn = connect(db);
        conn->ExecSQL(QStringLiteral("SET SESSION sql_mode = ''")); // warnings, not errors
        TMyBackup b;
        textFiles(b, conn.get(), db, true, folder);
        b.SetTableNames(QLatin1String(c.table));
        b.Backup();
        // The rows go before the column changes, otherwise the ALTER itself would meet the values
        // that no longer fit. This way only the load does.
        clientOk(db, QStringLiteral("DELETE FROM %1; %2").arg(QLatin1String(c.table), QLatin1String(c.change)));
        try {
            b.Restore();
            ADD_FAILURE() << "a load with warnings was taken for a success";
        } catch (const EDatabaseError& e) {
            EXPECT_TRUE(e.Message().contains(QStringLiteral("table %1").arg(QLatin1String(c.table)))) << e.Message().toStdString();
            EXPECT_TRUE(e.Message().contains(QLatin1String(c.warning))) << e.Message().toStdString();
        }
        // For table e this also covers row 2, which could have been loaded: a failed table keeps
        // no part of its file.
        EXPECT_EQ(clientOk(db, QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(c.table))), QStringLiteral("0\n"));
    }
}
