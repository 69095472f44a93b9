// Connecting the session from a profile to the MariaDB test server: directly, with TLS (the CA
// verified, a wrong CA refused), with compression and a client charset; each failure is one
// message naming the step.
#include "SessionTestSupport.h"
#include "driver/MyConnection.h"
#include "driver/MyQuery.h"
#include "session/ErrorReport.h"
#include "session/SessionConnector.h"

#include <gtest/gtest.h>

using namespace sessiontest;

namespace {

// Returns one column of the first row as text, or an empty string when there is no row. SHOW
// STATUS puts the variable's name in column 0 and its value in column 1, hence the column
// argument.
QString value(TMyConnection& c, const QString& sql, int column = 0)
{
    TMyQuery q(&c);
    q.SetSQL(sql);
    q.Open();
    return q.Eof() ? QString() : q.Fields().Field(column).AsString();
}

class SessionConnect : public ::testing::Test {
protected:
    // A failure or a skip raised in SetUp keeps GoogleTest from running the test body, so the
    // tests need no check of their own.
    void SetUp() override { TESSALY_REQUIRE_MARIADB(); }
    // Declared before the connector, which holds a pointer to it. Members are destroyed in reverse
    // order, so the session outlives the connector.
    TMyConnection session;
    TSessionConnector connector{&session};
    ErrorReportCapture errors;
};

} // namespace

TEST_F(SessionConnect, DirectWithCompressionAndCharset)
{
    TConnectionProfile p = mariaDbProfile();
    p.Compression = true;
    p.ClientCharset = "utf8";
    ASSERT_TRUE(connector.Connect(p)) << errors.texts().join("\n").toStdString();
    EXPECT_EQ(value(session, "SELECT 1"), "1");
    EXPECT_EQ(value(session, "SHOW SESSION STATUS LIKE 'Compression'", 1), "ON");
    // The profile asks for "utf8" and the server answers with the full name of that three-byte
    // charset.
    EXPECT_EQ(value(session, "SELECT @@character_set_client"), "utf8mb3");
    // An empty cipher means the connection is not encrypted. The SSL test reads the same variable
    // the other way round.
    EXPECT_EQ(value(session, "SHOW SESSION STATUS LIKE 'Ssl_cipher'", 1), "");
    EXPECT_TRUE(errors.texts().isEmpty());
}

TEST_F(SessionConnect, SslVerifiesTheCaAndNothingCarriesOver)
{
    const QString ca = qEnvironmentVariable("TESSALY_TEST_TLS_CA");
    ASSERT_FALSE(ca.isEmpty()) << "TESSALY_TEST_TLS_CA not set";
    TConnectionProfile p = mariaDbProfile();
    p.UseSSL = true;
    p.CACert = ca;
    ASSERT_TRUE(connector.Connect(p)) << errors.texts().join("\n").toStdString();
    EXPECT_FALSE(value(session, "SHOW SESSION STATUS LIKE 'Ssl_cipher'", 1).isEmpty());

    // The next profile has no SSL: the session forgets the earlier files.
    ASSERT_TRUE(connector.Connect(mariaDbProfile()));
    EXPECT_EQ(value(session, "SHOW SESSION STATUS LIKE 'Ssl_cipher'", 1), "");

    // A CA that did not sign the server's certificate: refused, and the message says why.
    p.CACert = qEnvironmentVariable("TESSALY_TEST_TLS_WRONG_CA");
    // Emptied so that the count below covers this refusal alone. The profile still has SSL on, and
    // only its CA differs from the one that worked.
    errors.clear();
    EXPECT_FALSE(connector.Connect(p));
    EXPECT_FALSE(session.Connected());
    ASSERT_EQ(errors.texts().size(), 1);
    EXPECT_TRUE(errors.texts().first().contains("server certificate verified")) << errors.texts().first().toStdString();
    EXPECT_TRUE(errors.texts().first().contains("certificate", Qt::CaseInsensitive));
}

TEST_F(SessionConnect, FailuresAreOneMessageNamingTheStep)
{
    // Each case spoils one setting of a working profile and names a piece of text the message must
    // hold. 1045 is the server's error number for a denied login.
    struct Case {
        const char* what;
        std::function<void(TConnectionProfile&)> change;
        const char* expected;
    };
    const Case cases[] = {
        {"wrong password", [](TConnectionProfile& p) { p.Password += "-wrong"; }, "1045"},
        {"closed port", [](TConnectionProfile& p) { p.Port = "1"; }, "Connecting to the database server 127.0.0.1:1"},
        {"missing CA file", [](TConnectionProfile& p) { p.UseSSL = true; p.CACert = "/nonexistent/ca.pem"; }, "TLS required"},
    };
    for (const Case& c : cases) {
        // The captured errors pile up over the cases, so they are cleared before each connect to
        // make the count of one meaningful.
        errors.clear();
        TConnectionProfile p = mariaDbProfile();
        c.change(p);
        EXPECT_FALSE(connector.Connect(p)) << c.what;
        EXPECT_FALSE(session.Connected()) << c.what;
        // An ASSERT, because first() on an empty list is not allowed.
        ASSERT_EQ(errors.texts().size(), 1) << c.what;
        EXPECT_TRUE(errors.texts().first().contains(c.expected)) << c.what << ": " << errors.texts().first().toStdString();
        EXPECT_TRUE(errors.texts().first().startsWith("Connecting to the database server")) << c.what;
    }
}

TEST_F(SessionConnect, ThroughTheHttpTunnelAndAWrongSecretIsOneMessage)
{
    const QString url = qEnvironmentVariable("TESSALY_TEST_HTTP_URL");
    // Without a PHP test server the test is skipped on a developer's machine but fails under CI,
    // where a silent skip would hide the gap.
    if (url.isEmpty()) {
        if (testenv::underCi())
            FAIL() << "PHP test server not configured";
        GTEST_SKIP() << "PHP test server not configured";
    }
    TConnectionProfile p = mariaDbProfile();
    p.UsePHP = true;
    p.PHPUrl = url;
    p.PHPSecret = qEnvironmentVariable("TESSALY_TEST_HTTP_SECRET");
    ASSERT_TRUE(connector.Connect(p)) << errors.texts().join("\n").toStdString();
    EXPECT_TRUE(connector.HttpOpen());
    EXPECT_EQ(value(session, "SELECT 1"), "1");
    // The session runs through the tunnel, so it is closed first and the tunnel after it.
    session.Close();
    connector.CloseTunnels();
    EXPECT_FALSE(connector.HttpOpen());

    p.PHPSecret += "-wrong";
    EXPECT_FALSE(connector.Connect(p));
    EXPECT_FALSE(connector.HttpOpen());
    // The failed connect leaves no local tunnel address on the session, so a later direct connect
    // cannot be led to it.
    EXPECT_TRUE(session.LocalEndpointHost().isEmpty());
    // The list was not cleared in this test, so a single entry also shows that the successful
    // connect reported nothing.
    ASSERT_EQ(errors.texts().size(), 1);
    EXPECT_TRUE(errors.texts().first().startsWith("HTTP tunnel")) << errors.texts().first().toStdString();
}
