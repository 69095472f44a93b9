#pragma once
// The window layout file "ide_settings.xml".

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QSet>
#include <QString>
#include <QStringList>

/// The window layout file "ide_settings.xml": root node "Configuration", one node per section
/// path ("General\", "Connect\", "ParamsManager\", "Search\"), values as node text. Paths name
/// a value with its section, "General\paneSideBar.Width"; characters not allowed in node names
/// are replaced by "_". Booleans are written "TRUE"/"FALSE" and read from "TRUE, YES, Y" and
/// "FALSE, NO, N". Changes are kept in memory until save(), which re-reads the file, lays this
/// object's changes over it and writes it atomically, so two copies of the program keep each
/// other's values. A file that cannot be read is set aside with a message.
class IdeSettings
{
public:
    /// Sections of the file.
    static inline const QString GeneralSection = QStringLiteral("General\\");
    static inline const QString ConnectSection = QStringLiteral("Connect\\");
    static inline const QString ParamsManagerSection = QStringLiteral("ParamsManager\\");
    static inline const QString SearchSection = QStringLiteral("Search\\");
    /// Stored properties of the main window (section General\).
    static inline const QString WindowGeometry = QStringLiteral("WindowGeometry");  ///< QMainWindow::saveGeometry
    /// "x,y,width,height,maximized": the frame's top left corner and the client area's size; for
    /// a maximized window (maximized 1) its normal client area.
    static inline const QString WindowFrame = QStringLiteral("WindowFrame");
    static inline const QString WindowState = QStringLiteral("WindowState");        ///< QMainWindow::saveState (toolbars, docks)
    static inline const QString SideBarWidth = QStringLiteral("paneSideBar.Width");
    static inline const QString MRUList = QStringLiteral("tbmMRU.MRUList");

    /// A store on \a fileName (AppPaths::ideSettingsFile() when empty); the file is read now.
    explicit IdeSettings(const QString& fileName = QString());
    /// Saves pending changes.
    ~IdeSettings();

    /// The file.
    QString fileName() const { return fileName_; }

    /// True when the value exists.
    bool contains(const QString& path) const;
    /// Text of the value or \a def.
    QString readString(const QString& path, const QString& def = QString()) const;
    /// Number, or \a def when missing or not a number.
    int readInteger(const QString& path, int def = 0) const;
    /// Boolean from the true and false words, or \a def.
    bool readBool(const QString& path, bool def = false) const;
    /// Bytes stored as Base64 (window geometry and toolbar state), or \a def.
    QByteArray readBinary(const QString& path, const QByteArray& def = QByteArray()) const;
    /// A list stored as numbered items (path\Count, path\Item0 ...).
    QStringList readStringList(const QString& path) const;

    /// Sets a text value.
    void writeString(const QString& path, const QString& value);
    /// Sets a number.
    void writeInteger(const QString& path, int value);
    /// Sets a Boolean ("TRUE" / "FALSE").
    void writeBool(const QString& path, bool value);
    /// Sets bytes as Base64.
    void writeBinary(const QString& path, const QByteArray& value);
    /// Sets a list as numbered items.
    void writeStringList(const QString& path, const QStringList& values);
    /// Removes a value (and, for a list or section, everything below it).
    void remove(const QString& path);
    /// Paths of all values, in file order.
    QStringList paths() const;

    /// Writes pending changes (merged with what is on disk) atomically. False on failure (see lastMessage()).
    bool save();
    /// Re-reads the file, dropping unsaved changes.
    void reload();
    /// The last problem: a damaged file set aside, a failed save; empty when none.
    QString lastMessage() const { return lastMessage_; }

    /// The node path a value path is stored under ("General\a b" -> "General/a_b").
    static QString nodePath(const QString& path);

private:
    using Entries = QList<QPair<QString, QString>>;
    bool readFile(Entries* entries, QString* error) const;
    void set(const QString& path, const QString& value);

    QString fileName_;
    Entries entries_;          // node path -> text, in file order
    QSet<QString> changed_;    // node paths written since the last save
    QSet<QString> removed_;    // node paths (prefixes) removed since the last save
    QString lastMessage_;
};
