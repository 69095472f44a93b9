// The query builder from the main window: Tools > "Query builder" opens an empty builder on the
// session's database; the SQL editor's "Send to query builder" opens one with its selection or
// its whole text.
#include "app/Formppal.h"
#include "driver/MyConnection.h"
#include "editor/FormAQB.h"
#include "editor/FormSQLEditor.h"
#include "editor/FrameecSQL.h"
#include "platform/AppPaths.h"
#include "querybuilder/QueryBuilder.h"
#include "QtTestSupport.h"
#include "ServerTestSupport.h"

#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using testsupport::waitUntil;

// Drives a real main window against a scratch database on the MariaDB test server and checks both
// ways into the query builder. SetUp creates the database and its `items` table through the
// separate `admin` connection, then connects a new window to it. The test triggers the actions and
// picks up the result from the active MDI child through activeBuilder(). TearDown destroys the
// window before it drops the database.
class QueryBuilderOpeners : public ::testing::Test {
protected:
    void SetUp() override
    {
        TESSALY_REQUIRE_MARIADB();
        // Set before the window is built, so what it reads or stores under the user directories
        // goes to the temporary folder.
        AppPaths::setUserDirs(dir.path(), dir.path());
        m = testenv::mariaDb();
        db = testenv::uniqueDatabaseName("qbopen");
        testsupport::openAs(admin, m);
        admin.ExecSQL("CREATE DATABASE `" + db + "`");
        admin.ExecSQL("CREATE TABLE `" + db + "`.items (id INT, name VARCHAR(10))");
        w = std::make_unique<Tformppal>();
        w->resize(1280, 800);
        w->show();
        ASSERT_TRUE(w->ConnectSession(m.host, m.port, m.user, m.password, db));
    }
    void TearDown() override
    {
        w.reset();
        // gtest calls TearDown even when SetUp ended early; without an admin connection no
        // database was created.
        if (admin.Connected())
            admin.ExecSQL("DROP DATABASE IF EXISTS `" + db + "`");
        AppPaths::setUserDirs(QString(), QString());
    }
    // Null both when no child window is active and when the active one holds another kind of
    // widget.
    Tfrmaq* activeBuilder() const
    {
        QMdiSubWindow* sub = w->mdiArea->activeSubWindow();
        return sub ? qobject_cast<Tfrmaq*>(sub->widget()) : nullptr;
    }

    QTemporaryDir dir;
    testenv::MariaDb m;
    QString db;
    TMyConnection admin;
    // A pointer, so that the window can be built after the user directories are set and destroyed
    // before they are reset.
    std::unique_ptr<Tformppal> w;
};

} // namespace

TEST_F(QueryBuilderOpeners, ToolsMenuAndSendToQueryBuilderOpenTheBuilder)
{
    QAction* open = w->Action("actQueryBuilder");
    ASSERT_TRUE(open && open->isEnabled());
    open->trigger();
    Tfrmaq* builder = activeBuilder();
    ASSERT_TRUE(builder);
    EXPECT_EQ(builder->windowTitle(), QStringLiteral("Advanced query builder"));
    // The list may still be empty right after the window opens, and first() below needs an entry.
    ASSERT_TRUE(waitUntil([&] { return !builder->acQueryBuilder->metadataObjects().isEmpty(); }));
    EXPECT_EQ(builder->acQueryBuilder->metadataObjects().first().name, QStringLiteral("items"));

    const QString sql = QStringLiteral("SELECT `items`.`name` FROM `items` WHERE `items`.`id` > 1");
    TformSQLEditor* editor = w->NewSQLEditor(QStringLiteral("SELECT 1;\n") + sql);
    ASSERT_TRUE(editor && editor->actSendToQB->isEnabled());
    // The selection only.
    editor->fraecSQL->SynecSQL->setSelection(1, 0, 1, int(sql.size()));
    editor->actSendToQB->trigger();
    Tfrmaq* sent = activeBuilder();
    ASSERT_TRUE(sent);
    // Sending opens a builder of its own and does not reuse the one from the Tools menu.
    ASSERT_NE(sent, builder);
    EXPECT_EQ(sent->fraSQL->SynecSQL->Text(), sql);
    EXPECT_EQ(sent->acQueryBuilder->query().sources.size(), 1u);
}
