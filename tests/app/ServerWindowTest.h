#pragma once
// A main window for the server suites: an admin session on the test server, the window shown at
// 1280x800 with its object dialogs handed to the test, and the navigator walked as a user does
// (a node expanded and its children waited for, a node found by its path of texts, a folder
// waited on until it lists a name, an action run on a selected node).
#include "app/Formppal.h"
#include "app/Navigator.h"
#include "app/NavigatorModel.h"
#include "driver/MyConnection.h"
#include "session/ErrorReport.h"
#include "QtTestSupport.h"
#include "ServerTestSupport.h"

#include <QAction>
#include <QDialog>
#include <QTreeView>
#include <functional>
#include <gtest/gtest.h>

class ServerWindowTest : public ::testing::Test {
protected:
    /// Opens the admin session on the test server (call after TESSALY_REQUIRE_MARIADB).
    void openAdmin()
    {
        m = testenv::mariaDb();
        testsupport::openAs(admin, m);
    }
    /// Shows the window; modal object dialogs go to `onDialog` instead of running.
    void showWindow()
    {
        w.resize(1280, 800);
        w.show();
        w.RunObjectDialog = [this](QDialog& dialog) {
            if (onDialog)
                onDialog(dialog);
        };
    }
    /// Connects the window's session to `database` as the test account.
    bool connectWindow(const QString& database)
    {
        return w.ConnectSession(m.host, m.port, m.user, m.password, database);
    }

    TNavigatorModel* model() { return w.Navigator->Model(); }
    /// Expands a node and waits for its children.
    QModelIndex open(const QModelIndex& at)
    {
        w.trvObjects->expand(at);
        EXPECT_TRUE(testsupport::waitUntil([&] {
            return !model()->IsLazy(at) || at.data(NavRole::Loaded).toInt() == TNavigatorModel::Loaded;
        })) << at.data().toString().toStdString();
        return at;
    }
    /// The node at a path of texts below the root, each level loaded (an empty path: the root).
    QModelIndex node(const QStringList& path)
    {
        QModelIndex at = open(model()->RootIndex());
        for (const QString& text : path) {
            at = testsupport::child(at, text);
            if (!at.isValid())
                return at;
            open(at);
        }
        return at;
    }
    /// Waits until the folder at `path` lists (or no longer lists) `name`.
    bool listed(const QStringList& path, const QString& name, bool wanted = true)
    {
        return testsupport::waitUntil([&] { return testsupport::child(node(path), name).isValid() == wanted; });
    }
    /// Runs an action of the main window; it must be enabled.
    void run(const char* action)
    {
        QAction* a = w.Action(QString::fromLatin1(action));
        ASSERT_TRUE(a && a->isEnabled()) << action;
        a->trigger();
    }
    /// Selects a node and runs an action on it.
    void run(const QModelIndex& at, const char* action)
    {
        ASSERT_TRUE(at.isValid()) << action;
        w.trvObjects->setCurrentIndex(at);
        run(action);
    }

    testenv::MariaDb m;
    TMyConnection admin;
    ErrorReportCapture errors;
    Tformppal w;
    std::function<void(QDialog&)> onDialog;
};
