/*
 * Hashes a text's UTF-8 bytes in one OpenSSL call and writes two hex digits per digest byte, so
 * MD5 gives 32 characters and SHA-1 gives 40.
 */
#include "core/util/StringDigest.h"

#include <openssl/evp.h>

namespace {
QString digest(const QString &text, const EVP_MD *md)
{
    const QByteArray bytes = text.toUtf8();
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    EVP_Digest(bytes.constData(), static_cast<size_t>(bytes.size()), out, &len, md, nullptr);
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(out), static_cast<int>(len)).toHex());
}
} // namespace

QString md5(const QString &text) { return digest(text, EVP_md5()); }
QString sha1(const QString &text) { return digest(text, EVP_sha1()); }
