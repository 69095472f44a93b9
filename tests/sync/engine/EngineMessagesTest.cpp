// What the structure engine reports with EngineShowMessage reaches the program's error dialog,
// also from a worker thread.
#include "app/ExceptionDialog.h"
#include "session/ErrorReport.h"
#include "sync/engine/EngineTypes.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <gtest/gtest.h>

TEST(EngineMessages, ReachTheErrorManager)
{
    TExceptionDialog::InstallAsErrorPresenter();
    ErrorReportCapture shown; // stands in for the dialog, behind the installed handler
    EngineShowMessage(QStringLiteral("fParser <> nil"));
    std::unique_ptr<QThread> worker(QThread::create([] { EngineShowMessage(QStringLiteral("from a worker")); }));
    worker->start();
    worker->wait();
    QElapsedTimer t;
    t.start();
    while (shown.texts().size() < 2 && t.elapsed() < 5000)
        QCoreApplication::processEvents();
    EXPECT_EQ(shown.texts(), (QStringList{QStringLiteral("fParser <> nil"), QStringLiteral("from a worker")}));
    SetEngineShowMessageHandler({});
}
