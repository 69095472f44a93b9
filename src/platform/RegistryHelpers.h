#pragma once
// The settings store's read and write functions.

// The one way into the settings store: stateless functions that open a key with create, do one
// job and close it again. Nothing is cached; a value written by one window is seen by the next
// reader. Key paths and value names are in platform/SettingsKeys.h.

#include "platform/Registry.h"

#include <QString>
#include <QStringList>

/// Writes a text value; true when the key was opened (and the value written).
bool WriteRegString(RegRoot root, const QString& keyPath, const QString& name, const QString& text);
/// Reads a text value into \a out: the stored text (an existing empty value gives ""), else
/// \a def. A value of another type reads as \a def. Opens the key with create.
void ReadRegString(RegRoot root, const QString& keyPath, const QString& name, const QString& def,
                   QString& out);
/// Writes a Boolean as REG_DWORD 0 or 1; true when the key was opened.
bool WriteRegBool(RegRoot root, const QString& keyPath, const QString& name, bool value);
/// Reads a Boolean (any non-zero REG_DWORD is true); \a def when missing or of another type.
bool ReadRegBool(RegRoot root, const QString& keyPath, const QString& name, bool def);

/// ReadRegString under HKEY_CURRENT_USER, value name first.
void ReadUserString(const QString& name, const QString& def, const QString& keyPath, QString& out);
/// ReadRegString under HKEY_CURRENT_USER, returning the text.
QString ReadUserString(const QString& name, const QString& def, const QString& keyPath);
/// WriteRegString under HKEY_CURRENT_USER; the result is dropped.
void WriteUserString(const QString& name, const QString& text, const QString& keyPath);
/// ReadRegBool under HKEY_CURRENT_USER.
bool ReadUserBool(const QString& name, bool def, const QString& keyPath);
/// WriteRegBool under HKEY_CURRENT_USER; the result is dropped.
void WriteUserBool(const QString& name, bool value, const QString& keyPath);

/// Fills \a out (cleared first) with the sub-key names of \a basePath + \a subPath (joined as
/// they are, no separator added); the key is opened with create. True when it opened.
bool ListRegSubKeys(RegRoot root, const QString& basePath, const QString& subPath, QStringList& out);
/// As ListRegSubKeys for the value names, in the order the values were first created.
bool ListRegValues(RegRoot root, const QString& basePath, const QString& subPath, QStringList& out);
/// Deletes the key and everything below it; true when the key itself was deleted.
bool DeleteRegKey(RegRoot root, const QString& keyPath);
