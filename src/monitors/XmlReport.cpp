/*
 * Turns server metadata into an XML document, and such a document into indented text or HTML. The
 * Kinds table drives the first half: a kind number picks the queries, element names and style
 * sheet, and BuildPacket() reads the rows and hands them to the one-level or two-level writer.
 * FormatXML() and Transform() take the bytes from there, parse them with libxml2 and throw
 * EXmlReportError on failure. Library messages gather in g_messages, which all calls share and
 * each parse clears, so two calls must not overlap in different threads.
 */
#include "monitors/XmlReport.h"

#include "driver/Field.h"
#include "driver/MyConnection.h"
#include "driver/MyQuery.h"
#include "driver/MySQLText.h"
#include "platform/AppPaths.h"
#include "platform/MxStorage.h"

#include <QBuffer>
#include <QFile>
#include <QSaveFile>
#include <QXmlStreamWriter>

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlerror.h>
#include <libxslt/security.h>
#include <libxslt/transform.h>
#include <libxslt/xslt.h>
#include <libxslt/xsltInternals.h>
#include <libxslt/xsltutils.h>

#include <array>
#include <cstdarg>
#include <cstdio>

namespace {

// One entry of the Kinds table. The position in the table is the kind number, so the entries must
// stay in the order of XmlReport::Kind. A null childQuery is what marks a kind as one-level.
struct KindInfo {
    const char* query;
    const char* rowElement;
    const char* childQuery;  // "show columns from " / "show index from " or nullptr
    const char* childElement;
    const char* itemName;
    const char* fileName;
};

// Kinds 5 and 6 read information_schema.ROUTINES (every server has it; mysql.proc is gone
// from newer ones) under the column labels of mysql.proc.
const std::array<KindInfo, XmlReport::KindCount> Kinds = {{
    {"show table status ", "TABLE", "show columns from ", "COLUMN", "mxItemTables", "table_report.xsl"},
    {"show table status ", "TABLE", nullptr, "", "mxItemTablesStatictis", "tables_statictis_report.xsl"},
    {"show table status ", "TABLE", "show index from ", "INDEX", "mxItemTablesIndex", "index_report.xsl"},
    {"show full processlist ", "PROCESS", nullptr, "", "mxItemProcess", "process_report.xsl"},
    {"SHOW STATUS ", "STATUS", nullptr, "", "mxItemServerStatus", "status_report.xsl"},
    {"SELECT ROUTINE_SCHEMA AS db, ROUTINE_NAME AS name, ROUTINE_BODY AS language, SECURITY_TYPE AS "
     "security_type, IS_DETERMINISTIC AS is_deterministic, CREATED AS created, LAST_ALTERED AS modified, "
     "ROUTINE_COMMENT AS comment FROM information_schema.ROUTINES WHERE ROUTINE_TYPE = 'PROCEDURE'",
     "PROCEDURE", nullptr, "", "mxItemProc", "proc_report.xsl"},
    {"SELECT ROUTINE_SCHEMA AS db, ROUTINE_NAME AS name, ROUTINE_BODY AS language, SECURITY_TYPE AS "
     "security_type, IS_DETERMINISTIC AS is_deterministic, DTD_IDENTIFIER AS `returns`, CREATED AS created, "
     "LAST_ALTERED AS modified, ROUTINE_COMMENT AS comment FROM information_schema.ROUTINES WHERE "
     "ROUTINE_TYPE = 'FUNCTION'",
     "FUNCTION", nullptr, "", "mxItemFunc", "func_report.xsl"},
    {"show triggers ", "TRIGGER", nullptr, "", "mxItemTrigger", "trg_report.xsl"},
    {"show table status ", "TABLE", "show columns from ", "COLUMN", "mxItemTable", "table_report.xsl"},
}};

// The lookups by kind go through here, so a number outside 0 to 8 throws instead of reading beyond
// the table.
const KindInfo& info(int kind)
{
    if (kind < 0 || kind >= XmlReport::KindCount)
        throw std::out_of_range("report kind out of range");
    return Kinds[size_t(kind)];
}

bool isXmlChar(char32_t c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0x10FFFF);
}

// XML would also allow a colon. It is left out here, so a label like "a:b" cannot come out as a
// name with a namespace prefix.
bool isNameStart(QChar c)
{
    return c.isLetter() || c == u'_';
}

bool isNameChar(QChar c)
{
    return isNameStart(c) || c.isDigit() || c == u'-' || c == u'.';
}

// bytes is the array the writer's buffer fills, and it is a complete document only after both end
// calls. Without rows the caller gets an empty array, not a document with an empty root.
QByteArray finish(QByteArray& bytes, QXmlStreamWriter& writer, bool anyRow)
{
    writer.writeEndElement();
    writer.writeEndDocument();
    return anyRow ? bytes : QByteArray();
}

void startPacket(QXmlStreamWriter& writer)
{
    // Line breaks and indents added by the writer would become text nodes of the document, and
    // FormatXML() and the style sheets would meet them there.
    writer.setAutoFormatting(false);
    writer.writeStartDocument(QStringLiteral("1.0"));
    writer.writeStartElement(QStringLiteral("DATAPACKET"));
}

void writeOneLevelRows(QXmlStreamWriter& writer, const QString& rowElement, const XmlReport::RowSet& rows)
{
    QStringList names;
    for (const QString& f : rows.fields)
        names << XmlReport::ElementName(f);
    for (const QStringList& row : rows.rows) {
        writer.writeStartElement(rowElement);
        // The labels set the number of elements: a row that is too short gives empty elements, and
        // surplus values are dropped.
        for (int i = 0; i < names.size(); ++i) {
            writer.writeStartElement(names[i]);
            writer.writeCDATA(XmlReport::XmlSafeText(row.value(i).trimmed()));
            writer.writeEndElement();
        }
        writer.writeEndElement();
    }
}

// Copies the whole result, so the query is closed before the next one starts. The loop relies on
// Open() leaving the query on its first row, and fields is a reference that shows the current row
// after each Next().
XmlReport::RowSet readRows(TMyConnection* session, const QString& sql)
{
    XmlReport::RowSet result;
    TMyQuery query(session);
    query.SetParamCheck(false);
    query.SetSQL(sql);
    query.Open();
    const TFields& fields = query.Fields();
    for (int i = 0; i < fields.Count(); ++i)
        result.fields << fields[i].FieldName();
    while (!query.Eof()) {
        QStringList row;
        for (int i = 0; i < fields.Count(); ++i)
            row << fields[i].AsString();
        result.rows << row;
        query.Next();
    }
    return result;
}

// libxml2 / libxslt messages of the running call, gathered for the "XML Error: " text.
QString g_messages;

// The libraries may deliver one message in several pieces, hence the appending. vsnprintf cuts a
// piece after 1023 bytes, so a long one is shortened and never overruns the buffer.
void collectMessage(void*, const char* format, ...)
{
    char buffer[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    g_messages += QString::fromUtf8(buffer);
}

// Looks for the reason in three places: the gathered messages, then libxml2's last error, then the
// fallback text. The exception holds its own copy, so later clearing of g_messages does not
// matter.
[[noreturn]] void raiseXmlError(const QString& fallback)
{
    QString reason = g_messages.trimmed();
    if (reason.isEmpty()) {
        const xmlError* last = xmlGetLastError();
        reason = last && last->message ? QString::fromUtf8(last->message).trimmed() : fallback;
    }
    throw EXmlReportError(("XML Error: " + reason).toStdString());
}

struct DocFree {
    void operator()(xmlDoc* d) const { xmlFreeDoc(d); }
};
using DocPtr = std::unique_ptr<xmlDoc, DocFree>;

DocPtr parse(const QByteArray& text)
{
    // Both sources raiseXmlError() reads are emptied first; otherwise a failure here could be
    // reported with the text of an earlier one.
    xmlResetLastError();
    g_messages.clear();
    // The options keep the parser off the network and stop it from printing its own reports, so
    // the reason of a failure is fetched afterwards from xmlGetLastError().
    xmlDoc* doc = xmlReadMemory(text.constData(), int(text.size()), "report.xml", nullptr,
                                XML_PARSE_NONET | XML_PARSE_NOWARNING | XML_PARSE_NOERROR);
    if (!doc)
        raiseXmlError(QStringLiteral("the document does not parse"));
    return DocPtr(doc);
}

// The ampersand has to be replaced first. Done last, it would hit the escapes just made, and
// "&lt;" would end up as "&amp;lt;". Quotes matter only in attributes, which formatNode() puts
// between double quotes.
QString escapeText(QString text, bool attribute)
{
    text.replace(u'&', QStringLiteral("&amp;")).replace(u'<', QStringLiteral("&lt;")).replace(u'>', QStringLiteral("&gt;"));
    if (attribute)
        text.replace(u'"', QStringLiteral("&quot;"));
    return text;
}

QString nodeName(const xmlNode* node)
{
    return QString::fromUtf8(reinterpret_cast<const char*>(node->name));
}

QString nodeContent(const xmlNode* node)
{
    return node->content ? QString::fromUtf8(reinterpret_cast<const char*>(node->content)) : QString();
}

int childCount(const xmlNode* node)
{
    int n = 0;
    for (const xmlNode* c = node->children; c; c = c->next)
        ++n;
    return n;
}

// Appends one node to out and calls itself for the children, one level deeper each time. Apart
// from a text that is alone in its element, whatever is written ends with a line break, so the
// next node can start with its own indent.
void formatNode(const xmlNode* node, int level, QString& out)
{
    const QString indent(level, u'\t');
    switch (node->type) {
    case XML_ELEMENT_NODE: {
        out += indent + u'<' + nodeName(node);
        for (const xmlAttr* a = node->properties; a; a = a->next) {
            // Joins the pieces of the attribute value, with entities resolved, into a new string
            // that must be freed with xmlFree(). Because the parser has resolved the escapes,
            // escapeText() has to put them back.
            xmlChar* value = xmlNodeListGetString(node->doc, a->children, 1);
            out += u' ' + QString::fromUtf8(reinterpret_cast<const char*>(a->name)) + QStringLiteral("=\"") +
                   escapeText(QString::fromUtf8(reinterpret_cast<const char*>(value)), true) + u'"';
            xmlFree(value);
        }
        if (!node->children) {
            out += QStringLiteral("/>\n");
            break;
        }
        // An element whose single child is a text stays on one line. A CDATA section is a
        // different node type, so an element holding one is spread over several lines.
        const bool onlyText = childCount(node) == 1 && node->children->type == XML_TEXT_NODE;
        out += onlyText ? QStringLiteral(">") : QStringLiteral(">\n");
        for (const xmlNode* c = node->children; c; c = c->next)
            formatNode(c, level + 1, out);
        if (!onlyText)
            out += indent;
        out += QStringLiteral("</") + nodeName(node) + QStringLiteral(">\n");
        break;
    }
    case XML_TEXT_NODE: {
        // This must agree with onlyText in the parent's case: a lone text adds neither indent nor
        // line break, because the closing tag follows on the same line.
        const bool alone = !node->parent || childCount(node->parent) <= 1;
        QString text = escapeText(nodeContent(node), false);
        // The pair "\r\n" goes first so that it gives one blank; replaced singly it would give
        // two.
        text.replace(QStringLiteral("\r\n"), QStringLiteral(" ")).replace(u'\r', u' ').replace(u'\n', u' ')
            .replace(u'\t', u' ');
        text = text.trimmed();
        out += alone ? text : indent + text + u'\n';
        break;
    }
    case XML_CDATA_SECTION_NODE:
    case XML_COMMENT_NODE: {
        const QString content = nodeContent(node);
        // The content goes out unescaped, because entities are not recognised inside comments and
        // CDATA sections and would show up literally.
        const QString text = node->type == XML_COMMENT_NODE ? QStringLiteral("<!--") + content + QStringLiteral("-->")
                                                            : QStringLiteral("<![CDATA[") + content + QStringLiteral("]]>");
        // Content with line breaks brings its own layout, so no indent is put before it.
        if (!content.contains(u'\r') && !content.contains(u'\n'))
            out += indent;
        out += text + u'\n';
        break;
    }
    case XML_DOCUMENT_NODE:
    case XML_DOCUMENT_FRAG_NODE:
        for (const xmlNode* c = node->children; c; c = c->next)
            formatNode(c, 0, out);
        break;
    // These write nothing, so a DOCTYPE in the input does not appear in the formatted text.
    case XML_ENTITY_NODE:
    case XML_ENTITY_DECL:
    case XML_DTD_NODE:
        break;
    // Other node types, processing instructions among them, are written by libxml2 itself. The
    // buffer belongs to this case and is freed here.
    default: {
        xmlBuffer* buffer = xmlBufferCreate();
        xmlNodeDump(buffer, node->doc, const_cast<xmlNode*>(node), 0, 0);
        out += indent + QString::fromUtf8(reinterpret_cast<const char*>(xmlBufferContent(buffer))) + u'\n';
        xmlBufferFree(buffer);
        break;
    }
    }
}

} // namespace

// sqlWhere, the suffix OneTableWhere() makes, counts for OneTable only; the other kinds ignore it.
QString XmlReport::MainQuery(int kind, const QString& sqlWhere)
{
    const QString base = QString::fromLatin1(info(kind).query);
    return kind == OneTable ? base + sqlWhere : base;
}

// Database and table are quoted separately so that the dot between them stays a separator: kind 0
// with "shop" and "orders" gives show columns from `shop`.`orders`.
QString XmlReport::ChildQuery(int kind, const QString& database, const QString& table)
{
    const KindInfo& k = info(kind);
    if (!k.childQuery)
        return QString();
    QString target = MySQLText::QuoteIdentifier(table);
    if (!database.isEmpty())
        target = MySQLText::QuoteIdentifier(database) + u'.' + target;
    return QString::fromLatin1(k.childQuery) + target;
}

QString XmlReport::RowElement(int kind)
{
    return QString::fromLatin1(info(kind).rowElement);
}

QString XmlReport::ChildElement(int kind)
{
    return QString::fromLatin1(info(kind).childElement);
}

bool XmlReport::IsTwoLevel(int kind)
{
    return info(kind).childQuery != nullptr;
}

QString XmlReport::SheetItemName(int kind)
{
    return QString::fromLatin1(info(kind).itemName);
}

QString XmlReport::SheetFileName(int kind)
{
    return QString::fromLatin1(info(kind).fileName);
}

// The database is an identifier, while the table is a string compared with the Name column, hence
// the two ways of quoting.
QString XmlReport::OneTableWhere(const QString& database, const QString& table)
{
    return QStringLiteral(" from ") + MySQLText::QuoteIdentifier(database) + QStringLiteral(" where `Name` = ") +
           MySQLText::Literal(table);
}

// "Database Collation" becomes "Database_Collation", "1st" becomes "_1st" and an empty label "_".
// Names starting with "xml" in any case are reserved by the XML standard, so they get a "_" in
// front as well. Different labels can give the same name, as "a b" and "a_b" do.
QString XmlReport::ElementName(const QString& label)
{
    QString name = label;
    for (QChar& c : name)
        if (!isNameChar(c))
            c = u'_';
    if (name.isEmpty() || !isNameStart(name[0]) || name.startsWith(QLatin1String("xml"), Qt::CaseInsensitive))
        name.prepend(u'_');
    return name;
}

// Works on UTF-16 units. A valid surrogate pair is copied whole and the index moves past its
// second half; a lone half is replaced. One unit always gives one unit, so the result is as long
// as the input and the reserved size fits.
QString XmlReport::XmlSafeText(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            out += c;
            out += text[++i];
        } else if (c.isSurrogate() || !isXmlChar(c.unicode())) {
            out += QChar(0xFFFD);
        } else {
            out += c;
        }
    }
    return out;
}

QByteArray XmlReport::OneLevelPacket(const QString& rowElement, const RowSet& rows)
{
    // Declared before the buffer and the writer, so that it outlives both while they write into
    // it.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QXmlStreamWriter writer(&buffer);
    startPacket(writer);
    writeOneLevelRows(writer, rowElement, rows);
    return finish(bytes, writer, !rows.rows.isEmpty());
}

// The row's own values are written as escaped text, those of its children as CDATA. The child
// elements follow the value elements directly inside the row element, with no element around the
// group.
QByteArray XmlReport::TwoLevelPacket(const QString& rowElement, const QString& childElement, const QStringList& fields,
                                     const QList<TableRows>& rows)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QXmlStreamWriter writer(&buffer);
    startPacket(writer);
    QStringList names;
    for (const QString& f : fields)
        names << ElementName(f);
    for (const TableRows& row : rows) {
        writer.writeStartElement(rowElement);
        for (int i = 0; i < names.size(); ++i)
            writer.writeTextElement(names[i], XmlSafeText(row.values.value(i).trimmed()));
        writeOneLevelRows(writer, childElement, row.children);
        writer.writeEndElement();
    }
    return finish(bytes, writer, !rows.isEmpty());
}

QByteArray XmlReport::BuildPacket(TMyConnection* session, int kind, const QString& sqlWhere, const QString& database)
{
    const RowSet main = readRows(session, MainQuery(kind, sqlWhere));
    if (!IsTwoLevel(kind))
        return OneLevelPacket(RowElement(kind), main);
    // The child queries need a database name to qualify the table with; without one from the
    // caller, the session's current database is used.
    const QString db = database.isEmpty() ? session->Database() : database;
    QList<TableRows> rows;
    for (const QStringList& values : main.rows) {
        TableRows row{values, {}};
        try {
            // The first column of SHOW TABLE STATUS is the table name. If the query throws, the
            // assignment does not happen, so children stays empty and the row is still added
            // below.
            row.children = readRows(session, ChildQuery(kind, db, values.value(0)));
        } catch (const std::exception&) {
            // A table that cannot be described (dropped meanwhile, no rights) shows no children.
        }
        rows << row;
    }
    return TwoLevelPacket(RowElement(kind), ChildElement(kind), main.fields, rows);
}

QString XmlReport::FormatXML(const QByteArray& document)
{
    const DocPtr doc = parse(document);
    QString out;
    // libxml2 lets a document be handled as a node. Its type leads to the document case of
    // formatNode(), which starts the root element at level 0. The XML declaration is not a node,
    // so it is put in front by hand.
    formatNode(reinterpret_cast<const xmlNode*>(doc.get()), 0, out);
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n") + out;
}

QString XmlReport::Transform(const QByteArray& document, const QByteArray& sheet)
{
    DocPtr doc = parse(document);
    DocPtr sheetDoc = parse(sheet);
    g_messages.clear();
    // From here on both libraries report to collectMessage(), which gives raiseXmlError() the
    // reason for a failed style sheet or transform.
    xsltSetGenericErrorFunc(nullptr, collectMessage);
    xmlSetGenericErrorFunc(nullptr, collectMessage);
    // The handlers outlive this call, so they are set back to the defaults on every way out,
    // exceptions included.
    struct Restore {
        ~Restore()
        {
            xsltSetGenericErrorFunc(nullptr, nullptr);
            xmlSetGenericErrorFunc(nullptr, nullptr);
        }
    } restore;
    xsltStylesheet* style = xsltParseStylesheetDoc(sheetDoc.get());
    if (!style || style->errors)
        raiseXmlError(QStringLiteral("the style sheet does not parse"));
    sheetDoc.release();  // the style sheet owns it now
    std::unique_ptr<xsltStylesheet, void (*)(xsltStylesheet*)> styleOwner(style, xsltFreeStylesheet);

    // Beyond reading, this also forbids writing files, creating directories and writing to the
    // network. The settings work only through the context, so they must be attached to it before
    // the transform runs.
    std::unique_ptr<xsltSecurityPrefs, void (*)(xsltSecurityPrefs*)> prefs(xsltNewSecurityPrefs(),
                                                                            xsltFreeSecurityPrefs);
    for (xsltSecurityOption option : {XSLT_SECPREF_READ_FILE, XSLT_SECPREF_WRITE_FILE, XSLT_SECPREF_CREATE_DIRECTORY,
                                      XSLT_SECPREF_READ_NETWORK, XSLT_SECPREF_WRITE_NETWORK})
        xsltSetSecurityPrefs(prefs.get(), option, xsltSecurityForbid);
    // Declared after the document, the style sheet and the preferences, so it is freed before
    // them; it points to all three.
    std::unique_ptr<xsltTransformContext, void (*)(xsltTransformContext*)> context(
        xsltNewTransformContext(style, doc.get()), xsltFreeTransformContext);
    if (!context || xsltSetCtxtSecurityPrefs(prefs.get(), context.get()) != 0)
        raiseXmlError(QStringLiteral("the transform cannot start"));
    DocPtr result(xsltApplyStylesheetUser(style, doc.get(), nullptr, nullptr, nullptr, context.get()));
    // A result alone does not prove success: a sheet that stops itself with a terminating
    // xsl:message can still leave a partial tree, and only the state shows it.
    if (!result || context->state != XSLT_STATE_OK)
        raiseXmlError(QStringLiteral("the transform failed"));
    xmlChar* text = nullptr;
    int length = 0;
    // Writes the tree by the output settings of the sheet, which is why style is passed again. An
    // empty result leaves text null and length 0, and html is then empty.
    if (xsltSaveResultToString(&text, &length, result.get(), style) != 0)
        raiseXmlError(QStringLiteral("the transform's result cannot be written"));
    const QString html = QString::fromUtf8(reinterpret_cast<const char*>(text), length);
    xmlFree(text);
    return html;
}

// Tables and OneTable use the same file but have different item names, so that sheet is stored
// twice.
void XmlReport::LoadSheets(TmxStorage& storage)
{
    for (int kind = 0; kind < KindCount; ++kind) {
        const QString path = AppPaths::sharedFile(QStringLiteral("reports/") + SheetFileName(kind));
        TmxStoredItem* item = storage.Add();
        item->SetName(SheetItemName(kind));
        item->LoadFromFile(path);
    }
}

bool XmlReport::SaveText(const QString& path, const QString& text, QString* error)
{
    // QSaveFile writes to a temporary file, and only commit() puts it in the place of the target,
    // so a failure before that leaves an existing file as it was. The chain stops at the first
    // step that fails, so errorString() speaks of that step. error may be null.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0 || !file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}
