/*
 * Turns text into a sealed, URL-ready string and back. Sealing runs UTF-8, AES, Base64 and
 * percent-encoding in that order; opening undoes them in reverse and gives up at the first step
 * that fails. Both directions meet in one cipher routine, which takes its key and vector from
 * AppConfig for text and from the caller for raw bytes.
 */
#include "core/util/CredentialCipher.h"

#include "core/util/AppConfig.h"
#include "core/util/UrlEncodeAndDecodeUtilBsn.h"

#include <QStringDecoder>

#include <openssl/evp.h>

#include <memory>

namespace {
using CipherCtx = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

std::optional<QByteArray> runCipher(const QByteArray &in, const QByteArray &key, const QByteArray &iv, bool encrypt)
{
    // EVP takes bare pointers and reads 16 bytes from each, so a shorter array would be read past
    // its end.
    if (key.size() != 16 || iv.size() != 16)
        return std::nullopt;
    CipherCtx ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    if (!ctx)
        return std::nullopt;
    const auto *k = reinterpret_cast<const unsigned char *>(key.constData());
    const auto *v = reinterpret_cast<const unsigned char *>(iv.constData());
    if (EVP_CipherInit_ex(ctx.get(), EVP_aes_128_cbc(), nullptr, k, v, encrypt ? 1 : 0) != 1)
        return std::nullopt;
    // Padding adds 1 to 16 bytes when encrypting: 5 bytes become 16, and 16 become 32. The input
    // size plus 16 therefore holds either direction's output.
    QByteArray out(in.size() + 16, Qt::Uninitialized);
    int written = 0;
    int last = 0;
    auto *o = reinterpret_cast<unsigned char *>(out.data());
    if (EVP_CipherUpdate(ctx.get(), o, &written, reinterpret_cast<const unsigned char *>(in.constData()),
                         static_cast<int>(in.size())) != 1)
        return std::nullopt;
    // When decrypting, the padding is checked here, so a failure at this point discards what the
    // update step already wrote.
    if (EVP_CipherFinal_ex(ctx.get(), o + written, &last) != 1)
        return std::nullopt;
    out.resize(written + last);
    return out;
}
} // namespace

QByteArray CredentialCipher::aesEncrypt(const QByteArray &plain, const QByteArray &key, const QByteArray &iv)
{
    // Even an empty plain text encrypts to one 16-byte block of padding, so an empty result can
    // only mean failure.
    return runCipher(plain, key, iv, true).value_or(QByteArray());
}

std::optional<QByteArray> CredentialCipher::aesDecrypt(const QByteArray &cipher, const QByteArray &key, const QByteArray &iv)
{
    if (cipher.isEmpty() || cipher.size() % 16 != 0)
        return std::nullopt;
    return runCipher(cipher, key, iv, false);
}

QString CredentialCipher::encrypt(const QString &text)
{
    const QByteArray sealed = aesEncrypt(text.toUtf8(), AppConfig::cipherKey(), AppConfig::cipherIv());
    return UrlEncodeAndDecodeUtilBsn::encodeString(QString::fromLatin1(sealed.toBase64()));
}

std::optional<QString> CredentialCipher::decrypt(const QString &text)
{
    const auto unescaped = UrlEncodeAndDecodeUtilBsn::decodeString(text);
    if (!unescaped)
        return std::nullopt;
    const auto decoded = QByteArray::fromBase64Encoding(unescaped->toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || unescaped->isEmpty())
        return std::nullopt;
    // Base64 is plain ASCII; anything else was not ours.
    for (QChar c : *unescaped)
        if (c.unicode() > 0x7f)
            return std::nullopt;
    const auto plain = aesDecrypt(*decoded, AppConfig::cipherKey(), AppConfig::cipherIv());
    if (!plain)
        return std::nullopt;
    // Stateless makes a multi-byte character cut off at the end count as an error instead of being
    // held for a next call.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The conversion to QString is what runs the decoding, so the error flag means something only
    // after this line.
    QString out = decoder.decode(*plain);
    if (decoder.hasError())
        return std::nullopt;
    return out;
}
