// Text that is meant to be enciphered or percent-encoded: scanned codes, form values.
#include "core/util/CredentialCipher.h"
#include "core/util/UrlEncodeAndDecodeUtilBsn.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));

    const std::optional<QString> plain = CredentialCipher::decrypt(text);
    // Whatever deciphers enciphers back to text that deciphers to the same.
    if (plain && CredentialCipher::decrypt(CredentialCipher::encrypt(*plain)) != plain)
        __builtin_trap();

    (void)UrlEncodeAndDecodeUtilBsn::decodeString(text);
    if (UrlEncodeAndDecodeUtilBsn::decodeString(UrlEncodeAndDecodeUtilBsn::encodeString(text)) != text)
        __builtin_trap();
    return 0;
}
