/*
 * Builds a small in-memory store of start texts and hands them out by file name. The templates are
 * literals with bare LF line ends; crlf() converts them and addItem() streams each one into a
 * stored item. MainStorage() owns the single store and fills it on first use, so StoredText()
 * needs no setup call. A caller with a document type goes through CodeTemplateFileName() first and
 * passes the resulting name to StoredText().
 */
#include "app/MainStore.h"

#include <QBuffer>

namespace {

// Lines end with CR LF, as in the files the store was made from.
QByteArray crlf(const char* text)
{
    // The text must hold bare LF only: "a\nb" becomes "a\r\nb", but a CR LF already there would
    // come out as CR CR LF.
    return QByteArray(text).replace("\n", "\r\n");
}

const char* const HtmlPage =
    "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Transitional//EN\" "
    "\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-transitional.dtd\">\n"
    "<html xmlns=\"http://www.w3.org/1999/xhtml\">\n"
    "<head>\n"
    "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\" />\n"
    "<title>Untitled Document</title>\n"
    "</head>\n"
    "\n"
    "<body>\n"
    "</body>\n"
    "</html>\n";

const char* const PhpPage =
    "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Transitional//EN\" "
    "\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-transitional.dtd\">\n"
    "<html xmlns=\"http://www.w3.org/1999/xhtml\">\n"
    "<head>\n"
    "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\" />\n"
    "<!-- TemplateBeginEditable name=\"doctitle\" -->\n"
    "<title>Untitled Document</title>\n"
    "<!-- TemplateEndEditable -->\n"
    "<!-- TemplateBeginEditable name=\"head\" -->\n"
    "<!-- TemplateEndEditable -->\n"
    "</head>\n"
    "\n"
    "<body>\n"
    "</body>\n"
    "</html>\n";

const char* const JavaDirective =
    "<%@ page contentType=\"text/html; charset=utf-8\" language=\"java\" import=\"java.sql.*\" errorPage=\"\" %>\n";

// Ends without a line break, unlike the other texts, so the stored document stops right at the
// closing tag.
const char* const XmlText = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<PACKAGE>\n</PACKAGE>";

const char* const ProcedureText =
    "CREATE PROCEDURE `my_procedure`(IN p_param INT)\n"
    "BEGIN\n"
    "  /* procedure body */\n"
    "  SELECT p_param;\n"
    "END\n";

const char* const FunctionText =
    "CREATE FUNCTION `my_function`(p_param INT) RETURNS INT\n"
    "DETERMINISTIC\n"
    "BEGIN\n"
    "  /* function body */\n"
    "  RETURN p_param;\n"
    "END\n";

void addItem(TmxStorage& store, const char* name, const char* fileName, const QByteArray& text)
{
    TmxStoredItem* item = store.Add();
    item->SetName(QString::fromLatin1(name));
    QBuffer source;
    source.setData(text);
    source.open(QIODevice::ReadOnly);
    item->LoadFromStream(&source);
    // Comes after the load because FileSize() is asked of the item just filled. The file name set
    // here is the key StoredText() looks up.
    item->SetStoredItemProperty(item->StoredItemProperty(), clDefault, QString::fromLatin1(fileName),
                                item->FileSize());
}

} // namespace

TmxStorage& MainStorage()
{
    static TmxStorage store;
    // The static store outlives every call, so the count check keeps a second call from adding the
    // six items again.
    if (store.Count() == 0) {
        addItem(store, "mxItemProc", "my_procedure.sql", crlf(ProcedureText));
        addItem(store, "mxItemFunct", "my_function.sql", crlf(FunctionText));
        addItem(store, "mxtemplatehtml", "templatehtml.txt", crlf(HtmlPage));
        addItem(store, "mxtemplatephp", "templatephp.txt", crlf(PhpPage));
        addItem(store, "mxtemplatexml", "templatexml.txt", crlf(XmlText));
        // The directive ends with its own line break, which puts the DOCTYPE of the shared page on
        // the second line.
        addItem(store, "mxtemplatejava", "templatejava.txt", crlf(JavaDirective) + crlf(PhpPage));
    }
    return store;
}

QString CodeTemplateFileName(const QString& type)
{
    // Lower-casing lets ".HTML" match; the leading dot is required, so "html" gives an empty name.
    const QString t = type.toLower();
    if (t == QLatin1String(".html") || t == QLatin1String(".htm"))
        return QStringLiteral("templatehtml.txt");
    if (t == QLatin1String(".php"))
        return QStringLiteral("templatephp.txt");
    if (t == QLatin1String(".xml"))
        return QStringLiteral("templatexml.txt");
    if (t == QLatin1String(".java"))
        return QStringLiteral("templatejava.txt");
    return {};
}

QString StoredText(const QString& fileName)
{
    TmxStoredItem* item = MainStorage().ItemByFileName(fileName);
    if (!item)
        return {};
    // Read a copy so the store keeps its items compressed.
    return QString::fromUtf8(item->Bytes());
}
