#include "platform/PasswordCipher.h"

#include "platform/AppPaths.h"
#include "platform/RegistryHelpers.h"
#include "platform/SettingsKeys.h"

#include <qt6keychain/keychain.h>

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QSaveFile>
#include <QThread>
#include <QTimer>

#include <memory>

#include <sys/stat.h>

namespace {

constexpr int kLegacyBlock = 16;
constexpr int kKeySize = 32;
constexpr int kNonce = 12;
constexpr int kTag = 16;
const QLatin1String kPrefix("v2:");
const QString kKeyringService = QStringLiteral("Tessaly for MySQL");
const QString kKeyringAccount = QStringLiteral("stored-password-key");
const QString kKeyFileName = QStringLiteral("password.key");

struct CipherContextFree {
    void operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }
};
using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, CipherContextFree>;

// Recursive: asking the secret service runs an event loop, in which another caller on the main
// thread may ask for the key too.
QRecursiveMutex& keyMutex()
{
    static QRecursiveMutex m;
    return m;
}
QByteArray& cachedKey()
{
    static QByteArray k;
    return k;
}
QString& cachedSource()
{
    static QString s;
    return s;
}
/// A key file beside the secret service's key (made by an earlier version while the service
/// did not answer): values stored under it stay readable.
QByteArray& cachedFileKey()
{
    static QByteArray k;
    return k;
}

/// Why the secret service could not give the key, once it failed in this run (it did not answer
/// in time or refused): it is not asked again until the run ends (or resetUserKey).
QString& cachedFailure()
{
    static QString s;
    return s;
}
/// No key exists anywhere (the last look found none and made none).
bool& keyMissing()
{
    static bool b = false;
    return b;
}
std::function<void(bool)>& waitIndicator()
{
    static std::function<void(bool)> f;
    return f;
}

/// How long a secret service may take (it may ask the user to unlock the keyring first).
constexpr int kSecretServiceWaitMs = 30000;

QByteArray randomBytes(int n)
{
    QByteArray b(n, Qt::Uninitialized);
    if (RAND_bytes(reinterpret_cast<unsigned char*>(b.data()), n) != 1)
        return QByteArray();
    return b;
}

/// A secret service can only run on a session bus; none on a server without a desktop
/// session, where asking would only wait.
bool secretServiceExpected()
{
    return !qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS") &&
           qEnvironmentVariable("TESSALY_SECRET_SERVICE") != QLatin1String("off");
}

enum class KeyringAnswer { Done, NotFound, NoService, Failed };

/// Runs a keychain job to its end; what came of it, with the service's own words in *why.
KeyringAnswer runJob(QKeychain::Job& job, QString* why)
{
    QEventLoop loop;
    bool finished = false;
    QObject::connect(&job, &QKeychain::Job::finished, &loop, [&] {
        finished = true;
        loop.quit();
    });
    QTimer::singleShot(kSecretServiceWaitMs, &loop, &QEventLoop::quit);
    job.setAutoDelete(false);
    job.start();
    if (!finished) {
        // The window keeps painting and says what it waits for.
        const std::function<void(bool)> indicator = waitIndicator();
        if (indicator)
            indicator(true);
        loop.exec(QEventLoop::ExcludeUserInputEvents);
        if (indicator)
            indicator(false);
    }
    if (!finished) {
        *why = QStringLiteral("the secret service did not answer within %1 seconds").arg(kSecretServiceWaitMs / 1000);
        return KeyringAnswer::Failed;
    }
    switch (job.error()) {
    case QKeychain::NoError:
        return KeyringAnswer::Done;
    case QKeychain::EntryNotFound:
        return KeyringAnswer::NotFound;
    case QKeychain::NoBackendAvailable:
        return KeyringAnswer::NoService;
    default:
        *why = QStringLiteral("the secret service refused (is the keyring locked?): %1").arg(job.errorString());
        return KeyringAnswer::Failed;
    }
}

/// The key file's key; empty with the reason in *why when it is missing (and \a create is
/// false, or it could not be made), unreadable or damaged. A damaged file is left as it is: it
/// may be the only way back to the values stored under it.
QByteArray keyFromFile(bool create, QString* why)
{
    const QString dir = AppPaths::userDataDir();
    const QString path = QDir(dir).filePath(kKeyFileName);
    QFile f(path);
    if (f.exists()) {
        // Only the user may read it: a key others can read protects nothing.
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        if (!f.open(QIODevice::ReadOnly)) {
            *why = QStringLiteral("the key file %1 cannot be read: %2").arg(path, f.errorString());
            return QByteArray();
        }
        const auto decoded = QByteArray::fromBase64Encoding(f.readAll().trimmed(), QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded || decoded.decoded.size() != kKeySize) {
            *why = QStringLiteral("the key file %1 is damaged (it holds no key of %2 bytes)").arg(path).arg(kKeySize);
            return QByteArray();
        }
        return decoded.decoded;
    }
    if (!create) {
        *why = QStringLiteral("the key file %1 is missing").arg(path);
        return QByteArray();
    }
    const QByteArray fresh = randomBytes(kKeySize);
    if (fresh.isEmpty()) {
        *why = QStringLiteral("no random key could be made");
        return QByteArray();
    }
    QDir().mkpath(dir);
    const mode_t old = umask(077);
    QSaveFile out(path);
    bool ok = out.open(QIODevice::WriteOnly);
    if (ok) {
        out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        ok = out.write(fresh.toBase64() + '\n') > 0 && out.commit();
    }
    umask(old);
    if (!ok) {
        *why = QStringLiteral("the key file %1 could not be written: %2").arg(path, out.errorString());
        return QByteArray();
    }
    return fresh;
}

/// The secret service's key. NotFound: the service runs and holds none (one is stored there
/// when \a create); NoService: no service runs; Failed: it did not answer or refused (*why).
KeyringAnswer keyFromSecretService(bool create, QByteArray* key, QString* why)
{
    if (!QCoreApplication::instance() || QThread::currentThread() != QCoreApplication::instance()->thread()) {
        *why = QStringLiteral("the secret service can be asked from the program's main thread only");
        return KeyringAnswer::Failed;
    }
    QKeychain::ReadPasswordJob read(kKeyringService);
    read.setKey(kKeyringAccount);
    const KeyringAnswer answer = runJob(read, why);
    if (answer == KeyringAnswer::Done) {
        const QByteArray k = QByteArray::fromBase64(read.binaryData().isEmpty() ? read.textData().toLatin1()
                                                                              : read.binaryData());
        if (k.size() != kKeySize) {
            *why = QStringLiteral("the key in the secret service is damaged (it holds no key of %1 bytes)").arg(kKeySize);
            return KeyringAnswer::Failed;
        }
        *key = k;
        return answer;
    }
    if (answer != KeyringAnswer::NotFound || !create)
        return answer;
    const QByteArray fresh = randomBytes(kKeySize);
    if (fresh.isEmpty()) {
        *why = QStringLiteral("no random key could be made");
        return KeyringAnswer::Failed;
    }
    QKeychain::WritePasswordJob write(kKeyringService);
    write.setKey(kKeyringAccount);
    write.setTextData(QString::fromLatin1(fresh.toBase64()));
    const KeyringAnswer stored = runJob(write, why);
    if (stored == KeyringAnswer::Done) {
        *key = fresh;
        return stored;
    }
    if (stored != KeyringAnswer::Failed)
        *why = QStringLiteral("the secret service could not store the key");
    return KeyringAnswer::Failed;
}

} // namespace

QByteArray PasswordCipher::userKey(QString* error, bool create)
{
    QMutexLocker lock(&keyMutex());
    if (!cachedKey().isEmpty())
        return cachedKey();
    if (!cachedFailure().isEmpty()) {
        if (error)
            *error = cachedFailure();
        return QByteArray();
    }
    keyMissing() = false;
    QString why;
    QByteArray k;
    // The secret service's key, once stored, stays the key: a service that is slow, locked or
    // refusing is reported, never replaced by a key file. The key file serves where no service
    // runs, and where the service holds no key while a file made earlier does.
    KeyringAnswer answer = KeyringAnswer::NoService;
    const QString file = QDir(AppPaths::userDataDir()).filePath(kKeyFileName);
    if (secretServiceExpected())
        answer = keyFromSecretService(create && !QFileInfo::exists(file), &k, &why);
    if (answer == KeyringAnswer::Failed) {
        // Asked once per run: every later use gets the same answer at once.
        cachedFailure() = why;
        if (error)
            *error = why;
        return QByteArray();
    }
    if (answer == KeyringAnswer::Done) {
        cachedSource() = QStringLiteral("secret service");
        QString ignored;
        cachedFileKey() = QFileInfo::exists(file) ? keyFromFile(false, &ignored) : QByteArray();
    } else {
        k = keyFromFile(create, &why);
        if (k.isEmpty() && answer == KeyringAnswer::NotFound && !QFileInfo::exists(file))
            why = QStringLiteral("the secret service holds no key, and the key file %1 is missing").arg(file);
        if (k.isEmpty()) {
            keyMissing() = !QFileInfo::exists(file) && !create;
            if (error)
                *error = why;
            return QByteArray();
        }
        cachedSource() = QStringLiteral("key file");
        cachedFileKey().clear();
    }
    cachedKey() = k;
    return k;
}

QString PasswordCipher::userKeySource()
{
    userKey(nullptr, false);
    QMutexLocker lock(&keyMutex());
    return cachedSource();
}

PasswordCipher::KeyState PasswordCipher::userKeyState(QString* why)
{
    QString reason;
    const bool found = !userKey(&reason, false).isEmpty();
    QMutexLocker lock(&keyMutex());
    if (why)
        *why = found ? QString() : reason;
    return found ? KeyState::Available : keyMissing() ? KeyState::Missing : KeyState::Unusable;
}

QByteArray PasswordCipher::makeUserKey(QString* error) { return userKey(error, true); }

void PasswordCipher::setWaitIndicator(std::function<void(bool waiting)> indicator)
{
    waitIndicator() = std::move(indicator);
}

void PasswordCipher::resetUserKey()
{
    QMutexLocker lock(&keyMutex());
    cachedFailure().clear();
    keyMissing() = false;
    cachedKey().clear();
    cachedSource().clear();
    cachedFileKey().clear();
}

QString PasswordCipher::encrypt(const QString& text, const QByteArray& key)
{
    if (text.isEmpty() || key.size() != kKeySize)
        return QString();
    const QByteArray nonce = randomBytes(kNonce);
    CipherContext ctx(EVP_CIPHER_CTX_new());
    if (nonce.isEmpty() || !ctx)
        return QString();
    const QByteArray plain = text.toUtf8();
    QByteArray out(kNonce + plain.size() + kTag, Qt::Uninitialized);
    memcpy(out.data(), nonce.constData(), kNonce);
    auto* dest = reinterpret_cast<unsigned char*>(out.data()) + kNonce;
    int written = 0, finalWritten = 0;
    if (EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1
        || EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, kNonce, nullptr) != 1
        || EVP_EncryptInit_ex(ctx.get(), nullptr, nullptr, reinterpret_cast<const unsigned char*>(key.constData()),
                              reinterpret_cast<const unsigned char*>(nonce.constData())) != 1
        || EVP_EncryptUpdate(ctx.get(), dest, &written, reinterpret_cast<const unsigned char*>(plain.constData()),
                             int(plain.size())) != 1
        || EVP_EncryptFinal_ex(ctx.get(), dest + written, &finalWritten) != 1
        || EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, kTag, dest + written + finalWritten) != 1)
        return QString();
    out.resize(kNonce + written + finalWritten + kTag);
    return kPrefix + QString::fromLatin1(out.toBase64());
}

QString PasswordCipher::decrypt(const QString& protectedText, const QByteArray& key, bool* ok)
{
    if (ok)
        *ok = true;
    if (protectedText.isEmpty())
        return QString();
    if (ok)
        *ok = false;
    const QString trimmed = protectedText.trimmed();
    if (!trimmed.startsWith(kPrefix) || key.size() != kKeySize)
        return QString();
    const auto decoded = QByteArray::fromBase64Encoding(trimmed.mid(kPrefix.size()).toLatin1(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return QString();
    const QByteArray& data = decoded.decoded;
    if (data.size() < kNonce + kTag)
        return QString();
    CipherContext ctx(EVP_CIPHER_CTX_new());
    if (!ctx)
        return QString();
    const qsizetype cipherSize = data.size() - kNonce - kTag;
    QByteArray plain(cipherSize + kTag, Qt::Uninitialized);
    const auto* src = reinterpret_cast<const unsigned char*>(data.constData());
    auto* dest = reinterpret_cast<unsigned char*>(plain.data());
    QByteArray tag = data.right(kTag);
    int written = 0, finalWritten = 0;
    if (EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1
        || EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, kNonce, nullptr) != 1
        || EVP_DecryptInit_ex(ctx.get(), nullptr, nullptr, reinterpret_cast<const unsigned char*>(key.constData()),
                              src) != 1
        || EVP_DecryptUpdate(ctx.get(), dest, &written, src + kNonce, int(cipherSize)) != 1
        || EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, kTag, tag.data()) != 1
        || EVP_DecryptFinal_ex(ctx.get(), dest + written, &finalWritten) != 1)
        return QString();
    plain.resize(written + finalWritten);
    if (ok)
        *ok = true;
    return QString::fromUtf8(plain);
}

bool PasswordCipher::isCurrentForm(const QString& protectedText)
{
    return protectedText.trimmed().startsWith(kPrefix);
}

QByteArray PasswordCipher::legacyKey()
{
    const QString hex = ReadUserString(opt::PasswordKey, QString(), OptionsKey).trimmed();
    if (hex.size() == kLegacyBlock * 2) {
        const QByteArray bytes = QByteArray::fromHex(hex.toLatin1());
        if (bytes.size() == kLegacyBlock && bytes.toHex() == hex.toLatin1().toLower())
            return bytes;
    }
    // The key earlier versions carried, kept only to read what they stored.
    static const unsigned char bytes[kLegacyBlock] = {0x3a, 0x91, 0x5c, 0x07, 0xe4, 0x2b, 0x68, 0xd3,
                                                      0x1f, 0xa6, 0x74, 0xc9, 0x50, 0x8e, 0x2d, 0xb7};
    return QByteArray(reinterpret_cast<const char*>(bytes), kLegacyBlock);
}

QString PasswordCipher::decryptLegacy(const QString& protectedText, const QByteArray& key, bool* ok)
{
    if (ok)
        *ok = true;
    if (protectedText.isEmpty())
        return QString();
    if (ok)
        *ok = false;
    if (key.size() != kLegacyBlock)
        return QString();
    const auto decoded = QByteArray::fromBase64Encoding(protectedText.trimmed().toLatin1(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return QString();
    const QByteArray& data = decoded.decoded;
    if (data.size() < 2 * kLegacyBlock || data.size() % kLegacyBlock != 0)
        return QString();
    CipherContext ctx(EVP_CIPHER_CTX_new());
    if (!ctx)
        return QString();
    QByteArray plain(data.size(), Qt::Uninitialized);
    int written = 0, finalWritten = 0;
    auto* dest = reinterpret_cast<unsigned char*>(plain.data());
    const auto* src = reinterpret_cast<const unsigned char*>(data.constData());
    if (EVP_DecryptInit_ex(ctx.get(), EVP_aes_128_cbc(), nullptr,
                           reinterpret_cast<const unsigned char*>(key.constData()), src) != 1
        || EVP_DecryptUpdate(ctx.get(), dest, &written, src + kLegacyBlock, int(data.size() - kLegacyBlock)) != 1
        || EVP_DecryptFinal_ex(ctx.get(), dest + written, &finalWritten) != 1)
        return QString();
    plain.resize(written + finalWritten);
    if (ok)
        *ok = true;
    return QString::fromUtf8(plain);
}

QString EncryptPassword(const QString& text, QString* error)
{
    if (text.isEmpty())
        return QString();
    QString why;
    // A key is made only where the caller decided it may be (makeUserKey): a new key cannot
    // open what was stored under the old one.
    const QByteArray key = PasswordCipher::userKey(&why, false);
    const QString protectedText = key.isEmpty() ? QString() : PasswordCipher::encrypt(text, key);
    if (protectedText.isEmpty() && error)
        *error = key.isEmpty() ? why : QStringLiteral("the encryption failed");
    return protectedText;
}

QString DecryptPassword(const QString& protectedText, bool* ok, QString* why)
{
    bool read = true;
    QString plain;
    QString reason;
    if (protectedText.isEmpty()) {
        // nothing stored
    } else if (!PasswordCipher::isCurrentForm(protectedText)) {
        plain = PasswordCipher::decryptLegacy(protectedText, PasswordCipher::legacyKey(), &read);
        if (!read)
            reason = QStringLiteral("the stored value is damaged");
    } else {
        // Reading never makes a key: a new one could not open what was stored under the old.
        const QByteArray key = PasswordCipher::userKey(&reason, false);
        read = false;
        if (!key.isEmpty()) {
            plain = PasswordCipher::decrypt(protectedText, key, &read);
            QByteArray fileKey;
            {
                QMutexLocker lock(&keyMutex());
                fileKey = cachedFileKey();
            }
            if (!read && !fileKey.isEmpty())
                plain = PasswordCipher::decrypt(protectedText, fileKey, &read);
            if (!read)
                reason = QStringLiteral("it does not open with the key from the %1 (the key was replaced since it "
                                        "was stored, or the stored value is damaged)")
                             .arg(PasswordCipher::userKeySource());
        }
    }
    if (ok)
        *ok = read;
    if (why)
        *why = read ? QString() : reason;
    return read ? plain : QString();
}

QString ReprotectPassword(const QString& stored)
{
    if (stored.isEmpty() || PasswordCipher::isCurrentForm(stored))
        return stored;
    bool ok = false;
    const QString plain = PasswordCipher::decryptLegacy(stored, PasswordCipher::legacyKey(), &ok);
    const QString fresh = EncryptPassword(ok ? plain : stored);   // empty when it cannot be protected
    return fresh.isEmpty() ? stored : fresh;
}
