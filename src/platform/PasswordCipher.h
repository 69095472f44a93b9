#pragma once
// The protected form of stored passwords.

#include <QByteArray>
#include <QString>

#include <functional>

/// Protected form of stored passwords. The current form is "v2:" followed by Base64 of a random
/// 12-byte nonce, the UTF-8 text encrypted with AES-256-GCM and its 16-byte tag. The key is the
/// user's own, made at random once: kept in the desktop's secret service when one runs, else
/// in a file of its own readable by the user only ("password.key" in the per-user data
/// folder). The settings file never holds it.
/// The older form (AES-128-CBC behind a 16-byte initialisation block, Base64, under a key the
/// program carried or the setting opt::PasswordKey) is still read, so that stored values can
/// be moved to the current form; it is never written. An empty password stays empty both ways.
class PasswordCipher
{
public:
    /// The user's key (32 bytes): the secret service's when one runs, else the key file's.
    /// Empty when none can be had, with the reason in *error: the secret service did not answer
    /// or refused (a locked keyring), the key file is damaged or cannot be read, or the key is
    /// missing and \a create is false (reading never makes a key) or it could not be made.
    /// The secret service is asked once per run: its answer, or its failure (no answer within
    /// 30 seconds, a refusal), is kept until resetUserKey.
    static QByteArray userKey(QString* error = nullptr, bool create = false);
    enum class KeyState {
        Available,  ///< the key can be read
        Missing,    ///< no key exists anywhere (a new one may be made: makeUserKey)
        Unusable    ///< a key exists or may exist but cannot be read now (never replace it)
    };
    /// Whether the key can be had, without making one; the reason in *why when it cannot.
    static KeyState userKeyState(QString* why = nullptr);
    /// The key, made when none exists. Call it only where the values stored under an earlier
    /// key may be lost (see TPasswordKeyDecision): EncryptPassword never makes a key.
    static QByteArray makeUserKey(QString* error = nullptr);
    /// Called with true when the program starts waiting for the secret service on its main
    /// thread and with false when the wait ends, so that the window can show it waits.
    static void setWaitIndicator(std::function<void(bool waiting)> indicator);
    /// Where the key came from, for messages: "secret service", "key file" or empty.
    static QString userKeySource();
    /// Forgets the key read (tests, or after the per-user folders changed).
    static void resetUserKey();

    /// Encrypts with \a key (32 bytes) in the current form.
    static QString encrypt(const QString& text, const QByteArray& key);
    /// Decrypts the current form with \a key; empty text and *ok = false when the text is not a
    /// protected form of this key.
    static QString decrypt(const QString& protectedText, const QByteArray& key, bool* ok = nullptr);

    /// True when \a protectedText is in the current form.
    static bool isCurrentForm(const QString& protectedText);
    /// Reads the older form with \a key16 (16 bytes).
    static QString decryptLegacy(const QString& protectedText, const QByteArray& key16, bool* ok = nullptr);
    /// The key of the older form: the setting opt::PasswordKey when valid, else the one the
    /// program used to carry.
    static QByteArray legacyKey();
};

/// The protected form of a password (empty stays empty). Empty for a password that cannot be
/// protected (no key to be had: none is made here), with the reason in *error.
QString EncryptPassword(const QString& text, QString* error = nullptr);
/// The password behind a protected form, current or older (empty stays empty). A value that
/// cannot be read (no key, another key, damaged) gives empty, with *ok false and the reason
/// in *why.
QString DecryptPassword(const QString& protectedText, bool* ok = nullptr, QString* why = nullptr);
/// The value to store again for \a stored: its current form when it is in the older one (or
/// not protected at all), else \a stored itself.
QString ReprotectPassword(const QString& stored);
