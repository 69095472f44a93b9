#pragma once

#include <QByteArray>
#include <QString>

/// Protected form of stored passwords: the text in UTF-8, encrypted with AES-128 in CBC mode
/// (PKCS#7 padding) behind a random 16-byte initialisation block, as Base64 text. The key is the
/// setting opt::PasswordKey under OptionsKey (32 hexadecimal digits) when present and valid,
/// else the built-in key. An empty password stays empty both ways.
class PasswordCipher
{
public:
    /// The key in use (16 bytes).
    static QByteArray key();
    /// The built-in key (16 bytes), the setting's default.
    static QByteArray builtInKey();
    /// Encrypts with \a key (16 bytes).
    static QString encrypt(const QString& text, const QByteArray& key);
    /// Decrypts with \a key; empty text and *ok = false when the text is not a protected form of
    /// this key.
    static QString decrypt(const QString& protectedText, const QByteArray& key, bool* ok = nullptr);
};

/// The protected form of a password (empty stays empty).
QString EncryptPassword(const QString& text);
/// The password behind a protected form (empty stays empty; a damaged value gives empty, with
/// *ok false).
QString DecryptPassword(const QString& protectedText, bool* ok = nullptr);
