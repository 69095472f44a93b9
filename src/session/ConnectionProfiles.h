#pragma once
// Connection profiles: named sets of connection settings kept under AccountsKey, one sub-key per
// profile holding 33 text values in a fixed order (plus "PHP Secret"), passwords in protected
// form. Profiles are read back by position, so the values are always written in this order and
// an existing profile is overwritten in place.
#include "platform/PasswordKeyDecision.h"

#include <QMap>
#include <QString>
#include <QStringList>

/// The settings of one profile, as the Connection Manager and the profile editor show them.
/// Booleans are stored as "-1" / "0"; numbers as decimal text.
struct TConnectionProfile {
    QString Login;
    QString Password;          ///< plain text in memory; protected in the store
    QString Server;
    QString Port = QStringLiteral("3306");
    QString Database;
    bool ShowAllDatabases = false;
    bool UseSSH = false;
    QString SSHServer;
    QString SSHLogin;
    QString SSHPassword;
    QString SSHPort = QStringLiteral("22");
    QString SSHToPort = QStringLiteral("3306");
    QString SSHForward = QStringLiteral("3306");
    QString ClientCharset = QStringLiteral("default");
    QString FontCharset = QStringLiteral("default");
    bool Direct = true;
    bool UseSSL = false;
    QString ClientKey;
    QString CACert;
    QString CertFile;
    QString CipherList;
    bool Unicode = false;
    bool Compression = false;
    QString Timeout = QStringLiteral("15");
    QString FontFormat = QStringLiteral("Default");
    QString FontEncoding = QStringLiteral("ANSI");
    QString SSHClientKey;
    bool UsePHP = false;
    QString PHPUrl;
    QString ProxyHost;
    QString ProxyLogin;
    QString ProxyPassword;
    QString ProxyPort = QStringLiteral("808");
    QString PHPSecret;         ///< shared secret of the tunnel script; protected in the store

    /// Stored secrets that could not be read (no key, another key, a damaged key file or a
    /// locked keyring), by value name ("Password", "SSH Password", ...), in their protected
    /// form: written back as they were while their field stays empty, so nothing is lost until
    /// the user types a new one.
    QMap<QString, QString> UnreadSecrets;
    /// Why they could not be read; empty when every secret was read.
    QString SecretError;
};

namespace profile {
/// The value names in the order they are written (33 values, then "PHP Secret").
const QStringList& ValueNames();
/// "-1" / "0".
QString BoolText(bool value);
/// The usual text-to-Boolean reading: "-1", "1" and "true" are true.
bool TextBool(const QString& text);
/// The refusal message for a new profile name, empty when the name is acceptable: an empty
/// name, or one equal (without regard to case) to an existing profile's.
QString NameError(const QString& name, const QStringList& existing);
/// The values SaveProfile writes, in order (passwords protected; a secret that could not be
/// read and was not typed anew keeps its stored form). Empty, with the reason in *error, when
/// a secret cannot be protected.
QStringList ValuesToStore(const TConnectionProfile& p, QString* error = nullptr);
/// The secrets of \a p the user must type before connecting: stored ones that could not be read
/// and are still empty, for the parts of the profile in use. Pairs of value name and caption.
QList<QPair<QString, QString>> SecretsToAsk(const TConnectionProfile& p);
/// What the Connection Manager says of a profile whose secrets could not be read; empty when
/// they all were.
QString UnreadSecretsMessage(const QString& profileName, const TConnectionProfile& p);
/// Lays stored values (by position, passwords protected) over \a into, following the rules of
/// the Connection Manager: a profile with fewer values leaves the later fields as they were, and
/// some groups apply only when their first value is not empty.
void ApplyStoredValues(const QStringList& values, TConnectionProfile& into);
/// What saving \a p as \a name needs of the key for stored passwords (UseKey when it protects
/// no password); AskUser names the profiles whose passwords a new key would leave unreadable.
TPasswordKeyDecision NewKeyDecision(const QString& name, const TConnectionProfile& p);
/// Makes the key for stored passwords when none exists and no stored value needs the old one;
/// true when a key can be had now.
bool MakeKeyIfNothingIsLost();
} // namespace profile

/// Sub-key names of base + sub (the profile names for AccountsKey and an empty sub path).
QStringList GetProfileNames(const QString& basePath, const QString& subPath);
/// Value names of base + sub, in the order they were first created.
QStringList GetProfileValueNames(const QString& basePath, const QString& subPath);
/// The value texts of a profile key, in the order its value names enumerate.
QStringList ReadProfileValues(const QString& profilePath, const QString& subPath);
/// The stored profile of that name (defaults laid under what is stored).
TConnectionProfile ReadProfile(const QString& name);
/// Writes the profile's values under AccountsKey + "\" + name. False, with a message in *error,
/// for an empty name (it would land in AccountsKey itself), when a password cannot be protected
/// (nothing is written then) or when the store could not be written.
/// Where the key for stored passwords is missing and a new one would leave other stored
/// passwords unreadable (see profile::NewKeyDecision), nothing is written unless newKeyAgreed.
bool SaveProfile(const QString& name, const TConnectionProfile& p, QString* error = nullptr,
                 bool newKeyAgreed = false);
/// Deletes AccountsKey + "\" + name and everything under it; true when deleted.
bool DeleteProfile(const QString& name);
/// Re-saves each profile's stored "SSH Password" in protected form (values already protected
/// are left alone).
void EncryptStoredSSHPasswords(const QStringList& names);
