/*
 * Gives the settings code typed reads and writes on a current key, while the data itself stays in
 * a RegistryFile. OpenKey, setRootKey and CloseKey change the current path; value calls hand that
 * path to the store, and calls that take a key first run it through resolve. With no key open the
 * path is empty, which the store takes as the root, so values can be read and written there too.
 */
#include "platform/Registry.h"

namespace {

// Builds the one spelling kept in current_: the names A and B give "\A\B", and no names give an
// empty path.
QString joinPath(const QStringList& names)
{
    return names.isEmpty() ? QString() : QLatin1Char('\\') + names.join(QLatin1Char('\\'));
}

} // namespace

TRegistry::TRegistry(RegistryFile* store) : store_(store ? store : RegistryFile::instance())
{
}

void TRegistry::setRootKey(RegRoot root)
{
    root_ = root;
    current_.clear();
}

QString TRegistry::resolve(const QString& key) const
{
    if (key.startsWith(QLatin1Char('\\')) || current_.isEmpty())
        return key;
    // An empty key gives "\A\" here; the store drops the last backslash, so it stands for the
    // current key itself.
    return current_ + QLatin1Char('\\') + key;
}

bool TRegistry::OpenKey(const QString& key, bool canCreate)
{
    QStringList names;
    const QString path = resolve(key);
    if (!RegistryFile::splitKeyPath(path, &names))
        return false;
    const bool ok = canCreate ? store_->createKey(path) : store_->keyExists(path);
    // A failed open leaves the earlier key current, so a caller that ignores the result goes on
    // working on that key.
    if (ok)
        current_ = joinPath(names);
    return ok;
}

bool TRegistry::OpenKeyReadOnly(const QString& key)
{
    return OpenKey(key, false);
}

void TRegistry::CloseKey()
{
    current_.clear();
}

QString TRegistry::CurrentPath() const
{
    return current_;
}

bool TRegistry::KeyExists(const QString& key) const
{
    return store_->keyExists(resolve(key));
}

bool TRegistry::ValueExists(const QString& name) const
{
    return store_->valueExists(current_, name);
}

TRegDataType TRegistry::GetDataType(const QString& name) const
{
    return store_->dataType(current_, name);
}

QString TRegistry::ReadString(const QString& name, const QString& def) const
{
    // Needs no start value: readValue sets it before it can fail.
    TRegDataType type;
    QString text;
    if (!store_->readValue(current_, name, &type, &text, nullptr, nullptr))
        return def;
    if (type != TRegDataType::rdString && type != TRegDataType::rdExpandString)
        return def;
    return text;
}

bool TRegistry::ReadBool(const QString& name, bool def) const
{
    TRegDataType type;
    quint32 number = 0;
    if (!store_->readValue(current_, name, &type, nullptr, &number, nullptr) || type != TRegDataType::rdInteger)
        return def;
    return number != 0;
}

int TRegistry::ReadInteger(const QString& name, int def) const
{
    TRegDataType type;
    quint32 number = 0;
    if (!store_->readValue(current_, name, &type, nullptr, &number, nullptr) || type != TRegDataType::rdInteger)
        return def;
    // The store keeps 32 unsigned bits. WriteInteger stores -1 as 0xffffffff, and this cast turns
    // it back into -1.
    return static_cast<int>(number);
}

QByteArray TRegistry::ReadBinaryData(const QString& name, const QByteArray& def) const
{
    TRegDataType type;
    QByteArray bytes;
    if (!store_->readValue(current_, name, &type, nullptr, nullptr, &bytes) || type != TRegDataType::rdBinary)
        return def;
    return bytes;
}

bool TRegistry::WriteString(const QString& name, const QString& value)
{
    return store_->writeText(current_, name, value, TRegDataType::rdString);
}

bool TRegistry::WriteExpandString(const QString& name, const QString& value)
{
    return store_->writeText(current_, name, value, TRegDataType::rdExpandString);
}

bool TRegistry::WriteBool(const QString& name, bool value)
{
    return store_->writeNumber(current_, name, value ? 1u : 0u);
}

bool TRegistry::WriteInteger(const QString& name, int value)
{
    return store_->writeNumber(current_, name, static_cast<quint32>(value));
}

bool TRegistry::WriteBinaryData(const QString& name, const QByteArray& value)
{
    return store_->writeBytes(current_, name, value);
}

bool TRegistry::DeleteValue(const QString& name)
{
    return store_->deleteValue(current_, name);
}

QStringList TRegistry::GetKeyNames() const
{
    return store_->subKeyNames(current_);
}

QStringList TRegistry::GetValueNames() const
{
    return store_->valueNames(current_);
}

bool TRegistry::HasSubKeys() const
{
    return !store_->subKeyNames(current_).isEmpty();
}

bool TRegistry::DeleteKey(const QString& key)
{
    // The current path stays as it is even when its key goes too: reads there then give their
    // defaults, and a write creates the path again.
    return store_->deleteKey(resolve(key));
}
