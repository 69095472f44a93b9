// The nine report kinds against the test server: each builds a document of its rows that the
// kind's style sheet turns into its report.
#include "monitors/XmlReport.h"
#include "platform/MxStorage.h"
#include "ServerTestSupport.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

// Builds every report kind from live server data and follows it through to HTML. ReportDb names
// the scratch schema that ScratchSuite works with; the fixture's build fetches a packet, sheet
// supplies the matching style sheet, and the tests compare element counts in the XML with row
// counts in the HTML. The expected numbers come straight from the statements below, so a change to
// the schema changes them too.
struct ReportDb {
    static constexpr const char* Prefix = "xmlrep";
    // t_1 and tx1 differ only where "_" stands, which exposes a name used as a LIKE pattern. The
    // column with a blank and the comment with "<" and "&" test escaping. The trigger needs tx1,
    // so it comes after that table.
    static constexpr const char* Statements[] = {
        "CREATE TABLE t_1 (id INT PRIMARY KEY, `na me` VARCHAR(10)) COMMENT 'a<b & c'",
        "CREATE TABLE tx1 (other INT)",
        "CREATE PROCEDURE xr_proc() SELECT 1",
        "CREATE FUNCTION xr_func() RETURNS INT DETERMINISTIC RETURN 1",
        "CREATE TRIGGER xr_trg BEFORE INSERT ON tx1 FOR EACH ROW SET NEW.other = 1",
    };
};

class XmlReportServer : public testsupport::ScratchSuite<ReportDb> {
protected:
    // With both defaults the kind reports on the session's current database; a where text or
    // another database narrows or redirects it.
    QByteArray build(int kind, const QString& where = QString(), const QString& database = QString())
    {
        return XmlReport::BuildPacket(session.get(), kind, where, database);
    }
    static QByteArray sheet(int kind)
    {
        // The store is filled on the first call and then shared by all tests. The kind serves as
        // the index, so the sheets must be loaded in the order of the kind numbers.
        static TmxStorage store;
        if (store.Count() == 0)
            XmlReport::LoadSheets(store);
        return store.ItemByIndex(kind)->Bytes();
    }
    /// The rows of the report's HTML tables (all <tr> elements).
    static int htmlRows(const QString& html) { return int(html.count(QStringLiteral("<tr"))); }
};

// The closing ">" is part of the search, so counting TABLE leaves out longer names that begin the
// same way, and end tags as well.
int count(const QByteArray& xml, const char* element)
{
    return int(xml.count(QByteArray("<") + element + ">"));
}

} // namespace

TEST_F(XmlReportServer, TableKindsDescribeEveryTableOfTheDatabase)
{
    const QByteArray tables = build(XmlReport::Tables);
    EXPECT_EQ(count(tables, "TABLE"), 2);
    // Two columns of t_1 plus one of tx1.
    EXPECT_EQ(count(tables, "COLUMN"), 3);
    // Values of the table level are escaped as entities, while those of the column level are
    // wrapped in CDATA.
    EXPECT_TRUE(tables.contains("<Comment>a&lt;b &amp; c</Comment>")) << tables.constData();
    EXPECT_TRUE(tables.contains("<Field><![CDATA[na me]]></Field>"));
    const QString html = XmlReport::Transform(tables, sheet(XmlReport::Tables));
    EXPECT_TRUE(html.contains(QStringLiteral("Database Table Report")));
    EXPECT_EQ(htmlRows(html), 2 * 2 + 3);  // name and header rows of each table, one row per column

    const QByteArray stats = build(XmlReport::TablesStatictis);
    EXPECT_EQ(count(stats, "TABLE"), 2);
    const QString statsHtml = XmlReport::Transform(stats, sheet(XmlReport::TablesStatictis));
    EXPECT_TRUE(statsHtml.contains(QStringLiteral("a&lt;b &amp; c")));
    EXPECT_TRUE(statsHtml.contains(QStringLiteral("InnoDB")));  // the Type column shows the engine

    const QByteArray indexes = build(XmlReport::Indexes);
    // Only the primary key of t_1 counts, since tx1 has no index.
    EXPECT_EQ(count(indexes, "INDEX"), 1);
    EXPECT_TRUE(indexes.contains("<Key_name><![CDATA[PRIMARY]]></Key_name>"));
    EXPECT_TRUE(XmlReport::Transform(indexes, sheet(XmlReport::Indexes)).contains(QStringLiteral("PRIMARY")));
}

TEST_F(XmlReportServer, OneTableReadsThatTableEvenFromAnotherDatabase)
{
    drivertest::ScratchDatabase other(QStringLiteral("xmlrep_other"));
    auto elsewhere = drivertest::newConnection(other.name());
    elsewhere->Open();
    // A table of the same name with four columns sits in the connection's own database. Finding
    // two columns below proves that the column query was qualified with the database asked for.
    elsewhere->ExecSQL(QStringLiteral("CREATE TABLE t_1 (a INT, b INT, c INT, d INT)"));
    const QByteArray xml = XmlReport::BuildPacket(elsewhere.get(), XmlReport::OneTable,
                                                  XmlReport::OneTableWhere(db->name(), QStringLiteral("t_1")),
                                                  db->name());
    EXPECT_EQ(count(xml, "TABLE"), 1);  // "_" is no wildcard: tx1 stays out
    EXPECT_EQ(count(xml, "COLUMN"), 2);
    EXPECT_TRUE(xml.contains("<Field><![CDATA[id]]></Field>"));
}

TEST_F(XmlReportServer, ProcessListShowsEveryConnection)
{
    auto second = drivertest::newConnection(db->name());
    second->Open();
    const QByteArray xml = build(XmlReport::Process);
    const QString html = XmlReport::Transform(xml, sheet(XmlReport::Process));
    // The second connection stays open while the list is read, so both ids must be present.
    for (TMyConnection* c : {session.get(), second.get()}) {
        TMyQuery q(c);
        q.SetSQL(QStringLiteral("SELECT CONNECTION_ID()"));
        q.Open();
        const QString id = q.Fields()[0].AsString();
        EXPECT_TRUE(xml.contains("<Id><![CDATA[" + id.toUtf8() + "]]></Id>")) << id.toStdString();
        // The surrounding ">" and "<" demand the whole cell text, so id 12 is not found inside
        // 112.
        EXPECT_TRUE(html.contains(QStringLiteral(">") + id + QStringLiteral("<"))) << id.toStdString();
    }
    // The listing statement sees itself running, and its text is reported as it was sent.
    EXPECT_TRUE(xml.contains("<Info><![CDATA[show full processlist]]></Info>"));
    // One row per process plus the heading row.
    EXPECT_EQ(htmlRows(html), count(xml, "PROCESS") + 1);
}

TEST_F(XmlReportServer, OneLevelKindsListTheirRows)
{
    // mustHold is looked for in the XML and heading in the HTML, so a failure tells which of the
    // two stages went wrong.
    struct Case {
        int kind;
        const char* element;
        const char* mustHold;
        const char* heading;
    };
    const Case cases[] = {
        {XmlReport::ServerStatus, "STATUS", "<Variable_name><![CDATA[Uptime]]></Variable_name>",
         "Database Server Status Report"},
        {XmlReport::Procedures, "PROCEDURE", "<name><![CDATA[xr_proc]]></name>", "Procedures Report"},
        {XmlReport::Functions, "FUNCTION", "<returns><![CDATA[int(11)]]></returns>", "Functions Report"},
        {XmlReport::Triggers, "TRIGGER", "<Trigger><![CDATA[xr_trg]]></Trigger>", "Triggers Report"},
    };
    for (const Case& c : cases) {
        const QByteArray xml = build(c.kind);
        // The first row element follows the root directly, with no white space between them.
        EXPECT_TRUE(xml.startsWith(QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?><DATAPACKET><") + c.element + '>'))
            << c.kind;
        EXPECT_TRUE(xml.contains(c.mustHold)) << c.kind;
        const QString html = XmlReport::Transform(xml, sheet(c.kind));
        EXPECT_TRUE(html.contains(QString::fromLatin1(c.heading))) << c.kind;
        // Again the heading row accounts for the 1.
        EXPECT_EQ(htmlRows(html), count(xml, c.element) + 1) << c.kind;
    }
}

TEST_F(XmlReportServer, EmptyResultsAndFailingQueries)
{
    drivertest::ScratchDatabase other(QStringLiteral("xmlrep_empty"));
    auto empty = drivertest::newConnection(other.name());
    empty->Open();
    // No rows give an empty byte array rather than a packet with an empty root, so a caller can
    // tell that there is nothing to show.
    EXPECT_TRUE(XmlReport::BuildPacket(empty.get(), XmlReport::Triggers, QString()).isEmpty());
    EXPECT_TRUE(XmlReport::BuildPacket(empty.get(), XmlReport::Tables, QString()).isEmpty());
    // A main query the server refuses is reported, not shown as an empty report.
    EXPECT_THROW(build(XmlReport::OneTable, QStringLiteral(" from `no_such_db_xmlrep`")), std::exception);
}
