// The account commands of the main window: "Edit" on an account of the navigator opens the user
// manager on that very account, "Change password" the password dialog for it.
#include "app/Formppal.h"
#include "app/Navigator.h"
#include "app/NavigatorModel.h"
#include "driver/MyConnection.h"
#include "session/ErrorReport.h"
#include "users/FormSetPassword.h"
#include "users/FormUserManager.h"
#include "ServerTestSupport.h"
#include "QtTestSupport.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <gtest/gtest.h>
#include <functional>

namespace {

/// Runs `handle` on the modal dialog of type D once it shows, then triggers `action`.
template <class D>
void onModal(QAction* action, const std::function<void(D&)>& handle)
{
    bool done = false;
    std::function<void()> poll;
    // The lambda calls for itself again by name, so it has to live in a std::function that it
    // captures by reference.
    poll = [&] {
        if (auto* d = qobject_cast<D*>(QApplication::activeModalWidget())) {
            handle(*d);
            done = true;
            // The handler may already have closed the dialog, so only one still visible is
            // rejected. Closing it ends the modal loop and lets trigger() return.
            if (d->isVisible())
                d->reject();
            return;
        }
        QTimer::singleShot(20, poll);
    };
    // The first poll has to be queued before the action runs: trigger() does not return while the
    // dialog is modal, and the dialog's own event loop delivers the timer.
    QTimer::singleShot(0, poll);
    action->trigger();
    EXPECT_TRUE(done);
}

} // namespace

TEST(UserOpeners, EditAndPasswordOfTheSelectedAccount)
{
    TESSALY_REQUIRE_MARIADB();
    const testenv::MariaDb m = testenv::mariaDb();
    // Accounts belong to the whole server, so the process id keeps parallel test runs from
    // colliding.
    const QString user = QStringLiteral("opn%1").arg(QCoreApplication::applicationPid());
    TMyConnection admin;
    testsupport::openAs(admin, m);
    // Two accounts share the user name and differ in host only, so a lookup by name alone could
    // land on the wrong one.
    for (const char* host : {"%", "h2.example"})
        admin.ExecSQL("CREATE USER '" + user + "'@'" + host + "' IDENTIFIED BY 'old'");
    // Only the second account gets this privilege, which makes the two distinguishable in the user
    // manager.
    admin.ExecSQL("GRANT PROCESS ON *.* TO '" + user + "'@'h2.example'");
    ErrorReportCapture errors;
    {
        // The inner scope destroys the main window before the passwords are read back and the
        // accounts dropped.
        Tformppal w;
        w.show();
        ASSERT_TRUE(w.ConnectSession(m.host, m.port, m.user, m.password, QString()));
        TNavigatorModel* model = w.Navigator->Model();
        QModelIndex folder;
        // The navigator's rows may arrive after the connection is made, so the folder is searched
        // again until it turns up.
        ASSERT_TRUE(testsupport::waitUntil([&] {
            for (int i = 0; i < model->rowCount(model->RootIndex()); ++i)
                if (model->Kind(model->index(i, 0, model->RootIndex())) == TNavKind::UsersFolder)
                    folder = model->index(i, 0, model->RootIndex());
            return folder.isValid();
        }));
        w.trvObjects->expand(folder);
        QModelIndex node;
        ASSERT_TRUE(testsupport::waitUntil([&] {
            node = testsupport::child(folder, user + "@h2.example");
            return node.isValid();
        }));
        w.trvObjects->setCurrentIndex(node);

        onModal<TformUserManager>(w.Action("actEditSource"), [&](TformUserManager& d) {
            // The title carries the user name without the host, so the host box below is what
            // identifies the account.
            EXPECT_EQ(d.windowTitle(), "User Manager[" + user + "]");
            EXPECT_EQ(d.cxedUser->text(), user);
            EXPECT_TRUE(d.cxedUser->isReadOnly());
            EXPECT_EQ(d.cxedHost->text(), "h2.example");
            EXPECT_TRUE(d.Edited().global[8]); // Process: this account's, not user@%'s
        });
        onModal<TformSetPassword>(w.Action("actSetPasswd"), [&](TformSetPassword& d) {
            EXPECT_EQ(d.windowTitle(), "Change Database Password " + user);
            d.edPassword->setText("new1");
            d.edRePassword->setText("new1");
            EXPECT_TRUE(d.Apply());
        });
        EXPECT_TRUE(errors.texts().isEmpty()) << errors.texts().join('\n').toStdString();
    }
    // The server does the comparison, so each query yields "1" or "0". The '%' account must still
    // have 'old', which shows that the change was limited to the chosen host.
    const QString other = drivertest::scalar(QString(), "SELECT Password = PASSWORD('old') FROM mysql.user WHERE User = '" +
                                                            user + "' AND Host = '%'");
    const QString changed = drivertest::scalar(
        QString(), "SELECT Password = PASSWORD('new1') FROM mysql.user WHERE User = '" + user + "' AND Host = 'h2.example'");
    EXPECT_EQ(other, "1");
    EXPECT_EQ(changed, "1");
    // Nothing else here removes these accounts, and they would outlive the test on the server.
    for (const char* host : {"%", "h2.example"})
        admin.ExecSQL("DROP USER '" + user + "'@'" + host + "'");
}
