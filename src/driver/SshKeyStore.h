#pragma once
// The SSH client key store: a folder (0700) of private keys, one file per key named after the
// key (0600), each with its public key beside it (name + ".pub"). Keys are read and written by
// libssh: ed25519 in OpenSSH format, ECDSA and RSA in the PEM format OpenSSH also reads. The
// folder's "known_hosts" file keeps the SSH servers' host keys and is not a client key.
#include <QString>
#include <QStringList>

struct ssh_key_struct;

/// What the store says about one key.
struct TSshKeyInfo {
    QString Name;
    QString Type;      ///< "ssh-ed25519", "ecdsa-sha2-nistp256", "ssh-rsa"
    int BitCount = 0;
    QString Sha256;    ///< "SHA256:..." as ssh-keygen -l prints it
    QString Md5;       ///< "MD5:..." as ssh-keygen -l -E md5 prints it
    QString PublicLine;///< the public key as one authorized_keys line
};

/// How a new private key is written: its pass phrase (empty: none), the file format and, for
/// the PEM and PKCS8 formats, the cipher that protects it.
struct TSshKeyProtection {
    QString Passphrase;
    QString Format = QStringLiteral("Default"); ///< one of TSshKeyStore::Formats()
    QString Cipher = QStringLiteral("AES256");  ///< one of TSshKeyStore::Ciphers()
};

class TSshKeyStore {
public:
    /// Private key file formats: "Default" (OpenSSH's own for ed25519, PKCS#8 for the others,
    /// under the library's own cipher when protected), "PKCS8" and "PEM" (traditional) under the
    /// chosen cipher (RSA and ECDSA only).
    static QStringList Formats() { return {QStringLiteral("Default"), QStringLiteral("PKCS8"), QStringLiteral("PEM")}; }
    /// The formats a key of an algorithm can be written in: ed25519 keys have the default only.
    static QStringList FormatsFor(const QString& algorithm)
    {
        return algorithm == QLatin1String("ssh-ed25519") ? QStringList{QStringLiteral("Default")} : Formats();
    }
    /// Ciphers of the PKCS8 and PEM formats, first the default.
    static QStringList Ciphers() { return {QStringLiteral("AES256"), QStringLiteral("AES192"), QStringLiteral("AES128"),
                                           QStringLiteral("TripleDES")}; }
    /// Algorithms offered for new keys, first the default.
    static QStringList Algorithms() { return {QStringLiteral("ssh-ed25519"), QStringLiteral("ecdsa-sha2-nistp256"),
                                              QStringLiteral("ecdsa-sha2-nistp384"), QStringLiteral("ecdsa-sha2-nistp521"),
                                              QStringLiteral("ssh-rsa")}; }
    /// Sizes offered for RSA keys (other algorithms have a fixed size).
    static QStringList RsaBitCounts() { return {QStringLiteral("2048"), QStringLiteral("3072"), QStringLiteral("4096")}; }

    explicit TSshKeyStore(const QString& folder = QString());
    QString Path() const { return FPath; }
    void SetPath(const QString& folder);

    /// The key names, sorted.
    QStringList GetKeyNames() const;
    bool Contains(const QString& name) const;
    /// The private key file of a name (may not exist).
    QString KeyFile(const QString& name) const;
    /// The known host keys file.
    QString KnownHostsFile() const;

    /// Describes a stored key from its public key file (no pass phrase needed). False with a
    /// message when missing or unreadable.
    bool Info(const QString& name, TSshKeyInfo* info, QString* error) const;
    /// True when the stored private key is protected by a pass phrase.
    bool IsEncrypted(const QString& name) const;
    /// True when the private key file is protected by a pass phrase.
    static bool IsEncryptedFile(const QString& file);
    /// Generates a key pair under \a name (replacing one of that name), optionally with a comment
    /// in the public key. \a bits only counts for RSA.
    bool Generate(const QString& name, const QString& algorithm, int bits, const QString& comment, QString* error,
                  const TSshKeyProtection& protection = TSshKeyProtection());
    /// Reads a private key file (asking \a passphrase for an encrypted one) and returns what it is,
    /// without storing it. \a needPassphrase is set when the file is encrypted and the pass phrase
    /// was missing or wrong.
    static bool Inspect(const QString& file, const QString& passphrase, TSshKeyInfo* info,
                        bool* needPassphrase, QString* error);
    /// Stores the private key read from \a file under \a name (replacing one of that name). A key
    /// read with a pass phrase is stored encrypted with that same pass phrase.
    bool Import(const QString& name, const QString& file, const QString& passphrase, QString* error);
    /// Writes the stored private key to \a file, encrypted with \a passphrase when not empty.
    /// An encrypted stored key is opened with \a keyPassphrase; \a needPassphrase is set when
    /// that was missing or wrong.
    bool ExportPrivate(const QString& name, const QString& file, const QString& passphrase, QString* error,
                       const QString& keyPassphrase = QString(), bool* needPassphrase = nullptr) const;
    /// Writes the stored public key to \a file as one line (with \a comment).
    bool ExportPublic(const QString& name, const QString& file, const QString& comment, QString* error) const;
    /// Deletes a key and its public key file.
    bool Remove(const QString& name);
    /// The key's fingerprint as ssh-keygen -l prints it: "SHA256:..." or, with md5, "MD5:aa:bb:...".
    static QString Fingerprint(ssh_key_struct* key, bool md5);
    /// True when the name is usable as a key name (a plain file name).
    static bool ValidName(const QString& name);

private:
    /// The public key of a stored key: its ".pub" file, else the unencrypted private key.
    bool ReadPublic(const QString& name, ssh_key_struct** key, QString* error) const;
    bool EnsureFolder(QString* error) const;
    QString FPath;
};
