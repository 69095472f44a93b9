// The HTTP tunnel: the driver through the local endpoint and the tunnel script served by PHP's
// web server (scripts/test-server.sh), compared with a direct connection; the tunnel's failures;
// the proxy path through a small proxy of the test's own.
#include "DriverTestSupport.h"
#include "TestEnv.h"
#include "driver/DriverErrors.h"
#include "driver/HttpTunnel.h"
#include "driver/HttpTunnelWire.h"
#include "driver/MyConnection.h"
#include "driver/MyQuery.h"

#include <QElapsedTimer>
#include <QtEndian>
#include <QFile>
#include <QFileInfo>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslSocket>
#include <QThread>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

namespace {

// Environment variables name the web server and its secret, and the suite skips or, under CI,
// fails without them. A test opens a THttpTunnel and then points a TMyConnection at the tunnel's
// local port, so Open has to come first because it yields that port. Direct connections to the
// same database server give the reference results. For failures, a one-thread local server stands
// between tunnel and script: TTestProxy and TScriptFront build on it, and single tests give it
// canned answers. The tests share one scratch database, so their tables need distinct names.
struct HttpEnv {
    QString url;
    QString secret;
    bool available = false;
};

// Available needs all three at once: the URL, the secret and a reachable MariaDB configuration.
// The variables are read anew on each call, so nothing is cached between the suite's setup and a
// test.
HttpEnv httpEnv()
{
    HttpEnv e;
    e.url = qEnvironmentVariable("TESSALY_TEST_HTTP_URL");
    e.secret = qEnvironmentVariable("TESSALY_TEST_HTTP_SECRET");
    e.available = !e.url.isEmpty() && !e.secret.isEmpty() && testenv::mariaDb().available;
    return e;
}

// A macro because FAIL and GTEST_SKIP return from the function they stand in, which must therefore
// return void. Placed in SetUp, they keep the test body from running. Under CI a missing server is
// a failure, so a broken setup cannot pass as a row of skipped tests.
#define REQUIRE_HTTP_TUNNEL()                                                                     \
    do {                                                                                          \
        if (!httpEnv().available) {                                                               \
            if (testenv::underCi())                                                               \
                FAIL() << "PHP tunnel test server not configured (run scripts/test-server.sh start)"; \
            GTEST_SKIP() << "PHP tunnel test server not configured";                              \
        }                                                                                         \
    } while (0)

// Url and Secret lead to the web server; the target fields are the database server as the script
// reaches it, and the login is the one the script uses there. Tests copy this set and change
// single fields, so it has to describe a working tunnel.
THttpTunnelOptions tunnelOptions()
{
    const testenv::MariaDb db = testenv::mariaDb();
    const HttpEnv http = httpEnv();
    THttpTunnelOptions o;
    o.Url = http.url;
    o.Secret = http.secret;
    o.TargetHost = db.host;
    o.TargetPort = db.port;
    o.User = db.user;
    o.Password = db.password;
    o.TimeoutSec = 10;
    return o;
}

/// A connection routed through the tunnel, as the session sets it up.
std::unique_ptr<TMyConnection> tunnelConnection(const THttpTunnel& tunnel, const QString& database = QString())
{
    // The helper's connection starts out with the test server's settings; the protocol and the
    // local endpoint then turn it toward the tunnel. The port is read here once, so a connection
    // made before the tunnel opened would not have the right one.
    auto c = drivertest::newConnection(database);
    c->Options().Protocol = mpHttp;
    c->SetLocalEndpoint(tunnel.LocalHost(), tunnel.LocalPort());
    // Each statement is a web request that opens its own server connection: on a loaded
    // machine the handshake through the script can take longer than a direct one.
    c->SetConnectionTimeout(30);
    return c;
}

/// A one-thread TCP server for the test: each accepted connection is handed to the handler,
/// one after the other.
class TLocalServer {
public:
    using THandler = std::function<void(QTcpSocket&)>;
    // The server is created inside the thread because Qt sockets have to be used in the thread
    // they belong to. The port comes back through a local atomic: -1 means not listening yet, 0
    // means listen failed, and another value is the free port the system picked for the requested
    // 0. The constructor cannot return before the thread has stored it, so the captured reference
    // stays valid for its only use.
    explicit TLocalServer(THandler handler) : m_handler(std::move(handler))
    {
        std::atomic<int> port{-1};
        m_thread = std::thread([this, &port] {
            QTcpServer server;
            port = server.listen(QHostAddress::LocalHost, 0) ? int(server.serverPort()) : 0;
            // The flag is looked at between connections, at most about 50 ms apart while idle. A
            // handler that is already running is not interrupted.
            while (!m_stop) {
                if (!server.waitForNewConnection(50))
                    continue;
                // The socket is a child of the server and would live as long as it; the unique_ptr
                // ends it with this turn, while the server still exists.
                std::unique_ptr<QTcpSocket> socket(server.nextPendingConnection());
                m_handler(*socket);
                // This thread runs no event loop, so bytes a handler has written leave only during
                // blocking calls like this one. Without the wait, a handler that writes and
                // returns could lose the end of its answer.
                socket->waitForBytesWritten(2000);
                socket->disconnectFromHost();
                // Disconnecting with nothing left to send can finish at once, and waiting for a
                // disconnect is not allowed on a socket that is already unconnected.
                if (socket->state() != QAbstractSocket::UnconnectedState)
                    socket->waitForDisconnected(500);
            }
        });
        while (port < 0)
            std::this_thread::yield();
        m_port = port;
    }
    // Setting the flag before the join is what lets the loop end, and the join must happen because
    // destroying a running std::thread terminates the program. The destructor therefore blocks
    // until the current handler returns, so after it a test can read what a handler counted or
    // wrote.
    ~TLocalServer()
    {
        m_stop = true;
        m_thread.join();
    }
    int Port() const { return m_port; }

private:
    THandler m_handler;
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    int m_port = 0;
};

/// Reads a request's head (up to the blank line) and returns it; body bytes read with it stay
/// in *rest.
QByteArray readHead(QTcpSocket& s, QByteArray* rest)
{
    // The blank line stays in the returned head, so head plus rest is again the request as
    // received. A request whose head is followed by "ab" returns the head with its blank line and
    // leaves "ab" in *rest, which may be only the first part of the body.
    QByteArray data;
    while (!data.contains("\r\n\r\n") && s.waitForReadyRead(3000))
        data += s.readAll();
    const qsizetype end = data.indexOf("\r\n\r\n");
    // The peer closed or was silent for 3 seconds before the blank line came: the partial head is
    // returned and *rest is left as the caller had it.
    if (end < 0)
        return data;
    *rest = data.mid(end + 4);
    return data.left(end + 4);
}

/// A forward HTTP proxy asking for Basic authentication; it counts the requests it passed on.
class TTestProxy {
public:
    // The expected header value is built once, in the form of Basic authentication: user "u" and
    // password "p" give "Basic dTpw". Requests are then checked by comparing the whole value,
    // scheme included.
    TTestProxy(const QByteArray& user, const QByteArray& password)
        : m_expected("Basic " + (user + ':' + password).toBase64()),
          m_server([this](QTcpSocket& s) { serve(s); })
    {
    }
    int Port() const { return m_server.Port(); }
    // Read by the test's thread while the server's thread counts, hence the atomic.
    int Passed() const { return m_passed; }

private:
    // Handles one request per connection: login check first, then either a byte channel for
    // CONNECT or a rewritten request for plain http. Each early return leaves the closing of the
    // client to TLocalServer, so a failed upstream shows to the tunnel as a connection closed
    // without an answer.
    void serve(QTcpSocket& client)
    {
        QByteArray body;
        const QByteArray head = readHead(client, &body);
        const QList<QByteArray> lines = head.split('\n');
        QByteArray auth;
        qsizetype length = 0;
        for (const QByteArray& l : lines) {
            const QByteArray line = l.trimmed();
            // Header names are compared in lower case because their case is free, but the value is
            // cut from the original line, since base64 depends on case. The 20 here and the 15
            // below are the lengths of the two names with their colons.
            if (line.toLower().startsWith("proxy-authorization:"))
                auth = line.mid(20).trimmed();
            if (line.toLower().startsWith("content-length:"))
                length = line.mid(15).trimmed().toLongLong();
        }
        // A missing header leaves auth empty and is refused like a wrong login. The request is not
        // counted as passed, so Passed() tells the accepted ones apart.
        if (auth != m_expected) {
            client.write("HTTP/1.1 407 Proxy Authentication Required\r\n"
                         "Proxy-Authenticate: Basic realm=\"test\"\r\nContent-Length: 0\r\n"
                         "Connection: close\r\n\r\n");
            return;
        }
        const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
        if (requestLine.value(0) == "CONNECT") {
            // "CONNECT host:port": a byte channel to the web server (for https).
            const QList<QByteArray> target = requestLine.value(1).split(':');
            QTcpSocket upstream;
            upstream.connectToHost(QString::fromLatin1(target.value(0)), quint16(target.value(1).toUInt()));
            if (!upstream.waitForConnected(3000))
                return;
            // Counted only once the upstream connection stands, and once for the whole channel,
            // however many bytes or requests go through it.
            ++m_passed;
            client.write("HTTP/1.1 200 Connection established\r\n\r\n" + body);
            // One thread serves both directions by turns. Each side is waited for at most 5 ms, so
            // a quiet side delays the other by no more than that.
            while (client.state() == QAbstractSocket::ConnectedState &&
                   upstream.state() == QAbstractSocket::ConnectedState) {
                if (client.bytesAvailable() > 0 || client.waitForReadyRead(5))
                    upstream.write(client.readAll());
                if (upstream.bytesAvailable() > 0 || upstream.waitForReadyRead(5))
                    client.write(upstream.readAll());
                // With no event loop to send them, written bytes would otherwise stay in Qt's
                // buffers while the loop waits for input.
                client.flush();
                upstream.flush();
            }
            // When the web server closes first, the loop ends with its last bytes possibly still
            // unread; they are handed over here and sent by TLocalServer's wait.
            client.write(upstream.readAll());
            return;
        }
        // "POST http://host:port/path HTTP/1.1": forward it in origin form, one request per
        // connection.
        const QUrl url(QString::fromLatin1(requestLine.value(1)));
        // The head may have arrived with only part of the body. With a Content-Length of 500 and
        // 120 bytes in hand, this reads on until 500 are there, or gives up after 3 seconds of
        // silence.
        while (body.size() < length && client.waitForReadyRead(3000))
            body += client.readAll();
        // A proxy gets the whole URL in the request line, while a web server expects only the
        // path: a target ending in /t.php goes on as "POST /t.php HTTP/1.1".
        QByteArray forward = requestLine.value(0) + ' ' + url.path(QUrl::FullyEncoded).toLatin1() + " HTTP/1.1\r\n";
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QByteArray line = lines[i].trimmed();
            const QByteArray lower = line.toLower();
            // The proxy headers, the login among them, are meant for this hop and must not reach
            // the web server. The client's Connection header is dropped because a "close" of the
            // proxy's own follows; the copy loop below needs the web server to close in order to
            // see the end of the answer.
            if (line.isEmpty() || lower.startsWith("proxy-") || lower.startsWith("connection:"))
                continue;
            forward += line + "\r\n";
        }
        forward += "Connection: close\r\n\r\n" + body;
        QTcpSocket upstream;
        upstream.connectToHost(url.host(), quint16(url.port(80)));
        if (!upstream.waitForConnected(3000))
            return;
        ++m_passed;
        upstream.write(forward);
        upstream.waitForBytesWritten(3000);
        // The buffer counts as well as the state: a web server that has already closed may have
        // left bytes to be read. The 10 second wait ends the copy if it falls silent without
        // closing.
        while (upstream.state() == QAbstractSocket::ConnectedState || upstream.bytesAvailable() > 0) {
            if (upstream.bytesAvailable() == 0 && !upstream.waitForReadyRead(10000))
                break;
            // Each piece is sent on as it arrives, so an answer that streams in through the proxy
            // still streams to the tunnel.
            client.write(upstream.readAll());
            client.waitForBytesWritten(3000);
        }
    }

    QByteArray m_expected;
    std::atomic<int> m_passed{0};
    // Declared last because its thread starts during its construction and may call serve at once,
    // which uses the two members above. It is also destroyed first, so the thread has ended before
    // they go.
    TLocalServer m_server;
};

// The scratch database is made once for the suite and stays null when the environment is missing.
// That is harmless to the test bodies because SetUp skips or fails before one of them could use
// it.
class HttpTunnelTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // This runs before the first SetUp, so it has to check availability itself; creating the
        // database needs the server.
        if (httpEnv().available)
            s_db = new drivertest::ScratchDatabase(QStringLiteral("httptun"));
    }
    static void TearDownTestSuite()
    {
        delete s_db;
        s_db = nullptr;
    }
    void SetUp() override { REQUIRE_HTTP_TUNNEL(); }

    // The ASSERT macros need a function returning void, and a failed one leaves only this helper.
    // The default options are built anew for each call that passes none.
    void open(THttpTunnel& tunnel, const THttpTunnelOptions& o = tunnelOptions())
    {
        QString error;
        ASSERT_TRUE(tunnel.Open(o, &error)) << error.toStdString();
        ASSERT_TRUE(tunnel.IsOpen());
        ASSERT_GT(tunnel.LocalPort(), 0);
    }

    static drivertest::ScratchDatabase* s_db;
};

drivertest::ScratchDatabase* HttpTunnelTest::s_db = nullptr;

QString scalarOn(TMyConnection& c, const QString& sql)
{
    // Reads the first column of the first row. The query object ends with the function, and NULL
    // becomes the visible text "<null>" so that a test can tell it from an empty string. Errors of
    // the statement pass through as exceptions.
    TMyQuery q(&c);
    q.SetSQL(sql);
    q.Open();
    return q.Fields()[0].IsNull() ? QStringLiteral("<null>") : q.Fields()[0].AsString();
}

} // namespace

TEST_F(HttpTunnelTest, ConnectsRunsStatementsAndFollowsTheDatabase)
{
    THttpTunnel tunnel;
    open(tunnel);
    EXPECT_EQ(tunnel.LocalHost(), QStringLiteral("127.0.0.1"));
    auto c = tunnelConnection(tunnel, s_db->name());
    c->Open();
    EXPECT_TRUE(c->Connected());
    EXPECT_TRUE(c->IsMariaDB());
    // Server versions are numbered as major times 10000 plus minor times 100 plus patch, so 100000
    // stands for 10.0.0.
    EXPECT_GE(c->ServerVersionNumber(), 100000);
    EXPECT_EQ(c->Database(), s_db->name());
    EXPECT_EQ(scalarOn(*c, QStringLiteral("SELECT 1")), QStringLiteral("1"));
    EXPECT_TRUE(c->Ping());

    // USE in a statement and SetDatabase both move the session; the next requests follow.
    c->ExecSQL(QStringLiteral("USE mysql"));
    // The name must follow a USE that was sent as plain SQL, not only the driver's own
    // SetDatabase. Were it not tracked, the next request would start in the old database.
    EXPECT_EQ(c->Database(), QStringLiteral("mysql"));
    EXPECT_EQ(scalarOn(*c, QStringLiteral("SELECT DATABASE()")), QStringLiteral("mysql"));
    c->SetDatabase(s_db->name());
    EXPECT_EQ(scalarOn(*c, QStringLiteral("SELECT DATABASE()")), s_db->name());

    // Changes and inserts report their counts and ids.
    c->ExecSQL(QStringLiteral("CREATE TABLE t_ids (id INT AUTO_INCREMENT PRIMARY KEY, v INT)"));
    c->ExecSQL(QStringLiteral("INSERT INTO t_ids (v) VALUES (1), (2), (3)"));
    EXPECT_EQ(c->RowsAffected(), 3u);
    // For an insert of several rows the id reported is that of the first one: three rows were
    // added, with ids 1 to 3, and the result is 1.
    EXPECT_EQ(c->InsertId(), 1u);
    // The values are 1, 2 and 3, so two rows match v >= 2.
    EXPECT_EQ(c->ExecSQL(QStringLiteral("UPDATE t_ids SET v = v + 1 WHERE v >= 2")), 2u);
    c->ExecSQL(QStringLiteral("INSERT IGNORE INTO t_ids (v) VALUES ('12x')"));
    // IGNORE turns the bad number '12x' into a warning instead of an error, and exactly one is to
    // be reported.
    EXPECT_EQ(c->WarningCount(), 1u);
    c->Close();
    tunnel.Close();
    EXPECT_FALSE(tunnel.IsOpen());
}

TEST_F(HttpTunnelTest, DatabaseNamesInASingleByteSession)
{
    // The Cyrillic letters take one byte each in cp1251 and two in UTF-8. A name sent in one
    // encoding and read in the other would be a different, unknown database, so the test fails if
    // the session's character set is not applied to names.
    const QString name = s_db->name() + QStringLiteral("_жук");
    auto direct = drivertest::newConnection();
    direct->Open();
    direct->ExecSQL(QStringLiteral("CREATE DATABASE `%1`").arg(name));
    THttpTunnel tunnel;
    open(tunnel);
    // The name can reach the server in two ways, with the login or by SetDatabase on an open
    // session. Both are tried, and a USE statement follows in each round as the third.
    for (const bool useDatabaseAtConnect : {true, false}) {
        auto c = tunnelConnection(tunnel, useDatabaseAtConnect ? name : QString());
        // Unicode is switched off and the character set chosen before Open, since they shape how
        // the session is set up.
        c->Options().UseUnicode = false;
        c->Options().Charset = QStringLiteral("cp1251");
        c->Open();
        EXPECT_EQ(c->EffectiveCharset(), QStringLiteral("cp1251"));
        if (!useDatabaseAtConnect)
            c->SetDatabase(name);
        EXPECT_EQ(c->Database(), name);
        EXPECT_EQ(scalarOn(*c, QStringLiteral("SELECT DATABASE()")), name);
        c->ExecSQL(QStringLiteral("USE `%1`").arg(name));
        EXPECT_EQ(c->Database(), name);
    }
    direct->ExecSQL(QStringLiteral("DROP DATABASE `%1`").arg(name));
}

TEST_F(HttpTunnelTest, TypedResultsMatchADirectConnection)
{
    auto direct = drivertest::newConnection(s_db->name());
    direct->Open();
    direct->ExecSQL(QStringLiteral(
        "CREATE TABLE typed (id INT UNSIGNED NOT NULL PRIMARY KEY, big BIGINT UNSIGNED, dec1 DECIMAL(12,3), "
        "dbl DOUBLE, d DATE, dt DATETIME(3), tm TIME, txt VARCHAR(40) CHARACTER SET utf8mb4, "
        "lat VARCHAR(10) CHARACTER SET latin1, bin BLOB, e ENUM('a','b'), b BIT(5), j JSON, "
        "long_text MEDIUMTEXT)"));
    // Row 1 holds the edges of the types: the largest BIGINT UNSIGNED, the lowest TIME, a
    // four-byte character, a blob with the byte values 0 to 255, and a text of 11 times 30000, so
    // 330000 characters. The seq_ tables are MariaDB's sequence engine, which makes rows from the
    // name alone.
    direct->ExecSQL(QStringLiteral(
        "INSERT INTO typed VALUES (1, 18446744073709551615, -12345.678, 1.5e300, '2024-02-29', "
        "'2024-02-29 23:59:58.123', '-838:59:59', 'Grüße 😀 ✓', 'café', "
        "(SELECT GROUP_CONCAT(CHAR(seq) ORDER BY seq SEPARATOR '') FROM seq_0_to_255), 'b', b'10101', "
        "'{\"k\": [1, null]}', REPEAT('long value ', 30000))"));
    direct->ExecSQL(QStringLiteral("INSERT INTO typed (id) VALUES (2)"));  // NULLs
    // Ids 3 to 6000 add 5998 rows to the two above, enough for the result to be read in many
    // blocks.
    direct->ExecSQL(QStringLiteral(
        "INSERT INTO typed (id, txt, dbl) SELECT seq, CONCAT('row ', seq), seq / 7 FROM seq_3_to_6000"));

    THttpTunnel tunnel;
    open(tunnel);
    auto c = tunnelConnection(tunnel, s_db->name());
    c->Open();
    // The 17000000 characters exceed 16777215 bytes, the longest payload of one protocol packet,
    // so those rows have to be split across packets. Ordering by the unique id gives both
    // connections the same sequence, which the row by row comparison relies on.
    const QString sql = QStringLiteral(
        "SELECT t.*, 1 + 1 AS expr, NULL AS nothing, REPEAT('x', 17000000) AS huge FROM typed t "
        "WHERE id <= 2 UNION ALL SELECT t.*, 2, NULL, NULL FROM typed t WHERE id > 2 ORDER BY 1");
    TMyQuery viaTunnel(c.get()), viaDirect(direct.get());
    viaTunnel.SetSQL(sql);
    viaDirect.SetSQL(sql);
    viaTunnel.SetFetchAll(false);  // read in blocks while the answer streams in
    viaTunnel.Open();
    viaDirect.Open();
    // An ASSERT, because the loops below index both field lists with one counter.
    ASSERT_EQ(viaTunnel.FieldCount(), viaDirect.FieldCount());
    for (int i = 0; i < viaDirect.FieldCount(); ++i) {
        // The column descriptions are compared in full, since the client decides from type, flags
        // and character set how a value's bytes are to be read.
        const TFieldDesc& a = viaTunnel.Fields()[i].Desc();
        const TFieldDesc& b = viaDirect.Fields()[i].Desc();
        SCOPED_TRACE(b.Name.toStdString());
        EXPECT_EQ(a.Name, b.Name);
        EXPECT_EQ(a.OrgName, b.OrgName);
        EXPECT_EQ(a.TableName, b.TableName);
        EXPECT_EQ(a.OrgTable, b.OrgTable);
        EXPECT_EQ(a.DatabaseName, b.DatabaseName);
        EXPECT_EQ(int(a.MySQLType), int(b.MySQLType));
        EXPECT_EQ(a.DataType, b.DataType);
        EXPECT_EQ(a.Flags, b.Flags);
        EXPECT_EQ(a.CharsetNr, b.CharsetNr);
        EXPECT_EQ(a.Length, b.Length);
        EXPECT_EQ(a.Decimals, b.Decimals);
    }
    int rows = 0;
    // The direct result drives the loop, and both sides advance together. The ASSERTs stop at the
    // first difference instead of repeating a shifted row thousands of times; the tunnel ending
    // early is caught inside the loop, running on too long by the check after it.
    while (!viaDirect.Eof()) {
        ASSERT_FALSE(viaTunnel.Eof()) << "row " << rows;
        for (int i = 0; i < viaDirect.FieldCount(); ++i) {
            const TField& a = viaTunnel.Fields()[i];
            const TField& b = viaDirect.Fields()[i];
            ASSERT_EQ(a.IsNull(), b.IsNull()) << "row " << rows << " column " << i;
            ASSERT_EQ(a.AsBytes(), b.AsBytes()) << "row " << rows << " column " << i;
            ASSERT_EQ(a.AsString(), b.AsString()) << "row " << rows << " column " << i;
        }
        viaTunnel.Next();
        viaDirect.Next();
        ++rows;
    }
    EXPECT_TRUE(viaTunnel.Eof());
    EXPECT_EQ(rows, 6000);
}

TEST_F(HttpTunnelTest, ServerErrorsKeepTheirCodeStateAndMessage)
{
    THttpTunnel tunnel;
    open(tunnel);
    auto c = tunnelConnection(tunnel, s_db->name());
    c->Open();
    // The third case is two valid statements in one ExecSQL. It has to fail as a syntax error at
    // the second one, because only ExecuteBatch may send several statements.
    struct Case {
        QString sql;
        int code;
        QString state;
        QString text;
    } cases[] = {
        {QStringLiteral("SELECT * FROM no_such_table"), 1146, QStringLiteral("42S02"), QStringLiteral("doesn't exist")},
        {QStringLiteral("SELEC 1"), 1064, QStringLiteral("42000"), QStringLiteral("SQL syntax")},
        {QStringLiteral("SELECT 1; SELECT 2"), 1064, QStringLiteral("42000"), QStringLiteral("SQL syntax")},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.sql.toStdString());
        try {
            c->ExecSQL(k.sql);
            ADD_FAILURE() << "no error";
        } catch (const EMyError& e) {
            EXPECT_EQ(e.ErrorCode(), k.code);
            EXPECT_EQ(e.SqlState(), k.state);
            EXPECT_TRUE(e.Message().contains(k.text)) << e.Message().toStdString();
        }
        EXPECT_EQ(scalarOn(*c, QStringLiteral("SELECT 2")), QStringLiteral("2"));  // still usable
    }
    // A batch stops at its failing statement, which it names.
    try {
        c->ExecuteBatch(QStringLiteral("SELECT 1; DO 1; SELECT * FROM missing_too; SELECT 3"));
        ADD_FAILURE() << "no error";
    } catch (const EMyError& e) {
        EXPECT_EQ(e.ErrorCode(), 1146);
        // Statements are counted from 0: SELECT 1 is 0, DO 1 is 1, and the select from the missing
        // table is 2.
        EXPECT_EQ(e.StatementIndex(), 2);
    }
    const QList<TMyStatementResult> results = c->ExecuteBatch(QStringLiteral("SELECT 1; DO 1; SELECT 'x', 'y'"));
    ASSERT_EQ(results.size(), 3);
    EXPECT_TRUE(results[0].HasResultSet);
    // DO gives no rows, yet it keeps its place in the list, so the results line up with the
    // statements.
    EXPECT_FALSE(results[1].HasResultSet);
    EXPECT_EQ(results[2].ColumnCount, 2);
}

TEST_F(HttpTunnelTest, SessionSettingsCarryOverAndOpenTransactionsAreRefused)
{
    THttpTunnel tunnel;
    open(tunnel);
    auto c = tunnelConnection(tunnel, s_db->name());
    c->Open();
    // As each request has a server connection of its own, a setting survives only if the tunnel
    // applies it again on the next one. The selects that follow are such later requests.
    c->ExecSQL(QStringLiteral("SET SESSION sql_mode = 'ANSI_QUOTES', time_zone = '+03:00'"));
    EXPECT_EQ(scalarOn(*c, QStringLiteral("SELECT @@sql_mode")), QStringLiteral("ANSI_QUOTES"));
    EXPECT_EQ(scalarOn(*c, QStringLiteral("SELECT @@time_zone")), QStringLiteral("+03:00"));
    c->ExecSQL(QStringLiteral("SET NAMES latin1"));
    EXPECT_EQ(c->EffectiveCharset(), QStringLiteral("latin1"));
    // The literal goes out and comes back in latin1. A side still using UTF-8 would garble the two
    // non-ASCII letters.
    EXPECT_EQ(scalarOn(*c, QStringLiteral("SELECT 'Grüße'")), QStringLiteral("Grüße"));
    c->ExecSQL(QStringLiteral("SET NAMES utf8mb4"));
    // NO_BACKSLASH_ESCAPES reaches the driver's escaping through the status flags.
    c->ExecSQL(QStringLiteral("SET sql_mode = 'NO_BACKSLASH_ESCAPES'"));
    // In this mode a backslash is an ordinary character, so the quote has to be doubled and the
    // backslash left alone: a\'b must be sent as 'a\''b'. If the driver missed the mode and
    // escaped the backslash, two of them would come back.
    EXPECT_EQ(scalarOn(*c, QStringLiteral("SELECT ") + c->QuoteString(QStringLiteral("a\\'b"))),
              QStringLiteral("a\\'b"));

    // User variables live on from one statement to the next, with their types, as they do
    // on a direct connection.
    const QString setVariables = QStringLiteral(
        "SET @n = 41, @`odd``name` = 'Grüße', @d = 1.50, @f = 1e3, @b = X'00FF', @gone = 1");
    // The expressions show types as well as values: 1.50 * 2 gives 3.00 only if the variable is
    // still a decimal with two places, and CHARSET tells a binary string from text. IFNULL is
    // needed because CONCAT_WS leaves NULL arguments out.
    const QString readVariables = QStringLiteral(
        "SELECT CONCAT_WS('|', @n + 1, @`odd``name`, CHARSET(@`odd``name`), @d * 2, @f / 3, "
        "HEX(@b), CHARSET(@b), IFNULL(@gone, 'null'))");
    auto direct = drivertest::newConnection(s_db->name());
    direct->Open();
    direct->ExecSQL(setVariables);
    // The variable had a value first, so this checks that a change to NULL is carried over too,
    // rather than the old 1 coming back.
    direct->ExecSQL(QStringLiteral("SET @gone = NULL"));
    c->ExecSQL(setVariables);
    c->ExecSQL(QStringLiteral("SET @gone = NULL"));
    // The direct connection supplies the expected text. Its beginning is checked on its own so
    // that two equally wrong results could not agree.
    const QString expected = scalarOn(*direct, readVariables);
    EXPECT_TRUE(expected.startsWith(QStringLiteral("42|Grüße|utf8mb4|3.00"))) << expected.toStdString();
    EXPECT_EQ(scalarOn(*c, readVariables), expected);
    // Stored procedures hand OUT parameters back through them.
    c->ExecSQL(QStringLiteral("CREATE PROCEDURE twice(IN a INT, OUT b INT) SET b = a * 2"));
    c->ExecSQL(QStringLiteral("CALL twice(21, @out)"));
    EXPECT_EQ(scalarOn(*c, QStringLiteral("SELECT @out")), QStringLiteral("42"));

    c->ExecSQL(QStringLiteral("CREATE TABLE tx (v INT) ENGINE=InnoDB"));
    // The server would accept this statement, but the transaction would end with the request's
    // connection. The tunnel must say so instead of letting later changes appear to be part of it.
    try {
        c->ExecSQL(QStringLiteral("START TRANSACTION"));
        ADD_FAILURE() << "an open transaction was accepted";
    } catch (const EMyError& e) {
        EXPECT_TRUE(e.Message().contains(QLatin1String("rolled back"))) << e.Message().toStdString();
    }
    try {
        c->StartTransaction();   // the driver's own transaction start
        ADD_FAILURE() << "an open transaction was accepted";
    } catch (const EMyError& e) {
        EXPECT_TRUE(e.Message().startsWith(QLatin1String("HTTP tunnel: a transaction cannot stay open")))
            << e.Message().toStdString();
    }
    // The driver must not believe in a transaction after the refusal, or it would treat the next
    // insert as uncommitted.
    EXPECT_FALSE(c->InTransaction());
    c->ExecSQL(QStringLiteral("INSERT INTO tx VALUES (1)"));   // the rollback ended it
    EXPECT_EQ(scalarOn(*c, QStringLiteral("SELECT COUNT(*) FROM tx")), QStringLiteral("1"));
    try {
        // Either statement may be the one that raises: the setting carries over, and the insert is
        // what leaves a change uncommitted. The try covers both, and the 9 must not have been
        // stored.
        c->ExecSQL(QStringLiteral("SET autocommit = 0"));
        c->ExecSQL(QStringLiteral("INSERT INTO tx VALUES (9)"));
        ADD_FAILURE() << "a change left uncommitted was reported as done";
    } catch (const EMyError& e) {
        EXPECT_TRUE(e.Message().contains(QLatin1String("rolled back"))) << e.Message().toStdString();
    }
    c->ExecSQL(QStringLiteral("SET autocommit = 1"));
    // Emptied so that the count of 0 after the refused LOAD DATA proves that no line of the file
    // was loaded.
    c->ExecSQL(QStringLiteral("DELETE FROM tx"));
    // The script never hands the web server's own files to the server.
    EXPECT_THROW(c->ExecSQL(QStringLiteral("LOAD DATA LOCAL INFILE '/etc/passwd' INTO TABLE tx")), EMyError);
    EXPECT_EQ(scalarOn(*c, QStringLiteral("SELECT COUNT(*) FROM tx")), QStringLiteral("0"));
    // What ends with each request: temporary tables and table locks.
    c->ExecSQL(QStringLiteral("CREATE TEMPORARY TABLE scratch (x INT)"));
    try {
        c->ExecSQL(QStringLiteral("SELECT * FROM scratch"));
        ADD_FAILURE() << "a temporary table outlived its request";
    } catch (const EMyError& e) {
        // 1146 is the server's "table doesn't exist": the second request has a connection that
        // never saw the temporary table.
        EXPECT_EQ(e.ErrorCode(), 1146);
    }
    c->ExecSQL(QStringLiteral("LOCK TABLES tx WRITE"));
    // If the lock did outlive its request, the insert would fail after 5 seconds instead of
    // holding the test up for the server's much longer default.
    direct->ExecSQL(QStringLiteral("SET SESSION lock_wait_timeout = 5"));
    direct->ExecSQL(QStringLiteral("INSERT INTO tx VALUES (7)"));   // not blocked
    direct->ExecSQL(QStringLiteral("DELETE FROM tx"));
    // A whole transaction in one batch works.
    c->ExecuteBatch(QStringLiteral("START TRANSACTION; INSERT INTO tx VALUES (2); COMMIT"));
    EXPECT_EQ(scalarOn(*c, QStringLiteral("SELECT GROUP_CONCAT(v) FROM tx")), QStringLiteral("2"));
}

TEST_F(HttpTunnelTest, OnlyTheOpeningSessionMayUseTheLocalPort)
{
    THttpTunnel tunnel;
    open(tunnel);
    auto c = tunnelConnection(tunnel);
    // The tunnel itself was opened with the right password; only the login to the local port is
    // wrong. The message text shows that the endpoint refused it, while 1045 is the code a server
    // gives for a refused login.
    c->SetPassword(QStringLiteral("not the password"));
    try {
        c->Open();
        ADD_FAILURE() << "connected with a wrong password";
    } catch (const EMyError& e) {
        EXPECT_EQ(e.ErrorCode(), 1045);
        EXPECT_TRUE(e.Message().contains(QLatin1String("local tunnel port"))) << e.Message().toStdString();
    }
    // Reader connections of the same session (a copy of it) get in.
    auto main = tunnelConnection(tunnel);
    main->Open();
    // A copy takes over the session's settings, the login and local endpoint among them, and so
    // passes the same check.
    auto copy = main->CreateCopy();
    copy->Open();
    EXPECT_EQ(scalarOn(*copy, QStringLiteral("SELECT 5")), QStringLiteral("5"));
}

TEST_F(HttpTunnelTest, TheLocalPortReadsNoMoreThanALoginBeforeTheLogin)
{
    THttpTunnel tunnel;
    open(tunnel);
    QTcpSocket peer;
    peer.connectToHost(QHostAddress::LocalHost, quint16(tunnel.LocalPort()));
    ASSERT_TRUE(peer.waitForConnected(3000));
    // The server side speaks first in this protocol. The greeting is read off so that what is
    // collected later is only the endpoint's reaction.
    ASSERT_TRUE(peer.waitForReadyRead(3000));   // the greeting
    peer.readAll();
    // Packets of 16 MB announced one after the other, never a login: the endpoint refuses after
    // the first header instead of collecting them.
    QByteArray answer;
    // A packet header is a length of three bytes, lowest first, and a sequence number: this one
    // announces 16777215 bytes as packet 1, the answer to greeting 0. That length also means that
    // another packet continues it, so a reader without a limit would go on collecting.
    const QByteArray header("\xFF\xFF\xFF\x01", 4);
    const QByteArray filler(256 * 1024, 'a');
    peer.write(header);
    // 64 pieces of 256 KB make 16777216 bytes, enough to fill the announced packet if nobody
    // objects. The loop ends early once the endpoint has closed, and reads along the way so that
    // the refusal is not missed.
    for (int i = 0; i < 64 && peer.state() == QAbstractSocket::ConnectedState; ++i) {
        peer.write(filler);
        peer.waitForBytesWritten(200);
        if (peer.waitForReadyRead(10))
            answer += peer.readAll();
    }
    QElapsedTimer timer;
    timer.start();
    // Waits for the close itself, with a generous limit for a loaded machine; the reads keep the
    // error text that may arrive before it.
    while (peer.state() == QAbstractSocket::ConnectedState && timer.elapsed() < 60000) {
        if (peer.waitForReadyRead(100))
            answer += peer.readAll();
    }
    answer += peer.readAll();
    EXPECT_NE(peer.state(), QAbstractSocket::ConnectedState);
    EXPECT_TRUE(answer.contains("malformed handshake")) << answer.left(200).toStdString();
    // The tunnel still serves its own session.
    auto c = tunnelConnection(tunnel);
    c->Open();
    EXPECT_EQ(scalarOn(*c, QStringLiteral("SELECT 6")), QStringLiteral("6"));
}

/// Waits up to \a ms for the peer to close; true once it has (also when it already had).
bool peerLeft(QTcpSocket& s, int ms)
{
    // Asked first, since waiting for a disconnect on an unconnected socket reports false and would
    // look as if the peer were still there.
    if (s.state() == QAbstractSocket::UnconnectedState)
        return true;
    // The state is looked at again because the wait can report false although the connection has
    // ended meanwhile.
    return s.waitForDisconnected(ms) || s.state() == QAbstractSocket::UnconnectedState;
}

/// The request's body length from its head.
qsizetype contentLength(const QByteArray& head)
{
    // The search runs on a lower-case copy of the same length, so the position also fits the
    // original. 15 is the length of the name with its colon. A head without the header counts as
    // an empty body.
    const qsizetype at = head.toLower().indexOf("content-length:");
    return at < 0 ? 0 : head.mid(at + 15, head.indexOf("\r\n", at) - at - 15).trimmed().toLongLong();
}

/// Passes one request on to the real tunnel script and its answer back.
void forwardToScript(QTcpSocket& s, const QByteArray& head, QByteArray rest)
{
    const QUrl script(tunnelOptions().Url);
    // The script must get the whole body, and the first read may have brought only part of it.
    while (rest.size() < contentLength(head) && s.waitForReadyRead(3000))
        rest += s.readAll();
    QTcpSocket up;
    up.connectToHost(script.host(), quint16(script.port(80)));
    // Nothing is written back in this case; the tunnel sees its connection close without an
    // answer.
    if (!up.waitForConnected(3000))
        return;
    up.write(head + rest);
    QByteArray answer;
    // Collects until the web server closes the connection or is silent for 10 seconds, then passes
    // the answer on in one piece. Answers through this helper therefore do not stream.
    while (up.waitForReadyRead(10000) || up.bytesAvailable() > 0)
        answer += up.readAll();
    s.write(answer);
}

/// A web server in front of the real script: it passes on the tunnel's opening check and the
/// session's connect, then serves each statement's request with \a statement (which gets the
/// statement's number, from 0); past \a statements, requests go to the script again.
class TScriptFront {
public:
    using TStatement = std::function<void(QTcpSocket&, int)>;
    // The counter tells requests apart by order alone: the opening check and the session's connect
    // get n = -2 and -1 and go to the script, and the next request is statement 0. With one
    // statement, the request after that has n = 1 and reaches the script again. The count holds
    // only while the test opens one session and each statement makes one request.
    TScriptFront(int statements, TStatement statement)
        : m_server([this, statements, statement](QTcpSocket& s) {
              QByteArray rest;
              const QByteArray head = readHead(s, &rest);
              const int n = m_requests++ - 2;
              if (n < 0 || n >= statements)
                  return forwardToScript(s, head, rest);
              // The body is taken in before the handler acts, as closing a socket with unread
              // input can reset the connection and destroy the answer on its way.
              while (rest.size() < contentLength(head) && s.waitForReadyRead(3000))
                  rest += s.readAll();
              statement(s, n);
          })
    {
    }
    THttpTunnelOptions Options(int timeoutSec) const
    {
        THttpTunnelOptions o = tunnelOptions();
        // Only the host and port are replaced; the script's own path stays, because the forwarded
        // requests still name it.
        o.Url = QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.Port()).arg(QUrl(o.Url).path());
        o.TimeoutSec = timeoutSec;
        return o;
    }

private:
    std::atomic<int> m_requests{0};
    // Declared after the counter, which its thread uses from the first connection on.
    TLocalServer m_server;
};

/// One record of an answer: its type, its length and its payload.
QByteArray answerRecord(char type, const QByteArray& payload)
{
    // The length counts the payload only and is written lowest byte first: answerRecord('F',
    // u32(1)) is the type, 04 00 00 00 and 01 00 00 00, nine bytes in all. Empty payloads are
    // allowed and give five bytes.
    QByteArray b(1, type);
    char length[4];
    qToLittleEndian<quint32>(quint32(payload.size()), length);
    return b + QByteArray(length, 4) + payload;
}

// Four bytes, lowest first, whatever the machine's own order: 77 becomes 4D 00 00 00.
QByteArray u32(quint32 n)
{
    char b[4];
    qToLittleEndian<quint32>(n, b);
    return QByteArray(b, 4);
}

/// A column of text named \a name, as the script describes one.
QByteArray textColumn(const QByteArray& name)
{
    using HttpTunnelWire::LenencStr;
    // The size is passed because the data contains zero bytes, at the first of which a plain
    // string would end.
    QByteArray fixed("\x0c\x21\x00\x50\x00\x00\x00\xfd\x00\x00\x00\x00\x00", 13);
    return LenencStr("def") + LenencStr("") + LenencStr("") + LenencStr("") + LenencStr(name) + LenencStr(name) + fixed;
}

QByteArray httpAnswer(const QByteArray& records)
{
    // The magic comes first, as the tunnel recognises the script's answers by it. The length is
    // taken from the finished body, so these answers are complete as HTTP and only their records
    // can be at fault.
    const QByteArray body = HttpTunnelWire::kAnswerMagic + records;
    return "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nContent-Length: " +
           QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
}

TEST_F(HttpTunnelTest, AQueryToASilentEndpointEndsWithTheTimeOut)
{
    // The web server takes the statement's request and never answers it: it waits for the
    // client to give up, which a client without a time-out would never do.
    TScriptFront silent(1, [&](QTcpSocket& s, int) { peerLeft(s, 60000); });
    THttpTunnel tunnel;
    // The check and the connect are forwarded and answered normally under the same 2 second limit;
    // only the third request, the DO, meets silence. The message has to quote this limit.
    open(tunnel, silent.Options(2));
    auto c = tunnelConnection(tunnel);
    c->Open();
    try {
        c->ExecSQL(QStringLiteral("DO 1"));
        ADD_FAILURE() << "a silent web server answered";
    } catch (const EMyError& e) {
        EXPECT_TRUE(e.Message().contains(QLatin1String("no answer from"))) << e.Message().toStdString();
        EXPECT_TRUE(e.Message().contains(QLatin1String("within 2 seconds"))) << e.Message().toStdString();
    }
}

TEST_F(HttpTunnelTest, AnAnswerThatTricklesInEndsWithTheTimeOut)
{
    // One byte at a time, each well within the time-out, forever: the answer's head, then a
    // record after the script named its connection (the statement ran: its rows trickle).
    const QByteArray head = "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nContent-Length: 100000\r\n"
                            "Connection: close\r\n\r\n";
    // The announced 100000 bytes are far more than what is ever sent, so the answer cannot count
    // as complete by its length.
    const QByteArray named = HttpTunnelWire::kAnswerMagic + answerRecord('I', u32(77));
    // At one byte in 300 ms, about 6 arrive within the 2 seconds. In the first case the HTTP head
    // is not complete by then. In the second the next record needs 9 bytes, so about 2.7 seconds,
    // and nothing completes in time either, although bytes keep arriving.
    const struct {
        const char* what;
        QByteArray sentAtOnce;
        QByteArray trickled;
    } cases[] = {
        {"the head", QByteArray(), head + named + answerRecord('O', QByteArray(19, '\0'))},
        {"a record", head + named, answerRecord('F', u32(1)) + answerRecord('C', textColumn("a"))},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        std::atomic<int> trickled{0};
        auto slow = std::make_unique<TScriptFront>(1, [&](QTcpSocket& s, int) {
            s.write(k.sentAtOnce);
            bool left = false;
            for (qsizetype i = 0; i < k.trickled.size() && !left; ++i) {
                s.write(k.trickled.mid(i, 1));
                s.flush();
                ++trickled;
                // One call does two things: it sets the pace of 300 ms a byte and notices when the
                // client has given up.
                left = peerLeft(s, 300);
            }
        });
        THttpTunnel tunnel;
        open(tunnel, slow->Options(2));
        auto c = tunnelConnection(tunnel);
        c->Open();
        try {
            c->ExecSQL(QStringLiteral("SELECT 'a'"));
            ADD_FAILURE() << "a trickling answer was waited for";
        } catch (const EMyError& e) {
            EXPECT_TRUE(e.Message().contains(QLatin1String("came too slowly: nothing of it completed within 2 seconds")))
                << e.Message().toStdString();
        }
        // The order matters for the count: closing the tunnel lets the handler see its peer leave,
        // and the reset joins the server's thread, after which the counter no longer changes.
        tunnel.Close();
        slow.reset();   // its last request served
        EXPECT_LT(trickled, k.trickled.size()) << "the client waited for the whole answer";
    }
}

TEST_F(HttpTunnelTest, MalformedAnswersFailTheStatementWithAMessage)
{
    const QByteArray named = answerRecord('I', u32(77));
    const QByteArray end = answerRecord('S', QByteArray()) + answerRecord('Z', QByteArray());
    const QByteArray two = answerRecord('C', textColumn("a")) + answerRecord('C', textColumn("b"));
    const QByteArray row2 = HttpTunnelWire::LenencStr("1") + HttpTunnelWire::LenencStr("2");
    const QByteArray done = answerRecord('D', QByteArray(3, '\0'));
    // Each case is wrong in one place, between a proper beginning and end, so the message can be
    // pinned to it. "\x05" "ab" announces five bytes and brings two. The literals there are split
    // because a, b and 3 are hexadecimal digits and would otherwise be read as part of the escape.
    const struct {
        const char* what;
        QByteArray records;
        const char* expected;
    } cases[] = {
        {"fewer column records than columns", answerRecord('F', u32(3)) + two + answerRecord('R', row2 + "\x01" "3") + done,
         "a result set of 3 columns brought 2 column records"},
        {"columns and no end", answerRecord('F', u32(3)) + two, "a result set of 3 columns brought 2 column records"},
        {"a row with no result set", answerRecord('R', row2) + done, "a row came with no result set"},
        {"a row of the wrong width", answerRecord('F', u32(2)) + two + answerRecord('R', HttpTunnelWire::LenencStr("1")) + done,
         "a row of 1 values came in a result set of 2 columns"},
        {"a row cut short", answerRecord('F', u32(2)) + two + answerRecord('R', "\x05" "ab") + done,
         "a row's values run past its end"},
        {"rows without their end", answerRecord('F', u32(2)) + two + answerRecord('R', row2), "a result set did not end"},
        {"no column definition", answerRecord('F', u32(1)) + answerRecord('C', "xyz") + done,
         "column 1 is not a column definition"},
        {"an absurd column count", answerRecord('F', u32(0)) + done, "a result set announced 0 columns"},
        {"an outcome too short", answerRecord('O', "\x01"), "a 'O' record of 1 bytes is too short"},
        {"a result after the last", answerRecord('O', QByteArray(19, '\0')) + answerRecord('O', QByteArray(19, '\0')),
         "a result came after the last one"},
    };
    const int count = int(std::size(cases));
    // The nth statement gets the nth case, so the loop must send exactly one request per case and
    // in the array's order; a retry inside the driver would shift all later answers.
    TScriptFront broken(count, [&](QTcpSocket& s, int n) { s.write(httpAnswer(named + cases[n].records + end)); });
    THttpTunnel tunnel;
    open(tunnel, broken.Options(10));
    auto c = tunnelConnection(tunnel);
    c->Open();
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        try {
            TMyQuery q(c.get());
            q.SetSQL(QStringLiteral("SELECT 1, 2"));
            q.Open();
            ADD_FAILURE() << "a malformed answer was taken: " << q.RecordCount() << " rows";
        } catch (const EMyError& e) {
            EXPECT_TRUE(e.Message().contains(QLatin1String("is malformed: ") + QLatin1String(k.expected)))
                << e.ErrorCode() << " " << e.Message().toStdString();
        }
    }
    // The session goes on: the next statement reaches the script.
    EXPECT_EQ(scalarOn(*c, QStringLiteral("SELECT 'still there'")), QStringLiteral("still there"));
}

TEST_F(HttpTunnelTest, OpenStreamsDoNotHoldOtherSessionsBack)
{
    // Results read on demand keep their answers open, held back while nobody reads: more of
    // them than a web client opens connections to one host must not starve a new statement.
    THttpTunnel tunnel;
    open(tunnel);
    // Declared before the queries, which hold pointers to these connections: the queries are then
    // destroyed first.
    std::vector<std::unique_ptr<TMyConnection>> connections;
    std::vector<std::unique_ptr<TMyQuery>> streams;
    // Six: as many connections as a web client opens to one host (and fewer than the test web
    // server's workers, which each stream occupies).
    for (int i = 0; i < 6; ++i) {
        connections.push_back(tunnelConnection(tunnel, s_db->name()));
        connections.back()->Open();
        streams.push_back(std::make_unique<TMyQuery>(connections.back().get()));
        streams.back()->SetFetchAll(false);
        streams.back()->SetFetchRows(100);
        // 300000 rows of 3000 characters are about 900 MB, far more than the buffers on the way
        // can hold, so each answer is still under way after its first 100 rows.
        streams.back()->SetSQL(QStringLiteral("SELECT seq, REPEAT('x', 3000) FROM seq_1_to_300000"));
        streams.back()->Open();
        ASSERT_TRUE(streams.back()->CanFetchMore());
    }
    std::atomic<bool> done{false};
    QString answer;
    // Exceptions are caught in the thread because one that left it would end the program; their
    // text lands in answer and shows up in the comparison. The string is read only after the join.
    std::thread other([&] {
        try {
            auto c = tunnelConnection(tunnel, s_db->name());
            c->Open();
            answer = scalarOn(*c, QStringLiteral("SELECT 'not starved'"));
        } catch (const std::exception& e) {
            answer = QString::fromUtf8(e.what());
        }
    });
    other.join();
    EXPECT_EQ(answer, QStringLiteral("not starved"));
    tunnel.Close();   // the streams end with their sockets instead of being read to the end
    streams.clear();
}

TEST_F(HttpTunnelTest, AStreamEndedByTheServerRaisesAndKeepsTheRowsRead)
{
    THttpTunnel tunnel;
    open(tunnel);
    auto c = tunnelConnection(tunnel, s_db->name());
    c->Open();
    TMyQuery q(c.get());
    q.SetFetchAll(false);
    q.SetFetchRows(100);
    // The comment inside the statement is a mark by which the process list finds it on the server.
    q.SetSQL(QStringLiteral("SELECT /* stream_to_end */ seq, REPEAT('x', 300) FROM seq_1_to_1000000"));
    q.Open();
    ASSERT_TRUE(q.CanFetchMore());
    auto admin = drivertest::newConnection();
    admin->Open();
    // The underscores are escaped because LIKE takes a bare one for any character, and the lookup
    // leaves itself out by its own id. The server's id has to be found this way, since the tunnel
    // session's own id is not that of a server connection.
    const QString id = scalarOn(*admin, QStringLiteral(
        "SELECT ID FROM information_schema.PROCESSLIST WHERE INFO LIKE '%stream\\_to\\_end%' AND ID <> CONNECTION_ID()"));
    drivertest::killConnection(id.toULongLong());
    try {
        q.FetchAllRows();
        ADD_FAILURE() << "no error";
    } catch (const EMyError& e) {
        EXPECT_TRUE(e.IsConnectionLost()) << e.ErrorCode() << " " << e.Message().toStdString();
    }
    // The first block of 100 rows had been read before the kill and must still be there; fewer
    // than the million show that the stream was really cut.
    EXPECT_GE(q.RecordCount(), 100);
    EXPECT_LT(q.RecordCount(), 1000000);
}

TEST_F(HttpTunnelTest, KillQueryStopsTheStatementOfATunnelSession)
{
    THttpTunnel tunnel;
    open(tunnel);
    auto worker = tunnelConnection(tunnel);
    worker->Open();
    auto killer = tunnelConnection(tunnel);
    killer->Open();
    // This id belongs to the session as a whole, whose statements run on changing server
    // connections. The tunnel has to translate it into the connection in use when the kill
    // arrives.
    const quint64 id = worker->ThreadId();
    EXPECT_GE(id, 4000000000u);   // never a server connection's id
    killer->ExecSQL(QStringLiteral("KILL QUERY %1").arg(id));   // idle: nothing to stop

    std::atomic<bool> done{false};
    QString outcome;
    std::thread run([&] {
        try {
            // SLEEP() gives 1 when it was interrupted, 0 when it slept its time.
            outcome = scalarOn(*worker, QStringLiteral("SELECT SLEEP(60) /* tunnel_kill_probe */"));
        } catch (const std::exception& e) {
            outcome = QString::fromUtf8(e.what());
        }
        done = true;
    });
    // The kill goes once the statement runs on the server, seen there; a busy machine only
    // makes that later.
    auto admin = drivertest::newConnection();
    admin->Open();
    QString running;
    // The state 'User sleep' means that SLEEP has begun, not merely that the statement arrived.
    // The loop also stops when the worker is done, so a statement that fails early cannot keep it
    // going.
    while (!done && running.isEmpty())
        running = scalarOn(*admin, QStringLiteral("SELECT IFNULL((SELECT ID FROM information_schema.PROCESSLIST "
                                                  "WHERE INFO LIKE '%tunnel\\_kill\\_probe%' AND ID <> CONNECTION_ID() "
                                                  "AND STATE = 'User sleep' LIMIT 1), '')"))
                      .replace(QStringLiteral("<null>"), QString());
    // The endpoint may not have read the script's note of the server connection yet: until the
    // statement ends, the kill is sent again each second.
    std::string killError;
    // Up to 60 rounds of at most a second each, cut short as soon as the worker ends. Each
    // successful kill clears an earlier error, so only a failure that lasted to the end is
    // reported.
    for (int i = 0; i < 60 && !done; ++i) {
        try {
            killer->ExecSQL(QStringLiteral("KILL QUERY %1").arg(id));
            killError.clear();
        } catch (const std::exception& e) {
            killError = e.what();
        }
        for (int wait = 0; wait < 100 && !done; ++wait)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    run.join();
    EXPECT_TRUE(killError.empty()) << killError;
    // An interrupted sleep may appear as the value 1 or as an error. A 0 would mean that the full
    // minute passed and no kill reached the statement.
    EXPECT_TRUE(outcome == QLatin1String("1") || outcome.contains(QLatin1String("interrupted"))) << outcome.toStdString();
    EXPECT_EQ(scalarOn(*worker, QStringLiteral("SELECT 'still there'")), QStringLiteral("still there"));
}

TEST_F(HttpTunnelTest, EachFailureGivesOneMessageNamingItsStep)
{
    const THttpTunnelOptions good = tunnelOptions();
    const QUrl goodUrl(good.Url);
    TLocalServer garbage([](QTcpSocket& s) {
        QByteArray rest;
        readHead(s, &rest);
        s.write("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: 26\r\nConnection: close\r\n\r\n"
                "<html>Parked domain</html>");
    });
    // The head promises 100 bytes, but the connection closes after a handful, in the middle of a
    // record.
    TLocalServer cutShort([](QTcpSocket& s) {
        QByteArray rest;
        readHead(s, &rest);
        s.write("HTTP/1.1 200 OK\r\nContent-Length: 100\r\nConnection: close\r\n\r\nTSY1\nH\x10\0\0\0abc");
    });
    // The four length bytes, lowest first, read as 4294967280, which is 2^32 minus 16. The message
    // must quote that number, which shows that the header alone was judged.
    TLocalServer oversized([](QTcpSocket& s) {
        QByteArray rest;
        readHead(s, &rest);
        // A record announcing about 4 GB: refused from its header, nothing more is read.
        s.write(QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 2000000000\r\nConnection: close\r\n\r\nTSY1\nH") +
                QByteArray("\xF0\xFF\xFF\xFF", 4) + QByteArray(64 * 1024, 'x'));
    });
    TLocalServer endlessChunkLine([](QTcpSocket& s) {
        QByteArray rest;
        readHead(s, &rest);
        s.write("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nConnection: close\r\n\r\n");
        // f is a valid hexadecimal digit, so the line looks like a chunk size that never ends and
        // only a limit on its length can stop it. Up to 1 MB is offered, less when the tunnel
        // hangs up.
        const QByteArray digits(64 * 1024, 'f');
        for (int i = 0; i < 16 && s.state() == QAbstractSocket::ConnectedState; ++i) {
            s.write(digits);
            s.waitForBytesWritten(500);
        }
    });
    TLocalServer badChunkSize([](QTcpSocket& s) {
        QByteArray rest;
        readHead(s, &rest);
        // A size line of a quote, a backslash, a control byte and text: quoted as received.
        s.write("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nConnection: close\r\n\r\n"
                "q\"\\\x01 Parked domain, for sale at a good price today only\r\nTSY1\r\n");
    });
    // Listening once makes the system choose a free port; after the close, connections to it are
    // refused at once rather than timing out.
    QTcpServer closed;  // a port nobody answers on once closed
    closed.listen(QHostAddress::LocalHost, 0);
    const int closedPort = closed.serverPort();
    closed.close();

    // Each case changes a fresh copy of the working options in one respect, so the failing step is
    // known and its message can be matched.
    struct Case {
        const char* what;
        std::function<void(THttpTunnelOptions&)> change;
        QString expected;
    } cases[] = {
        {"wrong secret", [](THttpTunnelOptions& o) { o.Secret = QStringLiteral("0123456789abcdef-wrong"); },
         QStringLiteral("refused the request: wrong or missing shared secret")},
        {"no secret", [](THttpTunnelOptions& o) { o.Secret.clear(); }, QStringLiteral("no shared secret")},
        {"HTTP error", [&](THttpTunnelOptions& o) { o.Url = goodUrl.resolved(QUrl(QStringLiteral("/missing.php"))).toString(); },
         QStringLiteral("answered HTTP 404")},
        {"garbage", [&](THttpTunnelOptions& o) { o.Url = QStringLiteral("http://127.0.0.1:%1/t.php").arg(garbage.Port()); },
         QStringLiteral("is not the tunnel script's (it begins with \"<html>Parked")},
        {"answer cut short", [&](THttpTunnelOptions& o) { o.Url = QStringLiteral("http://127.0.0.1:%1/t.php").arg(cutShort.Port()); },
         QStringLiteral("broke off")},
        {"record too large", [&](THttpTunnelOptions& o) { o.Url = QStringLiteral("http://127.0.0.1:%1/t.php").arg(oversized.Port()); },
         QStringLiteral("announced a record of 4294967280 bytes")},
        {"chunk-size line without end", [&](THttpTunnelOptions& o) { o.Url = QStringLiteral("http://127.0.0.1:%1/t.php").arg(endlessChunkLine.Port()); },
         QStringLiteral("is not the tunnel script's (a chunk of its body begins with a line that does not end: "
                        "\"ffffffffffffffffffffffffffffffffffffffff...\"")},
        {"chunk-size line that is no size", [&](THttpTunnelOptions& o) { o.Url = QStringLiteral("http://127.0.0.1:%1/t.php").arg(badChunkSize.Port()); },
         QStringLiteral("begins with the line \"q\\\"\\\\\\x01 Parked domain, for sale at a good p...\" where a chunk "
                        "size in hexadecimal digits was expected")},
        {"no web server", [&](THttpTunnelOptions& o) { o.Url = QStringLiteral("http://127.0.0.1:%1/t.php").arg(closedPort); },
         QStringLiteral("the request to http://127.0.0.1:%1/t.php failed").arg(closedPort)},
        {"not a URL", [](THttpTunnelOptions& o) { o.Url = QStringLiteral("ftp://example/x"); },
         QStringLiteral("is not an http:// or https:// address")},
        {"server not allowed", [](THttpTunnelOptions& o) { o.TargetPort = 3399; },
         QStringLiteral("127.0.0.1:3399 is not allowed by the tunnel script's configuration")},
        {"server unreachable", [](THttpTunnelOptions& o) { o.TargetPort = 1; },
         QStringLiteral("connecting to 127.0.0.1:1 from the tunnel script")},
        {"wrong MySQL password", [](THttpTunnelOptions& o) { o.Password = QStringLiteral("wrong"); },
         QStringLiteral("Access denied")},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        THttpTunnelOptions o = good;
        k.change(o);
        THttpTunnel tunnel;
        QString error;
        EXPECT_FALSE(tunnel.Open(o, &error));
        EXPECT_FALSE(tunnel.IsOpen());
        // What holds for all the messages: they name the tunnel, contain the step's own text,
        // never show the secret and stay on one line, even when the web server's answer is quoted
        // in them.
        EXPECT_TRUE(error.startsWith(QLatin1String("HTTP tunnel: "))) << error.toStdString();
        EXPECT_TRUE(error.contains(k.expected)) << error.toStdString();
        EXPECT_FALSE(error.contains(good.Secret)) << "the secret leaked into the message";
        EXPECT_FALSE(error.contains(QLatin1Char('\n'))) << error.toStdString();
        EXPECT_FALSE(error.contains(QLatin1String("garbage"))) << error.toStdString();
    }
}

TEST_F(HttpTunnelTest, AStatementFailsClearlyWhenTheScriptGoesAway)
{
    // The tunnel opens against the real script; then the web server disappears: the next
    // statement fails with the tunnel's message, not a hang or a wrong result.
    THttpTunnel tunnel;
    open(tunnel);
    auto c = tunnelConnection(tunnel);
    c->Open();
    // The tunnel itself is closed here, which takes the local endpoint from the open connection.
    // The check is for the error type alone, whatever the text.
    tunnel.Close();
    EXPECT_THROW(c->ExecSQL(QStringLiteral("SELECT 1")), EMyError);
}

TEST_F(HttpTunnelTest, HttpsCertificatesAreVerified)
{
    // An HTTPS server with the test servers' certificate (signed by their throwaway CA); it
    // answers something that is not the script, which shows the TLS handshake went through.
    const QString tls = QFileInfo(qEnvironmentVariable("TESSALY_TEST_TLS_CA")).absolutePath();
    QFile certFile(tls + QStringLiteral("/server-cert.pem")), keyFile(tls + QStringLiteral("/server-key.pem"));
    if (!QSslSocket::supportsSsl() || !certFile.open(QIODevice::ReadOnly) || !keyFile.open(QIODevice::ReadOnly))
        GTEST_SKIP() << "no TLS material from scripts/test-server.sh";
    const QSslCertificate cert(certFile.readAll());
    const QSslKey key(keyFile.readAll(), QSsl::Rsa);
    // The accepted descriptor moves to a QSslSocket before anything is read from the plain one,
    // since the handshake starts with the first byte. A client that refuses the certificate ends
    // the handshake, and the handler returns without answering.
    TLocalServer https([&](QTcpSocket& plain) {
        QSslSocket s;
        s.setSocketDescriptor(plain.socketDescriptor());
        s.setLocalCertificate(cert);
        s.setPrivateKey(key);
        s.startServerEncryption();
        if (!s.waitForEncrypted(3000))
            return;
        QByteArray rest;
        readHead(s, &rest);
        s.write("HTTP/1.1 200 OK\r\nContent-Length: 9\r\nConnection: close\r\n\r\nnot a tun");
        s.waitForBytesWritten(2000);
        s.disconnectFromHost();
        s.setSocketDescriptor(-1);
    });
    THttpTunnelOptions o = tunnelOptions();
    o.Url = QStringLiteral("https://127.0.0.1:%1/tessaly-tunnel.php").arg(https.Port());
    QString error;
    {
        THttpTunnel tunnel;
        EXPECT_FALSE(tunnel.Open(o, &error));
        EXPECT_TRUE(error.contains(QLatin1String("failed: the web server's TLS certificate was refused")))
            << error.toStdString();
    }
    // Trusting the CA lets the handshake through (to the wrong answer).
    const QSslConfiguration saved = QSslConfiguration::defaultConfiguration();
    // The default configuration applies to the whole process, so it is extended as a copy and the
    // saved one is put back at the end; otherwise later tests would trust this CA as well.
    QSslConfiguration trusting = saved;
    trusting.addCaCertificates(tls + QStringLiteral("/ca.pem"));
    QSslConfiguration::setDefaultConfiguration(trusting);
    {
        THttpTunnel tunnel;
        EXPECT_FALSE(tunnel.Open(o, &error));
        EXPECT_TRUE(error.contains(QLatin1String("is not the tunnel script's"))) << error.toStdString();
    }
    // The same through a proxy (CONNECT, then TLS inside).
    TTestProxy proxy("u", "p");
    o.ProxyHost = QStringLiteral("127.0.0.1");
    o.ProxyPort = proxy.Port();
    o.ProxyUser = QStringLiteral("u");
    o.ProxyPassword = QStringLiteral("p");
    {
        THttpTunnel tunnel;
        EXPECT_FALSE(tunnel.Open(o, &error));
        EXPECT_TRUE(error.contains(QLatin1String("is not the tunnel script's"))) << error.toStdString();
        // The whole TLS exchange runs inside one CONNECT, so the proxy counts it once.
        EXPECT_EQ(proxy.Passed(), 1);
    }
    o.ProxyPassword = QStringLiteral("wrong");
    {
        THttpTunnel tunnel;
        EXPECT_FALSE(tunnel.Open(o, &error));
        // For https the refusal meets the CONNECT, before there is a web server to speak to, so
        // the message must name the proxy.
        EXPECT_TRUE(error.contains(QStringLiteral("the proxy 127.0.0.1:%1 refused the connection").arg(proxy.Port())))
            << error.toStdString();
        EXPECT_TRUE(error.contains(QLatin1String("407"))) << error.toStdString();
    }
    QSslConfiguration::setDefaultConfiguration(saved);
}

TEST_F(HttpTunnelTest, RequestsGoThroughTheProxyWithItsLogin)
{
    TTestProxy proxy("proxy-user", "proxy-pw");
    THttpTunnelOptions o = tunnelOptions();
    o.ProxyHost = QStringLiteral("127.0.0.1");
    o.ProxyPort = proxy.Port();
    o.ProxyUser = QStringLiteral("proxy-user");
    o.ProxyPassword = QStringLiteral("proxy-pw");
    {
        THttpTunnel tunnel;
        open(tunnel, o);
        auto c = tunnelConnection(tunnel);
        c->Open();
        EXPECT_EQ(scalarOn(*c, QStringLiteral("SELECT 'through the proxy'")), QStringLiteral("through the proxy"));
        // At least three rather than exactly three, so extra requests of the driver while
        // connecting do not break the test.
        EXPECT_GE(proxy.Passed(), 3);  // the check, the session's connect, the statement
    }
    o.ProxyPassword = QStringLiteral("wrong");
    THttpTunnel tunnel;
    QString error;
    EXPECT_FALSE(tunnel.Open(o, &error));
    // With plain http the proxy's 407 arrives as the answer to the request itself and is reported
    // as an HTTP status.
    EXPECT_TRUE(error.contains(QLatin1String("HTTP 407"))) << error.toStdString();
}

TEST_F(HttpTunnelTest, AStatementFailsWithTheStepWhenTheWayToTheScriptBreaks)
{
    auto proxy = std::make_unique<TTestProxy>("u", "p");
    THttpTunnelOptions o = tunnelOptions();
    o.ProxyHost = QStringLiteral("127.0.0.1");
    o.ProxyPort = proxy->Port();
    o.ProxyUser = QStringLiteral("u");
    o.ProxyPassword = QStringLiteral("p");
    THttpTunnel tunnel;
    open(tunnel, o);
    auto c = tunnelConnection(tunnel);
    c->Open();
    // The options keep the port number, which the expected message needs after the proxy object is
    // gone.
    proxy.reset();   // the proxy goes away while the session is open
    try {
        c->ExecSQL(QStringLiteral("SELECT 1"));
        ADD_FAILURE() << "no error";
    } catch (const EMyError& e) {
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("HTTP tunnel: the request to %1 failed (through the proxy 127.0.0.1:%2)")
                                               .arg(o.Url).arg(o.ProxyPort)))
            << e.Message().toStdString();
        // A failed web request does not mean that the session is lost: reporting it so would make
        // callers reconnect, although the connection to the local endpoint still stands.
        EXPECT_FALSE(e.IsConnectionLost());
    }
    EXPECT_TRUE(c->Connected());   // the local side stays; the next statement tries again
}
