#pragma once
// The per-user registry file: a key tree in a REGEDIT5 text file.

#include <QByteArray>
#include <QRecursiveMutex>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

/// Type of a stored registry value.
enum class TRegDataType {
    rdUnknown,      ///< no such value
    rdString,       ///< text (REG_SZ)
    rdExpandString, ///< text with variables (REG_EXPAND_SZ), read as plain text
    rdInteger,      ///< 32-bit number (REG_DWORD)
    rdBinary        ///< raw bytes (REG_BINARY)
};

/// The per-user registry file: a key tree kept in a REGEDIT5 text file ("registry.reg" in the
/// per-user config folder). Every change is made under a lock file on the freshest copy of the
/// file and saved atomically with mode 0600, so two running copies of the program never lose
/// each other's changes; every read first picks up changes another copy saved.
///
/// Key paths are case-insensitive ("\A\B" and "a\b" are one key; a leading backslash is
/// optional). Value names are case-insensitive and their leading and trailing blanks count.
/// Values enumerate in the order they were first created; sub-keys in case-insensitive
/// alphabetical order. A file that cannot be read is renamed aside with a timestamp and a
/// message is reported (messageReported), never silently emptied.
class RegistryFile : public QObject
{
    Q_OBJECT
public:
    /// A store on the given file (created on first write).
    explicit RegistryFile(const QString& fileName, QObject* parent = nullptr);
    ~RegistryFile() override;

    /// The program's store: AppPaths::registryFile(), created on first use.
    static RegistryFile* instance();
    /// Replaces the program's store by one on another file (tests); empty restores the default.
    static void setInstanceFile(const QString& fileName);

    /// The file this store reads and writes.
    QString fileName() const;

    /// True when the key exists.
    bool keyExists(const QString& keyPath);
    /// Creates the key and its parents when missing; false when the path is invalid or the
    /// file cannot be written.
    bool createKey(const QString& keyPath);
    /// Deletes the key with all its sub-keys and values; false when it does not exist or the
    /// file cannot be written.
    bool deleteKey(const QString& keyPath);
    /// Names of the key's sub-keys (empty when the key does not exist).
    QStringList subKeyNames(const QString& keyPath);
    /// Names of the key's values, in creation order, with their stored spelling.
    QStringList valueNames(const QString& keyPath);

    /// True when the value exists in the key.
    bool valueExists(const QString& keyPath, const QString& name);
    /// Stored type of the value, rdUnknown when missing.
    TRegDataType dataType(const QString& keyPath, const QString& name);
    /// Raw value data: text as UTF-16 converted back to QString in \a text, numbers in \a number,
    /// bytes in \a bytes. False when the value is missing.
    bool readValue(const QString& keyPath, const QString& name, TRegDataType* type, QString* text,
                   quint32* number, QByteArray* bytes);

    /// Writes a text value (rdString or rdExpandString), creating the key when missing.
    bool writeText(const QString& keyPath, const QString& name, const QString& text,
                   TRegDataType type = TRegDataType::rdString);
    /// Writes a REG_DWORD value, creating the key when missing.
    bool writeNumber(const QString& keyPath, const QString& name, quint32 number);
    /// Writes a REG_BINARY value, creating the key when missing.
    bool writeBytes(const QString& keyPath, const QString& name, const QByteArray& bytes);
    /// Deletes one value; false when it does not exist or the file cannot be written.
    bool deleteValue(const QString& keyPath, const QString& name);

    /// Messages reported so far (damaged file set aside, failed saves) and not yet taken.
    QStringList takeMessages();
    /// The last message reported, kept after takeMessages().
    QString lastMessage() const;

    /// Splits a key path into its names; false for an invalid path (an empty name inside).
    static bool splitKeyPath(const QString& keyPath, QStringList* names);

signals:
    /// A problem the user should see: a damaged settings file set aside, a failed save.
    void messageReported(const QString& message);

private:
    struct Tree;
    struct Change;
    bool apply(const Change& change);
    void refresh();
    void report(const QString& message);

    mutable QRecursiveMutex mutex_;
    QString fileName_;
    std::unique_ptr<Tree> tree_;
    QStringList messages_;
    QString lastMessage_;
};
