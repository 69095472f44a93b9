#pragma once
// A small INI file held in memory and written back atomically.

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

/// A small INI file held in memory ("[section]" lines, "name=value" lines, ";" comments kept),
/// written back atomically by UpdateFile(). Section and key names are compared without regard
/// to case; order is kept. The editor settings file (AppPaths::editorIniFile(), section
/// "templateEditor") uses it.
class IniFile
{
public:
    /// Reads \a fileName when it exists; a file that cannot be read is set aside with a message.
    explicit IniFile(const QString& fileName);

    /// The file.
    QString fileName() const { return fileName_; }

    /// True when the section exists.
    bool SectionExists(const QString& section) const;
    /// True when the key exists in the section.
    bool ValueExists(const QString& section, const QString& key) const;
    /// Text of the key or \a def.
    QString ReadString(const QString& section, const QString& key, const QString& def = QString()) const;
    /// Number of the key, or \a def when missing or not a number.
    int ReadInteger(const QString& section, const QString& key, int def = 0) const;
    /// Boolean ("0" false, any other number true), or \a def.
    bool ReadBool(const QString& section, const QString& key, bool def = false) const;
    /// Names of the keys of a section, in file order.
    QStringList ReadSection(const QString& section) const;
    /// Names of the sections, in file order.
    QStringList ReadSections() const;

    /// Sets a key (the section is created when missing). A value with a line break, leading or
    /// trailing blanks or a leading double quote is stored quoted with backslash escapes, so every
    /// text reads back unchanged.
    void WriteString(const QString& section, const QString& key, const QString& value);
    /// Sets a number.
    void WriteInteger(const QString& section, const QString& key, int value);
    /// Sets a Boolean as "1" / "0".
    void WriteBool(const QString& section, const QString& key, bool value);
    /// Removes a key.
    void DeleteKey(const QString& section, const QString& key);
    /// Removes a section with its keys.
    void EraseSection(const QString& section);

    /// Writes the file atomically (owner-only), under a lock, with this object's changes laid
    /// over what is on disk now so another copy's changes are kept; false on failure (see
    /// lastMessage()).
    bool UpdateFile();
    /// The last problem (file set aside, failed save); empty when none.
    QString lastMessage() const { return lastMessage_; }

private:
    struct Line {
        QString key;   // empty for comments and blank lines
        QString value; // or the raw comment line
    };
    struct Section {
        QString name;
        QList<Line> lines;
    };
    struct Change {
        enum Kind { Set, DeleteKey, EraseSection } kind;
        QString section;
        QString key;
        QString value;
    };
    void applyWrite(const QString& section, const QString& key, const QString& value);
    void applyDelete(const QString& section, const QString& key);
    void applyErase(const QString& section);
    Section* find(const QString& section);
    const Section* find(const QString& section) const;

    QString fileName_;
    QList<Line> header_; // comment lines before the first section
    QList<Section> sections_;
    QString lastMessage_;
    QList<Change> pending_; // changes not yet written, replayed over the file at save
};
