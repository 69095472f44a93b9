/*
 * Keeps the settings file as a flat list of node paths and texts, and turns it into an XML tree
 * only when saving. Reads and writes work on the list in memory, while changed_ and removed_
 * record what this object did since the last save or reload. save() takes a lock, reads the file
 * again, applies the removals and then the changes, and replaces the file in one step. After a
 * successful save the merged result becomes the list in memory, so values written by another copy
 * of the program show up here too.
 */
#include "platform/IdeSettings.h"

#include "platform/AppPaths.h"
#include "platform/SettingsFileRescue.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSaveFile>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <memory>
#include <vector>

namespace {

const QString kRoot = QStringLiteral("Configuration");

bool isNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('.') || c == QLatin1Char('-');
}

// Makes a valid element name: "a b" becomes "a_b", "1x" becomes "_1x" and an empty name "_".
// Different names can end up the same, as "a b" and "a_b" do, and then share one value.
QString nodeName(const QString& name)
{
    QString out;
    out.reserve(name.size() + 1);
    for (QChar c : name)
        out += isNameChar(c) ? c : QLatin1Char('_');
    if (out.isEmpty() || !(out[0].isLetter() || out[0] == QLatin1Char('_')))
        out.prepend(QLatin1Char('_'));
    return out;
}

// The added slash keeps the match on whole parts: "General/ab" is not under "General/a".
bool underPrefix(const QString& path, const QString& prefix)
{
    return path == prefix || path.startsWith(prefix + QLatin1Char('/'));
}

// One element of the tree that save() builds. Children are held by pointer, so a Node* stays valid
// when its parent's vector grows.
struct Node {
    QString name;
    QString text;
    std::vector<std::unique_ptr<Node>> children;

    // Finds the child or appends it, so paths with a common section share one element and
    // first-seen order is kept.
    Node* child(const QString& childName)
    {
        for (auto& c : children)
            if (c->name == childName)
                return c.get();
        children.push_back(std::make_unique<Node>());
        children.back()->name = childName;
        return children.back().get();
    }
};

// XML 1.0 text cannot hold control characters other than tab and line feed, unpaired
// surrogates or U+FFFE/U+FFFF, and a reader turns CR and CR LF into LF. A value holding any of
// them is written as the hex of its UTF-16 units, marked by an attribute, so it reads back exactly.
const QString kEncodingAttribute = QStringLiteral("encoding");
const QString kUtf16Hex = QStringLiteral("utf16hex");

bool needsEncoding(const QString& text)
{
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = text[i].unicode();
        if ((c < 0x20 && c != u'\t' && c != u'\n') || c == 0xFFFE || c == 0xFFFF)
            return true;
        // A high surrogate is fine only with a low one right after it; the pair is then stepped
        // over as a whole, so the low half is not taken for a stray.
        if (QChar::isHighSurrogate(c)) {
            if (i + 1 >= n || !QChar::isLowSurrogate(text[i + 1].unicode()))
                return true;
            ++i;
        } else if (QChar::isLowSurrogate(c)) {
            return true;
        }
    }
    return false;
}

// Four digits for each unit, with leading zeros, let the decoder cut at fixed places: "A" and a
// carriage return give "0041000d".
QString encodeUtf16Hex(const QString& text)
{
    QString out;
    out.reserve(text.size() * 4);
    for (const QChar c : text)
        out += QStringLiteral("%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
    return out;
}

// Fails when the length is not a multiple of four or a group is not a hex number; the output may
// then hold the units decoded so far.
bool decodeUtf16Hex(const QString& hex, QString* text)
{
    if (hex.size() % 4 != 0)
        return false;
    text->clear();
    text->reserve(hex.size() / 4);
    for (qsizetype i = 0; i < hex.size(); i += 4) {
        bool ok = false;
        const uint unit = QStringView(hex).mid(i, 4).toUInt(&ok, 16);
        if (!ok)
            return false;
        text->append(QChar(char16_t(unit)));
    }
    return true;
}

void writeNode(QXmlStreamWriter& xml, const Node& node)
{
    xml.writeStartElement(node.name);
    // Only a leaf writes its text. A node that has both a value and children loses the value in
    // the file, so a path should not serve as value and section at once.
    if (node.children.empty()) {
        if (needsEncoding(node.text)) {
            xml.writeAttribute(kEncodingAttribute, kUtf16Hex);
            xml.writeCharacters(encodeUtf16Hex(node.text));
        } else {
            xml.writeCharacters(node.text);
        }
    } else {
        for (const auto& c : node.children)
            writeNode(xml, *c);
    }
    xml.writeEndElement();
}

} // namespace

IdeSettings::IdeSettings(const QString& fileName)
    : fileName_(fileName.isEmpty() ? AppPaths::ideSettingsFile() : fileName)
{
    reload();
}

// Saves only when something is pending. The result cannot reach the caller here, so call save()
// directly where a failure matters.
IdeSettings::~IdeSettings()
{
    if (!changed_.isEmpty() || !removed_.isEmpty())
        save();
}

// Empty parts are dropped, so "General\\a" and "General\a" name the same value. A slash inside a
// part becomes "_", which leaves the slash free as the separator of stored paths.
QString IdeSettings::nodePath(const QString& path)
{
    QStringList parts = path.split(QLatin1Char('\\'), Qt::SkipEmptyParts);
    for (QString& part : parts)
        part = nodeName(part);
    return parts.join(QLatin1Char('/'));
}

// A missing or blank file is a success with no entries. On failure the list may hold the values
// read before the error, so callers clear it.
bool IdeSettings::readFile(Entries* entries, QString* error) const
{
    entries->clear();
    QFile file(fileName_);
    if (!file.exists())
        return true;
    if (!file.open(QIODevice::ReadOnly)) {
        *error = file.errorString();
        return false;
    }
    const QByteArray raw = file.readAll();
    if (raw.trimmed().isEmpty())
        return true;
    QXmlStreamReader xml(raw);
    QStringList stack;
    QString text;
    bool hadChild = false;
    // Runs parallel to the stack, one flag for each open element, telling whether a child was met
    // inside it.
    QList<bool> childSeen;
    bool encoded = false;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            if (stack.isEmpty() && xml.name() != kRoot) {
                *error = QStringLiteral("the root node is not \"%1\"").arg(kRoot);
                return false;
            }
            if (!childSeen.isEmpty())
                childSeen.last() = true;
            stack.append(xml.name().toString());
            childSeen.append(false);
            encoded = xml.attributes().value(kEncodingAttribute) == kUtf16Hex;
            // Drops the indentation gathered since the last tag, so a leaf's text starts empty.
            text.clear();
        } else if (xml.isCharacters()) {
            text += xml.text();
        } else if (xml.isEndElement()) {
            hadChild = childSeen.takeLast();
            // Values come from leaves below the root; the text of an element with children is just
            // layout. With the stack Configuration, General, a the entry's path is "General/a".
            if (!hadChild && stack.size() > 1) {
                QString value = text;
                if (encoded && !decodeUtf16Hex(text.trimmed(), &value)) {
                    *error = QStringLiteral("a damaged encoded value, line %1").arg(xml.lineNumber());
                    return false;
                }
                entries->append({stack.mid(1).join(QLatin1Char('/')), value});
            }
            encoded = false;
            stack.removeLast();
            text.clear();
        }
    }
    // The loop ends on a parse error as well as at the end of the document, so the two are told
    // apart here.
    if (xml.hasError()) {
        *error = QStringLiteral("%1, line %2").arg(xml.errorString()).arg(xml.lineNumber());
        return false;
    }
    return true;
}

void IdeSettings::reload()
{
    changed_.clear();
    removed_.clear();
    QString error;
    // Entries read before the damage are dropped too, so the object starts empty rather than half
    // filled.
    if (!readFile(&entries_, &error)) {
        entries_.clear();
        lastMessage_ = SettingsFileRescue::setAside(fileName_, error);
    }
}

bool IdeSettings::contains(const QString& path) const
{
    const QString node = nodePath(path);
    for (const auto& e : entries_)
        if (e.first == node)
            return true;
    return false;
}

QString IdeSettings::readString(const QString& path, const QString& def) const
{
    const QString node = nodePath(path);
    for (const auto& e : entries_)
        if (e.first == node)
            return e.second;
    return def;
}

// Goes through readString() without a default, so a missing value is empty text, fails to convert
// and yields def.
int IdeSettings::readInteger(const QString& path, int def) const
{
    bool ok = false;
    const int value = readString(path).trimmed().toInt(&ok);
    return ok ? value : def;
}

// Case and outer blanks do not matter. Other words, "1" included, give def.
bool IdeSettings::readBool(const QString& path, bool def) const
{
    const QString word = readString(path).trimmed().toUpper();
    if (word == QLatin1String("TRUE") || word == QLatin1String("YES") || word == QLatin1String("Y"))
        return true;
    if (word == QLatin1String("FALSE") || word == QLatin1String("NO") || word == QLatin1String("N"))
        return false;
    return def;
}

QByteArray IdeSettings::readBinary(const QString& path, const QByteArray& def) const
{
    // Checked first so that a stored empty value gives empty bytes while a missing one gives def.
    if (!contains(path))
        return def;
    // Aborting on errors returns def for damaged text instead of partly decoded bytes.
    const auto decoded = QByteArray::fromBase64Encoding(readString(path).trimmed().toLatin1(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    return decoded ? *decoded : def;
}

// Count decides the length: a missing or negative one gives an empty list, and a missing item
// within it an empty string.
QStringList IdeSettings::readStringList(const QString& path) const
{
    QStringList list;
    const int count = readInteger(path + QStringLiteral("\\Count"), 0);
    for (int i = 0; i < count; ++i)
        list.append(readString(path + QStringLiteral("\\Item") + QString::number(i)));
    return list;
}

void IdeSettings::set(const QString& path, const QString& value)
{
    const QString node = nodePath(path);
    if (node.isEmpty())
        return;
    // Marked even when the value stays the same, so it still wins over what another copy has
    // written by the next save.
    changed_.insert(node);
    for (auto& e : entries_) {
        if (e.first == node) {
            e.second = value;
            return;
        }
    }
    entries_.append({node, value});
}

void IdeSettings::writeString(const QString& path, const QString& value)
{
    set(path, value);
}

void IdeSettings::writeInteger(const QString& path, int value)
{
    set(path, QString::number(value));
}

void IdeSettings::writeBool(const QString& path, bool value)
{
    set(path, value ? QStringLiteral("TRUE") : QStringLiteral("FALSE"));
}

void IdeSettings::writeBinary(const QString& path, const QByteArray& value)
{
    set(path, QString::fromLatin1(value.toBase64()));
}

void IdeSettings::writeStringList(const QString& path, const QStringList& values)
{
    // Clears the old items first: going from five values to two would otherwise leave Item2 to
    // Item4 behind. save() applies removals before changes, so the items written next survive.
    remove(path);
    set(path + QStringLiteral("\\Count"), QString::number(values.size()));
    for (int i = 0; i < values.size(); ++i)
        set(path + QStringLiteral("\\Item") + QString::number(i), values[i]);
}

void IdeSettings::remove(const QString& path)
{
    const QString prefix = nodePath(path);
    if (prefix.isEmpty())
        return;
    entries_.removeIf([&](const QPair<QString, QString>& e) { return underPrefix(e.first, prefix); });
    for (auto it = changed_.begin(); it != changed_.end();)
        it = underPrefix(*it, prefix) ? changed_.erase(it) : std::next(it);
    // Remembered even if nothing matched in memory, because the file may by now hold such values
    // from another copy.
    removed_.insert(prefix);
}

// Gives the stored names with backslashes: a value written as "General\a b" is listed as
// "General\a_b".
QStringList IdeSettings::paths() const
{
    QStringList list;
    for (const auto& e : entries_)
        list.append(QString(e.first).replace(QLatin1Char('/'), QLatin1Char('\\')));
    return list;
}

bool IdeSettings::save()
{
    QDir().mkpath(QFileInfo(fileName_).absolutePath());
    // Held until the function returns, so that no other copy saves between the re-read and the
    // commit. Waiting ends after ten seconds, with the changes still pending.
    QLockFile lock(fileName_ + QStringLiteral(".lock"));
    if (!lock.tryLock(10000)) {
        lastMessage_ = QStringLiteral("The settings file \"%1\" is locked by another program; the window layout "
                                      "was not saved.")
                           .arg(QDir::toNativeSeparators(fileName_));
        return false;
    }
    // Lay this object's changes over what is on disk now, so another copy's values are kept.
    Entries merged;
    QString error;
    if (!readFile(&merged, &error)) {
        merged.clear();
        lastMessage_ = SettingsFileRescue::setAside(fileName_, error);
    }
    // Must come before the changes are laid over, or a value written after remove() would be lost
    // again.
    for (const QString& prefix : std::as_const(removed_))
        merged.removeIf([&](const QPair<QString, QString>& e) { return underPrefix(e.first, prefix); });
    for (const auto& e : std::as_const(entries_)) {
        // Values this object only read are left as the file has them. If another copy set a width
        // to 300 and this one still holds 200 unchanged, 300 stays.
        if (!changed_.contains(e.first))
            continue;
        bool found = false;
        for (auto& m : merged) {
            if (m.first == e.first) {
                m.second = e.second;
                found = true;
                break;
            }
        }
        if (!found)
            merged.append(e);
    }

    Node root;
    root.name = kRoot;
    // Walks each path from the root, creating missing elements: "General/a" and "General/b" become
    // two children of one General element.
    for (const auto& e : std::as_const(merged)) {
        Node* node = &root;
        for (const QString& part : e.first.split(QLatin1Char('/')))
            node = node->child(part);
        node->text = e.second;
    }
    QByteArray data;
    {
        QXmlStreamWriter xml(&data);
        xml.setAutoFormatting(true);
        xml.writeStartDocument();
        writeNode(xml, root);
        xml.writeEndDocument();
    }
    // Writes to a temporary file that commit() puts in place of the old one, so a failure before
    // that leaves the previous settings as they were.
    QSaveFile out(fileName_);
    bool saved = out.open(QIODevice::WriteOnly);
    if (saved) {
        // Set before any data is written, so the contents are readable by the owner alone from the
        // start.
        out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        // A short write skips commit(), and the temporary file is then discarded.
        saved = out.write(data) == data.size() && out.commit();
    }
    if (!saved) {
        lastMessage_ = QStringLiteral("The settings file \"%1\" could not be saved: %2")
                           .arg(QDir::toNativeSeparators(fileName_), out.errorString());
        return false;
    }
    // Reached only after the commit; a failed save keeps both change sets, so a later call can try
    // again.
    entries_ = merged;
    changed_.clear();
    removed_.clear();
    return true;
}
