// The output pane fed by the session's SQL monitor.
#include "app/Formppal.h"
#include "driver/MyConnection.h"
#include "session/ErrorReport.h"
#include "TestEnv.h"

#include <QAction>
#include <QApplication>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QToolButton>
#include <QFile>
#include <gtest/gtest.h>

// Follows statements from the session into the output pane. The pane is opened after connecting
// and starts empty; three statements are then run, and their order, time stamps and password
// masking are read from its text. Saving and clearing go through the pane's own buttons, and the
// same action that opened the pane closes it again. Events are processed before the text is read.
TEST(OutputPane, StatementsNewestFirstPasswordsMaskedAndSaved)
{
    TESSALY_REQUIRE_MARIADB();
    const testenv::MariaDb m = testenv::mariaDb();
    ErrorReportCapture errors;
    Tformppal w;
    w.resize(900, 600);
    w.show();
    ASSERT_TRUE(w.ConnectSession(m.host, m.port, m.user, m.password, QString()));
    w.Action("actOutPut")->trigger();
    QApplication::processEvents();
    ASSERT_TRUE(w.paneOut->isVisible());
    EXPECT_TRUE(w.fraOutPut->toPlainText().isEmpty());

    w.MydacSession->ExecSQL("SELECT 1 AS first_statement");
    // The statement carries a password literal, which must not reach the pane in clear.
    w.MydacSession->ExecSQL("SET @pw = PASSWORD('sekrit-value')");
    w.MydacSession->ExecSQL("SELECT 2 AS second_statement");
    QApplication::processEvents();
    const QString text = w.fraOutPut->toPlainText();
    static const QRegularExpression entry(QStringLiteral("^\\[SQL \\d\\d:\\d\\d:\\d\\d \\] "));
    const QStringList lines = text.split('\n', Qt::SkipEmptyParts);
    ASSERT_GE(lines.size(), 3);
    EXPECT_TRUE(entry.match(lines[0]).hasMatch()) << lines[0].toStdString();
    // The statement run last is on the first line.
    EXPECT_TRUE(lines[0].endsWith("SELECT 2 AS second_statement"));
    EXPECT_LT(text.indexOf("second_statement"), text.indexOf("first_statement"));
    EXPECT_FALSE(text.contains("sekrit-value"));

    // Save Out Put writes the pane's text.
    QTemporaryDir dir;
    const QString file = dir.filePath("out.txt");
    // Stands in for the file dialog, so the click saves without waiting for a user.
    w.AskFileName = [&](const QString&, const QString&, const QString&, bool) { return file; };
    w.spbuSave->click();
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(f.readAll()), text);
    w.spbuClear->click();
    EXPECT_TRUE(w.fraOutPut->toPlainText().isEmpty());

    // Closed, the pane records nothing.
    w.Action("actOutPut")->trigger();
    // The pane was cleared just before, so any trace of this statement would come from recording
    // while closed.
    w.MydacSession->ExecSQL("SELECT 3 AS third_statement");
    QApplication::processEvents();
    EXPECT_FALSE(w.fraOutPut->toPlainText().contains("third_statement"));
    EXPECT_TRUE(errors.texts().isEmpty()) << errors.texts().join('\n').toStdString();
}
