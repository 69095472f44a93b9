/*
 * Keeps a tree of keys and typed values in memory and mirrors it in one text file. Reads take the
 * mutex, let refresh parse the file again when its stamp has changed, and look the answer up in
 * the tree. Writes are packed into a Change for apply, which also takes a lock file against other
 * processes, refreshes, edits the tree and saves the whole file. A file that does not parse is
 * handed to SettingsFileRescue, and the tree's flags then decide what later writes may do. The
 * helpers refresh and report take no lock, so whoever calls them must hold the mutex.
 */
#include "platform/RegistryFile.h"

#include "platform/AppPaths.h"
#include "platform/SettingsFileRescue.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSaveFile>
#include <QStringDecoder>

#include <sys/stat.h>

#include <algorithm>
#include <vector>

namespace {

// parseFile compares the first meaningful line with this text exactly, so changing it would make
// existing files count as damaged.
const QString kHeader = QStringLiteral("Windows Registry Editor Version 5.00");
const QString kRootName = QStringLiteral("HKEY_CURRENT_USER");
// How long apply waits for another process. It waits with the mutex held, so reads from other
// threads of this program wait as well.
constexpr int kLockWaitMs = 10000;

// The type tells which of text, number and bytes carries the data; the other two keep their
// defaults. An empty name is the key's default value, written as "@".
struct Value {
    QString name;
    TRegDataType type = TRegDataType::rdString;
    QString text;
    quint32 number = 0;
    QByteArray bytes;
};

// A key owns its sub-keys. They sit behind pointers, so a Key* stays good when a sibling is added
// or removed, but not when the key itself or a parent of it is removed.
struct Key {
    QString name;
    QList<Value> values;                      // creation order
    std::vector<std::unique_ptr<Key>> subKeys; // case-insensitive name order

    Key* child(const QString& childName) const
    {
        for (const auto& k : subKeys)
            if (k->name.compare(childName, Qt::CaseInsensitive) == 0)
                return k.get();
        return nullptr;
    }

    Key* addChild(const QString& childName)
    {
        auto key = std::make_unique<Key>();
        key->name = childName;
        // The new key goes before the first name that sorts after it: with A and C present, B
        // lands between them. Nothing here stops a second key of the same name, so look with child
        // first.
        auto pos = std::find_if(subKeys.begin(), subKeys.end(), [&](const std::unique_ptr<Key>& k) {
            return k->name.compare(childName, Qt::CaseInsensitive) > 0;
        });
        return subKeys.insert(pos, std::move(key))->get();
    }

    bool removeChild(const QString& childName)
    {
        auto pos = std::find_if(subKeys.begin(), subKeys.end(), [&](const std::unique_ptr<Key>& k) {
            return k->name.compare(childName, Qt::CaseInsensitive) == 0;
        });
        if (pos == subKeys.end())
            return false;
        subKeys.erase(pos);
        return true;
    }

    int valueIndex(const QString& valueName) const
    {
        for (int i = 0; i < values.size(); ++i)
            if (values[i].name.compare(valueName, Qt::CaseInsensitive) == 0)
                return i;
        return -1;
    }
};

/// What identifies one saved version of the file: every atomic save makes a new inode.
struct FileStamp {
    // Two stamps of a missing file are equal, so refresh does not take a file that is still
    // missing for a changed one.
    bool exists = false;
    quint64 inode = 0;
    qint64 size = 0;
    qint64 mtimeNs = 0;
    qint64 ctimeNs = 0;
    bool operator==(const FileStamp&) const = default;
};

FileStamp stampOf(const QString& fileName)
{
    FileStamp stamp;
    struct stat st;
    if (::stat(QFile::encodeName(fileName).constData(), &st) != 0)
        return stamp;
    stamp.exists = true;
    stamp.inode = st.st_ino;
    stamp.size = st.st_size;
    stamp.mtimeNs = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    stamp.ctimeNs = qint64(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
    return stamp;
}

// ---- writing ---------------------------------------------------------------------------------

bool needsHex(const QString& text)
{
    // A value must fit on one line of the file. Text with a line break or another control
    // character therefore goes out as hex bytes instead of in quotes.
    for (QChar c : text)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return true;
    return false;
}

// Puts a backslash before each backslash and quote, which parseQuoted undoes: C:\x is written as
// "C:\\x".
QString quoted(const QString& text)
{
    QString out;
    out.reserve(text.size() + 2);
    out += QLatin1Char('"');
    for (QChar c : text) {
        if (c == QLatin1Char('\\') || c == QLatin1Char('"'))
            out += QLatin1Char('\\');
        out += c;
    }
    out += QLatin1Char('"');
    return out;
}

QString hexBytes(const QByteArray& bytes)
{
    QString out;
    out.reserve(bytes.size() * 3);
    for (int i = 0; i < bytes.size(); ++i) {
        if (i)
            out += QLatin1Char(',');
        // Without the cast a byte above 0x7f could reach the format as a negative number and print
        // as eight digits, such as ffffffff instead of ff.
        out += QString::asprintf("%02x", uchar(bytes[i]));
    }
    return out;
}

// Writes each UTF-16 unit low byte first and closes with a zero unit: "A" becomes 41,00,00,00.
// utf16Text reads the same order and drops the closing zero.
QByteArray utf16Bytes(const QString& text)
{
    QByteArray bytes;
    bytes.reserve((text.size() + 1) * 2);
    for (QChar c : text) {
        bytes.append(char(c.unicode() & 0xff));
        bytes.append(char(c.unicode() >> 8));
    }
    bytes.append('\0');
    bytes.append('\0');
    return bytes;
}

QString valueLine(const Value& v)
{
    QString line = v.name.isEmpty() ? QStringLiteral("@") : quoted(v.name);
    line += QLatin1Char('=');
    switch (v.type) {
    case TRegDataType::rdString:
        line += needsHex(v.text) ? QStringLiteral("hex(1):") + hexBytes(utf16Bytes(v.text)) : quoted(v.text);
        break;
    case TRegDataType::rdExpandString:
        line += QStringLiteral("hex(2):") + hexBytes(utf16Bytes(v.text));
        break;
    case TRegDataType::rdInteger:
        line += QString::asprintf("dword:%08x", v.number);
        break;
    case TRegDataType::rdBinary:
    case TRegDataType::rdUnknown:
        line += QStringLiteral("hex:") + hexBytes(v.bytes);
        break;
    }
    return line;
}

// Writes a key, then its sub-keys below it, each under its full path. An empty sub-key still gets
// its bracket line, because that line is the only record that it exists; the root exists anyway,
// so it is written only when it has values.
void writeKey(const Key& key, const QString& path, bool isRoot, QString& out)
{
    if (!isRoot || !key.values.isEmpty()) {
        out += QLatin1Char('[') + path + QStringLiteral("]\n");
        for (const Value& v : key.values)
            out += valueLine(v) + QLatin1Char('\n');
        out += QLatin1Char('\n');
    }
    for (const auto& child : key.subKeys)
        writeKey(*child, path + QLatin1Char('\\') + child->name, false, out);
}

QByteArray serialize(const Key& root)
{
    QString out = kHeader + QStringLiteral("\n\n");
    writeKey(root, kRootName, true, out);
    return out.toUtf8();
}

// ---- reading ---------------------------------------------------------------------------------

bool parseQuoted(const QString& line, int& pos, QString* text)
{
    // pos must stand on the opening quote. On success it ends just after the closing one, where
    // parseFile looks for "=" and parseData for stray text; without a closing quote the result is
    // false and *text is untouched.
    if (pos >= line.size() || line[pos] != QLatin1Char('"'))
        return false;
    ++pos;
    QString out;
    while (pos < line.size()) {
        QChar c = line[pos++];
        if (c == QLatin1Char('"')) {
            *text = out;
            return true;
        }
        if (c == QLatin1Char('\\') && pos < line.size()) {
            QChar next = line[pos];
            // Only these two characters can be escaped. A backslash before any other one is kept
            // as text, so a hand-typed "C:\Temp" reads as C:\Temp.
            if (next == QLatin1Char('\\') || next == QLatin1Char('"')) {
                out += next;
                ++pos;
                continue;
            }
        }
        out += c;
    }
    return false;
}

bool parseHex(const QString& text, QByteArray* bytes)
{
    bytes->clear();
    const QString trimmed = text.trimmed();
    // No digits at all is a valid empty array, while an empty part between commas, as in 01,,02,
    // fails below.
    if (trimmed.isEmpty())
        return true;
    const QStringList parts = trimmed.split(QLatin1Char(','));
    for (const QString& part : parts) {
        bool ok = false;
        const QString p = part.trimmed();
        if (p.size() < 1 || p.size() > 2)
            return false;
        const uint b = p.toUInt(&ok, 16);
        if (!ok)
            return false;
        bytes->append(char(b));
    }
    return true;
}

bool utf16Text(const QByteArray& bytes, QString* text)
{
    // Each character takes two bytes, so an odd count means that data was cut off or mistyped.
    if (bytes.size() % 2)
        return false;
    QString out;
    out.reserve(bytes.size() / 2);
    // The second byte of a pair is the high one: 41,00 gives 0x0041, the letter A.
    for (int i = 0; i + 1 < bytes.size(); i += 2)
        out += QChar(ushort(uchar(bytes[i]) | (uchar(bytes[i + 1]) << 8)));
    while (out.endsWith(QChar(0)))
        out.chop(1);
    *text = out;
    return true;
}

/// Parses the value data after "=": false when it is not a form this store writes.
bool parseData(const QString& data, Value* v, bool* erase)
{
    *erase = false;
    // A line such as "Name"=- removes the value instead of setting it, which matters when a file
    // repeats a name.
    if (data == QLatin1String("-")) {
        *erase = true;
        return true;
    }
    if (data.startsWith(QLatin1Char('"'))) {
        int pos = 0;
        if (!parseQuoted(data, pos, &v->text) || !data.mid(pos).trimmed().isEmpty())
            return false;
        v->type = TRegDataType::rdString;
        return true;
    }
    // Quoted text was dealt with above, so a colon inside it cannot be mistaken for the end of a
    // type prefix.
    const int colon = data.indexOf(QLatin1Char(':'));
    if (colon < 0)
        return false;
    const QString kind = data.left(colon).trimmed().toLower();
    const QString rest = data.mid(colon + 1);
    if (kind == QLatin1String("dword")) {
        const QString digits = rest.trimmed();
        bool ok = false;
        v->number = digits.toUInt(&ok, 16);
        v->type = TRegDataType::rdInteger;
        // Short numbers are fine, as dword:1 gives 1. More than eight digits are refused even when
        // leading zeros would make the number fit.
        return ok && !digits.isEmpty() && digits.size() <= 8;
    }
    QByteArray bytes;
    if (!parseHex(rest, &bytes))
        return false;
    if (kind == QLatin1String("hex")) {
        v->type = TRegDataType::rdBinary;
        v->bytes = bytes;
        return true;
    }
    if (kind == QLatin1String("hex(1)") || kind == QLatin1String("hex(2)")) {
        v->type = kind == QLatin1String("hex(1)") ? TRegDataType::rdString : TRegDataType::rdExpandString;
        return utf16Text(bytes, &v->text);
    }
    // This form is read but not written: 01,00,00,00 gives 1, and the next save writes it as
    // dword:00000001.
    if (kind == QLatin1String("hex(4)")) {
        if (bytes.size() != 4)
            return false;
        v->type = TRegDataType::rdInteger;
        v->number = quint32(uchar(bytes[0])) | quint32(uchar(bytes[1])) << 8 | quint32(uchar(bytes[2])) << 16
                    | quint32(uchar(bytes[3])) << 24;
        return true;
    }
    return false;
}

// Fills *root from the whole text or stops at the first bad line. Every failure must set *error,
// because refresh looks at that text and not at the result. A failed run leaves *root half filled,
// so pass a tree that can be thrown away.
bool parseFile(const QByteArray& raw, Key* root, QString* error)
{
    QString text;
    // The first bytes choose the encoding: FF FE means UTF-16, anything else is read as UTF-8 with
    // or without its mark. The store itself saves UTF-8 without a mark.
    if (raw.startsWith("\xff\xfe")) {
        QStringDecoder decoder(QStringDecoder::Utf16LE);
        text = decoder(raw.mid(2));
        if (decoder.hasError()) {
            *error = QStringLiteral("the text is not valid UTF-16");
            return false;
        }
    } else {
        QStringDecoder decoder(QStringDecoder::Utf8);
        text = decoder(raw.startsWith("\xef\xbb\xbf") ? raw.mid(3) : raw);
        if (decoder.hasError()) {
            *error = QStringLiteral("the text is not valid UTF-8");
            return false;
        }
    }
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    const QStringList lines = text.split(QLatin1Char('\n'));

    bool headerSeen = false;
    Key* current = nullptr;
    for (int i = 0; i < lines.size(); ++i) {
        // Taken before continued lines are joined, so a message names the line where the entry
        // starts.
        const int lineNo = i + 1;
        QString line = lines[i];
        // Long hex data continues on the next line after a trailing backslash.
        while (line.endsWith(QLatin1Char('\\')) && !line.trimmed().startsWith(QLatin1Char('['))
               && i + 1 < lines.size()) {
            // Drops the backslash and the next line's indent: "hex:01,\" followed by "  02"
            // becomes "hex:01,02". Moving i along keeps the joined line from being parsed a second
            // time.
            line.chop(1);
            line += lines[++i].trimmed();
        }
        const QString trimmed = line.trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith(QLatin1Char(';')))
            continue;
        if (!headerSeen) {
            if (trimmed != kHeader) {
                *error = QStringLiteral("line %1 is not the header \"%2\"").arg(lineNo).arg(kHeader);
                return false;
            }
            headerSeen = true;
            continue;
        }
        if (line.startsWith(QLatin1Char('['))) {
            const QString body = line.trimmed();
            if (!body.endsWith(QLatin1Char(']'))) {
                *error = QStringLiteral("line %1: a key line has no closing bracket").arg(lineNo);
                return false;
            }
            QString path = body.mid(1, body.size() - 2);
            // A minus after the bracket asks for removal: [-HKEY_CURRENT_USER\A] deletes A with
            // everything below it, as read so far.
            const bool remove = path.startsWith(QLatin1Char('-'));
            if (remove)
                path.remove(0, 1);
            QStringList names = path.split(QLatin1Char('\\'));
            if (names.isEmpty() || names.first().compare(kRootName, Qt::CaseInsensitive) != 0) {
                *error = QStringLiteral("line %1: the key is not under %2").arg(lineNo).arg(kRootName);
                return false;
            }
            names.removeFirst();
            // Two backslashes in a row or one at the end leave an empty name, which splitKeyPath
            // refuses too, so no caller could reach such a key.
            if (names.contains(QString())) {
                *error = QStringLiteral("line %1: the key path has an empty name").arg(lineNo);
                return false;
            }
            if (remove) {
                Key* parent = root;
                // Walks down to the parent of the last name. A missing key along the way ends the
                // walk without an error, since there is nothing to remove.
                for (int n = 0; parent && n + 1 < names.size(); ++n)
                    parent = parent->child(names[n]);
                if (parent && !names.isEmpty())
                    parent->removeChild(names.last());
                // A removed key cannot take values, so a value line that follows directly is an
                // error rather than landing in the key before it.
                current = nullptr;
                continue;
            }
            current = root;
            // Parents without a line of their own are created on the way, and a second section for
            // the same key adds to the first.
            for (const QString& name : names) {
                Key* next = current->child(name);
                current = next ? next : current->addChild(name);
            }
            continue;
        }
        // A value line: "name"=data or @=data.
        Value v;
        int pos = 0;
        if (line.startsWith(QLatin1Char('@'))) {
            pos = 1;
        } else if (!parseQuoted(line, pos, &v.name)) {
            *error = QStringLiteral("line %1 is neither a key nor a value").arg(lineNo);
            return false;
        }
        if (pos >= line.size() || line[pos] != QLatin1Char('=')) {
            *error = QStringLiteral("line %1: \"=\" expected after the value name").arg(lineNo);
            return false;
        }
        if (!current) {
            *error = QStringLiteral("line %1: a value outside of any key").arg(lineNo);
            return false;
        }
        bool erase = false;
        if (!parseData(line.mid(pos + 1).trimmed(), &v, &erase)) {
            *error = QStringLiteral("line %1: the value \"%2\" has data of an unknown form").arg(lineNo).arg(v.name);
            return false;
        }
        // When a name comes twice the last line wins, but the value keeps the place of the first
        // one in the order.
        const int index = current->valueIndex(v.name);
        if (erase) {
            if (index >= 0)
                current->values.removeAt(index);
        } else if (index >= 0) {
            current->values[index] = v;
        } else {
            current->values.append(v);
        }
    }
    // An empty or blank file is a valid empty store. One that holds nothing but comment lines is
    // not, because it has content and no header.
    if (!headerSeen && !raw.trimmed().isEmpty()) {
        *error = QStringLiteral("the header \"%1\" is missing").arg(kHeader);
        return false;
    }
    return true;
}

RegistryFile* g_instance = nullptr;

} // namespace

// The copy in memory. root matches the saved version that stamp describes, and setting loaded to
// false makes the next refresh read the file whatever the stamp says.
struct RegistryFile::Tree {
    Key root;
    FileStamp stamp;
    bool loaded = false;
    bool unsaved = false; // memory holds data the file lost (a damaged file was set aside)
    /// Whether writing is safe: false after a damaged file could not be set aside.
    bool writable = true;

    Key* find(const QStringList& names) const
    {
        // An empty list of names gives the root, so a caller needs no special case for it. The
        // cast lets a const tree hand out keys that apply may change.
        Key* key = const_cast<Key*>(&root);
        for (const QString& name : names) {
            key = key->child(name);
            if (!key)
                return nullptr;
        }
        return key;
    }

    Key* findOrCreate(const QStringList& names)
    {
        Key* key = &root;
        for (const QString& name : names) {
            Key* next = key->child(name);
            key = next ? next : key->addChild(name);
        }
        return key;
    }
};

// One write on its way to apply. SetValue uses the whole value, DeleteValue just its name, and the
// two key kinds ignore it; for the key kinds, path ends with the key meant.
struct RegistryFile::Change {
    enum Kind { CreateKey, DeleteKey, SetValue, DeleteValue } kind;
    QStringList path;
    Value value;
};

// Nothing is read here: loaded starts out false, so the first call that refreshes reads the file.
RegistryFile::RegistryFile(const QString& fileName, QObject* parent)
    : QObject(parent), fileName_(fileName), tree_(std::make_unique<Tree>())
{
}

// Defined here because the owned Tree must be a complete type where it is destroyed, and it is
// complete only in this source.
RegistryFile::~RegistryFile() = default;

RegistryFile* RegistryFile::instance()
{
    if (!g_instance)
        g_instance = new RegistryFile(AppPaths::registryFile());
    return g_instance;
}

void RegistryFile::setInstanceFile(const QString& fileName)
{
    // Pointers to the old instance die here, including those in TRegistry objects built on it, so
    // call this before such objects exist.
    delete g_instance;
    g_instance = new RegistryFile(fileName.isEmpty() ? AppPaths::registryFile() : fileName);
}

QString RegistryFile::fileName() const
{
    return fileName_;
}

// Drops one backslash at each end, so "\A\B" and "A\B\" both give A and B. An empty path or a lone
// backslash is valid and gives no names, meaning the root. On false, *names may still hold
// something and must not be used.
bool RegistryFile::splitKeyPath(const QString& keyPath, QStringList* names)
{
    names->clear();
    QString path = keyPath;
    if (path.startsWith(QLatin1Char('\\')))
        path.remove(0, 1);
    if (path.endsWith(QLatin1Char('\\')))
        path.chop(1);
    if (path.isEmpty())
        return true;
    // A key is written on a single bracket line, which a line break in its name would split.
    if (path.contains(QLatin1Char('\n')) || path.contains(QLatin1Char('\r')))
        return false;
    *names = path.split(QLatin1Char('\\'));
    return !names->contains(QString());
}

// Repeats are dropped only while the first one still waits in messages_. After takeMessages has
// fetched it, the same failure is reported again.
void RegistryFile::report(const QString& message)
{
    // A store that cannot save says so once, not on every later change.
    if (message == lastMessage_ && messages_.contains(message))
        return;
    messages_.append(message);
    lastMessage_ = message;
    SettingsFileRescue::Report(message);
    // The callers hold the mutex, so a directly connected slot runs inside it.
    emit messageReported(message);
}

QStringList RegistryFile::takeMessages()
{
    QMutexLocker lock(&mutex_);
    QStringList taken;
    taken.swap(messages_);
    return taken;
}

QString RegistryFile::lastMessage() const
{
    QMutexLocker lock(&mutex_);
    return lastMessage_;
}

void RegistryFile::refresh()
{
    // Taken before the file is read. If another copy replaces the file in between, the stamp kept
    // is the older one and the next call reads again; taken afterwards, it could hide that change.
    const FileStamp stamp = stampOf(fileName_);
    if (tree_->loaded && stamp == tree_->stamp)
        return;
    if (!stamp.exists) {
        // No file (yet, or removed by hand): the store is empty unless memory holds data that a
        // damaged file lost, which the next write saves again.
        if (!tree_->unsaved)
            tree_->root = Key();
        tree_->stamp = stamp;
        tree_->loaded = true;
        return;
    }
    QFile file(fileName_);
    QString error;
    // Parsed apart from the live tree, so a damaged file leaves the last good data in memory.
    Key parsed;
    if (!file.open(QIODevice::ReadOnly)) {
        error = file.errorString();
    } else {
        const QByteArray raw = file.readAll();
        file.close();
        parseFile(raw, &parsed, &error);
    }
    if (error.isEmpty()) {
        tree_->root = std::move(parsed);
        tree_->stamp = stamp;
        tree_->loaded = true;
        tree_->unsaved = false;
        return;
    }
    QString newName;
    report(SettingsFileRescue::setAside(fileName_, error, &newName));
    if (newName.isEmpty()) {
        // Could not move it out of the way: never overwrite what may still be recovered.
        tree_->writable = false;
        // Keeping the stamp stops every read from trying the same damaged file again. apply clears
        // loaded when it wants another try.
        tree_->stamp = stamp;
    } else {
        // The file has just been moved away, so the stamp taken above no longer fits.
        tree_->stamp = stampOf(fileName_);
        // Data read earlier in this run is worth saving again. On the first read, or with an empty
        // tree, there is nothing to bring back, so the flag stays false.
        tree_->unsaved = tree_->loaded && (!tree_->root.values.isEmpty() || !tree_->root.subKeys.empty());
    }
    tree_->loaded = true;
}

// Every write ends here. True means that the store holds the wanted state, even when no save was
// needed; false means that the change was not saved or that the key or value to delete does not
// exist.
bool RegistryFile::apply(const Change& change)
{
    QMutexLocker locker(&mutex_);
    const QFileInfo info(fileName_);
    // The folder must exist before the lock file can be created in it.
    QDir().mkpath(info.absolutePath());
    // The lock sits on a file of its own because each save replaces the settings file. It is held
    // until return, so no other copy that takes it can save between the refresh and the new stamp.
    QLockFile lock(fileName_ + QStringLiteral(".lock"));
    if (!lock.tryLock(kLockWaitMs)) {
        report(QStringLiteral("The settings file \"%1\" is locked by another program; the change was not saved.")
                   .arg(QDir::toNativeSeparators(fileName_)));
        return false;
    }
    // Always start from what is on disk now, so a change another copy saved is kept.
    refresh();
    if (!tree_->writable) {
        // A damaged file that could not be set aside stays untouched; try again to move it.
        tree_->loaded = false;
        // refresh can clear this flag but does not set it, so it is set here before the second
        // try. If the damaged file still cannot be moved, the flag is false again afterwards and
        // the write is given up.
        tree_->writable = true;
        refresh();
        if (!tree_->writable)
            return false;
    }
    bool changed = false;
    switch (change.kind) {
    case Change::CreateKey:
        if (!tree_->find(change.path)) {
            tree_->findOrCreate(change.path);
            changed = true;
        }
        break;
    case Change::DeleteKey: {
        // The root has no parent to be removed from, and the call to last below needs at least one
        // name.
        if (change.path.isEmpty())
            return false;
        Key* parent = tree_->find(change.path.mid(0, change.path.size() - 1));
        if (!parent || !parent->removeChild(change.path.last()))
            return false;
        changed = true;
        break;
    }
    case Change::SetValue: {
        // Creates the key and its parents when missing. A new key has no values, so the append
        // below marks the change and the key is saved along with its value.
        Key* key = tree_->findOrCreate(change.path);
        const int index = key->valueIndex(change.value.name);
        if (index >= 0) {
            Value& old = key->values[index];
            // The stored spelling of the name stays that of its creation.
            Value replaced = change.value;
            replaced.name = old.name;
            // Writing what is already there leaves changed false and spares a save. The same text
            // under another type does count as a change.
            changed = old.type != replaced.type || old.text != replaced.text || old.number != replaced.number
                      || old.bytes != replaced.bytes;
            old = replaced;
        } else {
            key->values.append(change.value);
            changed = true;
        }
        break;
    }
    case Change::DeleteValue: {
        Key* key = tree_->find(change.path);
        const int index = key ? key->valueIndex(change.value.name) : -1;
        if (index < 0)
            return false;
        key->values.removeAt(index);
        changed = true;
        break;
    }
    }
    // With unsaved set, even a write that changes nothing goes on to save, because the file on
    // disk lacks what memory still holds.
    if (!changed && !tree_->unsaved)
        return true;

    // The data goes to a temporary file that takes the real name at commit, so a crash halfway
    // leaves the earlier file whole.
    QSaveFile out(fileName_);
    bool saved = out.open(QIODevice::WriteOnly);
    if (saved) {
        // Narrowed before the data is written, so the temporary file does not hold it under wider
        // rights.
        out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        saved = out.write(serialize(tree_->root)) >= 0 && out.commit();
    }
    if (!saved) {
        report(QStringLiteral("The settings file \"%1\" could not be saved: %2")
                   .arg(QDir::toNativeSeparators(fileName_), out.errorString()));
        tree_->loaded = false; // memory no longer matches the file: read it again next time
        return false;
    }
    QFile::setPermissions(fileName_, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // The save gave the file a new stamp. Recording it keeps the next refresh from parsing what
    // the tree already holds.
    tree_->stamp = stampOf(fileName_);
    tree_->unsaved = false;
    return true;
}

bool RegistryFile::keyExists(const QString& keyPath)
{
    QStringList names;
    if (!splitKeyPath(keyPath, &names))
        return false;
    QMutexLocker lock(&mutex_);
    refresh();
    return tree_->find(names) != nullptr;
}

bool RegistryFile::createKey(const QString& keyPath)
{
    QStringList names;
    if (!splitKeyPath(keyPath, &names))
        return false;
    {
        // Looks first, so opening a key that exists needs neither the lock file nor a save. The
        // block ends the mutex lock before apply takes it again; apply repeats the check, as
        // another copy may have made the key meanwhile.
        QMutexLocker lock(&mutex_);
        refresh();
        if (tree_->find(names))
            return true;
    }
    return apply(Change{Change::CreateKey, names, Value()});
}

bool RegistryFile::deleteKey(const QString& keyPath)
{
    QStringList names;
    // An empty path would mean the whole store, so it is refused before the lock file is touched.
    if (!splitKeyPath(keyPath, &names) || names.isEmpty())
        return false;
    return apply(Change{Change::DeleteKey, names, Value()});
}

QStringList RegistryFile::subKeyNames(const QString& keyPath)
{
    QStringList names, result;
    if (!splitKeyPath(keyPath, &names))
        return result;
    QMutexLocker lock(&mutex_);
    refresh();
    // An unknown key gives the same empty list as a key without sub-keys; use keyExists to tell
    // them apart.
    if (const Key* key = tree_->find(names))
        for (const auto& child : key->subKeys)
            result.append(child->name);
    return result;
}

QStringList RegistryFile::valueNames(const QString& keyPath)
{
    QStringList names, result;
    if (!splitKeyPath(keyPath, &names))
        return result;
    QMutexLocker lock(&mutex_);
    refresh();
    if (const Key* key = tree_->find(names))
        for (const Value& v : key->values)
            result.append(v.name);
    return result;
}

bool RegistryFile::valueExists(const QString& keyPath, const QString& name)
{
    // Works because neither the parser nor the write methods store a value as rdUnknown.
    return dataType(keyPath, name) != TRegDataType::rdUnknown;
}

TRegDataType RegistryFile::dataType(const QString& keyPath, const QString& name)
{
    TRegDataType type = TRegDataType::rdUnknown;
    readValue(keyPath, name, &type, nullptr, nullptr, nullptr);
    return type;
}

// Each output pointer may be null. On failure just *type is set, to rdUnknown, and the caller's
// other variables keep what they held. On success the outputs that do not fit the type receive
// defaults, so check the type before using them.
bool RegistryFile::readValue(const QString& keyPath, const QString& name, TRegDataType* type, QString* text,
                             quint32* number, QByteArray* bytes)
{
    if (type)
        *type = TRegDataType::rdUnknown;
    QStringList names;
    if (!splitKeyPath(keyPath, &names))
        return false;
    QMutexLocker lock(&mutex_);
    refresh();
    const Key* key = tree_->find(names);
    const int index = key ? key->valueIndex(name) : -1;
    if (index < 0)
        return false;
    // Points into the tree, which the next refresh may replace, so everything is copied out while
    // the mutex is held.
    const Value& v = key->values[index];
    if (type)
        *type = v.type;
    if (text)
        *text = v.text;
    if (number)
        *number = v.number;
    if (bytes)
        *bytes = v.bytes;
    return true;
}

namespace {
// Names are written in quotes on one line and have no hex form as text has, so line breaks are
// refused. An empty name passes and means the default value.
bool validValueName(const QString& name)
{
    return !name.contains(QLatin1Char('\n')) && !name.contains(QLatin1Char('\r'));
}
} // namespace

bool RegistryFile::writeText(const QString& keyPath, const QString& name, const QString& text, TRegDataType type)
{
    QStringList names;
    if (!splitKeyPath(keyPath, &names) || !validValueName(name))
        return false;
    Value v;
    v.name = name;
    // Any type other than rdExpandString is stored as plain text, so a wrong argument cannot label
    // text as a number or as bytes.
    v.type = type == TRegDataType::rdExpandString ? type : TRegDataType::rdString;
    v.text = text;
    return apply(Change{Change::SetValue, names, v});
}

bool RegistryFile::writeNumber(const QString& keyPath, const QString& name, quint32 number)
{
    QStringList names;
    if (!splitKeyPath(keyPath, &names) || !validValueName(name))
        return false;
    Value v;
    v.name = name;
    v.type = TRegDataType::rdInteger;
    v.number = number;
    return apply(Change{Change::SetValue, names, v});
}

bool RegistryFile::writeBytes(const QString& keyPath, const QString& name, const QByteArray& bytes)
{
    QStringList names;
    if (!splitKeyPath(keyPath, &names) || !validValueName(name))
        return false;
    Value v;
    v.name = name;
    v.type = TRegDataType::rdBinary;
    v.bytes = bytes;
    return apply(Change{Change::SetValue, names, v});
}

bool RegistryFile::deleteValue(const QString& keyPath, const QString& name)
{
    QStringList names;
    if (!splitKeyPath(keyPath, &names))
        return false;
    // apply looks just at the name here, so the type and data can keep their defaults.
    Value v;
    v.name = name;
    return apply(Change{Change::DeleteValue, names, v});
}
