// A scanned QR text: the payload reader and what the scanner would open. The first byte
// picks the scan mode; the rest is the text, also enciphered so the payload fields are
// reached as often as the cipher's failures.
#include "core/util/CredentialCipher.h"
#include "core/util/QrPayload.h"
#include "shell/me/QrScanRoute.h"

#include <cstdint>

namespace {
void check(const QrScanRoute &route)
{
    // Nothing unchecked reaches an address: a web page is http(s) and fully encoded.
    if (route.kind == QrScanRoute::WebPage
        && !(route.url.startsWith(QLatin1String("http://")) || route.url.startsWith(QLatin1String("https://"))))
        __builtin_trap();
    for (const QVariant &v : route.form) {
        const QString s = v.toString();
        if (s.isEmpty() || !QrPayload::checkedInt(s))
            __builtin_trap();
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const int mode = data[0] % 3;
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    check(QrScanRoute::forText(text, mode, 7));
    check(QrScanRoute::forText(QStringLiteral("http://exh.example.com/r?") + CredentialCipher::encrypt(text), mode, 7));
    check(QrScanRoute::forPayload(QrPayload::fields(text), mode, 7));
    return 0;
}
