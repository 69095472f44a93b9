// The report documents: the DATAPACKET written from fixed rows with awkward values, its indented
// text, the queries of the kinds and the style sheets' HTML.
#include "monitors/XmlReport.h"
#include "platform/MxStorage.h"

#include <QXmlStreamReader>
#include <gtest/gtest.h>

namespace {

/// Every element's text, in document order, as "NAME=text".
QStringList elementTexts(const QByteArray& xml)
{
    QStringList out;
    QXmlStreamReader r(xml);
    // name holds the element opened last and is cleared once its text is written. For
    // <STATUS><Value>x</Value></STATUS> the end of Value writes "Value=x", and the end of STATUS
    // finds no match, so containers with children are left out.
    QString name, text;
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement()) {
            name = r.name().toString();
            text.clear();
        } else if (r.isCharacters()) {
            // One value can arrive in several pieces, for instance when it is split over two CDATA
            // sections, so the text is appended and not assigned.
            text += r.text();
        } else if (r.isEndElement() && r.name() == name) {
            out << name + u'=' + text;
            name.clear();
        }
    }
    // The loop also ends on a parse error, so this check separates a complete document from one
    // cut short.
    EXPECT_FALSE(r.hasError()) << r.errorString().toStdString();
    return out;
}

QByteArray sheet(int kind)
{
    // The store is created on the first call and never deleted, so it lasts until the process ends
    // and no destructor runs at exit.
    static TmxStorage* store = [] {
        auto* s = new TmxStorage;
        XmlReport::LoadSheets(*s);
        return s;
    }();
    return store->ItemByIndex(kind)->Bytes();
}

} // namespace

TEST(XmlReportPacket, OneLevelRowsKeepAwkwardValuesAsText)
{
    XmlReport::RowSet rows;
    rows.fields = {QStringLiteral("Variable_name"), QStringLiteral("Value")};
    // Each value breaks a simple writer in its own way: outer blanks, the CDATA terminator "]]>",
    // Greek letters, control characters that XML 1.0 forbids, and half a surrogate pair, which has
    // no valid UTF-8 form.
    rows.rows << QStringList{QStringLiteral("  padded  "), QStringLiteral("a]]>b<c&d")}
              << QStringList{QString::fromUtf8("Ελληνικά"), QStringLiteral("x") + QChar(0x01) + QChar(0) + u'y'}
              << QStringList{QStringLiteral("lone"), QString(QChar(0xD800)) + u'z'};
    const QByteArray xml = XmlReport::OneLevelPacket(QStringLiteral("STATUS"), rows);
    EXPECT_TRUE(xml.startsWith(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><DATAPACKET><STATUS><Variable_name><![CDATA[padded]]>"));
    // Each forbidden character is replaced by one U+FFFD and not dropped, so x, 0x01, 0x00, y
    // becomes x, two replacements, y.
    const QString fffd(QChar(0xFFFD));
    // Outer blanks are trimmed, but "a]]>b<c&d" must come back whole after parsing, although "]]>"
    // cannot stand inside a single CDATA section.
    EXPECT_EQ(elementTexts(xml),
              (QStringList{QStringLiteral("Variable_name=padded"), QStringLiteral("Value=a]]>b<c&d"),
                           QString::fromUtf8("Variable_name=Ελληνικά"), "Value=x" + fffd + fffd + "y",
                           QStringLiteral("Variable_name=lone"), "Value=" + fffd + "z"}));
    EXPECT_NO_THROW(XmlReport::FormatXML(xml));  // libxml2 accepts it too
    // Field names without any row still give an empty result.
    EXPECT_TRUE(XmlReport::OneLevelPacket(QStringLiteral("STATUS"), {rows.fields, {}}).isEmpty());
}

TEST(XmlReportPacket, TwoLevelRowsEscapeValuesAndNameEveryElement)
{
    XmlReport::TableRows table;
    // Values are matched by position with the names passed to TwoLevelPacket, so "t1" becomes Name
    // and the second value Comment.
    table.values = {QStringLiteral("t1"), QStringLiteral(" a<b & c ")};
    table.children.fields = {QStringLiteral("Field"), QStringLiteral("Database Collation")};
    table.children.rows << QStringList{QStringLiteral("id"), QStringLiteral("utf8mb4_general_ci")};
    const QByteArray xml = XmlReport::TwoLevelPacket(QStringLiteral("TABLE"), QStringLiteral("COLUMN"),
                                                     {QStringLiteral("Name"), QStringLiteral("Comment")}, {table});
    // The parent's values come first, trimmed and escaped as entities, and the child rows follow
    // inside the same TABLE element with their values in CDATA.
    EXPECT_TRUE(xml.contains("<TABLE><Name>t1</Name><Comment>a&lt;b &amp; c</Comment><COLUMN><Field><![CDATA[id]]>"));
    // Parsing undoes the escaping, so the comment reads "a<b & c" again. The label with a blank
    // has become Database_Collation, because an element name cannot contain one.
    EXPECT_EQ(elementTexts(xml),
              (QStringList{QStringLiteral("Name=t1"), QStringLiteral("Comment=a<b & c"), QStringLiteral("Field=id"),
                           QStringLiteral("Database_Collation=utf8mb4_general_ci")}));
}

TEST(XmlReportPacket, ColumnLabelsBecomeXmlNames)
{
    // An XML name cannot start with a digit or contain a blank or "<", and names starting with
    // "xml" are reserved. Bad characters turn into "_", a bad start gets "_" in front, and an
    // empty label becomes "_" so that the element still has a name.
    const std::pair<const char*, const char*> cases[] = {
        {"Name", "Name"}, {"Database Collation", "Database_Collation"}, {"1st", "_1st"},
        {"a<b", "a_b"},   {"xmlThing", "_xmlThing"},                    {"", "_"},
    };
    for (const auto& [label, name] : cases)
        EXPECT_EQ(XmlReport::ElementName(QString::fromUtf8(label)), QString::fromUtf8(name)) << label;
}

TEST(XmlReportFormat, FieldsOnThreeLinesAndTextOnOne)
{
    // The input mixes the three shapes the formatter treats differently: plain text, an empty
    // element and a CDATA section.
    const QByteArray xml = "<?xml version=\"1.0\"?><DATAPACKET><TABLE><Name>t1</Name><Comment/>"
                           "<COLUMN><Field><![CDATA[id]]></Field></COLUMN></TABLE></DATAPACKET>";
    // Plain text stays on its element's line, CDATA gets a line of its own one tab deeper, and an
    // empty element stays self-closed. The encoding appears in the declaration although the input
    // names none.
    EXPECT_EQ(XmlReport::FormatXML(xml),
              QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                             "<DATAPACKET>\n"
                             "\t<TABLE>\n"
                             "\t\t<Name>t1</Name>\n"
                             "\t\t<Comment/>\n"
                             "\t\t<COLUMN>\n"
                             "\t\t\t<Field>\n"
                             "\t\t\t\t<![CDATA[id]]>\n"
                             "\t\t\t</Field>\n"
                             "\t\t</COLUMN>\n"
                             "\t</TABLE>\n"
                             "</DATAPACKET>\n"));
    try {
        // The bare "<" in the text makes the document malformed. FAIL() leaves the test if nothing
        // is thrown.
        XmlReport::FormatXML("<DATAPACKET><TABLE>a<b</TABLE></DATAPACKET>");
        FAIL() << "no error";
    } catch (const EXmlReportError& e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).startsWith(QStringLiteral("XML Error: "))) << e.what();
    }
}

TEST(XmlReportQueries, KindsQuoteNames)
{
    // Database and table are quoted separately with the dot outside the quotes, and a back quote
    // in either one is doubled: d`b becomes `d``b`.
    EXPECT_EQ(XmlReport::ChildQuery(XmlReport::Tables, QStringLiteral("d`b"), QStringLiteral("t`1")),
              QStringLiteral("show columns from `d``b`.`t``1`"));
    // An empty database name drops the qualifier, so the server looks in the current database.
    EXPECT_EQ(XmlReport::ChildQuery(XmlReport::Indexes, QString(), QStringLiteral("t")),
              QStringLiteral("show index from `t`"));
    // A kind with a single level has no query for child rows, which an empty string signals.
    EXPECT_TRUE(XmlReport::ChildQuery(XmlReport::Process, QString(), QStringLiteral("t")).isEmpty());
    // The name is compared with "=", so "_" has no wildcard meaning, and its apostrophe is
    // doubled. The two blanks after "status" arise because the where text begins with its own.
    EXPECT_EQ(XmlReport::MainQuery(XmlReport::OneTable, XmlReport::OneTableWhere(QStringLiteral("db"), QStringLiteral("it's_1"))),
              QStringLiteral("show table status  from `db` where `Name` = 'it''s_1'"));
    // The text passed for triggers is left out of the query altogether.
    EXPECT_EQ(XmlReport::MainQuery(XmlReport::Triggers, QStringLiteral(" ignored")), QStringLiteral("show triggers "));
}

TEST(XmlReportTransform, SheetsMakeTheirReports)
{
    struct Case {
        int kind;
        const char* heading;
        QByteArray document;
        const char* shown;  // text that must reach the HTML
    };
    // These packets carry only a field or a few each, so the sheets must also cope with absent
    // fields. The order matters in one place: the check after the loop takes the TablesStatictis
    // document as cases[1].
    const Case cases[] = {
        {XmlReport::Tables, "Database Table Report",
         "<DATAPACKET><TABLE><Name>t1</Name><COLUMN><Field><![CDATA[id_col]]></Field></COLUMN></TABLE></DATAPACKET>",
         "id_col"},
        {XmlReport::TablesStatictis, "Tables Report",
         "<DATAPACKET><TABLE><Name>t1</Name><Engine>InnoDB</Engine><Comment>a&lt;b &amp; c</Comment></TABLE></DATAPACKET>",
         "InnoDB"},
        {XmlReport::Indexes, "Database Index Report",
         "<DATAPACKET><TABLE><Name>t1</Name><INDEX><Key_name><![CDATA[PRIMARY]]></Key_name></INDEX></TABLE></DATAPACKET>",
         "PRIMARY"},
        {XmlReport::Process, "Process Report",
         "<DATAPACKET><PROCESS><Info><![CDATA[<script>alert(1)</script>]]></Info></PROCESS></DATAPACKET>",
         "&lt;script&gt;"},
        {XmlReport::ServerStatus, "Database Server Status Report",
         "<DATAPACKET><STATUS><Variable_name><![CDATA[Uptime]]></Variable_name></STATUS></DATAPACKET>", "Uptime"},
        {XmlReport::Procedures, "Procedures Report",
         "<DATAPACKET><PROCEDURE><name><![CDATA[p1]]></name></PROCEDURE></DATAPACKET>", "p1"},
        {XmlReport::Functions, "Functions Report",
         "<DATAPACKET><FUNCTION><returns><![CDATA[int(11)]]></returns></FUNCTION></DATAPACKET>", "int(11)"},
        {XmlReport::Triggers, "Triggers Report",
         "<DATAPACKET><TRIGGER><Trigger><![CDATA[trg1]]></Trigger></TRIGGER></DATAPACKET>", "trg1"},
        {XmlReport::OneTable, "Database Table Report",
         "<DATAPACKET><TABLE><Name>only</Name></TABLE></DATAPACKET>", "only"},
    };
    for (const Case& c : cases) {
        const QString html = XmlReport::Transform(c.document, sheet(c.kind));
        EXPECT_TRUE(html.contains(QString::fromLatin1(c.heading))) << c.kind;
        // For the process kind the expected text is the escaped tag, which proves that a
        // statement's text is written as text and not as markup.
        EXPECT_TRUE(html.contains(QString::fromLatin1(c.shown))) << c.kind << html.toStdString();
        EXPECT_TRUE(html.contains(QStringLiteral("Tessaly for MySQL"))) << c.kind;
        // Checked for every kind, so a sheet that brings a script element of its own would fail
        // here too.
        EXPECT_FALSE(html.contains(QStringLiteral("<script"))) << c.kind;
    }
    // The comment reaches the tables report as text.
    EXPECT_TRUE(XmlReport::Transform(cases[1].document, sheet(XmlReport::TablesStatictis))
                    .contains(QStringLiteral("a&lt;b &amp; c")));
}

TEST(XmlReportTransform, BrokenSheetsAndFileReadsFail)
{
    // The document is well-formed and the same for both sheets, so an error can only come from the
    // sheet.
    const QByteArray doc = "<DATAPACKET><STATUS/></DATAPACKET>";
    // The tag never ends, so this sheet already fails to parse.
    const QByteArray notXml = "<xsl:stylesheet";
    // This one is well-formed and tries to copy a local file into the page through document(). The
    // transformation has to end in an error, not in HTML with that part left empty.
    const QByteArray readsFile =
        "<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">"
        "<xsl:template match=\"/\"><p><xsl:copy-of select=\"document('/etc/hostname')\"/></p></xsl:template>"
        "</xsl:stylesheet>";
    for (const QByteArray& bad : {notXml, readsFile}) {
        try {
            const QString html = XmlReport::Transform(doc, bad);
            // Unlike FAIL(), ADD_FAILURE() does not return, so the second sheet is still tried
            // after the first one goes wrong, and the message shows the HTML that came out.
            ADD_FAILURE() << "no error: " << html.toStdString();
        } catch (const EXmlReportError& e) {
            // Sheet errors carry the same prefix as the parse errors of FormatXML.
            EXPECT_TRUE(QString::fromUtf8(e.what()).startsWith(QStringLiteral("XML Error: "))) << e.what();
        }
    }
}
