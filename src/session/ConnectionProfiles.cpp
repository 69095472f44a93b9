/*
 * Keeps connection profiles in the current user's registry, one subkey of AccountsKey for each,
 * and reads them back. Between the registry and TConnectionProfile the values travel as a list
 * whose positions Pos defines, and ValueNames, ValuesToStore and ApplyStoredValues all rely on
 * that layout. Secrets are encrypted on saving and decrypted on loading; one that cannot be
 * decrypted waits in UnreadSecrets and is written back as it was unless a new one is typed. Before
 * a save encrypts anything, keyDecision weighs the stored secrets to see whether a new key would
 * cost the user any of them.
 */
#include "session/ConnectionProfiles.h"

#include "platform/PasswordCipher.h"
#include "platform/RegistryHelpers.h"
#include "platform/SettingsKeys.h"

namespace {

// Positions in the value list, in the same order as ValueNames. Stored profiles are read by
// position and ApplyStoredValues compares the list's length with fixed numbers, so an entry
// inserted in the middle would shift the values of profiles already stored.
enum Pos {
    pLogin, pPassword, pServer, pPort, pDatabase, pShowAll, pUseSSH, pSSHServer, pSSHLogin,
    pSSHPassword, pSSHPort, pSSHToPort, pSSHForward, pClientCharset, pFontCharset, pDirect,
    pUseSSL, pClientKey, pCACert, pCertFile, pCipherList, pUnicode, pCompression, pTimeout,
    pFontFormat, pFontEncoding, pSSHClientKey, pUsePHP, pPHPUrl, pProxyHost, pProxyLogin,
    pProxyPassword, pProxyPort, pPHPSecret, pCount
};

QString profileKey(const QString& name)
{
    return AccountsKey + QLatin1Char('\\') + name;
}

/// What the user calls each secret of a profile.
QString secretCaption(int pos)
{
    // The default stands for pPHPSecret, the one entry of kSecretPositions without a case; a
    // further secret would get this caption too unless it had its own case. typedSecret is built
    // the same way.
    switch (pos) {
    case pPassword: return QStringLiteral("password");
    case pSSHPassword: return QStringLiteral("SSH password");
    case pProxyPassword: return QStringLiteral("proxy password");
    default: return QStringLiteral("tunnel script's shared secret");
    }
}

// SecretsToAsk and EncryptStoredSSHPasswords name their secrets themselves and do not use this
// list, so a new secret has to be added there as well.
constexpr int kSecretPositions[] = {pPassword, pSSHPassword, pProxyPassword, pPHPSecret};

/// The secret SaveProfile protects at a position: what was typed, for the parts in use.
QString typedSecret(const TConnectionProfile& p, int pos)
{
    switch (pos) {
    case pPassword: return p.Password;
    case pSSHPassword: return p.UseSSH ? p.SSHPassword : QString();
    case pProxyPassword: return p.UsePHP ? p.ProxyPassword : QString();
    default: return p.UsePHP ? p.PHPSecret : QString();
    }
}

/// A stored value SaveProfile replaces: typed anew, or its group not in use (stored empty).
bool replacedBySave(const TConnectionProfile& p, int pos)
{
    if (pos == pSSHPassword && !p.UseSSH)
        return true;
    if ((pos == pProxyPassword || pos == pPHPSecret) && !p.UsePHP)
        return true;
    // An empty field of a group in use leaves the stored value in the count: ValuesToStore may
    // write its unread form back, and that still depends on the old key.
    return !typedSecret(p, pos).isEmpty();
}

/// The key decision over every protected value stored, those a save of `saved` as `name`
/// replaces left out.
TPasswordKeyDecision keyDecision(const QString& name, const TConnectionProfile* saved)
{
    QList<TPasswordKeyDecision::StoredValue> stored;
    for (const QString& other : GetProfileNames(AccountsKey, QString())) {
        // Registry key names ignore case, so saving as "Test" overwrites "test"; the comparison
        // follows that. With saved null no value is left out.
        const bool same = saved && other.compare(name.trimmed(), Qt::CaseInsensitive) == 0;
        for (int pos : kSecretPositions) {
            if (same && replacedBySave(*saved, pos))
                continue;
            stored.append({QStringLiteral("profile \"%1\"").arg(other),
                           ReadUserString(profile::ValueNames().at(pos), QString(), profileKey(other))});
        }
    }
    stored.append({QStringLiteral("the remembered default password"),
                   ReadUserString(opt::DefaultPassword, QString(), OptionsKey)});
    return TPasswordKeyDecision::Decide(PasswordCipher::userKeyState(), stored);
}

} // namespace

namespace profile {

TPasswordKeyDecision NewKeyDecision(const QString& name, const TConnectionProfile& p)
{
    // A save with no typed secret encrypts nothing and needs no key, so it gets a default decision
    // without a look at the other profiles.
    bool needsKey = false;
    for (int pos : kSecretPositions)
        needsKey = needsKey || !typedSecret(p, pos).isEmpty();
    return needsKey ? keyDecision(name, &p) : TPasswordKeyDecision();
}

// Works without asking: where a new key would need the user's consent, none is made and the result
// is false. True means a key exists, either the present one or one just made.
bool MakeKeyIfNothingIsLost()
{
    const TPasswordKeyDecision d = keyDecision(QString(), nullptr);
    if (d.verdict == TPasswordKeyDecision::Verdict::MakeKey)
        return !PasswordCipher::makeUserKey().isEmpty();
    return d.verdict == TPasswordKeyDecision::Verdict::UseKey;
}

// The order is that of Pos. The spelling, "Chipher list" included, is part of the stored format:
// under a changed name a save would add a second value to an existing profile and leave the old
// one beside it. UnreadSecrets uses these names as its keys.
const QStringList& ValueNames()
{
    static const QStringList names = {
        QStringLiteral("Login"), QStringLiteral("Password"), QStringLiteral("Server"),
        QStringLiteral("Database Port"), QStringLiteral("Database Name"),
        QStringLiteral("Show All Database"), QStringLiteral("Use SSH"), QStringLiteral("SSH Server"),
        QStringLiteral("SSH Login"), QStringLiteral("SSH Password"), QStringLiteral("SSH Port"),
        QStringLiteral("SSH To Port"), QStringLiteral("SSH Forward"), QStringLiteral("Client charset"),
        QStringLiteral("Font charset"), QStringLiteral("Direct Connection"), QStringLiteral("Use SSL"),
        QStringLiteral("Client key"), QStringLiteral("Certificate authority file"),
        QStringLiteral("Certificate file"), QStringLiteral("Chipher list"), QStringLiteral("Unicode"),
        QStringLiteral("Compression"), QStringLiteral("Timeout"), QStringLiteral("Font format"),
        QStringLiteral("Font encoding"), QStringLiteral("SSH Client Key"), QStringLiteral("Use PHP"),
        QStringLiteral("PHP url"), QStringLiteral("PHP Proxy host"), QStringLiteral("PHP Proxy login"),
        QStringLiteral("PHP Proxy password"), QStringLiteral("PHP Proxy port"),
        QStringLiteral("PHP Secret")};
    return names;
}

QString BoolText(bool value)
{
    return value ? QStringLiteral("-1") : QStringLiteral("0");
}

// A number decides first, so the "-1" of BoolText and a "1" are both true and "0" is false.
// Otherwise "true" and "yes" count in any case, and all other text, empty included, is false.
bool TextBool(const QString& text)
{
    const QString t = text.trimmed().toLower();
    bool ok = false;
    const int n = t.toInt(&ok);
    if (ok)
        return n != 0;
    return t == QLatin1String("true") || t == QLatin1String("yes");
}

// Returns the message to show; an empty result means the name can be used. Case is ignored because
// registry key names ignore it.
QString NameError(const QString& name, const QStringList& existing)
{
    if (name.trimmed().isEmpty())
        return QStringLiteral("The name is empty ");
    for (const QString& other : existing)
        if (other.compare(name, Qt::CaseInsensitive) == 0)
            return QStringLiteral("The name already exists ");
    return QString();
}

// Gives pCount values in the order of Pos, or an empty list when a secret could not be encrypted.
// SaveProfile recognises failure by the empty list, and `error` is set in that case alone.
QStringList ValuesToStore(const TConnectionProfile& p, QString* error)
{
    QString failure;
    // A secret typed in is protected anew; one left empty keeps what could not be read.
    const auto secret = [&](const QString& plain, int pos) {
        // A secret that was readable has no entry in UnreadSecrets, so clearing its field stores
        // an empty value and removes it.
        if (plain.isEmpty())
            return p.UnreadSecrets.value(ValueNames().at(pos));
        QString why;
        const QString protectedText = EncryptPassword(plain, &why);
        // Keeps the first failure as the reason; the remaining values are still filled in, but the
        // whole list is dropped at the end.
        if (protectedText.isEmpty() && failure.isEmpty())
            failure = QStringLiteral("the %1 could not be protected: %2").arg(secretCaption(pos), why);
        return protectedText;
    };
    QStringList v(pCount);
    v[pLogin] = p.Login;
    v[pPassword] = secret(p.Password, pPassword);
    v[pServer] = p.Server;
    v[pPort] = p.Port;
    v[pDatabase] = p.Database;
    v[pShowAll] = BoolText(p.ShowAllDatabases);
    v[pUseSSH] = BoolText(p.UseSSH);
    // When SSH is off its other entries stay empty, so a save wipes the stored server, login and
    // password and leaves just the default port. The PHP group below is treated likewise.
    if (p.UseSSH) {
        v[pSSHServer] = p.SSHServer;
        v[pSSHLogin] = p.SSHLogin;
        v[pSSHPassword] = secret(p.SSHPassword, pSSHPassword);
        v[pSSHPort] = p.SSHPort;
        v[pSSHToPort] = p.SSHToPort;
        v[pSSHForward] = p.SSHForward;
    } else {
        v[pSSHPort] = QStringLiteral("22");
    }
    v[pClientCharset] = p.ClientCharset;
    v[pFontCharset] = p.FontCharset;
    v[pDirect] = BoolText(p.Direct);
    v[pUseSSL] = BoolText(p.UseSSL);
    v[pClientKey] = p.ClientKey;
    v[pCACert] = p.CACert;
    v[pCertFile] = p.CertFile;
    v[pCipherList] = p.CipherList;
    v[pUnicode] = BoolText(p.Unicode);
    v[pCompression] = BoolText(p.Compression);
    v[pTimeout] = p.Timeout;
    v[pFontFormat] = p.FontFormat;
    v[pFontEncoding] = p.FontEncoding;
    if (p.UseSSH && !p.SSHClientKey.isEmpty())
        v[pSSHClientKey] = p.SSHClientKey;
    v[pUsePHP] = BoolText(p.UsePHP);
    if (p.UsePHP) {
        v[pPHPUrl] = p.PHPUrl;
        v[pProxyHost] = p.ProxyHost;
        v[pProxyLogin] = p.ProxyLogin;
        v[pProxyPassword] = secret(p.ProxyPassword, pProxyPassword);
        v[pProxyPort] = p.ProxyPort;
        v[pPHPSecret] = secret(p.PHPSecret, pPHPSecret);
    } else {
        v[pProxyPort] = QStringLiteral("808");
    }
    if (!failure.isEmpty()) {
        if (error)
            *error = failure;
        return QStringList();
    }
    return v;
}

// Lists the unread secrets a connection needs, as pairs of value name and caption. Typing a secret
// takes it off the list even though its UnreadSecrets entry remains. The proxy password counts
// only when a proxy host is set.
QList<QPair<QString, QString>> SecretsToAsk(const TConnectionProfile& p)
{
    QList<QPair<QString, QString>> ask;
    const auto check = [&](const QString& plain, int pos, bool used) {
        const QString& name = ValueNames().at(pos);
        if (used && plain.isEmpty() && p.UnreadSecrets.contains(name))
            ask.append({name, secretCaption(pos)});
    };
    check(p.Password, pPassword, true);
    check(p.SSHPassword, pSSHPassword, p.UseSSH);
    check(p.ProxyPassword, pProxyPassword, p.UsePHP && !p.ProxyHost.isEmpty());
    check(p.PHPSecret, pPHPSecret, p.UsePHP);
    return ask;
}

QString UnreadSecretsMessage(const QString& profileName, const TConnectionProfile& p)
{
    if (p.UnreadSecrets.isEmpty())
        return QString();
    QStringList captions;
    for (int pos : kSecretPositions)
        if (p.UnreadSecrets.contains(ValueNames().at(pos)))
            captions << secretCaption(pos);
    // Needs at least one caption, since last() must not be called on an empty list. That holds
    // while UnreadSecrets contains names of secret positions, as ApplyStoredValues enters them.
    // Three captions read "password, SSH password and proxy password".
    const QString what = captions.size() == 1
        ? QStringLiteral("stored %1").arg(captions.first())
        : QStringLiteral("stored %1 and %2").arg(captions.mid(0, captions.size() - 1).join(QStringLiteral(", ")), captions.last());
    // One arg call with three texts replaces all markers in a single pass, so a "%2" or "%3"
    // inside a profile name is not taken for a marker.
    return QStringLiteral("The %1 of profile \"%2\" could not be read: %3. It stays stored as it was; type it "
                          "to connect, and save the profile with it to store it anew.")
        .arg(what, profileName, p.SecretError);
}

// Accepts shorter lists from profiles stored with fewer values: each length test makes sure the
// position is there, and fields beyond the end mostly keep what p already holds. With 10 values
// the charsets become "default", the SSH part is read up to its password at position 9, and its
// ports come out empty.
void ApplyStoredValues(const QStringList& v, TConnectionProfile& p)
{
    const int n = int(v.size());
    auto at = [&](int i) { return i < n ? v.at(i) : QString(); };
    p.UnreadSecrets.clear();
    p.SecretError.clear();
    // A secret that cannot be read is kept in its stored form, never taken for an empty one.
    auto secret = [&](int pos) {
        bool ok = true;
        QString why;
        const QString plain = DecryptPassword(at(pos), &ok, &why);
        if (!ok) {
            p.UnreadSecrets.insert(ValueNames().at(pos), at(pos));
            if (p.SecretError.isEmpty())
                p.SecretError = why;
        }
        return plain;
    };
    p.Login = at(pLogin);
    p.Password = secret(pPassword);
    p.Server = at(pServer);
    p.Port = at(pPort);
    p.Database = at(pDatabase);
    p.ShowAllDatabases = TextBool(at(pShowAll));
    if (n < 14) {
        p.ClientCharset = QStringLiteral("default");
        p.FontCharset = QStringLiteral("default");
    } else {
        p.ClientCharset = at(pClientCharset);
        p.FontCharset = at(pFontCharset);
    }
    if (n > 6) {
        p.UseSSH = TextBool(at(pUseSSH));
        p.SSHServer = at(pSSHServer);
        p.SSHLogin = at(pSSHLogin);
        p.SSHPassword = secret(pSSHPassword);
        p.SSHPort = at(pSSHPort);
        p.SSHToPort = at(pSSHToPort);
        p.SSHForward = at(pSSHForward);
    }
    if (n > 15)
        p.Direct = TextBool(at(pDirect));
    // An empty switch means that nothing was stored for SSL, and the whole group keeps the values
    // p came with. The single fields below follow the same rule.
    if (n > 16 && !at(pUseSSL).isEmpty()) {
        p.UseSSL = TextBool(at(pUseSSL));
        p.ClientKey = at(pClientKey);
        p.CACert = at(pCACert);
        p.CertFile = at(pCertFile);
        p.CipherList = at(pCipherList);
    }
    if (n > 21 && !at(pUnicode).isEmpty())
        p.Unicode = TextBool(at(pUnicode));
    if (n > 22 && !at(pCompression).isEmpty())
        p.Compression = TextBool(at(pCompression));
    if (n > 23 && !at(pTimeout).isEmpty())
        p.Timeout = at(pTimeout);
    if (n > 24 && !at(pFontFormat).isEmpty())
        p.FontFormat = at(pFontFormat);
    if (n > 25 && !at(pFontEncoding).isEmpty())
        p.FontEncoding = at(pFontEncoding);
    if (n > 26)
        p.SSHClientKey = at(pSSHClientKey);
    // Asks for more than 28 values so that the URL at position 28 is there along with the switch
    // at 27.
    if (n > 28) {
        p.UsePHP = TextBool(at(pUsePHP));
        p.PHPUrl = at(pPHPUrl);
        // Without a host the proxy login, password and port are not taken over, and a proxy
        // password that cannot be read is not recorded as unread.
        if (!at(pProxyHost).isEmpty()) {
            p.ProxyHost = at(pProxyHost);
            p.ProxyLogin = at(pProxyLogin);
            p.ProxyPassword = secret(pProxyPassword);
            p.ProxyPort = at(pProxyPort);
        }
    }
    if (n > pPHPSecret)
        p.PHPSecret = secret(pPHPSecret);
}

} // namespace profile

QStringList GetProfileNames(const QString& basePath, const QString& subPath)
{
    QStringList names;
    ListRegSubKeys(HKEY_CURRENT_USER, basePath, subPath, names);
    return names;
}

QStringList GetProfileValueNames(const QString& basePath, const QString& subPath)
{
    QStringList names;
    ListRegValues(HKEY_CURRENT_USER, basePath, subPath, names);
    return names;
}

// The names serve to fetch the values and are then dropped. ApplyStoredValues goes by position, so
// ListRegValues has to list them in the order of Pos, the order in which SaveProfile writes them.
QStringList ReadProfileValues(const QString& profilePath, const QString& subPath)
{
    QStringList values;
    const QString key = profilePath + subPath;
    for (const QString& name : GetProfileValueNames(profilePath, subPath))
        values << ReadUserString(name, QString(), key);
    return values;
}

// A key without values gives no error but a profile with empty login, server and port and both
// charsets set to "default".
TConnectionProfile ReadProfile(const QString& name)
{
    TConnectionProfile p;
    profile::ApplyStoredValues(ReadProfileValues(profileKey(name), QString()), p);
    return p;
}

// The steps depend on their order: the key is decided on and made first, then all secrets are
// encrypted with it, and the registry is written last.
bool SaveProfile(const QString& name, const TConnectionProfile& p, QString* error, bool newKeyAgreed)
{
    const auto failed = [&](const QString& why) {
        if (error)
            *error = QStringLiteral("The profile \"%1\" was not saved: %2.").arg(name.trimmed(), why);
        return false;
    };
    if (name.trimmed().isEmpty())
        return failed(QStringLiteral("its name is empty"));
    const QString key = profileKey(name);
    QString why;
    // A new key for the passwords only where nothing stored is lost, or the user agreed.
    const TPasswordKeyDecision decision = profile::NewKeyDecision(name, p);
    if (decision.verdict == TPasswordKeyDecision::Verdict::AskUser && !newKeyAgreed)
        return failed(QStringLiteral("the key that protects stored passwords is missing, and a new key would leave "
                                     "the passwords of %1 unreadable")
                          .arg(decision.lostOwners.join(QStringLiteral(", "))));
    // AskUser gets this far only with the user's agreement, so both verdicts lead to a new key.
    // With any other verdict no key is made.
    if ((decision.verdict == TPasswordKeyDecision::Verdict::MakeKey
         || decision.verdict == TPasswordKeyDecision::Verdict::AskUser)
        && PasswordCipher::makeUserKey(&why).isEmpty())
        return failed(QStringLiteral("no key to protect its passwords could be made: ") + why);
    // Every secret is encrypted before the first value is written, so a failure here leaves the
    // stored profile as it was.
    const QStringList values = profile::ValuesToStore(p, &why);
    if (values.isEmpty())
        return failed(why);
    const QStringList& names = profile::ValueNames();
    bool ok = true;
    // The write stands left of && so that it runs even after an earlier one failed. After a
    // reported failure some of the values may therefore be new and others old.
    for (int i = 0; i < values.size(); ++i)
        ok = WriteRegString(HKEY_CURRENT_USER, key, names.at(i), values.at(i)) && ok;
    return ok ? true : failed(QStringLiteral("the settings store could not be written"));
}

bool DeleteProfile(const QString& name)
{
    // A blank name would give a path with nothing after AccountsKey, the key that holds all the
    // profiles, so it must not reach DeleteRegKey.
    if (name.trimmed().isEmpty())
        return false;
    return DeleteRegKey(HKEY_CURRENT_USER, profileKey(name));
}

void EncryptStoredSSHPasswords(const QStringList& names)
{
    // SSH passwords may still be in the clear (earlier versions kept them so); every secret
    // of a profile in the older protected form moves to the current one, under the user's key.
    static const QString sshPassword = QStringLiteral("SSH Password");
    const QStringList secrets = {profile::ValueNames().at(pPassword), sshPassword,
                                 profile::ValueNames().at(pProxyPassword), profile::ValueNames().at(pPHPSecret)};
    // The key is made, where none exists, only when no stored value needs the old one.
    bool keyAsked = false;
    // The question of a key comes up with the first value that has to move and is not repeated for
    // later ones. A run that finds nothing to move makes no key.
    const auto reprotect = [&keyAsked](const QString& stored) {
        if (!keyAsked)
            profile::MakeKeyIfNothingIsLost();
        keyAsked = true;
        return ReprotectPassword(stored);
    };
    for (const QString& name : names) {
        const QString key = profileKey(name);
        for (const QString& value : secrets) {
            const QString stored = ReadUserString(value, QString(), key);
            if (stored.isEmpty() || PasswordCipher::isCurrentForm(stored))
                continue;
            bool readable = false;
            // The decrypted text is not used, just whether decryption worked. An SSH password that
            // fails here may be clear text and goes on to be protected; for the other secrets
            // failure means damage.
            PasswordCipher::decryptLegacy(stored, PasswordCipher::legacyKey(), &readable);
            if (!readable && value != sshPassword)
                continue;   // damaged: left as it is, reported when the profile is used
            const QString moved = reprotect(stored);
            if (moved != stored)
                WriteUserString(value, moved, key);
        }
    }
    const QString defaultPassword = ReadUserString(opt::DefaultPassword, QString(), OptionsKey);
    if (!defaultPassword.isEmpty() && !PasswordCipher::isCurrentForm(defaultPassword)) {
        // The default password has no clear text form to allow for, so one that cannot be
        // decrypted stays untouched.
        bool readable = false;
        PasswordCipher::decryptLegacy(defaultPassword, PasswordCipher::legacyKey(), &readable);
        if (readable)
            WriteUserString(opt::DefaultPassword, reprotect(defaultPassword), OptionsKey);
    }
}
