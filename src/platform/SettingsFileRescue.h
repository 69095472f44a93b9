#pragma once
// A settings file that cannot be read, set aside with a message.

#include <QString>

#include <functional>

/// What happens to a settings file that cannot be read: it is renamed aside with a timestamp
/// ("name.damaged-YYYYMMDD-HHMMSS") so nothing is lost, and a message for the user says so.
class SettingsFileRescue
{
public:
    /// Renames \a fileName aside; \a reason says why it could not be read. Returns the message
    /// to show; \a newName (optional) receives the new path, empty when the rename failed.
    static QString setAside(const QString& fileName, const QString& reason, QString* newName = nullptr);

    /// Hands a message about a settings or store file to the user: to the listener when one is
    /// installed, else kept until one is. Each text is told once per run. setAside reports its
    /// own message. Safe from any thread (the listener runs on the reporting thread).
    static void Report(const QString& message);
    /// Installs the listener (the program shows the texts in the Error Manager) and hands it
    /// the messages kept so far. An empty listener keeps messages again.
    static void SetListener(std::function<void(const QString&)> listener);
};
