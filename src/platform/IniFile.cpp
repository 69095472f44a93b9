/*
 * Parses a settings file into sections and lines, answers lookups from them, and writes them back
 * with comments and order kept. A setter changes the in-memory sections at once, so reads see the
 * new value, and also records the change in a pending list. Saving takes a lock, parses the file
 * again into a second object, replays the pending list over it and writes the result, which then
 * becomes this object's content. No setter touches the disk, so changes last only once UpdateFile
 * succeeds. An entry with an empty key stands for a raw line, and key searches skip it.
 */
#include "platform/IniFile.h"

#include "platform/SettingsFileRescue.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSaveFile>
#include <QStringDecoder>

namespace {

// Picks the values that a plain name=value line would change on reading, since the reader splits
// at line breaks, trims blanks and takes an outer pair of quotes as quoting. A backslash alone
// needs no quotes, because escapes are decoded only inside them: C:\temp is stored as it stands.
bool needsQuotes(const QString& value)
{
    // front() and back() below need at least one character.
    if (value.isEmpty())
        return false;
    return value.contains(QLatin1Char('\n')) || value.contains(QLatin1Char('\r')) || value.front().isSpace()
           || value.back().isSpace() || value.startsWith(QLatin1Char('"'));
}

// The inverse of decodeValue. The text x"y with a blank before it is written as " x\"y".
QString encodeValue(const QString& value)
{
    if (!needsQuotes(value))
        return value;
    QString out = QStringLiteral("\"");
    for (QChar c : value) {
        if (c == QLatin1Char('\\'))
            out += QStringLiteral("\\\\");
        else if (c == QLatin1Char('"'))
            out += QStringLiteral("\\\"");
        else if (c == QLatin1Char('\n'))
            out += QStringLiteral("\\n");
        else if (c == QLatin1Char('\r'))
            out += QStringLiteral("\\r");
        else
            out += c;
    }
    out += QLatin1Char('"');
    return out;
}

QString decodeValue(const QString& raw)
{
    // Blanks around the value are dropped first, so only a quoted value can keep its outer blanks.
    // A value without a quote at both ends is returned without any unescaping.
    const QString value = raw.trimmed();
    if (value.size() < 2 || !value.startsWith(QLatin1Char('"')) || !value.endsWith(QLatin1Char('"')))
        return value;
    QString out;
    for (int i = 1; i < value.size() - 1; ++i) {
        QChar c = value[i];
        if (c == QLatin1Char('\\') && i + 1 < value.size() - 1) {
            const QChar next = value[++i];
            if (next == QLatin1Char('n'))
                out += QLatin1Char('\n');
            else if (next == QLatin1Char('r'))
                out += QLatin1Char('\r');
            else
                out += next;
        } else {
            out += c;
        }
    }
    return out;
}

} // namespace

IniFile::IniFile(const QString& fileName) : fileName_(fileName)
{
    QFile file(fileName_);
    // A missing file is no error: the object starts empty and the first save creates the file.
    if (!file.exists())
        return;
    QString error;
    QString text;
    if (!file.open(QIODevice::ReadOnly)) {
        error = file.errorString();
    } else {
        const QByteArray raw = file.readAll();
        QStringDecoder decoder(QStringDecoder::Utf8);
        // A leading byte order mark (3 bytes) is cut off here, and saving does not write one back.
        text = decoder(raw.startsWith("\xef\xbb\xbf") ? raw.mid(3) : raw);
        if (decoder.hasError())
            error = QStringLiteral("the text is not valid UTF-8");
    }
    // After a failed read or bad UTF-8 nothing is parsed, so the object stays empty instead of
    // holding half-decoded text. UpdateFile learns of it through lastMessage_.
    if (!error.isEmpty()) {
        lastMessage_ = SettingsFileRescue::setAside(fileName_, error);
        return;
    }
    // Saving writes plain \n, so a file with \r\n line ends changes to \n at its first save.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QStringList lines = text.split(QLatin1Char('\n'));
    // Text that ends in a line break splits into one extra empty string. Kept, it would add a
    // blank line to the file at each save.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    Section* current = nullptr;
    for (const QString& line : std::as_const(lines)) {
        const QString trimmed = line.trimmed();
        if (trimmed.startsWith(QLatin1Char('[')) && trimmed.endsWith(QLatin1Char(']'))) {
            const QString name = trimmed.mid(1, trimmed.size() - 2).trimmed();
            // A repeated heading continues the first section of that name, whatever its letter
            // case, so the two are merged.
            current = find(name);
            if (!current) {
                // Appending can move the sections in memory, so the pointer is taken from the list
                // afterwards. It then holds until the next heading, as nothing else here adds a
                // section.
                sections_.append(Section{name, {}});
                current = &sections_.last();
            }
            continue;
        }
        const int eq = line.indexOf(QLatin1Char('='));
        // eq <= 0 covers a line without '=' and one that starts with it. Neither has a key, so
        // both are kept raw, like a comment.
        const bool comment = trimmed.isEmpty() || trimmed.startsWith(QLatin1Char(';'))
                             || trimmed.startsWith(QLatin1Char('#')) || eq <= 0 || line.left(eq).trimmed().isEmpty();
        Line entry;
        if (comment) {
            entry.value = line;
        } else {
            entry.key = line.left(eq).trimmed();
            entry.value = decodeValue(line.mid(eq + 1));
        }
        // Even name=value lines end up in the header when no section has begun. Lookups search
        // sections only, so such lines are just carried through to the save.
        if (!current) {
            header_.append(entry);
            continue;
        }
        if (!comment) {
            bool replaced = false;
            // A repeated key keeps its first place and spelling but takes the last value: a=1
            // followed by A=2 leaves one entry, a with the value 2.
            for (Line& existing : current->lines) {
                if (!existing.key.isEmpty() && existing.key.compare(entry.key, Qt::CaseInsensitive) == 0) {
                    existing.value = entry.value;
                    replaced = true;
                    break;
                }
            }
            if (replaced)
                continue;
        }
        current->lines.append(entry);
    }
}

// The result points into sections_ and is good only until a section is added or removed; null when
// no name matches.
IniFile::Section* IniFile::find(const QString& section)
{
    for (Section& s : sections_)
        if (s.name.compare(section, Qt::CaseInsensitive) == 0)
            return &s;
    return nullptr;
}

const IniFile::Section* IniFile::find(const QString& section) const
{
    for (const Section& s : sections_)
        if (s.name.compare(section, Qt::CaseInsensitive) == 0)
            return &s;
    return nullptr;
}

bool IniFile::SectionExists(const QString& section) const
{
    return find(section) != nullptr;
}

bool IniFile::ValueExists(const QString& section, const QString& key) const
{
    // Without the test for an empty key, a blank key name would match the first comment or blank
    // line.
    if (const Section* s = find(section))
        for (const Line& line : s->lines)
            if (!line.key.isEmpty() && line.key.compare(key.trimmed(), Qt::CaseInsensitive) == 0)
                return true;
    return false;
}

QString IniFile::ReadString(const QString& section, const QString& key, const QString& def) const
{
    if (const Section* s = find(section))
        for (const Line& line : s->lines)
            if (!line.key.isEmpty() && line.key.compare(key.trimmed(), Qt::CaseInsensitive) == 0)
                return line.value;
    return def;
}

int IniFile::ReadInteger(const QString& section, const QString& key, int def) const
{
    // A missing key gives an empty text, which fails to convert and so yields def, as does a
    // number outside the int range. Both 0x1F and $1F read as 31.
    QString text = ReadString(section, key).trimmed();
    bool ok = false;
    int value = 0;
    if (text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        value = text.mid(2).toInt(&ok, 16);
    else if (text.startsWith(QLatin1Char('$')))
        value = text.mid(1).toInt(&ok, 16);
    else
        value = text.toInt(&ok);
    return ok ? value : def;
}

bool IniFile::ReadBool(const QString& section, const QString& key, bool def) const
{
    bool ok = false;
    // Only decimal numbers count here: a stored word such as true does not convert and gives def.
    const int value = ReadString(section, key).trimmed().toInt(&ok);
    return ok ? value != 0 : def;
}

QStringList IniFile::ReadSection(const QString& section) const
{
    QStringList keys;
    if (const Section* s = find(section))
        for (const Line& line : s->lines)
            if (!line.key.isEmpty())
                keys.append(line.key);
    return keys;
}

QStringList IniFile::ReadSections() const
{
    QStringList names;
    for (const Section& s : sections_)
        names.append(s.name);
    return names;
}

void IniFile::WriteString(const QString& section, const QString& key, const QString& value)
{
    // The change is recorded exactly as the caller gave it; applyWrite trims and checks the key
    // now and again at the replay, so both runs decide alike.
    pending_.append(Change{Change::Set, section, key, value});
    applyWrite(section, key, value);
}

void IniFile::applyWrite(const QString& section, const QString& key, const QString& value)
{
    const QString name = key.trimmed();
    // Such a key could not be read back as one entry: a=b with the value 1 would return as key a
    // with the value b=1.
    if (name.isEmpty() || name.contains(QLatin1Char('=')) || name.contains(QLatin1Char('\n')))
        return;
    Section* s = find(section);
    if (!s) {
        sections_.append(Section{section.trimmed(), {}});
        s = &sections_.last();
    }
    for (Line& line : s->lines) {
        if (!line.key.isEmpty() && line.key.compare(name, Qt::CaseInsensitive) == 0) {
            // The key keeps its place and the spelling it already has in the file.
            line.value = value;
            return;
        }
    }
    // New keys go after the section's last key, ahead of trailing blank lines.
    int at = s->lines.size();
    // Only blank lines are stepped over. A comment at the end of the section stops the walk, so
    // the new key lands below it.
    while (at > 0 && s->lines[at - 1].key.isEmpty() && s->lines[at - 1].value.trimmed().isEmpty())
        --at;
    s->lines.insert(at, Line{name, value});
}

void IniFile::WriteInteger(const QString& section, const QString& key, int value)
{
    WriteString(section, key, QString::number(value));
}

void IniFile::WriteBool(const QString& section, const QString& key, bool value)
{
    WriteString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

void IniFile::DeleteKey(const QString& section, const QString& key)
{
    pending_.append(Change{Change::DeleteKey, section, key, QString()});
    applyDelete(section, key);
}

void IniFile::applyDelete(const QString& section, const QString& key)
{
    // Comment and blank lines stay, even when the key name given is blank.
    if (Section* s = find(section))
        s->lines.removeIf([&](const Line& line) {
            return !line.key.isEmpty() && line.key.compare(key.trimmed(), Qt::CaseInsensitive) == 0;
        });
}

void IniFile::EraseSection(const QString& section)
{
    pending_.append(Change{Change::EraseSection, section, QString(), QString()});
    applyErase(section);
}

void IniFile::applyErase(const QString& section)
{
    // The section's comments go with it, since they are stored among its lines.
    sections_.removeIf([&](const Section& s) { return s.name.compare(section, Qt::CaseInsensitive) == 0; });
}

bool IniFile::UpdateFile()
{
    // The folder must exist before the lock, because the lock file is created beside the settings
    // file.
    QDir().mkpath(QFileInfo(fileName_).absolutePath());
    QLockFile lock(fileName_ + QStringLiteral(".lock"));
    // Waits up to 10 seconds. The lock is held until this method returns, so it spans both reading
    // the file again and replacing it.
    if (!lock.tryLock(10000)) {
        lastMessage_ = QStringLiteral("The settings file \"%1\" is locked by another program; the change was "
                                      "not saved.")
                           .arg(QDir::toNativeSeparators(fileName_));
        return false;
    }
    // Lay this object's changes over what is on disk now, so another copy's values are kept.
    IniFile merged(fileName_);
    // If the file could not be read this time, merged starts empty and the save goes on with the
    // pending changes alone; the message is passed on to the caller.
    if (!merged.lastMessage_.isEmpty())
        lastMessage_ = merged.lastMessage_;
    // Order matters: erasing a section and then setting a key leaves just that key, while the
    // reverse leaves nothing.
    for (const Change& c : std::as_const(pending_)) {
        switch (c.kind) {
        case Change::Set: merged.applyWrite(c.section, c.key, c.value); break;
        case Change::DeleteKey: merged.applyDelete(c.section, c.key); break;
        case Change::EraseSection: merged.applyErase(c.section); break;
        }
    }
    QString text;
    auto writeLines = [&text](const QList<Line>& lines) {
        for (const Line& line : lines)
            text += (line.key.isEmpty() ? line.value : line.key + QLatin1Char('=') + encodeValue(line.value))
                    + QLatin1Char('\n');
    };
    writeLines(merged.header_);
    for (const Section& s : std::as_const(merged.sections_)) {
        text += QLatin1Char('[') + s.name + QStringLiteral("]\n");
        writeLines(s.lines);
    }
    QSaveFile out(fileName_);
    bool saved = out.open(QIODevice::WriteOnly);
    if (saved) {
        // Permissions are narrowed before the text is written, so the values are not first put
        // into a file with wider access.
        out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        const QByteArray data = text.toUtf8();
        // A short write skips commit(), and without a commit QSaveFile leaves the old file as it
        // was.
        saved = out.write(data) == data.size() && out.commit();
    }
    if (!saved) {
        lastMessage_ = QStringLiteral("The settings file \"%1\" could not be saved: %2")
                           .arg(QDir::toNativeSeparators(fileName_), out.errorString());
        return false;
    }
    // From here on reads also see what other copies saved. The pending list is emptied only after
    // the commit, so a failed save can be tried again with the same changes.
    header_ = merged.header_;
    sections_ = merged.sections_;
    pending_.clear();
    return true;
}
