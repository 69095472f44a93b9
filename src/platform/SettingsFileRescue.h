#pragma once

#include <QString>

/// What happens to a settings file that cannot be read: it is renamed aside with a timestamp
/// ("name.damaged-YYYYMMDD-HHMMSS") so nothing is lost, and a message for the user says so.
class SettingsFileRescue
{
public:
    /// Renames \a fileName aside; \a reason says why it could not be read. Returns the message
    /// to show; \a newName (optional) receives the new path, empty when the rename failed.
    static QString setAside(const QString& fileName, const QString& reason, QString* newName = nullptr);
};
