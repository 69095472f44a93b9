#pragma once
// Where the program's files live: per-user data and config folders, shipped files.

#include <QString>

/// Where the program's files live. Files the program writes (SQL history, parameter store,
/// "ide_settings.xml", the editor INI file, backups, logs) are in the per-user data folder;
/// the registry file is in the per-user config folder; shipped read-only files (templates,
/// word lists, the default formatter configuration, the tunnel script, help) are in the
/// install's share folder (the source tree's resources/ folder when running from the build
/// tree) and are copied to the per-user folder on first need.
class AppPaths
{
public:
    /// Base name of the program, used for the editor INI file ("tessaly.ini").
    static QString programName();

    /// Per-user folder for settings (the registry file); created on demand.
    static QString userConfigDir();
    /// Per-user folder for the files the program writes; created on demand.
    static QString userDataDir();
    /// Overrides both per-user folders (tests, portable runs); empty strings restore the defaults.
    static void setUserDirs(const QString& configDir, const QString& dataDir);

    /// The registry stand-in's file ("registry.reg" in the config folder).
    static QString registryFile();
    /// "history.vtd" in the data folder.
    static QString historyFile();
    /// "params.vtd" in the data folder.
    static QString paramsFile();
    /// "ide_settings.xml" in the data folder.
    static QString ideSettingsFile();
    /// The editor settings file: programName() + ".ini" in the data folder.
    static QString editorIniFile();
    /// Default folder of backups ("Backups" in the data folder), created on demand.
    static QString backupsDir();
    /// Folder of log files ("logs" in the data folder), created on demand.
    static QString logsDir();
    /// A writable file in the data folder (backslashes in \a relativePath separate folders), e.g. userFile("aqbfilters.vtd") or
    /// userFile("formatter/conf-formatter.xml"); the parent folder is created on demand.
    static QString userFile(const QString& relativePath);

    /// Folder of the shipped read-only files: $TESSALY_SHARE_DIR when set, else the installed
    /// share folder beside the executable's bin/, else the source tree's resources/, else the
    /// configured install share folder.
    static QString shareDir();
    /// Path of a shipped file (may not exist).
    static QString sharedFile(const QString& relativePath);
    /// The user's writable copy of a shipped file or folder: copied from the share folder on first
    /// need (never overwriting what the user has). Returns the user path, or empty when neither
    /// copy exists.
    static QString userCopyOfShared(const QString& relativePath);
};
