/*
 * Maps the configuration fields to XML elements and back. fromXml looks each element up by a
 * slash-separated path and hands its text to a helper that fits the control: number clamps, radio
 * may end with nothing checked, list ignores bad positions, exists only asks for presence. toXml
 * writes the same elements as text in a fixed order, so a new field needs a matching entry in
 * both. load and save add the file handling around these two.
 */
#include "formatter/FormatterConfig.h"

#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {

// Walks down from the root element, which the path leaves out: "general/indenting/size" goes
// through general and indenting to size. The result is null when the root is not "formatter" or a
// step is missing. Of several children with the same name the first one counts.
QDomElement at(const QDomDocument& doc, const char* path)
{
    const QStringList names = QString::fromLatin1(path).split(u'/');
    QDomElement e = doc.documentElement();
    if (e.isNull() || e.tagName() != QLatin1String("formatter"))
        return QDomElement();
    for (const QString& name : names) {
        e = e.firstChildElement(name);
        if (e.isNull())
            break;
    }
    return e;
}

/// An edit's number, brought into the edit's range: kept when the element is missing or its
/// text is not a number.
void number(const QDomDocument& doc, const char* path, int low, int high, int* field)
{
    const QDomElement e = at(doc, path);
    if (e.isNull())
        return;
    bool ok = false;
    // For a range of 1 to 99, "120" becomes 99 and "0" becomes 1. A number too big for an int
    // fails to parse, so it keeps the old value instead of becoming the upper limit.
    const int v = e.text().toInt(&ok, 10);
    if (ok)
        *field = qBound(low, v, high);
}

/// A radio group: the button whose value the text equals, or none.
void radio(const QDomDocument& doc, const char* path, int buttons, int* field)
{
    // Unlike number() and list(), this forgets the old value first, so a missing element also
    // leaves the group unchecked. The comparison is by text: "1" matches, "01" does not.
    const QDomElement e = at(doc, path);
    *field = -1;
    if (e.isNull())
        return;
    const QString t = e.text();
    for (int v = 0; v < buttons; ++v)
        if (t == QString::number(v))
            *field = v;
}

/// A list's position: kept when the text is missing, not a number or no entry.
void list(const QDomDocument& doc, const char* path, int entries, int* field)
{
    const QDomElement e = at(doc, path);
    if (e.isNull())
        return;
    bool ok = false;
    const int v = e.text().toInt(&ok, 10);
    // A position outside the list is dropped, not clamped: with 2 entries, "2" leaves the field
    // alone.
    if (ok && v >= 0 && v < entries)
        *field = v;
}

// Only presence counts; an element whose text is 0 still reads as true.
bool exists(const QDomDocument& doc, const char* path)
{
    return !at(doc, path).isNull();
}

QString tag(const char* name, int value)
{
    // Both places of %1 take the name, so "size" and 3 give <size>3</size>.
    return QStringLiteral("<%1>%2</%1>").arg(QLatin1String(name)).arg(value);
}

// A false flag is written as nothing at all, because exists() reads a present element as true.
QString flag(const char* name, bool present)
{
    return present ? QStringLiteral("<%1 />").arg(QLatin1String(name)) : QString();
}

/// The written value of a radio group: its checked value, or the last one when none is.
int radioValue(int field, int last)
{
    // The parameter last is the highest value, not the number of buttons: four buttons pass 3. An
    // unchecked group is thus written as 3 and reads back as 3, not as -1.
    return field >= 0 && field < last ? field : last;
}

} // namespace

bool FormatterConfig::load(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    return fromXml(QString::fromUtf8(file.readAll()));
}

bool FormatterConfig::fromXml(const QString& xml)
{
    QDomDocument doc;
    // This is the only failure, and it comes before any field is touched. Past it the result is
    // true even if elements are missing: numbers and lists then keep their values, while flags
    // turn false and radio groups -1.
    if (!doc.setContent(xml) || doc.documentElement().isNull())
        return false;
    number(doc, "general/tabs", MinTabSize, MaxTabSize, &tabSize);
    {
        // The space attribute sits on the same element as the tab size. Anything but "1", or no
        // such element, means tabs, whereas the size would keep its old value.
        const QDomElement tabs = at(doc, "general/tabs");
        useSpaces = !tabs.isNull() && tabs.attribute(QStringLiteral("space")) == QLatin1String("1");
    }
    number(doc, "general/margin", MinMargin, MaxMargin, &rightMargin);
    number(doc, "general/comment", MinMargin, MaxMargin, &commentMargin);
    number(doc, "general/indenting/size", MinIndentSize, MaxIndentSize, &indentSize);
    thenSameLine = exists(doc, "general/indenting/then");
    loopSameLine = exists(doc, "general/indenting/loop");
    isAsSameLine = exists(doc, "general/indenting/as");
    radio(doc, "general/case/keyword", 4, &caseKeywords);
    radio(doc, "general/case/builtin", 4, &caseBuiltins);
    radio(doc, "general/case/package", 4, &casePackages);
    radio(doc, "general/case/another", 4, &caseOthers);
    radio(doc, "general/case/exception", 4, &caseExceptions);
    radio(doc, "operators/decl-variable/place", 2, &varsPlace);
    radio(doc, "operators/decl-parameter/place", 2, &argsPlace);
    list(doc, "operators/decl-parameter/style", 2, &argsStyle);
    radio(doc, "operators/comma-list/comma", 3, &comma);
    radio(doc, "operators/comma-list/place", 2, &paramsPlace);
    list(doc, "operators/comma-list/style", 2, &paramsStyle);
    list(doc, "operators/parenthesis/style", 2, &funParamsStyle);
    spaceInside = exists(doc, "operators/parenthesis/inside");
    spaceBefore = exists(doc, "operators/parenthesis/before");
    list(doc, "operators/where-list/style", 2, &boolStyle);
    list(doc, "operators/where-list/align", 2, &boolAlign);
    radio(doc, "statements/assignment/place", 2, &assignPlace);
    list(doc, "statements/select/style", 2, &selectStyle);
    list(doc, "statements/select/align", 2, &selectAlign);
    list(doc, "statements/select/under", 2, &orderStyle);
    list(doc, "statements/insert/style", 2, &insertStyle);
    list(doc, "statements/insert/align", 2, &insertAlign);
    list(doc, "statements/insert/under", 2, &intoStyle);
    list(doc, "statements/update/style", 2, &updateStyle);
    list(doc, "statements/update/align", 2, &updateAlign);
    list(doc, "statements/delete/style", 2, &deleteStyle);
    list(doc, "statements/delete/align", 2, &deleteAlign);
    return true;
}

QString FormatterConfig::toXml() const
{
    QString x = QStringLiteral("<?xml version=\"1.0\"?><formatter><general>");
    x += QStringLiteral("<tabs space=\"%1\">%2</tabs>").arg(useSpaces ? 1 : 0).arg(tabSize);
    x += tag("margin", rightMargin) + tag("comment", commentMargin);
    // The two blanks in the "as" element differ from what flag() writes, but an XML parser sees
    // the same empty element.
    x += QStringLiteral("<indenting>") + tag("size", indentSize) + flag("then", thenSameLine)
        + flag("loop", loopSameLine) + (isAsSameLine ? QStringLiteral("<as  />") : QString())
        + QStringLiteral("</indenting>");
    x += QStringLiteral("<case>") + tag("keyword", radioValue(caseKeywords, 3))
        + tag("builtin", radioValue(caseBuiltins, 3)) + tag("package", radioValue(casePackages, 3))
        + tag("another", radioValue(caseOthers, 3)) + tag("exception", radioValue(caseExceptions, 3))
        + QStringLiteral("</case></general><operators>");
    x += QStringLiteral("<decl-variable>") + tag("place", radioValue(varsPlace, 1))
        + QStringLiteral("</decl-variable>");
    // List positions are written as they are, since a list has no unchecked state to replace; only
    // the radio groups go through radioValue().
    x += QStringLiteral("<decl-parameter>") + tag("place", radioValue(argsPlace, 1))
        + tag("style", argsStyle) + QStringLiteral("</decl-parameter>");
    x += QStringLiteral("<comma-list>") + tag("comma", radioValue(comma, 2))
        + tag("place", radioValue(paramsPlace, 1)) + tag("style", paramsStyle)
        + QStringLiteral("</comma-list>");
    x += QStringLiteral("<parenthesis>") + tag("style", funParamsStyle) + flag("inside", spaceInside)
        + flag("before", spaceBefore) + QStringLiteral("</parenthesis>");
    x += QStringLiteral("<where-list>") + tag("style", boolStyle) + tag("align", boolAlign)
        + QStringLiteral("</where-list></operators><statements>");
    x += QStringLiteral("<assignment>") + tag("place", radioValue(assignPlace, 1))
        + QStringLiteral("</assignment>");
    // The element "under" carries orderStyle here and intoStyle in the insert group, matching the
    // paths in fromXml.
    x += QStringLiteral("<select>") + tag("style", selectStyle) + tag("align", selectAlign)
        + tag("under", orderStyle) + QStringLiteral("</select>");
    x += QStringLiteral("<insert>") + tag("style", insertStyle) + tag("align", insertAlign)
        + tag("under", intoStyle) + QStringLiteral("</insert>");
    x += QStringLiteral("<update>") + tag("style", updateStyle) + tag("align", updateAlign)
        + QStringLiteral("</update>");
    x += QStringLiteral("<delete>") + tag("style", deleteStyle) + tag("align", deleteAlign)
        + QStringLiteral("</delete></statements></formatter>");
    return x;
}

bool FormatterConfig::save(const QString& path, QString* error) const
{
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder)) {
        if (error)
            *error = QStringLiteral("Cannot create the folder %1").arg(QDir::toNativeSeparators(folder));
        return false;
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error)
            *error = QStringLiteral("Cannot write %1: %2")
                         .arg(QDir::toNativeSeparators(path), file.errorString());
        return false;
    }
    // The text is pure ASCII, so these bytes are also the valid UTF-8 that load() expects. A
    // failed write is remembered by QSaveFile and makes commit() below return false.
    file.write(toXml().toLatin1());
    if (!file.commit()) {
        if (error)
            *error = QStringLiteral("Cannot write %1: %2")
                         .arg(QDir::toNativeSeparators(path), file.errorString());
        return false;
    }
    return true;
}
