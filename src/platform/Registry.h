#pragma once
// The registry stand-in: typed values under keys of the current user.

#include "platform/RegistryFile.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

/// Root keys of the registry stand-in; the program keeps everything under the current user.
enum class RegRoot { CurrentUser };

/// The root every settings call passes.
inline constexpr RegRoot HKEY_CURRENT_USER = RegRoot::CurrentUser;

/// A registry object: a root key, a current key opened with OpenKey, and typed reads and
/// writes on that key. Shaped after the class the settings code calls; it keeps no state of
/// the stored tree itself (every call goes to the RegistryFile, which re-reads the file when
/// another copy of the program changed it).
///
/// Reads never fail hard: a missing value or a value stored with another type gives the
/// default passed in (a hand-edited setting can never end the action that reads it).
class TRegistry
{
public:
    /// A registry object on the program's store (RegistryFile::instance()) or on \a store.
    explicit TRegistry(RegistryFile* store = nullptr);

    /// Root key of the paths (only HKEY_CURRENT_USER exists).
    RegRoot RootKey() const { return root_; }
    /// Sets the root key and closes the current key.
    void setRootKey(RegRoot root);

    /// Opens \a key: from the root when it begins with a backslash or no key is open, else
    /// relative to the current key. With \a canCreate the key (and its parents) is created when
    /// missing. True when the key is now current.
    bool OpenKey(const QString& key, bool canCreate);
    /// Opens an existing key without creating it.
    bool OpenKeyReadOnly(const QString& key);
    /// Closes the current key (the root becomes current).
    void CloseKey();
    /// Path of the current key, as "\A\B" (empty for the root).
    QString CurrentPath() const;
    /// True when \a key exists (absolute, or relative to the current key).
    bool KeyExists(const QString& key) const;

    /// True when the current key holds the value (names compared without regard to case).
    bool ValueExists(const QString& name) const;
    /// Stored type of the value, rdUnknown when it does not exist.
    TRegDataType GetDataType(const QString& name) const;

    /// Text value (REG_SZ or REG_EXPAND_SZ); \a def when missing or of another type.
    QString ReadString(const QString& name, const QString& def = QString()) const;
    /// REG_DWORD read as a Boolean (any non-zero is true); \a def when missing or of another type.
    bool ReadBool(const QString& name, bool def = false) const;
    /// REG_DWORD as a signed number; \a def when missing or of another type.
    int ReadInteger(const QString& name, int def = 0) const;
    /// REG_BINARY bytes; \a def when missing or of another type.
    QByteArray ReadBinaryData(const QString& name, const QByteArray& def = QByteArray()) const;

    /// Writes REG_SZ; false when nothing could be written.
    bool WriteString(const QString& name, const QString& value);
    /// Writes REG_EXPAND_SZ.
    bool WriteExpandString(const QString& name, const QString& value);
    /// Writes REG_DWORD 1 or 0.
    bool WriteBool(const QString& name, bool value);
    /// Writes REG_DWORD.
    bool WriteInteger(const QString& name, int value);
    /// Writes REG_BINARY.
    bool WriteBinaryData(const QString& name, const QByteArray& value);
    /// Deletes a value of the current key; true when it existed.
    bool DeleteValue(const QString& name);

    /// Names of the current key's sub-keys.
    QStringList GetKeyNames() const;
    /// Names of the current key's values, in the order they were first created.
    QStringList GetValueNames() const;
    /// True when the current key has sub-keys.
    bool HasSubKeys() const;
    /// Deletes \a key (absolute, or relative to the current key) with everything below it.
    bool DeleteKey(const QString& key);

    /// The store this object works on.
    RegistryFile* store() const { return store_; }

private:
    QString resolve(const QString& key) const;

    RegistryFile* store_;
    RegRoot root_ = HKEY_CURRENT_USER;
    QString current_; // "\A\B", empty for the root
};
