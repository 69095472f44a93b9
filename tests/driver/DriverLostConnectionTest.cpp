// The lost-connection policy: the session's connection is killed from a second client.
#include "DriverTestSupport.h"
#include "TestEnv.h"
#include "driver/MyConnection.h"
#include "driver/MyQuery.h"

#include <gtest/gtest.h>

#include <thread>

using drivertest::killConnection;
using drivertest::newConnection;

namespace {

// Fixture whose session counts its own events. A test picks the policy by setting answer before
// the kill; the OnConnectionLost handler records the cause and hands answer back through its mode
// argument. The kill itself comes from another client, so the session learns of the loss when it
// next uses its connection.
class DriverLostConnection : public drivertest::ScratchSuite<DriverLostConnection> {
public:
    static constexpr const char* kScratchPrefix = "drvlost";

protected:
    void SetUp() override
    {
        TESSALY_REQUIRE_MARIADB();
        conn = newConnection(s_db->name());
        conn->AfterConnect = [this](TMyConnection&) { ++afterConnect; };
        conn->BeforeDisconnect = [this](TMyConnection&) { ++beforeDisconnect; };
        conn->AfterDisconnect = [this](TMyConnection&) { ++afterDisconnect; };
        conn->OnConnectionLost = [this](TMyConnection&, TConnLostCause cause, TRetryMode& mode) {
            ++lost;
            lastCause = cause;
            mode = answer;
        };
        conn->Open();
        // Open has fired AfterConnect once; from here on the counter holds reconnections alone.
        afterConnect = 0;
    }
    // Counts through a helper given the database name, not through conn, so checking a table
    // neither uses nor revives the session under test.
    int count(const QString& table)
    {
        return drivertest::scalar(db(), QStringLiteral("SELECT COUNT(*) FROM ") + table).toInt();
    }

    std::unique_ptr<TMyConnection> conn;
    TRetryMode answer = rmReconnectExecute;
    TConnLostCause lastCause = clUnknown;
    int lost = 0;
    int afterConnect = 0;
    int beforeDisconnect = 0;
    int afterDisconnect = 0;
};

} // namespace

TEST_F(DriverLostConnection, ReadIsRepeatedSilentlyAfterAReconnect)
{
    // The second round shows that a session made by a reconnection is itself recovered when lost.
    for (int round = 0; round < 2; ++round) {
        const quint64 before = conn->ThreadId();
        killConnection(before);
        TMyQuery q(conn.get());
        q.SetSQL(QStringLiteral("SELECT 41 + 1 AS answer"));
        q.Open();
        EXPECT_EQ(q.Fields()[0].AsInteger(), 42);
        // A new server thread id proves that the answer came over a new connection.
        EXPECT_NE(conn->ThreadId(), before);
        EXPECT_EQ(lost, round + 1);
        EXPECT_EQ(lastCause, clExecute);
    }
    EXPECT_EQ(afterConnect, 2);  // the handler is told of each reconnection
    // A recovered loss is not a disconnect to the outside, so neither disconnect event may fire.
    EXPECT_EQ(beforeDisconnect, 0);
    EXPECT_EQ(afterDisconnect, 0);
    EXPECT_EQ(conn->Database(), db());  // the current database is restored
}

TEST_F(DriverLostConnection, WriteFoundLostBeforeSendingRunsExactlyOnce)
{
    conn->ExecSQL(QStringLiteral("CREATE TABLE w1 (n INT)"));
    killConnection(conn->ThreadId());
    // The idle session is seen to be gone before the INSERT leaves: it is sent once, after the
    // reconnection.
    EXPECT_EQ(conn->ExecSQL(QStringLiteral("INSERT INTO w1 VALUES (1)")), 1u);
    // Neither lost nor doubled: the row count shows what the return value alone cannot.
    EXPECT_EQ(count(QStringLiteral("w1")), 1);
    EXPECT_EQ(lost, 1);
    EXPECT_TRUE(conn->Connected());
    EXPECT_EQ(beforeDisconnect, 0);
}

TEST_F(DriverLostConnection, WriteLostWhileRunningIsNotRepeated)
{
    // MyISAM has no rollback, so a killed INSERT may leave its row behind; hence the check for at
    // most 1 below.
    conn->ExecSQL(QStringLiteral("CREATE TABLE w2 (n INT) ENGINE=MyISAM"));
    const quint64 id = conn->ThreadId();
    std::thread killer([id]() {
        // 400 ms falls inside the two-second SLEEP, so the statement has been sent and is still
        // running when the connection dies.
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        killConnection(id);
    });
    // A flag instead of FAIL(), which would return at once and destroy a thread not yet joined,
    // ending the program.
    bool raised = false;
    try {
        conn->ExecSQL(QStringLiteral("INSERT INTO w2 SELECT SLEEP(2)"));
    } catch (const EMyError& e) {
        raised = true;
        EXPECT_TRUE(e.IsConnectionLost()) << e.ErrorCode() << " " << e.what();
        // The row may be there: the message must not let the user think it is not.
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QLatin1String("may have been made"))) << e.what();
    }
    killer.join();
    EXPECT_TRUE(raised);
    EXPECT_LE(count(QStringLiteral("w2")), 1);
    EXPECT_EQ(lost, 1);
    // The session was re-established for the next statement.
    EXPECT_TRUE(conn->Connected());
    EXPECT_NE(conn->ThreadId(), id);
    EXPECT_EQ(conn->ExecSQL(QStringLiteral("DO 1")), 0u);
}

TEST_F(DriverLostConnection, LossInsideATransactionIsRaised)
{
    // InnoDB, so that the server undoes the open transaction when its connection goes.
    conn->ExecSQL(QStringLiteral("CREATE TABLE tx (n INT) ENGINE=InnoDB"));
    conn->StartTransaction();
    conn->ExecSQL(QStringLiteral("INSERT INTO tx VALUES (1)"));
    EXPECT_TRUE(conn->InTransaction());
    killConnection(conn->ThreadId());
    // Even a read is not repeated: the transaction it belonged to is gone, and the error says so.
    try {
        conn->ExecSQL(QStringLiteral("SELECT * FROM tx"));
        ADD_FAILURE() << "no error";
    } catch (const EMyError& e) {
        EXPECT_TRUE(e.TransactionLost());
        EXPECT_TRUE(e.Message().contains(QLatin1String("rolled the transaction back"))) << e.Message().toStdString();
    }
    EXPECT_EQ(lost, 1);
    EXPECT_TRUE(conn->Connected());
    EXPECT_FALSE(conn->InTransaction());
    EXPECT_EQ(count(QStringLiteral("tx")), 0);

    // A transaction begun as text counts the same.
    conn->ExecSQL(QStringLiteral("BEGIN"));
    conn->ExecSQL(QStringLiteral("INSERT INTO tx VALUES (2)"));
    EXPECT_TRUE(conn->InTransaction());
    killConnection(conn->ThreadId());
    // A COMMIT repeated on a new session would succeed with nothing to commit and hide the loss,
    // so it has to raise.
    EXPECT_THROW(conn->ExecSQL(QStringLiteral("COMMIT")), EMyError);
    EXPECT_EQ(count(QStringLiteral("tx")), 0);

    // Outside a transaction a loss is no transaction loss.
    conn->ExecSQL(QStringLiteral("SET @x = 1"));
    killConnection(conn->ThreadId());
    // Success is accepted here as well: a write found lost before it is sent may run after the
    // reconnection. Just the flag of an error, if one comes, is checked.
    try {
        conn->ExecSQL(QStringLiteral("INSERT INTO tx VALUES (3)"));
    } catch (const EMyError& e) {
        EXPECT_FALSE(e.TransactionLost());
    }
}

TEST_F(DriverLostConnection, RaiseClosesTheConnectionWithItsEvents)
{
    answer = rmRaise;
    int errors = 0;
    // Leaves fail untouched, so the caller gets an EMyError and not the silent abort.
    conn->OnError = [&](TMyConnection&, const EMyError& e, bool& fail) {
        ++errors;
        EXPECT_TRUE(e.IsConnectionLost());
    };
    killConnection(conn->ThreadId());
    EXPECT_THROW(conn->ExecSQL(QStringLiteral("SELECT 1")), EMyError);
    EXPECT_EQ(errors, 1);
    EXPECT_FALSE(conn->Connected());
    EXPECT_EQ(beforeDisconnect, 1);
    EXPECT_EQ(afterDisconnect, 1);
}

TEST_F(DriverLostConnection, FailedReconnectClosesAndRaisesTheConnectError)
{
    // The open connection is unaffected; the new password first counts when the driver reconnects,
    // and the server then refuses it with 1045.
    conn->SetPassword(QStringLiteral("no-longer-valid"));
    killConnection(conn->ThreadId());
    try {
        conn->ExecSQL(QStringLiteral("SELECT 1"));
        FAIL() << "no error";
    } catch (const EMyError& e) {
        EXPECT_EQ(e.ErrorCode(), 1045);
    }
    EXPECT_FALSE(conn->Connected());
    EXPECT_EQ(beforeDisconnect, 1);
    EXPECT_EQ(afterDisconnect, 1);
    // The connect never succeeded, so the handler for it must not have run.
    EXPECT_EQ(afterConnect, 0);
}

TEST_F(DriverLostConnection, ReconnectWithoutExecuteRaisesButLeavesTheSessionOpen)
{
    // The middle policy: reconnect, but leave it to the caller to send the statement again.
    answer = rmReconnect;
    killConnection(conn->ThreadId());
    EXPECT_THROW(conn->ExecSQL(QStringLiteral("SELECT 1")), EMyError);
    EXPECT_TRUE(conn->Connected());
    EXPECT_EQ(afterConnect, 1);
    // For a SELECT the return value is the number of rows.
    EXPECT_EQ(conn->ExecSQL(QStringLiteral("SELECT 1")), 1u);
}
