// Binary rows through the tunnels: the SSH tunnel carries the server's own protocol, so rows
// arrive binary and equal to a direct connection's; the HTTP tunnel relays text statements
// only, so the same query is read as text there and gives the same rows.
#include "DriverTestSupport.h"
#include "ServerTestSupport.h"
#include "TestEnv.h"
#include "driver/HttpTunnel.h"
#include "driver/MyConnection.h"
#include "driver/MyQuery.h"
#include "driver/SshTunnel.h"

#include <QTemporaryDir>
#include <array>
#include <gtest/gtest.h>

namespace {

// Reads one 300-row query over a direct connection, then through each tunnel, and compares the
// cells byte for byte. SetUpSession keeps the direct result in expected, and both tests send their
// own connection through the same readForward, so only the route differs. Each test opens its
// tunnel first, because the connection needs the tunnel's local host and port before it opens
// itself. The connection is closed before the tunnel that carries it.
struct Rows {
    bool binary = false;
    QList<QByteArrayList> rows;
};

Rows readForward(TMyConnection& c, const QString& sql)
{
    Rows r;
    TMyQuery q(&c);
    q.SetFetchAll(false);
    q.SetUniDirectional(true);
    q.Options().BinaryRows = true;
    q.SetFetchRows(50);
    q.SetSQL(sql);
    q.Open();
    // BinaryRows above is only a request; this records what the opened query really does, and over
    // HTTP the answer is expected to be false.
    r.binary = q.ReadsBinaryRows();
    int delivered = 0;
    for (;;) {
        // Row indexes keep counting across fetches, so copying starts at delivered: after a first
        // block of 50, the next pass begins at row 50 and repeats nothing.
        for (int row = delivered; row < q.RecordCount(); ++row) {
            QByteArrayList values;
            // The marker keeps NULL apart from an empty string, which would otherwise compare
            // equal.
            for (int col = 0; col < q.FieldCount(); ++col)
                values << (q.IsNull(row, col) ? QByteArray("<null>") : q.RawValue(row, col));
            r.rows << values;
        }
        delivered = q.RecordCount();
        if (!q.CanFetchMore())
            break;
        q.SetRecNo(delivered);
        q.FetchMore();
    }
    return r;
}

// Mixes integer, double, float, fractional time, non-ASCII text and NULL columns. For seq = 3 the
// time is 00:03:00.5 and the last column is NULL. With no ORDER BY, the comparison relies on the
// server returning the rows in the same order each time.
const QString kQuery = QStringLiteral(
    "SELECT seq, seq / 7e0, CAST(seq AS FLOAT) / 3, '2024-01-01 00:00:00.5' + INTERVAL seq MINUTE, "
    "CONCAT('é', seq), IF(seq % 3 = 0, NULL, seq) FROM seq_1_to_300");

class TunnelBinaryRows : public testsupport::ScratchSuite<TunnelBinaryRows> {
public:
    static constexpr const char* Prefix = "tunbin";
    static constexpr std::array<const char*, 0> Statements{};

protected:
    void SetUpSession() override
    {
        expected = readForward(*session, kQuery);
        // Without a binary baseline of full length, equal rows in the tests would prove little.
        ASSERT_TRUE(expected.binary);
        ASSERT_EQ(expected.rows.size(), 300);
    }
    Rows expected;
};

TEST_F(TunnelBinaryRows, SshTunnelReadsBinaryRows)
{
    if (qEnvironmentVariable("TESSALY_TEST_SSH_PORT").isEmpty()) {
        if (testenv::underCi())
            FAIL() << "SSH test server not configured";
        GTEST_SKIP() << "SSH test server not configured";
    }
    QTemporaryDir keys;
    TSshTunnelOptions o;
    o.Host = qEnvironmentVariable("TESSALY_TEST_SSH_HOST", QStringLiteral("127.0.0.1"));
    o.Port = qEnvironmentVariable("TESSALY_TEST_SSH_PORT").toInt();
    o.User = qEnvironmentVariable("TESSALY_TEST_SSH_USER");
    o.Password = qEnvironmentVariable("TESSALY_TEST_SSH_PASSWORD");
    // A file in a new temporary directory means no host key is on record, and the callback below
    // accepts whichever key is offered.
    o.KnownHostsFile = keys.filePath(QStringLiteral("known_hosts"));
    o.TargetHost = session->Server();
    o.TargetPort = session->Port();
    TSshTunnel tunnel;
    QString error;
    ASSERT_TRUE(tunnel.Open(o, [](const TSshHostKey&) { return true; }, &error)) << error.toStdString();
    auto c = session->CreateCopy();
    c->SetLocalEndpoint(tunnel.LocalHost(), tunnel.LocalPort());
    c->Open();
    const Rows got = readForward(*c, kQuery);
    EXPECT_TRUE(got.binary);
    EXPECT_EQ(got.rows, expected.rows);
    c->Close();
    tunnel.Close();
}

TEST_F(TunnelBinaryRows, HttpTunnelReadsText)
{
    const QString url = qEnvironmentVariable("TESSALY_TEST_HTTP_URL");
    const QString secret = qEnvironmentVariable("TESSALY_TEST_HTTP_SECRET");
    if (url.isEmpty() || secret.isEmpty()) {
        if (testenv::underCi())
            FAIL() << "PHP tunnel test server not configured";
        GTEST_SKIP() << "PHP tunnel test server not configured";
    }
    const testenv::MariaDb env = testenv::mariaDb();
    THttpTunnelOptions o;
    o.Url = url;
    o.Secret = secret;
    o.TargetHost = env.host;
    o.TargetPort = env.port;
    o.User = env.user;
    o.Password = env.password;
    o.TimeoutSec = 10;
    THttpTunnel tunnel;
    QString error;
    ASSERT_TRUE(tunnel.Open(o, &error)) << error.toStdString();
    auto c = drivertest::newConnection(db->name());
    c->Options().Protocol = mpHttp;
    c->SetLocalEndpoint(tunnel.LocalHost(), tunnel.LocalPort());
    c->SetConnectionTimeout(30);
    c->Open();
    const Rows got = readForward(*c, kQuery);
    // The rows must still match, so values decoded from binary have to read exactly like the
    // server's own text, fractions included.
    EXPECT_FALSE(got.binary);
    EXPECT_EQ(got.rows, expected.rows);
    c->Close();
    tunnel.Close();
}

} // namespace
