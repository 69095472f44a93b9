// The data comparer on the MariaDB test server: compare, apply to the target, compare again:
// nothing is left to do and both tables read the same, for the hard cases of every column type
// and key situation, and for seeded random table pairs.
#include "DataCompareFixture.h"

namespace {

// Checks that comparing two tables and writing the differences to the target leaves both alike.
// Many tests fill the tables with SQL and call roundTrip or applyPairs, which compare, apply and
// compare again; the flags applyWithBlobFile, applyWithList, runWithExecutor and loadIntoList must
// be set before roundTrip, as they choose how the statements reach the target. Other tests aim a
// TTableDataComparer themselves to look at its statement list, messages, events or failures. The
// databases are new for each test but not for each case in a loop, so loops drop their tables,
// name them anew or rely on a rollback.
const char* kAllTypes = R"(CREATE TABLE t_all (
  id INT NOT NULL PRIMARY KEY, c_ci VARCHAR(20) COLLATE utf8mb4_general_ci, emoji VARCHAR(20),
  f FLOAT, d DOUBLE, dec65 DECIMAL(65,30), bu BIGINT UNSIGNED, b BIT(12), dt DATETIME(6), tm TIME(3),
  zd DATE, zdt DATETIME, y YEAR, bin BINARY(4), vb VARBINARY(20), bl BLOB, tx TEXT, e ENUM('a','b'),
  s SET('x','y'), j JSON, g GEOMETRY, ip INET6, u UUID, tb TINYINT(1), latin VARCHAR(10) CHARACTER SET latin1,
  ts TIMESTAMP(6) NULL, gen INT AS (id * 2) VIRTUAL);
)";

// Set against the target's rows, 1 and 2 differ, 3 exists only here, 4 only there and 5 is the
// same on both sides: two updates, an insert and a delete. The column list leaves out gen, which
// the server computes, and ts, which stays NULL until a test sets it.
const char* kAllTypesMaster = R"(INSERT INTO t_all (id, c_ci, emoji, f, d, dec65, bu, b, dt, tm, zd, zdt, y, bin, vb, bl, tx, e, s, j, g, ip, u, tb, latin) VALUES
 (1, 'abc', 'x😀y', 0.1, 0.1, '12345678901234567890123456789012345.123456789012345678901234567891', 18446744073709551615, b'101', '2026-12-15 10:11:12.000001', '-100:00:00.5', '0000-00-00', '0000-00-00 00:00:00', 2026, X'00FF2700', X'5C00', X'00010203FF', 'it''s \\ text', 'a', 'x,y', '{"k": [1, 2]}', POINT(1, 2), '::1', '123e4567-e89b-12d3-a456-426655440000', 2, 'caf\xE9'),
 (2, 'a  ', NULL, -3.4e38, 1e-300, '-0.000000000000000000000000000001', 9007199254740993, b'0', '1000-01-01 00:00:00.5', '838:59:59', '2000-02-29', NULL, 1901, X'00000000', X'', X'', '', 'b', '', 'null', NULL, 'fe80::1', NULL, 127, ''),
 (3, NULL, '', NULL, 0.30000000000000004, NULL, 0, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, -128, NULL),
 (5, 'same', 'same', 1, 1, 1, 1, b'1', '2020-01-01', '01:00:00', '2020-01-01', '2020-01-01 00:00:00', 2020, X'01', X'01', X'01', 't', 'a', 'x', '1', POINT(0, 0), '::', '00000000-0000-0000-0000-000000000000', 0, 'a');
)";

// The values miss the master's by as little as the type allows or by something a loose comparison
// overlooks. 18446744073709551614 and ...615 are the same number once turned into a double,
// 0.10000001 prints as 0.1 in six digits, 'ABC' equals 'abc' under the column's collation, and
// X'5C' lacks only a trailing zero byte.
const char* kAllTypesTarget = R"(INSERT INTO t_all (id, c_ci, emoji, f, d, dec65, bu, b, dt, tm, zd, zdt, y, bin, vb, bl, tx, e, s, j, g, ip, u, tb, latin) VALUES
 (1, 'ABC', 'x😁y', 0.10000001, 0.1000000000000001, '12345678901234567890123456789012345.123456789012345678901234567890', 18446744073709551614, b'100', '2026-12-15 10:11:12.000002', '-100:00:00.4', '0000-00-01', NULL, 2025, X'00FF2701', X'5C', X'00010203FE', 'it''s \\ text.', 'b', 'x', '{"k": [1, 3]}', POINT(2, 1), '::2', '123e4567-e89b-12d3-a456-426655440001', 1, 'cafe'),
 (2, 'a', '', -3.4e37, 1e-299, '0', 9007199254740992, b'1', '1000-01-01 00:00:00.4', '838:59:58', '2000-02-28', '0000-00-00 00:00:00', 1902, X'00000001', NULL, NULL, NULL, NULL, NULL, NULL, POINT(1, 1), NULL, '00000000-0000-0000-0000-000000000001', 126, NULL),
 (4, 'gone', 'gone', 2, 2, 2, 2, b'11', '2021-01-01', '02:00:00', '2021-01-01', NULL, 2021, X'02', X'02', X'02', 'gone', 'b', 'y', '2', POINT(3, 3), '::3', NULL, 1, 'b'),
 (5, 'same', 'same', 1, 1, 1, 1, b'1', '2020-01-01', '01:00:00', '2020-01-01', '2020-01-01 00:00:00', 2020, X'01', X'01', X'01', 't', 'a', 'x', '1', POINT(0, 0), '::', '00000000-0000-0000-0000-000000000000', 0, 'a');
)";

} // namespace

// The fixture class lives in the global namespace, so its member cannot be defined inside the
// unnamed one; that is why the namespace is closed above and opened again below.
void DataCompareServer::loadAllTypes()
{
    // execAll cuts a script at each semicolon followed by a line break, so the scripts must end
    // their statements that way and hold no such pair inside a value.
    onBoth(QString::fromUtf8(kAllTypes));
    execAll(*master, QString::fromUtf8(kAllTypesMaster));
    execAll(*target, QString::fromUtf8(kAllTypesTarget));
}

namespace {

TEST_F(DataCompareServer, EveryColumnTypeRoundTripsWithAPrimaryKey)
{
    loadAllTypes();
    // Only the master gets these values. The target's ts is still NULL in row 2 as in row 1, so
    // the timestamps it holds at the end have all come through the comparer's statements.
    execAll(*master, QStringLiteral("UPDATE t_all SET ts = '2026-06-01 12:00:00.000001' WHERE id IN (1, 2)"));
    // Sessions in other time zones: the TIMESTAMP values must not shift on the way.
    master->ExecSQL(QStringLiteral("SET time_zone = '+05:00'"));
    // The zones are eight hours apart. A moment of 12:00 UTC reads as 17:00 on the master; written
    // as that text in the target's zone it would become 20:00 UTC.
    target->ExecSQL(QStringLiteral("SET time_zone = '-03:00'"));
    roundTrip(QStringLiteral("t_all"), false);
    EXPECT_EQ(firstChanges, 4);  // rows 1, 2 and 3 updated or inserted, row 4 deleted
    // The server works out this checksum from the stored rows, so it can show a difference that
    // the comparer's own way of reading values would hide.
    EXPECT_EQ(checksum(*master, QStringLiteral("t_all")), checksum(*target, QStringLiteral("t_all")));
}

TEST_F(DataCompareServer, EveryColumnTypeRoundTripsForEachKeyAndColumnOrder)
{
    // The hard-case rows of every type, under each key situation, with the target's columns in
    // the master's order and in the reverse one.
    struct Case {
        const char* name;
        const char* idColumn;   ///< replaces "id INT NOT NULL PRIMARY KEY"
        const char* keyClause;  ///< appended to the column list
        bool reversed;
    };
    const QList<Case> cases = {
        {"primary key, reversed columns", "id INT NOT NULL", ", PRIMARY KEY (id)", true},
        {"unique key only", "id INT NOT NULL", ", UNIQUE KEY uk (id)", false},
        {"unique key only, reversed columns", "id INT NOT NULL", ", UNIQUE KEY uk (id)", true},
        {"no key", "id INT", "", false},
        {"no key, reversed columns", "id INT", "", true},
    };
    const QString full = QString::fromUtf8(kAllTypes);
    // The text between the first and the last parenthesis is the column list; brackets of types
    // such as VARCHAR(20) lie inside it.
    const qsizetype open = full.indexOf(QLatin1Char('(')), close = full.lastIndexOf(QLatin1Char(')'));
    // The separator includes the blank, so DECIMAL(65,30) and ENUM('a','b') stay whole. Where a
    // line of the script ends in a comma there is no blank, so two columns such as emoji and f
    // stay in one piece and keep their order when the list is reversed.
    QStringList columns = full.mid(open + 1, close - open - 1).split(QStringLiteral(", "));
    for (QString& c : columns)
        c = c.trimmed();
    // The first piece is replaced for every case below. If the column script changed its start,
    // the replacement would silently drop another column, so the test stops here.
    ASSERT_EQ(columns.first(), QStringLiteral("id INT NOT NULL PRIMARY KEY"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QStringList mine = columns;
        mine.first() = QLatin1String(c.idColumn);
        // Copied after the id column was replaced, so both sides get the same definition. The key
        // clause is added behind the joined list and is not touched by the reversal.
        QStringList theirs = mine;
        if (c.reversed)
            std::reverse(theirs.begin(), theirs.end());
        for (TMyConnection* side : {master.get(), target.get()})
            side->ExecSQL(QStringLiteral("DROP TABLE IF EXISTS t_all"));
        master->ExecSQL(QStringLiteral("CREATE TABLE t_all (%1%2)").arg(mine.join(QStringLiteral(", ")), QLatin1String(c.keyClause)));
        target->ExecSQL(QStringLiteral("CREATE TABLE t_all (%1%2)").arg(theirs.join(QStringLiteral(", ")), QLatin1String(c.keyClause)));
        execAll(*master, QString::fromUtf8(kAllTypesMaster));
        execAll(*target, QString::fromUtf8(kAllTypesTarget));
        // Without a key, two equal rows on the master against three on the target mean that
        // exactly one of them has to go, not all and not none.
        if (QLatin1String(c.keyClause).isEmpty()) {  // duplicates on both sides, a third on the target
            execAll(*master, QStringLiteral("INSERT INTO t_all (id, c_ci) VALUES (7, 'dup'), (7, 'dup')"));
            execAll(*target, QStringLiteral("INSERT INTO t_all (id, c_ci) VALUES (7, 'dup'), (7, 'dup'), (7, 'dup')"));
        }
        roundTrip(QStringLiteral("t_all"), false, QLatin1String(c.name));
        // A failed ASSERT inside roundTrip only leaves roundTrip, so the loop has to ask for
        // itself, or the next cases would bury the first failure.
        if (HasFailure())
            return;
        // With a key there are four changes. Without one, a changed row is a delete plus an insert
        // and the surplus duplicate is deleted too, so only the lower bound holds for every case.
        EXPECT_GE(firstChanges, 4);
        if (!c.reversed) {  // CHECKSUM TABLE follows the stored column order
            EXPECT_EQ(checksum(*master, QStringLiteral("t_all")), checksum(*target, QStringLiteral("t_all")));
        }
    }
}

TEST_F(DataCompareServer, TheScriptRunsThroughTheMariadbClient)
{
    loadAllTypes();
    // With true the comparer does not apply anything itself: it writes the script file, and the
    // target changes only when the mariadb client has read that file as its input.
    roundTrip(QStringLiteral("t_all"), true);
    EXPECT_EQ(checksum(*master, QStringLiteral("t_all")), checksum(*target, QStringLiteral("t_all")));
}

// Row 1 gets a BLOB of 320 bytes, the eight bytes 00 FF 0D 0A 27 22 5C 1A forty times over. They
// include a zero byte, a line end, both quotes and a backslash, which would do harm if they were
// pasted into SQL text.
TEST_F(DataCompareServer, TheScriptWithItsBlobFileRunsThroughExecuteDataScript)
{
    loadAllTypes();
    // Every byte value, and a ':h' text that must stay text.
    execAll(*master, QStringLiteral("UPDATE t_all SET bl = UNHEX(REPEAT('00FF0D0A27225C1A', 40)), "
                                    "tx = ':h00000000_00000001' WHERE id = 1"));
    // With this flag roundTrip also reads the script: it must name the BLOB file, contain
    // references and hold no X' literal, so the binary data really went into the separate file.
    applyWithBlobFile = true;
    roundTrip(QStringLiteral("t_all"), false);
    EXPECT_EQ(checksum(*master, QStringLiteral("t_all")), checksum(*target, QStringLiteral("t_all")));
}

TEST_F(DataCompareServer, TheScriptWithItsBlobFileLoadsIntoAListAndRuns)
{
    loadAllTypes();
    // roundTrip asks for runWithExecutor first, so loadIntoList only takes effect while that flag
    // is off. The route is then LoadDataScript into a TMySQLExec, followed by
    // ExecuteStatementList.
    applyWithBlobFile = loadIntoList = true;
    roundTrip(QStringLiteral("t_all"), false);
    EXPECT_EQ(checksum(*master, QStringLiteral("t_all")), checksum(*target, QStringLiteral("t_all")));
}

TEST_F(DataCompareServer, TheComparersScriptLoadsThroughTheParserAndRunsThroughExecuteScript)
{
    loadAllTypes();
    // The text looks like a BLOB reference and a parameter at once, but stands inside a string
    // literal, so the parser and the executor both have to pass it on unchanged.
    execAll(*master, QStringLiteral("UPDATE t_all SET bl = UNHEX(REPEAT('00FF0D0A27225C1A', 40)), "
                                    "tx = ':h00000000_00000001 ::x', ts = '2026-06-01 12:00:00.5' WHERE id = 1"));
    target->ExecSQL(QStringLiteral("SET time_zone = '-03:00'"));  // the script brings its own zone
    // Here the script's USE statement is checked as well: after loading, the executor's connection
    // options must name the target database.
    applyWithBlobFile = runWithExecutor = true;
    roundTrip(QStringLiteral("t_all"), false);
    EXPECT_EQ(checksum(*master, QStringLiteral("t_all")), checksum(*target, QStringLiteral("t_all")));
}

TEST_F(DataCompareServer, ExecuteDataScriptFailsWithTheStatementsLineAndRollsBack)
{
    execAll(*target, QStringLiteral("CREATE TABLE t (id INT PRIMARY KEY, b BLOB)"));
    struct Case {
        const char* name;
        QByteArray script;
        QByteArray blob;
        QString message;
    };
    const QByteArray head = "SET NAMES utf8mb4;\nSTART TRANSACTION;\nINSERT INTO t VALUES (1, X'01');\n";
    const QList<Case> cases = {
        {"path in SET BLOBFILE", head + "SET BLOBFILE ../r.lob;\nINSERT INTO t VALUES (2, :h00000000_00000001);\nCOMMIT;\n",
         "ab", QStringLiteral("Line 4: The BLOB file must be a plain file name in the script's folder: ../r.lob")},
        {"directory in SET BLOBFILE", head + "SET BLOBFILE 'sub/r.lob';\nCOMMIT;\n",
         "ab", QStringLiteral("Line 4: The BLOB file must be a plain file name")},
        {"missing BLOB file", head + "SET BLOBFILE none.lob;\nCOMMIT;\n", "", QStringLiteral("Line 4: BlobFile not found: ")},
        {"reference past the end", head + "SET BLOBFILE r.lob;\nINSERT INTO t VALUES (2, :h00000001_00000002);\nCOMMIT;\n",
         "ab", QStringLiteral("Line 5: The reference :h00000001_00000002 lies outside the BLOB file")},
        {"offset past the end", head + "SET BLOBFILE r.lob;\nINSERT INTO t VALUES (2,\n :hFFFFFFFF_00000001);\nCOMMIT;\n",
         "ab", QStringLiteral("Line 5: The reference :hFFFFFFFF_00000001 lies outside")},
        {"reference without a BLOB file", head + "INSERT INTO t VALUES (2, :h00000000_00000001);\nCOMMIT;\n",
         "", QStringLiteral("Line 4: The reference :h00000000_00000001 has no BLOB file")},
        {"failing statement", head + "-- a comment; with a semicolon\nINSERT INTO t VALUES (2, 'a;b');\nINSERT INTO missing VALUES (3);\nCOMMIT;\n",
         "", QStringLiteral("Line 6: ")},
        {"not UTF-8", head + "INSERT INTO t VALUES (2, '\xff\xfe');\nCOMMIT;\n", "", QStringLiteral("is not valid UTF-8")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        QFile script(dir.filePath(QStringLiteral("s.sql")));
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write(c.script);
        script.close();
        if (!c.blob.isEmpty()) {
            QFile blob(dir.filePath(QStringLiteral("r.lob")));
            ASSERT_TRUE(blob.open(QIODevice::WriteOnly));
            blob.write(c.blob);
        }
        const TDataScriptResult r = ExecuteDataScript(target.get(), script.fileName());
        EXPECT_FALSE(r.Ok);
        EXPECT_TRUE(r.Error.contains(c.message)) << qPrintable(r.Error);
        // The same script loaded into a list and run from there fails the same way.
        TMySQLExec list;
        list.OnErrorMessage = [](QObject*, const QString&) {};
        QString error;
        // The list route may fail while loading or while running; either way error ends up with
        // the message to check.
        if (LoadDataScript(list, script.fileName(), &error)) {
            const TDataScriptResult lr = ExecuteStatementList(list, target.get());
            EXPECT_FALSE(lr.Ok);
            error = lr.Error;
        }
        EXPECT_TRUE(error.contains(c.message)) << qPrintable(error);
        TMyQuery q(target.get());
        q.SetSQL(QStringLiteral("SELECT COUNT(*) FROM t"));
        q.Open();
        // Counted after both routes, so the zero covers both. It also matters for what follows,
        // because every script inserts id 1 again and a row left over would give a duplicate key
        // error in place of the expected message.
        EXPECT_EQ(q.StringValue(0, 0), QStringLiteral("0"));  // the insert before the error is rolled back
    }

    // A reference inside the BLOB file, and a ':h' text inside a string, both arrive as they should.
    QTemporaryDir dir;
    QFile script(dir.filePath(QStringLiteral("s.sql"))), blob(dir.filePath(QStringLiteral("r.lob")));
    ASSERT_TRUE(script.open(QIODevice::WriteOnly) && blob.open(QIODevice::WriteOnly));
    script.write("SET BLOBFILE r.lob;\nINSERT INTO t VALUES (1, :h00000001_00000002), (2, ':h00000000_00000001'), "
                 "(3, :h00000003_00000000);\n");
    // The length is given because the data contains a zero byte; without it the array would end
    // after "a".
    blob.write(QByteArray("a\x00\xff", 3));
    // Closing writes out what QFile still buffers, so that ExecuteDataScript finds complete files.
    script.close();
    blob.close();
    const TDataScriptResult r = ExecuteDataScript(target.get(), script.fileName());
    ASSERT_TRUE(r.Ok) << qPrintable(r.Error);
    TMyQuery q(target.get());
    q.SetSQL(QStringLiteral("SELECT GROUP_CONCAT(HEX(b) ORDER BY id) FROM t"));
    q.Open();
    // Row 1 takes the two bytes from offset 1, 00 FF, and row 2 keeps the quoted text. Row 3
    // refers to offset 3 with length 0, exactly the end of the file, which is allowed and gives an
    // empty value. GROUP_CONCAT leaves out NULLs, so the closing comma shows that the value is
    // empty and not NULL.
    EXPECT_EQ(q.StringValue(0, 0), QStringLiteral("00FF,3A6830303030303030305F3030303030303031,"));
}

TEST_F(DataCompareServer, TheStatementListRunsThroughExecuteStatementList)
{
    loadAllTypes();
    // The flag switches the immediate apply off and gives the comparer a list to fill, so the
    // target stays as it is until ExecuteStatementList runs that list.
    applyWithList = true;
    roundTrip(QStringLiteral("t_all"), false);
    EXPECT_EQ(firstChanges, 4);
    EXPECT_EQ(checksum(*master, QStringLiteral("t_all")), checksum(*target, QStringLiteral("t_all")));
}

TEST_F(DataCompareServer, TheStatementListRunsThroughExecuteScript)
{
    loadAllTypes();
    execAll(*master, QStringLiteral("UPDATE t_all SET tx = ':h00000000_00000001 ::x :name' WHERE id = 1"));
    // Together the flags have the list run itself: it is a TDBCMySQLExec, so after the comparison
    // it gets an engine connection and its own ExecuteScript is called.
    applyWithList = runWithExecutor = true;
    roundTrip(QStringLiteral("t_all"), false);
    EXPECT_EQ(firstChanges, 4);
    EXPECT_EQ(checksum(*master, QStringLiteral("t_all")), checksum(*target, QStringLiteral("t_all")));
}

TEST_F(DataCompareServer, ExecuteStatementListStopsAtTheFirstErrorAndRollsBack)
{
    execAll(*target, QStringLiteral("CREATE TABLE t (id INT PRIMARY KEY)"));
    struct Case {
        const char* name;
        TStatType type;
        QString text, objName, message;
    };
    const QList<Case> cases = {
        {"failing statement", stInsert, QStringLiteral("INSERT INTO missing VALUES (3)"), QString(),
         QStringLiteral("Line 4: ")},
        {"BLOB file without a script file", stSetBlobFile, QStringLiteral("SET BLOBFILE r.lob"), QStringLiteral("r.lob"),
         QStringLiteral("Line 4: ScriptFileName not specified (for BlobFile).")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TSQLExec list;
        QStringList log, errors;
        list.OnLogNextLine = [&](QObject*, const QString& text) { log << text; };
        list.OnErrorMessage = [&](QObject*, const QString& text) { errors << text; };
        list.Add(QStringLiteral("START TRANSACTION"), stStatement, QString(), dboUnknown, odbUnknown);
        list.Add(QStringLiteral("INSERT INTO t VALUES (1)"), stInsert, QStringLiteral("t"), dboTable, odbInsert);
        list.Add(QStringLiteral("INSERT INTO never VALUES (2)"), stInsert, QStringLiteral("t"), dboTable, odbInsert)->Disabled = true;
        TStatement* bad = list.Add(c.text, c.type, c.objName, dboTable, odbInsert);
        list.Add(QStringLiteral("COMMIT"), st_Commit, QString(), dboUnknown, odbCommit);
        const TDataScriptResult r = ExecuteStatementList(list, target.get());
        EXPECT_FALSE(r.Ok);
        EXPECT_TRUE(r.Error.startsWith(c.message)) << qPrintable(r.Error);
        EXPECT_FALSE(bad->ErrMsg.isEmpty());
        // One error, although COMMIT follows the bad statement: the run ends there. Had it gone on
        // to COMMIT, the first insert would have stayed and the count below would be 1.
        EXPECT_EQ(errors.size(), 1);
        EXPECT_EQ(list.Errors(), 1);
        EXPECT_TRUE(log.join(u'|').contains(QStringLiteral("< Skipping statement >: "))) << qPrintable(log.join(u'|'));
        TMyQuery q(target.get());
        q.SetSQL(QStringLiteral("SELECT COUNT(*) FROM t"));
        q.Open();
        EXPECT_EQ(q.StringValue(0, 0), QStringLiteral("0"));
    }
}

TEST_F(DataCompareServer, UniqueKeyOnlyAndCaseInsensitiveKeys)
{
    // 'B' and 'b', 'a' and 'A ' collide under the ci PAD SPACE collation: deletes must come first.
    const QString ddl = QStringLiteral("CREATE TABLE t_uk (k VARCHAR(10) COLLATE utf8mb4_general_ci NOT NULL, "
                                       "v INT, UNIQUE KEY uk (k))");
    onBoth(ddl);
    execAll(*master, QStringLiteral("INSERT INTO t_uk VALUES ('B', 1), ('a', 2), ('c', 3)"));
    // The row 'c' is the plain case among them: the key is the same on both sides and only v
    // changes, from 4 to 3.
    execAll(*target, QStringLiteral("INSERT INTO t_uk VALUES ('b', 1), ('A ', 2), ('c', 4)"));
    // roundTrip compares the values as hex, so it is not enough that the keys are equal under the
    // collation: 'b' must have become 'B', and 'A ' must have become 'a'.
    roundTrip(QStringLiteral("t_uk"), false);
    EXPECT_EQ(checksum(*master, QStringLiteral("t_uk")), checksum(*target, QStringLiteral("t_uk")));
}

// With no key a row is known only by all its values together, and the number of equal rows counts.
// 'a' and 'a ' are different rows here although the collation takes them as equal, and a row made
// up of NULLs must be found and inserted like any other.
TEST_F(DataCompareServer, NoKeyWithDuplicateRows)
{
    const QString ddl = QStringLiteral("CREATE TABLE t_nk (a VARCHAR(10) COLLATE utf8mb4_general_ci, b DOUBLE, c FLOAT, bl BLOB)");
    onBoth(ddl);
    execAll(*master, QStringLiteral("INSERT INTO t_nk VALUES ('a', 0.1, 0.1, NULL), ('A', NULL, NULL, X'00'), "
                                    "('a', 0.1, 0.1, NULL), (NULL, NULL, NULL, NULL)"));
    execAll(*target, QStringLiteral("INSERT INTO t_nk VALUES ('a', 0.1, 0.1, NULL), ('a', 0.1, 0.1, NULL), "
                                    "('a', 0.1, 0.1, NULL), ('a ', 0.1, 0.1, NULL), ('A', NULL, NULL, X'0000')"));
    roundTrip(QStringLiteral("t_nk"), false);
    EXPECT_EQ(firstChanges, 5);  // one 'a' too many, 'a ' and the wrong 'A' row out; two rows in
    EXPECT_EQ(checksum(*master, QStringLiteral("t_nk")), checksum(*target, QStringLiteral("t_nk")));
}

TEST_F(DataCompareServer, ColumnsInAnotherOrderArePairedByName)
{
    execAll(*master, QStringLiteral("CREATE TABLE `odd name` (id INT PRIMARY KEY, a INT, b VARCHAR(5), only_m INT)"));
    execAll(*target, QStringLiteral("CREATE TABLE `odd name` (b VARCHAR(5), only_t INT, a INT, id INT PRIMARY KEY)"));
    execAll(*master, QStringLiteral("INSERT INTO `odd name` VALUES (1, 10, 'x', 0), (2, 20, 'y', 0)"));
    // The values follow the target's own column order, so the first row is id 2 with a = 21 and b
    // = 'y', and the second is id 3. Pairing by position would compare b with id.
    execAll(*target, QStringLiteral("INSERT INTO `odd name` VALUES ('y', 5, 21, 2), ('z', 5, 30, 3)"));
    TTableDataComparer cmp;
    aim(cmp, QStringLiteral("odd name"));
    // The immediate apply and the list are used together: the list shows what was written, and the
    // rows at the end show that it was also carried out.
    cmp.UpdateImmediately = true;
    TSQLExec list;
    cmp.SQLExec = &list;
    ASSERT_TRUE(cmp.CompareData()) << qPrintable(cmp.Messages().ErrSummary());
    EXPECT_EQ(cmp.Messages().WrnCount(), 2);  // only_m and only_t reported
    QStringList statements;
    for (int i = 0; i < list.StatementsCount(); ++i)
        statements << list.GetStatement(i)->SQL();
    // The order matters: each setting is saved in a user variable before it is changed and put
    // back after COMMIT. Row 2 sets only `a`, since b is 'y' on both sides. An update is followed
    // by two row check statements and a delete by one, which must come directly after the
    // statement they check; the insert has none.
    EXPECT_EQ(statements, (QStringList{
        QStringLiteral("SET NAMES utf8mb4"),
        QStringLiteral("USE `%1`").arg(m_targetDb),
        QStringLiteral("SET @OLD_FOREIGN_KEY_CHECKS=@@FOREIGN_KEY_CHECKS, FOREIGN_KEY_CHECKS=0"),
        QStringLiteral("SET @OLD_TIME_ZONE=@@TIME_ZONE, TIME_ZONE='+00:00'"),
        QStringLiteral("SET @OLD_SQL_MODE=@@SQL_MODE, SQL_MODE='NO_AUTO_VALUE_ON_ZERO,STRICT_ALL_TABLES'"),
        QStringLiteral("START TRANSACTION"),
        QStringLiteral("UPDATE `odd name` SET \r\n`a`=20\r\nWHERE `id` = 2"),
        UpdateRowCheckStatements(QStringLiteral("odd name"), QStringLiteral("`id` = 2")).at(0),
        UpdateRowCheckStatements(QStringLiteral("odd name"), QStringLiteral("`id` = 2")).at(1),
        QStringLiteral("DELETE FROM `odd name` WHERE `id` = 3"),
        RowCheckStatement(QStringLiteral("DELETE FROM `odd name` WHERE `id` = 3")),
        QStringLiteral("INSERT INTO `odd name` (`id`, `a`, `b`)\r\nVALUES(1, 10, 'x')"),
        QStringLiteral("COMMIT"),
        QStringLiteral("SET FOREIGN_KEY_CHECKS=@OLD_FOREIGN_KEY_CHECKS"),
        QStringLiteral("SET TIME_ZONE=@OLD_TIME_ZONE"),
        QStringLiteral("SET SQL_MODE=@OLD_SQL_MODE")}));
    // Only the three data statements count as changes, not the row checks around them.
    EXPECT_EQ(cmp.RecUpdated + cmp.RecDeleted + cmp.RecInserted, 3);
    EXPECT_EQ(orderedRows(*master, QStringLiteral("odd name"), {QStringLiteral("id"), QStringLiteral("a"), QStringLiteral("b")}),
              orderedRows(*target, QStringLiteral("odd name"), {QStringLiteral("id"), QStringLiteral("a"), QStringLiteral("b")}));
}

TEST_F(DataCompareServer, OptionsAndEventsDecideWhatIsWritten)
{
    const QString ddl = QStringLiteral("CREATE TABLE t_opt (id INT PRIMARY KEY, name VARCHAR(10), bl BLOB, n INT)");
    onBoth(ddl);
    execAll(*master, QStringLiteral("INSERT INTO t_opt VALUES (1, 'a', X'01', 1), (2, 'b', X'02', 2), (3, 'c ', NULL, 3), (5, 'e', X'05', 5)"));
    // Each row stands for one kind of difference: 1 in the BLOB, 2 in n, 3 in a trailing blank, 4
    // only on the target and 5 only on the master. An option therefore shows its effect by which
    // statement disappears from the list.
    execAll(*target, QStringLiteral("INSERT INTO t_opt VALUES (1, 'a', X'FF', 1), (2, 'b', X'02', 20), (3, 'c', NULL, 3), (4, 'd', NULL, 4)"));
    struct Case {
        const char* name;
        std::function<void(TTableDataComparer&)> set;
        QStringList statements;
    };
    const QString upd1 = QStringLiteral("UPDATE `t_opt` SET \r\n`bl`=X'01'\r\nWHERE `id` = 1");
    const QString upd2 = QStringLiteral("UPDATE `t_opt` SET \r\n`n`=2\r\nWHERE `id` = 2");
    const QString upd3 = QStringLiteral("UPDATE `t_opt` SET \r\n`name`='c '\r\nWHERE `id` = 3");
    const QString del4 = QStringLiteral("DELETE FROM `t_opt` WHERE `id` = 4");
    const QString ins5 = QStringLiteral("INSERT INTO `t_opt` (`id`, `name`, `bl`, `n`)\r\nVALUES(5, 'e', X'05', 5)");
    const QList<Case> cases = {
        {"defaults", [](TTableDataComparer&) {}, {upd1, upd2, upd3, del4, ins5}},
        {"no BLOB comparison: the inserted row still carries its BLOB",
         [](TTableDataComparer& c) { c.CompareBlobs = false; }, {upd2, upd3, del4, ins5}},
        {"BLOBs not included", [](TTableDataComparer& c) { c.IncludeBlobs = false; }, {upd2, upd3, del4, ins5}},
        {"trimmed text", [](TTableDataComparer& c) { c.TrimCharFields = true; }, {upd1, upd2, del4, ins5}},
        {"inserts only", [](TTableDataComparer& c) { c.SetAllowedOperations(dcopInsert); }, {ins5}},
        {"a comparison of our own", [](TTableDataComparer& c) {
             // A result of 0 means equal, so row 2, which differs in n alone, gets no UPDATE. The
             // other columns go on to the standard comparison.
             c.OnCompareFields = [](const TDataColumn& col, const TDataValue& m, const TDataValue& t) {
                 return col.Name == QLatin1String("n") ? 0 : CompareFieldValues(col.Kind, m, t);
             };
         }, {upd1, upd3, del4, ins5}},
        {"literals of our own", [](TTableDataComparer& c) {
             // The hook receives the finished literal and may replace it: 2 becomes (2 + 0) in the
             // UPDATE, and 5 becomes (5 + 0) in the INSERT. In row 5 the id is also 5, but it
             // belongs to another column and stays as it is.
             c.OnGetDataValue = [](const TDataColumn& col, const TDataValue&, QString& literal) {
                 if (col.Name == QLatin1String("n"))
                     literal = QStringLiteral("(%1 + 0)").arg(literal);
             };
         }, {upd1, QStringLiteral("UPDATE `t_opt` SET \r\n`n`=(2 + 0)\r\nWHERE `id` = 2"), upd3, del4,
             QStringLiteral("INSERT INTO `t_opt` (`id`, `name`, `bl`, `n`)\r\nVALUES(5, 'e', X'05', (5 + 0))")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TTableDataComparer cmp;
        aim(cmp, QStringLiteral("t_opt"));
        TSQLExec list;
        // The statements are only collected here. The cases share one pair of tables, so none of
        // them may change the target.
        cmp.SQLExec = &list;
        c.set(cmp);
        ASSERT_TRUE(cmp.CompareData()) << qPrintable(cmp.Messages().ErrSummary());
        // Session settings, the transaction and the row checks are filtered out, which leaves the
        // statements that an option can influence, in the order of the list.
        QStringList data;
        for (int i = 0; i < list.StatementsCount(); ++i)
            if (list.GetStatement(i)->Typ == stInsert || list.GetStatement(i)->Typ == stUpdate || list.GetStatement(i)->Typ == stDelete)
                data << list.GetStatement(i)->SQL();
        EXPECT_EQ(data, c.statements);
        EXPECT_EQ(cmp.RecInserted + cmp.RecUpdated + cmp.RecDeleted, c.statements.size());
    }
}

TEST_F(DataCompareServer, EngineConnectionsConnectReportAndDisconnect)
{
    execAll(*master, QStringLiteral("CREATE TABLE t_c (id INT PRIMARY KEY);\nINSERT INTO t_c VALUES (1), (2), (3)"));
    execAll(*target, QStringLiteral("CREATE TABLE t_c (id INT PRIMARY KEY);\nINSERT INTO t_c VALUES (2)"));
    // Both sides are closed so that CompareData has to open them through the engine connections;
    // it then has to close what it opened.
    master->Close();
    target->Close();
    TDBCConnectionMyDAC dbcmSource, dbcmTarget;
    dbcmSource.SetDatabase(master.get());
    dbcmTarget.SetDatabase(target.get());
    QStringList events, log;
    dbcmTarget.OnAfterConnect = [&](QObject*) { events << QStringLiteral("target connected"); };
    dbcmTarget.OnAfterDisconnect = [&](QObject*) { events << QStringLiteral("target disconnected"); };
    TTableDataComparer cmp;
    cmp.SetDBCConnectionMaster(&dbcmSource);
    cmp.SetDBCConnectionTarget(&dbcmTarget);
    // The comparer works on the driver connection inside the engine connection, so passing the
    // wrapper must also set this pointer.
    EXPECT_EQ(cmp.DBCConnectionTarget, target.get());
    cmp.TableNameMaster = cmp.TableNameTarget = QStringLiteral("t_c");
    cmp.OnLogNextLine = [&](QObject*, const QString& text) { log << text; };
    QList<std::pair<int, int>> masterProgress;
    cmp.OnProgressUpdateMaster = [&](QObject*, int value, int maxValue) { masterProgress << std::pair{value, maxValue}; };
    ASSERT_TRUE(cmp.CompareData()) << qPrintable(cmp.Messages().ErrSummary());
    EXPECT_EQ(cmp.RecInserted, 2);
    EXPECT_FALSE(cmp.ConnectionTargetActive);
    EXPECT_FALSE(master->Connected());
    EXPECT_FALSE(target->Connected());
    EXPECT_EQ(events, (QStringList{QStringLiteral("target connected"), QStringLiteral("target disconnected")}));
    EXPECT_EQ(log.first(), QStringLiteral("Connecting to target-database...: ") + m_targetDb);
    EXPECT_TRUE(log.contains(QStringLiteral("Connecting: Successfull...")));
    EXPECT_TRUE(log.contains(QStringLiteral("Disconnecting from target database: Ok.")));
    EXPECT_TRUE(log.contains(QStringLiteral("Disconnecting from master database: Ok.")));
    ASSERT_FALSE(masterProgress.isEmpty());
    // The maximum is the master's row count, 3. The first report comes at 0, before any row is
    // read, and the last one at the full count.
    EXPECT_EQ(masterProgress.first(), (std::pair{0, 3}));
    EXPECT_EQ(masterProgress.last(), (std::pair{3, 3}));

    // A side that cannot connect: an error of the call, nothing else.
    master->SetPassword(QStringLiteral("wrong"));
    EXPECT_FALSE(cmp.CompareData());
    EXPECT_GE(cmp.Errors, 1);
    EXPECT_TRUE(cmp.Messages().ErrSummary().contains(QStringLiteral("Access denied"))) << qPrintable(cmp.Messages().ErrSummary());
    // In the run above the target was the first to be connected, so a master that cannot connect
    // must not leave the target open.
    EXPECT_FALSE(target->Connected());
}

TEST_F(DataCompareServer, FailuresAreReportedAndNothingIsHalfApplied)
{
    TTableDataComparer cmp;
    aim(cmp, QStringLiteral("nope"));
    EXPECT_FALSE(cmp.CompareData());
    // The whole summary is compared, so a single message is expected although the table is missing
    // on both sides; it names the target database.
    EXPECT_EQ(cmp.Messages().ErrSummary(), QStringLiteral("Table: nope does not exist.\r\nDatabase: ") + m_targetDb);

    execAll(*master, QStringLiteral("CREATE TABLE v0 (id INT PRIMARY KEY)"));
    execAll(*target, QStringLiteral("CREATE VIEW v0 AS SELECT 1 AS id"));
    cmp.TableNameMaster = cmp.TableNameTarget = QStringLiteral("v0");
    // The name exists on both sides, but on the target it is a view, and the comparison has to
    // refuse it.
    EXPECT_FALSE(cmp.CompareData());

    // A key type that differs is reported, not paired.
    execAll(*master, QStringLiteral("CREATE TABLE kt (id INT PRIMARY KEY)"));
    execAll(*target, QStringLiteral("CREATE TABLE kt (id VARCHAR(5) PRIMARY KEY)"));
    cmp.TableNameMaster = cmp.TableNameTarget = QStringLiteral("kt");
    EXPECT_FALSE(cmp.CompareData());

    // An insert the target refuses (a CHECK constraint): the table's deletes are rolled back too.
    execAll(*master, QStringLiteral("CREATE TABLE ck (id INT PRIMARY KEY, v INT)"));
    execAll(*target, QStringLiteral("CREATE TABLE ck (id INT PRIMARY KEY, v INT CHECK (v < 10))"));
    execAll(*master, QStringLiteral("INSERT INTO ck VALUES (2, 50)"));
    execAll(*target, QStringLiteral("INSERT INTO ck VALUES (1, 1)"));
    cmp.TableNameMaster = cmp.TableNameTarget = QStringLiteral("ck");
    cmp.UpdateImmediately = true;
    // Row 1 exists only on the target and is deleted, then the insert of row 2 fails because 50 is
    // not below 10. The rollback has to bring row 1 back, and the count of deletes must return to
    // 0 with it.
    EXPECT_FALSE(cmp.CompareData());
    EXPECT_EQ(cmp.RecDeleted, 0);
    // The rows are read as hex of their text, and 31 is the character '1': this is the row with id
    // 1 and v 1, unchanged.
    EXPECT_EQ(orderedRows(*target, QStringLiteral("ck"), {QStringLiteral("id"), QStringLiteral("v")}), std::string("31|31"));

    // Empty tables: nothing to do.
    execAll(*master, QStringLiteral("CREATE TABLE e0 (id INT PRIMARY KEY)"));
    execAll(*target, QStringLiteral("CREATE TABLE e0 (id INT PRIMARY KEY)"));
    cmp.TableNameMaster = cmp.TableNameTarget = QStringLiteral("e0");
    EXPECT_TRUE(cmp.CompareData());
    // The same comparer has failed several times before this, so the zeros also show that a call
    // starts its counts afresh.
    EXPECT_EQ(cmp.Messages().Messages().last()->Msg, QStringLiteral("Equal: 0, Inserted: 0, Updated: 0, Deleted: 0, All: 0."));
}

TEST_F(DataCompareServer, SixteenMegabyteRowsRoundTrip)
{
    onBoth(QStringLiteral("CREATE TABLE t_big (id INT PRIMARY KEY, bl LONGBLOB, tx LONGTEXT)"));
    // Three bytes times 5592406 make 16777218, two more than 16 MiB. A hex literal of that value
    // is twice as long again, all within a single statement.
    execAll(*master, QStringLiteral("INSERT INTO t_big VALUES (1, REPEAT(X'00FF27', 5592406), 'a')"));
    execAll(*target, QStringLiteral("INSERT INTO t_big VALUES (1, X'01', 'b')"));
    roundTrip(QStringLiteral("t_big"), false);
    EXPECT_EQ(firstChanges, 1);
    EXPECT_EQ(checksum(*master, QStringLiteral("t_big")), checksum(*target, QStringLiteral("t_big")));
}

TEST_F(DataCompareServer, ALostConnectionMidMergeFailsAndAppliesNothing)
{
    onBoth(QStringLiteral("CREATE TABLE big (id INT PRIMARY KEY, pad VARCHAR(200))"));
    execAll(*master, QStringLiteral("INSERT INTO big SELECT seq, REPEAT('m', 200) FROM seq_1_to_200000"));
    // The target has only the even numbers, and its padding differs from the master's, so every
    // row is a change. With this many rows the streams are still running when the connection is
    // cut.
    execAll(*target, QStringLiteral("INSERT INTO big SELECT seq, REPEAT('t', 200) FROM seq_1_to_200000 WHERE seq % 2 = 0"));
    const QString before = checksum(*target, QStringLiteral("big"));
    TTableDataComparer cmp;
    aim(cmp, QStringLiteral("big"));
    cmp.UpdateImmediately = true;
    bool killed = false;
    cmp.OnProgress = [&](qint64 masterRows, qint64) {
        if (killed || masterRows < 1000)
            return;
        // Set before the lookup, so later progress calls return at once and the connection is
        // killed no more than once. The lookup itself runs without a database and therefore does
        // not match its own DB condition.
        killed = true;
        // The target's stream: the select of this test's target database still running.
        const QString id = drivertest::scalar(QString(), QStringLiteral(
            "SELECT ID FROM information_schema.PROCESSLIST WHERE DB = '%1' AND INFO LIKE 'select%%'").arg(m_targetDb));
        // An ASSERT in here leaves only the lambda. The comparison would then run on to its end
        // and the EXPECT_FALSE below would fail as well.
        ASSERT_FALSE(id.isEmpty());
        drivertest::killConnection(id.toULongLong());
    };
    EXPECT_FALSE(cmp.CompareData());
    EXPECT_TRUE(killed);
    EXPECT_TRUE(cmp.Messages().IsErr());
    EXPECT_EQ(cmp.RecInserted + cmp.RecUpdated + cmp.RecDeleted, 0);
    // The killed connection can no longer be used for reading, so a new one takes its place. cmp
    // still holds the pointer to the old one and must not compare again after this.
    target = connectTo(m_targetDb);
    EXPECT_EQ(checksum(*target, QStringLiteral("big")), before);
}

/// A column type of the generator and the values its rows draw from (collisions on purpose:
/// case and trailing-blank variants, NULLs, extremes).
struct GenType {
    const char* ddl;
    // SQL text that goes into the INSERT as it stands, so strings bring their own quotes and NULL
    // is the keyword.
    QStringList values;
};

QList<GenType> genTypes()
{
    // Every list ends in NULL, so a type added here must allow it. Near misses stand side by side:
    // the two long BLOBs differ only after byte 3000, and the two JSON objects only in a blank.
    // The seeds draw by position and list length, so adding or moving an entry changes the tables
    // that a seed number stands for.
    return {
        {"INT", {"-1", "0", "1", "2147483647", "NULL"}},
        {"BIGINT UNSIGNED", {"0", "9007199254740993", "9007199254740992", "18446744073709551615", "NULL"}},
        {"DECIMAL(65,30)", {"0", "1.5", "-1.500000000000000000000000000001", "99999999999999999999999999999999999", "NULL"}},
        {"DOUBLE", {"0.1", "0.30000000000000004", "-1e-300", "1e300", "NULL"}},
        {"FLOAT", {"0.1", "0.10000001", "-3.4e38", "1", "NULL"}},
        {"VARCHAR(10) COLLATE utf8mb4_general_ci", {"'a'", "'A'", "'a '", "'B'", "'\xF0\x9F\x98\x80'", "''", "'it''s'", "NULL"}},
        {"CHAR(3) CHARACTER SET latin1", {"'a'", "'A'", "'caf'", "'\xC3\xA9'", "NULL"}},
        {"DATETIME(6)", {"'2026-01-01 00:00:00.000001'", "'2026-01-01 00:00:00'", "'0000-00-00 00:00:00'", "NULL"}},
        {"TIME(2)", {"'-838:59:59'", "'100:00:00.5'", "'00:00:00'", "NULL"}},
        {"VARBINARY(8)", {"X'00'", "X'0000'", "X'FF'", "X''", "NULL"}},
        {"BLOB", {"X'00'", "X'5C27'", "REPEAT('x', 3000)", "CONCAT(REPEAT('x', 3000), 'y')", "NULL"}},
        {"BIT(3)", {"b'0'", "b'111'", "b'1'", "NULL"}},
        {"JSON", {"'[]'", "'{\"a\": 1}'", "'{\"a\":1}'", "NULL"}},
        {"YEAR", {"1901", "2155", "0", "NULL"}},
        {"INET6", {"'::1'", "'::2'", "NULL"}},
        {"UUID", {"'123e4567-e89b-12d3-a456-426655440000'", "'00000000-0000-0000-0000-000000000001'", "NULL"}},
        {"ENUM('x','y')", {"'x'", "'y'", "NULL"}},
        {"SET('x','y')", {"'x,y'", "''", "'y'", "NULL"}},
        {"GEOMETRY", {"POINT(1, 2)", "POINT(2, 1)", "NULL"}},
        {"TIMESTAMP(3) NULL", {"'2026-06-01 12:00:00.5'", "'1970-01-02 00:00:00'", "NULL"}},
    };
}

TEST_F(DataCompareServer, SeededTablePairsRoundTrip)
{
    const QList<GenType> types = genTypes();
    // Unset, not a number, zero or negative all lead to 300 pairs.
    const int pairs = qEnvironmentVariableIntValue("TESSALY_DATACMP_PAIRS") > 0
        ? qEnvironmentVariableIntValue("TESSALY_DATACMP_PAIRS") : 300;
    for (int seed = 1; seed <= pairs; ++seed) {
        // The generator starts from the pair's number, so a failing seed builds the same tables
        // again, provided the draws below keep their order.
        QRandomGenerator rnd{quint32(seed)};
        const int keyKind = seed % 4;  // 0 INT primary key, 1 ci text primary key, 2 unique only, 3 no key
        const QString table = QStringLiteral("g%1").arg(seed);
        QStringList cols, ddlParts;
        const int extra = 2 + int(rnd.bounded(4));
        QList<int> typeOf;
        for (int i = 0; i < extra; ++i) {
            typeOf << int(rnd.bounded(int(types.size())));
            cols << QStringLiteral("c%1").arg(i);
            ddlParts << QStringLiteral("`c%1` %2").arg(i).arg(QLatin1String(types[typeOf.last()].ddl));
        }
        const bool hasKey = keyKind != 3;
        if (hasKey) {
            ddlParts.prepend(keyKind == 0 ? QStringLiteral("k INT NOT NULL")
                                          : QStringLiteral("k VARCHAR(12) COLLATE utf8mb4_general_ci NOT NULL"));
            ddlParts << (keyKind == 2 ? QStringLiteral("UNIQUE KEY uk (k)") : QStringLiteral("PRIMARY KEY (k)"));
        }
        const QString masterDdl = QStringLiteral("CREATE TABLE `%1` (%2)").arg(table, ddlParts.join(QStringLiteral(", ")));
        QStringList shuffled = ddlParts;  // the target's columns stand in another order
        // With a key the last part is the key clause and is left out of the reversal. Seed 9, for
        // example, has a text primary key and reversed columns; seed 3 has no key, and its whole
        // list is turned round.
        if (seed % 3 == 0)
            std::reverse(shuffled.begin(), shuffled.end() - (hasKey ? 1 : 0));
        execAll(*master, masterDdl);
        execAll(*target, QStringLiteral("CREATE TABLE `%1` (%2)").arg(table, shuffled.join(QStringLiteral(", "))));

        // The index fixes the key, so calling this twice with the same index gives the same key
        // with newly drawn values. With upper set, a text key reads 'K3' and not 'k3', which is
        // the same key under the ci collation but a different text to write.
        auto rowValues = [&](int index, bool upper) {
            QStringList v;
            if (keyKind == 0)
                v << QString::number(index * 7 - 20);
            else if (hasKey)
                v << (upper ? QStringLiteral("'K%1'") : QStringLiteral("'k%1'")).arg(index);
            for (int t : typeOf)
                v << types[t].values[int(rnd.bounded(int(types[t].values.size())))];
            return QStringLiteral("(") + v.join(QStringLiteral(", ")) + QLatin1Char(')');
        };
        // The columns are named in the INSERT because the target's table may hold them in reverse
        // order.
        const QString columnList = (hasKey ? QStringLiteral("k, ") : QString()) + cols.join(QStringLiteral(", "));
        // This may be 0, so some seeds compare two empty tables.
        const int base = int(rnd.bounded(25));
        QString baseRows;
        QStringList masterRows, targetRows;
        for (int i = 0; i < base; ++i) {
            const QString row = rowValues(i, false);
            // Fate 1 redraws the master's row and 3 the target's; 2 leaves the row out of the
            // target and 4 takes it off the master again. Without a key, 2 puts the row on the
            // master twice and 5 gives the target three copies against one. With a key, 5 is the
            // same as 0, since duplicates cannot be stored.
            const int fate = int(rnd.bounded(6));  // same, changed on one side, only on one side
            masterRows << (fate == 1 ? rowValues(i, rnd.bounded(2) == 0) : row);
            if (fate != 2)
                targetRows << (fate == 3 ? rowValues(i, rnd.bounded(2) == 0) : row);
            else if (!hasKey)
                masterRows << row;  // duplicates on one side
            if (fate == 4)
                masterRows.removeLast();
            if (fate == 5 && !hasKey)
                targetRows << row << row;
        }
        // A side without rows is skipped, because an INSERT with nothing after VALUES is a syntax
        // error.
        for (auto [side, rows] : {std::pair{master.get(), &masterRows}, std::pair{target.get(), &targetRows}})
            if (!rows->isEmpty())
                execAll(*side, QStringLiteral("INSERT INTO `%1` (%2) VALUES %3").arg(table, columnList, rows->join(QStringLiteral(", "))));
        // The seed and the table definition go into the trace, which is all that is needed to
        // build a failing pair again.
        roundTrip(table, false, QStringLiteral("seed %1: %2").arg(seed).arg(masterDdl));
        if (HasFatalFailure() || HasFailure())
            return;
        if (seed % 3 != 0) {  // CHECKSUM TABLE follows the stored column order
            EXPECT_EQ(checksum(*master, table), checksum(*target, table)) << "seed " << seed;
        }
    }
}

TEST_F(DataCompareServer, TypesOfOtherPrecisionCompareByValueAndWriteNothingForEqualValues)
{
    // Values the target holds already, as its type keeps them, are left alone: an UPDATE that
    // changes nothing would fail the row check and roll the table back.
    const QList<PairCase> cases = {
        {"DATETIME(6) master, DATETIME target", "DATETIME(6)", "DATETIME",
         "(1, '2020-01-01 00:00:00'), (2, '2020-01-01 00:00:00.5'), (3, '2020-01-01 00:00:02'), (4, '2020-01-01 00:00:03.9')",
         "(1, '2020-01-01 00:00:00'), (2, '2020-01-01 00:00:00'), (3, '2020-01-01 00:00:01')", 2,
         {"1=2020-01-01 00:00:00", "2=2020-01-01 00:00:00", "3=2020-01-01 00:00:02", "4=2020-01-01 00:00:03"}},
        {"DATETIME master, DATETIME(6) target", "DATETIME", "DATETIME(6)",
         "(1, '2020-01-01 00:00:00'), (2, '2020-01-01 00:00:01')",
         "(1, '2020-01-01 00:00:00'), (2, '2020-01-01 00:00:00.5')", 1,
         {"1=2020-01-01 00:00:00.000000", "2=2020-01-01 00:00:01.000000"}},
        {"TIME(3) master, TIME target", "TIME(3)", "TIME",
         "(1, '-100:00:00'), (2, '10:00:00.25')", "(1, '-100:00:00'), (2, '10:00:01')", 1,
         {"1=-100:00:00", "2=10:00:00"}},
        {"TIMESTAMP(6) master, TIMESTAMP target", "TIMESTAMP(6) NULL", "TIMESTAMP NULL",
         "(1, '2021-01-01 00:00:00.000001'), (2, '2022-01-01 00:00:00'), (3, NULL)",
         "(1, '2021-01-01 00:00:00'), (2, '2022-01-01 00:00:01'), (3, NULL)", 1,
         {"1=2021-01-01 00:00:00", "2=2022-01-01 00:00:00", "3=NULL"}},
        {"DECIMAL(10,4) master, DECIMAL(10,2) target", "DECIMAL(10,4)", "DECIMAL(10,2)",
         "(1, 1.5), (2, 1.2345), (3, 1.235), (4, -2.005)", "(1, 1.5), (2, 1.23), (3, 1.23), (4, -2)", 2,
         {"1=1.50", "2=1.23", "3=1.24", "4=-2.01"}},
        {"DECIMAL(10,2) master, DECIMAL(12,4) target", "DECIMAL(10,2)", "DECIMAL(12,4)",
         "(1, 1.5), (2, 2)", "(1, 1.5), (2, 2.0001)", 1, {"1=1.5000", "2=2.0000"}},
        {"DOUBLE master, FLOAT target", "DOUBLE", "FLOAT",
         "(1, 0.1), (2, 0.123456789), (3, 1.5)", "(1, 0.1), (2, 0.123456789), (3, 2)", 1,
         {"1=0.1", "2=0.123457", "3=1.5"}},
        {"FLOAT master, DOUBLE target", "FLOAT", "DOUBLE", "(1, 0.1), (2, 2.5), (3, 0.3)", "(1, 0.1), (2, 2)", 2,
         {"1=0.1", "2=2.5", "3=0.3"}},
    };
    // The cases leave left at its default of 0: after the apply, a second comparison must take the
    // rounded or cut values as equal, or every later run would write them again.
    applyPairs(QStringLiteral("tp"), cases);
}

// In the integer case '+007' is the 7 already stored and '-0' the 0, so only row 3 (3 becomes -2)
// and the delete of row 4 count. In the SET case 'b,a' is stored as 'a,B' and 'a,a' as 'a', which
// leaves two changes there too.
TEST_F(DataCompareServer, AValueTheTargetHoldsAsEqualIsNoConflict)
{
    // Row 2's texts differ but the target stores the master's value as the value it holds:
    // compared as the target keeps it, it gets no UPDATE; where the comparer cannot tell, its
    // UPDATE changes nothing and is no conflict. Row 3 is a real change and row 4 goes: all of
    // it is applied.
    const QList<PairCase> cases = {
        {"VARCHAR master, CHAR target: trailing blanks", "VARCHAR(5)", "CHAR(5)", "(2, 'a  '), (3, 'b ')",
         "(2, 'a'), (3, 'c'), (4, 'd')", 2, {"2=a", "3=b"}, 0},
        {"VARCHAR master, INT target: plain integer texts", "VARCHAR(5)", "INT", "(2, '+007'), (3, '-02'), (5, '-0')",
         "(2, 7), (3, 3), (4, 4), (5, 0)", 2, {"2=7", "3=-2", "5=0"}, 0},
        {"VARCHAR master, INT target: a text the server reads as the same number", "VARCHAR(5)", "INT",
         "(2, ' 1 '), (3, '2')", "(2, 1), (3, 3), (4, 4)", 2, {"2=1", "3=2"}, 0},
        {"VARCHAR master, SET target: another member order and case", "VARCHAR(5)", "SET('a','B')",
         "(2, 'b,a'), (3, 'B'), (5, 'a,a')", "(2, 'a,B'), (3, 'a'), (4, 'a'), (5, 'a')", 2, {"2=a,B", "3=B", "5=a"}, 0},
        {"SET master and target defined in another order", "SET('b','a')", "SET('a','b')", "(2, 'a,b'), (3, 'b')",
         "(2, 'a,b'), (3, 'a'), (4, 'a')", 2, {"2=a,b", "3=b"}, 0},
        {"case-insensitive collation: the case is written", "VARCHAR(5) COLLATE utf8mb4_general_ci",
         "VARCHAR(5) COLLATE utf8mb4_general_ci", "(2, 'A'), (3, 'b')", "(2, 'a'), (3, 'c'), (4, 'd')", 3,
         {"2=A", "3=b"}, 0},
    };
    // The last case is the opposite: a target column that can hold both 'a' and 'A' must get the
    // master's case, so row 2 is updated as well and three changes are counted.
    applyPairs(QStringLiteral("tq"), cases);
}

TEST_F(DataCompareServer, AValueTheTargetCannotHoldFailsNamingItsRowAndNothingIsApplied)
{
    // In every case row 3 is deleted before the failing statement: nothing of it may stay.
    struct Case {
        const char* name;
        const char* masterType;
        const char* targetType;
        const char* masterRows;
        const char* targetRows;
        const char* reason;  ///< the server's message
        const char* row;     ///< how the comparer's message names the row
    };
    const QList<Case> cases = {
        {"longer text inserted", "VARCHAR(20)", "VARCHAR(5)", "(1, 'abcdefgh'), (2, 'x')", "(2, 'x'), (3, 'a')",
         "Data too long for column 'v'", "VALUES(1, 'abcdefgh')"},
        {"longer text updated", "VARCHAR(20)", "VARCHAR(5)", "(2, 'xyzxyzxyz')", "(2, 'x'), (3, 'a')",
         "Data too long for column 'v'", "WHERE `id` = 2"},
        {"integer out of range", "BIGINT", "INT", "(1, 5000000000), (2, 1)", "(2, 1), (3, 1)",
         "Out of range value for column 'v'", "VALUES(1, 5000000000)"},
        {"decimal out of range", "DECIMAL(12,2)", "DECIMAL(6,2)", "(2, 12345678.5)", "(2, 1), (3, 1)",
         "Out of range value for column 'v'", "WHERE `id` = 2"},
        {"value not in the target's list", "ENUM('a','b','c')", "ENUM('a','b')", "(2, 'c')", "(2, 'a'), (3, 'a')",
         "Data truncated for column 'v'", "WHERE `id` = 2"},
    };
    for (const Case& c : cases) {
        for (const bool throughClient : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + applyMode(throughClient));
            makePair(QStringLiteral("tn"), c.masterType, c.targetType, c.masterRows, c.targetRows);
            // Taken after the pair is made and before the apply, so it still includes row 3, which
            // the run deletes before it fails.
            const QStringList before = targetRows(QStringLiteral("tn"));
            const Applied done = compareAndApply(QStringLiteral("tn"), throughClient);
            EXPECT_FALSE(done.ok);
            // The refusal depends on the strict SQL mode that the comparer's statements set; in a
            // lenient mode the server would cut 'abcdefgh' to 'abcde' with just a warning, and the
            // run would pass.
            EXPECT_TRUE(done.error.contains(QLatin1String(c.reason))) << qPrintable(done.error);
            // The two routes name the place differently: the client gives a line of the script,
            // while the immediate apply quotes the part of the statement that identifies the row.
            EXPECT_TRUE(done.error.contains(throughClient ? QStringLiteral(" at line ") : QString::fromUtf8(c.row)))
                << qPrintable(done.error);
            // On the client route nobody sends a ROLLBACK: the client stops at the first error,
            // and the server drops the open transaction when the connection ends.
            EXPECT_EQ(targetRows(QStringLiteral("tn")), before);
        }
    }
}

TEST_F(DataCompareServer, FloatingKeysUseTheirIndexAndRoundTrip)
{
    for (const char* type : {"DOUBLE", "FLOAT"}) {
        for (const bool throughClient : {true, false}) {
            SCOPED_TRACE(std::string(type) + applyMode(throughClient));
            for (TMyConnection* c : {master.get(), target.get()}) {
                c->ExecSQL(QStringLiteral("DROP TABLE IF EXISTS fk"));
                c->ExecSQL(QStringLiteral("CREATE TABLE fk (k %1 PRIMARY KEY, v INT)").arg(QLatin1String(type)));
                // The keys run from 0.1 to 200 in steps of a tenth, and few of them have an exact
                // binary form, so a key written with too few digits would miss its row.
                c->ExecSQL(QStringLiteral("INSERT INTO fk SELECT seq / 10, seq FROM seq_1_to_2000"));
            }
            // These four keys exist only on the master. They cover a value with many digits, one
            // without a finite decimal form, and very small and very large magnitudes.
            execAll(*master, QStringLiteral("INSERT INTO fk VALUES (0.30000000000000004e0 + 1000, 1), (1e0 / 3, 2), (-1e-30, 3), (1e30, 4)"));
            execAll(*master, QStringLiteral("UPDATE fk SET v = -v WHERE v % 7 = 0"));
            execAll(*target, QStringLiteral("DELETE FROM fk WHERE v % 11 = 0"));
            execAll(*target, QStringLiteral("INSERT INTO fk VALUES (1e-5, 4), (123456.75, 5)"));

            // Every UPDATE and DELETE finds its row through the primary key.
            TTableDataComparer cmp;
            aim(cmp, QStringLiteral("fk"));
            TSQLExec list;
            cmp.SQLExec = &list;
            ASSERT_TRUE(cmp.CompareData()) << qPrintable(cmp.Messages().ErrSummary());
            int checked = 0;
            for (int i = 0; i < list.StatementsCount() && checked < 20; ++i) {
                const TStatement* st = list.GetStatement(i);
                if (st->Typ != stUpdate && st->Typ != stDelete)
                    continue;
                TMyQuery q(target.get());
                q.SetParamCheck(false);
                q.SetSQL(QStringLiteral("EXPLAIN ") + st->SQL());
                q.Open();
                // Column 5, counted from 0, is the key column of EXPLAIN. EXPLAIN does not carry
                // the statement out, so the target still has all its differences for the apply
                // below.
                EXPECT_EQ(q.StringValue(0, 5), QStringLiteral("PRIMARY")) << qPrintable(st->SQL());
                ++checked;
            }
            // Without this check, a list that held no updates or deletes would pass the loop
            // without testing anything.
            EXPECT_EQ(checked, 20);

            const Applied done = compareAndApply(QStringLiteral("fk"), throughClient);
            ASSERT_TRUE(done.ok) << qPrintable(done.error);
            // 285 rows have a v divisible by 7, and 25 of those are missing on the target, which
            // leaves 260 updates. With 181 + 4 inserts and 2 deletes that makes 447.
            EXPECT_GT(done.changes, 400);
            EXPECT_EQ(changesLeft(QStringLiteral("fk")), 0);
            EXPECT_EQ(checksum(*master, QStringLiteral("fk")), checksum(*target, QStringLiteral("fk")));
        }
    }
}

TEST_F(DataCompareServer, KeylessTablesWithValuesLongerThanTheSortPrefixRoundTrip)
{
    // Values sharing their first 70,000 bytes and differing after them, duplicates included.
    const QString ddl = QStringLiteral("CREATE TABLE nk (a LONGTEXT, b LONGBLOB, n INT)");
    // SQL expressions and not the values themselves: the server builds the 70,000 bytes, so the
    // INSERT texts below stay short.
    const QString p = QStringLiteral("REPEAT('p', 70000)"), q = QStringLiteral("REPEAT(X'00', 70000)");
    for (const bool throughClient : {true, false}) {
        SCOPED_TRACE(applyMode(throughClient));
        for (TMyConnection* c : {master.get(), target.get()}) {
            c->ExecSQL(QStringLiteral("DROP TABLE IF EXISTS nk"));
            c->ExecSQL(ddl);
        }
        execAll(*master, QStringLiteral("INSERT INTO nk VALUES (CONCAT(%1, 'x'), CONCAT(%2, X'01'), 1), (CONCAT(%1, 'y'), "
                                        "CONCAT(%2, X'02'), 2), (CONCAT(%1, 'y'), CONCAT(%2, X'02'), 2), "
                                        "(CONCAT(%1, 'z'), CONCAT(%2, X'03'), 3), ('short', NULL, 4)").arg(p, q));
        // The w row has the same b as the master's z row but another a and n. With no key to pair
        // them, it is deleted and z is inserted, not updated.
        execAll(*target, QStringLiteral("INSERT INTO nk VALUES (CONCAT(%1, 'y'), CONCAT(%2, X'02'), 2), (CONCAT(%1, 'w'), "
                                        "CONCAT(%2, X'03'), 5), (CONCAT(%1, 'x'), CONCAT(%2, X'01'), 1), "
                                        "(CONCAT(%1, 'x'), CONCAT(%2, X'01'), 1), ('short', NULL, 4)").arg(p, q));
        const Applied done = compareAndApply(QStringLiteral("nk"), throughClient);
        ASSERT_TRUE(done.ok) << qPrintable(done.error);
        EXPECT_EQ(done.changes, 4);  // one x and the w out; the second y and the z in
        // The second comparison has to order and match the long values again, so rows mixed up
        // because of their equal beginnings would show here as new changes.
        EXPECT_EQ(changesLeft(QStringLiteral("nk")), 0);
        EXPECT_EQ(checksum(*master, QStringLiteral("nk")), checksum(*target, QStringLiteral("nk")));
    }
}

} // namespace
