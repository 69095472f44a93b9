// The Reports menu on a connected main window: a report window with both pages, saved with the
// File menu's Save as the page shown.
#include "monitors/FormReport.h"
#include "app/Formppal.h"
#include "data/BlobViewerForm.h"
#include "data/FrameData.h"
#include "editor/FrameecSQL.h"
#include "session/ErrorReport.h"
#include "app/Navigator.h"
#include "app/NavigatorModel.h"
#include "app/NavigatorNodes.h"
#include "QtTestSupport.h"
#include "ServerTestSupport.h"

#include <QTreeView>

#include <QAction>
#include <QFile>
#include <QMdiArea>
#include <QTabWidget>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// Drives a whole main window against the test server: it connects, triggers a report action and
// inspects the TformReport that becomes the active document. One test saves both pages and
// compares the files with the report's own text; the other selects a table in the navigator and
// checks that the report is limited to it. In both, the tables are created before the window
// connects, and the error capture exists before the window so that the final check covers the
// whole run.
TEST(XmlReportGui, ReportMenuOpensAndSavesAReport)
{
    TESSALY_REQUIRE_MARIADB();
    const testenv::MariaDb m = testenv::mariaDb();
    drivertest::ScratchDatabase db(QStringLiteral("xmlrep_gui"));
    {
        auto c = drivertest::newConnection(db.name());
        c->Open();
        // The "<" in the comment must come out differently on each page: as an entity in the HTML,
        // unchanged inside CDATA in the XML.
        c->ExecSQL(QStringLiteral("CREATE TABLE items (id INT PRIMARY KEY) COMMENT 'x < y'"));
    }
    ErrorReportCapture errors;
    Tformppal w;
    w.resize(1280, 800);
    w.show();
    ASSERT_TRUE(w.ConnectSession(m.host, m.port, m.user, m.password, db.name()));
    QTemporaryDir dir;
    QString nextFile;
    QStringList filters;
    // Stands in for the file dialog. It captures nextFile by reference, so the test sets that
    // variable before each save, and it records the filter it was offered.
    w.AskFileName = [&](const QString& filter, const QString&, const QString&, bool) {
        filters << filter;
        return nextFile;
    };

    w.Action(QStringLiteral("actRepTablesStatictis"))->trigger();
    auto* report = qobject_cast<TformReport*>(w.ActiveDocument());
    ASSERT_NE(report, nullptr);
    EXPECT_EQ(report->pacoReport->tabText(0), QStringLiteral("HTML report"));
    EXPECT_EQ(report->pacoReport->tabText(1), QStringLiteral("XML report"));
    EXPECT_TRUE(report->HTML.contains(QStringLiteral("x &lt; y")));
    EXPECT_TRUE(report->WebBrowser->toPlainText().contains(QStringLiteral("Tables Report")));
    EXPECT_TRUE(report->XmlText().contains(QStringLiteral("\t\t<Comment>\n\t\t\t<![CDATA[x < y]]>\n\t\t</Comment>\n")));
    EXPECT_TRUE(report->SyntXML->isReadOnly());

    // The page shown decides what is written: the first save happens on the HTML page, the second
    // after switching to index 1.
    nextFile = dir.filePath(QStringLiteral("r.html"));
    w.Action(QStringLiteral("actSave"))->trigger();
    report->pacoReport->setCurrentIndex(1);
    nextFile = dir.filePath(QStringLiteral("r.xml"));
    w.Action(QStringLiteral("actSave"))->trigger();
    // Exact equality also proves that each save asked for a name once, in this order.
    EXPECT_EQ(filters, (QStringList{QStringLiteral("HTML files (*.html)|*.html"), QStringLiteral("XML files (*.xml)|*.xml")}));
    for (const auto& [name, text] : {std::pair{QStringLiteral("r.html"), report->HTML},
                                     std::pair{QStringLiteral("r.xml"), report->XmlText()}}) {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << name.toStdString();
        // The file is opened without text mode, so line ends are compared as they were written.
        EXPECT_EQ(QString::fromUtf8(f.readAll()), text) << name.toStdString();
    }
    EXPECT_TRUE(errors.texts().isEmpty());
}

TEST(XmlReportGui, TableInformationDescribesTheSelectedTableOfAnyDatabase)
{
    TESSALY_REQUIRE_MARIADB();
    const testenv::MariaDb m = testenv::mariaDb();
    drivertest::ScratchDatabase current(QStringLiteral("xmlrep_cur"));
    drivertest::ScratchDatabase other(QStringLiteral("xmlrep_oth"));
    {
        auto c = drivertest::newConnection(other.name());
        c->Open();
        c->ExecSQL(QStringLiteral("CREATE TABLE a_b (first_col INT, second_col INT)"));
        // In a LIKE pattern "_" matches any character, so a pattern a_b would also find axb. This
        // table's column shows up if the name is ever used that way.
        c->ExecSQL(QStringLiteral("CREATE TABLE axb (never_shown INT)"));
    }
    ErrorReportCapture errors;
    Tformppal w;
    w.resize(1280, 800);
    w.show();
    ASSERT_TRUE(w.ConnectSession(m.host, m.port, m.user, m.password, current.name()));
    TNavigatorModel* model = w.Navigator->Model();
    // Nodes are filled after the request, so the test waits for this role before it looks for
    // children.
    const auto loaded = [](const QModelIndex& at) { return at.data(NavRole::Loaded).toInt() == TNavigatorModel::Loaded; };
    ASSERT_TRUE(testsupport::waitUntil([&] { return loaded(model->RootIndex()); }));
    // The table is picked from a database other than the one the session is connected to, so an
    // unqualified query would look in the wrong place.
    const QModelIndex tables = testsupport::child(model->DatabaseIndex(other.name()), QStringLiteral("Tables"));
    w.Navigator->trvObjects->expand(tables);
    ASSERT_TRUE(testsupport::waitUntil([&] { return loaded(tables); }));
    // The current item is what tells the action which table to describe.
    w.Navigator->trvObjects->setCurrentIndex(testsupport::child(tables, QStringLiteral("a_b")));

    w.Action(QStringLiteral("actPrintTable"))->trigger();
    auto* report = qobject_cast<TformReport*>(w.ActiveDocument());
    ASSERT_NE(report, nullptr);
    EXPECT_EQ(report->r_index, 8);
    const QString xml = report->XmlText();
    // One TABLE element means that neither axb nor another table was taken in.
    EXPECT_EQ(xml.count(QStringLiteral("<TABLE>")), 1) << xml.toStdString();
    EXPECT_TRUE(xml.contains(QStringLiteral("<![CDATA[second_col]]>"))) << xml.toStdString();
    EXPECT_FALSE(xml.contains(QStringLiteral("never_shown")));
    EXPECT_TRUE(report->HTML.contains(QStringLiteral("first_col")));
    EXPECT_TRUE(errors.texts().isEmpty()) << errors.texts().join('|').toStdString();
}
