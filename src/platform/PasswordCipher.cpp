#include "platform/PasswordCipher.h"

#include "platform/RegistryHelpers.h"
#include "platform/SettingsKeys.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <memory>

namespace {

constexpr int kBlock = 16;

struct CipherContextFree {
    void operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }
};
using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, CipherContextFree>;

} // namespace

QByteArray PasswordCipher::builtInKey()
{
    static const unsigned char bytes[kBlock] = {0x3a, 0x91, 0x5c, 0x07, 0xe4, 0x2b, 0x68, 0xd3,
                                                0x1f, 0xa6, 0x74, 0xc9, 0x50, 0x8e, 0x2d, 0xb7};
    return QByteArray(reinterpret_cast<const char*>(bytes), kBlock);
}

QByteArray PasswordCipher::key()
{
    const QString hex = ReadUserString(opt::PasswordKey, QString(), OptionsKey).trimmed();
    if (hex.size() == kBlock * 2) {
        const QByteArray bytes = QByteArray::fromHex(hex.toLatin1());
        if (bytes.size() == kBlock && bytes.toHex() == hex.toLatin1().toLower())
            return bytes;
    }
    return builtInKey();
}

QString PasswordCipher::encrypt(const QString& text, const QByteArray& key)
{
    if (text.isEmpty() || key.size() != kBlock)
        return QString();
    unsigned char iv[kBlock];
    if (RAND_bytes(iv, kBlock) != 1)
        return QString();
    CipherContext ctx(EVP_CIPHER_CTX_new());
    if (!ctx)
        return QString();
    const QByteArray plain = text.toUtf8();
    QByteArray out(kBlock + plain.size() + kBlock, Qt::Uninitialized);
    memcpy(out.data(), iv, kBlock);
    int written = 0, finalWritten = 0;
    auto* dest = reinterpret_cast<unsigned char*>(out.data()) + kBlock;
    if (EVP_EncryptInit_ex(ctx.get(), EVP_aes_128_cbc(), nullptr,
                           reinterpret_cast<const unsigned char*>(key.constData()), iv) != 1
        || EVP_EncryptUpdate(ctx.get(), dest, &written, reinterpret_cast<const unsigned char*>(plain.constData()),
                             int(plain.size())) != 1
        || EVP_EncryptFinal_ex(ctx.get(), dest + written, &finalWritten) != 1)
        return QString();
    out.resize(kBlock + written + finalWritten);
    return QString::fromLatin1(out.toBase64());
}

QString PasswordCipher::decrypt(const QString& protectedText, const QByteArray& key, bool* ok)
{
    if (ok)
        *ok = true;
    if (protectedText.isEmpty())
        return QString();
    if (ok)
        *ok = false;
    if (key.size() != kBlock)
        return QString();
    const auto decoded = QByteArray::fromBase64Encoding(protectedText.trimmed().toLatin1(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return QString();
    const QByteArray& data = decoded.decoded;
    if (data.size() < 2 * kBlock || data.size() % kBlock != 0)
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
        || EVP_DecryptUpdate(ctx.get(), dest, &written, src + kBlock, int(data.size() - kBlock)) != 1
        || EVP_DecryptFinal_ex(ctx.get(), dest + written, &finalWritten) != 1)
        return QString();
    plain.resize(written + finalWritten);
    if (ok)
        *ok = true;
    return QString::fromUtf8(plain);
}

QString EncryptPassword(const QString& text)
{
    return PasswordCipher::encrypt(text, PasswordCipher::key());
}

QString DecryptPassword(const QString& protectedText, bool* ok)
{
    return PasswordCipher::decrypt(protectedText, PasswordCipher::key(), ok);
}
