// The synchronization wizards driven as a user would: a second server that does not answer
// keeps the window responsive while the wizard waits for it.
#include "SchemaCompareTestSupport.h"
#include "TestEnv.h"
#include "driver/MyConnection.h"
#include "session/ErrorReport.h"
#include "sync/wizards/FormSynchronization.h"

#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTcpServer>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

TEST(WizardQaGui, ASecondServerThatDoesNotAnswerLeavesTheWindowResponsive)
{
    TESSALY_REQUIRE_MARIADB();
    drivertest::ScratchDatabase scratch(QStringLiteral("wqg"));
    auto session = drivertest::newConnection();
    session->Open();
    // A port that takes the connection and never greets: the client waits for it.
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    TformSchemaCompare w;
    QStringList messages;
    w.Inform = [&messages](const QString& t) { messages << t; };
    w.SetDSession(session.get());
    w.show();
    w.radiOnlineOnline->setChecked(true);
    w.NextClick();
    ASSERT_EQ(w.CurrentPage(), 1);
    w.edUsername->setText(QStringLiteral("nobody"));
    w.edPassword->setText(QStringLiteral("pw"));
    w.edServer->setText(QStringLiteral("127.0.0.1"));
    w.edPort->setText(QString::number(silent.serverPort()));
    ErrorReportCapture reports;
    bool ticked = false;
    QTimer::singleShot(300, [&] { ticked = true; silent.close(); });
    QElapsedTimer clock;
    clock.start();
    w.NextClick();
    EXPECT_LT(clock.elapsed(), 250) << "Next waited for the server on the window's thread";
    EXPECT_TRUE(w.Busy());
    EXPECT_FALSE(w.btnNext->isEnabled());
    EXPECT_EQ(w.CurrentPage(), 1);
    w.NextClick();  // a second click while it waits starts nothing
    ASSERT_TRUE(schematest::waitIdle(w));
    EXPECT_TRUE(ticked);
    EXPECT_EQ(w.CurrentPage(), 1);
    ASSERT_EQ(reports.texts().size(), 1) << reports.texts().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(reports.texts()[0].contains(QString::number(silent.serverPort()))) << reports.texts()[0].toStdString();
    EXPECT_TRUE(w.btnNext->isEnabled());

    // Cancel while a server is tried gives the page back at once; the window stays open.
    QTcpServer silent2;
    ASSERT_TRUE(silent2.listen(QHostAddress::LocalHost));
    w.edPort->setText(QString::number(silent2.serverPort()));
    w.NextClick();
    ASSERT_TRUE(w.Busy());
    clock.restart();
    w.btnCancel->click();
    EXPECT_LT(clock.elapsed(), 250);
    EXPECT_FALSE(w.Busy());
    EXPECT_TRUE(w.isVisible());
    EXPECT_TRUE(w.btnNext->isEnabled());
    EXPECT_EQ(w.CurrentPage(), 1);
    silent2.close();  // the trial given up on ends by itself; nothing is reported for it
    QTest::qWait(300);
    EXPECT_EQ(reports.texts().size(), 1);

    // A server that answers: the lists are filled and the wizard moves on.
    const testenv::MariaDb env = testenv::mariaDb();
    w.edUsername->setText(env.user);
    w.edPassword->setText(env.password);
    w.edServer->setText(env.host);
    w.edPort->setText(QString::number(env.port));
    w.NextClick();
    ASSERT_TRUE(schematest::waitIdle(w));
    ASSERT_EQ(w.CurrentPage(), 2) << reports.texts().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(w.coboServerTarget->currentText().startsWith(QStringLiteral("Server Connection2:")));
    EXPECT_NE(w.coboDatabaseTarget->findText(scratch.name()), -1);
    EXPECT_EQ(w.coboDatabaseTarget->findText(QStringLiteral("mysql")), -1);
}

TEST(WizardQaGui, TheDataWizardWaitsForASecondServerWithoutFreezing)
{
    TESSALY_REQUIRE_MARIADB();
    drivertest::ScratchDatabase scratch(QStringLiteral("wqg"));
    auto session = drivertest::newConnection();
    session->Open();
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    TformSynchronization wizard;
    wizard.SetDSession(session.get());
    wizard.show();
    wizard.edUsername->setText(QStringLiteral("nobody"));
    wizard.edServer->setText(QStringLiteral("127.0.0.1"));
    wizard.edPort->setText(QString::number(silent.serverPort()));
    ErrorReportCapture reports;
    QTimer::singleShot(300, [&] { silent.close(); });
    QElapsedTimer clock;
    clock.start();
    wizard.next();
    EXPECT_LT(clock.elapsed(), 250) << "Next waited for the server on the window's thread";
    EXPECT_TRUE(wizard.Busy());
    wizard.next();  // a second click while it waits starts nothing
    ASSERT_TRUE(QTest::qWaitFor([&] { return !wizard.Busy(); }, 30000));
    EXPECT_EQ(wizard.currentId(), 0);
    ASSERT_EQ(reports.texts().size(), 1) << reports.texts().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(reports.texts()[0].contains(QString::number(silent.serverPort()))) << reports.texts()[0].toStdString();

    // Cancel while a server is tried gives the page back at once; the window stays open.
    QTcpServer silent2;
    ASSERT_TRUE(silent2.listen(QHostAddress::LocalHost));
    wizard.edPort->setText(QString::number(silent2.serverPort()));
    wizard.next();
    ASSERT_TRUE(wizard.Busy());
    clock.restart();
    wizard.reject();
    EXPECT_LT(clock.elapsed(), 250);
    EXPECT_FALSE(wizard.Busy());
    EXPECT_TRUE(wizard.isVisible());
    EXPECT_EQ(wizard.currentId(), 0);
    silent2.close();  // the trial given up on ends by itself; nothing is reported for it
    QTest::qWait(300);
    EXPECT_EQ(reports.texts().size(), 1);

    // A server that answers (an empty password is allowed: here the account needs one).
    const testenv::MariaDb env = testenv::mariaDb();
    wizard.edUsername->setText(env.user);
    wizard.edPassword->setText(env.password);
    wizard.edServer->setText(env.host);
    wizard.edPort->setText(QString::number(env.port));
    wizard.next();
    ASSERT_TRUE(QTest::qWaitFor([&] { return wizard.currentId() == 1; }, 30000)) << reports.texts().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(wizard.coboServerTarget->currentText().startsWith(QStringLiteral("Server Connection2:")));
    EXPECT_NE(wizard.coboDatabaseTarget->findText(scratch.name()), -1);
}
