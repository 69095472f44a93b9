// The driver against the MariaDB test server: connecting, errors, type mapping, parameters and
// macros, fetch modes, batches, escaping and the SQL monitor.
#include "DriverTestSupport.h"
#include "TestEnv.h"
#include "driver/MyConnection.h"
#include "driver/MyQuery.h"
#include "driver/MyQueryModel.h"
#include "driver/MySQLMonitor.h"
#include "driver/MyStoredProc.h"
#include "driver/MySQLText.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using drivertest::newConnection;

namespace {

// Fixture giving each test a freshly opened session, conn, on the scratch database. SET
// statements, transactions and handlers put on conn therefore end with the test, while tables stay
// in the database, which is why the tests use different table names.
class DriverServer : public drivertest::ScratchSuite<DriverServer> {
public:
    static constexpr const char* kScratchPrefix = "drv";

protected:
    void SetUp() override
    {
        TESSALY_REQUIRE_MARIADB();
        conn = newConnection(s_db->name());
        conn->Open();
    }

    std::unique_ptr<TMyConnection> conn;
};

} // namespace

TEST_F(DriverServer, ConnectAndDisconnectFireTheirEventsInOrder)
{
    // A connection of its own, because conn was opened before any handler could be attached.
    auto c = newConnection(db());
    QStringList events;
    // The digit is Connected() as seen inside the handler: the session still counts as open before
    // a disconnect and no longer after it.
    c->AfterConnect = [&](TMyConnection& s) { events << "after-connect:" + QString::number(s.Connected()); };
    c->BeforeDisconnect = [&](TMyConnection& s) { events << "before-disconnect:" + QString::number(s.Connected()); };
    c->AfterDisconnect = [&](TMyConnection& s) { events << "after-disconnect:" + QString::number(s.Connected()); };
    c->Open();
    c->Open();  // already open: nothing happens
    EXPECT_TRUE(c->Connected());
    EXPECT_GT(c->ThreadId(), 0u);
    EXPECT_TRUE(c->IsMariaDB());
    EXPECT_GE(c->ServerVersionNumber(), 100000);
    // The number is major * 10000 + minor * 100 + patch, so 10.11.6 reads 101106 and its major
    // version is 10.
    EXPECT_EQ(c->ServerMajorVersion(), c->ServerVersionNumber() / 10000);
    EXPECT_EQ(MySQLText::ServerVersionNumber(c->ServerVersion()), c->ServerVersionNumber());
    EXPECT_FALSE(c->ClientVersion().isEmpty());
    EXPECT_EQ(c->Database(), db());
    EXPECT_EQ(c->EffectiveCharset(), QStringLiteral("utf8mb4"));
    EXPECT_TRUE(c->HostInfo().contains(QLatin1String("TCP")));
    c->Close();
    EXPECT_FALSE(c->Connected());
    EXPECT_EQ(events, (QStringList{"after-connect:1", "before-disconnect:1", "after-disconnect:0"}));
    // The database chosen while connected survives a disconnect.
    EXPECT_EQ(c->Database(), db());
}

TEST_F(DriverServer, ConnectFailuresGiveTheLibrarysErrorThroughOnError)
{
    const testenv::MariaDb env = testenv::mariaDb();
    struct Case {
        const char* what;
        QString host;
        int port;
        QString password;
        // Any of these codes is accepted, since the network decides how the failure shows: a
        // refusal, a timeout or a connection lost while greeting.
        QList<int> codes;
    };
    const Case cases[] = {
        {"refused port", env.host, 1, env.password, {2002, 2003}},
        {"wrong password", env.host, env.port, QStringLiteral("wrong-password"), {1045}},
        {"unreachable host", QStringLiteral("10.255.255.1"), 3306, env.password, {2002, 2003, 2013}},
        // TLS with a CA that did not sign the test server's certificate: refused.
        {"ssl required", env.host, env.port, env.password, {2026}},
    };
    for (const Case& c : cases) {
        auto s = newConnection();
        s->SetServer(c.host);
        s->SetPort(c.port);
        s->SetPassword(c.password);
        // One second, so the unreachable address does not hold up the run.
        s->SetConnectionTimeout(1);
        // Wrapped in QByteArray to compare the text; two char pointers would compare addresses.
        s->SSLOptions().Enabled = QByteArray(c.what) == "ssl required";
        if (s->SSLOptions().Enabled)
            s->SSLOptions().CACert = qEnvironmentVariable("TESSALY_TEST_TLS_WRONG_CA");
        int seen = 0;
        s->OnError = [&](TMyConnection&, const EMyError& e, bool& fail) {
            ++seen;
            // fail arrives as true: a handler that does nothing lets the error be raised.
            EXPECT_TRUE(fail);
            EXPECT_TRUE(c.codes.contains(e.ErrorCode())) << c.what << ": " << e.ErrorCode();
        };
        try {
            s->Open();
            ADD_FAILURE() << c.what << ": connected";
        } catch (const EMyError& e) {
            EXPECT_TRUE(c.codes.contains(e.ErrorCode())) << c.what << ": " << e.what();
            EXPECT_FALSE(e.Message().isEmpty());
        }
        // One failure gives one event, besides the exception.
        EXPECT_EQ(seen, 1) << c.what;
        EXPECT_FALSE(s->Connected());
    }
}

TEST_F(DriverServer, ErrorHandlerChoosesBetweenTheErrorAndTheSilentAbort)
{
    int calls = 0;
    conn->OnError = [&](TMyConnection&, const EMyError& e, bool& fail) {
        ++calls;
        EXPECT_EQ(e.ErrorCode(), 1064);
        // Clearing fail marks the error as dealt with by the handler; the statement is still cut
        // short, but by EAbort, which carries the same code.
        fail = false;
    };
    try {
        conn->ExecSQL(QStringLiteral("SELEC 1"));
        FAIL() << "no error";
    } catch (const EAbort& a) {
        EXPECT_EQ(a.ErrorCode(), 1064);
    }
    EXPECT_EQ(calls, 1);
    // A query with the error event off skips the handler.
    TMyQuery q(conn.get());
    // With the event off the error goes straight to the caller as EMyError, and the unchanged call
    // count proves that the handler was passed over.
    q.SetErrorEvent(false);
    q.SetSQL(QStringLiteral("SELECT * FROM no_such_table"));
    EXPECT_THROW(q.Open(), EMyError);
    EXPECT_FALSE(q.Active());
    EXPECT_EQ(calls, 1);
    // The session goes on working.
    EXPECT_EQ(conn->ExecSQL(QStringLiteral("DO 1")), 0u);
}

TEST_F(DriverServer, EveryColumnTypeMapsWithExactValues)
{
    // An empty sql_mode lets the server take the zero date and zero timestamp that a strict mode
    // may refuse.
    conn->ExecSQL(QStringLiteral("SET SESSION sql_mode = ''"));
    conn->ExecSQL(QStringLiteral(
        "CREATE TABLE types (id INT PRIMARY KEY, ti TINYINT, tb TINYINT(1), si SMALLINT UNSIGNED, "
        "mi MEDIUMINT, i INT, iu INT UNSIGNED, bi BIGINT, bu BIGINT UNSIGNED, "
        "f FLOAT, d DOUBLE, dec1 DECIMAL(30,10), b BIT(10), "
        "dt DATE, tm TIME(3), dtt DATETIME(6), ts TIMESTAMP NULL, y YEAR, "
        "c CHAR(5), vc VARCHAR(50), bin BINARY(4), vb VARBINARY(10), "
        "tx TEXT, bl BLOB, e ENUM('a','b'), st SET('x','y'), j JSON)"));
    // Mostly the limits of each type, where a wrong width or sign shows: the lowest signed values,
    // the highest unsigned ones, and a DECIMAL of 30 digits that a double cannot hold.
    conn->ExecSQL(QStringLiteral(
        "INSERT INTO types VALUES (1, -128, 1, 65535, -8388608, -2147483648, 4294967295, "
        "-9223372036854775808, 18446744073709551615, 3.25, 0.1, "
        "'12345678901234567890.0123456789', b'1010101010', '0000-00-00', '-838:59:59.500', "
        "'2024-02-29 13:14:15.123456', '0000-00-00 00:00:00', 2155, '', 'Ünï ☃ 😀', "
        "X'00FF0010', X'', 'long text', X'DEADBEEF00', 'b', 'x,y', '{\"k\": [1, 2]}')"));
    conn->ExecSQL(QStringLiteral("INSERT INTO types (id) VALUES (2)"));

    TMyQuery q(conn.get());
    // Makes TINYINT(1) a boolean; the memo query at the end leaves it off and gets ftSmallint for
    // the same column.
    q.Options().EnableBoolean = true;
    q.SetSQL(QStringLiteral("SELECT * FROM types ORDER BY id"));
    q.Open();
    ASSERT_TRUE(q.Active());
    ASSERT_EQ(q.RecordCount(), 2);
    struct Expect {
        const char* field;
        TFieldType type;
        const char* text;
    };
    const Expect expects[] = {
        {"ti", ftSmallint, "-128"},
        {"tb", ftBoolean, "1"},
        {"si", ftWord, "65535"},
        {"mi", ftInteger, "-8388608"},
        {"i", ftInteger, "-2147483648"},
        {"iu", ftLargeint, "4294967295"},
        {"bi", ftLargeint, "-9223372036854775808"},
        {"bu", ftLargeint, "18446744073709551615"},
        {"f", ftFloat, "3.25"},
        {"d", ftFloat, "0.1"},
        {"dec1", ftFMTBcd, "12345678901234567890.0123456789"},
        {"b", ftLargeint, "682"},
        {"dt", ftDate, "0000-00-00"},
        {"tm", ftTime, "-838:59:59.000"},
        {"dtt", ftDateTime, "2024-02-29 13:14:15.123456"},
        {"ts", ftTimeStamp, "0000-00-00 00:00:00"},
        {"y", ftSmallint, "2155"},
        {"c", ftString, ""},
        {"vc", ftString, "Ünï ☃ 😀"},
        {"tx", ftString, "long text"},
        {"e", ftString, "b"},
        {"st", ftString, "x,y"},
        {"j", ftString, "{\"k\": [1, 2]}"},
    };
    for (const Expect& e : expects) {
        const TField& f = q.FieldByName(QString::fromLatin1(e.field));
        EXPECT_EQ(f.DataType(), e.type) << e.field;
        EXPECT_FALSE(f.IsNull()) << e.field;
        // The fraction of the TIME value is left to the prefix check after the loop.
        if (QByteArray(e.field) != "tm") {
            EXPECT_EQ(f.AsString(), QString::fromUtf8(e.text)) << e.field;
        }
    }
    // TIME keeps its sign and hours beyond a day (fraction as the server gives it).
    EXPECT_TRUE(q.FieldByName(QStringLiteral("tm")).AsString().startsWith(QLatin1String("-838:59:59")));
    // The top unsigned BIGINT does not fit a signed 64-bit integer, so it is read through the
    // unsigned conversion although the type is ftLargeint.
    EXPECT_EQ(q.FieldByName(QStringLiteral("bu")).Value().toULongLong(), 18446744073709551615ull);
    // Kept as text, because a conversion to double would round the 30 digits.
    EXPECT_EQ(q.FieldByName(QStringLiteral("dec1")).Value().typeId(), QMetaType::QString);
    // BIT(10) takes two bytes: b'1010101010' is 682, or 0x02AA.
    EXPECT_EQ(q.FieldByName(QStringLiteral("b")).AsBytes(), QByteArray::fromHex("02AA"));
    // There is no QDate for 0000-00-00, so the date is invalid although the field is not NULL.
    EXPECT_FALSE(q.FieldByName(QStringLiteral("dt")).AsDate().isValid());
    // QTime holds milliseconds, so .123456 is cut to 123; the full fraction is still in the text
    // form.
    EXPECT_EQ(q.FieldByName(QStringLiteral("dtt")).AsDateTime().time().msec(), 123);
    EXPECT_TRUE(q.FieldByName(QStringLiteral("tb")).AsBoolean());
    EXPECT_TRUE(q.FieldByName(QStringLiteral("iu")).IsUnsigned());
    EXPECT_TRUE(q.FieldByName(QStringLiteral("id")).Desc().IsPrimaryKey());
    // Binary columns are bytes, exact, zero bytes included.
    const TField& bin = q.FieldByName(QStringLiteral("bin"));
    EXPECT_EQ(bin.DataType(), ftBytes);
    EXPECT_TRUE(bin.IsBinary());
    EXPECT_EQ(bin.AsBytes(), QByteArray::fromHex("00FF0010"));
    EXPECT_EQ(bin.Value().toByteArray(), QByteArray::fromHex("00FF0010"));
    EXPECT_EQ(q.FieldByName(QStringLiteral("vb")).DataType(), ftVarBytes);
    // X'' is an empty value, which must not be taken for NULL.
    EXPECT_FALSE(q.FieldByName(QStringLiteral("vb")).IsNull());
    EXPECT_TRUE(q.FieldByName(QStringLiteral("vb")).AsBytes().isEmpty());
    EXPECT_EQ(q.FieldByName(QStringLiteral("bl")).DataType(), ftBlob);
    EXPECT_EQ(q.FieldByName(QStringLiteral("bl")).AsBytes(), QByteArray::fromHex("DEADBEEF00"));
    EXPECT_FALSE(q.FieldByName(QStringLiteral("i")).IsBinary());
    // 3.25 has an exact binary form, so comparing for equality is sound.
    EXPECT_EQ(q.FieldByName(QStringLiteral("f")).AsFloat(), 3.25);

    // The second row: NULL everywhere but the key, distinct from the empty CHAR above.
    q.Next();
    EXPECT_FALSE(q.Eof());
    // Starts at 1 because column 0 is the key, the one column the second row fills.
    for (int i = 1; i < q.FieldCount(); ++i) {
        EXPECT_TRUE(q.Fields()[i].IsNull()) << q.Fields()[i].FieldName().toStdString();
        EXPECT_TRUE(q.Fields()[i].Value().isNull());
    }
    EXPECT_EQ(q.FieldByName(QStringLiteral("c")).AsString(), QString());
    // Moving past the last row is what sets Eof; standing on the last row does not.
    q.Next();
    EXPECT_TRUE(q.Eof());

    // Long strings off: TEXT is a memo.
    TMyQuery memo(conn.get());
    memo.Options().LongStrings = false;
    memo.SetSQL(QStringLiteral("SELECT tx, tb FROM types"));
    memo.Open();
    EXPECT_EQ(memo.Fields()[0].DataType(), ftMemo);
    EXPECT_EQ(memo.Fields()[1].DataType(), ftSmallint);
}

TEST_F(DriverServer, ParametersAreSentAsEscapedLiteralsAndMacrosAsText)
{
    conn->ExecSQL(QStringLiteral("CREATE TABLE people (id INT, name VARCHAR(40), photo BLOB)"));
    TMyQuery ins(conn.get());
    ins.SetSQL(QStringLiteral("INSERT INTO people VALUES (:id, :name, :photo)"));
    ASSERT_EQ(ins.Params().Count(), 3);
    // Given as ID for a parameter written :id, so the lookup ignores case.
    ins.ParamByName(QStringLiteral("ID")).SetAsInteger(1);
    // A quote, a backslash before a quote and a comment marker: each would end or alter the
    // literal if it were not escaped.
    ins.ParamByName(QStringLiteral("name")).SetAsString(QStringLiteral("O'Brien \\' OR 1=1 -- ☃"));
    // The length is given because the data begins with a zero byte, where a C string would end.
    ins.ParamByName(QStringLiteral("photo")).SetAsBytes(QByteArray("\x00\x01'\\", 4));
    ins.Execute();
    EXPECT_EQ(ins.RowsAffected(), 1u);
    ins.ParamByName(QStringLiteral("id")).SetAsInteger(2);
    // Clear makes the value NULL, not empty; the same prepared text then runs again with the new
    // values.
    ins.ParamByName(QStringLiteral("name")).Clear();
    ins.ParamByName(QStringLiteral("photo")).Clear();
    ins.Execute();

    TMyQuery q(conn.get());
    q.SetSQL(QStringLiteral("SELECT CAST('1' AS INT)::x, :id FROM &tab"));
    // Of the two colons one is left in the final text, so "::x" comes out as ":x".
    EXPECT_EQ(q.Params().Count(), 1);  // "::" is a literal colon, no parameter
    q.MacroByName(QStringLiteral("tab")).SetValue(QStringLiteral("people"));
    q.ParamByName(QStringLiteral("id")).SetAsString(QStringLiteral("it's"));
    // Just the text is compared here and it is never run. The quote is escaped with a backslash
    // since the session is not in NO_BACKSLASH_ESCAPES.
    EXPECT_EQ(q.FinalSQL(), QStringLiteral("SELECT CAST('1' AS INT):x, 'it\\'s' FROM people"));
    // The macro &order gets no value and vanishes from the statement, and the ':x' inside quotes
    // is left alone.
    q.SetSQL(QStringLiteral("SELECT id, name, photo, ':x' AS lit FROM &tab WHERE id = :id &order"));
    q.MacroByName(QStringLiteral("tab")).SetValue(QStringLiteral("people"));
    q.ParamByName(QStringLiteral("id")).SetAsInteger(1);
    q.Open();
    ASSERT_EQ(q.RecordCount(), 1);
    EXPECT_EQ(q.FieldByName(QStringLiteral("name")).AsString(), QStringLiteral("O'Brien \\' OR 1=1 -- ☃"));
    EXPECT_EQ(q.FieldByName(QStringLiteral("photo")).AsBytes(), QByteArray("\x00\x01'\\", 4));
    EXPECT_EQ(q.FieldByName(QStringLiteral("lit")).AsString(), QStringLiteral(":x"));

    // A changed parameter takes effect at the next Open, with no Close needed in between.
    q.ParamByName(QStringLiteral("id")).SetAsInteger(2);
    q.Open();
    ASSERT_EQ(q.RecordCount(), 1);
    EXPECT_TRUE(q.FieldByName(QStringLiteral("name")).IsNull());

    // A macro with SQL text: all rows, ordered.
    q.SetSQL(QStringLiteral("SELECT id FROM people &where &order"));
    q.MacroByName(QStringLiteral("order")).SetValue(QStringLiteral("ORDER BY id DESC"));
    q.Open();
    ASSERT_EQ(q.RecordCount(), 2);
    EXPECT_EQ(q.Fields()[0].AsInteger(), 2);
    // "&&" and "a & b" are operators, not macros.
    q.SetSQL(QStringLiteral("SELECT 1 && 1 AS a, 6 & 3 AS b"));
    EXPECT_EQ(q.Macros().Count(), 0);
    q.Open();
    EXPECT_EQ(q.Fields()[0].AsInteger(), 1);
    // 6 & 3 is 110 & 011 in binary, which gives 010, or 2.
    EXPECT_EQ(q.Fields()[1].AsInteger(), 2);
}

TEST_F(DriverServer, FetchOnDemandStreamsOnASecondConnection)
{
    conn->ExecSQL(QStringLiteral("CREATE TABLE seq (n INT PRIMARY KEY, t VARCHAR(20))"));
    conn->ExecSQL(QStringLiteral(
        "INSERT INTO seq SELECT seq, CONCAT('row ', seq) FROM seq_1_to_2500"));

    TMyQuery all(conn.get());
    all.SetSQL(QStringLiteral("SELECT n FROM seq ORDER BY n"));
    all.Open();
    EXPECT_EQ(all.RecordCount(), 2500);
    // By default the whole result is read by Open, so there is nothing more to fetch.
    EXPECT_FALSE(all.CanFetchMore());

    TMyQuery q(conn.get());
    q.SetFetchAll(false);
    q.SetFetchRows(1000);
    q.SetSQL(QStringLiteral("SELECT n, t FROM seq ORDER BY n"));
    q.Open();
    EXPECT_TRUE(q.Active());
    // Open has read the first block; RecordCount tells the rows read so far, not the size of the
    // result.
    EXPECT_EQ(q.RecordCount(), 1000);
    EXPECT_TRUE(q.CanFetchMore());
    // The session stays usable while the rows are still on the wire.
    EXPECT_EQ(conn->ExecSQL(QStringLiteral("UPDATE seq SET t = 'changed' WHERE n = 1")), 1u);

    MyQueryModel model;
    model.setQuery(&q);
    EXPECT_EQ(model.rowCount(), 1000);
    EXPECT_TRUE(model.canFetchMore(QModelIndex()));
    // One call reads one more block of 1000, so the model index 1999 is the row with n = 2000.
    model.fetchMore(QModelIndex());
    EXPECT_EQ(model.rowCount(), 2000);
    EXPECT_EQ(model.data(model.index(1999, 0)).toString(), QStringLiteral("2000"));
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("t"));

    qint64 sum = 0;
    int count = 0;
    // First goes back to row 1, which is possible because this query keeps its rows; Next fetches
    // further blocks when it runs out.
    for (q.First(); !q.Eof(); q.Next()) {
        sum += q.Fields()[0].AsLargeInt();
        ++count;
    }
    EXPECT_EQ(count, 2500);
    // The sum of 1 to 2500 is 3126250; together with the count it rules out rows skipped or read
    // twice at a block border.
    EXPECT_EQ(sum, 2500LL * 2501 / 2);
    EXPECT_FALSE(q.CanFetchMore());
    // The loop read the remaining rows through the query itself; after this call the model shows
    // them too, although nothing is left to fetch.
    model.fetchMore(QModelIndex());
    EXPECT_EQ(model.rowCount(), 2500);
    EXPECT_FALSE(model.canFetchMore(QModelIndex()));

    // Closing in the middle drops the rest without reading it; the next open starts fresh.
    q.Open();
    EXPECT_EQ(q.RecordCount(), 1000);
    q.Close();
    EXPECT_FALSE(q.Active());
    q.Open();
    // Last has to read the rest of the result before it can stand on the final row.
    q.Last();
    EXPECT_EQ(q.RecordCount(), 2500);
    // RecNo counts from 1.
    EXPECT_EQ(q.RecNo(), 2500);

    // A statement that needs the session's own state runs on the session.
    conn->ExecSQL(QStringLiteral("SET @mark = 'on the session'"));
    // User variables belong to one session; on a second connection @mark would be NULL.
    q.SetSQL(QStringLiteral("SELECT @mark"));
    q.Open();
    EXPECT_EQ(q.Fields()[0].AsString(), QStringLiteral("on the session"));
    // So does one that reads a temporary table of the session.
    conn->ExecSQL(QStringLiteral("CREATE TEMPORARY TABLE IF NOT EXISTS `scratch_tmp` (a INT)"));
    conn->ExecSQL(QStringLiteral("INSERT INTO scratch_tmp VALUES (7)"));
    // A temporary table is visible to its own session alone, so a second connection would not find
    // it.
    q.SetSQL(QStringLiteral("SELECT a FROM scratch_tmp"));
    q.Open();
    ASSERT_EQ(q.RecordCount(), 1);
    EXPECT_EQ(q.Fields()[0].AsInteger(), 7);
}

// A query reads under the session's own settings: once SET has changed them (time zone,
// sql_mode), its rows are no longer streamed from a second connection that lacks them.
TEST_F(DriverServer, FetchOnDemandReadsUnderTheSessionsSettings)
{
    TMyQuery q(conn.get());
    q.SetFetchAll(false);
    // Runs one statement and closes the query again, so that no open result carries over to the
    // next SET.
    const auto value = [&](const char* sql) {
        q.SetSQL(QString::fromLatin1(sql));
        q.Open();
        const QString v = q.Fields()[0].AsString();
        q.Close();
        return v;
    };
    conn->ExecSQL(QStringLiteral("SET time_zone = '+05:00'"));
    // Second 0 of the Unix epoch is midnight UTC, thus 05:00 in this zone; any other hour would
    // show that the rows came from a session without the SET.
    EXPECT_EQ(value("SELECT FROM_UNIXTIME(0)"), QStringLiteral("1970-01-01 05:00:00"));
    // Appends to the current mode rather than replacing it.
    conn->ExecSQL(QStringLiteral("SET SESSION sql_mode = CONCAT(@@sql_mode, ',ANSI_QUOTES')"));
    // Under ANSI_QUOTES "n" names the column and gives 42; without it "n" is a string and the
    // answer would be the letter.
    EXPECT_EQ(value("SELECT \"n\" FROM (SELECT 42 AS n) d"), QStringLiteral("42"));

    // Changes an account, not how later statements of the session read.
    EXPECT_FALSE(MySQLText::ChangesSessionSettings(QStringLiteral("SET PASSWORD = PASSWORD('x')")));
    // The user variable comes first, so the whole list of assignments has to be looked through,
    // not just its start.
    EXPECT_TRUE(MySQLText::ChangesSessionSettings(QStringLiteral("SET @a = 1, time_zone = '+01:00'")));
    EXPECT_FALSE(MySQLText::ChangesSessionSettings(QStringLiteral("UPDATE t SET a = 1")));
    // SET STATEMENT holds for the one statement after FOR and leaves the session as it was.
    EXPECT_FALSE(MySQLText::ChangesSessionSettings(QStringLiteral("SET STATEMENT max_statement_time=1 FOR SELECT 1")));
    EXPECT_TRUE(MySQLText::ChangesSessionSettings(QStringLiteral("/* x */ set names latin1")));
    EXPECT_TRUE(MySQLText::ChangesSessionSettings(QStringLiteral("SELECT 1;\r\nSET time_zone = '+01:00'")));
}

TEST_F(DriverServer, StreamBrokenOffRaisesThroughTheSessionAndKeepsTheRowsRead)
{
    conn->ExecSQL(QStringLiteral("CREATE TABLE wide (n INT, pad VARCHAR(300))"));
    // About 30 MB, far more than the first block, so that the server is still sending when its
    // connection is ended.
    conn->ExecSQL(QStringLiteral("INSERT INTO wide SELECT seq, REPEAT('x', 300) FROM seq_1_to_100000"));
    int errors = 0;
    conn->OnError = [&](TMyConnection&, const EMyError& e, bool& fail) {
        ++errors;
        EXPECT_TRUE(e.IsConnectionLost()) << e.what();
    };
    TMyQuery q(conn.get());
    q.SetFetchAll(false);
    q.SetFetchRows(100);
    // The database name keeps the marker apart from that of another run on the same server.
    const QString marker = QStringLiteral("stream_marker_%1").arg(db());
    q.SetSQL(QStringLiteral("SELECT /* %1 */ n, pad FROM wide").arg(marker));
    q.Open();
    ASSERT_TRUE(q.CanFetchMore());
    // The second connection is still writing rows: find it by its statement and end it.
    auto admin = newConnection();
    admin->Open();
    TMyQuery find(admin.get());
    // The search itself contains the marker, as its parameter is sent as a literal, so its own
    // connection has to be left out.
    find.SetSQL(QStringLiteral("SELECT ID FROM information_schema.PROCESSLIST WHERE INFO LIKE :m AND ID <> CONNECTION_ID()"));
    find.ParamByName(QStringLiteral("m")).SetAsString(QStringLiteral("%") + marker + QStringLiteral("%"));
    find.Open();
    ASSERT_EQ(find.RecordCount(), 1);
    drivertest::killConnection(quint64(find.Fields()[0].AsLargeInt()));
    EXPECT_THROW(q.FetchAllRows(), EMyError);
    // The broken connection was the second one, yet the error is reported through the handler of
    // conn.
    EXPECT_EQ(errors, 1);
    EXPECT_FALSE(q.CanFetchMore());
    // The first block was read before the kill and must still be there; fewer than all rows shows
    // that the stream really broke.
    EXPECT_GE(q.RecordCount(), 100);
    EXPECT_LT(q.RecordCount(), 100000);
    // The session itself was never touched.
    EXPECT_EQ(conn->ExecSQL(QStringLiteral("SELECT 1")), 1u);
}

// Forward-only: each block read drops the rows passed, so a query holds one block (and the
// current row) whatever the size of the result. Read on a second connection, or on the session
// itself when the session's own settings must apply.
TEST_F(DriverServer, ForwardOnlyHoldsOneBlockOfRows)
{
    conn->ExecSQL(QStringLiteral("CREATE TABLE fwd (n INT, pad VARCHAR(1000))"));
    conn->ExecSQL(QStringLiteral("INSERT INTO fwd SELECT seq, REPEAT(CHAR(65 + seq % 26), 1000) FROM seq_1_to_20000"));
    constexpr int kRows = 20000, kBlock = 500;
    // The rows still held: those the direct accessors can see.
    const auto heldRows = [](const TMyQuery& q) {
        int held = 0;
        // Column n holds no NULL, so a NULL answer here means that the row has been dropped. The
        // scan covers all rows counted so far and is costly.
        for (int row = 0; row < q.RecordCount(); ++row)
            held += q.IsNull(row, 0) ? 0 : 1;
        return held;
    };
    // Reads the same data with all rows kept, as the yardstick for the memory used by the
    // forward-only queries.
    TMyQuery whole(conn.get());
    whole.SetFetchAll(false);
    whole.SetSQL(QStringLiteral("SELECT n, pad FROM fwd"));
    whole.Open();
    whole.Last();
    ASSERT_EQ(whole.RecordCount(), kRows);
    const qint64 wholeBytes = whole.MemoryUsed();
    EXPECT_GT(wholeBytes, qint64(kRows) * 1000);
    whole.Close();

    struct Case {
        const char* name;
        bool sessionSettings; // a SET changed the session: the rows must come from it
    } cases[] = {{"second connection", false}, {"on the session", true}};
    // The order of the two cases matters: SET time_zone stays in force on conn, so the case
    // without it has to come first.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.sessionSettings)
            conn->ExecSQL(QStringLiteral("SET time_zone = '+03:00'"));
        TMyQuery q(conn.get());
        q.SetFetchAll(false);
        q.SetUniDirectional(true);
        q.SetFetchRows(kBlock);
        q.SetSQL(QStringLiteral("SELECT n, pad, FROM_UNIXTIME(0) AS z FROM fwd ORDER BY n"));
        q.Open();
        ASSERT_TRUE(q.Active());
        EXPECT_EQ(q.RecordCount(), kBlock);
        if (c.sessionSettings) {
            // The shifted epoch proves that the rows come from the session that has the setting.
            EXPECT_EQ(q.FieldByName(QStringLiteral("z")).AsString(), QStringLiteral("1970-01-01 03:00:00"));
            // The session is busy with the rows until they are read.
            try {
                conn->ExecSQL(QStringLiteral("SELECT 1"));
                FAIL() << "no error";
            } catch (const EMyError& e) {
                // 2014 is the client library's "commands out of sync": a connection with unread
                // rows cannot take another statement.
                EXPECT_EQ(e.ErrorCode(), 2014) << e.what();
            }
        }
        qint64 sum = 0, peakBytes = 0;
        int count = 0, peakHeld = 0, wrongOrder = 0;
        for (; !q.Eof(); q.Next()) {
            const int n = q.Fields()[0].AsInteger();
            // RecNo counts from 1 and n runs from 1 in order, so the two must be equal on every
            // row.
            wrongOrder += n == q.RecNo() ? 0 : 1;
            sum += n;
            ++count;
            peakBytes = qMax(peakBytes, q.MemoryUsed());
            // Counting held rows scans the result, so it is done just four times, at rows 4999,
            // 9998, 14997 and 19996, where blocks are nearly used up.
            if (count % 4999 == 0)
                peakHeld = qMax(peakHeld, heldRows(q));
        }
        EXPECT_EQ(count, kRows);
        EXPECT_EQ(wrongOrder, 0);
        EXPECT_EQ(sum, qint64(kRows) * (kRows + 1) / 2);
        // Rows that were dropped still count: RecordCount is the number read, not the number held.
        EXPECT_EQ(q.RecordCount(), kRows);
        EXPECT_EQ(q.RecNo(), kRows);
        EXPECT_EQ(q.Fields()[0].AsInteger(), kRows);  // at the end the last row is current
        // One more than a block, for the current row kept while the next block is read.
        EXPECT_LE(peakHeld, kBlock + 1);
        EXPECT_LE(heldRows(q), kBlock + 1);
        // A block is 500 of 20000 rows, a fortieth of the whole, so an eighth leaves room for how
        // memory is handed out.
        EXPECT_LT(peakBytes, wholeBytes / 8);
        // A dropped row answers as NULL and empty instead of raising, which is what heldRows
        // relies on.
        EXPECT_TRUE(q.IsNull(0, 0));
        EXPECT_TRUE(q.RawValue(0, 1).isEmpty());
        // 20000 % 26 is 6, so the last row is filled with 'G'.
        EXPECT_EQ(q.RawValue(kRows - 1, 1), QByteArray(1000, char('A' + kRows % 26)));
        // No going back.
        EXPECT_THROW(q.First(), EDatabaseError);
        // The first attempt to go back must not have changed the state: each way back raises in
        // turn.
        EXPECT_THROW(q.Prior(), EDatabaseError);
        EXPECT_THROW(q.SetRecNo(1), EDatabaseError);
        // With all rows read the session takes statements again, before the query is closed.
        EXPECT_EQ(conn->ExecSQL(QStringLiteral("SELECT 1")), 1u);

        // Last and Locate move forward, holding one block.
        q.Open();
        EXPECT_TRUE(q.Locate(QStringLiteral("n"), 12345));
        EXPECT_EQ(q.RecNo(), 12345);
        EXPECT_LE(heldRows(q), kBlock + 1);
        // Row 12000 lies behind the current one, and a forward-only query cannot turn back to look
        // for it.
        EXPECT_FALSE(q.Locate(QStringLiteral("n"), 12000));  // passed already
        q.Open();
        q.Last();
        EXPECT_EQ(q.RecordCount(), kRows);
        EXPECT_EQ(q.Fields()[0].AsInteger(), kRows);
        EXPECT_LE(heldRows(q), kBlock + 1);

        // Closed part-way, the rest is dropped and the session is free again.
        q.Open();
        q.Close();
        EXPECT_EQ(conn->ExecSQL(QStringLiteral("SELECT 1")), 1u);
    }

    // The session's connection closed under a query still reading on it: the query just ends.
    TMyQuery q(conn.get());
    q.SetFetchAll(false);
    q.SetUniDirectional(true);
    q.SetFetchRows(kBlock);
    q.SetSQL(QStringLiteral("SELECT n FROM fwd"));
    q.Open();
    ASSERT_TRUE(q.CanFetchMore());
    // Closes the session while the query still has rows to come on it. The query loses the unread
    // rows but keeps its count of those read.
    conn->Close();
    EXPECT_FALSE(q.CanFetchMore());
    EXPECT_EQ(q.RecordCount(), kBlock);
    q.Close();
    conn->Open();
    EXPECT_EQ(conn->ExecSQL(QStringLiteral("SELECT 1")), 1u);
}

// Advance reads a forward-only result one row at a time and holds no row once it moves on; a
// row it holds stays readable whatever happens to the stream next.
TEST_F(DriverServer, ForwardOnlyAdvanceHoldsOnlyTheCurrentRow)
{
    conn->ExecSQL(QStringLiteral("CREATE TABLE adv (n INT, pad VARCHAR(1000) NULL)"));
    // Each seventh pad is NULL, so rows with and without data follow each other and a NULL flag
    // left over from the row before would show.
    conn->ExecSQL(QStringLiteral("INSERT INTO adv SELECT seq, IF(seq % 7 = 0, NULL, REPEAT(CHAR(65 + seq % 26), 1000)) "
                                 "FROM seq_1_to_5000"));
    constexpr int kRows = 5000;
    // Repeats the SQL rule in C++: row 3 gives 1000 times 'D', row 7 nothing.
    const auto expectedPad = [](int n) {
        return n % 7 == 0 ? QByteArray() : QByteArray(1000, char('A' + n % 26));
    };
    // The plain case runs first, since the SET of the second one stays in force on conn.
    for (const bool onSession : {false, true}) {
        SCOPED_TRACE(onSession ? "on the session" : "second connection");
        if (onSession)
            conn->ExecSQL(QStringLiteral("SET time_zone = '+03:00'"));  // the rows must come on the session
        TMyQuery q(conn.get());
        q.SetFetchAll(false);
        q.SetUniDirectional(true);
        q.SetFetchRows(1);
        q.SetSQL(QStringLiteral("SELECT n, pad FROM adv ORDER BY n"));
        q.Open();
        if (onSession) {
            EXPECT_THROW(conn->ExecSQL(QStringLiteral("SELECT 1")), EMyError);
        }
        int count = 0, wrong = 0;
        qint64 peakBytes = 0;
        // Open already stands on row 1, so the body runs before the first Advance; Advance returns
        // false once there is no further row.
        for (bool more = q.Active() && !q.Eof(); more; more = q.Advance()) {
            ++count;
            const int n = q.StringValue(q.RecNo() - 1, 0).toInt();
            // Each row is checked for its order, for the count of rows read so far, for NULL and
            // for its bytes. RecNo counts from 1 and the direct accessors from 0, hence RecNo() -
            // 1.
            wrong += n == count && q.RecordCount() == count && q.IsNull(q.RecNo() - 1, 1) == (n % 7 == 0)
                             && q.RawValue(q.RecNo() - 1, 1) == expectedPad(n)
                         ? 0
                         : 1;
            peakBytes = qMax(peakBytes, q.MemoryUsed());
        }
        EXPECT_EQ(count, kRows);
        EXPECT_EQ(wrong, 0);
        EXPECT_LE(peakBytes, (qint64(1) << 20) + 4096);  // the first row's chunk at most
        EXPECT_TRUE(q.Eof());
        EXPECT_EQ(q.RecordCount(), kRows);
        // Asking again at the end is harmless and gives the same answer.
        EXPECT_FALSE(q.Advance());
        EXPECT_EQ(conn->ExecSQL(QStringLiteral("SELECT 1")), 1u);

        // A row Advance holds is kept when the stream reads on under it (FetchMore, Next) and
        // when the stream is dropped (Close of the connection it streams on).
        q.Open();
        ASSERT_TRUE(q.Advance());
        ASSERT_TRUE(q.Advance());
        ASSERT_EQ(q.RecNo(), 3);
        // Standing on row 3, this reads rows 4 to 53; index 2 is then still the current row and
        // index 52 is row 53.
        EXPECT_EQ(q.FetchMore(50), 50);
        EXPECT_EQ(q.RawValue(2, 1), expectedPad(3));
        EXPECT_EQ(q.RawValue(52, 1), expectedPad(53));
        // Next and Advance can be mixed: both step through the rows that FetchMore has read ahead.
        q.Next();
        EXPECT_EQ(q.RecNo(), 4);
        EXPECT_EQ(q.StringValue(3, 0), QStringLiteral("4"));
        ASSERT_TRUE(q.Advance());  // to a row read already
        EXPECT_EQ(q.RecNo(), 5);
        EXPECT_EQ(q.StringValue(4, 0), QStringLiteral("5"));
        EXPECT_TRUE(q.IsNull(3, 0));  // let go of
        // 49 steps, from row 5 to row 54.
        for (int n = 6; n <= 54; ++n)
            ASSERT_TRUE(q.Advance());
        ASSERT_TRUE(q.Advance());  // the first row not read before
        EXPECT_EQ(q.RecNo(), 55);
        EXPECT_EQ(q.RawValue(54, 1), expectedPad(55));
        if (onSession) {
            // The row in hand must own its bytes by now, since the stream they came from goes away
            // with the connection.
            conn->Close();
            EXPECT_EQ(q.RawValue(54, 1), expectedPad(55));
            EXPECT_FALSE(q.Advance());
            q.Close();
            // Opened again for the check that follows.
            conn->Open();
        } else {
            q.Close();
        }
        EXPECT_EQ(conn->ExecSQL(QStringLiteral("SELECT 1")), 1u);
    }
}

TEST_F(DriverServer, Latin1ConnectionWithCompression)
{
    auto c = newConnection(db());
    c->Options().UseUnicode = false;
    c->Options().Charset = QStringLiteral("latin1");
    c->Options().Compress = true;
    c->Open();
    EXPECT_EQ(c->EffectiveCharset(), QStringLiteral("latin1"));
    TMyQuery q(c.get());
    // The one parameter stands in two places and is filled in both by a single value.
    q.SetSQL(QStringLiteral("SELECT :v AS v, CHAR_LENGTH(:v) AS n"));
    q.ParamByName(QStringLiteral("v")).SetAsString(QStringLiteral("déjà vu"));
    q.Open();
    EXPECT_EQ(q.Fields()[0].AsString(), QStringLiteral("déjà vu"));
    // "déjà vu" has 7 characters but 9 bytes in UTF-8, so a count of 9 would mean that UTF-8 was
    // sent as latin1.
    EXPECT_EQ(q.Fields()[1].AsInteger(), 7);
    c->ExecSQL(QStringLiteral("DO 1"));
}

TEST_F(DriverServer, ModelShowsNullDistinctFromEmpty)
{
    TMyQuery q(conn.get());
    q.SetSQL(QStringLiteral("SELECT NULL AS a, '' AS b, X'0A0B' AS c"));
    q.Open();
    MyQueryModel model;
    model.setQuery(&q);
    ASSERT_EQ(model.rowCount(), 1);
    // The text "(NULL)" is for display; IsNullRole tells a real NULL from a string that happens to
    // read the same.
    EXPECT_EQ(model.data(model.index(0, 0)).toString(), QStringLiteral("(NULL)"));
    EXPECT_TRUE(model.data(model.index(0, 0), MyQueryModel::IsNullRole).toBool());
    EXPECT_TRUE(model.data(model.index(0, 0), Qt::EditRole).isNull());
    EXPECT_EQ(model.data(model.index(0, 1)).toString(), QString());
    EXPECT_FALSE(model.data(model.index(0, 1), MyQueryModel::IsNullRole).toBool());
    // Bytes are shown as hex digits, while RawBytesRole below hands them over unchanged.
    EXPECT_EQ(model.data(model.index(0, 2)).toString(), QStringLiteral("0x0A0B"));
    EXPECT_EQ(model.data(model.index(0, 2), MyQueryModel::RawBytesRole).toByteArray(), QByteArray("\x0A\x0B"));
}

TEST_F(DriverServer, BatchReportsEachResultAndTheFailingStatement)
{
    conn->ExecSQL(QStringLiteral("CREATE TABLE batch (n INT)"));
    QList<TMyStatementResult> seen;
    try {
        conn->ExecuteBatch(QStringLiteral("INSERT INTO batch VALUES (1),(2); SELECT * FROM batch; "
                                          "SELEC 3; INSERT INTO batch VALUES (9)"),
                           [&](const TMyStatementResult& r) { seen << r; });
        FAIL() << "no error";
    } catch (const EMyError& e) {
        EXPECT_EQ(e.ErrorCode(), 1064);
        // Statements are counted from 0, so the misspelt third one has index 2.
        EXPECT_EQ(e.StatementIndex(), 2);
    }
    // The failing statement is reported too, with Ok false, before the error is raised; the fourth
    // is not.
    ASSERT_EQ(seen.size(), 3);
    EXPECT_EQ(seen[0].RowsAffected, 2u);
    EXPECT_FALSE(seen[0].HasResultSet);
    EXPECT_TRUE(seen[1].HasResultSet);
    // For a result set this is the number of rows it returned.
    EXPECT_EQ(seen[1].RowsAffected, 2u);
    EXPECT_FALSE(seen[2].Ok);
    EXPECT_EQ(seen[2].ErrorCode, 1064);
    // The statement after the failure never ran; multi-statements are off again.
    EXPECT_EQ(drivertest::scalar(db(), QStringLiteral("SELECT COUNT(*) FROM batch")), QStringLiteral("2"));
    EXPECT_FALSE(conn->MultiStatements());
    // Multi-statements are switched on for a batch alone; in a plain ExecSQL the second statement
    // is a syntax error.
    EXPECT_THROW(conn->ExecSQL(QStringLiteral("DO 1; DO 2")), EMyError);
    const auto ok = conn->ExecuteBatch(QStringLiteral("DO 1; DO 2"));
    EXPECT_EQ(ok.size(), 2);
}

TEST_F(DriverServer, BatchRowsHandsOverEveryRowUpToTheFailure)
{
    // Every row of every result, NULL apart from empty, with its statement's index; the error
    // names the failing statement and raises no OnError event.
    bool errorEvent = false;
    conn->OnError = [&](TMyConnection&, const EMyError&, bool&) { errorEvent = true; };
    QList<QPair<int, QList<QByteArray>>> rows;
    QList<bool> nulls;
    // The values are views that own nothing, so the bytes are copied before the call ends. isNull
    // is noted apart, to keep NULL distinct from an empty value.
    const auto keep = [&](int index, const QByteArrayView* values, int count) {
        QList<QByteArray> row;
        for (int i = 0; i < count; ++i) {
            row << values[i].toByteArray();
            nulls << values[i].isNull();
        }
        rows.append({index, row});
    };
    // The rows handed over are raw bytes, so the caller has to know their encoding.
    EXPECT_TRUE(conn->ResultsUtf8());
    // The semicolon inside the quotes must not split the statement.
    conn->ExecuteBatchRows(QStringLiteral("SELECT 'a;b', NULL, ''; DO 1; SELECT 1 UNION ALL SELECT 2"), keep);
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0].first, 0);
    EXPECT_EQ(rows[0].second, (QList<QByteArray>{"a;b", QByteArray(), ""}));
    // The list runs on across rows: three flags from the first row, then one from each of the two
    // rows of the UNION.
    EXPECT_EQ(nulls, (QList<bool>{false, true, false, false, false}));
    // Index 2, because DO 1 takes index 1 although it hands over no row.
    EXPECT_EQ(rows[1], (QPair<int, QList<QByteArray>>{2, {"1"}}));
    EXPECT_EQ(rows[2], (QPair<int, QList<QByteArray>>{2, {"2"}}));
    rows.clear();
    try {
        conn->ExecuteBatchRows(QStringLiteral("SELECT 1; SELECT * FROM no_such_table; SELECT 3"), keep);
        FAIL() << "no error";
    } catch (const EMyError& e) {
        EXPECT_EQ(e.ErrorCode(), 1146);
        EXPECT_EQ(e.StatementIndex(), 1);
    }
    // The row read before the failure has been delivered, and the statement after it has not run.
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].second, QList<QByteArray>{"1"});
    EXPECT_FALSE(errorEvent);
    EXPECT_EQ(drivertest::scalar(db(), QStringLiteral("SELECT 7")), QStringLiteral("7"));
}

TEST_F(DriverServer, EscapingFollowsTheSessionsSqlMode)
{
    const QString tricky = QStringLiteral("a'b\\c\"d");
    // Quotes the text at the time of the call, so each use follows the sql_mode then in force.
    auto roundTrip = [&]() {
        TMyQuery q(conn.get());
        q.SetSQL(QStringLiteral("SELECT ") + conn->QuoteString(tricky));
        q.Open();
        return q.Fields()[0].AsString();
    };
    EXPECT_EQ(conn->QuoteString(tricky), QStringLiteral("'a\\'b\\\\c\\\"d'"));
    EXPECT_EQ(roundTrip(), tricky);
    conn->ExecSQL(QStringLiteral("SET SESSION sql_mode = 'NO_BACKSLASH_ESCAPES'"));
    EXPECT_TRUE(conn->NoBackslashEscapes());
    // In this mode a backslash is an ordinary character, so the single quote is doubled and
    // nothing else changes.
    EXPECT_EQ(conn->QuoteString(tricky), QStringLiteral("'a''b\\c\"d'"));
    EXPECT_EQ(roundTrip(), tricky);

    // Under NO_BACKSLASH_ESCAPES 'C:\' ends at its second quote: ':p' is a literal, never a
    // parameter, and &m inside a literal is no macro; a value can never turn into SQL.
    TMyQuery q(conn.get());
    q.SetSQL(QStringLiteral("SELECT 'C:\\' AS a, ':p' AS b, '&m' AS c"));
    EXPECT_EQ(q.Params().Count(), 0);
    EXPECT_EQ(q.Macros().Count(), 0);
    q.Open();
    EXPECT_EQ(q.Fields()[0].AsString(), QStringLiteral("C:\\"));
    EXPECT_EQ(q.Fields()[1].AsString(), QStringLiteral(":p"));
    EXPECT_EQ(q.Fields()[2].AsString(), QStringLiteral("&m"));
    EXPECT_EQ(q.RecordCount(), 1);
    // Real parameters beside such literals are still filled, as escaped literals of this mode.
    TMyQuery p(conn.get());
    // The literal 'x\' ends at its second quote; read with backslash escapes, :v would seem to lie
    // inside the string and not be found.
    p.SetSQL(QStringLiteral("SELECT 'x\\', :v"));
    ASSERT_EQ(p.Params().Count(), 1);
    p.ParamByName(QStringLiteral("v")).SetAsString(QStringLiteral("' UNION SELECT user FROM mysql.user -- "));
    p.Open();
    // A value that broke out of its literal would add rows through the UNION; one row shows that
    // it stayed data.
    EXPECT_EQ(p.RecordCount(), 1);
    EXPECT_EQ(p.Fields()[1].AsString(), QStringLiteral("' UNION SELECT user FROM mysql.user -- "));
}

TEST_F(DriverServer, NoClientFileIsSentUnasked)
{
    // A statement (or a server) asking for a client file gets none: only the server-side
    // import serves the one file the user chose.
    conn->ExecSQL(QStringLiteral("CREATE TABLE lf (a TEXT)"));
    try {
        conn->ExecSQL(QStringLiteral("LOAD DATA LOCAL INFILE '/etc/hostname' INTO TABLE lf"));
        ADD_FAILURE() << "a client file was sent";
    } catch (const EMyError& e) {
        // Checks the wording as well, so that an error for some other reason, such as an
        // unreadable file, does not count as a refusal.
        EXPECT_TRUE(e.Message().contains(QLatin1String("refused"))) << e.Message().toStdString();
    }
    TMyQuery q(conn.get());
    q.SetSQL(QStringLiteral("SELECT COUNT(*) FROM lf"));
    q.Open();
    EXPECT_EQ(q.Fields()[0].AsString(), QStringLiteral("0"));
}

TEST_F(DriverServer, DatabaseCanChangeWhileConnected)
{
    auto bare = newConnection();
    bare->Open();
    EXPECT_EQ(bare->Database(), QString());
    bare->SetDatabase(db());
    EXPECT_EQ(bare->Database(), db());
    // The table name has no database in front, so this works just when the server has taken the
    // change too.
    bare->ExecSQL(QStringLiteral("CREATE TABLE made_here (a INT)"));

    conn->SetDatabase(QStringLiteral("information_schema"));
    EXPECT_EQ(conn->Database(), QStringLiteral("information_schema"));
    conn->ExecSQL(QStringLiteral("USE `%1`").arg(db()));
    // The change was made by a statement, not through SetDatabase, and Database() still has to
    // follow it.
    EXPECT_EQ(conn->Database(), db());
    EXPECT_THROW(conn->SetDatabase(QStringLiteral("no_such_db_here")), EMyError);
    // A refused change leaves the earlier database current.
    EXPECT_EQ(conn->Database(), db());
    conn->ExecSQL(QStringLiteral("CREATE TABLE names_t (a INT)"));
    EXPECT_TRUE(conn->GetTableNames().contains(QStringLiteral("names_t")));
    EXPECT_TRUE(conn->GetDatabaseNames().contains(db()));
}

TEST_F(DriverServer, TcpUnlessASocketIsAskedFor)
{
    auto local = newConnection();
    // MySQL client libraries on Unix take "localhost" to mean the local socket, so TCP has to be
    // asked for explicitly.
    local->SetServer(QStringLiteral("localhost"));
    local->Open();
    EXPECT_TRUE(local->HostInfo().contains(QLatin1String("TCP"))) << local->HostInfo().toStdString();
    const QString socket = testenv::mariaDb().socket;
    // Where the test environment names no socket, the second half is passed over.
    if (socket.isEmpty())
        return;
    auto viaSocket = newConnection();
    viaSocket->Options().Protocol = mpSocket;
    viaSocket->Options().Socket = socket;
    viaSocket->Open();
    EXPECT_TRUE(viaSocket->HostInfo().contains(QLatin1String("socket"), Qt::CaseInsensitive))
        << viaSocket->HostInfo().toStdString();
}

TEST_F(DriverServer, MonitorReportsStatementsWithPasswordsMasked)
{
    TMySQLMonitor monitor;
    QStringList texts;
    monitor.OnSQL = [&](const TMyConnection* sender, const QString& text, TMonitorFlag flag) {
        // The monitor also hears other connections, so statements are kept by sender.
        if (sender == conn.get())
            texts << text;
    };
    conn->ExecSQL(QStringLiteral("DO 1"));
    // Setting a handler does not start the monitor; SetActive does.
    EXPECT_TRUE(texts.isEmpty());  // not active yet
    monitor.SetActive(true);
    conn->ExecSQL(QStringLiteral("SELECT PASSWORD('hunter2') AS p"));
    try {
        // The server's syntax error quotes the text near the mistake, which here includes the
        // password, so the message needs masking as well as the monitored text.
        conn->ExecSQL(QStringLiteral("SELEC 1 IDENTIFIED BY 'topsecret'"));
        FAIL() << "no error";
    } catch (const EMyError& e) {
        EXPECT_FALSE(e.Message().contains(QLatin1String("topsecret"))) << e.what();
    }
    // At least two, as more than the statement texts may be reported; the loop below searches all
    // of them.
    ASSERT_GE(texts.size(), 2);
    EXPECT_EQ(texts[0], QStringLiteral("SELECT PASSWORD('***') AS p"));
    for (const QString& t : texts) {
        EXPECT_FALSE(t.contains(QLatin1String("hunter2"))) << t.toStdString();
        EXPECT_FALSE(t.contains(QLatin1String("topsecret"))) << t.toStdString();
    }
    monitor.SetActive(false);
    const qsizetype before = texts.size();
    conn->ExecSQL(QStringLiteral("DO 2"));
    EXPECT_EQ(texts.size(), before);
}

TEST_F(DriverServer, StoredRoutinesListTheirParametersAndRun)
{
    conn->ExecSQL(QStringLiteral(
        "CREATE PROCEDURE p(IN a INT, IN b VARCHAR(9), OUT c INT, INOUT d VARCHAR(20)) "
        "BEGIN SET c = a * 2; SET d = CONCAT(d, b); SELECT a AS first; END"));
    conn->ExecSQL(QStringLiteral("CREATE FUNCTION f(x INT) RETURNS INT DETERMINISTIC RETURN x + 1"));

    TMyStoredProc p(conn.get());
    // Asked for as P though created as p, since routine names ignore case.
    p.SetStoredProcName(QStringLiteral("P"));
    p.PrepareSQL();
    EXPECT_FALSE(p.IsFunction());
    QStringList listed;
    for (int i = 0; i < p.Params().Count(); ++i)
        listed << p.Params()[i].Name() + u' ' + FieldTypeName(p.Params()[i].DataType());
    EXPECT_EQ(listed, (QStringList{"a Integer", "b String", "c Integer", "d String"}));
    EXPECT_EQ(p.ParamDirection(QStringLiteral("c")), pdOutput);
    EXPECT_EQ(p.ParamDirection(QStringLiteral("d")), pdInputOutput);
    p.ParamByName(QStringLiteral("a")).SetAsInteger(21);
    // The leading quote shows that arguments are escaped; it comes back unchanged at the end of d.
    p.ParamByName(QStringLiteral("b")).SetAsString(QStringLiteral("'x"));
    p.ParamByName(QStringLiteral("d")).SetAsString(QStringLiteral("d:"));
    p.ExecProc();
    // Output values are written back into the same parameters: 21 * 2 gives 42.
    EXPECT_EQ(p.ParamByName(QStringLiteral("c")).Value().toInt(), 42);
    EXPECT_EQ(p.ParamByName(QStringLiteral("d")).AsString(), QStringLiteral("d:'x"));
    // The SELECT inside the procedure is open as the query's result, alongside the output
    // parameters.
    ASSERT_TRUE(p.Active());
    EXPECT_EQ(p.FieldByName(QStringLiteral("first")).AsInteger(), 21);

    TMyStoredProc f(conn.get());
    f.SetStoredProcName(QStringLiteral("`%1`.`f`").arg(db()));
    f.PrepareSQL();
    EXPECT_TRUE(f.IsFunction());
    f.ParamByName(QStringLiteral("x")).SetAsInteger(1);
    f.ExecProc();
    // A function hands back its value in an extra parameter named Result.
    EXPECT_EQ(f.ParamByName(QStringLiteral("Result")).Value().toInt(), 2);

    TMyStoredProc none(conn.get());
    none.SetStoredProcName(QStringLiteral("missing_routine"));
    EXPECT_THROW(none.PrepareSQL(), EDatabaseError);
}

TEST_F(DriverServer, ACopyOfTheSessionCanInterruptItsRunningStatement)
{
    // Taken before the statement starts: it names the session to the other thread and later proves
    // that the session is unchanged.
    const quint64 id = conn->ThreadId();
    // The copy takes over the settings but is not open. It is needed because conn is blocked by
    // its own statement and cannot send the KILL.
    std::unique_ptr<TMyConnection> copy = conn->CreateCopy();
    EXPECT_FALSE(copy->Connected());
    EXPECT_EQ(copy->Database(), db());
    std::thread breaker([&copy, id]() {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        copy->Open();
        // KILL QUERY ends the running statement and leaves the connection alive, unlike a plain
        // KILL.
        copy->ExecSQL(QStringLiteral("KILL QUERY %1").arg(id));
    });
    try {
        // A hundred thousand million numbers cannot be added up in 300 ms, so the statement is
        // still running when the KILL arrives.
        conn->ExecSQL(QStringLiteral("SELECT SUM(seq) FROM seq_1_to_100000000000 WHERE seq % 7 = 3"));
        // Not FAIL(), which would return before breaker is joined.
        ADD_FAILURE() << "not interrupted";
    } catch (const EMyError& e) {
        EXPECT_EQ(e.ErrorCode(), 1317) << e.what();
        EXPECT_FALSE(e.IsConnectionLost());
    }
    breaker.join();
    // Only the statement ended: the session is the same.
    EXPECT_EQ(conn->ThreadId(), id);
    EXPECT_EQ(conn->ExecSQL(QStringLiteral("SELECT 1")), 1u);
}
