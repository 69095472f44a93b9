// The main window's server tools: one session monitor at a time, the parameter monitor and the
// database sizes as MDI windows, and the table status and maintenance dialog on the database
// selected in the navigator rather than the session's own.
#include "app/Formppal.h"
#include "app/Navigator.h"
#include "app/NavigatorModel.h"
#include "driver/MyConnection.h"
#include "monitors/FormDataBaseSizes.h"
#include "monitors/FormOptimizingTables.h"
#include "monitors/FormParametersMonitor.h"
#include "monitors/FormSessions.h"
#include "monitors/FormTableStatus.h"
#include "session/ErrorReport.h"
#include "QtTestSupport.h"
#include "ServerTestSupport.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTimer>
#include <QTreeView>
#include <gtest/gtest.h>

namespace {

template <class T>
QList<T*> windows(const Tformppal& w)
{
    QList<T*> found;
    for (QMdiSubWindow* sub : w.mdiArea->subWindowList())
        if (auto* t = qobject_cast<T*>(sub->widget()))
            found.append(t);
    return found;
}

} // namespace

TEST(MonitorOpeners, ToolsOpenOnTheSessionAndTheSelectedDatabase)
{
    TESSALY_REQUIRE_MARIADB();
    const testenv::MariaDb m = testenv::mariaDb();
    drivertest::ScratchDatabase db(QStringLiteral("mop"));
    {
        auto c = drivertest::newConnection(db.name());
        c->Open();
        c->ExecSQL(QStringLiteral("CREATE TABLE t (i INT)"));
    }
    ErrorReportCapture errors;
    Tformppal w;
    w.resize(1200, 760);
    w.show();
    ASSERT_TRUE(w.ConnectSession(m.host, m.port, m.user, m.password, QStringLiteral("mysql")));

    // One session monitor: the second command brings it to the front.
    w.Action(QStringLiteral("actSession"))->trigger();
    w.Action(QStringLiteral("actSession"))->trigger();
    ASSERT_EQ(windows<TfrmSessions>(w).size(), 1);
    EXPECT_TRUE(w.mdiArea->activeSubWindow()->isMaximized());
    EXPECT_EQ(w.mdiArea->activeSubWindow()->windowTitle(), QStringLiteral("Session Monitor"));

    w.Action(QStringLiteral("actStatus"))->trigger();
    ASSERT_EQ(windows<TformParametersMonitor>(w).size(), 1);
    w.Action(QStringLiteral("actDbStataus"))->trigger();
    ASSERT_EQ(windows<TformDataBaseSizes>(w).size(), 1);
    EXPECT_EQ(w.mdiArea->activeSubWindow()->windowTitle(), QStringLiteral("Database status"));

    // The scratch database selected in the navigator, while the session stays on "mysql".
    TNavigatorModel* model = w.Navigator->Model();
    QModelIndex node;
    ASSERT_TRUE(testsupport::waitUntil([&] {
        node = testsupport::child(model->RootIndex(), db.name());
        return node.isValid();
    }));
    w.trvObjects->setCurrentIndex(node);
    w.Action(QStringLiteral("actTableStatus"))->trigger();
    ASSERT_EQ(windows<TformTableStatus>(w).size(), 1);
    TformTableStatus* status = windows<TformTableStatus>(w).first();
    EXPECT_EQ(status->DDbname(), db.name());
    EXPECT_EQ(w.mdiArea->activeSubWindow()->windowTitle(), QStringLiteral("Table status from ") + db.name());
    ASSERT_TRUE(testsupport::waitUntil([&] { return !status->Loading(); }));

    QString chosen;
    std::function<void()> poll;
    poll = [&] {
        if (auto* d = qobject_cast<TfrmOptimizingTables*>(QApplication::activeModalWidget())) {
            chosen = d->cobodb->currentText();
            d->reject();
            return;
        }
        QTimer::singleShot(20, poll);
    };
    QTimer::singleShot(0, poll);
    w.Action(QStringLiteral("actOptimizingTable"))->trigger();
    EXPECT_EQ(chosen, db.name());
    EXPECT_EQ(w.MydacSession->Database(), QStringLiteral("mysql"));
    w.DisconnectSession();
}
