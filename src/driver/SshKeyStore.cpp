/*
 * Manages a folder of SSH client keys: creates, imports, lists, describes, exports and deletes
 * them, with libssh handling the keys and OpenSSL taking over where a chosen cipher is wanted. The
 * store remembers the folder path and caches no key data, so files changed on disk count at the
 * next call. New keys run from Generate or Import through writePrivate or writePrivateAs and then
 * writePublic, which end in writeFile. Reads go through readPrivate, or through ReadPublic, which
 * prefers the public file.
 */
#include "driver/SshKeyStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <libssh/libssh.h>
#include <openssl/bio.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

#include <cstring>
#include <sys/stat.h>

namespace {

struct KeyHolder {
    ssh_key key = nullptr;
    ~KeyHolder() { ssh_key_free(key); }
};

// Elliptic curve types have their size fixed by the type; whatever is left is taken as RSA and
// measured from its exported public blob. 0 means the size could not be found.
int bitCount(ssh_key key)
{
    switch (ssh_key_type(key)) {
    case SSH_KEYTYPE_ED25519: return 256;
    case SSH_KEYTYPE_ECDSA_P256: return 256;
    case SSH_KEYTYPE_ECDSA_P384: return 384;
    case SSH_KEYTYPE_ECDSA_P521: return 521;
    default: break;
    }
    // RSA: the size of the modulus, read from the public blob (type, e, n as SSH strings).
    char* b64 = nullptr;
    if (ssh_pki_export_pubkey_base64(key, &b64) != SSH_OK)
        return 0;
    const QByteArray blob = QByteArray::fromBase64(QByteArray(b64));
    ssh_string_free_char(b64);
    const auto* data = reinterpret_cast<const unsigned char*>(blob.constData());
    const size_t size = size_t(blob.size());
    // Each field is a 4-byte big-endian length followed by that many bytes. Past the end of the
    // blob the length reads as 0, so a cut-off blob does not lead to a read outside it.
    auto readLength = [&](size_t at) -> quint32 {
        if (at + 4 > size)
            return 0;
        return (quint32(data[at]) << 24) | (quint32(data[at + 1]) << 16) | (quint32(data[at + 2]) << 8) | data[at + 3];
    };
    size_t at = 0;
    // With the type name "ssh-rsa" (7 bytes) and a 3-byte exponent, at goes 0, 11, 18; the modulus
    // length is at 18 and its bytes start at 22.
    at += 4 + readLength(at);          // type name
    at += 4 + readLength(at);          // exponent
    quint32 n = readLength(at);
    at += 4;
    int bits = 0;
    // A modulus whose top bit is set carries a leading zero byte to stay positive: a 2048-bit one
    // comes as 257 bytes and must lose that byte before the count.
    while (n > 0 && at < size && data[at] == 0) { ++at; --n; }
    if (n > 0 && at < size) {
        bits = int(n) * 8;
        // Takes off one bit for each leading zero bit of the first byte: 256 bytes starting with
        // 0x80 or more give 2048, starting with 0x40 they give 2047.
        for (unsigned char top = data[at]; !(top & 0x80) && bits > 0; top = static_cast<unsigned char>(top << 1))
            --bits;
    }
    return bits;
}

bool describe(ssh_key key, const QString& name, TSshKeyInfo* info)
{
    if (!info)
        return true;
    info->Name = name;
    const char* type = ssh_key_type(key) == SSH_KEYTYPE_ECDSA_P256 || ssh_key_type(key) == SSH_KEYTYPE_ECDSA_P384
                               || ssh_key_type(key) == SSH_KEYTYPE_ECDSA_P521
                           ? ssh_pki_key_ecdsa_name(key)
                           : ssh_key_type_to_char(ssh_key_type(key));
    info->Type = QString::fromLatin1(type ? type : "");
    info->BitCount = bitCount(key);
    info->Sha256 = TSshKeyStore::Fingerprint(key, false);
    info->Md5 = TSshKeyStore::Fingerprint(key, true);
    char* b64 = nullptr;
    if (ssh_pki_export_pubkey_base64(key, &b64) == SSH_OK) {
        info->PublicLine = info->Type + QLatin1Char(' ') + QString::fromLatin1(b64);
        ssh_string_free_char(b64);
    }
    return true;
}

// Replaces a file as a whole: QSaveFile writes to a temporary file and only commit moves it to the
// final name, so a return before that leaves an existing file as it was.
bool writeFile(const QString& file, const QByteArray& data, QFile::Permissions permissions, QString* error)
{
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly) || out.write(data) != data.size()) {
        if (error)
            *error = out.errorString();
        return false;
    }
    // Set before the commit, so the file has its mode from the moment it appears under its name.
    out.setPermissions(permissions);
    if (!out.commit()) {
        if (error)
            *error = out.errorString();
        return false;
    }
    QFile::setPermissions(file, permissions);
    return true;
}

/// Writes the private key in the library's text form (encrypted when a pass phrase is given).
bool writePrivate(ssh_key key, const QString& file, const QString& passphrase, QString* error)
{
    char* b64 = nullptr;
    QByteArray pass = passphrase.toUtf8();
    if (ssh_pki_export_privkey_base64(key, passphrase.isEmpty() ? nullptr : pass.constData(), nullptr, nullptr, &b64)
        != SSH_OK) {
        if (error)
            *error = QStringLiteral("The key cannot be written");
        return false;
    }
    QByteArray text(b64);
    ssh_string_free_char(b64);
    pass.fill('\0');
    if (!text.endsWith('\n'))
        text += '\n';
    return writeFile(file, text, QFile::ReadOwner | QFile::WriteOwner, error);
}

/// Writes the private key as PKCS#8 or traditional PEM under a chosen cipher (RSA and ECDSA:
/// the library hands them over as PKCS#8, which OpenSSL reads).
bool writePrivateAs(ssh_key key, const QString& file, const TSshKeyProtection& p, QString* error)
{
    const auto fail = [error](const QString& message) {
        if (error)
            *error = message;
        return false;
    };
    const EVP_CIPHER* cipher = p.Cipher == QLatin1String("AES128")      ? EVP_aes_128_cbc()
                               : p.Cipher == QLatin1String("AES192")    ? EVP_aes_192_cbc()
                               : p.Cipher == QLatin1String("TripleDES") ? EVP_des_ede3_cbc()
                               : p.Cipher == QLatin1String("AES256")    ? EVP_aes_256_cbc()
                                                                        : nullptr;
    if (!cipher)
        return fail(QStringLiteral("The cipher %1 is not offered").arg(p.Cipher));
    char* b64 = nullptr;
    // Exported without a pass phrase so that OpenSSL can parse it from memory; the protected form
    // is made further down.
    if (ssh_pki_export_privkey_base64(key, nullptr, nullptr, nullptr, &b64) != SSH_OK)
        return fail(QStringLiteral("The key cannot be written"));
    const size_t plainLength = strlen(b64);
    // fromRawData looks at libssh's buffer without making another copy of the plain key. Text in
    // OpenSSH's own format is not handed to OpenSSL and ends in the message about the format.
    const bool openssh = QByteArray::fromRawData(b64, qsizetype(plainLength)).contains("OPENSSH PRIVATE KEY");
    BIO* in = openssh ? nullptr : BIO_new_mem_buf(b64, int(plainLength));
    EVP_PKEY* pkey = in ? PEM_read_bio_PrivateKey(in, nullptr, nullptr, nullptr) : nullptr;
    BIO_free(in);
    OPENSSL_cleanse(b64, plainLength);
    ssh_string_free_char(b64);
    if (!pkey)
        return fail(openssh ? QStringLiteral("The %1 format is offered for RSA and ECDSA keys").arg(p.Format)
                            : QStringLiteral("The key cannot be written"));
    BIO* out = BIO_new(BIO_s_mem());
    QByteArray pass = p.Passphrase.toUtf8();
    // No cipher goes with no pass phrase: given a cipher but no pass phrase, OpenSSL would fall
    // back to its default callback and prompt on the terminal.
    const EVP_CIPHER* use = pass.isEmpty() ? nullptr : cipher;
    auto* kstr = reinterpret_cast<unsigned char*>(pass.data());
    const int ok = p.Format == QLatin1String("PEM")
                       ? PEM_write_bio_PrivateKey_traditional(out, pkey, use, use ? kstr : nullptr, use ? int(pass.size()) : 0,
                                                              nullptr, nullptr)
                       : PEM_write_bio_PKCS8PrivateKey(out, pkey, use, use ? pass.data() : nullptr,
                                                       use ? int(pass.size()) : 0, nullptr, nullptr);
    pass.fill('\0');
    EVP_PKEY_free(pkey);
    char* data = nullptr;
    const long length = BIO_get_mem_data(out, &data);
    const QByteArray text = ok == 1 && length > 0 ? QByteArray(data, length) : QByteArray();
    BIO_free(out);
    if (text.isEmpty())
        return fail(QStringLiteral("The key cannot be written"));
    return writeFile(file, text, QFile::ReadOwner | QFile::WriteOwner, error);
}

/// Reads a private key file; \a needPassphrase tells an encrypted file whose pass phrase was
/// missing or wrong from a file that is no key.
bool readPrivate(const QString& file, const QString& passphrase, ssh_key* key, bool* needPassphrase, QString* error)
{
    const QByteArray path = QFile::encodeName(file);
    QByteArray pass = passphrase.toUtf8();
    const int rc = ssh_pki_import_privkey_file(path.constData(), passphrase.isEmpty() ? nullptr : pass.constData(),
                                               nullptr, nullptr, key);
    pass.fill('\0');
    if (rc == SSH_OK)
        return true;
    // libssh returns SSH_EOF when the file is missing or may not be opened; only other failures
    // are worth a look at the contents.
    if (rc == SSH_EOF) {
        if (error)
            *error = QStringLiteral("Cannot read the key file %1").arg(file);
        return false;
    }
    // needPassphrase is raised here but not cleared, which is why Inspect and ExportPrivate reset
    // it first.
    const bool encrypted = TSshKeyStore::IsEncryptedFile(file);
    if (encrypted && needPassphrase)
        *needPassphrase = true;
    if (error)
        *error = !encrypted ? QStringLiteral("The file %1 holds no private key this program can read").arg(file)
                 : passphrase.isEmpty() ? QStringLiteral("The key file %1 is protected by a pass phrase").arg(file)
                                        : QStringLiteral("The pass phrase of the key file %1 is wrong").arg(file);
    return false;
}

/// Writes the public half of \a key as one authorized_keys line (with \a comment).
bool writePublic(ssh_key key, const QString& file, const QString& comment, QString* error)
{
    // The line is rebuilt from the key as type, base64 and comment, for example "ssh-ed25519
    // AAAA... laptop"; a comment of blanks only is left out. The file gets mode 0644, unlike the
    // private one.
    TSshKeyInfo info;
    describe(key, QString(), &info);
    QString line = info.PublicLine;
    if (!comment.trimmed().isEmpty())
        line += QLatin1Char(' ') + comment.trimmed();
    return writeFile(file, (line + QLatin1Char('\n')).toUtf8(),
                     QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther, error);
}

} // namespace

// Returns an empty string when the key cannot be hashed. Hash and text are both allocated by
// libssh, and each goes back through its own free function after the text was copied.
QString TSshKeyStore::Fingerprint(ssh_key_struct* key, bool md5)
{
    const ssh_publickey_hash_type type = md5 ? SSH_PUBLICKEY_HASH_MD5 : SSH_PUBLICKEY_HASH_SHA256;
    unsigned char* hash = nullptr;
    size_t length = 0;
    if (ssh_get_publickey_hash(key, type, &hash, &length) != SSH_OK)
        return QString();
    char* text = ssh_get_fingerprint_hash(type, hash, length);
    QString result = QString::fromLatin1(text ? text : "");
    ssh_string_free_char(text);
    ssh_clean_pubkey_hash(&hash);
    return result;
}

TSshKeyStore::TSshKeyStore(const QString& folder)
    : FPath(folder)
{
}

void TSshKeyStore::SetPath(const QString& folder)
{
    FPath = folder;
}

// mkpath also succeeds when the folder exists, so the mode is set to 0700 again on each call, also
// for a folder made elsewhere.
bool TSshKeyStore::EnsureFolder(QString* error) const
{
    if (!QDir().mkpath(FPath)) {
        if (error)
            *error = QStringLiteral("Cannot create the key folder %1").arg(FPath);
        return false;
    }
    ::chmod(QFile::encodeName(FPath).constData(), 0700);
    return true;
}

// Keeps names inside the folder and apart from the other files there: a key called "a.pub" would
// share its file with the public half of "a", and names starting with known_hosts are kept for the
// host key file.
bool TSshKeyStore::ValidName(const QString& name)
{
    return !name.isEmpty() && !name.contains(QLatin1Char('/')) && name != QLatin1String(".")
           && name != QLatin1String("..") && !name.endsWith(QLatin1String(".pub"))
           && !name.startsWith(QLatin1String("known_hosts"));
}

QStringList TSshKeyStore::GetKeyNames() const
{
    QStringList names;
    const QFileInfoList files = QDir(FPath).entryInfoList(QDir::Files, QDir::Name);
    for (const QFileInfo& f : files)
        if (ValidName(f.fileName()) && !f.fileName().startsWith(QLatin1Char('.')))
            names << f.fileName();
    return names;
}

// The name is checked first because KeyFile builds a path from any string, and a name with slashes
// could lead out of the folder.
bool TSshKeyStore::Contains(const QString& name) const
{
    return ValidName(name) && QFileInfo(KeyFile(name)).isFile();
}

QString TSshKeyStore::KeyFile(const QString& name) const
{
    return QDir(FPath).filePath(name);
}

QString TSshKeyStore::KnownHostsFile() const
{
    return QDir(FPath).filePath(QStringLiteral("known_hosts"));
}

bool TSshKeyStore::Info(const QString& name, TSshKeyInfo* info, QString* error) const
{
    KeyHolder k;
    if (!ReadPublic(name, &k.key, error))
        return false;
    describe(k.key, name, info);
    return true;
}

bool TSshKeyStore::ReadPublic(const QString& name, ssh_key_struct** key, QString* error) const
{
    if (!Contains(name)) {
        if (error)
            *error = QStringLiteral("No SSH key named %1").arg(name);
        return false;
    }
    // The public key beside the private one needs no pass phrase; a store without it (written by
    // hand) still works for keys that are not encrypted.
    const QByteArray pub = QFile::encodeName(KeyFile(name) + QStringLiteral(".pub"));
    if (QFileInfo::exists(KeyFile(name) + QStringLiteral(".pub"))
        && ssh_pki_import_pubkey_file(pub.constData(), key) == SSH_OK)
        return true;
    bool need = false;
    // No pass phrase is asked for at this point, so an encrypted key whose public file is missing
    // or unreadable fails with the pass phrase message.
    return readPrivate(KeyFile(name), QString(), key, &need, error);
}

bool TSshKeyStore::IsEncrypted(const QString& name) const
{
    return Contains(name) && IsEncryptedFile(KeyFile(name));
}

bool TSshKeyStore::IsEncryptedFile(const QString& file)
{
    // The library fails the same way for an encrypted key without its pass phrase and for a file
    // that is no key: tell them apart by the file's text. OpenSSH's own format names its cipher
    // right after the magic ("none" when not encrypted); PEM and PKCS#8 say "ENCRYPTED".
    QFile f(file);
    // The marks stand near the start, so the first 4096 bytes are enough. A file that cannot be
    // opened gives empty text and counts as not encrypted.
    const QByteArray head = f.open(QIODevice::ReadOnly) ? f.read(4096) : QByteArray();
    return head.contains("ENCRYPTED")
           || (head.contains("BEGIN OPENSSH PRIVATE KEY") && !head.contains("AAAABG5vbmUAAAAEbm9uZ"));
}

bool TSshKeyStore::Inspect(const QString& file, const QString& passphrase, TSshKeyInfo* info,
                           bool* needPassphrase, QString* error)
{
    if (needPassphrase)
        *needPassphrase = false;
    KeyHolder k;
    if (!readPrivate(file, passphrase, &k.key, needPassphrase, error))
        return false;
    return describe(k.key, QFileInfo(file).fileName(), info);
}

bool TSshKeyStore::Generate(const QString& name, const QString& algorithm, int bits, const QString& comment,
                            QString* error, const TSshKeyProtection& protection)
{
    if (!Formats().contains(protection.Format)) {
        if (error)
            *error = QStringLiteral("The key format %1 is not offered").arg(protection.Format);
        return false;
    }
    if (!ValidName(name)) {
        if (error)
            *error = QStringLiteral("\"%1\" is not a usable key name").arg(name);
        return false;
    }
    if (!EnsureFolder(error))
        return false;
    ssh_keytypes_e type = SSH_KEYTYPE_ED25519;
    int parameter = 0;
    if (algorithm == QLatin1String("ssh-rsa")) {
        type = SSH_KEYTYPE_RSA;
        // Sizes under 2048 are not passed on but become 3072: 1024 gives 3072, while 2048 and 4096
        // stay.
        parameter = bits >= 2048 ? bits : 3072;
    } else if (algorithm.startsWith(QLatin1String("ecdsa"))) {
        type = SSH_KEYTYPE_ECDSA;
        // The curve comes from the end of the name: "ecdsa-sha2-nistp384" gives 384, and an ecdsa
        // name with neither ending gives 256.
        parameter = algorithm.endsWith(QLatin1String("384")) ? 384 : algorithm.endsWith(QLatin1String("521")) ? 521 : 256;
    } else if (algorithm != QLatin1String("ssh-ed25519")) {
        if (error)
            *error = QStringLiteral("The algorithm %1 is not offered (OpenSSH no longer accepts it)").arg(algorithm);
        return false;
    }
    KeyHolder k;
    if (ssh_pki_generate(type, parameter, &k.key) != SSH_OK) {
        if (error)
            *error = QStringLiteral("The key generator failed");
        return false;
    }
    // The private file comes first: if it fails, an earlier pair of that name still has both files
    // as they were.
    const bool written = protection.Format == QLatin1String("Default")
                             ? writePrivate(k.key, KeyFile(name), protection.Passphrase, error)
                             : writePrivateAs(k.key, KeyFile(name), protection, error);
    if (!written)
        return false;
    return writePublic(k.key, KeyFile(name) + QStringLiteral(".pub"), comment, error);
}

// The key is parsed and written anew rather than copied, so the stored file has the format libssh
// writes, whatever the source had. A comment in the source is not carried over to the public line.
bool TSshKeyStore::Import(const QString& name, const QString& file, const QString& passphrase, QString* error)
{
    if (!ValidName(name)) {
        if (error)
            *error = QStringLiteral("\"%1\" is not a usable key name").arg(name);
        return false;
    }
    if (!EnsureFolder(error))
        return false;
    KeyHolder k;
    bool need = false;
    if (!readPrivate(file, passphrase, &k.key, &need, error))
        return false;
    // A key that came with a pass phrase stays protected by it in the store; connecting asks it.
    if (!writePrivate(k.key, KeyFile(name), passphrase, error))
        return false;
    return writePublic(k.key, KeyFile(name) + QStringLiteral(".pub"), QString(), error);
}

// Two pass phrases are at work: keyPassphrase opens the stored key, passphrase protects the
// written file. Leaving passphrase empty writes the key unencrypted even if the stored one is
// encrypted.
bool TSshKeyStore::ExportPrivate(const QString& name, const QString& file, const QString& passphrase,
                                 QString* error, const QString& keyPassphrase, bool* needPassphrase) const
{
    if (needPassphrase)
        *needPassphrase = false;
    if (!Contains(name)) {
        if (error)
            *error = QStringLiteral("No SSH key named %1").arg(name);
        return false;
    }
    KeyHolder k;
    if (!readPrivate(KeyFile(name), keyPassphrase, &k.key, needPassphrase, error))
        return false;
    return writePrivate(k.key, file, passphrase, error);
}

bool TSshKeyStore::ExportPublic(const QString& name, const QString& file, const QString& comment,
                                QString* error) const
{
    KeyHolder k;
    if (!ReadPublic(name, &k.key, error))
        return false;
    return writePublic(k.key, file, comment, error);
}

bool TSshKeyStore::Remove(const QString& name)
{
    if (!Contains(name))
        return false;
    // The public file may be absent, so its removal is not checked; the result tells whether the
    // private file went.
    QFile::remove(KeyFile(name) + QStringLiteral(".pub"));
    return QFile::remove(KeyFile(name));
}
