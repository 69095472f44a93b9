// The session's caption, version gates, release number, retry policy, server text and error report, without a server.
#include "session/ConnectionRetryPolicy.h"
#include "session/ErrorReport.h"
#include "session/MainCaption.h"
#include "session/ServerInfoText.h"
#include "session/ServerRelease.h"
#include "session/VersionGates.h"

#include <gtest/gtest.h>

TEST(MainCaption, ThreeStates)
{
    // Spelled without stray blanks.
    const QString title = MainCaption::MainTitle();
    EXPECT_EQ(title, "Tessaly for MySQL Community");
    EXPECT_EQ(MainCaption::Initial(), title + " 6.0");
    EXPECT_EQ(MainCaption::Connected("t", "", "127.0.0.1"), title + " 6.0 [t:@127.0.0.1]");
    EXPECT_EQ(MainCaption::Connected("u", "shop", "db1"), title + " 6.0 [u:shop@db1]");
    // After a disconnect the caption is the bare title, without the version that the initial
    // caption carries.
    EXPECT_EQ(MainCaption::Disconnected(), title);
}

// The numbers are major * 10000 + minor * 100 + patch. The table has entries on both sides of each
// gate: routines are hidden on 4.1 but not on 5.0, and events on 5.0.95 but not on 5.1.30.
TEST(VersionGates, TableOfServers)
{
    struct Case { unsigned long number; QStringList hidden; bool procBuilder; };
    // The expected list comes from the code under test, so the table checks only when it is
    // hidden. The two checks after the loop guard its content.
    const QStringList routines = VersionGates::RoutineActions();
    const QStringList events{"actNewEvent"};
    const Case cases[] = {
        {40122, routines + events, false}, // 4.1.22
        {50095, events, true},             // 5.0.95
        {50130, {}, true},                 // 5.1.30
        {80036, {}, true},                 // 8.0.36
        {101106, {}, true},                // 10.11.6 (MariaDB)
        {110402, {}, true},                // 11.4.2
    };
    for (const Case& c : cases) {
        const ServerRelease r = ServerRelease::fromNumber(c.number);
        EXPECT_EQ(VersionGates::HiddenActions(r.major, r.text()), c.hidden) << c.number;
        EXPECT_EQ(VersionGates::ShowsProcBuilder(r.major), c.procBuilder) << c.number;
    }
    EXPECT_EQ(routines.size(), 7);
    EXPECT_TRUE(routines.contains("actReportTriggers"));
}

TEST(ServerRelease, FromTheLibraryNumber)
{
    // 101106 / 10000 gives 10, the remaining 1106 / 100 gives 11, and 6 is left as the patch.
    const ServerRelease n = ServerRelease::fromNumber(101106);
    EXPECT_EQ(n.major, 10);
    EXPECT_EQ(n.minor, 11);
    EXPECT_EQ(n.patch, 6);
    EXPECT_EQ(n.text(), "10.11.6");
}

TEST(ConnectionRetryPolicy, TenSilentThenAsk)
{
    ConnectionRetryPolicy policy;
    int asked = 0;
    bool answerRetry = true;
    // answerRetry is captured by reference, so the change further down turns the same callback
    // from Retry into Abort.
    const auto ask = [&](const QString& q) {
        EXPECT_EQ(q, "Error trying to reestablish lost connection?");
        ++asked;
        return answerRetry;
    };
    // Each round is one loss and one reconnect. The loss raises the flag, and the acknowledgement
    // returns true once and lowers it, while the counter keeps growing to 10.
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(policy.OnConnectionLost(ask), ConnectionRetryPolicy::Decision::ReconnectExecute);
        EXPECT_TRUE(policy.LostCError());
        EXPECT_TRUE(policy.AcknowledgeReconnect()); // the reconnect's after-connect is only acknowledged
        EXPECT_FALSE(policy.LostCError());
    }
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(policy.RetryConn(), 10);

    // The eleventh loss asks; Retry starts the count again.
    EXPECT_EQ(policy.OnConnectionLost(ask), ConnectionRetryPolicy::Decision::ReconnectExecute);
    EXPECT_EQ(asked, 1);
    // The counter goes back to 0, not 1: the attempt the user agreed to is not counted, and ten
    // more silent ones follow.
    EXPECT_EQ(policy.RetryConn(), 0);
    EXPECT_TRUE(policy.AcknowledgeReconnect());
    // These ten losses use up the new allowance without a question, so the next loss has to ask
    // again.
    for (int i = 0; i < 10; ++i)
        policy.OnConnectionLost(ask);
    EXPECT_EQ(asked, 1);

    // Abort raises and leaves no reconnection pending.
    answerRetry = false;
    EXPECT_EQ(policy.OnConnectionLost(ask), ConnectionRetryPolicy::Decision::Raise);
    EXPECT_EQ(asked, 2);
    EXPECT_FALSE(policy.LostCError());
    EXPECT_FALSE(policy.AcknowledgeReconnect());
}

TEST(ConnectionRetryPolicy, FailedSilentReconnectClearsTheFlag)
{
    ConnectionRetryPolicy policy;
    // An empty callback is enough, because the first loss is handled without asking.
    policy.OnConnectionLost({});
    EXPECT_TRUE(policy.LostCError());
    policy.ReconnectFailed();
    // The user's next real connect is processed in full.
    EXPECT_FALSE(policy.AcknowledgeReconnect());
}

TEST(ServerInfoText, ExactLayout)
{
    // The layout is compared character by character, including the "\n\r" at the end. The support
    // message puts its OS line directly behind that ending.
    EXPECT_EQ(ServerInfoText::Build("10.11.6-MariaDB", "3.3.8", "utf8mb4"),
              "MySQL Server   10.11.6-MariaDB\nMySQL Client   3.3.8\nCharset        utf8mb4\n\r");
    EXPECT_EQ(ServerInfoText::SupportMessage("s", "c", "x", "Debian GNU/Linux 12"),
              "MySQL Server   s\nMySQL Client   c\nCharset        x\n\rOS Version     Debian GNU/Linux 12");
    EXPECT_EQ(ServerInfoText::SupportSubject(), "Tessaly for MySQL 6.0.2.0 - Bugs and Suggestions");
}

TEST(ErrorReport, PresenterCaptureAndLongTexts)
{
    {
        // The inner scope ends the capture before the display checks, which call a plain text
        // function and need no presenter.
        ErrorReportCapture capture;
        ShowErrorReport("1064\nsyntax", "note");
        ASSERT_EQ(capture.texts().size(), 1);
        EXPECT_EQ(capture.texts().first(), "1064\nsyntax");
        EXPECT_EQ(capture.notes().first(), "note");
    }
    const QString k1 = QString(1000, 'x');
    EXPECT_EQ(ErrorReportDisplayText(k1), k1);
    // A long text keeps its start, where the cause stands.
    const QString longText = "CAUSE " + QString(1500, 'x') + "END";
    // 6 + 1500 + 3 = 1509 characters still come through whole. The limit therefore lies somewhere
    // between this length and the 200006 characters of the next text.
    EXPECT_EQ(ErrorReportDisplayText(longText), longText);
    const QString huge = "CAUSE " + QString(200000, 'x');
    EXPECT_TRUE(ErrorReportDisplayText(huge).startsWith("CAUSE "));
    // Together with the check above: the text is cut, and the cut falls after its beginning.
    EXPECT_LT(ErrorReportDisplayText(huge).size(), huge.size());
}
