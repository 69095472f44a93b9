/*
 * Wraps each settings access in a short-lived TRegistry: pick the root, open the key, then do one
 * read, write or listing. The functions that take a root do the work, and the ReadUser and
 * WriteUser ones forward to them with HKEY_CURRENT_USER. Lookups and listings also ask OpenKey to
 * create, so even a read can add a key.
 */
#include "platform/RegistryHelpers.h"

// Every function works on a registry object of its own and keeps no key open afterwards.

bool WriteRegString(RegRoot root, const QString& keyPath, const QString& name, const QString& text)
{
    TRegistry reg;
    reg.setRootKey(root);
    if (!reg.OpenKey(keyPath, true))
        return false;
    return reg.WriteString(name, text);
}

void ReadRegString(RegRoot root, const QString& keyPath, const QString& name, const QString& def, QString& out)
{
    // Set before the open, so a key that cannot be opened still leaves the default in out.
    out = def;
    TRegistry reg;
    reg.setRootKey(root);
    if (reg.OpenKey(keyPath, true))
        out = reg.ReadString(name, def);
}

bool WriteRegBool(RegRoot root, const QString& keyPath, const QString& name, bool value)
{
    TRegistry reg;
    reg.setRootKey(root);
    if (!reg.OpenKey(keyPath, true))
        return false;
    return reg.WriteBool(name, value);
}

bool ReadRegBool(RegRoot root, const QString& keyPath, const QString& name, bool def)
{
    TRegistry reg;
    reg.setRootKey(root);
    if (!reg.OpenKey(keyPath, true))
        return def;
    return reg.ReadBool(name, def);
}

void ReadUserString(const QString& name, const QString& def, const QString& keyPath, QString& out)
{
    // Name and path swap places here; all are QString, so a mix-up would still compile.
    ReadRegString(HKEY_CURRENT_USER, keyPath, name, def, out);
}

QString ReadUserString(const QString& name, const QString& def, const QString& keyPath)
{
    QString out;
    ReadRegString(HKEY_CURRENT_USER, keyPath, name, def, out);
    return out;
}

void WriteUserString(const QString& name, const QString& text, const QString& keyPath)
{
    WriteRegString(HKEY_CURRENT_USER, keyPath, name, text);
}

bool ReadUserBool(const QString& name, bool def, const QString& keyPath)
{
    return ReadRegBool(HKEY_CURRENT_USER, keyPath, name, def);
}

void WriteUserBool(const QString& name, bool value, const QString& keyPath)
{
    WriteRegBool(HKEY_CURRENT_USER, keyPath, name, value);
}

bool ListRegSubKeys(RegRoot root, const QString& basePath, const QString& subPath, QStringList& out)
{
    out.clear();
    TRegistry reg;
    reg.setRootKey(root);
    // With "\A" and "B" this opens "\AB", so one part must bring the backslash.
    if (!reg.OpenKey(basePath + subPath, true))
        return false;
    out = reg.GetKeyNames();
    return true;
}

bool ListRegValues(RegRoot root, const QString& basePath, const QString& subPath, QStringList& out)
{
    out.clear();
    TRegistry reg;
    reg.setRootKey(root);
    if (!reg.OpenKey(basePath + subPath, true))
        return false;
    // An empty list with true means a key without values, perhaps one just created.
    out = reg.GetValueNames();
    return true;
}

bool DeleteRegKey(RegRoot root, const QString& keyPath)
{
    TRegistry reg;
    reg.setRootKey(root);
    // No key is opened first, so keyPath is given from the root.
    return reg.DeleteKey(keyPath);
}
