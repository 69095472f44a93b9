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

QMutex& keyMutex()
{
    static QMutex m;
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

QByteArray randomBytes(int n)
{
    QByteArray b(n, Qt::Uninitialized);
    if (RAND_bytes(reinterpret_cast<unsigned char*>(b.data()), n) != 1)
        return QByteArray();
    return b;
}

/// A secret service can only run on a session bus; none on a server without a desktop
/// session, where asking would only wait.
bool secretServiceMayRun()
{
    return !qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS") &&
           qEnvironmentVariable("TESSALY_SECRET_SERVICE") != QLatin1String("off") &&
           QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread();
}

/// Runs a keychain job to its end (at most a few seconds); true when it succeeded.
bool runJob(QKeychain::Job& job)
{
    QEventLoop loop;
    bool finished = false;
    QObject::connect(&job, &QKeychain::Job::finished, &loop, [&] {
        finished = true;
        loop.quit();
    });
    QTimer::singleShot(5000, &loop, &QEventLoop::quit);
    job.setAutoDelete(false);
    job.start();
    if (!finished)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    return finished && job.error() == QKeychain::NoError;
}

QByteArray keyFromSecretService()
{
    if (!secretServiceMayRun())
        return QByteArray();
    QKeychain::ReadPasswordJob read(kKeyringService);
    read.setKey(kKeyringAccount);
    if (runJob(read)) {
        const QByteArray k = QByteArray::fromBase64(read.binaryData().isEmpty() ? read.textData().toLatin1()
                                                                              : read.binaryData());
        if (k.size() == kKeySize)
            return k;
    }
    if (read.error() != QKeychain::EntryNotFound)
        return QByteArray();   // no service, or it refused: the key file serves
    const QByteArray fresh = randomBytes(kKeySize);
    if (fresh.isEmpty())
        return QByteArray();
    QKeychain::WritePasswordJob write(kKeyringService);
    write.setKey(kKeyringAccount);
    write.setTextData(QString::fromLatin1(fresh.toBase64()));
    return runJob(write) ? fresh : QByteArray();
}

QByteArray keyFromFile()
{
    const QString dir = AppPaths::userDataDir();
    QDir().mkpath(dir);
    const QString path = QDir(dir).filePath(kKeyFileName);
    QFile f(path);
    if (f.exists()) {
        // Only the user may read it: a key others can read protects nothing.
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        if (!f.open(QIODevice::ReadOnly))
            return QByteArray();
        const QByteArray k = QByteArray::fromBase64(f.readAll().trimmed());
        return k.size() == kKeySize ? k : QByteArray();
    }
    const QByteArray fresh = randomBytes(kKeySize);
    if (fresh.isEmpty())
        return QByteArray();
    const mode_t old = umask(077);
    QSaveFile out(path);
    bool ok = out.open(QIODevice::WriteOnly);
    if (ok) {
        out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        ok = out.write(fresh.toBase64() + '\n') > 0 && out.commit();
    }
    umask(old);
    return ok ? fresh : QByteArray();
}

} // namespace

QByteArray PasswordCipher::userKey()
{
    QMutexLocker lock(&keyMutex());
    if (!cachedKey().isEmpty())
        return cachedKey();
    // A key file made earlier (no secret service then) keeps serving: the values stored
    // under it must stay readable.
    const QString file = QDir(AppPaths::userDataDir()).filePath(kKeyFileName);
    QByteArray k;
    if (!QFileInfo::exists(file)) {
        k = keyFromSecretService();
        if (!k.isEmpty())
            cachedSource() = QStringLiteral("secret service");
    }
    if (k.isEmpty()) {
        k = keyFromFile();
        if (!k.isEmpty())
            cachedSource() = QStringLiteral("key file");
    }
    cachedKey() = k;
    return k;
}

QString PasswordCipher::userKeySource()
{
    userKey();
    QMutexLocker lock(&keyMutex());
    return cachedSource();
}

void PasswordCipher::resetUserKey()
{
    QMutexLocker lock(&keyMutex());
    cachedKey().clear();
    cachedSource().clear();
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

QString EncryptPassword(const QString& text)
{
    return PasswordCipher::encrypt(text, PasswordCipher::userKey());
}

QString DecryptPassword(const QString& protectedText, bool* ok)
{
    if (PasswordCipher::isCurrentForm(protectedText))
        return PasswordCipher::decrypt(protectedText, PasswordCipher::userKey(), ok);
    return PasswordCipher::decryptLegacy(protectedText, PasswordCipher::legacyKey(), ok);
}

QString ReprotectPassword(const QString& stored)
{
    if (stored.isEmpty() || PasswordCipher::isCurrentForm(stored))
        return stored;
    bool ok = false;
    const QString plain = PasswordCipher::decryptLegacy(stored, PasswordCipher::legacyKey(), &ok);
    const QString fresh = EncryptPassword(ok ? plain : stored);
    return fresh.isEmpty() ? stored : fresh;
}
